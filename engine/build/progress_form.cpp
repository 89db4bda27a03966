#include "engine/build/progress_form.h"

#include <algorithm>

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>

#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/model_links.h"
#include "engine/model/scoped_value.h"
#include "engine/model/string_table.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

TjqProgressForm::TjqProgressForm(TComponent* owner) : TForm(owner) {
  SetName(QStringLiteral("jqProgressForm"));
  SetBorderStyle(bsDialog);
  SetBorderIcons({});  // no close box: only Cancel ends a job
  SetPosition(poScreenCenter);
  SetClientSize(278, 106);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(20, 12, 237, 16);
  Label1->setAlignment(Qt::AlignCenter);
  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setGeometry(20, 32, 237, 16);
  Label2->setAlignment(Qt::AlignCenter);
  Button1 = new QPushButton(this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(101, 64, 75, 25);
  SetCancelButton(Button1);
  QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  // Leaving the program while a job runs: the job is stopped first, as Cancel stops it.
  OnCloseQuery = [this](TObject*, bool& canClose) { canClose = AskToStop(); };
}

TjqProgressForm::~TjqProgressForm() = default;

int TjqProgressForm::Execute(TjqReport* report) {
  Button1->setText(jqLoadStr(55001));
  JobReport = report;
  Label2->clear();
  jobError_ = nullptr;
  // A start left over from a run whose window never came up must not run this run's job.
  const quint64 run = ++run_;
  QMetaObject::invokeMethod(
      this, [this, run] { StartJob(run); }, Qt::QueuedConnection);
  const int result = ShowModal();
  ended_ = run;
  if (jobError_) {
    std::exception_ptr error = jobError_;
    jobError_ = nullptr;
    std::rethrow_exception(error);
  }
  return result;
}

void TjqProgressForm::StartJob(quint64 run) {
  // A window closed before its job began (Cancel or its close box) runs nothing.
  if (run != run_ || started_ == run || ended_ == run) return;
  // Someone pumped events before the window came up: wait for the modal loop.
  if (!IsModal()) {
    QMetaObject::invokeMethod(
        this, [this, run] { StartJob(run); }, Qt::QueuedConnection);
    return;
  }
  // Cancelled in the window's first instant: the job never starts.
  if (ModalResult() != mrNone) return;
  started_ = run;
  if (!OnStep) return;
  const TjqScopedValue<bool> running(jobRunning_, true);
  try {
    OnStep(this);
  } catch (...) {
    // No exception may cross the event loop: Execute raises it once the window is down.
    jobError_ = std::current_exception();
    SetModalResult(mrCancel);
  }
}

void TjqProgressForm::ShowText(QLabel* label, const QString& text) {
  if (!label) return;
  label->setText(text);
  // A count is shown for every page: the text is measured again only when its length changed
  // (digits are equally wide).
  int& measured = label == Label2 ? measuredLength_[1] : measuredLength_[0];
  if (int(text.size()) == measured) return;
  measured = int(text.size());
  const QFontMetrics metrics(label->font());
  // A few pixels beyond the text's advance keep the last glyph's overhang inside.
  const int needed = std::max(metrics.horizontalAdvance(Label1->text()),
                              metrics.horizontalAdvance(Label2->text())) +
                     8;
  if (needed <= Label1->width()) return;
  const int grow = needed - Label1->width();
  const int client = ClientWidth() + grow;
  Label1->setFixedWidth(needed);
  Label2->setFixedWidth(needed);
  Button1->move((client - Button1->width()) / 2, Button1->y());
  // Grows to both sides, so that a centred window stays centred.
  const QRect frame = frameGeometry();
  SetClientSize(client, height());
  if (isVisible()) move(frame.x() - grow / 2, frame.y());
}

void TjqProgressForm::Button1Click() {
  if (JobReport && jqModelLinks.RequestStop) jqModelLinks.RequestStop(JobReport);
  SetModalResult(mrCancel);
}

void TjqProgressForm::closeEvent(QCloseEvent* event) {
  event->ignore();
  // A request that comes before the job's first step counts too: the job then never starts.
  if (JobUnderWay()) Button1Click();
}

bool TjqProgressForm::JobUnderWay() const {
  // Between the window coming up and its job's start leaving the program asks as well: the
  // user saw the window before the job's first step.
  return jobRunning_ || (IsModal() && run_ != 0 && started_ != run_ && ended_ != run_);
}

bool TjqProgressForm::AskToStop() {
  // The window's own end, once its job is done, asks nothing. Nor does a job that waits for
  // the user on a window of its own (a dialog page hides this one while it stands): that window
  // was asked before this one, and the program's end closes it as its Cancel does.
  // Nor does a window whose result is set (cancelled before its job began, or ending): it goes
  // as it is.
  if (!JobUnderWay() || !isVisible() || ModalResult() != mrNone) return true;
  // A second request while the question stands (the close box clicked again) is answered by it.
  if (asking_) return false;
  int answer = IDNO;
  {
    const TjqScopedValue<bool> asking(asking_, true);
    answer = Application().MessageBox(StopQuestion,
                                      jqLoadStr(55006), MB_YESNO | MB_ICONQUESTION);
  }
  if (answer != IDYES) return false;
  Button1Click();
  return true;
}

bool TjqProgressForm::Busy() const { return isVisible() || IsModal(); }

bool jqRunWithProgress(TjqReport* report, const QString& caption, const QString& baseText,
                       const std::function<void(const TjqProgressTick& tick)>& job) {
  TjqProgressForm* form = report && report->ShowProgress ? jqProgress() : nullptr;
  // The one window is taken by a job that is still running: this one runs without it.
  if (form && form->Busy()) form = nullptr;
  if (!form) {
    try {
      job([](int, int) { return true; });
    } catch (const EAbort&) {
      return false;
    }
    return true;
  }
  report->StopRequested = false;
  form->SetCaption(caption);
  form->BaseText = baseText;
  form->ShowText(form->Label1, baseText);
  QElapsedTimer sinceShown;
  sinceShown.start();
  qint64 shownAt = -1;
  const TjqProgressTick tick = [&](int n, int total) {
    // The count and the events go a few dozen times a second, not once per step: a step of
    // a big report's job is far shorter than a repaint.
    const qint64 now = sinceShown.elapsed();
    if (shownAt < 0 || now - shownAt >= 40) {
      shownAt = now;
      QString text = baseText + QStringLiteral("  ") + QString::number(n);
      if (total > 0)
        text += QLatin1Char(' ') + jqLoadStr(55199) + QLatin1Char(' ') + QString::number(total);
      form->ShowText(form->Label1, text);
      ProcessMessages();
    }
    return !report->StopRequested && form->ModalResult() != mrCancel;
  };
  form->OnStep = [&](TjqProgressForm* f) {
    job(tick);
    if (f->ModalResult() != mrCancel) f->SetModalResult(report->StopRequested ? mrCancel : mrOk);
  };
  TjqScopeExit dropStep([form] { form->OnStep = nullptr; });
  try {
    return form->Execute(report) == mrOk;
  } catch (const EAbort&) {
    return false;
  }
}

TjqProgressForm* jqProgress() { return dynamic_cast<TjqProgressForm*>(jqProgressForm); }

void jqRegisterProgressForm() {
  jqProgressFormFactory = [] { return std::make_unique<TjqProgressForm>(); };
}

}  // namespace quarnel
