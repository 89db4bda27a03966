#pragma once
// Drawing helpers of the utility library: what lies beneath a control, transparent stretching,
// the embossed "disabled" look and shortened texts.
#include <QString>
#include <memory>

#include "platform/graphics/color.h"
#include "platform/graphics/rect.h"

class QWidget;

namespace quarnel {

class TBitmap;
class TCanvas;
class TImageList;

// Paints onto canvas (in control's coordinates) what lies beneath control: its parent's
// background and painting, then every visible sibling before it in the parent's order that
// overlaps it.
void PaintParentBackground(QWidget* control, TCanvas& canvas);

// Stretches the src part of bitmap into (x, y, w, h), leaving the pixels of transparent
// untouched. w or h below 1 takes the bitmap's; an empty src takes the whole bitmap. clNone
// draws plainly with the canvas's copy mode; clDefault takes the bottom-left pixel's colour;
// a monochrome bitmap is transparent where it is white.
void StretchTransparent(TCanvas& canvas, int x, int y, int w, int h, const TBitmap& bitmap,
                        TRect src, TColor transparent);

// An embossed copy of bitmap: button face, with the pixels not of keyColor drawn in the
// highlight colour one pixel right and down and in the shadow colour in place.
std::unique_ptr<TBitmap> MakeDisabledBitmap(const TBitmap& bitmap, TColor keyColor);
// The same look for image index of list, drawn at (x, y); the highlight only withHighlight.
void DrawDisabledListImage(const TImageList& list, TCanvas& canvas, int x, int y, int index,
                           TColor highlightColor, TColor shadowColor, bool withHighlight);

// text, or a shortened form ending in "...", fitting maxWidth on canvas.
QString EllipsizeText(const QString& text, TCanvas& canvas, int maxWidth);

inline int RectWidth(const TRect& r) { return r.Right - r.Left; }
inline int RectHeight(const TRect& r) { return r.Bottom - r.Top; }
// The palette-relative form of a colour (its RGB value with the flag 0x02000000).
TColor PaletteColor(TColor color);

}  // namespace quarnel
