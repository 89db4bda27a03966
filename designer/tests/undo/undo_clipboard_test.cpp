// Undo and Redo of the designer window and the internal clipboard: bounded lists, steps of other
// pages, restricted deletes, cut, order, paste rules across windows, DisableUndo, and steps that
// must revert a whole command or survive unrecorded changes.
#include <algorithm>

#include <QElapsedTimer>
#include <QSet>

#include "designer/tests/editing_support.h"
#include "engine/views/line_view.h"
#include "engine/model/registries.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

class UndoTest : public EditingTestBase {
 protected:
  bool UndoEnabled() const { return form->N46->isEnabled() && form->UndoB->isEnabled(); }
  bool RedoEnabled() const { return form->N48->isEnabled() && form->RedoB->isEnabled(); }
  std::vector<QString> Names() const {
    std::vector<QString> names;
    for (TjqView* v : page->ObjectPointers()) names.push_back(v->Name);
    return names;
  }
};

TEST_F(UndoTest, MoveUndoRedoAndANewStepDropsRedo) {
  TjqMemoView* memo = Memo("Memo1", 40, 40, 80, 20);
  Select({memo});
  EXPECT_FALSE(UndoEnabled());
  Key(VK_RIGHT, ssCtrl);
  EXPECT_EQ(memo->Left, 41);
  EXPECT_TRUE(UndoEnabled());
  EXPECT_TRUE(report.Modified);
  form->UndoBClick();
  memo = static_cast<TjqMemoView*>(page->Objects(0));
  EXPECT_EQ(memo->Left, 40);
  EXPECT_FALSE(UndoEnabled());
  EXPECT_TRUE(RedoEnabled());
  form->RedoBClick();
  EXPECT_EQ(page->Objects(0)->Left, 41);
  form->UndoBClick();
  Select({page->Objects(0)});
  Key(VK_DOWN, ssCtrl);
  EXPECT_FALSE(RedoEnabled());
  EXPECT_TRUE(form->RedoList.empty());
}

TEST_F(UndoTest, AHundredStepsAreKept) {
  TjqMemoView* memo = Memo("Memo1", 0, 0, 80, 20);
  Select({memo});
  for (int i = 0; i < 101; ++i) Key(VK_RIGHT, ssCtrl);
  EXPECT_EQ(int(form->UndoList.size()), 100);
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(UndoEnabled()) << i;
    form->UndoBClick();
  }
  EXPECT_FALSE(UndoEnabled());
  // The oldest step was dropped: the object stays one pixel right.
  EXPECT_EQ(page->Objects(0)->Left, 1);
}

TEST_F(UndoTest, AStepOfAnotherPageWaits) {
  report.Pages->Add();
  TjqPage* second = report.Pages->Pages(1);
  TjqMemoView* memo = AddMemo(second, "Memo2", 10, 10, 50, 20);
  form->SwitchPage(1);
  Select({memo});
  Key(VK_RIGHT, ssCtrl);
  form->SwitchPage(0);
  form->UndoBClick();
  EXPECT_EQ(memo->Left, 11);
  EXPECT_TRUE(UndoEnabled());
  EXPECT_TRUE(form->RedoList.empty());
  form->SwitchPage(1);
  form->UndoBClick();
  EXPECT_EQ(second->Objects(0)->Left, 10);
}

TEST_F(UndoTest, RestrictedDeleteAndUndoRestoresPositionsAndNames) {
  TjqMemoView* a = Memo("A", 0, 0, 10, 10);
  TjqMemoView* b = Memo("B", 20, 0, 10, 10);
  TjqMemoView* c = Memo("C", 40, 0, 10, 10);
  Memo("D", 60, 0, 10, 10);
  b->Restrictions = jqrDontDelete;
  Select({a, b, c});
  Key(VK_DELETE);
  EXPECT_EQ(Names(), (std::vector<QString>{"B", "D"}));
  form->UndoBClick();
  EXPECT_EQ(Names(), (std::vector<QString>{"A", "B", "C", "D"}));
  EXPECT_EQ(page->Objects(2)->Left, 40);
}

TEST_F(UndoTest, CutThenTwoUndos) {
  TjqMemoView* memo = Memo("Memo1", 40, 40, 80, 20);
  Select({memo});
  Key(VK_RIGHT, ssCtrl);
  form->CutBClick();
  EXPECT_EQ(page->Count(), 0);
  EXPECT_EQ(jqDesignerClipboard->size(), 1u);
  form->UndoBClick();
  ASSERT_EQ(page->Count(), 1);
  EXPECT_EQ(page->Objects(0)->Left, 41);
  form->UndoBClick();
  EXPECT_EQ(page->Objects(0)->Left, 40);
}

TEST_F(UndoTest, OrderStepRestoresTheExactOrderWithNoUndoObjects) {
  std::vector<TjqMemoView*> memos;
  for (const char* name : {"M1", "M2", "M3", "M4", "M5"}) memos.push_back(Memo(name, 0, 0, 5, 5));
  memos[2]->Flags |= flNoUndo;
  Select({memos[0], memos[2]});
  form->ZB1->Click();
  EXPECT_EQ(Names(), (std::vector<QString>{"M2", "M4", "M5", "M1", "M3"}));
  form->UndoBClick();
  EXPECT_EQ(Names(), (std::vector<QString>{"M1", "M2", "M3", "M4", "M5"}));
  form->RedoBClick();
  EXPECT_EQ(Names(), (std::vector<QString>{"M2", "M4", "M5", "M1", "M3"}));
}

TEST_F(UndoTest, PasteRules) {
  TjqBandView* title = Band("ReportTitle1", btReportTitle, 0, 40);
  TjqBandView* data = Band("MasterData1", btMasterData, 100, 30);
  TjqMemoView* memo = Memo("Memo1", 30, 10, 60, 20);
  TjqMemoView* memo2 = Memo("Memo2", 100, 14, 60, 20);
  jqArrangeBands();

  // A second title band is skipped, and the report is still marked modified.
  Select({title});
  form->CopyBClick();
  EXPECT_TRUE(form->PstB->isEnabled());
  report.Modified = false;
  const int before = page->Count();
  form->PstBClick();
  EXPECT_EQ(page->Count(), before);
  EXPECT_TRUE(report.Modified);

  // Pasted onto a band: the band's top, the group's offsets kept, only the new objects selected.
  Select({memo, memo2});
  form->CopyBClick();
  Select({data});
  form->PstBClick();
  ASSERT_EQ(page->Count(), before + 2);
  TjqView* p1 = page->Objects(page->Count() - 2);
  TjqView* p2 = page->Objects(page->Count() - 1);
  EXPECT_EQ(p1->Top, 100);
  EXPECT_EQ(p2->Top, 100);
  EXPECT_EQ(p1->Left, 0);
  EXPECT_EQ(p2->Left, 70);
  EXPECT_FALSE(data->Selected);
  EXPECT_TRUE(p1->Selected && p2->Selected);
  EXPECT_EQ(jqSelectedCount, 2);

  // The names are new each time: the stem and the smallest free number.
  EXPECT_EQ(p1->Name, QStringLiteral("Memo3"));
  EXPECT_EQ(p2->Name, QStringLiteral("Memo4"));
  form->PstBClick();
  EXPECT_EQ(page->Objects(page->Count() - 2)->Name, QStringLiteral("Memo5"));
  EXPECT_EQ(page->Objects(page->Count() - 1)->Name, QStringLiteral("Memo6"));
  // One Undo removes one paste.
  form->UndoBClick();
  EXPECT_EQ(page->Count(), before + 2);
}

// Select all, copy and paste doubles the objects each round: ten thousand pasted onto ten
// thousand take their new names, all different, within seconds, and Undo and Redo of the paste
// take half the paste's time. The lines lie side by side over the page, so that drawing it
// costs the same for each line however many there are.
TEST_F(UndoTest, PasteOfTenThousandObjectsAndItsUndoAreQuickAndNameEachOnce) {
  constexpr int kCount = 10000;
  // Lines named prefix1, prefix2... on the page, all selected.
  const auto placeLines = [&](const QString& prefix, int count) {
    for (int i = 1; i <= count; ++i) {
      auto line = std::make_unique<TjqLineView>();
      line->Name = prefix + QString::number(i);
      line->SetBounds(10 + i % 100 * 7, 10 + i / 100 * 7, 5, 0);
      page->Add(std::move(line));
    }
    form->SelAllBClick();
  };
  // Undo and Redo of the paste of count objects just made, in processor seconds: the best of
  // three rounds of each, so that a busy machine's pause in one of them is not read as their
  // cost. Each round gives the page back as it was before and after the paste.
  const auto undoRedoSeconds = [&](int count, const QString& lastBefore) {
    const std::vector<QString> pasted = Names();
    double undo = 0, redo = 0;
    for (int round = 0; round < 3; ++round) {
      double started = ThreadSeconds();
      form->UndoBClick();
      const double undone = ThreadSeconds() - started;
      EXPECT_EQ(page->Count(), count);
      if (page->Count() == count) {
        EXPECT_EQ(page->Objects(count - 1)->Name, lastBefore);
      }
      started = ThreadSeconds();
      form->RedoBClick();
      const double redone = ThreadSeconds() - started;
      EXPECT_EQ(Names(), pasted);
      undo = round == 0 ? undone : std::min(undo, undone);
      redo = round == 0 ? redone : std::min(redo, redone);
    }
    return undo + redo;
  };
  // The yardstick: a paste of a quarter as many onto a page a quarter as big, then deleted.
  placeLines(QStringLiteral("Small"), kCount / 4);
  form->CopyBClick();
  form->PstBClick();
  const double quarter = undoRedoSeconds(kCount / 4, QStringLiteral("Small%1").arg(kCount / 4));
  form->SelAllBClick();
  Key(VK_DELETE);
  ASSERT_EQ(page->Count(), 0);

  placeLines(QStringLiteral("Line"), kCount);
  ASSERT_EQ(jqSelectedCount, kCount);
  const qint64 peakBefore = PeakMemory();
  QElapsedTimer timer;
  timer.start();
  form->CopyBClick();
  form->PstBClick();
  // About a second on a quiet machine; room for a loaded one under the sanitizers.
  EXPECT_LT(timer.elapsed(), 60000);
  // Some kilobytes an object, in the clipboard, the page and the undo step: about 0.7 GB under
  // the sanitizers, which keep freed memory and pad every block.
  EXPECT_LT(PeakMemory() - peakBefore, 1536LL << 20);
  ASSERT_EQ(page->Count(), 2 * kCount);
  QSet<QString> names;
  for (TjqView* v : page->ObjectPointers()) names.insert(v->Name.toUpper());
  EXPECT_EQ(names.size(), 2 * kCount);
  EXPECT_EQ(page->Objects(kCount)->Name, QStringLiteral("Line%1").arg(kCount + 1));
  EXPECT_EQ(page->Objects(2 * kCount - 1)->Name, QStringLiteral("Line%1").arg(2 * kCount));
  EXPECT_EQ(jqSelectedCount, kCount);

  // Undo and Redo find the pasted objects on the page by what the step holds: four times the
  // objects on a page four times as big take about four times as long, where a search of the
  // page for each object would make it sixteen. (Measured against a smaller paste of the same
  // run rather than against the paste: what a paste costs beside them depends on what the
  // machine charges for fresh memory.)
  const double whole = undoRedoSeconds(kCount, QStringLiteral("Line%1").arg(kCount));
  EXPECT_LT(whole, 8 * quarter) << "undo and redo of " << kCount << " objects " << whole
                                << " s, of " << kCount / 4 << " objects " << quarter << " s";
}

// A dialog page's surface lies in a window of its own, outside the scroll box of report pages.
TEST_F(UndoTest, PasteOntoADialogPage) {
  TjqMemoView* memo = Memo("Memo1", 30, 10, 60, 20);
  Select({memo});
  form->CopyBClick();
  CloseWindow();
  report.Pages->Add();
  TjqPage* dialog = report.Pages->Pages(1);
  dialog->PageKind = ptDialog;
  OpenWindow();
  form->SwitchPage(1);
  form->PstBClick();
  ASSERT_EQ(dialog->Count(), 1);
  EXPECT_EQ(dialog->Objects(0)->Left, 0);
  EXPECT_EQ(dialog->Objects(0)->Top, 0);
}

// A pasted object goes where the user looks, by clicks and keys: to the top-left of the part of
// the page the window shows (on the grid), or onto the upper edge of the band clicked before.
TEST_F(UndoTest, PasteLandsWhereThePageIsShownOrOnTheClickedBand) {
  form->SetGridStep(8);
  Band("MasterData1", btMasterData, 600, 40);
  Memo("Memo1", 130, 60, 60, 20);
  jqArrangeBands();
  form->RepaintPage();
  const auto click = [this](QPoint at) {
    QTest::mouseClick(surface, Qt::LeftButton, {}, at);
    QApplication::processEvents();
  };
  const auto keys = [this](Qt::Key key, Qt::KeyboardModifiers mods) {
    QTest::keyClick(surface, key, mods);
    QApplication::processEvents();
  };
  const auto pasted = [this]() -> TjqView* {
    const std::vector<TjqView*> selected = jqSelectedViews(page);
    return selected.size() == 1 && selected[0]->Name == QStringLiteral("Memo2") ? selected[0]
                                                                                 : nullptr;
  };
  click({160, 70});
  ASSERT_EQ(jqSelectedCount, 1);
  keys(Qt::Key_C, Qt::ControlModifier);
  ASSERT_EQ(jqDesignerClipboard->size(), 1u);

  // Scrolled down two pages of the key: the first grid line in sight.
  keys(Qt::Key_PageDown, {});
  keys(Qt::Key_PageDown, {});
  const int hidden = -surface->mapTo(form->ScrollBox1->viewport(), QPoint(0, 0)).y();
  ASSERT_GT(hidden, 300);
  keys(Qt::Key_V, Qt::ControlModifier);
  TjqView* memo = pasted();
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->Left, 0);
  EXPECT_EQ(memo->Top, hidden / 8 * 8);
  form->UndoBClick();

  // The band clicked: its upper edge.
  click({50, 610});
  ASSERT_EQ(jqSelectedCount, 1);
  keys(Qt::Key_V, Qt::ControlModifier);
  memo = pasted();
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->Left, 0);
  EXPECT_EQ(memo->Top, 600);
}

TEST_F(UndoTest, TextSurvivesTheClipboardAndALaterWindow) {
  TjqMemoView* memo = Memo("Memo1", 30, 10, 60, 20);
  memo->Memo.Add(QStringLiteral("Итого € ✓"));
  Select({memo});
  form->CopyBClick();
  CloseWindow();
  TjqReport other;
  other.Pages->Add();
  jqCurReport = &other;
  page = other.Pages->Pages(0);
  OpenWindow();
  form->PstBClick();
  ASSERT_EQ(page->Count(), 1);
  EXPECT_EQ(page->Objects(0)->Memo.Strings(0), QStringLiteral("Итого € ✓"));
  EXPECT_EQ(page->Objects(0)->Name, QStringLiteral("Memo1"));
  CloseWindow();
  jqCurReport = &report;
}

TEST_F(UndoTest, DisableUndoMarksModifiedAndKeepsTheList) {
  TjqMemoView* memo = Memo("Memo1", 40, 40, 80, 20);
  Select({memo});
  Key(VK_RIGHT, ssCtrl);
  form->DisableUndo = true;
  report.Modified = false;
  Key(VK_RIGHT, ssCtrl);
  EXPECT_TRUE(report.Modified);
  EXPECT_EQ(form->UndoList.size(), 1u);
}

TEST_F(UndoTest, OneUndoRevertsAWholeCommand) {
  // Deleting a child band clears the link of its parent; Undo brings both back.
  TjqBandView* parent = Band("MasterData1", btMasterData, 0, 30);
  TjqBandView* child = Band("Child1", btChild, 40, 30);
  parent->ChildBand = QStringLiteral("Child1");
  Select({child});
  Key(VK_DELETE);
  EXPECT_TRUE(parent->ChildBand.isEmpty());
  form->UndoBClick();
  ASSERT_EQ(page->Count(), 2);
  EXPECT_EQ(static_cast<TjqBandView*>(page->Objects(0))->ChildBand, QStringLiteral("Child1"));
  form->RedoBClick();
  ASSERT_EQ(page->Count(), 1);
  EXPECT_TRUE(static_cast<TjqBandView*>(page->Objects(0))->ChildBand.isEmpty());
}

TEST_F(UndoTest, ArrangeInABandUndoesEveryObject) {
  TjqBandView* band = Band("MasterData1", btMasterData, 100, 40);
  TjqMemoView* a = Memo("A", 300, 110, 50, 20);
  TjqMemoView* b = Memo("B", 100, 105, 60, 20);
  Select({band, a});
  form->Align1->Click();
  EXPECT_EQ(b->Left, 0);
  EXPECT_EQ(a->Left, 60);
  form->UndoBClick();
  EXPECT_EQ(page->FindObject("A")->Left, 300);
  EXPECT_EQ(page->FindObject("B")->Left, 100);
  EXPECT_EQ(page->FindObject("B")->Top, 105);
}

TEST_F(UndoTest, AltArrowTakesAnEditStep) {
  TjqMemoView* a = Memo("A", 10, 10, 50, 20);
  Memo("B", 10, 100, 50, 20);
  Select({a});
  report.Modified = false;
  Key(VK_DOWN, ssAlt);
  EXPECT_EQ(a->Top, 80);
  EXPECT_TRUE(report.Modified);
  form->UndoBClick();
  EXPECT_EQ(page->FindObject("A")->Top, 10);
}

TEST_F(UndoTest, StepsSurviveUnrecordedChanges) {
  TjqMemoView* a = Memo("A", 0, 0, 10, 10);
  TjqMemoView* b = Memo("B", 20, 0, 10, 10);
  TjqMemoView* c = Memo("C", 40, 0, 10, 10);
  Select({a, b, c});
  Key(VK_RIGHT, ssCtrl);
  // Unrecorded: two objects go, the list is shorter than the step's positions.
  form->DisableUndo = true;
  Select({a, b});
  Key(VK_DELETE);
  form->DisableUndo = false;
  ASSERT_EQ(page->Count(), 1);
  form->UndoBClick();
  ASSERT_EQ(page->Count(), 1);
  EXPECT_EQ(page->Objects(0)->Name, QStringLiteral("C"));
  EXPECT_EQ(page->Objects(0)->Left, 40);
  // Redo finds C by its ID although it is now at position 0.
  form->RedoBClick();
  EXPECT_EQ(page->Objects(0)->Left, 41);
}

}  // namespace
}  // namespace quarnel::test
