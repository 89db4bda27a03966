#pragma once
// The application object of the classic runtime, as far as the system uses it: its title (the
// caption of ShowMessage boxes, part of the settings key), its help file, the main form, the
// event pump, and the handler that shows an exception to the user.
#include <QString>
#include <exception>
#include <functional>

namespace quarnel {

class TForm;

class TApplication final {
 public:
  TApplication() = default;
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Defaults to the executable's name.
  QString Title() const;
  void SetTitle(const QString& title) { title_ = title; }
  const QString& HelpFile() const { return helpFile_; }
  void SetHelpFile(const QString& helpFile) { helpFile_ = helpFile; }
  // Cleared when that form is freed.
  TForm* MainForm() const { return mainForm_; }
  void SetMainForm(TForm* form) { mainForm_ = form; }

  // Opens the help at a context number through OnHelp; false when no help is installed.
  bool HelpContext(int context) { return OnHelp ? OnHelp(context) : false; }
  std::function<bool(int context)> OnHelp;

  // Handles every event now pending (repaints, clicks on Cancel) and returns.
  void ProcessMessages();
  // Runs the application's event loop until Terminate; returns its exit status.
  int Run();
  // Ends the program while Run runs it: every running event loop, modal ones included,
  // returns, and Run with status 0. Closing the main form calls it; without Run (a test driving
  // the forms) it does nothing.
  void Terminate();
  bool Terminated() const { return terminated_; }
  // The message box of the UI service (MB_ flags in, ID codes out).
  int MessageBox(const QString& text, const QString& caption, int flags);
  // Shows the exception's message in an error box captioned with the title; for the edges where
  // a failure must not travel further (event handlers). An assigned OnException handles it
  // instead (the application-wide exception handler).
  void ShowException(const std::exception& error);
  std::function<void(const std::exception& error)> OnException;

 private:
  QString title_;
  QString helpFile_;
  TForm* mainForm_ = nullptr;
  bool running_ = false;
  bool terminated_ = false;
};

TApplication& Application();

// Application().ProcessMessages().
void ProcessMessages();

// Runs an event handler of a window; a failure is shown to the user instead of leaving the
// handler (no exception may pass through the event loop).
template <class F>
void RunShowingErrors(F&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    Application().ShowException(error);
  }
}

}  // namespace quarnel
