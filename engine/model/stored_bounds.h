#pragma once
// Bounds for numbers read from report forms and prepared pages. A file may hold any 32-bit
// value (a damaged or hand-made one); read into these bounds, every sum and product the layout
// makes of a few of them stays far inside int. The bounds lie well beyond anything a page can
// show: the largest paper is 3.3 m, about 12,400 screen pixels.
#include <QString>
#include <QStringList>
#include <algorithm>

#include "engine/model/engine_types.h"

namespace quarnel {

// Positions, sizes and gaps of objects, in screen pixels.
inline constexpr qint32 jqMaxStoredCoordinate = 1 << 20;
// Frame widths, in pixels.
inline constexpr float jqMaxStoredFrameWidth = 1000.0f;
// Line and character spacing of text, in pixels.
inline constexpr qint32 jqMaxStoredSpacing = 1000;
// Font sizes, in points (a negative size is a height in pixels).
inline constexpr qint32 jqMaxStoredFontSize = 4096;
// Columns of a band.
inline constexpr qint32 jqMaxStoredColumns = 256;

// Brings value into [low, high]; names it in bounded when it changed.
template <class T>
void jqBoundStored(T& value, T low, T high, const char* name, QStringList& bounded) {
  const T inside = std::clamp(value, low, high);
  if (inside == value) return;
  value = inside;
  bounded << QLatin1String(name);
}

// The same for the coordinate bounds, both signs.
inline void jqBoundCoordinate(qint32& value, const char* name, QStringList& bounded) {
  jqBoundStored(value, -jqMaxStoredCoordinate, jqMaxStoredCoordinate, name, bounded);
}

// Tells the next form load's notices that owner's values named in bounded were brought into
// their bounds; nothing when bounded is empty. A form of thousands of such objects names the
// first few.
void jqNoteBounded(const QString& owner, const QStringList& bounded);

}  // namespace quarnel
