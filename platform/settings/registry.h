#pragma once
// TRegistry: the registry stand-in. Each root (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, ...) is one
// INI-format file "<root name>.ini" in the settings folder (settings::ConfigDir; format in
// registry_hive.h). Keys compare without letter case and keep their spelling; a key path starting
// with "\" is taken from the root, any other from the open key (or the root when none is open).
// Every write re-reads the root's file and replaces it atomically, so objects writing at the same
// time keep each other's values, and every read sees what was last written by anyone.
//
// There are no user rights: a key handle's access decides whether values can be set or deleted
// and sub-keys created below it.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/rtl/object.h"
#include "platform/rtl/types.h"
#include "platform/settings/registry_types.h"

namespace quarnel {

class TStrings;

class TRegistry : public TObject {
  QUARNEL_OBJECT(TRegistry, TObject)

 public:
  TRegistry();
  explicit TRegistry(quint32 access);
  ~TRegistry() override;

  HKEY RootKey() const { return root_; }
  void SetRootKey(HKEY root);  // closes the open key
  quint32 Access() const { return access_; }
  void SetAccess(quint32 access) { access_ = access; }
  bool HasCurrentKey() const { return open_; }
  // The open key's path with the stored spelling, without a leading "\".
  QString CurrentPath() const { return path_.join(u'\\'); }

  // Opens key (creating it and its parents when canCreate); false when it is missing or cannot be
  // created.
  bool OpenKey(const QString& key, bool canCreate);
  bool OpenKeyReadOnly(const QString& key);
  void CloseKey();
  // Raises ERegistryException "Failed to create key <key>" when the key cannot be created.
  bool CreateKey(const QString& key);
  // Deletes key with all its sub-keys; false when there is no such key.
  bool DeleteKey(const QString& key);
  bool KeyExists(const QString& key) const;

  // Values of the open key.
  bool ValueExists(const QString& name) const;
  bool DeleteValue(const QString& name);
  bool GetDataInfo(const QString& name, TRegDataInfo& info) const;
  // Bytes the value takes (strings count a terminating character); -1 when it is missing.
  int GetDataSize(const QString& name) const;
  TRegDataType GetDataType(const QString& name) const;
  void GetKeyNames(TStrings& list) const;    // sub-keys of the open key, sorted
  void GetValueNames(TStrings& list) const;  // in the order they were created
  bool HasSubKeys() const;

  // A missing value reads as empty text; a value of another type raises ERegistryException
  // "Invalid data type for '<name>'".
  QString ReadString(const QString& name) const;
  // A missing value raises "Failed to get data for '<name>'", another type "Invalid data type
  // for '<name>'".
  qint32 ReadInteger(const QString& name) const;
  bool ReadBool(const QString& name) const { return ReadInteger(name) != 0; }
  // Floats, date-times and currency are eight binary bytes, as the classic store kept them.
  double ReadFloat(const QString& name) const;
  TDateTime ReadDateTime(const QString& name) const { return ReadFloat(name); }
  Currency ReadCurrency(const QString& name) const;
  // Empty when the value is missing; "Invalid data type" when it is not binary.
  QByteArray ReadBinaryData(const QString& name) const;

  // All raise ERegistryException "Failed to set data for '<name>'" when no key is open, the key
  // was opened read-only or deleted meanwhile, or the file cannot be written.
  void WriteString(const QString& name, const QString& value);
  void WriteInteger(const QString& name, qint32 value);
  void WriteBool(const QString& name, bool value) { WriteInteger(name, value ? 1 : 0); }
  void WriteFloat(const QString& name, double value);
  void WriteDateTime(const QString& name, TDateTime value) { WriteFloat(name, value); }
  void WriteCurrency(const QString& name, Currency value);
  void WriteBinaryData(const QString& name, const QByteArray& data);

 protected:
  // The open key as a value, so that a caller can work in another key and come back.
  struct KeyState {
    bool open = false;
    QStringList path;
    quint32 access = 0;
  };
  KeyState SaveKeyState() const { return {open_, path_, keyAccess_}; }
  void RestoreKeyState(KeyState state);
  // OpenKey without creating, with the handle access the object was given.
  bool OpenExistingKey(const QString& key);

 private:
  struct Resolved;
  Resolved Resolve(const QString& key) const;
  bool OpenKeyWith(const QString& key, bool canCreate, quint32 access);
  void SetValue(const QString& name, TRegDataType type, const QString& text, qint32 integer,
                const QByteArray& binary);
  QByteArray ReadEight(const QString& name) const;
  QStringList KeyNames() const;
  QStringList ValueNames() const;

  HKEY root_ = HKEY_CURRENT_USER;
  quint32 access_ = KEY_ALL_ACCESS;
  bool open_ = false;
  QStringList path_;
  quint32 keyAccess_ = 0;
};

}  // namespace quarnel
