// A clinic's monthly invoices as a report reads them over the call-interface set: 500 invoices
// (the master query) and 120,000 visits (a detail query linked to each invoice by a parameter),
// about half the texts Cyrillic, a page footer "Стр. N из M", so the report is built in two
// passes and every detail query runs twice per invoice. Built headless through the engine's API
// and through the preview with its progress window, beside psql running the same queries (the
// master query and the 500 detail queries, twice, as the two passes run them) in the same run.
// Prints the ratios to psql (the target: at most 5) and the detail executions per invoice and pass.
// Offscreen by default; QT_QPA_PLATFORM=xcb under xvfb-run measures the program's cost on X11
// (the wait cursor changed around every call once made the preview's build five times longer).
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "bench/oci_bench_session.h"
#include "bench/oracle_bench_server.h"
#include "engine/build/build_driver.h"
#include "engine/build/progress_form.h"
#include "engine/files/design_page.h"
#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/model/registries.h"
#include "engine/preview/preview_form.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "engine/views/standard_views.h"
#include "oracle_oci/oci_break_dialog.h"
#include "oracle_oci/oci_database.h"
#include "oracle_oci/oci_error_dialog.h"
#include "oracle_oci/oci_loader.h"
#include "oracle_oci/oci_login_dialog.h"
#include "oracle_oci/oci_query.h"
#include "platform/rtl/exceptions.h"
#include "report_data/oci/oci_adapters.h"

namespace {

using namespace quarnel;
using namespace quarnel::oci;

constexpr int kInvoices = 500;
constexpr int kVisits = 120000;
constexpr int kPasses = 2;

const char* const kMasterSelect =
    "select invoice_id, patient from invoices order by invoice_id";
const char* const kDetailSelect =
    "select visit_id, service, fee from visits where invoice_id = :invoice_id order by visit_id";

struct Server {
  std::unique_ptr<QTemporaryDir> Config;
  std::unique_ptr<quarnel::test::PgCluster> Cluster;
  std::string Problem;
};

double g_psqlSeconds = 0;
double g_headlessSeconds = 0;
double g_previewSeconds = 0;
int g_headlessDetailRuns = 0;
int g_previewDetailRuns = 0;
int g_pages = 0;

// Starts the server, makes the tables through the client (as the clinic's were made) and fills
// them straight on the server.
Server& TheServer() {
  static Server server;
  static bool started = false;
  if (started) return server;
  started = true;
  std::unique_ptr<quarnel::test::PgCluster> cluster;
  try {
    cluster = quarnel::bench::StartOciBenchServer(server.Config, server.Problem);
    if (!cluster) return server;
    TOCIDatabase db;
    quarnel::bench::OpenBenchDatabase(db, QStringLiteral("Setup"));
    db.ExecuteSQL(QStringLiteral("create table invoices (invoice_id number(10) primary key, "
                                 "patient varchar2(60))"),
                  true);
    db.ExecuteSQL(QStringLiteral("create table visits (visit_id number(10) primary key, "
                                 "invoice_id number(10), service varchar2(80), "
                                 "fee number(10,2))"),
                  true);
    db.ExecuteSQL(QStringLiteral("create index visits_invoice on visits (invoice_id)"), true);
    db.Close();
    const std::string fill =
        "insert into invoices select n, case when n % 2 = 0 then 'Пациент № ' || n else "
        "'Patient No ' || n end from pg_catalog.generate_series(1, " +
        std::to_string(kInvoices) +
        ") n; insert into visits select n, (n - 1) % " + std::to_string(kInvoices) +
        " + 1, case n % 3 when 0 then 'Прием терапевта' when 1 then 'Blood test' else "
        "'Рентген' end, (n % 5000) / 100.0 from pg_catalog.generate_series(1, " +
        std::to_string(kVisits) + ") n; analyze invoices; analyze visits";
    if (!quarnel::bench::ExecOnServer(*cluster, fill, server.Problem)) return server;
  } catch (const std::exception& e) {
    server.Problem = e.what();
    return server;
  }
  server.Cluster = std::move(cluster);
  return server;
}

Server* RunningServer(benchmark::State& state) {
  return quarnel::bench::RunningServer(TheServer(), state);
}

// The report: a dialog page with the database and both queries, a master band per invoice, a
// detail band per visit and a page footer with the page count.
struct InvoiceReport {
  TComponent Owner;
  TjqReport* Report = nullptr;
  int DetailRuns = 0;

  explicit InvoiceReport(bool silent) {
    Report = new TjqReport(&Owner);
    jqCurReport = Report;
    Report->Pages->Add();
    const int dialog = Report->Pages->Add();
    Report->Pages->Pages(dialog)->PageKind = ptDialog;
    auto* db = Place<TjqOCIDatabase>(dialog, QStringLiteral("Database1"));
    db->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("Clinic"));
    db->SetPropValue(QStringLiteral("ServerName"), QStringLiteral("ORCL"));
    db->SetPropValue(QStringLiteral("UserName"), QStringLiteral("scott"));
    db->SetPropValue(QStringLiteral("LoginPrompt"), false);
    db->SetPropValue(QStringLiteral("Password"), QStringLiteral("tiger"));
    db->Database()->SilentMode = silent;
    auto* master = Place<TjqOCIQuery>(dialog, QStringLiteral("Query1"));
    master->SetPropValue(QStringLiteral("Database"), QStringLiteral("Clinic"));
    master->SetPropValue(QStringLiteral("SQL"), QString::fromLatin1(kMasterSelect));
    auto* detail = Place<TjqOCIQuery>(dialog, QStringLiteral("Query2"));
    detail->SetPropValue(QStringLiteral("Database"), QStringLiteral("Clinic"));
    detail->SetPropValue(QStringLiteral("SQL"), QString::fromLatin1(kDetailSelect));
    detail->SetPropValue(QStringLiteral("DataSource"), QStringLiteral("Query1"));
    detail->SetParamType(0, ftInteger);
    detail->Query()->AfterOpen = [this](TDataSet*) { ++DetailRuns; };
    AddBand(btMasterData, QStringLiteral("DialogForm._Query1"), 20,
            QStringLiteral("[DialogForm.Query1.\"invoice_id\"] [DialogForm.Query1.\"patient\"]"));
    AddBand(btDetailData, QStringLiteral("DialogForm._Query2"), 60,
            QStringLiteral("[DialogForm.Query2.\"visit_id\"] [DialogForm.Query2.\"service\"] "
                           "[DialogForm.Query2.\"fee\"]"));
    AddBand(btPageFooter, QString(), 1000, QStringLiteral("Стр. [PAGE#] из [TOTALPAGES]"));
    Report->BuildInTwoPasses = true;
  }
  ~InvoiceReport() { jqCurReport = nullptr; }

  template <class View>
  View* Place(int page, const QString& name) {
    auto view = std::make_unique<View>();
    View* result = view.get();
    Report->Pages->Pages(page)->Add(std::move(view));
    result->SetPropValue(QStringLiteral("Name"), name);
    return result;
  }
  void AddBand(int type, const QString& dataSet, int top, const QString& text) {
    auto band = std::make_unique<TjqBandView>();
    band->Name = QStringLiteral("Band%1").arg(top);
    band->SetBandType(type);
    band->SetBounds(0, top, 700, 20);
    band->FormatStr = dataSet;
    Report->Pages->Pages(0)->Add(std::move(band));
    auto memo = std::make_unique<TjqMemoView>();
    memo->Name = QStringLiteral("Memo%1").arg(top);
    memo->SetBounds(10, top + 2, 600, 16);
    memo->Memo.Add(text);
    Report->Pages->Pages(0)->Add(std::move(memo));
  }
};

// psql running what the two passes run: the master query and each invoice's detail query.
void BM_PsqlMasterAndDetails(benchmark::State& state) {
  Server* server = RunningServer(state);
  if (server == nullptr) return;
  QTemporaryDir folder;
  const QString script = folder.filePath(QStringLiteral("queries.sql"));
  {
    QFile file(script);
    file.open(QIODevice::WriteOnly);
    file.write("set search_path to scott, qoci, public;\n");
    for (int pass = 0; pass < kPasses; ++pass) {
      file.write(kMasterSelect);
      file.write(";\n");
      for (int id = 1; id <= kInvoices; ++id)
        file.write(QByteArray(kDetailSelect).replace(":invoice_id", QByteArray::number(id)) +
                   ";\n");
    }
  }
  QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
  if (psql.isEmpty()) psql = QStringLiteral("/usr/lib/postgresql/15/bin/psql");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("tiger"));  // never on a command line
  const QStringList args{
      QStringLiteral("-X"), QStringLiteral("-h"), QString::fromStdString(server->Cluster->SocketDir()),
      QStringLiteral("-p"), QString::number(server->Cluster->Port()), QStringLiteral("-U"),
      QStringLiteral("scott"), QStringLiteral("-d"), QStringLiteral("orcl"), QStringLiteral("-A"),
      QStringLiteral("-t"), QStringLiteral("-q"), QStringLiteral("-f"), script};
  QElapsedTimer timer;
  double best = 0;
  for (auto _ : state) {
    QProcess run;
    run.setProcessEnvironment(env);
    timer.start();
    run.start(psql, args);
    run.waitForFinished(300000);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const qint64 lines = run.readAllStandardOutput().count('\n');
    if (lines != kPasses * (kInvoices + kVisits))
      state.SkipWithError(("psql printed " + std::to_string(lines)).c_str());
    if (best == 0 || seconds < best) best = seconds;
  }
  g_psqlSeconds = best;
}

// The build through the engine's API, nothing shown.
void BM_HeadlessBuild(benchmark::State& state) {
  if (RunningServer(state) == nullptr) return;
  double best = 0;
  for (auto _ : state) {
    InvoiceReport report(true);
    QElapsedTimer timer;
    timer.start();
    const bool built = report.Report->PrepareReport();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!built) state.SkipWithError(jqLoadErrorMessage.toStdString().c_str());
    g_pages = report.Report->PreparedPages->Count();
    g_headlessDetailRuns = report.DetailRuns;
    if (best == 0 || seconds < best) best = seconds;
  }
  g_headlessSeconds = best;
}

// The build as the program runs it: the progress window, the database not silent (wait cursor
// and stop window), until the preview window shows the report.
void BM_PreviewBuild(benchmark::State& state) {
  if (RunningServer(state) == nullptr) return;
  double best = 0;
  for (auto _ : state) {
    InvoiceReport report(false);
    report.Report->ShowProgress = true;
    report.Report->ModalPreview = false;
    QElapsedTimer timer;
    timer.start();
    report.Report->ShowReport();
    const double seconds = timer.nsecsElapsed() / 1e9;
    bool shown = false;
    for (int i = 0; i < report.Report->ComponentCount(); ++i)
      if (auto* preview = dynamic_cast<TjqPreviewForm*>(report.Report->Components(i))) {
        shown = preview->PageCount() > 0;
        delete preview;
        break;
      }
    if (!shown) state.SkipWithError("no preview");
    g_previewDetailRuns = report.DetailRuns;
    if (best == 0 || seconds < best) best = seconds;
  }
  g_previewSeconds = best;
}

BENCHMARK(BM_PsqlMasterAndDetails)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_HeadlessBuild)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PreviewBuild)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Offscreen unless a display is named (xvfb-run with QT_QPA_PLATFORM=xcb measures X11's cost).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  jqRegisterStandardViews();
  jqRegisterReportModel();
  jqRegisterBuildDriver();
  jqRegisterProgressForm();
  jqRegisterPreview();
  jqRegisterOCIAdapters();
  int status = 0;
  {
    TjqEngineScope engine;
    TjqPrinterScope printer;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const int perPass = kInvoices * kPasses;
    if (g_psqlSeconds > 0 && g_headlessSeconds > 0)
      std::printf("headless build / psql: %.2f (%.2f s vs %.2f s, %d pages; target at most 5)\n",
                  g_headlessSeconds / g_psqlSeconds, g_headlessSeconds, g_psqlSeconds, g_pages);
    if (g_psqlSeconds > 0 && g_previewSeconds > 0)
      std::printf("build through the preview / psql: %.2f (%.2f s vs %.2f s; target at most 5)\n",
                  g_previewSeconds / g_psqlSeconds, g_previewSeconds, g_psqlSeconds);
    std::printf("detail executions: %d headless, %d through the preview (%d invoices x %d "
                "passes = %d)\n",
                g_headlessDetailRuns, g_previewDetailRuns, kInvoices, kPasses, perPass);
    if (g_headlessDetailRuns != perPass) status = 1;
  }
  // The windows the program's databases hooked in go before the application.
  UnhookOCIError();
  FreeOCILoginForm();
  SetBreakState(false, nullptr);
  jqUnRegisterOCIAdapters();
  FreeOCI();
  TheServer().Cluster.reset();
  return status;
}
