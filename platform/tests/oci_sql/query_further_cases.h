#pragma once
// Further variants of the query constructs of Oracle's SQL reference over the EMP/DEPT-like
// tables of dialect_cases.h and value_rule_cases.h: changes through a view of a join or an
// inline view of one, which reach the table whose rows the join keeps one for one; ROWNUM over a
// grouped join of USING or NATURAL JOIN; then NATURAL JOIN, CHAR padding, intervals, PIVOT and
// UNPIVOT, recursive WITH, multi-table INSERT, MERGE, APPLY, quantified comparisons, windows,
// row limits, hierarchies, grouping, analytic functions, factored subqueries, correlated
// changes, set operators and outer joins. Each result is the one Oracle gives; the DML runs
// over tables made through the set.
#include "platform/tests/oci_sql/dialect_cases.h"

namespace qoci_dialect {

inline const DialectCase kQueryFurtherCases[] = {
    // A view of a join passes a change to its key-preserved table: dj_emp, whose department
    // joins by its key.
    {"MakeJoinedDept",
     "create table dj_dept (deptno number(2) primary key, dname varchar2(14), loc varchar2(13))",
     nullptr, nullptr},
    {"FillJoinedDept", "insert into dj_dept select deptno, dname, loc from dl_dept", nullptr,
     nullptr},
    {"MakeJoinedEmp",
     "create table dj_emp (empno number(4) primary key, ename varchar2(10), sal number(7,2), "
     "deptno number(2) references dj_dept)",
     nullptr, nullptr},
    {"FillJoinedEmp",
     "insert into dj_emp select empno, ename, sal, deptno from dl_emp where deptno is not null",
     nullptr, nullptr},
    {"MakeJoinView",
     "create view dj_ev as select e.empno, e.ename, e.sal, d.dname from dj_emp e join dj_dept d "
     "on e.deptno = d.deptno",
     nullptr, nullptr},
    {"UpdateThroughJoinView", "update dj_ev set sal = sal + 100 where dname = 'ACCOUNTING'",
     nullptr, nullptr},
    {"UpdatedThroughJoinView", "select sum(sal) from dj_emp where deptno = 10", "7650", nullptr},
    {"UpdateThroughJoinViewByAlias",
     "update dj_ev v set v.sal = v.sal - 100 where v.ename in (select ename from dj_ev "
     "where dname = 'ACCOUNTING')",
     nullptr, nullptr},
    {"UpdatedThroughJoinViewByAlias",
     "select listagg(ename || '=' || sal, ',') within group (order by ename) from dj_ev "
     "where dname = 'ACCOUNTING'",
     "CLARK=2450,KING=5000", nullptr},
    {"DeleteThroughJoinView", "delete from dj_ev where dname = 'SALES' and sal < 1000", nullptr,
     nullptr},
    {"DeletedThroughJoinView",
     "select count(*), count(case when empno = 7900 then 1 end) from dj_emp", "8|0", nullptr},
    {"InsertThroughJoinView", "insert into dj_ev (empno, ename, sal) values (8000, 'NEW', 1000)",
     nullptr, nullptr},
    {"InsertedThroughJoinView",
     "select (select count(*) from dj_ev where empno = 8000), ename, deptno from dj_emp "
     "where empno = 8000",
     "0|NEW|", nullptr},
    {"UpdateOfDeptThroughJoinView", "update dj_ev set dname = 'X' where empno = 7839", nullptr,
     "ORA-01779: cannot modify a column which maps to a non key-preserved table"},
    {"UpdateOfInlineJoinView",
     "update (select e.sal, d.loc from dj_emp e join dj_dept d on e.deptno = d.deptno) "
     "set sal = sal * 2 where loc = 'DALLAS'",
     nullptr, nullptr},
    {"UpdatedThroughInlineJoinView", "select sum(sal) from dj_emp where deptno = 20", "19550",
     nullptr},
    {"UpdateOfInlineCommaJoinViewByAlias",
     "update (select e.ename, e.sal, d.loc from dj_emp e, dj_dept d where e.deptno = d.deptno) v "
     "set v.sal = 0 where v.loc = 'CHICAGO' and v.ename <> 'BLAKE'",
     nullptr, nullptr},
    {"UpdatedThroughInlineCommaJoinView",
     "select listagg(ename || '=' || sal, ',') within group (order by ename) from dj_emp "
     "where deptno = 30",
     "ALLEN=0,BLAKE=2850", nullptr},
    {"DeleteFromInlineJoinView",
     "delete from (select e.empno, d.dname from dj_emp e join dj_dept d on d.deptno = e.deptno "
     "where d.dname = 'RESEARCH') where empno = 7369",
     nullptr, nullptr},
    {"DeletedFromInlineJoinView", "select count(*) from dj_emp where deptno = 20", "3", nullptr},
    {"UpdateOfDeptThroughInlineJoinView",
     "update (select e.sal, d.dname from dj_emp e join dj_dept d on e.deptno = d.deptno) "
     "set dname = 'X'",
     nullptr, "ORA-01779: cannot modify a column which maps to a non key-preserved table"},
    {"UpdateOfBothThroughInlineJoinView",
     "update (select e.sal, d.dname from dj_emp e join dj_dept d on e.deptno = d.deptno) "
     "set dname = 'X', sal = 1",
     nullptr, "ORA-01776: cannot modify more than one base table through a join view"},
    {"DeleteWithoutKeyPreservedTable",
     "delete from (select e.ename, d.loc from dj_emp e cross join dj_dept d) where loc = 'BOSTON'",
     nullptr, "ORA-01752: cannot delete from view without exactly one key-preserved table"},
    {"JoinViewRowsKept",
     "select count(*), sum(sal) from dj_ev", "7|28250", nullptr},
    // A view of a join USING its column; a value of a subquery given through a view.
    {"MakeJoinUsingView",
     "create view dj_uv as select empno, ename, dname from dj_emp join dj_dept using (deptno)",
     nullptr, nullptr},
    {"UpdateThroughJoinUsingView", "update dj_uv set ename = lower(ename) where dname = 'RESEARCH'",
     nullptr, nullptr},
    {"UpdatedThroughJoinUsingView",
     "select listagg(ename, ',') within group (order by empno) from dj_emp where deptno = 20",
     "jones,scott,ford", nullptr},
    {"UpdateOfSubqueryThroughJoinView",
     "update dj_uv set ename = (select max(ename) from dl_emp) where empno = 7788", nullptr,
     nullptr},
    {"UpdatedOfSubqueryThroughJoinView", "select ename from dj_emp where empno = 7788", "SMITH",
     nullptr},
    // ROWNUM over a grouped join of USING or NATURAL JOIN numbers the joined rows first.
    {"RownumOverGroupedJoinUsing",
     "select deptno, count(*) from dl_emp join dl_dept using (deptno) where rownum <= 20 "
     "group by deptno order by deptno",
     "10|2\n20|4\n30|3", nullptr},
    {"RownumOverGroupedNaturalJoin",
     "select dname, count(*) from dl_emp natural join dl_dept where rownum <= 100 "
     "group by dname order by dname",
     "ACCOUNTING|2\nRESEARCH|4\nSALES|3", nullptr},
    {"RownumOverCountOfJoinUsing",
     "select count(*) from dl_emp e join dl_dept d using (deptno) where rownum <= 5", "5",
     nullptr},
    {"RownumOverGroupedLeftJoinUsing",
     "select deptno, max(e.sal) from dl_emp e left join dl_dept d using (deptno) "
     "where rownum <= 50 group by deptno order by deptno",
     "10|5000\n20|3000\n30|2850\n|", nullptr},
    {"RownumOverDistinctOfNaturalJoin",
     "select count(distinct loc) from dl_emp natural join dl_dept where rownum <= 30", "3",
     nullptr},
    // NATURAL JOIN: the columns both tables name; none is a cross join; three tables.
    {"NaturalJoinFiltered",
     "select dname, ename from dl_dept natural join dl_emp where job = 'ANALYST' order by ename",
     "RESEARCH|FORD\nRESEARCH|SCOTT", nullptr},
    {"NaturalJoinGroupedByItsColumn",
     "select deptno, count(*) from dl_emp natural join dl_dept group by deptno order by deptno",
     "10|2\n20|4\n30|3", nullptr},
    {"NaturalJoinWithoutSharedColumns", "select count(*) from dl_emp natural join dv_salgrade",
     "50", nullptr},
    {"NaturalJoinOtherColumnsQualified",
     "select e.ename from dl_emp e natural join dl_dept d where d.loc = 'NEW YORK' order by 1",
     "CLARK\nKING", nullptr},
    {"NaturalLeftJoinCounted",
     "select loc, count(empno) from dl_dept natural left join dl_emp group by loc order by loc",
     "BOSTON|0\nCHICAGO|3\nDALLAS|4\nNEW YORK|2", nullptr},
    {"NaturalJoinOfThreeTables",
     "select ename, grade from dl_emp natural join dl_dept natural join dl_grade order by ename",
     "FORD|A\nJAMES|C2\nSCOTT|A\nSMITH|C", nullptr},
    // CHAR keeps its blanks; two CHARs and a CHAR against a literal compare padded, a CHAR
    // against a VARCHAR2 column does not.
    {"MakeCharTable", "create table dj_c (c char(6), v varchar2(6))", nullptr, nullptr},
    {"FillCharTable", "insert into dj_c values ('ab', 'ab')", nullptr, nullptr},
    {"CharColumnLengths", "select length(c), length(v), '[' || c || ']' from dj_c",
     "6|2|[ab    ]", nullptr},
    {"CharAgainstVarcharColumnUnpadded",
     "select count(*) from dj_c where c = v", "0", nullptr},
    {"CharAgainstLiteralPadded",
     "select count(*) from dj_c where c = 'ab' and c = 'ab  '", "1", nullptr},
    {"CharTrimmedAgainstVarchar", "select count(*) from dj_c where rtrim(c) = v", "1", nullptr},
    {"CastCharsOfTwoLengthsEqual",
     "select case when cast('ab' as char(3)) = cast('ab' as char(5)) then 'eq' else 'ne' end "
     "from dual",
     "eq", nullptr},
    {"CastCharConcatenated", "select '[' || cast('ab' as char(5)) || ']' from dual", "[ab   ]",
     nullptr},
    // Intervals: their fields, date arithmetic with them, and a month added past its end.
    {"HourOfDayToSecondInterval",
     "select extract(hour from interval '2 03:30:00' day to second), "
     "extract(minute from interval '2 03:30:00' day to second) from dual",
     "3|30", nullptr},
    {"DayAddedAsInterval",
     "select to_char(date '2024-01-31' + interval '1' day, 'YYYY-MM-DD') from dual",
     "2024-02-01", nullptr},
    {"MonthIntervalPastMonthEnd", "select date '2024-01-31' + interval '1' month from dual",
     nullptr, "ORA-01839: date not valid for month specified"},
    {"AddMonthsToMonthEnd",
     "select to_char(add_months(date '2024-01-31', 1), 'YYYY-MM-DD') from dual", "2024-02-29",
     nullptr},
    {"TimestampDifferenceFields",
     "select extract(day from (timestamp '2024-03-05 10:00:00' - timestamp '2024-03-01 08:30:00')), "
     "extract(hour from (timestamp '2024-03-05 10:00:00' - timestamp '2024-03-01 08:30:00')), "
     "extract(minute from (timestamp '2024-03-05 10:00:00' - timestamp '2024-03-01 08:30:00')) "
     "from dual",
     "4|1|30", nullptr},
    {"NumToIntervalFields",
     "select extract(hour from numtodsinterval(90, 'MINUTE')), "
     "extract(minute from numtodsinterval(90, 'MINUTE')), "
     "extract(year from numtoyminterval(14, 'MONTH')), "
     "extract(month from numtoyminterval(14, 'MONTH')) from dual",
     "1|30|1|2", nullptr},
    {"DateFilteredByIntervalBefore",
     "select count(*) from dl_emp where hiredate > date '1981-12-03' - interval '7' day", "4",
     nullptr},
    {"IntervalsCompared",
     "select case when interval '90' minute > interval '1' hour then 'y' else 'n' end from dual",
     "y", nullptr},
    {"HourToMinuteIntervalAdded",
     "select to_char(timestamp '2024-03-05 10:00:00' + interval '1:30' hour to minute, 'HH24:MI') "
     "from dual",
     "11:30", nullptr},
    // PIVOT and UNPIVOT.
    {"PivotSalariesByDepartment",
     "select * from (select deptno, job, sal from dl_emp where deptno is not null) "
     "pivot (sum(sal) for deptno in (10 as d10, 20 as d20, 30 as d30)) order by job",
     "ANALYST||6000|\nCLERK||800|950\nMANAGER|2450|2975|2850\nPRESIDENT|5000||\nSALESMAN|||1600",
     nullptr},
    {"PivotTwoAggregates",
     "select * from (select deptno, sal from dl_emp where deptno in (10, 20)) "
     "pivot (count(*) c, max(sal) m for deptno in (10, 20))",
     "2|5000|4|3000", nullptr},
    {"UnpivotColumnsToRows",
     "select * from (select 1 id, 10 a, 20 b from dual) unpivot (val for col in (a, b)) "
     "order by col",
     "1|A|10\n1|B|20", nullptr},
    {"UnpivotIncludeNulls",
     "select col, val from (select 1 a, cast(null as number) b from dual) "
     "unpivot include nulls (val for col in (a as 'x', b as 'y')) order by col",
     "x|1\ny|", nullptr},
    {"UnpivotExcludesNulls",
     "select col, val from (select 1 a, cast(null as number) b from dual) "
     "unpivot (val for col in (a as 'x', b as 'y')) order by col",
     "x|1", nullptr},
    {"UnpivotColumnPairs",
     "select * from (select 1 a1, 2 a2, 3 b1, 4 b2 from dual) "
     "unpivot ((x, y) for k in ((a1, a2) as 'A', (b1, b2) as 'B')) order by k",
     "A|1|2\nB|3|4", nullptr},
    // Recursive WITH: sums, levels of a tree, SEARCH and CYCLE, dates.
    {"RecursiveSum",
     "with r (n) as (select 1 from dual union all select n + 1 from r where n < 5) "
     "select sum(n) from r",
     "15", nullptr},
    {"RecursiveTreeLevels",
     "with r (empno, ename, lvl) as (select empno, ename, 1 from dl_emp where mgr is null "
     "and deptno is not null union all select e.empno, e.ename, r.lvl + 1 from dl_emp e "
     "join r on e.mgr = r.empno) select lvl, count(*) from r group by lvl order by lvl",
     "1|1\n2|3\n3|4\n4|1", nullptr},
    {"RecursiveSearchDepthFirst",
     "with r (empno, ename) as (select empno, ename from dl_emp where empno = 7566 "
     "union all select e.empno, e.ename from dl_emp e, r where e.mgr = r.empno) "
     "search depth first by ename set ord select ename from r order by ord",
     "JONES\nFORD\nSMITH\nSCOTT", nullptr},
    {"RecursiveSearchBreadthFirst",
     "with r (empno, ename) as (select empno, ename from dl_emp where empno = 7566 "
     "union all select e.empno, e.ename from dl_emp e, r where e.mgr = r.empno) "
     "search breadth first by ename set ord select ename from r order by ord",
     "JONES\nFORD\nSCOTT\nSMITH", nullptr},
    {"RecursiveCycleMarked",
     "with r (id, parent) as (select id, parent from dl_loop where id = 1 union all "
     "select l.id, l.parent from dl_loop l join r on l.parent = r.id) "
     "cycle id set c to 'Y' default 'N' select id, c from r order by c, id",
     "1|N\n2|N\n3|N\n1|Y", nullptr},
    {"RecursivePairs",
     "with f (n, a, b) as (select 1, 0, 1 from dual union all select n + 1, b, a + b from f "
     "where n < 10) select a from f where n = 10",
     "34", nullptr},
    {"RecursiveDates",
     "with d (dt) as (select date '2024-02-27' from dual union all select dt + 1 from d "
     "where dt < date '2024-03-01') select to_char(dt, 'MM-DD') from d order by dt",
     "02-27\n02-28\n02-29\n03-01", nullptr},
    // INSERT ALL and INSERT FIRST.
    {"MakeLowTable", "create table dj_lo (empno number, sal number)", nullptr, nullptr},
    {"MakeHighTable", "create table dj_hi (empno number, sal number)", nullptr, nullptr},
    {"InsertAllConditional",
     "insert all when sal < 2000 then into dj_lo values (empno, sal) "
     "when sal >= 2000 then into dj_hi values (empno, sal) "
     "select empno, sal from dl_emp where sal is not null",
     nullptr, nullptr},
    {"InsertAllConditionalDone",
     "select (select count(*) from dj_lo) || '/' || (select count(*) from dj_hi) from dual",
     "3/6", nullptr},
    {"InsertFirstTakesFirstWhen",
     "insert first when sal > 2900 then into dj_hi values (empno, sal) "
     "when sal > 0 then into dj_lo values (empno, sal) "
     "select empno, sal from dl_emp where deptno = 20",
     nullptr, nullptr},
    {"InsertFirstDone",
     "select (select count(*) from dj_lo) || '/' || (select count(*) from dj_hi) from dual",
     "4/9", nullptr},
    {"InsertAllUnconditional",
     "insert all into dj_lo (empno) values (1) into dj_hi (empno) values (2) select * from dual",
     nullptr, nullptr},
    {"InsertAllElse",
     "insert all when deptno = 10 then into dj_lo values (empno, sal) "
     "else into dj_hi values (empno, sal) "
     "select empno, sal, deptno from dl_emp where deptno in (10, 30)",
     nullptr, nullptr},
    {"InsertAllElseDone",
     "select (select count(*) from dj_lo) || '/' || (select count(*) from dj_hi) from dual",
     "7/13", nullptr},
    // MERGE: matched and not matched, an update's WHERE and DELETE WHERE, a source repeating a
    // key.
    {"MakeMergedBonus", "create table dj_bonus (empno number primary key, bonus number)", nullptr,
     nullptr},
    {"FillMergedBonus",
     "insert into dj_bonus select empno, bonus from dv_bonus", nullptr, nullptr},
    {"MergeBothBranches",
     "merge into dj_bonus b using (select empno, sal from dl_emp where deptno = 30) s "
     "on (b.empno = s.empno) when matched then update set b.bonus = b.bonus + s.sal * 0.1 "
     "when not matched then insert (empno, bonus) values (s.empno, s.sal * 0.05)",
     nullptr, nullptr},
    {"MergeBothBranchesDone",
     "select listagg(empno || '=' || to_char(bonus), ',') within group (order by empno) "
     "from dj_bonus",
     "7499=80,7698=295,7839=100,7900=47.5", nullptr},
    {"MergeUpdateWhereAndDelete",
     "merge into dj_bonus b using (select empno, sal from dl_emp) s on (b.empno = s.empno) "
     "when matched then update set b.bonus = b.bonus * 2 where s.sal > 2000 "
     "delete where b.bonus > 500",
     nullptr, nullptr},
    {"MergeUpdateWhereAndDeleteDone",
     "select listagg(empno || '=' || to_char(bonus), ',') within group (order by empno) "
     "from dj_bonus",
     "7499=80,7839=200,7900=47.5", nullptr},
    {"MergeInsertOnlyWithWhere",
     "merge into dj_bonus b using dl_dept d on (b.empno = d.deptno) "
     "when not matched then insert values (d.deptno, 0) where d.loc like 'N%'",
     nullptr, nullptr},
    {"MergeInsertOnlyWithWhereDone", "select count(*), to_char(sum(bonus)) from dj_bonus", "4|327.5",
     nullptr},
    {"MergeSourceRepeatsKey",
     "merge into dj_bonus b using (select 7839 empno from dual union all select 7839 from dual) s "
     "on (b.empno = s.empno) when matched then update set bonus = 1",
     nullptr, "ORA-30926"},
    // CROSS APPLY, OUTER APPLY and LATERAL.
    {"CrossApplyTopEarner",
     "select d.dname, x.ename from dl_dept d cross apply (select ename from dl_emp e "
     "where e.deptno = d.deptno order by sal desc, ename fetch first 1 row only) x "
     "order by d.dname",
     "ACCOUNTING|KING\nRESEARCH|FORD\nSALES|BLAKE", nullptr},
    {"OuterApplyWithHaving",
     "select d.dname, x.c from dl_dept d outer apply (select count(*) c from dl_emp e "
     "where e.deptno = d.deptno having count(*) > 2) x order by 1",
     "ACCOUNTING|\nOPERATIONS|\nRESEARCH|4\nSALES|3", nullptr},
    {"LateralAfterComma",
     "select d.deptno, v.total from dl_dept d, lateral (select sum(sal) total from dl_emp e "
     "where e.deptno = d.deptno) v order by 1",
     "10|7450\n20|9775\n30|5400\n40|", nullptr},
    // Quantified comparisons.
    {"EqualsAnyList", "select ename from dl_emp where sal = any (800, 950) order by 1",
     "JAMES\nSMITH", nullptr},
    {"GreaterThanAllSubquery",
     "select ename from dl_emp where sal > all (select sal from dl_emp where deptno = 30) "
     "order by 1",
     "FORD\nJONES\nKING\nSCOTT", nullptr},
    {"GreaterThanAllOfNothing",
     "select count(*) from dl_emp where sal > all (select sal from dl_emp where deptno = 40)",
     "10", nullptr},
    {"LessThanSomeList", "select count(*) from dl_emp where sal < some (1000, 2000)", "3",
     nullptr},
    {"NotEqualAllWithNull", "select count(*) from dl_emp where deptno != all (10, null)", "0",
     nullptr},
    {"PairEqualsAnySubquery",
     "select ename from dl_emp where (deptno, job) = any (select deptno, job from dl_grade) "
     "order by 1",
     "FORD\nJAMES\nSCOTT\nSMITH", nullptr},
    {"NotInSubqueryWithNull",
     "select count(*) from dl_dept where deptno not in (select deptno from dl_emp)", "0",
     nullptr},
    // Windows: RANGE over dates by days and by an interval, IGNORE NULLS, NTH_VALUE.
    {"RangeOfDaysOverDates",
     "select ename, count(*) over (order by hiredate range between 60 preceding and current row) "
     "from dl_emp where deptno is not null order by hiredate, ename",
     "SMITH|1\nALLEN|1\nJONES|2\nBLAKE|2\nCLARK|2\nKING|1\nFORD|3\nJAMES|3\nSCOTT|1", nullptr},
    {"RangeOfIntervalOverDates",
     "select ename, sum(sal) over (order by hiredate range interval '3' month preceding) "
     "from dl_emp where deptno = 30 order by hiredate",
     "ALLEN|1600\nBLAKE|4450\nJAMES|950", nullptr},
    {"LastValueIgnoreNulls",
     "select ename, to_char(last_value(comm_pct ignore nulls) over (order by empno "
     "rows between unbounded preceding and current row)) from dl_emp where empno < 7700 "
     "order by empno",
     "SMITH|\nALLEN|.3\nJONES|.3\nBLAKE|.3", nullptr},
    {"FirstValueIgnoreNullsDescending",
     "select ename, first_value(mgr ignore nulls) over (order by empno desc) from dl_emp "
     "where empno > 7800 order by empno desc",
     "NOBODY|\nFORD|7566\nJAMES|7566\nKING|7566", nullptr},
    {"LagIgnoreNulls",
     "select ename, to_char(lag(comm_pct) ignore nulls over (order by empno)) from dl_emp "
     "where empno between 7499 and 7698 order by empno",
     "ALLEN|\nJONES|.3\nBLAKE|.3", nullptr},
    {"NthValueOverWholePartition",
     "select distinct nth_value(ename, 2) over (order by sal desc nulls last, ename "
     "rows between unbounded preceding and unbounded following) from dl_emp",
     "FORD", nullptr},
    // Row limits.
    {"OffsetThenNext",
     "select ename from dl_emp order by sal desc nulls last, ename offset 1 rows "
     "fetch next 2 rows only",
     "FORD\nSCOTT", nullptr},
    {"FetchFirstPercent",
     "select ename from dl_emp order by empno fetch first 20 percent rows only", "SMITH\nALLEN",
     nullptr},
    {"FetchWithTiesOrderedOutside",
     "select ename from (select ename from dl_emp order by sal desc nulls last "
     "fetch first 2 rows with ties) order by ename",
     "FORD\nKING\nSCOTT", nullptr},
    {"OffsetPastTheRows",
     "select count(*) from (select ename from dl_emp order by empno offset 20 rows)", "0",
     nullptr},
    {"FetchFirstNoRows", "select ename from dl_emp fetch first 0 rows only", "", nullptr},
    // CONNECT BY over joins.
    {"HierarchyOverJoinOn",
     "select e.ename, d.dname, level from dl_emp e join dl_dept d on e.deptno = d.deptno "
     "start with e.ename = 'BLAKE' connect by prior e.empno = e.mgr order siblings by e.ename",
     "BLAKE|SALES|1\nALLEN|SALES|2\nJAMES|SALES|2", nullptr},
    {"HierarchyOverCommaJoin",
     "select e.ename, d.loc from dl_emp e, dl_dept d where e.deptno = d.deptno "
     "start with e.empno = 7566 connect by prior e.empno = e.mgr order siblings by e.ename",
     "JONES|DALLAS\nFORD|DALLAS\nSMITH|DALLAS\nSCOTT|DALLAS", nullptr},
    // GROUP BY: ROLLUP, CUBE, GROUPING SETS, GROUPING_ID, GROUP_ID, composite and
    // concatenated groupings.
    {"RollupOfTwo",
     "select deptno, job, sum(sal) from dl_emp where deptno = 10 group by rollup (deptno, job) "
     "order by deptno, job",
     "10|MANAGER|2450\n10|PRESIDENT|5000\n10||7450\n||7450", nullptr},
    {"CubeOfTwo",
     "select deptno, job, count(*) from dl_emp where deptno = 10 group by cube (deptno, job) "
     "order by deptno, job",
     "10|MANAGER|1\n10|PRESIDENT|1\n10||2\n|MANAGER|1\n|PRESIDENT|1\n||2", nullptr},
    {"GroupingSetsOfEach",
     "select deptno, job, count(*) from dl_emp where deptno in (10, 30) "
     "group by grouping sets ((deptno), (job)) order by deptno, job",
     "10||2\n30||3\n|CLERK|1\n|MANAGER|2\n|PRESIDENT|1\n|SALESMAN|1", nullptr},
    {"GroupingIdOfCube",
     "select deptno, job, grouping_id(deptno, job) g from dl_emp where deptno = 10 "
     "group by cube (deptno, job) order by g, job",
     "10|MANAGER|0\n10|PRESIDENT|0\n10||1\n|MANAGER|2\n|PRESIDENT|2\n||3", nullptr},
    {"GroupIdOfRepeatedSet",
     "select deptno, group_id() from dl_emp where deptno = 10 "
     "group by grouping sets (deptno, deptno) order by 2",
     "10|0\n10|1", nullptr},
    {"RollupOfCompositeColumn",
     "select deptno, job, mgr, count(*) from dl_emp where deptno = 10 "
     "group by rollup (deptno, (job, mgr)) order by 1, 2",
     "10|MANAGER|7839|1\n10|PRESIDENT||1\n10|||2\n|||2", nullptr},
    {"ConcatenatedRollup",
     "select deptno, job, count(*) from dl_emp where deptno = 10 group by deptno, rollup (job) "
     "order by 2",
     "10|MANAGER|1\n10|PRESIDENT|1\n10||2", nullptr},
    {"GroupingInHaving",
     "select job, sum(sal) from dl_emp where deptno = 20 group by rollup (job) "
     "having grouping(job) = 1",
     "|9775", nullptr},
    {"DecodeOfGrouping",
     "select decode(grouping(job), 1, 'ALL', job) j, count(*) from dl_emp where deptno = 30 "
     "group by rollup (job) order by 1",
     "ALL|3\nCLERK|1\nMANAGER|1\nSALESMAN|1", nullptr},
    // Analytic and aggregate functions.
    {"RatioToReportOfGroupSums",
     "select job, to_char(round(ratio_to_report(sum(sal)) over (), 2)) from dl_emp "
     "where deptno = 30 group by job order by job",
     "CLERK|.18\nMANAGER|.53\nSALESMAN|.3", nullptr},
    {"PercentRankInDepartment",
     "select ename, to_char(percent_rank() over (partition by deptno order by sal)) from dl_emp "
     "where deptno = 30 order by sal",
     "JAMES|0\nALLEN|.5\nBLAKE|1", nullptr},
    {"NtileOfNine",
     "select empno, ntile(4) over (order by empno) from dl_emp where deptno is not null "
     "order by empno",
     "7369|1\n7499|1\n7566|1\n7698|2\n7782|2\n7788|3\n7839|3\n7900|4\n7902|4", nullptr},
    {"ListaggOnOverflowTruncate",
     "select listagg(ename, ',' on overflow truncate) within group (order by ename) "
     "from dl_emp where deptno = 10",
     "CLARK,KING", nullptr},
    {"ListaggOnOverflowError",
     "select listagg(ename, ',' on overflow error) within group (order by ename) "
     "from dl_emp where deptno = 10",
     "CLARK,KING", nullptr},
    {"ListaggOverPartition",
     "select distinct deptno, listagg(ename, ';') within group (order by ename) "
     "over (partition by deptno) from dl_emp where deptno in (10, 30) order by 1",
     "10|CLARK;KING\n30|ALLEN;BLAKE;JAMES", nullptr},
    {"ListaggDistinct",
     "select listagg(distinct job, ',') within group (order by job) from dl_emp "
     "where deptno = 20",
     "ANALYST,CLERK,MANAGER", nullptr},
    {"KeepFirstAndLastOfDepartments",
     "select deptno, max(ename) keep (dense_rank first order by sal), "
     "min(ename) keep (dense_rank last order by sal) from dl_emp where deptno is not null "
     "group by deptno order by deptno",
     "10|CLARK|KING\n20|SMITH|FORD\n30|JAMES|BLAKE", nullptr},
    {"KeepFirstAsAnalytic",
     "select ename, sum(sal) keep (dense_rank first order by hiredate) over (partition by deptno) "
     "from dl_emp where deptno = 20 order by ename",
     "FORD|800\nJONES|800\nSCOTT|800\nSMITH|800", nullptr},
    {"KeepLastWithNullsFirst",
     "select min(sal) keep (dense_rank last order by comm_pct nulls first) from dl_emp", "1600",
     nullptr},
    // Factored subqueries naming one another; scalar subqueries in the select list and ORDER BY.
    {"FactoredSubqueriesChained",
     "with a as (select deptno, sum(sal) s from dl_emp group by deptno), "
     "b as (select avg(s) av from a where deptno is not null) "
     "select deptno from a, b where a.s > b.av order by 1",
     "20", nullptr},
    {"FactoredSubqueriesThreeDeep",
     "with a as (select deptno, sum(sal) s from dl_emp group by deptno), "
     "b as (select * from a where s > 6000), c as (select count(*) n from b) select n from c",
     "2", nullptr},
    {"ScalarSubqueriesInListAndOrder",
     "select d.dname, (select count(*) from dl_emp e where e.deptno = d.deptno) from dl_dept d "
     "order by (select max(sal) from dl_emp e where e.deptno = d.deptno) desc nulls last",
     "ACCOUNTING|2\nRESEARCH|4\nSALES|3\nOPERATIONS|0", nullptr},
    {"ScalarSubqueryOfManyRows",
     "select (select ename from dl_emp where deptno = 10) from dual", nullptr,
     "ORA-01427: single-row subquery returns more than one row"},
    // UPDATE of several columns from a correlated subquery; DELETE with a correlated EXISTS.
    {"MakeCopyOfEmployees",
     "create table dj_e2 as select empno, ename, deptno, cast(null as varchar2(14)) dname, "
     "cast(null as varchar2(13)) loc from dl_emp where deptno is not null",
     nullptr, nullptr},
    {"UpdateTwoColumnsFromSubquery",
     "update dj_e2 e set (dname, loc) = (select dname, loc from dl_dept d "
     "where d.deptno = e.deptno)",
     nullptr, nullptr},
    {"UpdateTwoColumnsFromSubqueryDone",
     "select loc, count(*) from dj_e2 group by loc order by 1",
     "CHICAGO|3\nDALLAS|4\nNEW YORK|2", nullptr},
    {"UpdateTwoColumnsFromNoRow",
     "update dj_e2 e set (dname, loc) = (select dname, loc from dl_dept d "
     "where d.deptno = e.deptno + 100) where empno = 7839",
     nullptr, nullptr},
    {"UpdateTwoColumnsFromNoRowDone", "select count(dname), count(loc) from dj_e2", "8|8",
     nullptr},
    {"DeleteWithCorrelatedExists",
     "delete from dj_e2 e where exists (select 1 from dl_bonus b where b.empno = e.empno)",
     nullptr, nullptr},
    {"DeleteWithCorrelatedNotExists",
     "delete from dj_e2 e where not exists (select 1 from dl_emp m where m.mgr = e.empno)",
     nullptr, nullptr},
    {"CorrelatedDeletesDone",
     "select listagg(ename, ',') within group (order by ename) from dj_e2", "BLAKE,FORD,KING",
     nullptr},
    // Set operators: ORDER BY a position or the first branch's names; NULLs are equal.
    {"UnionOrderedBySecondPosition",
     "select empno, ename from dl_emp where deptno = 10 union "
     "select deptno, dname from dl_dept where deptno = 10 order by 2",
     "10|ACCOUNTING\n7782|CLARK\n7839|KING", nullptr},
    {"UnionAllOrderedByFirstBranchAlias",
     "select ename name from dl_emp where deptno = 10 union all "
     "select dname from dl_dept where deptno = 40 order by name desc",
     "OPERATIONS\nKING\nCLARK", nullptr},
    {"UnionOrderedBySecondBranchName",
     "select ename from dl_emp where deptno = 10 union select dname from dl_dept order by dname",
     nullptr, "ORA-00904"},
    {"MinusOfNull",
     "select to_char(comm_pct) from dl_emp minus select null from dual", ".3", nullptr},
    {"IntersectOfNulls",
     "select count(*) from (select mgr from dl_emp where deptno = 10 intersect "
     "select cast(null as number) from dual)",
     "1", nullptr},
    {"UnionOfNullsIsOneRow",
     "select count(*) from (select null from dual union select null from dual)", "1", nullptr},
    {"UnionAllWithTotalByPosition",
     "select ename, sal from dl_emp where deptno = 10 union all "
     "select 'TOTAL', sum(sal) from dl_emp where deptno = 10 order by 2",
     "CLARK|2450\nKING|5000\nTOTAL|7450", nullptr},
    // ROWNUM in nested inline views: the top rows, then a page of them.
    {"TopRowsThenPage",
     "select ename from (select a.*, rownum rn from (select ename from dl_emp "
     "order by sal desc nulls last, ename) a where rownum <= 5) where rn > 2",
     "SCOTT\nJONES\nBLAKE", nullptr},
    {"RownumOverSortedView",
     "select rownum, ename from (select ename from dl_emp where deptno = 10 order by ename desc)",
     "1|KING\n2|CLARK", nullptr},
    {"RownumGreaterThanOne", "select count(*) from dl_emp where rownum > 1", "0", nullptr},
    // Outer joins written with (+): a constant, a comparison other than equality.
    {"OuterJoinWithConstant",
     "select d.dname, e.ename from dl_dept d, dl_emp e where d.deptno = e.deptno(+) "
     "and e.job(+) = 'MANAGER' order by d.dname",
     "ACCOUNTING|CLARK\nOPERATIONS|\nRESEARCH|JONES\nSALES|BLAKE", nullptr},
    {"OuterJoinConstantWithoutPlus",
     "select count(*) from dl_dept d, dl_emp e where d.deptno = e.deptno(+) "
     "and e.job = 'MANAGER'",
     "3", nullptr},
    {"OuterJoinWithGreaterThan",
     "select d.dname, count(e.empno) from dl_dept d, dl_emp e where e.deptno(+) = d.deptno "
     "and e.sal(+) > 2900 group by d.dname order by 1",
     "ACCOUNTING|1\nOPERATIONS|0\nRESEARCH|3\nSALES|0", nullptr},
    // Hierarchies: LEVEL in WHERE and in CONNECT BY, CONNECT_BY_ROOT of leaves, START WITH a
    // subquery, PRIOR in the select list.
    {"LevelInWhere",
     "select ename from dl_emp where level = 2 start with mgr is null and deptno is not null "
     "connect by prior empno = mgr order by ename",
     "BLAKE\nCLARK\nJONES", nullptr},
    {"LevelInConnectBy",
     "select ename, level from dl_emp start with empno = 7839 "
     "connect by prior empno = mgr and level <= 2 order by level, ename",
     "KING|1\nBLAKE|2\nCLARK|2\nJONES|2", nullptr},
    {"LevelGeneratorSum", "select sum(level) from dual connect by level <= 100", "5050", nullptr},
    {"RootsOfLeaves",
     "select ename, connect_by_root ename from dl_emp where connect_by_isleaf = 1 "
     "start with mgr = 7839 connect by prior empno = mgr order by ename",
     "ALLEN|BLAKE\nCLARK|CLARK\nJAMES|BLAKE\nSCOTT|JONES\nSMITH|JONES", nullptr},
    {"StartWithScalarSubquery",
     "select ename, level from dl_emp start with empno = (select mgr from dl_emp "
     "where ename = 'SMITH') connect by prior empno = mgr",
     "FORD|1\nSMITH|2", nullptr},
    {"StartWithInSubquery",
     "select count(*) from dl_emp start with empno in (select empno from dl_bonus) "
     "connect by prior empno = mgr",
     "5", nullptr},
    {"LeavesCounted",
     "select sum(connect_by_isleaf) from dl_emp start with mgr is null "
     "connect by prior empno = mgr",
     "6", nullptr},
    {"PriorInSelectList",
     "select ename, prior ename from dl_emp where level = 3 start with empno = 7839 "
     "connect by prior empno = mgr order by 1",
     "ALLEN|BLAKE\nFORD|JONES\nJAMES|BLAKE\nSCOTT|JONES", nullptr},
    {"ConnectByWithFilterCondition",
     "select count(*) from dl_emp start with ename = 'BLAKE' "
     "connect by prior empno = mgr and sal > 1000",
     "2", nullptr},
    // More variants: row limits, pivots, recursion, grouping, windows, set operators, CHAR,
    // APPLY, factored subqueries and hierarchies.
    {"NaturalRownumCount",
     "select count(*) from (select * from dl_emp natural join dl_dept where rownum <= "
     "3)",
     "3", nullptr},
    {"PivotTextIn",
     "select * from (select job, deptno from dl_emp where deptno is not null) pivot "
     "(count(*) for job in ('CLERK' as clerks, 'MANAGER' as managers)) order by deptno",
     "10|0|1\n20|1|1\n30|1|1", nullptr},
    {"UnpivotTable",
     "select empno, k, v from (select empno, sal, mgr from dl_emp where empno = 7499) "
     "unpivot (v for k in (sal, mgr)) order by k",
     "7499|MGR|7698\n7499|SAL|1600", nullptr},
    {"RecDoubling",
     "with r (n) as (select 1 from dual union all select n * 2 from r where n < 100) "
     "select max(n) from r",
     "128", nullptr},
    {"NocycleIscycle",
     "select id, connect_by_iscycle from dl_loop start with id = 1 connect by nocycle "
     "prior id = parent",
     "1|0\n2|0\n3|1", nullptr},
    {"GroupingSetsEmpty",
     "select deptno, count(*) from dl_emp group by grouping sets ((deptno), ()) order "
     "by deptno, 2",
     "10|2\n20|4\n30|3\n|1\n|10", nullptr},
    {"CubeHavingGroupingId",
     "select deptno, job, sum(sal) from dl_emp where deptno = 20 group by cube "
     "(deptno, job) having grouping_id(deptno, job) = 2 order by job",
     "|ANALYST|6000\n|CLERK|800\n|MANAGER|2975", nullptr},
    {"RollupOrderByGrouping",
     "select job, sum(sal) from dl_emp where deptno = 10 group by rollup (job) order "
     "by grouping(job), job",
     "MANAGER|2450\nPRESIDENT|5000\n|7450", nullptr},
    {"RowsAround",
     "select ename, sum(sal) over (order by hiredate rows between 1 preceding and 1 "
     "following) from dl_emp where deptno = 10 order by hiredate",
     "CLARK|7450\nKING|7450", nullptr},
    {"RangeTies",
     "select ename, sum(sal) over (order by sal) from dl_emp where deptno = 20 order "
     "by sal, ename",
     "SMITH|800\nJONES|3775\nFORD|9775\nSCOTT|9775", nullptr},
    {"ListaggTruncWithCount",
     "select listagg(ename, ',' on overflow truncate '...' with count) within group "
     "(order by ename) from dl_emp where deptno = 10",
     "CLARK,KING", nullptr},
    {"ListaggHaving",
     "select deptno, listagg(ename, ',') within group (order by ename) from dl_emp "
     "group by deptno having count(*) > 2 order by deptno",
     "20|FORD,JONES,SCOTT,SMITH\n30|ALLEN,BLAKE,JAMES", nullptr},
    {"UnionIntersectLeftToRight",
     "select count(*) from (select 1 from dual union select 2 from dual intersect "
     "select 2 from dual)",
     "1", nullptr},
    {"UnionAllMinus",
     "select count(*) from (select 1 from dual union all select 1 from dual minus "
     "select 1 from dual)",
     "0", nullptr},
    {"OrderByAliasOfExpression",
     "select ename || '!' x from dl_emp where deptno = 10 union select dname from "
     "dl_dept where deptno = 40 order by x",
     "CLARK!\nKING!\nOPERATIONS", nullptr},
    {"LpadTree",
     "select lpad(' ', 2 * (level - 1)) || ename from dl_emp start with empno = 7698 "
     "connect by prior empno = mgr order siblings by ename",
     "BLAKE\n  ALLEN\n  JAMES", nullptr},
    {"RootInWhere",
     "select ename from dl_emp where connect_by_root ename = 'JONES' start with mgr = "
     "7839 connect by prior empno = mgr order by ename",
     "FORD\nJONES\nSCOTT\nSMITH", nullptr},
    {"StartWithExists",
     "select count(*) from dl_emp e start with exists (select 1 from dl_bonus b where "
     "b.empno = e.empno) connect by prior empno = mgr",
     "5", nullptr},
    {"YearMonthIntervalSum",
     "select extract(year from interval '1-6' year to month + interval '6' month) "
     "from dual",
     "2", nullptr},
    {"CharLike",
     "select count(*) from dual where cast('ab' as char(6)) like 'ab'",
     "0", nullptr},
    {"CharLikePercent",
     "select count(*) from dual where cast('ab' as char(6)) like 'ab%'",
     "1", nullptr},
    {"CharInList",
     "select count(*) from dual where cast('ab' as char(6)) in ('ab', 'cd')",
     "1", nullptr},
    {"NaturalStar",
     "select * from dl_dept natural join dl_grade where job = 'ANALYST'",
     "20|RESEARCH|DALLAS|ANALYST|A", nullptr},
    {"NaturalInlineView",
     "select * from (select 10 deptno, 'x' t from dual) natural join dl_dept",
     "10|x|ACCOUNTING|NEW YORK", nullptr},
    {"RecursiveWithHelper",
     "with base as (select empno, mgr, ename from dl_emp where deptno = 20), r "
     "(empno, ename, lvl) as (select empno, ename, 1 from base where mgr = 7839 union "
     "all select b.empno, b.ename, r.lvl + 1 from base b join r on b.mgr = r.empno) "
     "select ename, lvl from r order by lvl, ename",
     "JONES|1\nFORD|2\nSCOTT|2\nSMITH|3", nullptr},
    {"WithTwice",
     "with t as (select deptno, count(*) c from dl_emp group by deptno) select "
     "a.deptno from t a join t b on a.c = b.c + 1 order by 1",
     "10\n20\n30", nullptr},
    {"AboveDeptAverage",
     "select ename from dl_emp e where sal > (select avg(sal) from dl_emp where "
     "deptno = e.deptno) order by 1",
     "BLAKE\nFORD\nJONES\nKING\nSCOTT", nullptr},
    {"RowNumberPage",
     "select ename from (select ename, row_number() over (order by empno) rn from "
     "dl_emp) where rn between 3 and 4 order by rn",
     "JONES\nBLAKE", nullptr},
    {"AnyInCase",
     "select case when 3000 = any (select sal from dl_emp) then 'y' else 'n' end from "
     "dual",
     "y", nullptr},
    {"SomeEmpty",
     "select count(*) from dl_emp where sal = some (select sal from dl_emp where "
     "deptno = 40)",
     "0", nullptr},
    {"CrossApplyCorrelatedList",
     "select d.deptno, x.n from dl_dept d cross apply (select count(*) n from dl_emp "
     "e where e.deptno = d.deptno) x order by 1",
     "10|2\n20|4\n30|3\n40|0", nullptr},
    {"OuterApplyTopTwo",
     "select d.dname, x.ename from dl_dept d outer apply (select ename from dl_emp e "
     "where e.deptno = d.deptno order by ename fetch first 2 rows only) x where "
     "d.deptno in (10, 40) order by 1, 2",
     "ACCOUNTING|CLARK\nACCOUNTING|KING\nOPERATIONS|", nullptr},
    {"FetchPercentTies",
     "select count(*) from (select ename from dl_emp order by sal desc nulls last "
     "fetch first 15 percent rows with ties)",
     "3", nullptr},
    {"SetOpOrderByNameNotFirst",
     "select ename, sal from dl_emp where deptno = 10 union select dname, deptno from "
     "dl_dept where deptno = 40 order by sal",
     "OPERATIONS|40\nCLARK|2450\nKING|5000", nullptr},
    {"MinusWithNullColumns",
     "select count(*) from (select mgr, comm_pct from dl_emp where deptno = 10 minus "
     "select null, null from dual)",
     "1", nullptr},
    {"TopNThenPageRownumNested",
     "select * from (select rownum rn, ename from (select ename from dl_emp where sal "
     "is not null order by sal) where rownum <= 4) where rn >= 3",
     "3|ALLEN\n4|CLARK", nullptr},
    // Oracle reads its set operators from left to right, INTERSECT as the others.
    {"UnionThenIntersectOfTables",
     "select deptno from dl_dept union select deptno from dl_emp intersect "
     "select deptno from dl_grade order by 1",
     "20\n30", nullptr},
    // MERGE whose condition never holds inserts every row; one without its insert only updates.
    {"MakeMergedTable", "create table dj_m (empno number, sal number)", nullptr, nullptr},
    {"MergeOnConditionNeverTrue",
     "merge into dj_m l using (select empno, sal from dl_emp where deptno = 10) s on (1 = 0) "
     "when not matched then insert values (s.empno, s.sal)",
     nullptr, nullptr},
    {"MergeOnConditionNeverTrueDone", "select count(*), sum(sal) from dj_m", "2|7450", nullptr},
    {"MergeOnlyUpdating",
     "merge into dj_m l using dl_emp e on (l.empno = e.empno) "
     "when matched then update set l.sal = e.sal + 1",
     nullptr, nullptr},
    {"MergeOnlyUpdatingDone", "select sum(sal) from dj_m", "7452", nullptr},
    // The MODEL clause is not had here, and is named.
    {"ModelClause",
     "select x, y from (select 1 x, 2 y from dual) model dimension by (x) measures (y) "
     "rules (y[1] = 10)",
     nullptr, "ORA-03001: unimplemented feature: MODEL clause"},
};

// The tables the cases above create through the set, dropped before they run.
inline const char* const kQueryFurtherTablesSql = R"sql(
SET ROLE scott;
DROP VIEW IF EXISTS dj_ev, dj_uv CASCADE;
DROP TABLE IF EXISTS dj_emp, dj_dept, dj_lo, dj_hi, dj_bonus, dj_e2, dj_c, dj_m CASCADE;
)sql";

}  // namespace qoci_dialect
