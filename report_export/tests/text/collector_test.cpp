// The line collector shared by the text exports: which line an item goes to, its place in the
// line's chain, what it records of its view, the scale checks and the filters' registration.
#include <cmath>
#include <limits>

#include "report_export/tests/text/text_export_fixture.h"
#include "report_export/text/csv_export.h"
#include "report_export/text/htm_export.h"

namespace quarnel::test {
namespace {

using CollectorTest = TextExportTest;

QStringList Chain(const TjqExportFilter& filter, int line) {
  QStringList texts;
  for (const TjqTextRec* r = filter.TextChains[size_t(line)].get(); r; r = r->Next.get())
    texts << r->Text;
  return texts;
}

TEST_F(CollectorTest, ItemsJoinTheirLineOrderedByXLaterBeforeEarlierAtTheSameX) {
  struct Row {
    const char* name;
    Page lines;
    QStringList chain;
  };
  const Row rows[] = {
      {"ascending X", {{"c", 30}, {"a", 10}, {"b", 20}}, {"a", "b", "c"}},
      {"same X: the later first", {{"first", 10}, {"second", 10}}, {"second", "first"}},
      {"same X behind a smaller one", {{"a", 10}, {"b", 20}, {"c", 20}}, {"a", "c", "b"}},
      {"same X as the head", {{"a", 10}, {"b", 20}, {"c", 10}}, {"c", "a", "b"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TjqTextExport filter;
    filter.OnBeginPage();
    for (const Line& line : row.lines) Feed(filter, line);
    EXPECT_EQ(Chain(filter, 0), row.chain);
  }
}

TEST_F(CollectorTest, TextLineIsYOverFourteenPixelsRoundedHalfToEven) {
  struct Row {
    const char* name;
    double scaleY;
    int y;
    int line;
  };
  const Row rows[] = {
      {"0.5 goes down to 0", 1.0, 7, 0},
      {"1.5 goes up to 2", 1.0, 21, 2},
      {"2.5 goes down to 2", 1.0, 35, 2},
      {"plain", 1.0, 140, 10},
      {"scale 2 doubles", 2.0, 140, 20},
      {"above the page top", 1.0, -500, 0},
      {"beyond the first 201 lines", 3.0, 1050, 225},
      {"far below the page", 1.0, 14 * 100000, 100000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TjqTextExport filter;
    filter.ScaleY = row.scaleY;
    filter.OnBeginPage();
    EXPECT_EQ(filter.TextChains.size(), 201u);
    Feed(filter, {"x", 10, row.y});
    ASSERT_GT(filter.TextChains.size(), size_t(row.line));
    EXPECT_EQ(Chain(filter, row.line), QStringList{"x"});
  }
}

// Texts fed one after another to one filter each find their own line, whether they share the
// top, the line position and the scale of the text before or change one of them.
TEST_F(CollectorTest, EachTextOfASequenceFindsItsOwnLine) {
  const struct {
    const char* text;
    double scaleY;
    int top;
    int y;
    int line;
  } rows[] = {
      {"a", 1.0, 0, 20, 1},  {"b", 1.0, 0, 20, 1},  {"c", 1.0, 0, 34, 2},
      {"d", 1.0, 28, 34, 2}, {"e", 2.0, 28, 34, 5}, {"f", 1.0, 28, 34, 2},
      {"g", 1.0, -5, 30, 2}, {"h", 1.0, 40, 30, 2}, {"i", 1.0, 40, 50, 4},
  };
  TjqTextExport filter;
  filter.OnBeginPage();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    filter.ScaleY = row.scaleY;
    // Each line inside its object's box, as the lines a page shows are.
    Feed(filter, {row.text, 10, row.y, TRect(10, row.top, 110, row.top + 60)});
    int found = -1;
    for (size_t line = 0; line < filter.TextChains.size(); ++line)
      if (Chain(filter, int(line)).contains(QString::fromLatin1(row.text))) found = int(line);
    EXPECT_EQ(found, row.line);
  }
}

TEST_F(CollectorTest, ItemBeyondAnyPageIsAClearErrorNotAHugeTable) {
  TjqTextExport filter;
  filter.OnBeginPage();
  try {
    Feed(filter, {"x", 10, 2000000000});
    FAIL() << "no error";
  } catch (const ETextExportError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("text line"))) << e.Message().toStdString();
  }
  EXPECT_EQ(filter.TextChains.size(), 201u);
}

TEST_F(CollectorTest, RecordTakesFontAndAlignmentOfMemosOnly) {
  TjqTextExport filter;
  filter.OnBeginPage();
  memo.Font.SetName(QStringLiteral("A font name longer than thirty-two characters"));
  memo.Font.SetCharset(204);
  memo.FillColor = clYellow;
  checkMark.FillColor = clAqua;
  Feed(filter, {"memo", 20, 0, TRect(15, 0, 120, 14), frLeft | frTop, jqtaCenter, true, 14, clRed,
                fsBold | fsItalic});
  Feed(filter, {"X", 30, 28, TRect(30, 28, 44, 42), 0, jqtaRight, false});

  const TjqTextRec& m = *filter.TextChains[0];
  EXPECT_EQ(m.X, 20);
  EXPECT_EQ(m.FontName, QStringLiteral("A font name longer than thirty-t"));
  EXPECT_EQ(m.FontSize, 14);
  EXPECT_EQ(m.FontStyle, 3);  // stored bits: 1 italic, 2 bold
  EXPECT_EQ(m.FontColor, clRed);
  EXPECT_EQ(m.FontCharset, 204);
  EXPECT_EQ(m.FillColor, clYellow);
  EXPECT_EQ(m.DrawRect, TRect(15, 0, 120, 14));
  EXPECT_EQ(m.FrameTyp, frLeft | frTop);
  EXPECT_EQ(m.Alignment, jqtaCenter);

  const TjqTextRec& c = *filter.TextChains[2];
  EXPECT_EQ(c.Text, "X");
  EXPECT_EQ(c.X, 30);
  EXPECT_TRUE(c.FontName.isEmpty());
  EXPECT_EQ(c.FontSize, 0);
  EXPECT_EQ(c.FontColor, 0);
  EXPECT_EQ(c.Alignment, 0);
  EXPECT_EQ(c.FillColor, clAqua);
}

TEST_F(CollectorTest, RightAlignedLinesStartFromTheRectanglesRightEdge) {
  struct Row {
    const char* name;
    int alignment;
    int x;
  };
  const Row rows[] = {
      {"left", jqtaLeft, 40},
      {"right", jqtaRight, 130},
      {"right, vertically centred", jqtaRight | jqtaMiddle, 130},
      {"centre", jqtaCenter, 40},
      {"justified", jqtaJustify, 40},
      {"rotated", jqtaRight | jqtaVertical, 40},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TjqTextExport filter;
    filter.OnBeginPage();
    Feed(filter, {"t", 40, 0, TRect(10, 0, 130, 14), 0, row.alignment});
    EXPECT_EQ(filter.TextChains[0]->X, row.x);
  }
}

TEST_F(CollectorTest, CallWithoutAViewIsIgnored) {
  TjqTextExport filter;
  filter.OnBeginPage();
  filter.OnText(TRect(0, 0, 10, 10), 0, nullptr, 0, QStringLiteral("x"), 0);
  EXPECT_EQ(filter.LastUsedLine(), -1);
}

TEST_F(CollectorTest, ScaleThatIsNotAPositiveNumberStopsTheDocumentNamingIt) {
  struct Row {
    const char* name;
    double scaleX;
    double scaleY;
    const char* property;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Row rows[] = {
      {"zero ScaleX", 0.0, 1.0, "ScaleX"},
      {"negative ScaleY", 1.0, -2.0, "ScaleY"},
      {"infinite ScaleX", inf, 1.0, "ScaleX"},
      {"NaN ScaleY", 1.0, std::nan(""), "ScaleY"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TjqTextExport text;
    TjqCSVExport csv;
    for (TjqTextExport* filter : {&text, static_cast<TjqTextExport*>(&csv)}) {
      filter->ScaleX = row.scaleX;
      filter->ScaleY = row.scaleY;
      try {
        Run(*filter, {{{"x", 10, 10}}});
        ADD_FAILURE() << "no error";
      } catch (const ETextExportError& e) {
        EXPECT_TRUE(e.Message().startsWith(QLatin1String(row.property)))
            << e.Message().toStdString();
      }
    }
  }
  // The HTML export has no columns: only its ScaleY counts.
  TjqHTMExport html;
  html.ScaleX = 0;
  EXPECT_NO_THROW(Run(html, {{{"x", 10, 10}}}));
  html.ScaleY = 0;
  EXPECT_THROW(Run(html, {{{"x", 10, 10}}}), ETextExportError);
}

TEST_F(CollectorTest, EachFilterRegistersOnceUnderItsOwnDescriptionAndLeavesWhenFreed) {
  const int before = jqFiltersCount;
  auto entries = [] {
    QStringList out;
    for (int i = 0; i < jqFiltersCount; ++i)
      out << jqFilters[size_t(i)].Description + QLatin1Char('|') + jqFilters[size_t(i)].FileMask;
    return out;
  };
  {
    TjqTextExport text;
    TjqHTMExport html;
    TjqCSVExport csv;
    EXPECT_EQ(entries().mid(before),
              QStringList({"Текстовый файл (*.txt)|*.txt", "Файл HTML (*.htm)|*.htm",
                           "Файл CSV (*.csv)|*.csv"}));
    EXPECT_EQ(jqFilters[size_t(before)].FilterObject, &text);
    {
      // A second filter of a class is not registered, and freeing it keeps the first's entry.
      TjqTextExport second;
      TjqCSVExport secondCsv;
      EXPECT_EQ(jqFiltersCount, before + 3);
    }
    EXPECT_EQ(jqFiltersCount, before + 3);
    EXPECT_EQ(jqFilters[size_t(before)].FilterObject, &text);
    EXPECT_EQ(jqFilters[size_t(before + 2)].FilterObject, &csv);
  }
  EXPECT_EQ(jqFiltersCount, before);
}

TEST_F(CollectorTest, FreeingASubclassLeavesThePlainTextEntry) {
  const int before = jqFiltersCount;
  TjqTextExport text;
  { TjqCSVExport csv; }
  ASSERT_EQ(jqFiltersCount, before + 1);
  EXPECT_EQ(jqFilters[size_t(before)].FilterObject, &text);
}

}  // namespace
}  // namespace quarnel::test
