// The version-7 calls. They report through the data area the caller passes; until they are
// built every one answers with return code 3001 (unimplemented feature) there.
#include "platform/oci/oci_internal.h"

using namespace qoci;

namespace {

sword Refuse(void* area) {
  if (area != nullptr) {
    auto* cda = static_cast<Cda_Def*>(area);
    cda->rc = kOraUnimplemented;
    cda->v2_rc = -kOraUnimplemented;
  }
  return -1;
}

}  // namespace

QOCI_EXPORT sword orlon([[maybe_unused]] Lda_Def* lda, [[maybe_unused]] ub1* hda,
                        [[maybe_unused]] OraText* uid, [[maybe_unused]] sword uidl,
                        [[maybe_unused]] OraText* pswd, [[maybe_unused]] sword pswdl,
                        [[maybe_unused]] sword audit) {
  return Refuse(lda);
}
QOCI_EXPORT sword ologof([[maybe_unused]] Lda_Def* lda) { return Refuse(lda); }
QOCI_EXPORT sword oerhms([[maybe_unused]] Lda_Def* lda, [[maybe_unused]] sb2 rcode,
                         [[maybe_unused]] OraText* buf, [[maybe_unused]] sword bufsiz) {
  return Refuse(lda);
}
QOCI_EXPORT sword oopen([[maybe_unused]] Cda_Def* cursor, [[maybe_unused]] Lda_Def* lda,
                        [[maybe_unused]] OraText* dbn, [[maybe_unused]] sword dbnl,
                        [[maybe_unused]] sword arsize, [[maybe_unused]] OraText* uid,
                        [[maybe_unused]] sword uidl) {
  return Refuse(cursor);
}
QOCI_EXPORT sword oparse([[maybe_unused]] Cda_Def* cursor, [[maybe_unused]] OraText* sqlstm,
                         [[maybe_unused]] sb4 sqllen, [[maybe_unused]] sword defflg,
                         [[maybe_unused]] ub4 lngflg) {
  return Refuse(cursor);
}
QOCI_EXPORT sword odefin([[maybe_unused]] Cda_Def* cursor, [[maybe_unused]] sword pos,
                         [[maybe_unused]] ub1* buf, [[maybe_unused]] sword bufl,
                         [[maybe_unused]] sword ftype, [[maybe_unused]] sword scale,
                         [[maybe_unused]] sb2* indp, [[maybe_unused]] OraText* fmt,
                         [[maybe_unused]] sword fmtl, [[maybe_unused]] sword fmtt,
                         [[maybe_unused]] ub2* rlen, [[maybe_unused]] ub2* rcode) {
  return Refuse(cursor);
}
QOCI_EXPORT sword oexfet([[maybe_unused]] Cda_Def* cursor, [[maybe_unused]] ub4 nrows,
                         [[maybe_unused]] sword cancel, [[maybe_unused]] sword exact) {
  return Refuse(cursor);
}
QOCI_EXPORT sword ofen([[maybe_unused]] Cda_Def* cursor, [[maybe_unused]] sword nrows) {
  return Refuse(cursor);
}
QOCI_EXPORT sword oflng([[maybe_unused]] Cda_Def* cursor, [[maybe_unused]] sword pos,
                        [[maybe_unused]] ub1* buf, [[maybe_unused]] sb4 bufl,
                        [[maybe_unused]] sword dtype, [[maybe_unused]] ub4* retl,
                        [[maybe_unused]] sb4 offset) {
  return Refuse(cursor);
}
QOCI_EXPORT sword oclose([[maybe_unused]] Cda_Def* cursor) { return Refuse(cursor); }
QOCI_EXPORT sword odescr([[maybe_unused]] Cda_Def* cursor, [[maybe_unused]] sword pos,
                         [[maybe_unused]] sb4* dbsize, [[maybe_unused]] sb2* dbtype,
                         [[maybe_unused]] sb1* cbuf, [[maybe_unused]] sb4* cbufl,
                         [[maybe_unused]] sb4* dsize, [[maybe_unused]] sb2* prec,
                         [[maybe_unused]] sb2* scale, [[maybe_unused]] sb2* nullok) {
  return Refuse(cursor);
}
QOCI_EXPORT sword oexec([[maybe_unused]] Cda_Def* cursor) { return Refuse(cursor); }
QOCI_EXPORT sword oexn([[maybe_unused]] Cda_Def* cursor, [[maybe_unused]] sword iters,
                       [[maybe_unused]] sword rowoff) {
  return Refuse(cursor);
}
QOCI_EXPORT sword ocom([[maybe_unused]] Lda_Def* lda) { return Refuse(lda); }
QOCI_EXPORT sword orol([[maybe_unused]] Lda_Def* lda) { return Refuse(lda); }
QOCI_EXPORT sword ocon([[maybe_unused]] Lda_Def* lda) { return Refuse(lda); }
QOCI_EXPORT sword ocof([[maybe_unused]] Lda_Def* lda) { return Refuse(lda); }
QOCI_EXPORT sword obreak([[maybe_unused]] Lda_Def* lda) { return Refuse(lda); }
QOCI_EXPORT sword obndra([[maybe_unused]] Cda_Def* cursor, [[maybe_unused]] OraText* sqlvar,
                         [[maybe_unused]] sword sqlvl, [[maybe_unused]] ub1* progv,
                         [[maybe_unused]] sword progvl, [[maybe_unused]] sword ftype,
                         [[maybe_unused]] sword scale, [[maybe_unused]] sb2* indp,
                         [[maybe_unused]] ub2* alen, [[maybe_unused]] ub2* arcode,
                         [[maybe_unused]] ub4 maxsiz, [[maybe_unused]] ub4* cursiz,
                         [[maybe_unused]] OraText* fmt, [[maybe_unused]] sword fmtl,
                         [[maybe_unused]] sword fmtt) {
  return Refuse(cursor);
}
QOCI_EXPORT sword odessp(
    [[maybe_unused]] Lda_Def* lda, [[maybe_unused]] OraText* objnam, [[maybe_unused]] size_t onlen,
    [[maybe_unused]] ub1* rsv1, [[maybe_unused]] size_t rsv1ln, [[maybe_unused]] ub1* rsv2,
    [[maybe_unused]] size_t rsv2ln, [[maybe_unused]] ub2* ovrld, [[maybe_unused]] ub2* pos,
    [[maybe_unused]] ub2* level, [[maybe_unused]] OraText** argnam, [[maybe_unused]] ub2* arnlen,
    [[maybe_unused]] ub2* dtype, [[maybe_unused]] ub1* defsup, [[maybe_unused]] ub1* mode,
    [[maybe_unused]] ub4* dtsiz, [[maybe_unused]] sb2* prec, [[maybe_unused]] sb2* scale,
    [[maybe_unused]] ub1* radix, [[maybe_unused]] ub4* spare, [[maybe_unused]] ub4* arrsiz) {
  return Refuse(lda);
}
QOCI_EXPORT sword olog([[maybe_unused]] Lda_Def* lda, [[maybe_unused]] ub1* hda,
                       [[maybe_unused]] OraText* uid, [[maybe_unused]] sword uidl,
                       [[maybe_unused]] OraText* pswd, [[maybe_unused]] sword pswdl,
                       [[maybe_unused]] OraText* conn, [[maybe_unused]] sword connl,
                       [[maybe_unused]] ub4 mode) {
  return Refuse(lda);
}
QOCI_EXPORT sword opinit([[maybe_unused]] ub4 mode) { return -1; }
