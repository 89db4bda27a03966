#pragma once
// Dates with fractions of a second, currencies at a format's end and the limits Oracle puts on
// values (LISTAGG's length, FLOAT's precision, what a CLOB and FOR UPDATE OF take), run through
// both Oracle component sets. Each result is the one Oracle documents.
#include "platform/tests/oci_sql/dialect_cases.h"

namespace qoci_dialect {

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
    {"FloatPrecisionTooLarge", "create table lc_float (f float(127))", nullptr, "ORA-01724"},
    // A CLOB cannot be sorted; FOR UPDATE OF names columns the query's tables have.
    {"ClobTableMade", "create table lc_doc (id number, body clob)", nullptr, nullptr},
    {"OrderByClob", "select id from lc_doc order by body", nullptr,
     "ORA-00932: inconsistent datatypes: expected - got CLOB"},
    {"OrderByClobSelected", "select id, body from lc_doc order by 2 desc", nullptr,
     "ORA-00932: inconsistent datatypes: expected - got CLOB"},
    {"ForUpdateOfColumn", "select id from lc_doc d for update of d.body", "", nullptr},
    {"ForUpdateOfUnknownColumn", "select id from lc_doc for update of nosuch", nullptr,
     "ORA-00904: \"NOSUCH\": invalid identifier"},
    {"ForUpdateOfUnknownQualified", "select d.id from lc_doc d for update of d.id, d.nosuch",
     nullptr, "ORA-00904"},
    {"ClobTableDropped", "drop table lc_doc", nullptr, nullptr},
};

}  // namespace qoci_dialect
