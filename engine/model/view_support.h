#pragma once
// Small pieces the engine's own views share: the check items of their designer menus and the
// attributes of their successor-XML elements.
#include <QString>
#include <QtGlobal>
#include <functional>

class QAction;
class QMenu;

namespace quarnel {

class TCanvas;
class TStream;
class TjqView;

// Round(x) of layout and drawing: the nearest integer, halves to the even neighbour; clamped to
// the int range so that corrupt geometry cannot overflow. Inline and without a library call:
// drawing or exporting a page rounds every object's geometry a dozen times.
inline int jqRoundPx(double x) {
  if (x > -2147483648.0 && x < 2147483647.0) {
    // Adding 1.5 * 2^52 leaves no fraction bits: the sum rounds to the nearest integer in the
    // processor's mode, halves to even, as nearbyint does.
    constexpr double kShift = 6755399441055744.0;
    return static_cast<int>((x + kShift) - kShift);
  }
  if (x >= 2147483647.0) return 2147483647;
  if (x <= -2147483648.0) return -2147483647 - 1;
  return 0;  // NaN
}

// The font of the engine's designer drawings (titles, placeholders): Arial 8, black, regular,
// upright.
void jqSetDesignFont(TCanvas& canvas);

// Whom a menu command changes: every selected object of the designer's page that its
// restrictions let change, or only the view whose menu it is (when allowed).
enum class TjqMenuTarget { Selection, ThisView };

// Appends a check item showing whether `flag` is set in the view's Flags. Its click flips the
// mark and sets the flag to the new state in the target objects, between the designer's
// BeforeObjectsChange and AfterObjectsChange.
QAction* jqAddFlagItem(QMenu* popup, const QString& caption, TjqView* view, quint16 flag,
                       TjqMenuTarget target);

// Runs `change` on every selected object of the designer's page whose Restrictions have none of
// the `forbidden` bits, between BeforeObjectsChange and AfterObjectsChange. Without a designer
// nothing happens.
void jqChangeSelection(quint16 forbidden, const std::function<void(TjqView* view)>& change);

// Writes the attribute " name="value"" as it stands; callers escape text values.
void jqWriteXMLAttr(TStream& stream, const QString& name, const QString& value);
void jqWriteXMLAttr(TStream& stream, const QString& name, qint64 value);
// The attributes DataSet ("Owner.DataSet") and DataField when the data reference names a data
// set component and a field; nothing otherwise, also when the lookup fails.
void jqWriteXMLDataFieldAttrs(TStream& stream, const QString& reference);

}  // namespace quarnel
