#pragma once
// Further variants of Oracle's functions and conversions beyond function_variant_cases.h: byte
// and character lengths of Cyrillic, regular expressions' occurrences, subexpressions and
// return options, negative rounding places, the spelled and week elements of dates, the NULL
// functions, statistical aggregates and the session's identity; then the errors Oracle gives
// for a built-in called with too few, too many or the wrong kind of arguments, and for numbers
// beyond its NUMBER made inside a statement. Each result is the one Oracle documents.
#include "platform/tests/oci_sql/dialect_cases.h"

namespace qoci_dialect {

inline const DialectCase kFunctionFurtherCases[] = {
    // Text.
    {"BytesAndCharactersOfCyrillic",
     "select lengthc('Привет'), lengthb('Ёжик 1'), substrb('Привет', 5), instrb('Привет', 'ет'), "
     "instrb('абаб', 'б', 1, 2), substrb('Привет', 3, 4) from dual",
     "6|10|ивет|9|7|ри", nullptr},
    {"NestedConcat",
     "select concat(concat(ename, ' is a '), job), concat(concat('a', null), concat(null, 'd')), "
     "concat('x', concat('y', 5)) from dl_emp where empno = 7839",
     "KING is a PRESIDENT|ad|xy5", nullptr},
    {"InitcapAfterMarks",
     "select initcap('don''t stop'), initcap('1st place'), initcap('hello-world_x 9lives') "
     "from dual",
     "Don'T Stop|1st Place|Hello-World_X 9lives", nullptr},
    {"TranslateDeletes",
     "select translate('abcdef', 'bdf', 'B'), translate('123-45-6789', '0123456789-', "
     "'0123456789'), translate('Жёлтый', 'ёЖ', 'еж') from dual",
     "aBce|123456789|желтый", nullptr},
    {"RegexpReplaceOccurrences",
     "select regexp_replace('aaa bbb ccc', '(\\w+)', '<\\1>', 1, 2), "
     "regexp_replace('a1b2c3', '[0-9]', '#', 1, 0), "
     "regexp_replace('John Smith', '(\\w+) (\\w+)', '\\2, \\1'), "
     "regexp_replace('abcabc', 'b', 'X', 3), regexp_replace('a1b2', '[0-9]', '#', 1, 3), "
     "regexp_replace('abc', 'B', 'x', 1, 0, 'i') from dual",
     "aaa <bbb> ccc|a#b#c#|Smith, John|abcaXc|a1b2|axc", nullptr},
    {"RegexpSubstrAndInstrOptions",
     "select regexp_substr('Name: JOHN smith', 'name: (\\w+)', 1, 1, 'i', 1), "
     "regexp_substr('a,b,,c', '[^,]+', 1, 3), regexp_substr('abc123def456', '[0-9]+', 1, 2), "
     "nvl(regexp_substr('abc', 'x'), 'null'), regexp_instr('hello world', 'o', 1, 1, 1), "
     "regexp_instr('hello world', 'o', 1, 2, 1), regexp_instr('hello world', 'o', 6), "
     "regexp_instr('hello', 'z'), regexp_instr('abc', 'B', 1, 1, 1, 'i') from dual",
     "JOHN|c|456|null|6|9|8|0|3", nullptr},
    {"RegexpCountWithoutOverlap",
     "select regexp_count('aaaa', 'aa'), regexp_count('banana', 'ana'), "
     "regexp_count('Ab ab AB', 'ab', 1, 'i'), regexp_count('abcabc', 'c', 4) from dual",
     "2|1|3|1", nullptr},
    {"InstrBackwardsByOccurrence",
     "select instr('abcabcabc', 'bc', -1, 2), instr('abcabcabc', 'bc', -3), "
     "instr('abcabcabc', 'bc', -1, 4), instr('abc', 'c', -1) from dual",
     "5|5|0|3", nullptr},
    // Numbers.
    {"NegativePlacesOfNegatives",
     "select round(-1555, -2), round(-1550, -2), trunc(-1555, -2), round(-15.193, -1), "
     "trunc(-15.79, -1), to_char(round(-0.05, 1)), round(-2.5), round(-3.5), round(-1.5), "
     "to_char(round(-2.45, 1)) from dual",
     "-1600|-1600|-1500|-20|-10|-.1|-3|-4|-2|-2.5", nullptr},
    {"CeilAndFloorOfNegatives",
     "select ceil(-2.5), floor(-2.5), ceil(-2), floor(-0.1), ceil(-0.9) from dual",
     "-2|-3|-2|-1|0", nullptr},
    {"ModBesideRemainder",
     "select mod(-7, 3), remainder(-7, 3), mod(8, 3), remainder(8, 3), remainder(-8, 3), "
     "to_char(mod(-7.5, 2)), mod(7, -3) from dual",
     "-1|-1|2|-1|1|-1.5|1", nullptr},
    {"WidthBucketEdges",
     "select width_bucket(15, 0, 10, 5), width_bucket(0, 0, 10, 5), width_bucket(2, 0, 10, 5), "
     "width_bucket(-0.01, 0, 10, 5), width_bucket(100, 0, 10, 4) from dual",
     "6|1|2|0|5", nullptr},
    {"SignNanvlAndArcTangents",
     "select sign(-0.5), sign(-0), to_char(nanvl(2.5, 0)), "
     "to_char(round(atan2(.3, .2), 9)), to_char(round(atan2(0, -1), 6)), "
     "to_char(round(atan2(1, 0), 4)) from dual",
     "-1|0|2.5|.982793723|3.141593|1.5708", nullptr},
    {"SqrtOfMinusOne", "select sqrt(-1) from dual", nullptr,
     "ORA-01428: argument '-1' is out of range"},
    {"LogarithmOfBaseOne", "select log(1, 8) from dual", nullptr, "ORA-01428"},
    {"ToNumberOfMarkedTexts",
     "select to_char(to_number('1,234.5', '9G999D9')), to_number('$1,234', '$9,999'), "
     "to_number(' 12'), nvl(to_char(to_number('')), 'null'), to_char(to_number('-0.5')) "
     "from dual",
     "1234.5|1234|12|null|-.5", nullptr},
    // Dates.
    {"DayOfWeekInAmerica",
     "select to_char(trunc(date '2024-03-06', 'DAY'), 'YYYY-MM-DD'), "
     "to_char(date '2024-03-06', 'D'), "
     "to_char(trunc(date '2000-12-31', 'CC'), 'YYYY-MM-DD'), "
     "to_char(last_day(date '2028-02-01'), 'YYYY-MM-DD'), "
     "to_char(last_day(date '2024-12-15'), 'YYYY-MM-DD'), "
     "to_char(round(to_date('2024-03-05 11:59:59', 'YYYY-MM-DD HH24:MI:SS')), 'YYYY-MM-DD') "
     "from dual",
     "2024-03-03|4|1901-01-01|2028-02-29|2024-12-31|2024-03-05", nullptr},
    {"MonthsBetweenWithTime",
     "select to_char(round(months_between(to_date('2024-03-15 12:00', 'YYYY-MM-DD HH24:MI'), "
     "date '2024-02-01'), 6)), "
     "to_char(round(months_between(date '1995-02-02', date '1995-01-01'), 8)), "
     "months_between(date '2024-01-31', date '2024-02-29') from dual",
     "1.467742|1.03225806|-1", nullptr},
    {"NewTimeBetweenZones",
     "select to_char(new_time(to_date('2024-01-01 10:00', 'YYYY-MM-DD HH24:MI'), 'GMT', 'EST'), "
     "'HH24:MI'), "
     "to_char(new_time(to_date('2024-01-01 10:00', 'YYYY-MM-DD HH24:MI'), 'PST', 'GMT'), "
     "'HH24:MI') from dual",
     "05:00|18:00", nullptr},
    {"ZonesOfSessionAndDatabase",
     "select case when regexp_like(sessiontimezone, '^([+-][0-9]{2}:[0-9]{2}|[A-Za-z].*)$') "
     "then 'ok' end, "
     "case when regexp_like(dbtimezone, '^([+-][0-9]{2}:[0-9]{2}|[A-Za-z].*)$') then 'ok' end "
     "from dual",
     "ok|ok", nullptr},
    {"SpelledAndWeekElements",
     "select to_char(date '2024-03-05', 'fmMonth DD, YYYY'), "
     "to_char(date '2024-03-21', 'fmDdspth'), to_char(date '1999-07-04', 'YEAR'), "
     "to_char(date '2024-12-31', 'Q'), to_char(date '2025-12-29', 'WW IW IYYY'), "
     "to_char(date '2027-01-01', 'WW IW IYYY') from dual",
     "March 5, 2024|Twenty-First|NINETEEN NINETY-NINE|4|52 01 2026|01 53 2026", nullptr},
    {"TwoDigitYears",
     "select to_char(to_date('15-06-50', 'DD-MM-RRRR'), 'YYYY'), "
     "to_char(to_date('15-06-49', 'DD-MM-RR'), 'YYYY'), "
     "to_char(to_date('15-06-49', 'DD-MM-YY'), 'YYYY') from dual",
     "1950|2049|2049", nullptr},
    {"LeapDayOfCommonYear", "select to_date('29-02-2023', 'DD-MM-YYYY') from dual", nullptr,
     "ORA-01839"},
    {"HourTwentyFour", "select to_date('2024-01-01 24:00', 'YYYY-MM-DD HH24:MI') from dual",
     nullptr, "ORA-01850: hour must be between 0 and 23"},
    {"MinuteSixty", "select to_date('2024-01-01 10:60', 'YYYY-MM-DD HH24:MI') from dual",
     nullptr, "ORA-01851: minutes must be between 0 and 59"},
    {"HourThirteenOfTwelve", "select to_date('13:00', 'HH:MI') from dual", nullptr,
     "ORA-01849: hour must be between 1 and 12"},
    // Conversions.
    {"CastsAndNumberTexts",
     "select to_char(cast('12.345' as number(5,2))), to_char(cast(-1.005 as number(5,2))), "
     "to_char(cast(123.456 as number(5,2))), nvl(to_char(cast(null as date), 'YYYY'), 'null'), "
     "to_char(1e20), to_char(1e-5), to_char(-1e-5), to_char(123.456, 'FM999.00'), "
     "to_char(1234567, '9G999G999'), to_char(0.5, 'FM999.00'), to_char(-7.5, 'FM990.0') "
     "from dual",
     "12.35|-1.01|123.46|null|100000000000000000000|.00001|-.00001|123.46| 1,234,567|.50|-7.5",
     nullptr},
    {"CastToShorterText", "select cast('abcd' as varchar2(3)) from dual", nullptr, "ORA-25137"},
    // NULLs.
    {"NullFunctions",
     "select ename, nvl2(comm_pct, 'comm', 'none'), decode(comm_pct, null, 'null', 'set'), "
     "decode(null, null, 'equal', 'diff'), nvl(nullif('abc', 'abc'), 'null'), "
     "nullif('abc', 'ABC'), nvl(to_char(greatest(1, null, 3)), 'null'), "
     "coalesce(null, null, 'c'), to_char(coalesce(sal, 1 / 0)) "
     "from dl_emp where deptno = 30 order by empno",
     "ALLEN|comm|set|equal|null|abc|null|c|1600\n"
     "BLAKE|none|null|equal|null|abc|null|c|2850\n"
     "JAMES|none|null|equal|null|abc|null|c|950",
     nullptr},
    {"LnnvlOfNull",
     "select count(*), (select count(*) from dl_emp where lnnvl(comm_pct <= 0.3)) "
     "from dl_emp where lnnvl(comm_pct > 0.1)",
     "9|9", nullptr},
    // Aggregates.
    {"CountsAndEmptyAggregates",
     "select count(*), count(comm_pct), count(mgr), count(distinct job), "
     "(select count(*) from dl_emp where 1 = 0), "
     "(select nvl(to_char(sum(sal)), 'null') from dl_emp where 1 = 0), "
     "(select to_char(avg(sal)) from dl_emp where empno = 7839), to_char(avg(comm_pct)), "
     "to_char(max(hiredate), 'YYYY-MM-DD HH24:MI'), to_char(min(hiredate), 'YYYY-MM-DD') "
     "from dl_emp",
     "10|1|8|5|0|null|5000|.3|2024-02-29 13:30|1980-12-17", nullptr},
    {"DistinctListAndModes",
     "select listagg(distinct job, '/') within group (order by job desc), "
     "approx_count_distinct(job), approx_count_distinct(deptno), stats_mode(deptno), "
     "stats_mode(sal) from dl_emp",
     "SALESMAN/PRESIDENT/MANAGER/CLERK/ANALYST|5|3|20|3000", nullptr},
    {"CorrelationOfFourPoints",
     "select to_char(covar_pop(y, x)), to_char(covar_samp(y, x)), to_char(regr_slope(y, x)), "
     "to_char(regr_intercept(y, x)), to_char(round(corr(y, x), 6)) from (select 1 x, 2 y "
     "from dual union all select 2, 4 from dual union all select 3, 7 from dual union all "
     "select 4, 7 from dual)",
     "2.25|3|1.8|.5|.948683", nullptr},
    // The session and values' insides.
    {"SessionIdentity",
     "select user, case when uid > 0 then 'ok' end, sys_context('USERENV', 'CURRENT_SCHEMA'), "
     "sys_context('userenv', 'session_user'), sys_context('USERENV', 'NLS_DATE_FORMAT'), "
     "nvl(sys_context('USERENV', 'CLIENT_INFO'), 'null'), sys_context('USERENV', 'ISDBA') "
     "from dual",
     "SCOTT|ok|SCOTT|SCOTT|DD-MON-RR|null|FALSE", nullptr},
    {"HashesAndGuids",
     "select case when ora_hash('KING', 7) between 0 and 7 then 'ok' end, ora_hash('abc', 0), "
     "case when ora_hash('abc') = ora_hash('abc') then 'same' end, vsize(sys_guid()), "
     "length(rawtohex(sys_guid())), case when sys_guid() <> sys_guid() then 'differ' end "
     "from dual",
     "ok|0|same|16|32|differ", nullptr},
    {"UnknownUserenvParameter", "select sys_context('USERENV', 'NO_SUCH_THING') from dual",
     nullptr, "ORA-02003: invalid USERENV parameter"},
    // A DATE computed in the statement is of Oracle's type 13, a column's of type 12.
    {"DumpOfComputedDates",
     "select dump(date '2024-03-05'), "
     "dump(to_date('2024-03-05 10:11:12', 'YYYY-MM-DD HH24:MI:SS')), "
     "substr(dump(sysdate), 1, 12) from dual",
     "Typ=13 Len=8: 232,7,3,5,0,0,0,0|Typ=13 Len=8: 232,7,3,5,10,11,12,0|Typ=13 Len=8", nullptr},
    {"StoredSizesAndDumps",
     "select vsize(123), vsize(1000), vsize(0), vsize(hiredate), dump(123), dump(hiredate) "
     "from dl_emp where empno = 7839",
     "3|2|1|7|Typ=2 Len=3: 194,2,24|Typ=12 Len=7: 119,181,11,17,1,1,1", nullptr},
    // A built-in given too few or too many arguments, or a number where it takes a date.
    {"SubstrOfOneArgument", "select substr('a') from dual", nullptr,
     "ORA-00938: not enough arguments for function"},
    {"RoundOfThreeArguments", "select round(1, 2, 3) from dual", nullptr,
     "ORA-00939: too many arguments for function"},
    {"Nvl2OfTwoArguments", "select nvl2(1, 2) from dual", nullptr,
     "ORA-00909: invalid number of arguments"},
    {"ToCharOfNone", "select to_char() from dual", nullptr,
     "ORA-00938: not enough arguments for function"},
    {"DecodeOfOne", "select decode(1) from dual", nullptr,
     "ORA-00938: not enough arguments for function"},
    {"LpadOfOne", "select ename from dl_emp where lpad(ename) = 'x'", nullptr,
     "ORA-00938: not enough arguments for function"},
    {"ConcatOfThree", "select concat('a', 'b', 'c') from dual", nullptr,
     "ORA-00909: invalid number of arguments"},
    {"MonthsBetweenOfNumbers", "select months_between(1, 2) from dual", nullptr,
     "ORA-00932: inconsistent datatypes: expected DATE got NUMBER"},
    {"AddMonthsOfNumber", "select add_months(1, 1) from dual", nullptr,
     "ORA-00932: inconsistent datatypes: expected DATE got NUMBER"},
    // Numbers beyond Oracle's NUMBER made where they are never fetched.
    {"PowerBeyondInWhere", "select count(*) from dual where power(10, 130) > 0", nullptr,
     "ORA-01426: numeric overflow"},
    {"PowerBeyondInToChar", "select to_char(power(10, 126)) from dual", nullptr,
     "ORA-01426: numeric overflow"},
    {"ProductBeyondInOrderBy", "select ename from dl_emp order by sal * 1e123", nullptr,
     "ORA-01426: numeric overflow"},
    {"PowerBeyondInHaving",
     "select deptno from dl_emp group by deptno having max(power(sal, 40)) > 0", nullptr,
     "ORA-01426: numeric overflow"},
    {"ExpBeyondInWhere", "select count(*) from dual where exp(300) > 1", nullptr,
     "ORA-01426: numeric overflow"},
    {"IntegersMultipliedPastTheServersIntegers",
     "select to_char(100000 * 100000), to_char(86400 * 365 * 100), "
     "to_char(3037000500 * 3037000500) from dual",
     "10000000000|3153600000|9223372037000250000", nullptr},
    {"PowersWithinRange",
     "select count(*), to_char(power(10, 125) / power(10, 124)), "
     "to_char(max(sal * 1e121) / 1e121) from dl_emp where power(10, 125) > 0",
     "10|10|5000", nullptr},
};

}  // namespace qoci_dialect
