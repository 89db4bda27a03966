// The design surface's mouse handling: selecting, rubber band, moving, resizing one object,
// scaling a group, dragging a shared edge, drawing lines and inserting with the armed tool.
#include <QDropEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/designer_state.h"
#include "designer/dock.h"
#include "designer/field_drag.h"
#include "designer/speed_button.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/round_even.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "platform/rtl/formatting.h"
#include "platform/ui/keys.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

namespace {

// The armed tool of the palette: the first button of Panel4 that is down.
TjqSpeedButton* ArmedTool(TjqDesignerForm* form) {
  for (QObject* child : form->Panel4->children()) {
    auto* button = dynamic_cast<TjqSpeedButton*>(child);
    if (button && button->Down()) return button;
  }
  return nullptr;
}

}  // namespace

void TjqDesignerPage::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  setCursor(CursorShape(cursor));
}

void TjqDesignerPage::ResetMouseState() {
  Pressed = false;
  SkipNextDown = false;
  RubberBand = false;
  SetCursor(crDefault);
  ResizeCorner = 0;
}

void TjqDesignerPage::SnapToGrid(int& x, int& y) {
  if (!Designer->GridAlign) return;
  x = Designer->GridStep.x * (x / Designer->GridStep.x);
  y = Designer->GridStep.y * (y / Designer->GridStep.y);
}

bool TjqDesignerPage::SnapDelta(int& dx, int& dy) {
  const int sx = Designer->GridStep.x, sy = Designer->GridStep.y;
  if (std::abs(dx) < sx && std::abs(dy) < sy) return false;
  dx -= dx % sx;
  dy -= dy % sy;
  return true;
}

bool TjqDesignerPage::SnapToCorner(int& x, int& y) {
  double best = Designer->GridStep.x;
  bool found = false;
  int bx = x, by = y;
  for (TjqView* v : jqDesignerObjects()) {
    const TPoint corners[] = {{v->Left, v->Top},
                              {v->Left + v->Width, v->Top},
                              {v->Left + v->Width, v->Top + v->Height},
                              {v->Left, v->Top + v->Height}};
    for (const TPoint& c : corners) {
      const double d = std::hypot(double(c.x() - x), double(c.y() - y));
      if (d < best) {
        best = d;
        bx = c.x();
        by = c.y();
        found = true;
      }
    }
  }
  if (found) {
    x = bx;
    y = by;
  }
  return found;
}

bool TjqDesignerPage::Snapping(TShiftState shift) const {
  return Designer->GridAlign != shift.testFlag(ssAlt);
}

bool TjqDesignerPage::MarkHit(int mx, int my, int x, int y, int e) const {
  return mx >= x - e && mx <= x + e + 1 && my >= y - e && my <= y + e + 1;
}

TRegion TjqDesignerPage::SelectedArea() const {
  TRegion area;
  for (TjqView* view : jqDesignerObjects()) {
    if (view->Selected) area.Union(view->GetClipRgn(true));
  }
  return area;
}

TRegion TjqDesignerPage::BeginSelectionChange() {
  if (Designer->Selection == 1) return SelectedArea();
  DrawMarks(2);
  return TRegion();
}

void TjqDesignerPage::EndSelectionChange(const TRegion& before) {
  if (Designer->Selection == 1) {
    RepaintChanged(before);
  } else {
    DrawMarks(2);
  }
}

void TjqDesignerPage::RepaintChanged(const TRegion& before) {
  TRegion area = before;
  area.Union(SelectedArea());
  DrawPage(jqLastSelectedIndex(), &area);
}

// ---- press

void TjqDesignerPage::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TjqCustomControl::MouseDown(button, shift, x, y);
  CtrlAtDown = shift.testFlag(ssCtrl);
  if (SkipNextDown) {
    SkipNextDown = false;
    return;
  }
  TjqPage* page = Designer->EditedPage;
  if (!page) return;
  if (button == mbRight && Pressed && RubberBand) XorRect(jqDragRect);
  RubberBand = false;
  DrawMarks(1);
  Pressed = true;
  const auto emptySelection = [this] {
    Designer->UnselectAll();
    jqSelectedCount = 0;
    GroupHandleIndex = -1;
    jqSelectionBoundsValid = false;
    jqSelectionAnchor = nullptr;
  };
  if (button == mbLeft && (shift.testFlag(ssCtrl) || cursor_ == crCross)) {
    RubberBand = true;
    if (cursor_ == crCross) {
      if (page->PageKind == ptReport) XorRect(jqDragRect);
      SnapToGrid(x, y);
      jqDragStartRect = jqDragRect;
    }
    jqDragRect = TRect(x, y, x, y);
    emptySelection();
    return;
  }
  if (button == mbLeft && cursor_ == kPencilCursor) {
    if (Designer->GridAlign && !SnapToCorner(x, y)) {
      x = Designer->GridStep.x * jqRoundEven(double(x) / Designer->GridStep.x);
      y = Designer->GridStep.y * jqRoundEven(double(y) / Designer->GridStep.y);
    }
    jqDragRect = TRect(x, y, x, y);
    emptySelection();
    LastPoint = TPoint(x, y);
    return;
  }
  if (cursor_ == crDefault) {
    const std::vector<TjqView*> objects = page->ObjectPointers();
    TjqView* hit = nullptr;
    for (int i = int(objects.size()) - 1; i >= 0 && !hit; --i) {
      TjqView* v = objects[i];
      if (v->Width < 3 || v->Height < 3) {
        const int l = std::min(v->Left, v->Left + v->Width),
                  r = std::max(v->Left, v->Left + v->Width);
        const int t = std::min(v->Top, v->Top + v->Height),
                  b = std::max(v->Top, v->Top + v->Height);
        if (x >= l - 3 && x < r + 3 && y >= t - 3 && y < b + 3) hit = v;
      } else if (v->GetClipRgn(false).Contains(x, y)) {
        hit = v;
      }
    }
    if (hit) {
      if (shift.testFlag(ssShift)) {
        hit->Selected = hit->Selected ? 0 : 1;
        jqSelectedCount += hit->Selected ? 1 : -1;
      } else if (!hit->Selected) {
        Designer->UnselectAll();
        hit->Selected = 1;
        jqSelectedCount = 1;
      }
      if (jqSelectedCount == 0) {
        jqSelectionAnchor = nullptr;
      } else if (jqSelectedCount == 1) {
        jqSelectionAnchor = hit;
      } else if (TjqView* anchor = jqCurrentAnchor(); anchor && !anchor->Selected) {
        jqSelectionAnchor = nullptr;
      }
    } else {
      Designer->UnselectAll();
      jqSelectedCount = 0;
      jqSelectionAnchor = nullptr;
      if (button == mbLeft) {
        RubberBand = true;
        jqDragRect = TRect(x, y, x, y);
        return;
      }
    }
    ComputeSelectionBounds();
  }
  if (jqSelectedCount == 0) {
    GroupHandleIndex = -1;
    jqSelectionBoundsValid = false;
  }
  LastPoint = TPoint(x, y);
  Moved = false;
  jqFirstMovePending = true;
  BandFirstMove = true;
  if (button == mbRight) {
    DrawMarks(1);
    Pressed = false;
    Designer->UpdateToolbarState();
    Designer->Popup1Popup();
    Designer->Popup1->popup(mapToGlobal(QPoint(x, y)));
  } else if (Designer->Selection == 0) {
    DrawMarks(2);
  }
}

// ---- move

void TjqDesignerPage::MouseMove(TShiftState shift, int x, int y) {
  TjqCustomControl::MouseMove(shift, x, y);
  TjqPage* page = Designer->EditedPage;
  if (!page) return;
  const bool reportPage = page->PageKind == ptReport;
  Moved = true;
  FieldDrag = false;
  const auto stepPasses = [&](int& dx, int& dy) {
    dx = x - LastPoint.x();
    dy = y - LastPoint.y();
    return !Snapping(shift) || SnapDelta(dx, dy);
  };
  int dx = 0, dy = 0;
  if (jqFirstMovePending && Pressed && !RubberBand && stepPasses(dx, dy)) {
    jqBuildSelectionRegion();
    Designer->RecordUndo(ukEdit);
  }
  const auto finish = [this] {
    Designer->PBox1->update();
    jqDragRectShown = false;
  };
  if (!Pressed) {
    if (Designer->OB6->Down()) {
      ToolMode = 1;
      SetCursor(kPencilCursor);
    } else if (Designer->OB1->Down()) {
      ToolMode = 1;
      SetCursor(crDefault);
      if (jqSelectedCount == 0) {
        jqDragRectShown = false;
        jqDragRect = TRect(x, y, x, y);
      }
    } else {
      ToolMode = 0;
      if (cursor_ != crCross) {
        int sx = x, sy = y;
        SnapToGrid(sx, sy);
        TjqSpeedButton* tool = ArmedTool(Designer);
        TRect size = Designer->DefaultObjectSize(tool ? int(tool->Tag()) : 0);
        int w = size.Width(), h = size.Height();
        if (Designer->OB3->Down()) w = width();
        jqDragRect = TRect(sx, sy, sx + w, sy + h);
        if (reportPage) XorRect(jqDragRect);
        SetCursor(crCross);
      }
    }
  }
  if (ToolMode == 0 && !Pressed) {
    if (reportPage) XorRect(jqDragRect);
    SnapToGrid(x, y);
    jqDragRect = TRect(x, y, x + jqDragRect.Width(), y + jqDragRect.Height());
    if (reportPage) XorRect(jqDragRect);
    jqDragRectShown = true;
    finish();
    return;
  }
  const std::vector<TjqView*> objects = page->ObjectPointers();
  if (!Pressed && jqSelectedCount == 1 && ToolMode == 1 && !Designer->OB6->Down()) {
    TjqView* a = nullptr;
    for (TjqView* v : objects) {
      if (v->Selected) a = v;
    }
    if (a) {
      const int l = a->Left, t = a->Top, r = a->Left + a->Width, b = a->Top + a->Height;
      const int mx = a->Left + a->Width / 2, my = a->Top + a->Height / 2;
      const int e = 2;
      if (MarkHit(x, y, l, t, e) || MarkHit(x, y, r, b, e)) {
        SetCursor(crSizeNWSE);
      } else if (MarkHit(x, y, r, t, e) || MarkHit(x, y, l, b, e)) {
        SetCursor(crSizeNESW);
      } else if (MarkHit(x, y, mx, t, e) || MarkHit(x, y, mx, b, e)) {
        SetCursor(crSizeNS);
      } else if (MarkHit(x, y, l, my, e) || MarkHit(x, y, r, my, e)) {
        SetCursor(crSizeWE);
      } else {
        SetCursor(crDefault);
      }
    }
  }
  if (Pressed && RubberBand) {
    XorRect(jqDragRect);
    if (cursor_ == crCross) SnapToGrid(x, y);
    jqDragRect.Right = x;
    jqDragRect.Bottom = y;
    XorRect(jqDragRect);
    if (cursor_ == crCross) {
      jqDragRectShown = true;
      finish();
    }
    return;
  }
  if (Pressed && cursor_ == kPencilCursor) {
    if (!stepPasses(dx, dy)) return;
    DrawLinePreview(jqDragRect);
    jqDragRect.Right += dx;
    jqDragRect.Bottom += dy;
    DrawLinePreview(jqDragRect);
    LastPoint += TPoint(dx, dy);
    return;
  }
  if (!Pressed && jqSelectedCount > 1 && ToolMode == 1) {
    if (GroupHandleIndex >= 0 && GroupHandleIndex < int(objects.size())) {
      const TjqView* h = objects[GroupHandleIndex];
      if (MarkHit(x, y, h->Left + h->Width, h->Top + h->Height, 2)) SetCursor(crSizeNWSE);
    }
    for (TjqView* p : objects) {
      if (!p->Selected || jqIsBand(p) || p->TypeCode == otLine) continue;
      if (x < p->Left || x > p->Left + p->Width || y < p->Top || y > p->Top + p->Height) continue;
      for (TjqView* w : objects) {
        if (w == p || !w->Selected || jqIsBand(w)) continue;
        if (w->Left + w->Width == p->Left && x >= p->Left && x <= p->Left + 2) {
          SetCursor(crHSplit);
          SplitLine.Line = TRect(p->Left, p->Top, p->Left, p->Top + p->Height);
          SplitLine.X = p->Left;
          SplitLine.LeftView = w;
          SplitLine.RightView = p;
        } else if (w->Left == p->Left + p->Width && x >= w->Left - 2 && x <= w->Left) {
          SetCursor(crHSplit);
          SplitLine.Line = TRect(w->Left, p->Top, w->Left, p->Top + p->Height);
          SplitLine.X = w->Left;
          SplitLine.LeftView = p;
          SplitLine.RightView = w;
        }
      }
    }
  }
  if (Pressed && ToolMode == 1) {
    if (stepPasses(dx, dy)) {
      if (cursor_ == crHSplit && jqSelectionBoundsValid) {
        XorLine(SplitLine.Line);
        SplitLine.Line.Left += dx;
        SplitLine.Line.Right += dx;
        XorLine(SplitLine.Line);
        LastPoint += TPoint(dx, 0);
      } else if (cursor_ != crDefault && jqSelectionBoundsValid) {
        ScaleGroup(dx, dy);
        LastPoint += TPoint(dx, dy);
      } else if (cursor_ == crDefault && jqSelectedCount >= 1) {
        MoveSelection(dx, dy, shift);
        LastPoint += TPoint(dx, dy);
      } else if (cursor_ != crDefault && jqSelectedCount == 1) {
        ResizeOne(dx, dy);
        LastPoint += TPoint(dx, dy);
      }
    }
    // Auto-scroll while the left button alone drags.
    if ((shift & (ssShift | ssAlt | ssCtrl | ssLeft | ssRight | ssMiddle)) == TShiftState(ssLeft)) {
      auto* scroll = Designer->ScrollBox1;
      QScrollBar* hbar = scroll->horizontalScrollBar();
      QScrollBar* vbar = scroll->verticalScrollBar();
      const int cw = scroll->viewport()->width(), ch = scroll->viewport()->height();
      bool changed = false;
      const auto follow = [&changed](QScrollBar* bar, int at, int client) {
        const int old = bar->value();
        if (at > client + bar->value()) bar->setValue(at - client);
        if (at < bar->value()) bar->setValue(at);
        changed |= bar->value() != old;
      };
      const int generation = bufferGeneration_;
      follow(hbar, x, cw);
      follow(vbar, y, ch);
      // The surface keeps its back buffer while the box scrolls within it: what is XOR-drawn
      // in it stays valid. A buffer made anew for the part now seen lacks what the drag drew:
      // it is drawn again.
      if (changed && generation != bufferGeneration_) {
        if (RubberBand) {
          XorRect(jqDragRect);
        } else if (cursor_ == kPencilCursor) {
          DrawLinePreview(jqDragRect);
        } else if (cursor_ == crHSplit) {
          XorLine(SplitLine.Line);
        } else if (Designer->Selection == 0) {
          DrawMarks(2);
        }
      }
      if (changed) update();
    }
  }
  finish();
}

void TjqDesignerPage::MoveSelection(int dx, int dy, TShiftState shift) {
  TjqPage* page = Designer->EditedPage;
  std::vector<TjqView*> selected = jqSelectedViews(page);
  if (BandFirstMove && selected.size() == 1 && (dx != 0 || dy != 0) && !shift.testFlag(ssAlt) &&
      jqIsBand(selected[0]) && !(selected[0]->Restrictions & jqrDontMove)) {
    // A dragged band takes the objects lying on it along. XOR frames: the band's frame goes
    // now and the frames of the whole new selection come, so each is erased as it was drawn.
    const bool xorFrames = Designer->Selection != 1;
    if (xorFrames) DrawMarks(2);
    const TjqView* band = selected[0];
    for (TjqView* v : page->ObjectPointers()) {
      if (jqIsBand(v) || v->Selected) continue;
      if (v->Left >= band->Left && v->Top >= band->Top &&
          v->Left + v->Width <= band->Left + band->Width &&
          v->Top + v->Height <= band->Top + band->Height) {
        // Recorded with the move's step so that Undo puts them back too.
        Designer->RecordUndoObjects(ukEdit, {v}, true);
        v->Selected = 1;
        ++jqSelectedCount;
      }
    }
    if (xorFrames) DrawMarks(2);
    Designer->UpdateToolbarState();
    ComputeSelectionBounds();
    selected = jqSelectedViews(page);
  }
  BandFirstMove = false;
  const TRegion before = BeginSelectionChange();
  bool cross = false;
  for (TjqView* v : selected) {
    if (v->Restrictions & jqrDontMove) continue;
    v->Left += dx;
    v->Top += dy;
    cross |= v->ClassName() == QStringLiteral("TjqCrossView");
  }
  if (cross && Designer->Selection == 1) {
    DrawPage(10000, nullptr);
  } else {
    EndSelectionChange(before);
  }
}

void TjqDesignerPage::ScaleGroup(int dx, int dy) {
  const TRegion before = BeginSelectionChange();
  if (jqDragRect.Right + dx >= jqDragRect.Left && jqDragRect.Bottom + dy >= jqDragRect.Top) {
    jqDragRect.Right += dx;
    jqDragRect.Bottom += dy;
  }
  // Bounds without width or height leave that direction as it is.
  const bool scaleX = jqDragStartRect.Width() != 0;
  const bool scaleY = jqDragStartRect.Height() != 0;
  const double kx = scaleX ? double(jqDragRect.Width()) / jqDragStartRect.Width() : 1.0;
  const double ky = scaleY ? double(jqDragRect.Height()) / jqDragStartRect.Height() : 1.0;
  for (TjqView* v : jqSelectedViews(Designer->EditedPage)) {
    if (v->Restrictions & jqrDontSize) continue;
    if (scaleX) {
      const double b = (v->GroupRect.Left - SelectionTopLeft.x()) * kx;
      const double a = v->GroupRect.Width * kx;
      v->Left = SelectionTopLeft.x() + jqRoundEven(b);
      v->Width = jqRoundEven(b + a) - jqRoundEven(b);
    }
    if (scaleY) {
      const double b = (v->GroupRect.Top - SelectionTopLeft.y()) * ky;
      const double a = v->GroupRect.Height * ky;
      v->Top = SelectionTopLeft.y() + jqRoundEven(b);
      v->Height = jqRoundEven(b + a) - jqRoundEven(b);
    }
  }
  EndSelectionChange(before);
}

void TjqDesignerPage::ResizeOne(int dx, int dy) {
  TjqView* a = nullptr;
  for (TjqView* v : jqDesignerObjects()) {
    if (v->Selected) a = v;
  }
  if (!a) return;
  const bool redraw = Designer->Selection == 1;
  TRegion before;
  if (redraw) {
    before = a->GetClipRgn(true);
  } else {
    DrawXorFrame(a);
  }
  if (!(a->Restrictions & jqrDontSize)) {
    const int px = LastPoint.x(), py = LastPoint.y(), e = 3;
    const int l = a->Left, t = a->Top, r = a->Left + a->Width;
    int moved = 0;
    if (cursor_ == crSizeNWSE) {
      if (ResizeCorner == 1 || (ResizeCorner == 0 && MarkHit(px, py, l, t, e))) {
        a->Left += dx;
        a->Width -= dx;
        a->Top += dy;
        a->Height -= dy;
        moved = 1;
      } else {
        a->Width += dx;
        a->Height += dy;
        moved = 2;
      }
    } else if (cursor_ == crSizeNESW) {
      if (ResizeCorner == 3 || (ResizeCorner == 0 && MarkHit(px, py, r, t, e))) {
        a->Top += dy;
        a->Width += dx;
        a->Height -= dy;
        moved = 3;
      } else {
        a->Left += dx;
        a->Width -= dx;
        a->Height += dy;
        moved = 4;
      }
    } else if (cursor_ == crSizeWE) {
      if (ResizeCorner == 5 || (ResizeCorner == 0 && MarkHit(px, py, l, t + a->Height / 2, e))) {
        a->Left += dx;
        a->Width -= dx;
        moved = 5;
      } else {
        a->Width += dx;
        moved = 6;
      }
    } else if (cursor_ == crSizeNS) {
      if (ResizeCorner == 7 || (ResizeCorner == 0 && MarkHit(px, py, l + a->Width / 2, t, e))) {
        a->Top += dy;
        a->Height -= dy;
        moved = 7;
      } else {
        a->Height += dy;
        moved = 8;
      }
    }
    if (moved) {
      const bool flipped = a->Width < 0 || a->Height < 0;
      NormalizeView(a);
      // Through zero size the grip changes to the opposite corner or edge.
      ResizeCorner = quint8(flipped ? (moved % 2 ? moved + 1 : moved - 1) : moved);
    }
  }
  if (redraw) {
    RepaintChanged(before);
  } else {
    DrawXorFrame(a);
  }
}

// ---- release

void TjqDesignerPage::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TjqCustomControl::MouseUp(button, shift, x, y);
  if (button != mbLeft) return;
  TjqPage* page = Designer->EditedPage;
  if (!page) return;
  const bool wasPressed = Pressed;
  Pressed = false;
  if (Designer->Selection == 0 && wasPressed) DrawMarks(2);
  if (cursor_ == crCross) {
    Insert(TPoint(x, y));
    return;
  }
  if (cursor_ == kPencilCursor) {
    // Only a line the press on the surface started: a release alone would repeat the last one.
    if (wasPressed) InsertLine();
    return;
  }
  if (RubberBand) {
    EndRubberBand();
    return;
  }
  const std::vector<TjqView*> selected = jqSelectedViews(page);
  if (Moved && jqSelectionBoundsValid && cursor_ == crHSplit) {
    TjqView* left = SplitLine.LeftView;
    TjqView* right = SplitLine.RightView;
    const int diff = SplitLine.Line.Left - SplitLine.X;
    if (left && right && !(left->Restrictions & jqrDontSize) &&
        !(right->Restrictions & (jqrDontSize | jqrDontMove)) && left->Width + diff > 0 &&
        right->Width - diff > 0) {
      left->Width += diff;
      right->Left += diff;
      right->Width -= diff;
    }
    ComputeSelectionBounds();
    DrawPage(jqLastSelectedIndex(), nullptr);
  } else if (Moved && jqSelectionBoundsValid && cursor_ != crDefault) {
    DrawPage(jqLastSelectedIndex(), nullptr);
  } else {
    if (!Moved) {
      Designer->UpdateToolbarState();
      DrawMarks(1);
    }
    if (!selected.empty() && Moved) {
      if (selected.size() == 1) {
        NormalizeView(selected.back());
        if (cursor_ != crDefault) selected.back()->Resized();
        DrawPage(jqLastSelectedIndex(), nullptr);
        Designer->SelectionChanged();
        Designer->RefreshInspector();
      } else {
        DrawPage(jqLastSelectedIndex(), nullptr);
        ComputeSelectionBounds();
        Designer->RefreshInspector();
      }
    }
  }
  // A band moved or sized into the room of the next band's title pushes that band down; the
  // first real move took the undo step the pushed objects join.
  if (Moved && !selected.empty() && Designer->KeepBandTitlesClear(!jqFirstMovePending)) {
    ComputeSelectionBounds();
    DrawPage(10000, nullptr);
    Designer->RefreshInspector();
  }
  if (!Moved) Designer->SelectionChanged();
  Moved = false;
  ResizeCorner = 0;
}

void TjqDesignerPage::EndRubberBand() {
  XorRect(jqDragRect);
  RubberBand = false;
  NormalizeRect(jqDragRect);
  jqSelectedCount = 0;
  const std::vector<TjqView*> objects = jqDesignerObjects();
  const auto touches = [](const TjqView* v, const TRect& r) {
    const int l = std::min(v->Left, v->Left + v->Width), rr = std::max(v->Left, v->Left + v->Width);
    const int t = std::min(v->Top, v->Top + v->Height), b = std::max(v->Top, v->Top + v->Height);
    return l <= r.Right && rr >= r.Left && t <= r.Bottom && b >= r.Top;
  };
  for (TjqView* v : objects) {
    if (!jqIsBand(v) && touches(v, jqDragRect)) {
      v->Selected = 1;
      ++jqSelectedCount;
    }
  }
  if (jqSelectedCount == 0) {
    for (TjqView* v : objects) {
      if (touches(v, jqDragRect)) {
        v->Selected = 1;
        ++jqSelectedCount;
      }
    }
  }
  ComputeSelectionBounds();
  Designer->SelectionChanged();
  DrawMarks(1);
}

void TjqDesignerPage::Insert(TPoint at) {
  TjqDesignerForm* form = Designer;
  TjqPage* page = form->EditedPage;
  const bool reportPage = page->PageKind == ptReport;
  ToolMode = 1;
  if (reportPage) {
    XorRect(jqDragRect);
    if (jqDragRect.Left == jqDragRect.Right && jqDragRect.Top == jqDragRect.Bottom) {
      jqDragRect = jqDragStartRect;
    }
  }
  NormalizeRect(jqDragRect);
  RubberBand = false;
  TjqSpeedButton* tool = ArmedTool(form);
  const int tag = tool ? int(tool->Tag()) : 0;
  std::unique_ptr<TjqView> created;
  if (tag == 2) {
    bool subReportPage = false;
    if (TjqReport* report = jqCurReport) {
      for (int p = 0; p < report->Pages->Count(); ++p) {
        for (TjqView* v : report->Pages->Pages(p)->ObjectPointers()) {
          auto* sub = dynamic_cast<TjqSubReportView*>(v);
          if (sub && sub->PageIndex == form->EditedPageIndex) subReportPage = true;
        }
      }
    }
    int bandType = jqFirstFreeBandType();
    const bool chosen =
        form->OnChooseBandType ? form->OnChooseBandType(subReportPage, bandType) : true;
    if (chosen) {
      std::unique_ptr<TjqView> view = jqCreateObject(otBand, QString());
      auto* band = static_cast<TjqBandView*>(view.get());
      band->SetBandType(bandType);
      // "Master data" becomes the stem "MasterData".
      QString stem = jqBandNames[bandType];
      const int blank = stem.indexOf(QLatin1Char(' '));
      if (blank >= 0) {
        stem.remove(blank, 1);
        if (blank < stem.size()) stem[blank] = stem[blank].toUpper();
      }
      band->NameStem = stem;
      created = std::move(view);
    }
  } else if (tag == 3) {
    // A sub-report brings a page of its own.
    if (form->PageMayBeAdded()) {
      created = jqCreateObject(otSubReport, QString());
      auto* sub = static_cast<TjqSubReportView*>(created.get());
      if (jqCurReport) sub->PageIndex = jqCurReport->Pages->Count();
    }
  } else if (tag < 10) {
    created = jqCreateObject(tag, QString());
  } else if (tag - 10 < jqAddInsCount) {
    const QString className = jqAddIns[tag - 10].ViewClass->ClassName();
    bool allowed = true;
    for (TjqView* v : page->ObjectPointers()) {
      if (v->ClassName() == className && (v->Flags & flOnePerPage)) allowed = false;
    }
    if (!allowed) {
      Application().MessageBox(Format(jqLoadStr(55442), {className}), jqLoadStr(55206),
                               MB_OK | MB_ICONERROR);
    } else {
      created = jqCreateObject(otAddIn, className);
    }
  }
  if (created) {
    TjqView* view = created.get();
    const int typeCode = view->TypeCode;
    page->Add(std::move(created));
    if (tag == 2) jqArrangeBands();
    if (tag == 3 && jqCurReport) {
      jqCurReport->Pages->Add();
    }
    view->CreateUniqueName();
    if (tag == 3) form->UpdateTabTexts();
    if (jqDragRect.Width() == 0 || jqDragRect.Height() == 0) {
      int w = 36, h = 36;
      if (typeCode == otMemo) {
        const TRect size = form->DefaultObjectSize(0);
        w = size.Width();
        h = size.Height();
      }
      if (!reportPage) {
        w = view->Width;
        h = view->Height;
      }
      jqDragRect.Right = jqDragRect.Left + w;
      jqDragRect.Bottom = jqDragRect.Top + h;
    }
    form->UnselectAll();
    view->Left = jqDragRect.Left;
    view->Top = jqDragRect.Top;
    if (view->Width == 0 && view->Height == 0) {
      view->Width = jqDragRect.Width();
      view->Height = jqDragRect.Height();
    }
    // It belongs to the band drawn under the pointer (where a field was dropped, else the
    // frame's corner), also when the frame reaches up onto that band's title.
    if (reportPage) {
      const bool dropped = FieldDrag;
      form->PlaceOnBand(view, dropped ? at.x() : jqDragRect.Left,
                        dropped ? at.y() : jqDragRect.Top);
    }
    auto* band = dynamic_cast<TjqBandView*>(view);
    if (band && band->IsCrossBand() && view->Width > width() - 10) view->Width = 40;
    // A band spans the page before its first drawing: the page is drawn, and its marks set,
    // where it stays, not at the point clicked.
    if (band) band->FitToPage();
    if (typeCode != otAddIn) view->FrameWidth = float(jqNewFrameWidth);
    view->FrameColor = jqNewFrameColor;
    view->FillColor = jqNewFillColor;
    view->Selected = 1;
    if (auto* memo = dynamic_cast<TjqMemoView*>(view)) {
      memo->FrameTyp = quint16(jqNewFrameType);
      TFont font;
      font.Assign(memo->Font);
      if (!jqNewFontName.isEmpty()) font.SetName(jqNewFontName);
      font.SetSize(jqNewFontSize);
      font.SetColor(jqNewFontColor);
      font.SetStyle(jqIntToFontStyle(jqNewFontStyle));
      font.SetCharset(jqNewCharset);
      memo->SetFont(font);
      memo->Alignment = jqNewAlignment;
    }
    jqSelectedCount = 1;
    if (band) {
      DrawPage(10000, nullptr);
    } else {
      DrawObject(view, Canvas());
      DrawObjectMarks(view);
    }
    form->SelectionChanged();
    form->RecordUndo(ukInsert);
    if (band && form->KeepBandTitlesClear(true)) {
      ComputeSelectionBounds();
      DrawPage(10000, nullptr);
    }
    if (form->EditAfterInsert && !FieldDrag && !view->InheritsFrom(QStringLiteral("TjqControl"))) {
      form->EditSelected();
    }
  }
  if (jqStickyTool) {
    if (reportPage) XorRect(jqDragRect);
  } else {
    form->OB1->SetDown(true);
    SetCursor(crDefault);
  }
}

void TjqDesignerPage::InsertLine() {
  TjqDesignerForm* form = Designer;
  if (jqDragRect.Left == jqDragRect.Right && jqDragRect.Top == jqDragRect.Bottom) return;
  DrawLinePreview(jqDragRect);
  std::unique_ptr<TjqView> line = jqCreateObject(otLine, QString());
  TjqView* view = line.get();
  form->EditedPage->Add(std::move(line));
  view->CreateUniqueName();
  const TRect r = jqDragRect;
  int x = r.Left, y = r.Top, w = r.Right - r.Left, h = r.Bottom - r.Top;
  if (w < 0) {
    w = -w;
    if (std::abs(h) < w) x = r.Right;
  }
  if (h < 0) {
    h = -h;
    if (w < h) y = r.Bottom;
  }
  view->SetBounds(x, y, w, h);
  view->Selected = 1;
  view->FrameWidth = float(jqNewLineWidth);
  view->FrameColor = jqNewFrameColor;
  jqSelectedCount = 1;
  DrawObject(view, Canvas());
  DrawObjectMarks(view);
  form->SelectionChanged();
  form->RecordUndo(ukInsert);
}

void TjqDesignerPage::mouseDoubleClickEvent(QMouseEvent* event) {
  TrackMouse(*event);
  const QPoint p = event->position().toPoint();
  const TMouseButton button = event->button() == Qt::RightButton    ? mbRight
                              : event->button() == Qt::MiddleButton ? mbMiddle
                                                                    : mbLeft;
  // The double click's own press comes after the double click's reaction, so that the press
  // SkipNextDown passes over is this one and not the user's next click.
  GuardEvent([&] {
    DblClick();
    MouseDown(button, ShiftStateOf(*event) | ssDouble, p.x(), p.y());
  });
}

void TjqDesignerPage::DblClick() {
  Pressed = false;
  if (jqSelectedCount == 1) {
    SkipNextDown = true;
    if (CtrlAtDown) {
      Designer->MemoEditor(nullptr);
    } else {
      Designer->EditSelected();
    }
  } else if (jqSelectedCount == 0 && Designer->EditedPage) {
    SkipNextDown = true;
    if (Designer->EditedPage->PageKind == ptDialog) {
      Designer->EditedPage->EditScript();
    } else {
      Designer->PgB3Click();
    }
  }
}

void TjqDesignerPage::CancelTool() {
  MouseLeave();
  MouseMove(TShiftState(), 0, 0);
}

void TjqDesignerPage::MouseLeave() {
  if ((ToolMode == 0 && !Pressed) || FieldDrag) {
    if (Designer->EditedPage && Designer->EditedPage->PageKind == ptReport) XorRect(jqDragRect);
    jqDragRect.Left -= 10000;
    jqDragRect.Right -= 10000;
    jqDragRect.Top -= 10000;
    jqDragRect.Bottom -= 10000;
  }
}

// ---- fields dropped from the insert-fields window

bool TjqDesignerPage::AcceptsField(const QDropEvent* event) const {
  const TjqPage* page = Designer->EditedPage;
  return jqHasField(event->mimeData()) && page && page->PageKind == ptReport;
}

void TjqDesignerPage::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void TjqDesignerPage::dragMoveEvent(QDragMoveEvent* event) {
  if (!AcceptsField(event)) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  int x = event->position().toPoint().x(), y = event->position().toPoint().y();
  if (!FieldDrag) {
    FieldDrag = true;
    const TRect size = Designer->DefaultObjectSize(0);
    jqDragRect = TRect(x - 4, y - 4, x + size.Width() - 4, y + size.Height() - 4);
  } else {
    XorRect(jqDragRect);
  }
  SnapToGrid(x, y);
  jqDragRect = TRect(x - 4, y - 4, x - 4 + jqDragRect.Width(), y - 4 + jqDragRect.Height());
  XorRect(jqDragRect);
}

void TjqDesignerPage::dragLeaveEvent(QDragLeaveEvent*) {
  // The frame goes with the drag; a later drag starts a new one.
  if (!FieldDrag) return;
  MouseLeave();
  FieldDrag = false;
}

void TjqDesignerPage::dropEvent(QDropEvent* event) {
  if (!AcceptsField(event)) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  const QString field = jqFieldOf(event->mimeData());
  jqHandleEvent([&] {
    DrawMarks(1);
    Designer->OB2->SetDown(true);
    SetCursor(crCross);
    // Released as a left button: the frame under the mouse becomes the memo's rectangle, and
    // the editor stays closed while FieldDrag is set.
    MouseUp(mbLeft, TShiftState(ssLeft), event->position().toPoint().x(),
            event->position().toPoint().y());
    FieldDrag = false;
    TjqView* last = nullptr;
    for (TjqView* v : jqDesignerObjects()) {
      if (v->Selected) last = v;
    }
    if (!last) return;
    DrawObjectMarks(last);
    last->Memo.Clear();
    last->Memo.Add(QLatin1Char('[') + field + QLatin1Char(']'));
    DrawObject(last, Canvas());
    DrawObjectMarks(last);
  });
}

}  // namespace quarnel
