#pragma once
// TScratch: bytes a workbook writer keeps for later (a sheet's packed rows, the archive's
// directory, the list of sheets): in memory up to kBuffered, past that in a scratch file beside
// the document, removed with the object. A sheet per page keeps a page's rows in memory.
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryFile>
#include <cerrno>
#include <memory>

#include "platform/rtl/file_replacement.h"

namespace quarnel {

class TScratch {
 public:
  static constexpr qint64 kBuffered = 256 * 1024;

  explicit TScratch(const QString& folder) : folder_(folder) {}
  void Append(const QByteArray& bytes) {
    if (!file_ && memory_.size() + bytes.size() <= kBuffered) {
      memory_ += bytes;
      return;
    }
    if (!file_) {
      file_ = std::make_unique<QTemporaryFile>(
          QDir(folder_).filePath(QStringLiteral(".xlsx-part-XXXXXX")));
      if (!file_->open()) ThrowErrno();
    }
    if (!memory_.isEmpty()) {
      if (file_->write(memory_) != memory_.size()) ThrowErrno();
      memory_.resize(0);
    }
    if (file_->write(bytes) != bytes.size()) ThrowErrno();
  }
  // Hands everything written to sink in pieces, then empties the store. The store is empty
  // also when the sink (or the file) throws: the bytes not handed over, or the room a piece was
  // read into, would otherwise go out before the next bytes appended.
  template <class Sink>
  void Drain(Sink&& sink) {
    try {
      HandOver(sink);
    } catch (...) {
      memory_.resize(0);
      file_.reset();
      throw;
    }
  }

 private:
  template <class Sink>
  void HandOver(Sink& sink) {
    if (!memory_.isEmpty()) {
      sink(memory_);
      memory_.resize(0);
    }
    if (!file_) return;
    if (!file_->flush() || !file_->seek(0)) ThrowErrno();
    // Every piece is read into the same room: a new one each time was taken from the system
    // and given back, its pages cleared by the system on the first touch.
    QByteArray& piece = memory_;
    piece.resize(kBuffered);
    qint64 got = 0;
    while ((got = file_->read(piece.data(), kBuffered)) > 0)
      sink(QByteArray::fromRawData(piece.constData(), qsizetype(got)));
    piece.resize(0);
    if (got < 0 || file_->error() != QFileDevice::NoError) ThrowErrno();
    if (!file_->resize(0) || !file_->seek(0)) ThrowErrno();
  }
  [[noreturn]] static void ThrowErrno() { throw EOSError(errno ? errno : EIO); }

  QString folder_;
  QByteArray memory_;
  std::unique_ptr<QTemporaryFile> file_;
};

}  // namespace quarnel
