// Lists over the sample database: the rows and their order equal what sqlite3 prints, page
// breaks fall where the band heights say, page headers and footers come on every page.
#include "engine/tests/build/build/build_test_support.h"

namespace quarnel::test {
namespace {

class ListBuild : public BuildTest {
 protected:
  // Header 30, data rows of 18, footer 20 with the page number.
  void MakeList(const QString& sql) {
    AddQuery(QStringLiteral("Q"), QStringLiteral("DS"), sql);
    page = AddPage();
    header = AddBand(page, btPageHeader, QStringLiteral("PageHeader1"), 20, 30);
    header->Flags = bfOnFirstPage;
    AddMemo(page, QStringLiteral("Head"), 20, 25, 300, 18, QStringLiteral("Клиенты"));
    data =
        AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 18, QStringLiteral("DS"));
    AddMemo(page, QStringLiteral("Row"), 30, 100, 600, 18,
            QStringLiteral("[Q.customer_id]|[Q.name]|[Q.city]"));
    footer = AddBand(page, btPageFooter, QStringLiteral("PageFooter1"), 300, 20);
    footer->Flags = bfOnFirstPage | bfOnLastPage;
    AddMemo(page, QStringLiteral("Foot"), 400, 302, 100, 16, QStringLiteral("Стр. [PAGE#]"));
    pageHeight = page->PageGeometry.PageHeight;
  }

  // The build reads the report back from its saved copy: design objects are new afterwards.
  int pageHeight = 0;
  TjqPage* page = nullptr;
  TjqBandView* header = nullptr;
  TjqBandView* data = nullptr;
  TjqBandView* footer = nullptr;
};

TEST_F(ListBuild, RowsEqualSqliteAndBreakWhereTheHeightsSay) {
  const QString sql = QStringLiteral(
      "SELECT customer_id, name, city FROM customers ORDER BY city, customer_id "
      "LIMIT 150");
  MakeList(sql);
  ASSERT_TRUE(report->PrepareReport());
  const std::vector<Printed> items = Decode();

  EXPECT_EQ(Texts(items, QStringLiteral("Row")), SqliteRows(dbFile, sql));

  // Rows start below the header; the footer is subtracted from the usable height.
  const int bottomY = pageHeight - 20 - 20;
  const int firstRowTop = 20 + 30;
  const int perPage = (bottomY - firstRowTop) / 18;
  const int pages = (150 + perPage - 1) / perPage;
  ASSERT_EQ(report->PreparedPages->Count(), pages);
  const std::vector<Printed> rows = Named(items, QStringLiteral("Row"));
  for (int i = 0; i < int(rows.size()); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].page, i / perPage);
    EXPECT_EQ(rows[i].top, firstRowTop + (i % perPage) * 18);
    EXPECT_EQ(rows[i].left, 30);
    EXPECT_EQ(rows[i].width, 600);
    EXPECT_EQ(rows[i].height, 18);
  }
  const std::vector<Printed> heads = Named(items, QStringLiteral("Head"));
  const std::vector<Printed> foots = Named(items, QStringLiteral("Foot"));
  ASSERT_EQ(int(heads.size()), pages);
  ASSERT_EQ(int(foots.size()), pages);
  for (int p = 0; p < pages; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(heads[p],
              (Printed{p, QStringLiteral("Head"), 20, 25, 300, 18, QStringLiteral("Клиенты")}));
    EXPECT_EQ(foots[p], (Printed{p, QStringLiteral("Foot"), 400, bottomY + 2, 100, 16,
                                 QStringLiteral("Стр. %1").arg(p + 1)}));
  }
}

TEST_F(ListBuild, ScriptChangesAreUndoneAfterTheBuild) {
  MakeList(QStringLiteral("SELECT customer_id, name, city FROM customers LIMIT 3"));
  data->Script.SetText(QStringLiteral("begin Row.Memo := 'x'; PageFooter1.Visible := False end"));
  ASSERT_TRUE(report->PrepareReport());
  const std::vector<Printed> items = Decode();
  EXPECT_EQ(Texts(items, QStringLiteral("Row")), (QStringList{"x", "x", "x"}));
  EXPECT_TRUE(Named(items, QStringLiteral("Foot")).empty());
  // The report was read back from its saved copy: new objects with the design values.
  TjqView* row = report->FindObject(QStringLiteral("Row"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Memo.Text(), QStringLiteral("[Q.customer_id]|[Q.name]|[Q.city]\r\n"));
  EXPECT_EQ(row->Top, 100);
  EXPECT_EQ(row->OwnerBand, nullptr);
  TjqView* foot = report->FindObject(QStringLiteral("PageFooter1"));
  ASSERT_NE(foot, nullptr);
  EXPECT_TRUE(foot->Visible);
  EXPECT_EQ(jqDocMode, 0);
}

// A field named in a memo is looked up quickly once it was found; its value must still follow
// a data set that a handler closes, opens again with other columns, or leaves closed.
TEST_F(ListBuild, FieldValuesFollowADataSetOpenedAgainDuringTheBuild) {
  MakeList(
      QStringLiteral("SELECT customer_id, name, city FROM customers ORDER BY customer_id "
                     "LIMIT 8"));
  TQuery* q = dynamic_cast<TQuery*>(owner.FindComponent(QStringLiteral("Q")));
  ASSERT_NE(q, nullptr);
  TQuery* other =
      AddQuery(QStringLiteral("Q2"), QStringLiteral("DS2"), QStringLiteral("SELECT 0 AS v"));
  dynamic_cast<TjqMemoView*>(page->FindObject(QStringLiteral("Row")))
      ->Memo.SetText(QStringLiteral("[Q.customer_id]:[Q2.v]"));
  report->OnBeforePrint = [&](TStrings&, TjqView* view) {
    if (view->Name != QStringLiteral("Row")) return;
    const int id = q->FindField(QStringLiteral("customer_id"))->AsInteger();
    other->Close();
    // The columns change places from row to row.
    other->SetSQL(id % 2 ? QStringLiteral("SELECT %1 AS v, 'x' AS w").arg(id * 10)
                         : QStringLiteral("SELECT 'y' AS w, %1 AS v").arg(id * 10));
    if (id % 3 == 0) other->Open();  // else the memo's reference opens it
  };
  ASSERT_TRUE(report->PrepareReport());
  QStringList expected;
  for (const QString& row :
       SqliteRows(dbFile,
                  QStringLiteral("SELECT customer_id FROM customers ORDER BY customer_id LIMIT 8")))
    expected << row + u':' + QString::number(row.toInt() * 10);
  EXPECT_EQ(Texts(Decode(), QStringLiteral("Row")), expected);
}

// A memo naming a text column alone shows the column as its blob; the column is found again
// each row, and must still be found when a handler reopens its data set with the columns in
// other places.
TEST_F(ListBuild, BlobMemoFollowsItsColumnToOtherPlaces) {
  MakeList(
      QStringLiteral("SELECT customer_id, name, city FROM customers ORDER BY customer_id "
                     "LIMIT 8"));
  TQuery* q = dynamic_cast<TQuery*>(owner.FindComponent(QStringLiteral("Q")));
  ASSERT_NE(q, nullptr);
  TQuery* other = AddQuery(QStringLiteral("Q2"), QStringLiteral("DS2"),
                           QStringLiteral("SELECT notes FROM customers LIMIT 1"));
  AddMemo(page, QStringLiteral("Note"), 640, 100, 100, 18, QStringLiteral("[Q2.notes]"));
  report->OnBeforePrint = [&](TStrings&, TjqView* view) {
    if (view->Name != QStringLiteral("Row")) return;
    const int id = q->FindField(QStringLiteral("customer_id"))->AsInteger();
    other->Close();
    other->SetSQL(
        (id % 2 ? QStringLiteral("SELECT notes, customer_id FROM customers WHERE customer_id = %1")
                : QStringLiteral("SELECT customer_id, name, notes FROM customers "
                                 "WHERE customer_id = %1"))
            .arg(id));
    other->Open();
  };
  ASSERT_TRUE(report->PrepareReport());
  EXPECT_EQ(Texts(Decode(), QStringLiteral("Note")),
            SqliteRows(dbFile,
                       QStringLiteral("SELECT notes FROM customers ORDER BY customer_id LIMIT 8")));
}

// A memo naming a text column alone shows the column's text as it is, blanks too (an expanded
// value of blanks would show nothing), whether or not a before-print handler is set.
class BlobMemoText : public ListBuild, public ::testing::WithParamInterface<bool> {};

TEST_P(BlobMemoText, KeptAsTheColumnHoldsIt) {
  MakeList(
      QStringLiteral("SELECT id AS customer_id, body AS name, '' AS city FROM pads "
                     "ORDER BY id"));
  SqliteRows(dbFile, QStringLiteral("CREATE TABLE pads (id INTEGER PRIMARY KEY, body TEXT); "
                                    "INSERT INTO pads VALUES (1, 'x'), (2, '   '), (3, 'два  ');"));
  AddMemo(page, QStringLiteral("Note"), 640, 100, 100, 18, QStringLiteral("[Q.name]"));
  int calls = 0;
  if (GetParam()) report->OnBeforePrint = [&](TStrings&, TjqView*) { ++calls; };
  ASSERT_TRUE(report->PrepareReport());
  EXPECT_EQ(Texts(Decode(), QStringLiteral("Note")),
            QStringList({QStringLiteral("x"), QStringLiteral("   "), QStringLiteral("два  ")}));
  EXPECT_EQ(calls > 0, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Handler, BlobMemoText, ::testing::Bool());

}  // namespace
}  // namespace quarnel::test
