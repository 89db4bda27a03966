// The memo's line breaking on its own: syllable breaks of Russian words and the wrap loop over
// a measure with fixed character widths, so that every expectation can be counted by hand.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "engine/views/memo_layout.h"

namespace quarnel {
namespace {

// Every character is 10 pixels wide.
int FixedWidth(const QString& text) { return 10 * int(text.size()); }

QStringList Wrap(const QString& s, int width, bool wordBreak = false) {
  QStringList out;
  jqWrapLine(s, width, wordBreak, FixedWidth, out);
  return out;
}

const QString M(jqLineMark);

// Breaks written into the word with "-" (by hand from the three rules).
QString Hyphenated(const QString& word) {
  QString out;
  int from = 0;
  for (int p : jqSyllableBreaks(word)) {
    out += word.mid(from, p - from) + u'-';
    from = p;
  }
  return out + word.mid(from);
}

TEST(SyllableBreaks, RussianWordsCheckedByHand) {
  const struct {
    const char* word;
    const char* expected;
  } rows[] = {
      {"мама", "ма-ма"},        {"программа", "прог-рам-ма"},
      {"здание", "зда-ние"},    {"объявление", "объ-яв-ле-ние"},
      {"большой", "боль-шой"},  {"отчёт", "от-чёт"},
      {"ПЕРЕНОС", "ПЕ-РЕ-НОС"}, {"слово", "сло-во"},
      {"страна", "ст-ра-на"},  // the third rule splits a cluster before its last consonant
      {"кот", "кот"},          // fewer than 4 letters
      {"дом", "дом"},           {"report", "report"},  // Latin letters never break
      {"12345", "12345"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.word);
    EXPECT_EQ(Hyphenated(QString::fromUtf8(row.word)), QString::fromUtf8(row.expected));
  }
}

TEST(SyllableBreaks, PositionsAreOneBasedAndIncreasing) {
  const std::vector<int> expected{4, 7};
  EXPECT_EQ(jqSyllableBreaks(QStringLiteral("программа")), expected);
  EXPECT_TRUE(jqSyllableBreaks(QString()).empty());
}

TEST(WrapLine, Cases) {
  const struct {
    const char* name;
    const char* text;
    int width;
    bool wordBreak;
    QStringList expected;  // with "|" standing for the line mark
  } rows[] = {
      {"fits", "abc def", 70, false, {"abc def|"}},
      {"one character may overflow", "W", 5, false, {"W|"}},
      {"break at the last blank", "aaa bbb ccc", 70, false, {"aaa bbb", "ccc|"}},
      {"blank at the break is dropped", "aaaa bbbb", 50, false, {"aaaa", "bbbb|"}},
      {"long word cut where it overflows", "abcdefghij", 40, false, {"abcd", "efgh", "ij|"}},
      {"long word after a short one", "ab cdefghij", 40, false, {"ab", "cdef", "ghij|"}},
      {"characters wider than the line stand alone", "WWW", 5, false, {"W", "W", "W|"}},
      {"line breaks end paragraphs", "ab\r\ncd", 100, false, {"ab|", "cd|"}},
      {"trailing line breaks make no empty line", "ab\r\n", 100, false, {"ab|"}},
      {"several line breaks count once", "ab\r\n\r\ncd", 100, false, {"ab|", "cd|"}},
      {"blank lines never wrap", "", 10, false, {"|"}},
      {"Latin words move whole with word break", "aaa bbbbbb", 80, true, {"aaa", "bbbbbb|"}},
      {"Russian word hyphenated", "ab программа", 80, true, {"ab прог-", "рамма|"}},
      {"longest syllable prefix that fits", "программа", 80, true, {"програм-", "ма|"}},
      {"no syllable fits: cut", "ab программа", 30, true, {"ab", "про", "гра", "мма|"}},
      {"Latin word longer than the line with word break",
       "aa bbbbbbbb",
       40,
       true,
       {"aa", "bbbb", "bbbb|"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QStringList expected;
    for (QString line : row.expected) expected << line.replace(u'|', jqLineMark);
    EXPECT_EQ(Wrap(QString::fromUtf8(row.text), row.width, row.wordBreak), expected);
  }
}

// Whatever the text and width, no line shows more than the layout's width (unless it holds one
// character), only blanks at breaks and hyphens come and go, and the last line of the text
// carries the mark.
TEST(WrapLine, KeepsEveryCharacter) {
  QRandomGenerator rng(20261212);
  const QString alphabet = QStringLiteral("аоиеуяпрстнклм  ,.-xyzW");
  for (int round = 0; round < 3000; ++round) {
    QString s;
    const int len = int(rng.bounded(1, 60));
    for (int k = 0; k < len; ++k) s += alphabet.at(rng.bounded(int(alphabet.size())));
    const int width = int(rng.bounded(5, 200));
    const bool wordBreak = rng.bounded(2) == 1;
    SCOPED_TRACE(QStringLiteral("%1 / %2 / %3").arg(s).arg(width).arg(wordBreak).toStdString());
    const QStringList lines = Wrap(s, width, wordBreak);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().endsWith(jqLineMark));
    QString joined;
    for (QString line : lines) {
      line.remove(jqLineMark);
      // Blanks before a break are not measured: only a character that shows may overflow.
      QString shown = line;
      while (shown.endsWith(u' ')) shown.chop(1);
      if (lines.size() > 1 && shown.size() > 1) {
        EXPECT_LE(FixedWidth(shown), width) << line.toStdString();
      }
      joined += line;
    }
    QString original = s;
    joined.remove(u' ').remove(u'-');
    original.remove(u' ').remove(u'-');
    EXPECT_EQ(joined, original);
  }
}

// A text as long as a paragraph of a long report line: the result does not depend on how the
// overflow position is searched for.
TEST(WrapLine, LongParagraphBreaksLikeAScanByCharacter) {
  QString s;
  for (int k = 0; k < 200; ++k) s += (k % 7 == 6) ? u' ' : QChar(u'a' + k % 26);
  const QStringList lines = Wrap(s, 100);
  // Greedy by hand: at most 10 characters per line, breaking after the last blank.
  QStringList expected;
  int start = 0;
  while (start < s.size()) {
    if (s.size() - start <= 10) {
      expected << s.mid(start) + M;
      break;
    }
    const int blank = int(s.lastIndexOf(u' ', start + 10));
    if (blank > start) {
      expected << s.mid(start, blank - start);
      start = blank + 1;
    } else {
      expected << s.mid(start, 10);
      start += 10;
    }
  }
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace quarnel
