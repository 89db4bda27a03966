#pragma once
// A digit as expressions, scripts and display formats read it: ASCII 0-9 only, where
// QChar::isDigit also takes the digits of other scripts.
#include <QChar>

namespace quarnel {

inline bool jqIsAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

}  // namespace quarnel
