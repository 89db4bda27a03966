#pragma once
// Byte streams over long and LOB values, for fields of a data set and for parameter elements.
// TOCILongStream copies a LONG, LONG RAW or string value into memory and writes it back when it
// is freed; TOCILOBStream reads a LOB on the server through its locator; TOCIILOBStream also
// writes and resizes internal LOBs; TOCIFILEStream serves external files read-only.
#include <memory>

#include "platform/db/db_types.h"
#include "platform/rtl/streams.h"

namespace quarnel {
class TField;
}

namespace quarnel::oci {

class TOCIDataSet;
class TOciParam;
class TOCILobLocator;

class TOCILongStream final : public TMemoryStream {
  QUARNEL_OBJECT(TOCILongStream, TMemoryStream)

 public:
  TOCILongStream(TField* field, TBlobStreamMode mode);
  TOCILongStream(TOciParam* param, TBlobStreamMode mode, int index);
  // Writes a changed value back into the record or the parameter; failures are shown.
  ~TOCILongStream() override;

  qint64 Write(const void* buffer, qint64 count) override;
  void SetSize(qint64 size) override;
  bool Modified() const { return modified_; }

 private:
  void CheckWritable() const;

  TField* field_ = nullptr;
  TBlobStreamMode mode_;
  TOCIDataSet* dataSet_ = nullptr;
  char* recordBuffer_ = nullptr;
  bool modified_ = false;
  bool ready_ = false;
  TOciParam* param_ = nullptr;
  int index_ = 0;
};

class TOCILOBStream : public TStream {
  QUARNEL_OBJECT(TOCILOBStream, TStream)

 public:
  ~TOCILOBStream() override;

  qint64 Read(void* buffer, qint64 count) override;
  qint64 Write(const void* buffer, qint64 count) override;
  qint64 Seek(qint64 offset, TSeekOrigin origin) override;
  void SetSize(qint64 size) override;
  virtual void Truncate();

  // Makes this LOB refer to the source's LOB (another LOB stream) or copies the source's bytes.
  void AssignStream(TObject* source);
  bool IsNullLob() const;
  bool Modified() const { return modified_; }
  TOCILobLocator* Locator() const { return locator_.get(); }
  TBlobStreamMode Mode() const { return mode_; }

 protected:
  enum class Kind { Internal, External };
  TOCILOBStream(TField* field, Kind kind, TBlobStreamMode mode);
  TOCILOBStream(TOciParam* param, Kind kind, TBlobStreamMode mode, int index);
  void OpenOnDemand();
  void CheckWritable();
  QString TargetName() const;
  // A write stream starts empty. Called by the final classes' constructors, so that Truncate
  // reaches their SetSize.
  void TruncateForWrite();

  std::unique_ptr<TOCILobLocator> locator_;
  qint32 position_ = 0;
  TBlobStreamMode mode_;
  bool modified_ = false;
  TField* field_ = nullptr;
  TOCIDataSet* dataSet_ = nullptr;
  TOciParam* param_ = nullptr;
  int index_ = 0;

 private:
  void Wrap(void* locator, Kind kind);
};

class TOCIILOBStream final : public TOCILOBStream {
  QUARNEL_OBJECT(TOCIILOBStream, TOCILOBStream)

 public:
  TOCIILOBStream(TField* field, TBlobStreamMode mode);
  TOCIILOBStream(TOciParam* param, TBlobStreamMode mode, int index);
  qint64 Write(const void* buffer, qint64 count) override;
  void SetSize(qint64 size) override;
};

class TOCIFILEStream final : public TOCILOBStream {
  QUARNEL_OBJECT(TOCIFILEStream, TOCILOBStream)

 public:
  TOCIFILEStream(TField* field, TBlobStreamMode mode);
  TOCIFILEStream(TOciParam* param, TBlobStreamMode mode, int index);
};

// Copies the whole Source stream into Dest; anything but a stream raises the platform's
// conversion error "Cannot assign a %s to a %s".
void CopyStream(TObject* dest, TObject* source);

// Memo fields of the platform read and write UTF-8 text, while the client's text is code page
// 1251: for a memo or CLOB field the byte stream is put behind a converting memory stream.
std::unique_ptr<TStream> WrapTextStream(TField* field, std::unique_ptr<TStream> stream,
                                        TBlobStreamMode mode);

}  // namespace quarnel::oci
