#pragma once
// Oracle's rules for values, run through both Oracle component sets over the tables of
// dialect_cases.h: numbers written as text, NULL and the empty text, RR years, regular
// expressions, number formats, the clauses of hierarchical queries, Oracle's error numbers, and
// functions and syntax the stand-in learnt later. Each result is the one Oracle documents.
#include "platform/tests/oci_sql/dialect_cases.h"

namespace qoci_dialect {

inline const DialectCase kValueRuleCases[] = {
    // || skips a NULL of any type; a number is written as TO_CHAR writes it.
    {"ConcatNullNumber",
     "select ename || '-' || comm_pct, 'Total: ' || comm_pct from dl_emp "
     "where empno in (7839, 7499) order by empno",
     "ALLEN-.3|Total: .3\nKING-|Total: ", nullptr},
    {"ConcatAggregateOfNulls",
     "select deptno, 'Total: ' || sum(comm_pct) from dl_emp where deptno is not null "
     "group by deptno order by deptno",
     "10|Total: \n20|Total: \n30|Total: .3", nullptr},
    {"ConcatEmptyText", "select 1.50 || '', '' || 2 || '' from dual", "1.5|2", nullptr},
    {"ConcatIsNeverNullWithText",
     "select count(*) from dl_emp where ename || comm_pct is null", "0", nullptr},
    // A NUMBER(p,s) as text has no trailing zeros of its scale and no 0 before the point.
    {"NumberAsText",
     "select to_char(sal), rpad(ename, 8, '.') || sal, to_char(1/4), to_char(-1/4), "
     "to_char(sal / 4), length(sal), lpad(sal, 6, '*') from dl_emp where empno = 7782",
     "2450|CLARK...2450|.25|-.25|612.5|4|**2450", nullptr},
    {"AverageAsText", "select to_char(avg(sal)) from dl_emp where deptno = 10", "3725", nullptr},
    {"ListAggOfNumbers",
     "select listagg(sal, '+') within group (order by sal) from dl_emp where deptno = 30",
     "950+1600+2850", nullptr},
    {"NumberTextInWhere",
     "select ename from dl_emp where to_char(sal) = '5000' or sal like '29%' order by ename",
     "JONES\nKING", nullptr},
    {"NumberTextInVariable",
     "declare v varchar2(13); t number(7,2) := 10875; begin v := 'DALLAS ' || to_char(t); "
     "end;",
     nullptr, nullptr},
    // RR: a two-digit year 00-49 is of this century, 50-99 of the last (from 2000 to 2049).
    {"RrYears",
     "select to_char(to_date('01-JAN-49', 'DD-MON-RR'), 'YYYY'), "
     "to_char(to_date('01-JAN-50', 'DD-MON-RR'), 'YYYY'), "
     "to_char(to_date('17.11.81', 'DD.MM.RR'), 'YYYY-MM-DD'), "
     "to_char(to_date('17.11.1981', 'DD.MM.RRRR'), 'YYYY'), "
     "to_char(to_date('01.02.03', 'DD.MM.RRRR'), 'YYYY') from dual",
     "2049|1950|1981-11-17|1981|2003", nullptr},
    {"RrYearInFilter",
     "select ename from dl_emp where hiredate = to_date('17-NOV-81', 'DD-MON-RR')", "KING",
     nullptr},
    // Regular expressions with every argument: position, occurrence (0 is all), match
    // parameter and subexpression.
    {"RegexpReplace",
     "select regexp_replace('a1b2c3', '[0-9]', '#'), regexp_replace('a1b2c3', '[0-9]', '#', 1, 2), "
     "regexp_replace('a1b2c3', '[0-9]'), regexp_replace('ABCabc', 'b', 'x', 1, 0, 'i'), "
     "regexp_replace('a1b2c3', '[0-9]', '#', 4), regexp_replace('John Smith', '(\\w+) (\\w+)', "
     "'\\2, \\1') from dual",
     "a#b#c#|a1b#c3|abc|AxCaxc|a1b#c#|Smith, John", nullptr},
    {"RegexpSubstrAndFriends",
     "select regexp_substr('abc123def', '([a-z]+)([0-9]+)', 1, 1, null, 2), "
     "regexp_substr('abc123def', '([a-z]+)([0-9]+)', 1, 1, '', 1), "
     "regexp_substr('500 Oracle Pkwy, Redwood Shores, CA', ',[^,]+,'), "
     "regexp_instr('abc123', '[0-9]+', 1, 1, 1), regexp_count('a.b.c', '\\.') from dual",
     "123|abc|, Redwood Shores,|7|2", nullptr},
    {"RegexpLike",
     "select ename, (select count(*) from dual where regexp_like('a' || chr(10) || 'b', 'a.b')), "
     "(select count(*) from dual where regexp_like('a' || chr(10) || 'b', 'a.b', 'n')) "
     "from dl_emp where regexp_like(ename, '^j', 'i') order by ename",
     "JAMES|0|1\nJONES|0|1", nullptr},
    // NULL in GREATEST, LEAST, REPLACE, TRIM and the padding functions.
    {"GreatestLeastWithNull",
     "select greatest(1, null, 3), least(sal, comm_pct), greatest(sal, 1000), least('b', 'a') "
     "from dl_emp where empno = 7839",
     "||5000|a", nullptr},
    {"ReplaceTrimPadWithNull",
     "select replace('ABCABC', 'B', null), replace('ABC', null, 'x'), replace('ABCABC', 'B'), "
     "nvl(trim('   '), 'none'), nvl(lpad('x', 0), 'none'), nvl(ltrim('xx', 'x'), 'none'), "
     "nvl(trim(both 'x' from 'xxx'), 'none') from dual",
     "ACAC|ABC|ACAC|none|none|none|none", nullptr},
    // The subtotal rows of CUBE and ROLLUP take their place in ORDER BY even where WHERE
    // fixes the grouped column.
    {"CubeOrderedUnderFixedColumn",
     "select deptno, job, count(*) from dl_emp where deptno = 10 "
     "group by cube(deptno, job) order by deptno, job",
     "10|MANAGER|1\n10|PRESIDENT|1\n10||2\n|MANAGER|1\n|PRESIDENT|1\n||2", nullptr},
    {"RollupOrderedDescending",
     "select deptno, count(*) from dl_emp where deptno = 10 group by rollup(deptno) "
     "order by deptno desc",
     "|2\n10|2", nullptr},
    // Two literals compare as CHARs: trailing blanks do not count.
    {"LiteralsCompareBlankPadded",
     "select count(*) from dual where 'a ' = 'a' and not ('b' <> 'b  ')", "1", nullptr},
    {"LiteralsEqualBlankPadded", "select count(*) from dual where 'a ' = 'a'", "1", nullptr},
    // A national text literal keeps its whole text.
    {"NationalLiteral",
     "select n'Привет', length(n'abc'), cast('ab' as nchar(4)) || '|' from dual",
     "Привет|3|ab  |", nullptr},
    // Month arithmetic keeps the day: a day the month lacks is an error.
    {"IntervalMonthToMissingDay", "select date '2020-01-31' + interval '1' month from dual",
     nullptr, "ORA-01839: date not valid for month specified"},
    // Number formats: $ before the digits, all '#' when the number is too wide, L, EEEE.
    {"NumberFormats",
     "select to_char(1234.5, '$9,999.99'), to_char(12345.5, '$9,999.99'), "
     "to_char(-1234.5, 'FM$9,999.99'), to_char(1234.5, 'FML9,999.99'), "
     "to_char(1234.5, '9.9EEEE'), to_char(0.25, 'FM990.00'), to_char(empno, 'FM$99,999') "
     "from dl_emp where empno = 7839",
     " $1,234.50|##########|-$1,234.5|$1,234.5| 1.2E+03|0.25|$7,839", nullptr},
    // Clauses of a hierarchical query keep their blanks.
    {"HierarchyWhereNumberThenOrder",
     "select ename from dl_emp where level = 2 start with mgr is null and empno = 7839 "
     "connect by prior empno = mgr order by ename",
     "BLAKE\nCLARK\nJONES", nullptr},
    {"HierarchyGroupThenOrder",
     "select level, count(*) from dl_emp start with empno = 7839 connect by prior empno = mgr "
     "group by level having count(*) > 1 order by level",
     "2|3\n3|4", nullptr},
    // FROM inside EXTRACT and TRIM is followed by an expression, not a subquery.
    {"ExtractAndTrimFromExpression",
     "select extract(year from (hiredate)), trim(leading '0' from ('00' || empno)), "
     "extract(month from (hiredate + 30)) from dl_emp where empno = 7839",
     "1981|7839|12", nullptr},
    // ROUND and TRUNC to places over floating results.
    {"RoundOfFloatingResults",
     "select to_char(round(sqrt(2), 3)), to_char(trunc(exp(1), 2)), to_char(round(ln(10), 4)), "
     "to_char(round(cume_dist() over (order by sal), 2)), "
     "to_char(round(percent_rank() over (order by sal), 2)) "
     "from dl_emp where deptno = 10 order by sal",
     "1.414|2.71|2.3026|.5|0\n1.414|2.71|2.3026|1|1", nullptr},
    // Server errors with Oracle's numbers and texts.
    {"DivisionByZero", "select 1 / 0 from dual", nullptr, "ORA-01476: divisor is equal to zero"},
    {"DivisionByZeroOfColumn", "select sal / (empno - 7839) from dl_emp", nullptr,
     "ORA-01476: divisor is equal to zero"},
    {"SqrtOfNegative", "select sqrt(-4) from dual", nullptr,
     "ORA-01428: argument '-4' is out of range"},
    {"SubqueryRows", "select (select ename from dl_emp) from dual", nullptr,
     "ORA-01427: single-row subquery returns more than one row"},
    {"PrecisionExceeded", "select cast(123456 as number(3)) from dual", nullptr,
     "ORA-01438: value larger than specified precision allowed for this column"},
    {"InvalidIdentifier", "select no_such from dl_emp", nullptr,
     "ORA-00904: \"NO_SUCH\": invalid identifier"},
    // Functions and syntax learnt later.
    {"RatioToReport",
     "select ename, to_char(ratio_to_report(sal) over (partition by deptno), 'FM0.0000') "
     "from dl_emp where deptno = 10 order by ename",
     "CLARK|0.3289\nKING|0.6711", nullptr},
    {"GroupingId",
     "select deptno, job, grouping_id(deptno, job) from dl_emp where deptno in (10, 30) "
     "and job = 'MANAGER' group by rollup(deptno, job) order by 3, 1",
     "10|MANAGER|0\n30|MANAGER|0\n10||1\n30||1\n||3", nullptr},
    {"IntervalsOfNumbers",
     "select to_char(hiredate + numtodsinterval(90, 'MINUTE'), 'HH24:MI'), "
     "to_char(hiredate + numtoyminterval(1.5, 'YEAR'), 'YYYY-MM-DD') from dl_emp "
     "where empno = 7839",
     "01:30|1983-05-17", nullptr},
    {"Soundex",
     "select ename, soundex(ename) from dl_emp where soundex(ename) = soundex('SMYTHE')",
     "SMITH|S530", nullptr},
    {"RemainderAndMod",
     "select remainder(11, 4), remainder(10, 4), remainder(14, 4), mod(5, 0), mod(11, 4), "
     "mod(-11, 4) from dual",
     "-1|2|-2|5|3|-3", nullptr},
    {"CastToNumber",
     "select to_char(cast(1234.567 as number(6,2))), to_char(cast('12.5' as number)), "
     "cast(sal as number(5)) from dl_emp where empno = 7839",
     "1234.57|12.5|5000", nullptr},
    {"KeepDenseRank",
     "select max(ename) keep (dense_rank first order by sal), "
     "min(sal) keep (dense_rank last order by hiredate), "
     "count(*) keep (dense_rank last order by sal) from dl_emp where deptno = 20",
     "SMITH|3000|2", nullptr},
    {"NestedAggregates", "select max(avg(sal)) from dl_emp group by deptno", "3725", nullptr},
    {"NestedAggregatesWithoutGroups", "select max(min(sal)) from dl_emp", nullptr,
     "ORA-00978: nested group function without GROUP BY"},
    {"OuterJoinBetween",
     "select e.ename, g.grade from dl_emp e, dv_salgrade g "
     "where e.sal between g.losal(+) and g.hisal(+) and e.deptno = 10 order by e.ename",
     "CLARK|4\nKING|5", nullptr},
    {"MergeWithTargetAlias",
     "merge into dv_bonus b using (select empno, sal from dl_emp where deptno = 10) e "
     "on (b.empno = e.empno) when matched then update set b.bonus = b.bonus + e.sal * 0.01 "
     "when not matched then insert (b.empno, b.bonus) values (e.empno, e.sal * 0.01)",
     nullptr, nullptr},
    {"MergedRows", "select empno, to_char(bonus) from dv_bonus order by empno",
     "7698|10\n7782|24.5\n7839|150", nullptr},
    {"MergeWithConditions",
     "merge into dv_bonus d using (select empno, sal from dl_emp where deptno = 30) s "
     "on (d.empno = s.empno) when matched then update set d.bonus = d.bonus + s.sal * 0.01 "
     "where (s.sal > 1000) when not matched then insert (d.empno, d.bonus) "
     "values (s.empno, s.sal * 0.01) where (s.sal <= 1000)",
     nullptr, nullptr},
    {"MergedWithConditions", "select empno, to_char(bonus) from dv_bonus order by empno",
     "7698|38.5\n7782|24.5\n7839|150\n7900|9.5", nullptr},
    // DELETE WHERE reads the values the update gave.
    {"MergeDeleteWhere",
     "merge into dv_bonus d using (select empno, sal from dl_emp) s on (d.empno = s.empno) "
     "when matched then update set d.bonus = s.sal * 0.01 delete where (d.bonus between 25 and 30)",
     nullptr, nullptr},
    {"MergedAndDeleted", "select empno, to_char(bonus) from dv_bonus order by empno",
     "7782|24.5\n7839|50\n7900|9.5", nullptr},
    {"AlternativeQuoting", "select q'[it's]', q'{a}b}', Q'!x!' from dual", "it's|a}b|x",
     nullptr},
    {"PriorInSelectList",
     "select ename, prior ename from dl_emp start with empno = 7566 "
     "connect by prior empno = mgr order siblings by ename",
     "JONES|\nFORD|JONES\nSMITH|FORD\nSCOTT|JONES", nullptr},
    {"ConnectByRownum", "select rownum from dual connect by rownum <= 3", "1\n2\n3", nullptr},
};

// PL/SQL blocks that give one text through the out-variable :r.
struct BlockCase {
  const char* name;
  const char* sql;
  const char* r;
};

inline const BlockCase kBlockCases[] = {
    // RECORD types of a block: fields set one by one or by SELECT and FETCH INTO, defaults,
    // %TYPE fields, whole records copied, tables of them; a second run of a block finds its
    // type made.
    {"RecordFieldsSet",
     "declare type rec is record (a number, b varchar2(10)); x rec; "
     "begin x.a := 1; x.b := 'b'; :r := x.a || x.b; end;",
     "1b"},
    {"RecordFieldsSetAgain",
     "declare type rec is record (a number, b varchar2(10)); x rec; "
     "begin x.a := 1; x.b := 'b'; :r := x.a || x.b; end;",
     "1b"},
    {"RecordFieldDefaults",
     "declare type rec is record (id number(4) not null := 10, name varchar2(30) default 'Admin', "
     "mgr number); d rec; begin :r := d.id || d.name || nvl(to_char(d.mgr), '-'); end;",
     "10Admin-"},
    {"RecordOfColumnTypesSelectedInto",
     "declare type rec is record (n dl_emp.ename%type, s dl_emp.sal%type); x rec; "
     "begin select ename, sal into x from dl_emp where empno = 7839; :r := x.n || x.s; end;",
     "KING5000"},
    {"RecordCopied",
     "declare type rec is record (n varchar2(10), s number); x rec; y rec; "
     "begin x.n := 'a'; x.s := 1; y := x; y.s := 2; :r := x.s || y.s || y.n; end;",
     "12a"},
    {"RecordsIndexedByNumber",
     "declare type rec is record (n varchar2(10), s number); "
     "type tab is table of rec index by pls_integer; t tab; "
     "begin t(1).n := 'x'; t(1).s := 5; t(2).n := 'y'; :r := t(1).n || t(1).s || t(2).n || t.count; end;",
     "x5y2"},
    {"RecordFetchedFromCursor",
     "declare type rec is record (n varchar2(10), s number); "
     "cursor c is select ename, sal from dl_emp where deptno = 10 order by ename; "
     "x rec; s varchar2(100); begin open c; loop fetch c into x; exit when c%notfound; "
     "s := s || x.n || ':' || x.s || ' '; end loop; close c; :r := s; end;",
     "CLARK:2450 KING:5000 "},
    // LIMIT of a VARRAY is its most elements, of a nested table NULL.
    {"CollectionLimits",
     "declare type v is varray(5) of number; type t is table of number; a v := v(); b t := t(); "
     "begin a.extend(3); a(3) := 9; :r := a.count || a.limit || a(3) || nvl(to_char(b.limit), '-'); "
     "end;",
     "359-"},
    {"RecordsBulkCollected",
     "declare type rec is record (n varchar2(10), s number); type tab is table of rec; t tab; "
     "begin select ename, sal bulk collect into t from dl_emp where deptno = 10 order by ename; "
     ":r := t(2).n || t.count; end;",
     "KING2"},
    // A DATE variable has no fraction of a second: FF in its format fails where the call runs,
    // and the block's handler sees it; a TIMESTAMP variable writes its fraction.
    {"FractionOfDateVariableHandled",
     "declare d date := date '2024-01-01'; t timestamp := timestamp '2024-01-01 10:00:00.25'; "
     "begin :r := to_char(d, 'YYYY') || ' ' || to_char(t, 'FF2'); "
     "begin :r := to_char(d, 'SS.FF3'); exception when others then :r := :r || ' ' || sqlcode; "
     "end; end;",
     "2024 25 -1821"},
    {"ZeroDivideHandler",
     "declare n number; begin n := 1 / 0; :r := 'none'; exception when zero_divide then "
     ":r := sqlerrm; end;",
     "ORA-01476: divisor is equal to zero"},
    {"SqlcodeOfOthers",
     "declare n number; begin select sqrt(-1) into n from dual; exception when others then "
     ":r := sqlcode; end;",
     "-1428"},
    {"SqlerrmOfOthers",
     "declare n number; begin select empno into n from dl_emp where empno = "
     "(select empno from dl_emp); exception when others then :r := sqlcode || ' ' || sqlerrm; "
     "end;",
     "-1427 ORA-01427: single-row subquery returns more than one row"},
    {"CursorForLoopRecord",
     "begin :r := ''; for e in (select ename from dl_emp where deptno = 10 order by ename) "
     "loop :r := :r || e.ename || ';'; end loop; end;",
     "CLARK;KING;"},
};

// The tables of these cases beside those of dialect_cases.h, owned by scott.
inline const char* const kValueRuleTablesSql = R"sql(
SET ROLE scott;
DROP TABLE IF EXISTS dv_salgrade, dv_bonus;
DROP TABLE IF EXISTS dv_types, dv_child, dv_parent CASCADE;
CREATE TABLE dv_salgrade (grade integer, losal numeric(7,2), hisal numeric(7,2));
INSERT INTO dv_salgrade VALUES (1, 700, 1200), (2, 1201, 1400), (3, 1401, 2000),
  (4, 2001, 3000), (5, 3001, 9999);
CREATE TABLE dv_bonus (empno integer, bonus numeric(7,2));
INSERT INTO dv_bonus VALUES (7839, 100), (7698, 10);
)sql";

// Values kept to their own types where the server would take another: a DATE has no fraction
// of a second for FF, a CLOB joins a number as its text, set operators convert nothing, a CHAR
// against a VARCHAR2 is not padded, and a missing parent key is told from a child row found.
inline const DialectCase kValueTypeCases[] = {
    {"CreateTypes",
     "create table dv_types (id number(2), body clob, d date, t6 timestamp, name varchar2(10), "
     "region char(5), area varchar2(5))",
     nullptr, nullptr},
    {"FillTypes",
     "insert into dv_types values (1, 'Жук', to_date('2024-03-05 10:11:12', "
     "'YYYY-MM-DD HH24:MI:SS'), timestamp '2024-03-05 10:11:12.25', 'Ёж', 'WEST', 'WEST')",
     nullptr, nullptr},
    {"FractionOfDateColumn", "select to_char(d, 'HH24:MI:SS.FF') from dv_types", nullptr,
     "ORA-01821: date format not recognized"},
    {"FractionOfQualifiedDateColumn", "select id, to_char(t.d, 'FF3') from dv_types t", nullptr,
     "ORA-01821"},
    {"FractionOfDateTableMadeElsewhere",
     "select to_char(hiredate, 'SS.FF') from dl_emp where empno = 7839", nullptr, "ORA-01821"},
    {"FractionOfDateInWhere", "select id from dv_types where to_char(d, 'FF') = '0'", nullptr,
     "ORA-01821"},
    {"FractionOfDateFunction", "select to_char(add_months(t6, 1), 'SS.FF') from dv_types", nullptr,
     "ORA-01821"},
    {"FractionOfTimestampColumn",
     "select to_char(t6, 'SS.FF2'), to_char(d, 'SS'), to_char(d, 'HH24:MI:SS \"FF\"') "
     "from dv_types",
     "12.25|12|10:11:12 FF", nullptr},
    {"ClobJoinsNumberAsText",
     "select body || 7, 7 || body, body || 2.5, t.body || id, id || t.body, body || '', "
     "concat(body, 7) from dv_types t",
     "Жук7|7Жук|Жук2.5|Жук1|1Жук|Жук|Жук7", nullptr},
    {"EmptyClobReadInItsQuery",
     "select length(empty_clob()), dbms_lob.getlength(empty_clob()) from dual", "0|0", nullptr},
    {"UnionOfTextAndNumberLiterals", "select '1' from dual union select 1 from dual", nullptr,
     "ORA-01790: expression must have same datatype as corresponding expression"},
    {"IntersectOfNumberAndTextLiterals",
     "select 1 x, 'a' from dual intersect select '1', 'a' from dual", nullptr, "ORA-01790"},
    {"MinusOfNumberColumnAndText", "select id from dv_types minus select '1' from dual", nullptr,
     "ORA-01790"},
    {"UnionOfTextColumnAndNumber", "select t.name from dv_types t union all select -2 from dual",
     nullptr, "ORA-01790"},
    {"UnionOfLikeTypes",
     "select id, name from dv_types union select 2, '3' from dual union select 3 n, null "
     "from dual order by 1",
     "1|Ёж\n2|3\n3|", nullptr},
    // CHAR against VARCHAR2 compares without padding; against a literal, padded.
    {"CharAgainstVarchar", "select count(*) from dv_types t where area = t.region", "0", nullptr},
    {"CharAgainstVarcharUnfiltered",
     "select count(case when t.region <> area then 1 end), "
     "count(case when region = 'WEST' then 1 end), count(case when area = 'WEST ' then 1 end) "
     "from dv_types t",
     "1|1|0", nullptr},
    {"CreateParent", "create table dv_parent (id number primary key)", nullptr, nullptr},
    {"CreateChild",
     "create table dv_child (id number, parent_id number constraint dv_child_fk "
     "references dv_parent (id))",
     nullptr, nullptr},
    {"FillParent", "insert into dv_parent values (1)", nullptr, nullptr},
    {"FillChild", "insert into dv_child values (1, 1)", nullptr, nullptr},
    {"ParentMissingPassesChildHandler",
     "declare e exception; pragma exception_init(e, -2292); begin "
     "insert into dv_child values (2, 99); exception when e then null; end;",
     nullptr,
     "ORA-02291: integrity constraint (SCOTT.DV_CHILD_FK) violated - parent key not found"},
    // cut short where the types are looked at: refused with the reason, the session goes on
    {"SetOperatorCutShort", "select '1' from dual union select -", nullptr, "ORA-00936"},
    {"ConcatCutShort", "select body || from dv_types", nullptr, "ORA-00936"},
    {"HandlerCutShort",
     "declare e exception; pragma exception_init(e, -2292); begin null; exception when e", nullptr,
     "ORA-06550"},
    // for the bound numbers below
    {"DecimalComma", "alter session set nls_numeric_characters = ',.'", nullptr, nullptr},
};

// Each of the two foreign key errors goes to the handler bound to it, and SQLCODE and SQLERRM
// name it (over the tables the cases above made).
inline const BlockCase kValueTypeBlockCases[] = {
    {"ChildHandlerLeavesParentMissing",
     "declare child_found exception; pragma exception_init(child_found, -2292); begin "
     "begin insert into dv_child values (2, 99); exception when child_found then "
     ":r := 'child'; end; exception when others then :r := sqlcode || ' ' || sqlerrm; end;",
     "-2291 ORA-02291: integrity constraint (SCOTT.DV_CHILD_FK) violated - parent key not found"},
    {"ParentHandlerLeavesChildFound",
     "declare no_parent exception; pragma exception_init(no_parent, -2291); begin "
     "delete from dv_parent where id = 1; :r := 'deleted'; exception when no_parent then "
     ":r := 'parent'; when others then :r := sqlcode; end;",
     "-2292"},
    {"EachBoundCatchesItsOwn",
     "declare no_parent exception; child_found exception; "
     "pragma exception_init(no_parent, -2291); pragma exception_init(child_found, -2292); "
     "begin begin update dv_child set parent_id = 7; exception when child_found then "
     ":r := 'child'; when no_parent then :r := 'parent'; end; "
     "begin update dv_parent set id = 5; exception when no_parent then :r := :r || ' parent'; "
     "when child_found then :r := :r || ' child ' || sqlcode; end; end;",
     "parent child -2292"},
    {"BoundInAListOfHandlers",
     "declare no_parent exception; pragma exception_init(no_parent, -2291); begin "
     "insert into dv_child values (5, 55); exception when dup_val_on_index or no_parent then "
     ":r := sqlcode; end;",
     "-2291"},
    {"SqlcodeOfUnboundForeignKeyErrors",
     "begin begin insert into dv_child values (3, 42); exception when others then "
     ":r := sqlcode; end; begin delete from dv_parent; exception when others then "
     ":r := :r || ' ' || sqlcode; end; end;",
     "-2291 -2292"},
};

// A number bound where text is wanted is written with the session's decimal character.
inline const BindCase kValueTypeBindCases[] = {
    {"BoundFractionAsText", "select :n || '#', to_char(:n) from dual", "N", 'f', "1.5", "1,5#|1,5"},
    {"BoundWholeNumberAsText", "select 'x' || :n || 'y' from dual", "N", 'n', "42", "x42y"},
};

// The tables of the cases below, made again by them through the sets.
inline const char* const kValueExpressionTablesSql = R"sql(
SET ROLE scott;
DROP VIEW IF EXISTS dx_view;
DROP TABLE IF EXISTS dx_vals, "DX_LOWER", dx_lower CASCADE;
)sql";

// Expressions keep Oracle's types as plain columns do: a DATE worked out has no fraction of a
// second nor (to EXTRACT) a time of day, a CLOB worked out joins a number as its text, set
// operators take no mix of types across any of their queries, CHAR against VARCHAR2 is not
// padded in UPDATE and DELETE either, text worked out is read by NLS_TIMESTAMP_TZ_FORMAT against
// a TIMESTAMP WITH TIME ZONE, and a quoted name in lower case is a name of its own.
inline const DialectCase kValueExpressionCases[] = {
    {"CreateValues",
     "create table dx_vals (id number(2), d date, d2 date, t6 timestamp, body clob, "
     "name varchar2(10), region char(5), area varchar2(5), at timestamp with time zone)",
     nullptr, nullptr},
    {"FillValues",
     "insert into dx_vals values (1, to_date('2024-03-05 10:11:12', 'YYYY-MM-DD HH24:MI:SS'), "
     "date '2024-03-07', timestamp '2024-03-05 10:11:12.25', 'Жук', 'Ёж', 'WEST', 'WEST', "
     "timestamp '2026-03-01 10:00:00 +05:00')",
     nullptr, nullptr},
    {"FillMoreValues",
     "insert into dx_vals values (2, date '2024-01-01', null, null, 'Ёж', 'Ёж', 'NORTH', "
     "'NORTH', timestamp '2026-03-01 08:00:00 +05:00')",
     nullptr, nullptr},
    {"CreateView", "create view dx_view as select id, d, body, d + 1 d1 from dx_vals", nullptr,
     nullptr},
    // FF and the time fields of EXTRACT of a DATE worked out
    {"FractionOfDatePlusDays", "select to_char(d + 1, 'FF') from dx_vals", nullptr,
     "ORA-01821: date format not recognized"},
    {"FractionOfTruncatedDate", "select to_char(trunc(d), 'HH24:MI:SS.FF3') from dx_vals", nullptr,
     "ORA-01821"},
    {"FractionOfNvlDate", "select to_char(nvl(d, sysdate), 'FF') from dx_vals", nullptr,
     "ORA-01821"},
    {"FractionOfGreatestDate",
     "select id from dx_vals where to_char(greatest(d, d2), 'FF') is not null", nullptr,
     "ORA-01821"},
    {"FractionOfCaseDate", "select to_char(case when id = 1 then d end, 'FF') from dx_vals",
     nullptr, "ORA-01821"},
    {"FractionOfScalarQueryDate", "select to_char((select max(d) from dx_vals), 'FF') from dual",
     nullptr, "ORA-01821"},
    {"FractionOfInlineViewDate", "select to_char(v.d, 'FF') from (select id, d from dx_vals) v",
     nullptr, "ORA-01821"},
    {"FractionOfWithQueryDate",
     "with q as (select id, trunc(d) dd from dx_vals) select to_char(dd, 'FF') from q",
     nullptr, "ORA-01821"},
    {"FractionOfViewDate", "select to_char(d1, 'FF') from dx_view", nullptr, "ORA-01821"},
    {"FractionOfDateCast", "select to_char(cast(t6 as date), 'FF') from dx_vals", nullptr,
     "ORA-01821"},
    {"ExtractHourOfDatePlusDays", "select extract(hour from d + 1) from dx_vals", nullptr,
     "ORA-30076: invalid extract field for extract source"},
    {"ExtractMinuteOfTruncatedDate", "select extract(minute from trunc(d)) from dx_vals", nullptr,
     "ORA-30076"},
    {"ExtractSecondOfDateCast", "select extract(second from cast(t6 as date)) from dx_vals",
     nullptr, "ORA-30076"},
    {"TimestampsWorkedOutKeepTheirTime",
     "select to_char(cast(d as timestamp), 'FF3'), extract(second from cast(d as timestamp)), "
     "to_char(t6, 'FF2'), extract(hour from t6), to_char(d + 1, 'DD HH24:MI:SS'), "
     "to_char(greatest(d, d2), 'DD') from dx_vals where id = 1",
     "000|12|25|10|06 10:11:12|07", nullptr},
    // a CLOB worked out joined by || to a number
    {"ClobOfFunctionJoinsNumber",
     "select to_clob('a') || 7, nvl(body, 'x') || 7, 7 || nvl(body, 'x') from dx_vals "
     "where id = 1",
     "a7|Жук7|7Жук", nullptr},
    {"ClobOfQueryJoinsNumber",
     "select (select body from dx_vals where id = 1) || 7, v.body || 8 "
     "from (select body from dx_vals where id = 1) v",
     "Жук7|Жук8", nullptr},
    {"ClobOfWithQueryJoinsNumber",
     "with q as (select id, body from dx_vals) select b.body || 7 from q b where id = 1", "Жук7",
     nullptr},
    {"ClobOfViewJoinsNumber", "select body || 7 from dx_view where id = 1", "Жук7", nullptr},
    // every query of a set operator against every other, NULL going with any type
    {"UnionOfThreeQueries",
     "select 1 from dual union select null from dual union select '2' from dual", nullptr,
     "ORA-01790: expression must have same datatype as corresponding expression"},
    {"UnionOfNumberExpressionAndText",
     "select sal + 1 from dl_emp union select '5' from dual", nullptr, "ORA-01790"},
    {"UnionOfNumberAndTextExpressions",
     "select sal + 1 from dl_emp union select ename || '' from dl_emp", nullptr, "ORA-01790"},
    {"UnionOfDateAndNumber", "select d + 1 from dx_vals union all select 1 from dual", nullptr,
     "ORA-01790"},
    {"UnionOfDateAndText", "select d from dx_vals union select '2024-01-01' from dual", nullptr,
     "ORA-01790"},
    {"IntersectOfDateAndText", "select sysdate from dual intersect select 'x' from dual", nullptr,
     "ORA-01790"},
    {"UnionInSecondColumn", "select 1, sal * 2 from dl_emp union select 2, '3' from dual",
     nullptr, "ORA-01790"},
    {"UnionOfFarQueries",
     "select 1, sal from dl_emp union all select 2, null from dual union all "
     "select 3, '4' from dual",
     nullptr, "ORA-01790"},
    {"UnionWithNullsOfAnyType",
     "select 1 n, null t from dual union all select null, 'a' from dual union all "
     "select id + 2, name from dx_vals where id = 1 order by 1",
     "1|\n3|Ёж\n|a", nullptr},
    // CHAR against VARCHAR2 in UPDATE and DELETE: 'WEST ' is not 'WEST'
    {"UpdateWhereCharAgainstVarchar", "update dx_vals set name = 'same' where region = area",
     nullptr, nullptr},
    {"UpdatedOnlyEqualTexts", "select id, name from dx_vals order by id", "1|Ёж\n2|same", nullptr},
    // text worked out against a TIMESTAMP WITH TIME ZONE column
    {"ZonedAgainstJoinedText",
     "select id from dx_vals where at = '01-MAR-26 10.00.00.000000 AM ' || '+05:00'", "1",
     nullptr},
    {"ZonedAgainstTrimmedText",
     "select count(*) from dx_vals where at > trim('  01-MAR-26 09.00.00.000000 AM +05:00 ')",
     "1", nullptr},
    {"DeleteWhereCharAgainstVarchar", "delete from dx_vals t where area = t.region", nullptr,
     nullptr},
    {"DeletedOnlyEqualTexts", "select id from dx_vals order by id", "1", nullptr},
    // a quoted name in lower case
    {"QuotedLowerCaseColumn", "select \"ename\" from dl_emp", nullptr,
     "ORA-00904: \"ename\": invalid identifier"},
    {"CreateLowerCaseTable", "create table \"dx_lower\" (x number)", nullptr, nullptr},
    {"FillLowerCaseTable", "insert into \"dx_lower\" values (1)", nullptr, nullptr},
    {"LowerCaseTableUnquoted", "select * from dx_lower", nullptr,
     "ORA-00942: table or view does not exist"},
    {"LowerCaseTableQuoted", "select x, \"X\" from \"dx_lower\"", "1|1", nullptr},
    {"LowerCaseNamesInDictionary",
     "select table_name, column_name from user_tab_columns "
     "where lower(table_name) in ('dx_lower', 'dx_vals') and column_name in ('X', 'ID') "
     "order by table_name",
     "DX_VALS|ID\ndx_lower|X", nullptr},
    {"DropLowerCaseTable", "drop table \"dx_lower\"", nullptr, nullptr},
};

}  // namespace qoci_dialect
