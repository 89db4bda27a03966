// The Oracle SQL of report queries through the call-interface set's query, on tables made by
// psql: each case gives Oracle's rows or its refusal.
#include <gtest/gtest.h>

#include <span>

#include "oracle_oci/tests/query/query_support.h"
#include "platform/tests/oci_sql/account_cases.h"
#include "platform/tests/oci_sql/autonomous_cases.h"
#include "platform/tests/oci_sql/construct_cases.h"
#include "platform/tests/oci_sql/clob_raw_cases.h"
#include "platform/tests/oci_sql/collection_cases.h"
#include "platform/tests/oci_sql/limit_cases.h"
#include "platform/tests/oci_sql/conversion_cases.h"
#include "platform/tests/oci_sql/dialect_cases.h"
#include "platform/tests/oci_sql/error_code_cases.h"
#include "platform/tests/oci_sql/field_cases.h"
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

namespace quarnel::oci::test {
namespace {

class OracleDialect : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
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
    // As the blocks below: '%' of SQL%ROWCOUNT or t%ROWTYPE is PL/SQL's, not a macro's start.
    auto q = MakeQuery(QString());
    q->DataFormat().SetSQLMacroChar(u'~');
    q->SQL().SetText(QString::fromUtf8(c.sql));
    if (c.rows == nullptr && c.error == nullptr) {
      EXPECT_EQ(ErrorOf([&] { q->ExecSQL(); }), QString());
    } else if (c.error == nullptr) {
      QString rows;
      const QString error = ErrorOf([&] { rows = RowsOf(*q); });
      EXPECT_EQ(error, QString());
      EXPECT_EQ(rows, QString::fromUtf8(c.rows));
    } else {
      // A query is opened; a statement that gives no rows is run.
      const QString first = QString::fromUtf8(c.sql).section(u' ', 0, 0).toUpper();
      const QString error = ErrorOf([&] {
        if (first == u"SELECT" || first == u"WITH")
          q->Open();
        else
          q->ExecSQL();
      });
      EXPECT_TRUE(error.contains(QString::fromUtf8(c.error), Qt::CaseInsensitive)) << error.toStdString();
    }
  }
}

void OracleDialect::RunBlockCases(std::span<const qoci_dialect::BlockCase> cases) {
  for (const qoci_dialect::BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    // '%' of c%NOTFOUND is PL/SQL's here, not the start of one of the set's macros.
    auto q = MakeQuery(QString());
    q->DataFormat().SetSQLMacroChar(u'~');
    q->SQL().SetText(QString::fromUtf8(c.sql));
    TOciParam* r = q->ParamByName(QStringLiteral("R"));
    r->SetDataType(ftString);
    r->SetOParamType(odOut);
    EXPECT_EQ(ErrorOf([&] { q->ExecSQL(); }), QString());
    EXPECT_EQ(r->AsString(), QString::fromUtf8(c.r));
  }
}

void OracleDialect::RunBindCases(std::span<const qoci_dialect::BindCase> cases) {
  for (const qoci_dialect::BindCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto q = MakeQuery(QString::fromUtf8(c.sql));
    TOciParam* p = q->ParamByName(QString::fromLatin1(c.variable));
    p->SetDataType(c.type == 'n'   ? ftInteger
                   : c.type == 'f' ? ftFloat
                   : c.type == 'd' ? ftDateTime
                   : c.type == 'c' ? ftFixedChar
                                   : ftString);
    p->SetValue(qoci_dialect::BindValue(c));
    QString rows;
    // A case without rows is a statement.
    EXPECT_EQ(ErrorOf([&] {
                if (c.rows == nullptr)
                  q->ExecSQL();
                else
                  rows = RowsOf(*q);
              }),
              QString());
    EXPECT_EQ(rows, QString::fromUtf8(c.rows == nullptr ? "" : c.rows));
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

// Functions, conversions and error numbers as Oracle's; then the handlers and bound texts
// over the tables those cases made.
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

// Intervals by their precision, ROWID columns, texts read as dates and the
// functions of dates, timestamps and zones.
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
  // Work left pending before a block, as a database that commits only when told leaves it.
  db->SetAutoCommit(false);
  RunCases(qoci_dialect::kPlsqlPendingCases);
  RunCases(qoci_dialect::kPlsqlPendingEndCases);
  RunBlockCases(qoci_dialect::kPlsqlPendingEndBlockCases);
  RunCases(qoci_dialect::kPlsqlPendingEndCommittedCases);
  RunCases(qoci_dialect::kPlsqlPendingEndCleanUpCases);
  db->SetAutoCommit(true);
}

// Parameters against columns of each type, CHAR beside a text parameter, the session's NLS
// settings read back, numbers past NUMBER's range from functions and statements cut short.
TEST_F(OracleDialect, BoundValuesAndNlsAreOracles) {
  ASSERT_EQ(qoci_dialect::MakeDialectTables(*Server(), "orcl", qoci_dialect::kNlsTablesSql), "");
  qoci_dialect::RunNlsCases([&](const auto& cases) { RunCases(cases); },
                            [&](const auto& cases) { RunBindCases(cases); });
}

TEST_F(OracleDialect, OptionalFiltersTakeValuesAndNull) {
  RunBindCases(qoci_dialect::kBindCases);
}

// A cursor open across a COMMIT reads on after it wherever its OPEN and CLOSE stand, a cursor
// variable's too, inside statements that handlers guard as well.
TEST_F(OracleDialect, CursorsReadOnAcrossCommit) {
  db->SetAutoCommit(false);
  RunCases(qoci_dialect::kHeldCursorCases);
  db->SetAutoCommit(true);
}

// A block inside pending work whose first COMMIT or ROLLBACK stands inside an IF, a loop or an
// inner block runs once.
TEST_F(OracleDialect, BlockEndingInsideLoopsRunsOnce) {
  db->SetAutoCommit(false);
  RunCases(qoci_dialect::kNestedCommitCases);
  RunCases(qoci_dialect::kNestedCommitOutBindCases);
  RunBlockCases(qoci_dialect::kNestedCommitBlockCases);
  RunCases(qoci_dialect::kNestedCommitOutBindEndCases);
  RunCases(qoci_dialect::kNestedCommitEndCases);
  db->SetAutoCommit(true);
}

// Stored procedures of their own transaction called from blocks: their work and the caller's
// kept apart.
TEST_F(OracleDialect, AutonomousProceduresKeepTheirOwnWork) {
  db->SetAutoCommit(false);
  RunCases(qoci_dialect::kAutonomousCases);
  RunBlockCases(qoci_dialect::kAutonomousBlockCases);
  RunCases(qoci_dialect::kAutonomousOutBindEndCases);
  RunCases(qoci_dialect::kAutonomousEndCases);
  db->SetAutoCommit(true);
}

// Nesting of any depth is refused at once with the reason, never a crash; a depth people write
// runs.
TEST_F(OracleDialect, DeepNestingIsRefused) {
  auto deep = MakeQuery(QString::fromStdString(qoci_dialect::DeeplyNestedQuery(100000)));
  EXPECT_TRUE(ErrorOf([&] { deep->Open(); }).contains(QString::fromUtf8(qoci_dialect::kTooDeep)));
  auto usual = MakeQuery(QString::fromStdString(qoci_dialect::DeeplyNestedQuery(200)));
  EXPECT_EQ(RowsOf(*usual), QStringLiteral("1"));
}

// The fields a report's field list shows: their names, kinds (S text, N number, D date and
// time, C CLOB) and texts.
TEST_F(OracleDialect, FieldsAreOracles) {
  for (const qoci_dialect::FieldCase& c : qoci_dialect::kFieldCases) {
    SCOPED_TRACE(c.name);
    auto q = MakeQuery(QString::fromUtf8(c.sql));
    if (c.fields == nullptr) {
      EXPECT_EQ(ErrorOf([&] { q->ExecSQL(); }), QString());
      continue;
    }
    QString rows;
    EXPECT_EQ(ErrorOf([&] { rows = RowsOf(*q); }), QString());
    QStringList names;
    QString kinds;
    for (int i = 0; i < q->FieldCount(); ++i) {
      TField& f = *q->Fields()[i];
      names << f.FieldName();
      switch (f.DataType()) {
        case ftString:
        case ftFixedChar:
        case ftMemo:
          kinds += u'S';
          break;
        case ftSmallint:
        case ftInteger:
        case ftFloat:
        case ftBCD:
          kinds += u'N';
          break;
        case ftDateTime:
          kinds += u'D';
          break;
        case ftOraClob:
          kinds += u'C';
          break;
        default:
          kinds += u'?';
      }
    }
    EXPECT_EQ(names.join(u'|'), QString::fromUtf8(c.fields));
    EXPECT_EQ(kinds, QString::fromUtf8(c.kinds));
    EXPECT_EQ(rows, QString::fromUtf8(c.rows));
  }
}

// A parameter's text goes into a CLOB column and is found by LIKE with a parameter.
TEST_F(OracleDialect, ClobTakesBoundText) {
  auto insert = MakeQuery(QStringLiteral("insert into dl_doc (id, note) values (:id, :note)"));
  insert->ParamByName(QStringLiteral("ID"))->SetValue(Variant(7));
  insert->ParamByName(QStringLiteral("NOTE"))->SetValue(Variant(QStringLiteral("Счёт № 7")));
  insert->ExecSQL();
  auto update = MakeQuery(QStringLiteral("update dl_doc set note = :note || ' оплачен' where id = 7"));
  update->ParamByName(QStringLiteral("NOTE"))->SetValue(Variant(QStringLiteral("Счёт № 7")));
  update->ExecSQL();
  auto read = MakeQuery(QStringLiteral("select id, to_char(note) from dl_doc where note like :p"));
  read->ParamByName(QStringLiteral("P"))->SetValue(Variant(QStringLiteral("%оплачен")));
  EXPECT_EQ(RowsOf(*read), QStringLiteral("7|Счёт № 7 оплачен"));
}

// One prepared query follows the session's sort from one opening to the next: RUSSIAN's
// alphabet after ALTER SESSION, the code points again after NLS_SORT = BINARY.
TEST_F(OracleDialect, PreparedQueryFollowsTheSessionsSort) {
  auto read = MakeQuery(QStringLiteral(
      "select w from (select 'Яблоко' w from dual union all select 'арбуз' from dual "
      "union all select 'apple' from dual) order by w"));
  const QString binary = QStringLiteral("apple\nЯблоко\nарбуз");
  EXPECT_EQ(RowsOf(*read), binary);
  read->Close();
  MakeQuery(QStringLiteral("alter session set nls_sort = russian"))->ExecSQL();
  EXPECT_EQ(RowsOf(*read), QStringLiteral("apple\nарбуз\nЯблоко"));
  read->Close();
  MakeQuery(QStringLiteral("alter session set nls_sort = binary"))->ExecSQL();
  EXPECT_EQ(RowsOf(*read), binary);
}

}  // namespace
}  // namespace quarnel::oci::test
