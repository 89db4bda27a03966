#pragma once
// The application's start-up and shutdown: every module registers in one fixed order, the two
// long-lived windows are created (main window first, then the report holder), and shutdown
// undoes it all in reverse, so that the engine's registries are empty at exit.
#include <QString>
#include <memory>

namespace quarnel {

class TfDB;
class TfMain;
class TfReports;

// The application's windows while a TQuarnelApplication lives, else nullptr.
extern TfMain* fMain;
extern TfReports* fReports;
extern TfDB* fDB;

class TQuarnelApplication final {
 public:
  // Registers the modules and starts the engine; a QApplication must exist.
  TQuarnelApplication();
  ~TQuarnelApplication();
  TQuarnelApplication(const TQuarnelApplication&) = delete;
  TQuarnelApplication& operator=(const TQuarnelApplication&) = delete;

  // Creates fMain (for the report file named on the command line, or none), then fReports, then
  // fDB.
  void CreateForms(const QString& commandLine);
  // Frees the windows and their components; the destructor does it too.
  void FreeForms();
  // The program's life: creates the forms, shows the main window and runs the event loop until
  // the main window closes; then the windows still open close and every form is freed. Returns
  // the loop's exit status.
  int Run(const QString& commandLine);

 private:
  std::unique_ptr<TfMain> main_;
  std::unique_ptr<TfReports> reports_;
  std::unique_ptr<TfDB> db_;
  bool modulesRegistered_ = false;
};

// NLS_LANG of the program when the environment sets none: both Oracle sets then speak UTF-8.
inline constexpr const char* kDefaultNlsLang = "AMERICAN_AMERICA.AL32UTF8";

// The program: start-up, the event loop until the main window closes, shutdown.
int RunQuarnel(int argc, char** argv);

}  // namespace quarnel
