// The filter language: values and kinds of texts, every parse error, nulls, wildcards and case.
#include "oracle_direct/filter.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/common/test_support.h"

namespace quarnel::oradirect {
namespace {

// A column node of the test: a value of one kind that may be null.
class TTestColumn final : public TExpression {
 public:
  TTestColumn(const QString* text, TExprKind kind) : Text_(text), Kind_(kind) {}
  QString AsString() override { return *Text_; }
  double AsFloat() override { return Text_->toDouble(); }
  int AsInteger() override { return Text_->toInt(); }
  bool IsNull() override { return Text_->isNull(); }
  TExprKind ExprKind() override { return Kind_; }

 private:
  const QString* Text_;
  TExprKind Kind_;
};

class FilterTest : public testing::Test {
 protected:
  // ENAME (string), SAL and COMM (integers); NULL resolves to a null node.
  TFilterIdentifierEvent Resolver() {
    return [this](const QString& name, TParameterListPtr&) -> TExpressionPtr {
      const QString upper = name.toUpper();
      if (upper == "NULL") return std::make_unique<TTestColumn>(&null_, ekString);
      if (upper == "ENAME") return std::make_unique<TTestColumn>(&ename_, ekString);
      if (upper == "SAL") return std::make_unique<TTestColumn>(&sal_, ekInteger);
      if (upper == "COMM") return std::make_unique<TTestColumn>(&comm_, ekInteger);
      return nullptr;
    };
  }
  // The value as text, or the error's message.
  QString Eval(const QString& text, TFilterOptions options = {}) {
    try {
      TExpressionPtr root = ParseFilterExpression(text, options, Resolver());
      if (!root) return "<none>";
      return root->ExprKind() == ekBoolean ? (root->AsBoolean() ? "TRUE" : "FALSE")
                                           : root->AsString();
    } catch (const EExpression& e) {
      return "error: " + e.Message();
    }
  }
  QString ename_ = "SMITH", sal_ = "1500", comm_, null_;
};

TEST_F(FilterTest, ValuesAndErrors) {
  const std::map<QString, QString> cases = {
      {"", "<none>"},
      {"   ", "<none>"},
      {"1 + 'A'", "1A"},
      {"7 / 2", "3,5"},
      {"7 DIV 2", "3"},
      {"-7 MOD 2", "-1"},
      {"1 SHL 33", "2"},
      {"-2*3", "-6"},
      {"2 + 3 * 4", "14"},
      {"(2 + 3) * 4", "20"},
      {"2147483647", "2147483647"},
      {"2147483648 / 1", "2147483648"},
      {"1E5", "100000"},
      {"1,5E-3", "0,0015"},
      {"1E+5", "error: Bad numeric format"},
      {"1,2,3", "error: Bad numeric format"},
      {"1,", "error: , not appropriate"},
      {"1E5E3", "error: Bad numeric format"},
      {"12345678901234567890123456789", "error: Bad numeric format"},
      {"'It''s'", "It's"},
      {"'" + QString(257, 'x') + "'", "error: String too long"},
      {"'abc", "error: Unterminated string"},
      {"[ENAME", "error: Unterminated fieldname"},
      {"[" + QString(257, 'x') + "]", "error: Fieldname too long"},
      {"SAL = 1 = 2", "error: Syntax error"},
      {"(SAL = 1", "error:  ) expected"},
      {"SAL = 1)", "error: ) not appropriate"},
      {"SAL ENAME", "error: Identifier ENAME not allowed here"},
      {"SAL TRUE", "error: Boolean literal not allowed here"},
      {"SAL 5", "error: char 5 in input stream"},
      {"AND", "error: opAnd not allowed here"},
      {"SAL =< 1", "error: =< not a valid operator"},
      {"()", "error: invalid sub-expression"},
      {"SAL = ", "error: Unexpected end of factor"},
      {"#", "error: Syntax error"},
      {"NOBODY = 1", "error: Unknown Identifier NOBODY"},
      {"UPPER(1, 2) = 'X'", "error: Invalid parameter to UPPER"},
      {"UPPER('abcä')", "ABCä"},
      {"LOWER('ABC')", "abc"},
      {"COPY('abcdef', 2, 3)", "bcd"},
      {"POS('cd', 'abcdef')", "3"},
      {"LENGTH('abc')", "3"},
      {"TRUNC(2,7)", "2"},
      {"TRUNC(2", "error: Incorrectly formed parameters"},
      {"TRUNC(-2,7 + 0)", "-2"},
      {"ROUND(2,5 + 0)", "2"},
      {"ROUND(3,5 + 0)", "4"},
      {"ABS(-4)", "4"},
      {"IF([SAL] > 1000, 'high', 'low')", "high"},
      {"IF(1, 'a', 'b')", "error: Invalid parameters to If"},
      {"TRUE AND FALSE", "FALSE"},
      {"TRUE AND 1", "1"},
      {"NOT TRUE", "FALSE"},
      {"NOT 0", "-1"},
      {"'A' - 1", "error: Operator opMinus incompatible with String"},
      {"TRUE < FALSE", "error: cannot apply opLT to boolean operands"},
      {"-DATE(1)", "error: Operator opMinus incompatible with Date"},
      {"STRING", "error: Missing parameter to STRING"},
      {"UPPER()", "error: Missing parameter to UPPER"},
      {"COPY('a', , 1)", "error: Missing parameter to COPY"},
      {"SAL = 1 NOT SAL = 2", "error: Syntax error"},
      {"SAL NOT 1", "error: NOT not appropriate"},
      {"INTEGER('12') + 1", "error: Cannot read String as integer"},
      {"FLOAT(2) + 1", "3"},
      {"(SAL = 1500) AND (ENAME = 'SMITH')", "TRUE"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(Eval(text).toStdString(), expected.toStdString()) << text.toStdString();
}

TEST_F(FilterTest, AWholeFilterOfTheWrongKindFailsAtEvaluation) {
  TExpressionPtr root = ParseFilterExpression("TRUE AND 1", {}, Resolver());
  ASSERT_TRUE(root);
  EXPECT_EQ(root->ExprKind(), ekInteger);
  try {
    root->AsBoolean();
    ADD_FAILURE();
  } catch (const EExpression& e) {
    EXPECT_EQ(e.Message(), "Cannot read Integer as boolean");
  }
}

TEST_F(FilterTest, WildcardsCaseAndNulls) {
  struct Case {
    QString text, ename;
    TFilterOptions options;
    bool kept;
  } cases[] = {
      {"ENAME = 'SM*'", "SMITH", {}, true},
      {"ENAME = 'SM*'", "ADAMS", {}, false},
      {"ENAME = 'SM*'", "SMITH", foNoPartialCompare, false},
      {"ENAME = 'SM*'", "SM*", foNoPartialCompare, true},
      {"ENAME <> 'SM*'", "SMITH", {}, false},
      {"ENAME <> 'SM*'", "ADAMS", {}, true},
      {"ENAME >= 'SM*'", "SM*", {}, true},
      {"ENAME = 'S?ITH'", "SMITH", {}, true},
      {"ENAME = 'S*H'", "SMITHS", {}, false},
      {"ENAME = 'smith'", "SMITH", {}, false},
      {"ENAME = 'smith'", "SMITH", foCaseInsensitive, true},
      {"ENAME = 'schön'", "SCHÖN", foCaseInsensitive, true},
      {"ENAME < 'b'", "a", {}, true},
      {"ENAME < 'b'", "Ä", {}, false},
  };
  for (const Case& c : cases) {
    ename_ = c.ename;
    EXPECT_EQ(Eval(c.text, c.options), c.kept ? "TRUE" : "FALSE")
        << c.text.toStdString() << " " << c.ename.toStdString();
  }
  comm_ = QString();
  EXPECT_EQ(Eval("[COMM] = NULL"), "TRUE");
  EXPECT_EQ(Eval("[COMM] <> NULL"), "FALSE");
  EXPECT_EQ(Eval("[COMM] > 0"), "FALSE");
  comm_ = "300";
  EXPECT_EQ(Eval("[COMM] = NULL"), "FALSE");
  EXPECT_EQ(Eval("[COMM] <> NULL"), "TRUE");
  EXPECT_EQ(Eval("[COMM] > 0"), "TRUE");
}

// Deep texts end in the parser's own message, never in a stack overflow; the deepest text it
// takes still evaluates.
TEST_F(FilterTest, DeepTextsAreRefusedWithAMessage) {
  using ::quarnel::test::ChainText;
  using ::quarnel::test::NestedText;
  struct Case {
    const char* name;
    QString (*text)(int levels);
    const char* atLimit;
  } cases[] = {
      {"brackets", [](int n) { return NestedText("(", "SAL = 1500", ")", n); }, "TRUE"},
      {"signs", [](int n) { return QString(n, u'-') + "1"; }, "1"},
      {"NOT", [](int n) { return ChainText("NOT", " ", n) + " FALSE"; }, "TRUE"},
      {"function arguments", [](int n) { return NestedText("UPPER(", "'a'", ")", n); }, "A"},
      {"IF arguments", [](int n) { return NestedText("IF(TRUE, ", "1", ", 0)", n); }, "1"},
      {"OR chain", [](int n) { return ChainText("FALSE", " OR ", n) + " OR TRUE"; }, "TRUE"},
      {"product chain", [](int n) { return ChainText("1", " * ", n); }, "1"},
      {"comparison of chains", [](int n) { return ChainText("1", " + ", n) + " > 0"; }, "TRUE"},
  };
  for (const Case& c : cases) {
    for (const int levels : {10000, 1000000}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(levels));
      EXPECT_EQ(Eval(c.text(levels)), "error: Expression nested too deeply");
    }
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Eval(c.text(990)), c.atLimit);
  }
}

// Many stars: no recursion per star and no search that doubles with each.
TEST(Wildcards, ManyStarsMatchInLinearStack) {
  for (const int n : {10000, 1000000}) {
    SCOPED_TRACE(n);
    const QString subject(n, u'a');
    QString stars;
    for (int i = 0; i < n; ++i) stars += QStringLiteral("*a");
    EXPECT_TRUE(WildcardMatch(subject, stars));
    EXPECT_FALSE(WildcardMatch(subject.left(n - 1), stars));
  }
  const QString subject(3000, u'a');
  QString pattern;
  for (int i = 0; i < 30; ++i) pattern += QStringLiteral("*a");
  EXPECT_FALSE(WildcardMatch(subject, pattern + u'b'));
  EXPECT_TRUE(WildcardMatch(subject + u'b', pattern + u'b'));
  EXPECT_TRUE(WildcardMatch(QStringLiteral("SMITH"), QStringLiteral("S*I?H*")));
  EXPECT_FALSE(WildcardMatch(QStringLiteral("SMITHS"), QStringLiteral("S*H")));
}

}  // namespace
}  // namespace quarnel::oradirect
