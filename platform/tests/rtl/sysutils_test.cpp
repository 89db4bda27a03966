#include "platform/rtl/sysutils.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/rtl/exceptions.h"
#include "platform/tests/rtl/rtl_test_support.h"

namespace quarnel {
namespace {

using test::S;

TEST(SysUtils, PositionalRoutinesClipLikeTheClassicOnes) {
  const QString abc = S("abcdef");
  struct CopyRow {
    const char* name;
    int index, count;
    const char* expected;
  } copies[] = {
      {"middle", 2, 3, "bcd"},         {"index zero is one", 0, 2, "ab"},
      {"negative index", -5, 2, "ab"}, {"count past end", 5, 100, "ef"},
      {"index past end", 7, 1, ""},    {"negative count", 2, -1, ""},
      {"last char", 6, 1, "f"},
  };
  for (const auto& row : copies) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Copy(abc, row.index, row.count), S(row.expected));
  }

  EXPECT_EQ(Pos(S("cd"), abc), 3);
  EXPECT_EQ(Pos(S("x"), abc), 0);
  EXPECT_EQ(Pos(QString(), abc), 0);
  EXPECT_EQ(PosEx(S("a"), S("abab"), 2), 3);
  EXPECT_EQ(PosEx(S("a"), S("abab"), 5), 0);

  struct DeleteRow {
    const char* name;
    int index, count;
    const char* expected;
  } deletes[] = {
      {"middle", 2, 2, "adef"},
      {"past end clipped", 5, 10, "abcd"},
      {"index zero does nothing", 0, 2, "abcdef"},
      {"index past end", 7, 1, "abcdef"},
      {"zero count", 3, 0, "abcdef"},
  };
  for (const auto& row : deletes) {
    SCOPED_TRACE(row.name);
    QString s = abc;
    Delete(s, row.index, row.count);
    EXPECT_EQ(s, S(row.expected));
  }

  struct InsertRow {
    const char* name;
    int index;
    const char* expected;
  } inserts[] = {
      {"front", 1, "XYabc"}, {"before zero", -3, "XYabc"}, {"middle", 2, "aXYbc"},
      {"end", 4, "abcXY"},   {"past end", 99, "abcXY"},
  };
  for (const auto& row : inserts) {
    SCOPED_TRACE(row.name);
    QString s = S("abc");
    Insert(S("XY"), s, row.index);
    EXPECT_EQ(s, S(row.expected));
  }
}

TEST(SysUtils, TrimAndCase) {
  const QString padded = QStringLiteral("\t\r\n  a b \x01 ");
  EXPECT_EQ(Trim(padded), S("a b"));
  EXPECT_EQ(TrimLeft(padded), QStringLiteral("a b \x01 "));
  EXPECT_EQ(TrimRight(padded), QStringLiteral("\t\r\n  a b"));
  // U+00A0 is above ' ' and stays.
  EXPECT_EQ(Trim(S("\u00A0x")), S("\u00A0x"));

  EXPECT_EQ(UpperCase(S("abcЖё")), S("ABCЖё"));
  EXPECT_EQ(LowerCase(S("ABCЖЁ")), S("abcЖЁ"));
  EXPECT_EQ(AnsiUpperCase(S("abc ёжик ß")), S("ABC ЁЖИК ß"));
  EXPECT_EQ(AnsiLowerCase(S("ABC ЁЖИК")), S("abc ёжик"));
}

TEST(SysUtils, Comparisons) {
  EXPECT_EQ(CompareText(S("abc"), S("ABC")), 0);
  EXPECT_LT(CompareText(S("abc"), S("abd")), 0);
  EXPECT_GT(CompareText(S("abcd"), S("ABC")), 0);
  // CompareText folds ASCII only.
  EXPECT_NE(CompareText(S("ё"), S("Ё")), 0);
  EXPECT_TRUE(SameText(S("Name1"), S("NAME1")));
  EXPECT_FALSE(SameText(S("Name"), S("Name1")));
  EXPECT_LT(CompareStr(S("A"), S("a")), 0);

  struct Row {
    const char* name;
    const char* a;
    const char* b;
    int text;  // sign of AnsiCompareText
    int str;   // sign of AnsiCompareStr
  } rows[] = {
      {"equal", "abc", "abc", 0, 0},
      {"case only", "abc", "ABC", 0, -1},
      {"cyrillic case", "ёлка", "ЁЛКА", 0, -1},
      {"alphabet", "апрель", "май", -1, -1},
      {"yo sorts with ye", "ёж", "еда", 1, 1},
      {"yo after ye when otherwise equal", "ёж", "еж", 1, 1},
      {"yo before zhe", "ё", "ж", -1, -1},
      {"short i is a letter of its own", "йа", "иб", 1, 1},
      {"accented latin sorts with its base", "éa", "eb", -1, -1},
      {"accent breaks ties", "é", "e", 1, 1},
      {"latin before cyrillic", "zebra", "арбуз", -1, -1},
      {"digits before letters", "9", "a", -1, -1},
      {"symbols before digits", "#", "0", -1, -1},
      {"case ignored before length", "a", "AB", -1, -1},
      {"prefix first", "abc", "abcd", -1, -1},
      {"hyphen breaks ties only", "co-op", "coop", 1, 1},
      {"hyphen ignored for order", "co-op", "cop", -1, -1},
      {"upper case after lower", "Abc", "abd", -1, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    EXPECT_EQ(sign(AnsiCompareText(S(row.a), S(row.b))), row.text);
    EXPECT_EQ(sign(AnsiCompareText(S(row.b), S(row.a))), -row.text);
    EXPECT_EQ(sign(AnsiCompareStr(S(row.a), S(row.b))), row.str);
    EXPECT_EQ(sign(AnsiCompareStr(S(row.b), S(row.a))), -row.str);
  }
  EXPECT_TRUE(AnsiSameText(S("Ёлка"), S("ёЛКА")));
  EXPECT_FALSE(AnsiSameStr(S("Ёлка"), S("ёлка")));
}

TEST(SysUtils, IntegerTextConversions) {
  EXPECT_EQ(IntToStr(-42), S("-42"));
  EXPECT_EQ(IntToStr(qint64(9000000000)), S("9000000000"));
  EXPECT_EQ(IntToHex(255, 4), S("00FF"));
  EXPECT_EQ(IntToHex(0x12345, 2), S("12345"));
  EXPECT_EQ(IntToHex(-1, 1), S("FFFFFFFF"));
  EXPECT_EQ(IntToHex(qint64(-1), 1), S("FFFFFFFFFFFFFFFF"));

  struct Row {
    const char* text;
    bool ok;
    int value;
  } rows[] = {
      {"0", true, 0},
      {"123", true, 123},
      {"  -17", true, -17},
      {"+5", true, 5},
      {"$FF", true, 255},
      {"$ff", true, 255},
      {"0x1A", true, 26},
      {"x10", true, 16},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},
      {"$80000000", true, std::numeric_limits<int>::min()},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, std::numeric_limits<int>::min()},
      {"2147483648", false, 0},
      {"$100000000", false, 0},
      {"", false, 0},
      {" ", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"12 ", false, 0},
      {"1.5", false, 0},
      {"12a", false, 0},
      {"\t12", false, 0},
      {"１２", false, 0},  // full-width digits are not digits here
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    int value = 777;
    EXPECT_EQ(TryStrToInt(S(row.text), value), row.ok);
    if (row.ok) {
      EXPECT_EQ(value, row.value);
      EXPECT_EQ(StrToInt(S(row.text)), row.value);
    } else {
      EXPECT_EQ(value, 777);  // untouched on failure
      EXPECT_EQ(StrToIntDef(S(row.text), -9), -9);
      try {
        StrToInt(S(row.text));
        ADD_FAILURE() << "no exception";
      } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), S("'%1' is not a valid integer value").arg(S(row.text)));
      }
    }
  }

  EXPECT_EQ(StrToInt64(S("9223372036854775807")), std::numeric_limits<qint64>::max());
  EXPECT_EQ(StrToInt64(S("-9223372036854775808")), std::numeric_limits<qint64>::min());
  EXPECT_EQ(StrToInt64(S("$FFFFFFFFFFFFFFFF")), -1);
  EXPECT_EQ(StrToInt64(S("4294967296")), qint64(4294967296));
  EXPECT_EQ(StrToInt64Def(S("9223372036854775808"), 3), 3);
  EXPECT_THROW(StrToInt64(S("abc")), EConvertError);
}

TEST(SysUtils, Quoting) {
  EXPECT_EQ(QuotedStr(S("it's")), S("'it''s'"));
  EXPECT_EQ(AnsiQuotedStr(S("a\"b"), QLatin1Char('"')), S("\"a\"\"b\""));
  struct Row {
    const char* name;
    const char* text;
    const char* expected;
  } rows[] = {
      {"quoted", "'abc'", "abc"},           {"doubled inner quote", "'it''s'", "it's"},
      {"not quoted", "abc", "abc"},         {"empty quotes", "''", ""},
      {"unterminated stays", "'ab", "'ab"}, {"empty", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(AnsiDequotedStr(S(row.text), QLatin1Char('\'')), S(row.expected));
  }
  qsizetype pos = 2;
  EXPECT_EQ(AnsiExtractQuotedStr(S("x,\"a\"\"b\",y"), pos, QLatin1Char('"')), S("a\"b"));
  EXPECT_EQ(pos, 8);
  pos = 0;
  EXPECT_EQ(AnsiExtractQuotedStr(S("\"open"), pos, QLatin1Char('"')), S("open"));
  EXPECT_EQ(pos, 5);
}

TEST(SysUtils, StringReplace) {
  struct Row {
    const char* name;
    const char* text;
    const char* oldPattern;
    const char* newPattern;
    TReplaceFlags flags;
    const char* expected;
  } rows[] = {
      {"first only", "a-b-c", "-", "+", {}, "a+b-c"},
      {"all", "a-b-c", "-", "+", rfReplaceAll, "a+b+c"},
      {"case sensitive misses", "Abc abc", "ABC", "x", rfReplaceAll, "Abc abc"},
      {"ignore case", "Abc abc", "ABC", "x", rfReplaceAll | rfIgnoreCase, "x x"},
      {"cyrillic ignore case", "Ёж ёж", "ЁЖ", "й", rfReplaceAll | rfIgnoreCase, "й й"},
      {"no re-scan of replacement", "aa", "a", "aa", rfReplaceAll, "aaaa"},
      {"empty pattern", "abc", "", "x", rfReplaceAll, "abc"},
      {"delete", "a--b", "-", "", rfReplaceAll, "ab"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(StringReplace(S(row.text), S(row.oldPattern), S(row.newPattern), row.flags),
              S(row.expected));
  }
}

TEST(SysUtils, FileNames) {
  struct Row {
    const char* name;
    const char* file;
    const char* path;
    const char* dir;
    const char* fileName;
    const char* ext;
    const char* changed;  // ChangeFileExt(file, ".bak")
  } rows[] = {
      {"linux", "/home/u/rep.jqf", "/home/u/", "/home/u", "rep.jqf", ".jqf", "/home/u/rep.bak"},
      {"windows", "C:\\Reports\\a.b\\rep.jqf", "C:\\Reports\\a.b\\", "C:\\Reports\\a.b", "rep.jqf",
       ".jqf", "C:\\Reports\\a.b\\rep.bak"},
      {"point in folder only", "/a.b/rep", "/a.b/", "/a.b", "rep", "", "/a.b/rep.bak"},
      {"bare name", "rep.jqf", "", "", "rep.jqf", ".jqf", "rep.bak"},
      {"two points", "a.tar.gz", "", "", "a.tar.gz", ".gz", "a.tar.bak"},
      {"root", "/rep", "/", "/", "rep", "", "/rep.bak"},
      {"trailing delimiter", "/tmp/", "/tmp/", "/tmp", "", "", "/tmp/.bak"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ExtractFilePath(S(row.file)), S(row.path));
    EXPECT_EQ(ExtractFileDir(S(row.file)), S(row.dir));
    EXPECT_EQ(ExtractFileName(S(row.file)), S(row.fileName));
    EXPECT_EQ(ExtractFileExt(S(row.file)), S(row.ext));
    EXPECT_EQ(ChangeFileExt(S(row.file), S(".bak")), S(row.changed));
  }
  EXPECT_EQ(IncludeTrailingPathDelimiter(S("/tmp")), S("/tmp/"));
  EXPECT_EQ(IncludeTrailingPathDelimiter(S("/tmp/")), S("/tmp/"));
  EXPECT_EQ(IncludeTrailingPathDelimiter(S("C:\\x\\")), S("C:\\x\\"));
  EXPECT_EQ(ExcludeTrailingPathDelimiter(S("/tmp/")), S("/tmp"));
  EXPECT_EQ(ExcludeTrailingPathDelimiter(S("/tmp")), S("/tmp"));
}

TEST(SysUtils, IsValidIdent) {
  EXPECT_TRUE(IsValidIdent(S("Memo1")));
  EXPECT_TRUE(IsValidIdent(S("_x")));
  EXPECT_FALSE(IsValidIdent(S("")));
  EXPECT_FALSE(IsValidIdent(S("1a")));
  EXPECT_FALSE(IsValidIdent(S("a b")));
  EXPECT_FALSE(IsValidIdent(S("Мемо")));
}

}  // namespace
}  // namespace quarnel
