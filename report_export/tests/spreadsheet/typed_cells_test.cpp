// Typed cells of the block spreadsheet look as the page does: a number or date keeps the shown
// form as its number format, a text whose value would show differently stays text, and every
// picture sits on the rows of its object however many rows lie above it.
#include <gtest/gtest.h>

#include <QStringList>

#include "platform/graphics/bitmap.h"
#include "report_addins/addins_registration.h"
#include "report_addins/barcode/barcode_view.h"
#include "report_export/spreadsheet/typed_cell.h"
#include "report_export/spreadsheet/zk_excel_export.h"
#include "report_export/tests/page_export_fixture.h"
#include "report_export/tests/spreadsheet/xlsx_summary.h"

namespace quarnel::test {
namespace {

TEST(TypedCellTest, ShownTextGivesValueAndNumberFormat) {
  struct Row {
    const char* text;
    bool typed;
    double value;
    const char* format;
  };
  // The platform's Russian settings: decimal comma, digit groups by no-break space, dd.mm.yyyy.
  const Row rows[] = {
      {"10\u00A0079,19", true, 10079.19, "#,##0.00"},
      {"1\u00A0910\u00A0290,56", true, 1910290.56, "#,##0.00"},
      {"1910290,56", true, 1910290.56, "0.00"},
      {"-12,5", true, -12.5, "0.0"},
      {" 42 ", true, 42, "0"},
      {"-123456789012345", true, -123456789012345.0, "0"},  // as many digits as a number keeps
      {"0", true, 0, "0"},
      {"007", true, 7, "000"},
      {"-0000000000000000000000000000000000000000000000000000000000000001,5", true, -1.5,
       "0000000000000000000000000000000000000000000000000000000000000000.0"},
      {"0,25", true, 0.25, "0.00"},
      {"16.05.2020", true, 43967, "dd.mm.yyyy"},
      {"6.5.20", true, 43957, "d.m.yy"},
      {"16.05.2020 12:30", true, 43967.520833333336, "dd.mm.yyyy hh:mm"},
      {"08:15:30", true, 0.34409722222222222, "hh:mm:ss"},
      {"+7", false, 0, ""},                    // shown with its sign
      {"12345678901234567", false, 0, ""},     // more digits than a number keeps
      {"1234567890123456", false, 0, ""},
      {"1\u00A023,5", false, 0, ""},           // not a digit group
      {"12,", false, 0, ""},
      {"31.02.2020", false, 0, ""},
      {"1,5e3", false, 0, ""},
      {"12 apples", false, 0, ""},
      {"1\n2", false, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const std::optional<TjqTypedCell> cell =
        jqTypedCell(QString::fromUtf8(row.text), DefaultFormatSettings());
    // Asked for numbers only, a date or time gives nothing and a number the same.
    const std::optional<TjqTypedCell> number =
        jqTypedNumberCell(QString::fromUtf8(row.text), DefaultFormatSettings());
    ASSERT_EQ(cell.has_value(), row.typed);
    ASSERT_EQ(number.has_value(), row.typed && !cell->IsDateTime);
    if (!cell) continue;
    EXPECT_NEAR(cell->Value, row.value, 1e-9);
    EXPECT_EQ(cell->NumberFormat.toStdString(), row.format);
    if (!number) continue;
    EXPECT_EQ(number->Value, cell->Value);
    EXPECT_EQ(number->NumberFormat, cell->NumberFormat);
  }
}

class ZkTypedExportTest : public PageExportTest {
 protected:
  ZkTypedExportTest() {
    jqRegisterAddIns();
    filter.ShowDialog = false;
    filter.OpenAfterDone = false;
    filter.TryToConvert = true;
  }
  ~ZkTypedExportTest() override { jqUnRegisterAddIns(); }
  TZkJqExcelExport filter;
};

TEST_F(ZkTypedExportTest, NumbersAndDatesKeepTheirShownForm) {
  AddMemos({{QStringLiteral("10\u00A0079,19"), TRect(10, 10, 110, 30)},
            {QStringLiteral("16.05.2020"), TRect(10, 30, 110, 50)},
            {QStringLiteral("1910290,56"), TRect(10, 50, 110, 70)},
            {QStringLiteral("+7"), TRect(10, 70, 110, 90)},
            {QStringLiteral("Итого"), TRect(10, 90, 110, 110)}});
  struct Row {
    const char* name;
    bool ignoreFonts, ignoreFrames;
  };
  // Without fonts or decorations the value still shows as the page shows it.
  const Row rows[] = {{"all properties", false, false},
                      {"no fonts", true, false},
                      {"no decorations", false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    filter.IgnoreFontProps = row.ignoreFonts;
    filter.IgnoreFrames = row.ignoreFrames;
    const QString path = Out(QStringLiteral("typed-%1%2.xlsx")
                                 .arg(int(row.ignoreFonts))
                                 .arg(int(row.ignoreFrames)));
    report->ExportTo(&filter, path);
    const QStringList s = XlsxSummary(path);
    SCOPED_TRACE(s.join(u'\n').toStdString());
    for (const char* fact :
         {"cell A1 10079.19", "numfmt A1 #,##0.00", "cell A2 43967", "numfmt A2 dd.mm.yyyy",
          "cell A3 1910290.56", "numfmt A3 0.00", "cell A4 +7", "cell A5 Итого"}) {
      EXPECT_TRUE(s.contains(QString::fromUtf8(fact))) << fact;
    }
  }
}

// An invoice of many rows over three pages on one sheet, a barcode in each row: every picture
// begins at the top of its row and ends at the bottom of it.
TEST_F(ZkTypedExportTest, PicturesSitOnTheRowsOfTheirObjects) {
  constexpr int kPages = 3, kRowsPerPage = 31;
  int n = 0;
  for (int p = 0; p < kPages; ++p) {
    std::vector<std::unique_ptr<TjqView>> views;
    for (int r = 0; r < kRowsPerPage; ++r, ++n) {
      const int top = 40 + r * 23;
      views.push_back(Memo({QStringLiteral("строка %1").arg(n + 1), TRect(10, top, 150, top + 23)}));
      auto code = std::make_unique<TjqBarCodeView>();
      code->Memo.Clear();
      code->Memo.Add(QStringLiteral("%1").arg(100000 + n));
      code->SetBounds(160, top, 180, 23);
      views.push_back(std::move(code));
    }
    AddViews(std::move(views));
  }
  const QString path = Out(QStringLiteral("invoice.xlsx"));
  report->ExportTo(&filter, path);
  const QStringList s = XlsxSummary(path);
  // The row of each text, 0-based.
  QMap<QString, int> rowOf;
  for (const QString& fact : s) {
    const QStringList f = fact.split(u' ');
    if (f.size() == 4 && f[0] == u"cell" && f[2] == u"строка")
      rowOf[f[3]] = f[1].mid(1).toInt() - 1;
  }
  ASSERT_EQ(rowOf.size(), n) << s.join(u'\n').toStdString();
  int anchors = 0;
  for (const QString& fact : s) {
    const QStringList f = fact.split(u' ');
    if (f[0] != u"anchor") continue;
    ++anchors;
    const int k = f[1].toInt();
    const int row = rowOf.value(QString::number(k + 1), -1);
    SCOPED_TRACE(fact.toStdString());
    EXPECT_EQ(f[3].toInt(), row);
    EXPECT_EQ(f[4].toInt(), 0) << "begins at the top of its row";
    // Ends at the bottom of the same row: at the next row's top, or a pixel short of it.
    const int toRow = f[6].toInt(), toOff = f[7].toInt();
    EXPECT_TRUE((toRow == row + 1 && toOff <= 9525) || (toRow == row && toOff > 0));
  }
  EXPECT_EQ(anchors, n);
}

}  // namespace
}  // namespace quarnel::test
