// The report engine's data-set adapter walking a direct-access data set, as the report adapters
// do: open through Init, First, Next until Eof, field values and blob text, ranges by bookmark.
#include <gtest/gtest.h>

#include <functional>

#include "engine/model/dataset.h"
#include "oracle_direct/dataset.h"
#include "oracle_direct/tests/session/direct_fixture.h"
#include "platform/rtl/strings.h"

namespace quarnel::oradirect::test {
namespace {

class ReportDataSetTest : public LoggedOnTest {
 protected:
  void SetUp() override {
    LoggedOnTest::SetUp();
    if (IsSkipped()) return;
    Run("create table rep_orders (id number(5), customer varchar2(40), amount number(12,2), "
        "note long)");
    Run("insert into rep_orders select n, 'Покупатель ' || n, n * 1.5, 'line one' || chr(10) "
        "|| 'line ' || n from (select generate_series(1, 7) as n from dual) s");
  }
  // A band over a read-only data set of the query: each record given to the visitor in turn.
  void WalkBand(const char* sql, const std::function<void(TOracleDataSet&)>& visit) {
    TOracleDataSet data;
    data.SetSession(session_.get());
    data.SetReadOnly(true);
    data.SQL().SetText(sql);
    TjqDBDataSet band;
    band.SetDataSet(&data);
    band.Init();
    ASSERT_TRUE(data.Active());
    for (band.First(); !band.Eof(); band.Next()) visit(data);
    band.Exit();
  }
};

TEST_F(ReportDataSetTest, BandWalkReadsEveryRecordAndBlobText) {
  TOracleDataSet data;
  data.SetSession(session_.get());
  data.SetReadOnly(true);
  data.SetQueryAllRecords(false);
  data.SetReadBuffer(3);
  data.SQL().SetText("select id, customer, amount, note from rep_orders order by id");
  TjqDBDataSet band;
  band.SetDataSet(&data);
  band.Init();
  EXPECT_TRUE(data.Active());
  band.First();
  int rows = 0;
  double total = 0;
  while (!band.Eof()) {
    ++rows;
    EXPECT_EQ(data.FieldByName("CUSTOMER")->AsString(), "Покупатель " + QString::number(rows));
    total += data.FieldByName("AMOUNT")->AsFloat();
    TStringList lines;
    jqAssignBlobTo(data.FieldByName("NOTE"), lines);
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines.Strings(1), "line " + QString::number(rows));
    band.Next();
  }
  EXPECT_EQ(rows, 7);
  EXPECT_DOUBLE_EQ(total, 42.0);
  band.Exit();

  // A range from the current record to the end.
  data.First();
  data.MoveBy(4);
  band.RangeBegin = rbCurrent;
  band.Init();
  band.First();
  std::vector<int> ids;
  for (; !band.Eof(); band.Next()) ids.push_back(data.FieldByName("ID")->AsInteger());
  band.Exit();
  EXPECT_EQ(ids, (std::vector<int>{5, 6, 7}));
}

// A report over texts typed by hand: the checked conversions give the numbers that read and the
// default for those that do not, band by band.
TEST_F(ReportDataSetTest, BandWalkOverCheckedConversions) {
  Run("create table rep_typed (id number(3), typed varchar2(20))");
  Run("insert into rep_typed values (1, '12.5')");
  Run("insert into rep_typed values (2, 'n/a')");
  Run("insert into rep_typed values (3, ' 7 ')");
  std::vector<int> readable;
  double total = 0;
  WalkBand("select id, to_number(typed default 0 on conversion error) amount, "
           "validate_conversion(typed as number) readable from rep_typed order by id",
           [&](TOracleDataSet& data) {
             total += data.FieldByName("AMOUNT")->AsFloat();
             readable.push_back(data.FieldByName("READABLE")->AsInteger());
           });
  EXPECT_DOUBLE_EQ(total, 19.5);
  EXPECT_EQ(readable, (std::vector<int>{1, 0, 1}));
}

// A report listing each group's names in one field: a list past a VARCHAR2's 4000 bytes ends
// with Oracle's truncation indicator and the count of the names left out.
TEST_F(ReportDataSetTest, BandWalkOverTruncatedLists) {
  Run("create table rep_names (grp number(2), name varchar2(1000))");
  Run("insert into rep_names select 1, rpad(level, 993, 'x') from dual connect by level <= 5");
  Run("insert into rep_names values (2, 'short')");
  std::vector<QString> lists;
  WalkBand("select grp, listagg(name, ',' on overflow truncate) within group (order by name) "
           "names from rep_names group by grp order by grp",
           [&](TOracleDataSet& data) { lists.push_back(data.FieldByName("NAMES")->AsString()); });
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].size(), 2988);
  EXPECT_TRUE(lists[0].endsWith(QStringLiteral("x,...(2)"))) << lists[0].right(20).toStdString();
  EXPECT_EQ(lists[1], QStringLiteral("short"));
}

}  // namespace
}  // namespace quarnel::oradirect::test
