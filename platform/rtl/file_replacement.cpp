#include "platform/rtl/file_replacement.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/rtl/exceptions.h"

namespace quarnel {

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

[[noreturn]] void CannotWrite(const QString& target, const QString& reason) {
  throw EWriteError(QStringLiteral("Cannot write \"%1\": %2").arg(target, reason));
}

QString SystemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

TFileReplacement::TFileReplacement(const QString& target)
    : target_(QFileInfo(target).absoluteFilePath()) {
  // A link stays a link: the file it names is the one replaced.
  if (QFileInfo(target_).isSymLink() && QFileInfo::exists(target_))
    target_ = QFileInfo(target_).canonicalFilePath();
  const QFileInfo info(target_);
  QTemporaryFile temp(
      info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.tmp").arg(info.fileName())));
  temp.setAutoRemove(false);
  if (!temp.open()) {
    // A folder that takes no new file may still hold a writable target: the content is then
    // made in the temporary folder and written over the target in place once it is complete.
    QTemporaryFile elsewhere(QDir(QDir::tempPath()).filePath(QStringLiteral("quarnel-XXXXXX")));
    elsewhere.setAutoRemove(false);
    if (!info.exists() || !info.isWritable() || !elsewhere.open()) {
      throw EFCreateError(
          QStringLiteral("Cannot create file \"%1\". %2").arg(target, temp.errorString()));
    }
    tempPath_ = elsewhere.fileName();
    inPlace_ = true;
    return;
  }
  tempPath_ = temp.fileName();
}

TFileReplacement::~TFileReplacement() {
  if (!tempPath_.isEmpty()) QFile::remove(tempPath_);
}

void TFileReplacement::Commit() {
  Q_ASSERT(!tempPath_.isEmpty());
  const QByteArray targetName = QFile::encodeName(target_);
  const QByteArray tempName = QFile::encodeName(tempPath_);
  struct stat existing {};
  const bool exists = ::stat(targetName.constData(), &existing) == 0;
  // The temporary file was made private; it takes the target's mode, or the umask's.
  const mode_t mode = exists ? existing.st_mode & 07777 : 0666 & ~ProcessUmask();
  if (::chmod(tempName.constData(), mode) != 0) CannotWrite(target_, SystemError());
  if (inPlace_ || (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
                   ::chown(tempName.constData(), existing.st_uid, existing.st_gid) != 0)) {
    QFile source(tempPath_);
    if (!source.open(QIODevice::ReadOnly)) CannotWrite(target_, source.errorString());
    const QByteArray bytes = source.readAll();
    QFile destination(target_);
    if (!destination.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        destination.write(bytes) != bytes.size() || !destination.flush()) {
      CannotWrite(target_, destination.errorString());
    }
    destination.close();
    QFile::remove(tempPath_);
    tempPath_.clear();
    return;
  }
  if (std::rename(tempName.constData(), targetName.constData()) != 0)
    CannotWrite(target_, SystemError());
  tempPath_.clear();
}

}  // namespace quarnel
