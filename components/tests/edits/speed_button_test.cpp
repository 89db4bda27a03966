// The utility library's speed button: glyph counts and images per state, the layout of glyph
// and caption, groups, the bevel and auto-repeat driven by the event loop.
#include "components/speed_button.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QTest>
#include <QWindow>

#include "components/tests/library_environment.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/scripted_ui_service.h"
#include "tests/common/prompt_bound.h"

namespace quarnel {
namespace {

constexpr TColor kFuchsia = RGB(255, 0, 255);

// A strip of n 16 x 16 images on fuchsia; image i holds a block of colour colours[i].
std::unique_ptr<TBitmap> Strip(int n, int width = -1) {
  const TColor colours[] = {clRed, clBlue, clGreen, clYellow, clAqua, clPurple};
  auto bitmap = std::make_unique<TBitmap>(width < 0 ? 16 * n : width, 16);
  TCanvas& c = bitmap->Canvas();
  c.Brush().SetColor(kFuchsia);
  c.FillRect(TRect(0, 0, bitmap->Width(), 16));
  for (int i = 0; i < n; ++i) {
    c.Brush().SetColor(colours[i % 6]);
    c.FillRect(TRect(16 * i + 4, 4, 16 * i + 12, 12));
  }
  bitmap->SetTransparentColor(kFuchsia);
  return bitmap;
}

TColor At(const QImage& image, int x, int y) {
  return QColorToColor(QColor::fromRgb(image.pixel(x, y)));
}

class KzButtonTest : public testing::Test {
 protected:
  KzButtonTest() {
    parent_.resize(300, 100);
    parent_.show();
  }
  TKzSpeedButton* Add(int left, int group = 0) {
    auto* button = new TKzSpeedButton(nullptr, &parent_);
    button->SetBounds(left, 10, 25, 25);
    button->SetGroupIndex(group);
    button->show();
    return button;
  }
  QWidget parent_;
};

TEST_F(KzButtonTest, DefaultsAndGlyphCounts) {
  TKzSpeedButton* b = Add(0);
  EXPECT_EQ(b->Width(), 25);
  EXPECT_EQ(b->Layout(), blGlyphTop);
  EXPECT_EQ(b->Spacing(), 1);
  EXPECT_EQ(b->Margin(), -1);
  EXPECT_EQ(b->InitPause(), 500);
  EXPECT_EQ(b->RepeatInterval(), 100);
  EXPECT_TRUE(b->ShowHint());
  struct Row {
    const char* name;
    int width;
    int want;
  };
  const Row rows[] = {{"64 x 16 holds 4", 64, 4},
                      {"80 x 16 holds 5", 80, 5},
                      {"96 x 16: ratio 6 gives 1", 96, 1},
                      {"50 x 16 keeps the count", 50, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    b->SetNumGlyphs(1);
    b->SetGlyph(Strip(row.width / 16, row.width).get());
    EXPECT_EQ(b->GetNumGlyphs(), row.want);
  }
  b->SetGlyph(Strip(4).get());
  b->SetGlyph(Strip(3, 50).get());
  EXPECT_EQ(b->GetNumGlyphs(), 4);  // 50 is no multiple of 16: the previous count stays
  b->SetNumGlyphs(9);
  EXPECT_EQ(b->GetNumGlyphs(), 5);
}

TEST_F(KzButtonTest, StateImagesOfATwoImageStrip) {
  TKzButtonGlyph glyph;
  glyph.SetSource(Strip(2).get());
  ASSERT_EQ(glyph.ImageCount(), 2);
  auto image = [&](TButtonState state) {
    const int index = glyph.CreateStateImage(state);
    return glyph.List()->Image(index);
  };
  EXPECT_EQ(At(image(bsDisabled), 8, 8), clBlue);  // its own slice, copied
  EXPECT_EQ(At(image(bsDown), 8, 8), clRed);       // fewer than 3 images: the up image
  EXPECT_EQ(At(image(bsUp), 8, 8), clRed);
  const TColor gray = At(image(bsInactive), 8, 8);
  EXPECT_EQ(gray, RGB(76, 76, 76));                     // slice 0 in grey
  EXPECT_EQ(qAlpha(image(bsInactive).pixel(0, 0)), 0);  // masked by the transparent colour
  // Five images: the inactive state has its own slice.
  glyph.SetSource(Strip(5).get());
  EXPECT_EQ(At(image(bsInactive), 8, 8), clAqua);
}

TEST(KzLayoutTest, GlyphAndCaptionPlacement) {
  TBitmap surface(100, 40);
  TCanvas& canvas = surface.Canvas();
  TKzButtonGlyph glyph;
  glyph.SetSource(Strip(1).get());
  const QSize text = canvas.TextExtent(QStringLiteral("Ab"));
  QString caption = QStringLiteral("Ab");
  // Margin -1 and Spacing -1 with the glyph left: equal gaps at both ends and between.
  const auto even =
      glyph.CalcLayout(canvas, TRect(0, 0, 100, 40), caption, blGlyphLeft, -1, -1, false);
  const int gap = (100 - 16 - text.width()) / 3;
  EXPECT_EQ(even.Glyph.x(), gap);
  EXPECT_EQ(even.Text.Left, gap + 16 + gap);
  EXPECT_EQ(even.Glyph.y(), 40 / 2 - 16 / 2);
  // Margin -1 only: the pair centred as C div 2 - (spacing + G + T) div 2.
  caption = QStringLiteral("Ab");
  const auto centred =
      glyph.CalcLayout(canvas, TRect(0, 0, 100, 40), caption, blGlyphLeft, -1, 4, false);
  EXPECT_EQ(centred.Glyph.x(), 50 - (4 + 16 + text.width()) / 2);
  EXPECT_EQ(centred.Text.Left, centred.Glyph.x() + 16 + 4);
  // A caption wider than the button is shortened with an ellipsis.
  caption = QStringLiteral("A very long caption indeed");
  const auto cut = glyph.CalcLayout(canvas, TRect(0, 0, 60, 40), caption, blGlyphTop, -1, 1, false);
  EXPECT_TRUE(caption.endsWith(QStringLiteral("...")));
  EXPECT_LE(cut.Text.Width(), 60);
  // Word wrap keeps the words and breaks the lines instead.
  glyph.WordWrap = true;
  caption = QStringLiteral("A very long caption indeed");
  const auto wrapped =
      glyph.CalcLayout(canvas, TRect(0, 0, 60, 80), caption, blGlyphTop, -1, 1, false);
  EXPECT_EQ(caption, QStringLiteral("A very long caption indeed"));
  EXPECT_GT(wrapped.Text.Height(), text.height());
}

TEST_F(KzButtonTest, GroupsAndDown) {
  TKzSpeedButton* a = Add(0, 1);
  TKzSpeedButton* b = Add(30, 1);
  TKzSpeedButton* plain = Add(60);
  plain->SetDown(true);
  EXPECT_FALSE(plain->Down());
  QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(a->Down());
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  // Without AllowAllUp the down button stays down.
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(b->Down());
  b->SetAllowAllUp(true);
  EXPECT_TRUE(a->AllowAllUp());  // the group takes the sender's setting
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(b->Down());
}

TEST_F(KzButtonTest, ClickSetsTheModalResultAndDropDownPoints) {
  TKzSpeedButton* b = Add(0);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
  // Released off the button: no click.
  QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(b->DropDownMenuPoint(), TPoint(-1, 25));
  EXPECT_EQ(b->DropDownMenuPoint(true), TPoint(26, 25));
  EXPECT_EQ(b->DropDownMenuPoint(false, true), TPoint(12, 25));
  b->SetMenuPosition(dmpRight);
  EXPECT_EQ(b->DropDownMenuPoint(), TPoint(25, -1));
  EXPECT_EQ(b->DropDownMenuPoint(true), TPoint(-1, -1));
}

TEST_F(KzButtonTest, APressThatPopsTheMenuNeverClicks) {
  TKzSpeedButton* b = Add(0);
  QMenu menu;
  menu.addAction(QStringLiteral("item"));
  b->SetDropDownMenu(&menu);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(menu.isVisible());
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(b->State(), bsUp);
  menu.hide();
  {
    QMenu gone;
    b->SetDropDownMenu(&gone);
  }
  EXPECT_EQ(b->DropDownMenu(), nullptr);  // cleared when the menu went
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
}

// The press that closes the menu reaches the button too once the menu is gone; it must not pop
// the menu up again. The presses go through the window, as the user's do.
TEST_F(KzButtonTest, ThePressThatClosesTheMenuDoesNotPopItUpAgain) {
  TKzSpeedButton* b = Add(0);
  QMenu menu;
  menu.addAction(QStringLiteral("item"));
  b->SetDropDownMenu(&menu);
  int pops = 0;
  QObject::connect(&menu, &QMenu::aboutToShow, [&] { ++pops; });
  QWindow* window = parent_.windowHandle();
  ASSERT_NE(window, nullptr);
  const QPoint at = b->mapTo(&parent_, QPoint(5, 5));
  auto click = [&] {
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
  };
  click();
  ASSERT_TRUE(menu.isVisible());
  click();  // closes the menu
  EXPECT_FALSE(menu.isVisible());
  EXPECT_EQ(pops, 1);
  EXPECT_EQ(b->State(), bsUp);
  EXPECT_FALSE(b->Dragging());
  click();  // a press of its own pops it up again
  EXPECT_TRUE(menu.isVisible());
  EXPECT_EQ(pops, 2);
  menu.hide();
}

TEST_F(KzButtonTest, ALinkedActionLendsItsStateAndImage) {
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(Qt::transparent);
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 12; ++x) red.setPixel(x, y, qRgb(255, 0, 0));
  QAction action;
  action.setIcon(QIcon(QPixmap::fromImage(red)));
  action.setCheckable(true);
  action.setChecked(true);
  action.setToolTip(QStringLiteral("Bold"));
  int triggered = 0;
  QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });

  TKzSpeedButton* grouped = Add(0, 1);
  grouped->SetAllowAllUp(true);
  grouped->SetAction(&action);
  EXPECT_TRUE(grouped->Down());
  EXPECT_EQ(grouped->Hint(), QStringLiteral("Bold"));
  ASSERT_EQ(grouped->GetGlyph().Width(), 16);
  EXPECT_EQ(grouped->GetGlyph().TransparentColor(), kFuchsia);
  EXPECT_EQ(At(grouped->GetGlyph().Image(), 8, 8), clRed);
  EXPECT_EQ(At(grouped->GetGlyph().Image(), 0, 0), kFuchsia);
  EXPECT_EQ(At(grouped->grab().toImage(), 13, 13), clRed);  // drawn, offset as pressed

  // Later changes of the action reach the button; a glyph of its own is kept.
  TKzSpeedButton* own = Add(30);
  own->SetGlyph(Strip(2).get());
  own->SetAction(&action);
  EXPECT_EQ(own->GetGlyph().Width(), 32);
  action.setChecked(false);
  EXPECT_FALSE(grouped->Down());
  action.setEnabled(false);
  EXPECT_FALSE(grouped->Enabled());
  EXPECT_FALSE(own->Enabled());
  action.setEnabled(true);

  // A click without a handler of its own triggers the action.
  QTest::mouseClick(own, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(triggered, 1);
  int clicks = 0;
  own->OnClick = [&](TObject*) { ++clicks; };
  QTest::mouseClick(own, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(triggered, 1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(KzButtonTest, BevelOfTheStyles) {
  TKzSpeedButton* b = Add(0);
  const QImage raised = b->Buffer();
  EXPECT_EQ(At(raised, 0, 0), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(At(raised, 24, 24), ColorToRGB(clWindowFrame));
  EXPECT_EQ(At(raised, 23, 23), ColorToRGB(clBtnShadow));
  b->SetStyle(bsWin31);
  const QImage old = b->Buffer();
  EXPECT_EQ(At(old, 0, 0), ColorToRGB(clWindowFrame));
  EXPECT_EQ(At(old, 1, 1), ColorToRGB(clBtnHighlight));
  // A flat button without the mouse shows no bevel.
  b->SetStyle(bsNew);
  b->SetFlat(true);
  EXPECT_EQ(At(b->Buffer(), 0, 0), ColorToRGB(clBtnFace));
}

TEST_F(KzButtonTest, TransparentFaceAndDropDownMark) {
  QPalette palette = parent_.palette();
  palette.setColor(QPalette::Window, QColor(0, 128, 0));
  parent_.setPalette(palette);
  parent_.setAutoFillBackground(true);
  TKzSpeedButton* b = Add(0);
  b->SetFlat(true);
  EXPECT_EQ(At(b->Buffer(), 12, 12), ColorToRGB(clBtnFace));
  b->SetTransparent(true);
  EXPECT_EQ(At(b->Buffer(), 12, 12), RGB(0, 128, 0));
  // The drop-down mark: 7, 5, 3 and 1 pixels in the button-text colour, centred without a
  // caption or glyph.
  b->SetTransparent(false);
  b->SetFlat(false);
  QMenu menu;
  b->SetDropDownMenu(&menu);
  const QImage marked = b->Buffer();
  b->SetMarkDropDown(false);
  const QImage plain = b->Buffer();
  int mark = 0;
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 25; ++x) {
      if (marked.pixel(x, y) == plain.pixel(x, y)) continue;
      EXPECT_EQ(At(marked, x, y), ColorToRGB(clBtnText)) << x << "," << y;
      ++mark;
    }
  }
  EXPECT_EQ(mark, 7 + 5 + 3 + 1);
}

// Held on a timer button: one click on release, and repeats from 500 ms after the press every
// 100 ms while the pointer stays on the button.
TEST_F(KzButtonTest, AutoRepeatFollowsTheEventLoop) {
  auto* b = new TKzTimerSpeedButton(nullptr, &parent_);
  b->SetBounds(0, 10, 25, 25);
  b->show();
  EXPECT_EQ(b->Style(), bsWin31);
  EXPECT_TRUE(b->AllowTimer());
  QElapsedTimer clock;
  std::vector<qint64> at;
  b->OnClick = [&](TObject*) { at.push_back(clock.elapsed()); };
  clock.start();
  QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
  // Read from the clicks' own times: a loaded machine delivers the ticks late, never early, and
  // a wait of the test's own may end late too.
  QTest::qWait(450);
  EXPECT_TRUE(at.empty() || at[0] >= 500);
  QTRY_VERIFY_WITH_TIMEOUT(at.size() >= 3, int(test::PromptBound(5000)));
  EXPECT_GE(at[0], 500);
  // The repeats come RepeatInterval apart (on average: a late tick may catch up).
  EXPECT_GE((at.back() - at.front()) / qint64(at.size() - 1), 90);
  // Off the button the repeats stop; back on they go on.
  QTest::mouseMove(b, QPoint(60, 60));
  QMouseEvent move(QEvent::MouseMove, QPointF(60, 60), b->mapToGlobal(QPointF(60, 60)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(b, &move);
  const size_t before = at.size();
  QTest::qWait(350);
  EXPECT_EQ(at.size(), before);
  QMouseEvent back(QEvent::MouseMove, QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(b, &back);
  QTRY_VERIFY_WITH_TIMEOUT(at.size() > before, int(test::PromptBound(5000)));
  const size_t held = at.size();
  QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(at.size(), held + 1);  // the release clicks once
  QTest::qWait(250);
  EXPECT_EQ(at.size(), held + 1);  // and the timer is off
}

TEST_F(KzButtonTest, ARepeatClickThatFailsStopsTheTimer) {
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  auto* b = new TKzTimerSpeedButton(nullptr, &parent_);
  b->SetBounds(0, 10, 25, 25);
  b->show();
  int calls = 0;
  b->OnClick = [&](TObject*) {
    ++calls;
    throw EConvertError(QStringLiteral("bad"));
  };
  QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::qWait(800);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(b->RepeatTimer()->isActive());
  ASSERT_EQ(ui.Calls().size(), 1u);  // shown by the application's handler
  EXPECT_TRUE(ui.Calls()[0].Text.startsWith(QStringLiteral("bad")));
  QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(50, 50));
}

}  // namespace
}  // namespace quarnel
