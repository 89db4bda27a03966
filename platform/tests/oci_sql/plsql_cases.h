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
};

// The tables the cases above create through the set, dropped before they run.
inline const char* const kPlsqlTablesSql = R"sql(
SET ROLE scott;
DROP TABLE IF EXISTS dp_t CASCADE;
CREATE TABLE dp_t (id integer PRIMARY KEY, name varchar(10));
)sql";

}  // namespace qoci_dialect
