#include "platform/db/row_cursor.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>

#include "platform/db/scaled_decimal.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/utf8_text.h"

namespace quarnel {

namespace {

// Tag of a string kept as its UTF-8 bytes, and of a refused cell (the other tags: 0 null, 1
// value).
constexpr char kTagUtf8 = 2;
constexpr char kTagRefused = 3;

// The first chunk suits the many small results; a result that outgrows it continues in
// chunks mapped on their own.
constexpr size_t kFirstChunkSize = 256 << 10;

bool IsVarKind(TFieldType t) {
  return IsStringKind(t) || IsBlobFieldType(t) || t == ftBytes || t == ftVarBytes || t == ftUnknown;
}

template <typename T>
void Put(std::vector<char>& out, const T& v) {
  const char* p = reinterpret_cast<const char*>(&v);
  out.insert(out.end(), p, p + sizeof(T));
}

template <typename T>
T Get(const char*& p) {
  T v;
  std::memcpy(&v, p, sizeof(T));
  p += sizeof(T);
  return v;
}

// A length goes in groups of seven bits, the lowest first, each but the last with its top bit
// set: texts are mostly shorter than 128 bytes, and every row a result holds pays for its
// lengths, so one byte each instead of four keeps a big result's rows about a tenth smaller.
void PutLength(std::vector<char>& out, quint32 n) {
  while (n >= 0x80) {
    out.push_back(static_cast<char>(n | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<char>(n));
}

quint32 GetLength(const char*& p) {
  quint32 n = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*p++);
    n |= quint32(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return n;
  }
}

// An exact decimal keeps only the digits it has: the digit count, the sign and decimals byte,
// then the digit nibbles.
int BcdPayloadSize(quint8 precision) { return 2 + (std::min<int>(precision, 64) + 1) / 2; }

TBcd GetBcd(const char* p) {
  TBcd v;
  std::memcpy(&v, p, static_cast<size_t>(BcdPayloadSize(static_cast<quint8>(*p))));
  return v;
}

// The UTF-16 units of UTF-8 bytes that every reader decodes one unit a character and back to
// the same bytes: printable ASCII, and well-formed two- and three-byte sequences of the
// characters jqDecodeSimpleUtf8 takes. -1 at any other byte, and at a control character. Runs
// are taken as jqDecodeSimpleUtf8 takes them: eight ASCII bytes at a time from an ASCII byte,
// four two-byte letters at a time after such a letter.
qsizetype PlainUtf8Units(const unsigned char* p, const unsigned char* end) {
  qsizetype n = 0;
  const auto twoByte = [](const unsigned char* q) {
    return q[0] >= 0xC2 && q[0] <= 0xDF && (q[1] & 0xC0) == 0x80;
  };
  while (p < end) {
    const unsigned c = *p;
    if (c < 0x80) {
      if (c < 0x20) return -1;
      if (end - p >= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        // No top bit set, and taking a blank from each byte borrows nowhere: none is a control.
        if (((word | (word - 0x2020202020202020ull)) & 0x8080808080808080ull) == 0) {
          p += 8;
          n += 8;
          continue;
        }
      }
      ++p;
      ++n;
    } else if (end - p >= 2 && twoByte(p)) {
      p += 2;
      ++n;
      for (quint64 word; end - p >= 8; p += 8, n += 4) {
        std::memcpy(&word, p, 8);
        if (!jqFourTwoByteUtf8(word)) break;
      }
      for (; end - p >= 2 && twoByte(p); p += 2) ++n;
    } else if (c >= 0xE0 && c <= 0xEF && end - p >= 3 && (p[1] & 0xC0) == 0x80 &&
               (p[2] & 0xC0) == 0x80) {
      const unsigned unit = ((c & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
      if (unit < 0x800 || (unit >= 0xD800 && unit < 0xE000) || unit >= 0xFDD0) return -1;
      p += 3;
      ++n;
    } else {
      return -1;
    }
  }
  return n;
}

// What the library decoder reads from the UTF-8 bytes at text, as DecodeUtf8Payload gives it;
// kept apart, so that the common path does not set up this one's frame.
[[gnu::noinline]] quint32 DecodeUtf8WithLibrary(const unsigned char* text, quint32 bytes,
                                                char* dest, quint32 room, bool* cut) {
  // A fresh decoder per value, as the rows were always decoded: an unfinished sequence at the
  // end is dropped and a leading byte-order mark skipped.
  std::vector<char16_t> all(bytes);
  QStringDecoder decoder(QStringDecoder::Utf8);
  QChar* begin = reinterpret_cast<QChar*>(all.data());
  QChar* finish = decoder.appendToBuffer(
      begin, QByteArrayView(reinterpret_cast<const char*>(text), static_cast<qsizetype>(bytes)));
  const auto total = static_cast<quint32>(finish - begin);
  quint32 n = std::min(total, room);
  if (n < total && n > 0 && all[n - 1] >= 0xD800 && all[n - 1] < 0xDC00) --n;
  if (n > 0) std::memcpy(dest, all.data(), n * 2);
  if (cut) *cut = n < total;
  return n;
}

// The UTF-16 form of a UTF-8 payload (count, bytes) into dest, at most room units and never
// half a surrogate pair when cut; returns the units written, and in cut whether units were
// left out.
quint32 DecodeUtf8Payload(const char* payload, char* dest, quint32 room, bool* cut = nullptr) {
  const quint32 bytes = GetLength(payload);
  const auto* text = reinterpret_cast<const unsigned char*>(payload);
  quint32 units = 0;
  bool left = false;
  if (!jqDecodeSimpleUtf8(text, text + bytes, dest, room, units, left))
    return DecodeUtf8WithLibrary(text, bytes, dest, room, cut);
  if (cut) *cut = left;
  return units;
}

// A string payload (tag 1 or 2, the tag just before it) as a QString.
QString StringPayload(const char* payload) {
  const bool utf8 = payload[-1] == kTagUtf8;
  const char* p = payload;
  const quint32 count = GetLength(p);
  if (!utf8) return QString::fromUtf16(reinterpret_cast<const char16_t*>(p), count);
  std::vector<char16_t> units(count);
  const quint32 n = DecodeUtf8Payload(payload, reinterpret_cast<char*>(units.data()), count);
  // Then read as the UTF-16 form is read.
  return QString::fromUtf16(units.data(), n);
}

}  // namespace

void TRowEncoder::Int(std::vector<char>& out, qint64 value) {
  out.push_back(1);
  Put(out, value);
}

void TRowEncoder::Float(std::vector<char>& out, double value) {
  out.push_back(1);
  Put(out, value);
}

void TRowEncoder::Scaled(std::vector<char>& out, qint64 value) {
  out.push_back(1);
  Put(out, value);
}

void TRowEncoder::Bcd(std::vector<char>& out, const TBcd& value) {
  out.push_back(1);
  const char* p = reinterpret_cast<const char*>(&value);
  out.insert(out.end(), p, p + BcdPayloadSize(value.Precision));
}

void TRowEncoder::Native32(std::vector<char>& out, qint32 value) {
  out.push_back(1);
  Put(out, value);
}

void TRowEncoder::Native64(std::vector<char>& out, double value) {
  out.push_back(1);
  Put(out, value);
}

void TRowEncoder::Utf16String(std::vector<char>& out, const char16_t* text, qsizetype units) {
  out.push_back(1);
  PutLength(out, static_cast<quint32>(units));
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(units) * 2);
  if (units > 0) std::memcpy(out.data() + at, text, static_cast<size_t>(units) * 2);
}

void TRowEncoder::Utf8String(std::vector<char>& out, const char* text, int bytes) {
  if (!text || bytes < 0) bytes = 0;
  out.push_back(kTagUtf8);
  PutLength(out, static_cast<quint32>(bytes));
  out.insert(out.end(), text, text + bytes);
}

void TRowEncoder::Bytes(std::vector<char>& out, const void* data, qint64 bytes) {
  out.push_back(1);
  PutLength(out, static_cast<quint32>(bytes));
  const char* p = static_cast<const char*>(data);
  if (bytes > 0) out.insert(out.end(), p, p + bytes);
}

void TRowEncoder::Refused(std::vector<char>& out, const QString& message) {
  const QByteArray text = message.toUtf8();
  out.push_back(kTagRefused);
  PutLength(out, static_cast<quint32>(text.size()));
  out.insert(out.end(), text.constData(), text.constData() + text.size());
}

TRowCursor::~TRowCursor() = default;

void TRowCursor::ResetRows(bool done) {
  ++generation_;
  chunks_.clear();
  rows_.clear();
  firstHeld_ = 0;
  done_ = done;
}

int TRowCursor::AddRow(const std::vector<char>& encoded) {
  size_t need = encoded.size();
  Chunk* chunk = nullptr;
  if (keepOnlyLast_ && !rows_.empty()) {
    // Only the newest row is held: the older ones give their space back.
    for (Chunk& c : chunks_) c.used = 0;
    rows_.back() = nullptr;
    firstHeld_ = static_cast<int>(rows_.size());
    if (!chunks_.empty() && chunks_.front().block.Size() >= need) chunk = &chunks_.front();
  }
  if (!chunk) {
    if (chunks_.empty() || chunks_.back().block.Size() - chunks_.back().used < need) {
      Chunk c;
      c.block = TLargeBlock(std::max(chunks_.empty() ? kFirstChunkSize : kLargeBlockSize, need));
      chunks_.push_back(std::move(c));
    }
    chunk = &chunks_.back();
  }
  char* dest = chunk->block.Data() + chunk->used;
  if (need) std::memcpy(dest, encoded.data(), need);
  chunk->used += need;
  rows_.push_back(dest);
  return static_cast<int>(rows_.size()) - 1;
}

bool TRowCursor::FetchNext() {
  if (done_) return false;
  bool got;
  try {
    got = ReadRow(scratch_);
  } catch (...) {
    done_ = true;
    throw;
  }
  if (!got) {
    done_ = true;
    return false;
  }
  AddRow(scratch_);
  return true;
}

void TRowCursor::FetchAll() {
  while (FetchNext()) {
  }
}

const char* TRowCursor::RowData(int row) const {
  return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)]
                                                          : nullptr;
}

namespace {

// Skips one encoded value of type t starting at its tag byte; returns the payload start or
// nullptr for null and for a refused cell, and advances p past the value.
const char* SkipValue(const char*& p, TFieldType t) {
  char tag = *p++;
  if (tag == 0) return nullptr;
  const char* payload = p;
  if (tag == kTagRefused) {
    const quint32 bytes = GetLength(p);
    p += bytes;
    return nullptr;
  }
  if (IsStringKind(t)) {
    const quint32 count = GetLength(p);
    p += tag == kTagUtf8 ? count : count * 2;
  } else if (IsVarKind(t)) {
    const quint32 bytes = GetLength(p);
    p += bytes;
  } else if (t == ftDate || t == ftTime) {
    p += 4;
  } else if (t == ftFMTBcd) {
    p += BcdPayloadSize(static_cast<quint8>(*p));
  } else {
    p += 8;
  }
  return payload;
}

// The units of the first `size` characters of units UTF-16 units at dest: a field's size counts
// characters, a pair of surrogates being one.
quint32 KeepCharacters(const char* dest, quint32 units, int size) {
  // No more units than the size: no more characters either.
  if (size <= 0 || units <= static_cast<quint32>(size)) return units;
  quint32 at = 0;
  for (int chars = 0; at < units && chars < size; ++chars) {
    char16_t c;
    std::memcpy(&c, dest + at * 2, 2);
    at += c >= 0xD800 && c < 0xDC00 && at + 1 < units ? 2 : 1;
  }
  return at;
}

// A UTF-8 text payload in its native form (zero-terminated UTF-16 units) into dest; false when
// it had to be cut to the column's size.
bool DecodeUtf8Text(const char* payload, const TCursorColumn& column, char* dest, int destSize) {
  const quint32 room = static_cast<quint32>(destSize / 2) - 1;
  bool cut = false;
  const quint32 decoded = DecodeUtf8Payload(payload, dest, room, &cut);
  const quint32 n = KeepCharacters(dest, decoded, column.Size);
  std::memset(dest + n * 2, 0, 2);
  return !cut && n == decoded;
}

// Writes a value in its native form into dest; false when a text had to be cut to the column's
// size.
bool DecodeInto(const char* payload, const TCursorColumn& column, char* dest, int destSize) {
  const char* p = payload;
  const TFieldType t = column.Type;
  // A value wider than the column's field kind is an error, never another number.
  auto narrow = [&](qint64 v, qint64 low, qint64 high) {
    if (v < low || v > high) RaiseValueOverflow(QString::number(v), column.Name, t);
    return v;
  };
  switch (t) {
    case ftSmallint:
    case ftWord:
    case ftBoolean: {
      qint64 v = Get<qint64>(p);
      qint16 s = t == ftBoolean ? (v != 0 ? -1 : 0)
                 : t == ftWord  ? static_cast<qint16>(static_cast<quint16>(narrow(v, 0, 65535)))
                                : static_cast<qint16>(narrow(v, -32768, 32767));
      std::memcpy(dest, &s, 2);
      break;
    }
    case ftInteger:
    case ftAutoInc: {
      auto v = static_cast<qint32>(narrow(Get<qint64>(p), -2147483648LL, 2147483647LL));
      std::memcpy(dest, &v, 4);
      break;
    }
    case ftDate:
    case ftTime:
      std::memcpy(dest, p, 4);
      break;
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDateTime:
    case ftTimeStamp:
      std::memcpy(dest, p, 8);
      break;
    case ftFMTBcd: {
      const TBcd v = GetBcd(p);
      std::memcpy(dest, &v, sizeof v);
      break;
    }
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid: {
      quint32 room = static_cast<quint32>(destSize / 2) - 1;
      if (payload[-1] == kTagUtf8) return DecodeUtf8Text(payload, column, dest, destSize);
      quint32 units = GetLength(p);
      quint32 n = std::min(units, room);
      // Do not cut a surrogate pair.
      if (n < units && n > 0) {
        char16_t last;
        std::memcpy(&last, p + (n - 1) * 2, 2);
        if (last >= 0xD800 && last < 0xDC00) --n;
      }
      std::memcpy(dest, p, n * 2);
      const quint32 kept = KeepCharacters(dest, n, column.Size);
      std::memset(dest + kept * 2, 0, 2);
      return kept == units;
    }
    case ftBytes: {
      quint32 bytes = GetLength(p);
      std::memset(dest, 0, static_cast<size_t>(destSize));
      std::memcpy(dest, p, std::min<size_t>(bytes, static_cast<size_t>(destSize)));
      break;
    }
    case ftVarBytes: {
      quint32 bytes = GetLength(p);
      auto n = static_cast<quint16>(std::min<quint32>(bytes, static_cast<quint32>(destSize - 2)));
      std::memcpy(dest, &n, 2);
      std::memcpy(dest + 2, p, n);
      break;
    }
    default:
      break;  // blobs keep nothing in the record buffer
  }
  return true;
}

}  // namespace

bool TRowCursor::IsNull(int row, int col) const {
  const char* p = RowData(row);
  if (!p) return true;
  for (int i = 0; i < col; ++i) SkipValue(p, columns_[static_cast<size_t>(i)].Type);
  return *p == 0 || *p == kTagRefused;
}

QString TRowCursor::Refusal(int row, int col) const {
  const char* p = RowData(row);
  if (!p) return QString();
  for (int i = 0; i < col; ++i) SkipValue(p, columns_[static_cast<size_t>(i)].Type);
  const TCursorColumn& column = columns_[static_cast<size_t>(col)];
  if (*p == kTagRefused) {
    const char* text = p + 1;
    const quint32 bytes = GetLength(text);
    return QString::fromUtf8(text, static_cast<qsizetype>(bytes));
  }
  // A whole number wider than the column's field kind is refused as it is decoded.
  const char* payload = SkipValue(p, column.Type);
  if (!payload || IsVarKind(column.Type)) return QString();
  try {
    char scratch[sizeof(TBcd)];
    DecodeInto(payload, column, scratch, sizeof scratch);
  } catch (const EDatabaseError& e) {
    return e.Message();
  }
  return QString();
}

bool TRowCursor::ReadNative(int row, int col, char* dest, int destSize) const {
  const char* p = RowData(row);
  if (!p) return false;
  for (int i = 0; i < col; ++i) SkipValue(p, columns_[static_cast<size_t>(i)].Type);
  TFieldType t = columns_[static_cast<size_t>(col)].Type;
  const char* payload = SkipValue(p, t);
  if (!payload) return false;
  if (dest) DecodeInto(payload, columns_[static_cast<size_t>(col)], dest, destSize);
  return true;
}

void TRowCursor::DecodeRow(int row, const std::vector<TSlot>& layout, char* recBuf) const {
  const char* const start = RowData(row);
  const char* p = start;
  // Left pending only where nothing can take the row away before the record is read again.
  const bool pend = !keepOnlyLast_;
  for (size_t i = 0; i < columns_.size(); ++i) {
    const TSlot& slot = layout[i];
    if (p && *p == kTagUtf8 && IsStringKind(columns_[i].Type)) {
      // A text kept as UTF-8, the commonest cell of a list: left pending, or read straight as
      // DecodeInto would.
      const char* const cell = p;
      const char* payload = p + 1;
      const char* bytes = payload;
      const quint32 count = GetLength(bytes);
      p = bytes + count;
      if (slot.Offset >= 0) {
        char* dest = recBuf + slot.Offset;
        if (pend && slot.Size >= 8) {
          dest[0] = kPendingText;
          const auto at = static_cast<quint32>(cell - start);
          std::memcpy(dest + 1, &at, 4);
          std::memcpy(dest + 5, &generation_, 4);
        } else {
          dest[0] = DecodeUtf8Text(payload, columns_[i], dest + 1, slot.Size) ? 1 : kCutText;
        }
      }
      continue;
    }
    TFieldType t = columns_[i].Type;
    const bool refused = p && *p == kTagRefused;
    const char* payload = p ? SkipValue(p, t) : nullptr;
    if (slot.Offset < 0) continue;
    char* dest = recBuf + slot.Offset;
    if (payload) {
      try {
        dest[0] = DecodeInto(payload, columns_[i], dest + 1, slot.Size) ? 1 : kCutText;
      } catch (const EDatabaseError&) {
        dest[0] = kRefusedCell;
      }
    } else {
      dest[0] = refused ? kRefusedCell : 0;
    }
  }
}

[[gnu::always_inline]] inline const char* TRowCursor::PendingCell(int row, int col,
                                                                 const char* slotValue) const {
  const char* p = RowData(row);
  if (!p) return nullptr;
  quint32 at, generation;
  std::memcpy(&at, slotValue, 4);
  std::memcpy(&generation, slotValue + 4, 4);
  if (generation == generation_) return p + at;
  for (int i = 0; i < col; ++i) SkipValue(p, columns_[static_cast<size_t>(i)].Type);
  return p;
}

void TRowCursor::DecodeCell(int row, int col, const TSlot& slot, char* recBuf) const {
  char* dest = recBuf + slot.Offset;
  const char* p = PendingCell(row, col, dest + 1);
  if (!p) {
    dest[0] = 0;
    std::memset(dest + 1, 0, static_cast<size_t>(slot.Size));
    return;
  }
  const TCursorColumn& column = columns_[static_cast<size_t>(col)];
  const bool refused = *p == kTagRefused;
  const char* payload = SkipValue(p, column.Type);
  if (!payload) {
    dest[0] = refused ? kRefusedCell : 0;
    return;
  }
  try {
    dest[0] = DecodeInto(payload, column, dest + 1, slot.Size) ? 1 : kCutText;
  } catch (const EDatabaseError&) {
    dest[0] = kRefusedCell;
  }
}

bool TRowCursor::PendingUtf8(int row, int col, const TSlot& slot, const char* recBuf,
                             qsizetype most, QByteArrayView& bytes) const {
  const char* p = PendingCell(row, col, recBuf + slot.Offset + 1);
  if (!p || *p != kTagUtf8) return false;
  const char* text = p + 1;
  const quint32 size = GetLength(text);
  const auto* u = reinterpret_cast<const unsigned char*>(text);
  const qsizetype units = PlainUtf8Units(u, u + size);
  // Whole in the record (its room, the column's characters) and in what the field reads.
  const int columnSize = columns_[static_cast<size_t>(col)].Size;
  if (units < 0 || units > most || units > slot.Size / 2 - 1 ||
      (columnSize > 0 && units > columnSize))
    return false;
  bytes = QByteArrayView(text, static_cast<qsizetype>(size));
  return true;
}

QByteArray TRowCursor::ReadBlob(int row, int col) const {
  const char* p = RowData(row);
  if (!p) return {};
  for (int i = 0; i < col; ++i) SkipValue(p, columns_[static_cast<size_t>(i)].Type);
  TFieldType t = columns_[static_cast<size_t>(col)].Type;
  const char* payload = SkipValue(p, t);
  if (!payload) return {};
  if (IsStringKind(t)) return StringPayload(payload).toUtf8();
  const quint32 size = GetLength(payload);
  return QByteArray(payload, static_cast<qsizetype>(size));
}

Variant TRowCursor::ReadVariant(int row, int col) const {
  const char* p = RowData(row);
  if (!p) return Variant::Null();
  for (int i = 0; i < col; ++i) SkipValue(p, columns_[static_cast<size_t>(i)].Type);
  if (*p == kTagRefused) throw EDatabaseError(Refusal(row, col));
  TFieldType t = columns_[static_cast<size_t>(col)].Type;
  const char* payload = SkipValue(p, t);
  if (!payload) return Variant::Null();
  const char* q = payload;
  if (IsIntKind(t)) {
    qint64 v = Get<qint64>(q);
    if (t == ftBoolean) return Variant(v != 0);
    return Variant(static_cast<long long>(v));
  }
  if (t == ftFloat || t == ftCurrency) return Variant(Get<double>(q));
  if (t == ftBCD) return Variant(Currency::FromScaled(Get<qint64>(q)));
  if (t == ftFMTBcd) return Variant(GetBcd(q));
  if (t == ftDate) return Variant::FromDate(TDateTimeRec::NativeToDate(Get<qint32>(q)));
  if (t == ftTime) return Variant::FromDate(TDateTimeRec::NativeToTime(Get<qint32>(q)));
  if (t == ftDateTime || t == ftTimeStamp)
    return Variant::FromDate(TDateTimeRec::NativeToDateTime(Get<double>(q)));
  if (IsStringKind(t)) return Variant(StringPayload(payload));
  const quint32 bytes = GetLength(q);
  QByteArray data(q, static_cast<qsizetype>(bytes));
  if (t == ftMemo || t == ftFmtMemo || t == ftOraClob) return Variant(QString::fromUtf8(data));
  return Variant(QString::fromLatin1(data));
}

bool TRowCursor::ReadText(int row, int col, QString& text) const {
  const char* p = RowData(row);
  if (!p) return false;
  for (int i = 0; i < col; ++i) SkipValue(p, columns_[static_cast<size_t>(i)].Type);
  const TFieldType t = columns_[static_cast<size_t>(col)].Type;
  const char* payload = SkipValue(p, t);
  if (!payload || !IsStringKind(t)) return false;
  text = StringPayload(payload);
  return true;
}

void TRowCursor::ReplaceRow(int row, const std::vector<char>& encoded) {
  ++generation_;
  bool keep = keepOnlyLast_;
  keepOnlyLast_ = false;
  AddRow(encoded);
  keepOnlyLast_ = keep;
  rows_[static_cast<size_t>(row)] = rows_.back();
  rows_.pop_back();
}

int TRowCursor::AppendRow(const std::vector<char>& encoded) {
  bool keep = keepOnlyLast_;
  keepOnlyLast_ = false;
  int index = AddRow(encoded);
  keepOnlyLast_ = keep;
  return index;
}

}  // namespace quarnel
