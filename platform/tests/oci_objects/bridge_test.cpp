// The transaction-server bridge from the client home: pooled service contexts per user,
// password and alias, a failed logon as 4002, and enlisting refused with a defined number.
#include <string>

#include "platform/tests/oci/oci_fixture.h"

namespace qoci_test {
namespace {

struct Bridge {
  void* library = nullptr;
  void* client = nullptr;
  OraMTSSvcGet_fn* get = nullptr;
  OraMTSSvcRel_fn* rel = nullptr;
  OraMTSSvcEnlist_fn* enlist = nullptr;
  OraMTSTransTest_fn* transTest = nullptr;
  OCIStmtPrepare_fn* prepare = nullptr;
};

const Bridge& Mts() {
  static Bridge b = [] {
    Bridge x;
    const std::string bin = std::string(QOCI_ORACLE_HOME) + "/bin/";
    x.library = dlopen((bin + "liboramts.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    // The client the bridge works with: the same file, so the same handles.
    x.client = dlopen((bin + "liboci.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (x.library != nullptr) {
      x.get = reinterpret_cast<OraMTSSvcGet_fn*>(dlsym(x.library, "OraMTSSvcGet"));
      x.rel = reinterpret_cast<OraMTSSvcRel_fn*>(dlsym(x.library, "OraMTSSvcRel"));
      x.enlist = reinterpret_cast<OraMTSSvcEnlist_fn*>(dlsym(x.library, "OraMTSSvcEnlist"));
      x.transTest = reinterpret_cast<OraMTSTransTest_fn*>(dlsym(x.library, "OraMTSTransTest"));
    }
    return x;
  }();
  return b;
}

class MtsBridge : public OciTest {};

TEST_F(MtsBridge, PoolsContextsPerUserPasswordAndAlias) {
  const Bridge& b = Mts();
  ASSERT_NE(b.get, nullptr) << dlerror();
  ASSERT_NE(b.client, nullptr);
  OCISvcCtx* first = nullptr;
  OCIEnv* firstEnv = nullptr;
  ASSERT_EQ(b.get(T("scott"), T("tiger"), T("ORCL"), &first, &firstEnv, 0x10 | 1), 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(firstEnv, nullptr);
  // A context handed out works with the client's own calls.
  auto* serverVersion = reinterpret_cast<OCIServerVersion_fn*>(dlsym(b.client, "OCIServerVersion"));
  auto* handleAlloc = reinterpret_cast<OCIHandleAlloc_fn*>(dlsym(b.client, "OCIHandleAlloc"));
  OCIError* e = nullptr;
  ASSERT_EQ(handleAlloc(firstEnv, reinterpret_cast<dvoid**>(&e), OCI_HTYPE_ERROR, 0, nullptr),
            OCI_SUCCESS);
  OraText banner[512] = {};
  EXPECT_EQ(serverVersion(first, e, banner, sizeof banner, OCI_HTYPE_SVCCTX), OCI_SUCCESS);

  // While the first is lent, a second caller gets its own.
  OCISvcCtx* second = nullptr;
  OCIEnv* secondEnv = nullptr;
  ASSERT_EQ(b.get(T("scott"), T("tiger"), T("ORCL"), &second, &secondEnv, 1), 0);
  EXPECT_NE(second, first);
  EXPECT_EQ(b.rel(second), 0);
  // Given back, it is handed out again for the same three.
  OCISvcCtx* again = nullptr;
  OCIEnv* againEnv = nullptr;
  ASSERT_EQ(b.get(T("scott"), T("tiger"), T("ORCL"), &again, &againEnv, 1), 0);
  EXPECT_EQ(again, second);
  EXPECT_EQ(b.rel(again), 0);
  EXPECT_EQ(b.rel(first), 0);
  EXPECT_EQ(b.rel(first), 1004);  // not lent any more

  // A wrong password never gets an idle context of the right one.
  OCISvcCtx* wrong = nullptr;
  OCIEnv* wrongEnv = nullptr;
  EXPECT_EQ(b.get(T("scott"), T("wrong"), T("ORCL"), &wrong, &wrongEnv, 1), 4002);
  EXPECT_EQ(wrong, nullptr);
  EXPECT_EQ(b.get(T("scott"), T("tiger"), T("NOSUCHALIAS"), &wrong, &wrongEnv, 1), 4002);

  EXPECT_EQ(b.enlist(first, nullptr, nullptr, 0), 1001);
  EXPECT_EQ(b.transTest(nullptr), 1001);
}

}  // namespace
}  // namespace qoci_test
