#pragma once
// Names of sections, keys, idents and values compare without letter case (Cyrillic too).
#include <QString>

namespace quarnel::settings {

inline bool SameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace quarnel::settings
