#pragma once
// TjqSpeedButton: the report library's tool button. A button without a window of its own that
// shows a glyph and an optional caption, with a flat look for toolbars, exclusive groups and a
// grayed-inactive look (a flat button paints its glyph in grays until the mouse is over it).
//
// The glyph painter (jq_ctrls::TButtonGlyph) keeps one image per button state in image lists
// shared by every button of the same glyph size (jq_ctrls::TGlyphList, TGlyphCache).
#include <QImage>
#include <QSize>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "designer/tool_control.h"
#include "platform/graphics/bitmap.h"

namespace quarnel {

enum TButtonLayout : quint8 { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

namespace jq_ctrls {

// Button states, kept in one byte.
enum TButtonState : quint8 { bsUp, bsDisabled, bsDown, bsExclusive, bsGrayed };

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

// The image lists of all glyph painters, at most one per image size in practice.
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

// The cache shared by all glyph painters; null while no painter holds a list.
TGlyphCache* GlyphCache();

// The glyph painter of a button: the source strip and the state images made from it.
class TButtonGlyph final : public TObject {
  QUARNEL_OBJECT(TButtonGlyph, TObject)

 public:
  TButtonGlyph();
  ~TButtonGlyph() override;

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
  void DrawCaption(TCanvas& canvas, const QString& caption, TButtonState state,
                   const TRect& rect) const;
  // Lays out glyph and caption in client, draws both and returns the caption's rectangle.
  TRect Draw(TCanvas& canvas, const TRect& client, const QString& caption, TButtonLayout layout,
             int margin, int spacing, TButtonState state, bool transparent);

  TGlyphList* List() const { return list_; }
  QSize ImageSize() const;

  // Called after the source or the image count changed.
  std::function<void()> OnChange;

 private:
  void SourceChanged();

  TBitmap original_;
  TGlyphList* list_ = nullptr;
  std::array<int, 5> indexes_;
  TColor transparentColor_ = clOlive;
  int numGlyphs_ = 1;
};

}  // namespace jq_ctrls

// The gray of a colour for the grayed-inactive look: L = (77 R + 150 G + 29 B) >> 8 as
// RGB(L, L, L); the transparent colour and the face colour stay as they are.
TColor jqGrayColor(TColor color, TColor transparent);
// A glyph image for the grayed look: transparent pixels become the face colour, then every
// pixel its gray.
QImage jqGrayedGlyph(const QImage& image, TColor transparent);
// A disabled image made from a glyph: the face colour with the black pixels of the glyph
// embossed (highlight one pixel right and down, shadow in place).
QImage jqEmbossedGlyph(const QImage& image);
// A strip's own disabled image in the system colours: white pixels become the highlight, gray
// ones the shadow and transparent ones the face colour.
QImage jqSystemColoredGlyph(const QImage& image, TColor transparent);
// The 8 x 8 brush of latched buttons: face colour, white where column and row have one parity.
QImage jqButtonPattern();

// Where glyph (glyph size) and caption (text size) go in client.
struct TjqButtonLayout {
  TPoint Glyph;
  TRect Caption;
};
TjqButtonLayout jqCalcButtonLayout(const TRect& client, QSize glyph, QSize text,
                                   TButtonLayout layout, int margin, int spacing);

// A standard 3D button face with a one-pixel bevel, pressed or not; returns the content area.
TRect jqDrawButtonFace(TCanvas& canvas, const TRect& rect, bool pressed);

class TjqSpeedButton : public TjqCustomControl {
  Q_OBJECT
  QUARNEL_OBJECT(TjqSpeedButton, TjqCustomControl)

 public:
  explicit TjqSpeedButton(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqSpeedButton() override;

  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool value);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int value);
  bool Down() const { return down_; }
  void SetDown(bool value);
  bool Flat() const { return flat_; }
  void SetFlat(bool value);
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  bool GrayedInactive() const { return grayedInactive_; }
  void SetGrayedInactive(bool value);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout value);
  int Margin() const { return margin_; }
  void SetMargin(int value);
  int Spacing() const { return spacing_; }
  void SetSpacing(int value);
  // The painter's source strip; drawing on it repaints the button.
  TBitmap& GetGlyph() { return glyph_->Glyph(); }
  void SetGlyph(const TBitmap* bitmap);
  int GetNumGlyphs() const { return glyph_->ImageCount(); }
  void SetNumGlyphs(int value);

  quint8 State() const { return state_; }
  bool MouseInControl() const { return mouseInControl_; }
  jq_ctrls::TButtonGlyph& GlyphPainter() { return *glyph_; }

  void Click() override;
  void Loaded() override;

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

 protected:
  void Paint(TCanvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void DblClick() override;
  void MouseEnter() override;
  void MouseLeave() override;
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  friend void jqDrawButtonGlyph(TjqSpeedButton& button, TCanvas& canvas, int x, int y,
                                bool enabled);
  void PaintFace(TCanvas& canvas, jq_ctrls::TButtonState state, quint8 remembered);
  void UpdateExclusive();
  void ButtonPressed(int groupIndex, TjqSpeedButton* sender);
  // Looks whether the cursor (at the given screen point) is over the button and says so.
  void UpdateTracking(TPoint cursor);
  void UpdateShortcut();

  std::unique_ptr<jq_ctrls::TButtonGlyph> glyph_;
  quint8 state_ = jq_ctrls::bsUp;
  bool dragging_ = false;
  bool mouseInControl_ = false;
  bool allowAllUp_ = false;
  int groupIndex_ = 0;
  bool down_ = false;
  bool flat_ = false;
  QString caption_;
  bool grayedInactive_ = true;
  TButtonLayout layout_ = blGlyphLeft;
  int margin_ = -1;
  int spacing_ = 4;
  int shortcutId_ = 0;
};

// Paints the glyph of button at x, y on another canvas: its up image when enabled, else its
// disabled image, over the face colour.
void jqDrawButtonGlyph(TjqSpeedButton& button, TCanvas& canvas, int x, int y, bool enabled);

}  // namespace quarnel
