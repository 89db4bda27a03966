// The filter functions that read the data set itself, on call-interface queries against the
// private server: ROWNUM, NEXTVAL and CURRVAL.
#include <gtest/gtest.h>

#include "oracle_oci/tests/query/query_support.h"

namespace quarnel::oci::test {
namespace {

class FilterFunctionsTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    if (IsSkipped()) return;
    Run(QStringLiteral("create schema if not exists scott"));
    Recreate(QStringLiteral("ff_rows"), QStringLiteral("(n number(4))"));
    for (int n = 1; n <= 5; ++n) Run(QStringLiteral("insert into ff_rows values (%1)").arg(n * 10));
  }

  // The values of N the query shows with the filter.
  QStringList Filtered(const QString& filter) {
    auto q = MakeQuery(QStringLiteral("select n from ff_rows order by n"));
    q->SetFilterText(filter);
    q->SetFiltered(true);
    q->Open();
    QStringList values;
    for (; !q->Eof(); q->Next()) values << q->Fields()[0]->AsString();
    return values;
  }
};

TEST_F(FilterFunctionsTest, Rownum) {
  struct Row {
    const char* filter;
    QStringList values;
  };
  const Row rows[] = {
      {"ROWNUM <= 2", {"10", "20"}},
      {"MOD(ROWNUM, 2) = 0", {"20", "40"}},
      {"ROWNUM * 10 = N", {"10", "20", "30", "40", "50"}},
      {"ROWNUM > 5", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.filter);
    EXPECT_EQ(Filtered(QString::fromLatin1(row.filter)), row.values);
  }
}

}  // namespace
}  // namespace quarnel::oci::test
