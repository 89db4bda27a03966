// The simple RTF export: the document's head and tables, tab stops or table rows per text line,
// format words only where they change, escaping of every text, page breaks, and pictures as
// positioned metafiles; LibreOffice and unrtf reading a list report.
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtEndian>

#include "engine/model/registries.h"
#include "engine/views/picture_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/picture.h"
#include "platform/tests/ui/ui_test_support.h"
#include "report_export/rtf/rtf_common.h"
#include "tests/common/soffice.h"
#include "report_export/tests/text/text_export_fixture.h"
#include "report_export/text/rtf_export.h"
#include "report_export/text/text_export_dialogs.h"

namespace quarnel::test {
namespace {

// Its conversions go to one LibreOffice kept running for the whole program.
[[maybe_unused]] const bool kSofficeResident = KeepSofficeResident();

using RtfWriterTest = TextExportTest;

const QByteArray kRtfDocumentHead =
    "{\\rtf1\\ansi\\ansicpg1251\r\n\\margl600\\margr600\\margt600\\margb600\r\n";

// The part of a document after its colour table and the first section's paper (without a
// report the paper is not known: only its margins).
QByteArray Body(const QByteArray& document) {
  const qsizetype p = document.indexOf("{\\colortbl");
  QByteArray body = document.mid(document.indexOf("\r\n", p) + 2);
  const QByteArray section =
      "\\sectd\\sbkpage\\marglsxn600\\margrsxn600\\margtsxn600\\margbsxn600\r\n";
  EXPECT_TRUE(body.startsWith(section)) << body.left(200).toStdString();
  return body.mid(section.size());
}

TEST_F(RtfWriterTest, WholeDocumentOfOneItem) {
  TjqRTFExport filter;
  EXPECT_EQ(Run(filter, {{{"a", 100, 0}}}),
            kRtfDocumentHead +
                "{\\fonttbl{\\f0 Arial}}\r\n{\\colortbl;\\red0\\green0\\blue0;}\r\n"
                "\\sectd\\sbkpage\\marglsxn600\\margrsxn600\\margtsxn600\\margbsxn600\r\n"
                "\\pard\\sl-230\\slmult0\\tx2000{\\tab\\f0\\fs20\\cf1 a}\\par\r\n\\par}");
}

TEST_F(RtfWriterTest, TextLines) {
  struct Row {
    const char* name;
    bool table;
    Page page;
    QByteArray body;
  };
  const TColor red = clRed;
  const Row rows[] = {
      {"right-aligned text gets \\tqr before its stop",
       false,
       {{"r", 0, 0, TRect(0, 0, 50, 14), 0, jqtaRight}},
       "\\pard\\sl-230\\slmult0\\tqr\\tx1000{\\tab\\f0\\fs20\\cf1 r}\\par\r\n"},
      {"format words only where they change",
       false,
       {{"a", 10, 0}, {"b", 60, 0}, {"c", 110, 0, {}, 0, 0, true, 12, red, fsBold | fsItalic}},
       "\\pard\\sl-276\\slmult0\\tx200\\tx1200\\tx2200{\\tab\\f0\\fs20\\cf1 a\\tab b\\tab\\fs24\\i\\b\\cf2 "
       "c}\\par\r\n"},
      {"table mode repeats every word and ends with the row",
       true,
       {{"a", 10, 0}, {"b", 60, 0}},
       "\\trowd \\trgaph108\\trrh-230\\trleft200\\cellx1200\\cellx3200 \\pard \\intbl "
       "{\\f0\\fs20\\cf1 a}\\cell {\\f0\\fs20\\cf1 b}\\cell \\pard \\intbl \\row\r\n\\pard\r\n"},
      {"table mode writes each cell's words as its own font asks, also where they change back",
       true,
       {{"a", 10, 0},
        {"b", 60, 0, {}, 0, 0, true, 12, red, fsBold},
        {"c", 110, 0},
        {"d", 10, 14, {}, 0, 0, true, 12, red, fsBold},
        {"e", 60, 14, {}, 0, 0, true, 12, red, fsItalic},
        {"f", 110, 14, {}, 0, 0, true, 12, clBlue, fsItalic}},
       "\\trowd \\trgaph108\\trrh-276\\trleft200\\cellx1200\\cellx2200\\cellx4200 \\pard \\intbl "
       "{\\f0\\fs20\\cf1 a}\\cell {\\f0\\fs24\\b\\cf2 b}\\cell {\\f0\\fs20\\cf1 c}\\cell "
       "\\pard \\intbl \\row\r\n"
       "\\trowd \\trgaph108\\trrh-276\\trleft200\\cellx1200\\cellx2200\\cellx4200 \\pard \\intbl "
       "{\\f0\\fs24\\b\\cf2 d}\\cell {\\f0\\fs24\\i\\cf2 e}\\cell {\\f0\\fs24\\i\\cf3 f}\\cell "
       "\\pard \\intbl \\row\r\n\\pard\r\n"},
      {"a lone right-aligned text gets a cell as wide as its object, aligned right",
       true,
       {{"r", 0, 0, TRect(0, 0, 50, 14), 0, jqtaRight}},
       "\\trowd \\trgaph108\\trrh-230\\trleft0\\cellx1000 \\pard \\intbl "
       "{\\qr\\f0\\fs20\\cf1 r}\\cell \\pard \\intbl \\row\r\n\\pard\r\n"},
      {"white text is written in black",
       false,
       {{"w", 0, 0, {}, 0, 0, true, 10, clWhite}},
       "\\pard\\sl-230\\slmult0{\\f0\\fs20\\cf1 w}\\par\r\n"},
      {"lines of one height and the same stops are the lines of one paragraph",
       false,
       {{"a", 10, 0}, {"b", 10, 14}, {"c", 60, 28}, {"d", 60, 42, {}, 0, 0, true, 12}},
       "\\pard\\sl-230\\slmult0\\tx200{\\tab\\f0\\fs20\\cf1 a}\\line\r\n"
       "{\\tab\\f0\\fs20\\cf1 b}\\par\r\n"
       "\\pard\\sl-230\\slmult0\\tx1200{\\tab\\f0\\fs20\\cf1 c}\\par\r\n"
       "\\pard\\sl-276\\slmult0\\tx1200{\\tab\\f0\\fs24\\cf1 d}\\par\r\n"},
      {"braces, backslash, tab and Cyrillic escaped, a letter of code page 1251 as its byte, "
       "any other as \\u",
       false,
       {{QStringLiteral("a{b}\\c\tЖ中"), 0, 0}},
       "\\pard\\sl-230\\slmult0{\\f0\\fs20\\cf1 a\\{b\\}\\\\c\\tab \\'c6\\u20013?}\\par\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TjqRTFExport filter;
    filter.ConvertToTable = row.table;
    EXPECT_EQ(Body(Run(filter, {row.page})), row.body + "\\par}");
  }
}

// A caption rotated 90 degrees, handed over on its band's number's line, goes on a line (a
// paragraph or a table row) of its own in either form: beside the number it would read as part
// of it.
TEST_F(RtfWriterTest, RotatedCaptionNeverSharesALineWithAnotherText) {
  for (const bool table : {false, true}) {
    SCOPED_TRACE(table ? "table" : "tab stops");
    TjqRTFExport filter;
    filter.ConvertToTable = table;
    const QByteArray body = Body(Run(filter, {{{"137", 40, 28, TRect(40, 28, 100, 42)},
                                               {QStringLiteral("№ 1"), 10, 30, TRect(10, 0, 24, 42),
                                                0, jqtaLeft | jqtaVertical}}}));
    const QList<QByteArray> lines = body.split('\n');
    int captions = 0;
    for (const QByteArray& line : lines) {
      if (!line.contains("\\'b9 1")) continue;
      ++captions;
      EXPECT_FALSE(line.contains("137")) << body.toStdString();
    }
    EXPECT_EQ(captions, 1) << body.toStdString();
  }
}

TEST_F(RtfWriterTest, ColourTableHoldsBlackForWhiteAndColoursInOrderOfUse) {
  TjqRTFExport filter;
  const QByteArray doc =
      Run(filter,
          {{{"w", 0, 0, {}, 0, 0, true, 10, clWhite}, {"r", 50, 0, {}, 0, 0, true, 10, clRed}}});
  EXPECT_TRUE(doc.contains("{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\r\n"));
}

TEST_F(RtfWriterTest, PagesEmptyLinesAndScales) {
  TjqRTFExport filter;
  EXPECT_EQ(Body(Run(filter, {{{"a", 0, 0}}, {{"b", 0, 0}}})),
            "\\pard\\sl-230\\slmult0{\\f0\\fs20\\cf1 a}\\par\r\n\\page\r\n"
            "\\pard\\sl-230\\slmult0{\\f0\\fs20\\cf1 b}\\par\r\n\\par}");
  filter.PageBreaks = false;
  filter.KillEmptyLines = false;
  EXPECT_EQ(
      Body(Run(filter, {{{"c", 0, 28}}})),
      "{\\pard \\par}\r\n{\\pard \\par}\r\n\\pard\\sl-230\\slmult0{\\f0\\fs20\\cf1 c}\\par\r\n\\par}");
  filter.ScaleX = 2.6;  // two page pixels per 20 twips... doubled
  EXPECT_EQ(filter.Twips(100), 4000);
  filter.ScaleX = 1.3;
  EXPECT_EQ(filter.Twips(100), 2000);
}

// A hand-made BMP file of the given length with a 40-byte information head.
QByteArray BmpBytes(int length) {
  QByteArray bmp(length, '\x11');
  bmp[0] = 'B';
  bmp[1] = 'M';
  qToLittleEndian<quint32>(quint32(length), bmp.data() + 2);
  return bmp;
}

TEST_F(RtfWriterTest, BitmapMetafileSizesAndLines) {
  struct Row {
    const char* name;
    int length;
    QByteArray words;  // metafile size, largest record, StretchDIB size
    bool endOnOwnLine;
  };
  const Row rows[] = {
      {"1078 bytes", 1078, "46020000|22020000|22020000", false},
      {"a DIB of 128 bytes ends its second line", 142, "72000000|4E000000|4E000000", true},
      {"a DIB of 100 bytes leaves 36 bytes on its last line", 114, "64000000|40000000|40000000",
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QByteArray hex = jqRtfBitmapMetafileHex(BmpBytes(row.length), 16, 8, false);
    const QList<QByteArray> lines = hex.split('\n');
    const QByteArray head = lines[0];
    const QList<QByteArray> words = row.words.split('|');
    EXPECT_EQ(head.mid(12, 8), words[0]);
    EXPECT_EQ(head.mid(24, 8), words[1]);
    EXPECT_EQ(head.left(12), "010009000003");
    EXPECT_TRUE(head.contains("0c0208001000")) << head.constData();
    EXPECT_TRUE(head.contains(words[2] + "430f2000cc00000008001000000000000800100000000000\r"));
    const int dib = row.length - 14;
    EXPECT_EQ(lines.size(), 1 + (dib + 63) / 64 + (row.endOnOwnLine ? 1 : 0));
    if (row.endOnOwnLine) {
      EXPECT_EQ(lines.back(), "030000000000");
    } else {
      EXPECT_TRUE(lines.back().endsWith("11030000000000"));
    }
  }
  EXPECT_THROW(jqRtfBitmapMetafileHex("BM\x10", 1, 1, false), ERtfExportError);
  QByteArray truncated = BmpBytes(100);
  qToLittleEndian<quint32>(500, truncated.data() + 2);
  EXPECT_THROW(jqRtfBitmapMetafileHex(truncated, 1, 1, false), ERtfExportError);
  EXPECT_THROW(jqRtfBitmapMetafileHex(BmpBytes(100), 70000, 1, false), ERtfExportError);
}

// Gives the picture view a graphic of w x h pixels in one colour.
void Fill(TjqPictureView& picture, int left, int top, int width, int height, int w, int h,
          TColor color) {
  picture.SetBounds(left, top, width, height);
  auto bitmap = std::make_unique<TBitmap>(w, h);
  bitmap->Canvas().Brush().SetColor(color);
  bitmap->Canvas().FillRect(TRect(0, 0, w, h));
  picture.Picture().SetGraphic(std::move(bitmap));
}

class RtfPictureTest : public RtfWriterTest {
 protected:
  // A one-page document holding the picture and one text line.
  QByteArray PictureDocument(TjqRTFExport& filter, TjqPictureView& picture, const Line& line) {
    TMemoryStream out;
    filter.OutputStream = &out;
    filter.OnBeginDoc();
    filter.OnBeginPage();
    filter.OnData(picture.Left, picture.Top, &picture);
    Feed(filter, line);
    filter.OnEndPage();
    filter.OnEndDoc();
    filter.OutputStream = nullptr;
    return out.Bytes();
  }
};

TEST_F(RtfPictureTest, PicturesArePositionedBeforeTheTextOfTheirPage) {
  TjqPictureView picture;
  Fill(picture, 130, 26, 40, 30, 4, 2, clRed);
  TjqRTFExport filter;
  filter.ExportBitmaps = true;
  const QByteArray body = Body(PictureDocument(filter, picture, {"t", 0, 0}));
  // Placed from the text line's paragraph, 26 pixels below its top; the 4 x 2 bitmap keeps its
  // aspect in the 40 x 30 box (40 x 20), as the page draws it.
  EXPECT_TRUE(
      body.startsWith("\\pard\\phmrg\\posx2600\\pvpara\\posy400\\absh400\\absw800"
                      "{\\pict\\wmetafile8\\picw1059\\pich529 \\picbmp\\picbpp4\r\n"
                      "010009000003"))
      << body.left(200).constData();
  // 4 x 2 pixels of 24 bits: rows of 12 bytes, a DIB of 40 + 24 bytes filling one line.
  EXPECT_TRUE(body.contains("FF\r\n030000000000}\\par\r\n\\pard\\sl-230\\slmult0{")) << body.constData();
  EXPECT_TRUE(body.contains("0000FF0000FF0000FF0000FF")) << body.constData();

  // Without ExportBitmaps pictures are left out.
  filter.ExportBitmaps = false;
  EXPECT_FALSE(PictureDocument(filter, picture, {"t", 0, 0}).contains("\\pict"));
}

TEST_F(RtfWriterTest, DialogShowsTheSettingsAndTakesThemBackWhateverTheResult) {
  TjqRTFExport filter;
  bool registered = false;
  for (int i = 0; i < jqFiltersCount; ++i) {
    if (jqFilters[size_t(i)].FilterObject != &filter) continue;
    EXPECT_EQ(jqFilters[size_t(i)].Description, QStringLiteral("Файл Rich Text (*.rtf)"));
    EXPECT_EQ(jqFilters[size_t(i)].FileMask, QStringLiteral("*.rtf"));
    registered = true;
  }
  EXPECT_TRUE(registered);
  WhenModal<TjqRTFExportForm>([](TjqRTFExportForm* form) {
    EXPECT_EQ(form->Caption(), QStringLiteral("Экспорт в RTF"));
    EXPECT_EQ(form->CB2->text(), QStringLiteral("Экспорт &картинок"));
    EXPECT_EQ(form->CB3->text(), QStringLiteral("Преобразовать в &таблицу"));
    EXPECT_EQ(form->CB5->text(), QStringLiteral("Вставлять &разрывы страниц"));
    EXPECT_EQ(form->E1->text(), QStringLiteral("1,3"));
    EXPECT_TRUE(form->CB1->isChecked());
    form->CB2->click();
    form->CB3->click();
    form->E1->setText(QStringLiteral("none"));
    form->Button2->click();
  });
  EXPECT_EQ(filter.ShowModal(), mrCancel);
  EXPECT_TRUE(filter.ExportBitmaps);
  EXPECT_TRUE(filter.ConvertToTable);
  EXPECT_EQ(filter.ScaleX, 1.0);
}

TEST_F(RtfPictureTest, LibreOfficeAndUnrtfReadTheListReport) {
  BuildCustomerList(QStringLiteral("SELECT customer_id, name, city FROM customers ORDER BY 1"));
  TjqRTFExport tabbed;
  tabbed.ShowDialog = false;
  Export(tabbed, QStringLiteral("list_tabbed.rtf"));
  TjqRTFExport table;
  table.ShowDialog = false;
  table.ConvertToTable = true;
  Export(table, QStringLiteral("list_table.rtf"));
  // A page with a picture above a text, written straight through the filter.
  {
    TjqPictureView picture;
    Fill(picture, 20, 0, 60, 40, 6, 4, clBlue);
    TjqRTFExport filter;
    filter.ExportBitmaps = true;
    QFile file(ScratchFile(QStringLiteral("picture.rtf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PictureDocument(filter, picture, {QStringLiteral("Под картинкой"), 20, 60}));
  }

  const QStringList pdfs = ConvertToPdf({ScratchFile(QStringLiteral("list_tabbed.rtf")),
                                        ScratchFile(QStringLiteral("list_table.rtf")),
                                        ScratchFile(QStringLiteral("picture.rtf"))});
  ASSERT_EQ(pdfs.size(), 3);
  const QString outDir = QFileInfo(pdfs[2]).path();
  const QString picturePdf = pdfs[2];
  const Checked images = RunChecker(QStringLiteral("pdfimages"),
                                    {QStringLiteral("-list"), picturePdf}, "poppler-utils");
  // Two header lines, then the picture.
  EXPECT_EQ(images.out.trimmed().split('\n').size(), 3) << images.out.constData();
  const Checked pictureText =
      RunChecker(QStringLiteral("pdftotext"), {picturePdf, QStringLiteral("-")}, "poppler-utils");
  EXPECT_TRUE(QString::fromUtf8(pictureText.out).contains(QStringLiteral("Под картинкой")));
  for (const char* name : {"list_tabbed", "list_table"}) {
    SCOPED_TRACE(name);
    const Checked text = RunChecker(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"),
         QDir(outDir).filePath(QLatin1String(name) + QStringLiteral(".pdf")), QStringLiteral("-")},
        "poppler-utils");
    const QString pdf = QString::fromUtf8(text.out);
    EXPECT_TRUE(pdf.contains(QStringLiteral("Клиенты & заказы"))) << pdf.toStdString();
    // Every row in order, its fields left to right.
    const QStringList lines = pdf.split(QLatin1Char('\n'));
    int found = 0;
    for (const QString& line : lines) {
      const QStringList fields = line.simplified().split(QLatin1Char(' '));
      if (fields.size() >= 2 && fields[0] == QString::number(found + 1)) ++found;
    }
    EXPECT_GE(found, 3) << pdf.toStdString();
  }
  const Checked unrtf = RunChecker(
      QStringLiteral("unrtf"),
      {QStringLiteral("--text"), ScratchFile(QStringLiteral("list_tabbed.rtf"))}, "unrtf");
  // unrtf writes no Cyrillic in its text mode; it agrees on the Latin texts.
  const QString plain = QString::fromUtf8(unrtf.out);
  EXPECT_TRUE(plain.contains(QStringLiteral("John"))) << plain.toStdString();
  EXPECT_TRUE(plain.contains(QStringLiteral(" & "))) << plain.toStdString();
}

}  // namespace
}  // namespace quarnel::test
