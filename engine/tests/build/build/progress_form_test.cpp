// The progress window on its own: the job runs from the window's message loop, Cancel asks the
// report to stop, and a failing job closes the window and is raised to the caller.
#include "engine/build/progress_form.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>

#include "engine/model/globals.h"
#include "engine/model/model_links.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/scripted_ui_service.h"

namespace quarnel {
namespace {

class ProgressForm : public ::testing::Test {
 protected:
  ProgressForm() {
    jqModelLinks.RequestStop = [this](TjqReport* report) { stopped = report; };
  }
  ~ProgressForm() override { jqModelLinks.RequestStop = nullptr; }

  // Any address serves: the window only hands it to the stop link.
  TjqReport* Report() { return reinterpret_cast<TjqReport*>(&dummy); }

  TjqEngineScope engine;
  TjqProgressForm form;
  TjqReport* stopped = nullptr;
  int dummy = 0;
};

TEST_F(ProgressForm, JobRunsOnceTheWindowIsShownAndEndsIt) {
  form.Label2->setText(QStringLiteral("old"));
  int steps = 0;
  bool shownDuringStep = false;
  form.OnStep = [&](TjqProgressForm* f) {
    ++steps;
    shownDuringStep = f->isVisible() && f->IsModal();
    EXPECT_EQ(f->JobReport, Report());
    f->SetModalResult(1);
  };
  EXPECT_EQ(form.Execute(Report()), 1);
  EXPECT_EQ(steps, 1);
  EXPECT_TRUE(shownDuringStep);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.Button1->text(), QStringLiteral("Отмена"));
  EXPECT_TRUE(form.Label2->text().isEmpty());
  EXPECT_EQ(stopped, nullptr);
}

TEST_F(ProgressForm, CancelAsksTheReportToStopAndReturnsTwo) {
  bool continuedAfterCancel = false;
  form.OnStep = [&](TjqProgressForm* f) {
    f->Button1->click();
    // The job notices the flag at its next check and ends on its own.
    continuedAfterCancel = true;
  };
  EXPECT_EQ(form.Execute(Report()), 2);
  EXPECT_TRUE(continuedAfterCancel);
  EXPECT_EQ(stopped, Report());
  EXPECT_FALSE(form.isVisible());
}

// A close request in the window's first instant, before its job's first step, is the user's
// Cancel as well: the job never starts, the report is asked to stop and nothing more is asked
// (the window's end is not taken for the program's).
TEST_F(ProgressForm, ACloseBeforeTheJobsFirstStepCancelsIt) {
  TScriptedUiService ui;
  const TUiServiceScope uiScope(ui);
  bool stepped = false;
  form.OnStep = [&](TjqProgressForm* f) {
    stepped = true;
    f->SetModalResult(1);
  };
  // Posted before the window posts its own start, so it comes first in the window's loop.
  bool wasShown = false;
  QMetaObject::invokeMethod(
      &form,
      [&] {
        wasShown = form.isVisible() && form.IsModal();
        form.close();
      },
      Qt::QueuedConnection);
  EXPECT_EQ(form.Execute(Report()), 2);
  EXPECT_TRUE(wasShown);
  EXPECT_FALSE(stepped);
  EXPECT_EQ(stopped, Report());
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(ui.Calls().empty());
  // The start left behind runs nothing later, and the window serves the next job.
  QCoreApplication::processEvents();
  EXPECT_FALSE(stepped);
  EXPECT_EQ(form.Execute(Report()), 1);
  EXPECT_TRUE(stepped);
}

TEST_F(ProgressForm, FailingJobClosesTheWindowAndRaisesFromExecute) {
  form.OnStep = [](TjqProgressForm*) { throw EConvertError(QStringLiteral("bad value")); };
  try {
    form.Execute(Report());
    ADD_FAILURE() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("bad value"));
  }
  EXPECT_FALSE(form.isVisible());
  // The window serves the next job as usual.
  form.OnStep = [](TjqProgressForm* f) { f->SetModalResult(1); };
  EXPECT_EQ(form.Execute(Report()), 1);
}

}  // namespace
}  // namespace quarnel
