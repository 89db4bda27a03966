#pragma once
// TIniFile: settings in an ini file with the classic profile-file rules (see ini_document.h).
// Every call reads the file as it is on disk now; every write re-reads it and replaces it
// atomically, so two objects writing one file keep each other's values.
#include <QString>

#include "platform/rtl/object.h"

namespace quarnel {

class TStrings;

class TIniFile : public TObject {
  QUARNEL_OBJECT(TIniFile, TObject)

 public:
  // A name without a folder, or a relative one, is taken below the settings folder
  // (settings::ConfigDir), where the classic profile functions looked in their own folder.
  explicit TIniFile(const QString& fileName);

  const QString& FileName() const { return fileName_; }

  QString ReadString(const QString& section, const QString& ident, const QString& def) const;
  // Decimal, "$" hexadecimal, or "0x"/"0X" hexadecimal; anything else gives def.
  qint32 ReadInteger(const QString& section, const QString& ident, qint32 def) const;
  // An integer, non-zero meaning true.
  bool ReadBool(const QString& section, const QString& ident, bool def) const;

  // Writes raise EIniFileException "Unable to write to <file>" when the file cannot be written,
  // and also for text the format cannot hold (line breaks anywhere; "=" or a leading "[" or ";"
  // in an ident; "]" in a section name), which would otherwise corrupt the file.
  void WriteString(const QString& section, const QString& ident, const QString& value);
  void WriteInteger(const QString& section, const QString& ident, qint32 value);
  void WriteBool(const QString& section, const QString& ident, bool value);

  // Section names in file order; idents of one section; "ident=value" lines of one section.
  void ReadSections(TStrings& list) const;
  void ReadSection(const QString& section, TStrings& list) const;
  void ReadSectionValues(const QString& section, TStrings& list) const;
  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& ident) const;

  void EraseSection(const QString& section);
  void DeleteKey(const QString& section, const QString& ident);
  // Writes are never held back; kept for callers of the classic interface.
  void UpdateFile() {}

 private:
  void Write(const QString& section, const QString& ident, const QString& value);
  [[noreturn]] void WriteFailed() const;

  QString fileName_;
  QString path_;
};

}  // namespace quarnel
