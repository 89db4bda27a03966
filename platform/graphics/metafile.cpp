#include "platform/graphics/metafile.h"

#include <QFontMetrics>
#include <QTransform>
#include <QtDebug>
#include <cmath>

#include "platform/graphics/metafile_render.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {

namespace {

constexpr int kScreenPpi = 96;

int RoundToInt(double v) { return int(std::nearbyint(v)); }

// Maps recorded coordinates into the replay rectangle.
struct Mapping {
  double Sx = 1, Sy = 1;
  int Dx = 0, Dy = 0;
  int Ox = 0, Oy = 0;  // the frame's origin in recorded coordinates

  int X(int x) const { return Dx + RoundToInt((x - Ox) * Sx); }
  int Y(int y) const { return Dy + RoundToInt((y - Oy) * Sy); }
  TPoint P(TPoint p) const { return TPoint(X(p.x()), Y(p.y())); }
  TRect R(const TRect& r) const { return TRect(X(r.Left), Y(r.Top), X(r.Right), Y(r.Bottom)); }
  QRegion Region(const QRegion& region) const {
    QRegion out;
    for (const QRect& r : region) out += R(TRect::FromQRect(r)).Normalized().ToQRect();
    return out;
  }
  int W(int w) const { return w <= 1 ? w : std::max(1, RoundToInt(w * Sx)); }
  bool Identity() const { return Sx == 1 && Sy == 1 && Dx == Ox && Dy == Oy; }
};

TCanvasState ScaledState(const TCanvasState& s, const Mapping& m) {
  if (m.Sx == 1 && m.Sy == 1) return s;
  TCanvasState out = s;
  out.Pen.Width = m.W(s.Pen.Width);
  if (s.Font.Height != 0) {
    const int h = RoundToInt(s.Font.Height * m.Sy);
    out.Font.Height = h != 0 ? h : (s.Font.Height < 0 ? -1 : 1);
  }
  out.CharExtra = RoundToInt(s.CharExtra * m.Sx);
  out.JustifyExtra = RoundToInt(s.JustifyExtra * m.Sx);
  return out;
}

void DrawPlaceholder(TCanvas& canvas, const TRect& dest) {
  const TCanvasState saved = canvas.State();
  canvas.Brush().SetStyle(bsClear);
  canvas.Pen().SetData(TPenData{});
  canvas.Rectangle(dest);
  canvas.MoveTo(dest.Left, dest.Top);
  canvas.LineTo(dest.Right - 1, dest.Bottom - 1);
  canvas.MoveTo(dest.Right - 1, dest.Top);
  canvas.LineTo(dest.Left, dest.Bottom - 1);
  TFontData font;
  font.Name = QStringLiteral("Arial");
  font.Color = clBlack;
  canvas.Font().SetData(font);
  canvas.SetBkMode(OPAQUE);
  canvas.SetBkColor(clWhite);
  canvas.ExtTextOut(dest.Left + 2, dest.Top + 2, ETO_CLIPPED, &dest,
                    QStringLiteral("Metafile cannot be shown"));
  canvas.ApplyState(saved);
}

}  // namespace

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

bool TMetafile::Empty() const { return bytes_.isEmpty() && records_.empty(); }

int TMetafile::Width() const {
  if (width_ > 0 || !bytes_.isEmpty()) return width_;
  return Frame().Right;
}

int TMetafile::Height() const {
  if (height_ > 0 || !bytes_.isEmpty()) return height_;
  return Frame().Bottom;
}

void TMetafile::SetWidth(int width) {
  width_ = std::max(0, width);
  mmWidth_ = MulDiv(width_, 2540, kScreenPpi);
  Changed();
}

void TMetafile::SetHeight(int height) {
  height_ = std::max(0, height);
  mmHeight_ = MulDiv(height_, 2540, kScreenPpi);
  Changed();
}

int TMetafile::MMWidth() const {
  return width_ > 0 || !bytes_.isEmpty() ? mmWidth_ : MulDiv(Width(), 2540, kScreenPpi);
}
int TMetafile::MMHeight() const {
  return height_ > 0 || !bytes_.isEmpty() ? mmHeight_ : MulDiv(Height(), 2540, kScreenPpi);
}

// Without a set size a recording spans from the origin to the furthest point it draws.
TRect TMetafile::Frame() const {
  if (width_ > 0 && height_ > 0) return TRect(0, 0, width_, height_);
  int right = 0, bottom = 0;
  for (const TMetaRecord& r : records_) {
    TRect box = r.Kind == TMetaRecordKind::Text ? r.Bounds : r.Rect;
    for (const TPoint& p : r.Points) {
      box.Right = std::max(box.Right, p.x() + 1);
      box.Bottom = std::max(box.Bottom, p.y() + 1);
    }
    right = std::max(right, box.Right);
    bottom = std::max(bottom, box.Bottom);
  }
  return TRect(0, 0, width_ > 0 ? width_ : right, height_ > 0 ? height_ : bottom);
}

void TMetafile::Clear() {
  bytes_.clear();
  records_.clear();
  enhanced_ = true;
  width_ = height_ = mmWidth_ = mmHeight_ = 0;
  Changed();
}

void TMetafile::AddRecord(TMetaRecord record) {
  bytes_.clear();
  records_.push_back(std::move(record));
}

void TMetafile::LoadFromBytes(const QByteArray& bytes) {
  const TMetafileHeader header = CheckMetafile(bytes);
  records_.clear();
  bytes_ = bytes;
  enhanced_ = header.Enhanced;
  mmWidth_ = header.MMWidth;
  mmHeight_ = header.MMHeight;
  width_ = MulDiv(mmWidth_, kScreenPpi, 2540);
  height_ = MulDiv(mmHeight_, kScreenPpi, 2540);
  Changed();
}

QByteArray TMetafile::SaveToBytes() const {
  if (!records_.empty() && bytes_.isEmpty())
    throw EInvalidGraphicOperation(
        QStringLiteral("A recorded metafile has no file form and cannot be saved"));
  return bytes_;
}

std::unique_ptr<TGraphic> TMetafile::Clone() const {
  auto copy = std::make_unique<TMetafile>();
  copy->Assign(*this);
  return copy;
}

void TMetafile::Assign(const TGraphic& source) {
  if (&source == this) return;
  const auto* other = dynamic_cast<const TMetafile*>(&source);
  if (!other) AssignError(source);
  bytes_ = other->bytes_;
  records_ = other->records_;
  enhanced_ = other->enhanced_;
  mmWidth_ = other->mmWidth_;
  mmHeight_ = other->mmHeight_;
  width_ = other->width_;
  height_ = other->height_;
  SetTransparent(other->Transparent());
  Changed();
}

std::vector<TMetafileTextItem> TMetafile::TextItems() const {
  std::vector<TMetafileTextItem> items;
  for (size_t i = 0; i < records_.size(); ++i) {
    const TMetaRecord& r = records_[i];
    if (r.Kind != TMetaRecordKind::Text) continue;
    items.push_back({int(i), r.Points.value(0), r.Bounds, r.State->Font, r.Text, r.Options});
  }
  return items;
}

void TMetafile::Draw(TCanvas& canvas, const TRect& dest) const {
  if (Empty() || dest.IsEmpty()) return;
  if (!bytes_.isEmpty()) {
    const TRect d = dest.Normalized();
    const QImage image =
        RenderMetafile(bytes_, enhanced_, QSize(d.Width(), d.Height()), renderError_);
    if (image.isNull()) {
      qWarning("Metafile drawn as a placeholder: %s", qPrintable(renderError_));
      DrawPlaceholder(canvas, d);
      return;
    }
    const TCopyMode mode = canvas.CopyMode();
    canvas.SetCopyMode(cmSrcCopy);
    canvas.DrawImage(d, image, TRect(0, 0, image.width(), image.height()));
    canvas.SetCopyMode(mode);
    return;
  }
  Play(canvas, dest);
}

void TMetafile::Play(TCanvas& target, const TRect& dest) const {
  if (records_.empty()) return;
  const TRect frame = Frame();
  Mapping m;
  if (frame.Width() > 0) m.Sx = double(dest.Width()) / frame.Width();
  if (frame.Height() > 0) m.Sy = double(dest.Height()) / frame.Height();
  m.Dx = dest.Left;
  m.Dy = dest.Top;
  m.Ox = frame.Left;
  m.Oy = frame.Top;

  const TCanvasState saved = target.State();
  const TPoint savedPen = target.PenPos();
  TRegion base;
  const bool hasBase = target.GetClipRgn(base);
  const int level = target.SaveDC();
  const TCanvasState* applied = nullptr;
  for (const TMetaRecord& r : records_) {
    if (r.Kind == TMetaRecordKind::Clip) {
      if (!r.Clip) {
        target.SelectClipRgn(hasBase ? &base : nullptr);
      } else {
        QRegion clip = m.Region(*r.Clip);
        if (hasBase) clip = clip.intersected(base.ToQRegion());
        const TRegion region(clip);
        target.SelectClipRgn(&region);
      }
      continue;
    }
    if (applied != r.State.get()) {
      target.ApplyState(ScaledState(*r.State, m));
      applied = r.State.get();
    }
    switch (r.Kind) {
      case TMetaRecordKind::Line:
        target.MoveTo(m.X(r.Points[0].x()), m.Y(r.Points[0].y()));
        target.LineTo(m.X(r.Points[1].x()), m.Y(r.Points[1].y()));
        break;
      case TMetaRecordKind::Rectangle:
        target.Rectangle(m.R(r.Rect));
        break;
      case TMetaRecordKind::FillRect:
        target.FillRect(m.R(r.Rect));
        break;
      case TMetaRecordKind::FrameRect:
        target.FrameRect(m.R(r.Rect));
        break;
      case TMetaRecordKind::Ellipse:
        target.Ellipse(m.R(r.Rect));
        break;
      case TMetaRecordKind::RoundRect: {
        const TRect rr = m.R(r.Rect);
        target.RoundRect(rr.Left, rr.Top, rr.Right, rr.Bottom, RoundToInt(r.CornerWidth * m.Sx),
                         RoundToInt(r.CornerHeight * m.Sy));
        break;
      }
      case TMetaRecordKind::Polygon:
      case TMetaRecordKind::Polyline: {
        QList<TPoint> points;
        points.reserve(r.Points.size());
        for (const TPoint& p : r.Points) points.append(m.P(p));
        if (r.Kind == TMetaRecordKind::Polygon)
          target.Polygon(points);
        else
          target.Polyline(points);
        break;
      }
      case TMetaRecordKind::Text: {
        const TRect clip = m.R(r.Rect);
        target.ExtTextOut(m.X(r.Points[0].x()), m.Y(r.Points[0].y()), r.Options,
                          r.HasClip ? &clip : nullptr, r.Text);
        break;
      }
      case TMetaRecordKind::Image:
        if (r.Transparent)
          target.DrawImageTransparent(m.R(r.Rect), r.Image, r.Source, *r.Transparent);
        else
          target.DrawImage(m.R(r.Rect), r.Image, r.Source);
        break;
      case TMetaRecordKind::Pixel:
        if (m.Identity()) {
          target.SetPixels(r.Points[0].x(), r.Points[0].y(), r.Color);
        } else {
          const TRect cell = m.R(
              TRect(r.Points[0].x(), r.Points[0].y(), r.Points[0].x() + 1, r.Points[0].y() + 1));
          TCanvasState fill = *r.State;
          fill.Brush = TBrushData{r.Color, bsSolid, QImage()};
          target.ApplyState(fill);
          applied = nullptr;
          target.FillRect(cell);
        }
        break;
      case TMetaRecordKind::Clip:
        break;
    }
  }
  target.RestoreDC(level);
  target.ApplyState(saved);
  target.SetPenPos(savedPen);
}

// ---- recording ----

TMetafileCanvas::TMetafileCanvas(TMetafile& metafile, TCanvas* reference) : metafile_(metafile) {
  if (reference) ppi_ = reference->PixelsPerInch();
  const int width = metafile_.width_;
  const int height = metafile_.height_;
  metafile_.Clear();
  metafile_.width_ = width;
  metafile_.height_ = height;
  metafile_.mmWidth_ = MulDiv(width, 2540, kScreenPpi);
  metafile_.mmHeight_ = MulDiv(height, 2540, kScreenPpi);
  Font().SetPixelsPerInch(ppi_);
  Font().SetSize(8);
}

TMetafileCanvas::~TMetafileCanvas() = default;

QSize TMetafileCanvas::DeviceSize() const {
  // A recording has no edge of its own unless its size was set; nothing is culled then.
  if (metafile_.width_ > 0 && metafile_.height_ > 0)
    return QSize(metafile_.width_, metafile_.height_);
  return QSize(32767, 32767);
}

TMetaRecord TMetafileCanvas::NewRecord(TMetaRecordKind kind) {
  TMetaRecord r;
  r.Kind = kind;
  const TCanvasState state = State();
  if (!lastState_ || !(*lastState_ == state))
    lastState_ = std::make_shared<const TCanvasState>(state);
  r.State = lastState_;
  return r;
}

void TMetafileCanvas::Add(TMetaRecord record) {
  metafile_.AddRecord(std::move(record));
  Changed();
}

void TMetafileCanvas::DoLine(TPoint from, TPoint to) {
  TMetaRecord r = NewRecord(TMetaRecordKind::Line);
  r.Points = {from, to};
  Add(std::move(r));
}

void TMetafileCanvas::DoRectangle(const TRect& rect) {
  TMetaRecord r = NewRecord(TMetaRecordKind::Rectangle);
  r.Rect = rect;
  Add(std::move(r));
}

void TMetafileCanvas::DoFillRect(const TRect& rect) {
  TMetaRecord r = NewRecord(TMetaRecordKind::FillRect);
  r.Rect = rect;
  Add(std::move(r));
}

void TMetafileCanvas::DoFrameRect(const TRect& rect) {
  TMetaRecord r = NewRecord(TMetaRecordKind::FrameRect);
  r.Rect = rect;
  Add(std::move(r));
}

void TMetafileCanvas::DoEllipse(const TRect& rect) {
  TMetaRecord r = NewRecord(TMetaRecordKind::Ellipse);
  r.Rect = rect;
  Add(std::move(r));
}

void TMetafileCanvas::DoRoundRect(const TRect& rect, int cornerWidth, int cornerHeight) {
  TMetaRecord r = NewRecord(TMetaRecordKind::RoundRect);
  r.Rect = rect;
  r.CornerWidth = cornerWidth;
  r.CornerHeight = cornerHeight;
  Add(std::move(r));
}

void TMetafileCanvas::DoPolygon(const QList<TPoint>& points) {
  TMetaRecord r = NewRecord(TMetaRecordKind::Polygon);
  r.Points = points;
  Add(std::move(r));
}

void TMetafileCanvas::DoPolyline(const QList<TPoint>& points) {
  TMetaRecord r = NewRecord(TMetaRecordKind::Polyline);
  r.Points = points;
  Add(std::move(r));
}

void TMetafileCanvas::DoText(int x, int y, unsigned options, const TRect* clip,
                             const QString& text) {
  TMetaRecord r = NewRecord(TMetaRecordKind::Text);
  r.Points = {TPoint(x, y)};
  r.Text = text;
  r.Options = options;
  r.HasClip = clip != nullptr;
  if (clip) r.Rect = clip->Normalized();
  // Bounds: the text cell turned by the escapement, widened by an opaque rectangle and cut by
  // a clipping one.
  const QSize extent = TextExtent(text);
  QTransform turn;
  turn.translate(x, y);
  turn.rotate(-r.State->Font.Escapement / 10.0);
  TRect bounds =
      TRect::FromQRect(turn.mapRect(QRectF(0, 0, extent.width(), extent.height())).toAlignedRect());
  if (text.isEmpty()) bounds = TRect();
  if (clip && (options & ETO_OPAQUE))
    bounds =
        bounds.IsEmpty()
            ? r.Rect
            : TRect(std::min(bounds.Left, r.Rect.Left), std::min(bounds.Top, r.Rect.Top),
                    std::max(bounds.Right, r.Rect.Right), std::max(bounds.Bottom, r.Rect.Bottom));
  if (clip && (options & ETO_CLIPPED)) bounds = bounds.Intersected(r.Rect);
  r.Bounds = bounds;
  Add(std::move(r));
}

void TMetafileCanvas::DoImage(const TRect& dest, const QImage& image, const TRect& src,
                              std::optional<TColor> transparent) {
  TMetaRecord r = NewRecord(TMetaRecordKind::Image);
  r.Rect = dest;
  r.Image = image;
  r.Source = src;
  r.Transparent = transparent;
  Add(std::move(r));
}

void TMetafileCanvas::DoSetPixel(int x, int y, TColor color) {
  TMetaRecord r = NewRecord(TMetaRecordKind::Pixel);
  r.Points = {TPoint(x, y)};
  r.Color = color;
  Add(std::move(r));
}

void TMetafileCanvas::ClipChanged() {
  TMetaRecord r = NewRecord(TMetaRecordKind::Clip);
  r.Clip = ClipRegion();
  Add(std::move(r));
}

}  // namespace quarnel
