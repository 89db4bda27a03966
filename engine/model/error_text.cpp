#include "engine/model/error_text.h"

#include <QRegularExpression>
#include <new>

#include "platform/rtl/exceptions.h"

namespace quarnel {

namespace {

// The runtime's conversion and variant messages that carry a value, and their Russian form.
struct Pattern {
  const char* english;
  const char* russian;
};

const Pattern kPatterns[] = {
    {"^'(.*)' is not a valid integer value$", "«%1» — не целое число"},
    {"^'(.*)' is not a valid floating point value$", "«%1» — не число"},
    {"^'(.*)' is not a valid date and time$", "«%1» — не дата и время"},
    {"^'(.*)' is not a valid date$", "«%1» — не дата"},
    {"^'(.*)' is not a valid time$", "«%1» — не время"},
    {"^Could not convert variant of type \\((.*)\\) into type \\((.*)\\)$",
     "Значение типа %1 нельзя преобразовать в тип %2"},
    {"^Invalid variant operation$", "Недопустимая операция над значениями"},
    {"^Variant is not an array$", "Значение не является массивом"},
    {"^Variant or safe array index out of bounds$", "Индекс массива вне допустимых пределов"},
    {"^Invalid argument to date encode$", "Недопустимая дата"},
    {"^Invalid argument to time encode$", "Недопустимое время"},
};

QString FromPattern(const QString& message) {
  for (const Pattern& p : kPatterns) {
    static thread_local QRegularExpression expression;
    expression.setPattern(QString::fromLatin1(p.english));
    const QRegularExpressionMatch match = expression.match(message);
    if (!match.hasMatch()) continue;
    QString text = QString::fromUtf8(p.russian);
    for (int i = 1; i <= match.lastCapturedIndex(); ++i) text = text.arg(match.captured(i));
    return text;
  }
  return {};
}

}  // namespace

QString jqErrorText(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e))
    return QStringLiteral("Недостаточно памяти для выполнения операции");
  const auto* ours = dynamic_cast<const Exception*>(&e);
  if (!ours) return QStringLiteral("Системная ошибка: ") + QString::fromLocal8Bit(e.what());
  if (dynamic_cast<const EDivByZero*>(ours) || dynamic_cast<const EZeroDivide*>(ours))
    return QStringLiteral("Деление на ноль");
  if (dynamic_cast<const EOverflow*>(ours) || dynamic_cast<const EIntOverflow*>(ours))
    return QStringLiteral("Переполнение: результат вычисления слишком велик");
  if (dynamic_cast<const EInvalidOp*>(ours))
    return QStringLiteral("Недопустимая операция с числом с плавающей точкой");
  if (dynamic_cast<const ERangeError*>(ours))
    return QStringLiteral("Значение вне допустимых пределов");
  if (dynamic_cast<const EConvertError*>(ours) || dynamic_cast<const EVariantError*>(ours)) {
    const QString russian = FromPattern(ours->Message());
    if (!russian.isEmpty()) return russian;
  }
  return ours->Message();
}

}  // namespace quarnel
