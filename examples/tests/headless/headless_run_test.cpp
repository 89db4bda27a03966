// The example program on a platform that shows no window: it asks nothing, reports errors on
// standard error with the text of the message box, and ends with a failure status.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

struct ExampleRun {
  int exitCode = -1;
  QString out;
  QString err;
};

// Runs the example offscreen with its sample database in the scratch folder. A run that does
// not end within the limit waited for a click that nobody can give.
ExampleRun RunExample(const QStringList& args) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), scratchDir() + QStringLiteral("/data"));
  env.insert(QStringLiteral("QUARNEL_CONFIG_DIR"), scratchDir() + QStringLiteral("/config"));
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(CUSTOMER_ORDERS_EXE), QStringList{"--no-save"} + args);
  ExampleRun run;
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << "the example did not end: " << args.join(u' ').toStdString();
    return run;
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

TEST(HeadlessExample, ErrorsGoToStandardErrorAndFailTheRun) {
  const QString picture = scratchDir() + QStringLiteral("/x.png");
  const QString badSql = QStringLiteral("SELECT customer_id FROM nowhere");
  const struct {
    const char* name;
    QStringList args;
  } rows[] = {
      {"picture of a report whose query fails", {"--sql", badSql, "--screenshot", picture}},
      {"offscreen run of a report whose query fails", {"--sql", badSql}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const ExampleRun run = RunExample(row.args);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    // The box's caption and text, its CR line breaks as LF, then the program's own line.
    EXPECT_TRUE(run.err.contains(QStringLiteral(
        "Ошибка: Возникла ошибка при обработке выражения\n\nДокумент: CustomerOrders\n")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("no such table: nowhere")))
        << run.err.toStdString();
    EXPECT_TRUE(
        run.err.endsWith(QStringLiteral("customer_orders: the report could not be built\n")))
        << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(picture));
  }
}

TEST(HeadlessExample, OffscreenRunWithoutPictureBuildsAndEnds) {
  const ExampleRun run = RunExample({});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_FALSE(run.err.contains(QStringLiteral("Ошибка"))) << run.err.toStdString();
  EXPECT_TRUE(
      run.out.contains(QStringLiteral("pages built; the offscreen platform shows no window")))
      << run.out.toStdString();
}

}  // namespace
}  // namespace quarnel::test
