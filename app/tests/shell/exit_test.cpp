// The program ends when the user leaves it. The real program on a private X server: "Выход"
// clicked with xdotool, and the close box asked for as a window manager asks for it
// (WM_DELETE_WINDOW), also while the preview it opened at start is open; the process must end
// with status 0 and its settings written. With the designer open the program asks about unsaved changes first:
// that run drives the program's own start-up code in a child process of this test.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <memory>
#include <string>

#include "app/main_form.h"
#include "app/reports_form.h"
#include "app/startup.h"
#include "app/tests/shell/x_server.h"
#include "designer/designer_form.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/preview/preview_form.h"
#include "engine/views/memo_view.h"
#include "platform/ui/application.h"
#include "platform/ui/scripted_ui_service.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

// A report of one text, which builds without any database.
QString PlainReport(const QString& folder) {
  TComponent owner;
  auto* report = new TjqReport(&owner);
  jqCurReport = report;
  TjqPage* page = report->Pages->Pages(report->Pages->Add());
  auto memo = std::make_unique<TjqMemoView>();
  memo->Name = QStringLiteral("Memo1");
  memo->SetBounds(20, 20, 200, 20);
  memo->Memo.Add(QStringLiteral("Привет"));
  page->Add(std::move(memo));
  const QString file = folder + QStringLiteral("/plain.jqf");
  report->SaveToFile(file);
  jqCurReport = nullptr;
  return file;
}

// Every settings file of a folder, as one text.
QString SettingsText(const QString& folder) {
  QString text;
  QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) text += QString::fromUtf8(FileBytes(files.next()));
  return text;
}

TEST(ProgramEnd, LeavingTheMainWindowEndsTheProgram) {
  TXServer x;
  ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb and xdotool are needed: packages xvfb, xdotool";
  const QString folder = scratchDir();
  const QString report = PlainReport(folder);
  enum Way { kExitButton, kCloseBox };
  const struct Row {
    const char* name;
    Way way;
    bool preview;
  } rows[] = {{"Выход", kExitButton, false},
              {"close box", kCloseBox, false},
              // The preview is modal: "Выход" cannot be reached, the close box can.
              {"close box with a preview open", kCloseBox, true}};
  int run = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString config = folder + QStringLiteral("/config%1").arg(++run);
    QProcess program;
    x.StartProgram(program, config, row.preview ? QStringList{report} : QStringList{});
    ASSERT_TRUE(program.waitForStarted(30000));
    const quint32 main = x.Window(QStringLiteral("Quarnel"));
    ASSERT_NE(main, 0u);
    if (row.preview) {
      ASSERT_NE(x.Window(QStringLiteral("Предварительный просмотр")), 0u);
    }
    // A click or a close request in a window's first instant is now and then lost on this X
    // server, and on a loaded machine the preview can show before its loop takes events: a user
    // whose click brought nothing clicks again a second later.
    QElapsedTimer clock;
    clock.start();
    bool ended = false;
    while (!ended && clock.elapsed() < 60000) {
      if (x.Windows(QStringLiteral("Quarnel")).isEmpty()) {
        // Going: nothing to click any more.
      } else if (row.way == kExitButton) {
        // "Выход" is the last button of the window's right column.
        x.ClickFromCorner(main, 50, 22);
      } else {
        x.AskToClose(main);
      }
      ended = program.waitForFinished(1000);
    }
    if (!ended) program.kill();
    ASSERT_TRUE(ended) << "the program still runs";
    program.waitForFinished(5000);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // The folder it listed is stored for the next start.
    EXPECT_TRUE(SettingsText(config).contains(QStringLiteral("CurDir")));
  }
}

// The designer asks about its unsaved changes when the main window closes while it is open:
// "Отмена" keeps the program running, "Нет" lets it end. Run in a process of its own, since
// ending the program ends every event loop of the process.
TEST(ProgramEnd, TheDesignerAsksBeforeTheProgramEnds) {
  if (qEnvironmentVariableIsEmpty("QUARNEL_END_CHILD")) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUARNEL_END_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.setWorkingDirectory(QCoreApplication::applicationDirPath());
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ProgramEnd.TheDesignerAsksBeforeTheProgramEnds")});
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    return;
  }

  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  const QString folder = scratchDir();
  PlainReport(folder);
  TQuarnelApplication app;
  int step = 0;
  bool askedTwice = false;
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [&] {
    auto* designer = qobject_cast<TjqDesignerForm*>(QApplication::activeModalWidget());
    if (step == 0 && fMain && fMain->isVisible() && fMain->eFile->topLevelItemCount() > 0) {
      // The listed report opened in the designer.
      step = 1;
      for (int i = 0; i < fMain->eFile->topLevelItemCount(); ++i)
        if (fMain->eFile->topLevelItem(i)->text(0) == QStringLiteral("plain.jqf")) {
          fMain->eFile->setCurrentItem(fMain->eFile->topLevelItem(i));
          fMain->eFile->topLevelItem(i)->setSelected(true);
        }
      QTimer::singleShot(0, fMain->bDesign, &QPushButton::click);
    } else if (step == 1 && designer) {
      step = 2;
      designer->SetModified(true);
      ui.Queue(TUiAnswer::Button(IDCANCEL));
      fMain->Close();
      // Refused: the designer and the program go on.
      EXPECT_EQ(QApplication::activeModalWidget(), designer);
      EXPECT_FALSE(Application().Terminated());
      ui.Queue(TUiAnswer::Button(IDNO));
      fMain->Close();
      askedTwice = ui.Calls().size() >= 2;
      timer->stop();
    }
  });
  timer->start(20);
  // Started on the folder: it is listed, nothing is previewed.
  EXPECT_EQ(app.Run(folder), 0);
  EXPECT_EQ(step, 2);
  EXPECT_TRUE(askedTwice);
  for (const TUiCall& call : ui.Calls()) {
    EXPECT_EQ(call.Kind, ucMessageBox);
    EXPECT_TRUE(call.Text.startsWith(QStringLiteral("Сохранить изменения"))) << call.Text.toStdString();
  }
}

}  // namespace
}  // namespace quarnel::test
