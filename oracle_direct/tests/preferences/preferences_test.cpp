// The preferences of the direct-access set in the registry stand-in: defaults, the logon
// preferences applied to a logon component, the last logon, the loader's overrides, and the
// passwords older versions kept there moved into the secret store.
#include "oracle_direct/preferences.h"

#include <gtest/gtest.h>

#include "oracle_direct/client_loader.h"
#include "oracle_direct/logon.h"
#include "oracle_direct/session.h"
#include "platform/settings/registry.h"
#include "platform/settings/secret_store.h"
#include "tests/common/settings_folder.h"
#include "tests/common/test_support.h"

namespace quarnel::oradirect {
namespace {

QString Key(const QString& section) {
  return u'\\' + QString::fromLatin1(PreferencesKey) + section;
}

void Write(const QString& section, const QString& name, const QString& value) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(Key(section), true));
  reg.WriteString(name, value);
}

void WriteInt(const QString& section, const QString& name, int value) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(Key(section), true));
  reg.WriteInteger(name, value);
}

QString Read(const QString& section, const QString& name) {
  TRegistry reg;
  if (!reg.OpenKey(Key(section), false) || !reg.ValueExists(name)) return QStringLiteral("<none>");
  return reg.ReadString(name);
}

class PreferencesTest : public testing::Test {
 protected:
  void TearDown() override { ClosePreferenceKey(); }
  TSecretStoreScope secrets_{std::make_unique<TMemorySecretStore>()};
};

TEST_F(PreferencesTest, EmptyRegistryGivesHistoryWithoutPasswordsAndEightEntries) {
  TOracleSession session;
  session.SetLogonUsername("adams");
  TOracleLogon logon;
  logon.SetSession(&session);
  ApplyLogonPreferences(logon);
  EXPECT_EQ(logon.Options, unsigned(ldAuto | ldDatabase | ldLogonHistory));
  EXPECT_FALSE(logon.HistoryWithPassword);
  EXPECT_EQ(logon.HistorySize, 8);
  EXPECT_EQ(session.LogonUsername(), "adams");
  EXPECT_TRUE(session.LogonPassword().isEmpty());
  EXPECT_TRUE(TRegistry().KeyExists(Key("Preferences")));
  EXPECT_FALSE(OpenOracleKey("NoSuchHome"));
}

TEST_F(PreferencesTest, HistorySettingsAreReadAndABadSizeIsRewritten) {
  struct Row {
    const char* name;
    QString size;  // empty: an integer value of 4
    int expected;
    const char* stored;
  } rows[] = {
      {"letters", "abc", 8, "8"}, {"digits", "5", 5, "5"}, {"integer value", "", 4, "<int>"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TRegistry().DeleteKey(Key(""));
    if (row.size.isEmpty())
      WriteInt("Preferences", "HistorySize", 4);
    else
      Write("Preferences", "HistorySize", row.size);
    WriteInt("Preferences", "HistoryEnabled", 0);
    WriteInt("Preferences", "HistoryWithPassword", 1);
    TOracleLogon logon;
    logon.Options |= ldLogonHistory;
    ApplyLogonPreferences(logon);
    EXPECT_EQ(logon.HistorySize, row.expected);
    EXPECT_FALSE(logon.Options & ldLogonHistory);
    EXPECT_TRUE(logon.HistoryWithPassword);
    if (!row.size.isEmpty()) {
      EXPECT_EQ(Read("Preferences", "HistorySize"), row.stored);
    }
  }
}

TEST_F(PreferencesTest, LogonTextsComeFromThePreferredOrTheLastLogon) {
  ASSERT_TRUE(StorePreferredLogon("scott", "tiger", "ORCL"));
  Write("Logon", "Username", "adams");
  Write("Logon", "Database", "TEST");
  struct Row {
    const char* name;
    bool usePreference;
    QString sessionUser;
    QString user, password, database;
  } rows[] = {
      {"preference wins over the session", true, "blake", "scott", "tiger", "ORCL"},
      {"a session with a user keeps it", false, "blake", "blake", "", ""},
      {"an empty session takes the last logon", false, "", "adams", "", "TEST"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteInt("Preferences", "UseLogonPreference", row.usePreference ? 1 : 0);
    TOracleSession session;
    session.SetLogonUsername(row.sessionUser);
    TOracleLogon logon;
    logon.SetSession(&session);
    ApplyLogonPreferences(logon);
    EXPECT_EQ(session.LogonUsername(), row.user);
    EXPECT_EQ(session.LogonPassword(), row.password);
    EXPECT_EQ(session.LogonDatabase(), row.database);
  }
  // Without a last logon, the preferred logon fills an empty session.
  TRegistry().DeleteKey(Key("Logon"));
  TOracleSession session;
  TOracleLogon logon;
  logon.SetSession(&session);
  ApplyLogonPreferences(logon);
  EXPECT_EQ(session.LogonUsername(), "scott");
  EXPECT_EQ(session.LogonPassword(), "tiger");
  EXPECT_EQ(session.LogonDatabase(), "ORCL");
  EXPECT_FALSE(test::SettingsFolderBytes().contains("tiger"));
  EXPECT_EQ(Read("Preferences", "Password"), "<none>");
}

TEST_F(PreferencesTest, LastLogonIsStoredWithoutPasswordUnlessOneIsKeptForIt) {
  TOracleSession session;
  session.SetLogonUsername("scott");
  session.SetLogonPassword("tiger");
  session.SetLogonDatabase("ORCL");
  StoreLastLogon(session);
  EXPECT_EQ(Read("Logon", "Username"), "scott");
  EXPECT_EQ(Read("Logon", "Database"), "ORCL");
  EXPECT_EQ(Read("Logon", "Password"), "<none>");
  EXPECT_FALSE(test::SettingsFolderBytes().contains("tiger"));
  // A password kept for the last logon pins it.
  SecretStore().Store(LastLogonSecret("scott", "ORCL"), "l", "tiger");
  session.SetLogonUsername("adams");
  StoreLastLogon(session);
  EXPECT_EQ(Read("Logon", "Username"), "scott");
  TOracleSession empty;
  TOracleLogon logon;
  logon.SetSession(&empty);
  ApplyLogonPreferences(logon);
  EXPECT_EQ(empty.LogonUsername(), "scott");
  EXPECT_EQ(empty.LogonPassword(), "tiger");
}

TEST_F(PreferencesTest, OldPasswordsMoveToTheSecretStoreOnlyWhenItTakesThem) {
  for (bool storeAnswers : {true, false}) {
    SCOPED_TRACE(storeAnswers ? "with a secret store" : "without one");
    if (storeAnswers)
      SetSecretStore(std::make_unique<TMemorySecretStore>());
    else
      SetSecretStore(std::make_unique<TNoSecretStore>());
    const QString scrambled = ScrambleLogonText("tiger-Тигр");
    Write("Preferences", "Username", "scott");
    Write("Preferences", "Database", "ORCL");
    Write("Preferences", "Password", scrambled);
    Write("Logon", "Username", "adams");
    Write("Logon", "Database", "TEST");
    Write("Logon", "Password", "lion");
    // Twice: a second run keeps what the first moved, or finds the old form still in place.
    for (int run = 0; run < 2; ++run) {
      MigrateStoredPasswords();
      EXPECT_EQ(Read("Preferences", "Password"), storeAnswers ? "<none>" : scrambled);
      EXPECT_EQ(Read("Logon", "Password"), storeAnswers ? "<none>" : "lion");
      EXPECT_EQ(SecretStore().Lookup(PreferredLogonSecret("SCOTT", "orcl")).value_or("-"),
                storeAnswers ? "tiger-Тигр" : "-");
      EXPECT_EQ(SecretStore().Lookup(LastLogonSecret("adams", "TEST")).value_or("-"),
                storeAnswers ? "lion" : "-");
    }
    // Either way the passwords serve the logon.
    TOracleSession session;
    TOracleLogon logon;
    logon.SetSession(&session);
    ApplyLogonPreferences(logon);
    EXPECT_EQ(session.LogonUsername(), "adams");
    EXPECT_EQ(session.LogonPassword(), "lion");
    TRegistry().DeleteKey(Key("Logon"));
    TOracleSession preferred;
    logon.SetSession(&preferred);
    ApplyLogonPreferences(logon);
    EXPECT_EQ(preferred.LogonPassword(), "tiger-Тигр");
    logon.SetSession(nullptr);
    TRegistry().DeleteKey(Key("Preferences"));
  }
}

TEST_F(PreferencesTest, TypedReadsWritesAndRawRegistryText) {
  EXPECT_EQ(ReadIntegerPreference("X", 7), 7);  // no key open
  WriteIntegerPreference("X", 1);               // nothing happens
  ASSERT_TRUE(OpenPreferenceKey(""));
  WriteIntegerPreference("Count", 12);
  WriteStringPreference("SQLHelp", "/usr/share/doc/sql.html");
  EXPECT_EQ(ReadIntegerPreference("Count", 0), 12);
  EXPECT_EQ(ReadIntegerPreference("SQLHelp", 3), 3);  // another type reads as the default
  EXPECT_TRUE(ReadBooleanPreference("Count", false));
  EXPECT_EQ(ReadStringPreference("Missing", "def"), "def");
  ClosePreferenceKey();
  EXPECT_EQ(ReadStringPreference("SQLHelp", "def"), "def");

  const QString longText(600, u'x');
  Write("Tools", "Long", longText);
  Write("Tools", "", "default value");
  EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, Key("Tools"), "Long"), longText);
  EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, Key("Tools"), ""), "default value");
  EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, Key("Tools"), "Missing"), "");
  EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, Key("NoSuchKey"), "Long"), "");
}

TEST_F(PreferencesTest, StartUpHandsTheClientOverridesToTheLoader) {
  const QString savedDll = OCIDllPath, savedHome = PreferredHomeName;
  const bool savedDllChosen = OCIDllChosen, savedHomeChosen = HomeNameChosen;
  ReadClientPreferences();  // nothing stored: nothing changes, nothing is written
  EXPECT_EQ(OCIDllPath, savedDll);
  EXPECT_FALSE(TRegistry().KeyExists(Key("")));
  Write("Preferences", "OCIDLL", "/opt/oracle/lib/libclntsh.so");
  Write("Preferences", "OracleHome", "OraHome92");
  ReadClientPreferences();
  EXPECT_EQ(OCIDllPath, "/opt/oracle/lib/libclntsh.so");
  EXPECT_EQ(PreferredHomeName, "OraHome92");
  EXPECT_FALSE(OCIDllChosen);
  EXPECT_FALSE(HomeNameChosen);
  OCIDllPath = savedDll;
  PreferredHomeName = savedHome;
  OCIDllChosen = savedDllChosen;
  HomeNameChosen = savedHomeChosen;
}

}  // namespace
}  // namespace quarnel::oradirect
