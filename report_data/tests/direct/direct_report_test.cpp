// Reports that declare their own direct-access Oracle sessions and queries, against the private
// PostgreSQL server behind the alias ORCL of a scratch client home: the object protocol, the
// form-stream blocks, passwords kept out of every file, and a master/detail report built end to
// end.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>
#include <memory>

#include "engine/files/data_dictionary.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stream_utils.h"
#include "oracle_direct/logon.h"
#include "oracle_direct/query.h"
#include "oracle_direct/session.h"
#include "oracle_direct/sql_editor.h"
#include "oracle_direct/tests/editors/editor_support.h"
#include "oracle_direct/tests/logon/dialog_user.h"
#include "oracle_direct/tests/session/direct_fixture.h"
#include "oracle_direct/variables_editor.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/settings/secret_store.h"
#include "platform/tests/oci_sql/dialect_cases.h"
#include "report_data/direct/direct_adapters.h"
#include "report_data/editors/fields_editor_form.h"
#include "report_data/tests/adapter_forms_driver.h"
#include "report_data/tests/report_fixture.h"
#include "tests/common/pg_rows.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

using oradirect::TOracleSession;

class DirectReport : public AdapterReportTest {
 protected:
  DirectReport() {
    DialogPrompt();
    jqRegisterVEKAdapters();
  }
  // The program's own logon question (the set's logon dialog), taken before any test replaces it.
  static const std::function<bool(TOracleSession&)>& DialogPrompt() {
    static const std::function<bool(TOracleSession&)> prompt = jqVEKLogonPrompt;
    return prompt;
  }
  ~DirectReport() override {
    report_.reset();
    jqUnRegisterVEKAdapters();
  }
  void SetUp() override {
    if (oradirect::test::Server() == nullptr)
      GTEST_SKIP() << "the private PostgreSQL server cannot start: "
                   << oradirect::test::ServerProblem();
    oradirect::test::InstallStatements(true);
    oradirect::InstallQueryStatements();
    if (!seeded_) {
      TOracleSession s;
      s.SetLogonUsername("scott");
      s.SetLogonPassword("tiger");
      s.SetLogonDatabase("ORCL");
      s.LogOn();
      for (const char* sql : {
               "create table customers (id number(5), name varchar2(30), since date)",
               "insert into customers values (1, 'Иванов', to_date('2021-03-15', 'YYYY-MM-DD'))",
               "insert into customers values (2, 'Petrov', to_date('2019-07-01', 'YYYY-MM-DD'))",
               "insert into customers values (3, 'Сидоров', to_date('2022-11-30', 'YYYY-MM-DD'))",
               "create table orders (order_id number(5), cust_id number(5), amount number(7))",
               "insert into orders values (10, 1, 500)",
               "insert into orders values (11, 2, 750)",
               "insert into orders values (12, 1, 125)",
               "insert into orders values (13, 3, 300)",
               "insert into orders values (14, 1, 900)",
           })
        oradirect::test::RunSQL(s, QString::fromUtf8(sql));
      s.Commit();
      s.LogOff();
      seeded_ = true;
    }
    // Unless a test says otherwise nobody answers a logon question.
    jqVEKLogonPrompt = [this](TOracleSession&) {
      ++prompts_;
      return false;
    };
  }
  void TearDown() override {
    oradirect::SessionStatementFactory = nullptr;
    jqVEKLogonPrompt = nullptr;
  }

  TjqVEKDatabase* PlaceDatabase(int page, const QString& name = QStringLiteral("Database1")) {
    auto* db = Place<TjqVEKDatabase>(page, name);
    db->SetPropValue(QStringLiteral("LogonDatabase"), QStringLiteral("ORCL"));
    db->SetPropValue(QStringLiteral("LogonUsername"), QStringLiteral("scott"));
    db->SetPropValue(QStringLiteral("LogonPassword"), QStringLiteral("tiger"));
    return db;
  }
  // Customers since a date (a Date variable) and their orders, linked by the customer's ID.
  // The queries come before their session in the report.
  void MakeReport() {
    NewReport();
    const int dialog = AddDialogPage();
    auto* customers = Place<TjqVEKQuery>(dialog, QStringLiteral("Query1"));
    auto* orders = Place<TjqVEKQuery>(dialog, QStringLiteral("Query2"));
    PlaceDatabase(dialog)->SetPropValue(QStringLiteral("Connected"), true);
    for (TjqVEKQuery* q : {customers, orders})
      q->SetPropValue(QStringLiteral("Session"), QStringLiteral("Database1"));
    customers->SetPropValue(
        QStringLiteral("SQL"),
        QStringLiteral("select id, name from customers\nwhere since >= :since\norder by id"));
    customers->Query()->DeclareVariable(QStringLiteral("since"), 12);
    customers->Query()->SetVariableByIndex(0, QStringLiteral("01.01.2020"));
    orders->SetPropValue(
        QStringLiteral("SQL"),
        QStringLiteral(
            "select order_id, amount from orders where cust_id = :id order by order_id"));
    orders->Query()->DeclareVariable(QStringLiteral("id"), 3);
    orders->SetPropValue(QStringLiteral("Master"), QStringLiteral("Query1"));
    orders->SetPropValue(QStringLiteral("MasterField"), QStringLiteral("ID"));
    AddBand(btPageHeader, QString(), 0, QStringLiteral("Заказы клиентов"));
    dynamic_cast<TjqBandView*>(report_->FindObject(QStringLiteral("Band0")))->Flags |=
        TjqBandView::flOnFirstPage;
    AddBand(btMasterData, QStringLiteral("DialogForm._Query1"), 40,
            QStringLiteral("C:[DialogForm.Query1.\"ID\"] [DialogForm.Query1.\"NAME\"]"));
    AddBand(btDetailData, QStringLiteral("DialogForm._Query2"), 80,
            QStringLiteral("O:[DialogForm.Query2.\"ORDER_ID\"] [DialogForm.Query2.\"AMOUNT\"]"));
  }
  // Rows that psql -At prints for a query.
  QStringList Psql(const QString& sql) {
    return PsqlRows(*oradirect::test::Server(), sql, "orcl");
  }

  TSecretStoreScope secrets_{std::make_unique<TMemorySecretStore>()};
  int prompts_ = 0;
  static inline bool seeded_ = false;
};

QString Choices(TjqObject& object, const char* property) {
  object.DefineProperties();
  const TjqPropRec* rec = object.FindPropRec(QString::fromLatin1(property));
  if (!rec || !rec->ChoiceNames) return QString();
  QStringList names;
  for (int i = 0; i < rec->ChoiceNames->Count(); ++i) names << rec->ChoiceNames->Get(i);
  return names.join(QLatin1Char(';'));
}

QStringList PropertyNames(TjqObject& object) {
  object.DefineProperties();
  QStringList names;
  for (const auto& rec : object.PropertyList()) names << rec->PropertyName;
  return names;
}

TEST_F(DirectReport, PropertiesSetAndGetThroughTheObjectProtocol) {
  NewReport();
  const int dialog = AddDialogPage();
  auto* db = PlaceDatabase(dialog, QStringLiteral("Session9"));
  PlaceDatabase(dialog, QStringLiteral("Database1"));
  auto* q1 = Place<TjqVEKQuery>(dialog, QStringLiteral("Query1"));
  auto* q2 = Place<TjqVEKQuery>(dialog, QStringLiteral("Query2"));
  Place<TjqVEKQuery>(dialog, QStringLiteral("Query3"));

  EXPECT_EQ(PropertyNames(*q1),
            (QStringList{"Name", "Restrictions", "Active", "Session", "FieldCount", "Filter", "EOF",
                         "RecordCount", "Master", "MasterField", "Params", "SQL", "SQL.Count",
                         "StringFieldsOnly"}));
  EXPECT_EQ(PropertyNames(*db), (QStringList{"Name", "Restrictions", "Connected", "LogonDatabase",
                                             "LogonPassword", "LogonUsername"}));
  EXPECT_EQ(Choices(*q1, "Session"), QStringLiteral("Database1;Session9"));
  EXPECT_EQ(Choices(*q1, "Master"), QStringLiteral("Query2;Query3"));
  EXPECT_TRUE(
      Choices(*db, "LogonDatabase").split(QLatin1Char(';')).contains(QStringLiteral("ORCL")));

  struct Case {
    const char* name;
    TjqObject* object;
    const char* property;
    Variant value;
    Variant expected;
  };
  const Case cases[] = {
      {"session", q1, "Session", QStringLiteral("Database1"), QStringLiteral("Database1")},
      {"no such session", q2, "Session", QStringLiteral("Nothing"), QString()},
      {"filter", q1, "Filter", QStringLiteral("ID > 1"), QStringLiteral("ID > 1")},
      {"sql", q1, "SQL", QStringLiteral("select id\nfrom customers\norder by id"),
       QStringLiteral("select id\r\nfrom customers\r\norder by id\r\n")},
      {"master", q2, "Master", QStringLiteral("Query1"), QStringLiteral("Query1")},
      {"master field", q2, "MasterField", QStringLiteral("ID"), QStringLiteral("ID")},
      {"string fields only", q1, "StringFieldsOnly", true, true},
      {"logon database", db, "LogonDatabase", QStringLiteral("ORCL.WORLD"),
       QStringLiteral("ORCL.WORLD")},
      {"user", db, "LogonUsername", QStringLiteral("scott"), QStringLiteral("scott")},
      {"password is never shown", db, "LogonPassword", QStringLiteral("tiger"), QString()},
      {"password typed with the user", db, "LogonUsername", QStringLiteral("scott/tiger@ORCL"),
       QStringLiteral("scott")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.object->SetPropValue(QString::fromLatin1(c.property), c.value);
    EXPECT_EQ(c.object->GetPropValue(QString::fromLatin1(c.property)).AsString(),
              c.expected.AsString());
  }
  EXPECT_EQ(q1->GetPropValue(QStringLiteral("SQL.COUNT")).AsInteger(), 3);
  EXPECT_TRUE(q1->Query()->ReadOnly());
  EXPECT_EQ(q2->Query()->Master(), q1->Query());

  // Wrong classes and a cycle.
  EXPECT_THROW(q1->SetPropValue(QStringLiteral("Session"), QStringLiteral("Query2")), EInvalidCast);
  EXPECT_THROW(q1->SetPropValue(QStringLiteral("Master"), QStringLiteral("Database1")),
               EInvalidCast);
  EXPECT_THROW_MESSAGE(q1->SetPropValue(QStringLiteral("Master"), QStringLiteral("Query2")),
                       "Circular master/detail dependency not allowed");
  EXPECT_EQ(q1->Query()->Master(), nullptr);

  // Connected through the object protocol; no script method of the database does anything.
  db->SetPropValue(QStringLiteral("LogonDatabase"), QStringLiteral("ORCL"));
  db->SetPropValue(QStringLiteral("Connected"), true);
  EXPECT_TRUE(db->GetPropValue(QStringLiteral("Connected")).AsBoolean());
  for (const char* method : {"CLOSE", "OPEN", "PARAMS.CLEAR", "SETINDEXPROPERTY", "LOGOFF"}) {
    SCOPED_TRACE(method);
    Variant answer;
    db->DoMethod(QString::fromLatin1(method), QStringLiteral("x"), 1, 2, answer);
    EXPECT_TRUE(answer.IsNull() || answer.IsEmpty());
    EXPECT_TRUE(db->Session()->Connected());
    EXPECT_EQ(db->Session()->LogonUsername(), QStringLiteral("scott"));
  }
  db->SetPropValue(QStringLiteral("Connected"), false);
  EXPECT_FALSE(db->Session()->Connected());
}

TEST_F(DirectReport, QueryMethodsRunTheStoredSqlAndVariables) {
  NewReport();
  const int dialog = AddDialogPage();
  PlaceDatabase(dialog)->SetPropValue(QStringLiteral("Connected"), true);
  auto* q = Place<TjqVEKQuery>(dialog, QStringLiteral("Query1"));
  q->SetPropValue(QStringLiteral("Session"), QStringLiteral("Database1"));
  Variant answer;
  q->DoMethod(QStringLiteral("SQL.ADD"), QStringLiteral("'select name from customers'"), {}, {},
              answer);
  q->DoMethod(QStringLiteral("SQL.ADD"), QStringLiteral("'where id = :id'"), {}, {}, answer);
  q->Query()->DeclareVariable(QStringLiteral("id"), 3);
  q->Query()->SetVariableByIndex(0, QStringLiteral("2"));
  EXPECT_EQ(q->GetPropValue(QStringLiteral("SQL.Count")).AsInteger(), 2);
  answer = Variant::Null();
  ASSERT_NO_THROW(q->DoMethod(QStringLiteral("OPEN"), {}, {}, {}, answer));
  answer = Variant::Null();
  q->DoMethod(QStringLiteral("GETINDEXPROPERTY"), QStringLiteral("FIELDS"), QStringLiteral("NAME"),
              {}, answer);
  EXPECT_EQ(answer.AsString(), QStringLiteral("Petrov"));
  EXPECT_EQ(q->GetPropValue(QStringLiteral("FieldCount")).AsInteger(), 1);
  EXPECT_EQ(q->GetPropValue(QStringLiteral("RecordCount")).AsInteger(), 1);
  q->DoMethod(QStringLiteral("CLOSE"), {}, {}, {}, answer);
  q->SetPropValue(QStringLiteral("SQL"),
                  QStringLiteral("update customers set name = name where id = :id"));
  EXPECT_NO_THROW(q->DoMethod(QStringLiteral("EXECSQL"), {}, {}, {}, answer));
  // Read-only all the way: the data set refuses to edit.
  q->SetPropValue(QStringLiteral("SQL"),
                  QStringLiteral("select name from customers where id = :id"));
  q->SetPropValue(QStringLiteral("Active"), true);
  EXPECT_ANY_THROW(q->Query()->Edit());
}

// The query block and the database block, field by field.
TEST_F(DirectReport, BlocksAreWrittenInTheirLayoutAndReadBack) {
  NewReport();
  const int dialog = AddDialogPage();
  auto* db = PlaceDatabase(dialog);
  auto* q = Place<TjqVEKQuery>(dialog, QStringLiteral("Query1"));
  q->SetPropValue(QStringLiteral("Session"), QStringLiteral("Database1"));
  q->SetPropValue(QStringLiteral("Filter"), QStringLiteral("ID > 0"));
  q->SetPropValue(QStringLiteral("SQL"), QStringLiteral("select *\nfrom customers"));
  q->SetPropValue(QStringLiteral("StringFieldsOnly"), true);
  q->Query()->DeclareVariable(QStringLiteral("since"), 12);
  q->Query()->DeclareVariable(QStringLiteral("rows"), 116);
  q->Query()->DeclareVariable(QStringLiteral("n"), 3);
  q->Query()->SetVariableByIndex(0, QStringLiteral("15.03.2021"));
  const Variant date = q->Query()->GetVariableByIndex(0);
  ASSERT_EQ(date.VarType(), varDate);

  TMemoryStream saved;
  q->SaveToStream(saved);
  EXPECT_EQ(q->StreamVersion * 10 + q->SubVersion, 21);
  TMemoryStream expected;
  q->TjqNonVisualControl::SaveToStream(expected);
  jqWriteString(expected, QStringLiteral("Database1"));
  jqWriteString(expected, QStringLiteral("ID > 0"));
  jqWriteString(expected, QString());
  jqWriteString(expected, QString());
  TStringList sql;
  sql.SetText(QStringLiteral("select *\nfrom customers"));
  jqWriteMemo(expected, sql);
  jqWriteByte(expected, 0);
  jqWriteByte(expected, 1);
  jqWriteWord(expected, 0);  // no persistent fields
  jqWriteWord(expected, 3);
  jqWriteWord(expected, 12);
  jqWriteString(expected, QStringLiteral(":SINCE"));
  jqWriteString(expected, QStringLiteral("15.03.2021"));
  jqWriteWord(expected, 116);
  jqWriteString(expected, QStringLiteral(":ROWS"));
  jqWriteWord(expected, 3);
  jqWriteString(expected, QStringLiteral(":N"));
  jqWriteString(expected, QString());
  EXPECT_EQ(saved.Bytes().toHex(' ').toStdString(), expected.Bytes().toHex(' ').toStdString());

  saved.SetPosition(0);
  auto* back = Place<TjqVEKQuery>(dialog, QStringLiteral("Query2"));
  back->LoadFromStream(saved);
  EXPECT_EQ(saved.Position(), saved.Size());
  ASSERT_EQ(back->Query()->VariableCount(), 3);
  EXPECT_EQ(back->Query()->VariableType(1), 116);
  EXPECT_EQ(back->Query()->GetVariableByIndex(0).VarType(), varDate);
  EXPECT_EQ(back->Query()->GetVariableByIndex(0).AsDouble(), date.AsDouble());
  EXPECT_TRUE(back->Query()->GetVariableByIndex(2).IsEmpty() ||
              back->Query()->GetVariableByIndex(2).IsNull());
  EXPECT_TRUE(back->Query()->Filtered());
  EXPECT_TRUE(back->Query()->StringFieldsOnly());
  EXPECT_EQ(back->Query()->Session(), db->Session());

  TMemoryStream dbSaved;
  db->SetPropValue(QStringLiteral("Connected"), true);
  db->SaveToStream(dbSaved);
  TMemoryStream dbExpected;
  db->TjqNonVisualControl::SaveToStream(dbExpected);
  jqWriteString(dbExpected, QStringLiteral("ORCL"));
  jqWriteString(dbExpected, QStringLiteral("scott"));
  jqWriteString(dbExpected, QString());  // the password field stays empty
  jqWriteByte(dbExpected, 1);
  EXPECT_EQ(dbSaved.Bytes(), dbExpected.Bytes());
}

TEST_F(DirectReport, TruncatedBlocksAreRefusedAndLeaveNothingHalfLoaded) {
  NewReport();
  const int dialog = AddDialogPage();
  auto* db = PlaceDatabase(dialog);
  auto* q = Place<TjqVEKQuery>(dialog, QStringLiteral("Query1"));
  q->SetPropValue(QStringLiteral("Session"), QStringLiteral("Database1"));
  q->SetPropValue(QStringLiteral("SQL"), QStringLiteral("select id from customers"));
  q->Query()->DeclareVariable(QStringLiteral("since"), 12);
  q->Query()->SetVariableByIndex(0, QStringLiteral("15.03.2021"));
  TMemoryStream full;
  q->SaveToStream(full);
  TMemoryStream dbFull;
  db->SaveToStream(dbFull);
  TMemoryStream view;
  q->TjqNonVisualControl::SaveToStream(view);
  // The originals step aside so that a loaded name clashes with nothing.
  q->SetPropValue(QStringLiteral("Name"), QStringLiteral("Original1"));
  db->SetPropValue(QStringLiteral("Name"), QStringLiteral("Original2"));

  for (qint64 cut = view.Size(); cut <= full.Size(); ++cut) {
    SCOPED_TRACE(cut);
    TMemoryStream part;
    part.WriteBytes(full.Bytes().left(cut));
    part.SetPosition(0);
    auto target = std::make_unique<TjqVEKQuery>();
    if (cut == full.Size()) {
      target->LoadFromStream(part);
      EXPECT_EQ(target->Query()->VariableCount(), 1);
      continue;
    }
    EXPECT_THROW(target->LoadFromStream(part), std::exception);
    EXPECT_EQ(target->Query()->SQL().Count(), 0);
    EXPECT_EQ(target->Query()->VariableCount(), 0);
  }
  for (qint64 cut = view.Size(); cut <= dbFull.Size(); ++cut) {
    SCOPED_TRACE(cut);
    TMemoryStream part;
    part.WriteBytes(dbFull.Bytes().left(cut));
    part.SetPosition(0);
    auto target = std::make_unique<TjqVEKDatabase>();
    if (cut == dbFull.Size()) {
      target->LoadFromStream(part);
      EXPECT_EQ(target->Session()->LogonUsername(), QStringLiteral("scott"));
      continue;
    }
    EXPECT_THROW(target->LoadFromStream(part), std::exception);
    EXPECT_TRUE(target->Session()->LogonUsername().isEmpty());
    EXPECT_FALSE(target->Session()->Connected());
  }
}

// A session stored after the query is found once the report has loaded, and a query saved
// open is open again; saving the loaded report gives the same bytes.
TEST_F(DirectReport, LinksAndActiveAreRestoredAfterTheLoad) {
  MakeReport();
  auto* customers = Find<TjqVEKQuery>("Query1");
  customers->SetPropValue(QStringLiteral("Active"), true);
  const QByteArray form = SaveForm();
  ASSERT_TRUE(LoadForm(form)) << jqLoadErrorMessage.toStdString();
  customers = Find<TjqVEKQuery>("Query1");
  auto* orders = Find<TjqVEKQuery>("Query2");
  auto* db = Find<TjqVEKDatabase>("Database1");
  ASSERT_TRUE(customers && orders && db);
  EXPECT_EQ(customers->Query()->Session(), db->Session());
  EXPECT_EQ(orders->Query()->Master(), customers->Query());
  EXPECT_TRUE(customers->Query()->Active());
  EXPECT_EQ(customers->Query()->GetVariableByIndex(0).AsString(), QStringLiteral("01.01.2020"));
  const QByteArray again = SaveForm();
  // The last eight bytes are the time of the save.
  EXPECT_EQ(again.chopped(8), form.chopped(8));
}

// The main window loads the file again into its one report for every designer session, and
// every preview from the designer builds the report and restores it from its saved copy: each
// time every object keeps every property, the session logs on again with the kept password,
// the report saves to the same bytes, and the main window's own preview still reads the rows.
TEST_F(DirectReport, ReportLoadsTheSameAfterEveryLoadAndBuild) {
  MakeReport();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("orders.jqf"));
  report_->SaveToFile(file);
  const QStringList stored = PropertySnapshot();
  ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
  const QStringList rows = PreparedTexts();
  ASSERT_EQ(rows.size(), 7);
  const auto read = [&file] {
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  };
  const QByteArray bytes = read();
  NewReport();
  for (int session = 1; session <= 3; ++session) {
    SCOPED_TRACE(session);
    ASSERT_TRUE(report_->LoadFromFile(file)) << jqLoadErrorMessage.toStdString();
    EXPECT_EQ(PropertySnapshot(), stored);
    ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
    EXPECT_EQ(PreparedTexts(), rows);
    EXPECT_EQ(PropertySnapshot(), stored);
  }
  report_->SaveToFile(file);
  // The same bytes; only the time of the save, the form's last eight bytes, is new.
  const QByteArray resaved = read();
  ASSERT_EQ(resaved.size(), bytes.size());
  EXPECT_EQ(resaved.chopped(8), bytes.chopped(8));
  ASSERT_TRUE(LoadForm(resaved)) << jqLoadErrorMessage.toStdString();
  ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
  EXPECT_EQ(PreparedTexts(), rows);
  EXPECT_EQ(prompts_, 0);
  EXPECT_TRUE(ui_.Calls().empty()) << ui_.Calls()[0].Text.toStdString();
}

TEST_F(DirectReport, SessionStoredLaterIsFoundOnlyAfterTheLoad) {
  NewReport();
  const int dialog = AddDialogPage();
  auto* q = Place<TjqVEKQuery>(dialog, QStringLiteral("Query1"));
  auto* db = PlaceDatabase(dialog, QStringLiteral("Database1"));
  q->SetPropValue(QStringLiteral("Session"), QStringLiteral("Database1"));
  TMemoryStream block;
  q->SaveToStream(block);
  // Read while no session has the name yet, as when the session comes later in the report.
  db->SetPropValue(QStringLiteral("Name"), QStringLiteral("Elsewhere"));
  block.SetPosition(0);
  auto* loaded = Place<TjqVEKQuery>(dialog, QStringLiteral("Query2"));
  loaded->LoadFromStream(block);
  EXPECT_EQ(loaded->Query()->Session(), nullptr);
  db->SetPropValue(QStringLiteral("Name"), QStringLiteral("Database1"));
  loaded->AfterLoad();
  EXPECT_EQ(loaded->Query()->Session(), db->Session());
}

TEST_F(DirectReport, NoFileHoldsThePasswordAndAnOldOneLosesIt) {
  MakeReport();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("r.jqf"));
  report_->SaveToFile(file);
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  EXPECT_FALSE(in.readAll().contains("tiger"));
  TMemoryStream xml;
  for (const char* name : {"Query1", "Query2", "Database1"})
    report_->FindObject(QString::fromLatin1(name))->WriteXMLElement(xml);
  const QString text = QString::fromUtf8(xml.Bytes());
  for (const char* word : {"tiger", "scott", "ORCL", "customers", "since", "Session", "Master"})
    EXPECT_FALSE(text.contains(QString::fromLatin1(word))) << word;

  // A block of an older file with the password in it: it connects, the password moves into the
  // secret store and the next save leaves it out.
  auto* store = new TMemorySecretStore;
  TSecretStoreScope fresh{std::unique_ptr<TSecretStore>(store)};
  auto* db = Find<TjqVEKDatabase>("Database1");
  TMemoryStream old;
  db->TjqNonVisualControl::SaveToStream(old);
  jqWriteString(old, QStringLiteral("ORCL"));
  jqWriteString(old, QStringLiteral("scott"));
  jqWriteString(old, QStringLiteral("tiger"));
  jqWriteByte(old, 1);
  old.SetPosition(0);
  auto* loaded = Place<TjqVEKDatabase>(AddDialogPage(), QStringLiteral("Old"));
  loaded->LoadFromStream(old);
  EXPECT_TRUE(loaded->Session()->Connected());
  EXPECT_EQ(store->Lookup(jqVEKSessionSecret(QStringLiteral("orcl"), QStringLiteral("SCOTT")))
                .value_or(QString()),
            QStringLiteral("tiger"));
  TMemoryStream again;
  loaded->SaveToStream(again);
  EXPECT_FALSE(again.Bytes().contains("tiger"));

  // The password written into the user name of an older file goes the same way.
  TMemoryStream inUser;
  db->TjqNonVisualControl::SaveToStream(inUser);
  jqWriteString(inUser, QString());
  jqWriteString(inUser, QStringLiteral("scott/tiger@ORCL"));
  jqWriteString(inUser, QString());
  jqWriteByte(inUser, 1);
  inUser.SetPosition(0);
  auto* second = Place<TjqVEKDatabase>(AddDialogPage(), QStringLiteral("Old2"));
  second->LoadFromStream(inUser);
  EXPECT_TRUE(second->Session()->Connected());
  EXPECT_EQ(second->Session()->LogonUsername(), QStringLiteral("scott"));
  TMemoryStream saved;
  second->SaveToStream(saved);
  EXPECT_FALSE(saved.Bytes().contains("tiger"));
  EXPECT_TRUE(saved.Bytes().contains("ORCL"));
}

// Logging on without a password: the secret store first, then the logon question; where nobody
// answers the component set's logon error ends a script's logon, and a load tells it.
TEST_F(DirectReport, LogonWithoutPasswordAsksTheStoreThenTheUser) {
  NewReport();
  const int dialog = AddDialogPage();
  auto* db = Place<TjqVEKDatabase>(dialog, QStringLiteral("Database1"));
  db->SetPropValue(QStringLiteral("LogonDatabase"), QStringLiteral("ORCL"));
  db->SetPropValue(QStringLiteral("LogonUsername"), QStringLiteral("scott"));
  EXPECT_THROW(db->SetPropValue(QStringLiteral("Connected"), true), oradirect::EOracleError);
  EXPECT_EQ(prompts_, 1);
  EXPECT_FALSE(db->Session()->Connected());

  jqVEKLogonPrompt = [this](TOracleSession& s) {
    ++prompts_;
    s.SetLogonPassword(QStringLiteral("tiger"));
    s.LogOn();
    return true;
  };
  db->SetPropValue(QStringLiteral("Connected"), true);
  EXPECT_TRUE(db->Session()->Connected());
  EXPECT_EQ(prompts_, 2);
  db->SetPropValue(QStringLiteral("Connected"), false);

  SecretStore().Store(jqVEKSessionSecret(QStringLiteral("ORCL"), QStringLiteral("scott")),
                      QStringLiteral("t"), QStringLiteral("tiger"));
  auto* second = Place<TjqVEKDatabase>(dialog, QStringLiteral("Database2"));
  second->SetPropValue(QStringLiteral("LogonDatabase"), QStringLiteral("ORCL"));
  second->SetPropValue(QStringLiteral("LogonUsername"), QStringLiteral("scott"));
  second->SetPropValue(QStringLiteral("Connected"), true);
  EXPECT_TRUE(second->Session()->Connected());
  EXPECT_EQ(prompts_, 2);

  // A block saved connected: with the password in the store it loads connected; without it
  // and nobody to ask, its load tells the component set's logon error at once, in one notice,
  // and goes on disconnected (raised, the report's reader would pass over it as over a damaged
  // record).
  TMemoryStream block;
  second->SaveToStream(block);
  block.SetPosition(0);
  auto* third = Place<TjqVEKDatabase>(dialog, QStringLiteral("Database3"));
  third->LoadFromStream(block);
  EXPECT_TRUE(third->Session()->Connected());
  TSecretStoreScope empty{std::make_unique<TMemorySecretStore>()};
  jqVEKLogonPrompt = [](TOracleSession&) { return false; };
  block.SetPosition(0);
  auto* fourth = Place<TjqVEKDatabase>(dialog, QStringLiteral("Database4"));
  const size_t told = ui_.Calls().size();
  EXPECT_NO_THROW(fourth->LoadFromStream(block));
  ASSERT_EQ(ui_.Calls().size(), told + 1);
  EXPECT_TRUE(ui_.Calls()[told].Text.startsWith(QStringLiteral("Нет соединения с сервером.")))
      << ui_.Calls()[told].Text.toStdString();
  EXPECT_FALSE(fourth->Session()->Connected());
}

TEST_F(DirectReport, EditorsMarkTheReportModifiedOnlyWhenTheyChangedSomething) {
  RecordingDesigner designer;
  TjqScopedValue<TjqReportDesigner*> current(jqCurrentDesigner, &designer);
  AdapterFormDriver forms;
  NewReport();
  const int dialog = AddDialogPage();
  PlaceDatabase(dialog);
  auto* q = Place<TjqVEKQuery>(dialog, QStringLiteral("Query1"));
  q->SetPropValue(QStringLiteral("Session"), QStringLiteral("Database1"));
  q->SetPropValue(QStringLiteral("SQL"), QStringLiteral("select id from customers"));
  forms.Drive({[](TForm& f) { EXPECT_NE(dynamic_cast<TjqDBFieldsEditorForm*>(&f), nullptr); }});
  q->ShowEditor();
  EXPECT_EQ(forms.Shown(), 1);
  EXPECT_EQ(designer.Modified, 1);
  EXPECT_EQ(designer.Changes, 0);
}

TEST_F(DirectReport, SqlAndVariablesEditorsOpenTheSetsWindowsOnTheMainQuery) {
  RecordingDesigner designer;
  TjqScopedValue<TjqReportDesigner*> current(jqCurrentDesigner, &designer);
  NewReport();
  const int dialog = AddDialogPage();
  PlaceDatabase(dialog)->SetPropValue(QStringLiteral("Connected"), true);
  auto* q = Place<TjqVEKQuery>(dialog, QStringLiteral("Query1"));
  q->SetPropValue(QStringLiteral("Session"), QStringLiteral("Database1"));
  q->SetPropValue(QStringLiteral("SQL"), QStringLiteral("select id from customers"));

  // Left without a change: the report stays as it was.
  bool sqlShown = false;
  oradirect::test::WhenModal<oradirect::TSQLEditForm>([&](oradirect::TSQLEditForm* form) {
    sqlShown = form->SQLEdit->toPlainText().contains(QStringLiteral("customers"));
    form->ExitBtn->click();
  });
  q->SQLEditor();
  EXPECT_TRUE(sqlShown);
  EXPECT_EQ(designer.Modified, 0);

  // A variable added and accepted reaches the query and marks the report.
  oradirect::test::WhenModal<oradirect::TVariablesForm>([](oradirect::TVariablesForm* form) {
    form->NewBtn->click();
    form->OKBtn->click();
  });
  q->VariablesEditor();
  EXPECT_EQ(designer.Modified, 1);
  EXPECT_EQ(designer.Changes, 0);
  EXPECT_EQ(q->OracleDataSet()->GetMainQuery()->VariableCount(), 1);
}

TEST_F(DirectReport, RegistersBothClassesWithTheirHints) {
  int found = 0;
  for (int i = 0; i < jqAddInsCount; ++i) {
    const TjqAddInObjectInfo& entry = jqAddIns[size_t(i)];
    for (const auto& [viewClass, hint] : {std::pair{jqViewClassOf<TjqVEKQuery>(), "55472"},
                                          std::pair{jqViewClassOf<TjqVEKDatabase>(), "55470"}}) {
      if (entry.ViewClass != viewClass) continue;
      EXPECT_EQ(entry.PaletteHint, QString::fromLatin1(hint));
      EXPECT_EQ(entry.IsDialogControl, 1);
      EXPECT_NE(entry.PaletteBitmap, nullptr);
      ++found;
    }
  }
  EXPECT_EQ(found, 2);
  jqUnRegisterVEKAdapters();
  for (int i = 0; i < jqAddInsCount; ++i)
    EXPECT_NE(jqAddIns[size_t(i)].ViewClass, jqViewClassOf<TjqVEKQuery>());
  jqRegisterVEKAdapters();
}

TEST_F(DirectReport, EndToEndMasterDetailReportEqualsWhatPsqlPrints) {
  MakeReport();
  QStringList expected{QStringLiteral("Заказы клиентов")};
  for (const QString& customer :
       Psql("select id || ' ' || name from scott.customers where since >= date '2020-01-01' "
            "order by id")) {
    expected << QStringLiteral("C:") + customer;
    for (const QString& order :
         Psql("select order_id || ' ' || amount from scott.orders where cust_id = " +
              customer.section(QLatin1Char(' '), 0, 0) + " order by order_id"))
      expected << QStringLiteral("O:") + order;
  }
  ASSERT_EQ(expected.size(), 7);

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("orders.jqf"));
  report_->SaveToFile(file);
  ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
  EXPECT_EQ(PreparedTexts(), expected);

  report_.reset();
  report_ = std::make_unique<TjqReport>(&owner_);
  jqCurReport = report_.get();
  ASSERT_TRUE(report_->LoadFromFile(file)) << jqLoadErrorMessage.toStdString();
  ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
  EXPECT_EQ(PreparedTexts(), expected);
}

// Oracle SQL that report authors write (a NATURAL JOIN, a PIVOT, a time mask with ":" beside a
// variable) printed by a report built over the direct set: the lines Oracle's rows give.
TEST_F(DirectReport, OracleQueriesPrintOraclesRows) {
  ASSERT_EQ(qoci_dialect::MakeDialectTables(*oradirect::test::Server(), "orcl"), "");
  const struct {
    const char* name;
    const char* sql;
    const char* line;
    QStringList expected;
  } cases[] = {
      {"NaturalJoin",
       "select ename, dname from dl_emp natural join dl_dept where deptno = 10 order by ename",
       "[DialogForm.Query1.\"ENAME\"] [DialogForm.Query1.\"DNAME\"]",
       {"CLARK ACCOUNTING", "KING ACCOUNTING"}},
      {"Pivot",
       "select * from (select deptno, job, sal from dl_emp where deptno is not null) "
       "pivot (sum(sal) for job in ('CLERK' as clerk, 'MANAGER' as manager)) order by deptno",
       "[DialogForm.Query1.\"DEPTNO\"]: [DialogForm.Query1.\"CLERK\"]/"
       "[DialogForm.Query1.\"MANAGER\"]",
       {"10: 0/2450", "20: 800/2975", "30: 950/2850"}},
      {"TimeMaskBesideVariable",
       "select ename, to_char(hiredate, 'YYYY-MM-DD HH24:MI') hired /* at :hh:mi */ from dl_emp "
       "where empno = :no -- by :number",
       "[DialogForm.Query1.\"ENAME\"] [DialogForm.Query1.\"HIRED\"]",
       {"KING 1981-11-17 00:00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewReport();
    const int dialog = AddDialogPage();
    auto* query = Place<TjqVEKQuery>(dialog, QStringLiteral("Query1"));
    PlaceDatabase(dialog)->SetPropValue(QStringLiteral("Connected"), true);
    query->SetPropValue(QStringLiteral("Session"), QStringLiteral("Database1"));
    query->SetPropValue(QStringLiteral("SQL"), QString::fromUtf8(c.sql));
    if (QByteArray(c.sql).contains(":no")) {
      query->Query()->DeclareVariable(QStringLiteral("no"), 3);
      query->Query()->SetVariableByIndex(0, 7839);
    }
    AddBand(btMasterData, QStringLiteral("DialogForm._Query1"), 40, QString::fromUtf8(c.line));
    ASSERT_TRUE(report_->PrepareReport()) << Said();
    EXPECT_EQ(PreparedTexts(), c.expected);
  }
}

// Every query of the report, master and detail, lists its fields where the designer offers
// fields (the data list of "Вставка поля БД" and the memo editor read the dictionary's lists),
// as made and again after the report is saved and loaded.
TEST_F(DirectReport, MasterAndDetailListTheirFieldsWhereFieldsAreOffered) {
  MakeReport();
  const struct {
    const char* dataSet;
    QStringList fields;
  } cases[] = {{"DialogForm.Query1", {"ID", "NAME"}},
               {"DialogForm.Query2", {"AMOUNT", "ORDER_ID"}}};
  for (const char* when : {"as made", "after a reload"}) {
    SCOPED_TRACE(when);
    if (QByteArray(when) == "after a reload") {
      ASSERT_TRUE(LoadForm(SaveForm()));
    }
    TStringList listed;
    report_->Dictionary->GetDatasetList(listed);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.dataSet);
      EXPECT_GE(listed.IndexOf(QString::fromLatin1(c.dataSet)), 0)
          << listed.ToStringList().join(u',').toStdString();
      TStringList fields;
      report_->Dictionary->GetFieldList(QString::fromLatin1(c.dataSet), fields);
      QStringList names = fields.ToStringList();
      names.sort();
      EXPECT_EQ(names, c.fields);
    }
  }
}

// A report session that cannot log on (unknown alias, no server listening, refused password)
// says why as soon as the logon fails, never a bare "Not logged on"; a Cancel in the logon
// dialog then stops the work saying that the logon was cancelled, and the build shows no rows;
// every later build offers the logon dialog again, and once it is answered rightly the rows
// come.
TEST_F(DirectReport, FailedLogonSaysWhyAndTheNextBuildAsksAgain) {
  // An alias whose address has no server behind it, as when the server is stopped.
  const auto* server = oradirect::test::Server();
  QFile tns(oradirect::test::HomeDir() + QStringLiteral("/network/admin/tnsnames.ora"));
  ASSERT_TRUE(tns.open(QIODevice::ReadOnly));
  const QByteArray aliases = tns.readAll();
  tns.close();
  ASSERT_TRUE(tns.open(QIODevice::Append));
  tns.write(QStringLiteral("DOWN =\n  (DESCRIPTION =\n    (ADDRESS = (PROTOCOL = TCP)(HOST = %1)"
                           "(PORT = %2))\n    (CONNECT_DATA = (SERVICE_NAME = orcl)))\n")
                .arg(QString::fromStdString(server->SocketDir()))
                .arg(server->Port() + 1)
                .toUtf8());
  tns.close();
  struct Case {
    const char* alias;
    const char* reason;
  } cases[] = {{"NOSUCH", "ORA-12154"}, {"DOWN", "ORA-12541"}, {"ORCL", "ORA-01017"}};
  const QStringList rows = Psql("select 'C:' || id from scott.customers order by id");
  ASSERT_EQ(rows.size(), 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alias);
    jqVEKLogonPrompt = DialogPrompt();
    NewReport();
    const int dialog = AddDialogPage();
    auto* db = Place<TjqVEKDatabase>(dialog, QStringLiteral("Database1"));
    db->SetPropValue(QStringLiteral("LogonDatabase"), QString::fromUtf8(c.alias));
    db->SetPropValue(QStringLiteral("LogonUsername"), QStringLiteral("scott"));
    auto* q = Place<TjqVEKQuery>(dialog, QStringLiteral("Query1"));
    q->SetPropValue(QStringLiteral("Session"), QStringLiteral("Database1"));
    q->SetPropValue(QStringLiteral("SQL"), QStringLiteral("select id from customers order by id"));
    AddBand(btMasterData, QStringLiteral("DialogForm._Query1"), 40,
            QStringLiteral("C:[DialogForm.Query1.\"ID\"]"));

    // A wrong answer is refused with the server's reason at once; the next dialog is cancelled.
    oradirect::test::DialogUser user;
    user.Ok(QStringLiteral("wrong"));
    const size_t told = ui_.Calls().size();
    try {
      db->SetPropValue(QStringLiteral("Connected"), true);
      ADD_FAILURE() << "logged on";
    } catch (const EAbort& e) {
      EXPECT_EQ(e.Message(), oradirect::LogonCancelledText());
    }
    ASSERT_GT(ui_.Calls().size(), told);
    EXPECT_TRUE(ui_.Calls()[told].Text.contains(QString::fromUtf8(c.reason)))
        << ui_.Calls()[told].Text.toStdString();
    const qsizetype asked = user.Captions.size();
    EXPECT_GE(asked, 1);

    // The build after the failed logon asks again; cancelled, it stops saying so in Russian,
    // with no server error of a logon nobody asked for.
    const size_t calls = ui_.Calls().size();
    EXPECT_FALSE(report_->PrepareReport());
    EXPECT_GT(user.Captions.size(), asked);
    QString shown;
    for (size_t i = calls; i < ui_.Calls().size(); ++i) shown += ui_.Calls()[i].Text + u'\n';
    EXPECT_TRUE(shown.contains(oradirect::LogonCancelledText())) << shown.toStdString();
    for (const char* wrong : {"Not logged on", "ORA-", "Operation aborted"})
      EXPECT_FALSE(shown.contains(QString::fromUtf8(wrong))) << shown.toStdString();
    EXPECT_TRUE(PreparedTexts().filter(QStringLiteral("C:")).isEmpty());

    // And the next build asks once more; answered rightly, it reads the rows.
    const qsizetype before = user.Captions.size();
    user.Then([](oradirect::TLogOnForm* form) {
      form->DatabaseEdit->setText(QStringLiteral("ORCL"));
      form->PasswordEdit->setText(QStringLiteral("tiger"));
      form->OKBtn->click();
    });
    EXPECT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
    EXPECT_EQ(user.Captions.size(), before + 1);
    EXPECT_EQ(PreparedTexts().filter(QStringLiteral("C:")), rows);
  }
  ASSERT_TRUE(tns.open(QIODevice::WriteOnly | QIODevice::Truncate));
  tns.write(aliases);
}

}  // namespace
}  // namespace quarnel::test
