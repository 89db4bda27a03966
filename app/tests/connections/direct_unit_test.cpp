// The direct set's unit as the program starts and ends it: a session logs on with settings that
// it sends as its own SQL, and the program's shutdown logs it off and unloads the client.
#include <gtest/gtest.h>

#include <memory>

#include "app/startup.h"
#include "oracle_direct/client_loader.h"
#include "oracle_direct/session.h"
#include "oracle_oci/tests/handles/oci_test_support.h"
#include "platform/ui/scripted_ui_service.h"

namespace quarnel::test {
namespace {

TEST(DirectUnitInProgram, SessionRunsItsOwnSqlAndShutdownLogsItOff) {
  if (oci::test::Server() == nullptr)
    GTEST_SKIP() << "the private PostgreSQL server cannot start: " << oci::test::ServerProblem();
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  auto app = std::make_unique<TQuarnelApplication>();
  oradirect::TOracleSession session;
  session.SetLogonUsername(QStringLiteral("scott"));
  session.SetLogonPassword(QStringLiteral("tiger"));
  session.SetLogonDatabase(QStringLiteral("ORCL"));
  struct Row {
    const char* name;
    oradirect::TSQLTraceOption trace;
    oradirect::TOptimizerGoalOption goal;
    oradirect::TIsolationLevelOption isolation;
  };
  const Row rows[] = {
      {"trace", oradirect::stTrue, oradirect::ogUnchanged, oradirect::ilUnchanged},
      {"optimizer goal", oradirect::stUnchanged, oradirect::ogFirstRows, oradirect::ilUnchanged},
      {"isolation level", oradirect::stUnchanged, oradirect::ogUnchanged,
       oradirect::ilSerializable},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    session.SetSQLTrace(row.trace);
    session.SetOptimizerGoal(row.goal);
    session.SetIsolationLevel(row.isolation);
    EXPECT_NO_THROW(session.LogOn());
    EXPECT_TRUE(session.Connected());
    // A change while connected goes to the server at once.
    EXPECT_NO_THROW(session.SetIsolationLevel(oradirect::ilReadCommitted));
    if (row.isolation == oradirect::ilUnchanged) session.LogOff();
  }
  ASSERT_TRUE(session.Connected());
  EXPECT_TRUE(oradirect::OracleClientLoaded());
  app.reset();
  EXPECT_FALSE(session.Connected());
  EXPECT_FALSE(oradirect::OracleClientLoaded());
}

}  // namespace
}  // namespace quarnel::test
