#pragma once
// Designer windows on a real X server: the test program's private Xvfb, the test executable run
// again as a child on the xcb platform, and xdotool as the user. The child shows its windows and
// answers the parent's questions, one per input line, on its standard output; the parent moves
// the mouse and types.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <iostream>
#include <memory>
#include <utility>

#include "designer/designer_form.h"
#include "designer/memo_form.h"
#include "tests/common/xvfb.h"

namespace quarnel::test {

// A point in screen coordinates as xdotool takes it: "x y".
inline QString ScreenPoint(QPoint at) { return QStringLiteral("%1 %2").arg(at.x()).arg(at.y()); }
inline QString Center(QWidget* w) { return ScreenPoint(w->mapToGlobal(w->rect().center())); }

// The shown top-level window of the class, if any.
template <class T>
T* ShownWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* found = dynamic_cast<T*>(w); found && found->isVisible()) return found;
  return nullptr;
}

// The designer shown where the window tests expect it, as the current designer; answers
// whether it came up.
[[nodiscard]] inline bool ShowDesigner(TjqDesignerForm& form) {
  jqCurrentDesigner = &form;
  form.setGeometry(40, 40, 1000, 760);
  form.show();
  return QTest::qWaitForWindowExposed(&form);
}

// Answers start with "@": the test framework writes to the same output.
inline void Say(const QString& text) { std::cout << '@' << text.toStdString() << std::endl; }

// Closes every memo editor that is open, as Cancel would; whether one was.
inline bool CancelOpenTextEditors() {
  bool open = false;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* editor = qobject_cast<TjqTextEditorBase*>(w);
    if (editor && editor->isVisible()) {
      open = true;
      editor->SetModalResult(mrCancel);
    }
  }
  return open;
}

// Runs then after `hops` turns of the event loop: what a turn delivers (the window system's
// queued input, posted events, a modal loop's end) is done by then. A modal window opened
// meanwhile runs the loop on, so this never waits for that window to close.
inline void AfterTurns(int hops, const std::function<void()>& then) {
  if (hops == 0) {
    then();
    return;
  }
  QTimer::singleShot(0, qApp, [hops, then] { AfterTurns(hops - 1, then); });
}

// The child's answer to "sync": "synced" once everything the X server had for it when asked
// (the input xdotool sent) is done, and what that did has reached the server and come back (a
// window shown is mapped and has the keyboard). A property of a window of its own is changed on
// the program's connection to the server; the server's notice of that change comes after every
// event it queued before, and the change goes after every request the program made before. Two
// rounds: what the events of the first made the program ask (the keyboard for a window just
// mapped) is answered before the second's notice.
class TXSyncMarker : public QAbstractNativeEventFilter {
 public:
  TXSyncMarker() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    connection_ = x11 ? x11->connection() : nullptr;
    if (!connection_) return;
    window_ = xcb_generate_id(connection_);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, -10, -10, 1, 1,
                      0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_flush(connection_);
    qApp->installNativeEventFilter(this);
  }
  ~TXSyncMarker() override {
    if (!connection_) return;
    qApp->removeNativeEventFilter(this);
    xcb_destroy_window(connection_, window_);
    xcb_flush(connection_);
  }

  // Calls done once synced.
  void Sync(std::function<void()> done) {
    done_ = std::move(done);
    rounds_ = 2;
    Round();
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* notice = static_cast<const xcb_property_notify_event_t*>(message);
    if (notice->window != window_) return false;
    if (++seen_ == sent_) Round();
    return true;
  }

 private:
  // A few turns of the event loop (the input queued before the notice is delivered, the
  // program's own work posted meanwhile is done), then the next round or done.
  void Round() {
    AfterTurns(2, [this] {
      if (!connection_ || rounds_ == 0) {
        if (done_) std::exchange(done_, nullptr)();
        return;
      }
      --rounds_;
      const uint32_t mark = ++sent_;
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME,
                          XCB_ATOM_CARDINAL, 32, 1, &mark);
      xcb_flush(connection_);
    });
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = 0;
  uint32_t sent_ = 0, seen_ = 0;
  int rounds_ = 0;
  std::function<void()> done_;
};

// The child's side: says "ready", then answers every question line until "quit" or the end of
// its input. "sync" is answered here for every child (see TXSyncMarker).
inline void AnswerQuestions(const std::function<void(const QString&)>& answer) {
  QEventLoop loop;
  TXSyncMarker marker;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &loop, [&] {
    char line[256];
    const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
    if (n <= 0) {
      loop.quit();
      return;
    }
    line[n] = 0;
    for (const QString& question :
         QString::fromLatin1(line).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      if (question == QLatin1String("quit")) {
        loop.quit();
        return;
      }
      if (question.trimmed() == QLatin1String("sync")) {
        marker.Sync([] { Say(QStringLiteral("synced")); });
        continue;
      }
      answer(question.trimmed());
    }
  });
  Say(QStringLiteral("ready"));
  loop.exec();
}

// The parent's side.
class X11Session {
 public:
  // A generous bound for one step on a loaded machine (ms).
  static constexpr int kBound = 30000;

  virtual ~X11Session() {
    if (child.state() != QProcess::NotRunning) {
      child.write("quit\n");
      if (!child.waitForFinished(5000)) child.kill();
    }
    user_.reset();
  }

  // The test program's Xvfb (see SharedXvfb): the server resets as the previous test's child
  // and xdotool leave it, so each test meets a fresh one.
  void StartServer() {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        << "Xvfb is missing: install the package xvfb";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool is missing: install the package xdotool";
    display = SharedXvfb(QStringLiteral("1600x1000x24"));
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";
    user_ = std::make_unique<TXdotool>(display);
  }

  // This executable again, running only test (the child's part, chosen by childVariable).
  // A child that starts a server of its own before it is ready takes longer: readyWait (ms).
  void StartChild(const char* childVariable, const QString& test, int readyWait = kBound) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QUARNEL_TEST_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + test});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_EQ(Read(readyWait), QStringLiteral("ready"));
    // The windows it showed and placed are where it says, and the keyboard is where it put it.
    ASSERT_TRUE(Sync());
  }

  // Ends the child as the suite ends a program: it must exit cleanly, sanitizer checks included.
  // xdotool leaves with it, so that the server resets before the next child comes.
  void Finish() {
    child.write("quit\n");
    const bool ended = child.waitForFinished(60000);
    if (user_) user_->End();
    ASSERT_TRUE(ended);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
  }

  QString Ask(const QString& question) {
    child.write(question.toLatin1() + '\n');
    return Read();
  }
  QString Ask(const char* question) { return Ask(QString::fromLatin1(question)); }
  // Asks again while the child answers "none": a window a click opens can take seconds to show
  // on a loaded machine.
  // Then until the child has taken what showing it made the X server do (see Sync).
  QString AskShown(const char* question) {
    const QString answer = AskUntil(question, [](const QString& a) { return a != u"none"; });
    Sync();
    return answer;
  }
  // Asks again until the answer is accepted or kBound passes; the last answer.
  QString AskUntil(const char* question, const std::function<bool(const QString&)>& accepted) {
    QElapsedTimer clock;
    clock.start();
    QString answer = Ask(question);
    while (!accepted(answer) && clock.elapsed() < kBound) {
      QThread::msleep(20);
      answer = Ask(question);
    }
    return answer;
  }

  // Waits until the child has done everything the X server had for it (see TXSyncMarker).
  virtual bool Sync() { return Ask("sync") == u"synced"; }

  // The xdotool command with input on its standard input (a secret never goes on a command
  // line), then until the child has taken what it sent; false when it failed.
  bool Run(const QStringList& args, const QByteArray& input = {}) {
    if (user_ == nullptr) user_ = std::make_unique<TXdotool>(display);
    if (!user_->Run(args, input, kBound)) {
      std::cout << user_->Error().toStdString();
      return false;
    }
    if (child.state() == QProcess::NotRunning) return true;
    if (!Sync()) {
      std::cout << "the child did not take the input of xdotool " << args.join(u' ').toStdString()
                << std::endl;
      return false;
    }
    return true;
  }
  void Do(const QStringList& args) { ASSERT_TRUE(Run(args)) << args.join(u' ').toStdString(); }
  void MoveTo(const QString& at) {
    const QStringList xy = at.split(QLatin1Char(' '));
    ASSERT_EQ(xy.size(), 2) << at.toStdString();
    Do({QStringLiteral("mousemove"), xy[0], xy[1]});
  }
  // One xdotool run for both: the pointer is there before the press.
  void ClickAt(const QString& at, int button = 1) {
    const QStringList xy = at.split(QLatin1Char(' '));
    ASSERT_EQ(xy.size(), 2) << at.toStdString();
    Do({QStringLiteral("mousemove"), xy[0], xy[1], QStringLiteral("click"),
        QString::number(button)});
  }
  // A press at from, a move in steps to to, and the release there.
  void DragFromTo(const QString& from, const QString& to) {
    const QStringList a = from.split(QLatin1Char(' ')), b = to.split(QLatin1Char(' '));
    ASSERT_EQ(a.size(), 2);
    ASSERT_EQ(b.size(), 2);
    MoveTo(from);
    Do({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 4; ++step) {
      const int x = a[0].toInt() + (b[0].toInt() - a[0].toInt()) * step / 4;
      const int y = a[1].toInt() + (b[1].toInt() - a[1].toInt()) * step / 4;
      Do({QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
    }
    Do({QStringLiteral("mouseup"), QStringLiteral("1")});
  }
  void Key(const QString& keys) { Do({QStringLiteral("key"), keys}); }
  void Type(const QString& text) { Do({QStringLiteral("type"), text}); }

  QProcess child;
  QString display;

 private:
  std::unique_ptr<TXdotool> user_;  // the user's hands, for the present child
  QString Read(int wait = kBound) {
    for (;;) {
      while (!child.canReadLine()) {
        if (!child.waitForReadyRead(wait)) return QStringLiteral("(no answer)");
      }
      const QString line = QString::fromUtf8(child.readLine()).trimmed();
      if (line.startsWith(QLatin1Char('@'))) return line.mid(1);
    }
  }
};

}  // namespace quarnel::test
