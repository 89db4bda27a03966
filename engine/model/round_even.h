#pragma once
// The engine's Round: the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Callers keep the value within the int range.
#include <cmath>

namespace quarnel {

inline int jqRoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace quarnel
