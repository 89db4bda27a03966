// Exact decimals of a SQLite database made by sqlite3, read through the SQLite ODBC driver by a
// report query, with their totals.
#include <gtest/gtest.h>

#include <QProcess>

#include "report_data/ado/ado_adapters.h"
#include "report_data/tests/report_fixture.h"
#include "tests/common/odbc_config.h"

namespace quarnel::test {
namespace {

class AdoSQLiteDecimals : public AdapterReportTest {
 protected:
  AdoSQLiteDecimals() { jqRegisterADOAdapters(); }
  ~AdoSQLiteDecimals() override {
    report_.reset();
    jqUnRegisterADOAdapters();
  }
};

// The SQLite driver hands decimals over as text as wide as their declared digits: they still
// read whole, as decimals that add up.
TEST_F(AdoSQLiteDecimals, DecimalsReadWholeAndAdd) {
  const QString file = QString::fromStdString(OdbcSources::Get().SQLitePath());
  QProcess p;
  p.start(QStringLiteral("sqlite3"),
          {file, QStringLiteral("CREATE TABLE decimal_text (id INTEGER, a DECIMAL(5,0), "
                                "b DECIMAL(10,2), c DECIMAL);"
                                "INSERT INTO decimal_text VALUES (1, -99999, 12345678.91, 10.5), "
                                "(2, 99999, -0.01, NULL), (3, NULL, 0.5, -1);")});
  ASSERT_TRUE(p.waitForFinished(30000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  NewReport();
  const int dialog = AddDialogPage();
  auto* db = Place<TjqADODatabase>(dialog, QStringLiteral("Database1"));
  db->SetPropValue(QStringLiteral("DatabaseName"),
                   QString::fromStdString(OdbcSources::Get().SQLiteConnection()));
  db->SetPropValue(QStringLiteral("LoginPrompt"), false);
  auto* query = Place<TjqADOQuery>(dialog, QStringLiteral("Query1"));
  query->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
  query->SetPropValue(QStringLiteral("SQL"),
                      QStringLiteral("SELECT a, b, c FROM decimal_text ORDER BY id"));
  AddBand(btMasterData, QStringLiteral("DialogForm._Query1"), 20,
          QStringLiteral("[DialogForm.Query1.\"a\"]|[DialogForm.Query1.\"b\"]|"
                         "[DialogForm.Query1.\"c\"]"));
  AddBand(btMasterFooter, QString(), 60,
          QStringLiteral("[SUM([DialogForm.Query1.\"a\"], Band20)]|"
                         "[SUM([DialogForm.Query1.\"b\"], Band20)]|"
                         "[SUM([DialogForm.Query1.\"c\"], Band20)]"));
  ASSERT_TRUE(report_->PrepareReport()) << Said();
  EXPECT_EQ(PreparedTexts(),
            (QStringList{QStringLiteral("-99999|12345678,91|10,5"),
                         QStringLiteral("99999|-0,01|0"), QStringLiteral("0|0,5|-1"),
                         QStringLiteral("0|12345679,4|9,5")}));
}

}  // namespace
}  // namespace quarnel::test
