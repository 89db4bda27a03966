// Leaving a long build: the real program on a private X server previews a report of many rows,
// and while its progress window shows, a close box is asked for as a window manager asks for it.
// The progress window's close box acts as its Cancel (the program stays with the pages built so
// far in a preview, as Cancel leaves it); the main window's asks whether to stop and, answered
// "Да", the build stops and the program ends, where the build used to run to its end first.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <functional>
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
      database, QStringLiteral("CREATE TABLE rows (id INTEGER PRIMARY KEY); INSERT INTO rows "
                               "WITH RECURSIVE n(id) AS (SELECT 1 UNION ALL "
                               "SELECT id + 1 FROM n WHERE id < 3000000) SELECT id FROM n;"));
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

// Asks the window to close, as its close box does, until done says the program answered (or
// ms pass): a user whose click brought nothing clicks again. The program asks its question
// once however often it is asked to close.
bool CloseUntil(const TXServer& x, quint32 window, const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  qint64 askedAt = -1;
  while (clock.elapsed() < ms) {
    if (askedAt < 0 || clock.elapsed() - askedAt >= 2000) {
      x.AskToClose(window);
      askedAt = clock.elapsed();
    }
    if (done()) return true;
    QThread::msleep(50);
  }
  return done();
}

// The shown windows whose title holds text (a regular expression of xdotool's).
QStringList WindowsNamed(const TXServer& x, const QString& text) {
  return x.Tool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                 text})
      .split(u'\n', Qt::SkipEmptyParts);
}

TEST(ClosingDuringWork, AClosedWindowStopsTheBuild) {
  TXServer x;
  ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb and xdotool are needed: packages xvfb, xdotool";
  const QString folder = scratchDir();
  const QString report = LongReport(folder);
  const QString progressTitle = QStringLiteral("Подготовка отчета");
  // A generous bound for a loaded machine; the build itself runs far longer.
  const int bound = 60000;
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
      // Stopped as Cancel stops it: the window goes, and the pages built so far come in a
      // preview whose title says the build was stopped. A request that came before the job's
      // first step is asked again, as a user clicks again.
      QStringList partial;
      CloseUntil(
          x, progress,
          [&] {
            partial = WindowsNamed(x, QStringLiteral("отчет не полный: построение прервано"));
            return !partial.isEmpty();
          },
          bound);
      EXPECT_TRUE(x.Windows(progressTitle).isEmpty()) << "the build did not stop";
      EXPECT_EQ(partial.size(), 1) << "no preview of the stopped build";
      EXPECT_EQ(program.state(), QProcess::Running);
      // Nothing runs now: leaving asks nothing.
      CloseUntil(x, main, [&] { return program.waitForFinished(50); }, bound);
    } else {
      quint32 box = 0;
      CloseUntil(
          x, main,
          [&] {
            const QList<quint32> boxes = x.Windows(QStringLiteral("Подтверждение"));
            if (!boxes.isEmpty()) box = boxes.first();
            return box != 0;
          },
          bound);
      EXPECT_NE(box, 0u) << "leaving during the build was not asked about";
      // One question however often the close box was clicked.
      EXPECT_EQ(x.Windows(QStringLiteral("Подтверждение")).size(), 1);
      if (box) x.Key(box, QStringLiteral("Return"));  // "Да"
    }
    const bool ended = program.state() == QProcess::NotRunning || program.waitForFinished(bound);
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
