// The server drops the session's backend (its restart, an administrator's kill): a session with
// nothing uncommitted goes on with its next call on a new backend; one whose transaction went
// with the backend is told once, as ORA-03113, and the call after that goes on.
#include <unistd.h>

#include "platform/tests/oci_sql/statement_fixture.h"

namespace qoci_test {
namespace {

class OciLostBackend : public OciSqlTest {
 protected:
  // Ends every backend of the database but psql's own, as a server restart does.
  void DropBackends() {
    const Rows ended =
        Psql("select count(pg_terminate_backend(pid)) from pg_stat_activity where datname = "
             "'orcl' and pid <> pg_backend_pid() and backend_type = 'client backend'");
    ASSERT_EQ(ended.size(), 1u);
    ASSERT_NE(ended[0], "0");
    // The server closes the backend's socket once it has ended.
    for (int i = 0; i < 200; ++i) {
      if (Psql("select count(*) from pg_stat_activity where datname = 'orcl' and pid <> "
               "pg_backend_pid() and backend_type = 'client backend'") == Rows{"0"})
        return;
      usleep(20000);
    }
  }
};

TEST_F(OciLostBackend, TheNextCallGoesOnOrIsToldOnce) {
  ASSERT_EQ(Run("create table lost_rows (x number)"), OCI_SUCCESS) << Text();
  ASSERT_NO_FATAL_FAILURE(DropBackends());
  // Nothing was uncommitted: the query runs on a new backend.
  EXPECT_EQ(Query("select count(*) from lost_rows"), Rows{"0"}) << Text();

  ASSERT_EQ(Run("insert into lost_rows values (1)"), OCI_SUCCESS) << Text();
  ASSERT_NO_FATAL_FAILURE(DropBackends());
  // The uncommitted row went with the backend: said once, in Oracle's words.
  EXPECT_EQ(Run("insert into lost_rows values (2)"), OCI_ERROR);
  EXPECT_EQ(Code(), 3113);
  EXPECT_NE(Text().find("ORA-03113: end-of-file on communication channel"), std::string::npos)
      << Text();
  EXPECT_EQ(Query("select count(*) from lost_rows"), Rows{"0"}) << Text();
  ASSERT_EQ(Run("insert into lost_rows values (3)"), OCI_SUCCESS) << Text();
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS) << Text();
  EXPECT_EQ(Psql("select x from lost_rows"), Rows{"3"});
}

}  // namespace
}  // namespace qoci_test
