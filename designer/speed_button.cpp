#include "designer/speed_button.h"

#include <QApplication>
#include <QKeySequence>
#include <QShortcutEvent>
#include <algorithm>

#include "platform/ui/application.h"

namespace quarnel {

using namespace jq_ctrls;

namespace {

QRgb Rgb(TColor color) { return ColorToQColor(color).rgb() & 0xFFFFFF; }

QImage Rgb32(const QImage& image) {
  return image.format() == QImage::Format_RGB32 ? image
                                                : image.convertToFormat(QImage::Format_RGB32);
}

// Every pixel of an RGB32 image through f (RGB without the alpha byte in and out).
template <typename F>
void MapPixels(QImage& image, F&& f) {
  for (int y = 0; y < image.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) row[x] = 0xFF000000u | f(row[x] & 0xFFFFFF);
  }
}

std::unique_ptr<TGlyphCache>& CacheSlot() {
  static std::unique_ptr<TGlyphCache> cache;
  return cache;
}

// The pattern and the off-screen picture shared by all buttons while any exists.
struct SharedPaint {
  int liveButtons = 0;
  QImage pattern;
  QImage offscreen;
};

SharedPaint& Shared() {
  static SharedPaint shared;
  return shared;
}

}  // namespace

// ---- glyph images

TColor jqGrayColor(TColor color, TColor transparent) {
  if (color == transparent || Rgb(color) == Rgb(clBtnFace)) return color;
  const TColor c = ColorToRGB(color);
  const int l = (77 * GetRValue(c) + 150 * GetGValue(c) + 29 * GetBValue(c)) >> 8;
  return RGB(l, l, l);
}

QImage jqGrayedGlyph(const QImage& image, TColor transparent) {
  QImage result = Rgb32(image);
  const QRgb key = Rgb(transparent);
  const QRgb face = Rgb(clBtnFace);
  MapPixels(result, [&](QRgb p) {
    if (p == key) p = face;
    const TColor gray = jqGrayColor(QColorToColor(QColor::fromRgb(p)), transparent);
    return Rgb(gray);
  });
  return result;
}

QImage jqEmbossedGlyph(const QImage& image) {
  const QImage source = Rgb32(image);
  QImage result(source.size(), QImage::Format_RGB32);
  result.fill(ColorToQColor(clBtnFace));
  const QRgb highlight = 0xFF000000u | Rgb(clBtnHighlight);
  const QRgb shadow = 0xFF000000u | Rgb(clBtnShadow);
  auto dark = [&](int x, int y) { return (source.pixel(x, y) & 0xFFFFFF) == 0; };
  for (int y = 0; y < source.height(); ++y) {
    for (int x = 0; x < source.width(); ++x) {
      if (dark(x, y) && x + 1 < source.width() && y + 1 < source.height()) {
        result.setPixel(x + 1, y + 1, highlight);
      }
    }
  }
  for (int y = 0; y < source.height(); ++y) {
    for (int x = 0; x < source.width(); ++x) {
      if (dark(x, y)) result.setPixel(x, y, shadow);
    }
  }
  return result;
}

QImage jqSystemColoredGlyph(const QImage& image, TColor transparent) {
  QImage result = Rgb32(image);
  const QRgb key = Rgb(transparent);
  MapPixels(result, [&](QRgb p) {
    if (p == 0xFFFFFF) return Rgb(clBtnHighlight);
    if (p == 0x808080) return Rgb(clBtnShadow);
    if (p == key) return Rgb(clBtnFace);
    return p;
  });
  return result;
}

QImage jqButtonPattern() {
  QImage pattern(8, 8, QImage::Format_RGB32);
  pattern.fill(ColorToQColor(clBtnFace));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (x % 2 == y % 2) pattern.setPixel(x, y, 0xFFFFFFFFu);
    }
  }
  return pattern;
}

TjqButtonLayout jqCalcButtonLayout(const TRect& client, QSize glyph, QSize text,
                                   TButtonLayout layout, int margin, int spacing) {
  const int W = client.Width();
  const int H = client.Height();
  const bool across = layout == blGlyphLeft || layout == blGlyphRight;
  TPoint glyphPos;
  TPoint textPos;
  if (across) {
    glyphPos.setY((H - glyph.height() + 1) / 2);
    textPos.setY((H - text.height() + 1) / 2);
  } else {
    glyphPos.setX((W - glyph.width() + 1) / 2);
    textPos.setX((W - text.width() + 1) / 2);
  }
  if (text.width() == 0 || glyph.width() == 0) spacing = 0;
  const int S = across ? W : H;
  const int g = across ? glyph.width() : glyph.height();
  const int t = across ? text.width() : text.height();
  if (margin == -1) {
    if (spacing == -1) {
      margin = (S - g - t) / 3;
      spacing = margin;
    } else {
      margin = (S - g - spacing - t + 1) / 2;
    }
  } else if (spacing == -1) {
    spacing = (S - margin - g - t) / 2;
  }
  int gPos = 0;
  int tPos = 0;
  if (layout == blGlyphLeft || layout == blGlyphTop) {
    gPos = margin;
    tPos = gPos + g + spacing;
  } else {
    gPos = S - margin - g;
    tPos = gPos - spacing - t;
  }
  if (across) {
    glyphPos.setX(gPos);
    textPos.setX(tPos);
  } else {
    glyphPos.setY(gPos);
    textPos.setY(tPos);
  }
  TjqButtonLayout result;
  result.Glyph = glyphPos + client.TopLeft();
  result.Caption =
      Bounds(textPos.x() + client.Left, textPos.y() + client.Top, text.width(), text.height());
  return result;
}

TRect jqDrawButtonFace(TCanvas& canvas, const TRect& rect, bool pressed) {
  canvas.Brush().SetColor(clBtnFace);
  canvas.FillRect(rect);
  TRect r = rect;
  if (pressed) {
    jqFrame3D(canvas, r, cl3DDkShadow, clBtnHighlight);
    jqFrame3D(canvas, r, clBtnShadow, clBtnFace);
    return TRect(rect.Left + 2, rect.Top + 2, rect.Right - 1, rect.Bottom - 1);
  }
  jqFrame3D(canvas, r, clBtnHighlight, cl3DDkShadow);
  jqFrame3D(canvas, r, clBtnFace, clBtnShadow);
  return TRect(rect.Left + 1, rect.Top + 1, rect.Right - 2, rect.Bottom - 2);
}

// ---- image lists

namespace jq_ctrls {

TGlyphList::TGlyphList(int width, int height) : width_(width), height_(height) {}

int TGlyphList::TakeSlot() {
  const auto free = std::find(occupied_.begin(), occupied_.end(), false);
  if (free != occupied_.end()) return int(free - occupied_.begin());
  images_.emplace_back();
  occupied_.push_back(false);
  return int(images_.size()) - 1;
}

int TGlyphList::StoreMasked(const QImage& image, TColor maskColor) {
  const int index = TakeSlot();
  QImage stored = image.copy(0, 0, width_, height_).convertToFormat(QImage::Format_ARGB32);
  const QRgb key = Rgb(maskColor);
  for (int y = 0; y < stored.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(stored.scanLine(y));
    for (int x = 0; x < stored.width(); ++x) {
      row[x] = (row[x] & 0xFFFFFF) == key ? 0u : (row[x] | 0xFF000000u);
    }
  }
  images_[size_t(index)] = stored;
  occupied_[size_t(index)] = true;
  ++count_;
  return index;
}

void TGlyphList::FreeSlot(int index) {
  if (index < 0 || index >= SlotCount() || !occupied_[size_t(index)]) return;
  occupied_[size_t(index)] = false;
  --count_;
}

void TGlyphList::Draw(TCanvas& canvas, int index, int x, int y, bool transparent) const {
  if (index < 0 || index >= SlotCount()) return;
  const TRect dest = Bounds(x, y, width_, height_);
  if (!transparent) {
    const TBrushData saved = canvas.Brush().Data();
    canvas.Brush().SetColor(clBtnFace);
    canvas.FillRect(dest);
    canvas.Brush().SetData(saved);
  }
  canvas.DrawImage(dest, images_[size_t(index)], TRect(0, 0, width_, height_));
}

TGlyphList* TGlyphCache::ListForSize(int width, int height) {
  for (auto it = lists_.rbegin(); it != lists_.rend(); ++it) {
    if ((*it)->Width() == width && (*it)->Height() == height) return it->get();
  }
  lists_.push_back(std::make_unique<TGlyphList>(width, height));
  return lists_.back().get();
}

void TGlyphCache::Release(TGlyphList* list) {
  if (list == nullptr || list->Count() != 0) return;
  std::erase_if(lists_, [list](const auto& l) { return l.get() == list; });
}

TGlyphCache* GlyphCache() { return CacheSlot().get(); }

// ---- glyph painter

TButtonGlyph::TButtonGlyph() {
  indexes_.fill(-1);
  original_.OnChange = [this] { SourceChanged(); };
}

TButtonGlyph::~TButtonGlyph() {
  original_.OnChange = nullptr;
  Invalidate();
}

void TButtonGlyph::SetSource(const TBitmap* bitmap) {
  if (bitmap != nullptr) {
    original_.Assign(*bitmap);
  } else {
    original_.SetSize(0, 0);
  }
}

void TButtonGlyph::SourceChanged() {
  Invalidate();
  if (!original_.Empty()) {
    transparentColor_ = original_.TransparentColor();
    const int w = original_.Width();
    const int h = original_.Height();
    if (h > 0 && w % h == 0) {
      const int count = w / h;
      numGlyphs_ = count < 5 ? count : 1;
    }
  }
  if (OnChange) OnChange();
}

void TButtonGlyph::SetImageCount(int count) {
  if (count == numGlyphs_ || count <= 0) return;
  Invalidate();
  numGlyphs_ = count;
  if (OnChange) OnChange();
}

void TButtonGlyph::Invalidate() {
  for (int& index : indexes_) {
    if (index != -1 && list_ != nullptr) list_->FreeSlot(index);
    index = -1;
  }
  if (list_ == nullptr) return;
  // A list no painter uses any more goes, and with the last list the cache.
  if (TGlyphCache* cache = GlyphCache()) {
    cache->Release(list_);
    if (cache->IsEmpty()) CacheSlot().reset();
  }
  list_ = nullptr;
}

QSize TButtonGlyph::ImageSize() const {
  if (original_.Empty()) return QSize(0, 0);
  return QSize(original_.Width() / numGlyphs_, original_.Height());
}

int TButtonGlyph::CreateStateImage(TButtonState state) {
  if (state == bsDown && numGlyphs_ < 3) state = bsUp;
  if (indexes_[state] != -1) return indexes_[state];
  const QSize size = ImageSize();
  if (size.width() <= 0 || size.height() <= 0) return -1;
  if (list_ == nullptr) {
    if (!CacheSlot()) CacheSlot() = std::make_unique<TGlyphCache>();
    list_ = CacheSlot()->ListForSize(size.width(), size.height());
  }
  const int position = state < numGlyphs_ ? state : 0;
  const QImage image =
      original_.Image().copy(position * size.width(), 0, size.width(), size.height());
  int index = -1;
  switch (state) {
    case bsDisabled: {
      const QImage disabled =
          numGlyphs_ < 2 ? jqEmbossedGlyph(image) : jqSystemColoredGlyph(image, transparentColor_);
      // Masked with the default colour: the image's bottom-left pixel.
      const TColor mask = QColorToColor(QColor::fromRgb(disabled.pixel(0, disabled.height() - 1)));
      index = list_->StoreMasked(disabled, mask);
      break;
    }
    case bsGrayed:
      index = list_->StoreMasked(jqGrayedGlyph(image, transparentColor_), ColorToRGB(clBtnFace));
      break;
    default:
      index = list_->StoreMasked(image, transparentColor_);
      break;
  }
  indexes_[state] = index;
  return index;
}

void TButtonGlyph::DrawStateImage(TCanvas& canvas, int x, int y, TButtonState state,
                                  bool transparent) {
  if (original_.Empty()) return;
  const int index = CreateStateImage(state);
  if (index >= 0) list_->Draw(canvas, index, x, y, transparent);
}

void TButtonGlyph::DrawCaption(TCanvas& canvas, const QString& caption, TButtonState state,
                               const TRect& rect) const {
  if (caption.isEmpty()) return;
  canvas.Brush().SetStyle(bsClear);
  const TColor color = canvas.Font().Color();
  TRect r = rect;
  if (state == bsDisabled) {
    r = r.Offset(1, 1);
    canvas.Font().SetColor(clWhite);
    canvas.DrawText(caption, r, DT_LEFT | DT_TOP);
    r = rect;
    canvas.Font().SetColor(clGray);
    canvas.DrawText(caption, r, DT_LEFT | DT_TOP);
    canvas.Font().SetColor(color);
  } else {
    canvas.DrawText(caption, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

TRect TButtonGlyph::Draw(TCanvas& canvas, const TRect& client, const QString& caption,
                         TButtonLayout layout, int margin, int spacing, TButtonState state,
                         bool transparent) {
  QSize text(0, 0);
  if (!caption.isEmpty()) {
    TRect bounds(0, 0, client.Width(), 0);
    canvas.DrawText(caption, bounds, DT_CALCRECT);
    text = QSize(bounds.Width(), bounds.Height());
  }
  const TjqButtonLayout placed =
      jqCalcButtonLayout(client, ImageSize(), text, layout, margin, spacing);
  DrawStateImage(canvas, placed.Glyph.x(), placed.Glyph.y(), state, transparent);
  DrawCaption(canvas, caption, state, placed.Caption);
  return placed.Caption;
}

}  // namespace jq_ctrls

// ---- the button

TjqSpeedButton::TjqSpeedButton(TComponent* owner, QWidget* parent)
    : TjqCustomControl(owner, parent), glyph_(std::make_unique<TButtonGlyph>()) {
  ++Shared().liveButtons;
  glyph_->OnChange = [this] { Invalidate(); };
  resize(22, 22);
}

TjqSpeedButton::~TjqSpeedButton() {
  if (shortcutId_ != 0) releaseShortcut(shortcutId_);
  glyph_->OnChange = nullptr;
  if (--Shared().liveButtons == 0) {
    Shared().pattern = QImage();
    Shared().offscreen = QImage();
  }
}

void TjqSpeedButton::SetAllowAllUp(bool value) {
  if (value == allowAllUp_) return;
  allowAllUp_ = value;
  UpdateExclusive();
}

void TjqSpeedButton::SetGroupIndex(int value) {
  if (value == groupIndex_) return;
  groupIndex_ = value;
  UpdateExclusive();
}

void TjqSpeedButton::SetDown(bool value) {
  if (groupIndex_ == 0) value = false;
  if (value == down_) return;
  if (down_ && !allowAllUp_) return;
  down_ = value;
  state_ = value ? bsExclusive : bsUp;
  Invalidate();
  if (value) UpdateExclusive();
}

void TjqSpeedButton::SetFlat(bool value) {
  if (value == flat_) return;
  flat_ = value;
  Invalidate();
}

void TjqSpeedButton::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  UpdateShortcut();
  Invalidate();
}

void TjqSpeedButton::SetGrayedInactive(bool value) {
  if (value == grayedInactive_) return;
  grayedInactive_ = value;
  Invalidate();
}

void TjqSpeedButton::SetLayout(TButtonLayout value) {
  if (value == layout_) return;
  layout_ = value;
  Invalidate();
}

void TjqSpeedButton::SetMargin(int value) {
  if (value == margin_ || value < -1) return;
  margin_ = value;
  Invalidate();
}

void TjqSpeedButton::SetSpacing(int value) {
  if (value == spacing_) return;
  spacing_ = value;
  Invalidate();
}

void TjqSpeedButton::SetGlyph(const TBitmap* bitmap) {
  glyph_->SetSource(bitmap);
  Invalidate();
}

void TjqSpeedButton::SetNumGlyphs(int value) {
  if (value <= 0) return;
  value = std::min(value, 4);
  if (value == glyph_->ImageCount()) return;
  glyph_->SetImageCount(value);
  Invalidate();
}

void TjqSpeedButton::UpdateExclusive() {
  QWidget* parent = parentWidget();
  if (groupIndex_ == 0 || parent == nullptr) return;
  for (TjqSpeedButton* button :
       parent->findChildren<TjqSpeedButton*>(QString(), Qt::FindDirectChildrenOnly)) {
    button->ButtonPressed(groupIndex_, this);
  }
}

void TjqSpeedButton::ButtonPressed(int groupIndex, TjqSpeedButton* sender) {
  if (groupIndex != groupIndex_ || sender == this) return;
  if (sender->down_ && down_) {
    down_ = false;
    state_ = bsUp;
    Invalidate();
  }
  allowAllUp_ = sender->allowAllUp_;
}

void TjqSpeedButton::Click() { TjqCustomControl::Click(); }

void TjqSpeedButton::Loaded() {
  TjqCustomControl::Loaded();
  if (!Enabled()) {
    glyph_->CreateStateImage(bsDisabled);
  } else if (grayedInactive_ && flat_) {
    glyph_->CreateStateImage(bsGrayed);
  } else {
    glyph_->CreateStateImage(bsUp);
  }
}

void TjqSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TjqCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft || !Enabled()) return;
  if (!down_) {
    state_ = bsDown;
    Invalidate();
  }
  dragging_ = true;
}

void TjqSpeedButton::MouseMove(TShiftState shift, int x, int y) {
  TjqCustomControl::MouseMove(shift, x, y);
  if (!dragging_) return;
  const bool inside = rect().contains(x, y);
  const quint8 state = down_ ? bsExclusive : (inside ? bsDown : bsUp);
  if (state != state_) {
    state_ = state;
    Invalidate();
  }
}

void TjqSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TjqCustomControl::MouseUp(button, shift, x, y);
  if (!dragging_) return;
  dragging_ = false;
  const bool inside = rect().contains(x, y);
  if (groupIndex_ == 0) {
    state_ = bsUp;
    mouseInControl_ = false;
    Invalidate();
  } else if (inside) {
    SetDown(!down_);
  } else {
    if (down_) state_ = bsExclusive;
    Invalidate();
  }
  UpdateTracking(mapToGlobal(QPoint(x, y)));
  if (inside) Click();
}

void TjqSpeedButton::DblClick() {
  if (down_) TjqCustomControl::DblClick();
}

void TjqSpeedButton::MouseEnter() {
  if (!flat_ || !Enabled() || mouseInControl_) return;
  if (OnMouseEnter) OnMouseEnter(this);
  mouseInControl_ = true;
  Invalidate();
}

void TjqSpeedButton::MouseLeave() {
  if (!flat_ || !Enabled() || !mouseInControl_) return;
  if (OnMouseLeave) OnMouseLeave(this);
  mouseInControl_ = false;
  Invalidate();
}

void TjqSpeedButton::UpdateTracking(TPoint cursor) {
  if (!flat_ || !Enabled()) return;
  // The flag is set against what the cursor says, so that the enter or leave below takes.
  const bool over = isVisible() && rect().contains(mapFromGlobal(cursor));
  mouseInControl_ = !over;
  if (over) {
    MouseEnter();
  } else {
    MouseLeave();
  }
}

void TjqSpeedButton::UpdateShortcut() {
  if (shortcutId_ != 0) releaseShortcut(shortcutId_);
  shortcutId_ = 0;
  const QKeySequence mnemonic = QKeySequence::mnemonic(caption_);
  if (!mnemonic.isEmpty()) shortcutId_ = grabShortcut(mnemonic, Qt::WindowShortcut);
}

bool TjqSpeedButton::event(QEvent* e) {
  if (e->type() == QEvent::Shortcut &&
      static_cast<QShortcutEvent*>(e)->shortcutId() == shortcutId_) {
    // The accelerator of the caption clicks an enabled button and is consumed.
    if (Enabled() && isVisible()) jqHandleEvent([this] { Click(); });
    return true;
  }
  return TjqCustomControl::event(e);
}

void TjqSpeedButton::changeEvent(QEvent* e) {
  TjqCustomControl::changeEvent(e);
  if (e->type() != QEvent::EnabledChange) return;
  glyph_->CreateStateImage(Enabled() ? bsUp : bsDisabled);
  UpdateTracking(jqCursorPos());
  Invalidate();
}

void TjqSpeedButton::Paint(TCanvas& canvas) {
  SharedPaint& shared = Shared();
  if (shared.pattern.isNull()) shared.pattern = jqButtonPattern();
  if (shared.offscreen.isNull()) shared.offscreen = QImage(100, 100, QImage::Format_RGB32);

  const quint8 remembered = state_;
  TButtonState state = TButtonState(state_);
  if (grayedInactive_ && Enabled() && flat_ && !mouseInControl_ && !IsDesigning()) {
    state = bsGrayed;
  }
  if (!Enabled() && !IsDesigning()) {
    state = bsDisabled;
    dragging_ = false;
  } else if (remembered == bsDisabled) {
    state = down_ && groupIndex_ != 0 ? bsExclusive : bsUp;
  }

  if (Width() <= 100 && Height() <= 100) {
    {
      TImageCanvas offscreen(&shared.offscreen);
      offscreen.Font().SetData(canvas.Font().Data());
      PaintFace(offscreen, state, remembered);
    }
    const TRect area(0, 0, Width(), Height());
    canvas.DrawImage(area, shared.offscreen, area);
  } else {
    PaintFace(canvas, state, remembered);
  }
}

void TjqSpeedButton::PaintFace(TCanvas& canvas, TButtonState state, quint8 remembered) {
  const TRect whole(0, 0, Width(), Height());
  TRect content;
  if (flat_) {
    canvas.Brush().SetColor(clBtnFace);
    canvas.FillRect(whole);
    content = state == bsDown ? whole.Offset(1, 1) : whole;
  } else {
    content = jqDrawButtonFace(canvas, whole, state == bsDown || state == bsExclusive);
  }
  const bool exclusive =
      flat_ ? Enabled() && !mouseInControl_ &&
                  (state == bsExclusive || (remembered == bsExclusive && state == bsGrayed))
            : state == bsExclusive;
  if (exclusive) {
    canvas.Brush().SetPattern(Shared().pattern);
    canvas.FillRect(content);
  }
  canvas.Brush().SetColor(clBtnFace);
  glyph_->Draw(canvas, content, caption_, layout_, margin_, spacing_, state, exclusive);

  TRect frame = whole;
  if (flat_ && ((Enabled() && mouseInControl_) || remembered == bsExclusive)) {
    const bool sunken = remembered == bsDown || remembered == bsExclusive;
    jqFrame3D(canvas, frame, sunken ? clBtnShadow : clBtnHighlight,
              sunken ? clBtnHighlight : clBtnShadow);
  } else if (IsDesigning() && flat_ && state == bsUp) {
    jqFrame3D(canvas, frame, clBtnHighlight, clBtnShadow);
  }
}

void jqDrawButtonGlyph(TjqSpeedButton& button, TCanvas& canvas, int x, int y, bool enabled) {
  button.glyph_->DrawStateImage(canvas, x, y, enabled ? bsUp : bsDisabled, false);
}

}  // namespace quarnel
