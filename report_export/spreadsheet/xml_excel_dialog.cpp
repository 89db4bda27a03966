#include "report_export/spreadsheet/xml_excel_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "engine/model/string_table.h"
#include "report_export/matrix/hint_room.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

namespace {

QLabel* Percent(QWidget* parent, int left, int top) {
  auto* label = new QLabel(QStringLiteral("%"), parent);
  label->move(left, top);
  return label;
}

void SetLabel(QLabel* label, int id, QLineEdit* buddy) {
  label->setText(jqLoadStr(id));
  label->adjustSize();
  label->setBuddy(buddy);
}

}  // namespace

TjqSheetExportSet::TjqSheetExportSet(TComponent* owner, QWidget* parent, int qualityHeight)
    : TForm(owner, parent) {
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  const int panelHeight = 186 + qualityHeight;
  SetClientSize(309, panelHeight + 41);

  Panel1 = new QFrame(this);
  Panel1->setGeometry(4, 4, 301, panelHeight);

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
  GroupCellProp->setGeometry(4, 160, 293, qualityHeight);

  CB_OpenExcel = new QCheckBox(Panel1);
  CB_OpenExcel->setGeometry(8, 164 + qualityHeight, 280, 17);

  OK = new QPushButton(this);
  OK->setGeometry(149, panelHeight + 10, 75, 25);
  OK->setDefault(true);
  Cancel = new QPushButton(this);
  Cancel->setGeometry(230, panelHeight + 10, 75, 25);
  BindModalResult(OK, mrOk);
  BindModalResult(Cancel, mrCancel);
  SetCancelButton(Cancel);
  FormCreate();
}

TjqSheetExportSet::~TjqSheetExportSet() = default;

void TjqSheetExportSet::SetPageValues(double scaleX, double scaleY, double topMargin,
                                      double leftMargin, const QString& range) {
  E_ScaleX->setText(IntToStr(static_cast<int>(scaleX * 100)));
  E_ScaleY->setText(IntToStr(static_cast<int>(scaleY * 100)));
  E_TMargin->setText(FloatToStr(topMargin));
  E_LMargin->setText(FloatToStr(leftMargin));
  E_Range->setText(range);
}

void TjqSheetExportSet::GetPageValues(double& scaleX, double& scaleY, double& topMargin,
                                      double& leftMargin, QString& range) const {
  range = E_Range->text();
  scaleX = StrToInt(E_ScaleX->text()) / 100.0;
  scaleY = StrToInt(E_ScaleY->text()) / 100.0;
  topMargin = StrToFloat(E_TMargin->text());
  leftMargin = StrToFloat(E_LMargin->text());
}

QCheckBox* TjqSheetExportSet::QualityBox(int column, int line) {
  auto* box = new QCheckBox(GroupCellProp);
  box->setGeometry(8 + 142 * column, 18 + 20 * line, 136, 17);
  return box;
}

void TjqSheetExportSet::FormCreate() {
  SetCaption(jqLoadStr(54844));
  GroupPageSettings->setTitle(jqLoadStr(54845));
  SetLabel(TopM, 54846, E_TMargin);
  E_TMargin->setText(QStringLiteral("0"));
  SetLabel(LeftM, 54847, E_LMargin);
  E_LMargin->setText(QStringLiteral("0"));
  SetLabel(ScX, 54848, E_ScaleX);
  E_ScaleX->setText(QStringLiteral("100"));
  SetLabel(ScY, 54849, E_ScaleY);
  E_ScaleY->setText(QStringLiteral("100"));
  GroupPageRange->setTitle(jqLoadStr(53044));
  SetLabel(Pages, 53047, E_Range);
  Descr->setText(jqLoadStr(53048));
  GroupCellProp->setTitle(jqLoadStr(54850));
  CB_OpenExcel->setText(jqLoadStr(54864));
  OK->setText(jqLoadStr(55000));
  Cancel->setText(jqLoadStr(55001));
}

void TjqSheetExportSet::showEvent(QShowEvent* event) {
  if (!hintRoomGiven_) {
    hintRoomGiven_ = true;
    jqGiveHintRoom(Descr);
  }
  TForm::showEvent(event);
}

TjqXMLExcelSet::TjqXMLExcelSet(TComponent* owner, QWidget* parent)
    : TjqSheetExportSet(owner, parent, 82) {
  SetName(QStringLiteral("jqXMLExcelSet"));
  CB_WrapWords = QualityBox(0, 0);
  CB_Borders = QualityBox(0, 1);
  CB_Numbers = QualityBox(0, 2);
  CB_PageBreaks = QualityBox(1, 0);
  CB_HQ = QualityBox(1, 1);
  CB_WrapWords->setText(jqLoadStr(54855));
  CB_Borders->setText(jqLoadStr(54854));
  CB_Numbers->setText(jqLoadStr(55714));
  CB_PageBreaks->setText(jqLoadStr(54860));
  CB_HQ->setText(jqLoadStr(55700));
}

TjqXMLExcelSet::~TjqXMLExcelSet() = default;

TjqOLEExcelSet::TjqOLEExcelSet(TComponent* owner, QWidget* parent)
    : TjqSheetExportSet(owner, parent, 114) {
  SetName(QStringLiteral("jqOLEExcelSet"));
  CB_Merged = QualityBox(0, 0);
  CB_WrapWords = QualityBox(0, 1);
  CB_Borders = QualityBox(0, 2);
  CB_PageBreaks = QualityBox(1, 0);
  CB_HQ = QualityBox(1, 1);
  CB_Pictures = QualityBox(1, 2);
  Better = new QPushButton(GroupCellProp);
  Better->setGeometry(8, 82, 100, 23);
  Faster = new QPushButton(GroupCellProp);
  Faster->setGeometry(150, 82, 100, 23);
  connect(Better, &QPushButton::clicked, this, [this] { BetterClick(); });
  connect(Faster, &QPushButton::clicked, this, [this] { FasterClick(); });
  CB_Merged->setText(jqLoadStr(54851));
  CB_WrapWords->setText(jqLoadStr(54855));
  CB_Borders->setText(jqLoadStr(54854));
  CB_PageBreaks->setText(jqLoadStr(54860));
  CB_HQ->setText(jqLoadStr(55700));
  CB_Pictures->setText(jqLoadStr(54863));
  Better->setText(jqLoadStr(54861));
  Faster->setText(jqLoadStr(54862));
}

TjqOLEExcelSet::~TjqOLEExcelSet() = default;

void TjqOLEExcelSet::BetterClick() {
  for (QCheckBox* box : {CB_Merged, CB_WrapWords, CB_HQ, CB_Borders, CB_PageBreaks, CB_Pictures})
    box->setChecked(true);
}

void TjqOLEExcelSet::FasterClick() {
  for (QCheckBox* box : {CB_Merged, CB_WrapWords, CB_PageBreaks}) box->setChecked(true);
  for (QCheckBox* box : {CB_HQ, CB_Borders, CB_Pictures}) box->setChecked(false);
}

}  // namespace quarnel
