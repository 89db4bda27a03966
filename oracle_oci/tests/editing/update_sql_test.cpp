// The update SQL generator: the texts it writes for each kind and setting, and their execution on
// the private server.
#include <gtest/gtest.h>

#include "oracle_oci/oci_messages.h"
#include "oracle_oci/tests/editing/editing_support.h"

namespace quarnel::oci::test {
namespace {

using OciUpdateSQL = EditingTest;

TEST_F(OciUpdateSQL, UpdateTextsByUpdateMode) {
  struct Row {
    const char* name;
    TUpdateMode mode;
    const char* where;
  };
  const Row rows[] = {
      {"key only", upWhereKeyOnly, "where \"ID\" = :\"OLD_ID\""},
      {"changed", upWhereChanged, "where \"ID\" = :\"OLD_ID\" and \"NAME\" = :\"OLD_NAME\""},
      {"all", upWhereAll,
       "where \"ID\" = :\"OLD_ID\" and \"NAME\" = :\"OLD_NAME\" and \"SAL\" = :\"OLD_SAL\" and "
       "\"DEPTNO\" is null and \"CITY\" is null"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto q = OpenEmployees();
    TOCIUpdateSQL* update = UpdateSQLOf(q.get());
    update->SetUpdateMode(row.mode);
    q->Last();
    q->Edit();
    const QString name = QStringLiteral("Сидоров ") + QLatin1String(row.name);
    q->FieldByName(QStringLiteral("NAME"))->SetAsString(name);
    q->Post();
    EXPECT_EQ(
        TextOf(update, skUpdate),
        QStringLiteral("update ed_emp\nset \"NAME\" = :\"NEW_NAME\"\n") + QLatin1String(row.where));
    EXPECT_EQ(ReadBack(QStringLiteral("select name from ed_emp where id = 2")), name);
    EXPECT_EQ(q->FieldByName(QStringLiteral("NAME"))->AsString(), name);
  }
}

}  // namespace
}  // namespace quarnel::oci::test
