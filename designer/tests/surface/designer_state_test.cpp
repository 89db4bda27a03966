// The routines the designer's features share: band order, selection queries and the colour
// glyphs of the colour buttons.
#include "designer/designer_state.h"

#include "designer/dock.h"
#include "designer/tests/designer_test_support.h"

namespace quarnel::test {
namespace {

class DesignerStateTest : public DesignerTestBase {
 protected:
  DesignerStateTest() {
    report.Pages->Add();
    page = report.Pages->Pages(0);
    form = std::make_unique<TjqDesignerForm>(true);
    form->SwitchPage(0);
    jqCurrentDesigner = form.get();
  }
  ~DesignerStateTest() override {
    jqCurrentDesigner = nullptr;
    form.reset();
  }

  TjqBandView* AddBand(const QString& name, int type) {
    auto band = std::make_unique<TjqBandView>();
    band->Name = name;
    band->SetBandType(type);
    TjqBandView* result = band.get();
    page->Add(std::move(band));
    return result;
  }

  QString Order() const {
    QStringList names;
    for (TjqView* v : page->ObjectPointers()) names << v->Name;
    return names.join(u' ');
  }

  TjqPage* page = nullptr;
  std::unique_ptr<TjqDesignerForm> form;
};

TEST_F(DesignerStateTest, ArrangeBands) {
  AddMemo(page, QStringLiteral("M1"), 0, 0, 10, 10);
  AddBand(QStringLiteral("Data"), btMasterData);
  AddBand(QStringLiteral("CrossH"), btCrossHeader);
  AddMemo(page, QStringLiteral("M2"), 0, 0, 10, 10);
  AddBand(QStringLiteral("Title"), btReportTitle);
  AddBand(QStringLiteral("Over1"), btOverlay);
  AddBand(QStringLiteral("CrossD"), btCrossData);
  AddBand(QStringLiteral("Over2"), btOverlay);
  jqArrangeBands();
  EXPECT_EQ(Order(), QStringLiteral("Over1 Data Title Over2 CrossH CrossD M1 M2"));
  jqArrangeBands();
  EXPECT_EQ(Order(), QStringLiteral("Over1 Data Title Over2 CrossH CrossD M1 M2"));
}

TEST_F(DesignerStateTest, SelectionQueries) {
  EXPECT_EQ(jqLastSelectedIndex(), -1);
  TjqView* m1 = AddMemo(page, QStringLiteral("M1"), 10, 10, 20, 20);
  TjqBandView* band = AddBand(QStringLiteral("Data"), btMasterData);
  TjqView* m2 = AddMemo(page, QStringLiteral("M2"), 100, 100, 20, 20);
  EXPECT_EQ(jqLastSelectedIndex(), 2) << "nothing selected: the last object";
  m1->Selected = 1;
  EXPECT_EQ(jqLastSelectedIndex(), 0);
  TjqView* found = nullptr;
  EXPECT_FALSE(jqFindSelectedBand(found));
  band->Selected = 1;
  EXPECT_TRUE(jqFindSelectedBand(found));
  EXPECT_EQ(found, band);
  EXPECT_EQ(jqLastSelectedIndex(), 1);

  jqBuildSelectionRegion();
  EXPECT_TRUE(jqSelectionRegion.Contains(5, 5)) << "grown by 10";
  EXPECT_FALSE(jqSelectionRegion.Contains(110, 110));

  form->SelectAll();
  EXPECT_EQ(jqSelectedCount, 3);
  EXPECT_EQ(m2->Selected, 1);
  form->UnselectAll();
  EXPECT_EQ(jqSelectedCount, 0);
  EXPECT_EQ(m1->Selected, 0);

  EXPECT_TRUE(jqPageHasBandType(btMasterData));
  EXPECT_FALSE(jqPageHasBandType(btReportTitle));
  EXPECT_EQ(jqFirstFreeBandType(), btReportTitle);
  for (int type = 0; type <= 21; ++type) AddBand(QStringLiteral("B%1").arg(type), type);
  EXPECT_EQ(jqFirstFreeBandType(), btMasterData) << "all taken";
}

TEST_F(DesignerStateTest, ColorGlyphs) {
  const QRgb red = qRgb(255, 0, 0);
  const QImage strip = form->Image1.Image();
  ASSERT_EQ(strip.size(), QSize(96, 16));
  int reds = 0;
  for (int x = 32; x < 48; ++x) reds += strip.pixel(x, 13) == red ? 1 : 0;
  EXPECT_GT(reds, 10) << "the fill slot's colour bar";

  jqPaintColorGlyph(clBlue, form->ClB1, 1);
  const QImage blue = form->ClB1->GetGlyph().Image();
  EXPECT_EQ(blue.width(), 32);
  EXPECT_EQ(form->ClB1->GetNumGlyphs(), 2);
  EXPECT_EQ(blue.pixel(5, 13), qRgb(0, 0, 255));
  EXPECT_EQ(blue.pixel(5, 14), qRgb(0, 0, 255));

  jqPaintColorGlyph(clTransparent, form->ClB1, 1);
  const QImage none = form->ClB1->GetGlyph().Image();
  const QRgb face = ColorToQColor(clBtnFace).rgb();
  for (int x = 1; x <= 14; ++x) EXPECT_EQ(none.pixel(x, 13), face) << x;
}

}  // namespace
}  // namespace quarnel::test
