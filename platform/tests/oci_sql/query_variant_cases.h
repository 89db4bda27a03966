#pragma once
// Yet more variants of the query constructs of Oracle's SQL reference over the EMP/DEPT-like
// tables of dialect_cases.h and value_rule_cases.h: a query block without FROM, hierarchies over
// inline views of a join's *, ROWNUM in a branch of a set operator and over a grouped join,
// CHAR beside VARCHAR2 in set operators, then NATURAL JOIN, PIVOT and UNPIVOT, recursive WITH,
// multi-table INSERT, MERGE, APPLY, quantified comparisons, windows, row limits, hierarchies and
// grouping. Each result is the one Oracle gives; the DML runs over tables made through the set.
#include "platform/tests/oci_sql/dialect_cases.h"

namespace qoci_dialect {

inline const DialectCase kQueryVariantCases[] = {
    // A VARCHAR2 column of a recursive WITH's first query sets the length of its recursive
    // rows: paths that fit are rows (CYCLE marks the row that closes the loop), a longer one is
    // Oracle's error.
    {"RecursivePathOfColumn",
     "with t (id, path) as (select empno, ename from dl_emp where empno = 7839 union all "
     "select e.empno, t.path || '/' || e.ename from dl_emp e join t on e.mgr = t.id "
     "where t.id = 7839) select path from t order by path",
     "KING\nKING/BLAKE\nKING/CLARK\nKING/JONES", nullptr},
    {"RecursivePathCycle",
     "with t (id, parent, path) as (select id, parent, name from dl_loop where id = 1 "
     "union all select l.id, l.parent, t.path || l.name from dl_loop l join t on l.parent = t.id) "
     "cycle id set is_cycle to 'Y' default 'N' select path, is_cycle from t order by length(path)",
     "A|N\nAB|N\nABC|N\nABCA|Y", nullptr},
    {"RecursivePathTooLong",
     "with t (id, path) as (select empno, ename from dl_emp where empno = 7839 union all "
     "select e.empno, t.path || '/' || e.ename from dl_emp e join t on e.mgr = t.id) "
     "select max(path) from t",
     nullptr, "ORA-01489"},
    // Every query block reads a FROM clause, DUAL where it reads no table.
    {"SelectWithoutFrom", "select 1", nullptr,
     "ORA-00923: FROM keyword not found where expected"},
    {"SysdateWithoutFrom", "select sysdate", nullptr, "ORA-00923"},
    {"SetOperandWithoutFrom", "select 1 from dual union all select 2", nullptr, "ORA-00923"},
    {"SubqueryWithoutFrom", "select (select 1) from dual", nullptr, "ORA-00923"},
    {"InSubqueryWithoutFrom", "select ename from dl_emp where empno in (select 7839)", nullptr,
     "ORA-00923"},
    // CONNECT BY over an inline view of a join's *: its columns are the join's, a name both
    // tables have is ambiguous.
    {"HierarchyOverViewOfJoinStar",
     "select ename, level, dname from (select * from dl_emp e join dl_dept d "
     "on d.deptno = e.deptno) start with mgr is null connect by prior empno = mgr "
     "order siblings by ename",
     "KING|1|ACCOUNTING\nBLAKE|2|SALES\nALLEN|3|SALES\nJAMES|3|SALES\nCLARK|2|ACCOUNTING\n"
     "JONES|2|RESEARCH\nFORD|3|RESEARCH\nSMITH|4|RESEARCH\nSCOTT|3|RESEARCH",
     nullptr},
    {"HierarchyOverViewOfJoinStarAmbiguous",
     "select deptno from (select * from dl_emp e join dl_dept d on d.deptno = e.deptno) "
     "start with mgr is null connect by prior empno = mgr",
     nullptr, "ORA-00918: column ambiguously defined"},
    {"HierarchyOverViewOfJoinUsingStar",
     "select ename, deptno, level from (select * from dl_emp join dl_dept using (deptno)) v "
     "start with v.ename = 'JONES' connect by prior empno = mgr order siblings by ename",
     "JONES|20|1\nFORD|20|2\nSMITH|20|3\nSCOTT|20|2", nullptr},
    {"LeavesOverFilteredViewOfJoinStar",
     "select ename, connect_by_isleaf from (select * from dl_emp e join dl_dept d "
     "on d.deptno = e.deptno where d.loc = 'DALLAS') start with mgr = 7839 "
     "connect by prior empno = mgr order siblings by ename",
     "JONES|0\nFORD|0\nSMITH|1\nSCOTT|1", nullptr},
    {"PathOverViewOfJoinStar",
     "select sys_connect_by_path(ename, '/'), prior dname from (select e.*, d.dname "
     "from dl_emp e, dl_dept d where d.deptno = e.deptno) start with ename = 'BLAKE' "
     "connect by prior empno = mgr order siblings by ename",
     "/BLAKE|\n/BLAKE/ALLEN|SALES\n/BLAKE/JAMES|SALES", nullptr},
    // ROWNUM limits the branch of a set operator it stands in; over a grouped join it numbers
    // the joined rows before they are grouped and sorted.
    {"RownumInFirstBranch",
     "select ename from dl_emp where deptno = 10 and rownum <= 5 union all "
     "select dname from dl_dept where deptno = 40 order by 1",
     "CLARK\nKING\nOPERATIONS", nullptr},
    {"RownumInBothBranchesCounted",
     "select count(*) from (select ename from dl_emp where rownum <= 3 union all "
     "select dname from dl_dept where rownum <= 2)",
     "5", nullptr},
    {"RownumOneInBranch",
     "select 'x' from dual where rownum = 1 union all select 'y' from dual order by 1", "x\ny",
     nullptr},
    {"RownumInMinusBranch",
     "select count(*) from (select empno from dl_emp where rownum <= 4 minus "
     "select empno from dl_emp where deptno = 99)",
     "4", nullptr},
    {"RownumOfGroupedJoin",
     "select d.loc, count(*) from dl_emp e join dl_dept d on d.deptno = e.deptno "
     "where d.deptno = 20 and rownum <= 3 group by d.loc",
     "DALLAS|3", nullptr},
    {"RownumOfGroupedJoinSorted",
     "select d.dname, count(*) from dl_emp e join dl_dept d on d.deptno = e.deptno "
     "where rownum <= 20 group by d.dname order by count(*) desc",
     "RESEARCH|4\nSALES|3\nACCOUNTING|2", nullptr},
    {"RownumOfJoinCounted",
     "select count(*) from dl_emp e, dl_dept d where d.deptno = e.deptno and rownum <= 4", "4",
     nullptr},
    {"RownumNumbersGroupedRowsBeforeSort",
     "select rownum, dname, n from (select d.dname, count(*) n from dl_emp e join dl_dept d "
     "on d.deptno = e.deptno group by d.dname order by d.dname) order by n desc",
     "2|RESEARCH|4\n3|SALES|3\n1|ACCOUNTING|2", nullptr},
    // A CHAR keeps its blanks in a set operator beside a VARCHAR2: 'A  ' is not 'A'.
    {"CharUnionVarchar",
     "select cast('A' as char(3)) from dual union select 'A' from dual order by 1", "A\nA  ",
     nullptr},
    {"CharUnionVarcharLengths",
     "select length(x) from (select cast('A' as char(3)) x from dual union "
     "select 'A' from dual) order by 1",
     "1\n3", nullptr},
    {"CharsOfTwoLengthsUnion",
     "select count(*) from (select cast('A' as char(3)) x from dual union "
     "select cast('A' as char(5)) from dual)",
     "2", nullptr},
    {"CharsOfOneLengthUnion",
     "select count(*) from (select cast('A' as char(3)) x from dual union "
     "select cast('A' as char(3)) from dual)",
     "1", nullptr},
    {"CreateChars", "create table dr_chars (id number, code char(3), name varchar2(3))", nullptr,
     nullptr},
    {"FillChars", "insert into dr_chars values (1, 'A', 'A')", nullptr, nullptr},
    {"CharColumnUnion",
     "select count(*) from (select code from dr_chars union select name from dr_chars)", "2",
     nullptr},
    {"CharColumnIntersect",
     "select count(*) from (select code from dr_chars intersect select name from dr_chars)", "0",
     nullptr},
    {"CharColumnMinus",
     "select length(code) from (select code from dr_chars minus select name from dr_chars)", "3",
     nullptr},
    // NATURAL JOIN: the common column unqualified in WHERE and GROUP BY, beside USING, outer.
    {"NaturalJoinWhereOnCommonColumn",
     "select ename, loc from dl_emp natural join dl_dept where deptno = 30 order by ename",
     "ALLEN|CHICAGO\nBLAKE|CHICAGO\nJAMES|CHICAGO", nullptr},
    {"NaturalJoinGroupedByCommonColumn",
     "select deptno, dname, count(*) from dl_emp natural join dl_dept group by deptno, dname "
     "having count(*) > 2 order by deptno desc",
     "30|SALES|3\n20|RESEARCH|4", nullptr},
    {"NaturalJoinThenUsing",
     "select ename, dname, amount from dl_emp natural join dl_dept join dl_bonus using (empno) "
     "order by amount",
     "SCOTT|RESEARCH|50\nJONES|RESEARCH|100\nJONES|RESEARCH|500", nullptr},
    {"UsingThenNaturalJoin",
     "select ename, grade from dl_emp join dl_dept using (deptno) natural join dl_grade "
     "order by ename",
     "FORD|A\nJAMES|C2\nSCOTT|A\nSMITH|C", nullptr},
    {"NaturalLeftJoinUnmatched",
     "select dname, ename from dl_dept natural left outer join dl_emp where ename is null",
     "OPERATIONS|", nullptr},
    {"NaturalRightJoinNullCommonColumn",
     "select deptno, ename from dl_dept natural right outer join dl_emp where deptno is null",
     "|NOBODY", nullptr},
    {"NaturalFullJoinGroupedByCommonColumn",
     "select deptno, count(ename) from dl_dept natural full outer join dl_emp group by deptno "
     "order by deptno",
     "10|2\n20|4\n30|3\n40|0\n|1", nullptr},
    {"NaturalJoinOfWithEntry",
     "with d as (select deptno, dname from dl_dept where deptno < 30) "
     "select dname, count(*) from dl_emp natural join d group by dname order by dname",
     "ACCOUNTING|2\nRESEARCH|4", nullptr},
    {"NaturalJoinStar", "select * from dl_dept natural join dl_grade where grade = 'A'",
     "20|RESEARCH|DALLAS|ANALYST|A", nullptr},
    // PIVOT: the columns named as Oracle names them, aggregates of expressions, dates.
    {"PivotAliasedAggregatesPerValue",
     "select * from (select deptno, job, sal from dl_emp) pivot (sum(sal) as sum_sal, "
     "count(*) as cnt for deptno in (10 as d10, 20 as d20)) where job = 'MANAGER'",
     "MANAGER|2450|1|2975|1", nullptr},
    {"PivotColumnsNamedByQuotedValues",
     "select \"'CLERK'_S\", \"'ANALYST'_S\" from (select job, sal from dl_emp) "
     "pivot (sum(sal) s for job in ('CLERK', 'ANALYST'))",
     "1750|6000", nullptr},
    {"PivotColumnsNamedByNumbers",
     "select \"10\", \"20\" from (select deptno, sal from dl_emp) "
     "pivot (sum(sal) for deptno in (10, 20))",
     "7450|9775", nullptr},
    {"PivotColumnNamedByNumberAndAlias",
     "select \"10_N\" from (select deptno from dl_emp) pivot (count(*) n for deptno in (10, 30))",
     "2", nullptr},
    {"PivotQuotedAliases",
     "select \"Clerks\", \"analysts\" from (select job from dl_emp) "
     "pivot (count(*) for job in ('CLERK' as \"Clerks\", 'ANALYST' as \"analysts\"))",
     "3|2", nullptr},
    {"PivotOfExpression",
     "select a_annual, s_annual from (select deptno, sal from dl_emp) "
     "pivot (sum(sal * 12) as annual for deptno in (10 as a, 30 as s))",
     "89400|64800", nullptr},
    {"PivotOfDates",
     "select * from (select hiredate from dl_emp) pivot (count(*) for hiredate in "
     "(date '1981-12-03' as dec3, date '1981-11-17' as nov17))",
     "2|1", nullptr},
    {"PivotFilteredOnPivotedColumn",
     "select * from (select deptno, job from dl_emp) pivot (count(*) for job in "
     "('CLERK' c, 'MANAGER' m)) where m > 0 order by deptno",
     "10|0|1\n20|1|1\n30|1|1", nullptr},
    {"PivotOfJoinCountedDescending",
     "select * from (select d.dname, e.job from dl_emp e join dl_dept d on d.deptno = e.deptno) "
     "pivot (count(*) for job in ('CLERK' as c, 'MANAGER' as m, 'ANALYST' as a)) "
     "order by dname desc",
     "SALES|1|1|0\nRESEARCH|1|1|2\nACCOUNTING|0|1|0", nullptr},
    {"PivotXmlOfSubquery",
     "select * from (select deptno, sal from dl_emp) pivot xml (sum(sal) for deptno in "
     "(select deptno from dl_dept))",
     nullptr, "ORA-03001: unimplemented feature: PIVOT XML"},
    // UNPIVOT of several columns at once: a row goes only when all of its values are NULL.
    {"UnpivotSeveralColumnsExcludeNulls",
     "select * from (select 1 id, cast(null as number) a1, cast(null as number) b1, 30 a2, "
     "40 b2 from dual) unpivot ((a, b) for grp in ((a1, b1) as 'G1', (a2, b2) as 'G2'))",
     "1|G2|30|40", nullptr},
    {"UnpivotSeveralColumnsIncludeNulls",
     "select * from (select 1 id, cast(null as number) a1, cast(null as number) b1, 30 a2, "
     "40 b2 from dual) unpivot include nulls ((a, b) for grp in ((a1, b1) as 'G1', "
     "(a2, b2) as 'G2')) order by grp",
     "1|G1||\n1|G2|30|40", nullptr},
    {"UnpivotSeveralColumnsOneNull",
     "select grp, a, b from (select 10 a1, cast(null as number) b1, 30 a2, 40 b2 from dual) "
     "unpivot ((a, b) for grp in ((a1, b1) as 'G1', (a2, b2) as 'G2')) order by grp",
     "G1|10|\nG2|30|40", nullptr},
    {"UnpivotOfWithEntryGrouped",
     "with t as (select deptno, sum(sal) sal, count(*) cnt from dl_emp where deptno is not null "
     "group by deptno) select kind, sum(val) from t unpivot (val for kind in (sal, cnt)) "
     "group by kind order by kind",
     "CNT|9\nSAL|22625", nullptr},
    {"UnpivotNumberLabelsExcludeNulls",
     "select q, to_char(sum(v)) from (select sal, comm_pct from dl_emp) unpivot exclude nulls "
     "(v for q in (sal as 1, comm_pct as 2)) group by q order by q",
     "1|22625\n2|.3", nullptr},
    // Recursive WITH: series of numbers and of month ends, CYCLE marks, DEPTH FIRST numbers,
    // joins inside and outside; the column list is required and must match.
    {"RecursiveWithSquares",
     "with s (n, sq) as (select 1, 1 from dual union all select n + 1, (n + 1) * (n + 1) "
     "from s where n < 4) select n, sq from s order by n",
     "1|1\n2|4\n3|9\n4|16", nullptr},
    {"RecursiveWithMonthEnds",
     "with m (d) as (select date '2024-01-31' from dual union all select add_months(d, 1) "
     "from m where d < date '2024-04-01') select to_char(d, 'YYYY-MM-DD') from m order by d",
     "2024-01-31\n2024-02-29\n2024-03-31\n2024-04-30", nullptr},
    {"RecursiveWithCycleMarkAndLevel",
     "with t (id, name, lvl) as (select id, name, 1 from dl_loop where id = 1 union all "
     "select l.id, l.name, t.lvl + 1 from dl_loop l join t on l.parent = t.id) "
     "cycle id set c to 'Y' default 'N' select name, lvl, c from t order by lvl",
     "A|1|N\nB|2|N\nC|3|N\nA|4|Y", nullptr},
    {"RecursiveWithDepthFirstNumbers",
     "with t (empno, ename) as (select empno, ename from dl_emp where empno = 7839 union all "
     "select e.empno, e.ename from dl_emp e join t on e.mgr = t.empno) "
     "search depth first by empno set seq select ename, seq from t order by seq",
     "KING|1\nJONES|2\nSCOTT|3\nFORD|4\nSMITH|5\nBLAKE|6\nALLEN|7\nJAMES|8\nCLARK|9", nullptr},
    {"RecursiveWithJoinedAfter",
     "with t (empno, ename, deptno, lvl) as (select empno, ename, deptno, 1 from dl_emp "
     "where empno = 7698 union all select e.empno, e.ename, e.deptno, t.lvl + 1 from dl_emp e "
     "join t on e.mgr = t.empno) select t.ename, t.lvl, d.dname from t join dl_dept d "
     "on d.deptno = t.deptno order by t.lvl, t.ename",
     "BLAKE|1|SALES\nALLEN|2|SALES\nJAMES|2|SALES", nullptr},
    {"RecursiveMemberOfTwoTables",
     "with t (empno, path) as (select empno, cast(ename as varchar2(100)) from dl_emp "
     "where empno = 7566 union all select e.empno, t.path || '/' || e.ename || '@' || d.loc "
     "from t join dl_emp e on e.mgr = t.empno join dl_dept d on d.deptno = e.deptno) "
     "select path from t order by path",
     "JONES\nJONES/FORD@DALLAS\nJONES/FORD@DALLAS/SMITH@DALLAS\nJONES/SCOTT@DALLAS", nullptr},
    {"RecursiveWithColumnCountMismatch",
     "with t (a, b) as (select 1 from dual union all select a + 1 from t where a < 3) "
     "select * from t",
     nullptr,
     "ORA-32038: number of WITH clause column names does not match number of elements in "
     "select list"},
    {"RecursiveWithoutColumnList",
     "with n as (select 1 x from dual union all select x + 1 from n where x < 3) select * from n",
     nullptr, "ORA-32039: recursive WITH clause must have column alias list"},
    // INSERT ALL with ELSE into three tables, one WHEN into two, INSERT FIRST in its order.
    {"CreateLow", "create table dr_low (empno number(4), sal number(7,2))", nullptr, nullptr},
    {"CreateHigh", "create table dr_high (empno number(4), sal number(7,2))", nullptr, nullptr},
    {"CreateMid", "create table dr_mid (empno number(4))", nullptr, nullptr},
    {"InsertAllWhenElse",
     "insert all when sal < 1000 then into dr_low (empno, sal) values (empno, sal) "
     "when sal >= 3000 then into dr_high (empno, sal) values (empno, sal) "
     "else into dr_mid (empno) values (empno) select empno, sal from dl_emp "
     "where deptno is not null",
     nullptr, nullptr},
    {"InsertedAllWhenElse",
     "select (select count(*) from dr_low), (select count(*) from dr_high), "
     "(select listagg(empno, ',') within group (order by empno) from dr_mid) from dual",
     "2|3|7499,7566,7698,7782", nullptr},
    {"InsertAllOneWhenTwoTables",
     "insert all when job = 'ANALYST' then into dr_low (empno, sal) values (empno, 0) "
     "into dr_high (empno, sal) values (empno, sal) select empno, job, sal from dl_emp",
     nullptr, nullptr},
    {"InsertedAllOneWhenTwoTables",
     "select (select count(*) || '/' || sum(sal) from dr_low), "
     "(select count(*) || '/' || sum(sal) from dr_high) from dual",
     "4/1750|5/17000", nullptr},
    {"InsertFirstInOrder",
     "insert first when sal > 2500 then into dr_high (empno, sal) values (empno, sal) "
     "when sal > 1000 then into dr_mid (empno) values (empno) "
     "select empno, sal from dl_emp where deptno = 30",
     nullptr, nullptr},
    {"InsertAllOfJoinWithAliases",
     "insert all into dr_mid (empno) values (id) select e.empno id from dl_emp e join dl_dept d "
     "on d.deptno = e.deptno where d.loc = 'NEW YORK'",
     nullptr, nullptr},
    {"InsertedFirstAndOfJoin",
     "select (select count(*) from dr_high), count(*), count(distinct empno), "
     "sum(case when empno = 7499 then 1 end) from dr_mid",
     "6|7|5|2", nullptr},
    // MERGE: DELETE WHERE sees the updated values, only WHEN NOT MATCHED with its WHERE, ON of
    // several conditions over a joined source, an UPDATE's WHERE bounding what DELETE may
    // take; a column of ON cannot be updated.
    {"CreateAcct", "create table dr_acct (id number(4), bal number(7,2), loc varchar2(13))",
     nullptr, nullptr},
    {"FillAcct",
     "insert into dr_acct (id, bal) select empno, sal / 100 from dl_emp where deptno in (10, 20)",
     nullptr, nullptr},
    {"MergeDeleteWhereOnUpdatedValues",
     "merge into dr_acct a using (select empno, 30 amt from dl_emp where deptno = 20) s "
     "on (a.id = s.empno) when matched then update set a.bal = a.bal - s.amt "
     "delete where a.bal < 0",
     nullptr, nullptr},
    {"MergedDeleteWhereOnUpdatedValues", "select id, to_char(bal) from dr_acct order by id",
     "7782|24.5\n7788|0\n7839|50\n7902|0", nullptr},
    {"MergeOnlyNotMatchedWithWhere",
     "merge into dr_acct a using (select empno, sal from dl_emp where deptno = 30) s "
     "on (a.id = s.empno) when not matched then insert (id, bal) values (s.empno, s.sal) "
     "where s.sal > 1000",
     nullptr, nullptr},
    {"MergedOnlyNotMatchedWithWhere", "select id, to_char(bal) from dr_acct order by id",
     "7499|1600\n7698|2850\n7782|24.5\n7788|0\n7839|50\n7902|0", nullptr},
    {"MergeOfJoinOnSeveralConditions",
     "merge into dr_acct a using (select e.empno, d.loc from dl_emp e join dl_dept d "
     "on d.deptno = e.deptno where e.job = 'MANAGER') s on (a.id = s.empno and a.bal >= 0) "
     "when matched then update set a.loc = s.loc "
     "when not matched then insert (id, bal, loc) values (s.empno, 0, s.loc)",
     nullptr, nullptr},
    {"MergedOfJoinOnSeveralConditions",
     "select id, to_char(bal), loc from dr_acct where loc is not null order by id",
     "7566|0|DALLAS\n7698|2850|CHICAGO\n7782|24.5|NEW YORK", nullptr},
    {"MergeUpdateWhereThenDeleteWhere",
     "merge into dr_acct a using (select id from dr_acct) s on (a.id = s.id) "
     "when matched then update set a.bal = a.bal + 1 where a.loc is not null "
     "delete where a.bal > 2000",
     nullptr, nullptr},
    {"MergedUpdateWhereThenDeleteWhere", "select id, to_char(bal) from dr_acct order by id",
     "7499|1600\n7566|1\n7782|25.5\n7788|0\n7839|50\n7902|0", nullptr},
    {"MergeUpdatingOnColumn",
     "merge into dr_acct a using (select 7839 id from dual) s on (a.id = s.id) "
     "when matched then update set a.id = 1",
     nullptr, "ORA-38104: Columns referenced in the ON Clause cannot be updated"},
    // CROSS and OUTER APPLY: correlated top-n by FETCH, OFFSET and ROWNUM, a collection of the
    // row's columns.
    {"CrossApplyTopTwo",
     "select d.dname, t.ename from dl_dept d cross apply (select ename from dl_emp e "
     "where e.deptno = d.deptno order by sal desc, ename fetch first 2 rows only) t "
     "order by d.dname, t.ename",
     "ACCOUNTING|CLARK\nACCOUNTING|KING\nRESEARCH|FORD\nRESEARCH|SCOTT\nSALES|ALLEN\nSALES|BLAKE",
     nullptr},
    {"OuterApplyRownumOne",
     "select d.dname, p.ename from dl_dept d outer apply (select ename from dl_emp e "
     "where e.deptno = d.deptno and e.mgr is null and rownum = 1) p order by d.deptno",
     "ACCOUNTING|KING\nRESEARCH|\nSALES|\nOPERATIONS|", nullptr},
    {"OuterApplyRownumCounted",
     "select d.dname, count(t.ename) from dl_dept d outer apply (select ename from dl_emp e "
     "where e.deptno = d.deptno and rownum <= 2) t group by d.dname order by d.dname",
     "ACCOUNTING|2\nOPERATIONS|0\nRESEARCH|2\nSALES|2", nullptr},
    {"OuterApplyOffsetFetch",
     "select d.dname, t.ename from dl_dept d outer apply (select ename from dl_emp e "
     "where e.deptno = d.deptno order by ename offset 1 row fetch next 1 row only) t "
     "order by d.deptno",
     "ACCOUNTING|KING\nRESEARCH|JONES\nSALES|BLAKE\nOPERATIONS|", nullptr},
    {"CrossApplyCollectionOfColumns",
     "select d.deptno, t.column_value from dl_dept d cross apply "
     "table(sys.odcivarchar2list(d.dname, d.loc)) t where d.deptno = 20 order by 2",
     "20|DALLAS\n20|RESEARCH", nullptr},
    // Quantified comparisons: SOME of a list, expressions, correlated subqueries, an empty one
    // (ALL holds) and one with a NULL (<> ALL never holds).
    {"EqualsSomeOfList",
     "select ename from dl_emp where sal = some (800, 950, 1600) order by ename",
     "ALLEN\nJAMES\nSMITH", nullptr},
    {"EqualsAnyOfExpression",
     "select count(*) from dl_emp where substr(job, 1, 3) = any ('MAN', 'ANA')", "5", nullptr},
    {"NotEqualAllOfExpression",
     "select ename from dl_emp where deptno * 10 <> all (100, 200) order by ename",
     "ALLEN\nBLAKE\nJAMES", nullptr},
    {"GreaterThanSomeCorrelated",
     "select count(*) from dl_emp e where sal > some (select sal from dl_emp x "
     "where x.deptno = e.deptno and x.empno <> e.empno)",
     "6", nullptr},
    {"AtLeastAllCorrelatedAndEmpty",
     "select ename from dl_emp e where sal >= all (select sal from dl_emp x "
     "where x.deptno = e.deptno) order by ename",
     "BLAKE\nFORD\nKING\nNOBODY\nSCOTT", nullptr},
    {"NotEqualAllOfSubqueryWithNull",
     "select count(*) from dl_emp where mgr <> all (select mgr from dl_emp where deptno = 10)",
     "0", nullptr},
    // Windows: a number of days around a DATE, intervals of a partition that leave the row
    // out, IGNORE NULLS of LAG, LEAD, LAST_VALUE, NTH_VALUE and FIRST_VALUE.
    {"RangeOfDaysFollowing",
     "select ename, sum(sal) over (order by hiredate range between current row and "
     "31 following) from dl_emp where deptno is not null order by hiredate, ename",
     "SMITH|800\nALLEN|1600\nJONES|5825\nBLAKE|2850\nCLARK|2450\nKING|8950\nFORD|3950\n"
     "JAMES|3950\nSCOTT|3000",
     nullptr},
    {"RangeOfDaysPrecedingPerPartition",
     "select ename, count(*) over (partition by deptno order by hiredate range between 100 "
     "preceding and current row) from dl_emp where deptno = 30 order by hiredate",
     "ALLEN|1\nBLAKE|2\nJAMES|1", nullptr},
    {"RangeOfIntervalsBeforeTheRow",
     "select ename, count(*) over (partition by deptno order by hiredate range between "
     "interval '6' month preceding and interval '1' day preceding) from dl_emp "
     "where deptno is not null order by ename",
     "ALLEN|0\nBLAKE|1\nCLARK|0\nFORD|0\nJAMES|0\nJONES|1\nKING|1\nSCOTT|0\nSMITH|0", nullptr},
    {"LagAndLeadIgnoreNulls",
     "select ename, lag(mgr) ignore nulls over (order by empno), "
     "lead(mgr, 2) ignore nulls over (order by empno) from dl_emp where empno >= 7788 "
     "order by empno",
     "SCOTT||7566\nKING|7566|7566\nJAMES|7566|\nFORD|7698|\nNOBODY|7566|", nullptr},
    {"LastValueAndNthFromLastIgnoreNulls",
     "select ename, last_value(mgr ignore nulls) over (order by empno rows between unbounded "
     "preceding and current row), nth_value(mgr, 2) from last ignore nulls over (order by "
     "empno rows between unbounded preceding and unbounded following) from dl_emp "
     "where empno >= 7788 order by empno",
     "SCOTT|7566|7698\nKING|7566|7698\nJAMES|7698|7698\nFORD|7566|7698\nNOBODY|7566|7698",
     nullptr},
    {"FirstValueIgnoreAndRespectNulls",
     "select ename, to_char(first_value(comm_pct) ignore nulls over (partition by deptno "
     "order by empno desc)), to_char(first_value(comm_pct) respect nulls over (partition by "
     "deptno order by empno desc)) from dl_emp where deptno = 30 order by empno desc",
     "JAMES||\nBLAKE||\nALLEN|.3|", nullptr},
    // Row limits: PERCENT rounded up, none, a correlated FIRST ROW, OFFSET then WITH TIES.
    {"FetchFirstPercentRowsOnly",
     "select ename from dl_emp where deptno is not null order by sal desc, ename "
     "fetch first 30 percent rows only",
     "KING\nFORD\nSCOTT", nullptr},
    {"FetchFirstPercentOfOneRow",
     "select count(*) from (select ename from dl_emp order by empno "
     "fetch first 1 percent rows only)",
     "1", nullptr},
    {"FetchFirstNoRows",
     "select count(*) from (select ename from dl_emp order by empno fetch first 0 rows only)",
     "0", nullptr},
    {"ScalarSubqueryFetchFirstRow",
     "select d.dname, (select e.ename from dl_emp e where e.deptno = d.deptno "
     "order by e.sal desc, e.ename fetch first 1 row only) from dl_dept d order by d.deptno",
     "ACCOUNTING|KING\nRESEARCH|FORD\nSALES|BLAKE\nOPERATIONS|", nullptr},
    {"OffsetThenWithTies",
     "select count(*) from (select ename from dl_emp where deptno = 20 order by sal "
     "offset 2 rows fetch next 1 row with ties)",
     "2", nullptr},
    // Hierarchies over joins: NOCYCLE with CONNECT_BY_ISCYCLE, paths with siblings sorted,
    // PRIOR on the right of two conditions, CONNECT_BY_ROOT filtered after the walk.
    {"HierarchyOverSelfJoinNocycle",
     "select l.name, level, connect_by_iscycle from dl_loop l join dl_loop p on p.id = l.parent "
     "start with l.id = 1 connect by nocycle prior l.id = l.parent",
     "A|1|0\nB|2|0\nC|3|1", nullptr},
    {"PathOverJoinSiblingsDescending",
     "select sys_connect_by_path(e.ename, '/') from dl_emp e join dl_dept d "
     "on d.deptno = e.deptno start with e.ename = 'BLAKE' connect by prior e.empno = e.mgr "
     "order siblings by e.ename desc",
     "/BLAKE\n/BLAKE/JAMES\n/BLAKE/ALLEN", nullptr},
    {"PriorOnTheRightOfTwoConditions",
     "select ename, level from dl_emp start with mgr is null and deptno is not null "
     "connect by mgr = prior empno and sal < prior sal order siblings by ename",
     "KING|1\nBLAKE|2\nALLEN|3\nJAMES|3\nCLARK|2\nJONES|2", nullptr},
    {"RootOverJoinFilteredAfter",
     "select connect_by_root e.ename, e.ename from dl_emp e join dl_dept d "
     "on d.deptno = e.deptno where d.loc = 'CHICAGO' start with e.mgr is null "
     "connect by prior e.empno = e.mgr order by e.ename",
     "KING|ALLEN\nKING|BLAKE\nKING|JAMES", nullptr},
    // GROUP BY: a constant is no position; expressions with HAVING on aggregates not selected.
    {"GroupByTextConstant",
     "select 'x', sum(sal) from dl_emp where deptno = 10 group by 'x'", "x|7450", nullptr},
    {"GroupByConstantHavingNone",
     "select count(*) from dl_emp group by 1 having count(*) > 20", "", nullptr},
    {"GroupByTwoIsNoPosition", "select deptno, count(*) from dl_emp group by 2", nullptr,
     "ORA-00979: not a GROUP BY expression"},
    {"GroupByYearHavingMaxNotSelected",
     "select to_char(hiredate, 'YYYY') yr from dl_emp group by to_char(hiredate, 'YYYY') "
     "having max(sal) > 2900 order by yr",
     "1981\n1987", nullptr},
    {"GroupByTruncHavingAverage",
     "select trunc(sal, -3) k, count(*) from dl_emp where sal is not null "
     "group by trunc(sal, -3) having avg(sal) > 1000 order by k",
     "1000|1\n2000|3\n3000|2\n5000|1", nullptr},
    {"HavingTwoAggregatesNotSelected",
     "select deptno from dl_emp group by deptno having sum(sal) > 6000 "
     "and min(hiredate) < date '1981-06-01' order by deptno",
     "20", nullptr},
    {"GroupByExpressionInsideFunction",
     "select upper(substr(job, 1, 1)) || count(*) from dl_emp group by substr(job, 1, 1) "
     "order by 1",
     "A2\nC3\nM3\nP1\nS1", nullptr},
    {"SelectedColumnOfGroupExpression", "select sal from dl_emp group by sal * 2", nullptr,
     "ORA-00979: not a GROUP BY expression"},
};

// The tables the cases above create through the set, dropped before they run.
inline const char* const kQueryVariantTablesSql = R"sql(
SET ROLE scott;
DROP TABLE IF EXISTS dr_chars, dr_low, dr_high, dr_mid, dr_acct CASCADE;
)sql";

}  // namespace qoci_dialect
