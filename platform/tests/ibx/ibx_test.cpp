// The InterBase-style components against a real Firebird database (embedded engine) made by
// isql-fb in a scratch folder.
#include <gtest/gtest.h>

#include <QProcess>
#include <memory>

#include "platform/db/fields.h"
#include "platform/db/ibx/ib_database.h"
#include "platform/db/ibx/ib_dataset.h"
#include "platform/ui/scripted_ui_service.h"
#include "tests/common/fb_database.h"

namespace quarnel {
namespace {

const char* kScript = R"(
CREATE TABLE T_TYPES (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, I INTEGER, L BIGINT,
  N2 NUMERIC(10,2), N4 DECIMAL(18,4), D DOUBLE PRECISION, F FLOAT, DT DATE, TM TIME,
  TS TIMESTAMP, C CHAR(5), V VARCHAR(40), M BLOB SUB_TYPE 1, B BLOB SUB_TYPE 0, BO BOOLEAN);
INSERT INTO T_TYPES VALUES (1, -7, 123456, 9000000000123, 12345.67, -98765.4321, 2.5, 0.5,
  '2024-02-29', '13:45:30.5000', '1999-12-31 23:59:59', 'Ёж', 'Съешь же ещё этих мягких булок',
  'Память 😀', x'00FF10', TRUE);
INSERT INTO T_TYPES (ID) VALUES (2);
INSERT INTO T_TYPES (ID, M, B) VALUES (3, RPAD(CAST('' AS BLOB SUB_TYPE 1), 1048576, 'ab'),
  CAST(RPAD(CAST('' AS BLOB SUB_TYPE 1), 1048576, 'z') AS BLOB SUB_TYPE 0));
CREATE TABLE CUSTOMERS (CUST_ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(30));
CREATE TABLE ORDERS (ORDER_ID INTEGER NOT NULL PRIMARY KEY, CUST_ID INTEGER, AMOUNT NUMERIC(10,2));
CREATE INDEX BY_CUST ON ORDERS (CUST_ID, AMOUNT);
CREATE DESCENDING INDEX BY_AMOUNT ON ORDERS (AMOUNT);
INSERT INTO CUSTOMERS VALUES (1, 'Иванов');
INSERT INTO CUSTOMERS VALUES (2, 'Petrov');
INSERT INTO CUSTOMERS VALUES (3, 'Nobody');
INSERT INTO ORDERS VALUES (10, 1, 5.00);
INSERT INTO ORDERS VALUES (11, 2, 7.50);
INSERT INTO ORDERS VALUES (12, 1, 1.25);
INSERT INTO ORDERS VALUES (13, 2, 3.00);
CREATE TABLE NOTES (ID INTEGER, TXT VARCHAR(100));
CREATE VIEW BIG_ORDERS AS SELECT * FROM ORDERS WHERE AMOUNT > 4;
CREATE TABLE RU (ID INTEGER, "Сумма, руб" NUMERIC(12,2), "Имя" VARCHAR(20), TB BLOB SUB_TYPE 0);
INSERT INTO RU VALUES (1, 1000.50, 'Иванов', x'D0B0D0B1');
INSERT INTO RU VALUES (2, 0.01, 'Ёлкин', x'B8E6');
)";

class Ibx : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fb_ = new test::FbDatabase;
    if (!fb_->Create(kScript)) error_ = fb_->Error();
    else fb_->Hold();
  }
  static void TearDownTestSuite() {
    delete fb_;
    fb_ = nullptr;
  }
  void SetUp() override {
    if (!error_.empty()) GTEST_SKIP() << "Firebird cannot run here: " << error_;
    db_ = std::make_unique<TIBDatabase>();
    tr_ = std::make_unique<TIBTransaction>();
    db_->SetDatabaseName(QString::fromStdString(fb_->Path()));
    db_->Params().Add(QStringLiteral("user_name=SYSDBA"));
    db_->SetLoginPrompt(false);
    tr_->SetDefaultDatabase(db_.get());
    db_->SetDefaultTransaction(tr_.get());
  }
  void TearDown() override {
    tr_.reset();
    db_.reset();
  }
  std::unique_ptr<TIBQuery> Query(const QString& sql) {
    auto q = std::make_unique<TIBQuery>();
    q->SetDatabase(db_.get());
    q->SQL().SetText(sql);
    return q;
  }
  static QStringList Column(TDataSet& ds, const QString& field) {
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next()) out.append(ds.FieldByName(field)->AsString());
    return out;
  }

  static inline test::FbDatabase* fb_ = nullptr;
  static inline std::string error_;
  std::unique_ptr<TIBDatabase> db_;
  std::unique_ptr<TIBTransaction> tr_;
};

TEST_F(Ibx, ColumnTypesReadBackWithTheirFieldTypes) {
  auto q = Query(QStringLiteral("SELECT * FROM T_TYPES ORDER BY ID"));
  q->Open();
  struct Row {
    const char* field;
    TFieldType type;
    const char* value;  // row 1, as text
  } rows[] = {
      {"S", ftSmallint, "-7"},
      {"I", ftInteger, "123456"},
      {"L", ftLargeint, "9000000000123"},
      // Scaled 64-bit integers keep their exact value, whatever their declared precision.
      {"N2", ftFMTBcd, "12345,67"},
      {"N4", ftFMTBcd, "-98765,4321"},
      {"D", ftFloat, "2,5"},
      {"F", ftFloat, "0,5"},
      {"DT", ftDate, "29.02.2024"},
      {"TM", ftTime, "13:45:30"},
      {"TS", ftDateTime, "31.12.1999 23:59:59"},
      {"C", ftString, "Ёж"},
      {"V", ftString, "Съешь же ещё этих мягких булок"},
      {"M", ftMemo, "Память 😀"},
      {"BO", ftBoolean, "True"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    TField* f = q->FieldByName(QString::fromLatin1(row.field));
    EXPECT_EQ(f->DataType(), row.type);
    EXPECT_EQ(f->AsString(), QString::fromUtf8(row.value));
  }
  EXPECT_EQ(q->FieldByName(QStringLiteral("N2"))->AsCurrency().Scaled, 123456700);
  EXPECT_EQ(q->FieldByName(QStringLiteral("B"))->DataType(), ftBlob);
  auto* blob = dynamic_cast<TBlobField*>(q->FieldByName(QStringLiteral("B")));
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(blob->AsBytes(), QByteArray("\x00\xff\x10", 3));

  q->Next();  // all NULL but the key
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    EXPECT_TRUE(q->FieldByName(QString::fromLatin1(row.field))->IsNull());
  }
  q->Next();  // megabyte blobs
  EXPECT_EQ(q->FieldByName(QStringLiteral("M"))->AsString().size(), 1048576);
  EXPECT_TRUE(q->FieldByName(QStringLiteral("M"))->AsString().startsWith(QStringLiteral("abab")));
  EXPECT_EQ(dynamic_cast<TBlobField*>(q->FieldByName(QStringLiteral("B")))->AsBytes(),
            QByteArray(1048576, 'z'));
  q->Next();
  EXPECT_TRUE(q->Eof());
  EXPECT_EQ(q->RecordCount(), 3);
}

TEST_F(Ibx, TextIsNeverCut) {
  auto q = Query(QString::fromUtf8(
      "SELECT CAST('\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80' AS VARCHAR(3)) AS E, "
      "CAST('Ёжик' AS CHAR(6)) AS C FROM RDB$DATABASE"));
  q->Open();
  EXPECT_EQ(q->FieldByName(QStringLiteral("E"))->AsString(),
            QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"));
  EXPECT_EQ(q->FieldByName(QStringLiteral("C"))->AsString(), QStringLiteral("Ёжик"));
}

// Parameters of every type with a fraction, typed as a user types them, reach the server as the
// value typed: a Currency once came scaled down by up to 10^4.
TEST_F(Ibx, FractionParametersReachTheServerAsTyped) {
  struct Case {
    const char* typed;
    const char* cast;  // CAST(:p AS VARCHAR(40)) as Firebird prints the value
    int rows;          // of ORDERS with AMOUNT >= :p
  } cases[] = {
      {"1000,5", "1000.5", 0}, {"2000", "2000", 0}, {"0,01", "0.01", 4},
      {"5", "5", 2},           {"1,25", "1.25", 4}, {"-3,5", "-3.5", 4},
  };
  for (TFieldType type : {ftCurrency, ftBCD, ftFMTBcd, ftFloat}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(FieldTypeName(type).toUtf8()) + " " + c.typed);
      auto cast = Query(QStringLiteral("SELECT CAST(:p AS DOUBLE PRECISION) FROM RDB$DATABASE"));
      cast->ParamByName(QStringLiteral("p"))->SetDataType(type);
      cast->ParamByName(QStringLiteral("p"))->SetText(QString::fromUtf8(c.typed));
      cast->Open();
      EXPECT_EQ(cast->Fields().Fields(0)->AsFloat(), QString::fromUtf8(c.cast).toDouble());
      auto where = Query(QStringLiteral("SELECT COUNT(*) FROM ORDERS WHERE AMOUNT >= :p"));
      where->ParamByName(QStringLiteral("p"))->SetDataType(type);
      where->ParamByName(QStringLiteral("p"))->SetText(QString::fromUtf8(c.typed));
      where->Open();
      EXPECT_EQ(where->Fields().Fields(0)->AsInteger(), c.rows);
    }
  }
}

// Column names and texts read right whatever the connection's character set; text kept in a
// binary blob reads as the connection's text (UTF-8 where it is valid and declared, else the
// users' code page).
TEST_F(Ibx, NamesAndBlobTextsReadInEveryConnectionCharset) {
  for (const char* charset : {"", "UTF8", "WIN1251", "NONE"}) {
    SCOPED_TRACE(charset);
    TIBDatabase db;
    TIBTransaction tr;
    db.SetDatabaseName(QString::fromStdString(fb_->Path()));
    db.Params().Add(QStringLiteral("user_name=SYSDBA"));
    if (*charset) db.Params().Add(QStringLiteral("lc_ctype=") + QLatin1String(charset));
    db.SetLoginPrompt(false);
    tr.SetDefaultDatabase(&db);
    db.SetDefaultTransaction(&tr);
    TIBQuery q;
    q.SetDatabase(&db);
    q.SQL().SetText(QStringLiteral("SELECT * FROM RU ORDER BY ID"));
    q.Open();
    QStringList names;
    for (int i = 0; i < q.FieldCount(); ++i) names << q.Fields().Fields(i)->FieldName();
    EXPECT_EQ(names.join(u'|'), QStringLiteral("ID|Сумма, руб|Имя|TB"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("Сумма, руб"))->AsString(), QStringLiteral("1000,5"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("Имя"))->AsString(), QStringLiteral("Иванов"));
    // NONE declares nothing: the blob's bytes are the users' code page.
    const bool utf8 = QLatin1String(charset) != u"WIN1251" && QLatin1String(charset) != u"NONE";
    EXPECT_EQ(q.FieldByName(QStringLiteral("TB"))->AsString(),
              utf8 ? QStringLiteral("аб") : QStringLiteral("Р°Р±"));
    q.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("Имя"))->AsString(), QStringLiteral("Ёлкин"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("TB"))->AsString(), QStringLiteral("ёж"));
  }
}

// The embedded engine runs in this process under the users' locale (a decimal comma), yet
// converts numbers as its own tools do.
TEST_F(Ibx, EngineConvertsNumbersAsItsToolsDoUnderAnyLocale) {
  auto q = Query(QStringLiteral(
      "SELECT CAST(CAST(1234.5 AS DOUBLE PRECISION) AS VARCHAR(40)) AS T, "
      "CAST(CAST(CAST(1234.5 AS DOUBLE PRECISION) AS VARCHAR(40)) AS DOUBLE PRECISION) AS D "
      "FROM RDB$DATABASE"));
  q->Open();
  EXPECT_TRUE(q->FieldByName(QStringLiteral("T"))->AsString().startsWith(QStringLiteral("1234.5")))
      << q->FieldByName(QStringLiteral("T"))->AsString().toStdString();
  EXPECT_EQ(q->FieldByName(QStringLiteral("D"))->AsFloat(), 1234.5);
}

TEST_F(Ibx, ParameterValuesAreBoundNeverSpliced) {
  const QString nasty = QStringLiteral("x'; DELETE FROM NOTES; -- ёж");
  auto ins = Query(QStringLiteral("INSERT INTO NOTES (ID, TXT) VALUES (:ID, :TXT)"));
  ins->ParamByName(QStringLiteral("ID"))->SetAsInteger(1);
  ins->ParamByName(QStringLiteral("TXT"))->SetAsString(nasty);
  ins->ExecSQL();
  EXPECT_EQ(ins->RowsAffected(), 1);
  auto q = Query(QStringLiteral("SELECT ID, TXT FROM NOTES WHERE TXT = :T"));
  q->ParamByName(QStringLiteral("T"))->SetAsString(nasty);
  q->Open();
  EXPECT_EQ(Column(*q, QStringLiteral("TXT")), QStringList{nasty});
  q->Close();
  tr_->Rollback();
}

TEST_F(Ibx, ExecSqlWorkIsCommittedWhenTheDatabaseDisconnects) {
  auto ins = Query(QStringLiteral("INSERT INTO NOTES (ID, TXT) VALUES (42, 'kept')"));
  ins->ExecSQL();
  db_->Close();
  EXPECT_FALSE(tr_->Active());
  // The same isql-fb run reads the row and clears the table for the other tests.
  std::string out = fb_->Isql("CONNECT '" + fb_->Path() +
                              "' USER 'SYSDBA';\nSELECT TXT FROM NOTES WHERE ID = 42;\n"
                              "DELETE FROM NOTES;\nCOMMIT;\n");
  EXPECT_NE(out.find("kept"), std::string::npos) << out;
}

TEST_F(Ibx, TableMasterDetailFollowsTheMasterRecord) {
  TIBTable customers, orders;
  customers.SetDatabase(db_.get());
  customers.SetTableName(QStringLiteral("customers"));  // unquoted: any case
  TDataSource source;
  source.SetDataSet(&customers);
  orders.SetDatabase(db_.get());
  orders.SetTableName(QStringLiteral("ORDERS"));
  orders.SetIndexName(QStringLiteral("BY_CUST"));
  orders.SetMasterSource(&source);
  orders.SetMasterFields(QStringLiteral("CUST_ID"));
  customers.Open();
  orders.Open();
  EXPECT_EQ(Column(orders, QStringLiteral("ORDER_ID")), (QStringList{"12", "10"}));
  customers.Next();
  EXPECT_EQ(Column(orders, QStringLiteral("ORDER_ID")), (QStringList{"13", "11"}));
  customers.Next();
  EXPECT_TRUE(orders.IsEmpty());
  EXPECT_EQ(orders.IndexFieldCount(), 2);
  EXPECT_EQ(orders.IndexFields(1)->FieldName(), QStringLiteral("AMOUNT"));
}

TEST_F(Ibx, QueryParametersTakeTheMastersFields) {
  TIBTable customers;
  customers.SetDatabase(db_.get());
  customers.SetTableName(QStringLiteral("CUSTOMERS"));
  TDataSource source;
  source.SetDataSet(&customers);
  auto orders = Query(
      QStringLiteral("SELECT ORDER_ID FROM ORDERS WHERE CUST_ID = :CUST_ID ORDER BY ORDER_ID"));
  orders->SetDataSource(&source);
  customers.Open();
  orders->Open();
  EXPECT_EQ(Column(*orders, QStringLiteral("ORDER_ID")), (QStringList{"10", "12"}));
  customers.Next();
  EXPECT_EQ(Column(*orders, QStringLiteral("ORDER_ID")), (QStringList{"11", "13"}));
  EXPECT_FALSE(orders->ParamByName(QStringLiteral("CUST_ID"))->Bound());
}

TEST_F(Ibx, IndexesComeFromTheCatalogue) {
  TIBTable orders;
  orders.SetDatabase(db_.get());
  orders.SetTableName(QStringLiteral("ORDERS"));
  orders.UpdateIndexDefs();
  TIndexDef* byCust = orders.IndexDefs().Find(QStringLiteral("BY_CUST"));
  EXPECT_EQ(byCust->Fields(), QStringLiteral("CUST_ID;AMOUNT"));
  EXPECT_TRUE(
      orders.IndexDefs().Find(QStringLiteral("BY_AMOUNT"))->Options().testFlag(ixDescending));
  bool primary = false;
  for (int i = 0; i < orders.IndexDefs().Count(); ++i)
    if (orders.IndexDefs()[i]->Options().testFlag(ixPrimary)) {
      primary = true;
      EXPECT_EQ(orders.IndexDefs()[i]->Fields(), QStringLiteral("ORDER_ID"));
    }
  EXPECT_TRUE(primary);

  orders.SetIndexName(QStringLiteral("BY_AMOUNT"));
  orders.SetIndexFieldNames(QStringLiteral("amount;order_id"));
  EXPECT_TRUE(orders.IndexName().isEmpty());
  orders.Open();
  EXPECT_EQ(Column(orders, QStringLiteral("ORDER_ID")), (QStringList{"12", "13", "10", "11"}));
  orders.SetIndexName(QStringLiteral("BY_CUST"));
  EXPECT_TRUE(orders.IndexFieldNames().isEmpty());
  EXPECT_EQ(Column(orders, QStringLiteral("ORDER_ID")), (QStringList{"12", "10", "13", "11"}));

  orders.Close();
  orders.SetIndexFieldNames(QStringLiteral("AMOUNT\"; DROP TABLE ORDERS"));
  EXPECT_THROW(orders.Open(), EDatabaseError);
}

TEST_F(Ibx, FiltersAndFetchAll) {
  TIBTable orders;
  orders.SetDatabase(db_.get());
  orders.SetTableName(QStringLiteral("ORDERS"));
  orders.SetFilterText(QStringLiteral("AMOUNT > 4"));
  orders.SetFiltered(true);
  orders.Open();
  EXPECT_EQ(Column(orders, QStringLiteral("ORDER_ID")), (QStringList{"10", "11"}));
  orders.SetFiltered(false);
  orders.First();
  orders.Next();
  orders.FetchAll();
  EXPECT_EQ(orders.FieldByName(QStringLiteral("ORDER_ID"))->AsInteger(), 11);
  EXPECT_EQ(orders.RecordCount(), 4);
}

TEST_F(Ibx, TableNamesLeaveOutSystemTables) {
  TStringList names;
  db_->GetTableNames(names, false);
  QStringList got;
  for (int i = 0; i < names.Count(); ++i) got.append(names[i]);
  EXPECT_EQ(got, (QStringList{"BIG_ORDERS", "CUSTOMERS", "NOTES", "ORDERS", "RU", "T_TYPES"}));
  db_->GetTableNames(names, true);
  EXPECT_GE(names.IndexOf(QStringLiteral("RDB$RELATIONS")), 0);
}

TEST_F(Ibx, LoginPromptAsksThroughTheUiService) {
  db_->Params().Clear();
  db_->SetLoginPrompt(true);
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  ui.Queue(TUiAnswer::Input(QStringLiteral("SYSDBA")));
  ui.Queue(TUiAnswer::Input(QStringLiteral("secret")));
  db_->Open();
  EXPECT_TRUE(db_->Connected());
  ASSERT_EQ(ui.Calls().size(), 2u);
  EXPECT_EQ(ui.Calls()[0].Kind, ucInputQuery);
  // The password is typed unseen.
  EXPECT_EQ(ui.Calls()[1].Kind, ucPasswordQuery);
  // The typed password is not kept.
  EXPECT_EQ(db_->Params().Count(), 0);
  db_->Close();

  ui.Queue(TUiAnswer::Cancel());
  try {
    db_->Open();
    FAIL() << "connected without a login";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("cancelled"))) << e.Message().toStdString();
  }
  EXPECT_FALSE(db_->Connected());
}

TEST_F(Ibx, ErrorsSayWhatWentWrong) {
  auto bad = Query(QStringLiteral("SELEKT * FROM ORDERS"));
  try {
    bad->Open();
    FAIL();
  } catch (const EIBInterBaseError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("Token unknown"))) << e.Message().toStdString();
    EXPECT_EQ(e.SQLCode(), -104);
  }
  auto missing = Query(QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
  EXPECT_THROW(missing->Open(), EIBInterBaseError);

  TIBDatabase other;
  other.SetLoginPrompt(false);
  other.SetDatabaseName(QString::fromStdString(fb_->Folder() + "/missing.fdb"));
  try {
    other.Open();
    FAIL();
  } catch (const EIBInterBaseError& e) {
    // What failed comes first, in Russian; Firebird's own words follow.
    EXPECT_TRUE(e.Message().startsWith(
        QStringLiteral("Не удалось подключиться к базе данных: файл \"%1\" не открывается.\n")
            .arg(other.DatabaseName())))
        << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("I/O error"))) << e.Message().toStdString();
  }
  other.SetDatabaseName(QString::fromStdString(fb_->Path()));
  other.Params().Add(QStringLiteral("pasword=x"));
  try {
    other.Open();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("pasword"))) << e.Message().toStdString();
  }
}

// Refusals of the database are told in Russian first, naming the table, the column or the
// file, and then in Firebird's words.
TEST_F(Ibx, RefusalsAreRussianFirstThenFirebirds) {
  const struct {
    const char* sql;
    QString lead;
    const char* words;
  } rows[] = {
      {"INSERT INTO CUSTOMERS VALUES (1, 'x')",
       QStringLiteral("Запись не сохранена: в таблице CUSTOMERS уже есть строка с тем же "
                      "значением поля CUST_ID (ограничение INTEG_"),
       "violation of PRIMARY or UNIQUE KEY constraint"},
      {"INSERT INTO ORDERS (CUST_ID) VALUES (1)",
       QStringLiteral("Запись не сохранена: поле ORDER_ID таблицы ORDERS должно быть заполнено.\n"),
       "validation error for column"},
      {"INSERT INTO T_TYPES (ID, DT) VALUES (99, '2024-02-31')",
       QStringLiteral("Такой даты нет: \"2024-02-31\".\n"), "conversion error from string"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.sql);
    auto q = Query(QString::fromLatin1(row.sql));
    try {
      q->ExecSQL();
      ADD_FAILURE() << "no error";
    } catch (const EIBInterBaseError& e) {
      EXPECT_TRUE(e.Message().startsWith(row.lead)) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(QString::fromLatin1(row.words)))
          << e.Message().toStdString();
    }
  }
  if (tr_->Active()) tr_->Rollback();
  db_->SetConnected(false);

  // Another program holds the database: isql-fb stays attached while this one attaches.
  fb_->Release();
  struct HoldAgain {
    ~HoldAgain() { fb_->Hold(); }
  } holdAgain;
  QProcess holder;
  holder.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                QString::fromStdString(fb_->Path())});
  ASSERT_TRUE(holder.waitForStarted(10000));
  holder.write("SELECT 'held' FROM RDB$DATABASE;\n");
  QByteArray said;
  while (!said.contains("held") && holder.waitForReadyRead(20000)) said += holder.readAll();
  if (!said.contains("held")) {
    holder.kill();
    holder.waitForFinished();
    GTEST_SKIP() << "isql-fb could not hold the database: " << said.toStdString();
  }
  const QString path = QString::fromStdString(fb_->Path());
  TIBDatabase other;
  other.SetLoginPrompt(false);
  other.SetDatabaseName(path);
  other.Params().Add(QStringLiteral("user_name=SYSDBA"));
  try {
    other.Open();
    ADD_FAILURE() << "attached";
  } catch (const EIBInterBaseError& e) {
    EXPECT_TRUE(e.Message().startsWith(
        QStringLiteral("База данных \"%1\" уже открыта другой программой и здесь не "
                       "открывается; закройте её там и повторите.\n")
            .arg(path)))
        << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("already opened")));
  }
  holder.closeWriteChannel();
  if (!holder.waitForFinished(10000)) holder.kill();
}

TEST_F(Ibx, DataSetTakesTheDefaultTransactionAndStartsIt) {
  TIBQuery q;
  q.SetDatabase(db_.get());
  EXPECT_EQ(q.Transaction(), tr_.get());
  q.SQL().SetText(QStringLiteral("SELECT COUNT(*) AS N FROM ORDERS"));
  EXPECT_FALSE(db_->Connected());
  q.Open();
  EXPECT_TRUE(db_->Connected());
  EXPECT_TRUE(tr_->Active());
  EXPECT_EQ(q.FieldByName(QStringLiteral("N"))->AsInteger(), 4);
  tr_->Commit();
  EXPECT_FALSE(q.Active());
}

TEST_F(Ibx, AutoStopEndsTheTransactionWhenTheLastDataSetCloses) {
  const struct {
    const char* name;
    TAutoStopAction action;
    bool activeAfter;
  } rows[] = {{"none", saNone, true}, {"commit", saCommit, false}, {"rollback", saRollback, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    tr_->SetAutoStopAction(row.action);
    auto first = Query(QStringLiteral("SELECT COUNT(*) AS N FROM ORDERS"));
    auto second = Query(QStringLiteral("SELECT COUNT(*) AS N FROM NOTES"));
    first->Open();
    second->Open();
    first->Close();
    EXPECT_TRUE(tr_->Active());  // one data set is still open
    second->Close();
    EXPECT_EQ(tr_->Active(), row.activeAfter);
    if (tr_->Active()) tr_->Rollback();
  }
}

}  // namespace
}  // namespace quarnel
