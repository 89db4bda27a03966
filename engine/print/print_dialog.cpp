#include "engine/print/print_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QToolButton>

#include "engine/model/printer.h"
#include "engine/model/string_table.h"
#include "platform/graphics/color.h"
#include "platform/printing/printer.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"

namespace quarnel {

namespace {

// Pixels of this colour are transparent in the pictures.
QImage WithTransparentColor(const QImage& picture, TColor transparent) {
  QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = ColorToQColor(transparent).rgb();
  for (int y = 0; y < image.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if ((line[x] | 0xFF000000u) == key) line[x] = 0;
    }
  }
  return image;
}

// The printer icon, 18 x 16 on olive.
QImage PrinterIcon() {
  QImage image(18, 16, QImage::Format_RGB32);
  image.fill(ColorToQColor(clOlive));
  QPainter p(&image);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(5, 1, 7, 6);  // the sheet in the printer
  p.setBrush(QColor(192, 192, 192));
  p.drawRect(1, 6, 15, 6);  // the body
  p.setBrush(QColor(128, 128, 128));
  p.drawRect(3, 12, 11, 2);  // the tray
  p.fillRect(12, 8, 2, 1, Qt::green);
  return image;
}

void DrawSheet(QPainter& p, int x, int y, int width, int height, int number) {
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(x, y, width - 1, height - 1);
  p.drawText(QRect(x, y + height - 14, width, 12), Qt::AlignCenter, QString::number(number));
}

// Numbered sheets on silver; each sheet is (x, y, number), drawn back to front.
struct Sheet {
  int x, y, number;
};
QImage SheetPicture(int width, int height, QSize sheet, std::initializer_list<Sheet> sheets) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(ColorToQColor(clSilver));
  QPainter p(&image);
  QFont font = p.font();
  font.setPixelSize(9);
  p.setFont(font);
  for (const Sheet& s : sheets) DrawSheet(p, s.x, s.y, sheet.width(), sheet.height(), s.number);
  return image;
}

// Two sets of the sheets 1, 2, 3, each set stacked: collated copies.
QImage CollatePicture() {
  return SheetPicture(74, 53, QSize(21, 35),
                      {{12, 0, 3}, {6, 9, 2}, {0, 18, 1}, {53, 0, 3}, {47, 9, 2}, {41, 18, 1}});
}

// The sheets 1, 1, 2, 2, 3, 3 in pairs: uncollated copies.
QImage NonCollatePicture() {
  return SheetPicture(92, 40, QSize(21, 28),
                      {{0, 3, 1}, {6, 9, 1}, {32, 3, 2}, {38, 9, 2}, {64, 3, 3}, {70, 9, 3}});
}

// Draws the printer list's items: the icon at left + 2, the name at left + 24, top + 1.
class PrinterItemDelegate final : public QStyledItemDelegate {
 public:
  PrinterItemDelegate(const QPixmap& icon, QObject* parent)
      : QStyledItemDelegate(parent), icon_(icon) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    painter->fillRect(r, selected ? palette.highlight() : palette.base());
    painter->drawPixmap(r.left() + 2, r.top(), icon_);
    painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
    painter->setFont(option.font);
    const QRect text(r.left() + 24, r.top() + 1, r.width() - 24, r.height() - 1);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width() + 24, 16);
  }

 private:
  QPixmap icon_;
};

}  // namespace

TjqPrinterGroup::TjqPrinterGroup(QWidget* parent, int width) {
  GroupBox1 = new QGroupBox(parent);
  GroupBox1->setGeometry(8, 4, width, 50);
  Label4 = new QLabel(GroupBox1);
  Label4->move(10, 22);
  CB1 = new QComboBox(GroupBox1);
  CB1->setGeometry(52, 18, width - 156, 22);
  PropButton = new QPushButton(GroupBox1);
  PropButton->setGeometry(width - 97, 17, 89, 24);
  Image1 = new QLabel(GroupBox1);
  Image1->setGeometry(4, 4, 18, 16);
  Image1->hide();
  QObject::connect(CB1, qOverload<int>(&QComboBox::activated), CB1,
                   [this](int) { RunShowingErrors([this] { Choose(); }); });
  QObject::connect(PropButton, &QPushButton::clicked, PropButton,
                   [this] { RunShowingErrors([this] { Properties(); }); });
}

int TjqPrinterGroup::Fill() {
  const QImage icon = WithTransparentColor(PrinterIcon(), clOlive);
  Image1->setPixmap(QPixmap::fromImage(icon));
  CB1->setItemDelegate(new PrinterItemDelegate(QPixmap::fromImage(icon), CB1));
  TPrinter& printer = Printer();
  CB1->addItems(printer.Printers());
  oldIndex_ = printer.PrinterIndex();
  CB1->setCurrentIndex(oldIndex_);
  oldEngineIndex_ = jqGlobalPrinter != nullptr ? jqGlobalPrinter->SelectedIndex : oldIndex_;
  return oldIndex_;
}

void TjqPrinterGroup::Choose() {
  if (jqGlobalPrinter == nullptr || CB1->currentIndex() < 0) return;
  chosen_ = true;
  jqGlobalPrinter->SelectPrinter(CB1->currentIndex());
}

void TjqPrinterGroup::Properties() {
  if (jqGlobalPrinter != nullptr) jqGlobalPrinter->ShowDocumentProperties();
}

void TjqPrinterGroup::Undo() {
  if (!chosen_ || jqGlobalPrinter == nullptr) return;
  chosen_ = false;
  RunShowingErrors([this] {
    jqGlobalPrinter->SelectPrinter(oldEngineIndex_);
    TPrinter& printer = Printer();
    if (oldIndex_ >= 0 && printer.PrinterIndex() != oldIndex_) printer.SetPrinterIndex(oldIndex_);
    CB1->setCurrentIndex(oldIndex_);
  });
}

TjqPrintForm::TjqPrintForm(TComponent* owner, QWidget* parent)
    : TForm(owner, parent),
      Printers(this, 461),
      GroupBox1(Printers.GroupBox1),
      Label4(Printers.Label4),
      CB1(Printers.CB1),
      PropButton(Printers.PropButton),
      Image1(Printers.Image1) {
  SetName(QStringLiteral("jqPrintForm"));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  // 485 x 225 with the frame.
  SetClientSize(477, 198);
  CreateControls();
  FormCreate();
  OnDeactivate = [this](TObject*) { FormDeactivate(); };
}

TjqPrintForm::~TjqPrintForm() = default;

void TjqPrintForm::CreateControls() {
  GroupBox2 = new QGroupBox(this);
  GroupBox2->setGeometry(8, 58, 228, 108);
  RB1 = new QRadioButton(GroupBox2);
  RB1->move(10, 16);
  RB1->setChecked(true);
  RB2 = new QRadioButton(GroupBox2);
  RB2->move(10, 34);
  RB3 = new QRadioButton(GroupBox2);
  RB3->move(10, 53);
  E2 = new QLineEdit(GroupBox2);
  E2->setGeometry(90, 51, 128, 21);
  Label2 = new QLabel(GroupBox2);
  Label2->setGeometry(10, 74, 212, 32);
  Label2->setWordWrap(true);
  Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  GroupBox3 = new QGroupBox(this);
  GroupBox3->setGeometry(244, 58, 225, 108);
  Label1 = new QLabel(GroupBox3);
  Label1->move(10, 20);
  E1 = new QLineEdit(GroupBox3);
  E1->setGeometry(118, 16, 40, 21);
  E1->setText(QStringLiteral("1"));
  Panel1 = new QFrame(GroupBox3);
  Panel1->setGeometry(158, 16, 17, 21);
  jqSpeedButton1 = new QToolButton(Panel1);
  jqSpeedButton1->setGeometry(0, 2, 17, 8);
  jqSpeedButton1->setArrowType(Qt::UpArrow);
  jqSpeedButton1->setAutoRaise(true);
  jqSpeedButton2 = new QToolButton(Panel1);
  jqSpeedButton2->setGeometry(0, 11, 17, 8);
  jqSpeedButton2->setArrowType(Qt::DownArrow);
  jqSpeedButton2->setAutoRaise(true);
  PB1 = new QWidget(GroupBox3);
  PB1->setGeometry(10, 44, 92, 53);
  CollateCB = new QCheckBox(GroupBox3);
  CollateCB->setGeometry(108, 62, 16, 16);
  CollateCB->setChecked(true);
  Label3 = new QLabel(GroupBox3);
  Label3->setGeometry(126, 63, 95, 32);
  Label3->setWordWrap(true);
  Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  CollateImg = new QLabel(GroupBox3);
  CollateImg->setGeometry(0, 0, 74, 53);
  CollateImg->hide();
  NonCollateImg = new QLabel(GroupBox3);
  NonCollateImg->setGeometry(0, 0, 92, 40);
  NonCollateImg->hide();

  Label5 = new QLabel(this);
  Label5->move(8, 176);
  CB2 = new QComboBox(this);
  CB2->setGeometry(120, 172, 150, 22);
  Button1 = new QPushButton(this);
  Button1->setGeometry(310, 170, 75, 25);
  Button1->setDefault(true);
  Button2 = new QPushButton(this);
  Button2->setGeometry(394, 170, 75, 25);
  BindModalResult(Button1, mrOk);
  BindModalResult(Button2, mrCancel);
  SetCancelButton(Button2);

  // Tab order as the controls read: printer, range, copies, what to print, buttons.
  setTabOrder(CB1, PropButton);
  setTabOrder(PropButton, RB1);
  setTabOrder(RB1, RB2);
  setTabOrder(RB2, RB3);
  setTabOrder(RB3, E2);
  setTabOrder(E2, E1);
  setTabOrder(E1, CollateCB);
  setTabOrder(CollateCB, CB2);
  setTabOrder(CB2, Button1);
  setTabOrder(Button1, Button2);

  connect(jqSpeedButton1, &QToolButton::clicked, this,
          [this] { RunShowingErrors([this] { jqSpeedButton1Click(); }); });
  connect(jqSpeedButton2, &QToolButton::clicked, this,
          [this] { RunShowingErrors([this] { jqSpeedButton2Click(); }); });
  connect(E2, &QLineEdit::textEdited, this, [this] { E2Click(); });
  connect(RB3, &QRadioButton::clicked, this, [this] { RB3Click(); });
  connect(CollateCB, &QCheckBox::toggled, this, [this] { CollateCBClick(); });
  E2->installEventFilter(this);
  Label3->installEventFilter(this);
  PB1->installEventFilter(this);
}

void TjqPrintForm::FormCreate() {
  OldIndex = Printers.Fill();

  collatePicture_ = WithTransparentColor(CollatePicture(), clSilver);
  nonCollatePicture_ = WithTransparentColor(NonCollatePicture(), clSilver);
  CollateImg->setPixmap(QPixmap::fromImage(collatePicture_));
  NonCollateImg->setPixmap(QPixmap::fromImage(nonCollatePicture_));
  PB1->update();

  Localize();
  CB2->setCurrentIndex(0);
  Label5->adjustSize();
  CB2->move(Label5->x() + Label5->width() + 11, CB2->y());
  FitToTexts();
  SetActiveControl(E1);
  E1->setFocus(Qt::OtherFocusReason);
}

void TjqPrintForm::FitToTexts() {
  // The wrapped hints as tall as their text needs: the group boxes, and what lies below them,
  // make room.
  const auto lack = [](QLabel* label) {
    return std::max(0, label->heightForWidth(label->width()) - label->height());
  };
  const int down = std::max(lack(Label2), lack(Label3));
  if (down > 0) {
    Label2->resize(Label2->width(), Label2->height() + lack(Label2));
    Label3->resize(Label3->width(), Label3->height() + lack(Label3));
    for (QGroupBox* box : {GroupBox2, GroupBox3}) box->resize(box->width(), box->height() + down);
    for (QWidget* w : std::initializer_list<QWidget*>{Label5, CB2, Button1, Button2})
      w->move(w->x(), w->y() + down);
  }
  // The list of what to print as wide as its longest entry; the buttons keep to its right.
  CB2->resize(std::max(CB2->width(), CB2->sizeHint().width()), CB2->height());
  const int right = std::max(Button2->x() + Button2->width(),
                             CB2->x() + CB2->width() + 8 + Button1->width() + 9 + Button2->width());
  Button2->move(right - Button2->width(), Button2->y());
  Button1->move(Button2->x() - 9 - Button1->width(), Button1->y());
  SetClientSize(std::max(ClientWidth(), right + 8), ClientHeight() + down);
}

void TjqPrintForm::Localize() {
  SetCaption(jqLoadStr(53040));
  GroupBox1->setTitle(jqLoadStr(53041));
  PropButton->setText(jqLoadStr(53042));
  GroupBox3->setTitle(jqLoadStr(53043));
  GroupBox2->setTitle(jqLoadStr(53044));
  RB1->setText(jqLoadStr(53045));
  RB2->setText(jqLoadStr(53046));
  RB3->setText(jqLoadStr(53047));
  Label2->setText(jqLoadStr(53048));
  Label4->setText(jqLoadStr(53049));
  Label4->adjustSize();
  Label4->setBuddy(CB1);
  Label1->setText(jqLoadStr(53050));
  Label1->adjustSize();
  Label1->setBuddy(E1);
  Label3->setText(jqLoadStr(53051));
  Label3->setBuddy(CollateCB);
  Label5->setText(jqLoadStr(53052));
  Label5->setBuddy(CB2);
  Button1->setText(jqLoadStr(55000));
  Button2->setText(jqLoadStr(55001));
  RB1->adjustSize();
  RB2->adjustSize();
  RB3->adjustSize();
  CB2->clear();
  CB2->addItems({jqLoadStr(53053), jqLoadStr(53054), jqLoadStr(53055)});
}

void TjqPrintForm::CB1Click() { Printers.Choose(); }

void TjqPrintForm::PropButtonClick() { Printers.Properties(); }

void TjqPrintForm::FormDeactivate() {
  // Only a cancelled dialog puts the printer back: the dialog also loses the focus to the
  // document properties while it runs.
  if (ModalResult() == mrCancel) Printers.Undo();
}

void TjqPrintForm::jqSpeedButton1Click() { E1->setText(IntToStr(StrToInt(E1->text()) + 1)); }

void TjqPrintForm::jqSpeedButton2Click() {
  const int copies = StrToInt(E1->text());
  E1->setText(IntToStr(copies <= 1 ? 1 : copies - 1));
}

void TjqPrintForm::E2Click() { RB3->setChecked(true); }

void TjqPrintForm::RB3Click() { E2->setFocus(Qt::OtherFocusReason); }

void TjqPrintForm::Label3Click() { CollateCB->setChecked(!CollateCB->isChecked()); }

void TjqPrintForm::CollateCBClick() { PB1->update(); }

void TjqPrintForm::PB1Paint() {
  QPainter p(PB1);
  p.fillRect(PB1->rect(), ColorToQColor(clBtnFace));
  if (CollateCB->isChecked()) {
    p.drawImage(8, 0, collatePicture_);
  } else {
    p.drawImage(0, 8, nonCollatePicture_);
  }
}

bool TjqPrintForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PB1 && event->type() == QEvent::Paint) {
    PB1Paint();
    return true;
  }
  if (watched == E2 && event->type() == QEvent::FocusIn) E2Click();
  if (watched == Label3) {
    // A click toggles, and so does the double click that follows it, as the classic label did.
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        labelPressed_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        break;
      case QEvent::MouseButtonRelease:
        if (labelPressed_ && Label3->rect().contains(static_cast<QMouseEvent*>(event)->pos())) {
          Label3Click();
        }
        labelPressed_ = false;
        break;
      case QEvent::MouseButtonDblClick:
        labelPressed_ = false;
        Label3Click();
        break;
      default:
        break;
    }
  }
  return TForm::eventFilter(watched, event);
}

}  // namespace quarnel
