// Exact decimals of a database made by the sqlite3 tool, from a report's build into a CSV file:
// every digit and the comma of the report's notation, their total too.
#include "report_export/tests/text/text_export_fixture.h"

namespace quarnel::test {
namespace {

class DatabaseDecimalTest : public TextExportTest {};

TEST_F(DatabaseDecimalTest, DecimalsAndTheirTotalGoToCsvWhole) {
  dbFile = ScratchFile(QStringLiteral("decimals.db"));
  ASSERT_EQ(RunSqlite3(dbFile, QStringLiteral(
                                   "CREATE TABLE d (id INTEGER PRIMARY KEY, a DECIMAL(38,18), "
                                   "b DECIMAL(30,4));\n"
                                   "INSERT INTO d VALUES (1, 10.5, 922337203685478.5);\n"
                                   "INSERT INTO d VALUES (2, -0.000001, 0.0001);\n")),
            QString());
  AddQuery(QStringLiteral("Q"), QStringLiteral("DS"),
           QStringLiteral("SELECT a, b FROM d ORDER BY id"));
  TjqPage* page = AddPage();
  AddBand(page, btMasterData, QStringLiteral("Data1"), 20, 18, QStringLiteral("DS"));
  AddMemo(page, QStringLiteral("A"), 20, 20, 200, 18, QStringLiteral("[Q.a]"));
  AddMemo(page, QStringLiteral("B"), 240, 20, 200, 18, QStringLiteral("[Q.b]"));
  AddBand(page, btReportSummary, QStringLiteral("Summary1"), 60, 18);
  AddMemo(page, QStringLiteral("SumA"), 20, 60, 200, 18, QStringLiteral("[SUM([Q.a], Data1)]"));
  AddMemo(page, QStringLiteral("SumB"), 240, 60, 200, 18, QStringLiteral("[SUM([Q.b], Data1)]"));
  ASSERT_TRUE(report->PrepareReport()) << jqLoadErrorMessage.toStdString();

  QStringList rows;
  for (const QStringList& fields : ExportedCsvFields(QStringLiteral("decimals.csv")))
    if (!fields.isEmpty()) rows << fields.join(u'|');
  EXPECT_EQ(rows, (QStringList{QStringLiteral("10,5|922337203685478,5"),
                               QStringLiteral("-0,000001|0,0001"),
                               QStringLiteral("10,499999|922337203685478,5001")}));
}

}  // namespace
}  // namespace quarnel::test
