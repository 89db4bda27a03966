#pragma once
// A block run inside work pending from before it, whose first COMMIT or ROLLBACK stands inside
// an IF, a CASE, a loop (over a query or a cursor too), an inner block or a handler: it runs
// once, as Oracle runs it. What it takes before that mark (a sequence's value, a loop's bound,
// a query's rows) it takes once, and its variables, loop counters, rows, the error a handler
// took and out-binds go on after the mark. Run in this order over dp_t of plsql_cases.h, in a session
// that commits only when told.
#include "platform/tests/oci_sql/plsql_cases.h"

namespace qoci_dialect {

inline const DialectCase kNestedCommitCases[] = {
    {"NestedCommitSequenceMade", "create sequence dp_nested_seq", nullptr, nullptr},
    // COMMIT inside an IF: the work before it and after the IF's end
    {"PendingBeforeCommitInIf", "insert into dp_t (id, name) values (300, 'p')", nullptr, nullptr},
    {"CommitInIf",
     "declare n number; begin select dp_nested_seq.nextval into n from dual; "
     "insert into dp_t (id, name) values (301, to_char(n)); "
     "if n > 0 then insert into dp_t (id, name) values (302, 'i'); commit; "
     "insert into dp_t (id, name) values (303, to_char(n)); end if; "
     "insert into dp_t (id, name) values (304, 'a'); end;",
     nullptr, nullptr},
    {"RollbackAfterCommitInIf", "rollback", nullptr, nullptr},
    {"CommitInIfRanOnce",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 300 and 304",
     "300=p,301=1,302=i", nullptr},
    {"SequenceTakenOnceBeforeIf", "select dp_nested_seq.nextval from dual", "2", nullptr},
    // COMMIT in each pass of a counting loop whose bound takes a sequence's value: the bound is
    // worked out once, the counter and a variable go on past each COMMIT
    {"PendingBeforeCommitInLoop", "insert into dp_t (id, name) values (310, 'p')", nullptr,
     nullptr},
    {"CommitInEachPass",
     "declare n number := 100; begin "
     "for i in 1 .. dp_nested_seq.nextval loop "
     "insert into dp_t (id, name) values (310 + i, to_char(n + i)); n := n + 1; commit; "
     "end loop; insert into dp_t (id, name) values (319, to_char(n)); end;",
     nullptr, nullptr},
    {"RollbackAfterCommitInEachPass", "rollback", nullptr, nullptr},
    {"LoopRanToItsFirstBound",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 310 and 319",
     "310=p,311=101,312=103,313=105", nullptr},
    {"BoundTakenOnce", "select dp_nested_seq.nextval from dual", "4", nullptr},
    // ROLLBACK then COMMIT inside an IF of an inner block with a declaration of its own, in a
    // WHILE loop: the declaration's first value is not worked out again
    {"PendingBeforeInnerBlock", "insert into dp_t (id, name) values (320, 'p')", nullptr, nullptr},
    {"EndsInInnerBlock",
     "declare k number := 0; begin while k < 2 loop k := k + 1; "
     "declare s varchar2(10) := 'v' || dp_nested_seq.nextval; begin "
     "insert into dp_t (id, name) values (320 + k, s); "
     "if k = 1 then rollback; else commit; end if; "
     "insert into dp_t (id, name) values (325 + k, s || 'a'); end; end loop; end;",
     nullptr, nullptr},
    {"RollbackAfterInnerBlock", "rollback", nullptr, nullptr},
    {"InnerBlockRanOnce",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 320 and 329",
     "322=v6,326=v5a", nullptr},
    {"InnerValueTakenOnce", "select dp_nested_seq.nextval from dual", "7", nullptr},
    // nested counting loops, one counting down, a labelled EXIT after the COMMIT
    {"PendingBeforeNestedLoops", "insert into dp_t (id, name) values (330, 'p')", nullptr,
     nullptr},
    {"CommitInNestedLoops",
     "declare s varchar2(10); begin s := to_char(dp_nested_seq.nextval); "
     "<<outer>> for i in 1 .. 3 loop for j in reverse 1 .. 2 loop "
     "s := s || i || j; if i = 1 and j = 1 then commit; end if; "
     "exit outer when i = 2 and j = 1; end loop; end loop outer; "
     "insert into dp_t (id, name) values (331, s); end;",
     nullptr, nullptr},
    {"NestedLoopsWentOn", "select name from dp_t where id = 331", "812112221", nullptr},
    {"RollbackAfterNestedLoops", "rollback", nullptr, nullptr},
    {"NestedLoopsCommittedTheirStart",
     "select listagg(id, ',') within group (order by id) from dp_t where id between 330 and 331",
     "330", nullptr},
    {"NestedLoopsTookOnce", "select dp_nested_seq.nextval from dual", "9", nullptr},
    // COMMIT in a branch of a searched CASE: no condition is worked out again
    {"PendingBeforeCommitInCase", "insert into dp_t (id, name) values (390, 'p')", nullptr,
     nullptr},
    {"CommitInCase",
     "declare n number := dp_nested_seq.nextval; begin case when n < 0 then null; "
     "when n > 0 then insert into dp_t (id, name) values (391, to_char(n)); commit; "
     "insert into dp_t (id, name) values (392, 'a'); else null; end case; end;",
     nullptr, nullptr},
    {"RollbackAfterCommitInCase", "rollback", nullptr, nullptr},
    {"CommitInCaseRanOnce",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 390 and 392",
     "390=p,391=10", nullptr},
    {"CaseTookOnce", "select dp_nested_seq.nextval from dual", "11", nullptr},
    // an error after the COMMIT undoes only what came after it
    {"PendingBeforeCommitThenError", "insert into dp_t (id, name) values (340, 'p')", nullptr,
     nullptr},
    {"CommitInLoopThenError",
     "begin for i in 1 .. 2 loop insert into dp_t (id, name) values (340 + i, 'e'); "
     "if i = 2 then commit; end if; end loop; insert into dp_t (id, name) values (343, 'x'); "
     "raise_application_error(-20003, 'after'); end;",
     nullptr, "ORA-20003: after"},
    {"RollbackAfterCommitThenError", "rollback", nullptr, nullptr},
    {"CommittedBeforeErrorStays",
     "select listagg(id, ',') within group (order by id) from dp_t where id between 340 and 343",
     "340,341,342", nullptr},
    // a block that ends before its COMMIT leaves everything pending
    {"PendingBeforeUnreachedCommit", "insert into dp_t (id, name) values (350, 'p')", nullptr,
     nullptr},
    {"CommitNotReached",
     "declare n number := dp_nested_seq.nextval; begin "
     "if n < 0 then commit; end if; insert into dp_t (id, name) values (351, to_char(n)); end;",
     nullptr, nullptr},
    {"RollbackAfterUnreachedCommit", "rollback", nullptr, nullptr},
    {"UnreachedCommitLeftNothing", "select count(*) from dp_t where id between 350 and 351", "0",
     nullptr},
    {"UnreachedCommitTookOnce", "select dp_nested_seq.nextval from dual", "13", nullptr},
    // a COMMIT inside a query loop after a sequence's value: the loop goes on after it over
    // its rows, the value taken once
    {"PendingBeforeQueryLoop", "insert into dp_t (id, name) values (370, 'p')", nullptr, nullptr},
    {"CommitInQueryLoopAfterSequence",
     "declare n number; begin select dp_nested_seq.nextval into n from dual; "
     "for r in (select id from dp_t where id = 370) loop "
     "insert into dp_t (id, name) values (r.id + 1, to_char(n)); commit; end loop; end;",
     nullptr, nullptr},
    {"RollbackAfterQueryLoop", "rollback", nullptr, nullptr},
    {"QueryLoopAfterSequenceCommitted",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 370 and 371",
     "370=p,371=14", nullptr},
    {"QueryLoopAfterSequenceTookOnce", "select dp_nested_seq.nextval from dual", "15", nullptr},
    // without such work before it, the block runs whole after the pending work is committed
    {"PendingBeforePlainQueryLoop", "insert into dp_t (id, name) values (380, 'p')", nullptr,
     nullptr},
    {"CommitInQueryLoop",
     "begin for r in (select id from dp_t where id = 380) loop "
     "insert into dp_t (id, name) values (r.id + 1, 'q'); commit; end loop; "
     "insert into dp_t (id, name) values (382, 'a'); end;",
     nullptr, nullptr},
    {"RollbackAfterPlainQueryLoop", "rollback", nullptr, nullptr},
    {"QueryLoopCommittedOnce",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 380 and 382",
     "380=p,381=q", nullptr},
    // a sequence of their own for the rows below: each row's values stand alone
    {"ResumeSequenceMade", "create sequence dp_resume_seq", nullptr, nullptr},
    // COMMIT in a branch of a simple CASE after a sequence's value: the selector is not worked
    // out again where the block goes on
    {"PendingBeforeSimpleCase", "insert into dp_t (id, name) values (400, 'p')", nullptr, nullptr},
    {"CommitInSimpleCase",
     "declare n number := dp_resume_seq.nextval; k number := 2; begin "
     "case k when 1 then null; when 2 then insert into dp_t (id, name) values (401, to_char(n)); "
     "commit; insert into dp_t (id, name) values (402, 'a'); else null; end case; "
     "insert into dp_t (id, name) values (403, 'b'); end;",
     nullptr, nullptr},
    {"SimpleCaseWentOn",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 400 and 403",
     "400=p,401=1,402=a,403=b", nullptr},
    {"RollbackAfterSimpleCase", "rollback", nullptr, nullptr},
    {"SimpleCaseRanOnce",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 400 and 403",
     "400=p,401=1", nullptr},
    {"SimpleCaseTookOnce", "select dp_resume_seq.nextval from dual", "2", nullptr},
    // the same in a loop, the selector a call: each pass after the COMMIT chooses its branch
    // by its own selector's value
    {"PendingBeforeSimpleCaseInLoop", "insert into dp_t (id, name) values (410, 'p')", nullptr,
     nullptr},
    {"CommitInSimpleCaseInLoop",
     "declare n number := dp_resume_seq.nextval; s varchar2(20) := 'x'; begin "
     "for i in 1 .. 3 loop "
     "case mod(i, 2) when 0 then s := s || 'e' || i; "
     "insert into dp_t (id, name) values (410 + i, s); commit; "
     "else s := s || 'o' || i; end case; end loop; "
     "insert into dp_t (id, name) values (414, s || n); end;",
     nullptr, nullptr},
    {"SimpleCaseInLoopWentOn", "select name from dp_t where id = 414", "xo1e2o33", nullptr},
    {"RollbackAfterSimpleCaseInLoop", "rollback", nullptr, nullptr},
    {"SimpleCaseInLoopCommittedItsPass",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 410 and 414",
     "410=p,412=xo1e2", nullptr},
    {"SimpleCaseInLoopTookOnce", "select dp_resume_seq.nextval from dual", "4", nullptr},
    // COMMIT inside an inner block with a CONSTANT worked out from a sequence and a NOT NULL
    // variable: neither first value is worked out again, and the NOT NULL variable goes on
    {"PendingBeforeInnerConstant", "insert into dp_t (id, name) values (420, 'p')", nullptr,
     nullptr},
    {"CommitInInnerConstantBlock",
     "begin for i in 1 .. 2 loop declare c constant varchar2(10) := 'c' || dp_resume_seq.nextval; "
     "m number not null := i * 10; begin insert into dp_t (id, name) values (420 + i, c || m); "
     "commit; m := m + 1; insert into dp_t (id, name) values (425 + i, c || m); end; end loop; "
     "end;",
     nullptr, nullptr},
    {"RollbackAfterInnerConstant", "rollback", nullptr, nullptr},
    {"InnerConstantBlockRanOnce",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 420 and 429",
     "420=p,421=c510,422=c620,426=c511", nullptr},
    {"InnerConstantTookOnce", "select dp_resume_seq.nextval from dual", "7", nullptr},
    // COMMIT or ROLLBACK in each pass of a query loop: every pass reads the rows as of the
    // loop's start (not the rows it inserts into the range it reads), a ROLLBACK included
    {"QueryLoopRowsMade",
     "insert into dp_t (id, name) select 440 + level, 'r' || level from dual connect by level <= 3",
     nullptr, nullptr},
    {"QueryLoopRowsCommitted", "commit", nullptr, nullptr},
    {"PendingBeforeQueryLoopPasses", "insert into dp_t (id, name) values (430, 'p')", nullptr,
     nullptr},
    {"EndsInEachQueryLoopPass",
     "declare n number := dp_resume_seq.nextval; s varchar2(40); begin "
     "for r in (select id, name from dp_t where id between 441 and 449 order by id) loop "
     "insert into dp_t (id, name) values (r.id + 5, r.name || n); "
     "if r.id = 442 then rollback; else commit; end if; s := s || r.name; end loop; "
     "insert into dp_t (id, name) values (439, s); end;",
     nullptr, nullptr},
    {"QueryLoopPassesWentOn",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 430 and 449",
     "430=p,439=r1r2r3,441=r1,442=r2,443=r3,446=r18,448=r38", nullptr},
    {"RollbackAfterQueryLoopPasses", "rollback", nullptr, nullptr},
    {"QueryLoopPassesEndedAsOracle",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 430 and 449",
     "430=p,441=r1,442=r2,443=r3,446=r18,448=r38", nullptr},
    {"QueryLoopPassesTookOnce", "select dp_resume_seq.nextval from dual", "9", nullptr},
    // COMMIT in a handler of an inner block: the handler goes on after it with the error it
    // took (SQLCODE, SQLERRM), the work before the error kept as Oracle keeps it
    {"PendingBeforeCommitInHandler", "insert into dp_t (id, name) values (450, 'p')", nullptr,
     nullptr},
    {"CommitInHandler",
     "declare n number := dp_resume_seq.nextval; begin "
     "insert into dp_t (id, name) values (451, 'a' || n); "
     "begin insert into dp_t (id, name) values (452, 'b'); n := n / 0; "
     "exception when zero_divide then insert into dp_t (id, name) values (453, sqlcode || n); "
     "commit; insert into dp_t (id, name) values (454, substr(sqlerrm, 1, 9)); end; "
     "insert into dp_t (id, name) values (455, 'c'); end;",
     nullptr, nullptr},
    {"HandlerWentOn",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 450 and 459",
     "450=p,451=a10,452=b,453=-147610,454=ORA-01476,455=c", nullptr},
    {"RollbackAfterCommitInHandler", "rollback", nullptr, nullptr},
    {"HandlerCommittedOnce",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 450 and 459",
     "450=p,451=a10,452=b,453=-147610", nullptr},
    // COMMIT in the outermost block's handler, which raises the error again after it: the
    // work after the COMMIT is undone, the error is the one the handler took
    {"PendingBeforeCommitInOuterHandler", "insert into dp_t (id, name) values (460, 'p')", nullptr,
     nullptr},
    {"CommitInOuterHandler",
     "declare n number := dp_resume_seq.nextval; begin "
     "insert into dp_t (id, name) values (461, to_char(n)); "
     "raise_application_error(-20005, 'bad ' || n); "
     "exception when others then insert into dp_t (id, name) values (462, substr(sqlerrm, 1, 9)); "
     "commit; insert into dp_t (id, name) values (463, 'x'); raise; end;",
     nullptr, "ORA-20005: bad 11"},
    {"OuterHandlerCommittedOnce",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 460 and 463",
     "460=p,461=11,462=ORA-20005", nullptr},
    {"HandlersTookOnce", "select dp_resume_seq.nextval from dual", "12", nullptr},
    // COMMIT in a loop over a declared cursor, with and without parameters: its rows as of the
    // loop's start go on after it
    {"CursorLoopRowsMade",
     "insert into dp_t (id, name) select 470 + level, 'c' || level from dual connect by level <= 3",
     nullptr, nullptr},
    {"CursorLoopRowsCommitted", "commit", nullptr, nullptr},
    {"PendingBeforeCursorLoop", "insert into dp_t (id, name) values (470, 'p')", nullptr, nullptr},
    {"CommitInCursorLoop",
     "declare cursor c (lo number) is select id, name from dp_t where id between lo and 479 "
     "order by id; n number := dp_resume_seq.nextval; s varchar2(40); begin "
     "for r in c(472) loop insert into dp_t (id, name) values (r.id + 5, r.name || n); commit; "
     "s := s || r.name; end loop; insert into dp_t (id, name) values (479, s); end;",
     nullptr, nullptr},
    {"RollbackAfterCursorLoop", "rollback", nullptr, nullptr},
    {"CursorLoopWentOn",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 470 and 479",
     "470=p,471=c1,472=c2,473=c3,477=c213,478=c313", nullptr},
    {"PendingBeforePlainCursorLoop", "insert into dp_t (id, name) values (480, 'p')", nullptr,
     nullptr},
    {"CommitInPlainCursorLoop",
     "declare n number := dp_resume_seq.nextval; "
     "cursor c is select id, name from dp_t where id between 471 and 473 order by id desc; begin "
     "for r in c loop if r.id = 472 then insert into dp_t (id, name) values (481, r.name || n); "
     "commit; end if; insert into dp_t (id, name) values (r.id + 11, 'x'); end loop; end;",
     nullptr, nullptr},
    {"RollbackAfterPlainCursorLoop", "rollback", nullptr, nullptr},
    {"PlainCursorLoopWentOn",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 480 and 489",
     "480=p,481=c214,484=x", nullptr},
    {"CursorLoopsTookOnce", "select dp_resume_seq.nextval from dual", "15", nullptr},
    // a ROLLBACK the first mark a query loop reaches: the rows after it keep their types (a
    // date stays a date)
    {"PendingBeforeRollbackInQueryLoop", "insert into dp_t (id, name) values (490, 'p')", nullptr,
     nullptr},
    {"RollbackInQueryLoop",
     "declare n number := dp_resume_seq.nextval; begin "
     "for r in (select id, name, date '2024-02-27' + (id - 440) as d from dp_t "
     "where id between 441 and 443 order by id desc) loop "
     "insert into dp_t (id, name) values (r.id + 50, r.name || to_char(r.d, 'DD') || n); "
     "if r.id = 443 then rollback; end if; end loop; end;",
     nullptr, nullptr},
    {"RollbackInQueryLoopWentOn",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 490 and 499",
     "491=r12816,492=r22916", nullptr},
    {"RollbackAfterRollbackInQueryLoop", "rollback", nullptr, nullptr},
    {"RollbackInQueryLoopTookOnce", "select dp_resume_seq.nextval from dual", "17", nullptr},
    // COMMIT in a handler inside another handler: each handler goes on with its own error
    {"PendingBeforeNestedHandlers", "insert into dp_t (id, name) values (495, 'p')", nullptr,
     nullptr},
    {"CommitInNestedHandlers",
     "declare n number := dp_resume_seq.nextval; begin "
     "begin raise_application_error(-20001, 'a'); exception when others then "
     "begin raise_application_error(-20002, 'b'); exception when others then "
     "insert into dp_t (id, name) values (496, sqlcode || n); commit; "
     "insert into dp_t (id, name) values (497, sqlcode); end; "
     "insert into dp_t (id, name) values (498, sqlcode); end; end;",
     nullptr, nullptr},
    {"NestedHandlersWentOnWithTheirErrors",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 495 and 498",
     "495=p,496=-2000218,497=-20002,498=-20001", nullptr},
    {"RollbackAfterNestedHandlers", "rollback", nullptr, nullptr},
    {"NestedHandlersCommittedOnce",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 495 and 498",
     "495=p,496=-2000218", nullptr},
    {"NestedHandlersTookOnce", "select dp_resume_seq.nextval from dual", "19", nullptr},
    // COMMIT in a query loop inside another, whose query reads the outer loop's row: both go
    // on over their rows, the inner one's next start reads its query again
    {"PendingBeforeNestedQueryLoops", "insert into dp_t (id, name) values (500, 'p')", nullptr,
     nullptr},
    {"CommitInNestedQueryLoops",
     "declare n number := dp_resume_seq.nextval; s varchar2(40); begin "
     "for a in (select * from dp_t where id between 441 and 442 order by id) loop "
     "for b in (select id from dp_t where id between 471 and 472 and id - 30 <= a.id "
     "order by id) loop s := s || (a.id - 440) || (b.id - 470); "
     "if b.id = 471 then commit; end if; end loop; end loop; "
     "insert into dp_t (id, name) values (501, s || n); end;",
     nullptr, nullptr},
    {"NestedQueryLoopsWentOn", "select name from dp_t where id = 501", "11212220", nullptr},
    {"RollbackAfterNestedQueryLoops", "rollback", nullptr, nullptr},
    {"NestedQueryLoopsCommittedTheirStart",
     "select listagg(id, ',') within group (order by id) from dp_t where id between 500 and 501",
     "500", nullptr},
    {"NestedQueryLoopsTookOnce", "select dp_resume_seq.nextval from dual", "21", nullptr},
    {"ResumeSequenceDropped", "drop sequence dp_resume_seq", nullptr, nullptr},
    // COMMIT in a loop over a cursor given its arguments by name, and over a cursor whose name
    // an outer block declares too: each runs once, the loop going on over its rows
    {"NamedCursorSequenceMade", "create sequence dp_named_seq", nullptr, nullptr},
    {"PendingBeforeNamedArgumentLoop", "insert into dp_t (id, name) values (520, 'p')", nullptr,
     nullptr},
    {"CommitInNamedArgumentLoop",
     "declare n number := dp_named_seq.nextval; s varchar2(20); "
     "cursor c (lo number, hi number) is select id, name from dp_t where id between lo and hi "
     "order by id; begin for r in c(hi => 473, lo => 472) loop "
     "insert into dp_t (id, name) values (r.id + 50, r.name || n); commit; s := s || r.name; "
     "end loop; insert into dp_t (id, name) values (525, s); end;",
     nullptr, nullptr},
    {"NamedArgumentLoopWentOn", "select name from dp_t where id = 525", "c2c3", nullptr},
    {"RollbackAfterNamedArgumentLoop", "rollback", nullptr, nullptr},
    {"NamedArgumentLoopRanOnce",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 520 and 529",
     "520=p,522=c21,523=c31", nullptr},
    {"NamedArgumentLoopTookOnce", "select dp_named_seq.nextval from dual", "2", nullptr},
    {"PendingBeforeMixedArgumentLoop", "insert into dp_t (id, name) values (526, 'p')", nullptr,
     nullptr},
    {"CommitInMixedArgumentLoop",
     "declare n number := dp_named_seq.nextval; s varchar2(20); "
     "cursor c (lo number, hi number, tag varchar2) is select id, tag || name as name from dp_t "
     "where id between lo and hi order by id desc; begin "
     "for r in c(471, tag => 'm', hi => 472) loop s := s || r.name; commit; end loop; "
     "insert into dp_t (id, name) values (527, s || n); end;",
     nullptr, nullptr},
    {"MixedArgumentLoopWentOn", "select name from dp_t where id = 527", "mc2mc13", nullptr},
    {"RollbackAfterMixedArgumentLoop", "rollback", nullptr, nullptr},
    {"MixedArgumentLoopRanOnce",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 526 and 529",
     "526=p", nullptr},
    {"MixedArgumentLoopTookOnce", "select dp_named_seq.nextval from dual", "4", nullptr},
    {"PendingBeforeInnerCursorLoop", "insert into dp_t (id, name) values (530, 'p')", nullptr,
     nullptr},
    {"CommitInLoopOverInnerCursor",
     "declare n number := dp_named_seq.nextval; s varchar2(20); "
     "cursor c is select name from dp_t where id = 471; begin "
     "for r in c loop s := r.name; end loop; declare cursor c is select id, name from dp_t "
     "where id between 472 and 473 order by id; begin for r in c loop "
     "insert into dp_t (id, name) values (r.id + 60, r.name || n); commit; s := s || r.name; "
     "end loop; end; insert into dp_t (id, name) values (535, s); end;",
     nullptr, nullptr},
    {"InnerCursorLoopWentOn", "select name from dp_t where id = 535", "c1c2c3", nullptr},
    {"RollbackAfterInnerCursorLoop", "rollback", nullptr, nullptr},
    {"InnerCursorLoopRanOnce",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 530 and 539",
     "530=p,532=c25,533=c35", nullptr},
    {"InnerCursorLoopTookOnce", "select dp_named_seq.nextval from dual", "6", nullptr},
    // COMMIT among the statements a handler guards: in an IF's branch with other statements and
    // in a WHILE loop; each runs once, the handler taking a later error
    {"PendingBeforeGuardedIf", "insert into dp_t (id, name) values (540, 'p')", nullptr, nullptr},
    {"CommitInGuardedIf",
     "declare n number := dp_named_seq.nextval; begin if n > 0 then "
     "insert into dp_t (id, name) values (541, 'a' || n); commit; "
     "insert into dp_t (id, name) values (542, 'b' || n); end if; "
     "insert into dp_t (id, name) values (543, 'c'); "
     "exception when dup_val_on_index then insert into dp_t (id, name) values (544, 'h'); end;",
     nullptr, nullptr},
    {"RollbackAfterGuardedIf", "rollback", nullptr, nullptr},
    {"GuardedIfRanOnce",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 540 and 544",
     "540=p,541=a7", nullptr},
    {"PendingBeforeGuardedWhile", "insert into dp_t (id, name) values (545, 'p')", nullptr,
     nullptr},
    {"CommitInGuardedWhile",
     "declare n number := dp_named_seq.nextval; k number := 0; begin while k < 2 loop "
     "k := k + 1; insert into dp_t (id, name) values (545 + k, k || '-' || n); commit; "
     "end loop; insert into dp_t (id, name) values (548, 1 / (k - 2)); "
     "exception when zero_divide then insert into dp_t (id, name) values (549, 'z' || k); end;",
     nullptr, nullptr},
    {"GuardedWhileWentOn",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 545 and 549",
     "545=p,546=1-8,547=2-8,549=z2", nullptr},
    {"RollbackAfterGuardedWhile", "rollback", nullptr, nullptr},
    {"GuardedWhileRanOnce",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 545 and 549",
     "545=p,546=1-8,547=2-8", nullptr},
    {"GuardedTookOnce", "select dp_named_seq.nextval from dual", "9", nullptr},
    // COMMIT or ROLLBACK among guarded statements in an ELSIF or ELSE branch, an IF inside an
    // IF, a searched or a simple CASE: each runs once, the handler taking a later error
    {"PendingBeforeGuardedElsif", "insert into dp_t (id, name) values (550, 'p')", nullptr,
     nullptr},
    {"CommitInGuardedElsif",
     "declare n number := dp_named_seq.nextval; begin if n < 0 then "
     "insert into dp_t (id, name) values (554, 'x'); elsif n > 5 then "
     "insert into dp_t (id, name) values (551, 'a' || n); commit; "
     "insert into dp_t (id, name) values (552, 'b' || n); else null; end if; "
     "insert into dp_t (id, name) values (551, 'd'); "
     "exception when dup_val_on_index then insert into dp_t (id, name) values (553, 'h' || n); "
     "end;",
     nullptr, nullptr},
    {"GuardedElsifWentOn",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 550 and 554",
     "550=p,551=a10,552=b10,553=h10", nullptr},
    {"RollbackAfterGuardedElsif", "rollback", nullptr, nullptr},
    {"GuardedElsifRanOnce",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 550 and 554",
     "550=p,551=a10", nullptr},
    {"PendingBeforeGuardedElse", "insert into dp_t (id, name) values (555, 'p')", nullptr,
     nullptr},
    {"CommitInGuardedElse",
     "declare n number := dp_named_seq.nextval; begin if n < 0 then null; elsif n = 0 then "
     "insert into dp_t (id, name) values (559, 'x'); else "
     "insert into dp_t (id, name) values (556, 'a' || n); commit; "
     "insert into dp_t (id, name) values (557, 'b' || n); end if; "
     "insert into dp_t (id, name) values (558, 'c'); "
     "exception when others then insert into dp_t (id, name) values (559, sqlcode); end;",
     nullptr, nullptr},
    {"GuardedElseWentOn",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 555 and 559",
     "555=p,556=a11,557=b11,558=c", nullptr},
    {"RollbackAfterGuardedElse", "rollback", nullptr, nullptr},
    {"GuardedElseRanOnce",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 555 and 559",
     "555=p,556=a11", nullptr},
    {"PendingBeforeGuardedNestedIf", "insert into dp_t (id, name) values (560, 'p')", nullptr,
     nullptr},
    {"CommitInGuardedNestedIf",
     "declare n number := dp_named_seq.nextval; begin if n > 0 then "
     "insert into dp_t (id, name) values (561, 'a' || n); if n > 1 then "
     "insert into dp_t (id, name) values (562, 'b'); commit; "
     "insert into dp_t (id, name) values (563, 'c'); end if; "
     "insert into dp_t (id, name) values (564, 'd'); end if; "
     "insert into dp_t (id, name) values (565, to_char(1 / (n - n))); "
     "exception when zero_divide then insert into dp_t (id, name) values (566, 'z' || n); end;",
     nullptr, nullptr},
    {"GuardedNestedIfWentOn",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 560 and 569",
     "560=p,561=a12,562=b,563=c,564=d,566=z12", nullptr},
    {"RollbackAfterGuardedNestedIf", "rollback", nullptr, nullptr},
    {"GuardedNestedIfRanOnce",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 560 and 569",
     "560=p,561=a12,562=b", nullptr},
    {"PendingBeforeGuardedCase", "insert into dp_t (id, name) values (570, 'p')", nullptr,
     nullptr},
    {"RollbackInGuardedCase",
     "declare n number := dp_named_seq.nextval; begin case when n < 0 then null; "
     "when n > 0 then insert into dp_t (id, name) values (571, 'a' || n); rollback; "
     "insert into dp_t (id, name) values (572, 'b' || n); end case; "
     "insert into dp_t (id, name) values (573, 'c'); "
     "exception when others then insert into dp_t (id, name) values (574, sqlcode); end;",
     nullptr, nullptr},
    {"GuardedCaseWentOn",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 570 and 574",
     "572=b13,573=c", nullptr},
    {"RollbackAfterGuardedCase", "rollback", nullptr, nullptr},
    {"GuardedCaseLeftNothing", "select count(*) from dp_t where id between 570 and 574", "0",
     nullptr},
    {"PendingBeforeGuardedSimpleCase", "insert into dp_t (id, name) values (575, 'p')", nullptr,
     nullptr},
    {"CommitInGuardedSimpleCase",
     "declare n number := dp_named_seq.nextval; k number := 2; begin case k when 1 then null; "
     "when 2 then insert into dp_t (id, name) values (576, 'a' || n); commit; "
     "insert into dp_t (id, name) values (577, 'b'); end case; "
     "insert into dp_t (id, name) values (576, 'c'); "
     "exception when dup_val_on_index then insert into dp_t (id, name) values (578, 'h' || n); "
     "end;",
     nullptr, nullptr},
    {"GuardedSimpleCaseWentOn",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 575 and 579",
     "575=p,576=a14,577=b,578=h14", nullptr},
    {"RollbackAfterGuardedSimpleCase", "rollback", nullptr, nullptr},
    {"GuardedSimpleCaseRanOnce",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 575 and 579",
     "575=p,576=a14", nullptr},
    {"GuardedBranchesTookOnce", "select dp_named_seq.nextval from dual", "15", nullptr},
    // the same in an ELSIF inside a loop; a CASE that takes no branch around its COMMIT and
    // ROLLBACK: CASE_NOT_FOUND to the handler, nothing ended
    {"PendingBeforeGuardedElsifInLoop", "insert into dp_t (id, name) values (590, 'p')", nullptr,
     nullptr},
    {"CommitInGuardedElsifInLoop",
     "declare n number := dp_named_seq.nextval; s varchar2(10) := 'x'; begin "
     "for i in 1 .. 3 loop if i = 1 then s := s || 'a'; elsif i = 2 then "
     "insert into dp_t (id, name) values (591, s || n); commit; s := s || 'b'; "
     "else insert into dp_t (id, name) values (592, s || i); end if; end loop; "
     "insert into dp_t (id, name) values (591, 'd'); "
     "exception when dup_val_on_index then insert into dp_t (id, name) values (593, s); end;",
     nullptr, nullptr},
    {"GuardedElsifInLoopWentOn",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 590 and 594",
     "590=p,591=xa16,592=xab3,593=xab", nullptr},
    {"RollbackAfterGuardedElsifInLoop", "rollback", nullptr, nullptr},
    {"GuardedElsifInLoopRanOnce",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 590 and 594",
     "590=p,591=xa16", nullptr},
    {"PendingBeforeCaseNotFound", "insert into dp_t (id, name) values (595, 'p')", nullptr,
     nullptr},
    {"CaseNotFoundAroundCommit",
     "declare n number := 1; begin insert into dp_t (id, name) values (596, 'a'); "
     "case when n < 0 then commit; when n > 5 then insert into dp_t (id, name) values (599, 'x'); "
     "rollback; end case; insert into dp_t (id, name) values (597, 'b'); "
     "exception when others then insert into dp_t (id, name) values (598, sqlcode); end;",
     nullptr, nullptr},
    {"CaseNotFoundWentToItsHandler",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 595 and 599",
     "595=p,596=a,598=-6592", nullptr},
    {"RollbackAfterCaseNotFound", "rollback", nullptr, nullptr},
    {"CaseNotFoundEndedNothing", "select count(*) from dp_t where id between 595 and 599", "0",
     nullptr},
    // a CASE taking no branch among guarded statements, no COMMIT: the work before it stays
    {"CaseNotFoundKeptTheWorkBefore",
     "declare n number := 1; begin insert into dp_t (id, name) values (601, 'a'); "
     "case when n < 0 then null; end case; insert into dp_t (id, name) values (602, 'b'); "
     "exception when others then insert into dp_t (id, name) values (603, sqlcode); end;",
     nullptr, nullptr},
    {"CaseNotFoundWorkBeforeRead",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 600 and 609",
     "601=a,603=-6592", nullptr},
    {"RollbackAfterCaseNotFoundWithoutCommit", "rollback", nullptr, nullptr},
    {"GuardedElsifInLoopTookOnce", "select dp_named_seq.nextval from dual", "17", nullptr},
    // a loop over a declared cursor with arguments that locks its rows, holding a COMMIT: the
    // pass that commits goes on, the next fetch is out of sequence
    {"PendingBeforeLockingCursorWithArguments", "insert into dp_t (id, name) values (580, 'p')",
     nullptr, nullptr},
    {"LockingCursorWithArgumentsHandled",
     "declare cursor c (lo number, hi number) is select id from dp_t where id between lo and hi "
     "order by id for update; n number := 0; begin for r in c(471, hi => 473) loop "
     "n := n + 1; insert into dp_t (id, name) values (r.id + 110, 'r' || n); commit; "
     "end loop; exception when others then "
     "insert into dp_t (id, name) values (585, n || sqlcode); end;",
     nullptr, nullptr},
    {"LockingCursorWithArgumentsHandledRead",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 580 and 585",
     "580=p,581=r1,585=1-1002", nullptr},
    {"RollbackAfterLockingCursorWithArgumentsHandled", "rollback", nullptr, nullptr},
    {"PendingBeforeLockingCursorWithArgumentsUnhandled",
     "insert into dp_t (id, name) values (586, 'p')", nullptr, nullptr},
    {"LockingCursorWithArgumentsAcrossCommit",
     "declare cursor c (lo number) is select id from dp_t where id between lo and 473 "
     "order by id for update; begin for r in c(472) loop "
     "insert into dp_t (id, name) values (r.id + 115, 'u'); commit; end loop; end;",
     nullptr, "ORA-01002: fetch out of sequence"},
    {"RollbackAfterLockingCursorWithArguments", "rollback", nullptr, nullptr},
    {"LockingCursorsWithArgumentsKeptTheirCommittedWork",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 580 and 589",
     "580=p,581=r1,586=p,587=u", nullptr},
    {"NamedCursorSequenceDropped", "drop sequence dp_named_seq", nullptr, nullptr},
};

// An out-bind set before a COMMIT inside a loop goes on after it (the sets that bind one).
inline const DialectCase kNestedCommitOutBindCases[] = {
    {"PendingBeforeOutBindInLoop", "insert into dp_t (id, name) values (360, 'p')", nullptr,
     nullptr},
};

inline const BlockCase kNestedCommitBlockCases[] = {
    {"OutBindAcrossCommitInLoop",
     "declare n number := 0; begin :r := 'x'; for i in 1 .. 3 loop n := n + i; "
     "if i = 2 then insert into dp_t (id, name) values (361, :r); commit; end if; end loop; "
     ":r := :r || n; end;",
     "x6"},
};

inline const DialectCase kNestedCommitOutBindEndCases[] = {
    {"RollbackAfterOutBindInLoop", "rollback", nullptr, nullptr},
    {"OutBindBlockCommittedInLoop",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 360 and 361",
     "360=p,361=x", nullptr},
};

inline const DialectCase kNestedCommitEndCases[] = {
    {"NestedCommitSequenceDropped", "drop sequence dp_nested_seq", nullptr, nullptr},
    {"NestedCommitCleanUp", "delete from dp_t where id >= 300", nullptr, nullptr},
    {"NestedCommitCleanUpCommitted", "commit", nullptr, nullptr},
};

}  // namespace qoci_dialect
