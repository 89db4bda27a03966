#include "tests/common/odbc_config.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace quarnel::test {

namespace fs = std::filesystem;

namespace {

std::string Find(const char* file) {
  for (const char* dir :
       {"/usr/lib/x86_64-linux-gnu/odbc/", "/usr/lib/aarch64-linux-gnu/odbc/", "/usr/lib/odbc/"})
    if (fs::exists(std::string(dir) + file)) return std::string(dir) + file;
  return std::string("/usr/lib/x86_64-linux-gnu/odbc/") + file;
}

}  // namespace

std::string OdbcConfig::SQLiteLibrary() { return Find("libsqlite3odbc.so"); }
std::string OdbcConfig::PostgresLibrary() { return Find("psqlodbcw.so"); }

OdbcConfig::OdbcConfig() {
  std::string pattern = (fs::temp_directory_path() / "quarnel-odbc-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder for ODBC");
  folder_ = pattern;
  Write();
  setenv("ODBCSYSINI", folder_.c_str(), 1);
  setenv("ODBCINI", (folder_ + "/odbc.ini").c_str(), 1);
}

OdbcConfig::~OdbcConfig() {
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

void OdbcConfig::AddDataSource(const std::string& name, const std::string& driver,
                               const std::map<std::string, std::string>& keywords) {
  auto& source = sources_[name];
  source = keywords;
  source["Driver"] = driver;
  Write();
}

void OdbcConfig::Write() {
  {
    std::ofstream inst(folder_ + "/odbcinst.ini", std::ios::trunc);
    inst << "[" << kSQLiteDriver << "]\nDescription=SQLite 3\nDriver=" << SQLiteLibrary() << "\n\n["
         << kPostgresDriver << "]\nDescription=PostgreSQL\nDriver=" << PostgresLibrary() << "\n";
  }
  std::ofstream ini(folder_ + "/odbc.ini", std::ios::trunc);
  for (const auto& [name, keys] : sources_) {
    ini << "[" << name << "]\n";
    for (const auto& [k, v] : keys) ini << k << "=" << v << "\n";
    ini << "\n";
  }
}

}  // namespace quarnel::test
