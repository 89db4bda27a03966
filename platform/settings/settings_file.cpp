#include "platform/settings/settings_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtDebug>

#include "platform/rtl/document_file.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"

namespace quarnel::settings {

namespace {

constexpr int kLockTimeoutMs = 10000;

FileStamp StampOf(const struct stat& st) {
  FileStamp stamp;
  stamp.exists = true;
  stamp.device = static_cast<quint64>(st.st_dev);
  stamp.inode = static_cast<quint64>(st.st_ino);
  stamp.size = static_cast<qint64>(st.st_size);
  stamp.mtimeNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

}  // namespace

QString ConfigDir() {
  const QString own = qEnvironmentVariable("QUARNEL_CONFIG_DIR");
  if (!own.isEmpty()) return QDir::cleanPath(own);
  const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (!xdg.isEmpty()) return QDir::cleanPath(xdg + QStringLiteral("/quarnel"));
  return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.config/quarnel"));
}

FileStamp FileStamp::Of(const QString& path) {
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  return StampOf(st);
}

FileText ReadText(const QString& path) {
  FileText result;
  // A pipe or a device in place of the file would block or never end; a huge file is no
  // settings file. Either is refused before it is opened.
  if (QFileInfo::exists(path)) {
    try {
      jqCheckDocumentFile(path, kMaxSettingsFileSize, true);
    } catch (const EFOpenError& e) {
      result.problem = e.Message();
      // Refused once: read again only when it changed.
      result.stamp = FileStamp::Of(path);
      return result;
    }
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return result;  // missing: empty
  struct stat st;
  if (::fstat(file.handle(), &st) == 0) result.stamp = StampOf(st);
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    result.problem = file.errorString();
    return result;
  }
  if (bytes.contains('\0')) {
    result.problem = QStringLiteral("the file holds NUL bytes");
    return result;
  }
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) {
    result.problem = QStringLiteral("the file is not UTF-8 text");
    return result;
  }
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  result.text = std::move(text);
  return result;
}

bool ReplaceText(const QString& path, const QString& text, bool setAside) {
  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath())) return false;
  // Only a regular file is copied aside: copying a pipe would block.
  if (setAside && info.isFile()) {
    const QString aside = path + QStringLiteral(".corrupt");
    QFile::remove(aside);
    // A second name for the old file, which the replacement then leaves to it: nothing is
    // copied, however large it is. Copied only where the file system has no such names.
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0 &&
        !QFile::copy(path, aside))
      return false;
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = text.toUtf8();
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

std::recursive_mutex& SettingsMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

void WarnUnreadable(const QString& path, const QString& problem) {
  qWarning().noquote() << QStringLiteral("Settings file %1 is unreadable (%2); it is read as empty")
                              .arg(QDir::toNativeSeparators(path), problem);
}

void FillList(TStrings& list, const QStringList& names) {
  list.BeginUpdate();
  list.Clear();
  list.AddStrings(names);
  list.EndUpdate();
}

namespace {

struct BatchState {
  int depth = 0;
  std::vector<WriteBatch::Held> held;
};

BatchState& Batch() {
  static BatchState state;
  return state;
}

}  // namespace

WriteBatch::WriteBatch() {
  std::lock_guard guard(SettingsMutex());
  ++Batch().depth;
}

WriteBatch::~WriteBatch() {
  std::lock_guard guard(SettingsMutex());
  BatchState& batch = Batch();
  if (--batch.depth > 0 || done_) return;
  std::vector<Held> held = std::move(batch.held);
  batch.held.clear();
  for (Held& file : held) file.drop();
}

QStringList WriteBatch::Commit() {
  std::lock_guard guard(SettingsMutex());
  BatchState& batch = Batch();
  done_ = true;
  if (batch.depth > 1) return {};
  std::vector<Held> held = std::move(batch.held);
  batch.held.clear();
  // The files are written after the batch closed, so their writers see no batch.
  --batch.depth;
  QStringList failed;
  for (Held& file : held)
    if (!file.write()) failed << file.path;
  ++batch.depth;
  return failed;
}

bool WriteBatch::Active() {
  std::lock_guard guard(SettingsMutex());
  return Batch().depth > 0;
}

void WriteBatch::Hold(Held held) { Batch().held.push_back(std::move(held)); }

struct FileWriteLock::Impl {
  explicit Impl(const QString& path) : lock(path + QStringLiteral(".lock")) {}
  QLockFile lock;
};

FileWriteLock::FileWriteLock(const QString& path) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return;
  impl_ = std::make_unique<Impl>(path);
  locked_ = impl_->lock.tryLock(kLockTimeoutMs);
}

FileWriteLock::~FileWriteLock() {
  if (impl_ && locked_) impl_->lock.unlock();
}

}  // namespace quarnel::settings
