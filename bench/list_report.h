#pragma once
// The 100,000-row list report over the sample database that the build and export benchmarks
// share: a page header, a data band with four memos bound to fields and a page footer with the
// page number.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>

#include "engine/build/build_driver.h"
#include "engine/files/design_page.h"
#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/dataset.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/preview/export_filter.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "engine/views/standard_views.h"
#include "platform/db/bde/database.h"
#include "platform/db/bde/query.h"
#include "tests/common/test_support.h"

namespace quarnel::bench {

inline constexpr int kListRows = 100000;

// The sample database, made once per process in a temporary folder.
inline QString SampleDb() {
  static QTemporaryDir dir;
  static QString file;
  if (file.isEmpty()) {
    QFile script(QStringLiteral(QUARNEL_SOURCE_DIR "/data/sample/sample_db.sql"));
    if (!script.open(QIODevice::ReadOnly)) return {};
    file = dir.filePath(QStringLiteral("sample.db"));
    CreateDatabaseFromScript(file, QString::fromUtf8(script.readAll()));
  }
  return file;
}

// The list's query: the 2,000 orders with their customers, copies times over (one copy per
// pair of customer rows: up to 250,000 copies). The copies are the outer loop whatever their
// number: left to itself, SQLite reads a few hundred copies innermost, each order repeated
// row after row, which makes the read of a big list cheaper a row than a small one's and the
// two sizes incomparable.
inline QString ListSql(int copies) {
  return QStringLiteral(
             "SELECT o.order_id, c.name, c.city, o.status FROM "
             "(SELECT 1 FROM customers a, customers b LIMIT %1) k CROSS JOIN "
             "orders o JOIN customers c ON c.customer_id = o.customer_id")
      .arg(copies);
}

inline TjqMemoView* AddListMemo(TjqPage* page, const QString& name, int left, int top, int width,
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

inline void AddListBand(TjqPage* page, int type, const QString& name, int top, int height,
                        const QString& source, quint16 flags) {
  auto band = std::make_unique<TjqBandView>();
  band->Name = name;
  band->SetBandType(type);
  band->SetBounds(0, top, 700, height);
  band->Flags = flags;
  band->FormatStr = source;
  page->Add(std::move(band));
}

// The query, its data set and the report, all on owner (which frees them); the report becomes
// the current one. The 2,000 orders come copies times over: 100,000 rows by default.
inline TjqReport* MakeListReport(TComponent& owner, int copies = 50) {
  auto* query = new TQuery(&owner);
  query->SetName(QStringLiteral("Q"));
  query->SetDatabaseName(SampleDb());
  query->SetSQL(ListSql(copies));
  auto* dataSet = new TjqDBDataSet(&owner);
  dataSet->SetName(QStringLiteral("DS"));
  dataSet->SetDataSet(query);

  auto* report = new TjqReport(&owner);
  report->SetName(QStringLiteral("Report1"));
  report->ShowProgress = false;
  jqCurReport = report;
  TjqPage* page = report->Pages->Pages(report->Pages->Add());
  AddListBand(page, btPageHeader, QStringLiteral("PageHeader1"), 20, 30, QString(), 0x10);
  AddListMemo(page, QStringLiteral("Head"), 20, 25, 300, QStringLiteral("Заказы"));
  AddListBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 18, QStringLiteral("DS"), 0);
  AddListMemo(page, QStringLiteral("Id"), 20, 100, 80, QStringLiteral("[Q.order_id]"));
  AddListMemo(page, QStringLiteral("Name"), 100, 100, 250, QStringLiteral("[Q.name]"));
  AddListMemo(page, QStringLiteral("City"), 350, 100, 200, QStringLiteral("[Q.city]"));
  AddListMemo(page, QStringLiteral("Status"), 550, 100, 120, QStringLiteral("[Q.status]"));
  AddListBand(page, btPageFooter, QStringLiteral("PageFooter1"), 300, 20, QString(), 0x30);
  AddListMemo(page, QStringLiteral("Foot"), 20, 302, 200, QStringLiteral("Страница [PAGE#]"));
  return report;
}

// The benchmark programs' main: an offscreen application with the engine started (views,
// model, build and export driver), then prepare (when given; false stops with an error) and the
// benchmarks of the program. What prepare puts on the owner is freed before the engine stops;
// end (when given) then undoes what prepare started, while the application still runs: the
// add-ins' editors are widgets, which must not outlive it.
inline int RunBenchmarks(int argc, char** argv,
                         const std::function<bool(TComponent& owner)>& prepare = {},
                         const std::function<void()>& end = {}) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  jqRegisterStandardViews();
  jqRegisterReportModel();
  jqRegisterBuildDriver();
  jqRegisterExportDriver();
  TjqEngineScope engine;
  TjqPrinterScope printer;
  int result = 0;
  {
    TComponent owner;
    if (prepare && !prepare(owner)) {
      std::fprintf(stderr, "the benchmark's report did not build\n");
      result = 1;
    } else {
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
    }
  }
  if (end) end();
  return result;
}

// The process's memory figures as the tests read them.
using test::ResetPeakResident;
using test::StatusBytes;

// A file name in a scratch folder that lives as long as the process.
// Files the benchmarks write, in a temporary folder, or in $QUARNEL_BENCH_FILES when set (kept
// there, to compare what two builds write).
inline QString ScratchFile(const QString& name) {
  static QTemporaryDir dir;
  const QString kept = qEnvironmentVariable("QUARNEL_BENCH_FILES");
  return kept.isEmpty() ? dir.filePath(name) : QDir(kept).filePath(name);
}

// RunBenchmarks over the list report, prepared once into report; $QUARNEL_BENCH_COPIES sets how
// many times over its orders come (500: a list of 1,000,000 rows).
inline int RunListReportBenchmarks(int argc, char** argv, TjqReport*& report) {
  return RunBenchmarks(argc, argv, [&report](TComponent& owner) {
    const int copies = qEnvironmentVariableIntValue("QUARNEL_BENCH_COPIES");
    report = MakeListReport(owner, copies > 0 ? copies : 50);
    return report->PrepareReport() && report->PreparedPages->Count() > 0;
  });
}

}  // namespace quarnel::bench
