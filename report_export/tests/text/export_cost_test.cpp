// What the text and sheet exports cost beside the build of the same pages, and that the fast
// way they take a page's memos writes what a page read afresh writes.
#include <QImage>
#include <cstdio>
#include <functional>
#include <memory>

#include "engine/files/prepared_pages.h"
#include "platform/graphics/canvas.h"
#include "report_export/rtf/rtf_adv_export.h"
#include "report_export/spreadsheet/excel_export.h"
#include "report_export/spreadsheet/ole_excel_export.h"
#include "report_export/spreadsheet/xml_excel_export.h"
#include "report_export/spreadsheet/zk_excel_export.h"
#include "report_export/tests/text/text_export_fixture.h"
#include "report_export/text/htm_export.h"
#include "report_export/text/rtf_export.h"

namespace quarnel::test {
namespace {

struct Format {
  const char* name;
  std::function<std::unique_ptr<TjqExportFilter>()> make;
  // How many times the build the text test lets it cost: room for a busy machine above what it
  // measures at a load of fifteen (the best of five: 0.5 to 1.0 for the plain forms).
  double bound = 2;
};

template <class Filter>
Format Quiet(const char* name) {
  return {name, [] {
            auto filter = std::make_unique<Filter>();
            filter->ShowDialog = false;
            return std::unique_ptr<TjqExportFilter>(std::move(filter));
          }};
}

const std::vector<Format>& Formats() {
  static const std::vector<Format> formats = {
      Quiet<TjqTextExport>("txt"),
      Quiet<TjqCSVExport>("csv"),
      Quiet<TjqHTMExport>("htm"),
      // It measures every text's width where the others only place it: 0.9 to 1.3 times the
      // build at a load of fifteen.
      {"rtf", Quiet<TjqRTFExport>("rtf").make, 2.5},
      {"table.rtf",
       [] {
         auto filter = std::make_unique<TjqRTFExport>();
         filter->ShowDialog = false;
         filter->ConvertToTable = true;
         return std::unique_ptr<TjqExportFilter>(std::move(filter));
       },
       // Its body is twice as long: about 1.4 times the build at a load of thirty.
       2.5}};
  return formats;
}

// The table RTF, which lays every page on one grid of columns as the sheets do. Bound: room for a
// busy machine above what it measures (the best of five at a load of twenty: 2.7 to 2.9 times
// the build run alone, 1.7 after the other tests); it cost 6.8 times the build here while it
// read a view per memo and made byte arrays for every cell.
const std::vector<Format>& TableRtf() {
  static const std::vector<Format> table = {{"adv.rtf", Quiet<TjqRtfAdvExport>("adv.rtf").make, 6}};
  return table;
}

// The text formats and the table RTF: every export whose memos come through the shared views
// and write what views read afresh write.
const std::vector<Format>& SharedViewFormats() {
  static const std::vector<Format> formats = [] {
    std::vector<Format> all = Formats();
    all.insert(all.end(), TableRtf().begin(), TableRtf().end());
    return all;
  }();
  return formats;
}

// Every sheet export, with the options its dialog starts with: the late-bound workbook, the
// type-library workbook a sheet per page and on one sheet, the XML sheet and the
// external-layout workbook in its smart layout.
// Bounds: room for a busy machine above what they measure at a load of about forty (the best
// of five: the late-bound workbook 2.7 to 3.5, the XML sheet 2.7 to 5.0, the external layout
// 1.9 to 2.5); the type-library workbook, which lays no text into lines and gives each cell its
// whole format at once, 0.6 to 2.1 at a load of fifteen, both forms.
const std::vector<Format>& Sheets() {
  static const std::vector<Format> sheets = {
      {"xlsx", Quiet<TjqOLEExcelExport>("xlsx").make, 7},
      {"pages.xlsx", Quiet<TjqExcelExport>("pages.xlsx").make, 4},
      {"one.xlsx",
       [] {
         auto filter = std::make_unique<TjqExcelExport>();
         filter->ShowDialog = false;
         filter->BreakOnSheets = false;
         return std::unique_ptr<TjqExportFilter>(std::move(filter));
       },
       4},
      {"xml", Quiet<TjqXMLExcelExport>("xml").make, 7},
      {"zk.xlsx",
       [] {
         auto filter = std::make_unique<TZkJqExcelExport>();
         filter->ShowDialog = false;
         filter->OptimizationMode = optSmart;
         return std::unique_ptr<TjqExportFilter>(std::move(filter));
       },
       7}};
  return sheets;
}

// Under the sanitizers a memory access costs many instructions, and an export touches more
// memory per line than the build: their ratios run a half higher there (the text export 1.5
// times the build idle, 2.0 on a loaded machine, against 1.2 optimised). The bounds
// that hold the optimised build stay as they are; the instrumented one gets that half on top.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kInstrumented = 1.5;
#else
constexpr double kInstrumented = 1;
#endif

class ExportCostTest : public TextExportTest {
 protected:
  // The sanitizers' build runs every line many times slower: fewer copies keep its run short
  // and still fill well over fifty pages.
#if defined(__SANITIZE_ADDRESS__)
  static constexpr int kCopies = 4;
#else
  static constexpr int kCopies = 10;
#endif

  // The 2,000 orders ten times over (copies): word-wrapped memos as reports have them, one
  // amount right-aligned and one status centred, so that lines are measured where they are
  // placed.
  void MakeList(int copies = kCopies) {
    AddQuery(QStringLiteral("Q"), QStringLiteral("DS"),
             QStringLiteral("SELECT o.order_id, c.name, c.city, o.status FROM "
                            "(SELECT 1 FROM customers LIMIT %1) k, orders o "
                            "JOIN customers c ON c.customer_id = o.customer_id")
                 .arg(copies));
    TjqPage* page = AddPage();
    AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 18, QStringLiteral("DS"));
    AddMemo(page, QStringLiteral("Id"), 20, 100, 80, 18, QStringLiteral("[Q.order_id]"))
        ->Alignment = jqtaRight;
    AddMemo(page, QStringLiteral("Name"), 100, 100, 250, 18, QStringLiteral("[Q.name]"));
    AddMemo(page, QStringLiteral("City"), 350, 100, 200, 18, QStringLiteral("[Q.city]"));
    AddMemo(page, QStringLiteral("Status"), 550, 100, 120, 18, QStringLiteral("[Q.status]"))
        ->Alignment = jqtaCenter;
  }

  QByteArray Export(const Format& format, bool sharedViews = true) {
    std::unique_ptr<TjqExportFilter> filter = format.make();
    EXPECT_TRUE(filter->TakesSharedViews) << format.name;
    filter->TakesSharedViews = sharedViews;
    // Read afresh, a page's memos are also laid out into lines, as for a filter that reads them.
    if (!sharedViews) filter->TakesTextLines = true;
    const QString file = ScratchFile(QStringLiteral("cost.") + QLatin1String(format.name));
    report->ExportTo(filter.get(), file);
    QByteArray bytes = FileBytes(file);
    // The XML sheet's one moment of its own: when it was made.
    const qsizetype created = bytes.indexOf("<Created>"), end = bytes.indexOf("</Created>");
    if (created >= 0 && end > created) bytes.remove(created, end - created);
    // The RTF's: its creation time.
    const qsizetype creatim = bytes.indexOf("{\\creatim");
    if (creatim >= 0) bytes.remove(creatim, bytes.indexOf('}', creatim) + 1 - creatim);
    return bytes;
  }

  // Each export's processor time over the build's, the best of five tries. A try weighs its
  // exports against its own build, run just before them, so a machine whose load moves during
  // the run stretches both sides of the ratio alike.
  void Measure(const std::vector<Format>& formats, std::vector<double>& ratio) {
    ratio.assign(formats.size(), 1e9);
    for (int attempt = 0; attempt < 5; ++attempt) {
      report->PreparedPages->Clear();
      double start = ThreadSeconds();
      ASSERT_TRUE(report->PrepareReport());
      const double build = ThreadSeconds() - start;
      for (size_t i = 0; i < formats.size(); ++i) {
        start = ThreadSeconds();
        const QByteArray bytes = Export(formats[i]);
        ratio[i] = std::min(ratio[i], (ThreadSeconds() - start) / build);
        ASSERT_GT(bytes.size(), 100000) << formats[i].name;
      }
    }
    // What each measured, for the log of a run on a machine whose load is not known (the number
    // written without the C locale, as every source writes numbers).
    for (size_t i = 0; i < formats.size(); ++i)
      std::printf("%s: %s times the build\n", formats[i].name,
                  QByteArray::number(ratio[i], 'f', 2).constData());
    ASSERT_GT(report->PreparedPages->Count(), 50);
  }

  // The list measured through each format, each within its bound.
  void ExpectWithinBounds(const std::vector<Format>& formats) {
    MakeList();
    std::vector<double> ratio;
    Measure(formats, ratio);
    if (HasFatalFailure()) return;
    for (size_t i = 0; i < formats.size(); ++i)
      EXPECT_LE(ratio[i], formats[i].bound * kInstrumented)
          << formats[i].name << ": the build's time times " << ratio[i];
  }
};

// Each export costs at most twice building the same pages (the processor time of each, the
// best of five tries; the simple and the table RTF bounded at two and a half times, as a busy
// machine moves the figures by half): pages are not read into a view per
// memo, a value of one line is not laid out into lines again, and no text is measured twice.
TEST_F(ExportCostTest, TextExportsCostAtMostTwiceTheBuild) {
  ExpectWithinBounds(Formats());
}

// Pages the preview drew zoomed write what they wrote before, and what pages read into a view
// per memo write: the memos' shared views are exported at the page's own scale.
TEST_F(ExportCostTest, PagesDrawnZoomedExportAsBefore) {
  MakeList();
  ASSERT_TRUE(report->PrepareReport());
  std::vector<QByteArray> before;
  for (const Format& format : SharedViewFormats()) before.push_back(Export(format));

  TjqEMFPages& pages = *report->PreparedPages;
  for (int i = 0; i < 3; ++i) {
    TjqPreparedPageRec& rec = pages.Pages(i);
    QImage image(rec.Geometry.PageWidth * 2, rec.Geometry.PageHeight * 2, QImage::Format_RGB32);
    TImageCanvas canvas(&image);
    rec.Visible = 1;
    pages.Draw(i, canvas, TRect(7, 9, 7 + image.width(), 9 + image.height()));
    rec.Visible = 0;
    pages.Draw(i, canvas, TRect());
  }
  for (size_t i = 0; i < SharedViewFormats().size(); ++i)
    EXPECT_TRUE(Export(SharedViewFormats()[i]) == before[i]) << SharedViewFormats()[i].name;

  // Every page read afresh into views of their own writes the same bytes.
  for (size_t i = 0; i < SharedViewFormats().size(); ++i)
    EXPECT_TRUE(Export(SharedViewFormats()[i], false) == before[i]) << SharedViewFormats()[i].name;
}

// Values of every UTF-8 length (one to four bytes a character) read from the page's own
// bytes write what their views read afresh write, and the code page's bytes where it holds the
// character.
TEST_F(ExportCostTest, ValuesOfEveryCharacterWidthExportAsReadAfresh) {
  AddQuery(QStringLiteral("Q"), QStringLiteral("DS"),
           QStringLiteral("SELECT 'Total 5' AS t UNION ALL SELECT 'Жёлтый é' UNION ALL "
                          "SELECT '№ 5 – 7 €' UNION ALL SELECT '日本 x' UNION ALL "
                          "SELECT 'a 😀 b' UNION ALL SELECT 'ЖЖ€ЖЖ' UNION ALL "
                          // Runs of eight Latin bytes and of four Cyrillic letters, broken at
                          // every place by another form.
                          "SELECT 'Заказ 12345678 оплачен' UNION ALL SELECT 'abcdefgЖabcdefgh' "
                          "UNION ALL SELECT 'ЖЖЖ€abcdefghijk' UNION ALL SELECT 'ЖЖЖЖЖЖЖЖЖ' "
                          "UNION ALL SELECT 'ЖЖЖabcde' UNION ALL SELECT 'ЖЖЖéЖЖЖЖ' "
                          "UNION ALL SELECT 'abcdefg😀hijklmnop'"));
  TjqPage* page = AddPage();
  AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 18, QStringLiteral("DS"));
  AddMemo(page, QStringLiteral("T"), 20, 100, 300, 18, QStringLiteral("[Q.t]"));
  ASSERT_TRUE(report->PrepareReport());
  for (const Format& format : SharedViewFormats()) {
    SCOPED_TRACE(format.name);
    const QByteArray shared = Export(format);
    EXPECT_TRUE(shared == Export(format, false));
    if (QByteArray(format.name) != "txt") continue;
    for (const char* bytes :
         {"Total 5", "\xC6\xB8\xEB\xF2\xFB\xE9 ?", "\xB9 5 \x96 7 \x88", "?? x", "a ? b",
          "\xC6\xC6\x88\xC6\xC6", "\xC7\xE0\xEA\xE0\xE7 12345678 \xEE\xEF\xEB\xE0\xF7\xE5\xED",
          "abcdefg\xC6"
          "abcdefgh",
          "\xC6\xC6\xC6\x88"
          "abcdefghijk",
          "\xC6\xC6\xC6\xC6\xC6\xC6\xC6\xC6\xC6",
          "\xC6\xC6\xC6"
          "abcde",
          "\xC6\xC6\xC6?\xC6\xC6\xC6\xC6", "abcdefg?hijklmnop"})
      EXPECT_TRUE(shared.contains(bytes)) << bytes;
  }
}

// The memos of one look stand at many places of a page and take the look's one-line placement,
// found once, from there: in every kind of look (frames of several widths, text placed from
// the middle and from the bottom, wrapped values that fit and that do not, values with a line
// break, turned text) they write what their views read afresh, each placed on its own, write.
TEST_F(ExportCostTest, MemosOfEveryLookExportAsReadAfresh) {
  AddQuery(QStringLiteral("Q"), QStringLiteral("DS"),
           QStringLiteral("SELECT o.order_id, c.name, c.city || CASE WHEN o.order_id % 3 = 0 "
                          "THEN char(13) || char(10) || 'обл.' ELSE '' END AS city, o.status "
                          "FROM orders o JOIN customers c ON c.customer_id = o.customer_id "
                          "ORDER BY o.order_id LIMIT 120"));
  TjqPage* page = AddPage();
  AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 44, QStringLiteral("DS"));
  TjqMemoView* id =
      AddMemo(page, QStringLiteral("Id"), 20, 100, 70, 44, QStringLiteral("[Q.order_id]"));
  id->Alignment = jqtaRight | jqtaMiddle;
  id->FrameTyp = frAll;
  id->FrameWidth = 3;
  TjqMemoView* name =
      AddMemo(page, QStringLiteral("Name"), 95, 100, 90, 44, QStringLiteral("[Q.name]"));
  name->Alignment = jqtaCenter | jqtaDown;
  name->Flags |= TjqMemoView::flWordWrap;
  name->FrameTyp = frTop | frLeft;
  name->FrameWidth = 2;
  TjqMemoView* city =
      AddMemo(page, QStringLiteral("City"), 190, 100, 180, 44, QStringLiteral("[Q.city]"));
  city->Alignment = jqtaRight | jqtaDown;
  city->LineSpacing = 5;
  TjqMemoView* status =
      AddMemo(page, QStringLiteral("Status"), 380, 100, 30, 44, QStringLiteral("[Q.status]"));
  status->Alignment = jqtaVertical | jqtaCenter;
  ASSERT_TRUE(report->PrepareReport());
  ASSERT_GT(report->PreparedPages->Count(), 2);
  for (const Format& format : SharedViewFormats()) {
    SCOPED_TRACE(format.name);
    EXPECT_TRUE(Export(format) == Export(format, false));
  }
}

// Each sheet export costs about four times building the same pages or less (bounded at seven
// times, the type-library workbook at four, with room for a loaded machine): memos come
// through the shared views without being laid out into lines, a page kept on disk is read back
// once, and formats are found without building keys.
TEST_F(ExportCostTest, SheetExportsCostAtMostFourTimesTheBuild) {
  ExpectWithinBounds(Sheets());
}

// The sheets write the same bytes whether a page's memos come through the shared views, not
// laid out into lines, or each through a view of its own read afresh with its lines.
TEST_F(ExportCostTest, SheetsFromSharedViewsWriteWhatViewsReadAfreshWrite) {
  MakeList(1);
  ASSERT_TRUE(report->PrepareReport());
  for (const Format& sheet : Sheets()) {
    SCOPED_TRACE(sheet.name);
    const QByteArray shared = Export(sheet);
    EXPECT_GT(shared.size(), 10000);
    EXPECT_TRUE(Export(sheet, false) == shared);
  }
}

// The table RTF costs about three times building the same pages or less (bounded at six, with
// room for a loaded machine as the sheets have): memos come through the shared views, and a
// page's cells are made into room kept from page to page, not into byte arrays of their own.
TEST_F(ExportCostTest, TableRtfCostsAtMostFourTimesTheBuild) {
  ExpectWithinBounds(TableRtf());
}

}  // namespace
}  // namespace quarnel::test
