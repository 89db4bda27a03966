#pragma once
// A scratch SQLite database with one table T and a query over it for the filter tests.
#include <QTemporaryDir>
#include <memory>

#include "platform/db/bde/query.h"
#include "platform/db/bde/table.h"

namespace quarnel::oci::test {

// T(A INTEGER, B VARCHAR(20), NAME VARCHAR(20), N VARCHAR(10), D DATETIME, F FLOAT, M BLOB)
// with the rows (A = 1..6): NAME 'Smith', 'SMITH', 'Jones', NULL, 'Brown', 'O''Brien'.
class TScratchDb {
 public:
  TScratchDb();
  // An open query "SELECT * FROM T ORDER BY A".
  std::unique_ptr<TQuery> OpenQuery() const;
  // The open table T (editable).
  std::unique_ptr<TTable> OpenTable() const;
  const QString& File() const { return file_; }

 private:
  QTemporaryDir dir_;
  QString file_;
};

}  // namespace quarnel::oci::test
