#include "components/combo_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>

#include "components/edit_glyphs.h"

namespace quarnel {

namespace {

constexpr int kDefaultButtonWidth = 21;

QRect ScreenRect() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
}

int VerticalScrollBarWidth() {
  return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

}  // namespace

TShortCut ShortCutOf(quint16 key, TShiftState shift) {
  TShortCut result = key;
  if (shift & ssShift) result |= scShift;
  if (shift & ssCtrl) result |= scCtrl;
  if (shift & ssAlt) result |= scAlt;
  return result;
}

std::unique_ptr<TBitmap> EllipsisGlyph(int buttonWidth) {
  const int width = std::max(1, buttonWidth - 6);
  auto bitmap = std::make_unique<TBitmap>(width, 4);
  TCanvas& c = bitmap->Canvas();
  c.Brush().SetColor(clWhite);
  c.FillRect(TRect(0, 0, width, 4));
  const int gap = std::clamp((width - 6) / 2, 1, 3);
  const int x = (width - 6 - 2 * gap) / 2;
  c.Brush().SetColor(clBlack);
  for (int left : {x, x + gap + 2, x + 2 * gap + 4}) c.FillRect(TRect(left, 1, left + 2, 3));
  bitmap->SetMonochrome(true);
  return bitmap;
}

const TBitmap& ComboArrowGlyph() { return *KzResourceBitmap(QStringLiteral("COMBOARROW")); }

// ---- the button

TEditButton::TEditButton(TComponent* owner, QWidget* parent) : TKzSpeedButton(owner, parent) {}

void TEditButton::Paint(TCanvas& canvas) {
  TKzSpeedButton::Paint(canvas);
  if (State() == bsDown || Down()) return;
  const TPenData saved = canvas.Pen().Data();
  canvas.Pen().SetColor(clBtnFace);
  canvas.MoveTo(0, 0);
  canvas.LineTo(0, Height());
  canvas.Pen().SetColor(clBtnHighlight);
  canvas.MoveTo(1, 1);
  canvas.LineTo(1, Height() - 2);
  canvas.Pen().SetData(saved);
}

void TEditButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && OnPress) OnPress();
  TKzSpeedButton::MouseDown(button, shift, x, y);
}

void TEditButton::Click() {
  // The press closed the popup: its click must not open it again.
  if (swallowClick_) {
    swallowClick_ = false;
    return;
  }
  TKzSpeedButton::Click();
}

// ---- popup window

TPopupWindow::TPopupWindow(QWidget* editor) : TCustomControl(nullptr, editor) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                 Qt::WindowStaysOnTopHint);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  QWidget::setVisible(false);
}

void TPopupWindow::FinishPopup(bool accept) {
  if (OnCloseUp) OnCloseUp(this, accept);
}

void TPopupWindow::ShowAt(TPoint screenPoint) {
  move(screenPoint);
  show();
  raise();
}

void TPopupWindow::HidePopup() { hide(); }

void TPopupWindow::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  if (button == mbLeft) FinishPopup(ClientRect().Contains(TPoint(x, y)));
}

// ---- combo edit

TCustomComboEdit::TCustomComboEdit(TComponent* owner, QWidget* parent)
    : TCustomMaskEdit(owner, parent) {
  core_ = std::make_unique<TEditButtonCore>(
      this, [](QWidget* holder) { return new TEditButton(nullptr, holder); },
      [this] { HandleButtonClick(); });
  holder_ = core_->Holder();
  button_ = static_cast<TEditButton*>(core_->Button());
  core_->Place(QRect(0, 0, kDefaultButtonWidth, 17));
  button_->OnPress = [this] { ButtonPressed(); };
  resize(121, 21);
  PlaceButton();
  creating_ = false;
}

TCustomComboEdit::~TCustomComboEdit() { button_->OnPress = nullptr; }

int TCustomComboEdit::MinimumHeight() const {
  const int line = std::min(QFontMetrics(QApplication::font()).height(), fontMetrics().height());
  return line + 4 * 1 + 1;
}

void TCustomComboEdit::PlaceButton() {
  if (placing_) return;
  placing_ = true;
  const int w = button_->Width();
  core_->Place(QRect(width() - w - 2, 2, w, std::max(0, height() - 4)));
  holder_->setVisible(w > 1);
  FitEditRect();
  placing_ = false;
}

void TCustomComboEdit::FitEditRect() {
  setTextMargins(0, 0, holder_->isVisibleTo(this) ? holder_->width() + 2 : 0, 0);
}

void TCustomComboEdit::resizeEvent(QResizeEvent* event) {
  TCustomMaskEdit::resizeEvent(event);
  if (!creating_ && height() < MinimumHeight()) {
    resize(width(), MinimumHeight());
    return;
  }
  PlaceButton();
}

void TCustomComboEdit::SetButtonWidth(int width) {
  if (width == button_->Width()) return;
  if (creating_) {
    holder_->resize(width, holder_->height());
    button_->SetWidth(width);
  } else {
    if (width >= this->width()) return;
    button_->SetWidth(width);
  }
  PlaceButton();
  RebuildGlyph();
}

void TCustomComboEdit::SetDirectInput(bool value) {
  setReadOnly(!value || readOnly_);
  directInput_ = value;
}

void TCustomComboEdit::SetReadOnly(bool value) {
  if (value == readOnly_) return;
  readOnly_ = value;
  setReadOnly(value || !directInput_);
}

const TBitmap* TCustomComboEdit::DefaultGlyphBitmap(bool& callerFrees) {
  callerFrees = false;
  return nullptr;
}

int TCustomComboEdit::DefaultButtonWidth() {
  switch (glyphKind_) {
    case gkDefault: {
      bool frees = false;
      const TBitmap* glyph = DefaultGlyphBitmap(frees);
      int width = kDefaultButtonWidth;
      if (glyph != nullptr) {
        width = std::max(glyph->Width() / std::max(1, defaultGlyphCount_) + 6, width);
        if (frees) delete glyph;
      }
      return width;
    }
    case gkDropDown:
      return VerticalScrollBarWidth();
    default:
      return kDefaultButtonWidth;
  }
}

void TCustomComboEdit::SetGlyphKind(TGlyphKind value) {
  if (value == glyphKind_) return;
  glyphKind_ = value;
  RebuildGlyph();
  if (value == gkDefault && !button_->GetGlyph().Empty()) {
    SetButtonWidth(std::max(button_->GetGlyph().Width() / defaultGlyphCount_ + 6, ButtonWidth()));
  } else if (value == gkDropDown) {
    SetButtonWidth(VerticalScrollBarWidth());
  }
}

void TCustomComboEdit::RebuildGlyph() {
  switch (glyphKind_) {
    case gkDefault: {
      bool frees = false;
      const TBitmap* glyph = DefaultGlyphBitmap(frees);
      button_->SetGlyph(glyph);
      button_->SetNumGlyphs(defaultGlyphCount_);
      if (frees) delete glyph;
      break;
    }
    case gkDropDown:
      button_->SetGlyph(&ComboArrowGlyph());
      button_->SetNumGlyphs(1);
      break;
    case gkEllipsis: {
      const auto glyph = EllipsisGlyph(ButtonWidth());
      button_->SetGlyph(glyph.get());
      button_->SetNumGlyphs(1);
      break;
    }
    case gkCustom:
      break;
  }
}

void TCustomComboEdit::SetGlyph(const TBitmap* bitmap) {
  button_->SetGlyph(bitmap);
  glyphKind_ = gkCustom;
}

void TCustomComboEdit::SetNumGlyphs(int value) {
  switch (glyphKind_) {
    case gkDropDown:
    case gkEllipsis:
      value = 1;
      break;
    case gkDefault:
      value = defaultGlyphCount_;
      break;
    case gkCustom:
      break;
  }
  button_->SetNumGlyphs(value);
}

void TCustomComboEdit::OpenPopup(bool disableEdit) {
  if (popup_ == nullptr || readOnly_ || popupVisible_) return;
  const QPoint p = mapToGlobal(QPoint(0, 0));
  const QRect screen = ScreenRect();
  const int pw = popup_->width();
  const int ph = popup_->height();
  int y = p.y() + height();
  if (y + ph > screen.height()) y = p.y() - ph;
  int x = 0;
  if (popupAlign_ == epaRight) {
    x = p.x() + width() - pw;
    if (x < 0) x = p.x();
  } else {
    x = p.x();
    if (p.x() + pw > screen.width()) x = p.x() + width() - pw;
  }
  x = std::max(0, x);
  if (x + pw > screen.width()) x = screen.width() - pw;
  LoadPopupValue(EditText().isEmpty() ? Variant::Null() : Variant(Text()));
  if (isEnabled() && isVisible()) setFocus(Qt::OtherFocusReason);
  PlacePopup(TPoint(x, y));
  popupVisible_ = true;
  if (disableEdit) setReadOnly(true);
}

void TCustomComboEdit::ClosePopup(TPopupWindow*, bool accept) {
  if (popup_ == nullptr || !popupVisible_) return;
  struct Closed {
    bool& open;
    ~Closed() { open = false; }
  } closed{popupVisible_};
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  Variant value = ReadPopupValue();
  RemovePopup();
  if (isEnabled() && isVisible()) setFocus(Qt::OtherFocusReason);
  SetDirectInput(directInput_);
  update();
  if (accept && ConfirmPopupValue(value) && EditCanModify()) {
    TakePopupValue(value);
    if (hasFocus()) SelectAll();
  }
}

void TCustomComboEdit::PlacePopup(TPoint screenPoint) {
  if (popup_ != nullptr) popup_->ShowAt(screenPoint);
}

void TCustomComboEdit::RemovePopup() {
  if (popup_ != nullptr) popup_->HidePopup();
}

bool TCustomComboEdit::ConfirmPopupValue(Variant&) { return true; }

void TCustomComboEdit::TakePopupValue(const Variant& value) {
  const QString text = VarToStr(value);
  if (text == Text()) return;
  SetText(text);
  SetModified(true);
  popupVisible_ = popup_ != nullptr && popup_->isVisible();
  Change();
}

void TCustomComboEdit::LoadPopupValue(const Variant& value) {
  if (popup_ != nullptr) popup_->WriteValue(value);
}

Variant TCustomComboEdit::ReadPopupValue() {
  return popup_ != nullptr ? popup_->ReadValue() : Variant(QString());
}

void TCustomComboEdit::Change() {
  if (popupVisible_) {
    PopupValueChanged();
  } else {
    TCustomMaskEdit::Change();
  }
}

void TCustomComboEdit::HandleButtonClick() {
  if (!readOnly_) ButtonAction();
}

void TCustomComboEdit::ButtonAction() {
  if (OnButtonClick) OnButtonClick(this);
  if (popup_ == nullptr) return;
  if (popupVisible_) {
    ClosePopup(popup_, true);
  } else {
    OpenPopup(true);
  }
}

void TCustomComboEdit::ButtonPressed() {
  if (popupVisible_) {
    ClosePopup(popup_, true);
    button_->swallowClick_ = true;
  } else if (focusPolicy() != Qt::NoFocus && isEnabled() && !hasFocus()) {
    setFocus(Qt::MouseFocusReason);
  }
}

void TCustomComboEdit::KeyDown(quint16& key, TShiftState shift) {
  TCustomMaskEdit::KeyDown(key, shift);
  if (key != 0 && ShortCutOf(key, shift) == clickKey_ && ButtonWidth() > 0) {
    GuardEvent([this] { HandleButtonClick(); });
    key = 0;
  }
}

void TCustomComboEdit::KeyPress(QChar& key) {
  TCustomMaskEdit::KeyPress(key);
  if (key != QChar(13) && key != QChar(27)) return;
  if (popupVisible_) {
    const bool accept = key == QChar(13);
    GuardEvent([&] { ClosePopup(popup_, accept); });
    key = QChar();
    return;
  }
  const int qtKey = key == QChar(13) ? Qt::Key_Return : Qt::Key_Escape;
  const bool taken = SendDialogKey(this, qtKey, Qt::NoModifier);
  if (key == QChar(13) || taken) key = QChar();
}

void TCustomComboEdit::focusInEvent(QFocusEvent* event) {
  TCustomMaskEdit::focusInEvent(event);
  // Entered by the keyboard or by code, the whole text is selected for overtyping.
  if (event->reason() != Qt::MouseFocusReason && directInput_) SelectAll();
}

void TCustomComboEdit::focusOutEvent(QFocusEvent* event) {
  TCustomMaskEdit::focusOutEvent(event);
  if (popupVisible_) GuardEvent([this] { ClosePopup(popup_, false); });
}

void TCustomComboEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && popup_ != nullptr) {
    setFocus(Qt::MouseFocusReason);
    if (!hasFocus() && isVisible() && QApplication::focusWidget() != nullptr) return;
    if (popupVisible_) GuardEvent([this] { ClosePopup(popup_, false); });
  }
  TCustomMaskEdit::mousePressEvent(event);
}

void TCustomComboEdit::changeEvent(QEvent* event) {
  TCustomMaskEdit::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) core_->EditEnabledChanged(isEnabled());
  if (event->type() == QEvent::FontChange) FitEditRect();
}

}  // namespace quarnel
