#pragma once
// One private PostgreSQL server per test program behind the alias ORCL, a client home holding
// the client library, and a statement for the session's own SQL until the statement component
// exists: it runs SQL through the loaded client library and remembers every text.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <string>

#include "oracle_direct/query.h"
#include "oracle_direct/session.h"
#include "tests/common/pg_cluster.h"

// Expects the statement to raise an Exception with exactly this message.
#define EXPECT_THROW_MESSAGE(statement, text)                     \
  do {                                                            \
    try {                                                         \
      statement;                                                  \
      ADD_FAILURE() << "no exception from " #statement;           \
    } catch (const quarnel::Exception& e) {                       \
      EXPECT_EQ(e.Message(), QStringLiteral(text)) << #statement; \
    }                                                             \
  } while (false)

namespace quarnel::oradirect::test {

quarnel::test::PgCluster* Server();  // null when it cannot start
const std::string& ServerProblem();
const QString& HomeDir();

// The SQL texts the session's statements ran, in order.
QStringList& ExecutedSQL();
// Installs the statement factory: real runs SQL through the library; otherwise texts are only
// recorded.
void InstallStatements(bool real);

// Runs one statement through the statement component; a table it creates is dropped first, so
// that a test can run again.
void RunSQL(TOracleSession& session, const QString& sql);

// Runs the query and reads every row: one line per row, the columns joined by "|".
QString RowsOf(TOracleQuery& q);

class DirectTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A session for scott/tiger@ORCL.
  std::unique_ptr<TOracleSession> Scott();
};

// A DirectTest with scott logged on in session_ and the statement component behind the
// session's own SQL.
class LoggedOnTest : public DirectTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  void Run(const QString& sql) { RunSQL(*session_, sql); }
  // A second session of scott, logged on when first asked for, as another user would be.
  TOracleSession& OtherSession();
  std::unique_ptr<TOracleSession> session_;

 private:
  std::unique_ptr<TOracleSession> other_;
};

}  // namespace quarnel::oradirect::test
