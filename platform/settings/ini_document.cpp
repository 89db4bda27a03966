#include "platform/settings/ini_document.h"

#include <QSet>

#include "platform/settings/setting_names.h"

namespace quarnel::settings {

namespace {

struct Line {
  enum Kind { kOther, kSection, kIdent } kind = kOther;
  QString name;
  QString value;
};

Line Classify(const QString& raw) {
  Line line;
  const QString text = raw.trimmed();
  if (text.isEmpty() || text.startsWith(u';')) return line;
  if (text.startsWith(u'[')) {
    const qsizetype close = text.indexOf(u']');
    if (close > 0) {
      line.kind = Line::kSection;
      line.name = text.mid(1, close - 1).trimmed();
    }
    return line;
  }
  const qsizetype eq = text.indexOf(u'=');
  if (eq <= 0) return line;
  line.name = text.left(eq).trimmed();
  if (line.name.isEmpty()) return line;
  line.kind = Line::kIdent;
  line.value = text.mid(eq + 1).trimmed();
  return line;
}

QString StripQuotes(const QString& value) {
  if (value.size() >= 2) {
    const QChar first = value.front();
    if ((first == u'"' || first == u'\'') && value.back() == first)
      return value.mid(1, value.size() - 2);
  }
  return value;
}

// Whether name (without letter case) is in seen; adds it when not.
bool Contains(QSet<QString>& seen, const QString& name) {
  const QString folded = name.toCaseFolded();
  if (seen.contains(folded)) return true;
  seen.insert(folded);
  return false;
}

void AddUnique(QStringList& list, const QString& name) {
  for (const QString& known : list) {
    if (SameName(known, name)) return;
  }
  list.append(name);
}

}  // namespace

IniDocument IniDocument::Parse(const QString& text, ReadDamage* damage) {
  IniDocument doc;
  const QStringList lines = text.split(u'\n');
  QString section;
  for (QString line : lines) {
    if (line.endsWith(u'\r')) line.chop(1);
    doc.lines_.push_back(line);
    const int number = static_cast<int>(doc.lines_.size());
    if (damage->Holds(number)) damage->NoteSection(section);
    const Line read = Classify(line);
    if (read.kind == Line::kSection) {
      section = read.name;
      continue;
    }
    // Comments and blank lines are no damage; other text the reader cannot place is, such as
    // a line cut short by an interrupted write.
    const QString trimmed = line.trimmed();
    if (read.kind == Line::kOther && !trimmed.isEmpty() && !trimmed.startsWith(u';') &&
        !trimmed.startsWith(u'#'))
      damage->Add(number, trimmed.startsWith(u'[') ? trimmed : section);
  }
  // A final line break leaves one empty piece behind.
  if (!doc.lines_.empty() && doc.lines_.back().isEmpty()) doc.lines_.pop_back();
  return doc;
}

QString IniDocument::Serialize() const {
  QString text;
  for (const QString& line : lines_) {
    text += line;
    text += u'\n';
  }
  return text;
}

int IniDocument::FindSection(const QString& section) const {
  if (!sectionIndex_) {
    sectionIndex_.emplace();
    for (size_t i = 0; i < lines_.size(); ++i) {
      const Line line = Classify(lines_[i]);
      if (line.kind != Line::kSection) continue;
      const QString folded = line.name.toCaseFolded();
      if (!sectionIndex_->contains(folded)) sectionIndex_->insert(folded, static_cast<int>(i));
    }
  }
  return sectionIndex_->value(section.toCaseFolded(), -1);
}

int IniDocument::SectionEnd(int header) const {
  size_t i = static_cast<size_t>(header) + 1;
  while (i < lines_.size() && Classify(lines_[i]).kind != Line::kSection) ++i;
  return static_cast<int>(i);
}

int IniDocument::FindIdent(int header, const QString& ident) const {
  const int end = SectionEnd(header);
  for (int i = header + 1; i < end; ++i) {
    const Line line = Classify(lines_[i]);
    if (line.kind == Line::kIdent && SameName(line.name, ident)) return i;
  }
  return -1;
}

std::optional<QString> IniDocument::Value(const QString& section, const QString& ident) const {
  const int header = FindSection(section);
  if (header < 0) return std::nullopt;
  const int at = FindIdent(header, ident);
  if (at < 0) return std::nullopt;
  return StripQuotes(Classify(lines_[at]).value);
}

QStringList IniDocument::SectionNames() const {
  QStringList names;
  QSet<QString> seen;
  for (const QString& raw : lines_) {
    const Line line = Classify(raw);
    if (line.kind == Line::kSection && !Contains(seen, line.name)) names.append(line.name);
  }
  return names;
}

QStringList IniDocument::Idents(const QString& section) const {
  QStringList names;
  const int header = FindSection(section);
  if (header < 0) return names;
  const int end = SectionEnd(header);
  for (int i = header + 1; i < end; ++i) {
    const Line line = Classify(lines_[i]);
    if (line.kind == Line::kIdent) AddUnique(names, line.name);
  }
  return names;
}

bool IniDocument::Write(const QString& section, const QString& ident, const QString& value) {
  const int header = FindSection(section);
  if (header < 0) {
    if (!lines_.empty() && !lines_.back().trimmed().isEmpty()) lines_.emplace_back();
    // A new section goes last: the index only gains it, so writing section after section
    // stays linear.
    const Line line = Classify(u'[' + section + u']');
    if (line.kind == Line::kSection && !sectionIndex_->contains(line.name.toCaseFolded()))
      sectionIndex_->insert(line.name.toCaseFolded(), static_cast<int>(lines_.size()));
    lines_.push_back(u'[' + section + u']');
    lines_.push_back(ident + u'=' + value);
    return true;
  }
  const int at = FindIdent(header, ident);
  if (at >= 0) {
    // The stored spelling of the ident stays.
    QString line = Classify(lines_[at]).name + u'=' + value;
    if (line == lines_[at]) return false;
    lines_[at] = std::move(line);
    return true;
  }
  const int end = SectionEnd(header);
  int insert = end;
  while (insert - 1 > header && lines_[insert - 1].trimmed().isEmpty()) --insert;
  // Only sections after this one move.
  if (end < static_cast<int>(lines_.size())) Changed();
  lines_.insert(lines_.begin() + insert, ident + u'=' + value);
  return true;
}

bool IniDocument::EraseSection(const QString& section) {
  bool erased = false;
  for (int header = FindSection(section); header >= 0; header = FindSection(section)) {
    const int end = SectionEnd(header);
    // The last section goes without moving another: the index only loses it (it was the first
    // of its name, so no other follows). Erasing sections last first stays linear.
    if (end == static_cast<int>(lines_.size()))
      sectionIndex_->remove(section.toCaseFolded());
    else
      Changed();
    lines_.erase(lines_.begin() + header, lines_.begin() + end);
    erased = true;
  }
  return erased;
}

bool IniDocument::DeleteIdent(const QString& section, const QString& ident) {
  const int header = FindSection(section);
  if (header < 0) return false;
  bool deleted = false;
  for (int at = FindIdent(header, ident); at >= 0; at = FindIdent(header, ident)) {
    lines_.erase(lines_.begin() + at);
    Changed();
    deleted = true;
  }
  return deleted;
}

}  // namespace quarnel::settings
