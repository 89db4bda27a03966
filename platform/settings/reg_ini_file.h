#pragma once
// TRegIniFile: the registry seen as an ini file. The object opens (creating) the key named by its
// file name; a section is a sub-key of it (a section holding "\" names a deeper one, an empty
// section the key itself) and an ident is a value of the section's key. Integers and booleans are
// written as string values ("1"/"0" for booleans); integer reads take a string value as decimal
// text (or "$"/"0x" hexadecimal) and fall back to the default when it does not parse.
#include "platform/settings/registry.h"

namespace quarnel {

class TRegIniFile : public TRegistry {
  QUARNEL_OBJECT(TRegIniFile, TRegistry)

 public:
  explicit TRegIniFile(const QString& fileName, quint32 access = KEY_ALL_ACCESS);

  const QString& FileName() const { return fileName_; }

  using TRegistry::DeleteKey;
  using TRegistry::ReadBool;
  using TRegistry::ReadInteger;
  using TRegistry::ReadString;
  using TRegistry::WriteBool;
  using TRegistry::WriteInteger;
  using TRegistry::WriteString;

  QString ReadString(const QString& section, const QString& ident, const QString& def);
  qint32 ReadInteger(const QString& section, const QString& ident, qint32 def);
  bool ReadBool(const QString& section, const QString& ident, bool def);
  // Raise ERegistryException when the section's key cannot be created or written.
  void WriteString(const QString& section, const QString& ident, const QString& value);
  void WriteInteger(const QString& section, const QString& ident, qint32 value);
  void WriteBool(const QString& section, const QString& ident, bool value);

  // Value names of a section; sub-keys of the file's key; "ident=value" lines of a section.
  void ReadSection(const QString& section, TStrings& list);
  void ReadSections(TStrings& list);
  void ReadSectionValues(const QString& section, TStrings& list);
  // Deletes the section's key with everything below it.
  void EraseSection(const QString& section);
  void DeleteKey(const QString& section, const QString& ident);

 private:
  class SectionKey;

  QString fileName_;
};

}  // namespace quarnel
