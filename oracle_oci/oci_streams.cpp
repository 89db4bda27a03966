#include "oracle_oci/oci_streams.h"

#include <cstring>

#include "oracle_oci/oci_database.h"
#include "oracle_oci/oci_dataset.h"
#include "oracle_oci/oci_messages.h"
#include "oracle_oci/oci_params.h"
#include "platform/db/dataset.h"
#include "platform/rtl/codepages.h"
#include "platform/ui/application.h"

namespace quarnel::oci {

namespace {

bool IsLongStreamType(TOCIVarDataType t) {
  return t == otString || t == otChar || t == otRaw || t == otLong || t == otLongRaw ||
         t == otROWID;
}

// The stream messages carry no component name.
[[noreturn]] void StreamError(int number, const QString& name) {
  OCIDBErrorFmt(OCIMessage(number), {name}, nullptr);
}

QString ParamTarget(const TOciParam* param) { return param->OName(); }

TOCIDataSet* DataSetOf(TField* field) {
  auto* ds = dynamic_cast<TOCIDataSet*>(field->DataSet());
  if (ds == nullptr) StreamError(121, field->DisplayName());
  return ds;
}

// Reads a stream whole as the client's text and offers it as UTF-8; a changed text goes back
// into the byte stream in the client's code page when this stream is freed.
class TTextBlobStream final : public TMemoryStream {
 public:
  TTextBlobStream(std::unique_ptr<TStream> inner, TBlobStreamMode mode)
      : inner_(std::move(inner)), mode_(mode) {
    if (mode != bmWrite) {
      inner_->SetPosition(0);
      const QByteArray bytes = inner_->ReadBytes(inner_->Size());
      const QByteArray text =
          ClientTextIsUtf8() ? bytes : DecodeCodePage(TCodePage::Cp1251, bytes).toUtf8();
      TMemoryStream::Write(text.constData(), text.size());
      SetPosition(0);
    }
  }
  ~TTextBlobStream() override {
    if (!modified_) return;
    try {
      const QByteArray bytes =
          ClientTextIsUtf8()
              ? QByteArray(static_cast<const char*>(Memory()), qsizetype(Size()))
              : EncodeCodePage(TCodePage::Cp1251, QString::fromUtf8(Memory(), qsizetype(Size())));
      inner_->SetPosition(0);
      inner_->SetSize(0);
      inner_->WriteBytes(bytes);
    } catch (const std::exception& error) {
      Application().ShowException(error);
    }
  }
  qint64 Write(const void* buffer, qint64 count) override {
    modified_ = true;
    return TMemoryStream::Write(buffer, count);
  }
  void SetSize(qint64 size) override {
    modified_ = true;
    TMemoryStream::SetSize(size);
  }

 private:
  std::unique_ptr<TStream> inner_;
  TBlobStreamMode mode_;
  bool modified_ = false;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// TOCILongStream

TOCILongStream::TOCILongStream(TField* field, TBlobStreamMode mode)
    : field_(field), mode_(mode), dataSet_(DataSetOf(field)) {
  if (mode == bmWrite || mode == bmReadWrite) {
    if (field->ReadOnly()) StreamError(120, field->DisplayName());
    if (!IsEditMode(dataSet_->State())) StreamError(110, QString());
  }
  recordBuffer_ = dataSet_->ActiveRecordBuffer();
  if (recordBuffer_ != nullptr) {
    const bool data = field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc;
    if (!data || field->FieldNo() < 1 ||
        !IsLongStreamType(dataSet_->GetFieldVarType(field->FieldNo())))
      StreamError(121, field->DisplayName());
    if (mode != bmWrite) {
      void* address = nullptr;
      ub4 length = 0;
      if (dataSet_->RowCache()->GetFieldAddress(dataSet_->BufferRow(recordBuffer_),
                                                field->FieldNo(), length, address) &&
          address != nullptr) {
        TMemoryStream::Write(address, length);
        SetPosition(0);
      }
    }
  }
  modified_ = false;
  ready_ = true;
}

TOCILongStream::TOCILongStream(TOciParam* param, TBlobStreamMode mode, int index)
    : mode_(mode), dataSet_(param->DataSet()), param_(param), index_(index) {
  if (dataSet_ != nullptr) dataSet_->CheckActiveState();
  if ((mode == bmWrite || mode == bmReadWrite) &&
      (param->OParamType() == odOut || param->OParamType() == odRet ||
       param->OParamType() == odDefine))
    StreamError(120, ParamTarget(param));
  if (!IsLongStreamType(param->ODataType())) StreamError(121, ParamTarget(param));
  if (mode != bmWrite) {
    void* address = nullptr;
    ub4 length = 0;
    if (param->Variable()->GetDataAddress(index, address, length) && address != nullptr) {
      TMemoryStream::Write(address, length);
      SetPosition(0);
    }
  }
  modified_ = false;
  ready_ = true;
}

TOCILongStream::~TOCILongStream() {
  if (!ready_ || !modified_) return;
  try {
    if (param_ != nullptr) {
      param_->SetData(index_, Memory(), param_->ODataType(), static_cast<sb4>(Size()));
    } else if (field_ != nullptr) {
      dataSet_->CheckActiveState();
      dataSet_->RowCache()->SetFieldData(dataSet_->BufferRow(recordBuffer_), field_->FieldNo(),
                                         Memory(), static_cast<sb4>(Size()));
      if (auto* blob = dynamic_cast<TBlobField*>(field_)) blob->SetModified(true);
      dataSet_->DataEvent(deFieldChange, reinterpret_cast<qintptr>(field_));
    }
  } catch (const std::exception& error) {
    Application().ShowException(error);
  }
}

void TOCILongStream::CheckWritable() const {
  if (mode_ == bmRead)
    StreamError(120, field_ != nullptr ? field_->DisplayName() : ParamTarget(param_));
}

qint64 TOCILongStream::Write(const void* buffer, qint64 count) {
  CheckWritable();
  modified_ = true;
  return TMemoryStream::Write(buffer, count);
}

void TOCILongStream::SetSize(qint64 size) {
  CheckWritable();
  modified_ = true;
  TMemoryStream::SetSize(size);
}

// ---------------------------------------------------------------------------------------------
// TOCILOBStream

TOCILOBStream::TOCILOBStream(TField* field, Kind kind, TBlobStreamMode mode)
    : mode_(mode), field_(field), dataSet_(DataSetOf(field)) {
  dataSet_->CheckActiveState();
  TRecordBuffer buffer = dataSet_->ActiveRecordBuffer();
  if (buffer == nullptr || dataSet_->State() == dsInsert) return;
  if (mode == bmWrite || mode == bmReadWrite) {
    if (field->ReadOnly()) StreamError(120, field->DisplayName());
    if (!IsEditMode(dataSet_->State())) StreamError(110, QString());
  }
  const bool data = field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc;
  const TOCIVarDataType type =
      data && field->FieldNo() > 0 ? dataSet_->GetFieldVarType(field->FieldNo()) : otUnknown;
  const bool fits = kind == Kind::Internal ? (type == otCLOB || type == otBLOB)
                                           : (type == otCFile || type == otBFile);
  if (!fits) StreamError(122, field->DisplayName());
  void* address = nullptr;
  ub4 length = 0;
  dataSet_->RowCache()->GetFieldAddress(dataSet_->BufferRow(buffer), field->FieldNo(), length,
                                        address);
  void* locator = nullptr;
  if (address != nullptr) std::memcpy(&locator, address, sizeof locator);
  Wrap(locator, kind);
}

TOCILOBStream::TOCILOBStream(TOciParam* param, Kind kind, TBlobStreamMode mode, int index)
    : mode_(mode), dataSet_(param->DataSet()), param_(param), index_(index) {
  const TOCIVarDataType type = param->ODataType();
  const bool fits = kind == Kind::Internal ? (type == otCLOB || type == otBLOB)
                                           : (type == otCFile || type == otBFile);
  if (!fits) StreamError(122, ParamTarget(param));
  void* address = nullptr;
  ub4 length = 0;
  param->Variable()->GetDataAddress(index, address, length);
  void* locator = nullptr;
  if (address != nullptr) std::memcpy(&locator, address, sizeof locator);
  Wrap(locator, kind);
}

void TOCILOBStream::Wrap(void* locator, Kind kind) {
  if (locator == nullptr) return;
  TOCICustomDatabase* db = dataSet_ != nullptr ? dataSet_->GetDatabase() : nullptr;
  if (db == nullptr || db->Service() == nullptr) return;
  if (kind == Kind::Internal)
    locator_ = std::make_unique<TOCIIntLocator>(db->Service(), locator);
  else
    locator_ = std::make_unique<TOCIExtLocator>(db->Service(), locator);
  locator_->ErrorSender = dataSet_;
}

TOCILOBStream::~TOCILOBStream() {
  try {
    if (modified_) {
      if (field_ != nullptr) {
        if (dataSet_->Active()) {
          TRecordBuffer buffer = dataSet_->ActiveRecordBuffer();
          if (buffer != nullptr)
            dataSet_->RowCache()->SetFieldNull(dataSet_->BufferRow(buffer), field_->FieldNo(),
                                               IsNullLob());
          if (auto* blob = dynamic_cast<TBlobField*>(field_)) blob->SetModified(true);
          dataSet_->DataEvent(deFieldChange, reinterpret_cast<qintptr>(field_));
        }
      } else if (param_ != nullptr) {
        param_->SetNullIndicator(index_, IsNullLob());
      }
    }
    if (locator_ && locator_->IsOpen()) locator_->Close();
  } catch (const std::exception& error) {
    Application().ShowException(error);
  }
  locator_.reset();
}

bool TOCILOBStream::IsNullLob() const { return !locator_ || !locator_->IsInit(); }

QString TOCILOBStream::TargetName() const {
  if (field_ != nullptr) return field_->DisplayName();
  return param_ != nullptr ? ParamTarget(param_) : QString();
}

void TOCILOBStream::OpenOnDemand() {
  if (!IsNullLob() && !locator_->IsOpen()) locator_->Open(mode_ == bmRead);
}

void TOCILOBStream::CheckWritable() {
  if (IsNullLob() || dynamic_cast<TOCIFILEStream*>(this) != nullptr || mode_ == bmRead)
    StreamError(120, TargetName());
  if (field_ != nullptr && dataSet_ != nullptr) dataSet_->LockRowForLobWrite();
}

qint64 TOCILOBStream::Read(void* buffer, qint64 count) {
  if (IsNullLob() || count < 0) return 0;
  OpenOnDemand();
  ub4 amount = static_cast<ub4>(count);
  if (amount == 0) return 0;
  locator_->Read(buffer, amount, amount, static_cast<ub4>(position_) + 1);
  position_ += static_cast<qint32>(amount);
  return amount;
}

qint64 TOCILOBStream::Seek(qint64 offset, TSeekOrigin origin) {
  OpenOnDemand();
  switch (origin) {
    case soFromBeginning:
      position_ = static_cast<qint32>(offset);
      break;
    case soFromCurrent:
      position_ += static_cast<qint32>(offset);
      break;
    case soFromEnd:
      position_ = IsNullLob() ? 0 : static_cast<qint32>(offset + locator_->GetLength());
      break;
  }
  return position_;
}

qint64 TOCILOBStream::Write(const void*, qint64) {
  OpenOnDemand();
  CheckWritable();
  return 0;
}

void TOCILOBStream::SetSize(qint64) {
  OpenOnDemand();
  CheckWritable();
}

void TOCILOBStream::TruncateForWrite() {
  if (mode_ == bmWrite && !IsNullLob()) Truncate();
}

void TOCILOBStream::Truncate() {
  OpenOnDemand();
  CheckWritable();
  SetSize(0);
}

void TOCILOBStream::AssignStream(TObject* source) {
  if (source == this) return;
  if (auto* lob = dynamic_cast<TOCILOBStream*>(source)) {
    if (mode_ == bmRead || !locator_) StreamError(120, TargetName());
    locator_->AssignFrom(lob->locator_ ? lob->locator_->Handle : nullptr);
    position_ = 0;
    modified_ = true;
    OpenOnDemand();
    return;
  }
  CopyStream(this, source);
}

TOCIILOBStream::TOCIILOBStream(TField* field, TBlobStreamMode mode)
    : TOCILOBStream(field, Kind::Internal, mode) {
  TruncateForWrite();
}

TOCIILOBStream::TOCIILOBStream(TOciParam* param, TBlobStreamMode mode, int index)
    : TOCILOBStream(param, Kind::Internal, mode, index) {
  TruncateForWrite();
}

qint64 TOCIILOBStream::Write(const void* buffer, qint64 count) {
  TOCILOBStream::Write(buffer, count);
  ub4 amount = static_cast<ub4>(count);
  if (amount == 0) return 0;
  locator_->Write(const_cast<void*>(buffer), amount, amount, static_cast<ub4>(position_) + 1);
  position_ += static_cast<qint32>(amount);
  modified_ = true;
  return amount;
}

void TOCIILOBStream::SetSize(qint64 size) {
  TOCILOBStream::SetSize(size);
  const qint64 current = locator_->GetLength();
  if (size == current) return;
  if (size < current) {
    locator_->Trim(static_cast<ub4>(size));
  } else {
    position_ = static_cast<qint32>(size - 1);
    char blank = ' ';
    ub4 amount = 1;
    locator_->Write(&blank, 1, amount, static_cast<ub4>(position_) + 1);
    position_ += 1;
  }
  modified_ = true;
}

TOCIFILEStream::TOCIFILEStream(TField* field, TBlobStreamMode mode)
    : TOCILOBStream(field, Kind::External, mode) {
  TruncateForWrite();
}

TOCIFILEStream::TOCIFILEStream(TOciParam* param, TBlobStreamMode mode, int index)
    : TOCILOBStream(param, Kind::External, mode, index) {
  TruncateForWrite();
}

// ---------------------------------------------------------------------------------------------

void CopyStream(TObject* dest, TObject* source) {
  if (dest == source) return;
  auto* to = dynamic_cast<TStream*>(dest);
  auto* from = dynamic_cast<TStream*>(source);
  if (from == nullptr || to == nullptr)
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2")
                            .arg(source != nullptr ? source->ClassName() : QStringLiteral("nil"),
                                 dest != nullptr ? dest->ClassName() : QStringLiteral("nil")));
  from->SetPosition(0);
  to->CopyFrom(*from, from->Size());
}

std::unique_ptr<TStream> WrapTextStream(TField* field, std::unique_ptr<TStream> stream,
                                        TBlobStreamMode mode) {
  if (field->DataType() != ftMemo && field->DataType() != ftOraClob) return stream;
  return std::make_unique<TTextBlobStream>(std::move(stream), mode);
}

}  // namespace quarnel::oci
