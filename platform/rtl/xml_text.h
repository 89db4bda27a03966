#pragma once
// Text for XML content and attributes, written as UTF-8 straight into room the caller keeps
// (six bytes a character at most): & < > " escaped, every other character encoded. What a
// character below 0x20 other than tab becomes is the format's choice: `control` writes it (or
// nothing) and returns true, or returns false to refuse the text. A character pair, or half of
// one, refuses it too, for the general conversion to take. A refused text leaves p where it
// stopped: the caller discards what was written.
#include <QStringView>
#include <algorithm>

namespace quarnel {

template <class Control>
bool jqWriteXmlText(char*& p, QStringView text, Control&& control) {
  for (const QChar ch : text) {
    const char16_t u = ch.unicode();
    if (u < 0x80) {
      switch (u) {
        case u'&': p = std::copy_n("&amp;", 5, p); break;
        case u'<': p = std::copy_n("&lt;", 4, p); break;
        case u'>': p = std::copy_n("&gt;", 4, p); break;
        case u'"': p = std::copy_n("&quot;", 6, p); break;
        default:
          if (u >= 0x20 || u == u'\t')
            *p++ = char(u);
          else if (!control(u, p))
            return false;
      }
    } else if (u < 0x800) {
      *p++ = char(0xC0 | (u >> 6));
      *p++ = char(0x80 | (u & 0x3F));
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      return false;
    } else {
      *p++ = char(0xE0 | (u >> 12));
      *p++ = char(0x80 | ((u >> 6) & 0x3F));
      *p++ = char(0x80 | (u & 0x3F));
    }
  }
  return true;
}

}  // namespace quarnel
