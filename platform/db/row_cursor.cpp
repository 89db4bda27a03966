#include "platform/db/row_cursor.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>

#include "platform/rtl/datetime.h"

namespace quarnel {

namespace {

// The first chunk suits the many small results; a result that outgrows it continues in
// chunks that may be backed by huge pages.
constexpr size_t kFirstChunkSize = 256 << 10;

bool IsStringKind(TFieldType t) {
  return t == ftString || t == ftFixedChar || t == ftWideString || t == ftGuid;
}
bool IsIntKind(TFieldType t) {
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint ||
         t == ftBoolean;
}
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
  Put(out, static_cast<quint32>(units));
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(units) * 2);
  if (units > 0) std::memcpy(out.data() + at, text, static_cast<size_t>(units) * 2);
}

void TRowEncoder::Utf8String(std::vector<char>& out, const char* text, int bytes) {
  out.push_back(1);
  size_t lengthAt = out.size();
  Put(out, quint32(0));
  size_t dataAt = out.size();
  out.resize(dataAt + static_cast<size_t>(bytes) * 2);
  QStringDecoder decoder(QStringDecoder::Utf8);
  QChar* begin = reinterpret_cast<QChar*>(out.data() + dataAt);
  QChar* end = decoder.appendToBuffer(begin, QByteArrayView(text, bytes));
  auto units = static_cast<quint32>(end - begin);
  std::memcpy(out.data() + lengthAt, &units, 4);
  out.resize(dataAt + units * 2);
}

void TRowEncoder::Bytes(std::vector<char>& out, const void* data, qint64 bytes) {
  out.push_back(1);
  Put(out, static_cast<quint32>(bytes));
  const char* p = static_cast<const char*>(data);
  if (bytes > 0) out.insert(out.end(), p, p + bytes);
}

TRowCursor::~TRowCursor() = default;

void TRowCursor::ResetRows(bool done) {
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
// nullptr for null, and advances p past the value.
const char* SkipValue(const char*& p, TFieldType t) {
  char tag = *p++;
  if (tag == 0) return nullptr;
  const char* payload = p;
  if (IsStringKind(t)) {
    quint32 units;
    std::memcpy(&units, p, 4);
    p += 4 + units * 2;
  } else if (IsVarKind(t)) {
    quint32 bytes;
    std::memcpy(&bytes, p, 4);
    p += 4 + bytes;
  } else if (t == ftDate || t == ftTime) {
    p += 4;
  } else {
    p += 8;
  }
  return payload;
}

void DecodeInto(const char* payload, TFieldType t, char* dest, int destSize) {
  const char* p = payload;
  switch (t) {
    case ftSmallint:
    case ftWord:
    case ftBoolean: {
      qint64 v = Get<qint64>(p);
      qint16 s = t == ftBoolean ? (v != 0 ? -1 : 0) : static_cast<qint16>(v);
      std::memcpy(dest, &s, 2);
      break;
    }
    case ftInteger:
    case ftAutoInc: {
      auto v = static_cast<qint32>(Get<qint64>(p));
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
    case ftFMTBcd:
    case ftDateTime:
    case ftTimeStamp:
      std::memcpy(dest, p, 8);
      break;
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid: {
      quint32 units = Get<quint32>(p);
      quint32 room = static_cast<quint32>(destSize / 2) - 1;
      quint32 n = std::min(units, room);
      // Do not cut a surrogate pair.
      if (n < units && n > 0) {
        char16_t last;
        std::memcpy(&last, p + (n - 1) * 2, 2);
        if (last >= 0xD800 && last < 0xDC00) --n;
      }
      std::memcpy(dest, p, n * 2);
      std::memset(dest + n * 2, 0, 2);
      break;
    }
    case ftBytes: {
      quint32 bytes = Get<quint32>(p);
      std::memset(dest, 0, static_cast<size_t>(destSize));
      std::memcpy(dest, p, std::min<size_t>(bytes, static_cast<size_t>(destSize)));
      break;
    }
    case ftVarBytes: {
      quint32 bytes = Get<quint32>(p);
      auto n = static_cast<quint16>(std::min<quint32>(bytes, static_cast<quint32>(destSize - 2)));
      std::memcpy(dest, &n, 2);
      std::memcpy(dest + 2, p, n);
      break;
    }
    default:
      break;  // blobs keep nothing in the record buffer
  }
}

}  // namespace

bool TRowCursor::IsNull(int row, int col) const {
  const char* p = RowData(row);
  if (!p) return true;
  for (int i = 0; i < col; ++i) SkipValue(p, columns_[static_cast<size_t>(i)].Type);
  return *p == 0;
}

bool TRowCursor::ReadNative(int row, int col, char* dest, int destSize) const {
  const char* p = RowData(row);
  if (!p) return false;
  for (int i = 0; i < col; ++i) SkipValue(p, columns_[static_cast<size_t>(i)].Type);
  TFieldType t = columns_[static_cast<size_t>(col)].Type;
  const char* payload = SkipValue(p, t);
  if (!payload) return false;
  if (dest) DecodeInto(payload, t, dest, destSize);
  return true;
}

void TRowCursor::DecodeRow(int row, const std::vector<TSlot>& layout, char* recBuf) const {
  const char* p = RowData(row);
  for (size_t i = 0; i < columns_.size(); ++i) {
    const TSlot& slot = layout[i];
    TFieldType t = columns_[i].Type;
    const char* payload = p ? SkipValue(p, t) : nullptr;
    if (slot.Offset < 0) continue;
    char* dest = recBuf + slot.Offset;
    if (payload) {
      dest[0] = 1;
      DecodeInto(payload, t, dest + 1, slot.Size);
    } else {
      dest[0] = 0;
    }
  }
}

QByteArray TRowCursor::ReadBlob(int row, int col) const {
  const char* p = RowData(row);
  if (!p) return {};
  for (int i = 0; i < col; ++i) SkipValue(p, columns_[static_cast<size_t>(i)].Type);
  TFieldType t = columns_[static_cast<size_t>(col)].Type;
  const char* payload = SkipValue(p, t);
  if (!payload) return {};
  quint32 size;
  std::memcpy(&size, payload, 4);
  if (IsStringKind(t)) {
    QString s = QString::fromUtf16(reinterpret_cast<const char16_t*>(payload + 4), size);
    return s.toUtf8();
  }
  return QByteArray(payload + 4, static_cast<qsizetype>(size));
}

Variant TRowCursor::ReadVariant(int row, int col) const {
  const char* p = RowData(row);
  if (!p) return Variant::Null();
  for (int i = 0; i < col; ++i) SkipValue(p, columns_[static_cast<size_t>(i)].Type);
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
  if (t == ftBCD || t == ftFMTBcd) return Variant(Currency::FromScaled(Get<qint64>(q)));
  if (t == ftDate) return Variant::FromDate(TDateTimeRec::NativeToDate(Get<qint32>(q)));
  if (t == ftTime) return Variant::FromDate(TDateTimeRec::NativeToTime(Get<qint32>(q)));
  if (t == ftDateTime || t == ftTimeStamp)
    return Variant::FromDate(TDateTimeRec::NativeToDateTime(Get<double>(q)));
  if (IsStringKind(t)) {
    quint32 units = Get<quint32>(q);
    return Variant(QString::fromUtf16(reinterpret_cast<const char16_t*>(q), units));
  }
  quint32 bytes = Get<quint32>(q);
  QByteArray data(q, static_cast<qsizetype>(bytes));
  if (t == ftMemo || t == ftFmtMemo || t == ftOraClob) return Variant(QString::fromUtf8(data));
  return Variant(QString::fromLatin1(data));
}

void TRowCursor::ReplaceRow(int row, const std::vector<char>& encoded) {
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
