#pragma once
// TjqSpeedButton: the report library's tool button. A button without a window of its own that
// shows a glyph and an optional caption, with a flat look for toolbars, exclusive groups and a
// grayed-inactive look (a flat button paints its glyph in grays until the mouse is over it).
//
// It stands on the utility library's speed-button core with the report library's rules: strips
// of up to 4 images, olive as the first transparent colour, an own disabled image recoloured in
// the system colours, 22 x 22 with the glyph left and a spacing of 4.
#include <QImage>
#include <QSize>
#include <QString>

#include "components/button_glyph.h"
#include "components/custom_speed_button.h"
#include "designer/tool_control.h"
#include "platform/graphics/bitmap.h"

namespace quarnel {

namespace jq_ctrls {

using quarnel::GlyphCache;
using quarnel::TButtonState;
using quarnel::TGlyphCache;
using quarnel::TGlyphList;
// The report library calls the inactive look grayed.
constexpr TButtonState bsGrayed = bsInactive;

// The glyph painter of a tool button.
class TButtonGlyph final : public TCustomButtonGlyph {
  QUARNEL_OBJECT(TButtonGlyph, TCustomButtonGlyph)

 public:
  TButtonGlyph();

  // Disabled captions left-aligned from the top, others single-line and centred.
  void DrawCaption(TCanvas& canvas, const QString& caption, TButtonState state,
                   const TRect& rect) const;
  // Lays out glyph and caption in client, draws both and returns the caption's rectangle.
  TRect Draw(TCanvas& canvas, const TRect& client, const QString& caption, TButtonLayout layout,
             int margin, int spacing, TButtonState state, bool transparent);
};

}  // namespace jq_ctrls

inline TColor jqGrayColor(TColor color, TColor transparent) {
  return GlyphGrayColor(color, transparent);
}
inline QImage jqGrayedGlyph(const QImage& image, TColor transparent) {
  return GrayedGlyph(image, transparent);
}
inline QImage jqEmbossedGlyph(const QImage& image) { return EmbossedGlyph(image); }
inline QImage jqSystemColoredGlyph(const QImage& image, TColor transparent) {
  return SystemColoredGlyph(image, transparent);
}
inline QImage jqButtonPattern() { return ButtonPattern(); }

using TjqButtonLayout = TGlyphPlacement;
inline TjqButtonLayout jqCalcButtonLayout(const TRect& client, QSize glyph, QSize text,
                                          TButtonLayout layout, int margin, int spacing) {
  return CalcGlyphPlacement(client, glyph, text, layout, margin, spacing, false);
}
inline TRect jqDrawButtonFace(TCanvas& canvas, const TRect& rect, bool pressed) {
  return DrawButtonFace(canvas, rect, pressed);
}

class TjqSpeedButton : public TCustomSpeedButton {
  Q_OBJECT
  QUARNEL_OBJECT(TjqSpeedButton, TCustomSpeedButton)

 public:
  explicit TjqSpeedButton(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqSpeedButton() override;

  jq_ctrls::TButtonGlyph& GlyphPainter() { return static_cast<jq_ctrls::TButtonGlyph&>(Engine()); }

 protected:
  void Paint(TCanvas& canvas) override;

 private:
  void PaintFace(TCanvas& canvas, jq_ctrls::TButtonState state, quint8 remembered);
};

// Paints the glyph of button at x, y on another canvas: its up image when enabled, else its
// disabled image, over the face colour.
void jqDrawButtonGlyph(TjqSpeedButton& button, TCanvas& canvas, int x, int y, bool enabled);

}  // namespace quarnel
