#include "platform/rtl/codepages.h"

#include <algorithm>
#include <array>

namespace quarnel {

namespace {

// The upper halves (bytes 0x80..0xFF); the lower halves are ASCII in both pages. Byte 0x98 is
// undefined in 1251 and kept as U+0098, so that any bytes survive a round trip.
// clang-format off
constexpr std::array<char16_t, 128> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

constexpr std::array<char16_t, 128> kCp866High = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};
// clang-format on

const std::array<char16_t, 128>& HighHalf(TCodePage cp) {
  return cp == TCodePage::Cp1251 ? kCp1251High : kCp866High;
}

// Reverse lookup of the upper half: sorted (character, byte) pairs.
struct Reverse {
  std::array<std::pair<char16_t, unsigned char>, 128> pairs{};

  explicit Reverse(const std::array<char16_t, 128>& high) {
    for (int i = 0; i < 128; ++i) pairs[i] = {high[i], static_cast<unsigned char>(0x80 + i)};
    std::sort(pairs.begin(), pairs.end());
  }

  int Find(char32_t ch) const {
    auto it = std::lower_bound(pairs.begin(), pairs.end(), ch,
                               [](const auto& p, char32_t c) { return char32_t(p.first) < c; });
    return (it != pairs.end() && char32_t(it->first) == ch) ? it->second : -1;
  }
};

const Reverse& ReverseOf(TCodePage cp) {
  static const Reverse cp1251(kCp1251High);
  static const Reverse cp866(kCp866High);
  return cp == TCodePage::Cp1251 ? cp1251 : cp866;
}

}  // namespace

QChar CodePageToChar(TCodePage cp, unsigned char byte) {
  return byte < 0x80 ? QChar(byte) : QChar(HighHalf(cp)[byte - 0x80]);
}

int CharToCodePage(TCodePage cp, char32_t ch) {
  if (ch < 0x80) return static_cast<int>(ch);
  return ReverseOf(cp).Find(ch);
}

QString DecodeCodePage(TCodePage cp, const QByteArray& bytes) {
  const auto& high = HighHalf(cp);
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
  QByteArray bytes;
  bytes.reserve(text.size());
  bool anyReplaced = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t ch = text[i].unicode();
    if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ch = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    }
    const int b = ch < 0x80 ? static_cast<int>(ch) : reverse.Find(ch);
    if (b < 0) {
      bytes.append(kReplacementByte);
      anyReplaced = true;
    } else {
      bytes.append(static_cast<char>(b));
    }
  }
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
