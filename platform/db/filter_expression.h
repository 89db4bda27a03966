#pragma once
// Client-side filter texts of the data sets: comparisons (=, <>, <, >, <=, >=, LIKE, IS [NOT]
// NULL) of field names (bare or [bracketed]), 'quoted texts', numbers and NULL, joined with AND,
// OR, NOT and parentheses, with + - * / and the functions UPPER, LOWER, TRIM, SUBSTRING. A text
// constant ending in '*' matches by its beginning unless foNoPartialCompare is set;
// foCaseInsensitive compares texts without letter case. The text is parsed once and evaluated
// per record; it never reaches a database.
#include <QString>
#include <functional>
#include <memory>

#include "platform/db/db_types.h"
#include "platform/rtl/variant.h"

namespace quarnel {

class TFilterExpression final {
 public:
  // Raises EDatabaseError "Filter expression incorrectly formatted: ..." for a bad text.
  TFilterExpression(const QString& text, TFilterOptions options);
  ~TFilterExpression();
  TFilterExpression(const TFilterExpression&) = delete;
  TFilterExpression& operator=(const TFilterExpression&) = delete;

  // fieldValue gives a field's value by name (and raises for an unknown one).
  bool Evaluate(const std::function<Variant(const QString&)>& fieldValue) const;

  struct Node;

 private:
  std::unique_ptr<Node> root_;
  TFilterOptions options_;
};

}  // namespace quarnel
