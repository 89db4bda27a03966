#pragma once
// A private session bus with an unlocked keyring daemon answering the Secret Service on it, for
// tests of what the secret store keeps; both are stopped at the end. The keyring's password goes
// to the daemon on its standard input.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <string>
#include <vector>

#include "platform/settings/secret_store.h"
#include "tests/common/program_bound.h"
#include "tests/common/test_support.h"

namespace quarnel::test {

// The session bus and keyring daemon of a test.
class PrivateKeyring final {
 public:
  PrivateKeyring() {
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty() ||
        QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty()) {
      problem_ = "dbus-daemon or gnome-keyring-daemon is not installed";
      return;
    }
    for (const char* sub : {"home", "data", "config", "run"}) QDir(dir_.path()).mkpath(sub);
    QFile::setPermissions(dir_.path() + "/run",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EndWithThisProgram(bus_);
    bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!bus_.waitForStarted(5000) || !bus_.waitForReadyRead(5000)) {
      problem_ = "the session bus does not start";
      return;
    }
    address_ = bus_.readLine().trimmed();
    env_.push_back(std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", address_));
    env_.push_back(
        std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", (dir_.path() + "/run").toLocal8Bit()));
    env_.push_back(
        std::make_unique<ScopedEnv>("XDG_DATA_HOME", (dir_.path() + "/data").toLocal8Bit()));
    env_.push_back(
        std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", (dir_.path() + "/config").toLocal8Bit()));
    env_.push_back(std::make_unique<ScopedEnv>("HOME", (dir_.path() + "/home").toLocal8Bit()));
    keyring_.setProcessChannelMode(QProcess::MergedChannels);
    // Debian gives the daemon a file capability (to lock its memory), which costs it the
    // parent-death signal when an unprivileged user runs it: a keeper ends it with the program.
    StartKeptByThisProgram(keyring_, QStringLiteral("gnome-keyring-daemon"),
                           {"--foreground", "--unlock", "--components=secrets"});
    if (!keyring_.waitForStarted(5000)) {
      problem_ = "the keyring daemon does not start";
      return;
    }
    keyring_.write("keyring-test-pass");
    keyring_.waitForBytesWritten(3000);
    keyring_.closeWriteChannel();
    TDesktopSecretStore probe;
    for (int i = 0; i < 100 && !probe.Available(); ++i) QThread::msleep(50);
    if (!probe.Available()) problem_ = "the keyring daemon does not answer on the bus";
    // The unlocked login keyring is there once its file is written.
    const QString login = dir_.path() + "/data/keyrings/login.keyring";
    for (int i = 0; i < 100 && !QFile::exists(login); ++i) QThread::msleep(50);
    QThread::msleep(100);
    if (problem_.empty() && !QFile::exists(login))
      problem_ = "the login keyring is not made: " + keyring_.readAll().toStdString();
    // Ready once an item really goes in and out again: a loaded machine can answer on the bus
    // before the default collection takes items.
    const TSecretAttributes item{{QStringLiteral("purpose"), QStringLiteral("keyring-probe")}};
    bool stored = false;
    for (int i = 0; i < 100 && problem_.empty() && !stored; ++i) {
      stored = probe.Store(item, QStringLiteral("probe"), QStringLiteral("x")) &&
               probe.Lookup(item) == QStringLiteral("x");
      if (!stored) QThread::msleep(50);
    }
    if (problem_.empty() && !stored)
      problem_ = "the keyring takes no items: " + probe.LastError().toStdString();
    probe.Remove(item);
  }
  ~PrivateKeyring() {
    TDesktopSecretStore::Disconnect();
    StopKept(keyring_, 3000);
    if (bus_.state() != QProcess::NotRunning) {
      bus_.terminate();
      if (!bus_.waitForFinished(3000)) {
        bus_.kill();
        bus_.waitForFinished(3000);
      }
    }
  }
  PrivateKeyring(const PrivateKeyring&) = delete;
  PrivateKeyring& operator=(const PrivateKeyring&) = delete;

  const std::string& Problem() const { return problem_; }
  QString DataDir() const { return dir_.path() + "/data"; }
  // The process ids of the bus and the keyring daemon (0 for one that does not run).
  std::vector<qint64> ProcessIds() const { return {bus_.processId(), KeptProcessId(keyring_)}; }

 private:
  QTemporaryDir dir_;
  QProcess bus_;
  QProcess keyring_;
  QByteArray address_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
  std::string problem_;
};

}  // namespace quarnel::test
