// The cross-tab table over 1,000,000 rows (about 1,000 row groups in two row fields, 12 column
// values, a sum and an avg field) read through the data-set layer as reports read them, against
// the floor: the same GROUP BY stepped to its end through the sqlite3 C API.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "platform/db/bde/database.h"
#include "platform/db/bde/query.h"
#include "report_addins/crosstab/cross.h"

namespace {

using namespace quarnel;

constexpr int kRows = 1000000;

QString DbFile() {
  static QTemporaryDir dir;
  static QString file;
  if (file.isEmpty()) {
    file = dir.filePath(QStringLiteral("cross.db"));
    CreateDatabaseFromScript(
        file, QStringLiteral("CREATE TABLE t (r1 VARCHAR(20), r2 INTEGER, c INTEGER, v1 REAL, "
                             "v2 REAL);"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < %1) "
                             "INSERT INTO t SELECT 'Отдел ' || (i % 40), (i / 40) % 25, i % 12, "
                             "(i % 1000) / 10.0, (i % 37) * 1.5 FROM n;")
                  .arg(kRows));
  }
  return file;
}

void FloorSqliteGroupBy(benchmark::State& state) {
  const QByteArray path = DbFile().toUtf8();
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT r1, r2, c, SUM(v1), AVG(v2) FROM t GROUP BY r1, r2, c", -1,
                       &stmt, nullptr);
    int groups = 0;
    double total = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      total += sqlite3_column_double(stmt, 3) + sqlite3_column_double(stmt, 4);
      ++groups;
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(total);
    state.counters["groups"] = groups;
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void CrossBuild(benchmark::State& state) {
  TQuery query;
  query.SetDatabaseName(DbFile());
  query.SetSQL(QStringLiteral("SELECT * FROM t"));
  query.SetUniDirectional(true);
  for (auto _ : state) {
    TjqCross cross(&query, QStringLiteral("r1+;r2;"), QStringLiteral("c;"),
                   QStringLiteral("v1+;v2+avg;"));
    cross.Build();
    query.Close();
    state.counters["rows"] = cross.RowCount();
    if (cross.ColumnCount() < 13) state.SkipWithError("columns missing");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(FloorSqliteGroupBy)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CrossBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
