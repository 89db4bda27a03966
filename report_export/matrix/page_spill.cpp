#include "report_export/matrix/page_spill.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include "platform/rtl/exceptions.h"

namespace quarnel {

TjqPageSpill::TjqPageSpill(const QString& folder) : folder_(folder) {
  for (const QString& dir : {folder, QDir::tempPath()}) {
    if (dir.isEmpty()) continue;
    file_ = std::make_unique<QTemporaryFile>(QDir(dir).filePath(QStringLiteral(".export-XXXXXX")));
    if (file_->open()) {
      folder_ = dir;
      break;
    }
    file_.reset();
  }
  if (!file_)
    throw EWriteError(QStringLiteral("Cannot make the export's temporary file in \"%1\"").arg(folder));
  // Only the open file is needed: nothing is left behind if the program stops.
  QFile::remove(file_->fileName());
  stream_.setDevice(file_.get());
}

TjqPageSpill::~TjqPageSpill() = default;

void TjqPageSpill::CheckWritten() {
  if (stream_.status() == QDataStream::Ok) return;
  throw EWriteError(QStringLiteral("Cannot write the export's temporary file in \"%1\": %2")
                        .arg(folder_, file_->errorString()));
}

void TjqPageSpill::StartReading() {
  if (!file_->flush()) stream_.setStatus(QDataStream::WriteFailed);
  CheckWritten();
  file_->seek(0);
  stream_.resetStatus();
}

bool TjqPageSpill::AtEnd() const { return stream_.atEnd() || stream_.status() != QDataStream::Ok; }

void TjqPageSpill::Clear() {
  file_->resize(0);
  file_->seek(0);
  stream_.resetStatus();
}

}  // namespace quarnel
