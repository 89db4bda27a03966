#pragma once
// The fields a report sees of a query: their names, the kind of field each is and the text it
// shows, through the data sets of both Oracle component sets. The table is made through the
// set, as an author's script would make it.

namespace qoci_dialect {

struct FieldCase {
  const char* name;
  const char* sql;
  // The data set's field names joined by "|"; a statement that is no query has none.
  const char* fields;
  // One letter per field: S text (a string, or a memo where the set makes a long text one),
  // N number, D date and time, C CLOB.
  const char* kinds;
  const char* rows;  // one line per row, the fields' texts joined by "|", NULL as nothing
};

inline const FieldCase kFieldCases[] = {
    {"Table",
     "create table fc_t (id number(3), tstz timestamp(6) with time zone, "
     "tsltz timestamp with local time zone, n number)",
     nullptr, nullptr, nullptr},
    {"RowWithOffset",
     "insert into fc_t values (1, timestamp '2024-03-05 14:30:15.5 +03:00', "
     "timestamp '2024-03-05 14:30:15.5', 10)",
     nullptr, nullptr, nullptr},
    {"RowWithLongRegion",
     "insert into fc_t values (2, timestamp '2024-03-05 14:30:15 America/Argentina/Buenos_Aires', "
     "null, 20)",
     nullptr, nullptr, nullptr},
    // A zoned timestamp is the client's text of it, its zone included, and no region's name is
    // cut; WITH LOCAL TIME ZONE shows the session's time without a zone.
    {"ZonedTimestampsAreText", "select tstz, tsltz from fc_t order by id", "TSTZ|TSLTZ", "SS",
     "05-MAR-24 02.30.15.500000 PM +03:00|05-MAR-24 02.30.15.500000 PM\n"
     "05-MAR-24 02.30.15.000000 PM America/Argentina/Buenos_Aires|"},
    // An expression without an alias is named by its text, upper-cased and without blanks; a
    // pseudo-column by its word.
    {"ExpressionsAreNamedByTheirText",
     "select id + 1, upper( 'ab' ) , count(*) over (), 'a b', sysdate - sysdate, user "
     "from fc_t where id = 1",
     "ID+1|UPPER('AB')|COUNT(*)OVER()|'AB'|SYSDATE-SYSDATE|USER", "NSNSNS", "2|AB|1|a b|0|SCOTT"},
    {"AggregatesAreNamedByTheirText", "select count(*), max(n) , sum( n * 2 ) from fc_t",
     "COUNT(*)|MAX(N)|SUM(N*2)", "NNN", "2|20|60"},
    // The same column of two tables: the second field takes a number after its name.
    {"DuplicateNamesAreNumbered",
     "select e.id, d.id, e.n, d.n from fc_t e join fc_t d on d.id = e.id where e.id = 1",
     "ID|ID_1|N|N_1", "NNNN", "1|1|10|10"},
    // Quoted aliases keep their letters' case and their length beyond 30 characters.
    {"QuotedAliasesAreKept",
     "select id \"id\", n as \"Amount Due\", id \"A_QUOTED_ALIAS_LONGER_THAN_THIRTY_CHARS\" "
     "from fc_t where id = 1",
     "id|Amount Due|A_QUOTED_ALIAS_LONGER_THAN_THIRTY_CHARS", "NNN", "1|10|1"},
    // PIVOT names a column by the value's alias, or the value itself, and the aggregate's alias.
    {"PivotColumnsAreNamedByValueAndAlias",
     "select * from (select id, n from fc_t) pivot (count(*) as c for id in (1 as one, 2 as "
     "\"two\")) order by n",
     "N|ONE_C|two_C", "NNN", "10|1|0\n20|0|1"},
    {"PivotColumnsWithoutAliasesAreTheValues",
     "select * from (select id from fc_t) pivot (count(*) for id in (1, 2))", "1|2", "NN", "1|1"},
    // A function of the user's own, called in the select list.
    {"Function",
     "create or replace function fc_twice(n number) return number is begin return n * 2; end;",
     nullptr, nullptr, nullptr},
    {"UserFunctionIsNamedByItsCall", "select fc_twice(id), fc_twice(n) twice from fc_t where id = 2",
     "FC_TWICE(ID)|TWICE", "NN", "4|40"},
    {"DropFunction", "drop function fc_twice", nullptr, nullptr, nullptr},
    {"Drop", "drop table fc_t", nullptr, nullptr, nullptr},
    // National texts keep every letter, and IEEE numbers are numbers.
    {"NationalAndBinaryTable",
     "create table fc_n (id number(2), nv nvarchar2(10), ncl nclob, bd binary_double, "
     "bf binary_float)",
     nullptr, nullptr, nullptr},
    {"NationalAndBinaryRow", "insert into fc_n values (1, N'Привет', N'Юникод', 4, 2)", nullptr,
     nullptr, nullptr},
    {"NationalAndBinaryFields", "select nv, ncl, bd, bf, bd * bf from fc_n",
     "NV|NCL|BD|BF|BD*BF", "SCNNN", "Привет|Юникод|4|2|8"},
    {"DropNationalAndBinary", "drop table fc_n", nullptr, nullptr, nullptr},
    // An interval is the text of its type's precisions; an expression over Cyrillic text is
    // named in upper case, its literal too.
    {"TimesTable",
     "create table fc_times (id number(2), nm varchar2(10), ds interval day(3) to second(2), "
     "ym interval year to month)",
     nullptr, nullptr, nullptr},
    {"TimesRow",
     "insert into fc_times values (1, 'абв', interval '1 2' day to hour, "
     "interval '1-2' year to month)",
     nullptr, nullptr, nullptr},
    {"IntervalFieldsByTheirPrecision",
     "select ds, ym, interval '5' year, numtodsinterval(90, 'SECOND') n from fc_times",
     "DS|YM|INTERVAL'5'YEAR|N", "SSSS",
     "+001 02:00:00.00|+01-02|+05-00|+000000000 00:01:30.000000000"},
    {"CyrillicExpressionIsNamedInUpperCase", "select 'где ' || nm, upper(nm) from fc_times",
     "'ГДЕ'||NM|UPPER(NM)", "SS", "где абв|АБВ"},
    {"DropTimes", "drop table fc_times", nullptr, nullptr, nullptr},
};

}  // namespace qoci_dialect
