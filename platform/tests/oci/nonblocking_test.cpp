// Non-blocking mode, break from another thread and reset.
#include <dlfcn.h>

#include <chrono>
#include <thread>

#include "platform/tests/oci/cancel_points.h"
#include "platform/tests/oci/oci_fixture.h"
#include "tests/common/prompt_bound.h"

namespace qoci_test {
namespace {

using Clock = std::chrono::steady_clock;
using quarnel::test::PromptBound;

class OciNonBlocking : public OciTest {
 protected:
  void SetUp() override {
    OciTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(Logon(c, "scott", "tiger"), OCI_SUCCESS);
    api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&st), OCI_HTYPE_STMT, 0, nullptr);
  }
  void TearDown() override {
    if (c.svc != nullptr) Logoff(c);
    OciTest::TearDown();
  }
  void Prepare(OCIStmt* s, const std::string& sql) {
    ASSERT_EQ(api.OCIStmtPrepare(s, err, reinterpret_cast<const OraText*>(sql.data()),
                                 static_cast<ub4>(sql.size()), OCI_NTV_SYNTAX, 0),
              OCI_SUCCESS);
  }
  sword Execute(OCIStmt* s) { return api.OCIStmtExecute(c.svc, s, err, 1, 0, nullptr, nullptr, 0); }
  void Toggle() {
    ASSERT_EQ(api.OCIAttrSet(c.svc, OCI_HTYPE_SVCCTX, nullptr, 0, OCI_ATTR_NONBLOCKING_MODE, err),
              OCI_SUCCESS);
  }
  // A call a break may have met: it finished whole, or ended with ORA-01013.
  void Tally(sword rc, int& whole, int& broken) {
    if (rc == OCI_SUCCESS) {
      ++whole;
      return;
    }
    ++broken;
    EXPECT_EQ(rc, OCI_ERROR);
    EXPECT_EQ(Code(), 1013) << Text();
  }
  Conn c;
  OCIStmt* st = nullptr;
};

TEST_F(OciNonBlocking, StillExecutingUntilTheSameCallFinishes) {
  ASSERT_EQ(Exec(c, "create table nb(id integer)"), OCI_SUCCESS);
  Toggle();
  Prepare(st, "insert into nb select 1 from pg_sleep(0.3)");
  int waits = 0;
  sword rc;
  while ((rc = Execute(st)) == OCI_STILL_EXECUTING) {
    ++waits;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(rc, OCI_SUCCESS) << Text();
  EXPECT_GT(waits, 0);
  // Another statement must wait for the running one.
  Prepare(st, "select pg_sleep(0.3) from dual");
  OCIStmt* other = nullptr;
  api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&other), OCI_HTYPE_STMT, 0, nullptr);
  Prepare(other, "select 1 from dual");
  ASSERT_EQ(Execute(st), OCI_STILL_EXECUTING);
  EXPECT_EQ(Execute(other), OCI_ERROR);
  EXPECT_EQ(Code(), 3127);
  while ((rc = Execute(st)) == OCI_STILL_EXECUTING)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(rc, OCI_SUCCESS);
  // A failure arrives the same way and undoes only itself.
  Prepare(st, "insert into nb select 1 / 0 from pg_sleep(0.1)");
  while ((rc = Execute(st)) == OCI_STILL_EXECUTING)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(rc, OCI_ERROR);
  Toggle();
  ASSERT_EQ(api.OCITransCommit(c.svc, err, 0), OCI_SUCCESS);
  EXPECT_TRUE(Holds(c, "(select count(*) from nb) = 1"));
}

TEST_F(OciNonBlocking, BreakEndsALongCallWithinASecond) {
  ASSERT_EQ(Exec(c, "create table br(id integer)"), OCI_SUCCESS);
  ASSERT_EQ(Exec(c, "insert into br values (1)"), OCI_SUCCESS);
  Prepare(st, "select pg_sleep(30) from dual");
  std::thread breaker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    OCIError* e = nullptr;
    api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&e), OCI_HTYPE_ERROR, 0, nullptr);
    EXPECT_EQ(api.OCIBreak(c.svc, e), OCI_SUCCESS);
  });
  const auto start = Clock::now();
  EXPECT_EQ(Execute(st), OCI_ERROR);
  const auto took = Clock::now() - start;
  breaker.join();
  EXPECT_LT(took, std::chrono::milliseconds(PromptBound(1300)));
  EXPECT_EQ(Code(), 1013);
  EXPECT_EQ(Text(), "ORA-01013: user requested cancel of current operation");
  EXPECT_EQ(api.OCIReset(c.svc, err), OCI_SUCCESS);
  // The connection and the work before the break are still there.
  ASSERT_EQ(Exec(c, "insert into br values (2)"), OCI_SUCCESS);
  ASSERT_EQ(api.OCITransCommit(c.svc, err, 0), OCI_SUCCESS);
  EXPECT_TRUE(Holds(c, "(select count(*) from br) = 2"));
}

// A break that meets any command of a call, the client's own look-ups, savepoint and release
// around the statement as much as the statement itself: the call ends with ORA-01013 having done
// nothing, or finishes whole, and the transaction goes on with the work done before the call.
TEST_F(OciNonBlocking, BreakAtAnyPointOfACallKeepsTheTransaction) {
  ASSERT_EQ(Exec(c, "create table bp(id integer)"), OCI_SUCCESS);
  struct Case {
    const char* sql;
    const char* itsWork;  // holds once the statement has run, never while it has not (or null)
    bool nonBlocking = false;
    const char* undo = nullptr;  // run after each point, where the work outlives the transaction
  };
  const Case cases[] = {
      {"select id from bp", nullptr},
      {"insert into bp select id + 10 from bp", "exists (select 1 from bp where id = 11)"},
      {"update bp set id = 5 where id = 1", "exists (select 1 from bp where id = 5)"},
      {"begin insert into bp values (20); end;", "exists (select 1 from bp where id = 20)"},
      {"insert into bp values (30)", "exists (select 1 from bp where id = 30)", true},
      {"create or replace procedure bp_p is begin insert into bp values (40); end;",
       "exists (select 1 from user_objects where object_name = 'BP_P' and status = 'VALID')",
       false, "begin for u in (select 1 from user_objects where object_name = 'BP_P') loop "
              "execute immediate 'drop procedure bp_p'; end loop; end;"},
  };
  OCIError* breakErr = nullptr;
  api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&breakErr), OCI_HTYPE_ERROR, 0, nullptr);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sql);
    int broken = 0, whole = 0;
    for (int point = 1; point < 200; ++point) {
      SCOPED_TRACE(point);
      ASSERT_EQ(Exec(c, "insert into bp values (1)"), OCI_SUCCESS) << Text();
      Prepare(st, k.sql);
      if (k.nonBlocking) Toggle();
      ArmCancelPoints(point, [&] { api.OCIBreak(c.svc, breakErr); });
      sword rc = Execute(st);
      while (rc == OCI_STILL_EXECUTING) rc = Execute(st);
      const int commands = DisarmCancelPoints();
      Tally(rc, whole, broken);
      if (k.nonBlocking) Toggle();
      if (k.itsWork != nullptr) {
        EXPECT_EQ(rc == OCI_SUCCESS, Holds(c, k.itsWork));
      }
      ASSERT_EQ(Exec(c, "insert into bp values (2)"), OCI_SUCCESS) << Text();
      ASSERT_EQ(api.OCITransCommit(c.svc, err, 0), OCI_SUCCESS) << Text();
      EXPECT_TRUE(Holds(c, "exists (select 1 from bp where id = 2)"));
      EXPECT_TRUE(Holds(c, "exists (select 1 from bp where id in (1, 5))"));
      ASSERT_EQ(Exec(c, "delete from bp"), OCI_SUCCESS);
      ASSERT_EQ(api.OCITransCommit(c.svc, err, 0), OCI_SUCCESS);
      if (k.undo != nullptr) {
        ASSERT_EQ(Exec(c, k.undo), OCI_SUCCESS) << Text();
      }
      if (commands < point) break;  // this call ran out before the break: every point was met
    }
    EXPECT_GT(broken, 0);
    EXPECT_GT(whole, 0);
  }
  api.OCIHandleFree(breakErr, OCI_HTYPE_ERROR);
}

// A break that meets any command of a fetch inside a transaction, the fetch's own savepoint as
// much as the FETCH, ends the fetch with ORA-01013 or lets it bring its row, and the
// transaction goes on with the work done before.
TEST_F(OciNonBlocking, BreakAtAnyPointOfAFetchKeepsTheTransaction) {
  ASSERT_EQ(Exec(c, "create table bf(id integer)"), OCI_SUCCESS);
  for (const char* id : {"1", "2", "3"})
    ASSERT_EQ(Exec(c, std::string("insert into bf values (") + id + ")"), OCI_SUCCESS);
  ASSERT_EQ(api.OCITransCommit(c.svc, err, 0), OCI_SUCCESS);
  auto* fetch = reinterpret_cast<OCIStmtFetch_fn*>(dlsym(api.library, "OCIStmtFetch"));
  ASSERT_NE(fetch, nullptr);
  OCIError* breakErr = nullptr;
  api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&breakErr), OCI_HTYPE_ERROR, 0, nullptr);
  int broken = 0, whole = 0;
  for (int point = 1; point < 50; ++point) {
    SCOPED_TRACE(point);
    ASSERT_EQ(Exec(c, "insert into bf values (10)"), OCI_SUCCESS) << Text();
    Prepare(st, "select id from bf where id < 10 order by id");
    ASSERT_EQ(api.OCIStmtExecute(c.svc, st, err, 0, 0, nullptr, nullptr, 0), OCI_SUCCESS)
        << Text();
    ArmCancelPoints(point, [&] { api.OCIBreak(c.svc, breakErr); }, true);
    const sword rc = fetch(st, err, 1, OCI_FETCH_NEXT, OCI_DEFAULT);
    const int commands = DisarmCancelPoints();
    Tally(rc, whole, broken);
    ASSERT_EQ(Exec(c, "insert into bf values (20)"), OCI_SUCCESS) << Text();
    ASSERT_EQ(api.OCITransCommit(c.svc, err, 0), OCI_SUCCESS) << Text();
    EXPECT_TRUE(Holds(c, "(select count(*) from bf where id in (10, 20)) = 2"));
    ASSERT_EQ(Exec(c, "delete from bf where id >= 10"), OCI_SUCCESS);
    ASSERT_EQ(api.OCITransCommit(c.svc, err, 0), OCI_SUCCESS);
    if (commands < point) break;  // the fetch ran out before the break: every point was met
  }
  EXPECT_GT(broken, 0);
  EXPECT_GT(whole, 0);
  api.OCIHandleFree(breakErr, OCI_HTYPE_ERROR);
}

TEST_F(OciNonBlocking, BreakAndResetInNonBlockingMode) {
  Toggle();
  Prepare(st, "select pg_sleep(30) from dual");
  ASSERT_EQ(Execute(st), OCI_STILL_EXECUTING);
  const auto start = Clock::now();
  ASSERT_EQ(api.OCIBreak(c.svc, err), OCI_SUCCESS);
  sword rc;
  while ((rc = Execute(st)) == OCI_STILL_EXECUTING &&
         Clock::now() - start < std::chrono::milliseconds(PromptBound(5000)))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(rc, OCI_ERROR);
  EXPECT_EQ(Code(), 1013);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(PromptBound(2000)));
  // Reset abandons a call that is still running, and the connection goes on.
  ASSERT_EQ(Execute(st), OCI_STILL_EXECUTING);
  ASSERT_EQ(api.OCIBreak(c.srv, err), OCI_SUCCESS);
  EXPECT_EQ(api.OCIReset(c.svc, err), OCI_SUCCESS);
  Toggle();
  EXPECT_TRUE(Holds(c, "true"));
}

}  // namespace
}  // namespace qoci_test
