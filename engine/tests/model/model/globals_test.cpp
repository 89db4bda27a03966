// Engine start-up and shutdown, the localised tables, the named constants and the string table.
#include "engine/model/globals.h"

#include <gtest/gtest.h>

#include "engine/model/dialog_control.h"
#include "engine/model/registries.h"
#include "engine/model/string_table.h"
#include "engine/script/function_library.h"
#include "engine/script/interpreter.h"
#include "engine/script/parser.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/strings.h"
#include "platform/ui/form.h"

namespace quarnel {
namespace {

TEST(EngineLifetime, CreatesAndFreesEverythingInNestedScopes) {
  ASSERT_FALSE(jqEngineInitialized());
  {
    TjqEngineScope outer;
    ASSERT_TRUE(jqEngineInitialized());
    TjqParser* parser = jqParser;
    {
      TjqEngineScope inner;  // a second start-up only counts
      EXPECT_EQ(jqParser, parser);
    }
    EXPECT_EQ(jqParser, parser);
    EXPECT_NE(jqSharedLines, nullptr);
    ASSERT_NE(jqInstalledFunctions, nullptr);
    // Step 7: the standard library first, then the database library, with their catalogue.
    ASSERT_EQ(jqFunctionLibsCount, 2);
    EXPECT_EQ(jqFunctionLibs[0]->ClassName(), u"TjqStdFunctionLibrary");
    EXPECT_EQ(jqFunctionLibs[1]->ClassName(), u"TDatabaseFunctionLibrary");
    EXPECT_FALSE(jqInstalledFunctions->GetFunctionDescription(QStringLiteral("SUM")).isEmpty());
    EXPECT_NE(jqInterpreter, nullptr);
    EXPECT_NE(jqVariables, nullptr);
    EXPECT_TRUE(jqVariables->Sorted());
    EXPECT_EQ(jqVariables->Count(), 0);
    EXPECT_NE(jqCompressor, nullptr);
    EXPECT_FALSE(jqCompressor->Enabled);
    ASSERT_NE(jqWatchList, nullptr);
    EXPECT_TRUE(jqWatchList->empty());
    ASSERT_NE(jqDialogForm, nullptr);
    EXPECT_EQ(jqDialogForm->Name(), u"DialogForm");
    EXPECT_EQ(jqDialogForm->Owner(), nullptr);
    EXPECT_FALSE(jqDialogForm->isVisible());
  }
  EXPECT_FALSE(jqEngineInitialized());
  EXPECT_EQ(jqParser, nullptr);
  EXPECT_EQ(jqDialogForm, nullptr);
  EXPECT_EQ(jqConsts, nullptr);
  EXPECT_EQ(jqInstalledFunctions, nullptr);
  EXPECT_EQ(jqFunctionLibsCount, 0);
  jqDoneEngine();  // an unmatched shutdown does nothing
  EXPECT_FALSE(jqEngineInitialized());
}

TEST(EngineLifetime, ProgressWindowComesFromItsFactory) {
  jqProgressFormFactory = [] { return std::make_unique<TForm>(); };
  {
    TjqEngineScope engine;
    EXPECT_NE(jqProgressForm, nullptr);
  }
  EXPECT_EQ(jqProgressForm, nullptr);
  jqProgressFormFactory = nullptr;
  TjqEngineScope engine;
  EXPECT_EQ(jqProgressForm, nullptr);
}

TEST(EngineLifetime, SharedBitmaps) {
  TjqEngineScope engine;
  ASSERT_NE(jqCheckerBitmap, nullptr);
  EXPECT_EQ(jqCheckerBitmap->Width(), 8);
  EXPECT_EQ(jqCheckerBitmap->Height(), 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(jqCheckerBitmap->Canvas().Pixels(x, y),
                (x + y) % 2 == 0 ? clWhite : RGB(192, 192, 192))
          << x << "," << y;
  ASSERT_NE(jqMeasureBitmap, nullptr);
  EXPECT_GT(jqMeasureBitmap->Canvas().TextWidth(QStringLiteral("Ширина")), 0);
}

TEST(EngineLifetime, LocalisedTables) {
  TjqEngineScope engine;
  EXPECT_EQ(jqCharset, 204);
  EXPECT_EQ(jqBandNames[0], u"Report title");
  EXPECT_EQ(jqBandNames[21], u"Child");
  EXPECT_EQ(jqBandNames[22], u"Нет");
  EXPECT_EQ(jqBooleanFormats[1], u"Нет;Да");
  EXPECT_EQ(jqBooleanFormats[3], u"False;True");
  EXPECT_EQ(jqDateFormats[0], u"dd.mm.yy");
  EXPECT_EQ(jqDateFormats[3], u"d mmmm yyyy");
  EXPECT_EQ(jqTimeFormats[0], u"hh:nn:ss");
  EXPECT_EQ(jqTimeFormats[3], u"h:nn");
  EXPECT_FALSE(jqLocale()->LocalizedPropNames);
  EXPECT_FALSE(jqLocale()->IsDesignHost());
}

TEST(EngineLifetime, NamedConstants) {
  TjqEngineScope engine;
  struct Row {
    const char* expression;
    Variant value;
  };
  const Row rows[] = {
      {"clRed", 255},
      {"CLWHITE", 0xFFFFFF},
      {"clNavy", 0x800000},
      {"clBtnFace", -16777201},
      {"clScrollBar", -16777216},
      {"clInfoBk", -16777216 + 24},
      {"clTransparent", 536870911},
      {"mb_YesNo", 4},
      {"mb_IconWarning", 48},
      {"mrYes", 6},
      {"fsBold", 2},
      {"fsItalic", 1},
      {"jqftTop", 8},
      {"jqtaDown", 16},
      {"baRest", 7},
      {"psDouble", 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expression);
    EXPECT_EQ(jqConsts->GetVariable(QString::fromLatin1(row.expression)), row.value);
  }
  EXPECT_EQ(jqConsts->GetVariable(QStringLiteral("CRLF")), Variant("\r\n"));
  EXPECT_TRUE(jqConsts->GetVariable(QStringLiteral("Null")).IsNull());
  EXPECT_EQ(jqConsts->IndexOf(QStringLiteral("Null")) >= 0, true);
  EXPECT_EQ(jqConsts->Count(), 42 + 5 + 1 + 1 + 4 + 5 + 6 + 8 + 6 + 4 + 4);
  EXPECT_TRUE(jqConsts->Sorted());
}

TEST(StringTable, TextsByNumber) {
  struct Row {
    int id;
    const char16_t* text;
  };
  const Row rows[] = {
      {53000, u"Поиск"},
      {53048, u"Введите номера и/или диапазоны страниц, разделенные запятыми. Например, 1,3,5-12"},
      {53059, u"Инспектор"},
      {55000, u"ОК"},
      {55007, u"Виртуальный принтер"},
      {55008, u"Letter, 8 1/2 x 11\""},
      {55074, u"Другой"},
      {55150, u"[Нет]"},
      {55190, u"Растягиваемый"},
      {55209, u"Untitled"},
      {55337, u"204"},
      {55345, u"Неверный JQF формат"},
      {55442, u"Нельзя помещать два или более объектов %s на одну страницу."},
      {55631, u"REPORTLASTCHANGE"},
      {57000, u"Редактор строк"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(jqLoadStr(row.id), QString::fromUtf16(row.text));
  }
  EXPECT_TRUE(jqLoadStr(55151).isEmpty());  // a number without text
  EXPECT_TRUE(jqLoadStr(52999).isEmpty());
  EXPECT_TRUE(jqLoadStr(99999).isEmpty());
  // Every paper name and band name is there.
  for (int id = 55008; id <= 55099; ++id) EXPECT_FALSE(jqLoadStr(id).isEmpty()) << id;
}

TEST(Locale, BitmapsByResourceName) {
  TjqEngineScope engine;
  auto icon = jqLocale()->LoadBmp(QStringLiteral("jq_nonvisualcomponent"));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->Width(), 24);
  EXPECT_EQ(jqLocale()->LoadBmp(QStringLiteral("JQ_MISSING")), nullptr);
  jqRegisterBitmapResource(QStringLiteral("JQ_BROKEN"),
                           []() -> std::unique_ptr<TBitmap> { throw Exception("no picture"); });
  EXPECT_EQ(jqLocale()->LoadBmp(QStringLiteral("JQ_BROKEN")), nullptr);
}

}  // namespace
}  // namespace quarnel
