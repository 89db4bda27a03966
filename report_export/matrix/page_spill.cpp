#include "report_export/matrix/page_spill.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <unistd.h>

#include <cerrno>

#include "platform/rtl/file_replacement.h"

namespace quarnel {

TjqPageSpill::TjqPageSpill(const QString& folder) : pageBuffer_(&page_) {
  for (const QString& dir : {folder, QDir::tempPath()}) {
    if (dir.isEmpty()) continue;
    file_ = std::make_unique<QTemporaryFile>(QDir(dir).filePath(QStringLiteral(".export-XXXXXX")));
    if (file_->open()) break;
    file_.reset();
  }
  if (!file_) throw EOSError(errno ? errno : EACCES);
  // Only the open file is needed: nothing is left behind if the program stops.
  QFile::remove(file_->fileName());
  pageBuffer_.open(QIODevice::WriteOnly);
  out_.setDevice(&pageBuffer_);
}

TjqPageSpill::~TjqPageSpill() = default;

void TjqPageSpill::EndPage() {
  Write(page_);
  page_.resize(0);
  pageBuffer_.seek(0);
}

void TjqPageSpill::Write(const QByteArray& bytes) {
  if (failure_) return;
  if (!jqWriteAllBytes(file_->handle(), bytes)) failure_ = errno ? errno : EIO;
}

void TjqPageSpill::ThrowIfFailed() const {
  if (failure_) throw EOSError(failure_);
}

QDataStream& TjqPageSpill::StartReading() {
  ThrowIfFailed();
  // The bytes went to the file's descriptor, not through its buffers: a reader of its own
  // starts at its beginning.
  if (::lseek(file_->handle(), 0, SEEK_SET) < 0) throw EOSError(errno);
  reader_ = std::make_unique<QFile>();
  if (!reader_->open(file_->handle(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
    throw EOSError(EIO);
  in_.setDevice(reader_.get());
  in_.resetStatus();
  return in_;
}

}  // namespace quarnel
