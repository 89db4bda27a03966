#pragma once
// Pictures of small tool buttons drawn in code on a 16 x 16 grid, for dialogs that have no glyph
// of their own to show.
#include <QIcon>
#include <functional>

class QPainter;

namespace quarnel {

// The picture paint draws on a 16 x 16 grid, rendered for each size Qt may ask for so that a
// scaled screen gets a sharp picture.
QIcon DrawnIcon(const std::function<void(QPainter&)>& paint);

// The pictures several dialogs share: an open folder (open a file) and a disk (save a file).
void PaintOpenFolder(QPainter& p);
void PaintDisk(QPainter& p);

}  // namespace quarnel
