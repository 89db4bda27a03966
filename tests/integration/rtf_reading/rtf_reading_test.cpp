// The sample reports and a master-detail report with a cross-tab read in LibreOffice as the
// preview shows them, through each RTF filter and layout: every text whole, in its row and
// order, on pages of the report's paper, as many as the report has.
#include "tests/integration/rtf_reading/rtf_reading_fixture.h"

namespace quarnel::test {
namespace {

TEST_F(RtfReadingTest, SampleReportsReadAsThePreviewShowsThem) {
  std::vector<RtfDocument> documents;
  for (const QString& sample : ReadingReports()) {
    SCOPED_TRACE(sample.toStdString());
    ASSERT_TRUE(BuildNamed(sample));
    ExportEveryWay(sample.section(u'.', 0, 0), RtfWays(), documents);
  }
  ExpectReadAsPrepared(documents);
}

}  // namespace
}  // namespace quarnel::test
