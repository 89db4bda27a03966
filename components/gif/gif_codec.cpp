#include "components/gif/gif_codec.h"

#include <QtEndian>
#include <array>
#include <cstring>
#include <vector>

#include "components/memory_routines.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {

namespace {

bool acceptCorrupt = true;

constexpr qint64 kMaxFrameBytes = qint64(256) * 1024 * 1024;
constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;

// Reports progress only when the percentage moves, so that decoding a large frame does not
// spend its time in the event.
class TProgressReporter final {
 public:
  explicit TProgressReporter(const TGIFProgress& progress) : progress_(progress) {
    if (progress_) progress_(0, 0, QString());
  }
  void Running(int percent) {
    if (progress_ && percent != last_) {
      last_ = percent;
      progress_(1, percent, QString());
    }
  }
  void Done() {
    done_ = true;
    if (progress_) progress_(2, 100, QString());
  }
  void Failed(const QString& message) {
    done_ = true;
    if (progress_) progress_(2, 0, message);
  }
  bool IsDone() const { return done_; }

 private:
  const TGIFProgress& progress_;
  int last_ = 0;
  bool done_ = false;
};

// Writes pixels of one colour index in image order into a bottom-up bitmap, advancing rows by
// one or by the interlace passes.
class TPixelWriter final {
 public:
  TPixelWriter(TGIFBitmap& bitmap, bool interlaced)
      : bitmap_(bitmap), interlaced_(interlaced), rowBytes_(bitmap.RowBytes()) {
    rowsLeft_ = bitmap.Width > 0 ? bitmap.Height : 0;
    StartRow();
  }
  bool Done() const { return rowsLeft_ <= 0; }
  void Put(int index) {
    if (rowsLeft_ <= 0) return;
    switch (bitmap_.BitsPerPixel) {
      case 8:
        row_[column_] = quint8(index);
        break;
      case 4:
        if (column_ & 1)
          row_[column_ >> 1] |= quint8(index & 0x0F);
        else
          row_[column_ >> 1] |= quint8((index & 0x0F) << 4);
        break;
      default:
        if (index & 1) row_[column_ >> 3] |= quint8(0x80 >> (column_ & 7));
        break;
    }
    if (++column_ >= bitmap_.Width) {
      column_ = 0;
      --rowsLeft_;
      NextRow();
    }
  }

 private:
  void StartRow() {
    if (rowsLeft_ > 0) row_ = RowAt(0);
  }
  quint8* RowAt(int imageRow) {
    return reinterpret_cast<quint8*>(bitmap_.Pixels.data()) +
           qsizetype(bitmap_.Height - 1 - imageRow) * rowBytes_;
  }
  void NextRow() {
    if (rowsLeft_ <= 0) return;
    if (!interlaced_) {
      ++imageRow_;
    } else {
      static constexpr int kStart[] = {0, 4, 2, 1};
      static constexpr int kStep[] = {8, 8, 4, 2};
      imageRow_ += kStep[pass_];
      while (imageRow_ >= bitmap_.Height && pass_ < 3) {
        ++pass_;
        imageRow_ = kStart[pass_];
      }
      if (imageRow_ >= bitmap_.Height) {
        rowsLeft_ = 0;
        return;
      }
    }
    row_ = RowAt(imageRow_);
  }

  TGIFBitmap& bitmap_;
  bool interlaced_;
  qsizetype rowBytes_;
  int rowsLeft_ = 0;
  int imageRow_ = 0;
  int pass_ = 0;
  int column_ = 0;
  quint8* row_ = nullptr;
};

// Reads codes least significant bit first from the sub-blocks that follow the code size byte.
class TCodeReader final {
 public:
  TCodeReader(const QByteArray& data, qsizetype start)
      : data_(reinterpret_cast<const quint8*>(data.constData())), size_(data.size()), pos_(start) {}

  // False when the data ended before a whole code could be read.
  bool Read(int codeSize, int& code) {
    while (bits_ < codeSize) {
      if (blockLeft_ == 0) {
        if (pos_ >= size_) return false;
        blockLeft_ = data_[pos_++];
        if (blockLeft_ == 0) {
          // The terminator: no more data for this frame.
          pos_ = size_;
          return false;
        }
      }
      if (pos_ >= size_) return false;
      buffer_ |= quint32(data_[pos_++]) << bits_;
      bits_ += 8;
      --blockLeft_;
    }
    code = int(buffer_ & ((1u << codeSize) - 1));
    buffer_ >>= codeSize;
    bits_ -= codeSize;
    return true;
  }
  qsizetype Position() const { return pos_; }

 private:
  const quint8* data_;
  qsizetype size_;
  qsizetype pos_;
  int blockLeft_ = 0;
  quint32 buffer_ = 0;
  int bits_ = 0;
};

void PutLE16(char* p, quint16 v) { qToLittleEndian(v, p); }
void PutLE32(char* p, quint32 v) { qToLittleEndian(v, p); }

}  // namespace

void GIFError(const QString& message) { throw EInvalidGraphicOperation(message); }

void GIFReadError() { throw EReadError(QString::fromUtf8(sGIFTruncated)); }

bool GIFAcceptCorruptData() { return acceptCorrupt; }
void SetGIFAcceptCorruptData(bool value) { acceptCorrupt = value; }

int ColorCountToBits(int count) {
  for (int bits = 1; bits <= 8; ++bits)
    if (count == (1 << bits)) return bits;
  GIFError(QString::fromUtf8(sGIFWrongColorCount));
}

void TGIFColorTable::Clear() {
  Count = 0;
  std::memset(Colors, 0, sizeof Colors);
}

TColor TGIFColorTable::Color(int index) const {
  return RGB(Colors[index][0], Colors[index][1], Colors[index][2]);
}

QRgb TGIFColorTable::Rgb(int index) const {
  return qRgb(Colors[index][0], Colors[index][1], Colors[index][2]);
}

int TGIFColorTable::IndexOf(TColor color) const {
  if (color == clNone) return -1;
  const TColor rgb = ColorToRGB(color);
  for (int i = 0; i < Count; ++i)
    if (Color(i) == rgb) return i;
  return -1;
}

void TGIFColorTable::FromPalette(const QList<QRgb>& palette) {
  Clear();
  Count = int(qMin<qsizetype>(palette.size(), 256));
  for (int i = 0; i < Count; ++i) {
    Colors[i][0] = quint8(qRed(palette[i]));
    Colors[i][1] = quint8(qGreen(palette[i]));
    Colors[i][2] = quint8(qBlue(palette[i]));
  }
}

bool TGIFColorTable::operator==(const TGIFColorTable& other) const {
  return Count == other.Count && CompareMem(Colors, other.Colors, sizeof Colors);
}

int ExtensionFixedSize(TGIFExtensionKind kind) {
  switch (kind) {
    case gekGraphicControl:
      return 6;
    case gekPlainText:
      return 13;
    case gekApplication:
      return 12;
    default:
      return 0;
  }
}

TExtension::TExtension(TGIFExtensionKind kind) : Kind(kind) {
  Fixed = QByteArray(ExtensionFixedSize(kind), '\0');
  if (kind == gekGraphicControl) Fixed[0] = 4;
  if (kind != gekGraphicControl) Data.emplace();
}

void TExtension::Assign(const TExtension& source) {
  if (&source == this) return;
  Kind = source.Kind;
  Fixed = source.Fixed;
  if (source.Data) {
    Data = *source.Data;
  } else if (Data) {
    Data->clear();
  }
}

int TExtension::Delay() const { return qFromLittleEndian<quint16>(Fixed.constData() + 2); }

void TExtension::SetDelay(int hundredths) {
  qToLittleEndian(quint16(qBound(0, hundredths, 65535)), Fixed.data() + 2);
}

bool TExtension::IsLoop(int* count) const {
  if (Kind != gekApplication || Fixed.size() < 12 || !Data || Data->isEmpty()) return false;
  const QByteArray id = Fixed.mid(1, 11);
  if (id != "NETSCAPE2.0" && id != "ANIMEXTS1.0") return false;
  const QByteArray& first = Data->first();
  if (first.size() < 3 || quint8(first.at(0)) != 1) return false;
  if (count) *count = quint8(first.at(1)) | (quint8(first.at(2)) << 8);
  return true;
}

QStringList TExtension::Lines() const {
  QStringList lines;
  if (Data)
    for (const QByteArray& block : *Data) lines << DecodeCodePage(TCodePage::Cp1251, block);
  return lines;
}

void TExtension::SetLines(const QStringList& lines) {
  Data.emplace();
  for (const QString& line : lines) Data->append(EncodeCodePage(TCodePage::Cp1251, line));
}

int TGIFBitmap::PixelIndex(int x, int y) const {
  const auto* row =
      reinterpret_cast<const quint8*>(Pixels.constData()) + qsizetype(Height - 1 - y) * RowBytes();
  switch (BitsPerPixel) {
    case 8:
      return row[x];
    case 4:
      return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    default:
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
  }
}

TGIFBitmap NewFrameBitmap(int width, int height, int tableBits, const TGIFColorTable& table) {
  TGIFBitmap bitmap;
  if (tableBits == 1)
    bitmap.BitsPerPixel = 1;
  else if (tableBits >= 2 && tableBits <= 4)
    bitmap.BitsPerPixel = 4;
  else if (tableBits >= 5 && tableBits <= 8)
    bitmap.BitsPerPixel = 8;
  else
    GIFError(QString::fromUtf8(sGIFWrongColorCount));
  bitmap.Width = qMax(width, 0);
  bitmap.Height = qMax(height, 0);
  const qint64 rowBytes = ((qint64(bitmap.Width) * bitmap.BitsPerPixel + 31) / 32) * 4;
  const qint64 pixelBytes = rowBytes * bitmap.Height;
  const qint64 fileSize =
      kFileHeaderSize + kInfoHeaderSize + 4 * (qint64(1) << tableBits) + pixelBytes;
  if (pixelBytes > kMaxFrameBytes || fileSize > 0x7FFFFFFF)
    throw EInvalidGraphic(QString::fromUtf8(sGIFTooLarge).arg(width).arg(height));
  const int entries = 1 << bitmap.BitsPerPixel;
  bitmap.Palette.reserve(entries);
  for (int i = 0; i < entries; ++i)
    bitmap.Palette << (i < table.Count ? table.Rgb(i) : qRgb(128, 128, 128));
  bitmap.Pixels = QByteArray(pixelBytes, '\0');
  return bitmap;
}

QByteArray GIFBitmapFile(const TGIFBitmap& bitmap, quint32 importantColors) {
  const int paletteBytes = int(bitmap.Palette.size()) * 4;
  const qsizetype pixelBytes = bitmap.RowBytes() * bitmap.Height;
  const qsizetype offset = kFileHeaderSize + kInfoHeaderSize + paletteBytes;
  QByteArray file(offset + pixelBytes, '\0');
  char* p = file.data();
  p[0] = 'B';
  p[1] = 'M';
  PutLE32(p + 2, quint32(file.size()));
  PutLE32(p + 10, quint32(offset));
  char* info = p + kFileHeaderSize;
  PutLE32(info, kInfoHeaderSize);
  PutLE32(info + 4, quint32(bitmap.Width));
  PutLE32(info + 8, quint32(bitmap.Height));
  PutLE16(info + 12, 1);
  PutLE16(info + 14, quint16(bitmap.BitsPerPixel));
  PutLE32(info + 20, quint32(pixelBytes));
  PutLE32(info + 36, importantColors);
  char* pal = info + kInfoHeaderSize;
  for (qsizetype i = 0; i < bitmap.Palette.size(); ++i) {
    const QRgb c = bitmap.Palette[i];
    pal[4 * i] = char(qBlue(c));
    pal[4 * i + 1] = char(qGreen(c));
    pal[4 * i + 2] = char(qRed(c));
  }
  CopyMem(bitmap.Pixels.constData(), p + offset, pixelBytes);
  return file;
}

TGIFBitmap ReadGIFBitmapFile(const QByteArray& file) {
  auto fail = [] { GIFError(QString::fromUtf8(sGIFEncodeError)); };
  if (file.size() < kFileHeaderSize + kInfoHeaderSize || !file.startsWith("BM")) fail();
  const char* p = file.constData();
  const quint32 offset = qFromLittleEndian<quint32>(p + 10);
  const char* info = p + kFileHeaderSize;
  const quint32 infoSize = qFromLittleEndian<quint32>(info);
  const qint32 width = qFromLittleEndian<qint32>(info + 4);
  const qint32 height = qFromLittleEndian<qint32>(info + 8);
  const int bits = qFromLittleEndian<quint16>(info + 14);
  const quint32 compression = qFromLittleEndian<quint32>(info + 16);
  quint32 used = qFromLittleEndian<quint32>(info + 32);
  if ((bits != 1 && bits != 4 && bits != 8) || compression != 0 || width < 0 || height == 0 ||
      infoSize < kInfoHeaderSize)
    fail();
  if (used == 0 || used > (1u << bits)) used = 1u << bits;
  TGIFBitmap bitmap;
  bitmap.Width = width;
  bitmap.Height = height < 0 ? -qint64(height) > 65535 ? 65536 : -height : height;
  bitmap.BitsPerPixel = bits;
  const qint64 paletteAt = qint64(kFileHeaderSize) + infoSize;
  const qint64 pixelBytes = qint64(bitmap.RowBytes()) * bitmap.Height;
  if (paletteAt + 4 * qint64(used) > file.size() || qint64(offset) + pixelBytes > file.size() ||
      pixelBytes > kMaxFrameBytes)
    fail();
  for (quint32 i = 0; i < used; ++i) {
    const auto* e = reinterpret_cast<const quint8*>(p + paletteAt + 4 * i);
    bitmap.Palette << qRgb(e[2], e[1], e[0]);
  }
  bitmap.Pixels = file.mid(offset, pixelBytes);
  if (height < 0) {
    // A top-down file: turn the rows over into the bottom-up order the coder works in.
    const qsizetype rb = bitmap.RowBytes();
    QByteArray flipped(bitmap.Pixels.size(), '\0');
    for (int y = 0; y < bitmap.Height; ++y)
      CopyMem(bitmap.Pixels.constData() + qsizetype(bitmap.Height - 1 - y) * rb,
              flipped.data() + qsizetype(y) * rb, rb);
    bitmap.Pixels = flipped;
  }
  return bitmap;
}

bool DecodeGIFData(const QByteArray& data, TGIFBitmap& bitmap, bool interlaced, int tableBits,
                   bool acceptCorruptData, const TGIFProgress& progress) {
  TProgressReporter report(progress);
  try {
    bool corrupt = false;
    if (data.isEmpty()) GIFReadError();
    int minSize = quint8(data.at(0));
    if (minSize < 2 || minSize > 9) {
      if (!acceptCorruptData) GIFError(QString::fromUtf8(sGIFCodeSizeError));
      minSize = qBound(2, minSize, 9);
      corrupt = true;
    }
    const bool stopAtData = corrupt;
    const int clearCode = 1 << minSize;
    const int endCode = clearCode + 1;
    const int firstFree = clearCode + 2;
    const int rootMask = (1 << qBound(0, tableBits, 12)) - 1;
    int codeSize = minSize + 1;
    int limit = 1 << codeSize;
    int nextFree = firstFree;
    bool frozen = false;

    // Zeroed so that codes that were never defined decode the same way every time.
    std::vector<quint16> prefix(4096, 0);
    std::vector<quint16> suffix(4096, 0);
    std::vector<quint16> stack(4097);
    const qsizetype size = data.size();

    TPixelWriter out(bitmap, interlaced);
    TCodeReader reader(data, 1);
    int previous = 0;
    int firstPixel = 0;
    int code = 0;
    bool haveCode = reader.Read(codeSize, code);
    while (haveCode && code != endCode && !out.Done()) {
      if (code == clearCode) {
        codeSize = minSize + 1;
        limit = 1 << codeSize;
        nextFree = firstFree;
        frozen = false;
        if (!reader.Read(codeSize, code)) break;
        if (code == clearCode) continue;
        if (code == endCode) break;
        previous = code;
        firstPixel = code & rootMask;
        out.Put(firstPixel);
      } else {
        if (stopAtData) break;
        int depth = 0;
        int current = code;
        if (code >= nextFree) {
          stack[depth++] = quint16(firstPixel);
          current = previous;
        }
        bool overflow = false;
        while (current > rootMask) {
          if (depth >= 4097) {
            overflow = true;
            break;
          }
          stack[depth++] = suffix[current];
          current = prefix[current];
        }
        if (!overflow && depth >= 4097) overflow = true;
        if (overflow) {
          if (!acceptCorruptData) GIFError(QString::fromUtf8(sGIFDecodeError));
          corrupt = true;
          break;
        }
        firstPixel = current & rootMask;
        stack[depth++] = quint16(firstPixel);
        while (depth > 0) out.Put(stack[--depth]);
        if (!frozen) {
          prefix[nextFree] = quint16(previous);
          suffix[nextFree] = quint16(firstPixel);
          ++nextFree;
          if (nextFree >= limit) {
            if (codeSize >= 12) {
              frozen = true;
            } else {
              ++codeSize;
              limit <<= 1;
            }
          }
        }
        previous = code;
      }
      haveCode = reader.Read(codeSize, code);
      if (size > 0) report.Running(int(reader.Position() * 100 / size));
    }
    report.Done();
    return corrupt;
  } catch (const Exception& e) {
    if (!report.IsDone()) report.Failed(e.Message());
    throw;
  }
}

namespace {

// Packs codes least significant bit first and writes them as 255-byte sub-blocks.
class TCodeWriter final {
 public:
  explicit TCodeWriter(QByteArray& out) : out_(out) {}
  void Emit(int code, int codeSize) {
    buffer_ |= quint64(code) << bits_;
    bits_ += codeSize;
    while (bits_ >= 8) {
      block_[count_++] = char(buffer_ & 0xFF);
      buffer_ >>= 8;
      bits_ -= 8;
      if (count_ == 255) WriteBlock();
    }
  }
  void Flush() {
    if (bits_ > 0) {
      block_[count_++] = char(buffer_ & 0xFF);
      bits_ = 0;
      buffer_ = 0;
    }
    if (count_ > 0) WriteBlock();
    out_.append('\0');
  }

 private:
  void WriteBlock() {
    out_.append(char(count_));
    out_.append(block_, count_);
    count_ = 0;
  }
  QByteArray& out_;
  char block_[256] = {};
  int count_ = 0;
  quint64 buffer_ = 0;
  int bits_ = 0;
};

constexpr int kHashSize = 17777;

struct TEncodeEntry {
  quint16 Prefix;
  quint16 Code;
  quint8 Suffix;
};

}  // namespace

QByteArray EncodeGIFData(const TGIFBitmap& bitmap, bool interlaced, const TGIFProgress& progress) {
  TProgressReporter report(progress);
  try {
    const int bits = bitmap.BitsPerPixel;
    if (bits != 1 && bits != 4 && bits != 8) GIFError(QString::fromUtf8(sGIFEncodeError));
    const int initialSize = bits == 1 ? 3 : bits + 1;
    QByteArray out;
    out.append(char(initialSize - 1));
    TCodeWriter writer(out);
    const int clearCode = 1 << (initialSize - 1);
    const int endCode = clearCode + 1;
    int codeSize = initialSize;
    int limit = 1 << codeSize;
    int nextCode = clearCode + 2;
    writer.Emit(clearCode, codeSize);

    std::vector<qint16> hashSlots(kHashSize, -1);
    std::vector<TEncodeEntry> entries(4096);
    int entryCount = 0;

    int prefix = 0;
    int length = 0;
    qint64 hash = 0;
    const int height = bitmap.Height;
    const qsizetype rowBytes = bitmap.RowBytes();
    std::vector<int> order;
    order.reserve(height);
    if (interlaced) {
      static constexpr int kStart[] = {0, 4, 2, 1};
      static constexpr int kStep[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int r = kStart[pass]; r < height; r += kStep[pass]) order.push_back(r);
    } else {
      for (int r = 0; r < height; ++r) order.push_back(r);
    }
    for (int done = 0; done < height; ++done) {
      const auto* row = reinterpret_cast<const quint8*>(bitmap.Pixels.constData()) +
                        qsizetype(height - 1 - order[done]) * rowBytes;
      for (int x = 0; x < bitmap.Width; ++x) {
        int p;
        if (bits == 8)
          p = row[x];
        else if (bits == 4)
          p = (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
        else
          p = (row[x >> 3] >> (7 - (x & 7))) & 1;
        ++length;
        if (length == 1) {
          prefix = p;
          hash = p * 301 + 903;
          continue;
        }
        hash = ((p + length + 4) * hash) % kHashSize;
        int slot = int(hash);
        for (;;) {
          const int e = hashSlots[slot];
          if (e < 0) break;
          if (entries[e].Prefix == prefix && entries[e].Suffix == p) break;
          if (++slot == kHashSize) slot = 0;
        }
        if (hashSlots[slot] >= 0) {
          prefix = entries[hashSlots[slot]].Code;
          continue;
        }
        writer.Emit(prefix, codeSize);
        const int assigned = nextCode++;
        entries[entryCount] = TEncodeEntry{quint16(prefix), quint16(assigned), quint8(p)};
        hashSlots[slot] = qint16(entryCount++);
        prefix = p;
        hash = p * 301 + 903;
        length = 1;
        if (assigned >= limit) {
          limit <<= 1;
          ++codeSize;
        } else if (assigned >= 0xFFE) {
          writer.Emit(prefix, codeSize);
          writer.Emit(clearCode, codeSize);
          length = 0;
          nextCode = clearCode + 2;
          codeSize = initialSize;
          limit = 1 << codeSize;
          std::fill(hashSlots.begin(), hashSlots.end(), qint16(-1));
          entryCount = 0;
        }
      }
      report.Running(int(qRound(double(done + 1) * 100 / height)));
    }
    if (length > 0) writer.Emit(prefix, codeSize);
    writer.Emit(endCode, codeSize);
    writer.Flush();
    report.Done();
    return out;
  } catch (const Exception& e) {
    if (!report.IsDone()) report.Failed(e.Message());
    throw;
  }
}

}  // namespace quarnel
