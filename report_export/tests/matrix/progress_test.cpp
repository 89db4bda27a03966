// The export progress window, driven offscreen: Cancel and Escape, the bar switch, events
// handled inside the caller's loop, and dragging the borderless window.
#include "report_export/matrix/progress.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

namespace quarnel::test {
namespace {

TEST(ProgressTest, StartsAsItsCallerAsks) {
  TjqProgress progress;
  EXPECT_EQ(progress.ClientWidth(), 323);
  EXPECT_EQ(progress.ClientHeight(), 109);
  EXPECT_EQ(progress.BorderStyle(), bsNone);
  progress.Execute(11, QStringLiteral("Prepare export"), false, true);
  EXPECT_TRUE(progress.Visible());
  EXPECT_FALSE(progress.IsModal());
  EXPECT_FALSE(progress.CancelBtn->isVisible());
  EXPECT_TRUE(progress.Bar->isVisible());
  EXPECT_EQ(progress.LMessage->text(), QStringLiteral("Prepare export"));
  EXPECT_EQ(progress.LMessage->y(), 15);
  EXPECT_EQ(progress.Bar->maximum(), 11);
  for (int i = 0; i < 3; ++i) progress.Tick();
  EXPECT_EQ(progress.Position, 3);
  EXPECT_EQ(progress.Bar->value(), 3);

  // A restart resets the position and hides the bar: the message moves down.
  progress.Execute(5, QStringLiteral("Progress columns"), true, false);
  EXPECT_EQ(progress.Position, 0);
  EXPECT_FALSE(progress.Bar->isVisible());
  EXPECT_FALSE(progress.ShowBar);
  EXPECT_EQ(progress.LMessage->y(), 35);
  EXPECT_TRUE(progress.CancelBtn->isVisible());
}

TEST(ProgressTest, CancelOrEscapeStopsTheCallersLoopAndHidesTheWindow) {
  struct Row {
    const char* name;
    std::function<void(TjqProgress&)> user;
  };
  const Row rows[] = {
      {"Cancel clicked", [](TjqProgress& p) { QTest::mouseClick(p.CancelBtn, Qt::LeftButton); }},
      {"Escape pressed", [](TjqProgress& p) { QTest::keyClick(&p, Qt::Key_Escape); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TjqProgress progress;
    progress.Execute(1000, QStringLiteral("Please wait"), true, true);
    // The user acts while the caller's loop runs; the loop sees it at its next test.
    QTimer::singleShot(0, &progress, [&] { row.user(progress); });
    int steps = 0;
    while (!progress.Terminated && steps < 1000) {
      progress.Tick();
      ++steps;
    }
    EXPECT_TRUE(progress.Terminated);
    EXPECT_LT(steps, 1000);
    EXPECT_FALSE(progress.Visible());
    // Execute clears the flag for the next phase.
    progress.Execute(10, QStringLiteral("Progress styles"), true, true);
    EXPECT_FALSE(progress.Terminated);
  }
}

TEST(ProgressTest, QueuedEventRunsDuringATickLoop) {
  TjqProgress progress;
  progress.Execute(10, QStringLiteral("Exporting pages"), true, true);
  int ranAtStep = -1;
  int step = 0;
  QTimer::singleShot(0, &progress, [&] { ranAtStep = step; });
  for (step = 0; step < 10; ++step) progress.Tick();
  EXPECT_EQ(ranAtStep, 0);
}

// A loop that steps once a row advances: every step counts, events are processed at the first
// step after Execute and then every few milliseconds, so a click on Cancel still stops it.
TEST(ProgressTest, AdvanceCountsEveryStepAndSeesCancelAtTheFirst) {
  TjqProgress progress;
  progress.Execute(1000, QStringLiteral("Progress objects"), true, true);
  for (int step = 0; step < 1000; ++step) progress.Advance();
  EXPECT_EQ(progress.Position, 1000);

  progress.Execute(100000, QStringLiteral("Progress objects"), true, true);
  int ranAtStep = -1;
  int step = 0;
  QTimer::singleShot(0, &progress, [&] {
    ranAtStep = step;
    QTest::mouseClick(progress.CancelBtn, Qt::LeftButton);
  });
  for (step = 0; step < 100000 && !progress.Terminated; ++step) progress.Advance();
  EXPECT_EQ(ranAtStep, 0);
  EXPECT_TRUE(progress.Terminated);
  EXPECT_EQ(progress.Position, step);
}

TEST(ProgressTest, BodyDragsTheWindow) {
  TjqProgress progress;
  progress.Execute(10, QStringLiteral("Please wait"), false, true);
  const QPoint before = progress.pos();
  QTest::mousePress(progress.LMessage, Qt::LeftButton, {}, QPoint(5, 5));
  QMouseEvent move(QEvent::MouseMove,
                   QPointF(progress.mapFromGlobal(progress.LMessage->mapToGlobal(QPoint(35, 25)))),
                   QPointF(progress.LMessage->mapToGlobal(QPoint(35, 25))), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&progress, &move);
  QTest::mouseRelease(progress.LMessage, Qt::LeftButton, {}, QPoint(35, 25));
  EXPECT_EQ(progress.pos(), before + QPoint(30, 20));
}

}  // namespace
}  // namespace quarnel::test
