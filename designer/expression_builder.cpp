#include "designer/expression_builder.h"

#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <memory>

#include "designer/combo_edit.h"
#include "designer/designer_form.h"
#include "designer/dialog_buttons.h"
#include "designer/dictionary_lists.h"
#include "designer/speed_button.h"
#include "designer/text_editor_glyphs.h"
#include "engine/files/data_dictionary.h"
#include "engine/files/report.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/script/function_library.h"

namespace quarnel {

QString jqLastVarCategory;
QString jqLastDataSet;

namespace {

QListWidget* ListBox(QWidget* parent, const char* name, int x, int y, int w, int h) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->setGeometry(x, y, w, h);
  list->setUniformItemSizes(true);
  return list;
}

QLabel* EmptyLabel(QWidget* parent, const char* name, int x, int y, int w, int h) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(x, y, w, h);
  return label;
}

// Signature before the first "/", explanation after it (at most 1000 characters).
void ShowFunctionDescription(const QString& name, QLabel* signature, QLabel* explanation) {
  const QString description =
      jqInstalledFunctions ? jqInstalledFunctions->GetFunctionDescription(name) : QString();
  const int slash = static_cast<int>(description.indexOf(QLatin1Char('/')));
  signature->setText(slash < 0 ? description : description.left(slash));
  explanation->setText(slash < 0 ? QString() : description.mid(slash + 1, 1000));
}

// Engine names of the system variables, by list position (position 1 is unused).
const char* const kSystemNamesByRow[] = {
    "PAGE#", "", "DATE", "TIME", "LINE#", "LINETHROUGH#", "COLUMN#", "CURRENT#", "TOTALPAGES"};

}  // namespace

QString jqBracketName(const QString& name) {
  const QString upper = name.toUpper();
  for (QChar c : upper) {
    const ushort u = c.unicode();
    if (!((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' || u == '_')) {
      return QLatin1Char('[') + name + QLatin1Char(']');
    }
  }
  return name;
}

QString jqPickExpression() {
  TjqExprForm form(nullptr, jqCurrentDesigner);
  if (form.ShowModal() != mrOk) return QString();
  return jqBracketExpression(form.ExprMemo->toPlainText());
}

QString jqPickDBField() {
  TjqFieldsForm form(nullptr, jqCurrentDesigner);
  if (form.ShowModal() != mrOk || form.DBField.isEmpty()) return QString();
  return QLatin1Char('[') + form.DBField + QLatin1Char(']');
}

// ---- the builder

TjqExprForm::TjqExprForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  SetName(QStringLiteral("jqExprForm"));
  SetCaption(jqLoadStr(53700));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(321, 233);
  SetKeyPreview(true);
  GroupBox1 = new QGroupBox(jqLoadStr(53701), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(4, 8, 313, 105);
  ExprMemo = new QPlainTextEdit(GroupBox1);
  ExprMemo->setObjectName(QStringLiteral("ExprMemo"));
  ExprMemo->setGeometry(8, 16, 297, 81);
  ExprMemo->installEventFilter(this);
  GroupBox2 = new QGroupBox(jqLoadStr(53702), this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  GroupBox2->setGeometry(4, 120, 313, 73);
  const auto picker = [&](const char* name, int x, int text) {
    auto* b = new TjqSpeedButton(this, GroupBox2);
    b->SetName(QString::fromLatin1(name));
    b->SetBounds(x, 16, 97, 22);
    b->SetCaption(jqLoadStr(text));
    jqSetTextEditorGlyph(b, b->Name());
    return b;
  };
  InsDBBtn = picker("InsDBBtn", 8, 53703);
  InsVarBtn = picker("InsVarBtn", 108, 53704);
  InsFuncBtn = picker("InsFuncBtn", 208, 53705);
  InsDBBtn->OnClick = [this](TObject*) { InsDBBtnClick(); };
  InsVarBtn->OnClick = [this](TObject*) { InsVarBtnClick(); };
  InsFuncBtn->OnClick = [this](TObject*) { InsFuncBtnClick(); };
  static const char* const captions[] = {"+", "-",  "*",  "/",   "=",  "<>", ">",
                                         "<", ">=", "<=", "And", "Or", "Not"};
  int x = 8;
  for (int i = 0; i < 13; ++i) {
    auto* b = new TjqSpeedButton(this, GroupBox2);
    b->SetName(QStringLiteral("jqSpeedButton%1").arg(i + 1));
    const int w = i < 10 ? 21 : 30;  // the three word operators are wider; all fit the box
    b->SetBounds(x, 44, w, 22);
    x += w;
    b->SetCaption(QString::fromLatin1(captions[i]));
    b->OnClick = [this, b](TObject*) { InsertText(b->Caption() + QLatin1Char(' ')); };
    OperatorButtons[i] = b;
  }
  Button1 = jqOkButton(this, "Button1", 160, 204, false);
  Button2 = jqCancelButton(this, "Button2", 240, 204);
  SetActiveControl(ExprMemo);
}

bool TjqExprForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ExprMemo && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    SetModalResult(mrCancel);
    return true;
  }
  return TForm::eventFilter(watched, event);
}

void TjqExprForm::InsertText(const QString& text) {
  ExprMemo->insertPlainText(text);
  ExprMemo->setFocus();
}

void TjqExprForm::InsDBBtnClick() {
  TjqFieldsForm form(nullptr, this);
  if (form.ShowModal() == mrOk && !form.DBField.isEmpty()) InsertText(jqBracketName(form.DBField));
}

void TjqExprForm::InsVarBtnClick() {
  TjqVarForm form(nullptr, this);
  if (form.ShowModal() == mrOk && !form.SelectedItem.isEmpty()) {
    InsertText(jqBracketName(form.SelectedItem));
  }
}

void TjqExprForm::InsFuncBtnClick() {
  TjqFuncForm form(nullptr, this);
  if (form.ShowModal() != mrOk) return;
  const QString name = form.SelectedFunction();
  if (name.isEmpty()) return;
  if (!form.FuncLabel->text().contains(QLatin1Char('('))) {
    InsertText(jqBracketName(name));
    return;
  }
  TjqFuncArgForm args(nullptr, this);
  args.FuncLabel->setText(form.FuncLabel->text());
  args.DescrLabel->setText(form.DescrLabel->text());
  args.CallText = name;
  if (args.ShowModal() == mrOk) InsertText(args.CallText);
}

// ---- functions

TjqFuncForm::TjqFuncForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  SetName(QStringLiteral("jqFuncForm"));
  SetCaption(jqLoadStr(53720));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(326, 274);
  Tree1 = new QTreeWidget(this);
  Tree1->setObjectName(QStringLiteral("Tree1"));
  Tree1->setGeometry(4, 4, 155, 148);
  Tree1->setHeaderHidden(true);
  Tree1->setRootIsDecorated(false);
  Tree1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FuncLB = ListBox(this, "FuncLB", 166, 4, 155, 148);
  jqSetListGlyph(FuncLB, QStringLiteral("Function"));
  FuncLabel = EmptyLabel(this, "FuncLabel", 7, 161, 311, 15);
  DescrLabel = EmptyLabel(this, "DescrLabel", 7, 177, 311, 54);
  DescrLabel->setWordWrap(true);
  DescrLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Button1 = jqOkButton(this, "Button1", 166, 244);
  Button2 = jqCancelButton(this, "Button2", 246, 244);

  auto* root = new QTreeWidgetItem(Tree1, QStringList(jqLoadStr(55348)));
  const QIcon rootIcon(
      QPixmap::fromImage(jqTransparentGlyph(jqTextEditorGlyph(QStringLiteral("Function")))));
  const QIcon categoryIcon(
      QPixmap::fromImage(jqTransparentGlyph(jqTextEditorGlyph(QStringLiteral("Category")))));
  root->setIcon(0, rootIcon);
  if (jqInstalledFunctions) {
    TStringList categories;
    jqInstalledFunctions->GetCategoryList(&categories);
    for (const QString& c : categories.ToStringList()) {
      (new QTreeWidgetItem(root, QStringList(c)))->setIcon(0, categoryIcon);
    }
  }
  Tree1->expandAll();
  connect(Tree1, &QTreeWidget::currentItemChanged, this, [this] { TreeChange(); });
  connect(FuncLB, &QListWidget::currentRowChanged, this, [this] { ShowDescription(); });
  connect(FuncLB, &QListWidget::itemDoubleClicked, this, [this] { SetModalResult(mrOk); });
  Tree1->setCurrentItem(root);
}

void TjqFuncForm::TreeChange() {
  FuncLB->clear();
  QTreeWidgetItem* item = Tree1->currentItem();
  if (!item || !jqInstalledFunctions) return;
  TStringList names;
  jqInstalledFunctions->GetFunctionList(item->parent() ? item->text(0) : QString(), &names);
  FuncLB->addItems(names.ToStringList());
  if (FuncLB->count() > 0) FuncLB->setCurrentRow(0);
  ShowDescription();
}

void TjqFuncForm::ShowDescription() {
  ShowFunctionDescription(SelectedFunction(), FuncLabel, DescrLabel);
}

QString TjqFuncForm::SelectedFunction() const {
  return FuncLB->currentItem() ? FuncLB->currentItem()->text() : QString();
}

// ---- function arguments

TjqFuncArgForm::TjqFuncArgForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  SetName(QStringLiteral("jqFuncArgForm"));
  SetCaption(jqLoadStr(53730));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(325, 242);
  FuncLabel = EmptyLabel(this, "FuncLabel", 7, 9, 311, 15);
  DescrLabel = EmptyLabel(this, "DescrLabel", 7, 25, 311, 54);
  DescrLabel->setWordWrap(true);
  DescrLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QLabel** labels[] = {&Label1, &Label2, &Label3};
  const char* const labelNames[] = {"Label1", "Label2", "Label3"};
  TjqComboEdit** edits[] = {&ArgEdit1, &ArgEdit2, &ArgEdit3};
  for (int i = 0; i < 3; ++i) {
    const int y = 104 + 32 * i;
    *labels[i] = EmptyLabel(this, labelNames[i], 12, y + 3, 85, 15);
    auto* edit = new TjqComboEdit(this, this);
    edit->SetName(QStringLiteral("ArgEdit%1").arg(i + 1));
    edit->SetBounds(100, y, 209, 21);
    edit->OnButtonClick = [this, edit](TObject*) { ArgButtonClick(edit); };
    jqSetTextEditorGlyph(edit->Button(), QStringLiteral("InsExprBtn"));
    *edits[i] = edit;
  }
  ArgEdit1->SetButtonHint(jqLoadStr(53575));
  Button1 = jqOkButton(this, "Button1", 160, 210);
  Button2 = jqCancelButton(this, "Button2", 240, 210);
  OnShow = [this](TObject*) { FormShow(); };
  OnHide = [this](TObject*) { FormHide(); };
}

void TjqFuncArgForm::FormShow() {
  Label1->setText(jqLoadStr(53731) + QStringLiteral(" &1"));
  Label2->setText(jqLoadStr(53731) + QStringLiteral(" &2"));
  Label3->setText(jqLoadStr(53731) + QStringLiteral(" &3"));
  Label1->setBuddy(ArgEdit1);
  // Each row's mnemonic goes to its own box rather than showing as "&".
  Label2->setBuddy(ArgEdit2);
  Label3->setBuddy(ArgEdit3);
  jqEnableControls({Label2, ArgEdit2, Label3, ArgEdit3}, false);
  const int commas = static_cast<int>(FuncLabel->text().count(QLatin1Char(',')));
  if (commas >= 1) jqEnableControls({Label2, ArgEdit2}, true);
  if (commas >= 2) jqEnableControls({Label3, ArgEdit3}, true);
  ArgEdit1->setFocus();
}

void TjqFuncArgForm::FormHide() {
  QString call = CallText + QLatin1Char('(') + ArgEdit1->Text();
  if (!ArgEdit2->Text().isEmpty()) call += QStringLiteral(", ") + ArgEdit2->Text();
  if (!ArgEdit3->Text().isEmpty()) call += QStringLiteral(", ") + ArgEdit3->Text();
  CallText = call + QLatin1Char(')');
}

void TjqFuncArgForm::ArgButtonClick(TjqComboEdit* edit) {
  TjqExprForm form(nullptr, this);
  form.ExprMemo->setPlainText(edit->Text());
  if (form.ShowModal() == mrOk) edit->SetText(form.ExprMemo->toPlainText());
}

// ---- variables

TjqVarForm::TjqVarForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  SetName(QStringLiteral("jqVarForm"));
  SetCaption(jqLoadStr(53440));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(415, 197);
  SetKeyPreview(true);
  // Wide enough for "Системные переменные" beside its picture.
  CategoryLB = ListBox(this, "CategoryLB", 4, 8, 180, 149);
  VarLB = ListBox(this, "VarLB", 190, 8, 221, 149);
  jqSetListGlyph(CategoryLB, QStringLiteral("Category"));
  jqSetListGlyph(VarLB, QStringLiteral("Variable"));
  Button1 = jqOkButton(this, "Button1", 254, 166);
  Button2 = jqCancelButton(this, "Button2", 334, 166);
  connect(CategoryLB, &QListWidget::currentRowChanged, this, [this] { CategoryLBClick(); });
  connect(VarLB, &QListWidget::itemDoubleClicked, this, [this] { SetModalResult(mrOk); });
  OnShow = [this](TObject*) { FormActivate(); };
  OnHide = [this](TObject*) { FormDeactivate(); };
}

void TjqVarForm::FormActivate() {
  CategoryLB->clear();
  if (TjqDataDictionary* dictionary = jqCurDictionary()) {
    TStringList categories;
    dictionary->GetCategoryList(categories);
    CategoryLB->addItems(categories.ToStringList());
  }
  CategoryLB->addItem(jqLoadStr(55075));
  const QList<QListWidgetItem*> last = CategoryLB->findItems(jqLastVarCategory, Qt::MatchExactly);
  CategoryLB->setCurrentRow(
      last.isEmpty() || jqLastVarCategory.isEmpty() ? 0 : CategoryLB->row(last[0]));
  CategoryLBClick();
}

bool TjqVarForm::SystemCategorySelected() const {
  return CategoryLB->currentRow() == CategoryLB->count() - 1;
}

void TjqVarForm::CategoryLBClick() {
  VarLB->clear();
  if (CategoryLB->currentRow() < 0) return;
  if (SystemCategorySelected()) {
    for (int id : {55110, 55112, 55113, 55114, 55115, 55116, 55117, 55118}) {
      VarLB->addItem(jqLoadStr(id));
    }
  } else if (TjqDataDictionary* dictionary = jqCurDictionary()) {
    TStringList names;
    dictionary->GetVariablesList(CategoryLB->currentItem()->text(), names);
    VarLB->addItems(names.ToStringList());
  }
  if (VarLB->count() > 0) VarLB->setCurrentRow(0);
}

void TjqVarForm::FormDeactivate() {
  if (ModalResult() == mrOk) {
    const int row = VarLB->currentRow();
    if (SystemCategorySelected()) {
      SelectedItem = QString::fromLatin1(kSystemNamesByRow[row <= 0 ? 0 : row + 1]);
    } else {
      SelectedItem = VarLB->currentItem() ? VarLB->currentItem()->text() : QString();
    }
  }
  if (CategoryLB->currentItem()) jqLastVarCategory = CategoryLB->currentItem()->text();
}

// ---- fields

TjqFieldsForm::TjqFieldsForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  SetName(QStringLiteral("jqFieldsForm"));
  SetCaption(jqLoadStr(53450));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(410, 193);
  SetKeyPreview(true);
  DatasetsLB = ListBox(this, "DatasetsLB", 4, 4, 237, 149);
  FieldsLB = ListBox(this, "FieldsLB", 248, 4, 157, 149);
  jqSetListGlyph(DatasetsLB, QStringLiteral("DataSet"));
  jqSetListGlyph(FieldsLB, QStringLiteral("Field"));
  FieldsLB->setDragEnabled(true);
  Button1 = jqOkButton(this, "Button1", 248, 162);
  Button2 = jqCancelButton(this, "Button2", 330, 162);
  connect(DatasetsLB, &QListWidget::currentRowChanged, this, [this] { DatasetsLBClick(); });
  connect(FieldsLB, &QListWidget::itemDoubleClicked, this, [this] { SetModalResult(mrOk); });
  OnShow = [this](TObject*) { FormShow(); };
  OnHide = [this](TObject*) { FormHide(); };
}

void TjqFieldsForm::FormShow() {
  DatasetsLB->clear();
  DatasetsLB->addItems(jqDictionaryDatasets());
  if (DatasetsLB->count() == 0) return;
  const QList<QListWidgetItem*> last = DatasetsLB->findItems(jqLastDataSet, Qt::MatchExactly);
  DatasetsLB->setCurrentRow(last.isEmpty() || jqLastDataSet.isEmpty() ? 0
                                                                      : DatasetsLB->row(last[0]));
  DatasetsLBClick();
}

void TjqFieldsForm::DatasetsLBClick() {
  FieldsLB->clear();
  if (DatasetsLB->currentItem()) {
    FieldsLB->addItems(jqDictionaryFields(DatasetsLB->currentItem()->text()));
  }
}

void TjqFieldsForm::FormHide() {
  if (DatasetsLB->count() > 0 && DatasetsLB->currentItem()) {
    jqLastDataSet = DatasetsLB->currentItem()->text();
  }
  const QString chosen = jqChosenField(DatasetsLB, FieldsLB);
  if (!chosen.isEmpty()) DBField = chosen;
  if (jqCurrentDesigner && jqCurrentDesigner->isVisible()) jqCurrentDesigner->activateWindow();
}

}  // namespace quarnel
