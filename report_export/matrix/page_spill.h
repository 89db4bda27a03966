#pragma once
// TjqPageSpill: the pages of an export kept on disk between the page loop and the writing of a
// grid that needs every page's columns before its first row, so that only one page's objects
// are in memory. The file lies in the export's folder (the disk the document goes to, where
// /tmp may be memory) without a name, and goes with the spill.
//
// A write the system refuses (a full disk, a size limit) is kept and raised as EOSError by
// ThrowIfFailed, where the export writes its target: the user is told of the target and the
// system's reason, as for any other write of the export.
#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class QFile;
class QTemporaryFile;

namespace quarnel {

class TjqIEMatrix;
struct TjqIEMObject;
struct TjqIEMPos;
struct TjqIEMStyle;

class TjqPageSpill final {
 public:
  explicit TjqPageSpill(const QString& folder);
  ~TjqPageSpill();
  TjqPageSpill(const TjqPageSpill&) = delete;
  TjqPageSpill& operator=(const TjqPageSpill&) = delete;

  // Where a page's records are written; EndPage puts them into the file.
  QDataStream& Out() { return out_; }
  void EndPage();
  // Bytes straight into the file.
  void Write(const QByteArray& bytes);
  // A page of records in one piece, its length before it, for ReadPage to give back whole.
  // Pages are kept in memory up to kKeptBytes, and go to the file together.
  void WritePage(const QByteArray& records);
  // After StartReading: the next page WritePage wrote, valid until the next call; one cut short
  // raises EReadError. Reading takes the pages kept when it began: a page kept later leaves the
  // page read where it lies. Pages in the file come back many at a time, in one read: two
  // reads a page were much of a long export's time in the kernel.
  const QByteArray& ReadPage();
  // The same for records written in place: KeepPage gives the bytes to append the page's
  // records to (nothing else is written before EndKeptPage), EndKeptPage ends the page.
  QByteArray& KeepPage();
  void EndKeptPage();
  // The most bytes of pages kept in memory before they go to the file.
  static constexpr qsizetype kKeptBytes = 512 * 1024;
  // Raises EOSError with the system's reason when a write was refused.
  void ThrowIfFailed() const;
  // Reading from the first record written.
  QDataStream& StartReading();
  // Hands every byte written to sink, in pieces, from the first; a piece the system cannot read
  // back raises EReadError, so that a document is never finished short of its rows.
  void CopyTo(const std::function<void(const QByteArray&)>& sink);
  // What a record that cannot be read back raises: EReadError.
  [[noreturn]] static void ThrowUnreadable();

 private:
  // Bytes straight into the file, after what was written before.
  void WriteFile(const QByteArray& bytes);
  // Makes window_ hold the file's size bytes from readAt_ on, reading from there at least
  // kReadBytes at once; false when the file ends before or the system refuses.
  bool Window(qint64 size);
  // Bytes read from the file at once: dozens of a long list's pages.
  static constexpr qsizetype kReadBytes = 128 * 1024;
  // The pages kept in memory into the file.
  void Flush();

  std::unique_ptr<QTemporaryFile> file_;
  std::unique_ptr<QFile> reader_;  // on the same file, from its start
  QByteArray page_;
  QByteArray kept_;      // pages WritePage keeps in memory, not yet in the file
  // The pages kept in memory when reading began, sharing kept_'s bytes: a page kept later writes
  // kept_, which copies them first, so that what reading gives out never moves under it.
  QByteArray readKept_;
  QBuffer keptBuffer_;   // reads readKept_ when nothing went to the file
  qint64 written_ = 0;   // bytes in the file
  qint64 pageStart_ = 0;  // where in kept_ the page KeepPage started begins
  bool reading_ = false, inMemory_ = false;
  qint64 readAt_ = 0;    // where ReadPage reads the next page: in the file or in kept_
  QByteArray readBack_;  // the page ReadPage gave
  // Bytes of the file read at once, from windowAt_ on: the pages ReadPage gives from the file.
  QByteArray window_;
  qint64 windowAt_ = 0;
  QBuffer pageBuffer_;
  QDataStream out_;
  QDataStream in_;
  int failure_ = 0;  // errno of the first refused write
};

// A matrix to gather one page's objects in before they go to the spill, the page starting at
// top: below the lowest bottom of the pages before it.
std::unique_ptr<TjqIEMatrix> jqSpillPageMatrix(long double top);

// A value of a block of fixed values (TjqSpillWriter::WriteBlock) takes its bytes, a flag one.
template <class T>
constexpr size_t jqSpillBlockSize() {
  static_assert(std::is_arithmetic_v<T>, "a block holds numbers and flags");
  return std::is_same_v<T, bool> ? 1 : sizeof(T);
}
template <class T>
char* jqPutBlockValue(char* at, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    *at = char(value);
  } else {
    std::memcpy(at, &value, sizeof value);
  }
  return at + jqSpillBlockSize<T>();
}
// A flag is any byte but 0 (a damaged one reads as set).
template <class T>
const char* jqTakeBlockValue(const char* at, T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    value = *at != 0;
  } else {
    std::memcpy(&value, at, sizeof value);
  }
  return at + jqSpillBlockSize<T>();
}

// The records of a kept page, values appended in the machine's own order: the bytes live only as
// long as the export, and a stream's small writes cost more than the rest of an object. The
// bytes hold what was written once the writer is gone or Finish was called; while it writes,
// their end holds room for what comes.
class TjqSpillWriter final {
 public:
  explicit TjqSpillWriter(QByteArray& bytes) : bytes_(bytes), used_(bytes.size()) {}
  ~TjqSpillWriter() { Finish(); }
  TjqSpillWriter(const TjqSpillWriter&) = delete;
  TjqSpillWriter& operator=(const TjqSpillWriter&) = delete;
  TjqSpillWriter& operator<<(qint32 value) { return Raw(value); }
  TjqSpillWriter& operator<<(double value) { return Raw(value); }
  TjqSpillWriter& operator<<(float value) { return Raw(value); }
  TjqSpillWriter& operator<<(bool value) { return Raw(qint8(value)); }
  // A null text keeps apart from an empty one.
  TjqSpillWriter& operator<<(const QString& text);
  TjqSpillWriter& operator<<(const QStringList& texts);
  TjqSpillWriter& operator<<(const QByteArray& bytes);
  // Bytes as they are, without their length: values the reader takes at once.
  void Write(const char* data, qsizetype size) { Put(data, size); }
  // Room for up to size bytes written in place at the end (a record's head coded straight
  // there), valid until the next write; Wrote(end) takes the bytes up to end as written.
  char* Room(qsizetype size) {
    if (used_ + size > room_) Grow(size);
    return at_ + used_;
  }
  void Wrote(const char* end) {
    Q_ASSERT(end >= at_ + used_ && end <= at_ + room_);
    used_ = end - at_;
  }
  // Fixed values one after another, put at once (TjqSpillReader::ReadBlock reads them):
  // a record's values each on its own cost more than the rest of an object.
  template <class... T>
  void WriteBlock(const T&... values) {
    char bytes[(jqSpillBlockSize<T>() + ...)];
    char* at = bytes;
    ((at = jqPutBlockValue(at, values)), ...);
    Put(bytes, qsizetype(sizeof bytes));
  }
  // Cuts the bytes to what was written, for use while the writer lives; writing may go on.
  void Finish() {
    if (bytes_.size() != used_) bytes_.resize(used_);
    room_ = 0;
  }

 private:
  template <class T>
  TjqSpillWriter& Raw(T value) {
    Put(&value, qsizetype(sizeof value));
    return *this;
  }
  // Copies into the room at the end: a page's records are many small values, and the bytes keep
  // their room from page to page, grown by half again when it runs out.
  void Put(const void* data, qsizetype size) {
    if (size <= 0) return;
    if (used_ + size > room_) Grow(size);
    std::memcpy(at_ + used_, data, size_t(size));
    used_ += size;
  }
  void Grow(qsizetype size);
  QByteArray& bytes_;
  char* at_ = nullptr;  // the bytes' data since the last growth
  qsizetype used_ = 0, room_ = 0;
};

// Reads what TjqSpillWriter wrote. A value past the end, or a length that does not fit in what
// is left, reads as nothing and leaves the reader failed (Ok false) for good.
class TjqSpillReader final {
 public:
  explicit TjqSpillReader(const QByteArray& bytes) : bytes_(bytes) {}
  bool Ok() const { return ok_; }
  // The bytes not read yet.
  qint64 Left() const { return bytes_.size() - at_; }
  TjqSpillReader& operator>>(qint32& value) { return Raw(value); }
  TjqSpillReader& operator>>(double& value) { return Raw(value); }
  TjqSpillReader& operator>>(float& value) { return Raw(value); }
  TjqSpillReader& operator>>(bool& value) {
    qint8 byte = 0;
    Raw(byte);
    value = byte != 0;
    return *this;
  }
  TjqSpillReader& operator>>(QString& text);
  TjqSpillReader& operator>>(QStringList& texts);
  TjqSpillReader& operator>>(QByteArray& bytes);
  // The next n bytes where they lie, valid as long as the bytes read; nullptr (the reader
  // failed) when fewer are left.
  const char* Bytes(qint64 n) { return Take(n); }
  // Reading in place (TjqRecordCoder): the bytes not read yet begin at Here() and end Left()
  // bytes on; ReadTo(at) takes the reader past what was read up to at, within them.
  const char* Here() const { return bytes_.constData() + at_; }
  void ReadTo(const char* at) {
    Q_ASSERT(at >= Here() && at <= bytes_.constData() + bytes_.size());
    at_ = at - bytes_.constData();
  }
  // What TjqSpillWriter::WriteBlock wrote of values of these types; false (the reader failed,
  // the values as they were) when fewer bytes are left.
  template <class... T>
  bool ReadBlock(T&... values) {
    const char* at = Take(qint64((jqSpillBlockSize<T>() + ...)));
    if (!at) return false;
    ((at = jqTakeBlockValue(at, values)), ...);
    return true;
  }

 private:
  // The next n bytes, or nullptr (the reader failed) when fewer are left. Inline: a page's
  // records are read a value at a time.
  const char* Take(qint64 n) {
    if (!ok_ || n < 0 || n > bytes_.size() - at_) {
      ok_ = false;
      return nullptr;
    }
    const char* p = bytes_.constData() + at_;
    at_ += qsizetype(n);
    return p;
  }
  template <class T>
  TjqSpillReader& Raw(T& value) {
    if (const char* p = Take(qint64(sizeof value))) std::memcpy(&value, p, sizeof value);
    return *this;
  }
  const QByteArray& bytes_;
  qsizetype at_ = 0;
  bool ok_ = true;
};

// What a writer keeps of an object beyond its record (a picture's bytes), and reads back.
using TjqSpillExtra = std::function<void(TjqSpillWriter&, const TjqIEMObject&)>;
using TjqUnspillExtra = std::function<void(TjqSpillReader&, TjqIEMObject&)>;
// The extra of a writer that keeps pictures: the picture's bytes and its scale, nothing for an
// object without one. A picture that cannot be read back raises EReadError.
void jqSpillPicture(TjqSpillWriter& out, const TjqIEMObject& o);
void jqUnspillPicture(TjqSpillReader& in, TjqIEMObject& o);
// A page's records: its style table once, then each object's box, kind, text and the index of
// its style in that table, each coded against the record before (TjqRecordCoder), extra adding
// to each record.
void jqSpillPage(TjqSpillWriter& out, const TjqIEMatrix& page, const TjqSpillExtra& extra = {});
// Reads a page's records back into page, its styles found there once each. Rows written before
// top stay as they are: the part of an object above it is cut off. A page that cannot be read
// back whole raises EReadError.
void jqUnspillPage(TjqSpillReader& in, TjqIEMatrix& page, std::optional<long double> top,
                   const TjqUnspillExtra& extra = {});

// The selected pages of an export laid as one grid (a one-sheet workbook, the table RTF) kept on
// disk as the page loop lays them, with the edges of every object once: the grid's columns, a
// few hundred values however many pages. After the loop the pages are laid again one at a time
// on those columns (Lay), each page's rows starting where the previous page's ended.
class TjqSpilledPages final {
 public:
  explicit TjqSpilledPages(const QString& folder);
  ~TjqSpilledPages();
  TjqSpilledPages(const TjqSpilledPages&) = delete;
  TjqSpilledPages& operator=(const TjqSpilledPages&) = delete;

  // A matrix for the next page, below the pages kept.
  void BeginPage();
  // The page in the loop, or nullptr between pages.
  TjqIEMatrix* Page() const { return page_.get(); }
  // Keeps the page's objects (extra adds to each record) and forgets the page.
  void EndPage(const TjqSpillExtra& extra = {});
  // A column boundary of every page besides its objects' edges.
  void AddColumnEdge(long double x);
  int Count() const { return pages_; }
  // The sheet's column boundaries, merged within tolerance.
  std::vector<TjqIEMPos> Columns(long double tolerance) const;
  // Lays every page kept on columns in a matrix of this row limit and tolerance and hands it to
  // page; false from page stops. A page that cannot be read back raises EReadError.
  void Lay(const std::vector<TjqIEMPos>& columns, long double maxRowHeight,
           long double tolerance, const std::function<bool(TjqIEMatrix&)>& page,
           const TjqUnspillExtra& extra = {});
  // Where a refused write of the spill is told: EOSError.
  void ThrowIfFailed() const;

  // Set before the first page is kept: each page's rows are counted as Lay will lay them with
  // this row limit and tolerance (and RowGapTolerance, Background, set before too; BeforeGrid
  // is not run), so that a writer knows how many rows the pages take before it reads any back.
  void CountRows(long double maxRowHeight, long double tolerance);
  // The rows of the pages kept so far, as CountRows counts them.
  int Rows() const { return rows_; }

  // Lay gives each page the matrix's background, from where the rows before it ended, so that
  // every row spans every column.
  bool Background = false;
  // The pages' matrices join empty gaps between rows up to this into the row above.
  long double RowGapTolerance = 0;
  // A step of Lay on each page's objects read back, before its grid is built, given where the
  // page's rows start.
  std::function<void(TjqIEMatrix&, long double top)> BeforeGrid;

 private:
  // A matrix set up as Lay lays a page whose rows start below top, in the room of spare, the
  // matrix of the page before, when there is one.
  std::unique_ptr<TjqIEMatrix> LaidPage(long double maxRowHeight, long double tolerance,
                                        std::optional<long double> top,
                                        std::unique_ptr<TjqIEMatrix>& spare) const;

  TjqPageSpill spill_;
  bool countRows_ = false;
  long double countHeight_ = 0, countTolerance_ = 0;
  std::optional<long double> countTop_;  // where the rows counted so far end
  int rows_ = 0;
  std::unique_ptr<TjqIEMatrix> page_;
  // The matrices of the page before, emptied, whose room the next page takes: the page's own
  // and the one its rows were counted in.
  std::unique_ptr<TjqIEMatrix> spare_, countSpare_;
  std::vector<long double> edges_;
  long double usedHeight_ = 0;
  int pages_ = 0;
};

// The style list of a whole document laid a page at a time: each page's styles are found in it
// or added, in the order the pages bring them.
class TjqDocumentStyles final {
 public:
  TjqDocumentStyles();
  ~TjqDocumentStyles();
  // The document's index of each style of a laid page.
  std::vector<int> Map(const TjqIEMatrix& page);
  const std::vector<std::unique_ptr<TjqIEMStyle>>& List() const { return styles_; }

 private:
  std::vector<std::unique_ptr<TjqIEMStyle>> styles_;
};

}  // namespace quarnel
