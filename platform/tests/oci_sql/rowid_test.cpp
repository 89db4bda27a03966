// ROWIDs that stay with their rows through updates, as the data sets lock, refresh and update
// one row several times by it.
#include <cstring>

#include "platform/tests/oci_sql/statement_fixture.h"

namespace qoci_test {
namespace {

class OciRowids : public OciSqlTest {
 protected:
  void SetUp() override {
    OciSqlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    static int n = 0;
    t = "rows" + std::to_string(++n);
    ASSERT_EQ(Run("create table " + t + " (id number(4) primary key, sal number(7,2))"),
              OCI_SUCCESS)
        << Text();
    ASSERT_EQ(Run("insert into " + t + " values (1, 100)"), OCI_SUCCESS) << Text();
    ASSERT_EQ(Run("insert into " + t + " (id, sal) values (2, 200)"), OCI_SUCCESS) << Text();
  }
  std::string t;
};

TEST_F(OciRowids, RowKeepsItsRowidThroughUpdates) {
  const Rows first = Query("select rowid, t.* from " + t + " t where id = 1");
  ASSERT_EQ(first.size(), 1u);
  const std::string rowid = first[0].substr(0, first[0].find('|'));
  ASSERT_EQ(rowid.size(), 18u);
  EXPECT_EQ(first[0].substr(18), "|1|100");  // the table's own columns follow once
  for (int i = 0; i < 2; ++i) {
    OCIStmt* st = Prepare("update " + t + " set sal = sal + 1, id = id where rowid = :R");
    BindText(st, {{":R", rowid}});
    ASSERT_EQ(api.OCIStmtExecute(c.svc, st, err, 1, 0, nullptr, nullptr, 0), OCI_SUCCESS) << Text();
    ub4 count = 0;
    api.OCIAttrGet(st, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_ROW_COUNT, err);
    EXPECT_EQ(count, 1u);
  }
  EXPECT_EQ(Query("select rowid, sal from " + t + " where id = 1"), Rows{rowid + "|102"});
  EXPECT_EQ(Query("select * from " + t + " order by id"), (Rows{"1|102", "2|200"}));

  // The row's ROWID after a fetch, in a descriptor with its numbers.
  OCIStmt* sel = Prepare("select * from " + t + " where id = 1");
  double sal = 0;
  OCIDefine* d = nullptr;
  sql.OCIDefineByPos(sel, &d, err, 2, &sal, sizeof sal, SQLT_FLT, nullptr, nullptr, nullptr, 0);
  ASSERT_EQ(api.OCIStmtExecute(c.svc, sel, err, 1, 0, nullptr, nullptr, 0), OCI_SUCCESS) << Text();
  OCIRowid* rd = nullptr;
  ASSERT_EQ(
      api.OCIDescriptorAlloc(env, reinterpret_cast<dvoid**>(&rd), OCI_DTYPE_ROWID, 0, nullptr),
      OCI_SUCCESS);
  ASSERT_EQ(api.OCIAttrGet(sel, OCI_HTYPE_STMT, rd, nullptr, OCI_ATTR_ROWID, err), OCI_SUCCESS)
      << Text();
  EXPECT_DOUBLE_EQ(sal, 102);
  // Bound back as a descriptor, the ROWID finds its row.
  OCIStmt* by = Prepare("select id from " + t + " where rowid = :R");
  OCIBind* b = nullptr;
  ASSERT_EQ(sql.OCIBindByName(by, &b, err, reinterpret_cast<const OraText*>(":R"), 2, &rd,
                              sizeof rd, SQLT_RDD, nullptr, nullptr, nullptr, 0, nullptr, 0),
            OCI_SUCCESS);
  sb4 id = 0;
  sql.OCIDefineByPos(by, &d, err, 1, &id, sizeof id, SQLT_INT, nullptr, nullptr, nullptr, 0);
  ASSERT_EQ(api.OCIStmtExecute(c.svc, by, err, 1, 0, nullptr, nullptr, 0), OCI_SUCCESS) << Text();
  EXPECT_EQ(id, 1);
  api.OCIDescriptorFree(rd, OCI_DTYPE_ROWID);
}

TEST_F(OciRowids, ReturningRowidFindsTheNewRow) {
  OCIStmt* ins = Prepare("insert into " + t + " (id, sal) values (3, 300) returning rowid into :R");
  char rowid[19] = {};
  sb2 ind = 0;
  OCIBind* b = nullptr;
  ASSERT_EQ(sql.OCIBindByName(ins, &b, err, reinterpret_cast<const OraText*>(":R"), 2, rowid,
                              sizeof rowid, SQLT_STR, &ind, nullptr, nullptr, 0, nullptr, 0),
            OCI_SUCCESS);
  ASSERT_EQ(api.OCIStmtExecute(c.svc, ins, err, 1, 0, nullptr, nullptr, 0), OCI_SUCCESS) << Text();
  EXPECT_EQ(std::strlen(rowid), 18u);
  EXPECT_EQ(Query("select id from " + t + " where rowid = :R", {{":R", rowid}}), Rows{"3"});
  // Object, file, block and row: the table, file 1 and a block and row of its own.
  const Rows other = Query("select rowid from " + t + " where id = 1");
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0].substr(0, 9), std::string(rowid).substr(0, 9));
  EXPECT_NE(other[0], rowid);
  ub4 describedColumns = 0;
  OCIStmt* all = Prepare("select * from " + t);
  api.OCIStmtExecute(c.svc, all, err, 0, 0, nullptr, nullptr, OCI_DESCRIBE_ONLY);
  api.OCIAttrGet(all, OCI_HTYPE_STMT, &describedColumns, nullptr, OCI_ATTR_PARAM_COUNT, err);
  EXPECT_EQ(describedColumns, 2u);
}

}  // namespace
}  // namespace qoci_test
