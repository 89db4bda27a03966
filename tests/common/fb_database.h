#pragma once
// A scratch Firebird database for tests and benchmarks, used through the embedded engine in the
// test process: a folder per run holding the database, with FIREBIRD_LOCK and FIREBIRD_TMP
// pointing into it, created by an isql-fb script. fb_shutdown runs and the folder goes with the
// object.
#include <string>

namespace quarnel::test {

class FbDatabase final {
 public:
  FbDatabase() = default;
  ~FbDatabase();
  FbDatabase(const FbDatabase&) = delete;
  FbDatabase& operator=(const FbDatabase&) = delete;

  // Creates <folder>/t.fdb (UTF8) and runs script (statements ending with ';') in it; false,
  // with Error() saying why, when Firebird cannot run here.
  bool Create(const std::string& script);
  // Runs more statements through isql-fb (a separate attachment); returns its output. A hold
  // is let go for the run and taken again after it.
  std::string Isql(const std::string& script);
  // Holds an attachment of this process, so that the engine keeps the database open between
  // the tests' own attachments (opening it again costs a quarter of a second each time). The
  // engine holds the file for this process alone: Release() before another program attaches.
  bool Hold();
  void Release();
  const std::string& Error() const { return error_; }
  const std::string& Folder() const { return folder_; }
  const std::string& Path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
  std::string error_;
  unsigned int hold_ = 0;  // the holding attachment's handle; 0 when none
};

}  // namespace quarnel::test
