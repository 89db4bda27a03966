// What the call-interface benchmarks share once their server runs: the home written where the
// loader looks for it, and a silent logon of scott to the server's alias.
#pragma once
#include <QString>

#include "oracle_oci/oci_database.h"
#include "platform/settings/registry.h"

namespace quarnel::bench {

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
