#pragma once
// Classic key codes and shift states, as key handlers written for the classic runtime expect
// them, and their translation from Qt's key events.
#include <QFlags>
#include <QtGlobal>

class QKeyEvent;
class QMouseEvent;
class QInputEvent;

namespace quarnel {

enum TShiftStateFlag : unsigned {
  ssShift = 0x01,
  ssAlt = 0x02,
  ssCtrl = 0x04,
  ssLeft = 0x08,
  ssRight = 0x10,
  ssMiddle = 0x20,
  ssDouble = 0x40,
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

// Virtual key codes. Digits and Latin letters are their upper-case character codes ('0', 'A').
inline constexpr quint16 VK_BACK = 0x08;
inline constexpr quint16 VK_TAB = 0x09;
inline constexpr quint16 VK_RETURN = 0x0D;
inline constexpr quint16 VK_SHIFT = 0x10;
inline constexpr quint16 VK_CONTROL = 0x11;
inline constexpr quint16 VK_MENU = 0x12;
inline constexpr quint16 VK_PAUSE = 0x13;
inline constexpr quint16 VK_CAPITAL = 0x14;
inline constexpr quint16 VK_ESCAPE = 0x1B;
inline constexpr quint16 VK_SPACE = 0x20;
inline constexpr quint16 VK_PRIOR = 0x21;
inline constexpr quint16 VK_NEXT = 0x22;
inline constexpr quint16 VK_END = 0x23;
inline constexpr quint16 VK_HOME = 0x24;
inline constexpr quint16 VK_LEFT = 0x25;
inline constexpr quint16 VK_UP = 0x26;
inline constexpr quint16 VK_RIGHT = 0x27;
inline constexpr quint16 VK_DOWN = 0x28;
inline constexpr quint16 VK_INSERT = 0x2D;
inline constexpr quint16 VK_DELETE = 0x2E;
inline constexpr quint16 VK_HELP = 0x2F;
inline constexpr quint16 VK_NUMPAD0 = 0x60;  // VK_NUMPAD0 + n for digit n
inline constexpr quint16 VK_MULTIPLY = 0x6A;
inline constexpr quint16 VK_ADD = 0x6B;
inline constexpr quint16 VK_SUBTRACT = 0x6D;
inline constexpr quint16 VK_DECIMAL = 0x6E;
inline constexpr quint16 VK_DIVIDE = 0x6F;
inline constexpr quint16 VK_F1 = 0x70;  // VK_F1 + n - 1 for Fn, up to F24
inline constexpr quint16 VK_F2 = 0x71;
inline constexpr quint16 VK_F3 = 0x72;
inline constexpr quint16 VK_F4 = 0x73;
inline constexpr quint16 VK_F5 = 0x74;
inline constexpr quint16 VK_F6 = 0x75;
inline constexpr quint16 VK_F7 = 0x76;
inline constexpr quint16 VK_F8 = 0x77;
inline constexpr quint16 VK_F9 = 0x78;
inline constexpr quint16 VK_F10 = 0x79;
inline constexpr quint16 VK_F11 = 0x7A;
inline constexpr quint16 VK_F12 = 0x7B;
// Main-keyboard punctuation keys, named by the US layout's characters on them.
inline constexpr quint16 VK_OEM_1 = 0xBA;       // ; :
inline constexpr quint16 VK_OEM_PLUS = 0xBB;    // = +
inline constexpr quint16 VK_OEM_COMMA = 0xBC;   // , <
inline constexpr quint16 VK_OEM_MINUS = 0xBD;   // - _
inline constexpr quint16 VK_OEM_PERIOD = 0xBE;  // . >
inline constexpr quint16 VK_OEM_2 = 0xBF;       // / ?
inline constexpr quint16 VK_OEM_3 = 0xC0;       // ` ~
inline constexpr quint16 VK_OEM_4 = 0xDB;       // [ {
inline constexpr quint16 VK_OEM_5 = 0xDC;       // \ |
inline constexpr quint16 VK_OEM_6 = 0xDD;       // ] }
inline constexpr quint16 VK_OEM_7 = 0xDE;       // ' "

// The classic code of the key of a key event; 0 for keys without one. A key is named by its
// place on the keyboard: a shifted character gives the code of its unshifted key, a Cyrillic
// letter the code of its key in the Russian layout (X11 reports it by the upper-case letter).
quint16 VirtualKeyOf(const QKeyEvent& event);
// Modifier keys, and for mouse events the pressed buttons.
TShiftState ShiftStateOf(const QInputEvent& event);
// The Qt key for a classic code (the inverse of VirtualKeyOf for keypad-free keys), or 0.
int QtKeyOf(quint16 virtualKey);

}  // namespace quarnel
