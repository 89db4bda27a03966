// Exported names whose calls no caller of this library relies on yet: each fails with
// ORA-03001 "unimplemented feature" on the error handle it is given, never a fake success.
#include "platform/oci/client/oci_internal.h"

using namespace qoci;

QOCI_EXPORT sword OCILobLoadFromFile([[maybe_unused]] OCISvcCtx* svchp,
                                     [[maybe_unused]] OCIError* errhp,
                                     [[maybe_unused]] OCILobLocator* dst_locp,
                                     [[maybe_unused]] OCILobLocator* src_filep,
                                     [[maybe_unused]] ub4 amount, [[maybe_unused]] ub4 dst_offset,
                                     [[maybe_unused]] ub4 src_offset) {
  return Unimplemented(errhp);
}
QOCI_EXPORT sword ociepgoe([[maybe_unused]] OCIStmt* stmtp, [[maybe_unused]] OCIError* errhp,
                           [[maybe_unused]] ub4* offsetp) {
  return Unimplemented(errhp);
}
QOCI_EXPORT sword ociepmsg([[maybe_unused]] OCIError* errhp, [[maybe_unused]] ub4 recordno,
                           [[maybe_unused]] OraText* bufp, [[maybe_unused]] ub4 bufsiz) {
  return Unimplemented(errhp);
}
QOCI_EXPORT sword OCIDirPathAbort([[maybe_unused]] OCIDirPathCtx* dpctx,
                                  [[maybe_unused]] OCIError* errhp) {
  return Unimplemented(errhp);
}
QOCI_EXPORT sword OCIDirPathFinish([[maybe_unused]] OCIDirPathCtx* dpctx,
                                   [[maybe_unused]] OCIError* errhp) {
  return Unimplemented(errhp);
}
QOCI_EXPORT sword OCIDirPathPrepare([[maybe_unused]] OCIDirPathCtx* dpctx,
                                    [[maybe_unused]] OCISvcCtx* svchp,
                                    [[maybe_unused]] OCIError* errhp) {
  return Unimplemented(errhp);
}
QOCI_EXPORT sword OCIDirPathColArrayEntrySet([[maybe_unused]] OCIDirPathColArray* dpca,
                                             [[maybe_unused]] OCIError* errhp,
                                             [[maybe_unused]] ub4 rownum,
                                             [[maybe_unused]] ub2 colIdx,
                                             [[maybe_unused]] ub1* cvalp, [[maybe_unused]] ub4 clen,
                                             [[maybe_unused]] ub1 cflg) {
  return Unimplemented(errhp);
}
QOCI_EXPORT sword OCIDirPathColArrayToStream([[maybe_unused]] OCIDirPathColArray* dpca,
                                             [[maybe_unused]] OCIDirPathCtx* dpctx,
                                             [[maybe_unused]] OCIDirPathStream* dpstr,
                                             [[maybe_unused]] OCIError* errhp,
                                             [[maybe_unused]] ub4 rowcnt,
                                             [[maybe_unused]] ub4 rowoff) {
  return Unimplemented(errhp);
}
QOCI_EXPORT sword OCIDirPathLoadStream([[maybe_unused]] OCIDirPathCtx* dpctx,
                                       [[maybe_unused]] OCIDirPathStream* dpstr,
                                       [[maybe_unused]] OCIError* errhp) {
  return Unimplemented(errhp);
}
QOCI_EXPORT sword OCIDirPathStreamReset([[maybe_unused]] OCIDirPathStream* dpstr,
                                        [[maybe_unused]] OCIError* errhp) {
  return Unimplemented(errhp);
}
QOCI_EXPORT sword OCIDirPathDataSave([[maybe_unused]] OCIDirPathCtx* dpctx,
                                     [[maybe_unused]] OCIError* errhp,
                                     [[maybe_unused]] ub4 action) {
  return Unimplemented(errhp);
}
QOCI_EXPORT sword OCIDirPathFlushRow([[maybe_unused]] OCIDirPathCtx* dpctx,
                                     [[maybe_unused]] OCIError* errhp) {
  return Unimplemented(errhp);
}
QOCI_EXPORT sword OCIDirPathColArrayEntryGet(
    [[maybe_unused]] OCIDirPathColArray* dpca, [[maybe_unused]] OCIError* errhp,
    [[maybe_unused]] ub4 rownum, [[maybe_unused]] ub2 colIdx, [[maybe_unused]] ub1** cvalpp,
    [[maybe_unused]] ub4* clenp, [[maybe_unused]] ub1* cflgp) {
  return Unimplemented(errhp);
}
QOCI_EXPORT sword OCIDirPathColArrayRowGet([[maybe_unused]] OCIDirPathColArray* dpca,
                                           [[maybe_unused]] OCIError* errhp,
                                           [[maybe_unused]] ub4 rownum,
                                           [[maybe_unused]] ub1*** cvalppp,
                                           [[maybe_unused]] ub4** clenpp,
                                           [[maybe_unused]] ub1** cflgpp) {
  return Unimplemented(errhp);
}
QOCI_EXPORT sword OCIDirPathColArrayReset([[maybe_unused]] OCIDirPathColArray* dpca,
                                          [[maybe_unused]] OCIError* errhp) {
  return Unimplemented(errhp);
}
QOCI_EXPORT sword OCIDirPathStreamToStream([[maybe_unused]] OCIDirPathStream* istr,
                                           [[maybe_unused]] OCIDirPathStream* ostr,
                                           [[maybe_unused]] OCIDirPathCtx* dpctx,
                                           [[maybe_unused]] OCIError* errhp,
                                           [[maybe_unused]] ub4 action,
                                           [[maybe_unused]] ub4 flags) {
  return Unimplemented(errhp);
}
