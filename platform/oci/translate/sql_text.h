#pragma once
// Small text helpers for composing PostgreSQL statements from Oracle ones.
#include <cctype>
#include <string>

namespace qoci {

inline std::string UpperAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// UTF-8 text in upper case: Latin, Greek and Cyrillic letters beside ASCII, whatever the
// server's or the process's locale.
inline std::string UpperUtf8(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(std::toupper(c));
      ++i;
      continue;
    }
    if ((c & 0xE0) != 0xC0 || i + 1 >= s.size()) {  // three bytes and more: no case here
      out += s[i++];
      continue;
    }
    unsigned u = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
    if ((u >= 0xE0 && u <= 0xFE && u != 0xF7) || (u >= 0x3B1 && u <= 0x3CB && u != 0x3C2) ||
        (u >= 0x430 && u <= 0x44F))
      u -= 0x20;
    else if (u == 0xFF)
      u = 0x178;
    else if (u == 0x3C2)
      u = 0x3A3;
    else if (u >= 0x450 && u <= 0x45F)
      u -= 0x50;
    else if (u == 0x3AC)
      u = 0x386;
    else if (u >= 0x3AD && u <= 0x3AF)
      u -= 0x25;
    else if (u == 0x3CC)
      u = 0x38C;
    else if (u == 0x3CD || u == 0x3CE)
      u -= 0x3F;
    else if (((u >= 0x100 && u <= 0x137) || (u >= 0x14A && u <= 0x177) ||
              (u >= 0x460 && u <= 0x481) || (u >= 0x48A && u <= 0x4BF) ||
              (u >= 0x4D0 && u <= 0x52F)) &&
             (u & 1) != 0)
      u -= 1;
    else if (((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E) ||
              (u >= 0x4C1 && u <= 0x4CE)) &&
             (u & 1) == 0)
      u -= 1;
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
    i += 2;
  }
  return out;
}

inline std::string LowerAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// s between the quote characters q, each q inside doubled.
inline std::string QuoteWith(const std::string& s, char q) {
  std::string out(1, q);
  for (char c : s) {
    out += c;
    if (c == q) out += c;
  }
  return out + q;
}

inline std::string SqlLiteral(const std::string& s) { return QuoteWith(s, '\''); }
inline std::string SqlIdentifier(const std::string& s) { return QuoteWith(s, '"'); }

}  // namespace qoci
