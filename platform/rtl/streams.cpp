#include "platform/rtl/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/rtl/document_file.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/large_blocks.h"

namespace quarnel {

namespace {

[[noreturn]] void ReadError() { throw EReadError(QStringLiteral("Stream read error")); }
[[noreturn]] void WriteError() { throw EWriteError(QStringLiteral("Stream write error")); }

template <class T>
T ReadLE(TStream& stream) {
  unsigned char bytes[sizeof(T)];
  stream.ReadBuffer(bytes, sizeof(T));
  return qFromLittleEndian<T>(bytes);
}

template <class T>
void WriteLE(TStream& stream, T value) {
  unsigned char bytes[sizeof(T)];
  qToLittleEndian<T>(value, bytes);
  stream.WriteBuffer(bytes, sizeof(T));
}

}  // namespace

// TStream

qint64 TStream::Size() {
  const qint64 position = Seek(0, soFromCurrent);
  const qint64 size = Seek(0, soFromEnd);
  Seek(position, soFromBeginning);
  return size;
}

void TStream::SetSize(qint64) {}

void TStream::ReadBuffer(void* buffer, qint64 count) {
  if (count <= 0) return;
  const qint64 start = Position();
  if (Read(buffer, count) != count) {
    // A short read consumes nothing, so a caller can report where the data ran out.
    Seek(start, soFromBeginning);
    ReadError();
  }
}

void TStream::WriteBuffer(const void* buffer, qint64 count) {
  if (count <= 0) return;
  if (Write(buffer, count) != count) WriteError();
}

qint64 TStream::CopyFrom(TStream& source, qint64 count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  if (count < 0) return 0;
  constexpr qint64 kChunk = 64 * 1024;
  QByteArray buffer(static_cast<qsizetype>(std::min(count, kChunk)), Qt::Uninitialized);
  qint64 left = count;
  while (left > 0) {
    const qint64 n = std::min(left, kChunk);
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.constData(), n);
    left -= n;
  }
  return count;
}

QByteArray TStream::ReadBytes(qint64 count) {
  if (count <= 0) return QByteArray();
  // Check first: a corrupt length field must not make us allocate gigabytes.
  const qint64 position = Position();
  if (count > Size() - position) ReadError();
  QByteArray bytes(static_cast<qsizetype>(count), Qt::Uninitialized);
  ReadBuffer(bytes.data(), count);
  return bytes;
}

void TStream::WriteBytes(const QByteArray& bytes) { WriteBuffer(bytes.constData(), bytes.size()); }

quint8 TStream::ReadUInt8() { return ReadLE<quint8>(*this); }
qint8 TStream::ReadInt8() { return ReadLE<qint8>(*this); }
quint16 TStream::ReadUInt16() { return ReadLE<quint16>(*this); }
qint16 TStream::ReadInt16() { return ReadLE<qint16>(*this); }
quint32 TStream::ReadUInt32() { return ReadLE<quint32>(*this); }
qint32 TStream::ReadInt32() { return ReadLE<qint32>(*this); }
quint64 TStream::ReadUInt64() { return ReadLE<quint64>(*this); }
qint64 TStream::ReadInt64() { return ReadLE<qint64>(*this); }

double TStream::ReadDouble() {
  const quint64 bits = ReadUInt64();
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

bool TStream::ReadBool16() { return ReadUInt16() != 0; }

void TStream::WriteUInt8(quint8 value) { WriteLE(*this, value); }
void TStream::WriteInt8(qint8 value) { WriteLE(*this, value); }
void TStream::WriteUInt16(quint16 value) { WriteLE(*this, value); }
void TStream::WriteInt16(qint16 value) { WriteLE(*this, value); }
void TStream::WriteUInt32(quint32 value) { WriteLE(*this, value); }
void TStream::WriteInt32(qint32 value) { WriteLE(*this, value); }
void TStream::WriteUInt64(quint64 value) { WriteLE(*this, value); }
void TStream::WriteInt64(qint64 value) { WriteLE(*this, value); }

void TStream::WriteDouble(double value) {
  quint64 bits;
  std::memcpy(&bits, &value, sizeof bits);
  WriteUInt64(bits);
}

void TStream::WriteBool16(bool value) { WriteInt16(value ? -1 : 0); }

// TMemoryStream

qint64 TMemoryStream::Read(void* buffer, qint64 count) {
  if (position_ < 0 || count <= 0 || position_ >= size_) return 0;
  const qint64 n = std::min(count, size_ - position_);
  std::memcpy(buffer, bytes_ + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

qint64 TMemoryStream::Write(const void* buffer, qint64 count) {
  if (position_ < 0 || count <= 0) return 0;
  const qint64 end = position_ + count;
  if (end > Capacity()) Grow(std::max(end, Capacity() * 2));
  // A write past the end fills the gap with zeros.
  if (position_ > size_) std::memset(bytes_ + size_, 0, static_cast<size_t>(position_ - size_));
  std::memcpy(bytes_ + position_, buffer, static_cast<size_t>(count));
  if (end > size_) size_ = end;
  position_ = end;
  return count;
}

qint64 TMemoryStream::Seek(qint64 offset, TSeekOrigin origin) {
  switch (origin) {
    case soFromBeginning:
      position_ = offset;
      break;
    case soFromCurrent:
      position_ += offset;
      break;
    case soFromEnd:
      position_ = size_ + offset;
      break;
  }
  return position_;
}

void TMemoryStream::SetSize(qint64 size) {
  if (size < 0) size = 0;
  if (size > Capacity()) Grow(std::max(size, Capacity() * 2));
  // Bytes past the end read as zero when the stream grows again.
  if (size > size_) std::memset(bytes_ + size_, 0, static_cast<size_t>(size - size_));
  size_ = size;
  if (position_ > size_) position_ = size_;
}

void TMemoryStream::SetCapacity(qint64 capacity) {
  if (capacity > Capacity()) Grow(capacity);
}

void TMemoryStream::SetPool(std::shared_ptr<TMemoryPool> pool) {
  Q_ASSERT(size_ == 0);
  Clear();
  pool_ = std::move(pool);
}

void TMemoryStream::FitRoom() {
  if (pool_ && bytes_ && pool_->Shrink(bytes_, static_cast<size_t>(size_))) capacity_ = size_;
}

void TMemoryStream::Grow(qint64 capacity) {
  // The room past the content is left as it comes: writes and SetSize zero what they expose,
  // so room that is never used is never touched.
  if (pool_) {
    // The room cut last grows where it is: nothing is copied and nothing left behind.
    if (pool_->Extend(bytes_, static_cast<size_t>(capacity))) {
      capacity_ = capacity;
      return;
    }
    char* room = pool_->Take(static_cast<size_t>(capacity));
    if (size_ > 0) std::memcpy(room, bytes_, static_cast<size_t>(size_));
    bytes_ = room;
    capacity_ = capacity;
    return;
  }
  data_.resize(static_cast<qsizetype>(capacity));
  bytes_ = data_.data();
}

void TMemoryStream::Clear() {
  data_.clear();
  bytes_ = nullptr;
  capacity_ = 0;
  size_ = 0;
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  const QByteArray bytes = source.ReadBytes(source.Size());
  if (pool_) {
    size_ = 0;
    if (bytes.size() > capacity_) Grow(bytes.size());
    if (!bytes.isEmpty()) std::memcpy(bytes_, bytes.constData(), size_t(bytes.size()));
    size_ = bytes.size();
    if (position_ > size_) position_ = size_;
    return;
  }
  data_ = bytes;
  bytes_ = data_.data();  // detaches from bytes
  size_ = bytes.size();
  if (position_ > size_) position_ = size_;
}

void TMemoryStream::LoadFromFile(const QString& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& target) { target.WriteBuffer(Memory(), size_); }

void TMemoryStream::SaveToFile(const QString& fileName) {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

TBytesStream::TBytesStream(const QByteArray& bytes) {
  WriteBytes(bytes);
  SetPosition(0);
}

// TFileStream

TFileStream::TFileStream(const QString& fileName, quint16 mode)
    : fileName_(fileName), file_(std::make_unique<QFile>(fileName)) {
  if (mode == fmCreate) {
    if (!file_->open(QIODevice::ReadWrite | QIODevice::Truncate)) {
      throw EFCreateError(
          QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file_->errorString()));
    }
    return;
  }
  bool opened = false;
  QString reason;
  switch (mode & 0x000F) {
    case fmOpenWrite: {
      // QFile truncates a file opened write-only by name; the classic mode keeps the content.
      const int fd = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) {
        reason = qt_error_string(errno);
      } else {
        opened = file_->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
        if (!opened) ::close(fd);
      }
      break;
    }
    case fmOpenReadWrite:
      opened = file_->open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
      break;
    default:
      opened = file_->open(QIODevice::ReadOnly);
      break;
  }
  if (!opened) {
    if (reason.isEmpty()) reason = file_->errorString();
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason));
  }
}

TFileStream::~TFileStream() = default;

void TFileStream::Flush() {
  if (!file_->flush()) {
    throw EWriteError(
        QStringLiteral("Cannot write \"%1\": %2").arg(fileName_, file_->errorString()));
  }
}

qint64 TFileStream::Read(void* buffer, qint64 count) {
  if (count <= 0) return 0;
  const qint64 n = file_->read(static_cast<char*>(buffer), count);
  return n < 0 ? 0 : n;
}

qint64 TFileStream::Write(const void* buffer, qint64 count) {
  if (count <= 0) return 0;
  const qint64 n = file_->write(static_cast<const char*>(buffer), count);
  return n < 0 ? 0 : n;
}

qint64 TFileStream::Seek(qint64 offset, TSeekOrigin origin) {
  // Asking the position is no move: a real seek would drop the read buffer and ask the system,
  // and every read of a field asks where it starts.
  if (origin == soFromCurrent && offset == 0) return file_->pos();
  qint64 target = offset;
  if (origin == soFromCurrent) target += file_->pos();
  if (origin == soFromEnd) target += file_->size();
  // A position before the start is refused; the position stays.
  if (target < 0 || !file_->seek(target)) return -1;
  return file_->pos();
}

qint64 TFileStream::Size() { return file_->size(); }

void TFileStream::SetSize(qint64 size) {
  const qint64 position = file_->pos();
  if (!file_->resize(std::max<qint64>(size, 0))) WriteError();
  file_->seek(std::min(position, file_->size()));
}

// Document files

namespace {

[[noreturn]] void RefuseDocument(const QString& fileName, const QString& reason) {
  throw EFOpenError(jqDocumentFileRefusal(fileName, reason));
}

[[noreturn]] void RefuseTooLarge(const QString& fileName, qint64 size, qint64 maxSize) {
  RefuseDocument(fileName, QStringLiteral("файл слишком велик (%1 байт, допустимо не более %2)")
                               .arg(size)
                               .arg(maxSize));
}

// The system's refusal in the user's words; the error number for the rare ones.
QString SystemReason(int error) {
  if (error == ENOENT || error == ENOTDIR) return QStringLiteral("файл не найден");
  if (error == EACCES || error == EPERM) return QStringLiteral("нет прав на чтение файла");
  return QStringLiteral("файл недоступен (ошибка системы %1)").arg(error);
}

}  // namespace

QString jqDocumentFileRefusal(const QString& fileName, const QString& reason) {
  return QStringLiteral("Файл \"%1\": %2.").arg(fileName, reason);
}

void jqCheckDocumentFile(const QString& fileName, qint64 maxSize, bool allowEmpty) {
  // stat follows links: a link to /dev/zero is a device, a link to a pipe a pipe.
  struct stat info {};
  if (::stat(QFile::encodeName(fileName).constData(), &info) != 0)
    RefuseDocument(fileName, SystemReason(errno));
  if (S_ISDIR(info.st_mode)) RefuseDocument(fileName, QStringLiteral("это папка, а не файл"));
  if (!S_ISREG(info.st_mode))
    RefuseDocument(fileName, QStringLiteral("это не обычный файл (канал, устройство или сокет), "
                                            "он не открывается"));
  if (info.st_size == 0 && !allowEmpty) RefuseDocument(fileName, QStringLiteral("файл пуст"));
  if (maxSize != kAnyDocumentSize && info.st_size > maxSize)
    RefuseTooLarge(fileName, info.st_size, maxSize);
}

namespace {

// A read-only stream over an open file descriptor with one block of read-ahead. The size is the
// file's size when it was opened; a file cut short meanwhile reads short, which the readers
// report as damage.
class TDocumentStream final : public TStream {
 public:
  TDocumentStream(int fd, qint64 size) : fd_(fd), size_(size) {}
  ~TDocumentStream() override { ::close(fd_); }
  TDocumentStream(const TDocumentStream&) = delete;
  TDocumentStream& operator=(const TDocumentStream&) = delete;

  qint64 Read(void* buffer, qint64 count) override {
    count = std::min(count, size_ - position_);
    if (count <= 0) return 0;
    char* out = static_cast<char*>(buffer);
    qint64 done = 0;
    while (done < count) {
      if (position_ < blockAt_ || position_ >= blockAt_ + blockSize_) {
        // A long read bypasses the block: a picture of megabytes is not copied twice.
        if (count - done >= kBlock) {
          const qint64 n = ReadAt(out + done, count - done, position_);
          if (n <= 0) break;
          done += n;
          position_ += n;
          continue;
        }
        if (!Fill()) break;
      }
      const qint64 from = position_ - blockAt_;
      const qint64 n = std::min(count - done, blockSize_ - from);
      std::memcpy(out + done, block_.constData() + from, static_cast<size_t>(n));
      done += n;
      position_ += n;
    }
    return done;
  }
  qint64 Write(const void*, qint64) override { return 0; }
  qint64 Seek(qint64 offset, TSeekOrigin origin) override {
    qint64 target = offset;
    if (origin == soFromCurrent) target += position_;
    if (origin == soFromEnd) target += size_;
    if (target < 0) return -1;
    position_ = target;
    return position_;
  }
  qint64 Size() override { return size_; }
  void SetSize(qint64) override { WriteError(); }

 private:
  static constexpr qint64 kBlock = 64 * 1024;

  qint64 ReadAt(char* out, qint64 count, qint64 at) {
    for (;;) {
      const ssize_t n = ::pread(fd_, out, static_cast<size_t>(count), static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ReadError();
      return n;
    }
  }
  bool Fill() {
    block_.resize(kBlock);
    blockAt_ = position_;
    blockSize_ = ReadAt(block_.data(), kBlock, position_);
    return blockSize_ > 0;
  }

  int fd_;
  qint64 size_;
  qint64 position_ = 0;
  QByteArray block_;
  qint64 blockAt_ = 0;
  qint64 blockSize_ = 0;
};

}  // namespace

std::unique_ptr<TStream> jqReadDocumentFile(const QString& fileName, qint64 maxSize) {
  jqCheckDocumentFile(fileName, maxSize);
  // Without blocking: should a pipe have taken the file's place since the check, the open
  // does not wait for a writer; it is then refused as no regular file.
  const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) RefuseDocument(fileName, SystemReason(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    RefuseDocument(fileName, QStringLiteral("это не обычный файл (канал, устройство или сокет), "
                                            "он не открывается"));
  }
  if (info.st_size == 0) {
    ::close(fd);
    RefuseDocument(fileName, QStringLiteral("файл пуст"));
  }
  if (maxSize != kAnyDocumentSize && info.st_size > maxSize) {
    ::close(fd);
    RefuseTooLarge(fileName, info.st_size, maxSize);
  }
  return std::make_unique<TDocumentStream>(fd, static_cast<qint64>(info.st_size));
}

}  // namespace quarnel
