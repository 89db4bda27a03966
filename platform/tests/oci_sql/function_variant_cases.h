#pragma once
// Further variants of Oracle's functions, conversions and error numbers: text functions with
// sets, negative positions and match parameters, aggregates of DISTINCT and of dates, number
// rounding of both kinds of number, number and date format elements, date and interval
// arithmetic, implicit conversions and the errors Oracle names. Run through both Oracle
// component sets after the cases of function_cases.h; each result is the one Oracle documents.
#include "platform/tests/oci_sql/function_cases.h"

namespace qoci_dialect {

inline const DialectCase kFunctionVariantCases[] = {
    {"CaseOfMixedCyrillicWords",
     "select initcap('мАРИЯ иВАНОВНА'), upper('ёжик в тумане'), lower('ПРИВЕТ, Мир!'), "
     "initcap('o''reilly мак-дональд'), case when upper(c) || '#' = word then 'padded' end "
     "from dv_words where id = 1",
     "Мария Ивановна|ЁЖИК В ТУМАНЕ|привет, мир!|O'Reilly Мак-Дональд|padded", nullptr},
    {"SoundexOfTheManual",
     "select soundex('Robert'), soundex('Rupert'), soundex('Tymczak'), soundex('Lee'), "
     "soundex('Smith'), nvl(soundex(''), 'null') from dual",
     "R163|R163|T522|L000|S530|null", nullptr},
    {"TranslateAndReplaceVariants",
     "select translate('2KRW229', '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', "
     "'9999999999XXXXXXXXXXXXXXXXXXXXXXXXXX'), "
     "translate('2KRW229', '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', '0123456789'), "
     "translate('hello', 'lo', 'L'), nvl(translate('abc', 'abc', null), 'null'), "
     "replace('banana', 'an'), nvl(replace('aaa', 'a'), 'null'), replace('Жук', 'у', 'ая') "
     "from dual",
     "9XXX999|2229|heLL|null|ba|null|Жаяк", nullptr},
    {"PaddingWithLongerPads",
     "select lpad('hello', 3, 'xy'), rpad('ab', 7, 'xyz'), lpad('ab', 7, 'xyz'), "
     "lpad('Жук', 6, 'аб'), nvl(rpad('x', -1), 'null'), rpad('hello', 2, '*') from dual",
     "hel|abxyzxy|xyzxyab|абаЖук|null|he", nullptr},
    {"TrimAndSetsVariants",
     "select trim(leading 'x' from 'xxabcxx'), trim(trailing 'x' from 'xxabcxx'), "
     "trim(both 'x' from 'xxabcxx'), trim('x' from 'xxabcxx'), trim(leading from '  a  ') || '#', "
     "ltrim('xyxXxyLAST WORD', 'xy'), rtrim('BROWNINGyxXxy', 'xy'), nvl(ltrim('   '), 'null'), "
     "nvl(rtrim('abc', 'cba'), 'null'), ltrim('ёёжик', 'ё') from dual",
     "abcxx|xxabc|abc|abc|a  #|XxyLAST WORD|BROWNINGyxX|null|null|жик", nullptr},
    {"TrimSetOfTwo", "select trim('xy' from 'xyx') from dual", nullptr,
     "ORA-30001: trim set should have only one character"},
    {"InstrAndSubstrVariants",
     "select instr('banana', 'a', -1), instr('banana', 'a', -1, 2), instr('banana', 'a', -1, 3), "
     "instr('banana', 'a', -1, 4), instr('banana', 'an', -2), instr('banana', 'a', 3, 2), "
     "substr('ABCDEFG', 0, 3), substr('ABCDEFG', -3, 2), nvl(substr('ABCDEFG', -10, 2), 'null'), "
     "nvl(substr('ABCDEFG', 3, 0), 'null'), substr('ABCDEFG', 2.7, 2.9), substr('Жучок', -3) "
     "from dual",
     "6|4|2|0|4|6|ABC|EF|null|null|BC|чок", nullptr},
    {"RegexpOfTheManual",
     "select regexp_substr('http://www.example.com/products', "
     "'http://([[:alnum:]]+\\.?){3,4}/?'), "
     "regexp_substr('1234567890', '(123)(4(56)(78))', 1, 1, 'i', 4), "
     "regexp_instr('500 Oracle Parkway, Redwood Shores, CA', '[^ ]+', 1, 6), "
     "regexp_instr('500 Oracle Parkway, Redwood Shores, CA', '[s|r|p][[:alpha:]]{6}', 3, 2, 1, "
     "'i'), "
     "regexp_instr('1234567890', '(123)(4(56)(78))', 1, 1, 0, 'i', 2), "
     "regexp_instr('1234567890', '(123)(4(56)(78))', 1, 1, 0, 'i', 4), "
     "regexp_count('123123123123123', '(12)3', 1, 'i'), regexp_count('ABC123', '[a-z]', 1, 'i'), "
     "regexp_replace('500   Oracle     Parkway', '( ){2,}', ' '), "
     "regexp_replace('555.123.4567', "
     "'([[:digit:]]{3})\\.([[:digit:]]{3})\\.([[:digit:]]{4})', '(\\1) \\2-\\3') from dual",
     "http://www.example.com/|78|37|28|4|7|5|3|500 Oracle Parkway|(555) 123-4567", nullptr},
    {"RegexpMatchParameters",
     "select regexp_count('ABC', 'abc', 1, 'c'), regexp_count('ABC', 'abc', 1, 'ic'), "
     "regexp_count('ABC', 'abc', 1, 'ci'), regexp_count('a' || chr(10) || 'b', 'a.b'), "
     "regexp_count('a' || chr(10) || 'b', 'a.b', 1, 'n'), "
     "regexp_count('ab' || chr(10) || 'cb', 'b$'), regexp_count('ab' || chr(10) || 'cb', 'b$', 1, "
     "'m'), regexp_substr('ab' || chr(10) || 'cd', '^c.', 1, 1, 'm'), "
     "regexp_count('abc', 'a b c', 1, 'x'), regexp_replace('aaa', 'a', 'b', 1, 2), "
     "regexp_substr('ЖУК жук', 'жук', 1, 1, 'i'), regexp_instr('ЖУК жук', 'жук', 1, 2, 0, 'i') "
     "from dual",
     "0|0|1|0|1|1|2|cd|1|aba|ЖУК|5", nullptr},
    {"RegexpLikeOfCase",
     "select (select count(*) from dl_emp where regexp_like(ename, '^s', 'c')), "
     "(select count(*) from dl_emp where regexp_like(ename, '^s', 'i')), "
     "(select count(*) from dl_emp where regexp_like(ename, '^(ja|fo)')), "
     "(select count(*) from dl_emp where regexp_like(ename, '^(ja|fo)', 'i')) from dual",
     "0|2|0|2", nullptr},
    {"CodesOfCharacters",
     "select chr(74) || chr(75), asciistr('Жук'), asciistr('a\\b'), unistr('\\0416\\0443\\043A'), "
     "unistr('a\\\\b'), nvl(to_char(ascii('')), 'null'), ascii('abc') from dual",
     "JK|\\0416\\0443\\043A|a\\005Cb|Жук|a\\b|null|97", nullptr},
    {"ConcatAndEmptyText",
     "select concat('a', null), concat(null, 'b'), concat(123, 4), "
     "(select count(*) from dual where '' = ''), (select count(*) from dual where '' is null), "
     "case '' when '' then 'eq' else 'ne' end, decode('', null, 'null', 'not'), "
     "nvl('' || '', 'null'), nvl(to_char(instr('abc', '')), 'null') from dual",
     "a|b|1234|0|1|ne|null|null|null", nullptr},
    // Aggregates: DISTINCT, NULLs, means of integers, MEDIAN of even counts and of dates,
    // texts by binary order.
    {"AggregatesOfDistinct",
     "select count(x), count(distinct x), count(*), to_char(avg(x)), "
     "to_char(round(avg(distinct x), 4)), to_char(round(variance(distinct x), 6)), "
     "to_char(round(stddev(distinct x), 6)), "
     "to_char(round(variance(x), 6)), sum(distinct x) from (select 1 x from dual "
     "union all select 2 from dual union all select 2 from dual union all select 3 from dual "
     "union all select 4 from dual union all select null from dual)",
     "5|4|6|2.4|2.5|1.666667|1.290994|1.3|10",
     nullptr},
    {"MeansAndMediansOfIntegers",
     "select to_char(round(avg(deptno), 3)), count(distinct deptno), count(distinct comm_pct), "
     "to_char(median(deptno)), to_char(median(x)) from dl_emp, (select 1 x from dual union all "
     "select 2 from dual) where empno in (7839, 7566)",
     "15|2|0|15|1.5", nullptr},
    {"MedianOfDates",
     "select to_char(median(d), 'YYYY-MM-DD HH24:MI'), to_char(min(d), 'YYYY-MM-DD'), "
     "to_char(max(d), 'YYYY-MM-DD') from (select date '2024-01-01' d from dual union all "
     "select date '2024-01-02' from dual union all select date '2024-01-04' from dual "
     "union all select date '2024-01-09' from dual)",
     "2024-01-03 00:00|2024-01-01|2024-01-09", nullptr},
    {"ListaggOrderedInGroups",
     "select deptno, listagg(ename, '; ') within group (order by sal desc, ename), "
     "listagg(job) within group (order by job) from dl_emp where deptno in (10, 30) "
     "group by deptno order by deptno",
     "10|KING; CLARK|MANAGERPRESIDENT\n30|BLAKE; ALLEN; JAMES|CLERKMANAGERSALESMAN", nullptr},
    {"MinAndMaxOfTextsByBinaryOrder",
     "select min(word), max(word) from dv_words where id in (2, 3, 4, 5)", "Banana|ёж", nullptr},
    {"CollectWithoutType", "select collect(ename) from dl_emp", nullptr, "ORA-03001"},
    // DBMS_LOB past the end, of an empty LOB; TO_CLOB of a number.
    {"FillLob", "insert into dl_doc (id, note) values (20, to_clob('Hello, world'))", nullptr,
     nullptr},
    {"DbmsLobPastTheEnd",
     "select nvl(dbms_lob.substr(note, 5, 100), 'null'), "
     "dbms_lob.instr(note, 'o', 1, 3), dbms_lob.substr(note, 1, 12), to_char(to_clob(12.5)) "
     "from dl_doc where id = 20",
     "null|0|d|12.5", nullptr},
    // Numbers: half away from zero in NUMBER, half to even in BINARY_DOUBLE.
    {"RoundingOfNegativesAndDoubles",
     "select to_char(round(-1.45, 1)), round(-0.5), trunc(-1234.5678, -2), "
     "to_char(trunc(15.79, 1)), "
     "cast(round(2.5d) as number), cast(round(3.5d) as number), cast(round(-2.5d) as number), "
     "round(2.5), cast(round(1.5f) as number) from dual",
     "-1.5|-1|-1200|15.7|2|4|-2|3|2", nullptr},
    {"ModRemainderAndPowers",
     "select mod(-11, -4), remainder(11, -4), remainder(-11, -4), to_char(mod(5.5, 2)), "
     "to_char(mod(-5.5, 2)), power(4, 0.5), to_char(power(2.5, 2)), power(0, 0), log(2, 8), "
     "bitand(12, 10), nvl(to_char(bitand(5, null)), 'null'), nvl(to_char(abs(null)), 'null') "
     "from dual",
     "-3|-1|1|1.5|-1.5|2|6.25|1|3|8|null|null", nullptr},
    {"GreatestAndLeastOfTexts",
     "select least('abc', 'ab'), greatest('Zebra', 'apple'), greatest('яблоко', 'ёж'), "
     "nvl(to_char(least(5, null)), 'null') from dual",
     "ab|apple|ёж|null", nullptr},
    {"GreatestOfUnreadableText", "select greatest(1, '3a') from dual", nullptr,
     "ORA-01722: invalid number"},
    // Number format elements.
    {"NumberFormatElements",
     "select to_char(-12, 'S9999'), to_char(12, 'S9999'), to_char(-12, '9999MI'), "
     "to_char(12, '9999MI') || '#', to_char(-12, '9999PR'), to_char(12, '9999PR') || '#', "
     "to_char(5, '09'), to_char(-5, '09'), to_char(0, 'B9999') || '#', to_char(12, 'B9999'), "
     "to_char(255, 'XXXX'), to_char(-1, 'XXXX'), to_char(0.5, 'FM000.000'), "
     "to_char(12, 'FM0999') from dual",
     "  -12|  +12|  12-|  12 #|  <12>|   12 #| 05|-05|     #|   12|   FF|#####|000.500|0012",
     nullptr},
    {"NumberFormatsWithNlsArguments",
     "select to_char(1234567.8, 'FM999G999G999D99', 'NLS_NUMERIC_CHARACTERS = '', '''), "
     "to_char(-10000, 'L99G999D99MI', 'NLS_NUMERIC_CHARACTERS = '',.'' "
     "NLS_CURRENCY = ''AusDollars'' '), to_char(12, 'FML999'), to_char(12, 'FMC999'), "
     "to_char(1234.5, 'FM9G999D00', 'NLS_NUMERIC_CHARACTERS = ''.,''') from dual",
     "1 234 567,8|AusDollars10.000,00-|$12|USD12|1,234.50", nullptr},
    {"RomanAndScientificBounds",
     "select to_char(0, 'RN'), to_char(4000, 'RN'), to_char(1, 'RN'), to_char(3888, 'FMRN'), "
     "to_char(1234.5, 'TME'), to_char(0.000012, 'TME'), to_char(-5, 'TM9'), "
     "to_char(12345, '9.99EEEE') from dual",
     "###############|###############|              I|MMMDCCCLXXXVIII|1.2345E+03|1.2E-05|-5"
     "| 1.23E+04",
     nullptr},
    {"ToNumberWithNlsArguments",
     "select to_char(to_number('$1,234,567.89', '$9,999,999.99')), "
     "to_char(to_number('1 234,5', '9G999D9', 'NLS_NUMERIC_CHARACTERS = '', ''')), "
     "to_char(to_number('руб12,50', 'L99D99', "
     "'NLS_NUMERIC_CHARACTERS = '',.'' NLS_CURRENCY = ''руб''')), "
     "to_char(to_number('-1.5e3')), to_number('ff', 'xx') from dual",
     "1234567.89|1234.5|12.5|-1500|255", nullptr},
    {"BadNumberFormat", "select to_char(123, '9A9') from dual", nullptr,
     "ORA-01481: invalid number format model"},
    // Date format elements.
    {"DateFormatElements",
     "select to_char(date '2024-01-01', 'J'), to_char(to_date('2451545', 'J'), 'YYYY-MM-DD'), "
     "to_char(date '2024-12-31', 'DDD'), to_char(date '2023-03-01', 'DDD'), "
     "to_char(to_date('2024-060', 'YYYY-DDD'), 'YYYY-MM-DD'), "
     "to_char(date '2021-01-01', 'IYYY-IW'), to_char(date '2024-12-30', 'IYYY-IW'), "
     "to_char(date '2024-01-07', 'WW'), to_char(date '2024-01-08', 'WW'), "
     "to_char(date '2024-03-08', 'W'), to_char(date '2024-05-15', 'Q'), "
     "to_char(date '2000-06-01', 'CC'), to_char(date '2001-06-01', 'CC'), "
     "to_char(date '2024-01-01', 'SYYYY') from dual",
     "2460311|2000-01-01|366|060|2024-02-29|2020-53|2025-01|01|02|2|2|20|21| 2024",
     nullptr},
    {"EraAndCenturyRules",
     "select to_char(to_date('-0044-03-15', 'SYYYY-MM-DD'), 'YYYY BC'), "
     "to_char(date '2024-01-01', 'AD'), to_char(date '2024-01-01', 'B.C.'), "
     "to_char(to_date('01-JAN-49', 'DD-MON-RR'), 'YYYY'), "
     "to_char(to_date('01-JAN-50', 'DD-MON-RR'), 'YYYY'), "
     "to_char(to_date('15-MAR-99', 'DD-MON-YY'), 'YYYY'), "
     "to_char(to_date('15-MAR-1999', 'DD-MON-RR'), 'YYYY') from dual",
     "0044 BC|AD|A.D.|2049|1950|2099|1999", nullptr},
    {"NamesSpelledAndPadded",
     "select to_char(date '2024-01-03', 'Day') || '#', to_char(date '2024-01-01', 'Day') || '#', "
     "to_char(date '2024-05-01', 'Month') || '#', to_char(date '2024-01-01', 'DY'), "
     "to_char(date '2024-03-05', 'fmDdspth'), to_char(date '2024-03-05', 'DDSP'), "
     "to_char(date '2024-01-01', 'YEAR'), to_char(date '2024-01-01', 'Year') from dual",
     "Wednesday#|Monday   #|May      #|MON|Fifth|FIVE|TWENTY TWENTY-FOUR|Twenty Twenty-Four",
     nullptr},
    {"OrdinalSuffixes",
     "select to_char(date '2024-03-01', 'DDTH'), to_char(date '2024-03-02', 'DDth'), "
     "to_char(date '2024-03-03', 'fmDDth'), to_char(date '2024-03-04', 'DDTH'), "
     "to_char(date '2024-03-11', 'DDTH'), to_char(date '2024-03-12', 'DDTH'), "
     "to_char(date '2024-03-13', 'DDTH'), to_char(date '2024-03-21', 'DDTH'), "
     "to_char(date '2024-03-22', 'ddth'), to_char(date '2024-03-23', 'DDTH'), "
     "to_char(date '2024-03-31', 'DDTH') from dual",
     "01ST|02nd|3rd|04TH|11TH|12TH|13TH|21ST|22nd|23RD|31ST", nullptr},
    {"ExactFormatNumberLength", "select to_date('2024-3-5', 'FXYYYY-MM-DD') from dual", nullptr,
     "ORA-01862: the numeric value does not match the length of the format item"},
    {"ExactFormatSeparator", "select to_date('05/03/2024', 'FXDD-MM-YYYY') from dual", nullptr,
     "ORA-01861: literal does not match format string"},
    {"LooseFormatReadsOtherSeparators",
     "select to_char(to_date('2024-3-5', 'YYYY-MM-DD'), 'YYYY-MM-DD'), "
     "to_char(to_date('05/03/2024', 'DD-MM-YYYY'), 'YYYY-MM-DD') from dual",
     "2024-03-05|2024-03-05", nullptr},
    // Date functions.
    {"DateFunctionVariants",
     "select to_char(add_months(date '2024-04-30', 1), 'YYYY-MM-DD'), "
     "to_char(add_months(date '2024-01-30', 1), 'YYYY-MM-DD'), "
     "to_char(add_months(date '2024-05-31', -1), 'YYYY-MM-DD'), "
     "months_between(date '2024-04-30', date '2024-02-29'), "
     "months_between(date '2024-02-29', date '2024-03-31'), "
     "to_char(next_day(date '2024-03-05', 'MON'), 'YYYY-MM-DD'), "
     "to_char(next_day(date '2024-03-05', 'tue'), 'YYYY-MM-DD') from dual",
     "2024-05-31|2024-02-29|2024-04-30|2|-1|2024-03-11|2024-03-12", nullptr},
    {"RoundAndTruncAtTheHalf",
     "select to_char(round(date '2024-02-16', 'MM'), 'YYYY-MM-DD'), "
     "to_char(round(to_date('2024-02-15 23:00', 'YYYY-MM-DD HH24:MI'), 'MM'), 'YYYY-MM-DD'), "
     "to_char(round(date '2024-08-16', 'Q'), 'YYYY-MM-DD'), "
     "to_char(round(date '2024-08-15', 'Q'), 'YYYY-MM-DD'), "
     "to_char(round(to_date('2024-06-30 23:59', 'YYYY-MM-DD HH24:MI'), 'YYYY'), 'YYYY-MM-DD'), "
     "to_char(trunc(date '2024-03-10', 'IW'), 'YYYY-MM-DD'), "
     "to_char(trunc(date '2021-01-01', 'IYYY'), 'YYYY-MM-DD') from dual",
     "2024-03-01|2024-02-01|2024-10-01|2024-07-01|2024-01-01|2024-03-04|2019-12-30", nullptr},
    {"NextDayOfNoDay", "select next_day(date '2024-03-05', 'XYZ') from dual", nullptr,
     "ORA-01846: not a valid day of the week"},
    {"FieldsOfDateColumn",
     "select extract(year from hiredate), extract(month from hiredate), extract(day from hiredate) "
     "from dl_emp where empno = 7839",
     "1981|11|17", nullptr},
    {"IntervalsMadeAndAdded",
     "select to_char(date '2024-01-01' + to_dsinterval('1 12:00:00'), 'YYYY-MM-DD HH24:MI'), "
     "extract(hour from cast('1 2:03:04' as interval day to second)), "
     "extract(month from cast('2-6' as interval year to month)), "
     "extract(hour from numtodsinterval(1.25, 'DAY')), "
     "to_char(extract(second from numtodsinterval(90.5, 'SECOND'))), "
     "to_char(date '2024-03-01' + interval '90' minute, 'HH24:MI'), "
     "to_char(date '2024-01-31' + interval '30' day, 'YYYY-MM-DD') from dual",
     "2024-01-02 12:00|2|6|6|30.5|01:30|2024-03-01", nullptr},
    {"DateAgainstTimestamp",
     "select extract(hour from (date '2024-03-02' - timestamp '2024-03-01 12:00:00')), "
     "extract(day from (timestamp '2024-03-05 00:00:00' - date '2024-03-01')), "
     "to_char(date '2024-03-01' - interval '1' month, 'YYYY-MM-DD') from dual",
     "12|4|2024-02-01", nullptr},
    {"YearIntervalFromLeapDay", "select date '2024-02-29' + interval '1' year from dual", nullptr,
     "ORA-01839: date not valid for month specified"},
    {"YearMonthIntervalToThe31st",
     "select date '2023-03-31' + interval '1-1' year to month from dual", nullptr,
     "ORA-01839: date not valid for month specified"},
    {"MonthIntervalMadeFromText",
     "select date '2024-01-31' + to_yminterval('00-01') from dual", nullptr,
     "ORA-01839: date not valid for month specified"},
    // Implicit conversions.
    {"TextsReadAsNumbersAndDates",
     "select '1e2' + 0, ' 12 ' + 0, to_char('-.5' + 1), '+3' * 2, "
     "(select count(*) from dl_emp where hiredate > '01-JAN-1987'), "
     "(select ename from dl_emp where hiredate = '17-nov-1981'), "
     "(select count(*) from dl_emp where empno like '78%'), "
     "(select count(*) from dl_emp where sal like '%50') from dual",
     "100|12|.5|6|2|KING|1|3", nullptr},
    {"DecodeTakesTheFirstResultsType",
     "select decode(1, 1, '09', 5), decode(2, 1, 5, '09'), decode(2, 1, 'x', 9) || '#' from dual",
     "09|9|9#", nullptr},
    {"CaseOfTextThenNumber", "select case when 1 = 1 then 'a' else 1 end from dual", nullptr,
     "ORA-00932: inconsistent datatypes: expected CHAR got NUMBER"},
    {"CaseOfNumberThenText", "select case when 1 = 1 then 1 else 'a' end from dual", nullptr,
     "ORA-00932: inconsistent datatypes: expected NUMBER got CHAR"},
    {"DateMultiplied", "select hiredate * 2 from dl_emp", nullptr,
     "ORA-00932: inconsistent datatypes: expected NUMBER got DATE"},
    {"AbsOfDate", "select abs(hiredate) from dl_emp", nullptr,
     "ORA-00932: inconsistent datatypes: expected NUMBER got DATE"},
    // Errors with Oracle's numbers and texts.
    {"MonthThirteen", "select to_date('13/2024', 'MM/YYYY') from dual", nullptr,
     "ORA-01843: not a valid month"},
    {"DayThirtyTwo", "select to_date('32-01-2024', 'DD-MM-YYYY') from dual", nullptr,
     "ORA-01847: day of month must be between 1 and last day of month"},
    {"UnknownDateFormat", "select to_char(sysdate, 'XYZ') from dual", nullptr,
     "ORA-01821: date format not recognized"},
    {"LogarithmOfNegative", "select ln(-1) from dual", nullptr,
     "ORA-01428: argument '-1' is out of range"},
    {"DivideByZeroOfColumns", "select sal / (sal - sal) from dl_emp", nullptr,
     "ORA-01476: divisor is equal to zero"},
    {"QuotedUpperCaseColumn", "select \"ENAMEX\" from dl_emp", nullptr,
     "ORA-00904: \"ENAMEX\": invalid identifier"},
    {"QuotedUpperCaseColumnFound", "select \"ENAME\" from dl_emp where empno = 7839", "KING",
     nullptr},
    {"AmbiguousInCommaJoin", "select deptno from dl_emp, dl_dept", nullptr,
     "ORA-00918: column ambiguously defined"},
    {"NestedGroupFunctionBesideColumn",
     "select deptno, max(avg(sal)) from dl_emp group by deptno", nullptr,
     "ORA-00937: not a single-group group function"},
    {"HavingOfColumnOutsideGroup",
     "select deptno, count(*) from dl_emp group by deptno having ename = 'x'", nullptr,
     "ORA-00979: not a GROUP BY expression"},
    {"GroupByGroupFunction", "select count(*) from dl_emp group by count(*)", nullptr,
     "ORA-00934: group function is not allowed here"},
    {"ComparedWithManyRows", "select ename from dl_emp where empno = (select empno from dl_emp)",
     nullptr, "ORA-01427: single-row subquery returns more than one row"},
    {"TextTooLongForVariable", "declare v varchar2(3); begin v := 'abcd'; end;", nullptr,
     "ORA-06502: PL/SQL: numeric or value error: character string buffer too small"},
    {"UnhandledNoDataFound",
     "declare n number; begin select empno into n from dl_emp where empno = 1; end;", nullptr,
     "ORA-01403: no data found"},
    {"UnhandledTooManyRows", "declare n number; begin select empno into n from dl_emp; end;",
     nullptr, "ORA-01422: exact fetch returns more than requested number of rows"},
    {"CreateChecked",
     "create table dv_t (id number(4) constraint dv_t_pk primary key, v varchar2(10) not null, "
     "n number(3) constraint dv_t_ck check (n > 0), constraint dv_t_uk unique (v))",
     nullptr, nullptr},
    {"FillChecked", "insert into dv_t (id, v, n) values (1, 'a', 5)", nullptr, nullptr},
    {"CheckViolated", "insert into dv_t (id, v, n) values (2, 'b', -1)", nullptr,
     "ORA-02290: check constraint (SCOTT.DV_T_CK) violated"},
    {"UniqueViolated", "insert into dv_t (id, v, n) values (2, 'a', 1)", nullptr,
     "ORA-00001: unique constraint (SCOTT.DV_T_UK) violated"},
    {"EmptyTextIntoNotNull", "insert into dv_t (id, v, n) values (3, '', 1)", nullptr,
     "ORA-01400: cannot insert NULL into (\"SCOTT\".\"DV_T\".\"V\")"},
    {"UpdateToNull", "update dv_t set v = null where id = 1", nullptr,
     "ORA-01407: cannot update (\"SCOTT\".\"DV_T\".\"V\") to NULL"},
    {"PrecisionOfColumnExceeded", "update dv_t set n = 1000 where id = 1", nullptr,
     "ORA-01438: value larger than specified precision allowed for this column"},
    {"RowsKeptAfterErrors", "select id, v, n from dv_t", "1|a|5", nullptr},
    // Numbers as text beside texts, and the arguments a function takes.
    {"NumbersJoinedAsText",
     "select 'abc' || 1.50, 'x' || -0.25, to_char(10 / 4), nvl(nullif('a', 'a'), 'null'), "
     "nullif(1, 2), 'n=' || 1e3, to_char(to_number('12,345.67', '99G999D99')) from dual",
     "abc1.5|x-.25|2.5|null|1|n=1000|12345.67", nullptr},
    {"NvlOfOneArgument", "select nvl(1) from dual", nullptr,
     "ORA-00909: invalid number of arguments"},
    {"NvlOfThreeArguments", "select nvl(ename, 'x', 'y') from dl_emp", nullptr,
     "ORA-00909: invalid number of arguments"},
    {"WordPlusNumber", "select 'abc' + 1 from dual", nullptr, "ORA-01722: invalid number"},
    {"UnknownTableInJoin",
     "select e.ename from dl_emp e join no_such_dept d on e.deptno = d.deptno", nullptr,
     "ORA-00942: table or view does not exist"},
};

// Tables psql makes for the cases above: texts the client's code page lacks, and words whose
// binary order differs from a dictionary's.
inline const char* const kFunctionVariantTablesSql = R"sql(
SET ROLE scott;
DROP TABLE IF EXISTS dv_t, dv_words CASCADE;
CREATE TABLE dv_words (id integer, word varchar(20), c char(6));
INSERT INTO dv_words VALUES (1, 'ΑΒΓ   #', 'αβγ'), (2, 'apple', NULL), (3, 'Banana', NULL),
  (4, 'ёж', NULL), (5, 'яблоко', NULL);
)sql";

}  // namespace qoci_dialect
