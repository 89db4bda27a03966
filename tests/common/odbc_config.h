#pragma once
// A private ODBC configuration for tests and benchmarks: odbcinst.ini and odbc.ini in a scratch
// folder (ODBCSYSINI, ODBCINI), registering Debian's SQLite 3 and PostgreSQL drivers under
// names of our own. Install it before the first call into the driver manager.
#include <map>
#include <string>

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

}  // namespace quarnel::test
