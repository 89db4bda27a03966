#include "platform/settings/reg_ini_file.h"

#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"
#include "platform/tests/rtl/rtl_test_support.h"

namespace quarnel {
namespace {

const QString kKey = QStringLiteral("Software\\Quorvellan");

using test::Lines;

TEST(RegIniFile, SectionsAreSubKeysAndValuesAreText) {
  {
    TRegIniFile ini(kKey);
    ini.WriteInteger(QStringLiteral("Form\\TjqDesignerForm"), QStringLiteral("XPosition"), 120);
    ini.WriteBool(QStringLiteral("Form\\TjqDesignerForm"), QStringLiteral("Maximized"), true);
    ini.WriteString(QStringLiteral("ToolBar\\Panel1"), QStringLiteral("DockName"),
                    QStringLiteral("LeftDock"));
    ini.WriteString(QString(), QStringLiteral("AtTop"), QStringLiteral("t"));
    EXPECT_EQ(ini.CurrentPath(), kKey);  // the section calls give the key back
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey + QStringLiteral("\\Form\\TjqDesignerForm"), false));
  EXPECT_EQ(reg.GetDataType(QStringLiteral("XPosition")), rdString);
  EXPECT_EQ(reg.ReadString(QStringLiteral("XPosition")), QStringLiteral("120"));
  EXPECT_EQ(reg.ReadString(QStringLiteral("Maximized")), QStringLiteral("1"));
  reg.WriteInteger(QStringLiteral("Dword"), 77);
  reg.WriteString(QStringLiteral("Word"), QStringLiteral("abc"));
  reg.WriteBinaryData(QStringLiteral("Bin"), QByteArray("\x01", 1));

  TRegIniFile ini(kKey);
  const QString form = QStringLiteral("FORM\\tjqdesignerform");
  EXPECT_EQ(ini.ReadInteger(form, QStringLiteral("xposition"), -1), 120);
  EXPECT_EQ(ini.ReadInteger(form, QStringLiteral("Dword"), -1), 77);
  EXPECT_EQ(ini.ReadInteger(form, QStringLiteral("Word"), -1), -1);
  EXPECT_EQ(ini.ReadInteger(form, QStringLiteral("Missing"), -1), -1);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("NoSection"), QStringLiteral("X"), 5), 5);
  EXPECT_TRUE(ini.ReadBool(form, QStringLiteral("Maximized"), false));
  EXPECT_FALSE(ini.ReadBool(form, QStringLiteral("Word"), false));
  EXPECT_EQ(ini.ReadString(QStringLiteral("ToolBar\\Panel1"), QStringLiteral("DockName"), {}),
            QStringLiteral("LeftDock"));
  EXPECT_EQ(ini.ReadString(QString(), QStringLiteral("AtTop"), {}), QStringLiteral("t"));
  EXPECT_THROW(ini.ReadInteger(form, QStringLiteral("Bin"), 0), ERegistryException);

  TStringList list;
  ini.ReadSections(list);
  EXPECT_EQ(Lines(list), (QStringList{QStringLiteral("Form"), QStringLiteral("ToolBar")}));
  ini.ReadSection(QStringLiteral("ToolBar\\Panel1"), list);
  EXPECT_EQ(Lines(list), QStringList{QStringLiteral("DockName")});
  ini.ReadSection(QStringLiteral("None"), list);
  EXPECT_EQ(list.Count(), 0);
  ini.ReadSectionValues(QStringLiteral("ToolBar\\Panel1"), list);
  EXPECT_EQ(Lines(list), QStringList{QStringLiteral("DockName=LeftDock")});
}

TEST(RegIniFile, EraseSectionTakesTheWholeTree) {
  TRegIniFile ini(kKey);
  for (const char* section : {"0", "0\\x", "0\\x\\y", "01", "10"}) {
    ini.WriteString(QString::fromUtf8(section), QStringLiteral("v"), QStringLiteral("1"));
  }
  ini.DeleteKey(QStringLiteral("01"), QStringLiteral("v"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("01"), QStringLiteral("v"), QStringLiteral("d")),
            QStringLiteral("d"));
  ini.EraseSection(QStringLiteral("0"));
  TStringList list;
  ini.ReadSections(list);
  EXPECT_EQ(Lines(list), (QStringList{QStringLiteral("01"), QStringLiteral("10")}));
  EXPECT_FALSE(ini.KeyExists(QStringLiteral("0\\x")));
}

TEST(RegIniFile, ReadAccessReadsButDoesNotWrite) {
  TRegIniFile writer(kKey);
  writer.WriteString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("1"));
  TRegIniFile reader(kKey);
  reader.SetAccess(KEY_READ);
  EXPECT_EQ(reader.ReadString(QStringLiteral("S"), QStringLiteral("a"), {}), QStringLiteral("1"));
  EXPECT_THROW(reader.WriteString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("2")),
               ERegistryException);
  EXPECT_EQ(writer.ReadString(QStringLiteral("S"), QStringLiteral("a"), {}), QStringLiteral("1"));
}

}  // namespace
}  // namespace quarnel
