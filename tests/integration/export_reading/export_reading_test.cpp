// The five report forms over a sqlite3 database through every export filter, each file read back
// by what its users open it with (LibreOffice for documents and workbooks, pdftotext and
// pdfimages for what LibreOffice prints, python's csv and html readers, the text in code page
// 1251) and compared line by line with the texts of the prepared pages.
#include <QImageReader>
#include <QRegularExpression>
#include <map>
#include <set>

#include "report_export/tests/readback/sheet_rows.h"
#include "report_export/tests/spreadsheet/xlsx_summary.h"
#include "tests/integration/export_reading/report_forms.h"

namespace quarnel::test {
namespace {

// Every text line of the prepared pages, all pages in order, normalised as readers compare.
std::vector<QStringList> Flat(const std::vector<PageRows>& pages) {
  std::vector<QStringList> rows;
  for (const PageRows& page : pages)
    for (const QStringList& row : page) {
      QStringList texts;
      for (const QString& text : row) texts << ReadBackText(text);
      rows.push_back(texts);
    }
  return rows;
}

QString Unread(const QStringList& lines, const std::vector<QStringList>& rows, bool inOrder) {
  const std::vector<QStringList> unread = UnreadRows(lines, rows, inOrder);
  if (unread.empty()) return QString();
  QStringList examples;
  for (size_t i = 0; i < unread.size() && i < 4; ++i) examples << unread[i].join(u'|');
  return QStringLiteral("%1 of %2 rows not read whole, such as: %3")
      .arg(unread.size())
      .arg(rows.size())
      .arg(examples.join(QStringLiteral("; ")));
}

// Where the pictures of the PDF's pages differ from the rows of the picture form's pages: each
// row has its photo (wide, shown in its aspect) and its mark (square) on its own page, and,
// where the document draws the rows' unfilled frames as pictures (framed), its frame (the
// row's width) as well.
QString PicturesOffTheirRows(const std::vector<PageRows>& pages, const QString& pdf,
                             bool framed = false) {
  std::vector<int> photos(pages.size() + 1, 0), marks(pages.size() + 1, 0),
      frames(pages.size() + 1, 0);
  QProcess list;
  list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
  if (!list.waitForFinished(60000)) return QStringLiteral("pdfimages did not finish");
  QStringList faults;
  for (const QString& entry :
       QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).mid(2)) {
    const QStringList f = entry.simplified().split(u' ');
    if (f.size() < 14 || f[2] != u"image") continue;
    const size_t page = f[0].toUInt();
    if (page < 1 || page > pages.size()) continue;
    const int w = f[3].toInt(), h = f[4].toInt();
    if (w >= 600) {
      ++frames[page];
    } else if (w != h) {
      // The table RTF shows the photo as its box draws it, see-through around the photo.
      ++photos[page];
      if (std::abs(f[12].toDouble() / f[13].toDouble() - 1.0) > 0.05)
        faults << QStringLiteral("a photo out of its aspect: ") + entry.simplified();
    } else if (w == h && w >= 40) {
      ++marks[page];
    }
  }
  for (size_t p = 0; p < pages.size(); ++p) {
    int rows = 0;
    for (const QStringList& row : pages[p])
      rows += int(std::count_if(row.begin(), row.end(), [](const QString& text) {
        return text.startsWith(QStringLiteral("Товар "));
      }));
    if (photos[p + 1] != rows || marks[p + 1] != rows || (framed && frames[p + 1] != rows))
      faults << QStringLiteral("page %1: %2 rows, %3 photos, %4 marks, %5 frames")
                    .arg(p + 1)
                    .arg(rows)
                    .arg(photos[p + 1])
                    .arg(marks[p + 1])
                    .arg(frames[p + 1]);
    if (faults.size() > 4) break;
  }
  return faults.join(QStringLiteral("\n"));
}

// Each picture file's size as a reader decodes it, in the order given: Qt's readers, or
// ImageMagick's for TIFF, which Qt reads only with a plug-in (one identify run for all such
// files); empty for a file that is missing, cannot be read or holds more than one picture.
std::vector<QSize> PictureSizes(const QStringList& paths) {
  std::vector<QSize> sizes(paths.size());
  QStringList others;
  for (qsizetype i = 0; i < paths.size(); ++i) {
    if (!QFileInfo::exists(paths[i])) continue;
    QImageReader reader(paths[i]);
    if (reader.canRead())
      sizes[i] = reader.read().size();
    else
      others << paths[i];
  }
  if (others.isEmpty()) return sizes;
  QProcess identify;
  identify.start(QStringLiteral("identify"),
                 QStringList{QStringLiteral("-format"), QStringLiteral("%i %w %h\n")} + others);
  if (!identify.waitForFinished(120000)) return sizes;
  std::map<QString, QSize> read;
  std::set<QString> several;
  for (const QString& line :
       QString::fromUtf8(identify.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList f = line.split(u' ');
    if (f.size() < 3) continue;
    const QString path = f.mid(0, f.size() - 2).join(u' ');
    if (read.count(path)) several.insert(path);
    read[path] = QSize(f[f.size() - 2].toInt(), f[f.size() - 1].toInt());
  }
  for (qsizetype i = 0; i < paths.size(); ++i)
    if (read.count(paths[i]) && !several.count(paths[i])) sizes[i] = read[paths[i]];
  return sizes;
}

// Where a workbook's pictures stand off the rows of the picture form: every row's name cell has
// its photo and its mark anchored on rows that take in the name's row.
QString SheetPicturesOffTheirRows(const QString& path) {
  std::vector<std::pair<int, int>> anchors;  // first and last row of each picture
  std::vector<std::pair<int, QString>> names;
  for (const QString& fact : XlsxSummary(path)) {
    const QStringList f = fact.split(u' ');
    if (f[0] == u"anchor" && f.size() >= 8) anchors.push_back({f[3].toInt(), f[6].toInt()});
    if (f[0] == u"cell" && f.size() >= 4 && f[2] == u"Товар") {
      const QString ref = f[1];
      names.push_back({ref.mid(int(ref.indexOf(QRegularExpression(QStringLiteral("\\d"))))).toInt() - 1,
                       f[3]});
    }
  }
  QStringList faults;
  if (names.empty()) faults << QStringLiteral("no names on the first sheet");
  for (const auto& [row, number] : names) {
    const auto beside = std::count_if(anchors.begin(), anchors.end(), [row](const auto& a) {
      return a.first <= row && row <= a.second;
    });
    if (beside < 2 && faults.size() < 4)
      faults << QStringLiteral("Товар %1 (row %2): %3 pictures beside it").arg(number).arg(row + 1).arg(beside);
  }
  return faults.join(u'\n');
}

using ExportReadingTest = ReportFormsTest;

TEST_F(ExportReadingTest, FormsBuildOverTheDatabase) {
  const int least[] = {8, 5, 5, 6, 8};
  for (int i = 0; i < ReportForms().size(); ++i) {
    SCOPED_TRACE(ReportForms()[i].toStdString());
    ASSERT_TRUE(BuildForm(ReportForms()[i]));
    EXPECT_GE(report->PreparedPages->Count(), least[i]);
    std::printf("%s: %d pages\n", qPrintable(ReportForms()[i]), report->PreparedPages->Count());
  }
}

// The forms' long tests run form by form, each form an entry of its own (tests/CMakeLists.txt),
// so that they go side by side.
class ExportReadingFormTest : public ReportFormsTest,
                              public testing::WithParamInterface<const char*> {
 protected:
  static QString Form() { return QLatin1String(GetParam()); }
};

std::string FormName(const testing::TestParamInfo<const char*>& info) { return info.param; }

// Every RTF filter and layout: one PDF page per report page on the report's paper, every text
// line of a page whole and in order on its page.
TEST_P(ExportReadingFormTest, ReadsAsThePreviewShowsItInEveryRtf) {
  std::vector<RtfWay> ways = RtfWays();
  // The simple RTF leaves pictures out unless asked to write them.
  ways.push_back({"tabbed-pictures", [] {
                    auto f = std::make_unique<TjqRTFExport>();
                    f->ExportBitmaps = true;
                    return std::unique_ptr<TjqExportFilter>(std::move(f));
                  }});
  std::vector<RtfDocument> documents;
  ASSERT_TRUE(BuildForm(Form()));
  ExportEveryWay(Form(), ways, documents);
  const QStringList pdfs = ExpectReadAsPrepared(documents);
  // Every way that writes pictures shows each row's photo and mark on the row's page.
  for (size_t i = 0; i < documents.size() && int(i) < pdfs.size(); ++i) {
    const QString& name = documents[i].name;
    if (!name.startsWith(u"pictures-") || name.endsWith(u"-tabbed") || name.endsWith(u"-as-table"))
      continue;
    SCOPED_TRACE(name.toStdString());
    // The table RTF draws each row's frame behind the row's cells.
    const QString misplaced =
        PicturesOffTheirRows(documents[i].rows, pdfs[int(i)], name.endsWith(u"-grid"));
    EXPECT_TRUE(misplaced.isEmpty()) << misplaced.toStdString();
  }
}

// The text, CSV, HTML, dot-matrix and spreadsheet filters: every text line of the prepared
// pages whole, its texts in order, on one line or sheet row.
TEST_P(ExportReadingFormTest, ReadsRowByRowInEveryTextAndSheet) {
  struct Target {
    const char* name;
    const char* extension;
    std::function<std::unique_ptr<TjqExportFilter>()> make;
    const char* reader;  // "text", "csv", "html" or "calc"
  };
  std::vector<Target> targets = {
      {"text", "txt", Quiet<TjqTextExport>(), "text"},
      {"text with frames", "framed.txt",
       Quiet<TjqTextExport>([](TjqTextExport& f) { f.ExportFrames = true; }), "text"},
      {"csv", "csv", Quiet<TjqCSVExport>(), "csv"},
      {"html", "htm", Quiet<TjqHTMExport>(), "html"},
      {"dot matrix", "prn", Quiet<TjqTextAdvExport>(), "text"},
  };
  for (const SheetTarget& sheet : SheetTargets())
    targets.push_back({sheet.name, sheet.file, sheet.make, "calc"});
  struct Done {
    QString name;
    const Target* target;
    QStringList lines;
  };
  std::vector<Done> done;
  QStringList workbooks;
  std::vector<std::pair<QString, QString>> pythonRead;
  ASSERT_TRUE(BuildForm(Form()));
  const std::vector<QStringList> rows = Flat(PreparedRows());
  for (const Target& target : targets) {
    const QString path = Out(Form() + u'-' + QLatin1String(target.extension));
    std::unique_ptr<TjqExportFilter> filter = target.make();
    report->ExportTo(filter.get(), path);
    const QString reader = QLatin1String(target.reader);
    QStringList lines;
    if (reader == u"calc")
      workbooks << path;
    else if (reader == u"text")
      lines = CodePageLines(path);
    else
      pythonRead.push_back({reader, path});
    done.push_back({path, &target, lines});
  }
  // One python run for the CSV and HTML files, one LibreOffice run for every workbook.
  const std::vector<QStringList> pythonRows = PythonRows(pythonRead);
  const QStringList tables = ConvertToCsv(workbooks, QString(), 1);
  ASSERT_EQ(tables.size(), workbooks.size());
  int table = 0, python = 0;
  for (Done& d : done) {
    const QString reader = QLatin1String(d.target->reader);
    if (reader == u"calc") {
      for (const QStringList& cells : ParseCsv(tables[table++])) d.lines << cells.join(u'\t');
    } else if (reader != u"text") {
      d.lines = pythonRows[python++];
    }
  }
  for (const Done& d : done) {
    SCOPED_TRACE(d.name.toStdString());
    const QString fault = Unread(d.lines, rows, false);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
    if (d.name.contains(u"pictures-") && d.name.endsWith(u".xlsx")) {
      const QString misplaced = SheetPicturesOffTheirRows(d.name);
      EXPECT_TRUE(misplaced.isEmpty()) << misplaced.toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Form, ExportReadingFormTest,
                         testing::Values("labels", "price_list", "pictures", "sales", "statement"),
                         FormName);

class PageImageFormTest : public ExportReadingFormTest {};

// The page-image filters write one picture per prepared page, turned as the page is (the
// price list is landscape), each read by Qt's image readers.
TEST_P(PageImageFormTest, EveryPageIsAPicture) {
  ASSERT_TRUE(BuildForm(Form()));
  const int pages = report->PreparedPages->Count();
  for (const FilterRow& row : EveryFilter()) {
    if (!row.perPage) continue;
    SCOPED_TRACE(row.name);
    const QString stem = Form() + u'-' + QLatin1String(row.extension);
    std::unique_ptr<TjqExportFilter> filter = row.make();
    report->ExportTo(filter.get(), Out(stem + u'.' + QLatin1String(row.extension)));
    QStringList files;
    for (int p = 1; p <= pages + 1; ++p)
      files << Out(QStringLiteral("%1_%2.%3").arg(stem).arg(p).arg(QLatin1String(row.extension)));
    const std::vector<QSize> sizes = PictureSizes(files);
    for (int p = 1; p <= pages + 1; ++p) {
      const QSize& size = sizes[p - 1];
      if (p > pages) {
        EXPECT_TRUE(size.isEmpty()) << "a picture beyond the last page";
        continue;
      }
      ASSERT_FALSE(size.isEmpty()) << "page " << p;
      EXPECT_EQ(size.width() > size.height(), Form() == u"price_list") << "page " << p;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Form, PageImageFormTest, testing::Values("price_list", "pictures"),
                         FormName);

}  // namespace
}  // namespace quarnel::test
