#include "components/text_routines.h"

#include <gtest/gtest.h>

#include "components/memory_routines.h"
#include "components/tests/library_environment.h"

namespace quarnel {
namespace {

struct WildcardCase {
  const char* text;
  const char* pattern;
  bool ignoreCase;
  bool matches;
};

TEST(TextRoutines, MatchesWildcardTable) {
  const WildcardCase cases[] = {
      {"abc", "a*", false, true},
      {"abc", "*c", false, true},
      {"abc", "a?c", false, true},
      {"abc", "a*d", false, false},
      {"ABC", "a*", false, false},
      {"ABC", "a*", true, true},
      {"0.x", "0.*", false, true},
      {"01", "0.*", false, false},
      {"xy", "*xyz", false, false},
      {"abxxcdyyef", "ab*cd*ef", false, true},
      {"abxxcdyyef", "ab*cd*gh", false, false},
      {"abc", "abc", false, true},
      {"", "", false, true},
      {"", "a", false, false},
      {"a", "", false, false},
      {"anything", "***", false, true},
      {"abc", "a**c", false, true},
      {"abc", "?b?", false, true},
      {"abcd", "?b?", false, false},
      // The last literal part must lie in the text not yet matched.
      {"ab", "a*ab", false, false},
      {"aab", "a*ab", false, true},
      // A pattern left over after the text matches only as a lone star.
      {"ab", "abc*", false, false},
      {"ab", "ab*", false, true},
      // Section patterns of the placement components.
      {"1.x", "1.*", false, true},
      {"1\\x", "1\\*", false, true},
      {"10", "1.*", false, false},
      {"1x", "1\\*", false, false},
      {"абв", "АБ*", true, true},
  };
  for (const WildcardCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 ~ %2")
                     .arg(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern))
                     .toStdString());
    EXPECT_EQ(
        MatchesWildcard(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern), c.ignoreCase),
        c.matches);
  }
}

struct HexCase {
  const char* name;
  QString key;
  QString text;
  QString hex;
};

TEST(TextRoutines, KeyHexEncodingTable) {
  const HexCase cases[] = {
      {"no key", QString(), QStringLiteral("abc"), QStringLiteral("616263")},
      {"key cycles", QStringLiteral("AB"), QStringLiteral("abc"), QStringLiteral("202022")},
      {"empty text", QStringLiteral("k"), QString(), QString()},
      {"utf-8 bytes", QString(), QStringLiteral("Я"), QStringLiteral("d0af")},
  };
  for (const HexCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeyHexEncode(c.key, c.text), c.hex);
    EXPECT_EQ(KeyHexDecode(c.key, c.hex), c.text);
  }
  // Damaged hexadecimal text: an odd last digit is ignored, a non-hex pair is a blank.
  EXPECT_EQ(KeyHexDecode(QString(), QStringLiteral("6")), QString());
  EXPECT_EQ(KeyHexDecode(QString(), QStringLiteral("zz")), QStringLiteral(" "));
  EXPECT_EQ(KeyHexDecode(QString(), QStringLiteral("61 x62")), QStringLiteral("a b"));
  EXPECT_EQ(KeyHexDecode(QString(), QStringLiteral("6G")), QStringLiteral(" "));
  // Bytes of an older file in code page 1251.
  EXPECT_EQ(KeyHexDecode(QString(), QStringLiteral("df")), QStringLiteral("Я"));
  // Round trip with a key longer than the text and one with non-ASCII characters.
  const QString text = QStringLiteral("пароль? нет, настройка");
  EXPECT_EQ(KeyHexDecode(QStringLiteral("ключ"), KeyHexEncode(QStringLiteral("ключ"), text)), text);
}

TEST(TextRoutines, Words) {
  const TCharSet delims(" ,;");
  const QString s = QStringLiteral("  one,two;; three ");
  EXPECT_EQ(CountWords(s, delims), 3);
  EXPECT_EQ(CountWords(QString(), delims), 0);
  EXPECT_EQ(CountWords(QStringLiteral(",,;"), delims), 0);
  EXPECT_EQ(WordStart(1, s, delims), 3);
  EXPECT_EQ(WordStart(2, s, delims), 7);
  EXPECT_EQ(WordStart(3, s, delims), 13);
  EXPECT_EQ(WordStart(4, s, delims), 0);
  EXPECT_EQ(WordStart(0, s, delims), 0);
  EXPECT_EQ(NthWord(1, s, delims), QStringLiteral("one"));
  EXPECT_EQ(NthWord(3, s, delims), QStringLiteral("three"));
  EXPECT_EQ(NthWord(4, s, delims), QString());

  int pos = 1;
  EXPECT_EQ(NextToken(QStringLiteral("a;b"), pos, ";"), QStringLiteral("a"));
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(NextToken(QStringLiteral("a;b"), pos, ";"), QStringLiteral("b"));
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(NextToken(QStringLiteral("a;b"), pos, ";"), QString());
  EXPECT_EQ(pos, 4);
  pos = 1;
  EXPECT_EQ(NextToken(QStringLiteral(";x"), pos, ";"), QString());
  EXPECT_EQ(pos, 2);
}

TEST(TextRoutines, BlankReplaceRepeat) {
  EXPECT_TRUE(IsBlankText(QString(), BlankChars()));
  EXPECT_TRUE(IsBlankText(QStringLiteral(" \t\r\n"), BlankChars()));
  EXPECT_FALSE(IsBlankText(QStringLiteral(" x "), BlankChars()));
  EXPECT_EQ(ReplaceAll(QStringLiteral("aaa"), QStringLiteral("a"), QStringLiteral("aa")),
            QStringLiteral("aaaaaa"));
  EXPECT_EQ(ReplaceAll(QStringLiteral("abab"), QStringLiteral("ab"), QString()), QString());
  EXPECT_EQ(ReplaceAll(QStringLiteral("abc"), QString(), QStringLiteral("x")),
            QStringLiteral("abc"));
  EXPECT_EQ(RepeatChar(u'-', 3), QStringLiteral("---"));
  EXPECT_EQ(RepeatChar(u'-', 0), QString());
  EXPECT_EQ(RepeatChar(u'-', -2), QString());
}

TEST(MemoryRoutines, BlocksCompareAndCopy) {
  EXPECT_EQ(AllocMemCheck(0), nullptr);
  EXPECT_EQ(AllocMemCheck(-4), nullptr);
  auto block = AllocMemCheck(4);
  ASSERT_NE(block, nullptr);
  const unsigned char zeros[4] = {};
  EXPECT_TRUE(CompareMem(block.get(), zeros, 4));
  const unsigned char bytes[4] = {1, 2, 3, 4};
  CopyMem(bytes, block.get(), 4);
  EXPECT_TRUE(CompareMem(block.get(), bytes, 4));
  EXPECT_FALSE(CompareMem(block.get(), zeros, 1));
  EXPECT_TRUE(CompareMem(block.get(), zeros, 0));
  CopyMem(block.get(), block.get() + 1, 3);  // overlapping
  const unsigned char shifted[4] = {1, 1, 2, 3};
  EXPECT_TRUE(CompareMem(block.get(), shifted, 4));
}

}  // namespace
}  // namespace quarnel
