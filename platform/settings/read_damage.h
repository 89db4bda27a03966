#pragma once
// What a settings reader could not read in a file: the lines it skipped and the sections they
// stood in. Everything else in the file is read as usual.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace quarnel::settings {

struct ReadDamage {
  QList<int> lines;      // 1-based, in file order
  QStringList sections;  // the sections (keys) holding them, each once, in file order

  bool Empty() const { return lines.isEmpty(); }
  bool Holds(int line) const { return lines.contains(line); }
  void Add(int line, const QString& section) {
    if (!lines.contains(line)) lines.insert(std::lower_bound(lines.begin(), lines.end(), line), line);
    NoteSection(section);
  }
  void NoteSection(const QString& section) {
    if (!section.isEmpty() && !sections.contains(section)) sections.append(section);
  }
  // For the log: "lines 3, 7 cannot be read".
  QString Describe() const {
    QStringList numbers;
    for (int line : lines) numbers << QString::number(line);
    return QStringLiteral("%1 %2 cannot be read")
        .arg(lines.size() == 1 ? QStringLiteral("line") : QStringLiteral("lines"),
             numbers.join(QStringLiteral(", ")));
  }
};

}  // namespace quarnel::settings
