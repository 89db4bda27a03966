#pragma once
// The pictures of the dot-matrix dialogs' small tool buttons.
#include <QIcon>

class QWidget;

namespace quarnel {

enum class TDotMatrixGlyph { Open, Save, Preview, Larger, Smaller };

// A 16 x 16 picture for a tool button of the dialog owner (the style's own where it has one).
QIcon DotMatrixGlyph(TDotMatrixGlyph glyph, const QWidget* owner);

}  // namespace quarnel
