#pragma once
// Bind variables and column buffers laid out for the client library's array calls, and the
// binary "Data" stream in which a list of variables is kept with the component that owns it.
#include <QString>
#include <memory>
#include <vector>

#include "platform/oci/client/oci_api.h"
#include "platform/rtl/object.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/variant.h"

namespace quarnel::oradirect {

class TOracleSession;

// The element size a declaration gives a type; -1 for a type no variable may have.
int DeclaredElementSize(int dataType);
bool IsCharacterType(int dataType);
bool IsComplexType(int dataType);

class TVariableData {
 public:
  TVariableData(const QString& name, int dataType);

  QString Name;  // ":" and the upper-cased name
  qint16 DataType = 0;
  qint32 ElementSize = 0;
  std::vector<char> Buffer;        // owned elements (ElementCount x ElementSize)
  void* ComplexValue = nullptr;    // the object of a complex variable (not owned)
  std::vector<qint16> Indicators;  // -1 null, 0 a value
  qint32 ValueLength = 0;
  qint32 LowBound = 0;
  qint32 ElementCount = 1;
  bool IsTable = false;
  qint32 TableCount = 0;
  bool OwnsData = true;
  bool IsComplex = false;
  OCIBind* BindHandle = nullptr;
  const void* LastBoundBuffer = nullptr;

  // The element storage the library binds: the buffer, or the object of a complex variable.
  void* Data() { return IsComplex ? ComplexValue : static_cast<void*>(Buffer.data()); }
  void SetArraySize(int count, int stringSize, TOracleSession* session);
  void SetValue(int index, const Variant& value, TOracleSession* session);
  Variant GetValue(int index, const TOracleSession* session) const;
  QString DisplayText(const TOracleSession* session) const;
  // The bytes the stream keeps for the first element: the text and its zero for character
  // types, the element otherwise; empty when null.
  QByteArray StoredValue() const;
};

// The owner of a variable list: the statement component.
class TVariablesOwner {
 public:
  virtual ~TVariablesOwner() = default;
  virtual TOracleSession* VariablesSession() const = 0;
};

class TVariables {
 public:
  explicit TVariables(TVariablesOwner* owner = nullptr) : Owner_(owner) {}

  int Count() const { return static_cast<int>(Items_.size()); }
  TVariableData& Items(int index) { return *Items_.at(static_cast<size_t>(index)); }
  const TVariableData& Items(int index) const { return *Items_.at(static_cast<size_t>(index)); }
  int IndexOf(const QString& name) const;
  TVariableData* Find(const QString& name);
  // Declares a variable (a redeclaration replaces one of the same name); raises "Unsupported
  // variable type" for any other code.
  TVariableData& Declare(const QString& name, int dataType);
  TVariableData& DeclareTable(const QString& name, int dataType, int tableSize, int stringSize);
  void Delete(int index);
  void Clear() { Items_.clear(); }
  TVariablesOwner* Owner() const { return Owner_; }
  TOracleSession* Session() const { return Owner_ ? Owner_->VariablesSession() : nullptr; }

  // Raises EConvertError "Can only Assign TVariables owned by a TOracleQuery" unless both lists
  // have a statement owner.
  void AssignTo(TVariables& target) const;

  // The "Data" property: written in version 3, read in versions 1 to 3. A short or damaged
  // stream raises EReadError naming the offset and leaves the list empty.
  void WriteData(TStream& stream) const;
  void ReadData(TStream& stream);
  // Whether "Data" is stored: with no ancestor when not empty, else when it differs.
  bool DataStored(const TVariables* ancestor) const;

 private:
  TVariablesOwner* Owner_;
  std::vector<std::unique_ptr<TVariableData>> Items_;
};

// One piece of a LONG or LONG RAW column fetched piecewise.
struct TLongPiece {
  qint32 Capacity = 0;
  qint32 Length = 0;
  std::vector<char> Data;
};

// One result column with its fetch buffers. It owns the buffers, its value holder and the
// library objects in its rows (LOB descriptors, cursor statements, object instances).
struct TFieldData {
  TFieldData() = default;
  ~TFieldData();
  TFieldData(const TFieldData&) = delete;
  TFieldData& operator=(const TFieldData&) = delete;

  qint32 DataSize = 0;
  qint16 InternalType = 0;
  QString Name;
  qint16 Precision = 0, Scale = 0, Nullable = 0;
  qint16 BufferType = 0;
  qint32 BufferSize = 0;
  qint32 Rows = 0;
  std::vector<char> Buffer;
  std::vector<qint16> Indicators;
  std::vector<quint16> Lengths;
  // The client's return code per row (for a long value read in pieces, that of its last piece).
  std::vector<quint16> ReturnCodes;
  std::vector<TLongPiece> LongPieces;
  OCIType* TypeDescriptor = nullptr;
  OCIRef* TypeRef = nullptr;
  std::vector<void*> ObjectIndicators;
  QString TypeName;
  qint16 TypeCode = 0;
  OCIEnv* Environment = nullptr;  // used to free the library objects
  OCIError* ErrorHandle = nullptr;
  std::unique_ptr<TObject> ValueHolder;

  void Allocate(int rows, int bufferSize);
};

}  // namespace quarnel::oradirect
