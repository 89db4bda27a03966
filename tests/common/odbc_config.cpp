#include "tests/common/odbc_config.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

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
  // The drivers stay mapped for the whole process, whatever the driver manager unloads: the leak
  // check at exit can then name what they keep (and pass it over); an unloaded driver's blocks
  // are nameless.
  static const bool pinned = [] {
    for (const std::string& driver : {SQLiteLibrary(), PostgresLibrary()})
      dlopen(driver.c_str(), RTLD_NOW | RTLD_NODELETE);
    return true;
  }();
  (void)pinned;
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

OdbcSources& OdbcSources::Get() {
  static OdbcSources* sources = nullptr;
  if (!sources) {
    sources = new OdbcSources;
    // The test program's end stops the server and removes the folders.
    struct Keeper final : ::testing::Environment {
      void TearDown() override {
        delete sources;
        sources = nullptr;
      }
    };
    ::testing::AddGlobalTestEnvironment(new Keeper);
  }
  return *sources;
}

OdbcSources::OdbcSources() {
  sqlitePath_ = odbc_.Folder() + "/reports.db";
  odbc_.AddDataSource("quarnel_sqlite", OdbcConfig::kSQLiteDriver, {{"Database", sqlitePath_}});
  pgUp_ = pg_.Start();
  if (!pgUp_) {
    pgError_ = pg_.Error();
    return;
  }
  try {
    pg_.CreateRole(kUser, kPassword);
    pg_.CreateDatabase("reports", kUser);
  } catch (const std::exception& e) {
    pgUp_ = false;
    pgError_ = e.what();
  }
}

std::string OdbcSources::SQLiteConnection() const {
  return std::string("DRIVER={") + OdbcConfig::kSQLiteDriver + "};Database=" + sqlitePath_;
}

std::string OdbcSources::PostgresConnection() const {
  return std::string("DRIVER={") + OdbcConfig::kPostgresDriver + "};Servername=" + pg_.SocketDir() +
         ";Port=" + std::to_string(pg_.Port()) + ";Database=reports";
}

}  // namespace quarnel::test
