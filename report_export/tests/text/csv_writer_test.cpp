// The CSV export: fields by 64-pixel columns, joined items, quoting, empty lines, the OEM
// conversion, and python's csv module reading the files back.
#include <QJsonArray>
#include <QJsonDocument>

#include "report_export/tests/text/text_export_fixture.h"
#include "report_export/text/csv_export.h"
#include "tests/common/python3.h"

namespace quarnel::test {
namespace {

using CsvWriterTest = TextExportTest;

TEST_F(CsvWriterTest, FieldsFollowColumnsOfSixtyFourPixels) {
  struct Row {
    const char* name;
    Page page;
    QByteArray out;
    bool killEmptyLines = true;
    QChar delimiter = u';';
  };
  const Row rows[] = {
      {"gaps give empty fields", {{"a", 0}, {"b", 128}, {"c", 192}}, "a;;b;c\r\n"},
      {"columns round half to even", {{"a", 32}, {"b", 96}}, "a;;b\r\n"},
      {"one column joins its items", {{"a", 64}, {"b", 70}}, ";ab\r\n"},
      {"right-aligned: the right edge's column",
       {{"r", 10, 0, TRect(10, 0, 200, 14), 0, jqtaRight}},
       ";;;r\r\n"},
      {"centred: its cell's right edge, beside the cell's right-aligned figures",
       {{"Head", 216, 0, TRect(200, 0, 280, 14), 0, jqtaCenter | jqtaMiddle},
        {"12", 280, 14, TRect(200, 14, 280, 28), 0, jqtaRight}},
       ";;;;Head\r\n;;;;12\r\n"},
      {"delimiter inside quotes", {{"a;b", 0}, {"c", 64}}, "\"a;b\";c\r\n"},
      {"quotes doubled, also without delimiter",
       {{QStringLiteral("say \"hi\""), 0}},
       "\"say \"\"hi\"\"\"\r\n"},
      {"line breaks quoted", {{QStringLiteral("a\r\nb"), 0}}, "\"a\r\nb\"\r\n"},
      {"other delimiter", {{"a;b", 0}, {"c,d", 64}}, "a;b,\"c,d\"\r\n", true, u','},
      {"empty texts in column 0 leave no line", {{"", 0}, {"x", 0, 28}}, "x\r\n"},
      {"empty lines kept up to the last item", {{"", 0}, {"x", 0, 28}}, "\r\n\r\nx\r\n", false},
      {"objects apart in one column keep apart",
       {{"a", 0, 0, TRect(0, 0, 15, 14)}, {"b", 20, 0, TRect(20, 0, 30, 14)}},
       "a;b\r\n"},
      {"a text that shows nothing stands nowhere",
       {{QStringLiteral(" \t\u00A0"), 0, 0, TRect(0, 0, 15, 14)},
        {"b", 20, 0, TRect(20, 0, 30, 14)}},
       " \t\xA0" "b\r\n"},
      {"a point is a text",
       {{" .", 0, 0, TRect(0, 0, 15, 14)}, {"b", 20, 0, TRect(20, 0, 30, 14)}},
       " .;b\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TjqCSVExport filter;
    filter.KillEmptyLines = row.killEmptyLines;
    filter.Delimiter = row.delimiter;
    EXPECT_EQ(Run(filter, {row.page}), row.out);
  }
}

TEST_F(CsvWriterTest, CodePagesOfTheFile) {
  TjqCSVExport filter;
  EXPECT_EQ(Run(filter, {{{QStringLiteral("Ёж☺"), 0}}}), QByteArray("\xA8\xE6?\r\n"));
  filter.ConvertToOEM = true;
  EXPECT_EQ(Run(filter, {{{QStringLiteral("Ёж☺"), 0}}}), QByteArray("\xF0\xA6?\r\n"));

  // Characters beyond the Latin and Cyrillic blocks that code page 1251 holds, a character
  // outside the basic plane (one "?", not two) and a lone half of a pair.
  const QString beyond = QStringLiteral("№—€") + QString::fromUcs4(U"\U0001F600") + QChar(0xD800) +
                         QStringLiteral("x");
  filter.ConvertToOEM = false;
  EXPECT_EQ(Run(filter, {{{beyond, 0}}}), QByteArray("\xB9\x97\x88??x\r\n"));
  filter.ConvertToOEM = true;
  EXPECT_EQ(Run(filter, {{{beyond, 0}}}), QByteArray("\xFC????x\r\n"));
}

TEST_F(CsvWriterTest, PythonCsvReadsTheFieldsBack) {
  const QString tricky[] = {QStringLiteral("a;b"), QStringLiteral("c,d"),
                            QStringLiteral("say \"hi\""), QStringLiteral("Ёлкин «Эконом»"),
                            QStringLiteral("\"quoted\";and,more")};
  for (const QChar delimiter : {QChar(u';'), QChar(u',')}) {
    SCOPED_TRACE(QString(delimiter).toStdString());
    TjqCSVExport filter;
    filter.Delimiter = delimiter;
    Page page;
    for (int i = 0; i < 5; ++i) page.push_back({tricky[i], 64 * 2 * i, 0});
    page.push_back({QStringLiteral("next line"), 64, 14});
    const QString file = ScratchFile(QStringLiteral("tricky.csv"));
    {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(Run(filter, {page}));
    }
    const QString script = QStringLiteral(
        "import csv, json, sys\n"
        "with open(sys.argv[1], encoding='cp1251', newline='') as f:\n"
        "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))\n");
    const Checked python =
        RunChecker(Python3(),
                   {QStringLiteral("-c"), script, file, QString(delimiter)}, "python3");
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(python.out).array();
    ASSERT_EQ(rows.size(), 2) << python.out.toStdString();
    QStringList first;
    for (const auto& v : rows[0].toArray()) first << v.toString();
    EXPECT_EQ(first,
              QStringList({tricky[0], "", tricky[1], "", tricky[2], "", tricky[3], "", tricky[4]}));
    EXPECT_EQ(rows[1].toArray().size(), 2);
    EXPECT_EQ(rows[1].toArray()[1].toString(), QStringLiteral("next line"));
  }
}

TEST_F(CsvWriterTest, ListReportOverTheSampleDatabaseGivesOneRecordPerRow) {
  const QString sql = QStringLiteral(
      "SELECT customer_id, name, city FROM customers WHERE customer_id <= 8 ORDER BY 1");
  BuildCustomerList(sql);
  TjqCSVExport filter;
  filter.ShowDialog = false;
  const QStringList lines =
      DecodeCodePage(TCodePage::Cp1251, Export(filter, QStringLiteral("list.csv")))
          .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  const QStringList rows = SqliteRows(dbFile, sql);
  ASSERT_EQ(lines.size(), rows.size() + 1);
  // Memos at 20 + gap, 140 + gap and 420 + gap: columns 0, 2 and 7.
  for (int i = 0; i < rows.size(); ++i) {
    const QStringList f = rows[i].split(u'|');
    EXPECT_EQ(lines[i + 1], f[0] + ";;" + f[1] + ";;;;;" + f[2]) << i;
  }
}

}  // namespace
}  // namespace quarnel::test
