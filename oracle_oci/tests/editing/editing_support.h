#pragma once
// Tables for the editing tests: a department table, an employee table with a primary key, a NOT
// NULL column, a CHECK, a foreign key, a CLOB and a date, and a sequence for the keys. A second
// database component on the same server plays the other user.
#include <memory>

#include "oracle_oci/oci_update_sql.h"
#include "oracle_oci/tests/query/query_support.h"

namespace quarnel::oci::test {

class EditingTest : public QueryTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A query over the employees ordered by id, ID marked as the key, opened.
  std::unique_ptr<TOCIQuery> OpenEmployees(
      const QString& columns = QStringLiteral("id, name, sal, deptno, city"));
  // The query's own update object.
  static TOCIUpdateSQL* UpdateSQLOf(TOCIQuery* query);
  // One value read back on the second session ("" for NULL).
  QString ReadBack(const QString& sql);
  // The kind's text with its lines joined by '\n'.
  static QString TextOf(TOCIUpdateSQL* update, TOCISQLKind kind);
  // Runs a statement on the second session without committing.
  void RunOther(const QString& sql);
  void CommitOther();
  void RollbackOther();

  std::unique_ptr<TOCIDatabase> other;
};

}  // namespace quarnel::oci::test
