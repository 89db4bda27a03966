#pragma once
// A prepared SQLite statement as a row cursor: the cursor under the BDE-style data sets. Rows
// are read on demand (one sqlite3_step per row asked for) into the shared row cache.
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "platform/db/db_types.h"
#include "platform/db/row_cursor.h"
#include "platform/rtl/variant.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace quarnel {

using TSQLiteColumn = TCursorColumn;

// The field type, size and precision a declared SQLite column type maps to, chosen so that no
// value changes on its way: every type naming INT (INTEGER PRIMARY KEY, the 64-bit rowid,
// included) -> ftLargeint, SMALLINT/TINYINT -> ftSmallint, BOOLEAN -> ftBoolean, CHAR(n) ->
// ftFixedChar, VARCHAR(n) -> ftString (255 without n), TEXT/CLOB -> ftMemo, BLOB -> ftBlob,
// REAL/FLOAT/DOUBLE -> ftFloat, MONEY -> ftCurrency, NUMERIC/DECIMAL(p,s) -> ftInteger for
// p <= 9 without decimals, ftBCD where Currency holds every value (0 < s <= 4, p - s <= 14), else
// ftFMTBcd with s decimals (ftFloat without p or beyond 63 decimals), UNSIGNED BIG INT ->
// ftFMTBcd of 20 digits, DATE/TIME/DATETIME/TIMESTAMP and
// their zoned and wider forms (TIMESTAMPTZ, DATETIME2, ... WITH TIME ZONE) -> the date kinds, and
// any other type (STRING, JSON, UUID...) -> ftMemo, its text. An empty declaration (an
// expression) maps to ftString(255) here; a cursor decides it from every row of its result.
void MapDeclaredType(const QString& declType, TSQLiteColumn& column);

// Dates in SQLite are ISO texts: "YYYY-MM-DD", "HH:MM:SS[.fff]", "YYYY-MM-DD HH:MM:SS[.fff]".
QString DateTimeToSQLiteText(TDateTime value, TFieldType type);

// Raises EDBEngineError with the engine's message for result code rc.
[[noreturn]] void RaiseSQLiteError(sqlite3* db, int rc, const QString& context = QString());

// Binds a Variant of the given type at 1-based index ("?" position). Null binds NULL.
void BindVariant(sqlite3* db, sqlite3_stmt* stmt, int index, const Variant& value, TFieldType type);

// Double-quotes an identifier (inner quotes doubled).
QString QuoteIdentifier(const QString& name);

class TSQLiteCursor final : public TRowCursor {
 public:
  // Prepares sql; raises EDBEngineError (with SQLite's message) when it does not compile.
  TSQLiteCursor(sqlite3* db, const QString& sql);
  ~TSQLiteCursor() override;

  sqlite3_stmt* Statement() const { return stmt_; }
  int ParamCount() const;
  void Bind(int index, const Variant& value, TFieldType type);
  // True when the statement returns rows (a SELECT or a PRAGMA that does).
  bool HasRows() const { return columnCount_ > 0; }
  // Starts (or restarts) the statement with the bound values, emptying the cache. At the first
  // execution an undeclared column takes the kind that holds every value of the result:
  // ftLargeint for integers alone, ftFloat for numbers (ftFMTBcd when an integer is beyond what
  // a float holds exactly), ftString(255) or ftMemo for texts (and
  // no value at all), ftBlob once a blob is among them; the rows of a statement that changes
  // data are not read twice, its undeclared columns are memos. A value that its column's
  // declared number kind cannot hold (a text, a fraction in an integer column, a number beyond
  // the kind), or an infinity or a day beyond 0001-9999 in a date column, is an EDatabaseError
  // naming the column and the row; another text that is no date reads as null.
  void Execute() override;
  // SQLite keeps its text as UTF-8.
  bool TextIsUtf8() const override { return true; }
  // Runs a statement without rows; returns the number of rows changed.
  int ExecuteNoRows();
  // Encodes the current row of a statement with the same columns; row (1-based, 0 when not
  // counted) names it in an error.
  void EncodeRow(sqlite3_stmt* source, std::vector<char>& out, int row = 0) const;
  using TRowCursor::AppendRow;
  using TRowCursor::ReplaceRow;
  // Replaces a cached row with the current row of another statement with the same columns.
  void ReplaceRow(int row, sqlite3_stmt* source);
  // Appends a row read from another statement with the same columns; returns its index.
  int AppendRow(sqlite3_stmt* source);

 protected:
  bool ReadRow(std::vector<char>& out) override;

 private:
  // True when it read the rows to decide: a short result is then in kept_, else the
  // statement starts again.
  bool DecideUndeclaredTypes();
  void DropKeptRows();
  template <class ValueAt>
  void EncodeValues(const ValueAt& valueAt, std::vector<char>& out, int row) const;

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  int columnCount_ = 0;
  std::vector<bool> undeclared_;
  bool started_ = false;
  bool firstRowPending_ = false;
  int rowsRead_ = 0;
  // Copies of the rows read while deciding undeclared column kinds, and the next to hand out.
  std::vector<std::vector<sqlite3_value*>> kept_;
  size_t nextKept_ = 0;
};

}  // namespace quarnel
