// Where a call of a procedure of its own transaction is asked for by a notice while its session
// waits, only the library's entry can ask: a routine of another database user that runs with
// its owner's rights can raise any notice in the login's session, and must never have the
// client run SQL as the login.
#include <dlfcn.h>
#include <libpq-fe.h>
#include <poll.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/tests/oci/cancel_points.h"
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

// A connection of the login's own, as code running as the login has.
std::string ScottInfo() {
  return "host=" + Server()->SocketDir() + " port=" + std::to_string(Server()->Port()) +
         " dbname=orcl user=scott password=tiger";
}

// A caller the test leaves waiting is freed from the server after a while (its statement and
// every other of the login's cancelled), so that a failing run ends.
class FreedAfter {
 public:
  explicit FreedAfter(std::chrono::seconds after)
      : thread_([this, after] {
          const auto until = std::chrono::steady_clock::now() + after;
          while (!ended_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
          if (ended_) return;
          // (as the server's own user: the login may be refused more sessions)
          const std::string info = "host=" + Server()->SocketDir() +
                                   " port=" + std::to_string(Server()->Port()) +
                                   " dbname=orcl user=" + Server()->OsUser();
          PGconn* pg = PQconnectdb(info.c_str());
          PQclear(PQexec(pg,
                         "SELECT pg_catalog.pg_cancel_backend(pid) FROM "
                         "pg_catalog.pg_stat_activity WHERE pid <> pg_catalog.pg_backend_pid() "
                         "AND usename = 'scott'"));
          PQfinish(pg);
        }) {}
  ~FreedAfter() {
    ended_ = true;
    thread_.join();
  }
  FreedAfter(const FreedAfter&) = delete;
  FreedAfter& operator=(const FreedAfter&) = delete;

 private:
  std::atomic<bool> ended_{false};
  std::thread thread_;
};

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
  // A call whose wait ended unserved: ORA-03113, nothing of it done, and the next ask served.
  void ExpectEndedUnservedThenServed(sword rc, const std::string& row) {
    EXPECT_EQ(rc, OCI_ERROR);
    EXPECT_EQ(Code(), 3113) << Text();
    Exec(c, "rollback");
    EXPECT_EQ(Rows(row), 0);
    ASSERT_EQ(Exec(c, "begin ask_relay('after " + row + "'); end;"), OCI_SUCCESS) << Text();
    EXPECT_EQ(Rows("after " + row), 1);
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

// The login's procedure, function or trigger of its own transaction reached through another
// user's routine would run in the second session with the login's rights: the entry refuses it
// with nothing done.
TEST_F(OciAutonomousAsk, ReachedThroughAnotherUsersRoutineIsRefused) {
  ASSERT_EQ(Exec(c,
                 "create or replace function ask_fn(p_name varchar2) return number is "
                 "pragma autonomous_transaction; begin "
                 "insert into ask_t values (p_name); commit; return 1; end;"),
            OCI_SUCCESS)
      << Text();
  Exec(c, "drop table ask_fired");
  ASSERT_EQ(Exec(c, "create table ask_fired (n number)"), OCI_SUCCESS) << Text();
  ASSERT_EQ(Exec(c,
                 "create or replace trigger ask_fired_log after insert on ask_fired "
                 "for each row declare pragma autonomous_transaction; begin "
                 "insert into ask_t values ('trigger through'); commit; end;"),
            OCI_SUCCESS)
      << Text();
  Server()->Exec("GRANT INSERT ON " + schema +
                     ".ask_fired TO ask_other; SET ROLE ask_other; "
                     "CREATE OR REPLACE FUNCTION ask_other.function_through() RETURNS numeric "
                     "SECURITY DEFINER LANGUAGE sql AS $f$SELECT 0::numeric + " +
                     schema +
                     ".ask_fn('function through')$f$; "
                     "CREATE OR REPLACE PROCEDURE ask_other.trigger_through() SECURITY DEFINER "
                     "LANGUAGE plpgsql AS $f$BEGIN INSERT INTO " +
                     schema + ".ask_fired VALUES (1); END$f$; RESET ROLE",
                 "orcl");
  const struct {
    const char *sql, *row;
  } cases[] = {
      {"begin ask_other.call_through; end;", "through"},
      {"select ask_other.function_through() from dual", "function through"},
      {"begin ask_other.trigger_through; end;", "trigger through"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.sql);
    EXPECT_EQ(Exec(c, k.sql), OCI_ERROR);
    EXPECT_EQ(Code(), 3001) << Text();
    EXPECT_NE(Text().find("another user"), std::string::npos) << Text();
    Exec(c, "rollback");
    EXPECT_EQ(Rows(k.row), 0);
  }
  Exec(c, "drop table ask_fired", OCI_COMMIT_ON_SUCCESS);
  ASSERT_EQ(Exec(c, "begin ask_relay('after'); end;"), OCI_SUCCESS) << Text();
  EXPECT_EQ(Rows("after"), 1);
}

// The key a session's asks are sealed with is made once, by its logon, and stays as it was made:
// code running as the login can neither make another (every later ask would be refused) nor
// change or take away the one the client holds; the schema's owner reads no other login's key;
// keys of the login's ended sessions go at its next logon.
TEST_F(OciAutonomousAsk, TheSessionsKeyStaysAsItsLogonMadeIt) {
  const struct {
    const char *what, *sql;
  } tries[] = {
      {"another key asked for", "select qoci.autonomous_key() from dual"},
      {"the key changed", "update qoci.autonomous_keys set key = hextoraw('00')"},
      {"the key taken away", "delete from qoci.autonomous_keys"},
  };
  int n = 0;
  for (const auto& k : tries) {
    SCOPED_TRACE(k.what);
    Exec(c, k.sql, OCI_COMMIT_ON_SUCCESS);
    const std::string row = "after " + std::to_string(++n);
    EXPECT_EQ(Exec(c, "begin ask_relay('" + row + "'); end;"), OCI_SUCCESS) << Text();
    EXPECT_EQ(Rows(row), 1);
  }
  // another user's key, and an ended session's of the login
  Server()->Exec(
      "INSERT INTO qoci.autonomous_keys VALUES ('ask_other', 2147483640, '\\x00'), "
      "('scott', 2147483641, '\\x00') ON CONFLICT DO NOTHING",
      "orcl");
  EXPECT_TRUE(Holds(c, "(select count(*) from qoci.autonomous_keys where usr <> user) = 0"));
  const std::string ended = "SELECT count(*) FROM qoci.autonomous_keys WHERE pid = 2147483641";
  ASSERT_EQ(Server()->Value(ended, "orcl"), "1");
  Conn next;
  ASSERT_EQ(Logon(next, "scott", "tiger"), OCI_SUCCESS) << Text();
  EXPECT_EQ(Server()->Value(ended, "orcl"), "0");
  Logoff(next);
  Server()->Exec("DELETE FROM qoci.autonomous_keys WHERE pid = 2147483640", "orcl");
}

// Where the database cannot be written (a read-only login here, as on a standby) the logon makes
// no key and takes its one round trip as any other; asks are refused there, never left waiting.
TEST_F(OciAutonomousAsk, AReadOnlyLogonTakesOneRoundTripAndServesNoAsk) {
  Server()->Exec(
      "DO $$BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'ask_reader') THEN "
      "CREATE ROLE ask_reader LOGIN PASSWORD 'ask_reader'; END IF; END$$; "
      // (the statement split in two: the server helper takes a whole one for a change of every
      // logon's settings, and would log on anew at each later call; this one changes no
      // session of its own)
      "DO $$BEGIN EXECUTE 'ALTER ROLE ask_reader ' || 'SET default_transaction_read_only = on'; "
      "END$$; "
      "GRANT USAGE ON SCHEMA " +
          schema + " TO ask_reader; GRANT EXECUTE ON ALL PROCEDURES IN SCHEMA " + schema +
          " TO ask_reader",
      "orcl");
  auto commands = [&](const std::string& user) {
    Conn other;
    qoci_test::ArmCancelPoints(1 << 30, nullptr);
    const sword rc = Logon(other, user, user == "scott" ? "tiger" : user);
    const int sent = qoci_test::DisarmCancelPoints();
    EXPECT_EQ(rc, OCI_SUCCESS) << user << ": " << Text();
    if (user == "ask_reader") {
      EXPECT_EQ(Exec(other, "begin " + schema + ".ask_relay('read only'); end;"), OCI_ERROR);
      EXPECT_EQ(Code(), 3001) << Text();
    }
    Logoff(other);
    return sent;
  };
  const int writable = commands("scott");
  EXPECT_EQ(commands("ask_reader"), writable);
  EXPECT_EQ(Rows("read only"), 0);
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

// The wait fails and the cancel of the call is lost on its way: the client reads what has come
// within a bound and drops that backend, never waiting for the call to end (here 20 s); the next
// call opens another. Where every cancel is lost (a proxy that drops them), the caller's wait
// too is ended within a bound, with the call's end of channel.
TEST_F(OciAutonomousAsk, AFailedWaitWhoseCancelIsLostEndsTheCallAtOnce) {
  Server()->Exec("CREATE OR REPLACE FUNCTION " + schema +
                     ".ask_long_pause() RETURNS numeric LANGUAGE sql "
                     "AS $f$SELECT 1::numeric FROM pg_sleep(20)$f$; "
                     "ALTER FUNCTION " +
                     schema + ".ask_long_pause() OWNER TO scott",
                 "orcl");
  ASSERT_EQ(Exec(c,
                 "create or replace procedure ask_sleep(p_name varchar2) is "
                 "pragma autonomous_transaction; n number; begin "
                 "select ask_long_pause() into n from dual; "
                 "insert into ask_t values (p_name); commit; end;"),
            OCI_SUCCESS)
      << Text();
  ASSERT_EQ(Exec(c,
                 "create or replace procedure ask_sleep_relay(p_name varchar2) is begin "
                 "ask_sleep(p_name); end;"),
            OCI_SUCCESS)
      << Text();
  // (how many cancels are lost, the block)
  const std::pair<int, const char*> runs[] = {{1, "begin ask_sleep_relay('lost'); end;"},
                                              {1, "begin ask_sleep('lost'); end;"},
                                              {2, "begin ask_sleep_relay('lost'); end;"},
                                              {2, "begin ask_sleep('lost'); end;"}};
  for (const auto& [lost, block] : runs) {
    SCOPED_TRACE(std::string(block) + " cancels lost: " + std::to_string(lost));
    failNextWait = true;
    qoci_test::LoseNextCancel(lost);
    const auto start = std::chrono::steady_clock::now();
    {
      const FreedAfter freed(std::chrono::seconds(15));
      EXPECT_EQ(Exec(c, block), OCI_ERROR);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    qoci_test::LoseNextCancel(0);
    EXPECT_FALSE(failNextWait) << "the client's wait was not reached";
    failNextWait = false;
    EXPECT_LT(took, std::chrono::seconds(12));
    if (lost == 2) EXPECT_NE(Text().find("ORA-03113"), std::string::npos) << Text();
    // the dropped backend's call, still asleep, goes
    Server()->Exec(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid() "
        "AND query LIKE '%ask_sleep%'",
        "orcl");
    ASSERT_EQ(Exec(c, "begin ask_relay('after lost'); end;"), OCI_SUCCESS) << Text();
  }
  EXPECT_EQ(Rows("after lost"), 4);
}

// A caller whose transaction keeps its snapshot takes the answer from the text of the second
// backend's statements: another user's sessions showing a slice for the ask's token (in the
// form the reader once took, and in today's with a seal of its own) are not taken for it, where
// the login reads every session's statements (a monitoring role).
TEST_F(OciAutonomousAsk, AnswerSlicesOnlyFromTheLoginsSecondBackend) {
  Server()->Exec("GRANT pg_read_all_stats TO scott", "orcl");
  struct Revoke {
    ~Revoke() { Server()->Exec("REVOKE pg_read_all_stats FROM scott", "orcl"); }
  } revoke;
  // the call takes long enough for the other user's slices to be shown first
  Server()->Exec("CREATE OR REPLACE FUNCTION " + schema +
                     ".ask_pause() RETURNS numeric LANGUAGE sql "
                     "AS $f$SELECT 1::numeric FROM pg_sleep(1.5)$f$; "
                     "ALTER FUNCTION " +
                     schema + ".ask_pause() OWNER TO scott",
                 "orcl");
  ASSERT_EQ(Exec(c,
                 "create or replace procedure ask_slow(p_name varchar2) is "
                 "pragma autonomous_transaction; n number; begin "
                 "select ask_pause() into n from dual; "
                 "insert into ask_t values (p_name); commit; end;"),
            OCI_SUCCESS)
      << Text();
  ASSERT_EQ(Exec(c,
                 "create or replace procedure ask_slow_relay(p_name varchar2) is begin "
                 "ask_slow(p_name); end;"),
            OCI_SUCCESS)
      << Text();
  const std::string answer = Server()->Value(
      "SELECT translate(encode(convert_to('{\"answer\": {}, \"code\": \"P0001\", "
      "\"message\": \"forged answer\"}', 'UTF8'), 'base64'), E'\\n', '')",
      "orcl");
  {
    std::lock_guard guard(askLock);
    lastAsk.clear();
  }
  std::atomic<bool> done{false};
  std::vector<std::thread> forgers;
  for (int form = 0; form < 2; ++form)
    forgers.emplace_back([&, form] {
      // logged on before the ask, so the slice is shown well within the call's pause
      const std::string info = "host=" + Server()->SocketDir() +
                               " port=" + std::to_string(Server()->Port()) +
                               " dbname=orcl user=ask_other password=ask_other";
      PGconn* other = PQconnectdb(info.c_str());
      std::string token;
      while (token.empty() && !done) {
        {
          std::lock_guard guard(askLock);
          const size_t at = lastAsk.find("\"token\": \"");
          if (at != std::string::npos && lastAsk.find("ask_slow") != std::string::npos)
            token = lastAsk.substr(at + 10, lastAsk.find('"', at + 10) - at - 10);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      if (!token.empty()) {
        const std::string head = "/*qoci:" + token + ":1:1:" +
                                 (form == 0 ? answer
                                            : std::to_string(PQbackendPID(other)) + ":" + answer +
                                                  ":" + std::string(64, 'a')) +
                                 "*/ SELECT pg_sleep(3)";
        PQclear(PQexec(other, head.c_str()));
      }
      PQfinish(other);
    });
  ASSERT_EQ(Exec(c, "set transaction isolation level serializable"), OCI_SUCCESS) << Text();
  const sword rc = Exec(c, "begin ask_slow_relay('slow'); end;");
  const std::string text = Text();
  done = true;
  for (auto& t : forgers) t.join();
  EXPECT_EQ(rc, OCI_SUCCESS) << text;
  Exec(c, "rollback");
  EXPECT_EQ(Rows("slow"), 1);
}

// The entry reached from no routine (a DO block's frame names none) refuses as it refuses any
// call it cannot serve, never with the server's words.
TEST_F(OciAutonomousAsk, AnEntryReachedFromADoBlockIsRefused) {
  const std::string info = "host=" + Server()->SocketDir() +
                           " port=" + std::to_string(Server()->Port()) +
                           " dbname=orcl user=scott password=tiger options='-c qoci.asks=on'";
  PGconn* raw = PQconnectdb(info.c_str());
  ASSERT_EQ(PQstatus(raw), CONNECTION_OK) << PQerrorMessage(raw);
  PQclear(PQexec(raw, "SELECT qoci.autonomous_key()"));
  PGresult* r = PQexec(raw, "DO $$BEGIN PERFORM qoci.autonomous_entry(ARRAY['x']::text[]); END$$");
  const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
  EXPECT_STREQ(state != nullptr ? state : "", "O3001") << PQresultErrorMessage(r);
  PQclear(r);
  PQfinish(raw);
}

// Functions of their own transaction whose names are too long to take the prefix of their
// body's procedure whole (the server cuts names at 63 bytes): each keeps a procedure of its
// own (two alike in their first 53 characters once shared one, and the second's body ran for
// both), and DROP FUNCTION takes it along, as it does a short name's.
TEST_F(OciAutonomousAsk, FunctionsOfTheirOwnTransactionKeepTheirOwnBodies) {
  const std::string stem = "ask_" + std::string(50, 'n');
  const std::string names[] = {stem + "_one", stem + "_two", "ask_short_fn"};
  const std::string bodies =
      "SELECT count(*) FROM pg_proc WHERE proname LIKE 'qoci\\_auto\\_%' "
      "AND pronamespace = '" +
      schema + "'::regnamespace";
  const std::string before = Server()->Value(bodies, "orcl");
  for (int k = 0; k < 3; ++k)
    ASSERT_EQ(
        Exec(c, "create or replace function " + names[k] +
                    "(p number) return number is pragma autonomous_transaction; begin "
                    "insert into ask_t values ('body " +
                    std::to_string(k) + "'); commit; return p + " + std::to_string(k) + "; end;"),
        OCI_SUCCESS)
        << Text();
  EXPECT_EQ(std::stoi(Server()->Value(bodies, "orcl")), std::stoi(before) + 3);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(names[k]);
    EXPECT_TRUE(Holds(c, names[k] + "(10) = " + std::to_string(10 + k))) << Text();
    EXPECT_EQ(Rows("body " + std::to_string(k)), 1);
  }
  for (const std::string& name : names)
    EXPECT_EQ(Exec(c, "drop function " + name), OCI_SUCCESS) << Text();
  EXPECT_EQ(Server()->Value(bodies, "orcl"), before);
}

// The server's own settings file, where ALTER SYSTEM writes (not run here: the server helper
// would take it for a change of every logon's settings and log on anew at each later call, where
// the restart that follows closes its sessions anyway).
std::string SettingsFile() { return Server()->Folder() + "/data/postgresql.auto.conf"; }

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A caller that keeps its snapshot takes its answer in slices of the second session's statement
// text, which the activity view keeps only up to track_activity_query_size: a small size still
// carries the answer (the slices had been cut, and the caller waited until cancelled), and one
// too small for any slice refuses the call at once, nothing run.
TEST_F(OciAutonomousAsk, AnswerSlicesFitWhatTheActivityViewKeeps) {
  Logoff(c);
  std::ostringstream was;
  was << std::ifstream(SettingsFile(), std::ios::binary).rdbuf();
  struct Restore {
    std::string settings;
    ~Restore() {
      WriteFile(SettingsFile(), settings);
      Server()->Exec("CHECKPOINT");
      Server()->Restart();
    }
  } restore{was.str()};
  const struct {
    int size;
    bool served;
  } cases[] = {{200, true}, {100, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.size);
    WriteFile(SettingsFile(),
              restore.settings + "\ntrack_activity_query_size = " + std::to_string(k.size) + "\n");
    // (the server stops at once: what the test server has not yet written would be lost)
    Server()->Exec("CHECKPOINT");
    ASSERT_TRUE(Server()->Restart()) << Server()->Error();
    Conn small;
    ASSERT_EQ(Logon(small, "scott", "tiger"), OCI_SUCCESS) << Text();
    ASSERT_EQ(Exec(small, "set transaction isolation level serializable"), OCI_SUCCESS) << Text();
    const auto start = std::chrono::steady_clock::now();
    const sword rc = Exec(small, "begin ask_relay('small view'); end;");
    const auto took = std::chrono::steady_clock::now() - start;
    if (k.served) {
      EXPECT_EQ(rc, OCI_SUCCESS) << Text();
    } else {
      EXPECT_EQ(rc, OCI_ERROR);
      EXPECT_EQ(Code(), 3001) << Text();
    }
    EXPECT_LT(took, std::chrono::seconds(10));
    Exec(small, "rollback");
    Logoff(small);
  }
  ASSERT_EQ(Logon(c, "scott", "tiger"), OCI_SUCCESS) << Text();
  EXPECT_EQ(Rows("small view"), 1);
}

// No second backend can be opened for an ask (the login may open no more sessions) and the
// cancel that should end the caller's wait is lost: the wait ends by itself, with the end of
// channel, once no backend has shown the ask served for its bound; nothing of the call is done
// (the caller waited until freed from outside).
TEST_F(OciAutonomousAsk, AnAskNoBackendServesEndsItsWait) {
  auto limit = [](const char* count) {
    // (built in a DO block: the server helper takes a plain ALTER ROLE for a change of every
    // logon's settings)
    Server()->Exec(std::string("DO $$BEGIN EXECUTE 'ALTER ROLE scott ' || 'CONNECTION LIMIT ") +
                       count + "'; END$$",
                   "orcl");
  };
  limit("0");
  struct Unlimit {
    std::function<void(const char*)> limit;
    ~Unlimit() { limit("-1"); }
  } unlimit{limit};
  qoci_test::LoseNextCancel(1);
  const auto start = std::chrono::steady_clock::now();
  sword rc = OCI_SUCCESS;
  {
    const FreedAfter freed(std::chrono::seconds(25));
    rc = Exec(c, "begin ask_relay('unserved'); end;");
  }
  const auto took = std::chrono::steady_clock::now() - start;
  qoci_test::LoseNextCancel(0);
  EXPECT_LT(took, std::chrono::seconds(20));
  limit("-1");
  ExpectEndedUnservedThenServed(rc, "unserved");
}

// An ask whose wait ended before a second backend could take it up is never served later: the
// caller read the end, so nothing of the call may be done. Here the second backend's set-up (its
// pruning of the login's ended keys) is held past the wait's bound by a transaction that holds
// an ended session's key, released well after the bound so a loaded machine cannot blur the two.
TEST_F(OciAutonomousAsk, AnAskGivenUpIsNeverServedLater) {
  PGconn* ended = PQconnectdb(ScottInfo().c_str());
  ASSERT_EQ(PQstatus(ended), CONNECTION_OK) << PQerrorMessage(ended);
  PQclear(PQexec(ended, "SELECT qoci.autonomous_key()"));
  const std::string pid = std::to_string(PQbackendPID(ended));
  PQfinish(ended);
  for (int n = 0;
       n < 100 &&
       Server()->Value("SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid, "orcl") != "0";
       ++n)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  PGconn* holder = PQconnectdb(ScottInfo().c_str());
  struct Finish {
    PGconn* pg;
    ~Finish() { PQfinish(pg); }
  } finish{holder};
  PQclear(PQexec(holder, "BEGIN"));
  PGresult* held = PQexec(holder, ("DELETE FROM qoci.autonomous_keys WHERE pid = " + pid).c_str());
  ASSERT_STREQ(PQcmdTuples(held), "1") << PQresultErrorMessage(held);
  PQclear(held);
  std::thread release([holder] {
    std::this_thread::sleep_for(std::chrono::seconds(18));
    PQclear(PQexec(holder, "ROLLBACK"));
  });
  sword rc = OCI_SUCCESS;
  {
    const FreedAfter freed(std::chrono::seconds(40));
    rc = Exec(c, "begin ask_relay('given up'); end;");
  }
  release.join();
  ExpectEndedUnservedThenServed(rc, "given up");
}

// A session's key stays while the session lives, whatever the login's own code prunes: in a
// transaction that read the activity view before the session logged on (the session was not in
// the view it read, and its key went as an ended session's), and where the session logged on
// before the schema's upgrade made keys record their session's start (such keys went at the
// login's next logon). Its asks are served.
TEST_F(OciAutonomousAsk, KeysOfLiveSessionsStay) {
  PGconn* raw = PQconnectdb(ScottInfo().c_str());
  ASSERT_EQ(PQstatus(raw), CONNECTION_OK) << PQerrorMessage(raw);
  struct Finish {
    PGconn* raw;
    ~Finish() { PQfinish(raw); }
  } finish{raw};
  auto run = [&](const char* sql) {
    PGresult* r = PQexec(raw, sql);
    const ExecStatusType status = PQresultStatus(r);
    EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        << sql << ": " << PQresultErrorMessage(r);
    PQclear(r);
  };
  const struct {
    const char* what;
    std::function<void()> before, after;  // around the session's logon
  } cases[] = {
      {"pruned in a transaction that read the view first",
       [&] {
         run("BEGIN");
         run("SELECT count(*) FROM pg_catalog.pg_stat_activity");
       },
       [&] {
         run("DELETE FROM qoci.autonomous_keys");
         run("COMMIT");
       }},
      {"made before keys recorded their session's start, then a logon of the login", [] {},
       [&] {
         Server()->Exec("UPDATE qoci.autonomous_keys SET started = NULL WHERE usr = 'scott'",
                        "orcl");
         Conn later;
         EXPECT_EQ(Logon(later, "scott", "tiger"), OCI_SUCCESS) << Text();
         Logoff(later);
       }},
  };
  int n = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    k.before();
    Conn session;
    ASSERT_EQ(Logon(session, "scott", "tiger"), OCI_SUCCESS) << Text();
    k.after();
    const std::string row = "live " + std::to_string(++n);
    EXPECT_EQ(Exec(session, "begin ask_relay('" + row + "'); end;"), OCI_SUCCESS) << Text();
    Logoff(session);
    EXPECT_EQ(Rows(row), 1);
  }
}

// DROP FUNCTION takes the procedure that held the body of a function of its own transaction
// wherever the function was: in a schema of the search path other than the user's, and through
// a block's EXECUTE IMMEDIATE. A function of the same name in another schema keeps its own and
// still runs.
TEST_F(OciAutonomousAsk, DropFunctionTakesItsBodyWhereverTheFunctionWas) {
  // the user's own schema, first on the search path, before the shared one
  Server()->Exec("CREATE SCHEMA IF NOT EXISTS scott AUTHORIZATION scott", "orcl");
  struct Drop {
    ~Drop() {
      Server()->Exec(
          "DROP SCHEMA scott CASCADE; DROP FUNCTION IF EXISTS public.ask_twin, "
          "public.ask_public_only; DROP PROCEDURE IF EXISTS public.qoci_auto_ask_twin, "
          "public.qoci_auto_ask_public_only",
          "orcl");
    }
  } drop;
  auto make = [&](const std::string& name, int value) {
    ASSERT_EQ(Exec(c, "create or replace function " + name +
                          "(p number) return number is pragma autonomous_transaction; begin "
                          "insert into ask_t values ('" +
                          name + "'); commit; return p + " + std::to_string(value) + "; end;"),
              OCI_SUCCESS)
        << name << ": " << Text();
  };
  auto bodies = [&](const std::string& where, const std::string& name) {
    return Server()->Value("SELECT count(*) FROM pg_proc WHERE proname = 'qoci_auto_" + name +
                               "' AND pronamespace = '" + where + "'::regnamespace",
                           "orcl");
  };
  make("public.ask_twin", 2);
  make("ask_twin", 1);
  make("public.ask_public_only", 3);
  make("ask_dynamic", 4);
  ASSERT_EQ(bodies("public", "ask_twin"), "1");
  ASSERT_EQ(bodies("scott", "ask_twin"), "1");
  ASSERT_EQ(bodies("public", "ask_public_only"), "1");
  ASSERT_EQ(bodies("scott", "ask_dynamic"), "1");
  // the user's own goes first; the shared one stays and runs its own body
  EXPECT_EQ(Exec(c, "drop function ask_twin"), OCI_SUCCESS) << Text();
  EXPECT_EQ(bodies("scott", "ask_twin"), "0");
  EXPECT_EQ(bodies("public", "ask_twin"), "1");
  EXPECT_TRUE(Holds(c, "ask_twin(10) = 12")) << Text();
  EXPECT_EQ(Exec(c, "drop function ask_twin"), OCI_SUCCESS) << Text();
  EXPECT_EQ(bodies("public", "ask_twin"), "0");
  EXPECT_EQ(Exec(c, "drop function ask_public_only"), OCI_SUCCESS) << Text();
  EXPECT_EQ(bodies("public", "ask_public_only"), "0");
  EXPECT_EQ(Exec(c, "begin execute immediate 'drop function ask_dynamic'; end;"), OCI_SUCCESS)
      << Text();
  EXPECT_EQ(bodies("scott", "ask_dynamic"), "0");
  EXPECT_TRUE(Holds(c, "(select count(*) from user_objects where object_name = 'ASK_DYNAMIC') = 0"))
      << Text();
}

// Another user's body procedure left in a shared schema of the path (its function dropped
// elsewhere) is not the user's to drop: the user's DROP FUNCTION, plain or run by EXECUTE
// IMMEDIATE, drops the function and its own body, and leaves the other user's.
TEST_F(OciAutonomousAsk, DropFunctionLeavesAnotherUsersBody) {
  Server()->Exec(
      "CREATE SCHEMA IF NOT EXISTS scott AUTHORIZATION scott; "
      "CREATE OR REPLACE PROCEDURE public.qoci_auto_ask_alien(p numeric, r inout numeric) "
      "LANGUAGE sql AS 'SELECT 1'; "
      "ALTER PROCEDURE public.qoci_auto_ask_alien(numeric, numeric) OWNER TO ask_other",
      "orcl");
  struct Drop {
    ~Drop() {
      Server()->Exec(
          "DROP SCHEMA scott CASCADE; DROP PROCEDURE IF EXISTS public.qoci_auto_ask_alien", "orcl");
    }
  } drop;
  auto bodies = [&](const std::string& where) {
    return Server()->Value(
        "SELECT count(*) FROM pg_proc WHERE proname = 'qoci_auto_ask_alien' AND pronamespace = '" +
            where + "'::regnamespace",
        "orcl");
  };
  for (const char* dropping :
       {"drop function ask_alien", "begin execute immediate 'drop function ask_alien'; end;"}) {
    SCOPED_TRACE(dropping);
    ASSERT_EQ(Exec(c,
                   "create or replace function ask_alien(p number) return number is "
                   "pragma autonomous_transaction; begin insert into ask_t values ('alien'); "
                   "commit; return p; end;"),
              OCI_SUCCESS)
        << Text();
    ASSERT_EQ(bodies("scott"), "1");
    EXPECT_EQ(Exec(c, dropping), OCI_SUCCESS) << Text();
    EXPECT_EQ(bodies("scott"), "0");
    EXPECT_EQ(bodies("public"), "1");
    EXPECT_TRUE(Holds(c, "(select count(*) from user_objects where object_name = 'ASK_ALIEN') = 0"))
        << Text();
  }
}

// A refused ask whose cancel came too late to end its statement leaves no mark behind: a user
// break of the transaction's later commit reads as the break (ORA-01013), not as a refusal.
TEST_F(OciAutonomousAsk, ALateRefusalLeavesNoMarkForALaterBreak) {
  Exec(c, "drop table ask_slow");
  ASSERT_EQ(Exec(c, "create table ask_slow (n number)"), OCI_SUCCESS) << Text();
  Server()->Exec("CREATE FUNCTION " + schema +
                     ".ask_forged() RETURNS integer LANGUAGE plpgsql AS $f$BEGIN "
                     "RAISE NOTICE USING MESSAGE = 'qoci: autonomous ask', "
                     "DETAIL = '{\"token\": \"forged\"}', HINT = 'none'; "
                     "PERFORM pg_sleep(0.5); RETURN 1; END$f$; "
                     "CREATE FUNCTION " +
                     schema +
                     ".ask_slow_fire() RETURNS trigger LANGUAGE plpgsql AS $f$BEGIN "
                     "PERFORM pg_sleep(5); RETURN NULL; END$f$; "
                     "ALTER FUNCTION " +
                     schema + ".ask_forged() OWNER TO scott; ALTER FUNCTION " + schema +
                     ".ask_slow_fire() OWNER TO scott; CREATE CONSTRAINT TRIGGER "
                     "ask_slow_check AFTER INSERT ON " +
                     schema +
                     ".ask_slow DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE "
                     "FUNCTION " +
                     schema + ".ask_slow_fire()",
                 "orcl");
  struct Drop {
    std::string schema;
    ~Drop() {
      Server()->Exec("DROP FUNCTION IF EXISTS " + schema + ".ask_forged(); DROP TABLE IF EXISTS " +
                         schema + ".ask_slow; DROP FUNCTION IF EXISTS " + schema +
                         ".ask_slow_fire()",
                     "orcl");
    }
  } drop{schema};
  ASSERT_EQ(Exec(c, "insert into ask_slow values (1)"), OCI_SUCCESS) << Text();
  qoci_test::LoseNextCancel(1);
  EXPECT_TRUE(Holds(c, "ask_forged() = 1")) << Text();
  qoci_test::LoseNextCancel(0);
  std::thread breaker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    OCIError* e = nullptr;
    api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&e), OCI_HTYPE_ERROR, 0, nullptr);
    EXPECT_EQ(api.OCIBreak(c.svc, e), OCI_SUCCESS);
    api.OCIHandleFree(e, OCI_HTYPE_ERROR);
  });
  EXPECT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_ERROR);
  breaker.join();
  EXPECT_EQ(Code(), 1013) << Text();
  Exec(c, "rollback");
}

// An ask refused while no statement of the library's is served (a deferred trigger's at COMMIT)
// reads as the refusal, as in a statement, not as the user's cancel.
TEST_F(OciAutonomousAsk, AnAskRefusedAtCommitReadsAsTheRefusal) {
  Exec(c, "drop table ask_late");
  ASSERT_EQ(Exec(c, "create table ask_late (n number)"), OCI_SUCCESS) << Text();
  Server()->Exec("CREATE FUNCTION " + schema +
                     ".ask_late_fire() RETURNS trigger LANGUAGE plpgsql AS $f$BEGIN "
                     "PERFORM ask_other.raise_ask('{\"token\": \"late\"}', 'none'); "
                     "RETURN NULL; END$f$; "
                     "ALTER FUNCTION " +
                     schema +
                     ".ask_late_fire() OWNER TO scott; CREATE CONSTRAINT TRIGGER "
                     "ask_late_check AFTER INSERT ON " +
                     schema +
                     ".ask_late DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE "
                     "FUNCTION " +
                     schema + ".ask_late_fire()",
                 "orcl");
  for (const bool statement : {false, true}) {
    SCOPED_TRACE(statement ? "COMMIT as a statement" : "the transaction's commit");
    ASSERT_EQ(Exec(c, "insert into ask_late values (1)"), OCI_SUCCESS) << Text();
    EXPECT_EQ(statement ? Exec(c, "commit") : api.OCITransCommit(c.svc, err, OCI_DEFAULT),
              OCI_ERROR);
    EXPECT_EQ(Code(), 1031) << Text();
  }
  EXPECT_TRUE(Holds(c, "(select count(*) from ask_late) = 0")) << Text();
  Exec(c, "drop table ask_late", OCI_COMMIT_ON_SUCCESS);
  Server()->Exec("DROP FUNCTION IF EXISTS " + schema + ".ask_late_fire()", "orcl");
}

}  // namespace
}  // namespace qoci_test
