#include "designer/designer_page_canvas.h"

#include <QGlyphRun>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace quarnel {

// How the surface's canvas draws the same pixels faster than the painter would:
// - Fills with an opaque colour or an opaque pattern, level one-pixel solid lines and frames
//   are written into the image's pixels, part by part of the clip the painter applies (the
//   painter is given the canvas's clip as for drawing itself). A page redraw makes
//   tens of thousands of them, each under a clip of many rectangles, and the painter's cost
//   per call (state, clip spans) is many times the few pixels it paints. The painter fills an
//   opaque colour or pattern by copying it into the rectangle's parts that lie in the clip,
//   which is what is done here; the painter's other cases (raster operations, dashed and
//   slanting lines, images) still go through it.
// - A text is laid out once per font and drawn from its glyphs afterwards (the same pixels as
//   drawing the text; struck-out text is drawn as text, as its stroke is not part of the glyphs).
//   Without antialiasing the painter paints a glyph's pixels in the pen's colour or not at all:
//   the pixels it paints for a text are kept once and written directly afterwards.
// - When a fill does go through the painter: Qt hands a fill of more than about 96 row pieces
//   to its thread pool, and waking the pool costs more than the fill. Tall fills and tall solid
//   vertical lines are drawn in strips of fewer rows, the fewer the more pieces the clip cuts
//   each row into; as fills are aligned to the device and a solid line does not depend on where
//   it is cut, that paints the same pixels.
namespace {

constexpr int kStrip = 64;
constexpr int kMaxGlyphEntries = 20000;

// Pen modes that paint the pen's colour over what is there.
bool CopiesPen(TPenMode mode) { return mode == pmCopy || mode == pmBlack || mode == pmWhite; }

// The pixel of an opaque colour in a 32-bit image.
QRgb PixelOf(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

QRgb PenPixel(const TPenData& pen) {
  if (pen.Mode == pmBlack) return qRgb(0, 0, 0);
  if (pen.Mode == pmWhite) return qRgb(255, 255, 255);
  return PixelOf(pen.Color);
}

bool SolidPen(const TPenData& pen) {
  return pen.Style == psSolid || pen.Style == psInsideFrame || pen.Width > 1;
}

}  // namespace

struct TSurfaceCanvas::GlyphCache {
  // The pixels the painter's drawing of a text's glyphs paints, for one fraction of a pixel of
  // its origin: rows of pixels relative to the origin's whole pixel.
  struct Mask {
    QPointF fraction{-1, -1};
    bool usable = false;
    std::vector<QRect> rows;
    QRect extent;  // of the rows
  };
  struct Glyphs {
    QList<QGlyphRun> runs;  // placed with the top of the line at 0
    qreal ascent = 0;
    QRectF bounds;  // of the glyphs
    QPointF least;  // the least glyph position
    Mask mask;
  };
  struct FontGlyphs {
    QFont font;
    Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
    QHash<QString, Glyphs> texts;
  };

  Glyphs& Of(QPainter& painter, const QFont& font, const QString& text) {
    const Qt::LayoutDirection direction = painter.layoutDirection();
    if (!lastFont || lastFont->direction != direction || lastFont->font != font) {
      auto it = std::find_if(fonts.begin(), fonts.end(), [&](const auto& f) {
        return f->direction == direction && f->font == font;
      });
      if (it == fonts.end()) {
        fonts.push_back(std::make_unique<FontGlyphs>());
        fonts.back()->font = font;
        fonts.back()->direction = direction;
        it = fonts.end() - 1;
      }
      lastFont = it->get();
    }
    QHash<QString, Glyphs>& texts = lastFont->texts;
    const auto known = texts.find(text);
    if (known != texts.end()) return *known;
    // A page with very many different texts starts over now and then, so the cache stays small.
    if (++entries > kMaxGlyphEntries) {
      for (auto& f : fonts) f->texts.clear();
      entries = 1;
    }
    QTextLayout layout(text, font, painter.device());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    Glyphs glyphs;
    if (line.isValid()) {
      line.setLineWidth(std::numeric_limits<int>::max() / 4);
      line.setPosition(QPointF(0, 0));
      glyphs.ascent = line.ascent();
    }
    layout.endLayout();
    glyphs.runs = layout.glyphRuns();
    bool first = true;
    for (const QGlyphRun& run : glyphs.runs) {
      glyphs.bounds |= run.boundingRect();
      for (const QPointF& p : run.positions()) {
        glyphs.least =
            first ? p
                  : QPointF(std::min(glyphs.least.x(), p.x()), std::min(glyphs.least.y(), p.y()));
        first = false;
      }
    }
    return *texts.insert(text, std::move(glyphs));
  }

  std::vector<std::unique_ptr<FontGlyphs>> fonts;
  FontGlyphs* lastFont = nullptr;
  int entries = 0;
};

namespace {

// Draws the glyphs with the painter's hints into a scratch image and keeps the pixels painted.
// Without antialiasing they are painted in the pen's colour or not at all; where the scratch
// shows anything else, or paint near its edge, the mask is not used. The painter places
// glyphs by whole pixels from their positions in 1/64 pixel, the same for every whole-pixel
// shift of a non-negative position, so the mask fits wherever the fraction is the same.
void MakeMask(const QPainter& painter, const QList<QGlyphRun>& runs, const QRectF& bounds,
              const QPointF& fraction, std::vector<QRect>& rows, bool& usable) {
  rows.clear();
  usable = false;
  const int pad = 8 + int(std::ceil(bounds.height()));
  const int left = int(std::floor(bounds.left())), top = int(std::floor(bounds.top()));
  const QSize size(int(std::ceil(bounds.right())) - left + 2 * pad,
                   int(std::ceil(bounds.bottom())) - top + 2 * pad);
  if (size.width() > 4000 || size.height() > 1000) return;
  const QPoint whole(pad - left, pad - top);
  QImage scratch(size, QImage::Format_RGB32);
  scratch.fill(Qt::white);
  {
    QPainter p(&scratch);
    p.setRenderHints(QPainter::RenderHints(0xffff), false);
    p.setRenderHints(painter.renderHints(), true);
    p.setPen(QPen(Qt::black));
    for (const QGlyphRun& run : runs) p.drawGlyphRun(QPointF(whole) + fraction, run);
  }
  const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
  for (int y = 0; y < size.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
    for (int x = 0; x < size.width();) {
      if (line[x] == white) {
        ++x;
        continue;
      }
      if (line[x] != black || y == 0 || x == 0 || y == size.height() - 1) return;
      const int start = x;
      while (x < size.width() && line[x] == black) ++x;
      if (x == size.width()) return;
      rows.push_back(QRect(start - whole.x(), y - whole.y(), x - start, 1));
    }
  }
  usable = true;
}

}  // namespace

TSurfaceCanvas::TSurfaceCanvas(QImage* image)
    : TImageCanvas(image), image_(image), glyphs_(std::make_unique<GlyphCache>()) {}

TSurfaceCanvas::~TSurfaceCanvas() = default;

void TSurfaceCanvas::PainterClipChanged(const QRegion* region, bool newPainter) {
  PainterClip& pc = painterClip_;
  if (newPainter) {
    pc = PainterClip{};
  } else if (!region) {
    // Switching clipping off also switches off the clip the painter keeps.
    if (pc.enabled) {
      pc.enabled = false;
      pc.keptEnabled = false;
    }
  } else {
    pc.enabled = true;
    pc.region = *region;
    // A one-rectangle clip is made anew, switched on; a region reuses the clip kept, as it is.
    if (region->rectCount() == 1 || !pc.kept) {
      pc.kept = true;
      pc.keptEnabled = true;
    }
  }
}

bool TSurfaceCanvas::Direct(const QRegion*& clip) {
  // Pixels are written at device coordinates: a moved origin goes through the painter.
  if (!DirectPixels || image_->isNull() || image_->format() != QImage::Format_RGB32 ||
      !Origin().isNull())
    return false;
  // A painter clipping normally only changes its region when given the next one: it may as
  // well get it when it draws next. Otherwise it takes the canvas's clip now, as it would for
  // drawing itself, so that its clip goes on as if it had drawn.
  const PainterClip& pc = painterClip_;
  const std::optional<QRegion>& next = ClipRegion();
  if (next && image_->paintingActive() && pc.enabled && pc.kept && pc.keptEnabled) {
    clip = &*next;
    return true;
  }
  return BeginDraw() && PainterClipNow(clip);
}

bool TSurfaceCanvas::PainterClipNow(const QRegion*& clip) const {
  const PainterClip& pc = painterClip_;
  if (!pc.enabled) {
    clip = nullptr;
    return true;
  }
  // A region given to a painter whose kept clip is switched off is not applied: the painter
  // draws as it does then.
  if (!pc.kept || !pc.keptEnabled) return false;
  clip = &pc.region;
  return true;
}

bool TSurfaceCanvas::Within(const QRect& rect, const QRegion* clip) const {
  if (rect.isEmpty() || !image_->rect().contains(rect)) return false;
  if (!clip) return true;
  const QRect* const end = clip->end();
  const QRect* it = std::partition_point(clip->begin(), end,
                                         [&](const QRect& c) { return c.bottom() < rect.top(); });
  for (; it != end && it->top() <= rect.top(); ++it)
    if (it->contains(rect)) return true;
  return false;
}

void TSurfaceCanvas::PaintParts(const QRect& rect, const QRegion* clip, const QImage* pattern,
                                QRgb color) {
  const int left = std::max(rect.left(), 0), right = std::min(rect.right(), image_->width() - 1);
  const int top = std::max(rect.top(), 0), bottom = std::min(rect.bottom(), image_->height() - 1);
  if (left > right || top > bottom) return;
  uchar* const bits = image_->bits();
  const qsizetype stride = image_->bytesPerLine();
  // Columns x0..x1 of rows y0..y1, all inside the image.
  auto paint = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(bits + y * stride) + x0;
      if (!pattern) {
        std::fill_n(row, x1 - x0 + 1, color);
        continue;
      }
      // The pattern is tiled from the device's origin.
      const QRgb* source =
          reinterpret_cast<const QRgb*>(pattern->constScanLine(y % pattern->height()));
      const int width = pattern->width();
      for (int x = x0, sx = x0 % width; x <= x1; ++x) {
        *row++ = source[sx];
        if (++sx == width) sx = 0;
      }
    }
  };
  if (!clip) {
    paint(left, top, right, bottom);
    return;
  }
  // The region's rectangles run in bands from top to bottom, so their bottoms never fall.
  const QRect* const end = clip->end();
  const QRect* it =
      std::partition_point(clip->begin(), end, [&](const QRect& c) { return c.bottom() < top; });
  for (; it != end && it->top() <= bottom; ++it) {
    const int x0 = std::max(left, it->left()), x1 = std::min(right, it->right());
    const int y0 = std::max(top, it->top()), y1 = std::min(bottom, it->bottom());
    if (x0 <= x1 && y0 <= y1) paint(x0, y0, x1, y1);
  }
}

bool TSurfaceCanvas::DirectFill(const TRect& rect, const TBrushData& brush, QRgb color) {
  const QImage* pattern = brush.Pattern.isNull() ? nullptr : &brush.Pattern;
  if (pattern && pattern->format() != QImage::Format_RGB32) return false;
  const QRegion* clip = nullptr;
  if (!Direct(clip)) return false;
  PaintParts(rect.ToQRect(), clip, pattern, color);
  Changed();
  return true;
}

void TSurfaceCanvas::DoFillRect(const TRect& rect) {
  const TBrushData& brush = Brush().Data();
  if (brush.Style == bsClear || rect.IsEmpty()) return;
  if (!DirectFill(rect, brush, PixelOf(brush.Color))) FillStrips(rect);
}

void TSurfaceCanvas::FillStrips(const TRect& rect) {
  // Under a clip of many rectangles each row of a fill becomes as many pieces, which count.
  const std::optional<QRegion>& clip = ClipRegion();
  const int pieces = clip ? std::clamp(int(clip->rectCount()), 1, kStrip) : 1;
  const int rows = kStrip / pieces;
  for (int top = rect.Top; top < rect.Bottom; top += rows)
    TImageCanvas::DoFillRect(TRect(rect.Left, top, rect.Right, std::min(rect.Bottom, top + rows)));
}

void TSurfaceCanvas::DoLine(TPoint from, TPoint to) {
  const TPenData& pen = Pen().Data();
  const int dx = to.x() - from.x(), dy = to.y() - from.y();
  if (pen.Width <= 1 && CopiesPen(pen.Mode) && SolidPen(pen) && (dx == 0 || dy == 0)) {
    // A one-pixel line stops before its end point.
    const int steps = std::max(std::abs(dx), std::abs(dy)), last = steps - 1;
    const QRect r = dx == 0 ? QRect(from.x(), dy < 0 ? from.y() - last : from.y(), 1, steps)
                            : QRect(dx < 0 ? from.x() - last : from.x(), from.y(), steps, 1);
    if (DirectFill(TRect::FromQRect(r), TBrushData{}, PenPixel(pen))) return;
  }
  if (from.x() != to.x() || std::abs(dy) <= kStrip || pen.Width > 1 || pen.Style != psSolid) {
    TImageCanvas::DoLine(from, to);
    return;
  }
  const int step = dy > 0 ? kStrip : -kStrip;
  for (int y = from.y(); y != to.y();) {
    const int next = std::abs(to.y() - y) > kStrip ? y + step : to.y();
    TImageCanvas::DoLine(TPoint(from.x(), y), TPoint(from.x(), next));
    y = next;
  }
}

void TSurfaceCanvas::DoRectangle(const TRect& r) {
  const TPenData& pen = Pen().Data();
  const TBrushData& brush = Brush().Data();
  const bool dashed = pen.Width <= 1 && !SolidPen(pen) && pen.Style != psClear;
  const bool oddPattern = !brush.Pattern.isNull() && brush.Pattern.format() != QImage::Format_RGB32;
  const QRegion* clip = nullptr;
  if (pen.Mode == pmNop || r.IsEmpty() || !CopiesPen(pen.Mode) || dashed || oddPattern ||
      !Direct(clip)) {
    TImageCanvas::DoRectangle(r);
    return;
  }
  // The brush paints with the pen's mode: pmBlack and pmWhite paint their colour instead of
  // the brush's colour or pattern.
  const QImage* pattern = pen.Mode == pmCopy && !brush.Pattern.isNull() ? &brush.Pattern : nullptr;
  const QRgb fillColor = pen.Mode == pmCopy ? PixelOf(brush.Color) : PenPixel(pen);
  const bool filled = brush.Style != bsClear;
  const int w = std::max(1, pen.Width);
  const QRgb penColor = PenPixel(pen);
  const TRect inner = r.Inflate(-w, -w);
  if (pen.Style == psClear) {
    if (filled)
      PaintParts(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1), clip, pattern, fillColor);
  } else if (inner.IsEmpty()) {
    PaintParts(r.ToQRect(), clip, nullptr, penColor);
  } else {
    if (filled) PaintParts(inner.ToQRect(), clip, pattern, fillColor);
    PaintParts(QRect(r.Left, r.Top, r.Width(), w), clip, nullptr, penColor);
    PaintParts(QRect(r.Left, r.Bottom - w, r.Width(), w), clip, nullptr, penColor);
    PaintParts(QRect(r.Left, r.Top + w, w, r.Height() - 2 * w), clip, nullptr, penColor);
    PaintParts(QRect(r.Right - w, r.Top + w, w, r.Height() - 2 * w), clip, nullptr, penColor);
  }
  Changed();
}

void TSurfaceCanvas::DoSetPixel(int x, int y, TColor color) {
  if (!DirectFill(TRect(x, y, x + 1, y + 1), TBrushData{}, PixelOf(color)))
    TImageCanvas::DoSetPixel(x, y, color);
}

void TSurfaceCanvas::DrawTextPiece(QPainter& painter, const QPointF& baseline,
                                   const QString& text) {
  const QFont& font = painter.font();
  if (font.strikeOut() || painter.layoutDirection() == Qt::RightToLeft) {
    TImageCanvas::DrawTextPiece(painter, baseline, text);
    return;
  }
  GlyphCache::Glyphs& glyphs = glyphs_->Of(painter, font, text);  // laid out as the painter would
  const QPointF origin(baseline.x(), baseline.y() - glyphs.ascent);
  const QPointF corner(std::floor(origin.x()), std::floor(origin.y()));
  const QColor color = painter.pen().color();
  const QRegion* clip = nullptr;
  if (painter.transform().isIdentity() && color.alpha() == 255 &&
      painter.pen().style() == Qt::SolidLine && painter.opacity() == 1.0 &&
      painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
      origin.x() + glyphs.least.x() >= 0 && origin.y() + glyphs.least.y() >= 0 && DirectPixels &&
      image_->format() == QImage::Format_RGB32 && PainterClipNow(clip)) {
    GlyphCache::Mask& mask = glyphs.mask;
    const QPointF fraction = origin - corner;
    if (mask.fraction != fraction) {
      MakeMask(painter, glyphs.runs, glyphs.bounds, fraction, mask.rows, mask.usable);
      mask.fraction = fraction;
      mask.extent = QRect();
      for (const QRect& row : mask.rows) mask.extent |= row;
    }
    if (mask.usable) {
      const QPoint at = corner.toPoint();
      const QRgb rgb = color.rgb();
      if (Within(mask.extent.translated(at), clip)) {
        // Wholly inside the image and the clip, as most texts are: no clipping per row.
        uchar* const bits = image_->bits();
        const qsizetype stride = image_->bytesPerLine();
        for (const QRect& row : mask.rows) {
          const QRect r = row.translated(at);
          for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(bits + y * stride) + r.left(), r.width(), rgb);
        }
        return;
      }
      for (const QRect& row : mask.rows) PaintParts(row.translated(at), clip, nullptr, rgb);
      return;
    }
  }
  for (const QGlyphRun& run : glyphs.runs) painter.drawGlyphRun(origin, run);
}

bool TSurfaceBuffer::SetSize(int width, int height) {
  const QSize size(std::max(1, width), std::max(1, height));
  if (canvas_ && image_.size() == size) return false;
  canvas_.reset();
  image_ = QImage(size, QImage::Format_RGB32);
  image_.fill(Qt::white);
  canvas_ = std::make_unique<TSurfaceCanvas>(&image_);
  return true;
}

TCanvas& TSurfaceBuffer::Canvas() {
  if (!canvas_) SetSize(1, 1);
  return *canvas_;
}

const QImage& TSurfaceBuffer::Image() {
  EndPaint();
  return image_;
}

void TSurfaceBuffer::EndPaint() {
  if (canvas_) canvas_->EndPaint();
}

void TSurfaceBuffer::PaintOn(QPainter& painter, const QRegion& region) {
  const QImage& image = Image();
  // Under a clip of several rectangles (a widget partly covered by its children) the painter
  // draws an image span by span, waking its helper threads each time. The rows of the
  // region's rectangles are copied instead where the painter writes plain pixels of the same
  // format at a whole-pixel offset: the same pixels.
  QPaintEngine* engine = painter.paintEngine();
  QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  const QTransform& transform = painter.deviceTransform();
  if (device && device->devType() == QInternal::Image &&
      transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx()) &&
      transform.dy() == std::floor(transform.dy()) && painter.opacity() == 1.0 &&
      painter.compositionMode() == QPainter::CompositionMode_SourceOver) {
    auto* target = static_cast<QImage*>(device);
    if (target->format() == image.format() && target->devicePixelRatio() == 1.0 &&
        image.devicePixelRatio() == 1.0) {
      const QPoint offset(int(transform.dx()), int(transform.dy()));
      const QRect bounds = image.rect().translated(offset) & target->rect();
      uchar* const bits = target->bits();
      const qsizetype stride = target->bytesPerLine();
      for (const QRect& part : region) {
        const QRect r = part.translated(offset) & bounds;
        if (r.isEmpty()) continue;
        for (int y = r.top(); y <= r.bottom(); ++y)
          std::memcpy(bits + y * stride + r.left() * 4,
                      image.constScanLine(y - offset.y()) + (r.left() - offset.x()) * 4,
                      size_t(r.width()) * 4);
      }
      return;
    }
  }
  painter.drawImage(0, 0, image);
}

}  // namespace quarnel
