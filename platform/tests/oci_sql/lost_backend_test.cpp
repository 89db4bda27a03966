// The server drops the session's backend (its restart, an administrator's kill): a session with
// nothing uncommitted goes on with its next call on a new backend; one whose transaction went
// with the backend is told once, as ORA-03113, and the call after that goes on.
#include <signal.h>
#include <unistd.h>

#include "platform/tests/oci_sql/statement_fixture.h"

namespace qoci_test {
namespace {

class OciLostBackend : public OciSqlTest {
 protected:
  // Ends every backend of the database but the checking session's own, as a server restart
  // does, and waits until each has ended: its socket closes only as its process goes, after it
  // has left the server's list of sessions.
  void DropBackends() {
    const Rows ended =
        Psql("select pid, pg_terminate_backend(pid) from pg_stat_activity where datname = "
             "'orcl' and pid <> pg_backend_pid() and backend_type = 'client backend'");
    ASSERT_FALSE(ended.empty());
    for (const std::string& row : ended) {
      const pid_t pid = static_cast<pid_t>(std::stol(row));
      for (int i = 0; i < 1000 && kill(pid, 0) == 0; ++i) usleep(10000);
      ASSERT_NE(kill(pid, 0), 0) << "backend " << pid << " still runs";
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
