// The alignment palette, grid and order commands, the object palette's tools, the default size
// of inserted objects and the object popup menu.
#include <QMenu>
#include <algorithm>
#include <cmath>

#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/designer_state.h"
#include "designer/dock.h"
#include "designer/menu_painter.h"
#include "designer/speed_button.h"
#include "engine/files/design_page.h"
#include "engine/model/round_even.h"
#include "engine/views/memo_view.h"

namespace quarnel {

namespace {

bool Movable(const TjqView* view) { return !(view->Restrictions & jqrDontMove); }

// Starting from the last selected object, each selected one that is strictly better replaces it.
template <typename Better>
TjqView* Extreme(const std::vector<TjqView*>& selected, Better better) {
  TjqView* best = selected.back();
  for (TjqView* view : selected) {
    if (better(view, best)) best = view;
  }
  return best;
}

// Sorted by the position written as "%4.4d" and compared as text; an object collected later
// goes before the equal keys already sorted in.
std::vector<TjqView*> SortedByText(const std::vector<TjqView*>& views, bool byTop) {
  std::vector<std::pair<QString, TjqView*>> sorted;
  for (TjqView* view : views) {
    const QString key = QString::asprintf("%4.4d", byTop ? view->Top : view->Left);
    const auto at =
        std::lower_bound(sorted.begin(), sorted.end(), key,
                         [](const auto& entry, const QString& k) { return entry.first < k; });
    sorted.insert(at, {key, view});
  }
  std::vector<TjqView*> result;
  for (auto& entry : sorted) result.push_back(entry.second);
  return result;
}

}  // namespace

TRect TjqDesignerForm::DefaultObjectSize(int) {
  const int w = GridStep.x == 18 ? 108 : 96;
  int h = GridStep.y == 18 ? 18 : 20;
  if (jqNewFontSize == 12 || jqNewFontSize == 13) h = 20;
  if (jqNewFontSize >= 14 && jqNewFontSize <= 16) h = 24;
  return TRect(0, 0, w, h);
}

void TjqDesignerForm::AlignClick(int number) {
  if (!EditedPage) return;
  const std::vector<TjqView*> selected = jqSelectedViews(EditedPage);
  if (selected.empty()) return;
  TjqView* anchor = jqCurrentAnchor();
  TjqView* reference =
      anchor && anchor->Selected ? anchor : EditedPage->Objects(jqLastSelectedIndex());
  TjqView* band = nullptr;
  if ((number == 1 || number == 5) && jqFindSelectedBand(band)) {
    // Arrange the objects lying in the band side by side; they need not be selected, so all of
    // them go into the undo step.
    std::vector<TjqView*> inside;
    for (TjqView* view : EditedPage->ObjectPointers()) {
      if (jqIsBand(view)) continue;
      if (view->Top >= band->Top && view->Top + view->Height <= band->Top + band->Height) {
        inside.push_back(view);
      }
    }
    std::vector<TjqView*> recorded = selected;
    recorded.insert(recorded.end(), inside.begin(), inside.end());
    if (!RecordUndoObjects(ukEdit, recorded, false)) SetModified(true);
    const std::vector<TjqView*> sorted = SortedByText(inside, false);
    if (number == 1) {
      const int top =
          Extreme(selected, [](TjqView* a, TjqView* b) { return a->Left < b->Left; })->Top;
      int x = EditedPage->LeftMargin();
      for (TjqView* view : sorted) {
        if (Movable(view)) {
          view->Left = x;
          view->Top = top;
        }
        x += view->Width;
      }
    } else {
      const int top = Extreme(selected, [](TjqView* a, TjqView* b) {
                        return a->Left + a->Width > b->Left + b->Width;
                      })->Top;
      int x = EditedPage->RightMargin();
      for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        TjqView* view = *it;
        if (Movable(view)) {
          view->Left = x - view->Width;
          view->Top = top;
        }
        x -= view->Width;
      }
    }
    if (Surface) Surface->ComputeSelectionBounds();
    RepaintPage();
    return;
  }
  const std::size_t count = selected.size();
  if ((number == 3 || number == 8)   ? count < 1
      : (number == 4 || number == 9) ? count < 3
                                     : count < 2) {
    return;
  }
  BeforeObjectsChange();
  const TjqView& r = *reference;
  switch (number) {
    case 1:
    case 5:
    case 6:
    case 10:
    case 2:
    case 7:
      for (TjqView* v : selected) {
        if (!Movable(v)) continue;
        if (number == 1) v->Left = r.Left;
        if (number == 5) v->Left = r.Left + r.Width - v->Width;
        if (number == 6) v->Top = r.Top;
        if (number == 10) v->Top = r.Top + r.Height - v->Height;
        if (number == 2) v->Left = r.Left + r.Width / 2 - v->Width / 2;
        if (number == 7) v->Top = r.Top + r.Height / 2 - v->Height / 2;
      }
      break;
    case 3: {
      const int l =
          Extreme(selected, [](TjqView* a, TjqView* b) { return a->Left < b->Left; })->Left;
      const TjqView* right = Extreme(
          selected, [](TjqView* a, TjqView* b) { return a->Left + a->Width > b->Left + b->Width; });
      const int shift = l + (right->Left + right->Width - l - (Surface ? Surface->width() : 0)) / 2;
      for (TjqView* v : selected) {
        if (Movable(v)) v->Left -= shift;
      }
      break;
    }
    case 8: {
      const int t = Extreme(selected, [](TjqView* a, TjqView* b) { return a->Top < b->Top; })->Top;
      const TjqView* bottom = Extreme(
          selected, [](TjqView* a, TjqView* b) { return a->Top + a->Height > b->Top + b->Height; });
      const int shift =
          t + (bottom->Top + bottom->Height - t - (Surface ? Surface->height() : 0)) / 2;
      for (TjqView* v : selected) {
        if (Movable(v)) v->Top -= shift;
      }
      break;
    }
    case 4:
    case 9: {
      const bool byTop = number == 9;
      std::vector<TjqView*> sorted = SortedByText(selected, byTop);
      const auto pos = [byTop](TjqView* v) -> qint32& { return byTop ? v->Top : v->Left; };
      const int step = (pos(sorted.back()) - pos(sorted.front())) / int(sorted.size() - 1);
      for (std::size_t i = 1; i + 1 < sorted.size(); ++i) {
        if (Movable(sorted[i])) pos(sorted[i]) = pos(sorted[i - 1]) + step;
      }
      break;
    }
    default:
      break;
  }
  if (Surface) Surface->ComputeSelectionBounds();
  FillInspector();
  RefreshInspector();
  RepaintPage();
}

void TjqDesignerForm::GB1Click() { SetGridShow(GB1->Down()); }

void TjqDesignerForm::GB2Click() { SetGridAlign(GB2->Down()); }

void TjqDesignerForm::GB3Click() {
  RecordUndo(ukEdit);
  const int gx = GridStep.x, gy = GridStep.y;
  const auto snap = [](int value, int step) { return step * jqRoundEven(double(value) / step); };
  for (TjqView* v : jqSelectedViews(EditedPage)) {
    v->Left = snap(v->Left, gx);
    v->Top = snap(v->Top, gy);
    v->Width = snap(v->Width, gx);
    v->Height = snap(v->Height, gy);
    if (v->Width == 0) v->Width = gx;
    if (v->Height == 0) v->Height = gy;
  }
  RepaintPage();
  RefreshInspector();
  if (Surface) Surface->ComputeSelectionBounds();
}

void TjqDesignerForm::ZB1Click() {
  if (!EditedPage) return;
  RecordUndo(ukZOrder);
  auto& list = EditedPage->ObjectList;
  std::stable_partition(list.begin(), list.end(), [](const std::unique_ptr<TjqView>& v) {
    return !(v->Selected && Movable(v.get()));
  });
  jqArrangeBands();
  RepaintPage();
}

void TjqDesignerForm::ZB2Click() {
  if (!EditedPage) return;
  RecordUndo(ukZOrder);
  auto& list = EditedPage->ObjectList;
  std::stable_partition(list.begin(), list.end(), [](const std::unique_ptr<TjqView>& v) {
    return v->Selected && Movable(v.get());
  });
  jqArrangeBands();
  RepaintPage();
}

void TjqDesignerForm::OB1Click() { jqStickyTool = false; }

void TjqDesignerForm::OB2MouseDown(TShiftState shift) {
  jqStickyTool = shift.testFlag(ssShift);
  if (Surface) Surface->SetCursor(crDefault);
}

void TjqDesignerForm::SetupOwnerDrawnMenus() {
  for (QMenu* menu : {FileMenu, EditMenu, ToolMenu, HelpMenu, Popup2}) MenuPainter->Adopt(menu);
  const std::pair<QAction*, TjqSpeedButton*> links[] = {
      {N23, FileBtn1}, {N19, FileBtn2}, {N20, FileBtn3}, {N39, FileBtn4}, {N46, UndoB},
      {N48, RedoB},    {N11, CutB},     {N12, CopyB},    {N13, PstB},     {N28, SelAllB},
      {N29, PgB1},     {N30, PgB2},     {N32, ZB1},      {N33, ZB2},      {N35, HelpBtn},
      {N15, PgB4},     {N41, PgB1},     {N43, PgB2},     {N44, PgB3},     {N45, PgB4}};
  for (const auto& [item, button] : links) MenuPainter->Link(item, button);
  // Item i of the extra-tools menu shows control i + 1 of the extra-tools toolbar (control 0
  // is its grip).
  const std::vector<QWidget*> tools = Panel6->Controls();
  const QList<QAction*> extra = MastMenu->actions();
  for (int i = 0; i < extra.size() && i + 1 < int(tools.size()); ++i) {
    if (auto* button = dynamic_cast<TjqSpeedButton*>(tools[size_t(i) + 1]))
      MenuPainter->Link(extra[i], button);
  }
}

void TjqDesignerForm::LinkPopupItems() {
  MenuPainter->Adopt(Popup1);
  MenuPainter->Link(N2, CutB);
  MenuPainter->Link(N1, CopyB);
  MenuPainter->Link(N3, PstB);
  MenuPainter->Link(N16, SelAllB);
}

void TjqDesignerForm::Popup1Popup() {
  MenuPainter->Forget(Popup1);
  UpdateToolbarState();
  const QList<QAction*> items = Popup1->actions();
  for (int i = 7; i < items.size(); ++i) {
    Popup1->removeAction(items[i]);
    if (items[i]->parent() == Popup1) delete items[i];
  }
  const std::vector<TjqView*> selected = jqSelectedViews(EditedPage);
  if (selected.size() == 1) {
    selected[0]->FillPopupMenu(Popup1);
  } else if (selected.size() > 1) {
    TjqView* last = selected.back();
    if (jqIsBand(last)) {
      LinkPopupItems();
      return;
    }
    const bool lastText = dynamic_cast<TjqMemoView*>(last) != nullptr;
    const bool compatible = std::all_of(selected.begin(), selected.end(), [&](TjqView* v) {
      if (lastText && dynamic_cast<TjqMemoView*>(v)) return true;
      if (last->TypeCode == otAddIn) return v->ClassName() == last->ClassName();
      return v->TypeCode == last->TypeCode;
    });
    if (compatible) last->FillPopupMenu(Popup1);
  }
  LinkPopupItems();
}

}  // namespace quarnel
