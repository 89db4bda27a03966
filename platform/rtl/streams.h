#pragma once
// Byte streams with the classic runtime's protocol: Read/Write move as much as they can and
// return the count, ReadBuffer/WriteBuffer insist on the full count and raise EReadError
// "Stream read error" / EWriteError "Stream write error". Binary values are little-endian.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstring>
#include <memory>

#include "platform/rtl/object.h"

class QFile;

namespace quarnel {

enum TSeekOrigin { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

class TStream : public TObject {
  QUARNEL_OBJECT(TStream, TObject)

 public:
  // Transfer up to count bytes; return how many moved (0 at the end, never past it).
  virtual qint64 Read(void* buffer, qint64 count) = 0;
  virtual qint64 Write(const void* buffer, qint64 count) = 0;
  // Returns the new absolute position.
  virtual qint64 Seek(qint64 offset, TSeekOrigin origin) = 0;

  qint64 Position() { return Seek(0, soFromCurrent); }
  void SetPosition(qint64 position) { Seek(position, soFromBeginning); }
  virtual qint64 Size();
  // The position is kept unless it lies past the new end, then it moves to the end.
  virtual void SetSize(qint64 size);

  void ReadBuffer(void* buffer, qint64 count);
  void WriteBuffer(const void* buffer, qint64 count);
  // Copies count bytes from source's position; count 0 copies all of source from its start.
  // Returns the bytes copied; a short source raises EReadError.
  qint64 CopyFrom(TStream& source, qint64 count);

  // Reads exactly count bytes (EReadError when fewer remain; nothing is consumed then).
  QByteArray ReadBytes(qint64 count);
  void WriteBytes(const QByteArray& bytes);

  // Little-endian fixed-width values. Readers raise EReadError on a short stream.
  quint8 ReadUInt8();
  qint8 ReadInt8();
  quint16 ReadUInt16();
  qint16 ReadInt16();
  quint32 ReadUInt32();
  qint32 ReadInt32();
  quint64 ReadUInt64();
  qint64 ReadInt64();
  double ReadDouble();
  // A 16-bit boolean: any non-zero value is true.
  bool ReadBool16();

  void WriteUInt8(quint8 value);
  void WriteInt8(qint8 value);
  void WriteUInt16(quint16 value);
  void WriteInt16(qint16 value);
  void WriteUInt32(quint32 value);
  void WriteInt32(qint32 value);
  void WriteUInt64(quint64 value);
  void WriteInt64(qint64 value);
  void WriteDouble(double value);
  // Written as -1 (true) or 0 (false).
  void WriteBool16(bool value);

  // Text of the report streams goes as UTF-8 on streams that stay in memory (the build's copy of
  // a report, prepared pages, clipboard and undo records), else in code page 1251.
  bool Utf8Strings() const { return utf8Strings_; }
  void SetUtf8Strings(bool on) { utf8Strings_ = on; }
  // Texts written in 1251 that lost characters the code page lacks; a save reports them.
  int ReplacedTexts() const { return replacedTexts_; }
  void NoteReplacedText() { ++replacedTexts_; }

 private:
  bool utf8Strings_ = false;
  int replacedTexts_ = 0;
};

// A stream over a growable block of memory. Seeking past the end is allowed; a later write
// fills the gap with zero bytes.
class TMemoryPool;

class TMemoryStream : public TStream {
  QUARNEL_OBJECT(TMemoryStream, TStream)

 public:
  TMemoryStream() = default;

  qint64 Read(void* buffer, qint64 count) override;
  qint64 Write(const void* buffer, qint64 count) override;
  qint64 Seek(qint64 offset, TSeekOrigin origin) override;
  qint64 Size() override { return size_; }
  void SetSize(qint64 size) override;

  // The bytes; valid until the next write or resize.
  char* Memory() { return pool_ ? bytes_ : data_.data(); }
  const char* Memory() const { return pool_ ? bytes_ : data_.constData(); }
  // A copy of the content (Size() bytes).
  QByteArray Bytes() const { return QByteArray(Memory(), qsizetype(size_)); }
  // Writes count bytes at the end, wherever the position was, and leaves the position there:
  // Seek(0, soFromEnd) and WriteBuffer in one step, without their calls where the room holds
  // them (many small records in a row).
  void Append(const char* buffer, qint64 count) {
    if (count > 0 && size_ + count <= Capacity()) {
      std::memcpy(bytes_ + size_, buffer, static_cast<size_t>(count));
      position_ = size_ += count;
      return;
    }
    position_ = size_;
    WriteBuffer(buffer, count);
  }
  void Clear();
  // Room for at least capacity bytes, so that writing up to there does not re-allocate. The
  // room grows by doubling when writes go past it.
  void SetCapacity(qint64 capacity);
  qint64 Capacity() const { return pool_ ? capacity_ : data_.size(); }
  // The room comes from pool, shared with other streams and kept while any of them lives,
  // rather than from the heap: for many streams that are filled once and then kept. Set
  // before the first write.
  void SetPool(std::shared_ptr<TMemoryPool> pool);
  // A stream that is full gives the room past its content back to its pool, when its room was
  // the pool's last cut; writing later grows it again.
  void FitRoom();

  // Replaces the content by all of source (read from its start). On a short source the
  // content is unchanged and EReadError is raised.
  void LoadFromStream(TStream& source);
  void LoadFromFile(const QString& fileName);
  void SaveToStream(TStream& target);
  void SaveToFile(const QString& fileName);

 private:
  void Grow(qint64 capacity);

  QByteArray data_;        // capacity; the first size_ bytes are the content, the rest unspecified
  char* bytes_ = nullptr;  // data_'s own (detached) bytes, or the room taken from pool_
  std::shared_ptr<TMemoryPool> pool_;
  qint64 capacity_ = 0;  // of the room taken from pool_
  qint64 size_ = 0;
  qint64 position_ = 0;
};

// A memory stream that starts with given bytes at position 0.
class TBytesStream final : public TMemoryStream {
  QUARNEL_OBJECT(TBytesStream, TMemoryStream)

 public:
  TBytesStream() = default;
  explicit TBytesStream(const QByteArray& bytes);
};

// Open modes. The share flags are accepted and ignored: files are not locked here.
enum : quint16 {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareCompat = 0x0000,
  fmShareExclusive = 0x0010,
  fmShareDenyWrite = 0x0020,
  fmShareDenyRead = 0x0030,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFFFF,
};

// A stream over a file. fmCreate creates or truncates the file for reading and writing; it
// raises EFCreateError "Cannot create file "name". reason"; the open modes raise EFOpenError
// "Cannot open file "name". reason".
class TFileStream final : public TStream {
  QUARNEL_OBJECT(TFileStream, TStream)

 public:
  TFileStream(const QString& fileName, quint16 mode);
  ~TFileStream() override;

  qint64 Read(void* buffer, qint64 count) override;
  qint64 Write(const void* buffer, qint64 count) override;
  qint64 Seek(qint64 offset, TSeekOrigin origin) override;
  qint64 Size() override;
  void SetSize(qint64 size) override;

  const QString& FileName() const { return fileName_; }
  // Hands what is buffered to the system; raises EWriteError when it cannot be written.
  void Flush();

 private:
  QString fileName_;
  std::unique_ptr<QFile> file_;
};

}  // namespace quarnel
