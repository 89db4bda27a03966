// A database whose compatibility schema an earlier build installed, logged on to through the
// direct set: the logon brings the schema up to date once, keeps what the user made and gives
// Oracle's rows again; a user who may not upgrade it is told what to do.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "oracle_direct/query.h"
#include "oracle_direct/tests/session/direct_fixture.h"
#include "platform/tests/oci_sql/schema_upgrade_cases.h"

namespace quarnel::oradirect::test {
namespace {

class SchemaUpgrade : public LoggedOnTest {
 protected:
  void SetUp() override {
    LoggedOnTest::SetUp();
    if (IsSkipped()) return;
    Server()->Exec(qoci_upgrade::kCleanSql, "orcl");
    for (const char* sql : qoci_upgrade::kUserStatements) Run(QString::fromUtf8(sql));
    rowids_ = Rows(*session_, qoci_upgrade::kRowidsSql);
    session_->LogOff();
    Server()->Exec(qoci_upgrade::kMakeOldSql, "orcl");
  }

  static QString Rows(TOracleSession& session, const char* sql) {
    TOracleQuery q;
    q.SetSession(&session);
    q.SQL().SetText(QString::fromUtf8(sql));
    return RowsOf(q);
  }

  // The user's queries give Oracle's rows and the user's objects are all there.
  void ExpectUpToDate(TOracleSession& session) {
    for (const qoci_upgrade::UpgradeCase& c : qoci_upgrade::kAfterUpgrade) {
      SCOPED_TRACE(c.name);
      QString rows, error;
      try {
        rows = Rows(session, c.sql);
      } catch (const Exception& e) {
        error = e.Message();
      }
      EXPECT_EQ(error.toStdString(), "");
      EXPECT_EQ(rows.toStdString(), c.rows);
    }
    EXPECT_EQ(Rows(session, qoci_upgrade::kRowidsSql), rowids_);
    EXPECT_EQ(Server()->Value(qoci_upgrade::kKeptSql, "orcl"), qoci_upgrade::kKeptRows);
    EXPECT_EQ(Server()->Value(qoci_upgrade::kStampCountSql, "orcl"), "1");
    // New rows still get their ROWIDs.
    RunSQL(session, "insert into up_orders (id, name, qty) values (3, 'hij', 1)");
    EXPECT_EQ(Rows(session, "select length(rowid) from up_orders where id = 3"), "18");
  }

  QString rowids_;
};

TEST_F(SchemaUpgrade, LogonUpgradesAndKeepsTheUsersObjects) {
  auto scott = Scott();
  scott->LogOn();
  ExpectUpToDate(*scott);
  // An up-to-date schema is left as it is.
  auto again = Scott();
  again->LogOn();
  EXPECT_EQ(Server()->Value(qoci_upgrade::kStampCountSql, "orcl"), "1");
  again->LogOff();
  scott->LogOff();
}

// Two logons while another upgrade holds the schema's lock: both wait, one upgrades, both work.
TEST_F(SchemaUpgrade, LogonsAtOnceUpgradeOnce) {
  PGconn* holder = qoci_upgrade::SuperuserConnection(*Server(), "orcl");
  ASSERT_EQ(PQstatus(holder), CONNECTION_OK) << PQerrorMessage(holder);
  PQclear(PQexec(holder, "SELECT pg_advisory_lock(7305524)"));
  auto first = Scott();
  auto second = Scott();
  QString firstError, secondError;
  auto logOn = [](TOracleSession* s, QString* error) {
    try {
      s->LogOn();
    } catch (const Exception& e) {
      *error = e.Message();
    }
  };
  std::thread a(logOn, first.get(), &firstError);
  std::thread b(logOn, second.get(), &secondError);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Server()->Value(qoci_upgrade::kWaitingForSchemaSql, "orcl") != "2" &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Server()->Value(qoci_upgrade::kWaitingForSchemaSql, "orcl"), "2");
  PQclear(PQexec(holder, "SELECT pg_advisory_unlock(7305524)"));
  a.join();
  b.join();
  PQfinish(holder);
  EXPECT_EQ(firstError.toStdString(), "");
  EXPECT_EQ(secondError.toStdString(), "");
  ExpectUpToDate(*first);
  EXPECT_EQ(Rows(*second, "select bitand(12, 10) from dual"), "8");
  second->LogOff();
  first->LogOff();
}

// A user who neither owns the schema nor may create in the database gets Oracle's error saying
// who must log on; the schema stays as it was until then.
TEST_F(SchemaUpgrade, UserWithoutTheRightIsToldWhoMayUpgrade) {
  Server()->Exec("DROP ROLE IF EXISTS clerk");
  Server()->CreateRole("clerk", "clerk_pw");
  Server()->Exec("REVOKE CREATE ON DATABASE orcl FROM PUBLIC", "orcl");
  TOracleSession clerk;
  clerk.SetLogonUsername("clerk");
  clerk.SetLogonPassword("clerk_pw");
  clerk.SetLogonDatabase("ORCL");
  QString error;
  try {
    clerk.LogOn();
  } catch (const Exception& e) {
    error = e.Message();
  }
  EXPECT_TRUE(error.startsWith("ORA-00942: ")) << error.toStdString();
  EXPECT_TRUE(error.contains("must be upgraded; log on once as its owner SCOTT"))
      << error.toStdString();
  EXPECT_EQ(Server()->Value("SELECT max(version) FROM qoci.schema_version", "orcl"), "1");
  auto scott = Scott();
  scott->LogOn();
  ExpectUpToDate(*scott);
  scott->LogOff();
  clerk.LogOn();
  EXPECT_EQ(Rows(clerk, "select bitand(5, 4) from dual"), "4");
  clerk.LogOff();
}

}  // namespace
}  // namespace quarnel::oradirect::test
