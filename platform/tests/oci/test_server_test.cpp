// The private server's superuser calls: each one finds the server as a new logon would, though
// the session under them is kept from call to call.
#include "platform/tests/oci/oci_fixture.h"

namespace qoci_test {
namespace {

using TestServer = OciTest;

TEST_F(TestServer, EachCallFindsTheServerAsANewLogonWould) {
  quarnel::test::PgCluster& server = *Server();
  // What one call leaves behind (a role, a temporary table, a setting, an open transaction)
  // is gone at the next.
  server.Exec(
      "SET ROLE scott; CREATE TEMP TABLE left_behind(x integer); "
      "SELECT set_config('quarnel.mark', 'left', false); BEGIN; CREATE TABLE uncommitted(x integer)",
      "orcl");
  const struct {
    const char* sql;
    const char* value;
  } after[] = {
      {"SELECT current_user", "quarnel_admin"},
      {"SELECT to_regclass('pg_temp.left_behind')::text", ""},
      {"SELECT current_setting('quarnel.mark', true)", ""},
      {"SELECT to_regclass('uncommitted')::text", ""},
      {"SELECT pg_catalog.pg_current_xact_id_if_assigned()::text", ""},
  };
  for (const auto& c : after) EXPECT_EQ(server.Value(c.sql, "orcl"), c.value) << c.sql;

  // A session the server ended is replaced by a new one.
  server.Value("SELECT 1", "orcl");
  ASSERT_NE(server.Value("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                         "WHERE usename = 'quarnel_admin' AND datname = 'orcl'",
                         "postgres"),
            "0");
  EXPECT_EQ(server.Value("SELECT 1", "orcl"), "1");

  // A database the calls were in can still be dropped.
  server.CreateDatabase("scratch_calls");
  EXPECT_EQ(server.Value("SELECT current_database()", "scratch_calls"), "scratch_calls");
  EXPECT_NO_THROW(server.Exec("DROP DATABASE scratch_calls"));

  // A failing call says why and leaves the next one unharmed.
  EXPECT_THROW(server.Exec("SELECT no_such_column FROM pg_class", "orcl"), std::runtime_error);
  EXPECT_EQ(server.Value("SELECT 2", "orcl"), "2");
}

}  // namespace
}  // namespace qoci_test
