// The export matrix's rules over small sets of views: boundary merging and row splitting,
// placement, covering and cutting, frame inheritance, shared styles and page stacking.
#include "report_export/matrix/ie_matrix.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/model/globals.h"
#include "engine/model/scoped_value.h"
#include "engine/views/line_view.h"
#include "engine/views/memo_view.h"
#include "engine/views/standard_views.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/string_room.h"
#include "report_addins/addins_registration.h"
#include "report_addins/shapes/shape_view.h"
#include "report_export/matrix/page_spill.h"
#include "report_export/tests/damaged_bytes.h"

namespace quarnel {

struct TjqIEMatrixProbe {
  static std::vector<TjqIEMPos>& X(TjqIEMatrix& m) { return m.xEdges_; }
  static std::vector<TjqIEMPos>& Y(TjqIEMatrix& m) { return m.yEdges_; }
  // A column boundary without an object, as AddEdge keeps it.
  static void AddX(TjqIEMatrix& m, long double x) { m.AddEdge(m.xEdges_, m.xTop_, m.xHint_, x); }
};

namespace test {
namespace {

class IEMatrixTest : public ::testing::Test {
 protected:
  IEMatrixTest() { jqRegisterStandardViews(); }

  TjqMemoView* Memo(int left, int top, int width, int height, const QString& text = {}) {
    auto memo = std::make_unique<TjqMemoView>();
    memo->SetBounds(left, top, width, height);
    memo->Memo.SetText(text);
    memo->Font.SetName(QStringLiteral("Arial"));
    memo->Font.SetSize(10);
    views.push_back(std::move(memo));
    return static_cast<TjqMemoView*>(views.back().get());
  }

  // A matrix with the XML writer's options, no progress window.
  static std::unique_ptr<TjqIEMatrix> Matrix() {
    auto m = std::make_unique<TjqIEMatrix>();
    m->ShowProgressWindow = false;
    m->EdgeTolerance = 0.5;
    return m;
  }

  static std::vector<long double> Values(const std::vector<TjqIEMPos>& list) {
    std::vector<long double> values;
    for (const TjqIEMPos& pos : list) values.push_back(pos.Value);
    return values;
  }

  // The grid as text: placement indexes row by row, "." for an empty cell.
  static QString Grid(const TjqIEMatrix& m) {
    QStringList rows;
    for (int r = 0; r < m.RowCount(); ++r) {
      QString row;
      for (int c = 0; c < m.ColCount(); ++c) {
        const int p = m.CellAt(c, r);
        row += p < 0 ? QStringLiteral(".") : QString::number(p);
      }
      rows << row;
    }
    return rows.join(QLatin1Char('/'));
  }

  TjqEngineScope engine;
  std::vector<std::unique_ptr<TjqView>> views;
};

TEST_F(IEMatrixTest, BoundariesMergeWithinToleranceAndTallRowsSplit) {
  struct Row {
    const char* name;
    long double tolerance, maxRowHeight;
    std::vector<long double> in, out;
  };
  const std::vector<Row> rows = {
      {"close pair keeps the larger", 0.5, 0, {100, 100.4L}, {100.4L}},
      {"a run collapses into its largest", 0.5, 0, {10, 10.3L, 10.6L}, {10.6L}},
      {"just above the tolerance stays", 0.5, 0, {10, 10.6L}, {10, 10.6L}},
      {"tolerance 0 merges only equal", 0, 0, {10.3L, 10, 10}, {10, 10.3L}},
      {"tall row divided", 0.5, 511.25L, {0, 1200}, {0, 511.25L, 1022.5L, 1200}},
      {"exact multiple leaves no zero row", 0.5, 100, {0, 200}, {0, 100, 200}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto m = Matrix();
    m->EdgeTolerance = row.tolerance;
    m->MaxRowHeight = row.maxRowHeight;
    for (long double v : row.in) m->AddRowEdge(v);
    m->BuildGrid();
    EXPECT_EQ(Values(TjqIEMatrixProbe::Y(*m)), row.out);
    EXPECT_EQ(m->RowCount(), static_cast<int>(row.out.size()));
  }
}

TEST_F(IEMatrixTest, ObjectOnAMergedBoundaryStartsAtTheKeptOne) {
  auto m = Matrix();
  m->AddView(Memo(100, 0, 50, 20, QStringLiteral("a")));
  TjqIEMatrixProbe::AddX(*m, 100.4L);
  TjqIEMatrixProbe::AddX(*m, 0);
  m->BuildGrid();
  EXPECT_EQ(Values(TjqIEMatrixProbe::X(*m)), (std::vector<long double>{0, 100.4L, 150}));
  int col, row, colSpan, rowSpan;
  m->GetPlacement(0, col, row, colSpan, rowSpan);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(colSpan, 1);
  EXPECT_EQ(m->ObjectAt(1, 0)->Text, QStringList{QStringLiteral("a")});
}

TEST_F(IEMatrixTest, ZeroSizesAndNegativeHeights) {
  auto m = Matrix();
  m->AddView(Memo(10, 10, 0, 20, QStringLiteral("thin")));
  auto line = std::make_unique<TjqLineView>();
  line->SetBounds(40, 10, 0, 30);
  line->FrameTyp = 0;
  m->AddView(line.get());
  auto flipped = std::make_unique<TjqLineView>();
  flipped->SetBounds(60, 50, 20, -30);
  m->AddView(flipped.get());
  m->BuildGrid();

  int col, row, colSpan, rowSpan;
  m->GetPlacement(0, col, row, colSpan, rowSpan);
  EXPECT_EQ(colSpan, 0) << "a memo of width 0 covers no cell";
  for (int c = 0; c < m->ColCount(); ++c)
    for (int r = 0; r < m->RowCount(); ++r) EXPECT_NE(m->CellAt(c, r), 0);

  TjqIEMObject* lineObj = m->ObjectByIndex(1);
  EXPECT_FALSE(lineObj->IsText);
  EXPECT_EQ(lineObj->Width, 1);
  ASSERT_TRUE(lineObj->Picture);
  EXPECT_EQ(lineObj->Picture->Width(), 2);
  EXPECT_EQ(lineObj->Picture->Height(), 31);
  EXPECT_EQ(line->Left, 40) << "the view goes back to its place after drawing";

  TjqIEMObject* flippedObj = m->ObjectByIndex(2);
  EXPECT_EQ(flippedObj->Top, 20);
  EXPECT_EQ(flippedObj->Height, 30);
  EXPECT_EQ(m->ObjectByIndex(3), nullptr);
}

TEST_F(IEMatrixTest, LaterMemoCoveringTheLowerHalfWins) {
  auto m = Matrix();
  TjqMemoView* a = Memo(0, 0, 100, 100, QStringLiteral("A"));
  a->FrameTyp = 15;
  m->AddView(a);
  m->AddView(Memo(0, 50, 100, 50, QStringLiteral("B")));
  m->BuildGrid();
  // Boundaries 0, 50, 100 both ways: the upper cell is a piece of A (placement 2), the lower B.
  EXPECT_EQ(Grid(*m), QStringLiteral("2./1./.."));
  TjqIEMObject* piece = m->ObjectAt(0, 0);
  EXPECT_EQ(piece->Text, QStringList{QStringLiteral("A")});
  EXPECT_EQ(piece->CutFrom, m->ObjectByIndex(0));
  EXPECT_TRUE(m->ObjectByIndex(0)->Text.isEmpty());
  EXPECT_EQ(piece->Style->FrameLines, 8 | 4 | 1) << "the bottom line is not A's own side here";
  EXPECT_EQ(m->ObjectAt(0, 1)->Text, QStringList{QStringLiteral("B")});
}

TEST_F(IEMatrixTest, MemoCoveredInItsFirstCellPutsItsTextInTheNextRectangle) {
  auto m = Matrix();
  m->AddView(Memo(0, 0, 100, 100, QStringLiteral("A")));
  m->AddView(Memo(0, 0, 50, 50, QStringLiteral("B")));
  m->BuildGrid();
  EXPECT_EQ(Grid(*m), QStringLiteral("12./32./..."));
  EXPECT_EQ(m->ObjectByIndex(2)->Text, QStringList{QStringLiteral("A")});
  EXPECT_TRUE(m->ObjectByIndex(3)->Text.isEmpty());
  EXPECT_TRUE(m->ObjectByIndex(3)->IsText);
  int col, row, colSpan, rowSpan;
  m->GetPlacement(2, col, row, colSpan, rowSpan);
  EXPECT_EQ(std::vector<int>({col, row, colSpan, rowSpan}), std::vector<int>({1, 0, 1, 2}));
}

// A picture drawn finer than the page (a barcode at three pixels a page pixel across) is cut at
// its own scale: each piece keeps the scale and its part of the picture, and a part that runs
// past the picture's edge is left out rather than filled black.
TEST_F(IEMatrixTest, PiecesOfAFinerPictureAreCutAtItsScale) {
  QImage image(300, 60, QImage::Format_RGB32);
  image.fill(Qt::red);
  for (int y = 0; y < 60; ++y)
    for (int x = 150; x < 300; ++x) image.setPixelColor(x, y, Qt::blue);
  for (const int covered : {50, 0}) {  // the text over the right half, then over the left
    SCOPED_TRACE(covered);
    auto m = Matrix();
    m->AddView(Memo(0, 0, 100, 60));
    TjqIEMObject& picture = *m->ObjectByIndex(0);
    picture.IsText = false;
    picture.Picture = std::make_unique<TBitmap>();
    picture.Picture->SetImage(image);
    picture.PictureScaleX = 3;
    m->AddView(Memo(covered, 0, 50, 60, QStringLiteral("T")));
    m->BuildGrid();
    const std::vector<int> pieces = m->PiecesOf(0);
    ASSERT_EQ(pieces.size(), 1u);
    const TjqIEMObject& piece = *m->ObjectByIndex(pieces[0]);
    ASSERT_TRUE(piece.Picture);
    EXPECT_EQ(piece.PictureScaleX, 3);
    EXPECT_EQ(piece.PictureScaleY, 1);
    const QImage shown = piece.Picture->Image();
    EXPECT_EQ(shown.height(), 60);
    if (covered == 50) {
      // The page's one pixel more past the piece, as every picture piece has.
      EXPECT_EQ(shown.width(), 153);
      EXPECT_EQ(shown.pixelColor(149, 30), QColor(Qt::red));
      EXPECT_EQ(shown.pixelColor(152, 30), QColor(Qt::blue));
    } else {
      EXPECT_EQ(shown.width(), 150);
      EXPECT_EQ(shown.pixelColor(0, 30), QColor(Qt::blue));
      EXPECT_EQ(shown.pixelColor(149, 59), QColor(Qt::blue));
    }
  }
}

// Prices beside a note that a stretch made taller than the row: the note, handed over last and
// without fill, lets the page show them, so they keep their cells and the note is cut around
// them; a filled note hides them on the page as in the grid.
TEST_F(IEMatrixTest, TextInsideALaterUnfilledTextKeepsItsCells) {
  struct Row {
    const char* name;
    TColor noteFill;
    bool background;
    bool pricesShown;
  };
  const Row rows[] = {
      {"unfilled note", clTransparent, false, true},
      {"unfilled note over the table RTF's background", clTransparent, true, true},
      {"yellow note", clYellow, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto m = Matrix();
    m->AddBackground = row.background;
    m->AddView(Memo(0, 0, 300, 20, QStringLiteral("Статья 1")));
    m->AddView(Memo(220, 24, 80, 18, QStringLiteral("1 200,00")));
    m->AddView(Memo(220, 44, 80, 18, QStringLiteral("990,00")));
    TjqMemoView* note = Memo(0, 24, 300, 400, QStringLiteral("Длинное примечание\r\nк статье"));
    note->Flags |= TjqMemoView::flStretched;
    note->FillColor = row.noteFill;
    m->AddView(note);
    m->BuildGrid();
    QStringList texts;
    for (int r = 0; r < m->RowCount(); ++r)
      for (int c = 0; c < m->ColCount(); ++c) {
        const int p = m->CellAt(c, r);
        TjqIEMObject* o = m->ObjectByIndex(p);
        int col, rw, cs, rs;
        if (p >= 0) m->GetPlacement(p, col, rw, cs, rs);
        if (o && col == c && rw == r && !o->Text.isEmpty()) texts << o->Text.join(u' ');
      }
    const QStringList shown = row.pricesShown
                                  ? QStringList{QStringLiteral("Статья 1"),
                                                QStringLiteral("Длинное примечание к статье"),
                                                QStringLiteral("1 200,00"), QStringLiteral("990,00")}
                                  : QStringList{QStringLiteral("Статья 1"),
                                                QStringLiteral("Длинное примечание к статье")};
    EXPECT_EQ(texts, shown);
  }
}

// A row inside an unfilled frame handed over before it: the page draws the row's objects over
// the frame, so each keeps its cells, those that show something of their own (a picture with
// see-through edges, a small unfilled ellipse) as well as a text, and the frame is cut around
// them. Handed over after the row, the frame takes only the cells the row leaves free.
TEST_F(IEMatrixTest, SeeThroughObjectsInsideAnUnfilledFrameKeepTheirCells) {
  jqRegisterAddIns();
  struct Unregister {
    ~Unregister() { jqUnRegisterAddIns(); }
  } unregister;
  // Drawn as an export draws them, not as the designer does.
  const TjqScopedValue<quint8> exporting(jqDocMode, 1);
  for (const bool frameFirst : {true, false}) {
    SCOPED_TRACE(frameFirst ? "frame first" : "frame last");
    auto m = Matrix();
    auto frame = std::make_unique<TjqShapeView>();
    frame->SetBounds(10, 0, 360, 88);
    auto mark = std::make_unique<TjqShapeView>();
    mark->SetBounds(300, 20, 40, 40);
    mark->Shape = skEllipse;
    if (frameFirst) m->AddView(frame.get());
    m->AddView(Memo(20, 30, 200, 20, QStringLiteral("Товар 1")));
    m->AddView(mark.get());
    if (!frameFirst) m->AddView(frame.get());
    m->BuildGrid();
    const int framePlacement = frameFirst ? 0 : 2, markPlacement = frameFirst ? 2 : 1;
    ASSERT_TRUE(m->ObjectByIndex(framePlacement)->SeeThrough);
    ASSERT_TRUE(m->ObjectByIndex(markPlacement)->SeeThrough);
    // Every object's own rectangle holds it or its pieces; the mark's picture stays whole.
    const std::vector<int> markPieces = m->PiecesOf(markPlacement);
    ASSERT_EQ(markPieces.size(), 1u) << Grid(*m).toStdString();
    EXPECT_EQ(markPieces[0], markPlacement) << Grid(*m).toStdString();
    ASSERT_TRUE(m->ObjectByIndex(markPlacement)->Picture);
    int col, row, colSpan, rowSpan;
    m->GetPlacement(markPlacement, col, row, colSpan, rowSpan);
    for (int r = row; r < row + rowSpan; ++r)
      for (int c = col; c < col + colSpan; ++c) EXPECT_EQ(m->CellAt(c, r), markPlacement);
    bool textShown = false;
    for (int r = 0; r < m->RowCount(); ++r)
      for (int c = 0; c < m->ColCount(); ++c)
        if (const TjqIEMObject* o = m->ObjectAt(c, r); o && o->Text.join(u' ') == u"Товар 1")
          textShown = true;
    EXPECT_TRUE(textShown) << Grid(*m).toStdString();
    // The frame's lines still reach the sheet in its pieces.
    EXPECT_GT(m->PiecesOf(framePlacement).size(), 1u) << Grid(*m).toStdString();
  }
}

TEST_F(IEMatrixTest, StylesAreSharedAndTransparentFillsInherit) {
  auto m = Matrix();
  TjqMemoView* yellow = Memo(0, 0, 100, 40, QStringLiteral("y"));
  yellow->FillColor = clYellow;
  yellow->Font.SetCharset(204);
  m->AddView(yellow);
  TjqMemoView* same = Memo(0, 100, 100, 40, QStringLiteral("s"));
  same->FillColor = clYellow;
  same->Font.SetCharset(0);
  m->AddView(same);
  m->AddView(Memo(50, 10, 30, 10, QStringLiteral("on yellow")));  // transparent
  m->AddView(Memo(200, 0, 30, 10, QStringLiteral("on nothing")));
  EXPECT_EQ(m->ObjectByIndex(0)->StyleIndex, m->ObjectByIndex(1)->StyleIndex)
      << "the character set is not compared";
  m->BuildGrid();
  EXPECT_EQ(m->ObjectByIndex(2)->Style->FillColor, clYellow);
  EXPECT_EQ(m->ObjectByIndex(3)->Style->FillColor, clTransparent);

  auto withBackground = Matrix();
  withBackground->AddBackground = true;
  withBackground->AddView(Memo(10, 10, 30, 10, QStringLiteral("t")));
  withBackground->BuildGrid();
  EXPECT_TRUE(withBackground->ObjectByIndex(0)->Text.isEmpty());
  EXPECT_EQ(withBackground->ObjectByIndex(1)->Style->FillColor, clWhite);
  EXPECT_EQ(withBackground->CellAt(1, 1), 1);
  EXPECT_EQ(withBackground->ObjectAt(0, 0)->CutFrom, withBackground->ObjectByIndex(0))
      << "the background lies under everything and is cut around the memo";
}

// Memos of one look share a style and a memo of another look gets its own, whichever field of
// the look differs and whatever memo came just before.
TEST_F(IEMatrixTest, EachMemoTakesTheStyleOfItsOwnLook) {
  const struct {
    const char* name;
    std::function<void(TjqMemoView&)> change;
    std::function<bool(const TjqIEMStyle&)> shows;
  } changes[] = {
      {"font face", [](TjqMemoView& v) { v.Font.SetName(QStringLiteral("Times New Roman")); },
       [](const TjqIEMStyle& s) { return s.Font.Name() == u"Times New Roman"; }},
      {"font size", [](TjqMemoView& v) { v.Font.SetSize(14); },
       [](const TjqIEMStyle& s) { return s.Font.Size() == 14; }},
      {"bold", [](TjqMemoView& v) { v.Font.SetStyle(fsBold); },
       [](const TjqIEMStyle& s) { return s.Font.Style() == fsBold; }},
      {"font colour", [](TjqMemoView& v) { v.Font.SetColor(clRed); },
       [](const TjqIEMStyle& s) { return s.Font.Color() == clRed; }},
      {"alignment", [](TjqMemoView& v) { v.Alignment = 1; },
       [](const TjqIEMStyle& s) { return s.Alignment == 1; }},
      {"frame lines", [](TjqMemoView& v) { v.FrameTyp = 15; },
       [](const TjqIEMStyle& s) { return s.FrameLines == 15; }},
      {"frame width", [](TjqMemoView& v) { v.FrameWidth = 2.5f; },
       [](const TjqIEMStyle& s) { return s.FrameWidth == 2.5f; }},
      {"frame colour", [](TjqMemoView& v) { v.FrameColor = clBlue; },
       [](const TjqIEMStyle& s) { return s.FrameColor == clBlue; }},
      {"frame style", [](TjqMemoView& v) { v.FrameStyle = 2; },
       [](const TjqIEMStyle& s) { return s.FrameStyle == 2; }},
      {"fill", [](TjqMemoView& v) { v.FillColor = clYellow; },
       [](const TjqIEMStyle& s) { return s.FillColor == clYellow; }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    auto m = Matrix();
    // Plain, changed, plain, changed, changed: runs of one look and looks that alternate.
    for (int i = 0; i < 5; ++i) {
      TjqMemoView* memo = Memo(0, 20 * i, 100, 20, QStringLiteral("m%1").arg(i));
      if (i % 2 == 1 || i == 4) c.change(*memo);
      m->AddView(memo);
    }
    ASSERT_EQ(m->PlacementCount(), 5);
    const auto style = [&](int i) { return m->ObjectByIndex(i)->StyleIndex; };
    EXPECT_NE(style(0), style(1));
    EXPECT_EQ(style(0), style(2));
    EXPECT_EQ(style(1), style(3));
    EXPECT_EQ(style(3), style(4));
    EXPECT_EQ(m->StyleCount(), 2);
    EXPECT_FALSE(c.shows(*m->ObjectByIndex(0)->Style));
    EXPECT_TRUE(c.shows(*m->ObjectByIndex(1)->Style));
    EXPECT_EQ(m->ObjectByIndex(4)->Style, m->StyleAt(style(4)));
  }
}

// The objects' edges come in any order: the boundaries and every object's cells are those of
// the objects in reading order.
TEST_F(IEMatrixTest, ObjectsInAnyOrderLayTheSameGrid) {
  struct Box {
    int left, top, width, height;
  };
  // Side by side, none over another: rows whose memos differ in height, a memo over several
  // rows, memos whose edges lie among those of memos before.
  const std::vector<Box> boxes = {{0, 0, 40, 20},   {40, 0, 60, 30},  {100, 0, 30, 20},
                                  {0, 30, 40, 20},  {40, 30, 90, 40}, {130, 10, 20, 60},
                                  {0, 50, 40, 20},  {0, 70, 130, 15}, {130, 70, 20, 15}};
  struct Laid {
    std::vector<long double> columns, rows;
    std::map<QString, std::array<int, 4>> cells;
  };
  const auto lay = [&](const std::vector<size_t>& order) {
    auto m = Matrix();
    for (size_t i : order) {
      const Box& b = boxes[i];
      m->AddView(Memo(b.left, b.top, b.width, b.height, QStringLiteral("b%1").arg(i)));
    }
    m->BuildGrid();
    Laid laid{Values(TjqIEMatrixProbe::X(*m)), Values(TjqIEMatrixProbe::Y(*m)), {}};
    for (int p = 0; p < m->PlacementCount(); ++p) {
      std::array<int, 4> at{};
      m->GetPlacement(p, at[0], at[1], at[2], at[3]);
      laid.cells[m->ObjectByIndex(p)->Text.join(u' ')] = at;
    }
    return laid;
  };
  std::vector<size_t> forward(boxes.size());
  for (size_t i = 0; i < boxes.size(); ++i) forward[i] = i;
  const Laid expected = lay(forward);
  ASSERT_EQ(expected.rows.size(), 7u);
  ASSERT_TRUE(std::is_sorted(expected.rows.begin(), expected.rows.end()));
  std::vector<size_t> reverse(forward.rbegin(), forward.rend());
  std::vector<size_t> interleaved;
  for (size_t i = 1; i < boxes.size(); i += 2) interleaved.push_back(i);
  for (size_t i = 0; i < boxes.size(); i += 2) interleaved.push_back(i);
  for (const auto& order : {reverse, interleaved}) {
    const Laid laid = lay(order);
    EXPECT_EQ(laid.columns, expected.columns);
    EXPECT_EQ(laid.rows, expected.rows);
    EXPECT_EQ(laid.cells, expected.cells);
  }
}

TEST_F(IEMatrixTest, PagesStackBelowTheLowestBottom) {
  auto m = Matrix();
  m->AddView(Memo(0, 20, 50, 80));
  m->EndPage();
  m->AddView(Memo(0, 10, 50, 20));
  m->EndPage();
  m->EndPage();  // a page without objects
  EXPECT_EQ(m->ObjectByIndex(1)->Top, 110);
  ASSERT_EQ(m->PageEndCount(), 3);
  EXPECT_EQ(m->PageEndAt(0), 100);
  EXPECT_EQ(m->PageEndAt(1), 130);
  EXPECT_EQ(m->PageEndAt(2), 130);
  EXPECT_EQ(m->PageEndAt(3), 0);
  m->BuildGrid();
  EXPECT_EQ(m->CellAt(-1, 0), -1);
  EXPECT_EQ(m->CellAt(0, m->RowCount()), -1);
  EXPECT_EQ(m->ObjectAt(99, 0), nullptr);
}

// A matrix laid in the room of one laid before, or cleared and laid again, lays a page as a new
// matrix does: cuts, inherited fills, the bare rectangles' styles, the background's size and the
// objects' places owe nothing to the page before.
TEST_F(IEMatrixTest, AMatrixLaidInTheRoomOfAnotherLaysAsANewOne) {
  const auto lay = [this](TjqIEMatrix& m, int shift) {
    m.AddBackground = true;
    TjqMemoView* framed = Memo(0, shift, 100, 100, QStringLiteral("A"));
    framed->FrameTyp = 15;
    m.AddView(framed);
    m.AddView(Memo(0, shift + 50, 100, 50, QStringLiteral("B")));
    TjqMemoView* yellow = Memo(120, shift, 80, 40, QStringLiteral("y"));
    yellow->FillColor = clYellow;
    m.AddView(yellow);
    m.AddView(Memo(130, shift + 10, 30, 10, QStringLiteral("on yellow")));
    auto line = std::make_unique<TjqLineView>();
    line->SetBounds(210, shift, 0, 60);
    m.AddView(line.get());
    m.AddRect(0, shift + 120, 60, 20, true);
    m.AddRect(70, shift + 120, 60, 20);
    m.BuildGrid();
  };
  const auto describe = [](const TjqIEMatrix& m) {
    QStringList parts{Grid(m)};
    for (int i = 0; i < m.ColCount(); ++i) parts << QString::number(double(m.XEdgeAt(i)));
    for (int i = 0; i < m.RowCount(); ++i) parts << QString::number(double(m.YEdgeAt(i)));
    for (int p = 0; p < m.PlacementCount(); ++p) {
      const TjqIEMObject& o = *m.ObjectByIndex(p);
      int col, row, colSpan, rowSpan;
      m.GetPlacement(p, col, row, colSpan, rowSpan);
      int cutFrom = -1;
      for (int q = 0; q < m.PlacementCount(); ++q)
        if (m.ObjectByIndex(q) == o.CutFrom) cutFrom = q;
      parts << QStringLiteral("%1:%2,%3,%4,%5 %6 %7 %8 %9 %10 %11 %12")
                   .arg(p)
                   .arg(col)
                   .arg(row)
                   .arg(colSpan)
                   .arg(rowSpan)
                   .arg(o.Text.join(QLatin1Char('|')))
                   .arg(o.StyleIndex)
                   .arg(o.Style->FillColor)
                   .arg(o.Style->FrameLines)
                   .arg(cutFrom)
                   .arg(double(o.Top))
                   .arg(o.Picture ? o.Picture->Height() : -1);
    }
    parts << QString::number(m.StyleCount());
    return parts.join(QLatin1Char('\n'));
  };
  auto fresh = Matrix();
  lay(*fresh, 0);
  const QString expected = describe(*fresh);

  // The page before reaches further down and brings more styles.
  auto before = Matrix();
  lay(*before, 400);
  TjqMemoView* blue = Memo(0, 700, 50, 10, QStringLiteral("blue"));
  blue->FillColor = clBlue;
  before->AddView(blue);
  before->BuildGrid();
  auto next = Matrix();
  next->TakeRoom(*before);
  EXPECT_EQ(before->PlacementCount(), 0);
  lay(*next, 0);
  EXPECT_EQ(describe(*next), expected);

  next->Clear();
  lay(*next, 0);
  EXPECT_EQ(describe(*next), expected);
}

// A text copied into a room is the text, null or not, and leaves every other string alone: a
// room shared with another string is never written through, and an own room large enough is
// written in place (what lets the engine read the next value into its own room).
TEST(CopyIntoTest, ACopiedTextIsTheTextAndLeavesEveryOtherStringAlone) {
  const QString longText = QStringLiteral("Сумма по всем статьям, руб.");
  const QString texts[] = {QString(), QStringLiteral(""), QStringLiteral("ab"), longText};
  enum Room { Null, Small, Large, Shared };
  for (const Room kind : {Null, Small, Large, Shared}) {
    for (const QString& text : texts) {
      SCOPED_TRACE(QStringLiteral("room %1, text \"%2\"").arg(int(kind)).arg(text).toStdString());
      QString room;
      if (kind == Small) room = QStringLiteral("x");
      if (kind == Large || kind == Shared) room = longText + longText;
      room.detach();
      const QString other = kind == Shared ? room : QString();
      const QString otherBefore = QString(other.constData(), other.size());
      const QString source = text;
      const char16_t* const roomData = reinterpret_cast<const char16_t*>(room.constData());
      jqCopyInto(room, source);
      EXPECT_EQ(room, text);
      EXPECT_EQ(room.isNull(), text.isNull());
      EXPECT_EQ(source, text);
      EXPECT_EQ(other, otherBefore);
      if (!text.isNull()) EXPECT_NE(room.constData(), source.constData());
      if (kind == Large && !text.isNull())
        EXPECT_EQ(reinterpret_cast<const char16_t*>(room.constData()), roomData);
    }
  }
}

// A page kept on disk reads back as it was laid, the part above the rows written before cut
// off; a record cut short or a count beyond its records is refused with the read-back error,
// never a hang over billions of empty objects.
TEST(PageSpillTest, APageReadsBackAsLaidAndADamagedOneIsRefused) {
  TjqIEMStyle style;
  style.Font.SetName(QStringLiteral("Arial"));
  style.Alignment = 2;
  style.FillColor = clYellow;
  TjqIEMStyle bold;
  bold.Font.SetName(QStringLiteral("Times New Roman"));
  bold.Font.SetStyle(fsBold);
  bold.FrameLines = 15;
  TjqIEMatrix laid;
  // A style of its own for the second object, the first's again for the third.
  laid.AddObject(10, 100, 50, 20, bold, {}, true);
  laid.AddObject(10, 100, 50, 20, style, {QStringLiteral("one")}, true);
  laid.AddObject(60, 90, 40, 30, bold, {QStringLiteral("two"), QStringLiteral("lines")}, true);
  QByteArray bytes;
  {
    TjqSpillWriter out(bytes);
    jqSpillPage(out, laid);
  }

  TjqSpillReader in(bytes);
  TjqIEMatrix page;
  // A style the page has already is found, not added again.
  page.StyleOf(style);
  jqUnspillPage(in, page, 95.0L);
  ASSERT_EQ(page.PlacementCount(), 3);
  ASSERT_EQ(page.StyleCount(), 2);
  EXPECT_EQ(page.ObjectByIndex(0)->StyleIndex, 1);
  EXPECT_TRUE(page.ObjectByIndex(0)->Style->SameAs(bold));
  const TjqIEMObject& one = *page.ObjectByIndex(1);
  EXPECT_EQ(double(one.Left), 10);
  EXPECT_EQ(double(one.Top), 100);
  EXPECT_EQ(double(one.Width), 50);
  EXPECT_EQ(double(one.Height), 20);
  EXPECT_EQ(one.Text, QStringList{QStringLiteral("one")});
  EXPECT_EQ(one.Style->Font.Name(), QStringLiteral("Arial"));
  EXPECT_EQ(one.Style->Alignment, 2);
  EXPECT_EQ(one.Style->FillColor, clYellow);
  EXPECT_EQ(one.StyleIndex, 0);
  const TjqIEMObject& two = *page.ObjectByIndex(2);
  EXPECT_EQ(double(two.Top), 95);
  EXPECT_EQ(double(two.Height), 25);
  EXPECT_EQ(two.Text, (QStringList{QStringLiteral("two"), QStringLiteral("lines")}));
  EXPECT_EQ(two.Style, page.ObjectByIndex(0)->Style);

  // The style count (two, one byte) as 0x7FFFFFFF in seven-bit groups.
  const QByteArray countBeyond = QByteArray("\xFF\xFF\xFF\xFF\x07") + bytes.mid(1);
  // A page without styles whose one object names a style: no styles, one object, its flags
  // (a text), its box 0, 0, 10, 10 (signed, doubled), its style 0, one line "x".
  const QByteArray styleBeyond("\x00\x01\x01\x00\x00\x14\x14\x00\x00\x00\x00\x01\x02x\x00",
                               15);
  // A box of half pixels goes as its four values: damage there may make no number of them.
  QByteArray raw;
  {
    TjqIEMatrix half;
    half.AddObject(10.5, 100, 50, 20, style, {QStringLiteral("half")}, true);
    TjqSpillWriter out(raw);
    jqSpillPage(out, half);
  }
  const double halfLeft = 10.5;
  const qsizetype leftAt = raw.indexOf(QByteArray::fromRawData(
      reinterpret_cast<const char*>(&halfLeft), sizeof halfLeft));
  ASSERT_GT(leftAt, 0);
  const auto rawWith = [&](double left) {
    return QByteArray(raw).replace(leftAt, sizeof left,
                                   QByteArray(reinterpret_cast<const char*>(&left), sizeof left));
  };
  {
    TjqSpillReader in(raw);
    TjqIEMatrix page;
    jqUnspillPage(in, page, std::nullopt);
    ASSERT_EQ(page.PlacementCount(), 1);
    EXPECT_EQ(double(page.ObjectByIndex(0)->Left), 10.5);
  }
  const struct {
    const char* name;
    QByteArray bytes;
  } damaged[] = {
      {"a box that is no number", rawWith(std::numeric_limits<double>::quiet_NaN())},
      {"an endless box", rawWith(-std::numeric_limits<double>::infinity())},
      {"cut short", bytes.left(bytes.size() - 3)},
      {"a count beyond the records", countBeyond},
      {"a style beyond the page's", styleBeyond},
      {"nothing", QByteArray()},
  };
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.name);
    TjqSpillReader from(d.bytes);
    TjqIEMatrix none;
    EXPECT_THROW(jqUnspillPage(from, none, std::nullopt), EReadError);
    // Reading stops at the first record that fails.
    EXPECT_LE(none.PlacementCount(), 3);
  }
}

// Every box a page may hold reads back bit for bit, whether its values go as short steps or,
// not being whole numbers (half pixels, a negative zero, beyond 2^53, far from each other), as they are;
// each object keeps its kind, its lines and its style among more styles by turns than the coder
// remembers. Every page cut short is refused; a page with any byte damaged reads or is refused,
// never read beyond its bytes (the sanitizers' build watches).
TEST(PageSpillTest, BoxesOfEveryKindReadBackBitForBitAndDamagedPagesStayInTheirBytes) {
  struct Row {
    const char* name;
    double left, top, width, height;
    int style;
    QStringList text;
    bool isText = false, rich = false, seeThrough = false, unfilled = false;
  };
  const QString longLine = QString(200, QChar(0x0416)) + QStringLiteral("\U0001F600");
  const Row rows[] = {
      {"a list's cell", 10, 100, 50, 18, 0, {QStringLiteral("Москва")}, true},
      {"the same row", 60, 100, 90, 18, 1, {QStringLiteral("12,50")}, true},
      {"the same look again", 150, 100, 40, 18, 1, {QStringLiteral("x")}, true},
      {"half pixels", 10.5, 118.25, 49.75, 0.5, 2, {QString(), QLatin1String("")}, true},
      {"a negative zero", -0.0, 140, 1, 1, 3, {}, false, false, true, true},
      {"up a long way", 0, -30, 700, 60, 4, {longLine, QStringLiteral("two")}, true, true},
      {"at 2^53", 0, 9007199254740992.0, 1, 1, 5, {QStringLiteral("a")}, true},
      {"beyond 2^53", 9007199254740994.0, 1e300, 1e-300, 3, 0, {QStringLiteral("b")}, true},
      {"back at the top", 5, 0, 5, 5, 5, {}, false, false, true},
      {"looks by turns", 1, 2, 3, 4, 2, {QStringLiteral("c")}, true},
  };
  std::vector<TjqIEMStyle> styles(6);
  for (size_t i = 0; i < styles.size(); ++i) {
    styles[i].Font.SetName(i % 2 ? QStringLiteral("Times New Roman") : QStringLiteral("Arial"));
    styles[i].Font.SetSize(8 + int(i));
    styles[i].Font.SetColor(i == 3 ? clRed : clBlack);
    styles[i].Alignment = int(i);
    styles[i].FrameLines = i == 2 ? 15 : 0;
    styles[i].FrameWidth = i == 4 ? -0.0f : 0.5f * float(i);
    styles[i].FrameColor = i == 5 ? TColor(0x80000008) : clBlack;
    styles[i].FrameStyle = int(i) - 2;
    styles[i].FillColor = i == 1 ? clTransparent : clNone;
  }
  TjqIEMatrix laid;
  laid.ObjectsOnly = true;
  for (const Row& row : rows) {
    TjqIEMObject* o = laid.AddObject(row.left, row.top, row.width, row.height,
                                     styles[size_t(row.style)], row.text, row.isText);
    o->IsRich = row.rich;
    o->SeeThrough = row.seeThrough;
    o->Unfilled = row.unfilled;
  }
  QByteArray bytes;
  {
    TjqSpillWriter out(bytes);
    jqSpillPage(out, laid);
  }
  const auto bits = [](long double v) {
    const double d = double(v);
    quint64 b = 0;
    std::memcpy(&b, &d, sizeof b);
    return b;
  };
  {
    TjqSpillReader in(bytes);
    TjqIEMatrix page;
    page.ObjectsOnly = true;
    jqUnspillPage(in, page, std::nullopt);
    EXPECT_EQ(in.Left(), 0);
    ASSERT_EQ(page.PlacementCount(), int(std::size(rows)));
    for (int i = 0; i < page.PlacementCount(); ++i) {
      const Row& row = rows[i];
      SCOPED_TRACE(row.name);
      const TjqIEMObject& o = *page.ObjectByIndex(i);
      EXPECT_EQ(bits(o.Left), bits(row.left));
      EXPECT_EQ(bits(o.Top), bits(row.top));
      EXPECT_EQ(bits(o.Width), bits(row.width));
      EXPECT_EQ(bits(o.Height), bits(row.height));
      EXPECT_EQ(o.Text, row.text);
      for (qsizetype l = 0; l < o.Text.size(); ++l)
        EXPECT_EQ(o.Text[l].isNull(), row.text[l].isNull());
      EXPECT_EQ(std::tie(o.IsText, o.IsRich, o.SeeThrough, o.Unfilled),
                std::tie(row.isText, row.rich, row.seeThrough, row.unfilled));
      const TjqIEMStyle& expected = styles[size_t(row.style)];
      EXPECT_TRUE(o.Style->SameAs(expected));
      EXPECT_EQ(std::signbit(o.Style->FrameWidth), std::signbit(expected.FrameWidth));
    }
  }
  for (qsizetype size = 0; size < bytes.size(); ++size) {
    SCOPED_TRACE(size);
    const QByteArray cut = bytes.left(size);
    TjqSpillReader in(cut);
    TjqIEMatrix none;
    EXPECT_THROW(jqUnspillPage(in, none, std::nullopt), EReadError);
  }
  ForEachDamagedByte(bytes, [&](const QByteArray& damaged) {
    TjqSpillReader in(damaged);
    TjqIEMatrix page;
    page.ObjectsOnly = true;
    try {
      jqUnspillPage(in, page, std::nullopt);
    } catch (const EReadError&) {
    }
    EXPECT_LE(page.PlacementCount(), int(std::size(rows)));
    EXPECT_GE(in.Left(), 0);
  });
}

// A page read back into a matrix cleared of the page before reads into that page's lists and
// texts: each object gets exactly its own lines (fewer or more of them, longer, null or empty),
// and a line or list that something else still holds keeps what it held.
TEST(PageSpillTest, APageReadOverTheRoomOfThePageBeforeReadsItsOwnLines) {
  const TjqIEMStyle style;
  const QStringList earlier[] = {
      {QStringLiteral("a long first line"), QStringLiteral("two"), QStringLiteral("three")},
      {QStringLiteral("x")},
      {QStringLiteral("kept"), QStringLiteral("elsewhere")},
  };
  const QStringList later[] = {
      {QStringLiteral("b")},
      {QString(), QStringLiteral(""), QStringLiteral("a line longer than any line before it")},
      {},
      {QStringLiteral("a fourth")},
  };
  const auto spill = [&style](const auto& texts) {
    TjqIEMatrix laid;
    int top = 0;
    for (const QStringList& text : texts) laid.AddObject(0, top += 10, 10, 10, style, text, true);
    QByteArray bytes;
    TjqSpillWriter out(bytes);
    jqSpillPage(out, laid);
    out.Finish();
    return bytes;
  };
  const QByteArray first = spill(earlier), second = spill(later);
  TjqIEMatrix page;
  TjqSpillReader inFirst(first);
  jqUnspillPage(inFirst, page, std::nullopt);
  const QString heldLine = page.ObjectByIndex(0)->Text[0];
  const QStringList heldList = page.ObjectByIndex(2)->Text;
  page.Clear();
  TjqSpillReader inSecond(second);
  jqUnspillPage(inSecond, page, std::nullopt);
  ASSERT_EQ(page.PlacementCount(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const QStringList& text = page.ObjectByIndex(i)->Text;
    EXPECT_EQ(text, later[i]);
    for (int l = 0; l < text.size(); ++l) EXPECT_EQ(text[l].isNull(), later[i][l].isNull());
  }
  EXPECT_EQ(heldLine, earlier[0][0]);
  EXPECT_EQ(heldList, earlier[2]);
}

// The rows counted as pages are kept are the rows Lay lays them on, whether it takes them as
// counted or works them out again: gaps joined or kept, a tall object's row divided, the
// background from where the rows before ended, and an object that reaches above the rows
// written before cut there.
TEST(PageSpillTest, RowsCountedAsPagesAreKeptAreTheRowsLaid) {
  struct Box {
    double left, top, width, height;
  };
  const struct {
    const char* name;
    bool background;
    long double rowGap;
  } cases[] = {{"plain", false, 0}, {"gaps joined", false, kSheetRowGap},
               {"background", true, 0}, {"background, gaps joined", true, kSheetRowGap}};
  // Rows 18 px high a pixel apart, a box taller than a row may be, on the second page a box
  // reaching 30 px above the page, and on the last one boxes starting within the tolerance
  // below the rows before, where the background's top edge merges with theirs.
  const std::vector<std::vector<Box>> pages = {
      {{10, 0.3, 50, 18}, {60, 0, 40, 18}, {10, 19, 50, 18}, {60, 19, 40, 18}, {10, 40, 90, 700}},
      {{10, 0, 50, 18}, {60, -30, 40, 60}, {10, 21, 90, 1}, {10, 25, 50, 18}},
      {},
      {{10, 0.4, 50, 18}, {60, 0.2, 40, 18}, {10, 30, 90, 18}}};
  TjqIEMStyle style;
  // Each page's row edges and its objects' cells as Lay lays them.
  using Laid = std::vector<std::pair<std::vector<long double>, std::vector<std::array<int, 4>>>>;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto keep = [&](TjqSpilledPages& spilled) {
      spilled.Background = c.background;
      spilled.RowGapTolerance = c.rowGap;
      for (const std::vector<Box>& page : pages) {
        spilled.BeginPage();
        // The matrix places each box below the pages kept before.
        for (const Box& b : page)
          spilled.Page()->AddObject(b.left, b.top, b.width, b.height, style, {}, true);
        spilled.EndPage();
      }
    };
    const auto lay = [&](TjqSpilledPages& spilled) {
      Laid laid;
      spilled.Lay(spilled.Columns(0.5L), 535.79L, 0.5L, [&](TjqIEMatrix& m) {
        laid.emplace_back();
        for (int r = 0; r < m.RowCount(); ++r) laid.back().first.push_back(m.YEdgeAt(r));
        // The background, the page's first placement, starts at its top edge, the grid's
        // first (merged into the edge of a box just below it), and spans every cell.
        if (c.background && m.RowCount() > 0) {
          SCOPED_TRACE(laid.size());
          EXPECT_GE(m.YEdgeAt(0), m.BackgroundTop);
          EXPECT_LE(m.YEdgeAt(0), m.BackgroundTop + 0.5L);
          std::array<int, 4> at{};
          m.GetPlacement(0, at[0], at[1], at[2], at[3]);
          EXPECT_EQ(at, (std::array<int, 4>{0, 0, m.ColCount() - 1, m.RowCount() - 1}));
        }
        for (int p = 0; p < m.PlacementCount(); ++p) {
          std::array<int, 4> at{};
          m.GetPlacement(p, at[0], at[1], at[2], at[3]);
          laid.back().second.push_back(at);
        }
        return true;
      });
      return laid;
    };
    TjqSpilledPages counted(QDir::tempPath());
    counted.CountRows(535.79L, 0.5L);
    keep(counted);
    // The same pages not counted: Lay works their rows out itself.
    TjqSpilledPages uncounted(QDir::tempPath());
    keep(uncounted);
    const Laid expected = lay(uncounted);
    int rows = 0;
    for (const auto& page : expected) rows += std::max(int(page.first.size()) - 1, 0);
    EXPECT_GT(rows, 8);
    EXPECT_EQ(counted.Rows(), rows);
    EXPECT_EQ(lay(counted), expected);
  }
}

// A page read from memory stays whole while pages are kept after reading began: the memory
// they are kept in is grown, moved and written again from its start once it goes to the file,
// and the page read must not lie there. Reading takes the pages kept when it began.
TEST(PageSpillTest, APageReadFromMemoryStaysWholeWhilePagesAreKeptAfterIt) {
  TjqPageSpill spill(QDir::tempPath());
  QByteArray first(int(TjqPageSpill::kKeptBytes) * 3 / 4, 'a');
  first[7] = 'b';
  spill.WritePage(first);
  spill.StartReading();
  const QByteArray& read = spill.ReadPage();
  for (const char c : {'x', 'y', 'z'}) {
    spill.KeepPage().append(QByteArray(int(TjqPageSpill::kKeptBytes) / 2, c));
    spill.EndKeptPage();
  }
  EXPECT_TRUE(read == first);
  EXPECT_THROW(spill.ReadPage(), EReadError);
}

// Pages kept go back in the order written, each whole: a few from memory, many from the file
// they went to in blocks; a read past the last page is refused.
TEST(PageSpillTest, KeptPagesReadBackWholeFromMemoryOrDisk) {
  const int room = int(TjqPageSpill::kKeptBytes);
  const struct {
    const char* name;
    int pages, bytes;
  } cases[] = {
      {"a few pages, in memory", 3, 1000},
      {"empty pages", 2, 0},
      {"pages over the room in memory", 40, room / 16 + 7},
      {"pages larger than the room", 3, room * 2 + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TjqPageSpill spill(QDir::tempPath());
    std::vector<QByteArray> written;
    for (int p = 0; p < c.pages; ++p) {
      // Sizes and contents differ from page to page.
      QByteArray page(c.bytes + (c.bytes ? p : 0), char('a' + p % 26));
      if (!page.isEmpty()) page[page.size() / 2] = char(p);
      spill.WritePage(page);
      written.push_back(page);
    }
    spill.StartReading();
    for (int p = 0; p < c.pages; ++p) EXPECT_EQ(spill.ReadPage(), written[size_t(p)]) << p;
    EXPECT_THROW(spill.ReadPage(), EReadError);
  }
}

// A picture goes to the spill with its scale and comes back as it was; a picture whose bytes
// were damaged on disk is refused, never laid as an empty cell.
TEST(PageSpillTest, APictureReadsBackWithItsScaleAndADamagedOneIsRefused) {
  TjqIEMStyle style;
  TjqIEMatrix laid;
  TjqIEMObject& o = *laid.AddObject(0, 0, 10, 4, style, {}, false);
  QImage image(30, 4, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  o.Picture = std::make_unique<TBitmap>();
  o.Picture->SetImage(image);
  o.PictureScaleX = 3;
  QByteArray bytes;
  {
    TjqSpillWriter out(bytes);
    jqSpillPicture(out, o);
  }
  TjqIEMObject back;
  TjqSpillReader in(bytes);
  jqUnspillPicture(in, back);
  ASSERT_TRUE(back.Picture);
  EXPECT_EQ(back.Picture->Image().convertToFormat(QImage::Format_RGB32), image);
  EXPECT_EQ(back.PictureScaleX, 3);
  EXPECT_EQ(back.PictureScaleY, 1);

  QByteArray flipped = bytes;
  for (qsizetype i = 20; i < flipped.size() - 12; ++i) flipped[i] = char(~flipped[i]);
  for (const QByteArray& damaged : {bytes.left(bytes.size() - 5), flipped}) {
    TjqIEMObject none;
    TjqSpillReader from(damaged);
    EXPECT_THROW(jqUnspillPicture(from, none), EReadError);
  }
}

}  // namespace
}  // namespace test
}  // namespace quarnel
