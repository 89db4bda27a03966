#pragma once
// Helpers of the settings tests: file access, captured warnings, and Python's configparser as
// an outside reader of our files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "tests/common/test_support.h"
#include "tests/common/python3.h"

namespace quarnel::test {

// The file's identity on disk: a settings file that is replaced gets a new one.
inline quint64 FileIdentity(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

inline void PutFileBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(bytes);
}

// Collects the warnings logged while it lives.
class WarningCatcher final {
 public:
  WarningCatcher() {
    Active() = this;
    previous_ = qInstallMessageHandler(&WarningCatcher::Handle);
  }
  ~WarningCatcher() {
    qInstallMessageHandler(previous_);
    Active() = nullptr;
  }
  WarningCatcher(const WarningCatcher&) = delete;
  WarningCatcher& operator=(const WarningCatcher&) = delete;
  const QStringList& Warnings() const { return warnings_; }

 private:
  static WarningCatcher*& Active() {
    static WarningCatcher* active = nullptr;
    return active;
  }
  static void Handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg && Active()) Active()->warnings_.append(text);
  }
  QtMessageHandler previous_ = nullptr;
  QStringList warnings_;
};

// Reads path with Python's configparser (strict, no interpolation) and prints every section and
// option as "[section]" and "option=value" lines, option names as written. Fails the test when
// configparser refuses the file.
inline QString ConfigParserDump(const QString& path) {
  static const char* script = R"(
import configparser, sys
for keep_case in (False, True):
    cp = configparser.ConfigParser(interpolation=None, strict=True)
    if keep_case:
        cp.optionxform = str
    with open(sys.argv[1], encoding='utf-8') as f:
        cp.read_file(f)
out = []
for s in cp.sections():
    out.append('[' + s + ']')
    for k, v in cp.items(s, raw=True):
        out.append(k + '=' + v)
sys.stdout.buffer.write('\n'.join(out).encode('utf-8'))
)";
  QProcess python;
  python.start(Python3(), {QStringLiteral("-c"), QString::fromUtf8(script), path});
  EXPECT_TRUE(python.waitForFinished(30000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  return QString::fromUtf8(python.readAllStandardOutput());
}

}  // namespace quarnel::test
