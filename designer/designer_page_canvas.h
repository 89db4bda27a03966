#pragma once
// TSurfaceCanvas: the canvas of the designer's back buffers (the design surface, the property
// grid), tuned for redrawing the same things again and again. It draws the same pixels as a
// plain image canvas.
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <memory>

#include "platform/graphics/canvas.h"

namespace quarnel {

class TSurfaceCanvas final : public TImageCanvas {
  QUARNEL_OBJECT(TSurfaceCanvas, TImageCanvas)

 public:
  // The image must outlive the canvas.
  explicit TSurfaceCanvas(QImage* image);
  ~TSurfaceCanvas() override;

  // Solid and pattern fills, level one-pixel lines, frames and glyphs drawn without
  // antialiasing are written straight into the image (the default), or all go through the
  // painter: the tests compare the two.
  bool DirectPixels = true;

 protected:
  void DoFillRect(const TRect& rect) override;
  void DoLine(TPoint from, TPoint to) override;
  void DoRectangle(const TRect& rect) override;
  void DoSetPixel(int x, int y, TColor color) override;
  void DrawTextPiece(QPainter& painter, const QPointF& baseline, const QString& text) override;
  void PainterClipChanged(const QRegion* region, bool newPainter) override;

 private:
  struct GlyphCache;
  // A fill of rect with brush or colour as the painter's fillRect paints it under the clip;
  // false when it has to go through the painter.
  bool DirectFill(const TRect& rect, const TBrushData& brush, QRgb color);
  // Paints rect's parts that lie in the image and in clip (nullptr: everywhere) with the
  // colour, or with the pattern tiled from the device's origin.
  void PaintParts(const QRect& rect, const QRegion* clip, const QImage* pattern, QRgb color);
  // True when rect lies wholly in the image and in clip (nullptr: everywhere).
  bool Within(const QRect& rect, const QRegion* clip) const;
  // The painter's fill in strips (see the .cpp).
  void FillStrips(const TRect& rect);
  // True when this call may write pixels itself, with the clip the painter would apply
  // (nullptr: none).
  bool Direct(const QRegion*& clip);
  // The clip the painter applies now; false when it is not known.
  bool PainterClipNow(const QRegion*& clip) const;

  QImage* image_;
  std::unique_ptr<GlyphCache> glyphs_;
  // The painter's clip as it follows from the clips it was given: its switch, the clip it keeps
  // and that one's own switch, which Qt leaves off when a region follows clipping switched off.
  struct PainterClip {
    bool enabled = false;
    bool kept = false;
    bool keptEnabled = false;
    QRegion region;
  };
  PainterClip painterClip_;
};

// A back buffer of 32-bit pixels drawn through a TSurfaceCanvas.
class TSurfaceBuffer {
 public:
  // At least 1x1. True when the pixels were made anew (then all white); else they are kept.
  bool SetSize(int width, int height);
  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  TCanvas& Canvas();
  // The pixels, with any painting ended.
  const QImage& Image();
  // Ends the painting: the next drawing starts with a new painter.
  void EndPaint();
  // Shows the pixels at the widget's origin through the widget's painter, in the parts of
  // region (the paint event's).
  void PaintOn(QPainter& painter, const QRegion& region);

 private:
  QImage image_;
  std::unique_ptr<TSurfaceCanvas> canvas_;
};

}  // namespace quarnel
