#include "report_export/matrix/hint_room.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <climits>
#include <vector>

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

namespace {

constexpr int kGap = 6;

bool IsBox(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w);
}

bool SameRow(const QWidget* a, const QWidget* b) {
  return a->y() < b->y() + b->height() && b->y() < a->y() + a->height();
}

// Moves every child of parent that starts at or right of `from` right by delta: a column of
// the dialog moves as one, keeping its rows aligned.
void ShiftColumn(QWidget* parent, int from, int delta) {
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && !w->isWindow() && w->x() >= from) w->move(w->x() + delta, w->y());
  }
}

// What stands right of `widget` in its row starts no closer than the gap after `right`.
void ClearRightOf(QWidget* widget, int right, bool boxesOnly) {
  QWidget* parent = widget->parentWidget();
  if (!parent) return;
  int from = INT_MAX;
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w == widget || w->isWindow() || w->x() <= widget->x() || !SameRow(w, widget))
      continue;
    if (boxesOnly && !IsBox(w)) continue;
    from = std::min(from, w->x());
  }
  if (from != INT_MAX && from < right + kGap) ShiftColumn(parent, from, right + kGap - from);
}

// Where a child's content ends: a label or check box paints no further than its text, however
// wide its place was left.
int RightOf(QWidget* w) {
  auto* label = qobject_cast<QLabel*>(w);
  const bool text = (label && !label->wordWrap()) || qobject_cast<QCheckBox*>(w) ||
                    qobject_cast<QRadioButton*>(w);
  return w->x() + (text ? std::min(w->width(), w->sizeHint().width()) : w->width());
}

// Grows widget to hold its children, after its own children have grown; what stood right of it
// in its parent moves right with it, and its siblings of the same place and width (boxes laid
// one under another) grow alike. Answers how much it grew.
int GrowToHold(QWidget* widget) {
  int right = 0;
  for (QObject* o : widget->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow() || w->isHidden()) continue;
    GrowToHold(w);
    if (!qobject_cast<QPushButton*>(w)) right = std::max(right, RightOf(w));
  }
  if (widget->isWindow() || right == 0) return 0;
  const int delta = right + 4 - widget->width();
  if (delta <= 0 || widget->children().isEmpty()) return 0;
  QWidget* parent = widget->parentWidget();
  const int oldRight = widget->x() + widget->width(), oldWidth = widget->width(), x = widget->x();
  ShiftColumn(parent, oldRight, delta);
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && !w->isWindow() && w->x() == x && w->width() == oldWidth)
      w->resize(w->width() + delta, w->height());
  }
  return delta;
}

}  // namespace

void jqGiveTextRoom(QWidget* window) {
  if (!window) return;
  const int oldWidth = window->width();
  // Left to right, so that a column moved by one on its left is measured where it now stands.
  std::vector<QWidget*> texts;
  for (QWidget* w : window->findChildren<QWidget*>())
    if (qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
      texts.push_back(w);
  std::stable_sort(texts.begin(), texts.end(), [window](QWidget* a, QWidget* b) {
    return a->mapTo(window, QPoint()).x() < b->mapTo(window, QPoint()).x();
  });
  for (QWidget* w : texts) {
    if (w->isHidden()) continue;
    auto* label = qobject_cast<QLabel*>(w);
    if (label && (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull()))
      continue;
    const int need = w->sizeHint().width();
    if (need > w->width()) w->resize(need, w->height());
    ClearRightOf(w, w->x() + std::max(need, label ? 0 : w->width()), label != nullptr);
  }
  for (QObject* o : window->children())
    if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && !w->isHidden()) GrowToHold(w);
  int right = 0;
  for (QObject* o : window->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && !w->isWindow() && !w->isHidden() && !qobject_cast<QPushButton*>(w))
      right = std::max(right, RightOf(w));
  }
  const int delta = right + 4 - oldWidth;
  if (delta <= 0) return;
  // The window's own buttons keep their place at its right edge.
  for (QObject* o : window->children())
    if (auto* button = qobject_cast<QPushButton*>(o); button && button->x() > oldWidth / 3)
      button->move(button->x() + delta, button->y());
  if (auto* form = dynamic_cast<TForm*>(window))
    form->SetClientSize(form->ClientWidth() + delta, form->ClientHeight());
  else
    window->resize(window->width() + delta, window->height());
}

}  // namespace quarnel
