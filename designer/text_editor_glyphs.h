#pragma once
// The 16 x 16 glyphs of the text editors and the expression pickers: the toolbar buttons of
// the memo and script editors, the builder's picker buttons, and the pictures drawn before each
// line of the function, variable and field lists. All are drawn on olive, the transparent
// colour of the designer's tool glyphs.
#include <QImage>
#include <QStyledItemDelegate>

class QListWidget;

namespace quarnel {

class TjqSpeedButton;

// The glyph by name: "InsExprBtn", "InsDBBtn", "InsVarBtn", "InsFuncBtn", "WordWrapBtn",
// "ScriptBtn", "CancelBtn", "OkBtn", "EditTag" for buttons; "Function", "Category",
// "Variable", "DataSet", "Field", "Band" for list lines. Empty for any other name.
QImage jqTextEditorGlyph(const QString& name);
// Gives the button the named glyph (olive shows through).
void jqSetTextEditorGlyph(TjqSpeedButton* button, const QString& name);
// The glyph with its olive pixels made transparent.
QImage jqTransparentGlyph(const QImage& glyph);

// Draws a list line as its glyph at the line's left + 2 and its text at left + 20, top + 1;
// lines are 16 pixels high. With bareFirstRow the first line has no glyph (a "none" entry).
class TjqGlyphItemDelegate final : public QStyledItemDelegate {
 public:
  TjqGlyphItemDelegate(const QImage& glyph, QObject* parent, bool bareFirstRow = false);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QImage glyph_;
  bool bareFirstRow_;
};

// Makes the list owner-drawn with the named glyph before every line (but the first when
// bareFirstRow is set).
void jqSetListGlyph(QListWidget* list, const QString& glyphName, bool bareFirstRow = false);

}  // namespace quarnel
