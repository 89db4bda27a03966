#include "components/edit_button_core.h"

#include <QApplication>
#include <QKeyEvent>

namespace quarnel {

TEditButtonCore::TEditButtonCore(QWidget* edit, const TMakeButton& makeButton,
                                 std::function<void()> onClick)
    : holder_(new QWidget(edit)), button_(makeButton(holder_)) {
  button_->OnClick = [onClick = std::move(onClick)](TObject*) { onClick(); };
}

TEditButtonCore::~TEditButtonCore() { button_->OnClick = nullptr; }

void TEditButtonCore::Place(const QRect& holder) {
  holder_->setGeometry(holder);
  button_->SetBounds(0, 0, holder.width(), holder.height());
}

bool SendDialogKey(QWidget* edit, int qtKey, Qt::KeyboardModifiers modifiers) {
  QWidget* form = edit->window();
  if (form == nullptr || form == edit) return false;
  QKeyEvent dialogKey(QEvent::KeyPress, qtKey, modifiers);
  QApplication::sendEvent(form, &dialogKey);
  return dialogKey.isAccepted();
}

}  // namespace quarnel
