// A master-detail report with a cross-tab through the text, CSV, HTML, dot-matrix and
// spreadsheet filters, each file read back by the program its users open it with (LibreOffice
// for the workbooks, python's csv and html readers, the text as it stands in code page 1251):
// every row of the prepared pages shows whole, its texts in order, on one line or sheet row.
#include <QFile>
#include <QProcess>

#include "platform/rtl/codepages.h"
#include "report_addins/shapes/shape_view.h"
#include "report_export/tests/every_filter.h"
#include "report_export/tests/readback/readback_fixture.h"
#include "report_export/tests/readback/sheet_rows.h"
#include "tests/common/soffice.h"

namespace quarnel::test {
namespace {

// Its conversions go to one LibreOffice kept running for the whole program.
[[maybe_unused]] const bool kSofficeResident = KeepSofficeResident();

// Exports the report through every text and spreadsheet filter and reads each file back: every
// row of the prepared pages must stand whole, its texts in order, on one line or sheet row.
void ExpectEveryRowReadsWhole(TjqReport& report, const std::vector<QStringList>& rows) {
  struct Target {
    const char* name;
    const char* file;
    std::function<std::unique_ptr<TjqExportFilter>()> make;
    const char* reader;  // "text", "csv", "html" or "calc"
  };
  std::vector<Target> targets = {
      {"text", "list.txt", Quiet<TjqTextExport>(), "text"},
      {"text with frames", "framed.txt",
       Quiet<TjqTextExport>([](TjqTextExport& f) { f.ExportFrames = true; }), "text"},
      {"csv", "list.csv", Quiet<TjqCSVExport>(), "csv"},
      {"html", "list.htm", Quiet<TjqHTMExport>(), "html"},
      {"dot matrix", "list.prn", Quiet<TjqTextAdvExport>(), "text"},
  };
  for (const SheetTarget& sheet : SheetTargets())
    targets.push_back({sheet.name, sheet.file, sheet.make, "calc"});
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
    const std::vector<QStringList> unread = UnreadRows(lines, rows, false);
    const int missing = int(unread.size());
    for (size_t i = 0; i < unread.size() && i < 5; ++i)
      ADD_FAILURE() << "no line holds the row \"" << unread[i].join(u'|').toStdString() << '"';
    EXPECT_EQ(missing, 0) << lines.join(u'\n').toStdString();
  }
}

TEST_F(ReadBackTest, EveryRowOfAMasterDetailWithACrossTabReadsWhole) {
  BuildMasterDetailWithCross();
  const std::vector<QStringList> rows = PreparedMemoRows(*report);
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
  const std::vector<QStringList> rows = PreparedMemoRows(*report);
  ASSERT_GT(rows.size(), 20u);
  ExpectEveryRowReadsWhole(*report, rows);
}

// Every row of a list drawn on a background: a page-wide filled box behind the title, and each
// row inside a filled box of its own drawn before its texts. The sheets lay a box and the texts
// over it as one grid: each text keeps its cell, on its row, in every sheet.
TEST_F(ReadBackTest, EveryRowOnAFilledBackgroundReadsWhole) {
  AddQuery(QStringLiteral("Orders"), QStringLiteral("OrdersDS"),
           QStringLiteral("SELECT o.order_id, c.name AS customer, o.total FROM orders o JOIN "
                          "customers c ON c.customer_id = o.customer_id WHERE c.customer_id <= 12 "
                          "ORDER BY o.order_id"));
  TjqPage* page = AddPage();
  AddBand(page, btPageHeader, QStringLiteral("Header"), 0, 40);
  const auto box = [&](int left, int top, int width, int height, TColor fill) {
    auto shape = std::make_unique<TjqShapeView>();
    shape->SetBounds(left, top, width, height);
    shape->FillColor = fill;
    page->Add(std::move(shape));
  };
  box(0, 0, 700, 40, clSilver);
  AddMemo(page, QStringLiteral("Title"), 20, 10, 300, 20, QStringLiteral("Заказы"));
  AddBand(page, btMasterData, QStringLiteral("Rows"), 60, 24, QStringLiteral("OrdersDS"));
  box(10, 60, 420, 24, clYellow);
  AddMemo(page, QStringLiteral("Id"), 20, 63, 60, 18, QStringLiteral("[Orders.order_id]"));
  AddMemo(page, QStringLiteral("Customer"), 90, 63, 220, 18, QStringLiteral("[Orders.customer]"));
  TjqMemoView* total =
      AddMemo(page, QStringLiteral("Total"), 320, 63, 100, 18, QStringLiteral("[Orders.total]"));
  total->Alignment = jqtaRight;
  ASSERT_TRUE(report->PrepareReport()) << LastMessage().toStdString();
  ASSERT_GT(report->PreparedPages->Count(), 1);
  const std::vector<QStringList> rows = PreparedMemoRows(*report);
  ASSERT_GT(rows.size(), 40u);
  ExpectEveryRowReadsWhole(*report, rows);
}

}  // namespace
}  // namespace quarnel::test
