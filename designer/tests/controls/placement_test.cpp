// The placement store: windows and toolbars saved under the settings key and restored in new
// windows, also from damaged values.
#include "designer/placement.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include "designer/dock.h"
#include "platform/settings/reg_ini_file.h"

namespace quarnel {
namespace {

QString Stored(const QString& section, const QString& ident) {
  TRegIniFile ini(jqSettingsKey);
  return ini.ReadString(section, ident, QStringLiteral("<none>"));
}

void Store(const QString& section, const QString& ident, const QString& value) {
  TRegIniFile ini(jqSettingsKey);
  ini.WriteString(section, ident, value);
}

// A designer-like window: docks on the left and at the top, one toolbar in the top dock.
struct ToolWindow {
  ToolWindow() {
    form = std::make_unique<TForm>();
    form->SetName(QStringLiteral("ToolForm"));
    form->move(20, 20);
    form->SetClientSize(500, 300);
    top = new TjqDock(form.get(), form.get());
    top->SetName(QStringLiteral("jqDock1"));
    top->SetAlign(alTop);
    left = new TjqDock(form.get(), form.get());
    left->SetName(QStringLiteral("jqDock2"));
    left->SetAlign(alLeft);
    bar = new TjqToolBar(form.get(), form.get());
    bar->SetName(QStringLiteral("Panel2"));
    bar->SetCaption(QStringLiteral("Standard"));
    for (int i = 0; i < 3; ++i) new TjqTBButton(form.get(), bar);
    bar->AdjustSize();
    bar->DockToDefault(top);
    form->show();
  }

  std::unique_ptr<TForm> form;
  TjqDock* top;
  TjqDock* left;
  TjqToolBar* bar;
};

TEST(PlacementTest, FormPositionRoundTrip) {
  TForm form;
  form.show();
  form.SetBounds(100, 120, 300, 200);
  jqSaveFormPosition(form);
  const QString section = QStringLiteral("Form\\TForm");
  EXPECT_EQ(Stored(section, QStringLiteral("XPosition")), QStringLiteral("100"));
  EXPECT_EQ(Stored(section, QStringLiteral("YPosition")), QStringLiteral("120"));
  EXPECT_EQ(Stored(section, QStringLiteral("Width")), QStringLiteral("300"));
  EXPECT_EQ(Stored(section, QStringLiteral("Height")), QStringLiteral("200"));
  EXPECT_EQ(Stored(section, QStringLiteral("Maximized")), QStringLiteral("0"));

  TForm other;
  other.show();
  other.SetBounds(5, 6, 50, 60);
  jqRestoreFormPosition(other);
  EXPECT_EQ(other.Left(), 100);
  EXPECT_EQ(other.Top(), 120);
  EXPECT_EQ(other.Width(), 300);
  EXPECT_EQ(other.Height(), 200);
}

TEST(PlacementTest, MaximizedFormKeepsItsDesignedState) {
  TForm form;
  form.SetBounds(10, 10, 200, 100);
  form.showMaximized();
  ASSERT_EQ(form.WindowState(), wsMaximized);
  const QRect bounds = form.frameGeometry();
  jqSaveFormPosition(form);
  const QString section = QStringLiteral("Form\\TForm");
  EXPECT_EQ(Stored(section, QStringLiteral("Maximized")), QStringLiteral("1"));
  EXPECT_EQ(Stored(section, QStringLiteral("Width")), QString::number(bounds.width()));

  TForm other;
  other.SetBounds(5, 6, 50, 60);
  jqRestoreFormPosition(other);
  EXPECT_EQ(other.WindowState(), wsNormal);
  EXPECT_EQ(other.Width(), bounds.width());
  EXPECT_EQ(other.Height(), bounds.height());

  // A stored normal state makes a maximised window normal.
  Store(section, QStringLiteral("Maximized"), QStringLiteral("0"));
  jqRestoreFormPosition(form);
  EXPECT_EQ(form.WindowState(), wsNormal);
}

TEST(PlacementTest, MissingAndDamagedValuesKeepTheWindow) {
  TForm form;
  form.SetBounds(40, 50, 300, 200);
  jqRestoreFormPosition(form);  // nothing stored yet
  EXPECT_EQ(form.Left(), 40);
  EXPECT_EQ(form.Width(), 300);

  const QString section = QStringLiteral("Form\\TForm");
  Store(section, QStringLiteral("XPosition"), QStringLiteral("abc"));
  Store(section, QStringLiteral("YPosition"), QStringLiteral("99999999"));
  Store(section, QStringLiteral("Width"), QStringLiteral("-5"));
  Store(section, QStringLiteral("Height"), QStringLiteral("250"));
  jqRestoreFormPosition(form);
  EXPECT_EQ(form.Left(), 40);
  EXPECT_EQ(form.Top(), 50);
  EXPECT_EQ(form.Width(), 300);
  EXPECT_EQ(form.Height(), 250);
}

TEST(PlacementTest, CorruptSettingsFileOpensTheWindowsAsDesigned) {
  QFile file(QString::fromLocal8Bit(qgetenv("QUARNEL_CONFIG_DIR")) +
             QStringLiteral("/HKEY_CURRENT_USER.ini"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray("[Software\\Quorvellan\\Form\\TForm\x00\xff\n\x01=\xfe\xfe\n[[[", 28));
  file.close();
  TForm form;
  form.SetBounds(40, 50, 300, 200);
  EXPECT_NO_THROW(jqRestoreFormPosition(form));
  EXPECT_EQ(form.Width(), 300);
  ToolWindow window;
  const QRect bounds = window.bar->geometry();
  EXPECT_NO_THROW(jqRestoreToolBarPosition(*window.bar));
  EXPECT_EQ(window.bar->Dock(), window.top);
  EXPECT_EQ(window.bar->geometry(), bounds);
  EXPECT_TRUE(window.bar->IsShown());
}

TEST(PlacementTest, FloatingToolbarComesBackFloatingInANewWindow) {
  {
    ToolWindow first;
    first.bar->FloatAt(300, 200);
    jqSaveToolBarPosition(*first.bar);
  }
  const QString section = QStringLiteral("ToolBar\\Panel2");
  EXPECT_EQ(Stored(section, QStringLiteral("isFloat")), QStringLiteral("1"));
  EXPECT_EQ(Stored(section, QStringLiteral("isVisible")), QStringLiteral("1"));
  EXPECT_EQ(Stored(section, QStringLiteral("XPosition")), QStringLiteral("300"));
  EXPECT_EQ(Stored(section, QStringLiteral("YPosition")), QStringLiteral("200"));
  EXPECT_EQ(Stored(section, QStringLiteral("DockName")), QStringLiteral("<none>"));

  ToolWindow second;
  ASSERT_EQ(second.bar->Dock(), second.top);
  jqRestoreToolBarPosition(*second.bar);
  ASSERT_TRUE(second.bar->Floating());
  TjqFloatWindow* window = second.bar->FloatWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->pos(), QPoint(300, 200));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(second.top->Height(), 1);

  // Stored hidden: restored floating and hidden.
  Store(section, QStringLiteral("isVisible"), QStringLiteral("0"));
  ToolWindow third;
  jqRestoreToolBarPosition(*third.bar);
  ASSERT_NE(third.bar->FloatWindow(), nullptr);
  EXPECT_FALSE(third.bar->IsShown());
}

TEST(PlacementTest, DockedToolbarComesBackIntoItsDock) {
  int width = 0;
  {
    ToolWindow first;
    first.bar->DockTo(first.left, 0, 30);
    width = first.bar->Width();
    jqSaveToolBarPosition(*first.bar);
  }
  const QString section = QStringLiteral("ToolBar\\Panel2");
  EXPECT_EQ(Stored(section, QStringLiteral("DockName")), QStringLiteral("jqDock2"));
  EXPECT_EQ(Stored(section, QStringLiteral("isFloat")), QStringLiteral("0"));
  EXPECT_EQ(Stored(section, QStringLiteral("YPosition")), QStringLiteral("30"));

  ToolWindow second;
  jqRestoreToolBarPosition(*second.bar);
  EXPECT_EQ(second.bar->Dock(), second.left);
  EXPECT_FALSE(second.bar->Horizontal());
  EXPECT_EQ(second.bar->Top(), 30);
  EXPECT_EQ(second.bar->Width(), width);
  EXPECT_EQ(second.top->Height(), 1);
  EXPECT_EQ(second.left->Width(), 27);
  EXPECT_TRUE(second.bar->IsShown());
}

TEST(PlacementTest, DamagedToolbarValuesLeaveItInPlace) {
  const QString section = QStringLiteral("ToolBar\\Panel2");
  struct Row {
    const char* name;
    const char* dockName;
  };
  const Row rows[] = {
      {"names nothing", "NoSuchDock"},
      {"names a toolbar", "Panel2"},
      {"names the form", "ToolForm"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Store(section, QStringLiteral("isFloat"), QStringLiteral("0"));
    Store(section, QStringLiteral("DockName"), QString::fromLatin1(row.dockName));
    Store(section, QStringLiteral("XPosition"), QStringLiteral("40"));
    Store(section, QStringLiteral("YPosition"), QStringLiteral("0"));
    Store(section, QStringLiteral("Width"), QStringLiteral("0"));
    Store(section, QStringLiteral("Height"), QStringLiteral("x"));
    ToolWindow window;
    const QSize size = window.bar->size();
    EXPECT_NO_THROW(jqRestoreToolBarPosition(*window.bar));
    EXPECT_EQ(window.bar->Dock(), window.top);
    EXPECT_EQ(window.bar->Left(), 40);
    EXPECT_EQ(window.bar->size(), size);
    EXPECT_TRUE(window.bar->IsShown());
  }
}

}  // namespace
}  // namespace quarnel
