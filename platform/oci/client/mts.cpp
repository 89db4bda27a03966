// The transaction-server bridge. Logged-on service contexts of the client library beside it are
// handed out from a small pool kept per user, password and alias, and taken back for the next
// caller with the same three. No transaction coordinator exists here, so enlisting answers
// "no MTXDM.DLL available".
#include <dlfcn.h>
#include <openssl/evp.h>

#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/oci/client/oci_api.h"

#define QOCI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

enum : sword {
  kNoCoordinator = 1001,
  kInvalidSvcCtx = 1004,
  kLogonFailed = 4002,
  kInvalidArgs = 6001,
  kHandleAlloc = 6012,
};

constexpr size_t kIdleLimit = 8;  // idle contexts kept per key

struct Client {
  OCIEnvCreate_fn* envCreate = nullptr;
  OCIHandleAlloc_fn* handleAlloc = nullptr;
  OCIHandleFree_fn* handleFree = nullptr;
  OCILogon_fn* logon = nullptr;
  OCILogoff_fn* logoff = nullptr;
  OCITransRollback_fn* rollback = nullptr;
  bool ok = false;
};

void ClosePool();

// Idle contexts are logged off when the bridge is unloaded or the program ends, so their
// sessions and server connections do not outlive the pool. Made once the client library is
// open, so that this runs before the client library's own end.
struct PoolRelease final {
  ~PoolRelease() { ClosePool(); }
};

// The client library in the bridge's own folder, so both share their handles.
const Client& Library() {
  static const Client client = [] {
    Client c;
    Dl_info info{};
    std::string dir;
    if (dladdr(reinterpret_cast<void*>(&Library), &info) != 0 && info.dli_fname != nullptr) {
      dir = info.dli_fname;
      const size_t slash = dir.rfind('/');
      dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
    }
    void* lib = nullptr;
    for (const char* name : {"liboci.so", "libquarnel_oci.so"}) {
      lib = dlopen((dir + name).c_str(), RTLD_NOW | RTLD_LOCAL);
      if (lib != nullptr) break;
    }
    if (lib == nullptr) return c;
    c.envCreate = reinterpret_cast<OCIEnvCreate_fn*>(dlsym(lib, "OCIEnvCreate"));
    c.handleAlloc = reinterpret_cast<OCIHandleAlloc_fn*>(dlsym(lib, "OCIHandleAlloc"));
    c.handleFree = reinterpret_cast<OCIHandleFree_fn*>(dlsym(lib, "OCIHandleFree"));
    c.logon = reinterpret_cast<OCILogon_fn*>(dlsym(lib, "OCILogon"));
    c.logoff = reinterpret_cast<OCILogoff_fn*>(dlsym(lib, "OCILogoff"));
    c.rollback = reinterpret_cast<OCITransRollback_fn*>(dlsym(lib, "OCITransRollback"));
    c.ok = c.envCreate && c.handleAlloc && c.handleFree && c.logon && c.logoff && c.rollback;
    static PoolRelease release;
    return c;
  }();
  return client;
}

// The pool's key; the password enters only as its digest.
using Key = std::tuple<std::string, std::array<unsigned char, 32>, std::string, ub4>;

struct Pooled {
  OCIEnv* env = nullptr;
  OCIError* err = nullptr;
  OCISvcCtx* svc = nullptr;
  Key key;
};

std::mutex poolLock;
std::map<Key, std::vector<Pooled>> idle;
std::map<OCISvcCtx*, Pooled> lent;

std::array<unsigned char, 32> Digest(const std::string& password) {
  std::array<unsigned char, 32> out{};
  unsigned int n = 0;
  EVP_Digest(password.data(), password.size(), out.data(), &n, EVP_sha256(), nullptr);
  return out;
}

std::string Str(const OraText* p) {
  return p == nullptr ? std::string() : reinterpret_cast<const char*>(p);
}

void Close(const Client& lib, Pooled& p) {
  if (p.svc != nullptr) lib.logoff(p.svc, p.err);
  if (p.env != nullptr) lib.handleFree(p.env, OCI_HTYPE_ENV);
}

void ClosePool() {
  std::lock_guard g(poolLock);
  for (auto& [key, list] : idle)
    for (Pooled& p : list) Close(Library(), p);
  idle.clear();
}

}  // namespace

QOCI_EXPORT sword OraMTSSvcGet(OraText* uname, OraText* pswd, OraText* dbnm, OCISvcCtx** pSvcCtx,
                               OCIEnv** pEnv, ub4 dwFlags) {
  if (pSvcCtx != nullptr) *pSvcCtx = nullptr;
  if (pEnv != nullptr) *pEnv = nullptr;
  if (pSvcCtx == nullptr || pEnv == nullptr || uname == nullptr) return kInvalidArgs;
  const Client& lib = Library();
  if (!lib.ok) return kNoCoordinator;
  std::string user = Str(uname), password = Str(pswd), alias = Str(dbnm);
  Key key{user, Digest(password), alias, dwFlags & 3u};
  Pooled p;
  {
    std::lock_guard g(poolLock);
    auto it = idle.find(key);
    if (it != idle.end() && !it->second.empty()) {
      p = it->second.back();
      it->second.pop_back();
    }
  }
  if (p.svc == nullptr) {
    p.key = key;
    if (lib.envCreate(&p.env, OCI_THREADED | OCI_OBJECT, nullptr, nullptr, nullptr, nullptr, 0,
                      nullptr) != OCI_SUCCESS ||
        lib.handleAlloc(p.env, reinterpret_cast<dvoid**>(&p.err), OCI_HTYPE_ERROR, 0, nullptr) !=
            OCI_SUCCESS) {
      std::fill(password.begin(), password.end(), '\0');
      return kHandleAlloc;
    }
    const sword rc =
        lib.logon(p.env, p.err, &p.svc, reinterpret_cast<const OraText*>(user.data()),
                  static_cast<ub4>(user.size()), reinterpret_cast<const OraText*>(password.data()),
                  static_cast<ub4>(password.size()), reinterpret_cast<const OraText*>(alias.data()),
                  static_cast<ub4>(alias.size()));
    std::fill(password.begin(), password.end(), '\0');
    if (rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO) {
      p.svc = nullptr;
      Close(lib, p);
      return kLogonFailed;
    }
  }
  std::fill(password.begin(), password.end(), '\0');
  *pSvcCtx = p.svc;
  *pEnv = p.env;
  std::lock_guard g(poolLock);
  lent[p.svc] = p;
  return 0;
}

QOCI_EXPORT sword OraMTSSvcRel(OCISvcCtx* svcCtx) {
  const Client& lib = Library();
  Pooled p;
  {
    std::lock_guard g(poolLock);
    auto it = lent.find(svcCtx);
    if (it == lent.end()) return kInvalidSvcCtx;
    p = it->second;
    lent.erase(it);
  }
  // Work left open does not pass to the next borrower.
  if (lib.rollback(p.svc, p.err, OCI_DEFAULT) != OCI_SUCCESS) {
    Close(lib, p);
    return 0;
  }
  std::lock_guard g(poolLock);
  auto& list = idle[p.key];
  if (list.size() >= kIdleLimit) {
    Close(lib, p);
    return 0;
  }
  list.push_back(p);
  return 0;
}

QOCI_EXPORT sword OraMTSSvcEnlist(OCISvcCtx*, OCIError*, void*, ub4) { return kNoCoordinator; }
QOCI_EXPORT sword OraMTSSvcEnlistEx(OCISvcCtx*, OCIError*, void*, OraText*, ub4) {
  return kNoCoordinator;
}
QOCI_EXPORT sword OraMTSTransTest(void*) { return kNoCoordinator; }
