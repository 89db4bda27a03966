// The cross-tab table: key order, base cells, subtotals and grand totals, averages at the
// intersections, header captions and frame bits, over real SQLite data sets.
#include "report_addins/crosstab/cross.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/scoped_value.h"
#include "platform/db/bde/database.h"
#include "platform/db/bde/query.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "report_addins/tests/addins_fixture.h"
#include "tests/common/prompt_bound.h"

namespace quarnel::test {
namespace {

class CrossTest : public AddInsTest {
 protected:
  // A query over table t (a TEXT, b TEXT, c TEXT, v REAL, d DATE) filled by rows, which is
  // the VALUES list of an INSERT.
  TQuery* Table(const QString& rows) {
    const QString file = QDir(scratchDir()).filePath(QStringLiteral("cross%1.db").arg(++files_));
    QString sql = QStringLiteral("CREATE TABLE t (a TEXT, b TEXT, c TEXT, v REAL, n INTEGER);");
    if (!rows.isEmpty()) sql += QStringLiteral("INSERT INTO t VALUES ") + rows + u';';
    CreateDatabaseFromScript(file, sql);
    auto* query = new TQuery(&owner_);
    query->SetDatabaseName(file);
    query->SetSQL(QStringLiteral("SELECT * FROM t"));
    return query;
  }
  int files_ = 0;
};

QString Hdr(int q) { return QString(QChar(q)); }

TEST(CrossKeyOrder, PropertiesTheBuildReliesOn) {
  struct Case {
    const char* name;
    QString less, greater;
  } cases[] = {
      {"control keys by code", Hdr(0), Hdr(1)},
      {"control key before blanks", Hdr(3), QStringLiteral(" ")},
      {"control key before punctuation", Hdr(2), QStringLiteral(";x")},
      {"prefix first", QStringLiteral("A"), QStringLiteral("A;x")},
      {"semicolon before plus", QStringLiteral("A;x"), QStringLiteral("A+;+")},
      {"subtotal before next group", QStringLiteral("A+;+"), QStringLiteral("B;a")},
      {"grand key after its prefix", QStringLiteral("B+;+"), QStringLiteral("B+;++")},
      {"punctuation before digits", QStringLiteral("A;!"), QStringLiteral("A;0")},
      {"digits before letters", QStringLiteral("A;9"), QStringLiteral("A;a")},
      {"blank-padded numbers", QStringLiteral("   3,000000"), QStringLiteral("  10,000000")},
      {"collation otherwise", QStringLiteral("apple"), QStringLiteral("Banana")},
      {"cyrillic after latin", QStringLiteral("zebra"), QStringLiteral("арбуз")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_LT(jqCrossKeyCompare(c.less, c.greater), 0);
    EXPECT_GT(jqCrossKeyCompare(c.greater, c.less), 0);
  }
  EXPECT_EQ(jqCrossKeyCompare(QStringLiteral("Abc;x"), QStringLiteral("aBC;X")), 0);
  EXPECT_NE(jqCrossKeyCompare(QStringLiteral("A;x"), QStringLiteral("A+x")), 0);
}

struct CellCheck {
  QString row, column;
  int index;
  Variant value;  // Null when the cell must be Null
};

struct ComputeCase {
  const char* name;
  QString rows;  // VALUES of table t (a, b, c, v, n)
  QString rowFields, columnFields, cellFields;
  QStringList rowKeys;     // data rows in order (header rows excluded)
  QStringList columnKeys;  // data columns in order (header columns excluded)
  std::vector<CellCheck> cells;
};

TEST_F(CrossTest, ComputationTable) {
  const Variant null = Variant::Null();
  const ComputeCase cases[] = {
      {"subtotal and grand total",
       "('x','p','c',3,0),('x','q','c',4,0)",
       "a+;b;",
       "c;",
       "v+;",
       {"x;p", "x;q", "x+;+", "x+;++"},
       {"c", "c+"},
       {{"x;p", "c", 0, 3},
        {"x;q", "c", 0, 4},
        {"x+;+", "c", 0, 7},
        {"x+;++", "c", 0, 7},
        {"x;p", "c+", 0, 3},
        {"x;q", "c+", 0, 4},
        {"x+;++", "c+", 0, 7}}},
      {"two groups with subtotals",
       "('A','x','c',1,0),('A','y','d',2,0),('B','z','c',5,0)",
       "a+;b",
       "c",
       "v+sum",
       {"A;x", "A;y", "A+;+", "B;z", "B+;+", "B+;++"},
       {"c", "d", "d+"},
       {{"A+;+", "c", 0, 1},
        {"A+;+", "d", 0, 2},
        {"A+;+", "d+", 0, 3},
        {"B+;+", "c", 0, 5},
        {"B+;++", "c", 0, 6},
        {"B+;++", "d+", 0, 8},
        {"B;z", "d", 0, null}}},
      {"base min keeps the smallest",
       "('x','p','c',2,0),('x','p','c',5,0)",
       "a",
       "c",
       "v+min;v+max;",
       {"x", "x+"},
       {"c", "c+"},
       {{"x", "c", 0, 2}, {"x", "c", 1, 5}, {"x+", "c+", 0, 2}, {"x+", "c+", 1, 5}}},
      {"sum and count skip Null",
       "('x','p','c',3,0),('x','p','c',NULL,0),('x','p','c',4,0)",
       "a",
       "c",
       "v+;v+count;v+avg;v",
       {"x", "x+"},
       {"c", "c+"},
       {{"x", "c", 0, 7},
        {"x", "c", 1, 2},
        {"x", "c", 2, 3.5},
        {"x", "c", 3, 4},
        {"x+", "c+", 0, 7},
        {"x+", "c+", 3, 0}}},
      {"all Null stays Null",
       "('x','p','c',NULL,0),('x','p','c',NULL,0)",
       "a",
       "c",
       "v+;v+min;v+avg;v+count",
       {"x", "x+"},
       {"c", "c+"},
       {{"x", "c", 0, null},
        {"x", "c", 1, null},
        {"x", "c", 2, null},
        {"x", "c", 3, 0},
        {"x+", "c+", 2, null}}},
      {"no function: base sum, totals 0",
       "('x','p','c',3,0),('x','p','c',4,0)",
       "a",
       "c",
       "v",
       {"x", "x+"},
       {"c", "c+"},
       {{"x", "c", 0, 7}, {"x+", "c", 0, 0}, {"x", "c+", 0, 0}}},
      {"avg of base cells and at intersections",
       "('A','x','c',2,0),('A','y','c',NULL,0),('A','z','c',4,0),('A','x','d',9,0)",
       "a+;b",
       "c",
       "v+avg",
       {"A;x", "A;y", "A;z", "A+;+", "A+;++"},
       {"c", "d", "d+"},
       {{"A+;+", "c", 0, 3.0},
        {"A;x", "d+", 0, 5.5},
        {"A+;+", "d+", 0, 5.0},
        {"A+;++", "d+", 0, 5.0}}},
      {"semicolon and plus inside values",
       "('C++','p','c',1,0),('A;B','p','c',2,0)",
       "a",
       "c",
       "v+",
       {QStringLiteral("A\uE03BB"), QStringLiteral("C\uE02B\uE02B"),
        QStringLiteral("C\uE02B\uE02B+")},
       {"c", "c+"},
       {{QStringLiteral("A\uE03BB"), "c", 0, 2}, {QStringLiteral("C\uE02B\uE02B+"), "c", 0, 3}}},
      {"keys differing in case are one",
       "('abc','p','c',1,0),('ABC','p','C',2,0)",
       "a",
       "c",
       "v+",
       {"abc", "abc+"},
       {"c", "c+"},
       {{"abc", "c", 0, 3}}},
  };
  for (const ComputeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TjqCross cross(Table(c.rows), c.rowFields, c.columnFields, c.cellFields);
    cross.Build();
    QStringList rows, columns;
    for (int r = cross.HeaderRows + 1; r < cross.RowCount(); ++r) rows << cross.RowKey(r);
    for (int k = cross.HeaderColumns; k < cross.ColumnCount(); ++k) columns << cross.ColumnKey(k);
    EXPECT_EQ(rows, c.rowKeys);
    EXPECT_EQ(columns, c.columnKeys);
    for (const CellCheck& cell : c.cells) {
      SCOPED_TRACE(
          (cell.row + u'/' + cell.column + u'/' + QString::number(cell.index)).toStdString());
      const Variant got = cross.GetValue(cell.row, cell.column, cell.index);
      if (cell.value.IsNull())
        EXPECT_TRUE(got.IsNull()) << VarToStr(got).toStdString();
      else
        EXPECT_DOUBLE_EQ(got.AsDouble(), cell.value.AsDouble());
    }
  }
}

TEST_F(CrossTest, HeadersCaptionsAndFrames) {
  TjqCross cross(Table("('A','x','c',1,7),('A','y','d',2,7),('B;1','z','c',5,8)"), "a+;b;", "n;",
                 "v+;");
  cross.TitleText = QStringLiteral("     n");
  cross.RowSubtotalCaption = QStringLiteral("Итого");
  cross.GrandRowCaption = QStringLiteral("Общий итог");
  cross.GrandColumnCaption = QStringLiteral("ВСЕГО");
  cross.Build();
  ASSERT_EQ(cross.HeaderRows, 1);
  ASSERT_EQ(cross.HeaderColumns, 2);
  // Columns: two header columns, 7, 8, grand total.
  ASSERT_EQ(cross.ColumnCount(), 5);
  EXPECT_EQ(cross.GetValueAt(0, 2, 0).AsString(), QStringLiteral("     n"));
  EXPECT_EQ(cross.GetValueAt(0, 2, -1).AsInteger(), 14);
  EXPECT_EQ(cross.GetValueAt(0, 4, -1).AsInteger(), 9);
  EXPECT_EQ(cross.GetValueAt(1, 2, 0).AsString(), QStringLiteral("7"));
  EXPECT_EQ(cross.GetValueAt(1, 3, 0).AsString(), QStringLiteral("8"));
  EXPECT_EQ(cross.GetValueAt(1, 4, 0).AsString(), QStringLiteral("ВСЕГО"));
  EXPECT_EQ(cross.GetValueAt(1, 3, -1).AsInteger(), 13 | 2);
  // Rows: title, header, A;x, A;y, A+;+, B;1;z, B;1+;+, grand.
  ASSERT_EQ(cross.RowCount(), 8);
  EXPECT_EQ(cross.GetValueAt(2, 0, 0).AsString(), QStringLiteral("A"));
  EXPECT_EQ(cross.GetValueAt(2, 0, -1).AsInteger(), 12);
  EXPECT_EQ(cross.GetValueAt(3, 0, -1).AsInteger(), 4);
  EXPECT_EQ(cross.GetValueAt(3, 1, 0).AsString(), QStringLiteral("y"));
  EXPECT_TRUE(cross.IsRowTotal(4));
  EXPECT_EQ(cross.GetValueAt(4, 0, 0).AsString(), QStringLiteral("Итого"));
  EXPECT_EQ(cross.GetValueAt(4, 1, -1).AsInteger(), 10);
  EXPECT_EQ(cross.GetValueAt(5, 0, 0).AsString(), QStringLiteral("B;1"));
  EXPECT_EQ(cross.GetValueAt(7, 0, 0).AsString(), QStringLiteral("Общий итог"));
  EXPECT_EQ(cross.GetValueAt(7, 2, -1).AsInteger(), 15);
  EXPECT_EQ(cross.GetValueAt(7, 4, 0).AsDouble(), 8.0);
  EXPECT_EQ(cross.GetValueAt(6, 1, -1).AsInteger(), 10 | 2);
  EXPECT_TRUE(cross.IsColumnTotal(4) == false);
}

TEST_F(CrossTest, DateAndNullNumberCaptions) {
  auto* query = Table("('A','x','c',1,NULL)");
  TjqCross cross(query, "n", "a", "v+");
  cross.Build();
  // The Null number keeps its formatted zero, trimmed.
  EXPECT_EQ(cross.GetValueAt(2, 0, 0).AsString(), QStringLiteral("0,000000"));

  auto* dates = new TQuery(&owner_);
  const QString file = QDir(scratchDir()).filePath(QStringLiteral("dates.db"));
  CreateDatabaseFromScript(file, QStringLiteral("CREATE TABLE d (k DATE, v INTEGER);"
                                                "INSERT INTO d VALUES ('2024-03-05', 1);"));
  dates->SetDatabaseName(file);
  dates->SetSQL(QStringLiteral("SELECT * FROM d"));
  TjqCross byDate(dates, "k", "k", "v+");
  byDate.Build();
  const Variant caption = byDate.GetValueAt(2, 0, 0);
  EXPECT_EQ(caption.VarType(), varDate);
  EXPECT_EQ(DateToStr(caption.AsDateTime()), QStringLiteral("05.03.2024"));
}

TEST_F(CrossTest, EmptyDataSetAndMissingField) {
  TjqCross empty(Table(QString()), "a", "c", "v+");
  empty.Build();
  EXPECT_EQ(empty.ColumnCount(), 0);
  EXPECT_EQ(empty.RowCount(), 0);

  TjqCross missing(Table("('x','p','c',1,0)"), "a", "nope", "v+");
  try {
    missing.Build();
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("nope"))) << e.Message().toStdString();
  }
  EXPECT_EQ(missing.RowCount(), 0);
}

// A table of many distinct keys: n records, record i with row key rowKey(i) and column key
// columnKey(i), both SQL expressions over i.
TQuery* ManyKeys(TComponent& owner, const QString& file, int n, const char* rowKey,
                 const char* columnKey) {
  CreateDatabaseFromScript(
      file, QStringLiteral("CREATE TABLE t (a TEXT, c TEXT, v REAL);"
                           "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k "
                           "WHERE i < %1) INSERT INTO t SELECT %2, %3, i FROM k;")
                .arg(n)
                .arg(QString::fromLatin1(rowKey), QString::fromLatin1(columnKey)));
  auto* query = new TQuery(&owner);
  query->SetDatabaseName(file);
  query->SetSQL(QStringLiteral("SELECT * FROM t"));
  return query;
}

// One row of 100,000 columns is computed in moments (it took minutes), and a stop asked while
// it computes leaves the table empty at once.
TEST_F(CrossTest, AWideTableIsQuickAndStopsWhenAsked) {
  TQuery* wide = ManyKeys(owner_, QDir(scratchDir()).filePath(QStringLiteral("wide.db")), 100000,
                          "'r'", "printf('c%06d', i)");
  TjqReport& report = NewReport();
  const TjqScopedValue<TjqReport*> master(jqMasterReport, &report);
  report.StopRequested = false;
  // The processor time of the computation: it took minutes; a busy machine or the sanitizers'
  // own cost (ten times and more) must not be taken for that.
#if defined(__SANITIZE_ADDRESS__)
  constexpr double kBound = 90;
#else
  constexpr double kBound = 20;
#endif
  const double started = ThreadSeconds();
  TjqCross whole(wide, "a", "c", "v+");
  whole.Build();
  EXPECT_LT(ThreadSeconds() - started, kBound);
  QElapsedTimer clock;
  // Laid out as a table of three columns is, with 99,997 more.
  TjqCross small(ManyKeys(owner_, QDir(scratchDir()).filePath(QStringLiteral("small.db")), 3,
                          "'r'", "printf('c%06d', i)"),
                 "a", "c", "v+");
  small.Build();
  EXPECT_EQ(whole.RowCount(), small.RowCount());
  EXPECT_EQ(whole.ColumnCount(), small.ColumnCount() + 99997);
  EXPECT_EQ(whole.GetValue(QStringLiteral("r"), QStringLiteral("c000007"), 0), Variant(7.0));

  // Отмена as the window's message loop delivers it, once the build is under way.
  QTimer cancel;
  cancel.setSingleShot(true);
  QObject::connect(&cancel, &QTimer::timeout, [&] {
    report.StopRequested = true;
    clock.start();
  });
  cancel.start(0);
  TjqCross stopped(wide, "a", "c", "v+");
  stopped.Build();
  EXPECT_TRUE(report.StopRequested);
  EXPECT_LT(clock.elapsed(), PromptBound(1000));
  EXPECT_EQ(stopped.ColumnCount(), 0);
  EXPECT_EQ(stopped.RowCount(), 0);
}

// A table that memory cannot hold is refused before it is made, naming the cross-tab and its
// page.
TEST_F(CrossTest, ATableBeyondMemoryIsRefusedByName) {
  TjqCross cross(ManyKeys(owner_, QDir(scratchDir()).filePath(QStringLiteral("big.db")), 100000,
                          "'r' || i", "'c' || i"),
                 "a", "c", "v+");
  cross.OwnerName = QStringLiteral("Cross1");
  cross.PageName = QStringLiteral("Page1");
  try {
    cross.Build();
    ADD_FAILURE() << "no refusal";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(
        QStringLiteral("Кросс-таблица Cross1 (страница Page1) слишком велика. Строк: 100000, "
                       "столбцов: 100000;")))
        << e.Message().toStdString();
  }
  EXPECT_EQ(cross.RowCount(), 0);
}

}  // namespace
}  // namespace quarnel::test
