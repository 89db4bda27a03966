// The list report a new user makes first, against what the machine allows. An SQLite table of
// orders (about half the texts Cyrillic), an A4 list with a page header, a data band of four
// memos bound to fields and a page footer with the page number, built into prepared pages in
// memory and printed to PDF through the file print back end.
//
// Every figure comes from fresh processes (this program started again with --child; the median
// of three), so a build never profits from an earlier one; the floors run in that same process
// just before:
//   floor A  the five columns read with sqlite3_step and sqlite3_column_text;
//   floor B  floor A plus the four field texts measured with QFontMetrics, without a cache
//            (run again after the build; the faster run counts).
// Printing is compared with a bare QPainter drawing the same texts at the same places on a
// QPdfWriter of the same page size and resolution; the two take turns three times.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <vector>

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
#include "platform/db/bde/query.h"
#include "platform/printing/file_backend.h"
#include "platform/printing/printer.h"

namespace {

using namespace quarnel;
using Figures = std::map<std::string, double>;

const char* const kSelect = "SELECT id, customer, city, amount, created FROM orders ORDER BY id";

// Times are the processor time of this process, not the wall clock: on a machine busy with
// other work a process waits for a core now more, now less, which says nothing of the code.
class TCpuTimer {
 public:
  TCpuTimer() { start_ = Now(); }
  double Seconds() const { return Now() - start_; }

 private:
  static double Now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  }
  double start_;
};

// The orders table with rows rows; made once per size and kept in the parent's folder.
QString MakeDatabase(const QString& folder, int rows) {
  const QString file = QDir(folder).filePath(QStringLiteral("orders_%1.db").arg(rows));
  if (QFile::exists(file)) return file;
  sqlite3* db = nullptr;
  sqlite3_open(file.toUtf8().constData(), &db);
  sqlite3_exec(db,
               "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer VARCHAR(60), "
               "city VARCHAR(40), amount REAL, created DATE); BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO orders VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr);
  const char* first[] = {"Иван", "Пётр", "Анна", "Мария", "John", "Mary", "Peter", "Linda"};
  const char* last[] = {"Иванов", "Петрова", "Смирнов", "Кузнецова", "Smith",  "Brown",
                        "Taylor", "Wilson",  "Попов",   "Walker",    "Соколов"};
  const char* cities[] = {"Москва", "Казань", "Новосибирск", "London",  "Paris", "Berlin",
                          "Омск",   "Madrid", "Сочи",        "Chicago", "Тверь", "Boston"};
  for (int i = 1; i <= rows; ++i) {
    const QByteArray customer = QByteArray(first[i % 8]) + ' ' + last[(i / 8) % 11];
    const QByteArray created = QStringLiteral("20%1-%2-%3")
                                   .arg(10 + i % 15)
                                   .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                   .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                   .toLatin1();
    sqlite3_bind_int(insert, 1, i);
    sqlite3_bind_text(insert, 2, customer.constData(), int(customer.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, cities[(i * 7) % 12], -1, SQLITE_STATIC);
    sqlite3_bind_double(insert, 4, double((i * 7919L) % 1000000) / 100.0);
    sqlite3_bind_text(insert, 5, created.constData(), int(created.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return file;
}

// Rows per second of a plain walk over the table; measure adds the field texts' widths.
double Floor(const QString& dbFile, bool measure) {
  const QFontMetrics metrics(QFont(QStringLiteral("Arial"), 10));
  sqlite3* db = nullptr;
  sqlite3_open_v2(dbFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, kSelect, -1, &select, nullptr);
  const TCpuTimer timer;
  qint64 rows = 0, sink = 0;
  while (sqlite3_step(select) == SQLITE_ROW) {
    for (int c = 0; c < 5; ++c) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, c));
      const int size = sqlite3_column_bytes(select, c);
      if (measure && c > 0) sink += metrics.horizontalAdvance(QString::fromUtf8(text, size));
      sink += size;
    }
    ++rows;
  }
  const double seconds = timer.Seconds();
  sqlite3_finalize(select);
  sqlite3_close(db);
  benchmark::DoNotOptimize(sink);
  return double(rows) / seconds;
}

qint64 PeakBytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
  return 0;
}

TjqMemoView* AddMemo(TjqPage& page, const QString& name, int left, int top, int width,
                     const QString& text) {
  auto memo = std::make_unique<TjqMemoView>();
  memo->Name = name;
  memo->SetBounds(left, top, width, 18);
  memo->Memo.SetText(text);
  TjqMemoView* result = memo.get();
  page.Add(std::move(memo));
  return result;
}

TjqBandView* AddBand(TjqPage& page, int type, const QString& name, int top, int height,
                     const QString& source = {}) {
  auto band = std::make_unique<TjqBandView>();
  band->Name = name;
  band->SetBandType(type);
  band->SetBounds(0, top, 740, height);
  band->Flags = 0;
  band->FormatStr = source;
  TjqBandView* result = band.get();
  page.Add(std::move(band));
  return result;
}

TjqReport* MakeReport(TComponent& owner, const QString& dbFile, bool stretched) {
  auto* query = new TQuery(&owner);
  query->SetName(QStringLiteral("Orders"));
  query->SetDatabaseName(dbFile);
  query->SetSQL(QString::fromLatin1(kSelect));
  auto* dataSet = new TjqDBDataSet(&owner);
  dataSet->SetName(QStringLiteral("OrdersDS"));
  dataSet->SetDataSet(query);

  auto* report = new TjqReport(&owner);
  report->SetName(QStringLiteral("Report1"));
  report->ShowProgress = false;
  jqCurReport = report;
  TjqPage& page = *report->Pages->Pages(report->Pages->Add());
  AddBand(page, btPageHeader, QStringLiteral("PageHeader1"), 20, 30)->Flags =
      TjqBandView::flOnFirstPage;
  AddMemo(page, QStringLiteral("Title"), 20, 25, 400, QStringLiteral("Заказы за все годы"));
  AddBand(page, btMasterData, QStringLiteral("MasterData1"), 80, 20, QStringLiteral("OrdersDS"))
      ->Flags = stretched ? TjqBandView::flStretched : 0;
  AddMemo(page, QStringLiteral("Customer"), 20, 81, 220, QStringLiteral("[Orders.\"customer\"]"));
  AddMemo(page, QStringLiteral("City"), 240, 81, 160, QStringLiteral("[Orders.\"city\"]"));
  AddMemo(page, QStringLiteral("Amount"), 400, 81, 140, QStringLiteral("[Orders.\"amount\"]"));
  AddMemo(page, QStringLiteral("Created"), 540, 81, 120, QStringLiteral("[Orders.\"created\"]"));
  AddBand(page, btPageFooter, QStringLiteral("PageFooter1"), 200, 24)->Flags =
      TjqBandView::flOnFirstPage | TjqBandView::flOnLastPage;
  AddMemo(page, QStringLiteral("PageNo"), 600, 203, 100, QStringLiteral("[PAGE#]"));
  return report;
}

// The prepared pages drawn by a bare painter: every memo's first line at its place.
double BarePdfMsPerPage(TjqReport& report, const QString& file) {
  TjqEMFPages& pages = *report.PreparedPages;
  QPdfWriter writer(file);
  writer.setResolution(600);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  const TCpuTimer timer;
  QPainter painter(&writer);
  const double scale = 600.0 / 96.0;
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(int(13 * scale));
  painter.setFont(font);
  for (int i = 0; i < pages.Count(); ++i) {
    if (i > 0) writer.newPage();
    pages.RebuildPage(i);
    for (const auto& v : pages.Pages(i).Page->ObjectList) {
      if (v->Memo.Count() == 0) continue;
      const QRectF r(v->Left * scale, v->Top * scale, v->Width * scale, v->Height * scale);
      painter.drawText(r, Qt::AlignLeft | Qt::AlignTop, v->Memo.Get(0));
    }
    pages.Pages(i).Page.reset();
  }
  painter.end();
  return timer.Seconds() * 1e3 / pages.Count();
}

// One measurement in this process; prints "name=value" pairs.
int RunChild(const QStringList& args) {
  const QString mode = args.value(0);
  const QString dbFile = args.value(1);
  const int rows = args.value(2).toInt();
  const QString folder = args.value(3);
  jqRegisterStandardViews();
  jqRegisterReportModel();
  jqRegisterBuildDriver();
  TFilePrintBackend files(folder);
  files.AddPrinter(TFilePrintBackend::StandardPrinter(QStringLiteral("Office")));
  files.SetDefaultPrinter(QStringLiteral("Office"));
  TPrinter platformPrinter(files);
  TPrinterScope printerScope(platformPrinter);
  TjqEngineScope engine;
  TjqPrinterScope printer;

  Figures out;
  out["floorA"] = Floor(dbFile, false);
  out["floorB"] = Floor(dbFile, true);
  TComponent owner;
  TjqReport* report = MakeReport(owner, dbFile, mode == u"stretched");
  const int builds = mode == u"repeated" ? 4 : 1;
  const qint64 base = PeakBytes();
  std::vector<double> rates;
  for (int b = 0; b < builds; ++b) {
    const TCpuTimer timer;
    if (!report->PrepareReport()) return 2;
    rates.push_back(rows / timer.Seconds());
  }
  if (builds == 1) {
    out["rows/s"] = rates[0];
    out["peak/row"] = double(PeakBytes() - base) / rows;
  } else {
    // The later builds, which find the fonts, caches and allocator warm.
    rates.erase(rates.begin());
    std::sort(rates.begin(), rates.end());
    out["rows/s"] = rates[rates.size() / 2];
  }
  qint64 bytes = 0;
  TjqEMFPages& pages = *report->PreparedPages;
  for (int i = 0; i < pages.Count(); ++i) bytes += pages.Pages(i).Stream->Size();
  out["bytes/row"] = double(bytes) / rows;
  out["pages"] = pages.Count();

  // Floor B again after the build: the faster of its two runs stands for what the machine
  // allowed while the build ran.
  out["floorB"] = std::max(out["floorB"], Floor(dbFile, true));

  if (mode == u"print") {
    // Printing and the bare painter take turns; the best time of each stands.
    report->ShowPrintDialog = false;
    double print = 0, bare = 0;
    for (int round = 0; round < 3; ++round) {
      const TCpuTimer timer;
      report->RunPrint(QString(), 1, true, ppAll);
      const double ms = timer.Seconds() * 1e3 / pages.Count();
      const double bareMs =
          BarePdfMsPerPage(*report, QDir(folder).filePath(QStringLiteral("bare.pdf")));
      print = round == 0 ? ms : std::min(print, ms);
      bare = round == 0 ? bareMs : std::min(bare, bareMs);
    }
    out["pdf ms/page"] = print;
    out["bare pdf ms/page"] = bare;
  }
  for (const auto& [name, value] : out) std::printf("%s=%.6g\n", name.c_str(), value);
  return 0;
}

QString& Folder() {
  static QTemporaryDir dir;
  static QString path = dir.path();
  return path;
}

Figures Child(const QString& mode, int rows) {
  const QString db = MakeDatabase(Folder(), rows);
  QProcess p;
  p.start(QCoreApplication::applicationFilePath(),
          {QStringLiteral("--child"), mode, db, QString::number(rows), Folder()});
  p.waitForFinished(-1);
  Figures out;
  for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
    const qsizetype eq = line.indexOf('=');
    if (eq > 0) out[line.left(eq).toStdString()] = line.mid(eq + 1).toDouble();
  }
  return out;
}

// The machine may be busy with other work, which a single process feels now more, now less:
// each figure is the median of a few fresh processes, and each ratio the median of the ratios
// taken within one process, where the build and its floor ran side by side.
constexpr int kRuns = 3;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void Report(benchmark::State& state, const QString& mode) {
  const int rows = int(state.range(0));
  std::vector<Figures> runs;
  for (auto _ : state)
    for (int r = 0; r < kRuns; ++r) {
      Figures f = Child(mode, rows);
      if (f.empty()) {
        state.SkipWithError("the child process failed");
        return;
      }
      f["x floorB"] = f["rows/s"] / f["floorB"];
      if (f.count("pdf ms/page")) f["x bare pdf"] = f["pdf ms/page"] / f["bare pdf ms/page"];
      runs.push_back(std::move(f));
    }
  for (const auto& entry : runs.front()) {
    std::vector<double> values;
    for (const Figures& f : runs) values.push_back(f.at(entry.first));
    state.counters[entry.first] = Median(values);
  }
}

void W1(benchmark::State& state) { Report(state, QStringLiteral("list")); }
void W1Stretched(benchmark::State& state) { Report(state, QStringLiteral("stretched")); }
void W1Repeated(benchmark::State& state) { Report(state, QStringLiteral("repeated")); }
void W1Print(benchmark::State& state) { Report(state, QStringLiteral("print")); }

BENCHMARK(W1)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(W1Stretched)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(W1Repeated)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(W1Print)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() > 1 && args[1] == u"--child") return RunChild(args.mid(2));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
