#pragma once
// Marks of the symbol face that the add-ins draw as characters (the check box's cross, the rich
// editors' ruler markers). The installed face may lack some of them; there the mark is drawn
// with the pen instead, so that screen, print and exports show the character's picture rather
// than a "no glyph" box.
#include "platform/graphics/color.h"
#include "platform/graphics/rect.h"

namespace quarnel {

class TCanvas;

// The face the marks are written in.
inline constexpr const char16_t* kjqSymbolFace = u"Wingdings";

// Whether the installed symbol face has a glyph for the character code.
bool jqSymbolFaceHasGlyph(int pixelHeight, char16_t code);

// Where the face lacks code and we know its picture (0x88 and 0x89 circled eight and nine,
// 0xF1 white up arrow, 0xFB cross), draws it centred in area at the size a glyph of em pixels
// would have and answers true; otherwise draws nothing and answers false, and the caller writes
// the character.
bool jqDrawMissingSymbol(TCanvas& canvas, const TRect& area, int em, char16_t code, TColor color);

}  // namespace quarnel
