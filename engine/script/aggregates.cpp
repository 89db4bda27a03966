#include "engine/script/aggregates.h"

namespace quarnel {

namespace {

TjqAggregateContext* aggregateContext = nullptr;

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

void jqAccumulateAggregate(TjqAggregateCode code, Variant& accumulator, const Variant& value) {
  const Variant v = value.IsNull() || value.IsEmpty() ? Variant(0) : value;
  switch (code) {
    case agSum:
    case agAvg:
      accumulator = (accumulator.IsNull() || accumulator.IsEmpty() ? Variant(0) : accumulator) + v;
      break;
    case agCount:
      accumulator =
          (accumulator.IsNull() || accumulator.IsEmpty() ? Variant(0) : accumulator) + Variant(1);
      break;
    case agMin:
      if (accumulator.IsNull() || accumulator.IsEmpty() || v < accumulator) accumulator = v;
      break;
    case agMax:
      if (accumulator.IsNull() || accumulator.IsEmpty() || v > accumulator) accumulator = v;
      break;
  }
}

void jqSetAggregateContext(TjqAggregateContext* context) { aggregateContext = context; }

TjqAggregateContext* jqAggregateContext() { return aggregateContext; }

}  // namespace quarnel
