// Statements with binds and defines: the Oracle text rewritten once at prepare, queries read
// through a server cursor one array per round trip, array DML that undoes only a failing row.
#include "platform/oci/client/statement.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/oci/client/autonomous.h"
#include "platform/oci/client/datetime.h"
#include "platform/oci/client/lob.h"
#include "platform/oci/client/objects.h"
#include "platform/oci/client/plsql.h"
#include "platform/oci/client/value_too_large.h"
#include "platform/oci/client/values.h"
#include "platform/oci/translate/catalog_checks.h"
#include "platform/oci/translate/ddl_column_changes.h"
#include "platform/oci/translate/dml_clob_values.h"
#include "platform/oci/translate/dml_join_views.h"
#include "platform/oci/translate/own_names.h"
#include "platform/oci/translate/sql_text.h"
#include "platform/oci/translate/table_columns.h"

namespace qoci {

namespace {

constexpr sb4 kOraFetchOutOfSequence = 1002;
constexpr sb4 kOraNotAllBound = 1008;
constexpr sb4 kOraBadBindName = 1036;
constexpr sb4 kOraNullFetched = 1405;
constexpr sb4 kOraTruncated = 1406;
constexpr sb4 kOraBadConversion = 1460;
constexpr sb4 kOraZeroIterations = 24333;
constexpr sb4 kOraNotExecuted = 24338;

std::string FirstWords(const std::string& sql, int count) {
  std::vector<SqlToken> tokens;
  size_t bad = 0;
  std::string words;
  if (!TokenizeSql(sql, tokens, bad)) return words;
  for (const SqlToken& t : tokens) {
    if (t.kind == SqlToken::Space || t.kind == SqlToken::Comment) continue;
    if (t.kind != SqlToken::Word || count-- == 0) break;
    words += (words.empty() ? "" : " ") + UpperAscii(sql.substr(t.begin, t.end - t.begin));
  }
  return words;
}

// A value FromServer could not place fails the fetch: no such conversion, or a number beyond
// Oracle's range. OCI_SUCCESS for every other cell code.
sword CellFailure(ErrorHandle* err, ub2 code) {
  if (code == kOraBadConversion)
    return Fail(err, kOraBadConversion, "unimplemented or unreasonable conversion requested");
  if (code == kOraNumericOverflow) return Fail(err, kOraNumericOverflow, "numeric overflow");
  return OCI_SUCCESS;
}

// prefix: characters the library put before the rewritten text (a cursor declaration).
sword FailStatement(ErrorHandle* err, StmtState& s, const PGresult* res, bool isDelete,
                    int prefix = 0, PGconn* pg = nullptr) {
  FailResult(err, res, isDelete, &s.rw.sql, pg, &s.callerText);
  const char* pos = res == nullptr ? nullptr : PQresultErrorField(res, PG_DIAG_STATEMENT_POSITION);
  const int at = pos == nullptr ? 0 : std::atoi(pos) - prefix;
  s.parseErrorOffset = at <= 0 ? 0 : static_cast<ub4>(s.rw.OriginalOffset(s.callerText, at));
  return OCI_ERROR;
}

// Keeps or undoes the statement's work inside its savepoint.
sword EndStatement(SvcCtx* svc, ErrorHandle* err, PGconn* pg, bool bracketed, bool ok,
                   bool commit) {
  HoldBreaks(svc);
  // A statement that went well in a transaction the server has since aborted: a break cancelled
  // one of the client's look-ups within it (describing its cursor). Its savepoint puts the
  // transaction back, and the call ends as a break ends it.
  if (ok && bracketed && PQtransactionStatus(pg) == PQTRANS_INERROR) {
    Fail(err, kOraCancelled, "user requested cancel of current operation");
    ok = false;
  }
  if (!ok) {
    if (bracketed && PQtransactionStatus(pg) == PQTRANS_INERROR) {
      ExecSimple(nullptr, pg, kStatementRollbackTo);
      ExecSimple(nullptr, pg, kStatementRelease);
    }
    return OCI_ERROR;
  }
  if (bracketed && PQtransactionStatus(pg) == PQTRANS_INTRANS &&
      ExecSimple(err, pg, kStatementRelease) != OCI_SUCCESS)
    return OCI_ERROR;
  if (commit && svc->globalXid.empty() && PQtransactionStatus(pg) == PQTRANS_INTRANS)
    return ExecSimple(err, pg, "COMMIT");
  return OCI_SUCCESS;
}

// A cursor's name in SQL; a routine's cursor may be named "<unnamed portal 1>".
std::string CursorName(const std::string& name) {
  std::string out = "\"";
  for (char c : name) (out += c) += c == '"' ? "\"" : "";
  return out + "\"";
}

// Rows asked for ahead go with the cursor they came from.
void DropAhead(StmtState& s) {
  PQclear(s.ahead.rows);
  PQclear(s.ahead.failed);
  s.ahead.rows = s.ahead.failed = nullptr;
  s.ahead.from = 0;
}

// justFetched: the cursor has just given rows on this backend, so it is open without asking.
void CloseCursor(PGconn* pg, StmtState& s, bool justFetched = false) {
  DropAhead(s);
  if (s.cursor.empty()) return;
  const std::string name = s.cursor;
  s.cursor.clear();
  if (PQtransactionStatus(pg) == PQTRANS_INERROR) return;
  if (justFetched) {
    ExecSimple(nullptr, pg, ("CLOSE " + CursorName(name)).c_str());
    return;
  }
  // A rolled-back transaction takes its cursors with it; only a live one is closed.
  const char* value = name.c_str();
  PGresult* r = PQexecParams(pg, "SELECT 1 FROM pg_catalog.pg_cursors WHERE name = $1", 1, nullptr,
                             &value, nullptr, nullptr, 0);
  const bool live = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
  PQclear(r);
  if (live) ExecSimple(nullptr, pg, ("CLOSE " + CursorName(name)).c_str());
}

// The parameters of one array row, as libpq takes them.
struct Params {
  std::vector<ServerValue> values;
  std::vector<const char*> data;
  std::vector<int> lengths, formats;
  std::vector<unsigned> types;
};

// The ROWID descriptor in a define's or bind's slot.
RowidDesc* RowidSlot(const void* slot) {
  if (slot == nullptr) return nullptr;
  void* handle = nullptr;
  std::memcpy(&handle, slot, sizeof handle);
  return Get<RowidDesc>(handle, OCI_DTYPE_ROWID);
}

Bind* FindBind(StmtState& s, const std::string& name) {
  for (auto& b : s.binds)
    if (b->name == name) return b.get();
  return nullptr;
}

// A PL/SQL table bind of a block: its current elements as one PostgreSQL array.
sword TableParam(ErrorHandle* err, const Bind* b, ServerValue& out) {
  const ArrayRefs& r = b->refs;
  const ub4 count = b->curele != nullptr ? std::min(*b->curele, b->maxarr) : b->maxarr;
  std::string text = "{";
  for (ub4 i = 0; i < count; ++i) {
    if (i > 0) text += ',';
    const sb2* ind = r.Ind(i);
    const ub2* alen = r.Len(i);
    ServerValue v;
    if ((ind == nullptr || *ind != -1) &&
        !ToServer(r.dty, r.Value(i), alen != nullptr ? *alen : static_cast<ub4>(r.size), v))
      return Fail(err, kOraBadConversion, "unimplemented or unreasonable conversion requested");
    if (v.null || (ind != nullptr && *ind == -1)) {
      text += "NULL";
      continue;
    }
    text += '"';
    for (char c : v.data) {
      if (c == '"' || c == '\\') text += '\\';
      text += c;
    }
    text += '"';
  }
  out.null = false;
  out.data = text + "}";
  return OCI_SUCCESS;
}

// The elements of a one-dimensional array in PostgreSQL's text form; nullopt for NULL.
std::vector<std::optional<std::string>> ArrayElements(const std::string& text) {
  std::vector<std::optional<std::string>> out;
  size_t i = text.find('{');
  if (i == std::string::npos) return out;
  ++i;
  while (i < text.size() && text[i] != '}') {
    std::string value;
    bool quoted = false;
    if (text[i] == '"') {
      quoted = true;
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        value += text[i];
      }
      ++i;
    } else {
      while (i < text.size() && text[i] != ',' && text[i] != '}') value += text[i++];
    }
    out.push_back(!quoted && value == "NULL" ? std::nullopt : std::optional<std::string>(value));
    if (i < text.size() && text[i] == ',') ++i;
  }
  return out;
}

// Fills a PL/SQL table out-bind from an array result; the current element count follows.
sword PlaceTable(ErrorHandle* err, Bind* b, const char* text, unsigned elementType) {
  const auto elements = ArrayElements(text);
  const ArrayRefs& a = b->refs;
  const ub4 n = std::min<ub4>(static_cast<ub4>(elements.size()), b->maxarr);
  for (ub4 i = 0; i < n; ++i) {
    sb2* ind = a.Ind(i);
    ub2* len = a.Len(i);
    if (!elements[i]) {
      if (ind != nullptr) *ind = -1;
      if (len != nullptr) *len = 0;
      continue;
    }
    ub4 written = 0, full = 0;
    bool lost = false;
    const ub2 code =
        FromServer(a.dty, elementType, elements[i]->data(), static_cast<int>(elements[i]->size()),
                   a.Value(i), a.size, written, full, lost);
    if (const sword failed = CellFailure(err, code); failed != OCI_SUCCESS) return failed;
    if (ind != nullptr) *ind = code ? static_cast<sb2>(full) : 0;
    if (len != nullptr) *len = static_cast<ub2>(written);
    if (ub2* rc = a.Rcode(i)) *rc = CellCode(code, lost);
  }
  if (b->curele != nullptr) *b->curele = n;
  return OCI_SUCCESS;
}

sword BuildParams(ErrorHandle* err, StmtState& s, ub4 row, Params& p) {
  const size_t n = s.rw.names.size();
  p.values.assign(n, {});
  p.data.assign(n, nullptr);
  p.lengths.assign(n, 0);
  p.formats.assign(n, 0);
  p.types.assign(n, 0);
  for (size_t k = 0; k < n; ++k) {
    Bind* b = FindBind(s, s.rw.names[k]);
    if (b == nullptr) return Fail(err, kOraNotAllBound, "not all variables bound");
    const ArrayRefs& r = b->refs;
    if (b->objects) {
      ServerValue& v = p.values[k];
      const sb2* ind = r.Ind(row);
      v.null = (ind != nullptr && *ind == -1) || !ObjectToServer(*b->objects, r.dty, row, v.data);
    } else if (b->maxarr > 0 && s.rw.block != RewrittenSql::NoBlock) {
      if (TableParam(err, b, p.values[k]) != OCI_SUCCESS) return OCI_ERROR;
    } else if (b->PieceWise()) {
      auto it = b->pieces.find(row);
      if (it == b->pieces.end() || !it->second || it->second->empty()) continue;
      if (!ToServer(r.dty, it->second->data(), static_cast<ub4>(it->second->size()), p.values[k]))
        return Fail(err, kOraBadConversion, "unimplemented or unreasonable conversion requested");
    } else {
      const sb2* ind = r.Ind(row);
      if (ind != nullptr && *ind == -1) continue;
      if (r.dty == SQLT_RDD) {
        RowidDesc* rd = RowidSlot(r.Value(row));
        if (rd == nullptr) return Fail(err, 1410, "invalid ROWID");
        ServerValue& v = p.values[k];
        v.data = rd->text;
        v.null = v.data.empty();
        p.data[k] = v.null ? nullptr : v.data.c_str();
        p.lengths[k] = static_cast<int>(v.data.size());
        continue;
      }
      if (r.dty >= SQLT_CLOB && r.dty <= SQLT_CFILEE) {
        ServerValue& v = p.values[k];
        if (r.Value(row) == nullptr || !LocatorValue(r.Value(row), v.data))
          return Fail(err, 22275, "invalid LOB locator specified");
        v.null = false;
        // A locator is a large object's number, never text to convert into a new one.
        if (r.dty == SQLT_CLOB || r.dty == SQLT_BLOB) p.types[k] = kPgOid;
        p.data[k] = v.data.c_str();
        p.lengths[k] = static_cast<int>(v.data.size());
        continue;
      }
      const ub2* alen = r.Len(row);
      const ub4 len = alen != nullptr ? *alen : static_cast<ub4>(r.size);
      if (!ToServer(r.dty, r.Value(row), len, p.values[k]))
        return Fail(err, kOraBadConversion, "unimplemented or unreasonable conversion requested");
    }
    // A date goes typed, so that ":d + 1" adds days as Oracle does rather than reading the
    // date's text as a number.
    if (r.dty == SQLT_DAT) p.types[k] = kPgTimestamp;
    // A text for a TIMESTAMP WITH TIME ZONE column goes typed, so that the server reads it by
    // NLS_TIMESTAMP_TZ_FORMAT as Oracle converts it, not as the type's record text.
    if ((r.dty == SQLT_CHR || r.dty == SQLT_STR || r.dty == SQLT_VCS || r.dty == SQLT_LVC ||
         r.dty == SQLT_AFC || r.dty == SQLT_AVC) &&
        s.rw.zonedBinds.count(k) != 0)
      p.types[k] = kPgText;
    // A number joined by || or given to TO_CHAR goes typed: the server writes it with the
    // session's decimal character, as Oracle converts it.
    if ((r.dty == SQLT_NUM || r.dty == SQLT_VNU || r.dty == SQLT_INT || r.dty == SQLT_UIN ||
         r.dty == SQLT_FLT) &&
        s.rw.textBinds.count(k) != 0)
      p.types[k] = kPgNumeric;
    // Beside a column: a text goes as text (VARCHAR2) or as a CHAR, a number as a number.
    const bool text = r.dty == SQLT_CHR || r.dty == SQLT_STR || r.dty == SQLT_VCS ||
                      r.dty == SQLT_LVC || r.dty == SQLT_LNG;
    const bool fixed = r.dty == SQLT_AFC || r.dty == SQLT_AVC;
    const bool number = r.dty == SQLT_NUM || r.dty == SQLT_VNU || r.dty == SQLT_INT ||
                        r.dty == SQLT_UIN || r.dty == SQLT_FLT;
    if (s.rw.besideBinds.count(k) != 0 || s.rw.numberBinds.count(k) != 0) {
      if (text || (fixed && s.rw.besideBinds.count(k) == 0)) p.types[k] = kPgText;
      if (fixed && s.rw.besideBinds.count(k) != 0) p.types[k] = kPgBpchar;
      if (number) p.types[k] = kPgNumeric;
    }
    if (s.rw.listBinds.count(k) != 0 && (text || fixed)) p.types[k] = text ? kPgText : kPgBpchar;
    const ServerValue& v = p.values[k];
    if (v.null) continue;
    p.data[k] = v.data.c_str();
    p.lengths[k] = static_cast<int>(v.data.size());
    if (v.binary) {
      p.formats[k] = 1;
      p.types[k] = kPgBytea;
    }
  }
  return OCI_SUCCESS;
}

PGresult* Run(PGconn* pg, const std::string& sql, const Params& p) {
  return PQexecParams(
      pg, sql.c_str(), static_cast<int>(p.data.size()), p.types.empty() ? nullptr : p.types.data(),
      p.data.empty() ? nullptr : p.data.data(), p.lengths.empty() ? nullptr : p.lengths.data(),
      p.formats.empty() ? nullptr : p.formats.data(), 0);
}

// CALLs a procedure that ends transactions of its own and keeps what it did after the last it
// ended pending, as Oracle leaves a block's work after its COMMIT: the server commits a CALL's
// last transaction at the next Sync, and a BEGIN sent before it makes that transaction the
// session's open one instead. One that changed nothing is ended, as the CALL alone ended it.
// Gives the CALL's result.
PGresult* CallKeepingTail(PGconn* pg, const std::string& call, const Params& p) {
  bool sent = false, untouched = false;
  PGresult* first = CallLeavingTailOpen(
      pg, call, static_cast<int>(p.data.size()), p.types.empty() ? nullptr : p.types.data(),
      p.data.empty() ? nullptr : p.data.data(), p.lengths.empty() ? nullptr : p.lengths.data(),
      p.formats.empty() ? nullptr : p.formats.data(), sent, untouched);
  if (!sent && first == nullptr) return Run(pg, call, p);
  if (untouched) ExecSimple(nullptr, pg, "COMMIT");
  return first;
}

void MapColumn(Column& c, const std::string& domain) {
  c.precision = 0;
  c.scale = 0;
  c.size = 0;
  auto set = [&](ub2 type, ub2 size, const char* name) {
    c.type = type;
    c.size = size;
    c.typeName = name;
  };
  if (domain == "long") return set(SQLT_LNG, 0, "LONG");
  if (domain == "long_raw") return set(SQLT_LBI, 0, "LONG RAW");
  if (domain == "raw") return set(SQLT_BIN, 2000, "RAW");
  if (domain == "clob") return set(SQLT_CLOB, 4000, "CLOB");
  if (domain == "blob") return set(SQLT_BLOB, 4000, "BLOB");
  if (domain == "bfile") return set(SQLT_BFILEE, 530, "BFILE");
  // a ROWID column holds the text of a row's address, as the rows' own
  if (domain == "rowid") return set(SQLT_RID, 18, "ROWID");
  if (domain == "urowid") return set(SQLT_CHR, 4000, "UROWID");
  // A zoned time describes as its own type, which a client reads as text with its zone; the
  // size is Oracle's (the value's bytes), which no client takes for the text's length.
  if (domain == "timestamp_tz") return set(SQLT_TIMESTAMP_TZ, 13, "TIMESTAMP WITH TIME ZONE");
  const int mod = c.pgMod;
  // A table's text without a length limit holds more than a VARCHAR2 can: it reads whole as
  // LONG. Expressions keep VARCHAR2(4000).
  if (c.table != 0 && (c.pgType == kPgText || (c.pgType == kPgVarchar && mod < 4)))
    return set(SQLT_LNG, 0, "LONG");
  switch (c.pgType) {
    case kPgVarchar:
      return set(SQLT_CHR, mod >= 4 ? static_cast<ub2>(mod - 4) : 4000, "VARCHAR2");
    case kPgBpchar:
      // Without a length (a national text literal) the value's own length holds, up to a
      // CHAR's largest.
      return set(SQLT_AFC, mod >= 4 ? static_cast<ub2>(mod - 4) : 2000, "CHAR");
    case kPgNumeric:
      set(SQLT_NUM, 22, "NUMBER");
      if (mod >= 4) {
        c.precision = static_cast<sb2>(((mod - 4) >> 16) & 0xFFFF);
        // the scale is an 11-bit signed field: NUMBER(5,-2) keeps -2
        c.scale = static_cast<sb1>((((mod - 4) & 0x7FF) ^ 0x400) - 0x400);
      }
      return;
    case kPgInt2:
    case kPgInt4:
    case kPgInt8:
    case kPgOid:
      set(SQLT_NUM, 22, "NUMBER");
      c.precision = c.pgType == kPgInt2 ? 5 : c.pgType == kPgInt8 ? 19 : 10;
      return;
    case kPgBool:
      set(SQLT_NUM, 22, "NUMBER");
      c.precision = 1;
      return;
    case kPgFloat4:
    case kPgFloat8:
      set(SQLT_NUM, 22, "FLOAT");
      c.precision = 126;
      c.scale = -127;
      return;
    case kPgTimestampTz:
      // A table's WITH LOCAL TIME ZONE column is the server's instant, shown in the session's
      // zone; the server's own expressions of that type stay DATEs.
      if (c.table != 0) return set(SQLT_TIMESTAMP_LTZ, 11, "TIMESTAMP WITH LOCAL TIME ZONE");
      return set(SQLT_DAT, 7, "DATE");
    case kPgDate:
    case kPgTimestamp:
      return set(SQLT_DAT, 7, "DATE");
    case kPgBytea:
      return set(SQLT_BIN, 2000, "RAW");
    case kPgRefcursor:
      return set(SQLT_RSET, 8, "REF CURSOR");
    default:
      return set(SQLT_CHR, 4000, "VARCHAR2");
  }
}

// The compatibility schema's TIMESTAMP WITH TIME ZONE on the statement's backend, 0 if unknown.
unsigned ZonedType(const StmtState& s) {
  if (s.svc == nullptr || s.svc->server == nullptr) return 0;
  std::lock_guard guard(s.svc->server->connLock);
  return s.svc->server->conn ? s.svc->server->conn->zonedTimestampType : 0;
}

// The name of a zone region by its number in the compatibility schema: the backend's list is
// read once, when a fetched value first names a region. Empty when it cannot be read: the value
// then shows its offset.
std::string RegionName(const StmtState& s, PGconn* pg, int id) {
  std::shared_ptr<Connection> conn;
  if (s.svc != nullptr && s.svc->server != nullptr) {
    std::lock_guard guard(s.svc->server->connLock);
    conn = s.svc->server->conn;
  }
  if (!conn) return {};
  const PGTransactionStatusType state = PQtransactionStatus(pg);
  if (!conn->regionNamesRead && (state == PQTRANS_IDLE || state == PQTRANS_INTRANS)) {
    conn->regionNamesRead = true;
    PGresult* r = PQexec(pg, "SELECT id, name FROM qoci.zone_regions");
    if (PQresultStatus(r) == PGRES_TUPLES_OK)
      for (int row = 0; row < PQntuples(r); ++row)
        conn->regionNames[std::atoi(PQgetvalue(r, row, 0))] = PQgetvalue(r, row, 1);
    PQclear(r);
  }
  const auto found = conn->regionNames.find(id);
  return found != conn->regionNames.end() ? found->second : std::string();
}

void Describe(StmtState& s, const PGresult* r) {
  const unsigned zoned = ZonedType(s);
  s.columns.clear();
  s.visible.clear();
  s.rowidColumn = -1;
  bool rowidShown = false;
  for (int i = 0; i < PQnfields(r); ++i) {
    const bool rowid = std::strcmp(PQfname(r, i), "rowid") == 0 && PQftable(r, i) != 0;
    if (rowid) {
      if (s.rowidColumn < 0) s.rowidColumn = i;
      if (!s.rw.mentionsRowid || rowidShown) continue;
      rowidShown = true;
    }
    if (std::strncmp(PQfname(r, i), kHiddenColumnPrefix, std::strlen(kHiddenColumnPrefix)) == 0)
      continue;
    s.visible.push_back(i);
    Column c;
    c.name = ToClient(OracleName(PQfname(r, i)));
    c.pgType = PQftype(r, i);
    c.pgMod = PQfmod(r, i);
    c.table = PQftable(r, i);
    c.tableColumn = PQftablecol(r, i);
    MapColumn(c, "");
    // A TIMESTAMP WITH TIME ZONE reads as the time of day in its own zone.
    if (zoned != 0 && c.pgType == zoned) MapColumn(c, "timestamp_tz");
    // A LOB the query computes (EMPTY_CLOB(), CAST(NULL AS CLOB)) comes as a bare oid.
    if (c.pgType == kPgOid && c.table == 0 && (s.rw.mentionsClob || s.rw.mentionsBlob))
      MapColumn(c, s.rw.mentionsBlob ? "blob" : "clob");
    if (rowid) {
      c.type = SQLT_RID;
      c.size = 18;
      c.typeName = "ROWID";
    }
    s.columns.push_back(c);
  }
  // An interval keeps its type's precisions: a column's from its type (the leading field's
  // recorded apart), an item written with them from the text.
  for (size_t i = 0; i < s.columns.size(); ++i) {
    Column& c = s.columns[i];
    if (c.pgType != kPgInterval) continue;
    if (c.pgMod != -1) {
      constexpr int kDaysToSeconds = (1 << 3) | (1 << 10) | (1 << 11) | (1 << 12);
      c.intervalYearMonth = ((c.pgMod >> 16) & kDaysToSeconds) == 0;
      c.intervalLead = 2;
      c.intervalFrac = (c.pgMod & 0xFFFF) == 0xFFFF ? 6 : c.pgMod & 0xFFFF;
      c.intervalLeadRead = c.table == 0;
    }
    if (s.rw.selectIntervals.size() == s.columns.size() && s.rw.selectIntervals[i].first >= 0)
      std::tie(c.intervalLead, c.intervalFrac) = s.rw.selectIntervals[i];
  }
  // Expressions are named as Oracle names them, where the server has its own names for them.
  if (s.rw.selectNames.size() == s.columns.size())
    for (size_t i = 0; i < s.columns.size(); ++i)
      if (!s.rw.selectNames[i].empty()) s.columns[i].name = ToClient(s.rw.selectNames[i]);
  s.described = true;
  s.declaredTypesRead = false;
}

// What only the catalog knows: the declared type (the DDL rewrite's domains), the schema and
// NOT NULL. Only integers go into the text.
void ReadDeclaredTypes(PGconn* pg, StmtState& s);

// Columns of a composite type that the DDL rewrite recorded as an object type describe as
// objects (108) with the type's owner and name, whether a table's column or an expression's.
void ReadObjectColumns(PGconn* pg, StmtState& s) {
  constexpr unsigned kFirstUserOid = 16384;  // the server's own types lie below
  std::string oids;
  for (const Column& c : s.columns)
    if (c.type == SQLT_CHR && c.pgType >= kFirstUserOid)
      oids += (oids.empty() ? "{" : ",") + std::to_string(c.pgType);
  if (oids.empty() || PQtransactionStatus(pg) == PQTRANS_INERROR) return;
  oids += "}";
  const char* v[] = {oids.c_str()};
  PGresult* r = PQexecParams(pg,
                             "SELECT pg_type::oid, owner, name FROM qoci.object_types "
                             "WHERE kind = 'OBJECT' AND pg_type::oid = ANY($1::oid[])",
                             1, nullptr, v, nullptr, nullptr, 0);
  if (PQresultStatus(r) == PGRES_TUPLES_OK) {
    for (int row = 0; row < PQntuples(r); ++row) {
      const unsigned oid = static_cast<unsigned>(std::strtoul(PQgetvalue(r, row, 0), nullptr, 10));
      std::string problem;
      auto type = LoadType(pg, PQgetvalue(r, row, 1), PQgetvalue(r, row, 2), problem);
      if (!type) continue;
      for (Column& c : s.columns) {
        if (c.pgType != oid) continue;
        c.type = SQLT_NTY;
        c.size = 0;
        c.typeName = type->name;
        c.schema = type->schema;
        c.objectType = type;
      }
    }
  }
  PQclear(r);
}

// A schema's name as regnamespace writes it, quoted where it must be, back to the name itself.
std::string UnquotedName(const char* text) {
  std::string name = text;
  if (name.size() < 2 || name.front() != '"' || name.back() != '"') return name;
  std::string out;
  for (size_t i = 1; i + 1 < name.size(); ++i) {
    out += name[i];
    if (name[i] == '"' && name[i + 1] == '"') ++i;
  }
  return out;
}

void ReadDeclaredTypes(PGconn* pg, StmtState& s) {
  if (s.declaredTypesRead) return;
  s.declaredTypesRead = true;
  ReadObjectColumns(pg, s);
  // The columns asked for, by table: "(a.attrelid = T AND a.attnum IN (1,2))".
  std::map<unsigned, std::string> byTable;
  for (const Column& c : s.columns)
    if (c.table != 0 && c.tableColumn > 0) {
      std::string& numbers = byTable[c.table];
      numbers += (numbers.empty() ? "" : ",") + std::to_string(c.tableColumn);
    }
  std::string list;
  for (const auto& [table, numbers] : byTable)
    list += std::string(list.empty() ? "" : " OR ") + "(a.attrelid = " + std::to_string(table) +
            " AND a.attnum IN (" + numbers + "))";
  if (list.empty() || PQtransactionStatus(pg) == PQTRANS_INERROR) return;
  // A statement touches few catalogs and joins two of them: the schemas' names come from the
  // server's name cache through regnamespace, so each describe costs the backend little.
  const std::string sql =
      "SELECT a.attrelid, a.attnum, t.typname, t.typnamespace::pg_catalog.regnamespace, "
      "(SELECT c.relnamespace FROM pg_catalog.pg_class c WHERE c.oid = a.attrelid)"
      "::pg_catalog.regnamespace, a.attnotnull, "
      "(SELECT z.size FROM qoci.column_sizes z WHERE z.table_oid = a.attrelid "
      "AND z.column_name = a.attname), "
      "(SELECT z.ref_type FROM qoci.column_sizes z WHERE z.table_oid = a.attrelid "
      "AND z.column_name = a.attname) "
      "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
      "WHERE " +
      list;
  PGresult* r = PQexec(pg, sql.c_str());
  if (PQresultStatus(r) == PGRES_TUPLES_OK) {
    for (int row = 0; row < PQntuples(r); ++row) {
      const unsigned table =
          static_cast<unsigned>(std::strtoul(PQgetvalue(r, row, 0), nullptr, 10));
      const int column = std::atoi(PQgetvalue(r, row, 1));
      for (Column& c : s.columns) {
        if (c.table != table || c.tableColumn != column) continue;
        if (UnquotedName(PQgetvalue(r, row, 3)) == "qoci") MapColumn(c, PQgetvalue(r, row, 2));
        if (!c.objectType) c.schema = ToClient(OracleName(UnquotedName(PQgetvalue(r, row, 4))));
        c.nullable = std::strcmp(PQgetvalue(r, row, 5), "t") == 0 ? 0 : 1;
        // a zoned timestamp's recorded precision is no size
        // nor are an interval's leading digits, nor a FLOAT's binary ones
        if (!PQgetisnull(r, row, 6) && c.type != SQLT_DAT && c.type != SQLT_TIMESTAMP_TZ &&
            c.pgType != kPgInterval && c.pgType != kPgNumeric)
          c.size = static_cast<ub2>(std::atoi(PQgetvalue(r, row, 6)));
        if (!PQgetisnull(r, row, 7)) {
          // A REF column: the type it points at, in the table's schema unless it names one.
          const std::string type = PQgetvalue(r, row, 7);
          const size_t dot = type.find('.');
          c.type = SQLT_REF;
          c.typeName = dot == std::string::npos ? type : type.substr(dot + 1);
          if (dot != std::string::npos) c.schema = type.substr(0, dot);
        }
      }
    }
  }
  PQclear(r);
}

Stmt* CursorTarget(const ArrayRefs& a, ub4 row);

void AdoptCursor(PGconn* pg, Stmt* target, const std::string& portal, SvcCtx* svc);

// The leading field's digits recorded for a table's interval column when it was made; the
// type's 2 when none were.
void ReadIntervalLead(PGconn* pg, Column& c) {
  c.intervalLeadRead = true;
  const PGTransactionStatusType state = PQtransactionStatus(pg);
  if (state != PQTRANS_IDLE && state != PQTRANS_INTRANS) return;
  const std::string table = std::to_string(c.table), column = std::to_string(c.tableColumn);
  const char* values[] = {table.c_str(), column.c_str()};
  PGresult* r =
      PQexecParams(pg,
                   "SELECT z.size FROM qoci.column_sizes z JOIN pg_catalog.pg_attribute a "
                   "ON a.attrelid = z.table_oid AND a.attname = z.column_name "
                   "WHERE a.attrelid = $1::oid AND a.attnum = $2::integer",
                   2, nullptr, values, nullptr, nullptr, 0);
  if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
    c.intervalLead = std::atoi(PQgetvalue(r, 0, 0));
  PQclear(r);
}

}  // namespace

Column* IntervalColumn(PGconn* pg, StmtState& s, const PGresult* r, int col) {
  if (PQftype(r, col) != kPgInterval) return nullptr;
  Column* interval = nullptr;
  for (size_t i = 0; i < s.visible.size() && i < s.columns.size(); ++i)
    if (s.visible[i] == col) interval = &s.columns[i];
  if (interval != nullptr && !interval->intervalLeadRead && pg != nullptr)
    ReadIntervalLead(pg, *interval);
  return interval;
}

namespace {

// Puts count rows of a result, from its row first, into the defines' arrays from element at.
sword PlaceRows(ErrorHandle* err, PGconn* pg, StmtState& s, const PGresult* r, int first, int count,
                int at, bool& truncated, bool& lost) {
  const unsigned zonedType = ZonedType(s);
  for (auto& d : s.defines) {
    const int col = s.ResultColumn(d->position);
    if (col < 0 || col >= PQnfields(r) || d->PieceWise()) continue;
    const ArrayRefs& a = d->refs;
    const bool zoned = zonedType != 0 && PQftype(r, col) == zonedType;
    const unsigned type = zoned ? kPgTimestampTz : PQftype(r, col);
    Column* interval = type == kPgInterval && IsTextType(a.dty) ? IntervalColumn(pg, s, r, col)
                                                                 : nullptr;
    for (int k = 0; k < count; ++k) {
      const int row = first + k;
      const ub4 slot = static_cast<ub4>(at + k);
      sb2* ind = a.Ind(slot);
      ub2* len = a.Len(slot);
      ub2* rc = a.Rcode(slot);
      if (d->objects) {
        const bool null = PQgetisnull(r, row, col);
        if (!ObjectFromServer(d->env, s.svc, *d->objects, a.dty, slot,
                              null ? nullptr : PQgetvalue(r, row, col)))
          return Fail(err, 21560, "an object column needs its type descriptor (OCIDefineObject)");
        if (ind != nullptr) *ind = null ? -1 : 0;
        continue;
      }
      if (PQgetisnull(r, row, col)) {
        if (ind == nullptr) return Fail(err, kOraNullFetched, "fetched column value is NULL");
        *ind = -1;
        if (len != nullptr) *len = 0;
        if (rc != nullptr) *rc = kOraNullFetched;
        continue;
      }
      if (a.dty == SQLT_RSET) {
        Stmt* target = CursorTarget(a, slot);
        if (target == nullptr) return OCI_INVALID_HANDLE;
        AdoptCursor(pg, target, PQgetvalue(r, row, col), s.svc);
        if (ind != nullptr) *ind = 0;
        continue;
      }
      if (a.dty >= SQLT_CLOB && a.dty <= SQLT_CFILEE) {
        if (a.Value(slot) == nullptr || !FillLocator(a.Value(slot), a.dty, PQgetvalue(r, row, col)))
          return Fail(err, 22275, "invalid LOB locator specified");
        if (ind != nullptr) *ind = 0;
        continue;
      }
      if (a.dty == SQLT_RDD) {
        RowidDesc* rd = RowidSlot(a.Value(slot));
        if (rd == nullptr) return Fail(err, 1410, "invalid ROWID");
        rd->Set(PQgetvalue(r, row, col));
        if (ind != nullptr) *ind = 0;
        continue;
      }
      const char* value = PQgetvalue(r, row, col);
      int valueLength = PQgetlength(r, row, col);
      std::string zonedText, region;
      if (zoned) {
        // the time of day in the value's zone; as text, with the zone's name
        if (!ZonedTimestampText(value, IsTextType(a.dty), zonedText, region,
                                [&](int id) { return RegionName(s, pg, id); }))
          return Fail(err, kOraBadConversion, "unimplemented or unreasonable conversion requested");
        value = zonedText.c_str();
        valueLength = static_cast<int>(zonedText.size());
      }
      if (interval != nullptr) {
        zonedText = OracleIntervalText(std::string(value, static_cast<size_t>(valueLength)),
                                       interval->intervalLead, interval->intervalFrac,
                                       interval->intervalYearMonth);
        if (!zonedText.empty()) {
          value = zonedText.c_str();
          valueLength = static_cast<int>(zonedText.size());
        }
      }
      if (!zoned && type == kPgTimestampTz && IsTextType(a.dty)) {
        if (!LocalTimestampText(std::string(value, static_cast<size_t>(valueLength)), zonedText))
          return Fail(err, kOraBadConversion, "unimplemented or unreasonable conversion requested");
        value = zonedText.c_str();
        valueLength = static_cast<int>(zonedText.size());
      }
      if (IsDateTimeType(a.dty)) {
        DateTimeDesc* dt = DateTimeSlot(a.Value(slot), a.dty);
        if (dt == nullptr) return OCI_INVALID_HANDLE;
        if (!dt->Set(value))
          return Fail(err, kOraBadConversion, "unimplemented or unreasonable conversion requested");
        if (dt->hasZone) dt->region = region;
        if (ind != nullptr) *ind = 0;
        continue;
      }
      ub4 written = 0, full = 0;
      bool rowLost = false;
      const ub2 code = FromServer(
          a.dty,
          ((zoned || type == kPgTimestampTz) && IsTextType(a.dty)) || interval != nullptr ? kPgText
                                                                                          : type,
          value, valueLength, a.Value(slot), a.size, written, full, rowLost);
      if (const sword failed = CellFailure(err, code); failed != OCI_SUCCESS) return failed;
      lost = lost || rowLost;
      if (code == kOraTruncated) truncated = true;
      if (ind != nullptr)
        *ind = code == kOraTruncated ? (full > 32767 ? -2 : static_cast<sb2>(full)) : 0;
      if (len != nullptr) *len = static_cast<ub2>(written);
      if (rc != nullptr) *rc = CellCode(code, rowLost);
    }
  }
  return OCI_SUCCESS;
}

// Ends a fetched block: the count goes on, and a short block is the last one. fetchedNow: the
// block's rows came in this call, not ahead of it, so the cursor is still open.
sword EndBlock(Stmt* st, PGconn* pg, ub4 got, ub4 asked, sword rc, bool fetchedNow = false) {
  st->rowCount += got;
  if (got < asked) {
    CloseCursor(pg, *st->state, fetchedNow);
    return OCI_NO_DATA;
  }
  return rc;
}

// Sends the FETCH of the cursor's next nrows rows: 1 where sent, 0 where it could not be, -1
// where a break or its savepoint's failure ended it first (err set). A failing fetch must not abort the caller's
// transaction: there it runs inside its own savepoint, set beforehand while breaks are held (a
// break that met the savepoint itself would leave the transaction aborted with nothing to undo
// it to); a break held meanwhile ends the fetch there.
int SendFetch(ErrorHandle* err, PGconn* pg, const StmtState& s, ub4 nrows, bool& inTransaction) {
  const std::string fetch =
      "FETCH FORWARD " + std::to_string(nrows) + " FROM " + CursorName(s.cursor);
  inTransaction = PQtransactionStatus(pg) == PQTRANS_INTRANS;
  if (!inTransaction) return PQsendQuery(pg, fetch.c_str()) != 0 ? 1 : 0;
  // The block asked for ahead (no err: no call waits for it) goes in one text, as its failure,
  // a lost server's above all, must come with the next fetch.
  if (err == nullptr)
    return PQsendQuery(pg, ("SAVEPOINT qoci_fetch; " + fetch + "; RELEASE SAVEPOINT qoci_fetch")
                               .c_str()) != 0
               ? 1
               : 0;
  HoldBreaks(s.svc);
  // (a savepoint that failed says why, a lost server as the lost server)
  PGresult* r = PQexec(pg, "SAVEPOINT qoci_fetch");
  const bool set = PQresultStatus(r) == PGRES_COMMAND_OK;
  if (!set) FailResult(err, r, false, nullptr, pg);
  PQclear(r);
  if (LetBreaksIn(s.svc, set ? err : nullptr) != OCI_SUCCESS || !set) {
    if (set) ExecSimple(nullptr, pg, "RELEASE SAVEPOINT qoci_fetch");
    return -1;
  }
  return PQsendQuery(pg, (fetch + "; RELEASE SAVEPOINT qoci_fetch").c_str()) != 0 ? 1 : 0;
}

// Reads what SendFetch asked for: the rows, or the failure, which is undone to its savepoint.
void CollectFetch(PGconn* pg, bool inTransaction, PGresult*& rows, PGresult*& failed) {
  rows = failed = nullptr;
  while (PGresult* r = PQgetResult(pg)) {
    if (PQresultStatus(r) == PGRES_TUPLES_OK && rows == nullptr) {
      rows = r;
    } else if (PQresultStatus(r) == PGRES_FATAL_ERROR && failed == nullptr) {
      failed = r;
    } else {
      PQclear(r);
    }
  }
  if ((failed != nullptr || rows == nullptr) && inTransaction &&
      PQtransactionStatus(pg) == PQTRANS_INERROR) {
    ExecSimple(nullptr, pg, "ROLLBACK TO SAVEPOINT qoci_fetch");
    ExecSimple(nullptr, pg, "RELEASE SAVEPOINT qoci_fetch");
  }
}

// Once a cursor is read past its first block, the block asked for ahead holds at least this many
// rows: a caller that reads a few rows a call (a data set's rowset of 10) would otherwise pay a
// round trip, and in a transaction a savepoint, for every few rows. The rows wait in the
// statement for the fetches that want them; a failure in the block comes with the next fetch.
// The block after the execute's stays the caller's size: a short read pays nothing extra.
constexpr ub4 kAheadRows = 1000;

// The cursor's next nrows rows, as SendFetch gives: 1 where they (or the failure) came.
int FetchNow(ErrorHandle* err, PGconn* pg, const StmtState& s, ub4 nrows, PGresult*& rows,
             PGresult*& failed) {
  bool inTransaction = false;
  const int sent = SendFetch(err, pg, s, nrows, inTransaction);
  if (sent > 0) CollectFetch(pg, inTransaction, rows, failed);
  return sent;
}

sword Fetch(SvcCtx* svc, Stmt* st, ErrorHandle* err, PGconn* pg, ub4 nrows) {
  StmtState& s = *st->state;
  if (s.transfer.active && !s.transfer.in) {
    bool finished = false;
    const sword rc = ContinueDynamicFetch(err, st, finished);
    if (!finished) return rc;
    const ub4 got = static_cast<ub4>(PQntuples(s.transfer.rows));
    const ub4 asked = s.transfer.asked;
    EndTransfer(s);
    return EndBlock(st, pg, got, asked, OCI_SUCCESS);
  }
  if (s.cursor.empty()) return Fail(err, kOraFetchOutOfSequence, "fetch out of sequence");
  if (nrows == 0) {
    CloseCursor(pg, s);
    return OCI_SUCCESS;
  }
  // The rows of the call's own query are the caller's work.
  if (LetBreaksIn(svc, err) != OCI_SUCCESS) return OCI_ERROR;
  PGresult* rows = s.ahead.rows;
  PGresult* failed = s.ahead.failed;
  int from = s.ahead.from;
  const bool early = rows != nullptr || failed != nullptr;
  const bool blockWasFull = early && rows != nullptr && PQntuples(rows) >= int(s.ahead.asked);
  s.ahead.rows = s.ahead.failed = nullptr;
  s.ahead.from = 0;
  if (!early) {
    const int sent = FetchNow(err, pg, s, nrows, rows, failed);
    if (sent <= 0) return sent < 0 ? OCI_ERROR : FailResult(err, nullptr, false);
  }
  if (failed != nullptr || rows == nullptr) {
    FailStatement(err, s, failed, false, 0, pg);
    PQclear(failed);
    PQclear(rows);
    return OCI_ERROR;
  }
  if (!s.described) Describe(s, rows);
  // A block asked for ahead with another count: what it lacks comes now, what it has over
  // waits for the next fetch.
  const int take = std::min(int(nrows), PQntuples(rows) - from);
  PGresult* more = nullptr;
  if (early && blockWasFull && take < int(nrows)) {
    PGresult* moreFailed = nullptr;
    const int sent = FetchNow(err, pg, s, nrows - ub4(take), more, moreFailed);
    if (sent <= 0 || moreFailed != nullptr || more == nullptr) {
      if (sent == 0 || (sent > 0 && moreFailed == nullptr && more == nullptr))
        FailResult(err, nullptr, false);
      else if (sent > 0)
        FailStatement(err, s, moreFailed, false, 0, pg);
      PQclear(moreFailed);
      PQclear(more);
      PQclear(rows);
      return OCI_ERROR;
    }
  }
  const bool fetchedNow = !early || more != nullptr;
  const int moreRows = more != nullptr ? PQntuples(more) : 0;
  const bool whole = from == 0 && take == PQntuples(rows) && more == nullptr;
  const bool pieceWise =
      std::any_of(s.defines.begin(), s.defines.end(), [](auto& d) { return d->PieceWise(); });
  bool truncated = false, lost = false;
  sword rc = OCI_SUCCESS;
  if (pieceWise && !whole) rc = Fail(err, kOraFetchOutOfSequence, "fetch out of sequence");
  if (rc == OCI_SUCCESS) rc = PlaceRows(err, pg, s, rows, from, take, 0, truncated, lost);
  if (rc == OCI_SUCCESS && more != nullptr)
    rc = PlaceRows(err, pg, s, more, 0, moreRows, take, truncated, lost);
  const ub4 got = static_cast<ub4>(take + moreRows);
  if (s.rowidColumn >= 0 && got > 0)
    s.lastRowid = moreRows > 0 ? PQgetvalue(more, moreRows - 1, s.rowidColumn)
                               : PQgetvalue(rows, from + take - 1, s.rowidColumn);
  PQclear(more);
  if (rc == OCI_SUCCESS && whole) {
    rc = StartDynamicFetch(err, pg, st, rows, nrows);
    if (rc == OCI_NEED_DATA) return rc;  // the transfer keeps the block
  }
  if (rc == OCI_SUCCESS && early && from + take < PQntuples(rows)) {
    s.ahead.rows = rows;
    s.ahead.from = from + take;
  } else {
    PQclear(rows);
  }
  if (rc != OCI_SUCCESS) return rc;
  if (truncated) rc = Warn(err, kOraTruncated, "fetched column value was truncated");
  if (lost) rc = Warn(err, kOraCharacterLost, "a character has no equivalent in code page 1251");
  return EndBlock(st, pg, got, nrows, rc, fetchedNow);
}

// After a full block the next one is asked for at once, so that the server produces it while
// the caller reads this one. Not for cursors that lock their rows, values read in pieces,
// non-blocking services, or a backend other than the cursor's.
void FetchAhead(const std::shared_ptr<Connection>& conn, Stmt* st, ub4 nrows, sword rc) {
  StmtState& s = *st->state;
  if ((rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO) || nrows == 0 || s.cursor.empty() ||
      s.transfer.active || s.ahead.rows != nullptr || s.ahead.failed != nullptr || s.rw.forUpdate ||
      s.svc == nullptr || s.svc->nonBlocking)
    return;
  if (std::any_of(s.defines.begin(), s.defines.end(), [](auto& d) { return d->PieceWise(); }))
    return;
  PGconn* pg = conn->pg();
  bool inTransaction = false;
  const ub4 block = st->rowCount > nrows ? std::max(nrows, kAheadRows) : nrows;
  // Its sending is the client's own work: a break then came after the call's rows and goes
  // with the call, as a late one does.
  HoldBreaks(s.svc);
  const int sent = SendFetch(nullptr, pg, s, block, inTransaction);
  LetBreaksIn(s.svc, nullptr);
  if (sent <= 0) return;
  s.ahead.on = conn;
  s.ahead.asked = block;
  conn->AheadSent(&s, inTransaction);
}

// The statement a cursor bind or column hands its rows to: the caller's handle.
Stmt* CursorTarget(const ArrayRefs& a, ub4 row) {
  char* slot = a.Value(row);
  if (slot == nullptr) return nullptr;
  void* handle = nullptr;
  std::memcpy(&handle, slot, sizeof handle);
  return Get<Stmt>(handle, OCI_HTYPE_STMT);
}

// Opens a cursor over sql for target, with the parameters of the statement that runs it.
// Rows come in blocks through a cursor; one that locks rows ends with its transaction.
bool DeclareCursor(ErrorHandle* err, PGconn* pg, StmtState& from, const Params& p, Stmt* target,
                   const std::string& sql, SvcCtx* svc) {
  static std::atomic<unsigned> counter{0};
  StmtState& t = *target->state;
  CloseCursor(pg, t);
  const std::string name = "qoci_c" + std::to_string(++counter);
  const std::string head =
      "DECLARE " + name + " NO SCROLL CURSOR " + (from.rw.forUpdate ? "" : "WITH HOLD ") + "FOR ";
  PGresult* r = Run(pg, head + sql, p);
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  if (!ok) FailStatement(err, from, r, false, static_cast<int>(head.size()), pg);
  PQclear(r);
  if (!ok) return false;
  r = PQdescribePortal(pg, name.c_str());
  if (PQresultStatus(r) == PGRES_COMMAND_OK) Describe(t, r);
  PQclear(r);
  t.cursor = name;
  t.svc = svc;
  target->rowCount = 0;
  if (target != nullptr && target->stmtType == 0) target->stmtType = kSelect;
  return true;
}

// A cursor that a routine opened and returned by name becomes the target's.
void AdoptCursor(PGconn* pg, Stmt* target, const std::string& portal, SvcCtx* svc) {
  StmtState& t = *target->state;
  CloseCursor(pg, t);
  target->stmtType = kSelect;
  target->rowCount = 0;
  t.rw = RewrittenSql{};
  t.cursor = portal;
  t.svc = svc;
  t.described = false;
  PGresult* r = PQdescribePortal(pg, portal.c_str());
  if (PQresultStatus(r) == PGRES_COMMAND_OK) Describe(t, r);
  PQclear(r);
}

// FOR UPDATE WAIT n: the rows are taken before the cursor opens, as Oracle takes them when it
// executes, each waited for n seconds at most (the server's cursor would take them as it is
// read, waiting without end). The session's own lock timeout is put back afterwards; a failed
// statement's savepoint puts it back too.
bool TakeRowsWaiting(ErrorHandle* err, PGconn* pg, StmtState& s, const Params& p,
                     const std::string& sql) {
  // a session that cannot tell its setting is lost: the next call says so
  bool ok = false;
  std::string before = Scalar(pg, "SELECT pg_catalog.current_setting('lock_timeout')", &ok);
  if (!ok) before = "0";
  const std::string wait = "SELECT pg_catalog.set_config('lock_timeout', '" +
                           std::to_string(s.rw.lockWait * 1000) + "', false)";
  if (ExecSimple(err, pg, wait.c_str()) != OCI_SUCCESS) return false;
  const std::string head = "SELECT pg_catalog.count(*) FROM (";
  PGresult* r = Run(pg, head + sql + ") qoci_taken", p);
  ok = PQresultStatus(r) == PGRES_TUPLES_OK;
  const char* state = ok ? nullptr : PQresultErrorField(r, PG_DIAG_SQLSTATE);
  if (!ok && state != nullptr && std::strcmp(state, "55P03") == 0)
    Fail(err, 30006, "resource busy; acquire with WAIT timeout expired");
  else if (!ok)
    FailStatement(err, s, r, false, static_cast<int>(head.size()), pg);
  PQclear(r);
  // after a failure in a transaction the server refuses this, and the rollback puts it back
  const std::string back =
      "SELECT pg_catalog.set_config('lock_timeout', " + SqlLiteral(before) + ", false)";
  return ExecSimple(ok ? err : nullptr, pg, back.c_str()) == OCI_SUCCESS && ok;
}

sword ExecuteQuery(SvcCtx* svc, Stmt* st, ErrorHandle* err, PGconn* pg, ub4 iters, ub4 rowoff,
                   ub4 mode) {
  StmtState& s = *st->state;
  CloseCursor(pg, s);
  st->rowCount = 0;
  Params p;
  if (BuildParams(err, s, rowoff, p) != OCI_SUCCESS) return OCI_ERROR;
  bool bracketed = false;
  if (Bracket(svc, err, pg, st, bracketed) != OCI_SUCCESS) return OCI_ERROR;
  if (mode & OCI_DESCRIBE_ONLY) {
    s.svc = svc;
    PGresult* r = PQprepare(pg, "", st->sql.c_str(), static_cast<int>(p.types.size()),
                            p.types.empty() ? nullptr : p.types.data());
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) FailStatement(err, s, r, false, 0, pg);
    PQclear(r);
    if (ok) {
      r = PQdescribePrepared(pg, "");
      ok = PQresultStatus(r) == PGRES_COMMAND_OK;
      if (ok)
        Describe(s, r);
      else
        FailStatement(err, s, r, false, 0, pg);
      PQclear(r);
    }
    return EndStatement(svc, err, pg, bracketed, ok, false);
  }
  const bool ok = (s.rw.lockWait == 0 || TakeRowsWaiting(err, pg, s, p, st->sql)) &&
                  DeclareCursor(err, pg, s, p, st, st->sql, svc);
  if (EndStatement(svc, err, pg, bracketed, ok, false) != OCI_SUCCESS) return OCI_ERROR;
  sword rc = OCI_SUCCESS;
  if (iters > 0) rc = Fetch(svc, st, err, pg, iters);
  if ((mode & OCI_EXACT_FETCH) && !s.cursor.empty()) CloseCursor(pg, s);
  if (rc >= 0 && rc != OCI_NO_DATA && rc != OCI_NEED_DATA && (mode & OCI_EXACT_FETCH) &&
      st->rowCount == 0)
    rc = OCI_NO_DATA;
  if (rc >= 0 && (mode & OCI_COMMIT_ON_SUCCESS) && svc->globalXid.empty() &&
      PQtransactionStatus(pg) == PQTRANS_INTRANS && ExecSimple(err, pg, "COMMIT") != OCI_SUCCESS)
    return OCI_ERROR;
  return rc;
}

// Fills the out-binds of RETURNING … INTO for one array row.
sword PlaceReturning(ErrorHandle* err, StmtState& s, const PGresult* r, ub4 row) {
  for (size_t k = 0; k < s.rw.returningInto.size() && static_cast<int>(k) < PQnfields(r); ++k) {
    Bind* b = FindBind(s, s.rw.returningInto[k]);
    if (b == nullptr) return Fail(err, kOraNotAllBound, "not all variables bound");
    if (b->outCallback != nullptr) {
      if (OutByCallback(err, b, row, r, static_cast<int>(k)) != OCI_SUCCESS) return OCI_ERROR;
      continue;
    }
    const ArrayRefs& a = b->refs;
    if (b->maxarr > 0 && s.rw.block != RewrittenSql::NoBlock) {
      if (PQntuples(r) == 0 || PQgetisnull(r, 0, static_cast<int>(k))) {
        if (b->curele != nullptr) *b->curele = 0;
        continue;
      }
      // Elements come back as text; the caller's type decides how each is given.
      if (PlaceTable(err, b, PQgetvalue(r, 0, static_cast<int>(k)), kPgText) != OCI_SUCCESS)
        return OCI_ERROR;
      continue;
    }
    sb2* ind = a.Ind(row);
    ub2* len = a.Len(row);
    if (PQntuples(r) == 0 || PQgetisnull(r, 0, static_cast<int>(k))) {
      if (ind != nullptr) *ind = -1;
      if (len != nullptr) *len = 0;
      continue;
    }
    if (a.dty == SQLT_RDD) {
      RowidDesc* rd = RowidSlot(a.Value(row));
      if (rd == nullptr) return Fail(err, 1410, "invalid ROWID");
      rd->Set(PQgetvalue(r, 0, static_cast<int>(k)));
      if (ind != nullptr) *ind = 0;
      continue;
    }
    if (a.dty >= SQLT_CLOB && a.dty <= SQLT_CFILEE) {
      if (a.Value(row) == nullptr ||
          !FillLocator(a.Value(row), a.dty, PQgetvalue(r, 0, static_cast<int>(k))))
        return Fail(err, 22275, "invalid LOB locator specified");
      if (ind != nullptr) *ind = 0;
      continue;
    }
    ub4 written = 0, full = 0;
    bool lost = false;
    const ub2 code = FromServer(
        a.dty, PQftype(r, static_cast<int>(k)), PQgetvalue(r, 0, static_cast<int>(k)),
        PQgetlength(r, 0, static_cast<int>(k)), a.Value(row), a.size, written, full, lost);
    if (const sword failed = CellFailure(err, code); failed != OCI_SUCCESS) return failed;
    if (ind != nullptr) *ind = code ? static_cast<sb2>(full) : 0;
    if (len != nullptr) *len = static_cast<ub2>(written);
    if (ub2* rc = a.Rcode(row)) *rc = CellCode(code, lost);
  }
  return OCI_SUCCESS;
}

sword ExecuteDml(SvcCtx* svc, Stmt* st, ErrorHandle* err, PGconn* pg, ub4 iters, ub4 rowoff,
                 ub4 mode) {
  StmtState& s = *st->state;
  if (iters == 0) return Fail(err, kOraZeroIterations, "zero iteration count");
  st->rowCount = 0;
  const std::string words = FirstWords(s.callerText, 3);
  // The caller's own savepoints must not sit inside the statement's one.
  if (words.rfind("SAVEPOINT", 0) == 0) {
    if (PQtransactionStatus(pg) == PQTRANS_IDLE && ExecSimple(err, pg, "BEGIN") != OCI_SUCCESS)
      return OCI_ERROR;
    return ExecSimple(err, pg, st->sql.c_str());
  }
  if (words.rfind("SET TRANSACTION", 0) == 0) {
    if (PQtransactionStatus(pg) != PQTRANS_IDLE) {
      // Queries open a transaction here but not on Oracle: one that has changed nothing yet
      // may still be chosen anew.
      PGresult* r = PQexec(pg, "SELECT pg_catalog.txid_current_if_assigned() IS NULL");
      const bool untouched = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 &&
                             std::strcmp(PQgetvalue(r, 0, 0), "t") == 0;
      PQclear(r);
      if (!untouched || !svc->globalXid.empty())
        return Fail(err, kOraTransactionNotFirst,
                    "SET TRANSACTION must be first statement of transaction");
      if (ExecSimple(err, pg, "COMMIT") != OCI_SUCCESS) return OCI_ERROR;
    }
    if (ExecSimple(err, pg, "BEGIN") != OCI_SUCCESS) return OCI_ERROR;
    // There are no rollback segments here: choosing one changes nothing.
    return s.rollbackSegment ? OCI_SUCCESS : ExecSimple(err, pg, st->sql.c_str());
  }
  const bool rollbackTo = words.rfind("ROLLBACK TO", 0) == 0;
  if (!rollbackTo &&
      (words == "COMMIT" || words.rfind("ROLLBACK", 0) == 0 || words.rfind("COMMIT ", 0) == 0))
    return ExecSimple(err, pg, st->sql.c_str());
  if (InsertValuesTooFew(pg, s.callerText, s.rw)) return Fail(err, 947, "not enough values");
  if (IndexColumnsTaken(pg, s.callerText))
    return Fail(err, 1408, "such column list already indexed");
  if (!s.rw.columnChanges.empty()) {
    int code = 0;
    std::string text;
    if (!CheckColumnChanges(pg, s.rw, st->sql, code, text)) return Fail(err, code, text);
  }
  // Text given to a CLOB column becomes a CLOB, as Oracle converts it.
  if (ConvertTextForClobs(pg, s.callerText, s.rw)) st->sql = s.rw.sql;
  // A change of a view of a join goes to the table whose rows the join keeps one for one.
  if (!s.rw.joinViewChecked && s.rw.block == RewrittenSql::NoBlock &&
      (st->stmtType == kUpdate || st->stmtType == kDelete || st->stmtType == kInsert)) {
    std::string changed, why;
    int code = 0;
    if (ChangeThroughJoinView(pg, st->sql, changed, code, why)) {
      s.rw.sql = st->sql = changed;
      s.rw.origin.assign(1, {0, 0});
    } else if (code != 0) {
      return Fail(err, code, why);
    }
    s.rw.joinViewChecked = true;
  }
  bool bracketed = false;
  if (Bracket(svc, err, pg, st, bracketed) != OCI_SUCCESS) return OCI_ERROR;
  ub4 done = 0;
  for (ub4 i = 0; i < iters; ++i) {
    const ub4 row = rowoff + i;
    Params p;
    if (BuildParams(err, s, row, p) != OCI_SUCCESS) {
      st->rowCount = done;
      return EndStatement(svc, err, pg, bracketed, done > 0, false) == OCI_SUCCESS ? OCI_ERROR
                                                                                   : OCI_ERROR;
    }
    PGresult* r = Run(pg, st->sql, p);
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      FailStatement(err, s, r, st->stmtType == kDelete, 0, pg);
      const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
      const bool tooLarge = state != nullptr && std::strcmp(state, "22001") == 0;
      PQclear(r);
      st->rowCount = done;
      // Only this row is undone; the rows before it stay done.
      EndStatement(svc, err, pg, bracketed, false, false);
      if (tooLarge && err != nullptr) {
        const std::string text =
            DescribeValueTooLarge(pg, st->sql, static_cast<int>(p.data.size()),
                                  [&](const std::string& sql) { return Run(pg, sql, p); });
        if (!text.empty()) {
          err->records.Clear();
          err->records.Add(kOraValueTooLarge, ToClient(OraMessage(kOraValueTooLarge, text)));
        }
      }
      return OCI_ERROR;
    }
    done += static_cast<ub4>(std::strtoul(s.rw.countInResult && PQntuples(r) == 1
                                              ? PQgetvalue(r, 0, PQnfields(r) - 1)
                                              : PQcmdTuples(r),
                                          nullptr, 10));
    sword rc = s.rw.returningInto.empty() ? OCI_SUCCESS : PlaceReturning(err, s, r, row);
    PQclear(r);
    if (rc != OCI_SUCCESS) {
      st->rowCount = done;
      EndStatement(svc, nullptr, pg, bracketed, true, false);
      return rc;
    }
    if (rollbackTo) bracketed = false;  // the caller's savepoint lies before ours
    if (bracketed && i + 1 < iters &&
        ExecSimple(err, pg,
                   (std::string(kStatementRelease) + "; " + kStatementSavepoint).c_str()) !=
            OCI_SUCCESS)
      return OCI_ERROR;
  }
  st->rowCount = done;
  if (s.rw.synonym) {
    // Values bound; the owners default to the current user and schema.
    const auto& syn = *s.rw.synonym;
    const char* values[] = {syn.owner.c_str(), syn.name.c_str(), syn.tableOwner.c_str(),
                            syn.tableName.c_str()};
    PGresult* r = PQexecParams(
        pg,
        "INSERT INTO qoci.synonyms VALUES (coalesce(nullif($1, ''), qoci.ora_user()), $2, "
        "coalesce(nullif($3, ''), qoci.ora_name(current_schema())), $4, NULL) "
        "ON CONFLICT (owner, synonym_name) DO UPDATE SET table_owner = EXCLUDED.table_owner, "
        "table_name = EXCLUDED.table_name",
        4, nullptr, values, nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) FailResult(err, r, false);
    PQclear(r);
    if (!ok) return OCI_ERROR;
  }
  if (s.rw.rowidFill) {
    std::string literal;
    for (char c : s.rw.rowidTable) literal += c == '\'' ? std::string("''") : std::string(1, c);
    const std::string fill = "ALTER TABLE " + s.rw.rowidTable +
                             " ADD COLUMN rowid varchar(18); UPDATE " + s.rw.rowidTable +
                             " SET rowid = qoci.base64('" + literal +
                             "'::regclass::oid::bigint, 6) || qoci.base64(1, 3) || "
                             "qoci.base64(pg_catalog.nextval('qoci.rowids') >> 16, 6) || "
                             "qoci.base64(pg_catalog.currval('qoci.rowids') & 65535, 3)";
    if (ExecSimple(err, pg, fill.c_str()) != OCI_SUCCESS) return OCI_ERROR;
  }
  // The new table's ROWID, and the unit of its text columns' lengths under the session's
  // NLS_LENGTH_SEMANTICS.
  if (!s.rw.rowidTable.empty()) {
    std::string literal;
    for (char c : s.rw.rowidTable) literal += c == '\'' ? std::string("''") : std::string(1, c);
    if (ExecSimple(err, pg,
                   ("CREATE TRIGGER qoci_rowid BEFORE INSERT OR UPDATE ON " + s.rw.rowidTable +
                    " FOR EACH ROW EXECUTE FUNCTION qoci.keep_rowid(); CREATE UNIQUE INDEX ON " +
                    s.rw.rowidTable + " (rowid); SELECT qoci.keep_length_semantics('" + literal +
                    "'::regclass)")
                       .c_str()) != OCI_SUCCESS)
      return OCI_ERROR;
  }
  // Declared sizes and REF types of the new table's columns. The names come from the statement
  // just run; the values travel bound.
  auto recordColumn = [&](const std::string& column, int size, const std::string* refType) {
    const std::string table = s.rw.rowidTable;
    const std::string sizeText = std::to_string(size);
    const std::string columnName = column.size() > 1 && column.front() == '"'
                                       ? column.substr(1, column.size() - 2)
                                       : LowerAscii(column);
    const char* values[] = {table.c_str(), columnName.c_str(), sizeText.c_str(),
                            refType != nullptr ? refType->c_str() : nullptr};
    PGresult* r = PQexecParams(pg,
                               "INSERT INTO qoci.column_sizes VALUES ($1::regclass, $2, "
                               "$3::integer, $4) ON CONFLICT (table_oid, column_name) DO UPDATE "
                               "SET size = EXCLUDED.size, ref_type = EXCLUDED.ref_type",
                               4, nullptr, values, nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) FailResult(err, r, false);
    PQclear(r);
    return ok;
  };
  for (const auto& [column, size] : s.rw.rawSizes)
    if (!recordColumn(column, size, nullptr)) return OCI_ERROR;
  for (const auto& [column, type] : s.rw.refTypes)
    if (!recordColumn(column, 8, &type)) return OCI_ERROR;
  if (!s.rw.lobTable.empty() &&
      ExecSimple(err, pg,
                 ("CREATE OR REPLACE TRIGGER qoci_free_lobs AFTER UPDATE OR DELETE ON " +
                  s.rw.lobTable + " FOR EACH ROW EXECUTE FUNCTION qoci.free_lobs()")
                     .c_str()) != OCI_SUCCESS)
    return OCI_ERROR;
  if (!s.rw.addedTo.empty()) {
    const char* values[] = {s.rw.addedTo.c_str()};
    PGresult* r = PQexecParams(pg, "SELECT qoci.rowid_last($1::regclass)", 1, nullptr, values,
                               nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) FailResult(err, r, false);
    PQclear(r);
    if (!ok) return OCI_ERROR;
  }
  // The table stands either way; without the kept texts the dictionary shows the server's.
  if (!s.rw.afterwards.empty() && PQtransactionStatus(pg) == PQTRANS_INTRANS) {
    // A record that cannot be kept must not take the statement's transaction with it.
    ExecSimple(nullptr, pg, "SAVEPOINT qoci_afterwards");
    if (ExecSimple(nullptr, pg, s.rw.afterwards.c_str()) != OCI_SUCCESS)
      ExecSimple(nullptr, pg, "ROLLBACK TO SAVEPOINT qoci_afterwards");
    ExecSimple(nullptr, pg, "RELEASE SAVEPOINT qoci_afterwards");
  } else if (!s.rw.afterwards.empty()) {
    ExecSimple(nullptr, pg, s.rw.afterwards.c_str());
  }
  if (!s.rw.droppedFunction.empty())
    ExecSimple(nullptr, pg, ("SELECT " + s.rw.droppedFunction).c_str());
  return EndStatement(svc, err, pg, bracketed, true, (mode & OCI_COMMIT_ON_SUCCESS) != 0);
}

// Runs a statement of the unit's transaction; false with the error recorded.
bool UnitStep(ErrorHandle* err, PGconn* pg, const std::string& sql, int n = 0,
              const char* const* values = nullptr, PGresult** keep = nullptr) {
  PGresult* r = PQexecParams(pg, sql.c_str(), n, nullptr, values, nullptr, nullptr, 0);
  const ExecStatusType status = PQresultStatus(r);
  const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  if (!ok && err != nullptr) FailResult(err, r, false);
  if (keep != nullptr && ok)
    *keep = r;
  else
    PQclear(r);
  return ok;
}

// CREATE OR REPLACE of a stored unit. A definition commits what came before, as on Oracle; a
// unit the server will not compile replaces the earlier one all the same and is kept as
// invalid, and the statement succeeds with a warning.
sword CreateUnit(SvcCtx* svc, Stmt* st, ErrorHandle* err, PGconn* pg) {
  const RewrittenSql& rw = st->state->rw;
  st->rowCount = 0;
  if (!svc->globalXid.empty())
    return Fail(err, 2089, "COMMIT is not allowed in a subordinate session");
  if (PQtransactionStatus(pg) == PQTRANS_INTRANS && ExecSimple(err, pg, "COMMIT") != OCI_SUCCESS)
    return OCI_ERROR;
  if (ExecSimple(err, pg, "BEGIN") != OCI_SUCCESS) return OCI_ERROR;
  auto fail = [&] {
    ExecSimple(nullptr, pg, "ROLLBACK");
    return OCI_ERROR;
  };
  if (rw.unitReplace) {
    // The schema name is stored as written (a quoted package keeps its case): it is quoted
    // before lookup, so that it never falls back to another schema's routines.
    const char* values[] = {rw.unitSchema.c_str(), rw.unitPgName.c_str()};
    PGresult* drops = nullptr;
    if (!UnitStep(err, pg,
                  "SELECT 'DROP ROUTINE ' || p.oid::regprocedure::text FROM pg_catalog.pg_proc p "
                  "WHERE p.pronamespace = coalesce(to_regnamespace(quote_ident(nullif($1, ''))), "
                  "to_regnamespace(current_schema())) AND ($2 = '' OR p.proname = $2 OR "
                  "p.proname = qoci.own_transaction_body($2::name)) "
                  "AND p.proname <> 'qoci_spec_init' AND NOT EXISTS (SELECT FROM "
                  "pg_catalog.pg_type t WHERE t.typnamespace = p.pronamespace AND t.typname = "
                  "p.proname AND t.typtype = 'd')",
                  2, values, &drops))
      return fail();
    for (int i = 0; i < PQntuples(drops); ++i)
      if (!UnitStep(err, pg, PQgetvalue(drops, i, 0))) {
        PQclear(drops);
        return fail();
      }
    PQclear(drops);
  }
  if (!UnitStep(err, pg, "SAVEPOINT qoci_unit")) return fail();
  // The compiling is the caller's work: a break held until now, or one that meets it, ends the
  // call with nothing made (never a unit kept as invalid for it).
  if (LetBreaksIn(svc, err) != OCI_SUCCESS) return fail();
  PGresult* r = PQexec(pg, st->sql.c_str());
  HoldBreaks(svc);
  const bool compiled =
      PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  const char* state = compiled ? nullptr : PQresultErrorField(r, PG_DIAG_SQLSTATE);
  if (state != nullptr && std::strcmp(state, "57014") == 0) {
    PQclear(r);
    Fail(err, kOraCancelled, "user requested cancel of current operation");
    return fail();
  }
  const std::string errors = compiled ? std::string() : CompileErrorText(r, st->sql, kUnitTag);
  PQclear(r);
  if (!compiled && !UnitStep(err, pg, "ROLLBACK TO SAVEPOINT qoci_unit")) return fail();
  const char* values[] = {rw.unitName.c_str(), rw.unitKind.c_str(), errors.c_str()};
  if (!UnitStep(err, pg,
                compiled ? "DELETE FROM qoci.invalid_units WHERE owner = upper(session_user::text) "
                           "AND name = $1 AND kind = $2"
                         : "INSERT INTO qoci.invalid_units (name, kind, errors) VALUES ($1, $2, "
                           "$3) ON CONFLICT (owner, name, kind) DO UPDATE SET errors = $3",
                compiled ? 2 : 3, values) ||
      ExecSimple(err, pg, "COMMIT") != OCI_SUCCESS)
    return fail();
  if (compiled) return OCI_SUCCESS;
  return Warn(err, 24344, "success with compilation error");
}

// Whether the rest of a block split at every mark compiles, asked before its first run.
bool StepCompiles(PGconn* pg, const BlockRoutine& rest) {
  const bool idle = PQtransactionStatus(pg) == PQTRANS_IDLE;
  if (ExecSimple(nullptr, pg, idle ? "BEGIN" : "SAVEPOINT qoci_rest") != OCI_SUCCESS) return false;
  const bool compiled = ExecSimple(nullptr, pg, rest.create.c_str()) == OCI_SUCCESS;
  if (idle) {
    ExecSimple(nullptr, pg, compiled ? "COMMIT" : "ROLLBACK");
  } else {
    if (!compiled) ExecSimple(nullptr, pg, "ROLLBACK TO SAVEPOINT qoci_rest");
    ExecSimple(nullptr, pg, "RELEASE SAVEPOINT qoci_rest");
  }
  return compiled;
}

// Whether the rest of a block parted inside its loops or IFs compiles: known before the first
// run ends the transaction, so that a block the parting cannot serve runs the other way.
bool RestCompiles(PGconn* pg, const std::string& rest, const std::vector<std::string>& types,
                  const std::vector<bool>& out) {
  const std::string ending = TransactionBlockBody(rest);
  return StepCompiles(pg, MakeBlockRoutine(ending.empty() ? rest : ending, types, out, true));
}

// The values a run of a block left where it stopped at a mark; empty where it ran to its end.
std::string CarriedValues(PGconn* pg) {
  PGresult* c = PQexec(pg, "SELECT pg_catalog.current_setting('qoci.carried', true)");
  const std::string values = PQresultStatus(c) == PGRES_TUPLES_OK && PQntuples(c) == 1
                                 ? PQgetvalue(c, 0, 0)
                                 : std::string();
  PQclear(c);
  return values;
}

// What a rollback leaves as it was in the session: its packages' variables and the sequences'
// values, as one text that changes where either does.
std::string LastingState(PGconn* pg) {
  PGresult* r = PQexec(
      pg,
      "SELECT coalesce((SELECT pg_catalog.md5(pg_catalog.string_agg(name || statement, ',' "
      "ORDER BY name)) FROM pg_catalog.pg_prepared_statements WHERE name LIKE 'qoci\\_pkg\\_%'), "
      "'') || '/' || (SELECT coalesce(pg_catalog.sum(last_value), 0) || ':' || "
      "pg_catalog.count(last_value) FROM pg_catalog.pg_sequences WHERE schemaname <> 'qoci')");
  const std::string state =
      PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 ? PQgetvalue(r, 0, 0) : "?";
  PQclear(r);
  return state;
}

// Whether the session's open transaction has only read: it has changed and locked nothing.
bool ReadOnlyTransaction(PGconn* pg) {
  PGresult* r = PQexec(pg, "SELECT pg_catalog.pg_current_xact_id_if_assigned() IS NULL");
  const bool readOnly = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 &&
                        std::strcmp(PQgetvalue(r, 0, 0), "t") == 0;
  PQclear(r);
  return readOnly;
}

sword ExecuteBlock(SvcCtx* svc, Stmt* st, ErrorHandle* err, PGconn* pg, ub4 iters, ub4 rowoff,
                   ub4 mode) {
  StmtState& s = *st->state;
  st->rowCount = 0;
  if (s.rw.block == RewrittenSql::NoOp) return OCI_SUCCESS;
  if (s.rw.block == RewrittenSql::Unit) return CreateUnit(svc, st, err, pg);
  BlockRoutine routine;
  std::string body = st->sql;
  std::string replay;  // the block run again once its first COMMIT or ROLLBACK was reached
  BlockParts parted;   // or the block run in two parts, before that and after it
  bool countWrites = false;
  bool stepping = false;  // or run again from each mark, as SplitAtEveryMark splits it
  BlockRoutine stepRest;
  if (s.rw.block == RewrittenSql::Plsql) {
    std::vector<std::string> types;
    std::vector<bool> out;
    for (const std::string& name : s.rw.names) {
      const Bind* b = FindBind(s, name);
      if (b == nullptr) return Fail(err, kOraNotAllBound, "not all variables bound");
      types.push_back(PlsqlParamType(b->refs.dty, b->maxarr > 0));
      out.push_back(std::find(s.rw.returningInto.begin(), s.rw.returningInto.end(), name) !=
                    s.rw.returningInto.end());
    }
    // A COMMIT or ROLLBACK the block starts with ends the work pending before it at once.
    if (svc->globalXid.empty() && s.rw.alternative.empty() && iters <= 1 &&
        PQtransactionStatus(pg) == PQTRANS_INTRANS) {
      std::string rest = body;
      const TransactionMark lead = LeadingTransactionEnd(rest);
      if (lead != TransactionMark::None && !ReadOnlyTransaction(pg)) {
        if (ExecSimple(err, pg, lead == TransactionMark::Commit ? "COMMIT" : "ROLLBACK") !=
            OCI_SUCCESS)
          return OCI_ERROR;
        body = rest;
      }
    }
    // Calls of procedures that run as transactions of their own: the block is split at each of
    // them and at each COMMIT and ROLLBACK, and the client carries every one out between the
    // runs. A block that cannot be split so runs as it is, and such a call in it is refused
    // where it is reached.
    if (svc->globalXid.empty() && iters <= 1) {
      std::string marked;
      const std::shared_ptr<Connection> own = LiveConnection(svc);
      const int calls =
          own && own->autonomous == pg ? 0 : AutonomousCallsMarked(err, pg, body, marked);
      if (calls < 0) return OCI_ERROR;
      if (calls > 0 && SplitAtEveryMark(marked, types.size(), parted)) {
        stepRest = MakeBlockRoutine(parted.rest, types, out);
        if (StepCompiles(pg, stepRest)) {
          stepping = true;
          routine = MakeBlockRoutine(parted.first, types, out);
        } else {
          parted = BlockParts();
        }
      }
    }
    // A block that commits or rolls back where it stands: when no work waits before it, the
    // server ends the transaction at the block's own COMMIT or ROLLBACK, and an error after it
    // undoes only what came after. What it does after the last it reaches (all of it where it
    // reaches none) stays pending unless the statement commits on success.
    std::string ending;
    if (!stepping && svc->globalXid.empty() && s.rw.alternative.empty() && iters <= 1) {
      body = CursorsHeldAcrossMarks(GuardedMarksMoved(body));
      ending = TransactionBlockBody(body);
    }
    if (!ending.empty() && PQtransactionStatus(pg) == PQTRANS_INTRANS) {
      // A transaction that has only read (its cursors are held) ends here. Inside one that
      // wrote or locked rows the block first runs up to its first COMMIT or ROLLBACK: one that
      // fails or ends before it leaves the work before it pending, as Oracle does. Where that
      // mark is a statement of the block's own, the part before it keeps its work and the
      // rest goes on after the mark from its values; elsewhere the part's work is undone, the
      // pending work ended as it asks, and the block runs again where its COMMITs and
      // ROLLBACKs are the server's own.
      if (ReadOnlyTransaction(pg)) ExecSimple(nullptr, pg, "COMMIT");
    }
    if (stepping) {
      // split at every mark above: neither parted nor run again
    } else if (PQtransactionStatus(pg) != PQTRANS_IDLE && !ending.empty() &&
               PartAtFirstEnd(body, types.size(), parted) &&
               (parted.marks.empty() || RestCompiles(pg, parted.rest, types, out))) {
      // parted at its first COMMIT or ROLLBACK: the part before it runs in the transaction
      routine = MakeBlockRoutine(parted.first, types, out);
    } else if (PQtransactionStatus(pg) != PQTRANS_IDLE && !ending.empty()) {
      replay = ending;
      routine = MakeBlockRoutine(FirstTransactionEndProbe(body), types, out);
    } else if (ending.empty()) {
      // Its marks end the session's transaction when it is done: it must have written
      // nothing after the last it reached where that transaction's tail should stay pending.
      countWrites = (mode & OCI_COMMIT_ON_SUCCESS) == 0 && svc->globalXid.empty() && iters <= 1;
      routine = MakeBlockRoutine(countWrites ? MarksCountingWrites(body) : body, types, out);
    } else {
      routine = MakeBlockRoutine(ending, types, out, true);
    }
  }
  // A block that only calls a procedure of its own transaction: the call is made alone.
  bool autonomousCall = false;
  if (s.rw.block == RewrittenSql::Call && svc->globalXid.empty() && iters <= 1 &&
      !s.rw.autonomousBlock) {
    std::string unused;
    const int calls = AutonomousCallsMarked(err, pg, st->sql + ";", unused);
    if (calls < 0) return OCI_ERROR;
    autonomousCall = calls > 0;
  }
  bool bracketed = false;
  if (routine.call.rfind("CALL ", 0) != 0 && Bracket(svc, err, pg, st, bracketed) != OCI_SUCCESS)
    return OCI_ERROR;
  if (routine.call.rfind("CALL ", 0) == 0 && LetBreaksIn(svc, err) != OCI_SUCCESS) return OCI_ERROR;
  // The block's RECORD types, each made once in the session (named by its fields).
  for (const std::string& type : s.rw.blockTypes) {
    const std::string name = type.substr(12, type.find(' ', 12) - 12);
    const std::string make = "DO $qoci_type$ BEGIN IF pg_catalog.to_regtype('" + name +
                             "') IS NULL THEN " + type + "; END IF; END $qoci_type$";
    if (ExecSimple(err, pg, make.c_str()) != OCI_SUCCESS) {
      EndStatement(svc, nullptr, pg, bracketed, false, false);
      return OCI_ERROR;
    }
  }
  if (!routine.create.empty()) {
    PGresult* r = PQexec(pg, routine.create.c_str());
    const bool compiled = PQresultStatus(r) == PGRES_COMMAND_OK;
    // A break that met the compiling ends the call as it ends the block's run.
    const char* state = compiled ? nullptr : PQresultErrorField(r, PG_DIAG_SQLSTATE);
    const bool broken = state != nullptr && std::strcmp(state, "57014") == 0;
    const std::string text =
        compiled || broken ? std::string() : CompileErrorText(r, routine.create, kBlockTag);
    if (broken) FailResult(err, r, false);
    PQclear(r);
    if (!compiled) {
      EndStatement(svc, nullptr, pg, bracketed, false, false);
      return broken ? OCI_ERROR : Fail(err, 6550, text);
    }
  }
  TakeTransactionMark(pg);
  // A block run again from its start must not take twice what no rollback gives back.
  const std::string lasting = replay.empty() ? std::string() : LastingState(pg);
  for (ub4 i = 0; i < std::max<ub4>(iters, 1); ++i) {
    const ub4 row = rowoff + i;
    Params p;
    if (BuildParams(err, s, row, p) != OCI_SUCCESS)
      return EndStatement(svc, err, pg, bracketed, false, false), OCI_ERROR;
    if (s.rw.block == RewrittenSql::OpenCursor) {
      Bind* b = FindBind(s, s.rw.cursorBind);
      Stmt* target = b == nullptr ? nullptr : CursorTarget(b->refs, row);
      if (target == nullptr) {
        EndStatement(svc, err, pg, bracketed, false, false);
        return Fail(err, kOraNotAllBound, "not all variables bound: no statement for the cursor");
      }
      if (!DeclareCursor(err, pg, s, p, target, st->sql, svc))
        return EndStatement(svc, err, pg, bracketed, false, false), OCI_ERROR;
      if (sb2* ind = b->refs.Ind(row)) *ind = 0;
      continue;
    }
    if (autonomousCall) {
      if (RunOnSecondBackend(svc, err, pg, st->sql, static_cast<int>(p.data.size()),
                             p.types.empty() ? nullptr : p.types.data(),
                             p.data.empty() ? nullptr : p.data.data(),
                             p.lengths.empty() ? nullptr : p.lengths.data(),
                             p.formats.empty() ? nullptr : p.formats.data()) != OCI_SUCCESS) {
        EndStatement(svc, nullptr, pg, bracketed, true, false);
        return OCI_ERROR;
      }
      continue;
    }
    const bool keepTail = (mode & OCI_COMMIT_ON_SUCCESS) == 0;
    auto call = [&] {
      return routine.call.rfind("CALL ", 0) == 0 && keepTail ? CallKeepingTail(pg, routine.call, p)
                                                             : Run(pg, routine.call, p);
    };
    PGresult* r = routine.call.empty() ? Run(pg, st->sql, p) : call();
    const char* failed = PQresultStatus(r) == PGRES_FATAL_ERROR
                             ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)
                             : nullptr;
    if (!replay.empty() && failed != nullptr &&
        (std::strcmp(failed, kReachedCommit) == 0 || std::strcmp(failed, kReachedRollback) == 0)) {
      // The block reached its first COMMIT or ROLLBACK: that ends the work pending before it.
      const bool commit = std::strcmp(failed, kReachedCommit) == 0;
      PQclear(r);
      EndStatement(svc, nullptr, pg, bracketed, false, false);
      bracketed = false;
      if (LastingState(pg) != lasting)
        return Fail(err, 3001,
                    "unimplemented feature: a COMMIT or ROLLBACK the block cannot go on after "
                    "(in a locking query's loop, among names declared twice), reached after the "
                    "block took a sequence's value or set a package's variable, inside pending "
                    "work");
      if (ExecSimple(err, pg, commit ? "COMMIT" : "ROLLBACK") != OCI_SUCCESS) return OCI_ERROR;
      routine = MakeBlockRoutine(replay, routine.types, routine.out, true);
      replay.clear();
      if (ExecSimple(err, pg, routine.create.c_str()) != OCI_SUCCESS) return OCI_ERROR;
      TakeTransactionMark(pg);
      if (LetBreaksIn(svc, err) != OCI_SUCCESS) return OCI_ERROR;
      r = call();
    }
    // Each mark a run reached: the client carries it out, and the rest goes on from it.
    while (stepping &&
           (PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK)) {
      const std::string values = CarriedValues(pg);
      if (values.empty()) break;
      PQclear(r);
      r = nullptr;
      const size_t n = std::strtoul(values.c_str() + 1, nullptr, 10);
      const TransactionMark reached =
          n == 0 || n > parted.marks.size() ? TransactionMark::None : parted.marks[n - 1];
      sword done = OCI_SUCCESS;
      if (reached == TransactionMark::None) {
        done = Fail(err, 3001, "unimplemented feature: the block's mark not found");
      } else if (reached == TransactionMark::Autonomous) {
        done = RunAutonomousCall(svc, err, pg);
      } else {
        done = EndStatement(svc, err, pg, bracketed, true, false);
        bracketed = false;
        if (done == OCI_SUCCESS)
          done = ExecSimple(err, pg, reached == TransactionMark::Commit ? "COMMIT" : "ROLLBACK");
        if (done == OCI_SUCCESS) done = Bracket(svc, err, pg, st, bracketed);
      }
      const char* value[] = {values.c_str()};
      if (done == OCI_SUCCESS) {
        PGresult* c = PQexecParams(pg, "SELECT pg_catalog.set_config('qoci.carried', $1, false)", 1,
                                   nullptr, value, nullptr, nullptr, 0);
        if (PQresultStatus(c) != PGRES_TUPLES_OK) done = FailResult(err, c, false);
        PQclear(c);
      }
      // made again each time: a ROLLBACK takes back a routine made in its transaction
      if (done == OCI_SUCCESS) done = ExecSimple(err, pg, stepRest.create.c_str());
      if (done != OCI_SUCCESS) {
        if (bracketed) {
          ExecSimple(nullptr, pg, kStatementRollbackTo);
          ExecSimple(nullptr, pg, kStatementRelease);
        }
        return OCI_ERROR;
      }
      TakeTransactionMark(pg);
      r = Run(pg, stepRest.call, p);
    }
    if (!stepping && parted.mark != TransactionMark::None &&
        (PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK)) {
      // The first part reached the mark where it left its variables' values: the mark ends
      // the work pending before the block with the part's own, and the rest goes on from them.
      const std::string values = CarriedValues(pg);
      if (!values.empty()) {
        // which of the block's marks it reached, where it has several: the first value
        TransactionMark reached = parted.mark;
        if (!parted.marks.empty()) {
          const size_t n = std::strtoul(values.c_str() + 1, nullptr, 10);
          if (n == 0 || n > parted.marks.size())
            return PQclear(r), EndStatement(svc, nullptr, pg, bracketed, false, false),
                   Fail(err, 3001, "unimplemented feature: the block's COMMIT not found");
          reached = parted.marks[n - 1];
        }
        PQclear(r);
        if (EndStatement(svc, err, pg, bracketed, true, false) != OCI_SUCCESS) return OCI_ERROR;
        bracketed = false;
        if (ExecSimple(err, pg, reached == TransactionMark::Commit ? "COMMIT" : "ROLLBACK") !=
            OCI_SUCCESS)
          return OCI_ERROR;
        const char* value[] = {values.c_str()};
        PGresult* c = PQexecParams(pg, "SELECT pg_catalog.set_config('qoci.carried', $1, false)", 1,
                                   nullptr, value, nullptr, nullptr, 0);
        const bool kept = PQresultStatus(c) == PGRES_TUPLES_OK;
        PQclear(c);
        if (!kept)
          return Fail(err, 3001,
                      "unimplemented feature: the block's values not carried past its COMMIT");
        std::string rest = TransactionBlockBody(parted.rest);
        routine =
            MakeBlockRoutine(rest.empty() ? parted.rest : rest, routine.types, routine.out, true);
        if (ExecSimple(err, pg, routine.create.c_str()) != OCI_SUCCESS) return OCI_ERROR;
        TakeTransactionMark(pg);
        r = call();
      }
    }
    if ((s.rw.block == RewrittenSql::Call || s.rw.block == RewrittenSql::Plsql) &&
        !s.rw.alternative.empty() && PQresultStatus(r) == PGRES_FATAL_ERROR &&
        std::strcmp(PQresultErrorField(r, PG_DIAG_SQLSTATE), "42809") == 0) {
      // A function, not a procedure: the block calls it for its effect.
      PQclear(r);
      ExecSimple(nullptr, pg, kStatementRollbackTo);
      if (routine.call.empty()) {
        r = Run(pg, s.rw.alternative, p);
      } else {
        routine = MakeBlockRoutine(s.rw.alternative, routine.types, routine.out);
        ExecSimple(nullptr, pg, routine.create.c_str());
        r = Run(pg, routine.call, p);
      }
    }
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      FailStatement(err, s, r, false, 0, pg);
      PQclear(r);
      EndStatement(svc, err, pg, bracketed, false, false);
      // A ROLLBACK the block reached before its error undid the whole transaction.
      if (TakeTransactionMark(pg) == TransactionMark::Rollback && svc->globalXid.empty())
        ExecSimple(nullptr, pg, "ROLLBACK");
      return OCI_ERROR;
    }
    sword rc = OCI_SUCCESS;
    if (s.rw.block == RewrittenSql::SelectInto && PQntuples(r) == 0)
      rc = Fail(err, 1403, "no data found");
    else if (s.rw.block == RewrittenSql::SelectInto && PQntuples(r) > 1)
      rc = Fail(err, 1422, "exact fetch returns more than requested number of rows");
    else if (!s.rw.returningInto.empty())
      rc = PlaceReturning(err, s, r, row);
    PQclear(r);
    if (rc != OCI_SUCCESS) {
      EndStatement(svc, nullptr, pg, bracketed, true, false);
      return rc;
    }
  }
  // The block's own COMMIT or ROLLBACK, the last it reached, ends the session's transaction.
  std::string writes;
  const TransactionMark mark = TakeTransactionMark(pg, &writes);
  if (countWrites && mark != TransactionMark::None && !writes.empty()) {
    PGresult* now = PQexec(pg, kTransactionWrites);
    const bool after = PQresultStatus(now) != PGRES_TUPLES_OK || PQntuples(now) != 1 ||
                       writes != PQgetvalue(now, 0, 0);
    PQclear(now);
    if (after) {
      // Oracle would leave that work pending and the rest ended: the server cannot part
      // them here, so the block is undone rather than ending its tail too.
      if (bracketed) {
        ExecSimple(nullptr, pg, kStatementRollbackTo);
        ExecSimple(nullptr, pg, kStatementRelease);
      }
      return Fail(err, 3001,
                  "unimplemented feature: work left pending after a COMMIT or ROLLBACK inside "
                  "a loop or a block of declarations that exception handlers guard, or with a "
                  "cursor open across it");
    }
  }
  if (mark != TransactionMark::None && !svc->globalXid.empty()) {
    EndStatement(svc, nullptr, pg, bracketed, false, false);
    return Fail(err, 2089, "COMMIT is not allowed in a subordinate session");
  }
  if (mark == TransactionMark::Rollback) {
    EndStatement(svc, nullptr, pg, bracketed, true, false);
    return ExecSimple(err, pg, "ROLLBACK");
  }
  return EndStatement(svc, err, pg, bracketed, true,
                      mark == TransactionMark::Commit || (mode & OCI_COMMIT_ON_SUCCESS) != 0);
}

// A block of its own transaction: run on the session's second backend, under the session's
// settings, apart from the session's transaction; work it leaves pending is undone with
// ORA-06519. Calls in it of procedures of their own transaction are refused where reached.
sword ExecuteAutonomousBlock(SvcCtx* svc, Stmt* st, ErrorHandle* err, Connection& conn, ub4 iters,
                             ub4 rowoff, ub4 mode) {
  if (!svc->globalXid.empty())
    return Fail(err, kOraUnimplemented,
                "unimplemented feature: an autonomous transaction inside a global transaction");
  PGconn* a = AutonomousBackend(svc, err, conn);
  if (a == nullptr) return OCI_ERROR;
  if (PQtransactionStatus(a) != PQTRANS_IDLE) ExecSimple(nullptr, a, "ROLLBACK");
  CarryState(conn.pg(), a, true);
  sword rc = ExecuteBlock(svc, st, err, a, iters, rowoff, mode & ~OCI_COMMIT_ON_SUCCESS);
  TakeTransactionMark(a);
  // its package variables and output lines are the session's
  CarryState(a, conn.pg(), false);
  // Work of the block's is a row it holds changed or locked in a table of the user's (the
  // block's routine, made in its transaction, is none).
  bool wrote = false;
  if (rc == OCI_SUCCESS && PQtransactionStatus(a) == PQTRANS_INTRANS) {
    PGresult* w = PQexec(
        a,
        "SELECT EXISTS (SELECT FROM pg_catalog.pg_locks l "
        "JOIN pg_catalog.pg_class c ON c.oid = l.relation "
        "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        "WHERE l.pid = pg_catalog.pg_backend_pid() AND l.locktype = 'relation' "
        "AND l.mode IN ('RowExclusiveLock', 'RowShareLock') AND c.relkind IN ('r', 'p') "
        "AND n.nspname NOT IN ('qoci', 'information_schema') AND n.nspname NOT LIKE 'pg\\_%')");
    wrote = PQresultStatus(w) != PGRES_TUPLES_OK || PQntuples(w) != 1 ||
            std::strcmp(PQgetvalue(w, 0, 0), "f") != 0;
    PQclear(w);
  }
  if (wrote) {
    ExecSimple(nullptr, a, "ROLLBACK");
    return Fail(err, kOraAutonomousPending,
                "active autonomous transaction detected and rolled back");
  }
  ExecSimple(nullptr, a, rc == OCI_SUCCESS ? "COMMIT" : "ROLLBACK");
  return rc;
}

Stmt* StatementOf(const void* stmtp) { return Get<Stmt>(stmtp, OCI_HTYPE_STMT); }

}  // namespace

void RowidDesc::Set(const std::string& value) {
  text = value;
  auto number = [&](size_t from, size_t width) {
    static const std::string kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    ub4 n = 0;
    for (size_t i = from; i < from + width && i < text.size(); ++i) {
      const size_t d = kDigits.find(text[i]);
      n = n * 64 + static_cast<ub4>(d == std::string::npos ? 0 : d);
    }
    return n;
  };
  object = number(0, 6);
  file = number(6, 3);
  block = number(9, 6);
  row = number(15, 3);
}

Stmt::Stmt(Env* e) : Handle(OCI_HTYPE_STMT, e), state(std::make_unique<StmtState>()) {}
Stmt::~Stmt() = default;

void Connection::SettleAhead() const {
  aheadSent_ = false;
  PGresult* rows = nullptr;
  PGresult* failed = nullptr;
  CollectFetch(conn_, aheadInTransaction_, rows, failed);
  StmtState* owner = aheadOwner_.exchange(nullptr);
  if (owner == nullptr) {
    PQclear(rows);
    PQclear(failed);
    return;
  }
  owner->ahead.on.reset();
  owner->ahead.rows = rows;
  owner->ahead.failed = failed;
  owner->ahead.from = 0;
}

StmtState::~StmtState() {
  if (auto conn = ahead.on.lock()) conn->ForgetAhead(this);
  DropAhead(*this);
  PQclear(transfer.rows);
  for (auto& b : binds) Unregister(b.get());
  for (auto& d : defines) Unregister(d.get());
  if (cursor.empty() || svc == nullptr || Lookup(svc) != svc) return;
  // Another thread may hold the service; then the cursor ends with the session.
  std::unique_lock guard(svc->lock, std::try_to_lock);
  if (!guard.owns_lock() || svc->server == nullptr) return;
  // A backend the server dropped took the cursor along: no logon to close it.
  if (std::shared_ptr<Connection> conn = LiveConnection(svc)) CloseCursor(conn->pg(), *this);
}

bool UsesStatementLayer(const Stmt* st) {
  const StmtState& s = *st->state;
  return !s.binds.empty() || !s.defines.empty() || s.rw.block != RewrittenSql::NoBlock ||
         s.transfer.active;
}

sword PrepareStatement(Stmt* st, ErrorHandle* err, const std::string& text) {
  StmtState& s = *st->state;
  for (auto& b : s.binds) Unregister(b.get());
  for (auto& d : s.defines) Unregister(d.get());
  EndTransfer(s);
  s.binds.clear();
  s.defines.clear();
  s.columns.clear();
  s.described = false;
  s.parseErrorOffset = 0;
  s.callerText = text;
  s.rollbackSegment = FirstWords(text, 5) == "SET TRANSACTION USE ROLLBACK SEGMENT";
  SqlRewriteError error{0, "", 0};
  if (!RewriteSql(text, s.rw, error)) {
    st->sql.clear();
    s.parseErrorOffset = static_cast<ub4>(error.offset);
    return Fail(err, error.code, error.text);
  }
  st->sql = s.rw.sql;
  return OCI_SUCCESS;
}

sword ExecuteStatement(SvcCtx* svc, Stmt* st, ErrorHandle* err, ub4 iters, ub4 rowoff, ub4 mode) {
  std::shared_ptr<Connection> conn;
  if (Connected(svc, err, conn) != OCI_SUCCESS) return OCI_ERROR;
  // A routine of its own transaction that the statement reaches asks for its call here.
  const AutonomousServing serving(svc, *conn, &st->state->rw);
  const CallBreaks breaks(svc);
  StmtState& s = *st->state;
  if (s.transfer.active && !s.transfer.in) {
    // The caller goes on with a dynamic fetch that its execute began.
    sword rc = Fetch(svc, st, err, conn->pg(), s.transfer.asked);
    if ((mode & OCI_EXACT_FETCH) && rc != OCI_NEED_DATA) CloseCursor(conn->pg(), s);
    return rc;
  }
  if (s.transfer.active && s.transfer.in) {
    iters = s.transfer.iters;
    rowoff = s.transfer.rowoff;
  }
  s.parseErrorOffset = 0;
  if (s.svc != nullptr && s.svc != svc && !s.cursor.empty()) s.cursor.clear();
  if (std::any_of(s.binds.begin(), s.binds.end(), [](auto& b) { return b->PieceWise(); })) {
    const sword rc = CollectInPieces(err, st, iters, rowoff, mode);
    if (rc != OCI_SUCCESS) return rc;
  }
  SqlRewriteError refused{0, "", 0};
  // SCOTT.EMP of a user whose objects are the shared schema's.
  if (ConvertOwnNames(conn->pg(), s.callerText, s.rw, refused)) st->sql = s.rw.sql;
  if (refused.code != 0) {
    s.parseErrorOffset = static_cast<ub4>(refused.offset);
    return Fail(err, refused.code, refused.text);
  }
  // The ROWID column of this library's tables takes no part in NATURAL JOIN, DISTINCT * or UNION.
  if (ConvertWithTableColumns(conn->pg(), s.callerText, s.rw, refused)) st->sql = s.rw.sql;
  if (refused.code != 0) {
    s.parseErrorOffset = static_cast<ub4>(refused.offset);
    return Fail(err, refused.code, refused.text);
  }
  // RUSSIAN sorts text by its NLSSORT keys; another linguistic sort is not had here, and a
  // statement that sorts text under one is refused by the sort's name rather than sorted
  // otherwise. The text the statement was prepared to is its own again under the binary sort.
  if (s.rw.textSort != 0) st->sql = s.rw.sql;
  if (s.rw.textSort != 0 && conn->sessionSort == "RUSSIAN") {
    std::string sorted;
    const int how = SortedByLanguage(conn->pg(), s.callerText, s.rw, conn->sessionSort, sorted);
    if (how == 2)
      return Fail(err, kOraUnimplemented, "unimplemented feature: NLS_SORT " + conn->sessionSort);
    if (how == 1) st->sql = sorted;
  } else if (s.rw.textSort != 0 && !conn->sessionSort.empty() &&
             SortsText(conn->pg(), s.callerText, s.rw)) {
    return Fail(err, kOraUnimplemented, "unimplemented feature: NLS_SORT " + conn->sessionSort);
  }
  if (s.rw.autonomousBlock && s.rw.block != RewrittenSql::NoBlock && !(mode & OCI_DESCRIBE_ONLY))
    return ExecuteAutonomousBlock(svc, st, err, *conn, iters, rowoff, mode);
  if (s.rw.block != RewrittenSql::NoBlock && !(mode & OCI_DESCRIBE_ONLY))
    return ExecuteBlock(svc, st, err, conn->pg(), iters, rowoff, mode);
  if (st->stmtType == kSelect) {
    const sword rc = ExecuteQuery(svc, st, err, conn->pg(), iters, rowoff, mode);
    if (!(mode & OCI_EXACT_FETCH)) FetchAhead(conn, st, iters, rc);
    return rc;
  }
  if (mode & OCI_DESCRIBE_ONLY) {
    s.columns.clear();
    s.described = true;
    return OCI_SUCCESS;
  }
  const sword rc = ExecuteDml(svc, st, err, conn->pg(), iters, rowoff, mode);
  if (rc == OCI_SUCCESS && s.rw.sessionSort) conn->sessionSort = SessionSort(conn->pg());
  return rc;
}

bool StatementAttrGet(Handle* h, void* attributep, ub4* sizep, ub4 attr, ErrorHandle* err,
                      sword& rc) {
  rc = OCI_SUCCESS;
  auto ub2Out = [&](ub2 v) {
    std::memcpy(attributep, &v, sizeof v);
    if (sizep != nullptr) *sizep = sizeof v;
  };
  auto ub4Out = [&](ub4 v) {
    std::memcpy(attributep, &v, sizeof v);
    if (sizep != nullptr) *sizep = sizeof v;
  };
  auto textOut = [&](const std::string& v) {
    *static_cast<const char**>(attributep) = v.c_str();
    if (sizep != nullptr) *sizep = static_cast<ub4>(v.size());
  };
  if (h->type == OCI_HTYPE_STMT) {
    auto* st = static_cast<Stmt*>(h);
    StmtState& s = *st->state;
    switch (attr) {
      case OCI_ATTR_PARAM_COUNT:
        if (!s.described) {
          rc = Fail(err, kOraNotExecuted, "the statement has not been executed or described");
          return true;
        }
        ub4Out(static_cast<ub4>(s.columns.size()));
        return true;
      case OCI_ATTR_SQLFNCODE: {
        static const ub2 kCodes[] = {0, 4, 5, 9, 3, 1, 12, 15, 0, 0};
        ub2Out(st->functionCode != 0 ? st->functionCode
               : st->stmtType < 10   ? kCodes[st->stmtType]
                                     : 0);
        return true;
      }
      case OCI_ATTR_PARSE_ERROR_OFFSET:
      case OCI_ATTR_ERROR_POSITION:
        // Read as a 16-bit value by some callers and 32-bit by others: a zeroed 32-bit slot
        // holds the same number either way.
        ub4Out(s.parseErrorOffset);
        return true;
      case OCI_ATTR_PREFETCH_ROWS:
      case OCI_ATTR_PREFETCH_MEMORY:
        ub4Out(0);
        return true;
      case OCI_ATTR_ROWID: {
        // The caller hands its ROWID descriptor in; it receives the last fetched row's.
        auto* rd = Get<RowidDesc>(attributep, OCI_DTYPE_ROWID);
        if (rd == nullptr) {
          rc = OCI_INVALID_HANDLE;
        } else if (s.lastRowid.empty()) {
          rc = Fail(err, 1410, "invalid ROWID");
        } else {
          rd->Set(s.lastRowid);
        }
        return true;
      }
      default:
        return false;
    }
  }
  if (h->type != OCI_DTYPE_PARAM) return false;
  const Column& c = static_cast<Param*>(h)->column;
  switch (attr) {
    case OCI_ATTR_DATA_SIZE:
      // Bytes in the client's set, as a multi-byte client counts a column of characters.
      ub2Out(c.type == SQLT_CHR || c.type == SQLT_AFC
                 ? static_cast<ub2>(std::min(int(c.size) * ClientMaxBytesPerChar(), 65535))
                 : c.size);
      return true;
    case OCI_ATTR_CHAR_SIZE:
      ub2Out(c.type == SQLT_CHR || c.type == SQLT_AFC ? c.size : 0);
      return true;
    case OCI_ATTR_DATA_TYPE:
      ub2Out(c.type);
      return true;
    case OCI_ATTR_DISP_SIZE:
      ub2Out(c.type == SQLT_NUM ? static_cast<ub2>(c.precision ? c.precision + 2 : 40) : c.size);
      return true;
    case OCI_ATTR_NAME:
      textOut(c.name);
      return true;
    case OCI_ATTR_PRECISION: {
      const sb2 v = c.precision;
      std::memcpy(attributep, &v, sizeof v);
      if (sizep != nullptr) *sizep = sizeof v;
      return true;
    }
    case OCI_ATTR_SCALE:
      *static_cast<sb1*>(attributep) = c.scale;
      if (sizep != nullptr) *sizep = 1;
      return true;
    case OCI_ATTR_IS_NULL:
      *static_cast<ub1*>(attributep) = c.nullable;
      if (sizep != nullptr) *sizep = 1;
      return true;
    case OCI_ATTR_TYPE_NAME:
      textOut(c.typeName);
      return true;
    case OCI_ATTR_SCHEMA_NAME:
      textOut(c.schema);
      return true;
    case OCI_ATTR_REF_TDO:
      if (!c.objectType) {
        rc = Fail(err, 24328, "illegal attribute value: the column is not an object");
        return true;
      }
      *static_cast<void**>(attributep) = TypeRefFor(c.objectType);
      if (sizep != nullptr) *sizep = sizeof(void*);
      return true;
    default:
      return false;
  }
}

bool StatementAttrSet(Handle* h, ub4 attr, sword& rc) {
  rc = OCI_SUCCESS;
  // Rows come one array per round trip whatever the prefetch asks for.
  return h->type == OCI_HTYPE_STMT &&
         (attr == OCI_ATTR_PREFETCH_ROWS || attr == OCI_ATTR_PREFETCH_MEMORY);
}

}  // namespace qoci

using namespace qoci;

namespace {

std::string PlaceholderName(const OraText* p, sb4 len) {
  if (p == nullptr || len == 0) return {};
  // The direct set gives -1: the name ends at its terminating zero.
  if (len < 0) len = static_cast<sb4>(std::strlen(reinterpret_cast<const char*>(p)));
  std::string name = FromClient(reinterpret_cast<const char*>(p), static_cast<size_t>(len));
  if (!name.empty() && name[0] == ':') name.erase(0, 1);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    return name.substr(1, name.size() - 2);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

sword MakeBind(Stmt* st, ErrorHandle* err, const std::string& name, OCIBind** bindp, dvoid* valuep,
               sb4 value_sz, ub2 dty, dvoid* indp, ub2* alenp, ub2* rcodep, ub4 maxarr_len,
               ub4* curelep, ub4 mode) {
  StmtState& s = *st->state;
  const auto& names = s.rw.names;
  const auto& into = s.rw.returningInto;
  if (std::find(names.begin(), names.end(), name) == names.end() &&
      std::find(into.begin(), into.end(), name) == into.end() && name != s.rw.cursorBind)
    return Fail(err, kOraBadBindName, "illegal variable name/number");
  Bind* b = FindBind(s, name);
  if (b == nullptr) {
    s.binds.push_back(std::make_unique<Bind>(st->env, st));
    b = s.binds.back().get();
    b->name = name;
    Register(b);
  }
  b->refs = ArrayRefs{valuep, value_sz, dty, indp, alenp, rcodep, 0, 0, 0, 0, mode};
  b->maxarr = maxarr_len;
  b->curele = curelep;
  if (bindp != nullptr) *bindp = reinterpret_cast<OCIBind*>(b);
  return OCI_SUCCESS;
}

}  // namespace

QOCI_EXPORT sword OCIBindByName(OCIStmt* stmtp, OCIBind** bindp, OCIError* errhp,
                                const OraText* placeholder, sb4 placeh_len, dvoid* valuep,
                                sb4 value_sz, ub2 dty, dvoid* indp, ub2* alenp, ub2* rcodep,
                                ub4 maxarr_len, ub4* curelep, ub4 mode) {
  Stmt* st = StatementOf(stmtp);
  ErrorHandle* err = GetError(errhp);
  if (st == nullptr || err == nullptr) return OCI_INVALID_HANDLE;
  err->records.Clear();
  return MakeBind(st, err, PlaceholderName(placeholder, placeh_len), bindp, valuep, value_sz, dty,
                  indp, alenp, rcodep, maxarr_len, curelep, mode);
}

QOCI_EXPORT sword OCIBindByPos(OCIStmt* stmtp, OCIBind** bindp, OCIError* errhp, ub4 position,
                               dvoid* valuep, sb4 value_sz, ub2 dty, dvoid* indp, ub2* alenp,
                               ub2* rcodep, ub4 maxarr_len, ub4* curelep, ub4 mode) {
  Stmt* st = StatementOf(stmtp);
  ErrorHandle* err = GetError(errhp);
  if (st == nullptr || err == nullptr) return OCI_INVALID_HANDLE;
  err->records.Clear();
  const RewrittenSql& rw = st->state->rw;
  // The cursor placeholder of "begin open :c for …; end;" leads the block's text, but the
  // rewritten statement does not use it: it counts as the first position all the same.
  std::vector<std::string> names;
  if (!rw.cursorBind.empty() &&
      std::find(rw.names.begin(), rw.names.end(), rw.cursorBind) == rw.names.end())
    names.push_back(rw.cursorBind);
  const std::vector<std::string> unique = rw.BindNames();
  names.insert(names.end(), unique.begin(), unique.end());
  const auto& into = rw.returningInto;
  std::string name;
  if (position >= 1 && position <= names.size())
    name = names[position - 1];
  else if (position > names.size() && position - names.size() <= into.size())
    name = into[position - names.size() - 1];
  else
    return Fail(err, kOraBadBindName, "illegal variable name/number");
  return MakeBind(st, err, name, bindp, valuep, value_sz, dty, indp, alenp, rcodep, maxarr_len,
                  curelep, mode);
}

QOCI_EXPORT sword OCIBindArrayOfStruct(OCIBind* bindp, OCIError* errhp, ub4 pvskip, ub4 indskip,
                                       ub4 alskip, ub4 rcskip) {
  auto* b = Get<Bind>(bindp, OCI_HTYPE_BIND);
  if (b == nullptr || GetError(errhp) == nullptr) return OCI_INVALID_HANDLE;
  b->refs.SetSkips(pvskip, indskip, alskip, rcskip);
  return OCI_SUCCESS;
}

QOCI_EXPORT sword OCIDefineByPos(OCIStmt* stmtp, OCIDefine** defnp, OCIError* errhp, ub4 position,
                                 dvoid* valuep, sb4 value_sz, ub2 dty, dvoid* indp, ub2* rlenp,
                                 ub2* rcodep, ub4 mode) {
  Stmt* st = StatementOf(stmtp);
  ErrorHandle* err = GetError(errhp);
  if (st == nullptr || err == nullptr) return OCI_INVALID_HANDLE;
  err->records.Clear();
  if (position == 0) return Fail(err, kOraBadBindName, "illegal variable name/number");
  StmtState& s = *st->state;
  Define* d = nullptr;
  for (auto& existing : s.defines)
    if (existing->position == position) d = existing.get();
  if (d == nullptr) {
    s.defines.push_back(std::make_unique<Define>(st->env, st));
    d = s.defines.back().get();
    d->position = position;
    Register(d);
  }
  d->refs = ArrayRefs{valuep, value_sz, dty, indp, rlenp, rcodep, 0, 0, 0, 0, mode};
  if (defnp != nullptr) *defnp = reinterpret_cast<OCIDefine*>(d);
  return OCI_SUCCESS;
}

QOCI_EXPORT sword OCIDefineArrayOfStruct(OCIDefine* defnp, OCIError* errhp, ub4 pvskip, ub4 indskip,
                                         ub4 rlskip, ub4 rcskip) {
  auto* d = Get<Define>(defnp, OCI_HTYPE_DEFINE);
  if (d == nullptr || GetError(errhp) == nullptr) return OCI_INVALID_HANDLE;
  d->refs.SetSkips(pvskip, indskip, rlskip, rcskip);
  return OCI_SUCCESS;
}

QOCI_EXPORT sword OCIStmtFetch(OCIStmt* stmtp, OCIError* errhp, ub4 nrows, ub2, ub4) {
  Stmt* st = StatementOf(stmtp);
  ErrorHandle* err = GetError(errhp);
  if (st == nullptr || err == nullptr) return OCI_INVALID_HANDLE;
  err->records.Clear();
  SvcCtx* svc = st->state->svc;
  if (st->state->cursor.empty() || svc == nullptr || Lookup(svc) != svc)
    return Fail(err, kOraFetchOutOfSequence, "fetch out of sequence");
  return OnService(svc, errhp, [&](SvcCtx* s, ErrorHandle* e) -> sword {
    std::shared_ptr<Connection> conn;
    if (nrows == 0 && !st->state->transfer.active) {
      // Cancelling is no reason to log on: a backend the server dropped took the cursor along.
      conn = LiveConnection(s);
      if (!conn) {
        DropAhead(*st->state);
        st->state->cursor.clear();
        return OCI_SUCCESS;
      }
      return Fetch(s, st, e, conn->pg(), 0);
    }
    if (Connected(s, e, conn) != OCI_SUCCESS) return OCI_ERROR;
    // a function of its own transaction in the query asks for its call as the rows come
    const AutonomousServing serving(s, *conn);
    const sword rc = Fetch(s, st, e, conn->pg(), nrows);
    FetchAhead(conn, st, nrows, rc);
    return rc;
  });
}

QOCI_EXPORT sword OCIParamGet(const dvoid* hndlp, ub4 htype, OCIError* errhp, dvoid** parmdpp,
                              ub4 pos) {
  ErrorHandle* err = GetError(errhp);
  if (err != nullptr && parmdpp != nullptr && htype == OCI_DTYPE_PARAM) {
    err->records.Clear();
    return ObjectParamGet(Lookup(hndlp), err, parmdpp, pos);
  }
  Stmt* st = StatementOf(hndlp);
  if (err == nullptr || parmdpp == nullptr || htype != OCI_HTYPE_STMT || st == nullptr)
    return OCI_INVALID_HANDLE;
  err->records.Clear();
  StmtState& s = *st->state;
  if (!s.described)
    return Fail(err, kOraNotExecuted, "the statement has not been executed or described");
  if (pos < 1 || pos > s.columns.size()) return Fail(err, 24334, "no descriptor for this position");
  if (!s.declaredTypesRead && s.svc != nullptr && Lookup(s.svc) == s.svc) {
    std::lock_guard guard(s.svc->lock);
    std::shared_ptr<Connection> conn;
    if (Connected(s.svc, err, conn) == OCI_SUCCESS && conn) ReadDeclaredTypes(conn->pg(), s);
  }
  // The caller frees the descriptor, as with any other; the environment frees what it leaves.
  auto* p = new Param(st->env, s.columns[pos - 1]);
  AddChild(st->env, p);
  Register(p);
  *parmdpp = p;
  return OCI_SUCCESS;
}

QOCI_EXPORT sword OCIResultSetToStmt(dvoid* rsetdp, OCIError* errhp) {
  // Cursor binds and columns already hold statement handles.
  if (StatementOf(rsetdp) == nullptr || GetError(errhp) == nullptr) return OCI_INVALID_HANDLE;
  return OCI_SUCCESS;
}

namespace {

// Objects, references and collections travel through the caller's arrays of pointers.
sword ObjectArrays(std::shared_ptr<ObjectSlots>& slots, ub2 dty, ErrorHandle* err,
                   const OCIType* type, dvoid** pgvpp, dvoid** indpp) {
  if (dty != SQLT_NTY && dty != SQLT_REF)
    return Fail(err, 21560, "only object and reference binds and defines take a type");
  auto t = TypeOf(type);
  if (dty == SQLT_NTY && !t) return Fail(err, 21560, "a type descriptor is needed for an object");
  slots = std::make_shared<ObjectSlots>();
  slots->type = t;
  slots->values = pgvpp;
  slots->inds = indpp;
  return OCI_SUCCESS;
}

}  // namespace

QOCI_EXPORT sword OCIBindObject(OCIBind* bindp, OCIError* errhp, const OCIType* type, dvoid** pgvpp,
                                ub4*, dvoid** indpp, ub4*) {
  auto* b = Get<Bind>(bindp, OCI_HTYPE_BIND);
  ErrorHandle* err = GetError(errhp);
  if (b == nullptr || err == nullptr || pgvpp == nullptr) return OCI_INVALID_HANDLE;
  err->records.Clear();
  return ObjectArrays(b->objects, b->refs.dty, err, type, pgvpp, indpp);
}

QOCI_EXPORT sword OCIDefineObject(OCIDefine* defnp, OCIError* errhp, const OCIType* type,
                                  dvoid** pgvpp, ub4*, dvoid** indpp, ub4*) {
  auto* d = Get<Define>(defnp, OCI_HTYPE_DEFINE);
  ErrorHandle* err = GetError(errhp);
  if (d == nullptr || err == nullptr || pgvpp == nullptr) return OCI_INVALID_HANDLE;
  err->records.Clear();
  return ObjectArrays(d->objects, d->refs.dty, err, type, pgvpp, indpp);
}
