// Leaving long work: the real program on a private X server previews a report of many rows and
// exports it, and while a progress window shows, a close box is asked for as a window manager
// asks for it. The progress window's close box acts as its Cancel (the program stays as Cancel
// leaves it); the main window's asks whether to stop and, answered "Да", the work stops and the
// program ends, where the work used to run to its end first.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <csignal>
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

// A master band over a table of count rows, in the file name.jqf of folder.
QString LongReport(const QString& folder, const QString& name, int count) {
  const QString database = folder + QStringLiteral("/%1.db").arg(name);
  CreateDatabaseFromScript(
      database, QStringLiteral("CREATE TABLE rows (id INTEGER PRIMARY KEY); INSERT INTO rows "
                               "WITH RECURSIVE n(id) AS (SELECT 1 UNION ALL "
                               "SELECT id + 1 FROM n WHERE id < %1) SELECT id FROM n;")
                    .arg(count));
  TjqEngineScope engine;
  const QString file = folder + QStringLiteral("/%1.jqf").arg(name);
  WriteDialogQueryReport(file,
                         [&database](TjqPage& dialog) {
                           auto query = std::make_unique<TjqBDEQuery>();
                           query->SetPropValue(QStringLiteral("Name"), QStringLiteral("Query1"));
                           query->SetPropValue(QStringLiteral("DatabaseName"), database);
                           query->SetPropValue(QStringLiteral("SQL"),
                                               QStringLiteral("SELECT id FROM rows ORDER BY id"));
                           dialog.Add(std::move(query));
                         },
                         {QStringLiteral("[DialogForm.Query1.\"id\"]")});
  return file;
}

// Waits up to ms for done; whether it came.
bool Await(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    if (done()) return true;
    QThread::msleep(20);
  }
  return done();
}

// Waits up to ms until the build's progress window counts pages past the first, so that a stop
// has pages to show: the count painted in it has changed four times since it was first seen (the
// window's first painting and page 1's count may be two of them). A close in the window's first
// instant stops the build before its first page, and then rightly no preview comes: on a loaded
// machine the test's close came that early.
bool AwaitPagesCounted(const TXServer& x, quint32 progress, int ms) {
  QByteArray seen = x.Pixels(progress);
  int changes = 0;
  return Await(
      [&] {
        const QByteArray now = x.Pixels(progress);
        if (!now.isEmpty() && now != seen) {
          ++changes;
          seen = now;
        }
        return changes >= 4;
      },
      ms);
}

// Asks the window to close, as its close box does, until done says the program answered (or
// ms pass). Now and then the request never reaches the program (not even its native event
// filter) on this X server, most often in a window's first instant: asked again every fifth of
// a second, as a user whose click brought nothing clicks again.
// The program answers one request however often it is asked.
bool CloseUntil(const TXServer& x, quint32 window, const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    x.AskToClose(window);
    if (Await(done, std::min<qint64>(200, ms - clock.elapsed()))) return true;
  }
  return done();
}

// The shown windows whose title holds text (a regular expression of xdotool's).
QStringList WindowsNamed(const TXServer& x, const QString& text) {
  QStringList ids;
  for (const quint32 w : x.WindowsMatching(text)) ids << QString::number(w);
  return ids;
}

// Every shown window with its title, for a failure's message.
std::string ShownWindows(const TXServer& x) {
  QString said;
  for (const QString& id : WindowsNamed(x, QStringLiteral(".")))
    said += id + u' ' + x.Title(id.toUInt()) + u'\n';
  return said.toStdString();
}

// Ends the program when it still runs; whether it had ended within ms.
bool Ended(QProcess& program, int ms) {
  const bool ended = program.state() == QProcess::NotRunning || program.waitForFinished(ms);
  if (!ended) {
    program.kill();
    program.waitForFinished(5000);
  }
  return ended;
}

// A generous bound for a loaded machine; the work itself runs far longer.
constexpr int kBound = 60000;
const QString kProgressTitle = QStringLiteral("Подготовка отчета");
// An export's progress window names the filter (the report's title may follow); the options
// dialog before it is titled «Экспорт в CSV».
const QString kExportPattern = QStringLiteral("^Экспорт: Файл CSV \\(\\*\\.csv\\)( - .*)?$");
const QString kQuestionTitle = QStringLiteral("Подтверждение");

// Answers the question box "Да" (Return) and waits up to ms for the program to end. A key in a
// window's first instant is now and then lost on this X server: while the box still stands, the
// key is pressed again every fifth of a second, as a user whose key brought nothing presses again.
void AnswerYes(const TXServer& x, quint32 box, QProcess& program, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms && program.state() != QProcess::NotRunning) {
    if (x.Windows(kQuestionTitle).contains(box)) x.Key(box, QStringLiteral("Return"));
    program.waitForFinished(200);
  }
}

TEST(ClosingDuringWork, AClosedWindowStopsTheBuild) {
  TXServer x;
  ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb and xdotool are needed: packages xvfb, xdotool";
  const QString folder = scratchDir();
  const QString report = LongReport(folder, QStringLiteral("long"), 3000000);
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
    const quint32 progress = x.Window(kProgressTitle);
    ASSERT_NE(progress, 0u);
    if (row.way == kProgressCloseBox) {
      // Stopped as Cancel stops it: the window goes, and the pages built so far come in a
      // preview whose title says the build was stopped.
      ASSERT_TRUE(AwaitPagesCounted(x, progress, kBound)) << "the build counts no pages";
      QStringList partial;
      CloseUntil(
          x, progress,
          [&] {
            partial = WindowsNamed(x, QStringLiteral("отчет не полный: построение прервано"));
            return !partial.isEmpty();
          },
          kBound);
      EXPECT_TRUE(x.Windows(kProgressTitle).isEmpty()) << "the build did not stop";
      EXPECT_EQ(partial.size(), 1) << "no preview of the stopped build\n" << ShownWindows(x);
      EXPECT_EQ(program.state(), QProcess::Running);
      // Nothing runs now: leaving asks nothing.
      CloseUntil(
          x, main, [&] { return program.waitForFinished(50); }, kBound);
    } else {
      QList<quint32> boxes;
      CloseUntil(
          x, main, [&] { return !(boxes = x.Windows(kQuestionTitle)).isEmpty(); }, kBound);
      ASSERT_EQ(boxes.size(), 1) << "leaving during the build was not asked about\n"
                                 << ShownWindows(x);
      // One question however often the close box is clicked.
      x.AskToClose(main);
      EXPECT_EQ(x.Windows(kQuestionTitle).size(), 1);
      AnswerYes(x, boxes.first(), program, kBound);
    }
    ASSERT_TRUE(Ended(program, kBound)) << "the program still runs";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
  }
}

// The hidden temporary files an export to target writes beside it.
QStringList TemporaryFilesOf(const QString& target) {
  const QFileInfo info(target);
  return info.absoluteDir().entryList({u'.' + info.fileName() + QStringLiteral(".*.tmp")},
                                      QDir::Files | QDir::Hidden);
}

QByteArray Bytes(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Gives the window the keyboard and presses keys there, as the user types into the window in
// front.
void KeysTo(const TXServer& x, quint32 window, const QStringList& keys) {
  x.Tool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
  x.Tool(QStringList{QStringLiteral("key")} + keys);
}

// Saves the shown preview as CSV into target, which exists: the file type chosen in the save
// dialog, the replacement confirmed, the export's options taken as they are. Returns once the
// export's progress window shows, with it; 0 when a step's window did not come.
quint32 StartCsvExport(const TXServer& x, quint32 preview, const QString& target) {
  const QString saveTitle = QStringLiteral("Сохранить как");
  KeysTo(x, preview, {QStringLiteral("ctrl+s")});
  const QList<quint32> dialogs = x.AwaitWindows(saveTitle, 1);
  EXPECT_EQ(dialogs.size(), 1) << "no save dialog\n" << ShownWindows(x);
  if (dialogs.size() != 1) return 0;
  // From the file name to the file types, the second type after the prepared report's (CSV),
  // back to the name.
  KeysTo(x, dialogs.first(),
         {QStringLiteral("Tab"), QStringLiteral("Down"), QStringLiteral("Down"),
          QStringLiteral("shift+Tab")});
  x.Tool({QStringLiteral("type"), target});
  x.Tool({QStringLiteral("key"), QStringLiteral("Return")});
  // "Заменить его?": "Да" stands before the default "Нет".
  const QList<quint32> asked = x.AwaitWindows(saveTitle, 2);
  EXPECT_EQ(asked.size(), 2) << "the replacement was not asked about\n" << ShownWindows(x);
  if (asked.size() != 2) return 0;
  KeysTo(x, asked.first() == dialogs.first() ? asked.last() : asked.first(),
         {QStringLiteral("shift+Tab"), QStringLiteral("space")});
  const quint32 options = x.Window(QStringLiteral("Экспорт в CSV"));
  EXPECT_NE(options, 0u) << "no export options\n" << ShownWindows(x);
  if (options == 0) return 0;
  KeysTo(x, options, {QStringLiteral("Return")});
  QList<quint32> shown;
  Await([&] { return !(shown = x.WindowsMatching(kExportPattern)).isEmpty(); }, 60000);
  const quint32 progress = shown.isEmpty() ? 0 : shown.first();
  EXPECT_NE(progress, 0u) << "no export under way\n" << ShownWindows(x);
  return progress;
}

// An export from the preview, left while it writes: the file it would replace stays as it was,
// byte for byte, and no temporary file stays beside it, whether the export's progress window is
// closed (the program then stays with its preview, as after Cancel, and exports again), the
// program is left and the question answered "Да", or the program is ended by SIGTERM as at a
// logout.
TEST(ClosingDuringWork, AnExportLeftMidWayKeepsTheOldFile) {
  TXServer x;
  ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb and xdotool are needed: packages xvfb, xdotool";
  const QString folder = scratchDir() + QStringLiteral("/export");
  ASSERT_TRUE(QDir().mkpath(folder));
  // Its export takes seconds where the test needs a fraction of one.
  const QString report = LongReport(folder, QStringLiteral("rows"), 1000000);
  const QString target = folder + QStringLiteral("/old.csv");
  const QByteArray old = "id\r\nan earlier export, kept\r\n";
  {
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(old);
  }
  const QString previewTitle = QStringLiteral("Предварительный просмотр");
  for (const bool terminated : {false, true}) {
    SCOPED_TRACE(terminated ? "the program gets SIGTERM" : "the windows are closed");
    QProcess program;
    x.StartProgram(program, folder + QStringLiteral("/config%1").arg(int(terminated)), {report});
    ASSERT_TRUE(program.waitForStarted(30000));
    const quint32 main = x.Window(QStringLiteral("Quarnel"));
    ASSERT_NE(main, 0u) << ShownWindows(x);
    QList<quint32> previews;
    Await([&] { return !(previews = x.Windows(previewTitle)).isEmpty(); }, 4 * kBound);
    ASSERT_EQ(previews.size(), 1) << "the report was not built\n" << ShownWindows(x);
    quint32 progress = StartCsvExport(x, previews.first(), target);
    ASSERT_NE(progress, 0u);
    EXPECT_EQ(TemporaryFilesOf(target).size(), 1) << "the export writes nowhere";
    if (terminated) {
      ::kill(pid_t(program.processId()), SIGTERM);
    } else {
      // As Cancel: the export stops, and the preview stays with its pages.
      EXPECT_TRUE(CloseUntil(
          x, progress, [&] { return x.WindowsMatching(kExportPattern).isEmpty(); }, kBound))
          << "the export did not stop";
      EXPECT_EQ(x.Windows(previewTitle), previews);
      EXPECT_EQ(program.state(), QProcess::Running);
      EXPECT_EQ(Bytes(target), old);
      // The window goes as the export stops; its file is removed a moment later.
      Await([&] { return TemporaryFilesOf(target).isEmpty(); }, kBound);
      EXPECT_EQ(TemporaryFilesOf(target), QStringList());
      // The preview exports again, and leaving the program now asks whether to stop that.
      progress = StartCsvExport(x, previews.first(), target);
      ASSERT_NE(progress, 0u);
      QList<quint32> boxes;
      CloseUntil(
          x, main, [&] { return !(boxes = x.Windows(kQuestionTitle)).isEmpty(); }, kBound);
      ASSERT_EQ(boxes.size(), 1) << "leaving during the export was not asked about\n"
                                 << ShownWindows(x);
      AnswerYes(x, boxes.first(), program, kBound);
    }
    ASSERT_TRUE(Ended(program, kBound)) << "the program still runs";
    if (terminated) {
      EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
    } else {
      EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(program.exitCode(), 0);
    }
    EXPECT_EQ(Bytes(target), old);
    EXPECT_EQ(TemporaryFilesOf(target), QStringList());
  }
}

}  // namespace
}  // namespace quarnel::test
