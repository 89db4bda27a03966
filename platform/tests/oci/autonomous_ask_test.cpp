// Where a call of a procedure of its own transaction is asked for by a notice while its session
// waits, only the library's entry can ask: a routine of another database user that runs with
// its owner's rights can raise any notice in the login's session, and must never have the
// client run SQL as the login.
#include <dlfcn.h>
#include <libpq-fe.h>
#include <poll.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/tests/oci/oci_fixture.h"

// The program's own poll and PQresultErrorField stand before libc's and libpq's for the client
// library loaded into it (the link exports them): the first can fail the client's wait for a
// call on its second backend, the second keeps the last ask the client was sent.
namespace {

std::atomic<bool> failNextWait{false};
std::mutex askLock;
std::string lastAsk, lastSeal;

template <typename F>
F* Following(const char* name) {
  return reinterpret_cast<F*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int poll(struct pollfd* fds, nfds_t n, int timeout) {
  static auto* real = Following<int(struct pollfd*, nfds_t, int)>("poll");
  // the client's own wait for a call made on its second backend polls in steps of 200 ms
  if (timeout == 200 && failNextWait.exchange(false)) {
    errno = ENOMEM;
    return -1;
  }
  return real(fds, n, timeout);
}

extern "C" char* PQresultErrorField(const PGresult* res, int field) {
  static auto* real = Following<char*(const PGresult*, int)>("PQresultErrorField");
  char* value = real(res, field);
  const char* primary = real(res, PG_DIAG_MESSAGE_PRIMARY);
  if (value != nullptr && primary != nullptr && std::strcmp(primary, "qoci: autonomous ask") == 0 &&
      (field == PG_DIAG_MESSAGE_DETAIL || field == PG_DIAG_MESSAGE_HINT)) {
    std::lock_guard guard(askLock);
    (field == PG_DIAG_MESSAGE_DETAIL ? lastAsk : lastSeal) = value;
  }
  return value;
}

namespace qoci_test {
namespace {

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

class OciAutonomousAsk : public OciTest {
 protected:
  void SetUp() override {
    OciTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(Logon(c, "scott", "tiger"), OCI_SUCCESS);
    Exec(c, "drop table ask_t");
    ASSERT_EQ(Exec(c, "create table ask_t (name varchar2(40))"), OCI_SUCCESS) << Text();
    ASSERT_EQ(Exec(c,
                   "create or replace procedure ask_log(p_name varchar2) is "
                   "pragma autonomous_transaction; begin "
                   "insert into ask_t values (p_name); commit; end;"),
              OCI_SUCCESS)
        << Text();
    // reached from another procedure, the call is asked for
    ASSERT_EQ(Exec(c,
                   "create or replace procedure ask_relay(p_name varchar2) is begin "
                   "ask_log(p_name); end;"),
              OCI_SUCCESS)
        << Text();
    schema = Server()->Value(
        "SELECT n.nspname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "WHERE p.proname = 'ask_log'",
        "orcl");
    ASSERT_FALSE(schema.empty());
    // Another user, whose routines run with its own rights: one raises the notice it is given
    // (and fails where it can read any session's key), one calls the login's procedure.
    Server()->Exec(
        "DO $$BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'ask_other') THEN "
        "CREATE ROLE ask_other LOGIN PASSWORD 'ask_other'; END IF; "
        "IF NOT EXISTS (SELECT FROM pg_namespace WHERE nspname = 'ask_other') THEN "
        "CREATE SCHEMA ask_other AUTHORIZATION ask_other; END IF; END$$; "
        "GRANT USAGE ON SCHEMA ask_other TO scott; GRANT USAGE ON SCHEMA " +
            schema +
            " TO ask_other; "
            "SET ROLE ask_other; "
            "CREATE OR REPLACE FUNCTION ask_other.raise_ask(detail text, seal text) RETURNS "
            "integer "
            "SECURITY DEFINER LANGUAGE plpgsql AS $f$DECLARE seen bigint; BEGIN "
            "IF to_regclass('qoci.autonomous_keys') IS NOT NULL THEN "
            "EXECUTE 'SELECT count(*) FROM qoci.autonomous_keys' INTO seen; "
            "IF seen > 0 THEN RAISE EXCEPTION 'a key seen'; END IF; END IF; "
            "RAISE NOTICE USING MESSAGE = 'qoci: autonomous ask', DETAIL = detail, HINT = seal; "
            // the client's refusal ends the statement here
            "PERFORM pg_sleep(10); RETURN 1; END$f$; "
            "CREATE OR REPLACE PROCEDURE ask_other.call_through() SECURITY DEFINER "
            "LANGUAGE plpgsql AS $f$BEGIN CALL " +
            schema +
            ".ask_log('through'); END$f$; "
            "RESET ROLE",
        "orcl");
  }
  void TearDown() override {
    failNextWait = false;
    if (c.svc != nullptr) {
      Exec(c, "drop table ask_t", OCI_COMMIT_ON_SUCCESS);
      Logoff(c);
    }
    OciTest::TearDown();
  }
  int Rows(const std::string& name) {
    for (int n = 0; n < 10; ++n)
      if (Holds(c, "(select count(*) from ask_t where name = " + Quoted(name) +
                       ") = " + std::to_string(n)))
        return n;
    return -1;
  }
  Conn c;
  std::string schema;  // where the login's objects are
};

// A notice of the ask's words from another user's routine: without a seal, with a made-up one,
// with a real ask's seal over other words, and a real ask sent again. Each is refused, the
// statement ended with ORA-01031, nothing of it run (on the other path the client ran the
// statement the notice named, and what it asked to make first, as the login).
TEST_F(OciAutonomousAsk, AsksNotSealedByTheEntryRunNothing) {
  // a key of an ended session of the login goes when the login's second session opens
  const char* const ended = "(SELECT count(*) FROM qoci.autonomous_keys WHERE pid = 2147483647)";
  Server()->Exec(std::string("INSERT INTO qoci.autonomous_keys VALUES ('scott', 2147483647, "
                             "'\\x00') ON CONFLICT DO NOTHING"),
                 "orcl");
  ASSERT_EQ(Server()->Value(std::string("SELECT ") + ended, "orcl"), "1");
  ASSERT_EQ(Exec(c, "begin ask_relay('real'); end;"), OCI_SUCCESS) << Text();
  EXPECT_EQ(Server()->Value(std::string("SELECT ") + ended, "orcl"), "0");
  std::string real, seal;
  {
    std::lock_guard guard(askLock);
    real = lastAsk;
    seal = lastSeal;
  }
  ASSERT_NE(real.find("ask_log"), std::string::npos) << real;
  ASSERT_EQ(Rows("real"), 1);
  const std::string forged =
      R"x({"token": "t", "call": "/* t */ INSERT INTO )x" + schema +
      R"x(.ask_t VALUES ('forged call')", "args": [], "make": "INSERT INTO )x" + schema +
      R"x(.ask_t VALUES ('forged make')", "state": null})x";
  const struct {
    const char* what;
    std::string detail, seal;
  } cases[] = {
      {"no seal", forged, "none"},
      {"a made-up seal", forged, "99999999999999999 " + std::string(64, '0')},
      {"a real seal over other words", forged, seal},
      {"a real ask again", real, seal},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const sword rc = Exec(c, "select ask_other.raise_ask(" + Quoted(k.detail) + ", " +
                                 Quoted(k.seal) + ") from dual");
    EXPECT_EQ(rc, OCI_ERROR);
    EXPECT_EQ(Code(), 1031) << Text();
  }
  EXPECT_EQ(Rows("forged call"), 0);
  EXPECT_EQ(Rows("forged make"), 0);
  EXPECT_EQ(Rows("real"), 1);
  // the session's own asks are served as before
  ASSERT_EQ(Exec(c, "begin ask_relay('after'); end;"), OCI_SUCCESS) << Text();
  EXPECT_EQ(Rows("after"), 1);
}

// The login's procedure reached through another user's routine would run in the second session
// with the login's rights: the entry refuses it with nothing done.
TEST_F(OciAutonomousAsk, ReachedThroughAnotherUsersRoutineIsRefused) {
  EXPECT_EQ(Exec(c, "begin ask_other.call_through; end;"), OCI_ERROR);
  EXPECT_EQ(Code(), 3001) << Text();
  EXPECT_NE(Text().find("another user"), std::string::npos) << Text();
  EXPECT_EQ(Rows("through"), 0);
  ASSERT_EQ(Exec(c, "begin ask_relay('after'); end;"), OCI_SUCCESS) << Text();
  EXPECT_EQ(Rows("after"), 1);
}

// The client's wait for a call on the second backend fails (not an interruption): the call ends
// with an error and the second backend serves the next call (it had stayed in pipeline mode,
// refusing every later one).
TEST_F(OciAutonomousAsk, AFailedWaitLeavesTheSecondBackendUsable) {
  for (const char* block : {"begin ask_relay('%'); end;", "begin ask_log('%'); end;"}) {
    SCOPED_TRACE(block);
    std::string sql = block;
    sql.replace(sql.find('%'), 1, "failed");
    failNextWait = true;
    EXPECT_EQ(Exec(c, sql), OCI_ERROR);
    EXPECT_FALSE(failNextWait) << "the client's wait was not reached";
    failNextWait = false;
    sql = block;
    sql.replace(sql.find('%'), 1, "next");
    ASSERT_EQ(Exec(c, sql), OCI_SUCCESS) << Text();
  }
  EXPECT_EQ(Rows("next"), 2);
}

}  // namespace
}  // namespace qoci_test
