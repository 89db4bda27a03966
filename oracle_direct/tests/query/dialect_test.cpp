// The Oracle SQL of report queries through the direct set's query, on tables made by psql: each
// case gives Oracle's rows or its refusal.
#include <gtest/gtest.h>

#include "oracle_direct/query.h"
#include "oracle_direct/tests/session/direct_fixture.h"
#include "platform/tests/oci_sql/dialect_cases.h"

namespace quarnel::oradirect::test {
namespace {

class OracleDialect : public LoggedOnTest {
 protected:
  void SetUp() override {
    LoggedOnTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(qoci_dialect::MakeDialectTables(*Server(), "orcl"), "");
  }
};

// The rows of the query as the cases write them.
QString RowsOf(TOracleQuery& q) {
  QStringList rows;
  for (q.Execute(); !q.Eof(); q.Next()) {
    QStringList columns;
    for (int c = 0; c < q.FieldCount(); ++c) columns << q.FieldText(c);
    rows << columns.join(u'|');
  }
  return rows.join(u'\n');
}

TEST_F(OracleDialect, QueriesGiveOraclesRows) {
  for (const qoci_dialect::DialectCase& c : qoci_dialect::kDialectCases) {
    SCOPED_TRACE(c.name);
    TOracleQuery q;
    q.SetSession(session_.get());
    q.SQL().SetText(QString::fromUtf8(c.sql));
    QString rows, error;
    try {
      rows = RowsOf(q);
    } catch (const Exception& e) {
      error = e.Message();
    }
    if (c.error == nullptr) {
      EXPECT_EQ(error.toStdString(), "");
      EXPECT_EQ(rows.toStdString(), c.rows);
    } else {
      EXPECT_TRUE(error.contains(QString::fromUtf8(c.error), Qt::CaseInsensitive))
          << error.toStdString();
    }
  }
}

}  // namespace
}  // namespace quarnel::oradirect::test
