#pragma once
// Decoding of the UTF-8 that values nearly always are: ASCII and well-formed two- and three-byte
// forms of ordinary characters, which every decoder maps one to one, taken without the library
// decoder's set-up (which costs as much as the rest of reading a short value). Anything else is
// left to the caller's library decoder, so invalid bytes, a byte-order mark and four-byte forms
// read exactly as that decoder reads them.
#include <QtGlobal>
#include <bit>
#include <cstring>

namespace quarnel {

// The word-wide steps take memory as little-endian lanes, and write UTF-16 units in the
// machine's order.
static_assert(std::endian::native == std::endian::little);

// The four low bytes of word as four 16-bit lanes.
constexpr quint64 jqWidenFourBytes(quint64 word) {
  word &= 0xFFFFFFFFull;
  word = (word | (word << 16)) & 0x0000FFFF0000FFFFull;
  return (word | (word << 8)) & 0x00FF00FF00FF00FFull;
}

// Whether eight bytes (read little-endian) are four well-formed two-byte forms: each lead byte
// 110xxxxx and above 0xC1 (0xC0 and 0xC1 start overlong forms), each second byte 10xxxxxx.
constexpr bool jqFourTwoByteUtf8(quint64 word) {
  if ((word & 0xC0E0C0E0C0E0C0E0ull) != 0x80C080C080C080C0ull) return false;
  // A lead's bits 1-4 are not all zero: adding 0x1E to them reaches bit 5 exactly then, and no
  // lane carries into the next.
  return (((word & 0x001E001E001E001Eull) + 0x001E001E001E001Eull) & 0x0020002000200020ull) ==
         0x0020002000200020ull;
}

// The four UTF-16 units of eight bytes that jqFourTwoByteUtf8 accepts, as four lanes.
constexpr quint64 jqFourTwoByteUnits(quint64 word) {
  return ((word & 0x001F001F001F001Full) << 6) | ((word >> 8) & 0x003F003F003F003Full);
}

// Decodes the UTF-8 bytes p..end into at most room UTF-16 units at dest (which need not be
// aligned). Answers false at the first byte that is not ASCII nor a well-formed two- or
// three-byte form of an ordinary character (overlong forms, surrogates and the noncharacters
// and byte-order mark at the top of the plane are the library's); else units holds the units
// written and cut whether bytes were left for want of room.
inline bool jqDecodeSimpleUtf8(const unsigned char* p, const unsigned char* end, char* dest,
                               quint32 room, quint32& units, bool& cut) {
  quint32 n = 0;
  const auto put = [&](unsigned unit) {
    const auto u = static_cast<char16_t>(unit);
    std::memcpy(dest + n * 2, &u, 2);
    ++n;
  };
  const auto put4 = [&](quint64 lanes) {
    std::memcpy(dest + n * 2, &lanes, 8);
    n += 4;
  };
  while (p < end && n < room) {
    const unsigned c = *p;
    if (c < 0x80) {
      // Eight ASCII bytes at a time: most texts are mostly ASCII. Tried only at an ASCII byte,
      // so a text in another alphabet does not pay for it at every letter.
      if (end - p >= 8 && room - n >= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        if ((word & 0x8080808080808080ull) == 0) {
          put4(jqWidenFourBytes(word));
          put4(jqWidenFourBytes(word >> 32));
          p += 8;
          continue;
        }
      }
      put(c);
      ++p;
    } else if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
      put(((c & 0x1F) << 6) | (p[1] & 0x3Fu));
      p += 2;
      // A run of two-byte letters (Cyrillic, Greek, accented Latin) stays in this loop, four
      // letters at a time while eight bytes are four such letters.
      while (end - p >= 8 && room - n >= 4) {
        quint64 word;
        std::memcpy(&word, p, 8);
        if (!jqFourTwoByteUtf8(word)) break;
        put4(jqFourTwoByteUnits(word));
        p += 8;
      }
      while (p + 1 < end && n < room && p[0] >= 0xC2 && p[0] <= 0xDF && (p[1] & 0xC0) == 0x80) {
        put(((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu));
        p += 2;
      }
    } else if (c >= 0xE0 && c <= 0xEF && end - p >= 3 && (p[1] & 0xC0) == 0x80 &&
               (p[2] & 0xC0) == 0x80) {
      const unsigned unit = ((c & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
      if (unit < 0x800 || (unit >= 0xD800 && unit < 0xE000) || unit >= 0xFDD0) return false;
      put(unit);
      p += 3;
    } else {
      return false;
    }
  }
  units = n;
  cut = p < end;
  return true;
}

}  // namespace quarnel
