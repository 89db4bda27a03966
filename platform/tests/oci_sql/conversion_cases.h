#pragma once
// Oracle's implicit conversions, CHAR padding and intervals over a table the cases make through
// the set: text read as a number or a date where one is wanted (by the session's decimal
// character and date format), numbers written as text, CHAR(n) and NCHAR against literals and
// VARCHAR2 columns, interval literals, functions, arithmetic and aggregates, the session's
// language and its sort, and names with # inside. Each result is the one Oracle documents or
// plain arithmetic on the rows; settings a case changes are set back before the block ends.
#include "platform/tests/oci_sql/dialect_cases.h"

namespace qoci_dialect {

inline const DialectCase kConversionCases[] = {
    {"CreateVals",
     "create table dc_vals (id number(2), n number(6,2), s varchar2(10), c char(5), "
     "v varchar2(6), nc nchar(4), nv nvarchar2(6), d date, ym interval year to month, "
     "ds interval day to second)",
     nullptr, nullptr},
    {"FillVals",
     "insert into dc_vals values (1, 12.5, '10', 'AB', 'AB', 'xy', 'xy', date '2024-01-31', "
     "interval '1-2' year to month, interval '1 02:03:04' day to second)",
     nullptr, nullptr},
    {"FillMoreVals",
     "insert into dc_vals values (2, 800, '2.5', 'ABC', 'ABC ', 'xy', 'z', date '2024-03-15', "
     "interval '0-6' year to month, interval '0 12:00:00' day to second)",
     nullptr, nullptr},
    {"FillSparseVals",
     "insert into dc_vals (id, s, c, v) values (3, '007', 'AB ', 'AB ')", nullptr, nullptr},

    // Text where a number is wanted: arithmetic, comparisons, IN, BETWEEN, arguments.
    {"TextInArithmetic",
     "select '10' + 5, '2.5' * 2, 10 - '3', to_char('6' / '4'), s * 2 from dc_vals where id = 1",
     "15|5|7|1.5|20", nullptr},
    {"TextColumnAggregated", "select to_char(sum(s)), to_char(avg(s + 0)) from dc_vals", "19.5|6.5",
     nullptr},
    {"NumberColumnAgainstText",
     "select id from dc_vals where n > '100' or n = '12.50' order by id", "1\n2", nullptr},
    {"NumberColumnInTextList", "select id from dc_vals where n in ('800', '12.5') order by id",
     "1\n2", nullptr},
    {"NumberColumnBetweenTexts", "select id from dc_vals where n between '9' and '100'", "1",
     nullptr},
    {"TextColumnBetweenNumbers", "select id from dc_vals where s between 3 and 10 order by id",
     "1\n3", nullptr},
    {"TextColumnInNumberList", "select id from dc_vals where s in (7, 2.5) order by id", "2\n3",
     nullptr},
    {"NumberArgumentsGivenAsText",
     "select substr('abcdef', '2', '3'), to_char(add_months(date '2024-01-31', '1'), "
     "'YYYY-MM-DD'), to_char(round('2.567', '2')), power('2', '10'), lpad('x', '3', '*'), mod('10', '3') "
     "from dual",
     "bcd|2024-02-29|2.57|1024|**x|1", nullptr},
    {"WordInNumberList", "select count(*) from dc_vals where n in (800, 'x')", nullptr,
     "ORA-01722: invalid number"},
    {"WordAsPosition", "select substr('abc', 'x') from dual", nullptr, "ORA-01722"},
    {"WordAddedToColumn", "select n + 'x' from dc_vals", nullptr, "ORA-01722"},

    // A number where text is wanted: ||, CONCAT, LIKE and text functions.
    {"NumberColumnAsText",
     "select 'N' || n, n || '', concat(n, 0), length(n), instr(n, '.') from dc_vals where id = 1",
     "N12.5|12.5|12.50|4|3", nullptr},
    {"NumberColumnLikeText", "select id from dc_vals where n like '8%' or n like '%.5' order by id",
     "1\n2", nullptr},
    {"NumberInTextFunctions",
     "select upper(n), replace(n, '0', 'o'), substr(n, 1, 1), rpad(n, 5, '-') from dc_vals "
     "where id = 2",
     "800|8oo|8|800--", nullptr},

    // Under a decimal comma a text compared with a number column is read with the comma; a
    // point is then no decimal character.
    {"SetCommaForComparisons", "alter session set nls_numeric_characters = ',.'", nullptr,
     nullptr},
    {"NumberColumnAgainstCommaText", "select id from dc_vals where n = '12,5'", "1", nullptr},
    {"CommaTextsInListAndBetween",
     "select id from dc_vals where n in ('12,5', '1') or n between '799,5' and '800,5' "
     "order by id",
     "1\n2", nullptr},
    {"SalaryAgainstCommaTexts",
     "select ename from dl_emp where sal = '1600,00' or comm_pct in ('0,3') order by ename",
     "ALLEN", nullptr},
    {"NumberColumnAgainstPointText", "select id from dc_vals where n = '12.5'", nullptr,
     "ORA-01722: invalid number"},
    {"PointTextColumnUnderComma", "select s * 2 from dc_vals where id = 2", nullptr, "ORA-01722"},
    {"ResetPointForComparisons", "alter session set nls_numeric_characters = '.,'", nullptr,
     nullptr},

    // Text where a date is wanted is read by NLS_DATE_FORMAT, in comparisons and in DML.
    {"DateColumnAgainstText",
     "select id from dc_vals where d = '31-JAN-24' or d > '01-MAR-24' order by id", "1\n2",
     nullptr},
    {"DateColumnBetweenTexts",
     "select id from dc_vals where d between '01-JAN-24' and '01-FEB-24'", "1", nullptr},
    {"DateColumnInTextList", "select id from dc_vals where d in ('15-MAR-24', '16-MAR-24')", "2",
     nullptr},
    {"InsertTextDate", "insert into dc_vals (id, d) values (4, '29-FEB-24')", nullptr, nullptr},
    {"TextDateInserted", "select to_char(d, 'YYYY-MM-DD HH24:MI') from dc_vals where id = 4",
     "2024-02-29 00:00", nullptr},
    {"SetIsoDates", "alter session set nls_date_format = 'YYYY-MM-DD'", nullptr, nullptr},
    {"TextDatesByIsoFormat",
     "select id, to_char(d), d || '' from dc_vals where d = '2024-03-15' or d < '2024-02-01' "
     "order by id",
     "1|2024-01-31|2024-01-31\n2|2024-03-15|2024-03-15", nullptr},
    {"UpdateTextDateByIsoFormat", "update dc_vals set d = '2024-12-01' where id = 4", nullptr,
     nullptr},
    {"TextDateUpdated", "select to_char(d, 'DD.MM.YYYY') from dc_vals where id = 4",
     "01.12.2024", nullptr},
    {"ResetDates", "alter session set nls_date_format = 'DD-MON-RR'", nullptr, nullptr},
    {"TextDateDayNotInMonth", "select count(*) from dc_vals where d = '30-FEB-24'", nullptr,
     "ORA-01839: date not valid for month specified"},
    {"TextDateWithoutDigits", "select count(*) from dc_vals where d = 'xx-JAN-24'", nullptr,
     "ORA-01858: a non-numeric character was found where a numeric was expected"},
    {"TextDateTooLong", "select count(*) from dc_vals where d > '31-JAN-24 10:00'", nullptr,
     "ORA-01830"},
    {"InsertTextDateWithoutDigits", "insert into dc_vals (id, d) values (5, 'xx-JAN-24')",
     nullptr, "ORA-01858"},
    {"UpdateTextDateDayNotInMonth", "update dc_vals set d = '31-APR-24' where id = 4", nullptr,
     "ORA-01839"},

    // CHAR(n) and NCHAR(n) are padded; a literal compares with them blank-padded, a VARCHAR2
    // column does not, and the blanks count in a VARCHAR2.
    {"CharAgainstLiterals",
     "select id from dc_vals where c = 'AB' and c = 'AB     ' and 'AB ' = c order by id",
     "1\n3", nullptr},
    {"VarcharKeepsItsBlanks",
     "select (select count(*) from dc_vals where v = 'ABC'), "
     "(select count(*) from dc_vals where v = 'ABC '), "
     "(select count(*) from dc_vals where v = 'AB') from dual",
     "0|1|1", nullptr},
    {"CharAgainstVarcharColumn",
     "select count(case when c = v then 1 end), count(case when rtrim(c) = v then 1 end) "
     "from dc_vals",
     "0|1", nullptr},
    {"CharPaddingInTextFunctions",
     "select length(c), c || '#', rpad(c, 7, '*'), length(rtrim(c)), length(nc), nc || '#', "
     "length(nv), nv || nc || '#' from dc_vals where id = 1",
     "5|AB   #|AB   **|2|4|xy  #|2|xyxy  #", nullptr},
    {"CharGrouped",
     "select c || '#', count(*) from dc_vals where c is not null group by c order by 1",
     "AB   #|2\nABC  #|1", nullptr},
    {"DistinctCharAndVarchar",
     "select count(distinct c), count(distinct v), count(distinct rtrim(v)) from dc_vals",
     "2|3|2", nullptr},
    {"CharJoinedToChar",
     "select count(*) from dc_vals a, dc_vals b where a.c = b.c and a.id < b.id", "1", nullptr},
    {"NcharAgainstLiterals",
     "select id from dc_vals where nc = 'xy' and nv = 'xy'", "1", nullptr},
    {"CastToChar", "select cast('AB' as char(5)) || '#', length(cast('x' as char(3))) from dual",
     "AB   #|3", nullptr},

    // Intervals: literals of every form, the functions that make them, columns, arithmetic,
    // comparisons and aggregates.
    {"DayToSecondLiterals",
     "select interval '4 5:12' day to minute, interval '400 5' day(3) to hour, "
     "interval '11:20' hour to minute, interval '10:22' minute to second, interval '25' hour, "
     "interval '120' hour(3), interval '40' minute from dual",
     "+04 05:12:00.000000|+400 05:00:00.000000|+00 11:20:00.000000|+00 00:10:22.000000|"
     "+01 01:00:00.000000|+05 00:00:00.000000|+00 00:40:00.000000",
     nullptr},
    {"IntervalLiteralFields",
     "select extract(year from interval '123' year(3)), extract(year from interval '300' month(3)), "
     "extract(month from interval '50' month), "
     "to_char(extract(second from interval '30.12345' second(2,4))), "
     "to_char(extract(second from interval '10:22.5' minute to second)) from dual",
     "123|25|2|30.1235|22.5", nullptr},
    {"IntervalsMadeByFunctions",
     "select numtodsinterval(100, 'hour'), to_dsinterval('P100DT05H'), to_yminterval('P1Y2M'), "
     "to_dsinterval('-1 12:00:00'), numtoyminterval(-14, 'month') from dual",
     "+000000004 04:00:00.000000000|+000000100 05:00:00.000000|+01-02|"
     "-000000001 12:00:00.000000|-000000001-02",
     nullptr},
    {"IntervalColumnFields",
     "select id, extract(year from ym), extract(month from ym), extract(day from ds), "
     "extract(hour from ds), extract(second from ds) from dc_vals where ds is not null "
     "order by id",
     "1|1|2|1|2|4\n2|0|6|0|12|0", nullptr},
    {"IntervalColumnsCompared",
     "select (select id from dc_vals where ds > interval '1' day), "
     "(select id from dc_vals where ym < interval '1' year), "
     "(select id from dc_vals where ds between interval '6' hour and interval '1' day) from dual",
     "1|2|2", nullptr},
    {"IntervalColumnArithmetic",
     "select extract(day from ds * 2), extract(hour from ds * 2), "
     "extract(month from ym + interval '8' month), extract(year from ym + interval '8' month), "
     "to_char(d + ym, 'YYYY-MM-DD'), to_char(d + ds, 'YYYY-MM-DD HH24:MI:SS'), "
     "extract(hour from ds / 4) from dc_vals where id = 1",
     "2|4|10|1|2025-03-31|2024-02-01 02:03:04|6", nullptr},
    {"IntervalColumnsSummed",
     "select extract(day from sum(ds)), extract(hour from sum(ds)), extract(minute from sum(ds)), "
     "extract(year from sum(ym)), extract(month from sum(ym)), extract(month from avg(ym)), "
     "extract(hour from avg(ds)) from dc_vals",
     "1|14|3|1|8|10|19", nullptr},
    {"AddMonthsKeepsMonthEnd", "select to_char(add_months(d, 1), 'YYYY-MM-DD') from dc_vals "
     "where id = 1",
     "2024-02-29", nullptr},
    {"MonthIntervalPastMonthEndOfColumn", "select d + interval '1' month from dc_vals where id = 1",
     nullptr, "ORA-01839: date not valid for month specified"},
    {"MonthIntervalFunctionPastMonthEnd",
     "select d + numtoyminterval(1, 'MONTH') from dc_vals where id = 1", nullptr, "ORA-01839"},

    // DATE - DATE is a number of days, which no interval compares with; DATE + INTERVAL is a
    // DATE.
    {"DateDifferenceAgainstInterval",
     "select count(*) from dc_vals where d - date '2024-01-01' > interval '1' day", nullptr,
     "ORA-00932: inconsistent datatypes"},
    {"DateDifferenceAgainstIntervalInSelect",
     "select case when date '2024-01-03' - date '2024-01-01' < interval '3' day then 1 end "
     "from dual",
     nullptr, "ORA-00932"},
    {"DateDifferenceAgainstDays",
     "select count(*) from dc_vals where d - date '2024-01-01' > 30", "2", nullptr},
    {"TimestampDifferenceAgainstInterval",
     "select count(*) from dual where "
     "timestamp '2024-01-02 00:00:00' - timestamp '2024-01-01 00:00:00' >= interval '1' day",
     "1", nullptr},
    {"FractionOfDatePlusInterval", "select to_char(d + interval '1' hour, 'FF') from dc_vals",
     nullptr, "ORA-01821: date format not recognized"},
    {"FractionOfDateMinusInterval",
     "select to_char(date '2024-01-01' - interval '1' day, 'SS.FF3') from dual", nullptr,
     "ORA-01821"},
    {"DatePlusIntervalAsText",
     "select to_char(d - interval '1' day), to_char(d + interval '1-1' year to month), "
     "(d + interval '2' day) || '', to_char(d + interval '90' minute, 'HH24:MI') from dc_vals "
     "where id = 2",
     "14-MAR-24|15-APR-25|17-MAR-24|01:30", nullptr},

    // A simple CASE compares its operand with each WHEN value in the operand's type: a column
    // of the other type than a value is inconsistent.
    {"SimpleCaseOfNumberColumnAndText",
     "select case id when 'x' then 1 end from dc_vals", nullptr,
     "ORA-00932: inconsistent datatypes: expected NUMBER got CHAR"},
    {"SimpleCaseOfTextColumnAndNumber",
     "select case s when '10' then 'ten' when 1 then 'one' end from dc_vals", nullptr,
     "ORA-00932: inconsistent datatypes: expected CHAR got NUMBER"},
    {"SimpleCaseOfEmployeeNumber", "select case empno when 'x' then 1 end from dl_emp", nullptr,
     "ORA-00932: inconsistent datatypes: expected NUMBER got CHAR"},
    {"SimpleCaseOfEmployeeName", "select case ename when 1 then 'a' end from dl_emp", nullptr,
     "ORA-00932: inconsistent datatypes: expected CHAR got NUMBER"},
    {"SimpleCaseOfLikeTypes",
     "select case id when 1 then 'one' else 'other' end, case s when '10' then 1 end "
     "from dc_vals where id = 1",
     "one|1", nullptr},

    // Names with # inside: tables and columns in DML, queries and the dictionary.
    {"CreateHashNames", "create table dc_emp# (emp# number(4), a#b varchar2(10))", nullptr,
     nullptr},
    {"InsertHashNames", "insert into dc_emp# (emp#, a#b) values (1, 'x')", nullptr, nullptr},
    {"InsertHashNamesByPlace", "insert into dc_emp# values (2, 'y')", nullptr, nullptr},
    {"UpdateHashNames", "update dc_emp# t set t.a#b = a#b || '!' where emp# = 1", nullptr,
     nullptr},
    {"SelectHashNames",
     "select emp#, t.a#b, count(*) over () from dc_emp# t where a#b like 'x%' order by emp#",
     "1|x!|1", nullptr},
    {"HashNamesInDictionary",
     "select table_name, column_name from user_tab_columns where table_name = 'DC_EMP#' "
     "order by column_id",
     "DC_EMP#|EMP#\nDC_EMP#|A#B", nullptr},
    {"DeleteHashNames", "delete from dc_emp# where emp# = 2", nullptr, nullptr},
    {"HashNamesLeft", "select count(*), max(a#b) from dc_emp#", "1|x!", nullptr},

    // The session's language sets its date language and its sort; the territory's settings
    // stay. A linguistic sort is not had here: a query that sorts text under one is refused by
    // name, one that sorts numbers runs.
    {"SetGermanSession", "alter session set nls_language = german", nullptr, nullptr},
    {"GermanSessionParameters",
     "select (select value from nls_session_parameters where parameter = 'NLS_SORT'), "
     "(select value from nls_session_parameters where parameter = 'NLS_DATE_LANGUAGE'), "
     "(select value from nls_session_parameters where parameter = 'NLS_DATE_FORMAT'), "
     "to_char(2.5), to_char(date '2024-12-01', 'fmDay') from dual",
     "GERMAN|GERMAN|DD-MON-RR|2.5|Sonntag", nullptr},
    {"TextSortedUnderGerman", "select s from dc_vals order by s", nullptr,
     "ORA-03001: unimplemented feature: NLS_SORT GERMAN"},
    {"TextSortedInWindowUnderGerman",
     "select id, row_number() over (order by v) from dc_vals where id = 1", nullptr,
     "ORA-03001: unimplemented feature: NLS_SORT GERMAN"},
    {"NumbersSortedUnderGerman", "select id from dc_vals where id < 3 order by id desc",
     "2\n1", nullptr},
    {"SetBinarySortUnderGerman", "alter session set nls_sort = binary", nullptr, nullptr},
    {"TextSortedBinary", "select v || '#' from dc_vals where id < 4 order by v",
     "AB#\nAB #\nABC #", nullptr},
    {"SetGermanAgain", "alter session set nls_language = german", nullptr, nullptr},
    {"SetAmericanSession", "alter session set nls_language = american", nullptr, nullptr},
    {"AmericanSortIsBinary",
     "select (select value from nls_session_parameters where parameter = 'NLS_SORT'), "
     "(select listagg(v, ',') within group (order by v) from dc_vals) from dual",
     "BINARY|AB,AB ,ABC ", nullptr},
};

// The tables the cases above create through the set, dropped before they run.
inline const char* const kConversionTablesSql = R"sql(
SET ROLE scott;
DROP TABLE IF EXISTS dc_vals, "dc_emp#" CASCADE;
)sql";

}  // namespace qoci_dialect
