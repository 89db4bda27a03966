// One layout for screen, paper and files: the lines a filter receives are the lines the preview
// draws, at the same positions, and the preview's save dialog offers the filters.
#include <QFileInfo>

#include "engine/preview/preview_form.h"
#include "engine/views/display_format.h"
#include "platform/graphics/metafile.h"
#include "report_export/tests/text/text_export_fixture.h"
#include "report_export/text/csv_export.h"
#include "report_export/text/htm_export.h"
#include "report_export/text/rtf_export.h"
#include "tests/common/python3.h"

namespace quarnel::test {
namespace {

// A text export that also keeps each line as it arrived.
class TRecordingTextExport final : public TjqTextExport {
 public:
  struct Received {
    QString text;
    int x, y;
  };
  void OnText(const TRect& drawRect, int x, TjqView* view, int frame, const QString& text,
              int y) override {
    received.push_back({text, x, y});
    TjqTextExport::OnText(drawRect, x, view, frame, text, y);
  }
  std::vector<Received> received;
};

using LayoutAgreementTest = TextExportTest;

TEST_F(LayoutAgreementTest, CollectedLinesAreTheLinesThePreviewDraws) {
  TjqPage* page = AddPage();
  AddBand(page, btReportTitle, QStringLiteral("Title1"), 20, 200);
  const QString words = QStringLiteral(
      "Съешь же ещё этих мягких французских булок, да выпей чаю. The quick brown fox jumps.");
  struct Memo {
    const char* name;
    int left, top, width;
    int alignment;
  };
  const Memo memos[] = {{"Wrapped", 20, 24, 150, jqtaLeft},
                        {"Right", 200, 24, 150, jqtaRight},
                        {"Centred", 380, 24, 150, jqtaCenter},
                        {"Justified", 20, 120, 200, jqtaJustify}};
  for (const Memo& m : memos) {
    TjqMemoView* memoView =
        AddMemo(page, QString::fromLatin1(m.name), m.left, m.top, m.width, 90, words);
    memoView->Alignment = m.alignment;
    memoView->Font.SetName(QStringLiteral("Arial"));
  }
  ASSERT_TRUE(report->PrepareReport());
  ASSERT_EQ(report->PreparedPages->Count(), 1);

  TRecordingTextExport filter;
  filter.ShowDialog = false;
  Export(filter, QStringLiteral("agreement.txt"));

  // The preview's drawing at 1:1, recorded.
  TjqEMFPages& pages = *report->PreparedPages;
  TjqPreparedPageRec& rec = pages.Pages(0);
  rec.Visible = 1;
  TMetafile metafile;
  {
    TMetafileCanvas canvas(metafile);
    pages.Draw(0, canvas, TRect(0, 0, rec.Geometry.PageWidth, rec.Geometry.PageHeight));
  }
  std::vector<TRecordingTextExport::Received> drawn;
  for (const TMetafileTextItem& item : metafile.TextItems())
    if (!item.Text.isEmpty()) drawn.push_back({item.Text, item.Position.x(), item.Position.y()});

  std::vector<TRecordingTextExport::Received> received;
  for (const auto& r : filter.received)
    if (!r.text.isEmpty()) received.push_back(r);
  ASSERT_EQ(received.size(), drawn.size());
  ASSERT_GT(received.size(), 12u);  // every memo wraps
  for (size_t i = 0; i < drawn.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(received[i].text, drawn[i].text);
    EXPECT_EQ(received[i].x, drawn[i].x);
    EXPECT_EQ(received[i].y, drawn[i].y);
  }
}

// A text longer than its box shows only the lines inside the box; the files hold those lines
// and none of the hidden ones, which would otherwise land among the next rows' texts.
TEST_F(LayoutAgreementTest, LinesHiddenBelowTheirBoxStayOutOfEveryFile) {
  const QString sql = QStringLiteral(
      "SELECT customer_id, name, city FROM customers WHERE customer_id <= 5 ORDER BY 1");
  AddQuery(QStringLiteral("Q"), QStringLiteral("DS"), sql);
  TjqPage* page = AddPage();
  AddBand(page, btMasterData, QStringLiteral("Data1"), 60, 18, QStringLiteral("DS"));
  AddMemo(page, QStringLiteral("Id"), 20, 60, 60, 18, QStringLiteral("[Q.customer_id]"));
  AddMemo(page, QStringLiteral("Note"), 140, 60, 200, 18,
          QStringLiteral("Примечание: этот текст длиннее своей рамки, и его хвост скрыт под "
                         "следующей строкой отчёта"));
  AddMemo(page, QStringLiteral("City"), 420, 60, 200, 18, QStringLiteral("[Q.city]"));
  ASSERT_TRUE(report->PrepareReport());
  const QStringList rows = SqliteRows(dbFile, sql);
  ASSERT_EQ(rows.size(), 5);

  TjqTextExport text;
  TjqCSVExport csv;
  TjqHTMExport html;
  const struct {
    TjqExportFilter* filter;
    const char* file;
    const char* rowMark;  // what starts a row of the file
  } filters[] = {{&text, "hidden.txt", "\r\n"},
                 {&csv, "hidden.csv", "\r\n"},
                 {&html, "hidden.htm", "<tr>"}};
  for (const auto& f : filters) {
    SCOPED_TRACE(f.file);
    f.filter->ShowDialog = false;
    const QString file =
        DecodeCodePage(TCodePage::Cp1251, Export(*f.filter, QString::fromLatin1(f.file)));
    EXPECT_FALSE(file.contains(QStringLiteral("скрыт"))) << file.toStdString();
    QStringList shown;
    for (const QString& row : file.split(QString::fromLatin1(f.rowMark)))
      if (row.contains(QStringLiteral("Примечание:"))) shown << row;
    ASSERT_EQ(shown.size(), rows.size()) << file.toStdString();
    for (int i = 0; i < rows.size(); ++i) {
      const QStringList fields = rows[i].split(u'|');
      EXPECT_TRUE(shown[i].contains(fields[0]) && shown[i].contains(fields[2]))
          << shown[i].toStdString();
    }
  }
}

// The lines that go out are those whose rows reach into the box the page clips them to (its top
// to its bottom less one), wherever the vertical alignment puts the text: a bottom-aligned or
// centred text longer than its box hides its first lines above the box, as a top-aligned one
// hides its last lines below. Each memo's lines are "m<memo>l<line>"; a line 15 pixels high.
TEST_F(LayoutAgreementTest, OnlyTheLinesInsideTheBoxGoOutWhateverTheAlignment) {
  const struct Case {
    const char* what;
    int alignment;
    int height;
    std::vector<int> shown;  // the lines the box shows, from 1
  } cases[] = {
      {"top, the third line starts on the box's last row", jqtaLeft, 32, {1, 2, 3}},
      {"top, the third line starts just below the box", jqtaLeft, 31, {1, 2}},
      {"bottom, the fifth line ends on the box's first row", jqtaDown, 32, {5, 6, 7}},
      {"bottom, the fifth line ends just above the box", jqtaDown, 31, {6, 7}},
      {"centre, lines hidden above and below", jqtaMiddle, 40, {3, 4, 5}},
      {"top, every line in the box", jqtaLeft, 120, {1, 2, 3, 4, 5, 6, 7}},
  };
  constexpr int kLines = 7;
  TjqPage* page = AddPage();
  AddBand(page, btReportTitle, QStringLiteral("Title1"), 20, 1000);
  for (int m = 0; m < int(std::size(cases)); ++m) {
    QStringList lines;
    for (int l = 1; l <= kLines; ++l) lines << QStringLiteral("m%1l%2").arg(m).arg(l);
    // Far enough apart that no hidden line of one memo reaches another's.
    TjqMemoView* memo = AddMemo(page, QStringLiteral("Memo%1").arg(m), 20, 150 + 160 * m, 200,
                                cases[m].height, lines.join(QStringLiteral("\r\n")));
    memo->Alignment = cases[m].alignment;
  }
  ASSERT_TRUE(report->PrepareReport());

  TjqTextExport text;
  TjqCSVExport csv;
  TjqHTMExport html;
  TjqRTFExport rtf;
  const struct {
    TjqExportFilter* filter;
    const char* file;
  } filters[] = {
      {&text, "boxed.txt"}, {&csv, "boxed.csv"}, {&html, "boxed.htm"}, {&rtf, "boxed.rtf"}};
  for (const auto& f : filters) {
    SCOPED_TRACE(f.file);
    f.filter->ShowDialog = false;
    const QString file =
        DecodeCodePage(TCodePage::Cp1251, Export(*f.filter, QString::fromLatin1(f.file)));
    for (int m = 0; m < int(std::size(cases)); ++m) {
      SCOPED_TRACE(cases[m].what);
      std::vector<int> found;
      for (int l = 1; l <= kLines; ++l)
        if (file.contains(QStringLiteral("m%1l%2").arg(m).arg(l))) found.push_back(l);
      EXPECT_EQ(found, cases[m].shown);
    }
  }
}

// A framed memo whose text is longer than its box keeps its box closed in the framed text
// export: the frame's top and bottom, which ride on the text's first and last lines, go to the
// first and last lines shown when those are hidden.
TEST_F(LayoutAgreementTest, AFramedTextLongerThanItsBoxKeepsItsBoxClosed) {
  const struct Case {
    const char* what;
    int alignment;
    QStringList shown;
  } cases[] = {
      {"top-aligned, its last lines hidden below", jqtaLeft, {"m0l1", "m0l2", "m0l3"}},
      {"bottom-aligned, its first lines hidden above", jqtaDown, {"m1l3", "m1l4", "m1l5"}},
      {"centred, lines hidden on both sides", jqtaMiddle, {"m2l2", "m2l3", "m2l4"}},
  };
  TjqPage* page = AddPage();
  AddBand(page, btReportTitle, QStringLiteral("Title1"), 20, 800);
  for (int m = 0; m < int(std::size(cases)); ++m) {
    QStringList lines;
    for (int l = 1; l <= 5; ++l) lines << QStringLiteral("m%1l%2").arg(m).arg(l);
    TjqMemoView* memo = AddMemo(page, QStringLiteral("Framed%1").arg(m), 40, 150 + 200 * m, 130, 33,
                                lines.join(QStringLiteral("\r\n")));
    memo->Alignment = cases[m].alignment;
    memo->FrameTyp = frAll;
  }
  ASSERT_TRUE(report->PrepareReport());
  TjqTextExport text;
  text.ShowDialog = false;
  text.ExportFrames = true;
  text.KillEmptyLines = false;  // boxes apart, each with edges of its own
  const QStringList file =
      DecodeCodePage(TCodePage::Cp1251, Export(text, QStringLiteral("framed.txt")))
          .split(QStringLiteral("\r\n"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int first = -1;
    for (int i = 0; i < file.size() && first < 0; ++i)
      if (file[i].contains(c.shown.first())) first = i;
    ASSERT_GT(first, 0) << file.join(u'\n').toStdString();
    // The box: an edge "+---+" above and below, and the shown lines between its sides.
    const QString& top = file[first - 1];
    const qsizetype left = top.indexOf(u'+');
    const qsizetype right = top.indexOf(u'+', left + 1);
    ASSERT_TRUE(left >= 0 && right > left + 1) << file.join(u'\n').toStdString();
    const QString edge = u'+' + QString(right - left - 1, u'-') + u'+';
    EXPECT_EQ(top.mid(left, edge.size()), edge);
    ASSERT_LT(first + c.shown.size(), file.size());
    for (int k = 0; k < c.shown.size(); ++k) {
      const QString& line = file[first + k];
      EXPECT_TRUE(line.contains(c.shown[k])) << line.toStdString();
      EXPECT_TRUE(line.size() > right && line[left] == u'|' && line[right] == u'|')
          << line.toStdString();
    }
    EXPECT_EQ(file[first + c.shown.size()].mid(left, edge.size()), edge)
        << file.join(u'\n').toStdString();
  }
}

TEST_F(LayoutAgreementTest, PreviewSaveDialogOffersTheFiltersAndRunsTheChosenOne) {
  BuildCustomerList(QStringLiteral("SELECT customer_id, name, city FROM customers LIMIT 4"));
  TjqTextExport text;
  TjqHTMExport html;
  TjqCSVExport csv;
  for (TjqTextExport* f :
       {&text, static_cast<TjqTextExport*>(&html), static_cast<TjqTextExport*>(&csv)})
    f->ShowDialog = false;

  jqRegisterPreview();
  report->ModalPreview = false;
  report->ShowPreparedReport();
  TjqPreviewForm* form = nullptr;
  for (int i = 0; i < report->ComponentCount() && !form; ++i)
    form = dynamic_cast<TjqPreviewForm*>(report->Components(i));
  ASSERT_NE(form, nullptr);
  // Filter index 1 is the prepared report itself; the filters follow in registration order.
  const QString target = ScratchFile(QStringLiteral("from_preview"));
  ui.Queue(TUiAnswer::File(target, 4));
  form->SaveBtnClick();
  ASSERT_FALSE(ui.Calls().empty());
  EXPECT_TRUE(ui.Calls().back().File.Filter.contains(QStringLiteral(
      "|Текстовый файл (*.txt)|*.txt|Файл HTML (*.htm)|*.htm|Файл CSV (*.csv)|*.csv")));
  const QByteArray csvBytes = FileBytes(target + QStringLiteral(".csv"));
  EXPECT_EQ(csvBytes.count("\r\n"), 5);
  form->close();
}

// A value formatted by a memo's display format reads the same in the preview (drawn from the
// page's compact records and from the page rebuilt), in the text export and in the HTML and CSV
// files: the separator stored in the format decides, whether the value came as a number or as
// text with either separator.
TEST_F(LayoutAgreementTest, EveryDisplayFormatReadsTheSameOnScreenAndInEveryFile) {
  AddQuery(QStringLiteral("Q"), QStringLiteral("DS"),
           QStringLiteral("SELECT '6156.24' AS point, '6156,24' AS comma, 6156.24 AS real, "
                          "9007199254740993 AS big FROM products LIMIT 3"));
  const QString money = QStringLiteral("#,##0.00 \"руб.\"");
  const struct Row {
    const char* name;
    const char* field;
    qint32 format;
    QString pattern;
    const char* shown;
  } rows[] = {
      {"text with a point, pattern, point", "point", jqMakeFormat(fcNumber, 4, 0, '.'), money,
       "6\u00A0156.24 руб."},
      {"text with a point, pattern, comma", "point", jqMakeFormat(fcNumber, 4, 0, ','), money,
       "6\u00A0156,24 руб."},
      {"text with a comma, pattern, point", "comma", jqMakeFormat(fcNumber, 4, 0, '.'), money,
       "6\u00A0156.24 руб."},
      {"text with a point, no separator stored", "point", jqMakeFormat(fcNumber, 4, 0, 0), money,
       "6\u00A0156,24 руб."},
      {"real, pattern, point", "real", jqMakeFormat(fcNumber, 4, 0, '.'), money,
       "6\u00A0156.24 руб."},
      {"real, fixed, comma", "real", jqMakeFormat(fcNumber, 1, 1, ','), QString(), "6156,2"},
      {"real, thousands, point", "real", jqMakeFormat(fcNumber, 3, 2, '.'), QString(),
       "6\u00A0156.24"},
      {"text with a comma, thousands, comma", "comma", jqMakeFormat(fcNumber, 2, 3, ','),
       QString(), "6\u00A0156,24"},
      {"64-bit, thousands, point", "big", jqMakeFormat(fcNumber, 3, 0, '.'), QString(),
       "9\u00A0007\u00A0199\u00A0254\u00A0740\u00A0993"},
      {"text unformatted", "point", jqMakeFormat(fcText, 0, 2, ','), QString(), "6156.24"},
  };
  TjqPage* page = AddPage();
  AddBand(page, btMasterData, QStringLiteral("Data1"), 20, 18 * int(std::size(rows)),
          QStringLiteral("DS"));
  int top = 20;
  for (const Row& row : rows) {
    TjqMemoView* memo = AddMemo(page, QString::fromLatin1(row.name), 20, top, 400, 18,
                                QStringLiteral("[Q.%1]").arg(QLatin1String(row.field)));
    memo->Format = row.format;
    memo->FormatStr = row.pattern;
    top += 18;
  }
  ASSERT_TRUE(report->PrepareReport());
  const int records = 3;

  // The preview's drawing, recorded.
  TjqEMFPages& pages = *report->PreparedPages;
  ASSERT_EQ(pages.Count(), 1);
  TjqPreparedPageRec& rec = pages.Pages(0);
  rec.Visible = 1;
  TMetafile metafile;
  {
    TMetafileCanvas canvas(metafile);
    pages.Draw(0, canvas, TRect(0, 0, rec.Geometry.PageWidth, rec.Geometry.PageHeight));
  }
  QStringList drawn;
  for (const TMetafileTextItem& item : metafile.TextItems()) drawn << item.Text;
  const std::vector<Printed> rebuilt = Decode();
  TRecordingTextExport lines;
  lines.ShowDialog = false;
  Export(lines, QStringLiteral("formats.txt"));
  QStringList exported;
  for (const auto& r : lines.received) exported << r.text;
  TjqHTMExport html;
  html.ShowDialog = false;
  const QString page1 = QString::fromUtf8(Export(html, QStringLiteral("formats.htm")));
  // The HTML as a browser shows it: character references read, tags gone.
  const Checked browser = RunChecker(
      Python3(),
      {QStringLiteral("-c"),
       QStringLiteral("import html, re, sys\n"
                      "text = open(sys.argv[1], encoding='cp1251').read()\n"
                      "sys.stdout.buffer.write(html.unescape(re.sub('<[^>]*>', '\\n', text))"
                      ".encode('utf-8'))\n"),
       ScratchFile(QStringLiteral("formats.htm"))},
      "python3");
  QStringList htmlTexts;
  for (const QString& text : QString::fromUtf8(browser.out).split(u'\n'))
    if (!text.trimmed().isEmpty()) htmlTexts << text.trimmed();
  ASSERT_FALSE(page1.isEmpty());
  QStringList csv;
  for (const QStringList& fields : ExportedCsvFields(QStringLiteral("formats.csv"))) csv += fields;

  // Each record prints the rows in order, on the page as in every file.
  QStringList expected;
  for (int record = 0; record < records; ++record)
    for (const Row& row : rows) expected << QString::fromUtf8(row.shown);
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(exported, expected);
  EXPECT_EQ(htmlTexts, expected);
  EXPECT_EQ(csv, expected);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Texts(rebuilt, QString::fromLatin1(row.name)),
              QStringList(records, QString::fromUtf8(row.shown)));
  }
}

}  // namespace
}  // namespace quarnel::test
