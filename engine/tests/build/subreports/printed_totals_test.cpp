// Reports over the sample database whose every printed value is compared with what sqlite3
// computes: totals of several data levels in one band, totals of an empty master, totals of a
// sub-report's data band asked from the outer page, a memo measuring itself, a page turned by
// its own script and a build cancelled in its second pass.
#include <QPushButton>
#include <QTest>
#include <functional>

#include "engine/tests/build/subreports/subreports_fixture.h"

namespace quarnel::test {
namespace {

// The memo name and the query whose rows it must print, in print order.
struct Expected {
  QString memo;
  QString sql;
};

class PrintedTotals : public SubReportsTest {
 public:
  // What the cases of the table use to make their reports.
  using SubReportsTest::AddPage;
  using SubReportsTest::AddQuery;
  using SubReportsTest::AddSubReport;
  using SubReportsTest::LinkDetail;
  using SubReportsTest::report;

  // Orders of the first customers as master, their lines as detail.
  void OrdersWithLines(const QString& where) {
    TQuery* orders = AddQuery(QStringLiteral("Orders"), QStringLiteral("OrdersDS"),
                              QStringLiteral("SELECT order_id FROM orders WHERE %1 ORDER BY 1")
                                  .arg(where));
    TQuery* lines = AddQuery(QStringLiteral("Ln"), QStringLiteral("LinesDS"),
                             QStringLiteral("SELECT quantity AS qty FROM order_lines WHERE "
                                            "order_id = :order_id ORDER BY line_no"));
    LinkDetail(orders, lines);
  }

  // The orders and their lines as master and detail, with a summary counting both levels.
  static void CountBothLevels(TjqPage* page) {
    AddBand(page, btMasterData, QStringLiteral("MasterData1"), 20, 16, QStringLiteral("OrdersDS"));
    AddBand(page, btDetailData, QStringLiteral("DetailData1"), 60, 16, QStringLiteral("LinesDS"));
    AddBand(page, btReportSummary, QStringLiteral("ReportSummary1"), 100, 40);
    AddMemo(page, QStringLiteral("Masters"), 20, 100, 300, 16,
            QStringLiteral("Счетов: [COUNT(MasterData1)]"));
    AddMemo(page, QStringLiteral("Lines"), 20, 120, 300, 16,
            QStringLiteral("Строк: [COUNT(DetailData1)]|[SUM([Ln.qty], DetailData1)]"));
  }

  void ExpectPrinted(const std::vector<Expected>& expected) {
    const std::vector<Printed> items = Decode();
    for (const Expected& e : expected) {
      SCOPED_TRACE(e.memo.toStdString());
      ExpectSameRows(Texts(items, e.memo), SqliteRows(dbFile, e.sql));
    }
  }
};

struct Case {
  const char* name;
  std::function<void(PrintedTotals&, TjqPage*)> make;
  std::vector<Expected> expected;
};

const QString kLinesOf = QStringLiteral(
    " FROM order_lines WHERE order_id IN (SELECT order_id FROM orders WHERE customer_id <= 12)");

const QString kThreeLevels =
    QStringLiteral("SELECT (SELECT count(*) FROM customers WHERE customer_id <= 12), "
                   "(SELECT count(*) FROM orders WHERE customer_id <= 12), "
                   "(SELECT sum(total) FROM orders WHERE customer_id <= 12), count(*), "
                   "sum(quantity)") +
    kLinesOf;

TEST_F(PrintedTotals, EveryTotalOfEveryLevelIsPrinted) {
  const std::vector<Case> cases = {
      {"a summary counting masters and details",
       [](PrintedTotals& t, TjqPage* page) {
         t.OrdersWithLines(QStringLiteral("customer_id <= 12"));
         CountBothLevels(page);
       },
       {{QStringLiteral("Masters"),
         QStringLiteral("SELECT 'Счетов: ' || count(*) FROM orders WHERE customer_id <= 12")},
        {QStringLiteral("Lines"),
         QStringLiteral("SELECT 'Строк: ' || count(*), sum(quantity)") + kLinesOf}}},

      {"three levels and their default totals in one summary and one master footer",
       [](PrintedTotals& t, TjqPage* page) {
         TQuery* customers = t.AddQuery(
             QStringLiteral("Cust"), QStringLiteral("CustomersDS"),
             QStringLiteral("SELECT customer_id FROM customers WHERE customer_id <= 12 ORDER BY 1"));
         TQuery* orders = t.AddQuery(QStringLiteral("Orders"), QStringLiteral("OrdersDS"),
                                     QStringLiteral("SELECT order_id, total FROM orders WHERE "
                                                    "customer_id = :customer_id ORDER BY 1"));
         TQuery* lines = t.AddQuery(QStringLiteral("Ln"), QStringLiteral("LinesDS"),
                                    QStringLiteral("SELECT quantity AS qty FROM order_lines WHERE "
                                                   "order_id = :order_id ORDER BY line_no"));
         t.LinkDetail(customers, orders);
         t.LinkDetail(orders, lines);
         AddBand(page, btMasterData, QStringLiteral("MasterData1"), 20, 16,
                 QStringLiteral("CustomersDS"));
         AddBand(page, btDetailData, QStringLiteral("DetailData1"), 60, 16,
                 QStringLiteral("OrdersDS"));
         AddBand(page, btSubDetailData, QStringLiteral("SubdetailData1"), 100, 16,
                 QStringLiteral("LinesDS"));
         const QString all = QStringLiteral(
             "[COUNT(MasterData1)]|[COUNT(DetailData1)]|[SUM([Orders.total], DetailData1)]|"
             "[COUNT(SubdetailData1)]|[SUM([Ln.qty], SubdetailData1)]");
         AddBand(page, btMasterFooter, QStringLiteral("MasterFooter1"), 140, 16);
         AddMemo(page, QStringLiteral("Footer"), 20, 140, 700, 16, all);
         AddBand(page, btReportSummary, QStringLiteral("ReportSummary1"), 180, 16);
         AddMemo(page, QStringLiteral("Summary"), 20, 180, 700, 16, all);
       },
       {{QStringLiteral("Footer"),
         kThreeLevels},
        {QStringLiteral("Summary"),
         kThreeLevels}}},

      {"a master without records counts 0 on both levels",
       [](PrintedTotals& t, TjqPage* page) {
         t.report->PrintIfEmpty = true;
         t.OrdersWithLines(QStringLiteral("0"));
         CountBothLevels(page);
       },
       {{QStringLiteral("Masters"),
         QStringLiteral("SELECT 'Счетов: ' || count(*) FROM orders WHERE 0")},
        {QStringLiteral("Lines"), QStringLiteral("SELECT 'Строк: ' || count(*), total(quantity) "
                                                 "FROM order_lines WHERE 0")}}},

      {"the outer page totals a sub-report's data band over the whole build",
       [](PrintedTotals& t, TjqPage* page) {
         TjqPage* sub = t.AddPage();
         t.OrdersWithLines(QStringLiteral("customer_id <= 12"));
         AddBand(page, btMasterData, QStringLiteral("MasterData1"), 20, 16,
                 QStringLiteral("OrdersDS"));
         AddMemo(page, QStringLiteral("Order"), 20, 20, 100, 16, QStringLiteral("[Orders.order_id]"));
         AddSubReport(page, QStringLiteral("Lines"), 140, 20, 1);
         AddBand(page, btReportSummary, QStringLiteral("ReportSummary1"), 100, 16);
         AddMemo(page, QStringLiteral("Outer"), 20, 100, 700, 16,
                 QStringLiteral("[SUM([Ln.qty], LData)]|[COUNT(LData)]|[COUNT(MasterData1)]"));
         AddBand(sub, btMasterData, QStringLiteral("LData"), 20, 16, QStringLiteral("LinesDS"));
         AddBand(sub, btMasterFooter, QStringLiteral("LFooter"), 60, 16);
         AddMemo(sub, QStringLiteral("Inner"), 20, 60, 300, 16,
                 QStringLiteral("[SUM([Ln.qty], LData)]|[COUNT(LData)]"));
       },
       {{QStringLiteral("Order"),
         QStringLiteral("SELECT order_id FROM orders WHERE customer_id <= 12 ORDER BY 1")},
        {QStringLiteral("Inner"),
         QStringLiteral("SELECT sum(quantity), count(*)") + kLinesOf +
             QStringLiteral(" GROUP BY order_id ORDER BY order_id")},
        {QStringLiteral("Outer"),
         QStringLiteral("SELECT sum(quantity), count(*), (SELECT count(*) FROM orders WHERE "
                        "customer_id <= 12)") +
             kLinesOf}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is a report of its own on a fresh owner.
    PrintedTotals* fixture = this;
    report->Pages->Clear();
    for (int i = owner.ComponentCount() - 1; i >= 0; --i)
      if (owner.Components(i) != report) delete owner.Components(i);
    report->PrintIfEmpty = false;
    c.make(*fixture, AddPage());
    ASSERT_TRUE(report->PrepareReport());
    ExpectPrinted(c.expected);
    EXPECT_EQ(MessageBoxes(), 0);
  }
}

TEST_F(PrintedTotals, MemoMeasuringItsOwnTextStopsAtTheNestingGuard) {
  AddQuery(QStringLiteral("Orders"), QStringLiteral("OrdersDS"),
           QStringLiteral("SELECT order_id FROM orders WHERE customer_id <= 3 ORDER BY 1"));
  TjqPage* page = AddPage();
  AddBand(page, btMasterData, QStringLiteral("MasterData1"), 20, 16, QStringLiteral("OrdersDS"));
  AddMemo(page, QStringLiteral("Self"), 20, 20, 300, 16, QStringLiteral("w=[CALCWIDTH]"));
  EXPECT_FALSE(report->PrepareReport());
  EXPECT_TRUE(LastMessage().contains(QStringLiteral("Выражение вложено слишком глубоко")))
      << LastMessage().toStdString();
}

// The page script turns the page to landscape: the page is laid out on landscape paper, its
// record says so and nothing lies below its bottom edge.
TEST_F(PrintedTotals, OrientationSetByThePageScriptLaysThePageOut) {
  AddQuery(QStringLiteral("Orders"), QStringLiteral("OrdersDS"),
           QStringLiteral("SELECT order_id FROM orders WHERE customer_id <= 20 ORDER BY 1"));
  TjqPage* page = AddPage();
  ASSERT_EQ(page->PaperOrientation, 0);
  page->Script.SetText(page->Name + QStringLiteral(".Orientation := 1"));
  AddBand(page, btMasterData, QStringLiteral("MasterData1"), 60, 16, QStringLiteral("OrdersDS"));
  AddMemo(page, QStringLiteral("Order"), 20, 60, 300, 16, QStringLiteral("[Orders.order_id]"));
  AddBand(page, btPageFooter, QStringLiteral("PageFooter1"), 200, 20)->Flags =
      bfOnFirstPage | bfOnLastPage;
  AddMemo(page, QStringLiteral("Foot"), 20, 200, 300, 16, QStringLiteral("[PAGE#]"));
  ASSERT_TRUE(report->PrepareReport());

  TjqEMFPages& pages = *report->PreparedPages;
  ASSERT_GT(pages.Count(), 1);
  for (int i = 0; i < pages.Count(); ++i) {
    SCOPED_TRACE(i);
    pages.RebuildPage(i);
    const TjqPage& built = *pages.Pages(i).Page;
    EXPECT_EQ(built.PaperOrientation, 1);
    EXPECT_GT(built.PaperWidth, built.PaperHeight);
    EXPECT_GT(built.PageGeometry.PageWidth, built.PageGeometry.PageHeight);
    for (const auto& v : built.ObjectList)
      EXPECT_LE(v->Top + v->Height, built.PageGeometry.PageHeight) << v->Name.toStdString();
    pages.Pages(i).Page.reset();
  }
  jqCurPage = nullptr;
  const std::vector<Printed> items = Decode();
  EXPECT_EQ(Texts(items, QStringLiteral("Order")),
            SqliteRows(dbFile, QStringLiteral("SELECT order_id FROM orders WHERE customer_id <= "
                                              "20 ORDER BY 1")));
  EXPECT_EQ(Texts(items, QStringLiteral("Foot")).size(), pages.Count());
  // The design keeps its own paper.
  EXPECT_EQ(report->Pages->Pages(0)->PaperOrientation, 0);
}

// Отмена in the second pass of a two-pass build, while a row is being written: the row is
// written whole, no row follows it, and every page has its header and footer.
TEST_F(PrintedTotals, BuildCancelledInItsSecondPassEndsAtARow) {
  ASSERT_NE(jqProgress(), nullptr);
  AddQuery(QStringLiteral("Orders"), QStringLiteral("OrdersDS"),
           QStringLiteral("SELECT order_id, status FROM orders ORDER BY 1"));
  TjqPage* page = AddPage();
  AddBand(page, btPageHeader, QStringLiteral("PageHeader1"), 20, 20)->Flags = bfOnFirstPage;
  AddMemo(page, QStringLiteral("Head"), 20, 20, 300, 16, QStringLiteral("Заказы"));
  AddBand(page, btMasterData, QStringLiteral("MasterData1"), 60, 16, QStringLiteral("OrdersDS"));
  AddMemo(page, QStringLiteral("Id"), 20, 60, 100, 16, QStringLiteral("[Orders.order_id]"));
  AddMemo(page, QStringLiteral("Status"), 140, 60, 200, 16, QStringLiteral("[Orders.status]"));
  AddBand(page, btPageFooter, QStringLiteral("PageFooter1"), 200, 20)->Flags =
      bfOnFirstPage | bfOnLastPage;
  AddMemo(page, QStringLiteral("Foot"), 20, 200, 300, 16, QStringLiteral("[PAGE#] из [TOTALPAGES]"));
  report->BuildInTwoPasses = true;
  report->ShowProgress = true;
  int ids = 0;
  report->OnBeforePrint = [&](TStrings&, TjqView* view) {
    if (report->FinalPass && view->Name == u"Id" && ++ids == 300)
      QTest::mouseClick(jqProgress()->Button1, Qt::LeftButton);
  };
  report->PrepareReport();
  ASSERT_TRUE(report->PagesIncomplete);

  const std::vector<Printed> items = Decode();
  const std::vector<Printed> idItems = Named(items, QStringLiteral("Id"));
  const std::vector<Printed> statusItems = Named(items, QStringLiteral("Status"));
  ASSERT_EQ(idItems.size(), statusItems.size());
  EXPECT_EQ(idItems.size(), 300u);
  QStringList rows;
  for (size_t i = 0; i < idItems.size(); ++i) {
    EXPECT_EQ(idItems[i].page, statusItems[i].page);
    EXPECT_EQ(idItems[i].top, statusItems[i].top);
    rows << idItems[i].text + u'|' + statusItems[i].text;
  }
  EXPECT_EQ(rows, SqliteRows(dbFile, QStringLiteral("SELECT order_id, status FROM orders ORDER BY "
                                                    "1 LIMIT %1")
                                         .arg(idItems.size())));
  const int pages = report->PreparedPages->Count();
  EXPECT_EQ(Texts(items, QStringLiteral("Head")).size(), pages);
  EXPECT_EQ(Texts(items, QStringLiteral("Foot")).size(), pages);
}

}  // namespace
}  // namespace quarnel::test
