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
#include "tests/common/private_keyring.h"

namespace quarnel {
namespace {

using test::ScopedEnv;
using test::PrivateKeyring;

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

TEST(SecretStoreTest, NoBusAnsweringStoresNothingAndSaysSo) {
  QTemporaryDir dir;
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS",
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
