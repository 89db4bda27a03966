#pragma once
// Laying out the set's windows: each control is placed at fixed client coordinates, as the
// windows were designed.
#include <QWidget>

namespace quarnel::oci {

// A new control of type W, owned by parent, at x, y with size w × h.
template <class W>
W* MakeChild(QWidget* parent, int x, int y, int w, int h) {
  auto* widget = new W(parent);
  widget->setGeometry(x, y, w, h);
  return widget;
}

}  // namespace quarnel::oci
