// Reports of the kinds users export (address labels in three columns, a landscape price list
// with wrapping names, coloured rows and negative amounts, a list with a picture per row under
// an empty picture object and an unfilled frame, a chart, a statement with dates in framed
// cells and page N of M) through the filters, read back by the programs users open them with:
// every text whole and apart from its neighbours, every picture in the file beside its row and
// nothing that draws nothing covering the rest, one document page per report page on the
// report's own paper.
#include <QBuffer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

#include "engine/build/build_driver.h"
#include "engine/model/printer.h"
#include "engine/views/band_view.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/rtl/codepages.h"
#include "report_addins/barcode/barcode.h"
#include "report_addins/barcode/barcode_view.h"
#include "report_addins/chart/chart_view.h"
#include "report_addins/shapes/round_rect_view.h"
#include "report_addins/shapes/shape_view.h"
#include "report_export/tests/every_filter.h"
#include "report_export/tests/rtf/rtf_fixture.h"
#include "report_export/tests/spreadsheet/xlsx_summary.h"
#include "tests/common/picture_table.h"
#include "tests/common/python3.h"

namespace quarnel::test {
namespace {

class ReportKindsTest : public RtfExportTest {
 protected:
  ~ReportKindsTest() override { jqUnRegisterAddIns(); }

  static std::unique_ptr<TjqMemoView> Cell(const QString& text, int left, int top, int width,
                                           int height, qint32 alignment = jqtaLeft) {
    auto memo = Text(QString(), text, left, top, width, height);
    memo->FrameTyp = frAll;
    memo->Alignment = alignment;
    memo->Flags |= TjqMemoView::flWordWrap;
    return memo;
  }

  // A landscape A4 price list: a title with page N of M, then rows of a code, a name (every
  // fourth wraps onto a second line), a price and a sum, right-aligned, whose negative sums are
  // red; every other row is coloured. Answers each row's texts as a reader shows them.
  std::vector<QStringList> AddPriceList(int pages, int rowsPerPage = 24) {
    report->Pages->Pages(0)->ChangePaper(9, 2100, 2970, 0xFFFF, 1);
    std::vector<QStringList> rows;
    for (int p = 0; p < pages; ++p) {
      std::vector<std::unique_ptr<TjqView>> views;
      views.push_back(Text(QString(),
                           QStringLiteral("Прайс-лист, страница %1 из %2").arg(p + 1).arg(pages),
                           20, 10, 500, 20));
      int y = 40;
      for (int r = 0; r < rowsPerPage; ++r) {
        const int n = p * rowsPerPage + r + 1;
        const bool wraps = r % 4 == 1;
        const int h = wraps ? 34 : 18;
        const QString name = wraps ? QStringLiteral("Кабель медный %1 в двойной изоляции").arg(n)
                                   : QStringLiteral("Болт М%1").arg(n);
        const QString price = QStringLiteral("-1480.%1").arg(10 + n % 90);
        const QString sum = QStringLiteral("-1137018%1.84").arg(10 + n % 90);
        std::vector<std::unique_ptr<TjqMemoView>> row;
        row.push_back(Cell(QStringLiteral("A%1").arg(1000 + n), 20, y, 70, h));
        row.push_back(Cell(name, 90, y, 200, h));
        row.push_back(Cell(price, 290, y, 90, h, jqtaRight));
        row.push_back(Cell(sum, 380, y, 110, h, jqtaRight));
        row.back()->Font.SetColor(clRed);
        for (auto& memo : row) {
          if (r % 2 == 1) memo->FillColor = TColor(0xCCFFFF);
          views.push_back(std::move(memo));
        }
        rows.push_back({QStringLiteral("A%1").arg(1000 + n), name, price, sum});
        y += h;
      }
      AddViews(std::move(views));
    }
    return rows;
  }

  // Pages of rows, each a text, a 312 x 56 JPEG kept in aspect and centred in a 120 x 86 box,
  // an empty picture object over the text and an unfilled frame around the whole row; a page
  // footer at the foot of each page.
  // With frameFirst the frame comes before the row's objects, a ticked check box stands in
  // the row's corner and a green rich text "Note <row>" under the row's text.
  void AddPictureRows(int pages, int rowsPerPage, bool frameFirst = false) {
    const QByteArray jpeg = TwoColourJpeg(312, 56);
    for (int p = 0; p < pages; ++p) {
      std::vector<std::unique_ptr<TjqView>> views;
      for (int r = 0; r < rowsPerPage; ++r) {
        const int y = 20 + r * 90;
        if (frameFirst) {
          auto frame = std::make_unique<TjqShapeView>();
          frame->SetBounds(10, y, 360, 88);
          views.push_back(std::move(frame));
          auto check = std::make_unique<TjqCheckBoxView>();
          check->SetBounds(20, y + 5, 16, 16);
          check->Memo.SetText(QStringLiteral("1"));
          views.push_back(std::move(check));
          // A rich text in green under the row's text.
          views.push_back(Rich(QByteArrayLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
                                                 "{\\colortbl;\\red0\\green160\\blue0;}\\f0"
                                                 "\\fs20\\cf1 Note ") +
                                   QByteArray::number(p * rowsPerPage + r + 1) + "\\par}",
                               60, y + 58, 170, 24));
        }
        views.push_back(Text(QString(), QStringLiteral("Товар %1").arg(p * rowsPerPage + r + 1),
                             20, y + 30, 200, 20));
        auto picture = std::make_unique<TjqPictureView>();
        picture->SetBounds(240, y, 120, 86);
        picture->Flags |= TjqPictureView::flStretched | TjqPictureView::flKeepAspect |
                          TjqPictureView::flCenter;
        auto graphic = std::make_unique<TJPEGImage>();
        graphic->LoadFromBytes(jpeg);
        picture->Picture().SetGraphic(std::move(graphic));
        views.push_back(std::move(picture));
        auto empty = std::make_unique<TjqPictureView>();
        empty->SetBounds(20, y + 25, 200, 30);
        views.push_back(std::move(empty));
        if (!frameFirst) {
          auto frame = std::make_unique<TjqShapeView>();
          frame->SetBounds(10, y, 360, 88);
          views.push_back(std::move(frame));
        }
      }
      views.push_back(Text(QString(), QStringLiteral("Страница %1 из %2").arg(p + 1).arg(pages),
                           20, 1000, 200, 18));
      AddViews(std::move(views));
    }
  }

  // The prepared pages name their standard paper (A4) and give no size, as pages laid out
  // without a printer's sizes do.
  void NameOnlyThePaper() {
    for (int i = 0; i < report->PreparedPages->Count(); ++i) {
      TjqPreparedPageRec& page = report->PreparedPages->Pages(i);
      page.PaperSize = 9;
      page.PaperWidth = page.PaperHeight = 0;
      page.Geometry = TjqPageGeometry();
    }
  }

  template <class Filter>
  QString ExportAs(const QString& name, std::function<void(Filter&)> set = {}) {
    std::unique_ptr<TjqExportFilter> filter = Quiet<Filter>(set)();
    report->ExportTo(filter.get(), Out(name));
    return Out(name);
  }

  // The workbooks that keep pictures: type-library, late-bound and external layout, named
  // <stem>-typelib.xlsx, <stem>-latebound.xlsx and <stem>-layout.xlsx.
  QStringList PictureWorkbooks(const QString& stem) {
    return {
        ExportAs<TjqExcelExport>(stem + QStringLiteral("-typelib.xlsx"),
                                 [](TjqExcelExport& f) { f.OpenAfterExport = false; }),
        ExportAs<TjqOLEExcelExport>(stem + QStringLiteral("-latebound.xlsx"),
                                    [](TjqOLEExcelExport& f) { f.OpenExcelAfterExport = false; }),
        ExportAs<TZkJqExcelExport>(stem + QStringLiteral("-layout.xlsx"),
                                   [](TZkJqExcelExport& f) { f.OpenAfterDone = false; }),
    };
  }

  // The pictures an .xlsx holds, read with Qt's image readers.
  static std::vector<QImage> XlsxMedia(const QString& path) {
    const QString folder = Out(QFileInfo(path).completeBaseName() + QStringLiteral("-media"));
    QDir(folder).removeRecursively();
    RunProgram(QStringLiteral("unzip"), {QStringLiteral("-o"), path, QStringLiteral("xl/media/*"),
                                         QStringLiteral("-d"), folder});
    std::vector<QImage> images;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) images.push_back(QImage(it.next()));
    return images;
  }

  // The page count pdfinfo gives in info.
  static int PdfPages(const QString& info) {
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
  }

  static QString PdfLayoutText(const QString& pdf) {
    return Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")},
                "poppler-utils");
  }
};

// The rows of a print with a dark run longer than longer dots (a box's top or bottom line, not a
// text's), each with the first such run's ends; rows within 3 dots of the last found are one line.
std::vector<std::pair<int, std::pair<int, int>>> LongDarkRuns(const QImage& page, int longer) {
  std::vector<std::pair<int, std::pair<int, int>>> edges;
  for (int y = 0; y < page.height(); ++y) {
    int run = 0;
    for (int x = 0; x < page.width(); ++x) {
      run = qGray(page.pixel(x, y)) < 100 ? run + 1 : 0;
      if (run > longer && (edges.empty() || edges.back().first < y - 3)) {
        const int from = x - run + 1;
        while (x + 1 < page.width() && qGray(page.pixel(x + 1, y)) < 100) ++x;
        edges.push_back({y, {from, x}});
        break;
      }
    }
  }
  return edges;
}

// Whether the picture paints its whole box white: a picture that hides what lies under it and
// shows nothing of its own.
bool OpaqueWhite(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y)
    for (int x = 0; x < argb.width(); ++x)
      if (argb.pixel(x, y) != 0xFFFFFFFFu) return false;
  return true;
}

bool SeeThrough(const QImage& image) {
  if (!image.hasAlphaChannel()) return false;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) == 0) return true;
  return false;
}

// Pictures that are mostly red and blue: the rows' JPEGs.
bool RowPicture(const QImage& image) {
  int red = 0, blue = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      if (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60) ++red;
      if (qBlue(c) > 200 && qGreen(c) < 60 && qRed(c) < 60) ++blue;
    }
  }
  return red > 10 && blue > 10;
}

TEST_F(ReportKindsTest, ObjectsThatDrawNothingCoverNothingAndEveryPictureIsWritten) {
  constexpr int kPages = 2, kRows = 4;
  AddPictureRows(kPages, kRows);
  struct Sheet {
    const char* name;
    QString path;
  };
  const std::vector<Sheet> sheets{
      {"type-library sheet",
       ExportAs<TjqExcelExport>(QStringLiteral("rows-typelib.xlsx"),
                                [](TjqExcelExport& f) { f.OpenAfterExport = false; })},
      {"late-bound sheet",
       ExportAs<TjqOLEExcelExport>(QStringLiteral("rows-latebound.xlsx"),
                                   [](TjqOLEExcelExport& f) { f.OpenExcelAfterExport = false; })},
      {"external-layout sheet",
       ExportAs<TZkJqExcelExport>(QStringLiteral("rows-layout.xlsx"),
                                  [](TZkJqExcelExport& f) { f.OpenAfterDone = false; })},
  };
  for (const Sheet& sheet : sheets) {
    SCOPED_TRACE(sheet.name);
    // The same picture is stored once however often the sheet shows it.
    int rowPictures = 0, frames = 0;
    for (const QImage& image : XlsxMedia(sheet.path)) {
      ASSERT_FALSE(image.isNull());
      EXPECT_FALSE(OpaqueWhite(image)) << image.width() << " x " << image.height();
      if (RowPicture(image)) {
        ++rowPictures;
      } else {
        // The unfilled frame shows its lines and lets the row be seen through it.
        EXPECT_TRUE(SeeThrough(image)) << image.width() << " x " << image.height();
        ++frames;
      }
    }
    EXPECT_GE(rowPictures, 1);
    EXPECT_GE(frames, 1);
    // The first sheet shows at least a row picture and a frame for each row of the first page.
    EXPECT_GE(XlsxSummary(sheet.path).filter(QRegularExpression(QStringLiteral("^anchor "))).size(),
              2 * kRows);
  }

  // The table RTF: each row's picture in its cells as its object draws it (121 x 87 pixels,
  // see-through above and below the graphic, which keeps its aspect); each row's frame (361 x
  // 89) a see-through drawing laid on the paper behind the rows, since a table cannot lay it
  // over the cells. The empty picture object draws nothing.
  const QByteArray rtf = FileBytes(ExportAs<TjqRtfAdvExport>(QStringLiteral("rows-table.rtf")));
  EXPECT_EQ(rtf.count("\\pngblip\\picw121\\pich87"), kPages * kRows);
  EXPECT_EQ(rtf.count("\\pngblip\\picw361\\pich89"), kPages * kRows);
  EXPECT_EQ(rtf.count("{\\pict"), 2 * kPages * kRows);
  EXPECT_EQ(rtf.count("{\\shp{"), kPages * kRows);
  EXPECT_EQ(rtf.count("{\\sn fBehindDocument}{\\sv 1}"), kPages * kRows);
}

// Rows whose unfilled frame comes before the row's picture, check box and rich text: the page
// draws them over the frame, and every sheet, read by openpyxl, shows each row's picture whole,
// each check box and each rich text (a picture, or its words where the workbook writes rich
// text as text), not thin slivers of them between the frame's pieces.
TEST_F(ReportKindsTest, EverySheetShowsTheRowsPicturesInsideAnEarlierFrame) {
  constexpr int kPages = 2, kRows = 4;
  AddPictureRows(kPages, kRows, true);
  const QStringList paths = PictureWorkbooks(QStringLiteral("framed"));
  // Per workbook: the pictures that show a row's graphic whole (its red and blue halves), those
  // of a check box's size, and the rich texts: green pictures or cells of their words.
  const QString script = QStringLiteral(R"(
import io, sys, openpyxl
from PIL import Image
for path in sys.argv[1:]:
    rows = checks = rich = 0
    for ws in openpyxl.load_workbook(path).worksheets:
        for im in ws._images:
            pic = Image.open(io.BytesIO(im._data())).convert("RGBA")
            w, h = pic.size
            red = blue = green = 0
            for r, g, b, a in pic.getdata():
                if a > 128 and r > 200 and g < 60 and b < 60: red += 1
                if a > 128 and b > 200 and g < 60 and r < 60: blue += 1
                if a > 128 and g > 120 and r < 60 and b < 60: green += 1
            if red > 500 and blue > 500: rows += 1
            elif 12 <= w <= 24 and 12 <= h <= 24: checks += 1
            elif green > 30: rich += 1
        for row in ws.iter_rows():
            for cell in row:
                if isinstance(cell.value, str) and cell.value.startswith("Note "): rich += 1
    print(rows, checks, rich)
)");
  QProcess python;
  python.start(Python3(), QStringList{QStringLiteral("-c"), script} + paths);
  ASSERT_TRUE(python.waitForFinished(120000));
  const QStringList lines =
      QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), paths.size()) << python.readAllStandardError().toStdString();
  for (qsizetype i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i].toStdString());
    EXPECT_EQ(lines[i].toStdString(),
              QStringLiteral("%1 %1 %1").arg(kPages * kRows).toStdString());
  }
}

TEST_F(ReportKindsTest, DotMatrixTextKeepsEveryDateAndWrappedLineOffTheFrames) {
  std::vector<std::unique_ptr<TjqView>> views;
  QStringList dates, lines;
  for (int r = 0; r < 6; ++r) {
    const int y = 20 + r * 36;
    const QString date = QStringLiteral("%1.01.2024").arg(r + 2, 2, 10, QLatin1Char('0'));
    dates << date;
    views.push_back(Cell(date, 20, y, 70, 36));
    views.push_back(Cell(QStringLiteral("Оплата по счёту %1 поставщику").arg(r + 101), 90, y, 130,
                         36));
    lines << QStringLiteral("Оплата по счёту %1").arg(r + 101) << QStringLiteral("поставщику");
    views.push_back(Cell(QStringLiteral("-1420284.20"), 220, y, 80, 36, jqtaRight));
  }
  // A cross-tab's centred caption that fills its cell.
  views.push_back(Cell(QStringLiteral("Итого за квартал"), 20, 250, 130, 18, jqtaCenter));
  AddViews(std::move(views));
  const QString path = ExportAs<TjqTextAdvExport>(QStringLiteral("statement.prn"));
  const QStringList text = DecodeCodePage(TCodePage::Cp1251, FileBytes(path)).split(u'\n');
  const auto lineHolding = [&](const QString& piece) {
    for (const QString& line : text)
      if (line.contains(piece)) return line;
    return QString();
  };
  for (const QString& piece : dates + lines +
                                  QStringList{QStringLiteral("-1420284.20"),
                                              QStringLiteral("Итого за квартал")}) {
    const QString line = lineHolding(piece);
    EXPECT_FALSE(line.isEmpty()) << piece.toStdString() << " missing in:\n"
                                 << text.join(u'\n').toStdString();
    // A text's line is no frame line: it holds no run of horizontal frame characters.
    EXPECT_FALSE(line.contains(QStringLiteral("--"))) << line.toStdString();
  }
}

TEST_F(ReportKindsTest, TextAndCsvKeepApartWhatThePageShowsApart) {
  // Labels in three columns: a number beside a postal code, an address whose house stands
  // right beside its street. The page shows each text whole and apart; on the text's grid of
  // 6.5 pixels a column the street's column comes where the house's text ends, and in the CSV
  // the number and the code fall into one field of 64 pixels.
  std::vector<std::unique_ptr<TjqView>> views;
  const auto small = [](std::unique_ptr<TjqMemoView> memo) {
    memo->Font.SetSize(8);
    return memo;
  };
  for (int c = 0; c < 3; ++c) {
    const int x = c * 240;
    views.push_back(small(Text(QString(), QStringLiteral("№%1").arg(7 + c), x, 20, 26, 18)));
    views.push_back(small(Text(QString(), QStringLiteral("583%1").arg(c), x + 26, 20, 60, 18)));
    views.push_back(small(Text(QString(), QStringLiteral("офис 3"), x, 40, 42, 18)));
    views.push_back(small(Text(QString(), QStringLiteral("ул. Мира"), x + 42, 40, 100, 18)));
  }
  AddViews(std::move(views));
  const QString text = DecodeCodePage(
      TCodePage::Cp1251, FileBytes(ExportAs<TjqTextExport>(QStringLiteral("labels.txt"))));
  EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("офис 3 +ул\\. Мира"))), 3) << text.toStdString();
  EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("№\\d +583\\d"))), 3) << text.toStdString();

  const QString csv = ExportAs<TjqCSVExport>(QStringLiteral("labels.csv"));
  QProcess python;
  python.start(Python3(),
               {QStringLiteral("-c"),
                QStringLiteral("import csv,sys\n"
                               "for row in csv.reader(open(sys.argv[1], encoding='cp1251'), "
                               "delimiter=';'):\n"
                               "    print('|'.join(f for f in row if f))"),
                csv});
  ASSERT_TRUE(python.waitForFinished(60000));
  const QStringList rows = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n');
  ASSERT_GE(rows.size(), 2) << csv.toStdString();
  EXPECT_EQ(rows[0], QStringLiteral("№7|5830|№8|5831|№9|5832"));
  EXPECT_EQ(rows[1], QStringLiteral("офис 3|ул. Мира|офис 3|ул. Мира|офис 3|ул. Мира"));
}

TEST_F(ReportKindsTest, ChartPictureOfTheLayoutSheetSpansItsRow) {
  auto chart = std::make_unique<TjqChartView>();
  chart->SetBounds(20, 20, 400, 290);
  chart->Memo.SetText(QStringLiteral("Север;Юг;Запад;\r\n3;5;2;"));
  Page(Text(QString(), QStringLiteral("Продажи по регионам"), 20, 0, 300, 18), std::move(chart));
  const QStringList summary = XlsxSummary(ExportAs<TZkJqExcelExport>(
      QStringLiteral("chart.xlsx"), [](TZkJqExcelExport& f) { f.OpenAfterDone = false; }));
  const QString ext = Fact(summary, QStringLiteral("ext 0 "));
  ASSERT_FALSE(ext.isEmpty()) << summary.join(u'\n').toStdString();
  // 290 page pixels are 290 / 3.6 mm, 2,047,222 EMU; a reader takes the picture at this size.
  const double cy = ext.split(u' ').at(3).toDouble();
  EXPECT_NEAR(cy, 290 / 3.6 * 36000, 36000 * 2) << ext.toStdString();
}

// A page that names a standard paper without giving its size (A4 turned) is written on that
// paper by every RTF filter, not on the reader's default.
TEST_F(ReportKindsTest, RtfDocumentsTakeAStandardPaperTheReportOnlyNames) {
  Page(Text(QString(), QStringLiteral("Альбомный лист"), 20, 20, 300, 18));
  NameOnlyThePaper();
  report->PreparedPages->Pages(0).Orientation = 1;
  for (const QString& name : {QStringLiteral("named-simple.rtf"), QStringLiteral("named-rs.rtf")}) {
    SCOPED_TRACE(name.toStdString());
    const QByteArray doc = FileBytes(name.contains(u"simple") ? ExportAs<TjqRTFExport>(name)
                                                               : ExportAs<TjqRTF_rsExport>(name));
    EXPECT_TRUE(doc.contains("\\paperw16838\\paperh11906")) << doc.left(300).constData();
    EXPECT_TRUE(doc.contains("\\landscape")) << doc.left(300).constData();
  }
  const QByteArray table = FileBytes(ExportAs<TjqRtfAdvExport>(QStringLiteral("named-table.rtf")));
  // The table RTF turns the paper with the page, as the section of every page does.
  EXPECT_TRUE(table.contains("\\paperw16840\\paperh11907")) << table.left(400).constData();
  EXPECT_TRUE(table.contains("\\lndscpsxn")) << table.left(400).constData();
}

// One LibreOffice run reads every RTF document: a landscape price list through the simple RTF
// in both layouts and through the layers layout, the picture rows through the table RTF and
// the enhanced RTF's table.
TEST_F(ReportKindsTest, RtfDocumentsOpenWholeOnTheReportsPaper) {
  constexpr int kListPages = 40;
  const std::vector<QStringList> rows = AddPriceList(kListPages);
  NameOnlyThePaper();
  struct Document {
    const char* name;
    QString path;
    int pages;
    bool landscape;
    int frames = 0;  // per page: the unfilled frames drawn as pictures
  };
  std::vector<Document> documents;
  documents.push_back({"simple rtf", ExportAs<TjqRTFExport>(QStringLiteral("list-tabs.rtf")),
                       kListPages, true});
  documents.push_back({"simple rtf as table",
                       ExportAs<TjqRTFExport>(QStringLiteral("list-table.rtf"),
                                              [](TjqRTFExport& f) { f.ConvertToTable = true; }),
                       kListPages, true});
  documents.push_back({"enhanced rtf layers",
                       ExportAs<TjqRTF_rsExport>(QStringLiteral("list-layers.rtf"),
                                                 [](TjqRTF_rsExport& f) { f.ExportFileType = 1; }),
                       kListPages, true});
  // Few positioned objects: readers slow down with every one of them. The frames' lines are one
  // picture a page, not a drawing object each.
  const QByteArray layers = FileBytes(documents.back().path);
  EXPECT_LE(layers.count("\\pvpg") + layers.count("{\\shp") + layers.count("\\do "),
            4 * kListPages);

  report->PreparedPages->Clear();
  report->Pages->Pages(0)->ChangePaper(9, 2100, 2970, 0xFFFF, 0);
  constexpr int kPicturePages = 3;
  AddPictureRows(kPicturePages, 6);
  NameOnlyThePaper();
  documents.push_back({"table rtf with pictures",
                       ExportAs<TjqRtfAdvExport>(QStringLiteral("rows-table.rtf")),
                       kPicturePages, false, 6});
  documents.push_back({"enhanced rtf table with pictures",
                       ExportAs<TjqRTF_rsExport>(QStringLiteral("rows-enhanced.rtf")),
                       kPicturePages, false});
  documents.push_back({"simple rtf with pictures",
                       ExportAs<TjqRTFExport>(QStringLiteral("rows-simple.rtf"),
                                              [](TjqRTFExport& f) { f.ExportBitmaps = true; }),
                       kPicturePages, false});

  QStringList paths;
  for (const Document& d : documents) paths << d.path;
  QElapsedTimer timer;
  timer.start();
  const QStringList pdfs = ToPdf(paths);
  ASSERT_EQ(pdfs.size(), paths.size());
  // Generous for a loaded machine; a document the reader cannot lay out took minutes.
  EXPECT_LT(timer.elapsed(), 240000);

  for (size_t i = 0; i < documents.size(); ++i) {
    const Document& d = documents[i];
    SCOPED_TRACE(d.name);
    const QString info = Tool(QStringLiteral("pdfinfo"), {pdfs[i]}, "poppler-utils");
    EXPECT_EQ(PdfPages(info), d.pages);
    // A4 in points, turned as the report's pages are.
    EXPECT_TRUE(info.contains(d.landscape ? QStringLiteral("841.") : QStringLiteral("595.")))
        << info.toStdString();
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"))
                          .match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_EQ(size.captured(1).toDouble() > size.captured(2).toDouble(), d.landscape)
        << info.toStdString();
  }

  // The list: every row's texts on one line, in order, each amount whole and apart.
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(documents[i].name);
    const QStringList lines = PdfLayoutText(pdfs[i]).split(u'\n');
    int unread = 0;
    for (const QStringList& row : rows) {
      const QString sums = QStringLiteral("(^|\\s)%1\\s+%2($|\\s)")
                               .arg(QRegularExpression::escape(row[2]),
                                    QRegularExpression::escape(row[3]));
      bool found = false;
      for (const QString& line : lines)
        if (line.contains(row[0]) && line.contains(QRegularExpression(sums))) found = true;
      if (!found && ++unread <= 3)
        ADD_FAILURE() << "no line holds " << row.join(u'|').toStdString();
    }
    EXPECT_EQ(unread, 0);
  }

  // The picture rows: one picture per row on its row's page, in the aspect of its graphic.
  for (size_t i = 3; i < documents.size(); ++i) {
    SCOPED_TRACE(documents[i].name);
    const QStringList list =
        Tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfs[i]}, "poppler-utils")
            .split(u'\n', Qt::SkipEmptyParts)
            .mid(2);
    std::vector<int> perPage(kPicturePages + 1, 0);
    for (const QString& entry : list) {
      const QStringList f = entry.simplified().split(u' ');
      ASSERT_GE(f.size(), 14) << entry.toStdString();
      if (f[2] != u"image") continue;
      const int page = f[0].toInt();
      if (page >= 1 && page <= kPicturePages) ++perPage[size_t(page)];
      // Shown in the aspect the page gives it: the same resolution both ways.
      EXPECT_NEAR(f[12].toDouble() / f[13].toDouble(), 1.0, 0.05) << entry.toStdString();
    }
    for (int page = 1; page <= kPicturePages; ++page)
      EXPECT_EQ(perPage[size_t(page)], 6 + documents[i].frames) << "page " << page;
  }

  // The table RTF as the reader prints it: each row's frame drawn around the row and the row's
  // text not hidden by it. A page's rows are 90 pixels apart from 20 down; the frame's left line
  // stands 10 pixels from the paper's edge, its top line 20 down, the text from 50 to 70 down.
  const QString png = Out(QStringLiteral("rows-table-page"));
  for (int page = 1; page <= kPicturePages; ++page) {
    SCOPED_TRACE(page);
    Tool(QStringLiteral("pdftoppm"),
         {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-f"), QString::number(page),
          QStringLiteral("-l"), QString::number(page), QStringLiteral("-gray"),
          QStringLiteral("-png"), QStringLiteral("-singlefile"), pdfs[3], png},
         "poppler-utils");
    const QImage image(png + QStringLiteral(".png"));
    ASSERT_FALSE(image.isNull());
    // Dark points within a box given in engine pixels, which the page shows on its paper,
    // here at 144 dots per inch.
    const auto dark = [&image](int left, int top, int right, int bottom) {
      const double k = 144 / jqPixelsPerInch;
      int count = 0;
      for (int y = int(top * k); y <= int(bottom * k) && y < image.height(); ++y)
        for (int x = int(left * k); x <= int(right * k) && x < image.width(); ++x)
          if (qGray(image.pixel(x, y)) < 230) ++count;
      return count;
    };
    for (int r = 0; r < 6; ++r) {
      const int y = 20 + r * 90;
      SCOPED_TRACE(r);
      EXPECT_GE(dark(6, y + 10, 14, y + 78), 80) << "the row's frame has no left line";
      EXPECT_GE(dark(150, y - 4, 200, y + 4), 60) << "the row's frame has no top line";
      EXPECT_GE(dark(20, y + 30, 90, y + 50), 80) << "the row's text is not seen";
    }
  }
}

// The pages are 794 x 1123 pixels on A4, as a printer of 96 dots per inch lays them out.
void PagesOf96Dpi(TjqEMFPages& pages) {
  for (int i = 0; i < pages.Count(); ++i) PageOf96Dpi(pages.Pages(i));
}

// The words pdftotext finds on the pages, each with its right edge (points).
std::vector<std::pair<QString, double>> PdfWordRights(const QString& bbox) {
  std::vector<std::pair<QString, double>> words;
  static const QRegularExpression word(
      QStringLiteral("<word xMin=\"[\\d.]+\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\" "
                     "yMax=\"[\\d.]+\">([^<]*)</word>"));
  for (auto it = word.globalMatch(bbox); it.hasNext();) {
    const auto m = it.next();
    words.push_back({m.captured(2), m.captured(1).toDouble()});
  }
  return words;
}

// A cross-tab whose sum cells hold their count in their lower half, with a right-aligned total
// column that ends 4 pixels inside a page of 794 pixels, through both enhanced RTF layouts:
// each report page is one page in LibreOffice, and every text stands whole on the paper.
TEST_F(ReportKindsTest, EnhancedRtfKeepsOverlapsOnTheirPageAndEveryTextOnThePaper) {
  constexpr int kPages = 2, kRows = 24, kColumns = 4;
  QStringList totals;
  for (int p = 0; p < kPages; ++p) {
    std::vector<std::unique_ptr<TjqView>> views;
    views.push_back(Cell(QStringLiteral("Сумма, руб."), 678, 10, 112, 20, jqtaRight));
    for (int r = 0; r < kRows; ++r) {
      const int y = 40 + r * 44, n = p * kRows + r + 1;
      views.push_back(Cell(QStringLiteral("Регион %1").arg(n), 20, y, 200, 44));
      for (int c = 0; c < kColumns; ++c) {
        const int x = 220 + c * 110;
        views.push_back(
            Cell(QStringLiteral("%1 500,00").arg(n * 10 + c), x, y, 110, 44, jqtaRight));
        views.push_back(Cell(QStringLiteral("%1 шт.").arg(n + c), x, y + 22, 110, 22, jqtaRight));
      }
      totals << QStringLiteral("%1,25").arg(9000 + n);
      views.push_back(Cell(totals.back(), 678, y, 112, 44, jqtaRight));
    }
    AddViews(std::move(views));
  }
  PagesOf96Dpi(*report->PreparedPages);
  const QStringList paths = {
      ExportAs<TjqRTF_rsExport>(QStringLiteral("cross-enhanced-table.rtf")),
      ExportAs<TjqRTF_rsExport>(QStringLiteral("cross-enhanced-layers.rtf"),
                                [](TjqRTF_rsExport& f) { f.ExportFileType = 1; }),
  };
  const QStringList pdfs = ToPdf(paths);
  ASSERT_EQ(pdfs.size(), paths.size());
  for (qsizetype i = 0; i < pdfs.size(); ++i) {
    SCOPED_TRACE(paths[i].toStdString());
    EXPECT_EQ(PdfPages(Tool(QStringLiteral("pdfinfo"), {pdfs[i]}, "poppler-utils")), kPages);
    const auto words = PdfWordRights(Tool(QStringLiteral("pdftotext"),
                                          {QStringLiteral("-bbox"), pdfs[i], QStringLiteral("-")},
                                          "poppler-utils"));
    int totalsSeen = 0, heads = 0;
    for (const auto& [word, right] : words) {
      // A4 is 595.3 points wide.
      EXPECT_LE(right, 595.3) << word.toStdString();
      if (totals.contains(word)) ++totalsSeen;
      if (word == u"руб.") ++heads;
    }
    EXPECT_EQ(totalsSeen, kPages * kRows);
    EXPECT_EQ(heads, kPages);
  }
}

// A report in two page columns: each group's rows of numbers beside a caption turned 90° that
// spans them and a Code 128 turned 270° down their other side. Stacked as table rows the caption
// and the code made their rows as tall as themselves, two LibreOffice pages a report page; every
// RTF writer and layout keeps each report page one page, and the text export and the simple
// RTF set each caption on a line without a number.
TEST_F(ReportKindsTest, RtfKeepsAColumnarPageWithTurnedCaptionsOnePage) {
  constexpr int kPages = 3;
  for (int p = 0; p < kPages; ++p) {
    std::vector<std::unique_ptr<TjqView>> views;
    for (int c = 0; c < 2; ++c) {
      const int x = 20 + c * 360;
      for (int g = 0; g < 4; ++g) {
        const int top = 20 + g * 250;
        auto caption = Cell(QStringLiteral("№ %1").arg(g + 1), x, top, 30, 230);
        caption->Alignment = jqtaVertical;
        views.push_back(std::move(caption));
        auto code = std::make_unique<TjqBarCodeView>();
        code->SetBounds(x + 300, top, 50, 230);
        code->BarType = bcCode128B;
        code->Rotation = 270;
        code->Memo.SetText(QStringLiteral("C%1").arg(p * 100 + c * 10 + g));
        views.push_back(std::move(code));
        for (int r = 0; r < 12; ++r)
          views.push_back(
              Cell(QStringLiteral("%1 137 с.").arg(r), x + 30, top + r * 19, 270, 19, jqtaRight));
      }
    }
    AddViews(std::move(views));
  }
  const QStringList paths = {
      ExportAs<TjqRTF_rsExport>(QStringLiteral("columns-enhanced-table.rtf")),
      ExportAs<TjqRTF_rsExport>(QStringLiteral("columns-enhanced-layers.rtf"),
                                [](TjqRTF_rsExport& f) { f.ExportFileType = 1; }),
      ExportAs<TjqRtfAdvExport>(QStringLiteral("columns-table.rtf")),
      ExportAs<TjqRTFExport>(QStringLiteral("columns-simple.rtf")),
      ExportAs<TjqRTFExport>(QStringLiteral("columns-simple-table.rtf"),
                             [](TjqRTFExport& f) { f.ConvertToTable = true; }),
  };
  const QStringList pdfs = ToPdf(paths);
  ASSERT_EQ(pdfs.size(), paths.size());
  // A caption on a line of its own, never before a number: "№ 1 137 с." reads as 1137.
  const auto apart = [](const QString& text) {
    for (const QString& line : text.split(u'\n'))
      if (line.contains(u'№') && line.contains(QStringLiteral("137"))) return false;
    return true;
  };
  for (qsizetype i = 0; i < pdfs.size(); ++i) {
    SCOPED_TRACE(paths[i].toStdString());
    EXPECT_EQ(PdfPages(Tool(QStringLiteral("pdfinfo"), {pdfs[i]}, "poppler-utils")), kPages);
    // Every number of the rows is there.
    const QString text = PdfLayoutText(pdfs[i]);
    EXPECT_EQ(text.count(QStringLiteral("137 с.")), kPages * 2 * 4 * 12);
    // The simple RTF writes a turned caption as a line of text; the others turn it, which the
    // PDF's text lays beside the rows it spans.
    if (paths[i].contains(QStringLiteral("simple")))
      EXPECT_TRUE(apart(text)) << text.toStdString();
  }
  const QString plain = DecodeCodePage(
      TCodePage::Cp1251, FileBytes(ExportAs<TjqTextExport>(QStringLiteral("columns.txt"))));
  EXPECT_EQ(plain.count(QStringLiteral("137 с.")), kPages * 2 * 4 * 12);
  EXPECT_EQ(plain.count(u'№'), kPages * 2 * 4);
  EXPECT_TRUE(apart(plain)) << plain.toStdString();
}

// Rich-text sections through every format that holds text: the words of each section reach the
// file, read as its users read it (the text formats in code page 1251, the XML sheet as UTF-8,
// the simple RTF through LibreOffice).
TEST_F(ReportKindsTest, RichTextKeepsItsWordsInEveryFormatThatHoldsText) {
  constexpr int kSections = 3;
  // A section's RTF: its title in bold, Cyrillic as \u escapes.
  const auto rtf = [](const QString& text) {
    QByteArray out = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 \\b ";
    for (const QChar ch : text)
      out += ch.unicode() < 128 ? QByteArray(1, char(ch.unicode()))
                                : "\\u" + QByteArray::number(ch.unicode()) + "?";
    return out + "\\b0\\par}";
  };
  QStringList sections;
  std::vector<std::unique_ptr<TjqView>> views;
  for (int k = 0; k < kSections; ++k) {
    sections << QStringLiteral("Раздел %1 итоги квартала").arg(k + 1);
    views.push_back(Rich(rtf(sections.back()), 20, 20 + k * 60, 400, 40));
  }
  views.push_back(Text(QString(), QStringLiteral("Подвал"), 20, 300, 200, 18));
  AddViews(std::move(views));
  struct Target {
    const char* name;
    QString path;
    bool utf8;
  };
  const std::vector<Target> targets = {
      {"text", ExportAs<TjqTextExport>(QStringLiteral("rich.txt")), false},
      {"csv", ExportAs<TjqCSVExport>(QStringLiteral("rich.csv")), false},
      {"html", ExportAs<TjqHTMExport>(QStringLiteral("rich.htm")), false},
      {"dot matrix", ExportAs<TjqTextAdvExport>(QStringLiteral("rich.prn")), false},
      {"xml sheet",
       ExportAs<TjqXMLExcelExport>(QStringLiteral("rich.xml"),
                                   [](TjqXMLExcelExport& f) { f.OpenExcelAfterExport = false; }),
       true},
  };
  for (const Target& target : targets) {
    SCOPED_TRACE(target.name);
    const QByteArray bytes = FileBytes(target.path);
    const QString text =
        target.utf8 ? QString::fromUtf8(bytes) : DecodeCodePage(TCodePage::Cp1251, bytes);
    for (const QString& section : sections)
      EXPECT_TRUE(text.contains(section)) << section.toStdString() << "\n" << text.toStdString();
  }
  const QStringList rtfs = {
      ExportAs<TjqRTFExport>(QStringLiteral("rich-tabs.rtf")),
      ExportAs<TjqRTFExport>(QStringLiteral("rich-table.rtf"),
                             [](TjqRTFExport& f) { f.ConvertToTable = true; }),
  };
  const QStringList pdfs = ToPdf(rtfs);
  ASSERT_EQ(pdfs.size(), rtfs.size());
  for (qsizetype i = 0; i < pdfs.size(); ++i) {
    SCOPED_TRACE(rtfs[i].toStdString());
    const QString text = PdfLayoutText(pdfs[i]).simplified();
    for (const QString& section : sections)
      EXPECT_TRUE(text.contains(section)) << section.toStdString() << "\n" << text.toStdString();
  }
}

// The type-library workbook as LibreOffice prints it: each report page, a table filling the
// print area of an A4 page with margins of 10 mm upright or turned, prints on one page of the
// report's paper, with a sheet per page and with the pages one below the other on one sheet.
TEST_F(ReportKindsTest, TypeLibrarySheetPrintsEachPageOnOnePageOfTheReportsPaper) {
  struct Case {
    const char* name;
    bool landscape;
    bool sheetPerPage;
    // Five rows of seven cells that reach to about the right margin: the page's width alone
    // decides its scale, which a reader must not find too large.
    bool fewRows = false;
  };
  const Case cases[] = {{"upright, a sheet per page", false, true},
                        {"turned, a sheet per page", true, true},
                        {"upright, one sheet", false, false},
                        {"turned, one sheet", true, false},
                        {"upright, a sheet per page of few rows", false, true, true}};
  constexpr int kPages = 2;
  QStringList paths;
  for (const Case& c : cases) {
    report->PreparedPages->Clear();
    TjqPage& design = *report->Pages->Pages(0);
    design.ChangePaper(9, 2100, 2970, 0xFFFF, c.landscape ? 1 : 0);
    design.PageMargins = {36, 36, 36, 36};
    // 3.6 pixels to the millimetre: A4 is 756 x 1069; the cells reach to about the margins.
    const int cols = c.fewRows ? 7 : c.landscape ? 9 : 6;
    const int width = c.fewRows ? 102 : c.landscape ? 110 : 114;
    const int rows = c.fewRows ? 5 : c.landscape ? 25 : 38, height = c.landscape ? 27 : 26;
    for (int p = 0; p < kPages; ++p) {
      std::vector<std::unique_ptr<TjqView>> views;
      for (int r = 0; r < rows; ++r)
        for (int col = 0; col < cols; ++col)
          views.push_back(Cell(QStringLiteral("С%1 %2.%3").arg(p + 1).arg(r + 1).arg(col + 1),
                               36 + col * width, 36 + r * height, width, height));
      AddViews(std::move(views));
    }
    paths << ExportAs<TjqExcelExport>(QString::fromLatin1(c.name).replace(u' ', u'-').remove(u',') +
                                          QStringLiteral(".xlsx"),
                                      [&c](TjqExcelExport& f) {
                                        f.OpenAfterExport = false;
                                        f.BreakOnSheets = c.sheetPerPage;
                                      });
  }
  const QStringList pdfs = ToPdf(paths);
  ASSERT_EQ(pdfs.size(), paths.size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const QString info = Tool(QStringLiteral("pdfinfo"), {pdfs[int(i)]}, "poppler-utils");
    EXPECT_EQ(PdfPages(info), kPages);
    // A4 in points (595 x 842), turned as the report's pages are.
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"))
                          .match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    const double w = size.captured(1).toDouble(), h = size.captured(2).toDouble();
    EXPECT_NEAR(c.landscape ? h : w, 595, 2) << info.toStdString();
    EXPECT_NEAR(c.landscape ? w : h, 842, 2) << info.toStdString();
    // Every sheet names the scale that fits its page: a reader asked to fit a sheet lays it out
    // again and again (a thousand sheets took LibreOffice minutes).
    const QStringList summary = XlsxSummary(paths[int(i)]);
    EXPECT_TRUE(Fact(summary, QStringLiteral("fit ")).isEmpty())
        << Fact(summary, QStringLiteral("fit ")).toStdString();
    const int scale = Fact(summary, QStringLiteral("scale ")).mid(6).toInt();
    EXPECT_GE(scale, 60);
    EXPECT_LE(scale, 100);
    // Each page holds its report page's first and last cell.
    for (int p = 1; p <= kPages; ++p) {
      const QString text = Tool(QStringLiteral("pdftotext"),
                                {QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"),
                                 QString::number(p), pdfs[int(i)], QStringLiteral("-")},
                                "poppler-utils");
      const int rows = c.fewRows ? 5 : c.landscape ? 25 : 38;
      const int cols = c.fewRows ? 7 : c.landscape ? 9 : 6;
      EXPECT_TRUE(text.contains(QStringLiteral("С%1 1.1").arg(p))) << "page " << p;
      EXPECT_TRUE(text.contains(QStringLiteral("С%1 %2.%3").arg(p).arg(rows).arg(cols)))
          << "page " << p;
    }
  }
}

// A report whose pages are A4 upright and A4 turned by turns, built by the engine: rows of a
// code, an amount and, on the turned pages, a note far right. Through the plain simple RTF,
// LibreOffice prints each report page on one page of its own paper with every note on its
// row's line where the page has it (stops 5% too far right wrapped the notes and spilled each
// turned page onto a second sheet). Pages that carry no geometry of their printer (laid out
// without one) place every stop on the paper as the pages that carry it.
TEST_F(ReportKindsTest, SimpleRtfKeepsTurnedPagesStopsWhereThePagesHaveThem) {
  jqRegisterBuildDriver();
  constexpr int kRows = 12, kNoteLeft = 930;
  const bool turned[] = {false, true, false, true};
  report->Pages->Clear();
  for (bool landscape : turned) {
    TjqPage* page = report->Pages->Pages(report->Pages->Add());
    page->ChangePaper(9, 2100, 2970, 0xFFFF, landscape ? 1 : 0);
    const int n = report->Pages->Count();
    auto band = std::make_unique<TjqBandView>();
    band->Name = QStringLiteral("Title%1").arg(n);
    band->SetBandType(btReportTitle);
    band->SetBounds(0, 20, 1000, kRows * 20);
    band->Flags = 0;
    page->Add(std::move(band));
    for (int r = 0; r < kRows; ++r) {
      const int top = 20 + r * 20;
      page->Add(Text(QStringLiteral("Code%1_%2").arg(n).arg(r), QStringLiteral("К%1-%2").arg(n).arg(r),
                     40, top, 100, 18));
      auto sum = Text(QStringLiteral("Sum%1_%2").arg(n).arg(r), QStringLiteral("%1 250,00").arg(r + 1),
                      500, top, 150, 18);
      sum->Alignment = jqtaRight;
      page->Add(std::move(sum));
      if (landscape)
        page->Add(Text(QStringLiteral("Note%1_%2").arg(n).arg(r),
                       QStringLiteral("Прим%1-%2 отгрузка").arg(n).arg(r), kNoteLeft, top, 120, 18));
    }
  }
  ASSERT_TRUE(report->PrepareReport());
  ASSERT_EQ(report->PreparedPages->Count(), 4);

  const QString path = ExportAs<TjqRTFExport>(QStringLiteral("mixed-simple.rtf"));
  const QStringList pdfs = ToPdf({path});
  ASSERT_EQ(pdfs.size(), 1);
  EXPECT_EQ(PdfPages(Tool(QStringLiteral("pdfinfo"), {pdfs[0]}, "poppler-utils")), 4);
  const QString bbox = Tool(QStringLiteral("pdftotext"),
                            {QStringLiteral("-bbox"), pdfs[0], QStringLiteral("-")}, "poppler-utils");
  const QStringList pages = bbox.split(QStringLiteral("<page "));
  ASSERT_EQ(pages.size(), 5) << "a page more or less than the report's";
  static const QRegularExpression word(QStringLiteral(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re"));
  for (int p = 0; p < 4; ++p) {
    SCOPED_TRACE(p);
    const bool landscape = turned[p];
    EXPECT_EQ(pages[p + 1].contains(QStringLiteral("width=\"841.")), landscape);
    if (!landscape) continue;
    std::map<QString, QPointF> at;
    for (auto it = word.globalMatch(pages[p + 1]); it.hasNext();) {
      const auto m = it.next();
      at[m.captured(3)] = QPointF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    for (int r = 0; r < kRows; ++r) {
      SCOPED_TRACE(r);
      const QString code = QStringLiteral("К%1-%2").arg(p + 1).arg(r);
      const QString note = QStringLiteral("Прим%1-%2").arg(p + 1).arg(r);
      ASSERT_TRUE(at.count(code) && at.count(note)) << "a row's code or note is missing";
      EXPECT_NEAR(at[note].y(), at[code].y(), 2) << "the note is not on its row's line";
      // The page's pixels spread over its paper's width.
      EXPECT_NEAR(at[note].x(), (kNoteLeft + 2) * 841.9 / 1071, 4);
    }
  }

  // Each stop where it stands on the paper: the section's left margin and the stop, in order.
  const auto placed = [](const QByteArray& doc) {
    std::vector<int> out;
    int margin = 0;
    static const QRegularExpression words(QStringLiteral("\\\\(marglsxn|tx)(\\d+)"));
    for (auto it = words.globalMatch(QString::fromLatin1(doc)); it.hasNext();) {
      const auto m = it.next();
      if (m.captured(1) == u"marglsxn")
        margin = m.captured(2).toInt();
      else
        out.push_back(margin + m.captured(2).toInt());
    }
    return out;
  };
  const std::vector<int> withGeometry = placed(FileBytes(path));
  for (int i = 0; i < report->PreparedPages->Count(); ++i)
    report->PreparedPages->Pages(i).Geometry = TjqPageGeometry();
  const std::vector<int> without =
      placed(FileBytes(ExportAs<TjqRTFExport>(QStringLiteral("mixed-no-geometry.rtf"))));
  ASSERT_EQ(without.size(), withGeometry.size());
  ASSERT_FALSE(without.empty());
  for (size_t i = 0; i < without.size(); ++i)
    EXPECT_NEAR(without[i], withGeometry[i], 4) << "stop " << i;
}

// On one sheet every page is laid on the columns the last page to set them left: a page of
// seven narrow cells followed by one whose first cell is wide prints its cells on the wide
// column, which the sheet's scale must hold too.
TEST_F(ReportKindsTest, TypeLibraryOneSheetHoldsEveryPageOnTheColumnsItEndsWith) {
  TjqPage& design = *report->Pages->Pages(0);
  design.ChangePaper(9, 2100, 2970, 0xFFFF, 0);
  design.PageMargins = {36, 36, 36, 36};
  const std::vector<std::vector<int>> pages = {{102, 102, 102, 102, 102, 102, 102}, {600, 100}};
  for (size_t p = 0; p < pages.size(); ++p) {
    std::vector<std::unique_ptr<TjqView>> views;
    for (int r = 0; r < 5; ++r) {
      int left = 36;
      for (size_t col = 0; col < pages[p].size(); ++col) {
        views.push_back(Cell(QStringLiteral("С%1 %2.%3").arg(p + 1).arg(r + 1).arg(col + 1),
                             left, 36 + r * 26, pages[p][col], 26));
        left += pages[p][col];
      }
    }
    AddViews(std::move(views));
  }
  const QString path =
      ExportAs<TjqExcelExport>(QStringLiteral("one-sheet-of-two-grids.xlsx"), [](auto& f) {
        f.OpenAfterExport = false;
        f.BreakOnSheets = false;
      });
  const QStringList pdfs = ToPdf({path});
  ASSERT_EQ(pdfs.size(), 1);
  EXPECT_EQ(PdfPages(Tool(QStringLiteral("pdfinfo"), {pdfs[0]}, "poppler-utils")), 2);
  for (int p = 1; p <= 2; ++p) {
    const QString text = Tool(QStringLiteral("pdftotext"),
                              {QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"),
                               QString::number(p), pdfs[0], QStringLiteral("-")},
                              "poppler-utils");
    EXPECT_TRUE(text.contains(QStringLiteral("С%1 1.1").arg(p))) << "page " << p;
    EXPECT_TRUE(text.contains(QStringLiteral("С%1 5.%2").arg(p).arg(pages[p - 1].size())))
        << "page " << p << ": " << text.toStdString();
  }
}


// The simple RTF as a table: a header cell of two lines whose second line shares its text line
// with a text far right, so that line's row is the page's widest. A reader lays the page's rows
// as one table and stretched each narrower row to its width; every row now ends where the
// widest does, and each text stands in its column, the header's second line under its first.
TEST_F(ReportKindsTest, SimpleRtfTableKeepsEveryTextInItsColumn) {
  std::vector<std::unique_ptr<TjqView>> views;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      views.push_back(
          Cell(QStringLiteral("Т%1%2").arg(r).arg(c), 20 + c * 100, 40 + r * 20, 100, 20));
  views.push_back(Cell(QStringLiteral("Код"), 20, 120, 100, 36));
  views.push_back(Cell(QStringLiteral("Сумма,\r\nруб."), 120, 120, 100, 36));
  views.push_back(Cell(QStringLiteral("Наименование"), 220, 120, 200, 36));
  views.push_back(Text(QString(), QStringLiteral("Получатель"), 600, 138, 150, 18));
  for (int r = 0; r < 3; ++r) {
    views.push_back(Cell(QStringLiteral("K%1").arg(r), 20, 156 + r * 18, 100, 18));
    views.push_back(Cell(QStringLiteral("%1,00").arg(r + 100), 120, 156 + r * 18, 100, 18));
    views.push_back(Cell(QStringLiteral("Товар%1").arg(r), 220, 156 + r * 18, 200, 18));
  }
  AddViews(std::move(views));
  const QStringList pdfs = ToPdf({ExportAs<TjqRTFExport>(
      QStringLiteral("columns-table.rtf"), [](TjqRTFExport& f) { f.ConvertToTable = true; })});
  ASSERT_EQ(pdfs.size(), 1);
  EXPECT_EQ(PdfPages(Tool(QStringLiteral("pdfinfo"), {pdfs[0]}, "poppler-utils")), 1);
  static const QRegularExpression word(QStringLiteral(
      R"re(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re"));
  std::map<QString, double> left;
  const QString bbox = Tool(QStringLiteral("pdftotext"),
                            {QStringLiteral("-bbox"), pdfs[0], QStringLiteral("-")}, "poppler-utils");
  for (auto it = word.globalMatch(bbox); it.hasNext();) {
    const auto m = it.next();
    left[m.captured(2)] = m.captured(1).toDouble();
  }
  const std::vector<QStringList> columns = {
      {QStringLiteral("Т00"), QStringLiteral("Т10"), QStringLiteral("Т20"), QStringLiteral("Код"),
       QStringLiteral("K0"), QStringLiteral("K2")},
      {QStringLiteral("Т01"), QStringLiteral("Т11"), QStringLiteral("Т21"),
       QStringLiteral("Сумма,"), QStringLiteral("руб."), QStringLiteral("100,00")},
      {QStringLiteral("Т02"), QStringLiteral("Т12"), QStringLiteral("Т22"),
       QStringLiteral("Наименование"), QStringLiteral("Товар0"), QStringLiteral("Товар2")},
  };
  for (size_t c = 0; c < columns.size(); ++c)
    for (const QString& text : columns[c]) {
      ASSERT_TRUE(left.count(text)) << text.toStdString() << " not on the page";
      // Column c starts 100 c pixels right of the first (the simple RTF takes 1.3 pixels a
      // point), and each of its texts where its first does.
      EXPECT_NEAR(left[text], left[columns[c][0]], 3.0) << text.toStdString();
      EXPECT_NEAR(left[text] - left[columns[0][0]], 100.0 / 1.3 * double(c), 6.0)
          << text.toStdString();
    }
  EXPECT_TRUE(left.count(QStringLiteral("Получатель")));
}


// Diagonal lines drawn over a table of framed texts, one wholly over it and one running on over
// the paper: every workbook shows each line whole, as a picture over the cells. The late-bound
// sheet cut an unfilled shape to the cells nothing else held, and lost the line where it
// crossed the texts.
TEST_F(ReportKindsTest, EveryWorkbookDrawsADiagonalWholeOverTheTexts) {
  std::vector<std::unique_ptr<TjqView>> views;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      views.push_back(
          Cell(QStringLiteral("Т%1%2").arg(r).arg(c), 20 + c * 100, 40 + r * 20, 100, 20));
  // A line of about 306 and one of about 412 pixels, and a lone frame on the paper.
  for (const QRect& box : {QRect(20, 40, 300, 60), QRect(20, 40, 400, 100)}) {
    auto diagonal = std::make_unique<TjqShapeView>();
    diagonal->SetBounds(box.left(), box.top(), box.width(), box.height());
    diagonal->Shape = skDiagonal1;
    views.push_back(std::move(diagonal));
  }
  auto frame = std::make_unique<TjqShapeView>();
  frame->SetBounds(20, 300, 100, 100);
  views.push_back(std::move(frame));
  AddViews(std::move(views));
  const QStringList paths = PictureWorkbooks(QStringLiteral("diagonal"));
  for (const QString& path : paths) {
    SCOPED_TRACE(path.toStdString());
    std::vector<int> lines;
    for (const QImage& picture : XlsxMedia(path)) {
      int dark = 0;
      for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
          dark += qAlpha(picture.pixel(x, y)) > 128 && qGray(picture.pixel(x, y)) < 100;
      lines.push_back(dark);
    }
    std::sort(lines.begin(), lines.end());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_GE(lines[0], 150);
    EXPECT_GE(lines[1], 295);
    EXPECT_GE(lines[2], 395);
  }
}

// An unfilled frame around a row of three texts filled grey, and a lone frame under it: the
// workbooks that lay pictures over cells print the frame around the cells it holds as a reader
// lays them (narrower than the page), so that the row's fill reaches the frame's right side, and
// the lone frame as wide as the frame above it.
TEST_F(ReportKindsTest, UnfilledFramesStandAroundTheCellsTheyHoldInThePrint) {
  std::vector<std::unique_ptr<TjqView>> views;
  views.push_back(Text(QString(), QStringLiteral("Заказ"), 40, 4, 200, 20));
  const QStringList heads{QStringLiteral("Товар"), QStringLiteral("Количество"),
                          QStringLiteral("Сумма")};
  for (int c = 0; c < 3; ++c) {
    auto cell = Text(QString(), heads[c], 40 + 200 * c, 40, 200, 60);
    cell->FillColor = TColor(0xA0A0A0);
    views.push_back(std::move(cell));
  }
  for (const int top : {40, 140}) {
    auto frame = std::make_unique<TjqShapeView>();
    frame->SetBounds(40, top, 600, 60);
    views.push_back(std::move(frame));
  }
  AddViews(std::move(views));
  const QStringList workbooks = PictureWorkbooks(QStringLiteral("frame-row"));
  const QStringList pdfs = ToPdf(workbooks);
  ASSERT_EQ(pdfs.size(), workbooks.size());
  // The type-library workbook writes no cell's fill: the late-bound and external-layout ones.
  for (qsizetype i = 1; i < pdfs.size(); ++i) {
    SCOPED_TRACE(workbooks[i].toStdString());
    const QString text = PdfLayoutText(pdfs[i]);
    for (const QString& head : heads) EXPECT_TRUE(text.contains(head)) << text.toStdString();
    const QImage page(GreyPrint(pdfs[i], QStringLiteral("frame-row-print-%1").arg(i)));
    ASSERT_FALSE(page.isNull());
    // The frames' top and bottom lines, all four drawn.
    const auto edges = LongDarkRuns(page, 400);
    ASSERT_EQ(edges.size(), 4u);
    const int midY = (edges[0].first + edges[1].first) / 2;
    // From the last grey cell's middle to the frame's right side: fill, then the line at once.
    const int right = edges[0].second.second;
    int x = (edges[0].second.first + right) / 2 + (right - edges[0].second.first) / 3;
    ASSERT_LT(x, right);
    int paper = 0;
    for (; x < page.width() && qGray(page.pixel(x, midY)) >= 100; ++x)
      paper += qGray(page.pixel(x, midY)) > 230;
    EXPECT_LE(paper, 3) << "paper between the fill and the frame";
    EXPECT_LE(std::abs(x - right), 3) << "the frame's side is not where its top line ends";
    // The lone frame is laid on the same columns: as wide as the one around the row.
    EXPECT_LE(std::abs(edges[2].second.second - right), 3);
    EXPECT_LE(std::abs(edges[2].second.first - edges[0].second.first), 3);
  }
}

// Address labels in rounded frames, three across, each holding its address, a ticked check box
// and an EAN-13 code; the lower row's frames cast a shadow. Every workbook that keeps pictures
// shows each frame as a picture over the cells with see-through rounded corners and inside,
// and no cell keeps square frame lines of it; the XML sheet, which keeps no pictures, frames
// the labels with cell borders as before. Nothing else of a label is lost anywhere.
TEST_F(ReportKindsTest, LabelsKeepTheirRoundedFramesWhereTheWorkbookDrawsThem) {
  std::vector<std::unique_ptr<TjqView>> views;
  QStringList addresses, codes;
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 3; ++column) {
      const int left = 12 + 246 * column, top = 12 + 170 * row, n = row * 3 + column + 1;
      auto frame = std::make_unique<TjqRoundRectView>();
      frame->SetBounds(left, top, 236, 160);
      frame->FrameTyp = frAll;
      frame->RoundSize = 24;
      frame->ShadowWidth = row == 0 ? 0 : 6;
      views.push_back(std::move(frame));
      addresses << QStringLiteral("Получатель %1, ул. Ленина, д. %1").arg(n);
      views.push_back(Text(QString(), addresses.back(), left + 10, top + 8, 216, 18));
      auto check = std::make_unique<TjqCheckBoxView>();
      check->SetBounds(left + 10, top + 32, 14, 14);
      check->Memo.SetText(QStringLiteral("1"));
      views.push_back(std::move(check));
      auto code = std::make_unique<TjqBarCodeView>();
      code->SetBounds(left + 20, top + 60, 180, 70);
      code->BarType = bcCodeEAN13;
      code->Memo.SetText(QStringLiteral("46012345%1").arg(1000 + n * 37));
      // Read back with its check digit behind.
      codes << QStringLiteral("EAN-13:") + code->Memo.Text().trimmed();
      views.push_back(std::move(code));
    }
  AddViews(std::move(views));
  // A frame's picture: its top and left outlines drawn, its corner, its inside and the paper
  // outside its rounding see-through.
  const auto roundedFrame = [](const QImage& picture) {
    const int w = picture.width(), h = picture.height();
    if (w < 200 || h < 150 || !picture.hasAlphaChannel()) return false;
    const auto clear = [&](int x, int y) { return qAlpha(picture.pixel(x, y)) == 0; };
    const auto drawn = [&](int x, int y) {
      return qAlpha(picture.pixel(x, y)) > 128 && qGray(picture.pixel(x, y)) < 100;
    };
    return drawn(w / 2, 0) && drawn(0, h / 2) && clear(1, 1) && clear(2, 2) &&
           clear(w / 2, h / 2) && clear(w / 2, h / 4);
  };
  const QStringList workbooks = PictureWorkbooks(QStringLiteral("rounded"));
  // Every code scans from LibreOffice's print of each workbook at 150 dpi, its frames over
  // them. Drawing a barcode narrows its view to its bars: the type-library and external-layout
  // workbooks took that width for the whole picture's and squeezed the bars to half.
  const QStringList pdfs = ToPdf(workbooks);
  ASSERT_EQ(pdfs.size(), workbooks.size());
  for (qsizetype i = 0; i < pdfs.size(); ++i) {
    SCOPED_TRACE(workbooks[i].toStdString());
    const QString read =
        Tool(QStringLiteral("zbarimg"),
             {QStringLiteral("-q"), GreyPrint(pdfs[i], QStringLiteral("rounded-print-%1").arg(i))},
             "zbar-tools");
    for (const QString& code : codes)
      EXPECT_TRUE(read.contains(code)) << code.toStdString() << " not read; zbarimg read:\n"
                                       << read.toStdString();
  }
  for (const QString& path : workbooks) {
    SCOPED_TRACE(path.toStdString());
    int frames = 0, codes = 0;
    for (const QImage& picture : XlsxMedia(path)) {
      frames += roundedFrame(picture);
      codes += picture.width() >= 150 && picture.height() >= 60 && !roundedFrame(picture);
    }
    EXPECT_EQ(frames, 6);
    EXPECT_GE(codes, 6);
    const QStringList summary = XlsxSummary(path);
    const QString facts = summary.join(u'\n');
    for (const QString& address : addresses)
      EXPECT_TRUE(facts.contains(QStringLiteral(" ") + address)) << address.toStdString();
    // No cell of the sheet is bordered: the frames are their pictures alone.
    QSet<QString> framed;
    for (const QString& fact : summary)
      if (fact.startsWith(QLatin1String("border ")) && fact.count(QLatin1String(" -")) < 4)
        framed << fact.section(u' ', 1, 1);
    for (const QString& fact : summary) {
      if (fact.startsWith(QLatin1String("xf "))) {
        EXPECT_FALSE(framed.contains(fact.section(QLatin1String("border="), 1)))
            << fact.toStdString();
      }
    }
  }
  const QString xml = QString::fromUtf8(FileBytes(ExportAs<TjqXMLExcelExport>(
      QStringLiteral("rounded.xml"), [](TjqXMLExcelExport& f) { f.OpenExcelAfterExport = false; })));
  for (const QString& address : addresses) EXPECT_TRUE(xml.contains(address)) << address.toStdString();
  EXPECT_TRUE(xml.contains(QStringLiteral("ss:Position=\"Top\""))) << xml.left(2000).toStdString();
}

// Rounded boxes filled grey, one holding its text and one empty under another text: every
// workbook that keeps pictures prints each rounded over its fill, its corner the paper's white
// where the text's filled cell made it square, and keeps the texts in cells.
TEST_F(ReportKindsTest, FilledRoundedBoxesKeepTheirRoundCornersInThePrint) {
  std::vector<std::unique_ptr<TjqView>> views = FilledRoundedBoxes();
  // A title above them, so that no sheet starts at a box's outline.
  views.push_back(Text(QString(), QStringLiteral("Счет"), 40, 4, 200, 20));
  AddViews(std::move(views));
  const QStringList workbooks = PictureWorkbooks(QStringLiteral("filled-rounded"));
  const QStringList pdfs = ToPdf(workbooks);
  ASSERT_EQ(pdfs.size(), workbooks.size());
  for (qsizetype i = 0; i < pdfs.size(); ++i) {
    SCOPED_TRACE(workbooks[i].toStdString());
    const QString text = PdfLayoutText(pdfs[i]);
    EXPECT_TRUE(text.contains(QStringLiteral("Итого к оплате: 1 234,50"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Примечание"))) << text.toStdString();
    const QImage page(GreyPrint(pdfs[i], QStringLiteral("filled-rounded-print-%1").arg(i)));
    ASSERT_FALSE(page.isNull());
    // The boxes' top and bottom outlines, in pairs down the page.
    const auto edges = LongDarkRuns(page, 250);
    ASSERT_EQ(edges.size(), 4u);
    for (size_t k = 0; k < 4; k += 2) {
      const int top = edges[k].first, bottom = edges[k + 1].first;
      const int midX = (edges[k].second.first + edges[k].second.second) / 2, midY = (top + bottom) / 2;
      // The type-library workbook carries no cell's fill, as its texts have none; the others
      // fill the box, and lay the body over its text's cells as a reader lays them (narrower
      // than the page), so that the fill reaches the outline on its right side too.
      if (i > 0) {
        int filled = 0;
        for (int x = edges[k].second.first; x < midX; ++x) {
          const int g = qGray(page.pixel(x, midY + 10));
          filled += g > 140 && g < 180;
        }
        EXPECT_GT(filled, (midX - edges[k].second.first) * 9 / 10);
      }
      if (i > 0) {
        int paper = 0;
        for (int x = midX; x < page.width() && qGray(page.pixel(x, midY + 10)) >= 100; ++x)
          paper += qGray(page.pixel(x, midY + 10)) > 230;
        EXPECT_LE(paper, 3) << "paper between the fill and the outline";
      }
      // The outer edges of the outline, found halfway along its left and top sides, meet on
      // the paper.
      int outerLeft = -1;
      for (int x = 0; x < midX && outerLeft < 0; ++x)
        if (qGray(page.pixel(x, midY)) < 100) outerLeft = x;
      const int outerTop = top;
      ASSERT_GE(outerLeft, 0);
      int cornerPainted = 0;
      for (int y = outerTop; y < outerTop + 4; ++y)
        for (int x = outerLeft; x < outerLeft + 4; ++x) cornerPainted += qGray(page.pixel(x, y)) < 230;
      EXPECT_EQ(cornerPainted, 0) << "square corner at " << outerLeft << ", " << outerTop;
    }
  }
}

}  // namespace
}  // namespace quarnel::test

