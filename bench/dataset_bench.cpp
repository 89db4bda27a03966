// Walking 1,000,000 rows of a 5-column table: through TQuery with FieldByName(...).AsString on
// every column of every row, against a bare sqlite3_step loop reading the same columns as text.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/db/bde/database.h"
#include "platform/db/bde/query.h"
#include "tests/common/bare_sqlite.h"

namespace {

using namespace quarnel;

constexpr int kRows = 1000000;
const char* const kSelect = "SELECT id, name, city, amount, created FROM big ORDER BY id";

QString DbFile() {
  static QTemporaryDir dir;
  static QString file;
  if (file.isEmpty()) {
    file = dir.filePath(QStringLiteral("bench.db"));
    CreateDatabaseFromScript(
        file, QStringLiteral(
                  "CREATE TABLE big (id INTEGER PRIMARY KEY, name VARCHAR(40), city VARCHAR(30), "
                  "amount NUMERIC(12,2), created DATE);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                  "INSERT INTO big SELECT i, 'Покупатель № ' || i, "
                  "CASE i % 3 WHEN 0 THEN 'Москва' WHEN 1 THEN 'Казань' ELSE 'Омск' END, "
                  "(i % 100000) / 100.0, date('2020-01-01', '+' || (i % 1000) || ' days') FROM n;")
                  .arg(kRows));
  }
  return file;
}

void BareSqliteStep(benchmark::State& state) {
  QByteArray path = DbFile().toUtf8();
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    qint64 bytes = 0;
    const int rows = test::BareSqliteRows(db, kSelect, 5, bytes);
    benchmark::DoNotOptimize(bytes);
    if (rows != kRows) state.SkipWithError("wrong row count");
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void QueryFieldByNameAsString(benchmark::State& state, bool uniDirectional) {
  TQuery query;
  query.SetDatabaseName(DbFile());
  query.SetSQL(QString::fromLatin1(kSelect));
  query.SetUniDirectional(uniDirectional);
  for (auto _ : state) {
    query.Open();
    qint64 chars = 0;
    int rows = 0;
    while (!query.Eof()) {
      chars += query.FieldByName(QStringLiteral("id"))->AsString().size();
      chars += query.FieldByName(QStringLiteral("name"))->AsString().size();
      chars += query.FieldByName(QStringLiteral("city"))->AsString().size();
      chars += query.FieldByName(QStringLiteral("amount"))->AsString().size();
      chars += query.FieldByName(QStringLiteral("created"))->AsString().size();
      ++rows;
      query.Next();
    }
    query.Close();
    benchmark::DoNotOptimize(chars);
    if (rows != kRows) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The walk alone, without reading values: what the data-set machinery itself costs.
void TQueryWalkOnly(benchmark::State& state) {
  TQuery query;
  query.SetDatabaseName(DbFile());
  query.SetSQL(QString::fromLatin1(kSelect));
  for (auto _ : state) {
    query.Open();
    int rows = 0;
    for (; !query.Eof(); query.Next()) ++rows;
    query.Close();
    if (rows != kRows) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void TQueryCached(benchmark::State& state) { QueryFieldByNameAsString(state, false); }
void TQueryUniDirectional(benchmark::State& state) { QueryFieldByNameAsString(state, true); }

BENCHMARK(BareSqliteStep)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TQueryCached)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TQueryUniDirectional)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TQueryWalkOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
