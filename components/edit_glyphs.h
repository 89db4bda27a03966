#pragma once
// The pictures of the utility library's edits and calendars, drawn by us: the folder glyph of
// the file edits ("FEDITBMP", 14 x 12), the calendar glyph of the date edit ("DEDITBMP", two
// images of 14 x 12), the combo arrow and the calendars' navigation arrows ("PREV2", "PREV1",
// "NEXT1", "NEXT2", 8 x 6, monochrome). Each is made once on first use and shared; callers never
// free them.
#include <QString>

namespace quarnel {

class TBitmap;

// Null for an unknown name.
const TBitmap* KzResourceBitmap(const QString& name);

}  // namespace quarnel
