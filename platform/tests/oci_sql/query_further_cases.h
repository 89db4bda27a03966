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
};

// The tables the cases above create through the set, dropped before they run.
inline const char* const kQueryFurtherTablesSql = R"sql(
SET ROLE scott;
DROP VIEW IF EXISTS dj_ev CASCADE;
DROP TABLE IF EXISTS dj_emp, dj_dept, dj_lo, dj_hi, dj_bonus, dj_e2, dj_c CASCADE;
)sql";

}  // namespace qoci_dialect
