// Docks and toolbars on a form: rows, dragging within and between docks, floating, turning to
// the dock's direction, and the painted looks.
#include "designer/dock.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include "designer/tests/controls/painted_colors.h"

namespace quarnel {
namespace {

using test::At;
using test::kFace;
using test::kHighlight;
using test::kShadow;

// A form 600 x 400 with docks on its four edges.
class DockTest : public testing::Test {
 protected:
  DockTest() {
    form_ = new TForm();
    form_->SetName(QStringLiteral("DockForm"));
    form_->move(50, 40);
    form_->SetClientSize(600, 400);
    top_ = MakeDock(QStringLiteral("TopDock"), alTop);
    bottom_ = MakeDock(QStringLiteral("BottomDock"), alBottom);
    left_ = MakeDock(QStringLiteral("LeftDock"), alLeft);
    right_ = MakeDock(QStringLiteral("RightDock"), alRight);
    form_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form_));
  }
  ~DockTest() override { delete form_; }

  TjqDock* MakeDock(const QString& name, TAlign align) {
    auto* dock = new TjqDock(form_, form_);
    dock->SetName(name);
    dock->SetAlign(align);
    return dock;
  }

  // A toolbar with buttons, a separator after the first button, docked into a new row of dock.
  TjqToolBar* MakeBar(const QString& name, int buttons, TjqDock* dock) {
    auto* bar = new TjqToolBar(form_, form_);
    bar->SetName(name);
    bar->SetCaption(name);
    for (int i = 0; i < buttons; ++i) {
      new TjqTBButton(form_, bar);
      if (i == 0) new TjqTBSeparator(form_, bar);
    }
    bar->AdjustSize();
    bar->DockToDefault(dock);
    return bar;
  }

  // Mouse events for a drag, sent to the widget that has the mouse, at screen positions.
  static void Press(QWidget* w, QPoint screen) {
    QTest::mousePress(w, Qt::LeftButton, {}, w->mapFromGlobal(screen));
  }
  static void Move(QWidget* w, QPoint screen) { QTest::mouseMove(w, w->mapFromGlobal(screen)); }
  static void Release(QWidget* w, QPoint screen) {
    QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(screen));
  }
  static QPoint GripPoint(TjqToolBar* bar) { return bar->Grip()->mapToGlobal(QPoint(5, 5)); }

  TForm* form_;
  TjqDock* top_;
  TjqDock* bottom_;
  TjqDock* left_;
  TjqDock* right_;
};

TEST_F(DockTest, ToolbarsFillRowsAndDocksFollow) {
  EXPECT_EQ(top_->Height(), 1);
  TjqToolBar* bar1 = MakeBar(QStringLiteral("Bar1"), 3, top_);
  EXPECT_EQ(bar1->Dock(), top_);
  EXPECT_EQ(top_->Height(), 27);
  EXPECT_EQ(bar1->BoundsRect(), Bounds(0, 0, 4 + 11 + 8 + 3 * 22, 26));
  // The form lays its docks out: the left one starts under the top one.
  EXPECT_EQ(left_->Top(), 27);
  EXPECT_EQ(top_->Width(), 600);

  // Controls in order, each after the one before.
  int x = 1;
  for (QObject* child : bar1->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w == nullptr) continue;
    EXPECT_EQ(w->x(), x) << w->metaObject()->className();
    EXPECT_EQ(w->y(), 1);
    EXPECT_EQ(w->height(), 24);
    x += w->width();
  }

  TjqToolBar* bar2 = MakeBar(QStringLiteral("Bar2"), 2, top_);
  EXPECT_EQ(top_->Height(), 53);
  EXPECT_EQ(bar2->Top(), 26);
  EXPECT_EQ(left_->Top(), 53);

  // A bottom dock grows towards the inside; its outer edge stays at the form's bottom.
  TjqToolBar* bar3 = MakeBar(QStringLiteral("Bar3"), 1, bottom_);
  EXPECT_EQ(bottom_->Height(), 27);
  EXPECT_EQ(bottom_->Top(), 400 - 27);
  EXPECT_EQ(bar3->Top(), 1);

  // Removing the toolbars gives the rows back, down to one pixel.
  bar2->DockTo(bottom_, 0, 1 - 26);
  EXPECT_EQ(top_->Height(), 27);
  EXPECT_EQ(bottom_->Height(), 53);
  EXPECT_EQ(bottom_->Top(), 400 - 53);
  EXPECT_EQ(bar2->Top(), 1);
  EXPECT_EQ(bar3->Top(), 27);
  bar1->DockTo(bottom_, 200, 1);
  EXPECT_EQ(top_->Height(), 1);
  delete bar3;
  EXPECT_EQ(bottom_->Height(), 27);
}

TEST_F(DockTest, SideDocksGrowInwardsAndKeepTheirOuterEdge) {
  TjqToolBar* bar1 = MakeBar(QStringLiteral("Bar1"), 2, right_);
  EXPECT_FALSE(bar1->Horizontal());
  EXPECT_EQ(bar1->Width(), 26);
  EXPECT_EQ(right_->Width(), 27);
  EXPECT_EQ(right_->Left(), 600 - 27);
  EXPECT_EQ(bar1->Left(), 1);
  TjqToolBar* bar2 = MakeBar(QStringLiteral("Bar2"), 2, right_);
  EXPECT_EQ(right_->Width(), 53);
  EXPECT_EQ(right_->Left(), 600 - 53);
  EXPECT_EQ(bar2->Left(), 1);
  EXPECT_EQ(bar1->Left(), 27);

  // The inner toolbar dragged one row outwards lands after the other one; the row it left
  // closes.
  const QPoint start = GripPoint(bar2);
  Press(bar2->Grip(), start);
  Move(bar2->Grip(), start + QPoint(30, 0));
  Release(bar2->Grip(), start + QPoint(30, 0));
  EXPECT_FALSE(bar2->Floating());
  EXPECT_EQ(right_->Width(), 27);
  EXPECT_EQ(right_->Left(), 600 - 27);
  EXPECT_EQ(bar2->Left(), 1);
  EXPECT_EQ(bar1->Left(), 1);
  EXPECT_EQ(bar2->Top(), bar1->Height());
}

TEST_F(DockTest, DraggingAloneOneRowDownFloats) {
  TjqToolBar* bar = MakeBar(QStringLiteral("Bar1"), 3, top_);
  const QPoint start = GripPoint(bar);
  Press(bar->Grip(), start);
  Move(bar->Grip(), start + QPoint(0, 10));  // less than a row: nothing moves
  EXPECT_EQ(bar->Top(), 0);
  const QPoint down = start + QPoint(4, 30);
  Move(bar->Grip(), down);
  ASSERT_TRUE(bar->Floating());
  TjqFloatWindow* window = bar->FloatWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(top_->Height(), 1);
  EXPECT_FALSE(bar->Grip()->Visible());
  EXPECT_EQ(window->Client()->size(), QSize(bar->Width() - 11, 26));
  EXPECT_EQ(window->pos(), down);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Bar1"));
  // The float window goes on with the drag: an outline four pixels thick at the cursor.
  EXPECT_TRUE(window->DragPressed());
  const QRegion outline = window->OutlineRegion();
  EXPECT_EQ(outline.boundingRect(), QRect(down, window->size()));
  EXPECT_TRUE(outline.contains(down + QPoint(3, 3)));
  EXPECT_FALSE(outline.contains(down + QPoint(4, 4)));

  // Moving the outline elsewhere and letting go moves the window there.
  const QPoint drop(400, 300);
  Move(window, drop);
  EXPECT_EQ(window->OutlineRegion().boundingRect().topLeft(), drop);
  Release(window, drop);
  EXPECT_TRUE(window->OutlineRegion().isEmpty());
  EXPECT_EQ(window->pos(), drop);
  EXPECT_FALSE(window->DragPressed());
  EXPECT_TRUE(bar->IsShown());
}

TEST_F(DockTest, DraggingDownWithAnotherInTheRowOpensARow) {
  TjqToolBar* bar1 = MakeBar(QStringLiteral("Bar1"), 3, top_);
  TjqToolBar* bar2 = MakeBar(QStringLiteral("Bar2"), 2, top_);
  bar2->DockTo(top_, 300, 0);
  EXPECT_EQ(top_->Height(), 27);
  const QPoint start = GripPoint(bar1);
  Press(bar1->Grip(), start);
  Move(bar1->Grip(), start + QPoint(0, 27));
  Release(bar1->Grip(), start + QPoint(0, 27));
  EXPECT_FALSE(bar1->Floating());
  EXPECT_EQ(top_->Height(), 53);
  EXPECT_EQ(bar1->Top(), 26);
  EXPECT_EQ(bar2->Top(), 0);

  // Back up a row: the second row empties and closes.
  const QPoint again = GripPoint(bar1);
  Press(bar1, again);
  Move(bar1, again - QPoint(0, 26));
  EXPECT_EQ(top_->Height(), 27);
  EXPECT_EQ(bar1->Top(), 0);
}

TEST_F(DockTest, DraggingOffTheStartFloatsOnlyWhenAllowed) {
  TjqToolBar* bar = MakeBar(QStringLiteral("Bar1"), 3, top_);
  bar->DockTo(top_, 100, 0);
  bar->SetCanFloat(false);
  QPoint start = GripPoint(bar);
  Press(bar->Grip(), start);
  Move(bar->Grip(), start - QPoint(125, 0));
  EXPECT_FALSE(bar->Floating());
  EXPECT_EQ(bar->Left(), 0);
  Release(bar->Grip(), start - QPoint(125, 0));

  // Twenty pixels before the start is still docked; more floats.
  bar->SetCanFloat(true);
  bar->DockTo(top_, 100, 0);
  start = GripPoint(bar);
  Press(bar->Grip(), start);
  Move(bar->Grip(), start - QPoint(120, 0));
  EXPECT_FALSE(bar->Floating());
  EXPECT_EQ(bar->Left(), 0);
  Release(bar->Grip(), start - QPoint(120, 0));
  bar->DockTo(top_, 100, 0);
  start = GripPoint(bar);
  Press(bar->Grip(), start);
  Move(bar->Grip(), start - QPoint(121, 0));
  EXPECT_TRUE(bar->Floating());
  ASSERT_NE(bar->FloatWindow(), nullptr);
  Release(bar->FloatWindow(), start - QPoint(21, 0));
}

TEST_F(DockTest, DraggedOntoAnotherIsPushedToItsFarSide) {
  TjqToolBar* bar1 = MakeBar(QStringLiteral("Bar1"), 3, top_);
  TjqToolBar* bar2 = MakeBar(QStringLiteral("Bar2"), 2, top_);
  bar2->DockTo(top_, 300, 0);
  const QPoint start = GripPoint(bar1);
  Press(bar1->Grip(), start);
  Move(bar1->Grip(), start + QPoint(320, 0));
  EXPECT_EQ(bar1->Left(), 300 + bar2->Width());
  EXPECT_EQ(bar1->Top(), 0);
  Release(bar1->Grip(), start + QPoint(320, 0));
}

TEST_F(DockTest, FloatWindowDockedIntoALeftDockTurnsVertical) {
  TjqToolBar* bar = MakeBar(QStringLiteral("Bar1"), 3, top_);
  const int length = bar->Width();
  bar->FloatAt(300, 200);
  TjqFloatWindow* window = bar->FloatWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(bar->Horizontal());

  const QPoint onLeft = left_->mapToGlobal(QPoint(0, 40));
  Press(window, QPoint(310, 205));
  Move(window, onLeft);
  ASSERT_EQ(bar->Dock(), left_);
  EXPECT_FALSE(bar->Floating());
  EXPECT_EQ(bar->FloatWindow(), nullptr);
  EXPECT_FALSE(bar->Horizontal());
  EXPECT_EQ(bar->Width(), 26);
  EXPECT_EQ(bar->Height(), length);
  EXPECT_EQ(left_->Width(), 27);
  EXPECT_EQ(bar->Top(), 40);
  int y = 1;
  for (QObject* child : bar->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w == nullptr) continue;
    EXPECT_EQ(jqAlignOf(w), alTop);
    EXPECT_EQ(w->y(), y);
    EXPECT_EQ(w->x(), 1);
    EXPECT_EQ(w->width(), 24);
    y += w->height();
  }
  // The separator lies across now: a horizontal groove.
  TjqTBSeparator* separator = bar->findChild<TjqTBSeparator*>();
  ASSERT_NE(separator, nullptr);
  EXPECT_EQ(separator->Height(), 8);
  const QImage groove = separator->Buffer();
  EXPECT_EQ(At(groove, 2, 3), kShadow);
  EXPECT_EQ(At(groove, separator->Width() - 3, 3), kShadow);
  EXPECT_EQ(At(groove, 2, 4), kHighlight);
  EXPECT_EQ(At(groove, separator->Width() - 2, 3), kFace);
  EXPECT_EQ(At(groove, 4, 2), kFace);

  // The drag goes on with the docked toolbar: moving along the dock moves it.
  EXPECT_TRUE(bar->DragPressed());
  Move(bar, onLeft + QPoint(0, 30));
  EXPECT_EQ(bar->Top(), 70);
  Release(bar, onLeft + QPoint(0, 30));
  EXPECT_FALSE(bar->DragPressed());

  // Back into a horizontal dock: left aligned again, the groove upright.
  bar->DockToDefault(bottom_);
  EXPECT_TRUE(bar->Horizontal());
  EXPECT_EQ(bar->Width(), length);
  EXPECT_EQ(jqAlignOf(separator), alLeft);
  EXPECT_EQ(At(separator->Buffer(), 3, 2), kShadow);
  EXPECT_EQ(At(separator->Buffer(), 4, 2), kHighlight);
  EXPECT_EQ(left_->Width(), 1);
}

TEST_F(DockTest, HorizontalOnlyToolbarsPassOverSideDocks) {
  TjqToolBar* bar = MakeBar(QStringLiteral("Bar1"), 2, top_);
  bar->SetOrientation(toHorzOnly);
  bar->FloatAt(300, 200);
  TjqFloatWindow* window = bar->FloatWindow();
  Press(window, QPoint(310, 205));
  const QPoint onLeft = left_->mapToGlobal(QPoint(0, 40));
  Move(window, onLeft);
  EXPECT_TRUE(bar->Floating());
  EXPECT_EQ(window->OutlineRegion().boundingRect().topLeft(), onLeft);
  const QPoint onTop = top_->mapToGlobal(QPoint(50, 0));
  Move(window, onTop);
  EXPECT_EQ(bar->Dock(), top_);
  EXPECT_TRUE(bar->Horizontal());
  EXPECT_EQ(bar->Left(), 50);
  Release(bar, onTop);
}

TEST_F(DockTest, PaintedLooks) {
  TjqToolBar* bar = MakeBar(QStringLiteral("Bar1"), 2, top_);
  const QImage face = bar->Buffer();
  EXPECT_EQ(At(face, 0, 0), kHighlight);
  EXPECT_EQ(At(face, bar->Width() - 1, 25), kShadow);
  EXPECT_EQ(At(face, bar->Width() - 2, 12), kFace);
  EXPECT_EQ(At(top_->Buffer(), 300, 26), kFace);

  // The grip: two raised bars, x 2..4 and 5..7.
  const QImage grip = bar->Grip()->Buffer();
  ASSERT_EQ(grip.height(), 24);
  EXPECT_EQ(At(grip, 2, 10), kHighlight);
  EXPECT_EQ(At(grip, 3, 10), kFace);
  EXPECT_EQ(At(grip, 4, 10), kShadow);
  EXPECT_EQ(At(grip, 5, 10), kHighlight);
  EXPECT_EQ(At(grip, 7, 10), kShadow);
  EXPECT_EQ(At(grip, 9, 10), kFace);
  EXPECT_EQ(At(grip, 1, 10), kFace);

  // A separator: a groove in the middle, or none without DrawBevel.
  TjqTBSeparator* separator = bar->findChild<TjqTBSeparator*>();
  ASSERT_NE(separator, nullptr);
  EXPECT_EQ(At(separator->Buffer(), 3, 2), kShadow);
  EXPECT_EQ(At(separator->Buffer(), 4, 21), kHighlight);
  EXPECT_EQ(At(separator->Buffer(), 3, 22), kFace);
  separator->SetDrawBevel(false);
  EXPECT_EQ(At(separator->Buffer(), 3, 2), kFace);
}

TEST_F(DockTest, FreeingAFloatingToolbarFreesItsWindow) {
  TjqToolBar* bar = MakeBar(QStringLiteral("Bar1"), 2, top_);
  bar->FloatAt(300, 200);
  QPointer<TjqFloatWindow> window = bar->FloatWindow();
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->isVisible());
  bar->ShowBar(false);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(bar->IsShown());
  delete bar;
  EXPECT_FALSE(window);

  // Freeing the form frees a floating toolbar and its window in either order.
  TjqToolBar* other = MakeBar(QStringLiteral("Bar2"), 2, top_);
  other->FloatAt(100, 100);
  QPointer<TjqFloatWindow> otherWindow = other->FloatWindow();
  QPointer<TjqToolBar> watch = other;
  delete form_;
  form_ = nullptr;
  EXPECT_FALSE(otherWindow);
  EXPECT_FALSE(watch);
}

}  // namespace
}  // namespace quarnel
