#pragma once
// Intervals, timestamps, ROWIDs and dates, run through both Oracle component sets over the
// tables of dialect_cases.h and tables the cases make: the text of an interval by its
// precision, ROWID columns, the errors of texts read as dates, and the functions of dates,
// timestamps and zones. Settings a case changes are set back before the block ends. Each
// result is the one Oracle documents.
#include "platform/tests/oci_sql/dialect_cases.h"

namespace qoci_dialect {

inline const DialectCase kTimeCases[] = {
    // An interval is written with its leading field's precision (2 unless given) and its
    // seconds' (6 unless given); NUMTODSINTERVAL gives nine digits of each.
    {"IntervalLiteralsAsText",
     "select to_char(interval '1 2' day to hour), to_char(interval '123 2' day(3) to hour), "
     "to_char(interval '5' year), to_char(interval '123-2' year(3) to month), "
     "to_char(interval '4 5:12:10.222' day to second(3)) from dual",
     "+01 02:00:00.000000|+123 02:00:00.000000|+05-00|+123-02|+04 05:12:10.222", nullptr},
    {"IntervalLiteralsFetched",
     "select interval '1 2' day to hour, interval '30' minute, interval '5' year, "
     "interval '4 5:12:10.222' day to second(3), interval '100' day(3) from dual",
     "+01 02:00:00.000000|+00 00:30:00.000000|+05-00|+04 05:12:10.222|+100 00:00:00.000000",
     nullptr},
    {"IntervalLiteralsJoinedToText",
     "select 'in ' || interval '1 2' day to hour, interval '2-3' year to month || '!' from dual",
     "in +01 02:00:00.000000|+02-03!", nullptr},
    {"NumbersToIntervalsAsText",
     "select to_char(numtodsinterval(26, 'HOUR')), numtodsinterval(90, 'SECOND'), "
     "to_char(numtoyminterval(14, 'MONTH')) from dual",
     "+000000001 02:00:00.000000000|+000000000 00:01:30.000000000|+000000001-02", nullptr},
    {"CreateTimes",
     "create table dt_times (id number(2), d date, ts timestamp, ts3 timestamp(3), "
     "ds interval day(3) to second(2), dsd interval day to second, ym interval year(3) to month, "
     "ymd interval year to month)",
     nullptr, nullptr},
    {"FillTimes",
     "insert into dt_times values (1, to_date('2024-02-29 13:30:00', 'YYYY-MM-DD HH24:MI:SS'), "
     "timestamp '2024-02-29 13:30:15.123456', timestamp '2024-03-01 00:00:00.5', "
     "interval '1 2' day to hour, interval '1 2:03:04.5' day to second, "
     "interval '1-2' year to month, interval '10' month)",
     nullptr, nullptr},
    {"IntervalColumnsByTheirPrecision",
     "select ds, dsd, ym, ymd, to_char(ds), to_char(dsd), 'x' || ym from dt_times",
     "+001 02:00:00.00|+01 02:03:04.500000|+001-02|+00-10|+001 02:00:00.00|"
     "+01 02:03:04.500000|x+001-02",
     nullptr},
    {"TimestampDifferenceAsText",
     "select ts3 - ts, to_char(ts3 - ts) from dt_times",
     "+000000000 10:29:45.376544|+000000000 10:29:45.376544", nullptr},

    // A ROWID column keeps a row's ROWID, 18 characters, and finds the row again.
    {"CreateRowids", "create table dt_rids (id number(2), r rowid, u urowid)", nullptr, nullptr},
    {"FillRowids", "insert into dt_rids (id, r, u) select id, rowid, rowid from dt_times", nullptr,
     nullptr},
    {"RowidColumnFindsTheRow",
     "select t.id, length(r.r), length(rowidtochar(r.u)), length(t.rowid) from dt_times t, dt_rids r "
     "where t.rowid = r.r and r.u = t.rowid",
     "1|18|18|18", nullptr},
    {"RowidThroughText",
     "select count(*) from dt_times where rowid = chartorowid((select rowidtochar(r) from dt_rids)) "
     "and rowidtochar(rowid) = (select rowidtochar(u) from dt_rids)",
     "1", nullptr},
    {"TextThatIsNoRowid", "select chartorowid('not a rowid') from dual", nullptr,
     "ORA-01410: invalid ROWID"},
    {"TextThatIsNoRowidInColumn", "insert into dt_rids (id, r) values (2, 'nonsense')", nullptr,
     "ORA-01410: invalid ROWID"},

    // A text read as a DATE by the session's format (DD-MON-RR), in a comparison with a DATE
    // column, an INSERT into one and TO_DATE without a format, fails as Oracle fails it; a text
    // that ends early leaves the format's later fields at their defaults.
    {"DateTextWithoutTime",
     "select to_char(to_date('23-04-2013', 'DD-MM-YYYY HH24:MI:SS'), 'YYYY-MM-DD HH24:MI:SS') "
     "from dual",
     "2013-04-23 00:00:00", nullptr},
    {"DateTextTooLong", "select count(*) from dl_emp where hiredate = '17-NOV-81 10:00'",
     nullptr, "ORA-01830: date format picture ends before converting entire input string"},
    {"DateTextTooLongInInsert", "insert into dt_times (id, d) values (9, '17-NOV-81 10:00')",
     nullptr, "ORA-01830"},
    {"DateTextDayPastMonth", "insert into dt_times (id, d) values (9, '32-JAN-24')", nullptr,
     "ORA-01847: day of month must be between 1 and last day of month"},
    {"DateTextMissingDay", "select to_date('30-FEB-24') from dual", nullptr,
     "ORA-01839: date not valid for month specified"},
    {"DateTextNoMonth", "select count(*) from dl_emp where hiredate = '17/11/81'", nullptr,
     "ORA-01843: not a valid month"},
    {"DateTextNoMonthInToDate", "select to_date('17-XYZ-81') from dual", nullptr, "ORA-01843"},
    {"NoRowsOfTheRefusedTexts", "select count(*) from dt_times", "1", nullptr},

    // EXTRACT of each field: a DATE has no time fields, a TIMESTAMP's seconds keep their
    // fraction, a zoned value tells its zone.
    {"ExtractFieldsOfDateAndTimestamp",
     "select extract(year from d), extract(month from d), extract(day from d), "
     "extract(hour from ts), extract(minute from ts), to_char(extract(second from ts)), "
     "to_char(extract(second from ts3)) from dt_times",
     "2024|2|29|13|30|15.123456|.5", nullptr},
    {"ExtractHourOfDate", "select extract(hour from d) from dt_times", nullptr,
     "ORA-30076: invalid extract field for extract source"},
    {"ExtractZoneFields",
     "select extract(timezone_hour from timestamp '2024-01-01 10:00:00 -05:30'), "
     "extract(timezone_minute from timestamp '2024-01-01 10:00:00 -05:30'), "
     "extract(timezone_region from timestamp '2024-01-01 10:00:00 Europe/Moscow'), "
     "extract(hour from timestamp '2024-01-01 10:00:00 +05:00') from dual",
     "-5|-30|Europe/Moscow|5", nullptr},
    {"ExtractOfIntervalColumns",
     "select extract(day from ds), extract(hour from ds), to_char(extract(second from dsd)), "
     "extract(year from ym), extract(month from ymd) from dt_times",
     "1|2|4.5|1|10", nullptr},
    {"ExtractOfTimestampDifference",
     "select extract(day from timestamp '2024-03-01 00:00:00' - timestamp '2024-02-28 12:00:00'), "
     "extract(hour from timestamp '2024-03-01 00:00:00' - timestamp '2024-02-28 12:00:00') "
     "from dual",
     "1|12", nullptr},

    // Intervals added, divided and compared; the same length of time is one value.
    {"IntervalSumsAndQuotients",
     "select extract(day from interval '1 12' day to hour + interval '13' hour), "
     "extract(hour from interval '1 12' day to hour + interval '13' hour), "
     "extract(minute from interval '1' hour / 3), extract(hour from numtodsinterval(1.5, 'DAY')), "
     "extract(month from interval '1-10' year to month + interval '3' month) from dual",
     "2|1|20|12|1", nullptr},
    {"IntervalsGroupedByLength",
     "select count(*) from (select interval '1' day iv from dual union all "
     "select interval '24' hour from dual union all select interval '1440' minute(4) from dual) "
     "group by iv",
     "3", nullptr},
    {"NegativeIntervalComparedWithZero",
     "select count(*) from dual where interval '1' day * -1 < interval '0' day "
     "and interval '-1' year < interval '0' month",
     "1", nullptr},

    // A TIMESTAMP plus or minus a number of days is a DATE: its fraction is gone.
    {"TimestampPlusDaysIsDate",
     "select to_char(ts + 1, 'YYYY-MM-DD HH24:MI:SS'), to_char(ts - 0.5, 'YYYY-MM-DD HH24:MI'), "
     "to_char(add_months(ts, 12), 'YYYY-MM-DD HH24:MI:SS') from dt_times",
     "2024-03-01 13:30:15|2024-02-29 01:30|2025-02-28 13:30:15", nullptr},
    {"FractionOfTimestampPlusDays", "select to_char(ts + 1, 'FF') from dt_times", nullptr,
     "ORA-01821: date format not recognized"},
    {"TimestampPlusIntervalKeepsFraction",
     "select to_char(to_timestamp('2024-02-29 23:59:59.9', 'YYYY-MM-DD HH24:MI:SS.FF') + "
     "interval '0.2' second, 'YYYY-MM-DD HH24:MI:SS.FF1'), "
     "to_char(ts + interval '1' day, 'DD HH24:MI:SS.FF6') from dt_times",
     "2024-03-01 00:00:00.1|01 13:30:15.123456", nullptr},
    {"TimestampMonthPastMonthEnd",
     "select timestamp '2024-01-31 00:00:00' + interval '1' month from dual", nullptr,
     "ORA-01839: date not valid for month specified"},
    {"TruncAndRoundOfTimestampAreDates",
     "select to_char(trunc(ts), 'YYYY-MM-DD HH24:MI:SS'), to_char(round(ts, 'HH'), 'HH24:MI'), "
     "to_char(trunc(ts, 'MI'), 'HH24:MI:SS') from dt_times",
     "2024-02-29 00:00:00|14:00|13:30:00", nullptr},
    {"FractionOfTruncatedTimestamp", "select to_char(trunc(ts), 'FF') from dt_times", nullptr,
     "ORA-01821"},

    // CAST between DATE and TIMESTAMP, and a DATE compared with a TIMESTAMP.
    {"CastBetweenDateAndTimestamp",
     "select to_char(cast(d as timestamp), 'YYYY-MM-DD HH24:MI:SS.FF3'), "
     "to_char(cast(ts as date), 'YYYY-MM-DD HH24:MI:SS'), "
     "(select count(*) from dual where date '2024-02-29' < timestamp '2024-02-29 00:00:00.5') "
     "from dt_times",
     "2024-02-29 13:30:00.000|2024-02-29 13:30:15|1", nullptr},

    // The session's zone: SESSIONTIMEZONE, a TIMESTAMP cast to a zoned one, AT LOCAL, FROM_TZ,
    // AT TIME ZONE, SYS_EXTRACT_UTC and TZ_OFFSET.
    {"SetSessionZoneEast", "alter session set time_zone = '+03:00'", nullptr, nullptr},
    {"SessionZoneShown",
     "select sessiontimezone, tz_offset(sessiontimezone), tz_offset('-08:00'), "
     "tz_offset('Asia/Tokyo') from dual",
     "+03:00|+03:00|-08:00|+09:00", nullptr},
    {"TimestampCastToZoned",
     "select to_char(cast(timestamp '2024-02-29 13:30:00' as timestamp with time zone), "
     "'HH24:MI TZH:TZM') from dual",
     "13:30 +03:00", nullptr},
    {"FromTzAndAtTimeZone",
     "select to_char(from_tz(timestamp '2024-02-29 13:30:00', '+05:00'), "
     "'YYYY-MM-DD HH24:MI TZH:TZM'), "
     "to_char(from_tz(timestamp '2024-02-29 13:30:00', '+05:00') at time zone '-03:00', "
     "'YYYY-MM-DD HH24:MI TZH:TZM'), "
     "to_char(from_tz(timestamp '2024-02-29 13:30:00', '+05:00') at local, 'HH24:MI TZH:TZM'), "
     "to_char(from_tz(timestamp '2000-03-28 08:00:00', '3:00'), 'HH24:MI TZH:TZM') from dual",
     "2024-02-29 13:30 +05:00|2024-02-29 05:30 -03:00|11:30 +03:00|08:00 +03:00", nullptr},
    {"FromTzOfRegion",
     "select to_char(from_tz(timestamp '2024-07-01 12:00:00', 'America/New_York'), "
     "'TZH:TZM TZD'), "
     "to_char(sys_extract_utc(from_tz(timestamp '2024-07-01 12:00:00', 'America/New_York')), "
     "'YYYY-MM-DD HH24:MI') from dual",
     "-04:00 EDT|2024-07-01 16:00", nullptr},
    {"SysExtractUtc",
     "select to_char(sys_extract_utc(timestamp '2000-03-28 11:30:00.00 -08:00'), "
     "'YYYY-MM-DD HH24:MI:SS') from dual",
     "2000-03-28 19:30:00", nullptr},
    {"SetSessionZoneRegion", "alter session set time_zone = 'Europe/Moscow'", nullptr, nullptr},
    {"SessionZoneRegionShown", "select sessiontimezone, tz_offset(sessiontimezone) from dual",
     "Europe/Moscow|+03:00", nullptr},
    {"SetSessionZoneUtc", "alter session set time_zone = '+00:00'", nullptr, nullptr},
    {"NewTime",
     "select to_char(new_time(to_date('1999-11-10 01:23:45', 'YYYY-MM-DD HH24:MI:SS'), 'AST', "
     "'PST'), 'YYYY-MM-DD HH24:MI:SS'), "
     "to_char(new_time(d, 'GMT', 'EST'), 'YYYY-MM-DD HH24:MI') from dt_times",
     "1999-11-09 21:23:45|2024-02-29 08:30", nullptr},

    // ROUND and TRUNC of a DATE by each format.
    {"RoundOfDatesByFormat",
     "select to_char(round(date '2024-02-16', 'MM'), 'YYYY-MM-DD'), "
     "to_char(round(date '2024-02-15', 'MM'), 'YYYY-MM-DD'), "
     "to_char(round(date '2024-07-01', 'YYYY'), 'YYYY-MM-DD'), "
     "to_char(round(date '2024-06-30', 'YYYY'), 'YYYY-MM-DD'), "
     "to_char(round(date '2024-02-16', 'Q'), 'YYYY-MM-DD'), "
     "to_char(round(date '2024-02-15', 'Q'), 'YYYY-MM-DD'), "
     "to_char(round(to_date('2024-02-29 12:00', 'YYYY-MM-DD HH24:MI')), 'YYYY-MM-DD'), "
     "to_char(round(to_date('2024-02-29 11:59', 'YYYY-MM-DD HH24:MI')), 'YYYY-MM-DD'), "
     "to_char(round(to_date('2024-02-29 13:30:30', 'YYYY-MM-DD HH24:MI:SS'), 'MI'), 'HH24:MI:SS') "
     "from dual",
     "2024-03-01|2024-02-01|2025-01-01|2024-01-01|2024-04-01|2024-01-01|2024-03-01|2024-02-29|"
     "13:31:00",
     nullptr},
    {"TruncOfDatesByFormat",
     "select to_char(trunc(d, 'DAY'), 'YYYY-MM-DD'), to_char(trunc(d, 'D'), 'YYYY-MM-DD'), "
     "to_char(trunc(d, 'W'), 'YYYY-MM-DD'), to_char(trunc(d, 'CC'), 'YYYY-MM-DD'), "
     "to_char(trunc(d, 'Y'), 'YYYY-MM-DD'), to_char(trunc(d, 'DDD'), 'YYYY-MM-DD HH24:MI'), "
     "to_char(trunc(d, 'HH24'), 'HH24:MI'), to_char(trunc(d, 'MONTH'), 'YYYY-MM-DD') "
     "from dt_times",
     "2024-02-25|2024-02-25|2024-02-29|2001-01-01|2024-01-01|2024-02-29 00:00|13:00|2024-02-01",
     nullptr},

    // MONTHS_BETWEEN at month ends, LAST_DAY with its time, NEXT_DAY by the session's language.
    {"MonthsBetweenMonthEnds",
     "select months_between(date '2024-02-29', date '2024-01-31'), "
     "months_between(date '2023-02-28', date '2024-02-29'), "
     "to_char(months_between(date '2024-03-30', date '2024-02-29'), 'FM0.000000'), "
     "months_between(date '2024-05-31', date '2024-02-29') from dual",
     "1|-12|1.032258|3", nullptr},
    {"LastDayOfMonths",
     "select to_char(last_day(date '2023-02-10'), 'YYYY-MM-DD'), "
     "to_char(last_day(date '2024-12-31'), 'YYYY-MM-DD'), "
     "to_char(last_day(d), 'YYYY-MM-DD HH24:MI') from dt_times",
     "2023-02-28|2024-12-31|2024-02-29 13:30", nullptr},
    {"NextDayOfTheSameWeekday",
     "select to_char(next_day(d, 'THURSDAY'), 'YYYY-MM-DD HH24:MI'), "
     "to_char(next_day(d, 'fri'), 'YYYY-MM-DD') from dt_times",
     "2024-03-07 13:30|2024-03-01", nullptr},
    {"SetGermanDateLanguage", "alter session set nls_date_language = german", nullptr, nullptr},
    {"NextDayInGerman", "select to_char(next_day(d, 'MONTAG'), 'YYYY-MM-DD') from dt_times",
     "2024-03-04", nullptr},
    {"EnglishDayInGerman", "select next_day(d, 'MONDAY') from dt_times", nullptr,
     "ORA-01846: not a valid day of the week"},
    {"ResetDateLanguage", "alter session set nls_date_language = american", nullptr, nullptr},
};

}  // namespace qoci_dialect
