#pragma once
// The compatibility schema's scripts: each is one or more .sql files of this folder (named in
// CMakeLists.txt), whose text the function of the same name returns; schema_install.cpp runs
// them in their order.
namespace qoci {

// The schema, its stamp and the accounts; made before every other script.
const char* BaseScript();
// PL/SQL's errors by number, collections, packages and what a running block calls.
const char* PlsqlScript();
// The functions of the direct set's probes.
const char* DirectSetScript();
// The object types the DDL declared.
const char* ObjectScript();
// Installed with the rest of the schema, inside the same transaction.
const char* DialectScript();
// Oracle functions PostgreSQL lacks; added to a schema installed without them.
const char* FunctionScript();
// NUMBER division, date differences and SUBSTR as Oracle has them; added to a schema installed
// without them.
const char* ArithmeticScript();
// The dictionary views of constraints and indexes; added to a schema installed without them.
const char* KeysDictionaryScript();
// Oracle's rules for values where PostgreSQL's differ (numbers as text, NULL in the text
// functions, RR years, regular expressions, number formats, Oracle errors in handlers); added
// to a schema installed without them.
const char* ValueRulesScript();
// The user's dictionary views; added to a schema installed without them.
const char* DictionaryScript();
// Added to a schema installed before ALTER TABLE … ADD kept the ROWID column last.
const char* AlterTableScript();
// Case of every alphabet, CHAR blanks, dates as text by the session's format, NLS arguments,
// hexadecimal and ISO currency formats and Oracle's conversions between text and numbers; added
// to a schema installed without them.
const char* NlsScript();
// STDDEV and VARIANCE of one row, MEDIAN, values that ignore NULLs, BITAND, DBMS_LOB and EXTRACT
// of timestamp differences; added to a schema installed without them.
const char* AggregatesScript();
// Oracle's TIMESTAMP as a domain whose differences are intervals, RAW and BLOB functions; added
// to a schema installed without them.
const char* TypesScript();
// Datetime formats read and written by Oracle's elements and errors, and intervals of the two
// kinds kept apart; added to a schema installed without them.
const char* DateFormatsScript();
// SUBSTRB, INSTRB, VSIZE, DUMP, NANVL, DBMS_LOB.COMPARE, SQLERRM of a number, LN and LOG naming
// their argument out of range, Oracle's UPPER and INITCAP, NLS_SORT in NLS_UPPER, NLS_LOWER and
// NLS_INITCAP, CHAR blanks in more text functions and ASCII of UTF-8; added to a schema
// installed without them.
const char* ByteFunctionsScript();
const char* ZonesScript();
// POWER and EXP within NUMBER's range, LENGTHC, LNNVL, STATS_MODE, UID, SYS_CONTEXT, SYS_GUID,
// ORA_HASH and DUMP of dates; added to a schema installed without them.
const char* BuiltinsScript();
// NCHR, BIN_TO_NUM, NLSSORT, TO_BINARY_DOUBLE, MOD of floats, ACOS and ASIN out of range and
// VALIDATE_CONVERSION; added to a schema installed without them.
const char* CheckedConversionScript();
// NLS_SESSION_PARAMETERS and NLS_DATABASE_PARAMETERS, the checks of ALTER SESSION's NLS
// settings, and formats of DATE literals in the session's language; added to a schema
// installed without them.
const char* SessionNlsScript();
// The sort each language brings to the session; added to a schema installed without it.
const char* ConversionScript();
// Intervals written with their precisions, ROWID and UROWID columns, CHARTOROWID and
// ROWIDTOCHAR; added to a schema installed without them.
const char* TimesScript();
// A column compared with a bind by the bind's type, and the language of the client's NLS_LANG
// at logon; added to a schema installed without them.
const char* BindConversionScript();
// Every session's search path: the compatibility schema before pg_catalog.
const char* SearchPath();

}  // namespace qoci
