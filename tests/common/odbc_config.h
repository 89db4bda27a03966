#pragma once
// A private ODBC configuration for tests and benchmarks: odbcinst.ini and odbc.ini in a scratch
// folder (ODBCSYSINI, ODBCINI), registering Debian's SQLite 3 and PostgreSQL drivers under
// names of our own. Install it before the first call into the driver manager.
#include <map>
#include <string>

#include "tests/common/pg_cluster.h"

namespace quarnel::test {

class OdbcConfig final {
 public:
  static constexpr const char* kSQLiteDriver = "Quarnel SQLite3";
  static constexpr const char* kPostgresDriver = "Quarnel PostgreSQL";

  OdbcConfig();
  ~OdbcConfig();
  OdbcConfig(const OdbcConfig&) = delete;
  OdbcConfig& operator=(const OdbcConfig&) = delete;

  const std::string& Folder() const { return folder_; }
  // The driver library of a registered name as Debian installs it.
  static std::string SQLiteLibrary();
  static std::string PostgresLibrary();
  // Registers a data source: its driver name and keywords; rewrites odbc.ini.
  void AddDataSource(const std::string& name, const std::string& driver,
                     const std::map<std::string, std::string>& keywords);

 private:
  void Write();

  std::string folder_;
  std::map<std::string, std::map<std::string, std::string>> sources_;
};

// The data sources of the ODBC tests, made on first use and gone when the test program ends: the
// private configuration, a SQLite database file (registered as the data source
// "quarnel_sqlite") and a private PostgreSQL server with the database "reports" owned by a login
// role whose password holds the characters of the connection-string grammar.
class OdbcSources final {
 public:
  static constexpr const char* kUser = "report_reader";
  static constexpr const char* kPassword = "s3cret;=x{y}z";

  static OdbcSources& Get();

  OdbcConfig& Config() { return odbc_; }
  const std::string& SQLitePath() const { return sqlitePath_; }
  // True when the server runs; Error() says why it does not.
  bool PostgresUp() const { return pgUp_; }
  const std::string& PostgresError() const { return pgError_; }
  const PgCluster& Postgres() const { return pg_; }
  // "DRIVER={...};Database=<file>".
  std::string SQLiteConnection() const;
  // The server's database without user and password (a login prompt supplies them).
  std::string PostgresConnection() const;

 private:
  OdbcSources();
  OdbcConfig odbc_;
  std::string sqlitePath_;
  PgCluster pg_;
  bool pgUp_ = false;
  std::string pgError_;
};

}  // namespace quarnel::test
