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
     "+000000001 12:00:00.000000|+01-02|-000000001 12:00:00.000000|1", nullptr},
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
    // What the stand-in cannot run is refused by name.
    // The session's date format and language, set last: the cases above read the defaults.
    {"SetDateFormat", "alter session set nls_date_format = 'YYYY-MM-DD HH24:MI'", nullptr, nullptr},
    {"SetDateLanguage", "alter session set nls_date_language = russian", nullptr, nullptr},
    {"DateBySessionFormat",
     "select to_char(hiredate), 'x' || hiredate, to_char(hiredate, 'fmMonth') from dl_emp "
     "where empno = 7839",
     "1981-11-17 00:00|x1981-11-17 00:00|Ноябрь", nullptr},
    {"ResetDateFormat", "alter session set nls_date_format = 'DD-MON-RR'", nullptr, nullptr},
    {"ResetDateLanguage", "alter session set nls_date_language = american", nullptr, nullptr},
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
DROP TABLE IF EXISTS ds_dept, ds_emp, ds_log, ds_names, ds_ord CASCADE;
CREATE TABLE ds_names (id integer, name varchar(20), upper_name varchar(20),
  lower_name varchar(20), initcap_name varchar(20));
INSERT INTO ds_names VALUES (1, 'josé', 'JOSÉ', 'josé', 'José'),
  (2, 'σοφία', 'ΣΟΦΊΑ', 'σοφία', 'Σοφία'), (3, 'ÅSA ÖBERG', 'ÅSA ÖBERG', 'åsa öberg', 'Åsa Öberg'),
  (4, 'ёлкин-палкин', 'ЁЛКИН-ПАЛКИН', 'ёлкин-палкин', 'Ёлкин-Палкин');
)sql";

}  // namespace qoci_dialect
