// Statements of the Oracle SQL subset through the client library: rows checked against psql,
// array DML with per-row errors, describe, parse-error offsets, binds that stay data.
#include <algorithm>
#include <cstring>

#include "platform/tests/oci_sql/statement_fixture.h"

namespace qoci_test {
namespace {

class OciStatements : public OciSqlTest {
 protected:
  void SetUp() override {
    OciSqlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    static int n = 0;
    t = "emp" + std::to_string(++n);
    ASSERT_EQ(Run("create table " + t +
                  " (empno number(4) primary key, ename varchar2(10), sal number(7,2), "
                  "hired date, note varchar2(60))"),
              OCI_SUCCESS)
        << Text();
    ASSERT_EQ(Run("insert into " + t +
                  " select 7369, 'SMITH', 800, to_date('17.12.1980', 'dd.mm.yyyy'), null "
                  "from dual union all select 7499, 'ALLEN', 1600.5, "
                  "to_date('20.02.1981 10:30:00', 'dd.mm.yyyy hh24:mi:ss'), 'x' from dual "
                  "union all select 7521, 'WARD', null, null, '' from dual"),
              OCI_SUCCESS)
        << Text();
    ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  }
  std::string t;
};

std::string Upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// The dictionary list the call-interface set reads, for the object types given, with the system
// filter text (empty, or the owner filter).
std::string ObjectList(const std::string& types, const std::string& system) {
  return "select /*+ALL_ROWS*/ Decode(owner, USER, '', OWNER || '.') || OBJECT_NAME as object_name "
         "\nfrom all_objects \nwhere object_type in (" +
         types + ") " + system +
         "\nunion all\nselect /*+ALL_ROWS*/ Decode(owner, 'PUBLIC', '', USER, '', OWNER || '.') || "
         "SYNONYM_NAME as object_name  \nfrom all_synonyms\nwhere (table_owner, table_name) in (\n"
         "\tselect owner, object_name\n\tfrom all_objects\n\twhere object_type in (" +
         types + ")  " + system + "\n)\norder by 1";
}

// The same list straight from the catalog: relkinds or routines, and the synonyms of them.
std::string CatalogList(const std::string& objects, bool system) {
  const std::string own = system ? "" : " and upper(n.nspname) not in ('SYS', 'SYSTEM')";
  const std::string user =
      " n.nspname not in ('pg_catalog', 'information_schema', 'qoci', 'sys') "
      "and n.nspname not like 'pg_toast%' and n.nspname not like 'pg_temp%'";
  const std::string named = "select upper(n.nspname) as owner, upper(o.name) as name from (" +
                            objects + ") o join pg_namespace n on n.oid = o.ns where" + user + own;
  return "select x from (select case when owner = upper(session_user) then '' else owner || '.' "
         "end || name as x from (" +
         named +
         ") a union all select case when s.owner in "
         "('PUBLIC', upper(session_user)) then '' else s.owner || '.' end || s.synonym_name from "
         "qoci.synonyms s where (s.table_owner, s.table_name) in (" +
         named + ")) q order by 1";
}

TEST_F(OciStatements, OracleTextsReturnWhatPsqlPrintsForTheirEquivalent) {
  ASSERT_EQ(Run("create sequence " + t + "_seq"), OCI_SUCCESS);
  ASSERT_EQ(Run("create view " + t + "_v as select empno from " + t), OCI_SUCCESS);
  ASSERT_EQ(Run("create public synonym " + t + "_syn for " + t), OCI_SUCCESS) << Text();
  ASSERT_EQ(Run("create or replace package " + t + "_pkg is\n  function one return number;\nend;"),
            OCI_SUCCESS)
      << Text();
  ASSERT_EQ(Run("create or replace package body " + t +
                "_pkg is\n  function one return number "
                "is\n  begin\n    return 1;\n  end;\n  procedure two(a in number) is\n  begin\n"
                "    null;\n  end;\nend;"),
            OCI_SUCCESS)
      << Text();
  ASSERT_EQ(
      Run("create or replace function " + t + "_f return number is\nbegin\n  return 1;\nend;"),
      OCI_SUCCESS)
      << Text();
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  struct Row {
    const char* name;
    std::string oracle;
    std::string postgres;
    std::map<std::string, std::string> binds;
    bool unordered = false;
    // For a statement that changes rows: the query, run in the same transaction, whose rows
    // must then equal psql's for the equivalent text.
    std::string then;
  };
  const std::string T = t;
  const std::string relations =
      "select relname as name, relnamespace as ns from pg_class where "
      "relkind in ('r', 'p', 'v', 'm')";
  const std::string sequences =
      "select relname as name, relnamespace as ns from pg_class where relkind = 'S'";
  const std::string routines =
      "select proname as name, pronamespace as ns from pg_proc where pronamespace not in (select "
      "schema_name::regnamespace from qoci.packages)";
  const std::string systemFilter = " and owner not in ('SYS', 'SYSTEM')";
  const Row rows[] = {
      {"tables and views", ObjectList("'TABLE', 'VIEW'", ""), CatalogList(relations, true), {}},
      {"tables and views without the system's",
       ObjectList("'TABLE', 'VIEW'", systemFilter),
       CatalogList(relations, false),
       {}},
      {"sequences", ObjectList("'SEQUENCE'", systemFilter), CatalogList(sequences, false), {}},
      {"routines", ObjectList("'FUNCTION', 'PROCEDURE'", ""), CatalogList(routines, true), {}},
      {"routines of a package",
       "select /*+ALL_ROWS*/ distinct object_name\nfrom (\n    select /*+PUSH_SUBQ*/ object_name\n"
       "    from all_arguments\n    where owner = nvl(:O, user) and package_name = :P\n"
       "    union all\n    select /*+PUSH_SUBQ*/ object_name\n    from all_arguments\n"
       "    where (owner, package_name) in (\n        select table_owner, table_name\n"
       "        from all_synonyms\n        where (owner in ('PUBLIC', user) or owner = :O) and\n"
       "              synonym_name = :P\n    )\n)",
       "select upper(proname) from pg_proc where pronamespace = '" + T + "_pkg'::regnamespace",
       {{":O", ""}, {":P", Upper(T) + "_PKG"}},
       true},
      {"a pessimistic lock",
       "select EMPNO, ENAME from " + T + "\nwhere EMPNO = :\"OLD_EMPNO\"\nfor update nowait",
       "select 7369, 'SMITH'",
       {{":\"OLD_EMPNO\"", "7369"}}},
      {"a refresh without fields",
       "select * from " + T + "\nwhere EMPNO = :OLD_EMPNO",
       "select 7499, 'ALLEN', 1600.5, '20.02.1981 10:30:00', 'x'",
       {{":OLD_EMPNO", "7499"}}},
      {"plain with bind",
       "select empno, ename from " + T + " where empno > :E order by empno",
       "select empno, ename from " + T + " where empno > 7000 order by empno",
       {{":E", "7000"}}},
      {"quoted upper-case names and a hint",
       "select /*+ALL_ROWS*/ \"EMPNO\", \"ENAME\" from " + T + " where \"EMPNO\" = :\"Key\"",
       "select empno, ename from " + T + " where empno = 7499",
       {{":\"Key\"", "7499"}}},
      {"one name used twice is one bind",
       "select ename from " + T + " where empno = :K or empno = :K + 22 order by 1",
       "select ename from " + T + " where empno in (7499, 7521) order by 1",
       {{":K", "7499"}}},
      {"dual, nvl, decode, empty string is null",
       "select nvl(note, 'none'), decode(empno, 7369, 'a', 7499, 'b', 'c'), "
       "decode(note, null, 'null', 'set') from " +
           T + " where '' is null order by empno",
       "select coalesce(note, 'none'), case empno when 7369 then 'a' when 7499 then 'b' else 'c' "
       "end, case when note is null then 'null' else 'set' end from " +
           T + " order by empno",
       {}},
      {"concatenation skips null",
       "select ename || note || '.' from " + T + " order by empno",
       "select ename || coalesce(note, '') || '.' from " + T + " order by empno",
       {}},
      {"dates through to_char",
       "select to_char(hired, 'dd.mm.yyyy hh24:mi:ss') from " + T + " order by empno",
       "select to_char(hired, 'dd.mm.yyyy hh24:mi:ss') from " + T + " order by empno",
       {}},
      {"subquery without alias and minus",
       "select count(*) from (select empno from " + T + " minus select 7369 from dual)",
       "select count(*) from (select empno from " + T + " except select 7369) q",
       {}},
      {"columns of a table",
       "select * from " + T + " where 1 = 0",
       "select * from " + T + " where 1 = 0",
       {}},
      {"the count query",
       "select count(*) from (\nselect * from " + T + " where sal > :S\n)",
       "select count(*) from " + T + " where sal > 700",
       {{":S", "700"}}},
      {"lock by key",
       "select empno from " + T + " where empno = :\"OLD_EMPNO\" for update nowait",
       "select 7369",
       {{":\"OLD_EMPNO\"", "7369"}}},
      {"sequence",
       "select " + T + "_seq.nextval, " + T + "_seq.currval from dual",
       "select 1, 1",
       {}},
      {"user", "select user from dual", "select 'SCOTT'", {}},
      {"rownum limits a sorted query",
       "select empno from " + T + " where ename is not null and rownum <= :N order by empno",
       "select empno from " + T + " order by empno limit 2",
       {{":N", "2"}}},
      {"rownum in a subquery and in its select list",
       "select count(*), max(r) from (select rownum r from " + T + " where rownum < 3)",
       "select 2, 2",
       {}},
      {"the first rows of a sorted subquery",
       "select empno from (select empno from " + T + " order by empno desc) where rownum <= 2",
       "select 7521 union all select 7499",
       {}},
      {"first row only",
       "select count(*) from (select empno from " + T + " where rownum = 1 for update)",
       "select 1",
       {}},
      {"generated update",
       "update " + T +
           "\nset ENAME = :\"NEW_ENAME\", SAL = :\"NEW_SAL\"\nwhere EMPNO = :\"OLD_EMPNO\"",
       "select 7369, 'SMYTHE', 810.25",
       {{":\"NEW_ENAME\"", "SMYTHE"}, {":\"NEW_SAL\"", "810.25"}, {":\"OLD_EMPNO\"", "7369"}},
       false,
       "select empno, ename, sal from " + T + " where empno = 7369"},
      {"generated insert",
       "insert into " + T + "\n(EMPNO, ENAME)\nvalues (:\"NEW_EMPNO\", :\"NEW_ENAME\")",
       "select 7900, 'JAMES', null",
       {{":\"NEW_EMPNO\"", "7900"}, {":\"NEW_ENAME\"", "JAMES"}},
       false,
       "select empno, ename, sal from " + T + " where empno = 7900"},
      {"generated delete",
       "delete from " + T + "\nwhere EMPNO = :\"OLD_EMPNO\" and NOTE is null",
       "select 7369 union all select 7499",
       {{":\"OLD_EMPNO\"", "7521"}},
       false,
       "select empno from " + T + " order by empno"},
  };
  // What psql prints for every row, read in one run: the statements below leave nothing behind.
  std::vector<std::string> equivalents;
  for (const Row& row : rows) equivalents.push_back(row.postgres);
  const std::vector<Rows> printed = Psql(equivalents);
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.name);
    Rows want = printed[i];
    if (!row.then.empty()) {
      OCIStmt* st = Prepare(row.oracle);
      BindText(st, row.binds);
      ASSERT_EQ(api.OCIStmtExecute(c.svc, st, err, 1, 0, nullptr, nullptr, OCI_DEFAULT),
                OCI_SUCCESS)
          << Text();
      ub4 count = 0;
      api.OCIAttrGet(st, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_ROW_COUNT, err);
      EXPECT_EQ(count, 1u);
    }
    Rows got = Query(row.then.empty() ? row.oracle : row.then,
                     row.then.empty() ? row.binds : decltype(row.binds){});
    if (row.unordered) {
      std::sort(want.begin(), want.end());
      std::sort(got.begin(), got.end());
    }
    if (row.oracle.find("1 = 0") == std::string::npos) {
      EXPECT_FALSE(want.empty());
    }
    EXPECT_EQ(got, want) << row.oracle;
    api.OCITransRollback(c.svc, err, OCI_DEFAULT);
  }
}

TEST_F(OciStatements, ReturningIntoFillsOutBinds) {
  OCIStmt* st = Prepare("update " + t +
                        " set sal = sal * 2 where empno = :K returning sal, ename into :S, :N");
  BindText(st, {{":K", "7369"}});
  char sal[32] = {}, name[32] = {};
  sb2 salInd = 0, nameInd = 0;
  OCIBind* b = nullptr;
  ASSERT_EQ(sql.OCIBindByName(st, &b, err, reinterpret_cast<const OraText*>(":S"), 2, sal,
                              sizeof sal, SQLT_STR, &salInd, nullptr, nullptr, 0, nullptr, 0),
            OCI_SUCCESS);
  ASSERT_EQ(sql.OCIBindByName(st, &b, err, reinterpret_cast<const OraText*>(":N"), 2, name,
                              sizeof name, SQLT_STR, &nameInd, nullptr, nullptr, 0, nullptr, 0),
            OCI_SUCCESS);
  ASSERT_EQ(api.OCIStmtExecute(c.svc, st, err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
      << Text();
  EXPECT_STREQ(sal, "1600");
  EXPECT_STREQ(name, "SMITH");
}

TEST_F(OciStatements, ArrayInsertUndoesOnlyTheFailingRow) {
  OCIStmt* st = Prepare("insert into " + t + " (empno, ename) values (:E, :N)");
  sb4 keys[3] = {1, 7369, 3};  // the second one is taken
  char names[3][8] = {"ONE", "TWO", "THREE"};
  ub2 lens[3] = {3, 3, 5};
  OCIBind* b = nullptr;
  ASSERT_EQ(sql.OCIBindByName(st, &b, err, reinterpret_cast<const OraText*>(":E"), 2, keys,
                              sizeof(sb4), SQLT_INT, nullptr, nullptr, nullptr, 0, nullptr, 0),
            OCI_SUCCESS);
  ASSERT_EQ(sql.OCIBindByName(st, &b, err, reinterpret_cast<const OraText*>(":N"), 2, names, 8,
                              SQLT_CHR, nullptr, lens, nullptr, 0, nullptr, 0),
            OCI_SUCCESS);
  EXPECT_EQ(api.OCIStmtExecute(c.svc, st, err, 3, 0, nullptr, nullptr, OCI_DEFAULT), OCI_ERROR);
  EXPECT_EQ(Code(), 1);
  std::string key = "(SCOTT." + t + "_PKEY)";
  for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_NE(Text().find(key), std::string::npos) << Text();
  ub4 count = 0;
  api.OCIAttrGet(st, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_ROW_COUNT, err);
  EXPECT_EQ(count, 1u);
  // The caller goes on from the row after the failing one.
  ASSERT_EQ(api.OCIStmtExecute(c.svc, st, err, 1, 2, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
      << Text();
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(Psql("select empno, ename from " + t + " where empno < 10 order by 1"),
            (Rows{"1|ONE", "3|THREE"}));
}

TEST_F(OciStatements, QueryFetchesInArraysWithCumulativeRowCount) {
  OCIStmt* st = Prepare("select empno, sal, hired from " + t + " order by empno");
  sb4 keys[2];
  double sal[2];
  ub1 hired[2][7];
  sb2 salInd[2], hiredInd[2];
  OCIDefine* d = nullptr;
  sql.OCIDefineByPos(st, &d, err, 1, keys, sizeof(sb4), SQLT_INT, nullptr, nullptr, nullptr, 0);
  sql.OCIDefineByPos(st, &d, err, 2, sal, sizeof(double), SQLT_FLT, salInd, nullptr, nullptr, 0);
  sql.OCIDefineByPos(st, &d, err, 3, hired, 7, SQLT_DAT, hiredInd, nullptr, nullptr, 0);
  // Executing with two iterations fetches two rows.
  ASSERT_EQ(api.OCIStmtExecute(c.svc, st, err, 2, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
      << Text();
  ub4 count = 0;
  api.OCIAttrGet(st, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_ROW_COUNT, err);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(keys[0], 7369);
  EXPECT_EQ(keys[1], 7499);
  EXPECT_DOUBLE_EQ(sal[1], 1600.5);
  const ub1 date[7] = {119, 181, 2, 20, 11, 31, 1};  // 20.02.1981 10:30:00
  EXPECT_EQ(std::memcmp(hired[1], date, 7), 0);
  EXPECT_EQ(sql.OCIStmtFetch(st, err, 2, OCI_FETCH_NEXT, 0), OCI_NO_DATA);
  api.OCIAttrGet(st, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_ROW_COUNT, err);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(keys[0], 7521);
  EXPECT_EQ(salInd[0], -1);
  EXPECT_EQ(hiredInd[0], -1);
  EXPECT_EQ(sql.OCIStmtFetch(st, err, 2, OCI_FETCH_NEXT, 0), OCI_ERROR);
  EXPECT_EQ(Code(), 1002);

  // Zero rows closes the cursor; exact fetch of a query without rows gives 100.
  ASSERT_EQ(api.OCIStmtExecute(c.svc, st, err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(sql.OCIStmtFetch(st, err, 0, OCI_FETCH_NEXT, 0), OCI_SUCCESS);
  EXPECT_EQ(sql.OCIStmtFetch(st, err, 1, OCI_FETCH_NEXT, 0), OCI_ERROR);
  OCIStmt* none = Prepare("select empno from " + t + " where empno < 0");
  sql.OCIDefineByPos(none, &d, err, 1, keys, sizeof(sb4), SQLT_INT, nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(api.OCIStmtExecute(c.svc, none, err, 1, 0, nullptr, nullptr, OCI_EXACT_FETCH),
            OCI_NO_DATA);
}

// A number added to or taken from a date counts days, for columns, SYSDATE and bound dates
// alike; a date bound typed still compares as a date.
TEST_F(OciStatements, DatePlusNumberCountsDays) {
  struct Case {
    const char* expr;
    const char* want;
  };
  const Case cases[] = {
      {"hired + 1", "21.02.1981 10:30:00"},   {"1 + hired", "21.02.1981 10:30:00"},
      {"hired - 0.5", "19.02.1981 22:30:00"}, {"hired + 1.25", "21.02.1981 16:30:00"},
      {"hired - 20", "31.01.1981 10:30:00"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.expr);
    EXPECT_EQ(Query(std::string("select to_char(") + k.expr + ", 'dd.mm.yyyy hh24:mi:ss') from " +
                    t + " where empno = 7499"),
              Rows{k.want})
        << Text();
  }
  EXPECT_EQ(
      Query("select count(*) from dual where sysdate + 1 > sysdate and sysdate - 1 < sysdate"),
      Rows{"1"});
  // A day's range from one bound date, as a filter that ignores the time of day builds it.
  OCIStmt* st = Prepare("select ename from " + t + " where hired >= :d and hired < :d + 1");
  ub1 day[7] = {119, 181, 2, 20, 1, 1, 1};  // 20.02.1981 00:00:00
  OCIBind* b = nullptr;
  ASSERT_EQ(sql.OCIBindByName(st, &b, err, reinterpret_cast<const OraText*>(":d"), -1, day, 7,
                              SQLT_DAT, nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT),
            OCI_SUCCESS);
  char name[11] = {};
  sb2 ind = 0;
  OCIDefine* d = nullptr;
  sql.OCIDefineByPos(st, &d, err, 1, name, sizeof name, SQLT_STR, &ind, nullptr, nullptr, 0);
  ASSERT_EQ(api.OCIStmtExecute(c.svc, st, err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
      << Text();
  EXPECT_STREQ(name, "ALLEN");
  EXPECT_EQ(sql.OCIStmtFetch(st, err, 1, OCI_FETCH_NEXT, 0), OCI_NO_DATA);
  // The next day holds no one.
  day[3] = 21;
  EXPECT_EQ(api.OCIStmtExecute(c.svc, st, err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_NO_DATA)
      << Text();
}

// Timestamps fetched into datetime descriptors and written out by Oracle masks.
TEST_F(OciStatements, TimestampsFetchIntoDescriptorsAndFormatByMask) {
  OCIStmt* st = Prepare("select hired, cast(hired as timestamp with time zone) from " + t +
                        " order by empno");
  OCIDateTime* plain[3] = {};
  OCIDateTime* zoned[3] = {};
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(api.OCIDescriptorAlloc(env, reinterpret_cast<dvoid**>(&plain[k]), OCI_DTYPE_TIMESTAMP,
                                     0, nullptr),
              OCI_SUCCESS);
    ASSERT_EQ(api.OCIDescriptorAlloc(env, reinterpret_cast<dvoid**>(&zoned[k]),
                                     OCI_DTYPE_TIMESTAMP_TZ, 0, nullptr),
              OCI_SUCCESS);
  }
  sb2 ind[3] = {}, zonedInd[3] = {};
  OCIDefine* d = nullptr;
  sql.OCIDefineByPos(st, &d, err, 1, plain, sizeof(OCIDateTime*), SQLT_TIMESTAMP, ind, nullptr,
                     nullptr, 0);
  sql.OCIDefineByPos(st, &d, err, 2, zoned, sizeof(OCIDateTime*), SQLT_TIMESTAMP_TZ, zonedInd,
                     nullptr, nullptr, 0);
  ASSERT_EQ(api.OCIStmtExecute(c.svc, st, err, 3, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
      << Text();
  EXPECT_EQ(ind[0], 0);
  EXPECT_EQ(ind[2], -1);
  EXPECT_EQ(zonedInd[1], 0);
  auto text = [&](OCIDateTime* value, const char* mask, ub1 fsprec, ub4 room = 100) {
    OraText buf[100] = {};
    ub4 size = room;
    const sword rc = sql.OCIDateTimeToText(env, err, value, reinterpret_cast<const OraText*>(mask),
                                           static_cast<ub1>(mask ? std::strlen(mask) : 0), fsprec,
                                           nullptr, 0, &size, buf);
    return rc == OCI_SUCCESS ? std::string(reinterpret_cast<char*>(buf), size)
                             : "error " + std::to_string(Code());
  };
  struct Case {
    const char* mask;
    ub1 fsprec;
    const char* want;
  };
  const Case cases[] = {
      {"DD.MM.YYYY HH24:MI:SS", 0, "20.02.1981 10:30:00"},
      {nullptr, 3, "20.02.1981 10:30:00.000"},
      {"dd-Mon-yy hh12:mi:ss AM", 0, "20-Feb-81 10:30:00 AM"},
      {"FMMonth DD, YYYY", 0, "February 20, 1981"},
      {"MONTH\"|\"", 0, "FEBRUARY |"},
      {"YYYY-MM-DD\"T\"HH24:MI:SS.FF2", 0, "1981-02-20T10:30:00.00"},
      {"HH24 QQ", 0, "error 1821"},
      {"TZH:TZM", 0, "error 1821"},  // a plain timestamp has no offset
      {"TZR", 0, "error 1821"},      // nor a region
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mask ? k.mask : "default");
    EXPECT_EQ(text(plain[1], k.mask, k.fsprec), k.want);
  }
  EXPECT_EQ(text(plain[1], "DD.MM.YYYY", 0, 5), "error 1877");
  EXPECT_EQ(text(plain[2], "DD", 0), "error 1858");  // never filled: the row is NULL
  ub1 name[64] = {};
  ub4 length = sizeof name;
  EXPECT_EQ(sql.OCIDateTimeGetTimeZoneName(env, err, plain[1], name, &length), OCI_ERROR);
  EXPECT_EQ(Code(), 1878);
  const std::string zone = text(zoned[1], "TZH:TZM", 0);
  EXPECT_EQ(zone.size(), 6u) << zone;
  EXPECT_TRUE(zone[0] == '+' || zone[0] == '-') << zone;
  for (int k = 0; k < 3; ++k) {
    api.OCIDescriptorFree(plain[k], OCI_DTYPE_TIMESTAMP);
    api.OCIDescriptorFree(zoned[k], OCI_DTYPE_TIMESTAMP_TZ);
  }
}

// A TIMESTAMP WITH TIME ZONE reaches the client as the time of day in its own zone: a datetime
// descriptor with its offset and region, a DATE with that time, text in Oracle's form ending in
// the region's name, or the offset where the value has no region.
TEST_F(OciStatements, ZonedTimestampsFetchInTheirOwnZone) {
  OCIStmt* st = Prepare(
      "select v, v, v from (select timestamp '2026-03-01 10:00:00.25 +05:00' v from dual "
      "union all select timestamp '2026-07-01 23:30:00 Europe/Moscow' from dual "
      "union all select timestamp '2026-03-01 10:00:00 -09:30' from dual) order by v");
  OCIDateTime* zoned[3] = {};
  for (auto& z : zoned)
    ASSERT_EQ(api.OCIDescriptorAlloc(env, reinterpret_cast<dvoid**>(&z), OCI_DTYPE_TIMESTAMP_TZ,
                                     0, nullptr),
              OCI_SUCCESS);
  ub1 dates[3][7] = {};
  char texts[3][64] = {};
  OCIDefine* d = nullptr;
  sql.OCIDefineByPos(st, &d, err, 1, zoned, sizeof(OCIDateTime*), SQLT_TIMESTAMP_TZ, nullptr,
                     nullptr, nullptr, 0);
  sql.OCIDefineByPos(st, &d, err, 2, dates, 7, SQLT_DAT, nullptr, nullptr, nullptr, 0);
  sql.OCIDefineByPos(st, &d, err, 3, texts, sizeof texts[0], SQLT_STR, nullptr, nullptr, nullptr,
                     0);
  ASSERT_EQ(api.OCIStmtExecute(c.svc, st, err, 3, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
      << Text();
  struct Want {
    const char* descriptor;
    ub1 date[7];
    const char* text;
    const char* zoneName;
    sb1 hour, minute;
  };
  const Want want[] = {
      {"2026-03-01 10:00:00.25 +05:00 +05:00", {120, 126, 3, 1, 11, 1, 1},
       "01-MAR-26 10.00.00.250000 AM +05:00", "+05:00", 5, 0},
      {"2026-03-01 10:00:00.00 -09:30 -09:30", {120, 126, 3, 1, 11, 1, 1},
       "01-MAR-26 10.00.00.000000 AM -09:30", "-09:30", -9, -30},
      {"2026-07-01 23:30:00.00 +03:00 Europe/Moscow", {120, 126, 7, 1, 24, 31, 1},
       "01-JUL-26 11.30.00.000000 PM Europe/Moscow", "Europe/Moscow", 3, 0},
  };
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    OraText buf[100] = {};
    ub4 size = sizeof buf;
    const char* mask = "YYYY-MM-DD HH24:MI:SS.FF2 TZH:TZM TZR";
    ASSERT_EQ(sql.OCIDateTimeToText(env, err, zoned[k], reinterpret_cast<const OraText*>(mask),
                                    static_cast<ub1>(std::strlen(mask)), 0, nullptr, 0, &size,
                                    buf),
              OCI_SUCCESS)
        << Text();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size), want[k].descriptor);
    EXPECT_EQ(std::memcmp(dates[k], want[k].date, 7), 0);
    EXPECT_STREQ(texts[k], want[k].text);
    ub1 name[64] = {};
    ub4 length = sizeof name;
    ASSERT_EQ(sql.OCIDateTimeGetTimeZoneName(env, err, zoned[k], name, &length), OCI_SUCCESS)
        << Text();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name), length), want[k].zoneName);
    sb1 hour = 0, minute = 0;
    ASSERT_EQ(sql.OCIDateTimeGetTimeZoneOffset(env, err, zoned[k], &hour, &minute), OCI_SUCCESS);
    EXPECT_EQ(hour, want[k].hour);
    EXPECT_EQ(minute, want[k].minute);
  }
  // A region's name longer than the buffer is refused, not cut.
  ub1 small[8] = {};
  ub4 room = sizeof small;
  EXPECT_EQ(sql.OCIDateTimeGetTimeZoneName(env, err, zoned[2], small, &room), OCI_ERROR);
  EXPECT_EQ(Code(), 1877);
  for (auto& z : zoned) api.OCIDescriptorFree(z, OCI_DTYPE_TIMESTAMP_TZ);
}

// SYSTIMESTAMP carries the database's zone, which DBTIMEZONE gives: the zone the server's
// setting gave the session as it began (here through the client's PGTZ), not the zone the
// server writes its log in, and not the session's zone either.
TEST_F(OciStatements, SystimestampCarriesTheDatabasesZone) {
  Logoff(c);
  setenv("PGTZ", "Asia/Novosibirsk", 1);  // +07:00 all year
  const sword logon = Logon(c, "scott", "tiger");
  unsetenv("PGTZ");
  ASSERT_EQ(logon, OCI_SUCCESS) << Text();
  EXPECT_EQ(Query("select dbtimezone, to_char(systimestamp, 'TZH:TZM'), sessiontimezone "
                  "from dual"),
            Rows{"+07:00|+07:00|+07:00"});
  ASSERT_EQ(Run("alter session set time_zone = '-05:00'"), OCI_SUCCESS) << Text();
  EXPECT_EQ(Query("select dbtimezone, to_char(systimestamp, 'TZR'), sessiontimezone, "
                  "case when abs(extract(minute from sys_extract_utc(systimestamp) - "
                  "sys_extract_utc(current_timestamp))) < 1 then 'same instant' end from dual"),
            Rows{"+07:00|+07:00|-05:00|same instant"});
  ASSERT_EQ(Run("alter session set time_zone = dbtimezone"), OCI_SUCCESS) << Text();
  EXPECT_EQ(Query("select sessiontimezone from dual"), Rows{"+07:00"});
}

// ORA-12899 names the column after the UPDATE runs again over a copy of only the rows its WHERE
// selects, with the statement's values wherever they stand; where the statement reads other rows
// of its table, or its condition cannot stand alone, the copy holds them all.
TEST_F(OciStatements, TooLargeUpdateNamesTheColumnFromTheRowsItChanges) {
  struct Case {
    const char* sql;
    std::map<std::string, std::string> binds;
    const char* column;
  };
  const Case cases[] = {
      {"update & set note = :v where empno = :k", {{":V", std::string(61, 'x')}, {":K", "7499"}},
       "NOTE\" (actual: 61"},
      {"update & e set ename = :v where e.empno in (select :k from dual) and e.sal > 0",
       {{":V", "BARTHOLOMEW"}, {":K", "7499"}}, "ENAME\" (actual: 11"},
      {"update & set ename = 'BARTHOLOMEW' where &.empno = :k and :unused is null",
       {{":K", "7369"}, {":UNUSED", ""}}, "ENAME\" (actual: 11"},
      // reads the other rows: the whole table goes into the copy
      {"update & e set ename = (select max(ename) || 'BARTHOLOMEW' from & where empno <> "
       "e.empno) where empno = :k",
       {{":K", "7369"}}, "ENAME\" (actual: 15"},
      {"update & set ename = ename || :v where sal is null returning empno into :r",
       {{":V", "BARTHOLOMEW"}}, "ENAME\" (actual: 15"},
  };
  for (const Case& k : cases) {
    std::string text = k.sql;
    for (size_t at; (at = text.find('&')) != std::string::npos;) text.replace(at, 1, t);
    SCOPED_TRACE(text);
    OCIStmt* st = Prepare(text);
    BindText(st, k.binds);
    if (text.find(":r") != std::string::npos) {
      char empno[16] = {};
      OCIBind* b = nullptr;
      sql.OCIBindByName(st, &b, err, T(":r"), 2, empno, sizeof empno, SQLT_STR, nullptr, nullptr,
                        nullptr, 0, nullptr, OCI_DEFAULT);
    }
    EXPECT_EQ(api.OCIStmtExecute(c.svc, st, err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_ERROR);
    EXPECT_EQ(Code(), 12899);
    EXPECT_NE(Text().find("value too large for column \"SCOTT\".\"" + Upper(t) + "\".\"" +
                          k.column),
              std::string::npos)
        << Text();
  }
  // Nothing changed.
  EXPECT_EQ(Query("select ename, note from " + t + " order by empno"),
            (Rows{"SMITH|", "ALLEN|x", "WARD|"}));
}

TEST_F(OciStatements, LargeQueryKeepsItsRowsOnTheServer) {
  ASSERT_EQ(Run("create view table_of_numbers as select generate_series(1, 1000000) as n from dual"),
            OCI_SUCCESS)
      << Text();
  OCIStmt* st = Prepare("select n from table_of_numbers");
  sb4 n[10] = {};
  OCIDefine* d = nullptr;
  sql.OCIDefineByPos(st, &d, err, 1, n, sizeof(sb4), SQLT_INT, nullptr, nullptr, nullptr, 0);
  ASSERT_EQ(api.OCIStmtExecute(c.svc, st, err, 10, 0, nullptr, nullptr, 0), OCI_SUCCESS) << Text();
  EXPECT_EQ(n[9], 10);
  // The rest waits in a server cursor of this session, not in the client (the counting query
  // has a cursor of its own).
  const std::string cursors = "select count(*) from pg_cursors where name like 'qoci_c%'";
  EXPECT_EQ(Query(cursors), Rows{"2"});
  ASSERT_EQ(sql.OCIStmtFetch(st, err, 10, OCI_FETCH_NEXT, 0), OCI_SUCCESS);
  EXPECT_EQ(n[0], 11);
  ub4 count = 0;
  api.OCIAttrGet(st, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_ROW_COUNT, err);
  EXPECT_EQ(count, 20u);
  EXPECT_EQ(sql.OCIStmtFetch(st, err, 0, OCI_FETCH_NEXT, 0), OCI_SUCCESS);
  EXPECT_EQ(Query(cursors), Rows{"1"});
}

TEST_F(OciStatements, BoundStatementsRunInNonBlockingMode) {
  ASSERT_EQ(api.OCIAttrSet(c.svc, OCI_HTYPE_SVCCTX, nullptr, 0, OCI_ATTR_NONBLOCKING_MODE, err),
            OCI_SUCCESS);
  EXPECT_EQ(Query("select ename from " + t + " where empno = :E", {{":E", "7499"}}), Rows{"ALLEN"});
  api.OCIAttrSet(c.svc, OCI_HTYPE_SVCCTX, nullptr, 0, OCI_ATTR_NONBLOCKING_MODE, err);
}

TEST_F(OciStatements, TruncationAndNullsGiveReturnCodes) {
  OCIStmt* st = Prepare("select ename, note from " + t + " where empno = 7369");
  char name[4];
  char note[8];
  sb2 ind[2];
  ub2 len[2], rc[2];
  OCIDefine* d = nullptr;
  sql.OCIDefineByPos(st, &d, err, 1, name, sizeof name, SQLT_CHR, &ind[0], &len[0], &rc[0], 0);
  sql.OCIDefineByPos(st, &d, err, 2, note, sizeof note, SQLT_CHR, &ind[1], &len[1], &rc[1], 0);
  EXPECT_EQ(api.OCIStmtExecute(c.svc, st, err, 1, 0, nullptr, nullptr, OCI_DEFAULT),
            OCI_SUCCESS_WITH_INFO);
  EXPECT_EQ(Code(), 1406);
  EXPECT_EQ(rc[0], 1406);
  EXPECT_EQ(ind[0], 5);  // the whole length
  EXPECT_EQ(len[0], 4);
  EXPECT_EQ(std::string(name, 4), "SMIT");
  EXPECT_EQ(ind[1], -1);
  // Without an indicator a NULL cannot be told apart: ORA-01405.
  OCIStmt* st2 = Prepare("select note from " + t + " where empno = 7369");
  sql.OCIDefineByPos(st2, &d, err, 1, note, sizeof note, SQLT_CHR, nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(api.OCIStmtExecute(c.svc, st2, err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_ERROR);
  EXPECT_EQ(Code(), 1405);
}

TEST_F(OciStatements, DescribeOnlyReportsDeclaredOracleTypes) {
  ASSERT_EQ(Run("create table " + t +
                "_types (v varchar2(30) not null, n number(9,2), nn number, l long, d date, "
                "r raw(16), c char(3), cl clob, bl blob, bf bfile)"),
            OCI_SUCCESS)
      << Text();
  ASSERT_EQ(Run("create table " + t + "_lr (lr long raw)"), OCI_SUCCESS) << Text();
  struct Col {
    const char* name;
    ub2 type;
    ub2 size;
    sb2 precision;
    sb1 scale;
    ub1 nullable;
  };
  const Col want[] = {{"V", 1, 30, 0, 0, 0},      {"N", 2, 22, 9, 2, 1},
                      {"NN", 2, 22, 0, 0, 1},     {"L", 8, 0, 0, 0, 1},
                      {"D", 12, 7, 0, 0, 1},      {"R", 23, 16, 0, 0, 1},
                      {"C", 96, 3, 0, 0, 1},      {"CL", 112, 4000, 0, 0, 1},
                      {"BL", 113, 4000, 0, 0, 1}, {"BF", 114, 530, 0, 0, 1}};
  OCIStmt* st = Prepare("select * from " + t + "_types");
  ASSERT_EQ(api.OCIStmtExecute(c.svc, st, err, 0, 0, nullptr, nullptr, OCI_DESCRIBE_ONLY),
            OCI_SUCCESS)
      << Text();
  ub4 count = 0;
  ASSERT_EQ(api.OCIAttrGet(st, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, err),
            OCI_SUCCESS);
  ASSERT_EQ(count, std::size(want));
  for (ub4 i = 0; i < count; ++i) {
    SCOPED_TRACE(want[i].name);
    OCIParam* p = nullptr;
    ASSERT_EQ(sql.OCIParamGet(st, OCI_HTYPE_STMT, err, reinterpret_cast<dvoid**>(&p), i + 1),
              OCI_SUCCESS);
    ub2 type = 0, size = 0;
    sb2 precision = 0;
    sb1 scale = 0;
    ub1 nullable = 9;
    char* name = nullptr;
    ub4 nameLen = 0;
    api.OCIAttrGet(p, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, err);
    api.OCIAttrGet(p, OCI_DTYPE_PARAM, &size, nullptr, OCI_ATTR_DATA_SIZE, err);
    api.OCIAttrGet(p, OCI_DTYPE_PARAM, &precision, nullptr, OCI_ATTR_PRECISION, err);
    api.OCIAttrGet(p, OCI_DTYPE_PARAM, &scale, nullptr, OCI_ATTR_SCALE, err);
    api.OCIAttrGet(p, OCI_DTYPE_PARAM, &nullable, nullptr, OCI_ATTR_IS_NULL, err);
    api.OCIAttrGet(p, OCI_DTYPE_PARAM, &name, &nameLen, OCI_ATTR_NAME, err);
    EXPECT_EQ(std::string(name, nameLen), want[i].name);
    EXPECT_EQ(type, want[i].type);
    EXPECT_EQ(size, want[i].size);
    EXPECT_EQ(precision, want[i].precision);
    EXPECT_EQ(scale, want[i].scale);
    EXPECT_EQ(nullable, want[i].nullable);
    api.OCIDescriptorFree(p, OCI_DTYPE_PARAM);
  }
  OCIStmt* lr = Prepare("select * from " + t + "_lr");
  ASSERT_EQ(api.OCIStmtExecute(c.svc, lr, err, 0, 0, nullptr, nullptr, OCI_DESCRIBE_ONLY),
            OCI_SUCCESS);
  OCIParam* p = nullptr;
  ASSERT_EQ(sql.OCIParamGet(lr, OCI_HTYPE_STMT, err, reinterpret_cast<dvoid**>(&p), 1),
            OCI_SUCCESS);
  ub2 type = 0;
  api.OCIAttrGet(p, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, err);
  EXPECT_EQ(type, 24);
  ub2 stmtType = 0;
  api.OCIAttrGet(lr, OCI_HTYPE_STMT, &stmtType, nullptr, OCI_ATTR_STMT_TYPE, err);
  EXPECT_EQ(stmtType, 1);
}

// LOWER, UPPER and INITCAP of a CHAR(n) or NCHAR(n), and of one another, describe as the column
// does.
TEST_F(OciStatements, CaseFunctionsOfCharDescribeAsTheirChar) {
  ASSERT_EQ(Run("create table " + t + "_chars (c char(3), w nchar(4))"), OCI_SUCCESS) << Text();
  OCIStmt* st = Prepare("select c, lower(c), upper(c) u, w, initcap(lower(w)) as i from " + t +
                        "_chars order by lower(c)");
  ASSERT_EQ(api.OCIStmtExecute(c.svc, st, err, 0, 0, nullptr, nullptr, OCI_DESCRIBE_ONLY),
            OCI_SUCCESS)
      << Text();
  const auto described = [&](ub4 position) {
    OCIParam* p = nullptr;
    EXPECT_EQ(sql.OCIParamGet(st, OCI_HTYPE_STMT, err, reinterpret_cast<dvoid**>(&p), position),
              OCI_SUCCESS);
    ub2 type = 0, size = 0;
    api.OCIAttrGet(p, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, err);
    api.OCIAttrGet(p, OCI_DTYPE_PARAM, &size, nullptr, OCI_ATTR_DATA_SIZE, err);
    api.OCIDescriptorFree(p, OCI_DTYPE_PARAM);
    return std::make_pair(type, size);
  };
  EXPECT_EQ(described(1), std::make_pair(ub2{96}, ub2{3}));
  // each call beside the column it is of
  const std::pair<ub4, ub4> calls[] = {{2, 1}, {3, 1}, {5, 4}};
  for (const auto& [call, column] : calls) {
    SCOPED_TRACE(call);
    EXPECT_EQ(described(call), described(column));
  }
}

// A column's schema is its table's, in Oracle's spelling, also for names the server writes quoted
// (a reserved word, capitals and spaces).
TEST_F(OciStatements, DescribedColumnsNameTheirTablesSchema) {
  struct Row {
    const char* schema;  // as the server keeps it
    const char* shown;
  };
  const Row rows[] = {{"public", "PUBLIC"}, {"order", "ORDER"}, {"Sales Dept", "Sales Dept"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.schema);
    const std::string quoted = std::string("\"") + row.schema + "\"";
    Server()->Exec("CREATE SCHEMA IF NOT EXISTS " + quoted +
                       " AUTHORIZATION scott; SET ROLE scott; " + "CREATE TABLE " + quoted + "." +
                       t + "_in (v varchar(5) NOT NULL)",
                   "orcl");
    // named in Oracle's own spelling
    OCIStmt* st = Prepare(std::string("select v from \"") + row.shown + "\"." + t + "_in");
    ASSERT_EQ(api.OCIStmtExecute(c.svc, st, err, 0, 0, nullptr, nullptr, OCI_DESCRIBE_ONLY),
              OCI_SUCCESS)
        << Text();
    OCIParam* p = nullptr;
    ASSERT_EQ(sql.OCIParamGet(st, OCI_HTYPE_STMT, err, reinterpret_cast<dvoid**>(&p), 1),
              OCI_SUCCESS);
    char* schema = nullptr;
    ub4 length = 0;
    ub1 nullable = 9;
    ub2 type = 0;
    api.OCIAttrGet(p, OCI_DTYPE_PARAM, &schema, &length, OCI_ATTR_SCHEMA_NAME, err);
    api.OCIAttrGet(p, OCI_DTYPE_PARAM, &nullable, nullptr, OCI_ATTR_IS_NULL, err);
    api.OCIAttrGet(p, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, err);
    EXPECT_EQ(std::string(schema, length), row.shown);
    EXPECT_EQ(nullable, 0);
    EXPECT_EQ(type, 1);
    api.OCIDescriptorFree(p, OCI_DTYPE_PARAM);
  }
}

// LOBs a query makes rather than reads from a table describe as their LOB types, not numbers.
TEST_F(OciStatements, ComputedLobsDescribeAsLobs) {
  struct Row {
    const char* sql;
    ub2 types[2];
  };
  const Row rows[] = {
      {"select empty_clob(), cast(null as clob) from dual", {SQLT_CLOB, SQLT_CLOB}},
      {"select empty_blob(), cast(null as blob) from dual", {SQLT_BLOB, SQLT_BLOB}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sql);
    OCIStmt* st = Prepare(row.sql);
    ASSERT_EQ(api.OCIStmtExecute(c.svc, st, err, 0, 0, nullptr, nullptr, OCI_DESCRIBE_ONLY),
              OCI_SUCCESS)
        << Text();
    for (ub4 i = 0; i < 2; ++i) {
      OCIParam* p = nullptr;
      ASSERT_EQ(sql.OCIParamGet(st, OCI_HTYPE_STMT, err, reinterpret_cast<dvoid**>(&p), i + 1),
                OCI_SUCCESS);
      ub2 type = 0;
      api.OCIAttrGet(p, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, err);
      EXPECT_EQ(type, row.types[i]) << i;
      api.OCIDescriptorFree(p, OCI_DTYPE_PARAM);
    }
  }
}

TEST_F(OciStatements, ParseErrorsKeepTheirOffsetInTheCallersText) {
  struct Row {
    const char* name;
    std::string sql;
    sb4 code;
    ub4 offset;
    std::map<std::string, std::string> binds;
  };
  const Row rows[] = {
      {"syntax", "select empno, from " + t, 936, 14, {}},
      {"column", "select /*+ hint */ empno, :A, salary from " + t, 904, 30, {{":A", "1"}}},
      {"table",
       "select ename from\n  " + t + "_missing where empno = :\"Quoted\"",
       942,
       20,
       {{":\"Quoted\"", "1"}}},
      {"unterminated literal", "select 'abc from dual", 1756, 7, {}},
      {"rownum numbering before grouping a view joined by shared columns",
       "select count(*) from (select * from " + t + ") a join " + t +
           " b using (empno) where rownum <= 2",
       3001,
       static_cast<ub4>(
           ("select count(*) from (select * from " + t + ") a join " + t + " b using (empno) ")
               .size()),
       {}},
      {"nesting too deep",
       "select " + std::string(1001, '(') + "1" + std::string(1001, ')') + " from dual",
       900,
       7 + 1000,
       {}},
      {"rownum in a disjunction",
       "select 1 from " + t + " where rownum < 2 or 1 = 1",
       3001,
       static_cast<ub4>(("select 1 from " + t + " where ").size()),
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OCIStmt* st = nullptr;
    api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&st), OCI_HTYPE_STMT, 0, nullptr);
    statements.push_back(st);
    sword rc = api.OCIStmtPrepare(st, err, reinterpret_cast<const OraText*>(row.sql.data()),
                                  static_cast<ub4>(row.sql.size()), OCI_NTV_SYNTAX, 0);
    if (rc == OCI_SUCCESS) {
      BindText(st, row.binds);
      rc = api.OCIStmtExecute(c.svc, st, err, 0, 0, nullptr, nullptr, OCI_DEFAULT);
    }
    EXPECT_EQ(rc, OCI_ERROR);
    EXPECT_EQ(Code(), row.code) << Text();
    ub4 offset = 0;
    api.OCIAttrGet(st, OCI_HTYPE_STMT, &offset, nullptr, OCI_ATTR_PARSE_ERROR_OFFSET, err);
    EXPECT_EQ(offset, row.offset);
  }
}

TEST_F(OciStatements, BoundTextStaysData) {
  const std::string evil = "'; drop table " + t + "; --";
  OCIStmt* st = Prepare("update " + t + " set note = :N where empno = 7369");
  BindText(st, {{":N", evil}});
  ASSERT_EQ(api.OCIStmtExecute(c.svc, st, err, 1, 0, nullptr, nullptr, OCI_COMMIT_ON_SUCCESS),
            OCI_SUCCESS)
      << Text();
  EXPECT_EQ(Psql("select note from " + t + " where empno = 7369"), Rows{evil});
}

// A CHAR bind keeps its blanks in a VARCHAR2 column, by VALUES, by a query and in a block.
TEST_F(OciStatements, CharBindKeepsItsBlanksInAVarchar) {
  const char* const statements[] = {
      "update %t set note = :N where empno = 7369",
      "insert into %t (empno, note) select 1, :N from dual",
      "begin insert into %t (empno, note) values (2, :N); end;",
  };
  for (std::string text : statements) {
    text.replace(text.find("%t"), 2, t);
    OCIStmt* st = Prepare(text);
    char value[] = "ab   ";
    OCIBind* b = nullptr;
    ASSERT_EQ(sql.OCIBindByName(st, &b, err, reinterpret_cast<const OraText*>(":N"), 2, value, 5,
                                SQLT_AFC, nullptr, nullptr, nullptr, 0, nullptr, 0),
              OCI_SUCCESS);
    ASSERT_EQ(api.OCIStmtExecute(c.svc, st, err, 1, 0, nullptr, nullptr, OCI_COMMIT_ON_SUCCESS),
              OCI_SUCCESS)
        << text << ": " << Text();
  }
  EXPECT_EQ(Psql("select empno, note || '#' from " + t + " where empno in (1, 2, 7369) order by 1"),
            (Rows{"1|ab   #", "2|ab   #", "7369|ab   #"}));
}

TEST_F(OciStatements, FetchedTextsAndNumbersConvertAsDefined) {
  OCIStmt* st = Prepare(
      "select 'abc', '\xa8\xeb\xea\xe0', -123, 12.5, -0.5, 1234567890123456789, 2.25, 'x' from "
      "dual");
  char afc[6], str[8], chr[2];
  std::int64_t ints[5];
  double real = 0;
  sb2 ind[8] = {};
  ub2 rc[8] = {};
  OCIDefine* d = nullptr;
  sql.OCIDefineByPos(st, &d, err, 1, afc, sizeof afc, SQLT_AFC, &ind[0], nullptr, &rc[0], 0);
  sql.OCIDefineByPos(st, &d, err, 2, str, sizeof str, SQLT_STR, &ind[1], nullptr, &rc[1], 0);
  for (ub4 i = 0; i < 4; ++i)
    sql.OCIDefineByPos(st, &d, err, 3 + i, &ints[i], sizeof(std::int64_t), SQLT_INT, &ind[2 + i],
                       nullptr, &rc[2 + i], 0);
  sql.OCIDefineByPos(st, &d, err, 7, &real, sizeof real, SQLT_FLT, &ind[6], nullptr, &rc[6], 0);
  sql.OCIDefineByPos(st, &d, err, 8, chr, 0, SQLT_CHR, &ind[7], nullptr, &rc[7], 0);
  EXPECT_EQ(api.OCIStmtExecute(c.svc, st, err, 1, 0, nullptr, nullptr, OCI_DEFAULT),
            OCI_SUCCESS_WITH_INFO);
  EXPECT_EQ(std::string(afc, sizeof afc), "abc   ");  // padded to the buffer
  EXPECT_STREQ(str, "\xa8\xeb\xea\xe0");              // code page 1251
  EXPECT_EQ(ints[0], -123);
  EXPECT_EQ(ints[1], 13);  // rounded half away from zero
  EXPECT_EQ(ints[2], -1);
  EXPECT_EQ(ints[3], 1234567890123456789LL);  // past the short form, read exactly
  EXPECT_DOUBLE_EQ(real, 2.25);
  EXPECT_EQ(rc[7], 1406);  // no room at all
  EXPECT_EQ(ind[7], 1);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ind[i], 0) << i;
}

TEST_F(OciStatements, CharacterOutsideTheCodePageReadsAsQuestionMark) {
  Server()->Exec("update " + t + " set note = 'a' || chr(9731) || 'b' where empno = 7369", "orcl");
  OCIStmt* st = Prepare("select note from " + t + " where empno = 7369");
  char note[8] = {};
  sb2 ind = 0;
  OCIDefine* d = nullptr;
  sql.OCIDefineByPos(st, &d, err, 1, note, sizeof note, SQLT_STR, &ind, nullptr, nullptr, 0);
  EXPECT_EQ(api.OCIStmtExecute(c.svc, st, err, 1, 0, nullptr, nullptr, OCI_DEFAULT),
            OCI_SUCCESS_WITH_INFO);
  EXPECT_STREQ(note, "a?b");
  EXPECT_EQ(Code(), 12713);
}

TEST_F(OciStatements, SavepointsSequencesAndTransactionStatements) {
  ASSERT_EQ(Run("create sequence " + t + "_s"), OCI_SUCCESS);
  EXPECT_EQ(Run("select " + t + "_s.currval from dual"), OCI_ERROR);
  EXPECT_EQ(Code(), 8002);
  EXPECT_EQ(Run("set transaction use rollback segment rbs1"), OCI_SUCCESS) << Text();
  ASSERT_EQ(Run("delete from " + t + " where empno = 7369"), OCI_SUCCESS);
  EXPECT_EQ(Run("set transaction use rollback segment rbs1"), OCI_ERROR);
  EXPECT_EQ(Code(), 1453);
  ASSERT_EQ(Run("SAVEPOINT QKSYS_0"), OCI_SUCCESS) << Text();
  ASSERT_EQ(Run("delete from " + t + " where empno = 7499"), OCI_SUCCESS);
  ASSERT_EQ(Run("ROLLBACK TO SAVEPOINT QKSYS_0"), OCI_SUCCESS) << Text();
  EXPECT_EQ(Run("ROLLBACK TO SAVEPOINT NEVER_SET"), OCI_ERROR);
  ASSERT_EQ(Run("delete from " + t + " where empno = 7521"), OCI_SUCCESS) << Text();
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(Psql("select empno from " + t), Rows{"7499"});
}

}  // namespace
}  // namespace qoci_test
