// Exported names whose calls no caller of this library relies on yet: each fails with
// ORA-03001 "unimplemented feature" on the error handle it is given, never a fake success.
#include "platform/oci/oci_internal.h"

using namespace qoci;

QOCI_EXPORT sword OCIBindObject([[maybe_unused]] OCIBind* bindp, [[maybe_unused]] OCIError* errhp,
                                [[maybe_unused]] const OCIType* type,
                                [[maybe_unused]] dvoid** pgvpp, [[maybe_unused]] ub4* pvszsp,
                                [[maybe_unused]] dvoid** indpp, [[maybe_unused]] ub4* indszp) {
  return Unimplemented(errhp);
}
QOCI_EXPORT sword OCIDefineObject([[maybe_unused]] OCIDefine* defnp,
                                  [[maybe_unused]] OCIError* errhp,
                                  [[maybe_unused]] const OCIType* type,
                                  [[maybe_unused]] dvoid** pgvpp, [[maybe_unused]] ub4* pvszsp,
                                  [[maybe_unused]] dvoid** indpp, [[maybe_unused]] ub4* indszp) {
  return Unimplemented(errhp);
}
QOCI_EXPORT sword OCIStmtGetBindInfo([[maybe_unused]] OCIStmt* stmtp,
                                     [[maybe_unused]] OCIError* errhp, [[maybe_unused]] ub4 size,
                                     [[maybe_unused]] ub4 startloc, [[maybe_unused]] sb4* found,
                                     [[maybe_unused]] OraText* bvnp[], [[maybe_unused]] ub1 bvnl[],
                                     [[maybe_unused]] OraText* invp[], [[maybe_unused]] ub1 inpl[],
                                     [[maybe_unused]] ub1 dupl[],
                                     [[maybe_unused]] OCIBind* hndl[]) {
  return Unimplemented(errhp);
}
QOCI_EXPORT sword OCIDescribeAny([[maybe_unused]] OCISvcCtx* svchp,
                                 [[maybe_unused]] OCIError* errhp, [[maybe_unused]] dvoid* objptr,
                                 [[maybe_unused]] ub4 objnm_len, [[maybe_unused]] ub1 objptr_typ,
                                 [[maybe_unused]] ub1 info_level, [[maybe_unused]] ub1 objtyp,
                                 [[maybe_unused]] OCIDescribe* dschp) {
  return Unimplemented(errhp);
}
QOCI_EXPORT sword OCIParamSet([[maybe_unused]] dvoid* hdlp, [[maybe_unused]] ub4 htyp,
                              [[maybe_unused]] OCIError* errhp, [[maybe_unused]] const dvoid* dscp,
                              [[maybe_unused]] ub4 dtyp, [[maybe_unused]] ub4 pos) {
  return Unimplemented(errhp);
}
QOCI_EXPORT sword OCILobLoadFromFile([[maybe_unused]] OCISvcCtx* svchp,
                                     [[maybe_unused]] OCIError* errhp,
                                     [[maybe_unused]] OCILobLocator* dst_locp,
                                     [[maybe_unused]] OCILobLocator* src_filep,
                                     [[maybe_unused]] ub4 amount, [[maybe_unused]] ub4 dst_offset,
                                     [[maybe_unused]] ub4 src_offset) {
  return Unimplemented(errhp);
}
QOCI_EXPORT sword OCISvcCtxToLda([[maybe_unused]] OCISvcCtx* svchp,
                                 [[maybe_unused]] OCIError* errhp, [[maybe_unused]] Lda_Def* ldap) {
  return Unimplemented(errhp);
}
QOCI_EXPORT sword OCILdaToSvcCtx([[maybe_unused]] OCISvcCtx** svchpp,
                                 [[maybe_unused]] OCIError* errhp, [[maybe_unused]] Lda_Def* ldap) {
  return Unimplemented(errhp);
}
QOCI_EXPORT sword OCIObjectUnpin([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                                 [[maybe_unused]] dvoid* object) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCIObjectLock([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                                [[maybe_unused]] dvoid* object) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCIObjectMarkUpdate([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                                      [[maybe_unused]] dvoid* object) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCIObjectUnmark([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                                  [[maybe_unused]] dvoid* object) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCIObjectMarkDelete([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                                      [[maybe_unused]] dvoid* instance) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCIObjectFlush([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                                 [[maybe_unused]] dvoid* object) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCIObjectCopy([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                                [[maybe_unused]] const OCISvcCtx* svc,
                                [[maybe_unused]] dvoid* source, [[maybe_unused]] dvoid* null_source,
                                [[maybe_unused]] dvoid* target, [[maybe_unused]] dvoid* null_target,
                                [[maybe_unused]] OCIType* tdo,
                                [[maybe_unused]] OCIDuration duration,
                                [[maybe_unused]] ub1 option) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCIObjectGetTypeRef([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                                      [[maybe_unused]] dvoid* instance,
                                      [[maybe_unused]] OCIRef* type_ref) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCIObjectGetObjectRef([[maybe_unused]] OCIEnv* env,
                                        [[maybe_unused]] OCIError* err,
                                        [[maybe_unused]] dvoid* object,
                                        [[maybe_unused]] OCIRef* object_ref) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCIObjectGetInd([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                                  [[maybe_unused]] dvoid* instance,
                                  [[maybe_unused]] dvoid** null_struct) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCIObjectExists([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                                  [[maybe_unused]] dvoid* ins, [[maybe_unused]] int* exist) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCIObjectIsLocked([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                                    [[maybe_unused]] dvoid* ins, [[maybe_unused]] int* lock) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCIObjectIsDirty([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                                   [[maybe_unused]] dvoid* ins, [[maybe_unused]] int* dirty) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCIObjectRefresh([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                                   [[maybe_unused]] dvoid* object) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCIObjectPinTable(
    [[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
    [[maybe_unused]] const OCISvcCtx* svc, [[maybe_unused]] const OraText* schema_name,
    [[maybe_unused]] ub4 s_n_length, [[maybe_unused]] const OraText* object_name,
    [[maybe_unused]] ub4 o_n_length, [[maybe_unused]] const OCIRef* scope_obj_ref,
    [[maybe_unused]] OCIDuration pin_duration, [[maybe_unused]] dvoid** object) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCIObjectNew([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                               [[maybe_unused]] const OCISvcCtx* svc,
                               [[maybe_unused]] OCITypeCode typecode, [[maybe_unused]] OCIType* tdo,
                               [[maybe_unused]] dvoid* table, [[maybe_unused]] OCIDuration duration,
                               [[maybe_unused]] int value, [[maybe_unused]] dvoid** instance) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCIObjectPin([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                               [[maybe_unused]] OCIRef* object_ref,
                               [[maybe_unused]] OCIComplexObject* corhdl,
                               [[maybe_unused]] OCIPinOpt pin_option,
                               [[maybe_unused]] OCIDuration pin_duration,
                               [[maybe_unused]] OCILockOpt lock_option,
                               [[maybe_unused]] dvoid** object) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCIObjectFree([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                                [[maybe_unused]] dvoid* instance, [[maybe_unused]] ub2 flags) {
  return Unimplemented(err);
}
QOCI_EXPORT sword
OCITypeByName([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
              [[maybe_unused]] const OCISvcCtx* svc, [[maybe_unused]] const OraText* schema_name,
              [[maybe_unused]] ub4 s_length, [[maybe_unused]] const OraText* type_name,
              [[maybe_unused]] ub4 t_length, [[maybe_unused]] const OraText* version_name,
              [[maybe_unused]] ub4 v_length, [[maybe_unused]] OCIDuration pin_duration,
              [[maybe_unused]] OCITypeGetOpt get_option, [[maybe_unused]] OCIType** tdo) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCIObjectGetAttr(
    [[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err, [[maybe_unused]] dvoid* instance,
    [[maybe_unused]] dvoid* null_struct, [[maybe_unused]] OCIType* tdo,
    [[maybe_unused]] const OraText** names, [[maybe_unused]] const ub4* lengths,
    [[maybe_unused]] const ub4 name_count, [[maybe_unused]] const ub4* indexes,
    [[maybe_unused]] const ub4 index_count, [[maybe_unused]] OCIInd* attr_null_status,
    [[maybe_unused]] dvoid** attr_null_struct, [[maybe_unused]] dvoid** attr_value,
    [[maybe_unused]] OCIType** attr_tdo) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCIObjectSetAttr(
    [[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err, [[maybe_unused]] dvoid* instance,
    [[maybe_unused]] dvoid* null_struct, [[maybe_unused]] OCIType* tdo,
    [[maybe_unused]] const OraText** names, [[maybe_unused]] const ub4* lengths,
    [[maybe_unused]] const ub4 name_count, [[maybe_unused]] const ub4* indexes,
    [[maybe_unused]] const ub4 index_count, [[maybe_unused]] const OCIInd null_status,
    [[maybe_unused]] const dvoid* attr_null_struct, [[maybe_unused]] const dvoid* attr_value) {
  return Unimplemented(err);
}
QOCI_EXPORT OraText* OCIStringPtr([[maybe_unused]] OCIEnv* env,
                                  [[maybe_unused]] const OCIString* vs) {
  return nullptr;
}
QOCI_EXPORT sword OCIStringAssignText([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                                      [[maybe_unused]] const OraText* rhs,
                                      [[maybe_unused]] ub4 rhs_len,
                                      [[maybe_unused]] OCIString** lhs) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCINumberFromInt([[maybe_unused]] OCIError* err,
                                   [[maybe_unused]] const dvoid* inum,
                                   [[maybe_unused]] uword inum_length,
                                   [[maybe_unused]] uword inum_s_flag,
                                   [[maybe_unused]] OCINumber* number) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCINumberToInt([[maybe_unused]] OCIError* err,
                                 [[maybe_unused]] const OCINumber* number,
                                 [[maybe_unused]] uword rsl_length, [[maybe_unused]] uword rsl_flag,
                                 [[maybe_unused]] dvoid* rsl) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCINumberFromReal([[maybe_unused]] OCIError* err,
                                    [[maybe_unused]] const dvoid* rnum,
                                    [[maybe_unused]] uword rnum_length,
                                    [[maybe_unused]] OCINumber* number) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCINumberToReal([[maybe_unused]] OCIError* err,
                                  [[maybe_unused]] const OCINumber* number,
                                  [[maybe_unused]] uword rsl_length, [[maybe_unused]] dvoid* rsl) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCINumberToText([[maybe_unused]] OCIError* err,
                                  [[maybe_unused]] const OCINumber* number,
                                  [[maybe_unused]] const OraText* fmt,
                                  [[maybe_unused]] ub4 fmt_length,
                                  [[maybe_unused]] const OraText* nls_params,
                                  [[maybe_unused]] ub4 nls_p_length, [[maybe_unused]] ub4* buf_size,
                                  [[maybe_unused]] OraText* buf) {
  return Unimplemented(err);
}
QOCI_EXPORT sword
OCINumberFromText([[maybe_unused]] OCIError* err, [[maybe_unused]] const OraText* str,
                  [[maybe_unused]] ub4 str_length, [[maybe_unused]] const OraText* fmt,
                  [[maybe_unused]] ub4 fmt_length, [[maybe_unused]] const OraText* nls_params,
                  [[maybe_unused]] ub4 nls_p_length, [[maybe_unused]] OCINumber* number) {
  return Unimplemented(err);
}
QOCI_EXPORT ub1* OCIRawPtr([[maybe_unused]] OCIEnv* env, [[maybe_unused]] const OCIRaw* raw) {
  return nullptr;
}
QOCI_EXPORT ub4 OCIRawSize([[maybe_unused]] OCIEnv* env, [[maybe_unused]] const OCIRaw* raw) {
  return 0;
}
QOCI_EXPORT sword OCIRawAssignBytes([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                                    [[maybe_unused]] const ub1* rhs, [[maybe_unused]] ub4 rhs_len,
                                    [[maybe_unused]] OCIRaw** lhs) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCIRefAssign([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                               [[maybe_unused]] const OCIRef* source,
                               [[maybe_unused]] OCIRef** target) {
  return Unimplemented(err);
}
QOCI_EXPORT void OCIRefClear([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIRef* ref) { return; }
QOCI_EXPORT int OCIRefIsNull([[maybe_unused]] OCIEnv* env, [[maybe_unused]] const OCIRef* ref) {
  return 1;
}
QOCI_EXPORT sword OCIRefFromHex([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                                [[maybe_unused]] const OCISvcCtx* svc,
                                [[maybe_unused]] const OraText* hex, [[maybe_unused]] ub4 length,
                                [[maybe_unused]] OCIRef** ref) {
  return Unimplemented(err);
}
QOCI_EXPORT ub4 OCIRefHexSize([[maybe_unused]] OCIEnv* env, [[maybe_unused]] const OCIRef* ref) {
  return 0;
}
QOCI_EXPORT sword OCIRefToHex([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                              [[maybe_unused]] const OCIRef* ref, [[maybe_unused]] OraText* hex,
                              [[maybe_unused]] ub4* hex_length) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCICollSize([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                              [[maybe_unused]] const OCIColl* coll, [[maybe_unused]] sb4* size) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCICollTrim([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                              [[maybe_unused]] sb4 trim_num, [[maybe_unused]] OCIColl* coll) {
  return Unimplemented(err);
}
QOCI_EXPORT sb4 OCICollMax([[maybe_unused]] OCIEnv* env, [[maybe_unused]] const OCIColl* coll) {
  return 0;
}
QOCI_EXPORT sword OCICollGetElem([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                                 [[maybe_unused]] const OCIColl* coll, [[maybe_unused]] sb4 index,
                                 [[maybe_unused]] int* exists, [[maybe_unused]] dvoid** elem,
                                 [[maybe_unused]] dvoid** elemind) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCICollAssignElem([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                                    [[maybe_unused]] sb4 index, [[maybe_unused]] const dvoid* elem,
                                    [[maybe_unused]] const dvoid* elemind,
                                    [[maybe_unused]] OCIColl* coll) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCICollAppend([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                                [[maybe_unused]] const dvoid* elem,
                                [[maybe_unused]] const dvoid* elemind,
                                [[maybe_unused]] OCIColl* coll) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCITableDelete([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                                 [[maybe_unused]] sb4 index, [[maybe_unused]] OCITable* tbl) {
  return Unimplemented(err);
}
QOCI_EXPORT sword OCICacheFlush([[maybe_unused]] OCIEnv* env, [[maybe_unused]] OCIError* err,
                                [[maybe_unused]] const OCISvcCtx* svc,
                                [[maybe_unused]] dvoid* context,
                                [[maybe_unused]] OCIRef* (*get)(dvoid* context, ub1* last),
                                [[maybe_unused]] OCIRef** ref) {
  return Unimplemented(err);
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
QOCI_EXPORT sword OCIDateTimeToText([[maybe_unused]] dvoid* hndl, [[maybe_unused]] OCIError* err,
                                    [[maybe_unused]] const OCIDateTime* date,
                                    [[maybe_unused]] const OraText* fmt,
                                    [[maybe_unused]] ub1 fmt_length, [[maybe_unused]] ub1 fsprec,
                                    [[maybe_unused]] const OraText* lang_name,
                                    [[maybe_unused]] size_t lang_length,
                                    [[maybe_unused]] ub4* buf_size, [[maybe_unused]] OraText* buf) {
  return Unimplemented(err);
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
