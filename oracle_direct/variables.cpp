#include "oracle_direct/variables.h"

#include <cstring>

#include "oracle_direct/client_loader.h"
#include "oracle_direct/oracle_errors.h"
#include "oracle_direct/session.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"

namespace quarnel::oradirect {

namespace {
constexpr int kMaxTableSize = 65535;   // elements of one PL/SQL table in a stream
constexpr int kMaxStringSize = 32767;  // bytes of one string element in a stream
}  // namespace

int DeclaredElementSize(int dataType) {
  switch (dataType) {
    case 1:
    case 8:
    case 24:
      return 0;
    case 3:
      return 4;
    case 4:
      return 8;
    case 5:
    case 97:
      return 4001;
    case 10:
      return 32513;
    case 12:
      return 7;
    case 108:
    case 110:
    case 112:
    case 113:
    case 114:
    case 116:
      return 0;
    default:
      return -1;
  }
}

bool IsCharacterType(int dataType) {
  return dataType == 1 || dataType == 5 || dataType == 10 || dataType == 97;
}

bool IsComplexType(int dataType) {
  return dataType == 108 || dataType == 110 || (dataType >= 112 && dataType <= 114) ||
         dataType == 116;
}

TVariableData::TVariableData(const QString& name, int dataType) {
  const int size = DeclaredElementSize(dataType);
  if (size < 0) throw Exception(QStringLiteral("Unsupported variable type"));
  QString bare = name.startsWith(u':') ? name.mid(1) : name;
  Name = u':' + bare.toUpper();
  DataType = static_cast<qint16>(dataType);
  ElementSize = size;
  IsComplex = IsComplexType(dataType);
  OwnsData = !IsComplex;
  Indicators.assign(1, -1);
  if (OwnsData) Buffer.assign(static_cast<size_t>(size), '\0');
}

void TVariableData::SetArraySize(int count, int stringSize, TOracleSession* session) {
  if (count == ElementCount && (stringSize <= 0 || stringSize == ElementSize - 1)) return;
  Indicators.assign(static_cast<size_t>(count), -1);
  if (OwnsData) {
    if (DataType == 5 || DataType == 97) {
      const int cap = (session != nullptr ? session->MaxStringSize() : 2000) + 1;
      ElementSize = std::min(ElementSize, cap);
    }
    if (stringSize > 0) ElementSize = stringSize + 1;
    Buffer.assign(static_cast<size_t>(count) * static_cast<size_t>(ElementSize), '\0');
  }
  ElementCount = count;
}

void TVariableData::SetValue(int index, const Variant& value, TOracleSession* session) {
  if (index < 0 || index >= ElementCount)
    throw Exception(QStringLiteral("Index %1 out of range for variable %2").arg(index).arg(Name));
  if (value.IsEmpty() || value.IsNull()) {
    Indicators[static_cast<size_t>(index)] = -1;
    if (IsComplex) ComplexValue = nullptr;
    return;
  }
  char* element = Buffer.data() + static_cast<size_t>(index) * static_cast<size_t>(ElementSize);
  try {
    switch (DataType) {
      case 1:
      case 8: {
        const QByteArray bytes = ClientValueBytes(TextToServer(value.AsString(), session), Name);
        Buffer.assign(bytes.constData(), bytes.constData() + bytes.size());
        Buffer.push_back('\0');
        ElementSize = static_cast<qint32>(Buffer.size());
        ValueLength = static_cast<qint32>(bytes.size());
        Indicators[0] = 0;
        return;
      }
      case 3: {
        const qint32 number = value.AsInteger();
        std::memcpy(element, &number, sizeof number);
        break;
      }
      case 4: {
        const double number = value.AsDouble();
        std::memcpy(element, &number, sizeof number);
        break;
      }
      case 5:
      case 10:
      case 97: {
        QByteArray bytes = ClientValueBytes(TextToServer(value.AsString(), session), Name);
        bytes.truncate(ElementSize - 1);
        std::memcpy(element, bytes.constData(), static_cast<size_t>(bytes.size()));
        element[bytes.size()] = '\0';
        break;
      }
      case 12: {
        const TDateTime date =
            value.VarType() == varString ? StrToDateTime(value.AsString()) : value.AsDateTime();
        if (date == 0 && (session == nullptr || session->Preferences().ZeroDateIsNull())) {
          Indicators[static_cast<size_t>(index)] = -1;
          return;
        }
        EncodeOracleDate(date, reinterpret_cast<quint8*>(element));
        break;
      }
      case 24: {
        QByteArray bytes;
        if (value.VarType() == varString) {
          bytes = value.AsString().toLatin1();
        } else if (VarArrayDimCount(value) == 1) {
          LowBound = VarArrayLowBound(value, 1);
          for (int i = LowBound; i <= VarArrayHighBound(value, 1); ++i)
            bytes.append(static_cast<char>(value[i].AsInteger()));
        } else {
          throw Exception(QStringLiteral("Only one-dimensional array of bytes allowed for ") +
                          Name);
        }
        Buffer.assign(bytes.constData(), bytes.constData() + bytes.size());
        ElementSize = static_cast<qint32>(bytes.size());
        ValueLength = static_cast<qint32>(bytes.size());
        Indicators[0] = 0;
        return;
      }
      default:
        if (IsComplex) {
          // Objects travel as their address in a 64-bit integer.
          if (value.VarType() != varInt64 && value.VarType() != varInteger)
            throw Exception(QStringLiteral("Pass LongInt(Object) to complex variable ") + Name);
          ComplexValue = reinterpret_cast<void*>(static_cast<qintptr>(value.AsInt64()));
          Indicators[0] = ComplexValue != nullptr ? 0 : -1;
          return;
        }
        throw Exception(QStringLiteral("Unsupported variable type for ") + Name);
    }
  } catch (const EVariantError&) {
    throw Exception(QStringLiteral("Variant conversion error for variable ") + Name);
  } catch (const EConvertError&) {
    throw Exception(QStringLiteral("Variant conversion error for variable ") + Name);
  }
  Indicators[static_cast<size_t>(index)] = 0;
}

Variant TVariableData::GetValue(int index, const TOracleSession* session) const {
  if (index < 0 || index >= ElementCount || Indicators[static_cast<size_t>(index)] != 0)
    return Variant::Null();
  if (IsComplex) return Variant(static_cast<qint64>(reinterpret_cast<qintptr>(ComplexValue)));
  if (DataType == 1 || DataType == 8)
    return TextFromServer(ClientText(Buffer.data(), ValueLength), session);
  Variant result;
  const char* element =
      Buffer.data() + static_cast<size_t>(index) * static_cast<size_t>(ElementSize);
  ValueToVariant(element, DataType, DataType == 24 ? ValueLength : ElementSize, result, session);
  return result;
}

QString TVariableData::DisplayText(const TOracleSession* session) const {
  if (IsTable) return QStringLiteral("(PL/SQL Table)");
  if (ElementCount >= 2) return QStringLiteral("(Array)");
  switch (DataType) {
    case 8:
      return QStringLiteral("(Long)");
    case 24:
      return QStringLiteral("(Long Raw)");
    case 108:
      return QStringLiteral("(Object)");
    case 110:
      return QStringLiteral("(Reference)");
    case 112:
      return QStringLiteral("(CLOB)");
    case 113:
      return QStringLiteral("(BLOB)");
    case 114:
      return QStringLiteral("(BFile)");
    case 116:
      return QStringLiteral("(Cursor)");
    default:
      break;
  }
  const Variant value = GetValue(0, session);
  if (value.IsNull() || value.IsEmpty()) return QStringLiteral("Null");
  return value.AsString();
}

QByteArray TVariableData::StoredValue() const {
  if (Indicators.empty() || Indicators[0] == -1 || IsComplex) return {};
  if (IsCharacterType(DataType)) {
    const size_t limit = std::min<size_t>(Buffer.size(), static_cast<size_t>(ElementSize));
    const size_t length = strnlen(Buffer.data(), limit);
    return QByteArray(Buffer.data(), static_cast<qsizetype>(length)) + '\0';
  }
  return QByteArray(Buffer.data(),
                    std::min<qsizetype>(ElementSize, static_cast<qsizetype>(Buffer.size())));
}

int TVariables::IndexOf(const QString& name) const {
  QString key = name.startsWith(u':') ? name : u':' + name;
  key = key.toUpper();
  for (int i = 0; i < Count(); ++i)
    if (Items_[static_cast<size_t>(i)]->Name == key) return i;
  return -1;
}

TVariableData* TVariables::Find(const QString& name) {
  const int index = IndexOf(name);
  return index < 0 ? nullptr : Items_[static_cast<size_t>(index)].get();
}

TVariableData& TVariables::Declare(const QString& name, int dataType) {
  auto variable = std::make_unique<TVariableData>(name, dataType);
  const int index = IndexOf(variable->Name);
  if (index >= 0) {
    Items_[static_cast<size_t>(index)] = std::move(variable);
    return *Items_[static_cast<size_t>(index)];
  }
  Items_.push_back(std::move(variable));
  return *Items_.back();
}

TVariableData& TVariables::DeclareTable(const QString& name, int dataType, int tableSize,
                                        int stringSize) {
  TVariableData& variable = Declare(name, dataType);
  variable.IsTable = true;
  variable.SetArraySize(tableSize, stringSize, Session());
  return variable;
}

void TVariables::Delete(int index) { Items_.erase(Items_.begin() + index); }

void TVariables::AssignTo(TVariables& target) const {
  if (Owner_ == nullptr || target.Owner_ == nullptr)
    throw EConvertError(QStringLiteral("Can only Assign TVariables owned by a TOracleQuery"));
  target.Clear();
  for (const auto& source : Items_) {
    if (source->IsTable) {
      target.DeclareTable(source->Name, source->DataType, source->ElementCount,
                          IsCharacterType(source->DataType) ? source->ElementSize - 1 : 0);
    } else {
      TVariableData& copy = target.Declare(source->Name, source->DataType);
      copy.SetValue(0, source->GetValue(0, Session()), target.Session());
    }
  }
}

void TVariables::WriteData(TStream& stream) const {
  stream.WriteInt32(3);
  stream.WriteInt32(Count());
  for (const auto& variable : Items_) {
    const QByteArray name = variable->Name.toLatin1();
    stream.WriteInt32(static_cast<qint32>(name.size()));
    stream.WriteBytes(name);
    stream.WriteInt32(variable->DataType);
    const QByteArray value = variable->StoredValue();
    stream.WriteInt32(static_cast<qint32>(value.size()));
    stream.WriteBytes(value);
    stream.WriteInt32(variable->IsTable ? 1 : 0);
    if (variable->IsTable) {
      stream.WriteInt32(variable->ElementCount);
      stream.WriteInt32(IsCharacterType(variable->DataType) ? variable->ElementSize - 1 : 0);
    }
  }
}

namespace {

// Reads the stream's values checked against the bytes left, so that no length read from the
// stream is trusted before it is known to fit.
class TCheckedReader {
 public:
  explicit TCheckedReader(TStream& stream)
      : Stream_(stream), Start_(stream.Position()), End_(stream.Size()) {}
  qint64 Left() { return End_ - Stream_.Position(); }
  [[noreturn]] void Fail(const QString& what) {
    throw EReadError(QStringLiteral("Invalid Query variables data at offset %1: %2")
                         .arg(Stream_.Position() - Start_)
                         .arg(what));
  }
  qint32 Int(const char* what) {
    if (Left() < 4) Fail(QStringLiteral("the stream ends before the %1").arg(QLatin1String(what)));
    return Stream_.ReadInt32();
  }
  QByteArray Bytes(qint32 count, const char* what) {
    if (count < 0 || count > Left())
      Fail(QStringLiteral("%1 bytes of %2 do not fit").arg(count).arg(QLatin1String(what)));
    return Stream_.ReadBytes(count);
  }

 private:
  TStream& Stream_;
  qint64 Start_;
  qint64 End_;
};

}  // namespace

void TVariables::ReadData(TStream& stream) {
  Clear();
  TCheckedReader reader(stream);
  const qint32 version = reader.Int("version");
  if (version > 3) throw EReadError(QStringLiteral("Invalid version of Query variables"));
  if (version < 1) reader.Fail(QStringLiteral("version %1").arg(version));
  const qint32 count = reader.Int("count");
  const qint64 smallest = 8 + (version >= 2 ? 4 : 0) + (version >= 3 ? 4 : 0);
  if (count < 0 || count * smallest > reader.Left())
    reader.Fail(QStringLiteral("%1 variables do not fit").arg(count));
  TVariables read(Owner_);
  for (qint32 i = 0; i < count; ++i) {
    const qint32 nameLength = reader.Int("name length");
    const QByteArray name = reader.Bytes(nameLength, "a name");
    if (name.isEmpty() || name == ":") reader.Fail(QStringLiteral("an empty variable name"));
    const qint32 type = reader.Int("type");
    if (DeclaredElementSize(type) < 0)
      reader.Fail(QStringLiteral("unsupported variable type %1").arg(type));
    TVariableData& variable = read.Declare(QString::fromLatin1(name), type);
    if (version >= 2) {
      const qint32 length = reader.Int("value length");
      const QByteArray value = reader.Bytes(length, "a value");
      if (length > 0 && !variable.IsComplex) {
        if (variable.Buffer.empty() || variable.DataType == 8 || variable.DataType == 24 ||
            variable.DataType == 1) {
          variable.Buffer.assign(value.constData(), value.constData() + value.size());
          variable.ElementSize = length;
          variable.ValueLength = length;
          if (IsCharacterType(type) || type == 8)
            variable.ValueLength =
                static_cast<qint32>(strnlen(value.constData(), static_cast<size_t>(length)));
        } else {
          // Bytes beyond the variable's buffer are dropped, never copied past it.
          std::memcpy(variable.Buffer.data(), value.constData(),
                      std::min(variable.Buffer.size(), static_cast<size_t>(value.size())));
          if (IsCharacterType(type)) variable.Buffer.back() = '\0';
        }
        variable.Indicators[0] = 0;
      }
    }
    if (version >= 3) {
      const qint32 table = reader.Int("table flag");
      if (table != 0 && table != 1) reader.Fail(QStringLiteral("table flag %1").arg(table));
      if (table == 1) {
        const qint32 size = reader.Int("table size");
        const qint32 stringSize = reader.Int("string size");
        if (size < 1 || size > kMaxTableSize)
          reader.Fail(QStringLiteral("table size %1").arg(size));
        if (stringSize < 0 || stringSize > kMaxStringSize)
          reader.Fail(QStringLiteral("string size %1").arg(stringSize));
        variable.IsTable = true;
        variable.SetArraySize(size, stringSize, Session());
      }
    }
  }
  Items_ = std::move(read.Items_);
}

bool TVariables::DataStored(const TVariables* ancestor) const {
  if (ancestor == nullptr) return Count() > 0;
  if (ancestor->Count() != Count()) return true;
  for (int i = 0; i < Count(); ++i) {
    const TVariableData& a = Items(i);
    const TVariableData& b = ancestor->Items(i);
    if (a.Name != b.Name || a.DataType != b.DataType || a.Indicators[0] != b.Indicators[0] ||
        a.IsTable != b.IsTable)
      return true;
    if (a.IsTable && (a.ElementCount != b.ElementCount || a.ElementSize != b.ElementSize))
      return true;
    if (a.StoredValue() != b.StoredValue()) return true;
  }
  return false;
}

void TFieldData::Allocate(int rows, int bufferSize) {
  Rows = rows;
  BufferSize = bufferSize;
  Buffer.assign(static_cast<size_t>(rows) * static_cast<size_t>(std::max(bufferSize, 0)), '\0');
  Indicators.assign(static_cast<size_t>(rows), 0);
  Lengths.assign(static_cast<size_t>(rows), 0);
  ReturnCodes.assign(static_cast<size_t>(rows), 0);
}

TFieldData::~TFieldData() {
  ValueHolder.reset();
  if (!OracleClientLoaded() || !OCI8Available) return;
  auto rowPointers = [&](auto&& freeOne) {
    if (BufferSize < static_cast<qint32>(sizeof(void*))) return;
    for (int row = 0; row < Rows; ++row) {
      void* pointer = nullptr;
      std::memcpy(&pointer,
                  Buffer.data() + static_cast<size_t>(row) * static_cast<size_t>(BufferSize),
                  sizeof pointer);
      if (pointer != nullptr) freeOne(pointer);
    }
  };
  try {
    if (BufferType == SQLT_CLOB || BufferType == SQLT_BLOB)
      rowPointers([](void* p) { OCIDescriptorFree(p, OCI_DTYPE_LOB); });
    else if (BufferType == SQLT_BFILEE)
      rowPointers([](void* p) { OCIDescriptorFree(p, OCI_DTYPE_FILE); });
    else if (BufferType == SQLT_RSET)
      rowPointers([](void* p) { OCIHandleFree(p, OCI_HTYPE_STMT); });
    else if ((BufferType == SQLT_NTY || BufferType == SQLT_REF) && Environment != nullptr)
      rowPointers([&](void* p) { OCIObjectFree(Environment, ErrorHandle, p, 0); });
    if (TypeDescriptor != nullptr && Environment != nullptr)
      OCIObjectUnpin(Environment, ErrorHandle, TypeDescriptor);
    if (TypeRef != nullptr && Environment != nullptr)
      OCIObjectFree(Environment, ErrorHandle, TypeRef, 0);
  } catch (...) {
  }
}

}  // namespace quarnel::oradirect
