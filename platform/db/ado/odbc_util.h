#pragma once
// What the ADO-style sources share of the ODBC API: the process's environment handle, wide
// text in and out, and turning diagnostic records into EADOError. Only the sources of this
// folder include it; the headers keep the ODBC types out.
#include <sql.h>
#include <sqlext.h>

#include <QString>
#include <algorithm>
#include <vector>

namespace quarnel::odbc {

// The environment of the process (ODBC 3), made on first use.
SQLHENV Environment();

inline SQLWCHAR* Wide(const QString& text) {
  return const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(text.utf16()));
}
inline QString FromWide(const SQLWCHAR* text, qsizetype units) {
  return QString(reinterpret_cast<const QChar*>(text), units);
}
// Text a driver wrote into a buffer of `capacity` units and said is `units` long: it ends at
// that length, at its first NUL or at the buffer's end, whichever comes first. Some drivers give
// the length in bytes, which would reach past the text into what the buffer held before.
inline QString FromWideBuffer(const SQLWCHAR* text, qsizetype units, qsizetype capacity) {
  const qsizetype bound = std::clamp<qsizetype>(units, 0, capacity);
  qsizetype n = 0;
  while (n < bound && text[n] != 0) ++n;
  return FromWide(text, n);
}

// Raises EADOError with the handle's diagnostic records (message lines joined by newlines,
// the first record's SQL state), or `what` when there are none.
[[noreturn]] void Raise(SQLSMALLINT handleType, SQLHANDLE handle, const QString& what);
// Raises for a failing return code (SQL_ERROR, SQL_INVALID_HANDLE).
inline void Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* what) {
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) Raise(handleType, handle, QString::fromLatin1(what));
}

// A statement handle freed with its owner.
class Statement final {
 public:
  explicit Statement(SQLHDBC dbc);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  SQLHSTMT Handle() const { return h_; }
  void Check(SQLRETURN rc, const char* what) const { odbc::Check(rc, SQL_HANDLE_STMT, h_, what); }
  // The rows of a catalogue call, every column read as text (null as a null QString).
  std::vector<std::vector<QString>> TextRows();

 private:
  SQLHSTMT h_ = nullptr;
};

// One column value as text through SQLGetData; false for null.
bool GetText(SQLHSTMT stmt, SQLUSMALLINT column, QString& out);

}  // namespace quarnel::odbc
