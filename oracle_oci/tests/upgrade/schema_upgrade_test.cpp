// A database whose compatibility schema an earlier build installed, opened through the
// call-interface set's database component: the logon brings the schema up to date, keeps what
// the user made and gives Oracle's rows again; a user who may not upgrade it is told what to do.
#include <gtest/gtest.h>

#include "oracle_oci/tests/query/query_support.h"
#include "platform/tests/oci_sql/schema_upgrade_cases.h"

namespace quarnel::oci::test {
namespace {

class SchemaUpgrade : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    if (IsSkipped()) return;
    Server()->Exec(qoci_upgrade::kCleanSql, "orcl");
    for (const char* sql : qoci_upgrade::kUserStatements) Run(QString::fromUtf8(sql));
    rowids_ = Rows(kDbName, qoci_upgrade::kRowidsSql);
    db.reset();
    Server()->Exec(qoci_upgrade::kMakeOldSql, "orcl");
  }

  static QString Rows(const char* database, const char* sql) {
    TOCIQuery q;
    q.SetDatabaseName(QLatin1String(database));
    q.SQL().SetText(QString::fromUtf8(sql));
    return RowsOf(q);
  }

  QString rowids_;
};

TEST_F(SchemaUpgrade, LogonUpgradesAndKeepsTheUsersObjects) {
  auto upgraded = ConnectDatabase(QStringLiteral("Upgraded"));
  for (const qoci_upgrade::UpgradeCase& c : qoci_upgrade::kAfterUpgrade) {
    SCOPED_TRACE(c.name);
    QString rows;
    EXPECT_EQ(ErrorOf([&] { rows = Rows("Upgraded", c.sql); }), QString());
    EXPECT_EQ(rows.toStdString(), c.rows);
  }
  EXPECT_EQ(Rows("Upgraded", qoci_upgrade::kRowidsSql), rowids_);
  EXPECT_EQ(Server()->Value(qoci_upgrade::kKeptSql, "orcl"), qoci_upgrade::kKeptRows);
  EXPECT_EQ(Server()->Value(qoci_upgrade::kStampCountSql, "orcl"), "1");
  upgraded->ExecuteSQL(QStringLiteral("insert into up_orders (id, name, qty) values (3, 'hij', 1)"),
                       true);
  EXPECT_EQ(Rows("Upgraded", "select length(rowid) from up_orders where id = 3"), "18");
  // A second logon finds the schema up to date and leaves it.
  auto second = ConnectDatabase(QStringLiteral("Second"));
  EXPECT_EQ(Server()->Value(qoci_upgrade::kStampCountSql, "orcl"), "1");
}

TEST_F(SchemaUpgrade, UserWithoutTheRightIsToldWhoMayUpgrade) {
  Server()->Exec("DROP ROLE IF EXISTS clerk");
  Server()->CreateRole("clerk", "clerk_pw");
  TOCIDatabase clerk;
  clerk.SetDatabaseName(QStringLiteral("Clerk"));
  clerk.SetServerName(QStringLiteral("ORCL"));
  clerk.SetUserName(QStringLiteral("clerk"));
  clerk.SetPassword(QStringLiteral("clerk_pw"));
  clerk.SetLoginPrompt(false);
  clerk.SilentMode = true;
  const QString error = ErrorOf([&] { clerk.Open(); });
  EXPECT_TRUE(error.contains(u"ORA-00942: ")) << error.toStdString();
  EXPECT_TRUE(error.contains(u"must be upgraded; log on once as its owner SCOTT"))
      << error.toStdString();
  EXPECT_EQ(Server()->Value("SELECT max(version) FROM qoci.schema_version", "orcl"), "1");
  auto scott = ConnectDatabase(QStringLiteral("Upgraded"));
  EXPECT_EQ(ErrorOf([&] { clerk.Open(); }), QString());
  EXPECT_EQ(Rows("Clerk", "select bitand(5, 4) from dual"), "4");
}

}  // namespace
}  // namespace quarnel::oci::test
