#pragma once
// The designer's pictures, drawn in code: tool-button glyphs by button name, the badges of the
// design surface, the colour-button strip, the pencil cursor and the TrueType mark. Glyphs are
// drawn on olive, the tool buttons' transparent colour.
#include <QImage>
#include <QString>
#include <functional>

class QPainter;

namespace quarnel {

// Registers the named pictures ("JQ_PENCIL", "JQ_SCRIPT", "JQ_HIGHLIGHT", "JQ_BOLD",
// "JQ_ITALIC", "JQ_UNDRLINE", "FTRUETYPE_FNT", and the menu marks "JQ_CHECK" and "JQ_RADIO")
// with the engine; the unregister call empties them.
void jqRegisterDesignerBitmaps();
void jqUnregisterDesignerBitmaps();

// The 16 x 16 glyph of a tool button by its component name; empty when it has none. Registered
// as the resource jqToolGlyphResource(name), "JQ_TB_" and the upper-cased name.
QImage jqToolGlyph(const QString& buttonName);
// A 16 x 16 glyph on olive painted by paint, without antialiasing, as the tool glyphs are.
QImage jqPaintToolGlyph(const std::function<void(QPainter&)>& paint);
QString jqToolGlyphResource(const QString& buttonName);
// Three 32 x 16 colour-button glyphs (font colour, fill, frame) side by side; the colour bar is
// pure red.
QImage jqColorGlyphStrip();
// The 16 x 16 icon of the insert-fields tool.
QImage jqInsertFieldsIcon();
// The line-drawing cursor, hot spot at its tip (0, 15).
QImage jqPencilCursor();

}  // namespace quarnel
