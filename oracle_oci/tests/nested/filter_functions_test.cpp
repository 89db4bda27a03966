// The filter functions that read the data set itself, on call-interface queries against the
// private server: ROWNUM, NEXTVAL and CURRVAL.
#include <gtest/gtest.h>

#include "oracle_oci/filter_expression.h"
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
    try {
      Run(QStringLiteral("drop sequence ff_seq"));
    } catch (const Exception&) {
      // Not there yet.
    }
    Run(QStringLiteral("create sequence ff_seq"));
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

TEST_F(FilterFunctionsTest, SequenceValuesKeptForOnePost) {
  auto q = MakeQuery(QStringLiteral("select n from ff_rows order by n"));
  q->Open();
  auto value = [&](const char* text) {
    return Compile(q.get(), QString::fromLatin1(text), QString(), 5, {})->Evaluate().AsInteger();
  };
  // The session has not read the sequence yet: CURRVAL reads the next number, which NEXTVAL
  // then keeps for the record.
  EXPECT_EQ(value("CURRVAL('ff_seq')"), 1);
  EXPECT_EQ(value("NEXTVAL('ff_seq')"), 1);
  EXPECT_EQ(value("NEXTVAL('FF_SEQ')"), 1);
  // A true second argument: this call's number, a new one next time.
  EXPECT_EQ(value("NEXTVAL('ff_seq', 1 = 1)"), 1);
  EXPECT_EQ(value("NEXTVAL('ff_seq', 1 = 1)"), 2);
  EXPECT_EQ(value("NEXTVAL('ff_seq')"), 3);
  EXPECT_EQ(value("NEXTVAL('ff_seq')"), 3);
  EXPECT_EQ(value("CURRVAL('ff_seq')"), 3);
  // A post lets the number go: the next record gets the next one.
  q->SetOnUpdateRecord(
      [](TDataSet*, TOCISQLKind, TOCIUpdateAction& action) { action = uaApplied; });
  q->Edit();
  q->Fields()[0]->SetAsInteger(11);
  q->Post();
  EXPECT_EQ(value("NEXTVAL('ff_seq')"), 4);
  EXPECT_EQ(value("NEXTVAL('ff_seq')"), 4);
  // A name that is not one is refused before it reaches SQL.
  EXPECT_EQ(ErrorOf([&] { value("NEXTVAL('ff_seq from dual; --')"); }),
            QStringLiteral("[ff_seq from dual; --] is not a valid object name"));
}

}  // namespace
}  // namespace quarnel::oci::test
