#pragma once
// Collections of the schema's and of a package's types in stored code, blocks and SQL: single
// elements and ranges deleted and the methods that pass over the gaps, TABLE() of what is
// left, MULTISET INTERSECT and EXCEPT, a VARRAY's limit and the errors of a collection never
// made or read beyond its count, run through both Oracle component sets. Each result is the
// one Oracle documents.
#include "platform/tests/oci_sql/dialect_cases.h"

namespace qoci_dialect {

inline const DialectCase kCollectionCases[] = {
    {"NumbersTypeMade", "create or replace type cc_nums as table of number", nullptr, nullptr},
    {"TrioTypeMade", "create or replace type cc_trio as varray(3) of number", nullptr, nullptr},
    // DELETE(i) and DELETE(m, n) leave gaps: COUNT, FIRST, LAST, NEXT, PRIOR and EXISTS pass
    // over them, a deleted element reads as NO_DATA_FOUND, and assigning it makes it again.
    {"GapsMade",
     "create or replace function cc_gaps return varchar2 is "
     "x cc_nums := cc_nums(10, 20, 30, 40, 50, 60); s varchar2(200); i pls_integer; begin "
     "x.delete(2); x.delete(4, 5); "
     "s := x.count || ':' || x.first || ':' || x.last || ':' || x.next(1) || ':' || "
     "x.prior(6) || ':' || nvl(to_char(x.next(6)), '-') || ':' || "
     "case when x.exists(2) then 'y' else 'n' end || case when x.exists(3) then 'y' else 'n' "
     "end || ':'; i := x.first; while i is not null loop s := s || x(i) || ','; "
     "i := x.next(i); end loop; "
     "begin s := s || x(4); exception when no_data_found then s := s || ':nd'; end; "
     "x(4) := 44; s := s || ':' || x.count || ':' || x.next(3); return s; end;",
     nullptr, nullptr},
    {"GapsRead", "select cc_gaps() from dual", "3:1:6:3:3:-:ny:10,30,60,:nd:4:4", nullptr},
    // A collection with gaps assigned to another keeps them there.
    {"GapsCopiedMade",
     "create or replace function cc_gaps_copied return varchar2 is "
     "x cc_nums := cc_nums(1, 2, 3, 4); y cc_nums; begin x.delete(2); y := x; x.delete(3); "
     "return y.count || ':' || y.next(1) || ':' || y.last || ':' || x.count || ':' || "
     "case when y.exists(2) then 'y' else 'n' end; end;",
     nullptr, nullptr},
    {"GapsCopiedRead", "select cc_gaps_copied() from dual", "3:3:4:2:n", nullptr},
    {"GapsCopiedDropped", "drop function cc_gaps_copied", nullptr, nullptr},
    // TABLE() of a collection with gaps gives the elements left, in SQL and in a block.
    {"GappedFunctionMade",
     "create or replace function cc_gapped(n number) return cc_nums is "
     "x cc_nums := cc_nums(); begin for i in 1 .. n loop x.extend; x(i) := i * 10; end loop; "
     "x.delete(2); x.delete(n - 1, n); return x; end;",
     nullptr, nullptr},
    {"TableOfGapped",
     "select listagg(column_value, ',') within group (order by column_value), count(*) "
     "from table(cc_gapped(6))",
     "10,30,40|3", nullptr},
    {"GappedInBlockMade",
     "create or replace function cc_gapped_count return varchar2 is "
     "x cc_nums := cc_nums(1, 2, 3, 4); n number; t number; begin x.delete(1); x.delete(3); "
     "select count(*), sum(column_value) into n, t from table(x); "
     "return n || ':' || t || ':' || x.count; end;",
     nullptr, nullptr},
    {"GappedInBlockRead", "select cc_gapped_count() from dual", "2:6:2", nullptr},
    // A collection with gaps given to a procedure's IN parameter: its deleted elements stay gone.
    {"GappedGivenToProcedureMade",
     "create or replace procedure cc_gapped_sum(x cc_nums, s out varchar2) is begin "
     "select count(*) || ':' || sum(column_value) into s from table(x); end;",
     nullptr, nullptr},
    {"GappedGivenToProcedure",
     "declare x cc_nums := cc_nums(1, 2, 3); s varchar2(20); begin x.delete(2); "
     "cc_gapped_sum(x, s); if s <> '2:4' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"GappedGivenToProcedureDropped", "drop procedure cc_gapped_sum", nullptr, nullptr},
    // The routine given it sees the caller's indexes: FIRST, LAST, NEXT, PRIOR, EXISTS and a
    // walk pass over the gaps, a copy it deletes from keeps them; a collection without gaps and
    // a constructor go as ever. The same for a procedure the block declares.
    {"GappedWalkMade",
     "create or replace function cc_gapped_walk(x cc_nums) return varchar2 is "
     "s varchar2(200); i pls_integer; begin "
     "s := x.count || ':' || x.first || ':' || x.last || ':' || x.next(1) || ':' || "
     "x.prior(3) || ':' || case when x.exists(2) then 'y' else 'n' end || ':'; "
     "i := x.first; while i is not null loop s := s || i || '=' || x(i) || ','; "
     "i := x.next(i); end loop; return s; end;",
     nullptr, nullptr},
    {"GappedCopyMade",
     "create or replace procedure cc_gapped_copy(x cc_nums, s out varchar2) is "
     "y cc_nums := x; begin y.delete(y.first); "
     "s := y.count || ':' || y.first || ':' || x.count || ':' || x.first; end;",
     nullptr, nullptr},
    {"GappedIndexesSeenByCallee",
     "declare x cc_nums := cc_nums(10, 20, 30, 40); y cc_nums := cc_nums(7, 8); "
     "s varchar2(200); t varchar2(50); begin x.delete(2); x.delete(4); "
     "s := cc_gapped_walk(x); cc_gapped_copy(x, t); s := s || '|' || t || '|' || "
     "cc_gapped_walk(y) || '|' || cc_gapped_walk(cc_nums(5)); "
     "if s <> '2:1:3:3:1:n:1=10,3=30,|1:3:2:1|2:1:2:2:2:y:1=7,2=8,|1:1:1::1:n:1=5,' then "
     "raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"GappedIndexesSeenInQuery", "select cc_gapped_walk(cc_nums(1, 2)) from dual",
     "2:1:2:2:2:y:1=1,2=2,", nullptr},
    {"GappedIndexesSeenByOwnProcedure",
     "declare x cc_nums := cc_nums(5, 6, 7); s varchar2(50); "
     "procedure show(c cc_nums) is begin s := c.first || ':' || c.last || ':' || c.count || "
     "':' || case when c.exists(1) then 'y' else 'n' end || ':' || c.next(c.first); end; "
     "begin x.delete(1); show(x); "
     "if s <> '2:3:2:n:3' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"GappedPackageMade",
     "create or replace package cc_gap_pk is function span(x cc_nums) return varchar2; end;",
     nullptr, nullptr},
    {"GappedPackageBodyMade",
     "create or replace package body cc_gap_pk is function span(x cc_nums) return varchar2 is "
     "begin return x.first || '-' || x.last || '/' || x.count; end; end;",
     nullptr, nullptr},
    {"GappedIndexesSeenByPackage",
     "declare x cc_nums := cc_nums(1, 2, 3, 4); s varchar2(20); begin x.delete(1); x.delete(3); "
     "s := cc_gap_pk.span(x => x); "
     "if s <> '2-4/2' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"GappedPackageDropped", "drop package cc_gap_pk", nullptr, nullptr},
    // A procedure's IN OUT and OUT collections come back with the indexes it deleted, as does a
    // block's own procedure's; a function's collection assigned in a block keeps them (SQL
    // reads it closed up, TableOfGapped).
    {"GappedGivenBackMade",
     "create or replace procedure cc_gapped_back(x in out cc_nums) is begin "
     "x.delete(x.first); x(x.last) := x(x.last) * 10; end;",
     nullptr, nullptr},
    {"GappedOutMade",
     "create or replace procedure cc_gapped_out(x out cc_nums) is begin "
     "x := cc_nums(1, 2, 3, 4); x.delete(2, 3); end;",
     nullptr, nullptr},
    {"GappedIndexesGivenBack",
     "declare x cc_nums := cc_nums(1, 2, 3, 4); y cc_nums; s varchar2(100); "
     "procedure own(c in out cc_nums) is begin c.delete(c.first); end; "
     "begin x.delete(3); cc_gapped_back(x); cc_gapped_out(y); "
     "s := x.count || ':' || x.first || ':' || x.last || ':' || x.next(x.first) || ':' || "
     "x(x.last) || ':' || case when x.exists(3) then 'y' else 'n' end || '|' || y.count || "
     "':' || y.next(1) || ':' || y.last; own(y); s := s || '|' || y.count || ':' || y.first; "
     "if s <> '2:2:4:4:40:n|2:4:4|1:4' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"GappedFunctionOutMade",
     "create or replace function cc_gapped_fn(x in out cc_nums, y out cc_nums) return number is "
     "begin x.delete(x.first); y := cc_nums(1, 2, 3, 4); y.delete(2, 3); "
     "return x.count + y.count; end;",
     nullptr, nullptr},
    {"GappedFunctionOutGivenBack",
     "declare x cc_nums := cc_nums(1, 2, 3, 4); y cc_nums; n number; s varchar2(100); begin "
     "x.delete(3); n := cc_gapped_fn(x, y); s := n || '|' || x.count || ':' || x.first || ':' || "
     "x.next(x.first) || '|' || y.count || ':' || y.next(1) || ':' || y.last; "
     "if s <> '4|2:2:4|2:4:4' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"GappedFunctionOutDropped", "drop function cc_gapped_fn", nullptr, nullptr},
    // a package's function without parentheses read by its methods
    {"GappedPackageFunctionMade",
     "create or replace package cc_pf is function gapped return cc_nums; end cc_pf;", nullptr,
     nullptr},
    {"GappedPackageFunctionBodyMade",
     "create or replace package body cc_pf is function gapped return cc_nums is "
     "x cc_nums := cc_nums(1, 2, 3, 4); begin x.delete(2); return x; end; end cc_pf;",
     nullptr, nullptr},
    {"GappedPackageFunctionMethods",
     "declare s varchar2(50); begin s := cc_pf.gapped.count || ':' || cc_pf.gapped.last || ':' || "
     "cc_pf.gapped.next(1) || ':' || cc_pf.gapped().count; "
     "if s <> '3:4:3:3' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // … and beside a variable, with FIRST, LAST and EXISTS in expressions
    {"GappedPackageFunctionBesideVariable",
     "declare s varchar2(50); n number := 5; begin s := cc_pf.gapped.count || ':' || n; "
     "s := s || ':' || (cc_pf.gapped.first + n) || ':' || (n - cc_pf.gapped.last) || ':' || "
     "case when cc_pf.gapped.exists(n - 3) then 'y' else 'n' end; "
     "if s <> '3:5:6:1:n' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"GappedPackageFunctionDropped", "drop package cc_pf", nullptr, nullptr},
    {"PackageCollectionMade",
     "create or replace package cc_pv is v cc_nums := cc_nums(1, 2, 3, 4); end cc_pv;", nullptr,
     nullptr},
    {"PackageCollectionBesideVariable",
     "declare s varchar2(50); n number := 5; begin cc_pv.v.delete(2); "
     "s := cc_pv.v.count || ':' || n; "
     "s := s || ':' || (cc_pv.v.first + n) || ':' || (n - cc_pv.v.last) || ':' || "
     "case when cc_pv.v.exists(n - 3) then 'y' else 'n' end || cc_pv.v.next(1); "
     "if s <> '3:5:6:1:n3' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"PackageCollectionDropped", "drop package cc_pv", nullptr, nullptr},
    // An object type's constructor is not made in PL/SQL here: a clear refusal, in a block and
    // in a stored function when it runs, never the server's words
    {"ObjectTypeMade", "create or replace type cc_pt as object (x number, y number)", nullptr,
     nullptr},
    {"ObjectConstructorInBlock", "declare p cc_pt; begin p := cc_pt(1, 2); end;", nullptr,
     "ORA-03001: unimplemented feature: constructor of object type CC_PT"},
    {"ObjectConstructorInFunctionMade",
     "create or replace function cc_pt_of(n number) return cc_pt is "
     "begin return cc_pt(n, n * 10); end;",
     nullptr, nullptr},
    {"ObjectConstructorInFunction", "declare p cc_pt; begin p := cc_pt_of(3); end;", nullptr,
     "ORA-03001: unimplemented feature: constructor of object type CC_PT"},
    {"ObjectConstructorFunctionDropped", "drop function cc_pt_of", nullptr, nullptr},
    {"ObjectTypeDropped", "drop type cc_pt", nullptr, nullptr},
    {"GappedReturnedToBlock",
     "declare x cc_nums; s varchar2(100); begin x := cc_gapped(6); "
     "s := x.count || ':' || x.first || ':' || x.last || ':' || x.next(1) || ':' || x(3); "
     "begin s := s || ':' || x(2); exception when no_data_found then s := s || ':nd'; end; "
     "x.extend; x(x.last) := 70; s := s || ':' || x.last || ':' || x.count; "
     "if s <> '3:1:4:3:30:nd:7:4' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"GappedReturnedAsFirstValue",
     "declare x cc_nums := cc_gapped(6); y cc_nums default cc_gapped(4); s varchar2(100); "
     "begin s := x.count || ':' || x.last || ':' || x.next(1) || '|' || y.count || ':' || "
     "y.last || ':' || y.prior(4); "
     "if s <> '3:4:3|1:1:1' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // a call of itself: its own value has the gaps it gives, not those of the call inside
    {"GappedReturnedThroughItselfMade",
     "create or replace function cc_gapped_again(n number) return cc_nums is "
     "x cc_nums := cc_nums(1, 2, 3); begin if n > 0 then x := cc_gapped_again(n - 1); "
     "return cc_nums(x.count, x.last, x.next(1)); end if; x.delete(2); return x; end;",
     nullptr, nullptr},
    {"GappedReturnedThroughItself",
     "declare y cc_nums; s varchar2(50); begin y := cc_gapped_again(1); "
     "s := y.count || ':' || y.last || ':' || y(1) || y(2) || y(3); "
     "if s <> '3:3:233' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"GappedReturnedThroughItselfDropped", "drop function cc_gapped_again", nullptr, nullptr},
    {"GappedReturnedByOwnFunction",
     "declare x cc_nums; s varchar2(100); function odd(n number) return cc_nums is "
     "r cc_nums := cc_nums(); begin for i in 1 .. n loop r.extend; r(i) := i; "
     "if mod(i, 2) = 0 then r.delete(i); end if; end loop; return r; end; "
     "begin x := odd(5); s := x.count || ':' || x.last || ':' || x.next(1); "
     "if s <> '3:5:3' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // A function's collection read where it is called: its methods and elements pass over the
    // indexes it deleted (NO_DATA_FOUND at one), and a routine given it sees them.
    {"GappedReturnedInExpression",
     "declare s varchar2(200); begin "
     "s := cc_gapped(6).count || ':' || cc_gapped(6).first || ':' || cc_gapped(6).last || ':' || "
     "cc_gapped(6).next(1) || ':' || cc_gapped(6).prior(4) || ':' || "
     "case when cc_gapped(6).exists(2) then 'y' else 'n' end || ':' || cc_gapped(6)(3) || '|' || "
     "cc_gapped_walk(cc_gapped(6)) || '|' || cc_gapped_walk(x => cc_gapped(n => 3)); "
     "begin s := s || ':' || cc_gapped(6)(2); exception when no_data_found then "
     "s := s || ':nd'; end; "
     "if s <> '3:1:4:3:3:n:30|3:1:4:3:1:n:1=10,3=30,4=40,|1:1:1::1:n:1=10,:nd' then "
     "raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // A package's collection keeps its gaps from one call and statement to the next; TABLE()
    // reads what is left; assigned anew it has none.
    {"GappedPackageStateMade",
     "create or replace package cc_gap_st is v cc_nums := cc_nums(1, 2, 3, 4, 5); "
     "procedure cut(k number); function shown return varchar2; function kept return cc_nums; "
     "end;",
     nullptr, nullptr},
    {"GappedPackageStateBodyMade",
     "create or replace package body cc_gap_st is procedure cut(k number) is begin "
     "v.delete(k); end; function shown return varchar2 is s varchar2(100); "
     "i pls_integer := v.first; begin while i is not null loop s := s || i || '=' || v(i) || "
     "','; i := v.next(i); end loop; return v.count || ':' || s; end; "
     "function kept return cc_nums is begin return v; end; end;",
     nullptr, nullptr},
    {"GappedPackageStateKept",
     "declare s varchar2(200); n number; m number; y cc_nums; begin cc_gap_st.cut(2); "
     "cc_gap_st.v.delete(4); y := cc_gap_st.v; y.delete(y.last); "
     "s := cc_gap_st.shown || '|' || cc_gap_st.v.count || ':' || cc_gap_st.v.last || ':' || "
     "cc_gap_st.v.next(1) || ':' || case when cc_gap_st.v.exists(2) then 'y' else 'n' end || "
     "':' || y.count || y.last; "
     "begin n := cc_gap_st.v(4); exception when no_data_found then s := s || ':nd'; end; "
     "cc_gap_st.v(2) := 20; select count(*), sum(column_value) into n, m "
     "from table(cc_gap_st.v); s := s || '|' || cc_gap_st.shown || '|' || n || ':' || m; "
     "if s <> '3:1=1,3=3,5=5,|3:5:3:n:23:nd|4:1=1,2=20,3=3,5=5,|4:29' then "
     "raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"GappedPackageStateRead", "select cc_gap_st.shown() from dual", "4:1=1,2=20,3=3,5=5,",
     nullptr},
    {"GappedPackageStateGiven",
     "declare s varchar2(100); y cc_nums; begin s := cc_gapped_walk(cc_gap_st.v); "
     "y := cc_gap_st.kept; s := s || '|' || y.count || ':' || y.last || ':' || y.next(3); "
     "if s <> '4:1:5:2:2:y:1=1,2=20,3=3,5=5,|4:5:5' then raise_application_error(-20001, s); "
     "end if; end;",
     nullptr, nullptr},
    {"GappedPackageStateAssigned",
     "begin cc_gap_st.v := cc_nums(7, 8, 9); if cc_gap_st.shown <> '3:1=7,2=8,3=9,' then "
     "raise_application_error(-20001, cc_gap_st.shown); end if; cc_gap_st.cut(1); end;",
     nullptr, nullptr},
    {"GappedPackageStateCutAgain", "select cc_gap_st.shown() from dual", "2:2=8,3=9,", nullptr},
    {"GappedPackageStateDropped", "drop package cc_gap_st", nullptr, nullptr},
    {"GappedGivenBackDropped", "drop procedure cc_gapped_back", nullptr, nullptr},
    {"GappedOutDropped", "drop procedure cc_gapped_out", nullptr, nullptr},
    // what carries the deleted indexes is no argument a caller sees
    {"GappedWalkArguments",
     "select argument_name from all_arguments where object_name = 'CC_GAPPED_WALK' "
     "and argument_name is not null",
     "X", nullptr},
    {"GappedWalkDropped", "drop function cc_gapped_walk", nullptr, nullptr},
    {"GappedCopyDropped", "drop procedure cc_gapped_copy", nullptr, nullptr},
    // DELETE of everything, and a range the wrong way round (nothing goes).
    {"DeletedWholeMade",
     "create or replace function cc_deleted return varchar2 is "
     "x cc_nums := cc_nums(1, 2, 3); begin x.delete(3, 1); x.delete(0); "
     "if x.count <> 3 then return 'kept ' || x.count; end if; "
     "x.delete; return x.count || ':' || nvl(to_char(x.first), '-'); end;",
     nullptr, nullptr},
    {"DeletedWholeRead", "select cc_deleted() from dual", "0:-", nullptr},
    // MULTISET INTERSECT and EXCEPT: ALL (the default) keeps as many copies as both sides, or
    // the first beyond the second, hold; DISTINCT each value once.
    {"ListedMade",
     "create or replace function cc_listed(x cc_nums) return varchar2 is s varchar2(100); "
     "begin for r in (select column_value v from table(x) order by 1) loop s := s || r.v; "
     "end loop; return s; end;",
     nullptr, nullptr},
    {"MultisetsMade",
     "create or replace function cc_multisets return varchar2 is "
     "a cc_nums := cc_nums(1, 2, 2, 2, 3); b cc_nums := cc_nums(4, 3, 2, 2); "
     "begin "
     "return cc_listed(a multiset intersect b) || ':' || cc_listed(a multiset intersect all b) || "
     "':' || "
     "cc_listed(a multiset intersect distinct b) || ':' || cc_listed(a multiset except b) || ':' "
     "|| "
     "cc_listed(a multiset except distinct b) || ':' || cc_listed(b multiset except all a); end;",
     nullptr, nullptr},
    {"MultisetsRead", "select cc_multisets() from dual", "223:223:23:12:1:4", nullptr},
    {"TableOfMultisets",
     "select (select listagg(column_value, ',') within group (order by column_value) "
     "from table(cc_nums(5, 6, 6, 7) multiset intersect cc_nums(6, 7, 8))), "
     "(select listagg(column_value, ',') within group (order by column_value) "
     "from table(cc_nums(5, 6, 6, 7) multiset except distinct cc_nums(6, 8))) from dual",
     "6,7|5,7", nullptr},
    // A VARRAY of the schema grows no further than its limit.
    {"TrioGrownMade",
     "create or replace function cc_trio_grown(n number) return varchar2 is "
     "x cc_trio := cc_trio(1); begin x.extend(n); return x.count || '/' || x.limit; "
     "exception when subscript_outside_limit then return sqlcode || ' ' || sqlerrm; end;",
     nullptr, nullptr},
    {"TrioGrownRead", "select cc_trio_grown(2), cc_trio_grown(3) from dual",
     "3/3|-6532 ORA-06532: Subscript outside of limit", nullptr},
    {"TrioOverfullMade",
     "create or replace function cc_trio_overfull return number is "
     "x cc_trio := cc_trio(1, 2, 3); begin x.extend; return x.count; end;",
     nullptr, nullptr},
    {"TrioOverfullRefused", "select cc_trio_overfull() from dual", nullptr, "ORA-06532"},
    // A collection never made, and an element beyond its count or below 1.
    {"CollectionErrorsMade",
     "create or replace function cc_errors(k number) return varchar2 is "
     "x cc_nums; y cc_trio := cc_trio(1, 2); v number; begin "
     "if k = 1 then x.extend; elsif k = 2 then v := x.count; elsif k = 3 then x(1) := 1; "
     "elsif k = 4 then v := y(3); elsif k = 5 then y(3) := 1; elsif k = 6 then v := y(0); "
     "elsif k = 7 then return case when x.exists(1) then 'y' else 'n' end; end if; "
     "return 'none'; exception when others then return sqlcode; end;",
     nullptr, nullptr},
    {"CollectionErrorsRead",
     "select cc_errors(1), cc_errors(2), cc_errors(3), cc_errors(4), cc_errors(5), "
     "cc_errors(6), cc_errors(7) from dual",
     "-6531|-6531|-6531|-6533|-6533|-6532|n", nullptr},
    // A package header's collection types: its body names them bare, other units and blocks
    // as pkg.type; a pipelined function of the package gives one to TABLE().
    {"PackageTypesMade",
     "create or replace package cc_pk is type nums is table of number; "
     "type trio is varray(3) of varchar2(10); "
     "function evens(n number) return nums; function joined(t trio) return varchar2; "
     "function piped(n number) return nums pipelined; end cc_pk;",
     nullptr, nullptr},
    {"PackageTypesBodyMade",
     "create or replace package body cc_pk is "
     "function evens(n number) return nums is r nums := nums(); begin "
     "for i in 1 .. n loop r.extend; r(r.count) := 2 * i; end loop; return r; end; "
     "function joined(t trio) return varchar2 is s varchar2(100); begin "
     "for i in 1 .. t.count loop s := s || t(i); end loop; return s || '/' || t.limit; end; "
     "function piped(n number) return nums pipelined is begin "
     "for i in 1 .. n loop pipe row(i); end loop; return; end; end cc_pk;",
     nullptr, nullptr},
    {"PackageTypesUserMade",
     "create or replace function cc_pk_user return varchar2 is "
     "x cc_pk.nums := cc_pk.evens(4); t cc_pk.trio := cc_pk.trio('a', 'b'); s number := 0; "
     "begin x.delete(2); for i in 1 .. x.last loop if x.exists(i) then s := s + x(i); end if; "
     "end loop; t.extend; t(3) := 'c'; return x.count || ':' || s || ':' || cc_pk.joined(t); "
     "end;",
     nullptr, nullptr},
    {"PackageTypesUsed", "select cc_pk_user() from dual", "3:16:abc/3", nullptr},
    {"TableOfPackageTypePipelined", "select sum(column_value), count(*) from table(cc_pk.piped(4))",
     "10|4", nullptr},
    // The header made again with the same types keeps the body's routines.
    {"PackageTypesMadeAgain",
     "create or replace package cc_pk is type nums is table of number; "
     "type trio is varray(3) of varchar2(10); "
     "function evens(n number) return nums; function joined(t trio) return varchar2; "
     "function piped(n number) return nums pipelined; end cc_pk;",
     nullptr, nullptr},
    {"PackageTypesUsedAgain", "select cc_pk_user() from dual", "3:16:abc/3", nullptr},
    {"PackageVarrayOverfull",
     "declare t cc_pk.trio := cc_pk.trio('a', 'b', 'c'); begin t.extend; end;", nullptr,
     "ORA-06532"},
    {"PackageVarrayMadeOverfull",
     "declare t cc_pk.trio; begin t := cc_pk.trio('a', 'b', 'c', 'd'); end;", nullptr, "ORA-06532"},
    {"PackageTypeSignatureMade",
     "create or replace function cc_pk_first(t cc_pk.trio) return cc_pk.nums is "
     "r cc_pk.nums := cc_pk.nums(); begin r.extend; r(1) := length(t(1)); return r; end;",
     nullptr, nullptr},
    {"PackageTypeSignatureUsed",
     "declare r cc_pk.nums; begin r := cc_pk_first(cc_pk.trio('abc')); "
     "if r.count <> 1 or r(1) <> 3 then raise_application_error(-20001, 'wrong'); end if; end;",
     nullptr, nullptr},
    {"PackageTypeSignatureDropped", "drop function cc_pk_first", nullptr, nullptr},
    // A constructor of one text element is no cast of the text to the collection.
    {"WordsTypeMade", "create or replace type cc_words as table of varchar2(10)", nullptr, nullptr},
    {"OneWordMade",
     "declare w cc_words := cc_words('a'); t cc_pk.trio := cc_pk.trio('b'); begin w.extend; "
     "w(2) := t(1); t.extend; if w.count <> 2 or w(1) || w(2) <> 'ab' or t.count <> 2 then "
     "raise_application_error(-20001, 'wrong'); end if; end;",
     nullptr, nullptr},
    {"WordsTypeDropped", "drop type cc_words", nullptr, nullptr},
    // A VARRAY's limit changed alone keeps the body's routines too.
    {"PackageLimitChanged",
     "create or replace package cc_pk is type nums is table of number; "
     "type trio is varray(4) of varchar2(10); "
     "function evens(n number) return nums; function joined(t trio) return varchar2; "
     "function piped(n number) return nums pipelined; end cc_pk;",
     nullptr, nullptr},
    {"PackageLimitChangedUsed",
     "declare t cc_pk.trio := cc_pk.trio('a', 'b', 'c', 'd'); begin "
     "if cc_pk.joined(t) <> 'abcd/4' then raise_application_error(-20001, 'wrong'); end if; end;",
     nullptr, nullptr},
    {"PackageTypesUserDropped", "drop function cc_pk_user", nullptr, nullptr},
    {"PackageWithTypesDropped", "drop package cc_pk", nullptr, nullptr},
    {"PackageWithTypesGone", "select count(*) from user_objects where object_name = 'CC_PK'", "0",
     nullptr},
    // A collection parameter's single elements deleted: its gaps go back to the caller.
    {"ParameterDeleteMade",
     "create or replace procedure cc_cut(c in out cc_nums, k number) is "
     "begin c.delete(k); end;",
     nullptr, nullptr},
    {"ParameterDeleteGivenBack",
     "declare x cc_nums := cc_nums(1, 2, 3); begin cc_cut(x, 2); "
     "if x.count <> 2 or x.exists(2) or x.last <> 3 or x(3) <> 3 then "
     "raise_application_error(-20001, x.count || ':' || x.last); end if; end;",
     nullptr, nullptr},
    {"ParameterDeleteDropped", "drop procedure cc_cut", nullptr, nullptr},
    // BULK COLLECT fills a schema-type collection, whose gaps are then its own.
    {"BulkCollectedMade",
     "create or replace function cc_bulk return varchar2 is x cc_nums; n number := 0; begin "
     "select column_value bulk collect into x from table(cc_nums(5, 6, 7)); x.delete(2); "
     "return x.count || ':' || x.last || ':' || x(3); end;",
     nullptr, nullptr},
    {"BulkCollectedRead", "select cc_bulk() from dual", "2:3:7", nullptr},
    // With gaps, an index beyond the count or below 1 is still an error of its own, a deleted
    // one NO_DATA_FOUND.
    {"GapErrorsMade",
     "create or replace function cc_gap_errors(k number) return varchar2 is "
     "x cc_nums := cc_nums(1, 2, 3); v number; begin x.delete(2); "
     "if k = 1 then v := x(4); elsif k = 2 then x(4) := 1; elsif k = 3 then v := x(0); "
     "elsif k = 4 then v := x(2); end if; return 'none'; "
     "exception when no_data_found then return 'nd'; when others then return sqlcode; end;",
     nullptr, nullptr},
    {"GapErrorsRead",
     "select cc_gap_errors(1), cc_gap_errors(2), cc_gap_errors(3), cc_gap_errors(4) from dual",
     "-6533|-6533|-6532|nd", nullptr},
    {"GapErrorsDropped", "drop function cc_gap_errors", nullptr, nullptr},
    {"CollectionErrorsDropped", "drop function cc_errors", nullptr, nullptr},
    {"BulkCollectedDropped", "drop function cc_bulk", nullptr, nullptr},
    {"TrioOverfullDropped", "drop function cc_trio_overfull", nullptr, nullptr},
    {"TrioGrownDropped", "drop function cc_trio_grown", nullptr, nullptr},
    {"MultisetsDropped", "drop function cc_multisets", nullptr, nullptr},
    {"ListedDropped", "drop function cc_listed", nullptr, nullptr},
    {"DeletedWholeDropped", "drop function cc_deleted", nullptr, nullptr},
    {"GappedInBlockDropped", "drop function cc_gapped_count", nullptr, nullptr},
    {"GappedFunctionDropped", "drop function cc_gapped", nullptr, nullptr},
    {"GapsDropped", "drop function cc_gaps", nullptr, nullptr},
    // A collection with gaps given as a declaration's first value keeps them there.
    {"GapsDeclaredMade",
     "create or replace function cc_gaps_declared return varchar2 is "
     "x cc_nums := cc_nums(1, 2, 3, 4); s varchar2(100); type lt is table of number; "
     "a lt := lt(10, 20, 30); begin x.delete(2); a.delete(1); "
     "declare y cc_nums := x; b lt default a; begin x.delete(3); "
     "s := y.count || ':' || y.next(1) || ':' || y.last || ':' || "
     "case when y.exists(2) then 'y' else 'n' end || ':' || b.count || ':' || b.first || ':' || "
     "b(3) || ':' || x.count; end; return s; end;",
     nullptr, nullptr},
    {"GapsDeclaredRead", "select cc_gaps_declared() from dual", "3:3:4:n:2:2:30:2", nullptr},
    {"GapsDeclaredDropped", "drop function cc_gaps_declared", nullptr, nullptr},
    // A package's collection variables element by element, from another unit and in the
    // package's own body: read, assigned, grown, cut, their limit kept.
    {"PackageVariablesMade",
     "create or replace package cc_pv is type nums is table of number; "
     "type trio is varray(3) of varchar2(10); v nums := nums(1, 2, 3); t trio := trio('a'); "
     "procedure grow(n number); function total return number; end cc_pv;",
     nullptr, nullptr},
    {"PackageVariablesBodyMade",
     "create or replace package body cc_pv is procedure grow(n number) is begin v.extend(n); "
     "for k in v.count - n + 1 .. v.count loop v(k) := k * 10; end loop; end; "
     "function total return number is s number := 0; begin "
     "for k in v.first .. v.last loop s := s + v(k); end loop; return s; end; end cc_pv;",
     nullptr, nullptr},
    {"PackageVariablesUsed",
     "declare s varchar2(200); begin "
     "s := cc_pv.v.count || ':' || cc_pv.v(2) || ':' || cc_pv.v.last || ':' || "
     "case when cc_pv.v.exists(4) then 'y' else 'n' end; "
     "cc_pv.v(2) := 22; cc_pv.v.extend; cc_pv.v(4) := 4; cc_pv.grow(2); "
     "s := s || ';' || cc_pv.v.count || ':' || cc_pv.v(2) || ':' || cc_pv.v(6) || ':' || "
     "cc_pv.total(); cc_pv.t.extend(2); cc_pv.t(3) := 'c'; "
     "s := s || ';' || cc_pv.t.count || cc_pv.t.limit || cc_pv.t(3); cc_pv.v.trim; "
     "s := s || ';' || cc_pv.v.count; "
     "if s <> '3:2:3:n;6:22:60:140;33c;5' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"PackageVariableMemberOf",
     "declare s varchar2(9); begin if 22 member of cc_pv.v then s := 'y'; end if; "
     "if 2 not member of cc_pv.v then s := s || 'n'; end if; "
     "if s is null or s <> 'yn' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"PackageVariableBeyondCount", "declare n number; begin n := cc_pv.v(9); end;", nullptr,
     "ORA-06533"},
    {"PackageVariableBeyondLimit", "begin cc_pv.t.extend; end;", nullptr, "ORA-06532"},
    {"PackageVariablesDropped", "drop package cc_pv", nullptr, nullptr},
    // A package's associative array and REF CURSOR types: its body names them bare, other
    // units as pkg.t; a type of the body is its routines' own.
    {"PackageLocalTypesMade",
     "create or replace package cc_pt is "
     "type arr is table of varchar2(10) index by pls_integer; "
     "type words is table of number index by varchar2(10); type rc is ref cursor; "
     "function f return varchar2; function opened return rc; end cc_pt;",
     nullptr, nullptr},
    {"PackageLocalTypesBodyMade",
     "create or replace package body cc_pt is type nums is table of number; "
     "function f return varchar2 is x arr; w words; n nums := nums(4, 5); c rc; "
     "s varchar2(10); begin x(5) := 'y'; x(-2) := 'q'; w('k') := 7; n.extend; n(3) := 6; "
     "open c for select 'z' from dual; fetch c into s; close c; "
     "return x(5) || x.count || x.first || w('k') || n.count || n(3) || s; end; "
     "function opened return rc is c rc; begin "
     "open c for select 'a' from dual union all select 'b' from dual; return c; end; end cc_pt;",
     nullptr, nullptr},
    {"PackageLocalTypesRead", "select cc_pt.f() from dual", "y2-2736z", nullptr},
    {"PackageLocalTypesUsed",
     "declare x cc_pt.arr; w cc_pt.words; c cc_pt.rc; s varchar2(10); t varchar2(10); begin "
     "x(3) := 'q'; w('a') := 1; c := cc_pt.opened(); "
     "loop fetch c into s; exit when c%notfound; t := t || s; end loop; close c; "
     "if x(3) || x.count || w('a') || t <> 'q11ab' then "
     "raise_application_error(-20001, x(3) || x.count || w('a') || t); end if; end;",
     nullptr, nullptr},
    {"PackageLocalTypesDropped", "drop package cc_pt", nullptr, nullptr},
    // In SQL too a collection type's constructor of one text is no cast of the text.
    {"OneTextTypeMade", "create or replace type cc_texts as table of varchar2(10)", nullptr,
     nullptr},
    {"OneTextInTable",
     "select t.column_value, cardinality(cc_texts('xy')) from table(cc_texts('ab')) t", "ab|1",
     nullptr},
    {"OneTextCounterMade",
     "create or replace function cc_texts_count(t cc_texts) return number is begin "
     "return t.count * 10 + length(t(1)); end;",
     nullptr, nullptr},
    {"OneTextGivenToFunction",
     "select cc_texts_count(cc_texts('abc')), cc_texts_count(cc_texts('a', 'b')) from dual",
     "13|21", nullptr},
    // The session user's name before a table's, a type's or a function's is the user's own.
    {"OwnNamesQualified",
     "select (select count(*) from scott.dl_dept), scott.cc_texts_count(scott.cc_texts('abcd')), "
     "cardinality(scott.cc_texts('x')), cc_texts_count(scott.cc_texts('a', 'b')) from dual",
     "4|14|1|21", nullptr},
    {"OwnNamesQualifiedInBlock",
     "declare x scott.cc_texts := scott.cc_texts('a', 'b'); y cc_texts := scott.cc_texts('q'); "
     "s varchar2(20); begin "
     "s := x.count || y.count || x(2) || y(1) || scott.cc_texts_count(scott.cc_texts('abc')); "
     "if s <> '21bq13' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    // Whether a collection holds a value: Oracle's NULL where it holds a NULL and not the value.
    {"OneTextMemberOf",
     "select case when 'a' member of cc_texts('a') then 1 else 0 end, "
     "case when 'b' not member cc_texts('a') then 1 else 0 end, "
     "(select count(*) from dual where 'b' member of cc_texts('a', 'b')), "
     "case when 'c' member of cc_texts('a', null) then 1 "
     "when 'c' not member of cc_texts('a', null) then 2 else 3 end from dual",
     "1|1|1|3", nullptr},
    // MEMBER OF in PL/SQL: of a block's own type, NOT and OF left out, in a block's query, and
    // of a collection with gaps (a deleted element is no member).
    {"MemberOfInBlock",
     "declare type t is table of varchar2(5); v t := t('a', null); x cc_nums := cc_nums(4, 5); "
     "b boolean; n number; s varchar2(20); begin "
     "b := 'c' member of v; s := case when b is null then 'u' when b then 't' else 'f' end; "
     "b := 'a' member v; s := s || case when b is null then 'u' when b then 't' else 'f' end; "
     "b := null member of v; s := s || case when b is null then 'u' when b then 't' else 'f' end; "
     "b := 'c' not member of t('a', 'b'); "
     "s := s || case when b is null then 'u' when b then 't' else 'f' end; "
     "select count(*) into n from dual where 5 member of x and 6 not member of x; s := s || n; "
     "if s <> 'utut1' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"MemberOfGappedMade",
     "create or replace function cc_member(k number) return varchar2 is "
     "x cc_nums := cc_nums(1, 2, 3); s varchar2(9); begin x.delete(k); "
     "if k member of x then s := 'y'; elsif k not member of x then s := 'n'; end if; "
     "return s || case when (k + 1) member of x then 'y' else 'n' end; end;",
     nullptr, nullptr},
    {"MemberOfGappedRead", "select cc_member(1), cc_member(3) from dual", "ny|nn", nullptr},
    {"MemberOfGappedDropped", "drop function cc_member", nullptr, nullptr},
    // A package's collection type's constructor of one text, in SQL and in a block.
    {"PackageWordsMade",
     "create or replace package cc_pk is type words is table of varchar2(10); "
     "function n(w words) return number; end cc_pk;",
     nullptr, nullptr},
    {"PackageWordsBodyMade",
     "create or replace package body cc_pk is function n(w words) return number is begin "
     "return w.count * 10 + length(w(1)); end; end cc_pk;",
     nullptr, nullptr},
    {"PackageWordsOfOneText",
     "select cc_pk.n(cc_pk.words('abc')), cc_pk.n(scott.cc_pk.words('a', 'b')), "
     "cardinality(cc_pk.words('xy')), scott.cc_pk.n(cc_pk.words('q')) from dual",
     "13|21|1|11", nullptr},
    {"PackageWordsOfOneTextInBlock",
     "declare x cc_pk.words := cc_pk.words('abc'); s varchar2(20); begin "
     "s := x.count || x(1) || cc_pk.n(cc_pk.words('abcd')); "
     "if s <> '1abc14' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"PackageWordsDropped", "drop package cc_pk", nullptr, nullptr},
    {"OneTextCounterDropped", "drop function cc_texts_count", nullptr, nullptr},
    {"OneTextTypeDropped", "drop type cc_texts", nullptr, nullptr},
    {"TrioTypeDropped", "drop type cc_trio", nullptr, nullptr},
    {"NumbersTypeDropped", "drop type cc_nums", nullptr, nullptr},
};

}  // namespace qoci_dialect
