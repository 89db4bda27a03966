#pragma once
// The floor the data-set benchmarks and the build's cost test measure against: a bare
// sqlite3_step loop that reads every column of every row as text.
#include <sqlite3.h>

#include <QtGlobal>

namespace quarnel::test {

// Runs sql once; returns the row count and adds the bytes read to bytes.
inline int BareSqliteRows(sqlite3* db, const char* sql, int columns, qint64& bytes) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  int rows = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      const unsigned char* text = sqlite3_column_text(stmt, c);
      bytes += sqlite3_column_bytes(stmt, c) + (text ? 1 : 0);
    }
    ++rows;
  }
  sqlite3_finalize(stmt);
  return rows;
}

}  // namespace quarnel::test
