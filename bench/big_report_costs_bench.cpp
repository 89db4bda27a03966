// What a big report costs beside what it cannot cost less than, each measured in the same run:
//   freeing 160,000 prepared pages against freeing 20,000 (linear: 8 times);
//   searching every page of the list report for the text of its last page against building
//     those pages (at most 2 times);
//   saving the list report as a .jqp against building it (at most 1 time);
//   a script's text grown by 80,000 pieces against 10,000 pieces (linear: 8 times);
//   building the list report against reading its rows with the SQLite C interface and with
//     the sqlite3 shell (at most 3 times the shell), and the build's peak memory above the
//     finished report's (at most 100 bytes a row).
// Times are the processor time of this thread (the shell's: of the child), each the best of a
// few tries, so that a machine busy with other work says little about the code.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <ctime>
#include <string>

#include "bench/list_report.h"
#include "engine/preview/text_search.h"
#include "engine/script/interpreter.h"
#include "platform/rtl/heap_trim.h"
#include "platform/rtl/strings.h"
#include "tests/common/bare_sqlite.h"

namespace {

using namespace quarnel;

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double ChildrenSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The best of tries runs of job, in seconds of this thread.
template <class Job>
double Best(int tries, const Job& job) {
  double best = 1e30;
  for (int i = 0; i < tries; ++i) {
    const double start = ThreadSeconds();
    job();
    best = std::min(best, ThreadSeconds() - start);
  }
  return best;
}

using bench::StatusBytes;

qint64 Settled() {
  jqReturnFreedMemory();
  return StatusBytes("VmRSS");
}

void FreeingPages(benchmark::State& state) {
  TComponent owner;
  TjqReport* report = bench::MakeListReport(owner, 1);
  const TjqPage& page = *report->Pages->Pages(0);
  TjqEMFPages& pages = *report->PreparedPages;
  const auto freeing = [&](int count) {
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
      for (int p = 0; p < count; ++p) pages.Add(page);
      const double start = ThreadSeconds();
      pages.Clear();
      best = std::min(best, ThreadSeconds() - start);
    }
    return best;
  };
  double small = 0, big = 0;
  for (auto _ : state) {
    small = freeing(20000);
    big = freeing(160000);
  }
  state.counters["free_20k_pages_s(floor)"] = small;
  state.counters["free_160k_pages_s"] = big;
  state.counters["ratio(linear=8)"] = big / small;
}

// Builds the list report of copies × 2,000 rows, the best of a few builds.
double BuildSeconds(TjqReport& report, int tries) {
  return Best(tries, [&] {
    report.PreparedPages->Clear();
    if (!report.PrepareReport()) std::abort();
  });
}

void SearchAndSave(benchmark::State& state) {
  const int copies = int(state.range(0));
  TComponent owner;
  TjqReport* report = bench::MakeListReport(owner, copies);
  double build = 0, search = 0, save = 0;
  int pages = 0;
  for (auto _ : state) {
    build = BuildSeconds(*report, 3);
    pages = report->PreparedPages->Count();
    // The footer of the last page, and of no other.
    const QString last = QStringLiteral("Страница %1").arg(pages);
    bool found = false;
    search = Best(3, [&] {
      TjqTextSearch finder;
      finder.Start(last, false, true, 1);
      found = finder.FindNext(*report->PreparedPages) && finder.SearchPage == pages - 1;
    });
    if (!found) state.SkipWithError("the last page's text was not found on it");
    const QString file = bench::ScratchFile(QStringLiteral("list.jqp"));
    save = Best(3, [&] { report->SavePreparedReport(file); });
  }
  state.counters["rows"] = copies * 2000;
  state.counters["pages"] = pages;
  state.counters["build_s(floor)"] = build;
  state.counters["search_s"] = search;
  state.counters["search/build(max=2)"] = search / build;
  state.counters["save_s"] = save;
  state.counters["save/build(max=1)"] = save / build;
}

double GrowText(int pieces) {
  TStringList lines;
  lines.SetText(QStringLiteral("begin s := ''; piece := 'abcdefgh'; i := 0; while i < %1 do "
                               "begin s := s + piece + ';'; i := i + 1 end end")
                    .arg(pieces));
  TStringList compiled, errors;
  jqInterpreter->PrepareScript(lines, compiled, errors);
  return Best(3, [&] { jqInterpreter->DoScript(compiled); });
}

void ScriptText(benchmark::State& state) {
  // Names reach the variables through the report, as in a build: one build binds the parser.
  TComponent owner;
  TjqReport* report = bench::MakeListReport(owner, 1);
  if (!report->PrepareReport()) std::abort();
  double small = 0, big = 0;
  for (auto _ : state) {
    small = GrowText(10000);
    big = GrowText(80000);
  }
  state.counters["10k_pieces_s(floor)"] = small;
  state.counters["80k_pieces_s"] = big;
  state.counters["ratio(linear=8)"] = big / small;
}

void ListBuild(benchmark::State& state) {
  const int copies = int(state.range(0));
  const int rows = copies * 2000;
  const QByteArray sql = bench::ListSql(copies).toUtf8();
  const QString db = bench::SampleDb();
  double cRead = 0, shellRead = 0, build = 0, peakOver = 0, reportBytes = 0;
  for (auto _ : state) {
    sqlite3* handle = nullptr;
    sqlite3_open_v2(db.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    qint64 bytes = 0;
    cRead = Best(3, [&] { test::BareSqliteRows(handle, sql.constData(), 4, bytes); });
    sqlite3_close(handle);
    benchmark::DoNotOptimize(bytes);

    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    shellRead = 1e30;
    for (int i = 0; shell.size() > 0 && i < 3; ++i) {
      QProcess p;
      p.setStandardOutputFile(QProcess::nullDevice());
      const double before = ChildrenSeconds();
      p.start(shell, {QStringLiteral("-readonly"), db, QString::fromUtf8(sql)});
      p.waitForFinished(-1);
      shellRead = std::min(shellRead, ChildrenSeconds() - before);
    }

    TComponent owner;
    TjqReport* report = bench::MakeListReport(owner, copies);
    auto* query = static_cast<TDataSet*>(owner.FindComponent(QStringLiteral("Q")));
    build = BuildSeconds(*report, 2);
    report->PreparedPages->Clear();
    query->Close();
    const qint64 before = Settled();
    if (!bench::ResetPeakResident())
      state.SkipWithError("the peak of resident memory cannot be started afresh");
    if (!report->PrepareReport()) std::abort();
    const qint64 peak = StatusBytes("VmHWM") - before;
    // The build leaves its query open with the rows it read: they are the data set's, not the
    // report's, and counting them as the finished report's hid them from the peak.
    query->Close();
    const qint64 finished = Settled() - before;
    reportBytes = double(finished) / rows;
    peakOver = double(peak - finished) / rows;
  }
  state.counters["rows"] = rows;
  state.counters["c_read_s(floor)"] = cRead;
  state.counters["shell_read_s(floor)"] = shellRead;
  state.counters["build_s"] = build;
  // A row of a big list costs what a row of a small one does: these stay flat across sizes.
  state.counters["build_us/row"] = build / rows * 1e6;
  state.counters["c_read_us/row"] = cRead / rows * 1e6;
  state.counters["build/c_read"] = build / cRead;
  state.counters["build/shell(max=3)"] = build / shellRead;
  state.counters["report_B/row"] = reportBytes;
  state.counters["peak_over_report_B/row(max=100)"] = peakOver;
}

BENCHMARK(FreeingPages)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(SearchAndSave)->Arg(50)->Arg(500)->ArgName("copies")->Iterations(1)->Unit(
    benchmark::kSecond);
BENCHMARK(ScriptText)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(ListBuild)->Arg(50)->Arg(500)->ArgName("copies")->Iterations(1)->Unit(
    benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return quarnel::bench::RunBenchmarks(argc, argv); }
