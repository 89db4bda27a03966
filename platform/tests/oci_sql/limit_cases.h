#pragma once
// Dates with fractions of a second, currencies at a format's end and the limits Oracle puts on
// values, run through both Oracle component sets. Each result is the one Oracle documents.
#include "platform/tests/oci_sql/dialect_cases.h"

namespace qoci_dialect {

inline const DialectCase kLimitCases[] = {
    // LAST_DAY keeps the month of a time just before midnight; NEXT_DAY rounds the fraction as
    // a timestamp's CAST to DATE does before it counts the days.
    {"LastDayOfLateTimestamp",
     "select to_char(last_day(timestamp '2024-01-15 23:59:59.999'), 'YYYY-MM-DD HH24:MI:SS') "
     "from dual",
     "2024-01-31 23:59:59", nullptr},
    {"LastDayOfMonthsLastSecond",
     "select to_char(last_day(timestamp '2024-02-29 23:59:59.999'), 'YYYY-MM-DD') from dual",
     "2024-02-29", nullptr},
    {"NextDayRoundsTheFraction",
     "select to_char(next_day(timestamp '2024-01-15 23:59:59.999', 'MONDAY'), "
     "'YYYY-MM-DD HH24:MI:SS'), "
     "to_char(cast(timestamp '2024-01-15 23:59:59.999' as date), 'YYYY-MM-DD HH24:MI:SS') "
     "from dual",
     "2024-01-22 00:00:00|2024-01-16 00:00:00", nullptr},
    // A currency element the format ends with is written after the number.
    {"IsoCurrencyAtTheEnd", "select to_char(1234.5, 'FM9G999D00C') from dual", "1,234.50USD",
     nullptr},
    {"LocalCurrencyAtTheEnd", "select to_char(1234.5, 'FM9G999D00L') from dual", "1,234.50$",
     nullptr},
    {"DualCurrencyAtTheEnd", "select to_char(-7, 'FM990U') from dual", "-7$", nullptr},
    {"CurrencyInFrontStays", "select to_char(1234.5, 'FML9G999D00') from dual", "$1,234.50",
     nullptr},
    // SYS_CONNECT_BY_PATH refuses a value holding its separator.
    {"PathWithoutTheSeparator",
     "select sys_connect_by_path('a-b', '/') from dual connect by level <= 2 order by 1",
     "/a-b\n/a-b/a-b", nullptr},
    {"PathValueHoldsTheSeparator",
     "select sys_connect_by_path('a/b', '/') from dual connect by level <= 2", nullptr,
     "ORA-30004"},
};

}  // namespace qoci_dialect
