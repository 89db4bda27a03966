#include "designer/designer_page.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <functional>

#include "designer/designer_form.h"
#include "designer/designer_page_canvas.h"
#include "designer/designer_state.h"
#include "designer/page_form.h"
#include "engine/files/design_page.h"
#include "engine/model/globals.h"
#include "engine/model/scoped_value.h"
#include "engine/views/memo_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"

namespace quarnel {

namespace {

// A mark: a 5-pixel dot, drawn as a line from the point to itself. The classic runtime took
// the coordinates as 16-bit values.
void Mark(TCanvas& canvas, int x, int y) {
  canvas.MoveTo(qint16(x), qint16(y));
  canvas.LineTo(qint16(x), qint16(y));
}

}  // namespace

TjqDesignerPage::TjqDesignerPage(TjqDesignerForm* designer, QWidget* parent)
    : TjqCustomControl(designer, parent), Designer(designer) {
  SetName(QStringLiteral("Surface"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAcceptDrops(true);
}

TjqDesignerPage::~TjqDesignerPage() = default;

QRect TjqDesignerPage::VisibleArea() const {
  QRect seen = rect();
  const QWidget* w = this;
  QPoint offset;  // of w's parent's origin, in surface coordinates
  while (!w->isWindow() && w->parentWidget()) {
    offset -= w->pos();
    w = w->parentWidget();
    seen &= QRect(offset, w->size());
  }
  return seen;
}

bool TjqDesignerPage::EnsureBuffer() {
  const QRect whole(0, 0, std::max(1, width()), std::max(1, height()));
  const QRect seen = VisibleArea();
  if (!area_.isEmpty() && whole.contains(area_) && (seen.isEmpty() || area_.contains(seen)) &&
      buffer_.Width() == area_.width() && buffer_.Height() == area_.height())
    return false;
  // What is seen and a margin, on whole steps: a page up to a few times the window is held
  // whole and scrolls without redrawing; the steps keep the grid's pattern on the page's own.
  constexpr int kStep = 256, kMargin = 512;
  const QRect around =
      (seen.isEmpty() ? QRect(0, 0, 1, 1) : seen).adjusted(-kMargin, -kMargin, kMargin, kMargin) &
      whole;
  const int left = around.left() / kStep * kStep, top = around.top() / kStep * kStep;
  const int right = std::min(whole.right(), (around.right() / kStep + 1) * kStep - 1);
  const int bottom = std::min(whole.bottom(), (around.bottom() / kStep + 1) * kStep - 1);
  area_ = QRect(QPoint(left, top), QPoint(right, bottom));
  buffer_.SetSize(area_.width(), area_.height());
  buffer_.Canvas().SetOrigin(area_.topLeft());
  ++bufferGeneration_;
  return true;
}

TCanvas& TjqDesignerPage::Canvas() {
  // A size change is caught here as well; a scroll is caught by VisibleAreaChanged, so that
  // XOR marks are never drawn on a buffer made in between.
  const QRect whole(0, 0, std::max(1, width()), std::max(1, height()));
  if (area_.isEmpty() || !whole.contains(area_)) EnsureBuffer();
  return buffer_.Canvas();
}

const QImage& TjqDesignerPage::Image() {
  if (EnsureBuffer()) DrawPage(10000, nullptr);
  return buffer_.Image();
}

void TjqDesignerPage::VisibleAreaChanged() {
  if (EnsureBuffer()) DrawPage(10000, nullptr);
}

void TjqDesignerPage::Paint(TCanvas&) {}

void TjqDesignerPage::paintEvent(QPaintEvent* event) {
  Image();
  QPainter painter(this);
  // Outside the buffer lies nothing that can be seen; a grab of the whole widget gets paper.
  const QRegion outside = event->region().subtracted(area_);
  for (const QRect& r : outside) painter.fillRect(r, ColorToQColor(Color));
  painter.translate(area_.topLeft());
  buffer_.PaintOn(painter,
                  event->region().translated(-area_.topLeft()) & QRect(QPoint(0, 0), area_.size()));
}

void TjqDesignerPage::Resized() {
  if (EnsureBuffer()) DrawPage(10000, nullptr);
  update();
}

void TjqDesignerPage::Layout() {
  TjqPage* page = Designer->EditedPage;
  if (!page || DrawingSuspended) return;
  const int pw = page->PageGeometry.PageWidth;
  int ph = page->PageGeometry.PageHeight;
  if (Designer->UnlimitedHeight) ph *= 3;
  if (Designer->EditedPageType == ptDialog && Designer->DialogPageForm) {
    TjqPageForm* form = Designer->DialogPageForm;
    const TNotifyEvent onResize = std::move(form->OnResize);
    form->OnResize = nullptr;
    SetAlign(alClient);
    SetBounds(0, 0, form->ClientWidth(), form->ClientHeight());
    form->OnResize = onResize;
    return;
  }
  SetAlign(alNone);
  QScrollArea* box = Designer->ScrollBox1;
  const int clientWidth = box->viewport()->width();
  int left;
  if (pw > clientWidth - 11 || Designer->PagePosition == 3) {
    left = 10;
  } else if (Designer->PagePosition == 5) {
    left = (clientWidth - pw) / 2;
  } else {
    left = clientWidth - pw - 11;
  }
  SetBounds(left, 10, pw, ph);
  // The scroll ranges: the box's content reaches 10 pixels past the page.
  if (QWidget* content = box->widget()) content->resize(left + pw + 10, 10 + ph + 10);
}

void TjqDesignerPage::DrawPage(int limit, const TRegion* region) {
  TjqPage* page = Designer->EditedPage;
  if (!page || DrawingSuspended) return;
  // A buffer made anew holds nothing yet: it is painted whole.
  if (EnsureBuffer()) {
    region = nullptr;
    limit = 10000;
  }
  const TjqMeasureCacheScope measured(measures_);
  // Each drawing starts with a painter of its own. A painter whose clipping was switched off
  // (as the last drawing left it) does not take the next clip region it is given, so the
  // background would be filled over the objects just drawn.
  buffer_.EndPaint();
  TCanvas& canvas = buffer_.Canvas();
  std::unique_ptr<TBitmap> scriptBadge = jqLocale()->LoadBmp(QStringLiteral("JQ_SCRIPT"));
  std::unique_ptr<TBitmap> highlightBadge = jqLocale()->LoadBmp(QStringLiteral("JQ_HIGHLIGHT"));
  jqDocMode = 0;
  const TRegion area = region ? *region : TRegion(canvas.ClipRect());
  const QRegion& areaRegion = area.ToQRegion();
  canvas.SetTextCharacterExtra(0);
  const std::vector<TjqView*> objects = page->ObjectPointers();
  const int count = int(objects.size());
  std::vector<QRegion> shapes(count);
  std::vector<QRect> reach(count);
  std::vector<bool> selected(count);
  std::vector<QRect> bounds(count);
  for (int i = 0; i < count; ++i) {
    bounds[i] = QRect(objects[i]->Left, objects[i]->Top, objects[i]->Width, objects[i]->Height);
    shapes[i] = objects[i]->GetClipRgn(false).ToQRegion();
    reach[i] =
        objects[i]->GetClipRgn(true).ToQRegion().boundingRect().united(shapes[i].boundingRect());
    if (reach[i].isEmpty()) reach[i] = QRect(0, 0, Width(), Height());
    selected[i] = objects[i]->Selected != 0;
  }
  ClipPlan& plan = plan_;
  if (plan.objects != objects || plan.shapes != shapes || plan.reach != reach ||
      plan.selected != selected || plan.area != areaRegion || plan.limit != limit ||
      plan.size != QSize(Width(), Height())) {
    plan.objects = objects;
    plan.shapes = std::move(shapes);
    plan.reach = std::move(reach);
    plan.selected = std::move(selected);
    plan.area = areaRegion;
    plan.limit = limit;
    plan.size = QSize(Width(), Height());
    MakeClipPlan();
  }
  for (int i = count - 1; i >= 0; --i) {
    if (!plan.drawn[i]) continue;
    TjqView* view = objects[i];
    if (plan.clips[i]) {
      const TRegion clipRegion(*plan.clips[i]);
      canvas.SelectClipRgn(&clipRegion);
    }
    DrawObject(view, canvas);
    if (scriptBadge && view->Script.Count() > 0) {
      canvas.Draw(view->Left + 1, view->Top + 1, *scriptBadge);
    }
    const auto* memo = dynamic_cast<TjqMemoView*>(view);
    if (memo && highlightBadge && !memo->HighlightCondition.isEmpty()) {
      canvas.Draw(view->Left + 1, view->Top + 10, *highlightBadge);
    }
    canvas.SetTextCharacterExtra(0);
  }
  const TRegion uncovered(plan.uncovered);
  DrawBackground(canvas, uncovered);
  canvas.SelectClipRgn(nullptr);
  if (page->PageKind == ptReport) DrawMarginsAndColumns(canvas);
  if (!Pressed) DrawMarks(1);
  update();
  // An object that takes its size from what it draws (a barcode from its symbol's width) may
  // have changed it just now: the clips and the background were made for the old size, so the
  // page is drawn again over the old and the new extent, everything in front included.
  if (redrawing_) return;
  QRegion resized;
  for (int i = 0; i < count; ++i) {
    TjqView* view = objects[i];
    if (plan.drawn[i] && QRect(view->Left, view->Top, view->Width, view->Height) != bounds[i])
      resized += plan.reach[i].united(view->GetClipRgn(true).ToQRegion().boundingRect());
  }
  if (resized.isEmpty()) return;
  // The marks go first, as before every partial drawing: the drawing puts them all back.
  if (!Pressed) DrawMarks(1);
  TjqScopedValue<bool> again(redrawing_, true);
  const TRegion wider(areaRegion.united(resized));
  DrawPage(10000, region ? &wider : nullptr);
}

void TjqDesignerPage::DrawObject(TjqView* view, TCanvas& canvas) {
  const std::optional<QString> error = view->DrawOrMark(&canvas);
  if (!error) {
    drawErrors_.remove(view->Name);
    return;
  }
  auto known = drawErrors_.find(view->Name);
  if (known != drawErrors_.end() && *known == *error) return;
  drawErrors_.insert(view->Name, *error);
  // Not from inside a paint or a drag: the error box runs a loop of its own.
  const QString text = view->Name.isEmpty() ? *error : view->Name + QStringLiteral(": ") + *error;
  QMetaObject::invokeMethod(
      this, [text] { Application().ShowException(Exception(text)); }, Qt::QueuedConnection);
}

void TjqDesignerPage::MakeClipPlan() {
  ClipPlan& plan = plan_;
  const std::vector<TjqView*>& objects = plan.objects;
  const std::vector<QRegion>& shapes = plan.shapes;
  const std::vector<QRect>& reach = plan.reach;
  const int count = int(objects.size());
  plan.drawn.assign(count, false);
  plan.clips.assign(count, std::nullopt);
  // Objects are drawn front to back, each clipped to what the objects in front of it leave
  // uncovered. An object paints within a few pixels of its clip region, so only the objects
  // in front that come near it are cut out of its clip: the uncovered region of the whole
  // page is built once, for the background.
  std::vector<QRect> boxes(count);
  for (int i = 0; i < count; ++i) boxes[i] = shapes[i].boundingRect();
  // Buckets of a coarse grid over the objects' boxes find the near ones.
  QRect extent;
  for (const QRect& box : boxes) extent = extent.united(box);
  const int cellW = std::max(64, extent.width() / 128 + 1);
  const int cellH = std::max(64, extent.height() / 128 + 1);
  const int cellsX = extent.width() / cellW + 1;
  const int cellsY = extent.height() / cellH + 1;
  std::vector<std::vector<int>> cells(size_t(cellsX) * cellsY);
  auto cellRange = [&](const QRect& r, int& x0, int& y0, int& x1, int& y1) {
    x0 = std::clamp((r.left() - extent.left()) / cellW, 0, cellsX - 1);
    y0 = std::clamp((r.top() - extent.top()) / cellH, 0, cellsY - 1);
    x1 = std::clamp((r.right() - extent.left()) / cellW, 0, cellsX - 1);
    y1 = std::clamp((r.bottom() - extent.top()) / cellH, 0, cellsY - 1);
  };
  std::vector<int> seen(count, -1);
  std::vector<int> near;
  bool first = true;
  for (int i = count - 1; i >= 0; --i) {
    if (i <= plan.limit && (plan.selected[i] || shapes[i].intersects(plan.area))) {
      plan.drawn[i] = true;
      // The objects in front of this one (already in the grid) that come near it.
      near.clear();
      {
        int x0, y0, x1, y1;
        cellRange(reach[i], x0, y0, x1, y1);
        for (int y = y0; y <= y1; ++y) {
          for (int x = x0; x <= x1; ++x) {
            for (int j : cells[size_t(y) * cellsX + x]) {
              if (seen[j] == i) continue;
              seen[j] = i;
              if (shapes[j].intersects(reach[i])) near.push_back(j);
            }
          }
        }
      }
      std::sort(near.begin(), near.end(), std::greater<int>());
      QRegion clip(reach[i]);
      if (!plan.selected[i]) clip = clip.intersected(plan.area);
      for (int j : near) clip = clip.subtracted(shapes[j]);
      // The first object drawn keeps the canvas's clip when selected, as the page has nothing
      // in front of it.
      if (!(plan.selected[i] && first)) plan.clips[i] = std::move(clip);
    }
    first = false;
    if (!boxes[i].isEmpty()) {
      int x0, y0, x1, y1;
      cellRange(boxes[i], x0, y0, x1, y1);
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) cells[size_t(y) * cellsX + x].push_back(i);
    }
  }
  // What no object covers, unioned pairwise so the regions stay small while they grow.
  std::vector<QRegion> covered(shapes.begin(), shapes.end());
  while (covered.size() > 1) {
    std::vector<QRegion> next;
    next.reserve(covered.size() / 2 + 1);
    for (size_t k = 0; k + 1 < covered.size(); k += 2)
      next.push_back(covered[k].united(covered[k + 1]));
    if (covered.size() % 2) next.push_back(covered.back());
    covered.swap(next);
  }
  QRegion bare(QRect(0, 0, plan.size.width(), plan.size.height()));
  if (!covered.empty()) bare = bare.subtracted(covered.front());
  plan.uncovered = bare.intersected(plan.area);
}

void TjqDesignerPage::DrawBackground(TCanvas& canvas, const TRegion& area) {
  const TColor background = Designer->EditedPageType == ptDialog && Designer->EditedPage
                                ? Designer->EditedPage->FormColor
                                : TColor(clWhite);
  const int step = Designer->GridStep.x;
  canvas.SelectClipRgn(&area);
  if (Designer->GridShow && step != 18 && jqGridBrush) {
    TCanvas& pattern = jqGridBrush->Canvas();
    pattern.Brush().SetStyle(bsSolid);
    pattern.Brush().SetColor(background);
    pattern.FillRect(TRect(0, 0, 8, 8));
    pattern.SetPixels(0, 0, clBlack);
    if (step == 4) {
      pattern.SetPixels(4, 0, clBlack);
      pattern.SetPixels(0, 4, clBlack);
      pattern.SetPixels(4, 4, clBlack);
    }
    canvas.Brush().SetBitmap(jqGridBrush);
    canvas.FillRect(TRect(0, 0, Width(), Height()));
    canvas.Brush().SetBitmap(nullptr);
    canvas.Brush().SetStyle(bsSolid);
    return;
  }
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(background);
  canvas.FillRect(TRect(0, 0, Width(), Height()));
  if (Designer->GridShow && step == 18) {
    const TRect visible = area.Box();
    for (int x = (visible.Left + 17) / 18 * 18; x < visible.Right; x += 18) {
      for (int y = (visible.Top + 17) / 18 * 18; y < visible.Bottom; y += 18) {
        if (canvas.RectVisible(TRect(x, y, x + 1, y + 1))) canvas.SetPixels(x, y, clBlack);
      }
    }
  }
}

void TjqDesignerPage::DrawMarginsAndColumns(TCanvas& canvas) {
  TjqPage* page = Designer->EditedPage;
  canvas.Pen().SetColor(clGray);
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetStyle(psSolid);
  canvas.Pen().SetMode(pmCopy);
  canvas.Brush().SetStyle(bsClear);
  if (page->WithinMargins) {
    canvas.Rectangle(page->LeftMargin(), page->TopMargin(), page->RightMargin(),
                     page->BottomMargin());
  }
  if (page->ColumnCount >= 2) {
    page->ColumnWidth =
        (page->RightMargin() - page->LeftMargin() - (page->ColumnCount - 1) * page->ColumnGap) /
        page->ColumnCount;
    canvas.Pen().SetStyle(psDot);
    int x = page->LeftMargin();
    for (int i = 0; i < page->ColumnCount; ++i) {
      canvas.Rectangle(x, -1, x + page->ColumnWidth + 1, page->PageGeometry.PageHeight + 1);
      x += page->ColumnWidth + page->ColumnGap;
    }
    canvas.Pen().SetStyle(psSolid);
  }
  canvas.Brush().SetStyle(bsSolid);
}

void TjqDesignerPage::DrawMarks(int kind) {
  if (jqDocMode != 0 || !Designer->EditedPage) return;
  const std::vector<TjqView*> objects = Designer->EditedPage->ObjectPointers();
  for (size_t i = 0; i < objects.size(); ++i) {
    TjqView* view = objects[i];
    if (kind == 1) {
      DrawObjectMarks(view, int(i));
    } else if (kind == 2) {
      DrawXorFrame(view);
    }
  }
}

void TjqDesignerPage::DrawObjectMarks(TjqView* view, int index) {
  if (!view->Selected) return;
  TCanvas& canvas = Canvas();
  canvas.Pen().SetWidth(5);
  canvas.Pen().SetMode(pmXor);
  canvas.Pen().SetStyle(psSolid);
  canvas.Pen().SetColor(clWhite);
  const int x = view->Left, y = view->Top, w = view->Width, h = view->Height;
  Mark(canvas, x, y);
  if (w != 0 && h != 0) {
    Mark(canvas, x + w, y);
    Mark(canvas, x, y + h);
  }
  // Marking every object of a large selection must not search the page once per object.
  if (index < 0 && GroupHandleIndex >= 0) {
    const std::vector<TjqView*> objects = Designer->EditedPage->ObjectPointers();
    const auto it = std::find(objects.begin(), objects.end(), view);
    if (it != objects.end()) index = int(it - objects.begin());
  }
  if (index >= 0 && index == GroupHandleIndex) canvas.Pen().SetColor(clTeal);
  Mark(canvas, x + w, y + h);
  canvas.Pen().SetColor(clWhite);
  if (jqSelectedCount == 1 && w != 0 && h != 0) {
    Mark(canvas, x + w / 2, y);
    Mark(canvas, x + w / 2, y + h);
    Mark(canvas, x, y + h / 2);
    Mark(canvas, x + w, y + h / 2);
  }
  canvas.Pen().SetMode(pmCopy);
  canvas.Pen().SetWidth(1);
  update();
}

void TjqDesignerPage::DrawXorFrame(TjqView* view) {
  if (!view->Selected) return;
  XorRect(TRect(view->Left, view->Top, view->Left + view->Width + 1, view->Top + view->Height + 1));
}

void TjqDesignerPage::XorRect(const TRect& rect) {
  TCanvas& canvas = Canvas();
  canvas.Pen().SetMode(pmXor);
  canvas.Pen().SetColor(clSilver);
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetStyle(psSolid);
  canvas.Brush().SetStyle(bsClear);
  if (rect.Left + 1 == rect.Right) {
    canvas.MoveTo(rect.Left, rect.Top);
    canvas.LineTo(rect.Left, rect.Bottom);
  } else if (rect.Top + 1 == rect.Bottom) {
    canvas.MoveTo(rect.Left, rect.Top);
    canvas.LineTo(rect.Right, rect.Top);
  } else {
    canvas.Rectangle(rect);
  }
  canvas.Pen().SetMode(pmCopy);
  canvas.Brush().SetStyle(bsSolid);
  update();
}

void TjqDesignerPage::XorLine(const TRect& rect) {
  TCanvas& canvas = Canvas();
  canvas.Pen().SetMode(pmXor);
  canvas.Pen().SetColor(clSilver);
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetStyle(psSolid);
  canvas.MoveTo(rect.Left, rect.Top);
  canvas.LineTo(rect.Right, rect.Bottom);
  canvas.Pen().SetMode(pmCopy);
  update();
}

void TjqDesignerPage::DrawLinePreview(const TRect& rect) {
  TCanvas& canvas = Canvas();
  canvas.Pen().SetMode(pmNot);
  canvas.Pen().SetStyle(psSolid);
  canvas.Pen().SetWidth(int(std::nearbyint(jqNewLineWidth)));
  canvas.MoveTo(rect.Left, rect.Top);
  if (std::abs(rect.Right - rect.Left) > std::abs(rect.Bottom - rect.Top)) {
    canvas.LineTo(rect.Right, rect.Top);
  } else {
    canvas.LineTo(rect.Left, rect.Bottom);
  }
  canvas.Pen().SetMode(pmCopy);
  canvas.Pen().SetWidth(1);
  update();
}

void TjqDesignerPage::NormalizeView(TjqView* view) {
  if (view->Width < 0) {
    view->Width = -view->Width;
    view->Left -= view->Width;
  }
  if (view->Height < 0) {
    view->Height = -view->Height;
    view->Top -= view->Height;
  }
}

void TjqDesignerPage::NormalizeRect(TRect& rect) {
  if (rect.Left > rect.Right) std::swap(rect.Left, rect.Right);
  if (rect.Top > rect.Bottom) std::swap(rect.Top, rect.Bottom);
}

void TjqDesignerPage::ComputeSelectionBounds() {
  SelectionTopLeft = TPoint(10000, 10000);
  GroupHandleIndex = -1;
  jqSelectionBoundsValid = false;
  if (jqSelectedCount < 2 || !Designer->EditedPage) return;
  const std::vector<TjqView*> objects = Designer->EditedPage->ObjectPointers();
  TjqView* handle = nullptr;
  for (int i = 0; i < int(objects.size()); ++i) {
    TjqView* v = objects[i];
    if (!v->Selected) continue;
    v->GroupRect = {v->Left, v->Top, v->Width, v->Height};
    const int right = v->Left + v->Width, bottom = v->Top + v->Height;
    if (!handle || right > handle->Left + handle->Width ||
        (right == handle->Left + handle->Width && bottom > handle->Top + handle->Height)) {
      handle = v;
      GroupHandleIndex = i;
    }
    SelectionTopLeft =
        TPoint(std::min(SelectionTopLeft.x(), v->Left), std::min(SelectionTopLeft.y(), v->Top));
  }
  if (!handle) return;
  jqDragRect = TRect(SelectionTopLeft.x(), SelectionTopLeft.y(), handle->Left + handle->Width,
                     handle->Top + handle->Height);
  jqDragStartRect = jqDragRect;
  jqSelectionBoundsValid = true;
}

}  // namespace quarnel
