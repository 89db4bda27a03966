#pragma once
// Oracle's meaning of joins, case, CHAR, dates as text, NLS arguments, conversions and error
// numbers, run through both Oracle component sets over the tables of dialect_cases.h and tables
// the cases create through the set (each with the ROWID column the stand-in adds). The server
// runs with the C locale. Each result is the one Oracle documents.
#include "platform/tests/oci_sql/value_rule_cases.h"

namespace qoci_dialect {

inline const DialectCase kSemanticsCases[] = {
    // Tables made through the set: CHAR keeps its blanks, names of any alphabet.
    {"CreateDept",
     "create table ds_dept (deptno number(2) primary key, dname varchar2(14), region char(5))",
     nullptr, nullptr},
    {"CreateEmp",
     "create table ds_emp (empno number(4) primary key, ename varchar2(20), deptno number(2), "
     "sal number(7,2), note varchar2(10), stamp timestamp)",
     nullptr, nullptr},
    {"FillDept",
     "insert into ds_dept select 10, 'ACCOUNTING', 'WEST' from dual union all "
     "select 20, 'RESEARCH', 'EAST' from dual union all select 30, 'SALES', 'NORTH' from dual",
     nullptr, nullptr},
    {"FillEmp",
     "insert into ds_emp (empno, ename, deptno, sal, note) "
     "select 1, 'Иванов', 10, 1000, null from dual union all "
     "select 2, 'ёлкин', 10, 2000, 'x' from dual union all "
     "select 3, 'Жуков', 20, 3000, null from dual union all "
     "select 4, 'Петрова', 40, 1500, null from dual",
     nullptr, nullptr},
    // NATURAL JOIN matches the columns the tables share, never the hidden ROWID.
    {"NaturalJoin",
     "select ename, dname from ds_emp natural join ds_dept order by empno",
     "Иванов|ACCOUNTING\nёлкин|ACCOUNTING\nЖуков|RESEARCH", nullptr},
    {"NaturalJoinAliasesAndOuter",
     "select d.dname, count(e.empno) from ds_dept d natural left outer join ds_emp e "
     "group by d.dname order by d.dname",
     "ACCOUNTING|2\nRESEARCH|1\nSALES|0", nullptr},
    {"NaturalJoinStar",
     "select deptno, dname, ename from (select * from ds_dept natural join ds_emp) "
     "where empno = 3",
     "20|RESEARCH|Жуков", nullptr},
    // Case of every alphabet, whatever the server's locale (names the client's code page lacks
    // are in a table psql made).
    {"CaseOfAnyAlphabet",
     "select upper(ename), lower(upper(ename)), initcap('иван петров-водкин'), nls_upper('ёж'), "
     "nls_lower('ЁЖ', 'NLS_SORT = RUSSIAN') from ds_emp where empno = 2",
     "ЁЛКИН|ёлкин|Иван Петров-Водкин|ЁЖ|ёж", nullptr},
    {"CaseOfGreekAndAccented",
     "select id from ds_names where upper(name) = upper_name and lower(name) = lower_name "
     "and initcap(name) = initcap_name and nls_upper(lower_name) = upper_name order by id",
     "1\n2\n3\n4", nullptr},
    {"UpperLikeUpper",
     "select ename from ds_emp where upper(ename) like upper('иван') || '%' "
     "or upper(ename) = 'ЖУКОВ' order by empno",
     "Иванов\nЖуков", nullptr},
    // CHAR(n) is blank-padded to n, also as text.
    {"CharKeepsItsBlanks",
     "select length(region), region || '#', lengthb(region), substr(region, 4), "
     "cast('a' as char(3)) || '|' from ds_dept where deptno = 10",
     "5|WEST #|5|T |a  |", nullptr},
    {"CharComparesBlankPadded", "select dname from ds_dept where region = 'WEST'", "ACCOUNTING",
     nullptr},
    // STDDEV and VARIANCE of one row are 0; of more rows the sample's.
    {"StddevOfOneRow",
     "select stddev(sal), variance(sal) from ds_emp where empno = 1", "0|0", nullptr},
    {"StddevOfRows",
     "select to_char(round(stddev(sal), 4)), variance(sal), deptno from ds_emp "
     "where deptno is not null group by deptno order by deptno",
     "707.1068|500000|10\n0|0|20\n0|0|40", nullptr},
    // MEDIAN: the middle value or the mean of the two middle ones.
    {"Median",
     "select deptno, to_char(median(sal)) from dl_emp where deptno is not null group by deptno "
     "order by deptno",
     "10|3725\n20|2987.5\n30|1600", nullptr},
    // TO_TIMESTAMP with a bare FF keeps the fraction.
    {"TimestampFraction",
     "select to_char(to_timestamp('2024-03-01 10:11:12.345', 'YYYY-MM-DD HH24:MI:SS.FF'), "
     "'HH24:MI:SS.FF3') from dual",
     "10:11:12.345", nullptr},
    // A date as text without a format follows NLS_DATE_FORMAT, DD-MON-RR by default.
    {"DateAsTextByDefaultFormat",
     "select to_char(hiredate), 'x' || hiredate, cast(hiredate as varchar2(20)) from dl_emp "
     "where empno = 7839",
     "17-NOV-81|x17-NOV-81|17-NOV-81", nullptr},
    // X writes hexadecimal (a leading blank without 0 or FM), C the ISO currency.
    {"HexAndIsoCurrencyFormats",
     "select to_char(255, 'XXXX'), to_char(255, 'FMxx'), to_char(10, '0XXX'), "
     "to_char(1234.5, 'FMC9,999.99'), to_char(1234.5, 'FM9.99EEEE') from dual",
     "   FF|ff|000A|USD1,234.5|1.23E+03", nullptr},
    // GROUP BY 1 groups by the constant 1: one group of all rows.
    {"GroupByConstant", "select count(*) from dl_emp group by 1", "10", nullptr},
    {"GroupByConstantAndColumn",
     "select deptno, count(*) from dl_emp where deptno in (10, 30) group by 1, deptno "
     "order by 1",
     "10|2\n30|3", nullptr},
    // Oracle's implicit conversions between text and numbers.
    {"ImplicitConversions",
     "select nvl(note, 0), nvl(note, -1.5), '5' * '4', 10 || 20 + 1, '7' + 1 from ds_emp "
     "where empno = 1",
     "0|-1.5|20|1021|8", nullptr},
    {"TextFunctionsOfNumbers",
     "select length(12345), substr(123456, 2, 3), substr(sal, 1, 2), instr(1010, 1, 2), "
     "instr(ename, 1) from dl_emp where empno = 7839",
     "5|234|50|3|0", nullptr},
    {"ConversionsOfDatesAndTexts",
     "select to_char(hiredate + '1', 'DD'), concat(1, 2), concat(hiredate, '!'), "
     "sum(to_char(sal)), avg(to_char(empno)) from dl_emp where empno in (7839, 7369) "
     "group by hiredate order by hiredate desc",
     "18|12|17-NOV-81!|5000|7839\n18|12|17-DEC-80!|800|7369", nullptr},
    {"SumOfWords", "select sum(job) from dl_emp", nullptr, "ORA-01722"},
    {"DatePlusDate", "select sysdate + sysdate from dual", nullptr,
     "ORA-00975: date + date not allowed"},
    {"ImplicitConversionFails", "select '5x' * '4' from dual", nullptr, "ORA-01722"},
    // A difference of TIMESTAMPs is an interval: its fields, and comparisons with intervals.
    {"TimestampDifference",
     "select extract(day from (timestamp '2024-03-02 12:30:00' - timestamp '2024-03-01 00:00:00')), "
     "extract(hour from (timestamp '2024-03-02 12:30:00' - timestamp '2024-03-01 00:00:00')), "
     "extract(minute from (timestamp '2024-03-02 12:30:00' - timestamp '2024-03-01 00:00:00')), "
     "extract(year from hiredate) from dl_emp where empno = 7839 and "
     "timestamp '2024-03-02 12:30:00' - timestamp '2024-03-01 00:00:00' > interval '1' day and "
     "timestamp '2024-03-02 12:30:00' - timestamp '2024-03-01 00:00:00' < interval '2' day",
     "1|12|30|1981", nullptr},
    // TIMESTAMP columns made through the set: a difference in which a TIMESTAMP takes part is
    // an INTERVAL DAY TO SECOND, DATE - DATE stays days; an interval added keeps a TIMESTAMP.
    {"CreateOrders",
     "create table ds_ord (id number(4), placed date, shipped timestamp, paid timestamp(3), "
     "pic blob)",
     nullptr, nullptr},
    {"FillOrders",
     "insert into ds_ord (id, placed, shipped, paid, pic) values (1, date '2024-03-01', "
     "timestamp '2024-03-02 12:30:00', to_timestamp('2024-03-01 08:00:00.5', "
     "'YYYY-MM-DD HH24:MI:SS.FF'), hextoraw('0102030405'))",
     nullptr, nullptr},
    {"TimestampDifferenceIsInterval",
     "select timestamp '2024-03-02 12:30:00' - timestamp '2024-03-01 00:00:00', shipped - paid, "
     "shipped - placed, placed - date '2024-02-01', placed - placed from ds_ord",
     "+000000001 12:30:00.000000|+000000001 04:29:59.500000|+000000001 12:30:00.000000|29|0",
     nullptr},
    {"TimestampIntervalArithmetic",
     "select extract(day from shipped - paid), extract(hour from (shipped - paid)), "
     "to_char(paid + (shipped - paid), 'YYYY-MM-DD HH24:MI'), "
     "to_char(shipped + interval '90' minute, 'HH24:MI'), to_char(shipped + 1, 'DD HH24:MI') "
     "from ds_ord where shipped - paid > interval '1' day and shipped - paid < interval '36' hour "
     "and systimestamp - shipped > interval '1' day",
     "1|4|2024-03-02 12:30|14:00|03 12:30", nullptr},
    {"TimestampAggregatesKeepTheirType",
     "select max(shipped) - min(paid), max(placed) - min(placed) from ds_ord",
     "+000000001 04:29:59.500000|0", nullptr},
    {"IntervalsAsOracleWritesThem",
     "select interval '36' hour, interval '1-2' year to month, numtodsinterval(-1.5, 'DAY'), "
     "extract(day from interval '36' hour) from dual",
     "+01 12:00:00.000000|+01-02|-000000001 12:00:00.000000000|1", nullptr},
    {"IntervalsAsText",
     "select to_char(timestamp '2024-03-02 12:30:00' - date '2024-03-02'), "
     "'d=' || (timestamp '2024-03-01 00:00:00' - timestamp '2024-03-02 12:30:00.25'), "
     "to_char(interval '1-2' year to month) from dual",
     "+000000000 12:30:00.000000|d=-000000001 12:30:00.250000|+01-02", nullptr},
    // A TIMESTAMP where a date goes: compared with dates, truncated, cast, set from an interval.
    {"UpdateTimestamp", "update ds_ord set paid = shipped + interval '1' hour where id = 1", nullptr,
     nullptr},
    {"TimestampInDateRoles",
     "select to_char(trunc(shipped), 'YYYY-MM-DD HH24:MI'), to_char(cast(shipped as date), 'HH24:MI'), "
     "to_char(paid, 'HH24:MI'), to_char(add_months(shipped, 1) - 1, 'MM-DD'), "
     "coalesce(paid, shipped) - shipped from ds_ord "
     "where shipped between date '2024-03-02' and date '2024-03-03' and shipped > placed",
     "2024-03-02 00:00|12:30|13:30|04-01|+000000000 01:00:00.000000", nullptr},
    // A date joined with a number: both as text, the date by NLS_DATE_FORMAT.
    {"DateJoinedWithNumber",
     "select hiredate || 1, 1 || hiredate, hiredate || ' ' || sal, hiredate || ename from dl_emp "
     "where empno = 7839",
     "17-NOV-811|117-NOV-81|17-NOV-81 5000|17-NOV-81KING", nullptr},
    // DBMS_LOB over a BLOB counts bytes, gives RAW and finds RAW.
    {"DbmsLobOfBlob",
     "select dbms_lob.getlength(pic), rawtohex(dbms_lob.substr(pic, 2, 2)), "
     "dbms_lob.instr(pic, hextoraw('0304')), dbms_lob.instr(pic, hextoraw('09')), "
     "rawtohex(dbms_lob.substr(pic)) from ds_ord",
     "5|0203|3|0|0102030405", nullptr},
    // Recursive subquery factoring, with a SEARCH clause.
    {"RecursiveWith",
     "with n (x) as (select 1 from dual union all select x + 1 from n where x < 3) "
     "select x from n",
     "1\n2\n3", nullptr},
    {"RecursiveWithHierarchy",
     "with t (empno, ename, lvl) as (select empno, ename, 1 from dl_emp where empno = 7566 "
     "union all select e.empno, e.ename, t.lvl + 1 from dl_emp e join t on e.mgr = t.empno) "
     "search depth first by ename set ord select ename, lvl from t order by ord",
     "JONES|1\nFORD|2\nSMITH|3\nSCOTT|2", nullptr},
    {"RecursiveWithPathOfText",
     "with t (empno, ename, path) as (select empno, ename, cast(ename as varchar2(100)) "
     "from dl_emp where empno = 7839 union all select e.empno, e.ename, t.path || '/' || e.ename "
     "from dl_emp e, t where e.mgr = t.empno) select path from t where ename = 'SMITH'",
     "KING/JONES/FORD/SMITH", nullptr},
    // CONNECT BY over a join: the tables joined first, the tree over the joined rows.
    {"ConnectByOverJoin",
     "select level, e.ename, d.dname, prior d.loc, sys_connect_by_path(e.ename, '/') "
     "from dl_emp e join dl_dept d on d.deptno = e.deptno start with e.mgr is null "
     "connect by prior e.empno = e.mgr order siblings by e.ename",
     "1|KING|ACCOUNTING||/KING\n2|BLAKE|SALES|NEW YORK|/KING/BLAKE\n"
     "3|ALLEN|SALES|CHICAGO|/KING/BLAKE/ALLEN\n3|JAMES|SALES|CHICAGO|/KING/BLAKE/JAMES\n"
     "2|CLARK|ACCOUNTING|NEW YORK|/KING/CLARK\n2|JONES|RESEARCH|NEW YORK|/KING/JONES\n"
     "3|FORD|RESEARCH|DALLAS|/KING/JONES/FORD\n4|SMITH|RESEARCH|DALLAS|/KING/JONES/FORD/SMITH\n"
     "3|SCOTT|RESEARCH|DALLAS|/KING/JONES/SCOTT",
     nullptr},
    {"ConnectByOverJoinWhere",
     "select e.ename from dl_emp e join dl_dept d using (deptno) where d.loc = 'DALLAS' "
     "start with e.ename = 'JONES' connect by prior e.empno = e.mgr order by e.ename",
     "FORD\nJONES\nSCOTT\nSMITH", nullptr},
    // CROSS APPLY and OUTER APPLY.
    {"CrossApply",
     "select d.dname, e.ename from dl_dept d cross apply (select ename from dl_emp e "
     "where e.deptno = d.deptno order by sal desc, ename fetch first 1 rows only) e "
     "order by d.dname",
     "ACCOUNTING|KING\nRESEARCH|FORD\nSALES|BLAKE", nullptr},
    {"OuterApply",
     "select d.dname, x.n from dl_dept d outer apply (select count(*) n from dl_emp e "
     "where e.deptno = d.deptno having count(*) > 2) x order by d.dname",
     "ACCOUNTING|\nOPERATIONS|\nRESEARCH|4\nSALES|3", nullptr},
    // Comparisons with ANY and ALL of a list.
    {"AnyAndAllOfList",
     "select ename from dl_emp where (deptno = any (10, 30) and job = 'MANAGER') "
     "or sal > all (2900, 2950) order by ename",
     "BLAKE\nCLARK\nFORD\nJONES\nKING\nSCOTT", nullptr},
    // FIRST_VALUE, LAST_VALUE and LAG … IGNORE NULLS.
    {"IgnoreNulls",
     "select ename, to_char(last_value(comm_pct ignore nulls) over (order by empno)), "
     "to_char(lag(comm_pct) ignore nulls over (order by empno)), "
     "to_char(first_value(comm_pct) ignore nulls over (order by empno desc)) "
     "from dl_emp where deptno = 30 order by empno",
     "ALLEN|.3||.3\nBLAKE|.3|.3|\nJAMES|.3|.3|", nullptr},
    {"IgnoreNullsOfMoreRows",
     "select ename, lag(v, 2) ignore nulls over (order by empno), "
     "lead(v, 2, 0) ignore nulls over (order by empno) from (select empno, ename, "
     "case when sal > 1000 then sal end v from dl_emp where deptno in (20, 30)) order by empno",
     "SMITH||2975\nALLEN||2850\nJONES||3000\nBLAKE|1600|3000\nSCOTT|2975|0\nJAMES|2850|0\n"
     "FORD|2850|0",
     nullptr},
    // FETCH FIRST n PERCENT: of the query's rows, rounded up.
    {"FetchPercent",
     "select ename from dl_emp where deptno is not null order by sal desc, ename "
     "fetch first 25 percent rows only",
     "KING\nFORD\nSCOTT", nullptr},
    // RANGE with a number of days before a date.
    {"RangeOfDays",
     "select ename, count(*) over (order by hiredate range between 31 preceding and current row) "
     "from dl_emp where deptno = 30 order by hiredate",
     "ALLEN|1\nBLAKE|1\nJAMES|1", nullptr},
    {"RangeOfDaysCounted",
     "select ename, count(*) over (order by hiredate range 40 preceding) "
     "from dl_emp where empno in (7698, 7782, 7566) order by hiredate",
     "JONES|1\nBLAKE|2\nCLARK|2", nullptr},
    // INSERT ALL: every INTO for every row of the query.
    {"CreateLog", "create table ds_log (id number, txt varchar2(20))", nullptr, nullptr},
    {"InsertAll",
     "insert all into ds_log (id, txt) values (empno, ename) into ds_log values (empno + 1000, 'x') "
     "select empno, ename from dl_emp where deptno = 10",
     nullptr, nullptr},
    {"InsertAllRows", "select id, txt from ds_log order by id",
     "7782|CLARK\n7839|KING\n8782|x\n8839|x", nullptr},
    {"InsertFirst",
     "insert first when sal > 2500 then into ds_log (id, txt) values (empno, 'high') "
     "when sal > 1000 then into ds_log (id, txt) values (empno, 'mid') "
     "else into ds_log (id, txt) values (empno, 'low') select empno, sal from dl_emp where deptno = 30",
     nullptr, nullptr},
    {"InsertFirstRows", "select id, txt from ds_log where id < 7782 or id = 7900 order by id",
     "7499|mid\n7698|high\n7900|low", nullptr},
    // The hidden ROWID makes no row distinct: DISTINCT * and UNION of * see the columns only.
    {"DuplicateRow", "insert into ds_log (id, txt) select id, txt from ds_log where id = 7782",
     nullptr, nullptr},
    {"DistinctStar",
     "select count(*) from (select distinct * from ds_log where id = 7782)", "1", nullptr},
    {"UnionOfStars",
     "select * from ds_log where id = 7782 union select * from ds_log l where l.id = 7782",
     "7782|CLARK", nullptr},
    // The LOB functions of DBMS_LOB, BITAND, LENGTHB.
    {"LobText", "insert into dl_doc (id, note) values (10, 'Hello, world')", nullptr, nullptr},
    {"DbmsLob",
     "select dbms_lob.getlength(note), dbms_lob.substr(note, 5, 1), dbms_lob.substr(note, 5, 8), "
     "dbms_lob.instr(note, 'o', 1, 2) from dl_doc where id = 10",
     "12|Hello|world|9", nullptr},
    {"BitandAndLengthb", "select bitand(12, 10), bitand(5, 3), lengthb('Жук'), length('Жук') from dual",
     "8|1|6|3", nullptr},
    // The NLS argument: Russian names of months and days, other separators.
    {"RussianMonthNames",
     "select to_char(date '2024-03-05', 'DD Month YYYY', 'NLS_DATE_LANGUAGE = RUSSIAN'), "
     "to_char(date '2024-03-05', 'fmDD Month YYYY', 'nls_date_language=russian'), "
     "to_char(date '2024-03-05', 'DY MON', 'NLS_DATE_LANGUAGE = RUSSIAN'), "
     "to_char(to_date('5 март 2024', 'DD Month YYYY', 'NLS_DATE_LANGUAGE = RUSSIAN'), "
     "'YYYY-MM-DD') from dual",
     "05 Март     2024|5 Март 2024|ВТ МАР|2024-03-05", nullptr},
    {"OtherDateLanguages",
     "select to_char(date '2024-10-01', 'Day DD. Month YYYY', 'NLS_DATE_LANGUAGE = GERMAN'), "
     "to_char(date '2024-03-05', 'fmDay DD Month, DY MON', 'NLS_DATE_LANGUAGE = FRENCH'), "
     "to_char(date '2024-03-05', 'fmDay DD \"de\" Month', 'NLS_DATE_LANGUAGE = SPANISH'), "
     "to_char(date '2024-03-07', 'fmDY DD MON', 'NLS_DATE_LANGUAGE = ITALIAN'), "
     "to_char(to_date('5 Oktober 2024', 'DD Month YYYY', 'NLS_DATE_LANGUAGE = GERMAN'), "
     "'YYYY-MM-DD'), to_char(to_date('05-JUIL.-2024', 'DD-MON-YYYY', 'NLS_DATE_LANGUAGE = FRENCH'), "
     "'YYYY-MM-DD') from dual",
     "Dienstag   01. Oktober   2024|Mardi 5 Mars, MAR. MARS|Martes 5 de Marzo|GIO 7 MAR"
     "|2024-10-05|2024-07-05",
     nullptr},
    {"UnknownDateLanguage",
     "select to_char(date '2024-03-05', 'Month', 'NLS_DATE_LANGUAGE = KLINGON') from dual", nullptr,
     "ORA-12705: invalid or unknown NLS parameter value specified"},
    {"UnknownSessionLanguage", "alter session set nls_date_language = klingon", nullptr,
     "ORA-12705"},
    {"NumericCharacters",
     "select to_char(to_number('1.234,5', '9G999D9', 'NLS_NUMERIC_CHARACTERS = '',.''')), "
     "to_char(1234.5, 'FM9G999D00', 'NLS_NUMERIC_CHARACTERS = '', '''), "
     "to_char(1234.5, 'FML9G999D00', 'NLS_CURRENCY = ''руб.'' NLS_NUMERIC_CHARACTERS = '',.''') "
     "from dual",
     "1234.5|1 234,50|руб.1.234,50", nullptr},
    // Oracle's error numbers.
    {"NotSingleGroup", "select ename, count(*) from dl_emp", nullptr,
     "ORA-00937: not a single-group group function"},
    {"NotGroupByExpression", "select ename, count(*) from dl_emp group by deptno", nullptr,
     "ORA-00979: not a GROUP BY expression"},
    {"NotValidMonth", "select to_date('2024-13-01', 'YYYY-MM-DD') from dual", nullptr,
     "ORA-01843: not a valid month"},
    {"NotValidMonthName", "select to_date('01-XYZ-2024', 'DD-MON-YYYY') from dual", nullptr,
     "ORA-01843: not a valid month"},
    {"DayOfMonth", "select to_date('2024-01-32', 'YYYY-MM-DD') from dual", nullptr,
     "ORA-01847: day of month must be between 1 and last day of month"},
    {"MissingExpression", "select ename from dl_emp where", nullptr, "ORA-00936: missing expression"},
    {"MissingExpressionBeforeFrom", "select ename, from dl_emp", nullptr,
     "ORA-00936: missing expression"},
    {"AmbiguousColumn", "select deptno from dl_emp e, dl_dept d where e.deptno = d.deptno",
     nullptr, "ORA-00918: column ambiguously defined"},
    {"OrderByPositionBeyondList", "select ename from dl_emp order by 5", nullptr,
     "ORA-01785: ORDER BY item must be the number of a SELECT-list expression"},
    {"UnionColumnCount", "select empno, ename from dl_emp union select deptno from dl_dept",
     nullptr, "ORA-01789: query block has incorrect number of result columns"},
    {"UnionColumnType", "select ename from dl_emp union select deptno from dl_dept", nullptr,
     "ORA-01790: expression must have same datatype as corresponding expression"},
    {"ValueTooLarge", "insert into ds_emp (empno, note) values (9, 'much too long text')",
     nullptr, "ORA-12899: value too large for column"},
    {"NoDataFound",
     "declare n number; begin select empno into n from dl_emp where empno = 1; end;", nullptr,
     "ORA-01403: no data found"},
    {"TooManyRows", "declare n number; begin select empno into n from dl_emp; end;", nullptr,
     "ORA-01422: exact fetch returns more than requested number of rows"},
    // PIVOT of a query: its other columns grouped, a column per value (and aggregate).
    {"Pivot",
     "select * from (select deptno, job, sal from dl_emp where deptno is not null) "
     "pivot (sum(sal) for job in ('CLERK' as clerk, 'MANAGER' as manager)) order by deptno",
     "10||2450\n20|800|2975\n30|950|2850", nullptr},
    {"PivotNamesOfValueAndAggregate",
     "select job, d10_n, d20_n from (select deptno, job from dl_emp) "
     "pivot (count(*) as n for deptno in (10 as d10, 20 as d20)) where job = 'CLERK'",
     "CLERK|0|1", nullptr},
    // UNPIVOT of a query: a row per listed column that is not NULL.
    {"Unpivot",
     "select ename, kind, to_char(amount) from (select ename, sal, comm_pct from dl_emp "
     "where deptno = 30) unpivot (amount for kind in (sal as 'SAL', comm_pct as 'COMM')) "
     "order by ename, kind",
     "ALLEN|COMM|.3\nALLEN|SAL|1600\nBLAKE|SAL|2850\nJAMES|SAL|950", nullptr},
    // PIVOT and UNPIVOT of a table: its columns, never the ROWID of one made through the set.
    {"PivotOfTable",
     "select * from dl_bonus pivot (sum(amount) for kind in ('Q' as q, 'Y' as y)) order by empno",
     "7566|100|500\n7788|50|", nullptr},
    {"PivotOfTableMadeThroughTheSet",
     "select * from ds_dept d pivot (count(*) for region in ('WEST' as w, 'EAST' as e)) "
     "order by dname",
     "10|ACCOUNTING|1|0\n20|RESEARCH|0|1\n30|SALES|0|0", nullptr},
    {"UnpivotOfTable",
     "select * from dl_dept unpivot (val for col in (dname, loc)) where deptno = 10 order by col",
     "10|DNAME|ACCOUNTING\n10|LOC|NEW YORK", nullptr},
    // Oracle's implicit conversions of numbers and texts, and its number formats.
    // Arithmetic reads a text as a number, also beside a date; a number minus a date, or a date
    // multiplied, is a type mismatch.
    {"DateAndTextArithmetic",
     "select to_char(hiredate - '2', 'YYYY-MM-DD'), "
     "to_char(hiredate + '1.5', 'YYYY-MM-DD HH24:MI'), to_char('2' + hiredate, 'DD') "
     "from dl_emp where empno = 7839",
     "1981-11-15|1981-11-18 12:00|19", nullptr},
    {"TextMinusDate", "select '2' - hiredate from dl_emp where empno = 7839", nullptr,
     "ORA-00932: inconsistent datatypes: expected NUMBER got DATE"},
    {"DateTimesNumber", "select hiredate * 2 from dl_emp where empno = 7839", nullptr,
     "ORA-00932"},
    // GREATEST and LEAST compare in the type of their first argument.
    {"GreatestTakesTheFirstType",
     "select greatest('2', 10), greatest(10, '2'), least('2', 10), least(10, '2'), "
     "to_char(greatest(1, 2.5)), greatest(ename, 'L'), "
     "to_char(greatest(hiredate, '01-JAN-85'), 'YYYY') from dl_emp where empno = 7839",
     "2|10|10|2|2.5|L|1985", nullptr},
    {"GreatestOfNull",
     "select nvl(to_char(greatest(1, null, 3)), 'null'), nvl(least('a', null), 'null') from dual",
     "null|null", nullptr},
    {"GreatestOfNoNumber", "select greatest(10, 'x') from dual", nullptr,
     "ORA-01722: invalid number"},
    // Currencies of the NLS argument and of the session (outside fill mode L is ten places
    // wide); a decimal point the format ends with.
    {"CurrencyFormats",
     "select to_char(1234.5, 'FML9,999.99', 'NLS_CURRENCY = ''EUR '''), "
     "to_char(1234.5, 'FMU9,999.99', 'NLS_DUAL_CURRENCY = ''DM'''), "
     "to_char(1234.5, 'FMC9,999.99', 'NLS_ISO_CURRENCY = RUSSIA'), "
     "to_char(-10000, 'L99G999D99MI'), to_char(123, 'FM9999.'), to_char(123, '9999.') from dual",
     "EUR 1,234.5|DM1,234.5|RUB1,234.5|         $10,000.00-|123.|  123.", nullptr},
    {"SetCurrency", "alter session set nls_currency = 'руб.'", nullptr, nullptr},
    {"SetNumericCharacters", "alter session set nls_numeric_characters = ', '", nullptr, nullptr},
    {"SessionCurrencyAndSeparators",
     "select to_char(1234.5, 'FML9G999D00'), to_number('1 234,5', '9G999D9') * 2 from dual",
     "руб.1 234,50|2469", nullptr},
    {"ResetCurrency", "alter session set nls_currency = '$'", nullptr, nullptr},
    {"ResetNumericCharacters", "alter session set nls_numeric_characters = '.,'", nullptr,
     nullptr},
    // The other elements: B, PR, S at either end, V, RN, TM, and '#' where the number is too wide.
    {"NumberFormatElements",
     "select to_char(0, 'B9999') || '|', to_char(-12, '99PR'), to_char(12, '99PR'), "
     "to_char(12, 'S99') || to_char(-12, '99S'), to_char(12.34, '99V99'), to_char(1994, 'RN'), "
     "to_char(14, 'FMrn'), to_char(0.5, '0.99') || to_char(0.5, '9.99') from dual",
     "     ||<12>| 12 |+1212-| 1234|        MCMXCIV|xiv| 0.50  .50", nullptr},
    {"TextMinimumFormats",
     "select to_char(1234.5, 'TM'), to_char(-0.5, 'TM9'), to_char(1234.5, 'TME'), "
     "to_char(12345, '999'), to_char(4000, 'RN') from dual",
     "1234.5|-.5|1.2345E+03|####|###############", nullptr},
    // A text reads as a number in any of a numeric literal's forms, and in no other.
    {"TextAsNumber",
     "select '1e3' + 0, ' 12 ' + 0, '+5' + 0, to_char('.5' + 0), '5.' * 2, to_char('1E-2' + 0), "
     "to_number('1e3'), to_number(' 7 '), to_number(123) from dual",
     "1000|12|5|.5|10|.01|1000|7|123", nullptr},
    {"TextWithBlankInside", "select '1 2' + 0 from dual", nullptr, "ORA-01722: invalid number"},
    {"TextNotANumber", "select to_number('NaN') from dual", nullptr, "ORA-01722: invalid number"},
    // Texts where a function takes numbers, and numbers where it takes texts.
    {"ArgumentsConverted",
     "select substr('abcdef', '2', '3'), lpad('x', '5', '*'), to_char(round('123.456', '1')), "
     "power(2, '3'), instr('abcabc', 'c', '1', '2'), chr('65'), ascii(5), mod('7', '2'), "
     "to_char(abs('-1.5')), instr(1.5, '.') from dual",
     "bcd|****x|123.5|8|6|A|53|1|1.5|2", nullptr},
    {"TextWiderThanNumberFormat", "select to_number('12', '9') from dual", nullptr,
     "ORA-01722: invalid number"},
    // Text functions take the text of a number or a date; a text compared with a number, and
    // a date with LIKE, convert as Oracle does.
    {"TextFunctionsOfNumbersAndDates",
     "select upper(123), lower(sal), length(hiredate), substr(hiredate, 4, 3), "
     "instr(hiredate, 'NOV'), replace(12345, 3, 'x'), concat('a', 5) from dl_emp "
     "where empno = 7839",
     "123|5000|9|NOV|4|12x45|a5", nullptr},
    {"TextComparedWithNumber",
     "select count(*) from dl_emp where to_char(empno) = 7839 and to_char(sal) > 4000", "1",
     nullptr},
    {"WordComparedWithNumber", "select ename from dl_emp where ename > 5", nullptr, "ORA-01722"},
    {"DateLike", "select count(*) from dl_emp where hiredate like '%-81'", "7", nullptr},
    // DECODE gives the type of its first result, converting only the result it returns; CASE
    // takes no text beside a number.
    {"DecodeResultType",
     "select decode(1, 1, 'a', 2), decode(2, 1, 'a', 2), decode(3, 1, 'a', 2, 'b', 3), "
     "decode(sal, 5000, 1, 'x'), to_char(decode(sal, 1, 1, '2.5')) from dl_emp where empno = 7839",
     "a|2|3|1|2.5", nullptr},
    {"DecodeOfNoNumber", "select decode(sal, 1, 1, 'x') from dl_emp where empno = 7839", nullptr,
     "ORA-01722"},
    {"CaseOfTextAndNumber",
     "select case when sal > 1000 then 'high' else 0 end from dl_emp where empno = 7839", nullptr,
     "ORA-00932: inconsistent datatypes: expected CHAR got NUMBER"},
    // A quotient and an average keep NUMBER's digits.
    {"QuotientDigits",
     "select to_char(1/3), to_char(sal / 3), to_char(avg(sal)) from dl_emp where empno = 7839 "
     "group by sal",
     ".3333333333333333333333333333333333333333|1666.666666666666666666666666666666666667|5000",
     nullptr},
    // Columns of NUMBER(p, s) round to their scale, a negative one too, and refuse what is
    // then too wide.
    {"CreateNumbers", "create table ds_num (a number(5,-2), b number(*,2), e number(3,1))",
     nullptr, nullptr},
    {"FillNumbers", "insert into ds_num values (12345, 1.005, '99.94')", nullptr, nullptr},
    {"NumbersRoundToTheirScale",
     "select a, to_char(b), to_char(e), (select data_scale from user_tab_columns "
     "where table_name = 'DS_NUM' and column_name = 'A') from ds_num",
     "12300|1.01|99.9|-2", nullptr},
    {"NumberTooWideOnceRounded", "insert into ds_num (e) values (99.95)", nullptr,
     "ORA-01438: value larger than specified precision allowed for this column"},
    // ROUND and TRUNC cut places with a fraction to an integer and round halves away from 0.
    {"RoundToPlaces",
     "select to_char(round(123.456, 1.9)), to_char(trunc(123.456, -1.5)), to_char(round(-2.5)), "
     "to_char(round(1.255, 2)), to_char(trunc(-1.9)), to_char(round(1234.5678, -2)) from dual",
     "123.5|120|-3|1.26|-1|1200", nullptr},
    // A value that does not fit a PL/SQL variable.
    {"TextTooLongForVariable", "declare v varchar2(3); begin v := 'abcd'; end;", nullptr,
     "ORA-06502: PL/SQL: numeric or value error: character string buffer too small"},
    {"NumberTooLargeForVariable", "declare n number(2); begin n := 123; end;", nullptr,
     "ORA-06502: PL/SQL: numeric or value error: number precision too large"},
    {"TextIntoNumberVariable", "declare n number; begin n := 'abc'; end;", nullptr,
     "ORA-06502: PL/SQL: numeric or value error: character to number conversion error"},
    {"VariableInitialValueTooLong", "declare v varchar2(2) := 'abc'; begin null; end;", nullptr,
     "ORA-06502: PL/SQL: numeric or value error: character string buffer too small"},
    {"ToNumberInPlsql", "declare n number; begin n := to_number('x'); end;", nullptr,
     "ORA-06502: PL/SQL: numeric or value error: character to number conversion error"},
    // Datetime formats: spelt years and numbers, ordinals, names in the element's case, fill
    // mode; an element Oracle does not know is refused.
    {"SpeltYears",
     "select to_char(date '2026-03-05', 'YEAR'), to_char(hiredate, 'Year'), "
     "to_char(date '2000-06-01', 'year'), to_char(date '2005-06-01', 'YEAR'), "
     "to_char(date '1900-06-01', 'SYEAR'), to_char(date '2010-06-01', 'fmSYEAR') "
     "from dl_emp where empno = 7839",
     "TWENTY TWENTY-SIX|Nineteen Eighty-One|two thousand|TWO THOUSAND FIVE| NINETEEN HUNDRED"
     "|TWENTY TEN",
     nullptr},
    {"SpeltNumbersAndOrdinals",
     "select to_char(date '2026-03-05', 'DDSPTH'), to_char(date '2026-03-21', 'Ddspth'), "
     "to_char(date '2026-03-22', 'ddsp'), to_char(date '2026-03-22', 'DDTH'), "
     "to_char(date '2026-03-12', 'fmDdth Month'), to_char(to_date(1234, 'J'), 'JSP'), "
     "to_char(date '2026-12-01', 'MMSPTH') from dual",
     "FIFTH|Twenty-First|twenty-two|22ND|12th March|ONE THOUSAND TWO HUNDRED THIRTY-FOUR|TWELFTH",
     nullptr},
    {"DateFormatElements",
     "select to_char(date '1998-05-20', 'Day, Month DD, YYYY'), "
     "to_char(date '1998-05-20', 'fmDay, Month DD, YYYY'), to_char(date '1998-05-20', 'Dy dy DY'), "
     "to_char(date '1998-05-20', 'Q WW IW W D DDD J'), to_char(date '1998-05-20', 'DS \"at\" CC'), "
     "to_char(timestamp '1998-05-20 14:07:09.1234', 'HH:MI:SS A.M. SSSSS FF2') from dual",
     "Wednesday, May       20, 1998|Wednesday, May 20, 1998|Wed wed WED|2 20 21 3 4 140 2450954"
     "|05/20/1998 at 20|02:07:09 P.M. 50829 12",
     nullptr},
    {"UnknownDateFormatElement", "select to_char(sysdate, 'YYYY-MM-DD XYZ') from dual", nullptr,
     "ORA-01821: date format not recognized"},
    {"UnknownDateInputElement", "select to_date('2024-01-01', 'YYYY-MM-BB') from dual", nullptr,
     "ORA-01821: date format not recognized"},
    {"DateFormatCodeTwice", "select to_date('2024-01-01 2024', 'YYYY-MM-DD YYYY') from dual",
     nullptr, "ORA-01810: format code appears twice"},
    {"DateFormatYearTwice", "select to_date('2024-01-01 24', 'YYYY-MM-DD YY') from dual", nullptr,
     "ORA-01812: year may only be specified once"},
    {"DateFormatHourAndMeridian",
     "select to_date('2024-01-01 10 AM', 'YYYY-MM-DD HH24 AM') from dual", nullptr,
     "ORA-01818: 'HH24' precludes use of meridian indicator"},
    {"DateFormatNotForInput", "select to_date('2024 1', 'YYYY Q') from dual", nullptr,
     "ORA-01820: format code cannot appear in date input format"},
    // TO_DATE reads as Oracle does: any punctuation, short numbers, names in any case, the
    // defaults of a text that ends early; each field out of range has its own error.
    {"DatesRead",
     "select to_char(to_date('5/3/24', 'DD-MM-RR'), 'YYYY-MM-DD'), "
     "to_char(to_date('20240305', 'YYYYMMDD'), 'YYYY-MM-DD'), "
     "to_char(to_date('January 15, 1989, 11:00 p.m.', 'Month dd, YYYY, HH:MI A.M.'), "
     "'YYYY-MM-DD HH24:MI'), to_char(to_date('2024-03-05T10:11:12', 'YYYY-MM-DD\"T\"HH24:MI:SS'), "
     "'HH24:MI:SS'), to_char(to_date('2024-03', 'YYYY-MM-DD'), 'YYYY-MM-DD'), "
     "to_char(to_date('86399', 'SSSSS'), 'HH24:MI:SS'), "
     "to_char(to_date('10:30', 'HH24:MI'), 'DD HH24:MI'), to_char(to_date(2451545, 'J'), 'YYYY-MM-DD') "
     "from dual",
     "2024-03-05|2024-03-05|1989-01-15 23:00|10:11:12|2024-03-01|23:59:59|01 10:30|2000-01-01",
     nullptr},
    {"DateGivenToToDate",
     "select to_char(to_date(hiredate, 'DD-MON-RR'), 'YYYY-MM-DD'), "
     "to_char(to_date(hiredate + 0.5), 'HH24:MI') from dl_emp where empno = 7839",
     "1981-11-17|00:00", nullptr},
    {"HourOfDay", "select to_date('2024-01-01 25:00', 'YYYY-MM-DD HH24:MI') from dual", nullptr,
     "ORA-01850: hour must be between 0 and 23"},
    {"HourOfHalfDay", "select to_date('2024-01-01 13:00', 'YYYY-MM-DD HH:MI') from dual", nullptr,
     "ORA-01849: hour must be between 1 and 12"},
    {"MinutesOfHour", "select to_date('2024-01-01 10:60', 'YYYY-MM-DD HH24:MI') from dual", nullptr,
     "ORA-01851: minutes must be between 0 and 59"},
    {"SecondsOfMinute", "select to_date('2024-01-01 10:10:60', 'YYYY-MM-DD HH24:MI:SS') from dual",
     nullptr, "ORA-01852: seconds must be between 0 and 59"},
    {"DayOfMonthSpecified", "select to_date('2023-02-29', 'YYYY-MM-DD') from dual", nullptr,
     "ORA-01839: date not valid for month specified"},
    {"YearZero", "select to_date('0000-02-10', 'YYYY-MM-DD') from dual", nullptr,
     "ORA-01841: (full) year must be between -4713 and +9999, and not be 0"},
    {"NumberWhereDigitsGo", "select to_date('2024-03-x5', 'YYYY-MM-DD') from dual", nullptr,
     "ORA-01858: a non-numeric character was found where a numeric was expected"},
    {"TextLeftOver", "select to_date('2024-03-05 10', 'YYYY-MM-DD') from dual", nullptr,
     "ORA-01830: date format picture ends before converting entire input string"},
    {"LiteralOfFormat", "select to_date('2024x03', 'YYYY\"-\"MM') from dual", nullptr,
     "ORA-01861: literal does not match format string"},
    // Intervals of the two kinds are neither added nor compared.
    {"IntervalsOfOneKind",
     "select interval '1' day + interval '2' hour, interval '1' year - interval '1' month, "
     "to_yminterval('01-02'), to_dsinterval('1 02:03:04'), "
     "to_char(date '2024-01-15' + to_yminterval('01-02'), 'YYYY-MM-DD') from dual "
     "where interval '36' hour > interval '1' day",
     "+000000001 02:00:00.000000|+00-11|+01-02|+000000001 02:03:04.000000|2025-03-15", nullptr},
    {"IntervalLeadingPrecision",
     "select interval '100' day(3), interval '123-2' year(3) to month, "
     "to_char(extract(second from interval '4 5:12:10.222' day(1) to second(3))), "
     "interval '2:30' hour to minute from dual",
     "+100 00:00:00.000000|+123-02|10.222|+00 02:30:00.000000", nullptr},
    {"DayPlusMonthInterval", "select interval '1' day + interval '1' month from dual", nullptr,
     "ORA-30081: invalid data type for datetime/interval arithmetic"},
    {"MonthMinusDayInterval",
     "select numtoyminterval(1, 'MONTH') - numtodsinterval(2, 'DAY') from dual", nullptr,
     "ORA-30081: invalid data type for datetime/interval arithmetic"},
    {"DayComparedWithMonthInterval",
     "select 1 from dual where interval '1' day < interval '1' month", nullptr,
     "ORA-00932: inconsistent datatypes: expected INTERVAL DAY TO SECOND got INTERVAL YEAR TO "
     "MONTH"},
    {"TimeFieldOfDate", "select extract(hour from date '2024-03-05') from dual", nullptr,
     "ORA-30076: invalid extract field for extract source"},
    // Time zones: offsets and regions, TIMESTAMP WITH TIME ZONE literals and conversions.
    {"TimeZones",
     "select to_char(sys_extract_utc(to_timestamp_tz('1999-12-01 11:00:00 -8:00', "
     "'YYYY-MM-DD HH:MI:SS TZH:TZM')), 'YYYY-MM-DD HH24:MI'), "
     "to_char(sys_extract_utc(from_tz(timestamp '2000-03-28 08:00:00', '3:00')), 'HH24:MI'), "
     "tz_offset('-08:00'), to_char(sys_extract_utc(timestamp '2000-03-28 11:30:00.00 -08:00'), "
     "'HH24:MI'), to_char(new_time(to_date('11-10-1999 01:23:45', 'MM-DD-YYYY HH24:MI:SS'), "
     "'AST', 'PST'), 'YYYY-MM-DD HH24:MI:SS'), dbtimezone from dual",
     "1999-12-01 19:00|05:00|-08:00|19:30|1999-11-09 21:23:45|+00:00", nullptr},
    {"UnknownTimeZoneRegion", "select tz_offset('Mars/Base') from dual", nullptr,
     "ORA-01882: timezone region not found"},
    {"InvalidIntervalText", "select to_yminterval('1 day') from dual", nullptr,
     "ORA-01867: the interval is invalid"},
    // TIMESTAMP(n) rounds the fraction to n digits, in a column and in a CAST, and FF writes
    // the type's digits.
    {"CreateStamps", "create table ds_stamps (id number, t2 timestamp(2), t0 timestamp(0))",
     nullptr, nullptr},
    {"FillStamps",
     "insert into ds_stamps values (1, timestamp '2024-01-01 10:00:00.556', "
     "to_timestamp('2024-01-01 10:00:00.5', 'YYYY-MM-DD HH24:MI:SS.FF'))",
     nullptr, nullptr},
    {"TimestampPrecision",
     "select to_char(t2, 'HH24:MI:SS.FF'), to_char(t0, 'HH24:MI:SS'), to_char(t2, 'FF4'), "
     "t2 - timestamp '2024-01-01 10:00:00', "
     "to_char(cast(timestamp '2024-01-01 10:00:00.556' as timestamp(1)), 'SS.FF'), "
     "to_char(timestamp '2024-01-01 10:00:00.5', 'SS.FF') from ds_stamps",
     "10:00:00.56|10:00:01|5600|+000000000 00:00:00.560000|00.6|00.500000", nullptr},
    // A TIMESTAMP as text, cast or joined, is written by NLS_TIMESTAMP_FORMAT with its own
    // digits of a fraction, not as a DATE.
    {"TimestampAsText",
     "select cast(shipped as varchar2(40)), 'x' || shipped, paid || '!' from ds_ord",
     "02-MAR-24 12.30.00.000000 PM|x02-MAR-24 12.30.00.000000 PM|02-MAR-24 01.30.00.000 PM!",
     nullptr},
    // Results of CASE and COALESCE are of one type: a text beside a number or a date column is
    // inconsistent, never read as a number; texts alone, or with NULLs, are fine. NVL2 reads
    // its third argument as the second's type: a text that is no number is ORA-01722.
    {"CoalesceOfNumberAndText", "select coalesce(sal, 'none') from dl_emp", nullptr,
     "ORA-00932: inconsistent datatypes: expected NUMBER got CHAR"},
    {"Nvl2OfNumberAndText", "select nvl2(comm_pct, sal, 'none') from dl_emp", nullptr,
     "ORA-01722: invalid number"},
    {"Nvl2OfNumberAndNumberText",
     "select nvl2(comm_pct, sal, '-1') from dl_emp where comm_pct is null and rownum = 1", "-1",
     nullptr},
    {"CaseOfNumberColumnAndText",
     "select case when sal > 2000 then sal else 'low' end from dl_emp", nullptr,
     "ORA-00932: inconsistent datatypes: expected NUMBER got CHAR"},
    {"CaseOfTextAndDateColumn",
     "select case when sal > 2000 then 'high' else hiredate end from dl_emp", nullptr,
     "ORA-00932: inconsistent datatypes: expected CHAR got DATE"},
    {"ResultsOfTexts",
     "select coalesce(note, 'none'), case when sal > 1500 then 'high' else note end, "
     "nvl2(note, 'set', 'unset') from ds_emp where empno = 1",
     "none||unset", nullptr},
    // A value too long for a PL/SQL variable is a value error; for a column, ORA-12899.
    {"SelectIntoShortVariable",
     "declare v varchar2(3); begin select dname into v from ds_dept where deptno = 10; end;",
     nullptr, "ORA-06502: PL/SQL: numeric or value error: character string buffer too small"},
    {"FetchIntoShortVariable",
     "declare cursor c is select dname from ds_dept; v varchar2(3); begin open c; "
     "fetch c into v; close c; end;",
     nullptr, "ORA-06502: PL/SQL: numeric or value error: character string buffer too small"},
    {"InsertTooLongInBlock",
     "begin insert into ds_dept (deptno, dname) values (50, 'AVERYLONGDEPARTMENTNAME'); end;",
     nullptr, "ORA-12899: value too large for column"},
    // GREATEST and LEAST read every later argument, text or number, in the first one's type;
    // a product of quotients keeps NUMBER's forty digits.
    {"GreatestOfMixedLiterals",
     "select greatest('a', 1, 'b'), least('b', 2, 'c'), greatest(1, '2', 3), least(sal, '900', 5000), "
     "greatest(2, '3', 1, '20') from dl_emp where empno = 7839",
     "b|2|3|900|20", nullptr},
    {"ProductOfQuotients", "select to_char((1/3) * (1/3)), to_char(1/3 * 3) from dual",
     ".1111111111111111111111111111111111111111|.9999999999999999999999999999999999999999",
     nullptr},
    // A DATE has no fraction of a second: FF is not one of its format's elements.
    {"FractionOfDate", "select to_char(sysdate, 'HH24:MI:SS.FF') from dual", nullptr,
     "ORA-01821: date format not recognized"},
    {"FractionOfDateLiteral", "select to_char(date '2024-01-01', 'FF3') from dual", nullptr,
     "ORA-01821: date format not recognized"},
    {"FractionOfTimestampNotDate",
     "select to_char(to_timestamp('2024-01-01 10:00:00.25', 'YYYY-MM-DD HH24:MI:SS.FF'), "
     "'FF2 \"FF\"'), to_char(date '2024-01-01', 'YYYY \"FF\"') from dual",
     "25 FF|2024 FF", nullptr},
    // What the stand-in cannot run is refused by name.
    // A value too long names its column as Oracle shows it, with the value's length and the
    // column's maximum in characters, whichever statement wrote it.
    {"TooLargeInsertNamesColumn",
     "insert into ds_emp (empno, note) values (9, 'much too long text')", nullptr,
     "ORA-12899: value too large for column \"SCOTT\".\"DS_EMP\".\"NOTE\" "
     "(actual: 18, maximum: 10)"},
    {"TooLargeUpdateCountsCharacters",
     "update ds_emp set note = 'длинная заметка' where empno = 1", nullptr,
     "ORA-12899: value too large for column \"SCOTT\".\"DS_EMP\".\"NOTE\" "
     "(actual: 15, maximum: 10)"},
    {"TooLargeChar", "update ds_dept set region = 'SOUTHWEST' where deptno = 10", nullptr,
     "ORA-12899: value too large for column \"SCOTT\".\"DS_DEPT\".\"REGION\" "
     "(actual: 9, maximum: 5)"},
    {"TooLargeMerge",
     "merge into ds_dept d using (select 10 deptno, 'DEPARTMENT OF LONG NAMES' dname from dual) s "
     "on (d.deptno = s.deptno) when matched then update set d.dname = s.dname",
     nullptr,
     "ORA-12899: value too large for column \"SCOTT\".\"DS_DEPT\".\"DNAME\" "
     "(actual: 24, maximum: 14)"},
    {"TooLargeInsertSelect",
     "insert into ds_dept (deptno, dname) select 60, dname || ' AND MORE' from ds_dept "
     "where deptno = 10",
     nullptr,
     "ORA-12899: value too large for column \"SCOTT\".\"DS_DEPT\".\"DNAME\" "
     "(actual: 19, maximum: 14)"},
    // The statements changed nothing, and the tables read are the user's own.
    {"TooLargeLeavesRows",
     "select (select count(*) from ds_emp), (select count(*) from ds_dept), d.dname, e.note "
     "from ds_dept d, ds_emp e where d.deptno = 10 and e.empno = 1",
     "4|3|ACCOUNTING|", nullptr},
    // The session's date format and language, set last: the cases above read the defaults.
    // TO_DATE without an NLS argument reads the names of the session's language.
    {"SetRussianDateLanguage", "alter session set nls_date_language = russian", nullptr, nullptr},
    {"DatesInSessionLanguage",
     "select to_char(to_date('17-НОЯ-81'), 'YYYY-MM-DD'), "
     "to_char(to_date('17-ноя-1981', 'DD-MON-YYYY'), 'YYYY-MM-DD'), "
     "to_char(to_date('17-NOV-1981', 'DD-MON-YYYY', 'NLS_DATE_LANGUAGE = AMERICAN'), "
     "'YYYY-MM-DD'), to_char(hiredate), to_char(hiredate, 'fmMonth') from dl_emp "
     "where empno = 7839",
     "1981-11-17|1981-11-17|1981-11-17|17-НОЯ-81|Ноябрь", nullptr},
    {"SetAmericanDateLanguage", "alter session set nls_date_language = american", nullptr,
     nullptr},
    {"SetDateFormat", "alter session set nls_date_format = 'YYYY-MM-DD HH24:MI'", nullptr, nullptr},
    {"SetDateLanguage", "alter session set nls_date_language = russian", nullptr, nullptr},
    {"DateBySessionFormat",
     "select to_char(hiredate), 'x' || hiredate, to_char(hiredate, 'fmMonth') from dl_emp "
     "where empno = 7839",
     "1981-11-17 00:00|x1981-11-17 00:00|Ноябрь", nullptr},
    {"SetTimestampFormat",
     "alter session set nls_timestamp_format = 'YYYY-MM-DD HH24:MI:SS.FF3'", nullptr, nullptr},
    {"DateAndTimestampBySessionFormats",
     "select to_char(timestamp '2024-03-05 10:11:12.123456'), "
     "to_char(to_timestamp('2024-03-05 10:11:12.5')), 'x' || date '2024-03-05', "
     "to_char(to_date('2024-03-07 08:09')) from dual",
     "2024-03-05 10:11:12.123|2024-03-05 10:11:12.500|x2024-03-05 00:00|2024-03-07 08:09", nullptr},
    {"SetUnknownDateFormat", "alter session set nls_date_format = 'YYYY-MM-DD BB'", nullptr,
     "ORA-01821: date format not recognized"},
    {"ResetTimestampFormat",
     "alter session set nls_timestamp_format = 'DD-MON-RR HH.MI.SSXFF AM'", nullptr, nullptr},
    {"ResetDateFormat", "alter session set nls_date_format = 'DD-MON-RR'", nullptr, nullptr},
    {"ResetDateLanguage", "alter session set nls_date_language = american", nullptr, nullptr},
    {"TimestampByDefaultFormat", "select to_char(timestamp '2024-03-05 14:11:12.5') from dual",
     "05-MAR-24 02.11.12.500000 PM", nullptr},
    // The territory decides the first day of the week: Sunday in AMERICA, Monday in RUSSIA or
    // GERMANY (D, TRUNC and ROUND to the week); IW stays ISO's. It also brings its date format,
    // decimal and group characters and currency; one not known is refused.
    {"SetAmericanTerritory", "alter session set nls_territory = america", nullptr, nullptr},
    {"WeekOfAmerica",
     "select to_char(hiredate, 'D'), to_char(trunc(hiredate, 'DAY'), 'YYYY-MM-DD'), "
     "to_char(round(date '2024-03-07', 'DAY'), 'YYYY-MM-DD'), to_char(date '2024-03-03', 'D'), "
     "to_char(trunc(hiredate, 'IW'), 'YYYY-MM-DD'), to_char(date '2024-03-03', 'IW') "
     "from dl_emp where empno = 7839",
     "3|1981-11-15|2024-03-10|1|1981-11-16|09", nullptr},
    {"SetRussianTerritory", "alter session set nls_territory = russia", nullptr, nullptr},
    {"WeekOfRussia",
     "select to_char(hiredate, 'D'), to_char(trunc(hiredate, 'DAY'), 'YYYY-MM-DD'), "
     "to_char(round(date '2024-03-07', 'DAY'), 'YYYY-MM-DD'), to_char(date '2024-03-03', 'D'), "
     "to_char(trunc(hiredate, 'IW'), 'YYYY-MM-DD'), to_char(date '2024-03-03', 'IW') "
     "from dl_emp where empno = 7839",
     "2|1981-11-16|2024-03-04|7|1981-11-16|09", nullptr},
    {"WhatRussiaBrings",
     "select to_char(hiredate), to_char(1234.5), to_char(1234.5, 'FM9G999D00') from dl_emp "
     "where empno = 7839",
     "17.11.81|1234,5|1 234,50", nullptr},
    {"SetGermanTerritory", "alter session set nls_territory = 'GERMANY'", nullptr, nullptr},
    {"WeekOfGermany",
     "select to_char(date '2024-03-03', 'D'), to_char(trunc(date '2024-03-03', 'D'), 'DD.MM.') "
     "from dual",
     "7|26.02.", nullptr},
    {"WhatGermanyBrings",
     "select to_char(timestamp '2024-03-05 10:11:12.5'), "
     "to_char(to_timestamp('05.03.24 10:11:12,25'), 'HH24:MI:SS FF2'), "
     "to_char(1234.5, 'FML9G999D00') from dual",
     "05.03.24 10:11:12,500000|10:11:12 25|€1.234,50", nullptr},
    {"SetUnknownTerritory", "alter session set nls_territory = atlantis", nullptr,
     "ORA-12705"},
    {"ResetAmericanTerritory", "alter session set nls_territory = america", nullptr, nullptr},
    {"AmericaAgain", "select to_char(date '2024-03-03', 'D'), to_char(1.5) from dual", "1|1.5",
     nullptr},
    // Names of months and days are the language's (the session's language sets its date
    // language): an English one is no month or day to a Russian session, a Russian one none to
    // an American; the NLS argument overrides the session either way.
    {"SetRussianLanguage", "alter session set nls_language = russian", nullptr, nullptr},
    {"EnglishMonthInRussian", "select to_date('17-NOV-1981', 'DD-MON-YYYY') from dual", nullptr,
     "ORA-01843: not a valid month"},
    {"EnglishMonthByDefaultFormatInRussian", "select to_date('17-NOV-81') from dual", nullptr,
     "ORA-01843: not a valid month"},
    {"EnglishDayInRussian",
     "select to_date('Tuesday 17.11.1981', 'Day DD.MM.YYYY') from dual", nullptr,
     "ORA-01846: not a valid day of the week"},
    {"NamesInRussian",
     "select to_char(to_date('вторник 17.11.1981', 'Day DD.MM.YYYY'), 'YYYY-MM-DD'), "
     "to_char(to_date('вт 17 ноября 1981', 'DY DD Month YYYY'), 'YYYY-MM-DD'), "
     "to_char(to_date('Tue 17-Nov-1981', 'Dy DD-Mon-YYYY', 'NLS_DATE_LANGUAGE = AMERICAN'), "
     "'YYYY-MM-DD') from dual",
     "1981-11-17|1981-11-17|1981-11-17", nullptr},
    {"SetAmericanNames", "alter session set nls_date_language = american", nullptr, nullptr},
    {"RussianMonthInAmerican", "select to_date('17-НОЯ-1981', 'DD-MON-YYYY') from dual", nullptr,
     "ORA-01843: not a valid month"},
    {"RussianMonthByArgument",
     "select to_char(to_date('17-НОЯ-1981', 'DD-MON-YYYY', 'NLS_DATE_LANGUAGE = RUSSIAN'), "
     "'YYYY-MM-DD') from dual",
     "1981-11-17", nullptr},
    // The session's decimal character reads and writes numbers where no format is given: TO_NUMBER,
    // arithmetic on text, TO_CHAR, CAST and ||; the NLS argument overrides it.
    {"SetCommaDecimal", "alter session set nls_numeric_characters = ',.'", nullptr, nullptr},
    {"NumbersWithCommaDecimal",
     "select to_char(to_number('1,5') * 2), to_char(2.25), cast(2.25 as varchar2(10)), "
     "3.5 || '', to_char('2,5' * 2), to_char(1234.5, 'FM9G999D00'), "
     "to_char(1234.5, 'FM9G999D00', 'NLS_NUMERIC_CHARACTERS = ''.,'''), "
     "to_char(1234.5, 'TM', 'NLS_NUMERIC_CHARACTERS = ''.,''') from dual",
     "3|2,25|2,25|3,5|5|1.234,50|1,234.50|1234.5", nullptr},
    {"PointIsNoDecimalUnderComma", "select to_number('1.5') from dual", nullptr,
     "ORA-01722: invalid number"},
    {"SetPointDecimal", "alter session set nls_numeric_characters = '.,'", nullptr, nullptr},
    {"NumbersWithPointDecimal",
     "select to_char(to_number('1.5') * 2), to_char(2.25), "
     "to_char(1234.5, 'TM', 'NLS_NUMERIC_CHARACTERS = '',.'''), "
     "to_char(to_number('1,5', '9D9', 'NLS_NUMERIC_CHARACTERS = '',.''') * 2) from dual",
     "3|2.25|1234,5|3", nullptr},
    {"CommaIsNoDecimalUnderPoint", "select to_number('1,5') from dual", nullptr,
     "ORA-01722: invalid number"},
    // Outside fill mode the local and the dual currency take ten places, the symbol at their right.
    {"CurrencyTakesTenPlaces",
     "select '[' || to_char(12, 'L999') || ']', '[' || to_char(-1234.5, 'L9,999.99') || ']', "
     "'[' || to_char(1, 'U9', 'NLS_DUAL_CURRENCY = ''DM''') || ']', "
     "'[' || to_char(12, 'FML999') || ']' from dual",
     "[           $12]|[         -$1,234.50]|[         DM1]|[$12]", nullptr},
    // A DATE variable of a block has no fraction of a second to write.
    {"FractionOfDateVariable",
     "declare d date := date '2024-01-01'; v varchar2(30); begin v := to_char(d, 'SS.FF3'); end;",
     nullptr, "ORA-01821: date format not recognized"},
    {"CreateFractionOfDateParameter",
     "create or replace function ds_fraction(p in date) return varchar2 is begin "
     "return to_char(p, 'FF'); end;",
     nullptr, nullptr},
    {"FractionOfDateParameter", "select ds_fraction(sysdate) from dual", nullptr,
     "ORA-01821: date format not recognized"},
    // A TIMESTAMP keeps its fraction through a CAST, NVL and COALESCE of two precisions.
    {"FractionOfTimestampsKept",
     "select to_char(cast(hiredate as timestamp), 'SS.FF3'), to_char(nvl(shipped, shipped), 'FF2'), "
     "to_char(coalesce(paid, shipped), 'HH24:MI:SS.FF3') from dl_emp, ds_ord where empno = 7839",
     "00.000|00|13:30:00.000", nullptr},
    // A CLOB joins as its text, whichever side of || or CONCAT it stands on, a NULL one as
    // nothing.
    {"CreateLobs", "create table ds_lob (id number(2) primary key, body clob)", nullptr, nullptr},
    {"FillLob", "insert into ds_lob (id, body) values (1, 'Жук и ёж')", nullptr, nullptr},
    {"FillEmptyLob", "insert into ds_lob values (2, empty_clob())", nullptr, nullptr},
    {"FillNullLob", "insert into ds_lob values (3, null)", nullptr, nullptr},
    {"ClobJoinsAsText",
     "select body || '!', '<' || body, concat(body, '#'), concat('#', body), body || body "
     "from ds_lob where id = 1",
     "Жук и ёж!|<Жук и ёж|Жук и ёж#|#Жук и ёж|Жук и ёжЖук и ёж", nullptr},
    {"EmptyAndNullClobJoin",
     "select id, body || 'x', 'x' || body, concat(body, 'y') from ds_lob where id > 1 "
     "order by id",
     "2|x|x|y\n3|x|x|y", nullptr},
    {"ClobsTheQueryMakes",
     "select nvl(length(cast(null as clob)), -1), '<' || cast(null as clob) || '>', "
     "concat(cast(null as clob), 'z') from dual",
     "-1|<>|z", nullptr},
    // Set operators convert nothing: a text against a number is refused as Oracle refuses it.
    {"UnionOfTextAndNumber", "select 'a' from dual union select 1 from dual", nullptr,
     "ORA-01790: expression must have same datatype as corresponding expression"},
    {"IntersectOfNumberAndText",
     "select 1, dname from ds_dept intersect select 'x', dname from ds_dept", nullptr,
     "ORA-01790"},
    {"MinusOfTextAndNumber", "select 'b' x from dual minus select 2.5 from dual", nullptr,
     "ORA-01790"},
    {"NumberSpelledInLiteralStillRefused", "select to_number('a') from dual union select 1 from dual",
     nullptr, "ORA-01722"},
};

// Explicit cursors of a PL/SQL block: declared, opened, fetched until %NOTFOUND and closed; the
// block gives its text through :r.
inline const BlockCase kCursorBlockCases[] = {
    {"ExplicitCursor",
     "declare cursor c is select ename from dl_emp where deptno = 10 order by ename; "
     "v dl_emp.ename%type; begin :r := ''; open c; loop fetch c into v; exit when c%notfound; "
     ":r := :r || v || ';'; end loop; close c; end;",
     "CLARK;KING;"},
    {"ExplicitCursorRecordAndCount",
     "declare cursor c (d number) is select ename, sal from dl_emp where deptno = d order by sal; "
     "e c%rowtype; n number := 0; v varchar2(10); begin open c(30); loop fetch c into e; "
     "exit when c%notfound; n := c%rowcount; v := e.ename; end loop; close c; "
     ":r := n || ' ' || v; end;",
     "3 BLAKE"},
    // The last FETCH, which finds no row, leaves the target as it was; the attributes are the
    // cursor's own, whatever statement ran after its FETCH.
    {"ExplicitCursorKeepsLastValue",
     "declare cursor c is select ename from dl_emp where deptno = 10 order by ename; "
     "v varchar2(20) := 'none'; begin open c; loop fetch c into v; exit when c%notfound; "
     "end loop; :r := v || ' ' || c%rowcount; if c%notfound and not c%found then "
     ":r := :r || ' done'; end if; close c; end;",
     "KING 2 done"},
    {"ExplicitCursorAttributesAreItsOwn",
     "declare cursor c is select sal, ename from dl_emp where empno = 7839; s number; "
     "e varchar2(10); n number := 0; begin open c; fetch c into s, e; fetch c into s, e; "
     "update dl_emp set sal = sal where empno = 7839; if c%notfound then n := 1; end if; "
     "close c; :r := e || ' ' || s || ' ' || n; end;",
     "KING 5000 1"},
};

// The tables the cases above create through the set, dropped before they run.
inline const char* const kSemanticsTablesSql = R"sql(
SET ROLE scott;
DROP TABLE IF EXISTS ds_dept, ds_emp, ds_lob, ds_log, ds_names, ds_ord, ds_stamps CASCADE;
DROP TABLE IF EXISTS ds_num;
CREATE TABLE ds_names (id integer, name varchar(20), upper_name varchar(20),
  lower_name varchar(20), initcap_name varchar(20));
INSERT INTO ds_names VALUES (1, 'josé', 'JOSÉ', 'josé', 'José'),
  (2, 'σοφία', 'ΣΟΦΊΑ', 'σοφία', 'Σοφία'), (3, 'ÅSA ÖBERG', 'ÅSA ÖBERG', 'åsa öberg', 'Åsa Öberg'),
  (4, 'ёлкин-палкин', 'ЁЛКИН-ПАЛКИН', 'ёлкин-палкин', 'Ёлкин-Палкин');
)sql";

}  // namespace qoci_dialect
