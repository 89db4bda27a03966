#include "report_export/spreadsheet/xml_excel_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "engine/model/string_table.h"

namespace quarnel {

namespace {

QLabel* Percent(QWidget* parent, int left, int top) {
  auto* label = new QLabel(QStringLiteral("%"), parent);
  label->move(left, top);
  return label;
}

}  // namespace

TjqXMLExcelSet::TjqXMLExcelSet(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  SetName(QStringLiteral("jqXMLExcelSet"));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(309, 309);

  Panel1 = new QFrame(this);
  Panel1->setGeometry(4, 4, 301, 268);

  GroupPageSettings = new QGroupBox(Panel1);
  GroupPageSettings->setGeometry(4, 4, 293, 68);
  TopM = new QLabel(GroupPageSettings);
  TopM->move(8, 20);
  E_TMargin = new QLineEdit(GroupPageSettings);
  E_TMargin->setGeometry(92, 16, 44, 21);
  LeftM = new QLabel(GroupPageSettings);
  LeftM->move(8, 44);
  E_LMargin = new QLineEdit(GroupPageSettings);
  E_LMargin->setGeometry(92, 40, 44, 21);
  ScX = new QLabel(GroupPageSettings);
  ScX->move(148, 20);
  E_ScaleX = new QLineEdit(GroupPageSettings);
  E_ScaleX->setGeometry(236, 16, 36, 21);
  Percent(GroupPageSettings, 276, 20);
  ScY = new QLabel(GroupPageSettings);
  ScY->move(148, 44);
  E_ScaleY = new QLineEdit(GroupPageSettings);
  E_ScaleY->setGeometry(236, 40, 36, 21);
  Percent(GroupPageSettings, 276, 44);

  GroupPageRange = new QGroupBox(Panel1);
  GroupPageRange->setGeometry(4, 76, 293, 80);
  Pages = new QLabel(GroupPageRange);
  Pages->move(8, 22);
  E_Range = new QLineEdit(GroupPageRange);
  E_Range->setGeometry(72, 18, 208, 21);
  Descr = new QLabel(GroupPageRange);
  Descr->setGeometry(8, 44, 276, 32);
  Descr->setWordWrap(true);

  GroupCellProp = new QGroupBox(Panel1);
  GroupCellProp->setGeometry(4, 160, 293, 82);
  CB_WrapWords = new QCheckBox(GroupCellProp);
  CB_WrapWords->setGeometry(8, 18, 136, 17);
  CB_Borders = new QCheckBox(GroupCellProp);
  CB_Borders->setGeometry(8, 38, 136, 17);
  CB_Numbers = new QCheckBox(GroupCellProp);
  CB_Numbers->setGeometry(8, 58, 136, 17);
  CB_PageBreaks = new QCheckBox(GroupCellProp);
  CB_PageBreaks->setGeometry(150, 18, 136, 17);
  CB_HQ = new QCheckBox(GroupCellProp);
  CB_HQ->setGeometry(150, 38, 136, 17);

  CB_OpenExcel = new QCheckBox(Panel1);
  CB_OpenExcel->setGeometry(8, 246, 280, 17);

  OK = new QPushButton(this);
  OK->setGeometry(149, 278, 75, 25);
  OK->setDefault(true);
  Cancel = new QPushButton(this);
  Cancel->setGeometry(230, 278, 75, 25);
  BindModalResult(OK, mrOk);
  BindModalResult(Cancel, mrCancel);
  SetCancelButton(Cancel);
  FormCreate();
}

TjqXMLExcelSet::~TjqXMLExcelSet() = default;

void TjqXMLExcelSet::FormCreate() {
  SetCaption(jqLoadStr(54844));
  GroupPageSettings->setTitle(jqLoadStr(54845));
  TopM->setText(jqLoadStr(54846));
  TopM->adjustSize();
  TopM->setBuddy(E_TMargin);
  E_TMargin->setText(QStringLiteral("0"));
  LeftM->setText(jqLoadStr(54847));
  LeftM->adjustSize();
  LeftM->setBuddy(E_LMargin);
  E_LMargin->setText(QStringLiteral("0"));
  ScX->setText(jqLoadStr(54848));
  ScX->adjustSize();
  ScX->setBuddy(E_ScaleX);
  E_ScaleX->setText(QStringLiteral("100"));
  ScY->setText(jqLoadStr(54849));
  ScY->adjustSize();
  ScY->setBuddy(E_ScaleY);
  E_ScaleY->setText(QStringLiteral("100"));
  GroupPageRange->setTitle(jqLoadStr(53044));
  Pages->setText(jqLoadStr(53047));
  Pages->adjustSize();
  Pages->setBuddy(E_Range);
  Descr->setText(jqLoadStr(53048));
  GroupCellProp->setTitle(jqLoadStr(54850));
  CB_WrapWords->setText(jqLoadStr(54855));
  CB_Borders->setText(jqLoadStr(54854));
  CB_Numbers->setText(jqLoadStr(55714));
  CB_PageBreaks->setText(jqLoadStr(54860));
  CB_HQ->setText(jqLoadStr(55700));
  CB_OpenExcel->setText(jqLoadStr(54864));
  OK->setText(jqLoadStr(55000));
  Cancel->setText(jqLoadStr(55001));
}

}  // namespace quarnel
