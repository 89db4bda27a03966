#pragma once
// TjqMenuPainter: draws the designer window's menu items itself, each with the glyph of the
// toolbar button it is linked to, a check or radio picture when checked, and engraved text when
// disabled. Menus adopted by it measure their items by its rules: 19 pixels high (10 for a
// separator) and as wide as the widest caption plus the widest shortcut.
#include <QImage>
#include <QProxyStyle>
#include <vector>

class QAction;
class QMenu;

namespace quarnel {

class TjqSpeedButton;

// An owner-drawn menu item and the button whose glyph it shows (or none).
struct TjqMenuItemInfo {
  QAction* Item = nullptr;
  TjqSpeedButton* Button = nullptr;
};

class TjqMenuPainter final : public QProxyStyle {
 public:
  // The painter is a child of owner; create it after the menus so that they go first.
  explicit TjqMenuPainter(QObject* owner);

  // The menu and its submenus are drawn by this painter; every item gets a record.
  void Adopt(QMenu* menu);
  // Links an item to a button, creating its record when it has none.
  void Link(QAction* item, TjqSpeedButton* button);
  // Forgets the records of the menu's items.
  void Forget(QMenu* menu);
  const TjqMenuItemInfo* Find(const QAction* item) const;

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;

 private:
  // The widest caption (+ 31) and the widest shortcut (+ 15) of a menu.
  void Measure(const QMenu* menu, int& itemWidth, int& shortcutWidth) const;

  std::vector<TjqMenuItemInfo> items_;
};

// The 16 x 16 picture a menu item shows for its button: the glyph in its enabled or disabled
// look over the item's background.
QImage jqMenuGlyph(TjqSpeedButton& button, bool enabled, const QColor& back);

}  // namespace quarnel
