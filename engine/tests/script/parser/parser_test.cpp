#include "engine/script/parser.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "platform/rtl/formatting.h"
#include "platform/rtl/strings.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

// A parser whose callbacks answer from a variable list and record what they were asked.
class ParserFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    vars.SetVariable(QStringLiteral("A"), Variant(5));
    vars.SetVariable(QStringLiteral("B"), Variant(2));
    vars.SetVariable(QStringLiteral("S"), Variant(QStringLiteral("text")));
    parser.OnGetValue = [this](const QString& name, Variant& value) {
      asked << name;
      if (const Variant* v = vars.FindVariable(name)) value = *v;
    };
    parser.OnFunction = [this](const QString& name, const Variant& p1, const Variant& p2,
                               const Variant& p3, Variant& value) {
      calls << name + QLatin1Char('|') + p1.AsString() + QLatin1Char('|') + p2.AsString() +
                   QLatin1Char('|') + p3.AsString();
      if (name == QLatin1String("TWICE")) value = parser.Evaluate(p1.AsString()) * Variant(2);
    };
  }

  TjqParser parser;
  TjqVariables vars;
  QStringList asked;
  QStringList calls;
};

struct EvalRow {
  const char* name;
  const char* expression;
  Variant expected;
};

TEST_F(ParserFixture, EvaluatesOperatorsWithTheirPriorities) {
  const EvalRow rows[] = {
      {"product binds tighter", "2 + 3 * 4", Variant(14.0)},
      {"parentheses", "(2 + 3) * 4", Variant(20.0)},
      {"unary minus after operator", "2 * -3", Variant(-6.0)},
      {"unary minus then sum", "2 * -3 + 1", Variant(-5.0)},
      {"minus minus", "A - -B", Variant(7)},
      {"left associative minus", "10 - 4 - 3", Variant(3.0)},
      {"left associative division", "8 / 2 / 2", Variant(2.0)},
      {"division by zero gives zero", "7 / 0", Variant(0)},
      {"mod", "7 mod 3", Variant(1)},
      {"comparison gives integer", "5 > 3", Variant(1)},
      {"comparison false", "5 < 3", Variant(0)},
      {"greater or equal", "3 >= 3", Variant(1)},
      {"less or equal", "4 <= 3", Variant(0)},
      {"not equal", "4 <> 3", Variant(1)},
      {"equal strings", "'ab' = 'ab'", Variant(1)},
      {"not zero", "NOT 0", Variant(1)},
      {"not five", "not 5", Variant(0)},
      {"not binds like product", "NOT A = 0", Variant(1)},
      {"or binds tighter than comparison", "1 = 1 or 2 = 3", Variant(0)},
      {"parenthesised conditions", "(1 = 1) or (2 = 3)", Variant(1)},
      {"and on comparisons", "(A > 1) and (B > 1)", Variant(1)},
      {"string join", "'a' + 'b'", Variant(QStringLiteral("ab"))},
      {"unary plus", "+4", Variant(4.0)},
      {"int near integer", "int(2.9999999999999)", Variant(3.0)},
      {"int truncates", "int(2.7)", Variant(2.0)},
      {"int negative", "int(-2.7)", Variant(-2.0)},
      {"frac", "frac(1.75)", Variant(0.75)},
      {"frac negative", "frac(-2.25)", Variant(-0.25)},
      {"round half to even down", "round(2.5)", Variant(2.0)},
      {"round half to even up", "round(3.5)", Variant(4.0)},
      {"round then add", "round(2.4) + 1", Variant(3.0)},
      {"str of number", "str(1.5)", Variant(QStringLiteral("1,5"))},
      {"str of unknown name", "str(Nobody)", Variant(QString())},
      {"doubled quote", "'It''s'", Variant(QStringLiteral("It's"))},
      {"comma decimal", "1,5", Variant(1.5)},
      {"point decimal", "1.5", Variant(1.5)},
      {"leading point", ".5", Variant(0.5)},
      {"true", "TRUE", Variant(true)},
      {"false any case", "false", Variant(false)},
      {"semicolon ends the expression", "A ; B", Variant(5)},
      {"semicolon after a parenthesis", "(B); A", Variant(2)},
      {"empty expression", "", Variant(0)},
      {"blanks and line ends only", " \r ", Variant(0)},
      {"two operands keep the first", "1 2", Variant(1.0)},
      {"variable arithmetic", "A * B + 1", Variant(11.0)},
      {"stray closing parenthesis", "2) + 1", Variant(3.0)},
  };
  for (const EvalRow& row : rows) {
    SCOPED_TRACE(row.name);
    const Variant value = parser.Evaluate(QString::fromUtf8(row.expression));
    EXPECT_EQ(VarType(value), VarType(row.expected));
    EXPECT_EQ(value, row.expected);
  }
}

TEST_F(ParserFixture, ConvertsToOneCharacterOperatorCodes) {
  struct Row {
    const char* name;
    QString expression;
    QString postfix;
  };
  const Row rows[] = {
      {"priority", "2 + 3 * 4", "2 3 4 *+"},
      {"unary minus code", "2 * -3", QStringLiteral("2 3 ") + QChar(9) + "*"},
      {"pairs", "a <> b", QStringLiteral("A B ").replace("A", "a").replace("B", "b") + QChar(3)},
      {"keywords", "x mod y", QStringLiteral("x y ") + QChar(13)},
      {"prefix function-like", "int(x)", QStringLiteral("x ") + QChar(6)},
      {"call copied verbatim", "Sum( [a], x ) + 1", "Sum( [a], x )1 +"},
      {"bracket reference", "[Orders.\"Net Amount\"] * 2", "[Orders.\"Net Amount\"] 2 *"},
      {"indexed name", "Arr[3]", "Arr[3] "},
      {"literal keeps quotes", "'a''b'", "'a''b' "},
      {"percent pair", "%+x", "%+x "},
      {"dotted quoted name", "Orders.\"A-B\" + 1", "Orders.\"A-B\" 1 +"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(parser.ToPostfix(row.expression), row.postfix);
  }
}

TEST_F(ParserFixture, AsksTheCallbacksWithNamesAsTheParserSeesThem) {
  parser.Evaluate(QStringLiteral("price + [Orders.\"Net Amount\"]"));
  EXPECT_EQ(asked, (QStringList{"PRICE", "Orders.\"Net Amount\""}));

  parser.Evaluate(QStringLiteral("Arr[3] + Foo('x', 1 + 2, (a, b), extra)"));
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls[0], QStringLiteral("GETARRAY|Arr|3|"));
  // Four arguments: the second holds the last but one, the last is dropped.
  EXPECT_EQ(calls[1], QStringLiteral("FOO|'x'| (a, b)|"));
}

TEST_F(ParserFixture, FunctionReceiversMayEvaluateWithTheSameParser) {
  EXPECT_EQ(parser.Evaluate(QStringLiteral("TWICE(A + TWICE(B)) + 1")), Variant(19.0));
}

TEST_F(ParserFixture, EvaluatesBuiltInFunctions) {
  const EvalRow rows[] = {
      {"if false branch", "if(1 > 2, 'a', 'b')", Variant(QStringLiteral("b"))},
      {"if true branch", "IF(A, 'yes', 'no')", Variant(QStringLiteral("yes"))},
      {"if fraction is false", "if(0.5, 'a', 'b')", Variant(QStringLiteral("b"))},
      {"if missing branch", "if(0, 'a')", Variant(0)},
      {"copy", "copy('abcdef', 2, 3)", Variant(QStringLiteral("bcd"))},
      {"copy past the end", "COPY(S, 3, 10)", Variant(QStringLiteral("xt"))},
      {"nested calls", "copy(if(1, 'xyz', 'q'), 1 + 1, 1)", Variant(QStringLiteral("y"))},
  };
  for (const EvalRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(parser.Evaluate(QString::fromUtf8(row.expression)), row.expected);
  }
  const Variant date = parser.Evaluate(QStringLiteral("strtodate('01.02.2003')"));
  EXPECT_EQ(VarType(date), varDate);
  EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd"), date.AsDateTime()),
            QStringLiteral("2003-02-01"));
  const Variant time = parser.Evaluate(QStringLiteral("STRTOTIME('12:30:00')"));
  EXPECT_EQ(VarType(time), varDate);
  EXPECT_DOUBLE_EQ(time.AsDouble(), 0.5 + 30.0 / 1440.0);
}

TEST_F(ParserFixture, IfEvaluatesOnlyTheChosenBranch) {
  parser.Evaluate(QStringLiteral("if(1 > 2, Never(1), Always(2))"));
  ASSERT_EQ(calls.size(), 1);
  EXPECT_TRUE(calls[0].startsWith(QStringLiteral("ALWAYS|")));
}

TEST_F(ParserFixture, RaisesConversionAndParserErrors) {
  struct Row {
    const char* name;
    const char* expression;
    enum { Convert, Parser, VariantOp } kind;
  };
  const Row rows[] = {
      {"number that is not a number", "12abc", Row::Convert},
      {"two decimal points", "1.2.3", Row::Convert},
      {"if on a text", "if('yes', 1, 2)", Row::Convert},
      {"if on null", "if(Nobody, 1, 2)", Row::Convert},
      {"copy position not integer", "copy('abc', 1.5, 1)", Row::Convert},
      {"unclosed call", "Foo(1, 2", Row::Parser},
      {"operator without operands", "2 +", Row::Parser},
      {"lone operator", "*", Row::Parser},
      {"text in arithmetic", "'abc' * 2", Row::VariantOp},
      {"bad date", "strtodate('nope')", Row::Convert},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString text = QString::fromUtf8(row.expression);
    // Twice: the second evaluation runs the cached form and must fail the same way.
    for (int pass = 0; pass < 2; ++pass) {
      switch (row.kind) {
        case Row::Convert:
          EXPECT_THROW(parser.Evaluate(text), EConvertError);
          break;
        case Row::Parser:
          EXPECT_THROW(parser.Evaluate(text), EParserError);
          break;
        case Row::VariantOp:
          EXPECT_THROW(parser.Evaluate(text), EVariantError);
          break;
      }
    }
  }
  try {
    parser.Evaluate(QStringLiteral("Foo(1"));
  } catch (const EParserError& e) {
    EXPECT_FALSE(e.Message().isEmpty());
  }
}

TEST_F(ParserFixture, OperandsBeforeAFailureAreEvaluatedFirst) {
  EXPECT_THROW(parser.Evaluate(QStringLiteral("Probe + 1x")), EConvertError);
  EXPECT_EQ(asked, QStringList{"PROBE"});
}

TEST_F(ParserFixture, NullAndUnknownNames) {
  EXPECT_TRUE(VarIsNull(parser.Evaluate(QStringLiteral("Nobody"))));
  EXPECT_TRUE(VarIsNull(parser.Evaluate(QStringLiteral("Nobody + 1"))));
  EXPECT_EQ(parser.Evaluate(QStringLiteral("Nobody = 0")), Variant(0));
  EXPECT_EQ(parser.Evaluate(QStringLiteral("not Nobody")), Variant(0));
  EXPECT_TRUE(VarIsNull(parser.Evaluate(QStringLiteral("7 / Nobody"))));

  TjqParser bare;  // no callbacks: names and calls are Null
  EXPECT_TRUE(VarIsNull(bare.Evaluate(QStringLiteral("x"))));
  EXPECT_TRUE(VarIsNull(bare.Evaluate(QStringLiteral("f(1)"))));
}

TEST_F(ParserFixture, CachedFormsFollowTheTextAndNotTheValues) {
  const QString text = QStringLiteral("A * 2");
  EXPECT_EQ(parser.Evaluate(text), Variant(10.0));
  vars.SetVariable(QStringLiteral("A"), Variant(7));
  EXPECT_EQ(parser.Evaluate(text), Variant(14.0));
  parser.ClearCache();
  EXPECT_EQ(parser.Evaluate(text), Variant(14.0));
  EXPECT_EQ(parser.EvalPostfix(parser.ToPostfix(text)), Variant(14.0));
}

TEST_F(ParserFixture, DeepNestingFailsCleanly) {
  QString deep;
  for (int i = 0; i < 300; ++i) deep += QStringLiteral("if(1, ");
  deep += QLatin1Char('1');
  for (int i = 0; i < 300; ++i) deep += QLatin1Char(')');
  EXPECT_THROW(parser.Evaluate(deep), EParserError);
  // Deep operand stacks grow instead of overflowing.
  QString wide = QStringLiteral("1");
  for (int i = 0; i < 100; ++i) wide = QStringLiteral("(1 + ") + wide + QLatin1Char(')');
  EXPECT_EQ(parser.Evaluate(wide), Variant(101.0));
  QString chain;
  for (int i = 0; i < 100; ++i) chain += QStringLiteral("1 + (");
  chain += QLatin1Char('1');
  EXPECT_THROW(parser.Evaluate(chain), EParserError);  // parentheses left open
  chain += QString(100, QLatin1Char(')'));
  EXPECT_EQ(parser.Evaluate(chain), Variant(101.0));
}

// Texts 10,000 and 1,000,000 levels deep: each is refused with the parser's message or
// evaluated, never a stack overflow or a hang.
TEST_F(ParserFixture, DeepTextsAreRefusedOrEvaluated) {
  using ::quarnel::test::ChainText;
  using ::quarnel::test::NestedText;
  // Variables or objects that name each other end the same way, so the message says so.
  const char* const kTooDeep =
      "Выражение вложено слишком глубоко: упростите его или проверьте, не ссылаются ли "
      "переменные и объекты друг на друга.";
  struct Case {
    const char* name;
    QString (*text)(int levels);
    const char* outcome;  // the value, or the message of the error
  } cases[] = {
      {"brackets", [](int n) { return NestedText("(", "1", ")", n); },
       kTooDeep},
      {"brackets left open", [](int n) { return NestedText("(", "1", "", n); },
       kTooDeep},
      {"brackets in quotes", [](int n) { return "'" + NestedText("(", "1", "", n) + "'"; },
       nullptr},
      {"signs", [](int n) { return ChainText("-", " ", n) + "1"; }, "-1"},
      {"if arguments", [](int n) { return NestedText("if(1, ", "1", ", 0)", n); },
       kTooDeep},
      {"function arguments", [](int n) { return NestedText("TWICE(", "1", ")", n); },
       kTooDeep},
  };
  for (const Case& c : cases) {
    for (const int levels : {10000, 1000000}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(levels));
      QString outcome;
      try {
        outcome = parser.Evaluate(c.text(levels)).AsString();
      } catch (const EParserError& e) {
        outcome = e.Message();
      }
      EXPECT_EQ(outcome, c.outcome ? QString::fromUtf8(c.outcome) : c.text(levels).mid(1, levels + 1));
    }
  }
}

TEST(ParserScanning, GetIdentifier) {
  struct Row {
    const char* name;
    QString text;
    int start;
    QString expected;
    int end;
  };
  const Row rows[] = {
      {"skips blanks", "  abc+1", 1, "abc", 6},
      {"stops at bracket", "Arr[1]", 1, "Arr", 4},
      {"quoted part holds delimiters", "Orders.\"A + B\"*2", 1, "Orders.\"A + B\"", 15},
      {"comma and point do not end", "1,5.x ", 1, "1,5.x", 6},
      {"delimiter first gives empty", "(x)", 1, "", 1},
      {"at the end", "abc", 4, "", 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int pos = row.start;
    EXPECT_EQ(TjqParser::GetIdentifier(row.text, pos), row.expected);
    EXPECT_EQ(pos, row.end);
  }
}

TEST(ParserScanning, GetStringAndArguments) {
  int pos = 3;
  EXPECT_EQ(TjqParser::GetString(QStringLiteral("x 'a''b' y"), pos), QStringLiteral("'a''b'"));
  EXPECT_EQ(pos, 9);
  pos = 1;
  EXPECT_EQ(TjqParser::GetString(QStringLiteral("'open"), pos), QStringLiteral("'open"));
  EXPECT_EQ(pos, 6);

  struct Row {
    const char* name;
    QString text;
    QString a1, a2, a3;
    int end;
  };
  const Row rows[] = {
      {"none", "f()+1", "", "", "", 4},
      {"one", "f(x)", "x", "", "", 5},
      {"two untrimmed", "f(x, 'a,b')", "x", " 'a,b'", "", 12},
      {"three nested", "f(g(1,2), 3, (4))", "g(1,2)", " 3", " (4)", 18},
      {"four drops the last", "f(1,2,3,4)", "1", "3", "", 11},
      {"quote hides parenthesis", "f(')', 2)", "')'", " 2", "", 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QString a1 = "junk", a2 = "junk", a3 = "junk";
    int p = 2;
    TjqParser::GetArguments(row.text, p, a1, a2, a3);
    EXPECT_EQ(a1, row.a1);
    EXPECT_EQ(a2, row.a2);
    EXPECT_EQ(a3, row.a3);
    EXPECT_EQ(p, row.end);
  }
  QString a1, a2, a3;
  pos = 2;
  EXPECT_THROW(TjqParser::GetArguments(QStringLiteral("f(1, (2)"), pos, a1, a2, a3), EParserError);
}

TEST(ParserScanning, BracketedText) {
  struct Row {
    const char* name;
    QString text;
    int start;
    QString expected;
    int startAfter;
    int finish;
  };
  const Row rows[] = {
      {"simple", "x[abc]y", 2, "abc", 2, 6},
      {"nested", "[a[b]c]", 1, "a[b]c", 1, 7},
      {"quoted bracket", "[a']'b]", 1, "a']'b", 1, 7},
      {"double quoted bracket", "[a\"]\"b]", 1, "a\"]\"b", 1, 7},
      {"not at a bracket", "abc", 2, "", 2, 2},
      {"unclosed drops the last character", "[abcd", 1, "abc", 1, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int start = row.start;
    int finish = -1;
    EXPECT_EQ(jqGetBracketedText(row.text, start, finish), row.expected);
    EXPECT_EQ(start, row.startAfter);
    EXPECT_EQ(finish, row.finish);
  }
}

TEST(ParserScanning, OperatorPriorities) {
  EXPECT_EQ(jqOperatorPriority(QChar(opInt)), 0);
  EXPECT_EQ(jqOperatorPriority(QChar(opRound)), 0);
  EXPECT_EQ(jqOperatorPriority(QChar('*')), 1);
  EXPECT_EQ(jqOperatorPriority(QChar(opOr)), 1);
  EXPECT_EQ(jqOperatorPriority(QChar(opNot)), 1);
  EXPECT_EQ(jqOperatorPriority(QChar(opUnaryMinus)), 2);
  EXPECT_EQ(jqOperatorPriority(QChar(opNotEqual)), 3);
  EXPECT_EQ(jqOperatorPriority(QChar(')')), 4);
  EXPECT_EQ(jqOperatorPriority(QChar('(')), 5);
}

TEST(Variables, NamesIgnoreCaseAndKeepOrder) {
  TjqVariables v;
  v.SetVariable(QStringLiteral("Total"), Variant(1));
  v.SetVariable(QStringLiteral("alpha"), Variant(2));
  v.SetVariable(QStringLiteral("TOTAL"), Variant(3));
  ASSERT_EQ(v.Count(), 2);
  EXPECT_EQ(v.GetName(0), QStringLiteral("Total"));
  EXPECT_EQ(v.GetVariable(QStringLiteral("total")), Variant(3));
  EXPECT_TRUE(VarIsNull(v.GetVariable(QStringLiteral("missing"))));
  EXPECT_EQ(v.IndexOf(QStringLiteral("ALPHA")), 1);
  EXPECT_EQ(v.IndexOf(QStringLiteral("beta")), -1);
  EXPECT_EQ(v.GetValue(7), Variant(0));
  EXPECT_EQ(v.GetName(-1), QString());
  v.SetValue(9, Variant(1));  // ignored
  v.Delete(9);                // ignored

  v.Insert(0, QStringLiteral("first"));
  EXPECT_EQ(v.GetName(0), QStringLiteral("first"));
  EXPECT_EQ(v.GetValue(0), Variant(0));
  v.Insert(2, QStringLiteral("Alpha"));  // an existing name is reset and moved
  EXPECT_EQ(v.GetName(2), QStringLiteral("alpha"));
  EXPECT_EQ(v.GetVariable(QStringLiteral("alpha")), Variant(0));
  EXPECT_THROW(v.Insert(5, QStringLiteral("late")), EStringListError);
  EXPECT_EQ(v.Count(), 3);

  v.SetName(0, QStringLiteral("renamed"));
  EXPECT_EQ(v.IndexOf(QStringLiteral("RENAMED")), 0);
  EXPECT_EQ(v.IndexOf(QStringLiteral("first")), -1);
  v.Delete(0);
  EXPECT_EQ(v.Count(), 2);
  EXPECT_EQ(v.GetName(0), QStringLiteral("Total"));

  TjqVariables copy;
  copy.SetVariable(QStringLiteral("gone"), Variant(1));
  copy.Assign(v);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.GetName(1), QStringLiteral("alpha"));
  EXPECT_EQ(copy.IndexOf(QStringLiteral("gone")), -1);
  v.Clear();
  EXPECT_EQ(v.Count(), 0);
  EXPECT_EQ(copy.GetVariable(QStringLiteral("Total")), Variant(3));
}

TEST(Variables, SortedListsKeepCollationOrder) {
  TjqVariables v;
  v.SetVariable(QStringLiteral("b"), Variant(1));
  v.SetVariable(QStringLiteral("C"), Variant(2));
  v.SetVariable(QStringLiteral("a"), Variant(3));
  v.SetSorted(true);
  EXPECT_EQ(v.GetName(0), QStringLiteral("a"));
  EXPECT_EQ(v.GetName(2), QStringLiteral("C"));
  v.SetVariable(QStringLiteral("Bb"), Variant(4));
  v.SetVariable(QStringLiteral("яблоко"), Variant(5));
  v.SetVariable(QStringLiteral("Ёж"), Variant(6));
  QStringList names;
  for (int i = 0; i < v.Count(); ++i) names << v.GetName(i);
  EXPECT_EQ(names, (QStringList{"a", "b", "Bb", "C", "Ёж", "яблоко"}));
  EXPECT_EQ(v.GetVariable(QStringLiteral("ЁЖ")), Variant(6));
  v.Insert(0, QStringLiteral("zz"));  // sorted: only sets the value, in its place
  EXPECT_EQ(v.GetName(4), QStringLiteral("zz"));
  v.SetName(0, QStringLiteral("x"));  // sorted: ignored
  EXPECT_EQ(v.GetName(0), QStringLiteral("a"));
}

TEST(FunctionSplitter, FindsCallsInnerFirst) {
  TStringList match;
  match.Add(QStringLiteral("SUM"));
  match.Add(QStringLiteral("COUNT"));
  match.Add(QStringLiteral("MAX"));
  TStringList found;
  TjqVariables vars;
  vars.SetVariable(QStringLiteral("Total"), Variant(QStringLiteral("sum([Price]) * 2")));
  vars.SetVariable(QStringLiteral("Loop"), Variant(QStringLiteral("Loop + max(x)")));
  TjqFunctionSplitter splitter(&match, &found, &vars);

  struct Row {
    const char* name;
    QString expression;
    QStringList expected;
  };
  const Row rows[] = {
      {"memo groups", "[SUM([Amount])] and [COUNT(x)]", {"SUM([Amount])", "COUNT(x)"}},
      {"inner before outer", "SUM(x + MAX(y))", {"MAX(y)", "SUM(x + MAX(y))"}},
      {"lower case name", "1 + sum(a, Band1)", {"sum(a, Band1)"}},
      {"variable expanded", "Total + 1", {"sum([Price])"}},
      {"variable in a memo group", "[Total]", {"sum([Price])"}},
      {"self-referencing variable stops", "Loop", {"max(x)"}},
      {"string literal skipped", "'SUM(x)'", {}},
      {"other functions", "FormatFloat('0', SUM(x))", {"SUM(x)"}},
      {"parenthesised group", "(a) + SUM(x)", {"SUM(x)"}},
      {"bracket before a call", "[Tax] + SUM([Amount])", {"SUM([Amount])"}},
      {"indexed name before a call", "Arr[1] + MAX(x)", {"MAX(x)"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    found.Clear();
    splitter.Split(row.expression);
    EXPECT_EQ(found.ToStringList(), row.expected);
  }
  EXPECT_THROW(splitter.Split(QStringLiteral("SUM(x")), EParserError);
}

}  // namespace
}  // namespace quarnel
