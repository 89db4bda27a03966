// Editing on the design surface by mouse and keys: inserting with the palette tools, snapping,
// resizing through zero, rubber bands, the shared edge, group scaling, the keys and toolbar
// commands with the restriction bits, alignment and grid snapping, the popup's object items and
// partial repaints.
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QScrollArea>
#include <QScrollBar>

#include "designer/color_selector.h"
#include "designer/combo_box.h"
#include "designer/field_drag.h"
#include "designer/menu_painter.h"
#include "designer/tests/editing_support.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/string_table.h"
#include "engine/views/line_view.h"
#include "engine/views/picture_view.h"

namespace quarnel::test {
namespace {

// An add-in whose constructor gives it a size, allowed once per page.
class TSizedAddIn : public TjqView {
  QUARNEL_OBJECT(TSizedAddIn, TjqView)

 public:
  TSizedAddIn() {
    NameStem = QStringLiteral("Sized");
    TypeCode = otAddIn;
    Width = 50;
    Height = 30;
    Flags |= flOnePerPage;
  }
  void Draw(TCanvas* canvas) override { PrepareDraw(canvas); }
};

class EditingTest : public EditingTestBase {
 protected:
  // A click on a tool or toolbar button as the user makes it.
  static void ClickButton(TjqSpeedButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {},
                      QPoint(button->width() / 2, button->height() / 2));
  }
  void Arm(TjqSpeedButton* tool) {
    ClickButton(tool);
    ASSERT_TRUE(tool->Down());
  }
  // A click with the armed tool at a point, after hovering there.
  void ClickWithTool(QPoint at) {
    Hover(at);
    Press(at);
    Release(at);
  }
  TjqView* Last() const { return page->Objects(page->Count() - 1); }

  // A field dragged from the field list: enter, moves over the surface, then drop or leave.
  bool DragEnter(const QMimeData& data, QPoint at) {
    QDragEnterEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(surface, &event);
    return event.isAccepted();
  }
  void DragMove(const QMimeData& data, QPoint at) {
    QDragMoveEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(surface, &event);
  }
  bool Drop(const QMimeData& data, QPoint at) {
    QDropEvent event(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(surface, &event);
    return event.isAccepted();
  }
  void DragLeave() {
    QDragLeaveEvent event;
    QApplication::sendEvent(surface, &event);
  }
  // The back buffer as a full repaint of the page leaves it (marks included).
  QImage Repainted() {
    surface->DrawPage(10000, nullptr);
    return surface->Image().copy();
  }
  // True when the back buffer is what a full repaint makes of it; taken before the repaint.
  bool AsRepainted() {
    const QImage shown = surface->Image().copy();
    return shown == Repainted();
  }
};

TEST_F(EditingTest, InsertingWithTheTools) {
  form->EditAfterInsert = false;
  // A band click takes the surface's width and the default height.
  Arm(form->OB3);
  form->OnChooseBandType = [](bool, int& type) {
    type = btMasterData;
    return true;
  };
  ClickWithTool({20, 200});
  ASSERT_EQ(page->Count(), 1);
  EXPECT_EQ(page->Objects(0)->Width, surface->width());
  EXPECT_EQ(page->Objects(0)->Height, form->DefaultObjectSize(2).Height());
  EXPECT_EQ(page->Objects(0)->Name, QStringLiteral("MasterData1"));
  EXPECT_TRUE(form->OB1->Down());
  // A cross band gets width 40.
  Arm(form->OB3);
  form->OnChooseBandType = [](bool, int& type) {
    type = btCrossData;
    return true;
  };
  ClickWithTool({20, 300});
  EXPECT_EQ(Last()->Width, 40);
  // Cancel inserts nothing.
  Arm(form->OB3);
  form->OnChooseBandType = [](bool, int&) { return false; };
  ClickWithTool({20, 400});
  EXPECT_EQ(page->Count(), 2);

  // A picture takes the size of the hovering frame.
  Arm(form->OB4);
  ClickWithTool({100, 500});
  auto* picture = dynamic_cast<TjqPictureView*>(Last());
  ASSERT_NE(picture, nullptr);
  const TRect size = form->DefaultObjectSize(1);
  EXPECT_EQ(picture->Width, size.Width());
  EXPECT_EQ(picture->Height, size.Height());
  EXPECT_TRUE(picture->Selected);
  EXPECT_EQ(form->UndoList.size(), 3u);  // the band, the cross band and the picture: one each
}

TEST_F(EditingTest, SubReportAndBandInsertion) {
  form->EditAfterInsert = false;
  Memo("Memo1", 300, 20, 80, 20);
  Arm(form->OB5);
  ClickWithTool({40, 40});
  auto* sub = dynamic_cast<TjqSubReportView*>(Last());
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->Name, QStringLiteral("SubReport1"));
  EXPECT_EQ(sub->PageIndex, 1);
  ASSERT_EQ(report.Pages->Count(), 2);
  ASSERT_EQ(form->Tab1->count(), 2);
  EXPECT_EQ(form->Tab1->tabText(1), QStringLiteral("SubReport1"));
  EXPECT_EQ(form->UndoList.size(), 1u);

  // The chooser is told whether the edited page is shown by a sub-report.
  std::vector<bool> askedForSubReportPage;
  form->OnChooseBandType = [&](bool subReportPage, int& type) {
    askedForSubReportPage.push_back(subReportPage);
    type = btMasterData;
    return true;
  };
  form->Tab1->setCurrentIndex(1);
  ASSERT_EQ(form->EditedPageIndex, 1);
  Arm(form->OB3);
  ClickWithTool({20, 100});
  form->Tab1->setCurrentIndex(0);
  Arm(form->OB3);
  ClickWithTool({20, 200});
  EXPECT_EQ(askedForSubReportPage, (std::vector<bool>{true, false}));
  EXPECT_EQ(report.Pages->Pages(1)->Count(), 1);
  // The new band goes in front of the page's other objects.
  ASSERT_EQ(page->Count(), 3);
  EXPECT_EQ(page->Objects(0)->TypeCode, otBand);
  // Names are unique over the report: page 2 has MasterData1.
  EXPECT_EQ(page->Objects(0)->Name, QStringLiteral("MasterData2"));
}

TEST_F(EditingTest, FieldDroppedFromTheFieldList) {
  form->SetGridStep(8);
  form->SetGridAlign(true);
  const std::unique_ptr<QMimeData> field = jqFieldMimeData(QStringLiteral("Заказы.\"Имя\""));
  const TRect size = form->DefaultObjectSize(0);

  // Dragged over and out again: the frame goes with it and nothing is inserted.
  const QImage before = surface->Image().copy();
  ASSERT_TRUE(DragEnter(*field, {50, 50}));
  DragMove(*field, {70, 90});
  EXPECT_NE(surface->Image(), before);
  DragLeave();
  EXPECT_EQ(surface->Image(), before);
  EXPECT_EQ(page->Count(), 0);

  // Dropped: a memo in the frame at the snapped point less 4, reading the field.
  ASSERT_TRUE(DragEnter(*field, {50, 50}));
  DragMove(*field, {101, 77});
  ASSERT_TRUE(Drop(*field, {101, 77}));
  ASSERT_EQ(page->Count(), 1);
  auto* memo = dynamic_cast<TjqMemoView*>(page->Objects(0));
  ASSERT_NE(memo, nullptr);
  ASSERT_EQ(memo->Memo.Count(), 1);
  EXPECT_EQ(memo->Memo[0], QStringLiteral("[Заказы.\"Имя\"]"));
  EXPECT_EQ(memo->Left, 92);
  EXPECT_EQ(memo->Top, 68);
  EXPECT_EQ(memo->Width, size.Width());
  EXPECT_EQ(memo->Height, size.Height());
  EXPECT_TRUE(memo->Selected);
  EXPECT_FALSE(surface->FieldDrag);
  EXPECT_TRUE(form->OB1->Down());
  EXPECT_TRUE(AsRepainted()) << "no frame left behind";
  // One step: Undo takes the memo away, Redo brings it back with its text.
  ASSERT_EQ(form->UndoList.size(), 1u);
  form->UndoBClick();
  EXPECT_EQ(page->Count(), 0);
  form->RedoBClick();
  ASSERT_EQ(page->Count(), 1);
  EXPECT_EQ(page->Objects(0)->Memo[0], QStringLiteral("[Заказы.\"Имя\"]"));

  // Dropped where it entered: the frame of the entry point.
  ASSERT_TRUE(DragEnter(*field, {300, 300}));
  ASSERT_TRUE(Drop(*field, {300, 300}));
  ASSERT_EQ(page->Count(), 2);
  EXPECT_EQ(Last()->Left, 292);
  EXPECT_EQ(Last()->Top, 292);

  // Other drags, and drags over a dialog page, are refused.
  QMimeData text;
  text.setText(QStringLiteral("Имя"));
  EXPECT_FALSE(DragEnter(text, {50, 50}));
  EXPECT_FALSE(Drop(text, {50, 50}));
  page->PageKind = ptDialog;
  EXPECT_FALSE(DragEnter(*field, {50, 50}));
  EXPECT_FALSE(Drop(*field, {50, 50}));
  EXPECT_EQ(page->Count(), 2);
}

// A counting view that paints its area as every real object does, so that what the page shows
// there does not depend on what was drawn before.
class TPaintingView final : public TCountingView {
 public:
  void Draw(TCanvas* canvas) override {
    TCountingView::Draw(canvas);
    BeginDraw();
    canvas->Brush().SetColor(clWhite);
    canvas->FillRect(DrawArea);
  }
};

TEST_F(EditingTest, XorFramesWhileDragging) {
  form->SetGridAlign(false);
  form->Selection = 0;
  TjqBandView* band = Band("Band1", btMasterData, 100, 60);
  auto counted = std::make_unique<TPaintingView>();
  counted->SetBounds(300, 110, 50, 20);
  counted->Flags |= flNoUndo;  // not a registered class: it cannot be copied
  TCountingView* inside = counted.get();
  page->Add(std::move(counted));
  Select({});
  const QImage rest = surface->Image().copy();
  inside->Draws = 0;

  // Dragging the band by its free part takes the object on it along; XOR mode moves frames
  // only, never drawing the objects, and leaves no frame where the object was.
  Hover({20, 120});
  Press({20, 120});
  DragTo({20, 136});
  EXPECT_EQ(band->Top, 116);
  EXPECT_EQ(inside->Top, 126);
  EXPECT_EQ(inside->Draws, 0);
  const QImage dragging = surface->Image().copy();
  EXPECT_EQ(dragging.pixel(300, 110), rest.pixel(300, 110)) << "stray frame at the old place";
  EXPECT_NE(dragging.pixel(300, 126), rest.pixel(300, 126)) << "frame at the new place";
  EXPECT_NE(dragging.pixel(0, 116), rest.pixel(0, 116)) << "the band's frame";
  Release({20, 136});
  EXPECT_TRUE(AsRepainted()) << "the page is clean after the drag";

  // Resizing by a mark draws only the object's frame, then the page is clean again.
  Select({inside});
  inside->Draws = 0;
  Hover({350, 146});
  ASSERT_EQ(surface->Cursor(), crSizeNWSE);
  Press({350, 146});
  DragTo({370, 150});
  EXPECT_EQ(inside->Width, 70);
  EXPECT_EQ(inside->Draws, 0);
  Release({370, 150});
  EXPECT_EQ(inside->Height, 24);
  EXPECT_TRUE(AsRepainted()) << "the page is clean after the resize";
}

TEST_F(EditingTest, AutoScrollWhileDragging) {
  form->SetGridAlign(false);
  form->resize(500, 400);
  QApplication::processEvents();
  QScrollBar* hbar = form->ScrollBox1->horizontalScrollBar();
  QScrollBar* vbar = form->ScrollBox1->verticalScrollBar();
  const int cw = form->ScrollBox1->viewport()->width();
  const int ch = form->ScrollBox1->viewport()->height();
  ASSERT_GT(hbar->maximum(), 100);
  ASSERT_GT(vbar->maximum(), 100);
  TjqMemoView* memo = Memo("Memo1", 40, 40, 80, 20);
  Select({memo});
  Hover({60, 50});
  Press({60, 50});
  // Past the right and bottom edges of the box: it scrolls so that the point is at its edge.
  DragTo({cw + 40, ch + 30});
  EXPECT_EQ(hbar->value(), 40);
  EXPECT_EQ(vbar->value(), 30);
  EXPECT_EQ(memo->Left, 40 + cw - 20);
  // Back left of the scrolled position: it scrolls back to the point.
  DragTo({cw + 20, ch + 30});
  EXPECT_EQ(hbar->value(), 40) << "still inside the box";
  DragTo({25, 35});
  EXPECT_EQ(hbar->value(), 25);
  EXPECT_EQ(vbar->value(), 30) << "35 is within the box";
  // Shift with the button does not scroll.
  DragTo({cw + 200, 35}, Qt::ShiftModifier);
  EXPECT_EQ(hbar->value(), 25);
  Release({cw + 200, 35});
  EXPECT_TRUE(AsRepainted());
}

TEST_F(EditingTest, AnAddInKeepsItsSizeAndComesOncePerPage) {
  CloseWindow();
  jqRegisterObject(jqViewClassOf<TSizedAddIn>(), nullptr, QStringLiteral("sized"));
  struct Unregister {
    ~Unregister() { jqUnRegisterObject(jqViewClassOf<TSizedAddIn>()); }
  } unregister;
  OpenWindow();
  form->EditAfterInsert = false;
  TjqSpeedButton* tool = nullptr;
  for (QObject* child : form->Panel4->children()) {
    auto* b = dynamic_cast<TjqSpeedButton*>(child);
    if (b && b->Tag() == 10) tool = b;
  }
  ASSERT_NE(tool, nullptr);
  Arm(tool);
  Hover({40, 40});
  Press({40, 40});
  DragTo({200, 200});
  Release({200, 200});
  ASSERT_EQ(page->Count(), 1);
  EXPECT_EQ(page->Objects(0)->Width, 50);
  EXPECT_EQ(page->Objects(0)->Height, 30);
  EXPECT_EQ(page->Objects(0)->Left, 40);

  ui.Queue(TUiAnswer::Button(IDOK));
  Arm(tool);
  ClickWithTool({300, 300});
  EXPECT_EQ(page->Count(), 1);
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Text,
            QStringLiteral("Нельзя помещать два или более объектов TSizedAddIn на одну страницу."));
  EXPECT_EQ(ui.Calls()[0].Caption, QStringLiteral("Ошибка"));
  EXPECT_TRUE(ui.Calls()[0].Flags & MB_ICONERROR);
}

TEST_F(EditingTest, MouseCases) {
  struct Row {
    const char* name;
    bool gridAlign;
    Qt::KeyboardModifiers mods;
    int drag;
    int expectedLeft;
  };
  const Row rows[] = {
      {"grid 8, drag 5: no move", true, {}, 5, 40},
      {"grid 8, drag 13: one step", true, {}, 13, 48},
      {"grid 8, Alt, drag 5", true, Qt::AltModifier, 5, 45},
      {"no grid, drag 5", false, {}, 5, 45},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    page->Clear();
    TjqMemoView* memo = Memo("Memo1", 40, 40, 80, 20);
    form->SetGridStep(8);
    form->SetGridAlign(row.gridAlign);
    Select({});
    Drag({60, 50}, {60 + row.drag, 50}, row.mods);
    EXPECT_EQ(memo->Left, row.expectedLeft);
    EXPECT_EQ(memo->Top, 40);
  }
}

TEST_F(EditingTest, ResizeThroughZeroFlipsTheGrip) {
  form->SetGridAlign(false);
  TjqMemoView* memo = Memo("Memo1", 100, 100, 40, 30);
  Select({memo});
  Hover({140, 130});
  EXPECT_EQ(surface->Cursor(), crSizeNWSE);
  Press({140, 130});
  DragTo({80, 90});
  EXPECT_EQ(memo->Left, 80);
  EXPECT_EQ(memo->Width, 20);
  EXPECT_EQ(memo->Top, 90);
  EXPECT_EQ(memo->Height, 10);
  EXPECT_EQ(surface->ResizeCorner, 1);
  // The grip is now the top-left corner.
  DragTo({70, 85});
  EXPECT_EQ(memo->Left, 70);
  EXPECT_EQ(memo->Width, 30);
  Release({70, 85});
  EXPECT_EQ(surface->ResizeCorner, 0);
}

TEST_F(EditingTest, RubberBandPrefersObjectsToBands) {
  form->SetGridAlign(false);
  TjqBandView* band = Band("MasterData1", btMasterData, 100, 60);
  TjqMemoView* memo = Memo("Memo1", 300, 110, 50, 20);
  jqArrangeBands();
  Select({});
  // Touches only the band: the band (Ctrl starts a rubber band on an object).
  Drag({10, 120}, {50, 130}, Qt::ControlModifier);
  EXPECT_TRUE(band->Selected);
  EXPECT_FALSE(memo->Selected);
  // Touches band and memo: only the memo.
  Drag({10, 120}, {320, 130}, Qt::ControlModifier);
  EXPECT_FALSE(band->Selected);
  EXPECT_TRUE(memo->Selected);
  EXPECT_EQ(jqSelectedCount, 1);
}

TEST_F(EditingTest, SharedEdgeKeepsTheTotalWidth) {
  form->SetGridAlign(false);
  TjqMemoView* a = Memo("A", 100, 100, 60, 20);
  TjqMemoView* b = Memo("B", 160, 100, 40, 20);
  Select({a, b});
  for (int x : {158, 160, 162}) {
    Hover({x, 110});
    EXPECT_EQ(surface->Cursor(), crHSplit) << x;
  }
  Hover({158, 110});
  Press({158, 110});
  DragTo({168, 110});
  Release({168, 110});
  EXPECT_EQ(a->Width, 70);
  EXPECT_EQ(b->Left, 170);
  EXPECT_EQ(b->Width, 30);
}

TEST_F(EditingTest, GroupScalingKeepsNeighboursAdjacent) {
  form->SetGridAlign(false);
  TjqMemoView* a = Memo("A", 100, 100, 33, 20);
  TjqMemoView* b = Memo("B", 133, 100, 33, 20);
  TjqMemoView* c = Memo("C", 166, 100, 34, 20);
  Select({a, b, c});
  Hover({200, 120});
  EXPECT_EQ(surface->Cursor(), crSizeNWSE);
  Press({200, 120});
  DragTo({217, 120});
  Release({217, 120});
  EXPECT_EQ(a->Left, 100);
  EXPECT_EQ(a->Left + a->Width, b->Left);
  EXPECT_EQ(b->Left + b->Width, c->Left);
  EXPECT_EQ(c->Left + c->Width, 217);
}

TEST_F(EditingTest, KeysAndToolbarCommands) {
  TjqMemoView* memo = Memo("Memo1", 10, 10, 50, 20);
  auto picture = std::make_unique<TjqPictureView>();
  picture->Name = QStringLiteral("Picture1");
  picture->SetBounds(100, 10, 40, 40);
  TjqView* pic = picture.get();
  page->Add(std::move(picture));
  std::unique_ptr<TjqView> lineObject = jqCreateObject(otLine, QString());
  lineObject->Name = QStringLiteral("Line1");
  lineObject->SetBounds(10, 200, 100, 0);
  TjqView* line = lineObject.get();
  page->Add(std::move(lineObject));
  TjqBandView* band = Band("MasterData1", btMasterData, 300, 40);

  // Ctrl+5: frame widths of memo and picture, the new frame width.
  Select({memo, pic});
  Key('5', ssCtrl);
  EXPECT_EQ(memo->FrameWidth, 5.0f);
  EXPECT_EQ(pic->FrameWidth, 5.0f);
  EXPECT_EQ(jqNewFrameWidth, 5.0);
  // With a line: the new line width.
  Select({line});
  Key('3', ssCtrl);
  EXPECT_EQ(jqNewLineWidth, 3.0);
  EXPECT_EQ(jqNewFrameWidth, 5.0);

  // Side buttons change neither bands nor the new frame type; all and none set it.
  jqNewFrameType = 7;
  Select({memo, band});
  ClickButton(form->JqB1);
  EXPECT_EQ(memo->FrameTyp & 8, 8);
  EXPECT_EQ(band->GetBandType(), btMasterData);
  EXPECT_EQ(jqNewFrameType, 7);
  Key('F', ssCtrl);
  EXPECT_EQ(memo->FrameTyp, 15);
  EXPECT_EQ(jqNewFrameType, 15);
  Key('D', ssCtrl);
  EXPECT_EQ(memo->FrameTyp, 0);
  EXPECT_EQ(jqNewFrameType, 0);

  // Restriction bits object by object.
  struct Row {
    const char* name;
    quint16 restrictions;
    quint16 key;
    TShiftState shift;
    int left, width;
    bool survivesDelete;
  };
  const Row rows[] = {
      {"Shift+Right, no sizing: moves", jqrDontSize, VK_RIGHT, ssShift, 11, 50, true},
      {"Shift+Right: sizes", 0, VK_RIGHT, ssShift, 10, 51, true},
      {"Ctrl+Right, no moving", jqrDontMove, VK_RIGHT, ssCtrl, 10, 50, true},
      {"Ctrl+Right", 0, VK_RIGHT, ssCtrl, 11, 50, true},
      {"Ctrl+5, no modification", jqrDontModify, '5', ssCtrl, 10, 50, true},
      {"Delete, no deletion", jqrDontDelete, VK_DELETE, {}, 10, 50, true},
      {"Delete", 0, VK_DELETE, {}, 10, 50, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    page->Clear();
    TjqMemoView* m = Memo("M", 10, 10, 50, 20);
    TjqMemoView* free = Memo("F", 100, 100, 50, 20);
    m->Restrictions = row.restrictions;
    m->FrameWidth = 1;
    free->FrameWidth = 1;
    Select({m, free});
    Key(row.key, row.shift);
    TjqView* found = page->FindObject("M");
    ASSERT_EQ(found != nullptr, row.survivesDelete);
    if (!found) continue;
    EXPECT_EQ(found->Left, row.left);
    EXPECT_EQ(found->Width, row.width);
    if (row.key == '5') {
      EXPECT_EQ(found->FrameWidth, 1.0f);
      EXPECT_EQ(page->FindObject("F")->FrameWidth, 5.0f);
    }
  }

  // Arrow keys: nearest object to the right; with nothing there the farthest to the left.
  page->Clear();
  TjqMemoView* s = Memo("S", 100, 100, 50, 20);
  TjqMemoView* right = Memo("R", 300, 100, 50, 20);
  TjqMemoView* far = Memo("Far", 10, 100, 20, 20);
  Memo("Near", 60, 300, 20, 20);
  Select({s});
  Key(VK_RIGHT);
  EXPECT_TRUE(right->Selected);
  EXPECT_FALSE(s->Selected);
  Key(VK_RIGHT);
  EXPECT_TRUE(far->Selected);
}

TEST_F(EditingTest, StatusPanelAndName) {
  using Items = std::vector<std::pair<QPoint, QString>>;
  TjqMemoView* memo = Memo("Memo1", 10, 20, 50, 30);
  memo->Memo.Add(QStringLiteral("Итого"));
  TjqMemoView* other = Memo("Memo2", 100, 40, 50, 30);
  Select({memo});
  EXPECT_EQ(form->StatusPanelItems(), (Items{{QPoint(20, 1), QStringLiteral("10;20")},
                                             {QPoint(110, 1), QStringLiteral("50;30")}}));
  EXPECT_EQ(form->StatusText(2), QStringLiteral("Memo1: Итого"));
  form->SetUnits(1);
  EXPECT_EQ(form->StatusPanelItems()[0].second, QStringLiteral("2,78; 5,56"));
  form->SetUnits(0);
  Select({memo, other});
  EXPECT_EQ(form->StatusPanelItems(), (Items{{QPoint(20, 1), QStringLiteral("10;20")},
                                             {QPoint(170, 1), QStringLiteral("% 100,100")}}));
  EXPECT_EQ(form->StatusText(2), QString());
  TjqBandView* band = Band("MasterData1", btMasterData, 300, 40);
  Select({band});
  EXPECT_EQ(form->StatusText(2), QStringLiteral("MasterData1: ") + jqBandNames[btMasterData]);
}

TEST_F(EditingTest, MenuShortcutsAndEscape) {
  TjqMemoView* memo = Memo("Memo1", 10, 20, 50, 30);
  Select({memo});
  Key('C', ssCtrl);
  EXPECT_EQ(jqDesignerClipboard->size(), 1u);
  Key('V', ssCtrl);
  EXPECT_EQ(page->Count(), 2);
  Key('Z', ssCtrl);
  EXPECT_EQ(page->Count(), 1);
  Key('Y', ssCtrl);
  EXPECT_EQ(page->Count(), 2);
  Key('A', ssCtrl);
  EXPECT_EQ(jqSelectedCount, 2);
  // Escape disarms a tool and empties the selection.
  form->OB2->SetDown(true);
  Hover({200, 200});
  EXPECT_EQ(surface->Cursor(), crCross);
  Key(VK_ESCAPE);
  EXPECT_TRUE(form->OB1->Down());
  EXPECT_EQ(surface->Cursor(), crDefault);
  EXPECT_EQ(jqSelectedCount, 0);
}

TEST_F(EditingTest, ColourAndLineStyleButtons) {
  TjqMemoView* memo = Memo("Memo1", 10, 20, 50, 30);
  Select({memo});
  form->ClB1->Click();
  EXPECT_TRUE(form->Palette->isVisible());
  form->Palette->SelectedColor = clRed;
  form->Palette->OnColorPicked(form->Palette);
  EXPECT_EQ(memo->FillColor, clRed);
  EXPECT_EQ(jqNewFillColor, clRed);
  // The glyph shows the colour, and the palette reads it back.
  const QImage glyph = form->ClB1->GetGlyph().Image();
  EXPECT_EQ(glyph.pixel(2, 14), glyph.pixel(1, 13));
  EXPECT_EQ(QColorToColor(QColor::fromRgb(glyph.pixel(2, 14))), clRed);
  ClickButton(form->StB1);
  EXPECT_TRUE(form->LinePanel->isVisible());
  form->jqSpeedButton3->Click();
  EXPECT_FALSE(form->LinePanel->isVisible());
  EXPECT_EQ(memo->FrameStyle, 2);
  form->UndoBClick();
  form->UndoBClick();
  EXPECT_EQ(page->Objects(0)->FillColor, clTransparent);
  EXPECT_EQ(page->Objects(0)->FrameStyle, 0);
}

TEST_F(EditingTest, FontSizeBoxIgnoresNonWholeNumbers) {
  TjqMemoView* memo = Memo("Memo1", 10, 10, 50, 20);
  Select({memo});
  const int size = memo->Font.Size();
  form->C3->setEditText(QStringLiteral("10,5"));
  form->ToolbarCommand(form->C3);
  EXPECT_EQ(memo->Font.Size(), size);
  EXPECT_EQ(form->C3->currentText(), QString::number(size));
  form->C3->setEditText(QStringLiteral("14"));
  form->ToolbarCommand(form->C3);
  EXPECT_EQ(memo->Font.Size(), 14);
  EXPECT_EQ(jqNewFontSize, 14);
}

TEST_F(EditingTest, AlignmentAndSnap) {
  struct Row {
    const char* name;
    int command;  // 1..10 alignment, 11 snap to grid
    std::vector<int> lefts;
    std::vector<int> expected;
    quint16 firstRestrictions = 0;
  };
  const Row rows[] = {
      {"Align4 with two does nothing", 4, {10, 100}, {10, 100}},
      {"Align4 with three moves the middle", 4, {10, 30, 110}, {10, 60, 110}},
      {"Align4 sorts keys as text", 4, {5, 9000, 10000}, {5, 9000, 4502}},
      {"Align1 keeps an unmovable object", 1, {50, 10, 30}, {50, 30, 30}, jqrDontMove},
      {"snap rounds halves to even", 11, {12, 20, 13}, {16, 16, 16}, jqrDontMove},
  };
  form->SetGridStep(8);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    page->Clear();
    std::vector<TjqView*> views;
    for (std::size_t i = 0; i < row.lefts.size(); ++i) {
      views.push_back(Memo(QStringLiteral("M%1").arg(i), row.lefts[i], 10 + 30 * int(i), 20, 3));
    }
    views[0]->Restrictions = row.firstRestrictions;
    form->UnselectAll();
    for (TjqView* v : views) v->Selected = 1;
    jqSelectedCount = int(views.size());
    jqSelectionAnchor = nullptr;
    if (row.command == 11) {
      form->GB3->Click();
    } else {
      form->AlignClick(row.command);
    }
    for (std::size_t i = 0; i < views.size(); ++i) EXPECT_EQ(views[i]->Left, row.expected[i]) << i;
    if (row.command == 11) {
      EXPECT_EQ(views[0]->Width, 16);
    }
  }
  // A width of 3 becomes one grid step.
  page->Clear();
  TjqMemoView* thin = Memo("Thin", 0, 0, 3, 8);
  Select({thin});
  form->GB3->Click();
  EXPECT_EQ(thin->Width, 8);

  // Align3 centres one object on the page.
  TjqMemoView* one = Memo("One", 10, 10, 100, 20);
  Select({one});
  form->AlignClick(3);
  EXPECT_EQ(one->Left, (surface->width() - 100) / 2);

  // Default sizes.
  form->SetGridStep(4);
  jqNewFontSize = 14;
  EXPECT_EQ(form->DefaultObjectSize(0).Width(), 96);
  EXPECT_EQ(form->DefaultObjectSize(0).Height(), 24);
  form->SetGridStep(18);
  jqNewFontSize = 10;
  EXPECT_EQ(form->DefaultObjectSize(0).Width(), 108);
  EXPECT_EQ(form->DefaultObjectSize(0).Height(), 18);
}

TEST_F(EditingTest, PopupAddsOnlyCompatibleObjectItems) {
  TjqMemoView* memo = Memo("Memo1", 10, 10, 50, 20);
  auto picture = std::make_unique<TjqPictureView>();
  picture->SetBounds(100, 10, 40, 40);
  TjqView* pic = picture.get();
  page->Add(std::move(picture));
  Select({memo, pic});
  form->Popup1Popup();
  EXPECT_EQ(form->Popup1->actions().size(), 7);
  Select({memo});
  form->Popup1Popup();
  EXPECT_GT(form->Popup1->actions().size(), 7);
  // Opening again replaces the object items instead of adding more.
  const auto count = form->Popup1->actions().size();
  form->Popup1Popup();
  EXPECT_EQ(form->Popup1->actions().size(), count);
}

TEST_F(EditingTest, MenuItemsShowButtonGlyphsAndEngravedText) {
  // One step to undo: Undo enabled, Redo disabled.
  TjqMemoView* memo = Memo("Memo1", 10, 10, 50, 20);
  Select({memo});
  Key(VK_RIGHT, ssCtrl);
  ASSERT_TRUE(form->N46->isEnabled());
  ASSERT_FALSE(form->N48->isEnabled());
  form->EditMenu->popup(form->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form->EditMenu));
  const QImage shot = form->EditMenu->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect r = form->EditMenu->actionGeometry(form->N46);
  EXPECT_EQ(r.height(), 19);
  // The icon area holds Undo's glyph.
  const QColor menu = ColorToQColor(clMenu);
  const QImage glyph = jqMenuGlyph(*form->UndoB, true, menu);
  const QPoint icon(r.left() + 1, r.top() + (r.height() - 16) / 2);
  int differing = 0, drawn = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      if (shot.pixel(icon + QPoint(x, y)) != glyph.pixel(x, y)) ++differing;
      if (glyph.pixel(x, y) != menu.rgb()) ++drawn;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(drawn, 10);
  // Redo's disabled caption is engraved: highlight under shadow.
  const QRect redo = form->EditMenu->actionGeometry(form->N48);
  bool light = false, dark = false;
  for (int y = redo.top(); y <= redo.bottom(); ++y) {
    for (int x = redo.left() + 21; x < redo.right(); ++x) {
      const QRgb p = shot.pixel(x, y);
      light |= p == ColorToQColor(clBtnHighlight).rgb();
      dark |= p == ColorToQColor(clBtnShadow).rgb();
    }
  }
  EXPECT_TRUE(light);
  EXPECT_TRUE(dark);
  // An item is as wide as the widest caption plus the widest shortcut.
  EXPECT_GT(r.width(),
            QFontMetrics(form->EditMenu->font()).horizontalAdvance(QStringLiteral("Ctrl+Z")));
  form->EditMenu->hide();
}

TEST_F(EditingTest, MovingRepaintsOnlyTheOldAndNewRegions) {
  form->SetGridAlign(false);
  std::vector<TCountingView*> views;
  for (int i = 0; i < 500; ++i) {
    auto view = std::make_unique<TCountingView>();
    view->SetBounds(10 + (i % 25) * 30, 10 + (i / 25) * 30, 20, 20);
    view->Flags |= flNoUndo;  // not a registered class: it cannot be copied
    views.push_back(view.get());
    page->Add(std::move(view));
  }
  // Far away, outside every grown area of the moved objects.
  auto far = std::make_unique<TCountingView>();
  far->SetBounds(10, 900, 20, 20);
  TCountingView* farView = far.get();
  page->Insert(0, std::move(far));
  form->UnselectAll();
  for (TCountingView* v : views) v->Selected = 1;
  jqSelectedCount = 500;
  surface->ComputeSelectionBounds();
  for (TCountingView* v : views) v->Draws = 0;
  farView->Draws = 0;
  Hover({15, 15});
  Press({15, 15});
  DragTo({20, 15});
  DragTo({25, 15});
  EXPECT_EQ(views[0]->Left, 20);
  EXPECT_EQ(farView->Draws, 0);
  EXPECT_GT(views[0]->Draws, 0);
  Release({25, 15});
}

// Each band inserted with the tool shows at once, on the screen as a full repaint of the page
// shows it, and spans the page from its first drawing on, wherever the click was; also when its
// editor opens right after the insertion and is closed again.
TEST_F(EditingTest, InsertedBandsAreDrawnAtOnce) {
  form->SetGridShow(false);
  const struct {
    const char* name;
    int type;
    QPoint at;
  } bands[] = {
      {"page header", btPageHeader, {20, 30}},
      {"master data", btMasterData, {40, 150}},
      {"group header", btGroupHeader, {60, 250}},
      {"group footer", btGroupFooter, {80, 350}},
      {"page footer", btPageFooter, {100, 450}},
  };
  for (const bool editAfterInsert : {false, true}) {
    SCOPED_TRACE(editAfterInsert ? "edit after insert" : "no editor");
    form->EditAfterInsert = editAfterInsert;
    page->Clear();
    Memo("Memo1", 300, 20, 80, 20);
    form->UnselectAll();
    form->RepaintPage();
    for (const auto& band : bands) {
      SCOPED_TRACE(band.name);
      Arm(form->OB3);
      const int type = band.type;
      form->OnChooseBandType = [type](bool, int& chosen) {
        chosen = type;
        return true;
      };
      // The band's editor, where its type has one, is closed as the user closes it.
      QTimer closer;
      closer.setInterval(5);
      int closed = 0;
      QObject::connect(&closer, &QTimer::timeout, [&closed] {
        if (auto* editor = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
          editor->reject();
          ++closed;
        }
      });
      closer.start();
      const std::vector<TjqView*> before = page->ObjectPointers();
      ClickWithTool(band.at);
      QApplication::processEvents();
      closer.stop();
      EXPECT_EQ(closed, editAfterInsert && (type == btMasterData || type == btGroupHeader));
      const TjqView* inserted = nullptr;
      for (TjqView* v : page->ObjectPointers())
        if (std::find(before.begin(), before.end(), v) == before.end()) inserted = v;
      ASSERT_NE(inserted, nullptr);
      EXPECT_EQ(inserted->Left, 0);
      EXPECT_EQ(inserted->Width, page->PageGeometry.PageWidth);
      // Taken one after the other: the repaint replaces the buffer.
      const QImage shown = surface->grab().toImage();
      const QImage buffer = surface->Image().copy();
      EXPECT_EQ(buffer, Repainted());
      EXPECT_EQ(shown, surface->grab().toImage());
    }
  }
}

// A click into the font size box takes the focus there, as in any window: Ctrl+A then selects
// its text and leaves the objects' selection alone, and what is typed goes into the box.
TEST_F(EditingTest, FontSizeBoxTakesTheFocusOnAClick) {
  TjqMemoView* memo = Memo("Memo1", 10, 10, 50, 20);
  TjqMemoView* other = Memo("Memo2", 10, 40, 50, 20);
  Select({memo});
  const int otherSize = other->Font.Size();
  form->activateWindow();
  QLineEdit* box = form->C3->lineEdit();
  ASSERT_NE(box, nullptr);
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
  QApplication::processEvents();
  // Keys go where the focus is, as the window system delivers them.
  const auto focused = [] { return QApplication::focusWidget(); };
  ASSERT_TRUE(focused() == form->C3 || focused() == box);
  QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
  ASSERT_TRUE(focused() == form->C3 || focused() == box);
  EXPECT_EQ(jqSelectedCount, 1);
  EXPECT_FALSE(other->Selected);
  EXPECT_EQ(box->selectedText(), form->C3->currentText());
  QTest::keyClicks(focused(), QStringLiteral("16"));
  ASSERT_TRUE(focused() == form->C3 || focused() == box);
  QTest::keyClick(focused(), Qt::Key_Return);
  EXPECT_EQ(memo->Font.Size(), 16);
  EXPECT_EQ(other->Font.Size(), otherSize);
}

}  // namespace
}  // namespace quarnel::test

namespace quarnel::test {
namespace {

// With several texts selected the style buttons show what they all have, and a click on a
// pressed one takes the style off every one of them.
TEST_F(EditingTest, StyleButtonsShowWhatEverySelectedTextHas) {
  TjqMemoView* a = Memo("A", 10, 10, 50, 20);
  TjqMemoView* b = Memo("B", 10, 60, 50, 20);
  a->Font.SetStyle(fsBold | fsItalic);
  b->Font.SetStyle(fsBold);
  Select({a, b});
  EXPECT_TRUE(form->FnB1->Down());
  EXPECT_FALSE(form->FnB2->Down());
  EXPECT_FALSE(form->FnB3->Down());
  ClickButton(form->FnB1);
  EXPECT_EQ(a->Font.Style(), fsItalic);
  EXPECT_EQ(b->Font.Style(), 0);
  // Italic is not on both: the first click puts it on both.
  Select({a, b});
  EXPECT_FALSE(form->FnB2->Down());
  ClickButton(form->FnB2);
  EXPECT_EQ(a->Font.Style(), fsItalic);
  EXPECT_EQ(b->Font.Style(), fsItalic);
}

}  // namespace
}  // namespace quarnel::test
