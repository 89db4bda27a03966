// The shape, check-box and rounded-rectangle objects: pixels of what they draw, their records in
// report forms and prepared pages, XML attributes and script properties.
#include <QFontDatabase>
#include <cmath>

#include "engine/model/view_support.h"
#include "engine/script/parser.h"
#include "engine/views/memo_view.h"
#include "platform/graphics/canvas.h"
#include "report_addins/shapes/check_box_view.h"
#include "report_addins/shapes/round_rect_view.h"
#include "report_addins/shapes/shape_view.h"
#include "report_addins/symbol_marks.h"
#include "report_addins/tests/addins_fixture.h"

namespace quarnel::test {
namespace {

constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kBlack = 0x000000;
constexpr QRgb kRed = 0xFF0000;          // as QRgb
constexpr TColor clRedColor = 0x0000FF;  // as TColor
constexpr TColor clBlueColor = 0xFF0000;

using ShapesTest = AddInsTest;

TEST_F(ShapesTest, ShapePixels) {
  struct Probe {
    int x, y;
    QRgb rgb;
  };
  struct Row {
    const char* name;
    quint8 shape;
    TColor fill;
    std::vector<Probe> probes;
  } rows[] = {
      {"rectangle", skRectangle, clRedColor, {{10, 25, kBlack}, {60, 25, kBlack}, {35, 25, kRed}}},
      {"rounded rectangle",
       skRoundRectangle,
       clRedColor,
       {{10, 10, kWhite}, {35, 10, kBlack}, {35, 25, kRed}}},
      {"ellipse", skEllipse, clRedColor, {{11, 11, kWhite}, {35, 10, kBlack}, {35, 25, kRed}}},
      // Upward: apex in the middle of the top edge, base along the bottom.
      {"triangle",
       skTriangle,
       clRedColor,
       {{35, 14, kRed}, {14, 14, kWhite}, {56, 14, kWhite}, {14, 38, kRed}, {35, 40, kBlack}}},
      // Lines end before their last point.
      {"diagonal 1",
       skDiagonal1,
       clRedColor,
       {{10, 40, kBlack}, {55, 13, kBlack}, {12, 12, kWhite}}},
      {"diagonal 2",
       skDiagonal2,
       clRedColor,
       {{10, 10, kBlack}, {55, 37, kBlack}, {12, 38, kWhite}}},
      {"transparent fill draws the outline only",
       skRectangle,
       clTransparent,
       {{10, 25, kBlack}, {35, 25, kWhite}}},
      {"a kind outside 0..5 draws no figure", 9, clRedColor, {{10, 25, kWhite}, {35, 25, kWhite}}},
  };
  NewReport();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TjqShapeView view;
    view.SetBounds(10, 10, 50, 30);
    view.Shape = row.shape;
    view.FillColor = row.fill;
    const QImage image = Draw(view, 80, 60, 1);
    for (const Probe& p : row.probes)
      EXPECT_EQ(At(image, p.x, p.y), p.rgb) << "at " << p.x << "," << p.y;
  }
}

TEST_F(ShapesTest, ShapeRecordXmlAndScript) {
  NewReport();
  auto* shape = Place(std::make_unique<TjqShapeView>(), QStringLiteral("Shape1"), 10, 10, 50, 30);
  shape->Shape = skTriangle;
  shape->FillColor = 0x00FF00;
  const QByteArray form = SaveForm();
  EXPECT_EQ(FirstDifference(ReloadForm(form), form), -1);
  auto* loaded = dynamic_cast<TjqShapeView*>(report_->Pages->Pages(0)->Objects(0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Shape, skTriangle);

  TMemoryStream xml;
  loaded->WriteXMLElement(xml);
  EXPECT_TRUE(QString::fromUtf8(xml.Bytes()).endsWith(QStringLiteral(" Shape=\"3\"")));

  loaded->SetPropValue(QStringLiteral("Shape"), 2);
  EXPECT_EQ(loaded->Shape, skEllipse);
  EXPECT_EQ(loaded->GetPropValue(QStringLiteral("shape")).AsInteger(), 2);
  EXPECT_EQ(jqConsts->GetVariable(QStringLiteral("skDiagonal2")).AsInteger(), 5);
  loaded->DefineProperties();
  ASSERT_NE(loaded->FindPropRec(QStringLiteral("Shape")), nullptr);
  EXPECT_EQ(loaded->FindPropRec(QStringLiteral("Shape"))->KindBits, pkEnum);
}

// Each mark of the symbol face the add-ins write, drawn large as the add-ins draw it (the face's
// glyph where it has one, else our own picture), is recognised by its shape: never a "no glyph"
// box, which inks its whole outline.
TEST_F(ShapesTest, SymbolMarksHaveTheirCharactersShapes) {
  ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("Wingdings")))
      << "fonts-wine's Wingdings is missing";
  constexpr int kEm = 40;
  const auto draw = [](char16_t code) {
    QImage image(80, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    TImageCanvas c(&image);
    c.Font().SetName(QString::fromUtf16(kjqSymbolFace));
    c.Font().SetHeight(-kEm);
    c.Font().SetColor(clRedColor);
    c.SetBkMode(TRANSPARENT);
    const TRect area(20, 20, 60, 60);
    if (!jqDrawMissingSymbol(c, area, kEm, code, clRedColor))
      c.TextOut(20, 20, QString(QChar(code)));
    c.EndPaint();
    return image;
  };
  struct Row {
    const char* name;
    char16_t code;
    std::vector<std::pair<double, double>> inked, clear;  // fractions of the ink's box
  } rows[] = {
      // A ring (its four extremes) with ink in the middle, its corners clear.
      {"circled eight",
       0x88,
       {{0.5, 0.0}, {0.5, 1.0}, {0.0, 0.5}, {1.0, 0.5}, {0.5, 0.5}},
       {{0.03, 0.03}, {0.97, 0.03}, {0.03, 0.97}, {0.97, 0.97}}},
      {"circled nine",
       0x89,
       {{0.5, 0.0}, {0.5, 1.0}, {0.0, 0.5}, {1.0, 0.5}},
       {{0.03, 0.03}, {0.97, 0.03}, {0.03, 0.97}, {0.97, 0.97}}},
      // The apex at the top centre, the head's corners clear, a hollow shaft narrower than the
      // head.
      {"white up arrow",
       0xF1,
       {{0.5, 0.0}, {0.0, 0.45}, {1.0, 0.45}, {0.5, 1.0}},
       {{0.05, 0.05}, {0.95, 0.05}, {0.05, 0.95}, {0.95, 0.95}, {0.5, 0.75}}},
      // Both diagonals and the middle; the middles of the edges clear.
      {"cross",
       0xFB,
       {{0.5, 0.5}, {0.2, 0.2}, {0.8, 0.8}, {0.2, 0.8}, {0.8, 0.2}},
       {{0.5, 0.05}, {0.05, 0.5}, {0.95, 0.5}, {0.5, 0.95}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QImage image = draw(row.code);
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (At(image, x, y) != kWhite) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.height(), kEm / 2) << "of a glyph's size";
    const auto inked = [&](double fx, double fy) {
      const int x = ink.left() + int(std::lround(fx * (ink.width() - 1)));
      const int y = ink.top() + int(std::lround(fy * (ink.height() - 1)));
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (image.rect().contains(x + dx, y + dy) && At(image, x + dx, y + dy) != kWhite)
            return true;
      return false;
    };
    for (const auto& [fx, fy] : row.inked) EXPECT_TRUE(inked(fx, fy)) << fx << ", " << fy;
    for (const auto& [fx, fy] : row.clear) EXPECT_FALSE(inked(fx, fy)) << fx << ", " << fy;
  }
  EXPECT_NE(draw(0x88), draw(0x89)) << "eight and nine";
}

TEST_F(ShapesTest, CheckMarkIsWingdingsInsideTheBox) {
  ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("Wingdings")))
      << "fonts-wine's Wingdings is missing";
  NewReport();
  for (quint8 style : {csCross, csCheck}) {
    SCOPED_TRACE(int(style));
    TjqCheckBoxView view;
    view.SetBounds(10, 10, 40, 40);
    view.CheckStyle = style;
    view.CheckColor = clRedColor;
    view.Memo.Add(QStringLiteral("1"));
    const QImage image = Draw(view, 70, 70, 1);
    QRect mark;
    for (int y = 0; y < 70; ++y)
      for (int x = 0; x < 70; ++x)
        if (At(image, x, y) == kRed) mark |= QRect(x, y, 1, 1);
    ASSERT_FALSE(mark.isEmpty());
    // Inside the frame (2 pixels wide), horizontally centred, and of a real glyph's size.
    EXPECT_GE(mark.left(), 11);
    EXPECT_LE(mark.right(), 50);
    EXPECT_GE(mark.top(), 11);
    EXPECT_LE(mark.bottom(), 50);
    EXPECT_NEAR(mark.center().x(), 30, 4);
    EXPECT_GE(mark.height(), 15);
    EXPECT_EQ(At(image, 10, 30), kBlack) << "the frame";
    // The mark's shape, not a "no glyph" box: a box inks its corners and leaves its middle
    // clear; a cross inks its middle and both diagonals and leaves the middle of its top edge
    // clear; a check mark leaves its top-left corner clear.
    const auto inked = [&](double fx, double fy) {
      const int x = mark.left() + int(std::lround(fx * (mark.width() - 1)));
      const int y = mark.top() + int(std::lround(fy * (mark.height() - 1)));
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (At(image, x + dx, y + dy) == kRed) return true;
      return false;
    };
    EXPECT_FALSE(inked(0.05, 0.05) && inked(0.5, 0.05) && inked(0.95, 0.05)) << "a box";
    if (style == csCross) {
      EXPECT_TRUE(inked(0.5, 0.5));
      for (double f : {0.2, 0.8}) {
        EXPECT_TRUE(inked(f, f)) << f;
        EXPECT_TRUE(inked(f, 1 - f)) << f;
      }
      EXPECT_FALSE(inked(0.5, 0.05));
      EXPECT_FALSE(inked(0.05, 0.5));
    } else {
      EXPECT_FALSE(inked(0.05, 0.05));
      EXPECT_TRUE(inked(0.95, 0.05) || inked(0.9, 0.1)) << "the long stroke's top";
    }
  }
}

TEST_F(ShapesTest, CheckBoxShowsItsMarkByValue) {
  NewReport();
  struct Row {
    const char* first;
    quint8 docMode;
    bool checked;
  } rows[] = {{"1", 1, true}, {"-1", 1, true},  {"0", 1, false},
              {"", 1, false}, {"05", 1, false}, {"0", 0, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.first);
    TjqCheckBoxView view;
    view.SetBounds(10, 10, 40, 40);
    view.CheckColor = clRedColor;
    view.Memo.Add(QString::fromLatin1(row.first));
    const QImage image = Draw(view, 70, 70, row.docMode);
    bool red = false;
    for (int y = 12; y < 49 && !red; ++y)
      for (int x = 12; x < 49 && !red; ++x) red = At(image, x, y) == kRed;
    EXPECT_EQ(red, row.checked);
  }
}

// StreamOut writes the value truncated; the prepared record carries it.
TEST_F(ShapesTest, CheckBoxStoresTheTruncatedValue) {
  NewReport();
  struct Row {
    const char* expression;
    const char* stored;
  } rows[] = {{"2.7", "2"},
              {"-2.7", "-2"},
              {"-0.5", "0"},
              {"1=0", "0"},
              {"''", ""},
              {"0", "0"},
              {"1e20", "100000000000000000000"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expression);
    TjqCheckBoxView view;
    view.Name = QStringLiteral("Check1");
    view.Memo.Add(QString::fromLatin1(row.expression));
    TMemoryStream out;
    view.PreparedMode = 1;
    view.StreamOut(out);
    out.SetPosition(0);
    EXPECT_EQ(jqReadByte(out), otAddIn);
    EXPECT_EQ(jqReadString(out), QStringLiteral("TjqCheckBoxView"));
    TjqCheckBoxView back;
    back.PreparedMode = 1;
    back.LoadFromStream(out);
    ASSERT_EQ(back.Memo.Count(), 1);
    EXPECT_EQ(back.Memo.Get(0), QString::fromLatin1(row.stored));
    EXPECT_EQ(view.Memo.Get(0), QString::fromLatin1(row.expression)) << "the design stays";
  }
}

TEST_F(ShapesTest, CheckBoxRecordByStreamVersion) {
  NewReport();
  auto* box = Place(std::make_unique<TjqCheckBoxView>(), QStringLiteral("Check1"), 5, 5, 20, 20);
  box->CheckStyle = csCheck;
  box->CheckColor = 0x123456;
  box->Memo.Add(QStringLiteral("[Products.in_stock]"));
  const QByteArray form = SaveForm();
  EXPECT_EQ(FirstDifference(ReloadForm(form), form), -1);
  auto* loaded = dynamic_cast<TjqCheckBoxView*>(report_->Pages->Pages(0)->Objects(0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->CheckStyle, csCheck);
  EXPECT_EQ(loaded->CheckColor, 0x123456);
  EXPECT_EQ(loaded->FrameWidth, 2.0f);
  EXPECT_EQ(loaded->FrameTyp, frAll);

  // A version-23 record (no view version, tag or gaps) ends before style and colour.
  QByteArray v23;
  auto u16 = [&v23](int v) { v23.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
  auto i32 = [&v23](qint32 v) {
    for (int i = 0; i < 4; ++i) v23.append(char((quint32(v) >> (8 * i)) & 0xFF));
  };
  auto str = [&](const QByteArray& s) {
    u16(int(s.size()));
    v23.append(s).append('\0');
  };
  str("Check1");
  for (int v : {5, 5, 20, 20}) i32(v);
  u16(0);   // flags
  u16(15);  // frame lines
  i32(2);   // frame width
  i32(0);   // frame colour
  u16(0);   // frame style
  i32(clTransparent);
  i32(0);   // format
  str("");  // format text
  u16(1);   // memo: one line
  str("1");
  u16(0);  // script: no lines
  v23.append('\0');
  u16(0xFFFF);  // visible
  v23.append("END");
  TMemoryStream in;
  in.WriteBytes(v23);
  in.SetPosition(0);
  jqStreamVersion = 23;
  TjqCheckBoxView old;
  old.LoadFromStream(in);
  jqStreamVersion = jqCurrentStreamVersion;
  EXPECT_EQ(in.Position(), v23.size() - 3);
  EXPECT_EQ(old.CheckStyle, csCross);
  EXPECT_EQ(old.CheckColor, clBlack);
  EXPECT_EQ(old.Memo.Get(0), QStringLiteral("1"));
}

TEST_F(ShapesTest, CheckBoxXmlAndScript) {
  NewReport();
  TjqCheckBoxView box;
  box.Name = QStringLiteral("Check1");
  box.CheckStyle = csCheck;
  box.CheckColor = 255;
  box.Memo.Add(QStringLiteral("[a<b]"));
  TMemoryStream xml;
  box.WriteXMLElement(xml);
  EXPECT_TRUE(
      QString::fromUtf8(xml.Bytes())
          .endsWith(QStringLiteral(" CheckStyle=\"1\" CheckColor=\"255\" Text=\"[a&#60;b]\"")))
      << xml.Bytes().toStdString();
  box.SetPropValue(QStringLiteral("checkstyle"), 0);
  box.SetPropValue(QStringLiteral("CheckColor"), 77);
  EXPECT_EQ(box.GetPropValue(QStringLiteral("CHECKSTYLE")).AsInteger(), csCross);
  EXPECT_EQ(box.GetPropValue(QStringLiteral("checkcolor")).AsInteger(), 77);
  EXPECT_EQ(jqConsts->GetVariable(QStringLiteral("csCheck")).AsInteger(), 1);
}

// Rounded rectangle: a white body with a grey shadow 6 pixels right and down, frame lines in
// the frame colour, no white underlay in the preview.
TEST_F(ShapesTest, RoundRectShadowAndBody) {
  NewReport();
  TjqRoundRectView view;
  view.SetBounds(10, 10, 60, 40);
  view.RoundRect = 0;  // square corners make the probes exact
  // Drawn over green, so that what the view leaves unpainted shows.
  QImage image(90, 70, QImage::Format_RGB32);
  auto draw = [&](quint8 docMode) {
    image.fill(Qt::green);
    jqDocMode = docMode;
    TImageCanvas canvas(&image);
    view.Draw(&canvas);
    canvas.EndPaint();
    jqDocMode = 0;
  };
  draw(1);
  const QRgb grey = 0x808080, green = 0x00FF00;
  EXPECT_EQ(At(image, 68, 48), grey) << "shadow below right";
  EXPECT_EQ(At(image, 68, 13), green) << "no shadow in the top 6 rows";
  EXPECT_EQ(At(image, 13, 48), green) << "no shadow in the left 6 columns";
  EXPECT_EQ(At(image, 30, 25), kWhite) << "body";
  EXPECT_EQ(At(image, 10, 25), kBlack) << "frame";
  EXPECT_EQ(At(image, 64, 25), kBlack) << "right edge of the body at width - 6";
  EXPECT_EQ(view.AllFramed, 1);

  // Not all frame lines: the outline takes the body's colour.
  view.FrameTyp = frLeft;
  draw(1);
  EXPECT_EQ(At(image, 10, 25), kWhite);
  EXPECT_EQ(view.AllFramed, 0);

  // While designing, the whole area with the shadow is painted white first.
  view.FrameTyp = frAll;
  draw(0);
  EXPECT_EQ(At(image, 13, 48), kWhite);
}

int LeftmostDark(const QImage& image, int top, int bottom) {
  for (int x = 0; x < image.width(); ++x)
    for (int y = top; y < bottom; ++y)
      if (qRed(image.pixel(x, y)) < 100 && qGreen(image.pixel(x, y)) < 100) return x;
  return -1;
}

TEST_F(ShapesTest, RoundRectTextKeepsOffTheCorners) {
  NewReport();
  auto setUp = [](TjqMemoView& v) {
    v.SetBounds(10, 10, 150, 40);
    v.FrameTyp = 0;
    v.Memo.Add(QStringLiteral("Wy"));
    v.Font.SetName(QStringLiteral("Arial"));
    v.Font.SetSize(14);
  };
  TjqMemoView memo;
  setUp(memo);
  TjqRoundRectView rr;
  setUp(rr);
  rr.ShadowWidth = 0;
  rr.FrameTyp = 0;
  const QImage a = Draw(memo, 200, 70, 1);
  const QImage b = Draw(rr, 200, 70, 1);
  EXPECT_EQ(LeftmostDark(b, 15, 45) - LeftmostDark(a, 15, 45), 10 / 4);
  EXPECT_EQ(rr.GapX, memo.GapX) << "the gaps are put back";
}

TEST_F(ShapesTest, RoundRectGradients) {
  NewReport();
  struct Probe {
    int x, y;
    bool red;  // red start colour or blue end colour dominates
  };
  // Area 100 x 60 at (10, 10).
  struct Row {
    int style;
    std::vector<Probe> probes;
  } rows[] = {
      {gsHorizontal, {{11, 40, true}, {108, 40, false}}},
      {gsVertical, {{60, 11, true}, {60, 68, false}}},
      {gsElliptic, {{11, 11, true}, {108, 68, true}, {60, 40, false}}},
      {gsRectangle, {{11, 40, true}, {60, 11, true}, {60, 40, false}}},
      {gsVertCenter, {{60, 11, true}, {60, 68, true}, {60, 40, false}}},
      {gsHorizCenter, {{11, 40, true}, {108, 40, true}, {60, 40, false}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.style);
    TjqRoundRectView view;
    view.SetBounds(10, 10, 100, 60);
    view.FrameTyp = 0;
    view.SetPropValue(QStringLiteral("Gradient"), true);
    view.SetPropValue(QStringLiteral("Style"), row.style);
    view.FillColor = clRedColor;
    view.ShadowColor = clBlueColor;
    const QImage image = Draw(view, 130, 90, 1);
    for (const Probe& p : row.probes) {
      const QRgb px = image.pixel(p.x, p.y);
      EXPECT_EQ(qRed(px) > qBlue(px), p.red)
          << "at " << p.x << "," << p.y << ": " << std::hex << px;
    }
  }
}

TEST_F(ShapesTest, RoundRectScriptPropertiesAndRecord) {
  NewReport();
  auto* rr =
      Place(std::make_unique<TjqRoundRectView>(), QStringLiteral("RoundRect1"), 5, 5, 80, 40);
  rr->SetPropValue(QStringLiteral("Gradient"), true);
  EXPECT_TRUE(rr->GetPropValue(QStringLiteral("Gradient")).AsBoolean());
  EXPECT_EQ(rr->GetPropValue(QStringLiteral("Style")).AsInteger(), 0);
  rr->SetPropValue(QStringLiteral("Style"), 4);
  EXPECT_EQ(rr->RoundSize, gsVertCenter);
  rr->SetPropValue(QStringLiteral("BeginColor"), 0x112233);
  EXPECT_EQ(rr->GetPropValue(QStringLiteral("ShadowColor")).AsInteger(), 0x112233);
  rr->SetPropValue(QStringLiteral("EndColor"), 0x445566);
  EXPECT_EQ(rr->FillColor, 0x445566);
  EXPECT_EQ(rr->GetPropValue(QStringLiteral("EndColor")).AsInteger(), 0x445566);

  const QByteArray gradientForm = SaveForm();
  EXPECT_EQ(FirstDifference(ReloadForm(gradientForm), gradientForm), -1);
  rr = dynamic_cast<TjqRoundRectView*>(report_->Pages->Pages(0)->Objects(0));
  ASSERT_NE(rr, nullptr);
  EXPECT_TRUE(rr->Gradient());
  EXPECT_EQ(rr->RoundSize, gsVertCenter);

  rr->SetPropValue(QStringLiteral("Gradient"), false);
  EXPECT_EQ(rr->GetPropValue(QStringLiteral("ShadowWidth")).AsInteger(), 10);
  rr->SetPropValue(QStringLiteral("RoundSize"), 12);
  EXPECT_EQ(rr->GetPropValue(QStringLiteral("Style")).AsInteger(), 0);
  EXPECT_EQ(rr->GetPropValue(QStringLiteral("RoundSize")).AsInteger(), 12);
  rr->SetPropValue(QStringLiteral("RoundRect"), false);
  EXPECT_FALSE(rr->GetPropValue(QStringLiteral("ROUNDRECT")).AsBoolean());
  EXPECT_EQ(jqConsts->GetVariable(QStringLiteral("gsHorizCenter")).AsInteger(), 5);

  // The record: the memo's, then 14 bytes.
  TjqMemoView memo;
  TMemoryStream a, b;
  memo.SaveToStream(a);
  TjqRoundRectView fresh;
  fresh.SaveToStream(b);
  EXPECT_EQ(b.Size() - a.Size(), 14);
}

// Every object of the family through a build: the prepared pages read back and save to the same
// bytes, and the check box carries the evaluated value of a sample database field.
TEST_F(ShapesTest, PreparedPagesRoundTrip) {
  UseSampleProducts(QStringLiteral(
      "SELECT product_id, in_stock FROM products WHERE product_id <= 3 ORDER BY product_id"));
  NewReport();
  AddDataBand(20, 40);
  Place(std::make_unique<TjqShapeView>(), QStringLiteral("Shape1"), 10, 22, 30, 30)->Shape =
      skEllipse;
  Place(std::make_unique<TjqCheckBoxView>(), QStringLiteral("Check1"), 50, 22, 20, 20)
      ->Memo.Add(QStringLiteral("[Products.in_stock]"));
  Place(std::make_unique<TjqRoundRectView>(), QStringLiteral("RoundRect1"), 80, 22, 100, 30)
      ->Memo.Add(QStringLiteral("№ [Products.product_id]"));
  ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
  ASSERT_GE(report_->PreparedPages->Count(), 1);

  QStringList checks, texts;
  for (TjqView* v : PreparedObjects(0)) {
    if (auto* c = dynamic_cast<TjqCheckBoxView*>(v)) checks << c->Memo.Get(0);
    if (auto* r = dynamic_cast<TjqRoundRectView*>(v)) texts << r->Memo.Get(0);
  }
  EXPECT_EQ(texts,
            QStringList({QStringLiteral("№ 1"), QStringLiteral("№ 2"), QStringLiteral("№ 3")}));
  ASSERT_EQ(checks.size(), 3);
  for (const QString& c : checks)
    EXPECT_TRUE(c == u"0" || c == u"1" || c == u"-1") << c.toStdString();

  TMemoryStream first;
  report_->PreparedPages->SaveToStream(&first);
  first.SetPosition(0);
  report_->PreparedPages->LoadFromStream(&first);
  TMemoryStream second;
  report_->PreparedPages->SaveToStream(&second);
  EXPECT_EQ(FirstDifference(second.Bytes(), first.Bytes()), -1);
}

}  // namespace
}  // namespace quarnel::test
