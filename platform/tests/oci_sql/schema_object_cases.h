#pragma once
// Objects of a schema as an exported Oracle schema and an author's scripts make them, run through
// both Oracle component sets: global temporary tables, sequences with Oracle's options and
// bounds. The cases make their own objects. Each result is the one Oracle documents.
#include "platform/tests/oci_sql/dialect_cases.h"

namespace qoci_dialect {

inline const DialectCase kSchemaObjectCases[] = {
    // A global temporary table: rows kept until the session ends with ON COMMIT PRESERVE ROWS;
    // defaults and keys as any table's. (Another session sees the definition and none of these
    // rows: the client library's own test.)
    {"TemporaryTableMade",
     "create global temporary table so_gtt (id number primary key, "
     "name varchar2(10) default 'none' not null) on commit preserve rows",
     nullptr, nullptr},
    {"TemporaryTableFilled", "insert into so_gtt (id) values (1)", nullptr, nullptr},
    {"TemporaryTableRows", "select id, name from so_gtt", "1|none", nullptr},
    {"TemporaryTableKey", "insert into so_gtt values (1, 'again')", nullptr, "ORA-00001"},
    {"TemporaryTableDropped", "drop table so_gtt", nullptr, nullptr},
    {"TemporaryTableGone", "select count(*) from so_gtt", nullptr,
     "ORA-00942: table or view does not exist"},
    // Sequences as every exported schema writes them: NOCACHE, NOORDER, NOCYCLE and Oracle's
    // largest MAXVALUE.
    {"SequenceOfExportedSchema",
     "create sequence so_seq minvalue 1 maxvalue 9999999999999999999999999999 increment by 1 "
     "start with 1 nocache noorder nocycle",
     nullptr, nullptr},
    {"SequenceOfExportedSchemaFirst", "select so_seq.nextval from dual", "1", nullptr},
    {"SequenceWithOracleCache", "create sequence so_seq20 start with 5 increment by 5 cache 20 order",
     nullptr, nullptr},
    {"SequenceWithOracleCacheFirst", "select so_seq20.nextval, so_seq20.currval from dual", "5|5",
     nullptr},
    // Past MAXVALUE without CYCLE: ORA-08004 naming the sequence.
    {"SequenceOfTwo", "create sequence so_seq2 maxvalue 2 nocache nocycle", nullptr, nullptr},
    {"SequenceOfTwoFirst", "select so_seq2.nextval from dual", "1", nullptr},
    {"SequenceOfTwoSecond", "select so_seq2.nextval from dual", "2", nullptr},
    {"SequencePastMaxvalue", "select so_seq2.nextval from dual", nullptr,
     "ORA-08004: sequence SO_SEQ2.NEXTVAL exceeds MAXVALUE and cannot be instantiated"},
    {"DescendingSequence", "create sequence so_down increment by -1 minvalue -1 maxvalue 0 nocache",
     nullptr, nullptr},
    {"DescendingSequenceFirst", "select so_down.nextval from dual", "0", nullptr},
    {"DescendingSequenceSecond", "select so_down.nextval from dual", "-1", nullptr},
    {"SequenceBelowMinvalue", "select so_down.nextval from dual", nullptr,
     "ORA-08004: sequence SO_DOWN.NEXTVAL goes below MINVALUE and cannot be instantiated"},
    // CYCLE with the default cache of 20 over a cycle of three values: ORA-04013; a cache that
    // fits, or none, cycles back to MINVALUE.
    {"CycleLongerThanCache", "create sequence so_cyc maxvalue 3 cycle", nullptr,
     "ORA-04013: number to CACHE must be less than one cycle"},
    {"CacheOfOne", "create sequence so_cyc cache 1", nullptr,
     "ORA-04010: the number of values to CACHE must be greater than 1"},
    {"CycleWithCacheThatFits", "create sequence so_cyc maxvalue 3 cycle cache 2", nullptr,
     nullptr},
    {"CycleFirst", "select so_cyc.nextval from dual", "1", nullptr},
    {"CycleSecond", "select so_cyc.nextval from dual", "2", nullptr},
    {"CycleThird", "select so_cyc.nextval from dual", "3", nullptr},
    {"CycleBackToMinvalue", "select so_cyc.nextval from dual", "1", nullptr},
    {"SequenceAlteredToNocycle", "alter sequence so_cyc nocycle nocache", nullptr, nullptr},
};

}  // namespace qoci_dialect
