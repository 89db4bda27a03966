// The designer's tool windows on a real X server: a private Xvfb, this executable run again as
// a child on the xcb platform, and xdotool as the user. The child shows the designer and answers
// the parent's questions on its standard output; the parent moves the mouse and types.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <string>

#include "designer/color_selector.h"
#include "designer/combo_box.h"
#include "designer/insp_form.h"
#include "designer/memo_form.h"
#include "designer/speed_button.h"
#include "designer/tests/designer_test_support.h"
#include "tests/common/xvfb.h"

namespace quarnel::test {
namespace {

const char* const kChildVariable = "QUARNEL_X11_CHILD";

QString Center(QWidget* w) {
  const QPoint at = w->mapToGlobal(w->rect().center());
  return QStringLiteral("%1 %2").arg(at.x()).arg(at.y());
}

int RowOf(TjqInspForm* insp, const QString& name) {
  for (int i = 0; i < insp->RowCount(); ++i) {
    if (insp->RowName(i) == name) return i;
  }
  return -1;
}

// ---- the child: the designer on the X server, answering one question per input line

class X11Child : public DesignerTestBase {
 public:
  void Run() {
    report.Pages->Add();
    memo = AddMemo(report.Pages->Pages(0), QStringLiteral("Memo1"), 20, 20, 120, 20);
    form = std::make_unique<TjqDesignerForm>(true);
    jqCurrentDesigner = form.get();
    form->setGeometry(40, 40, 900, 640);
    form->show();
    QTest::qWaitForWindowExposed(form.get());
    memo->Selected = 1;
    jqSelectedCount = 1;
    form->SelectionChanged();
    insp = form->InspForm;
    insp->move(980, 60);
    QTest::qWaitForWindowExposed(insp);
    QTest::qWait(300);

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
        Answer(question.trimmed());
      }
    });
    Say(QStringLiteral("ready"));
    loop.exec();
    form.reset();
    jqCurrentDesigner = nullptr;
  }

 private:
  void TestBody() override {}

  // A point of the design surface in screen coordinates.
  QString At(QPoint onSurface) const {
    const QPoint at = form->Surface->mapToGlobal(onSurface);
    return QStringLiteral("%1 %2").arg(at.x()).arg(at.y());
  }

  // Answers start with "@": the test framework writes to the same output.
  static void Say(const QString& text) { std::cout << '@' << text.toStdString() << std::endl; }

  void Answer(const QString& question) {
    if (question == QLatin1String("edit")) {
      insp->SelectRow(RowOf(insp, QStringLiteral("FrameWidth")));
      Say(Center(insp->Edit1));
    } else if (question == QLatin1String("away")) {
      // A point of the designer window away from the page and the tool windows.
      Say(Center(form->StatusBar1));
    } else if (question == QLatin1String("framewidth")) {
      Say(QString::number(double(memo->FrameWidth)));
    } else if (question == QLatin1String("colorrow")) {
      insp->SelectRow(RowOf(insp, QStringLiteral("FillColor")));
      Say(Center(insp->ComboBtn));
    } else if (question == QLatin1String("popup")) {
      // Shown, and its right and top edges against where the property window places it: the
      // list ends at the grid's right edge and starts under the value.
      QWidget* list = insp->PopupList;
      const int right = insp->mapToGlobal(QPoint(insp->PaintWidth + 2, 0)).x();
      const int top = insp->Edit1->mapToGlobal(QPoint(0, insp->Edit1->height())).y();
      Say(QStringLiteral("%1 %2 %3")
              .arg(list->isVisible())
              .arg(list->geometry().x() + list->geometry().width() - right)
              .arg(list->geometry().y() - top));
    } else if (question == QLatin1String("fontbox")) {
      TjqFontComboBox* box = form->C2;
      Say(QStringLiteral("%1 %2")
              .arg(box->mapToGlobal(QPoint(box->width() - 5, box->height() / 2)).x())
              .arg(box->mapToGlobal(QPoint(box->width() - 5, box->height() / 2)).y()));
    } else if (question == QLatin1String("preview")) {
      TjqFontComboBox* box = form->C2;
      QWidget* preview = box->FontPreview.get();
      const QPoint corner = box->mapToGlobal(QPoint(box->width(), box->height()));
      Say(QStringLiteral("%1 %2 %3")
              .arg(preview && preview->isVisible())
              .arg(preview ? preview->geometry().x() - corner.x() : -1)
              .arg(preview ? preview->geometry().y() - corner.y() : -1));
    } else if (question == QLatin1String("memo")) {
      Say(At(QPoint(memo->Left + 60, memo->Top + 10)));
    } else if (question == QLatin1String("blank")) {
      Say(At(QPoint(400, 300)));
    } else if (question == QLatin1String("selected")) {
      int marked = 0;
      for (TjqView* v : report.Pages->Pages(0)->ObjectPointers()) marked += v->Selected ? 1 : 0;
      Say(QStringLiteral("%1 %2").arg(jqSelectedCount).arg(marked));
    } else if (question == QLatin1String("editor")) {
      // The memo editor that a double click opened, closed as Cancel would.
      bool open = false;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* editor = qobject_cast<TjqTextEditorBase*>(w);
        if (editor && editor->isVisible()) {
          open = true;
          editor->SetModalResult(mrCancel);
        }
      }
      Say(QString::number(open));
    } else {
      Say(QStringLiteral("unknown"));
    }
  }

  std::unique_ptr<TjqDesignerForm> form;
  TjqInspForm* insp = nullptr;
  TjqMemoView* memo = nullptr;
};

// ---- the parent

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

  void StartChild() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QUARNEL_TEST_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=X11Test.ToolWindows")});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_EQ(Read(), QStringLiteral("ready"));
  }

  // Ends the child as the suite ends a program: it must exit cleanly, sanitizer checks included.
  void Finish() {
    child.write("quit\n");
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
  }

  QString Ask(const char* question) {
    child.write(QByteArray(question) + '\n');
    return Read();
  }

  // The xdotool command, then a moment for the window system to deliver it.
  void Do(const QStringList& args) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(tool.waitForFinished(10000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    QThread::msleep(300);
  }
  void ClickAt(const QString& at) {
    const QStringList xy = at.split(QLatin1Char(' '));
    ASSERT_EQ(xy.size(), 2) << at.toStdString();
    Do({QStringLiteral("mousemove"), xy[0], xy[1]});
    Do({QStringLiteral("click"), QStringLiteral("1")});
  }

  QTemporaryDir scratch;
  QProcess server;
  QProcess child;
  QString display;

 private:
  QString Read() {
    for (;;) {
      while (!child.canReadLine()) {
        if (!child.waitForReadyRead(20000)) return QStringLiteral("(no answer)");
      }
      const QString line = QString::fromLatin1(child.readLine()).trimmed();
      if (line.startsWith(QLatin1Char('@'))) return line.mid(1);
    }
  }
};

TEST(X11Test, ToolWindows) {
  if (qEnvironmentVariableIsSet(kChildVariable)) {
    X11Child child;
    child.Run();
    return;
  }
  X11Session x;
  ASSERT_NO_FATAL_FAILURE(x.StartServer());
  ASSERT_NO_FATAL_FAILURE(x.StartChild());

  // A value typed into the property window is committed when the designer is clicked.
  const QString edit = x.Ask("edit");
  x.ClickAt(edit);
  x.Do({QStringLiteral("key"), QStringLiteral("ctrl+a")});
  x.Do({QStringLiteral("type"), QStringLiteral("3")});
  EXPECT_EQ(x.Ask("framewidth"), QStringLiteral("1"));
  x.ClickAt(x.Ask("away"));
  EXPECT_EQ(x.Ask("framewidth"), QStringLiteral("3"));

  // The colour list opens under the value and closes on a click outside it.
  x.ClickAt(x.Ask("colorrow"));
  EXPECT_EQ(x.Ask("popup"), QStringLiteral("1 0 0"));
  x.ClickAt(x.Ask("away"));
  EXPECT_TRUE(x.Ask("popup").startsWith(QLatin1Char('0')));

  // The font list shows its preview at the box's lower right corner and both close on a click
  // outside.
  x.ClickAt(x.Ask("fontbox"));
  EXPECT_EQ(x.Ask("preview"), QStringLiteral("1 0 0"));
  x.ClickAt(x.Ask("away"));
  EXPECT_TRUE(x.Ask("preview").startsWith(QLatin1Char('0')));

  // A double click on the memo opens its editor; once it is closed the next click on the page
  // reaches the page: nothing stays selected.
  const QStringList memo = x.Ask("memo").split(QLatin1Char(' '));
  ASSERT_EQ(memo.size(), 2);
  x.Do({QStringLiteral("mousemove"), memo[0], memo[1]});
  x.Do({QStringLiteral("click"), QStringLiteral("1")});
  EXPECT_EQ(x.Ask("selected"), QStringLiteral("1 1"));
  x.Do({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
        QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
  EXPECT_EQ(x.Ask("editor"), QStringLiteral("1"));
  QThread::msleep(300);
  x.ClickAt(x.Ask("blank"));
  EXPECT_EQ(x.Ask("selected"), QStringLiteral("0 0"));
  x.ClickAt(x.Ask("memo"));
  EXPECT_EQ(x.Ask("selected"), QStringLiteral("1 1"));
  x.Finish();
}

}  // namespace
}  // namespace quarnel::test
