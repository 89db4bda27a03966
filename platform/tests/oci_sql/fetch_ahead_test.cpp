// A query's next block is asked for while the caller reads the current one. Whatever else the
// session does in between and however many rows the next fetch wants, the rows come in order and
// counted; a failure in a block asked for ahead comes with the fetch that wants it.
#include <algorithm>
#include <numeric>

#include "platform/tests/oci_sql/statement_fixture.h"

namespace qoci_test {
namespace {

class OciFetchAhead : public OciSqlTest {
 protected:
  void SetUp() override {
    OciSqlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    static int count = 0;
    v = "numbers" + std::to_string(++count);
    ASSERT_EQ(Run("create view " + v + " as select generate_series(1, 50) as n from dual"), OCI_SUCCESS)
        << Text();
    api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&countErr), OCI_HTYPE_ERROR, 0, nullptr);
  }
  void TearDown() override {
    if (countErr != nullptr) api.OCIHandleFree(countErr, OCI_HTYPE_ERROR);
    OciSqlTest::TearDown();
  }
  // Runs the query with its first column defined as integers, taking the first rows at once.
  OCIStmt* Open(const std::string& text, ub4 first) {
    OCIStmt* st = Prepare(text);
    OCIDefine* d = nullptr;
    sql.OCIDefineByPos(st, &d, err, 1, n, sizeof(sb4), SQLT_INT, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(api.OCIStmtExecute(c.svc, st, err, first, 0, nullptr, nullptr, OCI_DEFAULT),
              OCI_SUCCESS)
        << Text();
    got.assign(n, n + RowCount(st));
    return st;
  }
  // Through an error handle of its own, so that a fetch's error stays readable.
  ub4 RowCount(OCIStmt* st) {
    ub4 rows = 0;
    api.OCIAttrGet(st, OCI_HTYPE_STMT, &rows, nullptr, OCI_ATTR_ROW_COUNT, countErr);
    return rows;
  }
  // Fetches count rows and keeps what arrived.
  sword Fetch(OCIStmt* st, ub4 count) {
    const ub4 before = RowCount(st);
    const sword rc = sql.OCIStmtFetch(st, err, count, OCI_FETCH_NEXT, 0);
    got.insert(got.end(), n, n + (RowCount(st) - before));
    return rc;
  }
  static std::vector<int> Range(int from, int to) {
    std::vector<int> out(static_cast<size_t>(to - from + 1));
    std::iota(out.begin(), out.end(), from);
    return out;
  }

  std::string v;
  OCIError* countErr = nullptr;
  sb4 n[50] = {};
  std::vector<int> got;
};

TEST_F(OciFetchAhead, OtherWorkOfTheSessionBetweenFetches) {
  ASSERT_EQ(Run("create table " + v + "_log (x number)"), OCI_SUCCESS) << Text();
  OCIStmt* st = Open("select n from " + v, 10);
  // Another query, DML and a commit while the next block is on its way, and again before every
  // later fetch.
  EXPECT_EQ(Query("select count(*) from " + v), Rows{"50"});
  ASSERT_EQ(Run("insert into " + v + "_log values (1)"), OCI_SUCCESS) << Text();
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS) << Text();
  sword rc = OCI_SUCCESS;
  while ((rc = Fetch(st, 10)) == OCI_SUCCESS)
    EXPECT_EQ(Query("select count(*) from " + v + "_log"), Rows{"1"});
  EXPECT_EQ(rc, OCI_NO_DATA) << Text();
  EXPECT_EQ(got, Range(1, 50));
  EXPECT_EQ(RowCount(st), 50u);
}

TEST_F(OciFetchAhead, FetchCountsThatChangeBetweenFetches) {
  OCIStmt* st = Open("select n from " + v, 10);
  EXPECT_EQ(Fetch(st, 3), OCI_SUCCESS);   // fewer than the block asked for ahead
  EXPECT_EQ(Fetch(st, 20), OCI_SUCCESS);  // its rest and more
  EXPECT_EQ(Fetch(st, 5), OCI_SUCCESS);   // part of the short last block
  EXPECT_EQ(Fetch(st, 50), OCI_NO_DATA);  // the rest of it
  EXPECT_EQ(got, Range(1, 50));
  EXPECT_EQ(RowCount(st), 50u);
  EXPECT_EQ(Fetch(st, 1), OCI_ERROR);
  EXPECT_EQ(Code(), 1002);
}

TEST_F(OciFetchAhead, FailureInABlockAskedForAheadComesWithItsFetch) {
  ASSERT_EQ(Run("create table " + v + "_t (x number)"), OCI_SUCCESS) << Text();
  // Within a transaction the cursor computes its rows as they are fetched: row 15 divides by
  // zero, in the block asked for ahead.
  ASSERT_EQ(Run("insert into " + v + "_t values (1)"), OCI_SUCCESS) << Text();
  OCIStmt* st = Open("select 100 / (n - 15) from " + v, 10);
  EXPECT_EQ(got.size(), 10u);
  EXPECT_EQ(Fetch(st, 10), OCI_ERROR);
  EXPECT_NE(Text().find("ORA-01476: divisor is equal to zero"), std::string::npos) << Text();
  EXPECT_EQ(got.size(), 10u);
  // Only the fetch failed: the transaction keeps its row and goes on.
  EXPECT_EQ(Query("select count(*) from " + v + "_t"), Rows{"1"});
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS) << Text();
  EXPECT_EQ(Psql("select count(*) from " + v + "_t"), Rows{"1"});
}

// A caller asking a few rows a fetch (a data set's rowset of 10) still has the server send them
// in large blocks: within a transaction the cursor computes its rows as they are fetched, so the
// sequence the query draws from shows how many rows the block asked for ahead holds.
TEST_F(OciFetchAhead, RowsComeInLargeBlocksWhateverTheCallerAsks) {
  ASSERT_EQ(Run("create sequence " + v + "_s"), OCI_SUCCESS) << Text();
  ASSERT_EQ(Run("create table " + v + "_t (x number)"), OCI_SUCCESS) << Text();
  ASSERT_EQ(Run("insert into " + v + "_t values (1)"), OCI_SUCCESS) << Text();
  OCIStmt* st = Open("select " + v + "_s.nextval from " + v + " a, " + v + " b", 10);
  EXPECT_EQ(Fetch(st, 10), OCI_SUCCESS);
  EXPECT_EQ(got, Range(1, 20));
  // Past its first block, the block asked for ahead of the next fetch holds a thousand rows.
  const Rows drawn = Query("select " + v + "_s.currval from dual");
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_GE(std::stoi(drawn[0]), 1000) << "rows computed for the first two fetches";
  sword rc = OCI_SUCCESS;
  while ((rc = Fetch(st, 10)) == OCI_SUCCESS) {
  }
  EXPECT_EQ(rc, OCI_NO_DATA) << Text();
  EXPECT_EQ(got, Range(1, 2500));
  EXPECT_EQ(RowCount(st), 2500u);
}

TEST_F(OciFetchAhead, FreedStatementLeavesTheSessionUsable) {
  OCIStmt* st = Open("select n from " + v, 10);
  api.OCIHandleFree(st, OCI_HTYPE_STMT);
  statements.erase(std::find(statements.begin(), statements.end(), st));
  EXPECT_EQ(Query("select count(*) from " + v), Rows{"50"});
  // Only the counting query's own cursor is left.
  EXPECT_EQ(Query("select count(*) from pg_cursors where name like 'qoci_c%'"), Rows{"1"});
}

}  // namespace
}  // namespace qoci_test
