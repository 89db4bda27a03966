#include "report_export/text/text_export_dialogs.h"

#include <algorithm>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "engine/model/string_table.h"

namespace quarnel {

namespace {

constexpr int kClientWidth = 235;
constexpr int kGroupWidth = 219;
constexpr int kRowHeight = 20;

}  // namespace

TjqTextExportDialog::TjqTextExportDialog(int clientHeight, int groupHeight) {
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(kClientWidth, clientHeight);

  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(8, 4, kGroupWidth, groupHeight);
  CB1 = AddCheckBox("CB1", 12, 18, QStringLiteral("Kill empty lines"));
  CB1->setChecked(true);

  const int buttonsTop = groupHeight + 14;
  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(38, buttonsTop, 75, 25);
  Button1->setDefault(true);
  BindModalResult(Button1, mrOk);
  Button2 = new QPushButton(QStringLiteral("Cancel"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(122, buttonsTop, 75, 25);
  BindModalResult(Button2, mrCancel);
  SetCancelButton(Button2);
}

QCheckBox* TjqTextExportDialog::AddCheckBox(const char* name, int left, int top,
                                            const QString& text) {
  auto* box = new QCheckBox(text, GroupBox1);
  box->setObjectName(QLatin1String(name));
  box->setGeometry(left, top, kGroupWidth - left - 8, kRowHeight - 3);
  return box;
}

QLabel* TjqTextExportDialog::AddLabel(const char* name, int left, int top, const QString& text) {
  auto* label = new QLabel(text, GroupBox1);
  label->setObjectName(QLatin1String(name));
  label->move(left, top);
  label->adjustSize();
  return label;
}

QLineEdit* TjqTextExportDialog::AddEdit(const char* name, int left, int top, int width,
                                        const QString& text) {
  auto* edit = new QLineEdit(text, GroupBox1);
  edit->setObjectName(QLatin1String(name));
  edit->setGeometry(left, top, width, 21);
  return edit;
}

void TjqTextExportDialog::FitToTexts() {
  int width = GroupBox1->width();
  for (QCheckBox* box : GroupBox1->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly))
    width = std::max(width, box->x() + box->sizeHint().width() + 8);
  const int grow = width - GroupBox1->width();
  if (grow <= 0) return;
  GroupBox1->resize(width, GroupBox1->height());
  for (QCheckBox* box : GroupBox1->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly))
    box->resize(width - box->x() - 8, box->height());
  SetClientSize(ClientWidth() + grow, ClientHeight());
  for (QPushButton* button : {Button1, Button2})
    button->move(button->x() + grow / 2, button->y());
}

void TjqTextExportDialog::Localize(int captionId) {
  SetCaption(jqLoadStr(captionId));
  CB1->setText(jqLoadStr(54801));
  Label1->setText(jqLoadStr(54806));
  Label1->adjustSize();
  Button1->setText(jqLoadStr(55000));
  Button2->setText(jqLoadStr(55001));
}

TjqTXTExportForm::TjqTXTExportForm() : TjqTextExportDialog(232, 180) {
  SetName(QStringLiteral("jqTXTExportForm"));
  CB2 = AddCheckBox("CB2", 12, 38, QStringLiteral("Convert to OEM"));
  CB3 = AddCheckBox("CB3", 12, 58, QStringLiteral("Export frames"));
  CB4 = AddCheckBox("CB4", 28, 78, QStringLiteral("Use pseudographic"));
  CB5 = AddCheckBox("CB5", 12, 98, QStringLiteral("Insert page breaks"));
  CB5->setChecked(true);
  Label1 = AddLabel("Label1", 12, 124, QStringLiteral("Scaling factor:"));
  Label2 = AddLabel("Label2", 12, 149, QStringLiteral("X"));
  E1 = AddEdit("E1", 26, 146, 64, QStringLiteral("1"));
  Label3 = AddLabel("Label3", 108, 149, QStringLiteral("Y"));
  E2 = AddEdit("E2", 122, 146, 64, QStringLiteral("1"));
  QObject::connect(CB3, &QCheckBox::clicked, this, [this] { CB3Click(); });

  Localize(54800);
  CB2->setText(jqLoadStr(54802));
  CB3->setText(jqLoadStr(54803));
  CB4->setText(jqLoadStr(54804));
  CB5->setText(jqLoadStr(54805));
  CB3Click();
  FitToTexts();
}

void TjqTXTExportForm::CB3Click() { CB4->setEnabled(CB3->isChecked()); }

TjqRTFExportForm::TjqRTFExportForm() : TjqTextExportDialog(212, 160) {
  SetName(QStringLiteral("jqRTFExportForm"));
  CB2 = AddCheckBox("CB2", 12, 38, QStringLiteral("Export bitmaps"));
  CB3 = AddCheckBox("CB3", 12, 58, QStringLiteral("Convert to table"));
  CB5 = AddCheckBox("CB5", 12, 78, QStringLiteral("Insert page breaks"));
  CB5->setChecked(true);
  Label1 = AddLabel("Label1", 12, 104, QStringLiteral("Scaling factor:"));
  Label2 = AddLabel("Label2", 12, 129, QStringLiteral("X"));
  E1 = AddEdit("E1", 26, 126, 64, QStringLiteral("1"));
  Label3 = AddLabel("Label3", 108, 129, QStringLiteral("Y"));
  E2 = AddEdit("E2", 122, 126, 64, QStringLiteral("1"));

  Localize(54820);
  CB2->setText(jqLoadStr(54821));
  CB3->setText(jqLoadStr(54822));
  CB5->setText(jqLoadStr(54805));
  FitToTexts();
}

TjqHTMExportForm::TjqHTMExportForm() : TjqTextExportDialog(160, 110) {
  SetName(QStringLiteral("jqHTMExportForm"));
  CB2 = AddCheckBox("CB2", 12, 38, QStringLiteral("Export bitmaps"));
  Label1 = AddLabel("Label1", 12, 62, QStringLiteral("Scaling factor:"));
  Label3 = AddLabel("Label3", 12, 85, QStringLiteral("Y"));
  E2 = AddEdit("E2", 26, 82, 64, QStringLiteral("1"));

  Localize(54830);
  CB2->setText(jqLoadStr(54821));
  FitToTexts();
}

TjqCSVExportForm::TjqCSVExportForm() : TjqTextExportDialog(196, 146) {
  SetName(QStringLiteral("jqCSVExportForm"));
  CB2 = AddCheckBox("CB2", 12, 38, QStringLiteral("Convert to OEM"));
  Label1 = AddLabel("Label1", 12, 62, QStringLiteral("Scaling factor:"));
  Label2 = AddLabel("Label2", 12, 85, QStringLiteral("X"));
  E1 = AddEdit("E1", 26, 82, 64, QStringLiteral("1"));
  Label3 = AddLabel("Label3", 108, 85, QStringLiteral("Y"));
  E2 = AddEdit("E2", 122, 82, 64, QStringLiteral("1"));
  Label4 = AddLabel("Label4", 12, 117, QStringLiteral("CSV delimiter"));
  E3 = AddEdit("E3", 150, 114, 40, QStringLiteral(";"));
  Label4->setBuddy(E3);

  Localize(54810);
  CB2->setText(jqLoadStr(54802));
  Label4->setText(jqLoadStr(54811));
  Label4->adjustSize();
  FitToTexts();
}

}  // namespace quarnel
