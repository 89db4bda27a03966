#pragma once
// The direct-access set's user preferences in the registry stand-in under HKEY_CURRENT_USER
// "Software\Tessaline\VEK\", one key per section, with one process-wide open key that callers
// open, use and close in one go on the user-interface thread. Passwords never stay in these keys:
// the preferred logon's and the last logon's passwords live in the secret store.
#include <QString>

#include "platform/settings/registry_types.h"
#include "platform/settings/secret_store.h"

namespace quarnel::oradirect {

class TOracleLogon;
class TOracleSession;

inline constexpr const char* PreferencesKey = "Software\\Tessaline\\VEK\\";

// Closes any open key, then opens (creating) the preferences key followed by section; an empty
// section opens the key itself. False (and nothing open) when it cannot be opened.
bool OpenPreferenceKey(const QString& section);
// Closes any open key, then opens HKEY_LOCAL_MACHINE "SOFTWARE\Oracle\" + subKey without creating.
bool OpenOracleKey(const QString& subKey);
void ClosePreferenceKey();

// Writes do nothing without an open key; reads give the default without an open key or value.
void WriteIntegerPreference(const QString& name, int value);
void WriteStringPreference(const QString& name, const QString& value);
int ReadIntegerPreference(const QString& name, int def);
QString ReadStringPreference(const QString& name, const QString& def);
bool ReadBooleanPreference(const QString& name, bool def);

// One string value read whole; an empty value name reads the key's default value. Empty when the
// key or the value is missing.
QString ReadRegistryText(HKEY root, const QString& keyPath, const QString& valueName);

// Options, history settings and logon texts from the preferences into the logon component.
void ApplyLogonPreferences(TOracleLogon& logon);
// Remembers the session's user and database as the last logon (never a password), unless a
// password is kept for the last logon.
void StoreLastLogon(TOracleSession& session);

// The preferred logon ("UseLogonPreference"): user and database in the registry, the password
// in the secret store. False when the password could not be kept (it is then not stored).
bool StorePreferredLogon(const QString& user, const QString& password, const QString& database);

// Where the preferred logon's and the last logon's passwords are filed.
TSecretAttributes PreferredLogonSecret(const QString& user, const QString& database);
TSecretAttributes LastLogonSecret(const QString& user, const QString& database);

// Moves passwords that older versions kept in the preferences (scrambled) and in the last logon
// (in the clear) into the secret store when one answers, and deletes them from the registry
// either way.
void MigrateStoredPasswords();

// Start-up: the "OCIDLL" and "OracleHome" preferences become the client loader's overrides.
void ReadClientPreferences();

}  // namespace quarnel::oradirect
