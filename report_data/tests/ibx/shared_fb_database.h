#pragma once
// One Firebird database for every suite of the test program: the embedded engine shuts down when
// a database object goes and cannot attach again in the same process. Each suite adds its own
// tables through a script. The program holds the database open from test to test.
#include <filesystem>
#include <string>

#include "tests/common/fb_database.h"

namespace quarnel::test {

// The shared database with the suite's script run in it; error says why when Firebird cannot run
// here or the script failed.
inline FbDatabase* SharedFbDatabase(const std::string& script, std::string& error) {
  static FbDatabase db;
  static std::string createError;
  static bool made = false;
  if (!made) {
    // The first suite's script runs with the creation: an isql-fb start costs a second.
    made = true;
    if (db.Create(script)) {
      error.clear();
      db.Hold();
      return &db;
    }
    if (!std::filesystem::exists(db.Path())) createError = db.Error();
    error = createError.empty() ? db.Error() : createError;
    return &db;
  }
  error = createError;
  if (!error.empty()) return &db;
  const std::string out =
      db.Isql("CONNECT '" + db.Path() + "' USER 'SYSDBA';\n" + script + "\nCOMMIT;\n");
  if (out.find("Statement failed") != std::string::npos || out.find("error") != std::string::npos)
    error = "the script failed: " + out;
  return &db;
}

}  // namespace quarnel::test
