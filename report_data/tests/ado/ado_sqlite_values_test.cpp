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

  // A new report whose dialog page reads sql through the SQLite driver's data source.
  TjqADOQuery* NewQueryReport(const QString& sql) {
    NewReport();
    const int dialog = AddDialogPage();
    auto* db = Place<TjqADODatabase>(dialog, QStringLiteral("Database1"));
    db->SetPropValue(QStringLiteral("DatabaseName"),
                     QString::fromStdString(OdbcSources::Get().SQLiteConnection()));
    db->SetPropValue(QStringLiteral("LoginPrompt"), false);
    auto* query = Place<TjqADOQuery>(dialog, QStringLiteral("Query1"));
    query->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
    query->SetPropValue(QStringLiteral("SQL"), sql);
    return query;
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
  auto* query =
      NewQueryReport(QStringLiteral("SELECT a, b, c, v FROM text_and_decimals ORDER BY id"));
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

// Columns the SQLite driver hands over as text under a number's declared type (MONEY,
// NUMBER(12,2)), or calls floats while holding their text (NUMERIC), read as exact numbers that
// add up; dates and truth values in the forms SQLite keeps them read as the BDE-style set reads
// them (a blank date text as no date), and a text that is neither names its column and row.
TEST_F(AdoSQLiteValues, NumbersDatesAndTruthValuesInSQLitesForms) {
  const QString file = QString::fromStdString(OdbcSources::Get().SQLitePath());
  ASSERT_EQ(RunSqlite3(file, QStringLiteral(
                                 "CREATE TABLE forms (id INTEGER, m MONEY, p NUMBER(12,2), "
                                 "n NUMERIC(20,0), w NUMERIC(38,10), d DATE, t DATETIME, "
                                 "b BOOLEAN);\n"
                                 "INSERT INTO forms VALUES "
                                 "(1, 12.5, 1234.56, 123456789012345678, 85528.72016024811, "
                                 "'2024-02-29', 2460369.5, 'yes'), "
                                 "(2, -0.01, 0.1, -5, 0.1, '2024-03-01', 1700000000, 'false'), "
                                 "(3, NULL, NULL, NULL, NULL, '  ', '2024-03-01 10:30:00', "
                                 "'true');\n"
                                 "CREATE TABLE bad_forms (id INTEGER, d DATE, b BOOLEAN);\n"
                                 "INSERT INTO bad_forms VALUES (1, '2024-02-29', 1), "
                                 "(2, '29.02.2024', 'maybe');\n")),
            QString());
  auto makeReport = [&](const QString& sql, const QString& memo, const QString& footer) {
    NewQueryReport(sql);
    AddBand(btMasterData, QStringLiteral("DialogForm._Query1"), 20, memo);
    if (!footer.isEmpty()) AddBand(btMasterFooter, QString(), 60, footer);
  };
  QStringList refs, sums;
  for (const char* c : {"m", "p", "n", "w", "d", "t", "b"})
    refs << QStringLiteral("[DialogForm.Query1.\"%1\"]").arg(QLatin1String(c));
  for (const char* c : {"m", "p", "n", "w"})
    sums << QStringLiteral("[SUM([DialogForm.Query1.\"%1\"], Band20)]").arg(QLatin1String(c));
  makeReport(QStringLiteral("SELECT * FROM forms ORDER BY id"), refs.join(u'|'), sums.join(u'|'));
  ASSERT_TRUE(report_->PrepareReport()) << Said();
  EXPECT_EQ(PreparedTexts().join(u'\n').toStdString(),
            QStringLiteral("12,5|1234,56|123456789012345678|85528,7201602481|29.02.2024|"
                           "29.02.2024|True\n"
                           "-0,01|0,1|-5|0,1|01.03.2024|14.11.2023 22:13:20|False\n"
                           "0|0|0|0|0|01.03.2024 10:30:00|True\n"
                           "12,49|1234,66|123456789012345673|85528,8201602481")
                .toStdString());

  makeReport(QStringLiteral("SELECT d FROM bad_forms ORDER BY id"),
             QStringLiteral("[DialogForm.Query1.\"d\"]"), QString());
  EXPECT_FALSE(report_->PrepareReport());
  EXPECT_NE(Said().find("Значение столбца «d» таблицы «bad_forms» в строке 2 — не дата и не время: "
                        "'29.02.2024'"),
            std::string::npos)
      << Said();
  makeReport(QStringLiteral("SELECT b FROM bad_forms ORDER BY id"),
             QStringLiteral("[DialogForm.Query1.\"b\"]"), QString());
  EXPECT_FALSE(report_->PrepareReport());
  EXPECT_NE(
      Said().find("Значение столбца «b» таблицы «bad_forms» в строке 2 — не логическое значение: "
                  "'maybe'"),
      std::string::npos)
      << Said();
}

}  // namespace
}  // namespace quarnel::test
