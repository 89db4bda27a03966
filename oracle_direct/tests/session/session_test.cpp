// Sessions against the private server: logons over both interfaces, the logon texts, events,
// warnings, sharing, breaking, thread-safe logons, the pool and the bridge.
#include <unistd.h>

#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>

#include "oracle_direct/dataset.h"
#include "oracle_direct/query.h"
#include "oracle_direct/session_pool.h"
#include "oracle_direct/tests/session/direct_fixture.h"
#include "tests/common/prompt_bound.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted_ui_service.h"

namespace quarnel::oradirect::test {
namespace {

using Clock = std::chrono::steady_clock;

// Runs body and gives the Oracle error number it raised (0 when none).
template <typename F>
int ErrorOf(F&& body) {
  try {
    body();
  } catch (const EOracleError& e) {
    return e.ErrorCode;
  }
  return 0;
}

// Commits and rollbacks on session reach the server: a row rolled back can be inserted again,
// a committed one blocks its duplicate in another session.
void ExpectTransactions(TOracleSession& s, const QString& table,
                        std::unique_ptr<TOracleSession> other) {
  InstallQueryStatements();  // the statement component speaks both interfaces
  s.ExecuteSQL("create table " + table + "(id integer primary key)");
  s.Commit();
  s.ExecuteSQL("insert into " + table + " values (1)");
  s.Rollback();
  s.ExecuteSQL("insert into " + table + " values (1)");
  s.Commit();
  other->LogOn();
  EXPECT_EQ(ErrorOf([&] { other->ExecuteSQL("insert into " + table + " values (1)"); }), 1)
      << table.toStdString();
}

template <typename F>
QString MessageOf(F&& body) {
  try {
    body();
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

TEST(SessionTexts, LogonTextSplitsOnlyTheUserField) {
  struct Case {
    const char *user, *password, *database;
    const char *wantUser, *wantPassword, *wantDatabase;
    TConnectAsOption role;
  } cases[] = {
      {"scott/tiger@orcl as sysdba", "", "", "scott", "tiger", "orcl", caSYSDBA},
      {"odd_user/p@ss/w@rd@ORCL", "", "", "odd_user", "p@ss/w@rd", "ORCL", caNormal},
      {"odd_user", "p@ss/w@rd", "ORCL", "odd_user", "p@ss/w@rd", "ORCL", caNormal},
      {"scott@orcl", "tiger", "", "scott", "tiger", "orcl", caNormal},
      {"scott", "tiger", "orcl\tAS sysoper", "scott", "tiger", "orcl", caSYSOPER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    TOracleSession s;
    s.SetLogonUsername(c.user);
    s.SetLogonPassword(c.password);
    s.SetLogonDatabase(c.database);
    s.BuildLogonText();
    EXPECT_EQ(s.LogonUsername(), c.wantUser);
    EXPECT_EQ(s.LogonPassword(), c.wantPassword);
    EXPECT_EQ(s.LogonDatabase(), c.wantDatabase);
    EXPECT_EQ(s.ConnectAs(), c.role);
  }
  QString text = "orcl as sysdba";
  EXPECT_EQ(SplitConnectAs(text), "SYSDBA");
  EXPECT_EQ(text, "orcl");
  EXPECT_EQ(ConnectAsText(caSYSOPER), "SYSOPER");
  EXPECT_EQ(RoleToConnectAs("sysdba"), caSYSDBA);
}

TEST(SessionTexts, PropertyRulesWhileDisconnected) {
  TOracleSession s;
  EXPECT_EQ(s.DateFormatLength(), 40);
  EXPECT_EQ(s.CharacterSize(), 1);
  EXPECT_EQ(MessageOf([&] { s.ExternalSVC(); }),
            "ExternalSVC only valid when connected through OCI8");
  EXPECT_EQ(MessageOf([&] { s.ExternalLDA(); }),
            "ExternalLDA only valid when connected through OCI7");
  EXPECT_EQ(MessageOf([&] { CheckFeatureAvailable(nullptr, "A TLOBLocator instance"); }),
            "A TLOBLocator instance requires a session");
  EXPECT_EQ(MessageOf([&] { CheckFeatureAvailable(&s, "A TLOBLocator instance"); }),
            "A TLOBLocator instance requires a connected session");
  // Nothing is sent while disconnected; the value waits for the next logon.
  InstallStatements(false);
  ExecutedSQL().clear();
  s.SetSQLTrace(stTrue);
  EXPECT_TRUE(ExecutedSQL().isEmpty());
  EXPECT_EQ(s.SQLTrace(), stTrue);
  SessionStatementFactory = nullptr;
  // Designing: AutoCommit is refused with the obsolescence message.
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  ui.Queue(TUiAnswer::Button(IDOK));
  s.SetDesigning(true);
  s.SetAutoCommit(true);
  EXPECT_FALSE(s.AutoCommit());
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_TRUE(
      ui.Calls()[0].Text.startsWith("Warning: the TOracleSession.AutoCommit property is "
                                    "obsolete.\r\nIt still can be set"));
}

// Stands for a data set of the next issue: records what the session asks of it.
class TRecordingDataSet final : public TOracleDataSetClient {
 public:
  TRecordingDataSet(QString name, QStringList& log, bool failOpen = false)
      : Name_(std::move(name)), Log_(log), FailOpen_(failOpen) {}
  QString DataSetName() const override { return Name_; }
  bool IsActive() const override { return Active; }
  void Open() override {
    Log_ << Name_ + " open";
    if (FailOpen_) throw Exception("table is gone");
    Active = true;
  }
  void Close() override {
    Log_ << Name_ + " close";
    Active = false;
  }
  void ReleaseMainQuery() override { Log_ << Name_ + " release"; }
  bool Active = true;

 private:
  QString Name_;
  QStringList& Log_;
  bool FailOpen_;
};

class TRecordingStatement final : public TOracleSessionClient {
 public:
  TRecordingStatement(QString name, QStringList& log) : Name_(std::move(name)), Log_(log) {}
  void ReleaseServerResources() override { Log_ << Name_ + " release"; }

 private:
  QString Name_;
  QStringList& Log_;
};

TEST(SessionTexts, ReactivateDataSetsReopensActiveOnesAndShowsFailures) {
  TOracleSession s;
  QStringList log;
  TRecordingDataSet a("A", log), b("B", log, true), c("C", log);
  c.Active = false;
  s.DataSets.Add(&a);
  s.DataSets.Add(&b);
  s.DataSets.Add(&c);
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  ui.Queue(TUiAnswer::Button(IDOK));
  s.ReactivateDataSets();
  EXPECT_EQ(log, QStringList({"A close", "A release", "A open", "B close", "B release", "B open",
                              "C close", "C release"}));
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Text, "Error reactivating dataset B:\ntable is gone");
  s.DataSets.Remove(&a);
  s.DataSets.Remove(&b);
  s.DataSets.Remove(&c);
}

class SessionTest : public DirectTest {};

TEST_F(SessionTest, LogOffReleasesStatementsAndClosesDataSetsInReverseOrder) {
  auto s = Scott();
  QStringList log;
  TRecordingStatement q1("Q1", log), q2("Q2", log);
  TRecordingDataSet d1("D1", log), d2("D2", log);
  s->Statements.Add(&q1);
  s->Statements.Add(&q2);
  s->DataSets.Add(&d1);
  s->DataSets.Add(&d2);
  s->LogOn();
  s->LogOff();
  EXPECT_EQ(log, QStringList({"Q2 release", "Q1 release", "D2 close", "D1 close"}));
  s->Statements.Remove(&q1);
  s->Statements.Remove(&q2);
  s->DataSets.Remove(&d1);
  s->DataSets.Remove(&d2);
}

TEST_F(SessionTest, LogsOnAndOffOverVersion8WithEvents) {
  auto s = Scott();
  int before = 0, after = 0, changes = 0;
  s->BeforeLogOn = [&](TOracleSession*) { ++before; };
  s->AfterLogOn = [&](TOracleSession* sender) {
    ++after;
    EXPECT_TRUE(sender->Connected());
  };
  s->OnChange = [&](TOracleSession*) { ++changes; };
  s->SetConnected(true);
  EXPECT_TRUE(s->Connected());
  EXPECT_TRUE(s->UseOCI8());
  EXPECT_FALSE(s->Shared());
  EXPECT_EQ(s->MaxStringSize(), 4000);
  EXPECT_EQ(MessageOf([&] { s->SetThreadSafe(true); }),
            "Cannot change ThreadSafe property when connected");
  EXPECT_EQ(MessageOf([&] { s->Preferences().SetUseOCI7(true); }),
            "Cannot change UseOCI7 property when session is connected");
  EXPECT_EQ(MessageOf([&] { s->SetPooling(spInternal); }),
            "Cannot change Pooling property when connected");
  EXPECT_FALSE(s->ThreadSafe());
  s->SetConnected(false);
  EXPECT_FALSE(s->Connected());
  EXPECT_FALSE(s->ServerAttached());
  EXPECT_EQ(s->Environment(), nullptr);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(changes, 2);
}

TEST_F(SessionTest, SettingsAreSentAtLogon) {
  InstallStatements(false);
  auto s = Scott();
  s->SetSQLTrace(stTrue);
  s->SetOptimizerGoal(ogFirstRows);
  s->SetIsolationLevel(ilSerializable);
  s->LogOn();
  EXPECT_EQ(ExecutedSQL(), QStringList({"alter session set sql_trace = true",
                                        "alter session set optimizer_goal = first_rows",
                                        "alter session set isolation_level = serializable"}));
  ExecutedSQL().clear();
  s->SetIsolationLevel(ilReadCommitted);
  EXPECT_EQ(ExecutedSQL(), QStringList({"alter session set isolation_level = read committed"}));
}

TEST_F(SessionTest, CombinedUserTextWithAtAndSlashInThePassword) {
  for (const auto& [user, password, database] : {std::tuple{"odd_user/p@ss/w@rd@ORCL", "", ""},
                                                 std::tuple{"odd_user", "p@ss/w@rd", "ORCL"}}) {
    TOracleSession s;
    s.SetLogonUsername(user);
    s.SetLogonPassword(password);
    s.SetLogonDatabase(database);
    ASSERT_NO_THROW(s.LogOn()) << user;
    EXPECT_EQ(s.LogonUsername(), "odd_user");
    EXPECT_EQ(s.LogonPassword(), "p@ss/w@rd");
    EXPECT_EQ(s.LogonDatabase(), "ORCL");
  }
}

TEST_F(SessionTest, SysdbaNeedsTheRight) {
  TOracleSession s;
  s.SetLogonUsername("sys_user/sys_pw@ORCL as sysdba");
  ASSERT_NO_THROW(s.LogOn());
  EXPECT_EQ(s.ConnectAs(), caSYSDBA);
  EXPECT_EQ(s.LogonDatabase(), "ORCL");
  s.LogOff();
  TOracleSession scott;
  scott.SetLogonUsername("scott/tiger@ORCL as sysdba");
  EXPECT_EQ(ErrorOf([&] { scott.LogOn(); }), 1031);
  EXPECT_FALSE(scott.Connected());
}

TEST_F(SessionTest, WrongPasswordStillCallsTheEvents) {
  auto s = Scott();
  s->SetLogonPassword("lion");
  int after = 0, changes = 0;
  s->AfterLogOn = [&](TOracleSession*) { ++after; };
  s->OnChange = [&](TOracleSession*) { ++changes; };
  EXPECT_EQ(ErrorOf([&] { s->LogOn(); }), 1017);
  EXPECT_FALSE(s->Connected());
  EXPECT_EQ(after, 1);
  EXPECT_EQ(changes, 1);
  // The half-open attach goes with the next logon.
  s->SetLogonPassword("tiger");
  s->LogOn();
  EXPECT_TRUE(s->Connected());
}

TEST_F(SessionTest, ExpiringPasswordIsKeptAsWarning) {
  TOracleSession s;
  s.SetLogonUsername("grace_user/grace_pw@ORCL");
  s.LogOn();
  EXPECT_TRUE(s.Connected());
  EXPECT_TRUE(s.LogonWarning().contains("ORA-28002")) << s.LogonWarning().toStdString();
  s.LogOff();
  auto scott = Scott();
  scott->LogOn();
  EXPECT_TRUE(scott->LogonWarning().isEmpty());
}

TEST_F(SessionTest, ChangePasswordOverVersion8) {
  TOracleSession s;
  s.SetLogonUsername("pw_user/first@ORCL");
  s.LogOn();
  s.ChangePassword("se@c/ond");
  EXPECT_EQ(s.LogonPassword(), "se@c/ond");
  s.LogOff();
  TOracleSession again;
  again.SetLogonUsername("pw_user");
  again.SetLogonPassword("se@c/ond");
  again.SetLogonDatabase("ORCL");
  EXPECT_NO_THROW(again.LogOn());
}

TEST_F(SessionTest, PasswordChangeOverVersion7RefusesWhatCannotBeWritten) {
  TOracleSession s;
  s.SetLogonUsername("scott");
  s.Preferences().SetUseOCI7(true);
  InstallStatements(false);
  EXPECT_EQ(MessageOf([&] { s.ChangePassword("a\"b"); }),
            "The new password may not hold a double quote or a control character");
  EXPECT_TRUE(ExecutedSQL().isEmpty());
  s.ChangePassword("new pw");
  s.ChangePassword("plain");
  EXPECT_EQ(ExecutedSQL(), QStringList({"alter user scott identified by \"new pw\"",
                                        "alter user scott identified by plain"}));
  s.SetLogonUsername("x; drop");
  EXPECT_TRUE(MessageOf([&] { s.ChangePassword("p"); }).contains("not a valid identifier"));
}

TEST_F(SessionTest, CommitAndRollback) {
  auto s = Scott();
  s->LogOn();
  s->ExecuteSQL("create table tx_t(id integer primary key)");
  s->Commit();
  s->ExecuteSQL("insert into tx_t values (1)");
  s->Rollback();
  s->ExecuteSQL("insert into tx_t values (1)");  // a duplicate unless rolled back
  s->Commit();
  auto other = Scott();
  other->LogOn();
  EXPECT_EQ(ErrorOf([&] { other->ExecuteSQL("insert into tx_t values (1)"); }), 1);
}

// The server drops the session's backend (its restart) while a change is uncommitted: the next
// call is told once, as ORA-03113 with what happened and what to do in Russian, and the call
// after that runs on a new backend.
TEST_F(SessionTest, LostConnectionIsToldOnceInRussianThenTheSessionGoesOn) {
  auto s = Scott();
  s->LogOn();
  s->ExecuteSQL("create table lost_t(id integer)");
  s->Commit();
  s->ExecuteSQL("insert into lost_t values (1)");
  const std::string others =
      " from pg_stat_activity where usename = 'scott' and pid <> pg_backend_pid()";
  Server()->Value("select count(pg_terminate_backend(pid))" + others);
  for (int i = 0; i < 500 && Server()->Value("select count(*)" + others) != "0"; ++i)
    usleep(10000);
  int code = 0;
  QString text;
  try {
    s->ExecuteSQL("insert into lost_t values (2)");
  } catch (const EOracleError& e) {
    code = e.ErrorCode;
    text = e.Message();
  }
  EXPECT_EQ(code, 3113);
  EXPECT_TRUE(text.startsWith("ORA-03113: end-of-file on communication channel")) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Связь с сервером потеряна")) &&
              text.contains(QStringLiteral("Повторите действие: сеанс будет открыт заново.")))
      << text.toStdString();
  EXPECT_EQ(text.count(QStringLiteral("Связь с сервером потеряна")), 1);
  s->ExecuteSQL("insert into lost_t values (3)");
  s->Commit();
  EXPECT_EQ(Server()->Value("select string_agg(id::text, ',') from scott.lost_t", "orcl"), "3");
}

TEST_F(SessionTest, Oracle7BannerConvertsToVersion7AndBackAtLogoff) {
  Server()->Exec("INSERT INTO qoci.banner VALUES ('Oracle7 Server Release 7.3.4.0.0')", "orcl");
  auto s = Scott();
  const int code = ErrorOf([&] { s->LogOn(); });
  Server()->Exec("DELETE FROM qoci.banner", "orcl");
  ASSERT_EQ(code, 0);
  EXPECT_FALSE(s->UseOCI8());
  EXPECT_TRUE(s->LDAFromSVC());
  EXPECT_NE(s->ExternalLDA(), nullptr);
  ExpectTransactions(*s, "banner7_t", Scott());
  s->LogOff();
  EXPECT_TRUE(s->UseOCI8());
  EXPECT_FALSE(s->LDAFromSVC());
}

TEST_F(SessionTest, NewerBannerStaysOnVersion8) {
  Server()->Exec("INSERT INTO qoci.banner VALUES ('Oracle Database 10g Release 10.2.0.1.0')",
                 "orcl");
  auto s = Scott();
  s->LogOn();
  Server()->Exec("DELETE FROM qoci.banner", "orcl");
  EXPECT_TRUE(s->UseOCI8());
}

TEST_F(SessionTest, LogonOverVersion7) {
  auto s = Scott();
  s->Preferences().SetUseOCI7(true);
  ASSERT_EQ(ErrorOf([&] { s->LogOn(); }), 0);
  EXPECT_FALSE(s->UseOCI8());
  EXPECT_NE(s->ExternalLDA(), nullptr);
  ExpectTransactions(*s, "v7_t", Scott());
  EXPECT_EQ(ErrorOf([&] { s->ExecuteSQL("select * from no_such_table"); }), 942);
  s->LogOff();
  EXPECT_FALSE(s->Connected());
  // A wrong password over version 7.
  auto wrong = Scott();
  wrong->Preferences().SetUseOCI7(true);
  wrong->SetLogonPassword("lion");
  EXPECT_EQ(ErrorOf([&] { wrong->LogOn(); }), 1017);
  EXPECT_FALSE(wrong->Connected());
}

TEST_F(SessionTest, ExternalServiceContextIsShared) {
  auto owner = Scott();
  owner->LogOn();
  TOracleSession shared;
  shared.SetExternalSVC(owner->ExternalSVC());
  EXPECT_TRUE(shared.Connected());
  EXPECT_TRUE(shared.Shared());
  EXPECT_TRUE(shared.UseOCI8());
  EXPECT_EQ(shared.Server(), owner->Server());
  EXPECT_EQ(shared.UserSession(), owner->UserSession());
  shared.ExecuteSQL("create table shared_t(id integer)");
  shared.LogOff();
  EXPECT_FALSE(shared.Shared());
  // The owner's connection lives on.
  EXPECT_NO_THROW(owner->ExecuteSQL("insert into shared_t values (1)"));
  TOracleSession viaShare;
  owner->Share(&viaShare);
  EXPECT_EQ(viaShare.LogonUsername(), "scott");
  EXPECT_TRUE(viaShare.Connected());
}

TEST_F(SessionTest, BreakFromAnotherThreadEndsALongCall) {
  auto s = Scott();
  s->LogOn();
  std::thread breaker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(s->BreakExecution(), 0);
  });
  const auto start = Clock::now();
  const int code = ErrorOf([&] { s->ExecuteSQL("select pg_sleep(30) from dual"); });
  breaker.join();
  EXPECT_EQ(code, 1013);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(quarnel::test::PromptBound(5000)));
}

TEST_F(SessionTest, FourThreadSafeSessionsLogOnAtOnce) {
  std::vector<std::unique_ptr<TOracleSession>> sessions;
  for (int i = 0; i < 4; ++i) {
    sessions.push_back(Scott());
    sessions.back()->SetThreadSafe(true);
  }
  std::atomic<int> connected{0};
  std::vector<std::thread> threads;
  for (auto& s : sessions)
    threads.emplace_back([&, session = s.get()] {
      try {
        session->LogOn();
        if (session->Connected()) ++connected;
        session->LogOff();
      } catch (const Exception& e) {
        ADD_FAILURE() << e.Message().toStdString();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(connected, 4);
  EXPECT_EQ(OracleLock->Count(), 0);
}

TEST_F(SessionTest, PoolReusesOnlyTheSameCredentials) {
  TOracleSessionPool* pool = SessionPool();
  ASSERT_NE(pool, nullptr);
  const int start = pool->Count();
  auto first = Scott();
  first->SetPooling(spInternal);
  first->LogOn();
  EXPECT_TRUE(first->Connected());
  EXPECT_TRUE(first->Shared());
  EXPECT_EQ(pool->Count(), start + 1);
  OCIServer* physical = first->Server();
  first->LogOff();
  EXPECT_FALSE(first->Connected());
  // Same user and database in other letter case, same password: the same connection.
  TOracleSession second;
  second.SetPooling(spInternal);
  second.SetLogonUsername("SCOTT/tiger@orcl");
  second.LogOn();
  EXPECT_EQ(second.Server(), physical);
  EXPECT_EQ(pool->Count(), start + 1);
  // At the same time: a second entry.
  first->LogOn();
  EXPECT_NE(first->Server(), physical);
  EXPECT_EQ(pool->Count(), start + 2);
  first->LogOff();
  second.LogOff();
  // A wrong password gets no pooled connection and leaves no entry.
  auto wrong = Scott();
  wrong->SetLogonPassword("lion");
  wrong->SetPooling(spInternal);
  EXPECT_EQ(ErrorOf([&] { wrong->LogOn(); }), 1017);
  EXPECT_FALSE(wrong->Connected());
  EXPECT_EQ(pool->Count(), start + 2);
  TOracleSession stranger;
  EXPECT_FALSE(pool->Release(&stranger));
  EXPECT_FALSE(pool->Release(nullptr));
}

TEST_F(SessionTest, PoolEntryRefusesASecondReservation) {
  TOracleSessionPoolEntry entry;
  auto a = Scott();
  entry.Reserve(a.get());
  EXPECT_TRUE(a->Connected());
  auto b = Scott();
  EXPECT_EQ(MessageOf([&] { entry.Reserve(b.get()); }), "Pool entry already reserved");
  entry.Release();
  EXPECT_FALSE(a->Connected());
  EXPECT_FALSE(entry.IsReserved());
}

TEST_F(SessionTest, TransactionServerRoadGoesThroughTheBridge) {
  auto s = Scott();
  s->SetPooling(spMTS);
  try {
    s->LogOn();
  } catch (const EOracleMTSError& e) {
    FAIL() << e.Message().toStdString();
  }
  EXPECT_TRUE(s->Connected());
  EXPECT_TRUE(s->Shared());
  EXPECT_TRUE(s->MTSControlled());
  // The transaction belongs to the transaction server: no commit of the session's own.
  s->ExecuteSQL("create table mts_t(id integer)");
  s->ExecuteSQL("insert into mts_t values (1)");
  EXPECT_EQ(MessageOf([&] { s->Commit(); }), "Cannot commit an MTS Controlled Transaction");
  s->LogOff();
  EXPECT_FALSE(s->MTSControlled());
  EXPECT_FALSE(s->Connected());
  // A failed logon through the bridge is its own error.
  auto wrong = Scott();
  wrong->SetLogonPassword("lion");
  wrong->SetPooling(spMTS);
  try {
    wrong->LogOn();
    ADD_FAILURE() << "logged on with a wrong password";
  } catch (const EOracleMTSError& e) {
    EXPECT_EQ(e.ErrorCode, 4002) << e.Message().toStdString();
  }
  EXPECT_FALSE(wrong->Connected());
}

TEST_F(SessionTest, StreamedLogonAndDesignTimeReactivation) {
  // At run time a session streamed with DesignConnection keeps none of its logon properties.
  TOracleSession design;
  design.SetDesignConnection(true);
  design.SetComponentState(csLoading, true);
  design.SetLogonUsername("scott/tiger@orcl");
  design.SetConnected(true);
  design.Loaded();
  EXPECT_FALSE(design.Connected());
  EXPECT_TRUE(design.LogonUsername().isEmpty());

  // Streamed connected: logged on while loading, the events come when loading ends.
  TOracleSession streamed;
  int afterLogOn = 0, changes = 0;
  streamed.AfterLogOn = [&](TOracleSession*) { ++afterLogOn; };
  streamed.SetComponentState(csLoading, true);
  streamed.SetLogonUsername("scott/tiger@orcl");
  streamed.SetConnected(true);
  EXPECT_TRUE(streamed.Connected());
  streamed.OnChange = [&](TOracleSession*) { ++changes; };
  const int beforeLoaded = afterLogOn;
  streamed.Loaded();
  EXPECT_EQ(afterLogOn, beforeLoaded + 1);
  EXPECT_EQ(changes, 1);

  // Designing: a changed preference reopens the open data sets with it.
  InstallQueryStatements();
  streamed.ExecuteSQL("create table design_t (id number(5), amount number(8,2))");
  streamed.ExecuteSQL("insert into design_t values (1, 2.5)");
  streamed.SetDesigning(true);
  TOracleDataSet open, closed;
  open.SetSession(&streamed);
  closed.SetSession(&streamed);
  open.SetSQLText("select id, amount from design_t");
  closed.SetSQLText("select id from design_t");
  int opened = 0;
  open.AfterOpen = [&](TDataSet*) { ++opened; };
  open.Open();
  streamed.Preferences().SetFloatPrecision(0);
  EXPECT_EQ(opened, 2);
  EXPECT_TRUE(open.Active());
  EXPECT_FALSE(closed.Active());
  EXPECT_DOUBLE_EQ(open.FieldByName("AMOUNT")->AsFloat(), 2.5);
  streamed.SetDesigning(false);
  streamed.Preferences().SetFloatPrecision(15);
  EXPECT_EQ(opened, 2);  // at run time nothing is reopened
}

TEST_F(SessionTest, ProbesRunThroughTheSessionsStatements) {
  auto s = Scott();
  s->SetBytesPerCharacter(bcAutoDetect);
  s->LogOn();
  const int length = s->DateFormatLength();
  ASSERT_EQ(ExecutedSQL().size(), 1);
  EXPECT_TRUE(ExecutedSQL()[0].startsWith(
      "select to_char(to_date('10-1-1999 10:10:10', 'dd-mm-yyyy hh24:mi:ss')) from dual\nunion "
      "all\n"));
  // The longest formatted date of the twelve months, as the server formats them.
  EXPECT_GE(length, 8);
  EXPECT_LT(length, 40);
  const int size = s->CharacterSize();
  EXPECT_GE(size, 1);
  EXPECT_EQ(ExecutedSQL().size(), 2);
  EXPECT_EQ(s->CharacterSize(), size);  // cached
  EXPECT_EQ(s->MaxStringSize(), 4000 / size);
  s->LogOff();
  EXPECT_EQ(s->DateFormatLength(), 40);
}

TEST_F(SessionTest, FeatureCheckOnAConnectedSession) {
  auto s = Scott();
  s->LogOn();
  EXPECT_NO_THROW(CheckFeatureAvailable(s.get(), "A TLOBLocator instance"));
}

}  // namespace
}  // namespace quarnel::oradirect::test
