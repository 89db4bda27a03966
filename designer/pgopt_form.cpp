#include "designer/pgopt_form.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <limits>

#include "designer/dialog_buttons.h"
#include "designer/speed_button.h"
#include "engine/files/design_page.h"
#include "engine/model/printer.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/control.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

namespace {

// 18 pixels are 5 mm.
double PixelsToMm(int pixels) { return pixels * 5.0 / 18.0; }
int MmToPixels(double mm) { return int(std::nearbyint(mm * 18.0 / 5.0)); }

QString FourDigits(double value) { return FloatToStrF(value, TFloatFormat::ffGeneral, 4, 0); }

template <class W>
W* Make(QWidget* parent, const char* name, QRect at) {
  auto* w = new W(parent);
  w->setObjectName(QString::fromLatin1(name));
  w->setGeometry(at);
  return w;
}

// A sheet of paper, upright or lying, with a letter on it: the orientation symbols.
QPixmap OrientationPicture(bool landscape) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  const QRect sheet = landscape ? QRect(1, 7, 29, 21) : QRect(6, 1, 21, 29);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(sheet);
  QFont font(QStringLiteral("Liberation Serif"));
  font.setPixelSize(16);
  font.setBold(true);
  p.setFont(font);
  p.drawText(sheet, Qt::AlignCenter, QStringLiteral("A"));
  return pixmap;
}

// A small black triangle pointing up or down on olive, the tool glyphs' transparent colour.
std::unique_ptr<TBitmap> ArrowGlyph(bool up) {
  QImage image(7, 4, QImage::Format_RGB32);
  image.fill(QColor(128, 128, 0));
  for (int row = 0; row < 4; ++row) {
    const int y = up ? row : 3 - row;
    for (int x = 3 - row; x <= 3 + row; ++x) image.setPixel(x, y, qRgb(0, 0, 0));
  }
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetImage(image);
  return bitmap;
}

}  // namespace

QString jqPixelsToMmText(int pixels) { return FourDigits(PixelsToMm(pixels)); }

TjqPgoptForm::TjqPgoptForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  jqSetupDialog(this, "jqPgoptForm", 0, 381, 189);
  PageControl1 = Make<QTabWidget>(this, "PageControl1", QRect(4, 4, 373, 148));
  const auto sheet = [this](const char* name) {
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    return w;
  };
  TabSheet1 = sheet("TabSheet1");
  TabSheet2 = sheet("TabSheet2");
  TabSheet3 = sheet("TabSheet3");
  TabSheet4 = sheet("TabSheet4");
  for (QWidget* w : {TabSheet1, TabSheet4, TabSheet2, TabSheet3}) PageControl1->addTab(w, {});

  // Paper.
  GroupBox2 = Make<QGroupBox>(TabSheet1, "GroupBox2", QRect(4, 2, 137, 105));
  RB1 = Make<QRadioButton>(GroupBox2, "RB1", QRect(8, 18, 125, 17));
  RB2 = Make<QRadioButton>(GroupBox2, "RB2", QRect(8, 38, 125, 17));
  imgPortrait = Make<QLabel>(GroupBox2, "imgPortrait", QRect(52, 64, 32, 32));
  imgPortrait->setPixmap(OrientationPicture(false));
  imgLandScape = Make<QLabel>(GroupBox2, "imgLandScape", QRect(52, 64, 32, 32));
  imgLandScape->setPixmap(OrientationPicture(true));
  GroupBox3 = Make<QGroupBox>(TabSheet1, "GroupBox3", QRect(146, 2, 217, 83));
  ComB1 = Make<QComboBox>(GroupBox3, "ComB1", QRect(8, 16, 201, 21));
  Label1 = Make<QLabel>(GroupBox3, "Label1", QRect(8, 42, 90, 13));
  E1 = Make<QLineEdit>(GroupBox3, "E1", QRect(8, 56, 90, 21));
  Label2 = Make<QLabel>(GroupBox3, "Label2", QRect(116, 42, 90, 13));
  E2 = Make<QLineEdit>(GroupBox3, "E2", QRect(116, 56, 93, 21));
  Label1->setBuddy(E1);
  Label2->setBuddy(E2);
  CB2 = Make<QCheckBox>(TabSheet1, "CB2", QRect(150, 90, 213, 17));

  // Margins.
  GroupBox4 = Make<QGroupBox>(TabSheet2, "GroupBox4", QRect(4, 2, 359, 105));
  const struct {
    QLabel** label;
    QLineEdit** edit;
    const char *labelName, *editName;
    int x, y;
  } margins[] = {{&Label3, &E3, "Label3", "E3", 8, 18},
                 {&Label4, &E4, "Label4", "E4", 8, 58},
                 {&Label5, &E5, "Label5", "E5", 184, 18},
                 {&Label6, &E6, "Label6", "E6", 184, 58}};
  for (const auto& m : margins) {
    *m.label = Make<QLabel>(GroupBox4, m.labelName, QRect(m.x, m.y, 160, 13));
    *m.edit = Make<QLineEdit>(GroupBox4, m.editName, QRect(m.x, m.y + 14, 80, 21));
    (*m.label)->setBuddy(*m.edit);
  }
  CB5 = Make<QCheckBox>(TabSheet2, "CB5", QRect(8, 110, 355, 17));

  // Other options.
  GroupBox1 = Make<QGroupBox>(TabSheet3, "GroupBox1", QRect(4, 2, 359, 41));
  CB1 = Make<QCheckBox>(GroupBox1, "CB1", QRect(8, 16, 345, 17));
  GroupBox5 = Make<QGroupBox>(TabSheet3, "GroupBox5", QRect(4, 46, 359, 61));
  Label7 = Make<QLabel>(GroupBox5, "Label7", QRect(8, 16, 120, 13));
  Edit1 = Make<QLineEdit>(GroupBox5, "Edit1", QRect(8, 32, 80, 21));
  Edit1->setText(QStringLiteral("1"));
  Label7->setBuddy(Edit1);
  // The spin buttons lie on a borderless panel over the right end of the edit.
  Panel1 = Make<QWidget>(GroupBox5, "Panel1", QRect(72, 33, 15, 19));
  Panel1->setAutoFillBackground(true);
  SB1 = new TjqSpeedButton(this, Panel1);
  SB1->SetName(QStringLiteral("SB1"));
  SB1->SetBounds(0, 0, 15, 9);
  SB2 = new TjqSpeedButton(this, Panel1);
  SB2->SetName(QStringLiteral("SB2"));
  SB2->SetBounds(0, 9, 15, 9);
  for (auto [button, up] : {std::pair{SB1, true}, std::pair{SB2, false}}) {
    button->SetGlyph(ArrowGlyph(up).get());
  }
  Label8 = Make<QLabel>(GroupBox5, "Label8", QRect(184, 16, 160, 13));
  E7 = Make<QLineEdit>(GroupBox5, "E7", QRect(184, 32, 80, 21));
  Label8->setBuddy(E7);

  // Paper source.
  GroupBox6 = Make<QGroupBox>(TabSheet4, "GroupBox6", QRect(4, 2, 359, 105));
  BinList = Make<QListWidget>(GroupBox6, "BinList", QRect(8, 16, 343, 81));

  Button1 = jqOkButton(this, "Button1", 221, 158);
  Button2 = jqCancelButton(this, "Button2", 302, 158);

  connect(RB1, &QRadioButton::clicked, this, [this] { RB1Click(); });
  connect(RB2, &QRadioButton::clicked, this, [this] { RB2Click(); });
  connect(ComB1, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          [this] { ComB1Click(); });
  SB1->OnClick = [this](TObject*) { GuardEvent([this] { SB1Click(); }); };
  SB2->OnClick = [this](TObject*) { GuardEvent([this] { SB2Click(); }); };
  OnActivate = [this](TObject*) { FormActivate(); };
  // OK writes nothing until every number is valid; a bad one keeps the dialog open.
  OnCloseQuery = [this](TObject*, bool& canClose) {
    if (ModalResult() == mrOk) canClose = ValidateValues();
  };
  FormCreate();
}

void TjqPgoptForm::FormCreate() {
  SetCaption(jqLoadStr(53390));
  PageControl1->setTabText(PageControl1->indexOf(TabSheet1), jqLoadStr(53391));
  PageControl1->setTabText(PageControl1->indexOf(TabSheet2), jqLoadStr(53398));
  PageControl1->setTabText(PageControl1->indexOf(TabSheet3), jqLoadStr(53405));
  PageControl1->setTabText(PageControl1->indexOf(TabSheet4), jqLoadStr(53411));
  const struct {
    QGroupBox* box;
    int id;
  } boxes[] = {{GroupBox2, 53392}, {GroupBox3, 53395}, {GroupBox4, 53399},
               {GroupBox1, 53406}, {GroupBox5, 53408}, {GroupBox6, 53412}};
  for (const auto& b : boxes) b.box->setTitle(jqLoadStr(b.id));
  const struct {
    QLabel* label;
    int id;
  } labels[] = {{Label1, 53396}, {Label2, 53397}, {Label3, 53400}, {Label4, 53401},
                {Label5, 53402}, {Label6, 53403}, {Label7, 53409}, {Label8, 53410}};
  for (const auto& l : labels) l.label->setText(jqLoadStr(l.id));
  RB1->setText(jqLoadStr(53393));
  RB2->setText(jqLoadStr(53394));
  CB5->setText(jqLoadStr(53404));
  CB1->setText(jqLoadStr(53407));
  CB2->setText(jqLoadStr(53413));
  Button1->setText(jqLoadStr(55000));
  Button2->setText(jqLoadStr(55001));
}

void TjqPgoptForm::FormActivate() {
  if (RB1->isChecked()) {
    RB1Click();
  } else {
    RB2Click();
  }
  ComB1Click();
  ComB1->view()->setMinimumWidth(200);
}

void TjqPgoptForm::RB1Click() {
  imgPortrait->show();
  imgLandScape->hide();
}

void TjqPgoptForm::RB2Click() {
  imgPortrait->hide();
  imgLandScape->show();
}

int TjqPgoptForm::ChosenPaperCode() const {
  const int index = ComB1->currentIndex();
  if (!jqGlobalPrinter || index < 0 || index >= jqGlobalPrinter->PaperCount) return 9;
  return jqGlobalPrinter->PaperCodes[size_t(index)];
}

void TjqPgoptForm::ComB1Click() {
  jqEnableControls({Label1, Label2, E1, E2}, ChosenPaperCode() == jqCustomPaper);
}

void TjqPgoptForm::SB1Click() { Edit1->setText(QString::number(StrToInt(Edit1->text()) + 1)); }

void TjqPgoptForm::SB2Click() {
  Edit1->setText(QString::number(std::max(0, StrToInt(Edit1->text()) - 1)));
}

void TjqPgoptForm::FillFromPage(const TjqPage& page, bool unlimitedHeight) {
  CB1->setChecked(page.PrintToPrevPage);
  CB5->setChecked(!page.WithinMargins);
  CB2->setChecked(unlimitedHeight);
  (page.PaperOrientation == 1 ? RB2 : RB1)->setChecked(true);
  ComB1->clear();
  BinList->clear();
  if (jqGlobalPrinter) {
    for (int i = 0; i < jqGlobalPrinter->PaperNameList.Count(); ++i) {
      ComB1->addItem(jqGlobalPrinter->PaperNameList.Get(i));
    }
    ComB1->setCurrentIndex(jqGlobalPrinter->IndexOfPaper(page.PaperSize));
    for (int i = 0; i < jqGlobalPrinter->BinNameList.Count(); ++i) {
      BinList->addItem(jqGlobalPrinter->BinNameList.Get(i));
    }
    BinList->setCurrentRow(jqGlobalPrinter->IndexOfBin(page.PaperBin));
  }
  shownValues_.clear();
  E1->clear();
  E2->clear();
  // A paper this printer does not list is shown as the custom size it has.
  if (page.PaperSize == jqCustomPaper || ChosenPaperCode() == jqCustomPaper) {
    ShowValue(E1, page.PaperWidth);
    ShowValue(E2, page.PaperHeight);
  }
  ShowValue(E3, page.PageMargins.Left);
  ShowValue(E4, page.PageMargins.Top);
  ShowValue(E5, page.PageMargins.Right);
  ShowValue(E6, page.PageMargins.Bottom);
  ShowValue(E7, page.ColumnGap);
  Edit1->setText(QString::number(page.ColumnCount));
  shownPaper_ = page.PaperSize;
  shownSize_ = QSize(page.PageGeometry.PageWidth, page.PageGeometry.PageHeight);
  shownOffset_ = page.PageGeometry.OffsetX;
  shownIndex_ = ComB1->currentIndex();
  shownBinRow_ = BinList->currentRow();
  shownLandscape_ = page.PaperOrientation == 1;
  ComB1Click();
}

void TjqPgoptForm::ShowValue(QLineEdit* edit, int value) {
  const bool paper = edit == E1 || edit == E2;
  edit->setText(paper ? FourDigits(value / 10.0) : jqPixelsToMmText(value));
  shownValues_.insert(edit, {edit->text(), value});
}

bool TjqPgoptForm::Unchanged(const QLineEdit* edit) const {
  const auto shown = shownValues_.constFind(edit);
  return shown == shownValues_.constEnd() ? edit->text().isEmpty() : shown->first == edit->text();
}

bool TjqPgoptForm::SamePaper() const {
  return ComB1->currentIndex() == shownIndex_ && Unchanged(E1) && Unchanged(E2);
}

int TjqPgoptForm::EditedValue(const QLineEdit* edit) const {
  if (const auto shown = shownValues_.constFind(edit);
      shown != shownValues_.constEnd() && shown->first == edit->text())
    return shown->second;
  const double huge = 1e8;  // beyond any paper; keeps the pixel arithmetic in range
  const double mm = std::clamp(jqStrToFloat(edit->text()), -huge, huge);
  if (edit == E1 || edit == E2) return int(std::nearbyint(mm * 10));
  return MmToPixels(mm);
}

QSize TjqPgoptForm::ChosenPaperPixels() const {
  // The page's own paper the way it lies: its size as the printer gave it (a custom sheet
  // wider than high may stand upright).
  if (SamePaper() && RB2->isChecked() == shownLandscape_) return shownSize_;
  const int code = ChosenPaperCode();
  QSize size;
  if (code == jqCustomPaper) {
    size = QSize(jqPaperToPixels(EditedValue(E1)), jqPaperToPixels(EditedValue(E2)));
  } else if (code == shownPaper_) {
    // The page's own paper: its size as the printer gave it, upright.
    size = shownSize_;
  } else {
    for (const TPaperInfo& paper : jqPaperInfo) {
      if (paper.Code == code)
        size = QSize(jqPaperToPixels(paper.Width), jqPaperToPixels(paper.Height));
    }
    if (size.isEmpty()) size = shownSize_;
  }
  if (RB2->isChecked() != (size.width() > size.height())) size.transpose();
  return size;
}

bool TjqPgoptForm::ValidateValues() {
  const auto refuse = [this](QWidget* sheet, QLineEdit* edit, const QLabel* label,
                             const QString& rule) {
    PageControl1->setCurrentWidget(sheet);
    return jqRefuseValue(this, edit, label, rule);
  };
  const QString number = QStringLiteral("числом не меньше 0");
  const auto isNumber = [](const QLineEdit* edit) {
    try {
      return jqStrToFloat(edit->text()) >= 0;
    } catch (const EConvertError&) {
      return false;
    }
  };
  const auto upTo = [](const QString& high) {
    return QStringLiteral("числом от 0 до %1").arg(high);
  };
  if (ChosenPaperCode() == jqCustomPaper) {
    // The bounds to the tenth of a millimetre they are: four digits would round the largest up.
    const auto mm = [](int tenths) {
      return FloatToStrF(tenths / 10.0, TFloatFormat::ffGeneral, 5, 0);
    };
    const QString side =
        QStringLiteral("числом от %1 до %2").arg(mm(jqMinPaperSide), mm(jqMaxPaperSide));
    for (auto [edit, label] : {std::pair{E1, Label1}, std::pair{E2, Label2}}) {
      if (!isNumber(edit)) return refuse(TabSheet1, edit, label, number);
      const int tenths = EditedValue(edit);
      if (tenths < jqMinPaperSide || tenths > jqMaxPaperSide)
        return refuse(TabSheet1, edit, label, side);
    }
  }
  for (auto [edit, label] : {std::pair{E3, Label3}, std::pair{E4, Label4}, std::pair{E5, Label5},
                             std::pair{E6, Label6}}) {
    if (!isNumber(edit)) return refuse(TabSheet2, edit, label, number);
  }
  if (!isNumber(E7)) return refuse(TabSheet3, E7, Label8, number);
  if (!jqWholeNumberIn(Edit1, 0, std::numeric_limits<int>::max()))
    return refuse(TabSheet3, Edit1, Label7, QStringLiteral("целым числом не меньше 0"));
  const int columns = StrToInt(Edit1->text().trimmed());
  // What the paper holds: margins inside it, a pixel of printable width per column and a gap
  // that leaves every column a pixel. Huge counts would cost the design surface minutes.
  const QSize paper = ChosenPaperPixels();
  const auto pixels = [this](const QLineEdit* edit) { return EditedValue(edit); };
  const struct {
    QLineEdit* edit;
    QLabel* label;
    int high;
  } margins[] = {{E3, Label3, paper.width() - 1},
                 {E5, Label5, paper.width() - 1 - pixels(E3)},
                 {E4, Label4, paper.height() - 1},
                 {E6, Label6, paper.height() - 1 - pixels(E4)}};
  for (const auto& m : margins) {
    if (pixels(m.edit) > std::max(0, m.high))
      return refuse(TabSheet2, m.edit, m.label, upTo(jqPixelsToMmText(std::max(0, m.high))));
  }
  int printable = paper.width();
  if (!CB5->isChecked()) {
    // A margin of 0 is the printer's unprintable edge.
    const int left = pixels(E3), right = pixels(E5);
    printable -= (left != 0 ? left : shownOffset_) + (right != 0 ? right : shownOffset_);
  }
  printable = std::max(1, printable);
  if (columns > printable) {
    return refuse(TabSheet3, Edit1, Label7,
                  QStringLiteral("целым числом от 0 до %1").arg(printable));
  }
  const int n = std::max(1, columns);
  const int gap = n > 1 ? (printable - n) / (n - 1) : printable;
  if (pixels(E7) > gap) return refuse(TabSheet3, E7, Label8, upTo(jqPixelsToMmText(gap)));
  return true;
}

void TjqPgoptForm::ApplyToPage(TjqPage& page, bool& unlimitedHeight) {
  page.PrintToPrevPage = CB1->isChecked();
  page.WithinMargins = !CB5->isChecked();
  unlimitedHeight = CB2->isChecked();
  const quint8 orientation = RB1->isChecked() ? 0 : 1;
  // The paper as it was (also one this printer does not list) until the user changes it.
  const bool samePaper = SamePaper();
  const int code = samePaper ? shownPaper_ : ChosenPaperCode();
  int width = 0, height = 0;
  if (code == jqCustomPaper) {
    width = EditedValue(E1);
    height = EditedValue(E2);
  } else if (samePaper) {
    width = page.PaperWidth;
    height = page.PaperHeight;
  }
  page.PageMargins.Left = EditedValue(E3);
  page.PageMargins.Top = EditedValue(E4);
  page.PageMargins.Right = EditedValue(E5);
  page.PageMargins.Bottom = EditedValue(E6);
  page.ColumnGap = EditedValue(E7);
  page.ColumnCount = StrToInt(Edit1->text().trimmed());
  int bin = page.PaperBin;
  const int binIndex = BinList->currentRow();
  if (jqGlobalPrinter && binIndex != shownBinRow_ && binIndex >= 0 &&
      binIndex < jqGlobalPrinter->BinCount) {
    bin = jqGlobalPrinter->BinCodes[size_t(binIndex)];
  }
  // Paper, orientation and source as they were stay as the page holds them: applying them
  // again would let the printer round a custom size or replace a paper it lacks.
  if (!samePaper || orientation != page.PaperOrientation || bin != page.PaperBin) {
    page.ChangePaper(code, width, height, bin, orientation);
  }
  // The printer's real edges may differ from the dialog's estimate.
  page.BoundLayout();
}

}  // namespace quarnel
