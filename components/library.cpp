#include "components/library.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include "components/date_util.h"
#include "components/gif/color_reduction.h"
#include "components/gif/gif_image.h"
#include "components/rich_edit.h"
#include "components/window_hook.h"
#include "platform/graphics/icon.h"
#include "platform/graphics/picture.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/screen.h"

namespace quarnel {

namespace {

int startCount = 0;

// A pointing hand, 32 x 32, hot spot at the finger tip.
QImage HandCursorImage() {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawPolygon(
      QPolygon({QPoint(5, 0), QPoint(8, 0), QPoint(8, 7), QPoint(17, 9), QPoint(18, 20),
                QPoint(15, 24), QPoint(6, 24), QPoint(1, 14), QPoint(3, 12), QPoint(5, 14)}));
  p.drawLine(11, 9, 11, 14);
  p.drawLine(14, 10, 14, 15);
  return image;
}

// An arrow with a sheet of paper beside it, hot spot at the arrow's tip.
QImage DragCursorImage() {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(0, 15), QPoint(4, 11), QPoint(7, 17), QPoint(9, 16),
                          QPoint(6, 10), QPoint(11, 10)}));
  p.drawRect(10, 17, 10, 12);
  return image;
}

void RegisterCursors() {
  Screen().SetCursors(crHandCursor, HandCursorImage(), QPoint(6, 0));
  Screen().SetCursors(crDragCursor, DragCursorImage(), QPoint(0, 0));
}

void UnregisterCursors() {
  Screen().SetCursors(crHandCursor, QImage(), QPoint());
  Screen().SetCursors(crDragCursor, QImage(), QPoint());
}

quint32 iconClipboardFormat = 0;

}  // namespace

const QString& IconClipboardFormatName() {
  static const QString name = QStringLiteral("Icon Image");
  return name;
}

quint32 CF_ICON() { return iconClipboardFormat; }

void InitComponentsLibrary() {
  if (startCount++ > 0) return;
  RegisterCursors();
  iconClipboardFormat = RegisterClipboardFormat(IconClipboardFormatName());
  TPicture::RegisterClipboardFormat(IconClipboardFormatName(),
                                    [] { return std::make_unique<TIcon>(); });
  InitColorReductionTables();
  RegisterGIFImage();
  InitDateUtil();
  InitRichEditLibrary();
}

void DoneComponentsLibrary() {
  if (startCount == 0 || --startCount > 0) return;
  UnregisterGIFImage();
  THookList::Free();
  TPicture::UnregisterClipboardFormat(IconClipboardFormatName());
  UnregisterCursors();
}

TComponentsLibraryScope::TComponentsLibraryScope() { InitComponentsLibrary(); }
TComponentsLibraryScope::~TComponentsLibraryScope() { DoneComponentsLibrary(); }

}  // namespace quarnel
