// Totals in footers, group footers and the summary equal what sqlite3 computes over the sample
// database with GROUP BY, for positive and all-negative values and for an empty data set.
#include "engine/tests/build/subreports/subreports_fixture.h"

namespace quarnel::test {
namespace {

class AggregatesBuild : public SubReportsTest {
 protected:
  void ExpectGroupTotals(const QString& column);
};

// sum, avg, min, max, count of the expression text in one memo line.
// The band argument is left out unless given; COUNT always names the data band.
QString AggregateLine(const QString& expression, const QString& dataBand, bool nameBand = false) {
  const QString tail = nameBand ? QStringLiteral(", ") + dataBand : QString();
  QStringList parts;
  for (const char* f : {"SUM", "AVG", "MIN", "MAX"})
    parts << QStringLiteral("[%1(%2%3)]").arg(QLatin1String(f), expression, tail);
  parts << QStringLiteral("[COUNT(%1)]").arg(dataBand);
  return parts.join(u'|');
}

// A group per status with its footer, the master footer and the summary over the orders of
// the first customers; the value is the column expression.
void AggregatesBuild::ExpectGroupTotals(const QString& column) {
  AddQuery(QStringLiteral("Orders"), QStringLiteral("OrdersDS"),
           QStringLiteral("SELECT status, %1 AS x FROM orders WHERE customer_id <= 120 "
                          "ORDER BY status, order_id")
               .arg(column));
  TjqPage* page = AddPage();
  TjqBandView* group = AddBand(page, btGroupHeader, QStringLiteral("GroupHeader1"), 20, 16);
  group->FormatStr = QStringLiteral("[Orders.status]");
  AddBand(page, btMasterData, QStringLiteral("MasterData1"), 60, 16, QStringLiteral("OrdersDS"));
  AddMemo(page, QStringLiteral("Row"), 20, 60, 300, 16, QStringLiteral("[Orders.x]"));
  AddBand(page, btGroupFooter, QStringLiteral("GroupFooter1"), 100, 16);
  const QString data = QStringLiteral("MasterData1");
  AddMemo(page, QStringLiteral("GroupTotals"), 20, 100, 700, 16,
          QStringLiteral("[Orders.status]|") + AggregateLine(QStringLiteral("[Orders.x]"), data));
  AddBand(page, btMasterFooter, QStringLiteral("MasterFooter1"), 140, 16);
  AddMemo(page, QStringLiteral("FooterTotals"), 20, 140, 700, 16,
          AggregateLine(QStringLiteral("[Orders.x]"), data));
  AddBand(page, btReportSummary, QStringLiteral("ReportSummary1"), 180, 16);
  AddMemo(page, QStringLiteral("SummaryTotals"), 20, 180, 700, 16,
          AggregateLine(QStringLiteral("[Orders.x]"), data, true));

  ASSERT_TRUE(report->PrepareReport());
  const std::vector<Printed> items = Decode();
  const QString from =
      QStringLiteral(" FROM (SELECT status, %1 AS x FROM orders WHERE customer_id <= 120)")
          .arg(column);
  ExpectSameRows(Texts(items, QStringLiteral("GroupTotals")),
                 SqliteRows(dbFile, QStringLiteral("SELECT status, sum(x), avg(x), min(x), max(x), "
                                                   "count(*)") +
                                        from + QStringLiteral(" GROUP BY status ORDER BY status")));
  const QStringList all =
      SqliteRows(dbFile, QStringLiteral("SELECT sum(x), avg(x), min(x), max(x), count(*)") + from);
  ExpectSameRows(Texts(items, QStringLiteral("FooterTotals")), all);
  ExpectSameRows(Texts(items, QStringLiteral("SummaryTotals")), all);
}

TEST_F(AggregatesBuild, GroupFootersMasterFooterAndSummaryEqualGroupBy) {
  ExpectGroupTotals(QStringLiteral("total"));
}

TEST_F(AggregatesBuild, AllNegativeValuesKeepTheirMinAndMax) {
  ExpectGroupTotals(QStringLiteral("-total - 1"));
}

TEST_F(AggregatesBuild, DetailFootersTotalTheirMastersDetails) {
  TQuery* customers = AddQuery(
      QStringLiteral("Customers"), QStringLiteral("CustomersDS"),
      QStringLiteral("SELECT customer_id FROM customers WHERE customer_id <= 30 ORDER BY 1"));
  TQuery* orders = AddQuery(QStringLiteral("Orders"), QStringLiteral("OrdersDS"),
                            QStringLiteral("SELECT total FROM orders WHERE customer_id = "
                                           ":customer_id ORDER BY order_id"));
  LinkDetail(customers, orders);
  TjqPage* page = AddPage();
  AddBand(page, btMasterData, QStringLiteral("MasterData1"), 20, 16, QStringLiteral("CustomersDS"));
  AddBand(page, btDetailData, QStringLiteral("DetailData1"), 60, 16, QStringLiteral("OrdersDS"));
  AddBand(page, btDetailFooter, QStringLiteral("DetailFooter1"), 100, 16);
  AddMemo(page, QStringLiteral("Totals"), 20, 100, 700, 16,
          QStringLiteral("[Customers.customer_id]|") +
              AggregateLine(QStringLiteral("[Orders.total]"), QStringLiteral("DetailData1")));
  ASSERT_TRUE(report->PrepareReport());
  ExpectSameRows(
      Texts(Decode(), QStringLiteral("Totals")),
      SqliteRows(dbFile, QStringLiteral("SELECT customer_id, sum(total), avg(total), min(total), "
                                        "max(total), count(*) FROM orders WHERE customer_id <= 30 "
                                        "GROUP BY customer_id ORDER BY customer_id")));
}

TEST_F(AggregatesBuild, EmptyDataSetGivesZeroTotalsAndEmptyMinMax) {
  AddQuery(QStringLiteral("Orders"), QStringLiteral("OrdersDS"),
           QStringLiteral("SELECT total FROM orders WHERE 0"));
  report->PrintIfEmpty = true;
  TjqPage* page = AddPage();
  AddBand(page, btMasterData, QStringLiteral("MasterData1"), 20, 16, QStringLiteral("OrdersDS"));
  AddBand(page, btReportSummary, QStringLiteral("ReportSummary1"), 60, 16);
  AddMemo(page, QStringLiteral("Totals"), 20, 60, 700, 16,
          AggregateLine(QStringLiteral("[Orders.total]"), QStringLiteral("MasterData1")));
  ASSERT_TRUE(report->PrepareReport());
  EXPECT_EQ(Texts(Decode(), QStringLiteral("Totals")), QStringList{QStringLiteral("0|0|||0")});
}

TEST_F(AggregatesBuild, InvisibleDataBandCountsOnlyWhereAsked) {
  AddQuery(QStringLiteral("Orders"), QStringLiteral("OrdersDS"),
           QStringLiteral("SELECT order_id FROM orders WHERE order_id <= 1010 ORDER BY 1"));
  TjqPage* page = AddPage();
  TjqBandView* data = AddBand(page, btMasterData, QStringLiteral("MasterData1"), 20, 16,
                              QStringLiteral("OrdersDS"));
  data->Visible = false;
  AddBand(page, btReportSummary, QStringLiteral("ReportSummary1"), 60, 16);
  AddMemo(page, QStringLiteral("Totals"), 20, 60, 700, 16,
          QStringLiteral("[SUM([Orders.order_id])]|[SUM([Orders.order_id], MasterData1, 1)]|"
                         "[AVG([Orders.order_id], MasterData1, 1)]|[COUNT(MasterData1, 1)]|"
                         "[AVG([Orders.order_id])]"));
  ASSERT_TRUE(report->PrepareReport());
  // 1001..1010: sum 10055, average over the ten records it took.
  ExpectSameRows(Texts(Decode(), QStringLiteral("Totals")),
                 QStringList{QStringLiteral("0|10055|1005.5|10|0")});
}

TEST_F(AggregatesBuild, TwoPassBuildShowsTheSameTotals) {
  AddQuery(QStringLiteral("Orders"), QStringLiteral("OrdersDS"),
           QStringLiteral("SELECT total FROM orders WHERE customer_id <= 60 ORDER BY order_id"));
  report->BuildInTwoPasses = true;
  TjqPage* page = AddPage();
  AddBand(page, btMasterData, QStringLiteral("MasterData1"), 20, 16, QStringLiteral("OrdersDS"));
  AddBand(page, btReportSummary, QStringLiteral("ReportSummary1"), 60, 16);
  AddMemo(page, QStringLiteral("Totals"), 20, 60, 700, 16,
          AggregateLine(QStringLiteral("[Orders.total]"), QStringLiteral("MasterData1")));
  ASSERT_TRUE(report->PrepareReport());
  ExpectSameRows(Texts(Decode(), QStringLiteral("Totals")),
                 SqliteRows(dbFile, QStringLiteral("SELECT sum(total), avg(total), min(total), "
                                                   "max(total), count(*) FROM orders WHERE "
                                                   "customer_id <= 60")));
}

TEST_F(AggregatesBuild, SubReportGroupsAndFooterTotalTheirOwnRecords) {
  TjqPage* main = AddPage();
  TjqPage* sub = AddPage();
  AddQuery(QStringLiteral("Orders"), QStringLiteral("OrdersDS"),
           QStringLiteral("SELECT status, total FROM orders WHERE customer_id <= 200 ORDER BY "
                          "status, order_id"));
  AddBand(main, btReportTitle, QStringLiteral("ReportTitle1"), 20, 20);
  auto view = std::make_unique<TjqSubReportView>();
  view->Name = QStringLiteral("SubReport1");
  view->SetBounds(20, 20, 300, 16);
  view->PageIndex = 1;
  main->Add(std::move(view));
  TjqBandView* group = AddBand(sub, btGroupHeader, QStringLiteral("GroupHeader1"), 20, 16);
  group->FormatStr = QStringLiteral("[Orders.status]");
  AddMemo(sub, QStringLiteral("GroupHead"), 20, 20, 300, 16, QStringLiteral("[Orders.status]"));
  AddBand(sub, btMasterData, QStringLiteral("SubData"), 60, 16, QStringLiteral("OrdersDS"));
  AddBand(sub, btGroupFooter, QStringLiteral("GroupFooter1"), 100, 16);
  AddMemo(sub, QStringLiteral("GroupTotals"), 20, 100, 700, 16,
          QStringLiteral("[Orders.status]|") +
              AggregateLine(QStringLiteral("[Orders.total]"), QStringLiteral("SubData")));
  AddBand(sub, btMasterFooter, QStringLiteral("SubFooter"), 140, 16);
  AddMemo(sub, QStringLiteral("Totals"), 20, 140, 700, 16,
          AggregateLine(QStringLiteral("[Orders.total]"), QStringLiteral("SubData")));
  ASSERT_TRUE(report->PrepareReport());
  const std::vector<Printed> items = Decode();
  const QString from = QStringLiteral(" FROM orders WHERE customer_id <= 200");
  EXPECT_EQ(Texts(items, QStringLiteral("GroupHead")),
            SqliteRows(dbFile, QStringLiteral("SELECT DISTINCT status") + from +
                                   QStringLiteral(" ORDER BY 1")));
  ExpectSameRows(Texts(items, QStringLiteral("GroupTotals")),
                 SqliteRows(dbFile, QStringLiteral("SELECT status, sum(total), avg(total), "
                                                   "min(total), max(total), count(*)") +
                                        from + QStringLiteral(" GROUP BY 1 ORDER BY 1")));
  ExpectSameRows(Texts(items, QStringLiteral("Totals")),
                 SqliteRows(dbFile, QStringLiteral("SELECT sum(total), avg(total), min(total), "
                                                   "max(total), count(*)") +
                                        from));
}

}  // namespace
}  // namespace quarnel::test

namespace quarnel::test {
namespace {

// A sub-report beside the summary's totals changes nothing they count: with and without the
// band argument they total the master data band's records, as sqlite3 does.
TEST_F(AggregatesBuild, SubReportInTheSummaryLeavesItsTotalsAlone) {
  for (const int run : {0, 1, 2}) {
    const bool withSubReport = run > 0;
    report->BuildInTwoPasses = run == 2 ? 1 : 0;
    SCOPED_TRACE(run == 0 ? "without" : run == 1 ? "with a sub-report" : "in two passes");
    report->Pages->Clear();
    TjqPage* main = AddPage();
    TjqPage* sub = AddPage();
    if (dbFile.isEmpty()) {
      AddQuery(QStringLiteral("Orders"), QStringLiteral("OrdersDS"),
               QStringLiteral("SELECT order_id, total FROM orders WHERE customer_id <= 60 "
                              "ORDER BY order_id"));
      AddQuery(QStringLiteral("Best"), QStringLiteral("BestDS"),
               QStringLiteral("SELECT customer_id, sum(total) AS s FROM orders GROUP BY 1 "
                              "ORDER BY 2 DESC LIMIT 10"));
    }
    AddBand(main, btMasterData, QStringLiteral("MasterData1"), 20, 16, QStringLiteral("OrdersDS"));
    AddMemo(main, QStringLiteral("Row"), 20, 20, 300, 16, QStringLiteral("[Orders.total]"));
    AddBand(main, btReportSummary, QStringLiteral("ReportSummary1"), 60, 40);
    AddMemo(
        main, QStringLiteral("Totals"), 20, 60, 700, 16,
        AggregateLine(QStringLiteral("[Orders.total]"), QStringLiteral("MasterData1")) + u'|' +
            AggregateLine(QStringLiteral("[Orders.total]"), QStringLiteral("MasterData1"), true));
    if (withSubReport) AddSubReport(main, QStringLiteral("SubReport1"), 20, 80, 1);
    AddBand(sub, btMasterData, QStringLiteral("BestData"), 20, 16, QStringLiteral("BestDS"));
    AddMemo(sub, QStringLiteral("Best"), 20, 20, 300, 16, QStringLiteral("[Best.s]"));
    ASSERT_TRUE(report->PrepareReport());
    const std::vector<Printed> items = Decode();
    const QString all = SqliteRows(
        dbFile, QStringLiteral("SELECT sum(total), avg(total), min(total), max(total), count(*) "
                               "FROM orders WHERE customer_id <= 60"))[0];
    ExpectSameRows(Texts(items, QStringLiteral("Totals")), {all + u'|' + all});
    EXPECT_EQ(Texts(items, QStringLiteral("Best")).size(), 10);
  }
}

}  // namespace
}  // namespace quarnel::test
