// The flat combo boxes: the font box's recently used fonts against the registry, and the list
// placement near the bottom of the screen.
#include "designer/combo_box.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include "platform/settings/registry.h"

namespace quarnel {
namespace {

QStringList Stored(const QString& key) {
  TRegistry registry;
  registry.SetRootKey(HKEY_CURRENT_USER);
  QStringList names;
  if (!registry.OpenKey(key, false)) return names;
  for (int n = 0; n < 5; ++n)
    names << registry.ReadString(QStringLiteral("Font") + QString::number(n));
  return names;
}

class FontComboTest : public testing::Test {
 protected:
  FontComboTest() {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    registry.DeleteKey(key);
  }
  QStringList Top(const TjqFontComboBox& box, int n) const {
    QStringList names;
    for (int i = 0; i < n; ++i) names << box.itemText(i);
    return names;
  }
  // Chooses a font the way the list does when it closes.
  static void Choose(TjqFontComboBox& box, const QString& name) {
    int index = -1;
    for (int i = box.RecentLast + 1; i < box.count(); ++i) {
      if (box.itemText(i) == name) index = i;
    }
    if (index < 0) index = box.findText(name);
    box.CloseUp(index);
  }

  const QString key = QStringLiteral("\\Software\\Quorvellan\\TestMRU");
};

TEST_F(FontComboTest, MostRecentFontsOnTop) {
  TjqFontComboBox box;
  box.SetMRURegKey(key);
  box.Reset();
  EXPECT_EQ(box.RecentLast, -1);
  QStringList families;
  for (int i = 0; i < box.count(); ++i) families << box.itemText(i);
  ASSERT_GE(families.size(), 6);
  EXPECT_TRUE(std::is_sorted(
      families.begin(), families.end(),
      [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }));
  EXPECT_TRUE(box.FontType(box.findText(QStringLiteral("Liberation Sans"))) &
              TjqFontComboBox::TrueTypeFont);

  const QStringList chosen = families.mid(0, 6);
  for (const QString& name : chosen) Choose(box, name);
  const QStringList newest = {chosen[5], chosen[4], chosen[3], chosen[2], chosen[1]};
  EXPECT_EQ(box.RecentLast, 4);
  EXPECT_EQ(Top(box, 5), newest);
  EXPECT_EQ(Stored(key), newest);
  EXPECT_EQ(box.count(), families.size() + 5);

  // Third among the recent ones: moved to the top, no copy.
  box.CloseUp(2);
  const QStringList moved = {chosen[3], chosen[5], chosen[4], chosen[2], chosen[1]};
  EXPECT_EQ(Top(box, 5), moved);
  EXPECT_EQ(Stored(key), moved);
  EXPECT_EQ(box.count(), families.size() + 5);
  EXPECT_EQ(box.currentIndex(), 0);

  // The first item changes nothing.
  box.CloseUp(0);
  EXPECT_EQ(Top(box, 5), moved);
  EXPECT_EQ(Stored(key), moved);

  // A new box reads them back; a rebuild keeps five.
  TjqFontComboBox again;
  again.SetMRURegKey(key);
  again.Reset();
  EXPECT_EQ(again.RecentLast, 4);
  EXPECT_EQ(Top(again, 5), moved);
  again.Reset();
  EXPECT_EQ(again.count(), families.size() + 5);
}

TEST_F(FontComboTest, MissingFontsAreClearedAndTheKeyHasADefault) {
  TRegistry registry;
  registry.SetRootKey(HKEY_CURRENT_USER);
  ASSERT_TRUE(registry.OpenKey(key, true));
  registry.WriteString(QStringLiteral("Font0"), QStringLiteral("No Such Font"));
  registry.WriteInteger(QStringLiteral("FontType0"), 4);
  registry.WriteString(QStringLiteral("Font1"), QStringLiteral("DejaVu Serif"));
  registry.WriteInteger(QStringLiteral("FontType1"), 4);
  registry.CloseKey();
  TjqFontComboBox box;
  box.SetMRURegKey(key);
  box.Reset();
  EXPECT_EQ(box.RecentLast, 0);
  EXPECT_EQ(box.itemText(0), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(Stored(key)[0], QString());
  EXPECT_EQ(Stored(key)[1], QStringLiteral("DejaVu Serif"));

  box.SetMRURegKey(QString());
  EXPECT_EQ(box.MRURegKey(), QStringLiteral("\\Software\\Quorvellan\\MRUFont"));
  EXPECT_EQ(box.TextIndent, 16);
  EXPECT_TRUE(box.ReadOnly());
  EXPECT_EQ(box.maxVisibleItems(), 12);
}

TEST(ComboBoxTest, ListOpensUpwardsNearTheBottom) {
  QWidget window;
  const QRect screen = window.screen()->geometry();
  window.setGeometry(screen.left() + 100, screen.bottom() - 60, 300, 40);
  TjqComboBox box(nullptr, &window);
  box.setGeometry(10, 10, 120, 21);
  for (int i = 0; i < 20; ++i) box.addItem(QString::number(i));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  box.showPopup();
  EXPECT_TRUE(box.ListAbove);
  EXPECT_TRUE(box.Dropped());
  const QRect list = box.ListRect();
  EXPECT_LT(list.bottom(), box.mapToGlobal(QPoint(0, 0)).y());
  EXPECT_EQ(list.width(), 119);
  EXPECT_EQ(list.height(), box.ItemHeight() * box.maxVisibleItems() + 4);
  box.hidePopup();
  EXPECT_FALSE(box.Dropped());

  window.move(screen.left() + 100, screen.top() + 50);
  box.showPopup();
  EXPECT_FALSE(box.ListAbove);
  EXPECT_EQ(box.ListRect().top(), box.mapToGlobal(QPoint(0, box.height())).y());
  box.hidePopup();
}

TEST(ComboBoxTest, ReadOnlyReachesTheText) {
  TjqComboBox box;
  box.SetReadOnly(true);
  EXPECT_TRUE(box.lineEdit()->isReadOnly());
  box.SetReadOnly(false);
  EXPECT_FALSE(box.lineEdit()->isReadOnly());
}

}  // namespace
}  // namespace quarnel
