#pragma once
// The colours of the pictures the designer draws in code (tool glyphs, badges, cursors), from the
// classic 16-colour palette. Olive is the glyphs' transparent colour.
#include <QColor>

namespace quarnel {

inline const QColor kOlive(128, 128, 0);
inline const QColor kBlack(0, 0, 0);
inline const QColor kNavy(0, 0, 128);
inline const QColor kMaroon(128, 0, 0);
inline const QColor kGreen(0, 128, 0);
inline const QColor kTeal(0, 128, 128);
inline const QColor kGray(128, 128, 128);
inline const QColor kRed(255, 0, 0);
inline const QColor kYellow(255, 255, 0);
inline const QColor kWhite(255, 255, 255);

}  // namespace quarnel
