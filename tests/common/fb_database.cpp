#include "tests/common/fb_database.h"

#include <ibase.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace quarnel::test {

namespace {

// Runs a command with a file as its standard input; returns the output and exit status.
int RunWithInput(const std::string& command, const std::string& inputFile, std::string& output) {
  std::string line = command + " < '" + inputFile + "' 2>&1";
  FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

FbDatabase::~FbDatabase() {
  Release();
  fb_shutdown(0, fb_shutrsn_app_stopped);
  std::error_code ec;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

bool FbDatabase::Create(const std::string& script) {
  char pattern[] = "/tmp/quarnel-fb-XXXXXX";
  if (!mkdtemp(pattern)) {
    error_ = "cannot make a scratch folder";
    return false;
  }
  folder_ = pattern;
  std::filesystem::create_directories(folder_ + "/lock");
  std::filesystem::create_directories(folder_ + "/tmp");
  // The engine reads these once, when the first attachment loads it.
  setenv("FIREBIRD_LOCK", (folder_ + "/lock").c_str(), 1);
  setenv("FIREBIRD_TMP", (folder_ + "/tmp").c_str(), 1);
  path_ = folder_ + "/t.fdb";
  std::string out = Isql("CREATE DATABASE '" + path_ +
                         "' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n" + script + "\nCOMMIT;\n");
  if (!std::filesystem::exists(path_)) {
    error_ = "isql-fb could not create the database: " + out;
    return false;
  }
  if (out.find("Statement failed") != std::string::npos || out.find("error") != std::string::npos) {
    error_ = "the script failed: " + out;
    return false;
  }
  return true;
}

bool FbDatabase::Hold() {
  if (hold_ != 0) return true;
  const char dpb[] = {isc_dpb_version1, isc_dpb_user_name, 6, 'S', 'Y', 'S', 'D', 'B', 'A'};
  ISC_STATUS_ARRAY status;
  isc_db_handle handle = 0;
  if (isc_attach_database(status, 0, path_.c_str(), &handle, sizeof dpb, dpb) != 0) return false;
  hold_ = handle;
  return true;
}

void FbDatabase::Release() {
  if (hold_ == 0) return;
  ISC_STATUS_ARRAY status;
  isc_db_handle handle = hold_;
  isc_detach_database(status, &handle);
  hold_ = 0;
}

std::string FbDatabase::Isql(const std::string& script) {
  const bool held = hold_ != 0;
  Release();
  struct Again {
    FbDatabase& db;
    bool held;
    ~Again() {
      if (held) db.Hold();
    }
  } again{*this, held};
  std::string file = folder_ + "/script.sql";
  {
    std::ofstream f(file);
    f << script;
  }
  std::string out;
  int rc = RunWithInput("isql-fb -q -b -ch UTF8", file, out);
  if (rc != 0) out += "\n(isql-fb exit " + std::to_string(rc) + ")";
  return out;
}

}  // namespace quarnel::test
