// Reports of the kinds that lost content outside the RTF writers, over the forms' sqlite3
// database, through every filter that is not RTF, each file read back by its users' readers:
// articles whose prices lie inside a stretched note's rectangle, the old price struck out
// (LibreOffice, python's csv and html readers, openpyxl, xmllint); a row of pictures of several
// kinds and a row of barcodes in every workbook (openpyxl, PIL); the barcodes in every page
// image (zbarimg).
#include <QDir>
#include <iterator>
#include <set>

#include "report_export/tests/readback/sheet_rows.h"
#include "tests/integration/export_reading/report_forms.h"
#include "tests/common/python3.h"

namespace quarnel::test {
namespace {

QStringList RunTool(const QString& program, const QStringList& arguments) {
  QProcess tool;
  tool.start(program, arguments);
  if (!tool.waitForStarted(10000)) {
    ADD_FAILURE() << program.toStdString() << " is missing";
    return {};
  }
  tool.waitForFinished(300000);
  EXPECT_EQ(tool.exitCode(), 0) << program.toStdString() << ": "
                                << tool.readAllStandardError().toStdString();
  return QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// What sheet_pictures.py reads of the workbooks with openpyxl, book by book.
std::map<QString, QStringList> SheetPictures(const QString& prefix, const QStringList& books) {
  std::map<QString, QStringList> facts;
  QString book;
  for (const QString& line : RunTool(
           Python3(),
           QStringList{QStringLiteral(QUARNEL_SOURCE_DIR
                                      "/report_export/tests/readback/data/sheet_pictures.py"),
                       prefix} +
               books)) {
    if (line.startsWith(QStringLiteral("book ")))
      book = line.mid(5);
    else
      facts[book] << line;
  }
  return facts;
}

// The texts of the first cells of XPath answers that xmllint prints, one a line.
QStringList XPath(const QString& file, const QString& path, bool html = false) {
  QStringList arguments{QStringLiteral("--xpath"), path, file};
  if (html) arguments.prepend(QStringLiteral("--html"));
  QProcess xmllint;
  xmllint.start(QStringLiteral("xmllint"), arguments);
  xmllint.waitForFinished(60000);
  return QString::fromUtf8(xmllint.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

using KindsReadingTest = ReportFormsTest;

// The prices inside a note's rectangle stand on their rows in every text and sheet filter, and
// the old price is struck out wherever the format can show it.
TEST_F(KindsReadingTest, PricesBesideAStretchedNoteAndStruckOutPricesInEveryFilter) {
  ASSERT_TRUE(BuildForm(QStringLiteral("articles")));
  // The sheets hold a note in one cell, beside the old price; the texts write it line by line,
  // so there the titles and prices are looked for each on a line.
  const std::vector<QStringList> rows = PreparedMemoRows(*report);
  std::vector<QStringList> single;
  for (const QStringList& row : rows)
    for (const QString& text : row)
      if (!text.startsWith(QStringLiteral("Пункт"))) single.push_back({text});
  const int articles = 60;
  ASSERT_EQ(single.size(), size_t(3 * articles));
  struct Done {
    QString name, path, reader;
  };
  std::vector<Done> done;
  const struct {
    const char* name;
    const char* file;
    std::function<std::unique_ptr<TjqExportFilter>()> make;
    const char* reader;
  } texts[] = {
      {"text", "articles.txt", Quiet<TjqTextExport>(), "text"},
      {"csv", "articles.csv", Quiet<TjqCSVExport>(), "csv"},
      {"html", "articles.htm", Quiet<TjqHTMExport>(), "html"},
  };
  for (const auto& t : texts) done.push_back({QLatin1String(t.name), Out(QLatin1String(t.file)), QLatin1String(t.reader)});
  for (const auto& t : texts) report->ExportTo(t.make().get(), Out(QLatin1String(t.file)));
  QStringList books;
  for (const SheetTarget& sheet : SheetTargets()) {
    const QString path = Out(QStringLiteral("articles-") + QLatin1String(sheet.file));
    report->ExportTo(sheet.make().get(), path);
    done.push_back({QLatin1String(sheet.name), path, QStringLiteral("calc")});
    books << path;
  }
  // One LibreOffice run for every workbook, one python run for the CSV and the HTML.
  const QStringList tables = ConvertToCsv(books, QString(), 1);
  ASSERT_EQ(tables.size(), books.size());
  std::vector<std::pair<QString, QString>> pythonRead;
  for (const Done& d : done)
    if (d.reader == u"csv" || d.reader == u"html") pythonRead.push_back({d.reader, d.path});
  const std::vector<QStringList> pythonRows = PythonRows(pythonRead);
  int table = 0, python = 0;
  for (const Done& d : done) {
    SCOPED_TRACE(d.name.toStdString());
    QStringList lines;
    if (d.reader == u"calc") {
      for (const QStringList& cells : ParseCsv(tables[table++])) lines << cells.join(u'\t');
    } else if (d.reader == u"text") {
      lines = CodePageLines(d.path);
    } else {
      lines = pythonRows[python++];
    }
    const std::vector<QStringList> unread = UnreadRows(lines, d.reader == u"calc" ? rows : single, false);
    EXPECT_TRUE(unread.empty()) << unread.size() << " of " << (d.reader == u"calc" ? rows : single).size()
                                << " rows not read whole, such as: "
                                << (unread.empty() ? std::string() : unread[0].join(u'|').toStdString());
  }

  // Struck out: HTML's <s>, each workbook's font of the old prices, the XML sheet's style.
  EXPECT_EQ(XPath(Out(QStringLiteral("articles.htm")), QStringLiteral("count(//s)"), true),
            QStringList{QString::number(articles)});
  QStringList xlsx;
  for (const QString& book : books)
    if (book.endsWith(u".xlsx")) xlsx << book;
  const auto facts = SheetPictures(QStringLiteral("Было"), xlsx);
  for (const QString& book : xlsx) {
    SCOPED_TRACE(book.toStdString());
    const QStringList& cells = facts.count(book) ? facts.at(book) : QStringList();
    const auto struck = std::count_if(cells.begin(), cells.end(), [](const QString& fact) {
      return fact.startsWith(u"cell ") && fact.section(u' ', 2, 2) == u"strike";
    });
    EXPECT_EQ(struck, articles) << cells.mid(0, 3).join(u'\n').toStdString();
  }
  const QString xml = Out(QStringLiteral("articles-xmlsheet.xls"));
  const QStringList strikeStyles = XPath(
      xml, QStringLiteral("//*[local-name()='Style'][*[local-name()='Font']/@*[local-name()="
                          "'StrikeThrough']='1']/@*[local-name()='ID']"));
  const QStringList oldPriceStyles = XPath(
      xml, QStringLiteral("//*[local-name()='Cell'][starts-with(*[local-name()='Data'],'Было')]"
                          "/@*[local-name()='StyleID']"));
  EXPECT_EQ(oldPriceStyles.size(), articles);
  for (const QString& style : oldPriceStyles) {
    const QString id = style.section(u'"', 1, 1);
    EXPECT_TRUE(std::any_of(strikeStyles.begin(), strikeStyles.end(),
                            [&id](const QString& s) { return s.section(u'"', 1, 1) == id; }))
        << "the old price's style " << id.toStdString() << " is not struck out";
  }
}

// Every workbook shows each row's photo (JPEG) and mark (BMP) and each invoice's two barcodes,
// and no picture of which nothing shows (a part of a row's unfilled frame).
TEST_F(KindsReadingTest, PicturesOfEveryKindShowInEveryWorkbook) {
  struct Book {
    QString form, path;
    int rows;
  };
  std::vector<Book> books;
  for (const QString& form : {QStringLiteral("pictures"), QStringLiteral("barcodes")}) {
    ASSERT_TRUE(BuildForm(form));
    int rows = 0;
    for (const QStringList& row : PreparedMemoRows(*report))
      rows += int(std::count_if(row.begin(), row.end(), [](const QString& text) {
        return text.startsWith(QStringLiteral("Товар")) || text.startsWith(QStringLiteral("№"));
      }));
    for (const SheetTarget& sheet : SheetTargets()) {
      if (!QLatin1String(sheet.file).endsWith(QLatin1String(".xlsx"))) continue;
      const QString path = Out(form + u'-' + QLatin1String(sheet.file));
      report->ExportTo(sheet.make().get(), path);
      books.push_back({form, path, rows});
    }
  }
  QStringList paths;
  for (const Book& b : books) paths << b.path;
  const auto facts = SheetPictures(QStringLiteral("\x01"), paths);
  for (const Book& b : books) {
    SCOPED_TRACE(b.path.toStdString());
    std::map<QString, int> kinds;
    const QStringList& pictures = facts.count(b.path) ? facts.at(b.path) : QStringList();
    for (const QString& fact : pictures) {
      ++kinds[fact.section(u' ', 3, 3)];
    }
    if (b.form == u"pictures") {
      EXPECT_GE(kinds[QStringLiteral("red")], b.rows) << "photos";
      EXPECT_GE(kinds[QStringLiteral("green")], b.rows) << "marks";
    } else {
      EXPECT_GE(kinds[QStringLiteral("bars")], 2 * b.rows) << "barcodes";
    }
    EXPECT_EQ(kinds[QStringLiteral("clear")], 0) << "pictures of which nothing shows";
  }
}

// Every invoice's Code 128 and EAN-13 scan from the page images of every picture filter, drawn
// at their printed size.
TEST_F(KindsReadingTest, BarcodesScanFromEveryPageImage) {
  ASSERT_TRUE(BuildForm(QStringLiteral("barcodes")));
  std::multiset<QString> codes;
  for (int i = 1; i <= 24; ++i) {
    codes.insert(QStringLiteral("INV-%1/%2").arg(20250 + i * 37).arg(i % 7));
    codes.insert(WithEanCheckDigit(QStringLiteral("46%1").arg(1000 + i * 7919, 10, 10, QChar(u'0'))));
  }
  const int pages = report->PreparedPages->Count();
  const QString dir = Out(QStringLiteral("barcode-images"));
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  for (const FilterRow& row : EveryFilter()) {
    if (!row.perPage) continue;
    SCOPED_TRACE(row.name);
    const QString stem = dir + u'/' + QLatin1String(row.extension);
    report->ExportTo(row.make().get(), stem + u'.' + QLatin1String(row.extension));
    // One zbarimg run scans every page image, for the two kinds of code the form prints only.
    QStringList images{QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                       QStringLiteral("-Scode128.enable"), QStringLiteral("-Sean13.enable")};
    for (int p = 1; p <= pages; ++p)
      images << QStringLiteral("%1_%2.%3").arg(stem).arg(p).arg(QLatin1String(row.extension));
    std::multiset<QString> scanned;
    for (const QString& line : RunTool(QStringLiteral("zbarimg"), images))
      scanned.insert(line.section(u':', 1));
    QStringList missing;
    std::set_difference(codes.begin(), codes.end(), scanned.begin(), scanned.end(),
                        std::back_inserter(missing));
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " of " << codes.size()
                                   << " codes not scanned: " << missing.join(u' ').toStdString();
  }
}

}  // namespace
}  // namespace quarnel::test
