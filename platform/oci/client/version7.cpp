// The version-7 calls, over the statement layer. A logon data area names an environment, an
// error handle and a service context of the library; a cursor data area names a statement of
// that logon. They report through the data area: the return code (0, 1403 end of fetch, 1007
// end of the select list, else the ORA number), the function type and the rows processed.
#include "platform/oci/client/version7.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/oci/client/oci_internal.h"
#include "platform/oci/client/statement.h"

using namespace qoci;

extern "C" {
OCIEnvCreate_fn OCIEnvCreate;
OCIErrorGet_fn OCIErrorGet;
OCILogon_fn OCILogon;
OCILogoff_fn OCILogoff;
OCIStmtPrepare_fn OCIStmtPrepare;
OCIStmtExecute_fn OCIStmtExecute;
OCIStmtFetch_fn OCIStmtFetch;
OCIBindByName_fn OCIBindByName;
OCIDefineByPos_fn OCIDefineByPos;
OCIDefineDynamic_fn OCIDefineDynamic;
OCIParamGet_fn OCIParamGet;
OCIAttrGet_fn OCIAttrGet;
OCIDescriptorFree_fn OCIDescriptorFree;
OCITransCommit_fn OCITransCommit;
OCITransRollback_fn OCITransRollback;
OCIBreak_fn OCIBreak;
ologof_fn ologof;
}

namespace {

constexpr ub2 kEndOfFetch = 1403;
constexpr ub2 kEndOfSelectList = 1007;
constexpr ub2 kNotLoggedOn = 1012;
constexpr ub2 kInvalidCursor = 1001;
constexpr ub2 kVariableNotInSelectList = 1007;
constexpr ub2 kBindVariableMissing = 1006;
constexpr sb4 kOraBadVariable = 1036;

// Function types of the cursor area after a parse.
ub2 FunctionCode(ub2 stmtType) {
  switch (stmtType) {
    case 1:
      return 4;  // select
    case 2:
      return 5;  // update
    case 3:
      return 9;  // delete
    case 4:
      return 3;  // insert
    case 5:
      return 1;  // create
    case 6:
      return 12;  // drop
    case 7:
      return 15;  // alter
    case 8:
    case 9:
      return 34;  // PL/SQL block
    default:
      return 0;
  }
}

struct Logon {
  OCIEnv* env = nullptr;
  OCIError* err = nullptr;
  OCISvcCtx* svc = nullptr;
  bool owned = false;  // logged on here; a switched service context stays its owner's
  bool autoCommit = false;
};

struct V7Define {
  ub1* buf = nullptr;
  sword bufl = 0;
  sword ftype = 0;
  sb2* indp = nullptr;
  ub2* rlen = nullptr;
  ub2* rcode = nullptr;
};

// A LONG column read whole through the dynamic fetch: the caller's buffer gets the first part,
// oflng any part of the last row.
struct LongColumn {
  ub4 position = 0;
  sword ftype = SQLT_LNG;
  std::vector<std::optional<std::string>> values;  // per row of the block
  std::vector<bool> lost;  // per row: the text lost characters to the client's code page
  std::vector<char> chunk = std::vector<char>(8192);
  ub4 chunkLen = 0;
  sb2 chunkInd = 0;
  ub2 chunkCode = 0;
  ub4 chunkRow = 0;
  bool chunkPending = false;
  void Flush() {
    if (!chunkPending) return;
    if (values.size() <= chunkRow) values.resize(chunkRow + 1);
    if (lost.size() <= chunkRow) lost.resize(chunkRow + 1);
    if (chunkCode == kOraCharacterLost) lost[chunkRow] = true;
    if (chunkInd == -1) {
      values[chunkRow].reset();
    } else {
      if (!values[chunkRow]) values[chunkRow] = std::string();
      values[chunkRow]->append(chunk.data(), chunkLen);
    }
    chunkPending = false;
  }
};

struct Cursor {
  Logon* logon = nullptr;
  OCIStmt* stmt = nullptr;
  ub2 stmtType = 0;
  bool executed = false;     // a query's rows may be fetched
  bool doneAtParse = false;  // a definition ran at a non-deferred parse
  std::map<ub4, V7Define> defines;
  std::vector<std::unique_ptr<LongColumn>> longs;
  ub4 blockRows = 0;
  std::vector<std::string> bindNames;
};

std::mutex registryLock;
std::map<const Cda_Def*, std::unique_ptr<Logon>> logons;
std::map<const Cda_Def*, std::unique_ptr<Cursor>> cursors;

Logon* FindLogon(const Cda_Def* lda) {
  std::lock_guard g(registryLock);
  auto it = logons.find(lda);
  return it == logons.end() ? nullptr : it->second.get();
}
Cursor* FindCursor(const Cda_Def* cda) {
  std::lock_guard g(registryLock);
  auto it = cursors.find(cda);
  return it == cursors.end() ? nullptr : it->second.get();
}

// The texts of the last errors, so oerhms can give back a server's own wording.
std::mutex textLock;
std::map<sb4, std::string> lastTexts;

sword Report(Cda_Def* area, ub2 rc) {
  if (area != nullptr) {
    area->rc = rc;
    area->v2_rc = static_cast<sb2>(-static_cast<int>(rc));
  }
  return rc == 0 ? 0 : static_cast<sword>(rc);
}

// Reads the first record of the logon's error handle into the area.
sword ReportError(Cda_Def* area, OCIError* err, sword status) {
  if (status == OCI_INVALID_HANDLE) return Report(area, kInvalidCursor);
  sb4 code = 0;
  OraText buf[2048] = {};
  if (OCIErrorGet(err, 1, nullptr, &code, buf, sizeof buf, OCI_HTYPE_ERROR) != OCI_SUCCESS)
    code = kOraUnimplemented;
  if (code != 0) {
    std::lock_guard g(textLock);
    lastTexts[code] = reinterpret_cast<char*>(buf);
  }
  return Report(area, static_cast<ub2>(code));
}

// An alias written for the ODBC adapter, "ODBC:alias", names the alias itself.
void StripOdbc(std::string& alias) {
  if (alias.size() > 5 && (alias.compare(0, 5, "ODBC:") == 0 || alias.compare(0, 5, "odbc:") == 0))
    alias.erase(0, 5);
}

// The "user/password@alias" text of a version-7 logon, split; "ODBC:alias" names the alias.
void SplitConnect(const std::string& text, std::string& user, std::string& password,
                  std::string& alias) {
  std::string rest = text;
  const size_t at = rest.rfind('@');
  if (at != std::string::npos) {
    alias = rest.substr(at + 1);
    rest.resize(at);
  }
  const size_t slash = rest.find('/');
  if (slash != std::string::npos) {
    password = rest.substr(slash + 1);
    rest.resize(slash);
  }
  user = rest;
  StripOdbc(alias);
}

std::string Text(const OraText* p, sword len) {
  if (p == nullptr) return {};
  const char* s = reinterpret_cast<const char*>(p);
  return len < 0 ? std::string(s) : std::string(s, static_cast<size_t>(len));
}

sword DoLogon(Lda_Def* lda, const std::string& uid, const std::string& pswd,
              const std::string& conn) {
  if (lda == nullptr) return -1;
  // A data area logged on again leaves its earlier session first.
  if (FindLogon(lda) != nullptr) ologof(lda);
  std::memset(lda, 0, sizeof *lda);
  std::string user, password, alias;
  SplitConnect(uid, user, password, alias);
  if (!pswd.empty()) password = pswd;
  if (!conn.empty()) alias = conn;
  StripOdbc(alias);
  auto l = std::make_unique<Logon>();
  if (OCIEnvCreate(&l->env, OCI_DEFAULT, nullptr, nullptr, nullptr, nullptr, 0, nullptr) !=
      OCI_SUCCESS)
    return Report(lda, kOraUnimplemented);
  OCIHandleAlloc(l->env, reinterpret_cast<dvoid**>(&l->err), OCI_HTYPE_ERROR, 0, nullptr);
  const auto* u = reinterpret_cast<const OraText*>(user.data());
  const auto* p = reinterpret_cast<const OraText*>(password.data());
  const auto* a = reinterpret_cast<const OraText*>(alias.data());
  const sword rc = OCILogon(l->env, l->err, &l->svc, u, static_cast<ub4>(user.size()), p,
                            static_cast<ub4>(password.size()), a, static_cast<ub4>(alias.size()));
  std::fill(password.begin(), password.end(), '\0');
  if (rc == OCI_ERROR || rc == OCI_INVALID_HANDLE) {
    const sword r = ReportError(lda, l->err, rc);
    OCIHandleFree(l->env, OCI_HTYPE_ENV);
    return r;
  }
  l->owned = true;
  std::lock_guard g(registryLock);
  logons[lda] = std::move(l);
  return Report(lda, 0);
}

void FreeCursor(Cursor& c) {
  if (c.stmt != nullptr) OCIHandleFree(c.stmt, OCI_HTYPE_STMT);
  c.stmt = nullptr;
  c.defines.clear();
  c.longs.clear();
  c.executed = false;
}

sb4 LongCallback(dvoid* ctx, OCIDefine*, ub4 iter, dvoid** bufpp, ub4** alenp, ub1* piecep,
                 dvoid** indp, ub2** rcodep) {
  auto* col = static_cast<LongColumn*>(ctx);
  col->Flush();
  if (*piecep == OCI_FIRST_PIECE || *piecep == OCI_ONE_PIECE) {
    if (col->values.size() <= iter) col->values.resize(iter + 1);
    col->values[iter].reset();
    if (col->lost.size() > iter) col->lost[iter] = false;
  }
  col->chunkRow = iter;
  col->chunkLen = static_cast<ub4>(col->chunk.size());
  col->chunkInd = 0;
  col->chunkCode = 0;
  col->chunkPending = true;
  *bufpp = col->chunk.data();
  *alenp = &col->chunkLen;
  *indp = &col->chunkInd;
  *rcodep = &col->chunkCode;
  return OCI_CONTINUE;
}

// Reads the statement's select list once: LONG columns go through the dynamic fetch.
sword Prepare(Cursor& c, Cda_Def* cda) {
  OCIError* err = c.logon->err;
  c.longs.clear();
  ub4 count = 0;
  OCIAttrGet(c.stmt, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, err);
  for (ub4 pos = 1; pos <= count; ++pos) {
    dvoid* param = nullptr;
    if (OCIParamGet(c.stmt, OCI_HTYPE_STMT, err, &param, pos) != OCI_SUCCESS) continue;
    ub2 type = 0;
    OCIAttrGet(param, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, err);
    OCIDescriptorFree(param, OCI_DTYPE_PARAM);
    if (type != SQLT_LNG && type != SQLT_LBI) continue;
    auto col = std::make_unique<LongColumn>();
    col->position = pos;
    col->ftype = type;
    OCIDefine* d = nullptr;
    sword rc = OCIDefineByPos(c.stmt, &d, err, pos, nullptr, 0x7fffffff, type, nullptr, nullptr,
                              nullptr, OCI_DYNAMIC_FETCH);
    if (rc == OCI_SUCCESS) rc = OCIDefineDynamic(d, err, col.get(), LongCallback);
    if (rc != OCI_SUCCESS) return ReportError(cda, err, rc);
    c.longs.push_back(std::move(col));
  }
  return 0;
}

sword Describe(Cursor& c, Cda_Def* cda) {
  if (c.executed || c.stmtType != 1) return 0;
  const sword rc =
      OCIStmtExecute(c.logon->svc, c.stmt, c.logon->err, 0, 0, nullptr, nullptr, OCI_DESCRIBE_ONLY);
  return rc == OCI_SUCCESS || rc == OCI_SUCCESS_WITH_INFO ? 0 : ReportError(cda, c.logon->err, rc);
}

// Hands the LONG values of the fetched block to the caller's defines of those columns.
void PlaceLongs(Cursor& c, ub4 rows) {
  for (auto& col : c.longs) {
    col->Flush();
    auto it = c.defines.find(col->position);
    if (it == c.defines.end()) continue;
    const V7Define& d = it->second;
    for (ub4 row = 0; row < rows; ++row) {
      const std::optional<std::string> v =
          row < col->values.size() ? col->values[row] : std::nullopt;
      sb2* ind = d.indp == nullptr ? nullptr : d.indp + row;
      ub2* rlen = d.rlen == nullptr ? nullptr : d.rlen + row;
      ub2* rcode = d.rcode == nullptr ? nullptr : d.rcode + row;
      if (!v) {
        if (ind != nullptr) *ind = -1;
        if (rlen != nullptr) *rlen = 0;
        if (rcode != nullptr) *rcode = 1405;
        continue;
      }
      const size_t room = d.bufl < 0 ? 0 : static_cast<size_t>(d.bufl);
      const size_t n = std::min(room, v->size());
      if (d.buf != nullptr) std::memcpy(d.buf + row * room, v->data(), n);
      if (ind != nullptr)
        *ind = n < v->size() ? static_cast<sb2>(std::min<size_t>(v->size(), 32767)) : 0;
      if (rlen != nullptr) *rlen = static_cast<ub2>(n);
      const bool lost = row < col->lost.size() && col->lost[row];
      // The rest of a long value is read on through oflng, so its cut loses nothing; characters
      // the code page lacks are lost all the same, and that must show.
      if (rcode != nullptr) *rcode = lost ? kOraCharacterLost : (n < v->size() ? 1406 : 0);
    }
  }
}

// Fetches nrows into the defines; the rows processed grow by what came.
sword Fetch(Cursor& c, Cda_Def* cda, ub4 nrows) {
  for (auto& col : c.longs) {
    col->values.clear();
    col->lost.clear();
  }
  ub4 before = 0;
  OCIAttrGet(c.stmt, OCI_HTYPE_STMT, &before, nullptr, OCI_ATTR_ROW_COUNT, c.logon->err);
  const sword rc = OCIStmtFetch(c.stmt, c.logon->err, nrows, OCI_FETCH_NEXT, OCI_DEFAULT);
  ub4 after = before;
  OCIAttrGet(c.stmt, OCI_HTYPE_STMT, &after, nullptr, OCI_ATTR_ROW_COUNT, c.logon->err);
  c.blockRows = after - before;
  PlaceLongs(c, c.blockRows);
  if (Stmt* st = Get<Stmt>(c.stmt, OCI_HTYPE_STMT); st != nullptr && c.blockRows > 0) {
    RowidDesc rowid(nullptr);
    rowid.Set(st->state->lastRowid);
    cda->rid = {rowid.object, rowid.file, rowid.block, rowid.row};
  }
  cda->rpc = after;
  if (rc == OCI_NO_DATA) return Report(cda, kEndOfFetch);
  if (rc == OCI_ERROR || rc == OCI_INVALID_HANDLE) return ReportError(cda, c.logon->err, rc);
  return Report(cda, 0);
}

sword Execute(Cursor& c, Cda_Def* cda, ub4 iters, ub4 rowoff) {
  if (c.stmt == nullptr) return Report(cda, kInvalidCursor);
  if (c.doneAtParse) {
    c.doneAtParse = false;
    return Report(cda, 0);
  }
  const bool query = c.stmtType == 1;
  const ub4 mode = c.logon->autoCommit && !query ? OCI_COMMIT_ON_SUCCESS : OCI_DEFAULT;
  const sword rc = OCIStmtExecute(c.logon->svc, c.stmt, c.logon->err, query ? 0 : iters,
                                  query ? 0 : rowoff, nullptr, nullptr, mode);
  ub4 rows = 0;
  OCIAttrGet(c.stmt, OCI_HTYPE_STMT, &rows, nullptr, OCI_ATTR_ROW_COUNT, c.logon->err);
  cda->rpc = rows;
  cda->ft = FunctionCode(c.stmtType);
  if (rc == OCI_ERROR || rc == OCI_INVALID_HANDLE) return ReportError(cda, c.logon->err, rc);
  if (query) {
    c.executed = true;
    if (c.longs.empty()) {
      if (const sword r = Prepare(c, cda); r != 0) return r;
    }
  }
  return Report(cda, 0);
}

}  // namespace

namespace qoci {

// The service context behind a logon data area, for the switch to the version-8 calls.
OCISvcCtx* V7ServiceOf(const Lda_Def* lda) {
  Logon* l = FindLogon(lda);
  return l == nullptr ? nullptr : l->svc;
}

bool V7Adopt(Lda_Def* lda, OCISvcCtx* svc, OCIEnv* env) {
  if (lda == nullptr || svc == nullptr) return false;
  std::lock_guard g(registryLock);
  auto l = std::make_unique<Logon>();
  l->env = env;
  l->svc = svc;
  OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&l->err), OCI_HTYPE_ERROR, 0, nullptr);
  std::memset(lda, 0, sizeof *lda);
  logons[lda] = std::move(l);
  return true;
}

bool V7Release(Lda_Def* lda) {
  std::unique_ptr<Logon> l;
  {
    std::lock_guard g(registryLock);
    auto it = logons.find(lda);
    if (it == logons.end() || it->second->owned) return false;
    l = std::move(it->second);
    logons.erase(it);
  }
  OCIHandleFree(l->err, OCI_HTYPE_ERROR);
  return true;
}

}  // namespace qoci

QOCI_EXPORT sword orlon(Lda_Def* lda, ub1*, OraText* uid, sword uidl, OraText* pswd, sword pswdl,
                        sword) {
  return DoLogon(lda, Text(uid, uidl), Text(pswd, pswdl), {});
}

QOCI_EXPORT sword olog(Lda_Def* lda, ub1*, OraText* uid, sword uidl, OraText* pswd, sword pswdl,
                       OraText* conn, sword connl, ub4) {
  return DoLogon(lda, Text(uid, uidl), Text(pswd, pswdl), Text(conn, connl));
}

QOCI_EXPORT sword ologof(Lda_Def* lda) {
  std::unique_ptr<Logon> l;
  {
    std::lock_guard g(registryLock);
    auto it = logons.find(lda);
    if (it == logons.end()) return Report(lda, kNotLoggedOn);
    l = std::move(it->second);
    logons.erase(it);
    for (auto c = cursors.begin(); c != cursors.end();) {
      if (c->second->logon == l.get()) {
        FreeCursor(*c->second);
        c = cursors.erase(c);
      } else {
        ++c;
      }
    }
  }
  sword rc = OCI_SUCCESS;
  if (l->owned) {
    // Logging off commits, as a version-7 logoff does.
    rc = OCILogoff(l->svc, l->err);
    OCIHandleFree(l->env, OCI_HTYPE_ENV);
  } else {
    OCIHandleFree(l->err, OCI_HTYPE_ERROR);
  }
  return rc == OCI_SUCCESS ? Report(lda, 0) : Report(lda, kNotLoggedOn);
}

QOCI_EXPORT sword oerhms(Lda_Def*, sb2 rcode, OraText* buf, sword bufsiz) {
  if (buf == nullptr || bufsiz <= 0) return -1;
  std::string text;
  {
    std::lock_guard g(textLock);
    auto it = lastTexts.find(rcode);
    if (it != lastTexts.end()) text = it->second;
  }
  if (text.empty()) text = V7MessageText(rcode);
  const size_t n = std::min(text.size(), static_cast<size_t>(bufsiz - 1));
  std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
  return static_cast<sword>(n);
}

QOCI_EXPORT sword oopen(Cda_Def* cursor, Lda_Def* lda, OraText*, sword, sword, OraText*, sword) {
  if (cursor == nullptr) return -1;
  Logon* l = FindLogon(lda);
  std::memset(cursor, 0, sizeof *cursor);
  if (l == nullptr) return Report(cursor, kNotLoggedOn);
  std::lock_guard g(registryLock);
  auto& c = cursors[cursor];
  if (c) FreeCursor(*c);
  c = std::make_unique<Cursor>();
  c->logon = l;
  return Report(cursor, 0);
}

QOCI_EXPORT sword oclose(Cda_Def* cursor) {
  std::unique_ptr<Cursor> c;
  {
    std::lock_guard g(registryLock);
    auto it = cursors.find(cursor);
    if (it == cursors.end()) return Report(cursor, kInvalidCursor);
    c = std::move(it->second);
    cursors.erase(it);
  }
  FreeCursor(*c);
  return Report(cursor, 0);
}

QOCI_EXPORT sword oparse(Cda_Def* cursor, OraText* sqlstm, sb4 sqllen, sword defflg, ub4) {
  Cursor* c = FindCursor(cursor);
  if (c == nullptr) return Report(cursor, kInvalidCursor);
  FreeCursor(*c);
  cursor->rpc = 0;
  cursor->peo = 0;
  OCIHandleAlloc(c->logon->env, reinterpret_cast<dvoid**>(&c->stmt), OCI_HTYPE_STMT, 0, nullptr);
  const std::string sql = Text(sqlstm, sqllen);
  sword rc = OCIStmtPrepare(c->stmt, c->logon->err, reinterpret_cast<const OraText*>(sql.data()),
                            static_cast<ub4>(sql.size()), OCI_NTV_SYNTAX, OCI_DEFAULT);
  if (rc != OCI_SUCCESS) return ReportError(cursor, c->logon->err, rc);
  OCIAttrGet(c->stmt, OCI_HTYPE_STMT, &c->stmtType, nullptr, OCI_ATTR_STMT_TYPE, c->logon->err);
  cursor->ft = FunctionCode(c->stmtType);
  if (defflg != 0) return Report(cursor, 0);
  // Without deferral the server sees the text now: a query is described, a definition runs.
  if (c->stmtType == 1) {
    rc = Describe(*c, cursor);
    if (rc != 0) {
      ub4 offset = 0;
      OCIAttrGet(c->stmt, OCI_HTYPE_STMT, &offset, nullptr, OCI_ATTR_PARSE_ERROR_OFFSET,
                 c->logon->err);
      cursor->peo = static_cast<ub2>(offset);
    }
    return rc;
  }
  if (c->stmtType >= 5 && c->stmtType <= 7) {
    rc = Execute(*c, cursor, 1, 0);
    if (rc == 0) c->doneAtParse = true;
    return rc;
  }
  return Report(cursor, 0);
}

QOCI_EXPORT sword obndra(Cda_Def* cursor, OraText* sqlvar, sword sqlvl, ub1* progv, sword progvl,
                         sword ftype, sword, sb2* indp, ub2* alen, ub2* arcode, ub4 maxsiz,
                         ub4* cursiz, OraText*, sword, sword) {
  Cursor* c = FindCursor(cursor);
  if (c == nullptr || c->stmt == nullptr) return Report(cursor, kInvalidCursor);
  std::string name = Text(sqlvar, sqlvl);
  dvoid* value = progv;
  sb4 size = progvl;
  ub2 type = static_cast<ub2>(ftype);
  if (ftype == SQLT_CUR) {
    // A cursor area bound as a cursor variable: its own statement receives the rows.
    Cursor* target = FindCursor(reinterpret_cast<Cda_Def*>(progv));
    if (target == nullptr) return Report(cursor, kInvalidCursor);
    FreeCursor(*target);
    OCIHandleAlloc(c->logon->env, reinterpret_cast<dvoid**>(&target->stmt), OCI_HTYPE_STMT, 0,
                   nullptr);
    target->stmtType = 1;
    target->executed = true;
    value = &target->stmt;
    size = sizeof(OCIStmt*);
    type = SQLT_RSET;
  }
  OCIBind* b = nullptr;
  const sword rc =
      OCIBindByName(c->stmt, &b, c->logon->err, reinterpret_cast<const OraText*>(name.data()),
                    static_cast<sb4>(name.size()), value, size, type, indp, alen, arcode, maxsiz,
                    cursiz, OCI_DEFAULT);
  // The version 7 call names a placeholder the statement lacks by a number of its own.
  if (rc == OCI_ERROR) {
    sb4 code = 0;
    OraText buf[8] = {};
    OCIErrorGet(c->logon->err, 1, nullptr, &code, buf, sizeof buf, OCI_HTYPE_ERROR);
    if (code == kOraBadVariable) return Report(cursor, kBindVariableMissing);
  }
  if (rc != OCI_SUCCESS) return ReportError(cursor, c->logon->err, rc);
  return Report(cursor, 0);
}

QOCI_EXPORT sword odescr(Cda_Def* cursor, sword pos, sb4* dbsize, sb2* dbtype, sb1* cbuf,
                         sb4* cbufl, sb4* dsize, sb2* prec, sb2* scale, sb2* nullok) {
  Cursor* c = FindCursor(cursor);
  if (c == nullptr || c->stmt == nullptr) return Report(cursor, kInvalidCursor);
  if (const sword rc = Describe(*c, cursor); rc != 0) return rc;
  OCIError* err = c->logon->err;
  ub4 count = 0;
  OCIAttrGet(c->stmt, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, err);
  if (pos < 1 || static_cast<ub4>(pos) > count) return Report(cursor, kEndOfSelectList);
  dvoid* param = nullptr;
  sword rc = OCIParamGet(c->stmt, OCI_HTYPE_STMT, err, &param, static_cast<ub4>(pos));
  if (rc != OCI_SUCCESS) return ReportError(cursor, err, rc);
  ub2 size = 0, type = 0;
  sb2 precision = 0;
  sb1 sc = 0;
  ub1 nullable = 0;
  OraText* name = nullptr;
  ub4 nameLen = 0;
  OCIAttrGet(param, OCI_DTYPE_PARAM, &size, nullptr, OCI_ATTR_DATA_SIZE, err);
  OCIAttrGet(param, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, err);
  OCIAttrGet(param, OCI_DTYPE_PARAM, &precision, nullptr, OCI_ATTR_PRECISION, err);
  OCIAttrGet(param, OCI_DTYPE_PARAM, &sc, nullptr, OCI_ATTR_SCALE, err);
  OCIAttrGet(param, OCI_DTYPE_PARAM, &nullable, nullptr, OCI_ATTR_IS_NULL, err);
  OCIAttrGet(param, OCI_DTYPE_PARAM, &name, &nameLen, OCI_ATTR_NAME, err);
  if (dbsize != nullptr) *dbsize = size;
  if (dbtype != nullptr) *dbtype = static_cast<sb2>(type);
  if (cbuf != nullptr && cbufl != nullptr) {
    const ub4 n = std::min<ub4>(nameLen, *cbufl < 0 ? 0 : static_cast<ub4>(*cbufl));
    if (name != nullptr) std::memcpy(cbuf, name, n);
    *cbufl = static_cast<sb4>(n);
  }
  if (dsize != nullptr) *dsize = type == SQLT_NUM ? std::max<sb4>(precision + 2, 40) : size;
  if (prec != nullptr) *prec = precision;
  if (scale != nullptr) *scale = sc;
  if (nullok != nullptr) *nullok = nullable;
  OCIDescriptorFree(param, OCI_DTYPE_PARAM);
  return Report(cursor, 0);
}

QOCI_EXPORT sword odefin(Cda_Def* cursor, sword pos, ub1* buf, sword bufl, sword ftype, sword,
                         sb2* indp, OraText*, sword, sword, ub2* rlen, ub2* rcode) {
  Cursor* c = FindCursor(cursor);
  if (c == nullptr || c->stmt == nullptr) return Report(cursor, kInvalidCursor);
  if (pos < 1) return Report(cursor, kVariableNotInSelectList);
  if (c->longs.empty()) {
    if (const sword rc = Describe(*c, cursor); rc != 0) return rc;
    if (const sword rc = Prepare(*c, cursor); rc != 0) return rc;
  }
  c->defines[static_cast<ub4>(pos)] = V7Define{buf, bufl, ftype, indp, rlen, rcode};
  for (auto& col : c->longs)
    if (col->position == static_cast<ub4>(pos)) return Report(cursor, 0);  // read whole
  OCIDefine* d = nullptr;
  const sword rc = OCIDefineByPos(c->stmt, &d, c->logon->err, static_cast<ub4>(pos), buf, bufl,
                                  static_cast<ub2>(ftype), indp, rlen, rcode, OCI_DEFAULT);
  if (rc != OCI_SUCCESS) return ReportError(cursor, c->logon->err, rc);
  return Report(cursor, 0);
}

QOCI_EXPORT sword oexec(Cda_Def* cursor) {
  Cursor* c = FindCursor(cursor);
  if (c == nullptr) return Report(cursor, kInvalidCursor);
  return Execute(*c, cursor, 1, 0);
}

QOCI_EXPORT sword oexn(Cda_Def* cursor, sword iters, sword rowoff) {
  Cursor* c = FindCursor(cursor);
  if (c == nullptr) return Report(cursor, kInvalidCursor);
  if (iters < 1 || rowoff < 0) return Report(cursor, 1010);
  return Execute(*c, cursor, static_cast<ub4>(iters), static_cast<ub4>(rowoff));
}

QOCI_EXPORT sword oexfet(Cda_Def* cursor, ub4 nrows, sword cancel, sword) {
  Cursor* c = FindCursor(cursor);
  if (c == nullptr) return Report(cursor, kInvalidCursor);
  if (const sword rc = Execute(*c, cursor, 1, 0); rc != 0) return rc;
  if (c->stmtType != 1) return 0;
  const sword rc = Fetch(*c, cursor, nrows);
  if (cancel != 0) OCIStmtFetch(c->stmt, c->logon->err, 0, OCI_FETCH_NEXT, OCI_DEFAULT);
  return rc;
}

QOCI_EXPORT sword ofen(Cda_Def* cursor, sword nrows) {
  Cursor* c = FindCursor(cursor);
  if (c == nullptr || c->stmt == nullptr) return Report(cursor, kInvalidCursor);
  if (c->longs.empty() && c->defines.empty()) Prepare(*c, cursor);
  return Fetch(*c, cursor, nrows < 1 ? 1 : static_cast<ub4>(nrows));
}

QOCI_EXPORT sword oflng(Cda_Def* cursor, sword pos, ub1* buf, sb4 bufl, sword, ub4* retl,
                        sb4 offset) {
  Cursor* c = FindCursor(cursor);
  if (c == nullptr || c->stmt == nullptr) return Report(cursor, kInvalidCursor);
  if (retl != nullptr) *retl = 0;
  for (auto& col : c->longs) {
    if (col->position != static_cast<ub4>(pos)) continue;
    if (c->blockRows == 0) return Report(cursor, kEndOfFetch);
    const ub4 row = c->blockRows - 1;
    const auto& v = row < col->values.size() ? col->values[row] : std::nullopt;
    if (!v) return Report(cursor, 0);
    const size_t from = std::min<size_t>(offset < 0 ? 0 : static_cast<size_t>(offset), v->size());
    const size_t n = std::min<size_t>(bufl < 0 ? 0 : static_cast<size_t>(bufl), v->size() - from);
    if (buf != nullptr) std::memcpy(buf, v->data() + from, n);
    if (retl != nullptr) *retl = static_cast<ub4>(n);
    return Report(cursor, 0);
  }
  return Report(cursor, kVariableNotInSelectList);
}

QOCI_EXPORT sword ocom(Lda_Def* lda) {
  Logon* l = FindLogon(lda);
  if (l == nullptr) return Report(lda, kNotLoggedOn);
  const sword rc = OCITransCommit(l->svc, l->err, OCI_DEFAULT);
  return rc == OCI_SUCCESS ? Report(lda, 0) : ReportError(lda, l->err, rc);
}

QOCI_EXPORT sword orol(Lda_Def* lda) {
  Logon* l = FindLogon(lda);
  if (l == nullptr) return Report(lda, kNotLoggedOn);
  const sword rc = OCITransRollback(l->svc, l->err, OCI_DEFAULT);
  return rc == OCI_SUCCESS ? Report(lda, 0) : ReportError(lda, l->err, rc);
}

QOCI_EXPORT sword ocon(Lda_Def* lda) {
  Logon* l = FindLogon(lda);
  if (l == nullptr) return Report(lda, kNotLoggedOn);
  l->autoCommit = true;
  return Report(lda, 0);
}

QOCI_EXPORT sword ocof(Lda_Def* lda) {
  Logon* l = FindLogon(lda);
  if (l == nullptr) return Report(lda, kNotLoggedOn);
  l->autoCommit = false;
  return Report(lda, 0);
}

QOCI_EXPORT sword obreak(Lda_Def* lda) {
  // Called from another thread while a call runs: no registry lock beyond the lookup.
  Logon* l = FindLogon(lda);
  if (l == nullptr) return Report(lda, kNotLoggedOn);
  OCIBreak(l->svc, l->err);
  return 0;
}

namespace {

// The stored routines of a name ("proc", "package.proc" or "owner.package.proc") with their
// arguments, one row per argument: overload, position (0 the function's result), name, type,
// mode, default given. The user's own name as owner stands for the schemas of the search path.
// OUT parameters are INOUT on the server (a call passes every argument): those the body's
// text names as OUT alone (at its start, where the translator writes them) read OUT, the others
// IN/OUT; the value of a function with OUT parameters is its OUT qoci_return, the result here. A
// routine without arguments gives one row of type 0.
constexpr const char* kArgumentsSql = R"sql(
WITH r AS (
  SELECT p.prorettype, p.prokind, p.pronargs, p.pronargdefaults, p.prosrc,
         coalesce(p.proallargtypes,  -- oidvector counts from 0
                  pg_catalog.string_to_array(p.proargtypes::text, ' ')::oid[]) AS types,
         coalesce(p.proargmodes, pg_catalog.array_fill('i'::"char",
           ARRAY[p.pronargs::integer])) AS modes,
         p.proargnames AS names,
         pg_catalog.row_number() OVER (ORDER BY p.oid) AS overload,
         pg_catalog.count(*) OVER () AS routines
    FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
   WHERE p.proname = $2
     AND CASE WHEN $1 IN ('', current_user) THEN n.nspname = ANY (pg_catalog.current_schemas(false))
              ELSE n.nspname = $1 END),
a AS (
  SELECT CASE WHEN routines > 1 THEN overload ELSE 0 END AS overload, k AS position,
         coalesce(pg_catalog.upper(names[k]), '') AS name, qoci.ora_type(types[k], -1) AS type,
         CASE WHEN modes[k] = 'b' AND pg_catalog.strpos(coalesce(pg_catalog.substring(prosrc,
                '^#variable_conflict use_column /\*qoci_out_only((?: \d+)+) \*/'), '')
                || ' ', ' ' || k || ' ') > 0
              THEN 'o' ELSE modes[k] END AS mode,
         modes[k] IN ('i', 'b', 'v') AND (SELECT pg_catalog.count(*) FROM
           pg_catalog.unnest(modes[1:k]) m WHERE m IN ('i', 'b', 'v')) > pronargs - pronargdefaults
           AS defaulted
    FROM r, pg_catalog.generate_series(1, pg_catalog.cardinality(types)) k
   WHERE coalesce(names[k] NOT LIKE 'qoci\_gone\_%' AND names[k] <> 'qoci_return', true)
  UNION ALL
  SELECT CASE WHEN routines > 1 THEN overload ELSE 0 END, 0, '',
         qoci.ora_type(coalesce(types[pg_catalog.array_position(names, 'qoci_return')],
                                prorettype), -1),
         'o', false
    FROM r WHERE prokind = 'f' AND prorettype <> 'pg_catalog.void'::regtype
     AND (NOT ('o' = ANY (modes) OR 'b' = ANY (modes) OR 't' = ANY (modes))
          OR 'qoci_return' = ANY (names))
  UNION ALL
  SELECT CASE WHEN routines > 1 THEN overload ELSE 0 END, 1, '', NULL, 'i', false
    FROM r WHERE pg_catalog.cardinality(types) = 0 AND prokind = 'p')
SELECT overload, position, name, type, mode, defaulted FROM a ORDER BY overload, position)sql";

// The version-7 type code of an Oracle type name as the dictionary shows it.
ub2 V7Type(const std::string& name) {
  static const std::map<std::string, ub2> codes = {
      {"VARCHAR2", 1}, {"NUMBER", 2},  {"FLOAT", 2},      {"LONG", 8},  {"ROWID", 11},
      {"DATE", 12},    {"RAW", 23},    {"LONG RAW", 24},  {"CHAR", 96}, {"CLOB", 112},
      {"BLOB", 113},   {"BFILE", 114}, {"REFCURSOR", 102}};
  auto it = codes.find(name);
  return it == codes.end() ? 1 : it->second;
}

// A part of a dotted name as the server stores it.
std::string ServerName(std::string part) {
  if (part.size() >= 2 && part.front() == '"' && part.back() == '"')
    return part.substr(1, part.size() - 2);
  for (char& c : part) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return part;
}

}  // namespace

// Describes the arguments of a stored procedure or function into the caller's arrays; arrsiz
// gives their capacity and receives the number of entries. Names go into 30-byte slots.
QOCI_EXPORT sword odessp(Lda_Def* lda, OraText* objnam, size_t onlen, ub1*, size_t, ub1*, size_t,
                         ub2* ovrld, ub2* pos, ub2* level, OraText** argnam, ub2* arnlen,
                         ub2* dtype, ub1* defsup, ub1* mode, ub4* dtsiz, sb2* prec, sb2* scale,
                         ub1* radix, ub4* spare, ub4* arrsiz) {
  Logon* l = FindLogon(lda);
  if (l == nullptr) return Report(lda, kNotLoggedOn);
  if (objnam == nullptr || arrsiz == nullptr) return Report(lda, kOraUnimplemented);
  const std::string name(reinterpret_cast<const char*>(objnam), onlen);
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t dot = name.find('.', start);
    parts.push_back(ServerName(name.substr(start, dot - start)));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  const std::string routine = parts.back();
  const std::string schema = parts.size() > 1 ? parts[parts.size() - 2] : "";
  ErrorHandle* err = GetError(l->err);
  auto* svc = Get<SvcCtx>(l->svc, OCI_HTYPE_SVCCTX);
  if (svc == nullptr) return Report(lda, kNotLoggedOn);
  std::vector<std::vector<std::optional<std::string>>> rows;
  {
    std::lock_guard guard(svc->lock);
    std::shared_ptr<Connection> conn;
    if (Connected(svc, err, conn) != OCI_SUCCESS) return ReportError(lda, l->err, OCI_ERROR);
    const char* values[] = {schema.c_str(), routine.c_str()};
    PGresult* r = PQexecParams(conn->pg(), kArgumentsSql, 2, nullptr, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
      FailResult(err, r, false);
      PQclear(r);
      return ReportError(lda, l->err, OCI_ERROR);
    }
    for (int i = 0; i < PQntuples(r); ++i) {
      rows.emplace_back();
      for (int c = 0; c < PQnfields(r); ++c)
        rows.back().push_back(
            PQgetisnull(r, i, c) ? std::nullopt : std::optional<std::string>(PQgetvalue(r, i, c)));
    }
    PQclear(r);
  }
  if (rows.empty()) {
    Fail(err, 4043, "object " + name + " does not exist");
    return ReportError(lda, l->err, OCI_ERROR);
  }
  if (rows.size() > *arrsiz) {
    // Never a silent cut: the caller would call the routine with arguments missing.
    Fail(err, 20000,
         "the arrays hold " + std::to_string(*arrsiz) + " entries; " + name + " needs " +
             std::to_string(rows.size()));
    return ReportError(lda, l->err, OCI_ERROR);
  }
  auto* names = reinterpret_cast<OraText*>(argnam);
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    const std::string argName = row[2].value_or("").substr(0, 30);
    const ub2 type = row[3] ? V7Type(*row[3]) : 0;
    if (ovrld) ovrld[i] = static_cast<ub2>(std::stoi(*row[0]));
    if (pos) pos[i] = static_cast<ub2>(std::stoi(*row[1]));
    if (level) level[i] = 0;
    if (names) {
      std::memset(names + i * 30, ' ', 30);
      std::memcpy(names + i * 30, argName.data(), argName.size());
    }
    if (arnlen) arnlen[i] = static_cast<ub2>(argName.size());
    if (dtype) dtype[i] = type;
    if (defsup) defsup[i] = row[5] == "t" ? 1 : 0;
    if (mode) mode[i] = row[4] == "o" || row[4] == "t" ? 1 : row[4] == "b" ? 2 : 0;
    if (dtsiz) dtsiz[i] = type == 2 ? 22 : type == 12 ? 7 : 0;
    if (prec) prec[i] = 0;
    if (scale) scale[i] = 0;
    if (radix) radix[i] = type == 2 ? 10 : 0;
    if (spare) spare[i] = 0;
  }
  *arrsiz = static_cast<ub4>(rows.size());
  return Report(lda, 0);
}

QOCI_EXPORT sword opinit(ub4) { return 0; }
