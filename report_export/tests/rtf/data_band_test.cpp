// A data band built from the sample database: every row is an item of the enhanced RTF, in a
// second export of the same run too.
#include "report_export/rtf/rtf_rs_export.h"
#include "report_export/tests/text/text_export_fixture.h"

namespace quarnel::test {
namespace {

using RsDataBandTest = TextExportTest;

TEST_F(RsDataBandTest, FiftyRowsGiveFiftyItemsInEveryExport) {
  BuildCustomerList(
      QStringLiteral("SELECT customer_id, name, city FROM customers ORDER BY 1 LIMIT 50"));
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    TjqRTF_rsExport filter;
    filter.ShowDialog = false;
    const QByteArray doc = Export(filter, QStringLiteral("band%1.rtf").arg(run));
    // One table row per data row and one for the title, each row with its three memos in one
    // cell, the second and third at tab stops. Rows of the list follow one another without an
    // empty row between them: only the page's gaps above the title and the list get one.
    EXPECT_EQ(doc.count("\\trbrdrt"), 51) << doc.left(2000).constData();
    EXPECT_LE(doc.count("\\trowd "), 51 + 4) << doc.left(2000).constData();
    EXPECT_EQ(doc.count("\\cell }\\pard"), 51);
    EXPECT_EQ(doc.count("\\tab "), 100);
    EXPECT_TRUE(doc.contains(" 50\\tab ")) << doc.right(2000).constData();
  }
}

}  // namespace
}  // namespace quarnel::test
