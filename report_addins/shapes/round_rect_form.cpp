#include "report_addins/shapes/round_rect_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

#include "engine/model/designer_protocol.h"
#include "engine/model/string_table.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/ui_service.h"
#include "report_addins/shapes/round_rect_view.h"

namespace quarnel {

namespace {

QLabel* ColorImage(QWidget* parent, int x, int y, int tag) {
  auto* image = new QLabel(parent);
  image->setGeometry(x, y, 33, 17);
  image->setProperty("tag", tag);
  return image;
}

void PaintColorImage(QLabel* image, TColor color) {
  QImage picture(image->width(), image->height(), QImage::Format_RGB32);
  {
    TImageCanvas c(&picture);
    c.Pen().SetColor(clBlack);
    c.Brush().SetColor(color);
    c.Rectangle(0, 0, picture.width(), picture.height());
    c.EndPaint();
  }
  image->setPixmap(QPixmap::fromImage(picture));
}

}  // namespace

TjqRoundRectForm::TjqRoundRectForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  SetName(QStringLiteral("jqRoundRectForm"));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(562, 276);
  SetKeyPreview(true);

  M1 = new QPlainTextEdit(this);
  M1->setObjectName(QStringLiteral("M1"));
  M1->setGeometry(8, 8, 333, 229);
  M1->setLineWrapMode(QPlainTextEdit::NoWrap);
  M1->installEventFilter(this);
  Button5 = new QPushButton(this);
  Button5->setGeometry(8, 244, 89, 25);
  Button6 = new QPushButton(this);
  Button6->setGeometry(100, 244, 89, 25);
  bOk = new QPushButton(this);
  bOk->setObjectName(QStringLiteral("bOk"));
  bOk->setGeometry(396, 244, 75, 25);
  bOk->setDefault(true);
  BindModalResult(bOk, mrOk);
  bCancel = new QPushButton(this);
  bCancel->setObjectName(QStringLiteral("bCancel"));
  bCancel->setGeometry(478, 244, 75, 25);
  BindModalResult(bCancel, mrCancel);
  SetCancelButton(bCancel);

  lblSample = new QLabel(this);
  lblSample->setGeometry(352, 8, 193, 13);
  imgSample = new QLabel(this);
  imgSample->setObjectName(QStringLiteral("imgSample"));
  imgSample->setGeometry(352, 24, 193, 105);
  cbGradian = new QCheckBox(this);
  cbGradian->setObjectName(QStringLiteral("cbGradian"));
  cbGradian->setGeometry(352, 136, 193, 17);

  panCurve = new QWidget(this);
  panCurve->setGeometry(352, 158, 201, 77);
  cmShadow = new QCheckBox(panCurve);
  cmShadow->setGeometry(0, 4, 113, 17);
  cmShadow->setChecked(true);
  sCurve = new QLineEdit(panCurve);
  sCurve->setGeometry(120, 2, 41, 21);
  lblSWidth = new QLabel(panCurve);
  lblSWidth->setGeometry(0, 30, 113, 13);
  ShWidth = new QLineEdit(panCurve);
  ShWidth->setGeometry(120, 26, 41, 21);
  lblSWidth->setBuddy(ShWidth);
  lblSColor = new QLabel(panCurve);
  lblSColor->setGeometry(0, 56, 113, 13);
  bcolor = ColorImage(panCurve, 120, 54, 0);

  panGrad = new QWidget(this);
  panGrad->setGeometry(352, 240, 201, 77);
  Label3 = new QLabel(panGrad);
  Label3->setGeometry(0, 6, 73, 13);
  cbStyle = new QComboBox(panGrad);
  cbStyle->setGeometry(80, 2, 121, 21);
  Label3->setBuddy(cbStyle);
  Label2 = new QLabel(panGrad);
  Label2->setGeometry(0, 32, 113, 13);
  bColor2 = ColorImage(panGrad, 120, 30, 1);
  Label1 = new QLabel(panGrad);
  Label1->setGeometry(0, 56, 113, 13);
  bcolor3 = ColorImage(panGrad, 120, 54, 0);
  for (QLabel* image : {bcolor, bColor2, bcolor3}) image->installEventFilter(this);

  connect(cbGradian, &QCheckBox::clicked, this, [this] { GradianClick(); });
  connect(cmShadow, &QCheckBox::clicked, this, [this] { DrawSample(); });
  for (QLineEdit* edit : {ShWidth, sCurve})
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
      if (!text.isEmpty()) DrawSample();
    });
  connect(cbStyle, &QComboBox::currentIndexChanged, this, [this] { DrawSample(); });
  connect(Button5, &QPushButton::clicked, this, [this] {
    if (jqCurrentDesigner) InsertPicked(jqCurrentDesigner->PickExpression());
  });
  connect(Button6, &QPushButton::clicked, this, [this] {
    if (jqCurrentDesigner) InsertPicked(jqCurrentDesigner->PickDBField());
  });
  OnShow = [this](TObject*) {
    M1->setFocus();
    DrawSample();
    ShowColors();
  };
  // Ctrl+Enter anywhere closes with OK; the key goes no further.
  OnKeyDown = [this](TObject*, quint16& key, TShiftState shift) {
    if (key == VK_RETURN && shift == TShiftState(ssCtrl)) {
      key = 0;
      SetModalResult(mrOk);
    }
  };
  FormCreate();
}

TjqRoundRectForm::~TjqRoundRectForm() = default;

void TjqRoundRectForm::FormCreate() {
  SetCaption(jqLoadStr(53670));
  lblSample->setText(jqLoadStr(53671));
  Button5->setText(jqLoadStr(53672));
  Button6->setText(jqLoadStr(53673));
  cbGradian->setText(jqLoadStr(53674));
  lblSWidth->setText(jqLoadStr(53675));
  lblSColor->setText(jqLoadStr(53676));
  cmShadow->setText(jqLoadStr(53677));
  Label1->setText(jqLoadStr(53679));
  Label2->setText(jqLoadStr(53680));
  Label3->setText(jqLoadStr(53681));
  bcolor->setToolTip(jqLoadStr(53683));
  bColor2->setToolTip(jqLoadStr(53683));
  bOk->setText(jqLoadStr(55000));
  bCancel->setText(jqLoadStr(55001));
  for (QString item : jqLoadStr(53682).split(u',')) cbStyle->addItem(item.replace(u'_', u' '));
  panGrad->move(panCurve->pos());
  panGrad->hide();
}

void TjqRoundRectForm::InsertPicked(const QString& picked) {
  if (!picked.isEmpty()) M1->insertPlainText(picked);
  M1->setFocus();
}

void TjqRoundRectForm::GradianClick() {
  const bool gradient = cbGradian->isChecked();
  panGrad->setVisible(gradient);
  panCurve->setVisible(!gradient);
  if (gradient) {
    ShWidth->setText(QStringLiteral("-99"));
    sCurve->setText(QStringLiteral("0"));
    cbStyle->setCurrentIndex(0);
  } else {
    ShWidth->setText(QStringLiteral("10"));
    sCurve->setText(QStringLiteral("10"));
  }
  DrawSample();
}

void TjqRoundRectForm::ShowColors() {
  PaintColorImage(bcolor, FirstColor);
  PaintColorImage(bcolor3, FirstColor);
  PaintColorImage(bColor2, SecondColor);
}

void TjqRoundRectForm::ChooseColor(QLabel* image) {
  TColor color = FirstColor;
  if (!UiService().ColorDialog(color, false)) return;
  if (image->property("tag").toInt() == 1)
    SecondColor = color;
  else
    FirstColor = color;
  ShowColors();
  DrawSample();
}

void TjqRoundRectForm::DrawSample() {
  QImage picture(imgSample->width(), imgSample->height(), QImage::Format_RGB32);
  {
    TImageCanvas c(&picture);
    const int width = picture.width(), height = picture.height();
    const int w = StrToIntDef(ShWidth->text(), 10);
    const int r = StrToIntDef(sCurve->text(), 10);
    if (cbGradian->isChecked()) {
      jqDrawGradient(c, TRect(0, 0, width, height), SecondColor, FirstColor,
                     std::max(0, cbStyle->currentIndex()));
    } else {
      c.Brush().SetColor(clBtnFace);
      c.FillRect(TRect(0, 0, width, height));
      const bool round = cmShadow->isChecked();
      c.Pen().SetColor(FirstColor);
      c.Brush().SetColor(FirstColor);
      if (round)
        c.RoundRect(w, w, width, height, r, r);
      else
        c.Rectangle(w, w, width, height);
      const bool framed = view_ && (view_->FrameTyp & frAll) != 0;
      c.Pen().SetColor(framed ? view_->FrameColor : SecondColor);
      c.Brush().SetColor(SecondColor);
      if (round)
        c.RoundRect(0, 0, width - w, height - w, r, r);
      else
        c.Rectangle(0, 0, width - w, height - w);
    }
    c.EndPaint();
  }
  imgSample->setPixmap(QPixmap::fromImage(picture));
}

bool TjqRoundRectForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    for (QLabel* image : {bcolor, bColor2, bcolor3})
      if (watched == image) {
        ChooseColor(image);
        return true;
      }
  }
  if (watched == M1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
      if (jqCurrentDesigner) InsertPicked(jqCurrentDesigner->PickExpression());
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      SetModalResult(mrCancel);
      return true;
    }
  }
  return TForm::eventFilter(watched, event);
}

int TjqRoundRectForm::ShowEditor(TjqRoundRectView* view) {
  view_ = view;
  QStringList lines;
  for (int i = 0; i < view->Memo.Count(); ++i) lines << view->Memo.Get(i);
  M1->setPlainText(lines.join(u'\n'));
  ShWidth->setText(QString::number(view->ShadowWidth));
  FirstColor = view->ShadowColor;
  if (view->Gradient()) {
    cbGradian->setChecked(true);
    panGrad->setVisible(true);
    panCurve->setVisible(false);
    SecondColor = view->FillColor;
    if (view->RoundSize < 0 || view->RoundSize >= cbStyle->count()) view->RoundSize = 0;
    cbStyle->setCurrentIndex(view->RoundSize);
    sCurve->setText(QString::number(view->RoundSize));
  } else {
    cbGradian->setChecked(false);
    SecondColor = view->FillColor == clTransparent ? clWhite : view->FillColor;
    cmShadow->setChecked(view->RoundRect != 0);
    sCurve->setText(QString::number(view->RoundSize));
  }
  const int result = ShowModal();
  if (result != mrOk) return result;
  if (jqCurrentDesigner) jqCurrentDesigner->BeforeObjectsChange();
  view->Memo.SetText(M1->toPlainText());
  view->ShadowColor = FirstColor;
  view->FillColor = SecondColor;
  view->RoundRect = cmShadow->isChecked() ? 1 : 0;
  view->ShadowWidth = StrToIntDef(ShWidth->text(), 6);
  view->RoundSize = StrToIntDef(sCurve->text(), 10);
  if (view->ShadowWidth == TjqRoundRectView::GradientMode)
    view->RoundSize = std::max(0, cbStyle->currentIndex());
  return result;
}

}  // namespace quarnel
