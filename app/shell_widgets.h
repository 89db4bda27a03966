#pragma once
// Widgets the application's windows build alike.
#include <QPushButton>
#include <QString>

namespace quarnel {

// A push button that Enter does not press: the shell's windows have no default button.
inline QPushButton* jqPlainButton(const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setAutoDefault(false);
  return button;
}

}  // namespace quarnel
