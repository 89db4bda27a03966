#include "report_export/spreadsheet/export_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>

#include "platform/rtl/exceptions.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

namespace {

[[noreturn]] void Fail(const QString& fileName, const QString& tempPath, const QString& reason) {
  if (!tempPath.isEmpty()) QFile::remove(tempPath);
  QFile::remove(fileName);
  throw Exception(QStringLiteral("Cannot save \"%1\": %2").arg(fileName, reason));
}

mode_t CurrentUmask() {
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

QString ErrnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

void jqWriteExportDocument(const QString& fileName,
                           const std::function<void(const QString& tempPath)>& write) {
  const QFileInfo target(fileName);
  const QByteArray targetPath = QFile::encodeName(target.absoluteFilePath());
  struct stat existing {};
  const bool exists = ::stat(targetPath.constData(), &existing) == 0;
  QTemporaryFile temp(
      target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.tmp").arg(target.fileName())));
  temp.setAutoRemove(false);
  if (!temp.open()) Fail(fileName, QString(), temp.errorString());
  const QString tempPath = temp.fileName();
  temp.close();
  try {
    write(tempPath);
  } catch (const Exception& e) {
    Fail(fileName, tempPath, e.Message());
  } catch (const std::exception& e) {
    Fail(fileName, tempPath, QString::fromLocal8Bit(e.what()));
  }
  const QByteArray tempName = QFile::encodeName(tempPath);
  // The document replaces the target as the target was: its mode and owner, or for a new file
  // the mode the umask gives (the temporary file was made private).
  const mode_t mode = exists ? existing.st_mode & 07777 : 0666 & ~CurrentUmask();
  if (::chmod(tempName.constData(), mode) != 0) Fail(fileName, tempPath, ErrnoText());
  if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
      ::chown(tempName.constData(), existing.st_uid, existing.st_gid) != 0) {
    // Only the owner's own rights can give a file away: write over the target in place instead.
    QFile source(tempPath), destination(fileName);
    if (!source.open(QIODevice::ReadOnly)) Fail(fileName, tempPath, source.errorString());
    const QByteArray bytes = source.readAll();
    if (!destination.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        destination.write(bytes) != bytes.size() || !destination.flush()) {
      Fail(fileName, tempPath, destination.errorString());
    }
    QFile::remove(tempPath);
    return;
  }
  std::error_code error;
  std::filesystem::rename(tempPath.toStdString(), target.absoluteFilePath().toStdString(), error);
  if (error) Fail(fileName, tempPath, QString::fromStdString(error.message()));
}

void jqWriteExportDocument(const QString& fileName, const QByteArray& document) {
  jqWriteExportDocument(fileName, [&](const QString& tempPath) {
    QFile file(tempPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(document) != document.size() || !file.flush()) {
      throw Exception(file.errorString());
    }
  });
}

void jqOpenExportedFile(const QString& fileName) {
  if (UiService().OpenWithDesktop(fileName)) return;
  ShowMessage(QStringLiteral("The file \"%1\" was saved but could not be opened: no program for "
                             "it could be started.")
                  .arg(fileName));
}

}  // namespace quarnel
