// The memo view: layout with the pinned fonts, the height protocol, splitting, suppression,
// highlight, export lines, drawing probes and its script properties.
#include <QAction>
#include <QMenu>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "engine/model/scoped_value.h"
#include "engine/model/view_support.h"
#include "engine/script/parser.h"
#include "engine/tests/views/views/views_fixture.h"
#include "engine/views/display_format.h"
#include "engine/views/memo_layout.h"
#include "engine/views/memo_view.h"
#include "platform/graphics/bitmap.h"

namespace quarnel {
namespace {

using test::Page;
using test::ViewsTest;

const QChar kMark = jqLineMark;

class MemoTest : public ViewsTest {
 protected:
  // Arial 10 at 96 dpi: 13 pixels; with the default line spacing 2 a line step of 15. With
  // frame width 1 the drawn gaps are GapX 2 and GapY 1.
  static constexpr int kStep = 15;

  static int TextWidth(const QString& s) {
    TCanvas& c = jqMeasureBitmap->Canvas();
    TFont f;
    f.SetName(QStringLiteral("Arial"));
    f.SetHeight(-13);
    c.Font().SetData(f.Data());
    c.SetTextCharacterExtra(0);
    return c.TextWidth(s);
  }

  static QStringList Lines(const TStrings& list) { return list.ToStringList(); }
};

TEST_F(MemoTest, Defaults) {
  TjqMemoView m;
  EXPECT_EQ(m.TypeCode, otMemo);
  EXPECT_EQ(m.NameStem, u"Memo");
  EXPECT_EQ(m.Flags, 3);
  EXPECT_EQ(m.Font.Name(), u"Arial");
  EXPECT_EQ(m.Font.Size(), 10);
  EXPECT_EQ(m.Font.Color(), clBlack);
  EXPECT_EQ(m.Font.Charset(), 204);
  EXPECT_EQ(m.HighlightFontStyle, 2);
  EXPECT_EQ(m.HighlightFillColor, 0xFFFFFF);
  EXPECT_EQ(m.LineSpacing, 2);
  EXPECT_EQ(m.CharSpacing, 0);
}

// Every name a memo answers, in any case, with the value and its type; other names give Null.
TEST_F(MemoTest, ScriptValuesByNameInAnyCase) {
  TjqMemoView m;
  m.Name = QStringLiteral("Memo7");
  m.SetBounds(11, 12, 13, 14);
  m.Flags = TjqMemoView::flStretched | TjqMemoView::flSuppress | TjqMemoView::flRTLReading;
  m.FrameTyp = 5;
  m.FrameWidth = 2.5f;
  m.FrameColor = clRed;
  m.FrameStyle = 3;
  m.FillColor = clBlue;
  m.Visible = false;
  m.Memo.SetText(QStringLiteral("first\r\nsecond"));
  m.GapX = 4;
  m.GapY = 6;
  m.BandAlign = 2;
  m.Tag = QStringLiteral("t");
  m.Alignment = 9;
  m.LineSpacing = 7;
  m.CharSpacing = 8;
  m.Font.SetSize(12);
  const struct {
    const char* name;
    Variant value;
  } cases[] = {
      {"Name", QStringLiteral("Memo7")},
      {"Left", 11},
      {"Top", 12},
      {"Width", 13},
      {"Height", 14},
      {"Flags", int(m.Flags)},
      {"FrameTyp", 5},
      {"FrameWidth", 2.5},
      {"FrameColor", int(clRed)},
      {"FrameStyle", 3},
      {"FillColor", int(clBlue)},
      {"Visible", false},
      {"Memo", QStringLiteral("first\r\nsecond")},
      {"Memo.Count", 2},
      {"GapX", 4},
      {"GapY", 6},
      {"Stretched", true},
      {"DataField", QStringLiteral("first")},
      {"BandAlign", 2},
      {"Tag", QStringLiteral("t")},
      {"Font.Size", 12},
      {"Alignment", 9},
      {"LineSpacing", 7},
      {"CharSpacing", 8},
      {"Lines.Count", 2},
      {"WordWrap", false},
      {"WordBreak", false},
      {"AutoWidth", false},
      {"TextOnly", false},
      {"Suppress", true},
      {"HideZeros", false},
      {"Underlines", false},
      {"RTLReading", true},
      {"Restrictions", Variant::Null()},
      {"Font", Variant::Null()},
      {"Nothing", Variant::Null()},
  };
  for (const auto& c : cases) {
    const QString name = QString::fromLatin1(c.name);
    for (const QString& spelled : {name, name.toUpper(), name.toLower()}) {
      SCOPED_TRACE(spelled.toStdString());
      const Variant value = m.GetPropValue(spelled);
      EXPECT_EQ(value.VarType(), c.value.VarType());
      if (!c.value.IsNull()) {
        EXPECT_EQ(value, c.value);
      }
    }
  }
}

TEST_F(MemoTest, CalcHeightWrapsToTheWidthWithThePinnedFont) {
  jqDocMode = 1;
  TjqMemoView m;
  m.SetBounds(10, 20, 100, 15);
  m.Memo.SetText(QStringLiteral("one two three four five six seven eight nine ten"));
  const int h = m.CalcHeight();
  EXPECT_EQ(m.DrawPhase, dpMeasured);
  const QStringList lines = Lines(m.ExpandedMemo);
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(h, int(lines.size()) * kStep + 2);
  EXPECT_EQ(m.LineStep, kStep);
  const int layoutWidth = 100 - 2 * 2;
  for (int i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    QString line = lines[i];
    EXPECT_EQ(line.endsWith(kMark), i == lines.size() - 1);
    line.remove(kMark);
    EXPECT_LE(TextWidth(line), layoutWidth);
    if (i + 1 < lines.size()) {
      // Greedy: the next line's first word would not have fitted.
      const QString next = lines[i + 1].section(u' ', 0, 0).remove(kMark);
      EXPECT_GT(TextWidth(line + u' ' + next), layoutWidth);
    }
  }
  EXPECT_EQ(lines.join(u' ').remove(kMark), m.Memo.Get(0));
}

// During a build texts are measured through a cache: the laid-out lines and heights must be
// those of the uncached layout whatever the font, width, spacing and wrapping do between texts.
TEST_F(MemoTest, MeasureCacheFollowsFontsWidthsAndSpacing) {
  jqDocMode = 1;
  const QString texts[] = {QStringLiteral("one two three four five six seven eight nine ten"),
                           QStringLiteral("Длинная заметка, которая переносится по словам"),
                           QStringLiteral("Очень-очень-длинное-слово-без-пробелов"),
                           QStringLiteral("x")};
  const struct {
    const char* name;
    int size;
    TFontStyles style;
    int width;
    int charSpacing;
    quint16 flags;
  } looks[] = {{"Arial", 10, 0, 100, 0, TjqMemoView::flWordWrap},
               {"Arial", 14, 0, 100, 0, TjqMemoView::flWordWrap},
               {"Arial", 10, fsBold, 100, 0, TjqMemoView::flWordWrap},
               {"Courier New", 10, 0, 100, 0, TjqMemoView::flWordWrap},
               {"Arial", 10, 0, 160, 0, TjqMemoView::flWordWrap},
               {"Arial", 10, 0, 100, 3, TjqMemoView::flWordWrap},
               {"Arial", 10, 0, 100, 0, TjqMemoView::flWordWrap | TjqMemoView::flWordBreak},
               {"Arial", 10, 0, 100, 0, TjqMemoView::flWordWrap}};
  // One memo whose look changes between texts, as a script would change it during a build.
  auto layOut = [&](TjqMemoView& m, const QString& text, const auto& look) {
    m.SetBounds(10, 20, look.width, 15);
    m.Font.SetName(QString::fromLatin1(look.name));
    m.Font.SetSize(look.size);
    m.Font.SetStyle(look.style);
    m.CharSpacing = look.charSpacing;
    m.Flags = look.flags;
    m.Memo.SetText(text);
    const int height = m.CalcHeight();
    return Lines(m.ExpandedMemo).join(u'|') + QStringLiteral(" @%1").arg(height);
  };
  QStringList plain;
  {
    TjqMemoView m;
    for (int round = 0; round < 2; ++round)
      for (const auto& look : looks)
        for (const QString& text : texts) plain << layOut(m, text, look);
  }
  QStringList cached;
  {
    const TjqMeasureCacheScope scope;
    TjqMemoView m;
    for (int round = 0; round < 2; ++round)
      for (const auto& look : looks)
        for (const QString& text : texts) cached << layOut(m, text, look);
  }
  ASSERT_EQ(cached.size(), plain.size());
  for (int i = 0; i < plain.size(); ++i) EXPECT_EQ(cached[i], plain[i]) << i;
  // Different looks do give different layouts, so the comparison above means something.
  EXPECT_NE(plain[0], plain[4]);
  EXPECT_NE(plain[0], plain[16]);

  // A store keeps the measurements from one scope to the next (the designer's redraws); inside
  // another scope that scope's cache is in force. Either way the layout is the uncached one.
  TjqMeasureCacheStore store;
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    std::optional<TjqMeasureCacheScope> outer;
    if (pass == 2) outer.emplace();
    const TjqMeasureCacheScope stored(store);
    TjqMemoView m;
    QStringList lines;
    for (int round = 0; round < 2; ++round)
      for (const auto& look : looks)
        for (const QString& text : texts) lines << layOut(m, text, look);
    EXPECT_EQ(lines, plain);
  }

  // A build with very many different texts: the cache starts over on the way and still gives
  // the uncached layout of texts it saw before and after.
  const TjqMeasureCacheScope scope;
  TjqMemoView m;
  for (int i = 0; i < 12000; ++i) {
    const QString text = QStringLiteral("значение %1 из многих").arg(i);
    const QString laidOut = layOut(m, text, looks[0]);
    if (i % 3000 == 0) {
      SCOPED_TRACE(i);
      EXPECT_EQ(layOut(m, texts[1], looks[0]), plain[1]);
      EXPECT_EQ(layOut(m, text, looks[0]), laidOut);
    }
  }
  EXPECT_EQ(layOut(m, texts[0], looks[1]), plain[4]);
}

// Values met more than once are kept; a build that keeps very many of them moves on to new
// generations of the cache. Texts kept in any generation, texts met once, texts that fit and
// texts holding line breaks must all lay out as without the cache.
TEST_F(MemoTest, MeasureCacheGenerationsKeepTheUncachedLayout) {
  jqDocMode = 1;
  auto layOut = [](TjqMemoView& m, const QString& text, int width) {
    m.SetBounds(10, 20, width, 15);
    m.Flags = TjqMemoView::flWordWrap;
    m.Memo.SetText(text);
    const int height = m.CalcHeight();
    return Lines(m.ExpandedMemo).join(u'|') + QStringLiteral(" @%1").arg(height);
  };
  const auto textOf = [](int i) {
    switch (i % 4) {
      case 0:
        return QStringLiteral("%1").arg(i);  // fits
      case 1:
        return QStringLiteral("значение %1 из многих, которое переносится").arg(i);
      case 2:
        return QStringLiteral("строка %1\nи ещё одна").arg(i);  // two lines
      default:
        return QStringLiteral("Сумма %1,50 руб.").arg(i);
    }
  };
  const int widths[] = {60, 200};
  std::map<std::pair<int, int>, QString> plain;
  {
    TjqMemoView m;
    for (int i = 0; i < 30000; i += 997)
      for (int w : widths) plain[{i, w}] = layOut(m, textOf(i), w);
  }
  const TjqMeasureCacheScope scope;
  TjqMemoView m;
  // Every text twice, so that it is kept: well past one generation's room.
  for (int i = 0; i < 30000; ++i) {
    for (int w : widths) {
      const QString first = layOut(m, textOf(i), w);
      const QString again = layOut(m, textOf(i), w);
      EXPECT_EQ(again, first) << i;
      const auto known = plain.find({i, w});
      if (known != plain.end()) {
        EXPECT_EQ(first, known->second) << i << ' ' << w;
      }
    }
    if (i % 5000 == 4999) {
      // Texts of earlier generations, taken over or measured again.
      for (const auto& [key, text] : plain) {
        if (key.first <= i) {
          EXPECT_EQ(layOut(m, textOf(key.first), key.second), text) << key.first;
        }
      }
    }
  }
}

// Inside a scope a text of simple characters is measured as the sum of its characters' widths
// where the face allows it. At the width where a text just fits, and one pixel less, and at
// widths that make it wrap, the layout must be the canvas's own: faces with and without
// ligatures, bold and italic, character spacing, tabs, marks and characters of other faces.
TEST_F(MemoTest, SummedWidthsLayOutAsTheCanvasMeasures) {
  jqDocMode = 1;
  const struct {
    const char* name;
    int size;
    TFontStyles style;
    int charSpacing;
  } looks[] = {{"Arial", 10, 0, 0},       {"Arial", 10, fsBold | fsItalic, 0},
               {"Courier New", 9, 0, 0},  {"Times New Roman", 12, 0, 0},
               {"DejaVu Sans", 10, 0, 0}, {"DejaVu Sans", 11, fsItalic, 0},
               {"Arial", 10, 0, 2},       {"DejaVu Sans", 9, fsBold, 1},
               {"Arial", 14, fsBold, -1}};
  const char* const texts[] = {"Мария Кузнецова",
                               "12345,67",
                               "2019-07-23",
                               "office affluent fifty fjord",
                               "a\tb\tc d",
                               "Прил. №5 — «итог» … €±",
                               "Ёжик Ъ ӂ ẞ Ωμέγα",
                               "переносится программа объявление",
                               "x\xCC\x83y combining",
                               "emoji \xF0\x9F\x98\x80 here",
                               "Ausgabe \xE2\x80\x8B zero-width"};
  // Every width once with whole words and once with syllable breaks.
  auto layOut = [](TjqMemoView& m, const QString& text, const auto& look, int width) {
    QString result;
    for (const int flags :
         {TjqMemoView::flWordWrap + 0, TjqMemoView::flWordWrap | TjqMemoView::flWordBreak}) {
      m.SetBounds(10, 20, width, 15);
      m.Font.SetName(QString::fromLatin1(look.name));
      m.Font.SetSize(look.size);
      m.Font.SetStyle(look.style);
      m.CharSpacing = look.charSpacing;
      m.Flags = quint16(flags);
      m.Memo.SetText(text);
      const int height = m.CalcHeight();
      result += Lines(m.ExpandedMemo).join(u'|') + QStringLiteral(" @%1 ").arg(height);
    }
    return result;
  };
  for (const auto& look : looks) {
    for (const char* raw : texts) {
      const QString text = QString::fromUtf8(raw);
      SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4: %5")
                       .arg(QString::fromLatin1(look.name))
                       .arg(look.size)
                       .arg(look.style)
                       .arg(look.charSpacing)
                       .arg(text)
                       .toStdString());
      TCanvas& c = jqMeasureBitmap->Canvas();
      TFont f;
      f.SetName(QString::fromLatin1(look.name));
      f.SetHeight(-jqRoundPx(look.size * 96.0 / 72.0));
      f.SetStyle(look.style);
      c.Font().SetData(f.Data());
      c.SetTextCharacterExtra(look.charSpacing);
      const int exact = c.TextWidth(text);
      // Layout width = memo width - 4: just fits, one pixel short, then narrower and narrower.
      std::vector<int> widths = {exact + 4, exact + 3};
      for (int w = exact / 2; w > 10; w = w * 2 / 3) widths.push_back(w);
      QStringList plain, cached;
      {
        TjqMemoView m;
        for (int w : widths) plain << layOut(m, text, look, w);
      }
      {
        const TjqMeasureCacheScope scope;
        TjqMemoView m;
        for (int round = 0; round < 2; ++round)
          for (int w : widths) cached << layOut(m, text, look, w);
      }
      EXPECT_EQ(cached.mid(0, plain.size()), plain);
      EXPECT_EQ(cached.mid(plain.size()), plain);
      EXPECT_FALSE(plain[0].contains(u'|')) << plain[0].toStdString();
    }
  }
}

TEST_F(MemoTest, WithoutWordWrapEveryLineEndsAParagraph) {
  jqDocMode = 1;
  TjqMemoView m;
  m.SetBounds(0, 0, 30, 15);
  m.Flags = TjqMemoView::flStretched;
  m.Memo.SetText(QStringLiteral("a long line that does not fit\r\n\r\nend"));
  EXPECT_EQ(m.CalcHeight(), 3 * kStep + 2);
  EXPECT_EQ(Lines(m.ExpandedMemo),
            (QStringList{QStringLiteral("a long line that does not fit") + kMark, QString(kMark),
                         QStringLiteral("end") + kMark}));
}

TEST_F(MemoTest, MinAndRemainingHeight) {
  TjqMemoView m;
  m.SetBounds(0, 0, 100, 50);
  // F = 2 (twice the frame width), GapY = 1.
  EXPECT_EQ(m.MinHeight(), 2 + kStep + 2);
  EXPECT_EQ(m.RemainingHeight(), (50 - 2 - 2) % kStep + 2 + 2);
  // A line spacing that cancels the font height leaves no whole lines to cut at.
  m.LineSpacing = -13;
  EXPECT_EQ(m.MinHeight(), 4);
  EXPECT_EQ(m.RemainingHeight(), 4);
}

TEST_F(MemoTest, SplitWritesTheLinesThatFitAndKeepsTheRest) {
  jqDocMode = 1;
  TjqMemoView m;
  m.SetBounds(0, 0, 60, 15);
  m.PreparedMode = 1;
  m.Memo.SetText(QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa"));
  m.CalcHeight();
  const QStringList all = Lines(m.ExpandedMemo);
  ASSERT_GT(all.size(), 4);

  // 3.5 lines: the fourth goes to the next page.
  m.Height = 1 + 3 * kStep + 7;
  m.DrawPhase = dpSplit;
  TMemoryStream s;
  m.StreamOut(s);
  EXPECT_EQ(m.LinesDone, 3);
  EXPECT_EQ(m.DrawPhase, dpWhole);

  const auto written = [](TMemoryStream& stream) {
    stream.SetPosition(0);
    EXPECT_EQ(jqReadByte(stream), otMemo);
    TjqMemoView part;
    part.PreparedMode = 1;
    part.LoadFromStream(stream);
    return Lines(part.Memo);
  };
  // None of the three lines ends the paragraph, so the part ends with a mark line.
  EXPECT_EQ(written(s), all.mid(0, 3) + QStringList{QString(kMark)});

  // The rest, on a page where it fits: the lines after the three, and nothing else.
  m.Height = 1 + 20 * kStep;
  m.DrawPhase = dpSplit;
  TMemoryStream rest;
  m.StreamOut(rest);
  EXPECT_EQ(m.LinesDone, all.size() - 3);
  EXPECT_EQ(written(rest), all.mid(3));
}

TEST_F(MemoTest, SuppressWritesARepeatedTextOnce) {
  jqDocMode = 1;
  TjqMemoView m;
  m.SetBounds(0, 0, 100, 20);
  m.Flags |= TjqMemoView::flSuppress;
  m.PreparedMode = 1;
  m.Memo.SetText(QStringLiteral("same"));
  TMemoryStream first, second;
  m.StreamOut(first);
  m.StreamOut(second);
  EXPECT_GT(first.Size(), 0);
  EXPECT_EQ(second.Size(), 0);
  // CalcHeight compares the laid-out text with the one written last.
  m.LastText = QStringLiteral("same") + kMark + QStringLiteral("\r\n");
  EXPECT_EQ(m.CalcHeight(), 0);
  m.Memo.SetText(QStringLiteral("other"));
  EXPECT_GT(m.CalcHeight(), 0);
}

TEST_F(MemoTest, HighlightChangesTheWrittenLookAndIsUndoneAfterwards) {
  jqDocMode = 1;
  TjqMemoView m;
  m.SetBounds(0, 0, 100, 20);
  m.PreparedMode = 1;
  m.FillColor = clTransparent;
  m.Memo.SetText(QStringLiteral("x"));
  m.HighlightFontColor = clRed;
  m.HighlightFillColor = clYellow;
  m.HighlightFontStyle = 2 | 1;  // bold italic
  // The build hands the condition over in the parser's postfix form.
  m.HighlightCondition = jqParser->ToPostfix(QStringLiteral("2 > 1"));
  TMemoryStream s;
  m.StreamOut(s);
  EXPECT_EQ(m.Font.Color(), clBlack);
  EXPECT_EQ(m.Font.Style(), 0);
  EXPECT_EQ(m.FillColor, clTransparent);
  s.SetPosition(1);
  TjqMemoView back;
  back.PreparedMode = 1;
  back.LoadFromStream(s);
  EXPECT_EQ(back.Font.Color(), clRed);
  EXPECT_EQ(back.Font.Style(), fsBold | fsItalic);
  EXPECT_EQ(back.FillColor, clYellow);

  // A false condition, and one that fails, leave the look alone.
  for (const QString& condition : {QStringLiteral("1 > 2"), QStringLiteral("1 / 0")}) {
    SCOPED_TRACE(condition.toStdString());
    m.HighlightCondition = jqParser->ToPostfix(condition);
    TMemoryStream t;
    m.StreamOut(t);
    t.SetPosition(1);
    TjqMemoView plain;
    plain.PreparedMode = 1;
    plain.LoadFromStream(t);
    EXPECT_EQ(plain.Font.Color(), clBlack);
    EXPECT_EQ(plain.FillColor, clTransparent);
  }
}

TEST_F(MemoTest, ExpansionFormatsValuesAndSplitsLineBreaks) {
  jqDocMode = 1;
  jqCurReport = FakeReport();
  jqModelLinks.EvaluateBracket = [](TjqReport*, const QString& inner) {
    return jqEvaluateBracket(inner, [](const QString& expr) -> Variant {
      if (expr == u"Sum") return 1234.5;
      if (expr == u"Zero") return 0;
      if (expr == u"Two") return QStringLiteral("a\r\nb");
      return QStringLiteral("0");
    });
  };
  TjqMemoView m;
  jqCurView = &m;
  m.Memo.SetText(QStringLiteral("[Sum #N2,2]\r\n\r\n[Two]|[Zero]|[Text]"));
  m.ExpandMemo();
  EXPECT_EQ(Lines(m.ExpandedMemo), (QStringList{"1234,50", "", "a", "b|0|0"}));
  m.Flags |= TjqMemoView::flHideZeros;
  m.ExpandMemo();
  // A zero number disappears, a "0" text stays.
  EXPECT_EQ(m.ExpandedMemo.Get(3), u"b||0");
  m.Flags |= TjqMemoView::flTextOnly;
  m.ExpandMemo();
  EXPECT_EQ(m.ExpandedMemo.Get(0), u"[Sum #N2,2]");
}

TEST_F(MemoTest, ABeforePrintHandlerThatChangesTheTextKeepsItUnexpanded) {
  jqDocMode = 1;
  jqCurReport = FakeReport();
  int evaluated = 0;
  jqModelLinks.EvaluateBracket = [&](TjqReport*, const QString&) {
    ++evaluated;
    return QStringLiteral("v");
  };
  jqModelLinks.DoBeforePrint = [](TjqReport*, TStrings& lines, TjqView*) {
    lines.Put(0, QStringLiteral("[kept]"));
  };
  TjqMemoView m;
  m.SetBounds(0, 0, 200, 20);
  m.Memo.SetText(QStringLiteral("[X]"));
  m.CalcHeight();
  EXPECT_EQ(evaluated, 0);
  EXPECT_EQ(m.ExpandedMemo.Get(0), QStringLiteral("[kept]") + kMark);
}

// Whether the text is expanded depends on what the handler left, not on whether it touched
// the lines; a handler of the lines' own change event still hears every change.
TEST_F(MemoTest, ABeforePrintHandlerThatLeavesTheTextAsItWasHasItExpanded) {
  jqDocMode = 1;
  jqCurReport = FakeReport();
  struct Case {
    const char* name;
    std::function<void(TStrings&)> handler;
    bool expanded;
    int changes;  // announced to the lines' own OnChanging while the handler runs
  };
  const Case cases[] = {
      {"leaves the lines alone", [](TStrings&) {}, true, 0},
      {"puts the same line", [](TStrings& l) { l.Put(0, l.Get(0)); }, true, 1},
      {"an empty batch",
       [](TStrings& l) {
         l.BeginUpdate();
         l.EndUpdate();
       },
       true, 1},
      {"changes and changes back",
       [](TStrings& l) {
         const QString first = l.Get(0);
         l.Put(0, QStringLiteral("x"));
         l.Put(0, first);
       },
       true, 2},
      {"adds a line and removes it",
       [](TStrings& l) {
         l.Add(QStringLiteral("more"));
         l.Delete(l.Count() - 1);
       },
       true, 2},
      {"changes a line", [](TStrings& l) { l.Put(0, QStringLiteral("[kept]")); }, false, 1},
      {"changes inside a batch",
       [](TStrings& l) {
         l.BeginUpdate();
         l.Put(1, QStringLiteral("[kept]"));
         l.EndUpdate();
       },
       false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int evaluated = 0;
    jqModelLinks.EvaluateBracket = [&](TjqReport*, const QString&) {
      ++evaluated;
      return QStringLiteral("v");
    };
    int changes = 0;
    int handlerChanges = -1;
    jqModelLinks.DoBeforePrint = [&](TjqReport*, TStrings& lines, TjqView*) {
      const int before = changes;
      c.handler(lines);
      handlerChanges = changes - before;
    };
    TjqMemoView m;
    m.SetBounds(0, 0, 200, 40);
    m.Memo.SetText(QStringLiteral("[X]\r\n[Y]"));
    m.ExpandedMemo.OnChanging = [&changes](TObject*) { ++changes; };
    m.CalcHeight();
    EXPECT_EQ(evaluated > 0, c.expanded);
    EXPECT_EQ(handlerChanges, c.changes);
    // The lines' own handler is put back.
    const int after = changes;
    m.ExpandedMemo.Add(QStringLiteral("z"));
    EXPECT_EQ(changes, after + 1);
  }
}

TEST_F(MemoTest, ExportedLinesCarryTheirFrameBits) {
  jqDocMode = 1;
  jqCurReport = FakeReport();
  struct Line {
    int bits;
    QString text;
    int x, y;
  };
  std::vector<Line> got;
  int dataCalls = 0;
  jqModelLinks.ExportData = [&](TjqReport*, TjqView*) { ++dataCalls; };
  jqModelLinks.ExportTextLine = [&](TjqReport*, const TRect&, int x, TjqView*, int bits,
                                    const QString& text, int y) {
    got.push_back({bits, text, x, y});
  };
  TjqMemoView m;
  m.SetBounds(10, 100, 200, 60);
  m.FrameTyp = frAll;
  m.Memo.SetText(QStringLiteral("a\r\nb\r\nc"));
  m.ExportData();
  EXPECT_EQ(dataCalls, 1);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].bits, frLeft | frRight | frTop);
  EXPECT_EQ(got[1].bits, frLeft | frRight);
  EXPECT_EQ(got[2].bits, frLeft | frRight | frBottom);
  EXPECT_EQ(got[0].text, u"a");
  EXPECT_EQ(got[2].text, u"c");
  EXPECT_EQ(got[0].x, 10 + 2);
  EXPECT_EQ(got[0].y, 100 + 1);
  EXPECT_EQ(got[1].y - got[0].y, kStep);
  EXPECT_FALSE(m.ExportingLines);

  // A single line keeps all four.
  got.clear();
  m.Memo.SetText(QStringLiteral("only"));
  m.ExportData();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].bits, frAll);
}

// A memo of one line hands the filter what laying it out into lines and drawing them hands
// over: the same text at the same place, drawing rectangle and frame bits, for every
// alignment, frame, gap and spacing, with and without the measurements kept.
TEST_F(MemoTest, OneLineMemosExportWhatTheirDrawingExports) {
  jqDocMode = 1;
  jqCurReport = FakeReport();
  struct Line {
    TRect rect;
    int x, y, bits;
    QString text;
    bool operator==(const Line&) const = default;
  };
  std::vector<Line> got;
  jqModelLinks.ExportData = [](TjqReport*, TjqView*) {};
  jqModelLinks.ExportTextLine = [&](TjqReport*, const TRect& rect, int x, TjqView*, int bits,
                                    const QString& text, int y) {
    got.push_back({rect, x, y, bits, text});
  };
  const struct {
    const char* name;
    QString text;
    int alignment = jqtaLeft;
    quint16 flags = 0;
    int frames = 0;
    float frameWidth = 1;
    int lineSpacing = 2, charSpacing = 0, size = 10;
    int width = 120, height = 20;
  } rows[] = {
      {"left", QStringLiteral("Заказ 17")},
      {"right", QStringLiteral("1 234,50"), jqtaRight},
      {"centre", QStringLiteral("в пути"), jqtaCenter},
      {"justified", QStringLiteral("a b c"), jqtaJustify},
      {"right, middle", QStringLiteral("42"), jqtaRight | jqtaMiddle, 0, 0, 1, 2, 0, 10, 60, 40},
      {"centre, bottom", QStringLiteral("42"), jqtaCenter | jqtaDown, 0, 0, 1, 2, 0, 10, 60, 41},
      {"middle and bottom", QStringLiteral("x"), jqtaMiddle | jqtaDown, 0, 0, 1, 2, 0, 10, 60, 33},
      {"framed, thick", QStringLiteral("итого"), jqtaRight, 0, frAll, 3.5f},
      {"top and left frame", QStringLiteral("итого"), jqtaCenter, 0, frTop | frLeft, 2},
      {"spacing", QStringLiteral("разрядка"), jqtaRight, 0, 0, 1, 7, 3, 14},
      {"word wrap, fits", QStringLiteral("Москва"), jqtaRight, TjqMemoView::flWordWrap},
      {"word wrap, too wide", QStringLiteral("Санкт-Петербург и область"), jqtaCenter,
       TjqMemoView::flWordWrap, 0, 1, 2, 0, 10, 70, 60},
      {"word wrap, bottom", QStringLiteral("9"), jqtaDown, TjqMemoView::flWordWrap, frAll, 2},
      {"a break without wrap", QStringLiteral("a\r\nb"), jqtaRight},
      {"empty", QString(), jqtaCenter, 0, frAll},
      {"the closing mark", QString(jqLineMark), jqtaRight},
      {"marks inside", QStringLiteral("a") + jqLineMark + QStringLiteral("b"), jqtaRight},
      {"one character, narrow", QStringLiteral("Ж"), jqtaRight, TjqMemoView::flWordWrap, 0, 1, 2, 0,
       10, 4, 20},
  };
  for (const bool kept : {false, true}) {
    std::optional<TjqMeasureCacheScope> scope;
    if (kept) scope.emplace();
    for (const auto& row : rows) {
      SCOPED_TRACE(testing::Message() << row.name << (kept ? ", measurements kept" : ""));
      TjqMemoView m;
      m.SetBounds(30, 50, row.width, row.height);
      m.Alignment = row.alignment;
      m.Flags = row.flags;
      m.FrameTyp = row.frames;
      m.FrameWidth = row.frameWidth;
      m.LineSpacing = row.lineSpacing;
      m.CharSpacing = row.charSpacing;
      m.Font.SetSize(row.size);
      m.Memo.Clear();
      m.Memo.Add(row.text);
      got.clear();
      {
        const TjqScopedValue<bool> exporting(m.ExportingLines, true);
        m.Draw(&jqMeasureBitmap->Canvas());
      }
      const std::vector<Line> drawn = got;
      got.clear();
      m.ExportData();
      EXPECT_TRUE(got == drawn) << got.size() << " lines for " << drawn.size()
                                << (got.empty() || drawn.empty()
                                        ? std::string()
                                        : ": x " + std::to_string(got[0].x) + " for " +
                                              std::to_string(drawn[0].x) + ", y " +
                                              std::to_string(got[0].y) + " for " +
                                              std::to_string(drawn[0].y));
      // The geometry is put back and the canvas keeps no spacing.
      EXPECT_EQ(m.Left, 30);
      EXPECT_EQ(m.Width, row.width);
      EXPECT_EQ(jqMeasureBitmap->Canvas().TextCharacterExtra(), 0);

      // The one-line form found here serves a memo alike elsewhere on the page (as the memos
      // of a prepared page's look take it): what it hands over there is what drawing there
      // hands over.
      const std::optional<TjqOneLineForm> form = m.OneLineForm();
      const int gapX = m.GapX, gapY = m.GapY;
      m.Left = 257;
      m.Top = 311;
      got.clear();
      {
        const TjqScopedValue<bool> exporting(m.ExportingLines, true);
        m.Draw(&jqMeasureBitmap->Canvas());
      }
      const std::vector<Line> drawnThere = got;
      got.clear();
      m.ExportData(form ? &*form : nullptr, true);
      EXPECT_TRUE(got == drawnThere)
          << "elsewhere: " << got.size() << " lines for " << drawnThere.size();
      // The gaps as they were, the canvas without spacing.
      EXPECT_EQ(m.GapX, gapX);
      EXPECT_EQ(m.GapY, gapY);
      EXPECT_EQ(jqMeasureBitmap->Canvas().TextCharacterExtra(), 0);
    }
  }
}

TEST_F(MemoTest, AlignmentPlacesLinesInTheDrawRectangle) {
  jqDocMode = 1;
  const QString text = QStringLiteral("Wide");
  const int w = TextWidth(text);
  const struct {
    const char* name;
    int alignment;
    int x;  // where the text starts
  } rows[] = {
      {"left", jqtaLeft, 10 + 2},
      {"right", jqtaRight, 10 + 201 - 1 - 2 - w},
      {"centre", jqtaCenter, 10 + 2 + (201 - 4 - w) / 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    jqCurReport = FakeReport();
    int x = -1;
    jqModelLinks.ExportTextLine = [&](TjqReport*, const TRect&, int pos, TjqView*, int,
                                      const QString&, int) { x = pos; };
    TjqMemoView m;
    m.SetBounds(10, 10, 200, 20);
    m.Alignment = row.alignment;
    m.Memo.SetText(text);
    m.ExportData();
    EXPECT_EQ(x, row.x);
  }
}

// A memo draws what its box shows: ten times the long lines below the box may not cost much
// more (a memo of 300 lines of 65,535 characters once took the designer minutes a drawing).
TEST_F(MemoTest, DrawingLaysOutOnlyTheLinesTheBoxShows) {
  const QString line = QStringLiteral("слово word ").repeated(600);
  const auto draw = [&line](int lines) {
    Page page(320, 40);
    TjqMemoView m;
    m.SetBounds(10, 10, 300, 20);
    QStringList text;
    for (int i = 0; i < lines; ++i) text << line;
    m.Memo.SetText(text.join(QStringLiteral("\r\n")));
    // The thread's own processor time: a busy machine's other work does not count.
    const double start = test::ThreadSeconds();
    m.Draw(&page.canvas);
    return test::ThreadSeconds() - start;
  };
  const auto best = [&draw](int lines) {
    double b = draw(lines);
    for (int i = 0; i < 4; ++i) b = std::min(b, draw(lines));
    return b;
  };
  const double small = best(10);
  const double large = best(100);
  EXPECT_LE(large, 3 * small) << small << " s vs " << large << " s";
}

TEST_F(MemoTest, JustifiedLinesReachTheRightEdgeExceptParagraphEnds) {
  jqDocMode = 1;
  Page page(320, 120);
  TjqMemoView m;
  m.SetBounds(10, 10, 300, 100);
  m.Alignment = jqtaJustify;
  m.Memo.SetText(
      QStringLiteral("aaa bbb ccc ddd eee fff ggg hhh iii jjj kkk lll mmm nnn ooo ppp "
                     "qqq rrr sss ttt uuu vvv www"));
  m.Draw(&page.canvas);
  ASSERT_GE(m.LinesDone, 2);
  // Text pixels of line k lie between y = 11 + 15k and 11 + 15k + 13.
  const int right = 10 + 300 - 2;  // the right gap
  for (int k = 0; k < m.LinesDone; ++k) {
    SCOPED_TRACE(k);
    const int top = 11 + k * kStep, bottom = top + 13;
    EXPECT_NEAR(page.LeftmostInk(10, top, 320, bottom), 12, 1);
    const int ink = page.RightmostInk(10, top, 320, bottom);
    if (k + 1 < m.LinesDone)
      EXPECT_NEAR(ink, right, 2);
    else
      EXPECT_LT(ink, right - 20);  // the paragraph's last line is not stretched
  }
}

TEST_F(MemoTest, MeasuredLinesStopAtTheBottomAndVerticalAlignmentMovesText) {
  jqDocMode = 1;
  for (int align : {0, int(jqtaMiddle), int(jqtaDown)}) {
    SCOPED_TRACE(align);
    Page page(120, 120);
    TjqMemoView m;
    m.SetBounds(0, 0, 100, 100);
    m.Alignment = align;
    m.Memo.SetText(QStringLiteral("Hg"));
    m.Draw(&page.canvas);
    const int top = page.TopmostInk(0, 0, 100, 101);
    const int bottom = page.BottommostInk(0, 0, 100, 101);
    ASSERT_GE(top, 0);
    if (align == 0) {
      EXPECT_LT(top, 10);
    } else if (align == jqtaMiddle) {
      EXPECT_NEAR((top + bottom) / 2, 50, 6);
    } else {
      EXPECT_GT(bottom, 85);
    }
  }
}

TEST_F(MemoTest, VerticalTextRunsUpwardsInsideItsColumn) {
  jqDocMode = 1;
  Page page(80, 220);
  TjqMemoView m;
  m.SetBounds(10, 10, 40, 200);
  m.Alignment = jqtaVertical;
  m.Memo.SetText(QStringLiteral("Hello"));
  m.Draw(&page.canvas);
  const int w = TextWidth(QStringLiteral("Hello"));
  // Left alignment of vertical text starts at the bottom gap and runs upwards.
  const int bottom = page.BottommostInk(0, 0, 80, 220);
  const int top = page.TopmostInk(0, 0, 80, 220);
  EXPECT_NEAR(bottom, 10 + 200 - 1, 3);
  EXPECT_NEAR(bottom - top, w, 3);
  // The column: from the left gap over one font height.
  EXPECT_GE(page.LeftmostInk(0, 0, 80, 220), 12);
  EXPECT_LE(page.RightmostInk(0, 0, 80, 220), 12 + 13);
}

TEST_F(MemoTest, UnderlinesRuleEveryLine) {
  jqDocMode = 1;
  Page page(120, 80);
  TjqMemoView m;
  m.SetBounds(0, 0, 100, 50);
  m.Flags |= TjqMemoView::flUnderlines;
  m.Draw(&page.canvas);
  // 50 div 15 = 3 rules, at y = GapY + k * 15 + 13 + 2.
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const int y = 1 + k * kStep + 13 + 2;
    EXPECT_TRUE(page.Dark(50, y));
    EXPECT_FALSE(page.Dark(50, y + 2));
  }
  EXPECT_FALSE(page.Dark(50, 1 + 3 * kStep + 15));
}

TEST_F(MemoTest, AutoWidthFitsTheTextAndKeepsTheRightEdgeOfRightAlignedMemos) {
  jqDocMode = 1;
  Page page(400, 40);
  TjqMemoView m;
  m.SetBounds(100, 5, 200, 20);
  m.Flags |= TjqMemoView::flAutoWidth;
  m.Alignment = jqtaRight;
  m.Memo.SetText(QStringLiteral("abc def"));
  const int expected = TextWidth(QStringLiteral("abc def")) + 1 + 2 * 2 + 1;
  m.Draw(&page.canvas);
  EXPECT_EQ(m.Width, expected);
  EXPECT_EQ(m.Left + m.Width, 300);
  EXPECT_EQ(m.LinesDone, 1);
}

TEST_F(MemoTest, ScriptPropertiesAndMethods) {
  TjqMemoView m;
  const struct {
    const char* name;
    quint16 bit;
  } flags[] = {
      {"WordWrap", TjqMemoView::flWordWrap},     {"WordBreak", TjqMemoView::flWordBreak},
      {"AutoWidth", TjqMemoView::flAutoWidth},   {"TextOnly", TjqMemoView::flTextOnly},
      {"Suppress", TjqMemoView::flSuppress},     {"HideZeros", TjqMemoView::flHideZeros},
      {"Underlines", TjqMemoView::flUnderlines}, {"rtlreading", TjqMemoView::flRTLReading}};
  for (const auto& f : flags) {
    SCOPED_TRACE(f.name);
    m.Flags = 0;
    m.SetPropValue(QString::fromLatin1(f.name), true);
    EXPECT_EQ(m.Flags, f.bit);
    EXPECT_EQ(m.GetPropValue(QString::fromLatin1(f.name)), Variant(true));
    m.SetPropValue(QString::fromLatin1(f.name), false);
    EXPECT_EQ(m.Flags, 0);
  }
  m.SetPropValue(QStringLiteral("Font.Size"), 14);
  m.SetPropValue(QStringLiteral("font.style"), 3);
  EXPECT_EQ(m.Font.Size(), 14);
  EXPECT_EQ(m.GetPropValue(QStringLiteral("FONT.STYLE")), Variant(3));
  m.SetPropValue(QStringLiteral("Alignment"), 9);
  m.SetPropValue(QStringLiteral("LineSpacing"), 5);
  m.SetPropValue(QStringLiteral("CharSpacing"), 1);
  EXPECT_EQ(m.Alignment, 9);
  EXPECT_EQ(m.GetPropValue(QStringLiteral("LINESPACING")), Variant(5));
  EXPECT_EQ(m.GetPropValue(QStringLiteral("CharSpacing")), Variant(1));
  m.Memo.SetText(QStringLiteral("a\r\nb"));
  EXPECT_EQ(m.GetPropValue(QStringLiteral("Lines.Count")), Variant(2));
  EXPECT_TRUE(m.GetPropValue(QStringLiteral("NoSuchThing")).IsNull());

  Variant answer;
  m.DoMethod(QStringLiteral("LINES.ADD"), QStringLiteral("'c' + 'd'"), Variant(), Variant(),
             answer);
  EXPECT_EQ(m.Memo.Get(2), u"cd");
  m.DoMethod(QStringLiteral("LINES.INDEXOF"), QStringLiteral("'b'"), Variant(), Variant(), answer);
  EXPECT_EQ(answer, Variant(1));
  m.SetBounds(0, 0, 100, 10);
  m.DoMethod(QStringLiteral("CALCHEIGHT"), Variant(), Variant(), Variant(), answer);
  // Three lines of 14 points (19 pixels) with a line spacing of 5.
  EXPECT_EQ(answer, Variant(3 * (19 + 5) + 2));
}

TEST_F(MemoTest, DeclaredPropertiesInOrder) {
  TjqMemoView m;
  m.DefineProperties();
  QStringList names;
  for (const auto& p : m.PropertyList()) names << p->PropertyName;
  const QStringList own = {
      "Font.Name",     "Font.Size",   "Font.Style",  "Font.Color",  "Font",     "Alignment",
      "DisplayFormat", "Highlight",   "LineSpacing", "CharSpacing", "GapX",     "GapY",
      "Stretched",     "WordWrap",    "WordBreak",   "AutoWidth",   "TextOnly", "Suppress",
      "HideZeros",     "Lines.Count", "Underlines",  "RTLReading"};
  EXPECT_EQ(names.mid(names.size() - own.size()), own);
  EXPECT_EQ(m.FindPropRec(QStringLiteral("DisplayFormat"))->KindBits, pkEditor);
  EXPECT_EQ(m.FindPropRec(QStringLiteral("GapX"))->KindBits, pkInteger);
  EXPECT_EQ(m.FindPropRec(QStringLiteral("Font.Name"))->KindBits, 0);
}

TEST_F(MemoTest, EditFormatGivesTheFormatToTheSelectedMemos) {
  TjqMemoView m;
  m.Format = 0;
  int asked = 0;
  jqFormatEditorDialog = [&](qint32& format, QString& pattern) {
    ++asked;
    format = jqMakeFormat(fcNumber, 1, 2, ',');
    pattern = QStringLiteral("x");
    return true;
  };
  m.EditFormat();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(m.Format, jqMakeFormat(fcNumber, 1, 2, ','));
  EXPECT_EQ(m.FormatStr, u"x");
  jqFormatEditorDialog = [](qint32& format, QString&) {
    format = 7;
    return false;  // cancelled
  };
  m.EditFormat();
  EXPECT_EQ(m.Format, jqMakeFormat(fcNumber, 1, 2, ','));
  jqFormatEditorDialog = nullptr;
}

TEST_F(MemoTest, PopupMenuItems) {
  TjqMemoView m;
  m.Flags = TjqMemoView::flStretched | TjqMemoView::flSuppress;
  QMenu menu;
  m.FillPopupMenu(&menu);
  QStringList captions;
  for (QAction* a : menu.actions())
    if (!a->isSeparator()) captions << a->text();
  EXPECT_EQ(captions, (QStringList{"Формат переменной...", "Шрифт...", "Очистить содержимое",
                                   "Растягиваемый", "Перенос слов", "Перенос по слогам",
                                   "Авторазмер", "Только текст", "Скрывать повторяющиеся",
                                   "Скрывать нулевые значения", "Линии подчеркивания"}));
  const QList<QAction*> actions = menu.actions();
  auto find = [&](const char* text) {
    for (QAction* a : actions)
      if (a->text() == QString::fromUtf8(text)) return a;
    return static_cast<QAction*>(nullptr);
  };
  EXPECT_FALSE(find("Перенос по слогам")->isEnabled());  // WordWrap is off
  EXPECT_TRUE(find("Скрывать повторяющиеся")->isChecked());
  EXPECT_FALSE(find("Перенос слов")->isChecked());
}

}  // namespace
}  // namespace quarnel
