#pragma once
// The text of an ini file with the classic profile-file rules: sections and idents compare
// without letter case, the first match wins, values are trimmed and lose one pair of enclosing
// quotes on reading. Lines that are neither a section header nor "ident=value" (comments,
// stray text) are ignored on reading and kept on writing; stray text is noted as damage.
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/settings/read_damage.h"

namespace quarnel::settings {

class IniDocument {
 public:
  static IniDocument Parse(const QString& text, ReadDamage* damage);
  static constexpr bool kKeepsUnreadLines = true;
  QString Serialize() const;

  std::optional<QString> Value(const QString& section, const QString& ident) const;
  QStringList SectionNames() const;
  QStringList Idents(const QString& section) const;
  bool HasSection(const QString& section) const { return FindSection(section) >= 0; }

  // False when the ident already stands with exactly that value: nothing to write.
  bool Write(const QString& section, const QString& ident, const QString& value);
  // Both return whether anything was removed.
  bool EraseSection(const QString& section);
  bool DeleteIdent(const QString& section, const QString& ident);

 private:
  int FindSection(const QString& section) const;
  int SectionEnd(int header) const;
  int FindIdent(int header, const QString& ident) const;

  // Forgets the section index; every change of lines_ calls it.
  void Changed() { sectionIndex_.reset(); }

  std::vector<QString> lines_;
  // The header line of each section's first occurrence by case-folded name, built on the first
  // search after a change: a file of thousands of sections is read in linear time.
  mutable std::optional<QHash<QString, int>> sectionIndex_;
};

}  // namespace quarnel::settings
