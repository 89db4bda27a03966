#include "report_export/dotmatrix/printer_init_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>

#include "engine/model/printer.h"
#include "engine/model/string_table.h"
#include "engine/print/print_dialog.h"
#include "platform/printing/printer.h"
#include "platform/ui/application.h"
#include "platform/ui/ui_service.h"
#include "report_export/dotmatrix/dialog_glyphs.h"
#include "report_export/dotmatrix/text_adv_export.h"
#include "report_export/dotmatrix/up_down_edit.h"

namespace quarnel {

TjqPrnInit::TjqPrnInit(TjqTextAdvExport* owner, QWidget* parent)
    : TForm(owner, parent),
      Printers(this, 476),
      GroupBox1(Printers.GroupBox1),
      Label4(Printers.Label4),
      CB1(Printers.CB1),
      PropButton(Printers.PropButton),
      Image1(Printers.Image1),
      filter_(*owner) {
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

void TjqPrnInit::CreateControls() {
  GroupBox3 = new QGroupBox(this);
  GroupBox3->setGeometry(8, 58, 160, 50);
  Label2 = new QLabel(GroupBox3);
  Label2->move(10, 22);
  E1 = new QLineEdit(GroupBox3);
  E1->setGeometry(100, 18, 40, 21);
  E1->setMaxLength(5);
  UpDown1 = jqCreateUpDown(GroupBox3, 1, 9999, 1, 1);
  UpDown1->setGeometry(140, 18, 17, 21);
  jqAssociateUpDown(E1, UpDown1);

  GroupBox2 = new QGroupBox(this);
  GroupBox2->setGeometry(176, 58, 308, 150);
  Label1 = new QLabel(GroupBox2);
  Label1->move(10, 22);
  ComboBox1 = new QComboBox(GroupBox2);
  ComboBox1->setGeometry(100, 18, 150, 22);
  Button1 = new QToolButton(GroupBox2);
  Button1->setGeometry(254, 18, 22, 22);
  Button1->setIcon(DotMatrixGlyph(TDotMatrixGlyph::Open));
  Button2 = new QToolButton(GroupBox2);
  Button2->setGeometry(278, 18, 22, 22);
  Button2->setIcon(DotMatrixGlyph(TDotMatrixGlyph::Save));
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

  connect(ComboBox1, qOverload<int>(&QComboBox::activated), this,
          [this](int) { RunShowingErrors([this] { ComboBox1Change(); }); });
  connect(CheckListBox1, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* item) { CheckListBox1ClickCheck(item); });
  connect(Button1, &QToolButton::clicked, this,
          [this] { RunShowingErrors([this] { Button1Click(); }); });
  connect(Button2, &QToolButton::clicked, this,
          [this] { RunShowingErrors([this] { Button2Click(); }); });
}

void TjqPrnInit::FormCreate() {
  OldIndex = Printers.Fill();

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
  FitToTexts();
}

void TjqPrnInit::FitToTexts() {
  ComboBox1->move(std::max(ComboBox1->x(), Label1->x() + Label1->width() + 8), ComboBox1->y());
  const int width = std::max(ComboBox1->width(), ComboBox1->sizeHint().width());
  ComboBox1->resize(width, ComboBox1->height());
  const int grow = ComboBox1->x() + width + 4 - Button1->x();
  if (grow <= 0) return;
  for (QWidget* w : std::initializer_list<QWidget*>{Button1, Button2, PropButton})
    w->move(w->x() + grow, w->y());
  for (QWidget* w : std::initializer_list<QWidget*>{GroupBox1, GroupBox2, CB1, CheckListBox1})
    w->resize(w->width() + grow, w->height());
  SetClientSize(ClientWidth() + grow, ClientHeight());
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
  if (ModalResult() != mrNone && ModalResult() != mrOk) Printers.Undo();
}

}  // namespace quarnel
