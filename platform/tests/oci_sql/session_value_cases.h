#pragma once
// The session's NLS settings, intervals, CHAR padding, letter case and Oracle's implicit
// conversions, run through both Oracle component sets over the tables of dialect_cases.h, tables
// the cases create through the set and words psql wrote (the direct set's code page lacks
// some of their letters, so those cases show only ids). Settings a case changes are set back
// before the block ends. Each result is the one Oracle documents.
#include "platform/tests/oci_sql/dialect_cases.h"

namespace qoci_dialect {

inline const DialectCase kSessionValueCases[] = {
    // CHAR(n) is padded to n; a literal compares with it blank-padded, a VARCHAR2 does not,
    // and neither does LIKE or DECODE.
    {"CreateChars", "create table dn_chr (id number(2) primary key, c char(6), v varchar2(8))",
     nullptr, nullptr},
    {"FillChars",
     "insert into dn_chr select 1, 'AB', 'AB' from dual union all "
     "select 2, 'AB  ', 'AB  ' from dual union all select 3, 'ab', 'ab' from dual union all "
     "select 4, null, null from dual",
     nullptr, nullptr},
    {"CharPaddedInTextFunctions",
     "select id, length(c), length(v), c || '#', rpad(c, 8, '*'), lpad(c, 8, '*'), "
     "rtrim(c) || '#', trim(c) || '#', substr(c, 3) || '#', instr(c, ' ') from dn_chr "
     "where id in (1, 2) order by id",
     "1|6|2|AB    #|AB    **|**AB    |AB#|AB#|    #|3\n"
     "2|6|4|AB    #|AB    **|**AB    |AB#|AB#|    #|3",
     nullptr},
    {"CharComparedWithLiterals",
     "select id from dn_chr where c = 'AB' and c = 'AB   ' and 'AB ' = c order by id", "1\n2",
     nullptr},
    {"VarcharComparedWithoutPadding",
     "select (select count(*) from dn_chr where v = 'AB'), "
     "(select max(id) from dn_chr where v = 'AB  '), (select count(*) from dn_chr where c = v), "
     "(select count(*) from dn_chr where rtrim(c) = v) from dual",
     "1|2|0|2", nullptr},
    {"CharInList", "select id from dn_chr where c in ('ab', 'XY', 'AB ') order by id",
     "1\n2\n3", nullptr},
    {"CharLikeSeesTheBlanks",
     "select (select count(*) from dn_chr where c like 'AB'), "
     "(select count(*) from dn_chr where c like 'AB%'), "
     "(select count(*) from dn_chr where c like 'AB    ') from dual",
     "0|2|2", nullptr},
    {"DecodeOfCharWithoutPadding",
     "select decode(c, 'AB', 'same', 'other'), decode(rtrim(c), 'AB', 'same', 'other') "
     "from dn_chr where id = 1",
     "other|same", nullptr},
    {"DistinctOfChar",
     "select count(distinct c), count(distinct v), count(distinct rtrim(v)), count(c) "
     "from dn_chr",
     "2|3|2|3", nullptr},
    {"GroupByChar",
     "select c || '#', count(*) from dn_chr where c is not null group by c order by c",
     "AB    #|2\nab    #|1", nullptr},
    {"CastToAndFromChar",
     "select cast(v as char(4)) || '#', cast(c as varchar2(8)) || '#', "
     "length(cast(c as varchar2(8))), concat(c, v) || '#' from dn_chr where id = 2",
     "AB  #|AB    #|6|AB    AB  #", nullptr},
    {"CharOfNull", "select nvl(to_char(length(c)), 'null'), c || '#' from dn_chr where id = 4",
     "null|#", nullptr},
    {"CharTooLong", "insert into dn_chr (id, c) values (5, 'ABCDEFG')", nullptr,
     "ORA-12899: value too large for column \"SCOTT\".\"DN_CHR\".\"C\" (actual: 7, maximum: 6)"},
    {"CharTooLongLeavesRows", "select count(*) from dn_chr", "4", nullptr},

    // Intervals: their literals and fields, the precision of their leading field, arithmetic
    // with dates, timestamps and numbers, comparisons and order.
    {"IntervalFields",
     "select extract(year from interval '2-6' year to month), "
     "extract(month from interval '2-6' year to month), "
     "extract(day from interval '4 5:12:10.222' day to second(3)), "
     "extract(hour from interval '4 5:12:10.222' day to second(3)), "
     "extract(minute from interval '4 5:12:10.222' day to second(3)), "
     "extract(minute from interval '30' minute), extract(day from interval '400' day(3)) "
     "from dual",
     "2|6|4|5|12|30|400", nullptr},
    {"IntervalDayPrecisionTooSmall", "select interval '400' day from dual", nullptr,
     "ORA-01873: the leading precision of the interval is too small"},
    {"IntervalYearPrecisionTooSmall", "select interval '123' year from dual", nullptr,
     "ORA-01873"},
    {"MonthFieldOfDayInterval", "select extract(month from interval '1' day) from dual",
     nullptr, "ORA-30076: invalid extract field for extract source"},
    {"DayFieldOfMonthInterval",
     "select extract(day from interval '2-6' year to month) from dual", nullptr, "ORA-30076"},
    {"DatesPlusIntervals",
     "select to_char(date '2024-01-15' + interval '2-6' year to month, 'YYYY-MM-DD'), "
     "to_char(date '2024-01-15' + interval '30' minute, 'YYYY-MM-DD HH24:MI'), "
     "to_char(date '2024-01-15' - interval '1 12' day to hour, 'YYYY-MM-DD HH24:MI'), "
     "to_char(date '2024-01-01' + interval '400' day(3), 'YYYY-MM-DD'), "
     "to_char(timestamp '2024-01-01 00:00:00' + interval '1 12' day to hour, "
     "'YYYY-MM-DD HH24:MI'), to_char(hiredate + interval '1' year, 'YYYY-MM-DD') "
     "from dl_emp where empno = 7839",
     "2026-07-15|2024-01-15 00:30|2024-01-13 12:00|2025-02-04|2024-01-02 12:00|1982-11-17",
     nullptr},
    {"MonthIntervalBackToMissingDay",
     "select date '2024-03-31' - interval '1' month from dual", nullptr,
     "ORA-01839: date not valid for month specified"},
    {"YearIntervalToMissingDay", "select date '2024-02-29' + interval '1' year from dual",
     nullptr, "ORA-01839"},
    {"AddMonthsKeepsTheMonthEnd",
     "select to_char(add_months(date '2024-03-31', -1), 'YYYY-MM-DD'), "
     "to_char(add_months(date '2024-02-29', 12), 'YYYY-MM-DD'), "
     "to_char(add_months(date '2024-04-30', 1), 'YYYY-MM-DD') from dual",
     "2024-02-29|2025-02-28|2024-05-31", nullptr},
    {"IntervalTimesAndByNumbers",
     "select extract(hour from interval '1' hour * 2.5), "
     "extract(minute from interval '1' hour * 2.5), extract(hour from interval '1' day / 4), "
     "extract(day from 3 * interval '1 12' day to hour), "
     "extract(hour from 3 * interval '1 12' day to hour), "
     "extract(year from interval '1-6' year to month * 3), "
     "extract(month from interval '1-6' year to month * 3) from dual",
     "2|30|6|4|12|4|6", nullptr},
    {"IntervalsMinusIntervals",
     "select extract(day from interval '10' day - interval '36' hour), "
     "extract(hour from interval '10' day - interval '36' hour), "
     "extract(year from interval '2' year - interval '3' month), "
     "extract(month from interval '2' year - interval '3' month) from dual",
     "8|12|1|9", nullptr},
    {"IntervalsOfOneValueAreEqual",
     "select count(*) from dual where interval '2-6' year to month = interval '30' month "
     "and interval '1:30' hour to minute = interval '90' minute "
     "and interval '1' hour * 2.5 = interval '150' minute(3) and interval '1' day = interval '24' hour",
     "1", nullptr},
    {"NumbersToIntervals",
     "select extract(year from numtoyminterval(14, 'MONTH')), "
     "extract(month from numtoyminterval(14, 'MONTH')), "
     "extract(hour from numtodsinterval(3700, 'SECOND')), "
     "extract(minute from numtodsinterval(3700, 'SECOND')), "
     "extract(second from numtodsinterval(3700, 'SECOND')), "
     "extract(minute from numtodsinterval(1.5, 'HOUR')), "
     "to_char(date '2024-01-31' + numtodsinterval(36, 'HOUR'), 'YYYY-MM-DD HH24:MI') from dual",
     "1|2|1|1|40|30|2024-02-01 12:00", nullptr},
    {"IsoDurationsToIntervals",
     "select extract(year from to_yminterval('P1Y2M')), extract(month from to_yminterval('P1Y2M')), "
     "extract(day from to_dsinterval('P2DT3H4M5S')), extract(hour from to_dsinterval('P2DT3H4M5S')), "
     "extract(minute from to_dsinterval('P2DT3H4M5S')), "
     "extract(second from to_dsinterval('P2DT3H4M5S')), "
     "extract(day from to_dsinterval('P100DT05H')), extract(hour from to_dsinterval('P100DT05H')) "
     "from dual",
     "1|2|2|3|4|5|100|5", nullptr},
    {"OrderByInterval",
     "select id from (select 1 id, interval '30' hour iv from dual union all "
     "select 2, interval '1' day from dual union all select 3, interval '90' minute from dual) "
     "order by iv desc",
     "1\n2\n3", nullptr},
    {"MaxAndMinOfIntervals",
     "select extract(day from max(iv)), extract(hour from max(iv)), extract(minute from min(iv)) "
     "from (select interval '30' hour iv from dual union all select interval '1' day from dual "
     "union all select interval '90' minute from dual)",
     "1|6|30", nullptr},
    {"IntervalInCase",
     "select empno, extract(day from case when sal > 3000 then interval '2' day "
     "else interval '1' day end) from dl_emp where empno in (7839, 7369) order by empno",
     "7369|1\n7839|2", nullptr},
    {"TimestampDifferenceBetweenIntervals",
     "select ename from dl_emp where cast(hiredate as timestamp) - timestamp '1981-11-01 00:00:00' "
     "between interval '0' day and interval '40' day order by ename",
     "FORD\nJAMES\nKING", nullptr},

    // The session's date format reads and writes dates given as text: in comparisons, in
    // INSERT, in functions of dates; NLS_SESSION_PARAMETERS shows it.
    {"SetDottedDateFormat", "alter session set nls_date_format = 'DD.MM.YYYY'", nullptr, nullptr},
    {"DatesByDottedFormat",
     "select to_char(date '2024-03-05'), to_char(to_date('05.03.2024'), 'YYYY-MM-DD'), "
     "date '2024-03-05' || '!', (select value from nls_session_parameters "
     "where parameter = 'NLS_DATE_FORMAT') from dual",
     "05.03.2024|2024-03-05|05.03.2024!|DD.MM.YYYY", nullptr},
    {"TextComparedWithDateByFormat",
     "select ename from dl_emp where hiredate = '17.11.1981' or hiredate > '01.01.1987' "
     "order by ename",
     "KING\nNOBODY\nSCOTT", nullptr},
    {"TextDatesInFunctions",
     "select to_char(add_months('17.11.1981', 1), 'YYYY-MM-DD'), "
     "to_char(last_day('17.02.2024'), 'YYYY-MM-DD'), months_between('17.11.1981', '17.10.1981'), "
     "to_date('01.03.2024') - to_date('01.02.2024') from dual",
     "1981-12-17|2024-02-29|1|29", nullptr},
    {"CreateConversions",
     "create table dn_conv (id number(2), n number(7,2), s varchar2(10), d date, "
     "ts timestamp(3))",
     nullptr, nullptr},
    {"InsertTextsAndNumbers",
     "insert into dn_conv (id, n, s, d) values (1, '12.5', 12, '05.03.2024')", nullptr, nullptr},
    {"InsertFractionAsText",
     "insert into dn_conv (id, n, s, d) values (2, 1/4, 1/4, to_date('06.03.2024'))", nullptr,
     nullptr},
    {"InsertedAsOracleConverts",
     "select id, to_char(n), s, to_char(d, 'YYYY-MM-DD') from dn_conv order by id",
     "1|12.5|12|2024-03-05\n2|.25|.25|2024-03-06", nullptr},
    {"InsertMissingDay", "insert into dn_conv (id, d) values (3, '31.02.2024')", nullptr,
     "ORA-01839"},
    {"InsertWordAsNumber", "insert into dn_conv (id, n) values (3, 'abc')", nullptr,
     "ORA-01722: invalid number"},
    {"NumberTooLongAsText", "update dn_conv set s = 12345678901 where id = 1", nullptr,
     "ORA-12899: value too large for column \"SCOTT\".\"DN_CONV\".\"S\" (actual: 11, maximum: 10)"},
    {"SetAmericanDateFormat", "alter session set nls_date_format = 'MM/DD/YYYY'", nullptr,
     nullptr},
    {"DatesByAmericanFormat",
     "select to_char(to_date('12/31/2024'), 'YYYY-MM-DD'), date '2024-03-05' || '' from dual",
     "2024-12-31|03/05/2024", nullptr},
    {"MonthOutOfRange", "select to_date('31/12/2024') from dual", nullptr,
     "ORA-01843: not a valid month"},
    {"SetIsoDateFormat", "alter session set nls_date_format = 'YYYY-MM-DD'", nullptr, nullptr},
    {"DatesByIsoFormat",
     "select ename, to_char(hiredate) from dl_emp where hiredate = '1981-11-17'",
     "KING|1981-11-17", nullptr},
    {"DayOutOfRange", "select to_date('2024-02-30') from dual", nullptr, "ORA-01839"},
    {"ResetDottedDateFormat", "alter session set nls_date_format = 'DD-MON-RR'", nullptr,
     nullptr},
    {"TextDatesByDefaultFormat",
     "select ename, to_char(add_months('17-NOV-81', 1), 'YYYY-MM-DD') from dl_emp "
     "where hiredate = '17-NOV-81'",
     "KING|1981-12-17", nullptr},

    // NLS_TIMESTAMP_FORMAT writes and reads a TIMESTAMP column and its CAST.
    {"FillTimestamp",
     "update dn_conv set ts = to_timestamp('2024-03-05 10:11:12.25', 'YYYY-MM-DD HH24:MI:SS.FF') "
     "where id = 1",
     nullptr, nullptr},
    {"TimestampColumnByDefaultFormat", "select cast(ts as varchar2(40)) from dn_conv where id = 1",
     "05-MAR-24 10.11.12.250 AM", nullptr},
    {"SetTimestampFormat",
     "alter session set nls_timestamp_format = 'DD.MM.YYYY HH24:MI:SS.FF2'", nullptr, nullptr},
    {"TimestampsBySessionFormat",
     "select cast(ts as varchar2(40)), ts || '!', "
     "to_char(cast('05.03.2024 10:11:12.50' as timestamp), 'YYYY-MM-DD HH24:MI:SS.FF3'), "
     "(select count(*) from dn_conv where ts = '05.03.2024 10:11:12.25') from dn_conv where id = 1",
     "05.03.2024 10:11:12.25|05.03.2024 10:11:12.25!|2024-03-05 10:11:12.500|1", nullptr},
    {"ResetTimestampFormat",
     "alter session set nls_timestamp_format = 'DD-MON-RR HH.MI.SSXFF AM'", nullptr, nullptr},

    // The session's date language: names of months and days in each letter case, written and
    // read.
    {"SetGermanDates", "alter session set nls_date_language = german", nullptr, nullptr},
    {"GermanNames",
     "select to_char(date '2024-12-01', 'fmDay, DD. Month YYYY'), "
     "to_char(date '2024-12-01', 'MON Mon mon'), to_char(date '2024-12-01', 'DY Dy'), "
     "to_char(to_date('17-DEZ-2024', 'DD-MON-YYYY'), 'YYYY-MM-DD'), "
     "to_char(to_date('3. oktober 2024', 'DD. Month YYYY'), 'YYYY-MM-DD'), "
     "(select value from nls_session_parameters where parameter = 'NLS_DATE_LANGUAGE') from dual",
     "Sonntag, 1. Dezember 2024|DEZ Dez dez|SO So|2024-12-17|2024-10-03|GERMAN", nullptr},
    {"EnglishMonthInGerman", "select to_date('17-DEC-2024', 'DD-MON-YYYY') from dual", nullptr,
     "ORA-01843"},
    {"SetFrenchDates", "alter session set nls_date_language = french", nullptr, nullptr},
    {"FrenchNames",
     "select to_char(date '2024-10-17', 'fmDay DD Month YYYY'), "
     "to_char(date '2024-10-17', 'fmMONTH month'), to_char(date '2024-10-17', 'fmMON DY'), "
     "to_char(to_date('17 octobre 2024', 'DD Month YYYY'), 'YYYY-MM-DD'), "
     "to_char(to_date('jeudi 17 oct. 2024', 'Day DD MON YYYY'), 'YYYY-MM-DD') from dual",
     "Jeudi 17 Octobre 2024|OCTOBRE octobre|OCT. JEU.|2024-10-17|2024-10-17", nullptr},
    {"SetRussianDates", "alter session set nls_date_language = russian", nullptr, nullptr},
    {"RussianNamesInEachCase",
     "select to_char(date '2024-11-17', 'MON Mon mon'), to_char(date '2024-11-17', 'fmMONTH month'), "
     "to_char(date '2024-11-17', 'fmDay DY'), "
     "to_char(to_date('17 ноябрь 2024', 'DD Month YYYY'), 'YYYY-MM-DD'), "
     "to_char(to_date('01-янв-2025', 'DD-MON-YYYY'), 'YYYY-MM-DD') from dual",
     "НОЯ Ноя ноя|НОЯБРЬ ноябрь|Воскресенье ВС|2024-11-17|2025-01-01", nullptr},
    {"ArgumentOverridesSessionLanguage",
     "select to_char(date '2024-11-17', 'fmMonth', 'NLS_DATE_LANGUAGE = AMERICAN'), "
     "to_char(date '2024-12-01', 'fmDay MON', 'NLS_DATE_LANGUAGE = GERMAN'), "
     "to_char(to_date('1 Dezember 2024', 'DD Month YYYY', 'NLS_DATE_LANGUAGE = GERMAN'), "
     "'YYYY-MM-DD') from dual",
     "November|Sonntag DEZ|2024-12-01", nullptr},
    {"SetGermanLanguage", "alter session set nls_language = 'GERMAN'", nullptr, nullptr},
    {"GermanLanguageSetsDates",
     "select to_char(date '2024-12-01', 'fmDay'), (select value from nls_session_parameters "
     "where parameter = 'NLS_LANGUAGE'), (select value from nls_session_parameters "
     "where parameter = 'NLS_DATE_LANGUAGE') from dual",
     "Sonntag|GERMAN|GERMAN", nullptr},
    {"ResetLanguage", "alter session set nls_language = american", nullptr, nullptr},
    {"ResetDateLanguage", "alter session set nls_date_language = american", nullptr, nullptr},
    {"UnknownLanguage", "alter session set nls_language = klingon", nullptr, "ORA-12705"},
    {"UnknownSessionParameter", "alter session set nls_colour = 'RED'", nullptr,
     "ORA-02248: invalid option for ALTER SESSION"},

    // The session's decimal character reads text as numbers in comparisons, arithmetic and
    // INSERT, and writes numbers as text.
    {"SetDecimalComma", "alter session set nls_numeric_characters = ',.'", nullptr, nullptr},
    {"TextNumbersWithComma",
     "select id, to_char(n + '0,5'), n || ';', to_char(n * 2) from dn_conv where id = 1",
     "1|13|12,5;|25", nullptr},
    {"InsertTextWithComma", "insert into dn_conv (id, n, s) values (3, '7,5', 7.5)", nullptr,
     nullptr},
    {"UpdateTextWithComma", "update dn_conv set n = '2,25', s = n * 2 where id = 2", nullptr,
     nullptr},
    {"NumbersGivenWithComma",
     "select id, to_char(n), s, (select to_char(sum(n)) from dn_conv) from dn_conv where id > 1 "
     "order by id",
     "2|2,25|,5|22,25\n3|7,5|7,5|22,25", nullptr},
    {"GroupCharacterNeedsFormat", "select to_number('1.234,5') from dual", nullptr,
     "ORA-01722: invalid number"},
    {"SessionCharactersShown",
     "select value from nls_session_parameters where parameter = 'NLS_NUMERIC_CHARACTERS'", ",.",
     nullptr},
    {"ResetDecimalPoint", "alter session set nls_numeric_characters = '.,'", nullptr, nullptr},

    // Currencies of the session (L, C, U) and of the NLS argument, written and read.
    {"SetIsoCurrency", "alter session set nls_iso_currency = 'JAPAN'", nullptr, nullptr},
    {"SetDualCurrency", "alter session set nls_dual_currency = 'DM'", nullptr, nullptr},
    {"SetLocalCurrency", "alter session set nls_currency = 'Kr'", nullptr, nullptr},
    {"SessionCurrencies",
     "select to_char(1234, 'FMC9999'), to_char(5, 'FMU9'), to_char(1234.5, 'FML9G999D00'), "
     "to_char(to_number('Kr1,234.50', 'L9G999D99')), "
     "(select value from nls_session_parameters where parameter = 'NLS_ISO_CURRENCY') from dual",
     "JPY1234|DM5|Kr1,234.50|1234.5|JAPAN", nullptr},
    {"ResetIsoCurrency", "alter session set nls_iso_currency = 'AMERICA'", nullptr, nullptr},
    {"ResetDualCurrency", "alter session set nls_dual_currency = '$'", nullptr, nullptr},
    {"ResetLocalCurrency", "alter session set nls_currency = '$'", nullptr, nullptr},
    {"UnknownIsoCurrency", "alter session set nls_iso_currency = 'ATLANTIS'", nullptr,
     "ORA-12705"},
    {"NumberReadByArgument",
     "select to_char(to_number('Kr1.234,50', 'L9G999D99', "
     "'NLS_CURRENCY = ''Kr'' NLS_NUMERIC_CHARACTERS = '',.''')), "
     "to_char(to_number('USD1,234.50', 'C9G999D99', 'NLS_ISO_CURRENCY = AMERICA')), "
     "to_char(1234.5, 'FMC9G999D00', 'NLS_ISO_CURRENCY = JAPAN') from dual",
     "1234.5|1234.5|JPY1,234.50", nullptr},

    // The territory brings its date format, characters and currencies, shown by
    // NLS_SESSION_PARAMETERS; NLS_DATABASE_PARAMETERS keeps the database's.
    {"SetGermanTerritory", "alter session set nls_territory = 'GERMANY'", nullptr, nullptr},
    {"GermanySessionParameters",
     "select parameter, value from nls_session_parameters where parameter in "
     "('NLS_DATE_FORMAT', 'NLS_ISO_CURRENCY', 'NLS_NUMERIC_CHARACTERS', 'NLS_TERRITORY') "
     "order by parameter",
     "NLS_DATE_FORMAT|DD.MM.RR\nNLS_ISO_CURRENCY|GERMANY\nNLS_NUMERIC_CHARACTERS|,.\n"
     "NLS_TERRITORY|GERMANY",
     nullptr},
    {"GermanyWritesAndReads",
     "select to_char(date '2024-03-05'), to_char(1234, 'FMC9999'), to_char(2.5), "
     "to_char(to_date('05.03.24'), 'YYYY-MM-DD'), to_char(trunc(date '2024-03-07', 'D'), 'DD.MM') "
     "from dual",
     "05.03.24|EUR1234|2,5|2024-03-05|04.03", nullptr},
    {"DatabaseParametersKeepTheirs",
     "select parameter, value from nls_database_parameters where parameter in "
     "('NLS_DATE_FORMAT', 'NLS_NUMERIC_CHARACTERS', 'NLS_TERRITORY') order by parameter",
     "NLS_DATE_FORMAT|DD-MON-RR\nNLS_NUMERIC_CHARACTERS|.,\nNLS_TERRITORY|AMERICA", nullptr},
    {"ResetTerritory", "alter session set nls_territory = 'AMERICA'", nullptr, nullptr},
    {"AmericaParameters",
     "select value from nls_session_parameters where parameter in "
     "('NLS_DATE_FORMAT', 'NLS_TERRITORY', 'NLS_SORT', 'NLS_COMP') order by parameter",
     "BINARY\nDD-MON-RR\nBINARY\nAMERICA", nullptr},

    // Binary sorting and comparison are the session's; another sort order is a setting the
    // stand-in has not got.
    {"SetBinarySort", "alter session set nls_sort = binary", nullptr, nullptr},
    {"SetBinaryComparison", "alter session set nls_comp = binary", nullptr, nullptr},
    {"SetLinguisticSort", "alter session set nls_sort = german", nullptr,
     "ORA-03001: unimplemented feature: NLS_SORT GERMAN"},
    {"SetUnknownSort", "alter session set nls_sort = klingon", nullptr, "ORA-12705"},

    // Letter case of other alphabets, by psql's words, and of names made through the set,
    // ordered by their code points.
    {"CaseOfMoreAlphabets",
     "select id from dn_words where upper(word) = up and lower(word) = lo and initcap(word) = cap "
     "and nls_upper(word) = up and nls_lower(word) = lo and nls_initcap(word) = cap order by id",
     "1\n2\n3\n4\n5\n6", nullptr},
    {"TurkishAndGermanSorts",
     "select id from dn_words where id = 7 and nls_upper(word, 'NLS_SORT = XTURKISH') = up "
     "and upper(word) = lo or id = 8 and nls_upper(word) = up and upper(word) = up "
     "and nls_upper(word, 'NLS_SORT = XGERMAN') = cap order by id",
     "7\n8", nullptr},
    {"CreateNames", "create table dn_names (id number(2), name varchar2(20))", nullptr, nullptr},
    {"FillNames",
     "insert into dn_names select 1, 'ёлкин' from dual union all select 2, 'Жуков' from dual "
     "union all select 3, 'анна' from dual union all select 4, 'Ян' from dual "
     "union all select 5, 'борис' from dual",
     nullptr, nullptr},
    {"OrderByUpperCyrillic", "select name from dn_names order by upper(name)",
     "ёлкин\nанна\nборис\nЖуков\nЯн", nullptr},
    {"OrderByCyrillicBinary", "select initcap(name) from dn_names order by name",
     "Жуков\nЯн\nАнна\nБорис\nЁлкин", nullptr},
    {"CaseBlindLike",
     "select name from dn_names where upper(name) like upper('%к%') "
     "or lower(name) like lower('Я%') order by id",
     "ёлкин\nЖуков\nЯн", nullptr},

    // Texts and numbers: a text beside a number is read as a number, a number column beside a
    // text too; texts alone compare as texts.
    {"CreateTexts", "create table dn_txt (id number(2), s varchar2(10))", nullptr, nullptr},
    {"FillTexts",
     "insert into dn_txt select 1, '10' from dual union all select 2, '9' from dual "
     "union all select 3, '010' from dual union all select 4, '1e1' from dual",
     nullptr, nullptr},
    {"TextLiteralsBesideNumbers",
     "select (select count(*) from dual where '10' > 9), (select count(*) from dual where '10' > '9'), "
     "(select count(*) from dual where 9 < '10'), (select count(*) from dual where '9.0' = 9) "
     "from dual",
     "1|0|1|1", nullptr},
    {"WordBesideNumber", "select count(*) from dual where 'x' > 9", nullptr,
     "ORA-01722: invalid number"},
    {"TextColumnBesideNumber",
     "select id, s + 1, s * 2 from dn_txt where s >= 10 order by id", "1|11|20\n3|11|20\n4|11|20",
     nullptr},
    {"TextColumnInLists",
     "select (select count(*) from dn_txt where s in (9, 10)), "
     "(select count(*) from dn_txt where s in ('9', '10')), "
     "(select count(*) from dn_txt where s between 9 and 10) from dual",
     "4|2|4", nullptr},
    {"AggregatesOfTextColumn", "select sum(s), max(s), min(s + 0), to_char(avg(s)) from dn_txt",
     "39|9|9|9.75", nullptr},
    {"OrderOfTextColumn",
     "select listagg(s, ',') within group (order by s), "
     "listagg(s, ',') within group (order by s + 0, id) from dn_txt",
     "010,10,1e1,9|9,10,010,1e1", nullptr},
    {"NumberColumnJoinsTextColumn",
     "select count(*) from dl_emp e, dn_txt t where e.deptno = t.s", "6", nullptr},
    {"CreateMixedTexts", "create table dn_mixed (s varchar2(10))", nullptr, nullptr},
    {"FillMixedTexts",
     "insert into dn_mixed select '5' from dual union all select 'x' from dual", nullptr,
     nullptr},
    {"TextColumnWithWordBesideNumber", "select count(*) from dn_mixed where s = 5", nullptr,
     "ORA-01722: invalid number"},
    {"ArithmeticOnWordColumn", "select s + 1 from dn_mixed", nullptr, "ORA-01722"},
    {"TextColumnWithWordAsText", "select count(*) from dn_mixed where s = '5'", "1", nullptr},
    {"NumberColumnBesideText",
     "select ename from dl_emp where sal = '5000' or empno in ('7566', 7788) order by ename",
     "JONES\nKING\nSCOTT", nullptr},
    {"NumberColumnBesideWord", "select count(*) from dl_emp where sal = 'abc'", nullptr,
     "ORA-01722"},
    {"NvlOfNumberAndNumberText",
     "select nvl(sal, '0') + 1, nvl(comm_pct, '2') * 2 from dl_emp where empno = 7999", "1|4",
     nullptr},
    {"NvlOfNumberAndWord", "select nvl(sal, 'x') from dl_emp where empno = 7999", nullptr,
     "ORA-01722"},
    {"NumbersInTextFunctions",
     "select substr(12345, 2, 2), length(12.50), length(-0.5), concat(1, 2) + 1, 12 || 3.40, "
     "lpad(5, 3, 0), replace(1.50, '.', ',') from dual",
     "23|4|3|13|123.4|005|1,5", nullptr},
    {"DecodeConvertsToFirstSearch",
     "select decode('1', 1, 'a', 'b'), decode(1, '01', 'a', 'b'), decode(1, '1', 'a', 'b'), "
     "decode(10, '10', 'a', 2, 'b', 'c') from dual",
     "a|b|a|a", nullptr},
    {"SimpleCaseOfNumberAndText", "select case 1 when '1' then 'a' end from dual", nullptr,
     "ORA-00932: inconsistent datatypes: expected NUMBER got CHAR"},
    {"SimpleCaseOfTextAndNumber",
     "select case 'a' when 'b' then 1 when 2 then 2 end from dual", nullptr,
     "ORA-00932: inconsistent datatypes: expected CHAR got NUMBER"},
};

// The tables the cases above create through the set, dropped before they run, and the words
// of other alphabets with their upper, lower and initial-capital forms.
inline const char* const kSessionValueTablesSql = R"sql(
SET ROLE scott;
DROP TABLE IF EXISTS dn_chr, dn_conv, dn_names, dn_txt, dn_mixed, dn_words CASCADE;
CREATE TABLE dn_words (id integer, word varchar(40), up varchar(40), lo varchar(40),
  cap varchar(40));
INSERT INTO dn_words VALUES (1, 'àéîõüç', 'ÀÉÎÕÜÇ', 'àéîõüç', 'Àéîõüç'),
  (2, 'čeština ŠKODA', 'ČEŠTINA ŠKODA', 'čeština škoda', 'Čeština Škoda'),
  (3, 'αθηνα πειραιας', 'ΑΘΗΝΑ ΠΕΙΡΑΙΑΣ', 'αθηνα πειραιας', 'Αθηνα Πειραιας'),
  (4, 'їжак ґанок', 'ЇЖАК ҐАНОК', 'їжак ґанок', 'Їжак Ґанок'),
  (5, 'ÑANDÚ ŁÓDŹ', 'ÑANDÚ ŁÓDŹ', 'ñandú łódź', 'Ñandú Łódź'),
  (6, 'ősz ÆRØ', 'ŐSZ ÆRØ', 'ősz ærø', 'Ősz Ærø'),
  (7, 'istanbul', 'İSTANBUL', 'ISTANBUL', NULL),
  (8, 'große', 'GROßE', NULL, 'GROSSE');
)sql";

}  // namespace qoci_dialect
