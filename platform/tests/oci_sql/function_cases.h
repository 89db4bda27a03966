#pragma once
// Oracle's functions, conversions and error numbers, more of each kind: case of every alphabet,
// CHAR padding, statistics of one row, LOBs, bytes of Cyrillic, number functions and formats,
// date languages, date and interval arithmetic, implicit conversions and the errors Oracle
// names. Run through both Oracle component sets over the tables of dialect_cases.h and the
// tables the cases create through the set. Each result is the one Oracle documents.
#include "platform/tests/oci_sql/semantics_cases.h"

namespace qoci_dialect {

inline const DialectCase kFunctionCases[] = {
    // Case of every alphabet; INITCAP starts a word after anything but a letter or a digit.
    // (Words the client's code page lacks are in tables psql made.)
    {"CaseOfMoreAlphabets",
     "select upper('щука'), lower('ЩУКА Ё'), initcap('ёж и ЁЛКА') from dual",
     "ЩУКА|щука ё|Ёж И Ёлка", nullptr},
    {"CaseOfAccentedAndGreek",
     "select id from df_words where upper(word) = upper_word and lower(word) = lower_word "
     "and initcap(word) = initcap_word order by id",
     "1\n2\n3", nullptr},
    {"InitcapOfDigitsAndApostrophes",
     "select initcap('the SOAP 2nd o''neil-smith'), initcap('a1b c_d'), initcap('x.y 3rd-4TH') "
     "from dual",
     "The Soap 2nd O'Neil-Smith|A1b C_D|X.Y 3rd-4th", nullptr},
    {"NlsCaseWithSort",
     "select nls_initcap('ijsland'), nls_initcap('ijsland', 'NLS_SORT = XDutch'), "
     "nls_upper('ёлка', 'NLS_SORT = RUSSIAN'), nls_initcap('щука ёж', 'NLS_SORT = RUSSIAN') "
     "from dual",
     "Ijsland|IJsland|ЁЛКА|Щука Ёж", nullptr},
    {"NlsCaseOfGermanAndTurkish",
     "select id from df_special where id = 1 and nls_upper(word) = expect "
     "or id = 2 and nls_upper(word, 'NLS_SORT = XGerman') = expect "
     "or id = 3 and nls_lower(word, 'NLS_SORT = XTurkish') = expect order by id",
     "1\n2\n3", nullptr},
    // CHAR(n) keeps its blanks in every text function; CHAR compares blank-padded with CHAR
    // and literals, nonpadded with VARCHAR2.
    {"CreateKeys",
     "create table df_t (id number(4) constraint df_t_pk primary key, c char(5), v varchar2(10), "
     "n number(4))",
     nullptr, nullptr},
    {"CreateChildren",
     "create table df_child (id number, t_id number constraint df_child_fk references df_t (id), "
     "c varchar2(5) not null)",
     nullptr, nullptr},
    {"FillKeys",
     "insert into df_t (id, c, v, n) select 1, 'ab', 'ab', 12 from dual union all "
     "select 2, 'WEST', 'WEST ', null from dual",
     nullptr, nullptr},
    {"CharPaddingInFunctions",
     "select rpad(c, 7, '*'), lpad(c, 7, '*'), trim(c) || '#', rtrim(c) || '#', ltrim(c) || '#', "
     "translate(c, ' ', '_'), replace(c, ' ', '.'), instr(c, ' '), substr(c, 2) || '#', "
     "length(c), concat(c, '#'), upper(c) || '#', concat('#', c) from df_t where id = 1",
     "ab   **|**ab   |ab#|ab#|ab   #|ab___|ab...|3|b   #|5|ab   #|AB   #|#ab   ", nullptr},
    {"CharComparisons",
     "select (select count(*) from df_t where c = 'ab'), (select count(*) from df_t where c = 'ab   '), "
     "(select max(id) from df_t where c = v), "
     "(select count(*) from df_t where c like 'ab%'), (select count(*) from df_t where c like '%b') "
     "from dual",
     "1|1|2|1|0", nullptr},
    {"EmptyTextIsNull",
     "select nvl(length(''), -1), nvl('', 'x'), nvl2('', 'set', 'unset'), "
     "case when '' is null then 'y' end, length(' '), coalesce(trim('  '), 'blank'), "
     "nvl(to_char(length(null)), 'null') from dual",
     "-1|x|unset|y|1|blank|null", nullptr},
    // Statistics of one row, of NULLs and of none.
    {"SpreadOfOneRow",
     "select stddev_pop(sal), var_pop(sal), nvl(to_char(stddev_samp(sal)), 'null'), "
     "nvl(to_char(var_samp(sal)), 'null'), covar_pop(sal, empno), "
     "nvl(to_char(covar_samp(sal, empno)), 'null'), stddev(sal), variance(sal) from dl_emp "
     "where empno = 7839",
     "0|0|null|null|0|null|0|0", nullptr},
    {"SpreadIgnoresNulls",
     "select variance(sal), stddev(sal), count(sal), count(*) from dl_emp "
     "where empno in (7839, 7999)",
     "0|0|1|2", nullptr},
    {"SpreadOfNoRows",
     "select nvl(to_char(variance(sal)), 'null'), nvl(to_char(stddev(sal)), 'null'), "
     "nvl(to_char(stddev_pop(sal)), 'null') from dl_emp where empno = 1",
     "null|null|null", nullptr},
    {"Regressions",
     "select regr_count(y, x), regr_avgx(y, x), regr_avgy(y, x), regr_slope(y, x), "
     "regr_intercept(y, x), regr_r2(y, x), regr_sxx(y, x), regr_syy(y, x), regr_sxy(y, x), "
     "covar_samp(y, x), round(corr(y, x), 10) from (select 1 x, 2 y from dual union all "
     "select 2, 4 from dual union all select 3, 6 from dual union all select null, 8 from dual "
     "union all select 4, null from dual)",
     "3|2|4|2|0|1|2|8|4|2|1", nullptr},
    // MEDIAN as an aggregate and over a window; NULLs take no part.
    {"MedianOverPartitions",
     "select ename, to_char(median(sal) over (partition by deptno)) from dl_emp "
     "where deptno in (10, 30) order by ename",
     "ALLEN|1600\nBLAKE|1600\nCLARK|3725\nJAMES|1600\nKING|3725", nullptr},
    {"MedianOfAll",
     "select to_char(median(sal)), to_char(median(comm_pct)), to_char(median(empno)) "
     "from dl_emp",
     "2850|.3|7785", nullptr},
    // DBMS_LOB over a CLOB: NULL and empty LOBs, the nth occurrence, COMPARE; the text
    // functions take a CLOB.
    {"FillLob", "insert into dl_doc (id, note) values (20, to_clob('Hello, world'))", nullptr,
     nullptr},
    {"FillEmptyLob", "insert into dl_doc (id, note) values (21, empty_clob())", nullptr, nullptr},
    {"FillNullLob", "insert into dl_doc (id, note) values (22, null)", nullptr, nullptr},
    {"DbmsLobOfEmptyAndNull",
     "select dbms_lob.getlength(note), nvl(dbms_lob.substr(note, 3, 1), 'null') from dl_doc "
     "where id in (21, 22) order by id",
     "0|null\n|null", nullptr},
    {"DbmsLobNthAndCompare",
     "select dbms_lob.instr(note, 'o', 6), dbms_lob.instr(note, 'l', 1, 3), "
     "dbms_lob.instr(note, 'l', 1, 4), dbms_lob.substr(note, 100, 8), "
     "dbms_lob.compare(note, to_clob('Hello, world')), "
     "sign(dbms_lob.compare(note, to_clob('Hello, xorld'))) from dl_doc where id = 20",
     "9|11|0|world|0|-1", nullptr},
    {"ClobAsText",
     "select length(note), substr(note, 1, 5), instr(note, 'world'), to_char(note), "
     "case when note like '%world' then 'y' end, upper(note) from dl_doc "
     "where id = 20",
     "12|Hello|8|Hello, world|y|HELLO, WORLD", nullptr},
    {"ToClob",
     "select to_clob('abc') || 'd', length(to_clob('Жук')), dbms_lob.getlength(to_clob('Жук')) "
     "from dual",
     "abcd|3|3", nullptr},
    // Bytes of Cyrillic in AL32UTF8.
    {"BytesOfCyrillic",
     "select lengthb('Жук'), substrb('Жук', 3, 2), instrb('Жук', 'к'), vsize('Жук'), "
     "dump('Жук'), dump('abc', 16), nvl(dump(null), 'none') from dual",
     "6|у|5|6|Typ=96 Len=6: 208,150,209,131,208,186|Typ=96 Len=3: 61,62,63|NULL", nullptr},
    // Number functions.
    {"ModAndRemainder",
     "select bitand(6, 3), mod(11, 4), mod(-11, 4), mod(11, -4), mod(11, 0), remainder(11, 4), "
     "remainder(-11, 4), remainder(10, 3) from dual",
     "2|3|-3|3|11|-1|1|1", nullptr},
    {"RoundAndTruncOfNumbers",
     "select round(15.193, -1), trunc(15.79, -1), round(1234.5678, -2), round(-2.5), "
     "trunc(-2.7), round(2.5), to_char(round(1.005, 2)), trunc(1999, -3), round(-0.4) from dual",
     "20|10|1200|-3|-2|3|1.01|1000|0", nullptr},
    {"SignsPowersAndLogarithms",
     "select sign(-15), sign(0), sign(0.001), ceil(15.7), ceil(-15.7), floor(-15.7), floor(15.7), "
     "power(3, 2), to_char(power(2, -1)), power(-2, 3), sqrt(16), to_char(round(ln(95), 8)), "
     "log(10, 100), to_char(round(exp(4), 5)) from dual",
     "-1|0|1|16|-15|-16|15|9|.5|-8|4|4.55387689|2|54.59815", nullptr},
    {"SqrtOfNegative", "select sqrt(-4) from dual", nullptr,
     "ORA-01428: argument '-4' is out of range"},
    {"LogarithmOfZero", "select ln(0) from dual", nullptr,
     "ORA-01428: argument '0' is out of range"},
    {"WidthBucketAndNanvl",
     "select width_bucket(5, 0, 10, 5), width_bucket(-1, 0, 10, 5), width_bucket(10, 0, 10, 5), "
     "width_bucket(9.99, 0, 10, 5), nvl(to_char(width_bucket(null, 0, 10, 5)), 'null'), "
     "nanvl(5, 0), nvl(to_char(nanvl(null, 0)), 'null') from dual",
     "3|0|6|5|null|5|null", nullptr},
    // Number formats.
    {"NumberFormatWidths",
     "select to_char(1234, '99999'), to_char(-1234.567, '9,999.99'), to_char(1234, '$9,999'), "
     "to_char(-5, '99MI'), to_char(5, '99MI'), to_char(-5, '99PR'), to_char(5, 'S99'), "
     "to_char(-5, 'S99'), to_char(0, '99.99'), to_char(0, '90.99'), to_char(-0.2, '99.99'), "
     "to_char(123.456, '99.99'), to_char(12.345, '99V99'), to_char(-1.5, '9V9') from dual",
     "  1234|-1,234.57| $1,234| 5-| 5 | <5>| +5| -5|   .00|  0.00|  -.20|######| 1235|-15",
     nullptr},
    {"NumberFormatsOfTheManual",
     "select to_char(123.456, '999.999'), to_char(-123.456, '999.999'), "
     "to_char(123.456, 'FM999.009'), to_char(123.45, 'FM999.009'), to_char(123, 'FM999.009'), "
     "to_char(123.45, 'FML999.99'), to_char(1234567890, '9999999999S'), to_char(0, '9999'), "
     "to_char(1, '9999') from dual",
     " 123.456|-123.456|123.456|123.45|123.00|$123.45|1234567890+|    0|    1", nullptr},
    {"ScientificFormats",
     "select to_char(1234.5678, 'FM9.9EEEE'), to_char(12345, 'FM9EEEE'), "
     "to_char(0.00012345, 'FM9.999EEEE'), to_char(-12345, 'FM9.99EEEE'), "
     "to_char(1e100, 'FM9.9EEEE'), to_char(123.456, 'FM9.9EEEE') from dual",
     "1.2E+03|1E+04|1.235E-04|-1.23E+04|1.0E+100|1.2E+02", nullptr},
    {"HexAndRomanFormats",
     "select to_char(10, 'XX'), to_char(4095, 'FMXXX'), to_char(255, '0XXX'), to_char(4096, 'XX'), "
     "to_char(171, 'xx'), to_char(1999, 'RN'), to_char(3999, 'FMRN'), to_char(4, 'FMrn') from dual",
     "  A|FFF|00FF|###| ab|        MCMXCIX|MMMCMXCIX|iv", nullptr},
    {"TextMinimumOfSmallAndNegative",
     "select to_char(0.000001, 'TM'), to_char(-12.50, 'TM'), to_char(1e-5, 'TM9'), "
     "to_char(100, 'TM') from dual",
     ".000001|-12.5|.00001|100", nullptr},
    {"ToNumberWithFormats",
     "select to_char(to_number('$1,234.50', '$9,999.99')), to_number('-12', 'S99'), "
     "to_number('<12>', '99PR'), to_number('12-', '99MI'), to_number('FF', 'XX'), "
     "to_char(to_number('1.234,5', '9G999D9', 'NLS_NUMERIC_CHARACTERS = '',.''')), "
     "to_number(' 42 ') from dual",
     "1234.5|-12|-12|-12|255|1234.5|42", nullptr},
    {"ToNumberOfWord", "select to_number('12a') from dual", nullptr, "ORA-01722: invalid number"},
    {"ToNumberAgainstFormat", "select to_number('1,234', '9999') from dual", nullptr,
     "ORA-01722: invalid number"},
    // Names of months and days in the NLS argument's language, written and read.
    {"RussianNamesWrittenAndRead",
     "select to_char(date '2024-12-31', 'fmDay DD Month YYYY', 'NLS_DATE_LANGUAGE = RUSSIAN'), "
     "to_char(date '2024-12-31', 'DY MON', 'NLS_DATE_LANGUAGE = RUSSIAN'), "
     "to_char(to_date('31-ДЕК-2024', 'DD-MON-YYYY', 'NLS_DATE_LANGUAGE = RUSSIAN'), "
     "'YYYY-MM-DD') from dual",
     "Вторник 31 Декабрь 2024|ВТ ДЕК|2024-12-31", nullptr},
    {"GermanAndFrenchNamesWrittenAndRead",
     "select id from df_special where "
     "id = 4 and to_char(date '2024-03-05', 'fmDay, DD. Month YYYY', "
     "'NLS_DATE_LANGUAGE = GERMAN') = expect "
     "or id = 5 and to_char(date '2024-03-05', 'DY MON', 'NLS_DATE_LANGUAGE = GERMAN') = expect "
     "or id = 6 and to_char(date '2024-02-01', 'fmDay DD Month YYYY', "
     "'NLS_DATE_LANGUAGE = FRENCH') = expect "
     "or id = 7 and to_char(date '2024-02-01', 'DY MON', 'NLS_DATE_LANGUAGE = FRENCH') = expect "
     "or id = 8 and to_char(to_date(word, 'DD. Month YYYY', 'NLS_DATE_LANGUAGE = GERMAN'), "
     "'YYYY-MM-DD') = expect "
     "or id = 9 and to_char(to_date(word, 'DD Month YYYY', 'NLS_DATE_LANGUAGE = FRENCH'), "
     "'YYYY-MM-DD') = expect order by id",
     "4\n5\n6\n7\n8\n9", nullptr},
    // Dates: month ends, fractions of months, weekdays, rounding and truncation.
    {"AddMonthsAtMonthEnds",
     "select to_char(add_months(date '2024-01-31', 1), 'YYYY-MM-DD'), "
     "to_char(add_months(date '2024-02-29', 1), 'YYYY-MM-DD'), "
     "to_char(add_months(date '2023-02-28', 12), 'YYYY-MM-DD'), "
     "to_char(add_months(date '2024-03-30', -1), 'YYYY-MM-DD'), "
     "to_char(add_months(date '2024-02-29', -12), 'YYYY-MM-DD') from dual",
     "2024-02-29|2024-03-31|2024-02-29|2024-02-29|2023-02-28", nullptr},
    {"MonthsBetweenFractions",
     "select to_char(round(months_between(date '1995-02-02', date '1995-01-01'), 8)), "
     "months_between(date '2024-03-31', date '2024-02-29'), "
     "months_between(date '2024-01-15', date '2024-03-15'), "
     "to_char(round(months_between(date '2024-03-01', date '2024-02-15'), 6)) from dual",
     "1.03225806|1|-2|.548387", nullptr},
    {"LastAndNextDay",
     "select to_char(last_day(date '2024-02-10'), 'YYYY-MM-DD'), "
     "to_char(last_day(date '2023-02-10'), 'YYYY-MM-DD'), "
     "to_char(last_day(to_date('2024-04-10 13:45', 'YYYY-MM-DD HH24:MI')), 'YYYY-MM-DD HH24:MI'), "
     "to_char(next_day(date '2024-03-05', 'FRIDAY'), 'YYYY-MM-DD'), "
     "to_char(next_day(date '2024-03-05', 'TUESDAY'), 'YYYY-MM-DD'), "
     "to_char(next_day(date '2024-03-05', 'sun'), 'YYYY-MM-DD') from dual",
     "2024-02-29|2023-02-28|2024-04-30 13:45|2024-03-08|2024-03-12|2024-03-10", nullptr},
    {"RoundDates",
     "select to_char(round(date '2024-07-01', 'YEAR'), 'YYYY-MM-DD'), "
     "to_char(round(date '2024-06-30', 'YYYY'), 'YYYY-MM-DD'), "
     "to_char(round(date '2024-03-16', 'MONTH'), 'YYYY-MM-DD'), "
     "to_char(round(date '2024-03-15', 'MM'), 'YYYY-MM-DD'), "
     "to_char(round(to_date('2024-03-05 12:00', 'YYYY-MM-DD HH24:MI')), 'YYYY-MM-DD'), "
     "to_char(round(date '2024-05-16', 'Q'), 'YYYY-MM-DD'), "
     "to_char(round(date '2024-05-15', 'Q'), 'YYYY-MM-DD'), "
     "to_char(round(to_date('10:29:30', 'HH24:MI:SS'), 'MI'), 'HH24:MI'), "
     "to_char(round(to_date('10:30', 'HH24:MI'), 'HH'), 'HH24:MI') from dual",
     "2025-01-01|2024-01-01|2024-04-01|2024-03-01|2024-03-06|2024-07-01|2024-04-01|10:30|11:00",
     nullptr},
    {"TruncDatesByMoreFormats",
     "select to_char(trunc(date '2024-08-20', 'Q'), 'YYYY-MM-DD'), "
     "to_char(trunc(date '2024-03-07', 'IW'), 'YYYY-MM-DD'), "
          "to_char(trunc(date '2024-03-09', 'W'), 'YYYY-MM-DD'), "
     "to_char(trunc(date '2024-03-07', 'CC'), 'YYYY-MM-DD'), "
     "to_char(trunc(to_date('2024-03-05 10:29:30', 'YYYY-MM-DD HH24:MI:SS'), 'HH'), 'HH24:MI:SS'), "
     "to_char(trunc(date '2024-03-07', 'YEAR'), 'YYYY-MM-DD') from dual",
     "2024-07-01|2024-03-04|2024-03-08|2001-01-01|10:00:00|2024-01-01", nullptr},
    {"DateDifferences",
     "select date '2024-03-01' - date '2024-02-01', "
     "to_char(to_date('2024-03-01 12:00', 'YYYY-MM-DD HH24:MI') - date '2024-03-01'), "
     "(date '2024-03-02' - date '2024-03-01') * 24, sysdate - sysdate from dual",
     "29|.5|24|0", nullptr},
    // Intervals: made from numbers, multiplied and divided, their fields, added to dates.
    {"IntervalsFromNumbers",
     "select numtoyminterval(27, 'MONTH'), numtodsinterval(100, 'MINUTE'), "
     "numtodsinterval(1.5, 'HOUR'), interval '2' hour * 3, interval '1-6' year to month / 2, "
     "interval '3' day - interval '36' hour, numtoyminterval(1.5, 'YEAR') from dual",
     "+000000002-03|+000000000 01:40:00.000000000|+000000000 01:30:00.000000000|"
     "+000000000 06:00:00.000000|+00-09|+000000001 12:00:00.000000|+000000001-06",
     nullptr},
    {"FieldsOfIntervalsAndTimestamps",
     "select extract(month from interval '1-7' year to month), "
     "to_char(extract(second from timestamp '2024-01-01 10:11:12.5')), "
     "extract(minute from interval '1 02:03:04' day to second), extract(day from date '2024-03-05'), "
     "to_char(date '2024-01-15' + interval '1' month, 'YYYY-MM-DD'), "
     "to_char(date '2024-03-01' - interval '1' day, 'YYYY-MM-DD'), "
     "to_char(timestamp '2024-03-01 00:00:00' + numtodsinterval(90, 'MINUTE'), 'HH24:MI') "
     "from dual",
     "7|12.5|3|5|2024-02-15|2024-02-29|01:30", nullptr},
    {"MonthIntervalPastMonthEnd", "select date '2024-01-31' + interval '1' month from dual",
     nullptr, "ORA-01839: date not valid for month specified"},
    // Implicit conversions: NVL and DECODE take their first argument's type, || and + share a
    // precedence, texts compared with numbers and dates are read as them.
    {"MixedNvlAndDecode",
     "select nvl('a', 1), nvl(comm_pct, '0') + 1, decode(deptno, '10', 'ten', 'other'), "
     "decode(null, null, 'null', 'not'), coalesce(comm_pct, 5), "
     "nvl(decode(deptno, 20, 'B', 30, 'C'), 'none') from dl_emp where empno = 7839",
     "a|1|ten|null|5|none", nullptr},
    {"ConcatenationPrecedence",
     "select 1 + 2 || 3, 1 || 2 * 3, '1' || 2 - 3, to_char(5 || 0 * 2 - 1 + 1), "
     "to_char(deptno || 5 - 1) from dl_emp where empno = 7839",
     "33|16|9|50|104", nullptr},
    {"ConcatenationThenArithmetic", "select ename || empno - 7000 from dl_emp", nullptr,
     "ORA-01722: invalid number"},
    {"TextLiteralsCompared",
     "select (select count(*) from dl_emp where sal > '2999'), "
     "(select ename from dl_emp where hiredate = '17-NOV-81'), "
     "(select ename from dl_emp where hiredate between '01-JAN-87' and '31-DEC-87'), "
     "(select count(*) from dl_emp where empno in ('7839', 7566, '7900')), "
     "(select count(*) from dl_emp where deptno in (10, '20')) from dual",
     "3|KING|SCOTT|3|6", nullptr},
    {"TextColumnComparedWithNumber", "select count(*) from dl_emp where ename = 1", nullptr,
     "ORA-01722: invalid number"},
    {"WordInListOfNumbers", "select count(*) from dl_emp where empno in (7839, 'x')", nullptr,
     "ORA-01722: invalid number"},
    // The manual's examples of the text functions.
    {"TextFunctionsOfTheManual",
     "select instr('CORPORATE FLOOR', 'OR', -3, 2), instr('CORPORATE FLOOR', 'OR', 3, 2), "
     "substr('ABCDEFG', -5, 4), substrb('ABCDEFG', 5, 4.2), "
     "translate('SQL*Plus User''s Guide', ' */''', '___'), replace('JACK and JUE', 'J', 'BL'), "
     "lpad('Page 1', 15, '*.'), rpad('MORRISON', 12, 'ab'), ltrim('<=====>BROWNING<=====>', '<>='), "
     "rtrim('<=====>BROWNING<=====>', '<>='), trim(leading '0' from '0009872348900'), "
     "trim(trailing '0' from '0009872348900'), trim(both '0' from '0009872348900'), "
     "chr(67) || chr(65) || chr(84), ascii('Q') from dual",
     "2|14|CDEF|EFG|SQL_Plus_Users_Guide|BLACK and BLUE|*.*.*.*.*Page 1|MORRISONabab"
     "|BROWNING<=====>|<=====>BROWNING|9872348900|00098723489|98723489|CAT|81",
     nullptr},
    {"SpreadOverOneRowWindows",
     "select ename, stddev(sal) over (partition by empno), variance(sal) over (partition by empno) "
     "from dl_emp where deptno = 10 order by ename",
     "CLARK|0|0\nKING|0|0", nullptr},
    {"NumberFormatsMore",
     "select to_char(1234567.891, 'FM9G999G999D99', 'NLS_NUMERIC_CHARACTERS = '',.'''), "
     "to_char(-0.5, 'FM990.00'), to_char(5, '000'), to_char(-1234.5, 'FM9,999.00PR'), "
     "to_char(123, 'FM$999'), to_char(-123, 'FM$999'), to_char(0.05, 'FM0.0'), "
     "to_char(0.04, 'FM0.0'), to_char(12345.678, 'FM99,999.9'), to_char(0.123, '.999'), "
     "to_char(12, 'FM00X') from dual",
     "1.234.567,89|-0.50| 005|<1,234.50>|$123|-$123|0.1|0.0|12,345.7| .123|00C", nullptr},
    {"DateElementsMore",
     "select to_char(date '2024-03-05', 'DDD'), to_char(date '2024-03-05', 'WW IW Q J'), "
     "to_char(date '2024-03-05', 'fmDdspth Month'), to_char(date '2024-03-05', 'DDTH'), "
     "to_char(date '2024-03-05', 'fmDDth'), extract(year from interval '3-5' year to month), "
     "months_between(date '2024-03-15', date '2024-01-15') from dual",
     "065|10 10 1 2460375|Fifth March|05TH|5th|3|2", nullptr},
    {"IntervalsAndTimestampsMore",
     "select interval '10' minute + interval '50' second, "
     "to_char(timestamp '2024-03-01 00:00:00' - interval '1' second, 'YYYY-MM-DD HH24:MI:SS'), "
     "to_char(date '2024-03-15' - interval '1' month, 'YYYY-MM-DD') from dual",
     "+000000000 00:10:50.000000|2024-02-29 23:59:59|2024-02-15", nullptr},
    {"MonthIntervalBeforeMonthEnd", "select date '2024-03-31' - interval '1' month from dual",
     nullptr, "ORA-01839: date not valid for month specified"},
    {"NumbersMore",
     "select to_char(trunc(15.79, 1)), to_char(round(15.193, 1)), to_char(round(-15.193, 1)), "
     "ceil(-0.5), mod(-3, 0), "
     "to_char(round(power(2, 0.5), 4)), to_char(round(exp(1), 9)), abs(-0), bitand(-1, 255), "
     "nvl(to_char(to_number('')), 'null') from dual",
     "15.7|15.2|-15.2|0|-3|1.4142|2.718281828|0|255|null", nullptr},
    {"ConversionsMore",
     "select decode(sal, '5000', 'top', 'other'), decode(sal, '5000.00', 'y', 'n'), "
     "(select ename from dl_emp where hiredate = '17-nov-1981'), "
     "(select max(id) from df_t where id = '1.0'), to_char('10' + '5.5'), 5 || null || 5 "
     "from dl_emp where empno = 7839",
     "top|n|KING|1|15.5|55", nullptr},
    {"WordPlusNumber", "select 'abc' + 1 from dual", nullptr, "ORA-01722: invalid number"},
    {"NvlOfNumberAndWord", "select nvl(comm_pct, 'x') from dl_emp", nullptr,
     "ORA-01722: invalid number"},
    {"RoundedPastPrecision", "insert into df_t (id, n) values (8, 9999.5)", nullptr,
     "ORA-01438: value larger than specified precision allowed for this column"},
    {"RoundedToScale", "insert into df_t (id, n) values (9, 123.6)", nullptr, nullptr},
    {"RoundedToScaleRow", "select n from df_t where id = 9", "124", nullptr},
    {"UnknownColumnInOrderBy", "select ename from dl_emp order by nosuch", nullptr,
     "ORA-00904: \"NOSUCH\": invalid identifier"},
    {"UnknownTableOfSchema", "select * from scott.no_such_table", nullptr,
     "ORA-00942: table or view does not exist"},
    {"SubqueryOfManyRowsInWhere",
     "select ename from dl_emp where sal = (select sal from dl_emp where deptno = 20)", nullptr,
     "ORA-01427: single-row subquery returns more than one row"},
    {"IntersectColumnCount", "select 1, 2 from dual intersect select 1 from dual", nullptr,
     "ORA-01789: query block has incorrect number of result columns"},
    {"MaxBesideColumn", "select max(sal), ename from dl_emp", nullptr,
     "ORA-00937: not a single-group group function"},
    {"OrderByOutsideGroup", "select deptno from dl_emp group by deptno order by sal", nullptr,
     "ORA-00979: not a GROUP BY expression"},
    {"GroupByGroupFunction", "select count(*) from dl_emp group by count(*)", nullptr,
     "ORA-00934: group function is not allowed here"},
    {"MonthOfThirteen", "select to_date('13/01/2024', 'MM/DD/YYYY') from dual", nullptr,
     "ORA-01843: not a valid month"},
    {"DecimalTooLargeForVariable", "declare n number(3, 1); begin n := 123.45; end;", nullptr,
     "ORA-06502: PL/SQL: numeric or value error: number precision too large"},
    {"NotProperlyEndedAfterWhere", "select ename from dl_emp where empno = 1 xyz", nullptr,
     "ORA-00933: SQL command not properly ended"},
    {"MissingRightParenthesisInWhere",
     "select ename from dl_emp where empno in (7839, 7566", nullptr,
     "ORA-00907: missing right parenthesis"},
    {"TextFunctionsOfEdges",
     "select instr('Mississippi', 'ss', 1, 2), instr('Mississippi', 'ss', -1), "
     "instr('Mississippi', 'ss', -1, 2), substr('Hello', 0, 2), nvl(substr('Hello', 10), 'null'), "
     "substr('Hello', -3), nvl(substr('Hello', 2, -1), 'null'), lpad('abc', 2), "
     "rpad('abc', 5) || '#', nvl(lpad('x', 0), 'null'), replace('abc', 'b'), "
     "replace('abc', null), translate('abc', 'ab', 'A'), nvl(concat(null, null), 'null'), "
     "'a' || null, ascii('Ж') from dual",
     "6|6|3|He|null|llo|null|ab|abc  #|null|ac|abc|Ac|null|a|53398", nullptr},
    {"NumbersOfEdges",
     "select to_char(-0.5), to_char(0.5), to_char(1/3), to_number('1.5e3'), "
     "to_char(cast('12.5' as number)), to_char(cast(12.56 as number(3,1))), "
     "to_char(round(12.345, 2)), mod(10, 3), to_char(mod(10.5, 3)), mod(-10, 3), floor(-0.5), "
     "ceil(0.1), to_char(power(10, -2)), to_char(round(sqrt(2), 10)), "
     "nvl(to_char(sign(null)), 'null'), to_char(abs(-5.5)), exp(0), ln(1) from dual",
     "-.5|.5|.3333333333333333333333333333333333333333|1500|12.5|12.6|12.35|1|1.5|-1|-1|1|.01"
     "|1.4142135624|null|5.5|1|0",
     nullptr},
    {"CastPastPrecision", "select cast(123.4 as number(2)) from dual", nullptr,
     "ORA-01438: value larger than specified precision allowed for this column"},
    {"DatesOfEdges",
     "select to_char(date '2024-01-01', 'DAY') || '#', to_char(date '2024-01-01', 'Dy'), "
     "to_char(date '2024-01-01', 'MONTH') || '#', to_char(date '2024-01-01', 'fmMONTH'), "
     "to_char(add_months(date '2024-01-15', -1), 'YYYY-MM-DD'), "
     "months_between(date '2024-02-29', date '2024-01-31'), "
     "to_char(last_day(date '2000-02-01'), 'DD'), to_char(last_day(date '1900-02-01'), 'DD'), "
     "to_char(next_day(date '2024-03-05', 'Friday'), 'DD'), extract(month from date '2024-03-05'), "
     "extract(hour from timestamp '2024-03-05 10:11:12'), "
     "(select count(*) from dual where sysdate > date '2020-01-01') from dual",
     "MONDAY   #|Mon|JANUARY  #|JANUARY|2023-12-15|1|29|28|08|3|10|1", nullptr},
    {"IntervalsOfEdges",
     "select numtodsinterval(3600, 'SECOND'), to_dsinterval('10 10:00:00'), "
     "interval '1' year + interval '13' month, "
     "to_char(timestamp '2024-03-05 10:00:00' + interval '1-1' year to month, 'YYYY-MM-DD') "
     "from dual",
     "+000000000 01:00:00.000000000|+000000010 10:00:00.000000|+02-01|2025-04-05", nullptr},
    {"DayThirtyOfFebruary", "select to_date('2024-02-30', 'YYYY-MM-DD') from dual", nullptr,
     "ORA-01839: date not valid for month specified"},
    {"NumberWithBlankInside", "select to_number('1 000') from dual", nullptr,
     "ORA-01722: invalid number"},
    {"NumberComparedWithWord", "select 1 from dual where 1 = 'a'", nullptr,
     "ORA-01722: invalid number"},
    // Oracle's error numbers, and the names its messages give.
    {"UnknownColumn", "select nosuch from dl_emp", nullptr,
     "ORA-00904: \"NOSUCH\": invalid identifier"},
    {"UnknownQualifiedColumn", "select e.nosuch from dl_emp e", nullptr,
     "ORA-00904: \"E\".\"NOSUCH\": invalid identifier"},
    {"UnknownQuotedColumn", "select \"MixedCase\" from dl_emp", nullptr,
     "ORA-00904: \"MixedCase\": invalid identifier"},
    {"UnknownColumnInWhere", "select ename from dl_emp where salary > 1", nullptr,
     "ORA-00904: \"SALARY\": invalid identifier"},
    {"UnknownTable", "select * from no_such_table", nullptr,
     "ORA-00942: table or view does not exist"},
    {"DivideByZero", "select sal / 0 from dl_emp", nullptr,
     "ORA-01476: divisor is equal to zero"},
    {"DuplicateKey", "insert into df_t (id) values (1)", nullptr,
     "ORA-00001: unique constraint (SCOTT.DF_T_PK) violated"},
    {"NullIntoNotNull", "insert into df_child (id, t_id) values (1, 1)", nullptr,
     "ORA-01400: cannot insert NULL into (\"SCOTT\".\"DF_CHILD\".\"C\")"},
    {"ParentKeyNotFound", "insert into df_child (id, t_id, c) values (1, 99, 'x')", nullptr,
     "ORA-02291: integrity constraint (SCOTT.DF_CHILD_FK) violated - parent key not found"},
    {"FillChild", "insert into df_child (id, t_id, c) values (1, 1, 'x')", nullptr, nullptr},
    {"ChildRecordFound", "delete from df_t where id = 1", nullptr,
     "ORA-02292: integrity constraint (SCOTT.DF_CHILD_FK) violated - child record found"},
    {"SubqueryOfManyRows", "select (select empno from dl_emp) from dual", nullptr,
     "ORA-01427: single-row subquery returns more than one row"},
    {"FromNotFound", "select ename sal x from dl_emp", nullptr,
     "ORA-00923: FROM keyword not found where expected"},
    {"NotProperlyEnded", "select ename from dl_emp e f", nullptr,
     "ORA-00933: SQL command not properly ended"},
    {"MissingRightParenthesis", "select upper(ename from dl_emp", nullptr,
     "ORA-00907: missing right parenthesis"},
    {"UnterminatedQuote", "select 'abc from dual", nullptr,
     "ORA-01756: quoted string not properly terminated"},
    {"GroupFunctionInWhere", "select ename from dl_emp where sal > avg(sal)", nullptr,
     "ORA-00934: group function is not allowed here"},
    {"PrecisionTooLarge", "insert into df_t (id, n) values (5, 12345)", nullptr,
     "ORA-01438: value larger than specified precision allowed for this column"},
    {"MissingSelectList", "select from dl_emp", nullptr, "ORA-00936: missing expression"},
    {"AmbiguousInJoin",
     "select deptno from dl_emp join dl_dept on dl_emp.deptno = dl_dept.deptno", nullptr,
     "ORA-00918: column ambiguously defined"},
    {"UnionOfTwoAndOne", "select 1, 2 from dual union all select 1 from dual", nullptr,
     "ORA-01789: query block has incorrect number of result columns"},
    {"UnionOfDateAndNumber", "select sysdate from dual union select 1 from dual", nullptr,
     "ORA-01790: expression must have same datatype as corresponding expression"},
    {"SumBesideColumn", "select deptno, sum(sal) from dl_emp", nullptr,
     "ORA-00937: not a single-group group function"},
    {"ColumnOutsideGroup", "select job, sum(sal) from dl_emp group by deptno", nullptr,
     "ORA-00979: not a GROUP BY expression"},
    {"MonthZero", "select to_date('2024-00-10', 'YYYY-MM-DD') from dual", nullptr,
     "ORA-01843: not a valid month"},
    {"DayZero", "select to_date('00-03-2024', 'DD-MM-YYYY') from dual", nullptr,
     "ORA-01847: day of month must be between 1 and last day of month"},
    {"TimeLeftOver", "select to_date('05-MAR-2024 10:00', 'DD-MON-YYYY') from dual", nullptr,
     "ORA-01830: date format picture ends before converting entire input string"},
    {"NumberTooLargeForVariable", "declare n number(2); begin n := 100; end;", nullptr,
     "ORA-06502: PL/SQL: numeric or value error: number precision too large"},
    {"TextIntoNumberVariable", "declare n number; begin n := 'abc'; end;", nullptr,
     "ORA-06502: PL/SQL: numeric or value error: character to number conversion error"},
    {"ApplicationError", "begin raise_application_error(-20001, 'Salary too high'); end;",
     nullptr, "ORA-20001: Salary too high"},
    {"ApplicationErrorOutOfRange", "begin raise_application_error(-21000, 'x'); end;", nullptr,
     "ORA-21000: error number argument to raise_application_error of -21000 is out of range"},
};

// Handlers of a block see Oracle's exceptions, SQLCODE and SQLERRM; run after the cases above,
// over their tables.
inline const BlockCase kFunctionBlockCases[] = {
    {"DupValOnIndex",
     "begin insert into df_t (id) values (1); :r := 'none'; exception when dup_val_on_index then "
     ":r := sqlcode || ' ' || sqlerrm; end;",
     "-1 ORA-00001: unique constraint (SCOTT.DF_T_PK) violated"},
    {"NoDataFoundCode",
     "declare n number; begin select empno into n from dl_emp where empno = 1; "
     "exception when no_data_found then :r := sqlcode || ' ' || sqlerrm; end;",
     "100 ORA-01403: no data found"},
    {"TooManyRowsCode",
     "declare n number; begin select empno into n from dl_emp; exception when too_many_rows then "
     ":r := sqlcode; end;",
     "-1422"},
    {"ValueErrorHandler",
     "declare v varchar2(2); n number(2); begin :r := ''; begin v := 'abc'; exception "
     "when value_error then :r := 'text'; end; begin n := 100; exception when value_error then "
     ":r := :r || ' number'; end; end;",
     "text number"},
    {"InvalidNumberInQuery",
     "declare n number; begin select to_number('x') into n from dual; "
     "exception when invalid_number then :r := sqlcode; end;",
     "-1722"},
    {"ValueErrorOfAssignment",
     "declare n number; begin n := 'x'; exception when value_error then :r := 'value'; end;",
     "value"},
    {"ApplicationErrorInOthers",
     "begin raise_application_error(-20042, 'Нет денег'); exception when others then "
     ":r := sqlcode || ' ' || sqlerrm; end;",
     "-20042 ORA-20042: Нет денег"},
    {"OthersOfConversionInQuery",
     "declare n number; begin select 'x' + 1 into n from dual; exception when others then "
     ":r := sqlcode; end;",
     "-1722"},
    {"SqlerrmOfCode",
     "begin :r := sqlerrm(-1476) || ';' || sqlerrm(0) || ';' || sqlerrm(100) || ';' || "
     "sqlerrm(-1); end;",
     "ORA-01476: divisor is equal to zero;ORA-0000: normal, successful completion;"
     "ORA-01403: no data found;ORA-00001: unique constraint (.) violated"},
};

// A block's own exceptions: raised, caught by name, by a list and by OTHERS, bound to Oracle
// errors, raised again from a handler and passed out of an inner block; run after the cases
// above, over their tables (DF_T's row 1 has a child).
inline const BlockCase kExceptionBlockCases[] = {
    {"UserDefinedCaughtByName",
     "declare e_x exception; begin raise e_x; :r := 'not here'; exception when e_x then "
     ":r := sqlcode || ' ' || sqlerrm; end;",
     "1 User-Defined Exception"},
    {"OtherNameDoesNotCatch",
     "declare e_x exception; e_y exception; begin :r := ''; begin raise e_y; exception "
     "when e_x then :r := 'x'; end; exception when e_y then :r := :r || 'y'; end;",
     "y"},
    {"EitherOfTwoNames",
     "declare e_x exception; e_y exception; begin raise e_y; exception when e_x or e_y then "
     ":r := 'either'; end;",
     "either"},
    {"OthersCatchesUserDefined",
     "declare e_x exception; begin raise e_x; exception when no_data_found then :r := 'ndf'; "
     "when others then :r := sqlcode || ' ' || sqlerrm; end;",
     "1 User-Defined Exception"},
    {"BoundToChildFound",
     "declare child_found exception; pragma exception_init(child_found, -2292); "
     "begin delete from df_t where id = 1; :r := 'deleted'; exception when child_found then "
     ":r := 'kept'; end;",
     "kept"},
    {"BoundToNullInsert",
     "declare no_null exception; pragma exception_init(no_null, -1400); "
     "begin insert into df_child (id, t_id) values (2, 1); exception when no_null then "
     ":r := sqlcode; end;",
     "-1400"},
    {"BoundToApplicationError",
     "declare too_low exception; pragma exception_init(too_low, -20001); "
     "begin raise_application_error(-20001, 'Too low'); exception when too_low then "
     ":r := sqlcode || ' ' || sqlerrm; end;",
     "-20001 ORA-20001: Too low"},
    {"BoundRaisedGivesItsCode",
     "declare e exception; pragma exception_init(e, -1400); begin raise e; exception "
     "when others then :r := sqlcode || ' ' || sqlerrm; end;",
     "-1400 ORA-01400: cannot insert NULL into ()"},
    {"BoundDoesNotCatchOtherErrors",
     "declare e exception; pragma exception_init(e, -2292); begin "
     "begin insert into df_t (id) values (1); exception when e then :r := 'e'; end; "
     "exception when dup_val_on_index then :r := 'dup'; end;",
     "dup"},
    {"ReraiseKeepsUserDefined",
     "declare e_x exception; begin begin raise e_x; exception when e_x then :r := 'inner '; "
     "raise; end; exception when e_x then :r := :r || 'outer ' || sqlcode; end;",
     "inner outer 1"},
    {"ReraiseKeepsServerCode",
     "begin begin insert into df_t (id) values (1); exception when dup_val_on_index then raise; "
     "end; exception when others then :r := sqlcode; end;",
     "-1"},
    {"InnerRaiseOuterHandler",
     "declare e_x exception; begin begin raise e_x; end; :r := 'not here'; exception "
     "when e_x then :r := 'outer'; end;",
     "outer"},
    {"InnerDeclaredOuterOthers",
     "begin declare e_in exception; begin raise e_in; end; exception when others then "
     ":r := sqlcode; end;",
     "1"},
};

// A block's own exception that nothing handles, and bindings the client cannot make.
inline const DialectCase kExceptionErrorCases[] = {
    {"UnhandledUserDefined", "declare e_x exception; begin raise e_x; end;", nullptr,
     "ORA-06510: PL/SQL: unhandled user-defined exception"},
    {"UnhandledBoundToApplicationError",
     "declare e exception; pragma exception_init(e, -20001); begin raise e; end;", nullptr,
     "ORA-20001"},
    {"UnhandledBoundToNullInsert",
     "declare e exception; pragma exception_init(e, -1400); begin raise e; end;", nullptr,
     "ORA-01400: cannot insert NULL into ()"},
    {"BoundToPositiveNumber",
     "declare e exception; pragma exception_init(e, 5); begin null; end;", nullptr,
     "PLS-00701: illegal ORACLE error number 5 for PRAGMA EXCEPTION_INIT"},
    {"BoundToErrorWithoutCondition",
     "declare e exception; pragma exception_init(e, -64000); begin null; end;", nullptr,
     "ORA-03001: unimplemented feature: PRAGMA EXCEPTION_INIT of error -64000"},
};

// Texts bound where numbers go are read as numbers; a text bound as VARCHAR2 compares with a
// CHAR column without padding, so the CHAR's blanks keep it from its row.
inline const BindCase kFunctionBindCases[] = {
    {"TextBoundForNumber", "select ename from dl_emp where empno = :e", "E", 's', "7839", "KING"},
    {"TextBoundInArithmetic", "select :e + 1 from dual", "E", 's', "41", "42"},
    {"TextBoundAgainstChar", "select count(*) from df_t where c = :c", "C", 's', "ab", "0"},
};

// The tables the cases above create through the set, dropped before they run.
inline const char* const kFunctionTablesSql = R"sql(
SET ROLE scott;
DROP TABLE IF EXISTS df_child, df_t, df_words, df_special CASCADE;
CREATE TABLE df_words (id integer, word varchar(40), upper_word varchar(40),
  lower_word varchar(40), initcap_word varchar(40));
INSERT INTO df_words VALUES (1, 'été àçö', 'ÉTÉ ÀÇÖ', 'été àçö', 'Été Àçö'),
  (2, 'αβγ δεζ', 'ΑΒΓ ΔΕΖ', 'αβγ δεζ', 'Αβγ Δεζ'),
  (3, 'élan VITAL 2nd', 'ÉLAN VITAL 2ND', 'élan vital 2nd', 'Élan Vital 2nd');
CREATE TABLE df_special (id integer, word varchar(40), expect varchar(40));
INSERT INTO df_special VALUES (1, 'große', 'GROßE'), (2, 'große', 'GROSSE'),
  (3, 'NOKTASINDA', 'noktasında'), (4, NULL, 'Dienstag, 5. März 2024'), (5, NULL, 'DI MÄR'),
  (6, NULL, 'Jeudi 1 Février 2024'), (7, NULL, 'JEU. FÉVR.'), (8, '05. März 2024', '2024-03-05'),
  (9, '1 février 2024', '2024-02-01');
)sql";

}  // namespace qoci_dialect
