#pragma once
// The Oracle SQL that report authors write, as a table of queries with the rows an Oracle
// server gives for them, run through both Oracle component sets. The tables are made by psql,
// as another client of the user's database would make them. Dates and fractions go through
// TO_CHAR so that every set shows them alike.
#include <exception>
#include <initializer_list>
#include <string>

#include "platform/rtl/datetime.h"
#include "platform/rtl/variant.h"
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
     "from dl_emp where deptno = 10 order by ename",
     "CLARK,KING\nCLARK,KING", nullptr},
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
     nullptr, "ORA-01719: outer join operator (+) not allowed in operand of OR or IN"},
    {"OuterJoinToTwoTables",
     "select e.ename from dl_emp e, dl_dept d, dl_bonus b "
     "where b.empno(+) = e.empno and b.amount(+) = d.deptno",
     nullptr, "ORA-00900: invalid SQL statement: the (+) outer join joins a table to more than one"},
    {"OuterJoinUnqualified",
     "select e.ename from dl_emp e, dl_dept d where e.deptno = deptno(+)", nullptr,
     "ORA-00900: invalid SQL statement: the (+) outer join needs table.column names"},
    {"OuterJoinBothSides",
     "select e.ename from dl_emp e, dl_dept d where e.deptno(+) = d.deptno(+)", nullptr,
     "ORA-01468: a predicate may reference only one outer-joined table"},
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
     "select ename, connect_by_isleaf from dl_emp start with empno = 7566 "
     "connect by prior empno = mgr order siblings by ename",
     "JONES|0\nFORD|0\nSMITH|1\nSCOTT|1", nullptr},
    {"ConnectByIsLeafAtLevelLimit",
     "select ename from dl_emp where connect_by_isleaf = 1 start with empno = 7839 "
     "connect by prior empno = mgr and level <= 2 order siblings by ename",
     "BLAKE\nCLARK\nJONES", nullptr},
    {"ConnectByIsCycle",
     "select name, connect_by_iscycle from dl_loop start with id = 1 "
     "connect by nocycle prior id = parent",
     "A|0\nB|0\nC|1", nullptr},
    {"ConnectByIsCycleWithoutNocycle",
     "select connect_by_iscycle from dl_loop start with id = 1 connect by prior id = parent",
     nullptr, "ORA-30930"},
    // CONNECT BY LEVEL without PRIOR: the row generator.
    {"ConnectByLevelRows",
     "select level, to_char(add_months(date '2024-01-31', level), 'YYYY-MM-DD') from dual "
     "connect by level <= 3",
     "1|2024-02-29\n2|2024-03-31\n3|2024-04-30", nullptr},
    {"ConnectByLevelEveryRow", "select count(*) from dl_dept connect by level <= 2", "20",
     nullptr},
    {"ConnectByWithoutPriorOrLevel", "select 1 from dual connect by 1 = 1", nullptr,
     "ORA-03001: unimplemented feature: CONNECT BY without PRIOR or LEVEL"},
    {"ConnectByJoin",
     "select e.ename from dl_emp e, dl_dept d where e.deptno = d.deptno "
     "start with e.mgr is null connect by prior e.empno = e.mgr order by e.ename",
     "ALLEN\nBLAKE\nCLARK\nFORD\nJAMES\nJONES\nKING\nSCOTT\nSMITH", nullptr},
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
    // Division of NUMBERs keeps the fraction, also of integer columns and literals.
    {"NumberDivision",
     "select to_char(7/2), to_char(1/24, 'FM0.000000'), to_char(empno / 2), to_char(-7 / 2), "
     "to_char(amount / 3, 'FM990.00') from dl_bonus where amount = 100 and kind = 'Q'",
     "3.5|0.041667|3783|-3.5|33.33", nullptr},
    {"NumberDivisionInWhere",
     "select ename from dl_emp where empno / 2 > 3919 and empno / 2 < 3920", "KING", nullptr},
    {"NumberDivisionInOrderBy",
     "select ename from dl_emp where deptno = 10 order by 7900 / empno, ename", "KING\nCLARK",
     nullptr},
    // SUBSTR: 0 is the first character, a negative position counts from the end, fractions
    // are cut off, and a start before the text is NULL.
    {"SubstrPositions",
     "select substr('ABCDEFG', -3, 2), substr('ABCDEFG', -3), substr('ABCDEFG', 0, 2), "
     "substr('ABCDEFG', 3), substr('ABCDEFG', -8), substr('ABCDEFG', 2.9, 2.9), "
     "substr('ABCDEFG', 3, 0), substr(ename, -2) from dl_emp where empno = 7839",
     "EF|EFG|AB|CDEFG||BC||NG", nullptr},
    {"SubstrInWhere", "select ename from dl_emp where substr(ename, -2) = 'ES' order by ename",
     "JAMES\nJONES", nullptr},
    // DATE - DATE is a number of days with the time as its fraction; a fraction added to a
    // DATE moves its time.
    {"DateDifference",
     "select to_char(to_date('2024-03-02 18:00', 'YYYY-MM-DD HH24:MI') - hiredate, 'FM990.0000'), "
     "round(to_date('2024-03-02 18:00', 'YYYY-MM-DD HH24:MI') - hiredate), "
     "to_char(hiredate + 1/24, 'HH24:MI'), to_char(hiredate - 0.25, 'YYYY-MM-DD HH24:MI'), "
     "to_char(hiredate + 90/1440, 'HH24:MI') from dl_emp where empno = 7999",
     "2.1875|2|14:30|2024-02-29 07:30|15:00", nullptr},
    {"SysdateDifference",
     "select ename, trunc(sysdate - hiredate) - (trunc(sysdate) - hiredate) from dl_emp "
     "where sysdate - hiredate > 365 * 40 and trunc(systimestamp) - hiredate > 0 "
     "and systimestamp - hiredate < 365 * 100 and deptno = 10 order by round(sysdate - hiredate)",
     "KING|0\nCLARK|0", nullptr},
    {"ArithmeticView",
     "create view dl_arith as select ename, empno / 2 half, trunc(sysdate) - hiredate days, "
     "substr(ename, -3) tail from dl_emp",
     nullptr, nullptr},
    {"ArithmeticViewRows",
     "select ename, to_char(half), tail from dl_arith where half in (3919.5, 3684.5) "
     "and days > 365 order by ename",
     "KING|3919.5|ING\nSMITH|3684.5|ITH", nullptr},
    // ROUND of a date: to the nearer start of the unit.
    {"RoundDate",
     "select to_char(round(hiredate), 'YYYY-MM-DD HH24:MI'), to_char(round(hiredate, 'MM'), "
     "'YYYY-MM-DD'), to_char(round(hiredate, 'YYYY'), 'YYYY-MM-DD'), to_char(round(hiredate, "
     "'HH'), 'HH24:MI'), to_char(round(hiredate, 'Q'), 'YYYY-MM-DD'), to_char(round(date "
     "'1981-11-15', 'MONTH'), 'YYYY-MM-DD') from dl_emp where empno = 7999",
     "2024-03-01 00:00|2024-03-01|2024-01-01|14:00|2024-04-01|1981-11-01", nullptr},
    {"RoundOfText", "select round('2.5'), round(null), round(-2.5) from dual", "3||-3", nullptr},
    {"RoundDateUnknownFormat", "select round(hiredate, 'XX') from dl_emp where empno = 7839",
     nullptr, "ORA-01821"},
    // FM switches fill mode on for the rest of the format.
    {"FillModeFormat",
     "select to_char(hiredate, 'fmDay, DD Month YYYY'), to_char(hiredate, 'fmMonth DD\", \"YYYY'), "
     "to_char(hiredate, 'DD fmMonth fmDD') from dl_emp where empno = 7566",
     "Thursday, 2 April 1981|April 2, 1981|02 April 02", nullptr},
    // ROWNUM numbers the rows that pass the other conditions, before grouping.
    {"RownumCount", "select count(*) from dl_emp where rownum <= 5", "5", nullptr},
    {"RownumCountWithCondition",
     "select count(*), max(deptno) from dl_emp e where e.deptno = 20 and rownum <= 2", "2|20",
     nullptr},
    {"RownumAboveOne", "select ename from dl_emp where rownum > 1", "", nullptr},
    {"RownumEqualsTwo", "select count(*) from dl_emp where rownum = 2", "0", nullptr},
    {"RownumAboveZero", "select count(*) from dl_emp where rownum > 0 and deptno = 10", "2",
     nullptr},
    {"RownumGroupedOverJoin",
     "select count(*) from dl_emp e, dl_dept d where e.deptno = d.deptno and rownum <= 2", "2",
     nullptr},
    // The dictionary of keys and indexes.
    {"UserConstraints",
     "select constraint_name, constraint_type, table_name from user_constraints "
     "where table_name in ('DL_DEPT', 'DL_EMP') order by 1",
     "DL_DEPT_PKEY|P|DL_DEPT\nDL_EMP_PKEY|P|DL_EMP", nullptr},
    {"UserConsColumns",
     "select c.column_name, c.position from user_cons_columns c, user_constraints k "
     "where k.constraint_name = c.constraint_name and k.table_name = 'DL_EMP' "
     "and k.constraint_type = 'P'",
     "EMPNO|1", nullptr},
    {"UserIndexes",
     "select index_name, uniqueness, table_name from user_indexes where table_name like 'DL\\_%' "
     "escape '\\' order by 1",
     "DL_DEPT_PKEY|UNIQUE|DL_DEPT\nDL_DOC_PKEY|UNIQUE|DL_DOC\nDL_EMP_PKEY|UNIQUE|DL_EMP", nullptr},
    {"UserIndColumns",
     "select index_name, column_name, column_position, descend from user_ind_columns "
     "where table_name = 'DL_DEPT'",
     "DL_DEPT_PKEY|DEPTNO|1|ASC", nullptr},
    {"AllIndexesAndConstraints",
     "select i.index_name, c.column_name, k.constraint_type from all_indexes i, "
     "all_ind_columns c, all_constraints k where i.table_name = 'DL_EMP' "
     "and c.index_name = i.index_name and k.constraint_name = i.index_name",
     "DL_EMP_PKEY|EMPNO|P", nullptr},
};

// A report's optional filter: a variable that may be NULL, tested with IS NULL and used in
// the condition as well. type: 'n' a number, 's' a text, 'd' a date (YYYY-MM-DD); value
// nullptr is NULL.
struct BindCase {
  const char* name;
  const char* sql;
  const char* variable;
  char type;  // 'n' a whole number, 'f' a fraction, 'd' a date, else text
  const char* value;
  const char* rows;
};

inline const BindCase kBindCases[] = {
    {"OptionalNumber",
     "select ename from dl_emp where (:d is null or deptno = :d) and job = 'MANAGER' "
     "order by ename",
     "D", 'n', "10", "CLARK"},
    {"OptionalNumberNull",
     "select ename from dl_emp where (:d is null or deptno = :d) and job = 'MANAGER' "
     "order by ename",
     "D", 'n', nullptr, "BLAKE\nCLARK\nJONES"},
    {"OnlyNullTest", "select count(*) from dl_emp where :p is null", "P", 's', "x", "0"},
    {"OnlyNullTestNull", "select count(*) from dl_emp where :p is null", "P", 's', nullptr, "10"},
    {"InExpression",
     "select ename from dl_emp where (:d is not null and deptno = :d * 2) "
     "or (:d is null and empno = 7839) order by ename",
     "D", 'n', "10", "FORD\nJONES\nSCOTT\nSMITH"},
    {"InExpressionNull",
     "select ename from dl_emp where (:d is not null and deptno = :d * 2) "
     "or (:d is null and empno = 7839) order by ename",
     "D", 'n', nullptr, "KING"},
    {"OptionalDate",
     "select ename from dl_emp where (:h is null or hiredate >= :h) and deptno = 10 order by ename",
     "H", 'd', "1981-07-01", "KING"},
    {"OptionalDateNull",
     "select ename from dl_emp where (:h is null or hiredate >= :h) and deptno = 10 order by ename",
     "H", 'd', nullptr, "CLARK\nKING"},
    {"OptionalText",
     "select ename from dl_emp where (:n is null or ename like :n || '%') and deptno = 30 "
     "order by ename",
     "N", 's', "BL", "BLAKE"},
    {"OptionalTextNull",
     "select ename from dl_emp where (:n is null or ename like :n || '%') and deptno = 30 "
     "order by ename",
     "N", 's', nullptr, "ALLEN\nBLAKE\nJAMES"},
    {"HierarchyLevelBindThenOrder",
     "select ename from dl_emp where level = :l start with mgr is null and empno = 7839 "
     "connect by prior empno = mgr order by ename",
     "L", 'n', "2", "BLAKE\nCLARK\nJONES"},
};

// A query with its expression inside depth pairs of parentheses.
inline std::string DeeplyNestedQuery(int depth) {
  return "select " + std::string(depth, '(') + "1" + std::string(depth, ')') + " from dual";
}
// What the refusal of such a query says.
inline constexpr const char* kTooDeep =
    "ORA-00900: invalid SQL statement: the statement is nested too deeply";

// The value a case gives its variable.
inline quarnel::Variant BindValue(const BindCase& c) {
  using quarnel::Variant;
  if (c.value == nullptr) return Variant::Null();
  const QString text = QString::fromUtf8(c.value);
  if (c.type == 'n') return Variant(text.toInt());
  if (c.type == 'f') return Variant(text.toDouble());
  if (c.type == 'd')
    return Variant::FromDate(quarnel::EncodeDate(text.left(4).toInt(), text.mid(5, 2).toInt(),
                                                 text.mid(8, 2).toInt()));
  return Variant(text);
}

// The tables of the cases, owned by scott.
inline const char* const kDialectTablesSql = R"sql(
SET ROLE scott;
DROP VIEW IF EXISTS dl_arith;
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

// Runs the script (the tables above unless another is given) with psql as the server's own
// user on database; empty when it went well, else what psql said.
// Runs the scripts on the database in one round trip, as the server's superuser; empty when
// they ran, else the server's message.
inline std::string MakeDialectTables(const quarnel::test::PgCluster& server,
                                     const std::string& database,
                                     std::initializer_list<const char*> scripts) {
  std::string text;
  for (const char* script : scripts) (text += script) += "\n";
  try {
    server.Exec(text, database);
  } catch (const std::exception& e) {
    return std::string("the tables were not made: ") + e.what();
  }
  return {};
}

inline std::string MakeDialectTables(const quarnel::test::PgCluster& server,
                                     const std::string& database,
                                     const char* script = kDialectTablesSql) {
  return MakeDialectTables(server, database, {script});
}

}  // namespace qoci_dialect
