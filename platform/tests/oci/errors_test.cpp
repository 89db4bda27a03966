// Server errors as Oracle error records: numbers, "(OWNER.NAME)", routine frames, buffers.
#include "platform/tests/oci/oci_fixture.h"

namespace qoci_test {
namespace {

class OciErrors : public OciTest {
 protected:
  void SetUp() override {
    OciTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(Logon(c, "scott", "tiger"), OCI_SUCCESS);
  }
  void TearDown() override {
    if (c.svc != nullptr) Logoff(c);
    OciTest::TearDown();
  }
  Conn c;
};

TEST_F(OciErrors, ServerErrorsMapToOracleNumbers) {
  ASSERT_EQ(Exec(c, "create table parent(id integer primary key)"), OCI_SUCCESS) << Text();
  ASSERT_EQ(Exec(c,
                 "create table child(id integer primary key, pid integer constraint child_parent "
                 "references parent, name text not null, qty integer constraint qty_positive "
                 "check (qty > 0))"),
            OCI_SUCCESS);
  ASSERT_EQ(Exec(c, "create sequence seq1"), OCI_SUCCESS);
  Server()->Exec("CREATE TABLE IF NOT EXISTS admin_only(x integer)", "orcl");
  ASSERT_EQ(Exec(c, "insert into parent values (1)"), OCI_SUCCESS);
  ASSERT_EQ(Exec(c, "insert into child values (1, 1, 'a', 1)"), OCI_SUCCESS);
  struct Row {
    const char* name;
    const char* sql;
    sb4 code;
    const char* text;  // the whole first record, or a prefix ending in "..."
  };
  const Row rows[] = {
      {"unique", "insert into parent values (1)", 1,
       "ORA-00001: unique constraint (SCOTT.PARENT_PKEY) violated"},
      {"not null", "insert into child values (2, 1, null, 1)", 1400,
       "ORA-01400: cannot insert NULL into (\"SCOTT\".\"CHILD\".\"NAME\")"},
      {"check", "insert into child values (2, 1, 'b', 0)", 2290,
       "ORA-02290: check constraint (SCOTT.QTY_POSITIVE) violated"},
      {"parent missing on insert", "insert into child values (2, 7, 'b', 1)", 2291,
       "ORA-02291: integrity constraint (SCOTT.CHILD_PARENT) violated - parent key not found"},
      {"parent missing on update", "update child set pid = 9", 2291,
       "ORA-02291: integrity constraint (SCOTT.CHILD_PARENT) violated - parent key not found"},
      {"child found on delete", "delete from parent", 2292,
       "ORA-02292: integrity constraint (SCOTT.CHILD_PARENT) violated - child record found"},
      {"missing table", "select * from no_such_table", 942,
       "ORA-00942: table or view does not exist: relation \"NO_SUCH_TABLE\" does not exist"},
      {"missing column", "select no_such_column from parent", 904,
       "ORA-00904: \"NO_SUCH_COLUMN\": invalid identifier"},
      {"a quoted value stays as written", "select 'abc'::numeric from dual", 1722,
       "ORA-01722: invalid number: invalid input syntax for type numeric: \"abc\""},
      {"not a whole number", "select 'x1'::integer from dual", 1722, "ORA-01722: invalid number..."},
      {"a bad text of another type", "select 'maybe'::boolean from dual", 20000,
       "ORA-20000: invalid input syntax for type boolean: \"maybe\" (SQLSTATE 22P02)"},
      {"bad syntax", "selec 1", 900, "ORA-00900: invalid SQL statement..."},
      {"currval first", "select currval('seq1') from dual", 8002, "ORA-08002: sequence SEQ1.CURRVAL is not yet defined in this session"},
      {"missing privilege", "select * from admin_only", 1031,
       "ORA-01031: insufficient privileges..."},
      {"division by zero", "select 1/0 from dual", 1476, "ORA-01476: divisor is equal to zero"},
      {"placeholder unbound", "select :a from dual", 1008, "ORA-01008: not all variables bound"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Exec(c, row.sql), OCI_ERROR);
    EXPECT_EQ(Code(), row.code);
    std::string want = row.text;
    if (want.size() > 3 && want.compare(want.size() - 3, 3, "...") == 0) {
      want.resize(want.size() - 3);
      EXPECT_EQ(Text().substr(0, want.size()), want) << Text();
    } else {
      EXPECT_EQ(Text(), want);
    }
    EXPECT_EQ(Records(), 1);
  }
  // Every failure undid only itself: the rows from before are all there.
  EXPECT_TRUE(Holds(c, "(select count(*) from child) = 1 and (select count(*) from parent) = 1"));
}

TEST_F(OciErrors, NestedRoutineGivesOneRecordPerFrame) {
  ASSERT_EQ(Exec(c,
                 "create function inner_fn() returns void language plpgsql as $$\n"
                 "begin\n  raise exception 'inner failure';\nend $$"),
            OCI_SUCCESS);
  ASSERT_EQ(Exec(c,
                 "create function outer_fn() returns void language plpgsql as $$\n"
                 "begin\n  perform inner_fn();\nend $$"),
            OCI_SUCCESS);
  EXPECT_EQ(Exec(c, "select outer_fn() from dual"), OCI_ERROR);
  EXPECT_EQ(Records(), 3);
  // The first record holds the whole stack, as Oracle gives it; each frame follows on its own.
  EXPECT_EQ(Text(1),
            "ORA-20000: inner failure (SQLSTATE P0001)\nORA-06512: at \"SCOTT.INNER_FN\", line 3\n"
            "ORA-06512: at \"SCOTT.OUTER_FN\", line 3");
  EXPECT_EQ(Text(2), "ORA-06512: at \"SCOTT.INNER_FN\", line 3");
  EXPECT_EQ(Text(3), "ORA-06512: at \"SCOTT.OUTER_FN\", line 3");
  EXPECT_EQ(Code(2), 6512);
  OraText buf[16];
  sb4 code = 0;
  EXPECT_EQ(api.OCIErrorGet(err, 4, nullptr, &code, buf, sizeof buf, OCI_HTYPE_ERROR), OCI_NO_DATA);
  // The text is cut to the caller's buffer and always ends in a zero byte.
  EXPECT_EQ(Text(1, 10), "ORA-20000");
  EXPECT_EQ(Text(1, 4001), Text(1, 512));
}

TEST_F(OciErrors, LockedRowWithNowaitGives54) {
  Conn other;
  ASSERT_EQ(Logon(other, "scott", "tiger"), OCI_SUCCESS);
  ASSERT_EQ(Exec(c, "create table locked(id integer)"), OCI_SUCCESS);
  ASSERT_EQ(Exec(c, "insert into locked values (1)"), OCI_SUCCESS);
  ASSERT_EQ(api.OCITransCommit(c.svc, err, 0), OCI_SUCCESS);
  ASSERT_EQ(Exec(c, "select * from locked for update"), OCI_SUCCESS);
  EXPECT_EQ(Exec(other, "select * from locked for update nowait"), OCI_ERROR);
  EXPECT_EQ(Code(), 54);
  Logoff(other);
}

TEST_F(OciErrors, TextCrossesInCodePage1251) {
  const std::string hello = "\xCF\xF0\xE8\xE2\xE5\xF2";  // six Cyrillic letters, one byte each
  ASSERT_EQ(Exec(c, "create table words(w text)"), OCI_SUCCESS);
  ASSERT_EQ(Exec(c, "insert into words values ('" + hello + "')"), OCI_SUCCESS);
  EXPECT_TRUE(Holds(c, "(select w from words) = U&'\\041F\\0440\\0438\\0432\\0435\\0442'"));
  // Server texts come back in the code page; a character it lacks arrives as "?".
  EXPECT_EQ(Exec(c, "do $$begin raise exception '% %', (select w from words), chr(9731); end$$"),
            OCI_ERROR);
  EXPECT_EQ(Text(), "ORA-20000: " + hello + " ? (SQLSTATE P0001)\nORA-06512: at line 1");
}

TEST_F(OciErrors, UnimplementedCallsSayIt) {
  OCILobLocator* lob = nullptr;
  ASSERT_EQ(api.OCIDescriptorAlloc(env, reinterpret_cast<dvoid**>(&lob), OCI_DTYPE_LOB, 0, nullptr),
            OCI_SUCCESS);
  auto* loadFromFile =
      reinterpret_cast<OCILobLoadFromFile_fn*>(dlsym(api.library, "OCILobLoadFromFile"));
  EXPECT_EQ(loadFromFile(c.svc, err, lob, lob, 1, 1, 1), OCI_ERROR);
  EXPECT_EQ(Text(), "ORA-03001: unimplemented feature");
  EXPECT_EQ(api.OCIDirPathFinish(nullptr, err), OCI_ERROR);
  EXPECT_EQ(Code(), 3001);
  // A version-7 call on a data area that never logged on says so.
  Lda_Def lda{};
  auto* odessp = reinterpret_cast<odessp_fn*>(dlsym(api.library, "odessp"));
  EXPECT_EQ(
      odessp(&lda, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
      1012);
  EXPECT_EQ(lda.rc, 1012);
  EXPECT_STREQ(api.qoci_file_version(), "9.2.0.1.0");
}

}  // namespace
}  // namespace qoci_test
