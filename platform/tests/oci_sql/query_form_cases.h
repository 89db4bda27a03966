#pragma once
// More query forms of Oracle's SQL reference over the EMP/DEPT/SALGRADE-like tables of
// dialect_cases.h and value_rule_cases.h: hierarchies over inline views, ROWNUM before a sort,
// GROUP_ID in HAVING, DML of inline views and DELETE without FROM, then joins, subqueries, WITH,
// windows, grouping, hierarchies, set operators, DML, DUAL and sorting. Each result is the one
// Oracle gives; the DML runs over tables made through the set.
#include "platform/tests/oci_sql/value_rule_cases.h"

namespace qoci_dialect {

inline const DialectCase kQueryFormCases[] = {
    // CONNECT BY over inline views of *, of unnamed expressions and of joins.
    {"HierarchyOverViewOfStar",
     "select ename, level from (select * from dl_emp where deptno = 20 or mgr is null) "
     "start with mgr is null connect by prior empno = mgr order siblings by ename",
     "KING|1\nJONES|2\nFORD|3\nSMITH|4\nSCOTT|3\nNOBODY|1", nullptr},
    {"HierarchyOverAliasedViewOfAliasStar",
     "select v.ename, prior v.ename from (select e.* from dl_emp e where e.deptno = 30 "
     "or e.empno = 7839) v start with v.mgr is null connect by prior v.empno = v.mgr "
     "order siblings by v.ename",
     "KING|\nBLAKE|KING\nALLEN|BLAKE\nJAMES|BLAKE", nullptr},
    {"HierarchyOverViewOfStarWithoutStartWith",
     "select level, count(*) from (select * from dl_emp where deptno = 10) "
     "connect by prior empno = mgr group by level order by level",
     "1|2\n2|1", nullptr},
    {"HierarchyOverViewWithUnnamedColumn",
     "select * from (select empno, mgr, lower(ename) from dl_emp where deptno = 10) "
     "start with mgr is null connect by prior empno = mgr",
     "7839||king\n7782|7839|clark", nullptr},
    {"HierarchyOverViewWithArithmetic",
     "select ename, level from (select empno, ename, mgr, sal * 2 from dl_emp) where level = 3 "
     "start with empno = 7839 connect by prior empno = mgr order by ename",
     "ALLEN|3\nFORD|3\nJAMES|3\nSCOTT|3", nullptr},
    {"HierarchyOverViewOfJoin",
     "select dname, ename, level from (select e.empno, e.ename, e.mgr, d.dname from dl_emp e "
     "join dl_dept d on d.deptno = e.deptno) start with mgr is null "
     "connect by prior empno = mgr and level <= 2 order siblings by ename",
     "ACCOUNTING|KING|1\nSALES|BLAKE|2\nACCOUNTING|CLARK|2\nRESEARCH|JONES|2", nullptr},
    {"HierarchyOverViewOfJoinInWhereUnnamed",
     "select count(*), max(level) from (select e.empno, e.mgr, d.dname || '/' || e.ename "
     "from dl_emp e, dl_dept d where d.deptno = e.deptno and d.deptno = 20) "
     "start with mgr = 7839 connect by prior empno = mgr",
     "4|3", nullptr},
    {"HierarchyOverViewOfStarCutShort",
     "select level from (select * from dl_emp where deptno = 20) start with mgr is null "
     "connect by prior",
     nullptr, "ORA-"},
    {"HierarchyOverViewOfUnnamedCutShort",
     "select level from (select empno, mgr, sal * 2 from dl_emp) connect by", nullptr, "ORA-"},
    {"HavingGroupIdCutShortInOr",
     "select deptno from dl_emp group by rollup(deptno) having group_id() = 1 or", nullptr,
     "ORA-"},
    {"RownumOfJoinSortCutShort",
     "select e.ename from dl_emp e, dl_dept d where rownum <= 2 order by length(", nullptr,
     "ORA-"},
    {"HierarchyOverViewOfStarOverJoin",
     "select count(*), sum(level) from (select * from dl_emp e join dl_dept d "
     "on d.deptno = e.deptno) start with mgr is null connect by prior empno = mgr",
     "9|23", nullptr},
    // ROWNUM numbers a join's rows before ORDER BY sorts them by expressions.
    {"RownumOfJoinBeforeSortByExpression",
     "select e.ename, d.dname from dl_emp e, dl_dept d where d.deptno = e.deptno "
     "and d.deptno = 20 and rownum <= 2 order by length(e.ename), e.ename",
     "JONES|RESEARCH\nSCOTT|RESEARCH", nullptr},
    {"RownumOfAnsiJoinBeforeSortByUnselected",
     "select rownum, e.ename from dl_emp e join dl_dept d on d.deptno = e.deptno "
     "where d.deptno = 20 and rownum < 3 order by e.sal desc",
     "2|SCOTT\n1|JONES", nullptr},
    {"RownumOfJoinSortedByAliasAndPosition",
     "select e.ename n, d.loc from dl_emp e join dl_dept d on d.deptno = e.deptno "
     "where d.deptno = 20 and rownum <= 3 order by 2, n desc",
     "SCOTT|DALLAS\nJONES|DALLAS\nFORD|DALLAS", nullptr},
    // in a branch of a set operator ROWNUM limits the branch, ORDER BY sorts the whole
    {"RownumOfJoinInUnionSortedByExpression",
     "select 'X' from dual union all select e.ename from dl_emp e, dl_dept d "
     "where d.deptno = e.deptno and d.deptno = 10 and rownum <= 5 order by 1",
     "CLARK\nKING\nX", nullptr},
    // GROUP_ID() in HAVING in other tests than "= 0".
    {"HavingGroupIdAboveZero",
     "select deptno, group_id(), count(*) from dl_emp where deptno is not null "
     "group by deptno, rollup(deptno) having group_id() > 0 order by deptno",
     "10|1|2\n20|1|4\n30|1|3", nullptr},
    {"HavingGroupIdInOr",
     "select deptno, group_id(), count(*) from dl_emp where deptno is not null "
     "group by deptno, rollup(deptno) having group_id() = 1 or count(*) > 3 order by deptno, 2",
     "10|1|2\n20|0|4\n20|1|4\n30|1|3", nullptr},
    {"HavingGroupIdCounted",
     "select count(*) from (select job from dl_emp group by grouping sets (job, job, ()) "
     "having group_id() = 1)",
     "5", nullptr},
    // DELETE without FROM, with an alias, and DML of inline views of one table.
    {"CreateDmlCopy",
     "create table dw_emp as select empno, ename, job, deptno, sal from dl_emp", nullptr,
     nullptr},
    {"DeleteWithoutFrom", "delete dw_emp where deptno = 30", nullptr, nullptr},
    {"DeleteWithoutFromAliased", "delete dw_emp e where e.ename = 'KING'", nullptr, nullptr},
    {"DeleteOfInlineView", "delete (select * from dw_emp where deptno = 20) where sal < 1000",
     nullptr, nullptr},
    {"DeleteFromAliasedInlineView",
     "delete from (select empno, sal from dw_emp x where x.deptno = 20) v where v.sal > 2990",
     nullptr, nullptr},
    {"UpdateOfInlineView", "update (select * from dw_emp where deptno = 10) set sal = sal + 1",
     nullptr, nullptr},
    {"UpdateOfAliasedInlineView",
     "update (select sal, ename from dw_emp where deptno = 20) v set v.sal = v.sal * 2 "
     "where v.ename = 'JONES'",
     nullptr, nullptr},
    {"InsertIntoInlineView",
     "insert into (select empno, ename, deptno from dw_emp where deptno = 10) "
     "values (8000, 'NEW', 40)",
     nullptr, nullptr},
    {"DmlOfInlineViewsDone", "select ename, sal, deptno from dw_emp order by ename",
     "CLARK|2451|10\nJONES|5950|20\nNEW||40\nNOBODY||", nullptr},
    // The employees' rows are key-preserved: each department joins by its key.
    {"UpdateOfJoinView",
     "update (select e.sal from dw_emp e join dl_dept d on d.deptno = e.deptno) set sal = 0",
     nullptr, nullptr},
    {"UpdatedThroughJoinView", "select ename, sal from dw_emp order by ename",
     "CLARK|0\nJONES|0\nNEW|0\nNOBODY|", nullptr},
    {"DeleteOfGroupedView",
     "delete (select deptno, count(*) n from dw_emp group by deptno) where n > 1", nullptr,
     "ORA-03001: unimplemented feature: DELETE of an inline view"},
    // WITH CHECK OPTION: a row the view would not show is refused, one it shows goes in.
    {"InsertIntoCheckedView",
     "insert into (select empno, deptno from dw_emp where deptno = 10 with check option) "
     "values (8001, 20)",
     nullptr, "ORA-01402: view WITH CHECK OPTION where-clause violation"},
    {"InsertIntoCheckedViewShown",
     "insert into (select e.empno, e.deptno from dw_emp e where e.deptno = 10 "
     "with check option) values (8002, 10)",
     nullptr, nullptr},
    {"InsertIntoCheckedViewOfQuery",
     "insert into (select empno, deptno from dw_emp where deptno = 10 with check option) "
     "select 8003, 10 from dual union all select 8004, null from dual",
     nullptr, "ORA-01402"},
    {"CheckedViewKeptOnlyTheShownRow",
     "select listagg(empno, ',') within group (order by empno) from dw_emp where empno > 8000",
     "8002", nullptr},
    {"DmlOfViewCutShort", "delete (select * from dw_emp where", nullptr, "ORA-"},
    {"InsertIntoViewCutShort", "insert into (select empno from", nullptr, "ORA-"},
    {"UpdateOfViewCutShort", "update (select * from dw_emp) v set", nullptr, "ORA-"},
    {"DeleteWithoutFromCutShort", "delete dw_emp where", nullptr, "ORA-"},
    {"DropDmlCopy", "drop table dw_emp", nullptr, nullptr},
    // Joins: NATURAL over two shared columns, FULL OUTER with USING and COALESCE of the key,
    // self-joins, anti- and semi-joins over NULLs, non-equi joins, filters in ON, views of like
    // column names.
    {"NaturalJoinOverTwoSharedColumns",
     "select ename, dname, grade from dl_emp natural join dl_dept natural join dl_grade "
     "order by ename",
     "FORD|RESEARCH|A\nJAMES|SALES|C2\nSCOTT|RESEARCH|A\nSMITH|RESEARCH|C", nullptr},
    {"FullJoinUsingCounted",
     "select deptno, d.dname, count(e.empno) from dl_emp e full outer join dl_dept d "
     "using (deptno) group by deptno, d.dname order by deptno",
     "10|ACCOUNTING|2\n20|RESEARCH|4\n30|SALES|3\n40|OPERATIONS|0\n||1", nullptr},
    {"FullJoinCoalescedKey",
     "select coalesce(e.deptno, d.deptno) k, count(*) from dl_emp e full join dl_dept d "
     "on e.deptno = d.deptno group by coalesce(e.deptno, d.deptno) order by k nulls first",
     "|1\n10|2\n20|4\n30|3\n40|1", nullptr},
    {"SelfJoinToManagers",
     "select w.ename, m.ename from dl_emp w join dl_emp m on w.mgr = m.empno "
     "where m.job = 'MANAGER' order by 1",
     "ALLEN|BLAKE\nFORD|JONES\nJAMES|BLAKE\nSCOTT|JONES", nullptr},
    {"SelfOuterJoinWithNvl",
     "select w.ename, nvl(m.ename, '-') from dl_emp w left join dl_emp m on m.empno = w.mgr "
     "where w.deptno = 10 or w.deptno is null order by 1",
     "CLARK|KING\nKING|-\nNOBODY|-", nullptr},
    {"AntiJoinNotExists",
     "select dname from dl_dept d where not exists (select 1 from dl_emp e "
     "where e.deptno = d.deptno)",
     "OPERATIONS", nullptr},
    {"NotInOverNullsAndWithout",
     "select (select count(*) from dl_dept where deptno not in (select deptno from dl_emp)), "
     "(select count(*) from dl_dept where deptno not in (select deptno from dl_emp "
     "where deptno is not null)) from dual",
     "0|1", nullptr},
    {"SemiJoinIn",
     "select dname from dl_dept where deptno in (select deptno from dl_emp where sal > 2900) "
     "order by 1",
     "ACCOUNTING\nRESEARCH", nullptr},
    {"NonEquiJoinToGrades",
     "select e.ename, s.grade from dl_emp e join dv_salgrade s on e.sal between s.losal "
     "and s.hisal where e.deptno = 20 order by e.ename",
     "FORD|4\nJONES|4\nSCOTT|4\nSMITH|1", nullptr},
    {"OuterJoinFilterInOn",
     "select d.dname, count(e.empno) from dl_dept d left join dl_emp e on e.deptno = d.deptno "
     "and e.sal > 2500 group by d.dname order by 1",
     "ACCOUNTING|1\nOPERATIONS|0\nRESEARCH|3\nSALES|1", nullptr},
    {"ViewsOfLikeColumnNames",
     "select a.deptno, a.n, b.n from (select deptno, count(*) n from dl_emp group by deptno) a "
     "join (select deptno, sum(sal) n from dl_emp group by deptno) b on a.deptno = b.deptno "
     "order by a.deptno",
     "10|2|7450\n20|4|9775\n30|3|5400", nullptr},
    {"CrossJoinCounted", "select count(*) from dl_dept cross join dv_salgrade", "20", nullptr},
    // Subqueries: scalar in CASE and beside groups, multi-column IN, ALL and ANY of no rows,
    // EXISTS with ROWNUM, correlated comparisons, nested aggregates.
    {"ScalarSubqueryInCase",
     "select ename, case when sal > (select avg(sal) from dl_emp where deptno = 20) "
     "then 'HIGH' else 'LOW' end from dl_emp where deptno = 30 order by ename",
     "ALLEN|LOW\nBLAKE|HIGH\nJAMES|LOW", nullptr},
    {"ScalarSubqueryCountSorted",
     "select d.dname, (select count(*) from dl_emp e where e.deptno = d.deptno) n "
     "from dl_dept d order by n desc, dname",
     "RESEARCH|4\nSALES|3\nACCOUNTING|2\nOPERATIONS|0", nullptr},
    {"ScalarSubqueryOfGroupColumn",
     "select deptno, count(*), (select dname from dl_dept d where d.deptno = e.deptno) "
     "from dl_emp e where deptno is not null group by deptno order by deptno",
     "10|2|ACCOUNTING\n20|4|RESEARCH\n30|3|SALES", nullptr},
    {"PairInSubquery",
     "select ename from dl_emp where (deptno, job) in (select deptno, job from dl_grade) "
     "order by ename",
     "FORD\nJAMES\nSCOTT\nSMITH", nullptr},
    {"PairInGroupedSubquery",
     "select ename, sal from dl_emp where (deptno, sal) in (select deptno, max(sal) "
     "from dl_emp group by deptno) order by ename",
     "BLAKE|2850\nFORD|3000\nKING|5000\nSCOTT|3000", nullptr},
    {"PairNotInListWithNull",
     "select count(*) from dl_emp where (deptno, job) not in ((20, 'CLERK'), (30, 'CLERK'))",
     "7", nullptr},
    {"AllAndAnyOfNoRowsCompared",
     "select count(*) from dl_emp where sal < all (select sal from dl_emp where deptno = 40) "
     "and not (sal < any (select sal from dl_emp where deptno = 40))",
     "10", nullptr},
    {"ExistsWithRownum",
     "select dname from dl_dept d where exists (select 1 from dl_emp e "
     "where e.deptno = d.deptno and rownum = 1) order by 1",
     "ACCOUNTING\nRESEARCH\nSALES", nullptr},
    {"AboveDepartmentAverage",
     "select ename from dl_emp e where sal > (select avg(sal) from dl_emp "
     "where deptno = e.deptno) order by ename",
     "BLAKE\nFORD\nJONES\nKING\nSCOTT", nullptr},
    {"NestedAggregateAverage",
     "select to_char(round(avg(max(sal)), 2)) from dl_emp where deptno is not null "
     "group by deptno",
     "3616.67", nullptr},
    // WITH: entries over earlier ones, one entry read twice, two anchors of a recursive one.
    {"WithEntriesOverEarlierOnes",
     "with a as (select deptno, sal from dl_emp where sal is not null), "
     "b as (select deptno, sum(sal) s from a group by deptno), c as (select max(s) m from b) "
     "select b.deptno from b, c where b.s = c.m",
     "20", nullptr},
    {"WithEntryReadTwice",
     "with d as (select deptno, count(*) n from dl_emp group by deptno) "
     "select x.deptno from d x where x.n = (select max(n) from d)",
     "20", nullptr},
    {"RecursiveWithTwoTableAnchors",
     "with r (empno, ename, lvl) as (select empno, ename, 1 from dl_emp where empno = 7566 "
     "union all select empno, ename, 1 from dl_emp where empno = 7698 "
     "union all select e.empno, e.ename, r.lvl + 1 from dl_emp e join r on e.mgr = r.empno) "
     "select ename, lvl from r order by lvl, ename",
     "BLAKE|1\nJONES|1\nALLEN|2\nFORD|2\nJAMES|2\nSCOTT|2\nSMITH|3", nullptr},
    // Windows.
    {"RatioToReportPerDepartment",
     "select ename, to_char(ratio_to_report(sal) over (partition by deptno)) from dl_emp "
     "where deptno = 30 and sal <> 1600 order by ename",
     "BLAKE|.75\nJAMES|.25", nullptr},
    {"CumeDistAndPercentRank",
     "select ename, to_char(cume_dist() over (order by sal)), "
     "round(percent_rank() over (order by sal) * 3) from dl_emp where deptno = 20 order by sal, ename",
     "SMITH|.25|0\nJONES|.5|1\nFORD|1|2\nSCOTT|1|2", nullptr},
    {"PercentilesOfOneDepartment",
     "select to_char(percentile_cont(0.5) within group (order by sal)), "
     "percentile_disc(0.5) within group (order by sal), "
     "percentile_disc(0) within group (order by sal desc) from dl_emp where deptno = 20",
     "2987.5|2975|3000", nullptr},
    {"PercentileContOverPartition",
     "select distinct deptno, to_char(percentile_cont(0.5) within group (order by sal) "
     "over (partition by deptno)) from dl_emp where deptno is not null order by 1",
     "10|3725\n20|2987.5\n30|1600", nullptr},
    {"ListAggOverManagerPartition",
     "select ename, listagg(ename, ',') within group (order by ename) over (partition by mgr) "
     "from dl_emp where mgr = 7566 order by ename",
     "FORD|FORD,SCOTT\nSCOTT|FORD,SCOTT", nullptr},
    {"NthValueFromFirstAndLast",
     "select distinct nth_value(ename, 2) from first over (order by sal, ename rows between "
     "unbounded preceding and unbounded following), nth_value(ename, 2) from last over "
     "(order by sal, ename rows between unbounded preceding and unbounded following) "
     "from dl_emp where deptno = 20",
     "JONES|FORD", nullptr},
    {"NthValueDefaultFrame",
     "select ename, nth_value(ename, 2) over (order by sal, ename) from dl_emp "
     "where deptno = 10 order by sal",
     "CLARK|\nKING|KING", nullptr},
    {"CountOverOrderWithTies",
     "select ename, count(*) over (order by sal), count(*) over () from dl_emp "
     "where deptno = 20 order by sal, ename",
     "SMITH|1|4\nJONES|2|4\nFORD|4|4\nSCOTT|4|4", nullptr},
    {"SumRowsUnboundedPreceding",
     "select ename, sum(sal) over (order by sal, ename rows unbounded preceding) from dl_emp "
     "where deptno = 20 order by sal, ename",
     "SMITH|800\nJONES|3775\nFORD|6775\nSCOTT|9775", nullptr},
    {"RangeOfSixtyDaysOverDates",
     "select ename, count(*) over (order by hiredate range between interval '60' day "
     "preceding and current row) from dl_emp where sal is not null order by hiredate, ename",
     "SMITH|1\nALLEN|1\nJONES|2\nBLAKE|2\nCLARK|2\nKING|1\nFORD|3\nJAMES|3\nSCOTT|1", nullptr},
    {"DenseRankTopPerDepartment",
     "select deptno, ename, sal from (select deptno, ename, sal, dense_rank() over "
     "(partition by deptno order by sal desc) r from dl_emp where deptno is not null) "
     "where r <= 1 order by deptno, ename",
     "10|KING|5000\n20|FORD|3000\n20|SCOTT|3000\n30|BLAKE|2850", nullptr},
    {"RankAndDenseRankOfTies",
     "select ename, rank() over (order by sal desc), dense_rank() over (order by sal desc) "
     "from dl_emp where deptno = 20 order by sal desc, ename",
     "FORD|1|1\nSCOTT|1|1\nJONES|3|2\nSMITH|4|3", nullptr},
    {"LagWithDefault",
     "select ename, lag(sal, 1, 0) over (partition by deptno order by sal) from dl_emp "
     "where deptno = 10 order by sal",
     "CLARK|0\nKING|2450", nullptr},
    {"DifferenceFromPartitionAverage",
     "select ename, sal - avg(sal) over (partition by deptno) from dl_emp where deptno = 10 "
     "order by ename",
     "CLARK|-1275\nKING|1275", nullptr},
    {"FirstAndLastValueOfWholePartition",
     "select distinct first_value(ename) over (partition by deptno order by sal desc), "
     "last_value(ename) over (partition by deptno order by sal desc rows between unbounded "
     "preceding and unbounded following) from dl_emp where deptno = 30",
     "BLAKE|JAMES", nullptr},
    {"OrderByWindow",
     "select ename from dl_emp where deptno = 30 order by row_number() over (order by sal)",
     "JAMES\nALLEN\nBLAKE", nullptr},
    // Grouping: ROLLUP sorted by GROUPING, CUBE of three columns, GROUPING SETS with (),
    // DECODE of GROUPING, GROUPING_ID of a ROLLUP.
    {"RollupSortedByGrouping",
     "select deptno, job, sum(sal) from dl_emp where deptno in (10, 30) "
     "group by rollup(deptno, job) order by grouping(deptno), deptno, grouping(job), job",
     "10|MANAGER|2450\n10|PRESIDENT|5000\n10||7450\n30|CLERK|950\n30|MANAGER|2850\n"
     "30|SALESMAN|1600\n30||5400\n||12850",
     nullptr},
    {"CubeOfThreeColumnsCounted",
     "select count(*) from (select deptno, job, mgr, count(*) from dl_emp where deptno = 10 "
     "group by cube(deptno, job, mgr))",
     "14", nullptr},
    {"CubeGrandTotalByGroupingId",
     "select grouping_id(deptno, job, mgr), count(*) from dl_emp where deptno = 10 "
     "group by cube(deptno, job, mgr) having grouping_id(deptno, job, mgr) = 7",
     "7|2", nullptr},
    {"GroupingSetsWithEmptySet",
     "select job, count(*) from dl_emp group by grouping sets (job, ()) "
     "order by grouping(job), job",
     "ANALYST|2\nCLERK|3\nMANAGER|3\nPRESIDENT|1\nSALESMAN|1\n|10", nullptr},
    {"DecodeOfGrouping",
     "select decode(grouping(dname), 1, 'All', dname), count(*) from dl_emp e join dl_dept d "
     "on d.deptno = e.deptno group by rollup(dname) order by grouping(dname), 1",
     "ACCOUNTING|2\nRESEARCH|4\nSALES|3\nAll|9", nullptr},
    {"GroupingIdOfRollup",
     "select grouping_id(deptno, job), job, count(*) from dl_emp where deptno = 20 "
     "group by rollup(deptno, job) order by 1, 2",
     "0|ANALYST|2\n0|CLERK|1\n0|MANAGER|1\n1||4\n3||4", nullptr},
    {"HavingCountDistinct",
     "select deptno from dl_emp group by deptno having count(distinct job) = 3 order by 1",
     "20\n30", nullptr},
    {"GroupedByYear",
     "select to_char(hiredate, 'YYYY'), count(*) from dl_emp group by to_char(hiredate, 'YYYY') "
     "order by 1",
     "1980|1\n1981|7\n1987|1\n2024|1", nullptr},
    // Hierarchies: WHERE after the walk, leaves, roots, generators over a table and of dates.
    {"WhereFiltersAfterTheWalk",
     "select ename from dl_emp where job <> 'MANAGER' start with mgr is null "
     "connect by prior empno = mgr order siblings by ename",
     "KING\nALLEN\nJAMES\nFORD\nSMITH\nSCOTT\nNOBODY", nullptr},
    {"StartWithFiltersTheRoots",
     "select ename from dl_emp start with job = 'MANAGER' and deptno = 10 "
     "connect by prior empno = mgr",
     "CLARK", nullptr},
    {"LeavesBelowOneManager",
     "select ename from dl_emp where connect_by_isleaf = 1 start with empno = 7566 "
     "connect by prior empno = mgr order by ename",
     "SCOTT\nSMITH", nullptr},
    {"RootsOfTheSecondLevel",
     "select ename, connect_by_root ename from dl_emp where level = 2 "
     "start with job = 'MANAGER' connect by prior empno = mgr order by ename",
     "ALLEN|BLAKE\nFORD|JONES\nJAMES|BLAKE\nSCOTT|JONES", nullptr},
    {"DescendantsCounted",
     "select count(*) - 1 from dl_emp start with ename = 'JONES' connect by prior empno = mgr",
     "3", nullptr},
    {"HierarchyOverAnsiJoin",
     "select e.ename, d.dname from dl_emp e join dl_dept d on d.deptno = e.deptno "
     "start with e.mgr is null connect by prior e.empno = e.mgr and level <= 2 "
     "order siblings by e.ename",
     "KING|ACCOUNTING\nBLAKE|SALES\nCLARK|ACCOUNTING\nJONES|RESEARCH", nullptr},
    {"GeneratorCrossJoined",
     "select count(*) from dl_dept cross join (select level from dual connect by level <= 3)",
     "12", nullptr},
    {"MonthEndsGenerated",
     "select to_char(add_months(date '2024-01-31', level - 1), 'YYYY-MM-DD') from dual "
     "connect by level <= 3",
     "2024-01-31\n2024-02-29\n2024-03-31", nullptr},
    // Set operators: ORDER BY the first branch's alias, MINUS of duplicates, parentheses.
    {"UnionAllOrderedByFirstAlias",
     "select ename name, sal amount from dl_emp where deptno = 10 union all "
     "select dname, deptno from dl_dept where deptno = 40 order by amount",
     "OPERATIONS|40\nCLARK|2450\nKING|5000", nullptr},
    {"MinusGivesDistinctRows",
     "select job from dl_emp minus select job from dl_emp where deptno = 10 order by 1",
     "ANALYST\nCLERK\nSALESMAN", nullptr},
    {"ParenthesisedMinusThenUnion",
     "(select deptno from dl_dept minus select deptno from dl_emp) union "
     "(select 50 from dual) order by 1",
     "40\n50", nullptr},
    {"MinusOfParenthesisedUnion",
     "select count(*) from (select deptno from dl_dept minus (select deptno from dl_emp "
     "union select 40 from dual))",
     "0", nullptr},
    {"UnionCountsDistinctRows",
     "select count(*) from (select job from dl_emp union select job from dl_emp)", "5",
     nullptr},
    {"IntersectSorted",
     "select deptno from dl_emp intersect select deptno from dl_dept order by 1",
     "10\n20\n30", nullptr},
    {"HavingAboveOverallAverage",
     "select deptno, avg(sal) from dl_emp group by deptno "
     "having avg(sal) > (select avg(sal) from dl_emp)",
     "10|3725", nullptr},
    {"PairEqualsSubquery",
     "select ename from dl_emp where (sal, deptno) = (select max(sal), 10 from dl_emp "
     "where deptno = 10)",
     "KING", nullptr},
    {"GreaterThanAnyOfDepartment",
     "select ename from dl_emp where sal > any (select sal from dl_emp where deptno = 30) "
     "and deptno = 10 order by 1",
     "CLARK\nKING", nullptr},
    {"AtLeastAllOfDepartment",
     "select ename from dl_emp where sal >= all (select sal from dl_emp where deptno = 20 "
     "and sal is not null) order by 1",
     "FORD\nKING\nSCOTT", nullptr},
    {"ViewsJoinedUsingLikeNames",
     "select deptno, a.n, b.n from (select deptno, count(*) n from dl_emp group by deptno) a "
     "join (select deptno, max(sal) n from dl_emp group by deptno) b using (deptno) "
     "order by deptno",
     "10|2|5000\n20|4|3000\n30|3|2850", nullptr},
    {"OuterJoinOfClerksPerDepartment",
     "select d.dname, e.ename from dl_dept d left join dl_emp e on e.deptno = d.deptno "
     "and e.job = 'CLERK' order by d.dname, e.ename",
     "ACCOUNTING|\nOPERATIONS|\nRESEARCH|SMITH\nSALES|JAMES", nullptr},
    {"SelfJoinCountsReports",
     "select m.ename, count(w.empno) from dl_emp m left join dl_emp w on w.mgr = m.empno "
     "where m.job in ('MANAGER', 'PRESIDENT') group by m.ename order by 1",
     "BLAKE|2\nCLARK|0\nJONES|2\nKING|3", nullptr},
    {"GroupsSortedByCountFirstRow",
     "select deptno, count(*) from dl_emp group by deptno order by count(*) desc "
     "fetch first 1 row only",
     "20|4", nullptr},
    {"DistinctDescendingNullsLast",
     "select distinct deptno from dl_emp order by deptno desc nulls last", "30\n20\n10\n",
     nullptr},
    {"HiredInFirstHalf",
     "select ename from dl_emp where hiredate between date '1981-01-01' and date '1981-06-30' "
     "order by hiredate",
     "ALLEN\nJONES\nBLAKE\nCLARK", nullptr},
    // More of the kinds above, as reports write them.
    {"SumOfNeighbourRows",
     "select ename, sal, sum(sal) over (order by sal rows between 1 preceding and 1 following) "
     "from dl_emp where deptno = 30 order by sal",
     "JAMES|950|2550\nALLEN|1600|5400\nBLAKE|2850|4450", nullptr},
    {"ListAggPerDepartment",
     "select deptno, listagg(ename, ',') within group (order by ename) from dl_emp "
     "group by deptno order by deptno",
     "10|CLARK,KING\n20|FORD,JONES,SCOTT,SMITH\n30|ALLEN,BLAKE,JAMES\n|NOBODY", nullptr},
    {"StarsByLevel", "select level, lpad('*', level, '*') from dual connect by level <= 3",
     "1|*\n2|**\n3|***", nullptr},
    {"WhoManagesNobody",
     "select ename from dl_emp e where not exists (select null from dl_emp s "
     "where s.mgr = e.empno) order by 1",
     "ALLEN\nCLARK\nJAMES\nNOBODY\nSCOTT\nSMITH", nullptr},
    {"PivotOfTwoJobs",
     "select * from (select deptno, job, sal from dl_emp where deptno is not null) "
     "pivot (sum(sal) for job in ('CLERK' as clerk, 'MANAGER' as mgr)) order by deptno",
     "10||2450\n20|800|2975\n30|950|2850", nullptr},
    {"KeepLowestPaid",
     "select deptno, min(ename) keep (dense_rank first order by sal) from dl_emp "
     "where deptno is not null group by deptno order by 1",
     "10|CLARK\n20|SMITH\n30|JAMES", nullptr},
    {"OffsetRowsOnly", "select ename from dl_emp order by 1 offset 8 rows", "SCOTT\nSMITH",
     nullptr},
    {"SumOfDecode", "select sum(decode(job, 'CLERK', 1, 0)) from dl_emp", "3", nullptr},
    {"PathsOfTwoLevelsNocycle",
     "select ename, connect_by_isleaf, sys_connect_by_path(ename, '/') from dl_emp "
     "where level <= 2 start with mgr is null connect by nocycle prior empno = mgr "
     "order siblings by ename",
     "KING|0|/KING\nBLAKE|0|/KING/BLAKE\nCLARK|1|/KING/CLARK\nJONES|0|/KING/JONES\n"
     "NOBODY|1|/NOBODY",
     nullptr},
    {"ReportsCountedPerManager",
     "select e.ename, (select count(*) from dl_emp x where x.mgr = e.empno) n from dl_emp e "
     "where e.job = 'MANAGER' order by n desc, 1",
     "BLAKE|2\nJONES|2\nCLARK|0", nullptr},
    {"PriorOnTheRight",
     "select ename from dl_emp start with empno = 7566 connect by mgr = prior empno "
     "order siblings by ename",
     "JONES\nFORD\nSMITH\nSCOTT", nullptr},
    {"WalkUpTheTree",
     "select ename from dl_emp start with ename = 'SMITH' connect by prior mgr = empno",
     "SMITH\nFORD\nJONES\nKING", nullptr},
    {"RownumOfSemiJoinCounted",
     "select count(*) from dl_emp where deptno in (select deptno from dl_dept "
     "where loc = 'DALLAS') and rownum <= 2",
     "2", nullptr},
    {"RownumOverSortedView",
     "select rownum, ename from (select ename from dl_emp order by ename) where rownum <= 3",
     "1|ALLEN\n2|BLAKE\n3|CLARK", nullptr},
    {"RownumOverSortedJoinView",
     "select * from (select e.ename, d.dname from dl_emp e join dl_dept d "
     "on e.deptno = d.deptno order by e.sal desc) where rownum <= 1",
     "KING|ACCOUNTING", nullptr},
    {"TopWithTiesCounted",
     "select count(*) from (select ename from dl_emp where sal > (select avg(sal) from dl_emp) "
     "order by sal desc fetch first 2 rows with ties)",
     "3", nullptr},
    {"RollupTotalOnly",
     "select deptno, sum(sal) from dl_emp where deptno is not null group by rollup(deptno) "
     "having grouping(deptno) = 1",
     "|22625", nullptr},
    {"JobsOfSeveral",
     "select job, count(*) from dl_emp group by job having count(*) > 1 order by 2 desc, 1",
     "CLERK|3\nMANAGER|3\nANALYST|2", nullptr},
    {"UnionOfNamesSorted",
     "select ename from dl_emp where job = 'CLERK' union select dname from dl_dept "
     "where deptno = 10 order by 1",
     "ACCOUNTING\nJAMES\nNOBODY\nSMITH", nullptr},
    {"JoinFilteredByList",
     "select count(*) from dl_emp e, dl_dept d where e.deptno = d.deptno "
     "and d.loc in ('DALLAS', 'CHICAGO')",
     "7", nullptr},
    {"DepartmentOfKing",
     "select dname from dl_dept d where d.deptno = (select deptno from dl_emp "
     "where ename = 'KING')",
     "ACCOUNTING", nullptr},
    {"BestPaid", "select e.ename from dl_emp e where e.sal = (select max(sal) from dl_emp)",
     "KING", nullptr},
    // Sorting: CASE in ORDER BY, NULLs last ascending and first descending, DISTINCT sorted by
    // what it does not select.
    {"CaseInOrderBy",
     "select ename from dl_emp where deptno = 10 or deptno is null "
     "order by case when ename = 'KING' then 0 else 1 end, ename",
     "KING\nCLARK\nNOBODY", nullptr},
    {"NullsLastAscending",
     "select ename from dl_emp where empno in (7839, 7999, 7369) order by sal",
     "SMITH\nKING\nNOBODY", nullptr},
    {"NullsFirstDescending",
     "select ename from dl_emp where empno in (7839, 7999, 7369) order by sal desc",
     "NOBODY\nKING\nSMITH", nullptr},
    {"DistinctOrderedByUnselected", "select distinct job from dl_emp order by ename", nullptr,
     "ORA-01791: not a SELECTed expression"},
    // DML: WITH in INSERT … SELECT and in a view, INSERT into a view's columns, MERGE with
    // WHERE on both branches, UPDATE of a pair by a subquery, NEXTVAL per inserted row, ROWID.
    {"CreatePay",
     "create table dw_pay as select empno, ename, deptno, sal from dl_emp "
     "where deptno is not null",
     nullptr, nullptr},
    {"CreateSum", "create table dw_sum (deptno number(2), total number(9,2))", nullptr, nullptr},
    {"InsertWithQuery",
     "insert into dw_sum (deptno, total) with s as (select deptno, sum(sal) t from dl_emp "
     "where deptno is not null group by deptno) select deptno, t from s",
     nullptr, nullptr},
    {"InsertedWithQuery", "select deptno, total from dw_sum order by deptno",
     "10|7450\n20|9775\n30|5400", nullptr},
    {"CreateViewWithQuery",
     "create or replace view dw_top as with s as (select deptno, max(sal) m from dl_emp "
     "group by deptno) select e.ename from dl_emp e join s on s.deptno = e.deptno "
     "and s.m = e.sal",
     nullptr, nullptr},
    {"ViewWithQuery", "select ename from dw_top order by 1", "BLAKE\nFORD\nKING\nSCOTT",
     nullptr},
    {"MergeWithWhereOnBothBranches",
     "merge into dw_pay t using (select empno, sal from dl_emp where deptno = 30 "
     "union all select 9001, 100 from dual union all select 9002, 20 from dual) s "
     "on (t.empno = s.empno) when matched then update set t.sal = s.sal * 2 "
     "where t.sal < 2000 when not matched then insert (empno, ename, sal) "
     "values (s.empno, 'MERGED', s.sal) where s.sal > 50",
     nullptr, nullptr},
    {"MergedWithWhereOnBothBranches",
     "select empno, ename, sal from dw_pay where deptno = 30 or deptno is null order by empno",
     "7499|ALLEN|3200\n7698|BLAKE|2850\n7900|JAMES|1900\n9001|MERGED|100", nullptr},
    {"UpdatePairFromSubquery",
     "update dw_pay p set (p.sal, p.deptno) = (select sal + 1, 40 from dl_emp e "
     "where e.empno = p.empno) where p.empno = 7369",
     nullptr, nullptr},
    {"UpdatedPairFromSubquery", "select sal, deptno from dw_pay where empno = 7369",
     "801|40", nullptr},
    {"UpdateByCorrelatedJoin",
     "update dw_pay p set sal = (select s.grade from dv_salgrade s "
     "where p.sal between s.losal and s.hisal) where exists (select 1 from dl_dept d "
     "where d.deptno = p.deptno and d.loc = 'NEW YORK')",
     nullptr, nullptr},
    {"UpdatedByCorrelatedJoin", "select ename, sal from dw_pay where deptno = 10 order by 1",
     "CLARK|4\nKING|5", nullptr},
    {"CreateLogSequence", "create sequence dw_seq start with 100 increment by 10", nullptr,
     nullptr},
    {"CreatePayLog", "create table dw_log (id number, ename varchar2(10))", nullptr, nullptr},
    {"InsertSelectNextval",
     "insert into dw_log (id, ename) select dw_seq.nextval, ename from dl_emp "
     "where deptno = 10",
     nullptr, nullptr},
    {"InsertedSelectNextval", "select min(id), max(id), count(*), count(distinct id) from dw_log",
     "100|110|2|2", nullptr},
    {"InsertIntoViewOfAll", "insert into (select * from dw_log) values (1, 'X')", nullptr,
     nullptr},
    {"InsertedIntoViewOfAll", "select count(*) from dw_log where id = 1 and ename = 'X'", "1",
     nullptr},
    {"RowidFindsItsRow",
     "select e.ename from dw_pay e where e.rowid in (select rowid from dw_pay "
     "where empno = 7839)",
     "KING", nullptr},
    {"RowidsAreDistinctAndStable",
     "select count(distinct rowid), count(*) from dw_pay", "10|10", nullptr},
    {"UpdateThroughAlias", "update dw_pay p set p.sal = p.sal + 1 where p.empno = 7902", nullptr,
     nullptr},
    {"UpdatedThroughAlias", "select sal from dw_pay where empno = 7902", "3001", nullptr},
    {"RowScnOfRows", "select count(*) from dw_pay where ora_rowscn > 0", "10", nullptr},
    {"CreateDuplicates",
     "create table dw_dup as select deptno from dl_emp where deptno is not null", nullptr,
     nullptr},
    {"DeleteDuplicatesByRowid",
     "delete from dw_dup where rowid not in (select min(rowid) from dw_dup group by deptno)",
     nullptr, nullptr},
    {"DuplicatesDeleted", "select deptno from dw_dup order by 1", "10\n20\n30", nullptr},
    {"DropDuplicates", "drop table dw_dup", nullptr, nullptr},
    {"DropPay", "drop table dw_pay", nullptr, nullptr},
    {"DropSum", "drop table dw_sum", nullptr, nullptr},
    {"DropTop", "drop view dw_top", nullptr, nullptr},
    {"DropPayLog", "drop table dw_log", nullptr, nullptr},
    {"DropLogSequence", "drop sequence dw_seq", nullptr, nullptr},
};

// RETURNING … INTO a block's variables.
inline const BlockCase kQueryFormBlockCases[] = {
    {"ReturningIntoVariable",
     "declare n number; begin update dl_bonus set amount = amount + 0 where empno = 7788 "
     "returning amount * 2 into n; :r := to_char(n) || '/' || sql%rowcount; end;",
     "100/1"},
    {"ReturningTextIntoVariable",
     "declare k varchar2(5); begin delete from dl_bonus where empno = 7566 and kind = 'Y' "
     "returning kind into k; :r := k || sql%rowcount; end;",
     "Y1"},
};

}  // namespace qoci_dialect
