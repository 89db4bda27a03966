#pragma once
// The one text-escaping routine of every RTF this system writes (the rich-text writer and the
// RTF exports): backslash and braces escaped, tab as \tab, every character beyond 7-bit ASCII as
// \uN (N signed 16-bit) followed by its cp1251 byte as \'hh, or "?" where cp1251 lacks it. The
// output assumes \uc1 is in force.
#include <QByteArray>
#include <QString>

namespace quarnel {

QByteArray RtfEscapeText(const QString& text);

// Appends one character (a UTF-16 unit) by the rule above.
void RtfAppendChar(QByteArray& out, QChar ch);

}  // namespace quarnel
