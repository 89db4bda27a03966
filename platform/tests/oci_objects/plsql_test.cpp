// The PL/SQL the direct set builds, against the cluster: the constraint check block, the nested
// lookup of a table name, column defaults, application errors with the line they came from, and
// stored units created, called, replaced, and kept when they do not compile.
#include <cstring>
#include <deque>

#include "platform/tests/oci_sql/statement_fixture.h"

namespace qoci_test {
namespace {

// One placeholder of a block: an integer or a string, NULL when the text is empty.
struct Var {
  std::string name;
  ub2 dty = SQLT_STR;
  std::string in;
  sb4 number = 0;
  char text[256] = {};
  sb2 ind = 0;
  std::string Out() const {
    if (ind == -1) return "<null>";
    return dty == SQLT_INT ? std::to_string(number) : std::string(text);
  }
};

class Plsql : public OciSqlTest {
 protected:
  void SetUp() override {
    OciSqlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    static int n = 0;
    t = "plq" + std::to_string(++n);
    T = Upper(t);
  }
  static std::string Upper(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
  }
  // Runs the block with the variables bound; their values afterwards are in vars.
  sword Block(const std::string& text, std::deque<Var>& vars) {
    OCIStmt* st = Prepare(text);
    for (Var& v : vars) {
      if (v.dty == SQLT_INT) v.number = std::atoi(v.in.c_str());
      std::strncpy(v.text, v.in.c_str(), sizeof v.text - 1);
      v.ind = v.in.empty() ? -1 : 0;
      OCIBind* b = nullptr;
      EXPECT_EQ(sql.OCIBindByName(st, &b, err, reinterpret_cast<const OraText*>(v.name.c_str()),
                                  static_cast<sb4>(v.name.size()),
                                  v.dty == SQLT_INT ? static_cast<void*>(&v.number) : v.text,
                                  v.dty == SQLT_INT ? sizeof v.number : sizeof v.text, v.dty,
                                  &v.ind, nullptr, nullptr, 0, nullptr, OCI_DEFAULT),
                OCI_SUCCESS)
          << v.name;
    }
    return api.OCIStmtExecute(c.svc, st, err, 1, 0, nullptr, nullptr, OCI_DEFAULT);
  }
  std::string t, T;
};

TEST_F(Plsql, CheckBlockGivesTheViolation) {
  ASSERT_EQ(Run("create table " + t + " (id number(4), amount number(8) constraint " + t +
                "_ck check (amount > 0))"),
            OCI_SUCCESS)
      << Text();
  ASSERT_EQ(Run("insert into " + t + " values (1, 5)"), OCI_SUCCESS) << Text();
  const std::string plain =
      "begin\n  if not (:AMOUNT > 0) then\n    :error := 2290;\n  else\n    :error := 0;\n"
      "  end if;\nend;";
  // With a constraint column that is no field: read from the row, and a failure is no violation.
  const std::string withSelect =
      "begin\n  select ID into :ID from " + t +
      " where rowid = :vek__rowid;\n  if not (:AMOUNT > 0 and :ID > 0) then\n"
      "    :error := 2290;\n  else\n    :error := 0;\n  end if;\nexception\n"
      "  when others then :error := 0;\nend;";
  const std::string rowid = Query("select rowid from " + t).at(0);
  struct Case {
    const char* name;
    const std::string& text;
    std::string amount, rowid;
    std::string error;
  } cases[] = {
      {"violated", plain, "-5", "", "2290"},
      {"kept", plain, "7", "", "0"},
      {"row read, violated", withSelect, "-1", rowid, "2290"},
      {"row read, kept", withSelect, "3", rowid, "0"},
      {"no row: handler", withSelect, "-1", "AAAAAAAAAAAAAAAAAA", "0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::deque<Var> vars{{":AMOUNT", SQLT_INT, k.amount}, {":error", SQLT_INT, ""}};
    if (!k.rowid.empty()) {
      vars.push_back({":ID", SQLT_INT, ""});
      vars.push_back({":vek__rowid", SQLT_STR, k.rowid});
    }
    ASSERT_EQ(Block(k.text, vars), OCI_SUCCESS) << Text();
    EXPECT_EQ(vars[1].Out(), k.error);
  }
}

TEST_F(Plsql, NestedLookupFallsThroughToThePublicSynonym) {
  ASSERT_EQ(Run("create table " + t + " (id number(4))"), OCI_SUCCESS) << Text();
  ASSERT_EQ(Run("create view " + t + "_v as select * from " + t), OCI_SUCCESS) << Text();
  ASSERT_EQ(Run("create public synonym " + t + "_ps for " + t), OCI_SUCCESS) << Text();
  const std::string block =
      "begin\n  begin\n    select user, table_name into :table_owner, :table_name\n"
      "      from sys.user_tables where table_name = :name;\n"
      "  exception when no_data_found then\n    begin\n"
      "      select user, view_name into :table_owner, :table_name\n"
      "        from sys.user_views where view_name = :name;\n"
      "    exception when no_data_found then\n      begin\n"
      "        select table_owner, table_name into :table_owner, :table_name\n"
      "          from sys.user_synonyms where synonym_name = :name;\n"
      "      exception when no_data_found then\n        begin\n"
      "          select table_owner, table_name into :table_owner, :table_name\n"
      "            from sys.all_synonyms where owner = 'PUBLIC' and synonym_name = :name;\n"
      "        exception when no_data_found then\n"
      "          :table_owner := null; :table_name := null;\n"
      "        end;\n      end;\n    end;\n  end;\nend;";
  struct Case {
    std::string name, owner, table;
  } cases[] = {
      {T, "SCOTT", T},
      {T + "_V", "SCOTT", T + "_V"},
      {T + "_PS", Query("select owner from all_tables where table_name = '" + T + "'").at(0), T},
      {"NOTHING_" + T, "<null>", "<null>"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::deque<Var> vars{{":table_owner", SQLT_STR, "x"},
                         {":table_name", SQLT_STR, "y"},
                         {":name", SQLT_STR, k.name}};
    ASSERT_EQ(Block(block, vars), OCI_SUCCESS) << Text();
    EXPECT_EQ(vars[0].Out(), k.owner);
    EXPECT_EQ(vars[1].Out(), k.table);
  }
}

TEST_F(Plsql, DefaultBlockAssignsEveryColumn) {
  ASSERT_EQ(Run("create sequence " + t + "_seq start with 41"), OCI_SUCCESS) << Text();
  std::deque<Var> vars{{":ID", SQLT_INT, ""},
                       {":NAME", SQLT_STR, ""},
                       {":OWNER", SQLT_STR, ""},
                       {":EMPTY", SQLT_STR, "x"}};
  ASSERT_EQ(Block("begin\n  :ID := " + t +
                      "_seq.nextval + 1;\n  :NAME := 'new ' || 'row';\n"
                      "  :OWNER := user;\n  :EMPTY := '';\nend;",
                  vars),
            OCI_SUCCESS)
      << Text();
  EXPECT_EQ(vars[0].Out(), "42");
  EXPECT_EQ(vars[1].Out(), "new row");
  EXPECT_EQ(vars[2].Out(), "SCOTT");
  EXPECT_EQ(vars[3].Out(), "<null>");
}

TEST_F(Plsql, ApplicationErrorArrivesWithItsNumberAndLine) {
  std::deque<Var> vars{{":X", SQLT_INT, "5"}};
  EXPECT_EQ(Block("begin\n  if :X > 0 then\n    raise_application_error(-20042, 'too big: ' || "
                  ":X);\n  end if;\nend;",
                  vars),
            OCI_ERROR);
  EXPECT_EQ(Code(1), 20042);
  EXPECT_EQ(Text(1), "ORA-20042: too big: 5\nORA-06512: at line 3");
  EXPECT_EQ(Code(2), 6512);
  EXPECT_EQ(Text(2), "ORA-06512: at line 3");
  EXPECT_EQ(Records(), 2);
  // Raised in a stored procedure: its frame, then the block's.
  ASSERT_EQ(Run("create or replace procedure " + t +
                "_fail(n in number) is\nbegin\n  if n > 1 then\n"
                "    raise_application_error(-20001, 'n is ' || n);\n  end if;\nend;"),
            OCI_SUCCESS)
      << Text();
  std::deque<Var> call{{":N", SQLT_INT, "2"}};
  EXPECT_EQ(Block("begin\n  " + t + "_fail(:N);\nend;", call), OCI_ERROR);
  EXPECT_EQ(Code(1), 20001);
  EXPECT_EQ(Text(1), "ORA-20001: n is 2\nORA-06512: at \"SCOTT." + T +
                        "_FAIL\", line 4\nORA-06512: at line 2");
  EXPECT_EQ(Text(2), "ORA-06512: at \"SCOTT." + T + "_FAIL\", line 4");
  EXPECT_EQ(Text(3), "ORA-06512: at line 2");
  // A block the server cannot compile.
  std::deque<Var> none;
  EXPECT_EQ(Block("begin\n  null;\n  x := 1;\nend;", none), OCI_ERROR);
  EXPECT_EQ(Code(1), 6550);
  EXPECT_EQ(Text(1).rfind("ORA-06550: line 3, column 3:\nPLS-00103: ", 0), 0u) << Text(1);
}

TEST_F(Plsql, StoredProcedureCreatedCalledAndReplaced) {
  ASSERT_EQ(Run("create table " + t + " (id number(4), name varchar2(20))"), OCI_SUCCESS);
  ASSERT_EQ(Run("insert into " + t + " values (1, 'one')"), OCI_SUCCESS);
  const std::string proc = "create or replace procedure " + t +
                           "_get(p_id in number, p_name out varchar2) is\n"
                           "  v varchar2(20);\nbegin\n  select name into v from " +
                           t +
                           " where id = p_id;\n  p_name := '<' || v || '>';\nexception\n"
                           "  when no_data_found then p_name := 'none';\nend " +
                           t + "_get;";
  ASSERT_EQ(Run(proc), OCI_SUCCESS) << Text();
  const std::string call = "begin " + t + "_get(:ID, :NAME); end;";
  std::deque<Var> vars{{":ID", SQLT_INT, "1"}, {":NAME", SQLT_STR, ""}};
  ASSERT_EQ(Block(call, vars), OCI_SUCCESS) << Text();
  EXPECT_EQ(vars[1].Out(), "<one>");
  vars = {{":ID", SQLT_INT, "9"}, {":NAME", SQLT_STR, ""}};
  ASSERT_EQ(Block(call, vars), OCI_SUCCESS) << Text();
  EXPECT_EQ(vars[1].Out(), "none");

  // Replaced by one with another body; the dictionary lists it as valid.
  ASSERT_EQ(Run("CREATE OR REPLACE PROCEDURE " + T +
                "_GET(P_ID IN NUMBER, P_NAME OUT VARCHAR2) AS\nBEGIN\n"
                "  P_NAME := 'id ' || P_ID;\nEND;"),
            OCI_SUCCESS)
      << Text();
  vars = {{":ID", SQLT_INT, "3"}, {":NAME", SQLT_STR, ""}};
  ASSERT_EQ(Block(call, vars), OCI_SUCCESS) << Text();
  EXPECT_EQ(vars[1].Out(), "id 3");
  EXPECT_EQ(
      Query("select object_type, status from all_objects where object_name = '" + T + "_GET'"),
      Rows{"PROCEDURE|VALID"});

  // A function, and a package whose body holds a routine.
  ASSERT_EQ(Run("create or replace function " + t +
                "_twice(n number) return number is\nbegin\n  return n * 2;\nend;"),
            OCI_SUCCESS)
      << Text();
  EXPECT_EQ(Query("select " + t + "_twice(21) from dual"), Rows{"42"});
  ASSERT_EQ(Run("create or replace package " + t +
                "_pkg is\n  function half(n number) return "
                "number;\nend " +
                t + "_pkg;"),
            OCI_SUCCESS)
      << Text();
  ASSERT_EQ(Run("create or replace package body " + t +
                "_pkg is\n  function half(n number) "
                "return number is\n  begin\n    return n / 2;\n  end half;\nend " +
                t + "_pkg;"),
            OCI_SUCCESS)
      << Text();
  std::deque<Var> r{{":R", SQLT_INT, ""}};
  ASSERT_EQ(Block("begin :R := " + t + "_pkg.half(84); end;", r), OCI_SUCCESS) << Text();
  EXPECT_EQ(r[0].Out(), "42");
  EXPECT_EQ(Query("select object_type from all_objects where object_name = '" + T + "_PKG'"),
            Rows{"PACKAGE"});

  // A trigger in PL/SQL: :NEW of the row.
  ASSERT_EQ(Run("create or replace trigger " + t + "_upper before insert or update on " + t +
                " for each row\nbegin\n  :new.name := upper(:new.name);\nend;"),
            OCI_SUCCESS)
      << Text();
  ASSERT_EQ(Exec(c, "insert into " + t + " values (2, 'two')", OCI_COMMIT_ON_SUCCESS), OCI_SUCCESS)
      << Text();
  EXPECT_EQ(Psql("select name from " + t + " where id = 2"), Rows{"TWO"});
  ASSERT_EQ(Exec(c, "delete from " + t + " where id = 2", OCI_COMMIT_ON_SUCCESS), OCI_SUCCESS)
      << Text();
  EXPECT_EQ(Psql("select count(*) from " + t + " where id = 2"), Rows{"0"});
}

TEST_F(Plsql, UnitThatDoesNotCompileIsKeptAsInvalid) {
  ASSERT_EQ(Run("create or replace procedure " + t + "_bad is\nbegin\n  null;\nend;"), OCI_SUCCESS)
      << Text();
  EXPECT_EQ(Run("create or replace procedure " + t + "_bad is\nbegin\n  if then;\nend;"),
            OCI_SUCCESS_WITH_INFO);
  EXPECT_EQ(Code(1), 24344);
  EXPECT_EQ(
      Query("select object_type, status from all_objects where object_name = '" + T + "_BAD'"),
      Rows{"PROCEDURE|INVALID"});
  EXPECT_EQ(Run("begin " + t + "_bad; end;"), OCI_ERROR);
  // Mended: valid again, and callable.
  ASSERT_EQ(Run("create or replace procedure " + t + "_bad is\nbegin\n  null;\nend;"), OCI_SUCCESS)
      << Text();
  EXPECT_EQ(Query("select status from all_objects where object_name = '" + T + "_BAD'"),
            Rows{"VALID"});
  EXPECT_EQ(Run("begin " + t + "_bad; end;"), OCI_SUCCESS) << Text();
}

}  // namespace
}  // namespace qoci_test
