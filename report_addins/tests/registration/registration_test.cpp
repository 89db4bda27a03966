// Start-up and exit of the add-in modules: palette order, hints and pictures, markers that
// register nothing twice, and entries whose pictures outlive the modules' exit.
#include <gtest/gtest.h>

#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/string_table.h"
#include "platform/graphics/bitmap.h"
#include "report_addins/addins_registration.h"
#include "report_addins/barcode/barcode_view.h"
#include "report_addins/shapes/check_box_view.h"
#include "report_addins/shapes/round_rect_view.h"
#include "report_addins/shapes/shape_view.h"

namespace quarnel {
namespace {

int IndexOf(TjqViewClass viewClass) {
  for (int i = 0; i < jqAddInsCount; ++i)
    if (jqAddIns[i].ViewClass == viewClass) return i;
  return -1;
}

struct Expected {
  TjqViewClass viewClass;
  const char* hint;
  const char16_t* text;
};

std::vector<Expected> Table() {
  return {{jqViewClassOf<TjqShapeView>(), "55226", u"Вставить фигуру"},
          {jqViewClassOf<TjqCheckBoxView>(), "55224", u"Вставить CheckBox объект"},
          {jqViewClassOf<TjqBarCodeView>(), "55338", u"Вставить штрихкод"},
          {jqViewClassOf<TjqRoundRectView>(), "55344", u"Вставить прямоугольник с тенью"}};
}

class RegistrationTest : public ::testing::Test {
 protected:
  TjqEngineScope engine;
};

TEST_F(RegistrationTest, PaletteOrderHintsAndPictures) {
  jqRegisterAddIns();
  int last = -1;
  for (const Expected& e : Table()) {
    SCOPED_TRACE(e.hint);
    const int at = IndexOf(e.viewClass);
    ASSERT_GE(at, 0);
    EXPECT_GT(at, last) << "the table's order is the palette's";
    last = at;
    const TjqAddInObjectInfo& info = jqAddIns[at];
    EXPECT_EQ(info.PaletteHint, QLatin1String(e.hint));
    EXPECT_EQ(info.IsDialogControl, 0);
    EXPECT_EQ(jqLoadStr(info.PaletteHint.toInt()), QString::fromUtf16(e.text));
    ASSERT_NE(info.PaletteBitmap, nullptr);
    EXPECT_EQ(info.PaletteBitmap->Width(), 16);
    EXPECT_EQ(info.PaletteBitmap->Height(), 16);
  }
}

TEST_F(RegistrationTest, MarkersAndRepeatedStartsRegisterOnce) {
  TComponent form;
  new TjqRoundRectObject(&form);
  new TjqRoundRectObject(&form);
  new TjqShapeObject(&form);
  new TjqCheckBoxObject(&form);
  new TjqBarCodeObject(&form);
  jqRegisterAddIns();
  const int count = jqAddInsCount;
  TBitmap* picture = jqAddIns[IndexOf(jqViewClassOf<TjqRoundRectView>())].PaletteBitmap;
  jqRegisterAddIns();
  EXPECT_EQ(jqAddInsCount, count);
  EXPECT_EQ(jqAddIns[IndexOf(jqViewClassOf<TjqRoundRectView>())].PaletteBitmap, picture);
}

TEST_F(RegistrationTest, EntriesAndPicturesOutliveTheModulesExit) {
  jqRegisterAddIns();
  jqUnRegisterAddIns();
  for (const Expected& e : Table()) {
    SCOPED_TRACE(e.hint);
    const int at = IndexOf(e.viewClass);
    ASSERT_GE(at, 0) << "only the cross-tab removes its entry";
    // A freed picture would fail here under the address sanitizer.
    EXPECT_EQ(jqAddIns[at].PaletteBitmap->Width(), 16);
    EXPECT_EQ(jqAddIns[at].PaletteBitmap->Height(), 16);
  }
  // An entry removed from elsewhere releases its picture at the next exit; a new start gives
  // a fresh entry with a picture.
  jqUnRegisterObject(jqViewClassOf<TjqShapeView>());
  jqUnRegisterAddIns();
  EXPECT_EQ(IndexOf(jqViewClassOf<TjqShapeView>()), -1);
  jqRegisterAddIns();
  const int at = IndexOf(jqViewClassOf<TjqShapeView>());
  ASSERT_GE(at, 0);
  EXPECT_EQ(jqAddIns[at].PaletteBitmap->Width(), 16);
}

TEST_F(RegistrationTest, RegisteredClassesAreCreatedByName) {
  jqRegisterAddIns();
  for (const char* name :
       {"TjqShapeView", "TjqCheckBoxView", "TjqBarCodeView", "TjqRoundRectView"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<TjqView> view = jqCreateObject(otAddIn, QLatin1String(name));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ClassName(), QLatin1String(name));
    EXPECT_EQ(view->TypeCode, otAddIn);
  }
  EXPECT_EQ(TjqShapeView().NameStem, QStringLiteral("Shape"));
  EXPECT_EQ(TjqCheckBoxView().NameStem, QStringLiteral("Check"));
  EXPECT_EQ(TjqBarCodeView().NameStem, QStringLiteral("Bar"));
  EXPECT_EQ(TjqRoundRectView().NameStem, QStringLiteral("RoundRect"));
}

}  // namespace
}  // namespace quarnel
