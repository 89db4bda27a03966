// The sample reports and a master-detail report with a cross-tab read in LibreOffice as the
// preview shows them, through each RTF filter and layout: every text whole, in its row and
// order, on pages of the report's paper, as many as the report has.
#include <QElapsedTimer>

#include "tests/integration/rtf_reading/rtf_reading_fixture.h"

namespace quarnel::test {
namespace {

struct Way {
  const char* name;
  std::function<std::unique_ptr<TjqExportFilter>()> make;
};

const std::vector<Way>& Ways() {
  static const std::vector<Way> ways = {
      {"tabbed", [] { return std::unique_ptr<TjqExportFilter>(std::make_unique<TjqRTFExport>()); }},
      {"as-table",
       [] {
         auto f = std::make_unique<TjqRTFExport>();
         f->ConvertToTable = true;
         return std::unique_ptr<TjqExportFilter>(std::move(f));
       }},
      {"enhanced-table",
       [] { return std::unique_ptr<TjqExportFilter>(std::make_unique<TjqRTF_rsExport>()); }},
      {"enhanced-layers",
       [] {
         auto f = std::make_unique<TjqRTF_rsExport>();
         f->ExportFileType = 1;
         return std::unique_ptr<TjqExportFilter>(std::move(f));
       }},
      {"grid",
       [] { return std::unique_ptr<TjqExportFilter>(std::make_unique<TjqRtfAdvExport>()); }},
  };
  return ways;
}

TEST_F(RtfReadingTest, SampleReportsReadAsThePreviewShowsThem) {
  struct Done {
    QString name;
    std::vector<PageRows> rows;
    double width, height;
  };
  std::vector<Done> done;
  QStringList files;
  for (const QString& sample : ReadingReports()) {
    SCOPED_TRACE(sample.toStdString());
    ASSERT_TRUE(BuildNamed(sample));
    const std::vector<PageRows> rows = PreparedRows();
    const TjqPreparedPageRec& first = report->PreparedPages->Pages(0);
    double w = first.PaperWidth * 72.0 / 254, h = first.PaperHeight * 72.0 / 254;
    if ((first.Orientation == 1) != (w > h)) std::swap(w, h);
    for (const Way& way : Ways()) {
      const QString name = sample.section(u'.', 0, 0) + u'-' + QLatin1String(way.name);
      std::unique_ptr<TjqExportFilter> filter = way.make();
      filter->ShowDialog = false;
      report->ExportTo(filter.get(), Out(name + QStringLiteral(".rtf")));
      files << Out(name + QStringLiteral(".rtf"));
      done.push_back({name, rows, w, h});
    }
  }
  QElapsedTimer clock;
  clock.start();
  const QStringList pdfs = ConvertToPdf(files);
  std::printf("LibreOffice read %d documents in %lld ms\n", int(files.size()), clock.elapsed());
  ASSERT_EQ(pdfs.size(), files.size());
  for (size_t i = 0; i < done.size(); ++i) {
    SCOPED_TRACE(done[i].name.toStdString());
    const QString fault =
        Mismatch(done[i].rows, ReadPdf(pdfs[int(i)]), done[i].width, done[i].height);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
  }
}

}  // namespace
}  // namespace quarnel::test
