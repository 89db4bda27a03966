// The colour palette of the designer's colour buttons, and the property window's popup list.
#include "designer/color_selector.h"

#include <gtest/gtest.h>

#include "designer/speed_button.h"
#include "platform/ui/scripted_ui_service.h"

namespace quarnel {
namespace {

class ColorSelectorTest : public testing::Test {
 protected:
  ColorSelectorTest() {
    form.SetClientSize(300, 300);
    selector = new TColorSelector(&form);
    selector->OnColorPicked = [this](TObject*) {
      ++picked;
      visibleAtPick = selector->Visible();
    };
  }

  TScriptedUiService ui;
  TUiServiceScope uiScope{ui};
  TForm form;
  TColorSelector* selector;
  int picked = 0;
  bool visibleAtPick = true;
};

TEST_F(ColorSelectorTest, Layout) {
  EXPECT_EQ(selector->Width(), 96);
  EXPECT_EQ(selector->Height(), 132);
  EXPECT_EQ(selector->parentWidget(), &form);
  EXPECT_EQ(selector->Buttons(5)->BoundsRect(), TRect(4 + 22, 4 + 22, 48, 48));
  EXPECT_EQ(selector->Buttons(16)->BoundsRect(), TRect(4, 92, 92, 110));
  EXPECT_EQ(selector->OtherButton, selector->Buttons(17));
  EXPECT_EQ(selector->Buttons(16)->Caption(), QStringLiteral("Прозрачный"));
  EXPECT_EQ(selector->OtherButton->Caption(), QStringLiteral("Другой..."));
}

TEST_F(ColorSelectorTest, PickingHidesBeforeTheEvent) {
  const struct {
    int tag;
    TColor color;
  } rows[] = {{0, clWhite}, {7, clTeal}, {15, clAqua}, {16, clTransparent}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.tag);
    selector->SetVisible(true);
    picked = 0;
    selector->ButtonClick(selector->Buttons(row.tag));
    EXPECT_EQ(selector->SelectedColor, row.color);
    EXPECT_EQ(picked, 1);
    EXPECT_FALSE(visibleAtPick);
  }
}

TEST_F(ColorSelectorTest, OtherColourFromTheDialog) {
  selector->SelectedColor = clRed;
  selector->SetVisible(true);
  ui.Queue(TUiAnswer::Cancel());
  selector->ButtonClick(selector->OtherButton);
  EXPECT_FALSE(selector->Visible());
  EXPECT_EQ(selector->SelectedColor, clRed);
  EXPECT_EQ(picked, 0) << "cancelled: no event";

  selector->SetVisible(true);
  ui.Queue(TUiAnswer::ChosenColor(0x123456));
  selector->ButtonClick(selector->OtherButton);
  EXPECT_EQ(selector->SelectedColor, TColor(0x123456));
  EXPECT_EQ(picked, 1);
}

TEST_F(ColorSelectorTest, ShowColor) {
  selector->ShowColor(clNavy);
  EXPECT_TRUE(selector->Buttons(5)->Down());
  EXPECT_TRUE(selector->OtherButton->GetGlyph().Empty());
  selector->ShowColor(clTransparent);
  EXPECT_TRUE(selector->Buttons(16)->Down());
  EXPECT_FALSE(selector->Buttons(5)->Down());
  // A system colour is shown on the other-colour button; the pressed button stays.
  selector->ShowColor(clBtnFace);
  EXPECT_TRUE(selector->Buttons(16)->Down());
  const TBitmap& glyph = selector->OtherButton->GetGlyph();
  ASSERT_FALSE(glyph.Empty());
  EXPECT_EQ(glyph.Width(), 12);
  EXPECT_EQ(QColorToColor(QColor::fromRgb(glyph.Image().pixel(5, 5))), ColorToRGB(clBtnFace));
  EXPECT_EQ(QColorToColor(QColor::fromRgb(glyph.Image().pixel(0, 5))), ColorToRGB(clBtnShadow));
  selector->ShowColor(clBlack);
  EXPECT_TRUE(selector->OtherButton->GetGlyph().Empty());
}

TEST(PopupListBoxTest, Construction) {
  TjqPopupListBox popup;
  EXPECT_EQ(popup.BorderStyle(), bsNone);
  EXPECT_EQ(popup.ClientWidth(), 115);
  EXPECT_EQ(popup.ClientHeight(), 63);
  ASSERT_NE(popup.List, nullptr);
  EXPECT_EQ(popup.List->parentWidget(), &popup);
}

}  // namespace
}  // namespace quarnel
