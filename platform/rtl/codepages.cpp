#include "platform/rtl/codepages.h"

#include <algorithm>
#include <array>

#include "platform/rtl/codepage_tables.h"

namespace quarnel {

namespace {

// Reverse lookup of the upper half: sorted (character, byte) pairs, and a direct table for the
// Latin-1 and Cyrillic blocks, which hold nearly every character our texts have.
struct Reverse {
  static constexpr char32_t kDirect = 0x500;
  std::array<std::pair<char16_t, unsigned char>, 128> pairs{};
  std::array<short, kDirect> direct{};

  explicit Reverse(const std::array<char16_t, 128>& high) {
    for (int i = 0; i < 128; ++i) pairs[i] = {high[i], static_cast<unsigned char>(0x80 + i)};
    std::sort(pairs.begin(), pairs.end());
    direct.fill(-1);
    for (char32_t c = 0; c < kDirect; ++c) direct[c] = static_cast<short>(Search(c));
  }

  int Find(char32_t ch) const { return ch < kDirect ? direct[ch] : Search(ch); }

  int Search(char32_t ch) const {
    if (ch < 0x80) return static_cast<int>(ch);
    auto it = std::lower_bound(pairs.begin(), pairs.end(), ch,
                               [](const auto& p, char32_t c) { return char32_t(p.first) < c; });
    return (it != pairs.end() && char32_t(it->first) == ch) ? it->second : -1;
  }
};

const Reverse& ReverseOf(TCodePage cp) {
  static const Reverse cp1251(CodePageHighHalf(TCodePage::Cp1251));
  static const Reverse cp866(CodePageHighHalf(TCodePage::Cp866));
  return cp == TCodePage::Cp1251 ? cp1251 : cp866;
}

}  // namespace

QChar CodePageToChar(TCodePage cp, unsigned char byte) {
  return byte < 0x80 ? QChar(byte) : QChar(CodePageHighHalf(cp)[byte - 0x80]);
}

int CharToCodePage(TCodePage cp, char32_t ch) {
  if (ch < 0x80) return static_cast<int>(ch);
  return ReverseOf(cp).Find(ch);
}

QString DecodeCodePage(TCodePage cp, const QByteArray& bytes) {
  const auto& high = CodePageHighHalf(cp);
  QString text(bytes.size(), Qt::Uninitialized);
  QChar* out = text.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    out[i] = b < 0x80 ? QChar(b) : QChar(high[b - 0x80]);
  }
  return text;
}

QByteArray EncodeCodePage(TCodePage cp, const QString& text, bool* replaced) {
  const Reverse& reverse = ReverseOf(cp);
  // At most a byte a code unit: a surrogate pair makes one.
  QByteArray bytes(text.size(), Qt::Uninitialized);
  char* out = bytes.data();
  qsizetype n = 0;
  bool anyReplaced = false;
  const QChar* in = text.constData();
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t ch = in[i].unicode();
    if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && in[i + 1].isLowSurrogate()) {
      ch = QChar::surrogateToUcs4(in[i], in[i + 1]);
      ++i;
    }
    const int b = reverse.Find(ch);
    if (b < 0) {
      out[n++] = kReplacementByte;
      anyReplaced = true;
    } else {
      out[n++] = static_cast<char>(b);
    }
  }
  bytes.truncate(n);
  if (replaced != nullptr) *replaced = anyReplaced;
  return bytes;
}

QString DecodeText(TTextEncoding encoding, const QByteArray& bytes) {
  switch (encoding) {
    case TTextEncoding::Ansi:
      return DecodeCodePage(TCodePage::Cp1251, bytes);
    case TTextEncoding::Oem:
      return DecodeCodePage(TCodePage::Cp866, bytes);
    case TTextEncoding::Utf8:
      break;
  }
  return QString::fromUtf8(bytes);
}

QByteArray EncodeText(TTextEncoding encoding, const QString& text, bool* replaced) {
  switch (encoding) {
    case TTextEncoding::Ansi:
      return EncodeCodePage(TCodePage::Cp1251, text, replaced);
    case TTextEncoding::Oem:
      return EncodeCodePage(TCodePage::Cp866, text, replaced);
    case TTextEncoding::Utf8:
      break;
  }
  if (replaced != nullptr) *replaced = false;
  return text.toUtf8();
}

}  // namespace quarnel
