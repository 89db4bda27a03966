#include "designer/insp_form.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <algorithm>

#include "designer/color_selector.h"
#include "designer/speed_button.h"
#include "engine/model/globals.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/script/parser.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

namespace {

struct NamedColor {
  const char* name;
  quint32 value;
};

const NamedColor kColors[jqInspColorCount] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clTransparent", 0x1FFFFFFF},
    {"clScrollBar", 0xFF000000},
    {"clBackground", 0xFF000001},
    {"clActiveCaption", 0xFF000002},
    {"clInactiveCaption", 0xFF000003},
    {"clMenu", 0xFF000004},
    {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006},
    {"clMenuText", 0xFF000007},
    {"clWindowText", 0xFF000008},
    {"clCaptionText", 0xFF000009},
    {"clActiveBorder", 0xFF00000A},
    {"clInactiveBorder", 0xFF00000B},
    {"clAppWorkSpace", 0xFF00000C},
    {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E},
    {"clBtnFace", 0xFF00000F},
    {"clBtnShadow", 0xFF000010},
    {"clGrayText", 0xFF000011},
    {"clBtnText", 0xFF000012},
    {"clInactiveCaptionText", 0xFF000013},
    {"clBtnHighlight", 0xFF000014},
    {"cl3DDkShadow", 0xFF000015},
    {"cl3DLight", 0xFF000016},
    {"clInfoText", 0xFF000017},
    {"clInfoBk", 0xFF000018},
};

bool HasArray(const Variant& v) { return VarIsArray(v); }

// Element i counted from the array's low bound.
Variant ArrayItem(const Variant& v, int i) { return v[VarArrayLowBound(v, 1) + i]; }
int ArrayCount(const Variant& v) { return VarArrayHighBound(v, 1) - VarArrayLowBound(v, 1) + 1; }

constexpr int kCaptionHeight = 14;

}  // namespace

QString jqInspColorName(int index) { return QLatin1String(kColors[index].name); }
TColor jqInspColorValue(int index) { return TColor(qint32(kColors[index].value)); }
int jqInspColorIndex(TColor value) {
  for (int i = 0; i < jqInspColorCount; ++i)
    if (quint32(value) == kColors[i].value) return i;
  return -1;
}

TProp::TProp(const Variant& initial, quint16 kindBits, const TStrings* choiceNames,
             const Variant& choiceValues, TjqEditorHook editorMethod)
    : KindBits(kindBits),
      EditorMethod(std::move(editorMethod)),
      ChoiceNames(choiceNames),
      ChoiceValues(choiceValues) {
  SetValue(initial);
}

void TProp::SetValue(const Variant& value) {
  QString text = VarToStr(value);
  if (text.isEmpty()) {
    ValueText = text;
    return;
  }
  if (KindBits & jqpkFloat) {
    text = FloatToStrF(jqStrToFloat(text), TFloatFormat::ffFixed, 4, 2);
  } else if (KindBits & jqpkBoolean) {
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
      text = QStringLiteral("True");
    else if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
      text = QStringLiteral("False");
    else
      text = StrToInt(text) != 0 ? QStringLiteral("True") : QStringLiteral("False");
  } else if (KindBits & jqpkColor) {
    const int n = StrToInt(text);
    const int named = jqInspColorIndex(TColor(n));
    text = named >= 0
               ? jqInspColorName(named)
               : QLatin1Char('$') +
                     QString::number(quint32(n), 16).toUpper().rightJustified(6, QLatin1Char('0'));
  } else if ((KindBits & jqpkEnum) && HasArray(ChoiceValues)) {
    const int n = StrToInt(text);
    const int count = ArrayCount(ChoiceValues);
    for (int i = 0; i < count; ++i)
      if (ChoiceNames && i < ChoiceNames->Count() && ArrayItem(ChoiceValues, i) == Variant(n))
        text = ChoiceNames->Strings(i);
  }
  ValueText = text;
}

Variant TProp::GetValue() const {
  if ((KindBits & jqpkString) || ((KindBits & jqpkEnum) && !HasArray(ChoiceValues)))
    return Variant(ValueText);
  if (KindBits & jqpkInteger) return Variant(StrToInt(ValueText));
  if (KindBits & jqpkFloat) return Variant(jqStrToFloat(ValueText));
  if (KindBits & jqpkBoolean) {
    const QString up = ValueText.toUpper();
    return Variant(!(up == QLatin1String("FALSE") || up == QLatin1String("0") || up.isEmpty()));
  }
  if (KindBits & jqpkColor) {
    for (int i = 0; i < jqInspColorCount; ++i)
      if (ValueText.compare(jqInspColorName(i), Qt::CaseInsensitive) == 0)
        return Variant(int(jqInspColorValue(i)));
    return Variant(StrToInt(ValueText));
  }
  if (KindBits & jqpkEnum) {
    const int i = ChoiceNames ? ChoiceNames->IndexOf(ValueText) : -1;
    if (i >= 0 && i < ArrayCount(ChoiceValues)) return ArrayItem(ChoiceValues, i);
    return Variant(StrToInt(ValueText));
  }
  return Variant::Null();
}

TInspPanel::TInspPanel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
}

namespace {

// The grid surface: copies the back buffer, input goes to the form's event filter.
class TInspPaintBox : public QWidget {
 public:
  TInspPaintBox(QWidget* parent, TSurfaceBuffer& buffer) : QWidget(parent), buffer_(buffer) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  std::function<void()> OnPaint;

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (OnPaint) OnPaint();
    QPainter p(this);
    buffer_.PaintOn(p, event->region());
  }

 private:
  TSurfaceBuffer& buffer_;
};

// The object box: the open list shows the names; the closed box shows the text the form gives.
class TInspObjectBox : public QComboBox {
 public:
  explicit TInspObjectBox(QWidget* parent) : QComboBox(parent) {}
  std::function<QString()> ShownText;

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (ShownText) option.currentText = ShownText();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
  }
};

}  // namespace

TjqInspForm::TjqInspForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  SetName(QStringLiteral("jqInspForm"));
  SetCaption(jqLoadStr(53059));
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  setFont(font);
  // Wide enough for the longest property names (BottomMargin) beside their values.
  resize(180, 300);

  CaptionStrip = new QWidget(this);
  CaptionStrip->setObjectName(QStringLiteral("CaptionStrip"));
  CaptionStrip->installEventFilter(this);
  auto* objectBox = new TInspObjectBox(this);
  objectBox->ShownText = [this] { return ObjectBoxText(); };
  CB1 = objectBox;
  CB1->setObjectName(QStringLiteral("CB1"));
  CB1->installEventFilter(this);
  // Whatever changes the box's items, the form's record of them no longer holds.
  QAbstractItemModel* boxModel = CB1->model();
  const auto itemsChanged = [this] { boxHoldsSorted_ = false; };
  connect(boxModel, &QAbstractItemModel::rowsInserted, this, itemsChanged);
  connect(boxModel, &QAbstractItemModel::rowsRemoved, this, itemsChanged);
  connect(boxModel, &QAbstractItemModel::rowsMoved, this, itemsChanged);
  connect(boxModel, &QAbstractItemModel::dataChanged, this, itemsChanged);
  connect(boxModel, &QAbstractItemModel::modelReset, this, itemsChanged);
  connect(boxModel, &QAbstractItemModel::layoutChanged, this, itemsChanged);
  connect(CB1, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
    if (listBusy_ || i < 0) return;
    const QString name = CB1->itemText(i);
    try {
      if (OnPickObject) OnPickObject(name);
    } catch (const std::exception& e) {
      UiService().MessageBox(QString::fromUtf8(e.what()), QString(), 0);
    }
    Edit1->setFocus();
  });
  Box = new QScrollArea(this);
  Box->setObjectName(QStringLiteral("Box"));
  Box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Box->setFrameShape(QFrame::NoFrame);
  RowPanel = new TInspPanel(nullptr);
  Box->setWidget(RowPanel);
  Box->setWidgetResizable(false);
  // The rows follow the viewport's width: a scroll bar that comes or goes moves the buttons.
  Box->viewport()->installEventFilter(this);
  auto* paintBox = new TInspPaintBox(RowPanel, BackBuffer);
  paintBox->OnPaint = [this] { PaintGrid(); };
  PaintBox1 = paintBox;
  PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  PaintBox1->installEventFilter(this);
  Edit1 = new QLineEdit(RowPanel);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setFrame(false);
  Edit1->hide();
  Edit1->installEventFilter(this);
  auto makePanel = [this](const QString& name, TjqSpeedButton*& button, bool drop) {
    auto* panel = new QWidget(RowPanel);
    panel->setObjectName(name);
    panel->hide();
    button = new TjqSpeedButton(this, panel);
    button->SetFlat(true);
    button->SetMargin(1);
    button->SetGrayedInactive(false);
    button->SetCaption(drop ? QStringLiteral("v") : QStringLiteral("..."));
    return panel;
  };
  EditPanel = makePanel(QStringLiteral("EditPanel"), EditBtn, false);
  ComboPanel = makePanel(QStringLiteral("ComboPanel"), ComboBtn, true);
  EditBtn->OnClick = [this](TObject*) { EditBtnClick(); };
  ComboBtn->OnClick = [this](TObject*) { ComboBtnClick(); };

  NameAliases = std::make_unique<TjqVariables>();
  LoadNameAliases();
  LineHeight = QFontMetrics(font).height() + 3;
  Box->verticalScrollBar()->setSingleStep(LineHeight);
  Box->verticalScrollBar()->setTracking(true);
  PopupList = new TjqPopupListBox(this, this);
  PopupList->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  // A click, a double click or Enter on any entry takes it, the entry already current included.
  connect(PopupList->List, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    PopupList->List->setCurrentItem(item);
    PopupItemClick();
  });
  connect(PopupList->List, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    PopupList->List->setCurrentItem(item);
    PopupItemClick();
  });
  UnfoldedHeight = height();
  OnDeactivate = [this](TObject*) { Deactivated(); };
  OnActivate = [this](TObject*) {
    if (Edit1->isEnabled() && Edit1->isVisible()) Edit1->setFocus();
  };
  Layout();
}

TjqInspForm::~TjqInspForm() {
  // The event filter must not see rows that are gone.
  PaintBox1->removeEventFilter(this);
  Box->viewport()->removeEventFilter(this);
  Edit1->removeEventFilter(this);
  CB1->removeEventFilter(this);
  CaptionStrip->removeEventFilter(this);
}

void TjqInspForm::ClearRows() { RowList.clear(); }

void TjqInspForm::AddPropertyRow(const QString& name, const Variant& value,
                                 TjqEditorHook editorMethod, const TStrings* choiceNames,
                                 const Variant& choiceValues, quint16 kindBits) {
  RowList.emplace_back(name, std::make_unique<TProp>(value, kindBits, choiceNames, choiceValues,
                                                     std::move(editorMethod)));
}

Variant TjqInspForm::GetRowValue(int index) const { return RowList.at(index).second->GetValue(); }

TProp* TjqInspForm::CurrentProp() const {
  if (SelectedRow < 0 || SelectedRow >= RowCount()) return nullptr;
  return RowList[SelectedRow].second.get();
}

QString TjqInspForm::RowText(int index) const {
  if (index < 0 || index >= RowCount() || !RowList[index].second) return {};
  return RowList[index].second->ValueText;
}

QString TjqInspForm::RowName(int index) const {
  return index >= 0 && index < RowCount() ? RowList[index].first : QString();
}

QString TjqInspForm::ShownName(int index) const {
  const QString name = RowName(index);
  if (jqLocale()->LocalizedPropNames) {
    if (const Variant* alias = NameAliases->FindVariable(name)) {
      const QString text = VarToStr(*alias);
      if (!text.isEmpty()) return text;
    }
  }
  return name;
}

void TjqInspForm::LoadNameAliases() {
  NameAliases->Clear();
  for (int id = 58001; id <= 65535; ++id) {
    const QString entry = jqLoadStr(id);
    if (entry.isEmpty()) break;
    const int eq = entry.indexOf(QLatin1Char('='));
    if (eq < 0 || eq == entry.size() - 1) continue;
    NameAliases->SetVariable(entry.left(eq), entry.mid(eq + 1, 255));
  }
}

int TjqInspForm::InspClientHeight() const { return height() - kCaptionHeight; }

bool TjqInspForm::Folded() const { return InspClientHeight() < 20; }

void TjqInspForm::Layout() {
  CaptionStrip->setGeometry(0, 0, width(), kCaptionHeight);
  CB1->setGeometry(0, kCaptionHeight + 2, width(), 21);
  const int boxTop = kCaptionHeight + 28;
  Box->setGeometry(0, boxTop, width(), std::max(0, InspClientHeight() - 21 - 7));
  SizeRowPanel();
  PlaceSelected();
}

void TjqInspForm::SizeRowPanel() {
  const int w = Box->viewport()->width();
  RowPanel->resize(w, std::max(1, RowCount() * LineHeight));
  PaintBox1->setGeometry(0, 0, RowPanel->width(), RowPanel->height());
  PaintWidth = PaintBox1->width();
}

void TjqInspForm::resizeEvent(QResizeEvent* event) {
  TForm::resizeEvent(event);
  Layout();
}

void TjqInspForm::showEvent(QShowEvent* event) {
  TForm::showEvent(event);
  if (Folded()) CB1->hide();
}

void TjqInspForm::changeEvent(QEvent* event) {
  TForm::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && !isActiveWindow() && !PopupList->isVisible())
    Deactivated();
}

void TjqInspForm::Deactivated() {
  PopupList->hide();
  TProp* p = CurrentProp();
  if (p && Edit1->isModified() &&
      !(p->KindBits & (jqpkBoolean | jqpkColor | jqpkEnum | jqpkEditor)))
    CommitText(Edit1->text());
}

void TjqInspForm::PlaceSelected() {
  TProp* p = CurrentProp();
  if (!p) return;
  const int y = SelectedRow * LineHeight + 1;
  int narrow = 0;
  // With both buttons the drop-down stands at the right, the editor button left of it.
  int left = PaintWidth - 14;
  for (QWidget* panel : {ComboPanel, EditPanel}) {
    if (panel->isHidden()) continue;
    panel->setGeometry(left, y, 14, LineHeight - 2);
    panel->findChild<TjqSpeedButton*>()->SetBounds(0, 0, 14, LineHeight - 2);
    left -= 15;
    narrow += 15;
  }
  Edit1->setGeometry(SplitX + 2, y, std::max(0, PaintWidth - SplitX - 2 - narrow), LineHeight - 2);
}

void TjqInspForm::SelectRow(int index) {
  if (Committing) return;
  if (index > RowCount() - 1) index = RowCount() - 1;
  Edit1->setVisible(RowCount() > 0 && !Frozen);
  if (RowCount() == 0) return;
  if (index < 0) index = 0;
  if (SelectedRow >= 0 && SelectedRow < RowCount() && Edit1->isModified()) {
    CommitText(Edit1->text());
    if (index > RowCount() - 1) index = RowCount() - 1;
  }
  SelectedRow = index;
  TProp* p = CurrentProp();
  EditPanel->setVisible(bool(p->EditorMethod) && !Frozen);
  ComboPanel->setVisible((p->KindBits & (jqpkBoolean | jqpkColor | jqpkEnum)) && !Frozen);
  PopupList->hide();
  Edit1->setReadOnly((p->KindBits & jqpkEditor) && !(p->KindBits & jqpkString));
  PlaceSelected();
  // Setting the same text again lays the box out anew for nothing; it would only clear an
  // undo history, so it is skipped only when there is none.
  if (Edit1->isUndoAvailable() || Edit1->text() != p->ValueText) Edit1->setText(p->ValueText);
  Edit1->selectAll();
  Edit1->setModified(false);
  // Keep the row in view.
  QScrollBar* bar = Box->verticalScrollBar();
  const int top = index * LineHeight, bottom = top + LineHeight;
  const int visible = Box->viewport()->height();
  if (bottom > bar->value() + visible) bar->setValue(bottom - visible);
  if (top < bar->value()) bar->setValue(top);
  LastRowName = RowList[index].first;
  PaintBox1->update();
}

void TjqInspForm::CommitText(const QString& text) {
  if (Frozen) return;
  TProp* p = CurrentProp();
  if (!p) return;
  if (!(RowList[SelectedRow].first == QLatin1String("Name") && text.isEmpty())) p->ValueText = text;
  // The text is taken: reselecting the row must not commit it again.
  Edit1->setModified(false);
  int index = SelectedRow;
  Committing = true;
  struct Finally {
    TjqInspForm* form;
    int& index;
    ~Finally() {
      if (index >= form->RowCount()) index = 0;
      form->Committing = false;
      form->SelectRow(index);
    }
  } finally{this, index};
  if (OnValueChanged) OnValueChanged(index);
}

void TjqInspForm::RowsChanged() {
  SelectedRow = -1;
  LayoutBusy = true;
  SizeRowPanel();
  LayoutBusy = false;
  FitNameColumn();
  int row = 0;
  for (int i = 0; i < RowCount(); ++i)
    if (RowList[i].first == LastRowName) row = i;
  Edit1->setModified(false);
  SelectRow(row);
  if (Frozen) {
    CB1->setCurrentIndex(-1);
  } else if (CB1->currentText() != ListedName || CB1->currentIndex() < 0) {
    FillObjectList();
    CB1->setCurrentIndex(ListedIndex());
  }
  // Taken now: the object may be gone before the box is painted again.
  listedClass_ = ListedObject ? ListedObject->ClassName() : QString();
  CB1->update();
  PaintBox1->update();
}

void TjqInspForm::FitNameColumn() {
  if (SplitMoved || RowCount() == 0) return;
  TBitmap measure(1, 1, pf24bit);
  TCanvas& canvas = measure.Canvas();
  SetGridFont(canvas);
  int widest = 0;
  for (int i = 0; i < RowCount(); ++i) widest = std::max(widest, canvas.TextWidth(ShownName(i)));
  // Names are drawn from 5 and clipped 2 before the split; the values keep 60 pixels.
  SplitX = std::max(SplitX, std::min(widest + 7, PaintWidth - 60));
}

QString TjqInspForm::ObjectBoxText() const {
  if (CB1->currentIndex() < 0) return {};
  return CB1->currentText() + QStringLiteral(": ") + listedClass_;
}

void TjqInspForm::FillObjectList() {
  listBusy_ = true;
  TStringList list;
  QStringList given;
  const bool listed = !(givenListed_ && OnSameObjects && OnSameObjects(givenNames_));
  if (listed) {
    if (OnListObjects) OnListObjects(list);
    given = list.ToStringList();
  }
  // The same names as last time sort the same.
  if (listed && given != givenNames_) {
    // In the order and with the duplicates left out as a sorted list takes them, sorted once
    // instead of inserted one by one: of equal names the first given stays.
    std::vector<int> order(size_t(list.Count()));
    for (int i = 0; i < list.Count(); ++i) order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&list](int a, int b) { return list.CompareStrings(list[a], list[b]) < 0; });
    sortedNames_.clear();
    sortedNames_.reserve(list.Count());
    for (size_t k = 0; k < order.size(); ++k)
      if (k == 0 || list.CompareStrings(list[order[k - 1]], list[order[k]]) != 0)
        sortedNames_ << list[order[k]];
    givenNames_ = given;
    boxHoldsSorted_ = false;
  }
  givenListed_ = true;
  const QStringList& names = sortedNames_;
  // The box is filled again only when the names changed: refilling it item by item is slow,
  // and so is reading its items back.
  bool same = boxHoldsSorted_;
  if (!same) {
    same = CB1->count() == names.size();
    for (int i = 0; same && i < names.size(); ++i) same = CB1->itemText(i) == names[i];
  }
  if (!same) {
    CB1->clear();
    CB1->addItems(names);
  }
  boxHoldsSorted_ = true;
  listBusy_ = false;
}

int TjqInspForm::ListedIndex() const {
  if (!boxHoldsSorted_) return CB1->findText(ListedName);
  // The first item of exactly that text, as the box finds it.
  const qsizetype i = sortedNames_.indexOf(ListedName);
  return i < 0 ? -1 : int(i);
}

void TjqInspForm::PaintRow(TCanvas& canvas, int index, bool selected) {
  const int top = index * LineHeight;
  const int bottom = top + LineHeight - 1;
  canvas.Font().SetColor(clBlack);
  canvas.Brush().SetStyle(bsClear);
  canvas.TextRect(TRect(5, top, SplitX - 2, top + LineHeight), 5, top + 1, ShownName(index));
  auto line = [&canvas](TColor color, int x1, int y1, int x2, int y2) {
    canvas.Pen().SetColor(color);
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
  };
  if (!selected) {
    line(clBtnShadow, 0, bottom, PaintWidth, bottom);
    line(clBtnShadow, SplitX - 1, top, SplitX - 1, bottom);
    line(clBtnHighlight, SplitX, top, SplitX, bottom);
    canvas.Font().SetColor(clNavy);
    // As TextOut draws it, without measuring the text for a pen position nothing uses.
    canvas.ExtTextOut(SplitX + 2, top + 1, 0, nullptr, RowText(index));
  } else {
    line(clBtnShadow, 0, top - 2, PaintWidth, top - 2);
    line(clBlack, 0, top - 1, PaintWidth, top - 1);
    line(clBlack, 0, top - 1, 0, bottom + 1);
    line(clBtnHighlight, 1, bottom, PaintWidth, bottom);
    line(clBtnHighlight, SplitX + 2, top, PaintWidth, top);
    line(clBtnShadow, SplitX - 1, top, SplitX - 1, bottom);
    line(clBtnHighlight, SplitX, top, SplitX, bottom);
    line(clBtnHighlight, SplitX + 1, top, SplitX + 1, bottom);
  }
}

void TjqInspForm::SetGridFont(TCanvas& canvas) {
  canvas.Font().SetName(QStringLiteral("MS Sans Serif"));
  canvas.Font().SetSize(8);
  canvas.Font().SetStyle({});
}

void TjqInspForm::PaintGrid() {
  if (LayoutBusy) return;
  BackBuffer.SetSize(std::max(1, PaintBox1->width()), std::max(1, PaintBox1->height()));
  TCanvas& canvas = BackBuffer.Canvas();
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(clBtnFace);
  canvas.FillRect(TRect(0, 0, BackBuffer.Width(), BackBuffer.Height()));
  if (Frozen) return;
  SetGridFont(canvas);
  for (int i = 0; i < RowCount(); ++i)
    if (i != SelectedRow) PaintRow(canvas, i, false);
  if (SelectedRow >= 0 && SelectedRow < RowCount()) PaintRow(canvas, SelectedRow, true);
}

void TjqInspForm::EditKeyDown(QKeyEvent* event) {
  TProp* p = CurrentProp();
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (p && (p->KindBits & jqpkEditor))
        EditBtnClick();
      else if (Edit1->isModified())
        CommitText(Edit1->text());
      Edit1->selectAll();
      event->accept();
      return;
    case Qt::Key_Escape:
      Edit1->undo();
      Edit1->setModified(false);
      event->accept();
      return;
    case Qt::Key_Up:
      if (SelectedRow > 0) SelectRow(SelectedRow - 1);
      event->accept();
      return;
    case Qt::Key_Down:
      if (SelectedRow < RowCount() - 1) SelectRow(SelectedRow + 1);
      event->accept();
      return;
    default:
      event->ignore();
  }
}

void TjqInspForm::CommitCurrentValue() {
  TProp* p = CurrentProp();
  Edit1->setText(p->ValueText);
  Edit1->setModified(false);
  CommitText(p->ValueText);
  Edit1->selectAll();
}

void TjqInspForm::EditDoubleClick() {
  TProp* p = CurrentProp();
  if (!p || Frozen) return;
  if (p->KindBits & jqpkEditor) {
    EditBtnClick();
  } else if (p->KindBits & jqpkColor) {
    TColor color = TColor(p->GetValue().AsInteger());
    if (UiService().ColorDialog(color, false)) {
      p->SetValue(Variant(int(color)));
      CommitCurrentValue();
    }
  } else if (p->KindBits & jqpkBoolean) {
    p->SetValue(Variant(!p->GetValue().AsBoolean()));
    CommitCurrentValue();
  } else if (p->KindBits & jqpkEnum) {
    if (!HasArray(p->ChoiceValues)) {
      const int n = p->ChoiceNames ? p->ChoiceNames->Count() : 0;
      if (n == 0) return;
      const int i = p->ChoiceNames->IndexOf(p->ValueText);
      p->ValueText = p->ChoiceNames->Strings(i < 0 || i + 1 >= n ? 0 : i + 1);
    } else {
      const int n = ArrayCount(p->ChoiceValues);
      if (n == 0) return;
      int next = 0;
      const Variant current = p->GetValue();
      for (int i = 0; i < n; ++i)
        if (ArrayItem(p->ChoiceValues, i) == current) next = i + 1 >= n ? 0 : i + 1;
      p->SetValue(ArrayItem(p->ChoiceValues, next));
    }
    CommitCurrentValue();
  }
}

void TjqInspForm::EditBtnClick() {
  TProp* p = CurrentProp();
  if (!p || Frozen || !p->EditorMethod) return;
  TjqEditorHook method = p->EditorMethod;  // the editor refills the rows
  method(ListedObject);
  Edit1->selectAll();
}

void TjqInspForm::ComboBtnClick() {
  if (PopupList->isVisible()) {
    PopupList->hide();
    Edit1->setFocus();
    return;
  }
  TProp* p = CurrentProp();
  if (!p || Frozen) return;
  QListWidget* list = PopupList->List;
  list->clear();
  list->setSortingEnabled(false);
  if (p->KindBits & jqpkBoolean) {
    list->addItems({QStringLiteral("False"), QStringLiteral("True")});
  } else if (p->KindBits & jqpkColor) {
    for (int i = 0; i < jqInspColorCount; ++i) list->addItem(jqInspColorName(i));
  } else if ((p->KindBits & jqpkEnum) && p->ChoiceNames) {
    for (int i = 0; i < p->ChoiceNames->Count(); ++i) list->addItem(p->ChoiceNames->Strings(i));
  }
  const int count = list->count();
  if (count == 0) return;
  const QList<QListWidgetItem*> found = list->findItems(Edit1->text(), Qt::MatchExactly);
  // The value's entry, else the first, is current: Enter takes it.
  list->setCurrentItem(found.isEmpty() ? list->item(0) : found.first());
  const QFontMetrics fm(list->font());
  int width = 0;
  for (int i = 0; i < count; ++i)
    width = std::max(width, fm.horizontalAdvance(list->item(i)->text()));
  width += 8;
  int shown = count;
  if (count >= 9) {
    width += 16;
    shown = 8;
  }
  int x;
  if (width < PaintWidth - SplitX) {
    x = SplitX + 1;
    width = PaintWidth - SplitX + 1;
  } else {
    x = PaintWidth - width + 2;
  }
  QPoint screen = mapToGlobal(QPoint(x, 0));
  const int top = Edit1->mapToGlobal(QPoint(0, Edit1->height())).y();
  // Every entry of a short list is shown whole, one entry included: no scroll bar, each row as
  // tall as the list draws it.
  list->ensurePolished();
  const int itemHeight = std::max(list->sizeHintForRow(0), 11);
  list->setVerticalScrollBarPolicy(count >= 9 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const int height = shown * (itemHeight + 1) + 2;
  PopupList->move(std::max(0, screen.x()), std::max(0, top));
  PopupList->SetClientSize(width, height);
  list->setGeometry(0, 0, width, height);
  PopupList->show();
  // Keys go to the list, not to the window around it (where Enter would only close it).
  list->setFocus();
}

void TjqInspForm::PopupItemClick() {
  QListWidgetItem* item = PopupList->List->currentItem();
  // A double click also activates: the entry is taken once.
  if (!item || !PopupList->isVisible()) return;
  Edit1->setText(item->text());
  PopupList->hide();
  Edit1->setFocus();
  CommitText(item->text());
}

void TjqInspForm::GridMouseDown(QMouseEvent* event) {
  if (Frozen) return;
  if (PaintBox1->cursor().shape() == Qt::SplitHCursor) {
    SplitterDrag = true;
    return;
  }
  SelectRow(int(event->position().y()) / LineHeight);
  Edit1->setFocus();
  LastClickTicks = QDateTime::currentMSecsSinceEpoch();
}

void TjqInspForm::GridMouseMove(QMouseEvent* event) {
  if (Frozen) return;
  const int x = int(event->position().x());
  if (SplitterDrag) {
    if (x > 5) {
      SplitX = x;
      SplitMoved = true;
      Layout();
      PaintBox1->update();
    }
    return;
  }
  PaintBox1->setCursor(std::abs(x - SplitX) < 2 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void TjqInspForm::ToggleFold() {
  if (height() > 30) {
    resize(width(), kCaptionHeight);
    CB1->hide();
  } else {
    Unfold();
  }
  if (OnFoldChanged) OnFoldChanged(this);
}

void TjqInspForm::Unfold() {
  resize(width(), UnfoldedHeight);
  CB1->show();
  RowsChanged();
  Edit1->setModified(false);
}

void TjqInspForm::ShowUnfolded() {
  show();
  if (InspClientHeight() < 20) {
    Unfold();
    if (OnFoldChanged) OnFoldChanged(this);
  }
}

bool TjqInspForm::eventFilter(QObject* watched, QEvent* event) {
  try {
    if (watched == Box->viewport() && event->type() == QEvent::Resize && !LayoutBusy &&
        PaintWidth != Box->viewport()->width()) {
      SizeRowPanel();
      PlaceSelected();
      PaintBox1->update();
      return false;
    }
    if (watched == Edit1) {
      if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        EditKeyDown(key);
        if (key->isAccepted()) return true;
        // A key the row leaves goes to the window's key preview before the edit box.
        key->accept();
        if (TForm::eventFilter(watched, event)) return true;
        key->ignore();
        return false;
      }
      if (event->type() == QEvent::MouseButtonDblClick) {
        EditDoubleClick();
        return true;
      }
      if (event->type() == QEvent::MouseButtonPress &&
          QDateTime::currentMSecsSinceEpoch() - LastClickTicks <
              QApplication::doubleClickInterval()) {
        LastClickTicks = 0;
        EditDoubleClick();
        return true;
      }
    } else if (watched == PaintBox1) {
      if (event->type() == QEvent::MouseButtonPress) {
        GridMouseDown(static_cast<QMouseEvent*>(event));
        return true;
      }
      if (event->type() == QEvent::MouseMove) {
        GridMouseMove(static_cast<QMouseEvent*>(event));
        return true;
      }
      if (event->type() == QEvent::MouseButtonRelease) {
        SplitterDrag = false;
        return true;
      }
    } else if (watched == CaptionStrip) {
      if (event->type() == QEvent::MouseButtonDblClick) {
        ToggleFold();
        return true;
      }
    } else if (watched == CB1 && event->type() == QEvent::MouseButtonPress && !Frozen) {
      // Opening the list refills it and keeps the shown item.
      const QString shown = CB1->currentText();
      FillObjectList();
      CB1->setCurrentIndex(CB1->findText(shown));
    }
  } catch (const std::exception& e) {
    UiService().MessageBox(QString::fromUtf8(e.what()), QString(), 0);
    return true;
  }
  return TForm::eventFilter(watched, event);
}

}  // namespace quarnel
