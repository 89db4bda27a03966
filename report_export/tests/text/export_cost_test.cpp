// What the text exports cost beside the build of the same pages, and that the fast way they
// take a page's memos writes what a page read afresh writes.
#include <QImage>
#include <functional>
#include <memory>

#include "engine/files/prepared_pages.h"
#include "platform/graphics/canvas.h"
#include "report_export/tests/text/text_export_fixture.h"
#include "report_export/text/htm_export.h"
#include "report_export/text/rtf_export.h"

namespace quarnel::test {
namespace {

struct Format {
  const char* name;
  std::function<std::unique_ptr<TjqExportFilter>()> make;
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
      Quiet<TjqTextExport>("txt"), Quiet<TjqCSVExport>("csv"), Quiet<TjqHTMExport>("htm"),
      Quiet<TjqRTFExport>("rtf"),
      {"table.rtf", [] {
         auto filter = std::make_unique<TjqRTFExport>();
         filter->ShowDialog = false;
         filter->ConvertToTable = true;
         return std::unique_ptr<TjqExportFilter>(std::move(filter));
       }}};
  return formats;
}

class ExportCostTest : public TextExportTest {
 protected:
  // The 2,000 orders ten times over: word-wrapped memos as reports have them, one amount
  // right-aligned and one status centred, so that lines are measured where they are placed.
  void MakeList() {
    AddQuery(QStringLiteral("Q"), QStringLiteral("DS"),
             QStringLiteral("SELECT o.order_id, c.name, c.city, o.status FROM "
                            "(SELECT 1 FROM customers LIMIT 10) k, orders o "
                            "JOIN customers c ON c.customer_id = o.customer_id"));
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
    EXPECT_TRUE(filter->TakesSharedViews);
    filter->TakesSharedViews = sharedViews;
    const QString file = ScratchFile(QStringLiteral("cost.") + QLatin1String(format.name));
    report->ExportTo(filter.get(), file);
    return FileBytes(file);
  }
};

// Each export costs about twice building the same pages or less (the processor time of each,
// the best of three tries; bounded at three times, as a busy machine moves the figures by half):
// pages are not read into a view per memo, and no text is measured twice.
TEST_F(ExportCostTest, TextExportsCostAtMostTwiceTheBuild) {
  MakeList();
  double build = 1e9;
  std::vector<double> spent(Formats().size(), 1e9);
  for (int attempt = 0; attempt < 3; ++attempt) {
    report->PreparedPages->Clear();
    double start = ThreadSeconds();
    ASSERT_TRUE(report->PrepareReport());
    build = std::min(build, ThreadSeconds() - start);
    for (size_t i = 0; i < Formats().size(); ++i) {
      start = ThreadSeconds();
      const QByteArray bytes = Export(Formats()[i]);
      spent[i] = std::min(spent[i], ThreadSeconds() - start);
      ASSERT_GT(bytes.size(), 100000) << Formats()[i].name;
    }
  }
  ASSERT_GT(report->PreparedPages->Count(), 50);
  for (size_t i = 0; i < Formats().size(); ++i)
    EXPECT_LE(spent[i], 3 * build) << Formats()[i].name << ": build " << build << " s, export "
                                     << spent[i] << " s";
}

// Pages the preview drew zoomed write what they wrote before, and what pages read into a view
// per memo write: the memos' shared views are exported at the page's own scale.
TEST_F(ExportCostTest, PagesDrawnZoomedExportAsBefore) {
  MakeList();
  ASSERT_TRUE(report->PrepareReport());
  std::vector<QByteArray> before;
  for (const Format& format : Formats()) before.push_back(Export(format));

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
  for (size_t i = 0; i < Formats().size(); ++i)
    EXPECT_TRUE(Export(Formats()[i]) == before[i]) << Formats()[i].name;

  // Every page read afresh into views of their own writes the same bytes.
  for (size_t i = 0; i < Formats().size(); ++i)
    EXPECT_TRUE(Export(Formats()[i], false) == before[i]) << Formats()[i].name;
}

}  // namespace
}  // namespace quarnel::test
