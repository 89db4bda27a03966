#pragma once
// Scopes that change what this process may do for a while: act as another user, or write files
// only up to a size. Both need root to come back (or an unlimited hard limit), as tests in CI
// have; each says with Ok() whether it took effect.
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>

namespace quarnel::test {

// The unprivileged user a root test acts as ("nobody"); nullptr when not running as root or
// there is none.
inline const passwd* UnprivilegedUser() {
  if (::geteuid() != 0) return nullptr;
  return ::getpwnam("nobody");
}

// Acts as another user: the files' protection then counts, as it does not for root. Effective
// ids only, so that root's rights come back at the end.
class AsUser final {
 public:
  explicit AsUser(const passwd* user) {
    ok_ = ::setegid(user->pw_gid) == 0 && ::seteuid(user->pw_uid) == 0;
  }
  ~AsUser() {
    if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
  }
  AsUser(const AsUser&) = delete;
  AsUser& operator=(const AsUser&) = delete;
  bool Ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// A file-size limit for this process (ulimit -f); the program ignores the signal a write past
// it would raise, so such a write fails with EFBIG.
class FileSizeLimit final {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool Ok() const { return ok_; }

 private:
  rlimit old_{};
  bool ok_ = false;
};

}  // namespace quarnel::test
