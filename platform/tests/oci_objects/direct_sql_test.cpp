// The texts the direct set sends, against the cluster: session settings, a password change,
// the probe queries, ROWID shapes with row locks, RETURNING into a ROWID, sequences, and the
// dictionary giving back the texts a table was created with.
#include <string>

#include "platform/tests/oci_sql/statement_fixture.h"

namespace qoci_test {
namespace {

class DirectSql : public OciSqlTest {
 protected:
  void SetUp() override {
    OciSqlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    static int n = 0;
    t = "dsq" + std::to_string(++n);
    T = t;
    for (char& ch : T) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  std::string t, T;
};

TEST_F(DirectSql, SessionSettingsAreAccepted) {
  for (const char* text :
       {"alter session set sql_trace = true", "ALTER SESSION SET SQL_TRACE = FALSE",
        "alter session set optimizer_goal = first_rows",
        "alter session set isolation_level = serializable"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Run(text), OCI_SUCCESS) << Text();
  }
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(Query("select current_setting('transaction_isolation') from dual"),
            Rows{"serializable"});
  EXPECT_EQ(Run("alter session set isolation_level = read committed"), OCI_SUCCESS) << Text();
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(Query("select current_setting('transaction_isolation') from dual"),
            Rows{"read committed"});
  EXPECT_NE(Run("alter session set isolation_level = chaos"), OCI_SUCCESS);
  EXPECT_EQ(Run("begin null; end;"), OCI_SUCCESS) << Text();
}

TEST_F(DirectSql, AlterUserChangesThePasswordPlainOrQuoted) {
  Server()->Exec("create role " + t + " login password 'first'", "orcl");
  Conn u;
  ASSERT_EQ(Logon(u, t, "first"), OCI_SUCCESS) << Text();
  EXPECT_EQ(Exec(u, "alter user " + t + " identified by \"Sec'ond\"\"x\""), OCI_SUCCESS) << Text();
  Logoff(u);
  EXPECT_EQ(Logon(u, t, "first"), OCI_ERROR);
  ASSERT_EQ(Logon(u, t, "Sec'ond\"x"), OCI_SUCCESS) << Text();
  EXPECT_EQ(Exec(u, "ALTER USER " + T + " IDENTIFIED BY third"), OCI_SUCCESS) << Text();
  Logoff(u);
  EXPECT_EQ(Logon(u, t, "third"), OCI_SUCCESS) << Text();
  Logoff(u);
}

TEST_F(DirectSql, ProbeQueries) {
  std::string months;
  for (int m = 1; m <= 12; ++m) {
    if (m > 1) months += "\nunion all\n";
    months += "select to_char(to_date('10-" + std::to_string(m) +
              "-1999 10:10:10', 'dd-mm-yyyy hh24:mi:ss')) from dual";
  }
  const Rows dates = Query(months);
  ASSERT_EQ(dates.size(), 12u) << Text();
  // A date without a format is written by NLS_DATE_FORMAT, DD-MON-RR unless the session sets it.
  EXPECT_EQ(dates[0], "10-JAN-99");
  EXPECT_EQ(Query("select length(chr(2000000000)) l4, length(chr(2000000)) l3,  "
                  "length(chr(20000)) l2 from dual"),
            Rows{"1|1|1"})
      << Text();
}

TEST_F(DirectSql, RowidShapesLocksAndReturning) {
  ASSERT_EQ(Run("create table " + t + " (id number(5) primary key, note clob)"), OCI_SUCCESS)
      << Text();
  ASSERT_EQ(Run("create sequence " + t + "_seq"), OCI_SUCCESS) << Text();
  EXPECT_EQ(Query("select " + t + "_seq.nextval from dual"), Rows{"1"});

  // insert … returning rowid, C into :vek__rowid, :C with an empty CLOB.
  OCIStmt* ins = Prepare("insert into " + t +
                         " (id, note) values (:ID, empty_clob())\nreturning rowid, note into "
                         ":vek__rowid, :NOTE");
  char rowid[32] = {};
  sb2 rowidInd = 0;
  OCIBind* b = nullptr;
  ASSERT_EQ(sql.OCIBindByName(ins, &b, err, reinterpret_cast<const OraText*>(":vek__rowid"), -1,
                              rowid, sizeof rowid, SQLT_STR, &rowidInd, nullptr, nullptr, 0,
                              nullptr, OCI_DEFAULT),
            OCI_SUCCESS);
  OCILobLocator* lob = nullptr;
  ASSERT_EQ(api.OCIDescriptorAlloc(env, reinterpret_cast<dvoid**>(&lob), OCI_DTYPE_LOB, 0, nullptr),
            OCI_SUCCESS);
  ASSERT_EQ(
      sql.OCIBindByName(ins, &b, err, reinterpret_cast<const OraText*>(":NOTE"), -1, &lob,
                        sizeof lob, SQLT_CLOB, nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT),
      OCI_SUCCESS);
  BindText(ins, {{":ID", "7"}});
  ASSERT_EQ(api.OCIStmtExecute(c.svc, ins, err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
      << Text();
  EXPECT_EQ(std::string(rowid).size(), 18u);
  ub4 length = 99;
  EXPECT_EQ(sql.OCILobGetLength(c.svc, err, lob, &length), OCI_SUCCESS) << Text();
  EXPECT_EQ(length, 0u);
  api.OCIDescriptorFree(lob, OCI_DTYPE_LOB);
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);

  EXPECT_EQ(Query("select rowid, t.id from " + t + " t"), Rows{std::string(rowid) + "|7"});
  // The row locked by one session: the other's NOWAIT gets 54, with or without a column.
  EXPECT_EQ(Query("select * from " + t + " where rowid = :vek__rowid\nfor update nowait",
                  {{":vek__rowid", rowid}})
                .size(),
            1u)
      << Text();
  Conn other;
  ASSERT_EQ(Logon(other, "scott", "tiger"), OCI_SUCCESS);
  for (const std::string& lock :
       {std::string("for update nowait"), std::string("for update of t.id nowait")}) {
    SCOPED_TRACE(lock);
    EXPECT_EQ(Exec(other, "select * from " + t + " t where rowid = '" + rowid + "'\n" + lock),
              OCI_ERROR);
    EXPECT_EQ(Code(), 54) << Text();
  }
  ASSERT_EQ(api.OCITransRollback(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(Exec(other, "select * from " + t + " t where rowid = '" + rowid +
                            "'\nfor update of t.id nowait"),
            OCI_SUCCESS)
      << Text();
  Logoff(other);
}

TEST_F(DirectSql, DictionaryGivesTheTextsAsWritten) {
  ASSERT_EQ(Run("create table " + t + " (id number(5) constraint " + t +
                "_pk primary key, hired date default sysdate, code varchar2(7) default 'A' || "
                "'B' not null, qty number constraint " +
                t +
                "_qty check (qty between 1 and 10), "
                "rate number check (rate >= 0), check (qty * rate < 1000))"),
            OCI_SUCCESS)
      << Text();
  // The lines the direct set sends, with the columns it reads.
  EXPECT_EQ(Query("select constraint_type, r_constraint_name, r_owner, search_condition\n"
                  "  from sys.all_constraints\n"
                  " where constraint_name = :constraint_name and owner = :owner\n"
                  "   and status = 'ENABLED'",
                  {{":constraint_name", T + "_QTY"}, {":owner", "PUBLIC"}}),
            Rows{"C|||qty between 1 and 10"});
  EXPECT_EQ(Query("select constraint_name, search_condition from all_constraints where "
                  "table_name = :T and constraint_type = 'C' order by 1",
                  {{":T", T}}),
            (Rows{T + "_CHECK|qty * rate < 1000", T + "_QTY|qty between 1 and 10",
                  T + "_RATE_CHECK|rate >= 0"}));
  EXPECT_EQ(Query("select column_name, data_default from sys.all_tab_columns\n"
                  "where owner = :owner and table_name = :table_name\n"
                  "and data_default is not null order by column_name",
                  {{":owner", "PUBLIC"}, {":table_name", T}}),
            (Rows{"CODE|'A' || 'B'", "HIRED|sysdate"}));
  // Another user cannot put a text of its own into the dictionary for this table.
  Server()->Exec("create role " + t + "_x login password 'x'", "orcl");
  Conn x;
  ASSERT_EQ(Logon(x, t + "_x", "x"), OCI_SUCCESS) << Text();
  Exec(x, "select qoci.keep_written('" + t + "', 'D', 'code', 'evil') from dual");
  Logoff(x);
  EXPECT_EQ(Query("select data_default from all_tab_columns where table_name = :T and "
                  "column_name = 'CODE'",
                  {{":T", T}}),
            Rows{"'A' || 'B'"});
}

TEST_F(DirectSql, BindInfoListsEachPlaceholderOnce) {
  auto* info = reinterpret_cast<OCIStmtGetBindInfo_fn*>(dlsym(api.library, "OCIStmtGetBindInfo"));
  ASSERT_NE(info, nullptr);
  OCIStmt* st = Prepare("select :A, :b, :\"c d\" from dual where :A = 1");
  BindText(st, {{":B", "1"}});
  OraText* names[2] = {};
  ub1 lengths[2] = {}, inLengths[2] = {}, dups[2] = {};
  OraText* inds[2] = {};
  OCIBind* handles[2] = {};
  sb4 found = 0;
  ASSERT_EQ(info(st, err, 2, 1, &found, names, lengths, inds, inLengths, dups, handles),
            OCI_SUCCESS)
      << Text();
  EXPECT_EQ(found, -3);  // more than asked for
  EXPECT_EQ(std::string(reinterpret_cast<char*>(names[0]), lengths[0]), "A");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(names[1]), lengths[1]), "B");
  EXPECT_EQ(handles[0], nullptr);
  EXPECT_NE(handles[1], nullptr);
  ASSERT_EQ(info(st, err, 2, 3, &found, names, lengths, inds, inLengths, dups, handles),
            OCI_SUCCESS);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(names[0]), lengths[0]), "c d");
  OCIStmt* none = Prepare("select 1 from dual");
  EXPECT_EQ(info(none, err, 2, 1, &found, names, lengths, inds, inLengths, dups, handles),
            OCI_NO_DATA);
  EXPECT_EQ(found, 0);
}

}  // namespace
}  // namespace qoci_test
