#include "components/window_hook.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "components/tests/library_environment.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/scripted_ui_service.h"

namespace quarnel {
namespace {

const QEvent::Type kPing = static_cast<QEvent::Type>(QEvent::registerEventType());

// A widget that logs its own handling of the test event.
class TLogged final : public QWidget {
 public:
  explicit TLogged(QStringList* log) : log_(log) {}

 protected:
  bool event(QEvent* e) override {
    if (e->type() == kPing) {
      *log_ << QStringLiteral("widget");
      return true;
    }
    return QWidget::event(e);
  }

 private:
  QStringList* log_;
};

// Logs the test event it sees and lets a test decide what else happens.
class TLogFilter final : public QObject {
 public:
  explicit TLogFilter(QStringList* log) : log_(log) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == kPing) *log_ << QStringLiteral("filter");
    return false;
  }

 private:
  QStringList* log_;
};

class WindowHookTest : public testing::Test {
 protected:
  // Releases left behind by earlier tests.
  void SetUp() override { QCoreApplication::sendPostedEvents(); }

  // A hook component that logs under its name; swallow makes its before-handler set handled.
  TKzWindowHook* Hook(const QString& name, QWidget* control, bool swallow = false) {
    auto* hook = new TKzWindowHook(&owner);
    hook->SetName(name);
    hook->BeforeMessage = [this, name, swallow](TObject*, TMessage& msg, bool& handled) {
      if (msg.Msg != kPing) return;
      log << name + QStringLiteral(".before");
      handled = swallow;
    };
    hook->AfterMessage = [this, name](TObject*, TMessage& msg, bool&) {
      if (msg.Msg == kPing) log << name + QStringLiteral(".after:") + QString::number(msg.Result);
    };
    hook->SetWinControl(control);
    return hook;
  }
  void Ping(QWidget* widget) {
    QEvent ping(kPing);
    QCoreApplication::sendEvent(widget, &ping);
  }
  static int ControlHooks() {
    THookList* list = THookList::Instance(false);
    return list != nullptr ? list->Count() : 0;
  }

  TScriptedUiService ui;
  TUiServiceScope scope{ui};
  QStringList log;
  TComponent owner;
  TLogged widget{&log};
};

TEST_F(WindowHookTest, LastRegisteredFirstAndAfterTheWidget) {
  Hook(QStringLiteral("A"), &widget);
  Hook(QStringLiteral("B"), &widget);
  EXPECT_EQ(ControlHooks(), 1);  // one control hook shared by both
  Ping(&widget);
  EXPECT_EQ(log, QStringList({"B.before", "A.before", "widget", "B.after:1", "A.after:1"}));
}

TEST_F(WindowHookTest, HandledBeforeSwallowsTheEvent) {
  Hook(QStringLiteral("A"), &widget);
  Hook(QStringLiteral("B"), &widget, true);
  Ping(&widget);
  EXPECT_EQ(log, QStringList({"B.before"}));
}

TEST_F(WindowHookTest, AHandlersExceptionIsShownAndTheVisitGoesOn) {
  Hook(QStringLiteral("A"), &widget);
  TKzWindowHook* b = Hook(QStringLiteral("B"), &widget);
  b->BeforeMessage = [](TObject*, TMessage& msg, bool&) {
    if (msg.Msg == kPing) throw EInvalidOperation(QStringLiteral("Hook failed"));
  };
  Ping(&widget);
  EXPECT_EQ(log, QStringList({"A.before", "widget", "B.after:1", "A.after:1"}));
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("Hook failed."));
}

TEST_F(WindowHookTest, ALaterFilterSurvivesUnregistering) {
  TKzWindowHook* a = Hook(QStringLiteral("A"), &widget);
  TLogFilter later(&log);
  widget.installEventFilter(&later);
  Ping(&widget);
  EXPECT_EQ(log, QStringList({"filter", "A.before", "widget", "A.after:1"}));
  log.clear();
  a->SetActive(false);
  EXPECT_EQ(a->WinControl(), &widget);  // still wanted, no longer registered
  Ping(&widget);
  EXPECT_EQ(log, QStringList({"filter", "widget"}));
  log.clear();
  // Registered again, the hook comes after the filter and runs the widget's handling itself.
  a->SetActive(true);
  Ping(&widget);
  EXPECT_EQ(log, QStringList({"A.before", "widget", "A.after:1"}));
}

TEST_F(WindowHookTest, MovingToAnotherControlReleasesTheOldControlHook) {
  TKzWindowHook* a = Hook(QStringLiteral("A"), &widget);
  TLogged other(&log);
  a->SetWinControl(&other);
  EXPECT_EQ(ControlHooks(), 2);  // the old one goes through a posted release
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(ControlHooks(), 1);
  Ping(&widget);
  Ping(&other);
  EXPECT_EQ(log, QStringList({"widget", "A.before", "widget", "A.after:1"}));
}

TEST_F(WindowHookTest, DestructionCannotBeSwallowed) {
  auto* doomed = new TLogged(&log);
  QPointer<QWidget> alive(doomed);
  TKzWindowHook* a = Hook(QStringLiteral("A"), doomed, true);
  a->BeforeMessage = [](TObject*, TMessage&, bool& handled) { handled = true; };
  doomed->deleteLater();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
  EXPECT_EQ(a->WinControl(), nullptr);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(ControlHooks(), 0);
}

TEST_F(WindowHookTest, SizeLimitsAnswerTheQuery) {
  QWidget window;
  window.resize(200, 100);
  window.show();
  const QSize extra = window.frameGeometry().size() - window.size();
  TKzWindowHook* a = Hook(QStringLiteral("A"), &window);
  a->AfterMessage = [](TObject*, TMessage& msg, bool&) {
    if (msg.Msg != TMinMaxQuery::Kind()) return;
    static_cast<TMinMaxQuery*>(msg.Event)->Info.MinTrackSize = TPoint(150, 80);
  };
  RequeryMinMaxInfo(&window);
  EXPECT_EQ(window.minimumSize(), QSize(150 - extra.width(), 80 - extra.height()));
  EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  delete a;  // the window gets its own limits back
  EXPECT_EQ(window.minimumSize(), QSize(0, 0));
}

}  // namespace
}  // namespace quarnel
