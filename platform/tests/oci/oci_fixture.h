#pragma once
// The client library loaded by path, as the Oracle sets load it, and one private PostgreSQL
// server for the whole test program with a database "orcl" behind the alias ORCL.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/oci/client/oci_api.h"
#include "tests/common/pg_cluster.h"

namespace qoci_test {

#define QOCI_TEST_CALLS(X)                                                                       \
  X(OCIEnvCreate)                                                                                \
  X(OCIInitialize)                                                                               \
  X(OCIEnvInit)                                                                                  \
  X(OCIHandleAlloc) X(OCIHandleFree) X(OCIDescriptorAlloc) X(OCIDescriptorFree) X(OCIAttrSet)    \
      X(OCIAttrGet) X(OCIErrorGet) X(OCIServerAttach) X(OCIServerDetach) X(OCISessionBegin)      \
          X(OCISessionEnd) X(OCIPasswordChange) X(OCIServerVersion) X(OCIStmtPrepare)            \
              X(OCIStmtExecute) X(OCITransStart) X(OCITransCommit) X(OCITransRollback)           \
                  X(OCITransDetach) X(OCITransPrepare) X(OCITransForget) X(OCIBreak) X(OCIReset) \
                      X(OCILogon) X(OCILogoff) X(OCILobOpen) X(OCIDirPathFinish)                 \
                          X(qoci_file_version) X(orlon)

struct Api {
#define QOCI_TEST_MEMBER(name) name##_fn* name = nullptr;
  QOCI_TEST_CALLS(QOCI_TEST_MEMBER)
#undef QOCI_TEST_MEMBER
  void* library = nullptr;
};

// The library and the server, made once per test program.
const Api& Oci();
quarnel::test::PgCluster* Server();  // null when the server could not start
const std::string& ServerProblem();

// A text argument for calls that take OraText* though they do not write through it.
inline OraText* T(const char* s) { return reinterpret_cast<OraText*>(const_cast<char*>(s)); }

// One logged-on (or not yet) service context with its server and session handles.
struct Conn {
  OCISvcCtx* svc = nullptr;
  OCIServer* srv = nullptr;
  OCISession* ses = nullptr;
};

class OciTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Attach and begin a session; the status of the first call that does not succeed.
  sword Logon(Conn& c, const std::string& user, const std::string& password,
              const std::string& alias = "ORCL", ub4 mode = OCI_DEFAULT, ub4 cred = OCI_CRED_RDBMS);
  void Logoff(Conn& c);
  sword Exec(Conn& c, const std::string& sql, ub4 mode = OCI_DEFAULT);
  // Runs a check as a statement that fails unless the condition holds in that session.
  bool Holds(Conn& c, const std::string& condition);
  // Record i of the error handle: code and text ("" and 0 past the last).
  sb4 Code(ub4 record = 1);
  std::string Text(ub4 record = 1, ub4 bufsize = 512);
  int Records();

  const Api& api = Oci();
  OCIEnv* env = nullptr;
  OCIError* err = nullptr;
};

// Two sessions of scott and a table of the test's own, t, with one integer key column id.
class OciTwoSessions : public OciTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Whether the row is visible to the session.
  bool Seen(Conn& c, int id);

  Conn a, b;
  std::string t;
};

}  // namespace qoci_test
