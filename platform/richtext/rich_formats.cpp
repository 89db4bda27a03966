#include "platform/richtext/rich_formats.h"

#include <utility>

namespace quarnel {

QString RichNumberText(int numbering, int n) {
  QString s;
  switch (numbering) {
    case 3:
    case 4:
      for (int v = n; v > 0; v = (v - 1) / 26) s.prepend(QChar('a' + (v - 1) % 26));
      return numbering == 4 ? s.toUpper() : s;
    case 5:
    case 6: {
      static const std::pair<int, const char*> kRoman[] = {
          {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
          {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
      int v = n;
      for (const auto& [value, text] : kRoman)
        for (; v >= value; v -= value) s += QLatin1String(text);
      return numbering == 6 ? s.toUpper() : s;
    }
    default:
      return QString::number(n);
  }
}

QString RichNumberLabel(int numbering, int n) {
  if (numbering == 1) return QString(QChar(0x2022));
  return RichNumberText(numbering, n) + QLatin1Char('.');
}

}  // namespace quarnel
