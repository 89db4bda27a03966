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

// Characters of the main keyboard and the code of the key they are on: the US layout's
// punctuation on both levels (the unshifted character first), shifted digits, and the letters of
// the Russian layout that do not share a key with a Latin letter of the same code.
struct CharKey {
  char16_t ch;
  quint16 vk;
};

constexpr CharKey kMainKeys[] = {
    {u';', VK_OEM_1},      {u':', VK_OEM_1},      {u'=', VK_OEM_PLUS},   {u'+', VK_OEM_PLUS},
    {u',', VK_OEM_COMMA},  {u'<', VK_OEM_COMMA},  {u'-', VK_OEM_MINUS},  {u'_', VK_OEM_MINUS},
    {u'.', VK_OEM_PERIOD}, {u'>', VK_OEM_PERIOD}, {u'/', VK_OEM_2},      {u'?', VK_OEM_2},
    {u'`', VK_OEM_3},      {u'~', VK_OEM_3},      {u'[', VK_OEM_4},      {u'{', VK_OEM_4},
    {u'\\', VK_OEM_5},     {u'|', VK_OEM_5},      {u']', VK_OEM_6},      {u'}', VK_OEM_6},
    {u'\'', VK_OEM_7},     {u'"', VK_OEM_7},      {u'!', '1'},           {u'@', '2'},
    {u'#', '3'},           {u'$', '4'},           {u'%', '5'},           {u'^', '6'},
    {u'&', '7'},           {u'*', '8'},           {u'(', '9'},           {u')', '0'},
    {u'\u2116', '3'},  // the numero sign of the Russian layout's Shift+3
    {u'Й', 'Q'},           {u'Ц', 'W'},           {u'У', 'E'},           {u'К', 'R'},
    {u'Е', 'T'},           {u'Н', 'Y'},           {u'Г', 'U'},           {u'Ш', 'I'},
    {u'Щ', 'O'},           {u'З', 'P'},           {u'Х', VK_OEM_4},      {u'Ъ', VK_OEM_6},
    {u'Ф', 'A'},           {u'Ы', 'S'},           {u'В', 'D'},           {u'А', 'F'},
    {u'П', 'G'},           {u'Р', 'H'},           {u'О', 'J'},           {u'Л', 'K'},
    {u'Д', 'L'},           {u'Ж', VK_OEM_1},      {u'Э', VK_OEM_7},      {u'Я', 'Z'},
    {u'Ч', 'X'},           {u'С', 'C'},           {u'М', 'V'},           {u'И', 'B'},
    {u'Т', 'N'},           {u'Ь', 'M'},           {u'Б', VK_OEM_COMMA},  {u'Ю', VK_OEM_PERIOD},
    {u'Ё', VK_OEM_3},
};

quint16 MainKeyOfChar(char32_t ch) {
  const char32_t upper = QChar::toUpper(ch);
  for (const CharKey& pair : kMainKeys) {
    if (pair.ch == upper) return pair.vk;
  }
  return 0;
}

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
  if (key > 0 && key <= 0xFFFF) {
    if (const quint16 vk = MainKeyOfChar(char32_t(key))) return vk;
  }
  // Keys Qt cannot name still carry their character.
  if ((key == 0 || key == Qt::Key_unknown) && !event.text().isEmpty()) {
    return MainKeyOfChar(event.text().front().unicode());
  }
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
  for (const CharKey& pair : kMainKeys) {
    if (pair.vk == virtualKey) return pair.ch;
  }
  return 0;
}

}  // namespace quarnel
