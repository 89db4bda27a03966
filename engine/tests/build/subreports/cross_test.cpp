// Cross bands: a pivot of quantities by category and month equals the sqlite3 pivot query;
// columns past the right margin continue on a further page at the same height, and the rows
// after them go on where their row started.
#include "engine/tests/build/subreports/subreports_fixture.h"

namespace quarnel::test {
namespace {

class CrossBuild : public SubReportsTest {
 protected:
  std::vector<Printed> BuildPivot(const QString& categorySql, bool repeatHeader = false);

  static constexpr int stripWidth = 100;
  int leftMargin = 0;
  int right = 0;
};

const QString kMonthly = QStringLiteral(
    "SELECT strftime('%m', o.order_date) AS m, SUM(l.quantity) AS q FROM order_lines l JOIN "
    "orders o ON o.order_id = l.order_id JOIN products p ON p.product_id = l.product_id WHERE "
    "o.order_date LIKE '2022%' AND p.category = %1 GROUP BY m ORDER BY m");

// Rows of categories with a strip per month of 2022 holding the quantity, a row total strip and
// a master footer with the column totals.
std::vector<Printed> CrossBuild::BuildPivot(const QString& categorySql, bool repeatHeader) {
  TQuery* categories =
      AddQuery(QStringLiteral("Categories"), QStringLiteral("CategoriesDS"), categorySql);
  TQuery* monthly =
      AddQuery(QStringLiteral("Monthly"), QStringLiteral("MonthlyDS"), kMonthly.arg(":category"));
  LinkDetail(categories, monthly);

  TjqPage* page = AddPage();
  // The build reads the report back from its saved copy: the page is new afterwards.
  leftMargin = page->LeftMargin();
  right = page->RightMargin();
  TjqBandView* header = AddStrip(page, btCrossHeader, QStringLiteral("CrossHeader1"), 20, 150);
  if (repeatHeader) header->Flags = bfRepeatHeader;
  // Each row names its cross data set, so that it opens after the categories it follows.
  AddStrip(page, btCrossData, QStringLiteral("CrossData1"), 170, stripWidth,
           QStringLiteral("MasterData1=MonthlyDS;MasterFooter1=MonthlyDS;"));
  AddStrip(page, btCrossFooter, QStringLiteral("CrossFooter1"), 270, 120);
  AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 20,
          QStringLiteral("CategoriesDS"));
  AddMemo(page, QStringLiteral("Category"), 20, 100, 140, 16,
          QStringLiteral("[Categories.category]"));
  AddMemo(page, QStringLiteral("Cell"), 170, 100, 90, 16,
          QStringLiteral("[Categories.category]|[Monthly.m]|[Monthly.q]"));
  AddMemo(page, QStringLiteral("RowTotal"), 270, 100, 110, 16,
          QStringLiteral("[Categories.category]|[SUM([Monthly.q])]"));
  AddBand(page, btMasterFooter, QStringLiteral("MasterFooter1"), 200, 20);
  AddMemo(page, QStringLiteral("ColumnTotal"), 170, 200, 90, 16,
          QStringLiteral("[COLUMN#]|[SUM([Monthly.q])]"));

  if (!report->PrepareReport()) {
    ADD_FAILURE() << LastMessage().toStdString();
    return {};
  }
  return Decode();
}

TEST_F(CrossBuild, PivotMatchesSqliteAcrossPages) {
  const std::vector<Printed> items = BuildPivot(
      QStringLiteral("SELECT DISTINCT category FROM products WHERE category IS NOT NULL ORDER "
                     "BY category"));

  const QString pivot = QStringLiteral(
      "SELECT p.category, strftime('%m', o.order_date), SUM(l.quantity) FROM order_lines l JOIN "
      "orders o ON o.order_id = l.order_id JOIN products p ON p.product_id = l.product_id WHERE "
      "o.order_date LIKE '2022%' AND p.category IS NOT NULL GROUP BY 1, 2 ORDER BY 1, 2");
  // Rows whose columns ran over pages are printed page by page: compare in order of the rows.
  QStringList cellTexts = Texts(items, QStringLiteral("Cell"));
  cellTexts.sort();
  EXPECT_EQ(cellTexts, SqliteRows(dbFile, pivot));
  EXPECT_EQ(Texts(items, QStringLiteral("RowTotal")),
            SqliteRows(dbFile,
                       QStringLiteral("SELECT p.category, SUM(l.quantity) FROM order_lines l JOIN "
                                      "orders o ON o.order_id = l.order_id JOIN products p ON "
                                      "p.product_id = l.product_id WHERE o.order_date LIKE '2022%' "
                                      "AND p.category IS NOT NULL GROUP BY 1 ORDER BY 1")));
  // The footer after the rows totals each column over every category.
  EXPECT_EQ(Texts(items, QStringLiteral("ColumnTotal")),
            SqliteRows(dbFile,
                       QStringLiteral("SELECT CAST(strftime('%m', o.order_date) AS INTEGER), "
                                      "SUM(l.quantity) FROM order_lines l JOIN orders o ON "
                                      "o.order_id = l.order_id JOIN products p ON p.product_id = "
                                      "l.product_id WHERE o.order_date LIKE '2022%' AND p.category "
                                      "IS NOT NULL GROUP BY 1 ORDER BY 1")));

  // Placement: the columns that fit go right of the row label, the rest continue at the left
  // margin of the following pages at the row's height; so does the row total after them.
  const std::vector<Printed> labels = Named(items, QStringLiteral("Category"));
  const std::vector<Printed> cells = Named(items, QStringLiteral("Cell"));
  const std::vector<Printed> totals = Named(items, QStringLiteral("RowTotal"));
  ASSERT_EQ(labels.size(), totals.size());
  int pages = 0;
  for (size_t row = 0; row < labels.size(); ++row) {
    const Printed& label = labels[row];
    SCOPED_TRACE(label.text.toStdString());
    EXPECT_EQ(label.page, 0);
    int column = 0, expectPage = 0, x = 170;
    for (const Printed& cell : cells) {
      if (!cell.text.startsWith(label.text + u'|')) continue;
      if (x + stripWidth > right) {
        ++expectPage;
        x = leftMargin;
      }
      EXPECT_EQ(cell.page, expectPage) << column;
      EXPECT_EQ(cell.left, x) << column;
      EXPECT_EQ(cell.top, label.top) << column;
      x += stripWidth;
      ++column;
    }
    EXPECT_EQ(column, 12);
    if (x + 120 > right) {
      ++expectPage;
      x = leftMargin;
    }
    EXPECT_EQ(totals[row].page, expectPage);
    EXPECT_EQ(totals[row].left, x);
    EXPECT_EQ(totals[row].top, label.top);
    pages = std::max(pages, expectPage + 1);
  }
  EXPECT_GE(pages, 2);
  EXPECT_EQ(report->PreparedPages->Count(), pages);
  // Rows follow each other on the first page.
  for (size_t i = 1; i < labels.size(); ++i) EXPECT_EQ(labels[i].top, labels[i - 1].top + 20);
}

TEST_F(CrossBuild, FooterAfterAnEmptyLastRowGetsTheLongestRowsColumns) {
  // The last category has no sales: its row has no cells, and the footer's cross data set is
  // empty when the footer prints.
  const std::vector<Printed> items = BuildPivot(
      QStringLiteral("SELECT category FROM (SELECT DISTINCT category FROM products WHERE "
                     "category IS NOT NULL UNION SELECT 'Яблоки') ORDER BY category"));
  const QStringList totals = Texts(items, QStringLiteral("RowTotal"));
  EXPECT_TRUE(totals.contains(QStringLiteral("Яблоки|0")));
  EXPECT_EQ(Texts(items, QStringLiteral("Cell")).filter(QStringLiteral("Яблоки")).size(), 0);
  QStringList columns;
  for (const QString& t : Texts(items, QStringLiteral("ColumnTotal")))
    columns << t.section(u'|', 0, 0);
  EXPECT_EQ(columns, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
}

TEST_F(CrossBuild, RepeatedCrossHeaderStartsEveryContinuedRow) {
  const std::vector<Printed> items = BuildPivot(
      QStringLiteral("SELECT DISTINCT category FROM products WHERE category IS NOT NULL ORDER "
                     "BY category"),
      true);
  const std::vector<Printed> labels = Named(items, QStringLiteral("Category"));
  const std::vector<Printed> cells = Named(items, QStringLiteral("Cell"));
  ASSERT_FALSE(labels.empty());
  for (const Printed& label : labels) {
    if (label.page == 0) continue;
    SCOPED_TRACE(label.text.toStdString());
    EXPECT_EQ(label.left, leftMargin);
    // The first cell of the continued row follows the repeated header.
    const auto first = std::find_if(cells.begin(), cells.end(), [&](const Printed& c) {
      return c.page == label.page && c.top == label.top;
    });
    ASSERT_NE(first, cells.end());
    EXPECT_EQ(first->left, leftMargin + 150);
    EXPECT_TRUE(first->text.startsWith(label.text + u'|'));
  }
  // Every row has its header again on the following page.
  EXPECT_EQ(
      std::count_if(labels.begin(), labels.end(), [](const Printed& p) { return p.page == 1; }),
      std::count_if(labels.begin(), labels.end(), [](const Printed& p) { return p.page == 0; }));
}

}  // namespace
}  // namespace quarnel::test
