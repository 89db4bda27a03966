// How long LibreOffice takes to open what every RTF writer and every workbook writer makes of a
// report of about 1,000 pages, beside the export's own time: customers by city over the sample
// database, each customer's orders and their lines in a sub-report of the customer's band, and
// the best products in a sub-report of each city's group footer, both running on over page ends.
// LibreOffice's time is the headless conversion to PDF with a profile of its own, its processor
// seconds beside it (the machine's load stretches them less), and the largest resident size of
// the conversions so far; run one writer a process (--benchmark_filter) for its own peak.
// --copies=N takes the customers N times over (the default 6 makes 1,008 pages); --out=DIR keeps
// the documents and their PDFs there.
//
// Measured on this machine, three conversions side by side, LibreOffice's seconds (processor
// seconds in brackets): at load 5-9 the simple RTF 20 (20) with tabs, 34 (34) as a table, the
// table RTF 43 (43), the enhanced RTF's table 55 (48) and layers 53 (45), the type-library
// workbook 16 (12) on one sheet, the late-bound sheet 17 (11), the XML sheet 35 (23) and the
// external layout 23 (14). The type-library workbook of a sheet per page took 108 (86) and
// 2.5 GB while its sheets asked to be fitted to a page, which LibreOffice does by laying each
// sheet out again and again; with the scale named it takes 40 (27) at load 13. The 2.5 GB stay:
// LibreOffice keeps about 1.5 MB for every sheet, an empty one too. At load 11-15 the machine's
// other work stretches every figure: the RTF table forms then take 100-120 s (55-62).
// Each writer's figure stands beside the floor of its own run ("x floor"): the simple RTF with
// tabs of the same pages, which the load stretches alike. With a row's plain texts in one cell,
// at load 6-8: the table RTF 1.22 times the floor (43 s), the enhanced RTF's table 1.74 (58 s);
// a cell a text took 1.8 and 2.3, the layers layout about 2.0.
// At load 14-16, one run a writer: the type-library workbook of a sheet per page 65 s (41), 0.85
// times the floor, 2.5 GB; the late-bound sheet 22 s (14). The enhanced RTF's table 65 s (61),
// 1.55 times the floor; its layers 131 s (93), 2.0 times.
// What a page's picture costs: LibreOffice pays about 30 ms of processor for every picture shape
// of a document, whatever it draws (87 frame lines or none: about 14 ms the shape, 15-20 ms the
// metafile in it). The layers layout's frames picture is a third of its time (93 s with it, 59 s
// without, side by side); the enhanced table with the frames of its cells drawn as such a
// picture and every framed row in one shared cell took 72-81 s (with empty metafiles 62, without
// the pictures 48) against 61 s with the cells bordered: half the cells save less than a
// picture a page costs.
// What a document's shapes cost grows with their number: the layers layout cost 1.14 times the
// floor at 168 pages and 2.3 times at 1,008. With a page's rows as the page's own paragraphs
// (only the frames picture a shape), side by side with the text boxes at load 15: 77 s against
// 103 s of processor; at load 8-10 the layers 52 s (1.54 times the floor of 34 s), the table
// 51 s (1.51). The frame lines as one freeform shape a page cost three times the picture, as a
// group of line shapes far more.
// Every writer again at 1,008 pages, at load 20-27 (the floor then took 41-54 s of processor,
// where it took 20 s at load 5-9), LibreOffice's processor seconds and times the floor of its
// run: the simple RTF as a table 78 s (1.47), the table RTF 72 s (1.33), the enhanced RTF's
// table 68 s (1.25) and layers 63 s (1.17); the type-library workbook of a sheet per page 73 s
// (1.80, 2.5 GB, the same 1.5 MB a sheet), on one sheet 19 s (0.46), the late-bound sheet 20 s
// (0.49), the XML sheet 27 s (0.66), the external layout 22 s (0.53). At the floor's 20 s of a
// lighter load every form takes under 40 s. Peaks: the table RTF and both enhanced layouts
// 0.65 GB, the simple RTF as a table 1.1 GB, the workbook of a sheet per page 2.5 GB.
// Again at load 17-28 (the floor 52 s of processor): the simple RTF as a table 75 s (1.44), the
// table RTF 70 s (1.35), the enhanced RTF's table 67 s (1.29) and layers 72 s (1.39), the
// workbook of a sheet per page 76 s (1.45), on one sheet 22 s (0.43), the late-bound sheet 24 s
// (0.47), the XML sheet 43 s (0.82), the external layout 28 s (0.54). With a narrower row ending
// in an empty cell out to its table's widest (so that readers keep its cells where they are),
// at load 14-20 (floor 55 s): the table RTF 62 s (1.13), the enhanced table 61 s (1.10).
// Where the layers layout's time goes (its file changed by hand, copies side by side): at load
// 27-49 the file as written 81 s of processor, its pictures' metafiles emptied 78 s, not behind
// the text 80 s, without the picture shapes 52 s; at load 10-11 63 s against 39 s without them,
// and the floor beside the file without them 52 s against 53 s: its paragraphs cost what the
// floor's do, the excess is the shapes, whatever they draw. The shapes cost 4.1 s at 336 pages
// and 16.5 s at 1,008 (12 and 16 ms a page, load 22): a page's painting in LibreOffice's PDF
// export makes drawing contacts for the drawing objects of the whole document (most of its time
// allocation, by perf). The framed rows as one-row tables with bordered cells instead of the
// picture ran past 290 s.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstring>

#include "bench/list_report.h"
#include "bench/soffice_open.h"
#include "engine/files/prepared_pages.h"
#include "examples/report_builder.h"
#include "report_addins/addins_registration.h"
#include "report_export/tests/every_filter.h"

namespace {

using namespace quarnel;

TjqReport* g_report = nullptr;
int g_copies = 6;
bench::DocumentFolder g_folder;  // --out=DIR keeps the documents there

TQuery* Query(TComponent& owner, const QString& name, const QString& sql,
              TQuery* master = nullptr) {
  auto* query = new TQuery(&owner);
  query->SetName(name);
  query->SetDatabaseName(bench::SampleDb());
  query->SetSQL(sql);
  if (master) {
    auto* source = new TDataSource(&owner);
    source->SetDataSet(master);
    query->SetDataSource(source);
  }
  auto* dataSet = new TjqDBDataSet(&owner);
  dataSet->SetName(name + QStringLiteral("DS"));
  dataSet->SetDataSet(query);
  return query;
}

void SubReport(TjqPage& page, const QString& name, int top, int pageIndex) {
  auto sub = std::make_unique<TjqSubReportView>();
  sub->Name = name;
  sub->SetBounds(0, top, 300, 16);
  sub->PageIndex = pageIndex;
  page.Add(std::move(sub));
}

TjqMemoView* Cell(ReportBuilder& b, const QString& name, int left, int width, int height,
                  const QString& text, int alignment = jqtaLeft) {
  TjqMemoView* memo = b.Text(name, left, 0, width, height, text, 9, 0, alignment);
  memo->FrameTyp = frAll;
  return memo;
}

// The customers copies times over, grouped by city, with their orders and order lines in a
// sub-report and the city's best products in another.
TjqReport* MakeSubReports(TComponent& owner, int copies) {
  TQuery* customers = Query(
      owner, QStringLiteral("Customers"),
      QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < "
                     "%1) SELECT c.customer_id, c.name, c.city, coalesce(c.phone, '') AS phone, "
                     "c.city || ', часть ' || k.i AS part FROM customers c, k "
                     "ORDER BY k.i, c.city, c.customer_id")
          .arg(copies));
  TQuery* orders = Query(owner, QStringLiteral("Orders"),
                         QStringLiteral("SELECT order_id, order_date, status, total FROM orders "
                                        "WHERE customer_id = :customer_id ORDER BY order_id"),
                         customers);
  Query(owner, QStringLiteral("Lines"),
        QStringLiteral("SELECT l.line_no, p.name, l.quantity, l.price, "
                       "round(l.quantity * l.price * (1 - coalesce(l.discount, 0)), 2) AS amount "
                       "FROM order_lines l JOIN products p ON p.product_id = l.product_id "
                       "WHERE l.order_id = :order_id ORDER BY l.line_no"),
        orders);
  Query(owner, QStringLiteral("Best"),
        QStringLiteral("SELECT p.name, sum(l.quantity) AS quantity, sum(l.quantity * l.price) AS "
                       "amount FROM order_lines l JOIN products p ON p.product_id = l.product_id "
                       "GROUP BY p.product_id ORDER BY amount DESC LIMIT 30"));

  auto* report = new TjqReport(&owner);
  report->SetName(QStringLiteral("Report1"));
  report->ShowProgress = false;
  jqCurReport = report;
  TjqPage& main = *report->Pages->Pages(report->Pages->Add());
  TjqPage& orderPage = *report->Pages->Pages(report->Pages->Add());
  TjqPage& bestPage = *report->Pages->Pages(report->Pages->Add());
  for (TjqPage* page : {&main, &orderPage, &bestPage}) page->PageMargins = {36, 36, 36, 36};

  ReportBuilder b(main);
  b.Band(btPageHeader, QStringLiteral("PageHeader1"), 24);
  b.Text(QStringLiteral("Head"), 0, 2, 500, 18, QStringLiteral("Заказы клиентов по городам"), 11,
         fsBold);
  b.Text(QStringLiteral("PageNo"), 500, 2, 186, 18, QStringLiteral("Страница [PAGE#]"), 9, 0,
         jqtaRight);
  b.Band(btGroupHeader, QStringLiteral("GroupHeader1"), 24)->FormatStr =
      QStringLiteral("[Customers.part]");
  b.Text(QStringLiteral("City"), 0, 2, 686, 20, QStringLiteral("[Customers.part]"), 11, fsBold)
      ->FillColor = TColor(0xEEEEEE);
  b.Band(btMasterData, QStringLiteral("MasterData1"), 40, QStringLiteral("CustomersDS"));
  b.Text(QStringLiteral("Customer"), 0, 2, 400, 18, QStringLiteral("[Customers.name]"), 10, fsBold);
  b.Text(QStringLiteral("Phone"), 400, 2, 286, 18, QStringLiteral("[Customers.phone]"), 9, 0,
         jqtaRight);
  SubReport(main, QStringLiteral("OrdersSub"), b.BandTop() + 22, 1);
  b.Band(btGroupFooter, QStringLiteral("GroupFooter1"), 40);
  b.Text(QStringLiteral("BestHead"), 0, 2, 686, 18, QStringLiteral("Лучшие товары"), 10, fsBold);
  SubReport(main, QStringLiteral("BestSub"), b.BandTop() + 22, 2);
  b.Band(btPageFooter, QStringLiteral("PageFooter1"), 20);
  b.Text(QStringLiteral("Foot"), 0, 2, 686, 16, QStringLiteral("Отчёт о заказах"), 8, fsItalic);

  ReportBuilder o(orderPage);
  o.Band(btMasterHeader, QStringLiteral("OrdersHeader"), 18, QStringLiteral("OrdersDS"));
  Cell(o, QStringLiteral("HNo"), 20, 90, 18, QStringLiteral("Заказ"))->Font.SetStyle(fsBold);
  Cell(o, QStringLiteral("HDate"), 110, 100, 18, QStringLiteral("Дата"))->Font.SetStyle(fsBold);
  Cell(o, QStringLiteral("HStatus"), 210, 336, 18, QStringLiteral("Состояние"))
      ->Font.SetStyle(fsBold);
  Cell(o, QStringLiteral("HTotal"), 546, 140, 18, QStringLiteral("Сумма, руб."), jqtaRight)
      ->Font.SetStyle(fsBold);
  o.Band(btMasterData, QStringLiteral("OrderRow"), 18, QStringLiteral("OrdersDS"));
  Cell(o, QStringLiteral("No"), 20, 90, 18, QStringLiteral("[Orders.order_id]"));
  Cell(o, QStringLiteral("Date"), 110, 100, 18, QStringLiteral("[Orders.order_date]"));
  Cell(o, QStringLiteral("Status"), 210, 336, 18, QStringLiteral("[Orders.status]"));
  Cell(o, QStringLiteral("Total"), 546, 140, 18, QStringLiteral("[Orders.total]"), jqtaRight);
  o.Band(btDetailData, QStringLiteral("LineRow"), 16, QStringLiteral("LinesDS"));
  o.Text(QStringLiteral("LineNo"), 40, 0, 30, 16, QStringLiteral("[Lines.line_no]"), 8);
  o.Text(QStringLiteral("Product"), 70, 0, 300, 16, QStringLiteral("[Lines.name]"), 8);
  o.Text(QStringLiteral("Qty"), 370, 0, 60, 16, QStringLiteral("[Lines.quantity]"), 8, 0,
         jqtaRight);
  o.Text(QStringLiteral("Price"), 430, 0, 116, 16, QStringLiteral("[Lines.price]"), 8, 0,
         jqtaRight);
  o.Text(QStringLiteral("Amount"), 546, 0, 140, 16, QStringLiteral("[Lines.amount]"), 8, 0,
         jqtaRight);

  ReportBuilder p(bestPage);
  p.Band(btMasterData, QStringLiteral("BestRow"), 18, QStringLiteral("BestDS"));
  Cell(p, QStringLiteral("BestName"), 20, 426, 18, QStringLiteral("[Best.name]"));
  Cell(p, QStringLiteral("BestQty"), 446, 100, 18, QStringLiteral("[Best.quantity]"), jqtaRight);
  Cell(p, QStringLiteral("BestAmount"), 546, 140, 18, QStringLiteral("[Best.amount]"), jqtaRight);
  return report;
}

struct Writer {
  const char* name;
  const char* extension;
  std::function<std::unique_ptr<TjqExportFilter>()> make;
};

const std::vector<Writer>& Writers() {
  static const std::vector<Writer> writers = {
      {"SimpleTabbed", "rtf", test::Quiet<TjqRTFExport>()},
      {"SimpleAsTable", "rtf", test::Quiet<TjqRTFExport>([](auto& f) { f.ConvertToTable = true; })},
      {"TableRtf", "rtf", test::Quiet<TjqRtfAdvExport>()},
      {"EnhancedTable", "rtf", test::Quiet<TjqRTF_rsExport>()},
      {"EnhancedLayers", "rtf",
       test::Quiet<TjqRTF_rsExport>([](auto& f) { f.ExportFileType = 1; })},
      {"TypeLibrarySheetPerPage", "xlsx",
       test::Quiet<TjqExcelExport>([](auto& f) { f.OpenAfterExport = false; })},
      {"TypeLibraryOneSheet", "xlsx", test::Quiet<TjqExcelExport>([](auto& f) {
         f.OpenAfterExport = false;
         f.BreakOnSheets = false;
       })},
      {"LateBound", "xlsx",
       test::Quiet<TjqOLEExcelExport>([](auto& f) { f.OpenExcelAfterExport = false; })},
      {"XmlSheet", "xls",
       test::Quiet<TjqXMLExcelExport>([](auto& f) { f.OpenExcelAfterExport = false; })},
      {"ExternalLayout", "xlsx",
       test::Quiet<TZkJqExcelExport>([](auto& f) { f.OpenAfterDone = false; })},
  };
  return writers;
}

// The floor of the same run: LibreOffice's processor seconds on the lightest form of the same
// pages, the simple RTF with tabs (lines of text, no cells, no boxes), converted once a process.
double FloorCpu() {
  static const double floor = [] {
    const QString file = g_folder.File(QStringLiteral("subreports-floor.rtf"));
    std::unique_ptr<TjqExportFilter> filter = Writers().front().make();
    jqCurReport = g_report;
    g_report->ExportTo(filter.get(), file);
    double cpu = 0;
    return bench::OpenSeconds(file, g_folder.PdfFolder(), g_folder.Profile(), &cpu) < 0 ? -1 : cpu;
  }();
  return floor;
}

void BM_Open(benchmark::State& state, const Writer& writer) {
  const QString file =
      g_folder.File(QStringLiteral("subreports-%1.%2")
                        .arg(QLatin1String(writer.name), QLatin1String(writer.extension)));
  double exportSeconds = 0, seconds = 0, cpu = 0, load = 0;
  // First, so that the floor's conversion pays LibreOffice's first start in a new profile.
  const double floor = FloorCpu();
  for (auto _ : state) {
    std::unique_ptr<TjqExportFilter> filter = writer.make();
    jqCurReport = g_report;
    QElapsedTimer clock;
    clock.start();
    g_report->ExportTo(filter.get(), file);
    exportSeconds = clock.elapsed() / 1000.0;
    load = bench::Load();
    seconds = bench::OpenSeconds(file, g_folder.PdfFolder(), g_folder.Profile(), &cpu);
    if (seconds < 0) state.SkipWithError("soffice did not convert the document in 15 minutes");
  }
  state.counters["export s"] = exportSeconds;
  state.counters["open s"] = seconds;
  state.counters["cpu s"] = cpu;
  // Beside the floor measured in the same run, which the machine's load stretches alike.
  state.counters["floor cpu s"] = floor;
  if (floor > 0) state.counters["x floor"] = cpu / floor;
  state.counters["peak MB"] = bench::ChildPeakMegabytes();
  state.counters["load"] = load;
  state.counters["pages"] = g_report->PreparedPages->Count();
  state.counters["MB"] = QFileInfo(file).size() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (!std::strncmp(argv[i], "--copies=", 9))
      g_copies = std::atoi(argv[i] + 9);
    else if (!std::strncmp(argv[i], "--out=", 6))
      g_folder.Keep(QString::fromLocal8Bit(argv[i] + 6));
    else
      rest.push_back(argv[i]);
  }
  for (const Writer& writer : Writers())
    benchmark::RegisterBenchmark((std::string("BM_Open/") + writer.name).c_str(),
                                 [&writer](benchmark::State& s) { BM_Open(s, writer); })
        ->Unit(benchmark::kSecond)
        ->Iterations(1)
        ->UseRealTime();
  int count = int(rest.size());
  return bench::RunBenchmarks(
      count, rest.data(),
      [](TComponent& owner) {
        jqRegisterAddIns();
        g_report = MakeSubReports(owner, g_copies);
        QElapsedTimer clock;
        clock.start();
        if (!g_report->PrepareReport()) return false;
        std::printf("%d pages built in %.1f s\n", g_report->PreparedPages->Count(),
                    clock.elapsed() / 1000.0);
        return true;
      },
      [] { jqUnRegisterAddIns(); });
}
