#include "report_export/matrix/page_spill.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <cerrno>
#include <limits>

#include "platform/graphics/bitmap.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/file_replacement.h"
#include "platform/rtl/string_room.h"
#include "report_export/matrix/ie_matrix.h"
#include "report_export/matrix/record_coder.h"
#include "report_export/matrix/sorted_edges.h"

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
  // Pages kept in memory go first: the file holds everything in the order written.
  Flush();
  WriteFile(bytes);
}

void TjqPageSpill::WriteFile(const QByteArray& bytes) {
  if (failure_ || bytes.isEmpty()) return;
  if (!jqWriteAllBytes(file_->handle(), bytes)) failure_ = errno ? errno : EIO;
  written_ += bytes.size();
}

void TjqPageSpill::Flush() {
  if (kept_.isEmpty()) return;
  WriteFile(kept_);
  // The room stays for the pages to come.
  kept_.resize(0);
}

void TjqPageSpill::WritePage(const QByteArray& records) {
  KeepPage().append(records);
  EndKeptPage();
}

QByteArray& TjqPageSpill::KeepPage() {
  pageStart_ = kept_.size();
  const qint64 length = 0;  // EndKeptPage writes it
  kept_.append(reinterpret_cast<const char*>(&length), sizeof length);
  return kept_;
}

void TjqPageSpill::EndKeptPage() {
  const qint64 length = kept_.size() - pageStart_ - qint64(sizeof length);
  std::memcpy(kept_.data() + pageStart_, &length, sizeof length);
  // Pages stay in memory while they fit in a little room: an export of a few pages never
  // touches the disk, and a long one writes it in large blocks.
  if (kept_.size() >= kKeptBytes) Flush();
}

const QByteArray& TjqPageSpill::ReadPage() {
  qint64 length = -1;
  if (!reading_) ThrowUnreadable();
  if (inMemory_) {
    // Read where the page lies: nothing is copied.
    if (readKept_.size() - readAt_ < qint64(sizeof length)) ThrowUnreadable();
    std::memcpy(&length, readKept_.constData() + readAt_, sizeof length);
    readAt_ += qint64(sizeof length);
    if (length < 0 || length > readKept_.size() - readAt_) ThrowUnreadable();
    readBack_ = QByteArray::fromRawData(readKept_.constData() + readAt_, qsizetype(length));
    readAt_ += length;
    return readBack_;
  }
  // From the bytes read from the file at once.
  if (!Window(sizeof length)) ThrowUnreadable();
  std::memcpy(&length, window_.constData() + (readAt_ - windowAt_), sizeof length);
  readAt_ += qint64(sizeof length);
  if (length < 0 || length > written_ - readAt_ || !Window(length)) ThrowUnreadable();
  readBack_ = QByteArray::fromRawData(window_.constData() + (readAt_ - windowAt_),
                                      qsizetype(length));
  readAt_ += length;
  return readBack_;
}

bool TjqPageSpill::Window(qint64 size) {
  const qint64 from = readAt_ - windowAt_;  // where readAt_ lies in the window
  if (from >= 0 && window_.size() - from >= size) return true;
  // What the window holds from readAt_ on moves to its start (a page's head, or its first
  // bytes), the rest is read after it. The page given before goes: it was valid until now.
  const qint64 kept = from >= 0 && from < window_.size() ? window_.size() - from : 0;
  if (kept > 0) std::memmove(window_.data(), window_.constData() + from, size_t(kept));
  const qint64 want = std::min(std::max<qint64>(size, kReadBytes), written_ - readAt_);
  if (want < size) return false;
  // The room stays from read to read: a new one each time was taken from the system and
  // faulted in anew.
  window_.resize(qsizetype(want));
  windowAt_ = readAt_;
  return jqReadAllAt(file_->handle(), window_.data() + kept, want - kept, readAt_ + kept);
}

void TjqPageSpill::ThrowIfFailed() const {
  if (failure_) throw EOSError(failure_);
}

QDataStream& TjqPageSpill::StartReading() {
  ThrowIfFailed();
  reading_ = true;
  readAt_ = 0;
  readBack_.clear();
  window_.resize(0);
  windowAt_ = 0;
  inMemory_ = written_ == 0;
  if (inMemory_) {
    // Nothing went to the file: the pages are read where they are kept.
    readKept_ = kept_;
    keptBuffer_.close();
    keptBuffer_.setBuffer(&readKept_);
    keptBuffer_.open(QIODevice::ReadOnly);
    in_.setDevice(&keptBuffer_);
    in_.resetStatus();
    return in_;
  }
  Flush();
  ThrowIfFailed();
  // Pages are read from the file now: the room they were kept in goes, for the window and the
  // document written from them.
  kept_ = QByteArray();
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

void TjqPageSpill::ThrowUnreadable() {
  throw EReadError(QStringLiteral("The export's temporary file could not be read back"));
}

void TjqPageSpill::CopyTo(const std::function<void(const QByteArray&)>& sink) {
  QIODevice* file = StartReading().device();
  while (!file->atEnd()) {
    const QByteArray piece = file->read(1 << 16);
    if (piece.isEmpty()) ThrowUnreadable();
    sink(piece);
  }
}

bool jqGetLongNumber(const char*& at, const char* end, quint64& value) {
  value = 0;
  for (int shift = 0; at < end && shift < 64; shift += 7) {
    const auto byte = quint8(*at++);
    value |= quint64(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return true;
  }
  return false;
}

std::unique_ptr<TjqIEMatrix> jqSpillPageMatrix(long double top) {
  auto page = std::make_unique<TjqIEMatrix>();
  page->ShowProgressWindow = false;
  page->ObjectsOnly = true;
  page->PageTop = page->UsedHeight = top;
  return page;
}

namespace {

// The bytes of a long double that hold its value (80-bit on our compiler, in 16 bytes).
constexpr size_t kLongDoubleBytes =
    std::numeric_limits<long double>::digits == 64 ? 10 : sizeof(long double);

// Whole row edges up to this go as steps from the edge before: each comes back the same value,
// and no step overflows.
constexpr qint64 kWholeEdge = qint64(1) << 60;

// A page's counted rows: their count, then each edge as the step from the edge before (twice
// the step, signed), or 1 and the bytes of a long double that hold its value where it is no
// whole number. UnspillRowEdges reads them back into rows; a page cut short raises EReadError.
void SpillRowEdges(TjqSpillWriter& out, const TjqIEMatrix& rows) {
  char number[10];
  out.Write(number, jqPutNumber(number, quint64(rows.RowCount())) - number);
  qint64 last = 0;
  for (int r = 0; r < rows.RowCount(); ++r) {
    const long double y = rows.YEdgeAt(r);
    const bool whole = std::fabs(y) <= (long double)kWholeEdge && y == (long double)qint64(y) &&
                       !(y == 0 && std::signbit(y));
    if (whole) {
      const qint64 step = qint64(y) - last;
      last = qint64(y);
      // The signed step, shifted once more to leave the low bit to the raw form.
      out.Write(number, jqPutNumber(number, jqSignedNumber(step) << 1) - number);
    } else {
      char bytes[1 + kLongDoubleBytes] = {1};
      std::memcpy(bytes + 1, &y, kLongDoubleBytes);
      out.Write(bytes, sizeof bytes);
    }
  }
}
void UnspillRowEdges(TjqSpillReader& in, std::vector<TjqIEMPos>& rows) {
  const char* at = in.Here();
  const char* const end = at + in.Left();
  quint64 count = 0;
  // An edge takes at least a byte.
  if (!in.Ok() || !jqGetNumber(at, end, count) || count > quint64(end - at))
    TjqPageSpill::ThrowUnreadable();
  rows.resize(size_t(count));
  qint64 last = 0;
  for (TjqIEMPos& row : rows) {
    quint64 n = 0;
    if (!jqGetNumber(at, end, n)) TjqPageSpill::ThrowUnreadable();
    if (n & 1) {
      if (end - at < qsizetype(kLongDoubleBytes)) TjqPageSpill::ThrowUnreadable();
      row.Value = 0;
      std::memcpy(&row.Value, at, kLongDoubleBytes);
      at += kLongDoubleBytes;
      continue;
    }
    const qint64 step = jqNumberSigned(n >> 1);
    if (step < -2 * kWholeEdge || step > 2 * kWholeEdge) TjqPageSpill::ThrowUnreadable();
    last += step;
    if (last < -kWholeEdge || last > kWholeEdge) TjqPageSpill::ThrowUnreadable();
    row.Value = (long double)last;
  }
  in.ReadTo(at);
}

// Rows written before top stay as they are: the part of a box above it is cut off.
void ClipToTop(double& y, double& height, std::optional<long double> top) {
  if (top && y < *top) {
    height = std::max<double>(0, y + height - double(*top));
    y = double(*top);
  }
}

}  // namespace

TjqSpillWriter& TjqSpillWriter::operator<<(const QString& text) {
  if (text.isNull()) return Raw(qint32(-1));
  Raw(qint32(text.size()));
  Put(text.constData(), text.size() * 2);
  return *this;
}

TjqSpillWriter& TjqSpillWriter::operator<<(const QStringList& texts) {
  Raw(qint32(texts.size()));
  for (const QString& text : texts) *this << text;
  return *this;
}

TjqSpillWriter& TjqSpillWriter::operator<<(const QByteArray& bytes) {
  Raw(qint32(bytes.size()));
  Put(bytes.constData(), bytes.size());
  return *this;
}

void TjqSpillWriter::Grow(qsizetype size) {
  bytes_.resize(std::max({used_ + size, used_ + used_ / 2, qsizetype(4096)}));
  at_ = bytes_.data();
  room_ = bytes_.size();
}

TjqSpillReader& TjqSpillReader::operator>>(QString& text) {
  qint32 size = 0;
  Raw(size);
  const char* p = ok_ && size != -1 ? Take(qint64(size) * 2) : nullptr;
  if (!p)
    text = QString();
  else
    std::memcpy(jqRoomFor(text, size), p, size_t(size) * 2);
  return *this;
}

TjqSpillReader& TjqSpillReader::operator>>(QStringList& texts) {
  qint32 count = 0;
  Raw(count);
  // Each text takes at least its length: a count beyond what is left is damage, not a
  // reason to reserve room.
  if (!ok_ || count < 0 || qint64(count) * 4 > bytes_.size() - at_) {
    ok_ = false;
    texts.clear();
    return *this;
  }
  // The lines a list held before are read into in place.
  if (texts.size() != count) texts.resize(count);
  QString* lines = texts.data();
  for (qint32 i = 0; i < count && ok_; ++i) *this >> lines[i];
  return *this;
}

TjqSpillReader& TjqSpillReader::operator>>(QByteArray& bytes) {
  qint32 size = 0;
  Raw(size);
  bytes.clear();
  if (const char* p = ok_ ? Take(size) : nullptr) bytes = QByteArray(p, size);
  return *this;
}

namespace {

void SpillStyle(TjqSpillWriter& out, const TjqIEMStyle& st) {
  jqPutText(out, st.Font.Name());
  char values[9 * 10 + sizeof st.FrameWidth];
  char* at = values;
  at = jqPutSigned(at, st.Font.Size());
  at = jqPutNumber(at, quint32(st.Font.Style()));
  at = jqPutNumber(at, quint32(st.Font.Color()));
  at = jqPutSigned(at, st.Alignment);
  at = jqPutSigned(at, st.FrameLines);
  std::memcpy(at, &st.FrameWidth, sizeof st.FrameWidth);
  at += sizeof st.FrameWidth;
  at = jqPutNumber(at, quint32(st.FrameColor));
  at = jqPutSigned(at, st.FrameStyle);
  at = jqPutNumber(at, quint32(st.FillColor));
  out.Write(values, at - values);
}

bool UnspillStyle(const char*& at, const char* end, QString& fontName, TjqIEMStyle& style) {
  qint64 size = 0, alignment = 0, lines = 0, frameStyle = 0;
  quint64 fontStyle = 0, fontColor = 0, frameColor = 0, fillColor = 0;
  if (!jqGetText(at, end, fontName) || !jqGetSigned(at, end, size) ||
      !jqGetNumber(at, end, fontStyle) || !jqGetNumber(at, end, fontColor) ||
      !jqGetSigned(at, end, alignment) || !jqGetSigned(at, end, lines) ||
      end - at < qsizetype(sizeof style.FrameWidth))
    return false;
  std::memcpy(&style.FrameWidth, at, sizeof style.FrameWidth);
  at += sizeof style.FrameWidth;
  if (!jqGetNumber(at, end, frameColor) || !jqGetSigned(at, end, frameStyle) ||
      !jqGetNumber(at, end, fillColor))
    return false;
  style.Font.SetName(fontName);
  style.Font.SetSize(qint32(size));
  style.Font.SetStyle(TFontStyles(quint32(fontStyle)));
  style.Font.SetColor(TColor(quint32(fontColor)));
  style.Alignment = qint32(alignment);
  style.FrameLines = qint32(lines);
  style.FrameColor = TColor(quint32(frameColor));
  style.FrameStyle = qint32(frameStyle);
  style.FillColor = TColor(quint32(fillColor));
  return true;
}

// What ends an object's record: its style's index in the page's table.
struct TObjectTail {
  qint32 Style = 0;
};
using TObjectCoder = TjqRecordCoder<TObjectTail>;
// An object's own flags in its record's head.
enum : quint8 { ofText = 1, ofRich = 2, ofSeeThrough = 4, ofUnfilled = 8 };
static_assert(TObjectCoder::kOwnFlags == 15);

// A picture's scale is written only with a picture.
void PutScale(TjqSpillWriter& out, qint32 x, qint32 y) {
  char values[20];
  char* at = jqPutSigned(values, x);
  at = jqPutSigned(at, y);
  out.Write(values, at - values);
}

}  // namespace

void jqSpillPage(TjqSpillWriter& out, const TjqIEMatrix& page, const TjqSpillExtra& extra) {
  // The page's styles once: a record names its style by index, where each record carried its
  // font's face and every other field of its style.
  char number[10];
  out.Write(number, jqPutNumber(number, quint64(page.StyleCount())) - number);
  for (int s = 0; s < page.StyleCount(); ++s) SpillStyle(out, *page.StyleAt(s));
  out.Write(number, jqPutNumber(number, quint64(page.PlacementCount())) - number);
  TObjectCoder coder;
  coder.StartPage();
  for (int i = 0; i < page.PlacementCount(); ++i) {
    const TjqIEMObject& o = *page.ObjectByIndex(i);
    // An object's record: its head (whether it is text and rich text, lets through and is
    // unfilled, its box and style), its lines, then what extra adds (jqUnspillPage reads them).
    coder.Write(out,
                quint8((o.IsText ? ofText : 0) | (o.IsRich ? ofRich : 0) |
                       (o.SeeThrough ? ofSeeThrough : 0) | (o.Unfilled ? ofUnfilled : 0)),
                {double(o.Left), double(o.Top), double(o.Width), double(o.Height)},
                TObjectTail{o.StyleIndex});
    out.Wrote(jqPutNumber(out.Room(10), quint64(o.Text.size())));
    for (const QString& line : o.Text) jqPutText(out, line);
    if (extra) extra(out, o);
  }
}

void jqUnspillPage(TjqSpillReader& in, TjqIEMatrix& page, std::optional<long double> top,
                   const TjqUnspillExtra& extra) {
  if (!in.Ok()) TjqPageSpill::ThrowUnreadable();
  const char* at = in.Here();
  const char* end = at + in.Left();
  quint64 styleCount = 0;
  // A style takes at least thirteen bytes, an object at least six: a count beyond what is left
  // is damage, not a reason to reserve room or loop.
  if (!jqGetNumber(at, end, styleCount) || styleCount > quint64(end - at) / 13)
    TjqPageSpill::ThrowUnreadable();
  std::vector<TjqIEMStyle> styles(static_cast<size_t>(styleCount));
  QString fontName;
  for (TjqIEMStyle& style : styles)
    if (!UnspillStyle(at, end, fontName, style)) TjqPageSpill::ThrowUnreadable();
  // Each style of the records becomes the page's at its first object, in the objects' order,
  // as finding every object's style did.
  std::vector<int> pageStyle(static_cast<size_t>(styleCount), -1);
  quint64 count = 0;
  if (!jqGetNumber(at, end, count) || count > quint64(end - at) / 6)
    TjqPageSpill::ThrowUnreadable();
  TObjectCoder coder;
  coder.StartPage();
  for (quint64 i = 0; i < count; ++i) {
    // As jqSpillPage wrote them.
    quint8 flags = 0;
    TjqRecordBox box;
    TObjectTail tail;
    quint64 lines = 0;
    if (!coder.Read(at, end, flags, box, tail) || tail.Style < 0 ||
        quint64(tail.Style) >= styleCount || !jqGetNumber(at, end, lines) ||
        lines > quint64(end - at))
      TjqPageSpill::ThrowUnreadable();
    // The lines a list held before are read into in place.
    QStringList text = page.SpareText();
    if (text.size() != qsizetype(lines)) text.resize(qsizetype(lines));
    QString* line = text.data();
    for (quint64 l = 0; l < lines; ++l)
      if (!jqGetText(at, end, line[l])) TjqPageSpill::ThrowUnreadable();
    int& laidStyle = pageStyle[size_t(tail.Style)];
    if (laidStyle < 0) laidStyle = page.StyleOf(styles[size_t(tail.Style)]);
    ClipToTop(box.Top, box.Height, top);
    TjqIEMObject* o = page.AddObject(box.Left, box.Top, box.Width, box.Height, laidStyle,
                                     std::move(text), flags & ofText);
    o->IsRich = flags & ofRich;
    o->SeeThrough = flags & ofSeeThrough;
    o->Unfilled = flags & ofUnfilled;
    if (extra) {
      in.ReadTo(at);
      extra(in, *o);
      if (!in.Ok()) TjqPageSpill::ThrowUnreadable();
      at = in.Here();
      end = at + in.Left();
    }
  }
  in.ReadTo(at);
}

void jqSpillPicture(TjqSpillWriter& out, const TjqIEMObject& o) {
  // Most objects are texts: nothing but the empty picture's byte.
  if (!o.Picture || o.Picture->Image().isNull()) {
    jqPutBytes(out, nullptr, 0);
    return;
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // Compressed at the quickest level (a quality of 80 for PNG): the file lives only as long
  // as the export.
  o.Picture->Image().save(&buffer, "PNG", 80);
  jqPutBytes(out, png.constData(), png.size());
  PutScale(out, o.PictureScaleX, o.PictureScaleY);
}

void jqUnspillPicture(TjqSpillReader& in, TjqIEMObject& o) {
  if (!in.Ok()) TjqPageSpill::ThrowUnreadable();
  const char* at = in.Here();
  const char* const end = at + in.Left();
  const char* png = nullptr;
  qsizetype size = 0;
  if (!jqGetBytes(at, end, png, size)) TjqPageSpill::ThrowUnreadable();
  // Most objects are texts, without a picture's bytes: nothing is made for them. The bytes of
  // a picture are read where they lie.
  if (size == 0) {
    in.ReadTo(at);
    return;
  }
  qint64 scaleX = 1, scaleY = 1;
  if (!jqGetSigned(at, end, scaleX) || !jqGetSigned(at, end, scaleY))
    TjqPageSpill::ThrowUnreadable();
  in.ReadTo(at);
  const QImage image = QImage::fromData(QByteArrayView(png, size), "PNG");
  if (image.isNull() || scaleX < 1 || scaleY < 1 || scaleX > INT32_MAX || scaleY > INT32_MAX)
    TjqPageSpill::ThrowUnreadable();
  o.Picture = std::make_unique<TBitmap>();
  o.Picture->SetImage(image);
  o.PictureScaleX = qint32(scaleX);
  o.PictureScaleY = qint32(scaleY);
}

TjqSpilledPages::TjqSpilledPages(const QString& folder) : spill_(folder) {}

TjqSpilledPages::~TjqSpilledPages() = default;

void TjqSpilledPages::BeginPage() {
  page_ = jqSpillPageMatrix(usedHeight_);
  if (spare_) page_->TakeRoom(*spare_);
}

void TjqSpilledPages::EndPage(const TjqSpillExtra& extra) {
  if (!page_) return;
  // Written where the spill keeps its pages, not copied there: the rows counted, then the
  // records.
  QByteArray& kept = spill_.KeepPage();
  if (countRows_) {
    // The boxes as the records keep them, in doubles.
    std::unique_ptr<TjqIEMatrix> rows =
        LaidPage(countHeight_, countTolerance_, countTop_, countSpare_);
    // The objects of a band's row mostly share their box's top and height: a box like the one
    // before adds no boundary and no span, so it is not added again.
    double lastY = 0, lastHeight = -1;
    for (int i = 0; i < page_->PlacementCount(); ++i) {
      const TjqIEMObject& o = *page_->ObjectByIndex(i);
      double y = double(o.Top), height = double(o.Height);
      ClipToTop(y, height, countTop_);
      if (y == lastY && height == lastHeight) continue;
      lastY = y;
      lastHeight = height;
      rows->AddRowBox(y, height);
    }
    rows->BuildRows();
    rows_ += std::max(rows->RowCount() - 1, 0);
    if (rows->RowCount() > 0) countTop_ = rows->YEdgeAt(rows->RowCount() - 1);
    // Lay takes them as they are when it lays the page as they were counted.
    TjqSpillWriter out(kept);
    SpillRowEdges(out, *rows);
    rows->Clear();
    countSpare_ = std::move(rows);
  }
  {
    TjqSpillWriter out(kept);
    jqSpillPage(out, *page_, extra);
  }
  spill_.EndKeptPage();
  // A page's columns are mostly those of the pages before: only its new edges are sorted, and
  // merged in.
  const size_t known = edges_.size();
  size_t hint = 0;
  for (int i = 0; i < page_->PlacementCount(); ++i) {
    const TjqIEMObject& o = *page_->ObjectByIndex(i);
    for (const long double x : {o.Left, o.Left + o.Width})
      if (!jqFindSortedEdge(edges_.data(), known, hint, x)) edges_.push_back(x);
  }
  if (edges_.size() > known) {
    const auto fresh = edges_.begin() + ptrdiff_t(known);
    std::sort(fresh, edges_.end());
    edges_.erase(std::unique(fresh, edges_.end()), edges_.end());
    std::inplace_merge(edges_.begin(), edges_.begin() + ptrdiff_t(known), edges_.end());
  }
  usedHeight_ = page_->UsedHeight;
  ++pages_;
  // Its objects go now, as they went with the matrix.
  page_->Clear();
  spare_ = std::move(page_);
}

void TjqSpilledPages::CountRows(long double maxRowHeight, long double tolerance) {
  countRows_ = true;
  countHeight_ = maxRowHeight;
  countTolerance_ = tolerance;
}

std::unique_ptr<TjqIEMatrix> TjqSpilledPages::LaidPage(
    long double maxRowHeight, long double tolerance, std::optional<long double> top,
    std::unique_ptr<TjqIEMatrix>& spare) const {
  auto m = std::make_unique<TjqIEMatrix>();
  if (spare) m->TakeRoom(*spare);
  m->ShowProgressWindow = false;
  m->EdgeTolerance = tolerance;
  m->RowGapTolerance = RowGapTolerance;
  m->MaxRowHeight = maxRowHeight;
  m->AddBackground = Background;
  if (top) {
    m->AddRowEdge(*top);
    if (Background) m->BackgroundTop = m->UsedHeight = *top;
  }
  return m;
}

void TjqSpilledPages::AddColumnEdge(long double x) {
  const auto at = std::lower_bound(edges_.begin(), edges_.end(), x);
  if (at == edges_.end() || *at != x) edges_.insert(at, x);
}

std::vector<TjqIEMPos> TjqSpilledPages::Columns(long double tolerance) const {
  std::vector<TjqIEMPos> columns;
  columns.reserve(edges_.size());
  for (const long double x : edges_) columns.push_back({x});
  TjqIEMatrix::MergeEdges(columns, tolerance);
  return columns;
}

void TjqSpilledPages::Lay(const std::vector<TjqIEMPos>& columns, long double maxRowHeight,
                          long double tolerance, const std::function<bool(TjqIEMatrix&)>& page,
                          const TjqUnspillExtra& extra) {
  spill_.StartReading();
  std::optional<long double> top;  // where the rows laid so far end
  std::unique_ptr<TjqIEMatrix> spare;
  // The rows counted as the pages were kept are the rows laid here when the page is laid as it
  // was counted, and nothing changes its objects before its grid.
  const bool countedRows =
      countRows_ && maxRowHeight == countHeight_ && tolerance == countTolerance_ && !BeforeGrid;
  std::vector<TjqIEMPos> rows;
  for (int p = 0; p < pages_; ++p) {
    const QByteArray& records = spill_.ReadPage();
    TjqSpillReader in(records);
    std::unique_ptr<TjqIEMatrix> laid = LaidPage(maxRowHeight, tolerance, top, spare);
    TjqIEMatrix& m = *laid;
    m.FixColumns(columns);
    if (countRows_) {
      UnspillRowEdges(in, rows);
      if (countedRows) m.FixRows(rows);
    }
    if (Background) m.UsedWidth = columns.empty() ? 0 : columns.back().Value;
    jqUnspillPage(in, m, top, extra);
    if (BeforeGrid) BeforeGrid(m, top.value_or(0.0L));
    m.BuildGrid();
    if (!page(m)) return;
    if (m.RowCount() > 0) top = m.YEdgeAt(m.RowCount() - 1);
    m.Clear();
    spare = std::move(laid);
  }
}

void TjqSpilledPages::ThrowIfFailed() const { spill_.ThrowIfFailed(); }

TjqDocumentStyles::TjqDocumentStyles() = default;

TjqDocumentStyles::~TjqDocumentStyles() = default;

std::vector<int> TjqDocumentStyles::Map(const TjqIEMatrix& page) {
  std::vector<int> map;
  map.reserve(size_t(page.StyleCount()));
  for (int i = 0; i < page.StyleCount(); ++i) {
    const TjqIEMStyle& style = *page.StyleAt(i);
    size_t at = 0;
    while (at < styles_.size() && !styles_[at]->SameAs(style)) ++at;
    if (at == styles_.size()) {
      styles_.push_back(std::make_unique<TjqIEMStyle>());
      styles_.back()->Assign(style);
    }
    map.push_back(int(at));
  }
  return map;
}

}  // namespace quarnel
