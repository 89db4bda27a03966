#pragma once
// Run-time errors of PL/SQL collections and numbers, a CASE's selector worked out once, dynamic
// DML that hands back what it changed, and COMMIT, ROLLBACK and savepoints inside blocks, each
// with the result Oracle gives. Run through both Oracle component sets over the tables of
// plsql_cases.h.
#include "platform/tests/oci_sql/plsql_cases.h"

namespace qoci_dialect {

// A function with a side effect: it adds a row to dp_t and gives how many there are.
inline const DialectCase kPlsqlRuntimeUnitCases[] = {
    {"FunctionThatAddsARow",
     "create or replace function dp_tick return number is n number; begin "
     "select count(*) into n from dp_t; insert into dp_t (id, name) values (n + 1, 't'); "
     "return n + 1; end;",
     nullptr, nullptr},
    {"ProcedureOfTextMade", "create or replace procedure dp_text_arg(x varchar2) is begin null; end;",
     nullptr, nullptr},
    // An argument takes its parameter's type as Oracle converts it: a number or a date given
    // for a VARCHAR2 is its text (a date by the session's format, a CHAR keeps its blanks), a
    // text given for a NUMBER its number, for a DATE the date the session's format reads; in
    // SQL, in a block, in a unit's body, by name.
    {"TextFunctionMade",
     "create or replace function dp_echo(x varchar2) return varchar2 is begin "
     "return '[' || x || ']'; end;",
     nullptr, nullptr},
    {"NumberFunctionMade",
     "create or replace function dp_twice(n number) return number is begin return n * 2; end;",
     nullptr, nullptr},
    {"DateFunctionMade",
     "create or replace function dp_day(d date) return varchar2 is begin "
     "return to_char(d, 'YYYY-MM-DD HH24:MI'); end;",
     nullptr, nullptr},
    {"FunctionGivingANumberForTextMade",
     "create or replace function dp_echo_twice(n number) return varchar2 is begin "
     "return dp_echo(n * 2); end;",
     nullptr, nullptr},
    {"ConversionPackageMade",
     "create or replace package dp_conv is function both(x varchar2, n number default 1) "
     "return varchar2; function both(x varchar2, n number, m number) return varchar2; "
     "procedure keep(i number, x varchar2); end;",
     nullptr, nullptr},
    {"ConversionPackageBodyMade",
     "create or replace package body dp_conv is function both(x varchar2, n number default 1) "
     "return varchar2 is begin return x || '/' || (n + 1); end; "
     "function both(x varchar2, n number, m number) return varchar2 is begin "
     "return x || '+' || (n + m); end; procedure keep(i number, "
     "x varchar2) is begin insert into dp_t (id, name) values (i, x); end; end;",
     nullptr, nullptr},
    {"ConversionDateFormatSet", "alter session set nls_date_format = 'DD.MM.YYYY'", nullptr,
     nullptr},
    {"NumbersGivenForText",
     "select dp_echo(5) || dp_echo(0.5) || dp_echo(-1.50) || dp_echo(1e3) || "
     "dp_echo((select count(*) from dual)) || dp_echo(length('abc') * 2) from dual",
     "[5][.5][-1.5][1000][1][6]", nullptr},
    {"DateGivenForText", "select dp_echo(to_date('05.03.2024', 'DD.MM.YYYY')) from dual",
     "[05.03.2024]", nullptr},
    {"TextGivenForNumber", "select dp_twice(substr('x21', 2)) + dp_twice('1.5') from dual", "45",
     nullptr},
    {"TextsGivenForDate",
     "select dp_day('01.02.2024') || ' ' || dp_day(to_date('03.04.2024 05:06', "
     "'DD.MM.YYYY HH24:MI')) || ' ' || dp_day(substr('x05.06.2024', 2)) from dual",
     "2024-02-01 00:00 2024-04-03 05:06 2024-06-05 00:00", nullptr},
    {"TextThatIsNoDateGivenForDate", "select dp_day('31.02.2024') from dual", nullptr,
     "ORA-01839"},
    {"TextThatIsNoNumberGivenForNumber", "select dp_twice(substr('x2a', 2)) from dual", nullptr,
     "ORA-01722: invalid number"},
    {"UnitBodyGivesANumberForText", "select dp_echo_twice(4) from dual", "[8]", nullptr},
    {"PackageFunctionConverts",
     "select dp_conv.both(7, substr('x4', 2)) || ' ' || dp_conv.both(n => 2, x => 0.25) || ' ' "
     "|| dp_conv.both(3) || ' ' || dp_conv.both(1, 2, substr('x3', 2)) from dual",
     "7/5 .25/3 3/2 1+5", nullptr},
    // Overloads by parameter type alone: the form of the argument's own kind, else the one form
    // Oracle's implicit conversions reach, its argument converted (a DATE for a VARCHAR2, not
    // for a NUMBER).
    {"OverloadsByTypeMade",
     "create or replace package dp_over is function f(x number) return varchar2; "
     "function f(x varchar2) return varchar2; function g(x number) return varchar2; "
     "function g(x date) return varchar2; end dp_over;",
     nullptr, nullptr},
    {"OverloadsByTypeBodyMade",
     "create or replace package body dp_over is "
     "function f(x number) return varchar2 is begin return 'n' || x; end; "
     "function f(x varchar2) return varchar2 is begin return 'v' || x; end; "
     "function g(x number) return varchar2 is begin return 'n' || x; end; "
     "function g(x date) return varchar2 is begin return 'd' || to_char(x, 'yyyy'); end; "
     "end dp_over;",
     nullptr, nullptr},
    {"OverloadChosenByType",
     "select dp_over.f(1) || dp_over.f('1') || dp_over.f(date '2024-01-02') || "
     "dp_over.f(sysdate - sysdate) || dp_over.g(date '2024-01-02') || dp_over.g(2) from dual",
     "n1v1v02.01.2024n0d2024n2", nullptr},
    {"OverloadChosenByTypeInBlock",
     "declare d date := date '2024-01-02'; s varchar2(40); begin "
     "s := dp_over.f(d) || dp_over.g(5) || dp_over.f(3); "
     "if s <> 'v02.01.2024n5n3' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"OverloadsByTypeDropped", "drop package dp_over", nullptr, nullptr},
    {"ViewGivingANumberForTextMade",
     "create or replace view dp_echo_view as select dp_echo(5) e, dp_twice(substr('x3', 2)) t "
     "from dual",
     nullptr, nullptr},
    {"ViewGivingANumberForTextRead", "select e || t from dp_echo_view", "[5]6", nullptr},
    {"ViewGivingANumberForTextDropped", "drop view dp_echo_view", nullptr, nullptr},
    {"ProceduresConvertInBlock",
     "declare d date := to_date('01.02.2024', 'DD.MM.YYYY'); n number := 12.5; c char(4) := 'ab'; "
     "t varchar2(3) := '4'; begin dp_conv.keep(911, n); dp_conv.keep(912, d); "
     "dp_conv.keep(913, dp_twice(t)); dp_conv.keep(914, c); dp_text_arg(n); "
     "dp_conv.keep(915, dp_echo(sysdate - sysdate + 3)); end;",
     nullptr, nullptr},
    {"ProceduresConvertedInBlockRead",
     "select listagg('<' || name || '>', ',') within group (order by id) from dp_t "
     "where id between 911 and 915",
     "<12.5>,<01.02.2024>,<8>,<ab  >,<[3]>", nullptr},
    {"OwnRoutinesConvertInBlock",
     "declare d date := to_date('07.08.2024', 'DD.MM.YYYY'); "
     "function f(x varchar2) return varchar2 is begin return '(' || x || ')'; end; "
     "function g(n in number) return number is begin return n + 1; end; "
     "procedure put(i number, x varchar2) is begin insert into dp_t (id, name) values (i, x); "
     "end; begin put(916, f(4.5)); put(917, d); put(918, f(substr('x9', 2) + 1)); "
     "put(919, g(substr('x41', 2))); end;",
     nullptr, nullptr},
    {"OwnRoutinesConvertedInBlockRead",
     "select listagg(name, ',') within group (order by id) from dp_t where id between 916 and 919",
     "(4.5),07.08.2024,(10),42", nullptr},
    {"ConvertedRowsRemoved", "delete from dp_t where id between 911 and 919", nullptr, nullptr},
    {"ConversionDateFormatReset", "alter session set nls_date_format = 'DD-MON-RR'", nullptr,
     nullptr},
    // a stored function's SIMPLE_INTEGER wraps as a block's does
    {"SimpleIntegerOfFunctionMade",
     "create or replace function dp_wrapped(k number) return number is "
     "n simple_integer := 2147483647; d simple_integer := k; begin n := n + d; return n; end;",
     nullptr, nullptr},
    {"SimpleIntegerOfFunctionWraps", "select dp_wrapped(1), dp_wrapped(-1) from dual",
     "-2147483648|2147483646", nullptr},
    {"SimpleIntegerOfFunctionDropped", "drop function dp_wrapped", nullptr, nullptr},
    // a package's SIMPLE_INTEGER (its header's, its body's) keeps its value between calls and
    // wraps as a block's does
    {"SimpleIntegerOfPackageMade",
     "create or replace package dp_wrap_pk is m simple_integer := 1; "
     "function bump(k number) return number; end;",
     nullptr, nullptr},
    {"SimpleIntegerOfPackageBodyMade",
     "create or replace package body dp_wrap_pk is n simple_integer := 2147483646; "
     "function bump(k number) return number is d simple_integer := k; begin n := n + d; "
     "return n * m; end; end;",
     nullptr, nullptr},
    {"SimpleIntegerOfPackageBelowItsEnd", "select dp_wrap_pk.bump(1) from dual", "2147483647",
     nullptr},
    {"SimpleIntegerOfPackageWraps", "select dp_wrap_pk.bump(1) from dual", "-2147483648",
     nullptr},
    {"SimpleIntegerOfPackageDropped", "drop package dp_wrap_pk", nullptr, nullptr},
    // A stored function dividing its PLS_INTEGERs gives a NUMBER's quotient
    {"PlsIntegerDivisionFunctionMade",
     "create or replace function dp_pls_div(a pls_integer, b pls_integer) return number is "
     "q pls_integer := b; begin return a / q; end;",
     nullptr, nullptr},
    {"PlsIntegerDivisionFunctionKeepsFraction", "select to_char(dp_pls_div(7, 2)) from dual",
     "3.5", nullptr},
    {"PlsIntegerDivisionFunctionDropped", "drop function dp_pls_div", nullptr, nullptr},
};

// The block gives its text through :r.
inline const BlockCase kPlsqlRuntimeBlockCases[] = {
    // A CHAR variable beside a VARCHAR2 one compares without padding, beside a CHAR or a
    // literal with it; a BINARY_FLOAT beside a NUMBER as a BINARY_FLOAT.
    {"CharAgainstVarcharVariable",
     "declare c char(5) := 'ab'; d char(3) := 'ab'; v varchar2(5) := 'ab'; begin "
     ":r := case when c = v then 'eq' else 'ne' end || case when v <> c then 'ne' else 'eq' end "
     "|| case when c = d then 'eq' else 'ne' end || case when c = 'ab' then 'eq' else 'ne' end "
     "|| case when rtrim(c) = v then 'eq' else 'ne' end; end;",
     "neneeqeqeq"},
    // RETURNING aggregates of the rows changed; SQL%ROWCOUNT counts the rows.
    {"ReturningSumInto",
     "declare s number; n number; t number; c number; begin "
     "select sum(sal), count(*) into t, c from dl_emp where deptno = 10; "
     "update dl_emp set sal = sal where deptno = 10 returning sum(sal), count(*) into s, n; "
     ":r := case when s = t and n = c and sql%rowcount = c and c > 1 then 'same' "
     "else s || '/' || t || '/' || n || '/' || sql%rowcount end; end;",
     "same"},
    // The same in a statement of its own, into the caller's bind: the target named by its
    // alias or name, no row changed.
    {"ReturningSumIntoBind",
     "update dl_emp set sal = sal where deptno = 10 returning sum(sal) || '/' || count(*) into :r",
     "7450/2"},
    {"ReturningMaxOfAliasIntoBind",
     "update dl_emp e set e.sal = e.sal where e.deptno = 20 returning max(e.sal) into :r",
     "3000"},
    {"ReturningCountOfNoRowIntoBind",
     "delete from dl_emp where deptno = 99 returning count(*) || '/' || sum(dl_emp.sal) into :r",
     "0/"},
    // LOWER of a CHAR variable is a CHAR: equal to it, unequal to the VARCHAR2 of its text.
    {"CharCaseFunctionOfVariable",
     "declare c char(5) := 'ab'; v varchar2(5) := 'ab'; begin "
     ":r := case when c = lower(c) then 'eq' else 'ne' end "
     "|| case when lower(c) = v then 'eq' else 'ne' end "
     "|| case when upper(c) = 'AB' then 'eq' else 'ne' end; end;",
     "eqneeq"},
    // CASE, NVL2 and DECODE give a CHAR variable beside a VARCHAR2 one with its blanks.
    {"CharVariableResultBesideVarchar",
     "declare c char(5) := 'ab'; v varchar2(5) := 'ab'; begin "
     ":r := case when v is null then v else c end || '#' || nvl2(v, upper(c), v) || '#' "
     "|| decode(v, 'ab', c, v) || '#'; end;",
     "ab   #AB   #ab   #"},
    {"BinaryFloatVariable",
     "declare f binary_float := 0.1; begin :r := case when f = 0.1 then 'eq' else 'ne' end; end;",
     "eq"},
    // A cursor's parameter has no size: a CHAR one takes the argument's whole text.
    {"CursorCharParameter",
     "declare cursor c(p char, q in varchar2) is select p || q || '!' v from dual; "
     "x varchar2(20); begin open c('abc', 'de'); fetch c into x; close c; :r := x; end;",
     "abcde!"},
    // %ROWCOUNT of a cursor variable counts the rows fetched.
    {"CursorVariableRowcount",
     "declare c sys_refcursor; n number; begin open c for select level from dual "
     "connect by level <= 3; loop fetch c into n; exit when c%notfound; end loop; "
     ":r := c%rowcount; close c; end;",
     "3"},
    // A text that spells no number: VALUE_ERROR in PL/SQL's own conversion (an assignment, an
    // initial value), INVALID_NUMBER in the block's SQL.
    {"ToNumberAssignedIsValueError",
     "declare n number; begin n := to_number('x1'); :r := 'no'; exception "
     "when invalid_number then :r := 'invalid'; when value_error then "
     ":r := sqlcode || ' ' || sqlerrm; end;",
     "-6502 ORA-06502: PL/SQL: numeric or value error: character to number conversion error"},
    {"ToNumberInSqlIsInvalidNumber",
     "declare n number; begin select to_number('x1') into n from dual; :r := 'no'; exception "
     "when value_error then :r := 'value'; when invalid_number then "
     ":r := sqlcode || ' ' || sqlerrm; end;",
     "-1722 ORA-01722: invalid number"},
    // A VARRAY grows no further than its limit; a nested table or VARRAY that was never made is
    // atomically null: its methods and elements fail, EXISTS is FALSE; an associative array is
    // never null, and a key it lacks is NO_DATA_FOUND.
    {"VarrayExtendBeyondLimit",
     "declare type v is varray(2) of number; a v := v(1, 2); begin a.extend; :r := 'no'; "
     "exception when subscript_outside_limit then :r := sqlcode || ' ' || sqlerrm; end;",
     "-6532 ORA-06532: Subscript outside of limit"},
    {"VarrayExtendByNBeyondLimit",
     "declare type v is varray(3) of number; a v := v(1); begin a.extend(2); :r := a.count; "
     "a.extend(1); :r := 'no'; exception when others then :r := :r || ' ' || sqlcode; end;",
     "3 -6532"},
    {"NullNestedTableMethod",
     "declare type t is table of number; a t; begin a.extend; :r := 'no'; "
     "exception when collection_is_null then :r := sqlcode || ' ' || sqlerrm; end;",
     "-6531 ORA-06531: Reference to uninitialized collection"},
    {"NullVarrayElementRead",
     "declare type v is varray(3) of varchar2(5); a v; x varchar2(5); begin x := a(1); "
     ":r := 'no'; exception when collection_is_null then :r := 'null ' || sqlcode; end;",
     "null -6531"},
    {"NullNestedTableElementWrite",
     "declare type t is table of number; a t; begin a(1) := 5; :r := 'no'; "
     "exception when others then :r := sqlcode; end;",
     "-6531"},
    {"NullNestedTableCount",
     "declare type t is table of number; a t; begin :r := a.count; "
     "exception when collection_is_null then :r := sqlerrm; end;",
     "ORA-06531: Reference to uninitialized collection"},
    {"NullCollectionExistsIsFalse",
     "declare type t is table of number; a t; begin if a.exists(1) then :r := 'y'; "
     "else :r := 'n'; end if; if a is null then :r := :r || ' null'; end if; end;",
     "n null"},
    {"AssociativeDeletedElement",
     "declare type t is table of varchar2(5) index by pls_integer; a t; x varchar2(5); begin "
     "a(1) := 'a'; a(2) := 'b'; a.delete(1); x := a(1); :r := 'no'; exception when no_data_found "
     "then :r := sqlcode || ' ' || sqlerrm || ' ' || a.count; end;",
     "100 ORA-01403: no data found 1"},
    {"AssociativeMissingTextKey",
     "declare type t is table of number index by varchar2(10); a t; begin a('x') := 1; "
     ":r := a('y'); exception when no_data_found then :r := 'none ' || a('x'); end;",
     "none 1"},
    {"AssociativeEmptyCount",
     "declare type t is table of number index by pls_integer; a t; begin :r := a.count || ' ' || "
     "nvl(to_char(a.first), 'null'); end;",
     "0 null"},
    // A number too wide for its variable is VALUE_ERROR, a scaled one rounds as Oracle rounds,
    // PLS_INTEGER overflows at 2**31 and a NOT NULL variable refuses NULL.
    {"PrecisionTooLargeOnAssignment",
     "declare n number(2); begin n := 100; :r := 'no'; exception when others then "
     ":r := sqlcode || ' ' || sqlerrm; end;",
     "-6502 ORA-06502: PL/SQL: numeric or value error: number precision too large"},
    {"PrecisionTooLargeInDeclaration",
     "begin declare n number(2) := 100; begin :r := 'no'; end; exception when value_error then "
     ":r := sqlcode || ' ' || sqlerrm; end;",
     "-6502 ORA-06502: PL/SQL: numeric or value error: number precision too large"},
    {"ScaledVariableRounds",
     "declare n number(5,2); m number(5,2); begin n := 1.005; m := -2.345; :r := n || ' ' || m; "
     "end;",
     "1.01 -2.35"},
    {"ScaledVariableRoundsPastItsPrecision",
     "declare n number(5,2) := 1; begin n := 999.995; :r := 'no'; exception when value_error then "
     ":r := sqlcode || ' ' || n; end;",
     "-6502 1"},
    {"IntegerVariablesRound",
     "declare i integer; p pls_integer; begin i := 2.5; p := 7.5; :r := i || ' ' || p; end;",
     "3 8"},
    {"PlsIntegerOverflow",
     "declare i pls_integer := 2147483647; begin i := i + 1; :r := 'no'; exception when others "
     "then :r := sqlcode || ' ' || sqlerrm; end;",
     "-1426 ORA-01426: numeric overflow"},
    // A division of PLS_INTEGERs (or of one and a literal) is a NUMBER's: it keeps its
    // fraction, in a block's expression, its text and a local function's return
    {"PlsIntegerDivisionKeepsFraction",
     "declare p pls_integer := 7; q pls_integer := 2; n number; s varchar2(200); "
     "function h(a pls_integer, b pls_integer) return number is begin return a / b; end; "
     "begin n := p / q; s := n; n := p / 2; s := s || ' ' || n; n := 7 / q; "
     "s := s || ' ' || n || ' ' || to_char(p / q) || ' ' || h(p, q); :r := s; end;",
     "3.5 3.5 3.5 3.5 3.5"},
    // SIMPLE_INTEGER wraps around where PLS_INTEGER overflows (Oracle's own example), in
    // parentheses too; it is NOT NULL: a NULL given to it is VALUE_ERROR and it keeps its value
    {"SimpleIntegerWraps",
     "declare n simple_integer := 2147483645; m constant simple_integer := -2147483647; "
     "k simple_integer := 0; p pls_integer; s varchar2(200); begin "
     "for j in 1 .. 4 loop n := n + 1; s := s || n || ' '; end loop; "
     "for j in 1 .. 4 loop n := n - 1; s := s || n || ' '; end loop; "
     "k := (m - 2) * 1 + abs(m); s := s || k || ' '; k := 7.5; s := s || k; "
     "begin k := p; exception when value_error then s := s || ' ' || sqlcode || ' ' || k; end; "
     ":r := s; end;",
     "2147483646 2147483647 -2147483648 -2147483647 -2147483648 2147483647 2147483646 "
     "2147483645 -2 8 -6502 8"},
    // Each operation of SIMPLE_INTEGERs wraps on its own, before a division or the next
    // operation reads it; a division of them is a NUMBER's
    {"SimpleIntegerWrapsEachOperation",
     "declare s simple_integer := 1073741824; t simple_integer := 0; r varchar2(200); begin "
     "t := (s + s) / 2; r := t; t := s * 2; r := r || ' ' || t; t := s * 4 + 1; "
     "r := r || ' ' || t; t := -(s + s); r := r || ' ' || t; t := s * 3 - s; "
     "r := r || ' ' || t; t := 7 / 2; r := r || ' ' || t; t := abs(s * 2 + 1); "
     "r := r || ' ' || t; :r := r; end;",
     "-1073741824 -2147483648 1 -2147483648 -2147483648 4 2147483647"},
    // A name is a SIMPLE_INTEGER only where that declaration is in scope: a NUMBER of the same
    // name in a sibling block, a nested one or a routine's parameter keeps its fraction and
    // its size
    {"SimpleIntegerNameInOtherScopes",
     "declare s varchar2(200); x number := 1; procedure p(n in out number) is begin "
     "n := n + 1.5; end; begin "
     "declare n simple_integer := 2147483647; begin n := n + 1; s := n; end; "
     "declare n number; begin n := 2.5; s := s || ' ' || n; n := 3000000000; "
     "s := s || ' ' || n; end; "
     "declare n simple_integer := 1; begin declare n number := 2.5; begin n := n + 0.25; "
     "s := s || ' ' || n; end; n := n - 2; s := s || ' ' || n; end; "
     "p(x); :r := s || ' ' || x; end;",
     "-2147483648 2.5 3000000000 2.75 -1 2.5"},
    {"NotNullVariableGivenNull",
     "declare n number not null := 1; m number; begin n := m; :r := 'no'; exception when "
     "value_error then :r := sqlcode || ' ' || sqlerrm || ' ' || n; end;",
     "-6502 ORA-06502: PL/SQL: numeric or value error 1"},
    // A CASE statement's selector is worked out once, in a block with handlers as well.
    {"CaseSelectorOnce",
     "declare v varchar2(10); begin case dp_tick() when 1 then v := 'one'; when 2 then v := 'two'; "
     "else v := 'other'; end case; select v || ' ' || count(*) into :r from dp_t; "
     "delete from dp_t; exception when others then :r := sqlerrm; delete from dp_t; end;",
     "one 1"},
    // Dynamic DML whose RETURNING INTO hands its values to the block.
    {"DynamicUpdateReturning",
     "declare v number; begin execute immediate 'update dl_emp set sal = sal + 1 "
     "where empno = :1 returning sal into :2' using 7369 returning into v; :r := v; "
     "update dl_emp set sal = sal - 1 where empno = 7369; end;",
     "801"},
    {"DynamicInsertReturning",
     "declare n number; begin execute immediate 'insert into dp_t (id, name) values (:1, :2) "
     "returning id * 2 into :3' using 21, 'x' returning into n; :r := n; delete from dp_t; end;",
     "42"},
    // DBMS_OUTPUT keeps the lines written once enabled; GET_LINE reads them in order and
    // gives status 1 when none is left.
    {"DbmsOutputLines",
     "declare l varchar2(100); s integer; begin dbms_output.enable; dbms_output.put('a'); "
     "dbms_output.put_line('b'); dbms_output.put_line('c'); dbms_output.get_line(l, s); "
     ":r := l || s; dbms_output.get_line(l, s); :r := :r || l || s; "
     "dbms_output.get_line(l, s); :r := :r || nvl(l, '-') || s; dbms_output.disable; "
     "dbms_output.put_line('gone'); dbms_output.get_line(l, s); :r := :r || s; end;",
     "ab0c0-11"},
    // EXTEND(n, i) appends n copies of element i.
    {"NestedTableExtendCopies",
     "declare type t is table of number; a t := t(5, 6); begin a.extend(2, 2); "
     ":r := a.count || ' ' || a(3) || a(4); end;",
     "4 66"},
    // Dynamic SQL binds USING's values by place: a name that stands twice takes two values,
    // and too few values for the placeholders are ORA-01008. SQL%ROWCOUNT counts its rows.
    {"DynamicBindsByPlace",
     "declare n number; begin execute immediate 'select count(*) from (select level l from dual "
     "connect by level <= 5) where l >= :a and l <= :a' into n using 2, 4; :r := n; end;",
     "3"},
    {"DynamicSameNameTwoValues",
     "declare v varchar2(10); begin execute immediate 'select :x || :x from dual' into v "
     "using 'a', 'b'; :r := v; end;",
     "ab"},
    {"DynamicTooFewValues",
     "declare v varchar2(10); begin execute immediate 'select :x || :x from dual' into v "
     "using 'a'; :r := v; exception when others then :r := sqlcode || ' ' || sqlerrm; end;",
     "-1008 ORA-01008: not all variables bound"},
    {"DynamicRowCount",
     "declare n number; begin execute immediate 'insert into dp_t (id, name) select level + 80, "
     "''x'' from dual connect by level <= 3'; n := sql%rowcount; execute immediate "
     "'delete from dp_t where id > :1' using 81; :r := n || ' ' || sql%rowcount; "
     "delete from dp_t where id > 80; end;",
     "3 2"},
    {"DynamicDeleteReturningText",
     "declare v varchar2(10); q constant varchar2(100) := 'delete from dp_t where id = :k "
     "returning name into :n'; begin insert into dp_t (id, name) values (3, 'gone'); "
     "execute immediate q using 3 returning into v; select v || count(*) into :r from dp_t; end;",
     "gone0"},
};

// COMMIT in a block keeps the work before it when a later error undoes the block's statement;
// work after a ROLLBACK stays when the block ends well. Run in this order, from a session with
// no work pending.
inline const DialectCase kPlsqlTransactionCases[] = {
    {"NothingPending", "commit", nullptr, nullptr},
    {"CommitThenError",
     "begin insert into dp_t (id, name) values (30, 'a'); commit; "
     "insert into dp_t (id, name) values (31, 'b'); raise_application_error(-20001, 'late'); end;",
     nullptr, "ORA-20001: late"},
    {"WorkBeforeCommitStays", "select listagg(id, ',') within group (order by id) from dp_t",
     "30", nullptr},
    {"RollbackThenWork",
     "begin insert into dp_t (id, name) values (32, 'a'); rollback; "
     "insert into dp_t (id, name) values (33, 'b'); end;",
     nullptr, nullptr},
    {"WorkAfterRollbackStays", "select listagg(id, ',') within group (order by id) from dp_t",
     "30,33", nullptr},
    // A COMMIT inside statements a handler guards, after an IF, commits as any other.
    {"CommitGuardedAfterIf",
     "begin if 1 = 1 then insert into dp_t (id, name) values (34, 'g'); end if; commit; "
     "insert into dp_t (id, name) values (35, 'g'); exception when others then null; end;",
     nullptr, nullptr},
    {"CommitGuardedAfterTwoIfs",
     "begin if 1 = 1 then insert into dp_t (id, name) values (36, 'g'); end if; "
     "if 1 = 1 then null; end if; commit; insert into dp_t (id, name) values (37, 'g'); "
     "exception when others then null; end;",
     nullptr, nullptr},
    {"GuardedCommitKeptWork",
     "select listagg(id, ',') within group (order by id) from dp_t where id between 34 and 37",
     "34,35,36,37", nullptr},
    {"CommitInLoopThenError",
     "begin for i in 1 .. 3 loop insert into dp_t (id, name) values (40 + i, 'l'); "
     "if i = 2 then commit; end if; end loop; insert into dp_t (id, name) values (41, 'dup'); "
     "end;",
     nullptr, "ORA-00001"},
    {"WorkUpToLastCommitStays",
     "select listagg(id, ',') within group (order by id) from dp_t where id > 40", "41,42",
     nullptr},
    {"CommitThenRollback",
     "begin delete from dp_t; insert into dp_t (id, name) values (50, 's'); commit; "
     "insert into dp_t (id, name) values (51, 's'); rollback; end;",
     nullptr, nullptr},
    {"OnlyCommittedWorkStays", "select listagg(id, ',') within group (order by id) from dp_t",
     "50", nullptr},
    // What a block finds out is written to rows a query reads, so a set without out-binds sees
    // it too: dynamic SQL binds USING's values by place (a name twice takes two values, one
    // value too few is ORA-01008) and counts the rows of its DML; a CHAR variable beside a
    // VARCHAR2 one compares unpadded, a BINARY_FLOAT beside a NUMBER as a BINARY_FLOAT;
    // EXTEND(n, i) copies; DBMS_OUTPUT gives back its lines; RETURNING sums what it changed.
    {"BlockFindingsWritten",
     "declare n number; v varchar2(10); c char(5) := 'ab'; w varchar2(5) := 'ab'; "
     "f binary_float := 0.1; type t is table of number; a t := t(5, 6); l varchar2(100); "
     "s integer; k number; m number; "
     "procedure put(i number, x varchar2) is begin "
     "insert into dp_t (id, name) values (300 + i, x); end; "
     "begin "
     "execute immediate 'select count(*) from (select level l from dual connect by level <= 5) "
     "where l >= :a and l <= :a' into n using 2, 4; put(1, to_char(n)); "
     "execute immediate 'select :x || :x from dual' into v using 'a', 'b'; put(2, v); "
     "begin execute immediate 'select :x || :x from dual' into v using 'a'; put(3, v); "
     "exception when others then put(3, to_char(sqlcode)); end; "
     "execute immediate 'insert into dp_t (id, name) select level + 310, ''x'' from dual "
     "connect by level <= 3'; n := sql%rowcount; "
     "execute immediate 'delete from dp_t where id > :1' using 311; put(4, n || ' ' || sql%rowcount); "
     "put(5, case when c = w then 'eq' else 'ne' end || case when c = 'ab' then 'eq' else 'ne' end); "
     "put(6, case when f = 0.1 then 'eq' else 'ne' end); "
     "a.extend(2, 2); put(7, a.count || ' ' || a(3) || a(4)); "
     "dbms_output.enable; dbms_output.put('a'); dbms_output.put_line('b'); "
     "dbms_output.get_line(l, s); put(8, l || s); dbms_output.get_line(l, s); put(9, nvl(l, '-') || s); "
     "select sum(sal), count(*) into k, m from dl_emp where deptno = 10; "
     "update dl_emp set sal = sal where deptno = 10 returning sum(sal), count(*) into n, s; "
     "put(10, case when n = k and s = m and sql%rowcount = m and m > 1 then 'same' else 'differs' end); "
     "end;",
     nullptr, nullptr},
    {"BlockFindingsRead",
     "select listagg(id - 300 || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 301 and 311",
     "1=3,2=ab,3=-1008,4=3 2,5=neeq,6=eq,7=4 66,8=ab0,9=-1,10=same,11=x", nullptr},
    {"CleanUp", "delete from dp_t", nullptr, nullptr},
};

// In a session that commits only when told: a block that reaches no COMMIT or ROLLBACK leaves
// its work pending, and one that does leaves what it committed. Run in this order.
inline const DialectCase kPlsqlPendingCases[] = {
    {"NothingPendingBefore", "commit", nullptr, nullptr},
    {"CommitNotReached",
     "begin insert into dp_t (id, name) values (60, 'p'); if 1 = 0 then commit; end if; end;",
     nullptr, nullptr},
    {"PendingWorkSeen", "select count(*) from dp_t where id = 60", "1", nullptr},
    {"SessionRollsBack", "rollback", nullptr, nullptr},
    {"PendingWorkUndone", "select count(*) from dp_t where id = 60", "0", nullptr},
    {"CommitReachedInBranch",
     "begin insert into dp_t (id, name) values (61, 'p'); if 1 = 1 then commit; end if; end;",
     nullptr, nullptr},
    {"SessionRollsBackAgain", "rollback", nullptr, nullptr},
    {"CommittedWorkStays", "select count(*) from dp_t where id = 61", "1", nullptr},
    // What the block does after the last COMMIT or ROLLBACK it reaches stays pending, and an
    // error after its COMMIT undoes only what came after it.
    {"CommitThenWork",
     "begin insert into dp_t (id, name) values (62, 'p'); commit; "
     "insert into dp_t (id, name) values (63, 'p'); end;",
     nullptr, nullptr},
    {"WorkAfterCommitSeen", "select count(*) from dp_t where id = 63", "1", nullptr},
    {"RollbackAfterCommitThenWork", "rollback", nullptr, nullptr},
    {"WorkAfterCommitUndone",
     "select listagg(id, ',') within group (order by id) from dp_t where id in (62, 63)", "62",
     nullptr},
    {"RollbackThenWork",
     "begin insert into dp_t (id, name) values (64, 'p'); rollback; "
     "insert into dp_t (id, name) values (65, 'p'); end;",
     nullptr, nullptr},
    {"RollbackAfterRollbackThenWork", "rollback", nullptr, nullptr},
    {"WorkAfterRollbackUndone", "select count(*) from dp_t where id in (64, 65)", "0", nullptr},
    {"CommitInLoopThenWork",
     "begin for i in 1 .. 3 loop insert into dp_t (id, name) values (65 + i, 'l'); "
     "if i < 3 then commit; end if; end loop; end;",
     nullptr, nullptr},
    {"RollbackAfterLoop", "rollback", nullptr, nullptr},
    {"LoopWorkUpToLastCommitStays",
     "select listagg(id, ',') within group (order by id) from dp_t where id between 66 and 68",
     "66,67", nullptr},
    {"CommitThenWorkThenError",
     "begin insert into dp_t (id, name) values (69, 'e'); commit; "
     "insert into dp_t (id, name) values (169, 'e'); raise_application_error(-20003, 'late'); "
     "end;",
     nullptr, "ORA-20003: late"},
    {"ErrorAfterCommitKeptItsWork",
     "select listagg(id, ',') within group (order by id) from dp_t where id in (69, 169)", "69",
     nullptr},
    // So too in a block that reads by a cursor closed before its COMMIT, once or in a loop; one
    // open across the COMMIT fetches on after it.
    {"CursorClosedBeforeCommit",
     "declare cursor c is select count(*) from dp_t where id = 69; n number; begin open c; "
     "fetch c into n; close c; insert into dp_t (id, name) values (180, to_char(n)); commit; "
     "insert into dp_t (id, name) values (181, 'c'); end;",
     nullptr, nullptr},
    {"RollbackAfterCursorClosed", "rollback", nullptr, nullptr},
    {"CursorInLoopClosedBeforeCommit",
     "declare cursor c is select name from dp_t where id = 180; v varchar2(10); begin "
     "for i in 1 .. 2 loop open c; fetch c into v; close c; "
     "insert into dp_t (id, name) values (181 + i, v || i); commit; end loop; "
     "insert into dp_t (id, name) values (184, 'l'); end;",
     nullptr, nullptr},
    {"RollbackAfterCursorInLoop", "rollback", nullptr, nullptr},
    {"CursorOpenAcrossCommit",
     "declare cursor c is select name from dp_t where id = 182; v varchar2(10); begin open c; "
     "commit; fetch c into v; close c; insert into dp_t (id, name) values (185, v); commit; end;",
     nullptr, nullptr},
    {"CursorBlocksLeftTheirLastWork",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 180 and 185",
     "180=1,182=11,183=12,185=11", nullptr},
    // A COMMIT or ROLLBACK that is the last statement of a block with handlers leaves what the
    // block around does after it pending; one that an error before it skips ends nothing.
    {"GuardedCommitThenWork",
     "begin begin insert into dp_t (id, name) values (190, 'g'); commit; "
     "exception when others then null; end; insert into dp_t (id, name) values (191, 'g'); end;",
     nullptr, nullptr},
    {"RollbackAfterGuardedCommit", "rollback", nullptr, nullptr},
    {"GuardedRollbackThenWork",
     "begin insert into dp_t (id, name) values (192, 'g'); "
     "begin insert into dp_t (id, name) values (193, 'g'); rollback; "
     "exception when others then null; end; insert into dp_t (id, name) values (194, 'g'); end;",
     nullptr, nullptr},
    {"CommitAfterGuardedRollback", "commit", nullptr, nullptr},
    {"GuardedCommitSkippedByError",
     "begin begin insert into dp_t (id, name) values (195, 'g'); "
     "if 1 = 1 then raise_application_error(-20009, 'skip'); end if; commit; "
     "exception when others then null; end; insert into dp_t (id, name) values (196, 'g'); end;",
     nullptr, nullptr},
    {"RollbackAfterSkippedCommit", "rollback", nullptr, nullptr},
    {"PendingBeforeGuardedCommit", "insert into dp_t (id, name) values (197, 'p')", nullptr,
     nullptr},
    {"GuardedCommitAfterPendingWork",
     "begin begin insert into dp_t (id, name) values (198, 'g'); commit; "
     "exception when others then null; end; insert into dp_t (id, name) values (199, 'g'); end;",
     nullptr, nullptr},
    {"RollbackAfterGuardedCommitOfPendingWork", "rollback", nullptr, nullptr},
    {"GuardedBlocksLeftTheirLastWork",
     "select listagg(id, ',') within group (order by id) from dp_t where id between 190 and 199",
     "190,194,197,198", nullptr},
    // So too where work follows the COMMIT or ROLLBACK in the statements the handlers guard, in
    // blocks nested in one another, or under an IF: the work after it stays pending, and an error
    // after it leaves what it committed.
    {"GuardedSectionCommitThenWork",
     "begin insert into dp_t (id, name) values (200, 'g'); commit; "
     "insert into dp_t (id, name) values (201, 'g'); exception when others then null; end;",
     nullptr, nullptr},
    {"RollbackAfterGuardedSectionCommit", "rollback", nullptr, nullptr},
    {"NestedGuardedCommitThenWork",
     "begin begin insert into dp_t (id, name) values (202, 'g'); commit; "
     "insert into dp_t (id, name) values (203, 'g'); exception when dup_val_on_index then null; "
     "end; insert into dp_t (id, name) values (204, 'g'); exception when others then null; end;",
     nullptr, nullptr},
    {"RollbackAfterNestedGuardedCommit", "rollback", nullptr, nullptr},
    {"GuardedSectionRollbackThenWork",
     "declare n number := 0; begin insert into dp_t (id, name) values (208, 'g'); rollback; "
     "n := n + 1; insert into dp_t (id, name) values (209, to_char(n)); "
     "exception when others then null; end;",
     nullptr, nullptr},
    {"CommitAfterGuardedSectionRollback", "commit", nullptr, nullptr},
    {"GuardedCommitUnderIfThenWork",
     "begin insert into dp_t (id, name) values (210, 'g'); if 1 = 1 then commit; end if; "
     "insert into dp_t (id, name) values (211, 'g'); exception when others then null; end;",
     nullptr, nullptr},
    {"RollbackAfterGuardedCommitUnderIf", "rollback", nullptr, nullptr},
    {"GuardedCommitThenUnhandledError",
     "begin insert into dp_t (id, name) values (212, 'g'); commit; "
     "insert into dp_t (id, name) values (213, 'g'); raise_application_error(-20002, 'late'); "
     "exception when no_data_found then null; end;",
     nullptr, "ORA-20002: late"},
    {"RollbackAfterUnhandledError", "rollback", nullptr, nullptr},
    {"GuardedCommitSkippedByHandledError",
     "begin insert into dp_t (id, name) values (214, 'g'); "
     "raise_application_error(-20003, 'early'); commit; "
     "insert into dp_t (id, name) values (215, 'g'); "
     "exception when others then insert into dp_t (id, name) values (216, 'h'); end;",
     nullptr, nullptr},
    {"RollbackAfterSkippedSectionCommit", "rollback", nullptr, nullptr},
    // A cursor that locks its rows is fetched from no more after a COMMIT or ROLLBACK.
    {"LockingCursorFetchedAcrossCommit",
     "declare cursor c is select name from dp_t where id = 200 for update; v varchar2(10); "
     "begin open c; commit; fetch c into v; end;",
     nullptr, "ORA-01002: fetch out of sequence"},
    {"LockingCursorFetchedAcrossRollback",
     "declare cursor c is select name from dp_t where id = 200 for update; v varchar2(10); "
     "begin open c; fetch c into v; rollback; fetch c into v; end;",
     nullptr, "ORA-01002: fetch out of sequence"},
    {"LockingCursorLoopAcrossCommit",
     "declare cursor c is select id from dp_t where id in (200, 202) for update; "
     "begin for r in c loop commit; end loop; end;",
     nullptr, "ORA-01002: fetch out of sequence"},
    {"LockingCursorLoopAcrossRollback",
     "declare cursor c is select id from dp_t where id in (200, 202) for update; "
     "begin for r in c loop rollback; end loop; end;",
     nullptr, "ORA-01002: fetch out of sequence"},
    {"LockingCursorFetchedBeforeCommit",
     "declare cursor c is select name from dp_t where id = 200 for update; v varchar2(10); "
     "begin open c; fetch c into v; close c; commit; open c; fetch c into v; close c; "
     "insert into dp_t (id, name) values (217, v); commit; end;",
     nullptr, nullptr},
    // So too inside a block with declarations or a loop that handlers guard. Where the server
    // still cannot carry the COMMIT out where the block reaches it (a cursor open across it, a
    // loop over a query that handlers guard) and work follows it, the block is refused and
    // undone rather than ending that work too.
    {"DeclaringGuardedBlockCommitThenWork",
     "begin declare n number := 1; begin insert into dp_t (id, name) values (218, 'g'); "
     "commit; n := n + 1; insert into dp_t (id, name) values (219, to_char(n)); "
     "exception when dup_val_on_index then null; end; "
     "insert into dp_t (id, name) values (220, 'g'); exception when others then null; end;",
     nullptr, nullptr},
    {"RollbackAfterDeclaringGuardedBlockCommit", "rollback", nullptr, nullptr},
    {"GuardedLoopCommitThenWork",
     "begin for i in 1 .. 2 loop insert into dp_t (id, name) values (224 + i, 'l'); "
     "commit; end loop; insert into dp_t (id, name) values (227, 'l'); "
     "exception when others then null; end;",
     nullptr, nullptr},
    {"RollbackAfterGuardedLoopCommit", "rollback", nullptr, nullptr},
    {"CursorAcrossCommitThenWork",
     "declare cursor c is select name from dp_t where id = 200; v varchar2(10); begin open c; "
     "insert into dp_t (id, name) values (228, 'c'); commit; fetch c into v; close c; "
     "insert into dp_t (id, name) values (229, v); end;",
     nullptr, nullptr},
    {"GuardedLoopCommitLast",
     "begin for i in 1 .. 2 loop insert into dp_t (id, name) values (229 + i, 'l'); "
     "commit; end loop; exception when others then null; end;",
     nullptr, nullptr},
    {"RollbackAfterDeclaringGuardedBlock", "rollback", nullptr, nullptr},
    {"GuardedCommitInEachPass",
     "begin for i in 1 .. 3 loop begin insert into dp_t (id, name) values (232 + i, 'p'); "
     "commit; insert into dp_t (id, name) values (235 + i, 'p'); "
     "exception when others then null; end; end loop; end;",
     nullptr, nullptr},
    {"RollbackAfterCommitInEachPass", "rollback", nullptr, nullptr},
    {"GuardedSectionLeftByExit",
     "begin for i in 1 .. 3 loop begin insert into dp_t (id, name) values (239 + i, 'x'); "
     "exit when i = 2; commit; insert into dp_t (id, name) values (242 + i, 'x'); "
     "exception when others then null; end; end loop; "
     "insert into dp_t (id, name) values (246, 'x'); end;",
     nullptr, nullptr},
    {"RollbackAfterExit", "rollback", nullptr, nullptr},
    {"GuardedCommitThenReraised",
     "begin insert into dp_t (id, name) values (247, 'r'); commit; "
     "insert into dp_t (id, name) values (248, 'r'); raise_application_error(-20004, 'again'); "
     "exception when others then insert into dp_t (id, name) values (249, 'r'); raise; end;",
     nullptr, "ORA-20004: again"},
    {"RollbackAfterReraised", "rollback", nullptr, nullptr},
    {"LabelledGuardedBlocksCommitThenWork",
     "begin <<outer>> begin <<inner>> begin insert into dp_t (id, name) values (221, 'g'); "
     "rollback; insert into dp_t (id, name) values (222, 'g'); "
     "exception when dup_val_on_index then null; end inner; "
     "insert into dp_t (id, name) values (223, 'g'); commit; "
     "insert into dp_t (id, name) values (224, 'g'); "
     "exception when others then null; end outer; end;",
     nullptr, nullptr},
    {"RollbackAfterLabelledGuardedBlocks", "rollback", nullptr, nullptr},
    {"GuardedSectionsLeftTheirLastWork",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 200 and 249",
     "200=g,202=g,209=1,210=g,212=g,217=g,218=g,222=g,223=g,225=l,226=l,228=c,229=g,230=l,"
     "231=l,233=p,"
     "234=p,235=p,236=p,237=p,240=x,247=r",
     nullptr},
    // A loop that handlers guard commits in each pass and leaves its later work pending: an
    // error a handler takes ends the loop and the rest of the section, EXIT leaves the loop for
    // the statements after it, and the handlers take an error of the loop's bounds too.
    {"GuardedLoopErrorInSecondPass",
     "begin for i in 1 .. 3 loop insert into dp_t (id, name) values (250 + i, 'a'); "
     "if i = 2 then raise_application_error(-20005, 'pass'); end if; commit; end loop; "
     "insert into dp_t (id, name) values (254, 'a'); "
     "exception when others then insert into dp_t (id, name) values (255, 'h'); end;",
     nullptr, nullptr},
    {"HandledPassLeftItsWorkPending",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 251 and 255",
     "251=a,252=a,255=h", nullptr},
    {"RollbackAfterHandledPass", "rollback", nullptr, nullptr},
    {"GuardedWhileLeftByExitThenWork",
     "declare n number := 0; begin while n < 5 loop n := n + 1; "
     "insert into dp_t (id, name) values (255 + n, 'w'); commit; exit when n = 2; end loop; "
     "insert into dp_t (id, name) values (259, to_char(n)); "
     "exception when others then null; end;",
     nullptr, nullptr},
    {"WorkAfterExitSeen", "select name from dp_t where id = 259", "2", nullptr},
    {"RollbackAfterWhileLeftByExit", "rollback", nullptr, nullptr},
    {"GuardedLoopBoundsError",
     "declare v varchar2(5) := 'x'; begin insert into dp_t (id, name) values (260, 'b'); "
     "commit; insert into dp_t (id, name) values (261, 'b'); "
     "for i in 1 .. to_number(v) loop commit; end loop; "
     "exception when others then insert into dp_t (id, name) values (262, 'h'); end;",
     nullptr, nullptr},
    {"RollbackAfterBoundsError", "rollback", nullptr, nullptr},
    {"GuardedLoopNullBound",
     "declare n number; begin insert into dp_t (id, name) values (290, 'v'); commit; "
     "for i in 1 .. n loop commit; end loop; "
     "exception when value_error then insert into dp_t (id, name) values (291, 'v'); end;",
     nullptr, nullptr},
    {"NullBoundTakenByHandler", "select name from dp_t where id = 291", "v", nullptr},
    {"RollbackAfterNullBound", "rollback", nullptr, nullptr},
    {"GuardedNestedLoopsCommitThenWork",
     "begin for i in 1 .. 2 loop for j in 1 .. 2 loop "
     "insert into dp_t (id, name) values (260 + 2 * i + j, 'n'); commit; end loop; "
     "insert into dp_t (id, name) values (270 + i, 'n'); end loop; "
     "insert into dp_t (id, name) values (275, 'n'); exception when others then null; end;",
     nullptr, nullptr},
    {"RollbackAfterNestedLoops", "rollback", nullptr, nullptr},
    {"GuardedLabelledLoopCommitThenWork",
     "begin <<passes>> for i in 1 .. 3 loop insert into dp_t (id, name) values (281 + i, 'e'); "
     "commit; exit passes when i = 2; end loop passes; "
     "insert into dp_t (id, name) values (284, 'e'); exception when others then null; end;",
     nullptr, nullptr},
    {"RollbackAfterLabelledLoop", "rollback", nullptr, nullptr},
    // A block with declarations in each pass: its variables start anew each time it is entered.
    {"GuardedDeclaringBlockInEachPass",
     "begin for i in 1 .. 2 loop declare n number := 10 * i; m number; begin "
     "m := nvl(m, 0) + 1; insert into dp_t (id, name) values (284 + i, n + 1 || '/' || m); "
     "commit; insert into dp_t (id, name) values (286 + i, n || '/' || m); "
     "exception when dup_val_on_index then null; end; end loop; "
     "insert into dp_t (id, name) values (289, 'd'); exception when others then null; end;",
     nullptr, nullptr},
    {"RollbackAfterDeclaringBlockInEachPass", "rollback", nullptr, nullptr},
    {"GuardedQueryLoopCommitThenWork",
     "begin for r in (select id from dp_t where id in (200, 202)) loop "
     "insert into dp_t (id, name) values (r.id + 76, 'q'); commit; end loop; "
     "insert into dp_t (id, name) values (280, 'q'); exception when others then null; end;",
     nullptr, nullptr},
    {"RollbackAfterGuardedQueryLoop", "rollback", nullptr, nullptr},
    // A loop over a query reads the rows the query had when the loop began, by the block's
    // variables; the query's errors go to the handlers.
    {"GuardedQueryLoopOverVariable",
     "declare lo number := 200; begin for r in (select id, name n, id * 2 from dp_t "
     "where id between lo and lo + 2 order by id desc) loop "
     "insert into dp_t (id, name) values (r.id + 95, r.n || 'v'); commit; end loop; "
     "insert into dp_t (id, name) values (298, 'v'); exception when others then null; end;",
     nullptr, nullptr},
    {"RollbackAfterQueryLoopOverVariable", "rollback", nullptr, nullptr},
    {"GuardedQueryLoopErrorTaken",
     "begin for r in (select 1 / (id - 202) q from dp_t where id in (200, 202) order by id) "
     "loop insert into dp_t (id, name) values (292, 'e'); commit; end loop; "
     "insert into dp_t (id, name) values (293, 'e'); "
     "exception when zero_divide then insert into dp_t (id, name) values (294, 'z'); end;",
     nullptr, nullptr},
    {"QueryErrorTakenBeforeAnyPass",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 292 and 294",
     "294=z", nullptr},
    {"RollbackAfterQueryError", "rollback", nullptr, nullptr},
    {"GuardedLoopsLeftTheirLastWork",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 250 and 299",
     "251=a,256=w,257=w,260=b,263=n,264=n,265=n,266=n,271=n,276=q,278=q,282=e,283=e,285=11/1,"
     "286=21/1,287=10/1,290=v,295=gv,297=gv",
     nullptr},
    // An open cursor reads on after a COMMIT or ROLLBACK, the rows it had at its OPEN whatever
    // the block changes between; a FETCH past its rows leaves the targets alone; what follows
    // the block's last COMMIT or ROLLBACK stays pending.
    {"HeldCursorRowsMade",
     "insert into dp_t (id, name) select 328 + 2 * level, chr(96 + level) from dual "
     "connect by level <= 3",
     nullptr, nullptr},
    {"CommitHeldCursorRows", "commit", nullptr, nullptr},
    {"CursorBatchesCommitted",
     "declare cursor c(lo number) is select id, name from dp_t where id between lo and 339 "
     "order by id; r c%rowtype; n number := 0; begin open c(330); loop fetch c into r; "
     "exit when c%notfound; n := n + 1; "
     "if c%rowcount = 1 then insert into dp_t (id, name) values (331, 'n'); end if; "
     "insert into dp_t (id, name) values (r.id + 10, r.name || c%rowcount); commit; end loop; "
     "close c; insert into dp_t (id, name) values (349, to_char(n)); end;",
     nullptr, nullptr},
    {"WorkAfterBatchesPending", "select name from dp_t where id = 349", "3", nullptr},
    {"RollbackAfterBatches", "rollback", nullptr, nullptr},
    {"EmptyCursorAcrossCommit",
     "declare cursor c is select name from dp_t where id = -1; v varchar2(10) := 'x'; begin "
     "open c; insert into dp_t (id, name) values (335, 'e'); commit; fetch c into v; "
     "insert into dp_t (id, name) values (336, v || c%rowcount || "
     "case when c%notfound then 'n' end); close c; end;",
     nullptr, nullptr},
    {"EmptyCursorFetchedNothing", "select name from dp_t where id = 336", "x0n", nullptr},
    {"RollbackAfterEmptyCursor", "rollback", nullptr, nullptr},
    {"CursorAcrossRollback",
     "declare cursor c is select name from dp_t where id in (330, 332) order by id; "
     "v varchar2(10); w varchar2(10); begin open c; fetch c into v; "
     "insert into dp_t (id, name) values (337, 'r'); rollback; fetch c into w; close c; "
     "insert into dp_t (id, name) values (338, v || w); end;",
     nullptr, nullptr},
    {"CursorReadOnAfterRollback", "select name from dp_t where id = 338", "ab", nullptr},
    {"RollbackAfterCursorAcrossRollback", "rollback", nullptr, nullptr},
    {"HeldCursorsLeftTheirWork",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 330 and 349",
     "330=a,331=n,332=b,334=c,335=e,340=a1,342=b2,344=c3", nullptr},
    // A definition run by EXECUTE IMMEDIATE commits what was pending before it, whether its
    // text is known before the block runs or made as it runs.
    {"PendingBeforeDefinition", "insert into dp_t (id, name) values (70, 'd')", nullptr, nullptr},
    {"DefinitionInBlock", "begin execute immediate 'create table dp_made (x number)'; end;",
     nullptr, nullptr},
    {"RollbackAfterDefinition", "rollback", nullptr, nullptr},
    {"DefinitionCommittedEarlierWork", "select count(*) from dp_t where id = 70", "1", nullptr},
    {"DefinitionStays", "select count(*) from dp_made", "0", nullptr},
    {"MadeDefinitionInBlock",
     "declare q varchar2(40) := 'drop table '; begin "
     "insert into dp_t (id, name) values (71, 'd'); q := q || 'dp_made'; execute immediate q; "
     "end;",
     nullptr, nullptr},
    {"RollbackAfterMadeDefinition", "rollback", nullptr, nullptr},
    {"MadeDefinitionCommittedWork", "select count(*) from dp_t where id = 71", "1", nullptr},
    {"DefinitionThenWork",
     "begin execute immediate 'create table dp_made (x number)'; "
     "insert into dp_t (id, name) values (171, 'd'); end;",
     nullptr, nullptr},
    {"RollbackAfterDefinitionThenWork", "rollback", nullptr, nullptr},
    {"WorkAfterDefinitionUndone", "select count(*) from dp_t where id = 171", "0", nullptr},
    {"MadeTableDropped", "drop table dp_made", nullptr, nullptr},
    // A block that starts with ROLLBACK reads the data without the work it undid; COMMIT and
    // ROLLBACK alone in a block end the session's transaction.
    {"PendingBeforeRollback", "insert into dp_t (id, name) values (72, 'r')", nullptr, nullptr},
    {"RollbackThenCount",
     "begin rollback; insert into dp_t (id, name) select 73, to_char(count(*)) from dp_t "
     "where id = 72; commit; end;",
     nullptr, nullptr},
    {"CountWithoutUndoneRow", "select name from dp_t where id = 73", "0", nullptr},
    {"PendingBeforeCommitAlone", "insert into dp_t (id, name) values (74, 'c')", nullptr,
     nullptr},
    {"CommitAlone", "begin commit; end;", nullptr, nullptr},
    {"PendingBeforeRollbackAlone", "insert into dp_t (id, name) values (75, 'r')", nullptr,
     nullptr},
    {"RollbackAlone", "BEGIN ROLLBACK; END;", nullptr, nullptr},
    {"RollbackAfterBoth", "rollback", nullptr, nullptr},
    {"CommittedAloneStays", "select listagg(id, ',') within group (order by id) from dp_t "
     "where id in (74, 75)", "74", nullptr},
    // A savepoint is gone with the transaction that set it.
    {"SavepointSet", "savepoint dp_a", nullptr, nullptr},
    {"SavepointCommitted", "commit", nullptr, nullptr},
    {"RollbackToErasedSavepoint", "rollback to dp_a", nullptr,
     "ORA-01086: savepoint 'DP_A' never established in this session or is invalid"},
    // SET TRANSACTION only begins a transaction; a read-only one changes nothing.
    {"PendingBeforeReadOnly", "insert into dp_t (id, name) values (76, 'o')", nullptr, nullptr},
    {"ReadOnlyAfterWork", "set transaction read only", nullptr, "ORA-01453"},
    {"RollbackBeforeReadOnly", "rollback", nullptr, nullptr},
    {"ReadOnlyBegun", "set transaction read only", nullptr, nullptr},
    {"ReadOnlyRefusesWork", "insert into dp_t (id, name) values (77, 'o')", nullptr, "ORA-01456"},
    {"ReadOnlyReads", "select count(*) from dp_t where id in (76, 77)", "0", nullptr},
    {"ReadOnlyEnded", "commit", nullptr, nullptr},
    {"CleanUpPending", "delete from dp_t", nullptr, nullptr},
    {"CommitCleanUp", "commit", nullptr, nullptr},
};

// In a session that commits only when told, with work pending before the block: the block's
// COMMIT commits that work with its own, and what comes after it is undone by the block's
// error; a block that fails before its COMMIT leaves that work pending; a ROLLBACK undoes it,
// and the block reads the data without it. Run in this order.
inline const DialectCase kPlsqlPendingEndCases[] = {
    {"NoWorkBeforePending", "commit", nullptr, nullptr},
    {"PendingBeforeLaterCommit", "insert into dp_t (id, name) values (90, 'p')", nullptr,
     nullptr},
    {"LaterCommit",
     "begin insert into dp_t (id, name) values (91, 'b'); commit; end;", nullptr, nullptr},
    {"RollbackAfterLaterCommit", "rollback", nullptr, nullptr},
    {"LaterCommitKeptPendingWork",
     "select listagg(id, ',') within group (order by id) from dp_t where id >= 90", "90,91",
     nullptr},
    {"PendingBeforeCommitThenError", "insert into dp_t (id, name) values (93, 'p')", nullptr,
     nullptr},
    {"LaterCommitThenError",
     "begin insert into dp_t (id, name) values (94, 'b'); commit; "
     "insert into dp_t (id, name) values (95, 'a'); raise_application_error(-20001, 'late'); end;",
     nullptr, "ORA-20001: late"},
    {"RollbackAfterCommitThenError", "rollback", nullptr, nullptr},
    {"CommitThenErrorKeptPendingWork",
     "select listagg(id, ',') within group (order by id) from dp_t where id >= 93", "93,94",
     nullptr},
    {"PendingBeforeEarlyError", "insert into dp_t (id, name) values (96, 'p')", nullptr, nullptr},
    {"ErrorBeforeCommit",
     "begin insert into dp_t (id, name) values (97, 'b'); "
     "raise_application_error(-20002, 'early'); commit; end;",
     nullptr, "ORA-20002: early"},
    {"WorkBeforeFailedBlockPending",
     "select listagg(id, ',') within group (order by id) from dp_t where id >= 96", "96",
     nullptr},
    {"RollbackAfterEarlyError", "rollback", nullptr, nullptr},
    {"FailedBlockLeftNothing", "select count(*) from dp_t where id >= 96", "0", nullptr},
    {"PendingBeforeLaterRollback", "insert into dp_t (id, name) values (98, 'p')", nullptr,
     nullptr},
    {"LaterRollbackThenCount",
     "begin insert into dp_t (id, name) values (99, 'b'); rollback; "
     "insert into dp_t (id, name) select 100, to_char(count(*)) from dp_t where id in (98, 99); "
     "end;",
     nullptr, nullptr},
    {"CommitAfterLaterRollback", "commit", nullptr, nullptr},
    {"OnlyWorkAfterRollbackStays",
     "select listagg(id || name, ',') within group (order by id) from dp_t where id >= 98",
     "1000", nullptr},
    {"PendingBeforeCommitThenWork", "insert into dp_t (id, name) values (103, 'p')", nullptr,
     nullptr},
    {"LaterCommitThenWork",
     "begin insert into dp_t (id, name) values (104, 'b'); commit; "
     "insert into dp_t (id, name) values (105, 'a'); end;",
     nullptr, nullptr},
    {"RollbackAfterLaterCommitThenWork", "rollback", nullptr, nullptr},
    {"WorkAfterLaterCommitUndone",
     "select listagg(id, ',') within group (order by id) from dp_t where id between 103 and 105",
     "103,104", nullptr},
    // A cursor open across the block's COMMIT reads on after it, the work before ended with it.
    {"PendingBeforeHeldCursor", "insert into dp_t (id, name) values (108, 'p')", nullptr,
     nullptr},
    {"HeldCursorAfterPendingWork",
     "declare cursor c is select name from dp_t where id = 104; v varchar2(10); begin open c; "
     "commit; fetch c into v; close c; insert into dp_t (id, name) values (109, v); end;",
     nullptr, nullptr},
    {"HeldCursorReadAfterCommit", "select name from dp_t where id = 109", "b", nullptr},
    {"RollbackAfterHeldCursor", "rollback", nullptr, nullptr},
    {"HeldCursorCommittedPendingWork",
     "select listagg(id || name, ',') within group (order by id) from dp_t "
     "where id between 108 and 109",
     "108p", nullptr},
    // A block whose COMMIT stands among its own statements runs once: what it took before the
    // COMMIT (a sequence's value) it takes once, and its values go on after the COMMIT.
    {"SequenceOfPartedBlock", "create sequence dp_parted_seq", nullptr, nullptr},
    {"PendingBeforeSequenceBlock", "insert into dp_t (id, name) values (110, 'p')", nullptr,
     nullptr},
    {"SequenceTakenBeforeCommit",
     "declare n number; d date := to_date('05.03.2024', 'DD.MM.YYYY'); s varchar2(10) := 'ab '; "
     "x number := 1.5; begin select dp_parted_seq.nextval into n from dual; x := x * 2; "
     "insert into dp_t (id, name) values (111, to_char(n)); commit; "
     "insert into dp_t (id, name) values (112, n || '|' || x); "
     "insert into dp_t (id, name) values (113, to_char(d, 'DDMMYY') || s); end;",
     nullptr, nullptr},
    {"ValuesGoOnAfterCommit",
     "select listagg(name, ',') within group (order by id) from dp_t where id in (112, 113)",
     "1|3,050324ab ", nullptr},
    {"RollbackAfterSequenceBlock", "rollback", nullptr, nullptr},
    {"SequenceTakenOnce", "select dp_parted_seq.nextval from dual", "2", nullptr},
    {"PartedBlockLeftItsLastWork",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 110 and 113",
     "110=p,111=1", nullptr},
    {"SequenceOfPartedBlockDropped", "drop sequence dp_parted_seq", nullptr, nullptr},
    {"PendingBeforeOutBind", "insert into dp_t (id, name) values (101, 'p')", nullptr, nullptr},
};

// Then a block that commits that work gives back its out-bind, reading what it committed; and
// one run with nothing pending gives back what it read after its COMMIT.
inline const BlockCase kPlsqlPendingEndBlockCases[] = {
    {"OutBindAfterLaterCommit",
     "declare n number; begin insert into dp_t (id, name) values (102, 'b'); commit; "
     "select count(*) into n from dp_t where id in (101, 102); :r := n; end;",
     "2"},
    // with nothing pending before it, its work after the COMMIT read back and left pending
    {"OutBindOfWorkAfterCommit",
     "declare n number; begin insert into dp_t (id, name) values (106, 'b'); commit; "
     "insert into dp_t (id, name) values (107, 'a'); "
     "select count(*) into n from dp_t where id in (106, 107); :r := n; end;",
     "2"},
    // with that work pending, an out-bind set before its ROLLBACK goes on after it
    {"OutBindSetBeforeLaterRollback",
     "declare n number := 2; begin :r := n * 10; rollback; :r := :r + n; end;", "22"},
};

// And the session's rollback after them finds that work committed, and undoes what the second
// did after its COMMIT.
inline const DialectCase kPlsqlPendingEndCommittedCases[] = {
    {"RollbackAfterOutBind", "rollback", nullptr, nullptr},
    {"OutBindBlockCommitted", "select count(*) from dp_t where id in (101, 102)", "2", nullptr},
    {"OutBindBlockLeftItsLastWork",
     "select listagg(id, ',') within group (order by id) from dp_t where id in (106, 107)",
     "106", nullptr},
};

inline const DialectCase kPlsqlPendingEndCleanUpCases[] = {
    {"RollbackBeforeCleanUp", "rollback", nullptr, nullptr},
    {"CleanUpPendingEnds", "delete from dp_t where id >= 90", nullptr, nullptr},
    {"CommitCleanUpPendingEnds", "commit", nullptr, nullptr},
};

// What stays refused by name.
inline const DialectCase kPlsqlRuntimeErrorCases[] = {
    // SIMPLE_INTEGER is NOT NULL: its declaration must give it a value
    {"SimpleIntegerWithoutValue",
     "declare n simple_integer; begin n := 1; end;", nullptr,
     "PLS-00218: a variable declared NOT NULL must have an initialization assignment"},
    {"NotNullNumberWithoutValue", "declare n number not null; begin n := 1; end;", nullptr,
     "PLS-00218: a variable declared NOT NULL must have an initialization assignment"},
    // A call that no form of the routine takes is the compiler's refusal, the routine's own or
    // the block's.
    {"StoredProcedureGivenTooMuch", "begin dp_text_arg('a', 'b'); end;", nullptr,
     "PLS-00306: wrong number or types of arguments in call to 'DP_TEXT_ARG'"},
    // The same call as SQL's CALL statement is refused as a query's call is.
    {"StoredProcedureCalledWithTooMuch", "CALL dp_text_arg('a', 'b')", nullptr,
     "ORA-06553: PLS-306: wrong number or types of arguments in call to 'DP_TEXT_ARG'"},
    {"StoredProcedureCalledWithNothing", "call dp_text_arg()", nullptr,
     "ORA-06553: PLS-306: wrong number or types of arguments in call to 'DP_TEXT_ARG'"},
    {"PutLineGivenTooMuch", "begin dbms_output.put_line('a', 'b'); end;", nullptr,
     "PLS-00306: wrong number or types of arguments in call to 'PUT_LINE'"},
    {"PutGivenNothingInBlock", "declare n number := 1; begin dbms_output.put(); n := 2; end;",
     nullptr, "PLS-00306: wrong number or types of arguments in call to 'PUT'"},
    {"StoredFunctionGivenTooMuchInBlockQuery",
     "declare v varchar2(5); begin select dp_tick(1) into v from dual; end;", nullptr,
     "PLS-00306: wrong number or types of arguments in call to 'DP_TICK'"},
    {"PackageOfTextMade", "create or replace package dp_text_pkg is procedure p(x varchar2); end;",
     nullptr, nullptr},
    {"PackageBodyOfTextMade",
     "create or replace package body dp_text_pkg is procedure p(x varchar2) is begin null; end; "
     "end;",
     nullptr, nullptr},
    {"PackageProcedureGivenTooMuch", "begin dp_text_pkg.p('a', 'b'); end;", nullptr,
     "PLS-00306: wrong number or types of arguments in call to 'P'"},
    {"PackageProcedureCalledWithTooMuch", "call dp_text_pkg.p('a', 'b')", nullptr,
     "ORA-06553: PLS-306: wrong number or types of arguments in call to 'P'"},
    {"OwnProcedureGivenTooMuch",
     "declare procedure p(x varchar2) is begin null; end; begin p('a', 'b'); end;", nullptr,
     "PLS-00306: wrong number or types of arguments in call to"},
    {"OwnFunctionGivenTooMuch",
     "declare v varchar2(5); function f(x varchar2) return varchar2 is begin return x; end; "
     "begin v := f('a', 'b'); end;",
     nullptr, "PLS-00306: wrong number or types of arguments in call to"},
    {"ToNumberInitialValueUnhandled",
     "declare n number := to_number('x1', '99'); begin null; end;", nullptr,
     "ORA-06502: PL/SQL: numeric or value error: character to number conversion error"},
    {"DeclarationPrecisionUnhandled", "declare n number(2) := 100; begin null; end;", nullptr,
     "ORA-06502: PL/SQL: numeric or value error: number precision too large"},
    {"NullVarrayUnhandled",
     "declare type v is varray(2) of number; a v; begin a.extend; end;", nullptr,
     "ORA-06531: Reference to uninitialized collection"},
    {"VarrayLimitUnhandled",
     "declare type v is varray(1) of number; a v := v(); begin a.extend(2); end;", nullptr,
     "ORA-06532: Subscript outside of limit"},
    // A routine of the server sets no savepoint of the session's transaction.
    {"SavepointInBlock",
     "begin insert into dp_t (id, name) values (34, 'a'); savepoint a; "
     "insert into dp_t (id, name) values (35, 'b'); rollback to a; end;",
     nullptr, "ORA-03001: unimplemented feature: SAVEPOINT and ROLLBACK TO SAVEPOINT in PL/SQL"},
    {"RollbackToSavepointInHandler",
     "begin savepoint start_here; insert into dp_t (id, name) values (1, 'a'); "
     "exception when others then rollback to savepoint start_here; end;",
     nullptr, "ORA-03001: unimplemented feature: SAVEPOINT and ROLLBACK TO SAVEPOINT in PL/SQL"},
    {"NothingOfRefusedBlocks", "select count(*) from dp_t", "0", nullptr},
};

}  // namespace qoci_dialect
