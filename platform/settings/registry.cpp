#include "platform/settings/registry.h"

#include <QtEndian>
#include <cstring>
#include <optional>

#include "platform/rtl/exceptions.h"
#include "platform/settings/registry_hive.h"
#include "platform/settings/settings_file.h"

namespace quarnel {

namespace {

using settings::RegistryHive;
using settings::RegKey;
using settings::RegValue;

settings::SharedDocuments<RegistryHive>& Hives() {
  return settings::SharedDocuments<RegistryHive>::Instance();
}

QString RootName(HKEY root) {
  switch (root) {
    case HKEY_CLASSES_ROOT:
      return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER:
      return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE:
      return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS:
      return QStringLiteral("HKEY_USERS");
    case HKEY_CURRENT_CONFIG:
      return QStringLiteral("HKEY_CURRENT_CONFIG");
    case HKEY_DYN_DATA:
      return QStringLiteral("HKEY_DYN_DATA");
    default:
      return {};
  }
}

QString HivePath(HKEY root) {
  const QString name = RootName(root);
  return name.isEmpty() ? QString() : settings::ConfigDir() + u'/' + name + QStringLiteral(".ini");
}

[[noreturn]] void Fail(const char* format, const QString& name) {
  throw ERegistryException(QString::fromLatin1(format).arg(name));
}

constexpr const char* kSetFailed = "Failed to set data for '%1'";
constexpr const char* kGetFailed = "Failed to get data for '%1'";
constexpr const char* kBadType = "Invalid data type for '%1'";

// A copy of the value at path, as the file holds it now.
std::optional<RegValue> ValueAt(HKEY root, const QStringList& path, const QString& name) {
  return Hives().Read(HivePath(root), [&](const RegistryHive& hive) -> std::optional<RegValue> {
    const RegKey* key = hive.Find(path);
    const RegValue* value = key ? key->Value(name) : nullptr;
    if (value == nullptr) return std::nullopt;
    return *value;
  });
}

int DataSize(const RegValue& value) {
  switch (value.type) {
    case rdInteger:
      return 4;
    case rdBinary:
      return static_cast<int>(value.binary.size());
    default:
      return static_cast<int>(value.text.size()) + 1;
  }
}

}  // namespace

struct TRegistry::Resolved {
  bool valid = false;
  QString file;
  QStringList path;
  bool relative = false;
};

TRegistry::TRegistry() = default;

TRegistry::TRegistry(quint32 access) : access_(access) {}

TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(HKEY root) {
  CloseKey();
  root_ = root;
}

void TRegistry::CloseKey() {
  open_ = false;
  path_.clear();
  keyAccess_ = 0;
}

void TRegistry::RestoreKeyState(KeyState state) {
  open_ = state.open;
  path_ = std::move(state.path);
  keyAccess_ = state.access;
}

TRegistry::Resolved TRegistry::Resolve(const QString& key) const {
  Resolved r;
  r.file = HivePath(root_);
  if (r.file.isEmpty()) return r;
  r.relative = !key.startsWith(u'\\') && open_;
  if (r.relative) r.path = path_;
  for (const QString& name : key.split(u'\\', Qt::SkipEmptyParts)) {
    if (!settings::ValidKeyName(name)) return r;
    r.path.append(name);
  }
  r.valid = r.path.size() <= settings::kMaxKeyDepth;
  return r;
}

bool TRegistry::OpenKeyWith(const QString& key, bool canCreate, quint32 access) {
  const Resolved r = Resolve(key);
  if (!r.valid) return false;
  std::lock_guard guard(settings::SettingsMutex());
  const bool exists =
      Hives().Read(r.file, [&](const RegistryHive& hive) { return hive.Find(r.path) != nullptr; });
  if (!exists) {
    // Creating below an open key needs that key's right to make sub-keys.
    if (!canCreate || (r.relative && !(keyAccess_ & KEY_CREATE_SUB_KEY))) return false;
    const bool written = Hives().Update(r.file, [&](RegistryHive& hive) {
      bool created = false;
      hive.Create(r.path, &created);
      hive.title = RootName(root_);
      return created;
    });
    if (!written) return false;
  }
  const QStringList stored = Hives().Read(r.file, [&](const RegistryHive& hive) {
    return hive.Find(r.path) ? hive.Spelling(r.path) : QStringList();
  });
  if (stored.size() != r.path.size()) return false;  // deleted meanwhile
  open_ = true;
  path_ = stored;
  keyAccess_ = access;
  return true;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate) {
  return OpenKeyWith(key, canCreate, access_);
}

bool TRegistry::OpenKeyReadOnly(const QString& key) { return OpenKeyWith(key, false, KEY_READ); }

bool TRegistry::OpenExistingKey(const QString& key) { return OpenKeyWith(key, false, access_); }

bool TRegistry::CreateKey(const QString& key) {
  const Resolved r = Resolve(key);
  bool ok = r.valid && (!r.relative || (keyAccess_ & KEY_CREATE_SUB_KEY));
  if (ok) {
    ok = Hives().Update(r.file, [&](RegistryHive& hive) {
      bool created = false;
      hive.Create(r.path, &created);
      hive.title = RootName(root_);
      return created;
    });
  }
  if (!ok) Fail("Failed to create key %1", key);
  return true;
}

bool TRegistry::DeleteKey(const QString& key) {
  const Resolved r = Resolve(key);
  if (!r.valid || r.path.isEmpty() || r.path.size() <= (r.relative ? path_.size() : 0)) {
    return false;
  }
  bool deleted = false;
  const bool written = Hives().Update(r.file, [&](RegistryHive& hive) {
    RegKey* parent = hive.Find(r.path.mid(0, r.path.size() - 1));
    deleted = parent != nullptr && parent->RemoveChild(r.path.back());
    return deleted;
  });
  return written && deleted;
}

bool TRegistry::KeyExists(const QString& key) const {
  const Resolved r = Resolve(key);
  if (!r.valid) return false;
  return Hives().Read(r.file,
                      [&](const RegistryHive& hive) { return hive.Find(r.path) != nullptr; });
}

bool TRegistry::GetDataInfo(const QString& name, TRegDataInfo& info) const {
  info = TRegDataInfo();
  const std::optional<RegValue> value = open_ ? ValueAt(root_, path_, name) : std::nullopt;
  if (!value) return false;
  info.RegData = value->type;
  info.DataSize = DataSize(*value);
  return true;
}

bool TRegistry::ValueExists(const QString& name) const {
  TRegDataInfo info;
  return GetDataInfo(name, info);
}

int TRegistry::GetDataSize(const QString& name) const {
  TRegDataInfo info;
  return GetDataInfo(name, info) ? info.DataSize : -1;
}

TRegDataType TRegistry::GetDataType(const QString& name) const {
  TRegDataInfo info;
  GetDataInfo(name, info);
  return info.RegData;
}

bool TRegistry::DeleteValue(const QString& name) {
  if (!open_ || !(keyAccess_ & KEY_SET_VALUE)) return false;
  bool deleted = false;
  const bool written = Hives().Update(HivePath(root_), [&](RegistryHive& hive) {
    RegKey* key = hive.Find(path_);
    deleted = key != nullptr && key->RemoveValue(name);
    return deleted;
  });
  return written && deleted;
}

QStringList TRegistry::KeyNames() const {
  if (!open_) return {};
  return Hives().Read(HivePath(root_), [&](const RegistryHive& hive) {
    QStringList names;
    if (const RegKey* key = hive.Find(path_)) {
      for (const RegKey& child : key->keys) names.append(child.name);
    }
    return names;
  });
}

QStringList TRegistry::ValueNames() const {
  if (!open_) return {};
  return Hives().Read(HivePath(root_), [&](const RegistryHive& hive) {
    QStringList names;
    if (const RegKey* key = hive.Find(path_)) {
      for (const RegValue& value : key->values) names.append(value.name);
    }
    return names;
  });
}

void TRegistry::GetKeyNames(TStrings& list) const { settings::FillList(list, KeyNames()); }

void TRegistry::GetValueNames(TStrings& list) const { settings::FillList(list, ValueNames()); }

bool TRegistry::HasSubKeys() const { return !KeyNames().isEmpty(); }

QString TRegistry::ReadString(const QString& name) const {
  const std::optional<RegValue> value = open_ ? ValueAt(root_, path_, name) : std::nullopt;
  if (!value) return {};
  if (value->type != rdString && value->type != rdExpandString) Fail(kBadType, name);
  return value->text;
}

qint32 TRegistry::ReadInteger(const QString& name) const {
  const std::optional<RegValue> value = open_ ? ValueAt(root_, path_, name) : std::nullopt;
  if (!value) Fail(kGetFailed, name);
  if (value->type != rdInteger) Fail(kBadType, name);
  return value->integer;
}

QByteArray TRegistry::ReadBinaryData(const QString& name) const {
  const std::optional<RegValue> value = open_ ? ValueAt(root_, path_, name) : std::nullopt;
  if (!value) return {};
  if (value->type != rdBinary && value->type != rdUnknown) Fail(kBadType, name);
  return value->binary;
}

QByteArray TRegistry::ReadEight(const QString& name) const {
  const std::optional<RegValue> value = open_ ? ValueAt(root_, path_, name) : std::nullopt;
  if (!value) Fail(kGetFailed, name);
  if (value->type != rdBinary || value->binary.size() != 8) Fail(kBadType, name);
  return value->binary;
}

double TRegistry::ReadFloat(const QString& name) const {
  const quint64 bits = qFromLittleEndian<quint64>(ReadEight(name).constData());
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

Currency TRegistry::ReadCurrency(const QString& name) const {
  return Currency::FromScaled(qFromLittleEndian<qint64>(ReadEight(name).constData()));
}

void TRegistry::SetValue(const QString& name, TRegDataType type, const QString& text,
                         qint32 integer, const QByteArray& binary) {
  if (!open_ || !(keyAccess_ & KEY_SET_VALUE)) Fail(kSetFailed, name);
  bool keyGone = false;
  const bool written = Hives().Update(HivePath(root_), [&](RegistryHive& hive) {
    RegKey* key = hive.Find(path_);
    keyGone = key == nullptr;
    if (keyGone) return false;
    RegValue value;
    value.name = name;
    value.type = type;
    value.text = text;
    value.integer = integer;
    value.binary = binary;
    // A value written again unchanged leaves the file alone.
    const bool titled = hive.title == RootName(root_);
    hive.title = RootName(root_);
    return key->SetValue(std::move(value)) || !titled;
  });
  if (!written || keyGone) Fail(kSetFailed, name);
}

void TRegistry::WriteString(const QString& name, const QString& value) {
  SetValue(name, rdString, value, 0, {});
}

void TRegistry::WriteInteger(const QString& name, qint32 value) {
  SetValue(name, rdInteger, {}, value, {});
}

void TRegistry::WriteFloat(const QString& name, double value) {
  quint64 bits;
  std::memcpy(&bits, &value, sizeof bits);
  QByteArray data(8, '\0');
  qToLittleEndian(bits, data.data());
  SetValue(name, rdBinary, {}, 0, data);
}

void TRegistry::WriteCurrency(const QString& name, Currency value) {
  QByteArray data(8, '\0');
  qToLittleEndian(value.Scaled, data.data());
  SetValue(name, rdBinary, {}, 0, data);
}

void TRegistry::WriteBinaryData(const QString& name, const QByteArray& data) {
  SetValue(name, rdBinary, {}, 0, data);
}

}  // namespace quarnel
