// The report's print entry points over real prepared pages: jobs per paper setting, the
// progress window or the progress event, hover events switched off, cancelling.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <memory>

#include "engine/build/progress_form.h"
#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stream_utils.h"
#include "engine/preview/preview_form.h"
#include "engine/tests/print/printing/printing_support.h"
#include "engine/views/line_view.h"
#include "engine/views/memo_view.h"
#include "engine/views/standard_views.h"
#include "platform/rtl/streams.h"
#include "platform/tests/printing/pdf_probe.h"

namespace quarnel {
namespace {

class ReportPrintTest : public test::PrinterTest {
 protected:
  void SetUp() override {
    if (!test::PopplerAvailable()) GTEST_SKIP() << "pdfinfo and pdftotext are not installed";
    AddStandardPrinters();
    Start();
    jqRegisterProgressForm();
    engineScope.emplace();
    jqRegisterStandardViews();
    jqRegisterReportModel();
    report = std::make_unique<TjqReport>();
    jqCurReport = report.get();
    report->Pages->Add();
  }
  void TearDown() override {
    report.reset();
    engineScope.reset();
  }

  // Prepared pages saying "Page N"; the pages in landscape are turned.
  void Prepare(int count, std::initializer_list<int> landscape = {}) {
    TjqEMFPages& pages = *report->PreparedPages;
    for (int i = 0; i < count; ++i) {
      pages.Add(*report->Pages->Pages(0));
      auto page = std::make_unique<TjqPage>(9, 0, 0, -1, 0);
      auto memo = std::make_unique<TjqMemoView>();
      memo->Name = QStringLiteral("Memo1");
      memo->SetBounds(100, 100, 300, 40);
      memo->Memo.SetText(QStringLiteral("Page %1").arg(i + 1));
      page->Add(std::move(memo));
      pages.Pages(i).Page = std::move(page);
      pages.SavePage(i);
      pages.Pages(i).Page.reset();
    }
    for (int i : landscape) pages.Pages(i).Orientation = 1;
  }

  std::vector<TFilePrintJobRecord> Finished() const {
    std::vector<TFilePrintJobRecord> jobs;
    for (const TFilePrintJobRecord& job : files.Jobs()) {
      if (job.Finished) jobs.push_back(job);
    }
    return jobs;
  }

  std::optional<TjqEngineScope> engineScope;
  std::unique_ptr<TjqReport> report;
};

TEST_F(ReportPrintTest, PrintsUnderTheProgressWindow) {
  Prepare(3, {1});
  report->Title = QStringLiteral("Итоги");
  int printReport = 0;
  report->OnPrintReport = [&] { ++printReport; };
  report->RunPrint(QString(), 1, true, ppAll);

  EXPECT_EQ(printReport, 1);
  EXPECT_EQ(report->PrintPageRange, QString());
  EXPECT_EQ(report->PrintCopies, 1);
  const std::vector<TFilePrintJobRecord> jobs = Finished();
  ASSERT_EQ(jobs.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(jobs[i].Title, "Итоги");
    EXPECT_EQ(test::PdfPageTexts(jobs[i].FileName),
              QStringList({QStringLiteral("Page %1").arg(i + 1)}));
    const std::vector<test::PdfPage> sheets = test::PdfPages(jobs[i].FileName);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].Width > sheets[0].Height, i == 1);
  }
  TjqProgressForm* form = jqProgress();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption(), "Подготовка отчета - Итоги");
  EXPECT_EQ(form->Label1->text(), "Печатается страница:  3");
  EXPECT_FALSE(form->isVisible());
  // Pages drawn for printing are released afterwards.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(report->PreparedPages->Pages(i).Page, nullptr);
}

TEST_F(ReportPrintTest, ProgressEventInsteadOfTheWindow) {
  Prepare(4);
  std::vector<int> progress;
  bool hoverDuringRun = true;
  report->OnMouseOverObject = [](TjqView*, int&) {};
  report->OnPrintReport = [&] { hoverDuringRun = static_cast<bool>(report->OnMouseOverObject); };
  report->OnProgress = [&](int n) { progress.push_back(n); };
  report->RunPrint(QStringLiteral("2-3"), 2, false, ppAll);

  EXPECT_EQ(progress, (std::vector<int>{2, 3}));
  EXPECT_FALSE(hoverDuringRun);
  EXPECT_TRUE(static_cast<bool>(report->OnMouseOverObject));
  ASSERT_EQ(Finished().size(), 1u);
  EXPECT_EQ(Finished()[0].Copies, 2);
  EXPECT_EQ(test::PdfPageTexts(Finished()[0].FileName), QStringList({"Page 2", "Page 3"}));
  EXPECT_EQ(Finished()[0].Title, "Untitled");
}

TEST_F(ReportPrintTest, StopRequestedAbortsAndEmptyReportsPrintNothing) {
  Prepare(3);
  report->OnProgress = [&](int n) {
    if (n == 2) report->StopRequested = true;
  };
  report->RunPrint(QString(), 1, true, ppAll);
  EXPECT_TRUE(Finished().empty());
  ASSERT_EQ(files.Jobs().size(), 1u);
  EXPECT_TRUE(files.Jobs()[0].Discarded);

  report->PreparedPages->Clear();
  report->RunPrint(QString(), 1, true, ppAll);
  EXPECT_EQ(files.Jobs().size(), 1u);
}

TEST_F(ReportPrintTest, APreviewPanelLendsItsPagesForTheRun) {
  Prepare(2);
  TForm host;
  auto* panel = new TjqPreview(nullptr, &host);
  report->SetPreview(panel);
  report->ShowPreparedReport();
  ASSERT_TRUE(panel->HoldsPages());
  ASSERT_EQ(report->PreparedPages->Count(), 0);

  int pagesDuringRun = -1;
  report->OnPrintReport = [&] { pagesDuringRun = report->PreparedPages->Count(); };
  report->RunPrint(QString(), 1, true, ppAll);
  EXPECT_EQ(pagesDuringRun, 2);
  EXPECT_TRUE(panel->HoldsPages());
  EXPECT_EQ(report->PreparedPages->Count(), 0);
  ASSERT_EQ(Finished().size(), 1u);
  EXPECT_EQ(test::PdfPageTexts(Finished()[0].FileName), QStringList({"Page 1", "Page 2"}));

  // A failing run gives them back as well.
  faulty.JobFails = true;
  EXPECT_THROW(report->RunPrint(QString(), 1, true, ppAll), EPrinter);
  EXPECT_TRUE(panel->HoldsPages());
  EXPECT_EQ(panel->Window()->HeldPages->Count(), 2);
  report->SetPreview(nullptr);
}

// Ink of a rendered sheet: the columns of the dark pixels of each band of rows that holds some.
struct InkBand {
  int Top = 0, Bottom = 0, Left = 0, Right = 0;
};

std::vector<InkBand> InkBands(const QImage& sheet) {
  std::vector<InkBand> bands;
  bool inBand = false;
  for (int y = 0; y < sheet.height(); ++y) {
    int left = -1, right = -1;
    for (int x = 0; x < sheet.width(); ++x) {
      if (qGray(sheet.pixel(x, y)) >= 128) continue;
      if (left < 0) left = x;
      right = x;
    }
    if (left < 0) {
      inBand = false;
      continue;
    }
    if (!inBand) bands.push_back({y, y, left, right});
    inBand = true;
    InkBand& b = bands.back();
    b.Bottom = y;
    b.Left = std::min(b.Left, left);
    b.Right = std::max(b.Right, right);
  }
  return bands;
}

// Lines well inside their memo are printed without a clip of their own; a line longer than its
// memo is still cut at the memo's edge, and both look as the memo's box says.
TEST_F(ReportPrintTest, PrintedLinesStayInsideTheirMemos) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
    GTEST_SKIP() << "pdftoppm is not installed";
  TjqEMFPages& pages = *report->PreparedPages;
  pages.Add(*report->Pages->Pages(0));
  auto page = std::make_unique<TjqPage>(9, 0, 0, -1, 0);
  const struct {
    const char* text;
    int top;
  } memos[] = {{"Итог", 100}, {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 200}};
  for (const auto& m : memos) {
    auto memo = std::make_unique<TjqMemoView>();
    memo->Name = QStringLiteral("Memo%1").arg(m.top);
    memo->SetBounds(100, m.top, 150, 40);
    memo->Flags = 0;  // no wrapping: the long line stays one line
    memo->Memo.SetText(QString::fromUtf8(m.text));
    page->Add(std::move(memo));
  }
  pages.Pages(0).Page = std::move(page);
  pages.SavePage(0);
  pages.Pages(0).Page.reset();
  report->RunPrint(QString(), 1, true, ppAll);
  ASSERT_EQ(Finished().size(), 1u);

  const QString prefix = QDir(test::scratchDir()).filePath(QStringLiteral("sheet"));
  QProcess render;
  render.start(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                QStringLiteral("-singlefile"), Finished()[0].FileName, prefix});
  ASSERT_TRUE(render.waitForFinished(30000));
  const QImage sheet(prefix + QStringLiteral(".png"));
  ASSERT_FALSE(sheet.isNull());
  const std::vector<InkBand> bands = InkBands(sheet);
  ASSERT_EQ(bands.size(), 2u);
  const InkBand& fits = bands[0];
  const InkBand& cut = bands[1];
  // The page is fitted into the printable area: the memos' distance gives the scale.
  const double scale = (cut.Top - fits.Top) / 100.0;
  EXPECT_NEAR(scale, 1.0, 0.1);
  // Both lines start at the memos' left side; the long one reaches the right side and no
  // further (the memo keeps a pixel or two clear of its edge).
  EXPECT_NEAR(cut.Left, fits.Left, 2);
  const int memoRight = fits.Left + int(150 * scale);
  EXPECT_LE(cut.Right, memoRight + 1);
  EXPECT_GE(cut.Right, memoRight - 12);
  EXPECT_LT(fits.Right, memoRight - 60);
}

// The sheets of printed jobs as pdftoppm renders them: per file, one image per page.
std::vector<std::vector<QImage>> Rendered(const QStringList& files, int pages) {
  // One pdftoppm a file for all its pages, the files side by side, as raw pixmaps (packing
  // them would cost more than drawing them).
  std::vector<std::unique_ptr<QProcess>> renders;
  for (qsizetype f = 0; f < files.size(); ++f) {
    renders.push_back(std::make_unique<QProcess>());
    renders.back()->start(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-f"), QStringLiteral("1"),
         QStringLiteral("-l"), QString::number(pages), files[f],
         QDir(test::scratchDir()).filePath(QStringLiteral("rendered%1").arg(f))});
  }
  std::vector<std::vector<QImage>> sheets(static_cast<size_t>(files.size()));
  for (qsizetype f = 0; f < files.size(); ++f) {
    if (!renders[static_cast<size_t>(f)]->waitForFinished(30000)) continue;
    // pdftoppm numbers the pages with as many digits as the document's last page needs.
    for (int page = 1; page <= pages; ++page)
      sheets[static_cast<size_t>(f)].push_back(QImage(QDir(test::scratchDir()).filePath(
          QStringLiteral("rendered%1-%2.ppm").arg(f).arg(page))));
  }
  return sheets;
}

// A built page keeps its memos compact and printing draws them straight from there; the sheets
// must be the ones the page's views, read back one by one, draw. Every look comes with several
// texts, so that what one memo leaves behind would show on the next of its look. The second
// page also holds a line and a memo kept whole, the third objects that need the rebuilt page:
// a memo sized to its text and one aligned to its band.
TEST_F(ReportPrintTest, CompactMemosPrintAsTheirViewsDo) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
    GTEST_SKIP() << "pdftoppm is not installed";
  const struct {
    const char* name;
    std::function<void(TjqMemoView&)> look;
  } looks[] = {
      {"Plain", [](TjqMemoView&) {}},
      {"Right", [](TjqMemoView& m) { m.Alignment = jqtaRight; }},
      {"Centre", [](TjqMemoView& m) { m.Alignment = jqtaCenter | jqtaMiddle; }},
      {"Justified", [](TjqMemoView& m) { m.Alignment = jqtaJustify | jqtaDown; }},
      {"Vertical", [](TjqMemoView& m) { m.Alignment = jqtaVertical | jqtaCenter; }},
      {"NoWrap", [](TjqMemoView& m) { m.Flags = 0; }},
      {"WordBreak", [](TjqMemoView& m) { m.Flags |= TjqMemoView::flWordBreak; }},
      {"Framed",
       [](TjqMemoView& m) {
         m.FrameTyp = frAll;
         m.FrameWidth = 2;
         m.FrameColor = clBlue;
         m.FillColor = clYellow;
       }},
      {"Double",
       [](TjqMemoView& m) {
         m.FrameTyp = frLeft | frTop;
         m.FrameStyle = jqpsDouble;
         m.FrameWidth = 3;
       }},
      {"Dotted",
       [](TjqMemoView& m) {
         m.FrameTyp = frAll;
         m.FrameStyle = jqpsDot;
         m.Flags |= TjqMemoView::flUnderlines;
       }},
      {"Spaced",
       [](TjqMemoView& m) {
         m.CharSpacing = 2;
         m.LineSpacing = 6;
         m.GapX = 5;
       }},
      {"Bold",
       [](TjqMemoView& m) {
         m.Font.SetName(QStringLiteral("Times New Roman"));
         m.Font.SetSize(14);
         m.Font.SetStyle(fsBold | fsItalic);
         m.Font.SetColor(clRed);
       }},
      {"RightToLeft", [](TjqMemoView& m) { m.Flags |= TjqMemoView::flRTLReading; }},
  };
  const char* const texts[] = {
      "Итог",
      "Длинный текст, который не помещается в одну строку и переносится",
      "",
      "две\r\nстроки",
      "WWWWWWWWWWWWWWWWWWWWWWWW",
  };
  TjqEMFPages& pages = *report->PreparedPages;
  TjqScopedValue<quint8> version(jqStreamVersion);
  jqStreamVersion = jqCurrentStreamVersion;
  qint64 plainBytes = 0;
  // The object in prepared form; kept whole, or compact when AppendObject can.
  const auto append = [&](int page, TjqView& view, bool whole = false) {
    TMemoryStream& object = pages.ObjectScratch();
    object.WriteUInt8(view.TypeCode);
    view.PreparedMode = 1;
    view.ExpandedMemo.Assign(view.Memo);
    view.SaveToStream(object);
    view.PreparedMode = 0;
    plainBytes += object.Size();
    TMemoryStream& stream = *pages.Pages(page).Stream;
    stream.Seek(0, soFromEnd);
    if (whole)
      stream.WriteBuffer(object.Memory(), object.Size());
    else
      pages.AppendObject(page, object);
  };
  constexpr int kPages = 3;
  for (int page = 0; page < kPages; ++page) {
    pages.Add(*report->Pages->Pages(0));
    int top = 20;
    for (const auto& look : looks) {
      int left = 20;
      for (const char* text : texts) {
        TjqMemoView memo;
        memo.Name = QString::fromLatin1(look.name);
        memo.SetBounds(left, top, 140, 60);
        look.look(memo);
        memo.Memo.SetText(QString::fromUtf8(text));
        append(page, memo);
        left += 145;
      }
      top += 75;
    }
  }
  qint64 compactBytes = 0;
  for (int i = 0; i < kPages; ++i) compactBytes += pages.Pages(i).Stream->Size();
  EXPECT_LT(compactBytes * 2, plainBytes);  // the memos are kept compact
  TjqLineView line;
  line.Name = QStringLiteral("Line1");
  line.SetBounds(20, 1000, 700, 0);
  append(1, line);
  TjqMemoView whole;
  whole.Name = QStringLiteral("Whole");
  whole.SetBounds(20, 1010, 200, 40);
  whole.FrameTyp = frAll;
  whole.Memo.SetText(QStringLiteral("запись целиком\r\nв две строки"));
  append(1, whole, true);
  TjqMemoView sized;
  sized.Name = QStringLiteral("Sized");
  sized.SetBounds(20, 1010, 100, 20);
  sized.Flags |= TjqMemoView::flAutoWidth;
  sized.Alignment = jqtaRight;
  sized.Memo.SetText(QStringLiteral("по ширине текста"));
  append(2, sized);
  TjqMemoView aligned;
  aligned.Name = QStringLiteral("Aligned");
  aligned.SetBounds(300, 1010, 100, 20);
  aligned.BandAlign = baRight;
  aligned.Memo.SetText(QStringLiteral("справа"));
  append(2, aligned);

  // The old way: every page read back into views before it is drawn.
  for (int i = 0; i < pages.Count(); ++i) pages.RebuildPage(i);
  report->RunPrint(QString(), 1, true, ppAll);
  report->RunPrint(QString(), 1, true, ppAll);
  const std::vector<TFilePrintJobRecord> jobs = Finished();
  ASSERT_EQ(jobs.size(), 2u);
  const std::vector<std::vector<QImage>> sheets =
      Rendered({jobs[0].FileName, jobs[1].FileName}, kPages);
  const std::vector<QImage>& views = sheets[0];
  const std::vector<QImage>& compact = sheets[1];
  ASSERT_EQ(views.size(), std::size_t(kPages));
  ASSERT_EQ(compact.size(), std::size_t(kPages));
  for (int i = 0; i < kPages; ++i) {
    SCOPED_TRACE(i + 1);
    ASSERT_FALSE(views[i].isNull());
    EXPECT_EQ(compact[i], views[i]);
  }
  for (int i = 0; i < pages.Count(); ++i) EXPECT_EQ(pages.Pages(i).Page, nullptr);
}

}  // namespace
}  // namespace quarnel
