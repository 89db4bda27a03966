// Expression evaluation and script running: what every memo bracket, band condition and script
// of a report build costs once its text has been compiled.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "engine/script/interpreter.h"
#include "engine/script/parser.h"
#include "platform/rtl/strings.h"

namespace quarnel {
namespace {

// Names answered from a variable list, functions by a small handler that evaluates its argument
// texts with the same parser, as the report's value provider and libraries do.
struct Provider {
  TjqVariables values;

  Provider() {
    values.SetVariable(QStringLiteral("Orders.\"Amount\""), Variant(1250.75));
    values.SetVariable(QStringLiteral("TAX"), Variant(13.5));
    values.SetVariable(QStringLiteral("N"), Variant(20));
  }

  void Bind(TjqParser& parser) {
    parser.OnGetValue = [this](const QString& name, Variant& value) {
      if (const Variant* v = values.FindVariable(name)) value = *v;
    };
    parser.OnFunction = [&parser](const QString& name, const Variant& p1, const Variant& p2,
                                  const Variant&, Variant& value) {
      if (name == QLatin1String("MAXNUM")) {
        const Variant a = parser.Evaluate(p1.AsString());
        const Variant b = parser.Evaluate(p2.AsString());
        value = a > b ? a : b;
      }
    };
  }
};

// A compiled text evaluated again and again, as a memo is for every record.
void BM_Evaluate(benchmark::State& state, const char* expression) {
  TjqParser parser;
  Provider provider;
  provider.Bind(parser);
  const QString text = QString::fromLatin1(expression);
  for (auto _ : state) benchmark::DoNotOptimize(parser.Evaluate(text));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_Evaluate, memo_expression, "[Orders.\"Amount\"] * 1.2 + [Tax]");
BENCHMARK_CAPTURE(BM_Evaluate, with_function_call,
                  "MAXNUM([Orders.\"Amount\"] * 1.2, [Tax]) + round(Tax)");
BENCHMARK_CAPTURE(BM_Evaluate, condition, "(Tax > 10) and (N <> 0)");

// The first evaluation of a text: conversion to postfix and compilation.
void BM_ParseUncached(benchmark::State& state) {
  TjqParser parser;
  Provider provider;
  provider.Bind(parser);
  const QString text = QStringLiteral("MAXNUM([Orders.\"Amount\"] * 1.2, [Tax]) + round(Tax)");
  for (auto _ : state) {
    parser.ClearCache();
    benchmark::DoNotOptimize(parser.Evaluate(text));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseUncached);

class BenchInterpreter : public TjqInterpretator {
 public:
  TjqVariables vars;
  void GetValue(const QString& name, Variant& value) override {
    if (const Variant* v = vars.FindVariable(name)) value = *v;
  }
  void SetValue(const QString& name, const Variant& value) override {
    vars.SetVariable(name, value);
  }
};

const char* const kScript[] = {
    "begin",
    "  total := 0;",
    "  count := 0;",
    "  i := 1;",
    "  { accumulate the first n values }",
    "  while i <= 20 do",
    "  begin",
    "    if i mod 2 = 0 then",
    "      total := total + i * 1.5",
    "    else",
    "      total := total - i;",
    "    count := count + 1;",
    "    i := i + 1",
    "  end;",
    "  if total > 100 then",
    "    state := 'big'",
    "  else",
    "    state := 'small';",
    "  ratio := round(total / count)",
    "end",
};

void BM_RunScript(benchmark::State& state) {
  BenchInterpreter interpreter;
  TStringList source;
  for (const char* line : kScript) source.Add(QString::fromLatin1(line));
  TStringList compiled;
  TStringList errors;
  interpreter.PrepareScript(source, compiled, errors);
  if (errors.Count() > 0) {
    state.SkipWithError(errors.Get(0).toStdString().c_str());
    return;
  }
  for (auto _ : state) interpreter.DoScript(compiled);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RunScript);

// cold: a fresh interpreter compiles the text; cached: the same interpreter again.
void BM_CompileScript(benchmark::State& state, bool cached) {
  TStringList source;
  for (const char* line : kScript) source.Add(QString::fromLatin1(line));
  TStringList compiled;
  TStringList errors;
  BenchInterpreter warm;
  for (auto _ : state) {
    if (cached) {
      warm.PrepareScript(source, compiled, errors);
    } else {
      BenchInterpreter interpreter;
      interpreter.PrepareScript(source, compiled, errors);
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_CompileScript, cold, false);
BENCHMARK_CAPTURE(BM_CompileScript, cached, true);

}  // namespace
}  // namespace quarnel

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
