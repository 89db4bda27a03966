#pragma once
// Values of blank-padded CHAR columns.
#include <QString>

namespace quarnel::oradirect {

// text without the trailing blanks (only ' ', not other white space) that pad CHAR values.
inline QString TrimTrailingBlanks(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.left(end);
}

}  // namespace quarnel::oradirect
