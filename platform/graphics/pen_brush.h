#pragma once
// TPen and TBrush: the classic drawing tools. Their value parts (TPenData, TBrushData) are what
// a canvas snapshot or a recorded drawing keeps.
#include <QImage>
#include <functional>

#include "platform/graphics/color.h"
#include "platform/rtl/object.h"

namespace quarnel {

class TBitmap;

enum TPenStyle : quint8 {
  psSolid,
  psDash,
  psDot,
  psDashDot,
  psDashDotDot,
  psClear,
  psInsideFrame,
};

// Binary raster operations of the pen, in the classic order.
enum TPenMode : quint8 {
  pmBlack,
  pmWhite,
  pmNop,
  pmNot,
  pmCopy,
  pmNotCopy,
  pmMergePenNot,
  pmMaskPenNot,
  pmMergeNotPen,
  pmMaskNotPen,
  pmMerge,
  pmNotMerge,
  pmMask,
  pmNotMask,
  pmXor,
  pmNotXor,
};

struct TPenData {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
  TPenMode Mode = pmCopy;

  friend bool operator==(const TPenData&, const TPenData&) = default;
};

class TPen final : public TObject {
  QUARNEL_OBJECT(TPen, TObject)

 public:
  TColor Color() const { return data_.Color; }
  void SetColor(TColor color);
  int Width() const { return data_.Width; }
  void SetWidth(int width);
  TPenStyle Style() const { return data_.Style; }
  void SetStyle(TPenStyle style);
  TPenMode Mode() const { return data_.Mode; }
  void SetMode(TPenMode mode);

  void Assign(const TPen& source) { SetData(source.data_); }
  const TPenData& Data() const { return data_; }
  void SetData(const TPenData& data);

  std::function<void()> OnChange;

 private:
  void Changed();
  TPenData data_;
};

enum TBrushStyle : quint8 { bsSolid, bsClear };

struct TBrushData {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
  // An 8 x 8 pattern (the brush bitmap); when set it paints instead of Color, aligned to the
  // device origin.
  QImage Pattern;

  friend bool operator==(const TBrushData& a, const TBrushData& b) {
    return a.Color == b.Color && a.Style == b.Style && a.Pattern == b.Pattern;
  }
};

class TBrush final : public TObject {
  QUARNEL_OBJECT(TBrush, TObject)

 public:
  TColor Color() const { return data_.Color; }
  // Setting a colour drops the pattern and makes the brush solid, as the classic brush did.
  void SetColor(TColor color);
  TBrushStyle Style() const { return data_.Style; }
  void SetStyle(TBrushStyle style);
  // The brush copies the bitmap's pixels (its top-left 8 x 8); nullptr removes the pattern.
  void SetBitmap(const TBitmap* bitmap);
  void SetPattern(const QImage& pattern);
  bool HasPattern() const { return !data_.Pattern.isNull(); }

  void Assign(const TBrush& source) { SetData(source.data_); }
  const TBrushData& Data() const { return data_; }
  void SetData(const TBrushData& data);

  std::function<void()> OnChange;

 private:
  void Changed();
  TBrushData data_;
};

}  // namespace quarnel
