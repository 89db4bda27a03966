#pragma once
// The report library's user texts by number (53000..57010). Texts are UTF-8 in the source and
// compiled into the engine; dialogs and messages fetch them through jqLoadStr.
#include <QString>

namespace quarnel {

// The text with that number as the program's string resources hold it; empty when none.
// This is the raw table: callers use jqLoadStr, which goes through the locale object.
QString jqResourceString(int id);

// The report library's user-visible text with the given number; empty text for a number
// without text.
QString jqLoadStr(int id);

}  // namespace quarnel
