#include "components/speed_button.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "components/graphics_routines.h"
#include "components/window_routines.h"
#include "platform/ui/form.h"

namespace quarnel {

namespace {

TSpeedButtonDefaults KzDefaults() {
  TSpeedButtonDefaults d;
  d.Width = 25;
  d.Height = 25;
  d.Layout = blGlyphTop;
  d.Spacing = 1;
  d.MaxGlyphs = 5;
  d.TrackFlatOnly = false;
  d.KeepOverWhileDragging = true;
  return d;
}

constexpr int kMarkWidth = 9;
constexpr int kMaxCaption = 255;

}  // namespace

// ---- drawing engine

TKzButtonGlyph::TKzButtonGlyph() : TCustomButtonGlyph(KzButtonGlyphRules()) {}

unsigned TKzButtonGlyph::AlignFlag() const {
  switch (Alignment) {
    case taLeftJustify:
      return DT_LEFT;
    case taRightJustify:
      return DT_RIGHT;
    case taCenter:
      break;
  }
  return DT_CENTER;
}

TKzButtonGlyph::TLayout TKzButtonGlyph::CalcLayout(TCanvas& canvas, const TRect& client,
                                                   QString& caption, TButtonLayout layout,
                                                   int margin, int spacing,
                                                   bool dropDownMark) const {
  const int W = client.Width();
  const int H = client.Height();
  QSize glyph = ImageSize();
  const int glyphWidth = glyph.width();
  const bool vertical = layout == blGlyphTop || layout == blGlyphBottom;
  const int gaps = (margin != -1 ? margin : 0) + (spacing != -1 ? spacing : 0);
  int widthLimit = W;
  int heightLimit = H;
  if (vertical) {
    heightLimit = H - glyph.height() - gaps;
  } else {
    widthLimit = W - glyph.width() - gaps - (dropDownMark ? kMarkWidth : 0);
  }
  widthLimit = std::max(0, widthLimit);
  heightLimit = std::max(0, heightLimit);

  caption = caption.left(kMaxCaption);
  if (!WordWrap && !caption.isEmpty()) {
    QStringList lines = caption.split(QStringLiteral("\r\n"));
    for (QString& line : lines) line = EllipsizeText(line, canvas, widthLimit);
    caption = lines.join(QStringLiteral("\r\n"));
    while (caption.endsWith(QLatin1Char(' '))) caption.chop(1);
  }
  QSize text(0, 0);
  if (!caption.isEmpty()) {
    TRect r(0, 0, widthLimit, 0);
    canvas.DrawText(
        caption, r,
        DT_CALCRECT | DT_CENTER | DT_VCENTER | (WordWrap ? DT_WORDBREAK : 0) | AlignFlag());
    text = QSize(std::min(r.Width(), widthLimit), std::min(r.Height(), heightLimit));
  }
  const QSize measured = text;
  if (dropDownMark) {
    if (glyphWidth == 0 || layout == blGlyphLeft) {
      text.rwidth() += kMarkWidth;
    } else {
      glyph.rwidth() += 6;
    }
  }
  const TGlyphPlacement placed =
      CalcGlyphPlacement(client, glyph, text, layout, margin, spacing, true);
  TLayout result;
  result.Glyph = placed.Glyph;
  result.Text =
      Bounds(placed.Caption.Left, placed.Caption.Top, measured.width(), measured.height());
  if (glyphWidth > 0 && layout != blGlyphLeft) {
    result.Mark = TPoint(placed.Glyph.x() + glyphWidth + 1, placed.Glyph.y() + glyph.height() / 2);
  } else if (!caption.isEmpty()) {
    result.Mark = TPoint(result.Text.Right + 3, (result.Text.Top + result.Text.Bottom) / 2);
  } else {
    result.Mark =
        TPoint((client.Left + client.Right - 7) / 2, (result.Text.Top + result.Text.Bottom) / 2);
  }
  return result;
}

void TKzButtonGlyph::Draw(TCanvas& canvas, const TRect& client, const QString& caption,
                          TButtonLayout layout, int margin, int spacing, bool dropDownMark,
                          TButtonState state, bool transparent) {
  QString fitted = caption;
  const TLayout placed = CalcLayout(canvas, client, fitted, layout, margin, spacing, dropDownMark);
  DrawStateImage(canvas, placed.Glyph.x(), placed.Glyph.y(), state, transparent);
  DrawCaption(canvas, fitted, state, placed.Text,
              DT_VCENTER | AlignFlag() | (WordWrap ? DT_WORDBREAK : 0));
  if (dropDownMark) DrawDropDownMark(canvas, placed.Mark.x(), placed.Mark.y(), state != bsDisabled);
}

void DrawDropDownMark(TCanvas& canvas, int x, int y, bool enabled) {
  auto triangle = [&](int left, int top, TColor color) {
    for (int row = 0; row < 4; ++row) {
      for (int i = row; i < 7 - row; ++i) canvas.SetPixels(left + i, top - 1 + row, color);
    }
  };
  if (!enabled) {
    triangle(x + 1, y + 1, clBtnHighlight);
    triangle(x, y, clBtnShadow);
  } else {
    triangle(x, y, clBtnText);
  }
}

// ---- the button

TKzSpeedButton::TKzSpeedButton(TComponent* owner, QWidget* parent)
    : TCustomSpeedButton(KzDefaults(), std::make_unique<TKzButtonGlyph>(), owner, parent) {
  SetShowHint(true);
}

TKzSpeedButton::~TKzSpeedButton() {
  if (timer_) timer_->stop();
  // The menu may outlive the button or close while the window goes: it must not call back into
  // a button whose own part is already gone.
  if (!menu_.isNull()) menu_->removeEventFilter(this);
}

void TKzSpeedButton::SetAlignment(TAlignment value) {
  if (value == Glyph().Alignment) return;
  Glyph().Alignment = value;
  Invalidate();
}

void TKzSpeedButton::SetWordWrap(bool value) {
  if (value == Glyph().WordWrap) return;
  Glyph().WordWrap = value;
  Invalidate();
}

void TKzSpeedButton::SetAllowTimer(bool value) {
  allowTimer_ = value;
  if (!value) timer_.reset();
}

void TKzSpeedButton::SetDropDownMenu(QMenu* menu) {
  if (menu == menu_) return;
  menu_ = menu;  // a QPointer: it clears itself when the menu goes
  Invalidate();
}

void TKzSpeedButton::SetMarkDropDown(bool value) {
  if (value == markDropDown_) return;
  markDropDown_ = value;
  Invalidate();
}

void TKzSpeedButton::SetStyle(TButtonStyle value) {
  if (value == style_) return;
  style_ = value;
  Invalidate();
}

void TKzSpeedButton::SetTransparent(bool value) {
  if (value == transparent_) return;
  transparent_ = value;
  Invalidate();
}

TPoint TKzSpeedButton::DropDownMenuPoint(bool rightAligned, bool centred) const {
  const int w = Width();
  const int h = Height();
  if (centred) return TPoint(w / 2, h);
  if (menuPosition_ == dmpBottom) return rightAligned ? TPoint(w + 1, h) : TPoint(-1, h);
  return rightAligned ? TPoint(-1, -1) : TPoint(w, -1);
}

bool TKzSpeedButton::PopupMenu() {
  if (IsDesigning() || menu_.isNull()) return false;
  const bool rtl = menu_->layoutDirection() == Qt::RightToLeft;
  const TPoint point = DropDownMenuPoint(rtl, false);
  menu_->installEventFilter(this);
  menu_->popup(mapToGlobal(point));
  return true;
}

bool TKzSpeedButton::eventFilter(QObject* watched, QEvent* event) {
  // The event type first: a menu being destroyed still sends events, and reading the guarded
  // pointer then would name a QMenu that is no longer one.
  if (event->type() == QEvent::MouseButtonPress && watched == menu_) {
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() == Qt::LeftButton && !menu_->rect().contains(press->position().toPoint()))
      closingPress_ = press->timestamp();
  }
  return TCustomSpeedButton::eventFilter(watched, event);
}

bool TKzSpeedButton::SwallowsPress(const QMouseEvent& event) {
  // Only the next press that reaches the button is looked at.
  const std::optional<quint64> closing = std::exchange(closingPress_, std::nullopt);
  return closing && *closing == event.timestamp() && event.button() == Qt::LeftButton &&
         rect().contains(event.position().toPoint());
}

void TKzSpeedButton::mousePressEvent(QMouseEvent* event) {
  if (SwallowsPress(*event)) {
    event->accept();
    return;
  }
  TCustomSpeedButton::mousePressEvent(event);
}

void TKzSpeedButton::mouseDoubleClickEvent(QMouseEvent* event) {
  if (SwallowsPress(*event)) {
    event->accept();
    return;
  }
  TCustomSpeedButton::mouseDoubleClickEvent(event);
}

void TKzSpeedButton::Click() {
  if (auto* form = dynamic_cast<TForm*>(window())) form->SetModalResult(modalResult_);
  if (!OnClick && action_) {
    action_->trigger();
    return;
  }
  TCustomSpeedButton::Click();
}

void TKzSpeedButton::SetAction(QAction* action) {
  if (action == action_) return;
  QObject::disconnect(actionChanged_);
  action_ = action;  // a QPointer: it clears itself when the action goes
  if (!action) return;
  actionChanged_ = QObject::connect(action, &QAction::changed, this, [this] { ActionChange(); });
  ActionChange();
}

void TKzSpeedButton::ActionChange() {
  if (!action_) return;
  SetCaption(action_->text());
  SetHint(action_->toolTip());
  SetEnabled(action_->isEnabled());
  SetVisible(action_->isVisible());
  if (GroupIndex() != 0) SetDown(action_->isChecked());
  const QIcon icon = action_->icon();
  if (!GetGlyph().Empty() || icon.isNull()) return;
  // The glyph takes the image's size on fuchsia, which becomes its transparent colour.
  const QList<QSize> sizes = icon.availableSizes();
  const QSize size = sizes.isEmpty() ? QSize(16, 16) : sizes.first();
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 255));
  {
    QPainter painter(&image);
    painter.drawPixmap(0, 0, icon.pixmap(size));
  }
  TBitmap glyph;
  glyph.SetImage(image);
  glyph.SetTransparentColor(RGB(255, 0, 255));
  SetGlyph(&glyph);
}

void TKzSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomSpeedButton::MouseDown(button, shift, x, y);
  if (button == mbRight) UpdateTracking(CursorPos());
}

void TKzSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  const bool wasDragging = Dragging();
  TCustomSpeedButton::MouseUp(button, shift, x, y);
  if (button == mbRight || !wasDragging) UpdateTracking(CursorPos());
}

void TKzSpeedButton::Press() {
  mouseInControl_ = true;
  TCustomSpeedButton::Press();
  menuTracking_ = !menu_.isNull();
  if (menuTracking_ && PopupMenu()) {
    // The press ends at once, as if released where it began; the menu takes the mouse now.
    FinishPress(true);
    return;
  }
  if (allowTimer_) {
    if (!timer_) {
      timer_ = std::make_unique<QTimer>();
      timer_->setTimerType(Qt::PreciseTimer);
      QObject::connect(timer_.get(), &QTimer::timeout, [this] { TimerTick(); });
    }
    timer_->start(initPause_);
  }
}

void TKzSpeedButton::FinishPress(bool inside) {
  if (timer_) timer_->stop();
  const bool tracked = menuTracking_;
  menuTracking_ = false;
  if (!tracked) {
    TCustomSpeedButton::FinishPress(inside);
    return;
  }
  // A press that popped the menu up never clicks.
  dragging_ = false;
  if (GroupIndex() == 0) {
    state_ = bsUp;
    mouseInControl_ = false;
  } else if (inside) {
    SetDown(!Down());
  } else if (Down()) {
    state_ = bsExclusive;
  }
  Invalidate();
}

void TKzSpeedButton::TimerTick() {
  timer_->setInterval(repeatInterval_);
  if (state_ != bsDown || !Dragging()) return;
  try {
    Click();
  } catch (const std::exception& error) {
    timer_->stop();
    Application().ShowException(error);
  }
}

void TKzSpeedButton::DblClick() {
  if (!menuTracking_) TCustomSpeedButton::DblClick();
}

void TKzSpeedButton::MouseEnter() {
  if (!ActiveWindowIsOurs()) return;
  const bool was = mouseInControl_;
  TCustomSpeedButton::MouseEnter();
  if (!was && mouseInControl_ && Flat()) Invalidate();
}

void TKzSpeedButton::changeEvent(QEvent* event) {
  TCustomSpeedButton::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) {
    Engine().CreateStateImage(!Enabled() ? bsDisabled : Flat() ? bsInactive : bsUp);
  } else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    // System colours changed: the cached images are made again.
    Engine().Invalidate();
    Invalidate();
  }
}

void TKzSpeedButton::showEvent(QShowEvent* event) {
  TCustomSpeedButton::showEvent(event);
  UpdateTracking(CursorPos());
}

TRect TKzSpeedButton::DrawBevel(TCanvas& canvas, const TRect& rect, bool pressed) const {
  const bool newStyle = style_ != bsWin31;
  TRect r = rect;
  if (Flat()) {
    if (pressed) {
      Frame3D(canvas, r, clWindowFrame, clBtnHighlight);
    } else if (newStyle) {
      Frame3D(canvas, r, clBtnHighlight, clBtnShadow);
    } else {
      Frame3D(canvas, r, clBtnHighlight, clWindowFrame);
    }
  } else if (newStyle) {
    if (pressed) {
      Frame3D(canvas, r, clWindowFrame, clBtnHighlight);
      Frame3D(canvas, r, clBtnShadow, clBtnFace);
    } else {
      Frame3D(canvas, r, clBtnHighlight, clWindowFrame);
      Frame3D(canvas, r, clBtnFace, clBtnShadow);
    }
  } else {
    Frame3D(canvas, r, clWindowFrame, clWindowFrame);
    if (pressed) {
      const TPenData saved = canvas.Pen().Data();
      canvas.Pen().SetColor(clBtnShadow);
      canvas.Polyline(
          {TPoint(r.Left, r.Bottom - 1), TPoint(r.Left, r.Top), TPoint(r.Right, r.Top)});
      canvas.Pen().SetData(saved);
      r = r.Inflate(-1, -1);
    } else {
      Frame3D(canvas, r, clBtnHighlight, clBtnShadow);
    }
  }
  return r.Inflate(-1, -1);
}

void TKzSpeedButton::Paint(TCanvas& canvas) {
  if (!Enabled()) {
    state_ = bsDisabled;
    dragging_ = false;
  } else if (state_ == bsDisabled) {
    state_ = Down() && GroupIndex() != 0 ? bsExclusive : bsUp;
  }
  const TButtonState state = TButtonState(state_);
  const TButtonState face = Flat() && !mouseInControl_ && !IsDesigning() ? bsInactive : state;

  const TRect whole(0, 0, Width(), Height());
  canvas.Brush().SetColor(clBtnFace);
  canvas.FillRect(whole);
  if (transparent_) PaintParentBackground(this, canvas);

  TRect content = whole;
  if (face != bsInactive || state == bsExclusive) {
    content = DrawBevel(canvas, whole, state == bsDown || state == bsExclusive);
  } else if (Flat()) {
    content = whole.Inflate(-2, -2);
  }
  if (state == bsExclusive && !transparent_ && (!Flat() || face == bsInactive)) {
    canvas.Brush().SetPattern(ButtonPattern());
    canvas.FillRect(content.Inflate(1, 1));
  }
  if (state == bsDown || state == bsExclusive) content = content.Offset(1, 1);
  const TButtonState glyphState = GrayedInactive() && state != bsDisabled ? face : state;
  canvas.Brush().SetColor(clBtnFace);
  PaintGlyphAndCaption(canvas, content, markDropDown_ && !menu_.isNull(), glyphState);
}

void TKzSpeedButton::PaintGlyphAndCaption(TCanvas& canvas, const TRect& rect, bool dropDownMark,
                                          TButtonState state) {
  Glyph().Draw(canvas, rect, Caption(), Layout(), Margin(), Spacing(), dropDownMark, state,
               transparent_ || state == bsExclusive);
}

TKzTimerSpeedButton::TKzTimerSpeedButton(TComponent* owner, QWidget* parent)
    : TKzSpeedButton(owner, parent) {
  SetStyle(bsWin31);
  SetAllowTimer(true);
}

}  // namespace quarnel
