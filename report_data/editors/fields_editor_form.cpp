#include "report_data/editors/fields_editor_form.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "engine/model/globals.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "platform/db/dataset.h"
#include "platform/db/fields.h"
#include "platform/rtl/strings.h"
#include "platform/ui/ui_service.h"
#include "report_data/adapter_core.h"
#include "report_data/editors/db_utils.h"

namespace quarnel {

namespace {

// The new-lookup-field form's types, in list order (texts 55243 to 55252).
constexpr TFieldType kLookupTypes[10] = {ftString, ftSmallint, ftInteger, ftWord, ftBoolean,
                                         ftFloat,  ftCurrency, ftDate,    ftTime, ftBlob};

QPushButton* Button(QWidget* parent, const char* name, int textId, int x, int y, int w) {
  auto* b = new QPushButton(jqLoadStr(textId), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(x, y, w, 25);
  return b;
}

QComboBox* Combo(QWidget* parent, const char* name, int x, int y, bool editable) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setGeometry(x, y, 120, 22);
  c->setEditable(editable);
  return c;
}

void Label(QWidget* parent, int textId, int x, int y, QWidget* buddy) {
  auto* l = new QLabel(jqLoadStr(textId), parent);
  l->setGeometry(x, y, 100, 20);
  l->setBuddy(buddy);
}

}  // namespace

TjqDBFieldsEditorForm::TjqDBFieldsEditorForm(TDataSet* dataSet) : dataSet_(dataSet) {
  SetCaption(dataSet->Name() + QLatin1Char(' ') + jqLoadStr(55239));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(318, 237);
  FieldsLB = new QListWidget(this);
  FieldsLB->setObjectName(QStringLiteral("FieldsLB"));
  FieldsLB->setGeometry(8, 8, 152, 221);
  FieldsLB->setSelectionMode(QAbstractItemView::ExtendedSelection);
  AddB = Button(this, "AddB", 56040, 168, 8, 142);
  AddLookupB = Button(this, "AddLookupB", 56041, 168, 40, 142);
  SelectAllB = Button(this, "SelectAllB", 56042, 168, 72, 142);
  DeleteB = Button(this, "DeleteB", 56043, 168, 104, 142);
  OkB = Button(this, "OkB", 56044, 168, 204, 142);
  connect(AddB, &QPushButton::clicked, this, [this] { AddFields(); });
  connect(AddLookupB, &QPushButton::clicked, this, [this] { AddLookup(); });
  connect(SelectAllB, &QPushButton::clicked, FieldsLB, &QListWidget::selectAll);
  connect(DeleteB, &QPushButton::clicked, this, [this] { DeleteSelected(); });
  BindModalResult(OkB, mrOk);
  RefreshList();
}

TjqDBFieldsEditorForm::~TjqDBFieldsEditorForm() = default;

void TjqDBFieldsEditorForm::SetReadOnly(bool value) {
  readOnly_ = value;
  for (QPushButton* b : {AddB, AddLookupB, DeleteB}) b->setEnabled(!value);
}

void TjqDBFieldsEditorForm::RefreshList() {
  FieldsLB->clear();
  for (int i = 0; i < dataSet_->FieldCount(); ++i)
    FieldsLB->addItem(dataSet_->Fields().Fields(i)->FieldName());
}

void TjqDBFieldsEditorForm::AddFields() {
  if (readOnly_) return;
  dataSet_->FieldDefs().Update();
  TjqDBFieldsListForm form(dataSet_);
  if (jqShowAdapterForm(form) == mrOk) RefreshList();
}

void TjqDBFieldsEditorForm::AddLookup() {
  if (readOnly_) return;
  TjqDBLookupFieldForm form(dataSet_);
  if (jqShowAdapterForm(form) == mrOk) RefreshList();
}

void TjqDBFieldsEditorForm::DeleteSelected() {
  if (readOnly_) return;
  for (QListWidgetItem* item : FieldsLB->selectedItems()) delete dataSet_->FindField(item->text());
  RefreshList();
}

// ---------------------------------------------------------------------------------------------

TjqDBFieldsListForm::TjqDBFieldsListForm(TDataSet* dataSet) : dataSet_(dataSet) {
  SetCaption(jqLoadStr(56060));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(228, 237);
  FieldsLB = new QListWidget(this);
  FieldsLB->setObjectName(QStringLiteral("FieldsLB"));
  FieldsLB->setGeometry(8, 8, 212, 188);
  FieldsLB->setSelectionMode(QAbstractItemView::ExtendedSelection);
  OkB = Button(this, "OkB", 55000, 64, 204, 75);
  CancelB = Button(this, "CancelB", 55001, 145, 204, 75);
  BindModalResult(OkB, mrOk);
  BindModalResult(CancelB, mrCancel);
  SetCancelButton(CancelB);
  OnShow = [this](TObject*) { FillList(); };
  OnHide = [this](TObject*) {
    if (ModalResult() == mrOk) CreateSelected();
  };
}

TjqDBFieldsListForm::~TjqDBFieldsListForm() = default;

void TjqDBFieldsListForm::FillList() {
  dataSet_->FieldDefs().Update();
  FieldsLB->clear();
  TFieldDefs& defs = dataSet_->FieldDefs();
  for (int i = 0; i < defs.Count(); ++i)
    if (!dataSet_->FindField(defs[i]->Name())) FieldsLB->addItem(defs[i]->Name());
  FieldsLB->selectAll();
}

void TjqDBFieldsListForm::CreateSelected() {
  for (int i = 0; i < FieldsLB->count(); ++i) {
    if (!FieldsLB->item(i)->isSelected()) continue;
    if (TFieldDef* def = jqFindFieldDef(dataSet_, FieldsLB->item(i)->text()))
      def->CreateField(dataSet_);
  }
}

// ---------------------------------------------------------------------------------------------

TjqDBLookupFieldForm::TjqDBLookupFieldForm(TDataSet* dataSet) : dataSet_(dataSet) {
  SetCaption(jqLoadStr(56070));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(254, 269);
  // The boxes stand right of the widest label ("Источник данных").
  constexpr int kBoxX = 110;

  GroupBox1 = new QGroupBox(jqLoadStr(56071), this);
  GroupBox1->setGeometry(8, 4, 238, 97);
  NameE = new QLineEdit(GroupBox1);
  NameE->setObjectName(QStringLiteral("NameE"));
  NameE->setGeometry(kBoxX, 16, 120, 22);
  Label(GroupBox1, 56072, 8, 18, NameE);
  TypeCB = Combo(GroupBox1, "TypeCB", kBoxX, 42, false);
  for (int i = 0; i < 10; ++i) TypeCB->addItem(jqLoadStr(55243 + i));
  TypeCB->setCurrentIndex(0);
  Label(GroupBox1, 56073, 8, 44, TypeCB);
  SizeE = new QLineEdit(GroupBox1);
  SizeE->setObjectName(QStringLiteral("SizeE"));
  SizeE->setGeometry(kBoxX, 68, 120, 22);
  Label(GroupBox1, 56074, 8, 70, SizeE);

  GroupBox2 = new QGroupBox(jqLoadStr(56075), this);
  GroupBox2->setGeometry(8, 104, 238, 125);
  KeyFieldsCB = Combo(GroupBox2, "KeyFieldsCB", kBoxX, 16, true);
  Label(GroupBox2, 56076, 8, 18, KeyFieldsCB);
  DatasetCB = Combo(GroupBox2, "DatasetCB", kBoxX, 42, true);
  Label(GroupBox2, 56077, 8, 44, DatasetCB);
  LookupKeysCB = Combo(GroupBox2, "LookupKeysCB", kBoxX, 68, true);
  Label(GroupBox2, 56078, 8, 70, LookupKeysCB);
  ResultFieldCB = Combo(GroupBox2, "ResultFieldCB", kBoxX, 94, true);
  Label(GroupBox2, 56079, 8, 96, ResultFieldCB);

  OkB = Button(this, "OkB", 55000, 89, 238, 75);
  CancelB = Button(this, "CancelB", 55001, 171, 238, 75);
  BindModalResult(CancelB, mrCancel);
  SetCancelButton(CancelB);
  connect(OkB, &QPushButton::clicked, this, [this] {
    if (Accept()) SetModalResult(mrOk);
  });

  TStringList names;
  dataSet_->GetFieldNames(names);
  for (int i = 0; i < names.Count(); ++i) KeyFieldsCB->addItem(names.Get(i));
  TStringList sets;
  jqGetComponents(dataSet_->Owner(), TDataSet::StaticClassInfo(), sets, dataSet_);
  for (int i = 0; i < sets.Count(); ++i) DatasetCB->addItem(sets.Get(i));
  DatasetCB->setCurrentIndex(-1);
  connect(DatasetCB, &QComboBox::currentTextChanged, this, [this] { DataSetChanged(); });
}

TjqDBLookupFieldForm::~TjqDBLookupFieldForm() = default;

void TjqDBLookupFieldForm::DataSetChanged() {
  lookupDataSet_ = nullptr;
  try {
    lookupDataSet_ =
        dynamic_cast<TDataSet*>(jqFindComponent(dataSet_->Owner(), DatasetCB->currentText()));
  } catch (const std::exception&) {
  }
  LookupKeysCB->clear();
  ResultFieldCB->clear();
  LookupKeysCB->setEditText(QString());
  ResultFieldCB->setEditText(QString());
  if (!lookupDataSet_) return;
  TStringList names;
  try {
    lookupDataSet_->GetFieldNames(names);
  } catch (const std::exception&) {
    return;
  }
  for (int i = 0; i < names.Count(); ++i) {
    LookupKeysCB->addItem(names.Get(i));
    ResultFieldCB->addItem(names.Get(i));
  }
  LookupKeysCB->setEditText(QString());
  ResultFieldCB->setEditText(QString());
}

bool TjqDBLookupFieldForm::Accept() {
  const int typeIndex = std::max(0, TypeCB->currentIndex());
  const TFieldType type = kLookupTypes[typeIndex];
  int size = 0;
  if (type == ftString) {
    bool ok = false;
    size = SizeE->text().trimmed().toInt(&ok);
    if (!ok) {
      UiService().MessageBox(jqLoadStr(55346), jqLoadStr(55206), MB_OK | MB_ICONERROR);
      SizeE->clear();
      SizeE->setFocus();
      return false;
    }
  }
  std::unique_ptr<TField> field(DefaultFieldClass(type)(dataSet_));
  if (type == ftString) field->SetSize(size);
  field->SetFieldKind(fkLookup);
  field->SetLookupDataSet(lookupDataSet_);
  field->SetKeyFields(KeyFieldsCB->currentText());
  field->SetLookupKeyFields(LookupKeysCB->currentText());
  field->SetLookupResultField(ResultFieldCB->currentText());
  field->SetFieldName(NameE->text());
  field->SetDataSet(dataSet_);
  field.release();  // the data set's owner keeps it
  return true;
}

}  // namespace quarnel
