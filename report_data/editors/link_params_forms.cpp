#include "report_data/editors/link_params_forms.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "designer/combo_edit.h"
#include "designer/text_editor_glyphs.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/string_table.h"
#include "platform/db/dataset.h"
#include "platform/graphics/color.h"
#include "platform/rtl/strings.h"
#include "report_data/adapter_core.h"

namespace quarnel {

namespace {

const QString kArrow = QStringLiteral(" -> ");

QPushButton* Button(QWidget* parent, int textId, int x, int y, int w = 75) {
  auto* b = new QPushButton(jqLoadStr(textId), parent);
  b->setGeometry(x, y, w, 25);
  return b;
}

QListWidget* List(QWidget* parent, const char* name, int textId, int x, int y, int w, int h) {
  auto* label = new QLabel(jqLoadStr(textId), parent);
  label->setGeometry(x, y, w, 16);
  auto* list = new QListWidget(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->setGeometry(x, y + 18, w, h);
  label->setBuddy(list);
  return list;
}

}  // namespace

TjqFieldsLinkForm::TjqFieldsLinkForm(TjqTableLink* table, TDataSet* master)
    : table_(table), master_(master) {
  SetCaption(table->LinkAdapter().DataSet()->Name() + kArrow + master->Name());
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(340, 250);
  DetailLB = List(this, "DetailLB", 56130, 8, 4, 120, 90);
  MasterLB = List(this, "MasterLB", 56131, 212, 4, 120, 90);
  AddB = Button(this, 56133, 134, 50);
  AddB->setObjectName(QStringLiteral("AddB"));
  JoinedLB = List(this, "JoinedLB", 56132, 8, 116, 240, 96);
  ClearB = Button(this, 56134, 256, 134);
  ClearB->setObjectName(QStringLiteral("ClearB"));
  OkB = Button(this, 55000, 176, 220);
  CancelB = Button(this, 55001, 257, 220);
  BindModalResult(OkB, mrOk);
  BindModalResult(CancelB, mrCancel);
  SetCancelButton(CancelB);

  connect(DetailLB, &QListWidget::itemClicked, this, [this] {
    // Links are positional: only the first index field can be linked next.
    if (DetailLB->count() > 0) DetailLB->setCurrentRow(0);
    UpdateAddButton();
  });
  connect(MasterLB, &QListWidget::itemClicked, this, [this] { UpdateAddButton(); });
  connect(AddB, &QPushButton::clicked, this, [this] { AddLink(); });
  connect(ClearB, &QPushButton::clicked, this, [this] { ClearLinks(); });
  OnShow = [this](TObject*) { Prepare(); };
  OnHide = [this](TObject*) { Finish(); };
}

TjqFieldsLinkForm::~TjqFieldsLinkForm() = default;

void TjqFieldsLinkForm::Prepare() {
  initial_ = table_->MasterFields();
  current_ = initial_;
  TStringList names;
  master_->GetFieldNames(names);
  masterNames_.clear();
  for (int i = 0; i < names.Count(); ++i) masterNames_ << names.Get(i);
  indexNames_ = table_->IndexFieldNames();
  Rebuild();
}

void TjqFieldsLinkForm::Rebuild() {
  MasterLB->clear();
  MasterLB->addItems(masterNames_);
  DetailLB->clear();
  DetailLB->addItems(indexNames_);
  JoinedLB->clear();
  const QStringList linked = current_.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  for (const QString& name : linked) {
    // Names beyond the index's fields have nothing to pair with and stay in the text only.
    if (DetailLB->count() == 0) break;
    JoinedLB->addItem(DetailLB->item(0)->text() + kArrow + name);
    delete DetailLB->takeItem(0);
    const auto found = MasterLB->findItems(name, Qt::MatchFixedString);
    if (!found.isEmpty()) delete MasterLB->takeItem(MasterLB->row(found.first()));
  }
  const QColor shadow = ColorToQColor(clBtnShadow);
  for (int i = 1; i < DetailLB->count(); ++i) DetailLB->item(i)->setForeground(shadow);
  AddB->setEnabled(false);
}

void TjqFieldsLinkForm::UpdateAddButton() {
  AddB->setEnabled(DetailLB->currentRow() >= 0 && MasterLB->currentRow() >= 0);
}

void TjqFieldsLinkForm::AddLink() {
  QListWidgetItem* item = MasterLB->currentItem();
  if (!item || DetailLB->count() == 0) return;
  if (!current_.isEmpty()) current_ += QLatin1Char(';');
  current_ += item->text();
  Rebuild();
}

void TjqFieldsLinkForm::ClearLinks() {
  current_.clear();
  Rebuild();
}

void TjqFieldsLinkForm::Finish() {
  table_->SetMasterFields(ModalResult() == mrOk ? current_ : initial_);
}

// ---------------------------------------------------------------------------------------------

TjqParamsForm::TjqParamsForm(TjqQueryParams* query) : query_(query) {
  SetCaption(query->ParamsAdapter().Name + QLatin1Char(' ') + jqLoadStr(55301));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(405, 165);
  GroupBox1 = new QGroupBox(jqLoadStr(56110), this);
  GroupBox1->setGeometry(8, 4, 389, 125);
  ParamsLB = List(GroupBox1, "ParamsLB", 56112, 8, 16, 140, 83);
  auto* typeLabel = new QLabel(jqLoadStr(56111), GroupBox1);
  typeLabel->setGeometry(156, 16, 100, 16);
  TypeCB = new QComboBox(GroupBox1);
  TypeCB->setObjectName(QStringLiteral("TypeCB"));
  TypeCB->setGeometry(256, 14, 125, 22);
  typeLabel->setBuddy(TypeCB);
  for (int i = 0; i < 11; ++i) TypeCB->addItem(jqLoadStr(TjqQueryParams::ParamTypeTextBase + i));
  ValueRB = new QRadioButton(jqLoadStr(56113), GroupBox1);
  ValueRB->setObjectName(QStringLiteral("ValueRB"));
  ValueRB->setGeometry(156, 44, 90, 20);
  ValueE = new TjqComboEdit(nullptr, GroupBox1);
  ValueE->setObjectName(QStringLiteral("ValueE"));
  ValueE->setGeometry(256, 44, 125, 22);
  ValueE->SetButtonHint(jqLoadStr(53575));
  jqSetTextEditorGlyph(ValueE->Button(), QStringLiteral("InsExprBtn"));
  AssignRB = new QRadioButton(jqLoadStr(56115), GroupBox1);
  AssignRB->setObjectName(QStringLiteral("AssignRB"));
  AssignRB->setGeometry(156, 76, 225, 20);
  OkB = Button(this, 55000, 241, 134);
  CancelB = Button(this, 55001, 322, 134);
  BindModalResult(OkB, mrOk);
  BindModalResult(CancelB, mrCancel);
  SetCancelButton(CancelB);

  connect(ParamsLB, &QListWidget::currentRowChanged, this, [this](int row) { SelectName(row); });
  connect(TypeCB, &QComboBox::activated, this, [this] { TypeChosen(); });
  connect(ValueRB, &QRadioButton::clicked, this, [this] { ValueKindClicked(); });
  connect(AssignRB, &QRadioButton::clicked, this, [this] { MasterKindClicked(); });
  connect(ValueE->Edit(), &QLineEdit::editingFinished, this, [this] { ValueLeft(); });
  ValueE->OnButtonClick = [this](TObject*) { PickExpression(); };
  OnShow = [this](TObject*) { Prepare(); };
  OnHide = [this](TObject*) { Finish(); };
}

TjqParamsForm::~TjqParamsForm() = default;

void TjqParamsForm::Prepare() {
  updating_ = true;
  ParamsLB->clear();
  QStringList seen;
  for (int i = 0; i < query_->ParamCount(); ++i) {
    const QString name = query_->ParamName(i);
    if (seen.contains(name)) continue;
    seen << name;
    ParamsLB->addItem(name);
  }
  updating_ = false;
  if (ParamsLB->count() > 0) ParamsLB->setCurrentRow(0);
  SelectName(ParamsLB->currentRow());
}

int TjqParamsForm::Current() const {
  QListWidgetItem* item = ParamsLB->currentItem();
  if (!item) return -1;
  for (int i = 0; i < query_->ParamCount(); ++i)
    if (query_->ParamName(i) == item->text()) return i;
  return -1;
}

void TjqParamsForm::SelectName(int) {
  if (updating_) return;
  const int p = Current();
  if (p < 0) return;
  updating_ = true;
  const int typeIndex = TjqQueryParams::ParamTypeIndex(query_->ParamType(p));
  TypeCB->setCurrentIndex(typeIndex < 11 ? typeIndex : -1);
  ValueE->SetText(QString());
  ValueE->setEnabled(false);
  if (query_->ParamKind(p) == 1) {
    ValueE->SetText(query_->ParamText(p));
    ValueE->setEnabled(true);
    ValueRB->setChecked(true);
  } else {
    AssignRB->setChecked(true);
  }
  updating_ = false;
}

void TjqParamsForm::TypeChosen() {
  const int p = Current();
  if (updating_ || p < 0 || TypeCB->currentIndex() < 0) return;
  query_->SetParamType(p, TjqQueryParams::ParamTypes[TypeCB->currentIndex()]);
  if (ValueE->isEnabled()) query_->SetParamText(p, ValueE->Text());
}

void TjqParamsForm::ValueKindClicked() {
  const int p = Current();
  if (updating_ || p < 0) return;
  ValueE->setEnabled(true);
  query_->SetParamKind(p, 1);
}

void TjqParamsForm::MasterKindClicked() {
  const int p = Current();
  if (updating_ || p < 0) return;
  ValueE->SetText(QString());
  ValueE->setEnabled(false);
  query_->SetParamKind(p, 0);
}

void TjqParamsForm::ValueLeft() {
  const int p = Current();
  if (updating_ || p < 0) return;
  query_->SetParamText(p, ValueE->Text());
}

void TjqParamsForm::PickExpression() {
  if (!jqCurrentDesigner) return;
  const QString text = jqCurrentDesigner->PickExpression();
  if (!text.isEmpty()) ValueE->SetText(text);
}

void TjqParamsForm::Finish() {
  if (ValueE->isEnabled()) ValueLeft();
}

}  // namespace quarnel
