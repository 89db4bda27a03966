// One connection seen through both interfaces: a service context as a logon data area and back,
// and the message texts the version-7 calls give for bare numbers.
#include <cstdio>
#include <map>

#include "platform/oci/client/oci_internal.h"
#include "platform/oci/client/version7.h"

using namespace qoci;

namespace qoci {

std::string V7MessageText(sb4 code) {
  static const std::map<sb4, const char*> texts = {
      {0, "normal, successful completion"},
      {1, "unique constraint (%s.%s) violated"},
      {54, "resource busy and acquire with NOWAIT specified"},
      {60, "deadlock detected while waiting for resource"},
      {900, "invalid SQL statement"},
      {904, "invalid column name"},
      {942, "table or view does not exist"},
      {1001, "invalid cursor"},
      {1002, "fetch out of sequence"},
      {1006, "bind variable does not exist"},
      {1007, "variable not in select list"},
      {1012, "not logged on"},
      {1013, "user requested cancel of current operation"},
      {1017, "invalid username/password; logon denied"},
      {1400, "cannot insert NULL into (%s)"},
      {1403, "no data found"},
      {1405, "fetched column value is NULL"},
      {1406, "fetched column value was truncated"},
      {2290, "check constraint (%s.%s) violated"},
      {2291, "integrity constraint (%s.%s) violated - parent key not found"},
      {2292, "integrity constraint (%s.%s) violated - child record found"},
      {3001, "unimplemented feature"},
      {3113, "end-of-file on communication channel"},
      {3114, "not connected to ORACLE"},
      {6512, "at line %s"},
      {12154, "TNS:could not resolve service name"},
      {28001, "the password has expired"},
      {28002, "the password will expire within %s days"},
  };
  char head[24];
  std::snprintf(head, sizeof head, "ORA-%05d: ", static_cast<int>(code < 0 ? -code : code));
  const auto it = texts.find(code < 0 ? -code : code);
  if (it == texts.end())
    return head + std::string("Message ") + std::to_string(code) + " not found";
  return head + std::string(it->second);
}

}  // namespace qoci

QOCI_EXPORT sword OCISvcCtxToLda(OCISvcCtx* svchp, OCIError* errhp, Lda_Def* ldap) {
  auto* svc = Get<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
  ErrorHandle* err = GetError(errhp);
  if (svc == nullptr || err == nullptr || ldap == nullptr) return OCI_INVALID_HANDLE;
  err->records.Clear();
  if (svc->session == nullptr || !svc->session->started)
    return Fail(err, kOraNotLoggedOn, "not logged on");
  V7Adopt(ldap, svchp, reinterpret_cast<OCIEnv*>(svc->env));
  return OCI_SUCCESS;
}

QOCI_EXPORT sword OCILdaToSvcCtx(OCISvcCtx** svchpp, OCIError* errhp, Lda_Def* ldap) {
  ErrorHandle* err = GetError(errhp);
  if (err == nullptr || svchpp == nullptr) return OCI_INVALID_HANDLE;
  err->records.Clear();
  OCISvcCtx* svc = V7ServiceOf(ldap);
  if (svc == nullptr) return Fail(err, kOraNotLoggedOn, "not logged on");
  V7Release(ldap);
  *svchpp = svc;
  return OCI_SUCCESS;
}
