// Oracle-style local transactions: begin with the first statement, last to commit or rollback;
// a failing statement undoes only itself; definitions commit.
#include <chrono>
#include <thread>
#include <vector>

#include "platform/tests/oci/oci_fixture.h"

namespace qoci_test {
namespace {

using OciTransactions = OciTwoSessions;

TEST_F(OciTransactions, CommitIsSeenByAnotherSessionRollbackIsNot) {
  ASSERT_EQ(Exec(a, "insert into " + t + " values (1)"), OCI_SUCCESS);
  EXPECT_TRUE(Seen(a, 1));
  EXPECT_FALSE(Seen(b, 1));
  ASSERT_EQ(api.OCITransCommit(a.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_TRUE(Seen(b, 1));
  ASSERT_EQ(Exec(a, "insert into " + t + " values (2)"), OCI_SUCCESS);
  ASSERT_EQ(api.OCITransRollback(a.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_FALSE(Seen(a, 2));
  EXPECT_FALSE(Seen(b, 2));
  ASSERT_EQ(Exec(a, "insert into " + t + " values (3)", OCI_COMMIT_ON_SUCCESS), OCI_SUCCESS);
  EXPECT_TRUE(Seen(b, 3));
}

TEST_F(OciTransactions, FailingStatementKeepsEarlierWork) {
  ASSERT_EQ(Exec(a, "insert into " + t + " values (1)"), OCI_SUCCESS);
  EXPECT_EQ(Exec(a, "insert into " + t + " values (1)"), OCI_ERROR);
  EXPECT_EQ(Code(), 1);
  EXPECT_EQ(Exec(a, "insert into " + t + " select 2 from dual union all select 1 from dual"),
            OCI_ERROR);
  ASSERT_EQ(Exec(a, "insert into " + t + " values (3)"), OCI_SUCCESS);
  ASSERT_EQ(api.OCITransCommit(a.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_TRUE(Seen(b, 1));
  EXPECT_FALSE(Seen(b, 2));  // the half-done statement left nothing
  EXPECT_TRUE(Seen(b, 3));
}

TEST_F(OciTransactions, DefinitionsCommitAndLogoffCommits) {
  ASSERT_EQ(Exec(a, "insert into " + t + " values (1)"), OCI_SUCCESS);
  ASSERT_EQ(Exec(a, "create table " + t + "_other(x integer)"), OCI_SUCCESS);
  ASSERT_EQ(api.OCITransRollback(a.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_TRUE(Seen(b, 1));
  ASSERT_EQ(Exec(a, "insert into " + t + " values (2)"), OCI_SUCCESS);
  Logoff(a);
  EXPECT_TRUE(Seen(b, 2));
}

TEST_F(OciTransactions, LocalStartModes) {
  ASSERT_EQ(api.OCITransStart(a.svc, err, 0, OCI_TRANS_READONLY), OCI_SUCCESS);
  EXPECT_EQ(Exec(a, "insert into " + t + " values (1)"), OCI_ERROR);
  EXPECT_EQ(Code(), 1456);
  ASSERT_EQ(api.OCITransRollback(a.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  ASSERT_EQ(Exec(a, "insert into " + t + " values (1)", OCI_COMMIT_ON_SUCCESS), OCI_SUCCESS);
  // Serializable: a row changed and committed by another session cannot be changed again.
  ASSERT_EQ(api.OCITransStart(a.svc, err, 0, OCI_TRANS_SERIALIZABLE), OCI_SUCCESS);
  ASSERT_TRUE(Seen(a, 1));
  ASSERT_EQ(Exec(b, "update " + t + " set id = 10 where id = 1", OCI_COMMIT_ON_SUCCESS),
            OCI_SUCCESS);
  EXPECT_EQ(Exec(a, "update " + t + " set id = 20 where id = 1"), OCI_ERROR);
  EXPECT_EQ(Code(), 8177);
  ASSERT_EQ(api.OCITransRollback(a.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  ASSERT_EQ(api.OCITransStart(a.svc, err, 0, OCI_TRANS_READWRITE), OCI_SUCCESS);
  // Only the first statement of a transaction may choose its mode.
  ASSERT_EQ(Exec(a, "insert into " + t + " values (2)"), OCI_SUCCESS);
  EXPECT_EQ(api.OCITransStart(a.svc, err, 0, OCI_TRANS_READONLY), OCI_ERROR);
  EXPECT_EQ(Code(), 1453);
  ASSERT_EQ(api.OCITransCommit(a.svc, err, OCI_DEFAULT), OCI_SUCCESS);
}

// A read-only transaction reads the data as it stood when it began, however it was begun;
// what another session commits meanwhile shows only after it ends.
TEST_F(OciTransactions, ReadOnlyTransactionKeepsItsSnapshot) {
  ASSERT_EQ(Exec(a, "set transaction read only"), OCI_SUCCESS) << Text();
  ASSERT_EQ(Exec(b, "insert into " + t + " values (1)", OCI_COMMIT_ON_SUCCESS), OCI_SUCCESS);
  EXPECT_FALSE(Seen(a, 1));
  EXPECT_EQ(Exec(a, "insert into " + t + " values (2)"), OCI_ERROR);
  EXPECT_EQ(Code(), 1456);
  ASSERT_EQ(api.OCITransCommit(a.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_TRUE(Seen(a, 1));
  ASSERT_EQ(Exec(a, "set transaction read only name 'report'"), OCI_SUCCESS) << Text();
  ASSERT_EQ(Exec(b, "insert into " + t + " values (3)", OCI_COMMIT_ON_SUCCESS), OCI_SUCCESS);
  EXPECT_FALSE(Seen(a, 3));
  ASSERT_EQ(api.OCITransRollback(a.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  ASSERT_EQ(api.OCITransStart(a.svc, err, 0, OCI_TRANS_READONLY), OCI_SUCCESS);
  ASSERT_EQ(Exec(b, "insert into " + t + " values (4)", OCI_COMMIT_ON_SUCCESS), OCI_SUCCESS);
  EXPECT_FALSE(Seen(a, 4));
  ASSERT_EQ(api.OCITransCommit(a.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_TRUE(Seen(a, 4));
}

TEST_F(OciTransactions, DeadlockGives60AndUndoesOnlyTheVictimsStatement) {
  ASSERT_EQ(Exec(a, "insert into " + t + " values (1), (2)", OCI_COMMIT_ON_SUCCESS), OCI_SUCCESS);
  ASSERT_EQ(Exec(a, "update " + t + " set id = 10 where id = 1"), OCI_SUCCESS);
  ASSERT_EQ(Exec(b, "update " + t + " set id = 20 where id = 2"), OCI_SUCCESS);
  struct Outcome {
    sword status = OCI_SUCCESS;
    sb4 code = 0;
  };
  // Each waits for the other's row; the victim, as on Oracle, loses only that statement and
  // keeps the other waiting until it ends its transaction.
  auto cross = [&](Conn& c, const std::string& sql, Outcome& out) {
    OCIError* e = nullptr;
    OCIStmt* st = nullptr;
    api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&e), OCI_HTYPE_ERROR, 0, nullptr);
    api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&st), OCI_HTYPE_STMT, 0, nullptr);
    api.OCIStmtPrepare(st, e, reinterpret_cast<const OraText*>(sql.data()),
                       static_cast<ub4>(sql.size()), OCI_NTV_SYNTAX, 0);
    out.status = api.OCIStmtExecute(c.svc, st, e, 1, 0, nullptr, nullptr, 0);
    OraText buf[512];
    if (out.status == OCI_ERROR)
      api.OCIErrorGet(e, 1, nullptr, &out.code, buf, sizeof buf, OCI_HTYPE_ERROR);
    api.OCITransRollback(c.svc, e, 0);
  };
  Outcome first, second;
  std::thread one(cross, std::ref(a), "update " + t + " set id = 30 where id = 2", std::ref(first));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::thread two(cross, std::ref(b), "update " + t + " set id = 40 where id = 1",
                  std::ref(second));
  one.join();
  two.join();
  EXPECT_EQ((first.status == OCI_ERROR) + (second.status == OCI_ERROR), 1);
  EXPECT_EQ(first.code + second.code, 60);
}

TEST_F(OciTransactions, SessionsOnTwoThreadsAndOneServiceSharedByTwoThreads) {
  auto work = [&](Conn& c, int base, OCIError* e) {
    for (int i = 0; i < 20; ++i) {
      OCIStmt* st = nullptr;
      api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&st), OCI_HTYPE_STMT, 0, nullptr);
      const std::string sql = "insert into " + t + " values (" + std::to_string(base + i) + ")";
      api.OCIStmtPrepare(st, e, reinterpret_cast<const OraText*>(sql.data()),
                         static_cast<ub4>(sql.size()), OCI_NTV_SYNTAX, 0);
      EXPECT_EQ(api.OCIStmtExecute(c.svc, st, e, 1, 0, nullptr, nullptr, 0), OCI_SUCCESS);
      api.OCIHandleFree(st, OCI_HTYPE_STMT);
    }
    EXPECT_EQ(api.OCITransCommit(c.svc, e, 0), OCI_SUCCESS);
  };
  OCIError* e[3] = {};
  for (auto*& h : e)
    api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&h), OCI_HTYPE_ERROR, 0, nullptr);
  {
    std::vector<std::thread> threads;
    threads.emplace_back(work, std::ref(a), 0, e[0]);
    threads.emplace_back(work, std::ref(b), 100, e[1]);
    threads.emplace_back(work, std::ref(b), 200, e[2]);
    for (auto& th : threads) th.join();
  }
  EXPECT_TRUE(Holds(a, "(select count(*) from " + t + ") = 60"));
}

}  // namespace
}  // namespace qoci_test
