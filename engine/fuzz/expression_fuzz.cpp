// libFuzzer target: the expression parser on arbitrary text (Evaluate, EvalPostfix on the raw
// bytes as if they were postfix, and the function splitter). Not part of the CMake build:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//     $(pkg-config --cflags Qt6Core) -fPIC engine/fuzz/expression_fuzz.cpp engine/parser.cpp \
//     platform/rtl/*.cpp $(pkg-config --libs Qt6Core) -o expression_fuzz
#include <cstddef>
#include <cstdint>

#include "engine/script/parser.h"
#include "platform/rtl/strings.h"

using namespace quarnel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  TjqParser parser;
  TjqVariables vars;
  vars.SetVariable(QStringLiteral("A"), Variant(5));
  vars.SetVariable(QStringLiteral("S"), Variant(QStringLiteral("text")));
  vars.SetVariable(QStringLiteral("D"), Variant::FromDate(37653.5));
  vars.SetVariable(QStringLiteral("B"), Variant(true));
  parser.OnGetValue = [&](const QString& name, Variant& value) {
    if (const Variant* v = vars.FindVariable(name)) value = *v;
  };
  // Receivers evaluate their argument texts with the same parser, as the libraries do.
  parser.OnFunction = [&](const QString& name, const Variant& p1, const Variant& p2, const Variant&,
                          Variant& value) {
    if (name.size() % 2 == 0)
      value = parser.Evaluate(p1.AsString());
    else
      value = p2;
  };
  try {
    parser.Evaluate(text);
  } catch (const Exception&) {
  }
  try {
    parser.EvalPostfix(text);
  } catch (const Exception&) {
  }
  try {
    TStringList match;
    match.Add(QStringLiteral("SUM"));
    match.Add(QStringLiteral("F"));
    TStringList found;
    vars.SetVariable(QStringLiteral("SELF"), Variant(QStringLiteral("SELF + SUM(SELF)")));
    TjqFunctionSplitter splitter(&match, &found, &vars);
    splitter.Split(text);
  } catch (const Exception&) {
  }
  return 0;
}
