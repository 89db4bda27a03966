#include "components/placement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>

#include "components/settings_store.h"
#include "components/tests/placement/placement_fixture.h"
#include "components/tests/placement/test_components.h"
#include "platform/rtl/exceptions.h"
#include "platform/settings/registry.h"
#include "platform/settings/settings_file.h"
#include "platform/tests/settings/file_replacements.h"
#include "platform/ui/scripted_ui_service.h"
#include "tests/common/test_support.h"
#include "tests/common/python3.h"

namespace quarnel {
namespace {

using test::TPlacedForm;

// A form with a storage built in code, as forms of the system set theirs up.
struct Placed {
  std::unique_ptr<TPlacedForm> form = std::make_unique<TPlacedForm>();
  TFormStorage* storage = new TFormStorage(form.get());

  explicit Placed(bool registry = false, int version = 0) {
    storage->SetName(QStringLiteral("Storage1"));
    storage->SetUseRegistry(registry);
    storage->SetIniFileName(registry ? QStringLiteral("Software\\Quarnel\\Forms")
                                     : QStringLiteral("forms.ini"));
    storage->SetVersion(version);
    storage->Loaded();
  }
  void Show() {
    form->show();
    QApplication::processEvents();
  }
};

class PlacementTest : public testing::Test {
 protected:
  TScriptedUiService ui;
  TUiServiceScope scope{ui};
};

TEST_F(PlacementTest, DefaultsOfANewPlacement) {
  TPlacedForm form;
  TFormPlacement placement(&form);
  EXPECT_TRUE(placement.Active());
  EXPECT_EQ(placement.Options(), fpState | fpPosition);
  EXPECT_FALSE(placement.UseRegistry());
  EXPECT_EQ(placement.RegistryRoot(), prCurrentUser);
  EXPECT_EQ(placement.Version(), 0);
  EXPECT_FALSE(placement.PreventResize());
  EXPECT_TRUE(placement.MinMaxInfo().DefaultMinMaxInfo());
  EXPECT_EQ(placement.IniFileName(), QStringLiteral("components_placement_tests.INI"));
  EXPECT_EQ(placement.IniSection(), QStringLiteral("TPlacedForm"));
  placement.SetUseRegistry(true);
  EXPECT_EQ(placement.IniFileName(), QStringLiteral("Software\\components_placement_tests"));
  TComponent plain;
  TFormPlacement loose(&plain);
  EXPECT_EQ(loose.Options(), TPlacementOptions());
}

TEST_F(PlacementTest, SavedAndRestoredThroughBothBackEnds) {
  for (bool registry : {false, true}) {
    SCOPED_TRACE(registry ? "registry" : "ini");
    {
      Placed placed(registry);
      placed.Show();
      placed.form->SetBounds(120, 90, 320, 240);
      placed.storage->StoredValues().Add()->SetName(QStringLiteral("Folder"));
      placed.storage->StoredValues().FindValue(QStringLiteral("Folder"))->Value =
          QStringLiteral("/srv/reports");
      placed.form->Close();
      EXPECT_TRUE(placed.storage->IsSaved());
      EXPECT_EQ(placed.storage->ReadSectionString(QStringLiteral("Visible"), "?"),
                QStringLiteral("0"));
    }
    Placed again(registry);
    again.storage->StoredValues().Add()->SetName(QStringLiteral("Folder"));
    again.Show();
    EXPECT_EQ(again.form->frameGeometry(), QRect(120, 90, 320, 240));
    EXPECT_EQ(VarToStr(again.storage->StoredValues().Items(0)->Value),
              QStringLiteral("/srv/reports"));
    EXPECT_TRUE(again.storage->IsRestored());
    EXPECT_FALSE(again.storage->IsSaved());
  }
  EXPECT_TRUE(QFile::exists(test::IniPath(QStringLiteral("forms.ini"))));
  TRegistry reg;
  EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Software\\Quarnel\\Forms\\TPlacedForm")));
  EXPECT_EQ(ui.Calls().size(), 0u);
}

// A form's close writes its placement and stored values, some ten of them, in one replacement
// of the file, through either back end.
TEST_F(PlacementTest, ClosingAFormReplacesItsSettingsFileOnce) {
  for (bool registry : {false, true}) {
    SCOPED_TRACE(registry ? "registry" : "ini");
    Placed placed(registry);
    placed.storage->StoredValues().Add()->SetName(QStringLiteral("Folder"));
    placed.storage->StoredValues().Add()->SetName(QStringLiteral("Filter"));
    placed.Show();
    placed.form->SetBounds(120, 90, 320, 240);
    placed.storage->StoredValues().FindValue(QStringLiteral("Folder"))->Value =
        QStringLiteral("/srv/reports");
    test::FileReplacements replaced(
        registry ? settings::ConfigDir() + QStringLiteral("/HKEY_CURRENT_USER.ini")
                 : test::IniPath(QStringLiteral("forms.ini")));
    ASSERT_TRUE(replaced.Watching());
    placed.form->Close();
    EXPECT_EQ(replaced.Take(), 1);
    EXPECT_EQ(placed.storage->ReadSectionString(QStringLiteral("Folder"), QString()),
              QStringLiteral("/srv/reports"));
  }
}

TEST_F(PlacementTest, SavesOnlyWhatWasShownAndOnce) {
  { Placed neverShown; }
  EXPECT_FALSE(QFile::exists(test::IniPath(QStringLiteral("forms.ini"))));
  {
    Placed destroyedOpen;
    destroyedOpen.Show();
  }
  {
    Placed check;
    EXPECT_EQ(check.storage->ReadSectionString(QStringLiteral("Visible"), "?"),
              QStringLiteral("1"));
  }
  Placed closed;
  closed.Show();
  closed.form->Close();
  closed.storage->WriteSectionString(QStringLiteral("Visible"), QStringLiteral("marker"));
  closed.form.reset();  // already saved at the close: the destruction does not save again
  Placed check;
  EXPECT_EQ(check.storage->ReadSectionString(QStringLiteral("Visible"), "?"),
            QStringLiteral("marker"));
}

TEST_F(PlacementTest, FormVersionRule) {
  {
    Placed v1(false, 1);
    v1.Show();
    v1.form->SetBounds(10, 20, 200, 150);
    v1.form->Close();
  }
  Placed v2(false, 2);
  v2.Show();
  EXPECT_NE(v2.form->frameGeometry(), QRect(10, 20, 200, 150));  // nothing applied
  EXPECT_TRUE(v2.storage->IsRestored());
  v2.form->SetBounds(300, 300, 250, 180);
  v2.form->Close();
  EXPECT_EQ(v2.storage->ReadSectionInteger(QStringLiteral("FormVersion"), 0), 2);
  Placed v2again(false, 2);
  v2again.Show();
  EXPECT_EQ(v2again.form->frameGeometry(), QRect(300, 300, 250, 180));
}

TEST_F(PlacementTest, EraseSectionTree) {
  const char* sections[] = {"1", "1.x", "1\\x", "10", "1x", "1.*", "1.*.y", "a"};
  for (bool registry : {false, true}) {
    SCOPED_TRACE(registry ? "registry" : "ini");
    Placed placed(registry);
    for (const char* section : sections) {
      placed.storage->SetIniSection(QString::fromLatin1(section));
      placed.storage->WriteSectionString(QStringLiteral("v"), QStringLiteral("1"));
    }
    auto exists = [&](const char* section) {
      placed.storage->SetIniSection(QString::fromLatin1(section));
      return placed.storage->ReadSectionString(QStringLiteral("v"), QString()) == "1";
    };
    placed.storage->SetIniSection(QStringLiteral("1"));
    placed.storage->EraseSectionTree();
    EXPECT_FALSE(exists("1"));
    EXPECT_FALSE(exists("1.x"));
    EXPECT_FALSE(exists("1\\x"));
    EXPECT_TRUE(exists("10"));
    EXPECT_TRUE(exists("1x"));
    EXPECT_FALSE(exists("1.*"));
    // A wildcard in the section's own name is taken literally.
    placed.storage->SetIniSection(QStringLiteral("1*"));
    placed.storage->EraseSectionTree();
    EXPECT_TRUE(exists("10"));
    EXPECT_TRUE(exists("1x"));
    EXPECT_TRUE(exists("a"));
  }
}

TEST_F(PlacementTest, SettingsApiOnAnInactiveStorage) {
  TPlacedForm form;
  TFormStorage storage(&form);
  storage.SetActive(false);
  storage.SetUseRegistry(true);
  storage.SetIniFileName(QStringLiteral("Software\\Quarnel\\Shell"));
  storage.SetIniSection(QStringLiteral("Main"));
  EXPECT_EQ(storage.ReadSectionString(QStringLiteral("Folder"), QStringLiteral("def")),
            QStringLiteral("def"));
  EXPECT_EQ(storage.ReadSectionInteger(QStringLiteral("Width"), 7), 7);
  // Opening the current user's key creates it, even for a read.
  TRegistry reg;
  EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Software\\Quarnel\\Shell")));
  EXPECT_EQ(storage.Storage(), nullptr);  // closed after each call
  storage.WriteSectionInteger(QStringLiteral("Width"), 140);
  storage.WriteSectionString(QStringLiteral("Folder"), QStringLiteral("'quoted'"));
  EXPECT_EQ(storage.ReadSectionInteger(QStringLiteral("Width"), 0), 140);
  EXPECT_EQ(storage.ReadSectionString(QStringLiteral("Folder"), QString()),
            QStringLiteral("'quoted'"));
  // Another root: a read does not create the key there.
  storage.SetRegistryRoot(prLocalMachine);
  EXPECT_EQ(storage.ReadSectionString(QStringLiteral("Folder"), QStringLiteral("d")),
            QStringLiteral("d"));
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Software\\Quarnel\\Shell")));
  storage.WriteSectionString(QStringLiteral("Folder"), QStringLiteral("machine"));
  EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Software\\Quarnel\\Shell\\Main")));
}

TEST_F(PlacementTest, StoredValues) {
  Placed placed;
  TStoredValues& values = placed.storage->StoredValues();
  TStoredValue* secretish = values.Add();
  secretish->SetName(QStringLiteral("Key"));
  secretish->KeyString = QStringLiteral("k");
  secretish->Value = QStringLiteral("abc");
  TStoredValue* counted = values.Add();
  counted->SetName(QStringLiteral("Count"));
  counted->Value = 3;
  counted->OnSave = [](TStoredValue*, Variant& v) { v = VarToStr(v) + QStringLiteral("!"); };
  counted->OnRestore = [](TStoredValue*, Variant& v) { v = VarToStr(v).chopped(1); };
  EXPECT_THROW(values.Add()->SetName(QStringLiteral("KEY")), EStringListError);
  try {
    values.Items(2)->SetName(QStringLiteral("count"));
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("String list does not allow duplicates"));
  }
  values.Items(2)->SetName(QString());
  EXPECT_EQ(values.Items(2)->DisplayName(), QStringLiteral("TStoredValue"));
  counted->SetName(QStringLiteral("COUNT"));  // its own name in another case
  values.StoreAll();
  EXPECT_EQ(placed.storage->ReadSectionString(QStringLiteral("Key"), QString()),
            QStringLiteral("0a0908"));
  EXPECT_EQ(placed.storage->ReadSectionString(QStringLiteral("COUNT"), QString()),
            QStringLiteral("3!"));
  secretish->Value = Variant();
  counted->Value = Variant();
  values.LoadAll();
  EXPECT_EQ(VarToStr(secretish->Value), QStringLiteral("abc"));
  EXPECT_EQ(VarToStr(counted->Value), QStringLiteral("3"));
  TStoredValues copy(placed.storage);
  copy.Assign(values);
  EXPECT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy.Items(0)->KeyString, QStringLiteral("k"));
}

// The ini files are plain ini files: python's configparser reads them and writes them.
TEST_F(PlacementTest, IniFilesMeetPythonConfigparser) {
  Placed placed;
  placed.Show();
  placed.form->SetBounds(50, 60, 300, 200);
  placed.storage->StoredValues().Add()->SetName(QStringLiteral("Quoted"));
  placed.storage->StoredValues().Items(0)->Value = QStringLiteral("\"both ends\"");
  placed.storage->StoredValues().Add()->SetName(QStringLiteral("Name"));
  placed.storage->StoredValues().Items(1)->Value = QStringLiteral("Отчёт");
  placed.form->Close();
  const QString path = test::IniPath(QStringLiteral("forms.ini"));
  const QString script = QStringLiteral(
      "import configparser,sys\n"
      "c=configparser.ConfigParser(interpolation=None)\n"
      "c.optionxform=str\n"
      "c.read(sys.argv[1],encoding='utf-8')\n"
      "for s in c.sections():\n"
      "  for k,v in c.items(s): print(s+'|'+k+'='+v)\n"
      "c['Edited']={'Note':'written by python','Count':'12'}\n"
      "c['TPlacedForm']['NormPos']='10,20,410,320'\n"
      "c['TPlacedForm']['NormPos'+sys.argv[2]]='10,20,410,320'\n"
      "c['TPlacedForm']['Name']='Сводка'\n"
      "with open(sys.argv[1],'w',encoding='utf-8') as f: c.write(f)\n");
  QProcess python;
  python.start(quarnel::test::Python3(), {QStringLiteral("-c"), script, path, ScreenSizeSuffix()});
  ASSERT_TRUE(python.waitForFinished(30000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n');
  EXPECT_TRUE(lines.contains(QStringLiteral("TPlacedForm|FormVersion=0")));
  EXPECT_TRUE(lines.contains(QStringLiteral("TPlacedForm|NormPos=50,60,350,260")));
  EXPECT_TRUE(lines.contains(QStringLiteral("TPlacedForm|Visible=0")));
  EXPECT_TRUE(lines.contains(QStringLiteral("TPlacedForm|Name=Отчёт")));
  // configparser keeps quotes: the extra pair our ini write adds shows there.
  EXPECT_TRUE(lines.contains(QStringLiteral("TPlacedForm|Quoted=\"\"both ends\"\"")));

  Placed reread;
  reread.storage->StoredValues().Add()->SetName(QStringLiteral("Name"));
  reread.Show();
  EXPECT_EQ(reread.form->frameGeometry(), QRect(10, 20, 400, 300));
  EXPECT_EQ(VarToStr(reread.storage->StoredValues().Items(0)->Value), QStringLiteral("Сводка"));
  reread.storage->SetIniSection(QStringLiteral("Edited"));
  EXPECT_EQ(reread.storage->ReadSectionString(QStringLiteral("Note"), QString()),
            QStringLiteral("written by python"));
  EXPECT_EQ(reread.storage->ReadSectionInteger(QStringLiteral("Count"), 0), 12);
}

TEST_F(PlacementTest, DamagedStoreRestoresDefaultsAndTheFormShows) {
  test::WriteFile(test::IniPath(QStringLiteral("forms.ini")),
                  QStringLiteral("[TPlacedForm]\nFormVersion=zero\nFlags=x\nShowCmd=many\n"
                                 "PixelsPerInch=\nNormPos=1;2;3\nMinMaxPos=,,,\n"
                                 "Visible=maybe\nActiveControl=NoSuchEdit\n"));
  Placed placed;
  placed.storage->SetOptions(fpState | fpPosition | fpActiveControl);
  placed.Show();
  EXPECT_TRUE(placed.form->isVisible());
  EXPECT_EQ(placed.form->WindowState(), wsNormal);
  placed.form->SetBounds(30, 40, 200, 100);
  placed.storage->Restore();
  EXPECT_EQ(placed.form->frameGeometry(), QRect(30, 40, 200, 100));
  EXPECT_EQ(ui.Calls().size(), 0u);

  // A failing restore handler is shown; the form shows nonetheless.
  Placed failing;
  failing.storage->OnRestorePlacement = [](TObject*) {
    throw EConvertError(QStringLiteral("Stored value is damaged"));
  };
  failing.Show();
  EXPECT_TRUE(failing.form->isVisible());
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("Stored value is damaged."));
}

TEST_F(PlacementTest, StoredPropertiesSurviveADamagedStore) {
  test::DeclareTestClasses();
  auto make = [] {
    auto placed = std::make_unique<Placed>();
    auto* comp = new test::TTestComp(placed->form.get());
    comp->SetName(QStringLiteral("Comp1"));
    placed->storage->StoredProps().Add(QStringLiteral("Comp1.Lines"));
    placed->storage->StoredProps().Add(QStringLiteral("Comp1.Items"));
    placed->storage->StoredProps().Add(QStringLiteral("Comp1.Int"));
    placed->storage->StoredProps().Add(QStringLiteral("Gone.Int"));
    placed->storage->Loaded();  // resolves the lines against the form
    return std::make_pair(std::move(placed), comp);
  };
  {
    auto [placed, comp] = make();
    EXPECT_EQ(placed->storage->StoredProps().Count(), 3);
    placed->Show();
    comp->Lines.SetText(QStringLiteral("a\nb"));
    comp->Items.Add();
    comp->Int = 9;
    placed->form->Close();
  }
  const QString text = test::ReadFile(test::IniPath(QStringLiteral("forms.ini")));
  EXPECT_TRUE(text.contains(QStringLiteral("[TPlacedForm.Comp1_Lines]\nCount=2\nItem0=a\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("Comp1_Items.Count=1\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("Comp1_Int=9\n")));
  {
    auto [placed, comp] = make();
    placed->Show();
    EXPECT_EQ(comp->Lines.Count(), 2);
    EXPECT_EQ(comp->Items.Count(), 1);
    EXPECT_EQ(comp->Int, 9);
  }
  // Huge and negative counts and a non-numeric integer: the properties stay, the form shows.
  TIniFile ini(QStringLiteral("forms.ini"));
  ini.WriteString(QStringLiteral("TPlacedForm.Comp1_Lines"), QStringLiteral("Count"),
                  QStringLiteral("2147483647"));
  ini.WriteString(QStringLiteral("TPlacedForm"), QStringLiteral("Comp1_Items.Count"),
                  QStringLiteral("-1"));
  ini.WriteString(QStringLiteral("TPlacedForm"), QStringLiteral("Comp1_Int"),
                  QStringLiteral("nine"));
  auto [placed, comp] = make();
  comp->Lines.SetText(QStringLiteral("mine"));
  comp->Int = 4;
  placed->Show();
  EXPECT_TRUE(placed->form->isVisible());
  EXPECT_EQ(comp->Lines.ToStringList(), QStringList({"mine"}));
  EXPECT_EQ(comp->Items.Count(), 0);
  EXPECT_EQ(comp->Int, 0);  // text that is no integer reads as 0
  EXPECT_EQ(ui.Calls().size(), 0u);
  test::UndeclareTestClasses();
}

TEST_F(PlacementTest, UnwritableIniFile) {
  test::WriteFile(test::scratchDir() + QStringLiteral("/plain"), QStringLiteral("x"));
  const QString name = test::scratchDir() + QStringLiteral("/plain/forms.ini");
  TPlacedForm form;
  TFormStorage storage(&form);
  storage.SetIniFileName(name);
  try {
    storage.WriteSectionString(QStringLiteral("a"), QStringLiteral("b"));
    FAIL() << "no error";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Unable to write to ") + name);
  }
  // The automatic save at closing shows the error and the form still closes.
  Placed placed;
  placed.storage->SetIniFileName(name);
  placed.Show();
  placed.form->Close();
  EXPECT_FALSE(placed.form->isVisible());
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("Unable to write to ") + name + u'.');
}

TEST_F(PlacementTest, ActiveControlIsKept) {
  auto make = [] {
    auto placed = std::make_unique<Placed>();
    placed->storage->SetOptions(fpState | fpPosition | fpActiveControl);
    auto* first = new QLineEdit(placed->form.get());
    first->setObjectName(QStringLiteral("FirstEdit"));
    auto* second = new QLineEdit(placed->form.get());
    second->setObjectName(QStringLiteral("SecondEdit"));
    second->move(0, 30);
    return placed;
  };
  {
    auto placed = make();
    placed->Show();
    placed->form->SetActiveControl(placed->form->findChild<QWidget*>("SecondEdit"));
    placed->form->Close();
  }
  auto placed = make();
  placed->Show();
  ASSERT_NE(placed->form->ActiveControl(), nullptr);
  EXPECT_EQ(placed->form->ActiveControl()->objectName(), QStringLiteral("SecondEdit"));
}

TEST_F(PlacementTest, PreventResize) {
  Placed placed;
  placed.form->SetBounds(10, 10, 300, 200);
  placed.Show();
  ASSERT_TRUE(placed.form->BorderIcons().testFlag(biMaximize));
  placed.storage->SetPreventResize(true);
  QApplication::processEvents();
  const QSize client = placed.form->size();
  EXPECT_EQ(placed.form->minimumSize(), client);
  EXPECT_EQ(placed.form->maximumSize(), client);
  EXPECT_FALSE(placed.form->BorderIcons().testFlag(biMaximize));
  EXPECT_FALSE(placed.form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  placed.form->resize(500, 400);
  EXPECT_EQ(placed.form->size(), client);
  EXPECT_FALSE(placed.storage->IsSaved());  // changing the frame did not save or restore

  placed.storage->SetPreventResize(false);
  EXPECT_TRUE(placed.form->BorderIcons().testFlag(biMaximize));
  EXPECT_EQ(placed.form->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  placed.form->resize(500, 400);
  EXPECT_EQ(placed.form->size(), QSize(500, 400));

  // A dialog frame does not get the maximize box back.
  Placed dialog;
  dialog.form->SetBorderStyle(bsDialog);
  dialog.storage->SetPreventResize(true);
  dialog.storage->SetPreventResize(false);
  EXPECT_FALSE(dialog.form->BorderIcons().testFlag(biMaximize));
}

TEST_F(PlacementTest, MinTrackWidthAlone) {
  Placed placed;
  placed.form->SetBounds(10, 10, 400, 300);
  placed.Show();
  const QSize extra = placed.form->frameGeometry().size() - placed.form->size();
  placed.storage->MinMaxInfo().SetMinTrackWidth(300);
  EXPECT_EQ(placed.form->minimumSize(), QSize(300 - extra.width(), 0));
  EXPECT_EQ(placed.form->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  placed.form->resize(100, 100);
  EXPECT_EQ(placed.form->size(), QSize(300 - extra.width(), 100));
  placed.storage->MinMaxInfo().SetMinTrackWidth(0);
  EXPECT_EQ(placed.form->minimumSize(), QSize(0, 0));
  EXPECT_EQ(placed.storage->WindowHook().WinControl(), nullptr);

  TFormPlacement other(placed.form.get());
  TWinMinMaxInfo limits(nullptr);
  limits.SetMaxTrackHeight(700);
  other.SetMinMaxInfo(limits);
  EXPECT_EQ(other.MinMaxInfo().MaxTrackHeight(), 700);
  EXPECT_FALSE(other.MinMaxInfo().DefaultMinMaxInfo());
}

// The maximized size the limits give bounds a maximized window (the size hint a window
// manager reads); the tracking limits come back when it is restored.
TEST_F(PlacementTest, MaximizedSizeBoundsTheMaximizedWindow) {
  Placed placed;
  placed.form->SetBounds(10, 10, 300, 200);
  placed.Show();
  const QSize extra = placed.form->frameGeometry().size() - placed.form->size();
  TWinMinMaxInfo& limits = placed.storage->MinMaxInfo();
  limits.SetMaxSizeWidth(400);
  limits.SetMaxSizeHeight(320);
  placed.form->SetWindowState(wsMaximized);
  QApplication::processEvents();
  EXPECT_EQ(placed.form->maximumSize(), QSize(400, 320) - extra);

  placed.form->SetWindowState(wsNormal);
  QApplication::processEvents();
  EXPECT_EQ(placed.form->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

  // The tracking limit is kept where it is the smaller.
  limits.SetMaxTrackWidth(350);
  placed.form->SetWindowState(wsMaximized);
  QApplication::processEvents();
  EXPECT_EQ(placed.form->maximumSize(), QSize(350, 320) - extra);
}

}  // namespace
}  // namespace quarnel
