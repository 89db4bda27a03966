// Evaluating operators and every function on ordinary, NULL and edge arguments; period phrases
// with the clock pinned.
#include <gtest/gtest.h>

#include "oracle_oci/filter_expression.h"
#include "oracle_oci/tests/filters/filters_test_support.h"
#include "platform/db/fields.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"

namespace quarnel::oci {
namespace {

QString Show(const Variant& v) {
  if (v.IsNull()) return QStringLiteral("NULL");
  if (v.IsEmpty()) return QStringLiteral("EMPTY");
  if (v.VarType() == varDate)
    return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), v.AsDateTime());
  if (v.VarType() == varBoolean) return v.AsBoolean() ? QStringLiteral("T") : QStringLiteral("F");
  if (VarIsNumeric(v)) return QString::number(v.AsDouble(), 'g', 15);
  return VarToStr(v);
}

class FilterEvaluate : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClock([] { return EncodeDate(2024, 1, 31) + EncodeTime(12, 0, 0, 0); });
    query_ = db_.OpenQuery();
  }
  void TearDown() override { SetClock({}); }
  // The value of a value expression (flags 5) or a predicate (flags 1) on the current record.
  QString Value(const QString& text, TFilterOptions options = {}, quint8 flags = 5) {
    auto expr = Compile(query_.get(), text, QString(), flags, options);
    return Show(expr->Evaluate());
  }
  test::TScratchDb db_;
  std::unique_ptr<TQuery> query_;
};

TEST_F(FilterEvaluate, FunctionsOnOrdinaryNullAndEdgeArguments) {
  struct Case {
    const char* text;
    const char* value;
  } cases[] = {
      {"UPPER('abc')", "ABC"},
      {"LOWER('AbC')", "abc"},
      {"UPPER(NULL)", "NULL"},
      {"SUBSTR('abcdef', -2)", "ef"},
      {"SUBSTR('abcdef', 2, 3)", "bcd"},
      {"SUBSTRING('abc', 2, 0)", "NULL"},
      {"SUBSTR('abc', 5)", "NULL"},
      {"TRIM('  ab  ')", "ab"},
      {"TRIM('xxabx', 'x')", "ab"},
      {"LTRIM('xxab', 'x')", "ab"},
      {"TRIMLEFT('  ab ')", "ab "},
      {"RTRIM('abyy', 'y')", "ab"},
      {"TRIMRIGHT(' ab  ')", " ab"},
      {"TRIM('   ')", "NULL"},
      {"YEAR(D)", "2024"},
      {"MONTH(D)", "1"},
      {"DAY(D)", "5"},
      {"HOUR(D)", "10"},
      {"MINUTE(D)", "0"},
      {"SECOND(D)", "0"},
      {"SYSDATE", "2024-01-31 12:00"},
      {"GETDATE", "2024-01-31 12:00"},
      {"TODAY()", "2024-01-31 12:00"},
      {"DATE(SYSDATE)", "45322"},
      {"TIME(SYSDATE)", "0.5"},
      {"ABS(-2.5)", "2.5"},
      {"CEIL(2.1)", "3"},
      {"FLOOR(-2.1)", "-3"},
      {"COS(0)", "1"},
      {"COSH(0)", "1"},
      {"EXP(0)", "1"},
      {"LN(1)", "0"},
      {"SIN(0)", "0"},
      {"SINH(0)", "0"},
      {"SQRT(16)", "4"},
      {"TAN(0)", "0"},
      {"TANH(0)", "0"},
      {"LOG(10, 1000)", "3"},
      {"MOD(7, 3)", "1"},
      {"MOD(7, 0)", "7"},
      {"POWER(2, 10)", "1024"},
      {"ROUND(2.5)", "2"},
      {"ROUND(3.5)", "4"},
      {"ROUND(2.567, 2)", "2.57"},
      {"ROUND(2.675, 2)", "2.68"},
      {"ROUND(2.665, 2)", "2.66"},
      {"TRUNC(-2.7)", "-2"},
      {"TRUNC(2.567, 2)", "2.56"},
      {"SIGN(-3)", "-1"},
      {"SIGN(0)", "0"},
      {"SIGN(NULL)", "NULL"},
      {"ROWNUM", "1"},
      {"CHR(65)", "A"},
      {"ASCII('abc')", "97"},
      {"CONCAT('a', 'b')", "ab"},
      {"CONCAT(NULL, 'b')", "b"},
      {"CONCAT('a', '')", "a"},
      {"INITCAP('hello world-wide')", "Hello World-Wide"},
      {"LPAD('ab', 5, 'xy')", "xyxab"},
      {"LPAD('abcdef', 3)", "abcdef"},
      {"RPAD('ab', 4)", "ab  "},
      {"LPAD('ab', 5, NULL)", "NULL"},
      {"REPLACE('abcabc', 'b', 'XY')", "aXYcaXYc"},
      {"REPLACE('aba', 'a', 'aa')", "aabaa"},
      {"REPLACE('abc', 'b')", "ac"},
      {"REPLACE('abc', NULL, 'x')", "abc"},
      {"REPLACE('b', 'b')", "NULL"},
      {"SOUNDEX('Robert')", "R163"},
      {"SOUNDEX('Tymczak')", "T522"},
      {"SOUNDEX(' Pfister ')", "P236"},
      {"SOUNDEX('  ')", "NULL"},
      {"TRANSLATE('abc', 'ab', 'x')", "xc"},
      {"INSTR('abcabc', 'b', 1, 2)", "5"},
      {"INSTR('abcabc', 'x')", "0"},
      {"INSTR('abcabc', 'b', 3)", "5"},
      {"INSTR('abcabc', 'b', -1)", "5"},
      {"INSTR('abcabc', 'b', -1, 2)", "2"},
      {"INSTR('abcabc', 'b', -3)", "2"},
      {"INSTR('abcabc', 'b', 1, 0)", "NULL"},
      {"LENGTH('abc')", "3"},
      {"LENGTH('')", "NULL"},
      {"ADD_MONTHS(SYSDATE, 1)", "2024-02-29 00:00"},
      {"ADD_MONTHS(D, -2)", "2023-11-05 00:00"},
      {"ADD_MONTHS(SYSDATE, 13)", "2025-02-28 00:00"},
      {"MONTHS_BETWEEN(SYSDATE, D)", "0.838709677419355"},
      {"LAST_DAY(TO_DATE('10.02.2000 13:00'))", "2000-02-29 13:00"},
      {"LAST_DAY(D)", "2024-01-31 10:00"},
      {"FIRST_DAY(SYSDATE)", "2024-01-01 12:00"},
      {"NEXT_DAY(SYSDATE, 'пят')", "2024-02-02 12:00"},
      {"NEXT_DAY(SYSDATE, 'nothing')", "NULL"},
      {"TO_CHAR(12)", "12"},
      {"TO_CHAR(1.5, '0.00')", "1,50"},
      {"TO_CHAR(SYSDATE, 'yyyy/mm')", "2024.01"},
      {"TO_DATE('05.03.2024')", "2024-03-05 00:00"},
      {"TO_DATE('2024.03.05', 'YYYY/MM/DD')", "2024-03-05 00:00"},
      {"TO_NUMBER('12')", "12"},
      {"TO_NUMBER(NULL)", "NULL"},
      {"DECODE(2, 1, 'a', 2, 'b')", "b"},
      {"DECODE(3, 1, 'a', 'z')", "z"},
      {"DECODE(3, 1, 'a')", "3"},
      {"IIF(A = 1, 'one', 'other')", "one"},
      {"IF(A = 2, 'two', 'other')", "other"},
      {"IIF(NULL, 1, 2)", "NULL"},
      {"NVL(NULL, 5)", "5"},
      {"NVL(A, 5)", "1"},
      {"GREATEST(1, 7, 3)", "7"},
      {"LEAST('b', 'a')", "a"},
      {"GREATEST(1, NULL)", "NULL"},
      {"NEXTVAL('S')", "NULL"},
      {"CURRVAL('S')", "NULL"},
      {"'a' || 'b'", "ab"},
      {"A + 1", "2"},
      {"10 / 4", "2.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Value(QString::fromUtf8(c.text)), QString::fromUtf8(c.value));
  }
}

TEST_F(FilterEvaluate, AggregatesRaiseWhenEvaluated) {
  auto expr = Compile(query_.get(), QStringLiteral("SUM(A)"), QString(), 3, {});
  try {
    expr->Evaluate();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Aggregate functions jet not ready !"));
  }
}

TEST_F(FilterEvaluate, OperatorsOnTheCurrentRecord) {
  struct Case {
    const char* text;
    int options;
    const char* value;
  } cases[] = {
      {"'abc' = 'ab*'", 0, "T"},
      {"'abc' = 'ab*'", foNoPartialCompare, "F"},
      {"'ab' = 'abc*'", 0, "F"},
      {"NAME = 'smith'", foCaseInsensitive, "T"},
      {"NAME = 'smith'", foCaseInsensitive | foNoPartialCompare, "F"},
      {"NAME = 'Smith'", 0, "T"},
      {"NAME = 'Sm'", 0, "F"},
      {"NAME like 'S%'", 0, "T"},
      {"NAME like 's%'", 0, "F"},
      {"NAME like 's%'", foCaseInsensitive, "T"},
      {"'a%b' like 'a\\%%' escape '\\'", 0, "T"},
      {"'axb' like 'a\\%%' escape '\\'", 0, "F"},
      {"NULL like 'x%'", 0, "F"},
      {"NULL not like 'x%'", 0, "T"},
      {"A in (1, NULL)", 0, "T"},
      {"A not in (2, 3)", 0, "T"},
      {"A between 1 and 2", 0, "T"},
      {"A not between 2 and 3", 0, "T"},
      {"A = any (3, 1)", 0, "T"},
      {"A = all (1, 2)", 0, "F"},
      {"A < all (2, 3)", 0, "T"},
      {"F is null", 0, "F"},
      {"'' is null", 0, "T"},
      {"M is null", 0, "T"},
      {"A = 1 and not B = 'y'", 0, "T"},
      {"A = 2 or B = 'x'", 0, "T"},
      {"A >= 1 and A <= 1 and A > 0 and A < 2 and A <> 2", 0, "T"},
      {"NULL = NULL", 0, "T"},
      {"A = NULL", 0, "F"},
      {"A > NULL", 0, "T"},
      {"A < NULL", 0, "F"},
      {"NULL < A", 0, "T"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Value(QString::fromUtf8(c.text), TFilterOptions(c.options), 1),
              QString::fromUtf8(c.value));
  }
}

TEST_F(FilterEvaluate, AndStopsBeforeANullOperandOrWouldRaise) {
  query_->Last();  // A = 6, F = 6
  query_->Prior();
  query_->Prior();
  query_->Prior();  // A = 3, F NULL
  EXPECT_EQ(Value(QStringLiteral("F is not null and F > 1"), {}, 1), QStringLiteral("F"));
  EXPECT_THROW(Value(QStringLiteral("(F > 1) = (F > 1) and F"), {}, 1), std::exception);
}

TEST_F(FilterEvaluate, AssignStoresIntoTheNamedField) {
  auto table = db_.OpenTable();
  table->Edit();
  auto expr = Compile(table.get(), QStringLiteral("A * 10 + 2"), QStringLiteral("F"), 21,
                      foNoPartialCompare);
  expr->Evaluate();
  EXPECT_EQ(table->FieldByName(QStringLiteral("F"))->AsVariant().AsDouble(), 12.0);
  table->Cancel();
}

struct PeriodCase {
  const char* phrase;
  const char* at31Jan;
  const char* at29Feb;
};

TEST_F(FilterEvaluate, PeriodPhrasesFollowThePinnedClock) {
  const PeriodCase cases[] = {
      {"THIS MONTH", "2024-01-31 12:00", "2024-02-29 12:00"},
      {"NEXT MONTH", "2024-02-29 00:00", "2024-03-29 00:00"},
      {"PRIOR MONTH", "2023-12-31 00:00", "2024-01-29 00:00"},
      {"NEXT QUARTER", "2024-04-30 00:00", "2024-05-29 00:00"},
      {"PREVIOS QUARTER", "2023-10-31 00:00", "2023-11-29 00:00"},
      {"NEXT YEAR", "2025-01-31 00:00", "2025-02-28 00:00"},
      {"FOLLOWS DAY", "2024-02-01 12:00", "2024-03-01 12:00"},
      {"FIRST DAY OF THIS MONTH", "2024-01-01 12:00", "2024-02-01 12:00"},
      {"LAST DAY OF THIS MONTH", "2024-01-31 12:00", "2024-02-29 12:00"},
      {"LAST DAY OF PRIOR MONTH", "2023-12-31 00:00", "2024-01-31 00:00"},
      {"FIRST DAY OF NEXT QUARTER", "2024-04-01 00:00", "2024-04-01 00:00"},
      {"LAST DAY OF THIS QUARTER", "2024-03-31 00:00", "2024-03-31 00:00"},
      {"FIRST DAY OF THIS YEAR", "2024-01-01 00:00", "2024-01-01 00:00"},
      {"LAST DAY OF CURRENT YEAR", "2024-12-31 00:00", "2024-12-31 00:00"},
      {"FIRST MONTH OF THIS QUARTER", "2024-01-31 00:00", "2024-01-29 00:00"},
      {"LAST MONTH OF THIS YEAR", "2024-12-31 00:00", "2024-12-29 00:00"},
      {"3 MONTH OF THIS YEAR", "2024-03-31 00:00", "2024-03-29 00:00"},
      {"10 DAY OF THIS MONTH", "2024-01-10 12:00", "2024-02-10 12:00"},
      {"2 DAY OF NEXT MONTH", "2024-02-02 00:00", "2024-03-02 00:00"},
      {"2020 YEAR", "2020-01-31 00:00", "2020-02-29 00:00"},
  };
  const TDateTime clocks[] = {EncodeDate(2024, 1, 31) + 0.5, EncodeDate(2024, 2, 29) + 0.5};
  for (int k = 0; k < 2; ++k) {
    const TDateTime now = clocks[k];
    SetClock([now] { return now; });
    for (const PeriodCase& c : cases) {
      SCOPED_TRACE(
          QStringLiteral("%1 at clock %2").arg(QLatin1String(c.phrase)).arg(k).toStdString());
      auto expr = Compile(query_.get(), QStringLiteral("D >= ") + QLatin1String(c.phrase),
                          QString(), 17, foNoPartialCompare);
      Variant value;
      expr->EvaluateNode(expr->Root()->right, value);
      EXPECT_EQ(Show(value), QLatin1String(k == 0 ? c.at31Jan : c.at29Feb));
    }
  }
}

TEST_F(FilterEvaluate, DefaultValueWithAPeriodPhrase) {
  auto table = db_.OpenTable();
  table->Edit();
  auto expr = Compile(table.get(), QStringLiteral("NEXT MONTH"), QStringLiteral("D"), 21,
                      foNoPartialCompare);
  expr->Evaluate();
  EXPECT_EQ(Show(table->FieldByName(QStringLiteral("D"))->AsVariant()),
            QStringLiteral("2024-02-29 00:00"));
  table->Cancel();
}

}  // namespace
}  // namespace quarnel::oci
