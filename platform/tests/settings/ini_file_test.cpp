#include "platform/settings/ini_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"
#include "platform/settings/settings_file.h"
#include "platform/tests/rtl/rtl_test_support.h"
#include "platform/tests/settings/settings_test_support.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

class IniFileTest : public testing::Test {
 protected:
  QString Path() const { return QDir(test::scratchDir()).filePath(QStringLiteral("test.ini")); }
  void Put(const char* text) { test::PutFileBytes(Path(), QByteArray(text)); }
  QString Text() const { return QString::fromUtf8(test::FileBytes(Path())); }
};

using test::Lines;

TEST_F(IniFileTest, ReadingFollowsTheProfileRules) {
  Put("; comment\n"
      "top=before any section\n"
      "[Main]\n"
      "  Name  =  first  \n"
      "name=second\n"
      "dq=\"quoted\"\n"
      "sq='single'\n"
      "mixed=\"mixed'\n"
      "one=\"\n"
      "inner=a \"b\" c\n"
      "empty=\n"
      "stray text\n"
      "[main]\n"
      "Name=third\n"
      "Only=in second\n"
      "[Другой]\n"
      "Ключ=Значение\r\n");
  const TIniFile ini(Path());
  struct Row {
    const char* name;
    const char* section;
    const char* ident;
    const char* expected;
  };
  const Row rows[] = {
      {"trimmed, first match wins", "MAIN", "NAME", "first"},
      {"double quotes stripped", "Main", "dq", "quoted"},
      {"single quotes stripped", "Main", "sq", "single"},
      {"unmatched quotes stay", "Main", "mixed", "\"mixed'"},
      {"lone quote stays", "Main", "one", "\""},
      {"inner quotes stay", "Main", "inner", "a \"b\" c"},
      {"empty value", "Main", "empty", ""},
      {"second section is hidden", "Main", "Only", "<def>"},
      {"no ident outside sections", "", "top", "<def>"},
      {"Cyrillic without case", "ДРУГОЙ", "ключ", "Значение"},
      {"missing section", "None", "Name", "<def>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ini.ReadString(QString::fromUtf8(row.section), QString::fromUtf8(row.ident),
                             QStringLiteral("<def>")),
              QString::fromUtf8(row.expected));
  }

  TStringList list;
  ini.ReadSections(list);
  EXPECT_EQ(Lines(list), (QStringList{QStringLiteral("Main"), QStringLiteral("Другой")}));
  ini.ReadSection(QStringLiteral("main"), list);
  EXPECT_EQ(Lines(list),
            (QStringList{QStringLiteral("Name"), QStringLiteral("dq"), QStringLiteral("sq"),
                         QStringLiteral("mixed"), QStringLiteral("one"), QStringLiteral("inner"),
                         QStringLiteral("empty")}));
  ini.ReadSectionValues(QStringLiteral("Другой"), list);
  EXPECT_EQ(Lines(list), QStringList{QStringLiteral("Ключ=Значение")});
  EXPECT_TRUE(ini.SectionExists(QStringLiteral("main")));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("None")));
  EXPECT_TRUE(ini.ValueExists(QStringLiteral("Main"), QStringLiteral("EMPTY")));
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("Main"), QStringLiteral("Only")));
}

TEST_F(IniFileTest, IntegersAndBooleans) {
  Put("[N]\ndec=42\nneg=-7\nhex=0x1F\nHEX=0XFF\ndollar=$10\nwrapped=0xFFFFFFFF\nbad=12a\n"
      "blank=\nbig=4294967296\nquoted=\"5\"\nyes=1\nno=0\nword=true\n");
  const TIniFile ini(Path());
  struct Row {
    const char* ident;
    qint32 expected;
  };
  const Row rows[] = {{"dec", 42}, {"neg", -7},   {"hex", 31}, {"dollar", 16}, {"wrapped", -1},
                      {"bad", 99}, {"blank", 99}, {"big", 99}, {"quoted", 5},  {"missing", 99}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.ident);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("n"), QString::fromUtf8(row.ident), 99), row.expected);
  }
  EXPECT_TRUE(ini.ReadBool(QStringLiteral("N"), QStringLiteral("yes"), false));
  EXPECT_FALSE(ini.ReadBool(QStringLiteral("N"), QStringLiteral("no"), true));
  EXPECT_TRUE(ini.ReadBool(QStringLiteral("N"), QStringLiteral("word"), true));
  EXPECT_FALSE(ini.ReadBool(QStringLiteral("N"), QStringLiteral("missing"), false));
}

TEST_F(IniFileTest, WritingKeepsEverythingElse) {
  Put("; kept comment\n[A]\nx=1\n\n[B]\ny=2\n");
  TIniFile ini(Path());
  ini.WriteString(QStringLiteral("a"), QStringLiteral("X"), QStringLiteral("10"));
  ini.WriteInteger(QStringLiteral("A"), QStringLiteral("z"), -3);
  ini.WriteBool(QStringLiteral("C"), QStringLiteral("flag"), true);
  ini.WriteString(QStringLiteral("B"), QStringLiteral("path"), QStringLiteral("C:\\dir; \"x\""));
  EXPECT_EQ(Text(), QStringLiteral("; kept comment\n[A]\nx=10\nz=-3\n\n[B]\ny=2\n"
                                   "path=C:\\dir; \"x\"\n\n[C]\nflag=1\n"));

  ini.DeleteKey(QStringLiteral("A"), QStringLiteral("X"));
  ini.DeleteKey(QStringLiteral("None"), QStringLiteral("X"));
  ini.EraseSection(QStringLiteral("b"));
  ini.EraseSection(QStringLiteral("None"));
  EXPECT_EQ(Text(), QStringLiteral("; kept comment\n[A]\nz=-3\n\n[C]\nflag=1\n"));
}

// The program writes its window places and choices at every start: what is written again
// unchanged leaves the file as it is (a list of thousands of connections in it made each such
// write cost the whole file).
TEST_F(IniFileTest, AValueWrittenAgainUnchangedLeavesTheFileAlone) {
  Put("[A]\nx = 1\ny=2\n");
  TIniFile ini(Path());
  const quint64 before = test::FileIdentity(Path());
  ini.WriteString(QStringLiteral("a"), QStringLiteral("Y"), QStringLiteral("2"));
  EXPECT_EQ(test::FileIdentity(Path()), before);
  // Written in another form than it stands, it is written: the file then shows our form.
  ini.WriteString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1"));
  EXPECT_NE(test::FileIdentity(Path()), before);
  EXPECT_EQ(Text(), QStringLiteral("[A]\nx=1\ny=2\n"));
  const quint64 rewritten = test::FileIdentity(Path());
  ini.WriteInteger(QStringLiteral("A"), QStringLiteral("x"), 1);
  EXPECT_EQ(test::FileIdentity(Path()), rewritten);
  ini.WriteInteger(QStringLiteral("A"), QStringLiteral("x"), 2);
  EXPECT_EQ(Text(), QStringLiteral("[A]\nx=2\ny=2\n"));
}

TEST_F(IniFileTest, EraseSectionRemovesEveryCopy) {
  Put("[S]\na=1\n[T]\nb=2\n[s]\na=3\n");
  TIniFile ini(Path());
  ini.EraseSection(QStringLiteral("S"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("gone")),
            QStringLiteral("gone"));
  EXPECT_EQ(Text(), QStringLiteral("[T]\nb=2\n"));
}

TEST_F(IniFileTest, WriteFailuresRaiseUnableToWrite) {
  // The file's folder is a plain file, so nothing can be written there.
  const QString blocker = QDir(test::scratchDir()).filePath(QStringLiteral("blocker"));
  test::PutFileBytes(blocker, "x");
  const QString name = blocker + QStringLiteral("/x.ini");
  TIniFile ini(name);
  try {
    ini.WriteString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("1"));
    FAIL() << "nothing raised";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Unable to write to ") + name);
  }
  EXPECT_THROW(ini.EraseSection(QStringLiteral("S")), EIniFileException);
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("d")),
            QStringLiteral("d"));

  // Text the format cannot hold is refused before it can break the file.
  TIniFile good(Path());
  struct Row {
    const char* name;
    QString section, ident, value;
  };
  const Row rows[] = {
      {"line break in value", QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("1\n[T]")},
      {"carriage return", QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("1\r")},
      {"= in ident", QStringLiteral("S"), QStringLiteral("a=b"), QStringLiteral("1")},
      {"[ ident", QStringLiteral("S"), QStringLiteral("[a"), QStringLiteral("1")},
      {"; ident", QStringLiteral("S"), QStringLiteral(";a"), QStringLiteral("1")},
      {"empty ident", QStringLiteral("S"), QStringLiteral(" "), QStringLiteral("1")},
      {"] in section", QStringLiteral("S]x"), QStringLiteral("a"), QStringLiteral("1")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_THROW(good.WriteString(row.section, row.ident, row.value), EIniFileException);
  }
  EXPECT_FALSE(QFile::exists(Path()));
}

TEST_F(IniFileTest, TwoObjectsWritingKeepBothValues) {
  TIniFile first(Path());
  TIniFile second(Path());
  first.WriteString(QStringLiteral("S"), QStringLiteral("one"), QStringLiteral("1"));
  second.WriteString(QStringLiteral("S"), QStringLiteral("two"), QStringLiteral("2"));
  // An editor changes the file in place between two of our writes.
  QByteArray bytes = test::FileBytes(Path());
  bytes.append("[Outside]\nthree=3\n");
  test::PutFileBytes(Path(), bytes);
  first.WriteString(QStringLiteral("S"), QStringLiteral("four"), QStringLiteral("4"));
  EXPECT_EQ(Text(), QStringLiteral("[S]\none=1\ntwo=2\nfour=4\n[Outside]\nthree=3\n"));
}

// A write batch holds a series of writes back and replaces the file once; what the file ends up
// holding is what the same writes give one by one, also where sections are appended, grown at the
// end or in the middle and erased last first (the in-memory section index follows each of them).
TEST_F(IniFileTest, AWriteBatchWritesTheFileOnceWithWhatSingleWritesGive) {
  const QString single = QDir(test::scratchDir()).filePath(QStringLiteral("single.ini"));
  const char* start = "; top\n[Keep]\nk=1\n[dup]\nd=1\n";
  test::PutFileBytes(single, start);
  Put(start);
  auto series = [](TIniFile& ini) {
    const QString v = QStringLiteral("v");
    for (const char* section : {"A", "B", "C"}) ini.WriteString(QString::fromLatin1(section), v, v);
    ini.WriteString(QStringLiteral("c"), QStringLiteral("last"), v);    // grows the last one
    ini.WriteString(QStringLiteral("a"), QStringLiteral("middle"), v);  // moves those after it
    ini.EraseSection(QStringLiteral("C"));                              // the last one
    ini.EraseSection(QStringLiteral("B"));                              // now the last one
    ini.WriteString(QStringLiteral("B"), QStringLiteral("again"), v);
    ini.WriteString(QStringLiteral("DUP"), QStringLiteral("second"), v);  // makes a copy last
    ini.EraseSection(QStringLiteral("Dup"));                              // every copy
    ini.WriteString(QStringLiteral("Keep"), QStringLiteral("k"), QStringLiteral("2"));
  };
  {
    TIniFile ini(single);
    series(ini);
  }
  const QString expected = QString::fromUtf8(test::FileBytes(single));
  TIniFile ini(Path());
  {
    settings::WriteBatch batch;
    series(ini);
    EXPECT_EQ(Text(), QString::fromLatin1(start));  // nothing written yet
    EXPECT_EQ(ini.ReadString(QStringLiteral("B"), QStringLiteral("again"), QString()),
              QStringLiteral("v"));  // but read as written
    EXPECT_TRUE(batch.Commit().isEmpty());
  }
  EXPECT_EQ(Text(), expected);
  EXPECT_FALSE(expected.contains(QStringLiteral("[C]")));

  // Ended by an exception, a batch leaves the file as it was.
  try {
    settings::WriteBatch batch;
    ini.EraseSection(QStringLiteral("Keep"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("bad"), QStringLiteral("1\n[T]"));
    FAIL() << "nothing raised";
  } catch (const EIniFileException&) {
  }
  EXPECT_EQ(Text(), expected);
  EXPECT_EQ(ini.ReadString(QStringLiteral("Keep"), QStringLiteral("k"), QString()),
            QStringLiteral("2"));

  // A file that cannot be replaced (a folder stands in its place) is named by the commit, and
  // its writes are dropped; the other files of the batch are written.
  const QString folder = QDir(test::scratchDir()).filePath(QStringLiteral("folder.ini"));
  ASSERT_TRUE(QDir().mkpath(folder));
  test::WarningCatcher warnings;
  TIniFile unwritable(folder);
  settings::WriteBatch batch;
  ini.WriteString(QStringLiteral("Keep"), QStringLiteral("k"), QStringLiteral("3"));
  unwritable.WriteString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("1"));
  EXPECT_EQ(batch.Commit(), QStringList({folder}));
  EXPECT_EQ(unwritable.ReadString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("d")),
            QStringLiteral("d"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Keep"), QStringLiteral("k"), QString()),
            QStringLiteral("3"));
}

TEST_F(IniFileTest, NameWithoutFolderLivesInTheSettingsFolder) {
  TIniFile ini(QStringLiteral("APP.INI"));
  ini.WriteString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("1"));
  EXPECT_TRUE(QFile::exists(settings::ConfigDir() + QStringLiteral("/APP.INI")));
  EXPECT_EQ(ini.FileName(), QStringLiteral("APP.INI"));
}

TEST_F(IniFileTest, DamagedLinesCostOnlyThemselves) {
  settings::TakeSettingsDamage();
  // A line that is no UTF-8 text stands as an empty line; the file as it was is kept aside,
  // since a write would not give the line back.
  const QByteArray bad("[S]\na=\xc3\x28\nb=1\n");
  test::PutFileBytes(Path(), bad);
  TIniFile ini(Path());
  {
    test::WarningCatcher warnings;
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("d")),
              QStringLiteral("1"));
    EXPECT_EQ(warnings.Warnings().size(), 1);
  }
  std::vector<settings::SettingsDamage> met = settings::TakeSettingsDamage();
  ASSERT_EQ(met.size(), 1u);
  EXPECT_EQ(met[0].damage.lines, QList<int>{2});
  EXPECT_EQ(met[0].damage.sections, QStringList{QStringLiteral("S")});
  EXPECT_EQ(met[0].keptAs, Path() + QStringLiteral(".corrupt"));
  ini.WriteString(QStringLiteral("S"), QStringLiteral("c"), QStringLiteral("2"));
  EXPECT_EQ(test::FileBytes(Path() + QStringLiteral(".corrupt")), bad);
  EXPECT_EQ(Text(), QStringLiteral("[S]\n\nb=1\nc=2\n"));

  // Stray text (a line cut short, a line without "=") is noted with its section, and kept in
  // the file as it stands: nothing needs a copy.
  test::PutFileBytes(Path(), QByteArray("[0]\nName=A\nSer\n[1]\nName=B\n[2\nName=C\n"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("1"), QStringLiteral("Name"), QString()),
            QStringLiteral("B"));
  met = settings::TakeSettingsDamage();
  ASSERT_EQ(met.size(), 1u);
  EXPECT_EQ(met[0].damage.lines, (QList<int>{3, 6}));
  EXPECT_EQ(met[0].damage.sections, (QStringList{QStringLiteral("0"), QStringLiteral("[2")}));
  EXPECT_TRUE(met[0].keptAs.isEmpty());
  ini.WriteString(QStringLiteral("1"), QStringLiteral("User"), QStringLiteral("u"));
  EXPECT_EQ(Text(), QStringLiteral("[0]\nName=A\nSer\n[1]\nName=B\n[2\nName=C\nUser=u\n"));
  // The first copy stays; a second damage gets a name of its own.
  EXPECT_EQ(test::FileBytes(Path() + QStringLiteral(".corrupt")), bad);

  // A file of 3 GB (mostly holes) is no settings file: it reads as empty at once, warned of
  // once, and is kept aside under a second name rather than copied.
  {
    QFile huge(Path());
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly | QIODevice::Truncate));
    huge.write("[S]\na=1\n");
    ASSERT_TRUE(huge.resize(3LL << 30));
  }
  QElapsedTimer timer;
  timer.start();
  {
    test::WarningCatcher warnings;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("d")),
                QStringLiteral("d"));
    EXPECT_EQ(warnings.Warnings().size(), 1);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("2"));
  }
  EXPECT_LT(timer.elapsed(), 5000);
  met = settings::TakeSettingsDamage();
  ASSERT_EQ(met.size(), 1u);
  EXPECT_FALSE(met[0].problem.isEmpty());
  EXPECT_EQ(met[0].keptAs, Path() + QStringLiteral(".corrupt-2"));
  EXPECT_EQ(QFileInfo(Path() + QStringLiteral(".corrupt-2")).size(), 3LL << 30);
  QFile::remove(Path() + QStringLiteral(".corrupt"));
  QFile::remove(Path() + QStringLiteral(".corrupt-2"));
  EXPECT_EQ(Text(), QStringLiteral("[S]\nb=2\n"));

  // A byte-order mark and Windows line ends are fine.
  test::PutFileBytes(Path(), QByteArray("\xef\xbb\xbf[S]\r\na=1\r\n"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("a"), QString()),
            QStringLiteral("1"));
}

TEST_F(IniFileTest, ConfigParserReadsWhatWeWrite) {
  TIniFile ini(Path());
  ini.WriteString(QStringLiteral("0"), QStringLiteral("Name"), QStringLiteral("Основная база"));
  ini.WriteInteger(QStringLiteral("0"), QStringLiteral("Kind"), 2);
  ini.WriteString(QStringLiteral("1"), QStringLiteral("Password"), QStringLiteral("\"5%x\""));
  ini.WriteBool(QStringLiteral("0"), QStringLiteral("kind"), true);
  EXPECT_EQ(test::ConfigParserDump(Path()),
            QStringLiteral("[0]\nName=Основная база\nKind=1\n[1]\nPassword=\"5%x\""));
}

}  // namespace
}  // namespace quarnel
