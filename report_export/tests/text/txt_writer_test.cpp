// The plain-text page writer: columns and the running column, right alignment, empty lines and
// pages, page breaks, frames with the ASCII and code-page-866 characters, the OEM conversion,
// and control bytes inside texts.
#include <QSet>
#include <random>

#include "report_export/tests/text/text_export_fixture.h"

namespace quarnel::test {
namespace {

using TxtWriterTest = TextExportTest;

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out += char(v);
  return out;
}

struct Settings {
  bool killEmptyLines = true;
  bool pageBreaks = false;
  bool frames = false;
  bool pseudographic = false;
  bool oem = false;
  double scaleX = 1.0;
};

void Apply(TjqTextExport& filter, const Settings& s) {
  filter.KillEmptyLines = s.killEmptyLines;
  filter.PageBreaks = s.pageBreaks;
  filter.ExportFrames = s.frames;
  filter.UsePseudographic = s.pseudographic;
  filter.ConvertToOEM = s.oem;
  filter.ScaleX = s.scaleX;
}

// A text's bytes appended to those before are the code page's bytes of the text, for texts of
// every length mixing ASCII, the Cyrillic letters А to я and their neighbours outside that
// range (Ё, ё, Џ, ѐ), signs of the code page's upper half, characters it lacks, pairs and a lone
// half of a pair, in 1251 and in 866.
TEST(TextExportBytes, TextsOfEveryMixAreTheCodePagesBytes) {
  const QString samples[] = {
      QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("7"), QStringLiteral("Ж"),
      QStringLiteral("А"), QStringLiteral("я"), QStringLiteral("Ё"), QStringLiteral("ё"),
      QStringLiteral("Џ"), QStringLiteral("ѐ"), QStringLiteral("€"), QStringLiteral("№"),
      QString(QChar(0x7F)), QString(QChar(0x80)), QStringLiteral("日"), QStringLiteral("😀"),
      QString(QChar(0xD83D))};
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    QString text;
    const int length = round % 24;
    for (int k = 0; k < length; ++k) {
      // Runs of letters and ASCII more often than the rest, as texts have them.
      const std::size_t sample = random() % 4 == 0 ? random() % std::size(samples) : random() % 6;
      text += samples[sample];
    }
    for (const bool oem : {false, true}) {
      std::string out = "head";
      jqAppendTextExportBytes(out, text, oem);
      EXPECT_EQ(QByteArray::fromStdString(out), "head" + jqTextExportBytes(text, oem))
          << text.toStdString() << (oem ? " (866)" : "");
    }
  }
}

TEST_F(TxtWriterTest, LinesAreLaidOutByColumnAndRunningColumn) {
  struct Row {
    const char* name;
    Settings settings;
    std::vector<Page> pages;
    QByteArray out;
  };
  // 6.5 pixels per column: x 65 is column 10, 72 column 11, 91 column 14.
  const Row rows[] = {
      {"overlap: the gap counts from where the text ended",
       {},
       {{{"abc", 65}, {"de", 72}, {"fg", 91}}},
       "          abcde fg\r\n"},
      {"right-aligned text ends at its right edge's column",
       {},
       {{{"right", 10, 0, TRect(10, 0, 130, 14), 0, jqtaRight}}},
       "               right\r\n"},
      {"columns round half to even",
       {.scaleX = 1.625},  // 4 pixels per column
       {{{"a", 10}}, {{"b", 14}}},
       "  a\r\n    b\r\n"},
      {"empty page with page breaks", {.pageBreaks = true}, {{}}, "\f\r\n"},
      {"empty page without page breaks", {}, {{}}, ""},
      {"page breaks end every page",
       {.pageBreaks = true},
       {{{"one", 0}}, {{"two", 0}}},
       "one\r\n\f\r\ntwo\r\n\f\r\n"},
      {"empty lines dropped", {}, {{{"A", 0, 28}, {"B", 0, 56}}}, "A\r\nB\r\n"},
      {"empty lines kept up to the last item",
       {.killEmptyLines = false},
       {{{"A", 0, 28}, {"B", 0, 56}}},
       "\r\n\r\nA\r\n\r\nB\r\n"},
      {"control bytes in a text stay as they are",
       {.frames = true},
       {{{QStringLiteral("a\tb\x0c"
                         "c\x0b"),
          0}}},
       "a\tb\x0c"
       "c\x0b\r\n"},
      {"Cyrillic in code page 1251, missing characters as ?",
       {},
       {{{QStringLiteral("Ёж ☺"), 0}}},
       Bytes({0xA8, 0xE6, ' ', '?', '\r', '\n'})},
      {"Cyrillic converted to code page 866",
       {.pageBreaks = true, .oem = true},
       {{{QStringLiteral("Ёж №"), 0}}},
       Bytes({0xF0, 0xA6, ' ', 0xFC, '\r', '\n', 0x0C, '\r', '\n'})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TjqTextExport filter;
    Apply(filter, row.settings);
    EXPECT_EQ(Run(filter, row.pages), row.out);
  }
}

TEST_F(TxtWriterTest, FramesAreDrawnAroundTheirTextWithEitherCharacterSet) {
  // Columns 2 to 6 and 6 to 10: x 13 is column 2, 39 column 6, 65 column 10.
  const Line boxA{"ab", 13, 0, TRect(13, 0, 39, 14), frAll};
  const Line boxB{"c", 39, 0, TRect(39, 0, 65, 14), frAll};
  struct Row {
    const char* name;
    Settings settings;
    Page page;
    QByteArray out;
  };
  const Row rows[] = {
      {"one framed line, ASCII", {.frames = true}, {boxA}, " +---+ \r\n |ab | \r\n +---+ \r\n"},
      {"one framed line, code page 866",
       {.frames = true, .pseudographic = true},
       {boxA},
       Bytes({' ', 0xDA, 0xC4, 0xC4, 0xC4, 0xBF, ' ', '\r', '\n',  //
              ' ', 0xB3, 'a',  'b',  ' ',  0xB3, ' ', '\r', '\n',  //
              ' ', 0xC0, 0xC4, 0xC4, 0xC4, 0xD9, ' ', '\r', '\n'})},
      {"frames off draw nothing", {}, {boxA}, "  ab\r\n"},
      {"shared edges join into tees",
       {.frames = true, .pseudographic = true},
       {boxA, boxB},
       Bytes({' ', 0xDA, 0xC4, 0xC4, 0xC4, 0xC2, 0xC4, 0xC4, 0xC4, 0xBF, ' ', '\r', '\n',  //
              ' ', 0xB3, 'a',  'b',  ' ',  0xB3, 'c',  ' ',  ' ',  0xB3, ' ', '\r', '\n',  //
              ' ', 0xC0, 0xC4, 0xC4, 0xC4, 0xC1, 0xC4, 0xC4, 0xC4, 0xD9, ' ', '\r', '\n'})},
      {"an edge at the page's left edge goes to the first position, the text beside it",
       {.frames = true},
       {{"x", 0, 0, TRect(0, 0, 26, 14), frLeft | frRight}},
       "|x | \r\n"},
      // Lines at x 13 and 85 (columns 2 and 13): ten places between them.
      {"a right-aligned figure ends left of its right line",
       {.frames = true},
       {{"1910290,56", 13, 0, TRect(13, 0, 85, 14), frLeft | frRight, jqtaRight}},
       " |1910290,56| \r\n"},
      {"a figure wider than its box breaks the line, whole",
       {.frames = true},
       {{"1910290,56", 13, 0, TRect(13, 0, 65, 14), frLeft | frRight, jqtaRight}},
       " |1910290,56\r\n"},
      {"a left-aligned text too long for its box runs over the right line",
       {.frames = true},
       {{"abcdefgh", 13, 0, TRect(13, 0, 52, 14), frAll}},
       " +-----+ \r\n |abcdefgh\r\n +-----+ \r\n"},
      {"a box below text gets its own top line",
       {.frames = true},
       {{"t", 0, 0}, {"u", 13, 14, TRect(13, 14, 26, 28), frTop | frBottom}},
       "t\r\n --- \r\n  u\r\n --- \r\n"},
      {"a frame with text in its tab keeps the tab",
       {.frames = true},
       {{QStringLiteral("a\tb"), 13, 0, TRect(13, 0, 52, 14), frLeft}},
       " |a\tb\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TjqTextExport filter;
    Apply(filter, row.settings);
    EXPECT_EQ(Run(filter, {row.page}), row.out);
  }
}

TEST_F(TxtWriterTest, ItemFarRightOfAnyPageIsAClearError) {
  TjqTextExport filter;
  filter.ScaleX = 1000;
  EXPECT_THROW(Run(filter, {{{"x", 1000000}}}), ETextExportError);
  // Far left of the page is no fault: the text starts the line.
  filter.ScaleX = 1;
  EXPECT_EQ(Run(filter, {{{"x", -1000}}}), "x\r\n\f\r\n");
}

// A caption rotated 90 degrees beside a band's number: the engine hands the caption over at its
// foot, on the number's line, where "№ 1 137 с." would read as 1137. It takes a line of its
// own: a free one within its height, or one before the number's when the band has none.
TEST_F(TxtWriterTest, RotatedCaptionNeverSharesALineWithAnotherText) {
  struct Row {
    const char* name;
    Page page;
    QByteArray out;
  };
  const Row rows[] = {
      {"a free line within the caption's height",
       {{"137", 40, 28, TRect(40, 28, 100, 42)},
        {QStringLiteral("№ 1"), 10, 30, TRect(10, 0, 24, 42), 0, jqtaLeft | jqtaVertical}},
       "  \xb9 1\r\n      137\r\n"},
      {"a line inserted before the number's",
       {{"137", 40, 0, TRect(40, 0, 100, 14)},
        {QStringLiteral("№ 1"), 10, 10, TRect(10, 0, 24, 14), 0, jqtaLeft | jqtaVertical},
        {"12", 40, 14, TRect(40, 14, 100, 28)}},
       "      137\r\n  \xb9 1\r\n      12\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TjqTextExport filter;
    Apply(filter, {});
    EXPECT_EQ(Run(filter, {row.page}), row.out);
  }
}

TEST_F(TxtWriterTest, IconvReadsCyrillicAndBoxDrawingOfAnOemExport) {
  TjqTextExport filter;
  Apply(filter, {.pageBreaks = true, .frames = true, .pseudographic = true, .oem = true});
  const QByteArray bytes =
      Run(filter, {{{QStringLiteral("Привет, мир"), 13, 0, TRect(13, 0, 104, 14), frAll}}});
  const Checked iconv = RunChecker(QStringLiteral("iconv"),
                                   {QStringLiteral("-f"), QStringLiteral("CP866"),
                                    QStringLiteral("-t"), QStringLiteral("UTF-8")},
                                   "libc-bin", bytes);
  EXPECT_EQ(iconv.exitCode, 0) << iconv.err.toStdString();
  EXPECT_EQ(
      QString::fromUtf8(iconv.out),
      QStringLiteral(" ┌─────────────┐ \r\n │Привет, мир  │ \r\n └─────────────┘ \r\n\f\r\n"));
}

TEST_F(TxtWriterTest, PreparedReportOverTheSampleDatabaseBecomesOneLinePerRow) {
  BuildCustomerList(QStringLiteral(
      "SELECT customer_id, name, city FROM customers WHERE customer_id <= 5 ORDER BY 1"));
  TjqTextExport filter;
  filter.ShowDialog = false;
  filter.PageBreaks = false;
  const QStringList lines =
      DecodeCodePage(TCodePage::Cp1251, Export(filter, QStringLiteral("list.txt")))
          .split(QStringLiteral("\r\n"));
  const QStringList rows = SqliteRows(
      dbFile,
      QStringLiteral(
          "SELECT customer_id, name, city FROM customers WHERE customer_id <= 5 ORDER BY 1"));
  ASSERT_EQ(rows.size(), 5);
  ASSERT_EQ(lines.size(), 1 + rows.size() + 1);  // the title, the rows and the final CR LF
  EXPECT_EQ(lines[0].trimmed(), QStringLiteral("Клиенты & заказы"));
  for (int i = 0; i < rows.size(); ++i) {
    const QStringList fields = rows[i].split(u'|');
    EXPECT_EQ(lines[i + 1].simplified(), fields.join(u' ').simplified()) << i;
  }
  EXPECT_TRUE(lines.last().isEmpty());
}

TEST_F(TxtWriterTest, MultiPageReportKeepsRightAlignedColumnsFramesAndPageBreaks) {
  AddQuery(QStringLiteral("Q"), QStringLiteral("DS"),
           QStringLiteral("SELECT order_id, total FROM orders WHERE order_id <= 1090 ORDER BY 1"));
  TjqPage* page = AddPage();
  AddBand(page, btPageHeader, QStringLiteral("Header1"), 20, 30)->Flags = 0x10;  // page 1 too
  TjqMemoView* head = AddMemo(page, QStringLiteral("Head"), 20, 24, 260, 18,
                              QStringLiteral("Заказы, стр. [PAGE#]"));
  head->FrameTyp = frAll;
  AddBand(page, btMasterData, QStringLiteral("Data1"), 60, 18, QStringLiteral("DS"));
  AddMemo(page, QStringLiteral("Id"), 20, 60, 60, 18, QStringLiteral("[Q.order_id]"));
  AddMemo(page, QStringLiteral("Total"), 100, 60, 180, 18, QStringLiteral("[Q.total]"))->Alignment =
      jqtaRight;
  ASSERT_TRUE(report->PrepareReport());
  const int pages = report->PreparedPages->Count();
  ASSERT_GE(pages, 2);

  TjqTextExport filter;
  filter.ShowDialog = false;
  Apply(filter, {.pageBreaks = true, .frames = true, .pseudographic = true, .oem = true});
  const QByteArray bytes = Export(filter, QStringLiteral("orders.txt"));
  const Checked iconv = RunChecker(QStringLiteral("iconv"),
                                   {QStringLiteral("-f"), QStringLiteral("CP866"),
                                    QStringLiteral("-t"), QStringLiteral("UTF-8")},
                                   "libc-bin", bytes);
  ASSERT_EQ(iconv.exitCode, 0) << iconv.err.toStdString();
  const QStringList lines = QString::fromUtf8(iconv.out).split(QStringLiteral("\r\n"));

  int breaks = 0;
  int tops = 0;
  int rows = 0;
  QSet<int> totalEnds;
  for (const QString& line : lines) {
    if (line == QStringLiteral("\f")) ++breaks;
    if (line.trimmed().startsWith(u'┌') && line.trimmed().endsWith(u'┐')) ++tops;
    if (line.contains(QStringLiteral("Заказы, стр."))) {
      EXPECT_TRUE(line.trimmed().startsWith(u'│')) << line.toStdString();
    }
    const QStringList words = line.simplified().split(u' ');
    if (words.size() == 2 && words[0].toInt() > 0) {
      ++rows;
      totalEnds.insert(int(line.trimmed().size() + line.indexOf(line.trimmed())));
    }
  }
  EXPECT_EQ(breaks, pages);
  EXPECT_EQ(tops, pages);
  EXPECT_EQ(rows, 90);
  EXPECT_EQ(totalEnds.size(), 1) << "right-aligned totals end in one column";
}

}  // namespace
}  // namespace quarnel::test
