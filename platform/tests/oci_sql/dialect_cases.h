#pragma once
// The Oracle SQL that report authors write, as a table of queries with the rows an Oracle
// server gives for them, run through both Oracle component sets. The tables are made by psql,
// as another client of the user's database would make them. Dates and fractions go through
// TO_CHAR so that every set shows them alike.
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/common/pg_cluster.h"

namespace qoci_dialect {

struct DialectCase {
  const char* name;
  const char* sql;
  // One line per row, the columns joined by "|", NULL as nothing; a statement that is no
  // query has neither rows nor error.
  const char* rows;
  const char* error;  // a refusal: the words its message holds ("ORA-…" and what it names)
};

// Oracle's results, written down from its documented semantics.
inline const DialectCase kDialectCases[] = {
    // TRUNC of dates: the day, the month, the year, the quarter, ISO week (Monday), and WW
    // (weeks counted from the year's first weekday, a Thursday in 1981).
    {"TruncDay", "select to_char(trunc(hiredate), 'YYYY-MM-DD HH24:MI') from dl_emp where empno = 7999",
     "2024-02-29 00:00", nullptr},
    {"TruncFormats",
     "select to_char(trunc(hiredate, 'MM'), 'YYYY-MM-DD'), to_char(trunc(hiredate, 'YYYY'), "
     "'YYYY-MM-DD'), to_char(trunc(hiredate, 'q'), 'YYYY-MM-DD'), to_char(trunc(hiredate, 'IW'), "
     "'YYYY-MM-DD'), to_char(trunc(hiredate, 'WW'), 'YYYY-MM-DD'), trunc(sal / 7), trunc(-sal / 7) "
     "from dl_emp where empno = 7839",
     "1981-11-01|1981-01-01|1981-10-01|1981-11-16|1981-11-12|714|-714", nullptr},
    {"TruncUnknownFormat", "select trunc(hiredate, 'XX') from dl_emp where empno = 7839", nullptr,
     "ORA-01821"},
    // ADD_MONTHS keeps the month's end: the last day of a month goes to the last of the other.
    {"AddMonths",
     "select to_char(add_months(date '2024-01-31', 1), 'YYYY-MM-DD'), "
     "to_char(add_months(date '2023-02-28', 12), 'YYYY-MM-DD'), "
     "to_char(add_months(hiredate, -1), 'YYYY-MM-DD HH24:MI'), "
     "to_char(add_months(date '2024-01-15', 1.9), 'YYYY-MM-DD') from dl_emp where empno = 7999",
     "2024-02-29|2024-02-29|2024-01-31 13:30|2024-02-15", nullptr},
    // MONTHS_BETWEEN: whole months for the same day or two month ends, else 31sts of a month.
    {"MonthsBetween",
     "select to_char(months_between(date '1995-02-02', date '1995-01-01'), 'FM990.000000'), "
     "months_between(date '2024-03-31', date '2024-02-29'), "
     "months_between(date '2024-01-15', date '2024-03-15'), "
     "to_char(months_between(to_date('2024-02-16 12:00', 'YYYY-MM-DD HH24:MI'), "
     "date '2024-01-15'), 'FM990.000000') from dual",
     "1.032258|1|-2|1.048387", nullptr},
    {"LastAndNextDay",
     "select to_char(last_day(hiredate), 'YYYY-MM-DD HH24:MI'), "
     "to_char(next_day(hiredate, 'MONDAY'), 'YYYY-MM-DD'), "
     "to_char(next_day(hiredate, 'tue'), 'YYYY-MM-DD') from dl_emp where empno = 7839",
     "1981-11-30 00:00|1981-11-23|1981-11-24", nullptr},
    {"NextDayBadName", "select next_day(hiredate, 'FUNDAY') from dl_emp where empno = 7839",
     nullptr, "ORA-01846"},
    // INSTR: the occurrence-th match from the position; a negative position searches back.
    {"Instr",
     "select instr('CORPORATE FLOOR', 'OR', 3, 2), instr('CORPORATE FLOOR', 'OR', -3, 2), "
     "instr('CORPORATE FLOOR', 'OR'), instr('CORPORATE FLOOR', 'OR', 3), "
     "instr(ename, 'X', 1) from dl_emp where empno = 7839",
     "14|2|2|5|0", nullptr},
    {"InstrZeroOccurrence", "select instr('abc', 'b', 1, 0) from dual", nullptr, "ORA-01428"},
    {"Nvl2",
     "select ename, nvl2(mgr, 'reports', 'top'), nvl2(comm_pct, 1, 0) from dl_emp "
     "where empno in (7839, 7566) order by empno",
     "JONES|reports|0\nKING|top|0", nullptr},
    // LISTAGG … WITHIN GROUP: the group's values in its order, NULLs left out.
    {"ListAgg",
     "select deptno, listagg(ename, ',') within group (order by ename) from dl_emp "
     "where deptno is not null group by deptno order by deptno",
     "10|CLARK,KING\n20|FORD,JONES,SCOTT,SMITH\n30|ALLEN,BLAKE,JAMES", nullptr},
    {"ListAggNoDelimiter",
     "select listagg(empno) within group (order by empno desc) from dl_emp where deptno = 10",
     "78397782", nullptr},
    {"ListAggOver",
     "select listagg(ename, ',') within group (order by ename) over (partition by deptno) "
     "from dl_emp",
     nullptr, "LISTAGG"},
    {"ToClob", "select to_clob(ename) from dl_emp where to_clob(ename) like 'KI%'", "KING",
     nullptr},
    // (+): the optional table's rows or NULLs, as ANSI LEFT JOINs.
    {"OuterJoin",
     "select d.dname, e.ename from dl_dept d, dl_emp e where e.deptno(+) = d.deptno "
     "and d.deptno in (10, 40) order by d.dname, e.ename",
     "ACCOUNTING|CLARK\nACCOUNTING|KING\nOPERATIONS|", nullptr},
    {"OuterJoinConstantOnOptionalSide",
     "select e.ename, b.amount from dl_emp e, dl_bonus b where e.empno = b.empno (+) "
     "and b.kind(+) = 'Q' and e.deptno = 20 order by e.ename",
     "FORD|\nJONES|100\nSCOTT|50\nSMITH|", nullptr},
    {"OuterJoinSeveralTables",
     "select e.ename, d.dname, b.amount from dl_emp e, dl_dept d, dl_bonus b "
     "where e.deptno = d.deptno(+) and e.empno = b.empno(+) and b.kind(+) = 'Y' "
     "and e.empno in (7566, 7999) order by e.ename",
     "JONES|RESEARCH|500\nNOBODY||", nullptr},
    {"OuterJoinTwoColumns",
     "select e.ename, g.grade from dl_emp e, dl_grade g "
     "where g.deptno(+) = e.deptno and g.job(+) = e.job and e.deptno = 20 order by e.ename",
     "FORD|A\nJONES|\nSCOTT|A\nSMITH|C", nullptr},
    {"OuterJoinFilterAfterJoin",
     "select d.dname from dl_dept d, dl_emp e where d.deptno = e.deptno(+) and e.empno is null",
     "OPERATIONS", nullptr},
    {"OuterJoinInSubquery",
     "select count(*) from (select d.dname, e.ename from dl_dept d, dl_emp e "
     "where d.deptno = e.deptno(+))",
     "10", nullptr},
    {"OuterJoinWithOr",
     "select e.ename from dl_emp e, dl_dept d where e.deptno = d.deptno(+) or d.loc = 'DALLAS'",
     nullptr, "ORA-00900: invalid SQL statement: the (+) outer join cannot be used with OR"},
    {"OuterJoinToTwoTables",
     "select e.ename from dl_emp e, dl_dept d, dl_bonus b "
     "where b.empno(+) = e.empno and b.amount(+) = d.deptno",
     nullptr, "ORA-00900: invalid SQL statement: the (+) outer join joins a table to more than one"},
    {"OuterJoinUnqualified",
     "select e.ename from dl_emp e, dl_dept d where e.deptno = deptno(+)", nullptr,
     "ORA-00900: invalid SQL statement: the (+) outer join needs table.column names"},
    {"OuterJoinBothSides",
     "select e.ename from dl_emp e, dl_dept d where e.deptno(+) = d.deptno(+)", nullptr,
     "ORA-00900: invalid SQL statement: the (+) outer join may mark only one side"},
    // CONNECT BY: depth first, siblings in the given order, LEVEL from 1.
    {"ConnectBy",
     "select level, ename from dl_emp start with mgr is null and empno = 7839 "
     "connect by prior empno = mgr order siblings by ename",
     "1|KING\n2|BLAKE\n3|ALLEN\n3|JAMES\n2|CLARK\n2|JONES\n3|FORD\n4|SMITH\n3|SCOTT", nullptr},
    {"ConnectByWhereAndLevel",
     "select e.ename, level from dl_emp e where e.job <> 'CLERK' start with e.empno = 7566 "
     "connect by prior e.empno = e.mgr and level <= 2 order siblings by e.ename desc",
     "JONES|1\nSCOTT|2\nFORD|2", nullptr},
    {"ConnectByPriorOnTheRight",
     "select ename from dl_emp start with empno = 7369 connect by empno = prior mgr",
     "SMITH\nFORD\nJONES\nKING", nullptr},
    {"ConnectByView",
     "select * from dl_emp_view start with empno = 7902 connect by prior empno = mgr",
     "7902|FORD|7566\n7369|SMITH|7902", nullptr},
    {"ConnectByOrderBy",
     "select ename, level from dl_emp start with empno = 7698 connect by prior empno = mgr "
     "order by ename",
     "ALLEN|2\nBLAKE|1\nJAMES|2", nullptr},
    {"ConnectByAggregate",
     "select count(*), max(level) from dl_emp start with empno = 7839 connect by prior empno = mgr",
     "9|4", nullptr},
    {"ConnectByLoop", "select name from dl_loop start with id = 1 connect by prior id = parent",
     nullptr, "ORA-01436: CONNECT BY loop in user data"},
    {"ConnectByNoCycle",
     "select name, level from dl_loop start with id = 1 connect by nocycle prior id = parent",
     "A|1\nB|2\nC|3", nullptr},
    {"ConnectByPathAndRoot",
     "select sys_connect_by_path(ename, '/'), connect_by_root ename from dl_emp "
     "start with empno = 7566 connect by prior empno = mgr order siblings by ename",
     "/JONES|JONES\n/JONES/FORD|JONES\n/JONES/FORD/SMITH|JONES\n/JONES/SCOTT|JONES", nullptr},
    {"ConnectByIsLeaf",
     "select connect_by_isleaf from dl_emp start with mgr is null connect by prior empno = mgr",
     nullptr, "ORA-03001: unimplemented feature: CONNECT BY with CONNECT_BY_ISLEAF"},
    {"ConnectByJoin",
     "select e.ename from dl_emp e, dl_dept d where e.deptno = d.deptno "
     "start with e.mgr is null connect by prior e.empno = e.mgr",
     nullptr, "ORA-03001: unimplemented feature: CONNECT BY over anything but one table"},
    // The data dictionary: the user's own tables, columns, views, sequences and objects.
    {"UserTables",
     "select table_name from user_tables where table_name like 'DL\\_%' escape '\\' order by 1",
     "DL_BONUS\nDL_DEPT\nDL_DOC\nDL_EMP\nDL_GRADE\nDL_LOOP", nullptr},
    {"UserTabColumns",
     "select column_name, data_type, data_length, data_precision, data_scale, nullable, column_id "
     "from user_tab_columns where table_name = 'DL_DEPT' order by column_id",
     "DEPTNO|NUMBER|22|10|0|N|1\nDNAME|VARCHAR2|14|||N|2\nLOC|VARCHAR2|13|||Y|3", nullptr},
    {"AllTabColumns",
     "select table_name, column_name, data_type, data_length, data_precision, data_scale, "
     "column_id from all_tab_columns where table_name = 'DL_EMP' and column_name in "
     "('HIREDATE', 'SAL', 'COMM_PCT') order by column_id",
     "DL_EMP|HIREDATE|DATE|7|||5\nDL_EMP|SAL|NUMBER|22|7|2|6\nDL_EMP|COMM_PCT|NUMBER|22|||8",
     nullptr},
    {"UserViews", "select view_name from user_views where view_name like 'DL%'", "DL_EMP_VIEW",
     nullptr},
    {"UserSequences",
     "select sequence_name, increment_by, last_number from user_sequences "
     "where sequence_name = 'DL_SEQ'",
     "DL_SEQ|5|5", nullptr},
    {"UserObjects",
     "select object_name, object_type, status from user_objects where object_name like 'DL\\_%' "
     "escape '\\' and object_type <> 'INDEX' order by 1",
     "DL_BONUS|TABLE|VALID\nDL_DEPT|TABLE|VALID\nDL_DOC|TABLE|VALID\nDL_EMP|TABLE|VALID\nDL_EMP_VIEW|VIEW|VALID\n"
     "DL_GRADE|TABLE|VALID\nDL_LOOP|TABLE|VALID\nDL_SEQ|SEQUENCE|VALID",
     nullptr},
    // CLOB columns take text as Oracle converts it, and text functions and LIKE read them.
    {"ClobInsertText", "insert into dl_doc (id, note) values (1, 'Первый текст')", nullptr,
     nullptr},
    {"ClobInsertWithoutColumnList", "insert into dl_doc values (2, 'second text')", nullptr,
     nullptr},
    {"ClobInsertToClob", "insert into dl_doc (note, id) values (to_clob('third'), 3)", nullptr,
     nullptr},
    {"ClobUpdate", "update dl_doc set note = 'changed ' || to_char(id) where id = 2", nullptr,
     nullptr},
    {"ClobRead",
     "select id, to_char(note), length(note), instr(note, 'e'), substr(note, 2, 3) "
     "from dl_doc order by id",
     "1|Первый текст|12|0|ерв\n2|changed 2|9|6|han\n3|third|5|0|hir", nullptr},
    {"ClobUpperLower", "select upper(note), lower(upper(note)) from dl_doc where id = 3",
     "THIRD|third", nullptr},
    {"ClobLike", "select id from dl_doc where note like '%текст' or note not like '%i%' order by id",
     "1\n2", nullptr},
    {"ClobEquals", "select id from dl_doc where note = 'third'", nullptr, "ORA-00932"},
    // Still unknown: a clear error naming it.
    {"UnknownFunction", "select soundex_x(ename) from dl_emp", nullptr, "SOUNDEX_X"},
};

// The tables of the cases, owned by scott.
inline const char* const kDialectTablesSql = R"sql(
SET ROLE scott;
DROP TABLE IF EXISTS dl_dept, dl_emp, dl_bonus, dl_grade, dl_loop, dl_doc CASCADE;
DROP SEQUENCE IF EXISTS dl_seq;
CREATE TABLE dl_dept (deptno integer PRIMARY KEY, dname varchar(14) NOT NULL, loc varchar(13));
INSERT INTO dl_dept VALUES (10, 'ACCOUNTING', 'NEW YORK'), (20, 'RESEARCH', 'DALLAS'),
  (30, 'SALES', 'CHICAGO'), (40, 'OPERATIONS', 'BOSTON');
CREATE TABLE dl_emp (empno integer PRIMARY KEY, ename varchar(10), job varchar(9), mgr integer,
  hiredate timestamp(0), sal numeric(7,2), deptno integer, comm_pct numeric);
INSERT INTO dl_emp VALUES
  (7839, 'KING', 'PRESIDENT', NULL, '1981-11-17', 5000, 10, NULL),
  (7566, 'JONES', 'MANAGER', 7839, '1981-04-02', 2975, 20, NULL),
  (7698, 'BLAKE', 'MANAGER', 7839, '1981-05-01', 2850, 30, NULL),
  (7782, 'CLARK', 'MANAGER', 7839, '1981-06-09', 2450, 10, NULL),
  (7788, 'SCOTT', 'ANALYST', 7566, '1987-04-19', 3000, 20, NULL),
  (7902, 'FORD', 'ANALYST', 7566, '1981-12-03', 3000, 20, NULL),
  (7369, 'SMITH', 'CLERK', 7902, '1980-12-17', 800, 20, NULL),
  (7499, 'ALLEN', 'SALESMAN', 7698, '1981-02-20', 1600, 30, 0.3),
  (7900, 'JAMES', 'CLERK', 7698, '1981-12-03', 950, 30, NULL),
  (7999, 'NOBODY', 'CLERK', NULL, '2024-02-29 13:30:00', NULL, NULL, NULL);
CREATE TABLE dl_bonus (empno integer, kind varchar(5), amount integer);
INSERT INTO dl_bonus VALUES (7566, 'Q', 100), (7566, 'Y', 500), (7788, 'Q', 50);
CREATE TABLE dl_grade (deptno integer, job varchar(9), grade varchar(2));
INSERT INTO dl_grade VALUES (20, 'ANALYST', 'A'), (20, 'CLERK', 'C'), (30, 'CLERK', 'C2');
CREATE TABLE dl_loop (id integer, parent integer, name varchar(10));
INSERT INTO dl_loop VALUES (1, 3, 'A'), (2, 1, 'B'), (3, 2, 'C');
CREATE TABLE dl_doc (id integer PRIMARY KEY, note qoci.clob);
CREATE VIEW dl_emp_view AS SELECT empno, ename, mgr FROM dl_emp;
CREATE SEQUENCE dl_seq START 5 INCREMENT 5;
)sql";

// Runs the script with psql as the server's own user on database; empty when it went well,
// else what psql said.
inline std::string MakeDialectTables(const quarnel::test::PgCluster& server,
                                     const std::string& database) {
  const std::string file = server.Folder() + "/dialect_tables.sql";
  std::ofstream(file) << kDialectTablesSql;
  const std::string command = "/usr/lib/postgresql/15/bin/psql -X -q -v ON_ERROR_STOP=1 -h '" +
                              server.SocketDir() + "' -p " + std::to_string(server.Port()) +
                              " -d '" + database + "' -U '" + server.OsUser() + "' -f '" + file +
                              "' 2>&1";
  std::string said;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return "psql did not start";
  char line[1024];
  while (std::fgets(line, sizeof line, p) != nullptr) said += line;
  const int status = pclose(p);
  return status == 0 ? std::string() : "psql failed: " + said;
}

}  // namespace qoci_dialect
