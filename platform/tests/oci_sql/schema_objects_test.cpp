// Objects of the schema that more than one session sees, through the client library: global
// temporary tables, whose definition is every session's and whose rows are each session's own.
#include <string>
#include <utility>

#include "platform/tests/oci_sql/statement_fixture.h"

namespace qoci_test {
namespace {

class OciSchemaObjects : public OciSqlTest {
 protected:
  sword Commit() { return api.OCITransCommit(c.svc, err, OCI_DEFAULT); }
};

// Made in one session, a global temporary table is there in another one logged on after it,
// with no rows but its own; its defaults, NOT NULL and key hold there too. Without ON COMMIT a
// COMMIT empties it, as Oracle's default is DELETE ROWS. DROP TABLE takes it from everyone.
TEST_F(OciSchemaObjects, TemporaryTableIsEverySessionsWithRowsOfItsOwn) {
  ASSERT_EQ(Run("create global temporary table so_rows (id number primary key, "
                "name varchar2(10) default 'none' not null) on commit preserve rows"),
            OCI_SUCCESS)
      << Text();
  ASSERT_EQ(Run("create global temporary table so_work (id number)"), OCI_SUCCESS) << Text();
  ASSERT_EQ(Run("insert into so_rows (id) values (1)"), OCI_SUCCESS) << Text();
  ASSERT_EQ(Commit(), OCI_SUCCESS) << Text();
  EXPECT_EQ(Query("select id, name from so_rows"), Rows{"1|none"});
  ASSERT_EQ(Run("insert into so_work values (7)"), OCI_SUCCESS) << Text();
  EXPECT_EQ(Query("select count(*) from so_work"), Rows{"1"});
  ASSERT_EQ(Commit(), OCI_SUCCESS) << Text();
  EXPECT_EQ(Query("select count(*) from so_work"), Rows{"0"});

  Conn mine;
  ASSERT_EQ(Logon(mine, "scott", "tiger"), OCI_SUCCESS) << Text();
  std::swap(c, mine);  // the other session from here on
  EXPECT_EQ(Query("select count(*) from so_rows"), Rows{"0"});
  ASSERT_EQ(Run("insert into so_rows (id) values (2)"), OCI_SUCCESS) << Text();
  ASSERT_EQ(Run("insert into so_rows values (3, 'three')"), OCI_SUCCESS) << Text();
  EXPECT_EQ(Query("select id, name from so_rows order by id"), (Rows{"2|none", "3|three"}));
  EXPECT_NE(Run("insert into so_rows values (2, 'again')"), OCI_SUCCESS);
  EXPECT_NE(Text().find("ORA-00001"), std::string::npos) << Text();
  EXPECT_NE(Run("insert into so_rows (id, name) values (4, null)"), OCI_SUCCESS);
  EXPECT_NE(Text().find("ORA-01400"), std::string::npos) << Text();
  ASSERT_EQ(Commit(), OCI_SUCCESS) << Text();
  ASSERT_EQ(Run("insert into so_work values (8)"), OCI_SUCCESS) << Text();
  EXPECT_EQ(Query("select id from so_work"), Rows{"8"});
  ASSERT_EQ(Commit(), OCI_SUCCESS) << Text();
  EXPECT_EQ(Query("select count(*) from so_work"), Rows{"0"});
  EXPECT_EQ(Query("select id from so_rows order by id"), (Rows{"2", "3"}));
  std::swap(c, mine);
  EXPECT_EQ(Query("select id, name from so_rows"), Rows{"1|none"});
  Logoff(mine);

  ASSERT_EQ(Run("drop table so_rows"), OCI_SUCCESS) << Text();
  EXPECT_NE(Run("select count(*) from so_rows"), OCI_SUCCESS);
  EXPECT_NE(Text().find("ORA-00942"), std::string::npos) << Text();
}

}  // namespace
}  // namespace qoci_test
