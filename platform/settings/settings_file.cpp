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
  // Line by line, so that one damaged line (an interrupted write, a stray byte) costs only
  // itself; it stands as an empty line so that the line numbers stay.
  QString text;
  text.reserve(bytes.size());
  int number = 0;
  for (qsizetype at = 0; at <= bytes.size();) {
    qsizetype end = bytes.indexOf('\n', at);
    if (end < 0) end = bytes.size();
    ++number;
    const QByteArrayView line(bytes.constData() + at, end - at);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(line);
    if (decoder.hasError() || line.contains('\0'))
      result.damage.Add(number, QString());
    else
      text += decoded;
    if (end < bytes.size()) text += u'\n';
    at = end + 1;
  }
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  result.text = std::move(text);
  return result;
}

bool ReplaceText(const QString& path, const QString& text) {
  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath())) return false;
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

QString KeepAside(const QString& path) {
  // Only a regular file is kept: copying a pipe would block.
  if (!QFileInfo(path).isFile()) return QString();
  const QByteArray from = QFile::encodeName(path);
  for (int n = 1; n < 10000; ++n) {
    const QString aside = path + QStringLiteral(".corrupt") +
                          (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
    if (QFileInfo::exists(aside)) continue;
    // A second name for the file, which a later replacement leaves to it: nothing is copied,
    // however large it is. Copied only where the file system has no such names.
    if (::link(from.constData(), QFile::encodeName(aside).constData()) == 0) return aside;
    if (errno == EEXIST) continue;
    return QFile::copy(path, aside) ? aside : QString();
  }
  return QString();
}

namespace {

std::vector<SettingsDamage>& DamageMet() {
  static std::vector<SettingsDamage> met;
  return met;
}

}  // namespace

void NoteSettingsDamage(SettingsDamage damage) {
  std::lock_guard guard(SettingsMutex());
  const QString what = damage.problem.isEmpty() ? damage.damage.Describe()
                                                : damage.problem + QStringLiteral("; read as empty");
  qWarning().noquote() << QStringLiteral("Settings file %1 is damaged (%2)%3")
                              .arg(QDir::toNativeSeparators(damage.path), what,
                                   damage.keptAs.isEmpty()
                                       ? QString()
                                       : QStringLiteral("; kept as ") +
                                             QDir::toNativeSeparators(damage.keptAs));
  DamageMet().push_back(std::move(damage));
}

std::vector<SettingsDamage> TakeSettingsDamage() {
  std::lock_guard guard(SettingsMutex());
  std::vector<SettingsDamage> met = std::move(DamageMet());
  DamageMet().clear();
  return met;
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

void WriteAtOnce(const std::function<void()>& writes) {
  WriteBatch batch;
  writes();
  const QStringList failed = batch.Commit();
  if (!failed.isEmpty()) {
    throw EIniFileException(
        QStringLiteral("Unable to write to %1").arg(failed.join(QStringLiteral(", "))));
  }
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
