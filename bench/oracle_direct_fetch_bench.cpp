// Reading 1,000,000 rows of a five-column table from the private PostgreSQL server over its unix
// socket: the direct-access statement component (ReadBuffer 500, typed accessors) against a bare
// libpq floor (PQexec and PQgetvalue on every value) in the same run. Both report rows per
// second; the statement should reach at least half the floor's rate.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bench/oracle_bench_server.h"
#include "oracle_direct/query.h"
#include "oracle_direct/session.h"

namespace {

using namespace quarnel;
using namespace quarnel::oradirect;

using quarnel::bench::kBenchRows;
using quarnel::bench::kBenchSelect;

struct Server {
  std::unique_ptr<quarnel::test::PgCluster> Cluster;
  std::unique_ptr<TOracleSession> Session;
  std::string Problem;
};

// Starts the server, installs the client home and fills the table once.
Server& TheServer() {
  static Server server;
  static bool started = false;
  if (started) return server;
  started = true;
  std::unique_ptr<quarnel::test::PgCluster> cluster;
  try {
    cluster = quarnel::bench::StartBenchCluster(server.Problem);
    if (!cluster) return server;
    InitOracleDirectUnit();
    InstallQueryStatements();
    auto session = std::make_unique<TOracleSession>();
    session->SetLogonUsername("scott/tiger@ORCL");
    session->LogOn();
    TOracleQuery create;
    create.SetSession(session.get());
    create.SQL().SetText(quarnel::bench::BenchTableCreateSql());
    create.Execute();
    session->Commit();
    const double filled = quarnel::bench::FillBenchTable(*cluster, server.Problem);
    if (filled < 0) return server;
    std::printf("table of %d rows filled in %.1f s\n", quarnel::bench::kBenchRows, filled);
    server.Session = std::move(session);
  } catch (const std::exception& e) {
    server.Problem = e.what();
    return server;
  }
  server.Cluster = std::move(cluster);
  return server;
}

void BM_BareLibpqFetch(benchmark::State& state) {
  Server* running = quarnel::bench::RunningServer(TheServer(), state);
  if (running == nullptr) return;
  Server& server = *running;
  PGconn* conn = quarnel::bench::ConnectFloor(*server.Cluster, state);
  if (conn == nullptr) return;
  for (auto _ : state) {
    PGresult* result = PQexec(conn, kBenchSelect);
    const int rows = PQntuples(result);
    qint64 bytes = 0;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 5; ++c)
        bytes += static_cast<qint64>(std::strlen(PQgetvalue(result, r, c)));
    benchmark::DoNotOptimize(bytes);
    PQclear(result);
    if (rows != kBenchRows) state.SkipWithError("wrong row count");
  }
  PQfinish(conn);
  state.SetItemsProcessed(state.iterations() * kBenchRows);
}

void BM_OracleQueryFetch(benchmark::State& state) {
  Server* running = quarnel::bench::RunningServer(TheServer(), state);
  if (running == nullptr) return;
  Server& server = *running;
  TOracleQuery query;
  query.SetSession(server.Session.get());
  query.SetReadBuffer(500);
  query.SQL().SetText(kBenchSelect);
  for (auto _ : state) {
    query.Execute();
    qint64 sum = 0;
    int rows = 0;
    while (!query.Eof()) {
      sum += query.FieldInteger(0);
      sum += query.FieldText(1).size() + query.FieldText(2).size();
      sum += static_cast<qint64>(query.FieldFloat(3));
      sum += static_cast<qint64>(query.FieldDate(4));
      ++rows;
      query.Next();
    }
    benchmark::DoNotOptimize(sum);
    if (rows != kBenchRows) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kBenchRows);
}

// Wall-clock rates: most of the floor's work happens in the server process.
BENCHMARK(BM_BareLibpqFetch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OracleQueryFetch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  {
    Server& server = TheServer();
    server.Session.reset();
    DoneOracleDirectUnit();
    server.Cluster.reset();
  }
  return 0;
}
