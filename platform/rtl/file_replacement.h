#pragma once
// A file written whole or not at all. The content goes to a temporary file beside the target;
// Commit puts it in the target's place with the target's mode and owner (a new file gets the
// mode the umask gives). Until then the target is untouched, and a replacement that is never
// committed removes its temporary file, so a failed write leaves an existing file as it was;
// so does a process ended by SIGTERM or SIGHUP (a logout), and a temporary file left beside the
// target by a writer that is gone (killed outright) goes with the next replacement of it.
// Every failure names the target as the caller gave it, never the temporary file, with the
// system's reason.
#include <QByteArray>
#include <QString>
#include <functional>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace quarnel {

// A call to the system that failed: the message is the system's own text for the error number
// alone, so that whoever knows which file was meant names it.
class EOSError : public Exception {
 public:
  explicit EOSError(int errorCode);
  int ErrorCode() const noexcept { return errorCode_; }

 private:
  int errorCode_;
};

// The refusals of a file the user saves to, in the user's language with the system's words
// after them: "Не удаётся создать файл "name". reason" and "Не удаётся записать файл "name".
// reason".
QString jqCannotCreateFileText(const QString& name, const QString& reason);
QString jqCannotWriteFileText(const QString& name, const QString& reason);

class TFileReplacement final {
 public:
  // Refuses a target the user cannot write before anything is written: an existing file
  // without write access, or a folder that takes no new file. Raises EFCreateError
  // "Не удаётся создать файл "target". reason".
  explicit TFileReplacement(const QString& target);
  ~TFileReplacement();
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;

  const QString& Target() const { return target_; }
  // The target as the caller gave it: the name messages use.
  const QString& Name() const { return name_; }
  // Where the content is to be written; empty once committed.
  const QString& TempPath() const { return tempPath_; }
  // Hands the content to the device and renames the temporary file over the target. Where the
  // target's owner cannot be given to it (only the owner's own rights can give a file away),
  // the finished content is written over the target in place instead, and the old content is
  // put back when that fails. Raises EWriteError naming the target.
  void Commit();
  // Raises EWriteError "Не удаётся записать файл "target". reason".
  [[noreturn]] void Fail(const QString& reason) const;

 private:
  void WriteInPlace();

  QString name_;    // as the caller gave it: the name messages use
  QString target_;  // absolute, a link resolved to the file it names
  QString tempPath_;
  // Open on the temporary file, holding a lock that tells a live writer from one that is gone.
  int lockFd_ = -1;
  // The temporary file's name as the termination handler removes it.
  char* livePath_ = nullptr;
};

// The stream a writer fills a replacement's temporary file through. A write the system refuses
// is remembered, so that the failure names the target and the reason even where the writer did
// not look at what Write returned. The replacement must outlive the stream.
class TReplacementStream final : public TStream {
  QUARNEL_OBJECT(TReplacementStream, TStream)

 public:
  explicit TReplacementStream(const TFileReplacement& replacement);
  ~TReplacementStream() override;

  qint64 Read(void* buffer, qint64 count) override;
  qint64 Write(const void* buffer, qint64 count) override;
  qint64 Seek(qint64 offset, TSeekOrigin origin) override;
  qint64 Size() override;
  void SetSize(qint64 size) override;

  // Writes the first size bytes of the open file fd after what was written, copied by the
  // system from file to file where it can, never through this process's memory; a refusal is
  // remembered as Write remembers it. Answers the bytes written.
  qint64 WriteFromFile(int fd, qint64 size);
  // Hands what is buffered to the system and closes the file. Raises EWriteError naming the
  // target when this or any earlier write was refused.
  void Close();
  // The system's reason for the first write it refused; empty while every write went through.
  const QString& WriteFailure() const { return failure_; }

 private:
  static constexpr qint64 kBuffered = 64 * 1024;
  // Hands the buffered bytes to the system; false when it refused them.
  bool Drain();
  void Note(int errorCode);

  const TFileReplacement& replacement_;
  int fd_ = -1;
  QByteArray pending_;
  QString failure_;
};

// Writes all of bytes to an open descriptor; false with errno set when the system refuses.
bool jqWriteAllBytes(int fd, const QByteArray& bytes);
// Reads size bytes at offset of an open descriptor into to; false with errno set when the
// system refuses, or EIO when the file ends before.
bool jqReadAllAt(int fd, char* to, qint64 size, qint64 offset);

// The system's copy from file to file that WriteFromFile calls (copy_file_range). Tests put in
// one that stops early, as some file systems do.
using TjqCopyFileRange = qint64 (*)(int from, qint64* fromOffset, int to, qint64 size);
extern TjqCopyFileRange jqCopyFileRange;

// Writes target whole through a replacement: write fills the temporary file at the path it is
// given. A writer raises EOSError when the system refuses its bytes; that becomes EWriteError
// naming target. Other exceptions of write pass unchanged; target then stays as it was.
void jqReplaceFile(const QString& target,
                   const std::function<void(const QString& tempPath)>& write);
// The same for content held in bytes.
void jqReplaceFile(const QString& target, const QByteArray& content);

}  // namespace quarnel
