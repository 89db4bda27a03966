#include "report_export/matrix/hint_room.h"

#include <QFontMetrics>
#include <QLabel>

#include "platform/ui/form.h"

namespace quarnel {

void jqGiveHintRoom(QLabel* hint) {
  if (!hint) return;
  QFont larger = hint->font();
  larger.setPointSizeF(larger.pointSizeF() * 1.25);
  const QRect room = hint->contentsRect();
  const int frame = hint->height() - room.height();
  const int needed =
      QFontMetrics(larger)
          .boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, hint->text())
          .height() +
      frame;
  const int delta = needed - hint->height();
  if (delta <= 0) return;
  QWidget* child = hint;
  int oldBottom = hint->y() + hint->height();
  hint->resize(hint->width(), needed);
  while (QWidget* parent = child->parentWidget()) {
    // What stands below the grown widget in its parent moves down by as much.
    for (QObject* o : parent->children()) {
      auto* sibling = qobject_cast<QWidget*>(o);
      if (sibling && sibling != child && !sibling->isWindow() && sibling->y() >= oldBottom)
        sibling->move(sibling->x(), sibling->y() + delta);
    }
    if (parent->isWindow()) {
      if (auto* form = dynamic_cast<TForm*>(parent))
        form->SetClientSize(form->ClientWidth(), form->ClientHeight() + delta);
      else
        parent->resize(parent->width(), parent->height() + delta);
      break;
    }
    oldBottom = parent->y() + parent->height();
    parent->resize(parent->width(), parent->height() + delta);
    child = parent;
  }
}

}  // namespace quarnel
