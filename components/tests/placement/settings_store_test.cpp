#include "components/settings_store.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "components/tests/library_environment.h"
#include "components/tests/placement/placement_fixture.h"
#include "platform/rtl/strings.h"
#include "platform/ui/application.h"
#include "platform/ui/window_placement.h"

namespace quarnel {
namespace {

using test::TPlacedForm;

TEST(SettingsStore, DefaultNames) {
  TPlacedForm form;
  EXPECT_EQ(DefaultStorageSection(static_cast<TComponent*>(&form)), QStringLiteral("TPlacedForm"));
  TComponent owned(&form);
  owned.SetName(QStringLiteral("Storage1"));
  EXPECT_EQ(DefaultStorageSection(&owned), QStringLiteral("TPlacedForm.Storage1"));
  TComponent loose;
  loose.SetName(QStringLiteral("Loose"));
  EXPECT_EQ(DefaultStorageSection(&loose), QStringLiteral("Loose"));
  EXPECT_EQ(DefaultStorageSection(static_cast<TComponent*>(nullptr)), QString());

  auto* panel = new QWidget(&form);
  panel->setObjectName(QStringLiteral("Panel1"));
  auto* edit = new QWidget(panel);
  edit->setObjectName(QStringLiteral("Edit1"));
  EXPECT_EQ(DefaultStorageSection(edit), QStringLiteral("TPlacedFormEdit1"));
  QWidget parent;
  parent.setObjectName(QStringLiteral("Box"));
  auto* child = new QWidget(&parent);
  child->setObjectName(QStringLiteral("Check"));
  EXPECT_EQ(DefaultStorageSection(child), QStringLiteral("BoxCheck"));
  EXPECT_EQ(DefaultStorageSection(&parent), QStringLiteral("Box"));

  const QString base = QStringLiteral("components_placement_tests");
  EXPECT_EQ(DefaultIniFileName(), base + QStringLiteral(".INI"));
  EXPECT_EQ(DefaultRegistryKey(), QStringLiteral("Software\\") + base);
  DefCompanyName = QStringLiteral("Maker");
  EXPECT_EQ(DefaultRegistryKey(), QStringLiteral("Software\\Maker\\") + base);
  DefCompanyName.clear();
  GetDefaultIniName = [] { return QStringLiteral("other.ini"); };
  EXPECT_EQ(DefaultIniFileName(), QStringLiteral("other.ini"));
  GetDefaultIniName = nullptr;
}

// Both back ends behind one interface, as the placement components use them.
struct Backend {
  const char* name;
  std::function<std::unique_ptr<TObject>()> open;
};

std::vector<Backend> Backends() {
  return {
      {"ini", [] { return std::make_unique<TIniFile>(QStringLiteral("store.ini")); }},
      {"registry",
       [] { return std::make_unique<TRegIniFile>(QStringLiteral("Software\\Quarnel\\Test")); }},
  };
}

TEST(SettingsStore, ReadsWritesAndQuotedValues) {
  const QString values[] = {QStringLiteral("'single'"),
                            QStringLiteral("\"double\""),
                            QStringLiteral("\"one end"),
                            QStringLiteral("x'"),
                            QStringLiteral("\""),
                            QString(),
                            QStringLiteral("  blanks kept?")};
  for (const Backend& backend : Backends()) {
    SCOPED_TRACE(backend.name);
    auto store = backend.open();
    for (int i = 0; i < int(std::size(values)); ++i) {
      StoreWriteString(store.get(), QStringLiteral("S"), QStringLiteral("V%1").arg(i), values[i]);
    }
    for (int i = 0; i < int(std::size(values)); ++i) {
      SCOPED_TRACE(values[i].toStdString());
      const QString read =
          StoreReadString(store.get(), QStringLiteral("S"), QStringLiteral("V%1").arg(i), "def");
      // The ini format trims values; everything else comes back as written.
      EXPECT_EQ(read,
                std::string(backend.name) == "ini" && i == 6 ? values[i].trimmed() : values[i]);
    }
    StoreWriteInteger(store.get(), QStringLiteral("S"), QStringLiteral("N"), -42);
    EXPECT_EQ(StoreReadInteger(store.get(), QStringLiteral("S"), QStringLiteral("N"), 0), -42);
    EXPECT_EQ(StoreReadInteger(store.get(), QStringLiteral("S"), QStringLiteral("V0"), 7), 7);
    EXPECT_EQ(StoreReadString(store.get(), QStringLiteral("S"), QStringLiteral("none"), "d"),
              QStringLiteral("d"));
    StoreWriteString(store.get(), QStringLiteral("T"), QStringLiteral("x"), QStringLiteral("1"));
    TStringList sections;
    sections.Add(QStringLiteral("stale"));
    StoreListSections(store.get(), sections);
    EXPECT_EQ(sections.ToStringList(), QStringList({"S", "T"}));
    StoreEraseSection(store.get(), QStringLiteral("S"));
    StoreListSections(store.get(), sections);
    EXPECT_EQ(sections.ToStringList(), QStringList({"T"}));
  }
  // The ini file holds the extra quotes, so any reader of the format gets the value back.
  const QString text = test::ReadFile(test::IniPath(QStringLiteral("store.ini")));
  EXPECT_FALSE(text.contains(QStringLiteral("V0=")));  // erased with its section
  TIniFile ini(QStringLiteral("quotes.ini"));
  StoreWriteString(&ini, QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("'x'"));
  StoreWriteString(&ini, QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("'x"));
  EXPECT_EQ(test::ReadFile(test::IniPath(QStringLiteral("quotes.ini"))),
            QStringLiteral("[S]\nA=\"'x'\"\nB='x\n"));

  TObject other;
  EXPECT_EQ(StoreReadString(&other, "S", "A", "d"), QStringLiteral("d"));
  EXPECT_EQ(StoreReadInteger(nullptr, "S", "A", 5), 5);
  StoreWriteString(nullptr, "S", "A", "x");  // nothing happens
}

TEST(SettingsStore, ScreenQualifiedValues) {
  TIniFile ini(QStringLiteral("screens.ini"));
  {
    test::ScreenSizeScope small(1024, 768);
    EXPECT_EQ(ScreenSizeSuffix(), QStringLiteral("(1024x768)"));
    WriteScreenValue(&ini, "F", "NormPos", "1,2,3,4");
  }
  {
    test::ScreenSizeScope large(1280, 1024);
    // No value for this screen yet: the plain one.
    EXPECT_EQ(ReadScreenValue(&ini, "F", "NormPos"), QStringLiteral("1,2,3,4"));
    WriteScreenValue(&ini, "F", "NormPos", "5,6,7,8");
  }
  test::ScreenSizeScope small(1024, 768);
  EXPECT_EQ(ReadScreenValue(&ini, "F", "NormPos"), QStringLiteral("1,2,3,4"));
  EXPECT_EQ(ini.ReadString("F", "NormPos", QString()), QStringLiteral("5,6,7,8"));
}

class WindowPlacementTest : public testing::Test {
 protected:
  void SetUp() override {
    form.show();
    form.SetBounds(100, 80, 300, 200);
  }
  std::unique_ptr<TObject> store = std::make_unique<TIniFile>(QStringLiteral("place.ini"));
  TPlacedForm form;
  const QString section = QStringLiteral("TPlacedForm");
};

TEST_F(WindowPlacementTest, SavedRecord) {
  test::ScreenSizeScope screen(1024, 768);
  SaveWindowPlacement(&form, store.get(), section);
  EXPECT_EQ(test::ReadFile(test::IniPath(QStringLiteral("place.ini"))),
            QStringLiteral("[TPlacedForm]\nFlags=0\nShowCmd=1\nPixelsPerInch=96\n"
                           "MinMaxPos(1024x768)=-1,-1,-1,-1\nMinMaxPos=-1,-1,-1,-1\n"
                           "NormPos(1024x768)=100,80,400,280\nNormPos=100,80,400,280\n"));
}

TEST_F(WindowPlacementTest, RestoredOnBothBackEndsAndScreens) {
  for (const Backend& backend : Backends()) {
    SCOPED_TRACE(backend.name);
    auto s = backend.open();
    form.SetWindowState(wsNormal);
    form.SetBounds(100, 80, 300, 200);
    {
      test::ScreenSizeScope screen(1024, 768);
      SaveWindowPlacement(&form, s.get(), section);
    }
    form.SetBounds(10, 10, 50, 50);
    form.SetWindowState(wsMaximized);
    {
      test::ScreenSizeScope screen(1280, 1024);
      LoadWindowPlacement(&form, s.get(), section, true, true);
      EXPECT_EQ(form.WindowState(), wsNormal);
      EXPECT_EQ(form.frameGeometry(), QRect(100, 80, 300, 200));
      form.SetBounds(200, 200, 400, 300);
      SaveWindowPlacement(&form, s.get(), section);
    }
    test::ScreenSizeScope screen(1024, 768);
    LoadWindowPlacement(&form, s.get(), section, true, false);
    EXPECT_EQ(form.frameGeometry(), QRect(100, 80, 300, 200));
  }
}

TEST_F(WindowPlacementTest, RulesOfApplying) {
  auto* ini = static_cast<TIniFile*>(store.get());
  auto reset = [&] {
    form.SetWindowState(wsNormal);
    form.SetBounds(100, 80, 300, 200);
  };
  {
    SCOPED_TRACE("another screen resolution: the position stays, the state applies");
    ini->WriteString(section, "NormPos", "1,2,301,202");
    ini->WriteString(section, "PixelsPerInch", "120");
    ini->WriteString(section, "ShowCmd", "3");
    LoadWindowPlacement(&form, ini, section, true, true);
    EXPECT_EQ(form.WindowState(), wsMaximized);
    form.SetWindowState(wsNormal);
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(100, 80));
  }
  {
    SCOPED_TRACE("two numbers: right and bottom are the form's own right and bottom");
    reset();
    ini->EraseSection(section);
    ini->WriteString(section, "NormPos", "20,30");
    LoadWindowPlacement(&form, ini, section, true, false);
    EXPECT_EQ(form.frameGeometry(), QRect(20, 30, 380, 250));
  }
  {
    SCOPED_TRACE("a dialog frame keeps its size");
    reset();
    form.SetBorderStyle(bsDialog);
    ini->WriteString(section, "NormPos", "40,50,900,900");
    LoadWindowPlacement(&form, ini, section, true, false);
    EXPECT_EQ(form.frameGeometry(), QRect(40, 50, 300, 200));
    form.SetBorderStyle(bsSizeable);
  }
  {
    SCOPED_TRACE("a damaged record leaves the form as it is");
    reset();
    ini->WriteString(section, "NormPos", "x,y,,");
    ini->WriteString(section, "PixelsPerInch", "ninety-six");
    ini->WriteString(section, "ShowCmd", "-5");
    ini->WriteString(section, "Flags", "junk");
    LoadWindowPlacement(&form, ini, section, true, true);
    // Malformed or missing words fall back to the form's own edges.
    EXPECT_EQ(form.WindowState(), wsNormal);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.frameGeometry(), QRect(100, 80, 300, 200));
  }
  {
    SCOPED_TRACE("ShowCmd 7 minimizes a secondary form");
    TPlacedForm main;
    Application().SetMainForm(&main);
    ini->WriteString(section, "ShowCmd", "7");
    LoadWindowPlacement(&form, ini, section, false, true);
    EXPECT_EQ(form.WindowState(), wsMinimized);
    Application().SetMainForm(nullptr);
    form.SetWindowState(wsNormal);
  }
  {
    SCOPED_TRACE("ShowCmd 7 on the main form minimizes it once the events are handled");
    LoadWindowPlacement(&form, ini, section, false, true);
    EXPECT_EQ(form.WindowState(), wsNormal);
    QApplication::processEvents();
    EXPECT_EQ(form.WindowState(), wsMinimized);
  }
}

}  // namespace
}  // namespace quarnel
