#pragma once
// TjqProgressForm: the small modal window that runs a long job of a report (a build, a print,
// an export) and lets the user cancel it. The job starts from the window's own message loop
// once the window is shown, so that it can update the labels while it pumps events.
// One instance, jqProgressForm, lives from engine start-up to shutdown and serves every job.
#include <QString>
#include <exception>
#include <functional>

#include "platform/ui/form.h"

class QLabel;
class QPushButton;

namespace quarnel {

class TjqReport;
class TjqProgressForm;

using TjqProgressStep = std::function<void(TjqProgressForm* form)>;

class TjqProgressForm final : public TForm {
  QUARNEL_OBJECT(TjqProgressForm, TForm)

 public:
  explicit TjqProgressForm(TComponent* owner = nullptr);
  ~TjqProgressForm() override;

  // Shows the window modally and runs OnStep from its message loop; returns the modal result
  // (1 finished, 2 cancelled or stopped). The job ends the window by setting the modal result.
  // An exception that leaves the job closes the window and is raised again from here, so that
  // it never passes through the event loop.
  int Execute(TjqReport* report);
  // The Cancel button: asks the report to stop and ends the window with mrCancel.
  void Button1Click();
  // Puts text into Label1 or Label2 and widens the window when the text needs more room, so
  // that a count of any length is read whole.
  void ShowText(QLabel* label, const QString& text);
  // Shown, or running a job: another job cannot take the window now.
  bool Busy() const;
  // Asked when the program is left while a job runs in the shown window: the user may stop it
  // (the window then ends as Cancel ends it, and the program once the job has unwound) or go on
  // with it.
  bool AskToStop();

  TjqReport* JobReport = nullptr;  // not owned
  TjqProgressStep OnStep;
  QString BaseText;  // put before the page number in Label1
  // Asked by AskToStop; a job other than a build (an export) puts its own words here for its run.
  QString StopQuestion = QStringLiteral("Прервать подготовку отчета?");

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* Button1 = nullptr;

 protected:
  // The window's close box (or Alt+F4) is its Cancel button, from the moment the window is up.
  void closeEvent(QCloseEvent* event) override;

 private:
  void StartJob(quint64 run);

  std::exception_ptr jobError_;
  int measuredLength_[2] = {-1, -1};  // of the texts of Label1 and Label2 last measured
  // The window's job is under way or about to start: it is shown and its job has not ended.
  bool JobUnderWay() const;

  quint64 run_ = 0;
  quint64 started_ = 0;
  quint64 ended_ = 0;        // the run whose window is down
  bool jobRunning_ = false;  // OnStep is under way
  bool asking_ = false;      // AskToStop's question stands
};

// Called by a job with its count as it goes, and the count it ends at when known (0 when not):
// shows "n из total", keeps the windows painted, takes the Cancel button, and answers false
// once the user cancelled.
using TjqProgressTick = std::function<bool(int n, int total)>;

// Runs a long job of report (an open, a save, a search) in the progress window when the report
// shows one, with caption and baseText before the count; otherwise straight, its tick always
// true. The job stops by raising EAbort (or just returning) once the tick answered false.
// Returns false when the job was cancelled; any other exception of the job is raised again.
bool jqRunWithProgress(TjqReport* report, const QString& caption, const QString& baseText,
                       const std::function<void(const TjqProgressTick& tick)>& job);

// The engine-wide progress window as its own class; nullptr before start-up or when another
// window class was installed.
TjqProgressForm* jqProgress();

// Installs the progress window's factory in the engine's start-up (jqProgressFormFactory).
void jqRegisterProgressForm();

}  // namespace quarnel
