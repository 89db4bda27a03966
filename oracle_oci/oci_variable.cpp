#include "oracle_oci/oci_variable.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "oracle_oci/oci_loader.h"
#include "oracle_oci/oci_messages.h"
#include "oracle_oci/oci_statement.h"
#include "platform/db/db_types.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatting.h"

namespace quarnel::oci {

namespace {

// Handle slots hold a pointer on this platform.
constexpr sb4 kHandleSize = sizeof(void*);

const TOCIVarDataTypeInfo kTypes[OCIVarDataTypeCount] = {
    {0, 0, "otUnknown"},
    {SQLT_INT, 4, "otSmallInt"},
    {SQLT_INT, 4, "otInteger"},
    {SQLT_FLT, 8, "otFloat"},
    {SQLT_FLT, 8, "otBCD"},
    {SQLT_CHR, 40, "otNumber"},
    {SQLT_CHR, 255, "otString"},
    {SQLT_AFC, 255, "otChar"},
    {SQLT_BIN, 255, "otRaw"},
    {SQLT_DAT, 7, "otDateTime"},
    {SQLT_LNG, 0, "otLong"},
    {SQLT_LBI, 0, "otLongRaw"},
    {SQLT_RSET, kHandleSize, "otCursor"},
    {SQLT_RSET, kHandleSize, "otDataSet"},
    {SQLT_CLOB, kHandleSize, "otCLOB"},
    {SQLT_BLOB, kHandleSize, "otBLOB"},
    {SQLT_CFILEE, kHandleSize, "otCFile"},
    {SQLT_BFILEE, kHandleSize, "otBFile"},
    {SQLT_CHR, 18, "otROWID"},
};

const char* const kVarTypeNames[] = {"odUnknown", "odIn", "odOut", "odInOut", "odRet", "odDefine"};

[[noreturn]] void VarError(int number) { OCIDBError(OCIMessage(number), nullptr); }

bool IsTextType(TOCIVarDataType t) {
  return t == otNumber || t == otString || t == otChar || t == otRaw || t == otROWID ||
         IsLongType(t);
}

QString Hex(const ub1* bytes, ub4 length) {
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), length).toHex())
      .toUpper();
}

}  // namespace

const TOCIVarDataTypeInfo& OCIVarDataTypeInfo(TOCIVarDataType type) {
  return kTypes[static_cast<int>(type) < OCIVarDataTypeCount ? type : otUnknown];
}

bool IsLongType(TOCIVarDataType type) { return type == otLong || type == otLongRaw; }
bool IsLobType(TOCIVarDataType type) {
  return type == otCLOB || type == otBLOB || type == otCFile || type == otBFile;
}
bool IsHandleType(TOCIVarDataType type) {
  return IsLobType(type) || type == otCursor || type == otNestedDataSet;
}

ub4 OCIHandleKind(TOCIVarDataType type) {
  switch (type) {
    case otCursor:
    case otNestedDataSet:
      return OCI_HTYPE_STMT;
    case otCLOB:
    case otBLOB:
      return OCI_DTYPE_LOB;
    case otCFile:
    case otBFile:
      return OCI_DTYPE_FILE;
    default:
      return 0;
  }
}

QString OCIVarTypeName(TOCIVarType type) {
  return QString::fromLatin1(kVarTypeNames[type <= odDefine ? type : odUnknown]);
}

TDateTime OCIDateToDateTime(const ub1* date) {
  if (date[0] == 0) return 0.0;
  const int year = date[0] * 100 + date[1] - 10100;
  TDateTime result = EncodeDate(year, date[2], date[3]);
  const TDateTime time = EncodeTime(date[4] - 1, date[5] - 1, date[6] - 1, 0);
  return result < 0 ? result - time : result + time;
}

void DateTimeToOCIDate(TDateTime value, ub1* date) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, msec);
  date[0] = static_cast<ub1>(year / 100 + 100);
  date[1] = static_cast<ub1>(year % 100 + 100);
  date[2] = static_cast<ub1>(month);
  date[3] = static_cast<ub1>(day);
  date[4] = static_cast<ub1>(hour + 1);
  date[5] = static_cast<ub1>(minute + 1);
  date[6] = static_cast<ub1>(second + 1);
}

// TOCIVariable

TOCIVariable::TOCIVariable(TOCIStatement* statement) : TOCIHandle(statement) {}

TOCIVariable::~TOCIVariable() {
  try {
    Unbind();
  } catch (...) {
  }
  try {
    FreeBuffer();
  } catch (...) {
  }
  // The bind or define handle belongs to the statement.
  Handle = nullptr;
}

TOCIStatement* TOCIVariable::Statement() const { return static_cast<TOCIStatement*>(Owner); }

sb4 TOCIVariable::ElementSize() const {
  return pieceWise_ ? static_cast<sb4>(sizeof(Piece)) : dataSize_;
}

size_t TOCIVariable::BufferSize() const {
  return static_cast<size_t>(ElementSize() + 7) * static_cast<size_t>(arrayLen_) +
         5 * sizeof(void*);
}

void TOCIVariable::UpdatePieceWise() {
  const bool text = dataType_ == otString || dataType_ == otChar || dataType_ == otRaw;
  pieceWise_ = (text && dataSize_ > inrecDataSize_) ||
               (IsLongType(dataType_) && (dataSize_ == 0 || dataSize_ > inrecDataSize_));
}

void TOCIVariable::SetArrayLen(sb4 value) {
  if (value == arrayLen_) return;
  FreeBuffer();
  arrayLen_ = value;
  curElements_ = static_cast<ub4>(value);
}

void TOCIVariable::SetDataSize(sb4 value) {
  if (value == dataSize_) return;
  FreeBuffer();
  dataSize_ = value;
  UpdatePieceWise();
}

void TOCIVariable::SetInrecDataSize(sb4 value) {
  if (value == inrecDataSize_) return;
  FreeBuffer();
  inrecDataSize_ = value;
  UpdatePieceWise();
}

void TOCIVariable::SetDataType(TOCIVarDataType value) {
  if (value == dataType_) return;
  FreeBuffer();
  dataType_ = value;
  const TOCIVarDataTypeInfo& info = OCIVarDataTypeInfo(value);
  sqlt_ = info.SQLT;
  dataSize_ = info.DefaultSize == 255 && EnableLongString ? 4000 : info.DefaultSize;
  UpdatePieceWise();
}

void TOCIVariable::SetVarType(TOCIVarType value) {
  if (value == varType_) return;
  FreeBuffer();
  varType_ = value;
  UpdatePieceWise();
}

void TOCIVariable::LayOut() {
  auto* base = static_cast<ub1*>(buffer_);
  void** h = header();
  const auto n = static_cast<size_t>(arrayLen_);
  ub1* p = base + 5 * sizeof(void*);
  h[0] = p;
  p += 2 * n;
  h[1] = p;
  p += 2 * n;
  h[2] = p;
  p += 2 * n;
  h[3] = p;
  p += n;
  h[4] = p;
}

void TOCIVariable::AssignBuffer(void* buffer) {
  // The row cache points a column at its block before every access; the arrays laid out in
  // that block are still in place.
  if (buffer != nullptr && buffer == buffer_ && bufferState_ == 2) return;
  buffer_ = buffer;
  if (buffer_ != nullptr) LayOut();
  bufferState_ = 2;
}

void TOCIVariable::CheckPrepared() {
  if (Owner == nullptr) VarError(11);
}

void TOCIVariable::RowRange(sb4 row, sb4& first, sb4& last) const {
  if (row < 0) {
    first = 0;
    last = arrayLen_ - 1;
  } else {
    first = last = row;
  }
}

void TOCIVariable::EnsureBuffer(sb4 row) {
  if (row < 0 || row >= arrayLen_) VarError(4);
  if (bufferState_ == 2) return;
  if (buffer_ == nullptr && bufferState_ == 0) {
    if (arrayLen_ <= 0) VarError(6);
    buffer_ = std::calloc(1, BufferSize());
    if (buffer_ == nullptr) throw std::bad_alloc();
    LayOut();
    InitRows(-1, true);
  } else if (buffer_ != nullptr && bufferState_ == 1) {
    InitRows(-1, true);
  }
}

void TOCIVariable::InitRows(sb4 row, bool allocate) {
  if (sqlt_ == 0) OCIDBErrorFmt(OCIMessage(7), {Name, static_cast<int>(sqlt_)}, nullptr);
  if (dataSize_ == 0 && dataType_ != otNumber && dataType_ != otString && !IsLongType(dataType_))
    VarError(5);
  if (arrayLen_ == 0) VarError(6);
  if (bufferState_ == 1) bufferState_ = 2;
  sb4 first = 0, last = 0;
  RowRange(row, first, last);
  for (sb4 i = first; i <= last; ++i) {
    Indicators()[i] = -1;
    Lengths()[i] = static_cast<ub2>(dataSize_ & 0xFFFF);
    ReturnCodes()[i] = 0;
    OwnedFlags()[i] = allocate ? 1 : 0;
    if (pieceWise_) {
      Lengths()[i] = 0;
      PutPiece(i, Piece{0, nullptr});
    } else if (IsHandleType(dataType_) && allocate) {
      CheckPrepared();
      void* handle = nullptr;
      const ub4 kind = OCIHandleKind(dataType_);
      if (kind == OCI_HTYPE_STMT) {
        const sword status = OCIHandleAlloc(Environment()->Handle, &handle, kind, 0, nullptr);
        CheckStatus(QStringLiteral("OCIHandleAlloc(OCI_HTYPE_STMT)"), status);
        Indicators()[i] = 0;
      } else {
        const sword status = OCIDescriptorAlloc(Environment()->Handle, &handle, kind, 0, nullptr);
        CheckStatus(QStringLiteral("OCIDescriptorAlloc(") + OCIHandleTypeName(kind) + u')', status);
      }
      std::memcpy(Element(i), &handle, sizeof handle);
    }
  }
}

TOCIVariable::Piece TOCIVariable::GetPiece(sb4 row) const {
  Piece piece{};
  std::memcpy(&piece, Element(row), sizeof piece);
  return piece;
}

void TOCIVariable::PutPiece(sb4 row, const Piece& piece) const {
  std::memcpy(Element(row), &piece, sizeof piece);
}

void TOCIVariable::FreePiece(sb4 row) {
  std::free(GetPiece(row).Value);
  PutPiece(row, Piece{0, nullptr});
}

void TOCIVariable::LeavePieceList() {
  if (Owner != nullptr) Statement()->RemovePieceVar(this);
}

void TOCIVariable::FreeHandles(sb4 row, bool free) {
  if (buffer_ == nullptr) return;
  sb4 first = 0, last = 0;
  RowRange(row, first, last);
  for (sb4 i = first; i <= last; ++i) {
    if (pieceWise_) {
      FreePiece(i);
    } else if (IsHandleType(dataType_) && OwnedFlags()[i] != 0 && free) {
      void* handle = nullptr;
      std::memcpy(&handle, Element(i), sizeof handle);
      if (handle == nullptr) continue;
      CheckPrepared();
      const ub4 kind = OCIHandleKind(dataType_);
      if (kind == OCI_HTYPE_STMT) {
        CheckStatus(QStringLiteral("OCIHandleFree(OCI_HTYPE_STMT)"), OCIHandleFree(handle, kind));
      } else {
        CheckStatus(QStringLiteral("OCIDescriptorFree(") + OCIHandleTypeName(kind) + u')',
                    OCIDescriptorFree(handle, kind));
      }
      handle = nullptr;
      std::memcpy(Element(i), &handle, sizeof handle);
    }
  }
  // Only freeing every row leaves an outside buffer to be initialised again; one freed row is
  // re-initialised by its caller, and the other rows of a cache block must keep their values.
  if (row < 0 && bufferState_ == 2) bufferState_ = 1;
  if (row < 0) LeavePieceList();
}

void TOCIVariable::FreeBuffer() {
  if (bufferState_ == 1) return;
  const bool own = bufferState_ == 0;
  FreeHandles(-1, true);
  if (own) std::free(buffer_);
  buffer_ = nullptr;
  bufferState_ = 0;
  boundAddress_ = nullptr;
}

void TOCIVariable::ReinitRow(sb4 row) {
  EnsureBuffer(row);
  FreeHandles(row, true);
  InitRows(row, true);
}

bool TOCIVariable::RowOwnsHandle(sb4 row) {
  EnsureBuffer(row);
  return OwnedFlags()[row] != 0;
}

void TOCIVariable::SetIsNull(sb4 row, bool isNull) {
  EnsureBuffer(row);
  Indicators()[row] = isNull ? -1 : 0;
}

bool TOCIVariable::IsNotNull(sb4 row) {
  EnsureBuffer(row);
  if (IsLobType(dataType_)) {
    sb2 indicator = -1;
    void* locator = nullptr;
    std::memcpy(&locator, Element(row), sizeof locator);
    if (locator != nullptr) {
      int isInit = 0;
      const sword status =
          OCILobLocatorIsInit(static_cast<OCIEnv*>(Environment()->Handle), ErrorHandlePtr(),
                              static_cast<const OCILobLocator*>(locator), &isInit);
      CheckStatus(QStringLiteral("OCILobLocatorIsInit"), status);
      if (isInit != 0) indicator = 0;
    }
    Indicators()[row] = indicator;
  }
  return Indicators()[row] == 0;
}

bool TOCIVariable::GetDataAddress(sb4 row, void*& address, ub4& length) {
  EnsureBuffer(row);
  address = nullptr;
  length = 0;
  if (Indicators()[row] == -1 && !IsHandleType(dataType_)) return false;
  address = Element(row);
  switch (dataType_) {
    case otSmallInt:
    case otInteger:
      length = 4;
      break;
    case otFloat:
    case otBCD:
      length = 8;
      break;
    case otDateTime:
      length = 7;
      break;
    case otNumber:
    case otString:
    case otChar:
    case otRaw:
    case otLong:
    case otLongRaw:
      if (pieceWise_) {
        const Piece piece = GetPiece(row);
        address = piece.Value;
        length = piece.Length;
      } else {
        length = dataType_ == otChar ? static_cast<ub4>(dataSize_) : Lengths()[row];
      }
      break;
    case otROWID:
      length = Lengths()[row];
      break;
    case otUnknown:
      VarError(8);
    default:  // handle types
      length = kHandleSize;
      return IsNotNull(row);
  }
  return true;
}

ub4 TOCIVariable::TrimmedLength(const ub1* bytes, ub4 length) const {
  const bool trim = ((dataType_ == otString || dataType_ == otLong) && StrsTrim) ||
                    dataType_ == otChar || dataType_ == otNumber;
  if (!trim || bytes == nullptr) return length;
  while (length > 0) {
    const ub1 c = bytes[length - 1];
    if (c != 7 && c != 10 && c != 13 && c != 32) break;
    --length;
  }
  return length;
}

bool TOCIVariable::GetData(sb4 row, void* buffer, ub4& length, TOCIDataKind kind) {
  void* address = nullptr;
  ub4 size = 0;
  const bool notNull = GetDataAddress(row, address, size);
  if (buffer == nullptr) return notNull;
  if (!notNull && !IsHandleType(dataType_)) return false;
  auto* out = static_cast<ub1*>(buffer);
  switch (dataType_) {
    case otCursor:
    case otNestedDataSet:
    case otCLOB:
    case otBLOB:
    case otCFile:
    case otBFile:
      std::memcpy(out, address, kHandleSize);
      length = kHandleSize;
      return notNull;
    case otSmallInt: {
      qint32 v = 0;
      std::memcpy(&v, address, 4);
      const auto s = static_cast<qint16>(v);
      std::memcpy(out, &s, 2);
      length = 2;
      return true;
    }
    case otInteger:
      std::memcpy(out, address, 4);
      length = 4;
      return true;
    case otFloat:
      std::memcpy(out, address, 8);
      length = 8;
      return true;
    case otBCD: {
      if (kind == dkOracle) {
        std::memcpy(out, address, 8);
      } else {
        double d = 0;
        std::memcpy(&d, address, 8);
        const qint64 c = Currency::FromDouble(d).Scaled;
        std::memcpy(out, &c, 8);
      }
      length = 8;
      return true;
    }
    case otDateTime: {
      if (kind == dkOracle) {
        std::memcpy(out, address, 7);
        length = 7;
      } else {
        double d = OCIDateToDateTime(static_cast<const ub1*>(address));
        if (kind == dkField) d = TDateTimeRec::DateTimeToNative(d);
        std::memcpy(out, &d, 8);
        length = 8;
      }
      return true;
    }
    default:
      if (!IsTextType(dataType_)) VarError(8);
      break;
  }
  const auto* bytes = static_cast<const ub1*>(address);
  const ub4 trimmed = TrimmedLength(bytes, size);
  ub4 result = dataType_ == otChar ? size : trimmed;
  if (trimmed == 0 && StrsEmpty2Null) return false;
  ub4 copied = dataType_ == otChar ? trimmed : result;
  if (dataType_ == otRaw && kind == dkField) {
    const auto prefix = static_cast<ub2>(copied);
    std::memcpy(out, &prefix, 2);
    out += 2;
  }
  if (copied > 0) std::memcpy(out, bytes, copied);
  if (dataType_ == otChar && copied < static_cast<ub4>(dataSize_)) {
    std::memset(out + copied, ' ', static_cast<size_t>(dataSize_) - copied);
    result = static_cast<ub4>(dataSize_);
  }
  length = result;
  return true;
}

void TOCIVariable::SetData(sb4 row, const void* buffer, sb4 length, TOCIDataKind kind) {
  EnsureBuffer(row);
  if (pieceWise_) FreePiece(row);
  if (buffer == nullptr) {
    Indicators()[row] = -1;
    return;
  }
  Indicators()[row] = 0;
  const auto* in = static_cast<const ub1*>(buffer);
  ub1* element = Element(row);
  switch (dataType_) {
    case otCursor:
    case otNestedDataSet:
    case otCLOB:
    case otBLOB:
    case otCFile:
    case otBFile: {
      void* handle = nullptr;
      std::memcpy(&handle, in, sizeof handle);
      if (handle != nullptr) {
        std::memcpy(element, &handle, sizeof handle);
        Lengths()[row] = kHandleSize;
        IsNotNull(row);
      }
      return;
    }
    case otSmallInt: {
      qint16 s = 0;
      std::memcpy(&s, in, 2);
      const qint32 v = s;
      std::memcpy(element, &v, 4);
      Lengths()[row] = 4;
      return;
    }
    case otInteger:
      std::memcpy(element, in, 4);
      Lengths()[row] = 4;
      return;
    case otFloat:
      std::memcpy(element, in, 8);
      Lengths()[row] = 8;
      return;
    case otBCD: {
      double d = 0;
      if (kind == dkField || kind == dkValue) {
        qint64 c = 0;
        std::memcpy(&c, in, 8);
        d = Currency::FromScaled(c).ToDouble();
      } else {
        std::memcpy(&d, in, 8);
      }
      std::memcpy(element, &d, 8);
      Lengths()[row] = 8;
      return;
    }
    case otDateTime: {
      if (kind == dkField || kind == dkValue) {
        double d = 0;
        std::memcpy(&d, in, 8);
        if (kind == dkField) d = TDateTimeRec::NativeToDateTime(d);
        DateTimeToOCIDate(d, element);
      } else {
        std::memcpy(element, in, 7);
      }
      Lengths()[row] = 7;
      return;
    }
    default:
      if (!IsTextType(dataType_)) VarError(8);
      break;
  }
  ub4 size = 0;
  if (length < 0) {
    if (dataType_ == otRaw && kind == dkField) {
      ub2 prefix = 0;
      std::memcpy(&prefix, in, 2);
      in += 2;
      size = prefix;
    } else {
      size = static_cast<ub4>(std::strlen(reinterpret_cast<const char*>(in)));
    }
  } else {
    size = static_cast<ub4>(length);
  }
  const ub4 trimmed = TrimmedLength(in, size);
  if (dataType_ != otChar) size = trimmed;
  if (trimmed == 0 && StrsEmpty2Null) {
    Indicators()[row] = -1;
    return;
  }
  if (size > static_cast<ub4>(dataSize_)) {
    if (!IsLongType(dataType_) || dataSize_ != 0) VarError(10);
  }
  if (pieceWise_) {
    Piece piece{size, nullptr};
    if (kind == dkAdopt) {
      piece.Value = static_cast<ub1*>(const_cast<void*>(buffer));
    } else {
      piece.Value = static_cast<ub1*>(std::malloc(size > 0 ? size : 1));
      if (piece.Value == nullptr) throw std::bad_alloc();
      if (size > 0) std::memcpy(piece.Value, in, size);
    }
    PutPiece(row, piece);
    Lengths()[row] = sizeof(Piece);
    return;
  }
  if (size > 0) std::memcpy(element, in, size);
  if (dataType_ == otChar && size < static_cast<ub4>(dataSize_)) {
    std::memset(element + size, ' ', static_cast<size_t>(dataSize_) - size);
    size = static_cast<ub4>(dataSize_);
  }
  Lengths()[row] = static_cast<ub2>(size);
}

void TOCIVariable::SetBorrowedData(sb4 row, const void* buffer, sb4 length, TOCIDataKind kind) {
  EnsureBuffer(row);
  FreeHandles(row, true);
  SetData(row, buffer, length, kind);
  OwnedFlags()[row] = 0;
}

void TOCIVariable::AppendPiece(sb4 row, const void* buffer, ub4 length) {
  if (!pieceWise_) VarError(8);
  EnsureBuffer(row);
  Piece piece = GetPiece(row);
  auto* grown = static_cast<ub1*>(std::realloc(piece.Value, piece.Length + length + 1));
  if (grown == nullptr) throw std::bad_alloc();
  if (length > 0) std::memcpy(grown + piece.Length, buffer, length);
  piece.Value = grown;
  piece.Length += length;
  PutPiece(row, piece);
  Indicators()[row] = 0;
  Lengths()[row] = sizeof(Piece);
}

QString TOCIVariable::GetAsText(sb4 row) {
  void* address = nullptr;
  ub4 length = 0;
  if (IsHandleType(dataType_)) {
    GetDataAddress(row, address, length);
    quintptr handle = 0;
    std::memcpy(&handle, address, sizeof handle);
    return QStringLiteral("<HANDLE>") +
           QStringLiteral("%1").arg(handle, 16, 16, QLatin1Char('0')).toUpper();
  }
  if (!GetDataAddress(row, address, length)) return QStringLiteral("NULL");
  const auto* bytes = static_cast<const ub1*>(address);
  switch (dataType_) {
    case otNumber:
      return FromClientText(reinterpret_cast<const char*>(bytes), length);
    case otString:
    case otChar:
    case otLong:
    case otROWID: {
      const QString text = FromClientText(reinterpret_cast<const char*>(bytes), length);
      if (text.size() <= 1024) return u'\'' + text + u'\'';
      return QStringLiteral("(truncated at 1024) '") + text.left(1024) + QStringLiteral(" ...'");
    }
    case otRaw:
    case otLongRaw:
      if (length <= 512) return Hex(bytes, length);
      return QStringLiteral("(truncated at 512) ") + Hex(bytes, 512) + QStringLiteral(" ...");
    case otSmallInt:
    case otInteger: {
      qint32 v = 0;
      std::memcpy(&v, bytes, 4);
      return QString::number(v);
    }
    case otFloat: {
      double d = 0;
      std::memcpy(&d, bytes, 8);
      return FloatToStr(d);
    }
    case otBCD: {
      double d = 0;
      std::memcpy(&d, bytes, 8);
      return CurrToStr(Currency::FromDouble(d));
    }
    case otDateTime:
      return DateTimeToStr(OCIDateToDateTime(bytes));
    default:
      return QString();
  }
}

void TOCIVariable::Bind() {
  CheckPrepared();
  EnsureBuffer(0);
  TOCIStatement* statement = Statement();
  auto* stmt = static_cast<OCIStmt*>(statement->Handle);
  sb4 valueSize = dataSize_;
  ub2 type = sqlt_;
  if (IsLongType(dataType_)) {
    if (dataSize_ == 0) {
      valueSize = 2147483647;
    } else {
      type = dataType_ == otLong ? SQLT_CHR : SQLT_BIN;
    }
  }
  if (varType_ == odDefine) {
    HandleType = OCI_HTYPE_DEFINE;
    auto* define = static_cast<OCIDefine*>(Handle);
    sword status = 0;
    if (pieceWise_) {
      status = OCIDefineByPos(stmt, &define, ErrorHandlePtr(), static_cast<ub4>(Position), nullptr,
                              valueSize, type, nullptr, nullptr, nullptr, OCI_DYNAMIC_FETCH);
    } else {
      status = OCIDefineByPos(stmt, &define, ErrorHandlePtr(), static_cast<ub4>(Position), Data(),
                              valueSize, type, Indicators(), Lengths(), ReturnCodes(), OCI_DEFAULT);
    }
    Handle = define;
    CheckStatus(QStringLiteral("OCIDefineByPos(") + QString::number(Position) + u')', status);
    if (pieceWise_) statement->AddPieceVar(this);
  } else if (varType_ > odDefine) {
    VarError(12);
  } else if (Handle == nullptr || boundAddress_ != Data()) {
    boundAddress_ = Data();
    HandleType = OCI_HTYPE_BIND;
    ub4 maxArray = 0;
    ub4* current = nullptr;
    if (IsPLSQLTable) {
      const ub2 stmtType = statement->GetUB2Attr(OCI_ATTR_STMT_TYPE);
      if (stmtType == 8 || stmtType == 9) {
        maxArray = static_cast<ub4>(arrayLen_);
        current = &curElements_;
      }
    }
    void* value = pieceWise_ ? nullptr : Data();
    void* ind = pieceWise_ ? nullptr : Indicators();
    ub2* lens = pieceWise_ ? nullptr : Lengths();
    ub2* codes = pieceWise_ ? nullptr : ReturnCodes();
    const ub4 mode = pieceWise_ ? OCI_DATA_AT_EXEC : OCI_DEFAULT;
    auto* bind = static_cast<OCIBind*>(Handle);
    sword status = 0;
    QString callName;
    if (Position != 0) {
      status = OCIBindByPos(stmt, &bind, ErrorHandlePtr(), static_cast<ub4>(Position), value,
                            valueSize, type, ind, lens, codes, maxArray, current, mode);
      callName = QStringLiteral("OCIBindByPos(") + QString::number(Position) + u')';
    } else {
      QString name = Name;
      if (IsCaseSensitive && OCIClientVersion > OCI816)
        name = QStringLiteral(":\"") + Name.mid(1) + u'"';
      const QByteArray text = ToClientText(name);
      status = OCIBindByName(stmt, &bind, ErrorHandlePtr(),
                             reinterpret_cast<const OraText*>(text.constData()),
                             static_cast<sb4>(text.size()), value, valueSize, type, ind, lens,
                             codes, maxArray, current, mode);
      callName = QStringLiteral("OCIBindByName(") + Name + u')';
    }
    Handle = bind;
    CheckStatus(callName, status);
    if (pieceWise_) statement->AddPieceVar(this);
  }
  statement->AddVar(this);
}

void TOCIVariable::BindTo(TOCIStatement* statement) {
  Owner = statement;
  errorHandle_ = nullptr;
  Bind();
}

void TOCIVariable::Unbind() {
  if (Owner == nullptr) return;
  FreeHandles(-1, true);
  Statement()->RemovePieceVar(this);
  Statement()->RemoveVar(this);
  Owner = nullptr;
  Handle = nullptr;
  errorHandle_ = nullptr;
  boundAddress_ = nullptr;
}

// TOCIDescriptor

TOCIDescriptor::~TOCIDescriptor() {
  if (Handle != nullptr && OwnsHandle) {
    const sword status = OCIDescriptorFree(Handle, HandleType);
    if (status != OCI_SUCCESS)
      Trace(tfVendor, QStringLiteral("OCIDescriptorFree(") + OCIHandleTypeName(HandleType) + u')');
  }
  Handle = nullptr;  // never freed again as a handle by the base
}

// TOCISelectItem

TOCISelectItem::TOCISelectItem(TOCIStatement* statement) : TOCIDescriptor(statement) {
  HandleType = OCI_DTYPE_PARAM;
}

void TOCISelectItem::GetParam() {
  void* param = nullptr;
  const sword status = OCIParamGet(Owner->Handle, OCI_HTYPE_STMT, ErrorHandlePtr(), &param,
                                   static_cast<ub4>(Position));
  CheckStatus(QStringLiteral("OCIParamGet(") + QString::number(Position) + u')', status);
  Handle = param;
}

namespace {
// Characters of a timestamp's text with the longest zone region's name.
constexpr sb4 kTimestampTextSize = 64;
}  // namespace

TOCIVarDataType TOCISelectItem::GetVarDataType() {
  const ub2 type = GetUB2Attr(OCI_ATTR_DATA_TYPE);
  const ub2 size = GetUB2Attr(OCI_ATTR_DATA_SIZE);
  switch (type) {
    case 1:
    case 9:
      return (EnableLongString || size <= 255) && size <= 8192 ? otString : otLong;
    case 2: {
      // Precision is one byte and scale a signed byte in the client; both are read unsigned.
      const ub2 precisionWord = GetUB2Attr(OCI_ATTR_PRECISION);
      const ub2 scaleWord = GetUB2Attr(OCI_ATTR_SCALE);
      const unsigned precision = precisionWord & 0xFF;
      const unsigned scale = scaleWord & 0xFF;
      if (EnableInteger && scale == 0 && precision >= 1 && precision <= 5) return otSmallInt;
      if (EnableInteger && scale == 0 && precision >= 1 && precision <= 10) return otInteger;
      if (EnableBCD && scale <= 4 && precision >= 1 && precision <= 19) return otBCD;
      if (EnableNumber && (precision == 0 || precision >= 15)) return otNumber;
      return otFloat;
    }
    case 3:
    case 29:
      return otInteger;
    case 8:
      return otLong;
    case 11:
    case 104:
      return otROWID;
    case 12:
      return otDateTime;
    case 23:
      return otRaw;
    case 24:
      return otLongRaw;
    case 96:
      if (EnableFixedString) return otChar;
      return EnableLongString || size <= 255 ? otString : otLong;
    case 102:
      return otCursor;
    case 116:
      return otNestedDataSet;
    case 112:
      return otCLOB;
    case 113:
      return otBLOB;
    case 114:
      return otBFile;
    case 115:
      return otCFile;
    case 187:
    case 188:
    case 232:
      // Timestamps come as the client's text of them, the zone included.
      return otString;
    default:
      return otUnknown;
  }
}

sb4 TOCISelectItem::GetDataSize() {
  const TOCIVarDataType type = GetVarDataType();
  // A timestamp's size is its value's bytes: its text, up to a zone region's name, takes more.
  const ub2 column = GetUB2Attr(OCI_ATTR_DATA_TYPE);
  if (column == 187 || column == 188 || column == 232) return kTimestampTextSize;
  switch (type) {
    case otString:
    case otChar:
    case otRaw:
    case otLong:
    case otLongRaw:
      return GetUB2Attr(OCI_ATTR_DATA_SIZE);
    case otNumber:
      return GetUB2Attr(OCI_ATTR_DISP_SIZE);
    default:
      return OCIVarDataTypeInfo(type).DefaultSize;
  }
}

bool TOCISelectItem::Nullable() {
  if (!EnableRequired) return true;
  return (GetUB2Attr(OCI_ATTR_IS_NULL) & 0xFF) != 0;
}

QString TOCISelectItem::ColumnName() { return GetStrAttr(OCI_ATTR_NAME); }

// TOCILobLocator

TOCILobLocator::TOCILobLocator(TOCIService* service, void* locator) : TOCIDescriptor(service) {
  Handle = locator;
  HandleType = OCI_DTYPE_LOB;
}

TOCILobLocator::~TOCILobLocator() {
  OwnsHandle = OwnsLocator;
  if (!OwnsLocator) Handle = nullptr;
}

OCISvcCtx* TOCILobLocator::ServiceHandle() const { return static_cast<OCISvcCtx*>(Owner->Handle); }

void TOCILobLocator::AssignFrom(void* source) {
  auto* target = Locator();
  const sword status = OCILobAssign(static_cast<OCIEnv*>(Environment()->Handle), ErrorHandlePtr(),
                                    static_cast<const OCILobLocator*>(source), &target);
  Handle = target;
  CheckStatus(QStringLiteral("OCILobAssign"), status);
}

void TOCILobLocator::Open(bool readOnly) {
  if (OCIClientVersion >= OCI81) {
    CheckStatus(QStringLiteral("OCILobOpen"),
                OCILobOpen(ServiceHandle(), ErrorHandlePtr(), Locator(), readOnly ? 1 : 2));
  } else if (IsFile()) {
    // Below 8.1 the cell holds the file variant.
    CheckStatus(QStringLiteral("OCILobFileOpen"),
                OCILobOpen(ServiceHandle(), ErrorHandlePtr(), Locator(), 1));
  }
}

void TOCILobLocator::Close() {
  if (OCIClientVersion >= OCI81) {
    CheckStatus(QStringLiteral("OCILobClose"),
                OCILobClose(ServiceHandle(), ErrorHandlePtr(), Locator()));
  } else if (IsFile()) {
    CheckStatus(QStringLiteral("OCILobFileClose"),
                OCILobClose(ServiceHandle(), ErrorHandlePtr(), Locator()));
  }
}

bool TOCILobLocator::IsOpen() {
  int flag = 0;
  if (OCIClientVersion >= OCI81) {
    CheckStatus(QStringLiteral("OCILobIsOpen"),
                OCILobIsOpen(ServiceHandle(), ErrorHandlePtr(), Locator(), &flag));
  } else if (IsFile()) {
    CheckStatus(QStringLiteral("OCILobFileIsOpen"),
                OCILobIsOpen(ServiceHandle(), ErrorHandlePtr(), Locator(), &flag));
  } else {
    return true;
  }
  return flag != 0;
}

bool TOCILobLocator::IsInit() {
  int flag = 0;
  CheckStatus(QStringLiteral("OCILobLocatorIsInit"),
              OCILobLocatorIsInit(static_cast<OCIEnv*>(Environment()->Handle), ErrorHandlePtr(),
                                  Locator(), &flag));
  return flag != 0;
}

ub4 TOCILobLocator::GetLength() {
  ub4 length = 0;
  CheckStatus(QStringLiteral("OCILobGetLength"),
              OCILobGetLength(ServiceHandle(), ErrorHandlePtr(), Locator(), &length));
  return length;
}

void TOCILobLocator::Read(void* buffer, ub4 bufferLength, ub4& amount, ub4 offset) {
  CheckStatus(QStringLiteral("OCILobRead"),
              OCILobRead(ServiceHandle(), ErrorHandlePtr(), Locator(), &amount, offset, buffer,
                         bufferLength, nullptr, nullptr, 0, 1));
}

void TOCILobLocator::Write(void* buffer, ub4 bufferLength, ub4& amount, ub4 offset) {
  CheckStatus(QStringLiteral("OCILobWrite"),
              OCILobWrite(ServiceHandle(), ErrorHandlePtr(), Locator(), &amount, offset, buffer,
                          bufferLength, 0, nullptr, nullptr, 0, 1));
}

void TOCILobLocator::Trim(ub4 newLength) {
  CheckStatus(QStringLiteral("OCILobTrim"),
              OCILobTrim(ServiceHandle(), ErrorHandlePtr(), Locator(), newLength));
}

TOCIIntLocator::TOCIIntLocator(TOCIService* service, void* locator)
    : TOCILobLocator(service, locator) {
  HandleType = OCI_DTYPE_LOB;
}

TOCIExtLocator::TOCIExtLocator(TOCIService* service, void* locator)
    : TOCILobLocator(service, locator) {
  HandleType = OCI_DTYPE_FILE;
}

}  // namespace quarnel::oci
