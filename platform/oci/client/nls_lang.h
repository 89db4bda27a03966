#pragma once
// An Oracle client's character set as it takes it from NLS_LANG. UTF8 (871) and AL32UTF8 (873)
// are UTF-8; every other set is taken as code page 1251 (171), the client's own default, also
// when NLS_LANG is not set or names no set. Kept free of Qt: the client library includes it.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "platform/oci/client/oci_api.h"

namespace quarnel {

constexpr ub2 kOracleCharsetCp1251 = 171;
constexpr ub2 kOracleCharsetUtf8 = 871;
constexpr ub2 kOracleCharsetAl32Utf8 = 873;

// The return code of a fetched text in which the client put "?" for characters its character set
// lacks (ORA-12713), per row and column: such a value must not be written back.
constexpr ub2 kOracleCharacterDataLost = 12713;

// NLS_LANG is LANGUAGE_TERRITORY.CHARSET; only the part after the dot chooses the set.
inline ub2 OracleCharsetFromNlsLang(const char* nlsLang) {
  if (nlsLang == nullptr) return kOracleCharsetCp1251;
  const std::string_view v(nlsLang);
  const size_t dot = v.rfind('.');
  if (dot == std::string_view::npos) return kOracleCharsetCp1251;
  std::string name(v.substr(dot + 1));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name == "AL32UTF8") return kOracleCharsetAl32Utf8;
  if (name == "UTF8") return kOracleCharsetUtf8;
  return kOracleCharsetCp1251;
}

// The territory NLS_LANG names (LANGUAGE_TERRITORY.CHARSET), upper case; empty when it names
// none or one that is not made of letters and blanks, as no territory is.
inline std::string OracleTerritoryFromNlsLang(const char* nlsLang) {
  const std::string_view v(nlsLang == nullptr ? "" : nlsLang);
  const size_t underscore = v.find('_');
  if (underscore == std::string_view::npos) return {};
  const size_t dot = v.find('.', underscore);
  std::string territory(
      v.substr(underscore + 1, dot == std::string_view::npos ? dot : dot - underscore - 1));
  for (char& c : territory) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if ((c < 'A' || c > 'Z') && c != ' ') return {};
  }
  return territory;
}

// The language NLS_LANG names (LANGUAGE_TERRITORY.CHARSET), upper case; empty when it names
// none or one that is not made of letters and blanks, as no language is.
inline std::string OracleLanguageFromNlsLang(const char* nlsLang) {
  const std::string_view v(nlsLang == nullptr ? "" : nlsLang);
  std::string language(v.substr(0, std::min(v.find('_'), v.find('.'))));
  for (char& c : language) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if ((c < 'A' || c > 'Z') && c != ' ') return {};
  }
  return language;
}

// The local currency symbol (the L of a number format) of the territory NLS_LANG names, UTF-8;
// a territory not listed, or none, is AMERICA's.
inline const char* OracleCurrencyFromNlsLang(const char* nlsLang) {
  const std::string territory = OracleTerritoryFromNlsLang(nlsLang);
  if (territory == "RUSSIA" || territory == "CIS") return "\u0440.";
  if (territory == "UKRAINE") return "\u0433\u0440\u043d.";
  if (territory == "UNITED KINGDOM") return "\u00a3";
  if (territory == "GERMANY" || territory == "FRANCE" || territory == "ITALY" ||
      territory == "SPAIN" || territory == "AUSTRIA" || territory == "FINLAND")
    return "\u20ac";
  return "$";
}

}  // namespace quarnel
