#pragma once
// The meeting point of the aggregate functions (SUM, MIN, MAX, AVG, COUNT of the standard
// library) and the band engine. Before a band is printed the engine runs a pre-pass in which
// every aggregate call registers an accumulator in the data band it counts; while printing, the
// call reads the accumulated value back.
//
// Accumulators live in a data band under a key whose items end with the character of code 1:
//   shown-by \1 code \1 expression \1 flag \1
//   column \1 shown-by \1 code \1 expression \1 flag \1    (cross columns; column "0" is the
//                                                            template the columns are made from)
// shown-by is the band that shows the value, code one character (11 SUM .. 15 COUNT), expression
// the first argument's text as written, flag "1" to count records of an invisible data band.
#include <QString>
#include <vector>

#include "platform/rtl/variant.h"

namespace quarnel {

enum TjqAggregateCode : char16_t {
  agSum = 11,
  agMin = 12,
  agMax = 13,
  agAvg = 14,
  agCount = 15,
};

inline constexpr QChar jqAggregateSeparator = QChar(1);

// prefix \1 code \1 expression \1 flag \1 (prefix may itself hold items, as "0\1Footer").
QString jqAggregateKey(const QString& prefix, TjqAggregateCode code, const QString& expression,
                       const QString& flag);
// The n-th item (1-based) without its terminating \1; empty when the key has fewer than n
// terminated items.
QString jqAggregateItem(const QString& key, int n);

// The value an accumulator starts with and is reset to: Null ("no value yet") for MIN and MAX,
// so that the first value sets it and an empty set shows nothing; the integer 0 otherwise.
Variant jqAggregateStartValue(TjqAggregateCode code);
// Adds one record's value to an accumulator: SUM and AVG add, COUNT counts, MIN and MAX keep the
// smaller or larger value (the first value when the accumulator has none). A Null or empty
// value counts as 0.
// With `compensation`, float totals are summed with the error of each addition kept apart
// (compensated summation), so that a long column of money in floats totals what its decimals
// do; the total is then jqAggregateTotal(accumulator, compensation).
void jqAccumulateAggregate(TjqAggregateCode code, Variant& accumulator, const Variant& value,
                           double* compensation = nullptr);
Variant jqAggregateTotal(const Variant& accumulator, double compensation);

// What the aggregate functions need of a band; the band engine's bands implement it.
class TjqAggregateBand {
 public:
  virtual QString AggregateBandName() const = 0;
  virtual int AggregateBandType() const = 0;
  // True when the band's object list holds objects of another band (cells of cross bands).
  virtual bool HoldsCrossObjects() const = 0;
  // The data band whose accumulators this band shows; nullptr when it shows none. A band may
  // show totals of several data bands (a summary counting masters and details): then it is the
  // one registered last.
  virtual TjqAggregateBand* AggregateBand() const = 0;
  virtual void SetAggregateBand(TjqAggregateBand* band) = 0;
  // Every data band whose accumulators this band shows, in registration order.
  virtual std::vector<TjqAggregateBand*> AggregateBands() const {
    if (TjqAggregateBand* band = AggregateBand()) return {band};
    return {};
  }
  // Sets or adds the accumulator with that key.
  virtual void SetAggregateValue(const QString& key, const Variant& value) = 0;
  // The accumulated value; AVG divided by the number of records (0 without records).
  virtual Variant GetAggregateValue(const QString& key) = 0;

 protected:
  ~TjqAggregateBand() = default;
};

// The build state the aggregate functions read. The band engine installs one for a build.
class TjqAggregateContext {
 public:
  virtual ~TjqAggregateContext() = default;
  // True while the accumulators are being registered (the pre-pass).
  virtual bool PrePass() const = 0;
  // The data band being registered during the pre-pass.
  virtual TjqAggregateBand* PrePassBand() const = 0;
  // The band being shown (or searched during the pre-pass); nullptr outside a build.
  virtual TjqAggregateBand* CurrentBand() const = 0;
  // The cross column being printed on the current page, counting from 1.
  virtual int CrossColumnNo() const = 0;
  // True while the data band being registered lies on another page (a sub-report's): only a
  // call that names it counts it.
  virtual bool PrePassNamedOnly() const { return false; }
};

// Without a context the aggregate functions give the text "0".
void jqSetAggregateContext(TjqAggregateContext* context);
TjqAggregateContext* jqAggregateContext();

}  // namespace quarnel
