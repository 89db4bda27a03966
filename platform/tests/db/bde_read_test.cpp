// Reading through TTable and TQuery compared with what sqlite3 prints for the same query.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/db/bde/query.h"
#include "platform/db/bde/sqlite_cursor.h"
#include "platform/db/bde/table.h"
#include "platform/rtl/formatting.h"
#include "platform/tests/db/db_test_support.h"

namespace quarnel {
namespace {

using test::AllRows;
using test::SqliteRows;

// A database file opened read-only for a cursor of the test's own; closed with the handle.
using TDbHandle = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;
TDbHandle OpenReadOnly(const QString& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    db = nullptr;
  }
  return TDbHandle(db, sqlite3_close);
}

class BdeRead : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = test::MakeSampleDb();
    ASSERT_FALSE(file_.isEmpty());
  }
  QString file_;
};

TEST_F(BdeRead, TablesGiveTheRowsSqlitePrints) {
  struct Row {
    const char* table;
    const char* order;
  } rows[] = {{"products", "product_id"},
              {"customers", "customer_id"},
              {"orders", "order_id"},
              {"order_lines", "order_id, line_no"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.table);
    TTable table;
    table.SetDatabaseName(file_);
    table.SetTableName(QString::fromLatin1(row.table));
    table.Open();
    QStringList expected =
        SqliteRows(file_, QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                              .arg(QLatin1String(row.table), QLatin1String(row.order)));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(AllRows(table), expected);
    EXPECT_EQ(table.RecordCount(), expected.size());
  }
}

TEST_F(BdeRead, QueriesGiveTheRowsSqlitePrints) {
  const char* queries[] = {
      "SELECT c.name, c.city, o.order_id, o.order_date, o.total FROM customers c JOIN orders o "
      "ON o.customer_id = c.customer_id WHERE c.city = 'Казань' ORDER BY o.order_id",
      "SELECT category, count(*), sum(price), avg(price) FROM products GROUP BY category ORDER BY "
      "category",
      "SELECT name || ' / ' || coalesce(notes, '-') AS label, registered, phone FROM customers "
      "WHERE customer_id % 7 = 0 ORDER BY customer_id",
      "SELECT * FROM order_lines WHERE discount IS NOT NULL ORDER BY order_id DESC, line_no",
  };
  for (const char* sql : queries) {
    SCOPED_TRACE(sql);
    TQuery query;
    query.SetDatabaseName(file_);
    query.SetSQL(QString::fromUtf8(sql));
    query.Open();
    EXPECT_EQ(AllRows(query), SqliteRows(file_, QString::fromUtf8(sql)));
  }
}

// An expression's column takes the kind of every row, the last one too: a short result is
// read once, a long one again from its start.
TEST_F(BdeRead, UndeclaredColumnsTakeTheKindOfEveryRow) {
  for (const int rows : {3, 20000}) {
    SCOPED_TRACE(rows);
    TQuery q;
    q.SetDatabaseName(file_);
    q.SetSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < %1) SELECT i, CASE WHEN i = %1 THEN i + 0.5 ELSE i END AS u "
                            "FROM n")
                 .arg(rows));
    q.Open();
    TField* i = q.FieldByName(QStringLiteral("i"));
    TField* u = q.FieldByName(QStringLiteral("u"));
    EXPECT_EQ(i->DataType(), ftLargeint);
    EXPECT_EQ(u->DataType(), ftFloat);
    EXPECT_EQ(u->AsFloat(), 1.0);
    q.Last();
    EXPECT_EQ(q.RecordCount(), rows);
    EXPECT_EQ(i->AsLargeInt(), rows);
    EXPECT_EQ(u->AsFloat(), rows + 0.5);
    // Run again: the kinds stay, the rows come again.
    q.Close();
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("u"))->DataType(), ftFloat);
    q.Last();
    EXPECT_EQ(q.RecordCount(), rows);
  }
}

TEST_F(BdeRead, DeclaredTypesMapToFixedFieldTypes) {
  TTable table;
  table.SetDatabaseName(file_);
  table.SetTableName(QStringLiteral("customers"));
  table.Open();
  struct Expect {
    const char* name;
    TFieldType type;
    int size;
  } expects[] = {{"customer_id", ftLargeint, 0},
                 {"name", ftString, 80},
                 {"city", ftString, 40},
                 {"phone", ftFixedChar, 12},
                 {"credit_limit", ftBCD, 2},
                 {"registered", ftDateTime, 0},
                 {"notes", ftMemo, 0}};
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.name);
    TField* f = table.FieldByName(QString::fromLatin1(e.name));
    EXPECT_EQ(f->DataType(), e.type);
    EXPECT_EQ(f->Size(), e.size);
  }
  EXPECT_TRUE(table.FieldByName(QStringLiteral("name"))->Required());
  EXPECT_FALSE(table.FieldByName(QStringLiteral("city"))->Required());
  EXPECT_EQ(table.FieldByName(QStringLiteral("notes"))->DisplayText(), QStringLiteral("(Memo)"));
}

TEST_F(BdeRead, NavigationBookmarksAndRecordNumbers) {
  TQuery q;
  q.SetDatabaseName(file_);
  q.SetSQL(QStringLiteral("SELECT product_id, name FROM products ORDER BY product_id"));
  q.Open();
  EXPECT_TRUE(q.Bof());
  EXPECT_EQ(q.FieldByName(QStringLiteral("product_id"))->AsInteger(), 1);
  EXPECT_EQ(q.RecNo(), 1);
  EXPECT_EQ(q.MoveBy(9), 9);
  EXPECT_EQ(q.RecNo(), 10);
  TBookmark mark = q.GetBookmark();
  q.Last();
  EXPECT_TRUE(q.Eof());
  EXPECT_EQ(q.FieldByName(QStringLiteral("product_id"))->AsInteger(), 200);
  q.Next();
  EXPECT_TRUE(q.Eof());
  EXPECT_EQ(q.FieldByName(QStringLiteral("product_id"))->AsInteger(), 200);
  q.GotoBookmark(mark);
  EXPECT_EQ(q.FieldByName(QStringLiteral("product_id"))->AsInteger(), 10);
  EXPECT_TRUE(q.BookmarkValid(mark));
  q.Prior();
  EXPECT_EQ(q.RecNo(), 9);
  EXPECT_LT(q.CompareBookmarks(q.GetBookmark(), mark), 0);
  q.SetRecNo(150);
  EXPECT_EQ(q.FieldByName(QStringLiteral("product_id"))->AsInteger(), 150);
  q.First();
  q.Prior();
  EXPECT_TRUE(q.Bof());
  EXPECT_EQ(q.RecordCount(), 200);
  q.Close();
  EXPECT_FALSE(q.Active());
}

TEST_F(BdeRead, EmptyResult) {
  TQuery q;
  q.SetDatabaseName(file_);
  q.SetSQL(QStringLiteral("SELECT * FROM products WHERE product_id < 0"));
  q.Open();
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_TRUE(q.Eof());
  EXPECT_TRUE(q.Bof());
  EXPECT_EQ(q.RecordCount(), 0);
  EXPECT_TRUE(q.FieldByName(QStringLiteral("name"))->IsNull());
  EXPECT_TRUE(q.GetBookmark().isEmpty());
}

TEST_F(BdeRead, LocateAndLookup) {
  TTable t;
  t.SetDatabaseName(file_);
  t.SetTableName(QStringLiteral("customers"));
  t.Open();
  QStringList expected =
      SqliteRows(file_, QStringLiteral("SELECT customer_id, name FROM customers WHERE city = "
                                       "'Омск' ORDER BY customer_id LIMIT 1"));
  ASSERT_EQ(expected.size(), 1);
  ASSERT_TRUE(t.Locate(QStringLiteral("city"), QStringLiteral("омск"), loCaseInsensitive));
  EXPECT_EQ(t.FieldByName(QStringLiteral("customer_id"))->AsString() + QLatin1Char('|') +
                t.FieldByName(QStringLiteral("name"))->AsString(),
            expected[0]);
  EXPECT_TRUE(
      t.Locate(QStringLiteral("city;customer_id"), VarArrayOf({QStringLiteral("Самара"), 2}), {}));
  EXPECT_EQ(t.RecNo(), 2);
  EXPECT_FALSE(t.Locate(QStringLiteral("city"), QStringLiteral("Нигде"), {}));
  EXPECT_EQ(t.RecNo(), 2);  // unchanged
  EXPECT_TRUE(t.Locate(QStringLiteral("name"), QStringLiteral("Козлов"), loPartialKey));
  Variant name = t.Lookup(QStringLiteral("customer_id"), 3, QStringLiteral("name"));
  EXPECT_EQ(
      name.AsString(),
      SqliteRows(file_, QStringLiteral("SELECT name FROM customers WHERE customer_id = 3"))[0]);
  EXPECT_TRUE(t.Lookup(QStringLiteral("customer_id"), 99999, QStringLiteral("name")).IsNull());
}

TEST_F(BdeRead, FiltersAreEvaluatedOnTheClient) {
  struct Row {
    const char* filter;
    const char* where;
    TFilterOptions options;
  } rows[] = {
      {"city = 'Москва'", "city = 'Москва'", {}},
      {"city = 'москва'", "city = 'Москва'", foCaseInsensitive},
      {"credit_limit > 20000 and not (city = 'Уфа')", "credit_limit > 20000 AND city <> 'Уфа'", {}},
      {"name = 'Ёлкин*'", "name LIKE 'Ёлкин%'", {}},
      {"phone is null or credit_limit = 0", "phone IS NULL OR credit_limit = 0", {}},
      {"[city] like '%-%'", "city LIKE '%-%'", {}},
      {"customer_id * 2 >= 990", "customer_id * 2 >= 990", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.filter);
    TTable t;
    t.SetDatabaseName(file_);
    t.SetTableName(QStringLiteral("customers"));
    t.SetFilter(QString::fromUtf8(row.filter));
    t.SetFilterOptions(row.options);
    t.SetFiltered(true);
    t.Open();
    EXPECT_EQ(
        AllRows(t),
        SqliteRows(file_, QStringLiteral("SELECT * FROM customers WHERE %1 ORDER BY customer_id")
                              .arg(QString::fromUtf8(row.where))));
  }
}

TEST_F(BdeRead, FilterRecordEventAndToggling) {
  TQuery q;
  q.SetDatabaseName(file_);
  q.SetSQL(QStringLiteral("SELECT order_id, total FROM orders ORDER BY order_id"));
  q.Open();
  q.SetOnFilterRecord([](TDataSet* ds, bool& accept) {
    accept = ds->FieldByName(QStringLiteral("order_id"))->AsInteger() % 100 == 0;
  });
  q.SetFiltered(true);
  EXPECT_EQ(q.RecordCount(), 20);
  EXPECT_EQ(q.FieldByName(QStringLiteral("order_id"))->AsInteger(), 1100);
  q.SetFiltered(false);
  EXPECT_EQ(q.RecordCount(), 2000);
  q.SetOnFilterRecord(nullptr);
  q.SetFilter(QStringLiteral("order_id = 1007"));
  EXPECT_TRUE(q.FindFirst());
  EXPECT_EQ(q.RecNo(), 7);
  EXPECT_FALSE(q.FindNext());
  EXPECT_THROW(q.SetFilter(QStringLiteral("order_id = (")), EDatabaseError);
  EXPECT_EQ(q.Filter(), QStringLiteral("order_id = 1007"));
}

TEST_F(BdeRead, ErrorsLeaveTheDataSetClosed) {
  struct Row {
    const char* name;
    const char* sql;
    const char* table;
    const char* message;
  } rows[] = {
      {"bad SQL", "SELEC * FROM products", nullptr,
       "General SQL error.\nnear \"SELEC\": syntax error"},
      {"missing table in SQL", "SELECT * FROM nowhere", nullptr,
       "General SQL error.\nno such table: nowhere"},
      {"statement without rows", "DELETE FROM products WHERE 0", nullptr,
       "Error creating cursor handle"},
      {"missing table", nullptr, "nowhere", "Table does not exist.\nTable: nowhere"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<TDBDataSet> ds;
    if (row.sql) {
      auto q = std::make_unique<TQuery>();
      q->SetSQL(QString::fromUtf8(row.sql));
      ds = std::move(q);
    } else {
      auto t = std::make_unique<TTable>();
      t->SetTableName(QString::fromUtf8(row.table));
      ds = std::move(t);
    }
    ds->SetDatabaseName(file_);
    try {
      ds->Open();
      FAIL() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(row.message));
    }
    EXPECT_FALSE(ds->Active());
    EXPECT_EQ(ds->State(), dsInactive);
    EXPECT_EQ(ds->Database(), nullptr);
  }
  TQuery unknown;
  unknown.SetDatabaseName(QStringLiteral("NoSuchAlias"));
  unknown.SetSQL(QStringLiteral("SELECT 1"));
  EXPECT_THROW(unknown.Open(), EDatabaseError);
  EXPECT_FALSE(unknown.Active());
}

TEST_F(BdeRead, MasterDetailTableGivesTheJoin) {
  TTable customers;
  customers.SetDatabaseName(file_);
  customers.SetTableName(QStringLiteral("customers"));
  TDataSource source;
  source.SetDataSet(&customers);
  TTable orders;
  orders.SetDatabaseName(file_);
  orders.SetTableName(QStringLiteral("orders"));
  orders.SetIndexName(QStringLiteral("orders_by_customer"));
  orders.SetMasterSource(&source);
  orders.SetMasterFields(QStringLiteral("customer_id"));
  customers.Open();
  orders.Open();
  QStringList rows;
  for (customers.First(); !customers.Eof(); customers.Next())
    for (orders.First(); !orders.Eof(); orders.Next())
      rows.append(customers.FieldByName(QStringLiteral("customer_id"))->AsString() +
                  QLatin1Char('|') + test::RowText(orders));
  EXPECT_EQ(rows,
            SqliteRows(
                file_,
                QStringLiteral(
                    "SELECT c.customer_id, o.* FROM customers c JOIN orders o ON o.customer_id = "
                    "c.customer_id ORDER BY c.customer_id, o.customer_id, o.order_date, o.rowid")));
}

TEST_F(BdeRead, MasterDetailQueryTakesUnboundParamsFromTheMaster) {
  TQuery orders;
  orders.SetDatabaseName(file_);
  orders.SetSQL(
      QStringLiteral("SELECT order_id, customer_id FROM orders WHERE order_id BETWEEN 1001 AND "
                     "1040 ORDER BY order_id"));
  TDataSource source;
  source.SetDataSet(&orders);
  TQuery lines;
  lines.SetDatabaseName(file_);
  lines.SetSQL(
      QStringLiteral("SELECT line_no, product_id, quantity FROM order_lines WHERE order_id = "
                     ":order_id ORDER BY line_no"));
  lines.SetDataSource(&source);
  orders.Open();
  lines.Open();
  QStringList rows;
  for (orders.First(); !orders.Eof(); orders.Next())
    for (lines.First(); !lines.Eof(); lines.Next())
      rows.append(orders.FieldByName(QStringLiteral("order_id"))->AsString() + QLatin1Char('|') +
                  test::RowText(lines));
  EXPECT_EQ(
      rows,
      SqliteRows(file_,
                 QStringLiteral(
                     "SELECT o.order_id, l.line_no, l.product_id, l.quantity FROM orders o JOIN "
                     "order_lines l ON l.order_id = o.order_id WHERE o.order_id BETWEEN 1001 AND "
                     "1040 ORDER BY o.order_id, l.line_no")));
  EXPECT_FALSE(lines.ParamByName(QStringLiteral("order_id"))->Bound());
}

TEST_F(BdeRead, IndexDefinitionsAndOrder) {
  TTable t;
  t.SetDatabaseName(file_);
  t.SetTableName(QStringLiteral("order_lines"));
  t.IndexDefs().Update();
  ASSERT_GE(t.IndexDefs().Count(), 2);
  EXPECT_EQ(t.IndexDefs()[0]->Fields(), QStringLiteral("order_id;line_no"));
  EXPECT_TRUE(t.IndexDefs()[0]->Options().testFlag(ixPrimary));
  TIndexDef* byProduct = t.IndexDefs().Find(QStringLiteral("order_lines_by_product"));
  EXPECT_EQ(byProduct->Fields(), QStringLiteral("product_id"));
  t.SetIndexFieldNames(QStringLiteral("product_id;quantity"));
  t.Open();
  EXPECT_EQ(
      AllRows(t),
      SqliteRows(file_,
                 QStringLiteral("SELECT * FROM order_lines ORDER BY product_id, quantity, rowid")));
  EXPECT_THROW(t.SetIndexName(QStringLiteral("nope")), EDatabaseError);
}

// Dates in the forms SQLite keeps them read as dates: ISO texts (blanks around, a "T"), Unix
// seconds, Julian days; NULL and a blank text are no date. Any other text stops the read naming
// the column and the row, where it read as no date before.
TEST_F(BdeRead, DateTextsReadAsDatesOrAreRefused) {
  const QString file = QDir(test::scratchDir()).filePath(QStringLiteral("dates.db"));
  QFile::remove(file);
  CreateDatabaseFromScript(
      file, QStringLiteral("CREATE TABLE t (k INTEGER PRIMARY KEY, d DATETIME);"
                           "INSERT INTO t VALUES (1, '2010-01-31'), (2, '  2024-02-29 13:05:09  '),"
                           " (3, '1999-12-31T23:59:58'), (4, 86400), (5, 2451545.5), (6, NULL),"
                           " (7, '  ');"));
  const char* expected[] = {"2010-01-31 00:00:00", "2024-02-29 13:05:09", "1999-12-31 23:59:58",
                            "1970-01-02 00:00:00", "2000-01-02 00:00:00", "",         ""};
  TQuery q;
  q.SetDatabaseName(file);
  q.SetSQL(QStringLiteral("SELECT d FROM t ORDER BY k"));
  q.Open();
  for (const char* text : expected) {
    SCOPED_TRACE(q.RecNo());
    ASSERT_FALSE(q.Eof());
    TField* d = q.FieldByName(QStringLiteral("d"));
    EXPECT_EQ(d->IsNull() ? QString()
                          : FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), d->AsDateTime()),
              QString::fromUtf8(text));
    q.Next();
  }
  EXPECT_TRUE(q.Eof());
  q.Close();
  int n = 0;
  for (const char* stored : {"'2023-02-29'", "'завтра'", "CAST(X'FF32' AS TEXT)",
                             "'2010-01-31 кц'", "'29.02.2024'"}) {
    SCOPED_TRACE(stored);
    const QString bad = QDir(test::scratchDir()).filePath(QStringLiteral("bad%1.db").arg(++n));
    CreateDatabaseFromScript(bad, QStringLiteral("CREATE TABLE bad (k INTEGER PRIMARY KEY, "
                                                 "d DATETIME); INSERT INTO bad VALUES "
                                                 "(1, '2010-01-31'), (2, %1), (3, '2010-02-01');")
                                      .arg(QString::fromUtf8(stored)));
    // The cell is refused for its row alone: the rest of the row and of the result read.
    TQuery b;
    b.SetDatabaseName(bad);
    b.SetSQL(QStringLiteral("SELECT k, d FROM bad ORDER BY k"));
    b.Open();
    b.Next();
    EXPECT_EQ(b.FieldByName(QStringLiteral("k"))->AsInteger(), 2);
    try {
      b.FieldByName(QStringLiteral("d"))->AsString();
      ADD_FAILURE() << "read";
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(e.Message().startsWith(
          u"Значение столбца «d» таблицы «bad» в строке 2 — не дата и не время: '"))
          << e.Message().toStdString();
    }
    b.Last();
    EXPECT_EQ(b.RecordCount(), 3);
    EXPECT_EQ(b.FieldByName(QStringLiteral("d"))->AsString(), QStringLiteral("01.02.2010"));
  }
}

// A number column's cell that holds a text: the users' decimal comma reads as the number the
// program takes when it is typed; any other text is refused for its cell alone, in Russian,
// naming table, column and row.
TEST_F(BdeRead, NumberTextsReadOrAreRefusedForTheirCellAlone) {
  const QString file = QDir(test::scratchDir()).filePath(QStringLiteral("money.db"));
  QFile::remove(file);
  CreateDatabaseFromScript(
      file, QStringLiteral("CREATE TABLE pay (k INTEGER PRIMARY KEY, m MONEY, r REAL, "
                           "n NUMERIC(12,2), x NUMERIC(30,4));"
                           "INSERT INTO pay VALUES (1, '6156,24', ' 2,5 ', '10,05', '1,5'),"
                           " (2, 'abc', 'x', 'y', 'z'), (3, 7, 7, 7, 7);"));
  TTable t;
  t.SetDatabaseName(file);
  t.SetTableName(QStringLiteral("pay"));
  t.Open();
  EXPECT_EQ(t.FieldByName(QStringLiteral("m"))->AsFloat(), 6156.24);
  EXPECT_EQ(t.FieldByName(QStringLiteral("r"))->AsFloat(), 2.5);
  EXPECT_EQ(t.FieldByName(QStringLiteral("n"))->AsString(), QStringLiteral("10,05"));
  EXPECT_EQ(t.FieldByName(QStringLiteral("x"))->AsString(), QStringLiteral("1,5"));
  t.Next();
  for (const char* column : {"m", "r", "n", "x"}) {
    SCOPED_TRACE(column);
    try {
      t.FieldByName(QString::fromLatin1(column))->AsString();
      ADD_FAILURE() << "read";
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Значение столбца «%1» таблицы «pay» в "
                                                        "строке 2 — не значение типа ")
                                             .arg(QLatin1String(column))))
          << e.Message().toStdString();
    }
  }
  t.Next();
  EXPECT_EQ(t.FieldByName(QStringLiteral("m"))->AsFloat(), 7.0);
  EXPECT_EQ(t.RecordCount(), 3);
}

// Text columns read the same whatever their bytes: valid and invalid UTF-8, a byte-order mark,
// characters outside the BMP, a zero byte, a value longer than the field (which reads it whole). The expected texts
// are what the data sets read before text was kept as UTF-8 in the row cache; they hold
// moving forward, backward and to a bookmark, through the record's own copy (the field's first
// six characters) read before or after the text, through a filter, and through the cursor's
// whole-value reads.
TEST_F(BdeRead, TextBytesReadTheSameEverywhere) {
  using namespace std::string_view_literals;
  struct Case {
    const char* name;
    const char* sql;            // the value as an SQL expression
    std::u16string_view field;  // what the field (of 6 characters) shows
    std::u16string_view whole;  // the whole value as the cursor reads it
    bool null = false;
  } cases[] = {
      {"ascii", "'abc'", u"abc", u"abc"},
      {"long ascii", "'abcdefghijkl'", u"abcdefghijkl", u"abcdefghijkl"},
      {"long cyrillic", "'Привет мир'", u"Привет мир", u"Привет мир"},
      {"mixed", "'aПbР'", u"aПbР", u"aПbР"},
      {"empty", "''", u"", u""},
      {"null", "NULL", u"", u"", true},
      {"two-byte bounds", "CAST(X'C280DFBF' AS TEXT)", u"\u0080\u07FF", u"\u0080\u07FF"},
      // A run of two-byte letters broken by a bad byte, an overlong form or its end.
      {"letters then FF", "CAST(X'D09FD180FF61' AS TEXT)", u"Пр\uFFFDa", u"Пр\uFFFDa"},
      {"letters then overlong", "CAST(X'D09FC0AF' AS TEXT)", u"П\uFFFD\uFFFD", u"П\uFFFD\uFFFD"},
      {"letters unfinished", "CAST(X'D09FD180D1' AS TEXT)", u"Пр", u"Пр"},
      // Runs read eight bytes at a time: four two-byte letters (whole, and cut to the
      // record's room), eight ASCII bytes, and words that are not four such letters.
      {"letters in fours", "'Достопримечательность'", u"Достопримечательность",
       u"Достопримечательность"},
      {"ascii eight then letters", "'abcdefghПривет'", u"abcdefghПривет", u"abcdefghПривет"},
      {"fours broken by FF", "CAST(X'D09FD180D0B8D0B2D0FF61' AS TEXT)", u"Прив\uFFFD\uFFFDa",
       u"Прив\uFFFD\uFFFDa"},
      {"fours broken by overlong", "CAST(X'D09FD180C1BFD0B2D0B5D182' AS TEXT)",
       u"Пр\uFFFD\uFFFDвет", u"Пр\uFFFD\uFFFDвет"},
      {"fours broken by C0", "CAST(X'D09FD180D0B8C080D0B5D182' AS TEXT)",
       u"При\uFFFD\uFFFDет", u"При\uFFFD\uFFFDет"},
      {"fours broken by three bytes", "'Прив€етик'", u"Прив€етик", u"Прив€етик"},
      {"three bytes", "'5 €'", u"5 €", u"5 €"},
      {"lone FF", "CAST(X'61FF62' AS TEXT)", u"a\uFFFDb", u"a\uFFFDb"},
      {"lone continuation", "CAST(X'618062' AS TEXT)", u"a\uFFFDb", u"a\uFFFDb"},
      {"overlong", "CAST(X'C0AF41' AS TEXT)", u"\uFFFD\uFFFDA", u"\uFFFD\uFFFDA"},
      {"unfinished at the end", "CAST(X'61E282' AS TEXT)", u"a", u"a"},
      {"encoded surrogate", "CAST(X'EDA08041' AS TEXT)", u"\uFFFD\uFFFD\uFFFDA",
       u"\uFFFD\uFFFD\uFFFDA"},
      {"three bytes past the size", "'№ 12345'", u"№ 12345", u"№ 12345"},
      {"byte-order mark inside", "CAST(X'61EFBBBF62' AS TEXT)", u"a\uFEFFb", u"a\uFEFFb"},
      {"noncharacter", "CAST(X'61EFBFBF' AS TEXT)", u"a\uFFFF", u"a\uFFFF"},
      {"overlong three bytes", "CAST(X'E08080' AS TEXT)", u"\uFFFD\uFFFD\uFFFD",
       u"\uFFFD\uFFFD\uFFFD"},
      {"leading byte-order mark", "CAST(X'EFBBBF6162' AS TEXT)", u"ab", u"ab"},
      {"pair inside", "'😀ab'", u"😀ab", u"😀ab"},
      // Six characters, seven UTF-16 units: the size counts characters.
      {"pair after five", "'abcde😀'", u"abcde😀", u"abcde😀"},
      {"pair past the size", "'abcdef😀'", u"abcdef😀", u"abcdef😀"},
      {"zero byte", "CAST(X'610062' AS TEXT)", u"a", u"a\u0000b"sv},
  };
  const int n = static_cast<int>(std::size(cases));
  QString script = QStringLiteral("CREATE TABLE t (k INTEGER PRIMARY KEY, s VARCHAR(6));");
  for (int i = 0; i < n; ++i)
    script += QStringLiteral("INSERT INTO t VALUES (%1, %2);")
                  .arg(i)
                  .arg(QString::fromUtf8(cases[i].sql));
  const QString file = QDir(test::scratchDir()).filePath(QStringLiteral("texts.db"));
  QFile::remove(file);
  CreateDatabaseFromScript(file, script);
  auto text = [](std::u16string_view s) {
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
  };

  TQuery q;
  q.SetDatabaseName(file);
  q.SetSQL(QStringLiteral("SELECT k, s FROM t ORDER BY k"));
  q.Open();
  TField* s = q.FieldByName(QStringLiteral("s"));
  // The record's copy: the field's first six characters, a pair being one.
  auto copied = [&](const Case& c) {
    const QString all = text(c.field);
    qsizetype at = 0;
    for (int chars = 0; at < all.size() && chars < 6; ++chars)
      at += all[at].isHighSurrogate() && at + 1 < all.size() ? 2 : 1;
    return all.left(at);
  };
  // Texts whose bytes the data set hands out as they are: where it does, they read as the text.
  std::set<std::string> givenAsBytes;
  auto check = [&](const char* how, bool copyFirst) {
    const Case& c = cases[q.FieldByName(QStringLiteral("k"))->AsInteger()];
    SCOPED_TRACE(std::string(how) + ": " + c.name);
    if (QByteArrayView bytes; static_cast<TStringField*>(s)->GetValueUtf8(bytes)) {
      EXPECT_EQ(QString::fromUtf8(bytes), text(c.field));
      givenAsBytes.insert(c.name);
    }
    auto copy = [&] {
      char16_t units[13 + 1] = {};
      EXPECT_EQ(s->GetData(units), !c.null);
      EXPECT_EQ(QString::fromUtf16(units), copied(c));
    };
    EXPECT_EQ(s->IsNull(), c.null);
    if (copyFirst) copy();
    EXPECT_EQ(s->AsString(), text(c.field));
    EXPECT_EQ(s->AsVariant().IsNull() ? QString() : s->AsVariant().AsString(), text(c.field));
    if (!copyFirst) copy();
  };
  TBookmark mark;
  for (q.First(); !q.Eof(); q.Next()) {
    check("forward", false);
    if (q.RecNo() == n / 2) mark = q.GetBookmark();
  }
  // Only well-formed texts of ordinary characters that the record holds whole.
  EXPECT_EQ(givenAsBytes, (std::set<std::string>{"ascii", "mixed", "empty", "two-byte bounds",
                                                 "three bytes"}));
  for (q.Last(); !q.Bof(); q.Prior()) check("backward", true);
  q.GotoBookmark(mark);
  check("bookmark", false);

  // A filter reads the texts of records it has not shown yet.
  q.SetOnFilterRecord([&](TDataSet*, bool& accept) { accept = s->AsString().startsWith(u'a'); });
  q.SetFiltered(true);
  QStringList shown;
  for (q.First(); !q.Eof(); q.Next()) {
    check("filtered", true);
    shown << s->AsString();
  }
  QStringList expected;
  for (const Case& c : cases)
    if (text(c.field).startsWith(u'a')) expected << text(c.field);
  EXPECT_EQ(shown, expected);
  q.SetFiltered(false);

  // The cursor's own reads give the whole value.
  const TDbHandle db = OpenReadOnly(file);
  ASSERT_TRUE(db);
  TSQLiteCursor cursor(db.get(), QStringLiteral("SELECT s FROM t ORDER BY k"));
  cursor.Execute();
  cursor.FetchAll();
  ASSERT_EQ(cursor.RowCount(), n);
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(cursor.IsNull(i, 0), cases[i].null);
    const Variant v = cursor.ReadVariant(i, 0);
    EXPECT_EQ(v.IsNull() ? QString() : v.AsString(), text(cases[i].whole));
    EXPECT_EQ(cursor.ReadBlob(i, 0), text(cases[i].whole).toUtf8());
  }
}

// A text is handed out as its bytes only where they are exactly the text the field reads:
// well-formed, of ordinary characters, no control character, within the column's size. Texts of
// eight bytes and more, where runs of letters and ASCII are taken eight bytes at a time, with
// what breaks a run at each place.
TEST_F(BdeRead, TextsAreHandedOutAsBytesOnlyWhereTheyAreTheText) {
  const struct Case {
    const char* name;
    const char* sql;
    bool given;
  } cases[] = {
      {"twelve ascii", "'abcdefghijkl'", true},
      {"thirteen ascii", "'abcdefghijklm'", false},
      {"twelve letters", "'абвгдеёжзийк'", true},
      {"thirteen letters", "'абвгдеёжзийкл'", false},
      {"letters off the word's start", "'aбвгдеёжз ab'", true},
      {"letter across the eighth byte", "CAST(X'61626364656667D0B1' AS TEXT)", true},
      {"three bytes after eight", "'abcdefgh€'", true},
      {"three bytes among letters", "'абвг€деёж'", true},
      {"tab after eight", "'abcdefgh' || char(9) || 'x'", false},
      {"line break among letters", "'абвгде' || char(10) || 'ж'", false},
      {"zero after eight", "CAST(X'616263646566676800' AS TEXT)", false},
      {"bad byte after eight", "CAST(X'6162636465666768FF' AS TEXT)", false},
      {"continuation after eight", "CAST(X'616263646566676880' AS TEXT)", false},
      {"continuation in the eight", "CAST(X'61626380646566676869' AS TEXT)", false},
      {"overlong among letters", "CAST(X'D0B1D0B2D0B3D0B4C0AF' AS TEXT)", false},
      {"C1 lead after eight", "CAST(X'6162636465666768C1BF' AS TEXT)", false},
      {"letter unfinished at the eighth byte", "CAST(X'61626364656667D0' AS TEXT)", false},
      {"letter unfinished after eight", "CAST(X'6162636465666768D0' AS TEXT)", false},
      {"letter without its second byte", "CAST(X'D0B1D0D0B2D0B3D0B4' AS TEXT)", false},
      {"byte-order mark after eight", "CAST(X'6162636465666768EFBBBF' AS TEXT)", false},
      {"encoded surrogate after eight", "CAST(X'6162636465666768EDA080' AS TEXT)", false},
      {"overlong three bytes after eight", "CAST(X'6162636465666768E08080' AS TEXT)", false},
      {"pair after eight", "'abcdefgh😀'", false},
  };
  QString script = QStringLiteral("CREATE TABLE t (k INTEGER PRIMARY KEY, s VARCHAR(12));");
  for (int i = 0; i < int(std::size(cases)); ++i)
    script += QStringLiteral("INSERT INTO t VALUES (%1, %2);")
                  .arg(i)
                  .arg(QString::fromUtf8(cases[i].sql));
  const QString file = QDir(test::scratchDir()).filePath(QStringLiteral("bytes.db"));
  QFile::remove(file);
  CreateDatabaseFromScript(file, script);
  TQuery q;
  q.SetDatabaseName(file);
  q.SetSQL(QStringLiteral("SELECT k, s FROM t ORDER BY k"));
  q.Open();
  auto* s = static_cast<TStringField*>(q.FieldByName(QStringLiteral("s")));
  for (q.First(); !q.Eof(); q.Next()) {
    const Case& c = cases[q.FieldByName(QStringLiteral("k"))->AsInteger()];
    SCOPED_TRACE(c.name);
    QByteArrayView bytes;
    const bool given = s->GetValueUtf8(bytes);
    EXPECT_EQ(given, c.given);
    if (given) EXPECT_EQ(QString::fromUtf8(bytes), s->AsString());
  }
}

// Values of every length read whole, and so do the cells after them: around the lengths where
// the rows keep a length in one more byte, as texts, blobs and a refused cell.
TEST_F(BdeRead, ValuesOfEveryLengthAndTheCellsAfterThemReadWhole) {
  const int lengths[] = {0, 1, 127, 128, 16383, 16384, 70000};
  QString script = QStringLiteral(
      "CREATE TABLE t (k INTEGER PRIMARY KEY, s VARCHAR(10), "
      "b BLOB, n INTEGER, after VARCHAR(10));");
  for (int i = 0; i < int(std::size(lengths)); ++i)
    script += QStringLiteral("INSERT INTO t VALUES (%1, '%2', zeroblob(%3), %4, 'after %1');")
                  .arg(i)
                  .arg(QString(lengths[i], QChar(u'ж')))
                  .arg(lengths[i])
                  .arg(i == 3 ? QStringLiteral("'не число'") : QString::number(i));
  const QString file = QDir(test::scratchDir()).filePath(QStringLiteral("lengths.db"));
  CreateDatabaseFromScript(file, script);

  TQuery q;
  q.SetDatabaseName(file);
  q.SetSQL(QStringLiteral("SELECT s, b, n, after FROM t ORDER BY k"));
  q.Open();
  int row = 0;
  for (q.First(); !q.Eof(); q.Next(), ++row) {
    SCOPED_TRACE(lengths[row]);
    EXPECT_EQ(q.FieldByName(QStringLiteral("s"))->AsVariant().AsString(),
              QString(lengths[row], QChar(u'ж')));
    if (row != 3) EXPECT_EQ(q.FieldByName(QStringLiteral("n"))->AsInteger(), row);
    EXPECT_EQ(q.FieldByName(QStringLiteral("after"))->AsString(),
              QStringLiteral("after %1").arg(row));
  }
  EXPECT_EQ(row, int(std::size(lengths)));

  const TDbHandle db = OpenReadOnly(file);
  ASSERT_TRUE(db);
  TSQLiteCursor cursor(db.get(), QStringLiteral("SELECT s, b, n, after FROM t ORDER BY k"));
  cursor.Execute();
  cursor.FetchAll();
  ASSERT_EQ(cursor.RowCount(), int(std::size(lengths)));
  for (int i = 0; i < cursor.RowCount(); ++i) {
    SCOPED_TRACE(lengths[i]);
    EXPECT_EQ(cursor.ReadBlob(i, 1), QByteArray(lengths[i], '\0'));
    EXPECT_EQ(cursor.Refusal(i, 2).isEmpty(), i != 3);
    EXPECT_EQ(cursor.ReadVariant(i, 3).AsString(), QStringLiteral("after %1").arg(i));
  }
}

}  // namespace
}  // namespace quarnel
