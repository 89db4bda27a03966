// The PL/SQL block shapes the sets send, cursor binds, and the dictionary views.
#include <cstring>

#include "platform/tests/oci_sql/statement_fixture.h"

namespace qoci_test {
namespace {

class OciBlocks : public OciSqlTest {
 protected:
  void SetUp() override {
    OciSqlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    static int n = 0;
    t = "dept" + std::to_string(++n);
    T = t;
    for (char& ch : T) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    ASSERT_EQ(Run("create table " + t + " (deptno number(2) constraint " + t +
                  "_pk primary key, dname varchar2(14) "
                  "default 'NEW' not null, loc varchar2(13) constraint " +
                  t + "_loc check (loc <> 'X'))"),
              OCI_SUCCESS)
        << Text();
    ASSERT_EQ(Run("insert into " + t +
                  " select 10, 'ACCOUNTING', 'NEW YORK' from dual union all "
                  "select 20, 'RESEARCH', 'DALLAS' from dual"),
              OCI_SUCCESS);
    ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  }
  OCIBind* BindOut(OCIStmt* st, const char* name, char* buf, sb4 size, sb2* ind) {
    OCIBind* b = nullptr;
    EXPECT_EQ(sql.OCIBindByName(st, &b, err, reinterpret_cast<const OraText*>(name),
                                static_cast<sb4>(std::strlen(name)), buf, size, SQLT_STR, ind,
                                nullptr, nullptr, 0, nullptr, OCI_DEFAULT),
              OCI_SUCCESS)
        << Text();
    return b;
  }
  std::string t, T;
};

TEST_F(OciBlocks, RefCursorBlockHandsRowsToTheBoundStatement) {
  OCIStmt* st = Prepare("begin open :C for select dname from " + t +
                        " where deptno > :M order by deptno; end;");
  OCIStmt* cursor = nullptr;
  api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&cursor), OCI_HTYPE_STMT, 0, nullptr);
  statements.push_back(cursor);
  OCIBind* b = nullptr;
  ASSERT_EQ(sql.OCIBindByName(st, &b, err, reinterpret_cast<const OraText*>(":C"), 2, &cursor, 0,
                              SQLT_RSET, nullptr, nullptr, nullptr, 0, nullptr, 0),
            OCI_SUCCESS);
  BindText(st, {{":M", "5"}});
  ub2 type = 0;
  api.OCIAttrGet(st, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE, err);
  EXPECT_EQ(type, 8);
  ASSERT_EQ(api.OCIStmtExecute(c.svc, st, err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
      << Text();
  ASSERT_EQ(sql.OCIResultSetToStmt(cursor, err), OCI_SUCCESS);
  ub4 columns = 0;
  api.OCIAttrGet(cursor, OCI_HTYPE_STMT, &columns, nullptr, OCI_ATTR_PARAM_COUNT, err);
  EXPECT_EQ(columns, 1u);
  char names[2][16];
  OCIDefine* d = nullptr;
  sql.OCIDefineByPos(cursor, &d, err, 1, names, 16, SQLT_STR, nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(sql.OCIStmtFetch(cursor, err, 2, OCI_FETCH_NEXT, 0), OCI_SUCCESS) << Text();
  EXPECT_STREQ(names[0], "ACCOUNTING");
  EXPECT_STREQ(names[1], "RESEARCH");
  EXPECT_EQ(sql.OCIStmtFetch(cursor, err, 2, OCI_FETCH_NEXT, 0), OCI_NO_DATA);
}

TEST_F(OciBlocks, CursorColumnsFetchLikeAnyQuery) {
  ASSERT_EQ(Run("create function " + t +
                "_rows() returns refcursor language plpgsql as $$ "
                "declare c refcursor; begin open c for select deptno from " +
                t + " order by 1; return c; end $$"),
            OCI_SUCCESS)
      << Text();
  OCIStmt* st = Prepare("select " + t + "_rows() from dual");
  OCIStmt* inner = nullptr;
  api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&inner), OCI_HTYPE_STMT, 0, nullptr);
  statements.push_back(inner);
  OCIDefine* d = nullptr;
  sql.OCIDefineByPos(st, &d, err, 1, &inner, 0, SQLT_RSET, nullptr, nullptr, nullptr, 0);
  ASSERT_EQ(api.OCIStmtExecute(c.svc, st, err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
      << Text();
  sb4 keys[3] = {};
  sql.OCIDefineByPos(inner, &d, err, 1, keys, sizeof(sb4), SQLT_INT, nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(sql.OCIStmtFetch(inner, err, 3, OCI_FETCH_NEXT, 0), OCI_NO_DATA) << Text();
  EXPECT_EQ(keys[0], 10);
  EXPECT_EQ(keys[1], 20);
}

TEST_F(OciBlocks, SelectIntoBlockFillsOutBinds) {
  const std::string block = "begin\nselect DNAME, LOC into :\"NEW_DNAME\", :\"NEW_LOC\"\nfrom " +
                            t + "\nwhere DEPTNO > :OLD_DEPTNO\n;\nend;";
  char dname[16] = {}, loc[16] = {};
  sb2 dInd = 0, lInd = 0;
  struct Row {
    const char* name;
    const char* key;
    sword status;
    sb4 code;
  };
  const Row rows[] = {{"one row", "15", OCI_SUCCESS, 0},
                      {"no row", "99", OCI_ERROR, 1403},
                      {"too many", "0", OCI_ERROR, 1422}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OCIStmt* st = Prepare(block);
    BindOut(st, ":\"NEW_DNAME\"", dname, sizeof dname, &dInd);
    BindOut(st, ":\"NEW_LOC\"", loc, sizeof loc, &lInd);
    BindText(st, {{":OLD_DEPTNO", row.key}});
    EXPECT_EQ(api.OCIStmtExecute(c.svc, st, err, 1, 0, nullptr, nullptr, OCI_DEFAULT), row.status)
        << Text();
    EXPECT_EQ(Code(), row.code);
  }
  ASSERT_EQ(Prepare(block) != nullptr, true);
  OCIStmt* st = statements.back();
  BindOut(st, ":\"NEW_DNAME\"", dname, sizeof dname, &dInd);
  BindOut(st, ":\"NEW_LOC\"", loc, sizeof loc, &lInd);
  BindText(st, {{":OLD_DEPTNO", "15"}});
  ASSERT_EQ(api.OCIStmtExecute(c.svc, st, err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_STREQ(dname, "RESEARCH");
  EXPECT_STREQ(loc, "DALLAS");
}

TEST_F(OciBlocks, RoutineCallsFunctionsAndPackages) {
  ASSERT_EQ(Run("create function " + t +
                "_twice(x numeric) returns numeric language plpgsql as "
                "$$ begin return x * 2; end $$"),
            OCI_SUCCESS)
      << Text();
  ASSERT_EQ(Run("create procedure " + t +
                "_add(n integer, d text) language plpgsql as "
                "$$ begin insert into " +
                t + " (deptno, dname) values (n, d); end $$"),
            OCI_SUCCESS)
      << Text();
  Server()->Exec("create schema " + t +
                     "_pkg authorization scott; insert into qoci.packages "
                     "values ('" +
                     t + "_pkg')",
                 "orcl");
  ASSERT_EQ(Run("create function " + t +
                "_pkg.touch() returns integer language plpgsql as "
                "$$ begin update " +
                t + " set loc = 'TOUCHED'; return 1; end $$"),
            OCI_SUCCESS)
      << Text();

  OCIStmt* st = Prepare("begin :R := " + t + "_twice(:X); end;");
  char r[16] = {};
  sb2 ind = 0;
  BindOut(st, ":R", r, sizeof r, &ind);
  BindText(st, {{":X", "21.5"}});
  ASSERT_EQ(api.OCIStmtExecute(c.svc, st, err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
      << Text();
  EXPECT_STREQ(r, "43");
  EXPECT_EQ(Run("begin " + t + "_add(30, 'SALES'); end;"), OCI_SUCCESS) << Text();
  EXPECT_EQ(Run("BEGIN " + T + "_PKG.TOUCH; END;"), OCI_SUCCESS) << Text();
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(Psql("select deptno, dname, loc from " + t + " order by 1"),
            (Rows{"10|ACCOUNTING|TOUCHED", "20|RESEARCH|TOUCHED", "30|SALES|TOUCHED"}));
  EXPECT_EQ(Query("select /*+ALL_ROWS*/ distinct object_name\nfrom (\n"
                  "    select /*+PUSH_SUBQ*/ object_name\n    from all_arguments\n"
                  "    where owner = nvl(:O, user) and package_name = :P\n)",
                  {{":O", ""}, {":P", T + "_PKG"}}),
            Rows{"TOUCH"});
  EXPECT_EQ(Query("select owner, object_name from all_objects where object_type = 'PACKAGE' "
                  "and object_name = :P",
                  {{":P", T + "_PKG"}}),
            Rows{"SCOTT|" + T + "_PKG"});
}

// A package's variables belong to the session: another session starts from the first values,
// and so does the same user's next logon.
TEST_F(OciBlocks, PackageStateBelongsToItsSession) {
  const std::string pkg = t + "_state";
  ASSERT_EQ(Run("create or replace package " + pkg + " is n number := 1; end " + pkg + ";"),
            OCI_SUCCESS)
      << Text();
  auto is = [&](Conn& conn, int value) {
    return Exec(conn, "begin if " + pkg + ".n is null or " + pkg + ".n <> " +
                          std::to_string(value) +
                          " then raise_application_error(-20001, 'other'); end if; end;") ==
           OCI_SUCCESS;
  };
  ASSERT_EQ(Run("begin " + pkg + ".n := 5; end;"), OCI_SUCCESS) << Text();
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_TRUE(is(c, 5)) << Text();
  Conn other;
  ASSERT_EQ(Logon(other, "scott", "tiger"), OCI_SUCCESS) << Text();
  EXPECT_TRUE(is(other, 1)) << Text();
  ASSERT_EQ(Exec(other, "begin " + pkg + ".n := " + pkg + ".n + 8; end;"), OCI_SUCCESS) << Text();
  EXPECT_TRUE(is(other, 9)) << Text();
  EXPECT_TRUE(is(c, 5)) << Text();
  Logoff(other);
  Logoff(c);
  ASSERT_EQ(Logon(c, "scott", "tiger"), OCI_SUCCESS) << Text();
  EXPECT_TRUE(is(c, 1)) << Text();
}

// Nor are they the transaction's: a rollback, or an error that undoes its statement, leaves
// them as the blocks set them, and the package is not started again.
TEST_F(OciBlocks, PackageStateOutlivesRollback) {
  const std::string pkg = t + "_kept";
  ASSERT_EQ(Run("create or replace package " + pkg + " is n number := 1; s varchar2(10); end " +
                pkg + ";"),
            OCI_SUCCESS)
      << Text();
  auto is = [&](int value, const char* text) {
    return Run("begin if " + pkg + ".n is null or " + pkg + ".n <> " + std::to_string(value) +
               " or nvl(" + pkg + ".s, '-') <> '" + text +
               "' then raise_application_error(-20001, 'other'); end if; end;") == OCI_SUCCESS;
  };
  ASSERT_EQ(Run("begin " + pkg + ".n := 5; end;"), OCI_SUCCESS) << Text();
  ASSERT_EQ(api.OCITransRollback(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_TRUE(is(5, "-")) << Text();
  ASSERT_EQ(Run("begin " + pkg + ".n := 6; " + pkg + ".s := 'it''s'; end;"), OCI_SUCCESS)
      << Text();
  ASSERT_EQ(Run("rollback"), OCI_SUCCESS) << Text();
  EXPECT_TRUE(is(6, "it''s")) << Text();
  // The key is taken: the block fails and its row goes, its variables stay.
  EXPECT_EQ(Run("begin " + pkg + ".n := 7; " + pkg + ".s := null; insert into " + t +
                " (deptno) values (30); insert into " + t + " (deptno) values (10); end;"),
            OCI_ERROR);
  EXPECT_TRUE(is(7, "-")) << Text();
  EXPECT_EQ(Query("select count(*) from " + t), Rows{"2"});
}

TEST_F(OciBlocks, TableBindsTravelAsArrays) {
  ASSERT_EQ(Run("create function " + t +
                "_sum(v numeric[]) returns numeric language plpgsql as "
                "$$ begin return (select sum(x) from unnest(v) x); end $$"),
            OCI_SUCCESS)
      << Text();
  ASSERT_EQ(Run("create function " + t +
                "_list() returns text[] language plpgsql as "
                "$$ begin return array['a', 'b \"c\"', null]; end $$"),
            OCI_SUCCESS)
      << Text();
  OCIStmt* st = Prepare("begin :R := " + t + "_sum(:T); end;");
  sb4 values[5] = {1, 2, 3, 100, 100};
  ub4 count = 3;  // only the current elements go
  OCIBind* b = nullptr;
  ASSERT_EQ(sql.OCIBindByName(st, &b, err, reinterpret_cast<const OraText*>(":T"), 2, values,
                              sizeof(sb4), SQLT_INT, nullptr, nullptr, nullptr, 5, &count, 0),
            OCI_SUCCESS);
  char sum[16] = {};
  sb2 ind = 0;
  BindOut(st, ":R", sum, sizeof sum, &ind);
  ASSERT_EQ(api.OCIStmtExecute(c.svc, st, err, 1, 0, nullptr, nullptr, 0), OCI_SUCCESS) << Text();
  EXPECT_STREQ(sum, "6");

  OCIStmt* list = Prepare("begin :L := " + t + "_list(); end;");
  char items[4][8] = {};
  sb2 inds[4] = {};
  ub4 got = 0;
  ASSERT_EQ(sql.OCIBindByName(list, &b, err, reinterpret_cast<const OraText*>(":L"), 2, items, 8,
                              SQLT_STR, inds, nullptr, nullptr, 4, &got, 0),
            OCI_SUCCESS);
  ASSERT_EQ(api.OCIStmtExecute(c.svc, list, err, 1, 0, nullptr, nullptr, 0), OCI_SUCCESS) << Text();
  EXPECT_EQ(got, 3u);
  EXPECT_STREQ(items[0], "a");
  EXPECT_STREQ(items[1], "b \"c\"");
  EXPECT_EQ(inds[2], -1);
}

// A trigger of its own transaction gets the row's old and new values and the event, and what it
// assigns to the new row is the row's; what it logs stays when the statement that fired it is
// rolled back.
TEST_F(OciBlocks, TriggerOfItsOwnTransactionSeesTheRowsValues) {
  ASSERT_EQ(Run("create table " + t + "_log (id number, note varchar2(40))"), OCI_SUCCESS)
      << Text();
  ASSERT_EQ(Run("create or replace trigger " + t + "_own before insert or update or delete on " +
                t + " for each row declare pragma autonomous_transaction; e varchar2(1) := 'D'; "
                "begin if inserting then e := 'I'; :new.loc := 'AUTO'; elsif updating then "
                "e := 'U'; end if; "
                "insert into " + t + "_log values (nvl(:new.deptno, :old.deptno), e || ':' || "
                ":old.dname || '>' || :new.dname); commit; end;"),
            OCI_SUCCESS)
      << Text();
  ASSERT_EQ(Run("insert into " + t + " values (30, 'SALES', 'CHICAGO')"), OCI_SUCCESS) << Text();
  EXPECT_EQ(Query("select loc from " + t + " where deptno = 30"), (Rows{"AUTO"}));
  ASSERT_EQ(Run("update " + t + " set dname = 'OPS' where deptno = 10"), OCI_SUCCESS) << Text();
  ASSERT_EQ(Run("delete from " + t + " where deptno = 20"), OCI_SUCCESS) << Text();
  ASSERT_EQ(api.OCITransRollback(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(Query("select id || note from " + t + "_log order by id"),
            (Rows{"10U:ACCOUNTING>OPS", "20D:RESEARCH>", "30I:>SALES"}));
  EXPECT_EQ(Query("select count(*) || max(dname) from " + t), (Rows{"2RESEARCH"}));
}

TEST_F(OciBlocks, OtherBlocksRunAsPlsqlAndDiscreteTransactionsAreAccepted) {
  EXPECT_EQ(Run("begin\n    dbms_transaction.begin_discrete_transaction;\nexception when "
                "dbms_transaction.DISCRETE_TRANSACTION_FAILED then\n    "
                "dbms_transaction.read_write;\nend;"),
            OCI_SUCCESS)
      << Text();
  struct Case {
    const char* block;
    sb4 code;
  } cases[] = {{"declare x number; begin x := 1; end;", 0},
               {"begin if 1 = 1 then null; end if; end;", 0},
               {"begin x := 1; y := 2; end;", 6550}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.block);
    EXPECT_EQ(Run(k.block), k.code ? OCI_ERROR : OCI_SUCCESS) << Text();
    if (k.code) {
      EXPECT_EQ(Code(), k.code);
    }
  }
}

TEST_F(OciBlocks, DictionaryViewsAgreeWithTheCatalog) {
  ASSERT_EQ(Run("create sequence " + t + "_seq"), OCI_SUCCESS);
  ASSERT_EQ(Run("create table " + t +
                "_emp (empno number(4) primary key, deptno number(2) "
                "constraint " +
                t + "_fk references " + t + ")"),
            OCI_SUCCESS)
      << Text();
  const std::string objects =
      "select /*+ALL_ROWS*/ Decode(owner, USER, '', OWNER || '.') || OBJECT_NAME as object_name "
      "from all_objects where object_type in ('TABLE', 'VIEW') &system\n"
      "union all\n"
      "select /*+ALL_ROWS*/ Decode(owner, 'PUBLIC', '', USER, '', OWNER || '.') || SYNONYM_NAME "
      "as object_name  from all_synonyms\n"
      "where (table_owner, table_name) in (\n"
      "\tselect owner, object_name\n\tfrom all_objects\n"
      "\twhere object_type in ('TABLE', 'VIEW')  &system\n)\norder by 1";
  const std::string catalog =
      "select 'PUBLIC.' || upper(relname) from pg_class where relnamespace = "
      "'public'::regnamespace "
      "and relkind in ('r', 'v') order by 1";
  auto with = [&](const std::string& filter) {
    std::string s = objects;
    for (size_t at; (at = s.find("&system")) != std::string::npos;) s.replace(at, 7, filter);
    return s;
  };
  EXPECT_EQ(Query(with("")), Psql(catalog));
  EXPECT_EQ(Query(with("and owner = 'PUBLIC'")), Psql(catalog));
  EXPECT_EQ(Query(with("and owner = 'NOBODY'")), Rows{});
  EXPECT_EQ(Query("select object_name from sys.all_objects where object_type = 'SEQUENCE' "
                  "and object_name like :N",
                  {{":N", T + "%"}}),
            Rows{T + "_SEQ"});
  EXPECT_EQ(
      Query("select column_name, data_type, data_length, data_precision, data_scale, "
            "nullable, data_default from sys.all_tab_columns where owner = :O and "
            "table_name = :T order by column_id",
            {{":O", "PUBLIC"}, {":T", T}}),
      (Rows{"DEPTNO|NUMBER|22|2|0|N|", "DNAME|VARCHAR2|14|||N|'NEW'", "LOC|VARCHAR2|13|||Y|"}));
  EXPECT_EQ(
      Query("select constraint_name, constraint_type, r_owner, r_constraint_name from "
            "sys.all_constraints where owner = :O and table_name in (:T, :E) order by 1",
            {{":O", "PUBLIC"}, {":T", T}, {":E", T + "_EMP"}}),
      (Rows{T + "_EMP_PKEY|P||", T + "_FK|R|PUBLIC|" + T + "_PK", T + "_LOC|C||", T + "_PK|P||"}));
  EXPECT_EQ(Query("select table_name, column_name, position from sys.all_cons_columns "
                  "where owner = :O and constraint_name = :C order by position",
                  {{":O", "PUBLIC"}, {":C", T + "_FK"}}),
            Rows{T + "_EMP|DEPTNO|1"});
  EXPECT_EQ(Query("select table_name from user_tables where table_name like :N order by 1",
                  {{":N", T + "%"}}),
            (Rows{T, T + "_EMP"}));
  EXPECT_EQ(Query("select owner, table_name from all_tables where owner = 'PUBLIC' and "
                  "table_name = :N",
                  {{":N", T}}),
            Rows{"PUBLIC|" + T});
}

TEST_F(OciBlocks, SynonymsNameTheirObjectAndAppearInTheDictionary) {
  ASSERT_EQ(Run("create public synonym " + t + "_pub for " + t), OCI_SUCCESS) << Text();
  EXPECT_EQ(Query("select dname from " + t + "_pub order by 1"), (Rows{"ACCOUNTING", "RESEARCH"}));
  EXPECT_EQ(Query("select owner, table_owner, table_name from all_synonyms where "
                  "synonym_name = :S",
                  {{":S", T + "_PUB"}}),
            Rows{"PUBLIC|PUBLIC|" + T});
  // The object list names a public synonym of a listed table without its owner.
  const Rows objects = Query(
      "select Decode(owner, 'PUBLIC', '', USER, '', OWNER || '.') || SYNONYM_NAME from "
      "all_synonyms where (table_owner, table_name) in (select owner, object_name from "
      "all_objects where object_type in ('TABLE', 'VIEW')) and synonym_name = :S",
      {{":S", T + "_PUB"}});
  EXPECT_EQ(objects, Rows{T + "_PUB"});
}

}  // namespace
}  // namespace qoci_test
