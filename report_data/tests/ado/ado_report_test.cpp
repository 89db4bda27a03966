// Reports that declare their own ODBC connections, tables and queries: saved, loaded, edited,
// written as successor XML and built into prepared pages, against Debian's SQLite and
// PostgreSQL ODBC drivers registered in a private configuration.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "designer/combo_edit.h"
#include "engine/build/build_driver.h"
#include "engine/files/design_page.h"
#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/model/registries.h"
#include "engine/model/stream_utils.h"
#include "engine/script/parser.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "engine/views/standard_views.h"
#include "platform/db/ado/ado_connection.h"
#include "platform/db/ado/ado_dataset.h"
#include "platform/db/fields.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/streams.h"
#include "platform/ui/scripted_ui_service.h"
#include "report_data/ado/ado_adapters.h"
#include "report_data/dialog_controls/controls.h"
#include "report_data/tests/report_fixture.h"
#include "tests/common/odbc_config.h"
#include "tests/common/pg_cluster.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

const char* const kPgUser = OdbcSources::kUser;
const char* const kPgPassword = OdbcSources::kPassword;

// The shared sources with the texts the tests use.
struct World {
  OdbcSources& s = OdbcSources::Get();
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

void Fill(const QString& connectionString, bool login) {
  TADOConnection c;
  c.SetLoginPrompt(false);
  c.SetConnectionString(
      connectionString +
      (login
           ? QStringLiteral(";UID=%1;PWD=%2").arg(QLatin1String(kPgUser), BracedValue(kPgPassword))
           : QString()));
  for (const char* sql :
       {"CREATE TABLE customers (cust_id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(30))",
        "CREATE TABLE orders (order_id INTEGER NOT NULL PRIMARY KEY, cust_id INTEGER, "
        "amount NUMERIC(10,2), placed DATE)",
        "CREATE INDEX by_cust ON orders (cust_id, order_id)",
        "INSERT INTO customers VALUES (1, 'Иванов')", "INSERT INTO customers VALUES (2, 'Petrov')",
        "INSERT INTO orders VALUES (10, 1, 5.00, '2024-01-10')",
        "INSERT INTO orders VALUES (11, 2, 7.50, '2024-02-11')",
        "INSERT INTO orders VALUES (12, 1, 1.25, '2024-03-12')",
        "INSERT INTO orders VALUES (13, 2, 3.00, '2024-04-13')",
        "INSERT INTO orders VALUES (14, 1, 9.00, '2024-05-14')"}) {
    TADOQuery q;
    q.SetConnection(&c);
    q.SQL().SetText(QString::fromUtf8(sql));
    q.ExecSQL();
  }
}

class RecordingDesigner final : public TjqReportDesigner {
 public:
  RecordingDesigner() : TjqReportDesigner(true) {}
  bool IsModified() override { return Modified > 0; }
  void SetModified(bool value) override { Modified += value ? 1 : 0; }
  void BeforeObjectsChange() override {}
  void AfterObjectsChange() override {}
  void RepaintPage() override {}
  void SelectObjectByName(const QString&) override {}
  QString PickDBField() override { return QString(); }
  QString PickExpression() override { return QStringLiteral("[Picked]"); }
  int Modified = 0;
};

class AdoReport : public AdapterReportTest {
 protected:
  static void SetUpTestSuite() {
    World& w = TheWorld();
    static bool filled = false;
    if (!filled) {
      filled = true;
      Fill(w.SQLite(), false);
      if (w.pgUp) Fill(w.Postgres(), true);
    }
  }
  AdoReport() {
    jqRegisterADOAdapters();
    savedShow_ = jqShowAdapterForm;
  }
  ~AdoReport() override {
    jqShowAdapterForm = savedShow_;
    jqCurrentDesigner = nullptr;
    report_.reset();
    jqUnRegisterADOAdapters();
  }

  TjqADODatabase* PlaceDatabase(int page, const QString& connectionString, bool prompt = false) {
    auto* db = Place<TjqADODatabase>(page, QStringLiteral("Database1"));
    db->SetPropValue(QStringLiteral("DatabaseName"), connectionString);
    db->SetPropValue(QStringLiteral("LoginPrompt"), prompt);
    return db;
  }
  // Every form the adapters show runs modally while act works on it.
  void Drive(std::function<void(TForm&)> act) {
    act_ = std::move(act);
    shown_ = 0;
    jqShowAdapterForm = [this](TForm& form) {
      ++shown_;
      QTimer::singleShot(0, &form, [this, &form] {
        act_(form);
        if (form.ModalResult() == mrNone) form.SetModalResult(mrCancel);
      });
      return form.ShowModal();
    };
  }

  std::function<int(TForm&)> savedShow_;
  std::function<void(TForm&)> act_;
  int shown_ = 0;
};

TEST_F(AdoReport, RegistersThreeControlsWithTheirPicturesAndHints) {
  int first = -1;
  for (int i = 0; i < jqAddInsCount; ++i)
    if (jqAddIns[i].ViewClass == jqViewClassOf<TjqADOTable>()) first = i;
  ASSERT_GE(first, 0);
  const struct {
    TjqViewClass cls;
    const char* hint;
    const char* icon;
  } expected[] = {{jqViewClassOf<TjqADOTable>(), "55471", "JQ_ADOTABLE"},
                  {jqViewClassOf<TjqADOQuery>(), "55472", "JQ_ADOQUERY"},
                  {jqViewClassOf<TjqADODatabase>(), "55470", "JQ_ADODB"}};
  for (int k = 0; k < 3; ++k) {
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
  jqUnRegisterADOAdapters();
  EXPECT_EQ(jqAddInsCount, count - 3);
  jqRegisterADOAdapters();
  EXPECT_EQ(jqAddInsCount, count);
}

TEST_F(AdoReport, OldBlocksLoadWithEnableBCDOffAndSaveAsVersion22) {
  NewReport();
  const int dialog = AddDialogPage();
  PlaceDatabase(dialog, TheWorld().SQLite());
  struct Row {
    const char* name;
    bool table;
  };
  for (const Row& row : {Row{"table", true}, Row{"query", false}}) {
    SCOPED_TRACE(row.name);
    // A block of view version 21 as an older writer left it: no EnableBCD byte.
    TjqADODataset* source = row.table
                                ? static_cast<TjqADODataset*>(
                                      Place<TjqADOTable>(dialog, QStringLiteral("Src") + row.name))
                                : Place<TjqADOQuery>(dialog, QStringLiteral("Src") + row.name);
    TMemoryStream old;
    source->SubVersion = 1;
    source->TjqNonVisualControl::SaveToStream(old);
    jqWriteString(old, QStringLiteral("Database1"));
    jqWriteString(old, QString());  // Filter
    if (row.table) {
      jqWriteString(old, QStringLiteral("by_cust"));
      jqWriteString(old, QString());  // MasterFields
      jqWriteString(old, QString());  // MasterSource
      jqWriteString(old, QStringLiteral("orders"));
      jqWriteByte(old, 0);
      jqWriteWord(old, 0);  // fields
    } else {
      jqWriteString(old, QString());  // DataSource
      TStringList sql;
      sql.Add(QStringLiteral("SELECT * FROM orders WHERE cust_id = :c"));
      jqWriteMemo(old, sql);
      jqWriteByte(old, 0);
      jqWriteWord(old, 0);  // fields
      jqWriteWord(old, 1);  // parameters
      jqWriteWord(old, 2);  // type index: Integer
      jqWriteWord(old, 1);  // value kind
      jqWriteString(old, QStringLiteral("1"));
    }
    old.SetPosition(0);
    TjqADODataset* target = row.table
                                ? static_cast<TjqADODataset*>(
                                      Place<TjqADOTable>(dialog, QStringLiteral("Dst") + row.name))
                                : Place<TjqADOQuery>(dialog, QStringLiteral("Dst") + row.name);
    target->ADODataSet()->SetEnableBCD(true);
    target->LoadFromStream(old);
    EXPECT_EQ(old.Position(), old.Size());
    // The block had no byte: the object's own value stays (a new object's: off).
    EXPECT_TRUE(target->ADODataSet()->EnableBCD());
    EXPECT_EQ(target->GetPropValue(QStringLiteral("Database")).AsString(),
              QStringLiteral("Database1"));

    auto* fresh = row.table ? static_cast<TjqADODataset*>(
                                  Place<TjqADOTable>(dialog, QStringLiteral("New") + row.name))
                            : Place<TjqADOQuery>(dialog, QStringLiteral("New") + row.name);
    EXPECT_FALSE(fresh->GetPropValue(QStringLiteral("EnableBCD")).AsBoolean());
    old.SetPosition(0);
    fresh->LoadFromStream(old);
    EXPECT_FALSE(fresh->ADODataSet()->EnableBCD());

    fresh->SetPropValue(QStringLiteral("EnableBCD"), true);
    TMemoryStream saved;
    fresh->SaveToStream(saved);
    EXPECT_EQ(fresh->StreamVersion * 10 + fresh->SubVersion, 22);
    EXPECT_EQ(saved.Size(), old.Size() + 1);
    saved.SetPosition(0);
    auto* again = row.table ? static_cast<TjqADODataset*>(
                                  Place<TjqADOTable>(dialog, QStringLiteral("Again") + row.name))
                            : Place<TjqADOQuery>(dialog, QStringLiteral("Again") + row.name);
    again->LoadFromStream(saved);
    EXPECT_EQ(saved.Position(), saved.Size());
    EXPECT_TRUE(again->ADODataSet()->EnableBCD());
  }
}

TEST_F(AdoReport, TruncatedBlocksRaiseAndLeaveNoHalfObject) {
  NewReport();
  const int dialog = AddDialogPage();
  auto* db = PlaceDatabase(dialog, TheWorld().SQLite());
  auto* t = Place<TjqADOTable>(dialog, QStringLiteral("Table1"));
  t->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
  t->SetPropValue(QStringLiteral("TableName"), QStringLiteral("orders"));
  auto* q = Place<TjqADOQuery>(dialog, QStringLiteral("Query1"));
  q->SetPropValue(QStringLiteral("SQL"), QStringLiteral("SELECT * FROM orders WHERE cust_id = :c"));
  for (TjqNonVisualControl* source : std::initializer_list<TjqNonVisualControl*>{db, t, q}) {
    SCOPED_TRACE(source->Name.toStdString());
    TMemoryStream full;
    source->SaveToStream(full);
    const QByteArray bytes = full.Bytes();
    for (int cut = 0; cut < bytes.size(); ++cut) {
      TMemoryStream part;
      part.WriteBytes(bytes.left(cut));
      part.SetPosition(0);
      std::unique_ptr<TjqNonVisualControl> target;
      if (source == db)
        target = std::make_unique<TjqADODatabase>();
      else if (source == t)
        target = std::make_unique<TjqADOTable>();
      else
        target = std::make_unique<TjqADOQuery>();
      EXPECT_THROW(target->LoadFromStream(part), std::exception) << "cut at " << cut;
    }
  }
}

TEST_F(AdoReport, SettingDatabaseClosesAnOpenDataSet) {
  NewReport();
  const int dialog = AddDialogPage();
  PlaceDatabase(dialog, TheWorld().SQLite());
  auto* t = Place<TjqADOTable>(dialog, QStringLiteral("Table1"));
  t->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
  t->SetPropValue(QStringLiteral("TableName"), QStringLiteral("orders"));
  t->SetPropValue(QStringLiteral("Active"), true);
  ASSERT_TRUE(t->Table()->Active());
  EXPECT_EQ(t->GetPropValue(QStringLiteral("RecordCount")).AsInteger(), 5);
  t->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
  EXPECT_FALSE(t->Table()->Active());
  // A component of another class is an invalid cast for scripts; the data set is closed and
  // keeps its connection.
  t->SetPropValue(QStringLiteral("Active"), true);
  EXPECT_THROW(t->SetPropValue(QStringLiteral("Database"), QStringLiteral("Table1")), EInvalidCast);
  EXPECT_FALSE(t->Table()->Active());
  EXPECT_EQ(t->GetPropValue(QStringLiteral("Database")).AsString(), QStringLiteral("Database1"));
}

TEST_F(AdoReport, ParameterDialogCancelRestoresTypeKindAndExpression) {
  NewReport();
  const int dialog = AddDialogPage();
  PlaceDatabase(dialog, TheWorld().SQLite());
  auto* q = Place<TjqADOQuery>(dialog, QStringLiteral("Query1"));
  q->SetPropValue(QStringLiteral("SQL"),
                  QStringLiteral("SELECT * FROM orders WHERE cust_id = :c AND amount > :a"));
  q->SetParamType(0, ftInteger);
  q->SetParamKind(0, 1);
  q->SetParamText(0, QStringLiteral("1 + 1"));
  q->SetParamType(1, ftFloat);
  q->SetParamKind(1, 0);
  RecordingDesigner designer;
  jqCurrentDesigner = &designer;
  Drive([](TForm& f) {
    auto& form = dynamic_cast<TjqADOParamsForm&>(f);
    form.ParamsLB->setCurrentRow(0);
    form.TypeCB->setCurrentIndex(6);
    emit form.TypeCB->activated(6);
    form.AssignRB->click();
    form.ParamsLB->setCurrentRow(1);
    form.ValueRB->click();
    form.ValueE->Button()->Click();
    f.SetModalResult(mrCancel);
  });
  q->ParamsEditor();
  EXPECT_EQ(shown_, 1);
  EXPECT_EQ(q->ParamType(0), ftInteger);
  EXPECT_EQ(q->ParamKind(0), 1);
  EXPECT_EQ(q->ParamText(0), QStringLiteral("1 + 1"));
  EXPECT_EQ(q->Query()->Parameters()[0]->Attributes(), paNullable);
  EXPECT_EQ(q->ParamType(1), ftFloat);
  EXPECT_EQ(q->ParamKind(1), 0);
  EXPECT_EQ(q->Query()->Parameters()[1]->Attributes(), 0);
  EXPECT_EQ(designer.Modified, 0);
}

TEST_F(AdoReport, ParametersEditorAddsWhatTheSQLNamesAndSkipsAQueryWithout) {
  NewReport();
  const int dialog = AddDialogPage();
  auto* q = Place<TjqADOQuery>(dialog, QStringLiteral("Query1"));
  q->SetPropValue(QStringLiteral("SQL"), QStringLiteral("SELECT * FROM orders WHERE cust_id = :c"));
  q->Query()->Parameters().Clear();
  q->Query()->Parameters().AddParameter()->SetName(QStringLiteral("gone"));
  QStringList listed;
  Drive([&](TForm& f) {
    auto& form = dynamic_cast<TjqADOParamsForm&>(f);
    for (int i = 0; i < form.ParamsLB->count(); ++i) listed << form.ParamsLB->item(i)->text();
    f.SetModalResult(mrOk);
  });
  q->ParamsEditor();
  EXPECT_EQ(shown_, 1);
  // The parameter the SQL no longer names stays.
  EXPECT_EQ(listed, (QStringList{"gone", "c"}));

  auto* none = Place<TjqADOQuery>(dialog, QStringLiteral("Query2"));
  none->SetPropValue(QStringLiteral("SQL"), QStringLiteral("SELECT ':x' FROM orders"));
  none->ParamsEditor();
  EXPECT_EQ(shown_, 1);  // no second form
}

TEST_F(AdoReport, DateParameterDesignTextAndTypedRunValue) {
  NewReport();
  const int dialog = AddDialogPage();
  PlaceDatabase(dialog, TheWorld().SQLite());
  auto* q = Place<TjqADOQuery>(dialog, QStringLiteral("Query1"));
  q->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
  q->SetPropValue(QStringLiteral("SQL"),
                  QStringLiteral("SELECT order_id FROM orders WHERE placed >= :since"));
  q->SetParamType(0, ftDate);
  q->SetParamKind(0, 1);
  q->SetParamText(0, QStringLiteral("StrToDate('11.02.2024')"));
  jqDocMode = 0;
  q->BeforeOpenQuery();
  EXPECT_EQ(q->Query()->Parameters()[0]->Value().VarType(), varString);
  EXPECT_EQ(q->Query()->Parameters()[0]->Value().AsString(), QStringLiteral("01.01.00"));
  jqDocMode = 1;
  q->SetPropValue(QStringLiteral("Active"), true);
  const Variant v = q->Query()->Parameters()[0]->Value();
  EXPECT_EQ(v.VarType(), varDate);
  EXPECT_EQ(v.AsDateTime(), EncodeDate(2024, 2, 11));
  EXPECT_EQ(q->GetPropValue(QStringLiteral("RecordCount")).AsInteger(), 4);
}

TEST_F(AdoReport, WithoutConnectionNoDatabaseAttributeAndAnEmptyString) {
  NewReport();
  const int dialog = AddDialogPage();
  auto* t = Place<TjqADOTable>(dialog, QStringLiteral("Table1"));
  TMemoryStream xml;
  t->WriteXMLElement(xml);
  EXPECT_FALSE(QString::fromUtf8(xml.Bytes()).contains(QStringLiteral("Database")));
  TMemoryStream form;
  t->SaveToStream(form);
  TMemoryStream view;
  t->TjqNonVisualControl::SaveToStream(view);
  form.SetPosition(view.Size());
  EXPECT_TRUE(jqReadString(form).isEmpty());
}

TEST_F(AdoReport, LoadingANameOfAnotherClassLeavesNoConnectionAndReadsTheRest) {
  NewReport();
  const int dialog = AddDialogPage();
  auto* t = Place<TjqADOTable>(dialog, QStringLiteral("Table1"));
  auto* q = Place<TjqADOQuery>(dialog, QStringLiteral("Query1"));
  q->SetPropValue(QStringLiteral("Filter"), QStringLiteral("cust_id = 1"));
  q->SetPropValue(QStringLiteral("SQL"), QStringLiteral("SELECT * FROM orders"));
  TMemoryStream form;
  q->SaveToStream(form);
  // Point the stored Database at the table: a component of another class.
  TMemoryStream view;
  q->TjqNonVisualControl::SaveToStream(view);
  TMemoryStream patched;
  patched.WriteBytes(view.Bytes());
  jqWriteString(patched, QStringLiteral("Table1"));
  form.SetPosition(view.Size());
  jqReadString(form);
  patched.WriteBytes(form.Bytes().mid(static_cast<int>(form.Position())));
  patched.SetPosition(0);
  auto* loaded = Place<TjqADOQuery>(dialog, QStringLiteral("Query2"));
  loaded->LoadFromStream(patched);
  EXPECT_EQ(loaded->Query()->Connection(), nullptr);
  EXPECT_EQ(loaded->GetPropValue(QStringLiteral("Filter")).AsString(),
            QStringLiteral("cust_id = 1"));
  EXPECT_EQ(loaded->GetPropValue(QStringLiteral("SQL")).AsString().trimmed(),
            QStringLiteral("SELECT * FROM orders"));
  (void)t;
}

TEST_F(AdoReport, DatabaseKeepsNoPasswordAndTheDataLinkPromptMarksTheChange) {
  NewReport();
  const int dialog = AddDialogPage();
  auto* db = PlaceDatabase(dialog, QStringLiteral("DSN=x;User ID=u;Password={p;w};Extra=1"));
  TMemoryStream form;
  db->SaveToStream(form);
  EXPECT_FALSE(form.Bytes().contains("p;w"));
  form.SetPosition(0);
  jqLoadNotices.clear();
  auto* loaded = Place<TjqADODatabase>(dialog, QStringLiteral("Database2"));
  loaded->LoadFromStream(form);
  EXPECT_EQ(loaded->GetPropValue(QStringLiteral("DatabaseName")).AsString(),
            QStringLiteral("DSN=x;User ID=u;Extra=1"));
  EXPECT_TRUE(jqLoadNotices.isEmpty());
  // An old file that held a password: dropped and named.
  TMemoryStream old;
  db->TjqNonVisualControl::SaveToStream(old);
  jqWriteString(old, QStringLiteral("DSN=x;PWD=secret"));
  jqWriteByte(old, 1);
  jqWriteByte(old, 0);
  old.SetPosition(0);
  loaded->LoadFromStream(old);
  EXPECT_EQ(loaded->GetPropValue(QStringLiteral("DatabaseName")).AsString(),
            QStringLiteral("DSN=x"));
  ASSERT_EQ(jqLoadNotices.size(), 1);
  EXPECT_TRUE(jqLoadNotices[0].endsWith(QStringLiteral("Database1")));

  RecordingDesigner designer;
  jqCurrentDesigner = &designer;
  ui_.Queue(TUiAnswer::Cancel());
  db->DatabaseNameEditor();
  EXPECT_EQ(designer.Modified, 0);
  ui_.Queue(TUiAnswer::File(QStringLiteral("/data/link.udl")));
  db->DatabaseNameEditor();
  EXPECT_EQ(db->GetPropValue(QStringLiteral("DatabaseName")).AsString(),
            QStringLiteral("FILE NAME=/data/link.udl"));
  EXPECT_EQ(designer.Modified, 1);
  ASSERT_EQ(ui_.Calls().size(), 2u);
  EXPECT_TRUE(ui_.Calls()[1].File.Filter.endsWith(QStringLiteral("*.udl")));
  EXPECT_TRUE(ui_.Calls()[1].File.FileName.isEmpty());
  db->DefineProperties();
  EXPECT_EQ(db->FindPropRec(QStringLiteral("DatabaseName"))->KindBits, 65);
}

TEST_F(AdoReport, SuccessorXmlIsWellFormed) {
  NewReport();
  const int dialog = AddDialogPage();
  auto* db = PlaceDatabase(dialog, TheWorld().SQLite() + QStringLiteral(";PWD={a\"<b}"));
  auto* t = Place<TjqADOTable>(dialog, QStringLiteral("Table1"));
  t->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
  t->SetPropValue(QStringLiteral("TableName"), QStringLiteral("customers"));
  auto* q = Place<TjqADOQuery>(dialog, QStringLiteral("Query1"));
  q->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
  q->SetPropValue(QStringLiteral("SQL"),
                  QStringLiteral("SELECT * FROM orders WHERE cust_id = :c AND amount < 5"));
  q->SetParamType(0, ftInteger);
  q->SetParamKind(0, 1);
  q->SetParamText(0, QStringLiteral("'<&>'"));
  TMemoryStream xml;
  jqXMLWrite(xml, QStringLiteral("<root>"));
  for (TjqNonVisualControl* o : std::initializer_list<TjqNonVisualControl*>{q, t, db}) {
    o->WriteXMLElement(xml);
    jqXMLWrite(xml, QStringLiteral("/>"));
  }
  jqXMLWrite(xml, QStringLiteral("</root>"));
  const QString text = QString::fromUtf8(xml.Bytes());
  EXPECT_TRUE(text.contains(QStringLiteral("Database=\"Database1\"")));
  EXPECT_TRUE(text.contains(QStringLiteral("LoginPrompt=\"False\"")));
  EXPECT_FALSE(text.contains(QStringLiteral("EnableBCD")));
  EXPECT_FALSE(text.contains(QStringLiteral("PWD")));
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

TEST_F(AdoReport, ReportOverPostgresHoldsTheRowsItsParameterSelects) {
  World& w = TheWorld();
  if (!w.pgUp) GTEST_SKIP() << "PostgreSQL cannot start here: " << w.pgError;
  NewReport();
  const int dialog = AddDialogPage();
  // The query and the table come before their connection.
  auto* orders = Place<TjqADOQuery>(dialog, QStringLiteral("Query1"));
  auto* customers = Place<TjqADOTable>(dialog, QStringLiteral("Table1"));
  PlaceDatabase(dialog, w.Postgres(), true);
  customers->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
  customers->SetPropValue(QStringLiteral("TableName"), QStringLiteral("customers"));
  orders->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
  orders->SetPropValue(QStringLiteral("SQL"),
                       QStringLiteral("SELECT order_id FROM orders WHERE cust_id = :cust_id "
                                      "AND amount >= :minamt ORDER BY order_id"));
  orders->SetPropValue(QStringLiteral("DataSource"), QStringLiteral("Table1"));
  orders->SetParamType(0, ftInteger);
  orders->SetParamKind(0, 0);
  orders->SetParamType(1, ftFloat);
  orders->SetParamKind(1, 1);
  orders->SetParamText(1, QStringLiteral("MinAmt"));
  AddBand(btMasterData, QStringLiteral("DialogForm._Table1"), 20,
          QStringLiteral("C:[DialogForm.Table1.\"cust_id\"]"));
  AddBand(btDetailData, QStringLiteral("DialogForm._Query1"), 60,
          QStringLiteral("O:[DialogForm.Query1.\"order_id\"]"));
  const QByteArray form = SaveForm();
  EXPECT_FALSE(form.contains("pw;"));
  ASSERT_TRUE(LoadForm(form));
  EXPECT_EQ(Find<TjqADOQuery>("Query1")->GetPropValue(QStringLiteral("Database")).AsString(),
            QStringLiteral("Database1"));
  EXPECT_EQ(SaveForm().chopped(8), form.chopped(8));
  // The login prompt supplies the user and password once.
  ui_.Queue(TUiAnswer::Input(QString::fromLatin1(kPgUser)));
  ui_.Queue(TUiAnswer::Input(QString::fromLatin1(kPgPassword)));
  jqVariables->SetVariable(QStringLiteral("MinAmt"), 4);
  ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
  EXPECT_EQ(PreparedTexts(), (QStringList{"C:1", "O:10", "O:14", "C:2", "O:11"}));
}

// The shop's monthly totals from dialog-page queries: the summary's grand total names the month
// band or binds to it by itself, and equals the server's sum with a sub-report of the best
// customers beside it in the summary, which prints whole even where the summary splits.
TEST_F(AdoReport, SummaryTotalOfDialogQueriesBesideASubReportEqualsTheServersSum) {
  World& w = TheWorld();
  if (!w.pgUp) GTEST_SKIP() << "PostgreSQL cannot start here: " << w.pgError;
  const struct {
    const char* name;
    int subTop;  // 0: no sub-report
    int summaryHeight;
    bool splits;
  } cases[] = {{"no sub-report", 0, 60, false},
               {"sub-report below the total", 84, 60, false},
               {"sub-report above the total", 62, 60, false},
               {"summary split over pages", 84, 2000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int subTop = c.subTop;
    const bool subReport = subTop > 0;
    NewReport();
    const int dialog = AddDialogPage();
    PlaceDatabase(dialog, w.Postgres(), true);
    auto* months = Place<TjqADOQuery>(dialog, QStringLiteral("QMonth"));
    months->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
    months->SetPropValue(QStringLiteral("SQL"),
                         QStringLiteral("SELECT placed AS m, amount AS total FROM orders "
                                        "ORDER BY order_id"));
    auto* best = Place<TjqADOQuery>(dialog, QStringLiteral("QBest"));
    best->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
    best->SetPropValue(QStringLiteral("SQL"),
                       QStringLiteral("SELECT cust_id, sum(amount) AS s FROM orders GROUP BY 1 "
                                      "ORDER BY 2 DESC LIMIT 10"));
    auto band = [&](int page, int type, const char* name, int top, const QString& source,
                    const QString& text) {
      auto* b = Place<TjqBandView>(page, QString::fromLatin1(name));
      b->SetBandType(type);
      b->SetBounds(0, top, 700, type == btReportSummary ? c.summaryHeight : 20);
      if (type == btReportSummary && c.splits) b->Flags |= TjqBandView::flBreaked;
      b->FormatStr = source;
      auto* memo = Place<TjqMemoView>(page, QString::fromLatin1(name) + QStringLiteral("Text"));
      memo->SetBounds(10, type == btReportSummary && subTop == 62 ? top + 24 : top + 2, 400, 16);
      memo->Memo.Add(text);
    };
    band(0, btMasterData, "MasterData1", 20, QStringLiteral("DialogForm._QMonth"),
         QStringLiteral("M:[DialogForm.QMonth.\"total\"]"));
    band(0, btReportSummary, "ReportSummary1", 60, QString(),
         QStringLiteral("S:[SUM([DialogForm.QMonth.\"total\"], MasterData1)]|"
                        "[SUM([DialogForm.QMonth.\"total\"])]"));
    if (subReport) {
      const int bestPage = report_->Pages->Add();
      auto* sub = Place<TjqSubReportView>(0, QStringLiteral("SubReport1"));
      sub->SetBounds(10, subTop, 300, 16);
      sub->PageIndex = bestPage;
      band(bestPage, btMasterData, "MasterData2", 20, QStringLiteral("DialogForm._QBest"),
           QStringLiteral("B:[DialogForm.QBest.\"s\"]"));
    }
    const QByteArray form = SaveForm();
    ASSERT_TRUE(LoadForm(form));
    ui_.Queue(TUiAnswer::Input(QString::fromLatin1(kPgUser)));
    ui_.Queue(TUiAnswer::Input(QString::fromLatin1(kPgPassword)));
    ASSERT_TRUE(report_->PrepareReport()) << Said();
    QStringList totals;
    for (const QString& text : PreparedTexts())
      if (text.startsWith(u"S:")) totals << text.trimmed();
    ASSERT_EQ(totals.size(), 1) << PreparedTexts().join(u' ').toStdString();
    EXPECT_EQ(PreparedTexts().filter(QStringLiteral("B:")).size(), subReport ? 2 : 0);
    EXPECT_EQ(totals[0], QStringLiteral("S:25,75|25,75"))
        << PreparedTexts().join(u' ').toStdString();
  }
}

}  // namespace
}  // namespace quarnel::test

namespace quarnel::test {
namespace {

// The shop's report over PostgreSQL whose three queries take their parameters from the dialog
// page's combo box (the customer) and check box (large orders only): a row per order with its
// month's orders below it, and in the summary the grand total beside a sub-report of the best
// customers. The total is the server's sum for what the user chose.
TEST_F(AdoReport, SummaryOfQueriesAComboAndACheckBoxFeedEqualsTheServersSum) {
  World& w = TheWorld();
  if (!w.pgUp) GTEST_SKIP() << "PostgreSQL cannot start here: " << w.pgError;
  jqRegisterDialogControls();
  struct Unregister {
    ~Unregister() { jqUnRegisterDialogControls(); }
  } unregister;
  const struct {
    int customer;  // the combo box's item: customer 1 or 2
    bool large;    // orders of 3.00 and more only
    const char* total;
    int orders, best;
  } cases[] = {{1, false, "15,25", 3, 2}, {1, true, "14", 2, 2}, {2, true, "10,5", 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "customer " << c.customer << (c.large ? ", large" : ""));
    NewReport();
    const int dialog = AddDialogPage();
    PlaceDatabase(dialog, w.Postgres(), true);
    auto* combo = Place<TjqComboBoxControl>(dialog, QStringLiteral("ComboBox1"));
    combo->SetStyle(2);
    combo->ComboBox->addItems({QStringLiteral("1"), QStringLiteral("2")});
    Place<TjqCheckBoxControl>(dialog, QStringLiteral("CheckBox1"))
        ->SetPropValue(QStringLiteral("CAPTION"), QStringLiteral("Крупные заказы"));
    Place<TjqButtonControl>(dialog, QStringLiteral("Button1"))
        ->SetPropValue(QStringLiteral("MODALRESULT"), 1);
    const auto query = [&](const char* name, const QString& sql, const QString& master) {
      auto* q = Place<TjqADOQuery>(dialog, QString::fromLatin1(name));
      q->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
      q->SetPropValue(QStringLiteral("SQL"), sql);
      if (!master.isEmpty()) q->SetPropValue(QStringLiteral("DataSource"), master);
      return q;
    };
    const QString large = QStringLiteral("(:large = 0 OR amount >= 3)");
    auto* months = query("QMonth",
                         QStringLiteral("SELECT order_id, placed AS m, amount AS total FROM "
                                        "orders WHERE cust_id = :c AND ") +
                             large + QStringLiteral(" ORDER BY order_id"),
                         QString());
    auto* group = query("QGroup",
                        QStringLiteral("SELECT order_id AS g FROM orders WHERE placed = :m AND ") +
                            large,
                        QStringLiteral("QMonth"));
    auto* best = query("QBest",
                       QStringLiteral("SELECT cust_id, sum(amount) AS s FROM orders WHERE ") +
                           large + QStringLiteral(" GROUP BY 1 ORDER BY 2 DESC LIMIT 10"),
                       QString());
    // The customer from the combo box, the check box as 0 or not; the month from the row.
    months->SetParamType(0, ftInteger);
    months->SetParamKind(0, 1);
    months->SetParamText(0, QStringLiteral("ComboBox1.Text"));
    for (TjqADOQuery* q : {months, group, best}) {
      const int index = q == months ? 1 : q == group ? 1 : 0;
      q->SetParamType(index, ftInteger);
      q->SetParamKind(index, 1);
      q->SetParamText(index, QStringLiteral("CheckBox1.Checked"));
    }
    group->SetParamType(0, ftDate);
    group->SetParamKind(0, 0);

    const auto band = [&](int page, int type, const char* name, int top, const QString& source,
                          const QString& text) {
      auto* b = Place<TjqBandView>(page, QString::fromLatin1(name));
      b->SetBandType(type);
      b->SetBounds(0, top, 700, 20);
      b->FormatStr = source;
      auto* memo = Place<TjqMemoView>(page, QString::fromLatin1(name) + QStringLiteral("Text"));
      memo->SetBounds(200, top + 2, 300, 16);
      memo->Memo.Add(text);
    };
    band(0, btMasterData, "MasterData1", 20, QStringLiteral("DialogForm._QMonth"),
         QStringLiteral("M:[DialogForm.QMonth.\"total\"]"));
    band(0, btDetailData, "DetailData1", 60, QStringLiteral("DialogForm._QGroup"),
         QStringLiteral("G:[DialogForm.QGroup.\"g\"]"));
    band(0, btReportSummary, "ReportSummary1", 100, QString(),
         QStringLiteral("S:[SUM([DialogForm.QMonth.\"total\"], MasterData1)]|"
                        "[SUM([DialogForm.QMonth.\"total\"])]"));
    const int bestPage = report_->Pages->Add();
    auto* sub = Place<TjqSubReportView>(0, QStringLiteral("SubReport1"));
    sub->SetBounds(Page(0).LeftMargin(), 124, 40, 16);
    sub->PageIndex = bestPage;
    band(bestPage, btMasterData, "MasterData2", 20, QStringLiteral("DialogForm._QBest"),
         QStringLiteral("B:[DialogForm.QBest.\"s\"]"));
    ASSERT_TRUE(LoadForm(SaveForm()));

    ui_.Queue(TUiAnswer::Input(QString::fromLatin1(kPgUser)));
    ui_.Queue(TUiAnswer::Input(QString::fromLatin1(kPgPassword)));
    // The user's choices on the page, then OK.
    bool chosen = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
      if (chosen || !dynamic_cast<TForm*>(QApplication::activeModalWidget())) return;
      chosen = true;
      auto* box = Find<TjqComboBoxControl>("ComboBox1");
      box->ComboBox->setCurrentIndex(c.customer - 1);
      if (c.large) QTest::mouseClick(Find<TjqCheckBoxControl>("CheckBox1")->CheckBox,
                                     Qt::LeftButton, {}, QPoint(4, 4));
      QTest::mouseClick(Find<TjqButtonControl>("Button1")->Button, Qt::LeftButton);
    });
    user.start(20);
    ASSERT_TRUE(report_->PrepareReport()) << Said();
    user.stop();
    EXPECT_TRUE(chosen);
    const QStringList texts = PreparedTexts();
    const QString all = texts.join(u' ');
    EXPECT_EQ(texts.filter(QStringLiteral("M:")).size(), c.orders) << all.toStdString();
    EXPECT_EQ(texts.filter(QStringLiteral("G:")).size(), c.orders) << all.toStdString();
    EXPECT_EQ(texts.filter(QStringLiteral("B:")).size(), c.best) << all.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("S:%1|%1").arg(QLatin1String(c.total))))
        << all.toStdString();
  }
}

}  // namespace
}  // namespace quarnel::test
