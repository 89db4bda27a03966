// The query-design plug-in loaded from the plug-in folder only, and the PL/SQL IDE link over
// local sockets: the exact message, replies good and bad, and a started IDE without a password.
#include "oracle_direct/query_design_link.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtEndian>
#include <cstdio>

#include "oracle_direct/query.h"
#include "oracle_direct/session.h"
#include "oracle_direct/sql_editor.h"
#include "oracle_direct/tests/editors/editor_support.h"
#include "platform/settings/registry.h"
#include "platform/ui/scripted_ui_service.h"
#include "tests/common/test_support.h"

namespace quarnel::oradirect::test {
namespace {

// The bytes of a literal with its inner zero bytes, without the closing one.
template <size_t N>
QByteArray Bytes(const char (&text)[N]) {
  return QByteArray(text, N - 1);
}

void SetPluginSetting(const QString& value) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Tessaline\\Kestrune", true));
  reg.WriteString("dll", value);
}

// A private runtime folder for the sockets.
class LinkTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = qgetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(runtime_.isValid());
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
  }
  void TearDown() override {
    UnloadKestrune();
    qputenv("XDG_RUNTIME_DIR", previous_);
  }
  QByteArray previous_;
  QTemporaryDir runtime_;
  TScriptedUiService ui_;
  TUiServiceScope scope_{ui_};
};

TEST_F(LinkTest, PluginLoadsOnlyFromItsFolder) {
  const QString folder = KestrunePluginFolder();
  QTemporaryDir elsewhere;
  const QString writable = QDir(elsewhere.path()).filePath("libks.so");
  ASSERT_TRUE(QFile::copy(QDir(folder).filePath("libks.so"), writable));
  QFile::setPermissions(writable, QFile::permissions(writable) | QFile::WriteOther);
  struct Row {
    QString setting;
    bool loaded;
    const char* problem;
  };
  const Row rows[] = {
      {"", true, ""},  // the default name
      {QDir(folder).filePath("libks.so"), true, ""},
      {"libks_noclose.so", false, "lacks an entry point"},
      {"libc.so.6", false, "does not exist"},  // only on the library search path
      {"plugins/libks.so", false, "is not absolute"},
      {writable, false, "writable by other users"},
      {folder, false, "not a regular file"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.setting.toStdString());
    SetPluginSetting(row.setting);
    LoadKestrune(1);
    EXPECT_EQ(KestruneLoaded(), row.loaded);
    EXPECT_TRUE(KestruneProblem().contains(row.problem)) << KestruneProblem().toStdString();
    UnloadKestrune();
    EXPECT_FALSE(KestruneLoaded());
  }

  // Without the plug-in the editor's button is off and running it anyway explains why.
  SetPluginSetting("libmissing.so");
  {
    TSQLEditForm form;
    EXPECT_FALSE(form.KSBtn->isEnabled());
  }
  QString sql = "select 1 from dual";
  EXPECT_FALSE(ExecuteKestrune(nullptr, sql));
  ASSERT_EQ(ui_.Calls().size(), 1u);
  EXPECT_EQ(ui_.Calls()[0].Text,
            "Kestrune not found.\r\n\r\nPlease make sure you have downloaded and\r\ninstalled "
            "the Kestrune.");

  // With it the button replaces the text with the designer's statement.
  SetPluginSetting("");
  TSQLEditForm form;
  ASSERT_TRUE(form.KSBtn->isEnabled());
  form.SQLEditSession->SetLogonUsername("scott");
  form.SQLEditSession->SetLogonPassword("tiger");
  form.SQLEditSession->SetLogonDatabase("ORCL");
  form.SQLEdit->setPlainText("select * from emp");
  form.KSBtn->click();
  EXPECT_EQ(form.SQLEdit->toPlainText(),
            "select 'scott@ORCL' from (select * from emp) designed /* 5 */");
}

// A copy of a built plug-in in a folder of its own, both with the given modes.
QString PluginCopy(const QString& root, const QString& folder, const char* plugin,
                   QFile::Permissions folderMode, QFile::Permissions fileMode) {
  const QString dir = QDir(root).filePath(folder);
  QDir().mkpath(dir);
  const QString path = QDir(dir).filePath("libks.so");
  QFile::remove(path);
  if (!QFile::copy(QDir(KestrunePluginFolder()).filePath(plugin), path)) return {};
  QFile::setPermissions(path, fileMode);
  QFile::setPermissions(dir, folderMode);
  return path;
}

constexpr QFile::Permissions kPrivateFolder =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kSafeFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                         QFile::ExeOther;

TEST_F(LinkTest, PluginByPathNeedsAFileAndFolderOfTheUserWritableByNobodyElse) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString safe = PluginCopy(root.path(), "safe", "libks.so", kPrivateFolder, kSafeFile);
  ASSERT_FALSE(safe.isEmpty());
  const QString link = QDir(root.path()).filePath("safe/link.so");
  ASSERT_TRUE(QFile::link(safe, link));
  struct Row {
    const char* name;
    QString path;
    const char* problem;  // empty: loaded
  };
  const Row rows[] = {
      {"safe", safe, ""},
      {"group-writable file",
       PluginCopy(root.path(), "gfile", "libks.so", kPrivateFolder, kSafeFile | QFile::WriteGroup),
       "is writable by other users"},
      {"group-writable folder",
       PluginCopy(root.path(), "gdir", "libks.so",
                  kPrivateFolder | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup,
                  kSafeFile),
       "plug-in folder"},
      {"symbolic link", link, "is a symbolic link"},
      {"missing", QDir(root.path()).filePath("safe/none.so"), "does not exist"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_FALSE(row.path.isEmpty());
    SetPluginSetting(row.path);
    LoadKestrune(1);
    EXPECT_EQ(KestruneLoaded(), *row.problem == 0);
    EXPECT_TRUE(KestruneProblem().contains(row.problem)) << KestruneProblem().toStdString();
    if (*row.problem != 0) {
      EXPECT_TRUE(KestruneProblem().contains(QFileInfo(row.path).absolutePath()));
    }
    UnloadKestrune();
  }
  // A refused plug-in leaves the editor's button off.
  SetPluginSetting(rows[1].path);
  TSQLEditForm form;
  EXPECT_FALSE(form.KSBtn->isEnabled());
}

TEST_F(LinkTest, PluginOfAnotherOwnerIsRefused) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "making a file of another owner needs root; these tests run as uid "
                 << ::geteuid();
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  constexpr uid_t kNobody = 65534;
  const QString file = PluginCopy(root.path(), "file", "libks.so", kPrivateFolder, kSafeFile);
  ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kNobody, kNobody), 0);
  const QString folder = PluginCopy(root.path(), "folder", "libks.so", kPrivateFolder, kSafeFile);
  ASSERT_EQ(
      ::chown(QFile::encodeName(QFileInfo(folder).absolutePath()).constData(), kNobody, kNobody),
      0);
  for (const auto& [path, problem] :
       {std::pair{file, "the plug-in " + file + " belongs to another user"},
        std::pair{folder, "the plug-in folder " + QFileInfo(folder).absolutePath() +
                              " belongs to another user"}}) {
    SCOPED_TRACE(path.toStdString());
    SetPluginSetting(path);
    LoadKestrune(1);
    EXPECT_FALSE(KestruneLoaded());
    EXPECT_EQ(KestruneProblem(), problem);
  }
}

TEST_F(LinkTest, PluginSwappedAfterTheCheckIsNotWhatLoads) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString path = PluginCopy(root.path(), "p", "libks.so", kPrivateFolder, kSafeFile);
  ASSERT_FALSE(path.isEmpty());
  const TKestruneFile checked(path);
  ASSERT_TRUE(checked.Valid()) << checked.Problem().toStdString();
  // Another library (one lacking an entry point) takes the checked file's name.
  const QString other = PluginCopy(root.path(), "q", "libks_noclose.so", kPrivateFolder, kSafeFile);
  ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
  LoadKestruneFile(checked, 1);
  EXPECT_TRUE(KestruneLoaded()) << KestruneProblem().toStdString();
  UnloadKestrune();
  // Checked anew, the path now gives the other library, which is refused.
  const TKestruneFile swapped(path);
  ASSERT_TRUE(swapped.Valid());
  LoadKestruneFile(swapped, 1);
  EXPECT_FALSE(KestruneLoaded());
  EXPECT_TRUE(KestruneProblem().contains("lacks an entry point"));
}

TEST_F(LinkTest, MessageReachesTheIdeAndItsReplyComesBack) {
  QLocalServer ide;
  ASSERT_TRUE(ide.listen(PardrelSocketPath("TPardrelForm")));
  TOracleQuery query;
  query.SQL().SetText("select * from emp where empno = :empno and ename = :ename");
  query.DeclareVariable("empno", 3);
  query.SetVariable("empno", 7369);
  query.DeclareVariable("ename", 5);  // null
  SendToPardrel(query, "EmpQuery");
  ASSERT_TRUE(WaitFor([&] { return ide.hasPendingConnections(); }));
  QLocalSocket* peer = ide.nextPendingConnection();
  QByteArray received;
  WaitFor([&] {
    received += peer->readAll();
    return received.size() >= 8 &&
           received.size() >= 8 + qFromLittleEndian<quint32>(received.constData() + 4);
  });
  const QByteArray body = Bytes("Vekmont\0EmpQuery\0") +
                          "select * from emp where empno = :empno and ename = :ename\r\n" +
                          Bytes(
                              "\0:EMPNO\0"
                              "3\0"
                              "7369\0:ENAME\0"
                              "5\0\0");
  EXPECT_EQ(received, PardrelFrame(PardrelSend, body));
  EXPECT_EQ(received.left(4), Bytes("\xE8\x03\0\0"));  // 1000, little-endian
}

TEST_F(LinkTest, RepliesReplaceTextAndVariablesOnlyWhenWellFormed) {
  TSQLEditForm form;
  form.SQLEdit->setPlainText("select 1 from dual");
  form.SQLEditQuery->DeclareVariable("old", 5);
  auto send = [](const QByteArray& bytes) {
    QLocalSocket socket;
    socket.connectToServer(PardrelSocketPath("PardrelInterface"));
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write(bytes);
    socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
  };
  auto settle = [] {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  };
  const QByteArray good = Bytes(
      "Pardrel\0x\0select :a, :b, :c from dual\0:A\0"
      "3\0"
      "42\0:B\0"
      "x\0"
      "1\0:C\0"
      "3\0nope\0:D\0"
      "12\0\0");
  struct Bad {
    const char* name;
    QByteArray frame;
  };
  QByteArray oversized = PardrelFrame(PardrelReplyNumber, good);
  qToLittleEndian<quint32>(PardrelMaxFrame + 1, oversized.data() + 4);
  const Bad bad[] = {
      {"oversized", oversized},
      {"short", PardrelFrame(PardrelReplyNumber, good).left(40)},
      {"two fields", PardrelFrame(PardrelReplyNumber, Bytes("a\0b\0"))},
      {"unterminated", PardrelFrame(PardrelReplyNumber, Bytes("a\0b\0select"))},
      {"half a triple", PardrelFrame(PardrelReplyNumber, Bytes("a\0b\0s\0:A\0"
                                                               "3\0"))},
      {"wrong number", PardrelFrame(PardrelSend, good)},
  };
  for (const Bad& row : bad) {
    SCOPED_TRACE(row.name);
    send(row.frame);
    settle();
    EXPECT_EQ(form.SQLEdit->toPlainText(), "select 1 from dual");
    EXPECT_EQ(form.SQLEditQuery->VariableCount(), 1);
  }
  send(PardrelFrame(PardrelReplyNumber, good));
  ASSERT_TRUE(WaitFor([&] { return form.SQLEdit->toPlainText() != "select 1 from dual"; }));
  EXPECT_EQ(form.SQLEdit->toPlainText(), "select :a, :b, :c from dual");
  // :B has no number for a type and :C a value that does not convert: both are skipped.
  ASSERT_EQ(form.SQLEditQuery->VariableCount(), 2);
  EXPECT_EQ(form.SQLEditQuery->VariableName(0), ":A");
  EXPECT_EQ(form.SQLEditQuery->GetVariable("a").AsInteger(), 42);
  EXPECT_EQ(form.SQLEditQuery->VariableName(1), ":D");
  EXPECT_EQ(form.SQLEditQuery->VariableType(1), 12);
  EXPECT_TRUE(form.OkayBtn->isEnabled());

  // Three fields alone leave the query without variables.
  send(PardrelFrame(PardrelReplyNumber, Bytes("P\0x\0select 2 from dual\0")));
  ASSERT_TRUE(WaitFor([&] { return form.SQLEdit->toPlainText() == "select 2 from dual"; }));
  EXPECT_EQ(form.SQLEditQuery->VariableCount(), 0);
}

TEST_F(LinkTest, StartedIdeGetsNoPassword) {
  const QString folder = quarnel::test::scratchDir();
  const QString script = QDir(folder).filePath("ide.sh");
  const QString out = QDir(folder).filePath("args.txt");
  QFile file(script);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"\n");
  file.close();
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  {
    TRegistry reg;
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(reg.OpenKey("\\Pardrel\\Shell\\Open\\Command", true));
    reg.WriteString("", "\"" + script + "\" \"" + out + "\"");
  }
  TOracleSession session;
  session.SetLogonUsername("scott");
  session.SetLogonPassword("tiger");
  session.SetLogonDatabase("ORCL");
  TOracleQuery query;
  query.SetSession(&session);
  query.SQL().SetText("select 1 from dual");
  SendToPardrel(query, "Q");
  ASSERT_TRUE(WaitFor([&] { return QFile::exists(out); }));
  QFile args(out);
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  const QByteArray text = args.readAll();
  EXPECT_EQ(text, (out + "\nuserid=scott@ORCL\n").toUtf8());
  EXPECT_FALSE(text.contains("tiger"));
  query.SetSession(nullptr);
}

}  // namespace
}  // namespace quarnel::oradirect::test
