#pragma once
// Helpers shared by every test executable.
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of live heap bytes; g++ ships no header declaring it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace quarnel::test {

// An empty folder owned by the running test, removed after it. QUARNEL_CONFIG_DIR points at
// its "config" sub-folder while the test runs.
QString scratchDir();

// The tree's folder. Known to one source of the test main only: what the test programs compile
// names no path of the clone, so that another clone reuses the compiler cache.
QString sourceDir();

// Path of a file under the test area's data/ folder (the macro, relative to the tree, is set per
// test executable).
inline QString dataPath(const QString& name) {
#ifdef QUARNEL_TEST_DATA_DIR
  return QDir(QDir(sourceDir()).filePath(QStringLiteral(QUARNEL_TEST_DATA_DIR))).filePath(name);
#else
  return name;
#endif
}

// The peak resident memory of the process so far, in bytes.
inline qint64 PeakMemory() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return qint64(usage.ru_maxrss) * 1024;
}

// A figure of /proc/self/status in bytes: "VmRSS" (resident now), "VmHWM" (the most resident
// since the process started or ResetPeakResident); 0 where the system has no such figure.
inline qint64 StatusBytes(const char* key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  const QByteArray prefix = QByteArray(key) + ':';
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(prefix))
      return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
  return 0;
}

// Starts "VmHWM" afresh from what is resident now; false where the system does not allow it.
inline bool ResetPeakResident() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1 && clear.flush();
}

// Bytes the program holds from the heap now.
inline qint64 HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return qint64(__sanitizer_get_current_allocated_bytes());
#else
  return qint64(mallinfo2().uordblks);
#endif
}

// The processor time this thread spent, in seconds: a loaded machine stretches wall-clock time,
// not this.
inline double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The whole content of a file; empty when it cannot be read.
inline QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs an SQL script through the sqlite3 tool on a database file, which it makes when missing:
// empty when the script ran, else what went wrong.
inline QString RunSqlite3(const QString& file, const QString& script) {
  QProcess p;
  p.start(QStringLiteral("sqlite3"), {file});
  if (!p.waitForStarted(30000)) return QStringLiteral("sqlite3 does not start: ") + p.errorString();
  p.write(script.toUtf8());
  p.closeWriteChannel();
  if (!p.waitForFinished(30000)) return QStringLiteral("sqlite3 does not finish");
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return QStringLiteral("sqlite3: ") + QString::fromUtf8(p.readAllStandardError());
  return QString();
}

// A text nested n levels deep: open n times, the core, close n times ("((x))" for 2).
inline QString NestedText(const QString& open, const QString& core, const QString& close, int n) {
  QString text;
  text.reserve(n * (open.size() + close.size()) + core.size());
  for (int i = 0; i < n; ++i) text += open;
  text += core;
  for (int i = 0; i < n; ++i) text += close;
  return text;
}

// n + 1 terms joined by the separator ("a+a+a" for 2): a chain whose tree is n levels deep.
inline QString ChainText(const QString& term, const QString& separator, int n) {
  QString text;
  text.reserve((n + 1) * (term.size() + separator.size()));
  text += term;
  for (int i = 0; i < n; ++i) {
    text += separator;
    text += term;
  }
  return text;
}

// Whether a message holds English: two Latin words of three letters or more in a row, once the
// names it quotes (files, objects) are taken out.
inline bool HasEnglish(QString text, const QStringList& names = {}) {
  for (const QString& name : names) text.remove(name);
  static const QRegularExpression words(QStringLiteral("[A-Za-z]{3,} [A-Za-z]{3,}"));
  return text.contains(words);
}

// Sets an environment variable for the life of the object, then puts back what was there.
class ScopedEnv final {
 public:
  ScopedEnv(const char* name, const QByteArray& value)
      : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    qputenv(name, value);
  }
  ~ScopedEnv() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  QByteArray old_;
  bool had_;
};

}  // namespace quarnel::test
