#include "designer/menu_painter.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <algorithm>

#include "designer/speed_button.h"
#include "engine/model/globals.h"
#include "engine/model/stream_utils.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace quarnel {

namespace {

QColor Sys(TColor color) { return ColorToQColor(color); }

QString Caption(const QString& text) { return text.section(QLatin1Char('\t'), 0, 0); }

QString PlainCaption(const QString& text) {
  QString caption = Caption(text);
  caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  return caption;
}

}  // namespace

TjqMenuPainter::TjqMenuPainter(QObject* owner) : QProxyStyle(QStyleFactory::create("Fusion")) {
  setParent(owner);
}

void TjqMenuPainter::Adopt(QMenu* menu) {
  menu->setStyle(this);
  for (QAction* item : menu->actions()) {
    if (!Find(item)) items_.push_back({item, nullptr});
    if (item->menu()) Adopt(item->menu());
  }
}

void TjqMenuPainter::Link(QAction* item, TjqSpeedButton* button) {
  for (TjqMenuItemInfo& info : items_) {
    if (info.Item == item) {
      info.Button = button;
      return;
    }
  }
  items_.push_back({item, button});
}

void TjqMenuPainter::Forget(QMenu* menu) {
  const QList<QAction*> actions = menu->actions();
  std::erase_if(items_, [&](const TjqMenuItemInfo& info) { return actions.contains(info.Item); });
}

const TjqMenuItemInfo* TjqMenuPainter::Find(const QAction* item) const {
  for (const TjqMenuItemInfo& info : items_) {
    if (info.Item == item) return &info;
  }
  return nullptr;
}

void TjqMenuPainter::Measure(const QMenu* menu, int& itemWidth, int& shortcutWidth) const {
  itemWidth = 0;
  shortcutWidth = 0;
  const QFontMetrics metrics(menu->font());
  for (const QAction* item : menu->actions()) {
    if (item->isSeparator() || !item->isVisible()) continue;
    itemWidth = std::max(itemWidth, metrics.horizontalAdvance(PlainCaption(item->text())) + 31);
    if (!item->shortcut().isEmpty()) {
      shortcutWidth = std::max(
          shortcutWidth,
          metrics.horizontalAdvance(item->shortcut().toString(QKeySequence::NativeText)) + 15);
    }
  }
}

QSize TjqMenuPainter::sizeFromContents(ContentsType type, const QStyleOption* option,
                                       const QSize& size, const QWidget* widget) const {
  const auto* menu = qobject_cast<const QMenu*>(widget);
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (type != CT_MenuItem || !menu || !item) {
    return QProxyStyle::sizeFromContents(type, option, size, widget);
  }
  if (item->menuItemType == QStyleOptionMenuItem::Separator) return QSize(10, 10);
  int itemWidth = 0, shortcutWidth = 0;
  Measure(menu, itemWidth, shortcutWidth);
  // The platform family is never "98" here: the shortcut column always adds its width.
  const int width =
      jqGetWindowsVersion() == QStringLiteral("98") ? itemWidth : itemWidth + shortcutWidth;
  return QSize(width, 19);
}

void TjqMenuPainter::drawControl(ControlElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
  const auto* menu = qobject_cast<const QMenu*>(widget);
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (element != CE_MenuItem || !menu || !item) {
    QProxyStyle::drawControl(element, option, painter, widget);
    return;
  }
  const QRect rect = item->rect;
  painter->save();
  if (item->menuItemType == QStyleOptionMenuItem::Separator) {
    painter->fillRect(rect, Sys(clMenu));
    const int y = rect.top() + 4;
    painter->setPen(Sys(clBtnShadow));
    painter->drawLine(rect.left(), y, rect.right(), y);
    painter->setPen(Sys(clBtnHighlight));
    painter->drawLine(rect.left(), y + 1, rect.right(), y + 1);
    painter->restore();
    return;
  }
  const bool selected = item->state & State_Selected;
  const bool enabled = item->state & State_Enabled;
  const QColor back = Sys(selected ? clHighlight : clMenu);
  painter->fillRect(rect, back);

  // The icon area: a check or radio picture, else the linked button's glyph.
  const QRect icon(rect.left() + 1, rect.top() + (rect.height() - 16) / 2, 16, 16);
  const QAction* action = menu->actionAt(rect.center());
  const TjqMenuItemInfo* info = action ? Find(action) : nullptr;
  if (item->checked) {
    const bool radio = item->checkType == QStyleOptionMenuItem::Exclusive;
    if (std::unique_ptr<TBitmap> mark =
            jqLocale()->LoadBmp(radio ? QStringLiteral("JQ_RADIO") : QStringLiteral("JQ_CHECK"))) {
      QImage image = mark->Image().convertToFormat(QImage::Format_ARGB32);
      // The bottom-left pixel is the transparent colour.
      const QRgb transparent = image.pixel(0, image.height() - 1);
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          if (image.pixel(x, y) == transparent) image.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
      }
      painter->drawImage(icon.topLeft(), image);
    }
  } else if (info && info->Button) {
    painter->drawImage(icon.topLeft(), jqMenuGlyph(*info->Button, enabled, back));
  }

  // The caption 4 pixels right of the icon area and 2 lower; disabled text engraved.
  const QString caption = Caption(item->text);
  const QString shortcut = item->text.section(QLatin1Char('\t'), 1);
  const QRect textRect(icon.right() + 1 + 4, rect.top() + 2, rect.width(), rect.height() - 2);
  const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine;
  int itemWidth = 0, shortcutWidth = 0;
  Measure(menu, itemWidth, shortcutWidth);
  const QRect shortcutRect(rect.left() + itemWidth + 6, rect.top() + 2, rect.width(),
                           rect.height() - 2);
  const auto drawText = [&](const QColor& color, int offset) {
    painter->setPen(color);
    painter->drawText(textRect.translated(offset, offset), flags, caption);
    if (!shortcut.isEmpty()) {
      painter->drawText(shortcutRect.translated(offset, offset), flags, shortcut);
    }
  };
  if (enabled) {
    drawText(Sys(selected ? clHighlightText : clMenuText), 0);
  } else {
    if (!selected) drawText(Sys(clBtnHighlight), 1);
    drawText(Sys(clBtnShadow), 0);
  }
  painter->restore();
}

QImage jqMenuGlyph(TjqSpeedButton& button, bool enabled, const QColor& back) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(back);
  {
    TImageCanvas canvas(&image);
    jqDrawButtonGlyph(button, canvas, 0, 0, enabled);
    canvas.EndPaint();
  }
  return image;
}

}  // namespace quarnel
