// A master-detail report with a cross-tab through the text, CSV, HTML, dot-matrix and
// spreadsheet filters, each file read back by the program its users open it with (LibreOffice
// for the workbooks, python's csv and html readers, the text as it stands in code page 1251):
// every row of the prepared pages shows whole, its texts in order, on one line or sheet row.
#include <QFile>
#include <QProcess>

#include "platform/rtl/codepages.h"
#include "report_export/tests/every_filter.h"
#include "report_export/tests/readback/readback_fixture.h"
#include "report_export/tests/soffice.h"

namespace quarnel::test {
namespace {

// Texts compare whatever the reader's separators: blanks (no-break ones too, which printers
// get as plain ones), digit group and decimal signs go. A digit cut off still shows: the
// row's text is then no part of the line.
QString Normal(QString text) {
  text.removeIf([](QChar ch) { return ch.isSpace() || ch == u',' || ch == u'.'; });
  return text;
}

// The rows of the prepared pages: the texts of the memos of one top, left to right.
std::vector<QStringList> PreparedRows(TjqReport& report) {
  std::vector<QStringList> rows;
  TjqEMFPages& pages = *report.PreparedPages;
  for (int i = 0; i < pages.Count(); ++i) {
    pages.RebuildPage(i);
    std::map<int, std::map<int, QString>> byTop;
    for (const auto& v : pages.Pages(i).Page->ObjectList) {
      const QString text = v->Memo.Text().trimmed();
      if (dynamic_cast<TjqMemoView*>(v.get()) && !text.isEmpty()) byTop[v->Top][v->Left] = text;
    }
    pages.Pages(i).Page.reset();
    for (const auto& [top, cells] : byTop) {
      QStringList row;
      for (const auto& [left, text] : cells) row << Normal(text);
      rows.push_back(row);
    }
  }
  return rows;
}

// The lines of a reader's output that hold the row's texts in order, each whole.
int LinesHolding(const QStringList& lines, const QStringList& row) {
  int count = 0;
  for (const QString& line : lines) {
    const QString normal = Normal(line);
    qsizetype at = 0;
    bool all = true;
    for (const QString& text : row) {
      at = normal.indexOf(text, at);
      if (at < 0) {
        all = false;
        break;
      }
      at += text.size();
    }
    if (all) ++count;
  }
  return count;
}

QStringList PythonRows(const char* kind, const QString& path) {
  QProcess python;
  python.start(QStringLiteral("python3"),
               {QStringLiteral(QUARNEL_TEST_DATA_DIR "/rows.py"), QLatin1String(kind), path});
  EXPECT_TRUE(python.waitForFinished(60000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n');
}

QStringList CodePageLines(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return DecodeCodePage(TCodePage::Cp1251, file.readAll()).split(QStringLiteral("\r\n"));
}

// Exports the report through every text and spreadsheet filter and reads each file back: every
// row of the prepared pages must stand whole, its texts in order, on one line or sheet row.
void ExpectEveryRowReadsWhole(TjqReport& report, const std::vector<QStringList>& rows) {
  struct Target {
    const char* name;
    const char* file;
    std::function<std::unique_ptr<TjqExportFilter>()> make;
    const char* reader;  // "text", "csv", "html" or "calc"
  };
  const Target targets[] = {
      {"text", "list.txt", Quiet<TjqTextExport>(), "text"},
      {"text with frames", "framed.txt",
       Quiet<TjqTextExport>([](TjqTextExport& f) { f.ExportFrames = true; }), "text"},
      {"csv", "list.csv", Quiet<TjqCSVExport>(), "csv"},
      {"html", "list.htm", Quiet<TjqHTMExport>(), "html"},
      {"dot matrix", "list.prn", Quiet<TjqTextAdvExport>(), "text"},
      {"type-library sheet", "typelib.xlsx", Quiet<TjqExcelExport>([](TjqExcelExport& f) {
         f.OpenAfterExport = false;
         f.BreakOnSheets = false;
       }),
       "calc"},
      {"late-bound sheet", "latebound.xlsx",
       Quiet<TjqOLEExcelExport>([](TjqOLEExcelExport& f) { f.OpenExcelAfterExport = false; }),
       "calc"},
      {"xml sheet", "xmlsheet.xls",
       Quiet<TjqXMLExcelExport>([](TjqXMLExcelExport& f) { f.OpenExcelAfterExport = false; }),
       "calc"},
      {"block sheet with numbers", "block.xlsx", Quiet<TZkJqExcelExport>([](TZkJqExcelExport& f) {
         f.OpenAfterDone = false;
         f.TryToConvert = true;
       }),
       "calc"},
  };
  QStringList workbooks;
  std::vector<std::pair<const Target*, QStringList>> read;
  for (const Target& target : targets) {
    const QString path = QDir(scratchDir()).filePath(QLatin1String(target.file));
    std::unique_ptr<TjqExportFilter> filter = target.make();
    report.ExportTo(filter.get(), path);
    const QString reader = QLatin1String(target.reader);
    if (reader == u"calc") {
      workbooks << path;
      read.push_back({&target, {}});
    } else if (reader == u"text") {
      read.push_back({&target, CodePageLines(path)});
    } else {
      read.push_back({&target, PythonRows(target.reader, path)});
    }
  }
  // One LibreOffice run for every workbook.
  const QStringList tables = ConvertToCsv(workbooks);
  ASSERT_EQ(tables.size(), workbooks.size());
  int table = 0;
  for (auto& [target, lines] : read) {
    if (QLatin1String(target->reader) != u"calc") continue;
    for (const QStringList& cells : ParseCsv(tables[table])) lines << cells.join(u'\t');
    ++table;
  }

  for (const auto& [target, lines] : read) {
    SCOPED_TRACE(target->name);
    int missing = 0;
    for (const QStringList& row : rows) {
      if (LinesHolding(lines, row) > 0) continue;
      if (++missing <= 5)
        ADD_FAILURE() << "no line holds the row \"" << row.join(u'|').toStdString() << '"';
    }
    EXPECT_EQ(missing, 0) << lines.join(u'\n').toStdString();
  }
}

TEST_F(ReadBackTest, EveryRowOfAMasterDetailWithACrossTabReadsWhole) {
  BuildMasterDetailWithCross();
  const std::vector<QStringList> rows = PreparedRows(*report);
  ASSERT_GT(rows.size(), 20u);
  ExpectEveryRowReadsWhole(*report, rows);
}

TEST_F(ReadBackTest, EveryRowOfTheSampleOrdersReportReadsWhole) {
  AddQuery(QStringLiteral("Orders"), QStringLiteral("OrdersDS"),
           QStringLiteral("SELECT c.customer_id, c.name AS customer, c.city, o.order_id, "
                          "o.order_date, o.status, o.total FROM orders o JOIN customers c ON "
                          "c.customer_id = o.customer_id WHERE c.customer_id <= 12 ORDER BY "
                          "c.customer_id, o.order_id"));
  ASSERT_TRUE(
      report->LoadFromFile(QStringLiteral(QUARNEL_SOURCE_DIR "/examples/reports/customer_orders.jqf")));
  ASSERT_TRUE(report->PrepareReport()) << LastMessage().toStdString();
  const std::vector<QStringList> rows = PreparedRows(*report);
  ASSERT_GT(rows.size(), 20u);
  ExpectEveryRowReadsWhole(*report, rows);
}

}  // namespace
}  // namespace quarnel::test
