#include "platform/graphics/canvas.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"

namespace quarnel {

struct TCanvas::SavedState {
  std::optional<QRegion> Clip;
  TBkMode BkMode;
  TColor BkColor;
  int CharExtra;
  int JustifyExtra;
  int JustifyCount;
  TPoint PenPos;
};

namespace {

// Equal fonts but for their colour.
bool SameFace(const TFontData& a, const TFontData& b) {
  return a.Name == b.Name && a.Height == b.Height && a.PixelsPerInch == b.PixelsPerInch &&
         a.Style == b.Style && a.Charset == b.Charset && a.Pitch == b.Pitch &&
         a.Escapement == b.Escapement && a.Orientation == b.Orientation;
}

// Dash lengths of styled one-pixel pens: on, off, on, off, ...
std::span<const int> DashPattern(TPenStyle style) {
  static constexpr int dash[] = {18, 6};
  static constexpr int dot[] = {3, 3};
  static constexpr int dashDot[] = {9, 6, 3, 6};
  static constexpr int dashDotDot[] = {9, 3, 3, 3, 3, 3};
  switch (style) {
    case psDash:
      return dash;
    case psDot:
      return dot;
    case psDashDot:
      return dashDot;
    case psDashDotDot:
      return dashDotDot;
    default:
      return {};
  }
}

// The raster operation of a pen mode; pmBlack and pmWhite paint their colour over.
QPainter::CompositionMode RopComposition(TPenMode mode) {
  switch (mode) {
    case pmNot:
      return QPainter::RasterOp_NotDestination;
    case pmNotCopy:
      return QPainter::RasterOp_NotSource;
    case pmMergePenNot:
      return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot:
      return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen:
      return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen:
      return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge:
      return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge:
      return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask:
      return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask:
      return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor:
      return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor:
      return QPainter::RasterOp_NotSourceXorDestination;
    default:
      return QPainter::CompositionMode_SourceOver;
  }
}

QPainter::CompositionMode CopyModeComposition(TCopyMode mode) {
  switch (mode) {
    case cmSrcAnd:
      return QPainter::RasterOp_SourceAndDestination;
    case cmSrcPaint:
      return QPainter::RasterOp_SourceOrDestination;
    case cmSrcInvert:
      return QPainter::RasterOp_SourceXorDestination;
    case cmNotSrcCopy:
      return QPainter::RasterOp_NotSource;
    case cmSrcErase:
      return QPainter::RasterOp_SourceAndNotDestination;
    case cmNotSrcErase:
      return QPainter::RasterOp_NotSourceAndNotDestination;
    case cmMergePaint:
      return QPainter::RasterOp_NotSourceOrDestination;
    default:
      return QPainter::CompositionMode_SourceOver;
  }
}

// The colour a pen mode paints with.
QColor RopColor(TPenMode mode, TColor color) {
  if (mode == pmBlack) return Qt::black;
  if (mode == pmWhite) return Qt::white;
  return ColorToQColor(color);
}

// floor(a / b) for b > 0.
int FloorDiv(qint64 a, qint64 b) {
  qint64 q = a / b;
  if ((a % b != 0) && (a < 0)) --q;
  return int(q);
}

QBrush BrushOf(const TBrushData& brush, TPenMode mode, bool halfPixelShift) {
  if (brush.Style == bsClear) return Qt::NoBrush;
  if (!brush.Pattern.isNull() && mode != pmBlack && mode != pmWhite) {
    QBrush b(brush.Pattern);
    // The pattern stays aligned to the device origin whatever the painter's translation.
    if (halfPixelShift) b.setTransform(QTransform::fromTranslate(-0.5, -0.5));
    return b;
  }
  return QBrush(RopColor(mode, brush.Color));
}

// Pieces of a text line with their x offsets, so that measuring and drawing place every glyph
// at the same pixel: character extra after each character, justification after each blank.
struct TextPiece {
  QString Text;
  int X = 0;
};

struct TextLayout {
  std::vector<TextPiece> Pieces;
  int Width = 0;
};

TextLayout LayoutText(const QString& text, const QFontMetrics& fm, int charExtra, int justifyExtra,
                      int justifyCount) {
  TextLayout layout;
  const bool justify = justifyCount > 0 && justifyExtra != 0;
  int x = 0;
  if (charExtra == 0 && !justify) {
    layout.Pieces.push_back({text, 0});
    layout.Width = fm.horizontalAdvance(text);
    return layout;
  }
  int breakIndex = 0;
  auto breakShare = [&]() {
    const int share =
        justifyExtra / justifyCount +
        (breakIndex < std::abs(justifyExtra % justifyCount) ? (justifyExtra < 0 ? -1 : 1) : 0);
    ++breakIndex;
    return share;
  };
  if (charExtra != 0) {
    // Character by character, as the device added the extra after each one.
    for (qsizetype i = 0; i < text.size();) {
      qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
      const QString ch = text.mid(i, len);
      layout.Pieces.push_back({ch, x});
      x += fm.horizontalAdvance(ch) + charExtra;
      if (justify && ch == QLatin1String(" ")) x += breakShare();
      i += len;
    }
  } else {
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text.at(i) == QLatin1Char(' ')) {
        if (i > start) {
          const QString word = text.mid(start, i - start);
          layout.Pieces.push_back({word, x});
          x += fm.horizontalAdvance(word);
        }
        if (i < text.size()) {
          layout.Pieces.push_back({QStringLiteral(" "), x});
          x += fm.horizontalAdvance(QLatin1Char(' ')) + breakShare();
        }
        start = i + 1;
      }
    }
  }
  layout.Width = x;
  return layout;
}

// The part of the image scaled to width by height that starts at (fromX, fromY), partWidth by
// partHeight, made without the whole: a null image when the part lies outside or cannot be held.
QImage ScaleNearestPart(const QImage& image, qint64 width, qint64 height, qint64 fromX,
                        qint64 fromY, int partWidth, int partHeight) {
  if (width <= 0 || height <= 0 || image.isNull() || partWidth <= 0 || partHeight <= 0 ||
      fromX < 0 || fromY < 0 || fromX + partWidth > width || fromY + partHeight > height)
    return QImage();
  const QImage src = image.depth() == 32 ? image : image.convertToFormat(QImage::Format_ARGB32);
  if (src.width() == width && src.height() == height && fromX == 0 && fromY == 0 &&
      partWidth == width && partHeight == height)
    return src;
  QImage out(partWidth, partHeight, src.format());
  if (out.isNull()) return out;  // no memory for it: nothing is drawn
  std::vector<int> columns(static_cast<size_t>(partWidth));
  for (int x = 0; x < partWidth; ++x)
    columns[size_t(x)] = int(((2 * (fromX + x) + 1) * src.width()) / (2 * width));
  for (int y = 0; y < partHeight; ++y) {
    const int sy = int(((2 * (fromY + y) + 1) * src.height()) / (2 * height));
    const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
    QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < partWidth; ++x) row[x] = in[columns[size_t(x)]];
  }
  return out;
}

// A rectangle of any extent, up to the largest coordinates, without overflowing its sides.
QRectF Extent(const TRect& r) {
  return QRectF(r.Left, r.Top, qreal(qint64(r.Right) - r.Left), qreal(qint64(r.Bottom) - r.Top));
}

}  // namespace

QImage ScaleNearest(const QImage& image, int width, int height) {
  return ScaleNearestPart(image, width, height, 0, 0, width, height);
}

TCanvas::TCanvas() {
  brush_.OnChange = [this] { brushChanged_ = true; };
}

TCanvas::~TCanvas() = default;

void TCanvas::SetBkMode(TBkMode mode) {
  RequireBrush();
  bkMode_ = mode;
}

void TCanvas::SetBkColor(TColor color) {
  RequireBrush();
  bkColor_ = color;
}

void TCanvas::SetTextJustification(int breakExtra, int breakCount) {
  justifyExtra_ = breakCount > 0 ? breakExtra : 0;
  justifyCount_ = breakCount > 0 ? breakCount : 0;
}

// A brush change takes effect at the next drawing call, and with it the background mode and
// colour of the brush; SetBkMode after that holds until the brush changes again.
void TCanvas::RequireBrush() {
  if (!brushChanged_) return;
  brushChanged_ = false;
  const TBrushData& b = brush_.Data();
  if (b.Style == bsSolid) {
    bkColor_ = b.Color;
    bkMode_ = OPAQUE;
  } else {
    bkMode_ = TRANSPARENT;
  }
}

void TCanvas::Changed() {
  if (OnChange) OnChange();
}

TCanvasState TCanvas::State() {
  RequireBrush();
  TCanvasState s;
  s.Pen = pen_.Data();
  s.Brush = brush_.Data();
  s.Font = font_.Data();
  s.BkMode = bkMode_;
  s.BkColor = bkColor_;
  s.CharExtra = charExtra_;
  s.JustifyExtra = justifyExtra_;
  s.JustifyCount = justifyCount_;
  s.CopyMode = copyMode_;
  return s;
}

void TCanvas::ApplyState(const TCanvasState& state) {
  pen_.SetData(state.Pen);
  brush_.SetData(state.Brush);
  TFontData font = state.Font;
  font.PixelsPerInch = font_.PixelsPerInch();
  font_.SetData(font);
  brushChanged_ = false;
  bkMode_ = state.BkMode;
  bkColor_ = state.BkColor;
  charExtra_ = state.CharExtra;
  justifyExtra_ = state.JustifyExtra;
  justifyCount_ = state.JustifyCount;
  copyMode_ = state.CopyMode;
}

QPainter* TCanvas::BeginDraw() {
  QPainter* p = Painter();
  if (!p) return nullptr;
  const QTransform base = QTransform::fromTranslate(-origin_.x(), -origin_.y());
  if (p->viewTransformEnabled() || p->deviceTransform() != base) {
    p->resetTransform();
    if (!origin_.isNull()) p->setWorldTransform(base);
  }
  if (clipDirty_) {
    if (clip_)
      p->setClipRegion(*clip_);
    else
      p->setClipping(false);
    clipDirty_ = false;
    PainterClipChanged(clip_ ? &*clip_ : nullptr, false);
  }
  // Set only when they differ: every change makes a print engine write its state again.
  const QPainter::RenderHints smooth =
      QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;
  if (p->renderHints() & smooth) p->setRenderHints(smooth, false);
  if (p->compositionMode() != QPainter::CompositionMode_SourceOver)
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (p->backgroundMode() != Qt::TransparentMode) p->setBackgroundMode(Qt::TransparentMode);
  if (p->opacity() != 1.0) p->setOpacity(1.0);
  return p;
}

QRegion TCanvas::EffectiveClip() const { return clip_ ? *clip_ : QRegion(DeviceRect().ToQRect()); }

// ---- lines and shapes ----

void TCanvas::LineTo(int x, int y) {
  RequireBrush();
  const TPoint from = penPos_;
  penPos_ = TPoint(x, y);
  DoLine(from, penPos_);
}

// One-pixel line by pixel steps along the major axis, end point excluded unless asked; styled
// pens switch between pen colour and (opaque mode) background colour by the dash pattern.
void TCanvas::PaintThinLine(QPainter& p, TPoint a, TPoint b, bool withEndPoint) {
  const TPenData& pen = pen_.Data();
  const int dx = b.x() - a.x();
  const int dy = b.y() - a.y();
  int n = std::max(std::abs(dx), std::abs(dy));
  const int steps = withEndPoint ? n + 1 : n;
  if (steps <= 0) return;
  if (n == 0) n = 1;
  const std::span<const int> dashes = DashPattern(pen.Style);
  int period = 0;
  for (int d : dashes) period += d;
  const QColor penColor = RopColor(pen.Mode, pen.Color);
  const QColor bkColor = RopColor(pen.Mode, bkColor_);
  const bool paintGaps = bkMode_ == OPAQUE;
  if (period == 0 && dx == 0) {
    // A solid vertical line: its pixels, one per row, make one column.
    const int last = a.y() + (dy < 0 ? -(steps - 1) : steps - 1);
    p.fillRect(QRect(a.x(), std::min(a.y(), last), 1, steps), penColor);
    return;
  }
  if (period == 0 && dy == 0) {
    // A solid horizontal line: one run.
    const int last = a.x() + (dx < 0 ? -(steps - 1) : steps - 1);
    p.fillRect(QRect(std::min(a.x(), last), a.y(), steps, 1), penColor);
    return;
  }

  // Runs of pixels on one row with one colour become one rectangle.
  int runX = 0, runY = 0, runLen = 0;
  bool runOn = true;
  auto flush = [&] {
    if (runLen > 0) p.fillRect(QRect(runX, runY, runLen, 1), runOn ? penColor : bkColor);
    runLen = 0;
  };
  for (int i = 0; i < steps; ++i) {
    const int x = a.x() + FloorDiv(qint64(2) * i * dx + n, 2 * qint64(n));
    const int y = a.y() + FloorDiv(qint64(2) * i * dy + n, 2 * qint64(n));
    bool on = true;
    if (period > 0) {
      int pos = i % period;
      for (size_t k = 0; k < dashes.size(); ++k) {
        if (pos < dashes[k]) {
          on = (k % 2) == 0;
          break;
        }
        pos -= dashes[k];
      }
    }
    if (!on && !paintGaps) {
      flush();
      continue;
    }
    if (runLen > 0 && y == runY && on == runOn && x == runX + runLen) {
      ++runLen;
    } else if (runLen > 0 && y == runY && on == runOn && x == runX - 1) {
      runX = x;
      ++runLen;
    } else {
      flush();
      runX = x;
      runY = y;
      runLen = 1;
      runOn = on;
    }
  }
  flush();
}

void TCanvas::DoLine(TPoint from, TPoint to) {
  const TPenData& pen = pen_.Data();
  if (pen.Style == psClear || pen.Mode == pmNop) return;
  QPainter* p = BeginDraw();
  if (!p) return;
  p->setCompositionMode(RopComposition(pen.Mode));
  if (pen.Width <= 1) {
    PaintThinLine(*p, from, to, false);
  } else if (from == to) {
    // The round caps of a line without length: a dot of the pen's width, centred on the
    // pixel for odd widths and on its top-left corner for even ones; one span per row, so
    // that XOR touches every pixel once. Each row's span is solved rather than searched, and
    // rows off the device are skipped, so a wide pen costs no more than the device's height.
    const qint64 w = pen.Width;
    const double centre = (w % 2) ? 0.5 : 0.0;
    const double r2 = (double(w) / 2.0) * (double(w) / 2.0);
    const QColor color = RopColor(pen.Mode, pen.Color);
    const auto inside = [&](qint64 dx, double fy) {
      const double fx = double(dx) + 0.5 - centre;
      return fx * fx + fy * fy <= r2;
    };
    const QRect area = p->deviceTransform().inverted().mapRect(
        QRect(0, 0, p->device() ? p->device()->width() : 0, p->device() ? p->device()->height() : 0));
    const qint64 firstRow = std::max(-w, qint64(area.top()) - from.y() - 1);
    const qint64 lastRow = std::min(w, qint64(area.bottom()) - from.y() + 1);
    for (qint64 dy = firstRow; dy <= lastRow; ++dy) {
      const double fy = double(dy) + 0.5 - centre;
      if (fy * fy > r2) continue;
      const double half = std::sqrt(r2 - fy * fy);
      // The solved ends, moved to the exact test's answer where rounding put them off by one.
      qint64 first = qint64(std::ceil(-half - 0.5 + centre));
      qint64 last = qint64(std::floor(half - 0.5 + centre));
      while (!inside(first, fy) && first <= last) ++first;
      while (first - 1 >= -w && inside(first - 1, fy)) --first;
      while (!inside(last, fy) && last >= first) --last;
      while (last + 1 <= w && inside(last + 1, fy)) ++last;
      if (first > last) continue;
      const qint64 left = std::max(qint64(from.x()) + first, qint64(area.left()) - 1);
      const qint64 right = std::min(qint64(from.x()) + last, qint64(area.right()) + 1);
      if (left > right) continue;
      p->fillRect(QRect(int(left), int(from.y() + dy), int(right - left + 1), 1), color);
    }
  } else {
    p->translate(0.5, 0.5);
    p->setPen(
        QPen(RopColor(pen.Mode, pen.Color), pen.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p->setBrush(Qt::NoBrush);
    p->drawLine(from, to);
  }
  Changed();
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  RequireBrush();
  DoRectangle(TRect(left, top, right, bottom).Normalized());
}

void TCanvas::DoRectangle(const TRect& r) {
  const TPenData& pen = pen_.Data();
  const TBrushData& brush = brush_.Data();
  if (pen.Mode == pmNop || r.IsEmpty()) return;
  QPainter* p = BeginDraw();
  if (!p) return;
  p->setCompositionMode(RopComposition(pen.Mode));
  const QBrush fill = BrushOf(brush, pen.Mode, false);
  if (pen.Style == psClear) {
    if (fill.style() != Qt::NoBrush)
      p->fillRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1), fill);
    Changed();
    return;
  }
  const int w = std::max(1, pen.Width);
  const QColor penColor = RopColor(pen.Mode, pen.Color);
  const TRect inner = r.Inflate(-w, -w);
  if (inner.IsEmpty()) {
    p->fillRect(r.ToQRect(), penColor);
    Changed();
    return;
  }
  if (fill.style() != Qt::NoBrush) p->fillRect(inner.ToQRect(), fill);
  if (w == 1 && !DashPattern(pen.Style).empty()) {
    // The styled border runs clockwise from the top-left corner, each pixel once.
    PaintThinLine(*p, TPoint(r.Left, r.Top), TPoint(r.Right - 1, r.Top), false);
    PaintThinLine(*p, TPoint(r.Right - 1, r.Top), TPoint(r.Right - 1, r.Bottom - 1), false);
    PaintThinLine(*p, TPoint(r.Right - 1, r.Bottom - 1), TPoint(r.Left, r.Bottom - 1), false);
    PaintThinLine(*p, TPoint(r.Left, r.Bottom - 1), TPoint(r.Left, r.Top), false);
  } else {
    p->fillRect(QRect(r.Left, r.Top, r.Width(), w), penColor);
    p->fillRect(QRect(r.Left, r.Bottom - w, r.Width(), w), penColor);
    p->fillRect(QRect(r.Left, r.Top + w, w, r.Height() - 2 * w), penColor);
    p->fillRect(QRect(r.Right - w, r.Top + w, w, r.Height() - 2 * w), penColor);
  }
  Changed();
}

void TCanvas::FillRect(const TRect& rect) {
  RequireBrush();
  DoFillRect(rect.Normalized());
}

void TCanvas::DoFillRect(const TRect& rect) { FillWithBrush(QRegion(rect.ToQRect())); }

void TCanvas::FrameRect(const TRect& rect) {
  RequireBrush();
  DoFrameRect(rect.Normalized());
}

void TCanvas::DoFrameRect(const TRect& r) {
  FillWithBrush(QRegion(r.ToQRect()).subtracted(QRegion(r.Inflate(-1, -1).ToQRect())));
}

// Brush fills copy the brush whatever the pen mode.
void TCanvas::FillWithBrush(const QRegion& area) {
  const TBrushData& brush = brush_.Data();
  if (brush.Style == bsClear || area.isEmpty()) return;
  QPainter* p = BeginDraw();
  if (!p) return;
  const QBrush b = BrushOf(brush, pmCopy, false);
  for (const QRect& part : area) p->fillRect(part, b);
  Changed();
}

namespace {

// Sets pen and brush of a painter that draws in pixel-centre space (translated by half a
// pixel) so that a shape with a pen of width w covers exactly its pixels inside the rectangle.
void SetShapeTools(QPainter& p, const TPenData& pen, const TBrushData& brush, TBkMode bkMode,
                   TColor bkColor) {
  p.setCompositionMode(RopComposition(pen.Mode));
  p.translate(0.5, 0.5);
  p.setBrush(BrushOf(brush, pen.Mode, true));
  if (pen.Style == psClear) {
    p.setPen(Qt::NoPen);
    return;
  }
  const QColor color = RopColor(pen.Mode, pen.Color);
  if (pen.Width <= 1) {
    QPen qp(color, 0);
    const std::span<const int> dashes = DashPattern(pen.Style);
    if (!dashes.empty()) {
      QList<qreal> pattern;
      for (int d : dashes) pattern.append(d);
      qp.setDashPattern(pattern);
      if (bkMode == OPAQUE) {
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(RopColor(pen.Mode, bkColor));
      }
    }
    p.setPen(qp);
  } else {
    p.setPen(QPen(color, pen.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  }
}

// The outline rectangle in pixel-centre space of a shape drawn inside r.
QRectF ShapeRect(const TRect& r, const TPenData& pen) {
  if (pen.Style == psClear)  // a clear pen leaves the right and bottom pixel out
    return QRectF(r.Left - 0.5, r.Top - 0.5, r.Width() - 1, r.Height() - 1);
  const qreal inset = (std::max(1, pen.Width) - 1) / 2.0;
  return QRectF(r.Left + inset, r.Top + inset, r.Width() - 1 - 2 * inset,
                r.Height() - 1 - 2 * inset);
}

}  // namespace

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
  RequireBrush();
  DoEllipse(TRect(left, top, right, bottom).Normalized());
}

void TCanvas::DoEllipse(const TRect& r) {
  if (!r.IsEmpty()) PaintShape([&](QPainter& p) { p.drawEllipse(ShapeRect(r, pen_.Data())); });
}

void TCanvas::PaintShape(const std::function<void(QPainter&)>& paint) {
  if (pen_.Mode() == pmNop) return;
  QPainter* p = BeginDraw();
  if (!p) return;
  SetShapeTools(*p, pen_.Data(), brush_.Data(), bkMode_, bkColor_);
  paint(*p);
  Changed();
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int cornerWidth,
                        int cornerHeight) {
  RequireBrush();
  DoRoundRect(TRect(left, top, right, bottom).Normalized(), cornerWidth, cornerHeight);
}

void TCanvas::DoRoundRect(const TRect& r, int cornerWidth, int cornerHeight) {
  if (r.IsEmpty()) return;
  PaintShape([&](QPainter& p) {
    p.drawRoundedRect(ShapeRect(r, pen_.Data()), std::abs(cornerWidth) / 2.0,
                      std::abs(cornerHeight) / 2.0, Qt::AbsoluteSize);
  });
}

void TCanvas::Polygon(const QList<TPoint>& points) {
  RequireBrush();
  if (points.size() >= 2) DoPolygon(points);
}

void TCanvas::DoPolygon(const QList<TPoint>& points) {
  PaintShape(
      [&](QPainter& p) { p.drawPolygon(points.constData(), int(points.size()), Qt::OddEvenFill); });
}

void TCanvas::Polyline(const QList<TPoint>& points) {
  RequireBrush();
  if (points.size() >= 2) DoPolyline(points);
}

void TCanvas::DoPolyline(const QList<TPoint>& points) {
  const TPenData& pen = pen_.Data();
  if (pen.Style == psClear || pen.Mode == pmNop) return;
  QPainter* p = BeginDraw();
  if (!p) return;
  p->setCompositionMode(RopComposition(pen.Mode));
  if (pen.Width <= 1) {
    for (qsizetype i = 1; i < points.size(); ++i)
      PaintThinLine(*p, points[i - 1], points[i], false);
  } else {
    p->translate(0.5, 0.5);
    p->setPen(
        QPen(RopColor(pen.Mode, pen.Color), pen.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p->setBrush(Qt::NoBrush);
    p->drawPolyline(points.constData(), int(points.size()));
  }
  Changed();
}

// ---- text ----

const QFont& TCanvas::CurrentQFont() {
  // The colour is the pen's business, not the face's: texts of one face in several colours
  // share the QFont.
  const TFontData& fd = font_.Data();
  if (!qfont_ || !SameFace(qfont_->first, fd)) {
    qfont_.emplace(fd, ToQFont(fd));
    qfontAscent_ = -1;
  }
  return qfont_->second;
}

int TCanvas::CurrentAscent() {
  const QFont& qf = CurrentQFont();
  if (qfontAscent_ < 0) qfontAscent_ = QFontMetrics(qf).ascent();
  return qfontAscent_;
}

QSize TCanvas::TextExtent(const QString& text) {
  const QFontMetrics fm(CurrentQFont());
  const TextLayout layout = LayoutText(text, fm, charExtra_, justifyExtra_, justifyCount_);
  return QSize(layout.Width, fm.height());
}

TTextMetric TCanvas::TextMetrics() {
  const QFont qf = ToQFont(font_.Data());
  const QFontMetrics fm(qf);
  TTextMetric tm;
  tm.Ascent = fm.ascent();
  tm.Descent = fm.descent();
  tm.Height = tm.Ascent + tm.Descent;
  tm.InternalLeading = std::max(0, tm.Height - qf.pixelSize());
  tm.ExternalLeading = std::max(0, fm.leading());
  tm.AveCharWidth = fm.averageCharWidth();
  tm.MaxCharWidth = fm.maxWidth();
  return tm;
}

void TCanvas::TextOut(int x, int y, const QString& text) {
  ExtTextOut(x, y, 0, nullptr, text);
  penPos_ = TPoint(x + TextWidth(text), y);
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const QString& text) {
  RequireBrush();
  unsigned options = ETO_CLIPPED;
  if (brush_.Style() != bsClear) options |= ETO_OPAQUE;
  ExtTextOut(x, y, options, &rect, text);
}

void TCanvas::ExtTextOut(int x, int y, unsigned options, const TRect* clip, const QString& text) {
  RequireBrush();
  if (!clip) options &= ~(ETO_OPAQUE | ETO_CLIPPED);
  DoText(x, y, options, clip, text);
}

void TCanvas::DoText(int x, int y, unsigned options, const TRect* clip, const QString& text) {
  QPainter* p = BeginDraw();
  if (!p) return;
  const TFontData& fd = font_.Data();
  const QFont& qf = CurrentQFont();
  const int ascent = CurrentAscent();
  const QFontMetrics fm(qf);
  if ((options & ETO_OPAQUE) && clip)
    p->fillRect(clip->Normalized().ToQRect(), ColorToQColor(bkColor_));
  if ((options & ETO_CLIPPED) && clip) {
    const QRegion textClip = EffectiveClip().intersected(clip->Normalized().ToQRect());
    p->setClipRegion(textClip);
    clipDirty_ = true;
    PainterClipChanged(&textClip, false);
  }
  if (!text.isEmpty()) {
    // Plain text is drawn in one piece; its width is only needed under an opaque background.
    const bool plain = charExtra_ == 0 && !(justifyCount_ > 0 && justifyExtra_ != 0);
    const TextLayout layout = plain && bkMode_ != OPAQUE
                                  ? TextLayout{{{text, 0}}, 0}
                                  : LayoutText(text, fm, charExtra_, justifyExtra_, justifyCount_);
    // Turned text is drawn in a turned system at (x, y); level text at its place, which keeps
    // the painter's transform (and a print engine's state) as it is.
    int ox = x, oy = y;
    if (fd.Escapement % 3600 != 0) {
      p->translate(x, y);
      p->rotate(-fd.Escapement / 10.0);
      ox = oy = 0;
    }
    if (bkMode_ == OPAQUE)
      p->fillRect(QRect(ox, oy, layout.Width, fm.height()), ColorToQColor(bkColor_));
    if (p->font() != qf) p->setFont(qf);
    p->setPen(ColorToQColor(fd.Color));
    // Along the baseline: a second pass one pixel on where a bold face would look regular.
    const int passes = (fd.Style & fsBold) && IsPixelTarget() && BoldStemsCollapse(qf) ? 2 : 1;
    for (int shift = 0; shift < passes; ++shift) {
      if (options & ETO_RTLREADING) {
        p->setLayoutDirection(Qt::RightToLeft);
        p->drawText(QPointF(ox + shift, oy + ascent), text);
        p->setLayoutDirection(Qt::LeftToRight);
      } else {
        for (const TextPiece& piece : layout.Pieces)
          DrawTextPiece(*p, QPointF(ox + piece.X + shift, oy + ascent), piece.Text);
      }
    }
  }
  Changed();
}

void TCanvas::DrawTextPiece(QPainter& painter, const QPointF& baseline, const QString& text) {
  painter.drawText(baseline, text);
}

namespace {

// Removes the accelerator marks: "&&" gives "&", "&x" gives x, whose index is returned.
QString StripPrefix(const QString& line, int& accelerator) {
  QString out;
  accelerator = -1;
  for (qsizetype i = 0; i < line.size(); ++i) {
    if (line.at(i) == QLatin1Char('&') && i + 1 < line.size()) {
      ++i;
      if (line.at(i) != QLatin1Char('&') && accelerator < 0) accelerator = int(out.size());
    }
    out.append(line.at(i));
  }
  return out;
}

QString ExpandTabs(const QString& line, int tabWidth,
                   const std::function<int(const QString&)>& width) {
  if (!line.contains(QLatin1Char('\t')) || tabWidth <= 0) return line;
  QString out;
  for (QChar c : line) {
    if (c != QLatin1Char('\t')) {
      out.append(c);
      continue;
    }
    const int w = width(out);
    const int target = (w / tabWidth + 1) * tabWidth;
    do {
      out.append(QLatin1Char(' '));
    } while (width(out) < target);
  }
  return out;
}

}  // namespace

int TCanvas::DrawText(const QString& text, TRect& rect, unsigned format) {
  RequireBrush();
  const TTextMetric tm = TextMetrics();
  const int lineHeight = tm.Height;
  auto width = [this](const QString& s) { return TextWidth(s); };

  QStringList paragraphs;
  if (format & DT_SINGLELINE) {
    paragraphs << text;
  } else {
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    paragraphs = normalized.split(QLatin1Char('\n'));
  }

  struct Line {
    QString Text;
    int Accelerator = -1;
  };
  std::vector<Line> lines;
  const int maxWidth = rect.Width();
  for (const QString& raw : paragraphs) {
    Line whole;
    whole.Text = raw;
    if (!(format & DT_NOPREFIX)) whole.Text = StripPrefix(raw, whole.Accelerator);
    if (format & DT_EXPANDTABS) whole.Text = ExpandTabs(whole.Text, 8 * tm.AveCharWidth, width);
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE) || width(whole.Text) <= maxWidth) {
      lines.push_back(whole);
      continue;
    }
    // Greedy breaking at blanks; a word wider than the rectangle keeps a line of its own.
    const QString& s = whole.Text;
    qsizetype start = 0;
    while (start < s.size()) {
      qsizetype end = start;
      qsizetype lastFit = -1;
      while (end <= s.size()) {
        qsizetype wordEnd = end;
        while (wordEnd < s.size() && s.at(wordEnd) != QLatin1Char(' ')) ++wordEnd;
        if (width(s.mid(start, wordEnd - start)) > maxWidth && lastFit >= 0) break;
        lastFit = wordEnd;
        end = wordEnd + 1;
        if (wordEnd >= s.size()) break;
      }
      Line line;
      line.Text = s.mid(start, lastFit - start);
      while (line.Text.endsWith(QLatin1Char(' '))) line.Text.chop(1);
      if (whole.Accelerator >= start && whole.Accelerator < lastFit)
        line.Accelerator = int(whole.Accelerator - start);
      lines.push_back(line);
      start = lastFit;
      while (start < s.size() && s.at(start) == QLatin1Char(' ')) ++start;
    }
  }

  const int height = int(lines.size()) * lineHeight;
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, width(line.Text));
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE) || widest > maxWidth)
      rect.Right = rect.Left + widest;
    rect.Bottom = rect.Top + height;
    return height;
  }

  int y = rect.Top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      y = rect.Top + (rect.Height() - lineHeight) / 2;
    else if (format & DT_BOTTOM)
      y = rect.Bottom - lineHeight;
  }
  const unsigned options =
      ((format & DT_NOCLIP) ? 0u : ETO_CLIPPED) | ((format & DT_RTLREADING) ? ETO_RTLREADING : 0u);
  for (const Line& line : lines) {
    const int w = width(line.Text);
    int x = rect.Left;
    if (format & DT_CENTER)
      x = rect.Left + (rect.Width() - w) / 2;
    else if (format & DT_RIGHT)
      x = rect.Right - w;
    ExtTextOut(x, y, options, &rect, line.Text);
    if (line.Accelerator >= 0) {
      const TFontData saved = font_.Data();
      const int ax = x + width(line.Text.left(line.Accelerator));
      TFontData underlined = saved;
      underlined.Style |= fsUnderline;
      font_.SetData(underlined);
      const TBkMode savedMode = bkMode_;
      bkMode_ = TRANSPARENT;
      ExtTextOut(ax, y, options, &rect, line.Text.mid(line.Accelerator, 1));
      bkMode_ = savedMode;
      font_.SetData(saved);
    }
    y += lineHeight;
  }
  return height;
}

// ---- images ----

void TCanvas::Draw(int x, int y, const TGraphic& graphic) {
  if (graphic.Empty()) return;
  StretchDraw(Bounds(x, y, graphic.Width(), graphic.Height()), graphic);
}

void TCanvas::StretchDraw(const TRect& dest, const TGraphic& graphic) {
  RequireBrush();
  if (!graphic.Empty()) graphic.Draw(*this, dest);
}

void TCanvas::DrawImage(const TRect& dest, const QImage& image, const TRect& src) {
  RequireBrush();
  DoImage(dest, image, src, std::nullopt);
}

void TCanvas::DrawImageTransparent(const TRect& dest, const QImage& image, const TRect& src,
                                   TColor transparent) {
  RequireBrush();
  DoImage(dest, image, src, transparent);
}

void TCanvas::DoImage(const TRect& dest, const QImage& image, const TRect& src,
                      std::optional<TColor> transparent) {
  const TRect d = dest.Normalized();
  const TRect s = src.Normalized().Intersected(TRect(0, 0, image.width(), image.height()));
  if (d.IsEmpty() || s.IsEmpty() || image.isNull()) return;
  QPainter* p = BeginDraw();
  if (!p) return;
  QImage part = image.copy(s.ToQRect());
  if (transparent) {
    part = part.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = ColorToQColor(*transparent).rgb() & 0xFFFFFF;
    for (int y = 0; y < part.height(); ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(part.scanLine(y));
      for (int x = 0; x < part.width(); ++x)
        if ((row[x] & 0xFFFFFF) == key) row[x] = 0;
    }
  }
  if (copyMode_ == cmBlackness || copyMode_ == cmWhiteness) {
    p->fillRect(Extent(d), copyMode_ == cmBlackness ? Qt::black : Qt::white);
  } else if (copyMode_ == cmDstInvert) {
    p->setCompositionMode(QPainter::RasterOp_NotDestination);
    p->fillRect(Extent(d), Qt::black);
  } else {
    p->setCompositionMode(CopyModeComposition(copyMode_));
    if (ScalesImages()) {
      // Only the part that can show is scaled: a picture drawn far larger than the device
      // (100,000 pixels a side, or up to the largest coordinate) costs what the device holds.
      const TRect shown = d.Intersected(DeviceRect().Intersected(ClipRect()));
      if (!shown.IsEmpty())
        p->drawImage(QPoint(shown.Left, shown.Top),
                     ScaleNearestPart(part, qint64(d.Right) - d.Left, qint64(d.Bottom) - d.Top,
                                      qint64(shown.Left) - d.Left, qint64(shown.Top) - d.Top,
                                      shown.Width(), shown.Height()));
    } else {
      p->drawImage(Extent(d), part);
    }
  }
  Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& src) {
  const QImage* image = source.SourceImage();
  if (!image) return;
  const QPoint o = source.Origin();
  DrawImage(dest, image->copy(),
            TRect(src.Left - o.x(), src.Top - o.y(), src.Right - o.x(), src.Bottom - o.y()));
}

void TCanvas::BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& src,
                        TColor transparent) {
  RequireBrush();
  QImage image = bitmap.Image().convertToFormat(QImage::Format_RGB32);
  const QRgb key = ColorToQColor(transparent).rgb();
  const QRgb fill = ColorToQColor(brush_.Color()).rgb();
  for (int y = 0; y < image.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (row[x] == key) row[x] = fill;
  }
  DoImage(dest, image, src, std::nullopt);
}

// ---- pixels ----

TColor TCanvas::Pixels(int x, int y) {
  const QImage* image = SourceImage();
  const QPoint at = QPoint(x, y) - origin_;
  if (!image || !image->rect().contains(at) || !PtVisible(x, y)) return CLR_INVALID;
  return QColorToColor(QColor::fromRgb(image->pixel(at)));
}

void TCanvas::SetOrigin(QPoint origin) {
  if (origin == origin_) return;
  origin_ = origin;
  // The painter keeps its clip in device pixels: it is given again under the new origin.
  clipDirty_ = true;
}

void TCanvas::SetPixels(int x, int y, TColor color) { DoSetPixel(x, y, color); }

void TCanvas::DoSetPixel(int x, int y, TColor color) {
  QPainter* p = BeginDraw();
  if (!p) return;
  p->fillRect(QRect(x, y, 1, 1), ColorToQColor(color));
  Changed();
}

// ---- clipping ----

void TCanvas::SetClip(std::optional<QRegion> clip) {
  clip_ = std::move(clip);
  clipDirty_ = true;
  ClipChanged();
}

void TCanvas::SelectClipRgn(const TRegion* region) {
  SetClip(region ? std::optional<QRegion>(region->ToQRegion()) : std::nullopt);
}

void TCanvas::ExtSelectClipRgn(const TRegion* region, TRegionCombine mode) {
  if (mode == RGN_COPY || !region) {
    SelectClipRgn(mode == RGN_COPY ? region : nullptr);
    return;
  }
  TRegion combined;
  combined.Combine(TRegion(EffectiveClip()), *region, mode);
  SetClip(combined.ToQRegion());
}

void TCanvas::IntersectClipRect(const TRect& rect) {
  SetClip(EffectiveClip().intersected(rect.Normalized().ToQRect()));
}

void TCanvas::ExcludeClipRect(const TRect& rect) {
  SetClip(EffectiveClip().subtracted(rect.Normalized().ToQRect()));
}

bool TCanvas::GetClipRgn(TRegion& region) const {
  if (!clip_) return false;
  region = TRegion(*clip_);
  return true;
}

TRect TCanvas::ClipRect() const {
  return clip_ ? TRect::FromQRect(clip_->boundingRect()) : DeviceRect();
}

bool TCanvas::RectVisible(const TRect& rect) const {
  const TRect r = rect.Normalized();
  return !r.IsEmpty() && EffectiveClip().intersects(r.ToQRect());
}

bool TCanvas::PtVisible(int x, int y) const { return EffectiveClip().contains(QPoint(x, y)); }

int TCanvas::SaveDC() {
  RequireBrush();
  saved_.push_back({clip_, bkMode_, bkColor_, charExtra_, justifyExtra_, justifyCount_, penPos_});
  return int(saved_.size());
}

bool TCanvas::RestoreDC(int level) {
  const int count = int(saved_.size());
  const int index = level > 0 ? level - 1 : count + level;
  if (level == 0 || index < 0 || index >= count) return false;
  const SavedState s = saved_[index];
  saved_.resize(index);
  bkMode_ = s.BkMode;
  bkColor_ = s.BkColor;
  charExtra_ = s.CharExtra;
  justifyExtra_ = s.JustifyExtra;
  justifyCount_ = s.JustifyCount;
  penPos_ = s.PenPos;
  if (s.Clip != clip_) SetClip(s.Clip);
  return true;
}

// ---- image and device canvases ----

TImageCanvas::TImageCanvas(QImage* image) : image_(image) {
  Q_ASSERT(image_);
  if (!image_->isNull() && image_->depth() != 32)
    *image_ = image_->convertToFormat(image_->hasAlphaChannel() ? QImage::Format_ARGB32
                                                                : QImage::Format_RGB32);
}

TImageCanvas::~TImageCanvas() { EndPaint(); }

void TImageCanvas::EndPaint() {
  if (painter_) {
    painter_->end();
    painter_.reset();
  }
}

QSize TImageCanvas::DeviceSize() const { return image_->size(); }

const QImage* TImageCanvas::SourceImage() { return image_; }

QPainter* TImageCanvas::Painter() {
  if (image_->isNull()) return nullptr;
  if (!painter_) {
    if (image_->depth() != 32) *image_ = image_->convertToFormat(QImage::Format_RGB32);
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(image_)) {
      painter_.reset();
      return nullptr;
    }
    // Clips are logical: the origin's transform comes first.
    if (!Origin().isNull())
      painter_->setWorldTransform(QTransform::fromTranslate(-Origin().x(), -Origin().y()));
    // A fresh painter has no clip; the canvas's clip must be set again.
    PainterClipChanged(nullptr, true);
    const std::optional<QRegion> clip = ClipRegion();
    if (clip) {
      painter_->setClipRegion(*clip);
      PainterClipChanged(&*clip, false);
    }
  }
  return painter_.get();
}

TDeviceCanvas::TDeviceCanvas(QPaintDevice* device) : device_(device) {
  Font().SetPixelsPerInch(PixelsPerInch());
  Font().SetSize(8);
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(device_)) painter_.reset();
}

TDeviceCanvas::~TDeviceCanvas() { EndDoc(); }

bool TDeviceCanvas::NewPage() {
  auto* paged = dynamic_cast<QPagedPaintDevice*>(device_);
  return painter_ && paged && paged->newPage();
}

void TDeviceCanvas::EndDoc() {
  if (painter_) {
    painter_->end();
    painter_.reset();
  }
}

QSize TDeviceCanvas::DeviceSize() const { return QSize(device_->width(), device_->height()); }

int TDeviceCanvas::PixelsPerInch() const { return device_->logicalDpiX(); }

QPainter* TDeviceCanvas::Painter() { return painter_.get(); }

}  // namespace quarnel
