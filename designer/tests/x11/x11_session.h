#pragma once
// Designer windows on a real X server: a private Xvfb, the test executable run again as a child
// on the xcb platform, and xdotool as the user. The child shows its windows and answers the
// parent's questions, one per input line, on its standard output; the parent moves the mouse
// and types.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <functional>
#include <iostream>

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

// The child's side: says "ready", then answers every question line until "quit" or the end of
// its input.
inline void AnswerQuestions(const std::function<void(const QString&)>& answer) {
  QEventLoop loop;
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
      answer(question.trimmed());
    }
  });
  Say(QStringLiteral("ready"));
  loop.exec();
}

// The parent's side.
class X11Session {
 public:
  ~X11Session() {
    if (child.state() != QProcess::NotRunning) {
      child.write("quit\n");
      if (!child.waitForFinished(5000)) child.kill();
    }
    if (server.state() != QProcess::NotRunning) {
      server.terminate();
      if (!server.waitForFinished(5000)) server.kill();
    }
  }

  // Xvfb on a display number it picks itself, in its own scratch folder.
  void StartServer() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb is missing: install the package xvfb";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool is missing: install the package xdotool";
    server.setWorkingDirectory(scratch.path());
    display = quarnel::test::StartXvfb(server, QStringLiteral("1600x1000x24"));
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";
  }

  // This executable again, running only test (the child's part, chosen by childVariable).
  // A child that starts a server of its own before it is ready takes longer: readyWait (ms).
  void StartChild(const char* childVariable, const QString& test, int readyWait = 20000) {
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
  }

  // Ends the child as the suite ends a program: it must exit cleanly, sanitizer checks included.
  void Finish() {
    child.write("quit\n");
    ASSERT_TRUE(child.waitForFinished(60000));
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
  QString AskShown(const char* question) {
    QString answer = Ask(question);
    for (int i = 0; i < 120 && answer == u"none"; ++i) {
      QThread::msleep(250);
      answer = Ask(question);
    }
    return answer;
  }

  // The xdotool command with input on its standard input (a secret never goes on a command
  // line), then a moment for the window system to deliver it; false when it failed.
  bool Run(const QStringList& args, const QByteArray& input = {}) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), args);
    if (!input.isEmpty()) tool.write(input);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0) {
      std::cout << tool.readAllStandardError().toStdString();
      return false;
    }
    QThread::msleep(300);
    return true;
  }
  void Do(const QStringList& args) { ASSERT_TRUE(Run(args)) << args.join(u' ').toStdString(); }
  void MoveTo(const QString& at) {
    const QStringList xy = at.split(QLatin1Char(' '));
    ASSERT_EQ(xy.size(), 2) << at.toStdString();
    Do({QStringLiteral("mousemove"), xy[0], xy[1]});
  }
  void ClickAt(const QString& at, int button = 1) {
    MoveTo(at);
    Do({QStringLiteral("click"), QString::number(button)});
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

  QTemporaryDir scratch;
  QProcess server;
  QProcess child;
  QString display;

 private:
  QString Read(int wait = 20000) {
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
