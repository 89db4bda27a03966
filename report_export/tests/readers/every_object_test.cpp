// Every filter writes the whole document: a report with a cross-tab built over the sample
// database and two pages holding every other kind of object (Cyrillic and symbols, overlapping,
// nested and touching memos, a barcode, shapes, check boxes, a rounded rectangle, rich text, two
// OLE objects, charts, a grid of touching framed memos) is exported through every filter and read
// back by the programs users open it with: LibreOffice (as PDF, then pdftotext and pdfimages),
// unrtf for RTF, the code page of the plain text files, Qt's image readers and tiffinfo for the
// picture filters. Overlapping, nested and stretched memos reach every spreadsheet writer and the
// matrix-based filters whole.
#include <QImageReader>
#include <optional>

#include "engine/build/build_driver.h"
#include "engine/model/dataset.h"
#include "platform/db/bde/database.h"
#include "platform/db/bde/query.h"
#include "platform/rtl/codepages.h"
#include "report_addins/barcode/barcode_view.h"
#include "report_addins/chart/chart_view.h"
#include "report_addins/crosstab/cross_view.h"
#include "report_addins/shapes/round_rect_view.h"
#include "report_export/tests/every_filter.h"
#include "report_export/tests/rtf/rtf_fixture.h"
#include "tests/common/soffice.h"

namespace quarnel::test {
namespace {

// Its conversions go to one LibreOffice kept running for the whole program.
[[maybe_unused]] const bool kSofficeResident = KeepSofficeResident();

class EveryObjectTest : public RtfExportTest {
 protected:
  ~EveryObjectTest() override { jqUnRegisterAddIns(); }

  static std::unique_ptr<TjqMemoView> Framed(const QString& text, int left, int top, int width,
                                             int height) {
    auto memo = Text(QString(), text, left, top, width, height);
    memo->FrameTyp = frAll;
    return memo;
  }

  // The text pdftotext reads from a PDF, white space collapsed.
  static QString PdfText(const QString& pdf) {
    return Tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, "poppler-utils")
        .simplified();
  }

  // The number of pictures in a PDF (pdfimages lists two lines of head, then one per picture).
  static int PdfPictures(const QString& pdf) {
    const QString list =
        Tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}, "poppler-utils");
    return std::max<int>(int(list.split(u'\n', Qt::SkipEmptyParts).size()) - 2, 0);
  }
};

// A rich text with a word in red, from its own colour table.
const QByteArray kRichText =
    "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}"
    "{\\colortbl ;\\red255\\green0\\blue0;}\\f0\\fs20 Plain \\cf1 red\\cf0  word\\par}";

TEST_F(EveryObjectTest, EveryFilterWritesEveryObjectAndPage) {
  // A cross-tab built over the sample database: its printed pages come first.
  jqRegisterBuildDriver();
  const QString database = Out(QStringLiteral("sample.db"));
  QFile script(QStringLiteral(QUARNEL_SOURCE_DIR "/data/sample/sample_db.sql"));
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  CreateDatabaseFromScript(database, QString::fromUtf8(script.readAll()));
  auto* query = new TQuery(owner.get());
  query->SetName(QStringLiteral("Orders"));
  query->SetDatabaseName(database);
  query->SetSQL(
      QStringLiteral("SELECT status AS s, CAST(strftime('%Y', order_date) AS INTEGER) AS y, "
                     "total AS t FROM orders"));
  auto* orders = new TjqDBDataSet(owner.get());
  orders->SetName(QStringLiteral("OrdersDS"));
  orders->SetDataSet(query);
  auto cross = std::make_unique<TjqCrossView>();
  cross->Name = QStringLiteral("Cross1");
  cross->SetBounds(0, 0, 300, 60);
  cross->DataWidth = 100;
  cross->HeaderWidth = 100;
  cross->Memo.SetText(QStringLiteral("OrdersDS\r\nS+;\r\nY;\r\nT+;"));
  report->Pages->Pages(0)->Add(std::move(cross));
  ASSERT_TRUE(report->PrepareReport());
  const int crossPages = report->PreparedPages->Count();
  ASSERT_GT(crossPages, 0);

  std::vector<std::unique_ptr<TjqView>> first;
  first.push_back(Text(QString(), QStringLiteral("Привет, мир № € ©"), 20, 10, 300, 20));
  // A later memo over an earlier one, one inside the later one, two that only touch.
  first.push_back(Framed(QStringLiteral("under"), 20, 40, 190, 50));
  first.push_back(Framed(QStringLiteral("over"), 110, 60, 200, 60));
  first.push_back(Text(QString(), QStringLiteral("inside"), 130, 70, 60, 20));
  first.push_back(Framed(QStringLiteral("left"), 20, 130, 100, 20));
  first.push_back(Framed(QStringLiteral("right"), 120, 130, 100, 20));
  auto round = std::make_unique<TjqRoundRectView>();
  round->SetBounds(340, 10, 160, 40);
  round->Memo.SetText(QStringLiteral("rounded"));
  first.push_back(std::move(round));
  auto barcode = std::make_unique<TjqBarCodeView>();
  barcode->SetBounds(340, 70, 160, 50);
  barcode->Memo.SetText(QStringLiteral("12345"));
  first.push_back(std::move(barcode));
  auto ellipse = std::make_unique<TjqShapeView>();
  ellipse->SetBounds(520, 10, 60, 40);
  ellipse->Shape = skEllipse;
  ellipse->FillColor = clYellow;
  first.push_back(std::move(ellipse));
  auto rectangle = std::make_unique<TjqShapeView>();
  rectangle->SetBounds(600, 10, 60, 40);
  first.push_back(std::move(rectangle));
  for (quint8 style : {csCross, csCheck}) {
    auto box = std::make_unique<TjqCheckBoxView>();
    box->SetBounds(520 + 30 * style, 70, 16, 16);
    box->Memo.SetText(QStringLiteral("1"));
    box->CheckStyle = style;
    first.push_back(std::move(box));
  }
  first.push_back(Rich(kRichText, 20, 170, 250, 30));
  first.push_back(Ole(300, 170, 60, 40));
  first.push_back(Ole(380, 170, 60, 40));
  first.push_back(Picture(460, 170, 60, 40, 6, 4, clBlue));
  for (int i = 0; i < 2; ++i) {
    auto chart = std::make_unique<TjqChartView>();
    chart->SetBounds(20 + 260 * i, 230, 240, 160);
    chart->ChartKind = quint8(i);
    chart->Memo.SetText(QStringLiteral("Север;Юг;Запад;\r\n3;5;2;"));
    first.push_back(std::move(chart));
  }
  first.push_back(Text(QString(), QStringLiteral("End of page one"), 20, 420, 300, 20));
  AddViews(std::move(first));

  // Then a grid of touching framed memos, and a memo stretched over the right part of nine
  // others.
  std::vector<std::unique_ptr<TjqView>> second;
  const QStringList grid{QStringLiteral("Год"),   QStringLiteral("2023"), QStringLiteral("2024"),
                         QStringLiteral("Итого"), QStringLiteral("17"),   QStringLiteral("23")};
  for (int i = 0; i < grid.size(); ++i)
    second.push_back(Framed(grid[i], 20 + 80 * (i % 3), 10 + 20 * (i / 3), 80, 20));
  for (int i = 0; i < 9; ++i)
    second.push_back(Text(QString(), QStringLiteral("row%1").arg(i + 1), 20, 80 + 60 * i, 190, 40));
  second.push_back(Framed(QStringLiteral("stretched"), 110, 70, 200, 567));
  AddViews(std::move(second));

  // The cross-tab's captions (short ones: narrow cells wrap longer ones in some readers) and
  // the memos' texts.
  const QStringList memoTexts{QStringLiteral("новый"),
                              QStringLiteral("2021"),
                              QStringLiteral("2023"),
                              QStringLiteral("Привет, мир № € ©"),
                              QStringLiteral("under"),
                              QStringLiteral("over"),
                              QStringLiteral("inside"),
                              QStringLiteral("left"),
                              QStringLiteral("right"),
                              QStringLiteral("rounded"),
                              QStringLiteral("End of page one"),
                              QStringLiteral("Год"),
                              QStringLiteral("Итого"),
                              QStringLiteral("2024"),
                              QStringLiteral("row1"),
                              QStringLiteral("row9"),
                              QStringLiteral("stretched")};
  // What each filter carries beyond the memos' texts: the rich text as text, the check marks as
  // characters, and at least so many pictures (the filters that draw objects as pictures: the
  // picture, the barcode, the shapes, the check boxes, the OLE objects and the charts).
  struct Carries {
    const char* filter;
    bool richText;
    QStringList marks;
    int pictures;
    std::optional<TCodePage> codePage = {};  // plain text in this code page, read as it is
  };
  const QStringList x{QStringLiteral("X")};
  const QStringList unicodeMarks{QStringLiteral("\u2717"), QStringLiteral("\u2714")};
  const std::vector<Carries> carries{
      {"text", false, x, 0, TCodePage::Cp1251},
      {"csv", false, x, 0, TCodePage::Cp1251},
      {"html", false, x, 1},
      {"text rtf", false, x, 1},
      {"table rtf", true, {}, 9},
      {"enhanced rtf", true, unicodeMarks, 6},
      {"spreadsheet", false, {}, 9},
      {"late-bound spreadsheet", false, {}, 9},
      // The format holds no pictures.
      {"xml spreadsheet", false, {}, 0},
      {"external-layout spreadsheet", true, {}, 9},
      {"dot matrix", false, x, 0, TCodePage::Cp1251},
  };

  QStringList documents;
  std::vector<const Carries*> rows;
  for (const FilterRow& row : EveryFilter()) {
    SCOPED_TRACE(row.name);
    const QString stem = QStringLiteral("every-") + QString::fromLatin1(row.name).replace(' ', '-');
    std::unique_ptr<TjqExportFilter> filter = row.make();
    // The filters that leave pictures out unless asked write them here.
    if (auto* html = dynamic_cast<TjqHTMExport*>(filter.get())) html->ExportPictures = true;
    if (auto* rtf = dynamic_cast<TjqRTFExport*>(filter.get())) rtf->ExportBitmaps = true;
    // Lines of 5 pixels, so that the cross-tab's rows keep a text line between their frames.
    if (auto* text = dynamic_cast<TjqTextAdvExport*>(filter.get())) text->ScaleHeight = 2;
    try {
      report->ExportTo(filter.get(), Out(stem + u'.' + QLatin1String(row.extension)));
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message().toStdString();
      continue;
    }
    if (row.perPage) {
      // One picture per page, each one a readable image of the page.
      const int pages = crossPages + 2;
      for (int page = 1; page <= pages + 1; ++page) {
        const QString path =
            Out(QStringLiteral("%1_%2.%3").arg(stem).arg(page).arg(QLatin1String(row.extension)));
        if (page > pages) {
          EXPECT_FALSE(QFileInfo::exists(path));
        } else if (path.endsWith(QLatin1String(".tif"))) {
          EXPECT_FALSE(RunProgram(QStringLiteral("tiffinfo"), {path}).isNull())
              << path.toStdString();
        } else {
          QImageReader reader(path);
          EXPECT_FALSE(reader.read().isNull())
              << path.toStdString() << ": " << reader.errorString().toStdString();
        }
      }
      continue;
    }
    const Carries* expectations = nullptr;
    for (const Carries& c : carries)
      if (qstrcmp(c.filter, row.name) == 0) expectations = &c;
    ASSERT_NE(expectations, nullptr) << "no expectations for the filter";
    const QString path = Out(stem + u'.' + QLatin1String(row.extension));
    if (expectations->codePage) {
      // Plain text in the code page its reader is told: every text and mark is there.
      const QString text = DecodeCodePage(*expectations->codePage, FileBytes(path));
      for (const QString& piece : memoTexts + expectations->marks)
        EXPECT_TRUE(text.contains(piece)) << piece.toStdString() << " missing in:\n"
                                          << text.toStdString();
      continue;
    }
    rows.push_back(expectations);
    documents << path;
  }

  const QStringList pdfs = ConvertToPdf(documents);
  ASSERT_EQ(pdfs.size(), documents.size());
  for (qsizetype i = 0; i < documents.size(); ++i) {
    const Carries& c = *rows[size_t(i)];
    SCOPED_TRACE(c.filter);
    const QString text = PdfText(pdfs[i]);
    QStringList expected = memoTexts + c.marks;
    if (c.richText) expected << QStringLiteral("Plain red word");
    for (const QString& piece : expected)
      EXPECT_TRUE(text.contains(piece)) << piece.toStdString() << " missing in:\n"
                                        << text.toStdString();
    EXPECT_GE(PdfPictures(pdfs[i]), c.pictures);
    if (documents[i].endsWith(QLatin1String(".rtf"))) {
      const QString plain =
          Tool(QStringLiteral("unrtf"), {QStringLiteral("--text"), documents[i]}, "unrtf");
      for (const char* piece : {"under", "over", "inside", "End of page one", "row9", "stretched"})
        EXPECT_TRUE(plain.contains(QLatin1String(piece))) << piece << " missing in:\n"
                                                          << plain.toStdString();
    }
  }
}

// Memos that overlap, nest or stretch over others reach every spreadsheet writer and the
// matrix-based filters: nothing is refused, every text the page shows is written. The
// type-library sheet, which lays each page on its own grid, exports each case alone; the
// others export all cases at once.
TEST_F(EveryObjectTest, OverlappingMemosReachEverySpreadsheet) {
  using Memos = std::vector<std::pair<QString, QRect>>;  // in the order the page draws them
  struct Case {
    const char* name;
    std::vector<Memos> pages;
    QStringList shown;
  };
  Memos nine;
  for (int i = 0; i < 9; ++i)
    nine.emplace_back(QStringLiteral("r%1").arg(i + 1), QRect(10, 10 + 60 * i, 150, 40));
  nine.emplace_back(QStringLiteral("long"), QRect(80, 0, 200, 567));
  const std::vector<Case> cases{
      {"a later memo over the top of an earlier one",
       {{{QStringLiteral("first"), QRect(10, 30, 100, 60)},
         {QStringLiteral("second"), QRect(10, 10, 100, 40)}}},
       {QStringLiteral("first"), QStringLiteral("second")}},
      {"a later memo over one that a third splits",
       {{{QStringLiteral("split"), QRect(10, 10, 200, 100)},
         {QStringLiteral("splitter"), QRect(10, 50, 200, 20)},
         {QStringLiteral("cover"), QRect(10, 0, 60, 120)}}},
       {QStringLiteral("split"), QStringLiteral("splitter"), QStringLiteral("cover")}},
      {"a memo inside another",
       {{{QStringLiteral("outer"), QRect(10, 10, 200, 100)},
         {QStringLiteral("inner"), QRect(60, 40, 100, 30)}}},
       {QStringLiteral("outer"), QStringLiteral("inner")}},
      {"page 2: a memo stretched over nine others",
       {{{QStringLiteral("page one"), QRect(10, 10, 100, 20)}}, nine},
       {QStringLiteral("page one"), QStringLiteral("long"), QStringLiteral("r1"),
        QStringLiteral("r9")}},
  };
  const auto exportTo = [&](const char* filterName, const QString& path) {
    for (const FilterRow& row : EveryFilter()) {
      if (qstrcmp(row.name, filterName) != 0) continue;
      std::unique_ptr<TjqExportFilter> filter = row.make();
      try {
        report->ExportTo(filter.get(), path);
      } catch (const Exception& e) {
        ADD_FAILURE() << e.Message().toStdString();
      }
    }
  };
  const auto addPages = [&](const Case& c) {
    for (const Memos& memos : c.pages) {
      std::vector<std::unique_ptr<TjqView>> views;
      for (const auto& [text, r] : memos)
        views.push_back(Framed(text, r.left(), r.top(), r.width(), r.height()));
      AddViews(std::move(views));
    }
  };

  QStringList documents, traces;
  std::vector<QStringList> shown;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    report->PreparedPages->Clear();
    addPages(cases[i]);
    documents << Out(QStringLiteral("overlap-case%1.xlsx").arg(i));
    exportTo("spreadsheet", documents.back());
    traces << QStringLiteral("spreadsheet, %1").arg(QLatin1String(cases[i].name));
    shown.push_back(cases[i].shown);
  }
  report->PreparedPages->Clear();
  QStringList all;
  for (const Case& c : cases) {
    addPages(c);
    all += c.shown;
  }
  const std::vector<std::pair<const char*, const char*>> others{
      {"late-bound spreadsheet", "xlsx"},
      {"xml spreadsheet", "xls"},
      {"external-layout spreadsheet", "xlsx"},
      {"table rtf", "rtf"},
  };
  for (const auto& [name, extension] : others) {
    SCOPED_TRACE(name);
    documents << Out(
        QStringLiteral("overlap-%1.%2")
            .arg(QString::fromLatin1(name).replace(' ', '-'), QLatin1String(extension)));
    exportTo(name, documents.back());
    traces << QLatin1String(name);
    shown.push_back(all);
  }

  const QStringList pdfs = ConvertToPdf(documents);
  ASSERT_EQ(pdfs.size(), documents.size());
  for (qsizetype i = 0; i < pdfs.size(); ++i) {
    SCOPED_TRACE(traces[i].toStdString());
    const QString text = PdfText(pdfs[i]);
    for (const QString& piece : shown[size_t(i)])
      EXPECT_TRUE(text.contains(piece)) << piece.toStdString() << " missing in:\n"
                                        << text.toStdString();
  }
}

}  // namespace
}  // namespace quarnel::test
