// Reports whose pages test an RTF reader's pages: pages on four papers (A4 upright, A4 turned, A5,
// Letter), articles with long justified notes, struck-out and rotated captions, invoices with
// Code 128 and EAN-13 barcodes, a picture per row. Every one goes through every RTF filter and
// layout, all documents are read by LibreOffice in one run, and each PDF must have the report's
// pages one for one, each on its page's paper, with the page's rows on it; the barcodes must
// scan from the PDF printed at 150 dpi.
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "engine/views/display_format.h"
#include "engine/views/picture_view.h"
#include "examples/report_builder.h"
#include "report_addins/barcode/barcode.h"
#include "report_addins/barcode/barcode_view.h"
#include "report_data/bde/bde_adapters.h"
#include "tests/integration/rtf_reading/rtf_reading_fixture.h"

namespace quarnel::test {
namespace {

class RtfPagesTest : public FormReadingTest {
 protected:
  RtfPagesTest() {
    forms_ = Out(QStringLiteral("rtf_pages.db"));
    if (!QFile::exists(forms_)) MakeDatabase();
  }

  void MakeDatabase() {
    QImage photo(240, 160, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    for (int y = 40; y < 120; ++y)
      for (int x = 60; x < 180; ++x) photo.setPixelColor(x, y, Qt::yellow);
    const QString jpeg = Out(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(photo.save(jpeg, "JPG", 90));
    const QString script =
        QStringLiteral(
            "CREATE TABLE lst(i INTEGER PRIMARY KEY, code TEXT, day TEXT, name TEXT, qty "
            "INTEGER, amount NUMERIC, note TEXT);\n"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)\n"
            "INSERT INTO lst SELECT i, printf('K%05d', i), strftime('%d.%m.%Y', "
            "date('2025-01-02', '+' || (i % 200) || ' days')), 'Позиция ' || i, i % 17 + 1, "
            "round(i * 123.45, 2), 'Примечание ' || i FROM n;\n"
            "CREATE TABLE articles(id INTEGER PRIMARY KEY, title TEXT, body TEXT, old_price "
            "NUMERIC, new_price NUMERIC);\n"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 14)\n"
            "INSERT INTO articles SELECT i, 'Статья ' || i, rtrim(substr(replace(hex(zeroblob("
            "400)), '00', 'Поставка ' || i || ' прошла в срок, товар принят на склад без "
            "замечаний. '), 1, 1500 + (i % 4) * 1800)), 1000 + i * 10, 900 + i * 10 FROM n;\n"
            "CREATE TABLE invoices(id INTEGER PRIMARY KEY, code TEXT, ean TEXT);\n"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12)\n"
            "INSERT INTO invoices SELECT i, printf('INV%06d', 4000 + i), '460123456' || "
            "printf('%03d', i) FROM n;\n"
            "CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT, photo BLOB);\n"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)\n"
            "INSERT INTO items SELECT i, 'Изделие ' || i, readfile('%1') FROM n;\n")
            .arg(jpeg);
    const QString error = RunSqlite3(forms_, script);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  }

  // Builds the named form.
  bool BuildForm(const QString& name) {
    return FormReadingTest::BuildForm(name, [&](TjqReport& form, TjqPage& page) {
      form.BuildInTwoPasses = true;
      if (name == u"mixed_papers") MixedPapers(form, page);
      if (name == u"articles") Articles(form, page);
      if (name == u"invoices") Invoices(form, page);
      if (name == u"row_pictures") RowPictures(form, page);
    });
  }

  // The paper of each prepared page in points, turned as the page is.
  std::vector<QSizeF> PreparedPapers() const {
    std::vector<QSizeF> papers;
    for (int i = 0; i < report->PreparedPages->Count(); ++i) {
      const TjqPreparedPageRec& page = report->PreparedPages->Pages(i);
      qint32 w = 0, h = 0;
      jqRtfSheetSize(page, w, h);
      QSizeF size(w * 72.0 / 254, h * 72.0 / 254);
      if ((page.Orientation == 1) != (size.width() > size.height())) size.transpose();
      papers.push_back(size);
    }
    return papers;
  }

  // The codes zbarimg reads from every page of a PDF printed at 150 dpi. The invoices print
  // their codes within the first inch and a half of each page: only the top three inches are
  // printed, since zbarimg's time grows with the pixels it looks through.
  static std::multiset<QString> ScannedCodes(const QString& pdf, const QString& stem) {
    const QString prefix = QDir(scratchDir()).filePath(stem);
    Tool(QStringLiteral("pdftoppm"),
         {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-gray"),
          QStringLiteral("-H"), QStringLiteral("450"), pdf, prefix},
         "poppler-utils");
    std::multiset<QString> codes;
    QStringList images;
    for (const QFileInfo& image : QDir(scratchDir()).entryInfoList(
             {QFileInfo(prefix).fileName() + QStringLiteral("-*.pgm")}))
      images << image.filePath();
    if (images.isEmpty()) return codes;
    // One zbarimg run scans every page, for the two kinds of code the invoices print only.
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
               QStringList{QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                           QStringLiteral("-Scode128.enable"), QStringLiteral("-Sean13.enable")} +
                   images);
    if (!zbar.waitForFinished(300000)) {
      ADD_FAILURE() << "zbarimg did not finish";
      zbar.kill();
      zbar.waitForFinished();
    }
    for (const QString& l : QString::fromUtf8(zbar.readAllStandardOutput()).split(u'\n'))
      if (l.contains(u':')) codes.insert(l.section(u':', 1));
    for (const QString& image : images) QFile::remove(image);
    return codes;
  }

 private:
  // A list of rows on a page: the columns given by their left edges and widths (page pixels
  // from the margin), the last ones right-aligned from rightFrom on.
  void List(TjqPage& page, const QString& query, const QString& title,
            const std::vector<std::pair<const char*, std::pair<int, int>>>& columns,
            int rightFrom) {
    ReportBuilder b(page);
    b.Band(btReportTitle, QStringLiteral("Title") + query, 26);
    b.Text(QStringLiteral("TitleText") + query, 0, 2, 500, 20, title, 12, fsBold);
    b.Band(btMasterData, QStringLiteral("Rows") + query, 18,
           QStringLiteral("DialogForm._") + query);
    for (size_t i = 0; i < columns.size(); ++i) {
      const auto& [field, place] = columns[i];
      TjqMemoView* cell = b.Text(QStringLiteral("Cell%1%2").arg(query).arg(i), place.first, 0,
                                 place.second, 18, Field(qPrintable(query), field), 9, 0,
                                 int(i) >= rightFrom ? jqtaRight : jqtaLeft);
      cell->FrameTyp = frAll;
    }
  }

  // A4 upright, then A4 turned with columns up to its right margin, then A5, then Letter.
  void MixedPapers(TjqReport& form, TjqPage& first) {
    first.ChangePaper(9, 2100, 2970, 0xFFFF, 0);
    Query(QStringLiteral("Upright"), QStringLiteral("SELECT * FROM lst WHERE i <= 20"));
    List(first, QStringLiteral("Upright"), QStringLiteral("Лист A4"),
         {{"code", {0, 70}}, {"day", {70, 70}}, {"name", {140, 300}}, {"amount", {440, 140}}}, 3);
    const auto add = [&form](qint32 code, qint32 w, qint32 h, quint8 orientation) -> TjqPage& {
      TjqPage& page = *form.Pages->Pages(form.Pages->Add());
      page.PageMargins = {36, 36, 36, 36};
      page.ChangePaper(code, w, h, 0xFFFF, orientation);
      return page;
    };
    // Dialog pages stay where they are: the new pages go before it.
    TjqPage& turned = add(9, 2100, 2970, 1);
    Query(QStringLiteral("Turned"), QStringLiteral("SELECT * FROM lst WHERE i <= 180"));
    List(turned, QStringLiteral("Turned"), QStringLiteral("Лист A4 альбомный"),
         {{"code", {0, 70}},
          {"day", {70, 66}},
          {"name", {136, 300}},
          {"qty", {436, 70}},
          {"amount", {506, 140}},
          {"note", {646, 340}}},
         3);
    TjqPage& a5 = add(11, 1480, 2100, 0);
    Query(QStringLiteral("Small"), QStringLiteral("SELECT * FROM lst WHERE i <= 12"));
    List(a5, QStringLiteral("Small"), QStringLiteral("Лист A5"),
         {{"code", {0, 70}}, {"day", {70, 70}}, {"amount", {140, 120}}}, 2);
    TjqPage& letter = add(1, 2159, 2794, 0);
    Query(QStringLiteral("Letter"), QStringLiteral("SELECT * FROM lst WHERE i <= 10"));
    List(letter, QStringLiteral("Letter"), QStringLiteral("Лист Letter"),
         {{"code", {0, 70}}, {"name", {70, 300}}, {"amount", {370, 140}}}, 2);
  }

  // An article a row: a rotated caption, its title, the old price struck out and the new one,
  // a two-line header, and its note of 1,500 to 7,000 characters justified under the title.
  void Articles(TjqReport&, TjqPage& page) {
    Query(QStringLiteral("Art"), QStringLiteral("SELECT * FROM articles ORDER BY id"));
    ReportBuilder b(page);
    b.Band(btPageHeader, QStringLiteral("Head"), 34)->Flags |= TjqBandView::flOnFirstPage;
    b.Text(QStringLiteral("HeadTitle"), 30, 2, 300, 30, QStringLiteral("Статья"), 9, fsBold)
        ->FrameTyp = frAll;
    b.Text(QStringLiteral("HeadPrice"), 560, 2, 120, 30, QStringLiteral("Цена,\r\nруб."), 9,
           fsBold, jqtaRight)
        ->FrameTyp = frAll;
    TjqBandView* band = b.Band(btMasterData, QStringLiteral("Article"), 90,
                               QStringLiteral("DialogForm._Art"));
    band->Flags |= TjqBandView::flStretched | TjqBandView::flBreaked;
    TjqMemoView* caption =
        b.Text(QStringLiteral("Caption"), 0, 0, 20, 84, QStringLiteral("Раздел"), 9, fsBold,
               jqtaVertical);
    caption->FrameTyp = frAll;
    b.Text(QStringLiteral("ArtTitle"), 30, 0, 500, 18, Field("Art", "title"), 10, fsBold);
    b.Text(QStringLiteral("OldPrice"), 560, 0, 120, 18, Field("Art", "old_price"), 9,
           fsStrikeOut, jqtaRight);
    b.Text(QStringLiteral("NewPrice"), 560, 20, 120, 18, Field("Art", "new_price"), 9, 0,
           jqtaRight);
    TjqMemoView* note = b.Text(QStringLiteral("Note"), 30, 20, 500, 60, Field("Art", "body"), 9,
                               0, jqtaJustify);
    note->Flags |= TjqMemoView::flStretched;
  }

  // An invoice a page: its number, a Code 128 of its number and an EAN-13.
  void Invoices(TjqReport&, TjqPage& page) {
    Query(QStringLiteral("Inv"), QStringLiteral("SELECT * FROM invoices ORDER BY id"));
    ReportBuilder b(page);
    TjqBandView* band =
        b.Band(btMasterData, QStringLiteral("Invoice"), 200, QStringLiteral("DialogForm._Inv"));
    band->Flags |= TjqBandView::flFormNewPage;
    b.Text(QStringLiteral("Number"), 0, 0, 400, 20,
           QStringLiteral("Счёт ") + Field("Inv", "code"), 12, fsBold);
    b.BarCode(QStringLiteral("Code128"), 0, 40, 220, 80, bcCode128B, Field("Inv", "code"));
    b.BarCode(QStringLiteral("Ean13"), 300, 40, 220, 80, bcCodeEAN13, Field("Inv", "ean"));
  }

  // A row per item: a framed name and price beside a photo as tall as the row.
  void RowPictures(TjqReport&, TjqPage& page) {
    Query(QStringLiteral("Items"), QStringLiteral("SELECT * FROM items ORDER BY id"));
    ReportBuilder b(page);
    b.Band(btMasterData, QStringLiteral("Item"), 120, QStringLiteral("DialogForm._Items"));
    b.Text(QStringLiteral("ItemName"), 0, 0, 300, 20, Field("Items", "name"))->FrameTyp = frAll;
    auto photo = std::make_unique<TjqPictureView>();
    photo->Name = QStringLiteral("Photo");
    photo->SetBounds(kLeft + 320, b.BandTop(), 180, 120);
    photo->Memo.SetText(Field("Items", "photo"));
    photo->BlobType = btJPG;
    photo->Flags = TjqPictureView::flStretched;
    page.Add(std::move(photo));
  }

};

// The forms run one by one, each an entry of its own (tests/CMakeLists.txt), side by side.
class RtfPagesFormTest : public RtfPagesTest, public testing::WithParamInterface<const char*> {};

std::string FormName(const testing::TestParamInfo<const char*>& info) { return info.param; }

// Each report page is one PDF page on that page's own paper with the page's rows on it, in every
// RTF filter and layout; the barcodes scan from the PDF at 150 dpi in every writer that draws
// them; struck-out text stays struck out.
TEST_P(RtfPagesFormTest, EveryPageOnItsPaperInEveryRtf) {
  std::vector<RtfWay> ways = RtfWays();
  ways.push_back({"tabbed-pictures", [] {
                    auto f = std::make_unique<TjqRTFExport>();
                    f->ExportBitmaps = true;
                    return std::unique_ptr<TjqExportFilter>(std::move(f));
                  }});
  std::vector<RtfDocument> documents;
  std::vector<std::vector<QSizeF>> papers;
  std::multiset<QString> codes;
  const QString form = QLatin1String(GetParam());
  ASSERT_TRUE(BuildForm(form));
  std::printf("%s: %d pages\n", qPrintable(form), report->PreparedPages->Count());
  ExportEveryWay(form, ways, documents);
  for (size_t i = 0; i < documents.size(); ++i) papers.push_back(PreparedPapers());
  if (form == u"invoices")
    for (int i = 1; i <= 12; ++i) {
      codes.insert(QStringLiteral("INV%1").arg(4000 + i, 6, 10, QChar(u'0')));
      codes.insert(WithEanCheckDigit(QStringLiteral("460123456%1").arg(i, 3, 10, QChar(u'0'))));
    }
  std::vector<PdfFacts> read;
  const QStringList pdfs = ExpectReadAsPrepared(documents, &read);
  for (size_t i = 0; i < documents.size() && int(i) < pdfs.size() && i < read.size(); ++i) {
    const RtfDocument& d = documents[i];
    SCOPED_TRACE(d.name.toStdString());
    const std::vector<QSizeF>& sizes = read[i].sizes;
    int wrong = 0;
    QString example;
    for (size_t p = 0; p < sizes.size() && p < papers[i].size(); ++p) {
      if (std::abs(sizes[p].width() - papers[i][p].width()) > 2 ||
          std::abs(sizes[p].height() - papers[i][p].height()) > 2) {
        if (!wrong++)
          example = QStringLiteral("page %1: %2 x %3 pt instead of %4 x %5")
                        .arg(p + 1)
                        .arg(sizes[p].width())
                        .arg(sizes[p].height())
                        .arg(papers[i][p].width())
                        .arg(papers[i][p].height());
      }
    }
    EXPECT_EQ(wrong, 0) << wrong << " pages on another paper, such as " << example.toStdString();
    QFile rtf(d.file);
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    const QByteArray bytes = rtf.readAll();
    // The rotated caption is one word, not a column of letters, where it stays text.
    if (d.name == u"articles-enhanced-table" || d.name == u"articles-grid") {
      const QString text = Tool(QStringLiteral("pdftotext"), {pdfs[int(i)], QStringLiteral("-")},
                                "poppler-utils");
      EXPECT_GE(text.count(QStringLiteral("Раздел")), 14) << "the rotated caption is broken";
    }
    if (d.name.startsWith(u"articles-")) {
      EXPECT_TRUE(QRegularExpression(QStringLiteral("\\\\strike[^0][^{}]* 1[01]\\d0"))
                      .match(QString::fromLatin1(bytes))
                      .hasMatch())
          << "the old price is not struck out";
    }
    // The barcodes are drawn by the writers that write every object.
    if (d.name.startsWith(u"invoices-") && !d.name.contains(u"tabbed") &&
        !d.name.endsWith(u"-as-table")) {
      const std::multiset<QString> scanned = ScannedCodes(pdfs[int(i)], d.name);
      QStringList missing;
      std::set_difference(codes.begin(), codes.end(), scanned.begin(), scanned.end(),
                          std::back_inserter(missing));
      EXPECT_TRUE(missing.isEmpty()) << missing.size() << " of " << codes.size()
                                     << " codes not scanned: "
                                     << missing.join(u' ').toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Form, RtfPagesFormTest,
                         testing::Values("mixed_papers", "articles", "invoices", "row_pictures"),
                         FormName);

}  // namespace
}  // namespace quarnel::test
