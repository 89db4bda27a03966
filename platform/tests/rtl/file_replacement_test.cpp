#include "platform/rtl/file_replacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iostream>
#include <cstring>
#include <optional>

#include "tests/common/process_scopes.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

const QByteArray kEarlier("the earlier document");

QString SystemText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

struct stat StatOf(const QString& path) {
  struct stat st {};
  ::stat(QFile::encodeName(path).constData(), &st);
  return st;
}

// A file that belongs to someone else but that the user may write (through its group) cannot
// be replaced by a file of the user's own: its content is written over it in place, and when
// that fails the old content is put back.
TEST(FileReplacementTest, AFileOfAnotherOwnerIsWrittenInPlaceOrKeptWhole) {
  const passwd* user = UnprivilegedUser();
  if (!user) GTEST_SKIP() << "not running as root with a user 'nobody'";
  QTemporaryDir area;
  ASSERT_TRUE(::chmod(QFile::encodeName(area.path()).constData(), 0755) == 0);
  struct Row {
    const char* name;
    rlim_t limit;  // 0: none
    QByteArray expected;
    QString message;  // empty: the write succeeds
  };
  const QByteArray content(200, 'n');
  const Row rows[] = {
      {"written in place", 0, content, QString()},
      {"cut by the size limit", 64, kEarlier, SystemText(EFBIG)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString folder = QDir(area.path()).filePath(QString::fromLatin1(row.name));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), user->pw_uid, user->pw_gid), 0);
    const QString target = folder + QStringLiteral("/shared.txt");
    {
      QFile file(target);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(kEarlier);
    }
    const QByteArray path = QFile::encodeName(target);
    ASSERT_EQ(::chown(path.constData(), 0, user->pw_gid), 0);
    ASSERT_EQ(::chmod(path.constData(), 0664), 0);

    QString message;
    {
      AsUser as(user);
      ASSERT_TRUE(as.Ok());
      try {
        TFileReplacement replacement(target);
        QFile temp(replacement.TempPath());
        ASSERT_TRUE(temp.open(QIODevice::WriteOnly));
        temp.write(content);
        temp.close();
        std::optional<FileSizeLimit> limit;
        if (row.limit) limit.emplace(row.limit);
        replacement.Commit();
      } catch (const Exception& e) {
        message = e.Message();
      }
    }
    EXPECT_EQ(message.toStdString(),
              row.message.isEmpty()
                  ? std::string()
                  : QStringLiteral("Не удаётся записать файл \"%1\". %2").arg(target, row.message).toStdString());
    EXPECT_EQ(FileBytes(target), row.expected);
    EXPECT_EQ(StatOf(target).st_uid, uid_t(0));
    EXPECT_EQ(StatOf(target).st_mode & 07777, mode_t(0664));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString(),
              "shared.txt");
  }
}

// Targets that cannot be written are refused before a temporary file is made, with the name as
// given and the system's reason.
TEST(FileReplacementTest, ATargetThatCannotBeWrittenIsRefusedFirst) {
  QTemporaryDir area;
  const QString missing = QDir(area.path()).filePath(QStringLiteral("no-such-folder/a.txt"));
  const QString folder = QDir(area.path()).filePath(QStringLiteral("a-folder"));
  ASSERT_TRUE(QDir().mkpath(folder));
  struct Row {
    const char* name;
    QString target;
    int reason;
  };
  const Row rows[] = {
      {"missing folder", missing, ENOENT},
      {"a folder", folder, EISDIR},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      jqReplaceFile(row.target, kEarlier);
      ADD_FAILURE() << "not refused";
    } catch (const EFCreateError& e) {
      const QString expected =
          row.reason == ENOENT
              ? QStringLiteral("Не удаётся создать файл \"%1\": папка \"%2\" не найдена.")
                    .arg(row.target, QFileInfo(row.target).absolutePath())
              : QStringLiteral("Не удаётся создать файл \"%1\". %2")
                    .arg(row.target, SystemText(row.reason));
      EXPECT_EQ(e.Message().toStdString(), expected.toStdString());
    }
    EXPECT_EQ(QDir(area.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .join(u' ')
                  .toStdString(),
              "a-folder");
  }
}

}  // namespace
}  // namespace quarnel::test

namespace quarnel::test {
namespace {

const char* const kTerminatedChild = "QUARNEL_REPLACEMENT_CHILD";

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The temporary files beside target.
QStringList TemporaryFilesOf(const QString& target) {
  const QFileInfo info(target);
  return info.absoluteDir().entryList({u'.' + info.fileName() + QStringLiteral(".*.tmp")},
                                      QDir::Files | QDir::Hidden);
}

// A writer ended by SIGTERM (as at a logout) or SIGHUP mid-write leaves neither its temporary
// file nor a changed target; a temporary file a killed writer left goes with the next
// replacement of the target, while one a live writer holds stays.
TEST(FileReplacementTest, AnEndedWriterLeavesNoTemporaryFile) {
  if (qEnvironmentVariableIsSet(kTerminatedChild)) {
    // The child: half a document written, then it waits to be ended.
    TFileReplacement replacement(qEnvironmentVariable(kTerminatedChild));
    TReplacementStream out(replacement);
    out.WriteBytes(QByteArray(1 << 20, 'x'));
    std::cout << "writing" << std::endl;
    for (;;) ::pause();
  }
  QTemporaryDir dir(scratchDir() + QStringLiteral("/ended-XXXXXX"));
  const QString target = dir.filePath(QStringLiteral("report.csv"));
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    WriteFile(target, kEarlier);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kTerminatedChild), target);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=FileReplacementTest.AnEndedWriterLeavesNoTemporaryFile")});
    ASSERT_TRUE(child.waitForStarted(30000));
    QByteArray said;
    while (!said.contains("writing") && child.waitForReadyRead(60000)) said += child.readAll();
    ASSERT_TRUE(said.contains("writing")) << said.toStdString();
    EXPECT_EQ(TemporaryFilesOf(target).size(), 1);
    ::kill(pid_t(child.processId()), signal);
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(TemporaryFilesOf(target), QStringList());
    EXPECT_EQ(ReadFile(target), kEarlier);
  }
  // A writer killed outright leaves its file; the next one to the target takes it away, and a
  // file a live writer holds stays.
  WriteFile(dir.filePath(QStringLiteral(".report.csv.Ab12Cd.tmp")), "stale");
  WriteFile(dir.filePath(QStringLiteral(".other.csv.Ab12Cd.tmp")), "another target's");
  auto live = std::make_optional<TFileReplacement>(target);
  EXPECT_EQ(TemporaryFilesOf(target), QStringList{QFileInfo(live->TempPath()).fileName()});
  TFileReplacement second(target);
  EXPECT_EQ(TemporaryFilesOf(target).size(), 2);
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral(".other.csv.Ab12Cd.tmp"))));
  live.reset();
  EXPECT_EQ(TemporaryFilesOf(target), QStringList{QFileInfo(second.TempPath()).fileName()});
}

// Writes "head:", the body from the open file fd and ":tail" to target through a replacement,
// and checks the file holds them whole.
void ExpectBodyBetweenHeadAndTail(const QString& target, int fd, const QByteArray& body) {
  TFileReplacement replacement(target);
  {
    TReplacementStream out(replacement);
    out.WriteBytes("head:");
    EXPECT_EQ(out.WriteFromFile(fd, body.size()), body.size());
    out.WriteBytes(":tail");
    out.Close();
  }
  replacement.Commit();
  EXPECT_TRUE(ReadFile(target) == "head:" + body + ":tail");
}

// Bytes of another open file go after what the stream holds, whole: from a file of the same
// file system (copied by the system) and of another (memory's, where the system copies nothing
// across: read through a buffer), longer than the stream's buffer. A source the system cannot
// read is remembered and named with the target at Close.
TEST(FileReplacementTest, BytesOfAnotherFileGoAfterWhatWasWritten) {
  QTemporaryDir dir(scratchDir() + QStringLiteral("/from-file-XXXXXX"));
  const QString target = dir.filePath(QStringLiteral("doc.rtf"));
  QByteArray body(300 * 1024 + 7, 'b');
  for (qsizetype i = 0; i < body.size(); i += 4096) body[i] = char('0' + i / 4096 % 10);
  QStringList folders = {dir.path()};
  if (QFileInfo(QStringLiteral("/dev/shm")).isWritable()) folders << QStringLiteral("/dev/shm");
  for (const QString& folder : folders) {
    SCOPED_TRACE(folder.toStdString());
    QTemporaryFile source(folder + QStringLiteral("/source-XXXXXX"));
    ASSERT_TRUE(source.open());
    ASSERT_EQ(source.write(body), body.size());
    ASSERT_TRUE(source.flush());
    ExpectBodyBetweenHeadAndTail(target, source.handle(), body);
  }
  WriteFile(target, kEarlier);
  const int unreadable = ::open(QFile::encodeName(dir.filePath(QStringLiteral("w"))).constData(),
                                O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(unreadable, 0);
  QString message;
  try {
    TFileReplacement replacement(target);
    TReplacementStream out(replacement);
    out.WriteBytes("head:");
    EXPECT_EQ(out.WriteFromFile(unreadable, 10), 0);
    out.Close();
    ADD_FAILURE() << "the stream closed well";
  } catch (const Exception& e) {
    message = e.Message();
  }
  ::close(unreadable);
  EXPECT_EQ(message, QStringLiteral("Не удаётся записать файл \"%1\". %2").arg(target, SystemText(EBADF)));
  EXPECT_EQ(ReadFile(target), kEarlier);
}

// A copy the system ends early, answering that nothing more was copied though the source goes
// on (as some network and user-space file systems do), is finished through a buffer, not
// reported as a refused write; a source that truly ends early still is.
TEST(FileReplacementTest, ACopyTheSystemEndsEarlyGoesOnThroughABuffer) {
  QTemporaryDir dir(scratchDir() + QStringLiteral("/short-copy-XXXXXX"));
  const QString target = dir.filePath(QStringLiteral("doc.rtf"));
  QByteArray body(200 * 1024 + 3, 'b');
  for (qsizetype i = 0; i < body.size(); i += 1000) body[i] = char('0' + i / 1000 % 10);
  QTemporaryFile source(dir.path() + QStringLiteral("/source-XXXXXX"));
  ASSERT_TRUE(source.open());
  ASSERT_EQ(source.write(body), body.size());
  ASSERT_TRUE(source.flush());
  static qint64 copyOnly;  // bytes the stand-in copies before it answers 0
  static TjqCopyFileRange system;
  system = jqCopyFileRange;
  jqCopyFileRange = [](int from, qint64* fromOffset, int to, qint64 size) -> qint64 {
    const qint64 room = copyOnly - *fromOffset;
    if (room <= 0) return 0;
    // A few bytes a call, so that the copy goes on from where the system left it.
    return system(from, fromOffset, to, std::min<qint64>({size, room, 4099}));
  };
  struct Restore {
    ~Restore() { jqCopyFileRange = system; }
  } restore;
  for (const qint64 copied : {qint64(0), qint64(70000)}) {
    SCOPED_TRACE(copied);
    copyOnly = copied;
    ExpectBodyBetweenHeadAndTail(target, source.handle(), body);
  }
  // Asked for more than the source holds: the buffer finds its end.
  WriteFile(target, kEarlier);
  copyOnly = 5000;
  QString message;
  try {
    TFileReplacement replacement(target);
    TReplacementStream out(replacement);
    EXPECT_LT(out.WriteFromFile(source.handle(), body.size() + 10), body.size());
    out.Close();
    ADD_FAILURE() << "the stream closed well";
  } catch (const Exception& e) {
    message = e.Message();
  }
  EXPECT_EQ(message, QStringLiteral("Не удаётся записать файл \"%1\". %2").arg(target, SystemText(EIO)));
  EXPECT_EQ(ReadFile(target), kEarlier);
}

}  // namespace
}  // namespace quarnel::test
