#pragma once
// The manual's own examples of Oracle's functions and the edges beside them: text functions of
// negative positions, NULL and numbers, regular expressions with every match parameter,
// subexpression and back-reference, codes and dumps of values, trigonometry, mixed types in
// GREATEST, COALESCE and NULLIF, every date format element written and read with its errors,
// checked conversions with their defaults, and aggregates over the employees. Each result is
// the one Oracle documents, or plain arithmetic on the tables of dialect_cases.h.
#include "platform/tests/oci_sql/dialect_cases.h"

namespace qoci_dialect {

inline const DialectCase kFunctionExampleCases[] = {
    // SUBSTR and INSTR counted from either end, of numbers and of NULL.
    {"SubstrFromEitherEnd",
     "select substr('ABCDEFG', 3, 4), substr('ABCDEFG', -7), nvl(substr('ABCDEFG', -8), 'null'), "
     "substr('ABCDEFG', 7, 5), nvl(substr('ABCDEFG', 8), 'null'), "
     "nvl(substr('ABC', 1, null), 'null'), nvl(substr('ABC', null), 'null'), "
     "substr(12345.67, 3, 3), substr(-0.5, 1, 2) from dual",
     "CDEF|ABCDEFG|null|G|null|null|null|345|-.", nullptr},
    {"InstrOfPositionsAndNull",
     "select instr('ABCABC', 'C', -2), instr('ABCABC', 'C', -1), instr('ABCABC', 'AB', -1, 2), "
     "instr('abc', 'b', 0), nvl(to_char(instr(null, 'a')), 'null'), "
     "nvl(to_char(instr('abc', 'b', null)), 'null'), instr(12345, 3), instr('ABC', 'D', -1) "
     "from dual",
     "3|6|1|0|null|null|3|0", nullptr},
    {"InstrOfNegativeOccurrence", "select instr('abc', 'b', 1, -1) from dual", nullptr,
     "ORA-01428: argument '-1' is out of range"},
    // REPLACE, TRANSLATE and the TRIM forms with NULL and numbers.
    {"ReplaceAndTranslateOfNull",
     "select nvl(replace(null, 'a', 'b'), 'null'), replace('abc', 'b', null), "
     "nvl(translate('abc', null, 'x'), 'null'), nvl(translate(null, 'a', 'x'), 'null'), "
     "replace(1234.5, '.', ','), translate('a1b2', '12ab', 'xy') from dual",
     "null|ac|null|null|1234,5|xy", nullptr},
    {"TrimFormsOfNullAndNumbers",
     "select '#' || trim(trailing from '  a  '), trim(both from '  a  ') || '#', "
     "nvl(trim(null), 'null'), nvl(trim(leading 'x' from null), 'null'), "
     "nvl(trim(null from 'abc'), 'null'), trim('0' from 100500), trim(' ' from '  ab  ') || '#', "
     "nvl(ltrim('abc', null), 'null'), nvl(rtrim(null), 'null') from dual",
     "#  a|a#|null|null|null|1005|ab#|null|null", nullptr},
    {"PaddingOfTheManual",
     "select lpad('abc', 10, '123'), rpad('abc', 10, '123'), lpad('abcdef', 4, 'x'), "
     "nvl(rpad(null, 5, 'x'), 'null'), nvl(lpad('a', 5, null), 'null'), lpad('a', 3.9, 'x'), "
     "lpad(123, 6, '0'), rpad('Жук', 5, '.') from dual",
     "1231231abc|abc1231231|abcd|null|null|xxa|000123|Жук..", nullptr},
    // Text functions given numbers and dates take the texts Oracle writes for them.
    {"TextFunctionsOfNumbersAndDates",
     "select length(123.45), length(-0.5), length(1e3), length(hiredate), "
     "concat(hiredate, '!'), upper(hiredate), nvl(upper(null), 'null') from dl_emp "
     "where empno = 7839",
     "6|3|4|9|17-NOV-81!|17-NOV-81|null", nullptr},
    // Regular expressions: the manual's examples, POSIX classes, back-references and
    // subexpressions.
    {"RegexpSubstrOfTheManual",
     "select regexp_substr('500 Oracle Parkway, Redwood Shores, CA', ',[^,]+,'), "
     "regexp_substr('1234567890', '(123)(4(56)(78))', 1, 1, 'i', 0), "
     "regexp_substr('1234567890', '(123)(4(56)(78))', 1, 1, 'i', 3), "
     "regexp_substr('abc 123 def', '\\d+'), regexp_substr('aaa', 'a+?'), "
     "regexp_substr('one two three', '\\w+', 1, 3), regexp_substr('Hello World', "
     "'[[:upper:]][[:lower:]]+', 1, 2) from dual",
     ", Redwood Shores,|12345678|56|123|a|three|World", nullptr},
    {"RegexpReplaceOfTheManual",
     "select regexp_replace('Argentina', '(.)', '\\1 '), "
     "regexp_replace('500   Oracle     Parkway,    Redwood  Shores, CA', '( ){2,}', ' '), "
     "regexp_replace('a.b.c', '[[:punct:]]'), regexp_replace('Tab' || chr(9) || 'X', "
     "'[[:space:]]', '_'), regexp_replace('ABC abc', 'b', '*', 1, 0, 'i'), "
     "regexp_replace('2024-03-05', '(\\d+)-(\\d+)-(\\d+)', '\\3.\\2.\\1') from dual",
     "A r g e n t i n a |500 Oracle Parkway, Redwood Shores, CA|abc|Tab_X|A*C a*c|05.03.2024",
     nullptr},
    {"RegexpInstrAndCountOfTheManual",
     "select regexp_instr('500 Oracle Pkwy, Redwood Shores, CA', '[[:digit:]]{5}$'), "
     "regexp_instr('500 Oracle Parkway, Redwood Shores, CA', '[o][[:alpha:]]{3}', 1, 1, 0, 'i'), "
     "regexp_count('123123123123', '123', 3, 'i'), regexp_count('a1b22c333', '[[:digit:]]+'), "
     "regexp_instr('abcabc', '(b)(c)', 1, 2, 1, 'c', 1), regexp_count('AbAB', 'ab', 1, 'ci') "
     "from dual",
     "0|5|3|3|6|2", nullptr},
    {"RegexpBackReferences",
     "select (select count(*) from dl_emp where regexp_like(ename, '([a-z])\\1', 'i')), "
     "(select count(*) from dl_emp where regexp_like(ename, '([aeiou])\\1', 'i')), "
     "(select count(*) from dl_emp where regexp_like(ename, '^j(ame|one)s$', 'i')), "
     "regexp_replace('abab cdcd', '(\\w\\w)\\1', '<\\1>'), "
     "regexp_substr('xyzzy', '(z)\\1') from dual",
     "2|0|2|<ab> <cd>|zz", nullptr},
    {"RegexpMultilineAndNewlines",
     "select regexp_count('a' || chr(10) || 'b' || chr(10) || 'c', '^.$', 1, 'm'), "
     "regexp_count('a' || chr(10) || 'b', '^.$'), regexp_instr('x' || chr(10) || 'y', 'x.y', 1, "
     "1, 0, 'n'), replace(regexp_substr('ab' || chr(10) || 'cd', 'b.c', 1, 1, 'n'), chr(10), '/'), "
     "regexp_count('A b C', 'a b c', 1, 'ix') from dual",
     "3|0|1|b/c|0", nullptr},
    {"RegexpOfNull",
     "select nvl(regexp_substr(null, 'a'), 'null'), nvl(to_char(regexp_count(null, 'a')), 'null'), "
     "nvl(to_char(regexp_count('abc', null)), 'null'), "
     "nvl(to_char(regexp_instr('abc', null)), 'null'), regexp_replace('abc', null, 'x'), "
     "nvl(regexp_replace(null, 'a', 'x'), 'null'), regexp_replace('abc', 'b', null), "
     "(select count(*) from dual where regexp_like('abc', null)), "
     "(select count(*) from dual where not regexp_like('abc', null)) from dual",
     "null|null|null|null|abc|null|ac|0|0", nullptr},
    {"RegexpUnknownMatchParameter", "select regexp_count('a', 'a', 1, 'z') from dual", nullptr,
     "ORA-01760"},
    {"RegexpUnmatchedParenthesis", "select regexp_substr('abc', '(a') from dual", nullptr,
     "ORA-12725"},
    {"RegexpUnmatchedBracket", "select count(*) from dual where regexp_like('abc', '[a')",
     nullptr, "ORA-12726"},
    {"RegexpBadBackReference", "select regexp_substr('aa', '(a)\\2') from dual", nullptr,
     "ORA-12727"},
    {"RegexpOccurrenceZero", "select regexp_substr('abc', 'b', 1, 0) from dual", nullptr,
     "ORA-01428"},
    // Codes of characters, their escapes and the sounds of names.
    {"CodesOfCharactersBothWays",
     "select chr(53398), nchr(1046), ascii(5), ascii(chr(10)), "
     "asciistr('AB' || unistr('\\00C4') || 'CDE'), asciistr(unistr('abc\\00e5\\00f1\\00f6')), "
     "nvl(asciistr(null), 'null'), nvl(unistr(null), 'null'), unistr('\\041F\\0440\\0438') "
     "from dual",
     "Ж|Ж|53|10|AB\\00C4CDE|abc\\00E5\\00F1\\00F6|null|null|При", nullptr},
    {"SoundexOfNames",
     "select soundex('SMYTHE'), soundex('Jackson'), soundex('Washington'), soundex('Honeyman'), "
     "(select count(*) from dl_emp where soundex(ename) = soundex('SMYTHE')) from dual",
     "S530|J250|W252|H555|1", nullptr},
    // DUMP of texts, columns and numbers, in each base; VSIZE.
    {"DumpOfTextsInEachBase",
     "select dump('abc', 17), dump('abc', 8), dump('abcde', 10, 2, 2), dump('abc', 1016), "
     "dump(ename) from dl_emp where empno = 7839",
     "Typ=96 Len=3: a,b,c|Typ=96 Len=3: 141,142,143|Typ=96 Len=5: 98,99"
     "|Typ=96 Len=3 CharacterSet=AL32UTF8: 61,62,63|Typ=1 Len=4: 75,73,78,71",
     nullptr},
    {"DumpOfNumbers",
     "select dump(0), dump(1), dump(-1), dump(1.5), dump(100), dump(sal), vsize(sal), "
     "vsize('abc'), nvl(to_char(vsize(null)), 'null'), vsize(ename) from dl_emp "
     "where empno = 7839",
     "Typ=2 Len=1: 128|Typ=2 Len=2: 193,2|Typ=2 Len=3: 62,100,102|Typ=2 Len=3: 193,2,51"
     "|Typ=2 Len=2: 194,2|Typ=2 Len=2: 194,51|2|3|null|4",
     nullptr},
    // A binary linguistic key sorts as the bytes do.
    {"NlssortOfBinary",
     "select listagg(word, ',') within group (order by nlssort(word, 'NLS_SORT = BINARY')) "
     "from (select 'b' word from dual union all select 'B' from dual union all "
     "select 'a' from dual)",
     "B,a,b", nullptr},
    // Numbers: trigonometry of the manual, logarithms out of their domain, buckets counted down.
    {"TrigonometryOfTheManual",
     "select to_char(round(acos(.3), 8)), to_char(round(asin(.3), 9)), "
     "to_char(round(atan(.3), 9)), cosh(0), to_char(round(sinh(1), 8)), "
     "to_char(round(tanh(.5), 9)), round(cos(180 * 3.14159265359 / 180), 10), "
     "to_char(round(sin(30 * 3.14159265359 / 180), 10)), round(tan(acos(-1) / 4), 10) from dual",
     "1.26610367|.304692654|.291456794|1|1.17520119|.462117157|-1|.5|1", nullptr},
    {"ArcCosineOutOfRange", "select acos(2) from dual", nullptr,
     "ORA-01428: argument '2' is out of range"},
    {"SqrtOfNegativeFraction", "select sqrt(-0.5) from dual", nullptr,
     "ORA-01428: argument '-.5' is out of range"},
    {"LogOfZero", "select log(10, 0) from dual", nullptr,
     "ORA-01428: argument '0' is out of range"},
    {"LogOfNegativeBase", "select log(-2, 8) from dual", nullptr, "ORA-01428"},
    {"BucketsCountedDown",
     "select width_bucket(5, 10, 0, 5), width_bucket(10, 10, 0, 5), width_bucket(0, 10, 0, 5), "
     "width_bucket(11, 10, 0, 5), width_bucket(sal, 0, 5000, 4) from dl_emp where empno = 7566",
     "3|1|6|0|3", nullptr},
    {"BucketsOfNone", "select width_bucket(5, 0, 10, 0) from dual", nullptr, "ORA-30494"},
    {"BinToNumAndIntegerPlaces",
     "select bin_to_num(1, 0, 1, 0), bin_to_num(1, 1, 1, 1, 1, 1, 1, 1), bin_to_num(0), "
     "to_char(round(15.193, 1.9)), trunc(15.79, 0.5) from dual",
     "10|255|0|15.2|15", nullptr},
    {"DoublesRoundedAndCut",
     "select cast(trunc(-2.7d) as number), "
     "to_char(cast(mod(5.5d, 2) as number)), cast(ceil(2.1d) as number), "
     "cast(floor(-2.1d) as number), to_char(cast(abs(-1.5d) as number)), "
     "cast(sqrt(16d) as number) from dual",
     "-2|1.5|3|-3|1.5|4", nullptr},
    // GREATEST, LEAST, COALESCE, NULLIF and NVL2 over mixed types and NULL.
    {"GreatestOfMixedTypes",
     "select greatest(1, '3', 2), greatest('10', 9), least('a', 1), "
     "to_char(greatest(date '2024-01-01', '01-FEB-24'), 'YYYY-MM-DD'), "
     "nvl(greatest('a', null), 'null'), least(sal, 3000) from dl_emp where empno = 7839",
     "3|9|1|2024-02-01|null|3000", nullptr},
    {"CoalesceOfNumberThenText", "select coalesce(1, 'a') from dual", nullptr,
     "ORA-00932: inconsistent datatypes: expected NUMBER got CHAR"},
    {"CoalesceOfTextThenNumber", "select coalesce('a', 1) from dual", nullptr,
     "ORA-00932: inconsistent datatypes: expected CHAR got NUMBER"},
    {"NullifOfNumberAndText", "select nullif(1, '1') from dual", nullptr,
     "ORA-00932: inconsistent datatypes: expected NUMBER got CHAR"},
    {"NullFunctionsOfMixedTypes",
     "select nvl2(comm_pct, 'a', 2), nvl2(mgr, sal, 0), nvl(to_char(nullif(sal, 5000)), 'null'), "
     "coalesce(comm_pct, mgr, sal), nvl(hiredate, date '2000-01-01') - hiredate, "
     "decode(mgr, null, 'top', 'staff') from dl_emp where empno = 7839",
     "2|0|null|5000|0|top", nullptr},
    // Dates written: names in each case, spelled numbers, the week and year elements, time.
    {"NamesInEachCase",
     "select to_char(date '2024-03-05', 'month') || '#', to_char(date '2024-03-05', 'fmmonth'), "
     "to_char(date '2024-03-05', 'mon'), to_char(date '2024-03-05', 'Mon'), "
     "to_char(date '2024-03-05', 'dy'), to_char(date '2024-03-05', 'day') || '#', "
     "to_char(date '2024-03-05', 'fmDAY'), to_char(date '2024-12-05', 'fmRM'), "
     "to_char(date '2024-03-05', 'fmrm') from dual",
     "march    #|march|mar|Mar|tue|tuesday  #|TUESDAY|XII|iii", nullptr},
    {"SpelledElements",
     "select to_char(date '2024-03-05', 'DDSPTH'), to_char(date '2024-03-05', 'ddspth'), "
     "to_char(date '2024-03-05', 'Ddsp'), to_char(date '2024-01-01', 'YYYYSP'), "
     "to_char(date '2024-03-12', 'fmDdspth'), to_char(date '2024-03-20', 'DDSPTH') from dual",
     "FIFTH|fifth|Five|TWO THOUSAND TWENTY-FOUR|Twelfth|TWENTIETH", nullptr},
    {"YearAndCenturyElements",
     "select to_char(date '2024-03-05', 'Y,YYY'), to_char(date '2024-03-05', 'YYY'), "
     "to_char(date '2024-03-05', 'YY'), to_char(date '2024-03-05', 'Y'), "
     "to_char(date '2024-03-05', 'RR RRRR'), to_char(date '2024-03-05', 'SCC'), "
     "to_char(to_date('-0044-03-15', 'SYYYY-MM-DD'), 'SCC'), "
     "to_char(date '2021-01-03', 'IYYY IYY IY I IW'), to_char(date '2024-03-05', 'year') "
     "from dual",
     "2,024|024|24|4|24 2024| 21|-01|2020 020 20 0 53|twenty twenty-four", nullptr},
    {"TimeElements",
     "select to_char(to_date('2024-03-05 15:04:09', 'YYYY-MM-DD HH24:MI:SS'), 'HH:MI:SS AM'), "
     "to_char(to_date('2024-03-05 15:04:09', 'YYYY-MM-DD HH24:MI:SS'), 'HH12 P.M.'), "
     "to_char(to_date('2024-03-05 15:04:09', 'YYYY-MM-DD HH24:MI:SS'), 'SSSSS'), "
     "to_char(date '2024-03-05', 'SSSSS'), "
     "to_char(to_date('2024-03-05 00:30', 'YYYY-MM-DD HH24:MI'), 'HH12:MI am'), "
     "to_char(to_date('2024-03-05 12:00', 'YYYY-MM-DD HH24:MI'), 'HH:MI A.M.') from dual",
     "03:04:09 PM|03 P.M.|54249|00000|12:30 am|12:00 P.M.", nullptr},
    {"QuotedTextAndFillToggle",
     "select to_char(date '2024-03-05', '\"Day \"DD\" of \"fmMonth'), "
     "to_char(date '2024-03-05', 'fmDD-fmMM-YYYY'), "
     "to_char(date '2024-03-05', 'YYYY/MM/DD;HH24'), "
     "to_char(date '2024-03-05', 'fmDay, ddth \"of\" Month') from dual",
     "Day 05 of March|5-03-2024|2024/03/05;00|Tuesday, 5th of March", nullptr},
    {"WeekElements",
     "select to_char(date '2024-01-01', 'WW W D'), to_char(date '2024-12-31', 'WW W IW'), "
     "to_char(date '2023-01-01', 'IW IYYY WW'), to_char(date '2024-02-29', 'W Q DDD') from dual",
     "01 1 2|53 5 01|52 2022 01|5 1 060", nullptr},
    // Dates read: the Julian day, seconds of the day, days of the year, the two-digit years, the
    // fields a format leaves out.
    {"DatesReadByEveryElement",
     "select to_char(to_date('2024-03-05 54249', 'YYYY-MM-DD SSSSS'), 'HH24:MI:SS'), "
     "to_char(to_date('2460375', 'J'), 'YYYY-MM-DD'), "
     "to_char(to_date('2023 365', 'YYYY DDD'), 'YYYY-MM-DD'), "
     "to_char(to_date('01-01-99', 'DD-MM-RR'), 'YYYY'), "
     "to_char(to_date('01-01-99', 'DD-MM-YY'), 'YYYY'), "
     "to_char(to_date('03:04 PM', 'HH:MI AM'), 'HH24:MI'), "
     "to_char(to_date('05-march-2024', 'DD-Month-YYYY'), 'YYYY-MM-DD'), "
     "to_char(to_date('05-MAR-2024', 'DD-MM-YYYY'), 'YYYY-MM-DD') from dual",
     "15:04:09|2024-03-05|2023-12-31|1999|2099|15:04|2024-03-05|2024-03-05", nullptr},
    {"FieldsLeftOutOfADate",
     "select to_char(to_date('10:30', 'HH24:MI'), 'DD'), "
     "case when to_char(to_date('2024', 'YYYY'), 'MM') = to_char(sysdate, 'MM') then 'this' end, "
     "to_char(to_date('2024', 'YYYY'), 'DD HH24:MI:SS'), "
     "case when to_char(to_date('15', 'DD'), 'YYYY-MM') = to_char(sysdate, 'YYYY-MM') "
     "then 'this' end from dual",
     "01|this|01 00:00:00|this", nullptr},
    {"NotANumberInDate", "select to_date('ab-01-2024', 'DD-MM-YYYY') from dual", nullptr,
     "ORA-01858"},
    {"SecondSixty", "select to_date('10:00:60', 'HH24:MI:SS') from dual", nullptr,
     "ORA-01852: seconds must be between 0 and 59"},
    {"SecondsOfDayPastTheDay", "select to_date('86400', 'SSSSS') from dual", nullptr,
     "ORA-01853: seconds in day must be between 0 and 86399"},
    {"DayOfYearPastTheYear", "select to_date('2023 366', 'YYYY DDD') from dual", nullptr,
     "ORA-01848"},
    {"JulianDayZero", "select to_date('0', 'J') from dual", nullptr,
     "ORA-01854: julian date must be between 1 and 5373484"},
    {"YearZero", "select to_date('0000-01-01', 'YYYY-MM-DD') from dual", nullptr, "ORA-01841"},
    {"WeekdayAgainstDate", "select to_date('05-03-2024 Monday', 'DD-MM-YYYY Day') from dual",
     nullptr, "ORA-01835"},
    {"FormatCodeTwice", "select to_date('2024 2024', 'YYYY YYYY') from dual", nullptr,
     "ORA-01810: format code appears twice"},
    {"YearTwice", "select to_date('2024 24', 'YYYY RR') from dual", nullptr,
     "ORA-01812: year may only be specified once"},
    {"MonthTwice", "select to_date('01 JAN', 'MM MON') from dual", nullptr,
     "ORA-01816: month may only be specified once"},
    {"HourOf24WithMeridian", "select to_date('10 AM', 'HH24 AM') from dual", nullptr,
     "ORA-01818"},
    // Numbers read by CAST into a precision and scale.
    {"TextCastToNumbers",
     "select cast('1e2' as number(3)), cast(' 12 ' as number), "
     "to_char(cast('-0.005' as number(3,2))), cast(12.5 as number(2)), "
     "cast(1234.5 as number(5,-2)), to_char(cast('0.125' as number(4,2))) from dual",
     "100|12|-.01|13|1200|.13", nullptr},
    {"TextCastToNumberOfWord", "select cast('abc' as number) from dual", nullptr,
     "ORA-01722: invalid number"},
    {"TextCastPastPrecision", "select cast('123456' as number(5,1)) from dual", nullptr,
     "ORA-01438"},
    {"RoundedCastPastPrecision", "select cast(99.5 as number(2)) from dual", nullptr,
     "ORA-01438"},
    // TO_BINARY_DOUBLE, VALIDATE_CONVERSION and the default of a failed conversion.
    {"ToBinaryDouble",
     "select to_char(cast(to_binary_double('1.5') as number)), cast(to_binary_double(2) as number), "
     "nvl(to_char(to_binary_double(null)), 'null'), cast(to_binary_double('-1e3') as number) "
     "from dual",
     "1.5|2|null|-1000", nullptr},
    {"ToBinaryDoubleOfWord", "select to_binary_double('abc') from dual", nullptr,
     "ORA-01722"},
    {"ValidateConversion",
     "select validate_conversion('123' as number), validate_conversion('12a' as number), "
     "validate_conversion('1e5' as number), validate_conversion(null as number), "
     "validate_conversion('1,234.5' as number, '9G999D9'), "
     "validate_conversion('2024-02-29' as date, 'YYYY-MM-DD'), "
     "validate_conversion('2024-02-30' as date, 'YYYY-MM-DD'), "
     "validate_conversion('abc' as binary_double) "
     "from dual",
     "1|0|1|1|1|1|0|0", nullptr},
    {"DefaultOnConversionError",
     "select to_number('2,00' default 0 on conversion error), "
     "to_number('12' default 0 on conversion error), "
     "nvl(to_char(to_number('x' default null on conversion error)), 'null'), "
     "to_number('x1' default '7' on conversion error, '999'), "
     "to_char(to_date('2024-02-30' default '2024-03-01' on conversion error, 'YYYY-MM-DD'), "
     "'YYYY-MM-DD'), "
     "to_char(to_date('2024-02-28' default '2024-03-01' on conversion error, 'YYYY-MM-DD'), "
     "'YYYY-MM-DD'), cast('abc' as number default -1 on conversion error), "
     "nvl(to_char(cast('January 15, 1989, 11:00 A.M.' as date default null on conversion error, "
     "'Month dd, YYYY, HH:MI A.M.'), 'YYYY-MM-DD HH24:MI'), 'null'), "
     "to_char(cast('31-02-2024' as date default '01-01-2000' on conversion error, 'DD-MM-YYYY'), "
     "'YYYY-MM-DD') from dual",
     "0|12|null|7|2024-03-01|2024-02-28|-1|1989-01-15 11:00|2000-01-01", nullptr},
    {"DefaultOnConversionErrorOfColumns",
     "select ename, to_number(job default -1 on conversion error) from dl_emp "
     "where deptno = 10 order by ename",
     "CLARK|-1\nKING|-1", nullptr},
    // Aggregates over the employees.
    {"AveragesOfIntegers",
     "select to_char(avg(empno)), to_char(round(avg(deptno), 4)), to_char(round(avg(sal), 2)), "
     "count(distinct mgr), count(all mgr), to_char(avg(distinct deptno)) from dl_emp",
     "7734.2|21.1111|2513.89|4|8|20", nullptr},
    {"AveragesOfGroups",
     "select deptno, to_char(avg(sal)), count(distinct job) from dl_emp where deptno is not null "
     "group by deptno order by deptno",
     "10|3725|2\n20|2443.75|3\n30|1800|3", nullptr},
    {"ListaggOfNullsAndOverflow",
     "select nvl(listagg(comm_pct, ',') within group (order by empno), 'null'), "
     "listagg(ename, ',' on overflow truncate) within group (order by ename), "
     "listagg(distinct deptno, '-') within group (order by deptno) from dl_emp "
     "where deptno = 10 or empno = 7999",
     "null|CLARK,KING,NOBODY|10", nullptr},
    {"RegressionOfTwoEmployees",
     "select regr_count(sal, empno), to_char(round(regr_slope(sal, empno), 6)), "
     "to_char(round(regr_intercept(sal, empno), 2)), round(regr_r2(sal, empno), 10), "
     "to_char(regr_sxx(sal, empno)), regr_syy(sal, empno), regr_sxy(sal, empno), "
     "to_char(covar_pop(sal, empno)), round(corr(sal, empno), 10), to_char(regr_avgx(sal, empno)), "
     "regr_avgy(sal, empno) from dl_emp where deptno = 10",
     "2|44.736842|-345692.11|1|1624.5|3251250|72675|36337.5|1|7810.5|3725", nullptr},
    {"RegressionsOverFewAndNulls",
     "select regr_count(sal, comm_pct), nvl(to_char(regr_slope(sal, comm_pct)), 'null'), "
     "nvl(to_char(covar_samp(sal, comm_pct)), 'null'), covar_pop(sal, comm_pct), "
     "round(corr(sal, sal), 10), round(regr_r2(sal, sal), 10) "
     "from dl_emp",
     "1|null|null|0|1|1", nullptr},
    {"ApproximateAndModesOfGroups",
     "select approx_count_distinct(job), stats_mode(job), count(distinct sal), "
     "approx_count_distinct(comm_pct) from dl_emp where deptno = 20",
     "3|ANALYST|3|0", nullptr},
    // Date functions beyond those of the other tables.
    {"TruncatedToSmallerUnits",
     "select to_char(trunc(to_date('2024-03-05 10:29:30', 'YYYY-MM-DD HH24:MI:SS'), 'MI'), "
     "'HH24:MI:SS'), "
     "to_char(trunc(to_date('2024-03-05 10:29:30', 'YYYY-MM-DD HH24:MI:SS'), 'HH24'), "
     "'HH24:MI:SS'), "
     "to_char(trunc(to_date('2024-03-05 10:29:30', 'YYYY-MM-DD HH24:MI:SS'), 'DDD'), "
     "'YYYY-MM-DD HH24'), to_char(trunc(date '2024-03-05', 'Y'), 'YYYY-MM-DD'), "
     "to_char(trunc(date '2024-03-05', 'MON'), 'YYYY-MM-DD'), "
     "to_char(round(to_date('2024-03-05 10:29:30', 'YYYY-MM-DD HH24:MI:SS'), 'HH24'), "
     "'HH24:MI') from dual",
     "10:29:00|10:00:00|2024-03-05 00|2024-01-01|2024-03-01|10:00", nullptr},
    {"HourOfADate", "select extract(hour from date '2024-03-05') from dual", nullptr,
     "ORA-30076"},
    {"DateArithmeticOfFractions",
     "select to_char(date '2024-03-05' + 1/24, 'YYYY-MM-DD HH24:MI'), "
     "to_char(date '2024-03-05' - 0.5, 'YYYY-MM-DD HH24:MI'), "
     "to_char(date '2024-03-05' + 90/1440, 'HH24:MI'), "
     "round((to_date('2024-03-05 18:00', 'YYYY-MM-DD HH24:MI') - date '2024-03-05') * 24), "
     "to_char(add_months(last_day(date '2024-01-10'), 1), 'YYYY-MM-DD'), "
     "to_char(last_day(add_months(date '2024-03-05', -1)) + 1, 'YYYY-MM-DD') from dual",
     "2024-03-05 01:00|2024-03-04 12:00|01:30|18|2024-02-29|2024-03-01", nullptr},
    {"DatesOfEmployees",
     "select ename, trunc(months_between(date '2024-01-01', hiredate) / 12), "
     "to_char(add_months(hiredate, 6), 'YYYY-MM-DD'), to_char(hiredate, 'fmMonth DD, YYYY'), "
     "to_char(next_day(hiredate, 'FRIDAY'), 'YYYY-MM-DD') from dl_emp where deptno = 10 "
     "order by hiredate",
     "CLARK|42|1981-12-09|June 9, 1981|1981-06-12\nKING|42|1982-05-17|November 17, 1981"
     "|1981-11-20",
     nullptr},
    // More of the same kinds over the employees.
    {"RoundingOfSmallAndNegative",
     "select trunc(123.456, -1), to_char(round(5.5555, 3)), to_char(round(1e-5, 4)), to_char(trunc(-0.99)), "
     "round(0.5), ceil(sal / 1000), floor(sal / 1000), sign(-2.5d), "
     "cast(round(1234.5d, -2) as number), cast(trunc(1234.5d, -2) as number) from dl_emp "
     "where empno = 7566",
     "120|5.556|0|0|1|3|2|-1|1200|1200", nullptr},
    {"GreatestAndLeastOfColumns",
     "select ename, to_char(greatest(hiredate, date '1981-06-01'), 'YYYY-MM-DD'), "
     "least('10', 9), least(sal, 2500, 3000), greatest(ename, 'KAREN') from dl_emp "
     "where deptno = 10 order by ename",
     "CLARK|1981-06-09|10|2450|KAREN\nKING|1981-11-17|10|2500|KING", nullptr},
    {"DecodeAndCaseOfNull",
     "select deptno, decode(deptno, 10, 'A', 20, 'R', 'other'), "
     "case null when null then 'y' else 'n' end, nvl(to_char(coalesce(null, null)), 'null') "
     "from dl_emp where empno in (7839, 7566, 7698) order by deptno",
     "10|A|n|null\n20|R|n|null\n30|other|n|null", nullptr},
    {"DecodeOfNumberThenWord",
     "select decode(job, 'CLERK', 1, 'x') from dl_emp where empno = 7839", nullptr,
     "ORA-01722"},
    {"TextFunctionsOfCyrillic",
     "select lpad('Жук', 2), instr('Привет мир', 'мир'), substr('Привет', -3, 2), "
     "replace('aaaa', 'aa', 'b'), translate('abc', 'aa', 'xy'), initcap(ename), "
     "asciistr(123) from dl_emp where empno = 7782",
     "Жу|8|ве|bb|xbc|Clark|123", nullptr},
    {"RegexpPastTheEnd",
     "select regexp_replace('abc', 'a', 'x', 5), nvl(regexp_substr('abc', 'a', 5), 'null'), "
     "regexp_instr('abc', 'c', 4), regexp_count('abc', 'c', 10), "
     "(select count(*) from dl_emp where regexp_like(job, '^[[:upper:]]+MAN$')), "
     "(select count(*) from dl_emp where regexp_like(to_char(empno), '^7[[:digit:]]{2}9$')) "
     "from dual",
     "abc|null|0|0|1|4", nullptr},
    {"NumberFormatsOfSalaries",
     "select to_char(sal, 'FM$99,990.00'), to_char(-sal, '99999PR'), to_char(sal, '9.99EEEE'), "
     "to_char(sal / 3, '9999.9'), to_char(sal, 'FM0000000'), to_char(sal, '99G999D99') "
     "from dl_emp where empno = 7839",
     "$5,000.00| <5000>| 5.00E+03| 1666.7|0005000|  5,000.00", nullptr},
    {"NumberFormatsOfSmallValues",
     "select to_char(0.01, 'FM9.99'), to_char(100, 'FM999.'), to_char(1234.567, '9999.9'), "
     "to_char(1e6, '9.99EEEE'), to_char(12345.6, '99G999D9') from dual",
     ".01|100.| 1234.6| 1.00E+06| 12,345.6", nullptr},
    {"NumbersReadBySignFormats",
     "select to_char(to_number('+12.5', 'S99.9')), to_char(to_number('12.5-', '99.9MI')), "
     "to_number('1.2E+03', '9.9EEEE'), to_number('<5>', '9PR') from dual",
     "12.5|-12.5|1200|-5", nullptr},
    {"DatesOfEmployeesWritten",
     "select to_char(hiredate, 'DY DD-MON-YYYY HH24:MI:SS'), to_char(hiredate, 'fmDD.MM.YYYY'), "
     "to_char(hiredate, 'MON-RR'), to_char(hiredate, 'Q') || 'Q' || to_char(hiredate, 'YY') "
     "from dl_emp where empno = 7839",
     "TUE 17-NOV-1981 00:00:00|17.11.1981|NOV-81|4Q81", nullptr},
    {"HiresByYear",
     "select extract(year from hiredate), count(*) from dl_emp group by extract(year from hiredate) "
     "order by 1",
     "1980|1\n1981|7\n1987|1\n2024|1", nullptr},
    {"MonthsAcrossYearsAndTimes",
     "select to_char(add_months(date '2024-03-31', -13), 'YYYY-MM-DD'), "
     "months_between(to_date('2024-03-15 12:00', 'YYYY-MM-DD HH24:MI'), date '2024-02-15'), "
     "to_char(next_day(to_date('2024-03-05 10:30', 'YYYY-MM-DD HH24:MI'), 'FRI'), "
     "'YYYY-MM-DD HH24:MI'), to_char(add_months(date '2024-02-29', 24), 'YYYY-MM-DD') "
     "from dual",
     "2023-02-28|1|2024-03-08 10:30|2026-02-28", nullptr},
    {"SumsAndAveragesOfDistinct",
     "select sum(distinct sal), max(ename), min(job), to_char(round(avg(nvl(comm_pct, 0)), 4)) "
     "from dl_emp where sal is not null",
     "19625|SMITH|ANALYST|.0333", nullptr},
    {"NegativeCorrelation",
     "select round(corr(y, x), 10), regr_slope(y, x), regr_intercept(y, x), "
     "to_char(round(covar_pop(y, x), 6)) from (select 1 x, 3 y from dual union all "
     "select 2, 2 from dual union all select 3, 1 from dual)",
     "-1|-1|4|-.666667", nullptr},
    {"CovarianceOfTwoEmployees",
     "select to_char(covar_samp(sal, empno)), to_char(round(stddev_samp(empno), 6)) "
     "from dl_emp where deptno = 10",
     "72675|40.305087", nullptr},
    {"NumberFunctionsOfWords", "select ln('abc') from dual", nullptr, "ORA-01722"},
    {"BucketsOfNegativeCount", "select width_bucket(5, 0, 10, -1) from dual", nullptr,
     "ORA-30494"},
    {"FractionsInNarrowFormats",
     "select to_char(0.5, '9.9'), to_char(-0.5, '9.9'), to_char(1234, 'FM9G999'), "
     "to_char(123456789, '999,999,999'), to_char(0, 'FM990'), to_char(-5, 'FM9999') from dual",
     "  .5| -.5|1,234| 123,456,789|0|-5", nullptr},
    {"WeekdaysAndWeeksOfSaturday",
     "select to_char(date '2024-03-09', 'D'), to_char(date '2024-03-09', 'DAY') || '#', "
     "to_char(trunc(date '2024-03-07', 'WW'), 'YYYY-MM-DD'), to_char(date '2024-12-29', 'IW') "
     "from dual",
     "7|SATURDAY #|2024-03-04|52", nullptr},
    {"CompactDatesRead",
     "select to_char(to_date('20240305', 'YYYYMMDD'), 'YYYY-MM-DD'), "
     "to_char(to_date('20240305103000', 'YYYYMMDDHH24MISS'), 'YYYY-MM-DD HH24:MI:SS'), "
     "to_char(to_date('05/03/24', 'DD/MM/YY'), 'YYYY-MM-DD'), "
     "to_char(to_date('5.3.2024', 'DD.MM.YYYY'), 'YYYY-MM-DD') from dual",
     "2024-03-05|2024-03-05 10:30:00|2024-03-05|2024-03-05", nullptr},
    {"ConditionalAggregates",
     "select sum(case when deptno = 10 then sal end), count(case when sal > 2000 then 1 end), "
     "max(decode(job, 'ANALYST', ename)), min(nvl2(comm_pct, ename, null)) from dl_emp",
     "7450|6|SCOTT|ALLEN", nullptr},
    {"ValidateConversionOfDatesAndColumns",
     "select validate_conversion('05-MAR-2024' as date, 'DD-MON-YYYY'), "
     "validate_conversion('05-XYZ-2024' as date, 'DD-MON-YYYY'), "
     "validate_conversion('12:30' as timestamp, 'HH24:MI'), "
     "validate_conversion('25:30' as timestamp, 'HH24:MI'), "
     "(select count(*) from dl_emp where validate_conversion(ename as number) = 1), "
     "(select count(*) from dl_emp where validate_conversion(to_char(empno) as number) = 1), "
     "(select max(validate_conversion(sal as number)) from dl_emp) from dual",
     "1|0|1|0|0|10|1", nullptr},
    {"ConversionDefaultsOfEveryKind",
     "select (select sum(to_number(job default 0 on conversion error)) from dl_emp), "
     "to_char(cast(to_binary_double('x' default 2.5 on conversion error) as number)), "
     "to_char(to_timestamp('xx' default '2024-01-01 00:00:00' on conversion error, "
     "'YYYY-MM-DD HH24:MI:SS'), 'YYYY-MM-DD'), "
     "to_char(cast('05.03.2024' as date, 'DD.MM.YYYY'), 'YYYY-MM-DD'), "
     "to_char(cast('1,234.5' as number, '9G999D9')), "
     "cast('12.345' as number(5,2) default 0 on conversion error) * 100 from dual",
     "0|2.5|2024-01-01|2024-03-05|1234.5|1235", nullptr},
    {"ValidateConversionToInterval",
     "select validate_conversion('1' as interval day to second) from dual", nullptr,
     "ORA-03001"},
    {"NlssortOfLinguisticSort", "select nlssort('a', 'NLS_SORT = XGERMAN') from dual", nullptr,
     "ORA-03001"},
    {"DumpOfMoreNumbersAndDates",
     "select dump(hiredate, 16), dump(-1.5), dump(123.45), vsize(123.45) from dl_emp "
     "where empno = 7839",
     "Typ=12 Len=7: 77,b5,b,11,1,1,1|Typ=2 Len=4: 62,100,51,102|Typ=2 Len=4: 194,2,24,46|4",
     nullptr},
    {"TextFunctionsOfNumbersAndDatesMore",
     "select rtrim(1.500, '0'), ltrim(12345, '1'), rtrim(1000, '0'), lpad(7, 3, '0'), "
     "rpad(sal, 6, '*'), instr(hiredate, 'NOV'), substr(hiredate, 4, 3), "
     "replace(hiredate, '-', '/'), lower(1e3), concat(empno, hiredate) from dl_emp "
     "where empno = 7839",
     "1.5|2345|1|007|5000**|4|NOV|17/NOV/81|1000|783917-NOV-81", nullptr},
    {"PowersAndLogarithmsBackAndForth",
     "select power(2, 10), to_char(power(1.5, 2)), to_char(sqrt(2.25)), round(exp(ln(5)), 10), "
     "round(log(2, 1024), 10), to_char(round(log(10, 2), 6)), round(ln(exp(2)), 10), "
     "to_char(trunc(1.9999, 3)), to_char(mod(-7.5, -2)), cast(round(-1.5d) as number) from dual",
     "1024|2.25|1.5|5|10|.30103|2|1.999|-1.5|-2", nullptr},
    {"DayFractionsAndYears",
     "select to_char(to_date('2024-03-05', 'YYYY-MM-DD') + 0.75, 'HH24:MI'), "
     "to_char(date '2024-03-05' - 365, 'YYYY-MM-DD'), "
     "(select count(*) from dual where trunc(sysdate) <= sysdate), "
     "extract(day from last_day(date '2023-02-01')) from dual",
     "18:00|2023-03-06|1|28", nullptr},
    {"SpreadsOfSalaries",
     "select to_char(avg(distinct sal)), max(sal) - min(sal), "
     "(select to_char(round(variance(sal), 2)) from dl_emp where deptno = 20) from dl_emp",
     "2453.125|4200|1200989.58", nullptr},
};

}  // namespace qoci_dialect
