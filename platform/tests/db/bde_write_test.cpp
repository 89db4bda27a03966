// Parameters, editing through tables, aliases and data links.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFileInfo>
#include <memory>

#include "platform/db/bde/query.h"
#include "platform/db/bde/table.h"
#include "platform/rtl/datetime.h"
#include "platform/tests/db/db_test_support.h"

namespace quarnel {
namespace {

using test::SqliteRows;

class BdeWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = QDir(test::scratchDir()).filePath(QStringLiteral("types.db"));
    CreateDatabaseFromScript(file_,
                             QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, s "
                                            "VARCHAR(20), c CHAR(4), si SMALLINT, i INTEGER, "
                                            "li BIGINT, w WORD, b BOOLEAN, f REAL, m MONEY, n "
                                            "NUMERIC(10,2), d DATE, tm TIME, dt DATETIME, "
                                            "memo TEXT, bl BLOB);"));
  }
  QString file_;
};

TEST_F(BdeWrite, ParametersOfEveryTypeRoundTrip) {
  TQuery insert;
  insert.SetDatabaseName(file_);
  insert.SetSQL(
      QStringLiteral("INSERT INTO t (s, c, si, i, li, w, b, f, m, n, d, tm, dt, memo, bl) VALUES "
                     "(:s, :c, :si, :i, "
                     ":li, :w, :b, :f, :m, :n, :d, :tm, :dt, :memo, :bl)"));
  ASSERT_EQ(insert.ParamCount(), 15);
  const QString text = QStringLiteral("Привет, 'мир'; --");
  insert.ParamByName(QStringLiteral("s"))->SetAsString(text);
  insert.ParamByName(QStringLiteral("c"))->SetAsString(QStringLiteral("АБВГ"));
  insert.ParamByName(QStringLiteral("si"))->SetAsSmallInt(-123);
  insert.ParamByName(QStringLiteral("i"))->SetAsInteger(2000000000);
  insert.ParamByName(QStringLiteral("li"))->SetAsLargeInt(9000000000000LL);
  insert.ParamByName(QStringLiteral("w"))->SetAsWord(65535);
  insert.ParamByName(QStringLiteral("b"))->SetAsBoolean(true);
  insert.ParamByName(QStringLiteral("f"))->SetAsFloat(3.25);
  insert.ParamByName(QStringLiteral("m"))->SetAsCurrency(Currency::FromScaled(123456));
  insert.ParamByName(QStringLiteral("n"))->SetAsBCD(Currency::FromScaled(-98765));
  insert.ParamByName(QStringLiteral("d"))->SetAsDate(EncodeDate(2024, 2, 29));
  insert.ParamByName(QStringLiteral("tm"))->SetAsTime(EncodeTime(23, 59, 58, 0));
  insert.ParamByName(QStringLiteral("dt"))
      ->SetAsDateTime(EncodeDate(1999, 12, 31) + EncodeTime(12, 0, 1, 500));
  insert.ParamByName(QStringLiteral("memo"))->SetAsMemo(QStringLiteral("строка 1\r\nстрока 2"));
  insert.ParamByName(QStringLiteral("bl"))->SetAsBlob(QByteArray("\x00\x01\xff", 3));
  insert.ExecSQL();
  EXPECT_EQ(insert.RowsAffected(), 1);

  TQuery read;
  read.SetDatabaseName(file_);
  read.SetSQL(QStringLiteral("SELECT * FROM t WHERE s = :s"));
  read.ParamByName(QStringLiteral("s"))->SetAsString(text);
  read.Open();
  ASSERT_EQ(read.RecordCount(), 1);
  auto f = [&](const char* name) { return read.FieldByName(QString::fromLatin1(name)); };
  EXPECT_EQ(f("s")->AsString(), text);
  EXPECT_EQ(f("c")->AsString(), QStringLiteral("АБВГ"));
  EXPECT_EQ(f("si")->AsInteger(), -123);
  EXPECT_EQ(f("i")->AsInteger(), 2000000000);
  EXPECT_EQ(f("li")->AsLargeInt(), 9000000000000LL);
  EXPECT_EQ(f("w")->AsInteger(), 65535);
  EXPECT_TRUE(f("b")->AsBoolean());
  EXPECT_EQ(f("f")->AsFloat(), 3.25);
  EXPECT_EQ(f("m")->AsFloat(), 12.3456);
  EXPECT_EQ(f("n")->AsCurrency().Scaled, -98765);
  EXPECT_EQ(f("d")->AsDateTime(), EncodeDate(2024, 2, 29));
  EXPECT_EQ(f("tm")->AsString(), QStringLiteral("23:59:58"));
  EXPECT_NEAR(f("dt")->AsDateTime(), EncodeDate(1999, 12, 31) + EncodeTime(12, 0, 1, 500), 1e-9);
  EXPECT_EQ(f("memo")->AsString(), QStringLiteral("строка 1\r\nстрока 2"));
  EXPECT_EQ(static_cast<TBlobField*>(f("bl"))->AsBytes(), QByteArray("\x00\x01\xff", 3));
  // Values travel bound: the text arrived whole and nothing else ran.
  EXPECT_EQ(SqliteRows(file_, QStringLiteral("SELECT s, d, tm, dt FROM t")),
            QStringList({text + QStringLiteral("|2024-02-29|23:59:58|1999-12-31 12:00:01.500")}));
}

TEST_F(BdeWrite, ParameterErrors) {
  TQuery q;
  q.SetDatabaseName(file_);
  q.SetSQL(QStringLiteral("SELECT * FROM t WHERE id = :id AND s = ':not_a_param' -- :nor_this"));
  ASSERT_EQ(q.ParamCount(), 1);
  q.FieldDefs().Update();  // describing needs no parameter values
  EXPECT_EQ(q.FieldDefs().Count(), 16);
  EXPECT_FALSE(q.Active());
  try {
    q.Open();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Нет значения параметра 'id': задайте значение "
                                          "параметра, прежде чем открывать запрос."));
  }
  EXPECT_FALSE(q.Active());
  EXPECT_THROW(q.ParamByName(QStringLiteral("nope")), EDatabaseError);
  q.ParamByName(QStringLiteral("id"))->SetDataType(ftInteger);  // typed but null binds NULL
  q.Open();
  EXPECT_TRUE(q.IsEmpty());
  // Changing the SQL keeps the values of parameters of the same name.
  q.Close();
  q.ParamByName(QStringLiteral("id"))->SetAsInteger(7);
  q.SetSQL(QStringLiteral("SELECT :id + 1 AS x, :other AS y"));
  EXPECT_EQ(q.ParamByName(QStringLiteral("id"))->AsInteger(), 7);
  q.ParamByName(QStringLiteral("other"))->SetAsString(QStringLiteral("z"));
  q.Open();
  EXPECT_EQ(q.FieldByName(QStringLiteral("x"))->AsInteger(), 8);
  EXPECT_EQ(q.FieldByName(QStringLiteral("x"))->DataType(), ftLargeint);
}

// A failed constraint says which one and why, in Russian naming the table and the column, and
// then in SQLite's words.
TEST_F(BdeWrite, ConstraintFailuresNameTheirConstraint) {
  CreateDatabaseFromScript(file_, QStringLiteral("CREATE TABLE k (id INTEGER PRIMARY KEY, "
                                                 "amount INTEGER CONSTRAINT amount_positive "
                                                 "CHECK (amount > 0), code TEXT NOT NULL "
                                                 "DEFAULT 'a', UNIQUE (amount, code));\n"
                                                 "INSERT INTO k VALUES (1, 5, 'a');"));
  const struct {
    const char* sql;
    const char* said;
  } cases[] = {
      {"INSERT INTO k VALUES (2, -1, 'a')",
       "Значение нарушает ограничение amount_positive.\nCHECK constraint failed: amount_positive"},
      {"INSERT INTO k VALUES (1, 1, 'a')",
       "Запись не сохранена: в таблице k уже есть строка с тем же значением поля id.\n"
       "UNIQUE constraint failed: k.id"},
      {"INSERT INTO k VALUES (2, 5, 'a')",
       "Запись не сохранена: в таблице k уже есть строка с тем же значением полей amount, code.\n"
       "UNIQUE constraint failed: k.amount, k.code"},
      {"INSERT INTO k VALUES (3, 1, NULL)",
       "Запись не сохранена: поле code таблицы k должно быть заполнено.\n"
       "NOT NULL constraint failed: k.code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    TQuery q;
    q.SetDatabaseName(file_);
    q.SetSQL(QString::fromUtf8(c.sql));
    try {
      q.ExecSQL();
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.said))) << e.Message().toStdString();
    }
  }
}

// A database that another program holds locked is named, in Russian first.
TEST_F(BdeWrite, ALockedDatabaseIsNamed) {
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(file_.toUtf8().constData(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  TQuery q;
  q.SetDatabaseName(file_);
  q.SetSQL(QStringLiteral("INSERT INTO t (s) VALUES ('x')"));
  try {
    q.ExecSQL();
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().startsWith(
        QStringLiteral("База данных \"%1\" занята другой программой или другим подключением; "
                       "повторите позже.\n")
            .arg(QFileInfo(file_).canonicalFilePath())))
        << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("database is locked")));
  }
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
}

TEST_F(BdeWrite, TableEditing) {
  TTable t;
  t.SetDatabaseName(file_);
  t.SetTableName(QStringLiteral("t"));
  t.Open();
  EXPECT_TRUE(t.CanModify());
  t.Append();
  EXPECT_EQ(t.State(), dsInsert);
  t.FieldByName(QStringLiteral("s"))->SetAsString(QStringLiteral("x'); DROP TABLE t;"));
  t.FieldByName(QStringLiteral("d"))->SetAsString(QStringLiteral("01.03.2023"));
  t.FieldByName(QStringLiteral("memo"))->SetAsString(QStringLiteral("заметка"));
  t.Post();
  EXPECT_EQ(t.State(), dsBrowse);
  EXPECT_EQ(t.RecordCount(), 1);
  EXPECT_EQ(t.FieldByName(QStringLiteral("id"))->AsInteger(), 1);  // read back after posting
  t.Append();
  t.FieldByName(QStringLiteral("s"))->SetAsString(QStringLiteral("второй"));
  t.FieldByName(QStringLiteral("i"))->SetAsInteger(5);
  t.Post();
  t.First();
  t.Edit();
  t.FieldByName(QStringLiteral("i"))->SetAsInteger(42);
  t.FieldByName(QStringLiteral("memo"))->Clear();
  t.Post();
  EXPECT_EQ(SqliteRows(file_, QStringLiteral("SELECT id, s, i, d, memo FROM t ORDER BY id")),
            QStringList({QStringLiteral("1|x'); DROP TABLE t;|42|2023-03-01|"),
                         QStringLiteral("2|второй|5||")}));
  t.Last();
  t.Delete();
  EXPECT_EQ(t.RecordCount(), 1);
  t.Edit();
  t.FieldByName(QStringLiteral("i"))->SetAsInteger(1);
  t.Cancel();
  EXPECT_EQ(t.FieldByName(QStringLiteral("i"))->AsInteger(), 42);
  EXPECT_EQ(SqliteRows(file_, QStringLiteral("SELECT id, i FROM t")),
            QStringList({QStringLiteral("1|42")}));
  // Posting an invalid value leaves the record being edited.
  t.Edit();
  EXPECT_THROW(t.FieldByName(QStringLiteral("si"))->SetAsInteger(70000), EDatabaseError);
  EXPECT_THROW(t.FieldByName(QStringLiteral("i"))->SetAsString(QStringLiteral("abc")),
               EDatabaseError);
  EXPECT_EQ(t.State(), dsEdit);
  t.Cancel();
}

// SQLite keeps a text longer than its column's declared size: it reads whole, an edit of
// another field writes it back whole, and a text typed into the field is held to the size.
TEST_F(BdeWrite, TextsLongerThanTheirColumnSurviveEditing) {
  const QString longText = QStringLiteral("Петров-Водкин, Кузьма Сергеевич");
  ASSERT_EQ(test::RunSqlite3(file_, QStringLiteral("INSERT INTO t (id, s, c, i) VALUES "
                                                   "(1, '%1', 'abcdef', 1), (2, 'x', 'y', 2);")
                                        .arg(longText)),
            QString());
  TTable t;
  t.SetDatabaseName(file_);
  t.SetTableName(QStringLiteral("t"));
  t.SetFilterText(QStringLiteral("s = '%1'").arg(longText));
  t.SetFiltered(true);
  t.Open();
  ASSERT_EQ(t.RecordCount(), 1);
  TField* s = t.FieldByName(QStringLiteral("s"));
  EXPECT_EQ(s->Size(), 20);
  EXPECT_EQ(s->AsString(), longText);
  EXPECT_EQ(t.FieldByName(QStringLiteral("c"))->AsString(), QStringLiteral("abcdef"));
  t.Edit();
  t.FieldByName(QStringLiteral("i"))->SetAsInteger(42);
  EXPECT_EQ(s->AsString(), longText);
  t.Post();
  EXPECT_EQ(SqliteRows(file_, QStringLiteral("SELECT s, c, i FROM t WHERE id = 1")),
            QStringList{longText + QStringLiteral("|abcdef|42")});
  t.SetFiltered(false);
  t.First();
  t.Edit();
  s->SetAsString(longText);
  EXPECT_EQ(s->AsString(), longText.left(20));
  t.Post();
  EXPECT_EQ(SqliteRows(file_, QStringLiteral("SELECT s FROM t WHERE id = 1")),
            QStringList{longText.left(20)});
}

// A row edited in one field keeps every other value as it was stored, also those its field
// reads otherwise (a Julian day, a time with blanks, Unix seconds, a zoned time, a 'yes', a real
// in a decimal column): only the edited value is written.
TEST_F(BdeWrite, EditingOneFieldKeepsTheOthersAsStored) {
  ASSERT_EQ(test::RunSqlite3(file_,
                             QStringLiteral("INSERT INTO t (id, s, b, n, d, tm, dt, i) VALUES "
                                            "(1, 'abcdefghijklmnopqrstuvwxyz', 'yes', 0.1, "
                                            "2460369.5, ' 13:45 ', 1700000000, 1), "
                                            "(2, 'x', 1, 2, '2020-01-02', '12:00', "
                                            "'2020-01-02T03:04:05+03:00', 2);")),
            QString());
  const QString stored =
      QStringLiteral("SELECT quote(s), quote(b), quote(n), quote(d), quote(tm), quote(dt) "
                     "FROM t ORDER BY id");
  const QString before = SqliteRows(file_, stored).join(u'\n');
  ASSERT_EQ(before.count(u'\n'), 1);
  TTable t;
  t.SetDatabaseName(file_);
  t.SetTableName(QStringLiteral("t"));
  t.Open();
  for (int id = 1; id <= 2; ++id) {
    SCOPED_TRACE(id);
    t.Edit();
    t.FieldByName(QStringLiteral("i"))->SetAsInteger(id * 10);
    t.Post();
    t.Next();
  }
  EXPECT_EQ(SqliteRows(file_, stored).join(u'\n').toStdString(), before.toStdString());
  EXPECT_EQ(SqliteRows(file_, QStringLiteral("SELECT i FROM t ORDER BY id")),
            (QStringList{QStringLiteral("10"), QStringLiteral("20")}));
  // The edited field itself is written, and an insert writes what it was given.
  t.First();
  t.Edit();
  t.FieldByName(QStringLiteral("d"))->SetAsDateTime(EncodeDate(2024, 2, 29));
  t.Post();
  t.Append();
  t.FieldByName(QStringLiteral("s"))->SetAsString(QStringLiteral("new"));
  t.Post();
  EXPECT_EQ(SqliteRows(file_, QStringLiteral("SELECT d, s FROM t WHERE id = 1 OR s = 'new' "
                                             "ORDER BY id")),
            (QStringList{QStringLiteral("2024-02-29|abcdefghijklmnopqrstuvwxyz"),
                         QStringLiteral("|new")}));
}

TEST_F(BdeWrite, ReadOnlyQueriesAndRequiredFields) {
  TQuery q;
  q.SetDatabaseName(file_);
  q.SetSQL(QStringLiteral("SELECT * FROM t"));
  q.Open();
  EXPECT_FALSE(q.CanModify());
  EXPECT_THROW(q.Append(), EDatabaseError);
  EXPECT_THROW(q.FieldByName(QStringLiteral("s"))->SetAsString(QStringLiteral("x")),
               EDatabaseError);

  QString names = QDir(test::scratchDir()).filePath(QStringLiteral("names.db"));
  CreateDatabaseFromScript(
      names, QStringLiteral("CREATE TABLE r (id INTEGER PRIMARY KEY, name VARCHAR(5) NOT NULL);"));
  TTable t;
  t.SetName(QStringLiteral("Names"));
  t.SetDatabaseName(names);
  t.SetTableName(QStringLiteral("r"));
  t.Open();
  t.Append();
  try {
    t.Post();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Names: Поле «name» должно иметь значение"));
  }
  t.FieldByName(QStringLiteral("name"))
      ->SetAsString(QStringLiteral("abcdefgh"));  // cut to the size
  t.Post();
  EXPECT_EQ(SqliteRows(names, QStringLiteral("SELECT name FROM r")),
            QStringList({QStringLiteral("abcde")}));
}

TEST_F(BdeWrite, AliasesLiveInTheSettingsStore) {
  Session().AddStandardAlias(QStringLiteral("TypesDB"), file_, QStringLiteral("SQLITE"));
  TStringList aliases;
  Session().GetAliasNames(aliases);
  EXPECT_GE(aliases.IndexOf(QStringLiteral("TypesDB")), 0);
  TStringList params;
  Session().GetAliasParams(QStringLiteral("TypesDB"), params);
  EXPECT_EQ(params.Values(QStringLiteral("DATABASE")), file_);
  TStringList tables;
  Session().GetTableNames(QStringLiteral("TypesDB"), QString(), false, false, tables);
  EXPECT_EQ(tables.CommaText(), QStringLiteral("t"));

  TDatabase db;
  db.SetDatabaseName(QStringLiteral("Main"));
  db.SetAliasName(QStringLiteral("TypesDB"));
  db.SetLoginPrompt(false);
  TTable t;
  t.SetDatabaseName(QStringLiteral("Main"));
  t.SetTableName(QStringLiteral("t"));
  t.Open();
  EXPECT_TRUE(db.Connected());
  EXPECT_EQ(t.Database(), &db);
  db.Close();  // closing the database closes its data sets
  EXPECT_FALSE(t.Active());

  TDatabase other;
  EXPECT_THROW(other.SetDatabaseName(QStringLiteral("Main")), EDatabaseError);
  Session().DeleteAlias(QStringLiteral("TypesDB"));
  EXPECT_FALSE(Session().IsAlias(QStringLiteral("TypesDB")));
  TDatabase missing;
  missing.SetDatabaseName(QStringLiteral("Gone"));
  missing.SetAliasName(QStringLiteral("TypesDB"));
  EXPECT_THROW(missing.Open(), EDatabaseError);
}

// Databases are found by name through an index that follows renames, frees and temporary
// databases; names compare ignoring case, also beyond ASCII (the Kelvin sign is a K).
TEST_F(BdeWrite, DatabasesAreFoundByNameWhateverHappenedToThem) {
  auto a = std::make_unique<TDatabase>();
  a->SetDatabaseName(QStringLiteral("First"));
  TDatabase b;
  b.SetDatabaseName(QStringLiteral("Second"));
  EXPECT_EQ(Session().FindDatabase(QStringLiteral("FIRST")), a.get());
  a->SetDatabaseName(QStringLiteral("Renamed"));
  EXPECT_EQ(Session().FindDatabase(QStringLiteral("first")), nullptr);
  EXPECT_EQ(Session().FindDatabase(QStringLiteral("renamed")), a.get());
  b.SetDatabaseName(QStringLiteral("First"));  // the freed name is free
  EXPECT_EQ(Session().FindDatabase(QStringLiteral("First")), &b);
  EXPECT_THROW(b.SetDatabaseName(QStringLiteral("RENAMED")), EDatabaseError);
  a.reset();
  EXPECT_EQ(Session().FindDatabase(QStringLiteral("Renamed")), nullptr);

  TDatabase kelvin;
  kelvin.SetDatabaseName(QStringLiteral("\u212Aelvin"));
  EXPECT_EQ(Session().FindDatabase(QStringLiteral("kelvin")), &kelvin);
  EXPECT_EQ(Session().FindDatabase(QStringLiteral("\u212AELVIN")), &kelvin);
  TDatabase ascii;
  EXPECT_THROW(ascii.SetDatabaseName(QStringLiteral("KELVIN")), EDatabaseError);

  // A file opened by its path gets a temporary database, found again until it is released.
  TDatabase* temporary = Session().OpenDatabase(file_);
  EXPECT_TRUE(temporary->Temporary());
  EXPECT_EQ(Session().FindDatabase(file_), temporary);
  Session().SetKeepConnections(false);
  Session().CloseDatabase(temporary);
  Session().SetKeepConnections(true);
  EXPECT_EQ(Session().FindDatabase(file_), nullptr);
}

// Counts what a data link is told.
class CountingLink : public TDataLink {
 public:
  int changed = 0, scrolled = 0, active = 0;

 protected:
  void ActiveChanged() override { ++active; }
  void DataSetChanged() override { ++changed; }
  void DataSetScrolled(int) override { ++scrolled; }
};

TEST_F(BdeWrite, DataEventsAndDisabledControls) {
  TQuery q;
  q.SetDatabaseName(file_);
  q.SetSQL(
      QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) "
                     "SELECT i FROM n"));
  TDataSource source;
  source.SetDataSet(&q);
  CountingLink link;
  link.SetDataSource(&source);
  int afterScroll = 0;
  q.AfterScroll = [&](TDataSet*) { ++afterScroll; };
  q.Open();
  EXPECT_EQ(link.active, 1);
  EXPECT_TRUE(link.Active());
  q.Next();
  q.Next();
  EXPECT_EQ(link.scrolled, 2);
  q.DisableControls();
  for (int i = 0; i < 5; ++i) q.Next();
  EXPECT_EQ(link.scrolled, 2);
  q.EnableControls();
  EXPECT_EQ(link.changed, 1);  // one data-set change for the whole batch
  EXPECT_EQ(afterScroll, 1 + 2 + 5);
  q.Close();
  EXPECT_FALSE(link.Active());
  EXPECT_EQ(link.active, 2);
}

TEST_F(BdeWrite, CalculatedAndLookupFields) {
  file_ = QDir(test::scratchDir()).filePath(QStringLiteral("lookup.db"));
  CreateDatabaseFromScript(
      file_, QStringLiteral("CREATE TABLE p (id INTEGER PRIMARY KEY, name VARCHAR(10));"
                            "INSERT INTO p VALUES (1, 'один'), (2, 'два');"
                            "CREATE TABLE l (id INTEGER PRIMARY KEY, pid INTEGER, qty INTEGER);"
                            "INSERT INTO l VALUES (10, 2, 3), (11, 1, 4), (12, 3, 5);"));
  TComponent owner;
  TTable products(&owner);
  products.SetDatabaseName(file_);
  products.SetTableName(QStringLiteral("p"));
  TTable lines(&owner);
  lines.SetDatabaseName(file_);
  lines.SetTableName(QStringLiteral("l"));
  lines.FieldDefs().Update();
  for (int i = 0; i < lines.FieldDefs().Count(); ++i) lines.FieldDefs()[i]->CreateField(&lines);
  auto* twice = new TIntegerField(&lines);
  twice->SetFieldName(QStringLiteral("twice"));
  twice->SetFieldKind(fkCalculated);
  twice->SetDataSet(&lines);
  auto* name = new TStringField(&lines);
  name->SetFieldName(QStringLiteral("pname"));
  name->SetSize(10);
  name->SetFieldKind(fkLookup);
  name->SetLookupDataSet(&products);
  name->SetKeyFields(QStringLiteral("pid"));
  name->SetLookupKeyFields(QStringLiteral("id"));
  name->SetLookupResultField(QStringLiteral("name"));
  name->SetDataSet(&lines);
  lines.OnCalcFields = [](TDataSet* ds) {
    ds->FieldByName(QStringLiteral("twice"))
        ->SetAsInteger(ds->FieldByName(QStringLiteral("qty"))->AsInteger() * 2);
  };
  lines.Open();  // opens the lookup data set too
  EXPECT_TRUE(products.Active());
  QStringList rows;
  for (lines.First(); !lines.Eof(); lines.Next())
    rows << lines.FieldByName(QStringLiteral("twice"))->AsString() + QLatin1Char('|') +
                lines.FieldByName(QStringLiteral("pname"))->AsString();
  EXPECT_EQ(rows, QStringList(
                      {QStringLiteral("6|два"), QStringLiteral("8|один"), QStringLiteral("10|")}));
  // A filter may use calculated fields.
  lines.SetFilter(QStringLiteral("twice > 6"));
  lines.SetFiltered(true);
  EXPECT_EQ(lines.RecordCount(), 2);
  // Persistent fields must match the columns.
  lines.Close();
  lines.FieldByName(QStringLiteral("qty"))->SetFieldName(QStringLiteral("missing"));
  EXPECT_THROW(lines.Open(), EDatabaseError);
  EXPECT_FALSE(lines.Active());
}

}  // namespace
}  // namespace quarnel
