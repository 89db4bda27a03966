// A break stops the session's call also where the call waits in the work of a procedure of its
// own transaction, which the client makes in a second session of the same login.
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/tests/oci/oci_fixture.h"

namespace qoci_test {
namespace {

using Clock = std::chrono::steady_clock;

class OciAutonomousBreak : public OciTest {
 protected:
  void SetUp() override {
    OciTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(Logon(c, "scott", "tiger"), OCI_SUCCESS);
    ASSERT_EQ(Logon(holder, "scott", "tiger"), OCI_SUCCESS);
    api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&st), OCI_HTYPE_STMT, 0, nullptr);
  }
  void TearDown() override {
    if (holder.svc != nullptr) Logoff(holder);
    if (c.svc != nullptr) Logoff(c);
    OciTest::TearDown();
  }
  Conn c, holder;
  OCIStmt* st = nullptr;
};

// The procedure waits for a row a third session holds: Oracle's break ends the call with
// ORA-01013, its work undone, and the session goes on.
TEST_F(OciAutonomousBreak, BreakEndsACallWaitingInItsOwnTransaction) {
  ASSERT_EQ(Exec(c, "create table ab_t (id number, name varchar2(20))"), OCI_SUCCESS);
  ASSERT_EQ(Exec(c, "insert into ab_t values (1, 'first')", OCI_COMMIT_ON_SUCCESS), OCI_SUCCESS);
  ASSERT_EQ(Exec(c,
                 "create or replace procedure ab_wait(p_name varchar2) is "
                 "pragma autonomous_transaction; begin "
                 "insert into ab_t values (2, p_name); "
                 "update ab_t set name = p_name where id = 1; commit; end;"),
            OCI_SUCCESS);
  ASSERT_EQ(Exec(holder, "update ab_t set name = 'held' where id = 1"), OCI_SUCCESS);
  // from a block, and reached inside a loop, where the block's backend waits as well
  for (const char* block : {"begin ab_wait('a'); end;",
                            "begin for r in (select 1 from dual) loop ab_wait('b'); end loop; "
                            "end;"}) {
    SCOPED_TRACE(block);
    const std::string sql = block;
    ASSERT_EQ(api.OCIStmtPrepare(st, err, reinterpret_cast<const OraText*>(sql.data()),
                                 static_cast<ub4>(sql.size()), OCI_NTV_SYNTAX, OCI_DEFAULT),
              OCI_SUCCESS);
    std::atomic<bool> done{false};
    std::thread breaker([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      OCIError* e = nullptr;
      api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&e), OCI_HTYPE_ERROR, 0, nullptr);
      // Again until the call ends: a slow machine may not have sent it yet. Breaks that never
      // reach it: the row is let go after 5 s so that the test ends.
      for (int k = 0; k < 100 && !done; ++k) {
        if (k % 6 == 0) EXPECT_EQ(api.OCIBreak(c.svc, e), OCI_SUCCESS);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (!done) api.OCITransRollback(holder.svc, e, 0);
      api.OCIHandleFree(e, OCI_HTYPE_ERROR);
    });
    const auto start = Clock::now();
    const sword rc = api.OCIStmtExecute(c.svc, st, err, 1, 0, nullptr, nullptr, OCI_DEFAULT);
    done = true;
    const auto took = Clock::now() - start;
    breaker.join();
    EXPECT_EQ(rc, OCI_ERROR);
    EXPECT_EQ(Code(), 1013) << Text();
    EXPECT_LT(took, std::chrono::milliseconds(5400));
    EXPECT_EQ(api.OCIReset(c.svc, err), OCI_SUCCESS);
  }
  ASSERT_EQ(api.OCITransRollback(holder.svc, err, 0), OCI_SUCCESS);
  // nothing of the broken calls stays; the session and its second one go on
  EXPECT_TRUE(Holds(c, "(select count(*) from ab_t) = 1"));
  ASSERT_EQ(Exec(c, "begin ab_wait('c'); end;"), OCI_SUCCESS);
  EXPECT_TRUE(Holds(c, "(select name from ab_t where id = 1) = 'c'"));
  ASSERT_EQ(Exec(c, "drop table ab_t", OCI_COMMIT_ON_SUCCESS), OCI_SUCCESS);
}

}  // namespace
}  // namespace qoci_test
