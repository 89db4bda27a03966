// The speed button: glyph images, the painted look of every state, clicks, groups and the
// shared image lists.
#include "designer/speed_button.h"

#include <gtest/gtest.h>

#include <QTest>

#include "designer/tests/controls/painted_colors.h"
#include "platform/graphics/bitmap.h"

namespace quarnel {
namespace {

using namespace jq_ctrls;

using test::At;
using test::kFace;
using test::kHighlight;
using test::kShadow;

// A hand-drawn 16 x 16 glyph on olive: a red block (4..9, 4..9), a black bar under it on row 12
// (x 4..9) and a white dot at (13, 2).
std::unique_ptr<TBitmap> MakeGlyph(int images = 1) {
  auto bitmap = std::make_unique<TBitmap>(16 * images, 16);
  TCanvas& c = bitmap->Canvas();
  c.Brush().SetColor(clOlive);
  c.FillRect(TRect(0, 0, 16 * images, 16));
  for (int i = 0; i < images; ++i) {
    const int x = 16 * i;
    c.Brush().SetColor(i == 1 ? clGray : clRed);
    c.FillRect(TRect(x + 4, 4, x + 10, 10));
    c.Brush().SetColor(clBlack);
    c.FillRect(TRect(x + 4, 12, x + 10, 13));
    c.SetPixels(x + 13, 2, clWhite);
  }
  return bitmap;
}

class SpeedButtonTest : public testing::Test {
 protected:
  SpeedButtonTest() {
    parent_.resize(300, 100);
    parent_.show();
  }
  TjqSpeedButton* AddButton(int left, int group = 0) {
    auto* button = new TjqSpeedButton(nullptr, &parent_);
    button->SetBounds(left, 10, 22, 22);
    button->SetGroupIndex(group);
    button->show();
    return button;
  }

  QWidget parent_;
};

TEST(GlyphImageTest, GrayFormulaKeepsTransparentAndFace) {
  struct Row {
    const char* name;
    TColor color;
    TColor want;
  };
  const Row rows[] = {
      {"pure red", clRed, RGB(76, 76, 76)},
      {"white", clWhite, RGB(255, 255, 255)},
      {"black", clBlack, RGB(0, 0, 0)},
      {"mixed", RGB(10, 200, 30), RGB(123, 123, 123)},
      {"transparent colour unchanged", clOlive, clOlive},
      {"face colour unchanged", kFace, kFace},
      {"system face unchanged", clBtnFace, clBtnFace},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(jqGrayColor(row.color, clOlive), row.want);
  }
}

TEST(GlyphImageTest, GrayedEmbossedAndSystemColouredImages) {
  const QImage glyph = MakeGlyph()->Image();

  const QImage grayed = jqGrayedGlyph(glyph, clOlive);
  EXPECT_EQ(At(grayed, 0, 0), kFace);  // the transparent background turns into the face
  EXPECT_EQ(At(grayed, 5, 5), RGB(76, 76, 76));
  EXPECT_EQ(At(grayed, 5, 12), RGB(0, 0, 0));
  EXPECT_EQ(At(grayed, 13, 2), RGB(255, 255, 255));

  // Black pixels embossed: shadow in place, highlight one pixel right and down; the rest face.
  const QImage embossed = jqEmbossedGlyph(glyph);
  EXPECT_EQ(At(embossed, 4, 12), kShadow);
  EXPECT_EQ(At(embossed, 9, 12), kShadow);
  EXPECT_EQ(At(embossed, 10, 13), kHighlight);
  EXPECT_EQ(At(embossed, 5, 13), kHighlight);
  EXPECT_EQ(At(embossed, 4, 13), kFace);
  EXPECT_EQ(At(embossed, 5, 5), kFace);  // the red block leaves no trace
  EXPECT_EQ(At(embossed, 0, 0), kFace);

  const QImage colored = jqSystemColoredGlyph(MakeGlyph(2)->Image().copy(16, 0, 16, 16), clOlive);
  EXPECT_EQ(At(colored, 13, 2), kHighlight);
  EXPECT_EQ(At(colored, 5, 5), kShadow);
  EXPECT_EQ(At(colored, 0, 0), kFace);
  EXPECT_EQ(At(colored, 5, 12), clBlack);

  const QImage pattern = jqButtonPattern();
  EXPECT_EQ(At(pattern, 0, 0), clWhite);
  EXPECT_EQ(At(pattern, 1, 1), clWhite);
  EXPECT_EQ(At(pattern, 1, 0), kFace);
  EXPECT_EQ(At(pattern, 6, 7), kFace);
}

TEST(GlyphImageTest, LayoutTable) {
  struct Row {
    const char* name;
    TButtonLayout layout;
    QSize text;
    int margin;
    int spacing;
    TPoint glyph;
    TPoint caption;
  };
  // Client 100 x 30 at (1, 1), glyph 16 x 16.
  const Row rows[] = {
      {"glyph only, centred", blGlyphLeft, {0, 0}, -1, 4, {43, 8}, {59, 16}},
      {"left, centred together", blGlyphLeft, {40, 13}, -1, 4, {21, 8}, {41, 10}},
      {"left, both spread", blGlyphLeft, {40, 13}, -1, -1, {15, 8}, {45, 10}},
      {"left, margin given", blGlyphLeft, {40, 13}, 3, 4, {4, 8}, {24, 10}},
      {"left, margin given, spread", blGlyphLeft, {40, 13}, 3, -1, {4, 8}, {40, 10}},
      {"right, margin given", blGlyphRight, {40, 13}, 3, 4, {82, 8}, {38, 10}},
      {"top, centred together", blGlyphTop, {40, 13}, -1, 1, {43, 1}, {31, 18}},
      {"bottom, margin given", blGlyphBottom, {40, 13}, 0, 1, {43, 15}, {31, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TjqButtonLayout placed = jqCalcButtonLayout(TRect(1, 1, 101, 31), QSize(16, 16), row.text,
                                                      row.layout, row.margin, row.spacing);
    EXPECT_EQ(placed.Glyph, row.glyph);
    EXPECT_EQ(placed.Caption.TopLeft(), row.caption);
    EXPECT_EQ(placed.Caption.Width(), row.text.width());
  }
}

TEST(GlyphPainterTest, StripWidthDecidesTheImageCount) {
  struct Row {
    const char* name;
    int width;
    int want;
  };
  const Row rows[] = {
      {"four images", 64, 4},
      {"two images", 32, 2},
      {"five is too many", 80, 1},
      {"not a multiple keeps the count", 30, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TButtonGlyph painter;
    painter.SetImageCount(1);
    TBitmap strip(row.width, 16);
    painter.SetSource(&strip);
    EXPECT_EQ(painter.ImageCount(), row.want);
  }
  TButtonGlyph painter;
  TBitmap four(64, 16);
  painter.SetSource(&four);
  TBitmap odd(30, 16);
  painter.SetSource(&odd);
  EXPECT_EQ(painter.ImageCount(), 4);
}

TEST(GlyphPainterTest, ListsAreSharedPerSizeAndFreedWithTheLastPainter) {
  const auto glyph = MakeGlyph();
  auto small = std::make_unique<TBitmap>(20, 20);
  {
    TButtonGlyph a;
    TButtonGlyph b;
    TButtonGlyph c;
    a.SetSource(glyph.get());
    b.SetSource(glyph.get());
    c.SetSource(small.get());
    EXPECT_EQ(GlyphCache(), nullptr);  // nothing made yet
    EXPECT_GE(a.CreateStateImage(bsUp), 0);
    EXPECT_GE(b.CreateStateImage(bsUp), 0);
    EXPECT_GE(c.CreateStateImage(bsUp), 0);
    ASSERT_NE(GlyphCache(), nullptr);
    EXPECT_EQ(a.List(), b.List());
    EXPECT_NE(a.List(), c.List());
    EXPECT_EQ(GlyphCache()->ListCount(), 2);
    EXPECT_EQ(a.List()->Count(), 2);

    // A state image is made once; down falls back to up with fewer than three images.
    EXPECT_EQ(a.CreateStateImage(bsUp), a.CreateStateImage(bsUp));
    EXPECT_EQ(a.CreateStateImage(bsDown), a.CreateStateImage(bsUp));
    EXPECT_EQ(a.List()->Count(), 2);

    // Freed slots are taken again before the list grows.
    TGlyphList* list = a.List();
    const int slotCount = list->SlotCount();
    b.Invalidate();
    EXPECT_EQ(list->Count(), 1);
    b.CreateStateImage(bsGrayed);
    EXPECT_EQ(list->SlotCount(), slotCount);
    c.SetSource(nullptr);
    EXPECT_EQ(GlyphCache()->ListCount(), 1);
    EXPECT_EQ(c.CreateStateImage(bsUp), -1);
  }
  EXPECT_EQ(GlyphCache(), nullptr);
}

TEST_F(SpeedButtonTest, PaintsEveryStateWithItsLook) {
  const auto glyph = MakeGlyph();
  TjqSpeedButton* button = AddButton(10, 1);
  button->SetGlyph(glyph.get());
  button->SetAllowAllUp(true);

  // Up: raised face, the coloured glyph at (3, 3).
  QImage img = button->Buffer();
  EXPECT_EQ(At(img, 0, 0), kHighlight);
  EXPECT_EQ(At(img, 21, 21), clBlack);
  EXPECT_EQ(At(img, 20, 20), kShadow);
  EXPECT_EQ(At(img, 3 + 5, 3 + 5), clRed);
  EXPECT_EQ(At(img, 3 + 1, 3 + 1), kFace);  // olive is transparent

  // Down while pressed: sunken face, glyph one pixel right and down.
  QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(button->State(), bsDown);
  img = button->Buffer();
  EXPECT_EQ(At(img, 0, 0), clBlack);
  EXPECT_EQ(At(img, 21, 21), kHighlight);
  EXPECT_EQ(At(img, 4 + 4, 4 + 4), clRed);
  EXPECT_EQ(At(img, 3 + 4, 3 + 4), kFace);

  // Latched in its group: the pattern shows through the glyph's transparent pixels.
  QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(button->Down());
  EXPECT_EQ(button->State(), bsExclusive);
  img = button->Buffer();
  EXPECT_EQ(At(img, 4, 4), clWhite);  // column and row of one parity
  EXPECT_EQ(At(img, 5, 4), kFace);
  EXPECT_EQ(At(img, 4 + 5, 4 + 5), clRed);

  // Disabled: the embossed image of the glyph's black pixels.
  button->SetDown(false);
  button->SetEnabled(false);
  img = button->Buffer();
  EXPECT_EQ(At(img, 3 + 4, 3 + 12), kShadow);
  EXPECT_EQ(At(img, 3 + 10, 3 + 13), kHighlight);
  EXPECT_EQ(At(img, 3 + 5, 3 + 5), kFace);
}

TEST_F(SpeedButtonTest, FlatGrayedInactiveUntilTheMouseIsOver) {
  const auto glyph = MakeGlyph();
  TjqSpeedButton* button = AddButton(10);
  button->SetFlat(true);
  button->SetGlyph(glyph.get());
  int entered = 0;
  int left = 0;
  button->OnMouseEnter = [&](TObject*) { ++entered; };
  button->OnMouseLeave = [&](TObject*) { ++left; };

  QImage img = button->Buffer();
  EXPECT_EQ(At(img, 0, 0), kFace);  // no border
  EXPECT_EQ(At(img, 21, 21), kFace);
  EXPECT_EQ(At(img, 3 + 5, 3 + 5), RGB(76, 76, 76));
  EXPECT_EQ(At(img, 3 + 13, 3 + 2), clWhite);

  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(button, &enter);
  EXPECT_TRUE(button->MouseInControl());
  EXPECT_EQ(entered, 1);
  img = button->Buffer();
  EXPECT_EQ(At(img, 0, 0), kHighlight);
  EXPECT_EQ(At(img, 21, 21), kShadow);
  EXPECT_EQ(At(img, 3 + 5, 3 + 5), clRed);

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(button, &leave);
  EXPECT_FALSE(button->MouseInControl());
  EXPECT_EQ(left, 1);
  EXPECT_EQ(At(button->Buffer(), 3 + 5, 3 + 5), RGB(76, 76, 76));

  // Without GrayedInactive the glyph keeps its colours.
  button->SetGrayedInactive(false);
  EXPECT_EQ(At(button->Buffer(), 3 + 5, 3 + 5), clRed);
}

TEST_F(SpeedButtonTest, CaptionColours) {
  TjqSpeedButton* button = AddButton(0);
  button->SetBounds(0, 40, 80, 22);
  button->SetCaption(QStringLiteral("&Wide"));
  auto count = [](const QImage& img, TColor color) {
    int n = 0;
    // Inside the button's face, away from its bevel.
    for (int y = 2; y < img.height() - 2; ++y) {
      for (int x = 2; x < img.width() - 2; ++x) n += At(img, x, y) == color ? 1 : 0;
    }
    return n;
  };
  QImage img = button->Buffer();
  EXPECT_GT(count(img, clBlack), 0);
  EXPECT_EQ(count(img, clGray), 0);

  // Disabled: gray text with a white copy one pixel right and down.
  button->SetEnabled(false);
  img = button->Buffer();
  EXPECT_EQ(count(img, clBlack), 0);
  EXPECT_GT(count(img, clGray), 0);
  int shadowed = 0;
  for (int y = 2; y < img.height() - 3; ++y) {
    for (int x = 2; x < img.width() - 3; ++x) {
      if (At(img, x, y) == clGray && At(img, x + 1, y + 1) != clGray) {
        EXPECT_EQ(At(img, x + 1, y + 1), clWhite) << x << "," << y;
        ++shadowed;
      }
    }
  }
  EXPECT_GT(shadowed, 0);
}

TEST_F(SpeedButtonTest, LargeButtonsPaintAlike) {
  const auto glyph = MakeGlyph();
  TjqSpeedButton* small = AddButton(10);
  TjqSpeedButton* large = AddButton(10);
  small->SetBounds(0, 40, 100, 20);
  large->SetBounds(0, 70, 101, 20);
  for (TjqSpeedButton* b : {small, large}) {
    b->SetGlyph(glyph.get());
    b->SetCaption(QStringLiteral("Go"));
  }
  const QImage a = small->Buffer();
  const QImage b = large->Buffer();
  EXPECT_EQ(At(b, 100, 19), clBlack);
  EXPECT_EQ(At(b, 0, 0), kHighlight);
  EXPECT_EQ(a.copy(0, 0, 40, 20), b.copy(0, 0, 40, 20).convertToFormat(a.format()))
      << "the glyph and caption start alike";
}

TEST_F(SpeedButtonTest, ClicksAndGroups) {
  TjqSpeedButton* plain = AddButton(0);
  int clicks = 0;
  plain->OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, plain);
    ++clicks;
  };
  plain->SetDown(true);
  EXPECT_FALSE(plain->Down()) << "a button outside any group cannot latch";
  QTest::mouseClick(plain, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(plain->State(), bsUp);

  // Pressed and dragged off: up while outside, down when back, no click when released outside.
  QTest::mousePress(plain, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseMove(plain, QPoint(40, 5));
  EXPECT_EQ(plain->State(), bsUp);
  QTest::mouseMove(plain, QPoint(6, 6));
  EXPECT_EQ(plain->State(), bsDown);
  QTest::mouseMove(plain, QPoint(40, 5));
  QTest::mouseRelease(plain, Qt::LeftButton, {}, QPoint(40, 5));
  EXPECT_EQ(clicks, 1);

  TjqSpeedButton* a = AddButton(30, 7);
  TjqSpeedButton* b = AddButton(60, 7);
  TjqSpeedButton* other = AddButton(90, 8);
  other->SetDown(true);
  QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(a->Down());
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  EXPECT_EQ(a->State(), bsUp);
  EXPECT_TRUE(other->Down()) << "another group is not touched";

  // AllowAllUp False: clicking the down button leaves it down, also SetDown(false).
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(b->Down());
  b->SetDown(false);
  EXPECT_TRUE(b->Down());

  // The group shares the presser's AllowAllUp; then a click releases.
  b->SetAllowAllUp(true);
  EXPECT_TRUE(a->AllowAllUp());
  EXPECT_FALSE(other->AllowAllUp());
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(b->Down());
  EXPECT_FALSE(a->Down());

  // A double click counts only for a down button.
  int doubles = 0;
  a->OnDblClick = [&](TObject*) { ++doubles; };
  QTest::mouseDClick(a, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(doubles, 0);
  a->SetDown(true);
  QTest::mouseDClick(a, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(doubles, 1);

  // A disabled button ignores the mouse.
  plain->SetEnabled(false);
  QTest::mouseClick(plain, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
}

TEST_F(SpeedButtonTest, PropertyRules) {
  TjqSpeedButton* button = AddButton(0);
  EXPECT_EQ(button->Width(), 22);
  EXPECT_EQ(button->Height(), 22);
  button->SetMargin(-5);
  EXPECT_EQ(button->Margin(), -1);
  button->SetMargin(2);
  EXPECT_EQ(button->Margin(), 2);
  button->SetNumGlyphs(9);
  EXPECT_EQ(button->GetNumGlyphs(), 4);
  button->SetNumGlyphs(0);
  EXPECT_EQ(button->GetNumGlyphs(), 4);

  // Drawing on the glyph repaints with the new picture.
  button->SetNumGlyphs(1);
  button->GetGlyph().SetSize(16, 16);
  button->GetGlyph().Canvas().Brush().SetColor(clBlue);
  button->GetGlyph().Canvas().FillRect(TRect(0, 0, 16, 15));
  button->GetGlyph().Canvas().SetPixels(0, 15, clOlive);
  EXPECT_EQ(At(button->Buffer(), 6, 6), clBlue);
}

TEST_F(SpeedButtonTest, AcceleratorClicksAnEnabledButton) {
  TjqSpeedButton* button = AddButton(0);
  button->SetBounds(0, 0, 80, 22);
  button->SetCaption(QStringLiteral("&Print"));
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  parent_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&parent_));
  QTest::keyClick(&parent_, Qt::Key_P, Qt::AltModifier);
  EXPECT_EQ(clicks, 1);
  QTest::keyClick(&parent_, Qt::Key_X, Qt::AltModifier);
  EXPECT_EQ(clicks, 1);
  button->SetEnabled(false);
  QTest::keyClick(&parent_, Qt::Key_P, Qt::AltModifier);
  EXPECT_EQ(clicks, 1);
}

TEST_F(SpeedButtonTest, DrawButtonGlyphOnAnotherCanvas) {
  const auto glyph = MakeGlyph();
  TjqSpeedButton* button = AddButton(0);
  button->SetGlyph(glyph.get());
  QImage target(20, 20, QImage::Format_RGB32);
  target.fill(Qt::green);
  {
    TImageCanvas canvas(&target);
    jqDrawButtonGlyph(*button, canvas, 2, 2, true);
  }
  EXPECT_EQ(At(target, 2 + 5, 2 + 5), clRed);
  EXPECT_EQ(At(target, 2, 2), kFace);  // over the face colour
  EXPECT_EQ(At(target, 1, 1), clLime);
  {
    TImageCanvas canvas(&target);
    jqDrawButtonGlyph(*button, canvas, 2, 2, false);
  }
  EXPECT_EQ(At(target, 2 + 4, 2 + 12), kShadow);
  EXPECT_EQ(At(target, 2 + 5, 2 + 5), kFace);
}

}  // namespace
}  // namespace quarnel
