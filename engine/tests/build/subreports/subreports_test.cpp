// Sub-reports: a long one continues below the page header on the following pages and its band
// ends below it; two side by side each print all their rows; one inside another follows the
// outer one's records.
#include "engine/preview/text_search.h"
#include "engine/tests/build/subreports/subreports_fixture.h"

namespace quarnel::test {
namespace {

constexpr int kRow = 20;

class SubReportsBuild : public SubReportsTest {
 protected:
  // A sub-report page that lists a data set: one row band at the top with one memo.
  static void AddRows(TjqPage* page, const QString& band, const QString& dataSet,
                      const QString& memo, const QString& text) {
    AddBand(page, btMasterData, band, 20, kRow, dataSet);
    AddMemo(page, memo, 20, 20, 200, 16, text);
  }
};

TEST_F(SubReportsBuild, LongSubReportContinuesBelowThePageHeader) {
  TjqPage* main = AddPage();
  TjqPage* sub = AddPage();
  // The build reads the report back from its saved copy: the pages are new afterwards.
  const int top = main->TopMargin();
  const int bottom = main->BottomMargin();
  const int usable = bottom - top;
  const int rows = usable * 5 / 2 / kRow;  // two and a half pages
  AddQuery(QStringLiteral("Orders"), QStringLiteral("OrdersDS"),
           QStringLiteral("SELECT order_id FROM orders ORDER BY order_id LIMIT %1").arg(rows));

  TjqBandView* header = AddBand(main, btPageHeader, QStringLiteral("PageHeader1"), 20, 30);
  header->Flags = bfOnFirstPage;
  AddMemo(main, QStringLiteral("Head"), 20, 20, 300, 16, QStringLiteral("Заголовок"));
  AddBand(main, btReportTitle, QStringLiteral("ReportTitle1"), 60, 40);
  AddMemo(main, QStringLiteral("Title"), 20, 60, 300, 16, QStringLiteral("Отчёт"));
  AddSubReport(main, QStringLiteral("SubReport1"), 40, 80, 1);
  AddBand(main, btReportSummary, QStringLiteral("ReportSummary1"), 120, 20);
  AddMemo(main, QStringLiteral("After"), 20, 120, 300, 16, QStringLiteral("Конец"));

  AddRows(sub, QStringLiteral("SubData"), QStringLiteral("OrdersDS"), QStringLiteral("Line"),
          QStringLiteral("[Orders.order_id]"));

  ASSERT_TRUE(report->PrepareReport());
  const std::vector<Printed> items = Decode();
  EXPECT_EQ(Texts(items, QStringLiteral("Line")),
            SqliteRows(dbFile, QStringLiteral("SELECT order_id FROM orders ORDER BY order_id "
                                              "LIMIT %1")
                                   .arg(rows)));
  EXPECT_EQ(report->PreparedPages->Count(), 3);

  const std::vector<Printed> lines = Named(items, QStringLiteral("Line"));
  // The title comes first on the first page; the page header heads the pages it continues on.
  const std::vector<Printed> heads = Named(items, QStringLiteral("Head"));
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(heads[0].page, 1);
  const int headerBottom = top + 30;
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    int first = -1, last = -1;
    for (const Printed& p : lines) {
      if (p.page != page) continue;
      if (first < 0) first = p.top;
      last = p.top + kRow;
      EXPECT_LE(last, bottom);
    }
    ASSERT_GE(first, 0);
    if (page == 0) {
      // At the sub-report object's place inside the title.
      EXPECT_EQ(first, top + 20);
    } else {
      EXPECT_EQ(first, headerBottom);
    }
    // Rows follow each other without gaps.
    int expectTop = first;
    for (const Printed& p : lines) {
      if (p.page != page) continue;
      EXPECT_EQ(p.top, expectTop);
      expectTop += kRow;
    }
  }
  // The holding band ends below the sub-report's last row.
  const std::vector<Printed> after = Named(items, QStringLiteral("After"));
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].page, 2);
  EXPECT_GE(after[0].top, lines.back().top + kRow);
}

TEST_F(SubReportsBuild, TwoSideBySideEachPrintEverything) {
  TjqPage* main = AddPage();
  TjqPage* left = AddPage();
  TjqPage* right = AddPage();
  AddQuery(QStringLiteral("Few"), QStringLiteral("FewDS"),
           QStringLiteral("SELECT customer_id FROM customers ORDER BY 1 LIMIT 12"));
  AddQuery(QStringLiteral("Many"), QStringLiteral("ManyDS"),
           QStringLiteral("SELECT order_id FROM orders ORDER BY 1 LIMIT 80"));
  AddBand(main, btReportTitle, QStringLiteral("ReportTitle1"), 20, 30);
  AddSubReport(main, QStringLiteral("LeftSub"), 20, 20, 1);
  AddSubReport(main, QStringLiteral("RightSub"), 360, 20, 2);
  AddBand(main, btReportSummary, QStringLiteral("ReportSummary1"), 80, 20);
  AddMemo(main, QStringLiteral("After"), 20, 80, 300, 16, QStringLiteral("Конец"));
  AddRows(left, QStringLiteral("LeftData"), QStringLiteral("FewDS"), QStringLiteral("L"),
          QStringLiteral("[Few.customer_id]"));
  AddRows(right, QStringLiteral("RightData"), QStringLiteral("ManyDS"), QStringLiteral("R"),
          QStringLiteral("[Many.order_id]"));

  ASSERT_TRUE(report->PrepareReport());
  const std::vector<Printed> items = Decode();
  EXPECT_EQ(Texts(items, QStringLiteral("L")),
            SqliteRows(dbFile, QStringLiteral("SELECT customer_id FROM customers ORDER BY 1 "
                                              "LIMIT 12")));
  EXPECT_EQ(Texts(items, QStringLiteral("R")),
            SqliteRows(dbFile, QStringLiteral("SELECT order_id FROM orders ORDER BY 1 LIMIT 80")));
  const std::vector<Printed> l = Named(items, QStringLiteral("L"));
  const std::vector<Printed> r = Named(items, QStringLiteral("R"));
  ASSERT_FALSE(l.empty());
  ASSERT_FALSE(r.empty());
  // Both start at the band's top, side by side, the right one shifted by its object's x.
  EXPECT_EQ(l.front().top, r.front().top);
  EXPECT_EQ(r.front().left - l.front().left, 340);
  const std::vector<Printed> after = Named(items, QStringLiteral("After"));
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].page, r.back().page);
  EXPECT_GE(after[0].top, r.back().top + kRow);
}

TEST_F(SubReportsBuild, NestedSubReportFollowsTheOuterRecords) {
  TjqPage* main = AddPage();
  TjqPage* outer = AddPage();
  TjqPage* inner = AddPage();
  TQuery* customers = AddQuery(
      QStringLiteral("Customers"), QStringLiteral("CustomersDS"),
      QStringLiteral("SELECT customer_id FROM customers WHERE customer_id <= 25 ORDER BY 1"));
  TQuery* orders = AddQuery(QStringLiteral("Orders"), QStringLiteral("OrdersDS"),
                            QStringLiteral("SELECT order_id FROM orders WHERE customer_id = "
                                           ":customer_id ORDER BY order_id"));
  LinkDetail(customers, orders);

  AddBand(main, btReportTitle, QStringLiteral("ReportTitle1"), 20, 20);
  AddSubReport(main, QStringLiteral("OuterSub"), 20, 20, 1);
  AddBand(outer, btMasterData, QStringLiteral("OuterData"), 20, kRow,
          QStringLiteral("CustomersDS"));
  AddMemo(outer, QStringLiteral("Customer"), 20, 20, 100, 16,
          QStringLiteral("[Customers.customer_id]"));
  AddSubReport(outer, QStringLiteral("InnerSub"), 140, 20, 2);
  AddRows(inner, QStringLiteral("InnerData"), QStringLiteral("OrdersDS"), QStringLiteral("Order"),
          QStringLiteral("[Customers.customer_id]|[Orders.order_id]"));

  ASSERT_TRUE(report->PrepareReport());
  const std::vector<Printed> items = Decode();
  EXPECT_EQ(Texts(items, QStringLiteral("Order")),
            SqliteRows(dbFile, QStringLiteral("SELECT customer_id, order_id FROM orders WHERE "
                                              "customer_id <= 25 ORDER BY 1, 2")));
  EXPECT_EQ(Texts(items, QStringLiteral("Customer")),
            SqliteRows(dbFile, QStringLiteral("SELECT customer_id FROM customers WHERE "
                                              "customer_id <= 25 ORDER BY 1")));
  // Each customer's row starts where its orders start; the next customer goes below them.
  const std::vector<Printed> customersPrinted = Named(items, QStringLiteral("Customer"));
  const std::vector<Printed> ordersPrinted = Named(items, QStringLiteral("Order"));
  size_t k = 0;
  for (size_t c = 0; c < customersPrinted.size(); ++c) {
    const Printed& row = customersPrinted[c];
    if (k < ordersPrinted.size() && ordersPrinted[k].text.startsWith(row.text + QLatin1Char('|'))) {
      EXPECT_EQ(ordersPrinted[k].top, row.top) << row.text.toStdString();
      EXPECT_EQ(ordersPrinted[k].page, row.page);
    }
    while (k < ordersPrinted.size() && ordersPrinted[k].text.startsWith(row.text + u'|')) ++k;
    if (c + 1 < customersPrinted.size() && k > 0 &&
        customersPrinted[c + 1].page == ordersPrinted[k - 1].page) {
      EXPECT_GE(customersPrinted[c + 1].top, ordersPrinted[k - 1].top + kRow);
    }
  }
  EXPECT_EQ(k, ordersPrinted.size());
}

TEST_F(SubReportsBuild, BandThatNeverFitsIsLeftOutInsteadOfBreakingForEver) {
  TjqPage* main = AddPage();
  TjqPage* sub = AddPage();
  // Fits an empty page, but never below the page header the continuation pages have.
  const int tall = main->BottomMargin() - main->TopMargin() - 10;
  AddQuery(QStringLiteral("Orders"), QStringLiteral("OrdersDS"),
           QStringLiteral("SELECT order_id FROM orders ORDER BY 1 LIMIT 3"));
  TjqBandView* header = AddBand(main, btPageHeader, QStringLiteral("PageHeader1"), 20, 30);
  header->Flags = bfOnFirstPage;
  // One record: the sub-report starts below the page header on every page.
  AddBand(main, btMasterData, QStringLiteral("MasterData1"), 60, 20, QStringLiteral("1"));
  AddSubReport(main, QStringLiteral("SubReport1"), 20, 60, 1);
  AddBand(main, btReportSummary, QStringLiteral("ReportSummary1"), 100, 20);
  AddMemo(main, QStringLiteral("After"), 20, 100, 300, 16, QStringLiteral("Конец"));
  AddBand(sub, btMasterHeader, QStringLiteral("SubHeader"), 20, tall);
  AddMemo(sub, QStringLiteral("Big"), 20, 20, 100, 16, QStringLiteral("x"));
  AddBand(sub, btMasterData, QStringLiteral("SubData"), 40 + tall, kRow,
          QStringLiteral("OrdersDS"));
  AddMemo(sub, QStringLiteral("Line"), 20, 42 + tall, 200, 16, QStringLiteral("[Orders.order_id]"));

  ASSERT_TRUE(report->PrepareReport());
  const std::vector<Printed> items = Decode();
  EXPECT_TRUE(Texts(items, QStringLiteral("Big")).isEmpty());
  EXPECT_EQ(Texts(items, QStringLiteral("Line")),
            SqliteRows(dbFile, QStringLiteral("SELECT order_id FROM orders ORDER BY 1 LIMIT 3")));
  EXPECT_EQ(Texts(items, QStringLiteral("After")), QStringList{QStringLiteral("Конец")});
  EXPECT_EQ(report->PreparedPages->Count(), 2);
}

// A band that may split over pages shows its sub-report whole, whether the band fits, is split
// because less room is left than it needs, or is taller than a page; the band's text, the
// sub-report's rows and what follows never print over each other.
TEST_F(SubReportsBuild, SplittableBandShowsItsSubReportWhole) {
  TjqPage* main = AddPage();
  TjqPage* sub = AddPage();
  const int usable = main->BottomMargin() - main->TopMargin();
  const QString rowsSql = QStringLiteral("SELECT customer_id FROM customers ORDER BY 1 LIMIT 12");
  AddQuery(QStringLiteral("Few"), QStringLiteral("FewDS"), rowsSql);
  // Two records: the second starts where the first left less room than a whole page.
  AddBand(main, btMasterData, QStringLiteral("MasterData1"), 20, 60, QStringLiteral("2"))->Flags =
      bfBreaked;
  AddMemo(main, QStringLiteral("Head"), 20, 20, 300, 16, QStringLiteral("Начало"));
  AddSubReport(main, QStringLiteral("SubReport1"), 20, 50, 1);
  AddBand(main, btReportSummary, QStringLiteral("ReportSummary1"), 9000, 20);
  AddMemo(main, QStringLiteral("After"), 20, 9000, 300, 16, QStringLiteral("Конец"));
  AddRows(sub, QStringLiteral("SubData"), QStringLiteral("FewDS"), QStringLiteral("L"),
          QStringLiteral("[Few.customer_id]"));
  const QStringList rows = SqliteRows(dbFile, rowsSql);
  QStringList expectedOrder;
  for (int record = 0; record < 2; ++record) {
    expectedOrder << QStringLiteral("Head");
    for (qsizetype r = 0; r < rows.size(); ++r) expectedOrder << QStringLiteral("L");
  }
  expectedOrder << QStringLiteral("After");

  const struct {
    const char* name;
    int height;
  } cases[] = {{"fits", 60}, {"split", usable * 2 / 3}, {"taller than a page", usable + 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* band = dynamic_cast<TjqBandView*>(report->FindObject(QStringLiteral("MasterData1")));
    ASSERT_NE(band, nullptr);
    band->Height = c.height;
    ASSERT_TRUE(report->PrepareReport());
    std::vector<Printed> items = Decode();
    EXPECT_EQ(Texts(items, QStringLiteral("L")), rows + rows);
    // In the order of the page, each object starting below the one before it ends.
    std::erase_if(items, [](const Printed& p) {
      return p.name != u"Head" && p.name != u"L" && p.name != u"After";
    });
    std::stable_sort(items.begin(), items.end(), [](const Printed& x, const Printed& y) {
      return std::pair(x.page, x.top) < std::pair(y.page, y.top);
    });
    QStringList order;
    for (size_t i = 0; i < items.size(); ++i) {
      order << items[i].name;
      if (i > 0 && items[i].page == items[i - 1].page)
        EXPECT_GE(items[i].top, items[i - 1].top + 16) << items[i].name.toStdString() << " over "
                                                       << items[i - 1].name.toStdString();
    }
    EXPECT_EQ(order, expectedOrder);
  }
}

}  // namespace
}  // namespace quarnel::test

namespace quarnel::test {
namespace {

// The preview's search marks a hit inside the object that printed it, in a data band, in a
// cross cell and in the rows of a sub-report.
TEST_F(SubReportsBuild, SearchHitsLieInTheirObjects) {
  TjqPage* main = AddPage();
  TjqPage* sub = AddPage();
  AddQuery(QStringLiteral("Customers"), QStringLiteral("CustomersDS"),
           QStringLiteral("SELECT name FROM customers ORDER BY customer_id LIMIT 4"));
  AddQuery(QStringLiteral("Statuses"), QStringLiteral("StatusesDS"),
           QStringLiteral("SELECT DISTINCT status FROM orders ORDER BY 1 LIMIT 3"));
  AddQuery(QStringLiteral("Products"), QStringLiteral("ProductsDS"),
           QStringLiteral("SELECT name FROM products ORDER BY product_id LIMIT 4"));
  AddStrip(main, btCrossData, QStringLiteral("CrossData1"), 400, 100,
           QStringLiteral("MasterData1=StatusesDS;"));
  AddBand(main, btMasterData, QStringLiteral("MasterData1"), 60, 20,
          QStringLiteral("CustomersDS"));
  AddMemo(main, QStringLiteral("Customer"), 20, 60, 300, 16, QStringLiteral("[Customers.name]"));
  AddMemo(main, QStringLiteral("Status"), 400, 60, 95, 16, QStringLiteral("[Statuses.status]"));
  AddBand(main, btReportSummary, QStringLiteral("ReportSummary1"), 120, 40);
  AddMemo(main, QStringLiteral("Closing"), 20, 120, 300, 16, QStringLiteral("Итог"));
  AddSubReport(main, QStringLiteral("SubReport1"), 60, 140, 1);
  AddRows(sub, QStringLiteral("SubData"), QStringLiteral("ProductsDS"), QStringLiteral("Product"),
          QStringLiteral("[Products.name]"));
  ASSERT_TRUE(report->PrepareReport()) << LastMessage().toStdString();

  const std::vector<Printed> items = Decode();
  int checked = 0;
  for (const char* name : {"Customer", "Status", "Product", "Closing"}) {
    for (const Printed& p : Named(items, QString::fromLatin1(name))) {
      SCOPED_TRACE(p);
      // The object's text is searched as a whole: the first hit is its own.
      const QString text = p.text.trimmed();
      if (text.isEmpty()) continue;
      TjqTextSearch search;
      search.Start(text, true, true, 1);
      ASSERT_TRUE(search.FindNext(*report->PreparedPages));
      if (search.SearchPage != p.page) continue;
      const TRect hit = search.HitBounds;
      if (hit.Top >= p.top + p.height || hit.Bottom <= p.top) continue;  // an earlier object
      EXPECT_GE(hit.Left, p.left);
      EXPECT_LE(hit.Right, p.left + p.width);
      EXPECT_GE(hit.Top, p.top);
      EXPECT_LE(hit.Bottom, p.top + p.height);
      ++checked;
    }
  }
  EXPECT_GE(checked, 4 + 3 + 4 + 1);
  // The sub-report object itself is never printed: nothing on the pages reads its name.
  EXPECT_TRUE(Named(items, QStringLiteral("SubReport1")).empty());
  TjqTextSearch name;
  name.Start(QStringLiteral("SubReport1"), false, true, 1);
  EXPECT_FALSE(name.FindNext(*report->PreparedPages));
}

}  // namespace
}  // namespace quarnel::test
