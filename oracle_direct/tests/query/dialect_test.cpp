// The Oracle SQL of report queries through the direct set's query, on tables made by psql: each
// case gives Oracle's rows or its refusal.
#include <gtest/gtest.h>

#include <span>

#include "oracle_direct/query.h"
#include "oracle_direct/tests/session/direct_fixture.h"
#include "platform/tests/oci_sql/account_cases.h"
#include "platform/tests/oci_sql/autonomous_cases.h"
#include "platform/tests/oci_sql/construct_cases.h"
#include "platform/tests/oci_sql/clob_raw_cases.h"
#include "platform/tests/oci_sql/collection_cases.h"
#include "platform/tests/oci_sql/limit_cases.h"
#include "platform/tests/oci_sql/conversion_cases.h"
#include "platform/tests/oci_sql/dialect_cases.h"
#include "platform/tests/oci_sql/error_code_cases.h"
#include "platform/tests/oci_sql/function_cases.h"
#include "platform/tests/oci_sql/function_example_cases.h"
#include "platform/tests/oci_sql/function_further_cases.h"
#include "platform/tests/oci_sql/function_format_cases.h"
#include "platform/tests/oci_sql/function_variant_cases.h"
#include "platform/tests/oci_sql/held_cursor_cases.h"
#include "platform/tests/oci_sql/nested_commit_cases.h"
#include "platform/tests/oci_sql/nls_bind_cases.h"
#include "platform/tests/oci_sql/plsql_cases.h"
#include "platform/tests/oci_sql/plsql_runtime_cases.h"
#include "platform/tests/oci_sql/query_form_cases.h"
#include "platform/tests/oci_sql/query_further_cases.h"
#include "platform/tests/oci_sql/query_variant_cases.h"
#include "platform/tests/oci_sql/schema_object_cases.h"
#include "platform/tests/oci_sql/semantics_cases.h"
#include "platform/tests/oci_sql/session_value_cases.h"
#include "platform/tests/oci_sql/time_cases.h"
#include "platform/tests/oci_sql/value_rule_cases.h"
#include "platform/tests/oci_sql/zone_cases.h"

namespace quarnel::oradirect::test {
namespace {

class OracleDialect : public LoggedOnTest {
 protected:
  void SetUp() override {
    LoggedOnTest::SetUp();
    if (IsSkipped()) return;
    // Every test starts from the tables as made, whatever the one before changed in them.
    ASSERT_EQ(qoci_dialect::MakeDialectTables(
                  *Server(), "orcl",
                  {qoci_dialect::kDialectTablesSql, qoci_dialect::kValueRuleTablesSql,
                   qoci_dialect::kSemanticsTablesSql, qoci_dialect::kFunctionTablesSql,
                   qoci_dialect::kFunctionVariantTablesSql, qoci_dialect::kErrorCodeTablesSql,
                   qoci_dialect::kConstructTablesSql, qoci_dialect::kPlsqlTablesSql}),
              "");
  }
  void RunCases(std::span<const qoci_dialect::DialectCase> cases);
  void RunBlockCases(std::span<const qoci_dialect::BlockCase> cases);
  void RunBindCases(std::span<const qoci_dialect::BindCase> cases);
};

void OracleDialect::RunCases(std::span<const qoci_dialect::DialectCase> cases) {
  for (const qoci_dialect::DialectCase& c : cases) {
    SCOPED_TRACE(c.name);
    TOracleQuery q;
    q.SetSession(session_.get());
    q.SQL().SetText(QString::fromUtf8(c.sql));
    QString rows, error;
    try {
      if (c.rows == nullptr && c.error == nullptr)
        q.Execute();
      else
        rows = RowsOf(q);
    } catch (const Exception& e) {
      error = e.Message();
    }
    if (c.error == nullptr) {
      EXPECT_EQ(error.toStdString(), "");
      EXPECT_EQ(rows.toStdString(), c.rows == nullptr ? "" : c.rows);
    } else {
      EXPECT_TRUE(error.contains(QString::fromUtf8(c.error), Qt::CaseInsensitive))
          << error.toStdString();
    }
  }
}

void OracleDialect::RunBlockCases(std::span<const qoci_dialect::BlockCase> cases) {
  for (const qoci_dialect::BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    TOracleQuery q;
    q.SetSession(session_.get());
    q.SQL().SetText(QString::fromUtf8(c.sql));
    q.DeclareVariable("r", 5);
    QString error;
    try {
      q.Execute();
    } catch (const Exception& e) {
      error = e.Message();
    }
    EXPECT_EQ(error.toStdString(), "");
    EXPECT_EQ(q.GetVariable("r").AsString().toStdString(), c.r);
  }
}

void OracleDialect::RunBindCases(std::span<const qoci_dialect::BindCase> cases) {
  for (const qoci_dialect::BindCase& c : cases) {
    SCOPED_TRACE(c.name);
    TOracleQuery q;
    q.SetSession(session_.get());
    q.SQL().SetText(QString::fromUtf8(c.sql));
    const QString name = QString::fromLatin1(c.variable);
    q.DeclareVariable(name, c.type == 'n'   ? 3
                            : c.type == 'f' ? 4
                            : c.type == 'd' ? 12
                            : c.type == 'c' ? 97
                                            : 5);
    q.SetVariable(name, qoci_dialect::BindValue(c));
    QString rows, error;
    try {
      // A case without rows is a statement.
      if (c.rows == nullptr)
        q.Execute();
      else
        rows = RowsOf(q);
    } catch (const Exception& e) {
      error = e.Message();
    }
    EXPECT_EQ(error.toStdString(), "");
    EXPECT_EQ(rows.toStdString(), c.rows == nullptr ? "" : c.rows);
  }
}

TEST_F(OracleDialect, QueriesGiveOraclesRows) { RunCases(qoci_dialect::kDialectCases); }

TEST_F(OracleDialect, ValuesFollowOraclesRules) {
  RunCases(qoci_dialect::kValueRuleCases);
  RunCases(qoci_dialect::kValueTypeCases);
  RunBlockCases(qoci_dialect::kValueTypeBlockCases);
  RunBindCases(qoci_dialect::kValueTypeBindCases);
}

// Expressions keep Oracle's types as the columns they are worked out of.
TEST_F(OracleDialect, ExpressionsKeepOraclesTypes) {
  ASSERT_EQ(qoci_dialect::MakeDialectTables(*Server(), "orcl",
                                            qoci_dialect::kValueExpressionTablesSql),
            "");
  RunCases(qoci_dialect::kValueExpressionCases);
}

// Joins, case, CHAR, dates as text, NLS arguments, conversions and error numbers as Oracle's.
TEST_F(OracleDialect, MeaningIsOracles) { RunCases(qoci_dialect::kSemanticsCases); }

// The session's NLS settings, intervals, CHAR padding, letter case and implicit conversions.
TEST_F(OracleDialect, SessionValuesAreOracles) {
  ASSERT_EQ(qoci_dialect::MakeDialectTables(*Server(), "orcl", qoci_dialect::kSessionValueTablesSql),
            "");
  RunCases(qoci_dialect::kSessionValueCases);
}

// Implicit conversions of text, numbers and dates, CHAR padding, intervals, the session's
// language and its sort, and names with # inside.
TEST_F(OracleDialect, ConversionsAreOracles) {
  ASSERT_EQ(qoci_dialect::MakeDialectTables(*Server(), "orcl", qoci_dialect::kConversionTablesSql),
            "");
  RunCases(qoci_dialect::kConversionCases);
}

// TIMESTAMP WITH TIME ZONE keeps its own zone; the session's zone is Oracle's.
TEST_F(OracleDialect, ZonesAreOracles) {
  RunCases(qoci_dialect::kZoneCases);
  RunBindCases(qoci_dialect::kZoneBindCases);
  RunCases(qoci_dialect::kZoneCleanupCases);
}

// Handlers see Oracle's exceptions and codes; a cursor FOR loop declares its own record;
// explicit cursors open, fetch until %NOTFOUND and close.
TEST_F(OracleDialect, BlocksSeeOraclesErrors) {
  RunBlockCases(qoci_dialect::kBlockCases);
  RunBlockCases(qoci_dialect::kCursorBlockCases);
  RunBlockCases(qoci_dialect::kConstructBlockCases);
}

// Joins, PIVOT, recursive WITH, multi-table INSERT, MERGE, APPLY, windows, row limits,
// hierarchies, grouping sets and set operators give Oracle's rows.
TEST_F(OracleDialect, QueryConstructsAreOracles) { RunCases(qoci_dialect::kConstructCases); }

// More of the same kinds: joins, pivots, recursive queries, KEEP, windows, DML and limits.
TEST_F(OracleDialect, MoreQueryConstructsAreOracles) {
  RunCases(qoci_dialect::kMoreConstructCases);
}

// Hierarchies over inline views, ROWNUM before a sort, GROUP_ID in HAVING, DML of inline views,
// joins, subqueries, WITH, windows, grouping, set operators and sorting as Oracle's.
TEST_F(OracleDialect, QueryFormsAreOracles) {
  RunCases(qoci_dialect::kQueryFormCases);
  RunBlockCases(qoci_dialect::kQueryFormBlockCases);
}

// A query block without FROM, hierarchies over a join's *, ROWNUM in a branch of a set
// operator, CHAR beside VARCHAR2 in set operators, and more variants of the constructs.
TEST_F(OracleDialect, QueryVariantsAreOracles) {
  ASSERT_EQ(qoci_dialect::MakeDialectTables(*Server(), "orcl", qoci_dialect::kQueryVariantTablesSql),
            "");
  RunCases(qoci_dialect::kQueryVariantCases);
}

// Changes through views of a join, ROWNUM over grouped joins of USING and NATURAL JOIN, and
// further variants of the constructs.
TEST_F(OracleDialect, FurtherQueryVariantsAreOracles) {
  ASSERT_EQ(qoci_dialect::MakeDialectTables(*Server(), "orcl", qoci_dialect::kQueryFurtherTablesSql),
            "");
  RunCases(qoci_dialect::kQueryFurtherCases);
}

// Intervals by their precision, ROWID columns, texts read as dates and the functions of
// dates, timestamps and zones.
TEST_F(OracleDialect, TimesAreOracles) { RunCases(qoci_dialect::kTimeCases); }

// Global temporary tables and sequences as an exported schema makes them.
TEST_F(OracleDialect, SchemaObjectsAreOracles) { RunCases(qoci_dialect::kSchemaObjectCases); }

// Regular expressions over a CLOB, UTL_RAW and CAST to BINARY_DOUBLE.
TEST_F(OracleDialect, ClobRegexpsAndRawsAreOracles) { RunCases(qoci_dialect::kClobRawCases); }

// Dates with fractions, currencies at a format's end and the limits Oracle puts on values.
TEST_F(OracleDialect, LimitsAreOracles) {
  ASSERT_EQ(qoci_dialect::MakeDialectTables(*Server(), "orcl", qoci_dialect::kLimitTablesSql), "");
  RunCases(qoci_dialect::kLimitCases);
}

// Collections of the schema's and a package's types: gaps, TABLE() of them, MULTISET
// INTERSECT and EXCEPT, a VARRAY's limit and the errors of a collection.
TEST_F(OracleDialect, CollectionsAreOracles) { RunCases(qoci_dialect::kCollectionCases); }

// Functions, conversions and error numbers as Oracle's; then the handlers and bound texts
// over the tables those cases made.
TEST_F(OracleDialect, FunctionsAndErrorsAreOracles) {
  RunCases(qoci_dialect::kFunctionCases);
  RunBlockCases(qoci_dialect::kFunctionBlockCases);
  RunBlockCases(qoci_dialect::kExceptionBlockCases);
  RunCases(qoci_dialect::kExceptionErrorCases);
  RunBindCases(qoci_dialect::kFunctionBindCases);
}

// More variants of the functions, conversions and error numbers.
TEST_F(OracleDialect, FunctionVariantsAreOracles) {
  RunCases(qoci_dialect::kFunctionVariantCases);
}

// Yet more variants: arguments a built-in does not take and numbers beyond Oracle's range
// made inside a statement are refused with Oracle's errors.
TEST_F(OracleDialect, FurtherFunctionsAreOracles) {
  RunCases(qoci_dialect::kFunctionFurtherCases);
}

// Numbers past forty digits, the IEEE special values, overflow inside aggregates, letter case of
// the sorts, the spread of few rows, fractions of seconds, every number format element, MEDIAN,
// DBMS_LOB and bytes of Cyrillic, BITAND and the NLS argument of the conversions.
TEST_F(OracleDialect, FunctionsAndFormatsAreOracles) {
  ASSERT_EQ(qoci_dialect::MakeDialectTables(*Server(), "orcl",
                                            qoci_dialect::kFunctionFormatTablesSql),
            "");
  RunCases(qoci_dialect::kFunctionFormatCases);
}

// The manual's own examples of the functions: text functions from either end and of NULL,
// regular expressions with every match parameter, codes and dumps, mixed types, every date
// element written and read, checked conversions with their defaults, aggregates.
TEST_F(OracleDialect, FunctionExamplesAreOracles) {
  RunCases(qoci_dialect::kFunctionExampleCases);
}

// A time field of a DATE, a number beyond Oracle's range and a function of no known name are
// refused with Oracle's own errors.
TEST_F(OracleDialect, ErrorsAreOracles) {
  RunCases(qoci_dialect::kErrorCodeCases);
}

// An account's lock and expiry need the right to change accounts; accounts made or dropped are
// named as missing.
TEST_F(OracleDialect, AccountStatementsAreOracles) { RunCases(qoci_dialect::kAccountCases); }

// Misspelt statements, broken constraints, missing or doubled schema objects and views that
// cannot take a change are refused with Oracle's numbers and words, as are the errors of blocks.
TEST_F(OracleDialect, StatementErrorsAreOracles) {
  RunCases(qoci_dialect::kStatementErrorCases);
  RunCases(qoci_dialect::kBlockErrorCases);
}

// ALTER TABLE … MODIFY weighed against the rows with Oracle's numbers; the dictionary shows the
// new definitions.
TEST_F(OracleDialect, ColumnChangesAreOracles) { RunCases(qoci_dialect::kColumnChangeCases); }

// An error raised in PL/SQL shows its stack in its message: the units it left and the errors
// kept below it.
TEST_F(OracleDialect, ErrorStacksAreOracles) { RunCases(qoci_dialect::kErrorStackCases); }

// Mistakes report authors make, refused with Oracle's numbers.
TEST_F(OracleDialect, AuthorErrorsAreOracles) { RunCases(qoci_dialect::kAuthorErrorCases); }

// More mistakes: each clause's unknown name, other dialects' words, the server's own functions
// and catalog, types mixed, pseudocolumns out of place and broken constraints.
TEST_F(OracleDialect, MoreAuthorErrorsAreOracles) { RunCases(qoci_dialect::kMoreAuthorErrorCases); }

// FORALL over indexes and values with SAVE EXCEPTIONS, tables indexed by text, packages with
// the session's state, and the statements of everyday blocks.
TEST_F(OracleDialect, PlsqlBlocksRunAsOracles) {
  RunCases(qoci_dialect::kPlsqlUnitCases);
  RunBlockCases(qoci_dialect::kPlsqlBlockCases);
  RunCases(qoci_dialect::kPlsqlErrorCases);
  RunCases(qoci_dialect::kPackageCases);
  RunCases(qoci_dialect::kOutFunctionCases);
  RunBlockCases(qoci_dialect::kOutFunctionBlockCases);
  RunBlockCases(qoci_dialect::kPackageBlockCases);
  RunCases(qoci_dialect::kPackageErrorCases);
  RunCases(qoci_dialect::kPlsqlTruncatedCases);
}

// A handled error undoes only its statement; nested tables keep their gaps; dynamic statements
// held in variables; a package's cursor and types are refused by name.
TEST_F(OracleDialect, PlsqlStatementsAndCollectionsAreOracles) {
  RunCases(qoci_dialect::kStatementUnitCases);
  RunBlockCases(qoci_dialect::kStatementAtomicityCases);
  RunCases(qoci_dialect::kStatementAtomicityErrorCases);
  RunBlockCases(qoci_dialect::kCollectionGapCases);
  RunCases(qoci_dialect::kPackageCursorCases);
  RunCases(qoci_dialect::kTransactionEndCases);
  RunBlockCases(qoci_dialect::kVariableTooSmallCases);
}

// Cursors, records, collections and handlers of everyday blocks; a handled error from a
// condition, an assignment, a FORALL or a function undoes only its statement; blocks and
// statements run by EXECUTE IMMEDIATE from a known text.
TEST_F(OracleDialect, PlsqlCorpusRunsAsOracles) {
  RunCases(qoci_dialect::kPlsqlUnitCases);
  RunCases(qoci_dialect::kPlsqlCorpusUnitCases);
  RunBlockCases(qoci_dialect::kPlsqlCorpusCases);
  RunCases(qoci_dialect::kPlsqlCorpusErrorCases);
  RunBlockCases(qoci_dialect::kStatementGuardCases);
  RunCases(qoci_dialect::kStatementGuardErrorCases);
  RunCases(qoci_dialect::kPlsqlCorpusStatementCases);
}

// Procedures and functions a block declares: parameters of each mode, the block's variables,
// recursion, forward declarations, overloading, SQL and errors; a block's function in its SQL is
// refused as Oracle refuses it.
TEST_F(OracleDialect, NestedSubprogramsRunAsOracles) {
  RunBlockCases(qoci_dialect::kNestedSubprogramCases);
  RunCases(qoci_dialect::kNestedSubprogramErrorCases);
  RunCases(qoci_dialect::kNestedUnitCases);
  RunBlockCases(qoci_dialect::kNestedUnitBlockCases);
}

// Run-time errors of collections and numbers, a CASE's selector worked out once, dynamic DML
// with RETURNING INTO, savepoints, and COMMIT or ROLLBACK before the block's end.
TEST_F(OracleDialect, PlsqlRunTimeIsOracles) {
  RunCases(qoci_dialect::kPlsqlRuntimeUnitCases);
  RunBlockCases(qoci_dialect::kPlsqlRuntimeBlockCases);
  RunCases(qoci_dialect::kPlsqlTransactionCases);
  RunCases(qoci_dialect::kPlsqlRuntimeErrorCases);
  // The set's session commits only when told.
  RunCases(qoci_dialect::kPlsqlPendingCases);
  RunCases(qoci_dialect::kPlsqlPendingEndCases);
  RunBlockCases(qoci_dialect::kPlsqlPendingEndBlockCases);
  RunCases(qoci_dialect::kPlsqlPendingEndCommittedCases);
  RunCases(qoci_dialect::kPlsqlPendingEndCleanUpCases);
}

// Stored procedures of their own transaction called from blocks: their work and the caller's
// kept apart (the set's session commits only when told).
TEST_F(OracleDialect, AutonomousProceduresKeepTheirOwnWork) {
  RunCases(qoci_dialect::kAutonomousCases);
  RunBlockCases(qoci_dialect::kAutonomousBlockCases);
  RunCases(qoci_dialect::kAutonomousOutBindEndCases);
  RunCases(qoci_dialect::kAutonomousEndCases);
}

TEST_F(OracleDialect, OptionalFiltersTakeValuesAndNull) {
  RunBindCases(qoci_dialect::kBindCases);
}

// A cursor open across a COMMIT reads on after it wherever its OPEN and CLOSE stand, a cursor
// variable's too, inside statements that handlers guard as well (the set's session commits
// only when told).
TEST_F(OracleDialect, CursorsReadOnAcrossCommit) {
  RunCases(qoci_dialect::kHeldCursorCases);
}

// A block inside pending work whose first COMMIT or ROLLBACK stands inside an IF, a loop or an
// inner block runs once (the set's session commits only when told).
TEST_F(OracleDialect, BlockEndingInsideLoopsRunsOnce) {
  RunCases(qoci_dialect::kNestedCommitCases);
  RunCases(qoci_dialect::kNestedCommitOutBindCases);
  RunBlockCases(qoci_dialect::kNestedCommitBlockCases);
  RunCases(qoci_dialect::kNestedCommitOutBindEndCases);
  RunCases(qoci_dialect::kNestedCommitEndCases);
}

// Parameters against columns of each type, CHAR beside a text parameter, the session's NLS
// settings read back, numbers past NUMBER's range from functions and statements cut short.
TEST_F(OracleDialect, BoundValuesAndNlsAreOracles) {
  ASSERT_EQ(qoci_dialect::MakeDialectTables(*Server(), "orcl", qoci_dialect::kNlsTablesSql), "");
  qoci_dialect::RunNlsCases([&](const auto& cases) { RunCases(cases); },
                            [&](const auto& cases) { RunBindCases(cases); });
}

// Nesting of any depth is refused at once with the reason, never a crash; a depth people write
// runs.
TEST_F(OracleDialect, DeepNestingIsRefused) {
  for (const int depth : {100000, 200}) {
    SCOPED_TRACE(depth);
    TOracleQuery q;
    q.SetSession(session_.get());
    q.SQL().SetText(QString::fromStdString(qoci_dialect::DeeplyNestedQuery(depth)));
    QString rows, error;
    try {
      rows = RowsOf(q);
    } catch (const Exception& e) {
      error = e.Message();
    }
    if (depth > 1000) {
      EXPECT_TRUE(error.contains(QString::fromUtf8(qoci_dialect::kTooDeep))) << error.toStdString();
    } else {
      EXPECT_EQ(error.toStdString(), "");
      EXPECT_EQ(rows.toStdString(), "1");
    }
  }
}

// A variable's text goes into a CLOB column and is found by LIKE with a variable.
TEST_F(OracleDialect, ClobTakesBoundText) {
  TOracleQuery q;
  q.SetSession(session_.get());
  q.SQL().SetText("insert into dl_doc values (:id, :note)");
  q.DeclareVariable("id", 3);
  q.DeclareVariable("note", 5);
  q.SetVariable("id", 8);
  q.SetVariable("note", QStringLiteral("Счёт № 8"));
  q.Execute();
  TOracleQuery read;
  read.SetSession(session_.get());
  read.SQL().SetText("select id, to_char(note) from dl_doc where note like :p");
  read.DeclareVariable("p", 5);
  read.SetVariable("p", QStringLiteral("%№ 8"));
  EXPECT_EQ(RowsOf(read).toStdString(), "8|Счёт № 8");
}

// INSERT ALL and INSERT FIRST count the rows of every INTO together, as the author's script
// reports them.
TEST_F(OracleDialect, MultiTableInsertCountsEveryRow) {
  TOracleQuery q;
  q.SetSession(session_.get());
  q.SQL().SetText("create table ds_log (id number, txt varchar2(20))");
  q.Execute();
  q.SQL().SetText(
      "insert all into ds_log (id, txt) values (empno, ename) into ds_log values (empno, 'x') "
      "into ds_log (id) values (deptno) select empno, ename, deptno from dl_emp where deptno = 10");
  q.Execute();
  EXPECT_EQ(q.RowsProcessed(), 6);
  q.SQL().SetText(
      "insert first when sal > 2500 then into ds_log (id) values (empno) "
      "else into ds_log (id, txt) values (empno, 'low') select empno, sal from dl_emp "
      "where deptno = 30");
  q.Execute();
  EXPECT_EQ(q.RowsProcessed(), 3);
  q.SQL().SetText("select count(*) from ds_log");
  EXPECT_EQ(RowsOf(q).toStdString(), "9");
}

// RETURNING aggregates INTO a variable counts the rows changed, not the one row of aggregates.
TEST_F(OracleDialect, ReturningAggregatesCountTheRowsChanged) {
  TOracleQuery q;
  q.SetSession(session_.get());
  q.SQL().SetText("update dl_emp set sal = sal + 1 where deptno = 30 returning sum(sal) into :s");
  q.DeclareVariable("s", 5);
  q.Execute();
  EXPECT_EQ(q.RowsProcessed(), 3);
  EXPECT_EQ(q.GetVariable("s").AsString().toStdString(), "5403");
}

// A number given to a text variable arrives as its text in the program's notation, an exact
// decimal as a float does: the text holds the report's comma, which the server does not take
// for a number under its territory's numeric characters. It refuses the text by name; it never
// reads it as another number (3,5 is not 35).
TEST_F(OracleDialect, NumbersInTextVariablesArriveAsTheirTextAndAreNeverMisread) {
  Run("create table dl_amounts (id number(5), amount number(12,4))");
  Run("insert into dl_amounts values (1, 3.5)");
  Run("insert into dl_amounts values (2, 35)");
  TBcd decimal;
  ASSERT_EQ(TryTextToBcd(u"3.5", decimal), TBcdParse::Ok);
  for (const Variant& value : {Variant(3.5), Variant(decimal)}) {
    SCOPED_TRACE(value.VarType());
    TOracleQuery q;
    q.SetSession(session_.get());
    q.DeclareVariable("v", 5);
    q.SetVariable("v", value);
    q.SQL().SetText("select :v from dual");
    EXPECT_EQ(RowsOf(q).toStdString(), "3,5");
    q.SQL().SetText("select id from dl_amounts where amount = :v");
    q.DeclareVariable("v", 5);
    q.SetVariable("v", value);
    EXPECT_THROW_MESSAGE(RowsOf(q), "ORA-01722: invalid number");
  }
}

}  // namespace
}  // namespace quarnel::oradirect::test
