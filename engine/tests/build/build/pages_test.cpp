// Page-level building: page numbers in one and two passes, page and band columns, bands that
// do not fit, a memo split over three pages, objects stretched with their band, page breaks
// asked by scripts.
#include <time.h>

#include <QImage>

#include "engine/tests/build/build/build_test_support.h"
#include "engine/views/display_format.h"
#include "platform/graphics/canvas.h"

namespace quarnel::test {
namespace {

class PagesBuild : public BuildTest {
 protected:
  // count rows of 18 pixels (a user data set), a footer with "[PAGE#]/[TOTALPAGES]".
  TjqPage* MakeNumbered(int count) {
    TjqPage* page = AddPage();
    AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 18, QString::number(count));
    AddMemo(page, QStringLiteral("Row"), 20, 100, 200, 18, QStringLiteral("[LINE#]"));
    TjqBandView* footer = AddBand(page, btPageFooter, QStringLiteral("PageFooter1"), 300, 20);
    footer->Flags = bfOnFirstPage | bfOnLastPage;
    AddMemo(page, QStringLiteral("Foot"), 20, 300, 200, 20, QStringLiteral("[PAGE#]/[TOTALPAGES]"));
    return page;
  }
  // A stretched memo "Long" in a breakable one-record data band.
  TjqMemoView* AddStretchedMemo(TjqPage* page) {
    TjqBandView* data =
        AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("1"));
    data->Flags = bfStretched | bfBreaked;
    TjqMemoView* memo = AddMemo(page, QStringLiteral("Long"), 10, 100, 300, 20, QString());
    memo->Flags |= TjqMemoView::flStretched;
    return memo;
  }
  int RowsPerPage(TjqPage* page) const {
    return (page->PageGeometry.PageHeight - 20 - 20 - 20) / 18;
  }
};

TEST_F(PagesBuild, PageNumbersInOneAndTwoPasses) {
  TjqPage* page = MakeNumbered(0);
  const int perPage = RowsPerPage(page);
  page->Objects(0)->FormatStr = QString::number(2 * perPage + 5);
  struct Row {
    const char* name;
    bool twoPasses;
    QStringList footers;
  } rows[] = {
      {"one pass", false, {"1/0", "2/0", "3/0"}},
      {"two passes", true, {"1/3", "2/3", "3/3"}},
      {"one pass after two", false, {"1/0", "2/0", "3/0"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    report->BuildInTwoPasses = row.twoPasses;
    ASSERT_TRUE(report->PrepareReport());
    const std::vector<Printed> items = Decode();
    EXPECT_EQ(Texts(items, QStringLiteral("Foot")), row.footers);
    EXPECT_EQ(Texts(items, QStringLiteral("Row")).size(), 2 * perPage + 5);
    EXPECT_EQ(report->BuildInTwoPasses, row.twoPasses);
  }
}

TEST_F(PagesBuild, ProgressHandlerSeesOneThenThePageNumbers) {
  TjqPage* page = MakeNumbered(0);
  page->Objects(0)->FormatStr = QString::number(2 * RowsPerPage(page) + 1);
  std::vector<int> seen;
  report->OnProgress = [&](int n) { seen.push_back(n); };
  report->ShowProgress = true;
  ASSERT_TRUE(report->PrepareReport());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), 1);
  EXPECT_EQ(seen.back(), 3);
  EXPECT_FALSE(jqProgress()->isVisible());
}

TEST_F(PagesBuild, PageColumnsFillLeftToRight) {
  TjqPage* page = MakeNumbered(0);
  page->ColumnCount = 2;
  page->ColumnGap = 20;
  const int perColumn = RowsPerPage(page);
  page->Objects(0)->FormatStr = QString::number(perColumn + 3);
  const int usable = page->PageGeometry.PageWidth - 40;
  ASSERT_TRUE(report->PrepareReport());
  const std::vector<Printed> rows = Named(Decode(), QStringLiteral("Row"));
  ASSERT_EQ(int(rows.size()), perColumn + 3);
  const int columnWidth = (usable - 20) / 2;
  for (int i = 0; i < int(rows.size()); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].page, 0);
    const int column = i / perColumn;
    EXPECT_EQ(rows[i].left, 20 + column * (columnWidth + 20));
    EXPECT_EQ(rows[i].top, 20 + (i % perColumn) * 18);
  }
}

TEST_F(PagesBuild, BandColumnsPrintRecordsSideBySide) {
  TjqPage* page = AddPage();
  TjqBandView* data =
      AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 18, QStringLiteral("4"));
  data->Columns = 3;
  data->ColumnWidth = 200;
  data->ColumnGap = 20;
  AddMemo(page, QStringLiteral("Row"), 10, 100, 150, 18, QStringLiteral("[LINE#]"));
  AddBand(page, btMasterFooter, QStringLiteral("MasterFooter1"), 200, 10);
  AddMemo(page, QStringLiteral("Foot"), 10, 200, 150, 10, QStringLiteral("end"));
  ASSERT_TRUE(report->PrepareReport());
  const std::vector<Printed> items = Decode();
  const std::vector<Printed> expected{
      {0, "Row", 10, 20, 150, 18, "1"},
      {0, "Row", 230, 20, 150, 18, "2"},
      {0, "Row", 450, 20, 150, 18, "3"},
      {0, "Row", 10, 38, 150, 18, "4"},
      // The band after an unfinished row starts below it, at its left edge.
      {0, "Foot", 10, 56, 150, 10, "end"},
  };
  EXPECT_EQ(items, expected);
}

TEST_F(PagesBuild, FitTestOfBandsAgainstTheRestOfThePage) {
  TjqPage* page = AddPage();
  const int bottomY = page->PageGeometry.PageHeight - 20;
  const int free = bottomY - 20;
  struct Row {
    const char* name;
    int firstHeight;  // fills the page above the tested band
    int testedHeight;
    int expectedPage;
  } rows[] = {
      {"exactly the free space stays", free - 50, 50, 0},
      {"one pixel more moves", free - 50, 51, 1},
      {"ten pixels more moves whole", free - 50, 60, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    report->Pages->Clear();
    page = AddPage();
    AddBand(page, btReportTitle, QStringLiteral("Title"), 0, row.firstHeight);
    AddMemo(page, QStringLiteral("T"), 0, 0, 100, 10, QStringLiteral("t"));
    AddBand(page, btMasterData, QStringLiteral("Data"), row.firstHeight + 10, row.testedHeight,
            QStringLiteral("1"));
    AddMemo(page, QStringLiteral("D"), 0, row.firstHeight + 10, 100, 10, QStringLiteral("d"));
    ASSERT_TRUE(report->PrepareReport());
    const std::vector<Printed> d = Named(Decode(), QStringLiteral("D"));
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].page, row.expectedPage);
    EXPECT_EQ(d[0].top, row.expectedPage == 0 ? 20 + row.firstHeight : 20);
  }
}

TEST_F(PagesBuild, MemoSplitOverThreePages) {
  TjqPage* page = AddPage();
  TjqMemoView* memo = AddStretchedMemo(page);
  const int lineStep = memo->LineSpacing + 13;  // Courier New 10 at 96 dpi: 13 pixels
  const int free = page->PageGeometry.PageHeight - 40;
  const int lines = 2 * (free / lineStep) + 10;
  QStringList text;
  for (int i = 1; i <= lines; ++i) text << QStringLiteral("Строка %1").arg(i);
  memo->Memo.SetText(text.join(QStringLiteral("\r\n")));
  const int pageHeight = page->PageGeometry.PageHeight;

  ASSERT_TRUE(report->PrepareReport());
  const std::vector<Printed> parts = Named(Decode(), QStringLiteral("Long"));
  ASSERT_EQ(parts.size(), 3u);
  QStringList joined;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(parts[i].page, i);
    EXPECT_EQ(parts[i].top, 20);
    EXPECT_EQ(parts[i].left, 10);
    EXPECT_LE(parts[i].top + parts[i].height, pageHeight - 20);
    joined << parts[i].text.split(u'\n');
  }
  EXPECT_EQ(joined, text);
}

// Splitting must cost time in proportion to the lines: three times the lines (and pages) may
// not cost much more than three times the time (it once grew with lines times pages).
TEST_F(PagesBuild, LongMemoSplitsInLinearTime) {
  const auto build = [this](int lines) {
    report->Pages->Clear();
    TjqPage* page = AddPage();
    TjqMemoView* memo = AddStretchedMemo(page);
    QStringList text;
    for (int i = 1; i <= lines; ++i) text << QStringLiteral("Строка %1").arg(i);
    memo->Memo.SetText(text.join(QStringLiteral("\r\n")));
    // The process's processor time, not the clock's: on a busy machine a longer build is
    // more often preempted, which the clock would count as its own.
    const auto cpu = [] {
      timespec t{};
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
      return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    const qint64 start = cpu();
    EXPECT_TRUE(report->PrepareReport());
    return cpu() - start;
  };
  // The best of five runs each, taken in turns, keeps a busy machine from deciding; linear
  // gives about 3x, the old splitting 8x and more. Builds of milliseconds would measure the
  // machine's noise, hence thousands of lines.
  const int n = 10000;
  qint64 small = build(n), large = build(3 * n);
  for (int i = 0; i < 4; ++i) {
    small = std::min(small, build(n));
    large = std::min(large, build(3 * n));
  }
  EXPECT_LE(large, 5 * small) << small << " ns vs " << large << " ns";
}

TEST_F(PagesBuild, TallObjectThatCannotStretchIsPrintedCutOnce) {
  TjqPage* page = AddPage();
  AddBand(page, btPageHeader, QStringLiteral("PageHeader1"), 0, 40)->Flags = bfOnFirstPage;
  AddMemo(page, QStringLiteral("Head"), 0, 0, 100, 20, QStringLiteral("head"));
  const int pageHeight = page->PageGeometry.PageHeight;
  AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, pageHeight, QStringLiteral("2"));
  auto picture = std::make_unique<TjqPictureView>();
  picture->Name = QStringLiteral("Tall");
  picture->SetBounds(10, 100, 300, pageHeight);
  page->Add(std::move(picture));
  ASSERT_TRUE(report->PrepareReport());
  // Each record: the band does not fit below the page header of a new page either, so the
  // picture is cut at the bottom of that page and the build goes on.
  const std::vector<Printed> tall = Named(Decode(), QStringLiteral("Tall"));
  ASSERT_EQ(tall.size(), 2u);
  const int bottomY = pageHeight - 20;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tall[i].page, i + 1);
    EXPECT_EQ(tall[i].top, 20 + 40);
    EXPECT_LE(tall[i].top + tall[i].height, bottomY);
  }
  EXPECT_EQ(report->PreparedPages->Count(), 3);
}

// A stretched object reaches the bottom of its grown band, but one that hangs below its band in
// the design prints whole: the band's height never cuts what the designer shows.
TEST_F(PagesBuild, StretchedObjectsReachTheBandsBottomAndNeverShrink) {
  const QString twoLines = QStringLiteral("первая\r\nвторая");
  struct Row {
    const char* name;
    bool bandStretched;
    int hangHeight;      // the stretched memo "Hang" at the band's top, band 20 high
    QString longText;    // a second memo that may make the band grow
    int expectedHeight;  // of "Hang" as printed; 0 means the band's grown height
  } rows[] = {
      {"hanging 20 below a stretched band", true, 40, QString(), 40},
      {"hanging below a band that is not stretched", false, 40, QString(), 40},
      {"short, in a band grown by another memo", true, 16, twoLines + QStringLiteral("\r\nтретья"),
       0},
      {"hanging, in a band grown past it", true, 30,
       twoLines + QStringLiteral("\r\nтретья\r\nчетвёртая"), 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    report->Pages->Clear();
    TjqPage* page = AddPage();
    TjqBandView* band =
        AddBand(page, btMasterData, QStringLiteral("Data"), 100, 20, QStringLiteral("1"));
    band->Flags = row.bandStretched ? bfStretched : 0;
    TjqMemoView* hang =
        AddMemo(page, QStringLiteral("Hang"), 10, 100, 100, row.hangHeight, QStringLiteral("x"));
    hang->Flags |= TjqMemoView::flStretched;
    hang->FrameTyp = 15;
    AddMemo(page, QStringLiteral("Grow"), 200, 100, 200, 16, row.longText)->Flags |=
        TjqMemoView::flStretched;
    ASSERT_TRUE(report->PrepareReport());
    const std::vector<Printed> items = Decode();
    const std::vector<Printed> printed = Named(items, QStringLiteral("Hang"));
    ASSERT_EQ(printed.size(), 1u);
    const std::vector<Printed> grow = Named(items, QStringLiteral("Grow"));
    ASSERT_EQ(grow.size(), 1u);
    const int expected = row.expectedHeight ? row.expectedHeight : grow[0].height;
    if (row.expectedHeight == 0) {
      EXPECT_GT(expected, row.hangHeight) << "the band did not grow";
    }
    EXPECT_EQ(printed[0].height, expected);
  }
}

// A money total copied into a footer that stretches, reaching eight pixels below it: the page
// shows the same pixels as with a footer that does not stretch, at 100 and 200 per cent, so no
// descender (the comma's tail, the "р") is cut off.
TEST_F(PagesBuild, TotalHangingBelowAStretchedFooterShowsWhole) {
  const struct Look { int fontSize, lineSpacing; } looks[] = {{10, 2}, {12, 2}, {14, 0}};
  for (const Look& look : looks) {
    SCOPED_TRACE(QStringLiteral("%1 pt, line spacing %2")
                     .arg(look.fontSize)
                     .arg(look.lineSpacing)
                     .toStdString());
    std::vector<QImage> shown;
    for (const bool stretched : {false, true}) {
      SCOPED_TRACE(stretched);
      report->Pages->Clear();
      TjqPage* page = AddPage();
      AddBand(page, btMasterData, QStringLiteral("MasterData1"), 40, 18, QStringLiteral("2"));
      AddMemo(page, QStringLiteral("Row"), 20, 40, 100, 18, QStringLiteral("[LINE#]"));
      AddBand(page, btMasterFooter, QStringLiteral("MasterFooter1"), 80, 24)->Flags =
          stretched ? bfStretched : 0;
      TjqMemoView* total =
          AddMemo(page, QStringLiteral("Total"), 20, 88, 200, 24, QStringLiteral("[7128.24]"));
      total->Flags |= TjqMemoView::flStretched;
      total->Font.SetName(QStringLiteral("Arial"));
      total->Font.SetSize(look.fontSize);
      total->LineSpacing = look.lineSpacing;
      total->Format = jqMakeFormat(fcNumber, jqCustomFormatSubtype, 2, ',');
      total->FormatStr = QStringLiteral("#,##0.00 \"руб.\"");
      ASSERT_TRUE(report->PrepareReport());
      ASSERT_EQ(Texts(Decode(), QStringLiteral("Total")),
                QStringList{QStringLiteral("7\u00A0128,24 руб.")});
      TjqEMFPages& pages = *report->PreparedPages;
      pages.Pages(0).Visible = 1;
      for (const int zoom : {1, 2}) {
        const TRect area(0, 0, 794 * zoom, 1123 * zoom);
        QImage image(area.Width(), area.Height(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
          TImageCanvas canvas(&image);
          pages.Draw(0, canvas, area);
        }
        // The total's place on the page: the footer follows two rows of 18 from the top margin.
        shown.push_back(image.copy(QRect(10 * zoom, (20 + 36) * zoom, 240 * zoom, 40 * zoom)));
      }
    }
    ASSERT_EQ(shown.size(), 4u);
    for (int zoom = 0; zoom < 2; ++zoom) {
      SCOPED_TRACE(zoom + 1);
      int ink = 0;
      for (int y = 0; y < shown[zoom].height(); ++y)
        for (int x = 0; x < shown[zoom].width(); ++x) ink += qGray(shown[zoom].pixel(x, y)) < 128;
      EXPECT_GT(ink, 50) << "the crop holds the total";
      EXPECT_TRUE(shown[zoom] == shown[2 + zoom]) << "the stretched footer cuts the total";
    }
  }
}

TEST_F(PagesBuild, NewPageFromTheBandScript) {
  TjqPage* page = AddPage();
  TjqBandView* data =
      AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 18, QStringLiteral("5"));
  data->Script.SetText(QStringLiteral("if [LINE#] = 3 then NewPage"));
  AddMemo(page, QStringLiteral("Row"), 20, 100, 200, 18, QStringLiteral("[LINE#]"));
  ASSERT_TRUE(report->PrepareReport());
  const std::vector<Printed> rows = Named(Decode(), QStringLiteral("Row"));
  ASSERT_EQ(rows.size(), 5u);
  const int pages[] = {0, 0, 1, 1, 1};
  const int tops[] = {20, 38, 20, 38, 56};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].page, pages[i]);
    EXPECT_EQ(rows[i].top, tops[i]);
  }
}

TEST_F(PagesBuild, PrintToPrevPageContinuesTheLastPage) {
  TjqPage* first = AddPage();
  AddBand(first, btMasterData, QStringLiteral("Data1"), 100, 18, QStringLiteral("2"));
  AddMemo(first, QStringLiteral("A"), 20, 100, 200, 18, QStringLiteral("a[LINE#]"));
  TjqPage* second = AddPage();
  second->PrintToPrevPage = true;
  AddBand(second, btMasterData, QStringLiteral("Data2"), 100, 18, QStringLiteral("2"));
  AddMemo(second, QStringLiteral("B"), 20, 100, 200, 18, QStringLiteral("b[LINE#]"));
  ASSERT_TRUE(report->PrepareReport());
  const std::vector<Printed> expected{
      {0, "A", 20, 20, 200, 18, "a1"},
      {0, "A", 20, 38, 200, 18, "a2"},
      {0, "B", 20, 56, 200, 18, "b1"},
      {0, "B", 20, 74, 200, 18, "b2"},
  };
  EXPECT_EQ(Decode(), expected);
  EXPECT_EQ(report->PreparedPages->Count(), 1);
}

TEST_F(PagesBuild, CurYSetByTheScriptSurvivesItsNewPage) {
  TjqPage* page = AddPage();
  TjqBandView* data =
      AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 18, QStringLiteral("3"));
  data->Script.SetText(QStringLiteral("if [LINE#] = 2 then begin NewPage; CurY := 300 end"));
  AddMemo(page, QStringLiteral("Row"), 20, 100, 200, 18, QStringLiteral("[LINE#]"));
  ASSERT_TRUE(report->PrepareReport());
  const std::vector<Printed> expected{
      {0, "Row", 20, 20, 200, 18, "1"},
      {1, "Row", 20, 300, 200, 18, "2"},
      {1, "Row", 20, 318, 200, 18, "3"},
  };
  EXPECT_EQ(Decode(), expected);
}

TEST_F(PagesBuild, HeadersRepeatOnNewPagesAndColumnsHaveTheirBands) {
  TjqPage* page = AddPage();
  page->ColumnCount = 2;
  page->ColumnGap = 10;
  // Rows start below the column header (20) and the master header (15); the column footer (10)
  // keeps its room.
  const int perColumn = (page->PageGeometry.PageHeight - 20 - 55 - 10) / 18;
  AddBand(page, btColumnHeader, QStringLiteral("ColumnHeader1"), 20, 20);
  AddMemo(page, QStringLiteral("ColHead"), 0, 20, 50, 20, QStringLiteral("ch"));
  TjqBandView* header = AddBand(page, btMasterHeader, QStringLiteral("MasterHeader1"), 50, 15);
  header->Flags = bfRepeatHeader;
  AddMemo(page, QStringLiteral("Head"), 0, 50, 50, 15, QStringLiteral("h"));
  AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 18,
          QString::number(2 * perColumn + 1));
  AddMemo(page, QStringLiteral("Row"), 0, 100, 50, 18, QStringLiteral("[LINE#]"));
  AddBand(page, btColumnFooter, QStringLiteral("ColumnFooter1"), 200, 10);
  AddMemo(page, QStringLiteral("ColFoot"), 0, 200, 50, 10, QStringLiteral("cf"));
  ASSERT_TRUE(report->PrepareReport());
  const std::vector<Printed> items = Decode();
  // Two columns fill page 0, the last row goes to page 1 under a repeated header.
  QStringList flow;
  for (const Printed& p : items)
    if (p.name != QStringLiteral("Row"))
      flow << QStringLiteral("%1:%2@%3").arg(p.page).arg(p.name).arg(p.left);
  const std::vector<Printed> rows = Named(items, QStringLiteral("Row"));
  ASSERT_EQ(int(rows.size()), 2 * perColumn + 1);
  EXPECT_EQ(rows.back().page, 1);
  EXPECT_EQ(rows.back().top, 20 + 20 + 15);
  EXPECT_EQ(Texts(items, QStringLiteral("Head")).size(), 3) << flow.join(u' ').toStdString();
  EXPECT_EQ(Texts(items, QStringLiteral("ColHead")).size(), 3) << flow.join(u' ').toStdString();
  EXPECT_EQ(Texts(items, QStringLiteral("ColFoot")).size(), 3) << flow.join(u' ').toStdString();
}

}  // namespace
}  // namespace quarnel::test
