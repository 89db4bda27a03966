#pragma once
// A cursor open across a COMMIT reads on after it, the rows it had at its OPEN, wherever its
// OPEN, FETCH and CLOSE stand: in different branches, blocks or loop passes, a cursor variable
// opened for a query or a text, inside statements that handlers guard, or never closed. What
// the block does after its last COMMIT stays pending. Run in this order over dp_t of
// plsql_cases.h, in a session that commits only when told.
#include "platform/tests/oci_sql/plsql_cases.h"

namespace qoci_dialect {

inline const DialectCase kHeldCursorCases[] = {
    {"NothingPendingBeforeHeldCursors", "commit", nullptr, nullptr},
    {"HeldCursorsRowsMade",
     "insert into dp_t (id, name) select 400 + level, chr(96 + level) from dual "
     "connect by level <= 3",
     nullptr, nullptr},
    {"CommitHeldCursorsRows", "commit", nullptr, nullptr},
    // OPEN in an IF's branch, FETCH and CLOSE after it; a row added after the OPEN is not read
    {"OpenInBranchAcrossCommit",
     "declare cursor c is select name from dp_t where id between 401 and 409 order by id; "
     "v varchar2(10); w varchar2(10); x varchar2(10) := '-'; begin "
     "if 1 = 1 then open c; end if; insert into dp_t (id, name) values (404, 'n'); commit; "
     "fetch c into v; fetch c into w; fetch c into x; fetch c into x; close c; "
     "insert into dp_t (id, name) values (410, v || w || x); end;",
     nullptr, nullptr},
    {"OpenInBranchReadAsOfOpen", "select name from dp_t where id = 410", "abc", nullptr},
    {"RollbackAfterOpenInBranch", "rollback", nullptr, nullptr},
    // CLOSE in an IF's branch after the COMMIT
    {"CloseInBranchAcrossCommit",
     "declare cursor c is select name from dp_t where id between 401 and 409 order by id; "
     "v varchar2(10); begin open c; insert into dp_t (id, name) values (405, 'n'); commit; "
     "fetch c into v; if c%found then close c; end if; "
     "insert into dp_t (id, name) values (411, v); end;",
     nullptr, nullptr},
    {"RollbackAfterCloseInBranch", "rollback", nullptr, nullptr},
    // OPEN in a loop's first pass, a COMMIT in each pass, CLOSE after the loop
    {"OpenInPassClosedAfterLoop",
     "declare cursor c is select name from dp_t where id between 401 and 403 order by id; "
     "v varchar2(10); s varchar2(10); begin for i in 1 .. 3 loop "
     "if i = 1 then open c; end if; fetch c into v; s := s || v; "
     "insert into dp_t (id, name) values (411 + i, v); commit; end loop; close c; "
     "insert into dp_t (id, name) values (415, s); end;",
     nullptr, nullptr},
    {"RollbackAfterOpenInPass", "rollback", nullptr, nullptr},
    // OPEN in an inner block, CLOSE in a handler after the COMMIT
    {"OpenInBlockClosedInHandler",
     "declare cursor c is select name from dp_t where id between 401 and 403 order by id; "
     "v varchar2(10); s varchar2(1); begin begin open c; end; commit; "
     "begin fetch c into v; raise no_data_found; exception when no_data_found then "
     "close c; s := case when c%isopen then 'o' else 'c' end; "
     "insert into dp_t (id, name) values (443, v || s); end; end;",
     nullptr, nullptr},
    {"ClosedInHandlerRead", "select name from dp_t where id = 443", "ac", nullptr},
    {"RollbackAfterClosedInHandler", "rollback", nullptr, nullptr},
    // opened in an inner block that ends before the COMMIT, never closed
    {"InnerBlockCursorBeforeCommit",
     "declare v varchar2(10); begin declare cursor c is select name from dp_t "
     "where id = 403; begin open c; fetch c into v; end; "
     "insert into dp_t (id, name) values (406, v); commit; rollback; "
     "insert into dp_t (id, name) values (449, v); end;",
     nullptr, nullptr},
    {"InnerBlockCursorWorkAfterPending", "select name from dp_t where id = 449", "c", nullptr},
    {"RollbackAfterInnerBlockCursor", "rollback", nullptr, nullptr},
    // never closed: the block's end closes it
    {"NeverClosedAcrossCommit",
     "declare cursor c is select name from dp_t where id = 402; v varchar2(10); begin "
     "open c; commit; fetch c into v; insert into dp_t (id, name) values (416, v); end;",
     nullptr, nullptr},
    {"NeverClosedRead", "select name from dp_t where id = 416", "b", nullptr},
    {"RollbackAfterNeverClosed", "rollback", nullptr, nullptr},
    // a cursor variable opened for a query, fetched in a loop that commits each row
    {"CursorVariableAcrossCommits",
     "declare c sys_refcursor; v varchar2(10); n number := 0; begin "
     "open c for select name from dp_t where id between 401 and 403 order by id desc; "
     "loop fetch c into v; exit when c%notfound; n := n + 1; "
     "insert into dp_t (id, name) values (416 + n, v); commit; end loop; close c; "
     "insert into dp_t (id, name) values (420, to_char(n)); end;",
     nullptr, nullptr},
    {"CursorVariableWorkAfterPending", "select name from dp_t where id = 420", "3", nullptr},
    {"RollbackAfterCursorVariable", "rollback", nullptr, nullptr},
    // … opened for a text with binds, and for a text made as the block runs
    {"CursorVariableTextAcrossCommit",
     "declare c sys_refcursor; v varchar2(10); s varchar2(10); "
     "q varchar2(100) := 'select name from dp_t where id in (401, 403) order by id desc'; "
     "begin open c for 'select name from dp_t where id between :lo and :hi order by id' "
     "using 401, 402; commit; fetch c into v; s := v; fetch c into v; s := s || v; close c; "
     "open c for q; insert into dp_t (id, name) values (421, s); commit; fetch c into v; "
     "s := s || v; fetch c into v; close c; insert into dp_t (id, name) values (422, s || v); "
     "end;",
     nullptr, nullptr},
    {"CursorVariableTextRead", "select name from dp_t where id = 422", "abca", nullptr},
    {"RollbackAfterCursorVariableText", "rollback", nullptr, nullptr},
    // inside statements that handlers guard: an explicit cursor and a cursor FOR loop
    {"GuardedCursorAcrossCommits",
     "declare cursor c is select name from dp_t where id between 401 and 403 order by id; "
     "v varchar2(10); n number := 0; begin open c; loop fetch c into v; "
     "exit when c%notfound; n := n + 1; insert into dp_t (id, name) values (422 + n, v); "
     "commit; end loop; close c; insert into dp_t (id, name) values (426, 'g' || n); "
     "exception when others then insert into dp_t (id, name) values (427, 'h'); end;",
     nullptr, nullptr},
    {"GuardedCursorWorkAfterPending", "select name from dp_t where id = 426", "g3", nullptr},
    {"RollbackAfterGuardedCursor", "rollback", nullptr, nullptr},
    {"GuardedCursorLoopAcrossCommits",
     "declare cursor c(lo number) is select id, name from dp_t where id between lo and 403 "
     "order by id; begin for r in c(402) loop "
     "insert into dp_t (id, name) values (r.id + 26, r.name); commit; end loop; "
     "insert into dp_t (id, name) values (430, 'f'); "
     "exception when others then insert into dp_t (id, name) values (431, 'h'); end;",
     nullptr, nullptr},
    {"GuardedCursorLoopWorkAfterPending", "select name from dp_t where id = 430", "f", nullptr},
    {"RollbackAfterGuardedCursorLoop", "rollback", nullptr, nullptr},
    // the cursor's error goes to the handlers before any pass
    {"GuardedCursorLoopErrorTaken",
     "declare cursor c is select 1 / (id - 403) q from dp_t where id in (401, 403) order by id; "
     "begin for r in c loop insert into dp_t (id, name) values (432, 'e'); commit; end loop; "
     "insert into dp_t (id, name) values (433, 'e'); "
     "exception when zero_divide then insert into dp_t (id, name) values (434, 'z'); end;",
     nullptr, nullptr},
    {"GuardedCursorErrorBeforeAnyPass",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 432 and 434",
     "434=z", nullptr},
    {"RollbackAfterGuardedCursorLoopError", "rollback", nullptr, nullptr},
    // a ROLLBACK after the COMMIT leaves it reading on
    {"HeldCursorAcrossCommitAndRollback",
     "declare cursor c is select name from dp_t where id between 401 and 403 order by id; "
     "v varchar2(10); w varchar2(10); begin if 1 = 1 then open c; end if; commit; "
     "fetch c into v; insert into dp_t (id, name) values (435, 'r'); rollback; "
     "fetch c into w; close c; insert into dp_t (id, name) values (436, v || w); end;",
     nullptr, nullptr},
    {"HeldCursorReadOnAfterRollback", "select name from dp_t where id = 436", "ab", nullptr},
    {"RollbackAfterCommitAndRollback", "rollback", nullptr, nullptr},
    // with work pending before the block: the block's COMMIT commits it too
    {"PendingBeforeOpenInBranch", "insert into dp_t (id, name) values (437, 'p')", nullptr,
     nullptr},
    {"OpenInBranchAfterPendingWork",
     "declare cursor c is select name from dp_t where id between 402 and 403 order by id; "
     "v varchar2(10); begin if 1 = 1 then open c; end if; commit; fetch c into v; "
     "if v is not null then close c; end if; insert into dp_t (id, name) values (438, v); end;",
     nullptr, nullptr},
    {"OpenInBranchAfterPendingRead", "select name from dp_t where id = 438", "b", nullptr},
    {"RollbackAfterOpenInBranchPending", "rollback", nullptr, nullptr},
    {"PendingBeforeCursorVariable", "insert into dp_t (id, name) values (445, 'p')", nullptr,
     nullptr},
    {"CursorVariableAfterPendingWork",
     "declare c sys_refcursor; v varchar2(10); begin "
     "open c for select name from dp_t where id in (401, 403) order by id desc; commit; "
     "fetch c into v; close c; insert into dp_t (id, name) values (446, v); end;",
     nullptr, nullptr},
    {"CursorVariableAfterPendingRead", "select name from dp_t where id = 446", "c", nullptr},
    {"RollbackAfterCursorVariablePending", "rollback", nullptr, nullptr},
    {"PendingBeforeOpenInPass", "insert into dp_t (id, name) values (447, 'p')", nullptr,
     nullptr},
    {"OpenInPassAfterPendingWork",
     "declare cursor c is select name from dp_t where id between 401 and 403 order by id; "
     "v varchar2(10); s varchar2(10); begin for i in 1 .. 2 loop "
     "if i = 1 then open c; end if; fetch c into v; s := s || v; commit; end loop; close c; "
     "insert into dp_t (id, name) values (448, s); end;",
     nullptr, nullptr},
    {"OpenInPassAfterPendingRead", "select name from dp_t where id = 448", "ab", nullptr},
    {"RollbackAfterOpenInPassPending", "rollback", nullptr, nullptr},
    // opened again while open: CURSOR_ALREADY_OPEN, the work before the COMMIT kept
    {"HeldCursorOpenedAgain",
     "declare cursor c is select name from dp_t where id = 401; begin "
     "if 1 = 1 then open c; end if; insert into dp_t (id, name) values (439, 'o'); commit; "
     "open c; end;",
     nullptr, "ORA-06511"},
    // a ROLLBACK of the transaction that opened it: it reads on, the work before undone
    {"OpenedThenRolledBack",
     "declare c sys_refcursor; v varchar2(10); w varchar2(10); d date; begin "
     "open c for select name, to_date('05.03.2024', 'DD.MM.YYYY') from dp_t "
     "where id between 401 and 403 order by id; fetch c into v, d; "
     "if 1 = 1 then insert into dp_t (id, name) values (440, 'r'); rollback; end if; "
     "fetch c into w, d; insert into dp_t (id, name) values (441, v || w || to_char(d, 'DDMM')); "
     "commit; fetch c into w, d; rollback; fetch c into w, d; "
     "insert into dp_t (id, name) values (442, w || c%rowcount); close c; end;",
     nullptr, nullptr},
    {"OpenedThenRolledBackReadOn", "select name from dp_t where id = 442", "c3", nullptr},
    {"RollbackAfterOpenedThenRolledBack", "rollback", nullptr, nullptr},
    {"HeldCursorsLeftTheirCommittedWork",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 404 and 449",
     "404=n,405=n,406=c,412=a,413=b,414=c,417=c,418=b,419=a,421=ab,423=a,424=b,425=c,428=b,429=c,"
     "437=p,439=o,441=ab0503,445=p,447=p",
     nullptr},
    {"CleanUpHeldCursors", "delete from dp_t where id between 400 and 449", nullptr, nullptr},
    {"CommitCleanUpHeldCursors", "commit", nullptr, nullptr},
    // A cursor variable over rows it locks (a query or a text FOR UPDATE) fetches them; after a
    // COMMIT or ROLLBACK it fetches no more: fetch out of sequence.
    {"LockedRowsMade",
     "insert into dp_t (id, name) select 400 + level, chr(96 + level) from dual "
     "connect by level <= 3",
     nullptr, nullptr},
    {"CommitLockedRows", "commit", nullptr, nullptr},
    {"CursorVariableLocksRows",
     "declare c sys_refcursor; q varchar2(100) := 'select name from dp_t where id = 401 "
     "for update'; v varchar2(10); w varchar2(10); x varchar2(10); begin "
     "open c for select name from dp_t where id between 401 and 403 order by id for update; "
     "fetch c into v; fetch c into w; close c; "
     "open c for 'select name from dp_t where id = 403 for update'; fetch c into w; close c; "
     "open c for q; fetch c into x; "
     "insert into dp_t (id, name) values (410, v || w || x || c%rowcount); close c; end;",
     nullptr, nullptr},
    {"CursorVariableLocksRowsRead", "select name from dp_t where id = 410", "aca1", nullptr},
    {"LockingCursorVariableAfterCommit",
     "declare c sys_refcursor; v varchar2(10); begin "
     "open c for select name from dp_t where id between 401 and 403 order by id for update; "
     "fetch c into v; insert into dp_t (id, name) values (411, v); commit; fetch c into v; "
     "insert into dp_t (id, name) values (412, v); end;",
     nullptr, "ORA-01002"},
    {"LockingTextAfterCommitHandled",
     "declare c sys_refcursor; v varchar2(10); begin "
     "open c for 'select name from dp_t where id between 401 and 403 order by id for update'; "
     "fetch c into v; commit; begin fetch c into v; exception when others then "
     "insert into dp_t (id, name) values (413, v || sqlcode); end; end;",
     nullptr, nullptr},
    {"LockingQueryAfterCommitHandled",
     "declare c sys_refcursor; v varchar2(10); begin "
     "open c for select name from dp_t where id between 402 and 403 order by id for update; "
     "fetch c into v; commit; begin fetch c into v; exception when others then "
     "insert into dp_t (id, name) values (417, v || sqlcode); end; end;",
     nullptr, nullptr},
    {"CommitLockingTextHandled", "commit", nullptr, nullptr},
    {"LockingVariableTextAfterRollback",
     "declare c sys_refcursor; q varchar2(100) := 'select name from dp_t "
     "where id between 401 and 403 order by id for update'; v varchar2(10); begin "
     "open c for q; fetch c into v; insert into dp_t (id, name) values (414, v); rollback; "
     "fetch c into v; insert into dp_t (id, name) values (415, v); end;",
     nullptr, "ORA-01002"},
    {"LockingVariableTextAfterCommit",
     "declare c sys_refcursor; q varchar2(100) := 'select name from dp_t "
     "where id between 401 and 403 order by id for update'; v varchar2(10); begin "
     "open c for q; fetch c into v; commit; begin fetch c into v; exception when others then "
     "insert into dp_t (id, name) values (416, v || sqlcode); end; end;",
     nullptr, nullptr},
    {"LockingCursorVariablesKeptWhatOracleKeeps",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 410 and 419",
     "410=aca1,411=a,413=a-1002,416=a-1002,417=b-1002", nullptr},
    {"CleanUpLockingCursorVariables", "delete from dp_t where id between 400 and 449", nullptr,
     nullptr},
    {"CommitCleanUpLockingCursorVariables", "commit", nullptr, nullptr},
    // Columns of one name (two tables' ids): the rows kept across the COMMIT are read by
    // place, whether the cursor is opened for a query, a text, a variable's text or declared.
    {"SameNamedRowsMade",
     "insert into dp_t (id, name) select 400 + level, chr(96 + level) from dual "
     "connect by level <= 3",
     nullptr, nullptr},
    {"CommitSameNamedRows", "commit", nullptr, nullptr},
    {"SameNamedColumnsAcrossCommit",
     "declare c sys_refcursor; a number; b number; n varchar2(10); m varchar2(10); begin "
     "open c for select x.id, y.id, x.name, y.name from dp_t x join dp_t y on y.id = x.id + 1 "
     "where x.id between 401 and 402 order by x.id; commit; fetch c into a, b, n, m; "
     "insert into dp_t (id, name) values (450, a || b || n || m); commit; "
     "fetch c into a, b, n, m; close c; "
     "insert into dp_t (id, name) values (451, a || b || n || m); end;",
     nullptr, nullptr},
    {"SameNamedColumnsRead",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 450 and 451",
     "450=401402ab,451=402403bc", nullptr},
    {"RollbackAfterSameNamedColumns", "rollback", nullptr, nullptr},
    {"SameNamedColumnsOfTextAcrossCommit",
     "declare c sys_refcursor; a number; b number; begin "
     "open c for 'select x.id, y.id from dp_t x, dp_t y where y.id = x.id + 1 "
     "and x.id between :lo and :hi order by x.id' using 401, 402; commit; "
     "fetch c into a, b; fetch c into a, b; close c; "
     "insert into dp_t (id, name) values (452, a || '-' || b); end;",
     nullptr, nullptr},
    {"SameNamedColumnsOfTextRead", "select name from dp_t where id = 452", "402-403", nullptr},
    {"RollbackAfterSameNamedColumnsOfText", "rollback", nullptr, nullptr},
    {"SameNamedColumnsOfVariableAcrossCommit",
     "declare c sys_refcursor; a varchar2(10); b varchar2(10); "
     "q varchar2(200) := 'select x.name, y.name from dp_t x, dp_t y "
     "where y.id = x.id + 2 and x.id = 401'; begin open c for q; commit; fetch c into a, b; "
     "close c; insert into dp_t (id, name) values (453, a || b); end;",
     nullptr, nullptr},
    {"SameNamedColumnsOfVariableRead", "select name from dp_t where id = 453", "ac", nullptr},
    {"RollbackAfterSameNamedColumnsOfVariable", "rollback", nullptr, nullptr},
    {"SameNamedColumnsOfDeclaredCursor",
     "declare cursor c is select x.id, y.id from dp_t x join dp_t y on y.id = x.id + 1 "
     "where x.id = 401; a number; b number; begin if 1 = 1 then open c; end if; commit; "
     "fetch c into a, b; close c; insert into dp_t (id, name) values (454, a || '-' || b); end;",
     nullptr, nullptr},
    {"SameNamedColumnsOfDeclaredCursorRead", "select name from dp_t where id = 454", "401-402",
     nullptr},
    {"RollbackAfterSameNamedColumnsOfDeclaredCursor", "rollback", nullptr, nullptr},
    {"SameNamedColumnsKeptTheirCommittedWork",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 450 and 459",
     "450=401402ab", nullptr},
    // every column of two tables ("x.*, y.*"), names shared: held too, read by place, a row
    // added after the OPEN not read; work after the COMMIT stays pending
    {"StarsOfTwoTablesAcrossCommit",
     "declare c sys_refcursor; a number; n varchar2(10); b number; m varchar2(10); "
     "s varchar2(10); begin open c for select x.*, y.* from dp_t x join dp_t y "
     "on y.id = x.id + 1 where x.id between 401 and 403 order by x.id; "
     "insert into dp_t (id, name) values (404, 'd'); commit; loop fetch c into a, n, b, m; "
     "exit when c%notfound; s := s || n || m; end loop; "
     "insert into dp_t (id, name) values (455, s || c%rowcount || (b - a)); close c; end;",
     nullptr, nullptr},
    {"StarsOfTwoTablesRead", "select name from dp_t where id = 455", "abbc21", nullptr},
    {"RollbackAfterStarsOfTwoTables", "rollback", nullptr, nullptr},
    {"StarsOfDeclaredCursorAcrossCommit",
     "declare cursor c (lo number) is select x.id, y.*, x.* from dp_t x, dp_t y "
     "where y.id = x.id + 2 and x.id = lo; i number; a number; n varchar2(10); b number; "
     "m varchar2(10); begin if 1 = 1 then open c(401); end if; commit; "
     "fetch c into i, a, n, b, m; close c; "
     "insert into dp_t (id, name) values (456, i || n || m || a); end;",
     nullptr, nullptr},
    {"StarsOfDeclaredCursorRead", "select name from dp_t where id = 456", "401ca403", nullptr},
    {"RollbackAfterStarsOfDeclaredCursor", "rollback", nullptr, nullptr},
    {"StarsOfCursorClosedInItsList",
     "declare cursor c is select x.*, y.* from dp_t x, dp_t y where y.id = x.id + 1 "
     "and x.id between 401 and 402 order by x.id; a number; n varchar2(10); b number; "
     "m varchar2(10); s varchar2(10); begin open c; commit; fetch c into a, n, b, m; "
     "s := n || m; fetch c into a, n, b, m; close c; "
     "insert into dp_t (id, name) values (457, s || n || m || (b - a)); end;",
     nullptr, nullptr},
    {"StarsOfCursorClosedInItsListRead", "select name from dp_t where id = 457", "abbc1",
     nullptr},
    {"RollbackAfterStarsOfCursorClosedInItsList", "rollback", nullptr, nullptr},
    {"StarsAcrossRollback",
     "declare c sys_refcursor; a number; n varchar2(10); b number; m varchar2(10); begin "
     "open c for select x.*, y.* from dp_t x join dp_t y on y.id = x.id + 2 where x.id = 401; "
     "insert into dp_t (id, name) values (458, 'r'); rollback; fetch c into a, n, b, m; "
     "close c; insert into dp_t (id, name) values (458, n || m || (b - a)); end;",
     nullptr, nullptr},
    {"StarsAcrossRollbackRead", "select name from dp_t where id = 458", "ac2", nullptr},
    {"RollbackAfterStarsAcrossRollback", "rollback", nullptr, nullptr},
    {"StarsOfTwoTablesKeptTheirCommittedWork",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 404 and 459",
     "404=d,450=401402ab", nullptr},
    // every column of a subquery ("q.*") beside a table's, and a bare * over a subquery and a
    // table or over two tables: held too, in the query's order, as of the OPEN
    {"StarsOfSubqueryAcrossCommit",
     "declare c sys_refcursor; a number; n varchar2(10); b number; m varchar2(10); "
     "s varchar2(20); begin open c for select q.*, y.* from (select id, name from dp_t "
     "where id between 401 and 404) q join dp_t y on y.id = q.id + 1 order by q.id desc; "
     "insert into dp_t (id, name) values (405, 'e'); commit; loop fetch c into a, n, b, m; "
     "exit when c%notfound; s := s || n || m; end loop; "
     "insert into dp_t (id, name) values (451, s || c%rowcount); close c; end;",
     nullptr, nullptr},
    {"StarsOfSubqueryRead", "select name from dp_t where id = 451", "cdbcab3", nullptr},
    {"RollbackAfterStarsOfSubquery", "rollback", nullptr, nullptr},
    {"BareStarOfTwoTablesAcrossCommit",
     "declare cursor c (lo number) is select * from dp_t x, dp_t y where y.id = x.id + 1 "
     "and x.id >= lo order by x.id desc; a number; n varchar2(10); b number; "
     "m varchar2(10); s varchar2(20); begin if 1 = 1 then open c(403); end if; "
     "insert into dp_t (id, name) values (406, 'f'); commit; loop fetch c into a, n, b, m; "
     "exit when c%notfound; s := s || a || n || m; end loop; close c; "
     "insert into dp_t (id, name) values (452, s); end;",
     nullptr, nullptr},
    {"BareStarOfTwoTablesRead", "select name from dp_t where id = 452", "404de403cd", nullptr},
    {"RollbackAfterBareStarOfTwoTables", "rollback", nullptr, nullptr},
    {"BareStarOfSubqueryAcrossRollback",
     "declare c sys_refcursor; a number; n varchar2(10); b number; m varchar2(10); "
     "s varchar2(20); begin open c for select * from (select name, id from dp_t "
     "where id < 404) q, dp_t y where y.id = q.id + 2 order by q.id desc; "
     "insert into dp_t (id, name) values (453, 'r'); rollback; loop fetch c into n, a, b, m; "
     "exit when c%notfound; s := s || n || m || (b - a); end loop; close c; "
     "insert into dp_t (id, name) values (453, s); end;",
     nullptr, nullptr},
    {"BareStarOfSubqueryRead", "select name from dp_t where id = 453", "ce2bd2ac2", nullptr},
    {"RollbackAfterBareStarOfSubquery", "rollback", nullptr, nullptr},
    // a subquery's unnamed expressions, which the server would name alike
    {"StarsOfSubqueryOfExpressions",
     "declare c sys_refcursor; a number; b number; n varchar2(10); begin open c for "
     "select q.*, y.name from (select id + 1, id * 2 from dp_t where id = 401) q, dp_t y "
     "where y.id = 402; commit; fetch c into a, b, n; close c; "
     "insert into dp_t (id, name) values (459, a || b || n); end;",
     nullptr, nullptr},
    {"StarsOfSubqueryOfExpressionsRead", "select name from dp_t where id = 459", "402802b",
     nullptr},
    {"RollbackAfterStarsOfSubqueryOfExpressions", "rollback", nullptr, nullptr},
    {"StarsOfSubqueriesKeptTheirCommittedWork",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 404 and 459",
     "404=d,405=e,406=f,450=401402ab", nullptr},
    {"CleanUpSameNamedColumns", "delete from dp_t where id between 400 and 459", nullptr,
     nullptr},
    {"CommitCleanUpSameNamedColumns", "commit", nullptr, nullptr},
    // Every column under DISTINCT with ORDER BY: held, as of the OPEN. Under GROUP BY, and a
    // WITH query's subquery taken by "q.*": read as they stand (the block's work ends with a
    // COMMIT), with and without work pending before the block
    {"DistinctStarsRowsMade",
     "insert into dp_t (id, name) select 400 + level, chr(96 + level) from dual "
     "connect by level <= 3",
     nullptr, nullptr},
    {"CommitDistinctStarsRows", "commit", nullptr, nullptr},
    {"DistinctBareStarOrderedAcrossCommit",
     "declare c sys_refcursor; a number; n varchar2(10); b number; m varchar2(10); "
     "s varchar2(20); begin open c for select distinct * from dp_t x, dp_t y "
     "where y.id = x.id + 1 order by x.id desc; insert into dp_t (id, name) values (404, 'd'); "
     "commit; loop fetch c into a, n, b, m; exit when c%notfound; s := s || n || m; end loop; "
     "insert into dp_t (id, name) values (460, s || c%rowcount); close c; end;",
     nullptr, nullptr},
    {"DistinctBareStarOrderedRead", "select name from dp_t where id = 460", "bcab2", nullptr},
    {"RollbackAfterDistinctBareStarOrdered", "rollback", nullptr, nullptr},
    {"PendingBeforeDistinctStars", "insert into dp_t (id, name) values (461, 'p')", nullptr,
     nullptr},
    {"DistinctStarsOrderedAfterPendingWork",
     "declare cursor c is select distinct x.*, y.* from dp_t x, dp_t y where y.id = x.id + 2 "
     "and x.id < 404 order by x.name; a number; n varchar2(10); b number; m varchar2(10); "
     "begin if 1 = 1 then open c; end if; commit; fetch c into a, n, b, m; close c; "
     "insert into dp_t (id, name) values (462, n || m || (b - a)); end;",
     nullptr, nullptr},
    {"DistinctStarsOrderedAfterPendingRead", "select name from dp_t where id = 462", "ac2",
     nullptr},
    {"RollbackAfterDistinctStarsOrdered", "rollback", nullptr, nullptr},
    {"DistinctBareStarGroupedAcrossCommit",
     "declare c sys_refcursor; a number; n varchar2(10); b number; m varchar2(10); begin "
     "open c for select distinct * from (select id, name from dp_t) x, dp_t y "
     "where y.id = x.id + 2 and x.id < 402 group by x.id, x.name, y.id, y.name; commit; "
     "fetch c into a, n, b, m; close c; "
     "insert into dp_t (id, name) values (463, a || n || m); commit; end;",
     nullptr, nullptr},
    {"DistinctBareStarGroupedRead", "select name from dp_t where id = 463", "401ac", nullptr},
    {"RollbackAfterDistinctBareStarGrouped", "rollback", nullptr, nullptr},
    {"PendingBeforeGroupedStars", "insert into dp_t (id, name) values (467, 'p')", nullptr,
     nullptr},
    {"GroupedStarsAfterPendingWork",
     "declare c sys_refcursor; a number; n varchar2(10); b number; m varchar2(10); begin "
     "open c for select x.*, y.* from dp_t x, (select id, name from dp_t) y "
     "where y.id = x.id + 1 and x.id between 402 and 403 group by x.id, x.name, y.id, y.name "
     "order by x.id desc; commit; fetch c into a, n, b, m; close c; "
     "insert into dp_t (id, name) values (468, a || n || m); commit; end;",
     nullptr, nullptr},
    {"GroupedStarsAfterPendingRead", "select name from dp_t where id = 468", "403cd", nullptr},
    {"RollbackAfterGroupedStars", "rollback", nullptr, nullptr},
    {"PendingBeforeWithQueryStars", "insert into dp_t (id, name) values (464, 'p')", nullptr,
     nullptr},
    {"WithQueryStarsAfterPendingWork",
     "declare c sys_refcursor; a number; n varchar2(10); b number; m varchar2(10); "
     "s varchar2(20); begin open c for with w as (select id, name from dp_t "
     "where id between 401 and 403) select q.*, t.* from (select * from w) q, dp_t t "
     "where t.id = q.id + 1 order by q.id; insert into dp_t (id, name) values (405, 'e'); "
     "commit; loop fetch c into a, n, b, m; exit when c%notfound; s := s || n || m; end loop; "
     "close c; insert into dp_t (id, name) values (465, s); commit; end;",
     nullptr, nullptr},
    {"WithQueryStarsAfterPendingRead", "select name from dp_t where id = 465", "abbccd",
     nullptr},
    {"RollbackAfterWithQueryStars", "rollback", nullptr, nullptr},
    {"WithQueryStarsOfCursorAcrossCommit",
     "declare cursor c is with w as (select id, name from dp_t where id < 403) "
     "select q.*, t.* from (select * from w) q, dp_t t where t.id = q.id + 2 "
     "order by q.id; "
     "a number; n varchar2(10); b number; m varchar2(10); begin open c; commit; "
     "fetch c into a, n, b, m; close c; insert into dp_t (id, name) values (466, n || m); "
     "commit; end;",
     nullptr, nullptr},
    {"WithQueryStarsOfCursorRead", "select name from dp_t where id = 466", "ac", nullptr},
    {"RollbackAfterWithQueryStarsOfCursor", "rollback", nullptr, nullptr},
    {"DistinctAndWithQueryStarsKeptTheirCommittedWork",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 404 and 469",
     "404=d,405=e,461=p,463=401ac,464=p,465=abbccd,466=ac,467=p,468=403cd", nullptr},
    {"CleanUpDistinctStars", "delete from dp_t where id between 400 and 469", nullptr, nullptr},
    {"CommitCleanUpDistinctStars", "commit", nullptr, nullptr},
    // A loop over a query that locks its rows, holding a COMMIT: the pass that commits goes on
    // to its end, and the next fetch gives fetch out of sequence; a loop left before it does not.
    {"LockedLoopRowsMade",
     "insert into dp_t (id, name) select 400 + level, chr(96 + level) from dual "
     "connect by level <= 3",
     nullptr, nullptr},
    {"CommitLockedLoopRows", "commit", nullptr, nullptr},
    {"LockingQueryLoopAcrossCommit",
     "begin for r in (select id, name from dp_t where id between 401 and 403 order by id "
     "for update) loop insert into dp_t (id, name) values (r.id + 60, r.name); commit; "
     "end loop; end;",
     nullptr, "ORA-01002: fetch out of sequence"},
    {"RollbackAfterLockingQueryLoop", "rollback", nullptr, nullptr},
    {"LockingQueryLoopHandled",
     "declare s varchar2(10); begin for r in (select id, name from dp_t "
     "where id between 402 and 403 order by id for update) loop s := s || r.name; commit; "
     "insert into dp_t (id, name) values (r.id + 62, s); end loop; "
     "exception when others then insert into dp_t (id, name) values (466, s || sqlcode); end;",
     nullptr, nullptr},
    {"LockingQueryLoopHandledRead",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 460 and 469",
     "461=a,464=b,466=b-1002", nullptr},
    {"RollbackAfterLockingQueryLoopHandled", "rollback", nullptr, nullptr},
    {"LockingQueryLoopLeftAfterCommit",
     "begin for r in (select id from dp_t where id between 401 and 403 order by id "
     "for update) loop insert into dp_t (id, name) values (467, 'x'); commit; exit; end loop; "
     "insert into dp_t (id, name) values (468, 'y'); end;",
     nullptr, nullptr},
    {"LockingQueryLoopLeftRead",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 467 and 468",
     "467=x,468=y", nullptr},
    {"RollbackAfterLockingQueryLoopLeft", "rollback", nullptr, nullptr},
    {"PendingBeforeLockingQueryLoop", "insert into dp_t (id, name) values (469, 'p')", nullptr,
     nullptr},
    {"LockingQueryLoopAfterPendingWork",
     "declare n number := 0; begin for r in (select id from dp_t "
     "where id between 401 and 403 order by id for update) loop n := n + 1; commit; "
     "end loop; exception when others then "
     "insert into dp_t (id, name) values (470, n || sqlcode); end;",
     nullptr, nullptr},
    {"LockingQueryLoopAfterPendingRead",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 469 and 470",
     "469=p,470=1-1002", nullptr},
    {"RollbackAfterLockingQueryLoopPending", "rollback", nullptr, nullptr},
    {"PendingBeforeLockingCursorLoop", "insert into dp_t (id, name) values (471, 'p')", nullptr,
     nullptr},
    {"LockingCursorLoopAfterPendingWork",
     "declare cursor c is select id from dp_t where id between 401 and 403 order by id "
     "for update; n number := 0; begin for r in c loop n := n + 1; commit; end loop; "
     "exception when others then insert into dp_t (id, name) values (472, n || sqlcode); end;",
     nullptr, nullptr},
    {"LockingCursorLoopAfterPendingRead",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 471 and 472",
     "471=p,472=1-1002", nullptr},
    {"RollbackAfterLockingCursorLoopPending", "rollback", nullptr, nullptr},
    {"LockingLoopsKeptTheirCommittedWork",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 460 and 479",
     "461=a,467=x,469=p,471=p", nullptr},
    {"CleanUpLockingLoops", "delete from dp_t where id between 400 and 479", nullptr, nullptr},
    {"CommitCleanUpLockingLoops", "commit", nullptr, nullptr},
    // Cursors of one name in an outer and an inner block, both open across a COMMIT: each reads
    // its own rows.
    {"OneNameRowsMade",
     "insert into dp_t (id, name) select 400 + level, chr(96 + level) from dual "
     "connect by level <= 3",
     nullptr, nullptr},
    {"CommitOneNameRows", "commit", nullptr, nullptr},
    {"CursorsOfOneNameAcrossCommit",
     "declare v varchar2(10); w varchar2(10); cursor c is select name from dp_t where id = 401; "
     "begin open c; fetch c into v; declare cursor c is select name from dp_t "
     "where id between 402 and 403 order by id; begin if 1 = 1 then open c; end if; commit; "
     "fetch c into w; v := v || w; fetch c into w; close c; end; "
     "insert into dp_t (id, name) values (480, v || w || c%rowcount); close c; end;",
     nullptr, nullptr},
    {"CursorsOfOneNameRead", "select name from dp_t where id = 480", "abc1", nullptr},
    {"RollbackAfterCursorsOfOneName", "rollback", nullptr, nullptr},
    // A declared cursor that locks its rows, opened and fetched by hand, open across a COMMIT:
    // the next FETCH gives fetch out of sequence, a CLOSE passes; what the COMMIT ended stays
    // (pending work before the block too).
    {"PendingBeforeLockingCursorFetched", "insert into dp_t (id, name) values (481, 'p')",
     nullptr, nullptr},
    {"LockingCursorFetchedAcrossCommit",
     "declare cursor c (lo number) is select id from dp_t where id between lo and 403 "
     "order by id for update; a number; begin open c(401); fetch c into a; "
     "insert into dp_t (id, name) values (482, a); commit; fetch c into a; close c; end;",
     nullptr, "ORA-01002: fetch out of sequence"},
    {"RollbackAfterLockingCursorFetched", "rollback", nullptr, nullptr},
    {"PendingBeforeLockingCursorFetchHandled", "insert into dp_t (id, name) values (483, 'p')",
     nullptr, nullptr},
    {"LockingCursorFetchHandled",
     "declare cursor c is select id from dp_t where id between 401 and 403 order by id "
     "for update; a number; n number := 0; begin open c; fetch c into a; n := a; commit; "
     "fetch c into a; n := a; close c; exception when others then "
     "insert into dp_t (id, name) values (484, n || sqlcode); end;",
     nullptr, nullptr},
    {"LockingCursorFetchHandledRead", "select name from dp_t where id = 484", "401-1002",
     nullptr},
    {"RollbackAfterLockingCursorFetchHandled", "rollback", nullptr, nullptr},
    {"PendingBeforeLockingCursorClosed", "insert into dp_t (id, name) values (485, 'p')",
     nullptr, nullptr},
    {"LockingCursorClosedAfterCommit",
     "declare cursor c is select id from dp_t where id between 402 and 403 order by id "
     "for update; a number; s varchar2(10) := 'o'; begin open c; fetch c into a; commit; "
     "close c; if not c%isopen then s := 'c'; end if; "
     "insert into dp_t (id, name) values (486, s || a); end;",
     nullptr, nullptr},
    {"LockingCursorClosedAfterCommitRead", "select name from dp_t where id = 486", "c402",
     nullptr},
    {"RollbackAfterLockingCursorClosed", "rollback", nullptr, nullptr},
    {"LockingCursorsFetchedKeptTheirCommittedWork",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 481 and 489",
     "481=p,482=401,483=p,485=p", nullptr},
    // never closed, fetched in a loop holding the COMMIT: the pass after it is refused
    {"PendingBeforeLockingCursorNeverClosed", "insert into dp_t (id, name) values (474, 'p')",
     nullptr, nullptr},
    {"LockingCursorNeverClosed",
     "declare cursor c is select id from dp_t where id between 401 and 403 order by id "
     "for update; a number; begin open c; loop fetch c into a; exit when c%notfound; "
     "insert into dp_t (id, name) values (a + 74, 'f'); commit; end loop; end;",
     nullptr, "ORA-01002: fetch out of sequence"},
    {"RollbackAfterLockingCursorNeverClosed", "rollback", nullptr, nullptr},
    {"LockingCursorNeverClosedKeptItsCommittedWork",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 474 and 479",
     "474=p,475=f", nullptr},
    // A cursor open across a ROLLBACK in an ELSIF branch among guarded statements, inside
    // pending work: it reads on, the ROLLBACK undoes the pending work too
    {"PendingBeforeHeldCursorInElsif", "insert into dp_t (id, name) values (487, 'p')", nullptr,
     nullptr},
    {"HeldCursorAcrossRollbackInElsif",
     "declare cursor c is select name from dp_t where id between 401 and 403 order by id; "
     "v varchar2(10); w varchar2(10); n number := 1; begin open c; fetch c into v; "
     "if n = 0 then null; elsif n = 1 then insert into dp_t (id, name) values (488, v); "
     "rollback; fetch c into w; end if; close c; "
     "insert into dp_t (id, name) values (489, v || w); exception when others then "
     "insert into dp_t (id, name) values (488, sqlcode); end;",
     nullptr, nullptr},
    {"HeldCursorInElsifRead",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 487 and 489",
     "489=ab", nullptr},
    {"RollbackAfterHeldCursorInElsif", "rollback", nullptr, nullptr},
    {"CleanUpOneName", "delete from dp_t where id between 400 and 489", nullptr, nullptr},
    {"CommitCleanUpOneName", "commit", nullptr, nullptr},
    // Stars of two tables ordered by place, open across a COMMIT inside pending work: the
    // places are the columns' of every star, the rows as of the OPEN (a declared cursor and a
    // cursor variable)
    {"PlaceOrderRowsMade",
     "insert into dp_t (id, name) select 400 + level, chr(96 + level) from dual "
     "connect by level <= 3",
     nullptr, nullptr},
    {"CommitPlaceOrderRows", "commit", nullptr, nullptr},
    {"PendingBeforeStarsOrderedByPlace", "insert into dp_t (id, name) values (490, 'p')",
     nullptr, nullptr},
    {"StarsOrderedByPlaceAcrossCommit",
     "declare cursor c is select x.*, y.* from dp_t x join dp_t y on y.id = x.id + 1 "
     "where x.id between 401 and 403 order by 4 desc, 1; a number; n varchar2(10); b number; "
     "m varchar2(10); s varchar2(20); begin open c; "
     "insert into dp_t (id, name) values (404, 'd'); commit; fetch c into a, n, b, m; "
     "s := n || m; fetch c into a, n, b, m; s := s || n || m; fetch c into a, n, b, m; "
     "insert into dp_t (id, name) values (491, s || c%rowcount); close c; end;",
     nullptr, nullptr},
    {"StarsOrderedByPlaceRead", "select name from dp_t where id = 491", "bcab2", nullptr},
    {"RollbackAfterStarsOrderedByPlace", "rollback", nullptr, nullptr},
    {"PendingBeforeBareStarOrderedByPlace", "insert into dp_t (id, name) values (492, 'p')",
     nullptr, nullptr},
    {"BareStarOrderedByPlaceAcrossCommit",
     "declare c sys_refcursor; a number; n varchar2(10); b number; m varchar2(10); "
     "s varchar2(20); begin open c for select * from dp_t x, (select id, name from dp_t) y "
     "where x.id < 403 and y.id < 404 and y.id in (x.id + 1, x.id + 2) order by 2, 3 desc; "
     "commit; "
     "loop fetch c into a, n, b, m; exit when c%notfound; s := s || n || (b - 400); end loop; "
     "close c; insert into dp_t (id, name) values (493, s); end;",
     nullptr, nullptr},
    {"BareStarOrderedByPlaceRead", "select name from dp_t where id = 493", "a3a2b3",
     nullptr},
    {"RollbackAfterBareStarOrderedByPlace", "rollback", nullptr, nullptr},
    {"StarsOrderedByPlaceKeptTheirCommittedWork",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 404 and 499",
     "404=d,490=p,492=p", nullptr},
    {"CleanUpPlaceOrder", "delete from dp_t where id between 400 and 499", nullptr, nullptr},
    {"CommitCleanUpPlaceOrder", "commit", nullptr, nullptr},
    // A bare * over a join by name (USING, NATURAL; outer joins), open across a COMMIT inside
    // pending work: the shared columns once and first, then each side's others
    {"JoinedByNameRowsMade",
     "insert into dp_t (id, name) select 400 + level, chr(96 + level) from dual "
     "connect by level <= 3",
     nullptr, nullptr},
    {"CommitJoinedByNameRows", "commit", nullptr, nullptr},
    {"PendingBeforeBareStarJoinedUsing", "insert into dp_t (id, name) values (495, 'p')",
     nullptr, nullptr},
    {"BareStarJoinedUsingAcrossCommit",
     "declare c sys_refcursor; a number; n varchar2(10); m varchar2(10); s varchar2(20); "
     "begin open c for select * from dp_t x left join (select id - 1 as id, name from dp_t) y "
     "using (id) where id between 401 and 403 order by 1 desc; commit; fetch c into a, n, m; "
     "s := (a - 400) || n || nvl(m, '-'); fetch c into a, n, m; s := s || (a - 400) || n || m; "
     "fetch c into a, n, m; s := s || (a - 400) || n || m; close c; "
     "insert into dp_t (id, name) values (496, s); end;",
     nullptr, nullptr},
    {"BareStarJoinedUsingRead", "select name from dp_t where id = 496", "3c-2bc1ab", nullptr},
    {"RollbackAfterBareStarJoinedUsing", "rollback", nullptr, nullptr},
    {"PendingBeforeBareStarNaturalJoin", "insert into dp_t (id, name) values (497, 'p')",
     nullptr, nullptr},
    {"BareStarNaturalJoinAcrossCommit",
     "declare c sys_refcursor; a number; n varchar2(10); k varchar2(10); s varchar2(20); begin "
     "open c for select * from (select id, name from dp_t where id < 403) x natural full join "
     "(select 'k' as kind, name, id from dp_t where id between 402 and 403) y order by 1; "
     "commit; loop fetch c into a, n, k; exit when c%notfound; "
     "s := s || (a - 400) || n || nvl(k, '-'); end loop; close c; "
     "insert into dp_t (id, name) values (498, s); end;",
     nullptr, nullptr},
    {"BareStarNaturalJoinRead", "select name from dp_t where id = 498", "1a-2bk3ck", nullptr},
    {"RollbackAfterBareStarNaturalJoin", "rollback", nullptr, nullptr},
    {"JoinedByNameKeptTheirCommittedWork",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 404 and 499",
     "495=p,497=p", nullptr},
    {"CleanUpJoinedByName", "delete from dp_t where id between 400 and 499", nullptr, nullptr},
    {"CommitCleanUpJoinedByName", "commit", nullptr, nullptr},
    // Stars of a WITH query's name, open across a COMMIT inside pending work: the WITH query
    // as of the OPEN, by its own name or an alias, its columns named in the WITH or not
    {"WithNameStarsRowsMade",
     "insert into dp_t (id, name) select 400 + level, chr(96 + level) from dual "
     "connect by level <= 3",
     nullptr, nullptr},
    {"CommitWithNameStarsRows", "commit", nullptr, nullptr},
    {"PendingBeforeWithNameStars", "insert into dp_t (id, name) values (481, 'p')", nullptr,
     nullptr},
    {"WithNameStarsAcrossCommit",
     "declare c sys_refcursor; a number; n varchar2(10); b number; m varchar2(10); "
     "s varchar2(20); begin open c for with w as (select id, name from dp_t where id < 403) "
     "select w.*, t.* from w join dp_t t on t.id = w.id + 1 order by w.id desc; "
     "insert into dp_t (id, name) values (404, 'd'); commit; fetch c into a, n, b, m; "
     "s := n || m; fetch c into a, n, b, m; s := s || n || m || (b - a); close c; "
     "insert into dp_t (id, name) values (482, s); end;",
     nullptr, nullptr},
    {"WithNameStarsRead", "select name from dp_t where id = 482", "bcab1", nullptr},
    {"RollbackAfterWithNameStars", "rollback", nullptr, nullptr},
    {"PendingBeforeBareStarOfWithName", "insert into dp_t (id, name) values (483, 'p')", nullptr,
     nullptr},
    {"BareStarOfWithNameAcrossCommit",
     "declare c sys_refcursor; a number; n varchar2(10); b number; m varchar2(10); "
     "s varchar2(20); begin open c for with w (k, v) as (select id, name from dp_t) "
     "select * from w x, dp_t y where y.id = x.k + 2 order by x.k; commit; "
     "fetch c into a, n, b, m; s := n || m; fetch c into a, n, b, m; s := s || n || m; "
     "close c; insert into dp_t (id, name) values (484, s); end;",
     nullptr, nullptr},
    {"BareStarOfWithNameRead", "select name from dp_t where id = 484", "acbd", nullptr},
    {"RollbackAfterBareStarOfWithName", "rollback", nullptr, nullptr},
    {"WithNameStarsKeptTheirCommittedWork",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 404 and 499",
     "404=d,481=p,483=p", nullptr},
    {"CleanUpWithNameStars", "delete from dp_t where id between 400 and 499", nullptr, nullptr},
    {"CommitCleanUpWithNameStars", "commit", nullptr, nullptr},
};

}  // namespace qoci_dialect
