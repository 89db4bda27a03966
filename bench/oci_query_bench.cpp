// Reading 1,000,000 rows of five columns (integer, Cyrillic text, text, NUMBER(12,2), DATE) from
// the private PostgreSQL server over its unix socket: a unidirectional call-interface query
// reading every field as text, against a bare libpq floor that reads the same columns through a
// server cursor in the same run. Both report rows per second, and the run prints their ratio;
// the query should reach at least half the floor's rate.
// Also 50,000 of those rows as a report reads them: a bidirectional query with the data set's
// default rowset of 10 rows a call, against psql printing the same rows in the same run; the
// query should stay within a few times psql's time (the client fetches ahead in large blocks,
// not one round trip per rowset).
// Also a failed UPDATE of one row of that table: how long the set takes to report ORA-12899
// naming the column, against the same UPDATE through libpq, which gets the server's own error
// naming no column; naming it should stay within a few floors and well under a second.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <memory>

#include "bench/oci_bench_session.h"
#include "bench/oracle_bench_server.h"
#include "oracle_oci/oci_database.h"
#include "oracle_oci/oci_loader.h"
#include "oracle_oci/oci_query.h"
#include "platform/rtl/exceptions.h"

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
// Seconds of the 50,000 rows on each side.
double g_psqlSeconds = 0;
double g_reportSeconds = 0;
constexpr int kReportRows = 50000;
const char* const kReportSelect =
    "select id, name, city, amount, created from big where id <= 50000";
// Seconds of one failed UPDATE on each side.
double g_failFloorSeconds = 0;
double g_namedSeconds = 0;

// One row, found by a key without an index, given a city longer than its 30 characters.
const char* const kFailingUpdate =
    "update big set city = 'Санкт-Петербург, Васильевский остров' where id = 500000";

// Starts the server, installs the client home where the loader looks and fills the table once.
Server& TheServer() {
  static Server server;
  static bool started = false;
  if (started) return server;
  started = true;
  std::unique_ptr<quarnel::test::PgCluster> cluster;
  try {
    cluster = quarnel::bench::StartOciBenchServer(server.Config, server.Problem);
    if (!cluster) return server;
    auto db = std::make_unique<TOCIDatabase>();
    quarnel::bench::OpenBenchDatabase(*db, QStringLiteral("Bench"));
    db->ExecuteSQL(quarnel::bench::BenchTableCreateSql(), true);
    const double filled = quarnel::bench::FillBenchTable(*cluster, server.Problem);
    if (filled < 0) return server;
    std::printf("table of %d rows filled in %.1f s\n", kBenchRows, filled);
    server.Database = std::move(db);
  } catch (const std::exception& e) {
    server.Problem = e.what();
    return server;
  }
  server.Cluster = std::move(cluster);
  return server;
}

// The server with its table; nullptr after skipping the run.
Server* RunningServer(benchmark::State& state) {
  return quarnel::bench::RunningServer(TheServer(), state);
}

// The floors' own connection to the server; nullptr after skipping the run.
PGconn* FloorConnection(benchmark::State& state) {
  Server* server = RunningServer(state);
  return server ? quarnel::bench::ConnectFloor(*server->Cluster, state) : nullptr;
}

// The floor: the same columns through a server cursor, 1000 rows a fetch, every value read.
void BM_BareLibpqCursorFetch(benchmark::State& state) {
  PGconn* conn = FloorConnection(state);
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
  if (RunningServer(state) == nullptr) return;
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

// The floor of the report's rows: psql printing them unaligned, as a user times it.
void BM_Psql50kRows(benchmark::State& state) {
  Server* running = RunningServer(state);
  if (running == nullptr) return;
  Server& server = *running;
  QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
  if (psql.isEmpty()) psql = QStringLiteral("/usr/lib/postgresql/15/bin/psql");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("tiger"));  // never on a command line
  const QStringList args{QStringLiteral("-h"), QString::fromStdString(server.Cluster->SocketDir()),
                         QStringLiteral("-p"), QString::number(server.Cluster->Port()),
                         QStringLiteral("-U"), QStringLiteral("scott"), QStringLiteral("-d"),
                         QStringLiteral("orcl"), QStringLiteral("-A"), QStringLiteral("-t"),
                         QStringLiteral("-q"), QStringLiteral("-c"),
                         QStringLiteral("set search_path to scott, qoci, public; ") +
                             QString::fromLatin1(kReportSelect)};
  QElapsedTimer timer;
  qint64 elapsed = 0;
  for (auto _ : state) {
    QProcess run;
    run.setProcessEnvironment(env);
    timer.start();
    run.start(psql, args);
    run.waitForFinished(120000);
    elapsed += timer.nsecsElapsed();
    const qint64 lines = run.readAllStandardOutput().count('\n');
    if (lines != kReportRows) state.SkipWithError(("psql printed " + std::to_string(lines)).c_str());
  }
  g_psqlSeconds = static_cast<double>(elapsed) / 1e9 / static_cast<double>(state.iterations());
}

// The same rows as a report's query reads them: bidirectional, the default fetch parameters.
void BM_OciReport50kRows(benchmark::State& state) {
  if (RunningServer(state) == nullptr) return;
  TOCIQuery query;
  query.SetDatabaseName(QStringLiteral("Bench"));
  query.SQL().SetText(QString::fromLatin1(kReportSelect));
  QElapsedTimer timer;
  qint64 elapsed = 0;
  for (auto _ : state) {
    timer.start();
    query.Open();
    int rows = 0;
    qint64 chars = 0;
    for (; !query.Eof(); query.Next()) {
      for (int c = 0; c < 5; ++c) chars += query.Fields()[c]->AsString().size();
      ++rows;
    }
    query.Close();
    elapsed += timer.nsecsElapsed();
    benchmark::DoNotOptimize(chars);
    if (rows != kReportRows) state.SkipWithError("wrong row count");
  }
  g_reportSeconds = static_cast<double>(elapsed) / 1e9 / static_cast<double>(state.iterations());
}

// The floor of a failed UPDATE: the same statement through libpq, the server's own error.
void BM_BareLibpqFailedUpdate(benchmark::State& state) {
  PGconn* conn = FloorConnection(state);
  if (conn == nullptr) return;
  QElapsedTimer timer;
  qint64 elapsed = 0;
  for (auto _ : state) {
    timer.start();
    PGresult* r = PQexec(conn, kFailingUpdate);
    elapsed += timer.nsecsElapsed();
    const char* code = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    if (code == nullptr || std::strcmp(code, "22001") != 0) state.SkipWithError("no 22001");
    PQclear(r);
  }
  PQfinish(conn);
  g_failFloorSeconds =
      static_cast<double>(elapsed) / 1e9 / static_cast<double>(state.iterations());
}

// The set's ORA-12899 with the column's name.
void BM_OciFailedUpdateNamesColumn(benchmark::State& state) {
  Server& server = TheServer();
  if (!server.Database) {
    state.SkipWithError(server.Problem.c_str());
    return;
  }
  QElapsedTimer timer;
  qint64 elapsed = 0;
  for (auto _ : state) {
    QString message;
    timer.start();
    try {
      server.Database->ExecuteSQL(QString::fromUtf8(kFailingUpdate), true);
    } catch (const Exception& e) {
      message = e.Message();
    }
    elapsed += timer.nsecsElapsed();
    if (!message.contains(QStringLiteral("ORA-12899")) ||
        !message.contains(QStringLiteral("\"BIG\".\"CITY\" (actual: 36, maximum: 30)")))
      state.SkipWithError(("not the column's name: " + message.toStdString()).c_str());
  }
  g_namedSeconds = static_cast<double>(elapsed) / 1e9 / static_cast<double>(state.iterations());
}

// Wall-clock rates: most of the floor's work happens in the server process.
BENCHMARK(BM_BareLibpqCursorFetch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OciQueryFetch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Psql50kRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OciReport50kRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BareLibpqFailedUpdate)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OciFailedUpdateNamesColumn)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_floorRate > 0 && g_queryRate > 0)
    std::printf("query / libpq floor: %.2f (%.0f vs %.0f rows/s; target at least 0.50)\n",
                g_queryRate / g_floorRate, g_queryRate, g_floorRate);
  if (g_psqlSeconds > 0 && g_reportSeconds > 0)
    std::printf("report query of %d rows / psql: %.2f (%.3f s vs %.3f s; target at most 4)\n",
                kReportRows, g_reportSeconds / g_psqlSeconds, g_reportSeconds, g_psqlSeconds);
  if (g_failFloorSeconds > 0 && g_namedSeconds > 0)
    std::printf("ORA-12899 named / libpq floor: %.2f (%.3f s vs %.3f s; target at most 4 and "
                "under 1 s)\n",
                g_namedSeconds / g_failFloorSeconds, g_namedSeconds, g_failFloorSeconds);
  {
    Server& server = TheServer();
    server.Database.reset();
    FreeOCI();
    server.Cluster.reset();
  }
  return 0;
}
