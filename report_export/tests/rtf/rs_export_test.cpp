// The enhanced RTF export: one item per object, table rows with spacer cells and borders,
// positioned frames, placeholders of pictures, rich text, OLE objects and drawings, drawing
// objects of lines and shapes, check box marks, and the rows of a data band.
#include <unistd.h>

#include <QPainter>
#include <QRegularExpression>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

#include "engine/model/printer.h"
#include "engine/model/scoped_value.h"
#include "platform/ole/ole_container.h"
#include "platform/rtl/file_replacement.h"
#include "report_addins/barcode/barcode.h"
#include "report_addins/barcode/barcode_view.h"
#include "report_addins/ole/ole_view.h"
#include "report_export/matrix/view_picture.h"
#include "report_export/rtf/rtf_adv_export.h"
#include "report_export/rtf/rtf_common.h"
#include "report_export/rtf/rtf_rs_export.h"
#include "report_export/tests/rtf/rtf_fixture.h"
#include "report_export/text/rtf_export.h"
#include "tests/common/process_scopes.h"

namespace quarnel::test {
namespace {

using RsExportTest = RtfExportTest;

const QByteArray kRowHead =
    " \\trbrdrt\\brdrs\\brdrw10 \\trbrdrl\\brdrs\\brdrw10 \\trbrdrb\\brdrs\\brdrw10 "
    "\\trbrdrr\\brdrs\\brdrw10 \\trbrdrh\\brdrs\\brdrw10 \\trbrdrv\\brdrs\\brdrw10 ";

// The document after its colour table and the first section's paper line.
std::string Body(const QByteArray& document) {
  const qsizetype p = document.indexOf("{\\colortbl");
  QByteArray body = document.mid(document.indexOf("\r\n", p) + 2);
  // A document without pages has no section.
  if (body.startsWith("\\sectd\\sbkpage")) body = body.mid(body.indexOf("\r\n") + 2);
  return body.toStdString();
}

TEST_F(RsExportTest, TableRowsJoinMemoLinesAndOpenSpacerCells) {
  auto framed = Text(QStringLiteral("B"), QStringLiteral("b"), 110, 0, 50, 20);
  framed->FrameTyp = 8 | 1;
  framed->Alignment = jqtaJustify;
  Page(Text(QStringLiteral("A"), QStringLiteral("one\r\ntwo  \r\nthree  "), 20, 0, 80, 12),
       std::move(framed));
  Page(Text(QStringLiteral("C"), QStringLiteral("a{b}\\c"), 20, 0, 80, 12));
  TjqRTF_rsExport filter;
  const QByteArray doc = Export(filter, QStringLiteral("rows.rtf"));
  // The report's paper, with positions counted from its left edge.
  EXPECT_TRUE(doc.startsWith("{\\rtf1\\ansi\\ansicpg1251\r\n\\paperw11906\\paperh16838\\margl0\\margr0"))
      << doc.left(80).constData();
  EXPECT_EQ(Body(doc),
            QByteArray(
                // Row height: the framed memo's 20 pixels on the paper (A4's 1071 pixels down
                // its 16838 twips), exactly, as its lines of text fit it; B lies 10 pixels right
                // of A's edge and gets a spacer cell in the smallest size; justified text is
                // centred.
                "\\trowd \\trgaph15\\trrh-314" + kRowHead +
                "\\trleft314 \\cellx1571"
                "\\cellx1728"
                "\\clbrdrt\\brdrs\\brdrw20\\clbrdrr\\brdrs\\brdrw20"
                "\\cellx2513 \\pard \\intbl"
                // The memo's lines as the page draws them, at its line pitch.
                " \\ql\\sl-236\\slmult0\\intbl{{\\f0\\fs20\\cf1 one\\line two\\line three}"
                "\\cell }\\pard"
                "\\intbl{\\fs2 \\cell}\\pard"
                " \\qc\\intbl{{\\f0\\fs20\\cf1 b}\\cell }\\pard"
                "\\pard \\intbl \\row\r\n"
                // The page break in a paragraph of a one-twip line after the table.
                "\\pard\\plain\\fs2\\sl-1\\slmult0 \r\n"
                "{\\page \\par }\r\n"
                // 12 pixels hold no line of 10 points: at least as tall, the line kept to the
                // box's height as the page clips it, so the row stays as tall as the page has it.
                "\\trowd \\trgaph15\\trrh189" +
                kRowHead +
                "\\trleft314 \\cellx1571 \\pard \\intbl"
                " \\ql\\sl-189\\slmult0\\intbl{{\\f0\\fs20\\cf1 a\\{b\\}\\\\c}\\cell }\\pard"
                "\\pard \\intbl \\row\r\n\\pard\\plain\\fs2\\sl-1\\slmult0 \r\n\\par}")
                .toStdString());
  EXPECT_TRUE(doc.contains("{\\colortbl;\\red0\\green0\\blue0;}"))
      << doc.constData();
}

// The records of the index-th metafile picture of a document by function, each its parameters.
std::map<int, std::vector<QByteArray>> MetafileRecords(const QByteArray& doc, int index) {
  qsizetype at = -1;
  for (int i = 0; i <= index; ++i) at = doc.indexOf("\\wmetafile8", at + 1);
  std::map<int, std::vector<QByteArray>> records;
  if (at < 0) return records;
  const qsizetype from = doc.indexOf("\r\n", at) + 2;
  QByteArray hex = doc.mid(from, doc.indexOf('}', from) - from);
  hex.replace("\r\n", "");
  const QByteArray bytes = QByteArray::fromHex(hex);
  for (qsizetype p = 18; p + 6 <= bytes.size();) {
    const quint32 words = qFromLittleEndian<quint32>(bytes.constData() + p);
    const int function = qFromLittleEndian<quint16>(bytes.constData() + p + 4);
    if (words < 3 || p + 2 * qsizetype(words) > bytes.size()) break;
    records[function].push_back(bytes.mid(p + 6, 2 * (words - 3)));
    p += 2 * words;
  }
  return records;
}

TEST_F(RsExportTest, LayersPlaceFramesAtTheirPositions) {
  auto memo = Text(QStringLiteral("A"), QStringLiteral("Ж"), 100, 28, 200, 20);
  memo->FrameTyp = 4;
  memo->Alignment = jqtaRight;
  memo->Font.SetStyle(fsBold | fsUnderline);
  Page(std::move(memo));
  TjqRTF_rsExport filter;
  filter.ExportFileType = 1;
  // The framed text is a row of the page's paragraphs (an empty line of exact height reaching
  // from the paper's top margin, 283 twips, down to the row's top, 440), at the right stop of its
  // object's right edge; its frame line down its left edge is a line of a vector picture behind the text, from
  // 28 to 48 pixels down at 100 across (15.7 twips a pixel: the page's 758 pixels across A4), in
  // twips from the picture's corner, which lies half the line's width (15 twips) and a twip up and
  // left of the text's corner.
  const QByteArray body = QByteArray::fromStdString(Body(Export(filter, QStringLiteral("layers.rtf"))));
  EXPECT_FALSE(body.contains("\\pvpg")) << body.constData();
  EXPECT_TRUE(body.startsWith("\\pard\\plain\\sb0\\sa0\\sl-157\\slmult0\\fs2 {\\shp{"))
      << body.constData();
  EXPECT_FALSE(body.contains("{\\sv 202}")) << "no text box: " << body.constData();
  EXPECT_TRUE(body.contains("\\tqr\\tx4681\\fs2\\tab{\\plain\\f0\\fs20\\b\\ul\\cf1 \\'c6}\\par"))
      << body.constData();
  EXPECT_FALSE(body.contains("\\do ")) << body.constData();
  EXPECT_TRUE(body.contains(
      "{\\shp{\\*\\shpinst\\shpleft1562\\shptop431\\shpright4721\\shpbottom764\\shpfhdr0"
      "\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt1\\shpz1"
      "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn fBehindDocument}{\\sv 1}}"
      "{\\sp{\\sn fLayoutInCell}{\\sv 0}}{\\sp{\\sn fAllowOverlap}{\\sv 1}}"
      "{\\sp{\\sn pib}{\\sv {\\pict\\wmetafile8\\picw5572\\pich587\\picwgoal3159\\pichgoal333\r\n"))
      << body.constData();
  const std::map<int, std::vector<QByteArray>> records = MetafileRecords(body, 0);
  // A solid black pen 16 twips wide, a move to the line's top and a line to its bottom.
  EXPECT_EQ(records.at(0x02FA),
            std::vector<QByteArray>{QByteArray::fromHex("00001000000000000000")});
  EXPECT_EQ(records.at(0x0214), std::vector<QByteArray>{QByteArray::fromHex("09000900")});
  EXPECT_EQ(records.at(0x0213), std::vector<QByteArray>{QByteArray::fromHex("44010900")});
  filter.ExportFileType = 2;
  EXPECT_EQ(Body(Export(filter, QStringLiteral("none.rtf"))), "\\par}");
}

// A list of framed cells in the layers layout: each page has its rows in a text box and the
// cells' frame lines and fills in one vector picture behind it, not a drawing object per line
// (readers took minutes over a thousand such pages). Lines shared by neighbouring cells are
// drawn once: 41 row lines and 5 column lines a page, over 40 yellow rectangles.
TEST_F(RsExportTest, LayersDrawAPageOfFramedCellsAsOnePicture) {
  constexpr int kPages = 3, kRows = 40;
  for (int p = 0; p < kPages; ++p) {
    std::vector<std::unique_ptr<TjqView>> views;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < 4; ++c) {
        auto cell = Text(QStringLiteral("C%1_%2").arg(r).arg(c), QStringLiteral("%1").arg(r),
                         40 + 100 * c, 40 + 18 * r, 100, 18);
        cell->FrameTyp = frAll;
        if (c == 3) cell->FillColor = clYellow;
        views.push_back(std::move(cell));
      }
    AddViews(std::move(views));
  }
  TjqRTF_rsExport filter;
  filter.ExportFileType = 1;
  const QByteArray doc = Export(filter, QStringLiteral("framed.rtf"));
  EXPECT_EQ(doc.count("\\do "), 0);
  EXPECT_EQ(doc.count("\\wmetafile8"), kPages);
  EXPECT_LE(doc.count("{\\shp{"), 2 * kPages);
  for (int p = 0; p < kPages; ++p) {
    SCOPED_TRACE(p);
    std::map<int, std::vector<QByteArray>> records = MetafileRecords(doc, p);
    EXPECT_EQ(records[0x0214].size(), 41u + 5u);  // moves
    EXPECT_EQ(records[0x0213].size(), 41u + 5u);  // lines
    EXPECT_EQ(records[0x041B].size(), size_t(kRows));  // rectangles
    // A brush of yellow (red and green), and two pens: none for the rectangles, then black.
    EXPECT_EQ(records[0x02FC], std::vector<QByteArray>{QByteArray::fromHex("0000FFFF00000000")});
    ASSERT_EQ(records[0x02FA].size(), 2u);
    EXPECT_EQ(records[0x02FA][0].left(2), QByteArray::fromHex("0500"));
  }
}

TEST_F(RsExportTest, DrawingObjects) {
  using O = TjqRTF_rsExport::ObjectStream;
  O shape;
  shape.Type = O::Shape;
  shape.X = 10;
  shape.Y = 20;
  shape.Width = 30;
  shape.Height = 40;
  shape.FrameStyle = 1;
  shape.FrameWidth = 2;
  shape.FrameColor = 0x030201;  // red 1, green 2, blue 3
  shape.FillColor = 0x0000FF;
  const QByteArray tail =
      "\\dpx154\\dpy308\\dpxsize462\\dpysize616\\dplinecob3\\dplinecog2\\dplinecor1"
      "\\dplinedash\\dplinew31\\dpfillbgcb0\\dpfillbgcg0\\dpfillbgcr255\\dpfillpat1}\r\n";
  const QByteArray head = "{\\*\\do \\dobxpage\\dobypage\r\n";
  struct Row {
    quint8 kind;
    QByteArray figure;
  };
  const Row rows[] = {
      {0, "\\dprect\r\n"},
      {1, "\\dprect\\dproundr\r\n"},
      {2, "\\dpellipse"},
      {3,
       "\\dppolyline \\dppolycount4 \\dpptx462\\dppty616\\dpptx0\\dppty616\\dpptx231"
       "\\dppty0\\dpptx462\\dppty616"},
      {4, "\\dpline \\dpptx154\\dppty924\\dpptx616\\dppty308"},
      {5, "\\dpline \\dpptx154\\dppty308\\dpptx616\\dppty924"},
      {6, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    shape.ShapeKind = row.kind;
    EXPECT_EQ(jqRtfDrawingObject(shape), head + row.figure + tail);
  }
  O line = shape;
  line.Type = O::Line;
  line.FrameStyle = 9;
  line.FillColor = clNone;
  EXPECT_EQ(jqRtfDrawingObject(line),
            head +
                "\\dpline \\dpptx154\\dppty308\\dpptx616\\dppty308\\dpx154\\dpy308\\dpxsize462"
                "\\dpysize616\\dplinecob3\\dplinecog2\\dplinecor1\\dplinesolid\\dplinew31"
                "\\dpfillbgcb255\\dpfillbgcg255\\dpfillbgcr255\\dpfillpat1}\r\n");
  // A shape without fill does not cover what lies under it.
  shape.FillColor = clNone;
  EXPECT_TRUE(jqRtfDrawingObject(shape).contains("\\dpfillpat0}"));
}

// A white cell is the paper, and readers pay for every shaded cell: only a coloured cell is
// shaded, and a white one where drawings of its page lie behind the rows.
TEST_F(RsExportTest, TableShadesWhiteCellsOnlyOverThePagesDrawings) {
  auto white = Text(QStringLiteral("W"), QStringLiteral("w"), 20, 0, 80, 20);
  white->FillColor = clWhite;
  auto red = Text(QStringLiteral("R"), QStringLiteral("r"), 120, 0, 80, 20);
  red->FillColor = clRed;
  Page(std::move(white), std::move(red));
  auto over = Text(QStringLiteral("O"), QStringLiteral("o"), 20, 0, 80, 20);
  over->FillColor = clWhite;
  auto line = std::make_unique<TjqLineView>();
  line->SetBounds(0, 10, 200, 0);
  Page(std::move(over), std::move(line));
  TjqRTF_rsExport filter;
  const QByteArray doc = Export(filter, QStringLiteral("shading.rtf"));
  const qsizetype second = doc.indexOf("{\\page \\par }");
  ASSERT_GT(second, 0) << doc.constData();
  EXPECT_EQ(doc.left(second).count("\\clcbpat"), 1) << doc.constData();
  EXPECT_EQ(doc.mid(second).count("\\clcbpat"), 1) << doc.constData();
}

TEST_F(RsExportTest, ObjectsBecomePlaceholdersThatTheWritersEmbed) {
  auto shape = std::make_unique<TjqShapeView>();
  shape->SetBounds(300, 0, 20, 10);
  shape->Shape = skEllipse;
  auto line = std::make_unique<TjqLineView>();
  line->SetBounds(0, 60, 100, 0);
  auto box = std::make_unique<TjqCheckBoxView>();
  box->SetBounds(400, 0, 14, 14);
  box->Memo.SetText(QStringLiteral("1"));
  box->CheckStyle = csCheck;
  auto imitation = Text(QStringLiteral("T"), QStringLiteral("##jqImg##0"), 500, 0, 60, 14);
  Page(Picture(0, 0, 40, 20, 4, 2, clRed), std::move(shape), std::move(line), std::move(box),
       std::move(imitation),
       Rich("{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial;}}\\f0\\fs20 rich\\par}", 100, 0, 80, 20));
  TjqRTF_rsExport filter;
  const QByteArray doc = Export(filter, QStringLiteral("objects.rtf"));
  EXPECT_TRUE(
      doc.contains("{{\\fs2 {\\pict\\picscalex100\\picscaley100\\piccropl0\\piccropr0"
                   "\\piccropt0\\piccropb0\\picw616\\pich308\\picwgoal628\\pichgoal304\\wmetafile8\r\n"
                   "010009000003"))
      << doc.constData();
  // In its cell the picture ends without a paragraph end of its own, so the row keeps its
  // height.
  EXPECT_TRUE(doc.contains("030000000000}}\\cell}\\pard")) << doc.constData();
  // The rich text's own document is merged into ours: one document head.
  EXPECT_EQ(doc.count("\\rtf1"), 1) << doc.constData();
  EXPECT_TRUE(doc.contains(" rich}}\\cell}\\pard")) << doc.constData();
  EXPECT_TRUE(doc.contains(" {{\\*\\do \\dobxpage\\dobypage\r\n\\dpellipse\\dpx4712"));
  EXPECT_TRUE(doc.contains(" {{\\*\\do \\dobxpage\\dobypage\r\n\\dpline \\dpptx0\\dppty943"));
  // The check mark once, as its Unicode character in a face readers have; a memo showing a
  // placeholder text stays a text.
  EXPECT_EQ(doc.count("\\u10004?"), 1) << doc.constData();
  EXPECT_TRUE(doc.contains(" DejaVu Sans}")) << doc.constData();
  // (In its 60 pixels the page breaks it in two lines, which the cell keeps.)
  EXPECT_TRUE(doc.contains("\\cf1 ##jqImg#\\line #0}\\cell }")) << doc.constData();

  // Without graphics every object is an empty item in size 10.
  filter.ExportGraphics = false;
  const QByteArray plain = Export(filter, QStringLiteral("plain.rtf"));
  EXPECT_FALSE(plain.contains("\\pict"));
  EXPECT_FALSE(plain.contains("\\do "));
  EXPECT_FALSE(plain.contains("\\rtf1\\ansi{"));
  EXPECT_GE(plain.count("\\fs20\\cf1 }\\cell }"), 3) << plain.constData();
  EXPECT_EQ(plain.count("\\u10004?"), 1);
}

// A barcode, drawn finer than the page so that its modules keep their widths, is a PNG of a few
// kilobytes in both layouts and in the table RTF: as a metafile's 24-bit bitmap it was 1.7 MB,
// and a thousand pages of invoices more than a reader opens. It is drawn at no more than 300
// dots an inch of its printed size across its bars, above which readers resample every picture
// they print (minutes over a thousand pages of barcodes).
TEST_F(RsExportTest, BarcodesAreSmallPngPictures) {
  auto code = std::make_unique<TjqBarCodeView>();
  code->SetBounds(40, 40, 220, 80);
  code->BarType = bcCode128B;
  code->Memo.SetText(QStringLiteral("INV004001"));
  Page(std::move(code));
  for (const int layout : {0, 1, 2}) {
    SCOPED_TRACE(layout);
    TjqRTF_rsExport enhanced;
    enhanced.ExportFileType = layout;
    TjqRtfAdvExport table;
    TjqExportFilter& filter = layout < 2 ? static_cast<TjqExportFilter&>(enhanced) : table;
    const QByteArray doc = Export(filter, QStringLiteral("barcode%1.rtf").arg(layout));
    EXPECT_EQ(doc.count("\\pngblip"), 1);
    EXPECT_FALSE(doc.contains("\\wmetafile8"));
    EXPECT_LT(doc.size(), 40000);
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("\\\\pngblip\\\\picw(\\d+)\\\\pich(\\d+)\\\\picwgoal(\\d+)"))
            .match(QString::fromLatin1(doc));
    ASSERT_TRUE(size.hasMatch());
    // (The table RTF's 14.3 twips a page pixel give 301: readers allow a few pixels over.)
    const double dpi = size.captured(1).toDouble() * 1440 / size.captured(3).toDouble();
    EXPECT_LE(dpi, 302);
    EXPECT_GE(dpi, 250);
    // A byte of grey a pixel and no mask (the table RTF's barcode is see-through): readers
    // decode every picture and encode it again for print, which costs them by the byte, and
    // unpack pictures of less than a byte a pixel slowly.
    const qsizetype hex = doc.indexOf("\r\n", doc.indexOf("\\pngblip")) + 2;
    const QByteArray head = QByteArray::fromHex(doc.mid(hex, 52));  // signature and IHDR
    ASSERT_EQ(head.size(), 26);
    EXPECT_EQ(int(head[24]), 8) << "bit depth";
    EXPECT_EQ(int(head[25]), 0) << "colour type";
    // In the layers layout a picture shape where the page draws it, not a frame holding it:
    // readers pay for each object, and a frame with its picture is two. It spans the box down
    // to the foot of the code's text, not the blank below it.
    if (layout == 1) {
      EXPECT_EQ(doc.count("\\pvpg"), 0);
      EXPECT_TRUE(
          doc.contains("{\\shp{\\*\\shpinst\\shpleft628\\shptop629\\shpright4084"
                       "\\shpbottom1855"))
          << doc.constData();
    }
  }
}

// A barcode's picture holds what the preview draws, its text included, though it has fewer
// pixels along the bars than across them and leaves out the blank past the code along them:
// brought to one pixel a page pixel it matches the view drawn at the page's size, and it shows
// at the size of what it keeps, in every writer that draws barcodes and at every turn.
TEST_F(RsExportTest, BarcodePicturesShowWhatThePreviewDraws) {
  const auto barcode = [](double rotation) {
    auto code = std::make_unique<TjqBarCodeView>();
    const bool sideways = rotation == 90 || rotation == 270;
    code->SetBounds(40, 40, sideways ? 80 : 220, sideways ? 220 : 80);
    code->BarType = bcCode128B;
    code->Rotation = rotation;
    code->Memo.SetText(QStringLiteral("INV004001"));
    return code;
  };
  for (const double rotation : {0.0, 90.0, 180.0, 270.0}) {
    report->PreparedPages->Clear();
    Page(barcode(rotation));
    std::unique_ptr<TjqBarCodeView> shown = barcode(rotation);
    const int width = shown->Width, height = shown->Height;
    const TjqRtfResolution r = jqRtfDrawingResolution(*shown);
    ASSERT_TRUE(r.Fine());
    const int k = std::max(r.X, r.Y);
    QImage preview;
    for (const int layout : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << "turned " << rotation << ", layout " << layout);
      TjqRTF_rsExport enhanced;
      enhanced.ExportFileType = layout;
      TjqRtfAdvExport table;
      TjqExportFilter& filter = layout < 2 ? static_cast<TjqExportFilter&>(enhanced) : table;
      const QByteArray doc = Export(filter, QStringLiteral("shown%1.rtf").arg(layout));
      if (preview.isNull()) {
        // The preview's drawing at the finer of the picture's resolutions, with the report
        // printing as it is once exported.
        const TjqScopedValue<double> sx(shown->ScaleX, k), sy(shown->ScaleY, k);
        const std::unique_ptr<TBitmap> drawn = jqDrawViewPicture(*shown, width * k, height * k);
        ASSERT_TRUE(drawn);
        preview = QImage(drawn->Image().size(), QImage::Format_RGB32);
        preview.fill(Qt::white);
        QPainter(&preview).drawImage(0, 0, drawn->Image());
      }
      const QRegularExpressionMatch m =
          QRegularExpression(
              QStringLiteral("\\\\pngblip\\\\picw(\\d+)\\\\pich(\\d+)\\\\picwgoal(\\d+)"
                             "\\\\pichgoal(\\d+)\r\n([0-9A-F\r\n]+)\\}"))
              .match(QString::fromLatin1(doc));
      ASSERT_TRUE(m.hasMatch());
      const QImage picture = QImage::fromData(
          QByteArray::fromHex(m.captured(5).remove(QStringLiteral("\r\n")).toLatin1()), "PNG");
      ASSERT_EQ(picture.width(), m.captured(1).toInt());
      ASSERT_EQ(picture.height(), m.captured(2).toInt());
      ASSERT_EQ(picture.width() % r.X, 0);
      ASSERT_EQ(picture.height() % r.Y, 0);
      const int keptW = picture.width() / r.X, keptH = picture.height() / r.Y;
      // Short of the box where the code's text ends before it (the bars reach the box's end
      // when turned over), shown at the page's size of what it keeps.
      if (rotation == 0 || rotation == 90) {
        EXPECT_LT(keptW * keptH, width * height);
      }
      const double across = m.captured(3).toDouble() / keptW,
                   down = m.captured(4).toDouble() / keptH;
      if (layout == 2) {
        // Both ways at the paper's twips a page pixel (a page of 758 pixels on A4).
        EXPECT_NEAR(across / down, 1, 0.02);
        EXPECT_NEAR(across, 11906 / 758.0, 0.1);
      } else {
        // Across at the paper's twips a page pixel (a page of 758 pixels on A4); down too, in
        // a table row less the depth of the line it stands on.
        EXPECT_NEAR(across, 11906 / 758.0, 0.1);
        EXPECT_NEAR(down, across, 0.3);
      }
      // The same pixels at the page's size, and nothing left out but blank.
      const auto pagePixels = [&](const QImage& image) {
        return image.convertToFormat(QImage::Format_Grayscale8)
            .scaled(keptW, keptH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      };
      const QImage ours = pagePixels(picture),
                   theirs = pagePixels(preview.copy(0, 0, keptW * k, keptH * k));
      int worst = 0;
      for (int y = 0; y < keptH; ++y)
        for (int x = 0; x < keptW; ++x)
          worst = std::max(worst, std::abs(qGray(ours.pixel(x, y)) - qGray(theirs.pixel(x, y))));
      EXPECT_LE(worst, 16);
      int inked = 0, left = 0;
      for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x)
          if (qGray(preview.pixel(x, y)) < 255) {
            ++inked;
            if (x >= keptW * k || y >= keptH * k) ++left;
          }
      EXPECT_GT(inked, 1000);
      EXPECT_EQ(left, 0);
    }
  }
}

// The layers layout draws barcodes side by side on one row into one picture shape, as readers
// pay for each picture object (a thousand pages of two barcodes took them seconds more than of
// one): the shape spans both at their places, the first one's pixels at its left edge and the
// second's where it stands. A text between them, or a frame of one, keeps them apart: the
// blank between the barcodes would hide it.
TEST_F(RsExportTest, LayersDrawBarcodesOfOneRowAsOnePicture) {
  struct Case {
    const char* name;
    bool textBetween, framed;
    int pictures;
  };
  for (const Case& c : {Case{"side by side", false, false, 1}, Case{"text between", true, false, 2},
                        Case{"framed", false, true, 2}}) {
    SCOPED_TRACE(c.name);
    report->PreparedPages->Clear();
    std::vector<std::unique_ptr<TjqView>> views;
    for (const int left : {40, 300}) {
      auto code = std::make_unique<TjqBarCodeView>();
      code->SetBounds(left, 40, 220, 80);
      code->BarType = bcCode128B;
      code->Memo.SetText(QStringLiteral("INV00400%1").arg(left));
      if (c.framed && left == 300) code->FrameTyp = 15;
      views.push_back(std::move(code));
    }
    if (c.textBetween)
      views.push_back(Text(QStringLiteral("Between"), QStringLiteral("x"), 270, 60, 20, 18));
    AddViews(std::move(views));
    TjqRTF_rsExport filter;
    filter.ExportFileType = 1;
    const QByteArray doc = Export(filter, QStringLiteral("row-%1.rtf").arg(c.pictures));
    EXPECT_EQ(doc.count("\\pngblip"), c.pictures);
    if (c.pictures != 1) continue;
    // From the first one's left (40 pixels) to the second one's right (520), down to the foot
    // of their text (78 pixels).
    EXPECT_TRUE(
        doc.contains("{\\shp{\\*\\shpinst\\shpleft628\\shptop629\\shpright8168"
                     "\\shpbottom1855"))
        << doc.constData();
    const QRegularExpressionMatch picture =
        QRegularExpression(QStringLiteral("\\\\pngblip\\\\picw(\\d+)\\\\pich(\\d+)\\\\picwgoal(\\d+)"
                                          "\\\\pichgoal(\\d+)\r\n([0-9A-F\r\n]+)\\}"))
            .match(QString::fromLatin1(doc));
    ASSERT_TRUE(picture.hasMatch());
    EXPECT_EQ(picture.captured(3).toInt(), 8168 - 628);
    const QImage row = QImage::fromData(
        QByteArray::fromHex(picture.captured(5).remove(QStringLiteral("\r\n")).toLatin1()), "PNG");
    ASSERT_EQ(row.width(), picture.captured(1).toInt());
    // Three pixels a page pixel across: the bars start at each barcode's left edge, white
    // between.
    const int k = row.width() / 480;
    ASSERT_GT(k, 1);
    const auto darkColumn = [&](int x) {
      for (int y = 0; y < row.height(); ++y)
        if (qGray(row.pixel(x, y)) < 128) return true;
      return false;
    };
    int firstDark = -1, secondDark = -1;
    for (int x = 0; x < row.width() && secondDark < 0; ++x) {
      if (!darkColumn(x)) continue;
      if (firstDark < 0) firstDark = x;
      else if (x >= 240 * k) secondDark = x;
    }
    EXPECT_LT(firstDark, 20 * k);
    EXPECT_GE(secondDark, 260 * k);
    EXPECT_LT(secondDark, 280 * k);
    for (int x = 230 * k; x < 260 * k; ++x) EXPECT_FALSE(darkColumn(x)) << x;
  }
}

TEST_F(RsExportTest, OleObjectsEmbedTheirDataOrOnlyTheirPicture) {
  Page(Ole(0, 0, 30, 20));
  TjqRTF_rsExport filter;
  const QByteArray doc = Export(filter, QStringLiteral("ole.rtf"));
  EXPECT_TRUE(
      doc.contains("{{\\fs2 {\\object\\objemb\\objw471\\objh314\\objscalex100\\objscaley100"
                   "{\\*\\objclass }{\\*\\objdata\r\n01050000\r\n02000000\r\n01000000\r\n"
                   "0000000000\r\n00000000\r\n08000000\r\n636F6D706F756E64\r\n01050000\r\n"
                   "00000000\r\n}\r\n{\\result{{\\pict"))
      << doc.constData();
  // The picture, the result group and the object's group close before the cell does.
  EXPECT_TRUE(doc.contains("}}}}}\\cell}\\pard")) << doc.constData();
  filter.ExportOLEAsBmp = true;
  const QByteArray picture = Export(filter, QStringLiteral("ole_bmp.rtf"));
  EXPECT_FALSE(picture.contains("\\object"));
  EXPECT_TRUE(picture.contains("{{\\fs2 {\\pict\\picscalex100"));
}

TEST_F(RsExportTest, EveryRowOfADataBandIsAnItemInEveryExport) {
  // A data band prints one memo per row, every copy under the memo's name.
  std::vector<std::unique_ptr<TjqView>> rows;
  for (int i = 0; i < 50; ++i) {
    rows.push_back(
        Text(QStringLiteral("Name"), QStringLiteral("row %1").arg(i + 1), 20, 20 * i, 200, 18));
  }
  AddViews(std::move(rows));
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    TjqRTF_rsExport filter;
    const QByteArray doc = Export(filter, QStringLiteral("band%1.rtf").arg(run));
    EXPECT_EQ(doc.count("\\cf1 row "), 50) << doc.left(3000).constData();
    EXPECT_TRUE(doc.contains("\\cf1 row 50}"));
  }
}

// A document longer than what the writers hold in memory comes whole, its pages in order, and
// the body kept aside until the tables are known leaves no file beside the target.
TEST_F(RsExportTest, LongDocumentsComeWholeAndLeaveNoFileBeside) {
  constexpr int kPages = 200;
  for (int p = 0; p < kPages; ++p) {
    std::vector<std::unique_ptr<TjqView>> views;
    for (int row = 0; row < 50; ++row)
      views.push_back(
          Text(QString(), QStringLiteral("p%1r%2 Ж").arg(p).arg(row), 20, 40 + 18 * row, 300, 18));
    AddViews(std::move(views));
  }
  QDir().mkpath(Out(QStringLiteral("long")));
  const auto check = [&](TjqExportFilter& filter, const QString& name) {
    SCOPED_TRACE(name.toStdString());
    const QByteArray doc = Export(filter, QStringLiteral("long/") + name);
    EXPECT_GT(doc.size(), 1 << 18);
    EXPECT_TRUE(doc.startsWith(kRtfHead));
    EXPECT_TRUE(doc.trimmed().endsWith("\\par}"));
    qsizetype at = 0;
    for (int p = 0; p < kPages; ++p) {
      at = doc.indexOf(QByteArray("p") + QByteArray::number(p) + "r49", at);
      ASSERT_GE(at, 0) << "page " << p << " missing or out of order";
    }
    EXPECT_EQ(QDir(Out(QStringLiteral("long"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{name});
    QFile::remove(Out(QStringLiteral("long/") + name));
  };
  TjqRTFExport simple;
  check(simple, QStringLiteral("simple.rtf"));
  TjqRTF_rsExport table;
  check(table, QStringLiteral("table.rtf"));
  TjqRTF_rsExport layers;
  layers.ExportFileType = 1;
  check(layers, QStringLiteral("layers.rtf"));
  TjqRtfAdvExport cells;
  check(cells, QStringLiteral("cells.rtf"));
}

// A document's body waits in memory up to a piece, past that in an unnamed file, and comes back
// whole and in order after what the stream holds before it: into the target's file (copied from
// file to file by the system) and into memory (read back); a short body, and a long one of many
// rows with a picture's bytes larger than the piece; a body started again holds nothing of
// before. Nothing lies beside the target; a write of the body the system refuses names the
// target.
TEST(RtfBodyTest, ABodyComesBackWholeBehindTheHeadAndARefusalNamesTheTarget) {
  const QString folder = QDir(scratchDir()).filePath(QStringLiteral("body"));
  QDir().mkpath(folder);
  const QString target = folder + QStringLiteral("/doc.rtf");
  // Rows as the writers add them, a line at a time, and a picture's bytes in one piece.
  QByteArrayList rows;
  for (int r = 0; r < 20000; ++r) rows << "{\\row " + QByteArray::number(r) + "}\r\n";
  QByteArray picture(700 * 1024, 'p');
  picture[0] = '<';
  picture[picture.size() - 1] = '>';
  const QByteArray head = "{\\rtf1 head}";
  const QByteArrayList bodies[] = {{"{\\row short}"}, rows + QByteArrayList{picture} + rows};
  for (const QByteArrayList& pieces : bodies) {
    const QByteArray body = pieces.join();
    for (const bool toFile : {true, false}) {
      SCOPED_TRACE(testing::Message() << body.size() << (toFile ? " into the file" : " into memory"));
      TjqRtfBody out;
      out.Start(target);
      out += "stale";
      out.Start(target);
      for (const QByteArray& piece : pieces) out.Append(piece.constData(), piece.size());
      EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
      QByteArray written;
      if (toFile) {
        TFileReplacement replacement(target);
        {
          TReplacementStream stream(replacement);
          stream.WriteBuffer(head.constData(), head.size());
          out.WriteTo(stream);
          stream.Close();
        }
        replacement.Commit();
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        written = file.readAll();
      } else {
        TMemoryStream stream;
        stream.WriteBuffer(head.constData(), head.size());
        out.WriteTo(stream);
        written = stream.Bytes();
      }
      EXPECT_EQ(written.size(), head.size() + body.size());
      EXPECT_TRUE(written == head + body) << written.left(60).constData();
      EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                toFile ? QStringList{QStringLiteral("doc.rtf")} : QStringList());
      QFile::remove(target);
    }
  }
  TjqRtfBody out;
  out.Start(target);
  QString message;
  try {
    FileSizeLimit limit(64 * 1024);
    ASSERT_TRUE(limit.Ok());
    for (const QByteArray& row : rows) out += row;
    ADD_FAILURE() << "the body was written";
  } catch (const Exception& e) {
    message = e.Message();
  }
  EXPECT_EQ(message.toStdString(), QStringLiteral("Не удаётся записать файл \"%1\". %2")
                                       .arg(target, QString::fromLocal8Bit(std::strerror(EFBIG)))
                                       .toStdString());
}

// A write refused while a long document's body waits on disk (here a file-size limit) ends the
// export naming the document the user chose, never the nameless temporary file, and the earlier
// document stays as it was with nothing beside it.
TEST_F(RsExportTest, ARefusedWriteOfALongDocumentNamesTheTargetAndKeepsTheOldFile) {
  // Past the quarter megabyte the writers keep in memory.
  for (int p = 0; p < 160; ++p) {
    std::vector<std::unique_ptr<TjqView>> views;
    for (int row = 0; row < 50; ++row)
      views.push_back(
          Text(QString(), QStringLiteral("p%1r%2 Ж").arg(p).arg(row), 20, 40 + 18 * row, 300, 18));
    AddViews(std::move(views));
  }
  // The simple RTF and every writer that draws pictures.
  std::vector<Form> ways = PictureForms();
  ways.insert(ways.begin(), {"simple", [] { return std::make_unique<TjqRTFExport>(); }});
  for (const Form& way : ways) {
    SCOPED_TRACE(way.name);
    const QString folder = Out(QStringLiteral("refused-") + QLatin1String(way.name));
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/doc.rtf");
    {
      QFile file(target);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("the earlier document");
    }
    std::unique_ptr<TjqExportFilter> filter = way.make();
    filter->ShowDialog = false;
    QString message;
    try {
      // Well below the body, above the document's head.
      FileSizeLimit limit(16384);
      ASSERT_TRUE(limit.Ok());
      report->ExportTo(filter.get(), target);
      ADD_FAILURE() << "the export ended well";
    } catch (const Exception& e) {
      message = e.Message();
    }
    EXPECT_EQ(message.toStdString(),
              QStringLiteral("Не удаётся записать файл \"%1\". %2")
                  .arg(target, QString::fromLocal8Bit(std::strerror(EFBIG)))
                  .toStdString());
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("the earlier document"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.rtf"});
    // The body's nameless file in the folder is given back with the document, not kept (and
    // its room taken) until the next export.
    const QString inFolder = QFileInfo(folder).canonicalFilePath() + u'/';
    QStringList open;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
      char link[4096];
      const ssize_t n = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), link, sizeof link);
      const QString to = n > 0 ? QFile::decodeName(QByteArray(link, n)) : QString();
      if (to.startsWith(inFolder) && !to.endsWith(QLatin1String("/doc.rtf"))) open << to;
    }
    EXPECT_EQ(open.join(u' ').toStdString(), "");
  }
}

// The simple RTF lays a page's lines at their type's height (10-point type: 230 twips, over the
// text grid's 215) while they fit on the paper; a page of rows drawn closer than their type,
// which would run onto another sheet at that height, keeps each line to its 14-pixel box.
TEST_F(RsExportTest, SimpleRtfKeepsLinesToTheirBoxesOnlyOnAPageThatWouldRunOver) {
  report->Pages->Pages(0)->PageMargins = {36, 36, 36, 36};
  const int foot = jqPaperToPixels(2970) - 36;
  for (const int rows : {10, (foot - 40) / 14}) {
    std::vector<std::unique_ptr<TjqView>> views;
    for (int r = 0; r < rows; ++r)
      views.push_back(Text(QString(), QStringLiteral("Строка%1").arg(r), 40,
                           foot - (rows - r) * 14, 200, 14));
    AddViews(std::move(views));
  }
  struct Case {
    const char* name;
    bool table;
    QByteArray roomy, close;
  };
  const Case cases[] = {
      {"tab stops", false, "\\sl-230\\slmult0", "\\sl-215\\slmult0"},
      {"table", true, "\\trrh-230\\trleft", "\\trrh-215\\trleft"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TjqRTFExport filter;
    filter.ConvertToTable = c.table;
    const QByteArray doc = Export(filter, QStringLiteral("close-%1.rtf").arg(int(c.table)));
    const qsizetype split = doc.indexOf("\\page");
    ASSERT_GT(split, 0) << doc.left(400).toStdString();
    const QByteArray roomy = doc.left(split), close = doc.mid(split);
    EXPECT_TRUE(roomy.contains(c.roomy) && !roomy.contains(c.close)) << roomy.toStdString();
    EXPECT_TRUE(close.contains(c.close) && !close.contains(c.roomy)) << close.left(400).toStdString();
  }
}

// Rows drawn 12 pixels apart fall two into one text line now and then: in the table layout
// the two that stand one above the other are rows of their own, each text in a cell as wide as
// its object. Side by side in one row they got cells between the same edges, and their texts,
// wrapped a letter a line, a page of their own.
TEST_F(RsExportTest, TableLaysObjectsOfOneTextLineStandingOneAboveTheOtherAsRows) {
  std::vector<std::unique_ptr<TjqView>> views;
  for (int r = 0; r < 6; ++r) {
    views.push_back(Text(QString(), QStringLiteral("Name%1").arg(r), 40, 12 * r, 200, 12));
    views.push_back(Text(QString(), QStringLiteral("Sum%1").arg(r), 240, 12 * r, 120, 12));
  }
  AddViews(std::move(views));
  TjqRTF_rsExport filter;
  const QByteArray doc = Export(filter, QStringLiteral("stacked.rtf"));
  const QList<QByteArray> rows = doc.split('\n');
  for (int r = 0; r < 6; ++r) {
    SCOPED_TRACE(r);
    // Each row's two texts in one table row, and no other row's.
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const QByteArray& line) {
      return line.contains("Name" + QByteArray::number(r) + '\\');
    });
    ASSERT_NE(row, rows.end());
    EXPECT_TRUE(row->contains("Sum" + QByteArray::number(r) + '}')) << row->toStdString();
    EXPECT_EQ(row->count("Name"), 1) << row->toStdString();
  }
  // No cell ends where the one before it does.
  static const QRegularExpression same(QStringLiteral("\\\\cellx(\\d+)\\\\cellx\\1\\b"));
  EXPECT_FALSE(QString::fromLatin1(doc).contains(same)) << doc.toStdString();
}

// The table layout shows a turned caption as text turned in its cell; a page it lays as layers
// after all (captions beside the rows they name, stacked taller than the paper) shows each as
// the picture the layers layout draws of it, in its place.
TEST_F(RsExportTest, TurnedCaptionsOfAPageLaidAsLayersAreTheLayersLayoutsPictures) {
  report->Pages->Pages(0)->PageMargins = {36, 36, 36, 36};
  const auto caption = [](int number, int top) {
    auto view = Text(QStringLiteral("Caption"), QStringLiteral("Раздел %1").arg(number), 10, top,
                     24, 100);
    view->Alignment = jqtaLeft | jqtaVertical;
    return view;
  };
  Page(caption(0, 40), Text(QStringLiteral("Row"), QStringLiteral("Строка"), 40, 40, 200, 20));
  const int foot = jqPaperToPixels(2970) - 36, rows = (foot - 40) / 20;
  std::vector<std::unique_ptr<TjqView>> views;
  for (int r = 0; r < rows; ++r) {
    const int top = foot - (rows - r) * 20;
    if (r % 5 == 0) views.push_back(caption(r / 5 + 1, top));
    views.push_back(Text(QStringLiteral("Row"), QStringLiteral("Повёрнуто%1").arg(r), 40, top,
                         200, 20));
  }
  AddViews(std::move(views));
  TjqRTF_rsExport table;
  const QByteArray tableDoc = Export(table, QStringLiteral("turned-table.rtf"));
  TjqRTF_rsExport layers;
  layers.ExportFileType = 1;
  const QByteArray layersDoc = Export(layers, QStringLiteral("turned-layers.rtf"));
  const auto pictures = [](const QByteArray& doc) {
    QList<QByteArray> found;
    for (qsizetype at = doc.indexOf("{\\pict"); at >= 0; at = doc.indexOf("{\\pict", at + 1))
      found << doc.mid(at, doc.indexOf('}', at) - at);
    return found;
  };
  const QList<QByteArray> inTable = pictures(tableDoc), inLayers = pictures(layersDoc);
  // The first page keeps its table: its caption is turned text there, a picture in the layers.
  EXPECT_TRUE(tableDoc.contains("\\cltxbtlr")) << tableDoc.left(2000).toStdString();
  ASSERT_EQ(inLayers.size(), rows / 5 + (rows % 5 ? 1 : 0) + 1);
  ASSERT_EQ(inTable.size(), inLayers.size() - 1);
  for (qsizetype i = 0; i < inTable.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(inTable[i] == inLayers[i + 1]) << inTable[i].left(300).toStdString();
  }
}

// A caption that repeats is drawn once and its picture written for each; captions that differ
// in one thing their picture follows from (text, font, size, colour, box, frame) keep pictures of
// their own, on the page and on the next. Each caption's picture is its view's, drawn alone.
TEST_F(RsExportTest, TurnedCaptionsThatRepeatKeepTheirOwnPictures) {
  struct Look {
    const char* name;
    std::function<void(TjqMemoView&)> change;
  };
  const Look looks[] = {
      {"plain", [](TjqMemoView&) {}},
      {"text", [](TjqMemoView& v) { v.Memo.SetText(QStringLiteral("Итоги")); }},
      {"face", [](TjqMemoView& v) { v.Font.SetName(QStringLiteral("Liberation Serif")); }},
      {"size", [](TjqMemoView& v) { v.Font.SetSize(12); }},
      {"bold", [](TjqMemoView& v) { v.Font.SetStyle(fsBold); }},
      {"colour", [](TjqMemoView& v) { v.Font.SetColor(clRed); }},
      {"taller", [](TjqMemoView& v) { v.Height = 110; }},
      {"framed", [](TjqMemoView& v) { v.FrameTyp = 15; }},
      {"filled", [](TjqMemoView& v) { v.FillColor = TColor(0xDDDDDD); }},
      {"turned the other way", [](TjqMemoView& v) { v.Alignment = jqtaRight | jqtaVertical; }},
  };
  const auto caption = [](const Look& look, int left, int top) {
    auto view = Text(QStringLiteral("Caption"), QStringLiteral("Итого"), left, top, 24, 100);
    view->Alignment = jqtaLeft | jqtaVertical;
    look.change(*view);
    return view;
  };
  // Every look twice on the first page, the plain one between each, and again on the second.
  std::vector<std::unique_ptr<TjqView>> first, second;
  std::map<std::string, int> uses;
  for (int round = 0; round < 2; ++round)
    for (size_t k = 0; k < std::size(looks); ++k) {
      const int left = 40 + 60 * int(k), top = 40 + 240 * round;
      first.push_back(caption(looks[k], left, top));
      first.push_back(caption(looks[0], left + 28, top + 120));
      uses[looks[k].name] += 1;
      uses[looks[0].name] += 1;
    }
  second.push_back(caption(looks[5], 40, 40));
  second.push_back(caption(looks[0], 100, 40));
  uses[looks[5].name] += 1;
  uses[looks[0].name] += 1;
  AddViews(std::move(first));
  AddViews(std::move(second));
  TjqRTF_rsExport filter;
  filter.ExportFileType = 1;
  const QByteArray doc = Export(filter, QStringLiteral("repeated-captions.rtf"));
  // The metafiles of the document's pictures, as bytes.
  std::map<QByteArray, int> written;
  for (qsizetype at = doc.indexOf("\\wmetafile8\r\n"); at >= 0;
       at = doc.indexOf("\\wmetafile8\r\n", at + 1)) {
    const qsizetype from = at + 13;
    QByteArray hex = doc.mid(from, doc.indexOf('}', from) - from);
    hex.replace("\r\n", "");
    ++written[QByteArray::fromHex(hex)];
  }
  for (const Look& look : looks) {
    SCOPED_TRACE(look.name);
    std::unique_ptr<TjqMemoView> alone = caption(look, 0, 0);
    const TjqRtfBitmap drawn = jqRtfDrawnView(*alone);
    const QByteArray metafile =
        jqRtfPlaceableMetafile(drawn.Bmp, drawn.Width, drawn.Height).mid(kRtfPlaceableHead);
    EXPECT_EQ(written[metafile], uses[look.name]);
  }
}

// A turned caption its band aligns takes its place from the page it is drawn on (here the left
// margin): one that repeats on pages of other margins is drawn on each as that page alone
// draws it, never given the picture of another page.
TEST_F(RsExportTest, TurnedCaptionsTheBandAlignsAreDrawnForTheirOwnPage) {
  const int margins[] = {2, 8, 4, 12};
  const auto pictures = [this](std::vector<int> pages) {
    report->PreparedPages->Clear();
    for (const int margin : pages) {
      report->Pages->Pages(0)->WithinMargins = true;
      report->Pages->Pages(0)->PageMargins = {margin, 36, 36, 36};
      auto view = Text(QStringLiteral("Caption"), QStringLiteral("Итого"), 40, 40, 24, 100);
      view->Alignment = jqtaLeft | jqtaVertical;
      view->BandAlign = baLeft;
      std::vector<std::unique_ptr<TjqView>> views;
      views.push_back(std::move(view));
      AddViews(std::move(views));
    }
    TjqRTF_rsExport filter;
    filter.ExportFileType = 1;
    const QByteArray doc = Export(filter, QStringLiteral("aligned-captions.rtf"));
    std::vector<QByteArray> written;
    for (qsizetype at = doc.indexOf("\\wmetafile8\r\n"); at >= 0;
         at = doc.indexOf("\\wmetafile8\r\n", at + 1)) {
      const qsizetype from = at + 13;
      written.push_back(doc.mid(from, doc.indexOf('}', from) - from).replace("\r\n", ""));
    }
    return written;
  };
  const std::vector<QByteArray> all = pictures({std::begin(margins), std::end(margins)});
  ASSERT_EQ(all.size(), std::size(margins));
  for (size_t k = 0; k < std::size(margins); ++k) {
    SCOPED_TRACE(margins[k]);
    const std::vector<QByteArray> alone = pictures({margins[k]});
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_TRUE(all[k] == alone[0]);
  }
}

// A text in the lower half of another's box is a line of that box's cell in the table layout,
// where the cell can show it as the page does: not where the two texts' lines overlap on the
// page, nor where its frame lines would lie under the box's shading.
TEST_F(RsExportTest, ATextUnderAnothersTextInItsBoxIsALineOfItsCell) {
  struct Case {
    const char* name;
    int countTop;  // below the sum's top, pixels
    TColor sumFill;
    quint16 countFrame;
    bool held;
  } const cases[] = {
      {"lower half", 22, clNone, frAll, true},
      {"lower half of a filled box", 22, clYellow, 0, true},
      {"over the sum's line", 6, clNone, 0, false},
      {"framed in a filled box", 22, clYellow, frAll, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    report->PreparedPages->Clear();
    auto sum = Text(QStringLiteral("Sum"), QStringLiteral("Sum"), 40, 40, 200, 44);
    sum->FrameTyp = frAll;
    sum->FillColor = c.sumFill;
    sum->Alignment = jqtaRight;
    auto count = Text(QStringLiteral("Count"), QStringLiteral("Count"), 140, 40 + c.countTop, 90, 22);
    count->FrameTyp = c.countFrame;
    count->Alignment = jqtaRight;
    Page(std::move(sum), std::move(count));
    TjqRTF_rsExport filter;
    const QByteArray doc = Export(filter, QStringLiteral("held.rtf"));
    const qsizetype at = doc.indexOf(" Sum}");
    ASSERT_GE(at, 0);
    const qsizetype cellEnd = doc.indexOf("\\cell", at);
    const qsizetype countAt = doc.indexOf(" Count}");
    ASSERT_GE(countAt, 0);
    EXPECT_EQ(countAt < cellEnd, c.held) << doc.toStdString();
    // Held, it stands at its own right edge, 10 pixels inside the box's.
    static const QRegularExpression tenPixelsIn(QStringLiteral("\\\\qr.*\\\\ri1[45]\\d\\b"));
    if (c.held)
      EXPECT_TRUE(QString::fromLatin1(doc.mid(at, countAt - at)).contains(tenPixelsIn))
          << doc.toStdString();
  }
}

}  // namespace
}  // namespace quarnel::test
