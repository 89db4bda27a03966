// What the two Oracle-family fetch benchmarks share: the private server with the client home
// installed where the loaders look, the table of 1,000,000 rows, and the libpq floor's connection.
#pragma once
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QFile>
#include <QString>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "tests/common/pg_cluster.h"

namespace quarnel::bench {

constexpr int kBenchRows = 1000000;
inline const char* const kBenchSelect = "select id, name, city, amount, created from big";

inline QString BenchTableCreateSql() {
  return QStringLiteral(
      "create table big (id number(10), name varchar2(40), city varchar2(30), "
      "amount number(12,2), created date)");
}

// scott's connection to his database on the server, past the client; nullptr with the problem.
inline PGconn* ConnectScott(const quarnel::test::PgCluster& cluster, std::string& problem) {
  const std::string conninfo = "host=" + cluster.SocketDir() +
                               " port=" + std::to_string(cluster.Port()) +
                               " dbname=orcl user=scott password=tiger";
  PGconn* conn = PQconnectdb(conninfo.c_str());
  if (PQstatus(conn) == CONNECTION_OK) return conn;
  problem = PQerrorMessage(conn);
  PQfinish(conn);
  return nullptr;
}

// Runs SQL straight on the server in the client's schemas; false with the problem.
inline bool ExecOnServer(const quarnel::test::PgCluster& cluster, const std::string& sql,
                         std::string& problem) {
  PGconn* conn = ConnectScott(cluster, problem);
  if (conn == nullptr) return false;
  PGresult* r = PQexec(conn, ("set search_path to scott, qoci, public; " + sql).c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  if (!ok) problem = PQresultErrorMessage(r);
  PQclear(r);
  PQfinish(conn);
  return ok;
}

// Fills the table made through the client with the rows straight on the server, in its own
// terms: the same rows through the client's Oracle rules (text of numbers written as Oracle
// writes them, NUMBER quotients) take minutes. About half the names and cities are Cyrillic.
// The table's row ids are still made row by row as the client's tables make them. Returns the
// seconds taken, or -1 with the problem.
inline double FillBenchTable(const quarnel::test::PgCluster& cluster, std::string& problem) {
  PGconn* conn = ConnectScott(cluster, problem);
  if (conn == nullptr) return -1;
  const std::string fill =
      "insert into big (id, name, city, amount, created) select n, case when n % 2 = 0 then "
      "'Покупатель № ' || n else 'Customer No ' || n end, case n % 3 when 0 then 'Москва' "
      "when 1 then 'Kazan' else 'Омск' end, (n % 100000) / 100.0, localtimestamp(0) from "
      "pg_catalog.generate_series(1, " +
      std::to_string(kBenchRows) + ") n";
  const auto start = std::chrono::steady_clock::now();
  PGresult* result = PQexec(conn, fill.c_str());
  const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
  if (!ok) problem = PQresultErrorMessage(result);
  PQclear(result);
  if (ok) PQclear(PQexec(conn, "analyze big"));
  PQfinish(conn);
  return ok ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
            : -1;
}

// Starts the server with scott's database behind the alias ORCL and installs the client
// stand-in as the home's library (speaking UTF-8 unless NLS_LANG says otherwise); nullptr with the problem when the server does not start.
inline std::unique_ptr<quarnel::test::PgCluster> StartBenchCluster(std::string& problem) {
  auto cluster = std::make_unique<quarnel::test::PgCluster>();
  if (!cluster->Start()) {
    problem = cluster->Error();
    return nullptr;
  }
  cluster->CreateRole("scott", "tiger");
  cluster->CreateDatabase("orcl", "scott");
  const std::string home = cluster->UseOracleHome({{"ORCL", "orcl"}});
  QFile::copy(QStringLiteral(QOCI_LIB_DIR "/libquarnel_oci_full.so"),
              QString::fromStdString(home) + QStringLiteral("/bin/liboci.so"));
  // The client's character set of the program as shipped, unless the caller chose one.
  setenv("NLS_LANG", "AMERICAN_AMERICA.AL32UTF8", 0);
  const char* path = std::getenv("PATH");
  setenv("PATH", (home + "/bin:" + (path ? path : "")).c_str(), 1);
  return cluster;
}

// The floor's own connection to the same server; nullptr after skipping the run.
inline PGconn* ConnectFloor(const quarnel::test::PgCluster& cluster, benchmark::State& state) {
  std::string problem;
  PGconn* conn = ConnectScott(cluster, problem);
  if (conn == nullptr) {
    state.SkipWithError(problem.c_str());
    return nullptr;
  }
  PQclear(PQexec(conn, "set search_path to scott, qoci, public"));
  return conn;
}

// The benchmark's server once started (its Cluster set); nullptr after skipping the run with the
// problem that kept it from starting.
template <class Server>
Server* RunningServer(Server& server, benchmark::State& state) {
  if (server.Cluster) return &server;
  state.SkipWithError(server.Problem.c_str());
  return nullptr;
}

}  // namespace quarnel::bench
