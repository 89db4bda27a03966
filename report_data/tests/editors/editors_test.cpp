// The adapters' editors, driven offscreen: the link form, the parameter form, the fields
// editors, the lines editor, and the modify restriction that keeps them from changing an object.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "designer/combo_edit.h"
#include "designer/lines_editor_form.h"
#include "designer/placement.h"
#include "designer/syntax_memo.h"
#include "engine/model/designer_protocol.h"
#include "platform/settings/reg_ini_file.h"
#include "report_data/editors/db_utils.h"
#include "report_data/editors/fields_editor_form.h"
#include "report_data/editors/sql_editor_form.h"
#include "report_data/tests/adapter_forms_driver.h"
#include "report_data/tests/bde/bde_fixture.h"

namespace quarnel::test {

namespace {

class EditorsTest : public BdeTest {
 protected:
  EditorsTest() { jqCurrentDesigner = &designer_; }
  ~EditorsTest() override { jqCurrentDesigner = nullptr; }

  void Drive(std::vector<std::function<void(TForm&)>> acts) { forms_.Drive(std::move(acts)); }
  int Shown() const { return forms_.Shown(); }

  TjqBDETable* Customers() {
    auto* t = new TjqBDETable();
    owned_.emplace_back(t);
    t->SetPropValue(QStringLiteral("Name"), QStringLiteral("Cust"));
    t->SetPropValue(QStringLiteral("DatabaseName"), dbFile_);
    t->SetPropValue(QStringLiteral("TableName"), QStringLiteral("customers"));
    return t;
  }
  TjqBDETable* Orders() {
    auto* t = new TjqBDETable();
    owned_.emplace_back(t);
    t->SetPropValue(QStringLiteral("Name"), QStringLiteral("Ord"));
    t->SetPropValue(QStringLiteral("DatabaseName"), dbFile_);
    t->SetPropValue(QStringLiteral("TableName"), QStringLiteral("orders"));
    t->SetPropValue(QStringLiteral("IndexName"), QStringLiteral("orders_by_customer"));
    return t;
  }
  TjqBDEQuery* LinesQuery() {
    auto* q = new TjqBDEQuery();
    owned_.emplace_back(q);
    q->SetPropValue(QStringLiteral("Name"), QStringLiteral("Lines"));
    q->SetPropValue(QStringLiteral("DatabaseName"), dbFile_);
    q->SetPropValue(QStringLiteral("SQL"),
                    QStringLiteral("SELECT * FROM order_lines WHERE order_id = :order_id AND "
                                   "quantity >= :q AND order_id <> :order_id"));
    q->SetParamType(1, ftInteger);
    q->SetParamKind(1, 1);
    q->SetParamText(1, QStringLiteral("5"));
    return q;
  }

  static QStringList Items(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
  }

  RecordingDesigner designer_;
  AdapterFormDriver forms_;
  std::vector<std::unique_ptr<TjqView>> owned_;
};

TEST_F(EditorsTest, LinkFormPairsIndexFieldsWithMasterFields) {
  TjqBDETable* master = Customers();
  TjqBDETable* detail = Orders();
  // Without a master the editor does nothing.
  Drive({});
  detail->MasterFieldsEditor();
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(designer_.Changes, 0);

  detail->SetPropValue(QStringLiteral("MasterSource"), QStringLiteral("Cust"));
  detail->SetMasterFields(QStringLiteral("customer_id"));
  Drive({[&](TForm& f) {
    auto& form = dynamic_cast<TjqBDEFieldsLinkForm&>(f);
    EXPECT_EQ(form.Caption(), QStringLiteral("Ord -> Cust"));
    EXPECT_EQ(Items(form.JoinedLB), QStringList{QStringLiteral("customer_id -> customer_id")});
    EXPECT_EQ(Items(form.DetailLB), QStringList{QStringLiteral("order_date")});
    EXPECT_NE(form.DetailLB->item(0)->foreground().color(), ColorToQColor(clBtnShadow));
    EXPECT_FALSE(Items(form.MasterLB).contains(QStringLiteral("customer_id")));
    EXPECT_EQ(form.MasterLB->count(), 6);
    EXPECT_FALSE(form.AddB->isEnabled());
    form.ClearB->click();
    EXPECT_EQ(form.JoinedLB->count(), 0);
    EXPECT_EQ(form.DetailLB->count(), 2);
    EXPECT_EQ(form.DetailLB->item(1)->foreground().color(), ColorToQColor(clBtnShadow));
    // A click anywhere in the detail list chooses its first line.
    form.MasterLB->setCurrentRow(
        form.MasterLB->row(form.MasterLB->findItems("city", Qt::MatchExactly)[0]));
    QTest::mouseClick(form.DetailLB->viewport(), Qt::LeftButton, {},
                      form.DetailLB->visualItemRect(form.DetailLB->item(1)).center());
    EXPECT_EQ(form.DetailLB->currentRow(), 0);
    EXPECT_TRUE(form.AddB->isEnabled());
    form.AddB->click();
    EXPECT_EQ(form.CurrentText(), QStringLiteral("city"));
    form.SetModalResult(mrCancel);
  }});
  detail->MasterFieldsEditor();
  EXPECT_EQ(detail->MasterFields(), QStringLiteral("customer_id"));
  EXPECT_EQ(designer_.Changes, 0);  // Cancel changes nothing of the report

  Drive({[&](TForm& f) {
    auto& form = dynamic_cast<TjqBDEFieldsLinkForm&>(f);
    form.ClearLinks();
    form.MasterLB->setCurrentRow(0);
    form.AddLink();
    form.SetModalResult(mrOk);
  }});
  detail->MasterFieldsEditor();
  EXPECT_EQ(detail->MasterFields(), QStringLiteral("customer_id"));
  EXPECT_EQ(designer_.Changes, 0);  // the same link made again is no change either

  // More names than index fields: the extra ones get no line and no error.
  detail->SetMasterFields(QStringLiteral("customer_id;registered;city"));
  Drive({[&](TForm& f) {
    auto& form = dynamic_cast<TjqBDEFieldsLinkForm&>(f);
    EXPECT_EQ(form.JoinedLB->count(), 2);
    EXPECT_EQ(form.DetailLB->count(), 0);
    form.SetModalResult(mrOk);
  }});
  detail->MasterFieldsEditor();
  EXPECT_EQ(detail->MasterFields(), QStringLiteral("customer_id;registered;city"));
  (void)master;
}

TEST_F(EditorsTest, ParamsFormEditsAndCancelRestores) {
  TjqBDEQuery* query = LinesQuery();
  auto edit = [&](TForm& f) {
    auto& form = dynamic_cast<TjqBDEParamsForm&>(f);
    EXPECT_EQ(form.Caption(), QStringLiteral("Lines параметры"));
    // A name used twice is listed once.
    EXPECT_EQ(Items(form.ParamsLB), QStringList({QStringLiteral("order_id"), QStringLiteral("q")}));
    EXPECT_TRUE(form.AssignRB->isChecked());
    EXPECT_FALSE(form.ValueE->isEnabled());
    form.ParamsLB->setCurrentRow(1);
    EXPECT_TRUE(form.ValueRB->isChecked());
    EXPECT_EQ(form.ValueE->Text(), QStringLiteral("5"));
    EXPECT_EQ(form.TypeCB->currentText(), QStringLiteral("Integer"));
    // Type, kind and expression change at once.
    form.TypeCB->setCurrentIndex(6);
    emit form.TypeCB->activated(6);
    form.AssignRB->click();
    form.ParamsLB->setCurrentRow(0);
    form.ValueRB->click();
    form.ValueE->Button()->Click();
    EXPECT_EQ(form.ValueE->Text(), QStringLiteral("[MinQty]"));
  };
  Drive({[&](TForm& f) {
    edit(f);
    f.SetModalResult(mrCancel);
  }});
  query->ParamsEditor();
  EXPECT_EQ(query->ParamType(1), ftInteger);
  EXPECT_EQ(query->ParamKind(1), 1);
  EXPECT_EQ(query->ParamText(1), QStringLiteral("5"));
  EXPECT_EQ(query->ParamKind(0), 0);
  EXPECT_EQ(designer_.Modified, 0);

  Drive({[&](TForm& f) {
    edit(f);
    f.SetModalResult(mrOk);
  }});
  query->ParamsEditor();
  EXPECT_EQ(query->ParamType(1), ftFloat);
  EXPECT_EQ(query->ParamKind(1), 0);
  EXPECT_EQ(query->ParamKind(0), 1);
  EXPECT_EQ(query->ParamText(0), QStringLiteral("[MinQty]"));
  EXPECT_EQ(designer_.Modified, 1);

  // A query without parameters opens nothing.
  query->SetPropValue(QStringLiteral("SQL"), QStringLiteral("SELECT 1"));
  Drive({});
  query->ParamsEditor();
  EXPECT_EQ(Shown(), 0);
}

TEST_F(EditorsTest, FieldsEditorAddsOnlyMissingColumnsAndDeletes) {
  TjqBDETable* table = Customers();
  // A persistent field whose name differs in case only.
  table->Table()->FieldDefs().Update();
  jqFindFieldDef(table->Table(), QStringLiteral("CUSTOMER_ID"))
      ->CreateField(table->Table(), QStringLiteral("CUSTOMER_ID"));
  table->SetPropValue(QStringLiteral("Active"), true);
  Drive({[&](TForm& f) {
           auto& editor = dynamic_cast<TjqDBFieldsEditorForm&>(f);
           EXPECT_EQ(editor.Caption(), QStringLiteral("Cust поля"));
           EXPECT_EQ(Items(editor.FieldsLB), QStringList{QStringLiteral("CUSTOMER_ID")});
           editor.AddB->click();
           EXPECT_EQ(editor.FieldsLB->count(), 7);
           editor.SelectAllB->click();
           editor.DeleteB->click();
           EXPECT_EQ(editor.FieldsLB->count(), 0);
           editor.AddB->click();
           EXPECT_EQ(editor.FieldsLB->count(), 7);
           f.SetModalResult(mrOk);
         },
         [&](TForm& f) {
           auto& list = dynamic_cast<TjqDBFieldsListForm&>(f);
           EXPECT_EQ(list.Caption(), QStringLiteral("Список полей"));
           EXPECT_EQ(list.FieldsLB->count(), 6);
           EXPECT_EQ(list.FieldsLB->selectedItems().size(), 6);
           EXPECT_TRUE(list.FieldsLB->findItems("customer_id", Qt::MatchFixedString).isEmpty());
           f.SetModalResult(mrOk);
         },
         [&](TForm& f) {
           auto& list = dynamic_cast<TjqDBFieldsListForm&>(f);
           EXPECT_EQ(list.FieldsLB->count(), 7);
           f.SetModalResult(mrOk);
         }});
  table->FieldsEditor();
  EXPECT_EQ(Shown(), 3);
  EXPECT_EQ(table->Table()->FieldCount(), 7);
  EXPECT_TRUE(table->Table()->Active());  // reopened as it was
  EXPECT_EQ(designer_.Changes, 1);
}

TEST_F(EditorsTest, LookupFieldFormChecksTheSize) {
  TjqBDETable* customers = Customers();
  TjqBDETable* orders = Orders();
  (void)customers;
  TjqDBLookupFieldForm form(orders->Table());
  EXPECT_EQ(form.Caption(), QStringLiteral("Новое lookup поле"));
  EXPECT_EQ(form.TypeCB->count(), 10);
  EXPECT_EQ(form.TypeCB->currentIndex(), 0);
  form.NameE->setText(QStringLiteral("cname"));
  form.KeyFieldsCB->setEditText(QStringLiteral("customer_id"));
  form.DatasetCB->setEditText(QStringLiteral("Cust"));
  EXPECT_EQ(form.LookupKeysCB->count(), 7);
  form.LookupKeysCB->setEditText(QStringLiteral("customer_id"));
  form.ResultFieldCB->setEditText(QStringLiteral("name"));
  form.SizeE->setText(QStringLiteral("x1"));
  EXPECT_FALSE(form.Accept());
  ASSERT_EQ(ui_.Calls().size(), 1u);
  EXPECT_EQ(ui_.Calls()[0].Text, QStringLiteral("Неверный размер поля"));
  EXPECT_EQ(ui_.Calls()[0].Caption, QStringLiteral("Ошибка"));
  EXPECT_EQ(form.SizeE->text(), QString());
  EXPECT_EQ(orders->Table()->FieldCount(), 0);
  // An integer field ignores the size text.
  form.TypeCB->setCurrentIndex(2);
  form.SizeE->setText(QStringLiteral("x1"));
  EXPECT_TRUE(form.Accept());
  TField* field = orders->Table()->FindField(QStringLiteral("cname"));
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->Lookup());
  EXPECT_EQ(field->DataType(), ftInteger);
  EXPECT_EQ(field->LookupDataSet(), customers->Table());
  EXPECT_EQ(field->LookupResultField(), QStringLiteral("name"));
}

TEST_F(EditorsTest, SqlEditorAcceptsWithCtrlEnterAndCancelsWithEscape) {
  TjqBDEQuery* query = LinesQuery();
  // The memo takes the script font of the open designer's window.
  const QString section = QStringLiteral("Form\\") + designer_.ClassName();
  {
    TRegIniFile ini(jqSettingsKey);
    ini.WriteString(section, QStringLiteral("ScriptFontName"), QStringLiteral("DejaVu Sans Mono"));
    ini.WriteInteger(section, QStringLiteral("ScriptFontSize"), 13);
  }
  Drive({[&](TForm& f) {
    auto& form = dynamic_cast<TjqDBSQLEditorForm&>(f);
    EXPECT_EQ(form.Caption(), QStringLiteral("Редактор SQL"));
    EXPECT_EQ(form.Query(), query->Query());
    EXPECT_EQ(form.M1->SyntaxType(), stSQL);
    EXPECT_EQ(form.M1->TextAttr().Name(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(form.M1->TextAttr().Size(), 13);
    EXPECT_FALSE(form.QueryB->isEnabled());
    EXPECT_EQ(form.Lines().Text(), query->Query()->SQL().Text());
    form.M1->SelectAll();
    QTest::keyClicks(form.M1, QStringLiteral("SELECT 2"));
    QTest::keyClick(form.M1, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(form.ModalResult(), mrOk);
    // The key was consumed: no line break reached the memo.
    EXPECT_EQ(form.Lines().Count(), 1);
  }});
  query->SQLEditor();
  EXPECT_EQ(query->GetPropValue(QStringLiteral("SQL")).AsString().trimmed(),
            QStringLiteral("SELECT 2"));
  EXPECT_EQ(designer_.Modified, 1);
  {
    TRegIniFile ini(jqSettingsKey);
    ini.EraseSection(section);
  }

  // Escape in the memo discards the edit; so does the cancel button.
  for (bool escape : {true, false}) {
    Drive({[&](TForm& f) {
      auto& form = dynamic_cast<TjqDBSQLEditorForm&>(f);
      EXPECT_EQ(form.M1->TextAttr().Name(), QStringLiteral("Courier New"));
      QTest::keyClicks(form.M1, QStringLiteral("DELETE "));
      if (escape)
        QTest::keyClick(form.M1, Qt::Key_Escape);
      else
        QTest::mouseClick(form.CancelB, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
      EXPECT_EQ(form.ModalResult(), mrCancel);
    }});
    query->SQLEditor();
    EXPECT_EQ(query->GetPropValue(QStringLiteral("SQL")).AsString().trimmed(),
              QStringLiteral("SELECT 2"));
  }
  EXPECT_EQ(designer_.Modified, 1);
}

// The open button reads UTF-8, or code page 1251 when the bytes are not UTF-8; save writes UTF-8.
TEST_F(EditorsTest, SqlEditorOpensAndSavesFiles) {
  const QString cyr = QStringLiteral("SELECT * FROM clients WHERE city = 'Москва'");
  const QString utf8File = QDir(scratchDir()).filePath(QStringLiteral("q_utf8.sql"));
  const QString ansiFile = QDir(scratchDir()).filePath(QStringLiteral("q_1251.sql"));
  const QString outFile = QDir(scratchDir()).filePath(QStringLiteral("q_out.sql"));
  auto write = [](const QString& name, const QByteArray& bytes) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  };
  write(utf8File, (cyr + QStringLiteral("\nORDER BY 1\n")).toUtf8());
  write(ansiFile, QByteArray("SELECT '") + QByteArray("\xCC\xEE\xF1\xEA\xE2\xE0") + "'\r\n");

  TjqDBSQLEditorForm form;
  form.show();
  TStringList start;
  start.SetText(QStringLiteral("SELECT 1"));
  form.SetLines(start);
  ui_.Queue(TUiAnswer::File(utf8File));
  QTest::mouseClick(form.OpenB, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(form.Lines().Count(), 2);
  EXPECT_EQ(form.Lines()[0], cyr);
  ui_.Queue(TUiAnswer::File(ansiFile));
  QTest::mouseClick(form.OpenB, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(form.Lines()[0], QStringLiteral("SELECT 'Москва'"));
  // A cancelled dialog leaves the text alone.
  ui_.Queue(TUiAnswer::Cancel());
  QTest::mouseClick(form.OpenB, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(form.Lines()[0], QStringLiteral("SELECT 'Москва'"));

  ui_.Queue(TUiAnswer::File(outFile));
  QTest::mouseClick(form.SaveB, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QFile out(outFile);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(out.readAll()).trimmed(), QStringLiteral("SELECT 'Москва'"));
  EXPECT_EQ(jqReadTextFile(outFile).trimmed(), QStringLiteral("SELECT 'Москва'"));
  EXPECT_THROW(jqReadTextFile(QDir(scratchDir()).filePath(QStringLiteral("none.sql"))),
               std::exception);
}

TEST_F(EditorsTest, LinesEditorEditsDatabaseParams) {
  // A database without parameters shows its alias's; accepting them unchanged stores nothing.
  TStringList params;
  params.Add(QStringLiteral("DATABASE=") + dbFile_);
  Session().AddAlias(QStringLiteral("EditorsAlias"), QStringLiteral("SQLITE"), params);
  TjqBDEDatabase db;
  db.SetPropValue(QStringLiteral("AliasName"), QStringLiteral("EditorsAlias"));
  Drive({[&](TForm& f) {
    auto& form = dynamic_cast<TjqLinesEditorForm&>(f);
    EXPECT_EQ(form.Text().trimmed(), QStringLiteral("DATABASE=") + dbFile_);
    f.SetModalResult(mrOk);
  }});
  db.ParamsEditor();
  EXPECT_EQ(db.GetPropValue(QStringLiteral("Params.Count")).AsInteger(), 0);
  Drive({[&](TForm& f) {
    auto& form = dynamic_cast<TjqLinesEditorForm&>(f);
    form.M1->selectAll();
    QTest::keyClicks(form.M1, QStringLiteral("DATABASE=x"));
    f.SetModalResult(mrOk);
  }});
  db.ParamsEditor();
  EXPECT_EQ(db.GetPropValue(QStringLiteral("Params")).AsString().trimmed(),
            QStringLiteral("DATABASE=x"));
  EXPECT_EQ(designer_.Modified, 1);
  Session().DeleteAlias(QStringLiteral("EditorsAlias"));
}

// An object whose modify right is withdrawn keeps everything, whatever its editors are told.
TEST_F(EditorsTest, ModifyRestrictionKeepsEveryEditorFromChangingTheObject) {
  TjqBDETable* master = Customers();
  TjqBDETable* detail = Orders();
  TjqBDEQuery* query = LinesQuery();
  TjqBDEDatabase db;
  (void)master;
  detail->SetPropValue(QStringLiteral("MasterSource"), QStringLiteral("Cust"));
  detail->SetMasterFields(QStringLiteral("customer_id"));
  for (TjqView* v : std::initializer_list<TjqView*>{detail, query, &db})
    v->Restrictions = jqrDontModify;
  const QString sql = query->GetPropValue(QStringLiteral("SQL")).AsString();

  Drive({[&](TForm& f) {
    auto& editor = dynamic_cast<TjqDBFieldsEditorForm&>(f);
    EXPECT_FALSE(editor.AddB->isEnabled());
    EXPECT_FALSE(editor.AddLookupB->isEnabled());
    EXPECT_FALSE(editor.DeleteB->isEnabled());
    f.SetModalResult(mrOk);
  }});
  detail->FieldsEditor();
  EXPECT_EQ(detail->Table()->FieldCount(), 0);

  Drive({[&](TForm& f) {
    dynamic_cast<TjqFieldsLinkForm&>(f).ClearLinks();
    f.SetModalResult(mrOk);
  }});
  detail->MasterFieldsEditor();
  EXPECT_EQ(detail->MasterFields(), QStringLiteral("customer_id"));

  Drive({[&](TForm& f) {
    auto& form = dynamic_cast<TjqParamsForm&>(f);
    form.ParamsLB->setCurrentRow(1);
    form.AssignRB->click();
    f.SetModalResult(mrOk);
  }});
  query->ParamsEditor();
  EXPECT_EQ(query->ParamKind(1), 1);
  EXPECT_EQ(query->ParamText(1), QStringLiteral("5"));

  Drive({[&](TForm& f) {
    auto& form = dynamic_cast<TjqDBSQLEditorForm&>(f);
    form.M1->SetLines(QStringList{QStringLiteral("DELETE FROM orders")});
    QTest::keyClick(form.M1, Qt::Key_Return, Qt::ControlModifier);
  }});
  query->SQLEditor();
  EXPECT_EQ(query->GetPropValue(QStringLiteral("SQL")).AsString(), sql);

  Drive({[&](TForm& f) {
    QTest::keyClicks(dynamic_cast<TjqLinesEditorForm&>(f).M1, QStringLiteral("DATABASE=y"));
    f.SetModalResult(mrOk);
  }});
  db.ParamsEditor();
  EXPECT_EQ(db.GetPropValue(QStringLiteral("Params.Count")).AsInteger(), 0);
  EXPECT_EQ(designer_.Modified, 0);
}

TEST_F(EditorsTest, DataSetFunctions) {
  TjqBDETable* table = Customers();
  table->Table()->FieldDefs().Update();
  EXPECT_EQ(jqFindFieldDef(table->Table(), QStringLiteral("NAME"))->Name(), QStringLiteral("name"));
  EXPECT_EQ(jqFindFieldDef(table->Table(), QStringLiteral("none")), nullptr);
  EXPECT_EQ(jqDataSetPath(jqDialogForm, table->DataSource()), QStringLiteral("Cust"));
  EXPECT_EQ(jqDataSetPath(&owner_, table->DataSource()), QStringLiteral("DialogForm.Cust"));
  EXPECT_EQ(jqDataSetPath(jqDialogForm, nullptr), QString());
  EXPECT_EQ(jqDataSourceOf(jqDialogForm, table->Table()), table->DataSource());
  TTable loose;
  EXPECT_EQ(jqDataSourceOf(jqDialogForm, &loose), nullptr);
}

}  // namespace

}  // namespace quarnel::test
