#include "report_addins/barcode/barcode_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <memory>

#include "designer/combo_edit.h"
#include "designer/speed_button.h"
#include "designer/text_editor_glyphs.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/string_table.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "platform/ui/application.h"
#include "platform/ui/ui_service.h"
#include "report_addins/barcode/barcode.h"
#include "report_addins/barcode/barcode_view.h"

namespace quarnel {

namespace {

// The small arrows of the zoom buttons, drawn on olive (the buttons' transparent colour).
std::unique_ptr<TBitmap> ArrowGlyph(bool up) {
  auto bmp = std::make_unique<TBitmap>(7, 4, pf24bit);
  TCanvas& c = bmp->Canvas();
  c.Brush().SetColor(RGB(128, 128, 0));
  c.FillRect(TRect(0, 0, 7, 4));
  for (int row = 0; row < 4; ++row) {
    const int y = up ? row : 3 - row;
    for (int x = 3 - row; x <= 3 + row; ++x) c.SetPixels(x, y, clBlack);
  }
  return bmp;
}

}  // namespace

TjqBarCodeForm::TjqBarCodeForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  SetName(QStringLiteral("jqBarCodeForm"));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(285, 249);

  Label1 = new QLabel(this);
  Label1->setGeometry(8, 8, 269, 13);
  M1 = new TjqComboEdit(this, this);
  M1->setObjectName(QStringLiteral("M1"));
  M1->setGeometry(8, 24, 269, 21);
  jqSetTextEditorGlyph(M1->Button(), QStringLiteral("InsExprBtn"));
  M1->OnButtonClick = [this](TObject*) {
    if (!jqCurrentDesigner) return;
    const QString picked = jqCurrentDesigner->PickExpression();
    if (!picked.isEmpty()) M1->SetText(picked);
  };
  Label1->setBuddy(M1->Edit());
  Label2 = new QLabel(this);
  Label2->setGeometry(8, 52, 269, 13);
  cbType = new QComboBox(this);
  cbType->setObjectName(QStringLiteral("cbType"));
  cbType->setGeometry(8, 68, 269, 21);
  Label2->setBuddy(cbType);

  GroupBox1 = new QGroupBox(this);
  GroupBox1->setGeometry(8, 96, 171, 113);
  ckCheckSum = new QCheckBox(GroupBox1);
  ckCheckSum->setObjectName(QStringLiteral("ckCheckSum"));
  ckCheckSum->setGeometry(4, 18, 164, 17);
  ckViewText = new QCheckBox(GroupBox1);
  ckViewText->setObjectName(QStringLiteral("ckViewText"));
  ckViewText->setGeometry(8, 40, 156, 17);
  Label3 = new QLabel(GroupBox1);
  Label3->setGeometry(8, 66, 156, 13);
  eZoom = new QLineEdit(GroupBox1);
  eZoom->setObjectName(QStringLiteral("eZoom"));
  eZoom->setGeometry(8, 82, 97, 21);
  eZoom->setText(QStringLiteral("1"));
  Label3->setBuddy(eZoom);
  Panel1 = new QWidget(GroupBox1);
  Panel1->setGeometry(106, 82, 13, 21);
  bZoomUp = new TjqSpeedButton(this, Panel1);
  bZoomUp->setGeometry(0, 0, 13, 10);
  bZoomDown = new TjqSpeedButton(this, Panel1);
  bZoomDown->setGeometry(0, 10, 13, 10);
  {
    const auto up = ArrowGlyph(true), down = ArrowGlyph(false);
    bZoomUp->SetGlyph(up.get());
    bZoomDown->SetGlyph(down.get());
  }
  bZoomUp->OnClick = [this](TObject*) { StepZoom(1); };
  bZoomDown->OnClick = [this](TObject*) { StepZoom(-1); };

  GroupBox2 = new QGroupBox(this);
  GroupBox2->setGeometry(181, 96, 96, 113);
  RB1 = new QRadioButton(QStringLiteral("0"), GroupBox2);
  RB2 = new QRadioButton(QStringLiteral("90"), GroupBox2);
  RB3 = new QRadioButton(QStringLiteral("180"), GroupBox2);
  RB4 = new QRadioButton(QStringLiteral("270"), GroupBox2);
  int y = 18;
  for (QRadioButton* rb : {RB1, RB2, RB3, RB4}) {
    rb->setGeometry(8, y, 80, 17);
    y += 22;
  }
  RB1->setChecked(true);

  bOk = new QPushButton(this);
  bOk->setObjectName(QStringLiteral("bOk"));
  bOk->setGeometry(124, 218, 75, 25);
  bOk->setDefault(true);
  connect(bOk, &QPushButton::clicked, this, [this] { OkClick(); });
  bCancel = new QPushButton(this);
  bCancel->setObjectName(QStringLiteral("bCancel"));
  bCancel->setGeometry(202, 218, 75, 25);
  BindModalResult(bCancel, mrCancel);
  SetCancelButton(bCancel);

  OnActivate = [this](TObject*) { M1->Edit()->setFocus(); };
  OnShow = [this](TObject*) { M1->Edit()->setFocus(); };
  FormCreate();
}

TjqBarCodeForm::~TjqBarCodeForm() = default;

void TjqBarCodeForm::FormCreate() {
  SetCaption(jqLoadStr(53650));
  Label1->setText(jqLoadStr(53651));
  Label2->setText(jqLoadStr(53652));
  Label3->setText(jqLoadStr(53659));
  GroupBox1->setTitle(jqLoadStr(53653));
  ckCheckSum->setText(jqLoadStr(53654));
  ckViewText->setText(jqLoadStr(53655));
  M1->SetButtonHint(jqLoadStr(53656));
  GroupBox2->setTitle(jqLoadStr(53658));
  bOk->setText(jqLoadStr(55000));
  bCancel->setText(jqLoadStr(55001));
  for (const TjqBarcodeTypeInfo& info : jqBarcodeTypeInfo)
    cbType->addItem(QLatin1String(info.Name));
  cbType->setCurrentIndex(0);
}

void TjqBarCodeForm::StepZoom(int delta) {
  double zoom = 1;
  if (!TryStrToFloat(eZoom->text(), zoom)) zoom = 1;
  zoom += delta;
  if (zoom <= 0) zoom = 1;
  eZoom->setText(FloatToStr(zoom));
}

bool TjqBarCodeForm::CodeDraws() {
  const QString code = M1->Text();
  if (code.isEmpty() || code.startsWith(u'[')) return true;
  TjqBarcode test;
  test.SetText(code);
  test.SetChecksum(ckCheckSum->isChecked());
  test.SetTyp(TjqBarcodeType(std::max(0, cbType->currentIndex())));
  TBitmap bitmap(16, 16, pf24bit);
  try {
    test.Paint(bitmap.Canvas());
    return true;
  } catch (const std::exception&) {
    UiService().MessageBox(jqLoadStr(55339), jqLoadStr(55206), MB_OK | MB_ICONERROR);
    return false;
  }
}

void TjqBarCodeForm::OkClick() {
  if (!CodeDraws()) {
    SetModalResult(mrNone);
    return;
  }
  // The zoom is checked before anything changes, so a bad number leaves the object untouched.
  double zoom = 1;
  try {
    zoom = StrToFloat(eZoom->text());
  } catch (const Exception& e) {
    Application().ShowException(e);
    SetModalResult(mrNone);
    return;
  }
  Q_UNUSED(zoom);
  SetModalResult(mrOk);
}

int TjqBarCodeForm::ShowEditor(TjqBarCodeView* view) {
  if (view->Memo.Count() > 0) M1->SetText(view->Memo.Get(0));
  cbType->setCurrentIndex(view->BarType < cbType->count() ? view->BarType : 0);
  ckCheckSum->setChecked(view->CalcCheckSum != 0);
  ckViewText->setChecked(view->ShowText != 0);
  eZoom->setText(FloatToStr(view->Zoom));
  if (view->Rotation == 0)
    RB1->setChecked(true);
  else if (view->Rotation == 90)
    RB2->setChecked(true);
  else if (view->Rotation == 180)
    RB3->setChecked(true);
  else
    RB4->setChecked(true);

  const int result = ShowModal();
  if (result != mrOk) return result;
  const double zoom = StrToFloat(eZoom->text());  // checked by OK
  if (jqCurrentDesigner) jqCurrentDesigner->BeforeObjectsChange();
  view->Memo.Clear();
  view->Memo.Add(M1->Text());
  view->Zoom = zoom > 0 && std::isfinite(zoom) ? zoom : 1;
  view->CalcCheckSum = ckCheckSum->isChecked() ? 1 : 0;
  view->ShowText = ckViewText->isChecked() ? 1 : 0;
  view->BarType = quint8(std::max(0, cbType->currentIndex()));
  view->Rotation = RB1->isChecked() ? 0 : RB2->isChecked() ? 90 : RB3->isChecked() ? 180 : 270;
  return result;
}

}  // namespace quarnel
