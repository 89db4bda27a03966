#include "engine/script/aggregates.h"

#include <cmath>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

namespace {

TjqAggregateContext* aggregateContext = nullptr;

// MIN and MAX pass over what is not there: Null, and a blank text.
bool Missing(const Variant& value) {
  return value.IsNull() || value.IsEmpty() || (VarIsStr(value) && Trim(value.AsString()).isEmpty());
}

// Whether a comes before b: numbers as numbers, dates and times as date-times, texts as texts.
// A text that meets a value of another kind is ordered with that value's text.
bool Before(const Variant& a, const Variant& b) {
  try {
    return a < b;
  } catch (const Exception&) {
    return VarToStr(a) < VarToStr(b);
  }
}

}  // namespace

QString jqAggregateKey(const QString& prefix, TjqAggregateCode code, const QString& expression,
                       const QString& flag) {
  QString key;
  key.reserve(prefix.size() + expression.size() + flag.size() + 6);
  key += prefix;
  key += jqAggregateSeparator;
  key += QChar(static_cast<char16_t>(code));
  key += jqAggregateSeparator;
  key += expression;
  key += jqAggregateSeparator;
  key += flag;
  key += jqAggregateSeparator;
  return key;
}

QString jqAggregateItem(const QString& key, int n) {
  if (n < 1) return QString();
  qsizetype start = 0;
  for (int item = 1;; ++item) {
    const qsizetype end = key.indexOf(jqAggregateSeparator, start);
    if (end < 0) return QString();
    if (item == n) return key.mid(start, end - start);
    start = end + 1;
  }
}

Variant jqAggregateStartValue(TjqAggregateCode code) {
  return code == agMin || code == agMax ? Variant::Null() : Variant(0);
}

void jqAccumulateAggregate(TjqAggregateCode code, Variant& accumulator, const Variant& value,
                           double* compensation) {
  const Variant v = value.IsNull() || value.IsEmpty() ? Variant(0) : value;
  switch (code) {
    case agSum:
    case agAvg: {
      const Variant before =
          accumulator.IsNull() || accumulator.IsEmpty() ? Variant(0) : accumulator;
      accumulator = before + v;
      if (compensation && accumulator.VarType() == varDouble) {
        // The exact error of this addition (Neumaier's form of Kahan's summation).
        const double a = before.AsDouble();
        const double b = v.AsDouble();
        const double sum = accumulator.AsDouble();
        if (std::isfinite(sum) && std::isfinite(a) && std::isfinite(b))
          *compensation += std::fabs(a) >= std::fabs(b) ? (a - sum) + b : (b - sum) + a;
      } else if (compensation) {
        // Exact kinds (integers, decimals) carry no error; a total that leaves the floats
        // takes its low part along.
        if (*compensation != 0 && before.VarType() == varDouble)
          accumulator = jqAggregateTotal(before, *compensation) + v;
        *compensation = 0;
      }
      break;
    }
    case agCount:
      accumulator =
          (accumulator.IsNull() || accumulator.IsEmpty() ? Variant(0) : accumulator) + Variant(1);
      break;
    case agMin:
      if (!Missing(value) && (Missing(accumulator) || Before(value, accumulator)))
        accumulator = value;
      break;
    case agMax:
      if (!Missing(value) && (Missing(accumulator) || Before(accumulator, value)))
        accumulator = value;
      break;
  }
}

Variant jqAggregateTotal(const Variant& accumulator, double compensation) {
  if (compensation == 0 || accumulator.VarType() != varDouble) return accumulator;
  return Variant(accumulator.AsDouble() + compensation);
}

void jqSetAggregateContext(TjqAggregateContext* context) { aggregateContext = context; }

TjqAggregateContext* jqAggregateContext() { return aggregateContext; }

}  // namespace quarnel
