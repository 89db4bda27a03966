#include "platform/tests/oci/oci_fixture.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "platform/tests/oci/first_logon.h"

namespace qoci_test {

namespace {

std::unique_ptr<quarnel::test::PgCluster> g_server;
std::string g_problem;

// Starts the server once; the environment's tear-down stops it while the program still runs.
class ServerEnvironment final : public testing::Environment {
 public:
  void TearDown() override { g_server.reset(); }
};

testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new ServerEnvironment);

// The client finds the aliases through the home of the process.
void UseHome(const quarnel::test::PgCluster& server) {
  server.UseOracleHome({{"ORCL", "orcl"}, {"ORCL.WORLD", "orcl"}, {"NODB", "no_such_db"}});
}

// The roles and the database every program starts with, the compatibility schema installed by the
// owner's first logon. Made once per build of the library and kept: the key names the library and
// what is made here.
const std::vector<quarnel::test::PgCluster::Role> kRoles = {
    {"scott", "tiger", "LOGIN"},
    {"old_user", "old_pw", "LOGIN"},
    {"grace_user", "grace_pw", "LOGIN"},
    {"locked_user", "locked_pw", "NOLOGIN"}};
const char* const kAccounts =
    "INSERT INTO qoci.accounts VALUES ('old_user', 'EXPIRED', 7), "
    "('grace_user', 'EXPIRED(GRACE)', 5)";

void Prepare(quarnel::test::PgCluster& server) {
  server.CreateRoles(kRoles);
  server.CreateDatabase("orcl", "scott");
  UseHome(server);
  LogOnOnce(QOCI_LIB_FULL, "scott", "tiger", "ORCL");
  server.Exec(kAccounts, "orcl");
}

void StartServer() {
  auto server = std::make_unique<quarnel::test::PgCluster>();
  std::string key = quarnel::test::PgCluster::FileIdentity(QOCI_LIB_FULL) + "; orcl owned by scott";
  key += "; " + quarnel::test::PgCluster::Describe(kRoles);
  key += std::string("; ") + kAccounts;
  if (!server->Start(key, Prepare)) {
    g_problem = server->Error();
    return;
  }
  UseHome(*server);
  g_server = std::move(server);
}

}  // namespace

const Api& Oci() {
  static Api api = [] {
    Api a;
    a.library = dlopen(QOCI_LIB_FULL, RTLD_NOW | RTLD_LOCAL);
#define QOCI_TEST_BIND(name) \
  if (a.library) a.name = reinterpret_cast<name##_fn*>(dlsym(a.library, #name));
    QOCI_TEST_CALLS(QOCI_TEST_BIND)
#undef QOCI_TEST_BIND
    return a;
  }();
  return api;
}

quarnel::test::PgCluster* Server() {
  static bool started = false;
  if (!started) {
    started = true;
    StartServer();
  }
  return g_server.get();
}

const std::string& ServerProblem() { return g_problem; }

void OciTest::SetUp() {
  (void)kEnvironment;
  ASSERT_NE(api.library, nullptr) << dlerror();
  if (Server() == nullptr)
    GTEST_SKIP() << "the private PostgreSQL server cannot start: " << ServerProblem();
  ASSERT_EQ(api.OCIEnvCreate(&env, OCI_THREADED, nullptr, nullptr, nullptr, nullptr, 0, nullptr),
            OCI_SUCCESS);
  ASSERT_EQ(api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&err), OCI_HTYPE_ERROR, 0, nullptr),
            OCI_SUCCESS);
}

void OciTest::TearDown() {
  if (env != nullptr) api.OCIHandleFree(env, OCI_HTYPE_ENV);
}

sword OciTest::Logon(Conn& c, const std::string& user, const std::string& password,
                     const std::string& alias, ub4 mode, ub4 cred) {
  api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&c.svc), OCI_HTYPE_SVCCTX, 0, nullptr);
  api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&c.srv), OCI_HTYPE_SERVER, 0, nullptr);
  api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&c.ses), OCI_HTYPE_SESSION, 0, nullptr);
  sword rc = api.OCIServerAttach(c.srv, err, reinterpret_cast<const OraText*>(alias.data()),
                                 static_cast<sb4>(alias.size()), OCI_DEFAULT);
  if (rc != OCI_SUCCESS) return rc;
  api.OCIAttrSet(c.svc, OCI_HTYPE_SVCCTX, c.srv, 0, OCI_ATTR_SERVER, err);
  if (cred == OCI_CRED_RDBMS) {
    api.OCIAttrSet(c.ses, OCI_HTYPE_SESSION, const_cast<char*>(user.data()),
                   static_cast<ub4>(user.size()), OCI_ATTR_USERNAME, err);
    api.OCIAttrSet(c.ses, OCI_HTYPE_SESSION, const_cast<char*>(password.data()),
                   static_cast<ub4>(password.size()), OCI_ATTR_PASSWORD, err);
  }
  // The session is on the service before it begins, so that a password change can follow.
  api.OCIAttrSet(c.svc, OCI_HTYPE_SVCCTX, c.ses, 0, OCI_ATTR_SESSION, err);
  return api.OCISessionBegin(c.svc, err, c.ses, cred, mode);
}

void OciTest::Logoff(Conn& c) {
  api.OCISessionEnd(c.svc, err, c.ses, OCI_DEFAULT);
  api.OCIServerDetach(c.srv, err, OCI_DEFAULT);
  api.OCIHandleFree(c.ses, OCI_HTYPE_SESSION);
  api.OCIHandleFree(c.srv, OCI_HTYPE_SERVER);
  api.OCIHandleFree(c.svc, OCI_HTYPE_SVCCTX);
  c = Conn{};
}

sword OciTest::Exec(Conn& c, const std::string& sql, ub4 mode) {
  OCIStmt* st = nullptr;
  api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&st), OCI_HTYPE_STMT, 0, nullptr);
  sword rc = api.OCIStmtPrepare(st, err, reinterpret_cast<const OraText*>(sql.data()),
                                static_cast<ub4>(sql.size()), OCI_NTV_SYNTAX, OCI_DEFAULT);
  if (rc == OCI_SUCCESS) rc = api.OCIStmtExecute(c.svc, st, err, 1, 0, nullptr, nullptr, mode);
  api.OCIHandleFree(st, OCI_HTYPE_STMT);
  return rc;
}

bool OciTest::Holds(Conn& c, const std::string& condition) {
  return Exec(c, "DO $$BEGIN IF NOT (" + condition +
                     ") THEN RAISE EXCEPTION 'no'; END IF; END$$") == OCI_SUCCESS;
}

sb4 OciTest::Code(ub4 record) {
  sb4 code = 0;
  OraText buf[512];
  if (api.OCIErrorGet(err, record, nullptr, &code, buf, sizeof buf, OCI_HTYPE_ERROR) != OCI_SUCCESS)
    return 0;
  return code;
}

std::string OciTest::Text(ub4 record, ub4 bufsize) {
  std::string buf(bufsize, '\x7f');
  sb4 code = 0;
  if (api.OCIErrorGet(err, record, nullptr, &code, reinterpret_cast<OraText*>(buf.data()), bufsize,
                      OCI_HTYPE_ERROR) != OCI_SUCCESS)
    return {};
  return std::string(buf.c_str());
}

int OciTest::Records() {
  int n = 0;
  while (Code(static_cast<ub4>(n + 1)) != 0) ++n;
  return n;
}

void OciTwoSessions::SetUp() {
  OciTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_EQ(Logon(a, "scott", "tiger"), OCI_SUCCESS);
  ASSERT_EQ(Logon(b, "scott", "tiger"), OCI_SUCCESS);
  static int tables = 0;
  t = "two_sessions_" + std::to_string(++tables);
  ASSERT_EQ(Exec(a, "create table " + t + "(id integer primary key)"), OCI_SUCCESS) << Text();
}

void OciTwoSessions::TearDown() {
  if (a.svc != nullptr) Logoff(a);
  if (b.svc != nullptr) Logoff(b);
  OciTest::TearDown();
}

bool OciTwoSessions::Seen(Conn& c, int id) {
  return Holds(c, "exists (select 1 from " + t + " where id = " + std::to_string(id) + ")");
}

}  // namespace qoci_test
