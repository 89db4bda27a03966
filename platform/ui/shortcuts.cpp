#include "platform/ui/shortcuts.h"

#include <QStringList>

namespace quarnel {

namespace {

constexpr quint16 kShift = 0x2000;
constexpr quint16 kCtrl = 0x4000;
constexpr quint16 kAlt = 0x8000;

// Names of the keys that are neither letters, digits nor function keys.
struct KeyName {
  quint16 Key;
  const char* Name;
};
constexpr KeyName kKeyNames[] = {
    {0x08, "BkSp"}, {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},  {0x20, "Space"},
    {0x21, "PgUp"}, {0x22, "PgDn"},  {0x23, "End"},   {0x24, "Home"}, {0x25, "Left"},
    {0x26, "Up"},   {0x27, "Right"}, {0x28, "Down"},  {0x2D, "Ins"},  {0x2E, "Del"},
};

QString KeyText(quint16 key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return QString(QChar(key));
  if (key >= 0x70 && key <= 0x87) return QStringLiteral("F%1").arg(key - 0x70 + 1);
  for (const KeyName& k : kKeyNames)
    if (k.Key == key) return QString::fromLatin1(k.Name);
  return QString();
}

quint16 KeyOfText(const QString& text) {
  if (text.size() == 1) {
    const QChar c = text.at(0).toUpper();
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')) return c.unicode();
  }
  if (text.size() >= 2 && (text.at(0) == u'F' || text.at(0) == u'f')) {
    bool ok = false;
    const int n = text.mid(1).toInt(&ok);
    if (ok && n >= 1 && n <= 24 && text.mid(1) == QString::number(n)) return 0x70 + n - 1;
  }
  for (const KeyName& k : kKeyNames)
    if (text.compare(QLatin1String(k.Name), Qt::CaseInsensitive) == 0) return k.Key;
  return 0;
}

}  // namespace

QString ShortCutToText(quint16 shortCut) {
  const QString key = KeyText(shortCut & 0xFF);
  if (key.isEmpty()) return QString();
  QString text;
  if (shortCut & kShift) text += QStringLiteral("Shift+");
  if (shortCut & kCtrl) text += QStringLiteral("Ctrl+");
  if (shortCut & kAlt) text += QStringLiteral("Alt+");
  return text + key;
}

quint16 TextToShortCut(const QString& text) {
  quint16 modifiers = 0;
  QString rest = text;
  // Modifiers in any order before the key; "+" alone may itself be no key here.
  for (;;) {
    const int plus = rest.indexOf(u'+');
    if (plus <= 0 || plus == rest.size() - 1) break;
    const QString word = rest.left(plus);
    if (word.compare(QLatin1String("Shift"), Qt::CaseInsensitive) == 0)
      modifiers |= kShift;
    else if (word.compare(QLatin1String("Ctrl"), Qt::CaseInsensitive) == 0)
      modifiers |= kCtrl;
    else if (word.compare(QLatin1String("Alt"), Qt::CaseInsensitive) == 0)
      modifiers |= kAlt;
    else
      return 0;
    rest = rest.mid(plus + 1);
  }
  const quint16 key = KeyOfText(rest);
  return key ? static_cast<quint16>(key | modifiers) : 0;
}

}  // namespace quarnel
