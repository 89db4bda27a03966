// The design surface: placement of the page, the grid, margins and columns in the back buffer,
// XOR marks that leave no trace, the group handle, and painting every object once.
#include "designer/designer_page.h"

#include <QScrollArea>
#include <QScrollBar>
#include <functional>

#include "designer/designer_page_canvas.h"
#include "designer/tests/designer_test_support.h"

namespace quarnel::test {
namespace {

TColor At(const QImage& image, int x, int y) {
  return QColorToColor(QColor::fromRgb(image.pixel(x, y)));
}

class SurfaceTest : public DesignerTestBase {
 protected:
  SurfaceTest() {
    report.Pages->Add();
    page = report.Pages->Pages(0);
    page->WithinMargins = false;
    form = std::make_unique<TjqDesignerForm>(true);
    form->resize(1000, 700);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    surface = form->Surface;
  }
  ~SurfaceTest() override { form.reset(); }

  // A view that draws nothing, at the given bounds.
  TCountingView* AddView(int x, int y, int w, int h) {
    auto view = std::make_unique<TCountingView>();
    view->SetBounds(x, y, w, h);
    TCountingView* result = view.get();
    page->Add(std::move(view));
    return result;
  }

  const QImage& Paint() {
    surface->DrawPage(10000, nullptr);
    return surface->Image();
  }

  TjqPage* page = nullptr;
  std::unique_ptr<TjqDesignerForm> form;
  TjqDesignerPage* surface = nullptr;
};

TEST_F(SurfaceTest, GridStepsDrawTheirPatterns) {
  struct Row {
    int step;
    std::vector<QPoint> black, white;
  };
  const Row rows[] = {
      {4, {{0, 0}, {4, 0}, {0, 4}, {4, 4}, {8, 8}, {40, 36}}, {{2, 0}, {1, 1}, {6, 6}}},
      {8, {{0, 0}, {8, 0}, {8, 8}, {40, 32}}, {{4, 0}, {0, 4}, {4, 4}}},
      {18, {{18, 18}, {36, 18}, {36, 54}}, {{8, 8}, {4, 0}, {16, 16}, {19, 18}}},
  };
  form->SetGridShow(true);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.step);
    form->SetGridStep(row.step);
    const QImage& image = Paint();
    for (QPoint p : row.black) EXPECT_EQ(At(image, p.x(), p.y()), clBlack) << p.x() << "," << p.y();
    for (QPoint p : row.white) EXPECT_EQ(At(image, p.x(), p.y()), clWhite) << p.x() << "," << p.y();
  }
  form->SetGridShow(false);
  EXPECT_EQ(At(Paint(), 8, 8), clWhite);
}

TEST_F(SurfaceTest, MarginsAndColumns) {
  form->SetGridShow(false);
  page->WithinMargins = true;
  page->PageMargins = {100, 50, 100, 60};
  const int left = page->LeftMargin(), top = page->TopMargin(), right = page->RightMargin();
  page->ColumnWidth = 123;
  const QImage& one = Paint();
  EXPECT_EQ(At(one, left, top + 20), clGray);
  EXPECT_EQ(At(one, left + 20, top), clGray);
  EXPECT_EQ(At(one, right - 1, top + 20), clGray);
  EXPECT_EQ(At(one, left + 20, top + 20), clWhite);
  EXPECT_EQ(page->ColumnWidth, 123) << "one column leaves the width alone";

  page->ColumnCount = 2;
  page->ColumnGap = 20;
  const QImage& two = Paint();
  const int width = (right - left - 20) / 2;
  EXPECT_EQ(page->ColumnWidth, width);
  // The second column's left edge, dotted, runs from the top of the surface.
  const int x = left + width + 20;
  int gray = 0;
  for (int y = 0; y < 10; ++y) gray += At(two, x, y) == clGray ? 1 : 0;
  EXPECT_GE(gray, 3);
  EXPECT_LT(gray, 10) << "the column frame is dotted";
}

TEST_F(SurfaceTest, PagePlacement) {
  const int pw = page->PageGeometry.PageWidth, ph = page->PageGeometry.PageHeight;
  const int client = form->ScrollBox1->viewport()->width();
  ASSERT_GT(client, pw + 40) << "the window is wide enough to place the page";
  const struct {
    int position, left;
  } rows[] = {{3, 10}, {4, client - pw - 11}, {5, (client - pw) / 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.position);
    form->PagePosition = quint8(row.position);
    surface->Layout();
    EXPECT_EQ(surface->Left(), row.left);
    EXPECT_EQ(surface->Top(), 10);
    EXPECT_EQ(surface->Width(), pw);
    EXPECT_EQ(surface->Height(), ph);
  }
  form->UnlimitedHeight = true;
  surface->Layout();
  EXPECT_EQ(surface->Height(), 3 * ph);
  EXPECT_EQ(form->ScrollBox1->widget()->height(), 10 + 3 * ph + 10);
  // A page wider than the window starts at 10 whatever the position says.
  form->resize(pw / 2, 500);
  QTest::qWait(10);
  form->PagePosition = 5;
  surface->Layout();
  EXPECT_EQ(surface->Left(), 10);
}

TEST_F(SurfaceTest, MarksDrawnTwiceLeaveNoTrace) {
  TjqView* memo = AddView(100, 100, 80, 40);
  TjqView* line = AddView(300, 100, 0, 40);
  memo->Selected = 1;
  line->Selected = 1;
  jqSelectedCount = 2;
  surface->Pressed = true;  // paint without marks
  const QImage before = Paint().copy();
  surface->DrawMarks(1);
  const QImage marked = surface->Image().copy();
  EXPECT_NE(marked, before);
  EXPECT_NE(At(marked, 180, 140), At(before, 180, 140)) << "corner mark";
  // A selected object of width 0 has marks only at its top and bottom.
  EXPECT_NE(At(marked, 300, 100), At(before, 300, 100));
  EXPECT_NE(At(marked, 300, 140), At(before, 300, 140));
  surface->DrawMarks(1);
  EXPECT_EQ(surface->Image(), before);
  surface->DrawMarks(2);
  EXPECT_NE(surface->Image(), before);
  surface->DrawMarks(2);
  EXPECT_EQ(surface->Image(), before);
}

TEST_F(SurfaceTest, TealHandleOnTheLowerOfTwoEqualRightEdges) {
  // The page is drawn without grid and marks before the views come: they draw nothing, so
  // what lies under them stays as it was.
  surface->Pressed = true;
  form->SetGridShow(false);
  TjqView* upper = AddView(100, 100, 80, 20);
  TjqView* lower = AddView(140, 200, 40, 20);
  upper->Selected = lower->Selected = 1;
  jqSelectedCount = 2;
  surface->ComputeSelectionBounds();
  EXPECT_EQ(surface->GroupHandleIndex, 1);
  EXPECT_TRUE(jqSelectionBoundsValid);
  EXPECT_EQ(jqDragRect, TRect(100, 100, 180, 220));
  EXPECT_EQ(surface->SelectionTopLeft, TPoint(100, 100));
  const QImage before = Paint().copy();
  surface->DrawMarks(1);
  const QImage& marked = surface->Image();
  // White paper XOR white is black; XOR teal leaves the teal's complement.
  EXPECT_EQ(At(marked, 180, 120), clBlack);
  EXPECT_EQ(At(marked, 180, 220), TColor(RGB(255, 127, 127)));
  EXPECT_EQ(At(before, 180, 220), clWhite);
}

TEST_F(SurfaceTest, EachObjectDrawnOncePerPaint) {
  std::vector<TCountingView*> views;
  for (int i = 0; i < 3; ++i) views.push_back(AddView(50 + i * 100, 50, 60, 60));
  // The third covers the first.
  views[2]->SetBounds(40, 40, 100, 100);
  const auto reset = [&] {
    for (TCountingView* v : views) v->Draws = 0;
  };
  reset();
  Paint();
  for (TCountingView* v : views) EXPECT_EQ(v->Draws, 1);

  reset();
  const TRegion region(TRect(300, 300, 400, 400));
  surface->DrawPage(10000, &region);
  for (TCountingView* v : views) EXPECT_EQ(v->Draws, 0) << "outside the repainted region";

  reset();
  surface->DrawPage(0, nullptr);
  EXPECT_EQ(views[0]->Draws, 1);
  EXPECT_EQ(views[1]->Draws, 0) << "above the limit";
  EXPECT_EQ(views[2]->Draws, 0) << "above the limit";
}

// The surface keeps clip regions, text widths and laid-out glyphs from one redraw to the next:
// after each change, a redraw shows what the first redraw of a new designer window shows.
TEST_F(SurfaceTest, RedrawAfterAChangeShowsWhatANewWindowShows) {
  form->SetGridShow(false);
  auto addMemo = [&](int x, int y, int w, int h, const QString& text) {
    auto memo = std::make_unique<TjqMemoView>();
    memo->SetBounds(x, y, w, h);
    memo->FrameTyp = 15;
    memo->Memo.SetText(text);
    TjqMemoView* result = memo.get();
    page->Add(std::move(memo));
    return result;
  };
  TjqMemoView* a = addMemo(20, 20, 60, 20, QStringLiteral("first text"));
  TjqMemoView* b = addMemo(70, 30, 60, 20, QStringLiteral("second"));
  TjqMemoView* c = addMemo(30, 60, 80, 30, QStringLiteral("третий, длинный текст"));
  auto differing = [](const QImage& x, const QImage& y) {
    if (x.size() != y.size()) return -1;
    int n = 0;
    for (int row = 0; row < x.height(); ++row)
      for (int col = 0; col < x.width(); ++col) n += x.pixel(col, row) != y.pixel(col, row);
    return n;
  };
  const struct {
    const char* name;
    std::function<void()> change;
  } steps[] = {
      {"moved over another", [&] { a->SetBounds(60, 25, 60, 20); }},
      {"new text", [&] { b->Memo.SetText(QStringLiteral("changed")); }},
      {"bold struck-out font", [&] { c->Font.SetStyle(fsBold | fsStrikeOut); }},
      {"bigger font", [&] { c->Font.SetSize(14); }},
      {"another in front", [&] { addMemo(40, 40, 50, 30, QStringLiteral("front")); }},
      {"moved back", [&] { a->SetBounds(20, 20, 60, 20); }},
  };
  Paint();
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    const QImage kept = Paint().copy();
    form.reset();
    form = std::make_unique<TjqDesignerForm>(true);
    form->resize(1000, 700);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    surface = form->Surface;
    EXPECT_EQ(differing(kept, Paint()), 0);
  }
}

// The surface's canvas writes fills, level lines and frames into the back buffer itself: a page
// of bands and overlapping memos in every frame style, some selected, with the grid, margins and
// columns, looks exactly as when the painter draws everything, also when a part is redrawn.
TEST_F(SurfaceTest, DirectPixelsShowWhatThePainterShows) {
  page->WithinMargins = true;
  page->ColumnCount = 2;
  page->ColumnGap = 20;
  for (int b = 0; b < 3; ++b) {
    auto band = std::make_unique<TjqBandView>();
    band->SetBandType(b == 0 ? btPageHeader : btMasterData);
    band->SetBounds(0, 40 + b * 130, 700, 110);
    page->Add(std::move(band));
  }
  std::vector<TjqMemoView*> memos;
  for (int i = 0; i < 60; ++i) {
    // Rows of memos touching the next row's frame, as a dense report has them.
    TjqMemoView* memo = AddMemo(page, QStringLiteral("Memo%1").arg(i + 1), 20 + (i % 10) * 36,
                                45 + (i / 10) * 9, 34, 9);
    memo->FrameTyp = 15;
    memo->Memo.SetText(QStringLiteral("M%1").arg(i + 1));
    memos.push_back(memo);
  }
  for (int style = 0; style <= 5; ++style) {
    for (int width = 1; width <= 3; ++width) {
      TjqMemoView* memo = AddMemo(page, QStringLiteral("Framed%1_%2").arg(style).arg(width),
                                  30 + style * 70 + width * 4, 190 + width * 28, 60, 30);
      memo->FrameTyp = quint16(width == 2 ? 15 : 5 + style % 2 * 5);
      memo->FrameStyle = quint16(style);
      memo->FrameWidth = float(width);
      memo->FrameColor = width == 3 ? clRed : clBlack;
      memo->FillColor = style % 2 ? clYellow : clTransparent;
      memo->Alignment = (style % 3 == 1 ? jqtaCenter : 0) | (width == 3 ? jqtaMiddle : 0);
      memo->Memo.SetText(QStringLiteral("[Field%1]\ntwo lines").arg(style));
      memos.push_back(memo);
    }
  }
  memos[3]->Script.Add(QStringLiteral("Visible := True"));
  memos[14]->Selected = 1;
  memos.back()->Selected = 1;
  jqSelectedCount = 2;
  surface->ComputeSelectionBounds();
  auto& canvas = dynamic_cast<TSurfaceCanvas&>(surface->Canvas());
  const TRegion part(TRect(50, 48, 250, 250));
  const struct {
    const char* name;
    bool grid;
    int step;
    const TRegion* region;
  } rows[] = {
      {"no grid", false, 8, nullptr},
      {"grid of 4", true, 4, nullptr},
      {"grid of 18", true, 18, nullptr},
      {"a part redrawn", true, 8, &part},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    form->SetGridShow(row.grid);
    form->SetGridStep(row.step);
    canvas.DirectPixels = false;
    surface->DrawPage(10000, nullptr);
    surface->DrawPage(10000, row.region);
    const QImage painted = surface->Image().copy();
    canvas.DirectPixels = true;
    surface->DrawPage(10000, nullptr);
    surface->DrawPage(10000, row.region);
    const QImage& direct = surface->Image();
    int differing = 0;
    for (int y = 0; y < direct.height(); ++y)
      for (int x = 0; x < direct.width(); ++x)
        differing += direct.pixel(x, y) != painted.pixel(x, y);
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(SurfaceTest, NormalizeAndXorShapes) {
  TjqMemoView view;
  view.SetBounds(100, 100, -30, -20);
  TjqDesignerPage::NormalizeView(&view);
  EXPECT_EQ(view.Left, 70);
  EXPECT_EQ(view.Top, 80);
  EXPECT_EQ(view.Width, 30);
  EXPECT_EQ(view.Height, 20);
  TRect r(50, 60, 10, 20);
  TjqDesignerPage::NormalizeRect(r);
  EXPECT_EQ(r, TRect(10, 20, 50, 60));

  surface->Pressed = true;
  const QImage before = Paint().copy();
  for (const TRect& shape : {TRect(10, 10, 11, 50), TRect(10, 10, 60, 11), TRect(10, 10, 60, 50)}) {
    surface->XorRect(shape);
    EXPECT_EQ(At(surface->Image(), 10, 10), TColor(RGB(63, 63, 63)));
    surface->XorRect(shape);
    EXPECT_EQ(surface->Image(), before);
  }
  surface->XorLine(TRect(5, 5, 60, 60));
  surface->XorLine(TRect(5, 5, 60, 60));
  surface->DrawLinePreview(TRect(5, 5, 60, 8));
  EXPECT_EQ(At(surface->Image(), 30, 5), clBlack);
  surface->DrawLinePreview(TRect(5, 5, 60, 8));
  EXPECT_EQ(surface->Image(), before);
}

// The largest page the page options take: the buffer holds what is seen of it, and what is
// seen is drawn, wherever the box is scrolled.
TEST_F(SurfaceTest, BufferFollowsTheWindowOnTheLargestPage) {
  page->ChangePaper(jqCustomPaper, jqMaxPaperSide, jqMaxPaperSide, page->PaperBin, 0);
  const int far = jqPaperToPixels(jqMaxPaperSide) - 300;
  TjqMemoView* memo = AddMemo(page, QStringLiteral("FarMemo"), far, far, 120, 40);
  memo->FillColor = clRed;
  form->SwitchPage(0);
  ASSERT_GT(surface->width(), 11000);
  ASSERT_GT(surface->height(), 11000);
  QScrollArea* box = form->ScrollBox1;
  const QSize seen = box->viewport()->size();
  const auto bounded = [&](const QImage& image) {
    // What is seen, a margin of 512 on each side and a step of 256 to round to.
    EXPECT_LE(image.width(), seen.width() + 2 * 512 + 2 * 256);
    EXPECT_LE(image.height(), seen.height() + 2 * 512 + 2 * 256);
    EXPECT_EQ(image.size(), surface->BufferArea().size());
  };
  bounded(surface->Image());
  EXPECT_EQ(surface->BufferArea().topLeft(), QPoint(0, 0));

  box->horizontalScrollBar()->setValue(far - 200);
  box->verticalScrollBar()->setValue(far - 200);
  QApplication::processEvents();
  const QRect area = surface->BufferArea();
  ASSERT_TRUE(area.contains(QRect(far, far, 120, 40))) << area.x() << "," << area.y();
  bounded(surface->Image());
  EXPECT_EQ(At(surface->Image(), far + 60 - area.left(), far + 20 - area.top()), clRed);
  // The paint event puts the buffer where it belongs.
  const QImage shot = surface->grab(QRect(far, far, 120, 40)).toImage();
  EXPECT_EQ(QColorToColor(shot.pixelColor(60, 20)), clRed);

  // Marks drawn twice leave no trace on a buffer away from the page's corner.
  memo->Selected = 1;
  jqSelectedCount = 1;
  surface->DrawPage(10000, nullptr);
  const QImage before = surface->Image().copy();
  surface->DrawMarks(1);
  EXPECT_NE(surface->Image(), before);
  EXPECT_NE(At(surface->Image(), far - area.left(), far - area.top()),
            At(before, far - area.left(), far - area.top()));
  surface->DrawMarks(1);
  EXPECT_EQ(surface->Image(), before);
  // A part repainted draws the same pixels as the whole.
  const TRegion part(TRect(far - 10, far - 10, far + 200, far + 60));
  surface->DrawPage(10000, &part);
  EXPECT_EQ(surface->Image(), before);
}

}  // namespace
}  // namespace quarnel::test
