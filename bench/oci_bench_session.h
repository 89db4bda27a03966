// What the call-interface benchmarks share once their server runs: the home written where the
// loader looks for it, and a silent logon of scott to the server's alias.
#pragma once
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "bench/oracle_bench_server.h"
#include "oracle_oci/oci_database.h"
#include "platform/settings/registry.h"

namespace quarnel::bench {

// Starts the benchmark's server with the program's settings kept in a folder of their own
// (config), so that the logons the benchmark makes leave the user's settings alone.
inline std::unique_ptr<quarnel::test::PgCluster> StartOciBenchServer(
    std::unique_ptr<QTemporaryDir>& config, std::string& problem) {
  config = std::make_unique<QTemporaryDir>();
  qputenv("QUARNEL_CONFIG_DIR", config->path().toLocal8Bit());
  return StartBenchCluster(problem);
}

// Names the home the server's start-up installed, then opens `db` as `name` without a prompt.
inline void OpenBenchDatabase(quarnel::oci::TOCIDatabase& db, const QString& name) {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  reg.OpenKey(QStringLiteral("\\Software\\Oracle"), true);
  reg.WriteString(QStringLiteral("ORACLE_HOME"), qEnvironmentVariable("ORACLE_HOME"));
  db.SetDatabaseName(name);
  db.SetServerName(QStringLiteral("ORCL"));
  db.SetUserName(QStringLiteral("scott"));
  db.SetPassword(QStringLiteral("tiger"));
  db.SetLoginPrompt(false);
  db.SilentMode = true;
  db.Open();
}

}  // namespace quarnel::bench
