#include "platform/settings/ini_file.h"

#include <QDir>
#include <QFileInfo>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"
#include "platform/settings/ini_document.h"
#include "platform/settings/settings_file.h"

namespace quarnel {

namespace {

using settings::IniDocument;

settings::SharedDocuments<IniDocument>& Files() {
  return settings::SharedDocuments<IniDocument>::Instance();
}

bool HasLineBreak(const QString& text) { return text.contains(u'\n') || text.contains(u'\r'); }

bool Storable(const QString& section, const QString& ident, const QString& value) {
  if (HasLineBreak(section) || HasLineBreak(ident) || HasLineBreak(value)) return false;
  if (section.contains(u']')) return false;
  const QString name = ident.trimmed();
  return !name.isEmpty() && !name.contains(u'=') && !name.startsWith(u'[') &&
         !name.startsWith(u';');
}

}  // namespace

TIniFile::TIniFile(const QString& fileName) : fileName_(fileName) {
  path_ = QFileInfo(fileName).isAbsolute()
              ? QDir::cleanPath(fileName)
              : QDir::cleanPath(settings::ConfigDir() + u'/' + fileName);
}

QString TIniFile::ReadString(const QString& section, const QString& ident,
                             const QString& def) const {
  return Files().Read(
      path_, [&](const IniDocument& doc) { return doc.Value(section, ident).value_or(def); });
}

qint32 TIniFile::ReadInteger(const QString& section, const QString& ident, qint32 def) const {
  return StrToIntDef(ReadString(section, ident, QString()), def);
}

bool TIniFile::ReadBool(const QString& section, const QString& ident, bool def) const {
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
  Write(section, ident, value);
}

void TIniFile::WriteInteger(const QString& section, const QString& ident, qint32 value) {
  Write(section, ident, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& ident, bool value) {
  Write(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::ReadSections(TStrings& list) const {
  settings::FillList(
      list, Files().Read(path_, [](const IniDocument& doc) { return doc.SectionNames(); }));
}

void TIniFile::ReadSection(const QString& section, TStrings& list) const {
  settings::FillList(
      list, Files().Read(path_, [&](const IniDocument& doc) { return doc.Idents(section); }));
}

void TIniFile::ReadSectionValues(const QString& section, TStrings& list) const {
  settings::FillList(list, Files().Read(path_, [&](const IniDocument& doc) {
    QStringList lines;
    for (const QString& ident : doc.Idents(section)) {
      lines.append(ident + u'=' + doc.Value(section, ident).value_or(QString()));
    }
    return lines;
  }));
}

bool TIniFile::SectionExists(const QString& section) const {
  return Files().Read(path_,
                      [&](const IniDocument& doc) { return !doc.Idents(section).isEmpty(); });
}

bool TIniFile::ValueExists(const QString& section, const QString& ident) const {
  return Files().Read(
      path_, [&](const IniDocument& doc) { return doc.Value(section, ident).has_value(); });
}

void TIniFile::EraseSection(const QString& section) {
  if (!Files().Update(path_, [&](IniDocument& doc) { return doc.EraseSection(section); })) {
    WriteFailed();
  }
}

void TIniFile::DeleteKey(const QString& section, const QString& ident) {
  // The classic call ignored a failure here.
  Files().Update(path_, [&](IniDocument& doc) { return doc.DeleteIdent(section, ident); });
}

void TIniFile::Write(const QString& section, const QString& ident, const QString& value) {
  if (!Storable(section, ident, value)) WriteFailed();
  // A value written again unchanged leaves the file alone.
  const bool written = Files().Update(path_, [&](IniDocument& doc) {
    return doc.Write(section, ident.trimmed(), value);
  });
  if (!written) WriteFailed();
}

void TIniFile::WriteFailed() const {
  throw EIniFileException(QStringLiteral("Unable to write to %1").arg(fileName_));
}

}  // namespace quarnel
