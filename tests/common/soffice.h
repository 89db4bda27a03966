#pragma once
// LibreOffice as the reader of what the exports write: one headless soffice call converts every
// file of a test to CSV (comma, double quotes, UTF-8) or to PDF, with a private profile of the
// test program. soffice is slow to start, so a test hands over all its files at once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <unistd.h>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "tests/common/program_bound.h"
#include "tests/common/test_support.h"

namespace quarnel::test {

// The version of the LibreOffice that soffice starts ("7.4"), as its own registry gives it; empty
// when that cannot be read.
inline QString SofficeVersion(const QString& soffice) {
  QFile registry(QFileInfo(QFileInfo(soffice).canonicalFilePath())
                     .dir()
                     .filePath(QStringLiteral("../share/registry/main.xcd")));
  if (!registry.open(QIODevice::ReadOnly)) return {};
  static const QRegularExpression setup(
      QStringLiteral(R"(oor:name="ooSetupVersion">\s*<value>([0-9.]+)</value>)"));
  return setup.match(QString::fromUtf8(registry.readAll())).captured(1);
}

// What starts LibreOffice as the soffice script would, and its environment: the script ends in
// the program oosplash beside it with one variable set, after finding its own folder through a
// loop of dirname, basename, ls and sed and asking uname (half a dozen programs at every start).
// Where there is no oosplash beside it, the script itself.
struct SofficeLaunch {
  QString program;
  QProcessEnvironment environment;
};
inline SofficeLaunch SofficeLauncher(const QString& soffice) {
  SofficeLaunch launch{soffice, QProcessEnvironment::systemEnvironment()};
  const QString launcher =
      QFileInfo(QFileInfo(soffice).canonicalFilePath()).dir().filePath(QStringLiteral("oosplash"));
  if (QFileInfo(launcher).isExecutable()) {
    launch.program = launcher;
    launch.environment.insert(QStringLiteral("SAL_ENABLE_FILE_LOCKING"), QStringLiteral("1"));
  }
  return launch;
}

inline void StartSoffice(QProcess& process, const QString& soffice, const QStringList& arguments) {
  const SofficeLaunch launch = SofficeLauncher(soffice);
  process.setProcessEnvironment(launch.environment);
  process.start(launch.program, arguments);
}

// Writes into profile (a folder) the settings that spare LibreOffice its graphics self-tests;
// false when the version cannot be read.
inline bool WriteSofficePreset(const QString& soffice, const QString& profile) {
  QDir().mkpath(profile + QStringLiteral("/user"));
  const QString version = SofficeVersion(soffice);
  QFile settings(profile + QStringLiteral("/user/registrymodifications.xcu"));
  if (version.isEmpty() || !settings.open(QIODevice::WriteOnly)) return false;
  settings.write(QStringLiteral(
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                     "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                     "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                     "<item oor:path=\"/org.openoffice.Setup/Product\"><prop "
                     "oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\"><value>%1</value></prop>"
                     "</item>\n</oor:items>\n")
                     .arg(version)
                     .toUtf8());
  return true;
}

// A profile that this LibreOffice has set up (its extensions registered, its configuration
// written), made once in the test programs' build folder and copied for each program: a start
// on a copy costs about half of the CPU of one that sets the profile up itself. Empty when it
// cannot be made. Programs that start side by side wait for the one that makes it (a lock file
// beside it) rather than each making one; the first to rename its own into place wins where the
// lock cannot be had.
inline QString SofficeSetUpProfile(const QString& soffice) {
  const QString version = SofficeVersion(soffice);
  if (version.isEmpty()) return {};
  const QString path = QDir(QCoreApplication::applicationDirPath())
                           .absoluteFilePath(QStringLiteral("../lo-profile-set-up-") + version);
  if (QFileInfo::exists(path + QStringLiteral("/user/extensions"))) return path;
  QLockFile making(path + QStringLiteral(".lock"));
  making.setStaleLockTime(0);  // a lock of a program that died is stale; a live one is waited for
  making.tryLock(180000);
  if (QFileInfo::exists(path + QStringLiteral("/user/extensions"))) return path;
  QTemporaryDir profile(path + QStringLiteral("-XXXXXX"));
  if (!profile.isValid() || !WriteSofficePreset(soffice, profile.path())) return {};
  QProcess setUp;
  StartSoffice(setUp, soffice,
               {QStringLiteral("-env:UserInstallation=") +
                    QUrl::fromLocalFile(profile.path()).toString(),
                QStringLiteral("--headless"), QStringLiteral("--norestore"),
                QStringLiteral("--terminate_after_init")});
  if (!setUp.waitForFinished(120000)) {
    setUp.kill();
    setUp.waitForFinished();
    return {};
  }
  if (QFileInfo::exists(profile.path() + QStringLiteral("/user/extensions")))
    QDir().rename(profile.path(), path);
  return QFileInfo::exists(path + QStringLiteral("/user/extensions")) ? path : QString();
}

// Copies the files of folder from into folder to (lock files left out).
inline void CopyFolder(const QString& from, const QString& to) {
  QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    if (it.fileName() == QLatin1String(".lock")) continue;
    const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
    QDir().mkpath(QFileInfo(target).path());
    QFile::remove(target);
    QFile::copy(file, target);
  }
}

// The profile of call slot `slot` of the test program, kept from call to call and removed when
// the program ends; a slot whose soffice had to be killed gets a new one, since a left-over
// instance would take the next call's files for itself. LibreOffice runs its graphics self-tests
// (seconds of drawing into 4096-pixel surfaces) at every start of a profile that has not recorded
// its version, and a headless start never records it: the profile is made with the version set.
// It starts as a copy of the set-up profile (SofficeSetUpProfile) where there is one, so that a
// program that starts LibreOffice once does not pay the profile's setting up on top.
inline QString SofficeProfile(const QString& soffice, int slot, bool renew = false) {
  static QTemporaryDir root;
  static std::map<int, int> generations;
  if (renew) ++generations[slot];
  const QString profile =
      root.filePath(QStringLiteral("lo-profile-%1-%2").arg(slot).arg(generations[slot]));
  if (!QFileInfo::exists(profile)) {
    const QString setUp = SofficeSetUpProfile(soffice);
    if (setUp.isEmpty())
      WriteSofficePreset(soffice, profile);
    else
      CopyFolder(setUp, profile);
  }
  return profile;
}

// A LibreOffice kept running per call slot for the whole test program, so that a conversion
// costs a short client start instead of a whole start of soffice. soffice forwards a call with
// the same profile to the instance that runs and waits until it is done; a headless instance
// ends after such a request unless a document stays open in it, so each keeps a small text
// document open, and the document's lock file tells that it is up. A shell between the test and
// the instance ends the instance when the test program's end closes its input, a crash or a kill
// of the test program included: first the office itself, so that its launcher collects it (and
// its time counts to the test's), then whatever is left of its process group. The shell is out
// of the test program's process group, so that a signal to the group does not end it first.
class SofficeResident final : public testing::Environment {
 public:
  static SofficeResident& Instance() {
    static SofficeResident* const instance = [] {
      auto* resident = new SofficeResident;
      testing::AddGlobalTestEnvironment(resident);  // gtest owns it and calls TearDown at the end
      return resident;
    }();
    return *instance;
  }

  // Starts the instance of slot on profile unless it runs; true when it is up.
  bool Ensure(const QString& soffice, int slot, const QString& profile) {
    Kept& instance = instances_[slot];
    if (instance.shell && instance.shell->state() == QProcess::Running &&
        instance.profile == profile) {
      return true;
    }
    Stop(slot);
    const QString dir = QFileInfo(profile).dir().filePath(QFileInfo(profile).fileName() + "-kept");
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString document = QDir(dir).filePath(QStringLiteral("kept.txt"));
    QFile text(document);
    if (!text.open(QIODevice::WriteOnly) || text.write("kept\n") < 0) return false;
    text.close();
    instance.profile = profile;
    instance.log = QDir(dir).filePath(QStringLiteral("soffice.log"));
    instance.shell = std::make_unique<QProcess>();
    const SofficeLaunch launch = SofficeLauncher(soffice);
    instance.shell->setProcessEnvironment(launch.environment);
    OutliveTheProgramsGroup(*instance.shell);
    instance.shell->start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("log=$1; shift; setsid \"$@\" </dev/null >\"$log\" 2>&1 & pid=$!; "
                        "read -r _; kill -TERM $(ps -o pid= --ppid \"$pid\") 2>/dev/null; "
                        "wait \"$pid\"; kill -TERM -\"$pid\" 2>/dev/null; wait"),
         QStringLiteral("sh"), instance.log, launch.program,
         QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
         QStringLiteral("--headless"), QStringLiteral("--norestore"), document});
    if (!instance.shell->waitForStarted(30000)) {
      Stop(slot);
      return false;
    }
    // Generous for a loaded machine; a first start of a profile takes seconds.
    const QString lock = QDir(dir).filePath(QStringLiteral(".~lock.kept.txt#"));
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(lock)) {
      if (clock.elapsed() > 120000 || instance.shell->waitForFinished(20)) {
        Stop(slot);
        return false;
      }
    }
    return true;
  }

  // Ends the instance of slot, if one runs.
  void Stop(int slot) {
    auto found = instances_.find(slot);
    if (found == instances_.end() || !found->second.shell) return;
    QProcess& shell = *found->second.shell;
    if (shell.state() != QProcess::NotRunning) {
      shell.closeWriteChannel();
      if (!shell.waitForFinished(30000)) {
        shell.kill();
        shell.waitForFinished();
      }
    }
    found->second.shell.reset();
  }

  // What the instance of slot printed (its reports of each conversion and their errors).
  QString Log(int slot) const {
    auto found = instances_.find(slot);
    if (found == instances_.end()) return {};
    QFile log(found->second.log);
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
  }

  void TearDown() override {
    for (auto& [slot, instance] : instances_) Stop(slot);
  }

  // The process ids of the shells that keep the running instances.
  std::vector<qint64> Shells() const {
    std::vector<qint64> pids;
    for (const auto& [slot, instance] : instances_)
      if (instance.shell && instance.shell->state() == QProcess::Running)
        pids.push_back(instance.shell->processId());
    return pids;
  }

 private:
  struct Kept {
    QString profile;
    QString log;
    std::unique_ptr<QProcess> shell;
  };
  std::map<int, Kept> instances_;
};

// Whether the conversions of this test program go to resident instances (SofficeResident). A
// program asks for them once, at namespace scope:
//   const bool kSofficeResident = quarnel::test::KeepSofficeResident();
inline bool& SofficeResidentWanted() {
  static bool wanted = false;
  return wanted;
}
inline bool KeepSofficeResident() { return SofficeResidentWanted() = true; }

// The processor time LibreOffice has spent for this program so far, in seconds: its calls that
// have ended, and the resident instances (every process below their shells, with what those
// have collected of their own ended children). A loaded machine stretches a conversion's
// wall-clock time, not this.
inline double SofficeSeconds() {
  rusage ended{};
  getrusage(RUSAGE_CHILDREN, &ended);
  double seconds = double(ended.ru_utime.tv_sec + ended.ru_stime.tv_sec) +
                   double(ended.ru_utime.tv_usec + ended.ru_stime.tv_usec) / 1e6;
  if (!SofficeResidentWanted()) return seconds;
  const std::vector<qint64> shells = SofficeResident::Instance().Shells();
  // Each running process's parent and ticks, from /proc/<pid>/stat (the fields after the name).
  std::map<qint64, std::pair<qint64, qint64>> processes;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 15) continue;
    // state, ppid, …; utime, stime, cutime, cstime are the 12th to 15th after the name
    processes[pid] = {fields[1].toLongLong(), fields[11].toLongLong() + fields[12].toLongLong() +
                                                  fields[13].toLongLong() + fields[14].toLongLong()};
  }
  qint64 ticks = 0;
  for (const auto& [pid, process] : processes) {
    for (qint64 up = pid; up > 1;) {
      if (std::find(shells.begin(), shells.end(), up) != shells.end()) {
        ticks += process.second;
        break;
      }
      const auto parent = processes.find(up);
      if (parent == processes.end()) break;
      up = parent->second.first;
    }
  }
  return seconds + double(ticks) / double(sysconf(_SC_CLK_TCK));
}

// Converts every file into outDir with the conversion given (a format, with its filter options
// after ":"); answers the converted files' paths in the order given, whether or not each was
// made. A start of soffice costs a second or two and a long document many more, so the files go
// about two to a call, in up to four calls side by side, each with a private profile of its own
// (SofficeProfile). A program that keeps LibreOffice resident (KeepSofficeResident) hands all
// files in one call to its instance; when that does not come up, the call starts LibreOffice
// itself. infilter names the import filter when detection needs it. maxCalls caps the calls
// without a resident instance: one call pays soffice's start (a second or two of processor time)
// once, where the processor time counts more than the wait. A missing soffice fails the test
// naming the package.
inline QStringList SofficeConvert(const QStringList& files, const QString& conversion,
                                  const QString& extension, const QString& outDir,
                                  const QString& infilter = QString(), int maxCalls = 4) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) {
    ADD_FAILURE() << "soffice is missing (Debian packages libreoffice-calc-nogui and "
                     "libreoffice-writer-nogui)";
    return {};
  }
  QDir().mkpath(outDir);
  SofficeResident* const resident =
      SofficeResidentWanted() ? &SofficeResident::Instance() : nullptr;
  // A resident instance converts a file in a fraction of what starting another one costs.
  const int calls =
      resident != nullptr
          ? 1
          : std::clamp(int(files.size() + 1) / 2, 1,
                       std::min(maxCalls, QThread::idealThreadCount()));
  std::vector<std::unique_ptr<QProcess>> processes;
  for (int call = 0; call < calls; ++call) {
    // Without its instance the slot starts afresh, so that no half-started one takes the call.
    if (resident != nullptr && !resident->Ensure(soffice, call, SofficeProfile(soffice, call)))
      SofficeProfile(soffice, call, true);
    QStringList arguments{
        QStringLiteral("-env:UserInstallation=") +
            QUrl::fromLocalFile(SofficeProfile(soffice, call)).toString(),
        QStringLiteral("--headless"),
        QStringLiteral("--norestore"),
        QStringLiteral("--convert-to"),
        conversion,
        QStringLiteral("--outdir"),
        outDir};
    if (!infilter.isEmpty()) arguments << QStringLiteral("--infilter=") + infilter;
    for (int i = call; i < files.size(); i += calls) arguments << files[i];
    auto& process = processes.emplace_back(std::make_unique<QProcess>());
    // Not the test program's own folder: an earlier test may have left it in a scratch folder
    // that is gone, where soffice loads no file at all.
    process->setWorkingDirectory(outDir);
    StartSoffice(*process, soffice, arguments);
  }
  QString output;
  bool finished = true;
  for (int call = 0; call < calls; ++call) {
    QProcess* process = processes[call].get();
    if (!process->waitForStarted(30000) || !process->waitForFinished(300000)) {
      finished = false;
      process->kill();
      process->waitForFinished();
      if (resident != nullptr) resident->Stop(call);
      SofficeProfile(soffice, call, true);
    }
    output += QString::fromLocal8Bit(process->readAllStandardError() +
                                     process->readAllStandardOutput());
  }
  if (!finished) {
    ADD_FAILURE() << "soffice did not finish";
    return {};
  }
  QStringList converted;
  for (const QString& file : files)
    converted << QDir(outDir).filePath(QFileInfo(file).completeBaseName() + u'.' + extension);
  for (const QString& path : converted) {
    if (!QFileInfo::exists(path)) {
      for (int call = 0; resident != nullptr && call < calls; ++call)
        output += resident->Log(call);
      ADD_FAILURE() << "soffice converted not every file (" << path.toStdString()
                    << "): " << output.toStdString();
      break;
    }
  }
  return converted;
}

// The CSV of the first sheet of each file, in the order given (an empty string for a file that
// was not converted).
inline QStringList ConvertToCsv(const QStringList& files, const QString& infilter = QString(),
                                int maxCalls = 4) {
  const QStringList converted = SofficeConvert(
      files, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), QStringLiteral("csv"),
      QDir(scratchDir()).filePath(QStringLiteral("csv")), infilter, maxCalls);
  QStringList tables;
  for (const QString& path : converted) {
    QFile csv(path);
    tables << (csv.open(QIODevice::ReadOnly) ? QString::fromUtf8(csv.readAll()) : QString());
  }
  return tables;
}

// Each file as PDF (every page of a document, every sheet of a workbook), in the order given.
inline QStringList ConvertToPdf(const QStringList& files, int maxCalls = 4) {
  return SofficeConvert(files, QStringLiteral("pdf"), QStringLiteral("pdf"),
                        QDir(scratchDir()).filePath(QStringLiteral("pdf")), QString(), maxCalls);
}

// Rows of cells of a CSV text as LibreOffice writes it; trailing empty cells are dropped.
inline std::vector<QStringList> ParseCsv(const QString& text) {
  std::vector<QStringList> rows;
  QStringList row;
  QString cell;
  bool quoted = false;
  auto endRow = [&] {
    row << cell;
    cell.clear();
    while (!row.isEmpty() && row.back().isEmpty()) row.removeLast();
    rows.push_back(row);
    row.clear();
  };
  for (int i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (quoted) {
      if (ch == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
        cell += ch;
        ++i;
      } else if (ch == QLatin1Char('"')) {
        quoted = false;
      } else {
        cell += ch;
      }
    } else if (ch == QLatin1Char('"')) {
      quoted = true;
    } else if (ch == QLatin1Char(',')) {
      row << cell;
      cell.clear();
    } else if (ch == QLatin1Char('\n')) {
      endRow();
    } else if (ch != QLatin1Char('\r')) {
      cell += ch;
    }
  }
  if (!cell.isEmpty() || !row.isEmpty()) endRow();
  return rows;
}

}  // namespace quarnel::test
