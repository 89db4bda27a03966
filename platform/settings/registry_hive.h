#pragma once
// The content of one registry root: a tree of keys holding typed values, kept in an INI-format
// file that ordinary INI readers accept:
//
//   ; Quarnel settings: HKEY_CURRENT_USER
//   [Software\Quorvellan\Form\TjqDesignerForm]
//   XPosition=120                   a string
//   Note="  two\nlines"             a string that needs escapes (\\ \" \n \r \t \xHH)
//   Count=dword:0000000a            a 32-bit integer
//   Data=hex:01,ff                  binary data
//
// One section per key that holds values or has no sub-keys (other keys are implied by the paths
// below them); values at the root itself go under "[\]". Names compare without letter case
// (Cyrillic too) and keep the spelling they were created with. A name that could be misread
// (empty, "=" or ":" in it, blanks at an end, a leading "[", ";", "#" or quote) is written in
// quotes; so is a string value that could be misread as another type.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/settings/read_damage.h"
#include "platform/settings/registry_types.h"

namespace quarnel::settings {

struct RegValue {
  QString name;
  TRegDataType type = rdString;
  QString text;
  qint32 integer = 0;
  QByteArray binary;
};

struct RegKey {
  QString name;
  std::vector<RegValue> values;  // in the order they were created
  std::vector<RegKey> keys;      // sorted by name without letter case, as the classic store lists

  const RegKey* Child(const QString& name) const;
  RegKey* Child(const QString& name);
  RegKey& AddChild(const QString& name);
  bool RemoveChild(const QString& name);
  const RegValue* Value(const QString& name) const;
  // False when a value of that name already holds exactly this: nothing to write.
  bool SetValue(RegValue value);
  bool RemoveValue(const QString& name);
};

class RegistryHive {
 public:
  // Reads every line it can; the others are noted in damage and left out (a save drops them).
  static RegistryHive Parse(const QString& text, ReadDamage* damage);
  static constexpr bool kKeepsUnreadLines = false;
  QString Serialize() const;

  // The key at path (components below the root), or null.
  const RegKey* Find(const QStringList& path) const;
  RegKey* Find(const QStringList& path);
  // Creates what is missing; returns the key and whether anything was created.
  RegKey& Create(const QStringList& path, bool* created);
  // Path with the stored spelling of every component; path must exist.
  QStringList Spelling(const QStringList& path) const;

  // The header comment of the file.
  QString title;

 private:
  RegKey root_;
};

// The classic limits: key names of at most 255 characters, at most 512 levels of keys.
inline constexpr int kMaxKeyName = 255;
inline constexpr int kMaxKeyDepth = 512;

// A key name the file can hold: not empty, not too long, no "\" and no control characters.
bool ValidKeyName(const QString& name);

}  // namespace quarnel::settings
