// Global transactions by XID: start, detach, resume, prepare, two-phase commit, forget.
#include <cstring>

#include "platform/tests/oci/oci_fixture.h"

namespace qoci_test {
namespace {

class OciGlobal : public OciTwoSessions {
 protected:
  // A transaction handle on the service carrying the identifier gtrid/bqual.
  OCITrans* UseXid(Conn& c, const std::string& gtrid, const std::string& bqual) {
    OCITrans* tr = nullptr;
    api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&tr), OCI_HTYPE_TRANS, 0, nullptr);
    OCIXid xid{};
    xid.formatID = 123456;
    xid.gtrid_length = static_cast<sb4>(gtrid.size());
    xid.bqual_length = static_cast<sb4>(bqual.size());
    std::memcpy(xid.data, (gtrid + bqual).data(), gtrid.size() + bqual.size());
    EXPECT_EQ(api.OCIAttrSet(tr, OCI_HTYPE_TRANS, &xid, sizeof xid, OCI_ATTR_XID, err),
              OCI_SUCCESS);
    EXPECT_EQ(api.OCIAttrSet(c.svc, OCI_HTYPE_SVCCTX, tr, 0, OCI_ATTR_TRANS, err), OCI_SUCCESS);
    return tr;
  }
};

TEST_F(OciGlobal, DetachResumePrepareAndCommitTwoPhase) {
  UseXid(a, "order-17", "branch-1");
  ASSERT_EQ(api.OCITransStart(a.svc, err, 60, OCI_TRANS_NEW | OCI_TRANS_TIGHT), OCI_SUCCESS)
      << Text();
  ASSERT_EQ(Exec(a, "insert into " + t + " values (1)"), OCI_SUCCESS);
  ASSERT_EQ(api.OCITransDetach(a.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  // Detached: the service works outside it, and the work stays unseen.
  EXPECT_FALSE(Seen(a, 1));
  ASSERT_EQ(api.OCITransCommit(a.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  // A second start of a live identifier is refused, from any service.
  UseXid(b, "order-17", "branch-1");
  EXPECT_EQ(api.OCITransStart(b.svc, err, 60, OCI_TRANS_NEW), OCI_ERROR);
  EXPECT_EQ(Code(), 24757);
  ASSERT_EQ(api.OCITransStart(a.svc, err, 60, OCI_TRANS_RESUME), OCI_SUCCESS) << Text();
  EXPECT_TRUE(Seen(a, 1));
  ASSERT_EQ(Exec(a, "insert into " + t + " values (2)"), OCI_SUCCESS);
  ASSERT_EQ(api.OCITransPrepare(a.svc, err, OCI_DEFAULT), OCI_SUCCESS) << Text();
  EXPECT_FALSE(Seen(b, 1));
  EXPECT_EQ(api.OCITransStart(b.svc, err, 60, OCI_TRANS_NEW), OCI_ERROR);
  EXPECT_EQ(Code(), 24757);
  ASSERT_EQ(api.OCITransCommit(a.svc, err, OCI_TRANS_TWOPHASE), OCI_SUCCESS) << Text();
  EXPECT_TRUE(Seen(b, 1));
  EXPECT_TRUE(Seen(b, 2));
  // Once ended, the identifier may start again, but not over open local work.
  EXPECT_EQ(api.OCITransStart(b.svc, err, 60, OCI_TRANS_NEW), OCI_ERROR);
  EXPECT_EQ(Code(), 24776);
  ASSERT_EQ(api.OCITransCommit(b.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(api.OCITransStart(b.svc, err, 60, OCI_TRANS_NEW), OCI_SUCCESS) << Text();
  EXPECT_EQ(api.OCITransRollback(b.svc, err, OCI_DEFAULT), OCI_SUCCESS);
}

TEST_F(OciGlobal, PrepareWithoutChangesAndRollbackOfPreparedWork) {
  UseXid(a, "read-only", "b");
  ASSERT_EQ(api.OCITransStart(a.svc, err, 0, OCI_TRANS_NEW), OCI_SUCCESS);
  ASSERT_TRUE(Holds(a, "true"));
  EXPECT_EQ(api.OCITransPrepare(a.svc, err, OCI_DEFAULT), OCI_SUCCESS_WITH_INFO);
  EXPECT_EQ(api.OCITransCommit(a.svc, err, OCI_TRANS_TWOPHASE), OCI_SUCCESS);
  UseXid(a, "undone", "b");
  ASSERT_EQ(api.OCITransStart(a.svc, err, 0, OCI_TRANS_NEW), OCI_SUCCESS);
  ASSERT_EQ(Exec(a, "insert into " + t + " values (5)"), OCI_SUCCESS);
  ASSERT_EQ(api.OCITransPrepare(a.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  ASSERT_EQ(api.OCITransRollback(a.svc, err, OCI_DEFAULT), OCI_SUCCESS) << Text();
  EXPECT_FALSE(Seen(b, 5));
  Server()->Exec("SELECT 1", "orcl");
  EXPECT_TRUE(Holds(b, "not exists (select 1 from pg_prepared_xacts)"));
}

TEST_F(OciGlobal, ResumeOfUnknownIdentifierAndForget) {
  UseXid(a, "never-started", "b");
  EXPECT_EQ(api.OCITransStart(a.svc, err, 0, OCI_TRANS_RESUME), OCI_ERROR);
  EXPECT_EQ(Code(), 24756);
  EXPECT_EQ(api.OCITransDetach(a.svc, err, OCI_DEFAULT), OCI_ERROR);
  ASSERT_EQ(api.OCITransStart(a.svc, err, 0, OCI_TRANS_NEW), OCI_SUCCESS);
  ASSERT_EQ(api.OCITransDetach(a.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(api.OCITransForget(a.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(api.OCITransStart(a.svc, err, 0, OCI_TRANS_RESUME), OCI_ERROR);
  EXPECT_EQ(Code(), 24756);
}

}  // namespace
}  // namespace qoci_test
