// libFuzzer target: the script compiler and runner on arbitrary source text. Not part of the
// CMake build:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//     $(pkg-config --cflags Qt6Core) -fPIC engine/fuzz/script_fuzz.cpp engine/interpreter.cpp \
//     engine/parser.cpp platform/rtl/*.cpp $(pkg-config --libs Qt6Core) -o script_fuzz
#include <cstddef>
#include <cstdint>

#include "engine/script/interpreter.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"

using namespace quarnel;

namespace {

class FuzzInterpreter : public TjqInterpretator {
 public:
  TjqVariables vars;

  void GetValue(const QString& name, Variant& value) override {
    if (const Variant* v = vars.FindVariable(name)) value = *v;
  }
  // Doubling a text in a loop is legal script; keep memory bounded.
  void SetValue(const QString& name, const Variant& value) override {
    if (VarIsStr(value) && value.AsString().size() > 65536)
      throw EParserError(QStringLiteral("long"));
    vars.SetVariable(name, value);
  }
  void DoFunction(const QString& name, const Variant& p1, const Variant&, const Variant&,
                  Variant& value) override {
    if (name == QLatin1String("INC")) {
      const QString target = Trim(p1.AsString());
      SetValue(target, Parser()->Evaluate(target) + Variant(1));
    } else {
      value = Parser()->Evaluate(p1.AsString());
    }
  }
  // Every endless loop ends at the first poll.
  bool StopRequested() override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  TStringList source;
  source.SetText(
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  FuzzInterpreter interpreter;
  TStringList compiled;
  TStringList errors;
  try {
    interpreter.PrepareScript(source, compiled, errors);
    interpreter.DoScript(compiled);
  } catch (const Exception&) {
  }
  return 0;
}
