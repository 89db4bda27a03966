#pragma once
// TjqPageSpill: the pages of an export kept on disk between the page loop and the writing of a
// grid that needs every page's columns before its first row, so that only one page's objects
// are in memory. The file lies in the export's folder (the disk the document goes to, where
// /tmp may be memory) without a name, and goes with the spill.
#include <QDataStream>
#include <QString>
#include <memory>

class QTemporaryFile;

namespace quarnel {

class TjqPageSpill final {
 public:
  explicit TjqPageSpill(const QString& folder);
  ~TjqPageSpill();
  TjqPageSpill(const TjqPageSpill&) = delete;
  TjqPageSpill& operator=(const TjqPageSpill&) = delete;

  // Where records are written, then read after StartReading.
  QDataStream& Stream() { return stream_; }
  // Raises EWriteError when the disk refused what was written (a full disk).
  void CheckWritten();
  // Reading from the first record written.
  void StartReading();
  bool AtEnd() const;
  // Empty again, for writing.
  void Clear();

 private:
  std::unique_ptr<QTemporaryFile> file_;
  QDataStream stream_;
  QString folder_;
};

}  // namespace quarnel
