// What the two Oracle-family fetch benchmarks share: the private server with the client home
// installed where the loaders look, the table of 1,000,000 rows, and the libpq floor's connection.
#pragma once
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QFile>
#include <QString>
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

// About half the names and cities are Cyrillic.
inline QString BenchTableFillSql() {
  return QStringLiteral(
             "insert into big select n, case when mod(n, 2) = 0 then 'Покупатель № ' || n "
             "else 'Customer No ' || n end, case mod(n, 3) when 0 then 'Москва' when 1 then "
             "'Kazan' else 'Омск' end, mod(n, 100000) / 100, sysdate from (select "
             "generate_series(1, %1) as n from dual) s")
      .arg(kBenchRows);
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
  const std::string home = cluster->WriteOracleHome({{"ORCL", "orcl"}});
  QFile::copy(QStringLiteral(QOCI_LIB_DIR "/libquarnel_oci_full.so"),
              QString::fromStdString(home) + QStringLiteral("/bin/liboci.so"));
  setenv("ORACLE_HOME", home.c_str(), 1);
  // The client's character set of the program as shipped, unless the caller chose one.
  setenv("NLS_LANG", "AMERICAN_AMERICA.AL32UTF8", 0);
  setenv("TNS_ADMIN", (home + "/network/admin").c_str(), 1);
  const char* path = std::getenv("PATH");
  setenv("PATH", (home + "/bin:" + (path ? path : "")).c_str(), 1);
  return cluster;
}

// The floor's own connection to the same server; nullptr after skipping the run.
inline PGconn* ConnectFloor(const quarnel::test::PgCluster& cluster, benchmark::State& state) {
  const std::string conninfo = "host=" + cluster.SocketDir() +
                               " port=" + std::to_string(cluster.Port()) +
                               " dbname=orcl user=scott password=tiger";
  PGconn* conn = PQconnectdb(conninfo.c_str());
  if (PQstatus(conn) != CONNECTION_OK) {
    state.SkipWithError(PQerrorMessage(conn));
    PQfinish(conn);
    return nullptr;
  }
  PQclear(PQexec(conn, "set search_path to scott, qoci, public"));
  return conn;
}

}  // namespace quarnel::bench
