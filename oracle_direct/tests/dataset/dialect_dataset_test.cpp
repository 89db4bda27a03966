// The Oracle SQL of report queries through the direct set's data set, opened as a report opens
// it: the SQL set, the fields described, then opened read-only and read to the end, each field
// as the report takes it. Every query gives the rows the query path gives; statements that
// change tables run through a query, in the cases' order. The data set cuts trailing blanks
// from texts while the session's TrimStringFields is on (its default, which reports keep): a
// report then shows a CHAR's value without its padding, and with the preference off it shows
// the padding as the query does.
#include <gtest/gtest.h>

#include <span>

#include "oracle_direct/dataset.h"
#include "oracle_direct/tests/session/direct_fixture.h"
#include "platform/tests/oci_sql/account_cases.h"
#include "platform/tests/oci_sql/autonomous_cases.h"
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
#include "platform/tests/oci_sql/construct_cases.h"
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

using Rows = std::vector<QStringList>;

// The rows as the cases write them: one line per row, the columns joined by "|".
QString Joined(const Rows& rows) {
  QStringList lines;
  for (const QStringList& columns : rows) lines << columns.join(u'|');
  return lines.join(u'\n');
}

// The case's rows as the data set shows them with trimming: each column of the written rows,
// found by the texts the data set gave (a text may hold a "|"), loses its trailing blanks.
// Where the written rows do not hold the given texts they are returned as written, so that the
// comparison shows the difference.
QString Trimmed(const QString& expected, const Rows& rows) {
  QString result;
  qsizetype at = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (r > 0) {
      if (at >= expected.size() || expected[at] != u'\n') return expected;
      result += u'\n';
      ++at;
    }
    for (qsizetype c = 0; c < rows[r].size(); ++c) {
      if (c > 0) {
        if (at >= expected.size() || expected[at] != u'|') return expected;
        result += u'|';
        ++at;
      }
      const QString& text = rows[r][c];
      if (expected.mid(at, text.size()) != text) return expected;
      result += text;
      at += text.size();
      while (at < expected.size() && expected[at] == u' ') ++at;
    }
  }
  return at == expected.size() ? result : expected;
}

// A field's text as a report prints it: its Variant value as text, binary data as nothing. A
// NULL is nothing here, as the cases write it (a report's memo has its own rule for a NULL
// number).
QString ReportText(TField& field) {
  if (field.IsNull()) return QString();
  switch (field.DataType()) {
    case ftBlob:
    case ftOraBlob:
      return QString();
    default:
      return field.Value().AsString();
  }
}

// The kind of a field as a report formats it: S text (string or memo), N number, D date and
// time, C CLOB.
char KindOf(TFieldType type) {
  switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
      return 'S';
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftLargeint:
      return 'N';
    case ftDate:
    case ftTime:
    case ftDateTime:
      return 'D';
    case ftOraClob:
      return 'C';
    default:
      return '?';
  }
}

class OracleDataSetDialect : public LoggedOnTest {
 protected:
  void SetUp() override {
    LoggedOnTest::SetUp();
    if (IsSkipped()) return;
    MakeTables();
  }
  // Every test starts from the tables as made, whatever the one before changed in them.
  static void MakeTables() {
    ASSERT_EQ(qoci_dialect::MakeDialectTables(
                  *Server(), "orcl",
                  {qoci_dialect::kDialectTablesSql, qoci_dialect::kValueRuleTablesSql,
                   qoci_dialect::kSemanticsTablesSql, qoci_dialect::kFunctionVariantTablesSql,
                   qoci_dialect::kErrorCodeTablesSql, qoci_dialect::kConstructTablesSql,
                   qoci_dialect::kFunctionTablesSql}),
              "");
  }

  // The rows of the data set over sql, as the cases write them; a variable, when given, is
  // declared with its type and value before opening.
  Rows RowsOf(const QString& sql, const std::function<void(TOracleDataSet&)>& variables = {}) {
    TOracleDataSet ds;
    ds.SetSession(session_.get());
    ds.SetReadOnly(true);
    ds.SQL().SetText(sql);
    if (variables) variables(ds);
    // The designer lists the fields of the closed query before a report opens it.
    ds.FieldDefs().Update();
    ds.Open();
    Rows rows;
    for (ds.First(); !ds.Eof(); ds.Next()) {
      QStringList& columns = rows.emplace_back();
      for (int c = 0; c < ds.FieldCount(); ++c) columns << ReportText(*ds.Fields()[c]);
    }
    return rows;
  }

  void RunCases(std::span<const qoci_dialect::DialectCase> cases) {
    const bool trimmed = session_->Preferences().TrimStringFields();
    for (const qoci_dialect::DialectCase& c : cases) {
      SCOPED_TRACE(c.name);
      const QString sql = QString::fromUtf8(c.sql);
      Rows rows;
      QString error;
      try {
        if (c.rows == nullptr && c.error == nullptr) {
          TOracleQuery q;
          q.SetSession(session_.get());
          q.SQL().SetText(sql);
          q.Execute();
        } else {
          rows = RowsOf(sql);
        }
      } catch (const Exception& e) {
        error = e.Message();
      }
      if (c.error == nullptr) {
        EXPECT_EQ(error.toStdString(), "");
        const QString expected = QString::fromUtf8(c.rows == nullptr ? "" : c.rows);
        EXPECT_EQ(Joined(rows).toStdString(),
                  (trimmed ? Trimmed(expected, rows) : expected).toStdString());
      } else {
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error), Qt::CaseInsensitive))
            << error.toStdString();
      }
    }
  }

  // Bound values: the queries through the data set, the statements as its edits run them.
  void RunBindCases(std::span<const qoci_dialect::BindCase> cases) {
    for (const qoci_dialect::BindCase& c : cases) {
      SCOPED_TRACE(c.name);
      const QString name = QString::fromLatin1(c.variable);
      const int type = c.type == 'n'   ? 3
                       : c.type == 'f' ? 4
                       : c.type == 'd' ? 12
                       : c.type == 'c' ? 97
                                       : 5;
      Rows rows;
      QString error;
      try {
        if (c.rows == nullptr) {
          TOracleQuery q;
          q.SetSession(session_.get());
          q.SQL().SetText(QString::fromUtf8(c.sql));
          q.DeclareVariable(name, type);
          q.SetVariable(name, qoci_dialect::BindValue(c));
          q.Execute();
        } else {
          rows = RowsOf(QString::fromUtf8(c.sql), [&](TOracleDataSet& ds) {
            ds.DeclareVariable(name, type);
            ds.SetVariable(name, qoci_dialect::BindValue(c));
          });
        }
      } catch (const Exception& e) {
        error = e.Message();
      }
      EXPECT_EQ(error.toStdString(), "");
      EXPECT_EQ(Joined(rows).toStdString(), c.rows == nullptr ? "" : c.rows);
    }
  }
};

TEST_F(OracleDataSetDialect, QueriesGiveTheQueryPathsRows) {
  RunCases(qoci_dialect::kDialectCases);
}

// Functions, conversions and error numbers through the data set as well.
TEST_F(OracleDataSetDialect, FunctionVariantsAreOracles) {
  RunCases(qoci_dialect::kFunctionVariantCases);
}

// Yet more variants: arguments a built-in does not take and numbers beyond Oracle's range
// made inside a statement are refused with Oracle's errors.
TEST_F(OracleDataSetDialect, FurtherFunctionsAreOracles) {
  RunCases(qoci_dialect::kFunctionFurtherCases);
}

// Numbers past forty digits, the IEEE special values, overflow inside aggregates, letter case of
// the sorts, the spread of few rows, fractions of seconds, every number format element, MEDIAN,
// DBMS_LOB and bytes of Cyrillic, BITAND and the NLS argument of the conversions.
TEST_F(OracleDataSetDialect, FunctionsAndFormatsAreOracles) {
  ASSERT_EQ(qoci_dialect::MakeDialectTables(*Server(), "orcl",
                                            qoci_dialect::kFunctionFormatTablesSql),
            "");
  RunCases(qoci_dialect::kFunctionFormatCases);
}

// The manual's own examples of the functions: text functions from either end and of NULL,
// regular expressions with every match parameter, codes and dumps, mixed types, every date
// element written and read, checked conversions with their defaults, aggregates.
TEST_F(OracleDataSetDialect, FunctionExamplesAreOracles) {
  RunCases(qoci_dialect::kFunctionExampleCases);
}

// A time field of a DATE, a number beyond Oracle's range and a function of no known name are
// refused with Oracle's own errors.
TEST_F(OracleDataSetDialect, ErrorsAreOracles) {
  RunCases(qoci_dialect::kErrorCodeCases);
}

// Misspelt statements, broken constraints, missing or doubled schema objects and views that
// cannot take a change are refused with Oracle's numbers and words, as are the errors of blocks.
TEST_F(OracleDataSetDialect, StatementErrorsAreOracles) {
  RunCases(qoci_dialect::kStatementErrorCases);
  RunCases(qoci_dialect::kBlockErrorCases);
}

// Routines made and blocks run through the data set's session: their errors are Oracle's, a
// report's query calls them, and a block's dynamic SQL of a known text is translated.
TEST_F(OracleDataSetDialect, PlsqlCorpusIsOracles) {
  RunCases(qoci_dialect::kPlsqlUnitCases);
  RunCases(qoci_dialect::kPlsqlCorpusUnitCases);
  RunCases(qoci_dialect::kPlsqlCorpusErrorCases);
  RunCases(qoci_dialect::kStatementGuardErrorCases);
  RunCases(qoci_dialect::kPlsqlCorpusStatementCases);
}

// Blocks and stored units with subprograms of their own, through the data set's session: a
// report's query calls such a function, and their errors are Oracle's.
TEST_F(OracleDataSetDialect, NestedSubprogramsAreOracles) {
  RunCases(qoci_dialect::kNestedSubprogramErrorCases);
  RunCases(qoci_dialect::kNestedUnitCases);
}

// COMMIT or ROLLBACK before a block's end and run-time errors of its collections and numbers,
// through the data set's session.
TEST_F(OracleDataSetDialect, PlsqlRunTimeIsOracles) {
  ASSERT_EQ(qoci_dialect::MakeDialectTables(*Server(), "orcl", qoci_dialect::kPlsqlTablesSql), "");
  RunCases(qoci_dialect::kPlsqlRuntimeUnitCases);
  RunCases(qoci_dialect::kPlsqlTransactionCases);
  RunCases(qoci_dialect::kPlsqlRuntimeErrorCases);
  // The set's session commits only when told.
  RunCases(qoci_dialect::kPlsqlPendingCases);
  RunCases(qoci_dialect::kPlsqlPendingEndCases);
  RunCases(qoci_dialect::kPlsqlPendingEndCleanUpCases);
}

// A cursor open across a COMMIT reads on after it wherever its OPEN and CLOSE stand, through the
// data set's session.
TEST_F(OracleDataSetDialect, CursorsReadOnAcrossCommit) {
  ASSERT_EQ(qoci_dialect::MakeDialectTables(*Server(), "orcl", qoci_dialect::kPlsqlTablesSql), "");
  RunCases(qoci_dialect::kHeldCursorCases);
}

// A block inside pending work whose first COMMIT or ROLLBACK stands inside an IF, a loop or an
// inner block runs once, through the data set's session.
TEST_F(OracleDataSetDialect, BlockEndingInsideLoopsRunsOnce) {
  ASSERT_EQ(qoci_dialect::MakeDialectTables(*Server(), "orcl", qoci_dialect::kPlsqlTablesSql), "");
  RunCases(qoci_dialect::kNestedCommitCases);
  RunCases(qoci_dialect::kNestedCommitEndCases);
}

// Stored procedures of their own transaction called from blocks, through the data set's
// session: their work and the caller's kept apart.
TEST_F(OracleDataSetDialect, AutonomousProceduresKeepTheirOwnWork) {
  ASSERT_EQ(qoci_dialect::MakeDialectTables(*Server(), "orcl", qoci_dialect::kPlsqlTablesSql), "");
  RunCases(qoci_dialect::kAutonomousCases);
  RunCases(qoci_dialect::kAutonomousEndCases);
}

// ALTER TABLE … MODIFY and the mistakes of report authors, with Oracle's numbers.
TEST_F(OracleDataSetDialect, ColumnChangesAndAuthorErrorsAreOracles) {
  RunCases(qoci_dialect::kColumnChangeCases);
  RunCases(qoci_dialect::kAuthorErrorCases);
}

// More mistakes of authors, and the errors of blocks, stacks, packages and transactions, as a
// report's data set opens them.
TEST_F(OracleDataSetDialect, MoreAuthorErrorsAreOracles) {
  RunCases(qoci_dialect::kMoreAuthorErrorCases);
}

TEST_F(OracleDataSetDialect, ErrorStacksAreOracles) {
  RunCases(qoci_dialect::kErrorStackCases);
  RunCases(qoci_dialect::kExceptionErrorCases);
}

TEST_F(OracleDataSetDialect, PackagesAndTransactionsAreOracles) {
  ASSERT_EQ(qoci_dialect::MakeDialectTables(*Server(), "orcl", qoci_dialect::kPlsqlTablesSql), "");
  RunCases(qoci_dialect::kPlsqlUnitCases);
  RunCases(qoci_dialect::kPlsqlErrorCases);
  RunCases(qoci_dialect::kPackageCases);
  RunCases(qoci_dialect::kOutFunctionCases);
  RunCases(qoci_dialect::kPackageErrorCases);
  RunCases(qoci_dialect::kPlsqlTruncatedCases);
  RunCases(qoci_dialect::kStatementUnitCases);
  RunCases(qoci_dialect::kStatementAtomicityErrorCases);
  RunCases(qoci_dialect::kPackageCursorCases);
  RunCases(qoci_dialect::kTransactionEndCases);
}

TEST_F(OracleDataSetDialect, AccountStatementsAreOracles) { RunCases(qoci_dialect::kAccountCases); }

TEST_F(OracleDataSetDialect, ValuesFollowOraclesRules) {
  RunCases(qoci_dialect::kValueRuleCases);
  RunCases(qoci_dialect::kValueTypeCases);
  RunBindCases(qoci_dialect::kValueTypeBindCases);
}

// Expressions keep Oracle's types as the columns they are worked out of.
TEST_F(OracleDataSetDialect, ExpressionsKeepOraclesTypes) {
  ASSERT_EQ(qoci_dialect::MakeDialectTables(*Server(), "orcl",
                                            qoci_dialect::kValueExpressionTablesSql),
            "");
  RunCases(qoci_dialect::kValueExpressionCases);
}

TEST_F(OracleDataSetDialect, MeaningIsOracles) { RunCases(qoci_dialect::kSemanticsCases); }

// The session's NLS settings, intervals, CHAR padding, letter case and implicit conversions.
TEST_F(OracleDataSetDialect, SessionValuesAreOracles) {
  ASSERT_EQ(qoci_dialect::MakeDialectTables(*Server(), "orcl", qoci_dialect::kSessionValueTablesSql),
            "");
  RunCases(qoci_dialect::kSessionValueCases);
}

// Implicit conversions of text, numbers and dates, CHAR padding, intervals, the session's
// language and its sort, and names with # inside.
TEST_F(OracleDataSetDialect, ConversionsAreOracles) {
  ASSERT_EQ(qoci_dialect::MakeDialectTables(*Server(), "orcl", qoci_dialect::kConversionTablesSql),
            "");
  RunCases(qoci_dialect::kConversionCases);
}

// Parameters against columns of each type, CHAR beside a text parameter, the session's NLS
// settings read back, numbers past NUMBER's range from functions and statements cut short.
TEST_F(OracleDataSetDialect, BoundValuesAndNlsAreOracles) {
  ASSERT_EQ(qoci_dialect::MakeDialectTables(*Server(), "orcl", qoci_dialect::kNlsTablesSql), "");
  qoci_dialect::RunNlsCases([&](const auto& cases) { RunCases(cases); },
                            [&](const auto& cases) { RunBindCases(cases); });
}

// TIMESTAMP WITH TIME ZONE keeps its own zone; the session's zone is Oracle's.
// Bound texts: the queries through the data set, the statements as its edits run them.
TEST_F(OracleDataSetDialect, ZonesAreOracles) {
  RunCases(qoci_dialect::kZoneCases);
  RunBindCases(qoci_dialect::kZoneBindCases);
  RunCases(qoci_dialect::kZoneCleanupCases);
}

// Joins, pivots, recursive queries, KEEP, windows, multi-table DML, limits and hierarchies as a
// report's data set opens them.
TEST_F(OracleDataSetDialect, QueryConstructsAreOracles) {
  RunCases(qoci_dialect::kMoreConstructCases);
}

// Joins, PIVOT, recursive WITH, multi-table DML, APPLY and quantified comparisons as a
// report's data set opens them.
TEST_F(OracleDataSetDialect, FirstQueryConstructsAreOracles) {
  RunCases(qoci_dialect::kConstructCases);
}

// Built-ins, letter case of every alphabet, NLS arguments and texts bound where numbers go.
TEST_F(OracleDataSetDialect, FunctionsAreOracles) {
  RunCases(qoci_dialect::kFunctionCases);
  RunBindCases(qoci_dialect::kFunctionBindCases);
}

// Hierarchies over inline views, ROWNUM before a sort, GROUP_ID in HAVING, DML of inline views
// and the other query forms as a report's data set opens them.
TEST_F(OracleDataSetDialect, QueryFormsAreOracles) { RunCases(qoci_dialect::kQueryFormCases); }

// Intervals by their precision, ROWID columns, texts read as dates and the functions of
// dates, timestamps and zones as a report's data set opens them.
TEST_F(OracleDataSetDialect, TimesAreOracles) { RunCases(qoci_dialect::kTimeCases); }

// Global temporary tables and sequences as an exported schema makes them.
TEST_F(OracleDataSetDialect, SchemaObjectsAreOracles) { RunCases(qoci_dialect::kSchemaObjectCases); }

// Regular expressions over a CLOB, UTL_RAW and CAST to BINARY_DOUBLE.
TEST_F(OracleDataSetDialect, ClobRegexpsAndRawsAreOracles) { RunCases(qoci_dialect::kClobRawCases); }

// Dates with fractions, currencies at a format's end and the limits Oracle puts on values.
TEST_F(OracleDataSetDialect, LimitsAreOracles) {
  ASSERT_EQ(qoci_dialect::MakeDialectTables(*Server(), "orcl", qoci_dialect::kLimitTablesSql), "");
  RunCases(qoci_dialect::kLimitCases);
}

// Collections of the schema's and a package's types: gaps, TABLE() of them, MULTISET
// INTERSECT and EXCEPT, a VARRAY's limit and the errors of a collection.
TEST_F(OracleDataSetDialect, CollectionsAreOracles) { RunCases(qoci_dialect::kCollectionCases); }

// The fields a report's field list shows: their names, kinds and texts.
TEST_F(OracleDataSetDialect, FieldsAreOracles) {
  for (const qoci_dialect::FieldCase& c : qoci_dialect::kFieldCases) {
    SCOPED_TRACE(c.name);
    QStringList names;
    QString kinds, error;
    Rows rows;
    try {
      if (c.fields == nullptr) {
        Run(QString::fromUtf8(c.sql));
        continue;
      }
      TOracleDataSet ds;
      ds.SetSession(session_.get());
      ds.SetReadOnly(true);
      ds.SQL().SetText(QString::fromUtf8(c.sql));
      ds.Open();
      for (int i = 0; i < ds.FieldCount(); ++i) {
        names << ds.Fields()[i]->FieldName();
        kinds += QChar::fromLatin1(KindOf(ds.Fields()[i]->DataType()));
      }
      for (ds.First(); !ds.Eof(); ds.Next()) {
        QStringList& columns = rows.emplace_back();
        for (int i = 0; i < ds.FieldCount(); ++i) columns << ReportText(*ds.Fields()[i]);
      }
      // The query's own fields carry the same names, without the numbers the data set adds.
      TOracleQuery q;
      q.SetSession(session_.get());
      q.SQL().SetText(QString::fromUtf8(c.sql));
      q.Execute();
      QStringList plain;
      for (int i = 0; i < q.FieldCount(); ++i) plain << q.FieldName(i);
      QStringList expected = QString::fromUtf8(c.fields).split(u'|');
      for (QString& name : expected)
        if (name.contains(u'_') && plain.count(name.section(u'_', 0, -2)) > 1)
          name = name.section(u'_', 0, -2);
      EXPECT_EQ(plain.join(u'|').toStdString(), expected.join(u'|').toStdString());
    } catch (const Exception& e) {
      error = e.Message();
    }
    EXPECT_EQ(error.toStdString(), "");
    if (c.fields == nullptr) continue;
    EXPECT_EQ(names.join(u'|').toStdString(), c.fields);
    EXPECT_EQ(kinds.toStdString(), c.kinds);
    EXPECT_EQ(Joined(rows).toStdString(), c.rows);
  }
}

// A query block without FROM, hierarchies over a join's *, ROWNUM in a branch of a set
// operator, CHAR beside VARCHAR2 in set operators and the other variants as a report's data
// set opens them.
TEST_F(OracleDataSetDialect, QueryVariantsAreOracles) {
  ASSERT_EQ(qoci_dialect::MakeDialectTables(*Server(), "orcl", qoci_dialect::kQueryVariantTablesSql),
            "");
  RunCases(qoci_dialect::kQueryVariantCases);
}

// Changes through views of a join, ROWNUM over grouped joins of USING and NATURAL JOIN, and
// further variants of the constructs.
TEST_F(OracleDataSetDialect, FurtherQueryVariantsAreOracles) {
  ASSERT_EQ(qoci_dialect::MakeDialectTables(*Server(), "orcl", qoci_dialect::kQueryFurtherTablesSql),
            "");
  RunCases(qoci_dialect::kQueryFurtherCases);
}

TEST_F(OracleDataSetDialect, WithoutTrimmingTextsKeepTheirBlanks) {
  session_->Preferences().SetTrimStringFields(false);
  RunCases(qoci_dialect::kValueRuleCases);
  session_->Rollback();
  MakeTables();
  RunCases(qoci_dialect::kSemanticsCases);
}

TEST_F(OracleDataSetDialect, OptionalFiltersTakeValuesAndNull) {
  for (const qoci_dialect::BindCase& c : qoci_dialect::kBindCases) {
    SCOPED_TRACE(c.name);
    Rows rows;
    QString error;
    try {
      rows = RowsOf(QString::fromUtf8(c.sql), [&c](TOracleDataSet& ds) {
        const QString name = QString::fromLatin1(c.variable);
        ds.DeclareVariable(name, c.type == 'n' ? 3 : c.type == 'd' ? 12 : 5);
        ds.SetVariable(name, qoci_dialect::BindValue(c));
      });
    } catch (const Exception& e) {
      error = e.Message();
    }
    EXPECT_EQ(error.toStdString(), "");
    EXPECT_EQ(Joined(rows).toStdString(), c.rows);
  }
}

// A literal in the alternative quoting, holding a quote, a colon, a dash pair and a parenthesis,
// is one text for the data set as for the server: the rows come, and counting the query's hits
// (which splits and rebuilds its text) binds only the variable outside it.
TEST_F(OracleDataSetDialect, AlternativeQuotesStayOneLiteral) {
  const QString sql = QStringLiteral(
      "select q'[it's 10:30 -- (]' a, ename from dl_emp where deptno = :d order by ename");
  const auto variables = [](TOracleDataSet& ds) {
    ds.DeclareVariable(QStringLiteral("d"), 3);
    ds.SetVariable(QStringLiteral("d"), 10);
  };
  EXPECT_EQ(Joined(RowsOf(sql, variables)).toStdString(),
            "it's 10:30 -- (|CLARK\nit's 10:30 -- (|KING");
  TOracleDataSet ds;
  ds.SetSession(session_.get());
  ds.SQL().SetText(sql);
  variables(ds);
  ds.Open();
  EXPECT_EQ(ds.CountQueryHits(), 2);
}

// A query without a ROWID is edited through its table's primary key only where each of its rows
// is one row of that table: a join or an analytic column keeps that; rows made by DISTINCT,
// grouping, a set operator, PIVOT or a WITH clause are no table's rows and stay read-only, as
// is a query that selects from such a sub-query. Every one of them still gives its rows.
TEST_F(OracleDataSetDialect, OnlyRowsOfATableAreEditedByItsKey) {
  const struct {
    const char* sql;
    bool editable;
  } cases[] = {
      {"select empno, ename from dl_emp where deptno = 10", true},
      {"select empno, ename model from dl_emp where deptno = 10", true},
      {"select e.empno, ename, dname from dl_emp e natural join dl_dept where deptno = 10", true},
      {"select empno, rank() over (order by sal desc) r from dl_emp where deptno = 10", true},
      {"select empno, ename from dl_emp where deptno in (select distinct deptno from dl_dept)",
       true},
      {"select distinct deptno, dname from dl_dept", false},
      {"select deptno, count(*) from dl_dept group by deptno", false},
      {"select deptno from dl_dept union select deptno from dl_emp", false},
      {"select deptno from dl_dept minus select 10 from dual", false},
      {"select * from (select deptno, job, sal from dl_emp) pivot (sum(sal) for job in "
       "('CLERK' as clerk)) where deptno = 10",
       false},
      {"with d as (select deptno, count(*) n from dl_emp group by deptno) "
       "select deptno, n from d",
       false},
      {"select deptno, dname from (select distinct deptno, dname from dl_dept) v", false},
      {"select empno from (select empno, ename from dl_emp where deptno = 10) v", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    TOracleDataSet ds;
    ds.SetSession(session_.get());
    ds.SQL().SetText(QString::fromUtf8(c.sql));
    ds.Open();
    EXPECT_FALSE(ds.IsEmpty());
    EXPECT_EQ(ds.CanModify(), c.editable);
  }
}

// The ROWID of a joined table named through its alias is the query's column ROWID, as the bare
// one is: the data set takes it as the rows' identity and an edit changes that row alone.
TEST_F(OracleDataSetDialect, RowIdThroughAnAliasNamesTheJoinedRow) {
  Run("create table ds_staff (id number(5), deptno number(3), name varchar2(10))");
  Run("create table ds_depts (deptno number(3), dname varchar2(10))");
  Run("insert into ds_staff values (1, 10, 'one')");
  Run("insert into ds_staff values (2, 10, 'two')");
  Run("insert into ds_depts values (10, 'ten')");
  TOracleQuery q;
  q.SetSession(session_.get());
  q.SQL().SetText("select s.rowid, s.id, d.dname from ds_staff s natural join ds_depts d");
  q.Execute();
  ASSERT_EQ(q.FieldCount(), 3);
  EXPECT_EQ(q.FieldName(0).toStdString(), "ROWID");

  TOracleDataSet ds;
  ds.SetSession(session_.get());
  ds.SQL().SetText(
      "select s.rowid, s.id, s.name, dname from ds_staff s natural join ds_depts order by s.id");
  ds.Open();
  EXPECT_TRUE(ds.HasRowId());
  EXPECT_EQ(ds.FieldCount(), 3);
  ds.Last();
  ds.Edit();
  ds.FieldByName("NAME")->SetAsString("два");
  ds.Post();
  q.SQL().SetText("select id, name from ds_staff order by id");
  QStringList rows;
  for (q.Execute(); !q.Eof(); q.Next()) rows << q.FieldText(0) + u'|' + q.FieldText(1);
  EXPECT_EQ(rows.join(u'\n').toStdString(), "1|one\n2|два");
}

}  // namespace
}  // namespace quarnel::oradirect::test
