// Leaving a long build: the real program on a private X server previews a report of many rows,
// and while its progress window shows, a close box is asked for as a window manager asks for it.
// The progress window's close box acts as its Cancel (the program stays, as Cancel leaves it);
// the main window's asks whether to stop and, answered "Да", the build stops and the program
// ends, where the build used to run to its end first.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <memory>

#include "app/tests/dialog_query_report.h"
#include "app/tests/shell/x_server.h"
#include "engine/model/globals.h"
#include "platform/db/bde/database.h"
#include "report_data/bde/bde_adapters.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

// A master band over a table of rows that takes far longer to build than the test waits.
QString LongReport(const QString& folder) {
  const QString database = folder + QStringLiteral("/rows.db");
  CreateDatabaseFromScript(
      database, QStringLiteral("CREATE TABLE rows AS WITH RECURSIVE n(id) AS (SELECT 1 UNION ALL "
                               "SELECT id + 1 FROM n WHERE id < 1000000) SELECT id FROM n;"));
  TjqEngineScope engine;
  const QString file = folder + QStringLiteral("/long.jqf");
  WriteDialogQueryReport(
      file,
      [&database](TjqPage& dialog) {
        auto query = std::make_unique<TjqBDEQuery>();
        query->SetPropValue(QStringLiteral("Name"), QStringLiteral("Query1"));
        query->SetPropValue(QStringLiteral("DatabaseName"), database);
        query->SetPropValue(QStringLiteral("SQL"), QStringLiteral("SELECT id FROM rows ORDER BY id"));
        dialog.Add(std::move(query));
      },
      {QStringLiteral("[DialogForm.Query1.\"id\"]")});
  return file;
}

// Waits up to ms for the window of the title to be gone.
bool Gone(const TXServer& x, const QString& title, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    if (x.Windows(title).isEmpty()) return true;
    QThread::msleep(50);
  }
  return false;
}

TEST(ClosingDuringWork, AClosedWindowStopsTheBuild) {
  TXServer x;
  ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb and xdotool are needed: packages xvfb, xdotool";
  const QString folder = scratchDir();
  const QString report = LongReport(folder);
  const QString progressTitle = QStringLiteral("Подготовка отчета");
  // A generous bound for a loaded machine; the build itself runs far longer.
  const int bound = 8000;
  enum Way { kProgressCloseBox, kMainCloseBox };
  const struct Row {
    const char* name;
    Way way;
  } rows[] = {{"the progress window's close box", kProgressCloseBox},
              {"the main window's close box", kMainCloseBox}};
  int run = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QProcess program;
    x.StartProgram(program, folder + QStringLiteral("/config%1").arg(++run), {report});
    ASSERT_TRUE(program.waitForStarted(30000));
    const quint32 main = x.Window(QStringLiteral("Quarnel"));
    ASSERT_NE(main, 0u);
    const quint32 progress = x.Window(progressTitle);
    ASSERT_NE(progress, 0u);
    if (row.way == kProgressCloseBox) {
      x.AskToClose(progress);
      // Stopped as Cancel stops it: the window goes, no preview of a part of the report comes,
      // and the program stays with its main window.
      EXPECT_TRUE(Gone(x, progressTitle, bound)) << "the build did not stop";
      EXPECT_TRUE(x.Windows(QStringLiteral("Предварительный просмотр")).isEmpty());
      EXPECT_EQ(program.state(), QProcess::Running);
      x.AskToClose(main);
    } else {
      x.AskToClose(main);
      const quint32 box = x.Window(QStringLiteral("Подтверждение"));
      EXPECT_NE(box, 0u) << "leaving during the build was not asked about";
      if (box) x.Key(box, QStringLiteral("Return"));  // "Да"
    }
    const bool ended = program.waitForFinished(bound);
    if (!ended) {
      program.kill();
      program.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the program still runs";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
  }
}

}  // namespace
}  // namespace quarnel::test
