#pragma once
// The tool-button glyphs of the add-in editors (the rich-text editors and the chart editor),
// 16 x 16 on olive, the tool buttons' transparent colour, drawn in code like the designer's own.
#include <QImage>
#include <QString>

namespace quarnel {

class TjqSpeedButton;

// The glyph of an editor button by its component name; empty when it has none. Buttons that do
// what a designer button does share its glyph.
QImage jqEditorGlyph(const QString& buttonName);
// Gives the button its glyph in place of a caption; false when the name has none.
bool jqSetEditorGlyph(TjqSpeedButton* button, const QString& buttonName);

}  // namespace quarnel
