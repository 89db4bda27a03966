#pragma once
// Small value types of the classic runtime shared by Variant, the formatters and the data sets.
#include <QtGlobal>

#include <cmath>

namespace quarnel {

// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;

// Fixed-point money: the value times 10000 in a 64-bit integer.
struct Currency {
  qint64 Scaled = 0;

  static Currency FromScaled(qint64 scaled) { return Currency{scaled}; }
  // Rounds to four decimals, halves to even, as the classic conversion did.
  static Currency FromDouble(double value) {
    return Currency{static_cast<qint64>(std::nearbyint(value * 10000.0))};
  }
  double ToDouble() const { return static_cast<double>(Scaled) / 10000.0; }
  friend bool operator==(Currency a, Currency b) { return a.Scaled == b.Scaled; }
  friend auto operator<=>(Currency a, Currency b) { return a.Scaled <=> b.Scaled; }
};

}  // namespace quarnel
