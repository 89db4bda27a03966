// The placeholders of a prepared statement, as the direct set asks for them to declare its
// variables: names in order of first use, each once, with the bind handle already made for it.
#include <cstring>
#include <map>
#include <mutex>

#include "platform/oci/client/statement.h"

using namespace qoci;

namespace {

// The names handed out stay valid until the next call for the same statement.
std::mutex namesLock;
std::map<const Stmt*, std::vector<std::string>> names1251;

}  // namespace

QOCI_EXPORT sword OCIStmtGetBindInfo(OCIStmt* stmtp, OCIError* errhp, ub4 size, ub4 startloc,
                                     sb4* found, OraText* bvnp[], ub1 bvnl[], OraText* invp[],
                                     ub1 inpl[], ub1 dupl[], OCIBind* hndl[]) {
  auto* st = Get<Stmt>(stmtp, OCI_HTYPE_STMT);
  ErrorHandle* err = GetError(errhp);
  if (st == nullptr || err == nullptr) return OCI_INVALID_HANDLE;
  err->records.Clear();
  if (st->state == nullptr || (st->sql.empty() && st->state->callerText.empty()))
    return Fail(err, 1003, "no statement parsed");
  if (startloc < 1) return Fail(err, 1009, "missing mandatory parameter");
  StmtState& s = *st->state;
  const std::vector<std::string> names = s.rw.BindNames();
  const auto total = static_cast<sb4>(names.size());
  if (found != nullptr) *found = total > static_cast<sb4>(size) ? -total : total;
  if (names.empty()) return OCI_NO_DATA;
  std::lock_guard g(namesLock);
  auto& out = names1251[st];
  out.clear();
  for (const std::string& n : names) out.push_back(ToClient(n));
  for (ub4 k = 0; k < size && startloc - 1 + k < names.size(); ++k) {
    const size_t i = startloc - 1 + k;
    if (bvnp != nullptr) bvnp[k] = reinterpret_cast<OraText*>(out[i].data());
    if (bvnl != nullptr) bvnl[k] = static_cast<ub1>(std::min<size_t>(out[i].size(), 255));
    if (invp != nullptr) invp[k] = nullptr;
    if (inpl != nullptr) inpl[k] = 0;
    if (dupl != nullptr) dupl[k] = 0;
    if (hndl != nullptr) {
      hndl[k] = nullptr;
      for (auto& b : s.binds)
        if (b->name == names[i]) hndl[k] = reinterpret_cast<OCIBind*>(b.get());
    }
  }
  return OCI_SUCCESS;
}
