// The HTML export: the document around the table, one row per text line, the font and style
// tags of a cell, escaping, picture files beside the document, and xmllint reading the result.
#include <QFileInfo>

#include "engine/views/picture_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/graphics/picture.h"
#include "report_export/tests/text/text_export_fixture.h"
#include "report_export/text/htm_export.h"

namespace quarnel::test {
namespace {

using HtmWriterTest = TextExportTest;

const QByteArray kHtmHead =
    "<HTML>\r\n<Meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\r\n"
    "<Body bgColor=\"#FFFFFF\">\r\n<Table>\r\n";
const QByteArray kHtmTail = "</Table>\r\n</Body>\r\n</HTML>\r\n";

TEST_F(HtmWriterTest, CellCarriesFontColourSizeAndStylesAndEscapedText) {
  struct Row {
    const char* name;
    Line line;
    QByteArray row;
  };
  const TColor orange = 0x0080FF;  // blue-green-red
  const Row rows[] = {
      {"black, size 12, no styles", {"text", 0, 0, {}, 0, 0, true, 12}, "<td>text</td>"},
      {"white counts as black", {"text", 0, 0, {}, 0, 0, true, 12, clWhite}, "<td>text</td>"},
      {"a system colour is resolved", {"t", 0, 0, {}, 0, 0, true, 10, clWindowText}, "<td>t</td>"},
      {"size 8 in red",
       {"t", 0, 0, {}, 0, 0, true, 8, clRed},
       "<td><Font Color=\"#FF0000\" Size=2>t</Font></td>"},
      {"colour bytes swapped",
       {"t", 0, 0, {}, 0, 0, true, 11, orange},
       "<td><Font Color=\"#FF8000\">t</Font></td>"},
      {"size 20 in black: two spaces before Size",
       {"t", 0, 0, {}, 0, 0, true, 20},
       "<td><Font  Size=5>t</Font></td>"},
      {"italic, bold, underline, struck out, closed in reverse",
       {"t", 0, 0, {}, 0, 0, true, 10, clBlack, fsBold | fsItalic | fsUnderline | fsStrikeOut},
       "<td><i><b><u><s>t</s></u></b></i></td>"},
      {"markup characters escaped",
       {QStringLiteral("a<b>&\"c"), 0},
       "<td>a&lt;b&gt;&amp;&quot;c</td>"},
      {"characters 1251 lacks as references",
       {QStringLiteral("Ж日😀"), 0},
       "<td>\xC6&#26085;&#128512;</td>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TjqHTMExport filter;
    EXPECT_EQ(Run(filter, {{row.line}}), kHtmHead + "<tr>" + row.row + "</tr>\r\n" + kHtmTail);
  }
}

TEST_F(HtmWriterTest, SizeCodes) {
  const std::pair<int, int> rows[] = {{4, 7},  {5, 7},  {6, 1},  {7, 1},  {8, 2},  {9, 2},
                                      {10, 0}, {13, 0}, {14, 4}, {17, 4}, {18, 5}, {23, 5},
                                      {24, 6}, {35, 6}, {36, 7}, {72, 7}};
  for (const auto& [size, code] : rows) EXPECT_EQ(jqHtmlSizeCode(size), code) << size;
}

TEST_F(HtmWriterTest, RowsFollowTextLinesOfAllPagesInOneTable) {
  TjqHTMExport filter;
  EXPECT_EQ(Run(filter, {{{"b", 50, 0}, {"a", 10, 0}, {"c", 0, 28}}, {}, {{"d", 0, 0}}}),
            kHtmHead +
                "<tr><td>a</td><td>b</td></tr>\r\n<tr><td>c</td></tr>\r\n"
                "<tr><td>d</td></tr>\r\n" +
                kHtmTail);
  filter.KillEmptyLines = false;
  EXPECT_EQ(Run(filter, {{{"c", 0, 28}}}),
            kHtmHead + "<tr></tr>\r\n<tr></tr>\r\n<tr><td>c</td></tr>\r\n" + kHtmTail);
  EXPECT_EQ(Run(filter, {}), kHtmHead + kHtmTail);
}

// A picture view holding a graphic of the given kind, sized 40 x 30.
std::unique_ptr<TjqPictureView> PictureOf(bool jpeg, int left, int top) {
  auto view = std::make_unique<TjqPictureView>();
  view->SetBounds(left, top, 40, 30);
  TBitmap bitmap(8, 6);
  bitmap.Canvas().Brush().SetColor(clRed);
  bitmap.Canvas().FillRect(TRect(0, 0, 8, 6));
  if (jpeg) {
    auto image = std::make_unique<TJPEGImage>();
    image->Assign(bitmap);
    image->Compress();
    view->Picture().SetGraphic(std::move(image));
  } else {
    view->Picture().Assign(&bitmap);
  }
  return view;
}

TEST_F(HtmWriterTest, PicturesBecomeFilesNamedAfterTheDocumentAndCellsOfTheirLines) {
  TjqHTMExport filter;
  filter.ExportPictures = true;
  TMemoryStream out;
  filter.OutputStream = &out;
  filter.ExportFileName = ScratchFile(QStringLiteral("report.htm"));
  const auto bmp1 = PictureOf(false, 10, 0);
  const auto jpg = PictureOf(true, 100, 0);
  const auto bmp2 = PictureOf(false, 20, 14);
  filter.OnBeginDoc();
  filter.OnBeginPage();
  filter.OnData(100, 0, jpg.get());
  filter.OnData(10, 0, bmp1.get());
  Feed(filter, {"text", 60, 0});
  filter.OnEndPage();
  filter.OnBeginPage();
  filter.OnData(20, 14, bmp2.get());
  filter.OnEndPage();
  filter.OnEndDoc();
  // The pictures take their names only when the export ends, with the page itself.
  EXPECT_FALSE(QFileInfo::exists(ScratchFile(QStringLiteral("report_htm0.jpg"))));
  filter.OnAfterExport(filter.ExportFileName);
  filter.GiveBackAfterExport();
  filter.ReleaseDocument();

  EXPECT_EQ(out.Bytes(),
            kHtmHead +
                "<tr><td><img src=\"report_htm1.bmp\" width=\"40\" height=\"30\"></td>"
                "<td>text</td><td><img src=\"report_htm0.jpg\" width=\"40\" height=\"30\"></td>"
                "</tr>\r\n<tr><td><img src=\"report_htm2.bmp\" width=\"40\" height=\"30\"></td>"
                "</tr>\r\n" +
                kHtmTail);
  EXPECT_EQ(FileBytes(ScratchFile(QStringLiteral("report_htm0.jpg"))),
            jpg->Picture().Graphic()->SaveToBytes());
  EXPECT_EQ(FileBytes(ScratchFile(QStringLiteral("report_htm1.bmp"))),
            bmp1->Picture().Graphic()->SaveToBytes());
  EXPECT_TRUE(QFileInfo::exists(ScratchFile(QStringLiteral("report_htm2.bmp"))));

  // Without the option pictures are left out.
  filter.ExportPictures = false;
  EXPECT_EQ(Run(filter, {{}}, QStringLiteral("other.htm")), kHtmHead + kHtmTail);
  EXPECT_FALSE(QFileInfo::exists(ScratchFile(QStringLiteral("other_htm0.bmp"))));
}

TEST_F(HtmWriterTest, XmllintParsesTheDocumentWithoutErrors) {
  BuildCustomerList(QStringLiteral(
      "SELECT customer_id, name, city FROM customers WHERE customer_id <= 20 ORDER BY 1"));
  TjqHTMExport filter;
  filter.ShowDialog = false;
  const QString file = ScratchFile(QStringLiteral("list.htm"));
  report->ExportTo(&filter, file);
  // Tricky texts and styles on a page of their own.
  const QByteArray tricky =
      Run(filter,
          {{{QStringLiteral("a<b>c & \"d\" 日"), 0, 0, {}, 0, 0, true, 8, clRed, fsBold | fsItalic},
            {QStringLiteral("Ёлкин «Эконом»"), 50, 0, {}, 0, 0, true, 20, clBlue, fsUnderline}}},
          QStringLiteral("tricky.htm"));
  const QString trickyFile = ScratchFile(QStringLiteral("tricky.htm"));
  {
    QFile f(trickyFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(tricky);
  }
  for (const QString& name : {file, trickyFile}) {
    SCOPED_TRACE(name.toStdString());
    const Checked lint =
        RunChecker(QStringLiteral("xmllint"),
                   {QStringLiteral("--html"), QStringLiteral("--noout"), name}, "libxml2-utils");
    EXPECT_EQ(lint.exitCode, 0);
    EXPECT_TRUE(lint.err.isEmpty()) << lint.err.toStdString();
    EXPECT_TRUE(lint.out.isEmpty()) << lint.out.toStdString();
  }
  // xmllint reads the Cyrillic back: its own UTF-8 serialisation holds the names.
  const Checked dump = RunChecker(
      QStringLiteral("xmllint"),
      {QStringLiteral("--html"), QStringLiteral("--encode"), QStringLiteral("UTF-8"), trickyFile},
      "libxml2-utils");
  const QString text = QString::fromUtf8(dump.out);
  EXPECT_TRUE(text.contains(QStringLiteral("Ёлкин «Эконом»"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("a&lt;b&gt;c &amp; \"d\" 日"))) << text.toStdString();
}

}  // namespace
}  // namespace quarnel::test
