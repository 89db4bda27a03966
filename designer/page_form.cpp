#include "designer/page_form.h"

#include <QMoveEvent>
#include <QResizeEvent>

#include "platform/ui/control.h"

namespace quarnel {

TjqPageForm::TjqPageForm(QWidget* parent) : TForm(nullptr, parent) {
  SetName(QStringLiteral("jqPageForm"));
  setWindowFlag(Qt::Tool, true);
  SetClientSize(112, 86);
  SetKeyPreview(true);
}

TjqPageForm::~TjqPageForm() = default;

void TjqPageForm::moveEvent(QMoveEvent* event) {
  TForm::moveEvent(event);
  if (OnResize) GuardEvent([this] { OnResize(this); });
}

void TjqPageForm::resizeEvent(QResizeEvent* event) {
  TForm::resizeEvent(event);
  if (OnResize) GuardEvent([this] { OnResize(this); });
}

}  // namespace quarnel
