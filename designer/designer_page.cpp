#include "designer/designer_page.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <cmath>

#include "designer/designer_form.h"
#include "designer/designer_state.h"
#include "designer/page_form.h"
#include "engine/files/design_page.h"
#include "engine/model/globals.h"
#include "engine/views/memo_view.h"
#include "platform/graphics/bitmap.h"

namespace quarnel {

namespace {

TRegion Intersection(const TRegion& a, const TRegion& b) {
  TRegion result;
  result.Combine(a, b, RGN_AND);
  return result;
}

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

bool TjqDesignerPage::EnsureBuffer() {
  const QSize size(std::max(1, width()), std::max(1, height()));
  if (canvas_ && buffer_.size() == size) return false;
  canvas_.reset();
  buffer_ = QImage(size, QImage::Format_RGB32);
  buffer_.fill(Qt::white);
  canvas_ = std::make_unique<TImageCanvas>(&buffer_);
  return true;
}

TCanvas& TjqDesignerPage::Canvas() {
  EnsureBuffer();
  return *canvas_;
}

const QImage& TjqDesignerPage::Image() {
  if (EnsureBuffer()) DrawPage(10000, nullptr);
  canvas_->EndPaint();
  return buffer_;
}

void TjqDesignerPage::Paint(TCanvas&) {}

void TjqDesignerPage::paintEvent(QPaintEvent*) {
  const QImage& image = Image();
  QPainter painter(this);
  painter.drawImage(0, 0, image);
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
  EnsureBuffer();
  TCanvas& canvas = *canvas_;
  std::unique_ptr<TBitmap> scriptBadge = jqLocale()->LoadBmp(QStringLiteral("JQ_SCRIPT"));
  std::unique_ptr<TBitmap> highlightBadge = jqLocale()->LoadBmp(QStringLiteral("JQ_HIGHLIGHT"));
  jqDocMode = 0;
  const TRegion area = region ? *region : TRegion(canvas.ClipRect());
  canvas.SetTextCharacterExtra(0);
  TRegion uncovered(TRect(0, 0, Width(), Height()));
  const std::vector<TjqView*> objects = page->ObjectPointers();
  for (int i = int(objects.size()) - 1; i >= 0; --i) {
    TjqView* view = objects[i];
    bool draw = false;
    if (i <= limit) {
      if (view->Selected) {
        draw = true;
      } else if (!Intersection(view->GetClipRgn(false), area).IsEmpty()) {
        const TRegion clip = Intersection(area, uncovered);
        canvas.SelectClipRgn(&clip);
        draw = true;
      }
    }
    if (draw) {
      view->Draw(&canvas);
      if (scriptBadge && view->Script.Count() > 0) {
        canvas.Draw(view->Left + 1, view->Top + 1, *scriptBadge);
      }
      const auto* memo = dynamic_cast<TjqMemoView*>(view);
      if (memo && highlightBadge && !memo->HighlightCondition.isEmpty()) {
        canvas.Draw(view->Left + 1, view->Top + 10, *highlightBadge);
      }
    }
    canvas.SetTextCharacterExtra(0);
    uncovered.Subtract(view->GetClipRgn(false));
    canvas.SelectClipRgn(&uncovered);
  }
  uncovered.Intersect(area);
  DrawBackground(canvas, uncovered);
  canvas.SelectClipRgn(nullptr);
  if (page->PageKind == ptReport) DrawMarginsAndColumns(canvas);
  if (!Pressed) DrawMarks(1);
  update();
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
  for (TjqView* view : Designer->EditedPage->ObjectPointers()) {
    if (kind == 1) {
      DrawObjectMarks(view);
    } else if (kind == 2) {
      DrawXorFrame(view);
    }
  }
}

void TjqDesignerPage::DrawObjectMarks(TjqView* view) {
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
  const std::vector<TjqView*> objects = Designer->EditedPage->ObjectPointers();
  const auto it = std::find(objects.begin(), objects.end(), view);
  if (it != objects.end() && int(it - objects.begin()) == GroupHandleIndex) {
    canvas.Pen().SetColor(clTeal);
  }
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
