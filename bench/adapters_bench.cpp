// Walking 1,000,000 rows of five columns (half of the texts Cyrillic) through the query
// adapter's report data set (Init, First, Next until Eof, every field's Value() through fields
// looked up once), against a bare sqlite3_step loop reading every column as text in the same
// run. The adapter walk should take at most twice the bare fetch.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QTemporaryDir>
#include <vector>

#include "engine/model/dataset.h"
#include "engine/model/globals.h"
#include "bench/bare_sqlite.h"
#include "platform/db/bde/database.h"
#include "platform/db/bde/query.h"
#include "platform/db/fields.h"
#include "report_data/bde/bde_adapters.h"

namespace quarnel {
namespace {

constexpr int kRows = 1000000;
const char* const kSelect = "SELECT id, name, city, amount, created FROM big ORDER BY id";

QString DbFile() {
  static QTemporaryDir dir;
  static QString file;
  if (file.isEmpty()) {
    file = dir.filePath(QStringLiteral("adapters.db"));
    CreateDatabaseFromScript(
        file, QStringLiteral(
                  "CREATE TABLE big (id INTEGER PRIMARY KEY, name VARCHAR(40), city VARCHAR(30), "
                  "amount NUMERIC(12,2), created DATE);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                  "INSERT INTO big SELECT i, "
                  "CASE i % 2 WHEN 0 THEN 'Покупатель № ' || i ELSE 'Customer no. ' || i END, "
                  "CASE i % 2 WHEN 0 THEN 'Москва' ELSE 'Boston' END, "
                  "(i % 100000) / 100.0, date('2020-01-01', '+' || (i % 1000) || ' days') FROM n;")
                  .arg(kRows));
  }
  return file;
}

void BareSqliteFetch(benchmark::State& state) {
  const QByteArray path = DbFile().toUtf8();
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    qint64 bytes = 0;
    const int rows = bench::BareSqliteRows(db, kSelect, 5, bytes);
    benchmark::DoNotOptimize(bytes);
    if (rows != kRows) state.SkipWithError("wrong row count");
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BdeAdapterWalk(benchmark::State& state) {
  TjqBDEQuery query;
  query.SetPropValue(QStringLiteral("Name"), QStringLiteral("Big"));
  query.SetPropValue(QStringLiteral("DatabaseName"), DbFile());
  query.SetPropValue(QStringLiteral("SQL"), QString::fromLatin1(kSelect));
  TjqDBDataSet* walk = query.ReportDataSet();
  for (auto _ : state) {
    walk->Init();
    walk->First();
    std::vector<TField*> fields;
    for (int i = 0; i < query.DataSet()->FieldCount(); ++i)
      fields.push_back(query.DataSet()->Fields().Fields(i));
    qint64 seen = 0;
    int rows = 0;
    while (!walk->Eof()) {
      for (TField* field : fields) seen += field->Value().IsNull() ? 0 : 1;
      ++rows;
      walk->Next();
    }
    walk->Exit();
    query.DataSet()->Close();
    benchmark::DoNotOptimize(seen);
    if (rows != kRows) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BareSqliteFetch)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BdeAdapterWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quarnel

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const quarnel::TjqEngineScope engine;
  quarnel::jqRegisterBDEAdapters();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  quarnel::jqUnRegisterBDEAdapters();
  return 0;
}
