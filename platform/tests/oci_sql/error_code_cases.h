#pragma once
// Errors Oracle gives where the server would run on or say something else: a time field
// extracted from a DATE, a number beyond Oracle's NUMBER range, a function of a name that
// nothing has. Run through both Oracle component sets; each error is the one Oracle documents,
// and the rows beside them show what keeps working.
#include "platform/tests/oci_sql/dialect_cases.h"

namespace qoci_dialect {

inline const DialectCase kErrorCodeCases[] = {
    // A DATE has no time of day nor zone to EXTRACT; a TIMESTAMP (and a DATE cast to one) has.
    {"CreateStamps", "create table de_stamp (id number(3), d date, t timestamp)", nullptr, nullptr},
    {"FillStamps",
     "insert into de_stamp values (1, to_date('2024-03-05 10:11:12', 'YYYY-MM-DD HH24:MI:SS'), "
     "timestamp '2024-03-05 10:11:12.5')",
     nullptr, nullptr},
    {"ExtractOfTimestampAndDate",
     "select extract(hour from t), extract(second from t) * 2, extract(minute from cast(d as "
     "timestamp)), extract(year from d), extract(month from s.d), extract(day from d) "
     "from de_stamp s where id = 1",
     "10|25|11|2024|3|5", nullptr},
    {"ExtractHourOfDateColumn", "select extract(hour from d) from de_stamp", nullptr,
     "ORA-30076: invalid extract field for extract source"},
    {"ExtractMinuteOfQualifiedDate", "select extract(minute from s.d) from de_stamp s", nullptr,
     "ORA-30076: invalid extract field for extract source"},
    {"ExtractSecondOfDateInWhere",
     "select ename from dl_emp where extract(second from hiredate) = 0", nullptr,
     "ORA-30076: invalid extract field for extract source"},
    {"ExtractZoneOfDate", "select extract(timezone_hour from d) from de_stamp", nullptr,
     "ORA-30076: invalid extract field for extract source"},
    {"ExtractSecondOfSysdate", "select extract(second from sysdate) from dual", nullptr,
     "ORA-30076: invalid extract field for extract source"},
    {"ExtractHourOfToDate",
     "select extract(hour from to_date('2024-01-01 10:00', 'YYYY-MM-DD HH24:MI')) from dual",
     nullptr, "ORA-30076: invalid extract field for extract source"},
    // NUMBER holds magnitudes below 1E126; a larger result is an overflow, not a number.
    {"LargestPowerFits",
     "select case when power(10, 125) < 1e126 then 'fits' end, 1e125 / 1e124 from dual",
     "fits|10", nullptr},
    {"PowerBeyondNumber", "select power(10, 126) from dual", nullptr,
     "ORA-01426: numeric overflow"},
    {"ProductBeyondNumber", "select 1e125 * 1e10 from dual", nullptr,
     "ORA-01426: numeric overflow"},
    {"NegativeColumnProductBeyondNumber", "select ename, -sal * 1e125 from dl_emp", nullptr,
     "ORA-01426: numeric overflow"},
    // A function of a name nothing has is an unknown identifier; the session goes on.
    {"UnknownFunction", "select nosuchfn(1) from dual", nullptr,
     "ORA-00904: \"NOSUCHFN\": invalid identifier"},
    {"UnknownFunctionOfColumns", "select ename, no_such_fn(sal, 'x') from dl_emp", nullptr,
     "ORA-00904: \"NO_SUCH_FN\": invalid identifier"},
    {"UnknownFunctionInWhere", "select count(*) from dl_emp where nosuchfn(sal) > 0", nullptr,
     "ORA-00904: \"NOSUCHFN\": invalid identifier"},
    {"UnknownQuotedFunction", "select \"NoSuchFn\"(1) from dual", nullptr,
     "ORA-00904: \"NoSuchFn\": invalid identifier"},
    {"UnknownFunctionInUpdate", "update de_stamp set id = nosuchfn(id)", nullptr,
     "ORA-00904: \"NOSUCHFN\": invalid identifier"},
    // A function that is there, given arguments it does not take, keeps its own refusal.
    {"CreateTwice",
     "create or replace function de_twice(n number) return number is begin return n * 2; end;",
     nullptr, nullptr},
    {"OwnFunctionRuns", "select de_twice(21) from dual", "42", nullptr},
    {"OwnFunctionOfWrongArguments", "select de_twice(1, 2) from dual", nullptr,
     "ORA-06553: PLS-306: wrong number or types of arguments in call to 'DE_TWICE'"},
    {"RowsKeptAfterUnknownFunctions", "select id, extract(day from d) from de_stamp", "1|5",
     nullptr},
};

// Tables psql makes for the cases above: none; those the cases create are dropped first.
inline const char* const kErrorCodeTablesSql = R"sql(
SET ROLE scott;
DROP TABLE IF EXISTS de_stamp CASCADE;
)sql";

}  // namespace qoci_dialect
