// The ADO-style components against real ODBC drivers: Debian's SQLite 3 driver on a scratch
// database file, and the PostgreSQL driver on a private server. Both are registered under names
// of our own in a private odbcinst.ini.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/db/ado/ado_connection.h"
#include "platform/db/ado/ado_dataset.h"
#include "platform/db/ado/odbc_cursor.h"
#include "platform/db/fields.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/scripted_ui_service.h"
#include "tests/common/odbc_config.h"
#include "tests/common/pg_cluster.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

using test::OdbcConfig;

const char* const kPgUser = test::OdbcSources::kUser;
const char* const kPgPassword = test::OdbcSources::kPassword;

// The shared sources with the texts the tests use.
struct World {
  test::OdbcSources& s = test::OdbcSources::Get();
  const bool pgUp = s.PostgresUp();
  const std::string pgError = s.PostgresError();
  const std::string sqlitePath = s.SQLitePath();
  QString SQLite() const { return QString::fromStdString(s.SQLiteConnection()); }
  QString PostgresNoLogin() const { return QString::fromStdString(s.PostgresConnection()); }
  QString Postgres() const { return PostgresNoLogin(); }
};

World& TheWorld() {
  static World world;
  return world;
}

void Exec(TADOConnection& c, const QString& sql) {
  TADOQuery q;
  q.SetConnection(&c);
  q.SQL().SetText(sql);
  q.ExecSQL();
}

struct Backend {
  const char* Name;
  bool Postgres;
};

class Ado : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    World& w = TheWorld();
    if (GetParam().Postgres) {
      if (!w.pgUp) GTEST_SKIP() << "PostgreSQL cannot start here: " << w.pgError;
      ui_.Queue(TUiAnswer::Input(QString::fromLatin1(kPgUser)));
      ui_.Queue(TUiAnswer::Input(QString::fromLatin1(kPgPassword)));
      conn_.SetConnectionString(w.PostgresNoLogin());
    } else {
      conn_.SetLoginPrompt(false);
      conn_.SetConnectionString(w.SQLite());
    }
    conn_.Open();
    static bool made[2] = {false, false};
    if (!made[GetParam().Postgres]) {
      made[GetParam().Postgres] = true;
      MakeSchema();
    }
  }

  void MakeSchema() {
    const bool pg = GetParam().Postgres;
    const QString blob = pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    Exec(conn_, QStringLiteral("CREATE TABLE t_types (id INTEGER NOT NULL PRIMARY KEY, "
                               "v VARCHAR(40), n NUMERIC(10,2), f DOUBLE PRECISION, dt DATE, "
                               "ts TIMESTAMP, b %1, big BIGINT, tm TIME)")
                    .arg(blob));
    Exec(conn_, QStringLiteral("INSERT INTO t_types VALUES (1, 'Съешь же ещё этих булок', "
                               "12345.67, 2.5, '2024-02-29', '1999-12-31 23:59:59', %1, "
                               "9000000000123, '13:45:30.250')")
                    .arg(pg ? QStringLiteral("'\\x00ff10'::bytea") : QStringLiteral("X'00FF10'")));
    Exec(conn_, QStringLiteral("INSERT INTO t_types (id) VALUES (2)"));
    Exec(conn_, QStringLiteral("CREATE TABLE customers (cust_id INTEGER NOT NULL PRIMARY KEY, "
                               "name VARCHAR(30))"));
    Exec(conn_, QStringLiteral("CREATE TABLE orders (order_id INTEGER NOT NULL PRIMARY KEY, "
                               "cust_id INTEGER, amount NUMERIC(10,2))"));
    Exec(conn_, QStringLiteral("CREATE INDEX by_cust ON orders (cust_id, amount)"));
    Exec(conn_, QStringLiteral("CREATE VIEW big_orders AS SELECT * FROM orders WHERE amount > 4"));
    for (const char* row : {"(1, 'Иванов')", "(2, 'Petrov')", "(3, 'Nobody')"})
      Exec(conn_, QStringLiteral("INSERT INTO customers VALUES ") + QString::fromUtf8(row));
    for (const char* row : {"(10, 1, 5.00)", "(11, 2, 7.50)", "(12, 1, 1.25)", "(13, 2, 3.00)"})
      Exec(conn_, QStringLiteral("INSERT INTO orders VALUES ") + QString::fromLatin1(row));
    // Cyrillic and spaced column names; texts in a binary column as UTF-8 and as code page 1251.
    Exec(conn_, QStringLiteral("CREATE TABLE ru (id INTEGER, \"Сумма, руб\" NUMERIC(12,2), "
                               "\"Имя\" VARCHAR(20), tb %1)")
                    .arg(blob));
    Exec(conn_,
         QStringLiteral("INSERT INTO ru VALUES (1, 1000.50, 'Иванов', %1)")
             .arg(pg ? QStringLiteral("'\\xd0b0d0b1'::bytea") : QStringLiteral("X'D0B0D0B1'")));
    Exec(conn_, QStringLiteral("INSERT INTO ru VALUES (2, 0.01, 'Ёлкин', %1)")
                    .arg(pg ? QStringLiteral("'\\xb8e6'::bytea") : QStringLiteral("X'B8E6'")));
  }

  TScriptedUiService ui_;
  TUiServiceScope scope_{ui_};
  TADOConnection conn_;
};

TEST_P(Ado, ColumnTypesAndValuesReadBack) {
  struct Row {
    const char* field;
    int only;  // 1: only with EnableBCD, 2: only without, 0: both
    TFieldType type;
    const char* text;  // first row's AsString; the second row is null everywhere but id
    // What the SQLite driver describes differently: it calls NUMERIC columns DOUBLE while it
    // holds their text, so they read as exact decimals.
    TFieldType sqliteType = ftUnknown;
  };
  const Row rows[] = {
      {"id", 0, ftInteger, "1"},
      {"v", 0, ftString, "Съешь же ещё этих булок"},
      {"n", 1, ftBCD, "12345,67", ftFMTBcd},
      {"n", 2, ftFloat, "12345,67", ftFMTBcd},
      {"f", 0, ftFloat, "2,5"},
      {"dt", 0, ftDate, "29.02.2024"},
      {"ts", 0, ftDateTime, "31.12.1999 23:59:59"},
      {"big", 0, ftLargeint, "9000000000123"},
      {"tm", 0, ftTime, "13:45:30"},
  };
  for (bool bcd : {true, false}) {
    TADOQuery q;
    q.SetConnection(&conn_);
    q.SetEnableBCD(bcd);
    q.SQL().SetText(QStringLiteral("SELECT * FROM t_types ORDER BY id"));
    q.Open();
    for (const Row& r : rows) {
      if ((r.only == 1 && !bcd) || (r.only == 2 && bcd)) continue;
      SCOPED_TRACE(std::string(r.field) + (bcd ? " with BCD" : " without BCD"));
      TField* f = q.FieldByName(QString::fromLatin1(r.field));
      EXPECT_EQ(int(f->DataType()),
                int(!GetParam().Postgres && r.sqliteType != ftUnknown ? r.sqliteType : r.type));
      q.First();
      EXPECT_EQ(f->AsString(), QString::fromUtf8(r.text));
      q.Next();
      if (QString(r.field) != "id") {
        EXPECT_TRUE(f->IsNull());
      }
    }
    q.First();
    EXPECT_EQ(q.FieldByName(QStringLiteral("b"))->DataType(), ftBlob);
    EXPECT_EQ(q.FieldByName(QStringLiteral("b"))->AsVariant().AsString().toLatin1(),
              QByteArray("\x00\xFF\x10", 3));
    EXPECT_EQ(q.RecordCount(), 2);
    // A time keeps its fraction of a second.
    int h = 0, m = 0, sec = 0, ms = 0;
    DecodeTime(q.FieldByName(QStringLiteral("tm"))->AsDateTime(), h, m, sec, ms);
    EXPECT_EQ(ms, 250);
  }
}

// Cyrillic and spaced column names end where the name does (the SQLite driver gives their
// length in bytes); text kept in a binary column reads as the connection's UTF-8 where valid,
// else as the users' code page.
TEST_P(Ado, CyrillicNamesAndBlobTextsReadRight) {
  // Each open allocates anew, so uninitialised bytes after a name would differ between them.
  for (int round = 0; round < 3; ++round) {
    TADOQuery q;
    q.SetConnection(&conn_);
    q.SQL().SetText(QStringLiteral("SELECT * FROM ru ORDER BY id"));
    q.Open();
    QStringList names;
    for (int i = 0; i < q.FieldCount(); ++i) names << q.Fields().Fields(i)->FieldName();
    ASSERT_EQ(names.join(u'|'), QStringLiteral("id|Сумма, руб|Имя|tb"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("Сумма, руб"))->AsFloat(), 1000.5);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Имя"))->AsString(), QStringLiteral("Иванов"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("tb"))->AsString(), QStringLiteral("аб"));
    q.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("tb"))->AsString(), QStringLiteral("ёж"));
  }
}

// A server's NaN and infinities: a float has them; an exact decimal has none, so its cell is
// refused for its row alone, in Russian, naming the column and the row.
TEST_P(Ado, NotANumberAndInfinitiesReadAsFloatsOrAreRefusedCells) {
  if (!GetParam().Postgres) GTEST_SKIP() << "SQLite keeps no NaN";
  for (bool bcd : {true, false}) {
    SCOPED_TRACE(bcd ? "with BCD" : "without BCD");
    TADOQuery q;
    q.SetConnection(&conn_);
    q.SetEnableBCD(bcd);
    q.SQL().SetText(QStringLiteral(
        "SELECT k, v::numeric AS n, v::float8 AS f FROM (VALUES (1, 'NaN'), (2, 'Infinity'), "
        "(3, '-Infinity'), (4, '2.5')) AS t(k, v) ORDER BY k"));
    q.Open();
    for (int k = 1; k <= 4; ++k, q.Next()) {
      SCOPED_TRACE(k);
      const double f = q.FieldByName(QStringLiteral("f"))->AsFloat();
      if (k == 1) {
        EXPECT_TRUE(std::isnan(f));
      }
      if (k == 2) {
        EXPECT_EQ(f, std::numeric_limits<double>::infinity());
      }
      if (k == 3) {
        EXPECT_EQ(f, -std::numeric_limits<double>::infinity());
      }
      TField* n = q.FieldByName(QStringLiteral("n"));
      if (k == 4) {
        EXPECT_EQ(n->AsString(), QStringLiteral("2,5"));
        continue;
      }
      if (!bcd) continue;
      try {
        n->AsString();
        ADD_FAILURE() << "read";
      } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Значение столбца «n» в строке %1 — не "
                                                          "число")
                                               .arg(k)))
            << e.Message().toStdString();
      }
    }
    EXPECT_EQ(q.RecordCount(), 4);
  }
}

TEST_P(Ado, ParametersAreBoundWithTheirTypes) {
  TADOQuery q;
  q.SetConnection(&conn_);
  q.SQL().SetText(
      QStringLiteral("SELECT order_id FROM orders WHERE cust_id = :cust AND amount > :least "
                     "AND ':not' <> :name ORDER BY order_id"));
  ASSERT_EQ(q.Parameters().Count(), 3);
  EXPECT_EQ(q.Parameters()[0]->Name(), QStringLiteral("cust"));
  EXPECT_EQ(q.Parameters()[2]->Name(), QStringLiteral("name"));
  q.Parameters()[0]->SetDataType(ftInteger);
  q.Parameters()[0]->SetValue(1);
  q.Parameters()[1]->SetDataType(ftBCD);
  q.Parameters()[1]->SetValue(Currency::FromScaled(20000));
  // A quote in a value stays a value.
  q.Parameters()[2]->SetValue(QStringLiteral("x' OR '1'='1"));
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName(QStringLiteral("order_id"))->AsInteger(), 10);
  q.Close();

  TADOQuery dates;
  dates.SetConnection(&conn_);
  dates.SQL().SetText(QStringLiteral("SELECT id FROM t_types WHERE dt = :d"));
  dates.Parameters()[0]->SetDataType(ftDate);
  dates.Parameters()[0]->SetValue(Variant(EncodeDate(2024, 2, 29)));
  dates.Open();
  EXPECT_EQ(dates.RecordCount(), 1);
}

TEST_P(Ado, MasterDetailOnTheIndexFields) {
  TADOTable master;
  master.SetConnection(&conn_);
  master.SetTableName(QStringLiteral("CUSTOMERS"));  // the catalogue's spelling is found
  TDataSource source;
  source.SetDataSet(&master);
  TADOTable detail;
  detail.SetConnection(&conn_);
  detail.SetTableName(QStringLiteral("orders"));
  detail.SetIndexName(QStringLiteral("by_cust"));
  detail.SetMasterSource(&source);
  detail.SetMasterFields(QStringLiteral("cust_id"));
  master.Open();
  detail.Open();
  ASSERT_EQ(detail.IndexFieldCount(), 2);
  EXPECT_EQ(detail.IndexFields(0)->FieldName(), QStringLiteral("cust_id"));
  EXPECT_EQ(detail.IndexFields(1)->FieldName(), QStringLiteral("amount"));
  std::vector<int> seen;
  for (master.First(); !master.Eof(); master.Next())
    for (detail.First(); !detail.Eof(); detail.Next())
      seen.push_back(detail.FieldByName(QStringLiteral("order_id"))->AsInteger());
  EXPECT_EQ(seen, (std::vector<int>{12, 10, 13, 11}));

  // The master link drives a query's parameters too.
  TADOQuery orders;
  orders.SetConnection(&conn_);
  orders.SQL().SetText(QStringLiteral("SELECT COUNT(*) AS n FROM orders WHERE cust_id = :cust_id"));
  orders.SetDataSource(&source);
  master.First();
  orders.Open();
  EXPECT_EQ(orders.FieldByName(QStringLiteral("n"))->AsInteger(), 2);
  master.Last();
  EXPECT_EQ(orders.FieldByName(QStringLiteral("n"))->AsInteger(), 0);
}

TEST_P(Ado, IndexNamesAndTableNames) {
  TADOTable t;
  t.SetConnection(&conn_);
  t.SetTableName(QStringLiteral("orders"));
  TStringList names;
  t.GetIndexNames(names);
  EXPECT_GE(names.IndexOf(QStringLiteral("by_cust")), 0);
  EXPECT_EQ(t.IndexDefs().Find(QStringLiteral("by_cust"))->Fields(),
            QStringLiteral("cust_id;amount"));
  TStringList tables;
  conn_.GetTableNames(tables, false);
  QStringList got;
  for (int i = 0; i < tables.Count(); ++i) got << tables.Get(i);
  EXPECT_EQ(got, (QStringList{"big_orders", "customers", "orders", "ru", "t_types"}));
  // Filters work on the rows the driver returned.
  t.SetFilter(QStringLiteral("cust_id = 2"));
  t.SetFiltered(true);
  t.Open();
  EXPECT_EQ(t.RecordCount(), 2);
  t.Close();
  t.SetTableName(QStringLiteral("no_such_table"));
  EXPECT_THROW(t.Open(), EADOError);
}

TEST_P(Ado, DriverErrorsReachTheCallerWithTheirText) {
  TADOQuery q;
  q.SetConnection(&conn_);
  q.SQL().SetText(QStringLiteral("SELECT * FROM missing_table"));
  try {
    q.Open();
    FAIL() << "no error";
  } catch (const EADOError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("missing_table"))) << e.Message().toStdString();
    EXPECT_EQ(e.SQLState().size(), 5);
  }
}

// Refusals of the database are told in Russian first, naming the table or constraint and the
// column, and then in the driver's words.
TEST_P(Ado, RefusalsAreRussianFirstThenTheDrivers) {
  const bool pg = GetParam().Postgres;
  const struct {
    const char* sql;
    QString lead;
    const char* words;
    bool postgresOnly;
  } rows[] = {
      {"INSERT INTO customers VALUES (1, 'x')",
       pg ? QStringLiteral("Запись не сохранена: уже есть строка с тем же значением")
          : QStringLiteral("Запись не сохранена: в таблице customers уже есть строка с тем же "
                           "значением поля cust_id.\n"),
       pg ? "duplicate key value violates unique constraint \"customers_pkey\""
          : "UNIQUE constraint failed: customers.cust_id",
       false},
      {"INSERT INTO required_names (id) VALUES (1)",
       QStringLiteral("Запись не сохранена: поле name таблицы required_names должно быть "
                      "заполнено.\n"),
       pg ? "null value in column \"name\"" : "NOT NULL constraint failed: required_names.name",
       false},
      {"INSERT INTO t_types (id, dt) VALUES (98, '2024-02-31')",
       QStringLiteral("Такой даты нет: \"2024-02-31\".\n"), "date/time field value out of range",
       true},
  };
  Exec(conn_, QStringLiteral("CREATE TABLE IF NOT EXISTS required_names (id INTEGER, "
                             "name VARCHAR(10) NOT NULL)"));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.sql);
    if (row.postgresOnly && !pg) continue;
    try {
      Exec(conn_, QString::fromLatin1(row.sql));
      ADD_FAILURE() << "no error";
    } catch (const EADOError& e) {
      EXPECT_TRUE(e.Message().startsWith(row.lead)) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(QString::fromLatin1(row.words)))
          << e.Message().toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, Ado,
                         ::testing::Values(Backend{"SQLite", false}, Backend{"PostgreSQL", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Money texts as servers under different monetary locales write them: the format learnt from
// the sample amount reads every amount of the same server exactly.
TEST(MoneyFormat, LearntFromTheSampleReadsTheServersAmounts) {
  const struct {
    const char* positive;  // the sample 1234567.891 and its negative as the server writes them
    const char* negative;
    int scale;         // -1: the texts give no format
    const char* text;  // an amount, and its value at the scale
    qint64 scaled;
  } rows[] = {
      {"$1,234,567.89", "-$1,234,567.89", 2, "-$92,233,720,368,547,758.08",
       std::numeric_limits<qint64>::min()},
      {"$1,234,567.89", "-$1,234,567.89", 2, "$92,233,720,368,547,758.07",
       std::numeric_limits<qint64>::max()},
      {"$1,234,567.89", "-$1,234,567.89", 2, "$0.01", 1},
      {"1.234.567,89 €", "-1.234.567,89 €", 2, "-1.234,50 €", -123450},
      {"1\u00a0234\u00a0567,89 ₽", "-1\u00a0234\u00a0567,89 ₽", 2, "-0,05 ₽", -5},
      {"($1,234,567.89)", "$1,234,567.89", -1, "", 0},  // no negative mark: no format
      {"$1,234,567.89", "($1,234,567.89)", 2, "($1,000.00)", -100000},
      {"￥1,234,568", "-￥1,234,568", 0, "-￥9,223,372,036,854,775,808",
       std::numeric_limits<qint64>::min()},
      {"KD 1,234,567.891", "KD -1,234,567.891", 3, "KD 0.125", 125},
      {"1234", "-1234", -1, "", 0},  // fewer digits than the sample has
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const TMoneyFormat format =
        TMoneyFormat::FromSamples(QString::fromUtf8(row.positive), QString::fromUtf8(row.negative));
    if (row.scale < 0) {
      EXPECT_EQ(format.Scale, -1) << row.positive;
      continue;
    }
    ASSERT_EQ(format.Scale, row.scale);
    qint64 scaled = 0;
    ASSERT_EQ(format.Parse(QString::fromUtf8(row.text), scaled), TDecimalParse::Ok);
    EXPECT_EQ(scaled, row.scaled);
  }
  // An amount beyond 64 bits is an overflow, never another number.
  const TMoneyFormat c =
      TMoneyFormat::FromSamples(QStringLiteral("$1,234,567.89"), QStringLiteral("-$1,234,567.89"));
  qint64 scaled = 0;
  EXPECT_EQ(c.Parse(QStringLiteral("$92,233,720,368,547,758.08"), scaled), TDecimalParse::Overflow);
  EXPECT_EQ(c.Parse(QStringLiteral("$"), scaled), TDecimalParse::Invalid);
}

TEST(AdoConnectionString, RefusedBeforeAnyDriverLoadsAndAcceptedWhenRegistered) {
  World& w = TheWorld();
  const QString dir = test::scratchDir();
  const QString db = QString::fromStdString(w.sqlitePath);
  const QString link = QStringLiteral(
                           "[oledb]\r\n; Everything after this line is the "
                           "initstring\r\nProvider=ODBC;DRIVER={%1};Database=%2\r\n")
                           .arg(QLatin1String(OdbcConfig::kSQLiteDriver), db);
  QByteArray utf16("\xFF\xFE");
  utf16.append(reinterpret_cast<const char*>(link.utf16()), link.size() * 2);
  WriteFile(dir + "/utf16.udl", utf16);
  WriteFile(dir + "/utf8.udl", link.toUtf8());
  WriteFile(dir + "/bad.udl", QStringLiteral("[oledb]\nDRIVER=%1\n")
                                  .arg(QString::fromStdString(OdbcConfig::SQLiteLibrary()))
                                  .toUtf8());
  WriteFile(dir + "/cut.udl", utf16.left(utf16.size() - 1));
  const QString lib = QString::fromStdString(OdbcConfig::SQLiteLibrary());
  struct Row {
    const char* name;
    QString text;
    bool accepted;
  };
  const Row rows[] = {
      {"driver file path", "DRIVER=" + lib + ";Database=" + db, false},
      {"driver path in braces", "DRIVER={" + lib + "};Database=" + db, false},
      {"driver library name", "DRIVER=libsqlite3odbc.so;Database=" + db, false},
      {"FILEDSN", "FILEDSN=" + dir + "/x.dsn", false},
      {"SAVEFILE", "DSN=quarnel_sqlite;SAVEFILE=" + dir + "/y.dsn", false},
      {"unregistered driver", "DRIVER={SQLite3};Database=" + db, false},
      {"unregistered data source", "DSN=nowhere", false},
      {"data-link file with a driver path", "FILE NAME=" + dir + "/bad.udl", false},
      {"truncated data-link file", "FILE NAME=" + dir + "/cut.udl", false},
      {"missing data-link file", "FILE NAME=" + dir + "/none.udl", false},
      {"unclosed brace", "DRIVER={Quarnel SQLite3;Database=" + db, false},
      {"registered driver", w.SQLite(), true},
      {"data source", "DSN=quarnel_sqlite", true},
      {"data-link file UTF-16LE", "File Name=" + dir + "/utf16.udl", true},
      {"data-link file UTF-8", "FILE NAME=" + dir + "/utf8.udl", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TADOConnection c;
    c.SetLoginPrompt(false);
    c.SetConnectionString(r.text);
    if (r.accepted) {
      EXPECT_NO_THROW(c.Open());
      EXPECT_TRUE(c.Connected());
    } else {
      try {
        c.Open();
        ADD_FAILURE() << "accepted";
      } catch (const EADOError& e) {
        // Refused by our own checks: no driver state.
        EXPECT_TRUE(e.SQLState().isEmpty()) << e.Message().toStdString();
      }
      EXPECT_FALSE(c.Connected());
    }
  }
}

TEST(AdoConnectionString, PairsAndBraces) {
  const auto pairs =
      ParseConnectionString(QStringLiteral("DSN=a; User ID = bob ;Password={p;w}}d};Extra={x=y}"));
  ASSERT_EQ(pairs.size(), 4u);
  EXPECT_EQ(pairs[1].Key, QStringLiteral("UID"));
  EXPECT_EQ(pairs[1].Value, QStringLiteral("bob"));
  EXPECT_EQ(pairs[2].Key, QStringLiteral("PWD"));
  EXPECT_EQ(pairs[2].Value, QStringLiteral("p;w}d"));
  EXPECT_EQ(BuildConnectionString(pairs), QStringLiteral("DSN=a;UID=bob;PWD={p;w}}d};Extra=x=y"));
  EXPECT_THROW(ParseConnectionString(QStringLiteral("DSN={a}b")), EADOError);
  EXPECT_THROW(ParseConnectionString(QStringLiteral("DSN")), EADOError);
}

class AdoLogin : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TheWorld().pgUp) GTEST_SKIP() << "PostgreSQL cannot start here: " << TheWorld().pgError;
  }
};

TEST_F(AdoLogin, PasswordWithSeparatorsConnectsAndUserCannotAddKeywords) {
  World& w = TheWorld();
  {
    TScriptedUiService ui;
    TUiServiceScope scope(ui);
    ui.Queue(TUiAnswer::Input(QString::fromLatin1(kPgUser)));
    ui.Queue(TUiAnswer::Input(QString::fromLatin1(kPgPassword)));
    TADOConnection c;
    c.SetConnectionString(w.PostgresNoLogin());
    c.Open();
    EXPECT_TRUE(c.Connected());
    ASSERT_EQ(ui.Calls().size(), 2u);
    EXPECT_EQ(ui.Calls()[0].Kind, ucInputQuery);
    // The password is typed unseen.
    EXPECT_EQ(ui.Calls()[1].Kind, ucPasswordQuery);
  }
  {
    // The user name stays one value: no PWD keyword comes out of it.
    TScriptedUiService ui;
    TUiServiceScope scope(ui);
    ui.Queue(TUiAnswer::Input(QString::fromLatin1(kPgUser) + QStringLiteral(";PWD=x")));
    ui.Queue(TUiAnswer::Input(QString::fromLatin1(kPgPassword)));
    TADOConnection c;
    c.SetConnectionString(w.PostgresNoLogin());
    try {
      c.Open();
      FAIL() << "connected";
    } catch (const EADOError& e) {
      EXPECT_TRUE(e.Message().contains(QStringLiteral("report_reader;PWD=x")))
          << e.Message().toStdString();
    }
  }
  {
    TScriptedUiService ui;
    TUiServiceScope scope(ui);
    ui.Queue(TUiAnswer::Cancel());
    TADOConnection c;
    c.SetConnectionString(w.PostgresNoLogin());
    try {
      c.Open();
      FAIL() << "connected";
    } catch (const EADOError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Login was cancelled"));
    }
  }
}

TEST(AdoPrompt, DataLinkPromptAsksForUdlFilesWithoutInitialFile) {
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  ui.Queue(TUiAnswer::File(QStringLiteral("/x/y.udl")));
  EXPECT_EQ(PromptDataSourceFile(), QStringLiteral("/x/y.udl"));
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Kind, ucOpenFile);
  EXPECT_TRUE(ui.Calls()[0].File.Filter.endsWith(QStringLiteral("|*.udl")));
  EXPECT_TRUE(ui.Calls()[0].File.FileName.isEmpty());
  EXPECT_EQ(PromptDataSourceFile(), QString());
}

}  // namespace
}  // namespace quarnel
