#pragma once
// The two function libraries the engine registers at start-up (standard first, database
// second). Arguments arrive as texts and are evaluated with the engine's parser, so they may be
// any expression.
#include <functional>
#include <memory>

#include "engine/script/function_library.h"
#include "engine/script/parser.h"

namespace quarnel {

class TStringList;
class TStrings;

// Aggregates, text, date, number and dialog functions; also describes the parser's built-ins
// and the report's commands and variables for the function picker.
class TjqStdFunctionLibrary final : public TjqFunctionLibrary {
  QUARNEL_OBJECT(TjqStdFunctionLibrary, TjqFunctionLibrary)

 public:
  TjqStdFunctionLibrary();

  void DoFunction(int fno, const Variant& p1, const Variant& p2, const Variant& p3,
                  Variant& val) override;
};

// Finds the aggregate calls (AVG, COUNT, MAX, MIN, SUM) in a band's memos and scripts. Names of
// the variable list (the current report's dictionary variables) are expanded while scanning.
class TAggregateFunctionsSplitter final : public TjqFunctionSplitter {
  QUARNEL_OBJECT(TAggregateFunctionsSplitter, TjqFunctionSplitter)

 public:
  TAggregateFunctionsSplitter(TStrings* splitTo, TjqVariables* variables);
  ~TAggregateFunctionsSplitter() override;

  // Every bracket group of every line, from left to right.
  void SplitMemo(const TStrings& lines);
  // The expressions of compiled script lines.
  void SplitScript(const TStrings& lines);

 private:
  std::unique_ptr<TStringList> matchFuncs_;
};

}  // namespace quarnel
