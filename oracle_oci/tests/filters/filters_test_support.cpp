#include "oracle_oci/tests/filters/filters_test_support.h"

#include <QFile>

namespace quarnel::oci::test {

TScratchDb::TScratchDb() {
  file_ = dir_.filePath(QStringLiteral("filters.db"));
  QFile(file_).open(QIODevice::WriteOnly);
  const char* statements[] = {
      "CREATE TABLE T(A INTEGER, B VARCHAR(20), NAME VARCHAR(20), N VARCHAR(10), D DATETIME, "
      "F FLOAT, M BLOB)",
      "INSERT INTO T VALUES(1, 'x', 'Smith', '1', '2024-01-05 10:00:00', 1.5, NULL)",
      "INSERT INTO T VALUES(2, 'y', 'SMITH', 'x', '2024-01-31 00:00:00', 2.5, NULL)",
      "INSERT INTO T VALUES(3, 'x', 'Jones', '3', '2024-02-10 13:00:00', NULL, NULL)",
      "INSERT INTO T VALUES(4, 'y', NULL, '4', NULL, 4.0, NULL)",
      "INSERT INTO T VALUES(5, 'x', 'Brown', '5', '2023-12-31 23:59:00', 5.0, NULL)",
      "INSERT INTO T VALUES(6, 'z', 'O''Brien', '6', '2024-03-01 00:00:00', 6.0, NULL)",
  };
  for (const char* sql : statements) {
    TQuery q;
    q.SetDatabaseName(file_);
    q.SetSQL(QString::fromUtf8(sql));
    q.ExecSQL();
  }
}

std::unique_ptr<TQuery> TScratchDb::OpenQuery() const {
  auto q = std::make_unique<TQuery>();
  q->SetDatabaseName(file_);
  q->SetSQL(QStringLiteral("SELECT * FROM T ORDER BY A"));
  q->Open();
  return q;
}

std::unique_ptr<TTable> TScratchDb::OpenTable() const {
  auto t = std::make_unique<TTable>();
  t->SetDatabaseName(file_);
  t->SetTableName(QStringLiteral("T"));
  t->Open();
  return t;
}

}  // namespace quarnel::oci::test
