#include "platform/settings/reg_ini_file.h"

#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

// Makes a section's key the open key for one call and gives the previous one back afterwards.
class TRegIniFile::SectionKey final {
 public:
  SectionKey(TRegIniFile& owner, const QString& section)
      : owner_(owner), saved_(owner.SaveKeyState()) {
    open_ = owner.OpenExistingKey(section);
  }
  ~SectionKey() { owner_.RestoreKeyState(std::move(saved_)); }
  SectionKey(const SectionKey&) = delete;
  SectionKey& operator=(const SectionKey&) = delete;
  bool Open() const { return open_; }

 private:
  TRegIniFile& owner_;
  KeyState saved_;
  bool open_ = false;
};

TRegIniFile::TRegIniFile(const QString& fileName, quint32 access)
    : TRegistry(access), fileName_(fileName) {
  OpenKey(fileName, true);
}

QString TRegIniFile::ReadString(const QString& section, const QString& ident, const QString& def) {
  SectionKey key(*this, section);
  return key.Open() && ValueExists(ident) ? TRegistry::ReadString(ident) : def;
}

qint32 TRegIniFile::ReadInteger(const QString& section, const QString& ident, qint32 def) {
  SectionKey key(*this, section);
  if (!key.Open() || !ValueExists(ident)) return def;
  if (GetDataType(ident) == rdString) {
    return StrToIntDef(TRegistry::ReadString(ident), def);
  }
  return TRegistry::ReadInteger(ident);
}

bool TRegIniFile::ReadBool(const QString& section, const QString& ident, bool def) {
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TRegIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
  CreateKey(section);
  SectionKey key(*this, section);
  if (!key.Open()) return;  // deleted between the two calls: nothing to write into
  TRegistry::WriteString(ident, value);
}

void TRegIniFile::WriteInteger(const QString& section, const QString& ident, qint32 value) {
  WriteString(section, ident, QString::number(value));
}

void TRegIniFile::WriteBool(const QString& section, const QString& ident, bool value) {
  WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TRegIniFile::ReadSection(const QString& section, TStrings& list) {
  SectionKey key(*this, section);
  if (key.Open()) {
    GetValueNames(list);
  } else {
    list.Clear();
  }
}

void TRegIniFile::ReadSections(TStrings& list) { GetKeyNames(list); }

void TRegIniFile::ReadSectionValues(const QString& section, TStrings& list) {
  TStringList idents;
  ReadSection(section, idents);
  list.BeginUpdate();
  list.Clear();
  for (int i = 0; i < idents.Count(); ++i) {
    list.Add(idents[i] + u'=' + ReadString(section, idents[i], {}));
  }
  list.EndUpdate();
}

void TRegIniFile::EraseSection(const QString& section) { TRegistry::DeleteKey(section); }

void TRegIniFile::DeleteKey(const QString& section, const QString& ident) {
  SectionKey key(*this, section);
  if (key.Open()) DeleteValue(ident);
}

}  // namespace quarnel
