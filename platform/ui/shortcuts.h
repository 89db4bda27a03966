#pragma once
// Menu-style shortcut texts: a shortcut is the classic 16-bit value (key code in the low byte,
// Shift 0x2000, Ctrl 0x4000, Alt 0x8000) and its text is "Shift+Ctrl+Alt+Key" with the classic
// key names ("Ins", "Del", "BkSp", "F1", "A"). Every text ShortCutToText gives turns back into
// the same shortcut.
#include <QString>
#include <QtGlobal>

namespace quarnel {

// Empty for 0 and for key codes that have no name.
QString ShortCutToText(quint16 shortCut);
// 0 for a text that names no shortcut (case of the key and modifier names is ignored).
quint16 TextToShortCut(const QString& text);

}  // namespace quarnel
