// The real program under a Russian user's locale (LANG and LC_ALL ru_RU.UTF-8, a decimal comma
// for the C library) on a private X server, previewing a report over a SQLite query whose memos
// hold number literals: the values it shows are those of the report, told through a message box
// whose title is the value.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "app/startup.h"
#include "app/tests/dialog_query_report.h"
#include "app/tests/shell/x_server.h"
#include "engine/files/design_page.h"
#include "engine/model/registries.h"
#include "platform/ui/scripted_ui_service.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

TEST(LocalePreviewX11, TheProgramUnderRuRuComputesLiteralsAndFieldsAsUnderC) {
  TXServer x;
  ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb and xdotool are needed: packages xvfb, xdotool";
  const QString folder = scratchDir();
  const QString db = folder + QStringLiteral("/values.db");
  QProcess sqlite;
  sqlite.start(QStringLiteral("sqlite3"), {db});
  ASSERT_TRUE(sqlite.waitForStarted(30000));
  sqlite.write("CREATE TABLE t (f REAL); INSERT INTO t VALUES (6.3);\n");
  sqlite.closeWriteChannel();
  ASSERT_TRUE(sqlite.waitForFinished(30000));

  const QString report = folder + QStringLiteral("/literals.jqf");
  {
    TScriptedUiService ui;
    TUiServiceScope scope(ui);
    TQuarnelApplication app;
    const QString value = QStringLiteral("DialogForm.Query1.\"f\" * 2 + 1.5");
    WriteDialogQueryReport(
        report,
        [&](TjqPage& dialog) {
          std::unique_ptr<TjqView> query = jqCreateObject(otAddIn, QStringLiteral("TjqBDEQuery"));
          ASSERT_NE(query, nullptr);
          TjqView* q = query.get();
          dialog.Add(std::move(query));
          q->SetPropValue(QStringLiteral("Name"), QStringLiteral("Query1"));
          q->SetPropValue(QStringLiteral("DatabaseName"), db);
          q->SetPropValue(QStringLiteral("SQL"), QStringLiteral("SELECT f FROM t"));
        },
        {u'[' + value + u']', QStringLiteral("[MESSAGEBOX('v', STR(%1), 0)]").arg(value)});
  }

  QProcess program;
  const QString config = folder + QStringLiteral("/program-config");
  QDir().mkpath(config);
  const QByteArray savedLang = qgetenv("LANG"), savedAll = qgetenv("LC_ALL");
  qputenv("LANG", "ru_RU.UTF-8");
  qputenv("LC_ALL", "ru_RU.UTF-8");
  x.StartProgram(program, config, {report});
  qputenv("LANG", savedLang);
  qputenv("LC_ALL", savedAll);
  ASSERT_TRUE(program.waitForStarted(30000));
  // 6.3 * 2 + 1.5 in the Russian notation; a literal the program could not read would stop the
  // build with an error message instead.
  const quint32 told = x.Window(QStringLiteral("14,1"));
  QStringList titles;
  for (const quint32 w : x.WindowsMatching(QStringLiteral("."))) titles << x.Title(w);
  EXPECT_NE(told, 0u) << "no message titled 14,1; windows: " << titles.join(u'|').toStdString();
  program.kill();
  program.waitForFinished(10000);
}

}  // namespace
}  // namespace quarnel::test
