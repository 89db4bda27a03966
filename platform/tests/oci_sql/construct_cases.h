#pragma once
// Query constructs as report authors write them from Oracle's SQL reference (joins, PIVOT,
// recursive WITH, multi-table INSERT, MERGE, cursors, APPLY, quantified comparisons, windows,
// row limits, hierarchies, grouping sets, set operators, ROWNUM), over the tables of
// dialect_cases.h and value_rule_cases.h and tables made through the set. Each result is the
// one Oracle gives.
#include "platform/tests/oci_sql/value_rule_cases.h"

namespace qoci_dialect {

inline const DialectCase kConstructCases[] = {
    // NATURAL JOIN and JOIN … USING: the shared column once, unqualified.
    {"NaturalJoinWhere",
     "select ename, dname from dl_emp natural join dl_dept where loc = 'DALLAS' order by ename",
     "FORD|RESEARCH\nJONES|RESEARCH\nSCOTT|RESEARCH\nSMITH|RESEARCH", nullptr},
    {"NaturalJoinOfThreeTables",
     "select ename, dname, bonus from dl_emp natural join dl_dept natural join dv_bonus "
     "order by ename",
     "BLAKE|SALES|10\nKING|ACCOUNTING|100", nullptr},
    {"NaturalFullJoin",
     "select deptno, dname, ename from dl_dept natural full outer join dl_emp "
     "where ename is null or ename = 'NOBODY' order by deptno",
     "40|OPERATIONS|\n||NOBODY", nullptr},
    {"NaturalRightJoin", "select count(*), count(dname) from dl_dept natural right join dl_emp",
     "10|9", nullptr},
    {"JoinUsingGrouped",
     "select deptno, count(*) from dl_emp join dl_dept using (deptno) group by deptno "
     "order by deptno",
     "10|2\n20|4\n30|3", nullptr},
    {"LeftJoinUsing",
     "select d.dname, e.ename from dl_emp e left outer join dl_dept d using (deptno) "
     "where e.empno = 7999",
     "|NOBODY", nullptr},
    {"NaturalJoinQualifiedColumn", "select e.deptno from dl_emp e natural join dl_dept d",
     nullptr, "ORA-25155: column used in NATURAL join cannot have qualifier"},
    {"JoinUsingQualifiedColumn",
     "select e.ename from dl_emp e join dl_dept d using (deptno) where d.deptno = 10", nullptr,
     "ORA-25154: column part of USING clause cannot have qualifier"},
    // PIVOT: several aggregates with aliases, values with and without aliases, several FOR
    // columns; PIVOT XML is refused by name.
    {"PivotSeveralAggregates",
     "select * from (select deptno, job, sal from dl_emp where deptno is not null) "
     "pivot (sum(sal) as s, count(*) as n for job in ('CLERK' as c, 'ANALYST' as a)) "
     "order by deptno",
     "10||0||0\n20|800|1|6000|2\n30|950|1||0", nullptr},
    {"PivotWithoutOtherColumns",
     "select clerk, manager from (select job, sal from dl_emp) "
     "pivot (max(sal) for job in ('CLERK' as clerk, 'MANAGER' as manager))",
     "950|2975", nullptr},
    {"PivotValuesWithoutAliases",
     "select * from (select deptno, sal from dl_emp) pivot (sum(sal) for deptno in (10, 20))",
     "7450|9775", nullptr},
    {"PivotOfSeveralColumns",
     "select * from (select deptno, job, sal from dl_emp) pivot (sum(sal) for (deptno, job) in "
     "((10, 'MANAGER') as m10, (20, 'ANALYST') as a20))",
     "2450|6000", nullptr},
    {"PivotXml",
     "select * from (select deptno, job from dl_emp) pivot xml (count(*) for job in (any))",
     nullptr, "ORA-03001: unimplemented feature: PIVOT XML"},
    // UNPIVOT: INCLUDE NULLS keeps the NULL cells; several columns at once.
    {"UnpivotIncludeNulls",
     "select empno, kind, to_char(amount) from (select empno, sal, comm_pct from dl_emp "
     "where deptno = 30) unpivot include nulls (amount for kind in (sal as 'SAL', "
     "comm_pct as 'COMM')) order by empno, kind",
     "7499|COMM|.3\n7499|SAL|1600\n7698|COMM|\n7698|SAL|2850\n7900|COMM|\n7900|SAL|950", nullptr},
    {"UnpivotSeveralColumns",
     "select * from (select 1 id, 10 q1, 20 v1, 30 q2, 40 v2 from dual) "
     "unpivot ((qty, val) for qtr in ((q1, v1) as 1, (q2, v2) as 2)) order by qtr",
     "1|1|10|20\n1|2|30|40", nullptr},
    // Recursive WITH: BREADTH FIRST, descending DEPTH FIRST, CYCLE, several anchors, dates.
    {"RecursiveWithBreadthFirst",
     "with t (empno, ename, lvl) as (select empno, ename, 1 from dl_emp where empno = 7566 "
     "union all select e.empno, e.ename, t.lvl + 1 from dl_emp e join t on e.mgr = t.empno) "
     "search breadth first by ename set ord select ename, lvl from t order by ord",
     "JONES|1\nFORD|2\nSCOTT|2\nSMITH|3", nullptr},
    {"RecursiveWithDepthFirstDescending",
     "with t (empno, ename) as (select empno, ename from dl_emp where empno = 7566 "
     "union all select e.empno, e.ename from dl_emp e, t where e.mgr = t.empno) "
     "search depth first by ename desc set ord select ename from t order by ord",
     "JONES\nSCOTT\nFORD\nSMITH", nullptr},
    {"RecursiveWithCycle",
     "with t (id, parent, name) as (select id, parent, name from dl_loop where id = 1 "
     "union all select l.id, l.parent, l.name from dl_loop l join t on l.parent = t.id) "
     "cycle id set is_cycle to 'Y' default 'N' select name, is_cycle from t "
     "order by is_cycle, name",
     "A|N\nB|N\nC|N\nA|Y", nullptr},
    {"RecursiveWithSeveralAnchors",
     "with n (x) as (select 1 from dual union all select 10 from dual "
     "union all select x + 1 from n where x < 3 or x = 10) select x from n order by x",
     "1\n2\n3\n10\n11", nullptr},
    {"RecursiveWithRunningTotal",
     "with s (n, total) as (select 1, 1 from dual union all "
     "select n + 1, total + n + 1 from s where n < 5) select max(total) from s",
     "15", nullptr},
    {"RecursiveWithDates",
     "with d (dt) as (select date '2024-01-30' from dual union all "
     "select dt + 1 from d where dt < date '2024-02-02') select to_char(dt, 'MM-DD') from d "
     "order by dt",
     "01-30\n01-31\n02-01\n02-02", nullptr},
    // INSERT ALL with conditions, INSERT FIRST with ELSE, INSERT ALL of literal rows.
    {"CreateLow", "create table dq_low (empno number(4), sal number(7,2))", nullptr, nullptr},
    {"CreateHigh", "create table dq_high (empno number(4), sal number(7,2))", nullptr, nullptr},
    {"InsertAllWhen",
     "insert all when sal < 1500 then into dq_low (empno, sal) values (empno, sal) "
     "when sal >= 1500 then into dq_high values (empno, sal) "
     "when deptno = 10 then into dq_low values (empno, 0) "
     "select empno, sal, deptno from dl_emp where deptno in (10, 30)",
     nullptr, nullptr},
    {"InsertAllWhenRows",
     "select 'L', empno, sal from dq_low union all select 'H', empno, sal from dq_high "
     "order by 1, 2",
     "H|7499|1600\nH|7698|2850\nH|7782|2450\nH|7839|5000\nL|7782|0\nL|7839|0\nL|7900|950",
     nullptr},
    {"InsertFirstElse",
     "insert first when sal > 2900 then into dq_high values (empno, sal) "
     "else into dq_low values (empno, sal) select empno, sal from dl_emp where deptno = 20",
     nullptr, nullptr},
    {"InsertFirstElseRows",
     "select 'L', empno, sal from dq_low where empno < 7700 union all "
     "select 'H', empno, sal from dq_high where empno in (7788, 7902, 7566) order by 1, 2",
     "H|7566|2975\nH|7788|3000\nH|7902|3000\nL|7369|800", nullptr},
    {"CreatePair", "create table dq_pair (a number, b varchar2(10))", nullptr, nullptr},
    {"InsertAllLiterals",
     "insert all into dq_pair (a, b) values (1, 'one') into dq_pair (a, b) values (2, 'two') "
     "into dq_pair values (3, null) select * from dual",
     nullptr, nullptr},
    {"InsertAllLiteralsRows", "select a, b from dq_pair order by a", "1|one\n2|two\n3|",
     nullptr},
    // MERGE: UPDATE … WHERE with INSERT … WHERE, INSERT alone, UPDATE with DELETE WHERE alone.
    {"CreateBonus", "create table dq_bonus (empno number(4), bonus number(7,2))", nullptr,
     nullptr},
    {"FillBonus",
     "insert into dq_bonus select 7566, 100 from dual union all select 7788, 50 from dual "
     "union all select 7839, 100 from dual",
     nullptr, nullptr},
    {"MergeUpdateWhereInsertWhere",
     "merge into dq_bonus b using (select empno, sal from dl_emp where deptno = 20) e "
     "on (b.empno = e.empno) when matched then update set b.bonus = b.bonus + e.sal * 0.1 "
     "where e.sal > 2900 when not matched then insert (b.empno, b.bonus) "
     "values (e.empno, e.sal * 0.05) where e.sal < 2000",
     nullptr, nullptr},
    {"MergedUpdateWhereInsertWhere", "select empno, to_char(bonus) from dq_bonus order by empno",
     "7369|40\n7566|397.5\n7788|350\n7839|100", nullptr},
    {"MergeInsertOnly",
     "merge into dq_bonus b using (select empno from dl_emp where deptno = 10) e "
     "on (b.empno = e.empno) when not matched then insert values (e.empno, 1)",
     nullptr, nullptr},
    {"MergeUpdateDeleteOnly",
     "merge into dq_bonus b using dl_emp e on (b.empno = e.empno) "
     "when matched then update set b.bonus = b.bonus * 2 delete where b.bonus > 500",
     nullptr, nullptr},
    {"MergedOneBranch", "select empno, to_char(bonus) from dq_bonus order by empno",
     "7369|80\n7782|2\n7839|200", nullptr},
    {"MergeDeleteWhereSource",
     "merge into dq_bonus b using (select empno, sal from dl_emp) e on (b.empno = e.empno) "
     "when matched then update set b.bonus = b.bonus + 1 delete where e.sal < 1000",
     nullptr, nullptr},
    {"MergedDeleteWhereSource", "select empno, to_char(bonus) from dq_bonus order by empno",
     "7782|3\n7839|201", nullptr},
    // CROSS and OUTER APPLY of correlated subqueries and of a collection.
    {"CrossApplyFilters",
     "select d.dname, e.ename from dl_dept d cross apply (select ename from dl_emp e "
     "where e.deptno = d.deptno and e.sal > 2900) e order by 1, 2",
     "ACCOUNTING|KING\nRESEARCH|FORD\nRESEARCH|JONES\nRESEARCH|SCOTT", nullptr},
    {"OuterApplyAggregate",
     "select d.dname, x.total from dl_dept d outer apply (select sum(sal) total from dl_emp e "
     "where e.deptno = d.deptno) x order by d.deptno",
     "ACCOUNTING|7450\nRESEARCH|9775\nSALES|5400\nOPERATIONS|", nullptr},
    {"CrossApplyCollection",
     "select d.deptno, t.column_value from dl_dept d cross apply "
     "table(sys.odcinumberlist(1, 2)) t where d.deptno = 10 order by 2",
     "10|1\n10|2", nullptr},
    {"TableOfCollection",
     "select column_value from table(sys.odcivarchar2list('b', 'a')) order by 1", "a\nb",
     nullptr},
    // Quantified comparisons over lists and subqueries.
    {"GreaterThanSome",
     "select ename from dl_emp where sal > some (select sal from dl_emp where deptno = 30) "
     "and deptno = 20 order by ename",
     "FORD\nJONES\nSCOTT", nullptr},
    {"NotEqualAllOfList", "select count(*) from dl_emp where job <> all ('CLERK', 'MANAGER')",
     "4", nullptr},
    {"EqualsAnySubquery",
     "select dname from dl_dept where deptno = any (select deptno from dl_emp "
     "where job = 'ANALYST')",
     "RESEARCH", nullptr},
    {"LessThanAllSubquery",
     "select ename from dl_emp where sal < all (select sal from dl_emp where deptno = 30)",
     "SMITH", nullptr},
    {"AllOfNoRows",
     "select count(*) from dl_emp where sal > all (select sal from dl_emp where deptno = 40)",
     "10", nullptr},
    {"AnyOfNoRows",
     "select count(*) from dl_emp where sal = any (select sal from dl_emp where deptno = 40)",
     "0", nullptr},
    // Windows: RANGE of an interval over dates, of a number, ROWS; IGNORE NULLS; reports.
    {"RangeOfMonthInterval",
     "select ename, count(*) over (order by hiredate range between interval '1' month "
     "preceding and current row) from dl_emp where deptno is not null order by hiredate, ename",
     "SMITH|1\nALLEN|1\nJONES|1\nBLAKE|2\nCLARK|1\nKING|1\nFORD|3\nJAMES|3\nSCOTT|1", nullptr},
    {"RangeOfDayInterval",
     "select ename, sum(sal) over (order by hiredate range interval '30' day preceding) "
     "from dl_emp where deptno is not null and hiredate < date '1981-07-01' order by hiredate",
     "SMITH|800\nALLEN|1600\nJONES|2975\nBLAKE|5825\nCLARK|2450", nullptr},
    {"RangeOfNumbers",
     "select ename, count(*) over (order by sal range between 100 preceding and 100 following) "
     "from dl_emp where deptno = 20 order by sal, ename",
     "SMITH|1\nJONES|3\nFORD|3\nSCOTT|3", nullptr},
    {"RowsAroundTheRow",
     "select ename, sum(sal) over (order by empno rows between 1 preceding and 1 following) "
     "from dl_emp where deptno = 30 order by empno",
     "ALLEN|4450\nBLAKE|5400\nJAMES|3800", nullptr},
    {"NthValueIgnoreNulls",
     "select id, nth_value(v, 2) ignore nulls over (order by id rows between unbounded "
     "preceding and unbounded following), last_value(v ignore nulls) over (order by id), "
     "lead(v) ignore nulls over (order by id) from (select 1 id, null v from dual union all "
     "select 2, 10 from dual union all select 3, null from dual union all select 4, 20 from dual) "
     "order by id",
     "1|20||10\n2|20|10|20\n3|20|10|20\n4|20|20|", nullptr},
    {"FirstValueIgnoreNulls",
     "select id, first_value(v ignore nulls) over (order by id rows between current row and "
     "unbounded following), nth_value(v, 1) from first over (order by id) from "
     "(select 1 id, null v from dual union all select 2, 10 from dual union all "
     "select 3, 30 from dual) order by id",
     "1|10|\n2|10|\n3|30|", nullptr},
    {"RatioToReportOfAll",
     "select ename, to_char(round(ratio_to_report(sal) over (), 4)) from dl_emp "
     "where deptno = 10 order by ename",
     "CLARK|.3289\nKING|.6711", nullptr},
    {"KeepFirstAndLastPerGroup",
     "select deptno, max(sal) keep (dense_rank first order by hiredate), "
     "min(ename) keep (dense_rank last order by sal) from dl_emp where deptno is not null "
     "group by deptno order by deptno",
     "10|2450|KING\n20|800|FORD\n30|1600|BLAKE", nullptr},
    {"KeepOverPartition",
     "select ename, max(sal) keep (dense_rank first order by hiredate) over (partition by "
     "deptno) from dl_emp where deptno = 30 order by ename",
     "ALLEN|1600\nBLAKE|1600\nJAMES|1600", nullptr},
    {"ListAggOnOverflowAndDistinct",
     "select listagg(ename, ', ' on overflow truncate '...' with count) within group "
     "(order by ename), listagg(distinct job, ',') within group (order by job), "
     "listagg(ename, ';' on overflow error) within group (order by ename desc) "
     "from dl_emp where deptno = 20",
     "FORD, JONES, SCOTT, SMITH|ANALYST,CLERK,MANAGER|SMITH;SCOTT;JONES;FORD", nullptr},
    {"ListAggOverPartition",
     "select ename, listagg(ename, ',') within group (order by sal desc) over "
     "(partition by deptno) from dl_emp where deptno in (10, 30) order by ename",
     "ALLEN|BLAKE,ALLEN,JAMES\nBLAKE|BLAKE,ALLEN,JAMES\nCLARK|KING,CLARK\n"
     "JAMES|BLAKE,ALLEN,JAMES\nKING|KING,CLARK",
     nullptr},
    {"MedianOverPartition",
     "select ename, to_char(median(sal) over (partition by deptno)) from dl_emp "
     "where deptno = 20 and empno <> 7788 order by ename",
     "FORD|2975\nJONES|2975\nSMITH|2975", nullptr},
    {"Percentiles",
     "select deptno, to_char(percentile_cont(0.5) within group (order by sal)), "
     "to_char(percentile_disc(0.5) within group (order by sal)), "
     "to_char(percentile_cont(0.25) within group (order by sal)) from dl_emp "
     "where deptno is not null group by deptno order by deptno",
     "10|3725|2450|3087.5\n20|2987.5|2975|2431.25\n30|1600|1600|1275", nullptr},
    {"PercentileOverPartition",
     "select ename, to_char(percentile_cont(0.5) within group (order by sal) over "
     "(partition by deptno)) from dl_emp where deptno = 10 order by ename",
     "CLARK|3725\nKING|3725", nullptr},
    {"HypotheticalRanks",
     "select to_char(cume_dist(2975) within group (order by sal)), "
     "rank(3000) within group (order by sal), dense_rank(3000) within group (order by sal), "
     "to_char(percent_rank(3000) within group (order by sal)) from dl_emp where deptno = 20",
     ".6|3|3|.5", nullptr},
    {"NtileAndCumeDist",
     "select ename, ntile(3) over (order by sal desc, ename), "
     "to_char(round(cume_dist() over (order by sal), 2)) from dl_emp where deptno = 20 "
     "order by sal desc, ename",
     "FORD|1|1\nSCOTT|1|1\nJONES|2|.5\nSMITH|3|.25", nullptr},
    // Row limits: OFFSET, NEXT, WITH TIES, PERCENT with ties, ROW in the singular.
    {"OffsetFetchNext",
     "select ename from dl_emp order by empno offset 2 rows fetch next 3 rows only",
     "JONES\nBLAKE\nCLARK", nullptr},
    {"FetchWithTies",
     "select ename from (select ename from dl_emp where sal is not null order by sal desc "
     "fetch first 2 rows with ties) order by ename",
     "FORD\nKING\nSCOTT", nullptr},
    {"FetchPercentWithTies",
     "select count(*) from (select ename from dl_emp where sal is not null order by sal desc "
     "fetch first 20 percent rows with ties)",
     "3", nullptr},
    {"OffsetOnly", "select count(*) from (select ename from dl_emp order by empno offset 8 rows)",
     "2", nullptr},
    {"FetchFirstRowSingular",
     "select ename from dl_emp order by sal desc fetch first row only", "NOBODY", nullptr},
    // CONNECT BY: START WITH a subquery, LEVEL in WHERE, roots and leaves, PRIOR on both sides,
    // NOCYCLE paths, row generators.
    {"StartWithSubquery",
     "select ename, level from dl_emp start with empno = (select mgr from dl_emp "
     "where ename = 'FORD') connect by prior empno = mgr order siblings by ename",
     "JONES|1\nFORD|2\nSMITH|3\nSCOTT|2", nullptr},
    {"LevelInWhere",
     "select ename from dl_emp where level = 3 start with mgr is null "
     "connect by prior empno = mgr order by ename",
     "ALLEN\nFORD\nJAMES\nSCOTT", nullptr},
    {"RootsOfLeaves",
     "select ename, connect_by_root ename from dl_emp where connect_by_isleaf = 1 "
     "start with mgr is null connect by prior empno = mgr order by ename",
     "ALLEN|KING\nCLARK|KING\nJAMES|KING\nNOBODY|NOBODY\nSCOTT|KING\nSMITH|KING", nullptr},
    {"PriorOnBothSides",
     "select ename from dl_emp start with empno = 7566 "
     "connect by mgr = prior empno and prior hiredate < hiredate order siblings by ename",
     "JONES\nFORD\nSCOTT", nullptr},
    {"ConnectByOverTablesJoinedInWhere",
     "select level, e.ename, d.dname from dl_emp e, dl_dept d, dv_salgrade g "
     "where e.deptno = d.deptno and e.sal between g.losal and g.hisal and g.grade >= 4 "
     "start with e.empno = 7839 connect by prior e.empno = e.mgr order siblings by e.ename",
     "1|KING|ACCOUNTING\n2|BLAKE|SALES\n2|CLARK|ACCOUNTING\n2|JONES|RESEARCH\n"
     "3|FORD|RESEARCH\n3|SCOTT|RESEARCH",
     nullptr},
    {"NocyclePath",
     "select sys_connect_by_path(name, '/'), connect_by_iscycle from dl_loop start with id = 2 "
     "connect by nocycle prior id = parent",
     "/B|0\n/B/C|0\n/B/C/A|1", nullptr},
    {"RowGeneratorSum", "select sum(level) from dual connect by level <= 100", "5050", nullptr},
    {"RowGeneratorOfDays",
     "select to_char(date '2024-01-01' + level - 1, 'DY') from dual connect by level <= 3",
     "MON\nTUE\nWED", nullptr},
    // GROUPING SETS, ROLLUP and CUBE with GROUPING and GROUPING_ID.
    {"GroupingSets",
     "select deptno, job, count(*) from dl_emp where deptno in (10, 30) "
     "group by grouping sets ((deptno), (job), ()) order by deptno, job",
     "10||2\n30||3\n|CLERK|1\n|MANAGER|2\n|PRESIDENT|1\n|SALESMAN|1\n||5", nullptr},
    {"RollupWithGrouping",
     "select decode(grouping(deptno), 1, 'ALL', to_char(deptno)), sum(sal) from dl_emp "
     "where deptno is not null group by rollup(deptno) order by grouping(deptno), deptno",
     "10|7450\n20|9775\n30|5400\nALL|22625", nullptr},
    {"CubeWithGroupingId",
     "select deptno, job, grouping_id(deptno, job) gid, count(*) from dl_emp where deptno = 20 "
     "group by cube(deptno, job) order by gid, job",
     "20|ANALYST|0|2\n20|CLERK|0|1\n20|MANAGER|0|1\n20||1|4\n|ANALYST|2|2\n|CLERK|2|1\n"
     "|MANAGER|2|1\n||3|4",
     nullptr},
    {"PartialRollup",
     "select deptno, job, count(*) from dl_emp where deptno = 10 group by deptno, rollup(job) "
     "order by job",
     "10|MANAGER|1\n10|PRESIDENT|1\n10||2", nullptr},
    {"HavingGrouping",
     "select deptno, sum(sal) from dl_emp where deptno is not null group by rollup(deptno) "
     "having grouping(deptno) = 1 or sum(sal) > 9000 order by 1",
     "20|9775\n|22625", nullptr},
    // Set operators: ORDER BY position, MINUS, INTERSECT, NULL columns, mismatches.
    {"UnionOrderByPosition",
     "select ename, sal from dl_emp where deptno = 10 union select dname, deptno from dl_dept "
     "where deptno = 10 order by 2 desc",
     "KING|5000\nCLARK|2450\nACCOUNTING|10", nullptr},
    {"Minus", "select deptno from dl_dept minus select deptno from dl_emp", "40", nullptr},
    {"Intersect",
     "select job from dl_emp where deptno = 10 intersect select job from dl_emp where deptno = 30",
     "MANAGER", nullptr},
    {"UnionAllOfNulls",
     "select ename, null from dl_emp where empno = 7839 union all "
     "select null, dname from dl_dept where deptno = 40",
     "KING|\n|OPERATIONS", nullptr},
    {"UnionAllColumnCount", "select empno, ename from dl_emp union all select deptno from dl_dept",
     nullptr, "ORA-01789: query block has incorrect number of result columns"},
    {"MinusColumnType", "select hiredate from dl_emp minus select sal from dl_emp", nullptr,
     "ORA-01790: expression must have same datatype as corresponding expression"},
    {"UnionOrderByPositionBeyondList",
     "select ename from dl_emp union select dname from dl_dept order by 2", nullptr,
     "ORA-01785: ORDER BY item must be the number of a SELECT-list expression"},
    // Scalar subqueries.
    {"ScalarSubqueryInSelect",
     "select ename, (select dname from dl_dept d where d.deptno = e.deptno) from dl_emp e "
     "where empno in (7839, 7999) order by empno",
     "KING|ACCOUNTING\nNOBODY|", nullptr},
    {"ScalarSubqueryInWhere", "select ename from dl_emp where sal = (select max(sal) from dl_emp)",
     "KING", nullptr},
    {"ScalarSubqueryInOrderBy",
     "select dname from dl_dept d order by (select count(*) from dl_emp e "
     "where e.deptno = d.deptno) desc, dname",
     "RESEARCH\nSALES\nACCOUNTING\nOPERATIONS", nullptr},
    {"ScalarSubqueryOfSeveralRows",
     "select ename, (select ename from dl_emp where deptno = 10) from dl_emp", nullptr,
     "ORA-01427: single-row subquery returns more than one row"},
    // ROWNUM as authors use it.
    {"RownumTopN",
     "select * from (select ename, sal from dl_emp where sal is not null "
     "order by sal desc, ename) where rownum <= 3",
     "KING|5000\nFORD|3000\nSCOTT|3000", nullptr},
    {"RownumPage",
     "select ename from (select a.*, rownum rn from (select ename from dl_emp order by empno) a "
     "where rownum <= 5) where rn > 2",
     "JONES\nBLAKE\nCLARK", nullptr},
    {"RownumInSelect",
     "select rownum, ename from (select ename from dl_emp where deptno = 30 order by ename)",
     "1|ALLEN\n2|BLAKE\n3|JAMES", nullptr},
    {"RownumFirstOfOrderedView",
     "select ename from (select ename from dl_emp order by sal desc nulls last) "
     "where rownum = 1",
     "KING", nullptr},
    {"RownumBelowOne", "select ename from dl_emp where rownum < 1", "", nullptr},
    {"RownumOne", "select count(*) from dl_emp where rownum = 1", "1", nullptr},
    // (+) outer joins.
    {"OuterJoinCounted",
     "select d.dname, count(e.empno) from dl_dept d, dl_emp e where d.deptno = e.deptno(+) "
     "group by d.dname order by d.dname",
     "ACCOUNTING|2\nOPERATIONS|0\nRESEARCH|4\nSALES|3", nullptr},
    {"OuterJoinRangeWithMissingRow",
     "select e.ename, g.grade from dl_emp e, dv_salgrade g "
     "where e.sal between g.losal(+) and g.hisal(+) and e.empno in (7499, 7900, 7999) "
     "order by e.ename",
     "ALLEN|3\nJAMES|1\nNOBODY|", nullptr},
    // MERGE from DUAL: the row updated when it is there, inserted when not.
    {"MergeFromDualInserts",
     "merge into dq_pair p using dual on (p.a = 4) when matched then update set p.b = 'again' "
     "when not matched then insert (a, b) values (4, 'four')",
     nullptr, nullptr},
    {"MergeFromDualUpdates",
     "merge into dq_pair p using (select 4 a, 'again' b from dual) s on (p.a = s.a) "
     "when matched then update set p.b = s.b when not matched then insert (a, b) "
     "values (s.a, s.b)",
     nullptr, nullptr},
    {"MergedFromDual", "select a, b from dq_pair where a >= 3 order by a", "3|\n4|again",
     nullptr},
    // Windows of running totals, frames around the row, LAG and LEAD with defaults.
    {"RunningTotalAndFrames",
     "select ename, sum(sal) over (order by empno rows unbounded preceding), "
     "sum(sal) over (order by hiredate range between unbounded preceding and current row), "
     "lag(ename, 1, '-') over (order by empno), lead(sal, 2, 0) over (order by empno), "
     "first_value(ename) over (order by sal desc, empno rows between 1 preceding and "
     "1 following) from dl_emp where deptno = 20 order by empno",
     "SMITH|800|800|-|3000|JONES\nJONES|3775|3775|SMITH|3000|FORD\n"
     "SCOTT|6775|9775|JONES|0|SCOTT\nFORD|9775|6775|SCOTT|0|SCOTT",
     nullptr},
    {"RangeOfDaysAroundTheRow",
     "select ename, count(*) over (order by hiredate range between interval '20' day preceding "
     "and interval '20' day following) from dl_emp where hiredate between date '1981-11-01' "
     "and date '1981-12-31' order by hiredate, ename",
     "KING|3\nFORD|3\nJAMES|3", nullptr},
    // Row limits with a variable-free expression, and OFFSET past the rows.
    {"FetchFirstExpression",
     "select ename from dl_emp order by empno fetch first 1 + 1 rows only", "SMITH\nALLEN",
     nullptr},
    {"OffsetOfExpression",
     "select ename from dl_emp order by empno offset 2 * 4 rows fetch next 1 row only", "FORD",
     nullptr},
    {"OffsetPastTheRows", "select ename from dl_emp order by empno offset 20 rows", "", nullptr},
    // Hierarchies: LEVEL and a path in ORDER BY, the tree of a department.
    {"HierarchyWithinDepartment",
     "select lpad(' ', 2 * (level - 1)) || ename from dl_emp where deptno = 20 "
     "start with ename = 'JONES' connect by prior empno = mgr order siblings by ename",
     "JONES\n  FORD\n    SMITH\n  SCOTT", nullptr},
    {"PathOfNumbers",
     "select sys_connect_by_path(empno, '>') from dl_emp where connect_by_isleaf = 1 "
     "start with empno = 7698 connect by prior empno = mgr order by 1",
     ">7698>7499\n>7698>7900", nullptr},
    // A set operator's ORDER BY names the first query's columns.
    {"UnionOrderByName",
     "select ename name, sal from dl_emp where deptno = 10 union all "
     "select dname, null from dl_dept where deptno = 10 order by name",
     "ACCOUNTING|\nCLARK|2450\nKING|5000", nullptr},
    {"UnionOrderByOtherName",
     "select ename from dl_emp union select dname from dl_dept order by dname", nullptr,
     "ORA-00904"},
    // Correlated EXISTS and NOT IN with NULLs.
    {"NotInWithNull",
     "select count(*) from dl_dept where deptno not in (select deptno from dl_emp)", "0",
     nullptr},
    {"CorrelatedExists",
     "select dname from dl_dept d where exists (select 1 from dl_emp e "
     "where e.deptno = d.deptno and e.job = 'CLERK') order by dname",
     "RESEARCH\nSALES", nullptr},
    // More of each kind as the reference writes them.
    {"GrandTotalOfGroupingSets",
     "select deptno, job, sum(sal) from dl_emp group by grouping sets ((deptno, job), ()) "
     "having grouping_id(deptno, job) = 3",
     "||22625", nullptr},
    {"RollupWithRussianTotal",
     "select decode(grouping(job), 1, 'Всего', job), count(*) from dl_emp where deptno = 10 "
     "group by rollup(job) order by grouping(job), job",
     "MANAGER|1\nPRESIDENT|1\nВсего|2", nullptr},
    {"GreaterThanAnyOfList",
     "select ename from dl_emp where sal > any (2000, 3000) and deptno = 10 order by ename",
     "CLARK\nKING", nullptr},
    {"NaturalJoinOfSubquery",
     "select ename, dname from dl_emp natural join (select deptno, dname from dl_dept) "
     "where ename = 'KING'",
     "KING|ACCOUNTING", nullptr},
    {"WithColumnList", "with t (a, b) as (select 1, 2 from dual) select a + b from t", "3",
     nullptr},
    {"TwoRecursiveQueries",
     "with a (n) as (select 1 from dual union all select n + 1 from a where n < 2), "
     "b (m) as (select 10 from dual union all select m + 10 from b where m < 20) "
     "select n, m from a, b order by n, m",
     "1|10\n1|20\n2|10\n2|20", nullptr},
    {"StartWithInSubquery",
     "select root, count(*) from (select connect_by_root ename root from dl_emp "
     "start with empno in (select empno from dl_emp where job = 'MANAGER') "
     "connect by prior empno = mgr) group by root order by 1",
     "BLAKE|3\nCLARK|1\nJONES|4", nullptr},
    {"RootInWhere",
     "select ename from dl_emp where connect_by_root ename = 'BLAKE' and level > 1 "
     "start with mgr = 7839 connect by prior empno = mgr order by ename",
     "ALLEN\nJAMES", nullptr},
    {"RankPerDepartment",
     "select deptno, ename from (select deptno, ename, rank() over (partition by deptno "
     "order by sal desc) rk from dl_emp where deptno is not null) where rk = 1 "
     "order by deptno, ename",
     "10|KING\n20|FORD\n20|SCOTT\n30|BLAKE", nullptr},
    // A cursor variable of a block goes to a bind only by opening the bind itself.
    {"CursorVariableToBind",
     "declare c sys_refcursor; begin open c for select 1 from dual; :c := c; end;", nullptr,
     "ORA-03001: unimplemented feature: a cursor variable given to a bind"},
    // DUAL.
    {"Dual", "select dummy, count(*) from dual group by dummy", "X|1", nullptr},
    {"DualInJoin", "select e.ename from dl_emp e, dual where e.empno = 7839", "KING", nullptr},
    {"DualWhereNotExists",
     "select 'none' from dual where not exists (select 1 from dl_emp where deptno = 40)", "none",
     nullptr},
};

// More query constructs of the same kinds, each written as the reference writes it, over the
// tables above and tables these cases make through the set.
inline const DialectCase kMoreConstructCases[] = {
    // NATURAL JOIN and USING over three tables, with aggregates, in subqueries and views.
    {"UsingThreeTablesGrouped",
     "select dname, count(*), sum(bonus) from dl_emp join dl_dept using (deptno) "
     "join dv_bonus using (empno) group by dname order by dname",
     "ACCOUNTING|1|100\nSALES|1|10", nullptr},
    {"NaturalJoinInSubquery",
     "select dname from dl_dept where deptno in (select deptno from dl_emp natural join "
     "dv_bonus) order by dname",
     "ACCOUNTING\nSALES", nullptr},
    {"NaturalLeftJoinCounted",
     "select dname, count(empno) from dl_dept natural left join dl_emp group by dname "
     "order by dname",
     "ACCOUNTING|2\nOPERATIONS|0\nRESEARCH|4\nSALES|3", nullptr},
    {"NaturalFullJoinCounted",
     "select count(*), count(deptno), count(ename) from dl_emp natural full join dl_dept",
     "11|10|10", nullptr},
    {"UsingTwoColumns",
     "select ename, grade from dl_emp join dl_grade using (deptno, job) order by ename",
     "FORD|A\nJAMES|C2\nSCOTT|A\nSMITH|C", nullptr},
    {"UsingColumnInWhereAndGroup",
     "select deptno, max(sal) from dl_emp e join dl_dept d using (deptno) where deptno > 10 "
     "group by deptno order by deptno",
     "20|3000\n30|2850", nullptr},
    {"NaturalJoinNullColumnsDoNotMatch",
     "select count(*) from dl_emp_view natural join dl_emp natural join dl_dept", "8", nullptr},
    {"CreateNaturalView",
     "create or replace view dq_emp_loc as select ename, dname, loc from dl_emp "
     "natural join dl_dept",
     nullptr, nullptr},
    {"NaturalView", "select count(*) from dq_emp_loc where loc = 'CHICAGO'", "3", nullptr},
    // PIVOT over WITH and inline views, filtered and ordered after, its columns in expressions.
    {"PivotOfWithFilteredAndOrdered",
     "with s as (select deptno, job, sal from dl_emp where deptno is not null) "
     "select * from s pivot (sum(sal) for job in ('CLERK' as clerk, 'MANAGER' as mgr)) "
     "where mgr is not null order by deptno desc",
     "30|950|2850\n20|800|2975\n10||2450", nullptr},
    {"PivotColumnsInExpression",
     "select deptno, nvl(clerk, 0) + nvl(analyst, 0) from (select deptno, job, sal from dl_emp) "
     "pivot (sum(sal) for job in ('CLERK' clerk, 'ANALYST' analyst)) where deptno is not null "
     "order by deptno",
     "10|0\n20|6800\n30|950", nullptr},
    {"PivotOrderedByPivotedColumn",
     "select job, d20, d30 from (select job, deptno, sal from dl_emp) pivot (sum(sal) for "
     "deptno in (20 as d20, 30 as d30)) where job <> 'PRESIDENT' order by d20 desc nulls last, "
     "job",
     "ANALYST|6000|\nMANAGER|2975|2850\nCLERK|800|950\nSALESMAN||1600", nullptr},
    {"PivotCountPerDepartment",
     "select * from (select job, deptno from dl_emp) pivot (count(*) for deptno in "
     "(10 as d10, 20 as d20, 30 as d30)) order by job",
     "ANALYST|0|2|0\nCLERK|0|1|1\nMANAGER|1|1|1\nPRESIDENT|1|0|0\nSALESMAN|0|0|1", nullptr},
    {"PivotOfJoinWithSum",
     "select * from (select d.dname, e.job from dl_emp e join dl_dept d on e.deptno = d.deptno) "
     "pivot (count(*) for dname in ('ACCOUNTING' as acc, 'SALES' as sales)) "
     "where acc + sales > 0 order by job",
     "CLERK|0|1\nMANAGER|1|1\nPRESIDENT|1|0\nSALESMAN|0|1", nullptr},
    {"UnpivotExcludeNullsWithLabels",
     "select ename, what, val from (select ename, sal, comm_pct * 1000 as comm from dl_emp "
     "where deptno = 30) unpivot (val for what in (sal as 'Salary', comm as 'Comm')) "
     "order by ename, what",
     "ALLEN|Comm|300\nALLEN|Salary|1600\nBLAKE|Salary|2850\nJAMES|Salary|950", nullptr},
    {"UnpivotDefaultLabels",
     "select c, count(*) from (select empno, mgr, deptno from dl_emp) unpivot exclude nulls "
     "(v for c in (mgr, deptno)) group by c order by c",
     "DEPTNO|9\nMGR|8", nullptr},
    // Recursive WITH: descending searches, the search column, CYCLE of several columns,
    // beside a plain WITH entry; aggregates in the recursive member are refused.
    {"RecursiveWithBreadthFirstDescending",
     "with t (empno, ename, lvl) as (select empno, ename, 1 from dl_emp where empno = 7839 "
     "union all select e.empno, e.ename, t.lvl + 1 from dl_emp e join t on e.mgr = t.empno) "
     "search breadth first by ename desc set o select ename, lvl from t where lvl <= 2 "
     "order by o",
     "KING|1\nJONES|2\nCLARK|2\nBLAKE|2", nullptr},
    {"RecursiveWithDepthFirstOrder",
     "with t (empno, ename) as (select empno, ename from dl_emp where empno = 7839 "
     "union all select e.empno, e.ename from dl_emp e, t where e.mgr = t.empno) "
     "search depth first by ename set seq select ename from t order by seq",
     "KING\nBLAKE\nALLEN\nJAMES\nCLARK\nJONES\nFORD\nSMITH\nSCOTT", nullptr},
    {"RecursiveWithSearchColumnNumbers",
     "with t (empno, ename) as (select empno, ename from dl_emp where empno = 7839 "
     "union all select e.empno, e.ename from dl_emp e, t where e.mgr = t.empno) "
     "search depth first by ename desc, empno set seq select seq, ename from t "
     "where seq < 4 order by seq",
     "1|KING\n2|JONES\n3|SCOTT", nullptr},
    {"RecursiveWithSearchAndCycle",
     "with t (id, parent, name) as (select id, parent, name from dl_loop where id = 1 "
     "union all select l.id, l.parent, l.name from dl_loop l join t on l.parent = t.id) "
     "search depth first by name desc set o cycle id set c to 'Y' default 'N' "
     "select name, c, o from t order by o",
     "A|N|1\nB|N|2\nC|N|3\nA|Y|4", nullptr},
    {"RecursiveWithCycleOfTwoColumns",
     "with t (id, parent, name) as (select id, parent, name from dl_loop where id = 1 "
     "union all select l.id, l.parent, l.name from dl_loop l join t on l.parent = t.id) "
     "cycle id, name set c to 'Y' default 'N' select name, c from t order by c, name",
     "A|N\nB|N\nC|N\nA|Y", nullptr},
    {"RecursiveWithLevelsCounted",
     "with t (empno, lvl) as (select empno, 1 from dl_emp where empno = 7839 union all "
     "select e.empno, t.lvl + 1 from dl_emp e join t on e.mgr = t.empno) "
     "select lvl, count(*) from t group by lvl order by lvl",
     "1|1\n2|3\n3|4\n4|1", nullptr},
    {"RecursiveWithBesidePlainEntry",
     "with d as (select deptno from dl_dept where dname = 'RESEARCH'), "
     "t (empno, ename) as (select empno, ename from dl_emp where empno = 7839 union all "
     "select e.empno, e.ename from dl_emp e join t on e.mgr = t.empno) "
     "select ename from t where empno in (select empno from dl_emp natural join d) "
     "order by ename",
     "FORD\nJONES\nSCOTT\nSMITH", nullptr},
    {"RecursiveMemberAggregate",
     "with t (n) as (select 1 from dual union all select max(n) + 1 from t where n < 3) "
     "select n from t",
     nullptr, "ORA-32486: unsupported operation in recursive branch of recursive WITH clause"},
    // KEEP over partitions and as an aggregate of groups.
    {"KeepFirstAndLastOverPartition",
     "select ename, min(sal) keep (dense_rank first order by comm_pct) over (partition by "
     "deptno), max(sal) keep (dense_rank last order by comm_pct) over (partition by deptno) "
     "from dl_emp where deptno in (20, 30) order by deptno, ename",
     "FORD|800|3000\nJONES|800|3000\nSCOTT|800|3000\nSMITH|800|3000\n"
     "ALLEN|1600|2850\nBLAKE|1600|2850\nJAMES|1600|2850",
     nullptr},
    {"KeepCountOverPartition",
     "select ename, count(*) keep (dense_rank first order by sal desc) over (partition by "
     "deptno), max(ename) keep (dense_rank first order by hiredate desc) over () "
     "from dl_emp where deptno = 20 order by ename",
     "FORD|2|SCOTT\nJONES|2|SCOTT\nSCOTT|2|SCOTT\nSMITH|2|SCOTT", nullptr},
    {"KeepLastOfSeveralKeys",
     "select job, sum(sal) keep (dense_rank last order by hiredate, empno) from dl_emp "
     "where deptno is not null group by job order by job",
     "ANALYST|3000\nCLERK|950\nMANAGER|2450\nPRESIDENT|5000\nSALESMAN|1600", nullptr},
    // Windows: frames, ties of the default frame, IGNORE NULLS, offsets, NTILE, ranks.
    {"RangeUnboundedAndDefaultFrameTies",
     "select ename, sum(sal) over (order by sal range unbounded preceding), "
     "count(*) over (order by sal) from dl_emp where deptno = 20 order by sal, ename",
     "SMITH|800|1\nJONES|3775|2\nFORD|9775|4\nSCOTT|9775|4", nullptr},
    {"RangeOfThreeMonths",
     "select ename, count(*) over (order by hiredate range between interval '3' month "
     "preceding and current row) from dl_emp where deptno is not null "
     "order by hiredate, ename",
     "SMITH|1\nALLEN|2\nJONES|2\nBLAKE|3\nCLARK|3\nKING|1\nFORD|3\nJAMES|3\nSCOTT|1", nullptr},
    {"RunningTotalPerPartition",
     "select ename, sum(sal) over (partition by deptno order by hiredate rows between "
     "unbounded preceding and current row), dense_rank() over (order by sal desc) "
     "from dl_emp where deptno = 20 order by hiredate",
     "SMITH|800|3\nJONES|3775|2\nFORD|6775|1\nSCOTT|9775|1", nullptr},
    {"RowsTwoBeforeOneAfter",
     "select ename, avg(sal) over (order by empno rows between 2 preceding and 1 following) "
     "from dl_emp where deptno = 30 order by empno",
     "ALLEN|2225\nBLAKE|1800\nJAMES|1800", nullptr},
    {"FirstAndLastValueIgnoreNullsDefaultFrame",
     "select id, first_value(v) ignore nulls over (order by id), "
     "last_value(v) ignore nulls over (order by id) from (select 1 id, null v from dual "
     "union all select 2, 10 from dual union all select 3, null from dual "
     "union all select 4, 20 from dual) order by id",
     "1||\n2|10|10\n3|10|10\n4|10|20", nullptr},
    {"LagLeadOffsetsAndDefaults",
     "select ename, lag(sal, 2, 0) over (order by empno), lead(ename, 1, 'none') over "
     "(partition by deptno order by sal, empno) from dl_emp where deptno = 20 order by empno",
     "SMITH|0|JONES\nJONES|0|SCOTT\nSCOTT|800|FORD\nFORD|2975|none", nullptr},
    {"NtileOfUnevenRows",
     "select n, count(*) from (select ntile(4) over (order by empno) n from dl_emp "
     "where deptno is not null) group by n order by n",
     "1|3\n2|2\n3|2\n4|2", nullptr},
    {"RowNumberFilteredOutside",
     "select ename from (select ename, row_number() over (partition by deptno order by sal desc, "
     "ename) rn from dl_emp where deptno is not null) where rn = 2 order by ename",
     "ALLEN\nCLARK\nSCOTT", nullptr},
    {"AnalyticOverGroups",
     "select deptno, sum(sal), rank() over (order by sum(sal) desc), sum(sum(sal)) over () "
     "from dl_emp where deptno is not null group by deptno order by deptno",
     "10|7450|2|22625\n20|9775|1|22625\n30|5400|3|22625", nullptr},
    // INSERT ALL and FIRST into one table twice; a sequence's NEXTVAL once per source row.
    {"CreateLog", "create table dq_log (n number, what varchar2(10))", nullptr, nullptr},
    {"CreateLogSequence", "create sequence dq_log_seq start with 100", nullptr, nullptr},
    {"InsertAllSameTableTwice",
     "insert all into dq_log values (empno, 'A') into dq_log values (empno + 1, 'B') "
     "select empno from dl_emp where deptno = 10",
     nullptr, nullptr},
    {"InsertedSameTableTwice", "select n, what from dq_log order by n",
     "7782|A\n7783|B\n7839|A\n7840|B", nullptr},
    {"InsertAllNextvalOncePerRow",
     "insert all into dq_log values (dq_log_seq.nextval, 'X') "
     "into dq_log values (dq_log_seq.nextval, 'Y') select deptno from dl_dept where deptno <= 20",
     nullptr, nullptr},
    {"InsertedNextvalOncePerRow",
     "select n, what from dq_log where what in ('X', 'Y') order by n, what",
     "100|X\n100|Y\n101|X\n101|Y", nullptr},
    {"InsertFirstSameTable",
     "insert first when sal >= 3000 then into dq_log values (empno, 'TOP') "
     "when sal >= 2000 then into dq_log values (empno, 'MID') "
     "when 1 = 1 then into dq_log values (empno, 'LOW') "
     "select empno, sal from dl_emp where deptno = 20",
     nullptr, nullptr},
    {"InsertedFirstSameTable",
     "select what, count(*) from dq_log where what in ('TOP', 'MID', 'LOW') group by what "
     "order by what",
     "LOW|1\nMID|1\nTOP|2", nullptr},
    // MERGE on two columns, its DELETE on the updated values, and unstable source rows.
    {"CreateStock", "create table dq_stock (item number, wh number, qty number)", nullptr, nullptr},
    {"FillStock",
     "insert into dq_stock select 1, 1, 10 from dual union all select 1, 2, 20 from dual "
     "union all select 2, 1, 5 from dual",
     nullptr, nullptr},
    {"MergeOnTwoColumns",
     "merge into dq_stock s using (select 1 item, 2 wh, 7 qty from dual union all "
     "select 2, 2, 3 from dual) n on (s.item = n.item and s.wh = n.wh) "
     "when matched then update set s.qty = s.qty + n.qty "
     "when not matched then insert (item, wh, qty) values (n.item, n.wh, n.qty)",
     nullptr, nullptr},
    {"MergedOnTwoColumns", "select item, wh, qty from dq_stock order by item, wh",
     "1|1|10\n1|2|27\n2|1|5\n2|2|3", nullptr},
    {"MergeDeleteUpdatedToZero",
     "merge into dq_stock s using (select 1 item, 2 wh, 27 qty from dual) n "
     "on (s.item = n.item and s.wh = n.wh) when matched then update set s.qty = s.qty - n.qty "
     "delete where s.qty = 0",
     nullptr, nullptr},
    {"MergedDeleteUpdatedToZero", "select item, wh, qty from dq_stock order by item, wh",
     "1|1|10\n2|1|5\n2|2|3", nullptr},
    {"MergeUnstableSource",
     "merge into dq_stock s using (select 2 item, 1 wh, 1 qty from dual union all "
     "select 2, 1, 2 from dual) n on (s.item = n.item and s.wh = n.wh) "
     "when matched then update set s.qty = n.qty",
     nullptr, "ORA-30926: unable to get a stable set of rows in the source tables"},
    // LATERAL and APPLY with aggregates and row limits.
    {"LateralAggregates",
     "select d.dname, x.n, x.top from dl_dept d, lateral (select count(*) n, max(sal) top "
     "from dl_emp e where e.deptno = d.deptno) x order by d.deptno",
     "ACCOUNTING|2|5000\nRESEARCH|4|3000\nSALES|3|2850\nOPERATIONS|0|", nullptr},
    {"CrossApplyTopOne",
     "select d.dname, t.ename from dl_dept d cross apply (select ename from dl_emp e "
     "where e.deptno = d.deptno order by sal desc, ename fetch first 1 row only) t "
     "order by d.dname",
     "ACCOUNTING|KING\nRESEARCH|FORD\nSALES|BLAKE", nullptr},
    {"OuterApplyNoRows",
     "select d.dname, c.ename from dl_dept d outer apply (select ename from dl_emp e "
     "where e.deptno = d.deptno and e.job = 'CLERK') c order by d.deptno",
     "ACCOUNTING|\nRESEARCH|SMITH\nSALES|JAMES\nOPERATIONS|", nullptr},
    // Quantified comparisons with NULL in the list: three-valued logic.
    {"NotInListWithNull", "select count(*) from dl_emp where deptno not in (10, null)", "0",
     nullptr},
    {"NotEqualAllWithNull", "select count(*) from dl_emp where deptno != all (10, null)", "0",
     nullptr},
    {"EqualsAnyWithNull", "select count(*) from dl_emp where deptno = any (10, null)", "2",
     nullptr},
    {"GreaterThanSomeWithNull",
     "select count(*) from dl_emp where sal > some (select sal from dl_emp "
     "where deptno is null or deptno = 30)",
     "7", nullptr},
    {"GreaterThanAllWithNull",
     "select count(*) from dl_emp where sal > all (select sal from dl_emp "
     "where deptno is null or deptno = 30)",
     "0", nullptr},
    {"NotEqualAllSubquery",
     "select dname from dl_dept where deptno <> all (select deptno from dl_emp "
     "where deptno is not null)",
     "OPERATIONS", nullptr},
    // Row limits ordered by expressions; OFFSET alone.
    {"FetchWithTiesOfExpression",
     "select ename from (select ename from dl_emp where deptno = 20 order by trunc(sal / 1000) "
     "desc fetch first 1 row with ties) order by ename",
     "FORD\nSCOTT", nullptr},
    {"FetchPercentOfExpression",
     "select ename from dl_emp where deptno is not null order by length(ename), ename "
     "fetch first 25 percent rows only",
     "FORD\nKING\nALLEN", nullptr},
    {"OffsetWithoutFetch", "select ename from dl_emp where deptno = 10 order by sal offset 1 row",
     "KING", nullptr},
    // CONNECT BY: indented trees ordered descending, PRIOR selected, two conditions, a view.
    {"IndentedTreeSiblingsDescending",
     "select lpad(' ', 2 * level - 2) || ename from dl_emp start with empno = 7839 "
     "connect by prior empno = mgr order siblings by ename desc",
     "KING\n  JONES\n    SCOTT\n    FORD\n      SMITH\n  CLARK\n  BLAKE\n    JAMES\n    ALLEN",
     nullptr},
    {"PriorInSelect",
     "select ename, prior ename from dl_emp start with empno = 7698 "
     "connect by prior empno = mgr order siblings by ename",
     "BLAKE|\nALLEN|BLAKE\nJAMES|BLAKE", nullptr},
    {"ConnectByTwoPriorConditions",
     "select ename from dl_emp start with empno = 7839 "
     "connect by prior empno = mgr and prior deptno = deptno order siblings by ename",
     "KING\nCLARK", nullptr},
    {"HierarchyOverView",
     "select ename, level from dl_emp_view start with mgr is null "
     "connect by prior empno = mgr and level <= 2 order siblings by ename",
     "KING|1\nBLAKE|2\nCLARK|2\nJONES|2\nNOBODY|1", nullptr},
    // The tree carries an inline view's rows column by column.
    {"HierarchyOverInlineView",
     "select level, ename from (select empno, ename, mgr from dl_emp where deptno = 30) "
     "start with mgr = 7839 connect by prior empno = mgr order by level, ename",
     "1|BLAKE\n2|ALLEN\n2|JAMES", nullptr},
    {"SumPerRoot",
     "select connect_by_root ename, sum(sal) from dl_emp start with mgr = 7839 "
     "connect by prior empno = mgr group by connect_by_root ename order by 1",
     "BLAKE|5400\nCLARK|2450\nJONES|9775", nullptr},
    {"LeavesAndPathsSiblingsDescending",
     "select ename, connect_by_isleaf, sys_connect_by_path(ename, '/') from dl_emp "
     "start with ename = 'BLAKE' connect by prior empno = mgr order siblings by ename desc",
     "BLAKE|0|/BLAKE\nJAMES|1|/BLAKE/JAMES\nALLEN|1|/BLAKE/ALLEN", nullptr},
    {"LevelBars", "select level, lpad('*', level, '*') from dual connect by level <= 3",
     "1|*\n2|**\n3|***", nullptr},
    {"JoinUsingWithQuery",
     "with t as (select deptno, sum(sal) s from dl_emp group by deptno) "
     "select d.dname, t.s from dl_dept d join t using (deptno) order by 1",
     "ACCOUNTING|7450\nRESEARCH|9775\nSALES|5400", nullptr},
    {"HavingNestedAggregate",
     "select job, count(*) from dl_emp group by job having count(*) = "
     "(select max(count(*)) from dl_emp group by job) order by job",
     "CLERK|3\nMANAGER|3", nullptr},
    // GROUPING SETS, ROLLUP and CUBE: composite columns, GROUP_ID, HAVING on GROUPING.
    {"RollupOfCompositeColumn",
     "select deptno, job, count(*) from dl_emp where deptno in (10, 20) "
     "group by rollup((deptno, job)) order by deptno, job",
     "10|MANAGER|1\n10|PRESIDENT|1\n20|ANALYST|2\n20|CLERK|1\n20|MANAGER|1\n||6", nullptr},
    {"GroupIdOfDuplicates",
     "select deptno, group_id(), count(*) from dl_emp where deptno = 10 "
     "group by deptno, rollup(deptno) order by 2",
     "10|0|2\n10|1|2", nullptr},
    {"HavingGroupIdZero",
     "select deptno, count(*) from dl_emp where deptno is not null "
     "group by deptno, rollup(deptno) having group_id() = 0 order by deptno",
     "10|2\n20|4\n30|3", nullptr},
    {"GroupIdFilteredOutside",
     "select deptno, n from (select deptno, group_id() g, count(*) n from dl_emp "
     "where deptno is not null group by deptno, rollup(deptno)) where g = 0 order by deptno",
     "10|2\n20|4\n30|3", nullptr},
    {"GroupIdOfGroupingSets",
     "select deptno, job, group_id() from dl_emp where deptno = 10 "
     "group by grouping sets ((deptno, job), (deptno, job), deptno) order by 3, 2",
     "10|MANAGER|0\n10|PRESIDENT|0\n10||0\n10|MANAGER|1\n10|PRESIDENT|1", nullptr},
    {"CubeHavingGrouping",
     "select job, count(*) from dl_emp group by cube(job) "
     "having grouping(job) = 1 or count(*) > 2 order by job",
     "CLERK|3\nMANAGER|3\n|10", nullptr},
    // Set operators: NULLs are equal to each other; an expression in a compound ORDER BY.
    {"IntersectOfNulls",
     "select count(*) from (select comm_pct from dl_emp intersect "
     "select to_number(null) from dual)",
     "1", nullptr},
    {"MinusKeepsNull",
     "select count(*) from (select deptno from dl_emp minus select deptno from dl_dept)", "1",
     nullptr},
    {"UnionOrderByExpression",
     "select ename from dl_emp union select dname from dl_dept order by lower(ename)", nullptr,
     "ORA-01785: ORDER BY item must be the number of a SELECT-list expression"},
    // ROWNUM numbers the rows before ORDER BY of the same query sorts them.
    {"RownumBeforeOrderBy", "select rownum, ename from dl_emp where deptno = 10 order by ename",
     "2|CLARK\n1|KING", nullptr},
    {"RownumLimitsBeforeOrderBy",
     "select ename, sal from dl_emp where rownum <= 3 order by sal desc",
     "KING|5000\nJONES|2975\nBLAKE|2850", nullptr},
    {"RownumPageBetween",
     "select ename, rn from (select x.*, rownum rn from (select ename from dl_emp "
     "where deptno is not null order by sal desc, ename) x) where rn between 4 and 5",
     "JONES|4\nBLAKE|5", nullptr},
    {"RownumAboveOne", "select count(*) from dl_emp where rownum > 1", "0", nullptr},
    // (+) joins on several columns and with constants; Oracle's refusals.
    {"OuterJoinSeveralColumns",
     "select e.ename, g.grade from dl_emp e, dl_grade g where e.deptno = g.deptno(+) "
     "and e.job = g.job(+) and e.deptno = 20 order by e.ename",
     "FORD|A\nJONES|\nSCOTT|A\nSMITH|C", nullptr},
    {"OuterJoinWithConstant",
     "select e.ename, d.loc from dl_emp e, dl_dept d where e.deptno = d.deptno(+) "
     "and d.loc(+) = 'DALLAS' and e.deptno in (10, 20) order by e.ename",
     "CLARK|\nFORD|DALLAS\nJONES|DALLAS\nKING|\nSCOTT|DALLAS\nSMITH|DALLAS", nullptr},
    {"OuterJoinBothWays",
     "select count(*) from dl_emp e, dl_dept d where e.deptno(+) = d.deptno "
     "and d.deptno(+) = e.deptno",
     nullptr, "ORA-01416: two tables cannot be outer-joined to each other"},
    {"OuterJoinWithOrFilter",
     "select e.ename, d.dname from dl_emp e, dl_dept d where e.deptno = d.deptno(+) "
     "and (e.sal > 2900 or e.sal is null) order by e.ename",
     "FORD|RESEARCH\nJONES|RESEARCH\nKING|ACCOUNTING\nNOBODY|\nSCOTT|RESEARCH", nullptr},
    {"OuterJoinInsideOr",
     "select count(*) from dl_emp e, dl_dept d where e.deptno = d.deptno(+) "
     "and (d.loc(+) = 'DALLAS' or e.sal > 1000)",
     nullptr, "ORA-01719: outer join operator (+) not allowed in operand of OR or IN"},
    // DUAL as a row generator.
    {"RownumGenerator", "select rownum from dual connect by rownum <= 3", "1\n2\n3", nullptr},
    {"GeneratorJoined",
     "select d.dname, n.l from dl_dept d, (select level l from dual connect by level <= 2) n "
     "where d.deptno = 10 order by n.l",
     "ACCOUNTING|1\nACCOUNTING|2", nullptr},
    // Scalar subqueries in SELECT and ORDER BY; one that finds no row is NULL.
    {"ScalarSubqueriesAndOrder",
     "select d.dname, (select count(*) from dl_emp e where e.deptno = d.deptno) n, "
     "(select max(sal) from dl_emp e where e.deptno = d.deptno) top from dl_dept d "
     "order by (select sum(sal) from dl_emp e where e.deptno = d.deptno) nulls first",
     "OPERATIONS|0|\nSALES|3|2850\nACCOUNTING|2|5000\nRESEARCH|4|3000", nullptr},
    {"ScalarSubqueryOfNoRow",
     "select nvl((select ename from dl_emp where empno = 1), 'none') from dual", "none", nullptr},
    // Correlated UPDATE and DELETE.
    {"CreateEmpCopy", "create table dq_emp as select empno, ename, sal, deptno from dl_emp",
     nullptr, nullptr},
    {"UpdateCorrelated",
     "update dq_emp e set sal = (select max(sal) from dl_emp x where x.deptno = e.deptno) "
     "where deptno = 30",
     nullptr, nullptr},
    {"UpdateSeveralColumnsCorrelated",
     "update dq_emp e set (sal, ename) = (select sal + 1, lower(ename) from dl_emp x "
     "where x.empno = e.empno) where empno = 7839",
     nullptr, nullptr},
    {"UpdatedCorrelated",
     "select ename, sal from dq_emp where deptno = 30 or empno = 7839 order by empno",
     "ALLEN|2850\nBLAKE|2850\nking|5001\nJAMES|2850", nullptr},
    {"DeleteCorrelated",
     "delete from dq_emp e where sal < (select avg(sal) from dl_emp x "
     "where x.deptno = e.deptno)",
     nullptr, nullptr},
    {"DeletedCorrelated", "select count(*) from dq_emp", "8", nullptr},
    // WITH inside subqueries.
    {"WithInInSubquery",
     "select dname from dl_dept where deptno in (with t as (select deptno from dl_emp "
     "where job = 'ANALYST') select deptno from t)",
     "RESEARCH", nullptr},
    {"WithInScalarSubquery",
     "select (with t as (select sal from dl_emp where deptno = 10) select sum(sal) from t) "
     "from dual",
     "7450", nullptr},
    {"WithInInlineView", "select b from (with t as (select 1 a from dual) select a + 1 b from t)",
     "2", nullptr},
    // CASE with NULL: a simple CASE never matches NULL; a searched one can test it.
    {"CaseWithNull",
     "select ename, case comm_pct when null then 'null' else 'other' end, "
     "case when comm_pct is null then 'none' end, case null when null then 'y' else 'n' end "
     "from dl_emp where deptno = 30 order by ename",
     "ALLEN|other||n\nBLAKE|other|none|n\nJAMES|other|none|n", nullptr},
    // Views over several tables.
    {"CreateJoinedView",
     "create or replace view dq_dept_pay as select d.dname, count(e.empno) n, "
     "sum(e.sal) total from dl_dept d left join dl_emp e on e.deptno = d.deptno "
     "group by d.dname",
     nullptr, nullptr},
    {"JoinedView", "select dname, n, total from dq_dept_pay where n < 3 order by dname",
     "ACCOUNTING|2|7450\nOPERATIONS|0|", nullptr},
    {"ViewJoinedToTables",
     "select v.ename, d.dname from dl_emp_view v join dl_emp e on e.empno = v.empno "
     "join dl_dept d on d.deptno = e.deptno where v.mgr = 7566 order by 1",
     "FORD|RESEARCH\nSCOTT|RESEARCH", nullptr},
    // HAVING GROUP_ID() = 0 keeps one group of each repeated grouping set, beside other
    // conditions and in a subquery; another test of it filters the groups outside.
    {"HavingGroupIdZeroWithGroupingSets",
     "select deptno, job, count(*) from dl_emp where deptno = 10 group by grouping sets "
     "((deptno, job), (deptno, job), deptno) having group_id() = 0 and count(*) >= 1 "
     "order by job",
     "10|MANAGER|1\n10|PRESIDENT|1\n10||2", nullptr},
    {"HavingGroupIdZeroGroupIdSelected",
     "select deptno, group_id(), count(*) from dl_emp where deptno = 10 "
     "group by deptno, rollup(deptno) having group_id() = 0",
     "10|0|2", nullptr},
    {"HavingGroupIdZeroInSubquery",
     "select count(*) from (select deptno from dl_emp group by deptno, rollup(deptno) "
     "having group_id() = 0)",
     "4", nullptr},
    {"HavingGroupIdOne",
     "select deptno from dl_emp group by deptno, rollup(deptno) having group_id() = 1 "
     "order by deptno",
     "10\n20\n30\n", nullptr},
    // CONNECT BY over an inline view: its columns by alias, qualified or not, PRIOR in the
    // list, paths, roots, leaves and *; a PRIOR column the view lacks.
    {"HierarchyOverAliasedInlineView",
     "select v.ename, prior v.ename, sys_connect_by_path(v.ename, '/') from (select empno, "
     "ename, mgr boss from dl_emp where deptno = 20 or mgr is null) v start with v.boss is null "
     "connect by prior v.empno = v.boss order siblings by v.ename",
     "KING||/KING\nJONES|KING|/KING/JONES\nFORD|JONES|/KING/JONES/FORD\n"
     "SMITH|FORD|/KING/JONES/FORD/SMITH\nSCOTT|JONES|/KING/JONES/SCOTT\nNOBODY||/NOBODY",
     nullptr},
    {"HierarchyOverInlineViewRootsAndLeaves",
     "select ename, connect_by_root ename, connect_by_isleaf from (select empno, ename, "
     "nvl(mgr, 0) boss from dl_emp where deptno = 30 or empno = 7839) start with boss = 0 "
     "connect by prior empno = boss order siblings by ename",
     "KING|KING|0\nBLAKE|KING|0\nALLEN|KING|1\nJAMES|KING|1", nullptr},
    {"HierarchyOverInlineViewStar",
     "select * from (select empno, ename, mgr from dl_emp) where level = 2 "
     "start with mgr is null connect by prior empno = mgr order by ename",
     "7698|BLAKE|7839\n7782|CLARK|7839\n7566|JONES|7839", nullptr},
    {"HierarchyOverInlineViewUnknownPrior",
     "select level from (select empno, ename, mgr from dl_emp) start with mgr is null "
     "connect by prior salary = mgr",
     nullptr, "ORA-00904: \"SALARY\": invalid identifier"},
    {"HierarchyOverInlineViewOfStar",
     "select level, count(*) from (select * from dl_emp) start with mgr is null "
     "connect by prior empno = mgr group by level order by level",
     "1|2\n2|3\n3|4\n4|1", nullptr},
    // Cut short or unbalanced: an error, never a crash.
    {"HierarchyOverInlineViewCutShort",
     "select level from (select empno, mgr from dl_emp) start with mgr is null "
     "connect by prior",
     nullptr, "ORA-"},
    {"HierarchyOverUnclosedInlineView",
     "select level from (select empno, (mgr from dl_emp connect by prior empno = mgr", nullptr,
     "ORA-"},
    {"HavingGroupIdCutShort",
     "select deptno from dl_emp group by rollup(deptno) having group_id() =", nullptr,
     "ORA-"},
    // ROWNUM numbers the rows before ORDER BY sorts them by qualified columns and expressions.
    {"RownumBeforeOrderByQualified",
     "select e.ename, e.sal from dl_emp e where rownum <= 3 order by e.sal",
     "BLAKE|2850\nJONES|2975\nKING|5000", nullptr},
    {"RownumBeforeOrderByExpression",
     "select ename from dl_emp where deptno = 20 and rownum <= 2 order by lower(ename) desc",
     "SCOTT\nJONES", nullptr},
    {"RownumSelectedBeforeOrderByQualified",
     "select rownum, e.ename from dl_emp e where rownum <= 3 order by e.ename",
     "3|BLAKE\n2|JONES\n1|KING", nullptr},
    {"RownumOfJoinBeforeOrderByQualified",
     "select e.ename, d.dname from dl_emp e, dl_dept d where d.deptno = e.deptno "
     "and e.deptno = 10 and rownum <= 5 order by e.ename desc",
     "KING|ACCOUNTING\nCLARK|ACCOUNTING", nullptr},
    // (+) conditions in an operand of an OR of the WHERE or compared by IN.
    {"OuterJoinBesideTopLevelOr",
     "select count(*) from dl_emp e, dl_dept d where e.deptno = d.deptno(+) and e.sal > 1000 "
     "or e.comm_pct is null",
     nullptr, "ORA-01719: outer join operator (+) not allowed in operand of OR or IN"},
    {"OuterJoinWithIn",
     "select count(*) from dl_emp e, dl_dept d where e.deptno = d.deptno(+) "
     "and d.loc(+) in ('DALLAS', 'BOSTON')",
     nullptr, "ORA-01719: outer join operator (+) not allowed in operand of OR or IN"},
};

// PL/SQL blocks with explicit cursors, cursor FOR loops, BULK COLLECT and FORALL; the block
// gives its text through :r.
inline const BlockCase kConstructBlockCases[] = {
    {"CursorForLoopWithParameter",
     "declare cursor c (d number) is select ename from dl_emp where deptno = d order by ename; "
     "begin :r := ''; for e in c(20) loop :r := :r || e.ename || ','; end loop; end;",
     "FORD,JONES,SCOTT,SMITH,"},
    {"ForLoopOverQuery",
     "begin :r := ''; for x in (select dname from dl_dept order by deptno desc) loop "
     ":r := :r || substr(x.dname, 1, 1); end loop; end;",
     "OSRA"},
    {"CursorAttributes",
     "declare cursor c is select empno from dl_emp where deptno = 10; v number; "
     "s varchar2(50); begin if c%isopen then s := 'Y'; else s := 'N'; end if; open c; "
     "if c%isopen then s := s || 'Y'; end if; fetch c into v; if c%found then s := s || 'F'; "
     "end if; s := s || c%rowcount; close c; if not c%isopen then s := s || 'N'; end if; "
     ":r := s; end;",
     "NYF1N"},
    {"ExitWhenRowcount",
     "declare cursor c is select ename from dl_emp order by sal desc nulls last, ename; "
     "v varchar2(10); begin :r := ''; open c; loop fetch c into v; "
     "exit when c%notfound or c%rowcount > 3; :r := :r || v || ' '; end loop; close c; end;",
     "KING FORD SCOTT "},
    {"TableRowtype",
     "declare e dl_emp%rowtype; begin select * into e from dl_emp where empno = 7788; "
     ":r := e.ename || ' ' || e.job || ' ' || e.deptno; end;",
     "SCOTT ANALYST 20"},
    {"BulkCollect",
     "declare type t is table of dl_emp.ename%type; names t; begin "
     "select ename bulk collect into names from dl_emp where deptno = 30 order by ename; "
     ":r := names.count || ' ' || names(1) || ' ' || names(names.last); end;",
     "3 ALLEN JAMES"},
    {"FetchBulkCollectLimit",
     "declare cursor c is select empno from dl_emp order by empno; type t is table of number; "
     "ids t; n number := 0; begin open c; loop fetch c bulk collect into ids limit 4; "
     "n := n + 1; exit when c%notfound; end loop; close c; :r := n || ' ' || ids.count; end;",
     "3 2"},
    {"Forall",
     "declare type t is table of number; ids t := t(7369, 7499); c number; s number; begin "
     "forall i in 1 .. ids.count update dl_emp set sal = sal + 1 where empno = ids(i); "
     "c := sql%rowcount; select sum(sal) into s from dl_emp where empno in (7369, 7499); "
     ":r := c || ' ' || s; end;",
     "2 2402"},
    {"RefCursorOpenedForQuery",
     "declare c sys_refcursor; v varchar2(10); begin "
     "open c for select ename from dl_emp where deptno = 10 order by ename; fetch c into v; "
     ":r := v; fetch c into v; :r := :r || ' ' || v || ' ' || c%rowcount; close c; end;",
     "CLARK KING 2"},
    {"RefCursorOfText",
     "declare type rc is ref cursor; c rc; v number; begin "
     "open c for 'select count(*) from dl_emp where deptno = :d' using 20; fetch c into v; "
     "close c; :r := v; end;",
     "4"},
    {"RefCursorLoopIntoRecord",
     "declare c sys_refcursor; e dl_emp%rowtype; n number := 0; begin "
     "open c for select * from dl_emp where deptno = 10; loop fetch c into e; "
     "exit when c%notfound; n := n + e.sal; end loop; :r := n || ' ' || c%rowcount; close c; "
     "end;",
     "7450 2"},
    {"SqlAttributes",
     "begin update dl_emp set sal = sal where deptno = 10; :r := sql%rowcount; "
     "if sql%found then :r := :r || 'F'; end if; delete from dl_emp where empno = 1; "
     "if sql%notfound then :r := :r || 'N'; end if; end;",
     "2FN"},
    {"BulkCollectRecords",
     "declare type t is table of dl_emp%rowtype; emps t; begin "
     "select * bulk collect into emps from dl_emp where deptno = 10 order by ename; "
     ":r := emps.count || ' ' || emps(1).ename || ' ' || emps(2).sal; end;",
     "2 CLARK 5000"},
    {"BulkCollectSeveralColumns",
     "declare type n is table of dl_emp.empno%type; type s is table of dl_emp.ename%type; "
     "ids n; names s; begin select empno, ename bulk collect into ids, names from dl_emp "
     "where deptno = 30 order by empno; :r := ids(1) + 1 || ' ' || names(ids.count); end;",
     "7500 JAMES"},
    {"CursorForUpdateWhereCurrentOf",
     "declare cursor c is select empno, sal from dl_emp where deptno = 10 for update; "
     "n number := 0; begin for e in c loop update dl_emp set sal = e.sal where current of c; "
     "n := n + 1; end loop; :r := n; end;",
     "2"},
    {"NestedCursorLoops",
     "begin :r := ''; for d in (select deptno, dname from dl_dept where deptno <= 20 "
     "order by deptno) loop :r := :r || d.dname || ':'; for e in (select ename from dl_emp "
     "where deptno = d.deptno order by ename) loop :r := :r || e.ename || ','; "
     "exit when e.ename = 'FORD'; end loop; :r := :r || ';'; end loop; end;",
     "ACCOUNTING:CLARK,KING,;RESEARCH:FORD,;"},
    {"RowcountInCursorForLoop",
     "declare cursor c (d number) is select ename from dl_emp where deptno = d "
     "order by ename; n number := 0; v varchar2(10); begin for e in c(30) loop "
     "n := c%rowcount; end loop; open c(30); fetch c into v; :r := n || v || c%rowcount; "
     "close c; end;",
     "3ALLEN1"},
    {"CursorParameterDefaults",
     "declare cursor c (d number := 30, j varchar2 default 'CLERK') is select count(*) cnt "
     "from dl_emp where deptno = d and job = j; n number; m number; begin open c; "
     "fetch c into n; close c; for r in c loop m := r.cnt; end loop; "
     "open c(20, 'ANALYST'); fetch c into m; close c; :r := n || m; end;",
     "12"},
    {"ForallInsertOfCollectedRows",
     "declare type t is table of dl_emp.empno%type; ids t; begin "
     "select empno bulk collect into ids from dl_emp where deptno = 10; "
     "forall i in ids.first .. ids.last insert into dv_bonus (empno, bonus) values (ids(i), 1); "
     ":r := sql%rowcount; end;",
     "2"},
    {"TableIndexedByInteger",
     "declare type t is table of varchar2(10) index by pls_integer; a t; begin "
     "a(5) := 'x'; a(6) := 'y'; :r := a.first || a.last || a.count || a(a.next(5)); "
     "if not a.exists(4) then :r := :r || 'N'; end if; end;",
     "562yN"},
    {"VarrayMethods",
     "declare type v is varray(5) of varchar2(10); a v := v('x'); begin a.extend; a(2) := 'y'; "
     "a.extend(2); :r := a.count || a(a.first) || a(a.next(1)) || a.last; "
     "if a.exists(4) and not a.exists(5) then :r := :r || 'E'; end if; a.delete; "
     ":r := :r || a.count; end;",
     "4xy4E0"},
};

// The tables the cases above create through the set, dropped before they run.
inline const char* const kConstructTablesSql = R"sql(
SET ROLE scott;
DROP TABLE IF EXISTS dq_low, dq_high, dq_pair, dq_bonus, dq_log, dq_stock, dq_emp CASCADE;
DROP SEQUENCE IF EXISTS dq_log_seq;
)sql";

}  // namespace qoci_dialect
