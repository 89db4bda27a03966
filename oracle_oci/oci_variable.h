#pragma once
// Variables carry the values between the program and one placeholder or select-list column: an
// array of rows, each with an indicator, a length, a return code and the value in the client's
// external format. Select items describe query columns; LOB locators wrap internal LOBs and
// external files for the blob streams.
#include <QString>
#include <vector>

#include "oracle_oci/oci_wrapper.h"
#include "platform/oci/client/nls_lang.h"
#include "platform/rtl/types.h"

namespace quarnel::oci {

class TOCIStatement;

enum TOCIVarDataType {
  otUnknown,
  otSmallInt,
  otInteger,
  otFloat,
  otBCD,
  otNumber,
  otString,
  otChar,
  otRaw,
  otDateTime,
  otLong,
  otLongRaw,
  otCursor,
  otNestedDataSet,
  otCLOB,
  otBLOB,
  otCFile,
  otBFile,
  otROWID
};
inline constexpr int OCIVarDataTypeCount = otROWID + 1;

struct TOCIVarDataTypeInfo {
  ub2 SQLT;
  sb4 DefaultSize;
  const char* TraceName;
};
const TOCIVarDataTypeInfo& OCIVarDataTypeInfo(TOCIVarDataType type);
bool IsLongType(TOCIVarDataType type);
bool IsLobType(TOCIVarDataType type);
bool IsHandleType(TOCIVarDataType type);
// The client handle or descriptor type a handle type's rows hold; 0 for other types.
ub4 OCIHandleKind(TOCIVarDataType type);

enum TOCIVarType { odUnknown, odIn, odOut, odInOut, odRet, odDefine };
QString OCIVarTypeName(TOCIVarType type);

// The value formats of GetData and SetData.
enum TOCIDataKind { dkOracle, dkField, dkValue, dkAdopt };

// The 7-byte Oracle DATE and the platform date-time.
TDateTime OCIDateToDateTime(const ub1* date);
void DateTimeToOCIDate(TDateTime value, ub1* date);

class TOCIVariable : public TOCIHandle {
 public:
  explicit TOCIVariable(TOCIStatement* statement);
  ~TOCIVariable() override;

  QString Name;
  sb4 Position = 0;
  bool IsPLSQLTable = false;
  bool IsCaseSensitive = false;
  bool StrsTrim = false;
  bool StrsEmpty2Null = false;
  bool EnableLongString = false;
  QString DisplayName;

  sb4 DataSize() const { return dataSize_; }
  ub2 SQLT() const { return sqlt_; }
  sb4 ArrayLen() const { return arrayLen_; }
  ub4 CurElements() const { return curElements_; }
  TOCIVarDataType DataType() const { return dataType_; }
  TOCIVarType VarType() const { return varType_; }
  sb4 InrecDataSize() const { return inrecDataSize_; }
  bool PieceWise() const { return pieceWise_; }
  // 0 own (or no) buffer, 1 outside buffer with rows not yet initialised, 2 initialised.
  int BufferState() const { return bufferState_; }
  void* Buffer() const { return buffer_; }
  // Bytes of one row's element in the buffer.
  sb4 ElementSize() const;
  // Bytes of a row buffer for the current array length and element size.
  size_t BufferSize() const;

  void SetArrayLen(sb4 value);
  void SetDataSize(sb4 value);
  void SetInrecDataSize(sb4 value);
  void SetDataType(TOCIVarDataType value);
  void SetVarType(TOCIVarType value);
  void AssignBuffer(void* buffer);

  void Bind();
  void BindTo(TOCIStatement* statement);
  void Unbind();
  void CheckPrepared();

  void EnsureBuffer(sb4 row);
  void InitRows(sb4 row, bool allocate);
  void FreeHandles(sb4 row, bool free);
  void FreeBuffer();
  void ReinitRow(sb4 row);
  bool RowOwnsHandle(sb4 row);
  void SetIsNull(sb4 row, bool isNull);
  bool IsNotNull(sb4 row);
  bool GetDataAddress(sb4 row, void*& address, ub4& length);
  bool GetData(sb4 row, void* buffer, ub4& length, TOCIDataKind kind);
  void SetData(sb4 row, const void* buffer, sb4 length, TOCIDataKind kind);
  void SetBorrowedData(sb4 row, const void* buffer, sb4 length, TOCIDataKind kind);
  void AppendPiece(sb4 row, const void* buffer, ub4 length);
  QString GetAsText(sb4 row);

  // Per-row arrays of the buffer (EnsureBuffer first).
  sb2* Indicators() const { return static_cast<sb2*>(header()[0]); }
  ub2* Lengths() const { return static_cast<ub2*>(header()[1]); }
  ub2* ReturnCodes() const { return static_cast<ub2*>(header()[2]); }
  ub1* OwnedFlags() const { return static_cast<ub1*>(header()[3]); }
  ub1* Data() const { return static_cast<ub1*>(header()[4]); }
  // The statement the variable is bound to.
  TOCIStatement* Statement() const;

 private:
  struct Piece {
    ub4 Length;
    ub1* Value;
  };
  void** header() const { return static_cast<void**>(buffer_); }
  void LayOut();
  void UpdatePieceWise();
  ub1* Element(sb4 row) const { return Data() + static_cast<size_t>(row) * ElementSize(); }
  // The arrays follow each other unaligned, so elements are copied in and out.
  Piece GetPiece(sb4 row) const;
  void PutPiece(sb4 row, const Piece& piece) const;
  void FreePiece(sb4 row);
  void RowRange(sb4 row, sb4& first, sb4& last) const;
  ub4 TrimmedLength(const ub1* bytes, ub4 length) const;
  void LeavePieceList();

  void* buffer_ = nullptr;
  sb4 dataSize_ = 0;
  ub2 sqlt_ = 0;
  sb4 arrayLen_ = 1;
  ub4 curElements_ = 1;
  TOCIVarDataType dataType_ = otUnknown;
  TOCIVarType varType_ = odUnknown;
  int bufferState_ = 0;
  sb4 inrecDataSize_ = 4000;
  bool pieceWise_ = false;
  void* boundAddress_ = nullptr;
};

class TOCIDescriptor : public TOCIHandle {
 public:
  using TOCIHandle::TOCIHandle;
  // Frees an owned descriptor as a descriptor, never as a handle.
  ~TOCIDescriptor() override;
};

class TOCISelectItem final : public TOCIDescriptor {
 public:
  explicit TOCISelectItem(TOCIStatement* statement);

  sb4 Position = 0;
  bool EnableInteger = false;
  bool EnableBCD = false;
  bool EnableNumber = false;
  bool EnableLongString = false;
  bool EnableFixedString = false;
  bool EnableRequired = false;

  void GetParam();
  TOCIVarDataType GetVarDataType();
  sb4 GetDataSize();
  bool Nullable();
  QString ColumnName();
};

class TOCILobLocator : public TOCIDescriptor {
 public:
  TOCILobLocator(TOCIService* service, void* locator);
  ~TOCILobLocator() override;

  bool OwnsLocator = false;

  void AssignFrom(void* source);
  void Open(bool readOnly);
  void Close();
  bool IsOpen();
  bool IsInit();
  ub4 GetLength();
  void Read(void* buffer, ub4 bufferLength, ub4& amount, ub4 offset);
  void Write(void* buffer, ub4 bufferLength, ub4& amount, ub4 offset);
  void Trim(ub4 newLength);

 protected:
  bool IsFile() const { return HandleType == OCI_DTYPE_FILE; }
  OCILobLocator* Locator() const { return static_cast<OCILobLocator*>(Handle); }
  OCISvcCtx* ServiceHandle() const;
};

class TOCIIntLocator final : public TOCILobLocator {
 public:
  TOCIIntLocator(TOCIService* service, void* locator);
};

class TOCIExtLocator final : public TOCILobLocator {
 public:
  TOCIExtLocator(TOCIService* service, void* locator);
};

}  // namespace quarnel::oci
