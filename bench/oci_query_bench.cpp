// Reading 1,000,000 rows of five columns (integer, Cyrillic text, text, NUMBER(12,2), DATE) from
// the private PostgreSQL server over its unix socket: a unidirectional call-interface query
// reading every field as text, against a bare libpq floor that reads the same columns through a
// server cursor in the same run. Both report rows per second, and the run prints their ratio;
// the query should reach at least half the floor's rate.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <memory>

#include "bench/oracle_bench_server.h"
#include "oracle_oci/oci_database.h"
#include "oracle_oci/oci_loader.h"
#include "oracle_oci/oci_query.h"
#include "platform/settings/registry.h"

namespace {

using namespace quarnel;
using namespace quarnel::oci;

using quarnel::bench::kBenchRows;
using quarnel::bench::kBenchSelect;

struct Server {
  std::unique_ptr<QTemporaryDir> Config;
  std::unique_ptr<quarnel::test::PgCluster> Cluster;
  std::unique_ptr<TOCIDatabase> Database;
  std::string Problem;
};

// Rows per second of the last run of each side, for the closing ratio.
double g_floorRate = 0;
double g_queryRate = 0;

// Starts the server, installs the client home where the loader looks and fills the table once.
Server& TheServer() {
  static Server server;
  static bool started = false;
  if (started) return server;
  started = true;
  server.Config = std::make_unique<QTemporaryDir>();
  qputenv("QUARNEL_CONFIG_DIR", server.Config->path().toLocal8Bit());
  std::unique_ptr<quarnel::test::PgCluster> cluster;
  try {
    cluster = quarnel::bench::StartBenchCluster(server.Problem);
    if (!cluster) return server;
    const QString home = qEnvironmentVariable("ORACLE_HOME");
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    reg.OpenKey(QStringLiteral("\\Software\\Oracle"), true);
    reg.WriteString(QStringLiteral("ORACLE_HOME"), home);
    auto db = std::make_unique<TOCIDatabase>();
    db->SetDatabaseName(QStringLiteral("Bench"));
    db->SetServerName(QStringLiteral("ORCL"));
    db->SetUserName(QStringLiteral("scott"));
    db->SetPassword(QStringLiteral("tiger"));
    db->SetLoginPrompt(false);
    db->SilentMode = true;
    db->Open();
    db->ExecuteSQL(quarnel::bench::BenchTableCreateSql(), true);
    db->ExecuteSQL(quarnel::bench::BenchTableFillSql(), true);
    server.Database = std::move(db);
  } catch (const std::exception& e) {
    server.Problem = e.what();
    return server;
  }
  server.Cluster = std::move(cluster);
  return server;
}

// The floor: the same columns through a server cursor, 1000 rows a fetch, every value read.
void BM_BareLibpqCursorFetch(benchmark::State& state) {
  Server& server = TheServer();
  if (!server.Cluster) {
    state.SkipWithError(server.Problem.c_str());
    return;
  }
  PGconn* conn = quarnel::bench::ConnectFloor(*server.Cluster, state);
  if (conn == nullptr) return;
  const std::string declare = std::string("declare big_cursor cursor for ") + kBenchSelect;
  QElapsedTimer timer;
  qint64 elapsed = 0;
  for (auto _ : state) {
    timer.start();
    PQclear(PQexec(conn, "begin"));
    PQclear(PQexec(conn, declare.c_str()));
    int rows = 0;
    qint64 bytes = 0;
    for (;;) {
      PGresult* result = PQexec(conn, "fetch 1000 from big_cursor");
      const int n = PQntuples(result);
      for (int r = 0; r < n; ++r)
        for (int c = 0; c < 5; ++c)
          bytes += static_cast<qint64>(std::strlen(PQgetvalue(result, r, c)));
      PQclear(result);
      rows += n;
      if (n == 0) break;
    }
    PQclear(PQexec(conn, "close big_cursor"));
    PQclear(PQexec(conn, "commit"));
    elapsed += timer.nsecsElapsed();
    benchmark::DoNotOptimize(bytes);
    if (rows != kBenchRows) state.SkipWithError("wrong row count");
  }
  PQfinish(conn);
  state.SetItemsProcessed(state.iterations() * kBenchRows);
  g_floorRate =
      static_cast<double>(state.iterations()) * kBenchRows * 1e9 / static_cast<double>(elapsed);
}

// The query: unidirectional, every field read as text.
void BM_OciQueryFetch(benchmark::State& state) {
  Server& server = TheServer();
  if (!server.Cluster) {
    state.SkipWithError(server.Problem.c_str());
    return;
  }
  TOCIQuery query;
  query.SetDatabaseName(QStringLiteral("Bench"));
  query.SetUnidirectional(true);
  query.SetReadOnly(true);
  query.FetchParams().SetRowsetSize(1000);
  query.SQL().SetText(QString::fromLatin1(kBenchSelect));
  QElapsedTimer timer;
  qint64 elapsed = 0;
  for (auto _ : state) {
    timer.start();
    query.Open();
    TField* fields[5];
    for (int c = 0; c < 5; ++c) fields[c] = query.Fields()[c];
    int rows = 0;
    qint64 chars = 0;
    while (!query.Eof()) {
      for (TField* field : fields) chars += field->AsString().size();
      ++rows;
      query.Next();
    }
    query.Close();
    elapsed += timer.nsecsElapsed();
    benchmark::DoNotOptimize(chars);
    if (rows != kBenchRows) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kBenchRows);
  g_queryRate =
      static_cast<double>(state.iterations()) * kBenchRows * 1e9 / static_cast<double>(elapsed);
}

// Wall-clock rates: most of the floor's work happens in the server process.
BENCHMARK(BM_BareLibpqCursorFetch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OciQueryFetch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_floorRate > 0 && g_queryRate > 0)
    std::printf("query / libpq floor: %.2f (%.0f vs %.0f rows/s; target at least 0.50)\n",
                g_queryRate / g_floorRate, g_queryRate, g_floorRate);
  {
    Server& server = TheServer();
    server.Database.reset();
    FreeOCI();
    server.Cluster.reset();
  }
  return 0;
}
