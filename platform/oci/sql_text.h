#pragma once
// Small text helpers for composing PostgreSQL statements from Oracle ones.
#include <cctype>
#include <string>

namespace qoci {

inline std::string UpperAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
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
