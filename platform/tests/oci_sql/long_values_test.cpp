// LONG values in pieces: data at execute inward, dynamic fetch outward, and the define
// callback the direct set uses.
#include <cstring>

#include "platform/tests/oci_sql/statement_fixture.h"

namespace qoci_test {
namespace {

class OciPieces : public OciSqlTest {
 protected:
  void SetUp() override {
    OciSqlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    static int n = 0;
    t = "longs" + std::to_string(++n);
    ASSERT_EQ(Run("create table " + t + " (id number(4), body long)"), OCI_SUCCESS) << Text();
    for (size_t i = 0; i < value.size(); ++i) value[i] = static_cast<char>('a' + i % 26);
  }
  std::string t;
  std::string value = std::string(10000, ' ');
};

// What a define callback is given and hands back: one 4000-byte buffer used again each time.
struct Collector {
  std::string value;
  std::vector<ub4> pieces;
  char buf[4000];
  ub4 len = 0;
  sb2 ind = 0;
  ub2 rcode = 0;
  bool pending = false;
  void Take() {
    if (pending) {
      value.append(buf, len);
      pieces.push_back(len);
    }
    pending = false;
  }
};

sb4 DefineCallback(dvoid* ctx, OCIDefine*, ub4, dvoid** bufp, ub4** alenp, ub1*, dvoid** indp,
                   ub2** rcodep) {
  auto* c = static_cast<Collector*>(ctx);
  c->Take();
  c->len = sizeof c->buf;
  c->pending = true;
  *bufp = c->buf;
  *alenp = &c->len;
  *indp = &c->ind;
  *rcodep = &c->rcode;
  return OCI_CONTINUE;
}

TEST_F(OciPieces, LongValueWrittenAndFetchedInPieces) {
  OCIStmt* ins = Prepare("insert into " + t + " values (1, :B)");
  OCIBind* b = nullptr;
  ASSERT_EQ(sql.OCIBindByName(ins, &b, err, reinterpret_cast<const OraText*>(":B"), 2, nullptr,
                              0x7fffffff, SQLT_LNG, nullptr, nullptr, nullptr, 0, nullptr,
                              OCI_DATA_AT_EXEC),
            OCI_SUCCESS);
  const ub1 codes[] = {OCI_FIRST_PIECE, OCI_NEXT_PIECE, OCI_LAST_PIECE};
  const size_t sizes[] = {4000, 4000, 2000};
  size_t offset = 0;
  ub4 pieceLen = 0;  // read by the library at the next execute
  sb2 pieceInd = 0;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(api.OCIStmtExecute(c.svc, ins, err, 1, 0, nullptr, nullptr, 0), OCI_NEED_DATA)
        << Text();
    dvoid* h = nullptr;
    ub4 type = 0, iter = 9, idx = 0;
    ub1 inout = 0, piece = 0;
    ASSERT_EQ(sql.OCIStmtGetPieceInfo(ins, err, &h, &type, &inout, &iter, &idx, &piece),
              OCI_SUCCESS);
    EXPECT_EQ(h, b);
    EXPECT_EQ(type, static_cast<ub4>(OCI_HTYPE_BIND));
    EXPECT_EQ(inout, 1);
    EXPECT_EQ(iter, 0u);
    EXPECT_EQ(piece, i == 0 ? OCI_FIRST_PIECE : OCI_NEXT_PIECE);
    pieceLen = static_cast<ub4>(sizes[i]);
    ASSERT_EQ(sql.OCIStmtSetPieceInfo(h, type, err, value.data() + offset, &pieceLen, codes[i],
                                      &pieceInd, nullptr),
              OCI_SUCCESS);
    offset += sizes[i];
  }
  ASSERT_EQ(api.OCIStmtExecute(c.svc, ins, err, 1, 0, nullptr, nullptr, OCI_COMMIT_ON_SUCCESS),
            OCI_SUCCESS)
      << Text();
  EXPECT_EQ(Psql("select length(body), md5(body) = md5('" + value + "') from " + t),
            Rows{"10000|t"});

  // Dynamic fetch through 4000-byte pieces: 4000, 4000, 2000.
  OCIStmt* sel = Prepare("select id, body from " + t);
  sb4 id = 0;
  OCIDefine* d = nullptr;
  OCIDefine* longDefine = nullptr;
  sql.OCIDefineByPos(sel, &d, err, 1, &id, sizeof id, SQLT_INT, nullptr, nullptr, nullptr, 0);
  sql.OCIDefineByPos(sel, &longDefine, err, 2, nullptr, 0x7fffffff, SQLT_LNG, nullptr, nullptr,
                     nullptr, OCI_DYNAMIC_FETCH);
  std::string got;
  std::vector<ub4> pieces;
  char buf[4000];
  ub4 len = 0;
  sb2 ind = 0;
  sword rc = api.OCIStmtExecute(c.svc, sel, err, 1, 0, nullptr, nullptr, 0);
  bool first = true;
  while (rc == OCI_NEED_DATA) {
    if (!first) {
      got.append(buf, len);
      pieces.push_back(len);
    }
    first = false;
    dvoid* h = nullptr;
    ub4 type = 0, iter = 0, idx = 0;
    ub1 inout = 0, piece = 0;
    ASSERT_EQ(sql.OCIStmtGetPieceInfo(sel, err, &h, &type, &inout, &iter, &idx, &piece),
              OCI_SUCCESS);
    EXPECT_EQ(h, longDefine);
    EXPECT_EQ(inout, 2);
    len = sizeof buf;
    ASSERT_EQ(sql.OCIStmtSetPieceInfo(h, type, err, buf, &len, piece, &ind, nullptr), OCI_SUCCESS);
    rc = api.OCIStmtExecute(c.svc, sel, err, 1, 0, nullptr, nullptr, 0);
  }
  ASSERT_EQ(rc, OCI_SUCCESS) << Text();
  got.append(buf, len);
  pieces.push_back(len);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(pieces, (std::vector<ub4>{4000, 4000, 2000}));
  EXPECT_EQ(got, value);

  // The callback form asks for each piece itself; no 99 reaches the caller.
  OCIStmt* again = Prepare("select body from " + t);
  sql.OCIDefineByPos(again, &longDefine, err, 1, nullptr, 0x7fffffff, SQLT_LNG, nullptr, nullptr,
                     nullptr, OCI_DYNAMIC_FETCH);
  Collector collector;
  auto* defineDynamic =
      reinterpret_cast<OCIDefineDynamic_fn*>(dlsym(api.library, "OCIDefineDynamic"));
  ASSERT_EQ(defineDynamic(longDefine, err, &collector, DefineCallback), OCI_SUCCESS);
  ASSERT_EQ(api.OCIStmtExecute(c.svc, again, err, 1, 0, nullptr, nullptr, 0), OCI_SUCCESS)
      << Text();
  collector.Take();
  EXPECT_EQ(collector.pieces, (std::vector<ub4>{4000, 4000, 2000}));
  EXPECT_EQ(collector.value, value);
}

// An interval fetched in pieces (a LONG-style define, as a data set reads a VARCHAR2(4000) it
// does not take as a string) reads as the same define reads it whole: in Oracle's words, with
// its column's digits, never in the server's ("2 years 3 mons", "-1 days -02:00:00").
TEST_F(OciPieces, IntervalsReadInPiecesAsTheyReadWhole) {
  const std::string spans = t + "_spans";
  ASSERT_EQ(Run("create table " + spans +
                " (id number(2), ds interval day(3) to second(2), ym interval year to month)"),
            OCI_SUCCESS)
      << Text();
  for (const char* row : {"1, INTERVAL '-1 02:00:00' DAY TO SECOND, INTERVAL '2-3' YEAR TO MONTH",
                          "2, INTERVAL '99 23:59:59.99' DAY TO SECOND, INTERVAL '-2-3' YEAR TO MONTH",
                          "3, INTERVAL '0 0:0:0' DAY TO SECOND, INTERVAL '0-0' YEAR TO MONTH",
                          "4, NULL, NULL"})
    ASSERT_EQ(Run("insert into " + spans + " values (" + row + ")"), OCI_SUCCESS) << Text();
  // Every column but the first read through define callbacks, one row a fetch.
  const auto inPieces = [&](const std::string& text) {
    Rows rows;
    OCIStmt* st = Prepare(text);
    EXPECT_EQ(api.OCIStmtExecute(c.svc, st, err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
        << Text();
    auto* defineDynamic =
        reinterpret_cast<OCIDefineDynamic_fn*>(dlsym(api.library, "OCIDefineDynamic"));
    Collector cells[2];
    sb4 id = 0;
    OCIDefine* d = nullptr;
    sql.OCIDefineByPos(st, &d, err, 1, &id, sizeof id, SQLT_INT, nullptr, nullptr, nullptr, 0);
    for (ub4 i = 0; i < 2; ++i) {
      OCIDefine* piece = nullptr;
      sql.OCIDefineByPos(st, &piece, err, i + 2, nullptr, 0x7fffffff, SQLT_LNG, nullptr, nullptr,
                         nullptr, OCI_DYNAMIC_FETCH);
      EXPECT_EQ(defineDynamic(piece, err, &cells[i], DefineCallback), OCI_SUCCESS);
    }
    for (;;) {
      for (Collector& cell : cells) cell = Collector{};
      const sword rc = sql.OCIStmtFetch(st, err, 1, OCI_FETCH_NEXT, OCI_DEFAULT);
      if (rc != OCI_SUCCESS) {
        EXPECT_EQ(rc, OCI_NO_DATA) << Text();
        break;
      }
      std::string line = std::to_string(id);
      for (Collector& cell : cells) {
        cell.Take();
        line += "|" + (cell.ind == -1 ? std::string("NULL") : cell.value);
      }
      rows.push_back(line);
    }
    return rows;
  };
  const std::string table = "select id, ds, ym from " + spans + " order by id";
  const Rows expected{"1|-001 02:00:00.00|+02-03", "2|+099 23:59:59.99|-02-03",
                      "3|+000 00:00:00.00|+00-00", "4|NULL|NULL"};
  EXPECT_EQ(inPieces(table), expected);
  Rows whole = Query(table);
  for (std::string& row : whole)
    if (row == "4||") row = "4|NULL|NULL";
  EXPECT_EQ(whole, expected);
  const std::string literals =
      "select 1, INTERVAL '-1 02:00:00' DAY TO SECOND, INTERVAL '2-3' YEAR TO MONTH from dual";
  EXPECT_EQ(inPieces(literals), (Rows{"1|-01 02:00:00.000000|+02-03"}));
  EXPECT_EQ(Query(literals), (Rows{"1|-01 02:00:00.000000|+02-03"}));
}

sb4 OutBindCallback(dvoid* ctx, OCIBind*, ub4, ub4, dvoid** bufp, ub4** alenp, ub1*, dvoid** indp,
                    ub2** rcodep) {
  return DefineCallback(ctx, nullptr, 0, bufp, alenp, nullptr, indp, rcodep);
}

TEST_F(OciPieces, OutBindCallbackTakesAReturnedLongInPieces) {
  Server()->Exec("insert into " + t + " values (1, '" + value + "'), (2, null)", "orcl");
  struct Case {
    int id;
    std::vector<ub4> pieces;
    sb2 ind;
  } cases[] = {{1, {4000, 4000, 2000}, 0}, {2, {}, -1}};
  auto* bindDynamic = reinterpret_cast<OCIBindDynamic_fn*>(dlsym(api.library, "OCIBindDynamic"));
  for (const Case& c0 : cases) {
    SCOPED_TRACE(c0.id);
    OCIStmt* upd = Prepare("update " + t + " set id = id where id = " + std::to_string(c0.id) +
                           " returning body into :B");
    OCIBind* b = nullptr;
    ASSERT_EQ(sql.OCIBindByName(upd, &b, err, reinterpret_cast<const OraText*>(":B"), 2, nullptr,
                                0x7fffffff, SQLT_LNG, nullptr, nullptr, nullptr, 0, nullptr,
                                OCI_DATA_AT_EXEC),
              OCI_SUCCESS);
    Collector collector;
    collector.ind = 5;
    ASSERT_EQ(bindDynamic(b, err, nullptr, nullptr, &collector, OutBindCallback), OCI_SUCCESS);
    ASSERT_EQ(api.OCIStmtExecute(c.svc, upd, err, 1, 0, nullptr, nullptr, 0), OCI_SUCCESS)
        << Text();
    collector.Take();
    EXPECT_EQ(collector.ind, c0.ind);
    if (c0.ind == 0) {
      EXPECT_EQ(collector.pieces, c0.pieces);
      EXPECT_EQ(collector.value, value);
    }
  }
}

// Clients from 8.1.6 on give the start of their indicator and return-code arrays and read the
// entry of the iteration: a NULL on a later row must land in that row's entry.
TEST_F(OciPieces, PieceIndicatorsAreIndexedByIteration) {
  OCIStmt* ins = Prepare("insert into " + t + " values (:ID, :B)");
  sb4 ids[2] = {1, 2};
  OCIBind* idBind = nullptr;
  OCIBind* b = nullptr;
  ASSERT_EQ(
      sql.OCIBindByName(ins, &idBind, err, reinterpret_cast<const OraText*>(":ID"), 3, ids,
                        sizeof(sb4), SQLT_INT, nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT),
      OCI_SUCCESS);
  ASSERT_EQ(sql.OCIBindByName(ins, &b, err, reinterpret_cast<const OraText*>(":B"), 2, nullptr,
                              0x7fffffff, SQLT_LNG, nullptr, nullptr, nullptr, 0, nullptr,
                              OCI_DATA_AT_EXEC),
            OCI_SUCCESS);
  sb2 inds[2] = {0, -1};  // row 2 is NULL although its buffer holds bytes
  ub2 rcodes[2] = {0, 0};
  const std::string junk = "junk";
  ub4 pieceLen = 0;
  sword rc = api.OCIStmtExecute(c.svc, ins, err, 2, 0, nullptr, nullptr, OCI_COMMIT_ON_SUCCESS);
  std::vector<ub4> iterations;
  while (rc == OCI_NEED_DATA) {
    dvoid* h = nullptr;
    ub4 type = 0, iter = 0, idx = 0;
    ub1 inout = 0, piece = 0;
    ASSERT_EQ(sql.OCIStmtGetPieceInfo(ins, err, &h, &type, &inout, &iter, &idx, &piece),
              OCI_SUCCESS);
    ASSERT_LT(iter, 2u);
    iterations.push_back(iter);
    pieceLen = iter == 0 ? static_cast<ub4>(value.size()) : static_cast<ub4>(junk.size());
    ASSERT_EQ(sql.OCIStmtSetPieceInfo(h, type, err, iter == 0 ? value.data() : junk.data(),
                                      &pieceLen, OCI_LAST_PIECE, inds, rcodes),
              OCI_SUCCESS);
    rc = api.OCIStmtExecute(c.svc, ins, err, 2, 0, nullptr, nullptr, OCI_COMMIT_ON_SUCCESS);
  }
  ASSERT_EQ(rc, OCI_SUCCESS) << Text();
  EXPECT_EQ(iterations, (std::vector<ub4>{0, 1}));
  EXPECT_EQ(Psql("select id, length(body) from " + t + " order by id"), (Rows{"1|10000", "2|"}));

  // Both rows in one array fetch: the second row's NULL goes to entry 1, not entry 0.
  OCIStmt* sel = Prepare("select id, body from " + t + " order by id");
  OCIDefine* d = nullptr;
  OCIDefine* longDefine = nullptr;
  sb4 got[2] = {0, 0};
  sql.OCIDefineByPos(sel, &d, err, 1, got, sizeof(sb4), SQLT_INT, nullptr, nullptr, nullptr, 0);
  sql.OCIDefineByPos(sel, &longDefine, err, 2, nullptr, 0x7fffffff, SQLT_LNG, nullptr, nullptr,
                     nullptr, OCI_DYNAMIC_FETCH);
  sb2 outInds[2] = {7, 7};
  ub2 outCodes[2] = {7, 7};
  std::string values[2];
  char buf[4000];
  ub4 len = 0;
  ub4 current = 0;
  bool pending = false;
  rc = api.OCIStmtExecute(c.svc, sel, err, 2, 0, nullptr, nullptr, 0);
  while (rc == OCI_NEED_DATA) {
    if (pending) values[current].append(buf, len);
    dvoid* h = nullptr;
    ub4 type = 0, idx = 0;
    ub1 inout = 0, piece = 0;
    ASSERT_EQ(sql.OCIStmtGetPieceInfo(sel, err, &h, &type, &inout, &current, &idx, &piece),
              OCI_SUCCESS);
    ASSERT_LT(current, 2u);
    len = sizeof buf;
    ASSERT_EQ(sql.OCIStmtSetPieceInfo(h, type, err, buf, &len, piece, outInds, outCodes),
              OCI_SUCCESS);
    pending = true;
    rc = api.OCIStmtExecute(c.svc, sel, err, 2, 0, nullptr, nullptr, 0);
  }
  ASSERT_EQ(rc, OCI_SUCCESS) << Text();
  if (pending) values[current].append(buf, len);
  EXPECT_EQ(got[0], 1);
  EXPECT_EQ(got[1], 2);
  EXPECT_EQ(outInds[0], 0);
  EXPECT_EQ(outInds[1], -1);
  EXPECT_EQ(outCodes[0], 0);
  EXPECT_EQ(outCodes[1], 0);
  EXPECT_EQ(values[0], value);
  EXPECT_EQ(values[1], "");
}

}  // namespace
}  // namespace qoci_test
