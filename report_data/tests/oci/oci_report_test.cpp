// Reports that declare their own call-interface databases and queries: saved, loaded, edited and
// built into prepared pages against the private PostgreSQL server behind the alias ORCL.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <memory>

#include "designer/combo_edit.h"
#include "engine/model/dataset.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/stream_utils.h"
#include "engine/script/parser.h"
#include "oracle_oci/oci_database.h"
#include "oracle_oci/oci_error_dialog.h"
#include "oracle_oci/oci_fetch_params.h"
#include "oracle_oci/oci_login_dialog.h"
#include "oracle_oci/oci_params.h"
#include "oracle_oci/oci_query.h"
#include "oracle_oci/tests/database/database_support.h"
#include "oracle_oci/tests/handles/oci_test_support.h"
#include "platform/db/fields.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"
#include "platform/settings/secret_store.h"
#include "report_data/editors/fields_editor_form.h"
#include "report_data/oci/oci_adapters.h"
#include "tests/common/pg_rows.h"
#include "report_data/tests/adapter_forms_driver.h"
#include "report_data/tests/oci/oci_report_base.h"
#include "report_data/tests/report_fixture.h"

namespace quarnel::test {
namespace {

using oci::test::ScopedEnv;
using oci::test::Server;
using oci::test::ServerHome;
using oci::test::ServerProblem;


// Rows as psql -At prints them, one line per row with fields joined by '|'.
QStringList Psql(const QString& sql) { return PsqlRows(*Server(), sql, "orcl"); }

class OciReport : public OciReportBase {
 protected:
  void SetUp() override {
    if (Server() == nullptr) GTEST_SKIP() << "the private server cannot start: " << ServerProblem();
    UseServerHome();
    static bool filled = false;
    if (!filled) {
      filled = true;
      Server()->Exec(
          "CREATE TABLE customers (cust_id INTEGER PRIMARY KEY, name VARCHAR(30), born DATE);"
          "INSERT INTO customers VALUES (1, 'Иванов', '1970-01-02'), (2, 'Petrov', '1980-03-04'),"
          " (3, 'Сидорова', '1990-05-06'), (4, 'Zeta', '2000-07-08');"
          "CREATE TABLE orders (order_id INTEGER PRIMARY KEY, cust_id INTEGER, note VARCHAR(20));"
          "INSERT INTO orders SELECT g, g % 3 + 1, 'заказ ' || g FROM generate_series(1, 5000) g;"
          "ALTER TABLE customers OWNER TO scott; ALTER TABLE orders OWNER TO scott;",
          "orcl");
    }
    jqRegisterOCIAdapters();
  }
  void TearDown() override {
    if (!path_) return;
    jqCurrentDesigner = nullptr;
    report_.reset();
    jqUnRegisterOCIAdapters();
    // A database connected without silent mode hooked the error window in.
    oci::UnhookOCIError();
    // The logon dialog a build showed goes with the test, not after the application at exit.
    oci::FreeOCILoginForm();
    path_.reset();
  }

  // Persistent fields order_id and cust_id, and the lookup field cname reading the name of the
  // customer from lookup (of the given size, when one is given).
  static void AddOrderFields(TjqOCIQuery* q, TjqOCIQuery* lookup, int size = 0) {
    for (const char* name : {"order_id", "cust_id"}) {
      auto* f = new TFloatField(q->Query());
      f->SetFieldName(QString::fromLatin1(name));
      f->SetDataSet(q->Query());
    }
    auto* lookupField = new TStringField(q->Query());
    lookupField->SetFieldName(QStringLiteral("cname"));
    if (size > 0) lookupField->SetSize(size);
    lookupField->SetFieldKind(fkLookup);
    lookupField->SetKeyFields(QStringLiteral("cust_id"));
    lookupField->SetLookupDataSet(lookup->Query());
    lookupField->SetLookupKeyFields(QStringLiteral("cust_id"));
    lookupField->SetLookupResultField(QStringLiteral("name"));
    lookupField->SetDataSet(q->Query());
  }
  // Loads the saved report and builds it; the password is not in the file, the test gives it.
  void LoadAndBuild(const QByteArray& form) {
    ASSERT_TRUE(LoadForm(form));
    Find<TjqOCIDatabase>("Database1")
        ->SetPropValue(QStringLiteral("Password"), QString::fromLatin1(kPassword));
    Find<TjqOCIDatabase>("Database1")->Database()->SilentMode = true;
    ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
  }
  // Each customer up to maxId as psql prints it, followed by its orders (narrowed by where).
  static QStringList CustomersAndOrders(int maxId, const QString& where) {
    QStringList rows;
    for (const QString& c : Psql(QStringLiteral("SELECT cust_id, name FROM customers "
                                                "WHERE cust_id <= %1 ORDER BY 1")
                                     .arg(maxId))) {
      rows << c;
      rows << Psql(QStringLiteral("SELECT order_id, note FROM orders WHERE cust_id = %1 %2 "
                                  "ORDER BY order_id")
                       .arg(c.section(u'|', 0, 0), where));
    }
    return rows;
  }
  // A new report printing the customers up to maxId (Query1) and each one's orders (Query2,
  // narrowed by where, linked to Query1 by its parameter, left untyped) over Database1.
  TjqOCIQuery* NewCustomersAndOrdersReport(int maxId, const QString& where) {
    NewReport();
    const int dialog = AddDialogPage();
    PlaceQuery(dialog, QStringLiteral("Query1"),
               QStringLiteral("SELECT cust_id, name FROM customers WHERE cust_id <= %1 "
                              "ORDER BY cust_id")
                   .arg(maxId));
    auto* detail = PlaceQuery(dialog, QStringLiteral("Query2"),
                              QStringLiteral("SELECT order_id, note FROM orders "
                                             "WHERE cust_id = :cust_id %1 ORDER BY order_id")
                                  .arg(where));
    PlaceDatabase(dialog);
    detail->SetPropValue(QStringLiteral("DataSource"), QStringLiteral("Query1"));
    AddBand(btMasterData, QStringLiteral("DialogForm._Query1"), 20,
            QStringLiteral("[DialogForm.Query1.\"cust_id\"]|[DialogForm.Query1.\"name\"]"));
    AddBand(btDetailData, QStringLiteral("DialogForm._Query2"), 60,
            QStringLiteral("[DialogForm.Query2.\"order_id\"]|[DialogForm.Query2.\"note\"]"));
    return detail;
  }
  // Database1 of the RepDb logon, which asks for its password in the logon dialog.
  TjqOCIDatabase* PlaceAskingDatabase(int page) {
    auto* db = Place<TjqOCIDatabase>(page, QStringLiteral("Database1"));
    db->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("RepDb"));
    db->SetPropValue(QStringLiteral("ServerName"), QStringLiteral("ORCL"));
    db->SetPropValue(QStringLiteral("UserName"), QStringLiteral("scott"));
    db->SetPropValue(QStringLiteral("LoginPrompt"), true);
    return db;
  }
  // What the components would show the user is collected instead.
  oci::test::ShownErrors shown_;
  TSecretStoreScope secrets_{std::make_unique<TMemorySecretStore>()};
  AdapterFormDriver forms_;
};

TEST_F(OciReport, RegistersQueryAndDatabaseWithTheirPicturesAndHints) {
  int first = -1;
  for (int i = 0; i < jqAddInsCount; ++i)
    if (jqAddIns[i].ViewClass == jqViewClassOf<TjqOCIQuery>()) first = i;
  ASSERT_GE(first, 0);
  const struct {
    TjqViewClass cls;
    const char* hint;
    const char* icon;
  } expected[] = {{jqViewClassOf<TjqOCIQuery>(), "55472", "JQ_OCIQUERY"},
                  {jqViewClassOf<TjqOCIDatabase>(), "55470", "JQ_OCIDB"}};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(expected[k].icon);
    const TjqAddInObjectInfo& info = jqAddIns[first + k];
    EXPECT_EQ(info.ViewClass, expected[k].cls);
    EXPECT_EQ(info.PaletteHint, QString::fromLatin1(expected[k].hint));
    EXPECT_EQ(info.IsDialogControl, 1);
    ASSERT_NE(info.PaletteBitmap, nullptr);
    EXPECT_EQ(info.PaletteBitmap->Width(), 16);
    auto icon = jqLocale()->LoadBmp(QString::fromLatin1(expected[k].icon));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Width(), 24);
  }
  const int count = jqAddInsCount;
  jqUnRegisterOCIAdapters();
  EXPECT_EQ(jqAddInsCount, count - 2);
  jqRegisterOCIAdapters();
  EXPECT_EQ(jqAddInsCount, count);
}

TEST_F(OciReport, MasterAndDetailOverPostgresGiveTheRowsPsqlPrints) {
  NewReport();
  const int dialog = AddDialogPage();
  // The queries come before their database: the name is resolved when they open.
  auto* master = PlaceQuery(dialog, QStringLiteral("Query1"),
                            QStringLiteral("SELECT cust_id, name FROM customers\n"
                                           "WHERE cust_id <= :maxid ORDER BY cust_id"));
  auto* detail = PlaceQuery(dialog, QStringLiteral("Query2"),
                            QStringLiteral("SELECT order_id, note FROM orders "
                                           "WHERE cust_id = :cust_id ORDER BY order_id"));
  PlaceDatabase(dialog);
  ASSERT_EQ(master->ParamCount(), 1);
  master->SetParamType(0, ftInteger);
  master->SetParamKind(0, 1);
  master->SetParamText(0, QStringLiteral("1 + 2"));
  detail->SetPropValue(QStringLiteral("DataSource"), QStringLiteral("Query1"));
  detail->SetParamType(0, ftInteger);
  AddBand(btMasterData, QStringLiteral("DialogForm._Query1"), 20,
          QStringLiteral("[DialogForm.Query1.\"cust_id\"]|[DialogForm.Query1.\"name\"]"));
  AddBand(btDetailData, QStringLiteral("DialogForm._Query2"), 60,
          QStringLiteral("[DialogForm.Query2.\"order_id\"]|[DialogForm.Query2.\"note\"]"));
  const QByteArray form = SaveForm();
  EXPECT_FALSE(form.contains(kPassword));
  ASSERT_NO_FATAL_FAILURE(LoadAndBuild(form));
  const QStringList expected = CustomersAndOrders(3, QString());
  EXPECT_EQ(expected.size(), 5003);
  EXPECT_TRUE(expected.contains(QStringLiteral("3|Сидорова")));
  EXPECT_GT(report_->PreparedPages->Count(), 2);
  EXPECT_EQ(PreparedTexts(), expected);
}

// A report built in two passes runs its detail query once per master row and pass, and both
// passes print the rows psql prints.
TEST_F(OciReport, DetailQueryRunsOncePerMasterRowAndPass) {
  NewCustomersAndOrdersReport(3, QStringLiteral("AND order_id < 40"))->SetParamType(0, ftInteger);
  ASSERT_TRUE(LoadForm(SaveForm()));
  Find<TjqOCIDatabase>("Database1")
      ->SetPropValue(QStringLiteral("Password"), QString::fromLatin1(kPassword));
  Find<TjqOCIDatabase>("Database1")->Database()->SilentMode = true;
  report_->BuildInTwoPasses = true;
  int masterOpens = 0, detailOpens = 0;
  Find<TjqOCIQuery>("Query1")->Query()->AfterOpen = [&](TDataSet*) { ++masterOpens; };
  Find<TjqOCIQuery>("Query2")->Query()->AfterOpen = [&](TDataSet*) { ++detailOpens; };
  ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
  EXPECT_LE(masterOpens, 2);
  EXPECT_EQ(detailOpens, 2 * 3);
  EXPECT_EQ(PreparedTexts(), CustomersAndOrders(3, QStringLiteral("AND order_id < 40")));
}

// The server drops the session's backends in the middle of a build (its restart): the build
// ends with one notice, the Oracle code and in Russian what happened and what to do, naming no
// report object; nothing else is shown, and the next build logs on again and reads every row.
TEST_F(OciReport, ServerLostDuringABuildIsToldOnceNamingNoObject) {
  NewCustomersAndOrdersReport(3, QString())->SetParamType(0, ftInteger);
  const std::string scotts =
      " FROM pg_stat_activity WHERE usename = 'scott' AND pid <> pg_backend_pid()";
  int bands = 0;
  report_->OnBeginBand = [&](TjqBand*) {
    if (++bands != 200) return;
    Server()->Value("SELECT count(pg_terminate_backend(pid))" + scotts);
    for (int i = 0; i < 500 && Server()->Value("SELECT count(*)" + scotts) != "0"; ++i)
      usleep(10000);
  };
  EXPECT_FALSE(report_->PrepareReport());
  // The build's own box, after the build: the only thing shown.
  ASSERT_EQ(ui_.Calls().size(), 1u) << Said();
  EXPECT_EQ(shown_.Messages, QStringList());
  const QString notice = ui_.Calls()[0].Text;
  EXPECT_TRUE(notice.contains(QStringLiteral("ORA-03113"))) << notice.toStdString();
  EXPECT_EQ(notice.count(QStringLiteral("Связь с сервером потеряна")), 1) << notice.toStdString();
  for (const char* wrong : {"Memo", "Объект", "обработке выражения", "ORA-01033", "ORA-12541"})
    EXPECT_FALSE(notice.contains(QString::fromUtf8(wrong))) << notice.toStdString();

  // The report keeps no password: the next build is given it as the logon dialog would.
  report_->OnBeginBand = nullptr;
  Find<TjqOCIDatabase>("Database1")
      ->SetPropValue(QStringLiteral("Password"), QString::fromLatin1(kPassword));
  ASSERT_TRUE(report_->PrepareReport()) << Said();
  EXPECT_EQ(PreparedTexts(), CustomersAndOrders(3, QString()));
}

// A detail query whose parameter is left to take the master's value, with no type chosen, is
// described while both queries are closed: the fields editor and the field lists offer its
// fields, the parameter stays untyped in the report, and the build fills it from the master.
TEST_F(OciReport, AnUntypedMasterLinkedParameterTakesTheMasterFieldsType) {
  auto* detail = NewCustomersAndOrdersReport(2, QStringLiteral("AND order_id < 20"));
  ASSERT_EQ(detail->ParamCount(), 1);
  ASSERT_EQ(detail->ParamType(0), ftUnknown);
  ASSERT_EQ(detail->ParamKind(0), 0);

  TStringList listed;
  report_->Dictionary->GetFieldList(QStringLiteral("DialogForm.Query2"), listed);
  ASSERT_EQ(listed.ToStringList().join(u','), QStringLiteral("ORDER_ID,NOTE"));

  // The fields editor, as a double click opens it: «Добавить» lists the fields to add.
  RecordingDesigner designer;
  jqCurrentDesigner = &designer;
  QStringList offered;
  forms_.Drive({[](TForm& form) {
                  auto& editor = dynamic_cast<TjqDBFieldsEditorForm&>(form);
                  editor.AddB->click();
                  form.SetModalResult(mrOk);
                },
                [&](TForm& form) {
                  auto& list = dynamic_cast<TjqDBFieldsListForm&>(form);
                  for (int i = 0; i < list.FieldsLB->count(); ++i)
                    offered << list.FieldsLB->item(i)->text();
                  form.SetModalResult(mrCancel);
                }});
  detail->ShowEditor();
  EXPECT_EQ(offered, (QStringList{QStringLiteral("ORDER_ID"), QStringLiteral("NOTE")}));
  EXPECT_EQ(shown_.Messages, QStringList());
  EXPECT_EQ(ui_.Calls().size(), 0u);
  EXPECT_FALSE(detail->Query()->Active());
  EXPECT_EQ(detail->ParamType(0), ftUnknown);

  // Describing connected the database; the report is saved disconnected, as the build logs on.
  Find<TjqOCIDatabase>("Database1")->SetPropValue(QStringLiteral("Connected"), false);
  const QByteArray form = SaveForm();
  ASSERT_NO_FATAL_FAILURE(LoadAndBuild(form));
  EXPECT_EQ(Find<TjqOCIQuery>("Query2")->ParamType(0), ftUnknown);
  const QStringList expected = CustomersAndOrders(2, QStringLiteral("AND order_id < 20"));
  EXPECT_GT(expected.size(), 4);
  EXPECT_EQ(PreparedTexts(), expected);
}

// Numbers printed through Oracle's SQL read as Oracle writes them: a NULL commission leaves
// the name standing, a salary of NUMBER(7,2) has no trailing zeros.
TEST_F(OciReport, ConcatenationAndToCharPrintOraclesText) {
  Server()->Exec(
      "CREATE TABLE IF NOT EXISTS rp_emp (empno INTEGER PRIMARY KEY, ename VARCHAR(10), "
      "sal NUMERIC(7,2), comm NUMERIC(7,2)); ALTER TABLE rp_emp OWNER TO scott; TRUNCATE rp_emp;"
      "INSERT INTO rp_emp VALUES (7839, 'KING', 5000, NULL), (7499, 'ALLEN', 1600, 300), "
      "(7654, 'MARTIN', 1250, 1400.5);",
      "orcl");
  NewReport();
  const int dialog = AddDialogPage();
  PlaceDatabase(dialog);
  PlaceQuery(dialog, QStringLiteral("Query1"),
             QStringLiteral("SELECT ename || ' ' || comm line, TO_CHAR(sal) salary FROM rp_emp "
                            "ORDER BY empno"));
  AddBand(btMasterData, QStringLiteral("DialogForm._Query1"), 20,
          QStringLiteral("[DialogForm.Query1.\"line\"]|[DialogForm.Query1.\"salary\"]"));
  Find<TjqOCIDatabase>("Database1")
      ->SetPropValue(QStringLiteral("Password"), QString::fromLatin1(kPassword));
  Find<TjqOCIDatabase>("Database1")->Database()->SilentMode = true;
  ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
  EXPECT_EQ(PreparedTexts(),
            (QStringList{"ALLEN 300|1600", "MARTIN 1400.5|1250", "KING |5000"}));
}

// The main window loads the file again into its one report for every designer session, and
// every build restores the report from its saved copy: every object keeps every property, the
// database its name above all.
TEST_F(OciReport, ReportLoadsTheSameAfterEveryLoadAndBuild) {
  NewReport();
  const int dialog = AddDialogPage();
  PlaceQuery(dialog, QStringLiteral("Query1"),
             QStringLiteral("SELECT cust_id FROM customers WHERE cust_id <= 3 ORDER BY cust_id"))
      ->SetPropValue(QStringLiteral("Database"), QStringLiteral("Default"));
  PlaceDatabase(dialog)->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("Default"));
  AddBand(btMasterData, QStringLiteral("DialogForm._Query1"), 20,
          QStringLiteral("[DialogForm.Query1.\"cust_id\"]"));
  const QByteArray form = SaveForm();
  const QStringList stored = PropertySnapshot();
  NewReport();
  for (int session = 1; session <= 3; ++session) {
    SCOPED_TRACE(session);
    TMemoryStream in;
    in.WriteBytes(form);
    in.SetPosition(0);
    ASSERT_TRUE(report_->LoadFromStream(in));
    EXPECT_EQ(PropertySnapshot(), stored);
    auto* db = Find<TjqOCIDatabase>("Database1");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->GetPropValue(QStringLiteral("DatabaseName")).AsString(),
              QStringLiteral("Default"));
    db->SetPropValue(QStringLiteral("Password"), QString::fromLatin1(kPassword));
    db->Database()->SilentMode = true;
    ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
    EXPECT_EQ(PreparedTexts(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(PropertySnapshot(), stored);
    EXPECT_EQ(Find<TjqOCIDatabase>("Database1")
                  ->GetPropValue(QStringLiteral("DatabaseName"))
                  .AsString(),
              QStringLiteral("Default"));
    // Saved unchanged: the same bytes but for the time of the save, the last eight.
    EXPECT_EQ(SaveForm().chopped(8), form.chopped(8));
  }
}

TEST_F(OciReport, SavedQueryComesBackWithItsSettingsTypesAndLinks) {
  NewReport();
  const int dialog = AddDialogPage();
  auto* db = PlaceDatabase(dialog);
  auto* lookup = PlaceQuery(dialog, QStringLiteral("Query2"),
                            QStringLiteral("SELECT cust_id, name FROM customers"));
  auto* q = PlaceQuery(dialog, QStringLiteral("Query1"),
                       QStringLiteral("SELECT order_id, cust_id FROM orders\n"
                                      "WHERE placed_before(:d) OR order_id < :n\nORDER BY 1"));
  q->SetPropValue(QStringLiteral("SQL"),
                  QStringLiteral("SELECT order_id, cust_id FROM orders\n"
                                 "WHERE order_id < :n AND CAST(:d AS DATE) IS NULL\n"
                                 "ORDER BY 1"));
  EXPECT_EQ(q->GetPropValue(QStringLiteral("SQL.COUNT")).AsInteger(), 3);
  ASSERT_EQ(q->ParamCount(), 2);
  q->SetParamType(0, ftInteger);
  q->SetParamKind(0, 1);
  q->SetParamText(0, QStringLiteral("3"));
  q->SetParamType(1, ftDate);
  EXPECT_EQ(db->Database()->DefaultFetchParams().GetRowsetSize(), 10);
  // Persistent fields with a lookup field of the query's own.
  AddOrderFields(q, lookup);
  const QByteArray form = SaveForm();
  EXPECT_FALSE(form.contains(kPassword));
  ASSERT_TRUE(LoadForm(form));
  auto* db2 = Find<TjqOCIDatabase>("Database1");
  auto* q2 = Find<TjqOCIQuery>("Query1");
  ASSERT_NE(q2, nullptr);
  EXPECT_EQ(q2->GetPropValue(QStringLiteral("Database")).AsString(), QStringLiteral("RepDb"));
  EXPECT_EQ(q2->GetPropValue(QStringLiteral("SQL.COUNT")).AsInteger(), 3);
  EXPECT_EQ(q2->ParamType(1), ftDateTime);
  EXPECT_EQ(q2->ParamKind(0), 1);
  EXPECT_EQ(q2->ParamText(0), QStringLiteral("3"));
  // The password is not in the file.
  EXPECT_EQ(db2->GetPropValue(QStringLiteral("Password")).AsString(), QString());
  db2->SetPropValue(QStringLiteral("Password"), QString::fromLatin1(kPassword));
  db2->Database()->SilentMode = true;
  TField* field = q2->Query()->FindField(QStringLiteral("cname"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->LookupDataSet(), Find<TjqOCIQuery>("Query2")->Query());
  // The query keeps the rowset size it was saved with as its own.
  db2->Database()->DefaultFetchParams().SetRowsetSize(50);
  EXPECT_EQ(q2->Query()->FetchParams().GetRowsetSize(), 10);
  // Unidirectional and FetchAll exclude each other.
  q2->SetPropValue(QStringLiteral("Active"), false);
  q2->Query()->FetchParams().SetFetchAll(true);
  q2->SetPropValue(QStringLiteral("UNIDIRECTIONAL"), true);
  EXPECT_FALSE(q2->Query()->FetchParams().GetFetchAll());
  q2->Query()->FetchParams().SetFetchAll(true);
  EXPECT_FALSE(q2->GetPropValue(QStringLiteral("Unidirectional")).AsBoolean());
}

TEST_F(OciReport, LookupFieldReadsAnotherQueryWhileBuilding) {
  NewReport();
  const int dialog = AddDialogPage();
  PlaceDatabase(dialog, true);
  auto* customers = PlaceQuery(dialog, QStringLiteral("Query2"),
                               QStringLiteral("SELECT cust_id, name FROM customers"));
  customers->SetPropValue(QStringLiteral("Active"), true);
  auto* q = PlaceQuery(dialog, QStringLiteral("Query1"),
                       QStringLiteral("SELECT order_id, cust_id FROM orders\n"
                                      "WHERE order_id <= 7 ORDER BY 1"));
  // An odd size puts the record's own area behind the lookup value off the word boundary.
  AddOrderFields(q, customers, 31);
  AddBand(btMasterData, QStringLiteral("DialogForm._Query1"), 20,
          QStringLiteral("[DialogForm.Query1.\"order_id\"]|[DialogForm.Query1.\"cname\"]"));
  ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
  const QStringList expected =
      Psql(QStringLiteral("SELECT o.order_id, c.name FROM orders o JOIN customers c "
                          "USING (cust_id) WHERE o.order_id <= 7 ORDER BY 1"));
  EXPECT_EQ(expected.size(), 7);
  EXPECT_TRUE(expected.contains(QStringLiteral("2|Сидорова")));
  EXPECT_EQ(PreparedTexts(), expected);
}

TEST_F(OciReport, QueryOffersNoIsEmpty) {
  NewReport();
  const int dialog = AddDialogPage();
  PlaceDatabase(dialog, true);
  auto* q = PlaceQuery(dialog, QStringLiteral("Query1"), QStringLiteral("SELECT * FROM customers"));
  q->SetPropValue(QStringLiteral("Active"), true);
  q->DefineProperties();
  EXPECT_EQ(q->FindPropRec(QStringLiteral("IsEmpty")), nullptr);
  EXPECT_TRUE(q->GetPropValue(QStringLiteral("ISEMPTY")).IsNull());
  for (const char* name :
       {"Active", "Database", "Fields", "FieldCount", "Filter", "EOF", "RecordCount", "DataSource",
        "Params", "SQL", "ReadOnly", "Unidirectional", "Options"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(q->FindPropRec(QString::fromLatin1(name)), nullptr);
  }
  EXPECT_EQ(q->GetPropValue(QStringLiteral("RECORDCOUNT")).AsInteger(), 4);
}

TEST_F(OciReport, ActiveQueryIsOpenAgainAfterLoading) {
  NewReport();
  const int dialog = AddDialogPage();
  PlaceDatabase(dialog, true);
  auto* q = PlaceQuery(dialog, QStringLiteral("Query1"), QStringLiteral("SELECT * FROM customers"));
  q->SetPropValue(QStringLiteral("Active"), true);
  const QByteArray form = SaveForm();
  oci::test::ShownErrors shown;
  // Loading connects (Connected was saved) with the password from the secret store.
  SecretStore().Store({{secret_attr::Purpose, QStringLiteral("quarnel-report-oci-database")},
                       {secret_attr::Alias, QStringLiteral("ORCL")},
                       {secret_attr::User, QStringLiteral("scott")}},
                      QStringLiteral("t"), QString::fromLatin1(kPassword));
  ASSERT_TRUE(LoadForm(form)) << jqLoadErrorMessage.toStdString();
  EXPECT_TRUE(
      Find<TjqOCIDatabase>("Database1")->GetPropValue(QStringLiteral("Connected")).AsBoolean());
  EXPECT_TRUE(Find<TjqOCIQuery>("Query1")->GetPropValue(QStringLiteral("Active")).AsBoolean());
  EXPECT_EQ(Find<TjqOCIQuery>("Query1")->GetPropValue(QStringLiteral("RecordCount")).AsInteger(),
            4);
  EXPECT_EQ(shown.Messages, QStringList());
}

TEST_F(OciReport, AnOlderFilesPasswordIsAppliedAndMovedToTheSecretStore) {
  NewReport();
  const int dialog = AddDialogPage();
  auto* db = PlaceDatabase(dialog);
  // The database block as an older writer left it: the password in the clear.
  TMemoryStream old;
  db->TjqNonVisualControl::SaveToStream(old);
  jqWriteString(old, QStringLiteral("OldDb"));
  jqWriteString(old, QStringLiteral("ORCL"));
  jqWriteString(old, QStringLiteral("scott"));
  jqWriteString(old, QString::fromLatin1(kPassword));
  jqWriteByte(old, 0);
  jqWriteByte(old, 1);
  old.SetPosition(0);
  auto* loaded = Place<TjqOCIDatabase>(dialog, QStringLiteral("Database2"));
  loaded->Database()->SilentMode = true;
  loaded->LoadFromStream(old);
  EXPECT_EQ(old.Position(), old.Size());
  EXPECT_TRUE(loaded->GetPropValue(QStringLiteral("Connected")).AsBoolean());
  EXPECT_EQ(SecretStore()
                .Lookup({{secret_attr::Purpose, QStringLiteral("quarnel-report-oci-database")},
                         {secret_attr::Alias, QStringLiteral("ORCL")},
                         {secret_attr::User, QStringLiteral("scott")}})
                .value_or(QString()),
            QString::fromLatin1(kPassword));
  TMemoryStream again;
  loaded->SaveToStream(again);
  EXPECT_FALSE(again.Bytes().contains(kPassword));
  EXPECT_EQ(again.Size(), old.Size() - static_cast<qint64>(strlen(kPassword)));
}

TEST_F(OciReport, ParameterBlockEntriesBeyondTheListAndOddTypesAreSkipped) {
  NewReport();
  const int dialog = AddDialogPage();
  auto* q = PlaceQuery(dialog, QStringLiteral("Query1"),
                       QStringLiteral("SELECT * FROM orders WHERE order_id = :a"));
  q->SetParamType(0, ftInteger);
  TMemoryStream block;
  q->SaveToStream(block);
  // Replace the parameters block (the last bytes) by three entries, one with type index 40.
  QByteArray bytes = block.Bytes();
  TMemoryStream empty;
  jqWriteString(empty, QString());
  const int paramsSize = 2 + 2 + 2 + static_cast<int>(empty.Size());  // count, type, kind, text
  bytes.chop(paramsSize);
  TMemoryStream in;
  in.WriteBytes(bytes);
  jqWriteWord(in, 3);
  for (int type : {40, 5, 5}) {
    jqWriteWord(in, static_cast<quint16>(type));
    jqWriteWord(in, 1);
    jqWriteString(in, QStringLiteral("7"));
  }
  in.SetPosition(0);
  auto* loaded = Place<TjqOCIQuery>(dialog, QStringLiteral("Query2"));
  loaded->LoadFromStream(in);
  EXPECT_EQ(in.Position(), in.Size());
  ASSERT_EQ(loaded->ParamCount(), 1);
  auto* scanned = PlaceQuery(dialog, QStringLiteral("Query3"),
                             q->GetPropValue(QStringLiteral("SQL")).AsString());
  EXPECT_EQ(loaded->ParamType(0), scanned->ParamType(0));
  EXPECT_EQ(loaded->ParamKind(0), 1);
  EXPECT_EQ(loaded->ParamText(0), QStringLiteral("7"));
  // Truncated blocks raise and never crash.
  for (int cut : {1, 20, static_cast<int>(bytes.size()) - 3}) {
    SCOPED_TRACE(cut);
    TMemoryStream part;
    part.WriteBytes(bytes.left(cut));
    part.SetPosition(0);
    auto* broken = Place<TjqOCIQuery>(dialog, QStringLiteral("Broken%1").arg(cut));
    EXPECT_ANY_THROW(broken->LoadFromStream(part));
  }
}

TEST_F(OciReport, OpeningFailsForUnknownDatabaseAndBadExpression) {
  NewReport();
  const int dialog = AddDialogPage();
  PlaceDatabase(dialog);
  auto* q = PlaceQuery(dialog, QStringLiteral("Query1"),
                       QStringLiteral("SELECT * FROM orders WHERE order_id = :a"));
  q->SetPropValue(QStringLiteral("Database"), QStringLiteral("Nowhere"));
  try {
    q->SetPropValue(QStringLiteral("Active"), true);
    ADD_FAILURE() << "opened";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("NOE103"))) << e.Message().toStdString();
  }
  q->SetPropValue(QStringLiteral("Database"), QStringLiteral("RepDb"));
  q->SetParamType(0, ftInteger);
  q->SetParamKind(0, 1);
  q->SetParamText(0, QStringLiteral("1 +* ("));
  jqDocMode = 1;
  EXPECT_ANY_THROW(q->SetPropValue(QStringLiteral("Active"), true));
  EXPECT_EQ(q->Memo.Text().trimmed(), QStringLiteral("1 +* ("));
  EXPECT_EQ(jqCurView, q);
  // In design mode every value parameter gets the empty text, whatever its type.
  jqDocMode = 0;
  q->Query()->Params()[0]->SetText(QStringLiteral("5"));
  q->SetPropValue(QStringLiteral("Active"), true);
  EXPECT_TRUE(q->Query()->Params()[0]->IsNull());
  EXPECT_EQ(q->GetPropValue(QStringLiteral("RecordCount")).AsInteger(), 0);
}

TEST_F(OciReport, OptionsDialogChecksEverythingBeforeAssigning) {
  NewReport();
  const int dialog = AddDialogPage();
  auto* q = PlaceQuery(dialog, QStringLiteral("Query1"), QStringLiteral("SELECT 1"));
  RecordingDesigner designer;
  jqCurrentDesigner = &designer;
  struct Case {
    const char* field;
    const char* text;
  };
  for (const Case& c :
       {Case{"edRowsetSize", "1x"}, Case{"edPieceBuffSize", "0"}, Case{"edFetchExact", "-2"},
        Case{"edSQLMacroChar", ""}, Case{"edInrecDataSize", "99999999999"}}) {
    SCOPED_TRACE(c.field);
    ui_.Queue(TUiAnswer::Button(mrOk));
    const size_t asked = ui_.Calls().size();
    forms_.Drive({[&](TForm& form) {
      EXPECT_EQ(form.Caption(), QStringLiteral("Options"));
      form.findChild<QLineEdit*>(QStringLiteral("edDateFormat"))->setText(QStringLiteral("YYYY"));
      form.findChild<QCheckBox*>(QStringLiteral("chFetchAll"))->setChecked(true);
      form.findChild<QLineEdit*>(QString::fromLatin1(c.field))->setText(QString::fromUtf8(c.text));
      form.findChild<QPushButton*>(QStringLiteral("OkB"))->click();
      EXPECT_EQ(form.ModalResult(), mrNone);
    }});
    q->OptionsEditor();
    ASSERT_EQ(ui_.Calls().size(), asked + 1);
    EXPECT_FALSE(ui_.Calls().back().Text.isEmpty());
    EXPECT_FALSE(q->Query()->DataFormat().IsAssigned(oci::TOCIDataFormat::dfDateFormat));
    EXPECT_FALSE(q->Query()->FetchParams().GetFetchAll());
    EXPECT_EQ(designer.Modified, 0);
  }
  forms_.Drive({[&](TForm& form) {
    form.findChild<QLineEdit*>(QStringLiteral("edRowsetSize"))->setText(QStringLiteral("25"));
    form.findChild<QLineEdit*>(QStringLiteral("edFetchExact"))->setText(QStringLiteral("-1"));
    form.findChild<QCheckBox*>(QStringLiteral("chFetchAll"))->setChecked(true);
    form.findChild<QPushButton*>(QStringLiteral("OkB"))->click();
  }});
  q->SetPropValue(QStringLiteral("Unidirectional"), true);
  q->OptionsEditor();
  EXPECT_EQ(q->Query()->FetchParams().GetRowsetSize(), 25);
  EXPECT_TRUE(q->Query()->FetchParams().GetFetchAll());
  EXPECT_FALSE(q->Query()->Unidirectional());
  EXPECT_EQ(designer.Modified, 1);
}

TEST_F(OciReport, DatabaseHasNoScriptMethodsAndXmlHoldsNoSettings) {
  NewReport();
  const int dialog = AddDialogPage();
  auto* db = PlaceDatabase(dialog);
  auto* q = PlaceQuery(dialog, QStringLiteral("Query1"),
                       QStringLiteral("SELECT secret_column FROM customers"));
  Variant answer = Variant::Null();
  for (const char* method : {"OPEN", "CONNECT", "SETPROPVALUE", "CLOSE"}) {
    db->DoMethod(QString::fromLatin1(method), true, QStringLiteral("Connected"), true, answer);
    EXPECT_TRUE(answer.IsNull());
  }
  EXPECT_FALSE(db->GetPropValue(QStringLiteral("Connected")).AsBoolean());
  TMemoryStream xml;
  for (TjqNonVisualControl* o : std::initializer_list<TjqNonVisualControl*>{q, db})
    o->WriteXMLElement(xml);
  const QString text = QString::fromUtf8(xml.Bytes());
  for (const char* absent : {"secret_column", "RepDb", "ORCL", "scott", "tiger", "Rowset"})
    EXPECT_FALSE(text.contains(QString::fromLatin1(absent))) << absent;
}

}  // namespace
}  // namespace quarnel::test

namespace quarnel::test {
namespace {

TEST_F(OciReport, ParamsEditorCancelRestoresAndOkMarksTheReport) {
  NewReport();
  const int dialog = AddDialogPage();
  auto* q = PlaceQuery(dialog, QStringLiteral("Query1"),
                       QStringLiteral("SELECT * FROM orders WHERE order_id = :a"));
  q->SetParamType(0, ftInteger);
  RecordingDesigner designer;
  jqCurrentDesigner = &designer;
  for (const int result : {mrCancel, mrOk}) {
    SCOPED_TRACE(result);
    forms_.Drive({[&](TForm& form) {
      auto& params = dynamic_cast<TjqOCIParamsForm&>(form);
      params.ParamsLB->setCurrentRow(0);
      params.ValueRB->click();
      params.ValueE->Edit()->setText(QStringLiteral("2 * 3"));
      params.Finish();
      form.SetModalResult(result);
    }});
    q->ParamsEditor();
    EXPECT_EQ(q->ParamKind(0), result == mrOk ? 1 : 0);
    EXPECT_EQ(q->ParamText(0), result == mrOk ? QStringLiteral("2 * 3") : QString());
    EXPECT_EQ(q->ParamType(0), ftInteger);
    EXPECT_EQ(designer.Modified, result == mrOk ? 1 : 0);
  }
}

// The designer's field lists describe a closed query over a database that asks for its logon
// without asking anybody: with no password at hand the fields stay unknown, with the one kept
// for the logon the database connects and the fields are listed.
TEST_F(OciReport, DescribingAClosedQueryAsksNobodyForTheLogon) {
  NewReport();
  const int dialog = AddDialogPage();
  auto* db = PlaceAskingDatabase(dialog);
  auto* q = PlaceQuery(dialog, QStringLiteral("Query1"),
                       QStringLiteral("SELECT cust_id, name FROM customers"));
  oci::test::ModalAnswerer user;
  user.Cancel();  // a logon dialog that shows all the same is cancelled
  const struct {
    const char* name;
    bool kept;
    QStringList fields;
  } cases[] = {
      {"no password", false, {}},
      {"a kept password", true, {QStringLiteral("CUST_ID"), QStringLiteral("NAME")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.kept)
      SecretStore().Store({{secret_attr::Purpose, QStringLiteral("quarnel-report-oci-database")},
                           {secret_attr::Alias, QStringLiteral("ORCL")},
                           {secret_attr::User, QStringLiteral("scott")}},
                          QStringLiteral("t"), QString::fromLatin1(kPassword));
    TStringList names;
    jqGetFieldNames(q->Query(), names);
    QStringList fields = names.ToStringList();
    for (QString& f : fields) f = f.toUpper();
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(user.LoginsShown, 0);
    EXPECT_EQ(db->GetPropValue(QStringLiteral("Connected")).AsBoolean(), c.kept);
    // The database still asks when the data is needed.
    EXPECT_TRUE(db->GetPropValue(QStringLiteral("LoginPrompt")).AsBoolean());
  }
  EXPECT_EQ(shown_.Messages, QStringList());
}

// A report database that asks for its logon in the dialog during a build: nothing is said
// about storing passwords (nobody asked to store one), a refused password says why at once, and
// a Cancel stops the build saying in Russian that the logon was cancelled.
TEST_F(OciReport, LogonDialogOfABuildSaysWhyAndCancelStopsTheBuild) {
  TSecretStoreScope noStore{std::make_unique<TNoSecretStore>()};
  NewReport();
  const int dialog = AddDialogPage();
  PlaceAskingDatabase(dialog);
  PlaceQuery(dialog, QStringLiteral("Query1"),
             QStringLiteral("SELECT cust_id FROM customers ORDER BY cust_id"));
  AddBand(btMasterData, QStringLiteral("DialogForm._Query1"), 20,
          QStringLiteral("C:[DialogForm.Query1.\"cust_id\"]"));

  oci::test::ModalAnswerer user;
  user.LoginWith(QStringLiteral("wrong"));  // then Cancel
  EXPECT_FALSE(report_->PrepareReport());
  EXPECT_EQ(user.LoginsShown, 2);
  QStringList said = user.ErrorsShown + shown_.Messages;
  for (const auto& call : ui_.Calls()) said << call.Text;
  ASSERT_EQ(said.size(), 2) << said.join(u'\n').toStdString();
  EXPECT_TRUE(said[0].contains(QStringLiteral("ORA-01017"))) << said.join(u'\n').toStdString();
  EXPECT_TRUE(said[1].contains(oci::LogonCancelledText())) << said.join(u'\n').toStdString();
  for (const char* wrong : {"Пароль не сохранён", "Operation aborted"})
    EXPECT_FALSE(said.join(u'\n').contains(QString::fromUtf8(wrong)))
        << said.join(u'\n').toStdString();
  EXPECT_TRUE(PreparedTexts().filter(QStringLiteral("C:")).isEmpty());

  // Answered rightly, the next build reads the rows.
  user.LoginWith(QString::fromLatin1(kPassword));
  ASSERT_TRUE(report_->PrepareReport()) << Said();
  EXPECT_EQ(PreparedTexts().filter(QStringLiteral("C:")).size(), 4);
}

}  // namespace
}  // namespace quarnel::test
