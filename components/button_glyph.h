#pragma once
// The glyph engine of the speed buttons: the image lists shared by every button of one glyph size
// (TGlyphList, TGlyphCache), the state images made from a glyph strip (TCustomButtonGlyph) and the
// layout of glyph and caption. The report library's tool buttons and the utility library's speed
// buttons use the same engine; they differ only in the rules of TGlyphRules.
#include <QImage>
#include <QSize>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace quarnel {

// Paint states of a button, kept in one byte. Inactive is a flat button without the mouse over
// it (the report library's grayed look).
enum TButtonState : quint8 { bsUp, bsDisabled, bsDown, bsExclusive, bsInactive };

enum TButtonLayout : quint8 { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// An image list for one image size: a slot is taken by every stored image and freed slots are
// used again before the list grows.
class TGlyphList final {
 public:
  TGlyphList(int width, int height);
  TGlyphList(const TGlyphList&) = delete;
  TGlyphList& operator=(const TGlyphList&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Occupied slots, and all slots.
  int Count() const { return count_; }
  int SlotCount() const { return int(images_.size()); }

  // The first free slot; an empty image is appended when none is free.
  int TakeSlot();
  // Stores image in a slot with the pixels of maskColor (its RGB) left transparent; returns the
  // slot's index.
  int StoreMasked(const QImage& image, TColor maskColor);
  // Frees an occupied slot; its image stays until the slot is taken again.
  void FreeSlot(int index);
  const QImage& Image(int index) const { return images_.at(size_t(index)); }
  // Draws an image at x, y: without background when transparent, else over the face colour.
  void Draw(TCanvas& canvas, int index, int x, int y, bool transparent) const;

 private:
  int width_;
  int height_;
  int count_ = 0;
  std::vector<QImage> images_;
  std::vector<bool> occupied_;
};

// The image lists of all glyph engines, at most one per image size in practice.
class TGlyphCache final {
 public:
  TGlyphCache() = default;
  TGlyphCache(const TGlyphCache&) = delete;
  TGlyphCache& operator=(const TGlyphCache&) = delete;

  // The last list of that image size, or a new one appended.
  TGlyphList* ListForSize(int width, int height);
  // Removes and frees list when it holds no images.
  void Release(TGlyphList* list);
  bool IsEmpty() const { return lists_.empty(); }
  int ListCount() const { return int(lists_.size()); }

 private:
  std::vector<std::unique_ptr<TGlyphList>> lists_;
};

// The cache shared by all glyph engines of the process; null while no engine holds a list.
TGlyphCache* GlyphCache();

// The gray of a colour: L = (77 R + 150 G + 29 B) >> 8 as RGB(L, L, L); the transparent colour and
// the face colour stay as they are.
TColor GlyphGrayColor(TColor color, TColor transparent);
// A glyph image grayed: transparent pixels become the face colour first when faceUnderneath, then
// every pixel its gray.
QImage GrayedGlyph(const QImage& image, TColor transparent, bool faceUnderneath = true);
// A disabled image made from a glyph: the face colour with the black pixels of the glyph
// embossed (highlight one pixel right and down, shadow in place).
QImage EmbossedGlyph(const QImage& image);
// A strip's own disabled image in the system colours: white pixels become the highlight, gray
// ones the shadow and transparent ones the face colour.
QImage SystemColoredGlyph(const QImage& image, TColor transparent);
// The 8 x 8 dither brush of latched buttons: face colour, white where column and row have one
// parity.
QImage ButtonPattern();
// A standard 3D button face with a one-pixel bevel, pressed or not; returns the content area.
TRect DrawButtonFace(TCanvas& canvas, const TRect& rect, bool pressed);

// Where glyph and caption go in a client rectangle.
struct TGlyphPlacement {
  TPoint Glyph;
  TRect Caption;
};

// The rules in which the two button families differ.
struct TGlyphRules {
  int MaxImages = 4;              // images a strip may hold
  TColor Transparent = clOlive;   // transparent colour before a glyph names one
  bool CopyOwnDisabled = false;   // a strip's own disabled image is copied, else recoloured
  bool OwnInactiveSlice = false;  // a strip of MaxImages images holds its own inactive image
  bool CentredLayout = false;     // the utility library's layout formulas, else the report's
  bool ShadowedCaption = false;   // disabled captions in highlight and shadow, else white and gray
};
const TGlyphRules& ToolButtonGlyphRules();
const TGlyphRules& KzButtonGlyphRules();

// Glyph and caption positions in client for glyph and text sizes, by the report library's
// formulas ((H - gh + 1) div 2 across, margin = (S - g - spacing - t + 1) div 2, ...) or the
// utility library's (W div 2 - size div 2 across, margin = C div 2 - (spacing + g + t) div 2, ...).
TGlyphPlacement CalcGlyphPlacement(const TRect& client, QSize glyph, QSize text,
                                   TButtonLayout layout, int margin, int spacing, bool centred);

// The glyph engine of a button: the source strip and the state images made from it.
class TCustomButtonGlyph : public TObject {
  QUARNEL_OBJECT(TCustomButtonGlyph, TObject)

 public:
  explicit TCustomButtonGlyph(const TGlyphRules& rules);
  ~TCustomButtonGlyph() override;
  TCustomButtonGlyph(const TCustomButtonGlyph&) = delete;
  TCustomButtonGlyph& operator=(const TCustomButtonGlyph&) = delete;

  const TGlyphRules& Rules() const { return rules_; }
  // The source strip (owned); any change to it drops the state images.
  TBitmap& Glyph() { return original_; }
  const TBitmap& Glyph() const { return original_; }
  // Copies bitmap (nullptr empties the source).
  void SetSource(const TBitmap* bitmap);
  int ImageCount() const { return numGlyphs_; }
  void SetImageCount(int count);
  TColor TransparentColor() const { return transparentColor_; }

  // Frees the state images; they are made again when needed.
  void Invalidate();
  // The list index of the state's image, made when missing; -1 for an empty source.
  int CreateStateImage(TButtonState state);
  void DrawStateImage(TCanvas& canvas, int x, int y, TButtonState state, bool transparent);
  // Draws the caption in rect with the DrawText flags (the disabled look twice, offset).
  void DrawCaption(TCanvas& canvas, const QString& caption, TButtonState state, const TRect& rect,
                   unsigned flags) const;

  TGlyphList* List() const { return list_; }
  QSize ImageSize() const;

  // Called after the source or the image count changed.
  std::function<void()> OnChange;

 private:
  void SourceChanged();

  const TGlyphRules& rules_;
  TBitmap original_;
  TGlyphList* list_ = nullptr;
  std::array<int, 5> indexes_;
  TColor transparentColor_;
  int numGlyphs_ = 1;
};

}  // namespace quarnel
