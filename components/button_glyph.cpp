#include "components/button_glyph.h"

#include <algorithm>

#include "platform/ui/control.h"

namespace quarnel {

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

}  // namespace

// ---- glyph images

TColor GlyphGrayColor(TColor color, TColor transparent) {
  if (color == transparent || Rgb(color) == Rgb(clBtnFace)) return color;
  const TColor c = ColorToRGB(color);
  const int l = (77 * GetRValue(c) + 150 * GetGValue(c) + 29 * GetBValue(c)) >> 8;
  return RGB(l, l, l);
}

QImage GrayedGlyph(const QImage& image, TColor transparent, bool faceUnderneath) {
  QImage result = Rgb32(image);
  const QRgb key = Rgb(transparent);
  const QRgb face = Rgb(clBtnFace);
  MapPixels(result, [&](QRgb p) {
    if (p == key) {
      if (!faceUnderneath) return p;
      p = face;
    }
    const TColor gray = GlyphGrayColor(QColorToColor(QColor::fromRgb(p)), transparent);
    return Rgb(gray);
  });
  return result;
}

QImage EmbossedGlyph(const QImage& image) {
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

QImage SystemColoredGlyph(const QImage& image, TColor transparent) {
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

QImage ButtonPattern() {
  QImage pattern(8, 8, QImage::Format_RGB32);
  pattern.fill(ColorToQColor(clBtnFace));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (x % 2 == y % 2) pattern.setPixel(x, y, 0xFFFFFFFFu);
    }
  }
  return pattern;
}

TRect DrawButtonFace(TCanvas& canvas, const TRect& rect, bool pressed) {
  canvas.Brush().SetColor(clBtnFace);
  canvas.FillRect(rect);
  TRect r = rect;
  if (pressed) {
    Frame3D(canvas, r, cl3DDkShadow, clBtnHighlight);
    Frame3D(canvas, r, clBtnShadow, clBtnFace);
    return TRect(rect.Left + 2, rect.Top + 2, rect.Right - 1, rect.Bottom - 1);
  }
  Frame3D(canvas, r, clBtnHighlight, cl3DDkShadow);
  Frame3D(canvas, r, clBtnFace, clBtnShadow);
  return TRect(rect.Left + 1, rect.Top + 1, rect.Right - 2, rect.Bottom - 2);
}

const TGlyphRules& ToolButtonGlyphRules() {
  static const TGlyphRules rules;
  return rules;
}

const TGlyphRules& KzButtonGlyphRules() {
  static const TGlyphRules rules{5, RGB(255, 0, 255), true, true, true, true};
  return rules;
}

TGlyphPlacement CalcGlyphPlacement(const TRect& client, QSize glyph, QSize text,
                                   TButtonLayout layout, int margin, int spacing, bool centred) {
  const int W = client.Width();
  const int H = client.Height();
  const bool across = layout == blGlyphLeft || layout == blGlyphRight;
  TPoint glyphPos;
  TPoint textPos;
  auto middle = [centred](int whole, int size) {
    return centred ? whole / 2 - size / 2 : (whole - size + 1) / 2;
  };
  if (across) {
    glyphPos.setY(middle(H, glyph.height()));
    textPos.setY(middle(H, text.height()));
  } else {
    glyphPos.setX(middle(W, glyph.width()));
    textPos.setX(middle(W, text.width()));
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
      margin = centred ? S / 2 - (spacing + g + t) / 2 : (S - g - spacing - t + 1) / 2;
    }
  } else if (spacing == -1) {
    spacing = centred ? (S - margin - g) / 2 - t / 2 : (S - margin - g - t) / 2;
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
  TGlyphPlacement result;
  result.Glyph = glyphPos + client.TopLeft();
  result.Caption =
      Bounds(textPos.x() + client.Left, textPos.y() + client.Top, text.width(), text.height());
  return result;
}

// ---- image lists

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

// ---- glyph engine

TCustomButtonGlyph::TCustomButtonGlyph(const TGlyphRules& rules)
    : rules_(rules), transparentColor_(rules.Transparent) {
  indexes_.fill(-1);
  original_.OnChange = [this] { SourceChanged(); };
}

TCustomButtonGlyph::~TCustomButtonGlyph() {
  original_.OnChange = nullptr;
  Invalidate();
}

void TCustomButtonGlyph::SetSource(const TBitmap* bitmap) {
  if (bitmap != nullptr) {
    original_.Assign(*bitmap);
  } else {
    original_.SetSize(0, 0);
  }
}

void TCustomButtonGlyph::SourceChanged() {
  Invalidate();
  if (!original_.Empty()) {
    transparentColor_ = original_.TransparentColor();
    const int w = original_.Width();
    const int h = original_.Height();
    if (h > 0 && w % h == 0) {
      const int count = w / h;
      numGlyphs_ = count <= rules_.MaxImages ? count : 1;
    }
  }
  if (OnChange) OnChange();
}

void TCustomButtonGlyph::SetImageCount(int count) {
  if (count == numGlyphs_ || count <= 0) return;
  Invalidate();
  numGlyphs_ = count;
  if (OnChange) OnChange();
}

void TCustomButtonGlyph::Invalidate() {
  for (int& index : indexes_) {
    if (index != -1 && list_ != nullptr) list_->FreeSlot(index);
    index = -1;
  }
  if (list_ == nullptr) return;
  // A list no engine uses any more goes, and with the last list the cache.
  if (TGlyphCache* cache = GlyphCache()) {
    cache->Release(list_);
    if (cache->IsEmpty()) CacheSlot().reset();
  }
  list_ = nullptr;
}

QSize TCustomButtonGlyph::ImageSize() const {
  if (original_.Empty()) return QSize(0, 0);
  return QSize(original_.Width() / numGlyphs_, original_.Height());
}

int TCustomButtonGlyph::CreateStateImage(TButtonState state) {
  if (state == bsDown && numGlyphs_ < 3) state = bsUp;
  if (indexes_[state] != -1) return indexes_[state];
  const QSize size = ImageSize();
  if (size.width() <= 0 || size.height() <= 0) return -1;
  if (list_ == nullptr) {
    if (!CacheSlot()) CacheSlot() = std::make_unique<TGlyphCache>();
    list_ = CacheSlot()->ListForSize(size.width(), size.height());
  }
  const bool ownInactive = rules_.OwnInactiveSlice && numGlyphs_ >= rules_.MaxImages;
  const int position = state < numGlyphs_ && (state != bsInactive || ownInactive) ? state : 0;
  const QImage image =
      original_.Image().copy(position * size.width(), 0, size.width(), size.height());
  int index = -1;
  if (state == bsDisabled && (numGlyphs_ < 2 || !rules_.CopyOwnDisabled)) {
    if (numGlyphs_ < 2) {
      const QImage disabled = EmbossedGlyph(image);
      // The report library masks with the default colour: the image's bottom-left pixel.
      const TColor mask =
          rules_.CopyOwnDisabled
              ? ColorToRGB(clBtnFace)
              : QColorToColor(QColor::fromRgb(disabled.pixel(0, size.height() - 1)));
      index = list_->StoreMasked(disabled, mask);
    } else {
      const QImage disabled = SystemColoredGlyph(image, transparentColor_);
      index = list_->StoreMasked(
          disabled, QColorToColor(QColor::fromRgb(disabled.pixel(0, size.height() - 1))));
    }
  } else if (state == bsInactive && !ownInactive) {
    if (rules_.OwnInactiveSlice) {
      index = list_->StoreMasked(GrayedGlyph(image, transparentColor_, false), transparentColor_);
    } else {
      index = list_->StoreMasked(GrayedGlyph(image, transparentColor_), ColorToRGB(clBtnFace));
    }
  } else {
    index = list_->StoreMasked(image, transparentColor_);
  }
  indexes_[state] = index;
  return index;
}

void TCustomButtonGlyph::DrawStateImage(TCanvas& canvas, int x, int y, TButtonState state,
                                        bool transparent) {
  if (original_.Empty()) return;
  const int index = CreateStateImage(state);
  if (index >= 0) list_->Draw(canvas, index, x, y, transparent);
}

void TCustomButtonGlyph::DrawCaption(TCanvas& canvas, const QString& caption, TButtonState state,
                                     const TRect& rect, unsigned flags) const {
  if (caption.isEmpty()) return;
  canvas.Brush().SetStyle(bsClear);
  const TColor color = canvas.Font().Color();
  TRect r = rect;
  if (state == bsDisabled) {
    // The report library draws disabled captions left-aligned from the top.
    const unsigned disabledFlags = rules_.ShadowedCaption ? flags : DT_LEFT | DT_TOP;
    r = r.Offset(1, 1);
    canvas.Font().SetColor(rules_.ShadowedCaption ? clBtnHighlight : clWhite);
    canvas.DrawText(caption, r, disabledFlags);
    r = rect;
    canvas.Font().SetColor(rules_.ShadowedCaption ? clBtnShadow : clGray);
    canvas.DrawText(caption, r, disabledFlags);
    canvas.Font().SetColor(color);
  } else {
    canvas.DrawText(caption, r, flags);
  }
}

}  // namespace quarnel
