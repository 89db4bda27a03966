#ifndef QUARNEL_PLATFORM_OCI_OCI_API_H
#define QUARNEL_PLATFORM_OCI_OCI_API_H
/* The C shapes of the Oracle call interface as the two Oracle sets call it: scalar types,
   status codes, handle and descriptor types, attribute numbers, SQLT codes, mode flags and the
   function type of every name the client library exports. The library (libquarnel_oci.so) and
   both loaders use this one header; a vendor client named instead through the loaders'
   configured path has the same shapes (32-bit ub4/sb4, 16-bit ub2, pointer-sized handles). */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t ub1;
typedef int8_t sb1;
typedef uint16_t ub2;
typedef int16_t sb2;
typedef uint32_t ub4;
typedef int32_t sb4;
typedef int32_t sword;
typedef uint32_t uword;
typedef unsigned char OraText;
typedef OraText text;
typedef void dvoid;

/* Opaque handles; every one is a pointer. */
typedef struct OCIEnv OCIEnv;
typedef struct OCIError OCIError;
typedef struct OCISvcCtx OCISvcCtx;
typedef struct OCIStmt OCIStmt;
typedef struct OCIBind OCIBind;
typedef struct OCIDefine OCIDefine;
typedef struct OCIDescribe OCIDescribe;
typedef struct OCIServer OCIServer;
typedef struct OCISession OCISession;
typedef struct OCITrans OCITrans;
typedef struct OCIParam OCIParam;
typedef struct OCILobLocator OCILobLocator;
typedef struct OCIRowid OCIRowid;
typedef struct OCISnapshot OCISnapshot;
typedef struct OCIType OCIType;
typedef struct OCIRef OCIRef;
typedef struct OCIString OCIString;
typedef struct OCIRaw OCIRaw;
typedef struct OCIColl OCIColl;
typedef OCIColl OCITable;
typedef struct OCIIter OCIIter;
typedef struct OCIDateTime OCIDateTime;
typedef struct OCIDirPathCtx OCIDirPathCtx;
typedef struct OCIDirPathColArray OCIDirPathColArray;
typedef struct OCIDirPathStream OCIDirPathStream;
typedef struct OCIComplexObject OCIComplexObject;
typedef struct OCINumber {
  ub1 OCINumberPart[22];
} OCINumber;
typedef OCILobLocator OCIClobLocator;
typedef OCILobLocator OCIBlobLocator;
typedef OCILobLocator OCIBFileLocator;
typedef sb2 OCIInd;
typedef ub2 OCIDuration;
typedef ub4 OCILockOpt;
typedef ub4 OCIMarkOpt;
typedef ub4 OCIPinOpt;
typedef ub4 OCIRefreshOpt;
typedef ub4 OCITypeCode;
typedef ub4 OCITypeGetOpt;
typedef ub4 OCIObjectLifetime;
typedef ub4 OCIObjectMarkstatus;
typedef sb4 (*OCICallbackInBind)(dvoid* ictxp, OCIBind* bindp, ub4 iter, ub4 index, dvoid** bufpp,
                                 ub4* alenp, ub1* piecep, dvoid** indp);
typedef sb4 (*OCICallbackOutBind)(dvoid* octxp, OCIBind* bindp, ub4 iter, ub4 index, dvoid** bufpp,
                                  ub4** alenp, ub1* piecep, dvoid** indp, ub2** rcodep);
typedef sb4 (*OCICallbackDefine)(dvoid* octxp, OCIDefine* defnp, ub4 iter, dvoid** bufpp,
                                 ub4** alenp, ub1* piecep, dvoid** indp, ub2** rcodep);
typedef sb4 (*OCICallbackLobRead)(dvoid* ctxp, const dvoid* bufp, ub4 len, ub1 piece);
typedef sb4 (*OCICallbackLobWrite)(dvoid* ctxp, dvoid* bufp, ub4* lenp, ub1* piece);

/* The X/Open identifier of a global transaction: 140 bytes. */
typedef struct OCIXid {
  sb4 formatID; /* -1: no identifier */
  sb4 gtrid_length;
  sb4 bqual_length;
  char data[128]; /* the GTRID bytes followed at once by the BQUAL bytes */
} OCIXid;

/* The version-7 data areas: the logon data area (LDA) and the cursor data area, 64 bytes each,
   share the leading fields the version-7 calls report through; the host data area is 256
   bytes of the library's own. */
typedef struct Cda_Def {
  sb2 v2_rc; /* the return code, negated, as version-2 programs read it */
  ub2 ft;    /* function type of the last call */
  ub4 rpc;   /* rows processed */
  ub2 peo;   /* parse error offset */
  ub1 fc;
  ub1 rcs1;
  ub2 rc; /* the return code: 0, 1403, 1007 or an error number */
  ub1 wrn;
  ub1 rcs2;
  sword rcs3;
  struct {
    ub4 object; /* the ROWID of the last row: data object number, */
    ub4 file;   /* relative file number, */
    ub4 block;  /* block number */
    ub4 row;    /* and row number within the block */
  } rid;
  sword ose;
  ub1 chk;
  ub1 rcs4[23]; /* the library's own state */
} Cda_Def;
typedef Cda_Def Lda_Def;

/* Status codes. */
#define OCI_SUCCESS 0
#define OCI_SUCCESS_WITH_INFO 1
#define OCI_NEED_DATA 99
#define OCI_NO_DATA 100
#define OCI_ERROR (-1)
#define OCI_INVALID_HANDLE (-2)
#define OCI_STILL_EXECUTING (-3123)
#define OCI_CONTINUE (-24200)

/* Handle types. */
#define OCI_HTYPE_ENV 1
#define OCI_HTYPE_ERROR 2
#define OCI_HTYPE_SVCCTX 3
#define OCI_HTYPE_STMT 4
#define OCI_HTYPE_BIND 5
#define OCI_HTYPE_DEFINE 6
#define OCI_HTYPE_DESCRIBE 7
#define OCI_HTYPE_SERVER 8
#define OCI_HTYPE_SESSION 9
#define OCI_HTYPE_TRANS 10
#define OCI_HTYPE_COMPLEXOBJECT 11

/* Descriptor types. */
#define OCI_DTYPE_LOB 50
#define OCI_DTYPE_PARAM 53
#define OCI_DTYPE_ROWID 54
#define OCI_DTYPE_FILE 56
#define OCI_DTYPE_COMPLEXOBJECTCOMP 58
#define OCI_DTYPE_TIMESTAMP 68
#define OCI_DTYPE_TIMESTAMP_TZ 69
#define OCI_DTYPE_TIMESTAMP_LTZ 70

/* Environment modes. */
#define OCI_DEFAULT 0x00
#define OCI_THREADED 0x01
#define OCI_OBJECT 0x02
#define OCI_EVENTS 0x04
#define OCI_NO_MUTEX 0x08
#define OCI_SHARED 0x10

/* Attributes. */
#define OCI_ATTR_DATA_SIZE 1
#define OCI_ATTR_DATA_TYPE 2
#define OCI_ATTR_NONBLOCKING_MODE 3
#define OCI_ATTR_DISP_SIZE 3
#define OCI_ATTR_ENV 5
#define OCI_ATTR_ENV_CHARSET_ID 31
#define OCI_ATTR_CHAR_SIZE 286
#define OCI_ATTR_PRECISION 5
#define OCI_ATTR_SERVER 6
#define OCI_ATTR_SCALE 6
#define OCI_ATTR_SESSION 7
#define OCI_ATTR_IS_NULL 7
#define OCI_ATTR_NAME 4
#define OCI_ATTR_TYPE_NAME 8
#define OCI_ATTR_SCHEMA_NAME 9
#define OCI_ATTR_REF_TDO 110
#define OCI_ATTR_SQLFNCODE 10
#define OCI_ATTR_PREFETCH_ROWS 11
#define OCI_ATTR_PREFETCH_MEMORY 13
#define OCI_ATTR_PARAM_COUNT 18
#define OCI_ATTR_ROWID 19
#define OCI_ATTR_TRANS 8
#define OCI_ATTR_ROW_COUNT 9
#define OCI_ATTR_USERNAME 22
#define OCI_ATTR_PASSWORD 23
#define OCI_ATTR_STMT_TYPE 24
#define OCI_ATTR_XID 27
#define OCI_ATTR_TRANS_NAME 29
#define OCI_ATTR_ERROR_POSITION 128 /* the parse error offset under its other number */
#define OCI_ATTR_PARSE_ERROR_OFFSET 129
#define OCI_ATTR_INTERNAL_NAME 3088
#define OCI_ATTR_COMPLEXOBJECT_LEVEL 201
#define OCI_ATTR_COMPLEXOBJECT_COLL_OUTOFLINE 202
#define OCI_ATTR_COMPLEXOBJECTCOMP_TYPE 209
#define OCI_ATTR_COMPLEXOBJECTCOMP_TYPE_LEVEL 210

/* Credentials and session modes. */
#define OCI_CRED_RDBMS 1
#define OCI_CRED_EXT 2
#define OCI_SYSDBA 0x02
#define OCI_SYSOPER 0x04

/* Transaction flags. */
#define OCI_TRANS_NEW 0x00000001
#define OCI_TRANS_JOIN 0x00000002
#define OCI_TRANS_RESUME 0x00000004
#define OCI_TRANS_READONLY 0x00000100
#define OCI_TRANS_READWRITE 0x00000200
#define OCI_TRANS_SERIALIZABLE 0x00000400
#define OCI_TRANS_LOOSE 0x00010000
#define OCI_TRANS_TIGHT 0x00020000
#define OCI_TRANS_TWOPHASE 0x01000000

/* Statement execution modes and languages. */
#define OCI_NTV_SYNTAX 1
#define OCI_V7_SYNTAX 2
#define OCI_V8_SYNTAX 3
#define OCI_EXACT_FETCH 0x02
#define OCI_DESCRIBE_ONLY 0x10
#define OCI_COMMIT_ON_SUCCESS 0x20
#define OCI_DATA_AT_EXEC 0x02
#define OCI_DYNAMIC_FETCH 0x02
#define OCI_FETCH_NEXT 0x02

/* SQLT codes of values crossing the interface. */
#define SQLT_CHR 1
#define SQLT_NUM 2
#define SQLT_INT 3
#define SQLT_FLT 4
#define SQLT_STR 5
#define SQLT_VNU 6
#define SQLT_LNG 8
#define SQLT_VCS 9
#define SQLT_RID 11
#define SQLT_DAT 12
#define SQLT_VBI 15
#define SQLT_BIN 23
#define SQLT_LBI 24
#define SQLT_UIN 68
#define SQLT_LVC 94
#define SQLT_LVB 95
#define SQLT_AFC 96
#define SQLT_AVC 97
#define SQLT_CUR 102
#define SQLT_RDD 104
#define SQLT_NTY 108
#define SQLT_REF 110
#define SQLT_CLOB 112
#define SQLT_BLOB 113
#define SQLT_BFILEE 114
#define SQLT_CFILEE 115
#define SQLT_RSET 116
#define SQLT_NCO 122
#define SQLT_TIMESTAMP 187
#define SQLT_TIMESTAMP_TZ 188
#define SQLT_TIMESTAMP_LTZ 232

/* Piece codes of piece-wise transfer. */
#define OCI_ONE_PIECE 0
#define OCI_FIRST_PIECE 1
#define OCI_NEXT_PIECE 2
#define OCI_LAST_PIECE 3

/* The function type of every exported name, in the order of the loaders' groups. */

/* Version-7 group. */
typedef sword(orlon_fn)(Lda_Def* lda, ub1* hda, OraText* uid, sword uidl, OraText* pswd,
                        sword pswdl, sword audit);
typedef sword(ologof_fn)(Lda_Def* lda);
typedef sword(oerhms_fn)(Lda_Def* lda, sb2 rcode, OraText* buf, sword bufsiz);
typedef sword(oopen_fn)(Cda_Def* cursor, Lda_Def* lda, OraText* dbn, sword dbnl, sword arsize,
                        OraText* uid, sword uidl);
typedef sword(oparse_fn)(Cda_Def* cursor, OraText* sqlstm, sb4 sqllen, sword defflg, ub4 lngflg);
typedef sword(odefin_fn)(Cda_Def* cursor, sword pos, ub1* buf, sword bufl, sword ftype, sword scale,
                         sb2* indp, OraText* fmt, sword fmtl, sword fmtt, ub2* rlen, ub2* rcode);
typedef sword(oexfet_fn)(Cda_Def* cursor, ub4 nrows, sword cancel, sword exact);
typedef sword(ofen_fn)(Cda_Def* cursor, sword nrows);
typedef sword(oflng_fn)(Cda_Def* cursor, sword pos, ub1* buf, sb4 bufl, sword dtype, ub4* retl,
                        sb4 offset);
typedef sword(oclose_fn)(Cda_Def* cursor);
typedef sword(odescr_fn)(Cda_Def* cursor, sword pos, sb4* dbsize, sb2* dbtype, sb1* cbuf,
                         sb4* cbufl, sb4* dsize, sb2* prec, sb2* scale, sb2* nullok);
typedef sword(oexec_fn)(Cda_Def* cursor);
typedef sword(oexn_fn)(Cda_Def* cursor, sword iters, sword rowoff);
typedef sword(ocom_fn)(Lda_Def* lda);
typedef sword(orol_fn)(Lda_Def* lda);
typedef sword(ocon_fn)(Lda_Def* lda);
typedef sword(ocof_fn)(Lda_Def* lda);
typedef sword(obreak_fn)(Lda_Def* lda);
typedef sword(obndra_fn)(Cda_Def* cursor, OraText* sqlvar, sword sqlvl, ub1* progv, sword progvl,
                         sword ftype, sword scale, sb2* indp, ub2* alen, ub2* arcode, ub4 maxsiz,
                         ub4* cursiz, OraText* fmt, sword fmtl, sword fmtt);
typedef sword(odessp_fn)(Lda_Def* lda, OraText* objnam, size_t onlen, ub1* rsv1, size_t rsv1ln,
                         ub1* rsv2, size_t rsv2ln, ub2* ovrld, ub2* pos, ub2* level,
                         OraText** argnam, ub2* arnlen, ub2* dtype, ub1* defsup, ub1* mode,
                         ub4* dtsiz, sb2* prec, sb2* scale, ub1* radix, ub4* spare, ub4* arrsiz);
typedef sword(olog_fn)(Lda_Def* lda, ub1* hda, OraText* uid, sword uidl, OraText* pswd, sword pswdl,
                       OraText* conn, sword connl, ub4 mode);
typedef sword(opinit_fn)(ub4 mode);

/* Version-8 group. */
typedef sword(OCIInitialize_fn)(ub4 mode, dvoid* ctxp, dvoid* (*malocfp)(dvoid*, size_t),
                                dvoid* (*ralocfp)(dvoid*, dvoid*, size_t),
                                void (*mfreefp)(dvoid*, dvoid*));
typedef sword(OCIHandleAlloc_fn)(const dvoid* parenth, dvoid** hndlpp, ub4 type, size_t xtramem_sz,
                                 dvoid** usrmempp);
typedef sword(OCIHandleFree_fn)(dvoid* hndlp, ub4 type);
typedef sword(OCIDescriptorAlloc_fn)(const dvoid* parenth, dvoid** descpp, ub4 type,
                                     size_t xtramem_sz, dvoid** usrmempp);
typedef sword(OCIDescriptorFree_fn)(dvoid* descp, ub4 type);
typedef sword(OCIEnvInit_fn)(OCIEnv** envp, ub4 mode, size_t xtramem_sz, dvoid** usrmempp);
typedef sword(OCIServerAttach_fn)(OCIServer* srvhp, OCIError* errhp, const OraText* dblink,
                                  sb4 dblink_len, ub4 mode);
typedef sword(OCIServerDetach_fn)(OCIServer* srvhp, OCIError* errhp, ub4 mode);
typedef sword(OCISessionBegin_fn)(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 credt,
                                  ub4 mode);
typedef sword(OCISessionEnd_fn)(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 mode);
typedef sword(OCILogon_fn)(OCIEnv* envhp, OCIError* errhp, OCISvcCtx** svchp,
                           const OraText* username, ub4 uname_len, const OraText* password,
                           ub4 passwd_len, const OraText* dbname, ub4 dbname_len);
typedef sword(OCILogoff_fn)(OCISvcCtx* svchp, OCIError* errhp);
typedef sword(OCIPasswordChange_fn)(OCISvcCtx* svchp, OCIError* errhp, const OraText* user_name,
                                    ub4 usernm_len, const OraText* opasswd, ub4 opasswd_len,
                                    const OraText* npasswd, ub4 npasswd_len, ub4 mode);
typedef sword(OCIStmtPrepare_fn)(OCIStmt* stmtp, OCIError* errhp, const OraText* stmt, ub4 stmt_len,
                                 ub4 language, ub4 mode);
typedef sword(OCIBindByPos_fn)(OCIStmt* stmtp, OCIBind** bindp, OCIError* errhp, ub4 position,
                               dvoid* valuep, sb4 value_sz, ub2 dty, dvoid* indp, ub2* alenp,
                               ub2* rcodep, ub4 maxarr_len, ub4* curelep, ub4 mode);
typedef sword(OCIBindByName_fn)(OCIStmt* stmtp, OCIBind** bindp, OCIError* errhp,
                                const OraText* placeholder, sb4 placeh_len, dvoid* valuep,
                                sb4 value_sz, ub2 dty, dvoid* indp, ub2* alenp, ub2* rcodep,
                                ub4 maxarr_len, ub4* curelep, ub4 mode);
typedef sword(OCIBindObject_fn)(OCIBind* bindp, OCIError* errhp, const OCIType* type, dvoid** pgvpp,
                                ub4* pvszsp, dvoid** indpp, ub4* indszp);
typedef sword(OCIBindDynamic_fn)(OCIBind* bindp, OCIError* errhp, dvoid* ictxp,
                                 OCICallbackInBind icbfp, dvoid* octxp, OCICallbackOutBind ocbfp);
typedef sword(OCIBindArrayOfStruct_fn)(OCIBind* bindp, OCIError* errhp, ub4 pvskip, ub4 indskip,
                                       ub4 alskip, ub4 rcskip);
typedef sword(OCIStmtGetPieceInfo_fn)(OCIStmt* stmtp, OCIError* errhp, dvoid** hndlpp, ub4* typep,
                                      ub1* in_outp, ub4* iterp, ub4* idxp, ub1* piecep);
typedef sword(OCIStmtSetPieceInfo_fn)(dvoid* hndlp, ub4 type, OCIError* errhp, const dvoid* bufp,
                                      ub4* alenp, ub1 piece, const dvoid* indp, ub2* rcodep);
typedef sword(OCIStmtExecute_fn)(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, ub4 iters,
                                 ub4 rowoff, const OCISnapshot* snap_in, OCISnapshot* snap_out,
                                 ub4 mode);
typedef sword(OCIDefineByPos_fn)(OCIStmt* stmtp, OCIDefine** defnp, OCIError* errhp, ub4 position,
                                 dvoid* valuep, sb4 value_sz, ub2 dty, dvoid* indp, ub2* rlenp,
                                 ub2* rcodep, ub4 mode);
typedef sword(OCIDefineObject_fn)(OCIDefine* defnp, OCIError* errhp, const OCIType* type,
                                  dvoid** pgvpp, ub4* pvszsp, dvoid** indpp, ub4* indszp);
typedef sword(OCIDefineDynamic_fn)(OCIDefine* defnp, OCIError* errhp, dvoid* octxp,
                                   OCICallbackDefine ocbfp);
typedef sword(OCIDefineArrayOfStruct_fn)(OCIDefine* defnp, OCIError* errhp, ub4 pvskip, ub4 indskip,
                                         ub4 rlskip, ub4 rcskip);
typedef sword(OCIStmtFetch_fn)(OCIStmt* stmtp, OCIError* errhp, ub4 nrows, ub2 orientation,
                               ub4 mode);
typedef sword(OCIStmtGetBindInfo_fn)(OCIStmt* stmtp, OCIError* errhp, ub4 size, ub4 startloc,
                                     sb4* found, OraText* bvnp[], ub1 bvnl[], OraText* invp[],
                                     ub1 inpl[], ub1 dupl[], OCIBind* hndl[]);
typedef sword(OCIDescribeAny_fn)(OCISvcCtx* svchp, OCIError* errhp, dvoid* objptr, ub4 objnm_len,
                                 ub1 objptr_typ, ub1 info_level, ub1 objtyp, OCIDescribe* dschp);
typedef sword(OCIParamGet_fn)(const dvoid* hndlp, ub4 htype, OCIError* errhp, dvoid** parmdpp,
                              ub4 pos);
typedef sword(OCIParamSet_fn)(dvoid* hdlp, ub4 htyp, OCIError* errhp, const dvoid* dscp, ub4 dtyp,
                              ub4 pos);
typedef sword(OCITransStart_fn)(OCISvcCtx* svchp, OCIError* errhp, uword timeout, ub4 flags);
typedef sword(OCITransDetach_fn)(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
typedef sword(OCITransCommit_fn)(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
typedef sword(OCITransRollback_fn)(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
typedef sword(OCITransPrepare_fn)(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
typedef sword(OCITransForget_fn)(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
typedef sword(OCIErrorGet_fn)(dvoid* hndlp, ub4 recordno, OraText* sqlstate, sb4* errcodep,
                              OraText* bufp, ub4 bufsiz, ub4 type);
typedef sword(OCILobAppend_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* dst_locp,
                               OCILobLocator* src_locp);
typedef sword(OCILobAssign_fn)(OCIEnv* envhp, OCIError* errhp, const OCILobLocator* src_locp,
                               OCILobLocator** dst_locpp);
typedef sword(OCILobCharSetForm_fn)(OCIEnv* envhp, OCIError* errhp, const OCILobLocator* locp,
                                    ub1* csfrm);
typedef sword(OCILobCharSetId_fn)(OCIEnv* envhp, OCIError* errhp, const OCILobLocator* locp,
                                  ub2* csid);
typedef sword(OCILobCopy_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* dst_locp,
                             OCILobLocator* src_locp, ub4 amount, ub4 dst_offset, ub4 src_offset);
typedef sword(OCILobDisableBuffering_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp);
typedef sword(OCILobEnableBuffering_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp);
typedef sword(OCILobErase_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, ub4* amount,
                              ub4 offset);
typedef sword(OCILobFileClose_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* filep);
typedef sword(OCILobFileCloseAll_fn)(OCISvcCtx* svchp, OCIError* errhp);
typedef sword(OCILobFileExists_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* filep,
                                   int* flag);
typedef sword(OCILobFileGetName_fn)(OCIEnv* envhp, OCIError* errhp, const OCILobLocator* filep,
                                    OraText* dir_alias, ub2* d_length, OraText* filename,
                                    ub2* f_length);
typedef sword(OCILobFileIsOpen_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* filep,
                                   int* flag);
typedef sword(OCILobFileOpen_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* filep, ub1 mode);
typedef sword(OCILobFileSetName_fn)(OCIEnv* envhp, OCIError* errhp, OCILobLocator** filepp,
                                    const OraText* dir_alias, ub2 d_length, const OraText* filename,
                                    ub2 f_length);
typedef sword(OCILobFlushBuffer_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp,
                                    ub4 flag);
typedef sword(OCILobGetLength_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp,
                                  ub4* lenp);
typedef sword(OCILobIsEqual_fn)(OCIEnv* envhp, const OCILobLocator* x, const OCILobLocator* y,
                                int* is_equal);
typedef sword(OCILobLoadFromFile_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* dst_locp,
                                     OCILobLocator* src_filep, ub4 amount, ub4 dst_offset,
                                     ub4 src_offset);
typedef sword(OCILobLocatorIsInit_fn)(OCIEnv* envhp, OCIError* errhp, const OCILobLocator* locp,
                                      int* is_initialized);
typedef sword(OCILobRead_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, ub4* amtp,
                             ub4 offset, dvoid* bufp, ub4 bufl, dvoid* ctxp,
                             OCICallbackLobRead cbfp, ub2 csid, ub1 csfrm);
typedef sword(OCILobTrim_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, ub4 newlen);
typedef sword(OCILobWrite_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, ub4* amtp,
                              ub4 offset, dvoid* bufp, ub4 buflen, ub1 piece, dvoid* ctxp,
                              OCICallbackLobWrite cbfp, ub2 csid, ub1 csfrm);
typedef sword(OCIBreak_fn)(dvoid* hndlp, OCIError* errhp);
typedef sword(OCIServerVersion_fn)(dvoid* hndlp, OCIError* errhp, OraText* bufp, ub4 bufsz,
                                   ub1 hndltype);
typedef sword(OCIAttrGet_fn)(const dvoid* trgthndlp, ub4 trghndltyp, dvoid* attributep, ub4* sizep,
                             ub4 attrtype, OCIError* errhp);
typedef sword(OCIAttrSet_fn)(dvoid* trgthndlp, ub4 trghndltyp, dvoid* attributep, ub4 size,
                             ub4 attrtype, OCIError* errhp);
typedef sword(OCISvcCtxToLda_fn)(OCISvcCtx* svchp, OCIError* errhp, Lda_Def* ldap);
typedef sword(OCILdaToSvcCtx_fn)(OCISvcCtx** svchpp, OCIError* errhp, Lda_Def* ldap);
typedef sword(OCIResultSetToStmt_fn)(dvoid* rsetdp, OCIError* errhp);
typedef sword(OCIObjectUnpin_fn)(OCIEnv* env, OCIError* err, dvoid* object);
typedef sword(OCIObjectLock_fn)(OCIEnv* env, OCIError* err, dvoid* object);
typedef sword(OCIObjectMarkUpdate_fn)(OCIEnv* env, OCIError* err, dvoid* object);
typedef sword(OCIObjectUnmark_fn)(OCIEnv* env, OCIError* err, dvoid* object);
typedef sword(OCIObjectMarkDelete_fn)(OCIEnv* env, OCIError* err, dvoid* instance);
typedef sword(OCIObjectFlush_fn)(OCIEnv* env, OCIError* err, dvoid* object);
typedef sword(OCIObjectCopy_fn)(OCIEnv* env, OCIError* err, const OCISvcCtx* svc, dvoid* source,
                                dvoid* null_source, dvoid* target, dvoid* null_target, OCIType* tdo,
                                OCIDuration duration, ub1 option);
typedef sword(OCIObjectGetTypeRef_fn)(OCIEnv* env, OCIError* err, dvoid* instance,
                                      OCIRef* type_ref);
typedef sword(OCIObjectGetObjectRef_fn)(OCIEnv* env, OCIError* err, dvoid* object,
                                        OCIRef* object_ref);
typedef sword(OCIObjectGetInd_fn)(OCIEnv* env, OCIError* err, dvoid* instance, dvoid** null_struct);
typedef sword(OCIObjectExists_fn)(OCIEnv* env, OCIError* err, dvoid* ins, int* exist);
typedef sword(OCIObjectIsLocked_fn)(OCIEnv* env, OCIError* err, dvoid* ins, int* lock);
typedef sword(OCIObjectIsDirty_fn)(OCIEnv* env, OCIError* err, dvoid* ins, int* dirty);
typedef sword(OCIObjectRefresh_fn)(OCIEnv* env, OCIError* err, dvoid* object);
typedef sword(OCIObjectPinTable_fn)(OCIEnv* env, OCIError* err, const OCISvcCtx* svc,
                                    const OraText* schema_name, ub4 s_n_length,
                                    const OraText* object_name, ub4 o_n_length,
                                    const OCIRef* scope_obj_ref, OCIDuration pin_duration,
                                    dvoid** object);
typedef sword(OCIObjectNew_fn)(OCIEnv* env, OCIError* err, const OCISvcCtx* svc,
                               OCITypeCode typecode, OCIType* tdo, dvoid* table,
                               OCIDuration duration, int value, dvoid** instance);
typedef sword(OCIObjectPin_fn)(OCIEnv* env, OCIError* err, OCIRef* object_ref,
                               OCIComplexObject* corhdl, OCIPinOpt pin_option,
                               OCIDuration pin_duration, OCILockOpt lock_option, dvoid** object);
typedef sword(OCIObjectFree_fn)(OCIEnv* env, OCIError* err, dvoid* instance, ub2 flags);
typedef sword(OCITypeByName_fn)(OCIEnv* env, OCIError* err, const OCISvcCtx* svc,
                                const OraText* schema_name, ub4 s_length, const OraText* type_name,
                                ub4 t_length, const OraText* version_name, ub4 v_length,
                                OCIDuration pin_duration, OCITypeGetOpt get_option, OCIType** tdo);
typedef sword(OCIObjectGetAttr_fn)(OCIEnv* env, OCIError* err, dvoid* instance, dvoid* null_struct,
                                   OCIType* tdo, const OraText** names, const ub4* lengths,
                                   const ub4 name_count, const ub4* indexes, const ub4 index_count,
                                   OCIInd* attr_null_status, dvoid** attr_null_struct,
                                   dvoid** attr_value, OCIType** attr_tdo);
typedef sword(OCIObjectSetAttr_fn)(OCIEnv* env, OCIError* err, dvoid* instance, dvoid* null_struct,
                                   OCIType* tdo, const OraText** names, const ub4* lengths,
                                   const ub4 name_count, const ub4* indexes, const ub4 index_count,
                                   const OCIInd null_status, const dvoid* attr_null_struct,
                                   const dvoid* attr_value);
typedef OraText*(OCIStringPtr_fn)(OCIEnv* env, const OCIString* vs);
typedef sword(OCIStringAssignText_fn)(OCIEnv* env, OCIError* err, const OraText* rhs, ub4 rhs_len,
                                      OCIString** lhs);
typedef sword(OCINumberFromInt_fn)(OCIError* err, const dvoid* inum, uword inum_length,
                                   uword inum_s_flag, OCINumber* number);
typedef sword(OCINumberToInt_fn)(OCIError* err, const OCINumber* number, uword rsl_length,
                                 uword rsl_flag, dvoid* rsl);
typedef sword(OCINumberFromReal_fn)(OCIError* err, const dvoid* rnum, uword rnum_length,
                                    OCINumber* number);
typedef sword(OCINumberToReal_fn)(OCIError* err, const OCINumber* number, uword rsl_length,
                                  dvoid* rsl);
typedef sword(OCINumberToText_fn)(OCIError* err, const OCINumber* number, const OraText* fmt,
                                  ub4 fmt_length, const OraText* nls_params, ub4 nls_p_length,
                                  ub4* buf_size, OraText* buf);
typedef sword(OCINumberFromText_fn)(OCIError* err, const OraText* str, ub4 str_length,
                                    const OraText* fmt, ub4 fmt_length, const OraText* nls_params,
                                    ub4 nls_p_length, OCINumber* number);
typedef ub1*(OCIRawPtr_fn)(OCIEnv* env, const OCIRaw* raw);
typedef ub4(OCIRawSize_fn)(OCIEnv* env, const OCIRaw* raw);
typedef sword(OCIRawAssignBytes_fn)(OCIEnv* env, OCIError* err, const ub1* rhs, ub4 rhs_len,
                                    OCIRaw** lhs);
typedef sword(OCIRefAssign_fn)(OCIEnv* env, OCIError* err, const OCIRef* source, OCIRef** target);
typedef void(OCIRefClear_fn)(OCIEnv* env, OCIRef* ref);
typedef int(OCIRefIsNull_fn)(OCIEnv* env, const OCIRef* ref);
typedef sword(OCIRefFromHex_fn)(OCIEnv* env, OCIError* err, const OCISvcCtx* svc,
                                const OraText* hex, ub4 length, OCIRef** ref);
typedef ub4(OCIRefHexSize_fn)(OCIEnv* env, const OCIRef* ref);
typedef sword(OCIRefToHex_fn)(OCIEnv* env, OCIError* err, const OCIRef* ref, OraText* hex,
                              ub4* hex_length);
typedef sword(OCICollSize_fn)(OCIEnv* env, OCIError* err, const OCIColl* coll, sb4* size);
typedef sword(OCICollTrim_fn)(OCIEnv* env, OCIError* err, sb4 trim_num, OCIColl* coll);
typedef sb4(OCICollMax_fn)(OCIEnv* env, const OCIColl* coll);
typedef sword(OCICollGetElem_fn)(OCIEnv* env, OCIError* err, const OCIColl* coll, sb4 index,
                                 int* exists, dvoid** elem, dvoid** elemind);
typedef sword(OCICollAssignElem_fn)(OCIEnv* env, OCIError* err, sb4 index, const dvoid* elem,
                                    const dvoid* elemind, OCIColl* coll);
typedef sword(OCICollAppend_fn)(OCIEnv* env, OCIError* err, const dvoid* elem, const dvoid* elemind,
                                OCIColl* coll);
typedef sword(OCITableDelete_fn)(OCIEnv* env, OCIError* err, sb4 index, OCITable* tbl);
typedef sword(OCICacheFlush_fn)(OCIEnv* env, OCIError* err, const OCISvcCtx* svc, dvoid* context,
                                OCIRef* (*get)(dvoid* context, ub1* last), OCIRef** ref);
typedef sword(ociepgoe_fn)(OCIStmt* stmtp, OCIError* errhp, ub4* offsetp);
typedef sword(ociepmsg_fn)(OCIError* errhp, ub4 recordno, OraText* bufp, ub4 bufsiz);

/* 8.1 group. */
typedef sword(OCIEnvCreate_fn)(OCIEnv** envp, ub4 mode, dvoid* ctxp,
                               dvoid* (*malocfp)(dvoid*, size_t),
                               dvoid* (*ralocfp)(dvoid*, dvoid*, size_t),
                               void (*mfreefp)(dvoid*, dvoid*), size_t xtramem_sz,
                               dvoid** usrmempp);
typedef sword(OCIDirPathAbort_fn)(OCIDirPathCtx* dpctx, OCIError* errhp);
typedef sword(OCIDirPathFinish_fn)(OCIDirPathCtx* dpctx, OCIError* errhp);
typedef sword(OCIDirPathPrepare_fn)(OCIDirPathCtx* dpctx, OCISvcCtx* svchp, OCIError* errhp);
typedef sword(OCIDirPathColArrayEntrySet_fn)(OCIDirPathColArray* dpca, OCIError* errhp, ub4 rownum,
                                             ub2 colIdx, ub1* cvalp, ub4 clen, ub1 cflg);
typedef sword(OCIDirPathColArrayToStream_fn)(OCIDirPathColArray* dpca, OCIDirPathCtx* dpctx,
                                             OCIDirPathStream* dpstr, OCIError* errhp, ub4 rowcnt,
                                             ub4 rowoff);
typedef sword(OCIDirPathLoadStream_fn)(OCIDirPathCtx* dpctx, OCIDirPathStream* dpstr,
                                       OCIError* errhp);
typedef sword(OCIDirPathStreamReset_fn)(OCIDirPathStream* dpstr, OCIError* errhp);
typedef sword(OCIDateTimeToText_fn)(dvoid* hndl, OCIError* err, const OCIDateTime* date,
                                    const OraText* fmt, ub1 fmt_length, ub1 fsprec,
                                    const OraText* lang_name, size_t lang_length, ub4* buf_size,
                                    OraText* buf);
typedef sword(OCIDateTimeGetTimeZoneName_fn)(dvoid* hndl, OCIError* err,
                                             const OCIDateTime* datetime, ub1* buf, ub4* buflen);
typedef sword(OCIDateTimeGetTimeZoneOffset_fn)(dvoid* hndl, OCIError* err,
                                               const OCIDateTime* datetime, sb1* hour,
                                               sb1* minute);

/* Bound by the call-interface loader only (client 8.1 and later). */
typedef sword(OCIReset_fn)(dvoid* hndlp, OCIError* errhp);
typedef sword(OCILobOpen_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, ub1 mode);
typedef sword(OCILobClose_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp);
typedef sword(OCILobIsOpen_fn)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, int* flag);
typedef sword(OCIDirPathDataSave_fn)(OCIDirPathCtx* dpctx, OCIError* errhp, ub4 action);
typedef sword(OCIDirPathFlushRow_fn)(OCIDirPathCtx* dpctx, OCIError* errhp);
typedef sword(OCIDirPathColArrayEntryGet_fn)(OCIDirPathColArray* dpca, OCIError* errhp, ub4 rownum,
                                             ub2 colIdx, ub1** cvalpp, ub4* clenp, ub1* cflgp);
typedef sword(OCIDirPathColArrayRowGet_fn)(OCIDirPathColArray* dpca, OCIError* errhp, ub4 rownum,
                                           ub1*** cvalppp, ub4** clenpp, ub1** cflgpp);
typedef sword(OCIDirPathColArrayReset_fn)(OCIDirPathColArray* dpca, OCIError* errhp);
typedef sword(OCIDirPathStreamToStream_fn)(OCIDirPathStream* istr, OCIDirPathStream* ostr,
                                           OCIDirPathCtx* dpctx, OCIError* errhp, ub4 action,
                                           ub4 flags);

/* The transaction-server bridge (libquarnel_mts.so): 0 on success, else an error number. */
typedef sword(OraMTSSvcGet_fn)(OraText* uname, OraText* pswd, OraText* dbnm, OCISvcCtx** pSvcCtx,
                               OCIEnv** pEnv, ub4 dwFlags);
typedef sword(OraMTSSvcRel_fn)(OCISvcCtx* svcCtx);
typedef sword(OraMTSSvcEnlist_fn)(OCISvcCtx* svcCtx, OCIError* errhp, void* pTrans, ub4 dwFlags);
typedef sword(OraMTSSvcEnlistEx_fn)(OCISvcCtx* svcCtx, OCIError* errhp, void* pTrans, OraText* dbnm,
                                    ub4 dwFlags);
typedef sword(OraMTSTransTest_fn)(void* pTrans);

/* Stands in for the version resource of the library file: the dotted client version. */
typedef const char*(qoci_file_version_fn)(void);

#ifdef __cplusplus
}
static_assert(sizeof(Cda_Def) == 64, "the version-7 data areas are 64 bytes");
static_assert(offsetof(Cda_Def, rid) == 20, "the ROWID of a data area starts at byte 20");
static_assert(sizeof(OCIXid) == 140, "the XID record is 140 bytes");
#endif

#endif
