#include "platform/richtext/rtf_escape.h"

#include "platform/rtl/codepages.h"

namespace quarnel {

namespace {
const char kHex[] = "0123456789abcdef";
}  // namespace

void RtfAppendChar(QByteArray& out, QChar ch) {
  const char16_t u = ch.unicode();
  switch (u) {
    case '\\':
      out += "\\\\";
      return;
    case '{':
      out += "\\{";
      return;
    case '}':
      out += "\\}";
      return;
    case '\t':
      out += "\\tab ";
      return;
    default:
      break;
  }
  if (u < 0x80) {
    out += char(u);
    return;
  }
  // \u takes a signed 16-bit number; the fallback byte follows for readers without Unicode.
  out += "\\u";
  out += QByteArray::number(int(qint16(u)));
  const int byte = (u >= 0xD800 && u <= 0xDFFF) ? -1 : CharToCodePage(TCodePage::Cp1251, u);
  if (byte < 0) {
    out += '?';
  } else {
    out += "\\'";
    out += kHex[(byte >> 4) & 15];
    out += kHex[byte & 15];
  }
}

QByteArray RtfEscapeText(const QString& text) {
  QByteArray out;
  out.reserve(text.size() + 8);
  for (const QChar ch : text) RtfAppendChar(out, ch);
  return out;
}

}  // namespace quarnel
