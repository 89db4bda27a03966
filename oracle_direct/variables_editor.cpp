#include "oracle_direct/variables_editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QValidator>

#include "oracle_direct/oracle_errors.h"
#include "oracle_direct/preferences.h"
#include "oracle_direct/query.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/ui_service.h"

namespace quarnel::oradirect {
namespace {

struct TTypeEntry {
  const char* Caption;
  int Code;
};

constexpr TTypeEntry kTypes[VariableTypeCount] = {
    {"Integer", 3},        {"Float", 4},
    {"String", 5},         {"Date", 12},
    {"Long", 8},           {"Long Raw", 24},
    {"Cursor", 116},       {"CLOB", 112},
    {"BLOB", 113},         {"BFile", 114},
    {"Reference", 110},    {"Object", 108},
    {"PL/SQL String", 10}, {"Char (Fixed Length)", 97},
    {"Substitution", 1}};

const QString kVariablesEditorSection = QStringLiteral("Variables Editor");

// Entries whose value can be typed in (Integer, Float, String, Date and the last three).
bool ValueTypeIndex(int index) {
  return (index >= 0 && index <= 3) || (index >= 12 && index <= 14);
}
bool TableTypeIndex(int index) { return index >= 0 && index <= 3; }

// Upper-cases what the user types into the name field.
class TUpperValidator final : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

// 0 for an empty field.
int SizeValue(const QLineEdit* edit) {
  const QString text = edit->text().trimmed();
  return text.isEmpty() ? 0 : StrToInt(text);
}

}  // namespace

int VariableTypeCode(int index) {
  return index >= 0 && index < VariableTypeCount ? kTypes[index].Code : 0;
}

int VariableTypeIndex(int code) {
  for (int i = 0; i < VariableTypeCount; ++i)
    if (kTypes[i].Code == code) return i;
  return -1;
}

QString VariableTypeName(int code) {
  if (code == 97) return QStringLiteral("Char");
  const int index = VariableTypeIndex(code);
  return index < 0 ? QStringLiteral("?") : QString::fromLatin1(kTypes[index].Caption);
}

QString NormalVariableName(const QString& name) {
  const QString upper = QLocale().toUpper(name);
  return upper.startsWith(u':') ? upper : u':' + upper;
}

TVariablesForm::TVariablesForm() : WorkQuery_(std::make_unique<TOracleQuery>()) {
  SetName(QStringLiteral("VariablesForm"));
  SetCaption(QStringLiteral("Variables"));

  DeclareGroup = new QGroupBox(QStringLiteral("Declare Variables"), this);
  VarLabel = new QLabel(QStringLiteral("&Variables"), DeclareGroup);
  VarList = new QListWidget(DeclareGroup);
  VarLabel->setBuddy(VarList);
  auto* editPanel = new QWidget(DeclareGroup);
  TypeLabel = new QLabel(QStringLiteral("&Type"), editPanel);
  TypeList = new QComboBox(editPanel);
  for (const TTypeEntry& entry : kTypes) TypeList->addItem(QString::fromLatin1(entry.Caption));
  TypeLabel->setBuddy(TypeList);
  NameLabel = new QLabel(QStringLiteral("&Name"), editPanel);
  NameEdit = new QLineEdit(editPanel);
  NameEdit->setValidator(new TUpperValidator(NameEdit));
  NameLabel->setBuddy(NameEdit);
  ValueLabel = new QLabel(QStringLiteral("V&alue"), editPanel);
  ValueEdit = new QLineEdit(editPanel);
  ValueLabel->setBuddy(ValueEdit);
  TableCheck = new QCheckBox(QStringLiteral("&PL/SQL Table"), editPanel);
  TableSizeLabel = new QLabel(QStringLiteral("Ta&ble size"), editPanel);
  TableSizeEdit = new QLineEdit(editPanel);
  TableSizeLabel->setBuddy(TableSizeEdit);
  StringSizeLabel = new QLabel(QStringLiteral("&String size"), editPanel);
  StringSizeEdit = new QLineEdit(editPanel);
  StringSizeLabel->setBuddy(StringSizeEdit);
  MemoryPanel = new QWidget(editPanel);
  MemoryLabel = new QLabel(MemoryPanel);
  auto* memoryLayout = new QHBoxLayout(MemoryPanel);
  memoryLayout->setContentsMargins(0, 0, 0, 0);
  memoryLayout->addStretch();  // keeps the text right-aligned as it changes width
  memoryLayout->addWidget(MemoryLabel);
  MemoryPanel->hide();

  auto* editLayout = new QGridLayout(editPanel);
  editLayout->addWidget(NameLabel, 0, 0);
  editLayout->addWidget(NameEdit, 0, 1, 1, 3);
  editLayout->addWidget(TypeLabel, 1, 0);
  editLayout->addWidget(TypeList, 1, 1, 1, 3);
  editLayout->addWidget(ValueLabel, 2, 0);
  editLayout->addWidget(ValueEdit, 2, 1, 1, 3);
  editLayout->addWidget(TableCheck, 3, 0, 1, 4);
  editLayout->addWidget(TableSizeLabel, 4, 0);
  editLayout->addWidget(TableSizeEdit, 4, 1);
  editLayout->addWidget(StringSizeLabel, 4, 2);
  editLayout->addWidget(StringSizeEdit, 4, 3);
  editLayout->addWidget(MemoryPanel, 5, 0, 1, 4);
  editLayout->setRowStretch(6, 1);

  auto* groupLayout = new QGridLayout(DeclareGroup);
  groupLayout->addWidget(VarLabel, 0, 0);
  groupLayout->addWidget(VarList, 1, 0);
  groupLayout->addWidget(editPanel, 1, 1);
  groupLayout->setColumnStretch(0, 1);

  auto* buttonPanel = new QWidget(this);
  auto* buttons = new QVBoxLayout(buttonPanel);
  NewBtn = new QPushButton(QStringLiteral("New"), buttonPanel);
  DeleteBtn = new QPushButton(QStringLiteral("Delete"), buttonPanel);
  DeleteBtn->setEnabled(false);
  ScanBtn = new QPushButton(QStringLiteral("Scan SQL"), buttonPanel);
  OKBtn = new QPushButton(QStringLiteral("OK"), buttonPanel);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), buttonPanel);
  HelpBtn = new QPushButton(QStringLiteral("Help"), buttonPanel);
  for (QPushButton* button : {NewBtn, DeleteBtn, ScanBtn, OKBtn, CancelBtn, HelpBtn}) {
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  OKBtn->setDefault(true);
  buttons->addStretch();

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(DeclareGroup, 1);
  layout->addWidget(buttonPanel);

  // Sized from the panels: the edit panel plus the list, eight button heights tall.
  const int buttonHeight = NewBtn->sizeHint().height() + buttons->spacing();
  resize(editPanel->sizeHint().width() + 190, 8 * buttonHeight + 10);
  if (OpenPreferenceKey(kVariablesEditorSection)) {
    SetBounds(ReadIntegerPreference(QStringLiteral("Left"), Left()),
              ReadIntegerPreference(QStringLiteral("Top"), Top()),
              ReadIntegerPreference(QStringLiteral("Width"), Width()),
              ReadIntegerPreference(QStringLiteral("Height"), Height()));
    ClosePreferenceKey();
  }

  BindModalResult(CancelBtn, mrCancel);
  SetCancelButton(CancelBtn);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(NewBtn, &QPushButton::clicked, this, [this] { NewBtnClick(); });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
  connect(ScanBtn, &QPushButton::clicked, this, [this] { ScanBtnClick(); });
  connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
  connect(VarList, &QListWidget::currentRowChanged, this, [this] { ShowVariable(); });
  connect(NameEdit, &QLineEdit::textChanged, this, [this] { NameOrTypeChanged(false); });
  connect(TypeList, &QComboBox::currentIndexChanged, this, [this] { NameOrTypeChanged(true); });
  connect(TableCheck, &QCheckBox::clicked, this, [this] { TableCheckClick(); });
  connect(TableSizeEdit, &QLineEdit::textChanged, this, [this] { UpdateMemory(); });
  connect(StringSizeEdit, &QLineEdit::textChanged, this, [this] { UpdateMemory(); });
  for (QLineEdit* edit : {ValueEdit, TableSizeEdit, StringSizeEdit}) edit->installEventFilter(this);
  OnShow = [this](TObject*) { FormActivate(); };
  OnActivate = [this](TObject*) { FormActivate(); };
}

TVariablesForm::~TVariablesForm() {
  if (OpenPreferenceKey(kVariablesEditorSection)) {
    WriteIntegerPreference(QStringLiteral("Left"), Left());
    WriteIntegerPreference(QStringLiteral("Top"), Top());
    WriteIntegerPreference(QStringLiteral("Width"), Width());
    WriteIntegerPreference(QStringLiteral("Height"), Height());
    ClosePreferenceKey();
  }
}

void TVariablesForm::SetVariables(TVariables& variables) {
  Source_ = dynamic_cast<TOracleQuery*>(variables.Owner());
}

void TVariablesForm::FormActivate() {
  // The window may be activated again after a message box: the copy is taken once.
  if (Activated_) return;
  Activated_ = true;
  setMinimumSize(MemoryPanel->parentWidget()->minimumSizeHint().width() + 100,
                 8 * NewBtn->sizeHint().height());
  if (Source_ != nullptr) {
    WorkQuery_->SetSession(Source_->Session());
    Source_->Variables().AssignTo(WorkQuery_->Variables());
  }
  FillList();
  SelectVariable(WorkQuery_->VariableCount() > 0 ? 0 : -1);
}

QString TVariablesForm::ListLine(int index) const {
  return WorkQuery_->VariableName(index) + QStringLiteral(" (") +
         VariableTypeName(WorkQuery_->VariableType(index)) + u')';
}

void TVariablesForm::FillList() {
  Updating_ = true;
  VarList->clear();
  for (int i = 0; i < WorkQuery_->VariableCount(); ++i) VarList->addItem(ListLine(i));
  Updating_ = false;
  FitList();
}

void TVariablesForm::FitList() {
  // At least as wide as a new variable's line with the longest type name, so that typical lines
  // show whole; wider where a line needs it, and the window grows along.
  const QFontMetrics metrics(VarList->font());
  int widest = metrics.horizontalAdvance(NormalVariableName(QStringLiteral("var100")) +
                                         QStringLiteral(" (PL/SQL String)"));
  for (int i = 0; i < VarList->count(); ++i)
    widest = std::max(widest, metrics.horizontalAdvance(VarList->item(i)->text()));
  const int margins = 2 * VarList->frameWidth() + 2 * VarList->spacing() + 8 +
                      VarList->verticalScrollBar()->sizeHint().width();
  if (VarList->minimumWidth() >= widest + margins) return;
  VarList->setMinimumWidth(widest + margins);
  layout()->activate();
  const QSize needed = layout()->minimumSize();
  setMinimumSize(minimumSize().expandedTo(needed));
  if (width() < needed.width()) resize(needed.width(), height());
}

int TVariablesForm::Selected() const {
  const int row = VarList->currentRow();
  return row >= 0 && row < WorkQuery_->VariableCount() ? row : -1;
}

void TVariablesForm::SelectVariable(int index) {
  VarList->setCurrentRow(index);
  ShowVariable();
}

void TVariablesForm::ShowVariable() {
  if (Updating_) return;
  Updating_ = true;
  const int index = Selected();
  if (index < 0) {
    NameEdit->clear();
    ValueEdit->clear();
    TypeList->setCurrentIndex(-1);
    TableCheck->setChecked(false);
    TableSizeEdit->clear();
    StringSizeEdit->clear();
  } else {
    const TVariableData& variable = WorkQuery_->Variables().Items(index);
    NameEdit->setText(variable.Name);
    if (variable.IsTable) {
      ValueEdit->clear();
    } else {
      const Variant value = WorkQuery_->GetVariableByIndex(index);
      ValueEdit->setText(value.IsEmpty() || value.IsNull() ? QString() : value.AsString());
    }
    const int typeIndex = VariableTypeIndex(variable.DataType);
    TypeList->setCurrentIndex(typeIndex);
    if (typeIndex < 0)
      ShowMessage(QStringLiteral("Unknown type:") + QString::number(variable.DataType));
    TableCheck->setChecked(variable.IsTable);
    TableSizeEdit->setText(variable.IsTable ? QString::number(variable.ElementCount) : QString());
    StringSizeEdit->setText(variable.IsTable && variable.DataType == 5
                                ? QString::number(variable.ElementSize - 1)
                                : QString());
  }
  Updating_ = false;
  EnableControls();
}

void TVariablesForm::EnableControls() {
  const bool updating = Updating_;
  Updating_ = true;
  const bool selected = Selected() >= 0;
  const int type = TypeList->currentIndex();
  DeleteBtn->setEnabled(selected);
  NameEdit->setEnabled(selected);
  TypeList->setEnabled(selected);
  TableCheck->setEnabled(selected && TableTypeIndex(type));
  if (!TableTypeIndex(type)) TableCheck->setChecked(false);
  const bool table = TableCheck->isChecked();
  if (table) {
    TableSizeEdit->setEnabled(true);
    if (TableSizeEdit->text().isEmpty()) TableSizeEdit->setText(QStringLiteral("25"));
    const bool isString = type == 2;
    StringSizeEdit->setEnabled(isString);
    if (!isString)
      StringSizeEdit->clear();
    else if (StringSizeEdit->text().isEmpty())
      StringSizeEdit->setText(QStringLiteral("40"));
    ValueEdit->clear();
    ValueEdit->setEnabled(false);
  } else {
    TableSizeEdit->clear();
    TableSizeEdit->setEnabled(false);
    StringSizeEdit->clear();
    StringSizeEdit->setEnabled(false);
    ValueEdit->setEnabled(selected && ValueTypeIndex(type));
  }
  Updating_ = updating;
  UpdateMemory();
}

void TVariablesForm::UpdateMemory() {
  if (!TableCheck->isChecked() || Selected() < 0) {
    MemoryPanel->hide();
    return;
  }
  int elementSize = 0;
  switch (TypeList->currentIndex()) {
    case 0:
    case 1:
      elementSize = 22;
      break;
    case 2:
      elementSize = StrToIntDef(StringSizeEdit->text().trimmed(), 0);
      break;
    case 3:
      elementSize = 7;
      break;
    default:
      break;
  }
  const qint64 bytes =
      qint64(elementSize) * qint64(StrToIntDef(TableSizeEdit->text().trimmed(), 0));
  const bool large = bytes >= 32513;
  MemoryLabel->setText(
      u' ' + QString::number(bytes) +
      (large ? QStringLiteral(" bytes (Oracle8 only!) ") : QStringLiteral(" bytes ")));
  QPalette palette = MemoryLabel->palette();
  palette.setColor(QPalette::WindowText,
                   large ? QColor(Qt::red) : QApplication::palette().color(QPalette::WindowText));
  MemoryLabel->setPalette(palette);
  MemoryPanel->show();
}

void TVariablesForm::NameOrTypeChanged(bool typeChanged) {
  if (Updating_) return;
  const int index = Selected();
  if (index < 0) return;
  TVariableData& variable = WorkQuery_->Variables().Items(index);
  variable.Name = NormalVariableName(NameEdit->text());
  if (typeChanged && TypeList->currentIndex() >= 0) {
    const QString name = variable.Name;
    WorkQuery_->Variables().Declare(name, VariableTypeCode(TypeList->currentIndex()));
    Updating_ = true;
    ValueEdit->clear();
    Updating_ = false;
    EnableControls();
    if (TableCheck->isChecked()) SizeEditExit(TableSizeEdit);
  }
  VarList->item(index)->setText(ListLine(index));
  FitList();
  SetModified();
}

void TVariablesForm::TableCheckClick() {
  if (Updating_) return;
  if (TableCheck->isChecked()) {
    if (TableSizeEdit->text().isEmpty()) TableSizeEdit->setText(QStringLiteral("25"));
    if (TypeList->currentIndex() == 2 && StringSizeEdit->text().isEmpty())
      StringSizeEdit->setText(QStringLiteral("40"));
  }
  EnableControls();
  SizeEditExit(TableSizeEdit);
}

bool TVariablesForm::ValueEditExit() {
  const int index = Selected();
  if (index < 0 || !ValueEdit->isEnabled()) return true;
  const QString text = ValueEdit->text();
  try {
    WorkQuery_->SetVariableByIndex(index, text.isEmpty() ? Variant::Null() : Variant(text));
  } catch (const Exception&) {
    ShowMessage(QStringLiteral("Error converting value"));
    ValueEdit->setFocus();
    return false;
  }
  SetModified();
  return true;
}

bool TVariablesForm::SizeEditExit(QLineEdit* edit) {
  const int index = Selected();
  if (index < 0 || TypeList->currentIndex() < 0) return true;
  const QString name = WorkQuery_->VariableName(index);
  const int type = VariableTypeCode(TypeList->currentIndex());
  try {
    if (TableCheck->isChecked())
      WorkQuery_->Variables().DeclareTable(name, type, SizeValue(TableSizeEdit),
                                           SizeValue(StringSizeEdit));
    else
      WorkQuery_->Variables().Declare(name, type);
  } catch (const Exception& e) {
    // The variable stays declared without the table so that the list remains usable.
    WorkQuery_->Variables().Declare(name, type);
    ShowMessage(e.Message());
    edit->setFocus();
    return false;
  }
  SetModified();
  return true;
}

bool TVariablesForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && !Updating_) {
    // Qt has already moved the focus: it names where it went.
    QWidget* target = QApplication::focusWidget();
    if (target != CancelBtn && target != DeleteBtn &&
        (target == nullptr || target->window() == this)) {
      if (watched == ValueEdit)
        ValueEditExit();
      else if (watched == TableSizeEdit || watched == StringSizeEdit)
        SizeEditExit(static_cast<QLineEdit*>(watched));
    }
  }
  return TForm::eventFilter(watched, event);
}

void TVariablesForm::NewBtnClick() {
  for (int number = 1; number <= 100; ++number) {
    const QString name = NormalVariableName(QStringLiteral("var") + QString::number(number));
    if (WorkQuery_->VariableIndex(name) >= 0) continue;
    WorkQuery_->DeclareVariable(name, 5);
    FillList();
    SelectVariable(WorkQuery_->VariableCount() - 1);
    NameEdit->setFocus();
    SetModified();
    return;
  }
}

void TVariablesForm::DeleteBtnClick() {
  const int index = Selected();
  if (index < 0) return;
  WorkQuery_->Variables().Delete(index);
  FillList();
  SelectVariable(qMin(index, WorkQuery_->VariableCount() - 1));
  SetModified();
}

void TVariablesForm::ScanBtnClick() {
  if (Source_ == nullptr) return;
  const std::unique_ptr<TStringList> used = ScanSQLVariables(Source_->SQL().Text(), false);
  QStringList names;
  for (int i = 0; i < used->Count(); ++i) names << NormalVariableName(used->Strings(i));
  for (const QString& name : names) {
    if (WorkQuery_->VariableIndex(name) >= 0) continue;
    WorkQuery_->DeclareVariable(name, 5);
    SetModified();
  }
  FillList();
  SelectVariable(-1);
  VarList->setFocus();
  bool deleteAll = false;
  for (int i = 0; i < WorkQuery_->VariableCount();) {
    const QString name = WorkQuery_->VariableName(i);
    if (names.contains(name)) {
      ++i;
      continue;
    }
    SelectVariable(i);
    int answer = mrYes;
    if (!deleteAll) {
      answer = ConfirmDialog(QStringLiteral("Variable ") + name +
                                 QStringLiteral(" is not used in the SQL text.") +
                                 QStringLiteral("\r\n\r\n") + QStringLiteral("Delete it?"),
                             QStringLiteral("Confirm"), QStringLiteral("YNA"));
      deleteAll = answer == mrAll;
    }
    if (answer == mrYes || answer == mrAll) {
      DeleteBtnClick();
    } else {
      ++i;
    }
  }
}

void TVariablesForm::OKBtnClick() {
  // The focused field's exit handler has not run yet when OK is pressed with a key.
  QWidget* focused = focusWidget();
  if (focused == ValueEdit && !ValueEditExit()) return;
  if ((focused == TableSizeEdit || focused == StringSizeEdit) &&
      !SizeEditExit(static_cast<QLineEdit*>(focused)))
    return;
  if (Source_ != nullptr) WorkQuery_->Variables().AssignTo(Source_->Variables());
  SetModalResult(mrOk);
}

void TVariablesForm::HelpBtnClick() { ShowHelpTopic(QStringLiteral("Variables property editor")); }

bool EditQueryVariables(TOracleQuery* query) {
  if (query == nullptr) return false;
  TVariablesForm form;
  form.SetVariables(query->Variables());
  form.SetCaption((query->Owner() != nullptr ? query->Owner()->Name() : QString()) + u'.' +
                  query->Name() + QStringLiteral(" Variables"));
  return form.ShowModal() == mrOk && form.Modified();
}

}  // namespace quarnel::oradirect
