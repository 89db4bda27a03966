#include "engine/script/interpreter.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

QString Op(int code) { return QString(QChar(static_cast<char16_t>(code))); }
QString To(int line) {
  return QString(QChar(static_cast<char16_t>(line & 0xFF))) +
         QChar(static_cast<char16_t>(line >> 8));
}

std::unique_ptr<TStringList> Lines(const QString& text) {
  auto list = std::make_unique<TStringList>();
  list->SetText(text);
  return list;
}

// An interpreter whose names live in one variable list; INC and a call log stand in for the
// report's commands.
class TestInterpreter : public TjqInterpretator {
 public:
  TjqVariables vars;
  QStringList calls;
  int stopAfterPolls = -1;
  int polls = 0;

  void GetValue(const QString& name, Variant& value) override {
    if (const Variant* v = vars.FindVariable(name)) value = *v;
  }
  void SetValue(const QString& name, const Variant& value) override {
    vars.SetVariable(name, value);
  }
  void DoFunction(const QString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                  Variant& value) override {
    calls << name + QLatin1Char('(') + p1.AsString() + QLatin1Char('|') + p2.AsString() +
                 QLatin1Char('|') + p3.AsString() + QLatin1Char(')');
    if (name == QLatin1String("INC")) {
      const QString target = Trim(p1.AsString());
      SetValue(target, Parser()->Evaluate(target) + Variant(1));
    } else if (name == QLatin1String("SETARRAY")) {
      vars.SetVariable(QStringLiteral("Arr_") + Trim(p1.AsString()) + QLatin1Char('_') +
                           VarToStr(Parser()->Evaluate(p2.AsString())),
                       Parser()->Evaluate(p3.AsString()));
    }
  }
  bool StopRequested() override {
    ++polls;
    return stopAfterPolls >= 0 && polls > stopAfterPolls;
  }

  // Compiles into `compiled` and checks there was no error.
  QStringList Compile(const QString& source) {
    TStringList errors;
    PrepareScript(*Lines(source), compiled, errors);
    EXPECT_EQ(errors.Count(), 0) << errors.Text().toStdString();
    return compiled.ToStringList();
  }
  void Run(const QString& source) {
    Compile(source);
    DoScript(compiled);
  }

  TStringList compiled;
  Variant Var(const char* name) { return vars.GetVariable(QString::fromLatin1(name)); }
};

TEST(ScriptCompiler, ProducesLineCode) {
  struct Row {
    const char* name;
    QString source;
    QStringList expected;
  };
  const Row rows[] = {
      {"compound", "begin a := 1; b := a + 1 end", {"a 1 ", "b a 1 +"}},
      {"only the first statement", "a := 1; b := 2", {"a 1 "}},
      {"if else",
       "if x > 0 then y := 1 else y := 2",
       {Op(1) + To(3) + "x 0 >", "y 1 ", Op(2) + To(4), "y 2 "}},
      {"if without else", "if x then y := 1", {Op(1) + To(2) + "x ", "y 1 "}},
      {"for",
       "for i := 1 to n do s := s + i",
       {"i 1 ", Op(1) + To(5) + "i n " + Op(2), "s s i +", "i i 1 +", Op(2) + To(1)}},
      {"while", "while i < 10 do i := i + 1", {Op(1) + To(3) + "i 10 <", "i i 1 +", Op(2) + To(0)}},
      {"repeat", "repeat i := i + 1 until i >= 10", {"i i 1 +", Op(1) + To(0) + "i 10 " + Op(1)}},
      {"label and goto",
       "begin 10: i := i + 1; if i < 5 then goto 10 end",
       {"i i 1 +", Op(1) + To(3) + "i 5 <", Op(2) + To(0)}},
      {"bare procedure", "NewPage", {Op(3) + "NewPage(0)"}},
      {"procedure before end",
       "begin NewPage; Inc(i) end",
       {Op(3) + "NewPage(0)", Op(3) + "Inc(i)"}},
      {"exit", "exit", {Op(3) + "exit(0)"}},
      {"indexed assignment", "Arr[2] := 5", {Op(3) + "SETARRAY(Arr, 2, 5)"}},
      {"property assignment", "Memo1.Font.Size := 10", {"Memo1.Font.Size 10 "}},
      {"keywords need blanks", "if(a>b)then x := 1", {Op(3) + "if(a>b)"}},
      {"method call", "Memo1.Lines.Add('x')", {Op(3) + "Memo1.Lines.Add('x')"}},
      {"bracket reference", "x := [Orders.\"Net Amount\"] * 2", {"x [Orders.\"Net Amount\"] 2 *"}},
      {"string with a brace", "s := 'a {b} // c'", {"s 'a {b} // c' "}},
      {"comments removed", "begin { one }\nx := 1; // two\ny := 2 end", {"x 1 ", "y 2 "}},
      {"empty then", "if a then", {Op(1) + To(1) + "a "}},
      {"first label definition wins",
       "begin goto 1; x := 0; 1: x := 1; 1: y := 2 end",
       {Op(2) + To(2), "x 0 ", "x 1 ", "y 2 "}},
      {"comment only", "// nothing", {}},
      {"empty", "", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestInterpreter interpreter;
    EXPECT_EQ(interpreter.Compile(row.source), row.expected);
    EXPECT_EQ(interpreter.Compile(row.source), row.expected);
  }
}

TEST(ScriptCompiler, ReportsTheFirstErrorWithItsPosition) {
  struct Row {
    const char* name;
    QString source;
    QString error;
  };
  const Row rows[] = {
      {"compound not closed", "begin a := 1", "Line 2/0: Need \";\" or \"end\" here"},
      {"compound with a stray word", "begin a := 1 b := 2 end",
       "Line 1/14: Need \";\" or \"end\" here"},
      {"if without then", "if a b := 1", "Line 1/6: Need \"then\" here"},
      {"repeat without until", "repeat a := 1 b", "Line 1/15: Need \";\" or \"until\" here"},
      {"while without do", "while a b := 1", "Line 1/9: Need \"do\" here"},
      {"for without do", "for i := 1 to 5 x := 1", "Line 1/17: Need \"do\" here"},
      {"for without to", "for i := 1 do x := 1", "Line 1/12: Need \"to\" here"},
      {"goto without number", "goto x", "Line 1/6: \"goto\" label must be a number"},
      {"assignment without :=", "a = 1", "Line 1/3: Need \":=\" here"},
      {"parenthesis", "x := (1 + 2", "Line 2/0: Need \")\" here"},
      {"bracket", "x := [a", "Line 1/6: Need \"]\" here"},
      {"index bracket", "x := a[1", "Line 2/0: Need \"]\" here"},
      {"argument list", "x := f(1 2)", "Line 1/10: Need \",\" or \")\" here"},
      {"empty argument list", "x := f()", "Line 1/8: Need expression here"},
      {"unterminated string", "x := 'abc", "Line 1/6: Need \"'\" here"},
      {"missing value", "x :=", "Line 2/0: Need expression here"},
      {"column counts the comment", "{ comment } x = 1", "Line 1/15: Need \":=\" here"},
      {"second line", "begin\n  a := 1;\n  b = 2\nend", "Line 3/5: Need \":=\" here"},
      {"after a line comment", "begin // c\n  b = 2\nend", "Line 2/5: Need \":=\" here"},
      {"undefined label", "begin goto 10 end", "Line 1/12: Label \"10\" not defined"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestInterpreter interpreter;
    TStringList compiled;
    TStringList errors;
    // The second time the compiled text comes from the interpreter's cache.
    for (int pass = 0; pass < 2; ++pass) {
      interpreter.PrepareScript(*Lines(row.source), compiled, errors);
      ASSERT_EQ(errors.Count(), 1);
      EXPECT_EQ(errors.Get(0), row.error);
    }
  }
}

// The language takes Latin names only: a name in another script is refused naming it whole,
// where it stands as a statement, a value, a call or an object's property. Cyrillic in texts and
// in bracketed references stays the author's to use.
TEST(ScriptCompiler, NamesNotInLatinLettersAreRefusedNamingThem) {
  const struct {
    const char* name;
    const char* source;
    const char* refused;  // empty: compiles
    int column;
  } rows[] = {
      {"assignment", "Сумма := 1", "Сумма", 1},
      {"value", "x := 2 * Итог", "Итог", 10},
      {"call", "begin x := 1; Показать(x) end", "Показать", 15},
      {"property", "Memo1.Текст := 'a'", "Memo1.Текст", 1},
      {"Latin start", "Sумма := 1", "Sумма", 1},
      {"condition", "if Флаг = 1 then x := 1", "Флаг", 4},
      {"bracketed and quoted", "x := [Сумма] + 'Итог'", "", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TestInterpreter interpreter;
    TStringList compiled;
    TStringList errors;
    interpreter.PrepareScript(*Lines(QString::fromUtf8(row.source)), compiled, errors);
    const QString refused = QString::fromUtf8(row.refused);
    if (refused.isEmpty()) {
      EXPECT_EQ(errors.Count(), 0);
      interpreter.PrepareToRun(*Lines(QString::fromUtf8(row.source)), compiled,
                               QStringLiteral("Memo1"));
      continue;
    }
    ASSERT_EQ(errors.Count(), 1);
    EXPECT_EQ(errors.Get(0),
              QStringLiteral("Line 1/%1: Имя «%2» в скрипте недопустимо: имена в скриптах "
                             "пишутся латинскими буквами (поле или переменную с русским именем "
                             "читают в квадратных скобках: [%2])")
                  .arg(row.column)
                  .arg(refused));
    try {
      interpreter.PrepareToRun(*Lines(QString::fromUtf8(row.source)), compiled,
                               QStringLiteral("Memo1"));
      ADD_FAILURE() << "runs";
    } catch (const EParserError& e) {
      EXPECT_TRUE(e.Message().startsWith(
          QStringLiteral("Скрипт объекта «Memo1»: имя «%1» в скрипте недопустимо").arg(refused)))
          << e.Message().toStdString();
    }
  }
}

// Scripts 10,000 and 1,000,000 levels deep end in the compiler's message, never in a stack
// overflow or a hang.
TEST(ScriptCompiler, DeepScriptsAreRefusedWithAMessage) {
  using ::quarnel::test::NestedText;
  struct Case {
    const char* name;
    QString (*text)(int levels);
  } cases[] = {
      {"blocks", [](int n) { return NestedText("begin ", "a := 1", " end", n); }},
      {"conditions", [](int n) { return NestedText("if 1 then ", "a := 1", "", n); }},
      {"else branches", [](int n) { return NestedText("if 1 then a := 1 else ", "a := 2", "", n); }},
      {"loops", [](int n) { return NestedText("while 0 do ", "a := 1", "", n); }},
      {"brackets", [](int n) { return "a := " + NestedText("(", "1", ")", n); }},
      {"lines", [](int n) { return NestedText("begin\n", "a := 1", "\nend", n); }},
  };
  for (const Case& c : cases) {
    for (const int levels : {10000, 1000000}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(levels));
      TestInterpreter interpreter;
      TStringList compiled;
      TStringList errors;
      interpreter.PrepareScript(*Lines(c.text(levels)), compiled, errors);
      ASSERT_EQ(errors.Count(), 1);
      EXPECT_TRUE(errors.Get(0).endsWith(QStringLiteral("Statements nested too deeply")))
          << errors.Get(0).left(200).toStdString();
    }
  }
}

TEST(ScriptCompiler, RefusesWhatWouldOverflowItsTables) {
  TestInterpreter interpreter;
  TStringList compiled;
  TStringList errors;
  QString deep;
  for (int i = 0; i < 2000; ++i) deep += QStringLiteral("begin ");
  interpreter.PrepareScript(*Lines(deep), compiled, errors);
  ASSERT_EQ(errors.Count(), 1);
  EXPECT_TRUE(errors.Get(0).endsWith(QStringLiteral("Statements nested too deeply")));

  QString parens = QStringLiteral("x := ") + QString(5000, QLatin1Char('('));
  interpreter.PrepareScript(*Lines(parens), compiled, errors);
  ASSERT_EQ(errors.Count(), 1);
  EXPECT_TRUE(errors.Get(0).endsWith(QStringLiteral("Statements nested too deeply")));

  // More lines than two characters can address.
  QStringList many{QStringLiteral("begin")};
  for (int i = 0; i < 70000; ++i) many << QStringLiteral("a := 1;");
  many << QStringLiteral("end");
  interpreter.PrepareScript(*Lines(many.join(QLatin1Char('\n'))), compiled, errors);
  ASSERT_EQ(errors.Count(), 1);
  EXPECT_TRUE(errors.Get(0).endsWith(QStringLiteral("Script too long")));

  // A long script within the limits compiles; the buffer grows as needed.
  QStringList longScript{QStringLiteral("begin")};
  for (int i = 0; i < 5000; ++i) longScript << QStringLiteral("a := a + 1; { a comment }");
  longScript << QStringLiteral("end");
  interpreter.vars.SetVariable(QStringLiteral("A"), Variant(0));
  interpreter.Run(longScript.join(QLatin1Char('\n')));
  EXPECT_EQ(interpreter.Var("a"), Variant(5000.0));
}

TEST(ScriptCompiler, UnbalancedArgumentsRaiseTheParserError) {
  // The syntax check passes the quoted parenthesis, the parser's argument scanner does not.
  TestInterpreter interpreter;
  TStringList compiled;
  TStringList errors;
  EXPECT_THROW(interpreter.PrepareScript(*Lines(QStringLiteral("f([\"'\"])")), compiled, errors),
               EParserError);
  EXPECT_EQ(compiled.Count(), 0);
}

TEST(ScriptRunner, RunsStatements) {
  struct Row {
    const char* name;
    QString source;
    const char* variable;
    Variant expected;
  };
  const Row rows[] = {
      {"for loop", "begin s := 0; for i := 1 to n do s := s + i end", "s", Variant(55.0)},
      {"for limit evaluated each pass",
       "begin c := 0; for i := 1 to n do begin n := 3; c := c + 1 end end", "c", Variant(3.0)},
      {"while", "begin i := 0; while i < 10 do i := i + 1 end", "i", Variant(10.0)},
      {"while false never runs", "begin i := 0; while i > 10 do i := 99 end", "i", Variant(0.0)},
      {"repeat runs once", "begin i := 50; repeat i := i + 1 until i >= 10 end", "i",
       Variant(51.0)},
      {"goto loop", "begin i := 0; 10: i := i + 1; if i < 5 then goto 10 end", "i", Variant(5.0)},
      {"if else", "if n > 5 then r := 'big' else r := 'small'", "r", Variant("big")},
      {"nested if", "if n > 5 then if n > 20 then r := 1 else r := 2 else r := 3", "r",
       Variant(2.0)},
      {"exit ends", "begin r := 1; exit; r := 2 end", "r", Variant(1.0)},
      {"procedure call", "begin k := 5; Inc(k) end", "k", Variant(6.0)},
      {"boolean condition", "begin r := 0; if true then r := 1 end", "r", Variant(1.0)},
      {"array", "begin Arr[2] := 5; r := Arr_Arr_2 end", "r", Variant(5.0)},
      {"string with comment marks", "s := 'a {b} // c'", "s", Variant("a {b} // c")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestInterpreter interpreter;
    interpreter.vars.SetVariable(QStringLiteral("N"), Variant(10));
    interpreter.Run(row.source);
    EXPECT_EQ(interpreter.Var(row.variable), row.expected);
  }
}

TEST(ScriptRunner, BareNamesBecomeCallsAndJumpsPastTheEndStop) {
  TestInterpreter interpreter;
  interpreter.Run(QStringLiteral("begin NewPage; ShowBand(Band1) end"));
  EXPECT_EQ(interpreter.calls, (QStringList{"NEWPAGE(0||)", "SHOWBAND(Band1||)"}));

  TStringList compiled;
  compiled.Add(Op(2) + To(500));
  compiled.Add(QStringLiteral("x 1 "));
  interpreter.DoScript(compiled);
  EXPECT_TRUE(VarIsNull(interpreter.Var("x")));
}

TEST(ScriptRunner, ErrorsPropagate) {
  TestInterpreter interpreter;
  EXPECT_THROW(interpreter.Run(QStringLiteral("x := 'a' * 2")), EVariantError);
  EXPECT_THROW(interpreter.Run(QStringLiteral("x := if('no', 1, 2)")), EConvertError);
}

TEST(ScriptRunner, EndlessLoopStopsWhenAsked) {
  TestInterpreter interpreter;
  interpreter.stopAfterPolls = 3;
  interpreter.Run(QStringLiteral("while 1 do i := 1"));
  EXPECT_EQ(interpreter.polls, 4);
}

TEST(ScriptRunner, CollectsAggregateCalls) {
  TestInterpreter interpreter;
  interpreter.Compile(QStringLiteral(
      "begin if SUM([Amount]) > 0 then t := MAX(x) + 1; Memo1.Lines.Add(COUNT(Band1)); "
      "goto 5; 5: end"));
  TStringList match;
  match.Add(QStringLiteral("SUM"));
  match.Add(QStringLiteral("MAX"));
  match.Add(QStringLiteral("COUNT"));
  TStringList found;
  interpreter.CollectFunctions(interpreter.compiled, &match, nullptr, &found);
  EXPECT_EQ(found.ToStringList(), (QStringList{"SUM([Amount])", "MAX(x)", "COUNT(Band1)"}));
}

}  // namespace
}  // namespace quarnel
