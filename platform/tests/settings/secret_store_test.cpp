// The secret store: the memory back end, the desktop back end over a private session bus with an
// unlocked keyring daemon, and the road where no bus answers.
#include "platform/settings/secret_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "platform/tests/settings/settings_test_support.h"

namespace quarnel {
namespace {

TSecretAttributes Attrs(const QString& server, const QString& user) {
  return {{secret_attr::Purpose, QStringLiteral("quarnel-test")},
          {secret_attr::Server, server},
          {secret_attr::User, user}};
}

TEST(SecretStoreTest, MemoryStoresLooksUpReplacesAndRemoves) {
  TMemorySecretStore store;
  EXPECT_TRUE(store.Available());
  EXPECT_FALSE(store.Lookup(Attrs("ORCL", "SCOTT")).has_value());
  EXPECT_TRUE(store.Store(Attrs("ORCL", "SCOTT"), "label", "tiger"));
  EXPECT_TRUE(store.Store(Attrs("ORCL", "ADAMS"), "label", "wood"));
  EXPECT_TRUE(store.Store(Attrs("ORCL", "SCOTT"), "label", "lion"));
  EXPECT_EQ(store.Count(), 2);
  EXPECT_EQ(store.Lookup(Attrs("ORCL", "SCOTT")).value_or("?"), "lion");
  // Attributes match whole: one more attribute is another entry.
  TSecretAttributes withRole = Attrs("ORCL", "SCOTT");
  withRole.insert(secret_attr::Role, "SYSDBA");
  EXPECT_FALSE(store.Lookup(withRole).has_value());
  EXPECT_TRUE(store.Remove(Attrs("ORCL", "SCOTT")));
  EXPECT_FALSE(store.Remove(Attrs("ORCL", "SCOTT")));
  EXPECT_FALSE(store.Lookup(Attrs("ORCL", "SCOTT")).has_value());
  EXPECT_EQ(store.Lookup(Attrs("ORCL", "ADAMS")).value_or("?"), "wood");
}

TEST(SecretStoreTest, ScopeInstallsAndPutsBackTheProcessStore) {
  {
    TSecretStoreScope scope(std::make_unique<TMemorySecretStore>());
    EXPECT_TRUE(SecretStore().Store(Attrs("A", "B"), "l", "p"));
    EXPECT_EQ(SecretStore().Lookup(Attrs("A", "B")).value_or("?"), "p");
  }
  SetSecretStore(std::make_unique<TNoSecretStore>());
  EXPECT_FALSE(SecretStore().Store(Attrs("A", "B"), "l", "p"));
  EXPECT_FALSE(SecretStore().Lookup(Attrs("A", "B")).has_value());
  SetSecretStore(nullptr);
}

// Sets an environment variable for the life of the object.
class EnvValue final {
 public:
  EnvValue(const char* name, const QByteArray& value)
      : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    qputenv(name, value);
  }
  ~EnvValue() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }
  EnvValue(const EnvValue&) = delete;
  EnvValue& operator=(const EnvValue&) = delete;

 private:
  const char* name_;
  QByteArray old_;
  bool had_;
};

TEST(SecretStoreTest, NoBusAnsweringStoresNothingAndSaysSo) {
  QTemporaryDir dir;
  EnvValue bus("DBUS_SESSION_BUS_ADDRESS",
               ("unix:path=" + dir.path() + "/no-such-bus").toLocal8Bit());
  TDesktopSecretStore desktop;
  EXPECT_FALSE(desktop.Available());
  EXPECT_FALSE(desktop.Store(Attrs("ORCL", "SCOTT"), "label", "tiger"));
  EXPECT_FALSE(desktop.LastError().isEmpty());
  EXPECT_FALSE(desktop.Lookup(Attrs("ORCL", "SCOTT")).has_value());
  SetSecretStore(nullptr);
  EXPECT_FALSE(SecretStore().Available());
  EXPECT_FALSE(SecretStore().Store(Attrs("ORCL", "SCOTT"), "label", "tiger"));
  SetSecretStore(nullptr);
}

// A private session bus and a keyring daemon whose login keyring is unlocked, both stopped at
// the end. The keyring's password goes to the daemon on its standard input.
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
    bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!bus_.waitForStarted(5000) || !bus_.waitForReadyRead(5000)) {
      problem_ = "the session bus does not start";
      return;
    }
    address_ = bus_.readLine().trimmed();
    env_.push_back(std::make_unique<EnvValue>("DBUS_SESSION_BUS_ADDRESS", address_));
    env_.push_back(
        std::make_unique<EnvValue>("XDG_RUNTIME_DIR", (dir_.path() + "/run").toLocal8Bit()));
    env_.push_back(
        std::make_unique<EnvValue>("XDG_DATA_HOME", (dir_.path() + "/data").toLocal8Bit()));
    env_.push_back(
        std::make_unique<EnvValue>("XDG_CONFIG_HOME", (dir_.path() + "/config").toLocal8Bit()));
    env_.push_back(std::make_unique<EnvValue>("HOME", (dir_.path() + "/home").toLocal8Bit()));
    keyring_.setProcessChannelMode(QProcess::MergedChannels);
    keyring_.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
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
  }
  ~PrivateKeyring() {
    TDesktopSecretStore::Disconnect();
    for (QProcess* p : {&keyring_, &bus_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->terminate();
      if (!p->waitForFinished(3000)) {
        p->kill();
        p->waitForFinished(3000);
      }
    }
  }
  PrivateKeyring(const PrivateKeyring&) = delete;
  PrivateKeyring& operator=(const PrivateKeyring&) = delete;

  const std::string& Problem() const { return problem_; }
  QString DataDir() const { return dir_.path() + "/data"; }

 private:
  QTemporaryDir dir_;
  QProcess bus_;
  QProcess keyring_;
  QByteArray address_;
  std::vector<std::unique_ptr<EnvValue>> env_;
  std::string problem_;
};

TEST(SecretStoreTest, DesktopStoreKeepsPasswordsInTheKeyringDaemon) {
  PrivateKeyring keyring;
  if (!keyring.Problem().empty()) GTEST_SKIP() << keyring.Problem();
  const QString secret = QStringLiteral("tiger-Тигр-42");
  {
    TDesktopSecretStore store;
    ASSERT_TRUE(store.Available());
    ASSERT_TRUE(store.Store(Attrs("ORCL", "SCOTT"), "Quarnel: ORCL - SCOTT", secret))
        << store.LastError().toStdString();
    EXPECT_TRUE(store.Store(Attrs("ORCL", "ADAMS"), "Quarnel: ORCL - ADAMS", "wood"));
  }
  // A new connection to the service finds what the daemon keeps.
  TDesktopSecretStore::Disconnect();
  TDesktopSecretStore store;
  EXPECT_EQ(store.Lookup(Attrs("ORCL", "SCOTT")).value_or("?"), secret);
  EXPECT_EQ(store.Lookup(Attrs("ORCL", "ADAMS")).value_or("?"), "wood");
  EXPECT_FALSE(store.Lookup(Attrs("TEST", "SCOTT")).has_value());
  // The process store picks the desktop store while the service answers.
  SetSecretStore(nullptr);
  EXPECT_TRUE(SecretStore().Available());
  EXPECT_EQ(SecretStore().Lookup(Attrs("ORCL", "SCOTT")).value_or("?"), secret);
  SetSecretStore(nullptr);
  // The keyring files hold no readable copy.
  QDirIterator files(keyring.DataDir(), QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QByteArray bytes = test::FileBytes(files.next());
    EXPECT_FALSE(bytes.contains(secret.toUtf8())) << files.filePath().toStdString();
  }
  EXPECT_TRUE(store.Remove(Attrs("ORCL", "SCOTT")));
  TDesktopSecretStore::Disconnect();
  EXPECT_FALSE(TDesktopSecretStore().Lookup(Attrs("ORCL", "SCOTT")).has_value());
  EXPECT_EQ(TDesktopSecretStore().Lookup(Attrs("ORCL", "ADAMS")).value_or("?"), "wood");
}

}  // namespace
}  // namespace quarnel
