#pragma once
// Stored procedures that run as transactions of their own, called from blocks: what they commit
// stays when the caller rolls back, their own ROLLBACK leaves the caller's work alone, they see
// only committed rows, and work they leave pending is undone with ORA-06519. Run in this order
// over dp_t of plsql_cases.h, in a session that commits only when told.
#include "platform/tests/oci_sql/plsql_cases.h"

namespace qoci_dialect {

inline const DialectCase kAutonomousCases[] = {
    {"LoggerMade",
     "create or replace procedure dp_log(p_id number, p_text varchar2) is "
     "pragma autonomous_transaction; begin insert into dp_t (id, name) values (p_id, p_text); "
     "commit; end;",
     nullptr, nullptr},
    {"CounterMade",
     "create or replace procedure dp_seen(p_id number, p_of number) is "
     "pragma autonomous_transaction; n number; begin "
     "select count(*) into n from dp_t where id = p_of; "
     "insert into dp_t (id, name) values (p_id, 'seen' || n); commit; end;",
     nullptr, nullptr},
    {"UndoerMade",
     "create or replace procedure dp_undo(p_id number) is pragma autonomous_transaction; begin "
     "insert into dp_t (id, name) values (p_id, 'undone'); rollback; "
     "insert into dp_t (id, name) values (p_id + 1, 'kept'); commit; end;",
     nullptr, nullptr},
    {"ForgetfulMade",
     "create or replace procedure dp_forget(p_id number) is pragma autonomous_transaction; "
     "begin insert into dp_t (id, name) values (p_id, 'open'); end;",
     nullptr, nullptr},
    {"ToucherMade",
     "create or replace procedure dp_touch(p_id number) is pragma autonomous_transaction; "
     "begin update dp_t set name = 'auto' where id = p_id; commit; end;",
     nullptr, nullptr},
    // the common use: the log line stays, the work it tells of is rolled back
    {"LoggedThenRolledBack",
     "begin insert into dp_t (id, name) values (500, 'work'); "
     "dp_log(501, 'logged'); rollback; end;",
     nullptr, nullptr},
    {"LogLineStays",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 500 and 509",
     "501=logged", nullptr},
    // a block that is the call alone
    {"LoggedAlone", "begin dp_log(502, 'alone'); end;", nullptr, nullptr},
    {"RollbackAfterLoggedAlone", "rollback", nullptr, nullptr},
    {"LoggedAloneStays", "select name from dp_t where id = 502", "alone", nullptr},
    // arguments by name, from the block's variables
    {"LoggedByName",
     "declare n number := 503; begin dp_log(p_text => 'named' || n, p_id => n); end;", nullptr,
     nullptr},
    {"RollbackAfterLoggedByName", "rollback", nullptr, nullptr},
    {"LoggedByNameStays", "select name from dp_t where id = 503", "named503", nullptr},
    // the caller's pending row is not seen; the caller's own work stays pending after the call
    {"PendingNotSeen",
     "begin insert into dp_t (id, name) values (510, 'mine'); dp_seen(511, 510); "
     "insert into dp_t (id, name) values (512, 'after'); end;",
     nullptr, nullptr},
    {"RollbackAfterPendingNotSeen", "rollback", nullptr, nullptr},
    {"SawNothingPending",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 510 and 519",
     "511=seen0", nullptr},
    // its own ROLLBACK undoes only its own work; the caller commits later
    {"OwnRollback", "begin insert into dp_t (id, name) values (520, 'caller'); dp_undo(521); end;",
     nullptr, nullptr},
    {"CommitAfterOwnRollback", "commit", nullptr, nullptr},
    {"OwnRollbackLeftCaller",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 520 and 529",
     "520=caller,522=kept", nullptr},
    // in a loop, with the block's variables going on after each call, a COMMIT of the block
    // between them and work after it left pending
    {"LoggedInLoop",
     "declare n number := 0; begin for i in 1 .. 3 loop n := n + i; "
     "dp_log(540 + i, 'pass' || n); if i = 2 then insert into dp_t (id, name) values (547, 'c'); "
     "commit; end if; end loop; insert into dp_t (id, name) values (549, to_char(n)); end;",
     nullptr, nullptr},
    {"RollbackAfterLoop", "rollback", nullptr, nullptr},
    {"LoopLoggedEachPass",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 540 and 549",
     "541=pass1,542=pass3,543=pass6,547=c", nullptr},
    // work left pending at its end is undone and the caller told; the caller's block is undone
    {"PendingAtEnd",
     "begin insert into dp_t (id, name) values (530, 'caller'); dp_forget(531); end;", nullptr,
     "ORA-06519: active autonomous transaction detected and rolled back"},
    {"PendingAtEndLeftNothing", "select count(*) from dp_t where id between 530 and 539", "0",
     nullptr},
    // its error reaches the caller, whose block is undone; its own work is undone with it
    {"FailingMade",
     "create or replace procedure dp_fail(p_id number) is pragma autonomous_transaction; begin "
     "insert into dp_t (id, name) values (p_id, 'f'); "
     "raise_application_error(-20005, 'log full'); end;",
     nullptr, nullptr},
    {"FailsInCall", "begin insert into dp_t (id, name) values (535, 'caller'); dp_fail(536); end;",
     nullptr, "ORA-20005: log full"},
    {"FailedCallLeftNothing", "select count(*) from dp_t where id between 535 and 536", "0",
     nullptr},
    // waiting for a row the caller's transaction holds is a deadlock
    {"RowToTouch", "insert into dp_t (id, name) values (560, 'first')", nullptr, nullptr},
    {"RowToTouchCommitted", "commit", nullptr, nullptr},
    {"TouchesCallersRow", "begin update dp_t set name = 'mine' where id = 560; dp_touch(560); end;",
     nullptr, "ORA-00060: deadlock detected while waiting for resource"},
    {"TouchedRowAsItWas", "select name from dp_t where id = 560", "first", nullptr},
    // it runs in the caller's Oracle session: the date format ALTER SESSION set is its own
    {"DayFormatSet", "alter session set nls_date_format = 'YYYY/MM/DD'", nullptr, nullptr},
    {"DayLoggerMade",
     "create or replace procedure dp_log_day(p_id number, p_day date) is "
     "pragma autonomous_transaction; begin "
     "insert into dp_t (id, name) values (p_id, to_char(p_day)); commit; end;",
     nullptr, nullptr},
    {"DayLogged", "begin dp_log_day(590, date '2024-03-05'); end;", nullptr, nullptr},
    {"DayLoggedInSessionFormat", "select name from dp_t where id = 590", "2024/03/05", nullptr},
    // a block of its own transaction: apart from the caller's pending work, as the procedures
    {"PendingBeforeOwnBlock", "insert into dp_t (id, name) values (600, 'caller')", nullptr,
     nullptr},
    {"OwnBlock",
     "declare pragma autonomous_transaction; n number; begin "
     "select count(*) into n from dp_t where id = 600; "
     "insert into dp_t (id, name) values (601, 'saw' || n); commit; end;",
     nullptr, nullptr},
    {"RollbackAfterOwnBlock", "rollback", nullptr, nullptr},
    {"OwnBlockKept",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 600 and 609",
     "601=saw0", nullptr},
    {"OwnBlockLeftPending",
     "declare pragma autonomous_transaction; begin "
     "insert into dp_t (id, name) values (602, 'open'); end;",
     nullptr, "ORA-06519: active autonomous transaction detected and rolled back"},
    {"OwnBlockLeftNothing", "select count(*) from dp_t where id = 602", "0", nullptr},
    // called from a handler (log the error, go on): the handled block's work stays pending
    {"CalledFromHandler",
     "begin insert into dp_t (id, name) values (570, 'h'); raise no_data_found; "
     "exception when no_data_found then dp_log(571, 'handled'); end;",
     nullptr, nullptr},
    {"HandledWorkPending",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 570 and 579",
     "570=h,571=handled", nullptr},
    {"RollbackAfterHandler", "rollback", nullptr, nullptr},
    {"HandlersLogStays",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 570 and 579",
     "571=handled", nullptr},
    // the usual logger: the error logged, raised again; the caller's block is undone
    {"LoggedThenRaised",
     "begin insert into dp_t (id, name) values (573, 'w'); "
     "raise_application_error(-20007, 'bad'); "
     "exception when others then dp_log(574, substr(sqlerrm, 1, 9)); raise; end;",
     nullptr, "ORA-20007: bad"},
    {"RaisedLeftTheLog",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 573 and 579",
     "574=ORA-20007", nullptr},
    // the usual logger: a procedure of a package, sharing the session's package variables
    {"LogPackageMade",
     "create or replace package dp_logger is lines number := 0; "
     "procedure line(p_id number, p_text varchar2); end;",
     nullptr, nullptr},
    {"LogPackageBodyMade",
     "create or replace package body dp_logger is procedure line(p_id number, p_text varchar2) "
     "is pragma autonomous_transaction; begin lines := lines + 1; "
     "insert into dp_t (id, name) values (p_id, p_text || lines); commit; end; end;",
     nullptr, nullptr},
    {"LoggedThroughPackage",
     "begin dp_logger.lines := 4; insert into dp_t (id, name) values (610, 'work'); "
     "dp_logger.line(611, 'pkg'); insert into dp_t (id, name) values (612, 'n' || dp_logger.lines); "
     "rollback; insert into dp_t (id, name) values (613, 'n' || dp_logger.lines); commit; end;",
     nullptr, nullptr},
    {"PackageLogStays",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 610 and 619",
     "611=pkg5,613=n5", nullptr},
    // OUT and IN OUT parameters come back; the caller's pending row is not seen
    {"NumbererMade",
     "create or replace procedure dp_next(p_id number, p_no out number, p_tag in out varchar2) "
     "is pragma autonomous_transaction; begin "
     "select count(*) into p_no from dp_t where id between 620 and 629; "
     "insert into dp_t (id, name) values (p_id, p_tag); p_tag := p_tag || '!'; commit; end;",
     nullptr, nullptr},
    {"NumberedWithOut",
     "declare n number := 7; t varchar2(20) := 'tag'; begin "
     "insert into dp_t (id, name) values (620, 'mine'); dp_next(621, n, t); "
     "insert into dp_t (id, name) values (622, n || t); commit; end;",
     nullptr, nullptr},
    {"OutParametersCameBack",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 620 and 629",
     "620=mine,621=tag,622=0tag!", nullptr},
    // reached from another stored procedure, called from a block or alone
    {"WorkerMade",
     "create or replace procedure dp_work(p_id number) is begin "
     "insert into dp_t (id, name) values (p_id, 'work'); dp_log(p_id + 1, 'from proc'); end;",
     nullptr, nullptr},
    {"CalledFromProcedure", "begin dp_work(630); rollback; end;", nullptr, nullptr},
    {"WorkerAlone", "begin dp_work(633); end;", nullptr, nullptr},
    {"RollbackAfterWorkerAlone", "rollback", nullptr, nullptr},
    {"ProcedureLogStays",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 630 and 639",
     "631=from proc,634=from proc", nullptr},
    // inside a query loop, and with an explicit cursor open across the calls
    {"LoggedInQueryLoop",
     "begin for r in (select id from dp_t where id in (621, 631) order by id) loop "
     "dp_log(r.id + 20, 'row' || r.id); end loop; rollback; end;",
     nullptr, nullptr},
    {"LoggedWithCursorOpen",
     "declare cursor c is select id from dp_t where id in (621, 631) order by id; v number; "
     "begin open c; loop fetch c into v; exit when c%notfound; dp_log(v + 40, 'cur' || v); "
     "end loop; close c; rollback; end;",
     nullptr, nullptr},
    {"LoopsLogged",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 640 and 679",
     "641=row621,651=row631,661=cur621,671=cur631", nullptr},
    // its DBMS_OUTPUT lines are the caller's, called from a block or inside a loop
    {"TellerMade",
     "create or replace procedure dp_tell(p_text varchar2) is pragma autonomous_transaction; "
     "begin dbms_output.put_line('auto: ' || p_text); commit; end;",
     nullptr, nullptr},
    {"OutputOfOwnWork",
     "declare l varchar2(100); s integer; begin dbms_output.enable; "
     "dbms_output.put_line('caller'); dp_tell('one'); "
     "for x in (select 1 from dual) loop dp_tell('two'); end loop; "
     "for k in 1 .. 4 loop dbms_output.get_line(l, s); "
     "insert into dp_t (id, name) values (680 + k, nvl(l, '-') || s); end loop; "
     "dbms_output.disable; commit; end;",
     nullptr, nullptr},
    {"OutputLinesRead",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 680 and 689",
     "681=caller0,682=auto: one0,683=auto: two0,684=-1", nullptr},
    // errors, work left pending and waits for the caller's rows, reached from a routine
    {"RelayMade",
     "create or replace procedure dp_relay(p_what varchar2, p_id number) is begin "
     "if p_what = 'fail' then dp_fail(p_id); elsif p_what = 'forget' then dp_forget(p_id); "
     "else dp_touch(p_id); end if; end;",
     nullptr, nullptr},
    {"FailsFromRoutine",
     "begin insert into dp_t (id, name) values (690, 'caller'); dp_relay('fail', 691); end;",
     nullptr, "ORA-20005: log full"},
    {"PendingFromRoutine", "begin dp_relay('forget', 692); end;", nullptr,
     "ORA-06519: active autonomous transaction detected and rolled back"},
    {"FailedFromRoutineLeftNothing", "select count(*) from dp_t where id between 690 and 699",
     "0", nullptr},
    {"HandledFromRoutine",
     "begin dp_relay('fail', 693); exception when others then "
     "insert into dp_t (id, name) values (694, to_char(sqlcode)); commit; end;",
     nullptr, nullptr},
    {"HandledErrorSeen", "select name from dp_t where id between 690 and 699", "-20005",
     nullptr},
    {"TouchesCallersRowFromRoutine",
     "begin update dp_t set name = 'mine' where id = 560; dp_relay('touch', 560); end;", nullptr,
     "ORA-00060: deadlock detected while waiting for resource"},
    {"TouchedFromRoutineAsItWas", "select name from dp_t where id = 560", "first", nullptr},
    // a block's own procedure, which takes and gives back the block's variable it changes
    {"OwnSubprogramLogs",
     "declare n number := 700; procedure note(p_text varchar2) is "
     "pragma autonomous_transaction; begin insert into dp_t (id, name) values (n, p_text); "
     "n := n + 1; commit; end; begin note('a'); note('b'); "
     "insert into dp_t (id, name) values (n, 'caller'); rollback; end;",
     nullptr, nullptr},
    {"OwnSubprogramLogStays",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 700 and 709",
     "700=a,701=b", nullptr},
    // a block's own procedure of its own transaction that calls another of the block's
    {"OwnSubprogramCallsOwn",
     "declare procedure tag(p_id number, p_text varchar2) is begin "
     "insert into dp_t (id, name) values (p_id, 'tag ' || p_text); end; "
     "procedure note(p_id number) is pragma autonomous_transaction; begin tag(p_id, 'own'); "
     "commit; end; begin note(710); insert into dp_t (id, name) values (711, 'caller'); "
     "rollback; end;",
     nullptr, nullptr},
    {"OwnSubprogramCallsOwnStays",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 710 and 719",
     "710=tag own", nullptr},
    // reached from SQL through a function, its work stays when the caller rolls back
    {"LoggingFunctionMade",
     "create or replace function dp_logs return number is begin dp_log(698, 'sql'); "
     "return 1; end;",
     nullptr, nullptr},
    {"ReachedFromSql", "select dp_logs from dual", "1", nullptr},
    {"RollbackAfterReachedFromSql", "rollback", nullptr, nullptr},
    {"ReachedFromSqlStays", "select name from dp_t where id = 698", "sql", nullptr},
    // a function of its own transaction, from a query (once and per row), a PL/SQL expression
    // and a package: it sees only committed rows, its work stays, its value comes back
    {"CountingFunctionMade",
     "create or replace function dp_count_log(p_id number) return number is "
     "pragma autonomous_transaction; n number; begin "
     "insert into dp_t (id, name) values (p_id, 'fn'); commit; "
     "select count(*) into n from dp_t where id between 720 and 729; "
     "if n > 1 then return n * 10; end if; return n; end;",
     nullptr, nullptr},
    {"PendingBeforeFunction", "insert into dp_t (id, name) values (720, 'pending')", nullptr,
     nullptr},
    {"FunctionInQuery", "select dp_count_log(721) from dual", "1", nullptr},
    {"FunctionInExpression",
     "declare n number; begin n := dp_count_log(722); "
     "insert into dp_t (id, name) values (723, 'got' || n); rollback; end;",
     nullptr, nullptr},
    {"FunctionPerRow",
     "select sum(dp_count_log(id + 10)) from dp_t where id in (721, 722)", "40", nullptr},
    {"RollbackAfterFunctions", "rollback", nullptr, nullptr},
    {"FunctionWorkStays",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 720 and 739",
     "721=fn,722=fn,731=fn,732=fn", nullptr},
    {"PackageFunctionHead",
     "create or replace package dp_autopkg is function next_no(p_id number) return varchar2; "
     "end;",
     nullptr, nullptr},
    {"PackageFunctionBody",
     "create or replace package body dp_autopkg is function next_no(p_id number) "
     "return varchar2 is pragma autonomous_transaction; begin "
     "insert into dp_t (id, name) values (p_id, 'pkg'); commit; return 'no' || p_id; end; end;",
     nullptr, nullptr},
    {"PackageFunctionInQuery", "select dp_autopkg.next_no(736) from dual", "no736", nullptr},
    {"RollbackAfterPackageFunction", "rollback", nullptr, nullptr},
    {"PackageFunctionWorkStays", "select name from dp_t where id = 736", "pkg", nullptr},
    {"ForgetfulFunctionMade",
     "create or replace function dp_forgets return number is pragma autonomous_transaction; "
     "begin insert into dp_t (id, name) values (737, 'open'); return 1; end;",
     nullptr, nullptr},
    {"FunctionLeftWorkPending", "select dp_forgets from dual", nullptr,
     "ORA-06519: active autonomous transaction detected and rolled back"},
    {"FunctionPendingWorkUndone", "select count(*) from dp_t where id = 737", "0", nullptr},
    // called inside a transaction that keeps its snapshot: the answer still comes, and the
    // caller goes on seeing the rows as they were when it began
    {"SerializableBegun", "set transaction isolation level serializable", nullptr, nullptr},
    {"FunctionInSerializable", "select dp_count_log(724) from dual", "30", nullptr},
    {"SerializableKeptItsSnapshot", "select count(*) from dp_t where id = 724", "0", nullptr},
    {"RollbackAfterSerializable", "rollback", nullptr, nullptr},
    {"ReadOnlyBegun", "set transaction read only", nullptr, nullptr},
    {"PackageFunctionInReadOnly", "select dp_autopkg.next_no(738) from dual", "no738", nullptr},
    {"ProcedureFromRoutineInReadOnly", "begin dp_relay('fail', 739); end;", nullptr,
     "ORA-20005: log full"},
    {"CommitAfterReadOnly", "commit", nullptr, nullptr},
    {"SnapshotCallsWorkStays",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id in (724, 738, 739)",
     "724=fn,738=pkg", nullptr},
    {"LongAnswerMade",
     "create or replace function dp_longer(p_n number) return varchar2 is "
     "pragma autonomous_transaction; begin return rpad('я', p_n, 'zя'); end;",
     nullptr, nullptr},
    {"SerializableAgain", "set transaction isolation level serializable", nullptr, nullptr},
    {"LongAnswerInSerializable",
     "select length(dp_longer(2000)) || substr(dp_longer(2000), 1999, 2) from dual", "2000яz",
     nullptr},
    {"CommitAfterLongAnswer", "commit", nullptr, nullptr},
    // a trigger of its own transaction: its log row stays when the statement is rolled back
    {"LoggedTableMade", "create table dp_trgt (id number, note varchar2(20))", nullptr,
     nullptr},
    {"LoggingTriggerMade",
     "create or replace trigger dp_trgt_log after insert or update on dp_trgt for each row "
     "declare pragma autonomous_transaction; n number; k varchar2(3) := 'upd'; begin "
     "if inserting then k := 'ins'; end if; select count(*) into n from dp_trgt; "
     "insert into dp_t (id, name) select 740 + count(*), k || n from dp_t "
     "where id between 740 and 749; commit; end;",
     nullptr, nullptr},
    {"TriggerFiredByInsert", "insert into dp_trgt (id, note) values (740, 'a')", nullptr,
     nullptr},
    {"TriggerFiredByUpdate", "update dp_trgt set note = 'b' where id = 740", nullptr, nullptr},
    {"RollbackAfterTrigger", "rollback", nullptr, nullptr},
    {"TriggerWorkStays",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 740 and 749",
     "740=ins0,741=upd0", nullptr},
    {"TriggeringRowsUndone", "select count(*) from dp_trgt", "0", nullptr},
    {"LoggedTableDropped", "drop table dp_trgt", nullptr, nullptr},
    // a function of its own transaction with OUT and IN OUT parameters: its work stays, it
    // sees only committed rows, its OUT parameter starts as NULL, both come back
    {"OutFunctionOfOwnTransactionMade",
     "create or replace function dp_take_no(p_id number, p_note out varchar2, "
     "p_seen in out number) return number is pragma autonomous_transaction; n number; begin "
     "insert into dp_t (id, name) values (p_id, 'out' || p_seen); commit; "
     "select count(*) into n from dp_t where id between 750 and 759; "
     "p_note := 'n' || n || nvl(p_note, '~'); p_seen := p_seen + 1; return n * 10; end;",
     nullptr, nullptr},
    {"PendingBeforeOutFunction", "insert into dp_t (id, name) values (750, 'pending')", nullptr,
     nullptr},
    {"OutFunctionOfOwnTransaction",
     "declare v varchar2(20) := 'old'; k number := 5; r number; s varchar2(40); begin "
     "r := dp_take_no(751, v, k); s := r || v || k; "
     "s := s || '|' || dp_take_no(p_seen => k, p_id => 752, p_note => v) || v || k; "
     "rollback; if s <> '10n1~6|20n2~7' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"OutFunctionOfOwnTransactionStays",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 750 and 759",
     "751=out5,752=out6", nullptr},
    {"OutFunctionOfOwnTransactionInQuery", "select dp_take_no(753, 'a', 1) from dual", nullptr,
     "ORA-06572: Function DP_TAKE_NO has out arguments"},
    // a block's own function of its own transaction, with and without OUT parameters
    {"OwnFunctionOfOwnTransaction",
     "declare n number; t varchar2(20); s varchar2(40); "
     "function next_no(p_id number) return number is pragma autonomous_transaction; "
     "c number; begin insert into dp_t (id, name) values (p_id, 'blk'); commit; "
     "select count(*) into c from dp_t where id between 760 and 769; return c; end; "
     "function stamp(p_id number, p_out out varchar2) return varchar2 is "
     "pragma autonomous_transaction; begin insert into dp_t (id, name) values (p_id, 'stamp'); "
     "commit; p_out := 'o' || p_id; return 'r' || p_id; end; begin "
     "insert into dp_t (id, name) values (760, 'caller'); n := next_no(761); "
     "n := n + next_no(762) * 10; s := n || stamp(763, t) || t; rollback; "
     "if s <> '21r763o763' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"OwnFunctionOfOwnTransactionStays",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 760 and 769",
     "761=blk,762=blk,763=stamp", nullptr},
    // its name long: the procedure of its body is made where the block's routines are, and
    // made again for the second call in the session apart
    {"LongNamedOwnFunctionOfOwnTransaction",
     "declare n number; function next_number_of_shipment(p_id number) return number is "
     "pragma autonomous_transaction; c number; begin "
     "insert into dp_t (id, name) values (p_id, 'long'); commit; "
     "select count(*) into c from dp_t where id between 770 and 779; return c; end; begin "
     "n := next_number_of_shipment(771); n := n * 10 + next_number_of_shipment(772); "
     "if n <> 12 then raise_application_error(-20001, n); end if; end;",
     nullptr, nullptr},
    {"LongNamedOwnFunctionStays",
     "select listagg(id || '=' || name, ',') within group (order by id) from dp_t "
     "where id between 770 and 779",
     "771=long,772=long", nullptr},
    {"OutFunctionOfOwnTransactionDropped", "drop function dp_take_no", nullptr, nullptr},
    // A collection with gaps given to a function or procedure of its own transaction: it sees
    // the caller's deleted indexes, and those it deletes from what it gives back are gone there
    // too (they came back closed up, every index filled).
    {"GappedCollectionTypeMade", "create or replace type dp_gap_nums as table of number",
     nullptr, nullptr},
    {"GappedOutFunctionOfOwnTransactionMade",
     "create or replace function dp_gapper(x in out dp_gap_nums, y out dp_gap_nums) "
     "return number is pragma autonomous_transaction; n number; begin "
     "n := x.count * 10 + x.next(2); x.delete(2); y := dp_gap_nums(7, 8, 9); y.delete(1); "
     "return n; end;",
     nullptr, nullptr},
    {"GappedOutFunctionOfOwnTransaction",
     "declare x dp_gap_nums := dp_gap_nums(1, 2, 3, 4); y dp_gap_nums; n number; "
     "s varchar2(60); begin x.delete(3); n := dp_gapper(x, y); "
     "s := n || ':' || x.count || ':' || x.next(1) || ':' || "
     "case when x.exists(2) then 'y' else 'n' end || ':' || y.count || ':' || y.first; "
     "if s <> '34:2:4:n:2:2' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"GappedOutProcedureOfOwnTransactionMade",
     "create or replace procedure dp_gapproc(x in out dp_gap_nums, y out dp_gap_nums) is "
     "pragma autonomous_transaction; begin y := dp_gap_nums(x.count, x.next(2)); x.delete(2); "
     "end;",
     nullptr, nullptr},
    {"GappedOutProcedureOfOwnTransaction",
     "declare x dp_gap_nums := dp_gap_nums(1, 2, 3, 4); y dp_gap_nums; s varchar2(60); begin "
     "x.delete(3); dp_gapproc(x, y); "
     "s := x.count || ':' || x.next(1) || ':' || y(1) || ':' || y(2); "
     "if s <> '2:4:3:4' then raise_application_error(-20001, s); end if; end;",
     nullptr, nullptr},
    {"GappedOutFunctionOfOwnTransactionDropped", "drop function dp_gapper", nullptr, nullptr},
    {"GappedOutProcedureOfOwnTransactionDropped", "drop procedure dp_gapproc", nullptr, nullptr},
    {"GappedCollectionTypeDropped", "drop type dp_gap_nums", nullptr, nullptr},
};

// An out-bind set before a call goes on after it.
inline const BlockCase kAutonomousBlockCases[] = {
    {"OutBindAcrossCall",
     "declare n number := 2; begin :r := 'x' || n; dp_log(580, :r); :r := :r || 'y'; end;", "x2y"},
    {"OutBindOfOwnBlock", "declare pragma autonomous_transaction; begin :r := 'own'; end;", "own"},
};

inline const DialectCase kAutonomousOutBindEndCases[] = {
    {"OutBindCallLogged", "select name from dp_t where id = 580", "x2", nullptr},
};

inline const DialectCase kAutonomousEndCases[] = {
    {"AutonomousCleanUp", "delete from dp_t where id >= 500", nullptr, nullptr},
    {"AutonomousCleanUpCommitted", "commit", nullptr, nullptr},
    {"LoggerDropped", "drop procedure dp_log", nullptr, nullptr},
    {"AutonomousPackageDropped", "drop package dp_autopkg", nullptr, nullptr},
};

}  // namespace qoci_dialect
