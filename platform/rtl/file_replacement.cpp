#include "platform/rtl/file_replacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <cstdio>
#include <algorithm>
#include <cstring>

namespace quarnel {

EOSError::EOSError(int errorCode)
    : Exception(QString::fromLocal8Bit(std::strerror(errorCode))), errorCode_(errorCode) {}

namespace {

mode_t ProcessUmask() {
  // Read, not set: setting it for a moment would race with files other threads create.
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("Umask:"))
        return static_cast<mode_t>(line.mid(6).trimmed().toUInt(nullptr, 8));
    }
  }
  return 022;
}

QString SystemText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

[[noreturn]] void CannotCreate(const QString& name, int code) {
  throw EFCreateError(jqCannotCreateFileText(name, SystemText(code)));
}


// Replaces the content of path with bytes, on the device when this returns; raises EOSError.
void WriteFileContent(const QString& path, const QByteArray& bytes, int flags) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | flags, 0600);
  if (fd < 0) throw EOSError(errno);
  if (!jqWriteAllBytes(fd, bytes) || ::ftruncate(fd, bytes.size()) != 0 || ::fsync(fd) != 0) {
    const int code = errno;
    ::close(fd);
    throw EOSError(code);
  }
  if (::close(fd) != 0) throw EOSError(errno);
}

}  // namespace

QString jqCannotCreateFileText(const QString& name, const QString& reason) {
  return QStringLiteral("Не удаётся создать файл \"%1\". %2").arg(name, reason);
}

QString jqCannotWriteFileText(const QString& name, const QString& reason) {
  return QStringLiteral("Не удаётся записать файл \"%1\". %2").arg(name, reason);
}

bool jqWriteAllBytes(int fd, const QByteArray& bytes) {
  const char* data = bytes.constData();
  qint64 left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    left -= n;
  }
  return true;
}

bool jqReadAllAt(int fd, char* to, qint64 size, qint64 offset) {
  while (size > 0) {
    const ssize_t got = ::pread(fd, to, size_t(size), off_t(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = EIO;
      return false;
    }
    to += got;
    size -= got;
    offset += got;
  }
  return true;
}

namespace {

qint64 SystemCopyFileRange(int from, qint64* fromOffset, int to, qint64 size) {
  loff_t at = *fromOffset;
  const ssize_t n = ::copy_file_range(from, &at, to, nullptr, size_t(size), 0);
  *fromOffset = at;
  return n;
}

}  // namespace

TjqCopyFileRange jqCopyFileRange = SystemCopyFileRange;

namespace {

// The temporary files being written, for the termination handler: plain C strings in slots it
// reads without a lock (it may run at any moment). More at once than there are slots are only
// not removed at termination.
constexpr int kLiveSlots = 64;
std::atomic<char*> gLivePaths[kLiveSlots];

void RemoveLiveFilesAndEnd(int signal) {
  for (auto& slot : gLivePaths)
    if (char* path = slot.load()) ::unlink(path);
  // The process ends as the signal ends it.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Installed once, for the signals of a logout or a stop, where nothing else handles them.
void InstallTerminationHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int signal : {SIGTERM, SIGHUP}) {
      struct sigaction current {};
      if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
      struct sigaction action {};
      action.sa_handler = RemoveLiveFilesAndEnd;
      sigemptyset(&action.sa_mask);
      ::sigaction(signal, &action, nullptr);
    }
  });
}

char* AddLivePath(const QByteArray& path) {
  char* copy = ::strdup(path.constData());
  for (auto& slot : gLivePaths) {
    char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, copy)) return copy;
  }
  return copy;
}

void DropLivePath(char*& path) {
  if (path == nullptr) return;
  for (auto& slot : gLivePaths) {
    char* mine = path;
    if (slot.compare_exchange_strong(mine, nullptr)) break;
  }
  ::free(path);
  path = nullptr;
}

// Removes the temporary files of target's earlier replacements whose writer is gone: ours by
// name and owner, and no writer holds their lock.
void RemoveStaleTemporaryFiles(const QFileInfo& target) {
  const QString prefix = u'.' + target.fileName() + u'.';
  const QDir folder = target.absoluteDir();
  const QStringList names =
      folder.entryList({prefix + QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
  for (const QString& name : names) {
    if (name.size() != prefix.size() + 6 + 4) continue;
    const QByteArray path = QFile::encodeName(folder.filePath(name));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(path.constData());
    ::close(fd);
  }
}

}  // namespace

TFileReplacement::TFileReplacement(const QString& target)
    : name_(target), target_(QFileInfo(target).absoluteFilePath()) {
  // A link stays a link: the file it names is the one replaced.
  if (QFileInfo(target_).isSymLink() && QFileInfo::exists(target_))
    target_ = QFileInfo(target_).canonicalFilePath();
  const QByteArray targetName = QFile::encodeName(target_);
  struct stat existing {};
  if (::stat(targetName.constData(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) CannotCreate(name_, EISDIR);
    // Renaming over a file needs only the folder's rights; the file's own protection counts.
    if (::faccessat(AT_FDCWD, targetName.constData(), W_OK, AT_EACCESS) != 0)
      CannotCreate(name_, errno);
  }
  const QFileInfo info(target_);
  // The user chose the name in a dialog: a folder that is gone is named in their language.
  if (!info.absoluteDir().exists()) {
    throw EFCreateError(QStringLiteral("Не удаётся создать файл \"%1\": папка \"%2\" не найдена.")
                            .arg(name_, QDir::toNativeSeparators(info.absolutePath())));
  }
  QByteArray pattern = QFile::encodeName(
      info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.tmp").arg(info.fileName())));
  // A folder that takes no new file is refused even for a writable target in it: writing that
  // file in place could not keep its old content when the write fails.
  RemoveStaleTemporaryFiles(info);
  InstallTerminationHandler();
  const int fd = ::mkostemps(pattern.data(), 4, O_CLOEXEC);
  if (fd < 0) CannotCreate(name_, errno);
  // Held until the file is committed or removed: a file of this name without it is stale.
  ::flock(fd, LOCK_EX | LOCK_NB);
  lockFd_ = fd;
  livePath_ = AddLivePath(pattern);
  tempPath_ = QFile::decodeName(pattern);
}

TFileReplacement::~TFileReplacement() {
  if (!tempPath_.isEmpty()) QFile::remove(tempPath_);
  DropLivePath(livePath_);
  if (lockFd_ >= 0) ::close(lockFd_);
}

void TFileReplacement::Fail(const QString& reason) const {
  throw EWriteError(jqCannotWriteFileText(name_, reason));
}

void TFileReplacement::Commit() {
  Q_ASSERT(!tempPath_.isEmpty());
  const QByteArray targetName = QFile::encodeName(target_);
  const QByteArray tempName = QFile::encodeName(tempPath_);
  // A full device may refuse what was written only when it is handed over.
  const int fd = ::open(tempName.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(SystemText(errno));
  if (::fsync(fd) != 0) {
    const int code = errno;
    ::close(fd);
    Fail(SystemText(code));
  }
  if (::close(fd) != 0) Fail(SystemText(errno));
  struct stat existing {};
  const bool exists = ::stat(targetName.constData(), &existing) == 0;
  // The temporary file was made private; it takes the target's mode, or the umask's.
  const mode_t mode = exists ? existing.st_mode & 07777 : 0666 & ~ProcessUmask();
  if (::chmod(tempName.constData(), mode) != 0) Fail(SystemText(errno));
  if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
      ::chown(tempName.constData(), existing.st_uid, existing.st_gid) != 0) {
    WriteInPlace();
    return;
  }
  if (std::rename(tempName.constData(), targetName.constData()) != 0) Fail(SystemText(errno));
  tempPath_.clear();
  DropLivePath(livePath_);
}

void TFileReplacement::WriteInPlace() {
  QFile source(tempPath_);
  if (!source.open(QIODevice::ReadOnly)) Fail(source.errorString());
  const QByteArray content = source.readAll();
  source.close();
  QFile old(target_);
  if (!old.open(QIODevice::ReadOnly)) Fail(old.errorString());
  const QByteArray before = old.readAll();
  old.close();
  try {
    WriteFileContent(target_, content, 0);
  } catch (const EOSError& e) {
    try {
      WriteFileContent(target_, before, 0);
    } catch (const EOSError&) {
      // The reason the user needs is the first one.
    }
    Fail(e.Message());
  }
  QFile::remove(tempPath_);
  tempPath_.clear();
  DropLivePath(livePath_);
}

TReplacementStream::TReplacementStream(const TFileReplacement& replacement)
    : replacement_(replacement) {
  fd_ = ::open(QFile::encodeName(replacement.TempPath()).constData(),
               O_RDWR | O_TRUNC | O_CLOEXEC);
  if (fd_ < 0) CannotCreate(replacement.Name(), errno);
}

TReplacementStream::~TReplacementStream() {
  if (fd_ >= 0) ::close(fd_);
}

bool TReplacementStream::Drain() {
  if (pending_.isEmpty()) return true;
  const bool written = jqWriteAllBytes(fd_, pending_);
  if (!written) Note(errno);
  pending_.resize(0);  // its room stays for the next bytes
  return written;
}

void TReplacementStream::Note(int code) {
  if (failure_.isEmpty()) failure_ = SystemText(code);
}

qint64 TReplacementStream::Read(void* buffer, qint64 count) {
  if (count <= 0 || !Drain()) return 0;
  ssize_t n;
  do {
    n = ::read(fd_, buffer, static_cast<size_t>(count));
  } while (n < 0 && errno == EINTR);
  return n < 0 ? 0 : n;
}

qint64 TReplacementStream::Write(const void* buffer, qint64 count) {
  if (count <= 0) return 0;
  // A refused write refuses the rest: what follows would land after a hole.
  if (!failure_.isEmpty()) return 0;
  if (pending_.isEmpty() && count >= kBuffered) {
    // A large block goes as it is, not copied into the buffer first.
    if (jqWriteAllBytes(fd_, QByteArray::fromRawData(static_cast<const char*>(buffer), count)))
      return count;
    Note(errno);
    return 0;
  }
  pending_.append(static_cast<const char*>(buffer), count);
  if (pending_.size() >= kBuffered && !Drain()) return 0;
  return count;
}

qint64 TReplacementStream::WriteFromFile(int fd, qint64 size) {
  if (size <= 0 || !failure_.isEmpty() || !Drain()) return 0;
  qint64 from = 0;
  while (from < size) {
    const qint64 n = jqCopyFileRange(fd, &from, fd_, size - from);
    if (n > 0) continue;  // from has moved on
    if (n < 0 && errno == EINTR) continue;
    // Nothing copied before the end (some file systems answer so for files they cannot copy),
    // or files the system cannot copy between: through a buffer below, which finds a real end.
    if (n == 0 || errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
      break;
    Note(errno);
    return from;
  }
  // One buffer's room at a time, read at its place in fd.
  while (from < size) {
    const qint64 piece = std::min<qint64>(size - from, kBuffered);
    pending_.resize(piece);
    if (!jqReadAllAt(fd, pending_.data(), piece, from)) {
      pending_.resize(0);
      Note(errno);
      return from;
    }
    if (!Drain()) return from;
    from += piece;
  }
  return from;
}

qint64 TReplacementStream::Seek(qint64 offset, TSeekOrigin origin) {
  if (!Drain()) return -1;
  const int whence = origin == soFromCurrent ? SEEK_CUR : origin == soFromEnd ? SEEK_END : SEEK_SET;
  const off_t position = ::lseek(fd_, offset, whence);
  return position < 0 ? -1 : position;
}

qint64 TReplacementStream::Size() {
  struct stat st {};
  if (!Drain() || ::fstat(fd_, &st) != 0) return 0;
  return st.st_size;
}

void TReplacementStream::SetSize(qint64 size) {
  if (!Drain() || ::ftruncate(fd_, std::max<qint64>(size, 0)) != 0) {
    if (failure_.isEmpty()) Note(errno);
    replacement_.Fail(failure_);
  }
  const off_t position = ::lseek(fd_, 0, SEEK_CUR);
  if (position > size) ::lseek(fd_, std::max<qint64>(size, 0), SEEK_SET);
}

void TReplacementStream::Close() {
  if (fd_ >= 0) {
    Drain();
    if (::close(fd_) != 0) Note(errno);
    fd_ = -1;
  }
  if (!failure_.isEmpty()) replacement_.Fail(failure_);
}

void jqReplaceFile(const QString& target,
                   const std::function<void(const QString& tempPath)>& write) {
  TFileReplacement replacement(target);
  try {
    write(replacement.TempPath());
  } catch (const EOSError& e) {
    replacement.Fail(e.Message());
  }
  replacement.Commit();
}

void jqReplaceFile(const QString& target, const QByteArray& content) {
  jqReplaceFile(target, [&content](const QString& tempPath) {
    WriteFileContent(tempPath, content, O_TRUNC);
  });
}

}  // namespace quarnel
