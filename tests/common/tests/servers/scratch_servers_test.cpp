// The servers a test program starts for itself end with it, however it ends, and what keeps
// them leaves the program's other children alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/common/pg_cluster.h"
#include "tests/common/private_cups.h"
#include "tests/common/private_keyring.h"
#include "tests/common/program_bound.h"
#include "tests/common/soffice.h"
#include "tests/common/test_support.h"
#include "tests/common/xvfb.h"

namespace quarnel::test {
namespace {

constexpr char kHolderVariable[] = "QUARNEL_TEST_SERVER_HOLDER";

// A generous bound for a step on a loaded machine (ms).
constexpr int kBound = 60000;

// The processes below ancestor, as /proc shows them now.
std::vector<qint64> Descendants(qint64 ancestor) {
  std::map<qint64, qint64> parents;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!number || !stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    // The parent is the second field after the command's name in parentheses.
    parents[pid] = line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
  }
  std::vector<qint64> below;
  for (const auto& [pid, parent] : parents)
    for (qint64 up = parent; up > 1; up = parents.count(up) != 0 ? parents[up] : 0)
      if (up == ancestor) {
        below.push_back(pid);
        break;
      }
  return below;
}

// The child's side: starts every kind of scratch server, says "server <name> <pid> <folder>" for
// each that runs ("-" for no folder of its own to go), "missing <name>: <why>" for each that
// cannot, then "ready"; it holds them until its input closes.
// "slow": a holder still starting (it says "starting" and takes minutes); "parent": starts a
// slow holder, says "holder <pid>" and waits for its input to close.
void HoldASlowHolder();

TEST(ServerHolder, HoldsItsServersUntilItsInputCloses) {
  if (!qEnvironmentVariableIsSet(kHolderVariable)) GTEST_SKIP() << "the servers tests' child side";
  const QString kind = qEnvironmentVariable(kHolderVariable);
  if (kind == u"slow") {
    std::cout << "starting" << std::endl;
    QThread::sleep(300);
    return;
  }
  if (kind == u"parent") return HoldASlowHolder();
  std::string said;
  const auto say = [&said](const std::string& name, qint64 pid, const std::string& folder) {
    said += "server " + name + ' ' + std::to_string(pid) + ' ' + folder + '\n';
  };
  const auto missing = [&said](const std::string& name, const std::string& why) {
    said += "missing " + name + ": " + why + '\n';
  };

  PgCluster postgres;
  if (postgres.Start()) {
    std::ifstream pidFile(postgres.Folder() + "/data/postmaster.pid");
    long pid = 0;
    pidFile >> pid;
    say("postgres", pid, postgres.Folder());
  } else {
    missing("postgres", postgres.Error());
  }
  PrivateCups cups(QDir(scratchDir()).filePath(QStringLiteral("cups")));
  if (const QString why = cups.Start(); why.isEmpty())
    say("cupsd", cups.ProcessId(), "-");
  else
    missing("cupsd", why.toStdString());
  QProcess xvfb;
  if (!StartXvfb(xvfb, QStringLiteral("320x200x24")).isEmpty())
    say("Xvfb", xvfb.processId(), "-");
  else
    missing("Xvfb", "it did not start");
  PrivateKeyring keyring;
  if (keyring.Problem().empty()) {
    say("dbus-daemon", keyring.ProcessIds()[0], "-");
    say("gnome-keyring-daemon", keyring.ProcessIds()[1], "-");
  } else {
    missing("keyring", keyring.Problem());
  }
  // The resident LibreOffice of programs that read their files back: its keeper shell and the
  // office below it.
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (!soffice.isEmpty() &&
      SofficeResident::Instance().Ensure(soffice, 0, SofficeProfile(soffice, 0))) {
    for (const qint64 shell : SofficeResident::Instance().Shells()) {
      say("soffice-keeper", shell, "-");
      for (const qint64 office : Descendants(shell)) say("soffice", office, "-");
    }
  } else {
    missing("soffice", soffice.isEmpty() ? "it is not installed" : "it did not come up");
  }
  std::cout << said << "ready" << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
  }
}

struct HeldServer {
  std::string name;
  std::shared_ptr<ProcessHandle> process;
  std::string folder;  // empty: none of its own
};

// This program again, running the holder's side in a process group of its own.
class Holder final {
 public:
  explicit Holder(const QString& kind = QStringLiteral("all")) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHolderVariable), kind);
    // Its own scratch folders, which a kill leaves behind, go with this test's.
    env.insert(QStringLiteral("TMPDIR"), scratchDir());
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Out of this program's group, so a signal to the group is the holder's own kill; yet tied
    // to this program, so a holder still starting ends when the program is killed.
    EndWithThisProgram(process, true);
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=ServerHolder.*")});
  }
  ~Holder() {
    if (process.state() == QProcess::NotRunning) return;
    process.kill();
    process.waitForFinished(kBound);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  // Reads what the holder says up to "ready"; false when it ended or took too long first (a
  // first LibreOffice of a build sets up the programs' shared profile: minutes on a loaded
  // machine).
  bool Ready() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 4 * kBound) {
      while (process.canReadLine()) {
        const QStringList words = QString::fromUtf8(process.readLine()).trimmed().split(u' ');
        if (words.value(0) == u"ready") return true;
        if (words.value(0) == u"server" && words.size() == 4) {
          // Taken while the holder holds the server, which therefore still runs.
          servers.push_back(
              {words[1].toStdString(),
               std::make_shared<ProcessHandle>(static_cast<pid_t>(words[2].toLongLong())),
               words[3] == u"-" ? std::string() : words[3].toStdString()});
        } else if (words.value(0) == u"missing") {
          // A server that truly cannot start here is left out, its reason printed.
          std::cout << words.join(u' ').toStdString() << std::endl;
        }
      }
      if (process.state() == QProcess::NotRunning) return false;
      process.waitForReadyRead(100);
    }
    return false;
  }

  QProcess process;
  std::vector<HeldServer> servers;
};

void HoldASlowHolder() {
  Holder slow(QStringLiteral("slow"));
  while (!slow.process.canReadLine() && slow.process.waitForReadyRead(kBound)) {
  }
  std::cout << "holder " << slow.process.processId() << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
  }
}

// Whether the server's process has ended and its folder gone.
bool Gone(const HeldServer& server) {
  return server.process->Ended() &&
         (server.folder.empty() || !std::filesystem::exists(server.folder));
}

// A test program ended by a kill never runs its destructors: each kind of scratch server still
// ends, and its folder goes, whether the program alone is killed (a crash, the kernel's
// out-of-memory killer) or a signal goes to its whole process group (CTest's time-out, GNU
// timeout, a shell's kill of a job).
TEST(ScratchServers, EndWhenTheProgramHoldingThemIsKilled) {
  const struct {
    const char* how;
    bool group;
    int signal;
  } kills[] = {
      {"SIGKILL to the program alone", false, SIGKILL},
      {"SIGTERM to the program's process group", true, SIGTERM},
  };
  // Side by side: each holder's start is the test's time.
  std::vector<std::unique_ptr<Holder>> holders;
  for (std::size_t i = 0; i < std::size(kills); ++i) holders.push_back(std::make_unique<Holder>());
  for (std::size_t i = 0; i < std::size(kills); ++i) {
    ASSERT_TRUE(holders[i]->Ready()) << "the holder did not come up";
    if (holders[i]->servers.empty()) GTEST_SKIP() << "no scratch server can start here";
  }
  for (std::size_t i = 0; i < std::size(kills); ++i) {
    const pid_t pid = static_cast<pid_t>(holders[i]->process.processId());
    ASSERT_EQ(::kill(kills[i].group ? -pid : pid, kills[i].signal), 0) << kills[i].how;
  }
  for (std::size_t i = 0; i < std::size(kills); ++i)
    EXPECT_TRUE(holders[i]->process.waitForFinished(kBound)) << kills[i].how;
  // Every server's end, awaited within one bound.
  const auto allGone = [&] {
    for (const auto& holder : holders)
      for (const HeldServer& server : holder->servers)
        if (!Gone(server)) return false;
    return true;
  };
  QElapsedTimer clock;
  clock.start();
  while (!allGone() && clock.elapsed() < kBound) QThread::msleep(20);
  for (std::size_t i = 0; i < std::size(kills); ++i) {
    for (const HeldServer& server : holders[i]->servers) {
      EXPECT_TRUE(Gone(server)) << server.name << " outlived " << kills[i].how;
      // Nothing is left running for the next program, whatever the outcome.
      if (!server.process->Ended()) server.process->Kill();
      std::error_code ec;
      if (!server.folder.empty()) std::filesystem::remove_all(server.folder, ec);
    }
  }
}

// A holder still starting its servers when the program that started it is killed ends then, not
// once it has started them all and reads its input again.
TEST(ScratchServers, AHolderStillStartingEndsWithTheProgram) {
  Holder parent(QStringLiteral("parent"));
  std::unique_ptr<ProcessHandle> slow;
  QElapsedTimer clock;
  clock.start();
  while (!slow && clock.elapsed() < kBound && parent.process.state() != QProcess::NotRunning) {
    if (!parent.process.canReadLine()) {
      parent.process.waitForReadyRead(100);
      continue;
    }
    const QStringList words = QString::fromUtf8(parent.process.readLine()).trimmed().split(u' ');
    if (words.value(0) == u"holder" && words.value(1).toLongLong() > 0)
      slow = std::make_unique<ProcessHandle>(static_cast<pid_t>(words[1].toLongLong()));
  }
  ASSERT_TRUE(slow) << "the holder did not start";
  ASSERT_EQ(::kill(static_cast<pid_t>(parent.process.processId()), SIGKILL), 0);
  clock.restart();
  while (!slow->Ended() && clock.elapsed() < 10000) QThread::msleep(20);
  EXPECT_TRUE(slow->Ended()) << "the starting holder outlived the program that started it";
  if (!slow->Ended()) slow->Kill();
}

// A kept program (the keyring daemon) that does not end on SIGTERM in time is killed when its
// keeper is stopped: killing the keeper alone would leave it running for good.
TEST(ScratchServers, AKeptProgramDeafToTermEndsWithItsKeeper) {
  QProcess keeper;
  StartKeptByThisProgram(
      keeper, QStringLiteral("/bin/sh"),
      {QStringLiteral("-c"), QStringLiteral("trap '' TERM; echo up; exec sleep 300")});
  ASSERT_TRUE(keeper.waitForStarted(kBound));
  while (!keeper.canReadLine() && keeper.waitForReadyRead(kBound)) {
  }
  const qint64 id = KeptProcessId(keeper);
  ASSERT_GT(id, 0) << "the keeper keeps nothing";
  const ProcessHandle kept(static_cast<pid_t>(id));
  StopKept(keeper, 500);
  QElapsedTimer clock;
  clock.start();
  while (!kept.Ended() && clock.elapsed() < 10000) QThread::msleep(20);
  EXPECT_TRUE(kept.Ended()) << "the kept program outlived its keeper";
  if (!kept.Ended()) kept.Kill();
}

// Without a descriptor for it (none left here; also a kernel or sandbox without them) a process
// is still ended by its id, which is its own while it runs.
TEST(ScratchServers, AProcessWithoutADescriptorIsStillKilled) {
  QProcess sleeper;
  sleeper.start(QStringLiteral("sleep"), {QStringLiteral("300")});
  ASSERT_TRUE(sleeper.waitForStarted(kBound));
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  // The lowest free descriptor as the limit: no new one can be had.
  const int lowest = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(lowest, 0);
  ::close(lowest);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowest);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  const ProcessHandle handle(static_cast<pid_t>(sleeper.processId()));
  const int probe = ::open("/dev/null", O_RDONLY);
  const int probeErrno = errno;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  if (probe >= 0) ::close(probe);
  ASSERT_TRUE(probe < 0 && probeErrno == EMFILE) << "a descriptor was still free";
  EXPECT_FALSE(handle.Ended());
  handle.Kill();
  EXPECT_TRUE(sleeper.waitForFinished(10000)) << "the process was not killed";
  EXPECT_TRUE(handle.Ended());
}

// The server's watchdog lives as long as the program and keeps none of its descriptors: a child
// started before the server still reads the end of its input when the program closes it.
TEST(ScratchServers, AnEarlierChildStillReadsTheEndOfItsInput) {
  QProcess reader;
  reader.start(QStringLiteral("cat"), QStringList());
  ASSERT_TRUE(reader.waitForStarted(kBound));
  PgCluster postgres;
  if (!postgres.Start()) GTEST_SKIP() << postgres.Error();
  reader.closeWriteChannel();
  EXPECT_TRUE(reader.waitForFinished(10000)) << "the child's input stayed open";
}

}  // namespace
}  // namespace quarnel::test
