// Reports that declare their own Firebird database, tables and queries: saved, loaded, written
// as successor XML and built into prepared pages against an embedded database.
#include <gtest/gtest.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "designer/lines_editor_form.h"
#include "engine/build/build_driver.h"
#include "engine/files/design_page.h"
#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/dataset.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stream_utils.h"
#include "engine/script/parser.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "engine/views/standard_views.h"
#include "platform/db/fields.h"
#include "platform/db/ibx/ib_database.h"
#include "platform/db/ibx/ib_dataset.h"
#include "platform/db/params.h"
#include "platform/rtl/streams.h"
#include "platform/ui/scripted_ui_service.h"
#include "report_data/editors/fields_editor_form.h"
#include "report_data/ibx/ibx_adapters.h"
#include "report_data/tests/adapter_forms_driver.h"
#include "report_data/tests/ibx/shared_fb_database.h"
#include "report_data/tests/report_fixture.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

const char* kScript = R"(
CREATE TABLE CUSTOMERS (CUST_ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(30));
CREATE TABLE ORDERS (ORDER_ID INTEGER NOT NULL PRIMARY KEY, CUST_ID INTEGER, AMOUNT NUMERIC(10,2));
CREATE INDEX BY_CUST ON ORDERS (CUST_ID, ORDER_ID);
INSERT INTO CUSTOMERS VALUES (1, 'Иванов');
INSERT INTO CUSTOMERS VALUES (2, 'Petrov');
INSERT INTO ORDERS VALUES (10, 1, 5.00);
INSERT INTO ORDERS VALUES (11, 2, 7.50);
INSERT INTO ORDERS VALUES (12, 1, 1.25);
INSERT INTO ORDERS VALUES (13, 2, 3.00);
INSERT INTO ORDERS VALUES (14, 1, 9.00);
)";

class IbxReport : public AdapterReportTest {
 protected:
  static void SetUpTestSuite() { fb_ = SharedFbDatabase(kScript, error_); }
  IbxReport() { jqRegisterIBXAdapters(); }
  ~IbxReport() override {
    report_.reset();
    jqUnRegisterIBXAdapters();
  }
  void SetUp() override {
    if (!error_.empty()) GTEST_SKIP() << "Firebird cannot run here: " << error_;
  }

  TjqIBXDatabase* PlaceDatabase(int page) {
    auto* db = Place<TjqIBXDatabase>(page, QStringLiteral("Database1"));
    db->SetPropValue(QStringLiteral("DatabaseName"), QString::fromStdString(fb_->Path()));
    db->SetPropValue(QStringLiteral("Params"), QStringLiteral("user_name=SYSDBA"));
    db->SetPropValue(QStringLiteral("LoginPrompt"), false);
    return db;
  }
  // Dialog page: the orders query and the customers table come before their database; the
  // query takes CUST_ID from the table and MINAMT from a report expression.
  void MakeReport() {
    NewReport();
    const int dialog = AddDialogPage();
    auto* orders = Place<TjqIBXQuery>(dialog, QStringLiteral("Query1"));
    auto* customers = Place<TjqIBXTable>(dialog, QStringLiteral("Table1"));
    PlaceDatabase(dialog);
    customers->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
    customers->SetPropValue(QStringLiteral("TableName"), QStringLiteral("CUSTOMERS"));
    orders->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
    orders->SetPropValue(QStringLiteral("SQL"),
                         QStringLiteral("SELECT ORDER_ID FROM ORDERS WHERE CUST_ID = :CUST_ID "
                                        "AND AMOUNT >= :MINAMT ORDER BY ORDER_ID"));
    orders->SetPropValue(QStringLiteral("DataSource"), QStringLiteral("Table1"));
    orders->SetParamType(0, ftInteger);
    orders->SetParamKind(0, 0);
    orders->SetParamType(1, ftFloat);
    orders->SetParamKind(1, 1);
    orders->SetParamText(1, QStringLiteral("MinAmt"));
    AddBand(btMasterData, QStringLiteral("DialogForm._Table1"), 20,
            QStringLiteral("C:[DialogForm.Table1.\"CUST_ID\"]"));
    AddBand(btDetailData, QStringLiteral("DialogForm._Query1"), 60,
            QStringLiteral("O:[DialogForm.Query1.\"ORDER_ID\"]"));
  }
  static inline FbDatabase* fb_ = nullptr;
  static inline std::string error_;
};

TEST_F(IbxReport, LoadsWithEveryLinkAndBuildsTheSelectedRows) {
  MakeReport();
  const QByteArray form = SaveForm();
  ASSERT_TRUE(LoadForm(form));
  auto* orders = Find<TjqIBXQuery>("Query1");
  auto* customers = Find<TjqIBXTable>("Table1");
  ASSERT_NE(orders, nullptr);
  ASSERT_NE(customers, nullptr);
  // Both came before their database and found it after the load.
  EXPECT_EQ(orders->GetPropValue(QStringLiteral("Database")).AsString(),
            QStringLiteral("Database1"));
  EXPECT_EQ(customers->GetPropValue(QStringLiteral("Database")).AsString(),
            QStringLiteral("Database1"));
  EXPECT_EQ(orders->GetPropValue(QStringLiteral("DataSource")).AsString(),
            QStringLiteral("Table1"));
  EXPECT_EQ(orders->ParamText(1), QStringLiteral("MinAmt"));
  auto* db = Find<TjqIBXDatabase>("Database1");
  EXPECT_EQ(orders->Query()->Transaction(), db->Transaction());
  EXPECT_EQ(SaveForm().chopped(8), form.chopped(8));

  jqVariables->SetVariable(QStringLiteral("MinAmt"), 4);
  ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
  EXPECT_EQ(PreparedTexts(), (QStringList{"C:1", "O:10", "O:14", "C:2", "O:11"}));
}

// A logon prompt cancelled in a build ends it with the one notice every set gives, in Russian,
// and asks nothing more.
TEST_F(IbxReport, ACancelledLogonEndsTheBuildWithTheRussianNotice) {
  MakeReport();
  auto* db = Find<TjqIBXDatabase>("Database1");
  ASSERT_NE(db, nullptr);
  db->SetPropValue(QStringLiteral("LoginPrompt"), true);
  ASSERT_TRUE(LoadForm(SaveForm()));
  ui_.Queue(TUiAnswer::Cancel());
  EXPECT_FALSE(report_->PrepareReport());
  QStringList prompts, messages;
  for (const auto& call : ui_.Calls())
    (call.Kind == ucInputQuery ? prompts : messages) << call.Text;
  EXPECT_EQ(prompts.size(), 1);
  EXPECT_EQ(messages, QStringList{QStringLiteral("Соединение с сервером отменено.")});
}

// The designer's field lists describe a closed query without asking for the logon: where the
// database would ask, its fields stay unknown; where it has what it needs, they are listed.
TEST_F(IbxReport, TheFieldListsAskNobodyForTheLogon) {
  const struct {
    const char* name;
    QString params;
    QStringList fields;
  } cases[] = {
      {"no password", QStringLiteral("user_name=SYSDBA"), {}},
      {"user and password given", QStringLiteral("user_name=SYSDBA\npassword=masterkey"),
       {QStringLiteral("ORDER_ID")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeReport();
    auto* db = Find<TjqIBXDatabase>("Database1");
    ASSERT_NE(db, nullptr);
    db->SetPropValue(QStringLiteral("Params"), c.params);
    db->SetPropValue(QStringLiteral("LoginPrompt"), true);
    const size_t before = ui_.Calls().size();
    TStringList names;
    jqGetFieldNames(Find<TjqIBXQuery>("Query1")->Query(), names);
    EXPECT_EQ(names.ToStringList(), c.fields);
    EXPECT_EQ(ui_.Calls().size(), before) << Said();
  }
}

TEST_F(IbxReport, IndexNameAndIndexFieldNamesRoundTrip) {
  NewReport();
  const int dialog = AddDialogPage();
  PlaceDatabase(dialog);
  auto* byName = Place<TjqIBXTable>(dialog, QStringLiteral("Table1"));
  auto* byFields = Place<TjqIBXTable>(dialog, QStringLiteral("Table2"));
  for (auto* t : {byName, byFields}) {
    t->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
    t->SetPropValue(QStringLiteral("TableName"), QStringLiteral("ORDERS"));
  }
  byName->SetPropValue(QStringLiteral("IndexName"), QStringLiteral("BY_CUST"));
  byFields->SetPropValue(QStringLiteral("IndexName"), QStringLiteral("BY_CUST"));
  byFields->SetPropValue(QStringLiteral("IndexFieldNames"), QStringLiteral("AMOUNT;ORDER_ID"));
  EXPECT_TRUE(byFields->GetPropValue(QStringLiteral("IndexName")).AsString().isEmpty());
  ASSERT_TRUE(LoadForm(SaveForm()));
  byName = Find<TjqIBXTable>("Table1");
  byFields = Find<TjqIBXTable>("Table2");
  EXPECT_EQ(byName->Table()->IndexName(), QStringLiteral("BY_CUST"));
  EXPECT_TRUE(byName->Table()->IndexFieldNames().isEmpty());
  EXPECT_EQ(byFields->Table()->IndexFieldNames(), QStringLiteral("AMOUNT;ORDER_ID"));
  EXPECT_TRUE(byFields->Table()->IndexName().isEmpty());
  // The IndexFieldNames choices are the listed fields; none with only an index name.
  byFields->DefineProperties();
  byName->DefineProperties();
  const TjqPropRec* choices = byFields->FindPropRec(QStringLiteral("IndexFieldNames"));
  ASSERT_TRUE(choices && choices->ChoiceNames);
  EXPECT_EQ(choices->ChoiceNames->Count(), 2);
  EXPECT_EQ(choices->ChoiceNames->Get(0), QStringLiteral("AMOUNT"));
  EXPECT_EQ(choices->ChoiceNames->Get(1), QStringLiteral("ORDER_ID"));
  choices = byName->FindPropRec(QStringLiteral("IndexFieldNames"));
  ASSERT_TRUE(choices);
  EXPECT_TRUE(!choices->ChoiceNames || choices->ChoiceNames->Count() == 0);
  byName->SetPropValue(QStringLiteral("Active"), true);
  QStringList ids;
  for (byName->Table()->First(); !byName->Table()->Eof(); byName->Table()->Next())
    ids << byName->Table()->FieldByName(QStringLiteral("ORDER_ID"))->AsString();
  EXPECT_EQ(ids, (QStringList{"10", "12", "14", "11", "13"}));
}

TEST_F(IbxReport, OldDatabaseBlockKeepsTheDialectAndSavesAsTheNewVersion) {
  NewReport();
  const int dialog = AddDialogPage();
  auto* source = PlaceDatabase(dialog);
  // A block of view version 20: no dialect field.
  TMemoryStream old;
  source->SubVersion = 0;
  source->TjqNonVisualControl::SaveToStream(old);
  jqWriteString(old, QStringLiteral("/data/old.gdb"));
  jqWriteByte(old, 0);
  TStringList params;
  params.Add(QStringLiteral("user_name=SYSDBA"));
  params.Add(QStringLiteral("PASSWORD=masterkey"));
  jqWriteMemo(old, params);
  jqWriteByte(old, 0);
  old.SetPosition(0);
  auto* target = Place<TjqIBXDatabase>(dialog, QStringLiteral("Database2"));
  target->SetPropValue(QStringLiteral("SQLDialect"), 1);
  jqLoadNotices.clear();
  target->LoadFromStream(old);
  EXPECT_EQ(old.Position(), old.Size());
  EXPECT_EQ(target->Database()->SQLDialect(), 1);
  EXPECT_EQ(target->Database()->DatabaseName(), QStringLiteral("/data/old.gdb"));
  // The old password line is dropped and named in the load notice.
  EXPECT_EQ(target->Database()->Params().Count(), 1);
  ASSERT_EQ(jqLoadNotices.size(), 1);
  // The view block carries the stored name.
  EXPECT_TRUE(jqLoadNotices[0].endsWith(QStringLiteral("Database1")));

  target->SetPropValue(QStringLiteral("SQLDialect"), 3);
  target->Database()->Params().Add(QStringLiteral("Password=typed"));
  TMemoryStream saved;
  target->SaveToStream(saved);
  EXPECT_EQ(target->StreamVersion * 10 + target->SubVersion, 21);
  EXPECT_FALSE(saved.Bytes().contains("typed"));
  saved.SetPosition(0);
  auto* again = Place<TjqIBXDatabase>(dialog, QStringLiteral("Database3"));
  again->SetPropValue(QStringLiteral("SQLDialect"), 1);
  again->LoadFromStream(saved);
  EXPECT_EQ(again->Database()->SQLDialect(), 3);
  EXPECT_EQ(saved.Position(), saved.Size());
}

TEST_F(IbxReport, ConnectedSwitchesTheDefaultTransaction) {
  NewReport();
  auto* db = PlaceDatabase(AddDialogPage());
  db->SetPropValue(QStringLiteral("Connected"), true);
  EXPECT_TRUE(db->Database()->Connected());
  EXPECT_TRUE(db->Transaction()->Active());
  db->SetPropValue(QStringLiteral("Connected"), false);
  EXPECT_FALSE(db->Database()->Connected());
  EXPECT_FALSE(db->Transaction()->Active());
}

TEST_F(IbxReport, FetchAllOnAClosedOrFinishedDataSetChangesNothing) {
  NewReport();
  const int dialog = AddDialogPage();
  PlaceDatabase(dialog);
  auto* t = Place<TjqIBXTable>(dialog, QStringLiteral("Table1"));
  t->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
  t->SetPropValue(QStringLiteral("TableName"), QStringLiteral("ORDERS"));
  Variant answer;
  t->DoMethod(QStringLiteral("FETCHALL"), {}, {}, {}, answer);
  EXPECT_FALSE(t->Table()->Active());
  t->SetPropValue(QStringLiteral("Active"), true);
  t->Table()->Next();
  t->DoMethod(QStringLiteral("FETCHALL"), {}, {}, {}, answer);
  EXPECT_EQ(t->Table()->FieldByName(QStringLiteral("ORDER_ID"))->AsInteger(), 11);
  EXPECT_EQ(t->GetPropValue(QStringLiteral("RecordCount")).AsInteger(), 5);
  t->Table()->Last();
  t->Table()->Next();
  ASSERT_TRUE(t->Table()->Eof());
  t->DoMethod(QStringLiteral("FETCHALL"), {}, {}, {}, answer);
  EXPECT_TRUE(t->Table()->Eof());
}

TEST_F(IbxReport, DatabaseOfAnotherClassOrNoneLeavesTheDataSetWithout) {
  NewReport();
  const int dialog = AddDialogPage();
  auto* t = Place<TjqIBXTable>(dialog, QStringLiteral("Table1"));
  auto* other = Place<TjqIBXTable>(dialog, QStringLiteral("Table2"));
  EXPECT_THROW(t->SetPropValue(QStringLiteral("Database"), QStringLiteral("Table2")), EInvalidCast);
  EXPECT_EQ(t->Table()->Database(), nullptr);
  (void)other;
  // Without a database: no XML attribute, an empty string in the form.
  TMemoryStream xml;
  t->WriteXMLElement(xml);
  EXPECT_FALSE(QString::fromUtf8(xml.Bytes()).contains(QStringLiteral("Database")));
  TMemoryStream form;
  t->SaveToStream(form);
  {
    // The Database string right after the view block is empty.
    TMemoryStream view;
    t->TjqNonVisualControl::SaveToStream(view);
    form.SetPosition(view.Size());
    EXPECT_TRUE(jqReadString(form).isEmpty());
  }
  form.SetPosition(0);
  auto* loaded = Place<TjqIBXTable>(dialog, QStringLiteral("Table3"));
  loaded->LoadFromStream(form);
  EXPECT_TRUE(loaded->GetPropValue(QStringLiteral("Database")).AsString().isEmpty());
}

TEST_F(IbxReport, SuccessorXmlIsWellFormedAndHoldsNoPassword) {
  MakeReport();
  auto* db = Find<TjqIBXDatabase>("Database1");
  db->SetPropValue(QStringLiteral("Params"),
                   QStringLiteral("user_name=SYSDBA\npassword=secret\nlc_ctype=UTF8"));
  TMemoryStream xml;
  jqXMLWrite(xml, QStringLiteral("<root>"));
  for (const char* name : {"Query1", "Table1", "Database1"}) {
    report_->FindObject(QString::fromLatin1(name))->WriteXMLElement(xml);
    jqXMLWrite(xml, QStringLiteral("/>"));
  }
  jqXMLWrite(xml, QStringLiteral("</root>"));
  const QString text = QString::fromUtf8(xml.Bytes());
  EXPECT_TRUE(text.contains(QStringLiteral("Database=\"Database1\"")));
  EXPECT_FALSE(text.contains(QStringLiteral("DatabaseName=\"Database1\"")));
  EXPECT_TRUE(text.contains(QStringLiteral("SQLDialect=\"3\"")));
  EXPECT_TRUE(text.contains(QStringLiteral("LoginPrompt=\"False\"")));
  EXPECT_FALSE(text.contains(QStringLiteral("secret")));
  EXPECT_FALSE(SaveForm().contains("secret"));
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("x.xml"));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(xml.Bytes());
  out.close();
  QProcess lint;
  lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
  ASSERT_TRUE(lint.waitForFinished(30000));
  EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

TEST_F(IbxReport, DatabaseFileDialogMarksTheChange) {
  NewReport();
  auto* db = PlaceDatabase(AddDialogPage());
  TUiAnswer answer = TUiAnswer::Button(1);
  answer.Text = QStringLiteral("/data/other.gdb");
  ui_.Queue(answer);
  db->ShowEditor();
  ASSERT_EQ(ui_.Calls().size(), 1u);
  EXPECT_EQ(ui_.Calls()[0].File.Filter,
            QStringLiteral("Databases (*.gdb)|*.gdb|All files (*.*)|*.*"));
  EXPECT_EQ(db->Database()->DatabaseName(), QStringLiteral("/data/other.gdb"));
}

// The fields and link editors end by marking the report modified, never by a change step,
// after OK and Cancel alike; the modify restriction undoes what an accepted link dialog did.
TEST_F(IbxReport, FieldsAndLinkEditorsMarkTheReportModified) {
  RecordingDesigner designer;
  TjqScopedValue<TjqReportDesigner*> current(jqCurrentDesigner, &designer);
  AdapterFormDriver forms;
  NewReport();
  const int dialog = AddDialogPage();
  PlaceDatabase(dialog);
  auto* customers = Place<TjqIBXTable>(dialog, QStringLiteral("Table1"));
  auto* orders = Place<TjqIBXTable>(dialog, QStringLiteral("Table2"));
  auto* query = Place<TjqIBXQuery>(dialog, QStringLiteral("Query1"));
  for (TjqIBXDataset* d : std::initializer_list<TjqIBXDataset*>{customers, orders, query})
    d->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
  customers->SetPropValue(QStringLiteral("TableName"), QStringLiteral("CUSTOMERS"));
  orders->SetPropValue(QStringLiteral("TableName"), QStringLiteral("ORDERS"));
  orders->SetPropValue(QStringLiteral("IndexName"), QStringLiteral("BY_CUST"));
  orders->SetPropValue(QStringLiteral("MasterSource"), QStringLiteral("Table1"));
  orders->SetMasterFields(QStringLiteral("CUST_ID"));
  query->SetPropValue(QStringLiteral("SQL"), QStringLiteral("SELECT NAME FROM CUSTOMERS"));

  int marks = 0;
  for (TjqIBXDataset* d : std::initializer_list<TjqIBXDataset*>{orders, query}) {
    SCOPED_TRACE(d->Name.toStdString());
    forms.Drive({[](TForm& f) { EXPECT_NE(dynamic_cast<TjqDBFieldsEditorForm*>(&f), nullptr); }});
    d->ShowEditor();
    EXPECT_EQ(forms.Shown(), 1);
    EXPECT_EQ(designer.Modified, ++marks);
  }

  auto clearLinks = [](int result) {
    return [result](TForm& f) {
      dynamic_cast<TjqIBXFieldsLinkForm&>(f).ClearLinks();
      f.SetModalResult(result);
    };
  };
  // Only a link that changed marks the report: a cancelled or restricted edit leaves it as it was.
  struct Case {
    const char* name;
    quint16 restrictions;
    int result;
    QString masterFields;
    bool marks;
  };
  const Case cases[] = {
      {"cancelled", 0, mrCancel, QStringLiteral("CUST_ID"), false},
      {"restricted", jqrDontModify, mrOk, QStringLiteral("CUST_ID"), false},
      {"accepted", 0, mrOk, QString(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orders->Restrictions = c.restrictions;
    forms.Drive({clearLinks(c.result)});
    orders->MasterFieldsEditor();
    EXPECT_EQ(forms.Shown(), 1);
    EXPECT_EQ(orders->MasterFields(), c.masterFields);
    if (c.marks) ++marks;
    EXPECT_EQ(designer.Modified, marks);
  }
  EXPECT_EQ(designer.Changes, 0);
}

// Under the modify restriction neither the Params editor nor the database-file dialog changes
// the database or marks the report; without it both do, and a connection is kept.
TEST_F(IbxReport, RestrictedDatabaseEditorsChangeNothing) {
  RecordingDesigner designer;
  TjqScopedValue<TjqReportDesigner*> current(jqCurrentDesigner, &designer);
  AdapterFormDriver forms;
  NewReport();
  auto* db = PlaceDatabase(AddDialogPage());
  const QString path = db->Database()->DatabaseName();
  const QString typed = QStringLiteral("user_name=SYSDBA\nlc_ctype=UTF8");
  auto typeParams = [typed](TForm& f) {
    auto& form = dynamic_cast<TjqLinesEditorForm&>(f);
    EXPECT_EQ(form.Text().trimmed(), QStringLiteral("user_name=SYSDBA"));
    form.M1->selectAll();
    form.M1->insertPlainText(typed);
    f.SetModalResult(mrOk);
  };
  auto chooseFile = [this] {
    TUiAnswer answer = TUiAnswer::Button(1);
    answer.Text = QStringLiteral("/data/other.gdb");
    ui_.Queue(answer);
  };

  db->Restrictions = jqrDontModify;
  db->SetPropValue(QStringLiteral("Connected"), true);
  forms.Drive({typeParams});
  db->ParamsEditor();
  EXPECT_EQ(forms.Shown(), 1);
  EXPECT_EQ(db->Database()->Params().Text().trimmed(), QStringLiteral("user_name=SYSDBA"));
  chooseFile();
  db->ShowEditor();
  EXPECT_EQ(db->Database()->DatabaseName(), path);
  EXPECT_TRUE(db->Database()->Connected());
  EXPECT_EQ(designer.Modified, 0);

  db->Restrictions = 0;
  forms.Drive({typeParams});
  db->ParamsEditor();
  EXPECT_EQ(db->Database()->Params().Count(), 2);
  EXPECT_EQ(db->Database()->Params().Get(1), QStringLiteral("lc_ctype=UTF8"));
  EXPECT_TRUE(db->Database()->Connected());
  EXPECT_EQ(designer.Modified, 1);
  db->SetPropValue(QStringLiteral("Connected"), false);
  chooseFile();
  db->ShowEditor();
  EXPECT_EQ(db->Database()->DatabaseName(), QStringLiteral("/data/other.gdb"));
  EXPECT_EQ(designer.Modified, 2);
  EXPECT_EQ(designer.Changes, 0);
}

}  // namespace
}  // namespace quarnel::test
