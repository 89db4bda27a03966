#pragma once
// TjqRecordBuffer: a record of a report stream gathered in memory and written in one piece,
// byte for byte what the writers of stream_utils.h give one after another. A prepared page
// takes a record per object per row, and one write beats a dozen small ones.
#include <QString>
#include <QVarLengthArray>
#include <QtGlobal>

namespace quarnel {

class TStream;
class TStrings;

class TjqRecordBuffer final {
 public:
  // Text is encoded for stream (UTF-8 or code page 1251), which receives the record.
  explicit TjqRecordBuffer(TStream& stream) : stream_(stream) {}
  TjqRecordBuffer(const TjqRecordBuffer&) = delete;
  TjqRecordBuffer& operator=(const TjqRecordBuffer&) = delete;

  TjqRecordBuffer& Byte(quint8 value) { return Put(value, 1); }
  TjqRecordBuffer& Word(quint16 value) { return Put(value, 2); }
  TjqRecordBuffer& Integer(qint32 value) { return Put(quint32(value), 4); }
  TjqRecordBuffer& Bool16(bool value) { return Word(value ? 0xFFFF : 0); }
  // As jqWriteString and jqWriteMemo. A text or list they refuse is refused the same way, after
  // what came before it has been written, as writing piece by piece would leave the stream.
  TjqRecordBuffer& String(const QString& text);
  TjqRecordBuffer& Memo(const TStrings& lines);
  // Writes what was gathered and starts over.
  void Flush();

 private:
  // Runs append, which adds a piece to bytes_; when it raises, what was gathered before is
  // written and the error goes on.
  template <typename Append>
  TjqRecordBuffer& Gather(Append append);
  TjqRecordBuffer& Put(quint32 value, int size) {
    for (int i = 0; i < size; ++i) bytes_.append(char((value >> (8 * i)) & 0xFF));
    return *this;
  }
  TStream& stream_;
  QVarLengthArray<char, 512> bytes_;
};

}  // namespace quarnel
