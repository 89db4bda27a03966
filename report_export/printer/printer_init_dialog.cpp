#include "report_export/printer/printer_init_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "engine/model/printer.h"
#include "engine/model/string_table.h"
#include "engine/print/print_dialog.h"
#include "platform/printing/printer.h"
#include "platform/ui/application.h"
#include "platform/ui/ui_service.h"
#include "report_export/printer/text_adv_export.h"

namespace quarnel {

TjqPrnInit::TjqPrnInit(TjqTextAdvExport* owner, QWidget* parent)
    : TForm(owner, parent), filter_(*owner) {
  SetName(QStringLiteral("jqPrnInit"));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(492, 215);
  CreateControls();
  FormCreate();
  OnDeactivate = [this](TObject*) { FormDeactivate(); };
  OnHide = [this](TObject*) { FormDeactivate(); };
}

TjqPrnInit::~TjqPrnInit() = default;

template <class F>
void TjqPrnInit::Guarded(F&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    Application().ShowException(error);
  }
}

void TjqPrnInit::CreateControls() {
  GroupBox1 = new QGroupBox(this);
  GroupBox1->setGeometry(8, 4, 476, 50);
  Label4 = new QLabel(GroupBox1);
  Label4->move(10, 22);
  CB1 = new QComboBox(GroupBox1);
  CB1->setGeometry(52, 18, 320, 22);
  PropButton = new QPushButton(GroupBox1);
  PropButton->setGeometry(380, 17, 89, 24);
  Image1 = new QLabel(GroupBox1);
  Image1->setGeometry(4, 4, 18, 16);
  Image1->hide();

  GroupBox3 = new QGroupBox(this);
  GroupBox3->setGeometry(8, 58, 160, 50);
  Label2 = new QLabel(GroupBox3);
  Label2->move(10, 22);
  E1 = new QLineEdit(GroupBox3);
  E1->setGeometry(100, 18, 40, 21);
  E1->setMaxLength(5);
  UpDown1 = new QSpinBox(GroupBox3);
  UpDown1->setGeometry(140, 18, 17, 21);
  UpDown1->setRange(1, 9999);
  UpDown1->setValue(1);
  UpDown1->setFocusPolicy(Qt::NoFocus);
  E1->setText(QStringLiteral("1"));
  connect(UpDown1, qOverload<int>(&QSpinBox::valueChanged), E1,
          [this](int value) { E1->setText(QString::number(value)); });
  connect(E1, &QLineEdit::textEdited, UpDown1, [this](const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok) {
      const QSignalBlocker block(UpDown1);
      UpDown1->setValue(value);
    }
  });

  GroupBox2 = new QGroupBox(this);
  GroupBox2->setGeometry(176, 58, 308, 150);
  Label1 = new QLabel(GroupBox2);
  Label1->move(10, 22);
  ComboBox1 = new QComboBox(GroupBox2);
  ComboBox1->setGeometry(100, 18, 150, 22);
  Button1 = new QToolButton(GroupBox2);
  Button1->setGeometry(254, 18, 22, 22);
  Button1->setText(QStringLiteral("…"));
  Button2 = new QToolButton(GroupBox2);
  Button2->setGeometry(278, 18, 22, 22);
  Button2->setText(QStringLiteral("S"));
  CheckListBox1 = new QListWidget(GroupBox2);
  CheckListBox1->setGeometry(10, 46, 290, 98);

  OK = new QPushButton(this);
  OK->setGeometry(8, 182, 75, 25);
  OK->setDefault(true);
  Cancel = new QPushButton(this);
  Cancel->setGeometry(92, 182, 75, 25);
  BindModalResult(OK, mrOk);
  BindModalResult(Cancel, mrCancel);
  SetCancelButton(Cancel);

  connect(CB1, qOverload<int>(&QComboBox::activated), this,
          [this](int) { Guarded([this] { CB1Click(); }); });
  connect(PropButton, &QPushButton::clicked, this,
          [this] { Guarded([this] { PropButtonClick(); }); });
  connect(ComboBox1, qOverload<int>(&QComboBox::activated), this,
          [this](int) { Guarded([this] { ComboBox1Change(); }); });
  connect(CheckListBox1, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* item) { CheckListBox1ClickCheck(item); });
  connect(Button1, &QToolButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
  connect(Button2, &QToolButton::clicked, this, [this] { Guarded([this] { Button2Click(); }); });
}

void TjqPrnInit::FormCreate() {
  jqFillPrinterCombo(CB1, Image1);
  OldIndex = Printer().PrinterIndex();
  oldEngineIndex_ = jqGlobalPrinter != nullptr ? jqGlobalPrinter->SelectedIndex : OldIndex;

  OK->setText(jqLoadStr(55000));
  Cancel->setText(jqLoadStr(55001));
  SetCaption(jqLoadStr(53040));
  Button1->setToolTip(jqLoadStr(55767));
  Button2->setToolTip(jqLoadStr(55768));
  GroupBox1->setTitle(jqLoadStr(53041));
  GroupBox2->setTitle(jqLoadStr(55765));
  GroupBox3->setTitle(jqLoadStr(53043));
  Label1->setText(jqLoadStr(55766));
  Label1->adjustSize();
  Label2->setText(jqLoadStr(53050));
  Label2->adjustSize();
  Label2->setBuddy(E1);
  Label4->setText(jqLoadStr(53049));
  Label4->adjustSize();
  Label4->setBuddy(CB1);
  PropButton->setText(jqLoadStr(53042));

  for (const TjqPrinterType& type : filter_.PrinterTypes) ComboBox1->addItem(type.Name);
  ComboBox1->setCurrentIndex(filter_.SelectedType);
  FillCommands();
}

void TjqPrnInit::FillCommands() {
  const QSignalBlocker block(CheckListBox1);
  CheckListBox1->clear();
  const int type = ComboBox1->currentIndex();
  if (type < 0 || type >= int(filter_.PrinterTypes.size())) return;
  for (const TjqPrinterCommand& command : filter_.PrinterTypes[size_t(type)].Commands) {
    auto* item = new QListWidgetItem(command.Name, CheckListBox1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(command.Checked ? Qt::Checked : Qt::Unchecked);
  }
}

void TjqPrnInit::ComboBox1Change() {
  FillCommands();
  if (ComboBox1->currentIndex() >= 0) filter_.SelectedType = ComboBox1->currentIndex();
}

void TjqPrnInit::CheckListBox1ClickCheck(QListWidgetItem* item) {
  const int type = ComboBox1->currentIndex();
  const int row = CheckListBox1->row(item);
  if (type < 0 || type >= int(filter_.PrinterTypes.size())) return;
  auto& commands = filter_.PrinterTypes[size_t(type)].Commands;
  if (row < 0 || row >= int(commands.size())) return;
  commands[size_t(row)].Checked = item->checkState() == Qt::Checked;
}

void TjqPrnInit::CB1Click() {
  if (jqGlobalPrinter == nullptr || CB1->currentIndex() < 0) return;
  printerChosen_ = true;
  jqGlobalPrinter->SelectPrinter(CB1->currentIndex());
}

void TjqPrnInit::PropButtonClick() {
  if (jqGlobalPrinter != nullptr) jqGlobalPrinter->ShowDocumentProperties();
}

void TjqPrnInit::Button1Click() {
  TFileDialogRequest request;
  request.Filter = jqLoadStr(55769);
  request.DefaultExt = QStringLiteral("jpi");
  if (!UiService().OpenFileDialog(request)) return;
  filter_.LoadPrinterTemplate(request.FileName);
  ComboBox1->setCurrentIndex(filter_.SelectedType);
  FillCommands();
}

void TjqPrnInit::Button2Click() {
  TFileDialogRequest request;
  request.Filter = jqLoadStr(55769);
  request.DefaultExt = QStringLiteral("jpi");
  if (!UiService().SaveFileDialog(request)) return;
  filter_.SavePrinterTemplate(request.FileName);
}

void TjqPrnInit::FormDeactivate() {
  // The dialog also loses the focus to the document properties while they run: only a dialog
  // that was closed without OK puts the printer back.
  if (ModalResult() == 0 || ModalResult() == mrOk || !printerChosen_ || !jqGlobalPrinter) return;
  printerChosen_ = false;
  Guarded([this] {
    jqGlobalPrinter->SelectPrinter(oldEngineIndex_);
    TPrinter& printer = Printer();
    if (OldIndex >= 0 && printer.PrinterIndex() != OldIndex) printer.SetPrinterIndex(OldIndex);
    CB1->setCurrentIndex(OldIndex);
  });
}

}  // namespace quarnel
