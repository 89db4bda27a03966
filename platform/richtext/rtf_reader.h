#pragma once
// Reads RTF into a QTextDocument (formats as described in rich_formats.h). The whole input is
// parsed before the document is touched, so a failed read changes nothing. Nesting depth is
// kept on an explicit stack: deep or damaged input costs memory in proportion to its size,
// never the call stack.
#include <QByteArray>
#include <functional>

class QTextCursor;

namespace quarnel {

// True when data begins with "{\rtf" after blanks.
bool LooksLikeRtf(const QByteArray& data);

// Parses data (raising as ReadRtf does) and returns what inserts its text at a cursor.
std::function<void(QTextCursor&)> ParseRtf(const QByteArray& data);

// Inserts the text of data at the cursor (replacing its selection). Raises EReadError naming
// the offset when data is not RTF or its groups never close.
void ReadRtf(const QByteArray& data, QTextCursor& cursor);

}  // namespace quarnel
