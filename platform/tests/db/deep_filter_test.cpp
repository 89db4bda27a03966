// Deep client-side filter texts end in the filter's own message, never in a stack overflow;
// the deepest text taken still evaluates.
#include <gtest/gtest.h>

#include "platform/db/filter_expression.h"
#include "platform/rtl/exceptions.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

using ::quarnel::test::ChainText;
using ::quarnel::test::NestedText;

QString Outcome(const QString& text) {
  try {
    TFilterExpression filter(text, {});
    return filter.Evaluate([](const QString&) { return Variant(1); }) ? QStringLiteral("true")
                                                                       : QStringLiteral("false");
  } catch (const EDatabaseError& e) {
    return e.Message();
  }
}

TEST(DeepFilter, DeepTextsAreRefusedWithAMessage) {
  struct Case {
    const char* name;
    QString (*text)(int levels);
  } cases[] = {
      {"brackets", [](int n) { return NestedText("(", "A = 1", ")", n); }},
      {"NOT", [](int n) { return ChainText("NOT", " ", n) + " A = 2"; }},
      {"signs", [](int n) { return "A <> " + ChainText("-", " ", n) + " 1"; }},
      {"function arguments", [](int n) { return NestedText("UPPER(", "'x'", ")", n) + " = 'X'"; }},
      {"OR chain", [](int n) { return ChainText("A = 1", " OR ", n); }},
      {"sum chain", [](int n) { return ChainText("A", " + ", n) + " > 0"; }},
  };
  for (const Case& c : cases) {
    for (const int levels : {10000, 1000000}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(levels));
      EXPECT_EQ(Outcome(c.text(levels)),
                "Filter expression incorrectly formatted: nested too deeply");
    }
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Outcome(c.text(990)), "true");
  }
}

}  // namespace
}  // namespace quarnel
