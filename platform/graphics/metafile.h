#pragma once
// TMetafile: a vector picture. It holds either the bytes of an enhanced (EMF) or placeable
// Windows (WMF) metafile, kept as loaded and drawn through a metafile renderer, or an ordered
// list of drawing records made by a TMetafileCanvas ("our metafile"), which replays at any
// scale and whose text records can be enumerated (text search and export read them).
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/graphics/graphic.h"

namespace quarnel {

enum class TMetaRecordKind : quint8 {
  Line,
  Rectangle,
  FillRect,
  FrameRect,
  Ellipse,
  RoundRect,
  Polygon,
  Polyline,
  Text,
  Image,
  Pixel,
  Clip,
};

// One drawing call as the canvas received it, in the recording canvas's pixels.
struct TMetaRecord {
  TMetaRecordKind Kind = TMetaRecordKind::Line;
  std::shared_ptr<const TCanvasState> State;  // shared by consecutive records
  TRect Rect;            // shapes, fills, the text's clip rectangle, the image destination
  QList<TPoint> Points;  // line ends, polygon corners, text position, pixel
  int CornerWidth = 0;
  int CornerHeight = 0;
  QString Text;
  unsigned Options = 0;  // ETO_* of text; ETO_OPAQUE and ETO_CLIPPED only with HasClip
  bool HasClip = false;
  TRect Bounds;  // text: the pixels the text may cover
  QImage Image;
  TRect Source;
  std::optional<TColor> Transparent;
  TColor Color = clBlack;
  std::optional<QRegion> Clip;  // clip records: the new clip region, none = no clipping
};

// A text record for search and export.
struct TMetafileTextItem {
  int RecordIndex = 0;  // every record counts, whatever its kind
  TPoint Position;
  TRect Bounds;
  TFontData Font;
  QString Text;
  unsigned Options = 0;
};

class TMetafile : public TGraphic {
  QUARNEL_OBJECT(TMetafile, TGraphic)

 public:
  TMetafile();
  ~TMetafile() override;

  bool Empty() const override;
  // Size in screen pixels (96 per inch). Settable: a recording uses it as its frame.
  int Width() const override;
  int Height() const override;
  void SetWidth(int width) override;
  void SetHeight(int height) override;
  // Size in 0.01 mm.
  int MMWidth() const;
  int MMHeight() const;
  // True for EMF and for recordings, false for a loaded WMF.
  bool Enhanced() const { return enhanced_; }
  bool IsRecording() const { return bytes_.isEmpty() && !records_.empty(); }

  void Clear();
  void Draw(TCanvas& canvas, const TRect& dest) const override;
  // Loads an EMF or a placeable WMF; anything else raises EInvalidGraphic
  // "Metafile is not valid".
  void LoadFromBytes(const QByteArray& bytes) override;
  // The loaded bytes. A recording has no file form; saving one raises EInvalidGraphicOperation.
  QByteArray SaveToBytes() const override;
  std::unique_ptr<TGraphic> Clone() const override;
  void Assign(const TGraphic& source) override;

  const std::vector<TMetaRecord>& Records() const { return records_; }
  std::vector<TMetafileTextItem> TextItems() const;
  // Replays the records into dest, scaling coordinates, pen widths and font heights. The
  // target's clip region limits the replay; its state is restored afterwards.
  void Play(TCanvas& target, const TRect& dest) const;
  // Why the last drawing of loaded bytes fell back to a placeholder; empty when it did not.
  const QString& RenderError() const { return renderError_; }

 private:
  friend class TMetafileCanvas;
  void AddRecord(TMetaRecord record);
  TRect Frame() const;

  QByteArray bytes_;
  bool enhanced_ = true;
  int mmWidth_ = 0;  // 0.01 mm
  int mmHeight_ = 0;
  int width_ = 0;  // pixels
  int height_ = 0;
  std::vector<TMetaRecord> records_;
  mutable QString renderError_;
};

// Records every drawing call into a metafile (which it does not own) instead of painting.
// The metafile is cleared when the canvas is created. Text is measured as on the screen, or as
// on the reference canvas when one is given.
class TMetafileCanvas : public TCanvas {
  QUARNEL_OBJECT(TMetafileCanvas, TCanvas)

 public:
  explicit TMetafileCanvas(TMetafile& metafile, TCanvas* reference = nullptr);
  ~TMetafileCanvas() override;

  QSize DeviceSize() const override;
  int PixelsPerInch() const override { return ppi_; }
  bool IsRecording() const override { return true; }

 protected:
  void DoLine(TPoint from, TPoint to) override;
  void DoRectangle(const TRect& rect) override;
  void DoFillRect(const TRect& rect) override;
  void DoFrameRect(const TRect& rect) override;
  void DoEllipse(const TRect& rect) override;
  void DoRoundRect(const TRect& rect, int cornerWidth, int cornerHeight) override;
  void DoPolygon(const QList<TPoint>& points) override;
  void DoPolyline(const QList<TPoint>& points) override;
  void DoText(int x, int y, unsigned options, const TRect* clip, const QString& text) override;
  void DoImage(const TRect& dest, const QImage& image, const TRect& src,
               std::optional<TColor> transparent) override;
  void DoSetPixel(int x, int y, TColor color) override;
  void ClipChanged() override;
  QPainter* Painter() override { return nullptr; }

 private:
  TMetaRecord NewRecord(TMetaRecordKind kind);
  void Add(TMetaRecord record);

  TMetafile& metafile_;
  int ppi_ = 96;
  std::shared_ptr<const TCanvasState> lastState_;
};

}  // namespace quarnel
