// The transaction-server bridge. Its calls answer with an error number until the bridge to a
// transaction coordinator is built; 3001 is "unimplemented feature".
#include "platform/oci/oci_api.h"

#define QOCI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
constexpr sword kUnimplemented = 3001;
}

QOCI_EXPORT sword OraMTSSvcGet(OraText*, OraText*, OraText*, OCISvcCtx** pSvcCtx, OCIEnv** pEnv,
                               ub4) {
  if (pSvcCtx != nullptr) *pSvcCtx = nullptr;
  if (pEnv != nullptr) *pEnv = nullptr;
  return kUnimplemented;
}
QOCI_EXPORT sword OraMTSSvcRel(OCISvcCtx*) { return kUnimplemented; }
QOCI_EXPORT sword OraMTSSvcEnlist(OCISvcCtx*, OCIError*, void*, ub4) { return kUnimplemented; }
QOCI_EXPORT sword OraMTSSvcEnlistEx(OCISvcCtx*, OCIError*, void*, OraText*, ub4) {
  return kUnimplemented;
}
QOCI_EXPORT sword OraMTSTransTest(void*) { return kUnimplemented; }
