#pragma once
// PL/SQL blocks as Oracle's PL/SQL guide shows them: FORALL over the indexes or values of a
// collection and with SAVE EXCEPTIONS, tables indexed by text, packages whose variables live for
// the session, and the statements of everyday blocks. Run through both Oracle component sets
// over the tables of dialect_cases.h and those below; each result is the one Oracle gives.
#include "platform/tests/oci_sql/value_rule_cases.h"

namespace qoci_dialect {

// The block gives its text through :r.
inline const BlockCase kPlsqlBlockCases[] = {
    // FORALL over the indexes of a collection, between two of them, and over the values of an
    // index collection; SQL%BULK_ROWCOUNT of each turn.
    {"ForallIndicesOf",
     "declare type t is table of number; ids t := t(10, 20, 30); n number; begin "
     "forall i in indices of ids insert into dp_t (id, name) values (ids(i), 'i' || i); "
     "n := sql%rowcount; forall i in indices of ids between 2 and 3 "
     "update dp_t set name = name || 'b' where id = ids(i); "
     "select n || ':' || listagg(name, ',') within group (order by id) into :r from dp_t; "
     "delete from dp_t; end;",
     "3:i1,i2b,i3b"},
    {"ForallValuesOf",
     "declare type t is table of number; type ix is table of pls_integer; "
     "ids t := t(10, 20, 30, 40); pick ix := ix(4, 1); begin "
     "forall i in values of pick insert into dp_t (id, name) values (ids(i), 'v'); "
     "select listagg(id, ',') within group (order by id) into :r from dp_t; delete from dp_t; end;",
     "10,40"},
    {"BulkRowcount",
     "declare type t is table of number; deps t := t(10, 20, 40); begin "
     "forall i in 1 .. deps.count update dl_emp set sal = sal where deptno = deps(i); "
     ":r := sql%bulk_rowcount(1) || sql%bulk_rowcount(2) || sql%bulk_rowcount(3) || ' ' || "
     "sql%rowcount; end;",
     "240 6"},
    // SAVE EXCEPTIONS: the rows that fail stay out, the others go in, and ORA-24381 follows with
    // the turn and the error of each failure.
    {"ForallSaveExceptions",
     "declare type t is table of number; ids t := t(1, 2, 1, 3, 2); dml_errors exception; "
     "pragma exception_init(dml_errors, -24381); begin :r := ''; "
     "forall i in ids.first .. ids.last save exceptions "
     "insert into dp_t (id, name) values (ids(i), 'x'); :r := 'none'; "
     "exception when dml_errors then :r := sql%bulk_exceptions.count || ':'; "
     "for j in 1 .. sql%bulk_exceptions.count loop :r := :r || sql%bulk_exceptions(j).error_index "
     "|| '/' || sql%bulk_exceptions(j).error_code || ' '; end loop; delete from dp_t; end;",
     "2:3/1 5/1 "},
    {"ForallSaveExceptionsSqlcode",
     "declare type t is table of varchar2(20); names t := t('a', 'much too long a name'); begin "
     "forall i in 1 .. 2 save exceptions insert into dp_t (id, name) values (i, names(i)); "
     "exception when others then :r := sqlcode || ' ' || sqlerrm; delete from dp_t; end;",
     "-24381 ORA-24381: error(s) in array DML"},
    // The rows that went in stay when a handler takes the error, in the FORALL's own block or
    // in one around it, with what the block did before; only the failing turns are undone.
    {"ForallSaveExceptionsHandledKeepsRows",
     "declare type t is table of number; ids t := t(1, 2, 1, 3); dml_errors exception; "
     "pragma exception_init(dml_errors, -24381); n number := 0; begin "
     "begin forall i in 1 .. ids.count save exceptions "
     "insert into dp_t (id, name) values (ids(i), 'k'); n := -1; "
     "exception when no_data_found then n := -2; when dml_errors then "
     "n := sql%bulk_exceptions.count; end; "
     "select n || ':' || listagg(id, ',') within group (order by id) into :r from dp_t; "
     "delete from dp_t; end;",
     "1:1,2,3"},
    {"ForallSaveExceptionsHandledAroundKeepsRows",
     "declare type t is table of number; ids t := t(4, 4, 5); c number; begin :r := 'none'; "
     "begin insert into dp_t (id, name) values (9, 'before'); for k in 1 .. 1 loop "
     "forall i in 1 .. ids.count save exceptions insert into dp_t (id, name) values (ids(i), 'e'); "
     "end loop; :r := 'not here'; end; exception when others then c := sqlcode; "
     "select c || ':' || listagg(id, ',') within group (order by id) into :r from dp_t; "
     "delete from dp_t; end;",
     "-24381:4,5,9"},
    {"ForallSaveExceptionsPassedOnKeepsRows",
     "declare type t is table of number; ids t := t(6, 6, 7); begin :r := 'none'; "
     "begin forall i in 1 .. ids.count save exceptions "
     "insert into dp_t (id, name) values (ids(i), 'p'); exception when no_data_found then "
     ":r := 'not this one'; end; exception when others then "
     "select listagg(id, ',') within group (order by id) into :r from dp_t; "
     "delete from dp_t; end;",
     "6,7"},
    // Tables indexed by integers take keys far apart and below zero: their methods go by the
    // keys assigned, in their numbers' order; a NULL assigned is an element.
    {"TableIndexedByIntegerSparse",
     "declare type t is table of varchar2(10) index by pls_integer; a t; k pls_integer; begin "
     "a(1) := 'one'; a(10) := 'ten'; a(-5) := 'minus'; a(3) := null; "
     ":r := a.count || ' ' || a.first || ' ' || a.last || ':'; k := a.first; "
     "while k is not null loop :r := :r || k || '=' || nvl(a(k), '~') || ','; k := a.next(k); "
     "end loop; :r := :r || a.prior(1) || '/' || nvl(to_char(a.prior(-5)), '-') || '/' || "
     "a.next(3); if a.exists(3) and not a.exists(2) then :r := :r || ' E'; end if; "
     "a.delete(1); a.delete(4, 10); :r := :r || ' ' || a.count || a.first || a.last; "
     "begin :r := :r || a(10); exception when no_data_found then :r := :r || ' N'; end; "
     "a.delete; :r := :r || a.count; end;",
     "4 -5 10:-5=minus,1=one,3=~,10=ten,-5/-/10 E 2-53 N0"},
    // Tables indexed by text: assigned by key, walked in the keys' binary order, their methods,
    // and NO_DATA_FOUND for a key never assigned.
    {"TableIndexedByTextWalked",
     "declare type population is table of number index by varchar2(64); city population; "
     "k varchar2(64); begin city('Smallville') := 2000; city('Midland') := 750000; "
     "city('Megalopolis') := 1000000; city('Smallville') := 2001; :r := ''; k := city.first; "
     "while k is not null loop :r := :r || k || '=' || city(k) || ';'; k := city.next(k); "
     "end loop; :r := :r || city.count; end;",
     "Megalopolis=1000000;Midland=750000;Smallville=2001;3"},
    {"TableIndexedByTextMethods",
     "declare type t is table of varchar2(10) index by varchar2(10); a t; begin "
     "a('b') := 'x'; a('B') := 'y'; a('a') := 'z'; a('c') := 'w'; "
     ":r := a.first || a.last || a.next('B') || a.prior('a') || a.count || a(a.last); "
     "a.delete('a'); if not a.exists('a') and a.exists('b') then :r := :r || 'E'; end if; "
     "a.delete('a', 'b'); :r := :r || a.count || a.first; "
     "begin :r := :r || a('zz'); exception when no_data_found then :r := :r || 'N'; end; "
     "a.delete; :r := :r || a.count || nvl(a.first, '-'); end;",
     "BcaB4wE2BN0-"},
    // Everyday blocks: records of a table's row (SELECT INTO one, its fields assigned, the whole
    // record inserted), %TYPE, loops, CASE, dynamic SQL, RETURNING INTO, cursor arguments by
    // name, routines' default and named arguments, a cursor variable a function returns.
    {"RowtypeRecordInserted",
     "declare d dl_dept%rowtype; begin select * into d from dl_dept where deptno = 40; "
     "d.deptno := 50; d.dname := 'MARKETING'; insert into dl_dept values d; "
     "select dname || ' ' || loc into :r from dl_dept where deptno = 50; "
     "delete from dl_dept where deptno = 50; end;",
     "MARKETING BOSTON"},
    {"TypeOfColumnAndVariable",
     "declare n dl_emp.ename%type; m n%type; begin select ename into n from dl_emp "
     "where empno = 7839; m := lower(n); :r := n || m; end;",
     "KINGking"},
    {"WhileAndReverseLoops",
     "declare i number := 1; s varchar2(50) := ''; begin while i <= 3 loop s := s || i; "
     "i := i + 1; end loop; for j in reverse 1 .. 3 loop s := s || j; end loop; "
     "for j in reverse 3 .. 1 loop s := s || 'x'; end loop; :r := s; end;",
     "123321"},
    {"LabelledLoopsExitAndContinue",
     "declare s varchar2(50) := ''; begin <<outer_loop>> for i in 1 .. 3 loop "
     "for j in 1 .. 3 loop continue when j = 2; exit outer_loop when i = 3; "
     "s := s || i || j || ','; end loop; end loop outer_loop; :r := s; end;",
     "11,13,21,23,"},
    {"SimpleCaseStatement",
     "declare g char(1) := 'B'; begin case g when 'A' then :r := 'Excellent'; "
     "when 'B' then :r := 'Very Good'; else :r := 'No such grade'; end case; end;",
     "Very Good"},
    {"CaseNotFoundHandled",
     "declare n number := 5; begin case when n < 0 then :r := 'negative'; end case; "
     "exception when case_not_found then :r := 'none ' || sqlcode; end;",
     "none -6592"},
    {"ExecuteImmediateIntoUsing",
     "declare n number; d number := 20; begin execute immediate "
     "'select count(*) from dl_emp where deptno = :d' into n using d; :r := n; end;",
     "4"},
    {"ExecuteImmediateDdlAndDml",
     "declare n number; begin execute immediate 'create table dp_dyn (id number, name varchar2(10))'; "
     "execute immediate 'insert into dp_dyn values (:1, :2)' using 5, 'five'; "
     "execute immediate 'select name from dp_dyn where id = :1' into :r using 5; "
     "execute immediate 'drop table dp_dyn'; end;",
     "five"},
    {"DmlReturningInto",
     "declare s number; n varchar2(10); begin update dl_emp set sal = sal where empno = 7788 "
     "returning sal, ename into s, n; :r := n || ' ' || s; end;",
     "SCOTT 3000"},
    {"DmlReturningBulkCollect",
     "declare type t is table of number; type n is table of varchar2(10); ids t; names n; "
     "begin update dl_emp set sal = sal where deptno = 10 returning empno, ename "
     "bulk collect into ids, names; :r := ids.count || ' ' || sql%rowcount; "
     "delete from dl_emp where empno = 0 returning empno bulk collect into ids; "
     ":r := :r || ' ' || ids.count || ' ' || least(names(1), names(2)) || "
     "greatest(names(1), names(2)); end;",
     "2 2 0 CLARKKING"},
    {"CursorForLoopOverParameterisedCursor",
     "declare cursor c (j varchar2, d number) is select ename from dl_emp where job = j "
     "and deptno = d order by ename; s varchar2(50) := ''; begin "
     "for e in c('ANALYST', 20) loop s := s || e.ename || ' '; end loop; "
     "for e in c(j => 'CLERK', d => 30) loop s := s || e.ename; end loop; :r := s; end;",
     "FORD SCOTT JAMES"},
    {"NamedAndDefaultArguments",
     "begin :r := dp_fmt(10) || ',' || dp_fmt(10, p_suffix => '!') || ',' || "
     "dp_fmt(p_suffix => '?', p_n => 3, p_prefix => '#'); end;",
     "n10.,n10!,#3?"},
    {"OutAndInOutParameters",
     "declare f varchar2(20); full_name varchar2(20) := 'Jane Roe'; begin "
     "dp_split(full_name, f); :r := 'Mary Major'; dp_split(:r, full_name); "
     ":r := f || '|' || full_name || '|' || :r; end;",
     "Jane|Mary|Major"},
    {"SubtypeAndConstant",
     "declare subtype money is number(8,2); subtype counter is pls_integer not null; "
     "m money := 3.456; c constant counter := 2; begin :r := m * c; end;",
     "6.92"},
    {"TrimOfVarray",
     "declare type v is varray(5) of number; a v := v(1, 2, 3, 4); begin a.trim; "
     ":r := a.count || a(a.last); a.trim(2); :r := :r || a.count || a(a.last); end;",
     "3311"},
    // Output nobody enabled goes nowhere, its text still evaluated.
    {"OutputNotEnabled",
     "begin dbms_output.enable; dbms_output.put_line('Hello ' || 'world'); dbms_output.put('x'); "
     "dbms_output.new_line; :r := 'ran'; begin dbms_output.put_line(1 / 0); exception "
     "when zero_divide then :r := :r || ' evaluated'; end; end;",
     "ran evaluated"},
    {"RefCursorReturnedByFunction",
     "declare c sys_refcursor; v varchar2(10); begin c := dp_emps(10); fetch c into v; "
     ":r := v; fetch c into v; :r := :r || ' ' || v; close c; end;",
     "CLARK KING"},
};

// Routines the blocks above use, made before they run.
inline const DialectCase kPlsqlUnitCases[] = {
    {"FunctionWithDefaults",
     "create or replace function dp_fmt(p_n number, p_prefix varchar2 default 'n', "
     "p_suffix varchar2 := '.') return varchar2 is begin return p_prefix || p_n || p_suffix; "
     "end dp_fmt;",
     nullptr, nullptr},
    {"ProcedureWithOutParameters",
     "create or replace procedure dp_split(p_full in out nocopy varchar2, p_first out varchar2) "
     "is begin p_first := substr(p_full, 1, instr(p_full, ' ') - 1); "
     "p_full := substr(p_full, instr(p_full, ' ') + 1); end;",
     nullptr, nullptr},
    {"FunctionReturningCursor",
     "create or replace function dp_emps(d number) return sys_refcursor is c sys_refcursor; "
     "begin open c for select ename from dl_emp where deptno = d order by ename; return c; end;",
     nullptr, nullptr},
};

// Errors of blocks that nothing handles, and forms refused by name.
inline const DialectCase kPlsqlErrorCases[] = {
    {"CaseNotFoundUnhandled", "declare n number := 5; begin case n when 1 then null; end case; end;",
     nullptr, "ORA-06592: CASE not found while executing CASE statement"},
    {"NoDataFoundUnhandled",
     "declare n number; begin\nselect empno into n from dl_emp where empno = 1; end;", nullptr,
     "ORA-01403: no data found"},
    {"TooManyRowsUnhandled",
     "declare n number; begin select empno into n from dl_emp; end;", nullptr,
     "ORA-01422: exact fetch returns more than requested number of rows"},
    {"AutonomousTransaction", "declare pragma autonomous_transaction; begin null; end;", nullptr,
     nullptr},
    // A block's RECORD type is a type of the session; a stored routine outlives it.
    {"RecordTypeDeclaredInProcedure",
     "create or replace procedure dl_record_p is type emp_rec is record (name varchar2(10), "
     "sal number); r emp_rec; begin r.name := 'x'; end;",
     nullptr, "ORA-03001: unimplemented feature: RECORD types declared in a block"},
    {"Goto", "begin goto done; <<done>> null; end;", nullptr,
     "ORA-03001: unimplemented feature: GOTO"},
};

// Procedures and functions a block declares after its variables: parameters IN, OUT and IN OUT,
// defaults and named notation, the block's variables read and changed, recursion, forward
// declarations, overloading, SQL inside them and errors that reach the block's handlers.
inline const BlockCase kNestedSubprogramCases[] = {
    {"ProcedureChangesBlockVariable",
     "declare total number := 0; procedure add(n number) is begin total := total + n; end; "
     "begin add(2); add(5); :r := total; end;",
     "7"},
    {"FunctionSquare",
     "declare function square(original number) return number is "
     "original_squared number; begin original_squared := original * original; "
     "return original_squared; end; begin :r := square(100); end;",
     "10000"},
    {"OutParameters",
     "declare first_part varchar2(20); second_part varchar2(20); "
     "procedure split(whole varchar2, a out varchar2, b out varchar2) is begin "
     "a := substr(whole, 1, instr(whole, ' ') - 1); b := substr(whole, instr(whole, ' ') + 1); end; "
     "begin split('JOHN SMITH', first_part, second_part); :r := second_part || ',' || first_part; end;",
     "SMITH,JOHN"},
    {"InOutParameter",
     "declare n number := 5; procedure double_it(x in out number) is begin x := x * 2; end; "
     "begin double_it(n); double_it(n); :r := n; end;",
     "20"},
    {"DefaultsAndNamedNotation",
     "declare function area(len number, wid number default 2) return number is begin "
     "return len * wid; end; begin :r := area(3) || ' ' || area(3, 4) || ' ' || "
     "area(wid => 5, len => 2) || ' ' || area(4, wid => 1); end;",
     "6 12 10 4"},
    {"ProcedureWithDefaultChangesBlockVariable",
     "declare s varchar2(30) := 'a'; procedure add(x varchar2 := '-', times pls_integer default 1) "
     "is begin for i in 1 .. times loop s := s || x; end loop; end; "
     "begin add; add('b'); add(times => 2); add('c', 3); :r := s; end;",
     "a-b--ccc"},
    {"FunctionInConditions",
     "declare n number := 0; function is_even(k number) return boolean is begin "
     "return mod(k, 2) = 0; end; begin if is_even(4) and not is_even(7) then :r := 'yes'; "
     "else :r := 'no'; end if; loop n := n + 1; exit when is_even(n) and n > 4; end loop; "
     ":r := :r || n; while not is_even(n + 1) loop n := n + 1; end loop; :r := :r || n; end;",
     "yes67"},
    {"RecursiveFactorial",
     "declare function factorial(n pls_integer) return number is begin if n <= 1 then return 1; "
     "else return n * factorial(n - 1); end if; end; "
     "begin :r := factorial(5) || ' ' || factorial(10); end;",
     "120 3628800"},
    {"RecursiveFibonacci",
     "declare function fib(n pls_integer) return pls_integer is begin "
     "if n = 1 or n = 2 then return 1; else return fib(n - 1) + fib(n - 2); end if; end; "
     "begin :r := fib(10); end;",
     "55"},
    {"ForwardDeclaredFunctions",
     "declare function is_odd(n number) return boolean; "
     "function is_even(n number) return boolean is begin if n = 0 then return true; end if; "
     "return is_odd(n - 1); end; "
     "function is_odd(n number) return boolean is begin if n = 0 then return false; end if; "
     "return is_even(n - 1); end; "
     "begin :r := case when is_even(10) then 'E' else 'O' end || "
     "case when is_odd(7) then 'O' else 'E' end; end;",
     "EO"},
    {"ForwardDeclaredProcedures",
     "declare n number := 0; procedure proc1(k number); "
     "procedure proc2(k number) is begin n := n + k; if k > 1 then proc1(k - 1); end if; end; "
     "procedure proc1(k number) is begin n := n * 10; proc2(k); end; "
     "begin proc1(2); :r := n; end;",
     "21"},
    {"OverloadedByCount",
     "declare function total(a number) return number is begin return a; end; "
     "function total(a number, b number) return number is begin return a + b; end; "
     "function total(a number, b number, c number) return number is begin return a + b + c; end; "
     "begin :r := total(1) || total(1, 2) || total(1, 2, 3); end;",
     "136"},
    {"OverloadedProceduresChangeBlockVariable",
     "declare s varchar2(20) := ''; procedure put(a varchar2) is begin s := s || a; end; "
     "procedure put(a varchar2, times pls_integer) is begin for i in 1 .. times loop "
     "s := s || a; end loop; end; begin put('x'); put('y', 3); :r := s; end;",
     "xyyy"},
    // Overloads that differ by type: the form of the argument's own kind (a variable's by its
    // declared type, a record's field and a %TYPE by their column's), else the one the
    // implicit conversions reach (a DATE for a VARCHAR2).
    {"OverloadedByArgumentType",
     "declare d date := date '2024-03-05'; n number := 4; s varchar2(10) := 'q'; "
     "k pls_integer := 2; function f(x number) return varchar2 is begin return 'n' || x; end; "
     "function f(x varchar2) return varchar2 is begin return 'v' || x; end; "
     "begin :r := f(1) || f('a') || f(n) || f(s) || f(k) || substr(f(d), 1, 1); end;",
     "n1van4vqn2v"},
    {"OverloadedByFieldAndColumnType",
     "declare e dl_emp%rowtype; h dl_emp.hiredate%type; m dl_emp.sal%type; "
     "function f(x number) return varchar2 is begin return 'n'; end; "
     "function f(x varchar2) return varchar2 is begin return 'v'; end; "
     "function g(x number) return varchar2 is begin return 'n'; end; "
     "function g(x date) return varchar2 is begin return 'd'; end; "
     "begin select * into e from dl_emp where empno = 7839; h := e.hiredate; m := e.sal; "
     ":r := f(e.hiredate) || f(e.sal) || f(e.ename) || g(e.hiredate) || g(e.sal) || f(h) || "
     "f(m) || g(h); end;",
     "vnvdnvnd"},
    {"FunctionSelectsInto",
     "declare function dept_total(d number) return number is t number; begin "
     "select sum(sal) into t from dl_emp where deptno = d; return t; end; "
     "begin :r := dept_total(10) || ' ' || dept_total(30); end;",
     "7450 5400"},
    {"ProcedureInserts",
     "declare procedure log_it(k number, msg varchar2) is begin "
     "insert into dp_t (id, name) values (k, msg); end; begin log_it(71, 'a'); log_it(72, 'b'); "
     "select count(*) || listagg(name) within group (order by id) into :r from dp_t "
     "where id in (71, 72); delete from dp_t where id in (71, 72); end;",
     "2ab"},
    {"ProcedureLoopsOverCursor",
     "declare names varchar2(100); procedure collect(d number) is begin names := null; "
     "for e in (select ename from dl_emp where deptno = d order by ename) loop "
     "names := names || e.ename || ' '; end loop; end; begin collect(10); :r := names; end;",
     "CLARK KING "},
    {"ApplicationErrorReachesBlockHandler",
     "declare procedure check_it(n number) is begin if n < 0 then "
     "raise_application_error(-20001, 'negative'); end if; end; begin check_it(1); check_it(-1); "
     ":r := 'not here'; exception when others then :r := sqlcode || ' ' || sqlerrm; end;",
     "-20001 ORA-20001: negative"},
    {"NoDataFoundHandledByName",
     "declare function name_of(e number) return varchar2 is v varchar2(10); begin "
     "select ename into v from dl_emp where empno = e; return v; end; "
     "begin :r := name_of(7839); :r := :r || name_of(1); exception when no_data_found then "
     ":r := :r || ' none'; end;",
     "KING none"},
    {"ChangeBeforeErrorStays",
     "declare n number := 0; procedure step is begin n := n + 1; raise zero_divide; end; "
     "begin step; :r := 'not here'; exception when zero_divide then :r := n; end;",
     "1"},
    {"LocalHidesBlockVariable",
     "declare x number := 1; y number; procedure p is x number := 2; begin y := x; end; "
     "begin p; :r := x || y; end;",
     "12"},
    {"ParameterHidesBlockVariable",
     "declare x number := 1; procedure p(x number) is begin null; end; "
     "function f(x number) return number is begin return x * 3; end; "
     "begin p(5); :r := x || f(5); end;",
     "115"},
    {"FunctionReadsBlockVariable",
     "declare rate number := 0.1; function tax(amount number) return number is begin "
     "return amount * rate; end; begin :r := tax(200); rate := 0.2; :r := :r || ' ' || tax(200); end;",
     "20 40"},
    {"ProcedureWithoutParameters",
     "declare n number := 3; procedure bump is begin n := n * n; end; "
     "begin bump; bump; :r := n; end;",
     "81"},
    {"FunctionWithoutParameters",
     "declare function seven return number is begin return 7; end; "
     "begin :r := seven * 2 + seven; end;",
     "21"},
    {"ProcedureCallsFunction",
     "declare total number := 0; function sum_to(n number) return number is s number := 0; begin "
     "for i in 1 .. n loop s := s + i; end loop; return s; end; "
     "procedure add_sum(n number) is begin total := total + sum_to(n); end; "
     "begin add_sum(10); add_sum(3); :r := total; end;",
     "61"},
    {"NestedProcedureCallsSibling",
     "declare log varchar2(50) := ''; procedure note(m varchar2) is begin log := log || m || ';'; "
     "end; procedure work(k number) is begin note('start ' || k); note('end'); end; "
     "begin work(1); note('done'); :r := log; end;",
     "start 1;end;done;"},
    {"TextAndDateVariables",
     "declare d date := date '2024-01-31'; s varchar2(20) := 'x'; "
     "procedure next_month is begin d := add_months(d, 1); s := s || to_char(d, 'MM-DD'); end; "
     "begin next_month; next_month; :r := s; end;",
     "x02-2903-31"},
    {"HandlerInsideSubprogram",
     "declare function safe_div(a number, b number) return number is begin return a / b; "
     "exception when zero_divide then return null; end; "
     "begin :r := nvl(to_char(safe_div(1, 0)), 'null') || ' ' || safe_div(10, 4); end;",
     "null 2.5"},
    {"SubprogramOfInnerBlock",
     "begin :r := 'a'; declare n number := 2; function twice(k number) return number is begin "
     "return k * 2; end; begin :r := :r || twice(n); end; end;",
     "a4"},
    {"InnerBlocksSubprogramChangesOuterVariable",
     "declare total number := 1; begin declare procedure add(k number) is begin "
     "total := total + k; end; begin add(5); add(10); end; :r := total; end;",
     "16"},
    {"LabelledBlock",
     "<<outer>> declare n number := 1; procedure inc is begin n := n + 1; end; "
     "begin inc; :r := n; end;",
     "2"},
};

// Stored units with subprograms of their own, and a package body's routine that its package
// does not declare; made before kNestedUnitBlockCases run.
inline const DialectCase kNestedUnitCases[] = {
    {"ProcedureWithSubprogram",
     "create or replace procedure dp_nested_totals(d number, total out number, "
     "names out varchar2) is procedure add_name(n varchar2) is begin "
     "names := names || n || ' '; end; begin total := 0; names := null; "
     "for e in (select ename, sal from dl_emp where deptno = d order by ename) loop "
     "total := total + e.sal; add_name(e.ename); end loop; end;",
     nullptr, nullptr},
    {"FunctionWithRecursiveSubprogram",
     "create or replace function dp_nested_fact(n number) return number is "
     "function f(k number) return number is begin if k <= 1 then return 1; end if; "
     "return k * f(k - 1); end; begin return f(n); end;",
     nullptr, nullptr},
    {"FunctionWithSubprogramInQuery", "select dp_nested_fact(5), dp_nested_fact(3) from dual",
     "120|6", nullptr},
    {"ProcedureWithRaisingSubprogram",
     "create or replace procedure dp_nested_raise is\nprocedure fail is\nbegin\n"
     "raise_application_error(-20002, 'inner');\nend;\nbegin\nfail;\nend;",
     nullptr, nullptr},
    {"ErrorOfStoredUnitsSubprogram", "begin dp_nested_raise; end;", nullptr,
     "ORA-20002: inner\nORA-06512: at \"SCOTT.DP_NESTED_RAISE\", line 4\n"
     "ORA-06512: at \"SCOTT.DP_NESTED_RAISE\", line 7"},
    {"PackageSpecWithoutPrivateFunction",
     "create or replace package dp_nest is function tripled(n number) return number; "
     "end dp_nest;",
     nullptr, nullptr},
    {"PackageSpecOfBodyCursors",
     "create or replace package dp_cur2 is function first_names(n number) return varchar2; "
     "end dp_cur2;",
     nullptr, nullptr},
    {"PackageBodyWithCursors",
     "create or replace package body dp_cur2 is\n"
     "  cursor c_emp is select ename from dl_emp where deptno = 10 order by ename;\n"
     "  cursor c_dept(d number) is select ename from dl_emp where deptno = d order by ename;\n"
     "  function first_names(n number) return varchar2 is v varchar2(10); s varchar2(100);\n"
     "  begin\n"
     "    open c_emp;\n"
     "    for i in 1 .. n loop v := null; fetch c_emp into v; exit when v is null;\n"
     "      s := s || v || ' ';\n"
     "    end loop;\n"
     "    close c_emp;\n"
     "    for r in c_dept(30) loop s := s || lower(r.ename) || ' '; end loop;\n"
     "    return s;\n"
     "  end;\n"
     "end dp_cur2;",
     nullptr, nullptr},
    {"PackageBodyWithPrivateFunction",
     "create or replace package body dp_nest is "
     "function triple(x number) return number is begin return 3 * x; end; "
     "function tripled(n number) return number is begin return triple(n) + 1; end; "
     "end dp_nest;",
     nullptr, nullptr},
};

inline const BlockCase kNestedUnitBlockCases[] = {
    {"CallOfProcedureWithSubprogram",
     "declare t number; n varchar2(100); begin dp_nested_totals(10, t, n); "
     ":r := t || ' ' || n; end;",
     "7450 CLARK KING "},
    {"CallOfFunctionWithSubprogram", "begin :r := dp_nested_fact(6); end;", "720"},
    {"CallOfPackageUsingPrivateFunction", "begin :r := dp_nest.tripled(4); end;", "13"},
    // Opened and closed within each call: the second call reads from the first row again.
    {"CallsOfPackageWithBodyCursors",
     "begin :r := dp_cur2.first_names(5) || '|' || dp_cur2.first_names(1); end;",
     "CLARK KING allen blake james |CLARK allen blake james "},
};

// A block's function in its SQL, and what cannot be passed to its subprograms here.
inline const DialectCase kNestedSubprogramErrorCases[] = {
    {"FunctionInSqlOfBlock",
     "declare v number; function dbl(n number) return number is begin return n * 2; end; "
     "begin select dbl(sal) into v from dl_emp where empno = 7839; end;",
     nullptr, "PLS-00231: function 'DBL' may not be used in SQL"},
    {"FunctionInCursorQuery",
     "declare function dbl(n number) return number is begin return n * 2; end; "
     "begin for r in (select dbl(sal) s from dl_emp) loop null; end loop; end;",
     nullptr, "PLS-00231: function 'DBL' may not be used in SQL"},
    {"ErrorOfSubprogramUnhandled",
     "declare\nprocedure check_it(n number) is\nbegin\n"
     "raise_application_error(-20001, 'negative');\nend;\nbegin\ncheck_it(-1);\nend;",
     nullptr, "ORA-20001: negative\nORA-06512: at line 4\nORA-06512: at line 7"},
    {"FunctionChangingBlockVariable",
     "declare calls number := 0; function next_id return number is begin calls := calls + 1; "
     "return calls; end; begin calls := next_id; end;",
     nullptr,
     "ORA-03001: unimplemented feature: a function declared in a block that changes the block's "
     "variables"},
    // Calls that two of a block's overloads take alike: the compiler refuses them by name.
    {"AmbiguousOwnOverload",
     "declare procedure p(a number) is begin null; end; "
     "procedure p(a number, b number := 0) is begin null; end; begin p(1); end;",
     nullptr, "PLS-00307: too many declarations of 'P' match this call"},
    // A TIMESTAMP takes the form for a TIMESTAMP, a DATE the one for a DATE; one that only a
    // conversion reaches is taken alone (a TIMESTAMP for a DATE keeps its seconds), and where
    // conversions reach two forms and none takes the arguments as they are, the call is refused.
    {"OwnOverloadsByTimestamp",
     "declare d date := date '2024-03-05'; t timestamp := timestamp '2024-03-05 10:20:30.25'; "
     "s varchar2(40); function f(x date) return varchar2 is begin return 'd'; end; "
     "function f(x timestamp) return varchar2 is begin return 't'; end; "
     "function g(x date) return varchar2 is begin return to_char(x, 'hh24:mi:ss'); end; "
     "function g(x number) return varchar2 is begin return 'n'; end; "
     "function h(x timestamp) return varchar2 is begin return to_char(x, 'ff2'); end; "
     "function h(x number) return varchar2 is begin return 'n'; end; "
     "begin s := f(d) || f(t) || g(t) || h(d) || h(t); "
     "if s <> 'dt10:20:300025' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"ConversionsReachTwoOwnForms",
     "declare procedure p(a number, b varchar2) is begin null; end; "
     "procedure p(a number, b number) is begin null; end; begin p(1, '2'); p(1, 2); "
     "p('1', '2'); end;",
     nullptr, "PLS-00307: too many declarations of 'P' match this call"},
    // Forms that differ only within the numeric types: an argument takes its own type's form,
    // else the first higher type's in Oracle's order (PLS_INTEGER, NUMBER, BINARY_FLOAT,
    // BINARY_DOUBLE), a text the first form a number reaches; two arguments meet at the
    // higher type.
    {"OwnOverloadsByNumericOrder",
     "declare i pls_integer := 7; n number := 2.5; bf binary_float := 1.5f; "
     "bd binary_double := 2.5d; s varchar2(40); "
     "function f(x number) return varchar2 is begin return 'n'; end; "
     "function f(x binary_float) return varchar2 is begin return 'f'; end; "
     "function f(x binary_double) return varchar2 is begin return 'd'; end; "
     "function g(x binary_float) return varchar2 is begin return 'f'; end; "
     "function g(x binary_double) return varchar2 is begin return 'd'; end; "
     "function h(x binary_float, y binary_float) return varchar2 is begin return 'f'; end; "
     "function h(x binary_double, y binary_double) return varchar2 is begin return 'd'; end; "
     "begin s := f(i) || f(n) || f(bf) || f(bd) || f(1) || f(2.5f) || f(to_binary_double(3)) "
     "|| '|' || g(i) || g(n) || g(7) || g(bd) || g('2') || '|' || h(i, bf) || h(n, bd); "
     "if s <> 'nnfdnfd|fffdf|fd' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // Forms that differ only as PLS_INTEGER and NUMBER: a PLS_INTEGER, or an integer literal
    // within its range (PL/SQL's type of such a literal), takes the PLS_INTEGER form; a NUMBER, a
    // literal with a fraction or beyond that range and a text (which converts to a NUMBER) the
    // NUMBER form. Two NUMBERs take (PLS_INTEGER, BINARY_FLOAT) before (NUMBER, BINARY_DOUBLE), as
    // Oracle's documentation shows.
    {"OwnOverloadsPlsIntegerAgainstNumber",
     "declare i pls_integer := 7; n number := 7; t varchar2(5) := '4'; s varchar2(80); "
     "function f(x pls_integer) return varchar2 is begin return 'p' || x; end; "
     "function f(x number) return varchar2 is begin return 'n' || x; end; "
     "procedure q(x pls_integer, r out varchar2) is begin r := 'p'; end; "
     "procedure q(x number, r out varchar2) is begin r := 'n'; end; "
     "function g(x pls_integer, y binary_float) return varchar2 is begin return 'pf'; end; "
     "function g(x number, y binary_double) return varchar2 is begin return 'nd'; end; "
     "begin s := f(i) || f(n) || f(7) || f(2.5) || f(-3) || f(3000000000) || f(t) || f(x => 8); "
     "q(i, t); s := s || '|' || t; q(n, t); s := s || t; q(1.5, t); s := s || t || '|' || g(n, n); "
     "if s <> 'p7n7p7n2.5p-3n3000000000n4p8|pnn|pf' then raise_application_error(-20001, s); "
     "end if; end;",
     nullptr, nullptr},
    {"NullFitsOwnOverloadsAlike",
     "declare v varchar2(5); function f(x number) return varchar2 is begin return 'n'; end; "
     "function f(x varchar2) return varchar2 is begin return 'v'; end; begin v := f(null); end;",
     nullptr, "PLS-00307: too many declarations of 'F' match this call"},
    {"SubprogramInSubprogram",
     "declare procedure outer_p is procedure inner_p is begin null; end; begin inner_p; end; "
     "begin outer_p; end;",
     nullptr,
     "ORA-03001: unimplemented feature: procedures and functions declared in a block's "
     "subprogram"},
};

// Texts cut short in the new forms: an error, never a crash or a hang.
inline const DialectCase kPlsqlTruncatedCases[] = {
    {"ForallCut", "begin forall i in indices of", nullptr, "ORA-"},
    {"ForallSaveCut", "declare type t is table of number; a t; begin forall i in 1 .. 2 save",
     nullptr, "ORA-"},
    {"KeyedAssignmentCut",
     "declare type t is table of number index by varchar2(10); a t; begin a('x') :=", nullptr,
     "ORA-"},
    {"KeyedMethodCut",
     "declare type t is table of number index by varchar2(10); a t; x number; begin x := a.next(", nullptr,
     "ORA-"},
    {"PackageSpecCut", "create or replace package dp_cut is v", nullptr, "ORA-"},
    {"PackageItemCut", "declare x number; begin x := dp_counter.", nullptr, "ORA-"},
    {"SubtypeCut", "declare subtype s is", nullptr, "ORA-"},
    {"ReverseCut", "begin for i in reverse 1 ..", nullptr, "ORA-"},
    {"ReturningBulkCut", "begin delete from dl_emp returning empno bulk collect into", nullptr,
     "ORA-"},
    {"IntegerKeyedPriorCut",
     "declare type t is table of number index by pls_integer; a t; x number; begin a(-5) := 1; "
     "x := a.prior(",
     nullptr, "ORA-"},
    {"IntegerKeyedDeleteCut",
     "declare type t is table of number index by pls_integer; a t; begin a.delete(1,", nullptr,
     "ORA-"},
    {"HandledForallCut",
     "declare type t is table of number; a t := t(1); begin begin forall i in 1 .. 1 save "
     "exceptions insert into dp_t (id, name) values (a(i), 'x'); exception when others then",
     nullptr, "ORA-"},
};

// A package whose declaration holds a constant, variables, an exception and routines, and whose body
// holds a private variable and an initialisation section; made before kPackageBlockCases run.
inline const DialectCase kPackageCases[] = {
    {"PackageSpec",
     "create or replace package dp_counter is\n"
     "  step constant number := 10;\n"
     "  total number := 100;\n"
     "  label varchar2(20) := 'start';\n"
     "  e_limit exception;\n"
     "  procedure add(n number);\n"
     "  function calls_made return number;\n"
     "end dp_counter;",
     nullptr, nullptr},
    {"PackageBody",
     "create or replace package body dp_counter is\n"
     "  calls number := 0;\n"
     "  procedure add(n number) is\n"
     "  begin\n"
     "    if total + n * step > 1000 then raise e_limit; end if;\n"
     "    total := total + n * step;\n"
     "    calls := calls + 1;\n"
     "    label := 'added ' || calls;\n"
     "  end;\n"
     "  function calls_made return number is begin return calls; end;\n"
     "begin\n"
     "  total := total + 1;\n"
     "end dp_counter;",
     nullptr, nullptr},
    // A package's forms of one name for a DATE and a TIMESTAMP: each argument takes its own
    // kind's, in a block and in SQL; a number or a text reaches both, and the call is refused.
    {"DateAndTimestampFormsMade",
     "create or replace package dp_when is function f(x date) return varchar2; "
     "function f(x timestamp) return varchar2; end dp_when;",
     nullptr, nullptr},
    {"DateAndTimestampFormsBodyMade",
     "create or replace package body dp_when is "
     "function f(x date) return varchar2 is begin return 'd' || to_char(x, 'ss'); end; "
     "function f(x timestamp) return varchar2 is begin return 't' || to_char(x, 'ss.ff3'); "
     "end; end dp_when;",
     nullptr, nullptr},
    {"DateAndTimestampFormsChosen",
     "declare d date := to_date('2024-03-05 10:20:30', 'yyyy-mm-dd hh24:mi:ss'); "
     "t timestamp := timestamp '2024-03-05 10:20:30.25'; s varchar2(40); begin "
     "s := dp_when.f(d) || '|' || dp_when.f(t) || '|' || dp_when.f(x => t); "
     "if s <> 'd30|t30.250|t30.250' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"DateAndTimestampFormsInQuery",
     "select dp_when.f(timestamp '2024-03-05 10:20:30.5'), "
     "dp_when.f(date '2024-03-05') from dual",
     "t30.500|d00", nullptr},
    {"DateAndTimestampFormsBothReached",
     "declare s varchar2(10); begin s := dp_when.f('05.03.2024'); end;", nullptr,
     "PLS-00307: too many declarations of 'F' match this call"},
    {"DateAndTimestampFormsBothReachedInQuery", "select dp_when.f('05.03.2024') from dual", nullptr,
     "ORA-06553: PLS-307: too many declarations of 'F' match this call"},
    {"DateAndTimestampFormsDropped", "drop package dp_when", nullptr, nullptr},
    // A package's forms for the numeric types: Oracle's order chooses, in a block and in SQL.
    {"NumericFormsMade",
     "create or replace package dp_num is function f(x number) return varchar2; "
     "function f(x binary_float) return varchar2; function f(x binary_double) return varchar2; "
     "function g(x binary_float) return varchar2; function g(x binary_double) return varchar2; "
     "end dp_num;",
     nullptr, nullptr},
    {"NumericFormsBodyMade",
     "create or replace package body dp_num is "
     "function f(x number) return varchar2 is begin return 'n'; end; "
     "function f(x binary_float) return varchar2 is begin return 'f'; end; "
     "function f(x binary_double) return varchar2 is begin return 'd'; end; "
     "function g(x binary_float) return varchar2 is begin return 'f'; end; "
     "function g(x binary_double) return varchar2 is begin return 'd'; end; end dp_num;",
     nullptr, nullptr},
    {"NumericFormsChosen",
     "declare i pls_integer := 7; bf binary_float := 1.5f; s varchar2(40); begin "
     "s := dp_num.f(i) || dp_num.f(2.5) || dp_num.f(bf) || dp_num.f(x => 2.5d) || dp_num.f(1) "
     "|| dp_num.g(i) || dp_num.g(1) || dp_num.g(x => 2.5d); "
     "if s <> 'nnfdnffd' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"NumericFormsInQuery",
     "select dp_num.f(1), dp_num.f(2.5f), dp_num.f(to_binary_double(2)), dp_num.g(1), "
     "dp_num.g(2.5) from dual",
     "n|f|d|f|f", nullptr},
    {"NumericFormsDropped", "drop package dp_num", nullptr, nullptr},
    // Forms that differ only as PLS_INTEGER and NUMBER both made; PL/SQL's integer literal is a
    // PLS_INTEGER, SQL's a NUMBER.
    {"IntegerFormsMade",
     "create or replace package dp_int is function f(x pls_integer) return varchar2; "
     "function f(x number) return varchar2; procedure q(x binary_integer, r out varchar2); "
     "procedure q(x number, r out varchar2); end dp_int;",
     nullptr, nullptr},
    {"IntegerFormsBodyMade",
     "create or replace package body dp_int is "
     "function f(x pls_integer) return varchar2 is begin return 'p' || x; end; "
     "function f(x number) return varchar2 is begin return 'n' || x; end; "
     "procedure q(x binary_integer, r out varchar2) is begin r := 'p' || x; end; "
     "procedure q(x number, r out varchar2) is begin r := 'n' || x; end; end dp_int;",
     nullptr, nullptr},
    {"IntegerFormsChosen",
     "declare i pls_integer := 5; n number := 5; r varchar2(20); s varchar2(80); begin "
     "s := dp_int.f(i) || dp_int.f(n) || dp_int.f(1) || dp_int.f(x => 1.5) || dp_int.f('2'); "
     "dp_int.q(i, r); s := s || '|' || r; dp_int.q(3, r); s := s || r; "
     "dp_int.q(x => n, r => r); s := s || r; select dp_int.f(1) into r from dual; "
     "s := s || '|' || r; "
     "if s <> 'p5n5p1n1.5n2|p5p3n5|n1' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"IntegerFormsInQuery", "select dp_int.f(1), dp_int.f(2.5) from dual", "n1|n2.5", nullptr},
    {"IntegerFormsDropped", "drop package dp_int", nullptr, nullptr},
};

// Functions with OUT and IN OUT parameters: PL/SQL calls them anywhere in an expression, by
// place or by name, and takes their OUT values back; an OUT parameter starts as NULL (a
// procedure's too); SQL refuses such a call.
inline const DialectCase kOutFunctionCases[] = {
    {"OutFunctionMade",
     "create or replace function dp_split(whole varchar2, head out varchar2, "
     "tail in out varchar2) return number is begin "
     "head := substr(whole, 1, instr(whole, ' ') - 1); "
     "tail := tail || substr(whole, instr(whole, ' ') + 1); return length(whole); end;",
     nullptr, nullptr},
    {"OutStartsNullMade",
     "create or replace function dp_out_first(x out varchar2) return varchar2 is begin "
     "return nvl(x, 'null'); end;",
     nullptr, nullptr},
    {"OutFunctionCalled",
     "declare h varchar2(20) := 'old'; t varchar2(20) := '<'; n number; s varchar2(200); begin "
     "n := dp_split('JOHN SMITH', h, t); s := n || h || t; "
     "n := dp_split(tail => t, whole => 'A B', head => h) + 1; s := s || '|' || n || h || t; "
     "if dp_split('X Y', h, t) = 3 then s := s || '|if' || h || t; end if; "
     "h := 'set'; s := s || '|' || dp_out_first(h) || nvl(h, '~'); "
     "if s <> '10JOHN<SMITH|4A<SMITHB|ifX<SMITHBY|null~' then "
     "raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"OutFunctionMixedNotation",
     "declare h varchar2(9); t varchar2(9) := '>'; s varchar2(20); begin "
     "s := dp_split('PP Q', h, tail => t) || h || t; "
     "if s <> '4PP>Q' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // a statement reads a variable as it stands at each place: before a call that changes it,
    // after it, and after a second call
    {"OutFunctionReadAroundCalls",
     "declare h varchar2(9) := 'old'; t varchar2(20) := '<'; s varchar2(80); begin "
     "s := h || t || dp_split('A B', h, t) || h || t || dp_split('CC D', h, t) || h || t; "
     "if s <> 'old<3A<B4CC<BD' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // the calls of a loop's condition and of an ELSIF are made each time it is worked out
    {"OutFunctionInConditions",
     "declare h varchar2(20); t varchar2(20) := ''; k number := 0; s varchar2(100); begin "
     "while dp_split('A B', h, t) = 3 and k < 3 loop k := k + 1; end loop; s := k || t; "
     "if k = 0 then s := 'no'; elsif dp_split('C D', h, t) = 2 then s := 'no'; "
     "elsif dp_split('EE F', h, t) = 4 then s := s || '|' || h || t; end if; "
     "if s <> '3BBBB|EEBBBBDF' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // the same inside a block whose handler guards each statement
    {"OutFunctionInGuardedStatements",
     "declare h varchar2(20); t varchar2(20) := ''; k number := 0; s varchar2(100); begin "
     "begin while dp_split('A B', h, t) = 3 and k < 2 loop k := k + 1; end loop; "
     "if k = 0 then null; elsif dp_split('EE F', h, t) = 4 then s := k || h || t; end if; "
     "s := s || dp_split('G H', h, t) || h || t; "
     "exception when others then s := 'handled ' || sqlerrm; end; "
     "if s <> '2EEBBBF3GBBBFH' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"OutFunctionOfBlock",
     "declare h varchar2(20); n number; function up(w varchar2, a out varchar2) return number is "
     "begin a := upper(w); return length(w); end; begin n := up('ab', h) * 10; "
     "if n || h <> '20AB' then raise_application_error(-20001, n || h); end if; end;",
     nullptr, nullptr},
    {"OutFunctionPackageMade",
     "create or replace package dp_outs is function f(a number, b out number) return number; "
     "function g(a number) return number; end dp_outs;",
     nullptr, nullptr},
    {"OutFunctionPackageBodyMade",
     "create or replace package body dp_outs is "
     "function f(a number, b out number) return number is begin b := a * 2; return a + 1; end; "
     "function g(a number) return number is x number; begin return f(a, x) * 100 + x; end; "
     "end dp_outs;",
     nullptr, nullptr},
    {"OutFunctionOfPackage",
     "declare b number; s varchar2(50); begin s := dp_outs.f(5, b) || '/' || b || '/' || "
     "dp_outs.g(3); if s <> '6/10/406' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"OutFunctionOfPackageThroughQuery", "select dp_outs.g(3) from dual", "406", nullptr},
    {"OutFunctionOfPackageInQuery", "select dp_outs.f(1, 2) from dual", nullptr,
     "ORA-06572: Function F has out arguments"},
    {"OutFunctionPackageDropped", "drop package dp_outs", nullptr, nullptr},
    // forms that differ only as an OUT PLS_INTEGER and an OUT NUMBER: the variable's type
    // chooses
    {"OutIntegerFormsMade",
     "create or replace package dp_oint is function h(r out pls_integer) return varchar2; "
     "function h(r out number) return varchar2; end dp_oint;",
     nullptr, nullptr},
    {"OutIntegerFormsBodyMade",
     "create or replace package body dp_oint is "
     "function h(r out pls_integer) return varchar2 is begin r := 1; return 'p'; end; "
     "function h(r out number) return varchar2 is begin r := 2.5; return 'n'; end; end dp_oint;",
     nullptr, nullptr},
    {"OutIntegerFormsChosen",
     "declare i pls_integer; n number; s varchar2(20); "
     "function k(r out binary_integer) return varchar2 is begin r := 3; return 'b'; end; "
     "function k(r out number) return varchar2 is begin r := 4.5; return 'm'; end; begin "
     "s := dp_oint.h(i) || i || dp_oint.h(n) || n || dp_oint.h(r => i) || i || k(n) || n || "
     "k(i) || i; if s <> 'p1n2.5p1m4.5b3' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"OutIntegerFormsDropped", "drop package dp_oint", nullptr, nullptr},
    // a procedure's forms that differ only so: both kept, the variable's type chooses; a
    // variable of the other type given for one form alone takes its value back
    {"OutIntegerProceduresMade",
     "create or replace package dp_pint is procedure h(r out pls_integer); "
     "procedure h(r out number); procedure s(r in out pls_integer); "
     "procedure t(r out number); end dp_pint;",
     nullptr, nullptr},
    {"OutIntegerProceduresBodyMade",
     "create or replace package body dp_pint is "
     "procedure h(r out pls_integer) is begin r := 1; end; "
     "procedure h(r out number) is begin r := 2.5; end; "
     "procedure s(r in out pls_integer) is begin r := nvl(r, 0) + 7; end; "
     "procedure t(r out number) is begin r := 4.5; end; end dp_pint;",
     nullptr, nullptr},
    {"OutIntegerProceduresChosen",
     "declare i pls_integer; n number; s varchar2(40); begin dp_pint.h(n); s := n; "
     "dp_pint.h(i); s := s || '/' || i; dp_pint.h(r => n); s := s || '/' || n; n := 1; "
     "dp_pint.s(n); s := s || '/' || n; dp_pint.s(r => i); s := s || '/' || i; "
     "dp_pint.t(i); s := s || '/' || i; "
     "if s <> '2.5/1/2.5/8/8/5' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"OutIntegerProcedureGuarded",
     "declare i pls_integer := 0; s varchar2(200); begin begin dp_pint.t(i); s := 'x' || i; "
     "dp_pint.s(i); s := s || i; exception when others then s := sqlerrm; end; "
     "if s <> 'x512' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // a text variable given for a numeric OUT parameter takes the number as TO_CHAR writes it;
    // for an IN OUT one its text is read as a number first (rounded for a PLS_INTEGER, as a
    // NUMBER is)
    {"OutIntegerProcedureGivenText",
     "declare a varchar2(10) := '5'; b varchar2(10) := '5.5'; c varchar2(10) := 'none'; "
     "n number := -2.5; begin dp_pint.s(a); dp_pint.s(r => b); dp_pint.t(c); dp_pint.s(n); "
     "if a || '/' || b || '/' || c || '/' || n <> '12/13/4.5/4' then "
     "raise_application_error(-20001, a || '/' || b || '/' || c || '/' || n); end if; end;",
     nullptr, nullptr},
    {"OutIntegerProceduresDropped", "drop package dp_pint", nullptr, nullptr},
    {"OutNumberGivenToTextMade",
     "create or replace procedure dp_half(r in out number, o out number) is begin "
     "o := nvl(r, 0) + 1; r := r / 2 - 1; end;",
     nullptr, nullptr},
    {"OutNumberGivenToText",
     "declare a varchar2(10) := '3'; b varchar2(10) := 'none'; d varchar2(10); "
     "s varchar2(100); begin dp_half(a, b); s := a || '/' || b; "
     "dp_half(r => a, o => d); s := s || '/' || a || '/' || d; "
     "if s <> '.5/4/-.75/1.5' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"OutNumberGivenToTextNoNumber",
     "declare a varchar2(10) := 'abc'; b varchar2(10); begin dp_half(a, b); end;", nullptr,
     "ORA-06502: PL/SQL: numeric or value error: character to number conversion error"},
    {"OutNumberGivenToShortText",
     "declare a varchar2(10) := '1000'; b varchar2(2); begin dp_half(a, b); end;", nullptr,
     "ORA-06502: PL/SQL: numeric or value error: character string buffer too small"},
    {"OutNumberGivenToTextDropped", "drop procedure dp_half", nullptr, nullptr},
    // the dictionary shows its value as its result, position 0
    {"OutFunctionArguments",
     "select nvl(argument_name, '-') || position from all_arguments "
     "where object_name = 'DP_SPLIT' order by position",
     "-0\nWHOLE1\nHEAD2\nTAIL3", nullptr},
    {"OutFunctionOfOwnTransactionModesMade",
     "create or replace function dp_own_out(x out number, y in out number) return number is "
     "pragma autonomous_transaction; begin x := 1; y := y + 1; return 2; end;",
     nullptr, nullptr},
    // OUT and IN OUT apart, a function's as a procedure's, one of its own transaction's too
    {"OutArgumentsModes",
     "select nvl(argument_name, '-') || ':' || in_out from all_arguments "
     "where object_name in ('DP_SPLIT', 'DP_OWN_OUT', 'DP_OUT_FIRST') "
     "order by object_name desc, position",
     "-:OUT\nWHOLE:IN\nHEAD:OUT\nTAIL:IN/OUT\n-:OUT\nX:OUT\nY:IN/OUT\n-:OUT\nX:OUT", nullptr},
    // the mark's words in a string of the body say nothing of the modes
    {"InOutMarkInStringMade",
     "create or replace procedure dp_marked(x in out varchar2) is begin "
     "x := '/*qoci_out_only 1 */'; end;",
     nullptr, nullptr},
    {"InOutMarkInString",
     "select argument_name || ':' || in_out from all_arguments where object_name = 'DP_MARKED'",
     "X:IN/OUT", nullptr},
    // a call of itself
    {"OutFunctionRecursiveMade",
     "create or replace function dp_digits(n number, d out number) return varchar2 is "
     "r varchar2(20); begin if n < 10 then d := 1; return to_char(n); end if; "
     "r := dp_digits(trunc(n / 10), d); d := d + 1; return r || '.' || mod(n, 10); end;",
     nullptr, nullptr},
    {"OutFunctionRecursive",
     "declare d number; s varchar2(20); begin s := dp_digits(4096, d) || '/' || d; "
     "if s <> '4.0.9.6/4' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // made with its schema's name, calling itself by its own name and by the schema's
    {"OutFunctionQualifiedRecursiveMade",
     "create or replace function scott.dp_count_down(n number, d out number) return varchar2 is "
     "r varchar2(20); begin if n < 1 then d := 0; return 'x'; end if; "
     "if mod(n, 2) = 0 then r := scott.dp_count_down(n - 1, d); "
     "else r := dp_count_down(n - 1, d); end if; d := d + 1; return r || n; end;",
     nullptr, nullptr},
    {"OutFunctionQualifiedRecursive",
     "declare d number; s varchar2(20); begin s := dp_count_down(4, d) || '/' || d; "
     "if s <> 'x1234/4' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // SIMPLE_INTEGER is PLS_INTEGER's kind: variables, IN and OUT parameters, a value
    {"OutSimpleIntegers",
     "declare n simple_integer := 5; m number; "
     "procedure p(y simple_integer, x out number) is begin x := y * 2; end; "
     "function f(x out simple_integer) return simple_integer is begin x := 7; return 8; end; "
     "begin p(n + 1, m); m := m * 100 + n; m := m * 100 + f(n) + n; "
     "if m <> 120515 then raise_application_error(-20001, m || '/' || n); end if; end;",
     nullptr, nullptr},
    // its error reaches the handler with the OUT variable as it was, the block's work kept
    {"OutFunctionFailingMade",
     "create or replace function dp_out_fail(x out number) return number is begin x := 1; "
     "raise no_data_found; end;",
     nullptr, nullptr},
    {"OutFunctionFailing",
     "declare x number := 5; n number; s varchar2(50); begin "
     "begin insert into dp_t (id, name) values (90, 'kept'); n := dp_out_fail(x); "
     "exception when no_data_found then s := 'nd' || x || nvl(to_char(n), '-'); end; "
     "select s || count(*) into s from dp_t where id = 90; delete from dp_t where id = 90; "
     "if s <> 'nd5-1' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // a procedure's OUT parameter starts as NULL too; an IN OUT one has the caller's value
    {"ProcedureOutStartsNullMade",
     "create or replace procedure dp_po(x out varchar2, y in out varchar2) is begin "
     "x := nvl(x, 'null'); y := nvl(y, 'null'); end;",
     nullptr, nullptr},
    {"ProcedureOutStartsNull",
     "declare v varchar2(20) := 'old'; w varchar2(20) := 'kept'; begin dp_po(v, w); "
     "if v || w <> 'nullkept' then raise_application_error(-20001, v || w); end if; end;",
     nullptr, nullptr},
    {"OutFunctionWrapperMade",
     "create or replace function dp_split_all(w varchar2) return varchar2 is "
     "h varchar2(20); t varchar2(20) := '-'; begin return dp_split(w, h, t) || h || t; end;",
     nullptr, nullptr},
    {"OutFunctionThroughWrapperInQuery", "select dp_split_all('JOHN SMITH') from dual",
     "10JOHN-SMITH", nullptr},
    {"OutFunctionInQuery", "select dp_split('A B', 'x', 'y') from dual", nullptr,
     "ORA-06572: Function DP_SPLIT has out arguments"},
    {"OutFunctionInBlocksQuery",
     "declare h varchar2(9); t varchar2(9); n number; begin "
     "select dp_split('A B', h, t) into n from dual; end;",
     nullptr, "ORA-06572: Function DP_SPLIT has out arguments"},
    // refused as the statement runs: what came before it ran, a handler takes the error
    {"OutFunctionInBlocksQueryHandled",
     "declare h varchar2(9); t varchar2(9); n number; s varchar2(40) := 'a'; begin "
     "s := s || 'b'; update dp_t set name = name where dp_split('A B', h, t) > 0; s := 'c'; "
     "exception when others then if sqlcode <> -6572 or s <> 'ab' or sqlerrm not like "
     "'%DP_SPLIT has out arguments' then raise_application_error(-20001, s || sqlcode); "
     "end if; end;",
     nullptr, nullptr},
    // after AND or OR a call is made only where Oracle works the operand out: not after a
    // FALSE before AND nor a TRUE before OR, but after a NULL; each time in a loop's condition
    {"OutFunctionAfterAnd",
     "declare h varchar2(20) := 'h'; t varchar2(40) := '<'; k number := 0; n number; "
     "s varchar2(200); b boolean; begin "
     "if k > 0 and dp_split('A B', h, t) = 3 then s := 'no'; else s := h || t; end if; "
     "if k = 0 and dp_split('A B', h, t) = 3 then s := s || '|' || h || t; end if; "
     "if k = 0 or dp_split('C D', h, t) = 3 then s := s || '|or' || h || t; end if; "
     "if n > 0 or (k = 0 and dp_split('CC D', h, t) = 4) then s := s || '|' || h || t; end if; "
     "if n > 0 and dp_split('E F', h, t) = 3 then s := s || 'no'; "
     "else s := s || '|null' || h; end if; "
     "while k < 2 and dp_split('G H', h, t) = 3 loop k := k + 1; end loop; "
     "s := s || '|' || k || t; "
     "if k = 0 then null; elsif k = 2 or dp_split('I J', h, t) = 3 then "
     "s := s || '|elsif' || t; end if; "
     "loop k := k + 1; exit when k > 3 or dp_split('K L', h, t) = 3; end loop; "
     "loop exit when k = 3 or dp_split('M N', h, t) = 3; end loop; s := s || '|' || k || t; "
     "b := k > 5 and dp_split('P Q', h, t) = 3; s := s || case when not b then '|f' end || t; "
     "b := k > 0 and dp_split('P Q', h, t) = 3; s := s || case when b then '|t' end || h; "
     "if s <> 'h<|A<B|orA<B|CC<BD|nullE|2<BDFHH|elsif<BDFHH|3<BDFHHL|f<BDFHHL|tP' then "
     "raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // the same where a handler guards each statement; a FOR loop's bounds, a CASE's selector
    {"OutFunctionAfterAndGuarded",
     "declare h varchar2(20) := 'h'; t varchar2(40) := '<'; k number := 0; s varchar2(200); "
     "b boolean; begin begin "
     "if k > 0 and dp_split('A B', h, t) = 3 then s := 'no'; else s := h || t; end if; "
     "while k < 2 and dp_split('G H', h, t) = 3 loop k := k + 1; end loop; "
     "s := s || '|' || k || h || t; "
     "loop k := k + 1; exit when k > 3 or dp_split('K L', h, t) = 3; end loop; "
     "s := s || '|' || k || h || t; "
     "b := k > 0 and dp_split('P Q', h, t) = 3; s := s || case when b then '|t' end || h; "
     "for i in 1 .. dp_split('R S', h, t) loop k := k + 1; end loop; "
     "s := s || '|' || k || h || t; "
     "case dp_split('U V', h, t) when 3 then s := s || '|c' || h; end case; "
     "exception when others then s := 'handled ' || sqlerrm; end; "
     "if s <> 'h<|2G<HH|3K<HHL|tP|6R<HHLQS|cU' then raise_application_error(-20001, s); "
     "end if; end;",
     nullptr, nullptr},
    // calls Oracle always makes: after BETWEEN's AND, beside a CASE, in a CASE's selector or
    // first condition, in the first argument of COALESCE and NVL2, in DECODE's expression
    {"OutFunctionAlwaysCalled",
     "declare h varchar2(9); t varchar2(30) := '<'; k number := 2; s varchar2(200); begin "
     "if k between 1 and dp_split('A B', h, t) then s := 'in' || h || t; end if; "
     "s := s || '|' || case when k > 0 and k < 5 then 'p' else 'n' end || dp_split('CC D', h, t) "
     "|| h || t; "
     "s := s || '|' || case dp_split('E F', h, t) when 3 then 'three' end || h; "
     "s := s || '|' || case when dp_split('GG H', h, t) = 4 then h when k > 0 then 'no' end; "
     "s := s || '|' || coalesce(dp_split('I J', h, t), 0) || nvl2(dp_split('K L', h, t), 'set', "
     "'none') || decode(dp_split('MMM N', h, t), 5, h, 'no') || t; "
     "if s <> 'inA<B|p4CC<BD|threeE|GG|3setMMM<BDFHJLN' then "
     "raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // a FOR loop's bounds and a CASE statement's selector or first condition: worked out once;
    // a later WHEN's condition only where the WHENs before it took no branch
    {"OutFunctionInLoopBoundsAndCaseStatements",
     "declare h varchar2(9); t varchar2(30) := '<'; n number := 0; s varchar2(200); begin "
     "for i in reverse 1 .. dp_split('A B', h, t) loop n := n * 10 + i; end loop; "
     "s := n || h || t; "
     "case dp_split('EE F', h, t) when 4 then s := s || '|four' || h; else s := s || '|other'; "
     "end case; "
     "case when dp_split('G H', h, t) = 3 then s := s || '|' || h || t; end case; "
     "case when n = 0 then s := s || '|no'; when dp_split('I J', h, t) = 3 then "
     "s := s || '|' || h || t; else s := s || '|else'; end case; "
     "case when n > 0 then s := s || '|first'; when dp_split('K L', h, t) = 3 then "
     "s := s || '|no'; end case; s := s || t; "
     "if s <> '321A<B|fourEE|G<BFH|I<BFHJ|first<BFHJ' then "
     "raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // a loop's bounds are worked out once, the lower first: it reads the variable before the
    // upper bound's call changes it, and its own call is made first
    {"OutFunctionBoundsMade",
     "create or replace function dp_tick(x in out number, step number) return number is "
     "begin x := x * 10 + step; return x; end;",
     nullptr, nullptr},
    {"OutFunctionReverseBoundsInOrder",
     "declare k number := 0; n number := 0; s varchar2(50); begin "
     "for i in reverse k .. dp_tick(k, 3) loop n := n + 1; end loop; s := n || '/' || k; "
     "k := 0; n := 0; for i in reverse dp_tick(k, 1) .. dp_tick(k, 2) loop n := n + 1; "
     "end loop; s := s || '|' || n || '/' || k; "
     "if s <> '4/3|12/12' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // where Oracle may leave a call out (a later argument of COALESCE or NVL2, a CASE's later
    // condition, result or ELSE) it is made only where reached; the statement reads the OUT
    // variables as the call left them, or as they were where it was not made
    {"OutFunctionMayBeLeftOut",
     "declare h varchar2(9) := 'h'; t varchar2(9) := '<'; n number; s varchar2(60); begin "
     "n := coalesce(1, dp_split('A B', h, t)); s := n || h || t; "
     "n := coalesce(null, dp_split('A B', h, t)); s := s || '|' || n || h || t; "
     "if s <> '1h<|3A<B' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"OutFunctionInLaterBranch",
     "declare h varchar2(9) := 'h'; t varchar2(30) := '<'; n number := 1; s varchar2(90); "
     "begin "
     "s := case when n > 0 then 'p' when dp_split('A B', h, t) = 3 then 'q' end || h || t; "
     "n := 0; s := s || '|' || case when n > 0 then 'p' when dp_split('A B', h, t) = 3 then "
     "'q' || h end || t; n := 2; "
     "s := s || '|' || nvl2(n, 'set' || dp_split('C D', h, t), 'none' || dp_split('E F', h, t)) "
     "|| h || t; "
     "s := s || '|' || case n when 1 then 'one' when 2 then 'two' || dp_split('GG H', h, t) "
     "else 'else' || dp_split('I J', h, t) end || h || t; "
     "s := s || '|' || coalesce(h, to_char(dp_split('K L', h, t))) || h || t; "
     "if s <> 'ph<|qA<B|set3C<BD|two4GG<BDH|GGGG<BDH' then "
     "raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // in conditions, loops' each time, and where handlers guard each statement
    {"OutFunctionInLaterBranchOfConditions",
     "declare h varchar2(9) := 'h'; t varchar2(30) := '<'; n number := 0; s varchar2(90); "
     "begin if coalesce(null, dp_split('A B', h, t)) = 3 then s := h || t; end if; "
     "while n < 2 and coalesce(n, dp_split('C D', h, t)) >= 0 loop n := n + 1; end loop; "
     "s := s || n || h || t; n := 0; "
     "begin s := s || '|' || case when n > 0 then 'p' else 'e' || dp_split('E F', h, t) end "
     "|| h || t; exception when others then s := sqlerrm; end; "
     "if s <> 'A<B2A<B|e3E<BF' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // DECODE's later searches, results and default: NULL matches NULL; a search or argument
    // before the call that calls such a function itself is read as that call gave it
    {"OutFunctionInDecodesLaterArguments",
     "declare h varchar2(9) := 'h'; t varchar2(30) := '<'; n number; s varchar2(90); begin "
     "n := decode(1, 2, dp_split('A B', h, t), 0); s := n || h || t; "
     "n := decode(2, 2, dp_split('A B', h, t), 0); s := s || '|' || n || h || t; "
     "n := decode(null, 1, 10, dp_split('CC D', h, t), 20, null, dp_split('E F', h, t) * 10, "
     "dp_split('G H', h, t)); s := s || '|' || n || h || t; "
     "n := decode(5, 1, 10, dp_split('I J', h, t), 20, 30); s := s || '|' || n || h || t; "
     "n := coalesce(dp_split('K L', h, t), dp_split('M N', h, t)); s := s || '|' || n || h || t; "
     "if s <> '0h<|3A<B|30E<BDF|30I<BDFJ|3K<BDFJL' then raise_application_error(-20001, s); "
     "end if; end;",
     nullptr, nullptr},
    // what decides whether a later call is made is worked out once, as Oracle does: where
    // that would mean working a call of another function (or a value that moves) out twice,
    // the call is refused; the counter shows the earlier call ran once
    {"OutFunctionAfterCountedCallsMade",
     "create or replace package dp_calls is n number := 0; "
     "function bump(x number) return number; end dp_calls;",
     nullptr, nullptr},
    {"OutFunctionAfterCountedCallsBodyMade",
     "create or replace package body dp_calls is function bump(x number) return number is "
     "begin n := n + 1; return x; end; end dp_calls;",
     nullptr, nullptr},
    {"OutFunctionAfterCountedCallsBareMade",
     "create or replace function dp_bumped return number is begin "
     "dp_calls.n := dp_calls.n + 1; return null; end;",
     nullptr, nullptr},
    {"OutFunctionAfterCountedCallInWhen",
     "declare h varchar2(9) := 'h'; t varchar2(30) := '<'; s varchar2(90); begin "
     "dp_calls.n := 0; s := case when dp_calls.bump(0) > 0 then 'p' "
     "when dp_split('A B', h, t) = 3 then 'q' end; "
     "if dp_calls.n <> 1 then raise_application_error(-20001, 'calls ' || dp_calls.n); end if; "
     "end;",
     nullptr, "ORA-03001: unimplemented feature: a function with OUT parameters called after a "
     "condition or value that calls"},
    {"OutFunctionAfterCountedCallInCoalesce",
     "declare h varchar2(9) := 'h'; t varchar2(30) := '<'; n number; begin "
     "dp_calls.n := 0; n := coalesce(dp_bumped, dp_split('A B', h, t)); "
     "if dp_calls.n <> 1 then raise_application_error(-20001, 'calls ' || dp_calls.n); end if; "
     "end;",
     nullptr, "ORA-03001: unimplemented feature: a function with OUT parameters called after a "
     "condition or value that calls"},
    {"OutFunctionAfterCountedCallInDecode",
     "declare h varchar2(9) := 'h'; t varchar2(30) := '<'; n number; begin "
     "dp_calls.n := 0; n := decode(dp_calls.bump(2), 2, dp_split('A B', h, t), 0); "
     "if dp_calls.n <> 1 then raise_application_error(-20001, 'calls ' || dp_calls.n); end if; "
     "end;",
     nullptr, "ORA-03001: unimplemented feature: a function with OUT parameters called after a "
     "condition or value that calls"},
    // a value that moves (the clock, a random number) would let the gate and the statement
    // take different branches
    {"OutFunctionAfterMovingValue",
     "declare h varchar2(9) := 'h'; t varchar2(30) := '<'; n number; begin "
     "n := case when dbms_random.value < 0.5 then 1 else dp_split('A B', h, t) end; end;",
     nullptr, "ORA-03001: unimplemented feature: a function with OUT parameters called after a "
     "condition or value that calls"},
    // a simple CASE's and DECODE's gate compares a text with a number as Oracle does: the
    // text as a number, ORA-06502 where it is none
    {"OutFunctionAfterTextAgainstNumber",
     "declare x varchar2(9) := ' 2'; k number := 2; h varchar2(9) := 'h'; "
     "t varchar2(30) := '<'; s varchar2(90); begin "
     "s := case k when 1 then 'one' when x then 'two' || dp_split('A B', h, t) end || h || t; "
     "s := s || '|' || decode(x, 2, dp_split('C D', h, t), 0) || h || t; "
     "x := 'z'; begin s := s || case k when 1 then 'one' when x then 'e' || dp_split('E F', h, t) "
     "end; exception when value_error then s := s || '|' || sqlcode || h || t; end; "
     "if s <> 'two3A<B|3C<BD|-6502C<BD' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // the call standing alone right after THEN or ELSE, or as an argument of COALESCE, NVL2 or
    // DECODE: a value, made only where Oracle reaches it
    {"OutFunctionRightAfterThenOrElse",
     "declare h varchar2(9) := 'h'; t varchar2(30) := '<'; n number := 1; x number; "
     "s varchar2(200); begin "
     "x := case when n = 1 then dp_split('A B', h, t) else 0 end; s := x || h || t; "
     "x := case when n = 2 then 0 else dp_split('CC D', h, t) end; s := s || '|' || x || h || t; "
     "x := case when n = 1 then 0 else dp_split('E F', h, t) end; s := s || '|' || x || h || t; "
     "x := case n when 1 then dp_split('GG H', h, t) end; s := s || '|' || x || h || t; "
     "x := coalesce(null, dp_split('I J', h, t)); s := s || '|' || x || h || t; "
     "x := nvl2(n, dp_split('K L', h, t), dp_split('M N', h, t)); s := s || '|' || x || h || t; "
     "x := decode(n, 2, 0, dp_split('O P', h, t)); s := s || '|' || x || h || t; "
     "x := decode(n, 1, 0, dp_split('Q R', h, t)); s := s || '|' || x || h || t; "
     "if s <> '3A<B|4CC<BD|0CC<BD|4GG<BDH|3I<BDHJ|3K<BDHJL|3O<BDHJLP|0O<BDHJLP' then "
     "raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // an initial value: made as the block starts, in order, before the declarations after it
    // (which read what it left); its error goes to the enclosing block, not to the handlers
    // of its own; a CONSTANT's, a labelled block's, a stored function's too
    {"OutFunctionInDeclaration",
     "<<blk>> declare h varchar2(9); t varchar2(9) := '<'; n number := dp_split('A B', h, t); "
     "m number := n * 2; k number := 2; c constant number := dp_tick(k, 7); "
     "d number default c + k; s varchar2(60); begin "
     "s := n || h || t || m || '/' || c || '/' || blk.d; "
     "begin declare x number; f number := dp_out_fail(x); begin s := 'body'; "
     "exception when no_data_found then s := 'inner'; end; "
     "exception when no_data_found then s := s || '|outer'; end; "
     "if s <> '3A<B6/27/54|outer' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"OutFunctionInFunctionsDeclarationMade",
     "create or replace function dp_decl(w varchar2) return varchar2 is h varchar2(9); "
     "t varchar2(9) := '<'; n number := dp_split(w, h, t); begin return n || h || t; end;",
     nullptr, nullptr},
    {"OutFunctionInFunctionsDeclaration", "select dp_decl('AB C') from dual", "4AB<C", nullptr},
    // a cursor's arguments are worked out once, as the loop opens it, where handlers guard
    // each statement too
    {"OutFunctionInCursorLoopHead",
     "declare h varchar2(9); t varchar2(9) := '<'; s varchar2(60); "
     "cursor c(k number) is select k * 10 v from dual; begin "
     "for r in c(dp_split('A B', h, t)) loop s := r.v || h || t; end loop; "
     "begin for r in c(dp_split('C D', h, t)) loop s := s || '|' || r.v || h || t; end loop; "
     "exception when others then s := sqlerrm; end; "
     "if s <> '30A<B|30C<BD' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // a function's value that is a condition: its call is made only where Oracle makes it
    {"OutFunctionReturnAfterAndMade",
     "create or replace function dp_and_ret(k number, x in out number) return boolean is begin "
     "return k > 0 and dp_tick(x, 5) > 0; end;",
     nullptr, nullptr},
    {"OutFunctionReturnAfterAnd",
     "declare x number := 1; s varchar2(40); begin "
     "if dp_and_ret(0, x) then s := 'no'; else s := x; end if; "
     "if dp_and_ret(1, x) then s := s || '|' || x; end if; "
     "if s <> '1|15' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // such a condition given to a package's variable, from a block and inside the package
    {"OutFunctionAfterAndPackageMade", "create or replace package dp_flags is b boolean; end;",
     nullptr, nullptr},
    {"OutFunctionAfterAndGateMade",
     "create or replace package dp_gate is function opened(k number) return varchar2; end;",
     nullptr, nullptr},
    {"OutFunctionAfterAndGateBodyMade",
     "create or replace package body dp_gate is b boolean; "
     "function opened(k number) return varchar2 is h varchar2(9); t varchar2(9) := '<'; begin "
     "b := k > 0 and dp_split('A B', h, t) = 3; "
     "return case when b then 'y' else 'n' end || h || t; end; end;",
     nullptr, nullptr},
    {"OutFunctionAfterAndIntoPackageVariables",
     "declare h varchar2(9); t varchar2(9) := '<'; k number := 0; s varchar2(40); begin "
     "dp_flags.b := k > 0 and dp_split('A B', h, t) = 3; "
     "s := case when dp_flags.b then 't' when not dp_flags.b then 'f' else 'n' end || h || t; "
     "k := 1; dp_flags.b := k > 0 and dp_split('A B', h, t) = 3; "
     "s := s || case when dp_flags.b then 't' end || h || t || '|' || dp_gate.opened(0) || "
     "dp_gate.opened(1); "
     "if s <> 'f<tA<B|n<yA<B' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // in a declared cursor's query or a loop's: ORA-06572 as the cursor opens, for handlers
    {"OutFunctionInCursorQueryHandled",
     "declare s varchar2(60) := 'a'; h varchar2(9); t varchar2(9); "
     "cursor c is select dp_split('A B', 'x', 'y') v from dual; begin "
     "s := s || 'b'; begin open c; s := 'no'; exception when others then s := s || sqlcode; end; "
     "begin for r in c loop s := 'no'; end loop; exception when others then s := s || sqlcode; end; "
     "begin for r in (select dp_split('A B', h, t) v from dual) loop s := 'no'; end loop; "
     "exception when others then s := s || sqlcode; end; "
     "if s <> 'ab-6572-6572-6572' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // a cursor's name declared again in a sibling or an inner block names a cursor of its own
    {"OutFunctionCursorNameDeclaredAgain",
     "declare s varchar2(60) := 'a'; begin "
     "declare cursor c is select dp_split('A B', 'x', 'y') v from dual; begin s := s || 'b'; end; "
     "declare cursor c is select 1 v from dual; r number; begin "
     "open c; fetch c into r; close c; s := s || r; end; "
     "declare cursor c is select dp_split('A B', 'x', 'y') v from dual; begin "
     "declare cursor c is select 2 v from dual; r number; begin "
     "open c; fetch c into r; close c; s := s || r; for q in c loop s := s || q.v; end loop; end; "
     "begin open c; s := 'no'; exception when others then s := s || sqlcode; end; end; "
     "if s <> 'ab122-6572' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // … and in a routine declared after it: the block's own cursor still refused past the routine
    {"OutFunctionCursorNameDeclaredInRoutine",
     "declare s varchar2(60) := 'a'; "
     "cursor c is select dp_split('A B', 'x', 'y') v from dual; "
     "function p return number is cursor c is select 3 v from dual; r number; begin "
     "open c; fetch c into r; close c; return r; end; "
     "begin s := s || p; begin open c; s := 'no'; exception when others then s := s || sqlcode; "
     "end; if s <> 'a3-6572' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // a CASE statement's WHENs where handlers guard each statement: a later one's call only
    // where the WHENs before it took no branch, CASE_NOT_FOUND after the last
    {"OutFunctionInGuardedCaseWhen",
     "declare h varchar2(9) := 'h'; t varchar2(30) := '<'; n number := 0; s varchar2(60); "
     "begin begin "
     "case when dp_split('A B', h, t) = 3 then s := h || t; end case; "
     "case when n > 0 then s := 'no'; when dp_split('C D', h, t) = 3 then "
     "s := s || '|' || h || t; end case; "
     "case when n = 0 then s := s || '|first'; when dp_split('E F', h, t) = 3 then s := 'no'; "
     "end case; "
     "case when n > 0 then s := 'no'; when dp_split('GG H', h, t) = 3 then s := 'no'; end case; "
     "s := 'no'; exception when case_not_found then s := s || '|cnf' || h || t; end; "
     "if s <> 'A<B|C<BD|first|cnfGG<BDH' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"OutFunctionInNotNullDeclaration",
     "declare h varchar2(9); t varchar2(9); n number not null := dp_split('A B', h, t); begin "
     "null; end;",
     nullptr, "ORA-03001: unimplemented feature: a function with OUT parameters called in the "
     "initial value of a NOT NULL variable"},
    // a CONSTANT whose value calls such a function stays one, as a CONSTANT given a literal
    {"ConstantAssigned",
     "declare c constant number := 1; begin c := 2; end;", nullptr,
     "PLS-00363: expression 'C' cannot be used as an assignment target"},
    {"OutFunctionInConstantDeclarationAssigned",
     "declare h varchar2(9); t varchar2(9) := '<'; c constant number := dp_split('A B', h, t); "
     "begin c := 5; end;",
     nullptr, "PLS-00363: expression 'C' cannot be used as an assignment target"},
    {"OutFunctionAfterEmptyOperand",
     "declare h varchar2(9); t varchar2(9); k number := 1; begin "
     "if k > 0 and and dp_split('A B', h, t) = 3 then null; end if; end;",
     nullptr, "PLS-00103"},
    {"OutFunctionGivenLiteral",
     "declare t varchar2(9); n number; begin n := dp_split('A B', 5, t); end;", nullptr,
     "PLS-00363: expression '5' cannot be used as an assignment target"},
};

// A function with OUT parameters called by the client's block, a placeholder for one of them.
inline const BlockCase kOutFunctionBlockCases[] = {
    {"OutFunctionGivenPlaceholder",
     "declare t varchar2(9) := '<'; begin :r := dp_split('A B', :r, t) || :r || t; end;",
     "3A<B"},
};

// Run in one session after kPackageCases, in this order: the package's state goes from one
// statement to the next.
inline const BlockCase kPackageBlockCases[] = {
    {"PackageFirstValuesAndInitialisation",
     "begin :r := dp_counter.total || ' ' || dp_counter.step || ' ' || dp_counter.label; end;",
     "101 10 start"},
    {"PackageProcedureChangesState",
     "begin dp_counter.add(5); :r := dp_counter.total || ' ' || dp_counter.label || ' ' || "
     "dp_counter.calls_made; end;",
     "151 added 1 1"},
    {"PackageVariableAssignedInBlock",
     "begin dp_counter.total := 7; dp_counter.add(1); :r := 'set'; end;", "set"},
    {"PackageStateReadLater", "begin :r := dp_counter.total || ' ' || dp_counter.calls_made; end;",
     "17 2"},
    {"PackageExceptionCaughtByName",
     "begin dp_counter.add(2000); :r := 'no'; exception when dp_counter.e_limit then "
     ":r := 'limit ' || sqlcode || ' ' || dp_counter.total; end;",
     "limit 1 17"},
    // A handled error undoes none of the package's state: the handler and what follows see it.
    {"PackageStateKeptThroughHandledError",
     "begin begin dp_counter.add(1); dp_counter.label := 'kept'; raise no_data_found; "
     "exception when no_data_found then :r := dp_counter.total || ' ' || dp_counter.label; end; "
     ":r := :r || ' ' || dp_counter.calls_made; end;",
     "27 kept 3"},
};

// A package's exception that nothing handles.
inline const DialectCase kPackageErrorCases[] = {
    {"PackageExceptionUnhandled", "begin dp_counter.add(2000); end;", nullptr,
     "ORA-06510: PL/SQL: unhandled user-defined exception"},
};

// A routine whose second row breaks the key: the first stays when a caller handles the error.
inline const DialectCase kStatementUnitCases[] = {
    {"ProcedureOfTwoRows",
     "create or replace procedure dp_two_rows(k number) is begin "
     "insert into dp_t (id, name) values (k, 'a'); insert into dp_t (id, name) values (k, 'b'); "
     "end;",
     nullptr, nullptr},
};

// A handled error undoes only the statement that failed: what the block did before stays, in
// the block itself, through an inner block without handlers and in a procedure it called.
inline const BlockCase kStatementAtomicityCases[] = {
    {"HandledDuplicateKeepsEarlierRows",
     "begin insert into dp_t (id, name) values (1, 'a'); insert into dp_t (id, name) values (2, 'b'); "
     "insert into dp_t (id, name) values (1, 'c'); :r := 'no'; exception when dup_val_on_index then "
     "select count(*) || ':' || listagg(name, ',') within group (order by id) into :r from dp_t; "
     "delete from dp_t; end;",
     "2:a,b"},
    {"FailureInInnerBlockWithoutHandler",
     "begin insert into dp_t (id, name) values (1, 'a'); begin "
     "insert into dp_t (id, name) values (2, 'b'); insert into dp_t (id, name) values (2, 'c'); "
     ":r := 'no'; end; exception when dup_val_on_index then "
     "select count(*) || ':' || listagg(name, ',') within group (order by id) into :r from dp_t; "
     "delete from dp_t; end;",
     "2:a,b"},
    {"NoDataFoundAfterUpdate",
     "declare n number; begin update dl_emp set sal = sal + 1 where empno = 7839; "
     "select empno into n from dl_emp where empno = 1; :r := 'no'; exception when no_data_found then "
     "select count(*) into :r from dl_emp where sal = 5001; "
     "update dl_emp set sal = sal - 1 where empno = 7839; end;",
     "1"},
    {"InnerHandlerThenOnward",
     "declare s varchar2(20) := ''; begin insert into dp_t (id, name) values (1, 'a'); "
     "for i in 1 .. 2 loop begin insert into dp_t (id, name) values (2, 'b'); "
     "exception when dup_val_on_index then s := s || 'dup' || sqlcode || ' '; end; end loop; "
     "insert into dp_t (id, name) values (3, 'c'); select s || count(*) into :r from dp_t; "
     "delete from dp_t; end;",
     "dup-1 3"},
    {"UserExceptionRaisedAfterInsert",
     "declare e exception; begin insert into dp_t (id, name) values (4, 'u'); "
     "if sql%rowcount = 1 then raise e; end if; :r := 'no'; exception when e then "
     "select count(*) || sqlcode into :r from dp_t; delete from dp_t; end;",
     "11"},
    {"ErrorPassedOnToOuterHandler",
     "begin begin insert into dp_t (id, name) values (5, 'o'); update dp_t set id = 1 / 0; "
     "exception when no_data_found then :r := 'not this'; end; exception when zero_divide then "
     "select count(*) || ' ' || sqlerrm into :r from dp_t; delete from dp_t; end;",
     "1 ORA-01476: divisor is equal to zero"},
    {"CaseInConditionOfHandledBlock",
     "declare n number := 0; begin insert into dp_t (id, name) values (1, 'a'); "
     "if (case when n = 0 then n end) = 0 then insert into dp_t (id, name) values (2, 'b'); "
     "end if; insert into dp_t (id, name) values (2, 'c'); exception when dup_val_on_index then "
     "select count(*) into :r from dp_t; delete from dp_t; end;",
     "2"},
    {"ProcedureLeftByErrorKeepsItsRows",
     "begin dp_two_rows(6); :r := 'no'; exception when dup_val_on_index then "
     "select count(*) || ':' || listagg(name, ',') within group (order by id) into :r from dp_t; "
     "delete from dp_t; end;",
     "1:a"},
};

// An error that nothing handles undoes the whole block, as before.
inline const DialectCase kStatementAtomicityErrorCases[] = {
    {"UnhandledUndoesBlock",
     "begin insert into dp_t (id, name) values (8, 'x'); insert into dp_t (id, name) values (8, 'y'); "
     "end;",
     nullptr, "ORA-00001"},
    {"UnhandledLeftNothing", "select count(*) from dp_t", "0", nullptr},
    {"DynamicBlockInVariable",
     "declare q varchar2(50) := 'begin null; end;'; begin execute immediate q; end;", nullptr,
     nullptr},
    {"DynamicNullStatement", "declare q varchar2(50); begin execute immediate q; end;", nullptr,
     "ORA-06535: statement string in EXECUTE IMMEDIATE is NULL or 0 length"},
    // Texts cut short in these forms.
    {"DynamicUsingCut", "declare q varchar2(50); begin execute immediate q using", nullptr,
     "ORA-"},
    {"DynamicReturningCut", "declare q varchar2(50); n number; begin execute immediate q returning into",
     nullptr, "ORA-"},
    {"OpenForVariableCut", "declare c sys_refcursor; q varchar2(50); begin open c for q using",
     nullptr, "ORA-"},
    {"NestedTableDeleteCut", "declare type t is table of number; a t := t(1); begin a.delete(1,",
     nullptr, "ORA-"},
    {"HandledBlockCut",
     "begin insert into dp_t (id, name) values (1, 'a'); exception when dup_val_on_index", nullptr,
     "ORA-"},
};

// Nested tables made sparse by DELETE, refilled by BULK COLLECT and walked by FORALL INDICES OF;
// dynamic statements held in variables.
inline const BlockCase kCollectionGapCases[] = {
    {"NestedTableDeleteLeavesGaps",
     "declare type t is table of number; a t := t(10, 20, 30, 40, 50); k pls_integer; "
     "s varchar2(50); begin a.delete(2); a.delete(4, 5); s := a.count || ':'; k := a.first; "
     "while k is not null loop s := s || a(k) || ','; k := a.next(k); end loop; "
     "if not a.exists(2) and a.exists(3) then s := s || 'E'; end if; "
     "begin s := s || a(2); exception when no_data_found then s := s || 'N'; end; "
     ":r := s || a.last || a.prior(3) || a.next(1); end;",
     "2:10,30,EN313"},
    {"BulkCollectRefillsFromOne",
     "declare type t is table of number; a t := t(1, 2, 3, 4); begin a.delete(2); a.delete(4); "
     "select empno bulk collect into a from dl_emp where deptno = 10 order by empno; "
     ":r := a.count || a.first || a.last || case when a.exists(2) then 'Y' end || a(2); end;",
     "212Y7839"},
    {"ForallIndicesOfSkipsDeleted",
     "declare type t is table of number; ids t := t(11, 12, 13, 14); "
     "type h is table of number index by pls_integer; x h; begin ids.delete(2); "
     "forall i in indices of ids insert into dp_t (id, name) values (ids(i), 'g'); "
     "x(-3) := 21; x(7) := 22; x(9) := 23; x.delete(7); "
     "forall i in indices of x insert into dp_t (id, name) values (x(i), 'h'); "
     "select listagg(id, ',') within group (order by id) into :r from dp_t; delete from dp_t; end;",
     "11,13,14,21,23"},
    {"ExecuteImmediateOfVariable",
     "declare q varchar2(200); n number; w varchar2(10); begin "
     "q := 'select count(*) from dl_emp where deptno = :d'; execute immediate q into n using 20; "
     "q := 'select ename from dl_emp ' || 'where empno = :e'; execute immediate q into w using 7788; "
     ":r := n || ' ' || w; end;",
     "4 SCOTT"},
    {"ExecuteImmediateReturningInto",
     "declare q varchar2(200) := 'update dl_emp set sal = sal where empno = :1 returning ename into :2'; "
     "n varchar2(10); begin execute immediate q using 7839 returning into n; :r := n; end;",
     "KING"},
    {"OpenForDynamicText",
     "declare c sys_refcursor; q varchar2(100); v varchar2(10); begin "
     "q := 'select ename from dl_emp where deptno = :d ' || 'order by ename'; "
     "open c for q using 10; fetch c into v; :r := v; fetch c into v; :r := :r || ' ' || v; "
     "close c; end;",
     "CLARK KING"},
};

// A package's cursor, open from one call to the next: refused by name. Its RECORD types are
// made, and used by its body and by other units.
inline const DialectCase kPackageCursorCases[] = {
    {"PackageSpecWithCursor",
     "create or replace package dp_cur is\n"
     "  cursor c_emp is select ename from dl_emp where deptno = 10 order by ename;\n"
     "  function first_name return varchar2;\n"
     "end dp_cur;",
     nullptr, "ORA-03001: unimplemented feature: cursors declared in a package"},
    {"PackageSpecWithType",
     "create or replace package dp_cur is\n"
     "  type name_rec is record (name varchar2(10));\n"
     "  function first_name return name_rec;\n"
     "end dp_cur;",
     nullptr, nullptr},
    {"PackageBodyWithType",
     "create or replace package body dp_cur is\n"
     "  function first_name return name_rec is r name_rec;\n"
     "  begin select ename into r.name from dl_emp where empno = 7839; return r; end;\n"
     "end dp_cur;",
     nullptr, nullptr},
    {"PackageBodyWithOwnType",
     "create or replace package body dp_cur is\n"
     "  type pair is record (a number, b varchar2(5));\n"
     "  function first_name return name_rec is r name_rec; p pair;\n"
     "  begin p.a := 7839; select ename into r.name from dl_emp where empno = p.a; return r;\n"
     "  end;\n"
     "end dp_cur;",
     nullptr, nullptr},
    {"PackageRecordUserMade",
     "create or replace function dp_rec_user return varchar2 is r dp_cur.name_rec; "
     "s dp_cur.name_rec; begin r := dp_cur.first_name; s.name := lower(r.name); "
     "return r.name || '/' || s.name || '/' || nvl(length(r.name || s.name), 0); end;",
     nullptr, nullptr},
    {"PackageRecordUsed", "select dp_rec_user from dual", "KING/king/8", nullptr},
    {"PackageSpecWithTypeMadeAgain",
     "create or replace package dp_cur is\n"
     "  type name_rec is record (name varchar2(10));\n"
     "  function first_name return name_rec;\n"
     "end dp_cur;",
     nullptr, nullptr},
    {"PackageRecordUsedAgain", "select dp_rec_user from dual", "KING/king/8", nullptr},
    // A package's record variable field by field, from another unit and from its own body.
    {"PackageRecordVariableMade",
     "create or replace package dp_recv is type r is record (name varchar2(10), n number); "
     "v r; procedure twice; end dp_recv;",
     nullptr, nullptr},
    {"PackageRecordVariableBodyMade",
     "create or replace package body dp_recv is procedure twice is begin "
     "v.n := v.n * 2; v.name := v.name || v.name; end; end dp_recv;",
     nullptr, nullptr},
    {"PackageRecordReaderMade",
     "create or replace function dp_recv_read return varchar2 is begin "
     "return dp_recv.v.name || '/' || dp_recv.v.n; end;",
     nullptr, nullptr},
    {"PackageRecordFieldsAssigned",
     "begin dp_recv.v.name := 'ab'; dp_recv.v.n := 2; dp_recv.v.n := dp_recv.v.n + 1; "
     "dp_recv.twice; end;",
     nullptr, nullptr},
    {"PackageRecordFieldsRead", "select dp_recv_read from dual", "abab/6", nullptr},
    {"PackageRecordReaderDropped", "drop function dp_recv_read", nullptr, nullptr},
    {"PackageRecordVariableDropped", "drop package dp_recv", nullptr, nullptr},
    // A record of a package's record variable (a record type the package declared before) set
    // and read field by field, from another unit and in the package's own body.
    {"PackageNestedRecordMade",
     "create or replace package dp_recn is type part is record (a number, b varchar2(10)); "
     "type whole is record (i part, n number); v whole; procedure bump; end dp_recn;",
     nullptr, nullptr},
    {"PackageNestedRecordBodyMade",
     "create or replace package body dp_recn is procedure bump is begin "
     "v.i.a := nvl(v.i.a, 0) + 1; v.n := v.i.a * 10; end; end dp_recn;",
     nullptr, nullptr},
    {"PackageNestedRecordFieldsSet",
     "begin dp_recn.v.i.b := 'x'; dp_recn.bump; dp_recn.v.i.a := dp_recn.v.i.a + 5; dp_recn.bump; "
     "if dp_recn.v.i.a || dp_recn.v.i.b || dp_recn.v.n <> '7x70' then "
     "raise_application_error(-20001, dp_recn.v.i.a || dp_recn.v.i.b || dp_recn.v.n); end if; end;",
     nullptr, nullptr},
    {"PackageNestedRecordDropped", "drop package dp_recn", nullptr, nullptr},
    {"PackageRecordWithFirstValue",
     "create or replace package dp_cur is\n"
     "  type name_rec is record (name varchar2(10) := 'x');\n"
     "end dp_cur;",
     nullptr, "ORA-03001: unimplemented feature: types declared in a package"},
    {"PackageRecordUserDropped", "drop function dp_rec_user", nullptr, nullptr},
    {"PackageWithTypeDropped", "drop package dp_cur", nullptr, nullptr},
    {"PackageBodyWithCursorLeftOpen",
     "create or replace package body dp_counter is\n"
     "  cursor c is select ename from dl_emp;\n"
     "  procedure add(n number) is begin open c; end;\n"
     "  function calls_made return number is begin return 0; end;\n"
     "end dp_counter;",
     nullptr, "ORA-03001: unimplemented feature: a package's cursor open from one call to the next"},
    {"PackageBodyWithCursorFetchedUnopened",
     "create or replace package body dp_counter is\n"
     "  cursor c is select ename from dl_emp;\n"
     "  procedure add(n number) is v varchar2(10); begin fetch c into v; end;\n"
     "  function calls_made return number is begin return 0; end;\n"
     "end dp_counter;",
     nullptr, "ORA-03001: unimplemented feature: a package's cursor open from one call to the next"},
};

// Routines the blocks below call, made before they run.
inline const DialectCase kPlsqlCorpusUnitCases[] = {
    {"ProcedureOpeningCursor",
     "create or replace procedure dp_open_emps(d number, c out sys_refcursor) is begin "
     "open c for select ename from dl_emp where deptno = d order by ename; end;",
     nullptr, nullptr},
    {"ProcedureDoubling",
     "create or replace procedure dp_double(n in out number) is begin n := n * 2; end;", nullptr,
     nullptr},
    {"ProcedureChecking",
     "create or replace procedure dp_check(n number) is begin if n < 0 then "
     "raise_application_error(-20010, 'Negative: ' || n); end if; end;",
     nullptr, nullptr},
    // A function that writes a row, then fails; and one that only fails.
    {"FunctionWritingThenFailing",
     "create or replace function dp_fail(k number) return number is begin "
     "insert into dp_t (id, name) values (k, 'f'); return 1 / (k - k); end;",
     nullptr, nullptr},
    {"FunctionFailing",
     "create or replace function dp_inverse(k number) return number is begin return 1 / k; end;",
     nullptr, nullptr},
};

// Blocks of everyday PL/SQL: explicit cursors and their attributes, records, collections and
// their errors, handlers and the scope of names, each with the result Oracle gives.
inline const BlockCase kPlsqlCorpusCases[] = {
    {"CursorParameterDefaultAndGiven",
     "declare cursor c (d number default 10) is select count(*) n from dl_emp where deptno = d; "
     "a number; b number; begin for r in c loop a := r.n; end loop; "
     "for r in c(30) loop b := r.n; end loop; :r := a || ',' || b; end;",
     "2,3"},
    {"CursorReopenedWithOtherArguments",
     "declare cursor c (j varchar2) is select count(*) from dl_emp where job = j; a number; "
     "b number; begin open c('CLERK'); fetch c into a; close c; open c('ANALYST'); fetch c into b; "
     "close c; :r := a || ',' || b; end;",
     "3,2"},
    {"CursorRowtypeFetched",
     "declare cursor c is select ename, sal from dl_emp where deptno = 10 order by sal desc; "
     "rec c%rowtype; begin open c; fetch c into rec; close c; :r := rec.ename || ' ' || rec.sal; "
     "end;",
     "KING 5000"},
    {"CursorRowtypeOfJoin",
     "declare cursor c is select e.ename, d.dname from dl_emp e join dl_dept d "
     "on d.deptno = e.deptno where e.empno = 7900; rec c%rowtype; begin open c; fetch c into rec; "
     "close c; :r := rec.ename || '@' || rec.dname; end;",
     "JAMES@SALES"},
    {"TableRowtypeCopied",
     "declare a dl_dept%rowtype; b dl_dept%rowtype; begin select * into a from dl_dept "
     "where deptno = 20; b := a; b.loc := 'X'; :r := a.loc || b.loc || b.dname; end;",
     "DALLASXRESEARCH"},
    {"AttributesAfterTheLastFetch",
     "declare cursor c is select empno from dl_emp where deptno = 10; v number; s varchar2(20); "
     "begin open c; loop fetch c into v; exit when c%notfound; end loop; s := c%rowcount; "
     "if c%notfound then s := s || 'T'; end if; if not c%found then s := s || 'F'; end if; "
     "close c; :r := s; end;",
     "2TF"},
    {"AttributesBeforeTheFirstFetch",
     "declare cursor c is select empno from dl_emp; s varchar2(20) := ''; begin open c; "
     "if c%found is null then s := 'F'; end if; if c%notfound is null then s := s || 'N'; end if; "
     ":r := s || c%rowcount; close c; end;",
     "FN0"},
    {"RowcountOfClosedCursor",
     "declare cursor c is select empno from dl_emp; v number; n number; begin open c; "
     "fetch c into v; close c; n := c%rowcount; :r := 'no'; exception when invalid_cursor then "
     ":r := 'IC' || sqlcode; end;",
     "IC-1001"},
    {"FetchAfterCloseHandled",
     "declare cursor c is select empno from dl_emp; v number; begin open c; close c; "
     "fetch c into v; :r := 'no'; exception when invalid_cursor then "
     ":r := sqlcode || ' ' || sqlerrm; end;",
     "-1001 ORA-01001: invalid cursor"},
    {"OpenTwiceHandled",
     "declare cursor c is select empno from dl_emp; begin open c; begin open c; :r := 'no'; "
     "exception when cursor_already_open then :r := sqlcode || ' ' || sqlerrm; end; close c; end;",
     "-6511 ORA-06511: PL/SQL: cursor already open"},
    {"CursorForLoopOverGroupedQuery",
     "declare s varchar2(50) := ''; begin for r in (select deptno, count(*) n from dl_emp "
     "where deptno is not null group by deptno order by deptno) loop "
     "s := s || r.deptno || '=' || r.n || ';'; end loop; :r := s; end;",
     "10=2;20=4;30=3;"},
    {"CursorForUpdateDeleteCurrentOf",
     "declare cursor c is select id from dp_t for update; begin "
     "insert into dp_t (id, name) values (1, 'a'); insert into dp_t (id, name) values (2, 'b'); "
     "insert into dp_t (id, name) values (3, 'c'); for r in c loop if r.id = 2 then "
     "delete from dp_t where current of c; end if; end loop; "
     "select listagg(id, ',') within group (order by id) into :r from dp_t; delete from dp_t; end;",
     "1,3"},
    {"RefCursorOpenedByProcedure",
     "declare c sys_refcursor; v varchar2(10); s varchar2(50) := ''; begin dp_open_emps(30, c); "
     "loop fetch c into v; exit when c%notfound; s := s || v || ' '; end loop; close c; :r := s; "
     "end;",
     "ALLEN BLAKE JAMES "},
    {"BulkCollectLimitInBatches",
     "declare cursor c is select empno from dl_emp where deptno is not null order by empno; "
     "type t is table of number; a t; s varchar2(20) := ''; begin open c; loop "
     "fetch c bulk collect into a limit 4; s := s || a.count || ','; exit when c%notfound; "
     "end loop; close c; :r := s; end;",
     "4,4,1,"},
    {"NestedTableTrimThenDelete",
     "declare type t is table of number; a t := t(1, 2, 3, 4, 5); begin a.trim(2); a.delete(1); "
     ":r := a.count || a.first || a.last || a.prior(a.last); end;",
     "2232"},
    {"ElementBeyondCount",
     "declare type t is table of number; a t := t(1, 2); x number; begin x := a(3); :r := 'no'; "
     "exception when subscript_beyond_count then :r := sqlcode; end;",
     "-6533"},
    {"ElementBelowOne",
     "declare type v is varray(3) of number; a v := v(1, 2); x number; begin x := a(0); "
     ":r := 'no'; exception when subscript_outside_limit then :r := sqlcode; end;",
     "-6532"},
    {"VarrayTrimmedBeyondCount",
     "declare type v is varray(3) of number; a v := v(1); begin a.trim(2); :r := 'no'; "
     "exception when subscript_beyond_count then :r := sqlcode; end;",
     "-6533"},
    {"ExceptionInitOfZeroDivide",
     "declare e exception; pragma exception_init(e, -1476); n number := 0; begin n := 1 / n; "
     ":r := 'no'; exception when e then :r := 'caught ' || sqlcode; end;",
     "caught -1476"},
    {"DeclarationErrorGoesToOuterBlock",
     "begin declare v varchar2(2) := 'abc'; begin :r := 'no'; exception when value_error then "
     ":r := 'inner'; end; exception when value_error then :r := 'outer'; end;",
     "outer"},
    {"SqlcodeOutsideHandler", "begin :r := sqlcode || ' ' || sqlerrm; end;",
     "0 ORA-0000: normal, successful completion"},
    {"ImplicitCursorAttributes",
     "declare v varchar2(10); a number; begin select ename into v from dl_emp where empno = 7839; "
     "a := sql%rowcount; update dl_emp set sal = sal where empno = 1; :r := a || sql%rowcount; "
     "if sql%notfound then :r := :r || 'T'; end if; end;",
     "10T"},
    {"OuterVariableThroughLabel",
     "<<main>> declare x number := 1; begin declare x number := 2; begin :r := main.x || x; "
     "end; end;",
     "12"},
    {"LoopIndexIsItsOwn",
     "declare i number := 10; begin for i in 1 .. 3 loop null; end loop; :r := i; end;", "10"},
    {"InOutParameterDoubled",
     "declare x number := 21; begin dp_double(x); dp_double(x); :r := x; end;", "84"},
    {"PositionalThenNamedArguments",
     "begin :r := dp_fmt(5, p_prefix => 'x') || dp_fmt(p_n => 6); end;", "x5.n6."},
    {"ApplicationErrorOfProcedureHandled",
     "begin dp_check(1); dp_check(-5); :r := 'no'; exception when others then :r := sqlerrm; end;",
     "ORA-20010: Negative: -5"},
    {"ReraisedToOuterHandler",
     "declare s varchar2(20) := ''; n number := 0; begin begin n := 1 / n; "
     "exception when zero_divide then s := 'in '; raise; end; exception when others then "
     ":r := s || sqlcode; end;",
     "in -1476"},
    {"TooManyRowsThenNoDataFound",
     "declare v varchar2(10); s varchar2(30) := ''; begin begin select ename into v from dl_emp "
     "where deptno = 10; exception when too_many_rows then s := sqlcode || ' '; end; "
     "begin select ename into v from dl_emp where deptno = 99; exception when no_data_found then "
     "s := s || sqlcode; end; :r := s; end;",
     "-1422 100"},
    {"DuplicateKeyInLoopHandled",
     "declare n number := 0; begin for i in 1 .. 3 loop begin "
     "insert into dp_t (id, name) values (mod(i, 2), 'd'); exception when dup_val_on_index then "
     "n := n + 1; end; end loop; select n || ':' || count(*) into :r from dp_t; "
     "delete from dp_t; end;",
     "1:2"},
};

// Errors of such blocks that nothing handles.
inline const DialectCase kPlsqlCorpusErrorCases[] = {
    {"FetchAfterClose",
     "declare cursor c is select ename from dl_emp; v varchar2(10); begin open c; close c; "
     "fetch c into v; end;",
     nullptr, "ORA-01001: invalid cursor"},
    {"CursorForLoopOverOpenCursor",
     "declare cursor c is select ename from dl_emp; begin open c; for r in c loop null; end loop; "
     "end;",
     nullptr, "ORA-06511: PL/SQL: cursor already open"},
    {"SubscriptBeyondCount",
     "declare type t is table of number; a t := t(1); x number; begin x := a(2); end;", nullptr,
     "ORA-06533: Subscript beyond count"},
    {"DeclarationTooLong", "declare v varchar2(2) := 'abc'; begin null; end;", nullptr,
     "ORA-06502: PL/SQL: numeric or value error"},
    // A stored procedure, function or trigger of its own transaction is made and runs.
    {"AutonomousProcedure",
     "create or replace procedure dp_auto is pragma autonomous_transaction; begin null; end;",
     nullptr, nullptr},
    {"AutonomousFunction",
     "create or replace function dp_autof return number is pragma autonomous_transaction; "
     "begin commit; return 1; end;",
     nullptr, nullptr},
    {"AutonomousFunctionFromSql", "select dp_autof from dual", "1", nullptr},
    {"AutonomousPackageBodyHead",
     "create or replace package dp_autop is procedure p; end;", nullptr, nullptr},
    {"AutonomousInPackageBody",
     "create or replace package body dp_autop is procedure p is pragma autonomous_transaction; "
     "begin commit; end; end;",
     nullptr, nullptr},
    {"AutonomousTriggerTable", "create table dp_autotab (id number)", nullptr, nullptr},
    {"AutonomousTrigger",
     "create or replace trigger dp_autot before insert on dp_autotab for each row declare "
     "pragma autonomous_transaction; begin commit; end;",
     nullptr, nullptr},
    {"AutonomousTriggerFired", "insert into dp_autotab (id) values (1)", nullptr, nullptr},
    {"AutonomousTriggerDropped", "drop table dp_autotab", nullptr, nullptr},
    {"AutonomousNestedProcedure",
     "declare procedure log_it is pragma autonomous_transaction; begin commit; end; "
     "begin log_it; end;",
     nullptr, nullptr},
};

// A handled error undoes only the statement that failed when it comes from a condition, a
// CASE's selector, an assignment, a FORALL without SAVE EXCEPTIONS or a function; blocks and
// statements run by EXECUTE IMMEDIATE from a text known before the block runs.
inline const BlockCase kStatementGuardCases[] = {
    {"IfConditionFails",
     "declare n number := 0; begin insert into dp_t (id, name) values (1, 'a'); "
     "if 1 / n > 0 then :r := 'no'; end if; :r := 'no'; exception when zero_divide then "
     "select count(*) into :r from dp_t; delete from dp_t; end;",
     "1"},
    {"ElsifConditionFails",
     "declare n number := 0; begin insert into dp_t (id, name) values (1, 'a'); "
     "if n > 0 then :r := 'no'; elsif 1 / n > 0 then :r := 'no'; end if; exception when "
     "zero_divide then select count(*) into :r from dp_t; delete from dp_t; end;",
     "1"},
    {"WhileConditionFails",
     "declare n number := 2; begin while 10 / n > 0 loop "
     "insert into dp_t (id, name) values (n, 'w'); n := n - 1; end loop; :r := 'no'; "
     "exception when zero_divide then "
     "select listagg(id, ',') within group (order by id) into :r from dp_t; delete from dp_t; end;",
     "1,2"},
    {"ExitConditionFails",
     "declare n number := 2; begin loop insert into dp_t (id, name) values (n, 'x'); "
     "n := n - 1; exit when 1 / n < 0; end loop; :r := 'no'; exception when zero_divide then "
     "select listagg(id, ',') within group (order by id) into :r from dp_t; delete from dp_t; end;",
     "1,2"},
    {"CaseSelectorFails",
     "declare n number := 0; begin insert into dp_t (id, name) values (1, 'a'); "
     "case 1 / n when 1 then :r := 'no'; else :r := 'no'; end case; exception when zero_divide "
     "then select count(*) into :r from dp_t; delete from dp_t; end;",
     "1"},
    {"AssignmentFails",
     "declare n number := 0; begin insert into dp_t (id, name) values (1, 'a'); n := 1 / n; "
     ":r := 'no'; exception when zero_divide then select count(*) || n into :r from dp_t; "
     "delete from dp_t; end;",
     "10"},
    {"ForallWithoutSaveExceptions",
     "declare type t is table of number; ids t := t(1, 2, 1, 3); begin "
     "insert into dp_t (id, name) values (9, 'b'); forall i in 1 .. ids.count "
     "insert into dp_t (id, name) values (ids(i), 'f'); :r := 'no'; exception when "
     "dup_val_on_index then select listagg(id, ',') within group (order by id) into :r from dp_t; "
     "delete from dp_t; end;",
     "1,2,9"},
    {"FunctionInAssignmentFails",
     "declare x number := 5; begin insert into dp_t (id, name) values (1, 'a'); x := dp_fail(7); "
     ":r := 'no'; exception when zero_divide then "
     "select listagg(id, ',') within group (order by id) || ' ' || x into :r from dp_t; "
     "delete from dp_t; end;",
     "1,7 5"},
    {"FunctionInConditionFails",
     "begin insert into dp_t (id, name) values (1, 'a'); if dp_fail(8) > 0 then :r := 'no'; "
     "end if; :r := 'no'; exception when zero_divide then "
     "select listagg(id, ',') within group (order by id) into :r from dp_t; delete from dp_t; end;",
     "1,8"},
    {"FunctionInQueryFails",
     "declare x number; begin insert into dp_t (id, name) values (1, 'a'); "
     "select dp_inverse(0) into x from dual; :r := 'no'; exception when zero_divide then "
     "select count(*) into :r from dp_t; delete from dp_t; end;",
     "1"},
    {"DynamicBlockOfLiteral",
     "declare n number; begin execute immediate 'begin :x := :y * 2; end;' using out n, in 21; "
     ":r := n; end;",
     "42"},
    {"DynamicBlockOfConstant",
     "declare q constant varchar2(100) := 'begin insert into dp_t (id, name) values (:1, :2); "
     "end;'; begin execute immediate q using 5, 'five'; "
     "select name into :r from dp_t where id = 5; delete from dp_t; end;",
     "five"},
    {"DynamicBlockInOut",
     "declare q varchar2(100) := 'begin :a := :a || ''!''; end;'; s varchar2(10) := 'hi'; begin "
     "execute immediate q using in out s; :r := s; end;",
     "hi!"},
    {"DynamicStatementOfOracleForms",
     "declare q varchar2(200) := 'select nvl(comm_pct, 0) + decode(deptno, 10, 1, 0) "
     "from dl_emp where empno = :e and rownum = 1'; n number; m number; begin "
     "execute immediate q into n using 7839; execute immediate 'select count(*) from dl_emp e, "
     "dl_dept d where e.deptno(+) = d.deptno and d.deptno = 40' into m; :r := n || m; end;",
     "11"},
    {"DynamicStatementOfSysdate",
     "declare n number; begin execute immediate 'select case when sysdate > "
     "date ''2000-01-01'' then 1 end from dual' into n; :r := n; end;",
     "1"},
};

// The routines above in a report's query, and blocks run as a statement, through the data set
// as well.
inline const DialectCase kPlsqlCorpusStatementCases[] = {
    {"RoutineInQuery", "select dp_fmt(7, p_suffix => '!') from dual", "n7!", nullptr},
    {"RoutineErrorInQuery", "select dp_inverse(0) from dual", nullptr,
     "ORA-01476: divisor is equal to zero"},
    {"DynamicStatementOfKnownText",
     "declare n number; begin execute immediate 'select nvl(max(comm_pct), 0) + "
     "decode(count(*), 2, 1, 0) from dl_emp where deptno = 10' into n; if n <> 1 then "
     "raise_application_error(-20001, 'got ' || n); end if; end;",
     nullptr, nullptr},
    {"ConditionErrorUnhandled",
     "declare n number := 0; begin if 1 / n > 0 then null; end if; end;", nullptr,
     "ORA-01476: divisor is equal to zero"},
};

// What stays refused: a block whose text is made as the block runs.
inline const DialectCase kStatementGuardErrorCases[] = {
    {"DynamicBlockMadeAtRunTime",
     "declare q varchar2(50); begin select 'begin null; end;' into q from dual; "
     "execute immediate q; end;",
     nullptr,
     "ORA-03001: unimplemented feature: EXECUTE IMMEDIATE of a PL/SQL block held in a variable"},
};

// The tables the cases above create through the set, dropped before they run.
inline const char* const kPlsqlTablesSql = R"sql(
SET ROLE scott;
DROP TABLE IF EXISTS dp_t CASCADE;
CREATE TABLE dp_t (id integer PRIMARY KEY, name varchar(10));
)sql";

// COMMIT and ROLLBACK inside a block or a procedure end the session's transaction when the
// block reaches them (the set commits each statement on success as well); then a procedure for
// the cases below.
inline const DialectCase kTransactionEndCases[] = {
    {"CommitInBlock", "begin insert into dp_t (id, name) values (10, 'c'); commit; end;", nullptr,
     nullptr},
    {"CommittedRowStays", "select count(*) from dp_t where id = 10", "1", nullptr},
    {"RollbackInBlock", "begin delete from dp_t where id = 10; rollback work; end;", nullptr,
     nullptr},
    {"RolledBackDeleteUndone", "select count(*) from dp_t where id = 10", "1", nullptr},
    {"RollbackThenRaise",
     "begin insert into dp_t (id, name) values (11, 'a'); insert into dp_t (id, name) values "
     "(10, 'd'); exception when others then rollback; raise; end;",
     nullptr, "ORA-00001"},
    {"RaiseAfterRollbackKeepsNothing", "select count(*) from dp_t where id in (10, 11)", "1",
     nullptr},
    {"ProcedureThatCommits",
     "create or replace procedure dp_commits(k number) is begin "
     "insert into dp_t (id, name) values (k, 'p'); commit; end;",
     nullptr, nullptr},
    {"CallOfProcedureThatCommits", "begin dp_commits(12); end;", nullptr, nullptr},
    {"ItsRowStays", "select count(*) from dp_t where id = 12", "1", nullptr},
    {"CleanUp", "begin delete from dp_t where id in (10, 12); commit; end;", nullptr, nullptr},
    {"NothingLeft", "select count(*) from dp_t where id in (10, 11, 12)", "0", nullptr},
    {"ProcedureWithTextParameter",
     "create or replace procedure dp_text_out(x out varchar2) is begin x := 2.50; end;", nullptr,
     nullptr},
};

// A text too long for a PL/SQL variable is VALUE_ERROR in the handler's SQLCODE and SQLERRM; a
// number or date given to a text variable or bind is written as Oracle writes it (no trailing
// zeros of a column's scale, no 0 before the point, dates by NLS_DATE_FORMAT).
inline const BlockCase kVariableTooSmallCases[] = {
    {"TooLongForVariable",
     "declare v varchar2(3); begin v := 'abcd'; exception when others then "
     ":r := sqlcode || ' ' || sqlerrm; end;",
     "-6502 ORA-06502: PL/SQL: numeric or value error: character string buffer too small"},
    {"SumOfMoneyToBind",
     "declare n number; begin select sum(sal) into n from dl_emp where deptno = 30; :r := n; end;",
     "5400"},
    {"RecordFieldToBind",
     "begin for x in (select sal from dl_emp where empno = 7698) loop :r := x.sal; end loop; end;",
     "2850"},
    {"FractionToBind", "declare n number := 0.5; begin :r := n; end;", ".5"},
    {"NumberToTextVariable", "declare v varchar2(20); begin v := 12.50; :r := v || '|'; end;",
     "12.5|"},
    {"ScaledVariableToBind", "declare n number(7,2) := 3; begin :r := n; end;", "3"},
    {"DateToTextVariable",
     "declare v varchar2(20); begin v := date '2024-03-05'; :r := v; end;", "05-MAR-24"},
    {"SelectedNumbersIntoTextVariables",
     "declare v varchar2(20); w varchar2(20); n number; begin "
     "select sal, sal / 8, sal into v, w, n from dl_emp where empno = 7698; "
     ":r := v || '|' || w || '|' || n; end;",
     "2850|356.25|2850"},
    {"SelectedWithAliasIntoTextVariable",
     "declare v varchar2(20); begin select max(hiredate) last_day into v from dl_emp "
     "where deptno = 10; :r := v; end;",
     "17-NOV-81"},
    {"TextParameterOfProcedure", "declare v varchar2(9); begin dp_text_out(v); :r := v; end;",
     "2.5"},
};

}  // namespace qoci_dialect
