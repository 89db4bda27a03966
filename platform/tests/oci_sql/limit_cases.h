#pragma once
// Dates with fractions of a second, currencies at a format's end and the limits Oracle puts on
// values (LISTAGG's length, FLOAT's precision, what a CLOB and FOR UPDATE OF take), run through
// both Oracle component sets. Each result is the one Oracle documents.
#include "platform/tests/oci_sql/dialect_cases.h"

namespace qoci_dialect {

// A schema of another owner's tables, which scott may use.
inline const char* const kLimitTablesSql = R"sql(
CREATE SCHEMA IF NOT EXISTS lc_owner AUTHORIZATION scott;
)sql";

inline const DialectCase kLimitCases[] = {
    // LAST_DAY keeps the month of a time just before midnight; NEXT_DAY rounds the fraction as
    // a timestamp's CAST to DATE does before it counts the days.
    {"LastDayOfLateTimestamp",
     "select to_char(last_day(timestamp '2024-01-15 23:59:59.999'), 'YYYY-MM-DD HH24:MI:SS') "
     "from dual",
     "2024-01-31 23:59:59", nullptr},
    {"LastDayOfMonthsLastSecond",
     "select to_char(last_day(timestamp '2024-02-29 23:59:59.999'), 'YYYY-MM-DD') from dual",
     "2024-02-29", nullptr},
    {"NextDayRoundsTheFraction",
     "select to_char(next_day(timestamp '2024-01-15 23:59:59.999', 'MONDAY'), "
     "'YYYY-MM-DD HH24:MI:SS'), "
     "to_char(cast(timestamp '2024-01-15 23:59:59.999' as date), 'YYYY-MM-DD HH24:MI:SS') "
     "from dual",
     "2024-01-22 00:00:00|2024-01-16 00:00:00", nullptr},
    // A currency element the format ends with is written after the number.
    {"IsoCurrencyAtTheEnd", "select to_char(1234.5, 'FM9G999D00C') from dual", "1,234.50USD",
     nullptr},
    {"LocalCurrencyAtTheEnd", "select to_char(1234.5, 'FM9G999D00L') from dual", "1,234.50$",
     nullptr},
    {"DualCurrencyAtTheEnd", "select to_char(-7, 'FM990U') from dual", "-7$", nullptr},
    {"CurrencyInFrontStays", "select to_char(1234.5, 'FML9G999D00') from dual", "$1,234.50",
     nullptr},
    // SYS_CONNECT_BY_PATH refuses a value holding its separator.
    {"PathWithoutTheSeparator",
     "select sys_connect_by_path('a-b', '/') from dual connect by level <= 2 order by 1",
     "/a-b\n/a-b/a-b", nullptr},
    {"PathValueHoldsTheSeparator",
     "select sys_connect_by_path('a/b', '/') from dual connect by level <= 2", nullptr,
     "ORA-30004"},
    // LISTAGG gives a VARCHAR2: past its 4000 bytes ORA-01489, unless ON OVERFLOW TRUNCATE,
    // which keeps whole values and leaves room for a delimiter, the indicator ('...' unless
    // given) and, WITH COUNT (the default), 24 characters for the count of those left out.
    {"ListAggAtItsLimit",
     "select length(listagg(rpad('x', case when level = 4 then 997 else 1000 end, 'x'), ',') "
     "within group (order by level)) from dual connect by level <= 4",
     "4000", nullptr},
    {"ListAggPastItsLimit",
     "select listagg(rpad('x', 1000, 'x'), ',') within group (order by level) from dual "
     "connect by level <= 4",
     nullptr, "ORA-01489: result of string concatenation is too long"},
    {"ListAggLimitInBytes",
     "select listagg(rpad('я', 1000, 'я'), ',') within group (order by level) from dual "
     "connect by level <= 2",
     nullptr, "ORA-01489"},
    {"ListAggOverflowError",
     "select listagg(rpad('x', 1000, 'x'), ',' on overflow error) within group (order by level) "
     "from dual connect by level <= 5",
     nullptr, "ORA-01489"},
    {"ListAggTruncatedWithCount",
     "select substr(v, 1, 1), length(v), substr(v, -8) from (select listagg(rpad(level, 993, "
     "'x'), ',' on overflow truncate) within group (order by level) v from dual "
     "connect by level <= 5)",
     "1|2988|x,...(2)", nullptr},
    {"ListAggTruncatedWithoutCount",
     "select length(v), substr(v, -4) from (select listagg(rpad(level, 993, 'x'), ',' "
     "on overflow truncate '~' without count) within group (order by level) v from dual "
     "connect by level <= 5)",
     "3977|xx,~", nullptr},
    {"ListAggTruncateNotNeeded",
     "select listagg(level, ',' on overflow truncate '!' with count) within group "
     "(order by level desc) from dual connect by level <= 3",
     "3,2,1", nullptr},
    // FLOAT(p) keeps p binary digits, ceil(p * 0.30103) significant decimal ones: the
    // manual's FLOAT(5) column stores 123.45 as 120. FLOAT alone is FLOAT(126).
    {"FloatTableMade",
     "create table lc_float (col1 number(5, 2), col2 float(5), col3 float(1), col4 float)",
     nullptr, nullptr},
    {"FloatFilled1", "insert into lc_float values (1.23, 1.23, 1.23, 1.23)", nullptr, nullptr},
    {"FloatFilled2", "insert into lc_float values (7.89, 7.89, 7.89, 7.89)", nullptr, nullptr},
    {"FloatFilled3", "insert into lc_float values (12.79, 12.79, 12.79, 12.79)", nullptr,
     nullptr},
    {"FloatFilled4", "insert into lc_float values (123.45, 123.45, 123.45, 123.45)", nullptr,
     nullptr},
    {"FloatRounded",
     "select to_char(col1), to_char(col2), to_char(col3), to_char(col4) from lc_float "
     "order by col1",
     "1.23|1.2|1|1.23\n7.89|7.9|8|7.89\n12.79|13|10|12.79\n123.45|120|100|123.45", nullptr},
    {"FloatUpdated", "update lc_float set col2 = -1234.5 where col1 = 1.23", nullptr, nullptr},
    {"FloatUpdatedRounded", "select to_char(col2) from lc_float where col1 = 1.23", "-1200",
     nullptr},
    {"FloatInTheDictionary",
     "select column_name, data_type, data_precision, data_scale from user_tab_columns "
     "where table_name = 'LC_FLOAT' order by column_id",
     "COL1|NUMBER|5|2\nCOL2|FLOAT|5|\nCOL3|FLOAT|1|\nCOL4|FLOAT|126|", nullptr},
    {"FloatTableDropped", "drop table lc_float", nullptr, nullptr},
    {"CastToFloatRounds",
     "select to_char(cast(123.45 as float(5))), to_char(cast(-1234.5 as float(5))), "
     "to_char(cast(0 as float(1))) from dual",
     "120|-1200|0", nullptr},
    {"FloatPrecisionTooLarge", "create table lc_float (f float(127))", nullptr, "ORA-01724"},
    // A CLOB cannot be sorted; FOR UPDATE OF names columns the query's tables have.
    {"ClobTableMade", "create table lc_doc (id number, body clob)", nullptr, nullptr},
    {"OrderByClob", "select id from lc_doc order by body", nullptr,
     "ORA-00932: inconsistent datatypes: expected - got CLOB"},
    {"OrderByClobSelected", "select id, body from lc_doc order by 2 desc", nullptr,
     "ORA-00932: inconsistent datatypes: expected - got CLOB"},
    {"ForUpdateOfColumn", "select id from lc_doc d for update of d.body", "", nullptr},
    {"ForUpdateWaitSeconds", "select id from lc_doc where id > 0 for update wait 2", "", nullptr},
    // FOR UPDATE WAIT takes a whole number of seconds, nothing else.
    {"ForUpdateWaitNegative", "select id from lc_doc for update wait -1", nullptr,
     "ORA-30005: missing or invalid WAIT interval"},
    {"ForUpdateWaitWithoutSeconds", "select id from lc_doc d for update of d.id wait", nullptr,
     "ORA-30005"},
    {"ForUpdateOfUnknownColumn", "select id from lc_doc for update of nosuch", nullptr,
     "ORA-00904: \"NOSUCH\": invalid identifier"},
    {"ForUpdateOfUnknownQualified", "select d.id from lc_doc d for update of d.id, d.nosuch",
     nullptr, "ORA-00904"},
    {"ClobTableDropped", "drop table lc_doc", nullptr, nullptr},
    // The text of a number is never cut by CAST: one longer than the type is refused.
    {"CastNumberTooLong", "select cast(12345.6 as varchar2(3)) from dual", nullptr,
     "ORA-25137: Data value out of range"},
    {"CastNumberFits", "select cast(12345.6 as varchar2(7)), cast(-0.5 as varchar2(3)) from dual",
     "12345.6|-.5", nullptr},
    // A row limit's fraction is cut off; a negative offset is none.
    {"FetchFirstFraction",
     "select level from dual connect by level <= 5 order by 1 fetch first 2.9 rows only",
     "1\n2", nullptr},
    {"OffsetNegative",
     "select level from dual connect by level <= 3 order by 1 offset -1 rows "
     "fetch next 1 rows only",
     "1", nullptr},
    {"OffsetNegativeWithoutFetch",
     "select level from dual connect by level <= 3 order by 1 offset -2 rows", "1\n2\n3", nullptr},
    // TO_DSINTERVAL keeps the ranges of the time's fields.
    {"DsIntervalHourOutOfRange", "select to_dsinterval('2 25:00:00') from dual", nullptr,
     "ORA-01850: hour must be between 0 and 23"},
    {"DsIntervalInRange", "select extract(hour from to_dsinterval('2 23:59:59')) from dual",
     "23", nullptr},
    // A sequence's next number is refused in a subquery and in a query that sorts its rows.
    {"SequenceMade", "create sequence lc_seq", nullptr, nullptr},
    {"NextvalWithOrderBy", "select lc_seq.nextval from dual order by 1", nullptr,
     "ORA-02287: sequence number not allowed here"},
    {"NextvalInSubquery", "select (select lc_seq.nextval from dual) from dual", nullptr,
     "ORA-02287"},
    {"NextvalInUpdateSubquery",
     "update lc_doc set id = (select lc_seq.nextval from dual)", nullptr, "ORA-02287"},
    {"NextvalAlone", "select lc_seq.nextval from dual", "1", nullptr},
    {"SequenceDropped", "drop sequence lc_seq", nullptr, nullptr},
    // COUNT(DISTINCT …) over a window counts each value once and no NULL.
    {"CountDistinctOver",
     "select x, count(distinct y) over (partition by x), count(distinct y) over () from "
     "(select 1 x, 'a' y from dual union all select 1, 'a' from dual union all "
     "select 1, 'b' from dual union all select 1, null from dual union all "
     "select 2, null from dual) order by 1, 2",
     "1|2|2\n1|2|2\n1|2|2\n1|2|2\n2|0|2", nullptr},
    // A collection type of the schema: its constructor, TABLE() of it and of a function that
    // returns one, and its row in the dictionary.
    {"CollectionTypeMade", "create or replace type lc_nums as table of number", nullptr, nullptr},
    {"TableOfConstructor", "select column_value from table(lc_nums(3, 1, 2)) order by 1",
     "1\n2\n3", nullptr},
    {"CollectionTypeListed",
     "select object_name, object_type from user_objects where object_name = 'LC_NUMS'",
     "LC_NUMS|TYPE", nullptr},
    {"CollectionFunctionMade",
     "create or replace function lc_evens(n number) return lc_nums is r lc_nums := lc_nums(); "
     "begin r := lc_nums(2, 4, 2 * n); return r; end;",
     nullptr, nullptr},
    {"TableOfFunction", "select sum(column_value), count(*) from table(lc_evens(3))", "12|3",
     nullptr},
    // A block makes, grows and reads one too.
    {"ConstructorInBlock",
     "declare x lc_nums := lc_nums(4, 5); n number; begin "
     "select count(*) into n from table(x); x.extend; x(3) := n; "
     "if x.count <> 3 or x(3) <> 2 or x(1) <> 4 then "
     "raise_application_error(-20001, 'wrong ' || x.count); end if; end;",
     nullptr, nullptr},
    {"CollectionFunctionInBlock",
     "declare x lc_nums; begin x := lc_evens(5); "
     "if x.count <> 3 or x(3) <> 10 then raise_application_error(-20001, 'wrong'); end if; end;",
     nullptr, nullptr},
    {"CollectionFunctionDropped", "drop function lc_evens", nullptr, nullptr},
    // Stored code grows a collection of a schema type (EXTEND, EXTEND(n), EXTEND(n, i)), sets
    // its elements, takes one as a parameter, and joins two by MULTISET UNION.
    {"CollectionGrownMade",
     "create or replace function lc_grown(n number) return lc_nums is r lc_nums := lc_nums(); "
     "begin r.extend; r(1) := n; r.extend(2); r(2) := n * 2; r(3) := r(1) + r(2); "
     "r.extend(2, 1); r(r.count) := r.count * 100; return r; end;",
     nullptr, nullptr},
    {"TableOfGrown",
     "select listagg(column_value, ',') within group (order by column_value), count(*) "
     "from table(lc_grown(5))",
     "5,5,10,15,500|5", nullptr},
    {"CollectionParameterMade",
     "create or replace procedure lc_add(c in out lc_nums, v number) is "
     "begin c.extend; c(c.count) := v; end;",
     nullptr, nullptr},
    {"CollectionParameterUser",
     "create or replace function lc_added return lc_nums is r lc_nums := lc_nums(7); "
     "begin lc_add(r, 8); lc_add(r, 9); return r; end;",
     nullptr, nullptr},
    {"TableOfParameterGrown",
     "select listagg(column_value, ',') within group (order by column_value) "
     "from table(lc_added())",
     "7,8,9", nullptr},
    {"MultisetUnionMade",
     "create or replace function lc_merged(how varchar2) return lc_nums is "
     "a lc_nums := lc_nums(1, 2, 2); b lc_nums := lc_nums(2, 3, null); begin "
     "if how = 'ALL' then return a multiset union all b; "
     "elsif how = 'DISTINCT' then return a multiset union distinct b; end if; "
     "return a multiset union b; end;",
     nullptr, nullptr},
    {"TableOfMultisetUnion",
     "select (select listagg(nvl(column_value, 0), ',') within group (order by column_value) "
     "from table(lc_merged('ALL'))), "
     "(select listagg(nvl(column_value, 0), ',') within group (order by column_value) "
     "from table(lc_merged('DISTINCT'))), "
     "(select count(*) from table(lc_merged('PLAIN'))), "
     "(select count(*) from table(lc_nums(1, 2) multiset union distinct lc_nums(2, 3))) "
     "from dual",
     "1,2,2,2,3,0|1,2,3,0|6|3", nullptr},
    {"MultisetUnionDropped", "drop function lc_merged", nullptr, nullptr},
    {"CollectionParameterUserDropped", "drop function lc_added", nullptr, nullptr},
    {"CollectionParameterDropped", "drop procedure lc_add", nullptr, nullptr},
    {"CollectionGrownDropped", "drop function lc_grown", nullptr, nullptr},
    // A pipelined function: the rows PIPE ROW gives, through RETURN or the body's end.
    {"PipelinedFunctionMade",
     "create or replace function lc_piped(n number) return lc_nums pipelined is "
     "begin for i in 1 .. n loop pipe row(i * 2); end loop; return; end lc_piped;",
     nullptr, nullptr},
    {"TableOfPipelined",
     "select column_value from table(lc_piped(3)) where column_value > 2 order by 1 desc",
     "6\n4", nullptr},
    {"PipelinedToTheEndMade",
     "create or replace function lc_piped_end return lc_nums pipelined as "
     "begin pipe row(7); if 1 = 0 then return; end if; pipe row(null); "
     "exception when others then pipe row(-1); end;",
     nullptr, nullptr},
    {"TableOfPipelinedToTheEnd",
     "select count(*), sum(column_value) from table(lc_piped_end())", "2|7", nullptr},
    {"PipelinedHandlerMade",
     "create or replace function lc_piped_err return lc_nums pipelined is "
     "begin pipe row(1); pipe row(1 / 0); exception when zero_divide then pipe row(-1); end;",
     nullptr, nullptr},
    {"TableOfPipelinedHandler", "select listagg(column_value, ',') within group (order by "
     "column_value) from table(lc_piped_err())", "-1,1", nullptr},
    {"PipelinedHandlerDropped", "drop function lc_piped_err", nullptr, nullptr},
    {"PipelinedFunctionsDropped", "drop function lc_piped", nullptr, nullptr},
    {"PipelinedToTheEndDropped", "drop function lc_piped_end", nullptr, nullptr},
    // A package's pipelined function, beside a function it declares and a procedure; a
    // function of no arguments read by TABLE without parentheses; the interface form refused.
    {"PackageCollectionTypeMade", "create or replace type lc_pnums as table of number", nullptr,
     nullptr},
    {"PipelinedPackageMade",
     "create or replace package lc_pp is function evens(n number) return lc_pnums pipelined; "
     "function plain(n number) return number; procedure nothing; end lc_pp;",
     nullptr, nullptr},
    {"PipelinedPackageBodyMade",
     "create or replace package body lc_pp is "
     "function twice(x number) return number is begin return x * 2; end; "
     "function evens(n number) return lc_pnums pipelined is k number := 0; "
     "begin for i in 1 .. n loop if i = 2 then continue; end if; pipe row(twice(i) + k); "
     "end loop; return; end evens; "
     "function plain(n number) return number is begin return n + 1; end; "
     "procedure nothing is begin null; end; end lc_pp;",
     nullptr, nullptr},
    {"PackageFunctionWithoutArgumentsMade",
     "create or replace package lc_pp2 is function few return lc_pnums pipelined; end;",
     nullptr, nullptr},
    {"PackageFunctionWithoutArgumentsBodyMade",
     "create or replace package body lc_pp2 is function few return lc_pnums pipelined is "
     "begin pipe row(3); pipe row(4); return; end; end;",
     nullptr, nullptr},
    {"TableOfPackageFunctionWithoutParentheses",
     "select sum(column_value) from table(lc_pp2.few)", "7", nullptr},
    {"TableOfPackagePipelined",
     "select listagg(column_value, ',') within group (order by column_value), lc_pp.plain(1) "
     "from table(lc_pp.evens(4))",
     "2,6,8|2", nullptr},
    // DROP PACKAGE BODY takes the routines and leaves the header; DROP PACKAGE takes the whole
    // package. A name that is no package (a schema of the server's own too) is ORA-04043.
    {"PackageBodyDropped", "drop package body lc_pp", nullptr, nullptr},
    {"PackageHeaderLeftWithoutBody",
     "select object_type from user_objects where object_name = 'LC_PP' order by 1", "PACKAGE",
     nullptr},
    {"PackageFunctionGoneWithBody", "select lc_pp.plain(1) from dual", nullptr, "ORA-00904"},
    {"PackageBodyMadeAgain",
     "create or replace package body lc_pp is function evens(n number) return lc_pnums "
     "pipelined is begin pipe row(n); return; end; "
     "function plain(n number) return number is begin return n + 10; end; "
     "procedure nothing is begin null; end; end;",
     nullptr, nullptr},
    {"PackageBodyMadeAgainCalled", "select lc_pp.plain(1) from dual", "11", nullptr},
    {"PackageDropped", "drop package lc_pp", nullptr, nullptr},
    {"PackageFunctionWithoutArgumentsDropped", "drop package scott.lc_pp2", nullptr, nullptr},
    {"DroppedPackageCalled", "select lc_pp.plain(1) from dual", nullptr,
     "ORA-00904: \"LC_PP\": invalid identifier"},
    {"DroppedPackagesUnlisted",
     "select count(*) from user_objects where object_name in ('LC_PP', 'LC_PP2')", "0", nullptr},
    {"DroppedPackageDroppedAgain", "drop package lc_pp", nullptr,
     "ORA-04043: object LC_PP does not exist"},
    {"MissingPackageBodyDropped", "drop package body lc_pp2", nullptr,
     "ORA-04043: object LC_PP2 does not exist"},
    {"SchemaIsNoPackage", "drop package public", nullptr, "ORA-04043"},
    {"PackageCollectionTypeDropped", "drop type lc_pnums", nullptr, nullptr},
    {"PipelinedNoArgumentsMade",
     "create or replace function lc_piped_none return lc_nums pipelined is "
     "begin pipe row(5); pipe row(6); return; end;",
     nullptr, nullptr},
    {"TableOfFunctionWithoutParentheses",
     "select sum(column_value), (select count(*) from table(lc_piped_none)) "
     "from table(lc_piped_none)",
     "11|2", nullptr},
    {"PipelinedNoArgumentsDropped", "drop function lc_piped_none", nullptr, nullptr},
    {"PipelinedUsingRefused",
     "create or replace function lc_piped_using return lc_nums pipelined using lc_impl;",
     nullptr, "ORA-03001"},
    {"CollectionTypeDropped", "drop type lc_nums", nullptr, nullptr},
    // PERCENTILE_CONT over dates finds the date between the two around the percentile.
    {"PercentileContOfDates",
     "select to_char(percentile_cont(0.25) within group (order by d), 'YYYY-MM-DD HH24:MI'), "
     "to_char(percentile_cont(0.25) within group (order by d desc), 'YYYY-MM-DD HH24:MI'), "
     "percentile_cont(0.25) within group (order by n desc) * 10 from "
     "(select date '2024-01-01' d, 1 n from dual union all select date '2024-01-02', 2 "
     "from dual union all select date '2024-01-05', 5 from dual)",
     "2024-01-01 12:00|2024-01-03 12:00|35", nullptr},
    // … and over a window of each partition; text is read as numbers (ORA-01722 for one that
    // is none) and sorted as numbers.
    {"PercentileContOfDatesOver",
     "select g, to_char(percentile_cont(0.5) within group (order by d) over (partition by g), "
     "'YYYY-MM-DD HH24:MI'), to_char(percentile_cont(0.25) within group (order by d desc) "
     "over (partition by g), 'YYYY-MM-DD HH24:MI') from (select 1 g, date '2024-01-01' d "
     "from dual union all select 1, to_date('2024-01-04 06:00', 'YYYY-MM-DD HH24:MI') from dual "
     "union all select 2, null from dual) order by g, d",
     "1|2024-01-02 15:00|2024-01-03 10:30\n1|2024-01-02 15:00|2024-01-03 10:30\n2||", nullptr},
    {"PercentileContOfTextNumbers",
     "select percentile_cont(0.5) within group (order by w desc), "
     "percentile_cont(0.25) within group (order by w) * 10 from (select '1' w from dual "
     "union all select '4' from dual union all select null from dual "
     "union all select '10' from dual)",
     "4|25", nullptr},
    {"PercentileContOfWords",
     "select percentile_cont(0.5) within group (order by w) from (select 'x' w from dual)",
     nullptr, "ORA-01722"},
    // Oracle's own numbers for what it refuses.
    {"PercentileOutOfRange",
     "select percentile_cont(1.5) within group (order by x) from (select 1 x from dual)",
     nullptr, "ORA-30493"},
    {"MonthOfLetters", "select to_date('2024-ab-01', 'YYYY-MM-DD') from dual", nullptr,
     "ORA-01858"},
    {"DateCastToNumber", "select cast(sysdate as number) from dual", nullptr,
     "ORA-00932: inconsistent datatypes: expected NUMBER got DATE"},
    {"BlobTableMade", "create table lc_blob (b blob)", nullptr, nullptr},
    {"BlobComparedWithRaw", "select count(*) from lc_blob where b = hextoraw('00')", nullptr,
     "ORA-00932"},
    {"BlobTableDropped", "drop table lc_blob", nullptr, nullptr},
    {"ProcedureOfTwo", "create or replace procedure lc_two(a number, b number) is begin null; end;",
     nullptr, nullptr},
    {"PositionalAfterNamed", "begin lc_two(a => 1, 2); end;", nullptr, "ORA-06550"},
    {"ProcedureOfTwoDropped", "drop procedure lc_two", nullptr, nullptr},
    // The dictionary names national and interval types as Oracle does, and gives a length in
    // characters in bytes: four a character, two for a national one.
    {"DictionaryTableMade",
     "create table lc_dict (v varchar2(40 char), b varchar2(40), n nchar(4), nv nvarchar2(10), "
     "ds interval day(3) to second(2), ym interval year to month)",
     nullptr, nullptr},
    {"DictionaryTypes",
     "select column_name, data_type, data_length, char_length, char_used from user_tab_columns "
     "where table_name = 'LC_DICT' order by column_id",
     "V|VARCHAR2|160|40|C\nB|VARCHAR2|40|40|B\nN|NCHAR|8|4|C\nNV|NVARCHAR2|20|10|C\n"
     "DS|INTERVAL DAY(3) TO SECOND(2)|11|0|\nYM|INTERVAL YEAR(2) TO MONTH|5|0|",
     nullptr},
    // VSIZE counts a national text in its two-byte characters, padding and all.
    {"NationalTextsFilled", "insert into lc_dict (v, b, n, nv) values ('ab', 'ab', 'ab', 'xy')",
     nullptr, nullptr},
    {"NationalSizes", "select vsize(v), vsize(n), vsize(nv), vsize(b) from lc_dict", "2|8|4|2",
     nullptr},
    {"DictionaryTableDropped", "drop table lc_dict", nullptr, nullptr},
    // Interval columns read as Oracle writes them, by their precisions.
    {"IntervalTableMade",
     "create table lc_span (id number, ds interval day to second(0), ym interval year to month)",
     nullptr, nullptr},
    {"IntervalsFilled",
     "insert into lc_span select 1, interval '1 2:15:00' day to second, "
     "interval '2-3' year to month from dual union all select 2, "
     "interval '-1 02:00:00' day to second, interval '-1-2' year to month from dual",
     nullptr, nullptr},
    {"IntervalColumnsRead", "select ds, ym from lc_span order by id",
     "+01 02:15:00|+02-03\n-01 02:00:00|-01-02", nullptr},
    {"IntervalLeadTooLarge",
     "insert into lc_span (id, ds) values (3, interval '100' day(3))", nullptr,
     "ORA-01873: the leading precision of the interval is too small"},
    {"IntervalYearsTooMany",
     "update lc_span set ym = interval '123-1' year(3) to month where id = 1", nullptr,
     "ORA-01873"},
    {"IntervalLeadFits", "insert into lc_span (id, ds) values (4, interval '-99 23:00:00' day to second)",
     nullptr, nullptr},
    {"IntervalTableDropped", "drop table lc_span", nullptr, nullptr},
    // The sign of an interval literal is the whole value's.
    {"NegativeIntervalLiteral",
     "select to_char(interval '-1 02:00:00' day to second(0)), "
     "extract(hour from interval '-1 02:00:00' day to second), "
     "to_char(interval '-1-2' year to month) from dual",
     "-01 02:00:00|-2|-01-02", nullptr},
    // A BINARY_FLOAT beside a NUMBER: the number becomes a BINARY_FLOAT first; beside a
    // BINARY_DOUBLE both are doubles.
    {"BinaryFloatAgainstNumber",
     "select case when to_binary_float(0.1) = 0.1 then 'eq' else 'ne' end, "
     "case when to_binary_float(0.1) > 0.1 then 'gt' else 'le' end, "
     "case when 0.1 < to_binary_float(0.1) then 'lt' else 'ge' end, "
     "case when to_binary_float(0.1) = to_binary_double(0.1) then 'eq' else 'ne' end from dual",
     "eq|le|ge|ne", nullptr},
    {"BinaryFloatTableMade", "create table lc_bf (f binary_float, n number(5, 2))", nullptr,
     nullptr},
    {"BinaryFloatFilled", "insert into lc_bf values (0.1, 0.1)", nullptr, nullptr},
    {"BinaryFloatColumnAgainstNumber",
     "select (select count(*) from lc_bf where f = n), (select count(*) from lc_bf where n >= f), "
     "(select count(*) from lc_bf where f = 0.1) from dual",
     "1|1|1", nullptr},
    // Each number of an IN list or its subquery tested against a BINARY_FLOAT is one too.
    {"BinaryFloatInListOfNumbers",
     "select (select count(*) from lc_bf where f in (0.5, 0.1)), "
     "(select count(*) from lc_bf where f not in (0.1)), "
     "(select count(*) from lc_bf where to_binary_float(0.1) in (0.2, n)), "
     "(select count(*) from lc_bf where f in (select n from lc_bf)), "
     "(select count(*) from lc_bf where f not in (select 0.1 from dual)) from dual",
     "1|0|1|1|0", nullptr},
    // so is a number with a sign before it, and the one item of SELECT DISTINCT
    {"BinaryFloatNegativeFilled", "insert into lc_bf values (-0.1, 0.1)", nullptr, nullptr},
    {"BinaryFloatAgainstSignedNumbers",
     "select (select count(*) from lc_bf where f in (-0.1)), "
     "(select count(*) from lc_bf where f not in (-0.1, 1)), "
     "(select count(*) from lc_bf where f = -0.1), "
     "(select count(*) from lc_bf where -0.1 = f), "
     "(select count(*) from lc_bf where f = - n), "
     "(select count(*) from lc_bf where f in (0.5, +0.1)), "
     "(select count(*) from lc_bf where f in (select distinct n from lc_bf)), "
     "(select count(*) from lc_bf where f * -0.1 < 0) from dual",
     "1|1|1|1|1|1|1|1", nullptr},
    {"BinaryFloatTableDropped", "drop table lc_bf", nullptr, nullptr},
    // A CHAR beside what gives a VARCHAR2 (a cast, a trimmed, cut or padded text) compares
    // without padding; beside a literal with it.
    {"CharVarcharTableMade", "create table lc_cv (c char(5), v varchar2(5))", nullptr, nullptr},
    {"CharVarcharFilled", "insert into lc_cv values ('ab', 'ab')", nullptr, nullptr},
    {"CharAgainstVarcharResults",
     "select (select count(*) from lc_cv where c = cast(v as varchar2(5))), "
     "(select count(*) from lc_cv where rtrim(c) = c), "
     "(select count(*) from lc_cv where c = substr(v, 1)), "
     "(select count(*) from lc_cv where c <> rpad(v, 3)), "
     "(select count(*) from lc_cv where c = rpad(v, 5)), "
     "(select count(*) from lc_cv where c = 'ab') from dual",
     "0|0|0|1|1|1", nullptr},
    // LOWER, UPPER and INITCAP of a CHAR give a CHAR: it equals the CHAR and a literal with
    // blanks added, and keeps its blanks beside a VARCHAR2, in its length and beside ||, as a
    // CHAR column does beside a number.
    {"CharCaseFunctionsKeepChar",
     "select (select count(*) from lc_cv where c = lower(c)), "
     "(select count(*) from lc_cv where upper(c) = 'AB'), "
     "(select count(*) from lc_cv where lower(c) = v), "
     "(select count(*) from lc_cv where v = lower(c)), "
     "(select count(*) from lc_cv where initcap(c) = rtrim(initcap(v))), "
     "(select length(initcap(c)) || lower(c) || '#' from lc_cv), "
     "(select lower(c) || 5 || c || '#' from lc_cv) from dual",
     "1|1|0|0|0|5ab   #|ab   5ab   #", nullptr},
    // so do they of one another
    {"NestedCharCaseFunctionsKeepChar",
     "select (select count(*) from lc_cv where c = lower(upper(c))), "
     "(select count(*) from lc_cv where lower(upper(c)) = v), "
     "(select count(*) from lc_cv where v = initcap(lower(c))), "
     "(select lower(initcap(c)) || 5 || '#' from lc_cv), "
     "(select case when 1 = 1 then upper(lower(c)) else v end || '#' from lc_cv), "
     "(select count(*) from (select v from lc_cv union select lower(upper(c)) from lc_cv)) "
     "from dual",
     "1|0|0|ab   5#|AB   #|2", nullptr},
    // given their CHAR's length, they still group and sort by themselves (the server checks
    // that as it reads the statement: no row is needed)
    {"CharCallsGroupedAndOrdered",
     "select upper(c), count(*) from lc_cv where c is null group by upper(c) order by upper(c)",
     "", nullptr},
    {"CharCallsDistinctAndOrdered",
     "select distinct lower(c) from lc_cv where c is null order by lower(c)", "", nullptr},
    {"CharCaseFunctionInUnion",
     "select (select count(*) from (select v from lc_cv union select lower(c) from lc_cv)), "
     "(select count(*) from (select upper(c) from lc_cv union select upper(v) from lc_cv)) "
     "from dual",
     "2|2", nullptr},
    // A CHAR (a column, or LOWER, UPPER or INITCAP of one) given to a VARCHAR2 column keeps
    // its blanks, from VALUES, a query or SET alike.
    {"CharIntoVarcharTableMade", "create table lc_cx (n number, c char(5), v varchar2(10))",
     nullptr, nullptr},
    {"CharIntoVarcharFilled",
     "insert into lc_cx select 1, 'ab', 'x' from dual union all select 5, 'cd', 'y' from dual",
     nullptr, nullptr},
    {"CharIntoVarcharBySelect",
     "insert into lc_cx (n, c, v) select 2, c, c from lc_cx where n = 1 "
     "union all select 6, c, upper(c) v from lc_cx where n = 5",
     nullptr, nullptr},
    {"CharCallIntoVarcharBySelect", "insert into lc_cx select 3, c, lower(c) from lc_cx where n = 1",
     nullptr, nullptr},
    {"CharCallIntoVarcharBySubquery",
     "insert into lc_cx (n, v) values (4, (select initcap(c) from lc_cx where n = 1))", nullptr,
     nullptr},
    {"CharCallIntoVarcharBySet", "update lc_cx set v = upper(c) where n = 1", nullptr, nullptr},
    {"CharIntoVarcharBySetOfColumn", "update lc_cx set v = c where n = 5", nullptr, nullptr},
    {"CharIntoVarcharBySelectInBlock",
     "begin insert into lc_cx (n, c, v) select 7, c, c from lc_cx where n = 1; "
     "insert into lc_cx select 8, c, lower(c) l from lc_cx where n = 5; end;",
     nullptr, nullptr},
    {"CharVariableIntoVarcharInBlock",
     "declare k char(4) := 'z'; begin insert into lc_cx (v, n) select k, 9 from dual; end;",
     nullptr, nullptr},
    {"CharIntoVarcharProcedureMade",
     "create or replace procedure lc_cx_put is begin "
     "insert into lc_cx (n, c, v) select 10, c, upper(c) from lc_cx where n = 1; end;",
     nullptr, nullptr},
    {"CharIntoVarcharProcedureRun", "begin lc_cx_put; end;", nullptr, nullptr},
    {"CharIntoVarcharProcedureDropped", "drop procedure lc_cx_put", nullptr, nullptr},
    {"CharIntoVarcharRead",
     "select listagg(n || ':' || length(v) || v || '#', ',') within group (order by n) "
     "from lc_cx",
     "1:5AB   #,2:5ab   #,3:5ab   #,4:5Ab   #,5:5cd   #,6:5CD   #,7:5ab   #,8:5cd   #,"
     "9:4z   #,10:5AB   #",
     nullptr},
    // so does INSERT ALL and FIRST into each of its tables, which also write a number into a
    // VARCHAR2 and read a text into a DATE as the session's formats say
    {"MultiTableTargetMade", "create table lc_cy (n number, v varchar2(10), d date)", nullptr,
     nullptr},
    {"CharIntoVarcharByInsertAll",
     "insert all into lc_cy (n, v) values (n + 10, c) into lc_cx (n, v) values (n + 20, lower(c)) "
     "into lc_cy values (n + 30, nls_upper(c), '03-APR-24') into lc_cy (v, n) values (0.5, 40) "
     "select n, c from lc_cx where n = 1",
     nullptr, nullptr},
    {"CharIntoVarcharByInsertFirst",
     "insert first when n > 5 then into lc_cx (n, v) values (n + 40, c) "
     "when c = 'ab' then into lc_cy (v, n) values (upper(c), n + 50) "
     "else into lc_cy (n, v) values (n + 60, c) select n, c from lc_cx where n in (1, 5)",
     nullptr, nullptr},
    {"CharIntoVarcharByMultiTableInsertRead",
     "select (select listagg(n || ':' || v || '#' || to_char(d, 'YYYY-MM-DD'), ',') "
     "within group (order by n) from lc_cy), "
     "(select listagg(n || ':' || v || '#', ',') within group (order by n) from lc_cx "
     "where n > 20) from dual",
     "11:ab   #,31:AB   #2024-04-03,40:.5#,51:AB   #,65:cd   #|21:ab   #", nullptr},
    {"MultiTableClobTargetMade", "create table lc_ck (n number, k clob)", nullptr, nullptr},
    {"TextIntoClobByInsertAll",
     "insert all into lc_ck values (1, 'x') into lc_ck (k, n) values (c || 'y', 2) "
     "select c from lc_cx where n = 1",
     nullptr, nullptr},
    {"TextIntoClobByInsertAllRead",
     "select listagg(n || ':' || to_char(k) || '#', ',') within group (order by n) from lc_ck",
     "1:x#,2:ab   y#", nullptr},
    {"MultiTableClobTargetDropped", "drop table lc_ck", nullptr, nullptr},
    {"MultiTableTargetDropped", "drop table lc_cy", nullptr, nullptr},
    {"CharIntoVarcharTableDropped", "drop table lc_cx", nullptr, nullptr},
    // The same for a CHAR inside a larger item (||, NVL, CASE, DECODE), at top level and in
    // blocks, and a CHAR variable or a CHAR field of a table's row given by VALUES in a block.
    {"CharInItemTableMade", "create table lc_cy (n number, c char(5), v varchar2(12))", nullptr,
     nullptr},
    {"CharInItemFilled", "insert into lc_cy (n, c, v) values (1, 'ab', 'x')", nullptr, nullptr},
    {"CharConcatIntoVarchar",
     "insert into lc_cy (n, v) select 2, c || '' from lc_cy where n = 1 "
     "union all select 3, c || '!' from lc_cy where n = 1",
     nullptr, nullptr},
    {"CharInCallsIntoVarchar",
     "insert into lc_cy (n, v) select 4, nvl(c, 'z') from lc_cy where n = 1 "
     "union all select 5, case when n = 1 then c else 'zz' end from lc_cy where n = 1 "
     "union all select 6, decode(n, 1, c, 'z') from lc_cy where n = 1",
     nullptr, nullptr},
    {"CharConcatIntoVarcharInBlock",
     "begin insert into lc_cy (n, v) select 12, c || '' from lc_cy where n = 1; "
     "insert into lc_cy (n, v) select 13, c || '!' from lc_cy where n = 1; end;",
     nullptr, nullptr},
    {"CharInCallsIntoVarcharInBlock",
     "begin insert into lc_cy (n, v) select 14, nvl(c, 'z') from lc_cy where n = 1; "
     "insert into lc_cy (n, v) select 15, case when n = 1 then c else 'zz' end from lc_cy "
     "where n = 1; "
     "insert into lc_cy (n, v) select 16, decode(n, 1, c, 'z') from lc_cy where n = 1; end;",
     nullptr, nullptr},
    {"CharVariableByValuesInBlock",
     "declare k char(4) := 'z'; begin insert into lc_cy (n, v) values (22, k); "
     "insert into lc_cy (n, v) values (23, nvl(k, 'q')); end;",
     nullptr, nullptr},
    {"CharFieldIntoVarcharInBlock",
     "declare r lc_cy%rowtype; begin select * into r from lc_cy where n = 1; "
     "insert into lc_cy (n, v) values (20, r.c); "
     "insert into lc_cy (n, v) select 21, r.c from dual; "
     "insert into lc_cy (n, v) values (24, decode(r.n, 1, r.c)); end;",
     nullptr, nullptr},
    // INSERT ALL and FIRST run in a block as at top level.
    {"InsertAllAndFirstInBlock",
     "declare k number := 2; begin insert all into lc_cy (n, v) values (30, 'p') "
     "into lc_cy (n, v) values (31, w) select v w from lc_cy where n = 1; "
     "insert first when n = 1 then into lc_cy (n, v) values (32, 'r' || k) "
     "else into lc_cy (n, v) values (33, 's') select n from lc_cy where n = 1; end;",
     nullptr, nullptr},
    {"CharInItemRead",
     "select listagg(n || ':' || length(v) || v || '#', ',') within group (order by n) "
     "from lc_cy where n > 1",
     "2:5ab   #,3:6ab   !#,4:5ab   #,5:5ab   #,6:5ab   #,12:5ab   #,13:6ab   !#,14:5ab   #,"
     "15:5ab   #,16:5ab   #,20:5ab   #,21:5ab   #,22:4z   #,23:4z   #,24:5ab   #,30:1p#,"
     "31:1x#,32:2r2#",
     nullptr},
    {"CharInItemTableDropped", "drop table lc_cy", nullptr, nullptr},
    // The query's columns an INSERT ALL or FIRST gives to VARCHAR2 columns keep a CHAR's
    // blanks and take a number as Oracle writes it, by place where the INTO has no VALUES, at
    // top level and in blocks; a condition still compares the CHAR blank-padded. A block's
    // SQL%ROWCOUNT counts the rows of every INTO.
    {"MultiTableCharTableMade", "create table lc_cq (n number, c char(5), v varchar2(12))", nullptr,
     nullptr},
    {"MultiTableCharFilled", "insert into lc_cq (n, c) values (1, 'ab')", nullptr, nullptr},
    {"CharByPlaceIntoVarcharByInsertAll",
     "insert all into lc_cq (n, v) into lc_cq (v, n) values (c, m + 1) "
     "select n + 10 m, c from lc_cq where n = 1",
     nullptr, nullptr},
    {"CharByPlaceIntoVarcharByInsertFirst",
     "insert first when c = 'ab' then into lc_cq select n + 20, c, c w from lc_cq where n = 1",
     nullptr, nullptr},
    {"NumberByPlaceIntoVarcharByInsertAll", "insert all into lc_cq (v, n) select 0.5, 13 from dual",
     nullptr, nullptr},
    {"CharIntoVarcharByInsertAllInBlock",
     "declare k char(4) := 'z'; begin insert all into lc_cq (n, v) values (n + 1, c) "
     "into lc_cq (n, c, v) into lc_cq (n, v) values (34, k) "
     "select n + 30 n, c, c w from lc_cq where n = 1; "
     "insert first when c = 'ab' then into lc_cq select n + 40, c, c w from lc_cq where n = 1; "
     "end;",
     nullptr, nullptr},
    {"RowCountOfInsertAllInBlock",
     "declare k number; begin insert all into lc_cq (n, v) values (50, 'a') "
     "into lc_cq (n, v) values (51, 'b') select 1 from dual; k := sql%rowcount; "
     "insert into lc_cq (n, v) values (52, k); "
     "insert first when 1 = 2 then into lc_cq (n) values (53) select 1 from dual; "
     "insert into lc_cq (n, v) values (54, sql%rowcount || case when sql%notfound then 'n' end); "
     "end;",
     nullptr, nullptr},
    {"CharByPlaceIntoVarcharRead",
     "select listagg(n || ':' || length(v) || v || '#', ',') within group (order by n) "
     "from lc_cq where n > 1",
     "11:5ab   #,12:5ab   #,13:2.5#,21:5ab   #,31:5ab   #,32:5ab   #,34:4z   #,41:5ab   #,"
     "50:1a#,51:1b#,52:12#,54:20n#",
     nullptr},
    {"MultiTableCharTableDropped", "drop table lc_cq", nullptr, nullptr},
    // INSERT ALL and FIRST whose query gives its columns by a *, starts with WITH or stands in
    // parentheses: a CHAR still keeps its blanks in a VARCHAR2 column, at top level and in
    // blocks; in a stored procedure and function they run, and SQL%ROWCOUNT counts their rows.
    {"MultiTableQueryTargetMade", "create table lc_ia (n number, c char(5), v varchar2(12))",
     nullptr, nullptr},
    {"MultiTableQueryUnitTargetMade", "create table lc_ib (n number, v varchar2(12))", nullptr,
     nullptr},
    {"MultiTableQuerySourceMade", "create table lc_is (c char(5), n number)", nullptr, nullptr},
    {"MultiTableQuerySourceFilled", "insert into lc_is values ('ab', 10)", nullptr, nullptr},
    {"MultiTableNumberTableMade", "create table lc_in (n number, m number)", nullptr, nullptr},
    {"MultiTableNumberTableFilled", "insert into lc_in values (1, 2)", nullptr, nullptr},
    {"StarIntoVarcharByInsertAll",
     "insert all into lc_ia (v, n) into lc_ia (v, n, c) values (c, n + 1, c) select * from lc_is",
     nullptr, nullptr},
    {"AliasStarIntoVarcharByInsertAll",
     "insert all into lc_ia (v, c, n) select s.*, s.n + 10 from lc_is s", nullptr, nullptr},
    {"WithQueryIntoVarcharByInsertAll",
     "insert all into lc_ia (n, v) with q as (select n + 20 m, c from lc_is) select m, c from q",
     nullptr, nullptr},
    {"StarOfWithQueryIntoVarcharByInsertAll",
     "insert all into lc_ia (v, n) with q as (select c, n + 30 m from lc_is) select * from q",
     nullptr, nullptr},
    {"ParenthesizedQueryIntoVarcharByInsertFirst",
     "insert first when n > 0 then into lc_ia (n, v) (select n + 40 n, c from lc_is)", nullptr,
     nullptr},
    {"MultiTableQueryRead",
     "select listagg(n || ':' || length(v) || v || '#', ',') within group (order by n) from lc_ia",
     "10:5ab   #,11:5ab   #,20:5ab   #,30:5ab   #,40:5ab   #,50:5ab   #", nullptr},
    {"MultiTableQueriesInBlock",
     "begin insert all into lc_ib (v, n) select * from lc_is; "
     "insert first when m > 0 then into lc_ib (n, v) "
     "with q as (select n + 1 m, c from lc_is) select m, c from q; "
     "insert all into lc_ib (n, v) (select n + 2, c from lc_is); end;",
     nullptr, nullptr},
    {"OwnedTableMade", "create table lc_owner.lc_io (c char(5), n number)", nullptr, nullptr},
    {"OwnedTableFilled", "insert into lc_owner.lc_io values ('ab', 50)", nullptr, nullptr},
    {"OwnedRowRecordCharIntoVarchar",
     "declare r lc_owner.lc_io%rowtype; begin select * into r from lc_owner.lc_io; "
     "insert into lc_ib (n, v) values (r.n, r.c); "
     "insert into lc_ib (n, v) select r.n + 1, nvl(r.c, 'z') from dual; end;",
     nullptr, nullptr},
    {"OwnedTableDropped", "drop table lc_owner.lc_io", nullptr, nullptr},
    {"StarIntoNumbersByInsertAllInBlock",
     "begin insert all into lc_in (m, n) into lc_ib (n) values (m + 70) select * from lc_in; end;",
     nullptr, nullptr},
    {"StarIntoNumbersRead", "select listagg(n || ':' || m, ',') within group (order by n) from lc_in",
     "1:2,2:1", nullptr},
    {"InsertAllInProcedureMade",
     "create or replace procedure lc_ip(k out number) is begin "
     "insert all into lc_ib (n, v) values (n + 10, c) into lc_ib (v, n) values (c, n + 11) "
     "select n, c from lc_is; k := sql%rowcount; end;",
     nullptr, nullptr},
    {"InsertFirstInFunctionMade",
     "create or replace function lc_if return number is begin "
     "insert first when n > 100 then into lc_ib (n) values (0) "
     "else into lc_ib (n, v) select n + 20 n, c from lc_is; return sql%rowcount; end;",
     nullptr, nullptr},
    {"InsertAllInUnitsRun",
     "declare k number; j number; begin lc_ip(k); j := lc_if(); "
     "insert into lc_ib (n, v) values (40, k || ':' || j); end;",
     nullptr, nullptr},
    {"RowCountPackageMade",
     "create or replace package lc_pr is g number := 1; function f return number; end;", nullptr,
     nullptr},
    {"RowCountPackageBodyMade",
     "create or replace package body lc_pr is function f return number is begin "
     "update lc_ib set v = v where n in (10, 11); return sql%rowcount * 10 + g; end; "
     "begin insert into lc_ib (n, v) values (45, 'init'); end;",
     nullptr, nullptr},
    {"RowCountInPackageRun",
     "declare k number; begin k := lc_pr.f(); insert into lc_ib (n, v) values (46, k); end;",
     nullptr, nullptr},
    {"RowCountPackageDropped", "drop package lc_pr", nullptr, nullptr},
    // A function that takes no argument, named alone in a query of DUAL or in an expression of
    // PL/SQL, is called; a name that is no such function is still an invalid identifier, and a
    // block's variable of the name is the variable.
    {"FunctionWithoutArgumentsMade",
     "create or replace function lc_ig(p varchar2 := 'g') return varchar2 is begin return p; end;",
     nullptr, nullptr},
    {"FunctionWithoutArgumentsInDualQuery",
     "select lc_ig, lc_ig || 'h', upper(lc_ig) u, dummy from dual where lc_ig = 'g' order by lc_ig",
     "g|gh|G|X", nullptr},
    {"NoFunctionOfTheNameInDualQuery", "select lc_ig, lc_nothing from dual", nullptr,
     "ORA-00904: \"LC_NOTHING\": invalid identifier"},
    {"FunctionWithoutArgumentsInFunctionMade",
     "create or replace function lc_ih return varchar2 is begin return lc_ig || 'h'; end;", nullptr,
     nullptr},
    {"FunctionWithoutArgumentsInBlock",
     "declare k varchar2(10) := lc_ig; j varchar2(10); begin select lc_ig || k into j from dual; "
     "if lc_ig = 'g' then j := j || lc_ig; end if; "
     "for i in 1 .. length(lc_ig) loop j := j || lc_ig; end loop; "
     "insert into lc_ib (n, v) values (60, j); "
     "insert into lc_ib (n, v) select 61, lc_ih from dual; end;",
     nullptr, nullptr},
    {"VariableNamedAsFunctionInBlock",
     "declare lc_ig varchar2(5) := 'v'; begin insert into lc_ib (n, v) values (62, lc_ig); end;",
     nullptr, nullptr},
    {"MultiTableQueryInUnitsRead",
     "select listagg(n || ':' || length(v) || v || '#', ',') within group (order by n) from lc_ib",
     "10:5ab   #,11:5ab   #,12:5ab   #,20:5ab   #,21:5ab   #,30:5ab   #,40:32:1#,45:4init#,46:221#,"
     "50:5ab   #,"
     "51:5ab   #,60:4gggg#,61:2gh#,62:1v#,72:#",
     nullptr},
    // … and in an UPDATE's, DELETE's or MERGE's own expressions, where no column of the
    // statement's tables has its name, at top level and in a block.
    {"FunctionWithoutArgumentsInUpdate",
     "update lc_ib set v = lc_ig || n where n = 60 and v <> lc_ig", nullptr, nullptr},
    {"FunctionWithoutArgumentsInDelete", "delete from lc_ib where v = lc_ih", nullptr, nullptr},
    {"FunctionWithoutArgumentsInMergeUpdate",
     "merge into lc_ib b using lc_is s on (b.n = s.n + 52) "
     "when matched then update set v = lc_ig || s.n",
     nullptr, nullptr},
    {"FunctionWithoutArgumentsInMergeInsert",
     "merge into lc_ib b using lc_is s on (b.n = s.n + 90) "
     "when not matched then insert (n, v) values (s.n + 90, lc_ih)",
     nullptr, nullptr},
    {"NoFunctionOfTheNameInUpdate", "update lc_ib set v = lc_nothing where n = 60", nullptr,
     "ORA-00904: \"LC_NOTHING\": invalid identifier"},
    {"FunctionWithoutArgumentsInBlockChanges",
     "declare k number := 100; begin update lc_ib set v = v || lc_ig where n = k; "
     "delete from lc_ib where v = lc_ig || n and n = 60; end;",
     nullptr, nullptr},
    {"FunctionsWithoutArgumentsInChangesRead",
     "select listagg(n || ':' || v, ',') within group (order by n) from lc_ib where n >= 60",
     "62:g10,72:,100:ghg", nullptr},
    {"FunctionWithoutArgumentsDropped", "drop function lc_ig", nullptr, nullptr},
    {"FunctionWithoutArgumentsInFunctionDropped", "drop function lc_ih", nullptr, nullptr},
    {"InsertAllProcedureDropped", "drop procedure lc_ip", nullptr, nullptr},
    {"InsertFirstFunctionDropped", "drop function lc_if", nullptr, nullptr},
    {"MultiTableQueryTargetDropped", "drop table lc_ia", nullptr, nullptr},
    {"MultiTableQueryUnitTargetDropped", "drop table lc_ib", nullptr, nullptr},
    {"MultiTableQuerySourceDropped", "drop table lc_is", nullptr, nullptr},
    {"MultiTableNumberTableDropped", "drop table lc_in", nullptr, nullptr},
    // A CASE, NVL2 or DECODE giving a CHAR in one branch and a VARCHAR2 in another gives the
    // CHAR with its blanks.
    {"CharResultBesideVarcharResult",
     "select (select case when 1 = 1 then c else v end || '#' from lc_cv), "
     "(select case when 1 = 0 then v else c end || '#' from lc_cv), "
     "(select nvl2(v, c, v) || '#' from lc_cv), "
     "(select decode(v, 'ab', lower(c), v) || '#' from lc_cv), "
     "(select length(case when v is null then v else upper(c) end) from lc_cv), "
     "(select nvl2(c, substr(v, 1), initcap(c)) || '#' from lc_cv) from dual",
     "ab   #|ab   #|ab   #|ab   #|5|ab#", nullptr},
    // NLS_UPPER, NLS_LOWER and NLS_INITCAP of a CHAR give a CHAR as UPPER, LOWER and INITCAP
    // do, with the sort named or not.
    {"CharNlsCaseFunctionsKeepChar",
     "select (select count(*) from lc_cv where c = nls_lower(c)), "
     "(select count(*) from lc_cv where nls_upper(c, 'NLS_SORT = XGERMAN') = 'AB'), "
     "(select count(*) from lc_cv where nls_lower(c) = v), "
     "(select count(*) from lc_cv where v = nls_initcap(lower(c), 'NLS_SORT = XDUTCH')), "
     "(select length(nls_upper(c)) || nls_initcap(c) || '#' from lc_cv), "
     "(select nls_upper(c) || 5 || nls_lower(upper(c), 'NLS_SORT = BINARY') || '#' from lc_cv), "
     "(select case when 1 = 1 then nls_upper(c) else v end || '#' from lc_cv), "
     "(select nls_upper('ab', 'NLS_SORT = XGERMAN') || nls_initcap(v) || '#' from lc_cv) "
     "from dual",
     "1|1|0|0|5Ab   #|AB   5ab   #|AB   #|ABAb#", nullptr},
    {"CharVarcharTableDropped", "drop table lc_cv", nullptr, nullptr},
    // MERGE's DELETE WHERE reads the target's row: a column named alone is the target's,
    // though the source selects one of that name.
    {"MergeTableMade", "create table lc_mg (id number, sal number, name varchar2(10))", nullptr,
     nullptr},
    {"MergeFilled",
     "insert into lc_mg select 1, 50, 'a' from dual union all select 2, 150, 'b' from dual "
     "union all select 3, 200, 'c' from dual",
     nullptr, nullptr},
    {"MergeDeleteWhereOfTargetColumn",
     "merge into lc_mg t using (select id, sal from lc_mg where id < 3) s on (t.id = s.id) "
     "when matched then update set t.name = 'x' delete where sal > 100",
     nullptr, nullptr},
    {"MergeDeletedTheUpdatedRow", "select id || name from lc_mg order by id", "1x\n3c", nullptr},
    {"MergeTableDropped", "drop table lc_mg", nullptr, nullptr},
    // A call that two overloads of a package match alike: the compiler refuses it.
    {"OverloadsMade",
     "create or replace package lc_pk is procedure p(a number); "
     "procedure p(a number, b number := 0); end;",
     nullptr, nullptr},
    {"OverloadsBodyMade",
     "create or replace package body lc_pk is procedure p(a number) is begin null; end; "
     "procedure p(a number, b number := 0) is begin null; end; end;",
     nullptr, nullptr},
    {"OverloadOfTwoArguments", "begin lc_pk.p(1, 2); end;", nullptr, nullptr},
    {"AmbiguousOverload", "begin lc_pk.p(1); end;", nullptr,
     "PLS-00307: too many declarations of 'P' match this call"},
    {"OverloadsDropped", "drop package lc_pk", nullptr, nullptr},
    // NLSSORT's RUSSIAN keys: the alphabet's order whatever the case, Latin letters first.
    {"RussianSortKeys",
     "select w from (select 'Яблоко' w from dual union all select 'арбуз' from dual union all "
     "select 'Банан' from dual union all select 'жук' from dual union all select 'apple' from dual "
     "union all select 'Zebra' from dual) order by nlssort(w, 'NLS_SORT = RUSSIAN')",
     "apple\nZebra\nарбуз\nБанан\nжук\nЯблоко", nullptr},
    // The session's RUSSIAN sort orders text by those keys: a column, a position, an alias,
    // DESC, a window; numbers stay numbers, and the binary sort puts the code points back.
    {"RussianSortTableMade", "create table lc_ru (id number, w varchar2(20))", nullptr, nullptr},
    {"RussianSortFilled",
     "insert into lc_ru select 1, 'Яблоко' from dual union all select 2, 'арбуз' from dual "
     "union all select 3, 'Банан' from dual union all select 4, 'жук' from dual "
     "union all select 5, 'apple' from dual union all select 6, 'вишня' from dual",
     nullptr, nullptr},
    {"SetRussianSort", "alter session set nls_sort = russian", nullptr, nullptr},
    {"RussianSortOfColumn",
     "select (select value from nls_session_parameters where parameter = 'NLS_SORT'), w "
     "from lc_ru order by w",
     "RUSSIAN|apple\nRUSSIAN|арбуз\nRUSSIAN|Банан\nRUSSIAN|вишня\nRUSSIAN|жук\nRUSSIAN|Яблоко",
     nullptr},
    {"RussianSortOfPosition", "select w, id from lc_ru where id < 5 order by 1 desc",
     "Яблоко|1\nжук|4\nБанан|3\nарбуз|2", nullptr},
    {"RussianSortOfAlias", "select w as word from lc_ru where id in (1, 3, 5) order by word",
     "apple\nБанан\nЯблоко", nullptr},
    {"RussianSortInWindow",
     "select w, row_number() over (order by w) from lc_ru where id in (1, 2, 3) order by id",
     "Яблоко|3\nарбуз|1\nБанан|2", nullptr},
    {"NumbersSortedUnderRussian", "select id from lc_ru where id > 3 order by id desc",
     "6\n5\n4", nullptr},
    {"SetBinarySortAfterRussian", "alter session set nls_sort = binary", nullptr, nullptr},
    {"BinarySortAfterRussian", "select w from lc_ru order by w",
     "apple\nБанан\nЯблоко\nарбуз\nвишня\nжук", nullptr},
    // The Russian language brings its sort; the American one the binary sort again.
    {"SetRussianLanguage", "alter session set nls_language = russian", nullptr, nullptr},
    {"RussianLanguageSorts", "select w from lc_ru where id < 4 order by w",
     "арбуз\nБанан\nЯблоко", nullptr},
    {"SetAmericanLanguage", "alter session set nls_language = american", nullptr, nullptr},
    {"AmericanLanguageSortsBinary", "select w from lc_ru where id < 4 order by w",
     "Банан\nЯблоко\nарбуз", nullptr},
    {"RussianSortTableDropped", "drop table lc_ru", nullptr, nullptr},
    // Under the RUSSIAN sort a DISTINCT query and a set operation sort by the keys too (by a
    // position, a name of the first query or an alias), a query around one keeps its order,
    // and the queries of a block sort so.
    {"RussianDistinctTableMade", "create table lc_rd (id number, w varchar2(20))", nullptr,
     nullptr},
    {"RussianDistinctFilled",
     "insert into lc_rd select 1, 'Яблоко' from dual union all select 2, 'арбуз' from dual "
     "union all select 3, 'Банан' from dual union all select 4, 'арбуз' from dual "
     "union all select 5, 'apple' from dual union all select 6, 'Банан' from dual",
     nullptr, nullptr},
    {"RussianDistinctOutTableMade", "create table lc_rd_out (n number, v varchar2(200))",
     nullptr, nullptr},
    {"SortingFunctionMade",
     "create or replace function lc_sorted_words return varchar2 is s varchar2(200); "
     "type t is table of varchar2(20); v t := t('Яблоко'); begin "
     "for r in (select w from lc_rd where id < 4 order by w) loop s := s || r.w || ','; "
     "end loop; for r in (select w, row_number() over (order by w desc) n from lc_rd "
     "where id in (2, 3) order by 2) loop s := s || r.n || r.w; end loop; "
     "for r in (select w from lc_rd where id < 4 order by case when w = v(1) then 0 else 1 end, "
     "w) loop s := s || r.w || '.'; end loop; return s; end;",
     nullptr, nullptr},
    {"SortingSetsFunctionMade",
     "create or replace function lc_sorted_sets return varchar2 is s varchar2(200); begin "
     "select listagg(w, ',') within group (order by w) into s from lc_rd where id < 4; "
     "for r in (select distinct w from lc_rd where id > 1 order by w desc) loop "
     "s := s || ';' || r.w; end loop; "
     "for r in (select w from lc_rd where id = 1 union select 'ёж' from dual order by 1) loop "
     "s := s || ';' || r.w; end loop; return s; end;",
     nullptr, nullptr},
    {"SortedViewMade",
     "create or replace view lc_rd_sorted as select w, id from lc_rd where id < 4 order by w",
     nullptr, nullptr},
    // so do a view's DISTINCT query and set operation, the view's columns being the query's
    {"DistinctSortedViewMade",
     "create or replace view lc_rd_distinct as select distinct w from lc_rd order by w", nullptr,
     nullptr},
    {"SetSortedViewMade",
     "create or replace view lc_rd_sets as select w, id from lc_rd where id < 3 "
     "union select 'ёж', 0 from dual order by 1 desc, id",
     nullptr, nullptr},
    {"SetRussianSortAgain", "alter session set nls_sort = russian", nullptr, nullptr},
    {"ViewSortsByTheReadersSort", "select w from lc_rd_sorted", "арбуз\nБанан\nЯблоко",
     nullptr},
    {"DistinctViewSortsByTheReadersSort", "select * from lc_rd_distinct",
     "apple\nарбуз\nБанан\nЯблоко", nullptr},
    {"SetViewSortsByTheReadersSort", "select w || id from lc_rd_sets", "Яблоко1\nёж0\nарбуз2",
     nullptr},
    {"DistinctViewMadeUnderRussian",
     "create or replace view lc_rd_made as select distinct r.w as word, r.id from lc_rd r "
     "where r.id > 2 order by word desc, r.id",
     nullptr, nullptr},
    {"DistinctViewMadeUnderRussianRead", "select word || id from lc_rd_made",
     "Банан3\nБанан6\nарбуз4\napple5", nullptr},
    {"SetsFunctionSortsByTheCallersSort", "select lc_sorted_sets() from dual",
     "арбуз,Банан,Яблоко;Банан;арбуз;apple;ёж;Яблоко", nullptr},
    {"FunctionSortsByTheCallersSort", "select lc_sorted_words() from dual",
     "арбуз,Банан,Яблоко,1Банан2арбузЯблоко.арбуз.Банан.", nullptr},
    {"SortingProcedureMadeUnderRussian",
     "create or replace procedure lc_sorting is cursor c is select w from lc_rd where id < 4 "
     "order by 1 desc; s varchar2(200); begin for r in c loop s := s || r.w || ','; end loop; "
     "insert into lc_rd_out values (4, s); end;",
     nullptr, nullptr},
    {"SortingProcedureRun", "begin lc_sorting; end;", nullptr, nullptr},
    {"RussianSortOfDistinct", "select distinct w from lc_rd order by w",
     "apple\nарбуз\nБанан\nЯблоко", nullptr},
    {"RussianSortOfDistinctAlias",
     "select distinct w as word, length(w) from lc_rd where id > 1 order by word desc",
     "Банан|5\nарбуз|5\napple|5", nullptr},
    {"RussianSortOfDistinctPosition", "select distinct w from lc_rd where id < 4 order by 1",
     "арбуз\nБанан\nЯблоко", nullptr},
    {"RussianSortOfDistinctExpression",
     "select distinct upper(r.w), r.w from lc_rd r where r.id < 5 order by upper(r.w) desc, w",
     "ЯБЛОКО|Яблоко\nБАНАН|Банан\nАРБУЗ|арбуз", nullptr},
    {"RussianSortOfDistinctUnselected", "select distinct w from lc_rd order by id", nullptr,
     "ORA-01791"},
    {"RussianSortOfUnion",
     "select w from lc_rd where id < 3 union select 'вишня' from dual order by 1",
     "арбуз\nвишня\nЯблоко", nullptr},
    {"RussianSortOfUnionAllByName",
     "select w, id from lc_rd where id in (1, 3) union all select 'ёж', 0 from dual "
     "union all select w, id from lc_rd where id = 2 order by w desc, id",
     "Яблоко|1\nёж|0\nБанан|3\nарбуз|2", nullptr},
    {"RussianSortOfMinus",
     "select w from lc_rd minus select w from lc_rd where id = 5 order by w",
     "арбуз\nБанан\nЯблоко", nullptr},
    {"RussianSortOfIntersect",
     "select w from lc_rd where id > 1 intersect select w from lc_rd where id < 6 order by 1 desc",
     "Банан\nарбуз\napple", nullptr},
    {"RussianSortOfUnionInView",
     "select * from (select w from lc_rd where id > 4 union select 'ёж' from dual order by 1) "
     "where rownum <= 2",
     "apple\nБанан", nullptr},
    {"RussianSortOfDistinctInView",
     "select * from (select distinct w from lc_rd order by w desc) where rownum <= 2",
     "Яблоко\nБанан", nullptr},
    {"RussianSortInBlockLoop",
     "declare s varchar2(200); begin for r in (select w from lc_rd where id < 4 order by w) loop "
     "s := s || r.w || ','; end loop; insert into lc_rd_out values (1, s); end;",
     nullptr, nullptr},
    {"RussianSortInBlockCursor",
     "declare cursor c is select distinct w from lc_rd order by 1 desc; s varchar2(200); begin "
     "for r in c loop s := s || r.w || ','; end loop; insert into lc_rd_out values (2, s); end;",
     nullptr, nullptr},
    {"RussianSortInSelectInto",
     "declare s varchar2(200); f varchar2(20); begin "
     "select listagg(w, ',') within group (order by w) into s from lc_rd where id < 4; "
     "select w into f from lc_rd order by w fetch first 1 rows only; "
     "insert into lc_rd_out values (3, s || ';' || f); end;",
     nullptr, nullptr},
    {"RussianSortsOfBlocks", "select n, v from lc_rd_out order by n",
     "1|арбуз,Банан,Яблоко,\n2|Яблоко,Банан,арбуз,apple,\n3|арбуз,Банан,Яблоко;apple\n"
     "4|Яблоко,Банан,арбуз,",
     nullptr},
    {"SetBinarySortAgain", "alter session set nls_sort = binary", nullptr, nullptr},
    {"BinarySortOfDistinct", "select distinct w from lc_rd order by w",
     "apple\nБанан\nЯблоко\nарбуз", nullptr},
    {"FunctionSortsBinaryAgain", "select lc_sorted_words() from dual",
     "Банан,Яблоко,арбуз,1арбуз2БананЯблоко.Банан.арбуз.", nullptr},
    {"SetsFunctionSortsBinaryAgain", "select lc_sorted_sets() from dual",
     "Банан,Яблоко,арбуз;арбуз;Банан;apple;Яблоко;ёж", nullptr},
    {"SortingSetsFunctionDropped", "drop function lc_sorted_sets", nullptr, nullptr},
    {"ViewSortsBinaryAgain", "select w from lc_rd_sorted", "Банан\nЯблоко\nарбуз", nullptr},
    {"DistinctViewSortsBinaryAgain", "select * from lc_rd_distinct",
     "apple\nБанан\nЯблоко\nарбуз", nullptr},
    {"SetViewSortsBinaryAgain", "select w || id from lc_rd_sets", "ёж0\nарбуз2\nЯблоко1",
     nullptr},
    {"MadeViewSortsBinaryAgain", "select word || id from lc_rd_made",
     "арбуз4\nБанан3\nБанан6\napple5", nullptr},
    {"SortedViewColumnsAreTheQuerys",
     "select column_name from user_tab_columns where table_name = 'LC_RD_MADE' "
     "order by column_id",
     "WORD\nID", nullptr},
    {"SortedViewsDropped", "drop view lc_rd_distinct", nullptr, nullptr},
    {"SetSortedViewDropped", "drop view lc_rd_sets", nullptr, nullptr},
    {"MadeSortedViewDropped", "drop view lc_rd_made", nullptr, nullptr},
    {"SortedViewDropped", "drop view lc_rd_sorted", nullptr, nullptr},
    {"SortingProcedureDropped", "drop procedure lc_sorting", nullptr, nullptr},
    {"SortingFunctionDropped", "drop function lc_sorted_words", nullptr, nullptr},
    {"RussianDistinctOutTableDropped", "drop table lc_rd_out", nullptr, nullptr},
    {"RussianDistinctTableDropped", "drop table lc_rd", nullptr, nullptr},
    // WITHIN GROUP under the RUSSIAN sort: a hypothetical function ranks its value among the
    // rows' by the keys, PERCENTILE_DISC of text gives the value (not its key); a stored
    // function and a view sort by the sort of the session that calls or reads them. NULLs come
    // last ascending, first descending. Each takes one value for each key of its order.
    {"WithinGroupTableMade", "create table lc_rh (id number, w varchar2(20))", nullptr, nullptr},
    {"WithinGroupFilled",
     "insert into lc_rh select 1, 'Яблоко' from dual union all select 2, 'арбуз' from dual "
     "union all select 3, 'Банан' from dual union all select 4, 'apple' from dual "
     "union all select 5, null from dual",
     nullptr, nullptr},
    {"WithinGroupFunctionMade",
     "create or replace function lc_ranked(x varchar2, p number) return varchar2 is r number; "
     "d varchar2(20); begin select rank(x) within group (order by w), "
     "percentile_disc(p) within group (order by w desc) into r, d from lc_rh; return r || d; end;",
     nullptr, nullptr},
    {"WithinGroupViewMade",
     "create or replace view lc_rh_view as select "
     "dense_rank('банан', 1) within group (order by w desc, id) d, "
     "cume_dist('Б') within group (order by w) * 6 c, "
     "percentile_disc(0.5) within group (order by w desc) p from lc_rh",
     nullptr, nullptr},
    {"WithinGroupBinary",
     "select rank('Б') within group (order by w), percentile_disc(0.5) within group (order by w), "
     "percent_rank('Б', 0) within group (order by w, id) * 100, "
     "percentile_disc(0.5) within group (order by id) from lc_rh",
     "2|Банан|20|3", nullptr},
    {"WithinGroupFunctionBinary", "select lc_ranked('Б', 0) from dual", "2арбуз", nullptr},
    {"WithinGroupViewBinary", "select d, c, p from lc_rh_view", "2|2|Яблоко", nullptr},
    {"WithinGroupSetRussian", "alter session set nls_sort = russian", nullptr, nullptr},
    {"WithinGroupRussian",
     "select rank('Б') within group (order by w), percentile_disc(0.5) within group (order by w), "
     "percent_rank('Б', 0) within group (order by w, id) * 100, "
     "percentile_disc(0.5) within group (order by id) from lc_rh",
     "3|арбуз|40|3", nullptr},
    {"WithinGroupRussianByGroups",
     "select id, percentile_disc(0) within group (order by w desc) from lc_rh where id > 2 "
     "group by id order by id",
     "3|Банан\n4|apple\n5|", nullptr},
    {"WithinGroupOfKeysTogether",
     "select rank(1, 'Б') within group (order by id, w), "
     "rank(2, 'Б') within group (order by id desc, w) from lc_rh",
     "1|5", nullptr},
    {"WithinGroupOutTableMade", "create table lc_rh_out (v varchar2(100))", nullptr, nullptr},
    {"WithinGroupInBlock",
     "declare d varchar2(20); r number; begin select percentile_disc(0.5) within group "
     "(order by w), rank('Б') within group (order by w) into d, r from lc_rh; "
     "insert into lc_rh_out values (d || r); end;",
     nullptr, nullptr},
    {"WithinGroupInBlockRead", "select v from lc_rh_out", "арбуз3", nullptr},
    {"WithinGroupOutTableDropped", "drop table lc_rh_out", nullptr, nullptr},
    {"WithinGroupFunctionRussian", "select lc_ranked('Б', 0) from dual", "3Яблоко", nullptr},
    {"WithinGroupViewRussian", "select d, c, p from lc_rh_view", "4|3|Банан", nullptr},
    {"WithinGroupSetBinary", "alter session set nls_sort = binary", nullptr, nullptr},
    {"HypotheticalValuePerKey", "select rank(1, 2) within group (order by id) from lc_rh",
     nullptr, "ORA-00909: invalid number of arguments"},
    {"HypotheticalValueMissing",
     "select cume_dist('a') within group (order by w, id) from lc_rh", nullptr, "ORA-00909"},
    {"PercentileOfOneValue",
     "select percentile_cont(0.5, 1) within group (order by id) from lc_rh", nullptr,
     "ORA-00909"},
    {"PercentileOfTwoKeys",
     "select percentile_cont(0.5) within group (order by id, w) from lc_rh", nullptr,
     "ORA-00909: invalid number of arguments"},
    {"DiscretePercentileOfTwoKeys",
     "select percentile_disc(0.5) within group (order by id desc, w) from lc_rh", nullptr,
     "ORA-00909"},
    {"WithinGroupViewDropped", "drop view lc_rh_view", nullptr, nullptr},
    {"WithinGroupFunctionDropped", "drop function lc_ranked", nullptr, nullptr},
    {"WithinGroupTableDropped", "drop table lc_rh", nullptr, nullptr},
    // A view's DISTINCT query or set operation sorts by the reader's sort also where OFFSET or
    // FETCH follows its ORDER BY, where it is made WITH READ ONLY or CHECK OPTION, where a key
    // is a column of a `*` item or (DISTINCT) an expression of its columns.
    {"SortedShapesTableMade", "create table lc_rs (id number, w varchar2(20))", nullptr, nullptr},
    {"SortedShapesFilled",
     "insert into lc_rs select 1, 'Яблоко' from dual union all select 2, 'арбуз' from dual "
     "union all select 3, 'Банан' from dual union all select 4, 'арбуз' from dual "
     "union all select 5, 'apple' from dual union all select 6, 'Банан' from dual",
     nullptr, nullptr},
    {"FetchedDistinctViewMade",
     "create or replace view lc_rs_fetched as select distinct w from lc_rs order by w "
     "fetch first 3 rows only",
     nullptr, nullptr},
    {"OffsetDistinctViewMade",
     "create or replace view lc_rs_offset as select distinct w from lc_rs order by w desc "
     "offset 1 rows",
     nullptr, nullptr},
    {"ReadOnlyDistinctViewMade",
     "create or replace view lc_rs_read_only as select distinct w from lc_rs order by w "
     "with read only",
     nullptr, nullptr},
    {"CheckedSetViewMade",
     "create or replace view lc_rs_checked as select w from lc_rs union select 'ёж' from dual "
     "order by 1 with check option constraint lc_rs_check",
     nullptr, nullptr},
    {"StarDistinctViewMade",
     "create or replace view lc_rs_star as select distinct r.* from lc_rs r where id < 5 "
     "order by r.w, id desc",
     nullptr, nullptr},
    {"ExpressionDistinctViewMade",
     "create or replace view lc_rs_upper as select distinct r.w word, r.id from lc_rs r "
     "where id > 1 order by substr(r.w, 1, 3), length(word) + id desc",
     nullptr, nullptr},
    {"SortedShapesSetRussian", "alter session set nls_sort = russian", nullptr, nullptr},
    {"FetchedDistinctViewRead", "select * from lc_rs_fetched", "apple\nарбуз\nБанан",
     nullptr},
    {"OffsetDistinctViewRead", "select * from lc_rs_offset", "Банан\nарбуз\napple", nullptr},
    {"ReadOnlyDistinctViewRead", "select * from lc_rs_read_only",
     "apple\nарбуз\nБанан\nЯблоко", nullptr},
    {"CheckedSetViewRead", "select * from lc_rs_checked",
     "apple\nарбуз\nБанан\nёж\nЯблоко", nullptr},
    {"StarDistinctViewRead", "select id || w from lc_rs_star", "4арбуз\n2арбуз\n3Банан\n1Яблоко",
     nullptr},
    {"ExpressionDistinctViewRead", "select word || id from lc_rs_upper",
     "apple5\nарбуз4\nарбуз2\nБанан6\nБанан3", nullptr},
    {"SortedShapesSetBinary", "alter session set nls_sort = binary", nullptr, nullptr},
    {"FetchedDistinctViewReadBinary", "select * from lc_rs_fetched", "apple\nБанан\nЯблоко",
     nullptr},
    {"ExpressionDistinctViewReadBinary", "select word || id from lc_rs_upper",
     "apple5\nБанан6\nБанан3\nарбуз4\nарбуз2", nullptr},
    // A view made WITH READ ONLY refuses every change; made again without it, it takes them.
    {"ReadOnlyViewMade",
     "create or replace view lc_rs_plain as select id, w from lc_rs where id < 3 "
     "with read only constraint lc_rs_ro",
     nullptr, nullptr},
    {"ReadOnlyViewRead", "select count(*) from lc_rs_plain", "2", nullptr},
    {"ReadOnlyViewRefusesInsert", "insert into lc_rs_plain values (9, 'x')", nullptr,
     "ORA-42399"},
    {"ReadOnlyViewRefusesUpdate", "update lc_rs_plain set w = 'x' where id = 1", nullptr,
     "ORA-42399: cannot perform a DML operation on a read-only view"},
    {"ReadOnlyViewRefusesUpdateOfNoRow", "update lc_rs_plain set w = 'x' where id = 99",
     nullptr, "ORA-42399"},
    {"ReadOnlyViewMadeAgain",
     "create or replace view lc_rs_plain as select id, w from lc_rs where id < 3", nullptr,
     nullptr},
    {"ViewMadeAgainTakesChanges", "update lc_rs_plain set w = w where id = 1", nullptr, nullptr},
    // A sorted DISTINCT query or set operation changes no row, whether one matches or none.
    {"SortedDistinctViewRefusesUpdate", "update lc_rs_upper set word = 'x' where id = 2", nullptr,
     "ORA-01732: data manipulation operation not legal on this view"},
    {"SortedDistinctViewRefusesDeleteOfNoRow", "delete from lc_rs_upper where id = 99", nullptr,
     "ORA-01732"},
    {"SortedCheckedSetViewRefusesInsert", "insert into lc_rs_checked values ('z')", nullptr,
     "ORA-01732"},
    {"SortedDistinctViewMadeUnsorted",
     "create or replace view lc_rs_upper as select w word, id from lc_rs", nullptr, nullptr},
    {"UnsortedViewTakesChanges", "update lc_rs_upper set word = word where id = 2", nullptr,
     nullptr},
    {"SortedShapesViewsDropped",
     "begin execute immediate 'drop view lc_rs_fetched'; execute immediate 'drop view "
     "lc_rs_offset'; execute immediate 'drop view lc_rs_read_only'; execute immediate 'drop "
     "view lc_rs_checked'; execute immediate 'drop view lc_rs_star'; execute immediate 'drop "
     "view lc_rs_upper'; execute immediate 'drop view lc_rs_plain'; end;",
     nullptr, nullptr},
    {"SortedShapesTableDropped", "drop table lc_rs", nullptr, nullptr},
    // A text compared with a date is read by the session's format alone (DD-MON-RR here).
    {"DottedDateUnderMonthNames", "select count(*) from dl_emp where hiredate > '01.01.2020'",
     nullptr, "ORA-01843"},
    {"DottedDateAfterSysdate", "select count(*) from dual where sysdate > '01.01.2020'", nullptr,
     "ORA-01843"},
    {"MonthNameDateAfterDates",
     "select count(*) from dual where trunc(sysdate) > '01-JAN-20' and date '2020-01-01' = '01-JAN-20'",
     "1", nullptr},
};

}  // namespace qoci_dialect
