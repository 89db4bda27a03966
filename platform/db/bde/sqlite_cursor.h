#pragma once
// A prepared SQLite statement with a row cache: the cursor under the BDE-style data sets.
// Rows are read on demand (one sqlite3_step per row asked for) and kept in a compact arena, so
// the data set can move back and forth, keep bookmarks and count rows. Values are decoded into
// the data-set layer's native buffer forms by the column's field type.
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "platform/db/db_types.h"
#include "platform/rtl/variant.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quarnel {

struct TSQLiteColumn {
  QString Name;
  QString DeclType;
  TFieldType Type = ftUnknown;
  int Size = 0;       // characters for strings, decimals for BCD, bytes for bytes
  int Precision = 0;  // digits for BCD
  bool Required = false;
};

// The field type, size and precision a declared SQLite column type maps to. The mapping is
// fixed, so persistent fields stored in reports keep their types: INTEGER/INT -> ftInteger,
// BIGINT -> ftLargeint, SMALLINT/TINYINT -> ftSmallint, BOOLEAN -> ftBoolean, CHAR(n) ->
// ftFixedChar, VARCHAR(n) -> ftString (255 without n), TEXT/CLOB -> ftMemo, BLOB -> ftBlob,
// REAL/FLOAT/DOUBLE -> ftFloat, MONEY -> ftCurrency, NUMERIC/DECIMAL(p,s) -> ftBCD for 1..4
// decimals (ftInteger/ftLargeint for none, ftFloat beyond), DATE/TIME/DATETIME/TIMESTAMP ->
// the date kinds. An empty declaration (an expression) goes by the storage class of the first
// row: INTEGER -> ftLargeint, REAL -> ftFloat, BLOB -> ftBlob, TEXT or no row -> ftString(255).
void MapDeclaredType(const QString& declType, TSQLiteColumn& column);

// Dates in SQLite are ISO texts: "YYYY-MM-DD", "HH:MM:SS[.fff]", "YYYY-MM-DD HH:MM:SS[.fff]".
QString DateTimeToSQLiteText(TDateTime value, TFieldType type);
bool SQLiteTextToDateTime(const QString& text, TDateTime& value);

// Raises EDBEngineError with the engine's message for result code rc.
[[noreturn]] void RaiseSQLiteError(sqlite3* db, int rc, const QString& context = QString());

// Binds a Variant of the given type at 1-based index ("?" position). Null binds NULL.
void BindVariant(sqlite3* db, sqlite3_stmt* stmt, int index, const Variant& value, TFieldType type);

// Double-quotes an identifier (inner quotes doubled).
QString QuoteIdentifier(const QString& name);

class TSQLiteCursor final {
 public:
  // Prepares sql; raises EDBEngineError (with SQLite's message) when it does not compile.
  TSQLiteCursor(sqlite3* db, const QString& sql);
  ~TSQLiteCursor();
  TSQLiteCursor(const TSQLiteCursor&) = delete;
  TSQLiteCursor& operator=(const TSQLiteCursor&) = delete;

  sqlite3_stmt* Statement() const { return stmt_; }
  int ParamCount() const;
  void Bind(int index, const Variant& value, TFieldType type);
  // True when the statement returns rows (a SELECT or a PRAGMA that does).
  bool HasRows() const { return columnCount_ > 0; }
  // Starts (or restarts) the statement with the bound values, emptying the cache. Column types
  // of undeclared columns are decided from the first row.
  void Execute();
  // Runs a statement without rows; returns the number of rows changed.
  int ExecuteNoRows();
  const std::vector<TSQLiteColumn>& Columns() const { return columns_; }
  // Overrides the type of a column (persistent fields, PRAGMA information).
  TSQLiteColumn& Column(int index) { return columns_[static_cast<size_t>(index)]; }

  // Reads one more row into the cache; false at the end.
  bool FetchNext();
  void FetchAll();
  bool AllFetched() const { return done_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // With keepOne, the cache holds only the newest row (for one-way walks over huge results).
  void SetKeepOnlyLast(bool value) { keepOnlyLast_ = value; }
  // Index of the first row still held (0 unless rows were dropped).
  int FirstHeldRow() const { return firstHeld_; }

  // Value access for row `row` (from the cache), column `col`.
  bool IsNull(int row, int col) const;
  // Writes the value in the native buffer form for the column's type into dest (DataSize
  // bytes for the type). Returns false for null.
  bool ReadNative(int row, int col, char* dest, int destSize) const;
  QByteArray ReadBlob(int row, int col) const;
  // Where DecodeRow writes a column in a record buffer: a "has a value" byte at Offset, then
  // the value (Size bytes). Offset -1 skips the column.
  struct TSlot {
    int Offset = -1;
    int Size = 0;
  };
  // Decodes every column of a row in one pass.
  void DecodeRow(int row, const std::vector<TSlot>& layout, char* recBuf) const;
  Variant ReadVariant(int row, int col) const;
  // Replaces a cached row with the current row of another statement with the same columns.
  void ReplaceRow(int row, sqlite3_stmt* source);
  // Appends a row read from another statement with the same columns; returns its index.
  int AppendRow(sqlite3_stmt* source);

 private:
  const char* RowData(int row) const;
  void StoreRow(sqlite3_stmt* source, std::vector<char>& out) const;
  int AddRow(const std::vector<char>& encoded);
  void DecideUndeclaredTypes();

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  int columnCount_ = 0;
  std::vector<TSQLiteColumn> columns_;
  std::vector<bool> undeclared_;
  bool started_ = false;
  bool done_ = false;
  bool firstRowPending_ = false;
  bool keepOnlyLast_ = false;
  int firstHeld_ = 0;
  // Encoded rows: per column a tag byte (0 null, 1 value), then the payload by type.
  struct Chunk {
    std::unique_ptr<char[]> data;
    size_t size = 0;
    size_t used = 0;
  };
  std::vector<Chunk> chunks_;
  std::vector<const char*> rows_;
  std::vector<char> scratch_;
};

}  // namespace quarnel
