#include "oracle_direct/preferences.h"

#include <memory>

#include "oracle_direct/client_loader.h"
#include "oracle_direct/logon.h"
#include "oracle_direct/session.h"
#include "platform/rtl/exceptions.h"
#include "platform/settings/registry.h"

namespace quarnel::oradirect {

namespace {

std::unique_ptr<TRegistry> g_key;

QString KeyPath(const QString& base, const QString& section) {
  QString path = u'\\' + base + section;
  while (path.endsWith(u'\\')) path.chop(1);
  return path;
}

TSecretAttributes LogonSecret(const char* purpose, const QString& user, const QString& database) {
  return {{secret_attr::Purpose, QString::fromLatin1(purpose)},
          {secret_attr::User, user.toUpper()},
          {secret_attr::Alias, database.toUpper()}};
}

// The password an older version (or a hand) left as the key's string value "Password"; empty
// when there is none.
QString OldFormPassword(TRegistry& reg, bool scrambled) {
  if (!reg.ValueExists(QStringLiteral("Password"))) return {};
  try {
    const QString text = reg.ReadString(QStringLiteral("Password"));
    return scrambled ? UnscrambleLogonText(text) : text;
  } catch (const Exception&) {
    return {};  // a value of another type holds no password
  }
}

// Such a password moves into the secret store under the attributes made from the key's user
// and database; it leaves the key only once the store has taken it.
void MigratePassword(const QString& section, const QString& userName, const QString& databaseName,
                     bool scrambled,
                     TSecretAttributes (*secret)(const QString& user, const QString& database)) {
  TRegistry reg;
  if (!reg.OpenKey(KeyPath(QString::fromLatin1(PreferencesKey), section), false) ||
      !reg.ValueExists(QStringLiteral("Password")))
    return;
  QString password = OldFormPassword(reg, scrambled);
  QString user, database;
  try {
    user = reg.ReadString(userName);
    database = reg.ReadString(databaseName);
  } catch (const Exception&) {
    return;  // without the names it belongs to, it stays where it is
  }
  const bool taken =
      password.isEmpty() ||
      (SecretStore().Available() &&
       SecretStore().Store(secret(user, database),
                           QStringLiteral("Quarnel: Oracle logon ") + user + u'@' + database,
                           password));
  password.fill(u'\0');
  if (taken) reg.DeleteValue(QStringLiteral("Password"));
}

// The password kept for a logon: the secret store's, else one an older version left in the
// key of that logon, else def.
QString KeptPassword(const TSecretAttributes& attributes, const QString& section, bool scrambled,
                     const QString& def) {
  if (auto kept = SecretStore().Lookup(attributes)) return *kept;
  TRegistry reg(KEY_READ);
  reg.SetRootKey(HKEY_CURRENT_USER);
  if (reg.OpenKeyReadOnly(KeyPath(QString::fromLatin1(PreferencesKey), section))) {
    const QString old = OldFormPassword(reg, scrambled);
    if (!old.isEmpty()) return old;
  }
  return def;
}

// The open key's value read as an integer; a value of another type reads as the default.
int ReadInteger(const TRegistry& reg, const QString& name, int def) {
  try {
    return reg.ValueExists(name) ? reg.ReadInteger(name) : def;
  } catch (const Exception&) {
    return def;
  }
}

}  // namespace

bool OpenPreferenceKey(const QString& section) {
  ClosePreferenceKey();
  auto reg = std::make_unique<TRegistry>();
  reg->SetRootKey(HKEY_CURRENT_USER);
  try {
    if (!reg->OpenKey(KeyPath(QString::fromLatin1(PreferencesKey), section), true)) return false;
  } catch (const Exception&) {
    return false;
  }
  g_key = std::move(reg);
  return true;
}

bool OpenOracleKey(const QString& subKey) {
  ClosePreferenceKey();
  auto reg = std::make_unique<TRegistry>(KEY_READ);
  reg->SetRootKey(HKEY_LOCAL_MACHINE);
  if (!reg->OpenKeyReadOnly(KeyPath(QStringLiteral("SOFTWARE\\Oracle\\"), subKey))) return false;
  g_key = std::move(reg);
  return true;
}

void ClosePreferenceKey() { g_key.reset(); }

void WriteIntegerPreference(const QString& name, int value) {
  if (g_key) g_key->WriteInteger(name, value);
}

void WriteStringPreference(const QString& name, const QString& value) {
  if (g_key) g_key->WriteString(name, value);
}

int ReadIntegerPreference(const QString& name, int def) {
  return g_key ? ReadInteger(*g_key, name, def) : def;
}

QString ReadStringPreference(const QString& name, const QString& def) {
  if (!g_key || !g_key->ValueExists(name)) return def;
  try {
    return g_key->ReadString(name);
  } catch (const Exception&) {
    return def;
  }
}

bool ReadBooleanPreference(const QString& name, bool def) {
  return ReadIntegerPreference(name, def ? 1 : 0) != 0;
}

QString ReadRegistryText(HKEY root, const QString& keyPath, const QString& valueName) {
  TRegistry reg(KEY_READ);
  reg.SetRootKey(root);
  QString path = keyPath;
  if (!path.startsWith(u'\\')) path.prepend(u'\\');
  if (!reg.OpenKeyReadOnly(path) || !reg.ValueExists(valueName)) return {};
  try {
    return reg.ReadString(valueName);
  } catch (const Exception&) {
    return {};
  }
}

TSecretAttributes PreferredLogonSecret(const QString& user, const QString& database) {
  return LogonSecret("quarnel-oracle-preferred-logon", user, database);
}

TSecretAttributes LastLogonSecret(const QString& user, const QString& database) {
  return LogonSecret("quarnel-oracle-last-logon", user, database);
}

void MigrateStoredPasswords() {
  MigratePassword(QStringLiteral("Preferences"), QStringLiteral("Username"),
                  QStringLiteral("Database"), true, &PreferredLogonSecret);
  MigratePassword(QStringLiteral("Logon"), QStringLiteral("Username"), QStringLiteral("Database"),
                  false, &LastLogonSecret);
}

void ApplyLogonPreferences(TOracleLogon& logon) {
  MigrateStoredPasswords();
  if (!OpenPreferenceKey(QStringLiteral("Preferences"))) return;
  if (ReadBooleanPreference(QStringLiteral("HistoryEnabled"), true))
    logon.Options |= ldLogonHistory;
  else
    logon.Options &= ~static_cast<unsigned>(ldLogonHistory);
  logon.HistoryWithPassword = ReadBooleanPreference(QStringLiteral("HistoryWithPassword"), false);
  bool ok = false;
  int size = 0;
  if (g_key->GetDataType(QStringLiteral("HistorySize")) == rdInteger) {
    size = ReadIntegerPreference(QStringLiteral("HistorySize"), 8);
    ok = true;
  } else {
    size = ReadStringPreference(QStringLiteral("HistorySize"), QStringLiteral("8")).toInt(&ok);
  }
  if (!ok) {
    size = 8;
    WriteStringPreference(QStringLiteral("HistorySize"), QStringLiteral("8"));
  }
  logon.HistorySize = size;
  if (TOracleSession* session = logon.Session()) {
    if (ReadBooleanPreference(QStringLiteral("UseLogonPreference"), false)) {
      const QString user = ReadStringPreference(QStringLiteral("Username"), {});
      const QString database = ReadStringPreference(QStringLiteral("Database"), {});
      session->SetLogonUsername(user);
      session->SetLogonPassword(KeptPassword(PreferredLogonSecret(user, database),
                                            QStringLiteral("Preferences"), true, {}));
      session->SetLogonDatabase(database);
    } else if (session->LogonUsername().isEmpty()) {
      if (OpenPreferenceKey(QStringLiteral("Logon"))) {
        const QString user =
            ReadStringPreference(QStringLiteral("Username"), session->LogonUsername());
        const QString database =
            ReadStringPreference(QStringLiteral("Database"), session->LogonDatabase());
        session->SetLogonUsername(user);
        session->SetLogonPassword(KeptPassword(LastLogonSecret(user, database),
                                               QStringLiteral("Logon"), false,
                                               session->LogonPassword()));
        session->SetLogonDatabase(database);
      }
      if (session->LogonUsername().isEmpty() && OpenPreferenceKey(QStringLiteral("Preferences"))) {
        const QString user = ReadStringPreference(QStringLiteral("Username"), {});
        const QString database = ReadStringPreference(QStringLiteral("Database"), {});
        session->SetLogonUsername(user);
        session->SetLogonPassword(KeptPassword(PreferredLogonSecret(user, database),
                                            QStringLiteral("Preferences"), true, {}));
        session->SetLogonDatabase(database);
      }
    }
  }
  ClosePreferenceKey();
}

void StoreLastLogon(TOracleSession& session) {
  MigrateStoredPasswords();
  if (!OpenPreferenceKey(QStringLiteral("Logon"))) return;
  const QString user = ReadStringPreference(QStringLiteral("Username"), {});
  const QString database = ReadStringPreference(QStringLiteral("Database"), {});
  // A password kept for the last logon pins it.
  const bool pinned = (!user.isEmpty() || !database.isEmpty()) &&
                      SecretStore().Lookup(LastLogonSecret(user, database)).has_value();
  if (!pinned) {
    WriteStringPreference(QStringLiteral("Username"), session.LogonUsername());
    WriteStringPreference(QStringLiteral("Database"), session.LogonDatabase());
  }
  ClosePreferenceKey();
}

bool StorePreferredLogon(const QString& user, const QString& password, const QString& database) {
  if (!OpenPreferenceKey(QStringLiteral("Preferences"))) return false;
  WriteStringPreference(QStringLiteral("Username"), user);
  WriteStringPreference(QStringLiteral("Database"), database);
  ClosePreferenceKey();
  const TSecretAttributes attributes = PreferredLogonSecret(user, database);
  if (password.isEmpty()) {
    SecretStore().Remove(attributes);
    return true;
  }
  return SecretStore().Store(
      attributes, QStringLiteral("Quarnel: Oracle logon ") + user + u'@' + database, password);
}

void ReadClientPreferences() {
  MigrateStoredPasswords();
  // Read without creating the key: starting the program writes nothing.
  TRegistry reg(KEY_READ);
  reg.SetRootKey(HKEY_CURRENT_USER);
  if (!reg.OpenKeyReadOnly(
          KeyPath(QString::fromLatin1(PreferencesKey), QStringLiteral("Preferences"))))
    return;
  auto read = [&reg](const char* name) {
    try {
      return reg.ValueExists(QLatin1String(name)) ? reg.ReadString(QLatin1String(name)) : QString();
    } catch (const Exception&) {
      return QString();
    }
  };
  const QString dll = read("OCIDLL");
  const QString home = read("OracleHome");
  // Chosen by the user: unloading the client keeps them.
  if (!dll.isEmpty()) {
    OCIDllPath = dll;
    OCIDllChosen = false;
  }
  if (!home.isEmpty()) {
    PreferredHomeName = home;
    HomeNameChosen = false;
  }
}

}  // namespace quarnel::oradirect
