#pragma once
// Values bound by a report's parameters against NUMBER, VARCHAR2, CHAR and DATE columns, the
// session's NLS settings as ALTER SESSION changes them (decimal and group characters, date
// language, the territory's week and currencies, linguistic comparison, length semantics) read
// back from NLS_SESSION_PARAMETERS, numbers past NUMBER's range made by functions, and the
// errors of statements cut short. Each result is the one Oracle documents or plain arithmetic
// on the rows; settings a case changes are set back before the block ends.
#include "platform/tests/oci_sql/dialect_cases.h"

namespace qoci_dialect {

// The table of the cases, made through the set.
inline const DialectCase kNlsTableCases[] = {
    {"CreateNlsValues",
     "create table dz_vals (id number(2), n number(8,2), s varchar2(10), c char(5), d date)",
     nullptr, nullptr},
    {"FillNlsValues",
     "insert into dz_vals select 1, 12.5, '10', 'WEST', date '2024-03-05' from dual union all "
     "select 2, 800, '010', 'EAST ', date '2024-12-01' from dual union all "
     "select 3, -0.75, '7.5', 'NORTH', date '2024-03-03' from dual",
     nullptr, nullptr},
};

// A text bound as VARCHAR2 (the sets' text parameters) compares with a CHAR column without
// padding, one bound as CHAR with it; a number or date bound converts as a literal of its type.
inline const BindCase kNlsBindCases[] = {
    {"TextBindAgainstChar", "select count(*) from dz_vals where c = :p", "P", 's', "WEST", "0"},
    {"CharBindAgainstChar", "select id from dz_vals where c = :p", "P", 'c', "WEST", "1"},
    {"TextBindOfFullLengthAgainstChar", "select id from dz_vals where :p = c", "P", 's', "NORTH",
     "3"},
    {"TextBindInListAgainstChar", "select id from dz_vals where c in (:p, 'EAST')", "P", 's',
     "WEST", "2"},
    {"TextBindAgainstTrimmedChar", "select id from dz_vals where rtrim(c) = :p", "P", 's', "WEST",
     "1"},
    {"NumberBindAgainstTextColumn", "select id from dz_vals where s = :n order by id", "N", 'n',
     "10", "1\n2"},
    {"TextBindAgainstTextColumn", "select id from dz_vals where s = :p", "P", 's', "10", "1"},
    {"FractionBindAgainstTextColumn", "select id from dz_vals where s = :f", "F", 'f', "7.5", "3"},
    {"TextBindAgainstNumberColumn", "select id from dz_vals where n = :p", "P", 's', "012.50",
     "1"},
    {"TextBindInArithmetic", "select n * :p from dz_vals where id = 1", "P", 's', "2", "25"},
    {"NumberBindAsPosition", "select substr(s, :n) from dz_vals where id = 2", "N", 'n', "2",
     "10"},
    {"TextBindAgainstDateColumn", "select id from dz_vals where d = :p", "P", 's', "05-MAR-24",
     "1"},
    {"DateBindAgainstDateColumn", "select id from dz_vals where d > :d order by id", "D", 'd',
     "2024-03-04", "1\n2"},
    // a text column set to a bound value: an assignment, no comparison
    {"TextColumnSetToBind", "update dz_vals set s = :p where id = 3", "P", 's', "7.5", nullptr},
    {"CharColumnSetToBind", "update dz_vals set c = :p where id = 3", "P", 's', "NORTH",
     nullptr},
    {"ColumnsSetByBinds", "select s || '#' || c || '#' from dz_vals where id = 3 and :p is null",
     "P", 's', nullptr, "7.5#NORTH#"},
};

inline const DialectCase kNlsCommaCases[] = {
    {"SetCommaForBinds", "alter session set nls_numeric_characters = ',.'", nullptr, nullptr},
};

// Under a decimal comma a text bound where a number is wanted is read with the comma.
inline const BindCase kNlsCommaBindCases[] = {
    {"CommaTextBindAgainstNumberColumn", "select id from dz_vals where n = :p", "P", 's', "12,5",
     "1"},
    {"CommaTextBindInArithmetic", "select to_char(n + :p) from dz_vals where id = 1", "P", 's',
     "0,5", "13"},
};

inline const DialectCase kNlsCases[] = {
    {"ResetPointAfterBinds", "alter session set nls_numeric_characters = '.,'", nullptr, nullptr},
    // Decimal and group characters of the session, with and without a format.
    {"SetCommaAndBlank", "alter session set nls_numeric_characters = ', '", nullptr, nullptr},
    {"NumbersUnderCommaAndBlank",
     "select to_char(1234567.5, '9G999G999D99'), to_char(to_number('1234,5') * 2), to_char(n), "
     "n || '', (select '[' || value || ']' from nls_session_parameters "
     "where parameter = 'NLS_NUMERIC_CHARACTERS') from dz_vals where id = 3",
     " 1 234 567,50|2469|-,75|-,75|[, ]", nullptr},
    {"GroupCharacterInTextWithoutFormat", "select to_number('1 234,5') from dual", nullptr,
     "ORA-01722: invalid number"},
    {"LiteralsKeepThePoint", "select 1.5 * 2, to_char(0.5 + 0.25) from dual", "3|,75", nullptr},
    {"ResetPointAndComma", "alter session set nls_numeric_characters = '.,'", nullptr, nullptr},

    // The date language writes and reads month and day names, also where text is read as a date
    // by the session's format.
    {"SetSpanishDates", "alter session set nls_date_language = spanish", nullptr, nullptr},
    {"SpanishNames",
     "select to_char(date '2024-03-05', 'fmMonth'), to_char(date '2024-12-01', 'fmDay'), "
     "to_char(to_date('15-marzo-2024', 'DD-MONTH-YYYY'), 'YYYY-MM-DD'), "
     "(select value from nls_session_parameters where parameter = 'NLS_DATE_LANGUAGE') from dual",
     "Marzo|Domingo|2024-03-15|SPANISH", nullptr},
    {"SetItalianDates", "alter session set nls_date_language = italian", nullptr, nullptr},
    {"ItalianNames",
     "select to_char(date '2024-03-05', 'fmMonth'), to_char(date '2024-12-01', 'fmDay') from dual",
     "Marzo|Domenica", nullptr},
    {"SetRussianDatesForText", "alter session set nls_date_language = russian", nullptr, nullptr},
    {"RussianDateWrittenAndRead",
     "select to_char(d), d || '', (select count(*) from dz_vals where d = '05-МАР-24') "
     "from dz_vals where id = 1",
     "05-МАР-24|05-МАР-24|1", nullptr},
    {"EnglishTextDateUnderRussian", "select count(*) from dz_vals where d = '05-MAR-24'", nullptr,
     "ORA-01843: not a valid month"},
    {"ResetDateLanguageForText", "alter session set nls_date_language = american", nullptr,
     nullptr},

    // The territory's first day of the week: D and TRUNC to the week.
    {"SetRussiaTerritory", "alter session set nls_territory = russia", nullptr, nullptr},
    {"RussiaWeekAndDates",
     "select to_char(d, 'D'), to_char(trunc(d, 'D'), 'YYYY-MM-DD'), "
     "to_char(trunc(date '2024-03-06', 'DAY'), 'YYYY-MM-DD'), to_char(d), "
     "(select value from nls_session_parameters where parameter = 'NLS_DATE_FORMAT') "
     "from dz_vals where id = 3",
     "7|2024-02-26|2024-03-04|03.03.24|DD.MM.RR", nullptr},
    {"SetBritishTerritory", "alter session set nls_territory = 'UNITED KINGDOM'", nullptr,
     nullptr},
    {"BritishWeekAndCurrencies",
     "select to_char(date '2024-03-04', 'D'), to_char(trunc(d, 'D'), 'YYYY-MM-DD'), "
     "to_char(1234.5, 'FMC9G999D00'), to_char(d), (select value from nls_session_parameters "
     "where parameter = 'NLS_ISO_CURRENCY') from dz_vals where id = 3",
     "1|2024-02-26|GBP1,234.50|03-MAR-24|UNITED KINGDOM", nullptr},
    {"SetAmericaTerritory", "alter session set nls_territory = america", nullptr, nullptr},
    {"AmericaWeek",
     "select to_char(d, 'D'), to_char(trunc(date '2024-03-06', 'D'), 'YYYY-MM-DD') "
     "from dz_vals where id = 3",
     "1|2024-03-03", nullptr},

    // Currencies set by ALTER SESSION, and set back by the territory.
    {"SetEuroSymbol", "alter session set nls_currency = '€'", nullptr, nullptr},
    {"EuroSymbolWrittenAndRead",
     "select to_char(-1234.5, 'FML9G999D00'), to_char(to_number('€12.50', 'L99D99')), "
     "(select value from nls_session_parameters where parameter = 'NLS_CURRENCY') from dual",
     "-€1,234.50|12.5|€", nullptr},
    {"SetBritishIsoCurrency", "alter session set nls_iso_currency = 'UNITED KINGDOM'", nullptr,
     nullptr},
    {"BritishIsoCurrency",
     "select to_char(12, 'FMC99'), (select value from nls_session_parameters "
     "where parameter = 'NLS_ISO_CURRENCY') from dual",
     "GBP12|UNITED KINGDOM", nullptr},
    {"TerritorySetsCurrenciesBack", "alter session set nls_territory = america", nullptr, nullptr},
    {"AmericaCurrenciesAgain",
     "select to_char(12, 'FMC99'), to_char(12, 'FML99'), (select value from "
     "nls_session_parameters where parameter = 'NLS_CURRENCY') from dual",
     "USD12|$12|$", nullptr},

    // Linguistic comparison under the binary sort compares as binary; under a linguistic sort
    // it is not had here.
    {"SetLinguisticComparison", "alter session set nls_comp = linguistic", nullptr, nullptr},
    {"LinguisticComparisonUnderBinarySort",
     "select (select value from nls_session_parameters where parameter = 'NLS_COMP'), "
     "(select count(*) from dual where 'a' > 'B'), (select count(*) from dz_vals where s > '7') "
     "from dual",
     "LINGUISTIC|1|1", nullptr},
    {"LinguisticSortUnderLinguisticComparison", "alter session set nls_sort = german", nullptr,
     "ORA-03001: unimplemented feature: NLS_SORT GERMAN"},
    {"LanguageUnderLinguisticComparison", "alter session set nls_language = german", nullptr,
     "ORA-03001: unimplemented feature: NLS_COMP LINGUISTIC"},
    {"LanguageRefusedLeavesTheSession",
     "select value from nls_session_parameters where parameter in ('NLS_LANGUAGE', 'NLS_SORT') "
     "order by parameter",
     "AMERICAN\nBINARY", nullptr},
    {"SetBinaryComparisonAgain", "alter session set nls_comp = binary", nullptr, nullptr},
    {"SetGermanThenLinguistic", "alter session set nls_language = german", nullptr, nullptr},
    {"LinguisticComparisonUnderGermanSort", "alter session set nls_comp = linguistic", nullptr,
     "ORA-03001: unimplemented feature: NLS_COMP LINGUISTIC"},
    {"ComparisonStaysBinary",
     "select value from nls_session_parameters where parameter = 'NLS_COMP'", "BINARY", nullptr},
    {"SetAmericanAfterGerman", "alter session set nls_language = american", nullptr, nullptr},

    // Length in characters for the columns of new tables.
    {"SetCharSemantics", "alter session set nls_length_semantics = char", nullptr, nullptr},
    {"CreateWithCharSemantics", "create table dz_chars (a varchar2(3), b varchar2(3 byte))",
     nullptr, nullptr},
    {"SetByteSemantics", "alter session set nls_length_semantics = byte", nullptr, nullptr},
    {"CharSemanticsShown",
     "select column_name, char_used, char_length from user_tab_columns "
     "where table_name = 'DZ_CHARS' order by column_id",
     "A|C|3\nB|B|3", nullptr},
    {"CharSemanticsParameter",
     "select value from nls_session_parameters where parameter = 'NLS_LENGTH_SEMANTICS'", "BYTE",
     nullptr},

    // Numbers beyond NUMBER's range made by functions; a value too large for NUMBER(p, s).
    {"PowerPastRange", "select power(10, 126) from dual", nullptr, "ORA-01426: numeric overflow"},
    {"PowerOfColumnPastRange", "select power(n, 50) from dz_vals where id = 2", nullptr,
     "ORA-01426: numeric overflow"},
    {"ExpPastRange", "select exp(300) from dual", nullptr, "ORA-01426: numeric overflow"},
    {"TruncNearTheLimit", "select trunc(9.99e125, -125) / 1e125, round(9.94e125, -124) / 1e124 "
     "from dual", "9|99", nullptr},
    {"CastToScaleTooSmall", "select cast(123.456 as number(4,2)) from dual", nullptr,
     "ORA-01438: value larger than specified precision allowed for this column"},
    {"CastRoundedPastPrecision", "select cast(99.995 as number(4,2)) from dual", nullptr,
     "ORA-01438"},
    {"CastToScaleRounds",
     "select to_char(cast(12.345 as number(4,2))), cast(12345 as number(3,-2)) from dual",
     "12.35|12300", nullptr},
    {"CastToNegativeScaleTooSmall", "select cast(123456 as number(3,-2)) from dual", nullptr,
     "ORA-01438"},
    {"InsertPastPrecision", "insert into dz_vals (id, n) values (9, 1000000)", nullptr,
     "ORA-01438"},

    // Statements cut short or with characters Oracle does not read.
    {"InsertOfParenthesesWithoutSelect", "insert into dz_vals (id) (1)", nullptr,
     "ORA-00928: missing SELECT keyword"},
    {"QuestionMarkPlaceholder", "select id from dz_vals where id = ?", nullptr,
     "ORA-00911: invalid character"},
    {"CharSemanticsWithDefaultAndCheck",
     "create table dz_more (a varchar2(2 char) default 'x' check (a <> 'y'), b char(2))",
     nullptr, nullptr},
    {"CharSemanticsWithDefaultShown",
     "select column_name, char_used, data_default from user_tab_columns "
     "where table_name = 'DZ_MORE' order by column_id",
     "A|C|'x'\nB|B|", nullptr},
    {"UnknownColumnInOrderBy", "select id from dz_vals order by nosuch", nullptr,
     "ORA-00904: \"NOSUCH\": invalid identifier"},
    {"UnknownColumnInGroupBy", "select count(*) from dz_vals group by nosuch", nullptr,
     "ORA-00904: \"NOSUCH\": invalid identifier"},
    {"UnknownColumnInHaving", "select s from dz_vals group by s having max(nosuch) > 1", nullptr,
     "ORA-00904: \"NOSUCH\": invalid identifier"},
    {"UnknownColumnInJoin",
     "select a.id from dz_vals a join dz_vals b on a.id = b.nosuch", nullptr,
     "ORA-00904: \"B\".\"NOSUCH\": invalid identifier"},
    {"UnknownColumnInFunctionArgument", "select id from dz_vals where upper(nosuch) = 'X'",
     nullptr, "ORA-00904: \"NOSUCH\": invalid identifier"},
};

// Runs the tables above in their order through a set: run takes a table of statements, binds a
// table of bound values.
template <typename Run, typename Binds>
void RunNlsCases(const Run& run, const Binds& binds) {
  run(kNlsTableCases);
  binds(kNlsBindCases);
  run(kNlsCommaCases);
  binds(kNlsCommaBindCases);
  run(kNlsCases);
}

// The tables the cases above create through the set, dropped before they run.
inline const char* const kNlsTablesSql = R"sql(
SET ROLE scott;
DROP TABLE IF EXISTS dz_vals, dz_chars, dz_more CASCADE;
)sql";

}  // namespace qoci_dialect
