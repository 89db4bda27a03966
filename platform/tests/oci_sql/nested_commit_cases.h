#pragma once
// A block run inside work pending from before it, whose first COMMIT or ROLLBACK stands inside
// an IF, a loop or an inner block: it runs once, as Oracle runs it. What it takes before that
// mark (a sequence's value, a loop's bound) it takes once, and its variables, loop counters and
// out-binds go on after the mark. Run in this order over dp_t of plsql_cases.h, in a session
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
    // a COMMIT inside a query loop cannot be resumed after: where the block took a sequence's
    // value before it, running it again would take another, so it is refused, that work left
    // pending
    {"PendingBeforeQueryLoop", "insert into dp_t (id, name) values (370, 'p')", nullptr, nullptr},
    {"CommitInQueryLoopAfterSequence",
     "declare n number; begin select dp_nested_seq.nextval into n from dual; "
     "for r in (select id from dp_t where id = 370) loop "
     "insert into dp_t (id, name) values (r.id + 1, to_char(n)); commit; end loop; end;",
     nullptr, "ORA-03001: unimplemented feature"},
    {"QueryLoopLeftWorkPending",
     "select listagg(id, ',') within group (order by id) from dp_t where id between 370 and 371",
     "370", nullptr},
    {"RollbackAfterQueryLoop", "rollback", nullptr, nullptr},
    {"QueryLoopLeftNothing", "select count(*) from dp_t where id between 370 and 371", "0",
     nullptr},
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
