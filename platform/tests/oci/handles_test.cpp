// The live handle table, environments and attributes.
#include <cstring>

#include "platform/tests/oci/oci_fixture.h"

namespace qoci_test {
namespace {

using OciHandles = OciTest;

TEST_F(OciHandles, NullFreedAndWrongTypeHandlesGiveInvalidHandle) {
  dvoid* h = nullptr;
  EXPECT_EQ(api.OCIHandleAlloc(nullptr, &h, OCI_HTYPE_STMT, 0, nullptr), OCI_INVALID_HANDLE);
  EXPECT_EQ(api.OCIHandleAlloc(err, &h, OCI_HTYPE_STMT, 0, nullptr), OCI_INVALID_HANDLE);
  ASSERT_EQ(api.OCIHandleAlloc(env, &h, OCI_HTYPE_STMT, 0, nullptr), OCI_SUCCESS);
  EXPECT_EQ(api.OCIHandleFree(h, OCI_HTYPE_SVCCTX), OCI_INVALID_HANDLE);
  EXPECT_EQ(api.OCIStmtPrepare(reinterpret_cast<OCIStmt*>(err), err,
                               reinterpret_cast<const OraText*>("select 1"), 8, OCI_NTV_SYNTAX, 0),
            OCI_INVALID_HANDLE);
  EXPECT_EQ(api.OCIHandleFree(h, OCI_HTYPE_STMT), OCI_SUCCESS);
  // Freed: never touched again.
  EXPECT_EQ(api.OCIHandleFree(h, OCI_HTYPE_STMT), OCI_INVALID_HANDLE);
  EXPECT_EQ(api.OCIStmtPrepare(static_cast<OCIStmt*>(h), err,
                               reinterpret_cast<const OraText*>("select 1"), 8, OCI_NTV_SYNTAX, 0),
            OCI_INVALID_HANDLE);
  EXPECT_EQ(api.OCIStmtExecute(nullptr, nullptr, err, 1, 0, nullptr, nullptr, 0),
            OCI_INVALID_HANDLE);
  EXPECT_EQ(api.OCIErrorGet(nullptr, 1, nullptr, nullptr, nullptr, 0, OCI_HTYPE_ERROR),
            OCI_INVALID_HANDLE);
  EXPECT_EQ(api.OCIErrorGet(env, 1, nullptr, nullptr, nullptr, 0, OCI_HTYPE_ERROR),
            OCI_INVALID_HANDLE);
  int local = 0;
  EXPECT_EQ(api.OCIBreak(&local, err), OCI_INVALID_HANDLE);
  EXPECT_EQ(api.OCIAttrGet(&local, OCI_HTYPE_SVCCTX, &h, nullptr, OCI_ATTR_SERVER, err),
            OCI_INVALID_HANDLE);
}

TEST_F(OciHandles, DescriptorsOfEachType) {
  for (ub4 type : {OCI_DTYPE_LOB, OCI_DTYPE_PARAM, OCI_DTYPE_ROWID, OCI_DTYPE_FILE}) {
    SCOPED_TRACE(type);
    dvoid* d = nullptr;
    ASSERT_EQ(api.OCIDescriptorAlloc(env, &d, type, 0, nullptr), OCI_SUCCESS);
    EXPECT_EQ(api.OCIHandleFree(d, type), OCI_INVALID_HANDLE);
    EXPECT_EQ(api.OCIDescriptorFree(d, type), OCI_SUCCESS);
    EXPECT_EQ(api.OCIDescriptorFree(d, type), OCI_INVALID_HANDLE);
  }
  dvoid* d = nullptr;
  EXPECT_EQ(api.OCIDescriptorAlloc(env, &d, 51, 0, nullptr), OCI_INVALID_HANDLE);
}

TEST_F(OciHandles, EnvironmentsOfEveryModeAndTheOldTwoStepStart) {
  for (ub4 mode : {OCI_DEFAULT, OCI_THREADED, OCI_OBJECT, OCI_EVENTS, OCI_SHARED, OCI_NO_MUTEX,
                   OCI_THREADED | OCI_OBJECT | OCI_EVENTS | OCI_SHARED}) {
    OCIEnv* e = nullptr;
    ASSERT_EQ(api.OCIEnvCreate(&e, mode, nullptr, nullptr, nullptr, nullptr, 0, nullptr),
              OCI_SUCCESS);
    dvoid* svc = nullptr;
    EXPECT_EQ(api.OCIHandleAlloc(e, &svc, OCI_HTYPE_SVCCTX, 0, nullptr), OCI_SUCCESS);
    // Freeing the environment frees what was made under it.
    EXPECT_EQ(api.OCIHandleFree(e, OCI_HTYPE_ENV), OCI_SUCCESS);
    EXPECT_EQ(api.OCIHandleFree(svc, OCI_HTYPE_SVCCTX), OCI_INVALID_HANDLE);
  }
  OCIEnv* e = nullptr;
  ASSERT_EQ(api.OCIInitialize(OCI_THREADED, nullptr, nullptr, nullptr, nullptr), OCI_SUCCESS);
  ASSERT_EQ(api.OCIEnvInit(&e, OCI_DEFAULT, 0, nullptr), OCI_SUCCESS);
  EXPECT_EQ(api.OCIHandleFree(e, OCI_HTYPE_ENV), OCI_SUCCESS);
}

TEST_F(OciHandles, AttributesOfServiceServerSessionAndTransaction) {
  Conn c;
  ASSERT_EQ(Logon(c, "scott", "tiger"), OCI_SUCCESS);
  dvoid* got = nullptr;
  ASSERT_EQ(api.OCIAttrGet(c.svc, OCI_HTYPE_SVCCTX, &got, nullptr, OCI_ATTR_SERVER, err),
            OCI_SUCCESS);
  EXPECT_EQ(got, c.srv);
  ASSERT_EQ(api.OCIAttrGet(c.svc, OCI_HTYPE_SVCCTX, &got, nullptr, OCI_ATTR_SESSION, err),
            OCI_SUCCESS);
  EXPECT_EQ(got, c.ses);
  ASSERT_EQ(api.OCIAttrGet(c.svc, OCI_HTYPE_SVCCTX, &got, nullptr, OCI_ATTR_ENV, err), OCI_SUCCESS);
  EXPECT_EQ(got, env);
  OCITrans* tr = nullptr;
  api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&tr), OCI_HTYPE_TRANS, 0, nullptr);
  ASSERT_EQ(api.OCIAttrSet(c.svc, OCI_HTYPE_SVCCTX, tr, 0, OCI_ATTR_TRANS, err), OCI_SUCCESS);
  ASSERT_EQ(api.OCIAttrGet(c.svc, OCI_HTYPE_SVCCTX, &got, nullptr, OCI_ATTR_TRANS, err),
            OCI_SUCCESS);
  EXPECT_EQ(got, tr);
  EXPECT_EQ(api.OCIAttrSet(c.svc, OCI_HTYPE_SVCCTX, err, 0, OCI_ATTR_TRANS, err),
            OCI_INVALID_HANDLE);
  const char name[] = "worker_1";
  ASSERT_EQ(api.OCIAttrSet(c.srv, OCI_HTYPE_SERVER, const_cast<char*>(name), 8,
                           OCI_ATTR_INTERNAL_NAME, err),
            OCI_SUCCESS);
  char* text = nullptr;
  ub4 size = 0;
  ASSERT_EQ(api.OCIAttrGet(c.srv, OCI_HTYPE_SERVER, &text, &size, OCI_ATTR_INTERNAL_NAME, err),
            OCI_SUCCESS);
  EXPECT_EQ(std::string(text, size), "worker_1");
  ASSERT_EQ(api.OCIAttrGet(c.ses, OCI_HTYPE_SESSION, &text, &size, OCI_ATTR_USERNAME, err),
            OCI_SUCCESS);
  EXPECT_EQ(std::string(text, size), "scott");
  OCIXid xid{};
  xid.formatID = 123456;
  xid.gtrid_length = 3;
  xid.bqual_length = 2;
  std::memcpy(xid.data, "abcde", 5);
  static_assert(sizeof(OCIXid) == 140);
  ASSERT_EQ(api.OCIAttrSet(tr, OCI_HTYPE_TRANS, &xid, sizeof xid, OCI_ATTR_XID, err), OCI_SUCCESS);
  OCIXid* back = nullptr;
  ASSERT_EQ(api.OCIAttrGet(tr, OCI_HTYPE_TRANS, &back, nullptr, OCI_ATTR_XID, err), OCI_SUCCESS);
  EXPECT_EQ(std::memcmp(back, &xid, sizeof xid), 0);
  xid.gtrid_length = 65;
  EXPECT_EQ(api.OCIAttrSet(tr, OCI_HTYPE_TRANS, &xid, sizeof xid, OCI_ATTR_XID, err), OCI_ERROR);
  // An attribute the handle does not have is an error, not a crash.
  EXPECT_EQ(api.OCIAttrGet(c.ses, OCI_HTYPE_SESSION, &got, nullptr, 9999, err), OCI_ERROR);
  Logoff(c);
}

TEST_F(OciHandles, NonBlockingToggleNeedsAnAttachedServer) {
  OCISvcCtx* svc = nullptr;
  api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&svc), OCI_HTYPE_SVCCTX, 0, nullptr);
  EXPECT_EQ(api.OCIAttrSet(svc, OCI_HTYPE_SVCCTX, nullptr, 0, OCI_ATTR_NONBLOCKING_MODE, err),
            OCI_ERROR);
  EXPECT_EQ(Code(), 3114);
  Conn c;
  ASSERT_EQ(Logon(c, "scott", "tiger"), OCI_SUCCESS);
  ub1 mode = 9;
  for (ub1 expected : {1, 0}) {
    ASSERT_EQ(api.OCIAttrSet(c.svc, OCI_HTYPE_SVCCTX, nullptr, 0, OCI_ATTR_NONBLOCKING_MODE, err),
              OCI_SUCCESS);
    ASSERT_EQ(
        api.OCIAttrGet(c.svc, OCI_HTYPE_SVCCTX, &mode, nullptr, OCI_ATTR_NONBLOCKING_MODE, err),
        OCI_SUCCESS);
    EXPECT_EQ(mode, expected);
  }
  Logoff(c);
}

}  // namespace
}  // namespace qoci_test
