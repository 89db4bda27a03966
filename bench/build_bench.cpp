// Building a 100,000-row list report over the sample database: a page header, a data band with
// four memos bound to fields and a page footer with the page number. Reports rows per second and
// the prepared output per row held in memory.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "engine/build/build_driver.h"
#include "engine/files/design_page.h"
#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/dataset.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "engine/views/standard_views.h"
#include "platform/db/bde/database.h"
#include "platform/db/bde/query.h"
#include "platform/rtl/streams.h"

namespace {

using namespace quarnel;

constexpr int kRows = 100000;

QString SampleDb() {
  static QTemporaryDir dir;
  static QString file;
  if (file.isEmpty()) {
    // The sample script lies beside this folder in the source tree.
    QFile script(QFileInfo(QStringLiteral(__FILE__))
                     .dir()
                     .filePath(QStringLiteral("../data/sample/sample_db.sql")));
    if (!script.open(QIODevice::ReadOnly)) return {};
    file = dir.filePath(QStringLiteral("sample.db"));
    CreateDatabaseFromScript(file, QString::fromUtf8(script.readAll()));
  }
  return file;
}

TjqMemoView* AddMemo(TjqPage* page, const QString& name, int left, int top, int width,
                     const QString& text) {
  auto memo = std::make_unique<TjqMemoView>();
  memo->Name = name;
  memo->SetBounds(left, top, width, 18);
  memo->Memo.SetText(text);
  memo->Flags = 0;
  TjqMemoView* result = memo.get();
  page->Add(std::move(memo));
  return result;
}

void AddBand(TjqPage* page, int type, const QString& name, int top, int height,
             const QString& source, quint16 flags) {
  auto band = std::make_unique<TjqBandView>();
  band->Name = name;
  band->SetBandType(type);
  band->SetBounds(0, top, 700, height);
  band->Flags = flags;
  band->FormatStr = source;
  page->Add(std::move(band));
}

void BuildList(benchmark::State& state) {
  TComponent owner;
  auto* query = new TQuery(&owner);
  query->SetName(QStringLiteral("Q"));
  query->SetDatabaseName(SampleDb());
  // 2,000 orders 50 times over.
  query->SetSQL(QStringLiteral(
      "SELECT o.order_id, c.name, c.city, o.status FROM (SELECT 1 FROM customers LIMIT 50) k, "
      "orders o JOIN customers c ON c.customer_id = o.customer_id"));
  auto* dataSet = new TjqDBDataSet(&owner);
  dataSet->SetName(QStringLiteral("DS"));
  dataSet->SetDataSet(query);

  auto* report = new TjqReport(&owner);
  report->SetName(QStringLiteral("Report1"));
  report->ShowProgress = false;
  jqCurReport = report;
  TjqPage* page = report->Pages->Pages(report->Pages->Add());
  AddBand(page, btPageHeader, QStringLiteral("PageHeader1"), 20, 30, QString(), 0x10);
  AddMemo(page, QStringLiteral("Head"), 20, 25, 300, QStringLiteral("Заказы"));
  AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 18, QStringLiteral("DS"), 0);
  AddMemo(page, QStringLiteral("Id"), 20, 100, 80, QStringLiteral("[Q.order_id]"));
  AddMemo(page, QStringLiteral("Name"), 100, 100, 250, QStringLiteral("[Q.name]"));
  AddMemo(page, QStringLiteral("City"), 350, 100, 200, QStringLiteral("[Q.city]"));
  AddMemo(page, QStringLiteral("Status"), 550, 100, 120, QStringLiteral("[Q.status]"));
  AddBand(page, btPageFooter, QStringLiteral("PageFooter1"), 300, 20, QString(), 0x30);
  AddMemo(page, QStringLiteral("Foot"), 20, 302, 200, QStringLiteral("Страница [PAGE#]"));

  qint64 bytes = 0;
  int pages = 0;
  int printedRows = 0;
  for (auto _ : state) {
    if (!report->PrepareReport()) {
      state.SkipWithError("the build failed");
      return;
    }
    state.PauseTiming();
    bytes = 0;
    pages = report->PreparedPages->Count();
    for (int i = 0; i < pages; ++i) bytes += report->PreparedPages->Pages(i).Stream->Size();
    state.ResumeTiming();
  }
  // Every row is on a page: four memos a row, one header and one footer a page.
  {
    const int perRow = 4;
    printedRows = 0;
    for (int i = 0; i < pages; ++i) {
      report->PreparedPages->RebuildPage(i);
      printedRows += (report->PreparedPages->Pages(i).Page->Count() - 2) / perRow;
      report->PreparedPages->Pages(i).Page.reset();
    }
    if (printedRows != kRows) state.SkipWithError("rows missing from the prepared pages");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.counters["rows/s"] =
      benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes/row"] = double(bytes) / kRows;
  state.counters["pages"] = pages;
}

BENCHMARK(BuildList)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  jqRegisterStandardViews();
  jqRegisterReportModel();
  jqRegisterBuildDriver();
  TjqEngineScope engine;
  TjqPrinterScope printer;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
