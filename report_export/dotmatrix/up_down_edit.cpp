#include "report_export/dotmatrix/up_down_edit.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace quarnel {

QSpinBox* jqCreateUpDown(QWidget* parent, int min, int max, int step, int value) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(min, max);
  spin->setSingleStep(step);
  spin->setValue(value);
  spin->setFixedWidth(17);
  spin->setFocusPolicy(Qt::NoFocus);
  return spin;
}

void jqAssociateUpDown(QLineEdit* edit, QSpinBox* upDown) {
  edit->setText(QString::number(upDown->value()));
  QObject::connect(upDown, qOverload<int>(&QSpinBox::valueChanged), edit,
                   [edit](int value) { edit->setText(QString::number(value)); });
  QObject::connect(edit, &QLineEdit::textEdited, upDown, [upDown](const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok && value >= upDown->minimum() && value <= upDown->maximum()) {
      const QSignalBlocker block(upDown);
      upDown->setValue(value);
    }
  });
}

}  // namespace quarnel
