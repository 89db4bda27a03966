// Band and sub-report views, line views and picture views: properties, build-time links,
// drawing probes, clip regions, menus and blob fields.
#include <sqlite3.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <map>
#include <memory>

#include "engine/model/dataset.h"
#include "engine/model/registries.h"
#include "engine/script/parser.h"
#include "engine/tests/views/views/views_fixture.h"
#include "engine/views/band_view.h"
#include "engine/views/line_view.h"
#include "engine/views/memo_view.h"
#include "engine/views/picture_view.h"
#include "engine/views/standard_views.h"
#include "platform/db/bde/query.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/exceptions.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

using test::Page;
using test::ViewsTest;

QStringList Captions(QMenu& menu) {
  QStringList captions;
  for (QAction* a : menu.actions())
    captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return captions;
}

QStringList DeclaredNames(TjqObject& o) {
  o.DefineProperties();
  QStringList names;
  for (const auto& p : o.PropertyList()) names << p->PropertyName;
  return names;
}

// A run-time band the links of a test lead to.
struct FakeBand {
  FakeBand* child = nullptr;
  bool breaked = false;
  QString condition;
  QString dataSource;
  std::map<QString, Variant> geometry;
  TjqDataset* data = nullptr;
};

FakeBand* Fake(TjqBand* band) { return reinterpret_cast<FakeBand*>(band); }
TjqBand* Handle(FakeBand& band) { return reinterpret_cast<TjqBand*>(&band); }

class BandViewTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    TjqBandViewLinks& l = jqBandViewLinks;
    l.SetChild = [](TjqBand* b, TjqBand* child) { Fake(b)->child = Fake(child); };
    l.Breaked = [](TjqBand* b) { return Fake(b)->breaked; };
    l.SetBreaked = [](TjqBand* b, bool on) { Fake(b)->breaked = on; };
    l.SetCondition = [](TjqBand* b, const QString& c) { Fake(b)->condition = c; };
    l.GetGeometry = [](TjqBand* b, const QString& n) { return Fake(b)->geometry[n]; };
    l.SetGeometry = [](TjqBand* b, const QString& n, const Variant& v) {
      Fake(b)->geometry[n] = v;
    };
    l.SetDataSource = [](TjqBand* b, const QString& name) { Fake(b)->dataSource = name; };
    l.DataSet = [](TjqBand* b) { return Fake(b)->data; };
    l.PageSize = [](TjqPage*, int& w, int& h) {
      w = 700;
      h = 1000;
    };
  }
};

TEST_F(BandViewTest, TypeLivesInTheFrameField) {
  TjqBandView b;
  EXPECT_EQ(b.TypeCode, otBand);
  EXPECT_EQ(b.Flags, 48);
  b.SetBandType(0x95);
  EXPECT_EQ(b.GetBandType(), btChild);
  EXPECT_EQ(b.FrameTyp, 21);
  b.FrameTyp = 0x0113;
  EXPECT_EQ(b.GetBandType(), 0x13);
}

TEST_F(BandViewTest, PropertiesByBandType) {
  const struct {
    int type;
    QStringList own;
  } rows[] = {
      {btPageFooter, {"OnFirstPage", "OnLastPage", "EOF"}},
      {btMasterData,
       {"ChildBand", "PrintChildIfInvisible", "Stretched", "FormNewPage", "PrintIfSubsetEmpty",
        "Breaked", "Columns", "ColumnWidth", "ColumnGap", "DataSource", "EOF"}},
      {btGroupHeader,
       {"ChildBand", "PrintChildIfInvisible", "Stretched", "FormNewPage", "Breaked", "RepeatHeader",
        "Condition", "Master", "EOF"}},
      {btCrossData, {"ChildBand", "PrintChildIfInvisible", "DataSource", "EOF"}},
      {btOverlay, {"ChildBand", "PrintChildIfInvisible", "EOF"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    TjqBandView b;
    b.SetBandType(row.type);
    QStringList names = DeclaredNames(b);
    // The view's own: no frame properties, and the script editor under OnBeforePrint.
    EXPECT_FALSE(names.contains(u"FrameTyp"));
    EXPECT_TRUE(names.contains(u"OnBeforePrint"));
    EXPECT_FALSE(names.contains(u"Memo"));
    const qsizetype restrictions = names.indexOf(u"Restrictions");
    EXPECT_EQ(names.mid(restrictions + 1), row.own);
  }
  // Outside the designer the enumerations of child and master bands are empty.
  TjqBandView g;
  g.SetBandType(btGroupHeader);
  g.DefineProperties();
  EXPECT_EQ(g.FindPropRec(QStringLiteral("ChildBand"))->ChoiceNames->Count(), 0);
  EXPECT_TRUE(g.FindPropRec(QStringLiteral("Master"))->ChoiceValues.IsNull());
}

TEST_F(BandViewTest, ScriptPropertiesOutsideABuild) {
  TjqBandView b;
  const struct {
    const char* name;
    quint16 bit;
  } flags[] = {{"FormNewPage", 2},
               {"PrintIfSubsetEmpty", 4},
               {"Breaked", 8},
               {"OnFirstPage", 16},
               {"OnLastPage", 32},
               {"RepeatHeader", 64},
               {"PrintChildIfInvisible", 128}};
  for (const auto& f : flags) {
    SCOPED_TRACE(f.name);
    b.Flags = 0;
    b.SetPropValue(QString::fromLatin1(f.name), true);
    EXPECT_EQ(b.Flags, f.bit);
    EXPECT_EQ(b.GetPropValue(QString::fromLatin1(f.name)), Variant(true));
  }
  b.SetPropValue(QStringLiteral("Condition"), QStringLiteral("[A] > 1"));
  EXPECT_EQ(b.FormatStr, u"[A] > 1");
  EXPECT_EQ(b.GetPropValue(QStringLiteral("CONDITION")), Variant(QStringLiteral("[A] > 1")));
  b.SetPropValue(QStringLiteral("Columns"), 3);
  b.SetPropValue(QStringLiteral("ColumnGap"), 9);
  b.SetPropValue(QStringLiteral("ColumnWidth"), 99);
  b.SetPropValue(QStringLiteral("NewColumnAfter"), 4);
  EXPECT_EQ(b.GetPropValue(QStringLiteral("Columns")), Variant(3));
  EXPECT_EQ(b.GetPropValue(QStringLiteral("ColumnGap")), Variant(9));
  EXPECT_EQ(b.GetPropValue(QStringLiteral("ColumnWidth")), Variant(99));
  EXPECT_EQ(b.GetPropValue(QStringLiteral("NewColumnAfter")), Variant(4));
  b.SetPropValue(QStringLiteral("Master"), QStringLiteral("Data1"));
  EXPECT_EQ(b.GetPropValue(QStringLiteral("MASTER")), Variant(QStringLiteral("Data1")));
  // No run-time band: the build's operations stay untouched.
  FakeBand unused;
  b.SetPropValue(QStringLiteral("DataSource"), QStringLiteral("T"));
  b.SetPropValue(QStringLiteral("Breaked"), true);
  EXPECT_TRUE(unused.dataSource.isEmpty());
  EXPECT_FALSE(unused.breaked);
  EXPECT_EQ(b.GetPropValue(QStringLiteral("EOF")), Variant(true));
}

TEST_F(BandViewTest, DuringABuildScriptsReachTheRunTimeBand) {
  TjqBandView b, child;
  b.Name = QStringLiteral("Data1");
  child.Name = QStringLiteral("Child1");
  child.SetBandType(btChild);
  FakeBand rb, rchild;
  b.Band = Handle(rb);
  child.Band = Handle(rchild);
  jqDocMode = 1;
  int page;
  jqCurPage = reinterpret_cast<TjqPage*>(&page);
  jqModelLinks.PageObjects = [&](TjqPage*) { return std::vector<TjqView*>{&b, &child}; };

  b.SetPropValue(QStringLiteral("ChildBand"), QStringLiteral("child1"));
  EXPECT_EQ(rb.child, &rchild);
  b.SetPropValue(QStringLiteral("ChildBand"), QStringLiteral("none"));
  EXPECT_EQ(rb.child, nullptr);
  b.SetPropValue(QStringLiteral("Breaked"), true);
  EXPECT_TRUE(rb.breaked);
  rb.breaked = false;
  EXPECT_EQ(b.GetPropValue(QStringLiteral("Breaked")), Variant(false));  // from the band
  b.SetPropValue(QStringLiteral("Condition"), QStringLiteral("[G]"));
  EXPECT_EQ(rb.condition, u"[G]");
  b.SetPropValue(QStringLiteral("Left"), 33);
  b.SetPropValue(QStringLiteral("Visible"), false);
  EXPECT_EQ(rb.geometry[QStringLiteral("LEFT")], Variant(33));
  EXPECT_EQ(b.GetPropValue(QStringLiteral("left")), Variant(33));
  EXPECT_EQ(b.GetPropValue(QStringLiteral("VISIBLE")), Variant(false));
  b.SetPropValue(QStringLiteral("DataSource"), QStringLiteral("Orders"));
  EXPECT_EQ(rb.dataSource, u"Orders");

  TjqUserDataset data;
  data.RangeEnd = reCount;
  data.RangeEndCount = 2;
  rb.data = &data;
  Variant answer;
  b.DoMethod(QStringLiteral("FIRST"), Variant(), Variant(), Variant(), answer);
  EXPECT_EQ(data.RecNo, 0);
  b.DoMethod(QStringLiteral("NEXT"), Variant(), Variant(), Variant(), answer);
  EXPECT_EQ(data.RecNo, 1);
  EXPECT_EQ(b.GetPropValue(QStringLiteral("EOF")), Variant(false));
  b.DoMethod(QStringLiteral("NEXT"), Variant(), Variant(), Variant(), answer);
  EXPECT_EQ(b.GetPropValue(QStringLiteral("EOF")), Variant(true));
  b.DoMethod(QStringLiteral("PRIOR"), Variant(), Variant(), Variant(), answer);
  EXPECT_EQ(data.RecNo, 1);
}

TEST_F(BandViewTest, DesignDrawingWithTitleTab) {
  Page page(720, 200);
  TjqBandView b;
  int designPage;
  b.OwnerPage = reinterpret_cast<TjqPage*>(&designPage);
  b.SetBandType(btMasterData);
  b.SetBounds(50, 60, 10, 40);
  const int tw = b.TitleWidth();
  EXPECT_GE(tw, 100);
  b.Draw(&page.canvas);
  // Placed at x 0 over the page width.
  EXPECT_EQ(b.Left, 0);
  EXPECT_EQ(b.Width, 700);
  // The checker fill inside, the button-face border, the tab above with its dark edge.
  EXPECT_NE(page.At(10, 70), page.At(11, 70));
  EXPECT_EQ(page.canvas.Pixels(300, 60), ColorToRGB(clBtnFace));
  EXPECT_EQ(page.At(tw - 1, 50) & 0xFFFFFF, 0u);
  EXPECT_TRUE(page.Dark(tw - 1, 45));
  // The name in the tab.
  EXPECT_GE(page.LeftmostInk(0, 42, tw - 3, 59), 4);
  EXPECT_LE(page.LeftmostInk(0, 42, tw - 3, 59), 6);

  // Clip region: the band one pixel larger, joined with the tab.
  const TRegion r = b.GetClipRgn(false);
  EXPECT_TRUE(r.Contains(700, 100));
  EXPECT_FALSE(r.Contains(701, 100));
  EXPECT_TRUE(r.Contains(5, 42));
  EXPECT_FALSE(r.Contains(tw + 5, 42));
  EXPECT_TRUE(b.GetClipRgn(true).Contains(705, 105));
  jqShowBandTitles = false;
  EXPECT_FALSE(b.GetClipRgn(false).Contains(5, 42));
}

TEST_F(BandViewTest, CrossBandsAreVerticalStrips) {
  Page page(300, 1010);
  TjqBandView b;
  int designPage;
  b.OwnerPage = reinterpret_cast<TjqPage*>(&designPage);
  b.SetBandType(btCrossData);
  b.SetBounds(100, 50, 40, 10);
  b.Draw(&page.canvas);
  EXPECT_EQ(b.Top, 0);
  EXPECT_EQ(b.Height, 1000);
  // The tab lies left of the band with the rotated name.
  EXPECT_GE(page.LeftmostInk(82, 0, 100, 90), 84);
  EXPECT_TRUE(b.GetClipRgn(false).Contains(85, 10));
}

TEST_F(BandViewTest, PopupMenuByType) {
  const struct {
    int type;
    QStringList captions;
  } rows[] = {
      {btPageFooter, {"-", "На первой странице", "На последней странице"}},
      {btOverlay, {"Выводить child если невидимый"}},
      {btMasterData,
       {"-", "Растягиваемый", "Формировать новую страницу", "Печатать, если Detail пуст",
        "Разрываемый", "Выводить child если невидимый"}},
      {btGroupHeader,
       {"-", "Растягиваемый", "Формировать новую страницу", "Разрываемый",
        "Выводить на всех страницах", "Выводить child если невидимый"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    TjqBandView b;
    b.SetBandType(row.type);
    QMenu menu;
    b.FillPopupMenu(&menu);
    EXPECT_EQ(Captions(menu), row.captions);
  }
  TjqSubReportView sub;
  QMenu menu;
  sub.FillPopupMenu(&menu);
  EXPECT_TRUE(menu.actions().isEmpty());
}

// A designer that records the calls around a change.
class RecordingDesigner : public TjqReportDesigner {
 public:
  RecordingDesigner() : TjqReportDesigner(true) {}
  QStringList calls;
  bool IsModified() override { return false; }
  void SetModified(bool) override {}
  void BeforeObjectsChange() override { calls << QStringLiteral("before"); }
  void AfterObjectsChange() override { calls << QStringLiteral("after"); }
  void RepaintPage() override {}
  void SelectObjectByName(const QString&) override {}
  QString PickDBField() override { return {}; }
  QString PickExpression() override { return {}; }
};

TEST_F(BandViewTest, MenuTogglesReachTheSelectionOrThisBandOnly) {
  RecordingDesigner designer;
  int page;
  designer.EditedPage = reinterpret_cast<TjqPage*>(&page);
  jqCurrentDesigner = &designer;
  TjqBandView a, b, locked;
  for (TjqBandView* v : {&a, &b, &locked}) {
    v->SetBandType(btMasterData);
    v->Selected = 1;
    v->Flags = 0;
  }
  locked.Restrictions = jqrDontModify;
  jqModelLinks.PageObjects = [&](TjqPage*) { return std::vector<TjqView*>{&a, &b, &locked}; };
  QMenu menu;
  a.FillPopupMenu(&menu);
  auto find = [&](const char* text) {
    for (QAction* act : menu.actions())
      if (act->text() == QString::fromUtf8(text)) return act;
    return static_cast<QAction*>(nullptr);
  };
  find("Разрываемый")->trigger();
  EXPECT_EQ(a.Flags, TjqBandView::flBreaked);
  EXPECT_EQ(b.Flags, TjqBandView::flBreaked);
  EXPECT_EQ(locked.Flags, 0);
  find("Выводить child если невидимый")->trigger();
  EXPECT_TRUE(a.Flags & TjqBandView::flPrintChildIfInvisible);
  EXPECT_FALSE(b.Flags & TjqBandView::flPrintChildIfInvisible);
  EXPECT_EQ(designer.calls, (QStringList{"before", "after", "before", "after"}));
}

TEST_F(BandViewTest, SubReportDrawsItsName) {
  Page page(200, 100);
  TjqSubReportView sub;
  sub.Name = QStringLiteral("SubReport1");
  sub.SetBounds(10, 10, 120, 40);
  sub.Draw(&page.canvas);
  EXPECT_TRUE(page.Dark(10, 30));  // the black rectangle
  EXPECT_TRUE(page.Dark(130, 30));
  EXPECT_EQ(page.At(60, 45), 0xFFFFFFu);  // white inside
  EXPECT_NEAR(page.LeftmostInk(11, 11, 129, 30), 12, 1);
}

// Every declared property reads the same through ReadProperty as by name, of the same type, on
// views whose fields all differ from one another and from their defaults; a band being built
// answers its geometry from the run-time band, not from its own fields.
TEST_F(BandViewTest, DeclaredPropertiesReadAsByName) {
  FakeBand rb;
  rb.geometry = {{QStringLiteral("LEFT"), Variant(501)}, {QStringLiteral("TOP"), Variant(502)},
                 {QStringLiteral("WIDTH"), Variant(503)}, {QStringLiteral("HEIGHT"), Variant(504)},
                 {QStringLiteral("VISIBLE"), Variant(true)}};
  auto fill = [](TjqView& v, quint16 flags) {
    v.Name = QStringLiteral("V1");
    v.SetBounds(11, 12, 13, 14);
    v.Flags = flags;
    v.FrameTyp = 5;
    v.FrameWidth = 2.5f;
    v.FrameColor = 0x123456;
    v.FrameStyle = 3;
    v.FillColor = 0x654321;
    v.BandAlign = 4;
    v.Visible = false;
    v.GapX = 6;
    v.GapY = 8;
  };
  for (const quint16 flags : {quint16(0x5555), quint16(0xAAAA)}) {
    SCOPED_TRACE(flags);
    TjqMemoView memo;
    fill(memo, flags);
    memo.Alignment = 9;
    memo.LineSpacing = 7;
    memo.CharSpacing = 3;
    TjqPictureView picture;
    fill(picture, flags);
    TjqLineView line;
    fill(line, flags);
    TjqSubReportView sub;
    fill(sub, flags);
    TjqBandView band, built;
    fill(band, flags);
    fill(built, flags);
    built.Band = Handle(rb);
    for (TjqView* view : std::initializer_list<TjqView*>{&memo, &picture, &line, &sub, &band,
                                                         &built}) {
      SCOPED_TRACE(view->ClassName().toStdString());
      jqDocMode = view == &built ? 1 : 0;
      view->DefineProperties();
      for (const auto& rec : view->PropertyList()) {
        const Variant byName = view->GetPropValue(rec->PropertyName);
        const Variant read = view->ReadProperty(*rec);
        EXPECT_EQ(read.VarType(), byName.VarType()) << rec->PropertyName.toStdString();
        EXPECT_EQ(VarToStr(read).toStdString(), VarToStr(byName).toStdString())
            << rec->PropertyName.toStdString();
      }
    }
    EXPECT_EQ(built.ReadProperty(*built.FindPropRec(QStringLiteral("Left"))), Variant(501));
  }
}

TEST_F(ViewsTest, LineViewBecomesHorizontalOrVertical) {
  Page page(200, 100);
  TjqLineView line;
  EXPECT_EQ(line.FrameTyp, frLeft);
  EXPECT_EQ(line.FillColor, clWhite);
  line.SetBounds(10, 20, 100, 5);
  line.Draw(&page.canvas);
  EXPECT_EQ(line.Height, 0);
  EXPECT_EQ(line.FrameTyp, frTop);
  EXPECT_TRUE(page.Dark(50, 20));
  EXPECT_FALSE(page.Dark(50, 22));

  line.SetBounds(150, 10, 3, 60);
  line.Draw(&page.canvas);
  EXPECT_EQ(line.Width, 0);
  EXPECT_EQ(line.FrameTyp, frLeft);
  EXPECT_TRUE(page.Dark(150, 40));

  EXPECT_EQ(line.CalcHeight(), 60);
  EXPECT_EQ(line.MinHeight(), 1);
  EXPECT_EQ(line.RemainingHeight(), 0);
  Variant answer;
  line.DoMethod(QStringLiteral("CALCHEIGHT"), Variant(), Variant(), Variant(), answer);
  EXPECT_EQ(answer, Variant(60));
  EXPECT_TRUE(DeclaredNames(line).endsWith(QStringLiteral("Stretched")));
}

TEST_F(ViewsTest, LineClipRegion) {
  const struct {
    const char* name;
    float width;
    quint16 style;
    quint16 frame;
    TRect box;
  } rows[] = {
      {"vertical 1", 1, jqpsSolid, frLeft, TRect(10, 20, 11, 81)},
      {"vertical 4", 4, jqpsSolid, frLeft, TRect(8, 20, 12, 81)},
      {"horizontal 3", 3, jqpsSolid, frTop, TRect(10, 19, 111, 22)},
      {"double 2", 2, jqpsDouble, frLeft, TRect(7, 20, 13, 81)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TjqLineView line;
    line.FrameWidth = row.width;
    line.FrameStyle = row.style;
    line.FrameTyp = row.frame;
    if (row.frame == frLeft)
      line.SetBounds(10, 20, 0, 60);
    else
      line.SetBounds(10, 20, 100, 0);
    EXPECT_EQ(line.GetClipRgn(false).Box(), row.box);
    EXPECT_EQ(line.GetClipRgn(true).Box(), row.box.Inflate(10, 10));
  }
}

class PictureViewTest : public ViewsTest {
 protected:
  static std::unique_ptr<TBitmap> Solid(int w, int h, TColor color) {
    auto bmp = std::make_unique<TBitmap>(w, h, pf24bit);
    bmp->Canvas().Brush().SetColor(color);
    bmp->Canvas().FillRect(TRect(0, 0, w, h));
    return bmp;
  }
  // The painted box of red pixels.
  static TRect RedBox(Page& page) {
    page.canvas.Pixels(0, 0);
    TRect box(10000, 10000, -1, -1);
    for (int y = 0; y < page.image.height(); ++y)
      for (int x = 0; x < page.image.width(); ++x)
        if ((page.image.pixel(x, y) & 0xFFFFFF) == 0xFF0000) {
          box.Left = std::min(box.Left, x);
          box.Top = std::min(box.Top, y);
          box.Right = std::max(box.Right, x + 1);
          box.Bottom = std::max(box.Bottom, y + 1);
        }
    return box;
  }
};

TEST_F(PictureViewTest, DefaultsAndConstants) {
  TjqPictureView p;
  EXPECT_EQ(p.TypeCode, otPicture);
  EXPECT_EQ(p.Flags, 5);
  EXPECT_EQ(p.NameStem, u"Picture");
  EXPECT_EQ(jqConsts->GetVariable(QStringLiteral("btWMF")), Variant(3));
  EXPECT_EQ(jqConsts->GetVariable(QStringLiteral("BTJPG")), Variant(1));
}

TEST_F(PictureViewTest, StretchAspectAndCentre) {
  jqDocMode = 1;
  const struct {
    const char* name;
    quint16 flags;
    int width, height;  // of the picture
    TRect box;
  } rows[] = {
      // A 200 x 100 picture in a 100 x 100 view, whose draw rectangle runs to 111 (no frame).
      {"stretched keeping the aspect", 5, 200, 100, TRect(10, 10, 111, 60)},
      {"and centred", 7, 200, 100, TRect(10, 35, 111, 85)},
      {"stretched", 1, 200, 100, TRect(10, 10, 111, 111)},
      {"natural size", 0, 40, 20, TRect(10, 10, 50, 30)},
      {"natural size centred", 2, 40, 20, TRect(40, 50, 80, 70)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Page page(300, 200);
    TjqPictureView p;
    p.SetBounds(10, 10, 100, 100);
    p.Flags = row.flags;
    p.Picture().SetGraphic(Solid(row.width, row.height, clRed));
    p.Draw(&page.canvas);
    EXPECT_EQ(RedBox(page), row.box);
  }
}

TEST_F(PictureViewTest, EmptyPictureShowsAPlaceholderOnlyInTheDesigner) {
  jqRegisterStandardViews();
  Page design(200, 100), preview(200, 100);
  TjqPictureView p;
  p.SetBounds(10, 10, 150, 40);
  jqDocMode = 0;
  p.Draw(&design.canvas);
  EXPECT_NEAR(design.LeftmostInk(25, 11, 160, 50), 30, 2);  // "[Рисунок]" at x + 20
  EXPECT_NE(design.At(14, 18), 0xFFFFFFu);                  // the JQ_EMPTY picture at x + 1
  jqDocMode = 1;
  p.Draw(&preview.canvas);
  EXPECT_EQ(preview.LeftmostInk(0, 0, 200, 100), -1);
}

TEST_F(PictureViewTest, LoadFromFileByExpression) {
  const QString file = test::scratchDir() + QStringLiteral("/pic.bmp");
  Solid(4, 3, clRed)->SaveToFile(file);
  TjqPictureView p;
  Variant answer;
  p.DoMethod(QStringLiteral("LOADFROMFILE"), QStringLiteral("'") + file + QStringLiteral("'"),
             Variant(), Variant(), answer);
  EXPECT_EQ(p.Picture().Width(), 4);
  // A missing file clears the picture instead of failing.
  p.DoMethod(QStringLiteral("LOADFROMFILE"), QStringLiteral("'/no/such/file.bmp'"), Variant(),
             Variant(), answer);
  EXPECT_TRUE(p.Picture().Empty());
  p.DoMethod(QStringLiteral("LOADFROMFILE"), QStringLiteral("''"), Variant(), Variant(), answer);
  EXPECT_TRUE(p.Picture().Empty());
}

TEST_F(PictureViewTest, PictureHandlesAreChecked) {
  TjqPictureView a, b;
  a.Picture().SetGraphic(Solid(5, 6, clRed));
  const Variant handle = a.GetPropValue(QStringLiteral("PICTURE"));
  EXPECT_EQ(handle.VarType(), varInteger);
  b.SetPropValue(QStringLiteral("Picture"), handle);
  EXPECT_EQ(b.Picture().Width(), 5);
  // An address or a made-up number is refused.
  EXPECT_THROW(b.SetPropValue(QStringLiteral("PICTURE"), 123456789), EInvalidOperation);
  int gone;
  {
    TjqPictureView temporary;
    gone = temporary.GetPropValue(QStringLiteral("PICTURE")).AsInteger();
  }
  EXPECT_THROW(b.SetPropValue(QStringLiteral("PICTURE"), gone), EInvalidOperation);
  EXPECT_EQ(b.Picture().Width(), 5);
}

TEST_F(PictureViewTest, ScriptPropertiesAndMenu) {
  TjqPictureView p;
  p.SetPropValue(QStringLiteral("Center"), true);
  p.SetPropValue(QStringLiteral("KeepAspect"), false);
  p.SetPropValue(QStringLiteral("BlobType"), 2);
  EXPECT_EQ(p.Flags, TjqPictureView::flStretched | TjqPictureView::flCenter);
  EXPECT_EQ(p.GetPropValue(QStringLiteral("CENTER")), Variant(true));
  EXPECT_EQ(p.GetPropValue(QStringLiteral("KEEPASPECT")), Variant(false));
  EXPECT_EQ(p.GetPropValue(QStringLiteral("BLOBTYPE")), Variant(2));
  const QStringList names = DeclaredNames(p);
  EXPECT_EQ(names.mid(names.size() - 6),
            (QStringList{"Picture", "Stretched", "Center", "KeepAspect", "DataField", "BlobType"}));
  EXPECT_EQ(p.FindPropRec(QStringLiteral("DataField"))->KindBits, 321);

  QMenu menu;
  p.Flags = 0;  // not stretched: keeping the aspect is off
  p.FillPopupMenu(&menu);
  EXPECT_EQ(Captions(menu),
            (QStringList{"-", "Растягиваемый", "Центрировать", "Сохранять пропорции"}));
  EXPECT_FALSE(menu.actions().last()->isEnabled());
}

// A SQLite file with a picture and a text in blob columns, then a row of Nulls.
QString BlobDatabase(const QByteArray& picture) {
  const QString file = test::scratchDir() + QStringLiteral("/blobs.db");
  sqlite3* db = nullptr;
  sqlite3_open(file.toUtf8().constData(), &db);
  sqlite3_exec(db, "CREATE TABLE pics (id INTEGER, img BLOB, note MEMO)", nullptr, nullptr,
               nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO pics VALUES (?, ?, ?)", -1, &st, nullptr);
  sqlite3_bind_int(st, 1, 1);
  sqlite3_bind_blob(st, 2, picture.constData(), int(picture.size()), SQLITE_TRANSIENT);
  const QByteArray note = QStringLiteral("из базы").toUtf8();
  sqlite3_bind_text(st, 3, note.constData(), int(note.size()), SQLITE_TRANSIENT);
  sqlite3_step(st);
  sqlite3_reset(st);
  sqlite3_bind_int(st, 1, 2);
  sqlite3_bind_null(st, 2);
  sqlite3_bind_null(st, 3);
  sqlite3_step(st);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return file;
}

TEST_F(PictureViewTest, BlobFieldsFillPicturesAndMemos) {
  const QByteArray bmp = Solid(3, 2, clRed)->SaveToBytes();
  TQuery query;
  query.SetDatabaseName(BlobDatabase(bmp));
  query.SetSQL(QStringLiteral("SELECT img, note FROM pics ORDER BY id"));
  query.Open();
  TField* img = query.FieldByName(QStringLiteral("img"));
  ASSERT_NE(img, nullptr);

  TjqPictureView p;
  p.LoadFromBlobField(img);
  ASSERT_NE(p.Picture().Graphic(), nullptr);
  EXPECT_TRUE(p.Picture().Graphic()->InheritsFrom(TBitmap::StaticClassInfo()));
  EXPECT_EQ(p.Picture().Width(), 3);
  // Data of another kind than BlobType costs this row's picture, with a notice for the build
  // that names the object, the field and the row; the same row again is not named twice.
  p.Name = QStringLiteral("Photo");
  p.BlobType = btJPG;
  jqBuildNotices.clear();
  p.LoadFromBlobField(img);
  p.LoadFromBlobField(img);
  EXPECT_TRUE(p.Picture().Empty());
  ASSERT_EQ(jqBuildNotices.size(), 1);
  EXPECT_TRUE(jqBuildNotices[0].startsWith(
      QStringLiteral("Photo: рисунок из поля img в строке 1 не удалось прочитать, он не выведен (")))
      << jqBuildNotices[0].toStdString();
  jqBuildNotices.clear();

  TjqMemoView m;
  m.LoadFromBlobField(query.FieldByName(QStringLiteral("note")));
  EXPECT_EQ(m.ExpandedMemo.ToStringList(), QStringList{QStringLiteral("из базы")});

  // A Null field leaves an empty picture; the preview paints nothing for it.
  query.Next();
  p.BlobType = btBMP;
  p.LoadFromBlobField(img);
  EXPECT_EQ(p.Picture().Graphic(), nullptr);
  jqDocMode = 1;
  Page page(100, 60);
  p.SetBounds(5, 5, 60, 40);
  p.Draw(&page.canvas);
  EXPECT_EQ(page.LeftmostInk(0, 0, 100, 60), -1);
}

}  // namespace
}  // namespace quarnel
