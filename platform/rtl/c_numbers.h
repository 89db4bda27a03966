#pragma once
// Numbers in program text (SQL, the databases' text forms, stored files, built expressions)
// always use the point. The C library's strtod, atof, sscanf and printf follow LC_NUMERIC, which
// the application object takes from the environment (a decimal comma under ru_RU), so text and
// numbers meet here instead, through <charconv>. Header only: the Oracle client library, which
// links nothing of the platform, uses it too.
#include <locale.h>

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>

namespace quarnel::cnum {

namespace detail {

inline bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether the number that overflowed the type is huge (true) or tiny (false): the place of its
// first significant digit plus its exponent.
inline bool TooLarge(std::string_view s) {
  size_t i = 0;
  long place = 0;
  bool seenPoint = false, seenDigit = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.') {
      seenPoint = true;
    } else if (c >= '0' && c <= '9') {
      if (c != '0' && !seenDigit) seenDigit = true;
      if (seenDigit && !seenPoint) ++place;
      if (!seenDigit && seenPoint) --place;
    } else {
      break;
    }
  }
  long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    const bool negative = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
    if (negative) exponent = -exponent;
  }
  return place + exponent > 0;
}

template <typename T>
size_t Read(std::string_view text, T& value) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && text[i] == '+') {
    ++i;
    if (i < text.size() && text[i] == '-') return 0;
  } else if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  const std::string_view rest = text.substr(i);
  T v{};
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
  if (ec == std::errc::invalid_argument) return 0;
  if (ec == std::errc::result_out_of_range)
    v = TooLarge(rest.substr(0, size_t(end - rest.data()))) ? HUGE_VALL : T(0);
  value = negative ? -v : v;
  return i + size_t(end - rest.data());
}

inline std::string Format(double value, std::chars_format format, int precision) {
  char buffer[400];  // "%.17f" of the largest double needs 327
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  if (r.ec == std::errc()) return std::string(buffer, r.ptr);
  std::string big(size_t(precision) + 400, '\0');
  const auto again = std::to_chars(big.data(), big.data() + big.size(), value, format, precision);
  big.resize(size_t(again.ptr - big.data()));
  return big;
}

}  // namespace detail

// As strtod in the C locale: leading blanks and one sign are read; the number of characters
// read comes back (0 when the text holds no number, value then unchanged).
inline size_t ReadDouble(std::string_view text, double& value) { return detail::Read(text, value); }
inline size_t ReadLongDouble(std::string_view text, long double& value) {
  return detail::Read(text, value);
}

// As strtod(text, nullptr): the leading number, 0 when there is none.
inline double ToDouble(std::string_view text) {
  double v = 0;
  ReadDouble(text, v);
  return v;
}
inline long double ToLongDouble(std::string_view text) {
  long double v = 0;
  ReadLongDouble(text, v);
  return v;
}

// The whole text is a number (blanks around it allowed).
inline bool ParseDouble(std::string_view text, double& value) {
  size_t n = text.size();
  while (n > 0 && detail::IsSpace(text[n - 1])) --n;
  double v = 0;
  const size_t read = ReadDouble(text.substr(0, n), v);
  if (read == 0 || read != n) return false;
  value = v;
  return true;
}

// As printf's "%.*g", "%.*f" and "%.*e" in the C locale.
inline std::string FormatG(double value, int precision) {
  return detail::Format(value, std::chars_format::general, precision);
}
inline std::string FormatF(double value, int precision) {
  return detail::Format(value, std::chars_format::fixed, precision);
}
inline std::string FormatE(double value, int precision) {
  return detail::Format(value, std::chars_format::scientific, precision);
}

// For a third-party library that prints numbers into a file format with printf: while the guard
// lives, the C library of this thread prints and reads numbers in the C locale.
class TScopedCNumeric final {
 public:
  TScopedCNumeric() {
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", duplocale(LC_GLOBAL_LOCALE));
    previous_ = uselocale(c);
  }
  ~TScopedCNumeric() { uselocale(previous_); }
  TScopedCNumeric(const TScopedCNumeric&) = delete;
  TScopedCNumeric& operator=(const TScopedCNumeric&) = delete;

 private:
  locale_t previous_;
};

}  // namespace quarnel::cnum
