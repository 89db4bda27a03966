#pragma once
// TIMESTAMP WITH TIME ZONE keeps its own zone, run through both Oracle component sets: literals,
// a table's column, formats, arithmetic, AT TIME ZONE and the session's zone. The session's zone
// is set back to UTC by the last cases. Each result is the one Oracle documents.
#include "platform/tests/oci_sql/dialect_cases.h"

namespace qoci_dialect {

inline const DialectCase kZoneCases[] = {
    {"SessionZoneUtc", "alter session set time_zone = '+00:00'", nullptr, nullptr},
    // A value shows its own zone, an offset or a region, by a format and without one.
    {"ZoneOfALiteral",
     "select to_char(timestamp '2026-03-01 10:00:00 +05:00', 'YYYY-MM-DD HH24:MI TZH:TZM'), "
     "to_char(timestamp '2026-03-01 10:00:00 Europe/Moscow', 'HH24:MI TZR TZD \"TZR\"'), "
     "to_char(timestamp '2026-07-01 10:00:00 America/New_York', 'HH24:MI TZH:TZM TZD'), "
     "to_char(timestamp '2026-03-01 10:00:00 -05:30', 'TZH TZM') from dual",
     "2026-03-01 10:00 +05:00|10:00 Europe/Moscow MSK TZR|10:00 -04:00 EDT|-05 30", nullptr},
    {"ZoneInDefaultText",
     "select to_char(timestamp '2026-03-01 10:00:00 +05:00'), "
     "'at ' || timestamp '2026-03-01 22:30:00.25 -03:30', "
     "cast(timestamp '2026-03-01 10:00:00 Europe/Moscow' as varchar2(60)) from dual",
     "01-MAR-26 10.00.00.000000 AM +05:00|at 01-MAR-26 10.30.00.250000 PM -03:30|"
     "01-MAR-26 10.00.00.000000 AM Europe/Moscow",
     nullptr},
    {"SetTimestampTzFormat",
     "alter session set nls_timestamp_tz_format = 'YYYY-MM-DD HH24:MI:SS.FF3 TZH:TZM'", nullptr,
     nullptr},
    {"TimestampTzFormatOfSession",
     "select to_char(timestamp '2026-03-01 10:00:00.5 +05:00') || '|' || "
     "timestamp '2026-03-01 10:00:00 Europe/Moscow' from dual",
     "2026-03-01 10:00:00.500 +05:00|2026-03-01 10:00:00.000 +03:00", nullptr},
    {"ResetTimestampTzFormat",
     "alter session set nls_timestamp_tz_format = 'DD-MON-RR HH.MI.SSXFF AM TZR'", nullptr,
     nullptr},
    // A table's column keeps each row's zone; comparisons, order, DISTINCT and GROUP BY go by
    // the instant.
    {"CreateMeetings",
     "create table dz_meet (id number, at timestamp with time zone, seen timestamp with local "
     "time zone)",
     nullptr, nullptr},
    {"FillMeetings",
     "insert into dz_meet (id, at) "
     "select 1, timestamp '2026-03-01 10:00:00 +05:00' from dual union all "
     "select 2, timestamp '2026-03-01 08:00:00 Europe/Moscow' from dual union all "
     "select 3, timestamp '2026-03-01 06:00:00 +00:00' from dual union all "
     "select 4, timestamp '2026-02-28 23:00:00 -08:00' from dual",
     nullptr, nullptr},
    {"ColumnKeepsEachZone",
     "select id, to_char(at, 'DD HH24:MI TZR') from dz_meet order by at, id",
     "1|01 10:00 +05:00\n2|01 08:00 Europe/Moscow\n3|01 06:00 +00:00\n4|28 23:00 -08:00",
     nullptr},
    {"SameInstantIsEqual",
     "select count(distinct at), count(*), "
     "sum(case when at = timestamp '2026-03-01 05:00:00 +00:00' then 1 else 0 end), "
     "sum(case when at > timestamp '2026-03-01 06:00:00 +01:00' then 1 else 0 end) from dz_meet",
     "3|4|2|2", nullptr},
    // A text compared with the column is read by NLS_TIMESTAMP_TZ_FORMAT.
    {"TextAgainstZonedColumn",
     "select count(*) from dz_meet where at = '01-MAR-26 10.00.00.000000 AM +05:00' union all "
     "select count(*) from dz_meet where '01-MAR-26 06.30.00.000000 AM +00:00' <= dz_meet.at",
     "2\n1", nullptr},
    // Texts given to such a column by INSERT (with and without a column list), UPDATE and
    // MERGE, and compared with it in IN lists and BETWEEN, are read by NLS_TIMESTAMP_TZ_FORMAT;
    // a text without a zone takes the session's.
    {"CreateZonedTexts", "create table dz_text (id number, at timestamp with time zone)", nullptr,
     nullptr},
    {"InsertTextByColumns",
     "insert into dz_text (id, at) values (1, '01-MAR-26 10.00.00.000000 AM +05:00')", nullptr,
     nullptr},
    {"InsertTextByPlace",
     "insert into dz_text values (2, '01-MAR-26 08.00.00.000000 AM Europe/Moscow')", nullptr,
     nullptr},
    {"InsertTextWithoutZone",
     "insert into dz_text (at, id) values ('01-MAR-26 06.00.00.500000 PM', 3)", nullptr, nullptr},
    {"InsertNoTime", "insert into dz_text (id) values (5)", nullptr, nullptr},
    {"UpdateWithText",
     "update dz_text set id = 5, at = '02-MAR-26 09.15.00.000000 AM -03:30' where id = 5",
     nullptr, nullptr},
    {"MergeWithText",
     "merge into dz_text d using (select 4 id from dual union all select 1 from dual) s "
     "on (d.id = s.id) when matched then update set at = '01-MAR-26 11.00.00.000000 AM +06:00' "
     "when not matched then insert (id, at) values (s.id, '28-FEB-26 11.00.00.000000 PM -08:00')",
     nullptr, nullptr},
    // A text that is no such value is refused with Oracle's reason, and nothing is written.
    {"DayBeyondMonthInText",
     "insert into dz_text (id, at) values (8, '31-FEB-26 10.00.00.000000 AM +05:00')", nullptr,
     "ORA-01839"},
    {"NoTimeInText", "update dz_text set at = 'soon' where id = 1", nullptr, "ORA-01858"},
    {"TextsKeptWithTheirZones",
     "select id, to_char(at, 'YYYY-MM-DD HH24:MI:SS.FF3 TZR') from dz_text order by id",
     "1|2026-03-01 11:00:00.000 +06:00\n2|2026-03-01 08:00:00.000 Europe/Moscow\n"
     "3|2026-03-01 18:00:00.500 +00:00\n4|2026-02-28 23:00:00.000 -08:00\n"
     "5|2026-03-02 09:15:00.000 -03:30",
     nullptr},
    {"TextInListsAndBetween",
     "select count(*) from dz_text where at in ('01-MAR-26 05.00.00.000000 AM +00:00', "
     "'01-MAR-26 07.00.00.000000 AM +00:00') union all "
     "select count(*) from dz_text where at not in ('01-MAR-26 10.00.00.000000 AM +05:00') "
     "union all select count(*) from dz_text where at between "
     "'01-MAR-26 06.00.00.000000 AM +00:00' and '01-MAR-26 06.00.00.500000 PM +00:00' "
     "union all select count(*) from dz_text t where t.at not between "
     "'01-MAR-26 12.00.00.000000 AM +00:00' and '01-MAR-26 11.59.59.000000 PM +00:00'",
     "3\n3\n2\n1", nullptr},
    {"GroupedByInstant",
     "select to_char(sys_extract_utc(at), 'HH24:MI'), count(*) from dz_meet group by at "
     "order by 1",
     "05:00|2\n06:00|1\n07:00|1", nullptr},
    {"LatestKeepsItsZone",
     "select to_char(max(at), 'HH24:MI TZR'), to_char(min(at), 'HH24:MI TZR') from dz_meet "
     "where id in (1, 3)",
     "06:00 +00:00|10:00 +05:00", nullptr},
    // Differences are intervals; an interval added keeps the zone; days added give a DATE.
    {"ZonedArithmetic",
     "select timestamp '2026-03-01 10:00:00 +05:00' - timestamp '2026-03-01 10:00:00 +03:00', "
     "to_char(timestamp '2026-03-01 10:00:00 +05:00' + interval '1 12' day to hour, "
     "'YYYY-MM-DD HH24:MI TZH:TZM'), "
     "to_char(timestamp '2026-03-08 01:30:00 America/New_York' + interval '1' hour, "
     "'HH24:MI TZD'), "
     "to_char(timestamp '2026-03-01 10:00:00 +05:00' + 1, 'YYYY-MM-DD HH24:MI') from dual",
     "-000000000 02:00:00.000000|2026-03-02 22:00 +05:00|03:30 EDT|2026-03-02 10:00", nullptr},
    {"DifferenceOfColumns",
     "select extract(hour from a.at - b.at), extract(day from b.at - a.at) from dz_meet a, "
     "dz_meet b where a.id = 3 and b.id = 1",
     "1|0", nullptr},
    // Text stands for a value as NLS_TIMESTAMP_TZ_FORMAT writes one; a TIMESTAMP or a DATE
    // compared is read in the session's zone.
    {"TextAndOtherTypes",
     "select count(*), "
     "to_char(cast('01-MAR-26 10.00.00.000000 PM -02:00' as timestamp with time zone), "
     "'YYYY-MM-DD HH24:MI TZH:TZM') from dz_meet "
     "where at = to_char(timestamp '2026-03-01 10:00:00 +05:00') "
     "or at > timestamp '2026-03-01 06:30:00' and at < date '2026-03-02'",
     "3|2026-03-01 22:00 -02:00", nullptr},
    // GREATEST and LEAST keep the zone; a block's variable keeps it too.
    {"GreatestKeepsZone",
     "select to_char(greatest(at, timestamp '2026-03-01 05:30:00 +01:00'), 'HH24:MI TZR'), "
     "to_char(least(at, timestamp '2026-03-01 05:30:00 +01:00'), 'HH24:MI TZR') from dz_meet "
     "where id = 1",
     "10:00 +05:00|05:30 +01:00", nullptr},
    {"VariableKeepsZone",
     "declare t timestamp with time zone := timestamp '2026-03-01 10:00:00 +05:00'; "
     "s varchar2(60); begin t := t + interval '1' hour; s := to_char(t, 'HH24:MI TZR'); "
     "if s <> '11:00 +05:00' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // AT TIME ZONE and FROM_TZ give the same instant in another zone, or read the time there.
    {"AtTimeZone",
     "select to_char(timestamp '2026-03-01 10:00:00 +05:00' at time zone '-08:00', "
     "'YYYY-MM-DD HH24:MI TZH:TZM'), "
     "to_char(timestamp '2026-03-01 10:00:00 +05:00' at time zone 'Europe/Moscow', "
     "'HH24:MI TZR'), "
     "to_char(from_tz(timestamp '2026-03-01 10:00:00', 'Europe/Moscow'), 'HH24:MI TZH:TZM TZR'), "
     "to_char(from_tz(timestamp '2026-03-01 10:00:00', '-3:00'), 'HH24:MI TZH:TZM') from dual",
     "2026-02-28 21:00 -08:00|08:00 Europe/Moscow|10:00 +03:00 Europe/Moscow|10:00 -03:00",
     nullptr},
    // EXTRACT reads the UTC time, the offset and the region; casts keep the time of day.
    {"ExtractOfZone",
     "select extract(hour from timestamp '2026-03-01 10:00:00 +05:00'), "
     "extract(timezone_hour from timestamp '2026-03-01 10:00:00 -05:30'), "
     "extract(timezone_minute from timestamp '2026-03-01 10:00:00 -05:30'), "
     "extract(timezone_region from timestamp '2026-03-01 10:00:00 Europe/Moscow'), "
     "extract(timezone_abbr from timestamp '2026-03-01 10:00:00 Europe/Moscow') from dual",
     "5|-5|-30|Europe/Moscow|MSK", nullptr},
    {"CastKeepsTimeOfDay",
     "select to_char(cast(at as timestamp), 'DD HH24:MI:SS.FF2'), "
     "to_char(cast(at as date), 'DD HH24:MI'), to_char(sys_extract_utc(at), 'DD HH24:MI') "
     "from dz_meet where id = 4",
     "28 23:00:00.00|28 23:00|01 07:00", nullptr},
    {"ToTimestampTz",
     "select to_char(to_timestamp_tz('2026-03-01 10:00 +05:00', 'YYYY-MM-DD HH24:MI TZH:TZM'), "
     "'HH24:MI TZH:TZM'), "
     "to_char(to_timestamp_tz('01.03.2026 10:00 Europe/Moscow', 'DD.MM.YYYY HH24:MI TZR'), "
     "'HH24:MI TZR') from dual",
     "10:00 +05:00|10:00 Europe/Moscow", nullptr},
    // The session's zone: what a TIMESTAMP takes when cast, what CURRENT_TIMESTAMP carries and
    // where a TIMESTAMP WITH LOCAL TIME ZONE is shown.
    {"SessionZoneOffset", "alter session set time_zone = '+03:00'", nullptr, nullptr},
    {"CastTakesSessionZone",
     "select sessiontimezone, to_char(cast(timestamp '2026-03-01 10:00:00' as timestamp with "
     "time zone), 'HH24:MI TZH:TZM'), to_char(current_timestamp, 'TZH:TZM'), "
     "to_char(timestamp '2026-03-01 10:00:00 +05:00' at local, 'HH24:MI TZR') from dual",
     "+03:00|10:00 +03:00|+03:00|08:00 +03:00", nullptr},
    {"FillLocalTime", "update dz_meet set seen = at where id = 1", nullptr, nullptr},
    {"LocalTimeInSessionZone",
     "select to_char(seen, 'HH24:MI') from dz_meet where id = 1", "08:00", nullptr},
    {"SessionZoneRegion", "alter session set time_zone = 'Europe/Moscow'", nullptr, nullptr},
    {"RegionOfSession",
     "select sessiontimezone, to_char(cast(timestamp '2026-07-01 10:00:00' as timestamp with "
     "time zone), 'HH24:MI TZR') from dual",
     "Europe/Moscow|10:00 Europe/Moscow", nullptr},
    {"UnknownSessionRegion", "alter session set time_zone = 'Mars/Base'", nullptr,
     "ORA-01882: timezone region not found"},
    {"SessionOffsetOutOfRange", "alter session set time_zone = '+16:00'", nullptr,
     "ORA-01874"},
    {"BadZoneOfLiteral", "select timestamp '2026-03-01 10:00:00 Mars/Base' from dual", nullptr,
     "ORA-01882: timezone region not found"},
    {"YearBeyondRange", "select timestamp '12026-03-01 10:00:00 +05:00' from dual", nullptr,
     "ORA-01841"},
    {"SessionZoneBack", "alter session set time_zone = dbtimezone", nullptr, nullptr},
    {"DropMeetings", "drop table dz_meet", nullptr, nullptr},
    // The dictionary names the timestamp types with their precision, 6 where none is given, and
    // tells WITH LOCAL TIME ZONE from WITH TIME ZONE.
    {"CreateStampTypes",
     "create table dz_types (a timestamp with time zone, b timestamp(3) with time zone, "
     "c timestamp with local time zone, d timestamp(0) with local time zone, e timestamp(3), "
     "f timestamp, g date)",
     nullptr, nullptr},
    {"StampTypesInDictionary",
     "select column_name, data_type from user_tab_columns where table_name = 'DZ_TYPES' "
     "order by column_id",
     "A|TIMESTAMP(6) WITH TIME ZONE\nB|TIMESTAMP(3) WITH TIME ZONE\n"
     "C|TIMESTAMP(6) WITH LOCAL TIME ZONE\nD|TIMESTAMP(0) WITH LOCAL TIME ZONE\n"
     "E|TIMESTAMP(3)\nF|TIMESTAMP(6)\nG|DATE",
     nullptr},
    {"StampTypesOfAllColumns",
     "select column_name, data_type from all_tab_columns where table_name = 'DZ_TYPES' "
     "and column_name in ('B', 'D') order by 1",
     "B|TIMESTAMP(3) WITH TIME ZONE\nD|TIMESTAMP(0) WITH LOCAL TIME ZONE", nullptr},
    {"DropStampTypes", "drop table dz_types", nullptr, nullptr},
};

// A text bound for such a column, as a report's parameter or a data set's edit binds it: given
// to it by INSERT and UPDATE, compared with it, in an IN list and as a bound of BETWEEN, also in
// the WHERE of an UPDATE and a DELETE. Run after kZoneCases, over the rows they leave; a case
// without rows is a statement.
inline const BindCase kZoneBindCases[] = {
    {"BoundTextInserted", "insert into dz_text (id, at) values (6, :t)", "T", 's',
     "03-MAR-26 08.00.00.000000 AM +02:00", nullptr},
    {"BoundTextSet", "update dz_text set at = :t where id = 5", "T", 's',
     "02-MAR-26 10.15.00.000000 AM -02:30", nullptr},
    {"BoundTextCompared", "select id from dz_text where at = :t order by id", "T", 's',
     "01-MAR-26 05.00.00.000000 AM +00:00", "1\n2"},
    {"BoundTextInList",
     "select id from dz_text where at in ('01-MAR-26 07.00.00.000000 AM +00:00', :t) order by id",
     "T", 's', "01-MAR-26 06.00.00.500000 PM +00:00", "3\n4"},
    {"BoundTextBetween",
     "select id from dz_text where at between :t and '03-MAR-26 06.00.00.000000 AM +00:00' "
     "order by id",
     "T", 's', "02-MAR-26 12.45.00.000000 PM +00:00", "5\n6"},
    {"BoundTextInUpdateWhere", "update dz_text set id = 7 where at = :t", "T", 's',
     "03-MAR-26 06.00.00.000000 AM +00:00", nullptr},
    {"BoundTextsKept",
     "select id, to_char(at, 'YYYY-MM-DD HH24:MI TZR') from dz_text where id >= :n order by id",
     "N", 'n', "5", "5|2026-03-02 10:15 -02:30\n7|2026-03-03 08:00 +02:00"},
    {"BoundTextInDeleteWhere", "delete from dz_text where at = :t", "T", 's',
     "03-MAR-26 06.00.00.000000 AM +00:00", nullptr},
    {"BoundTextDeleted", "select id from dz_text where id >= :n", "N", 'n', "5", "5"},
};

inline const DialectCase kZoneCleanupCases[] = {
    {"DropZonedTexts", "drop table dz_text", nullptr, nullptr},
};

}  // namespace qoci_dialect
