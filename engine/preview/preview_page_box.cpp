// The page box: the back-buffered page area of the preview window, its painting and its mouse.
#include "engine/preview/preview_form.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/model/string_table.h"
#include "engine/model/view_support.h"
#include "engine/preview/export_filter.h"
#include "engine/preview/preview_internal.h"
#include "engine/preview/preview_layout.h"
#include "engine/print/print_dialog.h"
#include "engine/model/printer.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/settings/reg_ini_file.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

using namespace preview_detail;

TjqPBox::TjqPBox(TjqPreviewForm* form, QWidget* parent) : QWidget(parent), form_(form) {
  setObjectName(QStringLiteral("PageBox"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  SetHelpTag(this, kTagPageArea);
}

TjqPBox::~TjqPBox() = default;

void TjqPBox::EnsureBuffer() {
  const QSize size(std::max(width(), 1), std::max(height(), 1));
  if (buffer_.size() == size && canvas_) return;
  canvas_.reset();
  buffer_ = QImage(size, QImage::Format_RGB32);
  buffer_.fill(QColor(128, 128, 128));
  canvas_ = std::make_unique<TImageCanvas>(&buffer_);
  dirty_ = QRegion(buffer_.rect());
  marked_ = false;
}

const QImage& TjqPBox::Buffer() {
  PaintPending();
  return buffer_;
}

void TjqPBox::Invalidate() {
  EnsureBuffer();
  dirty_ = QRegion(buffer_.rect());
  update();
}

void TjqPBox::InvalidateRect(const TRect& rect) {
  EnsureBuffer();
  // A search mark is removed by any repaint: the whole picture is painted again.
  dirty_ += marked_ ? QRegion(buffer_.rect()) : QRegion(rect.ToQRect());
  update();
}

void TjqPBox::ScrollPicture(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  EnsureBuffer();
  if (marked_ || std::abs(dx) >= buffer_.width() || std::abs(dy) >= buffer_.height()) {
    Invalidate();
    return;
  }
  canvas_->EndPaint();
  const QImage old = buffer_.copy();
  {
    QPainter painter(&buffer_);
    painter.drawImage(dx, dy, old);
  }
  const QRegion whole(buffer_.rect());
  dirty_ = dirty_.translated(dx, dy) & whole;
  dirty_ += whole - QRegion(buffer_.rect().translated(dx, dy));
  update();
}

void TjqPBox::PaintNow() {
  PaintPending();
  repaint();
}

void TjqPBox::MarkRect(const TRect& rect) {
  EnsureBuffer();
  TCanvas& c = *canvas_;
  c.SelectClipRgn(nullptr);
  c.Pen().SetWidth(1);
  c.Pen().SetStyle(psSolid);
  c.Pen().SetColor(clWhite);
  c.Pen().SetMode(pmXor);
  for (int y = rect.Top; y < rect.Bottom; ++y) {
    c.MoveTo(rect.Left, y);
    c.LineTo(rect.Right, y);
  }
  c.Pen().SetMode(pmCopy);
  marked_ = true;
  repaint();
}

void TjqPBox::PaintPending() {
  EnsureBuffer();
  if (dirty_.isEmpty() || !form_->PaintEnabled) return;
  const QRegion area = dirty_;
  dirty_ = QRegion();
  marked_ = false;
  PaintArea(area);
}

void TjqPBox::PaintArea(const QRegion& area) {
  TCanvas& c = *canvas_;
  const TRegion clip(area);
  c.SelectClipRgn(&clip);
  c.Pen().SetMode(pmCopy);
  TjqEMFPages* pages = form_->HeldPages.get();
  if (!pages) {
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clBtnFace);
    c.FillRect(TRect::FromQRect(buffer_.rect()));
    c.SelectClipRgn(nullptr);
    return;
  }
  const TRect box = TRect::FromQRect(buffer_.rect());
  std::vector<TRect> screen(size_t(pages->Count()));
  for (int i = 0; i < pages->Count(); ++i) {
    TjqPreparedPageRec& rec = pages->Pages(i);
    screen[size_t(i)] = rec.PageRect.Offset(form_->ScrollX, form_->ScrollY);
    const TRect& r = screen[size_t(i)];
    // Pages out of sight give up what they rebuilt; pages in the painted area are drawn.
    if (!r.Intersects(box))
      rec.Visible = 0;
    else if (area.intersects(r.ToQRect()))
      rec.Visible = 1;
    if (rec.Visible) c.ExcludeClipRect(r.Inflate(-1, -1));
  }
  c.Brush().SetStyle(bsSolid);
  c.Brush().SetColor(kDeskColor);
  c.FillRect(box);
  c.SelectClipRgn(&clip);

  for (int i = 0; i < pages->Count(); ++i) {
    TjqPreparedPageRec& rec = pages->Pages(i);
    if (!rec.Visible) continue;
    const TRect& r = screen[size_t(i)];
    c.Pen().SetStyle(psSolid);
    c.Pen().SetWidth(1);
    c.Pen().SetColor(clBlack);
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clWhite);
    c.Rectangle(r);
    // The shadow: one line just outside the bottom and the right edge.
    c.MoveTo(r.Left + 1, r.Bottom);
    c.LineTo(r.Right, r.Bottom);
    c.LineTo(r.Right, r.Top);
  }
  for (int i = 0; i < pages->Count(); ++i) {
    TjqPreparedPageRec& rec = pages->Pages(i);
    if (!rec.Visible) {
      pages->Draw(i, c, TRect());
      continue;
    }
    const TjqPreviewPageArea pageArea = jqPreviewPageArea(rec);
    // A page that cannot be drawn whole shows what it can, and the others are drawn.
    QStringList errors;
    try {
      pages->Draw(i, c, jqPreviewContentRect(screen[size_t(i)], pageArea, form_->Scale), errors);
    } catch (const std::exception& error) {
      errors.append(ExceptionMessage(error));
    }
    if (!errors.isEmpty()) ReportPageError(i, errors.front());
    c.SelectClipRgn(&clip);
  }
  c.SelectClipRgn(nullptr);
}

void TjqPBox::ReportPageError(int index, const QString& message) {
  const void* pages = form_->HeldPages.get();
  if (pages != reportedPages_) {
    reportedPages_ = pages;
    reportedErrors_.clear();
  }
  if (reportedErrors_.contains(index)) return;
  reportedErrors_.insert(index);
  // Not from inside the paint: the error box runs a loop of its own.
  QMetaObject::invokeMethod(
      this, [message] { Application().ShowException(Exception(message)); }, Qt::QueuedConnection);
}

void TjqPBox::paintEvent(QPaintEvent* event) {
  PaintPending();
  QPainter painter(this);
  canvas_->EndPaint();
  painter.drawImage(event->rect(), buffer_, event->rect());
}

void TjqPBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  EnsureBuffer();
  form_->FormResize();
}

void TjqPBox::mousePressEvent(QMouseEvent* event) {
  HandleEvent([&] { MouseDown(event->button(), event->position().toPoint()); });
}

void TjqPBox::mouseMoveEvent(QMouseEvent* event) {
  HandleEvent([&] { MouseMove(event->position().toPoint()); });
}

void TjqPBox::mouseReleaseEvent(QMouseEvent*) { HandScrolling = false; }

void TjqPBox::mouseDoubleClickEvent(QMouseEvent* event) {
  HandleEvent([&] {
    if (event->button() != Qt::LeftButton) return;
    // The page under the double click is the one clicked, whether or not its first press
    // came here.
    if (form_->HeldPages) {
      const TPoint pos = event->position().toPoint();
      const int index = jqPreviewPageAt(PageRects(*form_->HeldPages),
                                        TPoint(pos.x() - form_->ScrollX, pos.y() - form_->ScrollY));
      if (index >= 0) LastPage = index + 1;
    }
    DblClick();
    // The press that belongs to the double click comes after it and is passed over.
    MouseDown(event->button(), event->position().toPoint());
  });
}

void TjqPBox::MouseDown(Qt::MouseButton button, TPoint pos) {
  TjqPreviewForm& f = *form_;
  if (!f.HeldPages) return;
  if (button == Qt::RightButton) {
    f.PopupAt(mapToGlobal(pos));
    return;
  }
  if (button != Qt::LeftButton) return;
  if (DoubleClicked) {
    DoubleClicked = false;
    return;
  }
  LastPage = f.CurPageNo;
  const TPoint desk(pos.x() - f.ScrollX, pos.y() - f.ScrollY);
  const std::vector<TRect> rects = PageRects(*f.HeldPages);
  const int index = jqPreviewPageAt(rects, desk);
  if (index >= 0) {
    LastPage = index + 1;
    const TPoint point = jqPreviewPagePoint(rects[size_t(index)], desk, f.Scale);
    QString text;
    int cursor = crDefault;
    if (f.HeldPages->ObjectAtPoint(index, point, text, cursor, true)) {
      const int target = PageLinkNumber(text, false);
      if (target > 0 && target <= f.PageCount()) {
        f.CurPageNo = target;
        f.ShowPageNum();
        f.SetToCurPage();
      }
      return;
    }
  }
  HandScrolling = true;
  LastPos = pos;
  f.CurPageNo = LastPage;
  f.ShowPageNum();
}

void TjqPBox::MouseMove(TPoint pos) {
  TjqPreviewForm& f = *form_;
  if (!f.HeldPages) return;
  if (HandScrolling) {
    f.HScrollBar->setValue(f.HScrollBar->value() + LastPos.x() - pos.x());
    f.VScrollBar->setValue(f.VScrollBar->value() + LastPos.y() - pos.y());
    LastPos = pos;
    return;
  }
  if (!f.ShownReport) return;
  const TPoint desk(pos.x() - f.ScrollX, pos.y() - f.ScrollY);
  const std::vector<TRect> rects = PageRects(*f.HeldPages);
  const int index = jqPreviewPageAt(rects, desk);
  QString text;
  int cursor = crDefault;
  bool handled = false;
  if (index >= 0) {
    const TPoint point = jqPreviewPagePoint(rects[size_t(index)], desk, f.Scale);
    handled = f.HeldPages->ObjectAtPoint(index, point, text, cursor, false);
  }
  setCursor(CursorShape(handled ? TCursor(cursor) : crDefault));
  const int link = PageLinkNumber(text, true);
  f.Label2->setText(link > 0 ? jqLoadStr(55004) + QLatin1Char(' ') + QString::number(link) : text);
}

void TjqPBox::DblClick() {
  TjqPreviewForm& f = *form_;
  HandScrolling = false;
  DoubleClicked = true;
  if (!f.HeldPages || LastPage < 1 || LastPage > f.PageCount()) return;
  f.CurPageNo = LastPage;
  if (f.N5->isVisible()) f.EditBtnClick();
}

}  // namespace quarnel
