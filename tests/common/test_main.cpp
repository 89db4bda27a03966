// Shared main of all test executables: the program's QApplication on the offscreen platform with
// pinned fonts and 96 dpi under the users' locale, and a scratch folder per test.
#include "tests/common/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include "platform/ui/guarded_application.h"

// Leak reports that are not ours, and only those: the Firebird client library and engine keep
// process-wide buffers (converters, big-number tables) until exit; the ODBC driver manager and
// the drivers keep inner blocks of their handles and per-process state.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfbclient.so\n"
         "leak:libEngine12.so\n"
         "leak:libtommath.so\n"
         "leak:libodbc.so\n"
         "leak:libodbcinst.so\n"
         "leak:psqlodbcw.so\n"
         "leak:libsqlite3odbc\n";
}

// As in CI (see .ci/run): the runtime's dynamic TLS records can be read from a chunk header and
// crash the leak check at exit; the blocks stay reachable through the DTV without them.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

namespace {

std::unique_ptr<QTemporaryDir> g_scratch;

class ScratchListener final : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    g_scratch = std::make_unique<QTemporaryDir>();
    QDir(g_scratch->path()).mkpath(QStringLiteral("config"));
    qputenv("QUARNEL_CONFIG_DIR", QDir(g_scratch->path()).filePath(QStringLiteral("config")).toLocal8Bit());
  }
  void OnTestEnd(const testing::TestInfo&) override { g_scratch.reset(); }
};

}  // namespace

namespace quarnel::test {

QString scratchDir() { return g_scratch ? g_scratch->path() : QDir::tempPath(); }

QString sourceDir() { return QStringLiteral(QUARNEL_SOURCE_DIR); }

}  // namespace quarnel::test

int main(int argc, char** argv) {
  // A test that drives a real display runs itself again with QUARNEL_TEST_PLATFORM naming it.
  const QByteArray platform = qgetenv("QUARNEL_TEST_PLATFORM");
  qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
  qputenv("FONTCONFIG_FILE", QUARNEL_FONTS_CONF);
  qputenv("QT_FONT_DPI", "96");
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  // The users' locale (decimal comma, dd.mm.yyyy), set before the application object reads it so
  // that the C library's, Qt's and every child program's conventions are those of the users;
  // QUARNEL_TEST_LOCALE runs the tests under another one.
  const QByteArray locale = qgetenv("QUARNEL_TEST_LOCALE");
  qputenv("LC_ALL", locale.isEmpty() ? QByteArray("ru_RU.UTF-8") : locale);
  testing::InitGoogleTest(&argc, argv);
  quarnel::TGuardedApplication app(argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new ScratchListener);
  return RUN_ALL_TESTS();
}
