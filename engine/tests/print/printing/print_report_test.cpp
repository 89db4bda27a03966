// Printing prepared pages: page lists, copies and collation, odd/even, one job per paper
// setting, the target rectangle, cancelling and failures. The jobs are read back from the file
// back end's PDFs with pdfinfo and pdftotext.
#include "engine/print/print_report.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/tests/print/printing/printing_support.h"
#include "platform/graphics/canvas.h"
#include "platform/tests/printing/pdf_probe.h"

namespace quarnel {
namespace {

using test::FakePages;

TEST(ParsePageList, ChoosesPagesAsTheRangeTextSays) {
  struct Row {
    const char* name;
    const char* text;
    int pageCount;
    std::vector<int> pages;  // the pages of 1..pageCount chosen
  };
  const Row rows[] = {
      {"empty: every page", "", 4, {1, 2, 3, 4}},
      {"blanks only: every page", "  ", 2, {1, 2}},
      {"range and number", "1-3,5", 6, {1, 2, 3, 5}},
      {"open range runs to the last page", "3-", 5, {3, 4, 5}},
      {"blanks anywhere", " 2 , 4 ", 5, {2, 4}},
      {"a backward range chooses nothing", "5-3", 5, {}},
      {"huge ranges are clamped", "1-999999999", 3, {1, 2, 3}},
      {"numbers beyond the pages", "0,7", 5, {}},
      {"repeated numbers", "2,2,1-2", 3, {1, 2}},
      {"a second dash starts the range again", "1-2-3", 4, {2, 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TjqPageList list = ParsePageList(QString::fromUtf8(row.text), row.pageCount);
    std::vector<int> chosen;
    for (int page = 1; page <= row.pageCount; ++page) {
      if (list.Contains(page)) chosen.push_back(page);
    }
    EXPECT_EQ(chosen, row.pages);
  }
  EXPECT_TRUE(ParsePageList("", 3).Everything());
  EXPECT_FALSE(ParsePageList("5-3", 5).Everything());
  EXPECT_EQ(ParsePageList("1-999999999", 3).Ranges(), (std::vector<std::pair<int, int>>{{1, 3}}));

  struct Bad {
    const char* text;
    const char* message;
  };
  const Bad bad[] = {
      {"abc", "'abc' is not a valid integer value"},
      {"1,,2", "'' is not a valid integer value"},
      {"-2", "'' is not a valid integer value"},
      {"1-x", "'x' is not a valid integer value"},
  };
  for (const Bad& row : bad) {
    SCOPED_TRACE(row.text);
    try {
      ParsePageList(QString::fromUtf8(row.text), 5);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(row.message));
    }
  }
}

TEST(ParsePageList, ExportFiltersRefuseOpenEndsAndRangesThatChooseNothing) {
  EXPECT_EQ(jqExportPageList("2-4,7", 9).Ranges(),
            (std::vector<std::pair<int, int>>{{2, 4}, {7, 7}}));
  EXPECT_EQ(jqExportPageList("1-3-5", 9).Ranges(), (std::vector<std::pair<int, int>>{{3, 5}}));
  EXPECT_TRUE(jqExportPageList(" ", 3).Everything());
  struct Bad {
    const char* text;
    const char* message;
  };
  const Bad bad[] = {
      {"3-", "'' is not a valid integer value"},
      {"x", "'x' is not a valid integer value"},
      {"1,,3", "'' is not a valid integer value"},
      {"4-2", "The page range \"4-2\" selects no page"},
      {"7", "The page range \"7\" selects no page"},
  };
  for (const Bad& row : bad) {
    SCOPED_TRACE(row.text);
    try {
      jqExportPageList(QString::fromUtf8(row.text), 5);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(row.message));
    }
  }
}

TEST(PrintTargetRect, WholeSheetOrPrintableAreaInsideTheMargins) {
  const TjqPageGeometry g{4958, 7017, 757, 1072, 100, 117, 15, 18, 4708, 6700, 719, 1023};
  TjqPrintPageSettings page;
  page.WithinMargins = true;
  EXPECT_EQ(jqPrintTargetRect(page, g), TRect(-100, -117, 4858, 6900));
  page.WithinMargins = false;
  page.Margins = {36, 18, 36, 18};
  // 36 * 4708 / 719 = 235.7 and 18 * 6700 / 1023 = 117.9.
  EXPECT_EQ(jqPrintTargetRect(page, g), TRect(236, 118, 4708 - 236, 6700 - 118));
  page.Margins = {0, 0, 0, 0};
  EXPECT_EQ(jqPrintTargetRect(page, g), TRect(0, 0, 4708, 6700));
}

class PrintTest : public test::PrinterTest {
 protected:
  void SetUp() override {
    if (!test::PopplerAvailable()) GTEST_SKIP() << "pdfinfo and pdftotext are not installed";
    AddStandardPrinters();
    Start();
  }

  // Prints on printer (of the standard two).
  void Print(FakePages& pages, const QString& printer, const QString& range, int copies,
             bool collate, quint8 oddEven = 0) {
    platform.SetPrinterIndex(platform.Printers().indexOf(printer));
    TjqPrintRun run(pages);
    run.Print(range, copies, collate, oddEven);
  }

  std::vector<TFilePrintJobRecord> Finished() const {
    std::vector<TFilePrintJobRecord> jobs;
    for (const TFilePrintJobRecord& job : files.Jobs()) {
      if (job.Finished) jobs.push_back(job);
    }
    return jobs;
  }

  // The pages of the only finished job, as pdftotext reads them.
  QStringList OnlyJobTexts() {
    const std::vector<TFilePrintJobRecord> jobs = Finished();
    if (jobs.size() != 1) {
      ADD_FAILURE() << "finished jobs: " << jobs.size();
      return {};
    }
    const QStringList texts = test::PdfPageTexts(jobs[0].FileName);
    EXPECT_EQ(texts.size(), jobs[0].Pages);
    return texts;
  }
};

QStringList PageTexts(std::initializer_list<int> pages) {
  QStringList texts;
  for (int page : pages) texts.append(QStringLiteral("Page %1").arg(page));
  return texts;
}

TEST_F(PrintTest, RangesChooseThePages) {
  struct Row {
    const char* name;
    const char* range;
    int pages;
    QStringList printed;
  };
  const Row rows[] = {
      {"range and number", "1-3,5", 6, PageTexts({1, 2, 3, 5})},
      {"open range", "3-", 5, PageTexts({3, 4, 5})},
      {"blanks", " 2 , 4 ", 5, PageTexts({2, 4})},
      {"every page", "", 3, PageTexts({1, 2, 3})},
      {"a huge range", "1-999999999", 3, PageTexts({1, 2, 3})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::size_t before = files.Jobs().size();
    FakePages pages(row.pages);
    Print(pages, "Office", QString::fromUtf8(row.range), 1, true);
    ASSERT_EQ(files.Jobs().size(), before + 1);
    const TFilePrintJobRecord& job = files.Jobs().back();
    ASSERT_TRUE(job.Finished);
    EXPECT_EQ(test::PdfPageTexts(job.FileName), row.printed);
  }

  // A backward range prints nothing, not even a blank sheet.
  FakePages pages(5);
  Print(pages, "Office", "5-3", 1, true);
  EXPECT_FALSE(files.Jobs().back().Finished);
  EXPECT_TRUE(files.Jobs().back().Discarded);
}

TEST_F(PrintTest, CopiesAndCollation) {
  struct Row {
    const char* name;
    const char* printer;
    bool collate;
    QStringList printed;
    int deviceCopies;
  };
  const Row rows[] = {
      {"collated", "Plain", true, PageTexts({1, 2, 3, 1, 2, 3}), 1},
      {"collated, although the printer could copy", "Office", true, PageTexts({1, 2, 3, 1, 2, 3}),
       1},
      {"uncollated, the printer cannot copy", "Plain", false, PageTexts({1, 1, 2, 2, 3, 3}), 1},
      {"uncollated, the printer copies", "Office", false, PageTexts({1, 2, 3}), 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakePages pages(3);
    Print(pages, row.printer, QString(), 2, row.collate);
    const TFilePrintJobRecord& job = files.Jobs().back();
    ASSERT_TRUE(job.Finished);
    EXPECT_EQ(test::PdfPageTexts(job.FileName), row.printed);
    EXPECT_EQ(job.Copies, row.deviceCopies);
  }

  // No copies at all means one.
  FakePages pages(2);
  Print(pages, "Plain", QString(), 0, false);
  EXPECT_EQ(test::PdfPageTexts(files.Jobs().back().FileName), PageTexts({1, 2}));
}

TEST_F(PrintTest, OddAndEvenPages) {
  FakePages five(5);
  Print(five, "Office", QString(), 1, true, 1);
  EXPECT_EQ(OnlyJobTexts(), PageTexts({1, 3, 5}));

  FakePages three(3);
  Print(three, "Office", "1-3", 1, true, 2);
  EXPECT_EQ(test::PdfPageTexts(files.Jobs().back().FileName), PageTexts({2}));

  // The even pages of one page are none: no job ends up printed.
  FakePages one(1);
  Print(one, "Office", QString(), 1, true, 2);
  EXPECT_TRUE(files.Jobs().back().Discarded);
}

TEST_F(PrintTest, EveryPaperSettingIsAJobOfItsOwn) {
  FakePages pages(3);
  pages.Landscape(1);
  Print(pages, "Office", QString(), 2, false);
  const std::vector<TFilePrintJobRecord> jobs = Finished();
  ASSERT_EQ(jobs.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const std::vector<test::PdfPage> sheets = test::PdfPages(jobs[i].FileName);
    ASSERT_EQ(sheets.size(), 1u);
    // A4: 595 x 842 points; the second page is turned.
    const bool landscape = i == 1;
    EXPECT_NEAR(sheets[0].Width, landscape ? 842 : 595, 1);
    EXPECT_NEAR(sheets[0].Height, landscape ? 595 : 842, 1);
    EXPECT_EQ(sheets[0].Rotation, 0);
    EXPECT_EQ(test::PdfPageTexts(jobs[i].FileName), PageTexts({i + 1}));
    // The copies survive the paper changes.
    EXPECT_EQ(jobs[i].Copies, 2);
    EXPECT_EQ(jobs[i].Mode.Orientation, landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
  }

  // Pages that share a setting share a job.
  FakePages four(4);
  four.Landscape(2);
  four.Landscape(3);
  const std::size_t before = Finished().size();
  Print(four, "Office", QString(), 1, true);
  const std::vector<TFilePrintJobRecord> after = Finished();
  ASSERT_EQ(after.size(), before + 2);
  EXPECT_EQ(test::PdfPageTexts(after[before].FileName), PageTexts({1, 2}));
  EXPECT_EQ(test::PdfPageTexts(after[before + 1].FileName), PageTexts({3, 4}));
}

TEST_F(PrintTest, ARangeThatStartsOnAnotherPaperLeavesNoEmptyJob) {
  FakePages pages(3);
  pages.Landscape(1);
  Print(pages, "Office", "2", 1, true);
  EXPECT_EQ(OnlyJobTexts(), PageTexts({2}));
  EXPECT_EQ(Finished()[0].Mode.Orientation, DMORIENT_LANDSCAPE);
  EXPECT_TRUE(files.Jobs().front().Discarded);
}

TEST_F(PrintTest, PagesAreDrawnIntoTheirTargetAndReleased) {
  FakePages pages(2);
  pages.pages[1].Settings.WithinMargins = false;
  pages.pages[1].Settings.Margins = {36, 18, 36, 18};
  pages.pages[1].Settings.Bin = DMBIN_UPPER;
  Print(pages, "Office", QString(), 1, true);

  const TjqPageGeometry a4{4958, 7017, 757, 1072, 100, 117, 15, 18, 4708, 6700, 719, 1023};
  EXPECT_EQ(pages.pages[0].Geometry, a4);
  EXPECT_EQ(pages.pages[1].Geometry, a4);
  ASSERT_EQ(pages.draws.size(), 4u);
  EXPECT_EQ(pages.draws[0].Index, 0);
  EXPECT_EQ(pages.draws[0].Rect, TRect(-100, -117, 4858, 6900));
  EXPECT_TRUE(pages.draws[0].Visible);
  EXPECT_EQ(pages.draws[1].Index, 0);
  EXPECT_EQ(pages.draws[1].Rect, TRect());
  EXPECT_FALSE(pages.draws[1].Visible);
  EXPECT_EQ(pages.draws[2].Rect, TRect(236, 118, 4472, 6582));
  EXPECT_FALSE(pages.pages[1].Visible);

  // The second page asked for another bin: a job of its own from that bin.
  const std::vector<TFilePrintJobRecord> jobs = Finished();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].Mode.DefaultSource, DMBIN_AUTO);
  EXPECT_EQ(jobs[1].Mode.DefaultSource, DMBIN_UPPER);
}

TEST_F(PrintTest, TitleAndEvents) {
  FakePages pages(3);
  TjqPrintRun run(pages);
  int reports = 0;
  std::vector<int> printed;
  run.OnPrintReport = [&] {
    ++reports;
    EXPECT_FALSE(platform.Printing());
  };
  run.OnPagePrinted = [&](int pageNo) { printed.push_back(pageNo); };
  run.Print(QString(), 1, true, 0);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(printed, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(files.Jobs().back().Title, "Untitled");

  run.Title = QStringLiteral("Отчет по продажам");
  run.Print(QString(), 1, true, 0);
  EXPECT_EQ(files.Jobs().back().Title, "Отчет по продажам");
}

TEST_F(PrintTest, StopAbortsTheRunningJob) {
  FakePages pages(4);
  TjqPrintRun run(pages);
  int printed = 0;
  run.OnPagePrinted = [&](int) { ++printed; };
  run.StopRequested = [&] { return printed == 2; };
  run.Print(QString(), 1, true, 0);
  EXPECT_EQ(printed, 2);
  EXPECT_FALSE(platform.Printing());
  ASSERT_EQ(files.Jobs().size(), 1u);
  EXPECT_TRUE(files.Jobs()[0].Discarded);
  EXPECT_FALSE(files.Jobs()[0].Finished);
}

TEST_F(PrintTest, NothingHappensWithoutPagesOrWithABadRange) {
  FakePages none(0);
  Print(none, "Office", "1-2", 1, true);
  EXPECT_TRUE(files.Jobs().empty());

  FakePages pages(3);
  EXPECT_THROW(Print(pages, "Office", "1;2", 1, true), EConvertError);
  EXPECT_TRUE(files.Jobs().empty());
  EXPECT_FALSE(platform.Printing());
}

TEST_F(PrintTest, PrinterErrorsReachTheCaller) {
  faulty.JobFails = true;
  FakePages pages(2);
  EXPECT_THROW(Print(pages, "Office", QString(), 1, true), EPrinter);
  EXPECT_FALSE(platform.Printing());

  // A failure in the middle of a run leaves no job running either.
  faulty.JobFails = false;
  FakePages mixed(2);
  mixed.Landscape(1);
  TjqPrintRun run(mixed);
  run.OnPagePrinted = [&](int) { faulty.JobFails = true; };
  EXPECT_THROW(run.Print(QString(), 1, true, 0), EPrinter);
  EXPECT_FALSE(platform.Printing());
}

}  // namespace
}  // namespace quarnel
