#include "platform/ui/keys.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <iterator>

namespace quarnel {

namespace {

struct KeyPair {
  int qt;
  quint16 vk;
};

// Keys whose codes do not follow from their character.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},   {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},    {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},  {Qt::Key_Alt, VK_MENU},      {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},     {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},        {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},      {Qt::Key_Down, VK_DOWN},     {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},    {Qt::Key_Help, VK_HELP},
};

// Keypad keys that are not digits.
constexpr KeyPair kKeypad[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},      {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Comma, VK_DECIMAL}, {Qt::Key_Slash, VK_DIVIDE},
};

template <class Table>
const KeyPair* FindQt(const Table& table, int key) {
  for (const KeyPair& pair : table) {
    if (pair.qt == key) return &pair;
  }
  return nullptr;
}

}  // namespace

quint16 VirtualKeyOf(const QKeyEvent& event) {
  const int key = event.key();
  if (event.modifiers().testFlag(Qt::KeypadModifier)) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return quint16(VK_NUMPAD0 + (key - Qt::Key_0));
    if (const KeyPair* pair = FindQt(kKeypad, key)) return pair->vk;
  }
  if (const KeyPair* pair = FindQt(kKeys, key)) return pair->vk;
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) {
    return quint16(key);
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return quint16(VK_F1 + (key - Qt::Key_F1));
  return 0;
}

TShiftState ShiftStateOf(const QInputEvent& event) {
  TShiftState state;
  const Qt::KeyboardModifiers mods = event.modifiers();
  if (mods & Qt::ShiftModifier) state |= ssShift;
  if (mods & Qt::AltModifier) state |= ssAlt;
  if (mods & Qt::ControlModifier) state |= ssCtrl;
  if (const auto* mouse = dynamic_cast<const QMouseEvent*>(&event)) {
    const Qt::MouseButtons buttons = mouse->buttons() | mouse->button();
    if (buttons & Qt::LeftButton) state |= ssLeft;
    if (buttons & Qt::RightButton) state |= ssRight;
    if (buttons & Qt::MiddleButton) state |= ssMiddle;
    if (mouse->type() == QEvent::MouseButtonDblClick) state |= ssDouble;
  }
  return state;
}

int QtKeyOf(quint16 virtualKey) {
  for (const KeyPair& pair : kKeys) {
    if (pair.vk == virtualKey) return pair.qt;
  }
  if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z')) {
    return virtualKey;
  }
  if (virtualKey >= VK_F1 && virtualKey < VK_F1 + 24) return Qt::Key_F1 + (virtualKey - VK_F1);
  return 0;
}

}  // namespace quarnel
