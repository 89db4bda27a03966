#pragma once
// Yet other variants of Oracle's functions and formats: numbers too long or too small for forty
// digits, the special values of BINARY_DOUBLE and BINARY_FLOAT, overflow inside aggregates and
// conversions, letter case of more alphabets and of the linguistic sorts, the spread of one row
// and of NULLs, fractions of seconds, number format elements of every kind, MEDIAN, DBMS_LOB
// over Cyrillic, bytes of Cyrillic, BITAND of negatives and the NLS argument of the
// conversions. Each result is the one Oracle documents.
#include "platform/tests/oci_sql/dialect_cases.h"

namespace qoci_dialect {

inline const DialectCase kFunctionFormatCases[] = {
    // A number whose text would pass 64 characters is written in scientific notation, with at
    // least one digit after the point; a shorter one keeps all its digits.
    {"HugeAndTinyNumbersAsText",
     "select to_char(1e125), to_char(-1.5e100), to_char(1e-130), 'n=' || 2.5e-100, "
     "to_char(1e60), length(to_char(1e-60)), to_char(9.5e125 / 10), to_char(1e100, 'TM'), "
     "to_char(-1e100, 'TME'), 'x' || -1.25e-99 from dual",
     "1.0E+125|-1.5E+100|1.0E-130|n=2.5E-100|1000000000000000000000000000000000000000000000000000"
     "000000000|61|9.5E+124|1.0E+100|-1E+100|x-1.25E-99",
     nullptr},
    {"HugeNumbersInFormats",
     "select to_char(1e125, '999'), to_char(1e70, '9G999'), to_char(-1e100, 'FM9.9EEEE'), "
     "to_char(1.5e-110, 'FM9.9EEEE') from dual",
     "####|######|-1.0E+100|1.5E-110", nullptr},
    // The special values of the IEEE types.
    {"SpecialValuesAsText",
     "select to_char(binary_double_nan), to_char(binary_double_infinity), "
     "to_char(-binary_double_infinity), to_char(binary_float_nan), "
     "to_char(binary_float_infinity), cast(nanvl(binary_double_nan, 5) as number), "
     "to_char(nanvl(binary_double_nan, binary_double_infinity)), "
     "cast(nanvl(2.5d, 0) as number) * 2 from dual",
     "Nan|Inf|-Inf|Nan|Inf|5|Inf|5", nullptr},
    {"NanAndInfiniteConditions",
     "select (select count(*) from dual where binary_double_nan is nan), "
     "(select count(*) from dual where binary_double_infinity is infinite), "
     "(select count(*) from dual where -binary_double_infinity is infinite), "
     "(select count(*) from dual where 1.5d is not nan), "
     "(select count(*) from dual where 2.5 is infinite), "
     "(select count(*) from dual where binary_float_nan is not infinite), "
     "(select count(*) from dual where binary_double_nan is not nan), "
     "case when binary_double_nan = binary_double_nan then 'eq' end, "
     "case when binary_double_nan > binary_double_infinity then 'gt' end from dual",
     "1|1|1|1|0|1|0|eq|gt", nullptr},
    // NUMBER's range passed inside a statement, not by arithmetic.
    {"SumPastTheRange",
     "select to_char(sum(x)) from (select 9e125 x from dual union all select 9e125 from dual)",
     nullptr, "ORA-01426: numeric overflow"},
    {"RunningSumPastTheRange",
     "select count(*) from (select sum(x) over (order by x) s from (select 6e125 x from dual "
     "union all select 7e125 from dual)) where s > 0",
     nullptr, "ORA-01426"},
    {"TextReadPastTheRange", "select to_char(to_number('1E200')) from dual", nullptr,
     "ORA-01426"},
    // Letter case of Cyrillic, Greek and accented Latin, beside digits and punctuation.
    {"CaseOfCyrillicBesideMarks",
     "select upper('Москва-2024, ул. Ленина'), lower('ЁЖ и ЩИ'), initcap('санкт-петербург'), "
     "initcap('o''reilly ёлка2x'), initcap('x-ray/гамма.дельта'), initcap('«ёлка» №5') "
     "from dual",
     "МОСКВА-2024, УЛ. ЛЕНИНА|ёж и щи|Санкт-Петербург|O'Reilly Ёлка2x|X-Ray/Гамма.Дельта"
     "|«Ёлка» №5",
     nullptr},
    // Texts the client's character set has not are compared inside the statement.
    {"CaseOfGreekAndAccented",
     "select id from dff_words where (id = 1 and lower(word) = expect) "
     "or (id = 2 and upper(word) = expect) or (id in (3, 4) and initcap(word) = expect) "
     "or (id = 5 and nls_upper(word, 'nls_sort = xgerman') = expect) "
     "or (id = 6 and nls_upper(word) = expect) or (id = 7 and nls_lower(word) = expect) "
     "or (id = 8 and nls_lower(word, 'NLS_SORT = BINARY') = expect) "
     "or (id = 9 and lengthb(word) = 5) order by id",
     "1\n2\n3\n4\n5\n6\n7\n8\n9", nullptr},
    {"NlsCaseOfSorts",
     "select nls_initcap('ijmuiden ijzer', 'NLS_SORT = XDUTCH'), nls_initcap('ijmuiden'), "
     "nls_upper('ёлка', 'NLS_SORT = RUSSIAN'), nls_lower('ЁЛКА', 'NLS_SORT = XGERMAN'), "
     "nvl(nls_upper(null, 'NLS_SORT = XGERMAN'), 'null') from dual",
     "IJmuiden IJzer|Ijmuiden|ЁЛКА|ёлка|null", nullptr},
    {"NlsCaseOfBadArgument", "select nls_upper('a', 'NLS_SORTING = BINARY') from dual", nullptr,
     "ORA-12702"},
    {"NlsCaseOfUnknownSort", "select nls_lower('A', 'NLS_SORT = NO_SUCH_SORT') from dual",
     nullptr, "ORA-12702"},
    // A multilingual sort's case rules are not the server's: refused by name.
    {"NlsCaseOfMultilingualSort", "select nls_upper('a', 'NLS_SORT = GENERIC_M') from dual",
     nullptr, "ORA-03001: unimplemented feature: NLS_SORT GENERIC_M"},
    // The spread of one row, of NULLs, of distinct values and in windows.
    {"SpreadOfGroups",
     "select deptno, to_char(round(var_pop(sal), 4)), var_samp(sal), "
     "to_char(round(stddev_pop(sal), 6)), "
     "nvl(to_char(var_samp(comm_pct)), 'null'), nvl(to_char(stddev(comm_pct)), 'null') "
     "from dl_emp where deptno in (10, 30) group by deptno order by deptno",
     "10|1625625|3251250|1275|null|null\n30|621666.6667|932500|788.458412|null|0",
     nullptr},
    {"SpreadOfDistinctValues",
     "select variance(distinct x), variance(all x) * 3, to_char(round(stddev(distinct x), 6)), "
     "to_char(round(stddev(x), 3)), to_char(round(variance(x), 6)) from (select 1 x from dual "
     "union all select 1 from dual union all select 3 from dual)",
     "2|4|1.414214|1.155|1.333333",
     nullptr},
    // The population and sample spreads take no DISTINCT.
    {"DistinctOfPopulationSpread", "select var_pop(distinct sal) from dl_emp", nullptr,
     "ORA-30482: DISTINCT option not allowed for this function"},
    {"DistinctOfSampleDeviation",
     "select deptno, stddev_samp(distinct sal) from dl_emp group by deptno", nullptr,
     "ORA-30482"},
    {"SpreadInWindows",
     "select ename, var_samp(sal) over (partition by deptno), "
     "to_char(round(stddev(sal) over (order by empno), 2)), nvl(to_char(round(stddev_samp(sal) over "
     "(order by empno), 6)), 'null'), var_pop(sal) over (order by empno rows between current row "
     "and current row) from dl_emp where deptno = 10 order by empno",
     "CLARK|3251250|0|null|0\nKING|3251250|1803.12|1803.122292|0",
     nullptr},
    // Fractions of seconds read and written.
    {"FractionsReadByFormat",
     "select to_char(to_timestamp('2024-03-05 10:11:12.5', 'YYYY-MM-DD HH24:MI:SS.FF3'), "
     "'HH24:MI:SS.FF3'), "
     "to_char(to_timestamp('12.123456', 'SS.FF6'), 'FF6'), "
     "to_char(to_timestamp('10-Sep-02 14:10:10.123000', 'DD-Mon-RR HH24:MI:SS.FF'), "
     "'YYYY-MM-DD HH24:MI:SS.FF') from dual",
     "10:11:12.500|123456|2002-09-10 14:10:10.123000000", nullptr},
    {"FractionsOfReadTimestamps",
     "select to_char(extract(second from to_timestamp('2024-01-01 10:00:12.25', "
     "'YYYY-MM-DD HH24:MI:SS.FF'))), "
     "to_char(to_timestamp('2024-01-01 10:00:00.5', 'YYYY-MM-DD HH24:MI:SS.FF') "
     "+ interval '1' second, 'SS.FF3'), "
     "to_char(to_timestamp('12.123456789', 'SS.FF9'), 'FF3'), "
     "to_char(to_timestamp('12', 'SS'), 'FF') from dual",
     "12.25|01.500|123|000000000", nullptr},
    {"FractionsWrittenByDigits",
     "select to_char(timestamp '2024-03-05 10:11:12.123456', 'FF1 FF2 FF3 FF6 FF9'), "
     "to_char(timestamp '2024-03-05 10:11:12.123456', 'HH24:MI:SSXFF3'), "
          "to_char(cast(timestamp '2024-03-05 10:11:12' as timestamp(3)), 'SSXFF') from dual",
     "1 12 123 123456 123456000|10:11:12.123|12.000", nullptr},
    // Number format elements.
    {"HexOfFractions",
     "select to_char(10.5, 'XX'), to_char(254.6, 'FMxx'), to_char(10, '0X'), to_char(0, 'XX'), "
     "to_char(255, 'FM0XXX'), to_char(9.5, '0X') from dual",
     "  B|ff|0A|  0|00FF|0A", nullptr},
    {"HexOfNegative", "select to_char(-10, 'FMXX') from dual", "###", nullptr},
    {"CurrencyElements",
     "select to_char(1234.5, 'FML9G999D00'), to_char(5, 'FMU9'), to_char(12.5, 'FMC99D99'), "
     "to_char(-5, '$99'), to_char(7, 'FM$9') from dual",
     "$1,234.50|$5|USD12.5| -$5|$7", nullptr},
    {"SignsAndBrackets",
     "select to_char(-5, 'S9'), to_char(5, '9S'), to_char(-5, '9S'), to_char(-5.5, '99.9MI'), "
     "to_char(5.5, '99.9MI') || '#', to_char(-5.5, '99.9PR'), to_char(5.5, '99.9PR') || '#', "
     "to_char(0, 'S9') from dual",
     "-5|5+|5-| 5.5-| 5.5 #| <5.5>|  5.5 #|+0", nullptr},
    {"ScientificAndShifted",
     "select to_char(0, '9.9EEEE'), to_char(-0.00012345, '9.99EEEE'), to_char(12.34, '99V99'), "
     "to_char(1.5, '9V9'), to_char(-7, '9V99'), to_char(-1.234, '9V99') from dual",
     " 0.0E+00|-1.23E-04| 1234| 15|-700|-123", nullptr},
    {"RomanAndTextMinimum",
     "select to_char(2024, 'RN'), to_char(14, 'FMrn'), to_char(3999, 'FMRN'), to_char(4, 'rn'), "
     "to_char(123.45, 'TM'), to_char(-0.5, 'TM9'), to_char(100, 'TME') from dual",
     "         MMXXIV|xiv|MMMCMXCIX|             iv|123.45|-.5|1E+02", nullptr},
    {"ZerosAndNines",
     "select to_char(5, '0999'), to_char(123, '9099'), to_char(0.5, '990.00'), "
     "to_char(-0.5, '0.0'), to_char(7, 'B990') || '#', to_char(0, 'B990') || '#' from dual",
     " 0005|  123|   0.50|-0.5|   7#|    #", nullptr},
    {"SetNumericCharactersForFormats", "alter session set nls_numeric_characters = ',.'",
     nullptr, nullptr},
    {"SessionDecimalAndGroup",
     "select to_char(1234567.891, '9G999G999D99'), to_char(0.5, 'FM0D00'), "
     "to_char(to_number('1.234,5', '9G999D9')), to_char(2.5, 'TM'), "
     "to_char(timestamp '2024-03-05 10:11:12.123456', 'SSXFF3') from dual",
     " 1.234.567,89|0,50|1234,5|2,5|12,123", nullptr},
    {"ResetNumericCharactersForFormats", "alter session set nls_numeric_characters = '.,'",
     nullptr, nullptr},
    // MEDIAN of odd counts, of dates and in windows.
    {"MedianOfOddCountsAndDates",
     "select deptno, to_char(median(hiredate), 'YYYY-MM-DD'), median(empno) from dl_emp "
     "where deptno in (20, 30) group by deptno order by deptno",
     "20|1981-08-02|7677\n30|1981-05-01|7698", nullptr},
    {"MedianInOrderedGroups",
     "select job, to_char(median(sal)), count(*) from dl_emp where sal is not null "
     "group by job having median(sal) > 1000 order by median(sal) desc",
     "PRESIDENT|5000|1\nANALYST|3000|2\nMANAGER|2850|3\nSALESMAN|1600|1", nullptr},
    {"MedianOverAll",
     "select ename, median(sal) over (), to_char(median(comm_pct) over ()) from dl_emp "
     "where deptno = 10 order by ename",
     "CLARK|3725|\nKING|3725|", nullptr},
    {"MedianOverPartitionsOfJobs",
     "select ename, median(sal) over (partition by job) from dl_emp where job = 'CLERK' "
     "order by ename",
     "JAMES|875\nNOBODY|875\nSMITH|875", nullptr},
    // DBMS_LOB over Cyrillic text and an empty LOB.
    {"FillCyrillicLob", "insert into dl_doc (id, note) values (40, 'Привет, мир! Привет!')",
     nullptr, nullptr},
    {"FillEmptyLobToCompare", "insert into dl_doc (id, note) values (41, empty_clob())", nullptr,
     nullptr},
    {"DbmsLobOverCyrillic",
     "select dbms_lob.getlength(note), dbms_lob.substr(note, 3, 9), dbms_lob.substr(note, 6), "
     "dbms_lob.instr(note, 'Привет', 1, 2), dbms_lob.instr(note, 'и', 5), "
     "dbms_lob.instr(note, 'Привет', 2), dbms_lob.compare(note, to_clob('Привет, мир! Привет!')) "
     "from dl_doc where id = 40",
     "20|мир|Привет|14|10|14|0", nullptr},
    {"DbmsLobOfEmptyBesideFull",
     "select dbms_lob.getlength(e.note), dbms_lob.compare(e.note, empty_clob()), "
     "case when dbms_lob.compare(e.note, f.note) <> 0 then 'differ' end, "
     "dbms_lob.instr(e.note, 'a'), nvl(dbms_lob.substr(e.note, 1, 1), 'null') "
     "from dl_doc e, dl_doc f where e.id = 41 and f.id = 40",
     "0|0|differ|0|null", nullptr},
    // Bytes of Cyrillic in a database of AL32UTF8.
    {"BytesOfCyrillicMixed",
     "select lengthb('Ёж-2'), substrb('Ёжик', 3, 4), instrb('Ёжик', 'к'), "
     "instrb('ёжик ёж', 'ёж', 2), nvl(to_char(lengthb(null)), 'null'), lengthb('€') "
     "from dual",
     "6|жи|7|10|null|3", nullptr},
    // BITAND of negatives and as flags.
    {"BitandOfNegativesAndFlags",
     "select bitand(-1, 255), bitand(-2, 7), bitand(-8, -4), decode(bitand(5, 4), 4, 'yes', 'no'), "
     "decode(bitand(empno, 1), 1, 'odd', 'even'), bitand(0, -1), "
     "bitand(power(2, 40), power(2, 40) + 1), "
     "(select count(*) from dl_emp where bitand(empno, 2) = 2) from dl_emp where empno = 7839",
     "255|6|-8|yes|odd|0|1099511627776|7", nullptr},
    // The NLS argument of the conversions.
    {"RussianMonthsBothWays",
     "select to_char(date '2024-03-05', 'DD MONTH YYYY', 'NLS_DATE_LANGUAGE = RUSSIAN'), "
     "to_char(date '2024-09-01', 'DD Mon YYYY', 'nls_date_language = russian'), "
     "to_char(to_date('05 МАРТ 2024', 'DD MONTH YYYY', 'NLS_DATE_LANGUAGE = RUSSIAN'), "
     "'YYYY-MM-DD'), to_char(to_date('1 сен 2024', 'DD MON YYYY', 'NLS_DATE_LANGUAGE = RUSSIAN'), "
     "'YYYY-MM-DD'), to_char(date '2024-05-20', 'fmDAY', 'NLS_DATE_LANGUAGE = RUSSIAN'), "
     "to_char(date '2024-05-20', 'DY', 'NLS_DATE_LANGUAGE = RUSSIAN'), "
     "to_char(to_date('5 Март 2024', 'DD Month YYYY', 'NLS_DATE_LANGUAGE = RUSSIAN'), 'MM') "
     "from dual",
     "05 МАРТ     2024|01 Сен 2024|2024-03-05|2024-09-01|ПОНЕДЕЛЬНИК|ПН|03", nullptr},
    {"NumbersByNlsArgument",
     "select to_char(1234.5, '9G999D99', 'NLS_NUMERIC_CHARACTERS = '',.'''), "
     "to_char(to_number('1.234,5', '9G999D9', 'NLS_NUMERIC_CHARACTERS = '',.''')), "
     "to_char(1500, 'FML9999', 'NLS_CURRENCY = ''руб.'''), "
     "to_char(12.5, 'FMC99D99', 'NLS_ISO_CURRENCY = GERMANY'), "
     "to_char(to_number('руб.12', 'L99', 'NLS_CURRENCY = ''руб.''')) from dual",
     " 1.234,50|1234.5|руб.1500|EUR12.5|12", nullptr},
    {"UnknownNlsParameterOfNumber", "select to_char(1, '9', 'NLS_BOGUS = x') from dual", nullptr,
     "ORA-12702"},
    {"UnknownNlsParameterOfDate",
     "select to_date('01-01-2024', 'DD-MM-YYYY', 'NLS_CALENDAR_X = GREGORIAN') from dual",
     nullptr, "ORA-12702"},
};

// The texts of the cases above that the client's character set cannot carry.
inline const char* const kFunctionFormatTablesSql = R"sql(
SET ROLE scott;
DROP TABLE IF EXISTS dff_words CASCADE;
CREATE TABLE dff_words (id integer, word varchar(40), expect varchar(40));
INSERT INTO dff_words VALUES (1, 'ΑΘΗΝΑ ÇÀ VA', 'αθηνα çà va'), (2, 'ñandú', 'ÑANDÚ'),
  (3, 'ÉCOLE élémentaire', 'École Élémentaire'), (4, 'ΑΛΦΑ βήτα', 'Αλφα Βήτα'),
  (5, 'straße', 'STRASSE'), (6, 'straße', 'STRAßE'), (7, 'ÀB', 'àb'), (8, 'ЁЛКА Ω', 'ёлка ω'),
  (9, 'Ω€', NULL);
)sql";

}  // namespace qoci_dialect
