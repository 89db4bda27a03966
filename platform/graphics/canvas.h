#pragma once
// TCanvas: drawing with the classic device semantics, so that code written against them draws
// the same pixels here:
// - text is placed by the top-left corner of its cell (baseline = y + ascent);
// - Rectangle(l, t, r, b) covers columns l..r-1 and rows t..b-1, the pen inside that area;
//   with a clear pen the filled area is one pixel smaller to the right and bottom;
// - a one-pixel line stops before its end point; a wide pen draws round caps, so a wide line
//   from a point to itself is a dot; styled pens wider than one pixel draw solid;
// - the pen mode (copy, XOR, not, ...) applies to lines and to the fill of shapes, never to
//   FillRect, FrameRect, text or images; nothing is antialiased;
// - the background mode and colour follow the brush when the brush changes (solid: opaque in
//   the brush colour, clear: transparent) until SetBkMode/SetBkColor say otherwise;
// - images stretch by nearest neighbour.
// Subclasses: TImageCanvas (a QImage), TDeviceCanvas (printer or PDF) and TMetafileCanvas
// (recording, platform/graphics/metafile.h).
#include <QFont>
#include <QImage>
#include <QList>
#include <QSize>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/font.h"
#include "platform/graphics/pen_brush.h"
#include "platform/graphics/rect.h"
#include "platform/graphics/region.h"

class QPainter;
class QPaintDevice;
class QPointF;

namespace quarnel {

class TGraphic;
class TBitmap;

enum TBkMode : quint8 { TRANSPARENT = 1, OPAQUE = 2 };

// ExtTextOut options.
constexpr unsigned ETO_OPAQUE = 0x0002;
constexpr unsigned ETO_CLIPPED = 0x0004;
constexpr unsigned ETO_RTLREADING = 0x0080;

// DrawText format flags.
constexpr unsigned DT_TOP = 0x0000;
constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
constexpr unsigned DT_VCENTER = 0x0004;
constexpr unsigned DT_BOTTOM = 0x0008;
constexpr unsigned DT_WORDBREAK = 0x0010;
constexpr unsigned DT_SINGLELINE = 0x0020;
constexpr unsigned DT_EXPANDTABS = 0x0040;
constexpr unsigned DT_NOCLIP = 0x0100;
constexpr unsigned DT_CALCRECT = 0x0400;
constexpr unsigned DT_NOPREFIX = 0x0800;
constexpr unsigned DT_RTLREADING = 0x20000;

// Copy modes (raster operations of Draw, StretchDraw and CopyRect).
using TCopyMode = quint32;
constexpr TCopyMode cmBlackness = 0x00000042;
constexpr TCopyMode cmDstInvert = 0x00550009;
constexpr TCopyMode cmMergeCopy = 0x00C000CA;
constexpr TCopyMode cmMergePaint = 0x00BB0226;
constexpr TCopyMode cmNotSrcCopy = 0x00330008;
constexpr TCopyMode cmNotSrcErase = 0x001100A6;
constexpr TCopyMode cmPatCopy = 0x00F00021;
constexpr TCopyMode cmSrcAnd = 0x008800C6;
constexpr TCopyMode cmSrcCopy = 0x00CC0020;
constexpr TCopyMode cmSrcErase = 0x00440328;
constexpr TCopyMode cmSrcInvert = 0x00660046;
constexpr TCopyMode cmSrcPaint = 0x00EE0086;
constexpr TCopyMode cmWhiteness = 0x00FF0062;

// The "no colour" answer of Pixels outside the device or the clip region.
constexpr TColor CLR_INVALID = TColor(0xFFFFFFFFu);

struct TTextMetric {
  int Height = 0;  // Ascent + Descent
  int Ascent = 0;
  int Descent = 0;
  int InternalLeading = 0;
  int ExternalLeading = 0;
  int AveCharWidth = 0;
  int MaxCharWidth = 0;
};

// Everything a drawing call depends on besides its coordinates.
struct TCanvasState {
  TPenData Pen;
  TBrushData Brush;
  TFontData Font;
  TBkMode BkMode = OPAQUE;
  TColor BkColor = clWhite;
  int CharExtra = 0;
  int JustifyExtra = 0;
  int JustifyCount = 0;
  TCopyMode CopyMode = cmSrcCopy;

  friend bool operator==(const TCanvasState&, const TCanvasState&) = default;
};

class TCanvas : public TObject {
  QUARNEL_OBJECT(TCanvas, TObject)

 public:
  TCanvas();
  ~TCanvas() override;

  TFont& Font() { return font_; }
  TPen& Pen() { return pen_; }
  TBrush& Brush() { return brush_; }
  TPoint PenPos() const { return penPos_; }
  void SetPenPos(TPoint p) { penPos_ = p; }
  TCopyMode CopyMode() const { return copyMode_; }
  void SetCopyMode(TCopyMode mode) { copyMode_ = mode; }

  // Reading the background applies a pending brush change, as any use of the device does.
  TBkMode BkMode() {
    RequireBrush();
    return bkMode_;
  }
  void SetBkMode(TBkMode mode);
  TColor BkColor() {
    RequireBrush();
    return bkColor_;
  }
  void SetBkColor(TColor color);
  int TextCharacterExtra() const { return charExtra_; }
  void SetTextCharacterExtra(int extra) { charExtra_ = extra; }
  // breakExtra pixels spread over breakCount break characters (blanks) of each later text
  // output: extra / count each, the first extra mod count one more. 0, 0 switches it off.
  void SetTextJustification(int breakExtra, int breakCount);
  bool Justified() const { return justifyExtra_ != 0 && justifyCount_ != 0; }

  void MoveTo(int x, int y) { penPos_ = TPoint(x, y); }
  void LineTo(int x, int y);
  void Rectangle(int left, int top, int right, int bottom);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  // Fills with the brush (pattern included); the pen and the pen mode play no part.
  void FillRect(const TRect& rect);
  // A one-pixel border inside rect, painted with the brush.
  void FrameRect(const TRect& rect);
  void Ellipse(int left, int top, int right, int bottom);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  void RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
  void Polygon(const QList<TPoint>& points);
  void Polyline(const QList<TPoint>& points);

  // Text at (x, y), then the pen position moves to the end of the text.
  void TextOut(int x, int y, const QString& text);
  // Text at (x, y) clipped to rect; rect is filled with the background unless the brush is clear.
  void TextRect(const TRect& rect, int x, int y, const QString& text);
  // ETO_OPAQUE fills *clip with the background colour, ETO_CLIPPED clips to *clip,
  // ETO_RTLREADING lays the text out right to left.
  void ExtTextOut(int x, int y, unsigned options, const TRect* clip, const QString& text);
  // Width includes character extra and justification, as the classic measurement did.
  QSize TextExtent(const QString& text);
  int TextWidth(const QString& text) { return TextExtent(text).width(); }
  int TextHeight(const QString& text) { return TextExtent(text).height(); }
  TTextMetric TextMetrics();
  // Lines broken at CR/LF (and at blanks with DT_WORDBREAK), aligned in rect. DT_CALCRECT only
  // measures: rect gets the right and bottom the text needs. Returns the text height.
  int DrawText(const QString& text, TRect& rect, unsigned format);

  void Draw(int x, int y, const TGraphic& graphic);
  void StretchDraw(const TRect& dest, const TGraphic& graphic);
  // The src part of image into dest with the copy mode; stretched by nearest neighbour.
  void DrawImage(const TRect& dest, const QImage& image, const TRect& src);
  // The same, leaving out the pixels of the transparent colour.
  void DrawImageTransparent(const TRect& dest, const QImage& image, const TRect& src,
                            TColor transparent);
  // Copies from another canvas that has an image (nothing otherwise).
  void CopyRect(const TRect& dest, TCanvas& source, const TRect& src);
  // The src part of bitmap into dest, pixels of the colour transparent replaced by the brush.
  void BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& src, TColor transparent);

  // CLR_INVALID outside the device or the clip region, or where the device cannot be read.
  TColor Pixels(int x, int y);
  void SetPixels(int x, int y, TColor color);

  // Clipping in device pixels. nullptr removes the clip region.
  void SelectClipRgn(const TRegion* region);
  // Combines the clip region (the whole device when there is none) with region.
  void ExtSelectClipRgn(const TRegion* region, TRegionCombine mode);
  void IntersectClipRect(const TRect& rect);
  void ExcludeClipRect(const TRect& rect);
  // False (and region untouched) when there is no clip region.
  bool GetClipRgn(TRegion& region) const;
  // The clip region's bounds, or the whole device.
  TRect ClipRect() const;
  bool RectVisible(const TRect& rect) const;
  bool PtVisible(int x, int y) const;
  // Saves clip, background, text spacing and pen position; returns the level (1, 2, ...).
  int SaveDC();
  // level > 0 restores that level, level < 0 goes back that many; false when there is none.
  bool RestoreDC(int level);

  virtual QSize DeviceSize() const = 0;
  // The device in logical coordinates: at the origin, of the device's size.
  TRect DeviceRect() const {
    return TRect(origin_.x(), origin_.y(), origin_.x() + DeviceSize().width(),
                 origin_.y() + DeviceSize().height());
  }
  // The logical point that lands on the device's top-left, (0, 0) unless set: a buffer that
  // holds a part of a larger surface is drawn on in the surface's coordinates. Clips, pixels
  // and copies are all logical.
  QPoint Origin() const { return origin_; }
  void SetOrigin(QPoint origin);
  virtual int PixelsPerInch() const { return 96; }
  virtual bool IsRecording() const { return false; }
  // The image behind the canvas, for reading pixels and for CopyRect; nullptr for devices.
  virtual const QImage* SourceImage() { return nullptr; }

  // The state with which the next drawing call would draw.
  TCanvasState State();
  // Sets pen, brush, font, background and text spacing at once (used when replaying).
  void ApplyState(const TCanvasState& state);

  // Called after every drawing call that may have changed pixels.
  std::function<void()> OnChange;

 protected:
  // Primitives, called with the drawing state in force; the recording canvas overrides them.
  virtual void DoLine(TPoint from, TPoint to);
  virtual void DoRectangle(const TRect& rect);
  virtual void DoFillRect(const TRect& rect);
  virtual void DoFrameRect(const TRect& rect);
  virtual void DoEllipse(const TRect& rect);
  virtual void DoRoundRect(const TRect& rect, int cornerWidth, int cornerHeight);
  virtual void DoPolygon(const QList<TPoint>& points);
  virtual void DoPolyline(const QList<TPoint>& points);
  virtual void DoText(int x, int y, unsigned options, const TRect* clip, const QString& text);
  virtual void DoImage(const TRect& dest, const QImage& image, const TRect& src,
                       std::optional<TColor> transparent);
  virtual void DoSetPixel(int x, int y, TColor color);
  virtual void ClipChanged() {}
  // Called after each change of the painter's clip: region set (nullptr: clipping switched
  // off); newPainter: a new painter, with no clip yet, comes first. A canvas that writes some
  // pixels itself follows with it the clip the painter applies.
  virtual void PainterClipChanged(const QRegion* region, bool newPainter) {
    Q_UNUSED(region);
    Q_UNUSED(newPainter);
  }
  // One piece of text (right-to-left reading aside), its baseline starting at `baseline`, in
  // the painter's font, pen and layout direction. A canvas that draws the same texts again and
  // again may draw them from glyphs it laid out before.
  virtual void DrawTextPiece(QPainter& painter, const QPointF& baseline, const QString& text);

  // The painter over the device, active, or nullptr when the canvas cannot draw now.
  virtual QPainter* Painter() = 0;
  // Image targets scale images themselves (exact nearest neighbour); devices let the painter
  // scale, so that a printer or PDF gets the picture at its own resolution.
  virtual bool ScalesImages() const { return true; }
  // Pixel targets (screens, bitmaps) get the pixel-level text remedies; printers and PDF
  // draw text as vectors, untouched.
  virtual bool IsPixelTarget() const { return true; }

  void Changed();
  // The painter with the clip and the drawing state in force, or nullptr.
  QPainter* BeginDraw();
  const std::optional<QRegion>& ClipRegion() const { return clip_; }
  // The clip region in force, or the device when there is none.
  QRegion EffectiveClip() const;

 private:
  struct SavedState;
  void RequireBrush();
  void PaintThinLine(QPainter& painter, TPoint from, TPoint to, bool withEndPoint);
  void PaintShape(const std::function<void(QPainter&)>& paint);
  void FillWithBrush(const QRegion& area);
  void SetClip(std::optional<QRegion> clip);
  // The QFont of the current font, made once while the font stays the same (its colour aside).
  const QFont& CurrentQFont();
  // The ascent of CurrentQFont, as QFontMetrics gives it.
  int CurrentAscent();

  TFont font_;
  std::optional<std::pair<TFontData, QFont>> qfont_;
  int qfontAscent_ = -1;  // of qfont_, -1 until asked
  TPen pen_;
  TBrush brush_;
  TPoint penPos_;
  TCopyMode copyMode_ = cmSrcCopy;
  TBkMode bkMode_ = OPAQUE;
  TColor bkColor_ = clWhite;
  bool brushChanged_ = true;
  int charExtra_ = 0;
  int justifyExtra_ = 0;
  int justifyCount_ = 0;
  std::optional<QRegion> clip_;
  bool clipDirty_ = true;
  QPoint origin_;
  std::vector<SavedState> saved_;
};

// A canvas over a QImage it does not own; the image must outlive the canvas. Images in a
// palette format are converted to 32 bits when the canvas is created.
class TImageCanvas : public TCanvas {
  QUARNEL_OBJECT(TImageCanvas, TCanvas)

 public:
  explicit TImageCanvas(QImage* image);
  ~TImageCanvas() override;

  // Ends the painter so that the image may be resized, copied or written directly; the next
  // drawing call begins a new one.
  void EndPaint();
  QSize DeviceSize() const override;
  const QImage* SourceImage() override;

 protected:
  QPainter* Painter() override;

 private:
  QImage* image_;
  std::unique_ptr<QPainter> painter_;
};

// A canvas over a paint device such as a QPrinter or QPdfWriter; painting begins at once and
// ends with EndDoc or the destructor. The device is not owned.
class TDeviceCanvas : public TCanvas {
  QUARNEL_OBJECT(TDeviceCanvas, TCanvas)

 public:
  explicit TDeviceCanvas(QPaintDevice* device);
  ~TDeviceCanvas() override;

  // Starts a new page of a paged device; false when the device has no pages or refused.
  bool NewPage();
  void EndDoc();
  QSize DeviceSize() const override;
  int PixelsPerInch() const override;

 protected:
  QPainter* Painter() override;
  bool ScalesImages() const override { return false; }
  bool IsPixelTarget() const override { return false; }

 private:
  QPaintDevice* device_;
  std::unique_ptr<QPainter> painter_;
};

// Nearest-neighbour scaling with centre sampling: destination pixel i takes source pixel
// floor((i + 0.5) * source / destination).
QImage ScaleNearest(const QImage& image, int width, int height);

}  // namespace quarnel
