// Values of a SQLite database made by sqlite3, read through the SQLite ODBC driver by a report
// query: exact decimals with their totals, and texts longer than their declared size.
#include <gtest/gtest.h>

#include "platform/db/ado/ado_dataset.h"
#include "platform/db/fields.h"
#include "report_data/ado/ado_adapters.h"
#include "report_data/tests/report_fixture.h"
#include "tests/common/odbc_config.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

class AdoSQLiteValues : public AdapterReportTest {
 protected:
  AdoSQLiteValues() { jqRegisterADOAdapters(); }
  ~AdoSQLiteValues() override {
    report_.reset();
    jqUnRegisterADOAdapters();
  }
};

// The SQLite driver hands decimals over as text as wide as their declared digits: they still
// read whole, as decimals that add up. SQLite holds no text to its declared size: a VARCHAR(5)
// stays a text field of that size, its longer text whole.
TEST_F(AdoSQLiteValues, DecimalsAndTextsReadWhole) {
  const QString file = QString::fromStdString(OdbcSources::Get().SQLitePath());
  ASSERT_EQ(RunSqlite3(file, QStringLiteral(
                                 "CREATE TABLE text_and_decimals (id INTEGER, a DECIMAL(5,0), "
                                 "b DECIMAL(10,2), c DECIMAL, v VARCHAR(5));\n"
                                 "INSERT INTO text_and_decimals VALUES "
                                 "(1, -99999, 12345678.91, 10.5, 'abcdefghij'), "
                                 "(2, 99999, -0.01, NULL, 'Иванов-Петров'), "
                                 "(3, NULL, 0.5, -1, NULL);\n")),
            QString());
  NewReport();
  const int dialog = AddDialogPage();
  auto* db = Place<TjqADODatabase>(dialog, QStringLiteral("Database1"));
  db->SetPropValue(QStringLiteral("DatabaseName"),
                   QString::fromStdString(OdbcSources::Get().SQLiteConnection()));
  db->SetPropValue(QStringLiteral("LoginPrompt"), false);
  auto* query = Place<TjqADOQuery>(dialog, QStringLiteral("Query1"));
  query->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
  query->SetPropValue(QStringLiteral("SQL"),
                      QStringLiteral("SELECT a, b, c, v FROM text_and_decimals ORDER BY id"));
  AddBand(btMasterData, QStringLiteral("DialogForm._Query1"), 20,
          QStringLiteral("[DialogForm.Query1.\"a\"]|[DialogForm.Query1.\"b\"]|"
                         "[DialogForm.Query1.\"c\"]|[DialogForm.Query1.\"v\"]"));
  AddBand(btMasterFooter, QString(), 60,
          QStringLiteral("[SUM([DialogForm.Query1.\"a\"], Band20)]|"
                         "[SUM([DialogForm.Query1.\"b\"], Band20)]|"
                         "[SUM([DialogForm.Query1.\"c\"], Band20)]"));
  {
    // The field, as the query's fields editor and a saved report know it.
    TADOQuery& data = *query->Query();
    data.Open();
    const TField* v = data.FieldByName(QStringLiteral("v"));
    EXPECT_EQ(v->DataType(), ftString);
    EXPECT_EQ(v->Size(), 5);
    EXPECT_EQ(v->AsString(), QStringLiteral("abcdefghij"));
    data.Close();
  }
  ASSERT_TRUE(report_->PrepareReport()) << Said();
  EXPECT_EQ(PreparedTexts(),
            (QStringList{QStringLiteral("-99999|12345678,91|10,5|abcdefghij"),
                         QStringLiteral("99999|-0,01|0|Иванов-Петров"),
                         QStringLiteral("0|0,5|-1|"), QStringLiteral("0|12345679,4|9,5")}));
}

}  // namespace
}  // namespace quarnel::test
