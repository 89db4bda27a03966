// The sample reports and a master-detail report with a cross-tab through every spreadsheet
// filter, each workbook read back by LibreOffice: every row of the prepared pages stands whole,
// its texts in order, on one sheet row, and the rows in the order of the pages.
#include "report_export/tests/readback/sheet_rows.h"
#include "tests/common/soffice.h"
#include "tests/integration/rtf_reading/rtf_reading_fixture.h"

namespace quarnel::test {
namespace {

// The sample reports are built as the RTF reading test builds them.
using SheetReadingTest = RtfReadingTest;

TEST_F(SheetReadingTest, SampleReportsReadRowByRowInEverySpreadsheet) {
  struct Done {
    QString name;
    std::vector<QStringList> rows;
  };
  std::vector<Done> done;
  QStringList files;
  const QStringList samples{QStringLiteral("orders_by_customer.jqf"), QStringLiteral("orders_list.jqf"),
                            QStringLiteral("product_cards.jqf"),
                            QStringLiteral("orders_by_status.jqf"), QStringLiteral("master_detail")};
  for (const QString& sample : samples) {
    SCOPED_TRACE(sample.toStdString());
    ASSERT_TRUE(BuildNamed(sample));
    const std::vector<QStringList> rows = PreparedMemoRows(*report);
    ASSERT_GT(rows.size(), 5u);
    for (const SheetTarget& target : SheetTargets()) {
      const QString name = sample.section(u'.', 0, 0) + u'-' + QLatin1String(target.file);
      std::unique_ptr<TjqExportFilter> filter = target.make();
      report->ExportTo(filter.get(), Out(name));
      files << Out(name);
      done.push_back({name, rows});
    }
  }
  // One LibreOffice run for every workbook.
  const QStringList tables = ConvertToCsv(files, QString(), 1);
  ASSERT_EQ(tables.size(), files.size());
  for (size_t i = 0; i < done.size(); ++i) {
    SCOPED_TRACE(done[i].name.toStdString());
    QStringList lines;
    for (const QStringList& cells : ParseCsv(tables[int(i)])) lines << cells.join(u'\t');
    const std::vector<QStringList> unread = UnreadRows(lines, done[i].rows, true);
    QStringList examples;
    for (size_t k = 0; k < unread.size() && k < 4; ++k) examples << unread[k].join(u'|');
    EXPECT_TRUE(unread.empty()) << unread.size() << " of " << done[i].rows.size()
                                << " rows not read whole and in order, such as: "
                                << examples.join(QStringLiteral("; ")).toStdString();
  }
}

}  // namespace
}  // namespace quarnel::test
