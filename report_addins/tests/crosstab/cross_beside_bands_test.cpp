// A cross-tab in the report title of a page that has data bands of its own: the table prints in
// the title, once, before the month rows and their details; the summary's totals count the
// month rows only, with or without a chart in the details and a sub-report beside them.
#include <QDir>
#include <algorithm>

#include "engine/preview/text_search.h"
#include "engine/views/memo_view.h"
#include "platform/db/bde/query.h"
#include "platform/db/dataset.h"
#include "report_addins/chart/chart_view.h"
#include "report_addins/crosstab/cross_view.h"
#include "report_addins/tests/addins_fixture.h"
#include "report_addins/tests/crosstab/printed_table.h"

namespace quarnel::test {
namespace {

const QString kMonthsSql = QStringLiteral(
    "SELECT strftime('%m', order_date) AS m, sum(total) AS total FROM orders "
    "WHERE order_id < 1100 GROUP BY 1 ORDER BY 1");
const QString kStatusesSql = QStringLiteral(
    "SELECT status, sum(total) AS st FROM orders WHERE order_id < 1100 AND "
    "strftime('%m', order_date) = :m GROUP BY 1 ORDER BY 1");

struct Layout {
  const char* name;
  bool cross, detail, chart, subReport;
  // The summary's total and sub-report stand at the page's left margin, as the designer puts
  // them, within the width of the table's captions.
  bool atMargin = false;
  // What the sub-report's page holds beside its rows.
  enum { kRows, kTable, kChart } subHolds = kRows;
};

class CrossBesideBands : public AddInsTest {
 protected:
  QString database_;

  TQuery* AddQuery(const QString& name, const QString& sql) {
    auto* query = new TQuery(&owner_);
    query->SetName(name);
    query->SetDatabaseName(database_);
    query->SetSQL(sql);
    auto* ds = new TjqDBDataSet(&owner_);
    ds->SetName(name + QStringLiteral("DS"));
    ds->SetDataSet(query);
    return query;
  }

  TjqBandView* AddBand(TjqPage& page, int type, const QString& name, int top, int height,
                       const QString& source = QString()) {
    auto band = std::make_unique<TjqBandView>();
    band->Name = name;
    band->SetBandType(type);
    band->SetBounds(0, top, 700, height);
    band->Flags = 0;
    band->FormatStr = source;
    TjqBandView* result = band.get();
    page.Add(std::move(band));
    return result;
  }

  TjqMemoView* AddMemo(TjqPage& page, const QString& name, int left, int top, const QString& text) {
    auto memo = std::make_unique<TjqMemoView>();
    memo->Name = name;
    memo->SetBounds(left, top, 200, 16);
    memo->Memo.SetText(text);
    TjqMemoView* result = memo.get();
    page.Add(std::move(memo));
    return result;
  }

  // The shop's sales report: the cross-tab of sales by customer and status in the title, a row
  // per month with its statuses below it, the totals and a sub-report in the summary.
  void BuildSales(const Layout& layout) {
    // The data sets of the build before go.
    for (const char* name : {"Products", "ProductsDS", "Months", "MonthsDS", "Statuses",
                             "StatusesDS", "Best", "BestDS", "MonthsLink"})
      delete owner_.FindComponent(QString::fromLatin1(name));
    TjqReport& report = NewReport();
    if (database_.isEmpty()) {
      UseSampleProducts(kSalesSql);
      database_ = QDir(scratchDir()).filePath(QStringLiteral("sample.db"));
    } else {
      UseQuery(database_, kSalesSql);
    }
    TQuery* months = AddQuery(QStringLiteral("Months"), kMonthsSql);
    TQuery* statuses = AddQuery(QStringLiteral("Statuses"), kStatusesSql);
    auto* link = new TDataSource(&owner_);
    link->SetName(QStringLiteral("MonthsLink"));
    link->SetDataSet(months);
    statuses->SetDataSource(link);
    AddQuery(QStringLiteral("Best"), QStringLiteral("SELECT customer_id, sum(total) AS s FROM "
                                                    "orders GROUP BY 1 ORDER BY 2 DESC LIMIT 10"));

    TjqPage& page = Page();
    AddBand(page, btReportTitle, QStringLiteral("ReportTitle1"), 0, 40);
    AddMemo(page, QStringLiteral("Caption1"), 20, 2, QStringLiteral("Продажи"));
    if (layout.cross)
      Place(std::make_unique<TjqCrossView>(), QStringLiteral("Cross1"), 300, 10, 348, 94)
          ->Memo.SetText(QStringLiteral("ProductsDS\r\nname+;\r\nstatus+;\r\ntotal+;"));
    AddBand(page, btMasterData, QStringLiteral("MasterData1"), 120, 20, QStringLiteral("MonthsDS"));
    AddMemo(page, QStringLiteral("Month"), 20, 122, QStringLiteral("[Months.m]"));
    AddMemo(page, QStringLiteral("MonthTotal"), 240, 122, QStringLiteral("[Months.total]"));
    if (layout.detail) {
      AddBand(page, btDetailData, QStringLiteral("DetailData1"), 160, layout.chart ? 130 : 20,
              QStringLiteral("StatusesDS"));
      AddMemo(page, QStringLiteral("Status"), 20, 162, QStringLiteral("[Statuses.status]"));
      AddMemo(page, QStringLiteral("StatusTotal"), 240, 162, QStringLiteral("[Statuses.st]"));
      if (layout.chart) {
        auto* chart =
            Place(std::make_unique<TjqChartView>(), QStringLiteral("Chart1"), 460, 162, 200, 120);
        chart->LegendObject = QStringLiteral("Status");
        chart->ValueObject = QStringLiteral("StatusTotal");
      }
    }
    AddBand(page, btReportSummary, QStringLiteral("ReportSummary1"), 320, 60);
    const int left = layout.atMargin ? page.LeftMargin() : 20;
    AddMemo(page, QStringLiteral("GrandTotal"), left, 322,
            QStringLiteral("[SUM([Months.total])]|[SUM([Months.total], MasterData1)]|"
                           "[COUNT(MasterData1)]"));
    if (layout.subReport) {
      auto sub = std::make_unique<TjqSubReportView>();
      sub->PageIndex = report.Pages->Add();
      Place(std::move(sub), QStringLiteral("SubReport1"), left, 345, layout.atMargin ? 40 : 300,
            16);
      TjqPage& best = *report.Pages->Pages(1);
      const int rowsTop = layout.subHolds == Layout::kTable ? 120 : 20;
      AddBand(best, btMasterData, QStringLiteral("BestData"), rowsTop,
              layout.subHolds == Layout::kChart ? 90 : 16, QStringLiteral("BestDS"));
      AddMemo(best, QStringLiteral("BestSum"), 20, rowsTop, QStringLiteral("[Best.s]"));
      if (layout.subHolds == Layout::kTable) {
        AddBand(best, btReportTitle, QStringLiteral("BestTitle"), 0, 40);
        auto cross = std::make_unique<TjqCrossView>();
        cross->Name = QStringLiteral("Cross2");
        cross->SetBounds(300, 10, 348, 94);
        cross->Memo.SetText(QStringLiteral("ProductsDS\r\nname+;\r\nstatus+;\r\ntotal+;"));
        best.Add(std::move(cross));
      } else if (layout.subHolds == Layout::kChart) {
        auto chart = std::make_unique<TjqChartView>();
        chart->Name = QStringLiteral("Chart2");
        chart->SetBounds(240, rowsTop + 2, 200, 80);
        chart->LegendObject = QStringLiteral("BestSum");
        chart->ValueObject = QStringLiteral("BestSum");
        best.Add(std::move(chart));
      }
    }
    ASSERT_TRUE(report.PrepareReport()) << jqLoadErrorMessage.toStdString();
  }

  struct Item {
    int page, left, top;
    QString name, text;
  };
  // Every printed object in the order of the pages and, on a page, of the stream.
  std::vector<Item> Printed() {
    std::vector<Item> items;
    for (int p = 0; p < report_->PreparedPages->Count(); ++p)
      for (TjqView* v : PreparedObjects(p)) items.push_back({p, v->Left, v->Top, v->Name, v->Memo.Text()});
    return items;
  }
};

const Layout kLayouts[] = {
    {"month rows alone", false, false, false, false},
    {"cross-tab in the title", true, false, false, false},
    {"cross-tab and details", true, true, false, false},
    {"cross-tab, details and a chart", true, true, true, false},
    {"cross-tab and a sub-report in the summary", true, false, false, true},
    {"everything", true, true, true, true},
    {"a sub-report at the margin", true, false, false, true, true},
    {"everything at the margin", true, true, true, true, true},
    {"a table on the sub-report's page", true, false, false, true, true, Layout::kTable},
    {"a chart in the sub-report's rows", true, false, false, true, true, Layout::kChart},
};

TEST_F(CrossBesideBands, SummaryTotalsCountTheMonthRowsOnly) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    ASSERT_NO_FATAL_FAILURE(BuildSales(layout));
    const auto want =
        SqliteRows(database_, QStringLiteral("SELECT sum(total), sum(total), count(*) FROM (") +
                                  kMonthsSql + u')')[0];
    QStringList totals;
    for (const Item& item : Printed())
      if (item.name == u"GrandTotal") totals << item.text.trimmed();
    ASSERT_EQ(totals.size(), 1);
    const QStringList got = totals[0].split(u'|');
    ASSERT_EQ(got.size(), 3) << totals[0].toStdString();
    EXPECT_NEAR(StrToFloat(got[0]), want[0].toDouble(), 0.006) << "without the band";
    EXPECT_NEAR(StrToFloat(got[1]), want[1].toDouble(), 0.006) << "naming MasterData1";
    EXPECT_EQ(got[2], want[2]);
  }
}

// The sub-report beside the totals prints its rows, and never its own box, whatever stands
// within the width of the table's captions.
TEST_F(CrossBesideBands, SubReportInTheSummaryPrintsItsRowsOnly) {
  for (const Layout& layout : kLayouts) {
    if (!layout.subReport) continue;
    SCOPED_TRACE(layout.name);
    ASSERT_NO_FATAL_FAILURE(BuildSales(layout));
    QStringList best;
    for (const Item& item : Printed()) {
      EXPECT_NE(item.name, QStringLiteral("SubReport1")) << "the sub-report's box printed on page " << item.page;
      if (item.name == u"BestSum") best << item.text.trimmed();
    }
    const auto want = SqliteRows(
        database_,
        QStringLiteral("SELECT sum(total) FROM orders GROUP BY customer_id ORDER BY 1 DESC LIMIT 10"));
    ASSERT_EQ(best.size(), qsizetype(want.size()));
    for (size_t i = 0; i < want.size(); ++i)
      EXPECT_NEAR(StrToFloat(best[qsizetype(i)]), want[i][0].toDouble(), 0.006) << i;
    TjqTextSearch search;
    search.Start(QStringLiteral("SubReport1"), false, true, 1);
    EXPECT_FALSE(search.FindNext(*report_->PreparedPages));
    // The search marks each row inside the object that printed it.
    for (const Item& item : Printed()) {
      if (item.name != u"BestSum") continue;
      SCOPED_TRACE(item.text.toStdString());
      TjqTextSearch row;
      row.Start(item.text.trimmed(), true, true, 1);
      bool found = false;
      while (!found && row.FindNext(*report_->PreparedPages))
        found = row.SearchPage == item.page && row.HitBounds.Top >= item.top &&
                row.HitBounds.Top < item.top + 16;
      ASSERT_TRUE(found);
      EXPECT_GE(row.HitBounds.Left, item.left);
      EXPECT_LE(row.HitBounds.Right, item.left + 200);
      EXPECT_LE(row.HitBounds.Bottom, item.top + 16);
    }
    if (layout.subHolds == Layout::kTable) {
      int cells = 0;
      for (int p = 0; p < report_->PreparedPages->Count(); ++p) {
        const auto grid = PrintedCross(*report_, p, QStringLiteral("Cross2"));
        if (!grid.empty()) cells += CheckSalesTable(grid, database_);
      }
      EXPECT_EQ(cells, 6 * 6) << "the sub-report's table, printed once";
    }
  }
}

TEST_F(CrossBesideBands, TablePrintsInTheTitleOnceBeforeTheRows) {
  for (const Layout& layout : kLayouts) {
    if (!layout.cross) continue;
    SCOPED_TRACE(layout.name);
    ASSERT_NO_FATAL_FAILURE(BuildSales(layout));
    const std::vector<Item> items = Printed();
    auto isCross = [](const Item& i) {
      return i.name.startsWith(u"CrossMemo") && i.name.endsWith(u"Cross1");
    };
    const auto firstRow =
        std::find_if(items.begin(), items.end(), [](const Item& i) { return i.name == u"Month"; });
    ASSERT_NE(firstRow, items.end());
    // Every cell of the table is printed before the first month, on the first page, below the
    // title's caption.
    EXPECT_TRUE(std::none_of(firstRow, items.end(), isCross))
        << "a cross-tab cell after the first month row";
    int crossBottom = 0;
    for (auto it = items.begin(); it != firstRow; ++it)
      if (isCross(*it)) {
        EXPECT_EQ(it->page, 0);
        crossBottom = std::max(crossBottom, it->top);
      }
    EXPECT_GT(firstRow->top, crossBottom) << "the first month over the table";
    EXPECT_EQ(CheckSalesTable(PrintedCross(*report_, 0, QStringLiteral("Cross1")), database_),
              6 * 6);

    // Twelve months, each followed by its own statuses only.
    const auto months = SqliteRows(database_, kMonthsSql);
    QStringList printedMonths, printedStatuses, expectedStatuses;
    for (const Item& item : items) {
      if (item.name == u"Month") printedMonths << item.text.trimmed();
      if (item.name == u"Status") printedStatuses << item.text.trimmed();
    }
    ASSERT_EQ(printedMonths.size(), qsizetype(months.size()));
    for (const auto& month : months) {
      if (!layout.detail) break;
      QString sql = kStatusesSql;
      sql.replace(QStringLiteral(":m"), u'\'' + month[0] + u'\'');
      for (const auto& row : SqliteRows(database_, sql)) expectedStatuses << row[0];
    }
    EXPECT_EQ(printedStatuses, expectedStatuses);
  }
}

}  // namespace
}  // namespace quarnel::test
