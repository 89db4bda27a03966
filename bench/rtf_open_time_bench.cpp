// How long LibreOffice takes to open the RTF exports of a list of about 110 pages (the 2,000
// orders three times, 54 rows a page) and lay them out as PDF, beside the floor of the same
// run: LibreOffice opening the one-page document of the same filter. Readers pay for every
// positioned object: the layers layout lays a page's rows in a text box and its lines in one
// picture.
//
// With --thousand the program measures instead every RTF writer and layout on two reports of
// about 1,000 pages: invoices, one a page with a Code 128 and an EAN-13, and a list of framed
// cells over four papers (A4 upright, A4 turned, A5, Letter), each beside its floor, the same
// report of one invoice or one row a paper. Each figure comes with the load of the machine when
// its conversion started, which stretches it, and the processor seconds LibreOffice took, which
// it stretches less. --out=DIR keeps the documents and their PDFs there. The floor holds what
// LibreOffice spends on every start whatever it opens, its own drawing self-test the most of it.
// What it pays for, measured on edited copies of these documents: in the table forms every cell
// and every word a cell repeats (a blank cell of the margin in each row, a line spacing or a
// default named in each cell, each a sixth to a fifth of its time); in the invoices the
// pictures, a picture of less than a byte a pixel costing it twice one of a byte, each
// positioned picture more than one in a cell, and every pixel. Their barcodes were drawn at
// three pixels a page pixel both ways, 317 million pixels in all; at one along the bars (three
// across) and without the blank below the code's text, 103 million, the least of three runs of
// LibreOffice's processor time at load 1-4 went from 32 to 20 s in the table RTF, from 29 to
// 21 s in the enhanced table and from 30 to 21 s in the layers layout. Cutting the blank beside
// the code as well (54 million) changed the phase at which the bars reach its PDF, and a Code 128
// in a hundred of the enhanced table no longer scanned at 150 dpi; at two pixels across none of
// its Code 128 scanned. In the layers layout it paid most for every paragraph (a row each; rows
// of one look are now the lines of one paragraph) and for every run of its own format in a
// paragraph of several rows: the four-paper list went from 38-55 s of its processor time (46 s
// the middle run) to 32-45 s (35 s) at load 1-3, and from 89 s to 46 s at load 7-9. What is
// left is its positioned objects, a text box and a picture a page: without the pictures it takes
// 20 s whatever the load, as it visits every object of the document for every page it draws. The
// content of its page's picture of lines costs nothing (a metafile of one record takes as long),
// and a path shape in its place took five times as long. Figures of one document vary by a third
// from one run to the next on this machine, by half at load 10: compare the least of a few runs.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <cstring>

#include "bench/list_report.h"
#include "bench/soffice_open.h"
#include "engine/files/prepared_pages.h"
#include "examples/report_builder.h"
#include "report_addins/addins_registration.h"
#include "report_addins/barcode/barcode.h"
#include "report_addins/barcode/barcode_view.h"
#include "report_export/rtf/rtf_adv_export.h"
#include "report_export/rtf/rtf_rs_export.h"
#include "report_export/text/rtf_export.h"

namespace {

using namespace quarnel;

TjqReport* g_report = nullptr;   // the 100-page list, prepared once
TjqReport* g_one = nullptr;      // the same list cut to one page
bench::DocumentFolder g_folder;  // --out=DIR keeps the documents there

QString OutFile(const QString& name) { return g_folder.File(name); }

// Seconds soffice takes to convert the file to PDF with a profile of its own; -1 when it fails.
// cpu: the processor seconds it took, which the machine's load does not stretch.
double OpenSeconds(const QString& rtf, double* cpu = nullptr) {
  return bench::OpenSeconds(rtf, g_folder.PdfFolder(), g_folder.Profile(), cpu);
}

using Setter = std::function<void(TjqExportFilter&)>;

template <class Filter>
Setter Set(std::function<void(Filter&)> set = {}) {
  return [set](TjqExportFilter& f) {
    if (set) set(static_cast<Filter&>(f));
  };
}

struct Writer {
  const char* name;
  std::function<std::unique_ptr<TjqExportFilter>()> make;
};

const std::vector<Writer>& Writers() {
  static const std::vector<Writer> writers = {
      {"SimpleTabbed", [] { return std::unique_ptr<TjqExportFilter>(new TjqRTFExport); }},
      {"SimpleAsTable",
       [] {
         auto f = std::make_unique<TjqRTFExport>();
         f->ConvertToTable = true;
         return std::unique_ptr<TjqExportFilter>(std::move(f));
       }},
      {"TableRtf", [] { return std::unique_ptr<TjqExportFilter>(new TjqRtfAdvExport); }},
      {"EnhancedTable", [] { return std::unique_ptr<TjqExportFilter>(new TjqRTF_rsExport); }},
      {"EnhancedLayers",
       [] {
         auto f = std::make_unique<TjqRTF_rsExport>();
         f->ExportFileType = 1;
         return std::unique_ptr<TjqExportFilter>(std::move(f));
       }},
  };
  return writers;
}

QString ExportTo(TjqReport* report, const Writer& writer, const QString& name) {
  std::unique_ptr<TjqExportFilter> filter = writer.make();
  filter->ShowDialog = false;
  jqCurReport = report;
  report->ExportTo(filter.get(), OutFile(name));
  return OutFile(name);
}

void BM_Open(benchmark::State& state, const Writer& writer) {
  double seconds = 0, floor = 0;
  for (auto _ : state) {
    floor = OpenSeconds(ExportTo(g_one, writer, QStringLiteral("one.rtf")));
    seconds = OpenSeconds(ExportTo(g_report, writer, QStringLiteral("list.rtf")));
    if (seconds < 0 || floor < 0) state.SkipWithError("soffice did not convert the document");
  }
  state.counters["open s"] = seconds;
  state.counters["floor s (one page)"] = floor;
  state.counters["pages"] = g_report->PreparedPages->Count();
}

// The 1,000-page reports over queries of the sample database that count their own rows.
TQuery* CountingQuery(TComponent& owner, const QString& name, const QString& select, int rows) {
  auto* query = new TQuery(&owner);
  query->SetName(name);
  query->SetDatabaseName(bench::SampleDb());
  query->SetSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < %1) SELECT %2 FROM n")
                    .arg(rows)
                    .arg(select));
  auto* dataSet = new TjqDBDataSet(&owner);
  dataSet->SetName(name + QStringLiteral("DS"));
  dataSet->SetDataSet(query);
  return query;
}

TjqReport* NewReport(TComponent& owner) {
  auto* report = new TjqReport(&owner);
  report->SetName(QStringLiteral("Report1"));
  report->ShowProgress = false;
  jqCurReport = report;
  return report;
}

// An invoice a page: its number, a Code 128 of it and an EAN-13.
TjqReport* MakeInvoices(TComponent& owner, int count) {
  CountingQuery(owner, QStringLiteral("Inv"),
                QStringLiteral("printf('INV%06d', 4000 + i) AS code, '460123' || "
                               "printf('%06d', i) AS ean"),
                count);
  TjqReport* report = NewReport(owner);
  TjqPage& page = *report->Pages->Pages(report->Pages->Add());
  page.PageMargins = {36, 36, 36, 36};
  ReportBuilder b(page);
  b.Band(btMasterData, QStringLiteral("Invoice"), 200, QStringLiteral("InvDS"))->Flags |=
      TjqBandView::flFormNewPage;
  b.Text(QStringLiteral("Number"), 0, 0, 400, 20, QStringLiteral("Счёт [Inv.code]"), 12, fsBold);
  b.BarCode(QStringLiteral("Code128"), 0, 40, 220, 80, bcCode128B, QStringLiteral("[Inv.code]"));
  b.BarCode(QStringLiteral("Ean13"), 300, 40, 220, 80, bcCodeEAN13, QStringLiteral("[Inv.ean]"));
  return report;
}

// A list of framed cells on each of four papers, rows rows on each.
TjqReport* MakeMixedPapers(TComponent& owner, int rows) {
  TjqReport* report = NewReport(owner);
  const auto list = [&](const QString& name, qint32 paper, qint32 w, qint32 h, quint8 turned,
                        const std::vector<std::pair<const char*, std::pair<int, int>>>& columns) {
    CountingQuery(owner, name,
                  QStringLiteral("printf('K%05d', i) AS code, strftime('%d.%m.%Y', "
                                 "date('2025-01-02', '+' || (i % 200) || ' days')) AS day, "
                                 "'Позиция ' || i AS name, i % 17 + 1 AS qty, "
                                 "round(i * 123.45, 2) AS amount, 'Примечание ' || i AS note"),
                  rows);
    TjqPage& page = *report->Pages->Pages(report->Pages->Add());
    page.PageMargins = {36, 36, 36, 36};
    page.ChangePaper(paper, w, h, 0xFFFF, turned);
    ReportBuilder b(page);
    b.Band(btReportTitle, QStringLiteral("Title") + name, 26);
    b.Text(QStringLiteral("TitleText") + name, 0, 2, 500, 20, QStringLiteral("Лист ") + name, 12,
           fsBold);
    b.Band(btMasterData, QStringLiteral("Rows") + name, 18, name + QStringLiteral("DS"));
    for (size_t i = 0; i < columns.size(); ++i) {
      const auto& [field, place] = columns[i];
      b.Text(QStringLiteral("Cell%1%2").arg(name).arg(i), place.first, 0, place.second, 18,
             QStringLiteral("[%1.%2]").arg(name, QLatin1String(field)), 9, 0,
             i >= 2 && std::strcmp(field, "name") && std::strcmp(field, "note") ? jqtaRight
                                                                                : jqtaLeft)
          ->FrameTyp = frAll;
    }
  };
  list(QStringLiteral("Upright"), 9, 2100, 2970, 0,
       {{"code", {0, 70}}, {"day", {70, 70}}, {"name", {140, 300}}, {"amount", {440, 140}}});
  list(QStringLiteral("Turned"), 9, 2100, 2970, 1,
       {{"code", {0, 70}},
        {"day", {70, 66}},
        {"name", {136, 300}},
        {"qty", {436, 70}},
        {"amount", {506, 140}},
        {"note", {646, 340}}});
  list(QStringLiteral("Small"), 11, 1480, 2100, 0,
       {{"code", {0, 70}}, {"day", {70, 70}}, {"amount", {140, 120}}});
  list(QStringLiteral("Letter"), 1, 2159, 2794, 0,
       {{"code", {0, 70}}, {"name", {70, 300}}, {"amount", {370, 140}}});
  return report;
}

TjqReport* g_invoices = nullptr;
TjqReport* g_papers = nullptr;
TjqReport* g_invoicesFloor = nullptr;  // one invoice
TjqReport* g_papersFloor = nullptr;    // one row on each paper

void BM_Thousand(benchmark::State& state, TjqReport* report, TjqReport* small, const char* kind,
                 const Writer& writer) {
  double seconds = 0, load = 0, cpu = 0, floor = 0;
  const QString name =
      QStringLiteral("%1-%2.rtf").arg(QLatin1String(kind), QLatin1String(writer.name));
  for (auto _ : state) {
    floor = OpenSeconds(ExportTo(small, writer, QStringLiteral("floor.rtf")));
    const QString file = ExportTo(report, writer, name);
    load = bench::Load();
    seconds = OpenSeconds(file, &cpu);
    if (seconds < 0) state.SkipWithError("soffice did not convert the document in 15 minutes");
  }
  state.counters["open s"] = seconds;
  state.counters["floor s"] = floor;
  state.counters["cpu s"] = cpu;
  state.counters["load"] = load;
  state.counters["pages"] = report->PreparedPages->Count();
  state.counters["MB"] = QFileInfo(OutFile(name)).size() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  bool thousand = false;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--thousand"))
      thousand = true;
    else if (!std::strncmp(argv[i], "--out=", 6))
      g_folder.Keep(QString::fromLocal8Bit(argv[i] + 6));
    else
      rest.push_back(argv[i]);
  }
  int count = int(rest.size());
  for (const Writer& writer : Writers()) {
    if (thousand) {
      for (const char* kind : {"invoices", "papers"}) {
        const bool invoices = !std::strcmp(kind, "invoices");
        TjqReport** report = invoices ? &g_invoices : &g_papers;
        TjqReport** small = invoices ? &g_invoicesFloor : &g_papersFloor;
        benchmark::RegisterBenchmark(
            (std::string("BM_Thousand/") + kind + '/' + writer.name).c_str(),
            [report, small, kind, &writer](benchmark::State& s) {
              BM_Thousand(s, *report, *small, kind, writer);
            })
            ->Unit(benchmark::kSecond)
            ->Iterations(1)
            ->UseRealTime();
      }
    } else if (std::strncmp(writer.name, "Simple", 6)) {
      // The simple writers' lines are not laid by position: they open as fast as one page.
      benchmark::RegisterBenchmark((std::string("BM_") + writer.name).c_str(),
                                   [&writer](benchmark::State& s) { BM_Open(s, writer); })
          ->Unit(benchmark::kSecond)
          ->Iterations(1)
          ->UseRealTime();
    }
  }
  return bench::RunBenchmarks(
      count, rest.data(),
      [thousand](TComponent& owner) {
        jqRegisterAddIns();
        if (thousand) {
          g_invoices = MakeInvoices(owner, 1000);
          g_papers = MakeMixedPapers(*new TComponent(&owner), 11000);
          g_invoicesFloor = MakeInvoices(*new TComponent(&owner), 1);
          g_papersFloor = MakeMixedPapers(*new TComponent(&owner), 1);
          for (TjqReport* report : {g_invoices, g_papers, g_invoicesFloor, g_papersFloor}) {
            jqCurReport = report;
            if (!report->PrepareReport()) return false;
            std::printf("%d pages\n", report->PreparedPages->Count());
          }
          return true;
        }
        g_report = bench::MakeListReport(owner, 3);
        if (!g_report->PrepareReport() || g_report->PreparedPages->Count() < 2) return false;
        // Its own owner, so that its objects may take the same names.
        g_one = bench::MakeListReport(*new TComponent(&owner), 1);
        g_one->Pages->Pages(0)->FindObject(QStringLiteral("MasterData1"))->FormatStr =
            QStringLiteral("1");  // a data band of one record
        return g_one->PrepareReport() && g_one->PreparedPages->Count() == 1;
      },
      [] { jqUnRegisterAddIns(); });
}
