// The view base: defaults, script properties, the common record, drawing geometry, frames,
// band alignment and the writers of prepared pages and the successor XML form.
#include "engine/model/view.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <cmath>
#include <limits>

#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/model_links.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/model/view_support.h"
#include "engine/tests/model/model/test_bytes.h"
#include "engine/tests/model/model/test_views.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace quarnel {
namespace {

using test::Bytes;
using test::ExtendedView;
using test::TestView;

void Int32(QByteArray& b, qint32 v) {
  for (int i = 0; i < 4; ++i) b.append(static_cast<char>((quint32(v) >> (8 * i)) & 0xFF));
}
void Word(QByteArray& b, quint16 v) {
  b.append(static_cast<char>(v & 0xFF));
  b.append(static_cast<char>(v >> 8));
}
void Str(QByteArray& b, const QByteArray& s) {
  Word(b, quint16(s.size()));
  b.append(s);
  b.append('\0');
}

// Build state and links are engine-wide: every test starts and ends from a clean slate.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    jqModelLinks = TjqModelLinks{};
    jqCurReport = jqMasterReport = nullptr;
    jqCurPage = nullptr;
    jqCurBand = nullptr;
    jqCurView = nullptr;
    jqDocMode = 0;
    jqFirstPass = 0;
    jqStreamVersion = jqCurrentStreamVersion;
    jqCurrentDesigner = nullptr;
  }

  TjqEngineScope engine;
};

TEST_F(ViewTest, Defaults) {
  TestView v;
  EXPECT_EQ(v.Flags, 1);
  EXPECT_FLOAT_EQ(v.FrameWidth, 1.0f);
  EXPECT_EQ(v.FillColor, 0x1FFFFFFF);
  EXPECT_EQ(v.FrameColor, 0);
  EXPECT_EQ(v.FrameTyp, 0);
  EXPECT_EQ(v.GapX, 2);
  EXPECT_EQ(v.GapY, 1);
  EXPECT_TRUE(v.Visible);
  EXPECT_EQ(v.TypeCode, 10);
  EXPECT_EQ(v.Format, 512 + ',');
  EXPECT_DOUBLE_EQ(v.ScaleX, 1.0);
  EXPECT_EQ(v.BandAlign, 0);
  EXPECT_TRUE(v.Memo.Count() == 0 && v.Script.Count() == 0 && v.ExpandedMemo.Count() == 0);
}

TEST_F(ViewTest, ScriptProperties) {
  TestView v;
  v.Flags = 5;
  EXPECT_EQ(v.GetPropValue(QStringLiteral("STRETCHED")), Variant(true));
  v.SetPropValue(QStringLiteral("stretched"), false);
  EXPECT_EQ(v.Flags, 4);
  v.SetPropValue(QStringLiteral("Left"), 12);
  v.SetPropValue(QStringLiteral("FRAMEWIDTH"), 1.5);
  v.SetPropValue(QStringLiteral("memo"), QStringLiteral("a\r\nb"));
  EXPECT_EQ(v.Left, 12);
  EXPECT_FLOAT_EQ(v.FrameWidth, 1.5f);
  EXPECT_EQ(v.GetPropValue(QStringLiteral("MEMO")), Variant("a\r\nb"));
  EXPECT_EQ(v.GetPropValue(QStringLiteral("Memo.Count")), Variant(2));
  EXPECT_EQ(v.GetPropValue(QStringLiteral("DATAFIELD")), Variant("a"));
  v.SetPropValue(QStringLiteral("DataField"), QStringLiteral("[Orders.\"Sum\"]"));
  EXPECT_EQ(v.Memo.ToStringList(), QStringList{"[Orders.\"Sum\"]"});
  v.Memo.Clear();
  EXPECT_EQ(v.GetPropValue(QStringLiteral("DATAFIELD")), Variant(""));
  EXPECT_TRUE(v.GetPropValue(QStringLiteral("RESTRICTIONS")).IsNull());
  EXPECT_TRUE(v.GetPropValue(QStringLiteral("UNKNOWN")).IsNull());

  Variant answer;
  v.DoMethod(QStringLiteral("HIDE"), Variant(), Variant(), Variant(), answer);
  EXPECT_EQ(v.GetPropValue(QStringLiteral("VISIBLE")), Variant(false));
  v.DoMethod(QStringLiteral("SHOW"), Variant(), Variant(), Variant(), answer);
  EXPECT_TRUE(v.Visible);
  v.DoMethod(QStringLiteral("MEMO.ADD"), QStringLiteral("'x' + 'y'"), Variant(), Variant(), answer);
  EXPECT_EQ(v.Memo.ToStringList(), QStringList{"xy"});
  v.DoMethod(QStringLiteral("NOTHING"), Variant(), Variant(), Variant(), answer);
  EXPECT_TRUE(answer.IsNull());

  EXPECT_THROW(v.SetPropValue(QStringLiteral("WIDTH"), QStringLiteral("wide")), EVariantError);
}

TEST_F(ViewTest, DeclaredProperties) {
  TestView v;
  v.DefineProperties();
  v.DefineProperties();
  QStringList names;
  for (const auto& p : v.PropertyList()) names << p->PropertyName;
  EXPECT_EQ(names, (QStringList{"Name", "Left", "Top", "Width", "Height", "Flags", "FrameTyp",
                                "FrameWidth", "FrameColor", "FrameStyle", "FillColor", "Tag",
                                "BandAlign", "Visible", "Memo", "Memo.Count", "Restrictions"}));
  EXPECT_EQ(v.FindPropRec(QStringLiteral("Name"))->KindBits, 257);
  EXPECT_EQ(v.FindPropRec(QStringLiteral("FrameWidth"))->KindBits, 132);
  EXPECT_EQ(v.FindPropRec(QStringLiteral("Tag"))->KindBits, 320);
  EXPECT_EQ(v.FindPropRec(QStringLiteral("Restrictions"))->KindBits, 64);
  const TjqPropRec* align = v.FindPropRec(QStringLiteral("BandAlign"));
  EXPECT_EQ(align->ChoiceNames->Count(), 8);
  EXPECT_EQ(align->ChoiceValues[7], Variant(7));
  EXPECT_EQ(v.FindPropRec(QStringLiteral("FrameStyle"))->ChoiceNames->Get(5), u"psDouble");
}

class TjqBandView : public TestView {
  QUARNEL_OBJECT(TjqBandView, TestView)
};
class TjqSubReportView : public TestView {
  QUARNEL_OBJECT(TjqSubReportView, TestView)
};

TEST_F(ViewTest, BandsDeclareNoFrameProperties) {
  TjqBandView band;
  band.DefineProperties();
  EXPECT_EQ(band.PropertyList().size(), 10u);
  EXPECT_EQ(band.FindPropRec(QStringLiteral("FillColor")), nullptr);
}

TEST_F(ViewTest, FrameWidthStorage) {
  struct Row {
    float width;
    qint32 stored;
    float back;
  };
  const Row rows[] = {
      {1.5f, 1500, 1.5f},   {3.0f, 3, 3.0f},       {12.0f, 12000, 12.0f}, {10.0f, 10, 10.0f},
      {0.0f, 0, 0.0f},      {0.25f, 250, 0.25f},   {0.005f, 0, 0.0f},     {0.008f, 11, 0.011f},
      {0.011f, 11, 0.011f}, {10.5f, 10500, 10.5f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.width);
    EXPECT_EQ(TjqView::FrameWidthToStored(row.width), row.stored);
    EXPECT_FLOAT_EQ(TjqView::StoredToFrameWidth(row.stored), row.back);
  }
}

// A view with every common field set, and its record as the current writer lays it out.
struct RecordCase {
  TestView view;
  QByteArray bytes;

  RecordCase() {
    view.Name = QStringLiteral("Memo1");
    view.SubVersion = 3;
    view.SetBounds(10, 20, 100, 40);
    view.Flags = 0x21;
    view.FrameTyp = 15;
    view.FrameWidth = 1.5f;
    view.FrameColor = 0x0000FF;
    view.FrameStyle = 5;
    view.FillColor = 0x00FFFF;
    view.Format = 0x01020200 + ',';
    view.FormatStr = QStringLiteral("#,##0");
    view.Memo.SetText(QStringLiteral("[A]\r\nB"));
    view.Script.SetText(QStringLiteral("Visible := True"));
    view.Visible = false;
    view.Restrictions = 0x41;
    view.Tag = QStringLiteral("t");
    view.GapX = 3;
    view.GapY = 4;
    view.BandAlign = 7;

    Str(bytes, "Memo1");
    bytes += Bytes({2, 3});
    Int32(bytes, 10);
    Int32(bytes, 20);
    Int32(bytes, 100);
    Int32(bytes, 40);
    Word(bytes, 0x21);
    Word(bytes, 15);
    Int32(bytes, 1500);
    Int32(bytes, 0x0000FF);
    Word(bytes, 5);
    Int32(bytes, 0x00FFFF);
    Int32(bytes, 0x01020200 + ',');
    Str(bytes, "#,##0");
    bytes += Bytes({2, 0, 3, 0, '[', 'A', ']', 13, 1, 0, 'B', 0});
    bytes += Bytes({1, 0, 15, 0});
    bytes += "Visible := True";
    bytes += Bytes({0});
    Word(bytes, 0);  // not visible
    Word(bytes, 0x41);
    Str(bytes, "t");
    Int32(bytes, 3);
    Int32(bytes, 4);
    bytes += Bytes({7});
  }
};

TEST_F(ViewTest, CommonRecordBytesAndRoundTrip) {
  RecordCase c;
  TMemoryStream s;
  c.view.SaveToStream(s);
  EXPECT_EQ(s.Bytes(), c.bytes);

  s.SetPosition(0);
  TestView back;
  back.LoadFromStream(s);
  EXPECT_EQ(s.Position(), s.Size());
  TMemoryStream again;
  back.SaveToStream(again);
  EXPECT_EQ(again.Bytes(), c.bytes);
  EXPECT_EQ(back.Name, u"Memo1");
  EXPECT_EQ(back.StreamVersion, 2);
  EXPECT_EQ(back.SubVersion, 3);
  EXPECT_FLOAT_EQ(back.FrameWidth, 1.5f);
  EXPECT_EQ(back.Script.ToStringList(), QStringList{"Visible := True"});
  EXPECT_FALSE(back.Visible);
  EXPECT_EQ(back.BandAlign, 7);
}

TEST_F(ViewTest, PreparedRecordCarriesTheExpandedMemo) {
  TestView v;
  v.Name = QStringLiteral("M");
  v.Memo.SetText(QStringLiteral("[Total]"));
  v.ExpandedMemo.SetText(QStringLiteral("42"));
  v.Script.SetText(QStringLiteral("x := 1"));
  v.PreparedMode = 1;
  TMemoryStream s;
  v.SaveToStream(s);
  QByteArray expected;
  Str(expected, "M");
  expected += Bytes({2, 0});
  for (qint32 x : {0, 0, 0, 0}) Int32(expected, x);
  Word(expected, 1);
  Word(expected, 0);
  Int32(expected, 1);
  Int32(expected, 0);
  Word(expected, 0);
  Int32(expected, 0x1FFFFFFF);
  expected += Bytes({1, 0, 2, 0, '4', '2', 0});
  Word(expected, 0);
  Str(expected, "");
  Int32(expected, 2);
  Int32(expected, 1);
  expected += Bytes({0});
  EXPECT_EQ(s.Bytes(), expected);

  s.SetPosition(0);
  TestView back;
  back.PreparedMode = 1;
  back.LoadFromStream(s);
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(back.Memo.ToStringList(), QStringList{"42"});
  EXPECT_EQ(back.Script.Count(), 0);
}

TEST_F(ViewTest, OlderRecords) {
  // Version 22: no name, old strings, no script, no restrictions, no alignment.
  QByteArray v22;
  for (qint32 x : {5, 6, 7, 8}) Int32(v22, x);
  Word(v22, 1);
  Word(v22, 4);
  Int32(v22, 2);
  Int32(v22, 0);
  Word(v22, 0);
  Int32(v22, 0xFFFFFF);
  Int32(v22, 556);
  v22 += "fmt";
  v22 += Bytes({0, 'L', '1', 13, 'L', '2', 0});
  {
    jqStreamVersion = 22;
    TestView view;
    TBytesStream s(v22);
    view.LoadFromStream(s);
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_EQ(view.Name, u"Test1");  // no name stored: the first free one
    EXPECT_EQ(view.Width, 7);
    EXPECT_FLOAT_EQ(view.FrameWidth, 2.0f);
    EXPECT_EQ(view.FormatStr, u"fmt");
    EXPECT_EQ(view.Memo.ToStringList(), (QStringList{"L1", "L2"}));
    EXPECT_EQ(view.StreamVersion, 0);
    EXPECT_EQ(view.GapX, 2);
  }
  // Version 23: a name, counted strings, script and visibility, still no restrictions.
  QByteArray v23;
  Str(v23, "Old");
  for (qint32 x : {1, 2, 3, 4}) Int32(v23, x);
  Word(v23, 0);
  Word(v23, 0);
  Int32(v23, 12000);
  Int32(v23, 0);
  Word(v23, 0);
  Int32(v23, 0);
  Int32(v23, 556);
  Str(v23, "");
  v23 += Bytes({0, 0, 0});
  v23 += Bytes({0, 0, 0});
  Word(v23, 0xFFFF);
  {
    jqStreamVersion = 23;
    TestView view;
    TBytesStream s(v23);
    view.LoadFromStream(s);
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_EQ(view.Name, u"Old");
    EXPECT_FLOAT_EQ(view.FrameWidth, 12.0f);
    EXPECT_TRUE(view.Visible);
    EXPECT_EQ(view.Restrictions, 0);
  }
  // Version 24 with common-record version 1: restrictions, tag and gaps, no alignment byte.
  QByteArray v24;
  Str(v24, "V24");
  v24 += Bytes({1, 0});
  for (qint32 x : {1, 2, 3, 4}) Int32(v24, x);
  Word(v24, 0);
  Word(v24, 0);
  Int32(v24, 1);
  Int32(v24, 0);
  Word(v24, 0);
  Int32(v24, 0);
  Int32(v24, 556);
  Str(v24, "");
  v24 += Bytes({0, 0, 0, 0, 0, 0});
  Word(v24, 0);
  Word(v24, 8);
  Str(v24, "tag");
  Int32(v24, 5);
  Int32(v24, 6);
  v24 += Bytes({'!'});
  {
    jqStreamVersion = 24;
    TestView view;
    view.BandAlign = 3;
    TBytesStream s(v24);
    view.LoadFromStream(s);
    EXPECT_EQ(jqReadByte(s), '!');
    EXPECT_EQ(view.Restrictions, 8);
    EXPECT_EQ(view.Tag, u"tag");
    EXPECT_EQ(view.GapY, 6);
    EXPECT_EQ(view.BandAlign, 3);
  }
}

TEST_F(ViewTest, TruncatedOrCorruptRecordsRaiseReadErrors) {
  RecordCase c;
  for (int cut = 0; cut < c.bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    TBytesStream s(c.bytes.left(cut));
    TestView v;
    EXPECT_THROW(v.LoadFromStream(s), EReadError);
  }
  // A memo whose length runs past the end.
  QByteArray bad = c.bytes;
  const int memoAt = c.bytes.indexOf("[A]") - 4;
  bad[memoAt + 2] = char(0xFF);
  bad[memoAt + 3] = char(0xFF);
  TBytesStream s(bad);
  TestView v;
  EXPECT_THROW(v.LoadFromStream(s), EReadError);
}

TEST_F(ViewTest, SubclassRecordFollowsTheCommonOne) {
  ExtendedView v;
  v.Name = QStringLiteral("E");
  v.Extra = 77;
  ExtendedView copy;
  copy.Assign(v);
  EXPECT_EQ(copy.Extra, 77);
  EXPECT_EQ(copy.Name, u"E");
  EXPECT_EQ(copy.PreparedMode, 0);
}

TEST_F(ViewTest, AssignCopiesEverythingAndKeepsTheStreamVersion) {
  RecordCase c;
  c.view.Selected = 1;
  c.view.PreparedMode = 1;
  c.view.Memo.SetText(QStringLiteral("Любой текст 日本"));  // in memory nothing is lost
  jqStreamVersion = 22;
  TestView copy;
  copy.Assign(c.view);
  EXPECT_EQ(jqStreamVersion, 22);
  EXPECT_EQ(c.view.PreparedMode, 0);
  EXPECT_EQ(copy.Selected, 1);
  EXPECT_EQ(copy.Memo.ToStringList(), c.view.Memo.ToStringList());
  EXPECT_EQ(copy.FormatStr, c.view.FormatStr);
  EXPECT_EQ(copy.Tag, u"t");
  EXPECT_EQ(copy.Left, 10);
}

TEST_F(ViewTest, UniqueNamesSkipNamesInUse) {
  TestView used1, used2, v;
  used1.Name = QStringLiteral("Test1");
  used2.Name = QStringLiteral("test2");
  v.Name = QStringLiteral("Test3");
  jqCurReport = reinterpret_cast<TjqReport*>(&used1);
  jqModelLinks.ReportObjects = [&](TjqReport*) {
    return std::vector<TjqView*>{&used1, &used2, &v};
  };
  // Its own present name does not count against it.
  v.CreateUniqueName();
  EXPECT_EQ(v.Name, u"Test3");

  // Many objects named from one index: numbers go on past every name in use.
  TjqObjectNames names;
  EXPECT_TRUE(names.Taken(QStringLiteral("TEST2")));
  std::vector<TestView> more(12000);
  for (TestView& m : more) names.Name(m);
  EXPECT_EQ(more.front().Name, u"Test4");
  EXPECT_EQ(more.back().Name, u"Test12003");
  names.Add(QStringLiteral("Test12005"));
  TestView next;
  names.Name(next);
  EXPECT_EQ(next.Name, u"Test12004");
  names.Name(next);
  EXPECT_EQ(next.Name, u"Test12006");
}

// At scale 1 the place stays and only the frame's halves are rounded, halves to even: the
// drawing area and gaps of a 100 x 30 object at (10, 20) for frame widths and lines.
TEST_F(ViewTest, BeginDrawAtScaleOneRoundsOnlyTheFrame) {
  jqDocMode = 1;
  const struct {
    const char* name;
    float width;
    int frames;
    TRect area;
    int gapX, gapY;
  } rows[] = {
      {"no width", 0, frAll, TRect(10, 20, 111, 51), 2, 1},
      {"one pixel", 1, frAll, TRect(10, 20, 111, 51), 2, 1},
      {"two", 2, frAll, TRect(10, 20, 110, 50), 3, 1},
      {"two and a half", 2.5f, frAll, TRect(11, 21, 110, 50), 3, 1},
      {"three", 3, frAll, TRect(11, 21, 109, 49), 4, 2},
      {"five: halves to even", 5, frAll, TRect(12, 22, 109, 49), 4, 2},
      {"left and top only", 3, frLeft | frTop, TRect(11, 21, 111, 51), 4, 2},
      {"right and bottom only", 3, frRight | frBottom, TRect(10, 20, 109, 49), 4, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TestView v;
    v.SetBounds(10, 20, 100, 30);
    v.FrameWidth = row.width;
    v.FrameTyp = row.frames;
    v.BeginDraw();
    EXPECT_EQ(v.DrawArea, row.area);
    EXPECT_EQ(v.GapX, row.gapX);
    EXPECT_EQ(v.GapY, row.gapY);
    EXPECT_EQ(v.Left, 10);
    EXPECT_EQ(v.Width, 100);
    EXPECT_FLOAT_EQ(v.FrameWidth, row.width);
    v.EndDraw();
    EXPECT_EQ(v.GapX, 2);
  }
}

TEST_F(ViewTest, BeginDrawScalesAndEndDrawRestores) {
  TestView v;
  v.SetBounds(10, 10, 100, 20);
  jqDocMode = 1;
  v.ScaleX = v.ScaleY = 2;
  v.BeginDraw();
  EXPECT_EQ(v.Left, 20);
  EXPECT_EQ(v.Top, 20);
  EXPECT_EQ(v.Width, 200);
  EXPECT_EQ(v.Height, 40);
  EXPECT_EQ(v.GapX, 5);
  EXPECT_EQ(v.GapY, 2);
  EXPECT_FLOAT_EQ(v.FrameWidth, 2.0f);
  EXPECT_EQ(v.DrawArea, TRect(20, 20, 221, 61));
  v.EndDraw();
  EXPECT_EQ(v.Left, 10);
  EXPECT_EQ(v.Width, 100);
  EXPECT_EQ(v.GapX, 2);
  EXPECT_EQ(v.GapY, 1);
  EXPECT_FLOAT_EQ(v.FrameWidth, 1.0f);

  // Offsets, rounding halves to even, and frame lines pulling the area in.
  v.ScaleX = v.ScaleY = 1.5;
  v.OffsetX = 7;
  v.OffsetY = -3;
  v.SetBounds(5, 3, 11, 9);
  v.FrameTyp = frAll;
  v.FrameWidth = 3;
  v.BeginDraw();
  EXPECT_EQ(v.Left, 8 + 7);  // 7.5 -> 8
  EXPECT_EQ(v.Top, 4 - 3);   // 4.5 -> 4
  EXPECT_EQ(v.Width, 16);    // 16.5 -> 16
  EXPECT_EQ(v.Height, 14);   // 13.5 -> 14
  // a = b = Round(2.25) = 2; e = f = Round(1.75) = 2; r = Round(24 + 7) = 31; s = Round(18 - 3)
  EXPECT_EQ(v.DrawArea, TRect(15 + 2, 1 + 2, 31 - 2 + 1, 15 - 2 + 1));
  EXPECT_EQ(v.GapX, 2 + 3);
  EXPECT_EQ(v.GapY, 2 + 1);
  v.EndDraw();

  // While designing the scale is forced to 1.
  jqDocMode = 0;
  v.BeginDraw();
  EXPECT_EQ(v.Left, 5);
  EXPECT_DOUBLE_EQ(v.ScaleX, 1.0);
  EXPECT_EQ(v.OffsetX, 0);
  v.EndDraw();
}

// A white 64 x 64 image with a canvas, and the colour at a point.
struct Surface {
  QImage image{64, 64, QImage::Format_RGB32};
  std::unique_ptr<TImageCanvas> canvas;
  Surface() {
    image.fill(Qt::white);
    canvas = std::make_unique<TImageCanvas>(&image);
  }
  TColor At(int x, int y) { return canvas->Pixels(x, y); }
};

TEST_F(ViewTest, BackgroundAndSolidFrame) {
  jqDocMode = 1;
  TestView v;
  v.SetBounds(10, 10, 20, 10);
  v.FillColor = clRed;
  v.FrameTyp = frAll;
  v.FrameColor = clBlue;
  Surface s;
  v.Draw(s.canvas.get());
  EXPECT_EQ(s.At(15, 15), clRed);
  EXPECT_EQ(s.At(10, 15), clBlue);  // left line
  EXPECT_EQ(s.At(30, 15), clBlue);  // right line at the right edge
  EXPECT_EQ(s.At(15, 10), clBlue);  // top
  EXPECT_EQ(s.At(15, 20), clBlue);  // bottom
  EXPECT_EQ(s.At(31, 15), clWhite);
  EXPECT_EQ(s.At(15, 21), clWhite);

  // A transparent view without frame draws nothing outside the designer.
  TestView clear;
  clear.SetBounds(40, 40, 10, 10);
  clear.FrameTyp = 0;
  clear.Draw(s.canvas.get());
  EXPECT_EQ(s.At(45, 45), clWhite);

  // The first pass of a two-pass build draws neither.
  jqFirstPass = 1;
  TestView hidden;
  hidden.SetBounds(40, 40, 10, 10);
  hidden.FillColor = clGreen;
  hidden.FrameTyp = frAll;
  hidden.Draw(s.canvas.get());
  EXPECT_EQ(s.At(45, 45), clWhite);
  EXPECT_EQ(s.At(40, 45), clWhite);
}

TEST_F(ViewTest, DoubleAndStyledFrames) {
  jqDocMode = 1;
  {
    TestView v;
    v.SetBounds(10, 10, 30, 30);
    v.FrameTyp = frLeft;
    v.FrameStyle = jqpsDouble;
    v.FrameWidth = 2;
    v.FrameColor = clBlack;
    v.FillColor = clYellow;
    Surface s;
    v.Draw(s.canvas.get());
    // Lines at x - 2 and x + 2 in the frame colour, the fill colour at x itself.
    EXPECT_EQ(s.At(8, 20), clBlack);
    EXPECT_EQ(s.At(10, 20), clYellow);
    EXPECT_EQ(s.At(12, 20), clBlack);
  }
  {
    TestView v;
    v.SetBounds(10, 10, 40, 30);
    v.FrameTyp = frTop;
    v.FrameStyle = jqpsDash;
    v.FrameWidth = 3;
    v.FrameColor = clBlack;
    v.FillColor = clWhite;
    Surface s;
    v.Draw(s.canvas.get());
    // Three parallel one-pixel dashed lines from y - 1 to y + 1, starting with a dash.
    EXPECT_EQ(s.At(10, 9), clBlack);
    EXPECT_EQ(s.At(10, 10), clBlack);
    EXPECT_EQ(s.At(10, 11), clBlack);
    EXPECT_EQ(s.At(10, 12), clWhite);
    int dark = 0;
    for (int x = 10; x < 50; ++x) dark += s.At(x, 10) == clBlack;
    EXPECT_GT(dark, 5);
    EXPECT_LT(dark, 40);
  }
}

TEST_F(ViewTest, DesignTimeDrawingShowsWhiteAndCornerMarks) {
  jqDocMode = 0;
  TestView v;
  v.SetBounds(10, 10, 20, 20);
  Surface s;
  s.image.fill(Qt::gray);
  v.Draw(s.canvas.get());
  EXPECT_EQ(s.At(20, 20), clWhite);  // a transparent view shows white
  EXPECT_EQ(s.At(10, 10), clBlack);  // corner mark
  EXPECT_EQ(s.At(30, 30), clBlack);
  EXPECT_EQ(s.At(20, 10), clWhite);  // no frame line between the marks
}

TEST_F(ViewTest, ClipRegion) {
  TestView v;
  v.SetBounds(10, 20, 30, 40);
  EXPECT_EQ(v.GetClipRgn(false).Box(), TRect(10, 20, 41, 61));
  EXPECT_EQ(v.GetClipRgn(true).Box(), TRect(0, 10, 51, 71));
  v.FrameTyp = frAll;
  v.FrameWidth = 4;
  EXPECT_EQ(v.GetClipRgn(false).Box(), TRect(8, 18, 43, 63));  // out 2, in Round(1.5) = 2
  v.FrameStyle = jqpsDouble;
  EXPECT_EQ(v.GetClipRgn(false).Box(), TRect(4, 14, 47, 67));  // out 6, in Round(5.5) = 6
}

// A design page stand-in: its objects and printable limits, reached through the links.
struct FakePage {
  std::vector<TjqView*> objects;
  int left = 20, right = 520;
  void Install() {
    jqModelLinks.PageObjects = [this](TjqPage*) { return objects; };
    jqModelLinks.PageLimits = [this](TjqPage*, int& l, int& r) {
      l = left;
      r = right;
    };
  }
  TjqPage* Page() { return reinterpret_cast<TjqPage*>(this); }
};

// A designer stand-in that records the protocol calls.
class FakeDesigner : public TjqReportDesigner {
 public:
  FakeDesigner() : TjqReportDesigner(true) {}
  bool IsModified() override { return false; }
  void SetModified(bool) override {}
  void BeforeObjectsChange() override { calls << "before"; }
  void AfterObjectsChange() override { calls << "after"; }
  void RepaintPage() override {}
  void SelectObjectByName(const QString&) override {}
  QString PickDBField() override { return {}; }
  QString PickExpression() override { return {}; }
  QStringList calls;
};

TEST_F(ViewTest, BandAlignmentOnARow) {
  FakePage page;
  page.Install();
  FakeDesigner designer;
  designer.EditedPage = page.Page();
  jqCurrentDesigner = &designer;

  TestView a, b, c, r1, band;
  a.SetBounds(100, 50, 40, 10);
  b.SetBounds(300, 50, 30, 10);
  c.SetBounds(200, 80, 30, 10);  // another row
  r1.SetBounds(400, 50, 50, 10);
  a.BandAlign = b.BandAlign = c.BandAlign = baLeft;
  r1.BandAlign = baRight;
  band.TypeCode = otBand;
  band.SetBounds(0, 40, 600, 60);
  page.objects = {&band, &a, &b, &c, &r1};

  Surface s;
  a.PrepareDraw(s.canvas.get());
  EXPECT_EQ(a.Left, 20);  // no left neighbour: the left limit
  b.PrepareDraw(s.canvas.get());
  EXPECT_EQ(b.Left, 60);  // right after a
  EXPECT_EQ(jqCurView, &b);
  EXPECT_EQ(b.Canvas, s.canvas.get());
  c.PrepareDraw(s.canvas.get());
  EXPECT_EQ(c.Left, 20);
  r1.PrepareDraw(s.canvas.get());
  EXPECT_EQ(r1.Left, 470);  // R - Width

  TestView rest;
  rest.SetBounds(150, 50, 5, 10);
  rest.BandAlign = baRest;
  page.objects.push_back(&rest);
  rest.PrepareDraw(s.canvas.get());
  EXPECT_EQ(rest.Left, 90);         // after b, the nearest left neighbour (60 + 30)
  EXPECT_EQ(rest.Width, 470 - 90);  // up to r1

  TestView centre;
  centre.SetBounds(0, 0, 100, 10);
  centre.BandAlign = baCenter;
  centre.PrepareDraw(s.canvas.get());
  EXPECT_EQ(centre.Left, 20 + (500 - 100) / 2);

  TestView bottom;
  bottom.SetBounds(10, 60, 10, 15);
  bottom.BandAlign = baBottom;
  bottom.PrepareDraw(s.canvas.get());
  EXPECT_EQ(bottom.Top, 40 + 60 - 15);
  TestView top;
  top.SetBounds(10, 60, 10, 15);
  top.BandAlign = baTop;
  top.PrepareDraw(s.canvas.get());
  EXPECT_EQ(top.Top, 40);

  TestView wide;
  wide.SetBounds(10, 60, 10, 15);
  wide.BandAlign = baWidth;
  wide.PrepareDraw(s.canvas.get());
  EXPECT_EQ(wide.Left, 20);
  EXPECT_EQ(wide.Width, 500);
  band.FrameTyp = btCrossData;  // a cross band gives its own column
  band.SetBounds(5, 40, 33, 60);
  wide.PrepareDraw(s.canvas.get());
  EXPECT_EQ(wide.Left, 5);
  EXPECT_EQ(wide.Width, 33);
}

TEST_F(ViewTest, BandAlignmentNeverGivesANegativeWidth) {
  FakePage page;
  page.Install();
  jqDocMode = 1;
  jqCurPage = page.Page();
  TestView left, rest;
  left.SetBounds(0, 0, 600, 10);
  left.BandAlign = baLeft;
  rest.SetBounds(10, 0, 10, 10);
  rest.BandAlign = baRest;
  page.objects = {&left, &rest};
  rest.PrepareDraw(nullptr);
  EXPECT_EQ(rest.Left, 600);
  EXPECT_EQ(rest.Width, 0);

  page.right = page.left;  // no room at all
  TestView wide;
  wide.BandAlign = baWidth;
  wide.PrepareDraw(nullptr);
  EXPECT_EQ(wide.Width, 0);
}

TEST_F(ViewTest, NoPageNoAlignment) {
  TestView v;
  v.SetBounds(7, 8, 9, 10);
  v.BandAlign = baCenter;
  v.PrepareDraw(nullptr);
  EXPECT_EQ(v.Left, 7);
}

TEST_F(ViewTest, StreamOutWritesTypeClassAndRecord) {
  TestView v;
  v.Name = QStringLiteral("T1");
  v.Memo.SetText(QStringLiteral("Sum: [X]"));
  v.Tag = QStringLiteral("id [Y]");
  jqDocMode = 1;
  QStringList seen;
  jqCurReport = reinterpret_cast<TjqReport*>(&v);
  jqModelLinks.DoBeforePrint = [&](TjqReport*, TStrings& lines, TjqView* view) {
    seen << lines.Get(0);
    EXPECT_EQ(view, &v);
    lines.Put(0, QStringLiteral("Sum: 5"));
  };
  jqModelLinks.EvaluateBracket = [](TjqReport*, const QString& inner) {
    return QStringLiteral("<") + inner + u'>';
  };
  TMemoryStream s;
  v.PreparedMode = 1;
  v.StreamOut(s);
  EXPECT_EQ(seen, QStringList{"Sum: [X]"});
  EXPECT_EQ(v.Tag, u"id [Y]");  // put back after writing

  s.SetPosition(0);
  EXPECT_EQ(jqReadByte(s), otAddIn);
  EXPECT_EQ(jqReadString(s), u"TestView");
  TestView back;
  back.PreparedMode = 1;
  back.LoadFromStream(s);
  EXPECT_EQ(back.Memo.ToStringList(), QStringList{"Sum: 5"});
  EXPECT_EQ(back.Tag, u"id <Y>");
}

TEST_F(ViewTest, InvisibleViewsWriteNothing) {
  TestView v;
  v.Visible = false;
  TMemoryStream s;
  v.StreamOut(s);
  EXPECT_EQ(s.Size(), 0);
  // The script runs first and may show the view.
  v.Script.SetText(QStringLiteral("Visible := True"));
  TMemoryStream s2;
  v.StreamOut(s2);
  EXPECT_GT(s2.Size(), 0);
  EXPECT_TRUE(v.Visible);
}

TEST_F(ViewTest, StreamOutAlignsAgainstTheCurrentBand) {
  TestView v;
  v.SetBounds(0, 500, 10, 20);
  v.BandAlign = baBottom;
  jqDocMode = 1;
  jqCurBand = reinterpret_cast<TjqBand*>(&v);
  jqModelLinks.BandTop = [](TjqBand*) { return 100; };
  jqModelLinks.BandOutputHeight = [](TjqBand*) { return 30; };
  jqModelLinks.BandType = [](TjqBand*) { return int(btCrossData); };
  jqModelLinks.BandWidth = [](TjqBand*) { return 77; };
  TMemoryStream s;
  v.StreamOut(s);
  EXPECT_EQ(v.Top, 110);
  v.BandAlign = baTop;
  v.StreamOut(s);
  EXPECT_EQ(v.Top, 100);
  v.BandAlign = baWidth;
  v.StreamOut(s);
  EXPECT_EQ(v.Width, 77);
}

TEST_F(ViewTest, ExpandVariablesDoesNotSearchInsertedText) {
  TestView v;
  jqCurReport = reinterpret_cast<TjqReport*>(&v);
  int calls = 0;
  jqModelLinks.EvaluateBracket = [&](TjqReport*, const QString& inner) {
    ++calls;
    return inner == u"A" ? QStringLiteral("[B]") : QStringLiteral("v");
  };
  QString text = QStringLiteral("x[A]y[C [1]]z");
  v.ExpandVariables(text);
  EXPECT_EQ(text, u"x[B]yvz");
  EXPECT_EQ(calls, 2);
}

// Texts are split once and kept per view: a text that changes, comes back or is one of many
// is expanded as itself every time, with its groups evaluated afresh, left to right.
TEST_F(ViewTest, ExpandVariablesFollowsChangingTexts) {
  TestView v;
  jqCurReport = reinterpret_cast<TjqReport*>(&v);
  int row = 0;
  QStringList asked;
  jqModelLinks.EvaluateBracket = [&](TjqReport*, const QString& inner) {
    asked << inner;
    return inner + QString::number(row);
  };
  const struct {
    const char* text;
    const char* expanded;  // at row 7
  } cases[] = {
      {"[A]", "A7"},
      {"a[A]b[B]c", "aA7bB7c"},
      {"no groups", "no groups"},
      {"[A][B]", "A7B7"},
      {"x['a]b']y", "x'a]b'7y"},
      {"[A [B] C]z", "A [B] C7z"},
      {"tail [open", "tail ope7"},
      {"[]", "7"},
      {"", ""},
      {"[A] и [Б]", "A7 и Б7"},
      {"edge]", "edge]"},
  };
  // Every case twice in a row, then all of them again: more texts than a view keeps.
  for (int round = 0; round < 2; ++round)
    for (const auto& c : cases)
      for (int again = 0; again < 2; ++again) {
        SCOPED_TRACE(c.text);
        row = 7;
        asked.clear();
        QString text = QString::fromUtf8(c.text);
        v.ExpandVariables(text);
        EXPECT_EQ(text, QString::fromUtf8(c.expanded));
        row = 8;
        text = QString::fromUtf8(c.text);
        v.ExpandVariables(text);
        EXPECT_EQ(text, QString::fromUtf8(c.expanded).replace(u'7', u'8'));
      }
  // Groups are evaluated in order, once each.
  asked.clear();
  QString text = QStringLiteral("[C]-[A]-[B]");
  v.ExpandVariables(text);
  EXPECT_EQ(asked, (QStringList{"C", "A", "B"}));
}

TEST_F(ViewTest, XmlElementStart) {
  RecordCase c;
  c.view.Memo.SetText(QStringLiteral("a<b\r\nc"));
  TMemoryStream s;
  c.view.WriteXMLElement(s);
  EXPECT_EQ(QString::fromUtf8(s.Bytes()).toStdString(),
            "<TestView Name=\"Memo1\" Left=\"10\" Top=\"20\" Width=\"100\" Height=\"40\" "
            "Color=\"65535\" Visible=\"False\" Frame.Typ=\"15\" Frame.Width=\"1.5\" "
            "Frame.Color=\"255\" Frame.Style=\"5\" GapX=\"3\" GapY=\"4\" TagStr=\"t\" "
            "Memo.text=\"a&#60;b&#13;&#10;c\" Align=\"4\" OnBeforePrint=\"Memo1OnBeforePrint\" "
            "OnClick=\"Memo1OnBeforePrint\" OnActivate=\"Memo1OnBeforePrint\" "
            "Restrictions=\"9\"");

  TestView plain;
  plain.FrameTyp = frRight | frBottom;
  plain.BandAlign = baTop;
  TMemoryStream p;
  plain.WriteXMLElement(p);
  const QString xml = QString::fromUtf8(p.Bytes());
  EXPECT_TRUE(xml.contains(u" Frame.Typ=\"10\""));
  EXPECT_TRUE(xml.contains(u" Align=\"0\""));
  EXPECT_FALSE(xml.contains(u"Visible"));
  EXPECT_FALSE(xml.contains(u"OnBeforePrint"));
  EXPECT_TRUE(xml.endsWith(u" Restrictions=\"0\""));

  TjqBandView band;
  TjqSubReportView sub;
  TMemoryStream b, r;
  band.WriteXMLElement(b);
  sub.WriteXMLElement(r);
  EXPECT_TRUE(QString::fromUtf8(b.Bytes()).startsWith(u"<TjqxBandView Name="));
  EXPECT_TRUE(QString::fromUtf8(r.Bytes()).startsWith(u"<TjqxSubreport Name="));
}

TEST_F(ViewTest, StretchedMenuItemChangesTheSelection) {
  FakePage page;
  page.Install();
  FakeDesigner designer;
  designer.EditedPage = page.Page();
  jqCurrentDesigner = &designer;
  TestView a, b, locked, other;
  a.Selected = b.Selected = locked.Selected = 1;
  b.Flags = 0;
  locked.Flags = 0;
  locked.Restrictions = jqrDontModify;
  other.Flags = 0;
  page.objects = {&a, &b, &locked, &other};

  QMenu menu;
  b.FillPopupMenu(&menu);
  const auto actions = menu.actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_TRUE(actions[0]->isSeparator());
  EXPECT_EQ(actions[1]->text(), jqLoadStr(55190));
  EXPECT_EQ(actions[1]->text(), u"Растягиваемый");
  EXPECT_FALSE(actions[1]->isChecked());
  actions[1]->trigger();
  EXPECT_EQ(designer.calls, (QStringList{"before", "after"}));
  EXPECT_EQ(a.Flags & 1, 1);
  EXPECT_EQ(b.Flags & 1, 1);
  EXPECT_EQ(locked.Flags & 1, 0);
  EXPECT_EQ(other.Flags & 1, 0);
  jqCurrentDesigner = nullptr;
}

// Geometry rounds to the nearest pixel, halves to the even neighbour (as the platform's Round),
// and clamps what lies beyond the int range; NaN gives 0.
TEST(RoundPxTest, NearestWithHalvesToEvenAndClamped) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    double x;
    int expected;
  } cases[] = {{0.0, 0},
               {-0.0, 0},
               {0.49999999999999994, 0},
               {0.5, 0},
               {1.5, 2},
               {2.5, 2},
               {-0.5, 0},
               {-1.5, -2},
               {-2.5, -2},
               {2.4999999, 2},
               {2.5000001, 3},
               {13.333333333333334, 13},
               {-7.75, -8},
               {1e-300, 0},
               {4503599627370495.5, 2147483647},
               {2147483646.5, 2147483646},
               {2147483646.9, 2147483647},
               {2147483647.0, 2147483647},
               {2147483647.5, 2147483647},
               {1e12, 2147483647},
               {kInf, 2147483647},
               {-2147483647.5, -2147483648},
               {-2147483648.0, std::numeric_limits<int>::min()},
               {-2147483648.5, std::numeric_limits<int>::min()},
               {-1e12, std::numeric_limits<int>::min()},
               {-kInf, std::numeric_limits<int>::min()},
               {kNaN, 0}};
  for (const auto& c : cases) EXPECT_EQ(jqRoundPx(c.x), c.expected) << c.x;
  // Everywhere in the pixel range, halves and the values beside them as nearbyint has them.
  for (int i = -3000; i <= 3000; ++i)
    for (const double d : {-0.5, -0.25, 0.0, 0.25, 0.5, 0.499999, 0.500001}) {
      const double x = i + d;
      EXPECT_EQ(jqRoundPx(x), int(std::nearbyint(x))) << x;
    }
}

}  // namespace
}  // namespace quarnel
