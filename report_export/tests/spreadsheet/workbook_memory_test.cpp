// The workbooks of long reports: the late-bound sheet and the block sheet with a sheet per page
// hold about a page's worth of heap while they write, however many pages the report has.
#include <gtest/gtest.h>
#include <malloc.h>

#include <QTimer>
#include <functional>

#include "report_export/spreadsheet/ole_excel_export.h"
#include "report_export/spreadsheet/zk_excel_export.h"
#include "report_export/tests/page_export_fixture.h"
#include "report_export/tests/spreadsheet/xlsx_summary.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of live heap bytes; g++ ships no header declaring it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace quarnel::test {
namespace {

// Bytes the program holds from the heap now.
qint64 HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return qint64(__sanitizer_get_current_allocated_bytes());
#else
  return qint64(mallinfo2().uordblks + mallinfo2().hblkhd);
#endif
}

class WorkbookMemoryTest : public PageExportTest {
 protected:
  // Pages of 30 rows of four framed memos.
  void AddPages(int count) {
    for (int p = 0; p < count; ++p) {
      std::vector<std::unique_ptr<TjqView>> views;
      for (int row = 0; row < 30; ++row)
        for (int col = 0; col < 4; ++col)
          views.push_back(Memo({QStringLiteral("строка %1 поле %2 страницы").arg(row).arg(col),
                                TRect(20 + 160 * col, 40 + 20 * row, 180 + 160 * col,
                                      60 + 20 * row),
                                frAll}));
      AddViews(std::move(views));
    }
  }

  // The most heap the export held above what was held before it, looked at whenever it let
  // events through (its progress windows do at every step).
  qint64 Peak(TjqExportFilter& filter, const QString& name) {
    malloc_trim(0);
    const qint64 before = HeapInUse();
    qint64 most = before;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] { most = std::max(most, HeapInUse()); });
    look.start();
    report->ExportTo(&filter, Out(name));
    look.stop();
    return most - before;
  }
};

TEST_F(WorkbookMemoryTest, FourTimesThePagesTakeNoMoreHeap) {
  struct Row {
    const char* name;
    std::function<std::unique_ptr<TjqExportFilter>()> make;
  };
  const Row rows[] = {
      {"late-bound sheet",
       [] {
         auto f = std::make_unique<TjqOLEExcelExport>();
         f->OpenExcelAfterExport = false;
         return f;
       }},
      {"block sheet, a sheet per page",
       [] {
         auto f = std::make_unique<TZkJqExcelExport>();
         f->OpenAfterDone = false;
         f->SetCreateSeparated(true);
         return f;
       }},
  };
  constexpr int kShort = 20, kLong = 80;
  AddPages(kShort);
  std::vector<qint64> shortPeaks;
  for (const Row& row : rows) {
    std::unique_ptr<TjqExportFilter> filter = row.make();
    filter->ShowDialog = false;
    shortPeaks.push_back(Peak(*filter, QStringLiteral("short.xlsx")));
  }
  AddPages(kLong - kShort);
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    std::unique_ptr<TjqExportFilter> filter = rows[i].make();
    filter->ShowDialog = false;
    const QString name = QStringLiteral("long-%1.xlsx").arg(i);
    const qint64 peak = Peak(*filter, name);
    // A document held whole takes four times the heap; a page at a time, the same.
    EXPECT_LT(peak, shortPeaks[i] * 3 / 2 + (1 << 20))
        << "short " << shortPeaks[i] << ", long " << peak;
    const QStringList summary = XlsxSummary(Out(name));
    EXPECT_TRUE(summary.contains(QStringLiteral("cell A1 строка 0 поле 0 страницы")) ||
                summary.contains(QStringLiteral("cell B2 строка 0 поле 0 страницы")))
        << summary.mid(0, 20).join(u'\n').toStdString();
  }
}

}  // namespace
}  // namespace quarnel::test
