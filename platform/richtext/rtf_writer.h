#pragma once
// Writes a QTextDocument range as RTF: \ansicpg1251, a font table (fonts of Cyrillic character
// set as \fcharset204), a colour table, paragraphs with alignment, indents, tabs and bullets,
// runs with face, size, styles, colours and protection, pictures, and embedded object groups
// exactly as they were read. Text goes through RtfEscapeText.
#include <QByteArray>

class QTextDocument;

namespace quarnel {

struct TRtfWriteOptions {
  int From = 0;  // document positions; To < 0 means the end
  int To = -1;
  bool NoObjects = false;  // object groups are written as their result picture only
};

QByteArray WriteRtf(const QTextDocument& document, const TRtfWriteOptions& options = {});

}  // namespace quarnel
