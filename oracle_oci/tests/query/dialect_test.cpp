// The Oracle SQL of report queries through the call-interface set's query, on tables made by
// psql: each case gives Oracle's rows or its refusal.
#include <gtest/gtest.h>

#include "oracle_oci/tests/query/query_support.h"
#include "platform/tests/oci_sql/dialect_cases.h"

namespace quarnel::oci::test {
namespace {

class OracleDialect : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    if (IsSkipped()) return;
    const std::string problem = qoci_dialect::MakeDialectTables(*Server(), "orcl");
    ASSERT_EQ(problem, "");
  }
};

// The rows of the query as the cases write them.
QString RowsOf(TOCIQuery& q) {
  QStringList rows;
  for (q.Open(); !q.Eof(); q.Next()) {
    QStringList columns;
    for (int c = 0; c < q.FieldCount(); ++c) columns << q.Fields()[c]->AsString();
    rows << columns.join(u'|');
  }
  return rows.join(u'\n');
}

TEST_F(OracleDialect, QueriesGiveOraclesRows) {
  for (const qoci_dialect::DialectCase& c : qoci_dialect::kDialectCases) {
    SCOPED_TRACE(c.name);
    auto q = MakeQuery(QString::fromUtf8(c.sql));
    if (c.error == nullptr) {
      QString rows;
      const QString error = ErrorOf([&] { rows = RowsOf(*q); });
      EXPECT_EQ(error, QString());
      EXPECT_EQ(rows, QString::fromUtf8(c.rows));
    } else {
      const QString error = ErrorOf([&] { q->Open(); });
      EXPECT_TRUE(error.contains(QString::fromUtf8(c.error), Qt::CaseInsensitive)) << error.toStdString();
    }
  }
}

}  // namespace
}  // namespace quarnel::oci::test
