#include "platform/settings/registry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <thread>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"
#include "platform/settings/registry_hive.h"
#include "platform/settings/settings_file.h"
#include "platform/tests/rtl/rtl_test_support.h"
#include "platform/tests/settings/settings_test_support.h"

namespace quarnel {
namespace {

QString HiveFile(const QString& root = QStringLiteral("HKEY_CURRENT_USER")) {
  return settings::ConfigDir() + u'/' + root + QStringLiteral(".ini");
}

// The current user's file parsed afresh, as another process would read it.
settings::RegistryHive ParsedHiveFile() {
  settings::ReadDamage damage;
  settings::RegistryHive hive =
      settings::RegistryHive::Parse(QString::fromUtf8(test::FileBytes(HiveFile())), &damage);
  EXPECT_TRUE(damage.Empty()) << damage.Describe().toStdString();
  return hive;
}

using test::Lines;

template <class F>
QString RaisedMessage(F&& f) {
  try {
    f();
  } catch (const ERegistryException& e) {
    return e.Message();
  }
  return QStringLiteral("<nothing raised>");
}

TEST(Registry, KeysIgnoreLetterCaseAndKeepTheirSpelling) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Кварнел\\Формы"), true));
  reg.WriteString(QStringLiteral("Заголовок"), QStringLiteral("Отчёт"));

  TRegistry other;
  ASSERT_TRUE(other.OpenKey(QStringLiteral("SOFTWARE\\кВАРНЕЛ\\ФОРМЫ"), false));
  EXPECT_EQ(other.CurrentPath(), QStringLiteral("Software\\Кварнел\\Формы"));
  EXPECT_EQ(other.ReadString(QStringLiteral("ЗАГОЛОВОК")), QStringLiteral("Отчёт"));

  other.WriteString(QStringLiteral("заголовок"), QStringLiteral("Новый"));
  TStringList names;
  other.GetValueNames(names);
  EXPECT_EQ(Lines(names), QStringList{QStringLiteral("Заголовок")});

  ASSERT_TRUE(other.OpenKey(QStringLiteral("\\software"), false));
  other.GetKeyNames(names);
  EXPECT_EQ(Lines(names), QStringList{QStringLiteral("Кварнел")});
}

TEST(Registry, RelativeAndAbsolutePaths) {
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey(QStringLiteral("Software\\Missing"), false));
  EXPECT_FALSE(reg.HasCurrentKey());
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\A"), true));
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("B\\"), true));  // below the open key
  EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\A\\B"));
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software"), false));
  EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software"));
  EXPECT_TRUE(reg.KeyExists(QStringLiteral("A\\B")));
  EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Software\\A")));
  EXPECT_FALSE(reg.KeyExists(QStringLiteral("B")));
  EXPECT_TRUE(reg.HasSubKeys());
  reg.CloseKey();
  EXPECT_TRUE(reg.KeyExists(QStringLiteral("Software\\A\\B")));
}

TEST(Registry, TypedValuesRoundTrip) {
  struct Row {
    const char* name;
    QString text;
  };
  const std::vector<Row> strings = {
      {"plain", QStringLiteral("Arial")},
      {"empty", QString()},
      {"blanks", QStringLiteral("  padded  ")},
      {"quote", QStringLiteral("\"quoted\"")},
      {"lines", QStringLiteral("one\r\ntwo\tthree")},
      {"tag", QStringLiteral("dword:00000001")},
      {"hex tag", QStringLiteral("HEX:01")},
      {"backslash", QStringLiteral("C:\\Temp\\x41")},
      {"cyrillic", QStringLiteral("Печать; #1 = [ok]")},
  };
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Types"), true));
    for (const Row& row : strings) reg.WriteString(QString::fromUtf8(row.name), row.text);
    reg.WriteInteger(QStringLiteral("int"), -2);
    reg.WriteBool(QStringLiteral("bool"), true);
    reg.WriteFloat(QStringLiteral("float"), 2.5);
    reg.WriteCurrency(QStringLiteral("money"), Currency::FromScaled(123456));
    reg.WriteBinaryData(QStringLiteral("bin"), QByteArray("\x00\xff\x10", 3));
    reg.WriteBinaryData(QStringLiteral("nothing"), QByteArray());
  }
  const settings::RegistryHive hive = ParsedHiveFile();
  const settings::RegKey* key = hive.Find({QStringLiteral("software"), QStringLiteral("TYPES")});
  ASSERT_NE(key, nullptr);
  for (const Row& row : strings) {
    SCOPED_TRACE(row.name);
    const settings::RegValue* value = key->Value(QString::fromUtf8(row.name));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, rdString);
    EXPECT_EQ(value->text, row.text);
  }
  EXPECT_EQ(key->Value(QStringLiteral("int"))->integer, -2);
  EXPECT_EQ(key->Value(QStringLiteral("bin"))->binary, QByteArray("\x00\xff\x10", 3));

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("Software\\Types")));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("int")), -2);
  EXPECT_TRUE(reg.ReadBool(QStringLiteral("bool")));
  EXPECT_EQ(reg.GetDataType(QStringLiteral("bool")), rdInteger);
  EXPECT_EQ(reg.ReadFloat(QStringLiteral("float")), 2.5);
  EXPECT_EQ(reg.GetDataType(QStringLiteral("float")), rdBinary);
  EXPECT_EQ(reg.GetDataSize(QStringLiteral("float")), 8);
  EXPECT_EQ(reg.ReadCurrency(QStringLiteral("money")).Scaled, 123456);
  EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("nothing")), QByteArray());
  EXPECT_EQ(reg.GetDataSize(QStringLiteral("plain")), 6);
  EXPECT_EQ(reg.GetDataSize(QStringLiteral("absent")), -1);
  EXPECT_EQ(reg.ReadString(QStringLiteral("absent")), QString());
}

// What is written again unchanged leaves the file as it is; the same text as another type is
// a change.
TEST(Registry, AValueWrittenAgainUnchangedLeavesTheFileAlone) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Again"), true));
  reg.WriteString(QStringLiteral("Font"), QStringLiteral("Arial"));
  reg.WriteBinaryData(QStringLiteral("Data"), QByteArray("\x01\x02", 2));
  const quint64 before = test::FileIdentity(HiveFile());
  reg.WriteString(QStringLiteral("FONT"), QStringLiteral("Arial"));
  reg.WriteBinaryData(QStringLiteral("Data"), QByteArray("\x01\x02", 2));
  EXPECT_EQ(test::FileIdentity(HiveFile()), before);
  reg.WriteString(QStringLiteral("Data"), QString());
  EXPECT_NE(test::FileIdentity(HiveFile()), before);
  EXPECT_EQ(reg.GetDataType(QStringLiteral("Data")), rdString);
  EXPECT_EQ(ParsedHiveFile().Find({QStringLiteral("Software"), QStringLiteral("Again")})
                ->Value(QStringLiteral("Font"))->name,
            QStringLiteral("Font"));
}

TEST(Registry, ValueNamesThatNeedQuoting) {
  const QStringList names = {QString(),
                             QStringLiteral("a=b"),
                             QStringLiteral("C:"),
                             QStringLiteral("[x]"),
                             QStringLiteral(";c"),
                             QStringLiteral("#c"),
                             QStringLiteral(" lead"),
                             QStringLiteral("\"q\""),
                             QStringLiteral("tab\there")};
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Names"), true));
    for (int i = 0; i < names.size(); ++i) reg.WriteInteger(names[i], i);
  }
  const settings::RegistryHive hive = ParsedHiveFile();
  const settings::RegKey* key = hive.Find({QStringLiteral("Names")});
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(key->values.size(), static_cast<size_t>(names.size()));
  for (int i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i].toStdString());
    EXPECT_EQ(key->values[i].name, names[i]);
    EXPECT_EQ(key->values[i].integer, i);
  }
  test::ConfigParserDump(HiveFile());  // must not be refused
}

TEST(Registry, ErrorsCarryTheClassicMessages) {
  TRegistry reg;
  EXPECT_EQ(RaisedMessage([&] { reg.WriteString(QStringLiteral("X"), QStringLiteral("1")); }),
            QStringLiteral("Failed to set data for 'X'"));
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\E"), true));
  reg.WriteString(QStringLiteral("Text"), QStringLiteral("12"));
  reg.WriteInteger(QStringLiteral("Number"), 12);
  EXPECT_EQ(RaisedMessage([&] { reg.ReadInteger(QStringLiteral("Missing")); }),
            QStringLiteral("Failed to get data for 'Missing'"));
  EXPECT_EQ(RaisedMessage([&] { reg.ReadInteger(QStringLiteral("Text")); }),
            QStringLiteral("Invalid data type for 'Text'"));
  EXPECT_EQ(RaisedMessage([&] { reg.ReadString(QStringLiteral("Number")); }),
            QStringLiteral("Invalid data type for 'Number'"));
  EXPECT_EQ(RaisedMessage([&] { reg.ReadFloat(QStringLiteral("Number")); }),
            QStringLiteral("Invalid data type for 'Number'"));
  EXPECT_EQ(RaisedMessage([&] { reg.CreateKey(QStringLiteral("Bad\x01Name")); }),
            QStringLiteral("Failed to create key Bad\x01Name"));
  const QString tooLong = QString(256, u'x');
  EXPECT_FALSE(reg.OpenKey(tooLong, true));
  EXPECT_TRUE(reg.OpenKey(QString(255, u'x'), true));
  EXPECT_FALSE(reg.OpenKey(QStringLiteral("k\\").repeated(512), true));  // 512 below "E"
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\E"), false));

  TRegistry reader;
  ASSERT_TRUE(reader.OpenKeyReadOnly(QStringLiteral("Software\\E")));
  EXPECT_EQ(RaisedMessage([&] { reader.WriteInteger(QStringLiteral("Number"), 1); }),
            QStringLiteral("Failed to set data for 'Number'"));
  EXPECT_FALSE(reader.DeleteValue(QStringLiteral("Number")));
  EXPECT_FALSE(reader.OpenKey(QStringLiteral("Sub"), true));  // no right to make sub-keys
  EXPECT_EQ(reader.ReadInteger(QStringLiteral("Number")), 12);

  // A key deleted by someone else: writes into it fail instead of bringing it back.
  TRegistry deleter;
  ASSERT_TRUE(deleter.DeleteKey(QStringLiteral("Software\\E")));
  EXPECT_EQ(RaisedMessage([&] { reg.WriteInteger(QStringLiteral("Number"), 1); }),
            QStringLiteral("Failed to set data for 'Number'"));
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("Number")));
}

TEST(Registry, DeleteKeyTakesItsSubKeysAndDeleteValueOnlyTheValue) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("Root\\A\\B\\C"), true));
  reg.WriteString(QStringLiteral("v"), QStringLiteral("1"));
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Root\\A1"), true));
  reg.WriteString(QStringLiteral("v"), QStringLiteral("1"));
  reg.WriteString(QStringLiteral("w"), QStringLiteral("2"));
  EXPECT_TRUE(reg.DeleteValue(QStringLiteral("V")));
  EXPECT_FALSE(reg.DeleteValue(QStringLiteral("v")));
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("v")));
  EXPECT_TRUE(reg.ValueExists(QStringLiteral("w")));

  reg.CloseKey();
  EXPECT_TRUE(reg.DeleteKey(QStringLiteral("root\\a")));
  EXPECT_FALSE(reg.DeleteKey(QStringLiteral("Root\\A")));
  EXPECT_FALSE(reg.KeyExists(QStringLiteral("Root\\A\\B\\C")));
  EXPECT_TRUE(reg.KeyExists(QStringLiteral("Root\\A1")));
  EXPECT_FALSE(QString::fromUtf8(test::FileBytes(HiveFile())).contains(QStringLiteral("A\\B")));
}

TEST(Registry, SubKeysAreListedSortedAndValuesInCreationOrder) {
  TRegistry reg;
  for (const char* name : {"b", "Я", "a", "C", "а"}) {
    ASSERT_TRUE(reg.CreateKey(QStringLiteral("\\List\\") + QString::fromUtf8(name)));
  }
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\List"), false));
  for (const char* name : {"z", "a", "m"}) reg.WriteString(QString::fromUtf8(name), {});
  TStringList names;
  reg.GetKeyNames(names);
  const QStringList sorted = Lines(names);
  for (int i = 1; i < sorted.size(); ++i) {
    EXPECT_LT(sorted[i - 1].compare(sorted[i], Qt::CaseInsensitive), 0) << i;
  }
  EXPECT_EQ(sorted.size(), 5);
  reg.GetValueNames(names);
  EXPECT_EQ(Lines(names),
            (QStringList{QStringLiteral("z"), QStringLiteral("a"), QStringLiteral("m")}));
}

TEST(Registry, EachRootIsItsOwnFile) {
  TRegistry user;
  ASSERT_TRUE(user.OpenKey(QStringLiteral("Software\\Same"), true));
  user.WriteString(QStringLiteral("Who"), QStringLiteral("user"));
  TRegistry machine;
  machine.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(machine.OpenKey(QStringLiteral("Software\\Same"), false));
  ASSERT_TRUE(machine.OpenKey(QStringLiteral("Software\\Same"), true));
  machine.WriteString(QStringLiteral("Who"), QStringLiteral("machine"));
  EXPECT_EQ(user.ReadString(QStringLiteral("Who")), QStringLiteral("user"));
  EXPECT_TRUE(QFileInfo::exists(HiveFile(QStringLiteral("HKEY_LOCAL_MACHINE"))));

  TRegistry bogus;
  bogus.SetRootKey(0x12345);
  EXPECT_FALSE(bogus.OpenKey(QStringLiteral("Software"), true));
}

TEST(Registry, TwoWritersKeepEachOthersValues) {
  TRegistry first;
  TRegistry second;
  ASSERT_TRUE(first.OpenKey(QStringLiteral("Software\\Shared"), true));
  ASSERT_TRUE(second.OpenKey(QStringLiteral("Software\\Shared"), true));
  first.WriteString(QStringLiteral("One"), QStringLiteral("1"));
  second.WriteString(QStringLiteral("Two"), QStringLiteral("2"));
  first.WriteString(QStringLiteral("Three"), QStringLiteral("3"));

  // Another process rewrites the file between two of our writes.
  QByteArray bytes = test::FileBytes(HiveFile());
  bytes.append("\n[Software\\Outside]\nFour=4\n");
  const QString temp = HiveFile() + QStringLiteral(".tmp");
  test::PutFileBytes(temp, bytes);
  ASSERT_TRUE(QFile::remove(HiveFile()));
  ASSERT_TRUE(QFile::rename(temp, HiveFile()));
  second.WriteString(QStringLiteral("Five"), QStringLiteral("5"));

  TRegistry reader;
  ASSERT_TRUE(reader.OpenKey(QStringLiteral("Software\\Outside"), false));
  EXPECT_EQ(reader.ReadString(QStringLiteral("Four")), QStringLiteral("4"));
  ASSERT_TRUE(reader.OpenKey(QStringLiteral("\\Software\\Shared"), false));
  TStringList names;
  reader.GetValueNames(names);
  EXPECT_EQ(Lines(names), (QStringList{QStringLiteral("One"), QStringLiteral("Two"),
                                       QStringLiteral("Three"), QStringLiteral("Five")}));
}

TEST(Registry, WritersOnManyThreadsLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kValues = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      TRegistry reg;
      if (!reg.OpenKey(QStringLiteral("Software\\Threads"), true)) return;
      for (int i = 0; i < kValues; ++i) reg.WriteInteger(QStringLiteral("v%1_%2").arg(t).arg(i), i);
    });
  }
  for (std::thread& thread : threads) thread.join();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Threads"), false));
  TStringList names;
  reg.GetValueNames(names);
  EXPECT_EQ(names.Count(), kThreads * kValues);
}

// One damaged line, as an interrupted write or a stray byte leaves it, costs only itself: every
// other value is read, the user's program is told (once) which lines and keys, and the file as
// it was is kept under a name of its own before a write drops the damaged line. Each copy stays.
TEST(Registry, DamagedLinesCostOnlyThemselvesAndTheFileIsKeptAside) {
  struct Row {
    const char* name;
    QByteArray damaged;  // the line between two good values
    const char* key;     // where the damage is said to stand
  };
  const std::vector<Row> rows = {
      {"not utf-8", QByteArray("A=\xff\xfe"), "Software\\Q"},
      {"nul byte", QByteArray("A=1\0", 4), "Software\\Q"},
      {"line without =", QByteArray("junk"), "Software\\Q"},
      {"bad dword", QByteArray("A=dword:xyz"), "Software\\Q"},
      {"long dword", QByteArray("A=dword:123456789"), "Software\\Q"},
      {"bad hex", QByteArray("A=hex:1,zz"), "Software\\Q"},
      {"open quote", QByteArray("A=\"abc"), "Software\\Q"},
      {"bad escape", QByteArray("A=\"a\\q\""), "Software\\Q"},
      {"text after quote", QByteArray("A=\"a\" b"), "Software\\Q"},
  };
  const QByteArray head("; Quarnel settings\n[Software\\Q]\nFirst=1\n");
  const QByteArray tail("\nLast=dword:00000002\n[Software\\R]\nOther=3\n");
  settings::TakeSettingsDamage();
  QStringList kept;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QByteArray bytes = head + row.damaged + tail;
    test::PutFileBytes(HiveFile(), bytes);
    {
      test::WarningCatcher warnings;
      TRegistry reg;
      ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Q"), false));
      EXPECT_EQ(reg.ReadString(QStringLiteral("First")), QStringLiteral("1"));
      EXPECT_EQ(reg.ReadInteger(QStringLiteral("Last")), 2);
      EXPECT_FALSE(reg.ValueExists(QStringLiteral("A")));
      ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\R"), false));
      EXPECT_EQ(reg.ReadString(QStringLiteral("Other")), QStringLiteral("3"));
      ASSERT_EQ(warnings.Warnings().size(), 1);
      EXPECT_TRUE(warnings.Warnings()[0].contains(QStringLiteral("HKEY_CURRENT_USER.ini")));
      EXPECT_TRUE(warnings.Warnings()[0].contains(QStringLiteral("line 4")))
          << warnings.Warnings()[0].toStdString();
    }
    const std::vector<settings::SettingsDamage> met = settings::TakeSettingsDamage();
    ASSERT_EQ(met.size(), 1u);
    EXPECT_EQ(met[0].damage.lines, QList<int>{4});
    EXPECT_EQ(met[0].damage.sections, QStringList{QString::fromLatin1(row.key)});
    ASSERT_FALSE(met[0].keptAs.isEmpty());
    EXPECT_FALSE(kept.contains(met[0].keptAs));
    kept << met[0].keptAs;
    EXPECT_EQ(test::FileBytes(met[0].keptAs), bytes);

    // A write keeps every value read; only the damaged line is gone, and the copy stays.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("New"), true));
    reg.WriteString(QStringLiteral("B"), QStringLiteral("2"));
    const settings::RegistryHive written = ParsedHiveFile();
    const settings::RegKey* q = written.Find({QStringLiteral("Software"), QStringLiteral("Q")});
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q->Value(QStringLiteral("First")), nullptr);
    EXPECT_NE(q->Value(QStringLiteral("Last")), nullptr);
    EXPECT_EQ(q->Value(QStringLiteral("A")), nullptr);
    EXPECT_EQ(test::FileBytes(met[0].keptAs), bytes);
    EXPECT_TRUE(settings::TakeSettingsDamage().empty());
  }
  for (const QString& copy : kept) QFile::remove(copy);
}

// A key line cut short (a write interrupted inside a section name) or nested beyond the limit:
// the values under it belong to no key known and are left out with it; the rest is read.
TEST(Registry, ValuesUnderAnUnreadableKeyAreLeftOut) {
  const struct {
    const char* name;
    QByteArray bytes;
    QList<int> lines;
  } rows[] = {
      {"cut inside a key name", QByteArray("[Software\\Q]\nFirst=1\n[Software\\Hal"), {3}},
      {"cut key, values after it", QByteArray("[Software\\Q]\nFirst=1\n[Soft\nX=1\nY=2\n"),
       {3, 4, 5}},
      {"keys nested too deeply",
       "[Software\\Q]\nFirst=1\n[" + QByteArray("k\\").repeated(10000) + "]\nA=1\n", {3, 4}},
  };
  settings::TakeSettingsDamage();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test::PutFileBytes(HiveFile(), row.bytes);
    test::WarningCatcher warnings;
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Q"), false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("First")), QStringLiteral("1"));
    const std::vector<settings::SettingsDamage> met = settings::TakeSettingsDamage();
    ASSERT_EQ(met.size(), 1u);
    EXPECT_EQ(met[0].damage.lines, row.lines);
    QFile::remove(met[0].keptAs);
  }
}

TEST(Registry, EveryTruncationOfAFileIsReadOrRefusedCleanly) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Т\\x"), true));
    reg.WriteString(QStringLiteral("s"), QStringLiteral("\"quoted\" текст"));
    reg.WriteInteger(QStringLiteral("i"), 7);
    reg.WriteBinaryData(QStringLiteral("b"), QByteArray("\x01\x02"));
    reg.WriteString(QString(), QStringLiteral("default"));
  }
  const QString text = QString::fromUtf8(test::FileBytes(HiveFile()));
  for (qsizetype n = 0; n <= text.size(); ++n) {
    settings::ReadDamage damage;
    const settings::RegistryHive hive = settings::RegistryHive::Parse(text.left(n), &damage);
    hive.Serialize();
  }
}

TEST(Registry, ConfigParserReadsTheFile) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Quorvellan\\Form\\TjqDesignerForm"), true));
  reg.WriteString(QStringLiteral("XPosition"), QStringLiteral("120"));
  reg.WriteString(QStringLiteral("Caption"), QStringLiteral("Дизайнер 100%"));
  reg.WriteInteger(QStringLiteral("Grid"), 10);
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Empty"), true));
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\"), false));
  reg.WriteString(QStringLiteral("AtRoot"), QStringLiteral("r"));

  const QString dump = test::ConfigParserDump(HiveFile());
  EXPECT_EQ(dump, QStringLiteral("[\\]\n"
                                 "AtRoot=r\n"
                                 "[Software\\Empty]\n"
                                 "[Software\\Quorvellan\\Form\\TjqDesignerForm]\n"
                                 "XPosition=120\n"
                                 "Caption=Дизайнер 100%\n"
                                 "Grid=dword:0000000a"));
}

}  // namespace
}  // namespace quarnel
