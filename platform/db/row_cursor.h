#pragma once
// The row cache under the cursor-based data sets: a client library's result rows, encoded once
// into a compact arena, so a data set can move back and forth, keep bookmarks and count rows
// whatever engine produced them. An engine's cursor says how to run its statement and how to
// encode its current row (through TRowEncoder); reading the rows back is shared.
//
// Encoded row: per column a tag byte (0 null, 1 value, 2 UTF-8 text, 3 a refused cell), then
// the payload by the column's type: integers and booleans as qint64, floats as double, BCD as
// qint64 scaled by 10000, FMTBcd as the digits a TBcd holds (count, sign and decimals, nibbles),
// dates and times in the native record forms, strings as UTF-16 units with a quint32 count (tag
// 1) or as the UTF-8 bytes the library gave with a quint32 byte count (tag 2, decoded when read:
// one copy on the way in, and about half the room for mostly-Latin text), memos, blobs and bytes
// as a quint32 byte count and the bytes. A refused cell (a value its column's type cannot hold)
// keeps the refusal's text as UTF-8 with a quint32 byte count: it is refused when read, and the
// rest of its row and of the result reads.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <vector>

#include "platform/db/db_types.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/large_blocks.h"
#include "platform/rtl/variant.h"

namespace quarnel {

// Column types whose values an encoded row keeps as text, and as qint64.
inline bool IsStringKind(TFieldType t) {
  return t == ftString || t == ftFixedChar || t == ftWideString || t == ftGuid;
}
inline bool IsIntKind(TFieldType t) {
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint ||
         t == ftBoolean;
}

struct TCursorColumn {
  QString Name;
  QString Table;  // the table the column comes from, where the library says; names it in refusals
  QString DeclType;
  TFieldType Type = ftUnknown;
  int Size = 0;       // characters for strings, decimals for BCD, bytes for bytes
  int Precision = 0;  // digits for BCD
  bool Required = false;
};

// Appends encoded values to a row being built.
struct TRowEncoder {
  static void Null(std::vector<char>& out) { out.push_back(0); }
  static void Int(std::vector<char>& out, qint64 value);
  static void Float(std::vector<char>& out, double value);
  // A BCD value scaled by 10000.
  static void Scaled(std::vector<char>& out, qint64 value);
  // An exact decimal (FMTBcd).
  static void Bcd(std::vector<char>& out, const TBcd& value);
  // Native forms: days (ftDate), milliseconds (ftTime), milliseconds as double (date-times).
  static void Native32(std::vector<char>& out, qint32 value);
  static void Native64(std::vector<char>& out, double value);
  // UTF-8 text for a string column, kept as it is and decoded when read, exactly as the
  // library's UTF-8 decoder reads it. A null text counts as empty.
  static void Utf8String(std::vector<char>& out, const char* text, int bytes);
  // UTF-16 text for a string column, as it is kept.
  static void Utf16String(std::vector<char>& out, const char16_t* text, qsizetype units);
  // The bytes of a memo (UTF-8), blob or bytes column.
  static void Bytes(std::vector<char>& out, const void* data, qint64 bytes);
  // A cell its column's type cannot hold, with the refusal's text.
  static void Refused(std::vector<char>& out, const QString& message);
  // Encodes one cell through `encode`; a value it refuses (EDatabaseError) becomes a refused
  // cell, whatever the encoder had appended of it.
  template <class Encode>
  static void Cell(std::vector<char>& out, const Encode& encode);
};

class TRowCursor {
 public:
  TRowCursor() = default;
  virtual ~TRowCursor();
  TRowCursor(const TRowCursor&) = delete;
  TRowCursor& operator=(const TRowCursor&) = delete;

  // Starts (or restarts) the statement, emptying the cache.
  virtual void Execute() = 0;
  // Whether the connection declares its text UTF-8 (see TDataSet::BlobTextIsUtf8).
  virtual bool TextIsUtf8() const { return false; }
  const std::vector<TCursorColumn>& Columns() const { return columns_; }
  // Overrides the type of a column (persistent fields, catalogue information).
  TCursorColumn& Column(int index) { return columns_[static_cast<size_t>(index)]; }

  // Reads one more row into the cache; false at the end.
  bool FetchNext();
  void FetchAll();
  bool AllFetched() const { return done_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // With keepOne, the cache holds only the newest row (for one-way walks over huge results).
  void SetKeepOnlyLast(bool value) { keepOnlyLast_ = value; }
  // Index of the first row still held (0 unless rows were dropped).
  int FirstHeldRow() const { return firstHeld_; }

  bool IsNull(int row, int col) const;
  // Writes the value in the native buffer form for the column's type into dest (DataSize
  // bytes for the type). Returns false for null.
  bool ReadNative(int row, int col, char* dest, int destSize) const;
  QByteArray ReadBlob(int row, int col) const;
  // Where DecodeRow writes a column in a record buffer: a "has a value" byte at Offset (0 null,
  // 1 a value, kCutText a text cut to the column's size, whole in the cache, kRefusedCell a
  // value the column's type cannot hold: see Refusal), then the value (Size bytes). Offset -1
  // skips the column.
  // kPendingText is a text the cache keeps as UTF-8, left undecoded until something reads it (a
  // list shows most of its texts once, straight from their bytes): the value holds where the
  // cell stands in its row and the cache's generation. DecodeCell puts in what DecodeRow would
  // have, PendingUtf8 gives the bytes where they are exactly the text. Texts are left pending
  // only while the cache holds every row it read, and in slots of 8 bytes or more.
  static constexpr char kCutText = 2;
  static constexpr char kRefusedCell = 3;
  static constexpr char kPendingText = 4;
  struct TSlot {
    int Offset = -1;
    int Size = 0;
  };
  void DecodeRow(int row, const std::vector<TSlot>& layout, char* recBuf) const;
  // Decodes a pending cell of a record buffer (its "has a value" byte at slot.Offset) as
  // DecodeRow would have; a row no longer held reads as null.
  void DecodeCell(int row, int col, const TSlot& slot, char* recBuf) const;
  // The UTF-8 bytes of a pending cell (in the cache: valid until it changes) where the record
  // would hold them whole and they are exactly their text as every reader decodes it, in at
  // most `most` units: printable characters of one to three bytes, no control character (a
  // zero, a tab, a line break), no byte-order mark or other character the decoders treat
  // apart, nothing malformed. False otherwise: the cell is then read as DecodeCell writes it.
  bool PendingUtf8(int row, int col, const TSlot& slot, const char* recBuf, qsizetype most,
                   QByteArrayView& bytes) const;
  Variant ReadVariant(int row, int col) const;
  // The whole text of a string column; false for null or a row no longer held.
  bool ReadText(int row, int col, QString& text) const;
  // Why a cell cannot be read (a value its column's type cannot hold); empty when it can.
  QString Refusal(int row, int col) const;
  // Replaces a cached row, or appends one (returning its index), from an encoded row.
  void ReplaceRow(int row, const std::vector<char>& encoded);
  int AppendRow(const std::vector<char>& encoded);

 protected:
  // Encodes the engine's next row into out; false at the end of the rows.
  virtual bool ReadRow(std::vector<char>& out) = 0;
  // Empties the cache for a new execution; done tells whether there are no rows to read.
  void ResetRows(bool done);
  void SetDone() { done_ = true; }

  std::vector<TCursorColumn> columns_;

 private:
  const char* RowData(int row) const;
  int AddRow(const std::vector<char>& encoded);
  // The tag byte of a pending cell whose record value is slotValue, or nullptr for a row no
  // longer held.
  const char* PendingCell(int row, int col, const char* slotValue) const;

  bool done_ = true;
  bool keepOnlyLast_ = false;
  // Changes whenever held rows may change their bytes (a new execution, a row replaced): a
  // pending cell's noted place is trusted only while it is unchanged.
  quint32 generation_ = 0;
  int firstHeld_ = 0;
  struct Chunk {
    TLargeBlock block;
    size_t used = 0;
  };
  std::vector<Chunk> chunks_;
  // Grows with the rows like the chunks, so it takes its room the same way.
  std::vector<const char*, TLargeRoomAllocator<const char*>> rows_;
  std::vector<char> scratch_;
};

template <class Encode>
void TRowEncoder::Cell(std::vector<char>& out, const Encode& encode) {
  const size_t mark = out.size();
  try {
    encode();
  } catch (const EDatabaseError& e) {
    out.resize(mark);
    Refused(out, e.Message());
  }
}

}  // namespace quarnel
