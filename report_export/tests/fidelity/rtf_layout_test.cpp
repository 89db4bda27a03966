// What the RTF exports place stays on the report's paper and in its page: the simple RTF writes
// the paper and keeps every tab stop and cell edge inside its text width; the table RTF keeps
// every cell inside the paper and never continues a cell merge across a page break.
#include <QRegularExpression>

#include "report_export/rtf/rtf_adv_export.h"
#include "report_export/rtf/rtf_rs_export.h"
#include "report_export/tests/rtf/rtf_fixture.h"
#include "report_export/text/rtf_export.h"

namespace quarnel::test {
namespace {


// The numbers of every control word of the given names.
std::vector<int> Numbers(const QByteArray& doc, const QString& words) {
  std::vector<int> out;
  const QRegularExpression re(QStringLiteral("\\\\(?:%1)(-?\\d+)").arg(words));
  auto it = re.globalMatch(QString::fromLatin1(doc));
  while (it.hasNext()) out.push_back(it.next().captured(1).toInt());
  return out;
}

int Number(const QByteArray& doc, const char* word) {
  const std::vector<int> n = Numbers(doc, QLatin1String(word));
  return n.empty() ? -1 : n.front();
}

// A list page as reports have them: a title, rows of four columns, a right-aligned total and a
// page footer at the right edge of the printable area.
class RtfLayoutTest : public RtfExportTest {
 protected:
  void ListPage(int rows) {
  std::vector<std::unique_ptr<TjqView>> views;
  views.push_back(Text(QStringLiteral("Title"), QStringLiteral("Orders"), 40, 40, 400, 30));
  for (int r = 0; r < rows; ++r) {
    const int top = 80 + 18 * r;
    views.push_back(Text(QString(), QString::number(1000 + r), 40, top + 1, 90, 16));
    views.push_back(Text(QString(), QStringLiteral("Name %1").arg(r), 140, top + 1, 300, 16));
    views.push_back(Text(QString(), QStringLiteral("16.05.2022"), 450, top + 1, 110, 16));
    auto sum = Text(QString(), QStringLiteral("6 156,25"), 566, top + 1, 150, 16);
    sum->Alignment = jqtaRight;
    views.push_back(std::move(sum));
  }
  auto footer = Text(QString(), QStringLiteral("Page 1"), 516, 1000, 200, 16);
  footer->Alignment = jqtaRight;
  views.push_back(std::move(footer));
  AddViews(std::move(views));
  }
};

TEST_F(RtfLayoutTest, SimpleRtfKeepsEveryStopAndCellOnThePaper) {
  ListPage(5);
  ListPage(5);
  for (bool table : {false, true}) {
    SCOPED_TRACE(table ? "as table" : "tabbed");
    TjqRTFExport filter;
    filter.ConvertToTable = table;
    const QByteArray doc = Export(filter, QStringLiteral("simple.rtf"));
    const int width = Number(doc, "paperw"), left = Number(doc, "margl"), right = Number(doc, "margr");
    ASSERT_GT(width, 0) << "no paper size written";
    for (int stop : Numbers(doc, QStringLiteral("tx|cellx|trleft")))
      EXPECT_LE(stop, width - left - right) << doc.constData();
    // Every row's cells have room: none ends where its row starts.
    const QRegularExpression row(QStringLiteral("\\\\trleft(\\d+)\\\\cellx(\\d+)"));
    auto it = row.globalMatch(QString::fromLatin1(doc));
    while (it.hasNext()) {
      const auto m = it.next();
      EXPECT_GT(m.captured(2).toInt(), m.captured(1).toInt() + 200) << m.captured(0).toStdString();
    }
  }
}

TEST_F(RtfLayoutTest, TableRtfCellsStayOnThePaperAndMergesEndAtPageBreaks) {
  ListPage(40);
  ListPage(40);
  TjqRtfAdvExport filter;
  const QByteArray doc = Export(filter, QStringLiteral("grid.rtf"));
  const int width = Number(doc, "paperw"), left = Number(doc, "margl");
  for (int edge : Numbers(doc, QStringLiteral("cellx"))) EXPECT_LE(edge + left, width);
  for (int rowLeft : Numbers(doc, QStringLiteral("trleft"))) EXPECT_GE(rowLeft + left, 0);
  // The first row after a break starts its own cells.
  const qsizetype brk = doc.indexOf("\\pagebb");
  ASSERT_GT(brk, 0);
  const qsizetype next = doc.indexOf("\\trowd", brk);
  const QByteArray firstRow = doc.mid(next, doc.indexOf("{\\row}", next) - next);
  EXPECT_FALSE(firstRow.contains("\\clvmrg")) << firstRow.constData();
}

}  // namespace
}  // namespace quarnel::test
