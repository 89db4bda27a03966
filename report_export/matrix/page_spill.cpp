#include "report_export/matrix/page_spill.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/graphics/bitmap.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/file_replacement.h"
#include "platform/rtl/string_room.h"
#include "report_export/matrix/ie_matrix.h"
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
  // Once pages went to the file the next go there as they come: a copy in memory first would
  // cost more than the fewer writes save.
  if (written_ > 0 || records.size() >= kKeptBytes) {
    Flush();
    const qint64 length = records.size();
    WriteFile(QByteArray::fromRawData(reinterpret_cast<const char*>(&length), sizeof length));
    WriteFile(records);
    return;
  }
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

namespace {

// Reads size bytes at offset of the descriptor; false when the file ends before or the system
// refuses.
bool ReadAllAt(int fd, char* to, qint64 size, qint64 offset) {
  while (size > 0) {
    const ssize_t got = ::pread(fd, to, size_t(size), off_t(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    to += got;
    size -= got;
    offset += got;
  }
  return true;
}

}  // namespace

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
  // Straight from the file into the page's buffer, past the file's own buffers.
  if (!ReadAllAt(file_->handle(), reinterpret_cast<char*>(&length), sizeof length, readAt_))
    ThrowUnreadable();
  readAt_ += qint64(sizeof length);
  if (length < 0 || length > written_ - readAt_) ThrowUnreadable();
  // One buffer for every page: it keeps its room, where a new array a page was allocated and
  // grown as the file gave its bytes.
  readBack_.resize(qsizetype(length));
  if (!ReadAllAt(file_->handle(), readBack_.data(), length, readAt_)) ThrowUnreadable();
  readAt_ += length;
  return readBack_;
}

void TjqPageSpill::ThrowIfFailed() const {
  if (failure_) throw EOSError(failure_);
}

QDataStream& TjqPageSpill::StartReading() {
  ThrowIfFailed();
  reading_ = true;
  readAt_ = 0;
  readBack_.clear();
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

// A page's counted rows: their count, then each edge in the bytes of a long double, those that
// hold its value written and the rest zero. UnspillRowEdges reads them back into rows; a page
// cut short raises EReadError.
void SpillRowEdges(TjqSpillWriter& out, const TjqIEMatrix& rows) {
  out << qint32(rows.RowCount());
  for (int r = 0; r < rows.RowCount(); ++r) {
    char bytes[sizeof(long double)] = {};
    const long double y = rows.YEdgeAt(r);
    std::memcpy(bytes, &y, kLongDoubleBytes);
    out.Write(bytes, sizeof bytes);
  }
}
void UnspillRowEdges(TjqSpillReader& in, std::vector<TjqIEMPos>& rows) {
  qint32 count = 0;
  in >> count;
  if (!in.Ok() || count < 0 || qint64(count) * qint64(sizeof(long double)) > in.Left())
    TjqPageSpill::ThrowUnreadable();
  rows.resize(size_t(count));
  for (TjqIEMPos& row : rows) {
    row.Value = 0;
    std::memcpy(&row.Value, in.Bytes(sizeof(long double)), kLongDoubleBytes);
  }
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
  out << st.Font.Name() << qint32(st.Font.Size()) << qint32(st.Font.Style())
      << qint32(st.Font.Color()) << st.Alignment << st.FrameLines << st.FrameWidth
      << qint32(st.FrameColor) << st.FrameStyle << qint32(st.FillColor);
}

void UnspillStyle(TjqSpillReader& in, TjqIEMStyle& style) {
  QString fontName;
  qint32 fontSize = 0, fontStyle = 0, fontColor = 0, frameColor = 0, fillColor = 0;
  in >> fontName >> fontSize >> fontStyle >> fontColor >> style.Alignment >> style.FrameLines >>
      style.FrameWidth >> frameColor >> style.FrameStyle >> fillColor;
  style.Font.SetName(fontName);
  style.Font.SetSize(fontSize);
  style.Font.SetStyle(TFontStyles(fontStyle));
  style.Font.SetColor(fontColor);
  style.FrameColor = frameColor;
  style.FillColor = fillColor;
}

// A count read back: what is left holds at least minBytes a record, else it is damage, not a
// reason to reserve room or loop.
bool CountFits(TjqSpillReader& in, qint32 count, qint64 left, qint64 minBytes) {
  return in.Ok() && count >= 0 && qint64(count) * minBytes <= left;
}

}  // namespace

void jqSpillPage(TjqSpillWriter& out, const TjqIEMatrix& page, const TjqSpillExtra& extra) {
  // The page's styles once: a record names its style by index, where each record carried its
  // font's face and every other field of its style.
  out << qint32(page.StyleCount());
  for (int s = 0; s < page.StyleCount(); ++s) SpillStyle(out, *page.StyleAt(s));
  out << qint32(page.PlacementCount());
  for (int i = 0; i < page.PlacementCount(); ++i) {
    const TjqIEMObject& o = *page.ObjectByIndex(i);
    // An object's record: its box and whether it is text and rich text, its lines, then its
    // style's index and whether it lets through and is unfilled (jqUnspillPage reads them).
    out.WriteBlock(double(o.Left), double(o.Top), double(o.Width), double(o.Height), o.IsText,
                   o.IsRich);
    out << o.Text;
    out.WriteBlock(qint32(o.StyleIndex), o.SeeThrough, o.Unfilled);
    if (extra) extra(out, o);
  }
}

void jqUnspillPage(TjqSpillReader& in, TjqIEMatrix& page, std::optional<long double> top,
                   const TjqUnspillExtra& extra) {
  qint32 styleCount = 0;
  in >> styleCount;
  // A style takes at least its ten values; an object at least its box.
  if (!CountFits(in, styleCount, in.Left(), 40)) TjqPageSpill::ThrowUnreadable();
  std::vector<TjqIEMStyle> styles(static_cast<size_t>(styleCount));
  for (TjqIEMStyle& style : styles) UnspillStyle(in, style);
  // Each style of the records becomes the page's at its first object, in the objects' order,
  // as finding every object's style did.
  std::vector<int> pageStyle(static_cast<size_t>(styleCount), -1);
  qint32 count = 0;
  in >> count;
  if (!CountFits(in, count, in.Left(), 32)) TjqPageSpill::ThrowUnreadable();
  for (qint32 i = 0; i < count && in.Ok(); ++i) {
    // As jqSpillPage wrote them.
    double left = 0, y = 0, width = 0, height = 0;
    bool isText = false, isRich = false;
    if (!in.ReadBlock(left, y, width, height, isText, isRich)) TjqPageSpill::ThrowUnreadable();
    QStringList text = page.SpareText();
    in >> text;
    qint32 styleIndex = -1;
    bool seeThrough = false, unfilled = false;
    in.ReadBlock(styleIndex, seeThrough, unfilled);
    if (!in.Ok() || styleIndex < 0 || styleIndex >= styleCount) TjqPageSpill::ThrowUnreadable();
    int& laidStyle = pageStyle[size_t(styleIndex)];
    if (laidStyle < 0) laidStyle = page.StyleOf(styles[size_t(styleIndex)]);
    ClipToTop(y, height, top);
    TjqIEMObject* o = page.AddObject(left, y, width, height, laidStyle, std::move(text), isText);
    o->IsRich = isRich;
    o->SeeThrough = seeThrough;
    o->Unfilled = unfilled;
    if (extra) extra(in, *o);
  }
  if (!in.Ok()) TjqPageSpill::ThrowUnreadable();
}

void jqSpillPicture(TjqSpillWriter& out, const TjqIEMObject& o) {
  // Most objects are texts: nothing but the empty picture's record.
  if (!o.Picture) {
    out << qint32(0) << o.PictureScaleX << o.PictureScaleY;
    return;
  }
  QByteArray png;
  if (!o.Picture->Image().isNull()) {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Compressed at the quickest level (a quality of 80 for PNG): the file lives only as long
    // as the export.
    o.Picture->Image().save(&buffer, "PNG", 80);
  }
  out << png << o.PictureScaleX << o.PictureScaleY;
}

void jqUnspillPicture(TjqSpillReader& in, TjqIEMObject& o) {
  qint32 size = 0, scaleX = 1, scaleY = 1;
  in >> size;
  // Most objects are texts, without a picture's bytes: nothing is made for them. The bytes of
  // a picture are read where they lie.
  const char* png = size != 0 ? in.Bytes(size) : nullptr;
  in >> scaleX >> scaleY;
  if (!in.Ok()) TjqPageSpill::ThrowUnreadable();
  if (!png) return;
  const QImage image = QImage::fromData(QByteArrayView(png, size), "PNG");
  if (image.isNull() || scaleX < 1 || scaleY < 1) TjqPageSpill::ThrowUnreadable();
  o.Picture = std::make_unique<TBitmap>();
  o.Picture->SetImage(image);
  o.PictureScaleX = scaleX;
  o.PictureScaleY = scaleY;
}

void jqSkipSpilledPicture(TjqSpillReader& in) {
  QByteArray png;
  qint32 scaleX = 1, scaleY = 1;
  in >> png >> scaleX >> scaleY;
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
