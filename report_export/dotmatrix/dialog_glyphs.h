#pragma once
// The pictures of the dot-matrix dialogs' small tool buttons.
#include <QIcon>

namespace quarnel {

enum class TDotMatrixGlyph { Open, Save, Preview, Larger, Smaller };

QIcon DotMatrixGlyph(TDotMatrixGlyph glyph);

}  // namespace quarnel
