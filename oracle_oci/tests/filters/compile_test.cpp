// Compiling texts into trees, and the exact messages of faulty texts.
#include <gtest/gtest.h>

#include "oracle_oci/filter_expression.h"
#include "oracle_oci/tests/filters/filters_test_support.h"
#include "platform/db/db_types.h"
#include "tests/common/test_support.h"

namespace quarnel::oci {
namespace {

class FilterCompile : public ::testing::Test {
 protected:
  void SetUp() override { query_ = db_.OpenQuery(); }
  QString Tree(const char* text, quint8 flags) {
    auto expr = Compile(query_.get(), QString::fromUtf8(text), QString(), flags, {});
    return DumpNode(expr->Root());
  }
  QString Message(const char* text, quint8 flags, const char* assigned = "") {
    try {
      Compile(query_.get(), QString::fromUtf8(text), QString::fromUtf8(assigned), flags, {});
    } catch (const EDatabaseError& e) {
      return e.Message();
    }
    return QStringLiteral("<compiled>");
  }
  test::TScratchDb db_;
  std::unique_ptr<TQuery> query_;
};

TEST_F(FilterCompile, TextsGiveTheirTrees) {
  struct Case {
    const char* text;
    quint8 flags;
    const char* tree;
  } cases[] = {
      {"NAME = 'O''Brien'", 1, "EQ(NAME,'O'Brien')"},
      {"A -1 > 0", 1, "GT(SUB(A,1),0)"},
      {"A = -1", 0, "EQ(A,-1)"},
      {"[NAME] like 'S%' escape '\\'", 1, "LIKE(NAME,'S%',['\\'])"},
      {"\"NAME\" not like 'S%'", 0, "NOTLIKE(NAME,'S%')"},
      {"A + 1 > 2", 1, "GT(ADD(A,1),2)"},
      {"A * 2 / 4 >= 1 + F", 1, "GE(DIV(MUL(A,2),4),ADD(1,F))"},
      {"NAME || B = 'x'", 1, "EQ(CONCAT(NAME,B),'x')"},
      {"UPPER(NAME) = 'X'", 1, "EQ(UPPER(NAME),'X')"},
      {"A UPPER THAN 5", 17, "GT(A,5)"},
      {"A lower than or equal 5 and B is same 'x'", 17, "AND(LE(A,5),EQ(B,'x'))"},
      {"A greater than 1", 17, "GT(A,1)"},
      {"A IN (1, 2, NULL)", 0, "IN(A,[1,2,NULL])"},
      {"A not in (1)", 0, "NOTIN(A,[1])"},
      {"A between 1 and 3", 0, "BETWEEN(A,[1,3])"},
      {"A NOT BETWEEN 1 AND 3", 0, "NOTBETWEEN(A,[1,3])"},
      {"NAME is null or NAME IS NOT NULL", 0, "OR(ISBLANK(NAME),NOTBLANK(NAME))"},
      {"A = ANY (1, 2) AND A <> ALL (3)", 0, "AND(EQ(A,ANY([1,2])),NE(A,ALL([3])))"},
      {"A = SOME (1)", 0, "EQ(A,ANY([1]))"},
      {"NOT A = 1", 0, "NOT(EQ(A,1))"},
      {"A != 1 or A ^= 2 or A <> 3", 0, "OR(OR(NE(A,1),NE(A,2)),NE(A,3))"},
      {"/* note */ A = 1 -- tail", 0, "EQ(A,1)"},
      {"(A = 1)", 0, "EQ(A,1)"},
      {"D >= FIRST DAY OF THIS MONTH", 17, "GE(D,FIRST_DAY(SYSDATE))"},
      {"D = NEXT MONTH", 17, "EQ(D,ADD_MONTHS(SYSDATE,1))"},
      {"D = THIS MONTH", 17, "EQ(D,SYSDATE)"},
      {"D < SYSDATE", 1, "LT(D,SYSDATE)"},
      {"DECODE(A, 1, 'a', 'b') = 'a'", 1, "EQ(DECODE(A,1,'a','b'),'a')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Tree(c.text, c.flags), QString::fromUtf8(c.tree));
  }
}

TEST_F(FilterCompile, FaultyTextsGiveExactMessages) {
  struct Case {
    const char* text;
    quint8 flags;
    const char* message;
  } cases[] = {
      {"X in ()", 0, "Field 'X' not found"},
      {"A in ()", 0, "IN predicate list may not be empty"},
      {"A in 1", 0, "'(' expected but '1' found"},
      {"A in (1 2)", 0, "')' or ',' expected but '2' found"},
      {"A between 1 2", 0, "Expression expected but 'AND' found"},
      {"A + 1 > 2", 0, "Arithmetic in filter expressions not supported"},
      {"A", 0, "Incorrectly formed filter expression"},
      {"A > 1 B", 0, "Filter expression incorrectly terminated"},
      {"SUM(A) > 1", 1, "Aggregate expressions not allowed in filters"},
      {"A > 1", 2, "Expression is not an aggregate expression"},
      {"SUM(A) + A > 1", 3, "Operation cannot mix aggregate value with record-varying value"},
      {"NOT NOT A = 1", 0, "Expression expected but 'NOT' found"},
      {"[NAME = 1", 0, "Unterminated field name"},
      {"NAME = 'abc", 0, "Unterminated string constant"},
      {"A = 1 ?", 0, "Invalid filter expression character: '?'"},
      {"A = @1", 0, "Invalid filter expression character: '@'"},
      {"A /* x", 0, "Invalid filter expression character: ''"},
      {"A is 1", 0, "Invalid use of keyword"},
      {"A upper 5", 17, "Invalid use of keyword"},
      {"A greater than or 5", 17, "Invalid use of keyword"},
      {"(A = 1", 0, "')' expected but nothing found"},
      {"A =", 0, "Expression expected but nothing found"},
      {"A = )", 0, "Expression expected but ')' found"},
      {"M = 'x'", 0, "Type mismatch in expression"},
      {"A + NAME > 1", 1, "Type mismatch in expression"},
      {"UPPER(NAME, 1) = 'X'", 1, "Type mismatch in expression"},
      {"COUNT(*) > 1", 3, "Type mismatch in expression"},
      {"D >= FIRST DAY OF MONTH", 17, "Filter expression incorrectly terminated"},
      {"D >= FIRST", 17, "Filter expression incorrectly terminated"},
      {"QQ = 1", 0, "Field 'QQ' not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Message(c.text, c.flags), QString::fromUtf8(c.message));
  }
}

TEST_F(FilterCompile, LongStringConstantKeepsItsFirst256Characters) {
  const QString text = "NAME = '" + QString(300, QLatin1Char('q')) + "'";
  auto expr = Compile(query_.get(), text, QString(), 0, {});
  EXPECT_EQ(expr->Root()->right->value.AsString(), QString(256, QLatin1Char('q')));
}

TEST_F(FilterCompile, ValueExpressionsAssignWithMatchingTypes) {
  auto expr =
      Compile(query_.get(), QStringLiteral("A * 2"), QStringLiteral("F"), 21, foNoPartialCompare);
  EXPECT_EQ(DumpNode(expr->Root()), QStringLiteral("ASSIGN(MUL(A,2),F)"));
  EXPECT_EQ(Message("'x'", 21, "A"), QStringLiteral("Type mismatch in expression"));
  EXPECT_EQ(Message("NULL", 21, "A"), QStringLiteral("<compiled>"));
  EXPECT_EQ(Message("'2024-01-01'", 21, "D"), QStringLiteral("<compiled>"));
}

TEST_F(FilterCompile, TypeRulesOfConstantsAndDates) {
  auto expr = Compile(query_.get(), QStringLiteral("D > '01.01.2024'"), QString(), 0, {});
  EXPECT_EQ(expr->Root()->right->dataType, ftDateTime);
  expr = Compile(query_.get(), QStringLiteral("A = '5' and SYSDATE - D > 1"), QString(), 1, {});
  // The constant takes the type of the field it is compared with.
  EXPECT_EQ(expr->Root()->left->right->dataType, query_->FieldByName(QStringLiteral("A"))->DataType());
  EXPECT_EQ(expr->Root()->right->left->dataType, ftFloat);
  expr = Compile(query_.get(), QStringLiteral("D + 1 > SYSDATE"), QString(), 1, {});
  EXPECT_EQ(expr->Root()->left->dataType, ftDateTime);
}

// Deep texts end in the compiler's own message, never in a stack overflow; the deepest text it
// takes still compiles and evaluates.
TEST_F(FilterCompile, DeepTextsAreRefusedWithAMessage) {
  using ::quarnel::test::ChainText;
  using ::quarnel::test::NestedText;
  struct Case {
    const char* name;
    QString (*text)(int levels);
    quint8 flags;
  } cases[] = {
      {"brackets", [](int n) { return NestedText("(", "A = 1", ")", n); }, 0},
      {"function arguments", [](int n) { return NestedText("UPPER(", "NAME", ")", n) + " = 'X'"; },
       1},
      {"lists", [](int n) { return NestedText("A IN (", "1", ")", n); }, 0},
      {"signs", [](int n) { return "A = " + ChainText("-", " ", n) + " 1"; }, 1},
      {"OR chain", [](int n) { return ChainText("A = 1", " OR ", n); }, 0},
      {"AND chain", [](int n) { return ChainText("A = 1", " AND ", n); }, 0},
      {"sum chain", [](int n) { return ChainText("A", " + ", n) + " > 0"; }, 1},
  };
  for (const Case& c : cases) {
    for (const int levels : {10000, 1000000}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(levels));
      EXPECT_EQ(Message(qPrintable(c.text(levels)), c.flags).toStdString(),
                "Expression nested too deeply");
    }
  }
  for (const Case& c : {cases[0], cases[4], cases[6]}) {
    SCOPED_TRACE(c.name);
    auto expr = Compile(query_.get(), c.text(990), QString(), c.flags, {});
    EXPECT_TRUE(expr->Evaluate().AsBoolean());
  }
}

TEST(FilterFunctionTable, HoldsTheSeventyOneNamesSorted) {
  EXPECT_EQ(FunctionCount(), 71);
  for (int i = 1; i < FunctionCount(); ++i) EXPECT_LT(FunctionNameAt(i - 1), FunctionNameAt(i));
  EXPECT_GE(FindFunction(QStringLiteral("add_months")), 0);
  EXPECT_EQ(FindFunction(QStringLiteral("COUNT(*)")), -1);
  const TOCIFuncDesc& decode = FunctionAt(FindFunction(QStringLiteral("DECODE")));
  EXPECT_EQ(decode.minArgs, 3);
  EXPECT_EQ(decode.maxArgs, ociUnlimitedArgs);
  EXPECT_EQ(decode.typeArg, 2);
  EXPECT_EQ(FunctionAt(FindFunction(QStringLiteral("SUM"))).resultScope, skAgg);
}

}  // namespace
}  // namespace quarnel::oci
