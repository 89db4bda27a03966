#include "oracle_oci/oci_params.h"

#include <cstring>

#include "oracle_oci/oci_dataset.h"
#include "oracle_oci/oci_messages.h"
#include "oracle_oci/oci_nested_dataset.h"
#include "oracle_oci/oci_query.h"
#include "oracle_oci/oci_statement.h"
#include "oracle_oci/oci_streams.h"
#include "platform/db/dataset.h"
#include "platform/db/params.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"

namespace quarnel::oci {

namespace {

[[noreturn]] void ParamError(int number) { OCIDBError(OCIMessage(number), nullptr); }

bool IsTextValueType(TOCIVarDataType t) {
  return t == otString || t == otChar || t == otLong || t == otROWID || t == otNumber;
}

bool IsBinaryValueType(TOCIVarDataType t) { return t == otRaw || t == otLongRaw; }

// The variant kind an assigned value is converted to before it is stored; varEmpty for none.
TVarType VariantTypeOf(TOCIVarDataType t) {
  switch (t) {
    case otSmallInt:
    case otInteger:
      return varInteger;
    case otFloat:
      return varDouble;
    case otBCD:
      return varCurrency;
    case otDateTime:
      return varDate;
    case otNumber:
    case otString:
    case otChar:
    case otRaw:
    case otLong:
    case otLongRaw:
    case otROWID:
      return varString;
    default:
      return varEmpty;
  }
}

bool IsCursorOrLob(TOCIVarDataType t) { return t == otCursor || IsLobType(t); }

}  // namespace

TOCIVarDataType ParamFieldTypeToOCIType(TFieldType type) { return FieldTypeToOCIType(type); }

TOCIVarType ParamTypeToVarType(TParamType type) {
  switch (type) {
    case ptInput:
      return odIn;
    case ptOutput:
    case ptResult:
      return odOut;
    case ptInputOutput:
      return odInOut;
    default:
      return odUnknown;
  }
}

// ---------------------------------------------------------------------------------------------
// TOciParam

TOciParam::TOciParam(TCollection* collection)
    : TCollectionItem(nullptr), variable_(std::make_unique<TOCIVariable>(nullptr)) {
  if (auto* params = dynamic_cast<TOciParams*>(collection)) {
    if (TOCIDataSet* ds = params->DataSet()) {
      ds->FetchParams().SetToVariable(variable_.get());
      ds->DataFormat().SetToVariable(variable_.get());
    }
  }
}

TOciParam::~TOciParam() {
  try {
    variable_->Unbind();
  } catch (const std::exception&) {
  }
}

TOciParams* TOciParam::Params() const { return dynamic_cast<TOciParams*>(Collection()); }

TOCIDataSet* TOciParam::DataSet() const {
  TOciParams* params = Params();
  return params != nullptr ? params->DataSet() : nullptr;
}

void TOciParam::SetArrayLen(qint32 value) {
  if (value != variable_->ArrayLen()) variable_->SetArrayLen(value);
}

void TOciParam::SetODataSize(qint32 value) {
  if (value != variable_->DataSize()) variable_->SetDataSize(value);
}

QString TOciParam::Name() const { return OName().mid(1); }

QString TOciParam::DisplayName() const {
  const QString name = Name();
  return name.isEmpty() ? TCollectionItem::DisplayName() : name;
}

TFieldType TOciParam::DataType() const { return OCITypeToFieldType(ODataType()); }

TParamType TOciParam::ParamType() const {
  TParamType result = ptUnknown;
  switch (OParamType()) {
    case odIn:
      result = ptInput;
      break;
    case odOut:
    case odRet:
      result = ptOutput;
      break;
    case odInOut:
      result = ptInputOutput;
      break;
    default:
      break;
  }
  if (result == ptOutput) {
    const QString name = Name();
    if (name.left(6).toUpper() == QLatin1String("RESULT") &&
        (name.size() == 6 || name.at(6) == u'$'))
      result = ptResult;
  }
  return result;
}

bool TOciParam::IsNulls(int index) const {
  const TOCIVarDataType type = ODataType();
  if (type == otUnknown) return true;
  if (IsHandleType(type)) {
    TOCIDataSet* ds = DataSet();
    if (ds != nullptr && ds->IsDesigning()) return true;
    // Handle elements exist only once the parameter is bound to a statement.
    if (variable_->Buffer() == nullptr && variable_->Owner == nullptr) return true;
  }
  return !variable_->IsNotNull(index);
}

void TOciParam::SetIsNulls(int index, bool value) {
  if (value && ODataType() != otUnknown) variable_->SetData(index, nullptr, 0, dkValue);
}

void TOciParam::SetNullIndicator(int index, bool isNull) { variable_->SetIsNull(index, isNull); }

Variant TOciParam::Values(int index) const {
  const TOCIVarDataType type = ODataType();
  if (IsCursorOrLob(type)) ParamError(81);
  if (IsNulls(index)) return Variant::Null();
  alignas(8) char small[8] = {};
  ub4 length = 0;
  switch (type) {
    case otSmallInt: {
      variable_->GetData(index, small, length, dkValue);
      qint16 v = 0;
      std::memcpy(&v, small, 2);
      return Variant(static_cast<int>(v));
    }
    case otInteger: {
      variable_->GetData(index, small, length, dkValue);
      qint32 v = 0;
      std::memcpy(&v, small, 4);
      return Variant(static_cast<int>(v));
    }
    case otFloat: {
      variable_->GetData(index, small, length, dkValue);
      double v = 0;
      std::memcpy(&v, small, 8);
      return Variant(v);
    }
    case otBCD: {
      variable_->GetData(index, small, length, dkValue);
      qint64 v = 0;
      std::memcpy(&v, small, 8);
      return Variant(Currency::FromScaled(v).ToDouble());
    }
    case otDateTime: {
      variable_->GetData(index, small, length, dkValue);
      double v = 0;
      std::memcpy(&v, small, 8);
      return Variant::FromDate(v);
    }
    case otString:
    case otChar:
    case otRaw:
    case otLong:
    case otLongRaw:
    case otROWID: {
      void* address = nullptr;
      if (!variable_->GetDataAddress(index, address, length) || address == nullptr)
        return Variant(QString());
      const char* bytes = static_cast<const char*>(address);
      if (IsBinaryValueType(type))
        return Variant(QString::fromLatin1(bytes, static_cast<qsizetype>(length)));
      return Variant(FromClientText(bytes, static_cast<qsizetype>(length)));
    }
    default:
      return Variant();
  }
}

void TOciParam::SetValues(int index, const Variant& value) {
  Variant v = value;
  const TOCIVarDataType own = ODataType();
  if (own != otUnknown && !v.IsEmpty() && !v.IsNull()) {
    if (IsCursorOrLob(own)) ParamError(81);
    const TVarType target = VariantTypeOf(own);
    if (target == varEmpty) ParamError(80);
    if (v.VarType() == varBoolean && target != varString) {
      // Booleans reach the server as the data format's values (below).
    } else if (v.VarType() != target) {
      v = VarAsType(v, target);
    }
  }
  if (v.VarType() == varFMTBcd) {
    // An exact decimal goes as the float that holds it, else as its text with a point.
    const TBcd bcd = v.AsBcd();
    TBcd back;
    const double d = BcdToDouble(bcd);
    v = BcdFromDouble(d, back) && BcdCompare(back, bcd) == 0 ? Variant(d) : Variant(BcdToText(bcd));
  }
  TOCIVarDataType found = otUnknown;
  switch (v.VarType()) {
    case varEmpty:
    case varNull:
      break;
    case varInteger:
      found = otInteger;
      break;
    case varInt64:
      if (v.AsInt64() < INT32_MIN || v.AsInt64() > INT32_MAX) ParamError(80);
      v = Variant(static_cast<int>(v.AsInt64()));
      found = otInteger;
      break;
    case varDouble:
      found = otFloat;
      break;
    case varCurrency:
      found = otBCD;
      break;
    case varDate:
      found = otDateTime;
      break;
    case varString:
      found = otString;
      break;
    case varBoolean: {
      TOCIDataSet* ds = DataSet();
      if (ds == nullptr) ParamError(80);
      SetValues(index, GetOBoolValue(&ds->DataFormat(), v.AsBoolean()));
      return;
    }
    default:
      ParamError(80);
  }
  Bound = !v.IsEmpty();
  if (v.IsEmpty() || v.IsNull()) {
    if (own != otUnknown && !IsCursorOrLob(own)) variable_->SetData(index, nullptr, 0, dkValue);
    return;
  }
  if (own == otUnknown) SetODataType(found);
  const TOCIVarDataType type = ODataType();
  switch (type) {
    case otSmallInt: {
      const auto s = static_cast<qint16>(v.AsInteger());
      variable_->SetData(index, &s, 2, dkValue);
      break;
    }
    case otInteger: {
      const qint32 i = v.AsInteger();
      variable_->SetData(index, &i, 4, dkValue);
      break;
    }
    case otFloat: {
      const double d = v.AsDouble();
      variable_->SetData(index, &d, 8, dkValue);
      break;
    }
    case otBCD: {
      const qint64 c = v.AsCurrency().Scaled;
      variable_->SetData(index, &c, 8, dkValue);
      break;
    }
    case otDateTime: {
      const double d = v.AsDateTime();
      variable_->SetData(index, &d, 8, dkValue);
      break;
    }
    default: {
      const QString text = v.AsString();
      const QByteArray bytes =
          IsBinaryValueType(type) ? text.toLatin1() : ValueToClientText(text, Name());
      variable_->SetData(index, bytes.constData(), static_cast<sb4>(bytes.size()), dkValue);
      break;
    }
  }
}

QString TOciParam::AsStrings(int index) const {
  if (IsNulls(index)) return QString();
  return VarToStr(Values(index));
}

void TOciParam::SetAsStrings(int index, const QString& value) {
  const TOCIVarDataType type =
      ODataType() == otString || ODataType() == otChar ? ODataType() : otString;
  const QByteArray bytes = ValueToClientText(value, Name());
  SetData(index, bytes.constData(), type, static_cast<sb4>(bytes.size()));
}

void TOciParam::SetAsLongs(int index, const QString& value) {
  const QByteArray bytes = ValueToClientText(value, Name());
  SetData(index, bytes.constData(), otLong, static_cast<sb4>(bytes.size()));
}

void TOciParam::SetAsBooleans(int index, bool value) {
  if (TOCIDataSet* ds = DataSet()) SetValues(index, GetOBoolValue(&ds->DataFormat(), value));
}

quintptr TOciParam::AsHandles(int index) const {
  if (!IsHandleType(ODataType())) ParamError(84);
  void* address = nullptr;
  ub4 length = 0;
  variable_->GetDataAddress(index, address, length);
  void* handle = nullptr;
  if (address != nullptr) std::memcpy(&handle, address, sizeof handle);
  return reinterpret_cast<quintptr>(handle);
}

void TOciParam::SetData(int index, const void* buffer, TOCIVarDataType type, sb4 length) {
  Bound = true;
  SetODataType(type);
  // Raw text of one element sets the element's size to fit; in an array the other elements'
  // values would go with a resize, so the variable refuses a longer text there.
  if ((type == otString || type == otChar || type == otRaw) && length > ODataSize() &&
      ArrayLen() == 1)
    SetODataSize(length);
  variable_->SetData(index, buffer, length, dkValue);
}

void TOciParam::Clear() {
  if (ODataType() == otUnknown) return;
  for (int i = 0; i < ArrayLen(); ++i) variable_->SetData(i, nullptr, 0, dkValue);
}

std::unique_ptr<TStream> TOciParam::GetStream(int index, TBlobStreamMode mode) {
  switch (ODataType()) {
    case otString:
    case otChar:
    case otRaw:
    case otLong:
    case otLongRaw:
    case otROWID:
      return std::make_unique<TOCILongStream>(this, mode, index);
    case otCLOB:
    case otBLOB:
      return std::make_unique<TOCIILOBStream>(this, mode, index);
    case otCFile:
    case otBFile:
      return std::make_unique<TOCIFILEStream>(this, mode, index);
    default:
      OCIDBErrorFmt(OCIMessage(120), {QStringLiteral("Param \"") + OName() + u'"'}, nullptr);
  }
}

void TOciParam::LoadFromStream(TStream& stream, TFieldType type, int index) {
  SetDataType(type);
  stream.SetPosition(0);
  const TOCIVarDataType t = ODataType();
  if (t == otCLOB || t == otBLOB) {
    TOCIILOBStream lob(this, bmWrite, index);
    CopyStream(&lob, &stream);
    Bound = true;
    return;
  }
  const QByteArray bytes = stream.ReadBytes(stream.Size());
  if (variable_->PieceWise() || t == otLong || t == otLongRaw) {
    SetData(index, bytes.constData(), t, static_cast<sb4>(bytes.size()));
    return;
  }
  SetValues(index, Variant(IsBinaryValueType(t) ? QString::fromLatin1(bytes)
                                                : FromClientText(bytes.constData(), bytes.size())));
}

bool TOciParam::IsStreamValued() const {
  const TOCIVarDataType t = ODataType();
  return t == otLong || t == otLongRaw || IsLobType(t);
}

namespace {
bool IsStreamValuedField(TField* field) {
  return field->IsBlob() && dynamic_cast<TOCIDataSet*>(field->DataSet()) != nullptr;
}
}  // namespace

void TOciParam::AssignDefinition(const TOciParam& source) {
  SetODataType(source.ODataType());
  if (OParamType() == odUnknown) SetOParamType(source.OParamType());
  SetOName(source.OName());
  SetODataSize(source.ODataSize());
  SetArrayLen(source.ArrayLen());
  SetIsPLSQLTable(source.IsPLSQLTable());
  SetIsCaseSensitive(source.IsCaseSensitive());
  Bound = source.Bound;
}

void TOciParam::AssignValues(const TOciParam& source) {
  const TOCIVarType dir = OParamType();
  const TOCIVarDataType type = ODataType();
  if (dir != odUnknown && dir != odIn && dir != odInOut) return;
  if (type == otUnknown || type == otCursor) return;
  if (ODataSize() < 1 && type != otLong && type != otLongRaw) return;
  if (ArrayLen() < 1) return;
  if (IsStreamValued() && source.IsStreamValued()) return;
  for (int i = 0; i < ArrayLen() && i < source.ArrayLen(); ++i) {
    void* address = nullptr;
    ub4 length = 0;
    if (source.variable_->GetDataAddress(i, address, length) && address != nullptr)
      variable_->SetData(i, address, static_cast<sb4>(length), dkOracle);
    else
      variable_->SetData(i, nullptr, 0, dkOracle);
  }
}

void TOciParam::Assign(TObject* source) {
  if (auto* param = dynamic_cast<TOciParam*>(source)) {
    if (param == this) return;
    AssignDefinition(*param);
    AssignValues(*param);
  } else if (auto* field = dynamic_cast<TField*>(source)) {
    AssignField(field, -1);
  } else if (auto* strings = dynamic_cast<TStrings*>(source)) {
    AssignFromStrings(*strings);
  } else if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
    AssignBitmap(*bitmap);
  } else if (auto* picture = dynamic_cast<TPicture*>(source);
             picture != nullptr && dynamic_cast<TBitmap*>(picture->Graphic()) != nullptr) {
    AssignBitmap(*dynamic_cast<TBitmap*>(picture->Graphic()));
  } else if (auto* nested = dynamic_cast<TOCINestedDataSet*>(source)) {
    // The data set reads the cursor this parameter returns.
    SetODataType(otCursor);
    nested->Assign(this);
  } else {
    throw EConvertError(
        QStringLiteral("Cannot assign a %1 to a %2")
            .arg(source != nullptr ? source->ClassName() : QStringLiteral("nil"), ClassName()));
  }
}

void TOciParam::AssignBitmap(const TBitmap& bitmap) {
  TMemoryStream stream;
  bitmap.SaveToStream(stream);
  // The bitmap's file bytes are binary: as a graphic (no Oracle type) they would go as text and
  // end at their first zero byte.
  LoadFromStream(stream, ftBlob, 0);
}

void TOciParam::AssignFromStrings(const TStrings& source) {
  if (!IsPLSQLTable()) {
    SetAsLong(source.Text());
    return;
  }
  if (ArrayLen() < source.Count()) SetArrayLen(source.Count());
  for (int i = 0; i < ArrayLen(); ++i) {
    if (i < source.Count() && !source.Strings(i).isEmpty())
      SetAsStrings(i, source.Strings(i));
    else if (ODataType() != otUnknown)
      variable_->SetData(i, nullptr, 0, dkValue);
  }
}

void TOciParam::Assign(const TParam& source) {
  SetDataType(source.DataType());
  SetName(source.Name());
  if (ParamType() == ptUnknown) SetParamType(source.ParamType());
  if (source.IsNull())
    Clear();
  else
    SetValue(source.Value());
  Bound = source.Bound();
}

void TOciParam::AssignTo(TObject* dest) const {
  if (auto* field = dynamic_cast<TField*>(dest)) {
    if (IsStreamValued() && IsStreamValuedField(field)) return;
    field->SetValue(Value());
  } else if (auto* strings = dynamic_cast<TStrings*>(dest)) {
    AssignToStrings(*strings);
  } else {
    throw EConvertError(
        QStringLiteral("Cannot assign a %1 to a %2")
            .arg(ClassName(), dest != nullptr ? dest->ClassName() : QStringLiteral("nil")));
  }
}

void TOciParam::AssignToStrings(TStrings& dest) const {
  if (!IsPLSQLTable()) {
    dest.SetText(AsLong());
    return;
  }
  dest.Clear();
  int last = -1;
  for (int i = 0; i < ArrayLen(); ++i)
    if (!IsNulls(i)) last = i;
  for (int i = 0; i <= last; ++i) dest.Add(AsStrings(i));
}

void TOciParam::AssignTo(TParam& dest) const {
  const bool wasUnknown = dest.ParamType() == ptUnknown;
  dest.SetDataType(DataType());
  if (IsNull())
    dest.Clear();
  else
    dest.SetValue(Value());
  dest.SetBound(Bound);
  dest.SetName(Name());
  if (wasUnknown) dest.SetParamType(ParamType());
}

void TOciParam::DefineFromField(TField* field) {
  SetArrayLen(1);
  qint32 size = -1;
  auto* ds = dynamic_cast<TOCIDataSet*>(field->DataSet());
  if (field->DataType() == ftString && dynamic_cast<TStringField*>(field) != nullptr &&
      ds != nullptr && field->FieldNo() > 0 && ds->Active() &&
      ds->GetFieldVarType(field->FieldNo()) == otChar) {
    SetDataType(ftFixedChar);
    size = field->Size();
  } else if (field->DataType() == ftMemo && field->Size() >= 256) {
    SetDataType(ftString);
    size = field->Size();
  } else if (ds != nullptr && ds->Active() && field->FieldNo() > 0 &&
             (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc)) {
    SetODataType(ds->GetFieldVarType(field->FieldNo()));
    size = ds->RowCache()->GetVariable(field->FieldNo())->DataSize();
  } else {
    SetDataType(field->DataType());
    const TOCIVarDataType t = ODataType();
    if (t == otString || t == otChar || t == otRaw || t == otLong || t == otLongRaw || t == otROWID)
      size = field->Size();
  }
  if (size >= 0) SetODataSize(size);
  Clear();
}

void TOciParam::AssignFieldValue(TField* field, const Variant& value, int index) {
  if (index == -1) {
    DefineFromField(field);
    index = 0;
  }
  if (!value.IsEmpty()) {
    SetValues(index, value);
  } else if (IsStreamValued() && IsStreamValuedField(field)) {
    std::unique_ptr<TStream> source = field->DataSet()->CreateBlobStream(field, bmRead);
    std::unique_ptr<TStream> target = GetStream(index, bmWrite);
    if (source) CopyStream(target.get(), source.get());
  } else {
    SetValues(index, field->Value());
  }
  Bound = true;
}

void TOciParam::AssignField(TField* field, int index) {
  AssignFieldValue(field, Variant(), index);
  SetName(field->FieldName());
}

void TOciParam::StoreElementHandle(int index, void* handle) {
  // The handle stays its giver's: the parameter only refers to it and never frees it.
  variable_->SetBorrowedData(index, &handle, sizeof handle, dkValue);
  Bound = true;
}

void TOciParam::AssignByRef(TObject* source, int index) {
  if (auto* field = dynamic_cast<TField*>(source)) {
    auto* ds = dynamic_cast<TOCIDataSet*>(field->DataSet());
    if (ds == nullptr || field->FieldNo() < 1) ParamError(83);
    const TOCIVarDataType type = ds->GetFieldVarType(field->FieldNo());
    TRecordBuffer buffer = ds->ActiveRecordBuffer();
    if (!IsCursorOrLob(type) || buffer == nullptr) ParamError(83);
    if (index == -1) {
      DefineFromField(field);
      index = 0;
    } else if (ODataType() != type) {
      ParamError(83);
    }
    void* address = nullptr;
    ub4 length = 0;
    ds->RowCache()->GetFieldAddress(ds->BufferRow(buffer), field->FieldNo(), length, address);
    void* handle = nullptr;
    if (address != nullptr) std::memcpy(&handle, address, sizeof handle);
    StoreElementHandle(index, handle);
    return;
  }
  if (auto* param = dynamic_cast<TOciParam*>(source)) {
    if (!IsCursorOrLob(param->ODataType())) ParamError(83);
    if (index == -1) {
      AssignDefinition(*param);
      index = 0;
    } else if (ODataType() != param->ODataType()) {
      ParamError(83);
    }
    StoreElementHandle(index, reinterpret_cast<void*>(param->AsHandles(0)));
    return;
  }
  if (auto* stream = dynamic_cast<TOCILOBStream*>(source)) {
    const bool internal = dynamic_cast<TOCIILOBStream*>(stream) != nullptr;
    const TOCIVarDataType t = ODataType();
    const bool fits = internal ? (t == otCLOB || t == otBLOB) : (t == otCFile || t == otBFile);
    if (!fits || stream->Locator() == nullptr) ParamError(83);
    StoreElementHandle(index < 0 ? 0 : index, stream->Locator()->Handle);
    return;
  }
  ParamError(83);
}

// ---------------------------------------------------------------------------------------------
// TOciParams

TOciParams::TOciParams(TObject* owner)
    : TCollection([](TCollection* c) { return new TOciParam(c); }), owner_(owner) {}

TOCIDataSet* TOciParams::DataSet() const { return dynamic_cast<TOCIDataSet*>(owner_); }

TOciParam* TOciParams::CreateParam(TOCIVarDataType type, qint32 size, bool caseSensitive,
                                   bool plsqlTable, TOCIVarType direction,
                                   const QString& bindName) {
  TOciParam* p = Add();
  p->SetOParamType(direction);
  p->SetODataSize(size);
  p->SetOName(bindName);
  p->SetODataType(type);
  p->SetIsPLSQLTable(plsqlTable);
  p->SetIsCaseSensitive(caseSensitive);
  return p;
}

TOciParam* TOciParams::FindParam(const QString& name) const {
  for (int i = 0; i < Count(); ++i)
    if (AnsiSameText(GetItem(i)->Name(), name)) return GetItem(i);
  return nullptr;
}

TOciParam* TOciParams::ParamByName(const QString& name) const {
  TOciParam* p = FindParam(name);
  if (p == nullptr)
    DatabaseError(QString::fromLatin1(DBMessages::SParameterNotFound).arg(name), DataSet());
  return p;
}

void TOciParams::AssignValues(const TOciParams& other) {
  for (int i = 0; i < other.Count(); ++i)
    if (TOciParam* p = FindParam(other.GetItem(i)->Name())) p->Assign(other.GetItem(i));
}

void TOciParams::Assign(const TOciParams& other) {
  if (&other == this) return;
  BeginUpdate();
  try {
    Clear();
    for (int i = 0; i < other.Count(); ++i) Add()->Assign(other.GetItem(i));
    ParamBindMode = other.ParamBindMode;
  } catch (...) {
    TCollection::EndUpdate();
    throw;
  }
  TCollection::EndUpdate();
}

void TOciParams::BindTo(TOCIStatement* statement, bool bind) {
  for (int i = 0; i < Count(); ++i) {
    TOCIVariable* v = GetItem(i)->Variable();
    if (bind) {
      v->Position = ParamBindMode == pbByNumber ? i + 1 : 0;
      v->BindTo(statement);
    } else {
      v->Unbind();
    }
  }
}

namespace {

[[noreturn]] void BadBindStream() {
  throw EDatabaseError(QStringLiteral("Unable to load bind parameters"));
}

// Reads exactly count bytes or fails.
QByteArray ReadExact(TStream& stream, qint64 count) {
  if (count < 0 || stream.Size() - stream.Position() < count) BadBindStream();
  return stream.ReadBytes(count);
}

quint32 ReadUnsigned(TStream& stream, int width) {
  const QByteArray b = ReadExact(stream, width);
  quint32 v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<quint8>(b[i]);
  return v;
}

}  // namespace

void TOciParams::ReadBinaryData(TStream& stream) {
  Clear();
  try {
    const quint32 version = ReadUnsigned(stream, 2);
    if (version > 2) BadBindStream();
    const int wide = version == 2 ? 4 : 2;
    const quint32 count = ReadUnsigned(stream, wide);
    // Every parameter takes at least four bytes: a count above that cannot be in the stream.
    if (count > static_cast<quint64>(stream.Size() - stream.Position()) / 4) BadBindStream();
    for (quint32 n = 0; n < count; ++n) {
      const quint32 nameLength = ReadUnsigned(stream, version == 2 ? 4 : 1);
      const QByteArray name = ReadExact(stream, nameLength);
      const quint32 paramType = ReadUnsigned(stream, 1);
      const quint32 fieldType = ReadUnsigned(stream, 1);
      if (paramType > ptResult || fieldType > ftLastFieldType) BadBindStream();
      TOciParam* p = Add();
      p->SetName(FromClientText(name.constData(), name.size()));
      p->SetParamType(static_cast<TParamType>(paramType));
      p->SetDataType(static_cast<TFieldType>(fieldType));
      const TOCIVarDataType type = p->ODataType();
      if (type != otUnknown) {
        const quint32 size = ReadUnsigned(stream, wide);
        if (size > 2048) BadBindStream();
        QByteArray value = ReadExact(stream, size);
        if (!IsHandleType(type) && type != otNestedDataSet) {
          if (!IsTextValueType(type) && !IsBinaryValueType(type)) {
            // Fixed-size values are read from a zero-filled buffer of their full width.
            value.resize(std::max<qsizetype>(value.size(), 8), '\0');
          } else if (static_cast<qint32>(size) > p->ODataSize()) {
            p->SetODataSize(static_cast<qint32>(size));
          }
          p->Variable()->SetData(0, value.constData(), static_cast<sb4>(size), dkValue);
        }
      }
      const quint32 isNull = ReadUnsigned(stream, 1);
      const quint32 bound = ReadUnsigned(stream, 1);
      if (isNull != 0 && type != otUnknown && !IsHandleType(type))
        p->Variable()->SetData(0, nullptr, 0, dkValue);
      p->Bound = bound != 0;
    }
  } catch (...) {
    Clear();
    BadBindStream();
  }
}

// ---------------------------------------------------------------------------------------------
// Macros

TOCIMacro::TOCIMacro(TCollection* collection) : TCollectionItem(collection) {}

namespace {
bool SameValue(const Variant& a, const Variant& b) {
  const bool aNull = a.IsNull() || a.IsEmpty();
  const bool bNull = b.IsNull() || b.IsEmpty();
  if (aNull || bNull) return a.VarType() == b.VarType();
  try {
    return VarCompareValue(a, b) == vrEqual;
  } catch (const std::exception&) {
    return false;
  }
}
}  // namespace

void TOCIMacro::SetValue(const Variant& value) {
  if (SameValue(value, value_)) return;
  value_ = value;
  dataType_ = MacroDataTypeOf(value);
  Changed();
}

void TOCIMacro::SetDataType(TOCIMacroDataType value) {
  if (value == dataType_) return;
  dataType_ = value;
  Changed();
}

QString TOCIMacro::SQLText() const {
  if (macroType_ == mtString) return AsString();
  const TOCIDataFormat* format = nullptr;
  if (auto* macros = dynamic_cast<TOCIMacros*>(Collection()))
    if (auto* ds = dynamic_cast<TOCIDataSet*>(macros->Owner())) format = &ds->DataFormat();
  return MacroValueToSQL(value_, dataType_, format);
}

void TOCIMacro::Changed() {
  auto* macros = dynamic_cast<TOCIMacros*>(Collection());
  if (macros != nullptr && macros->UpdateCount() == 0) macros->NotifyOwner();
}

void TOCIMacro::Assign(const TOCIMacro& source) {
  auto* macros = dynamic_cast<TOCIMacros*>(Collection());
  if (macros != nullptr) macros->BeginUpdate();
  try {
    macroType_ = source.macroType_;
    SetDataType(source.dataType_);
    name_ = source.name_;
    SetValue(source.value_);
  } catch (...) {
    if (macros != nullptr) macros->EndUpdate();
    throw;
  }
  if (macros != nullptr) macros->EndUpdate();
}

QString TOCIMacro::DisplayName() const {
  return name_.isEmpty() ? TCollectionItem::DisplayName() : name_;
}

TOCIMacros::TOCIMacros(TObject* owner)
    : TCollection([](TCollection*) { return new TOCIMacro(); }), owner_(owner) {}

TOCIMacro* TOCIMacros::FindMacro(const QString& name) const {
  for (int i = 0; i < Count(); ++i)
    if (AnsiSameText(Items(i)->Name(), name)) return Items(i);
  return nullptr;
}

TOCIMacro* TOCIMacros::MacroByName(const QString& name) const {
  TOCIMacro* m = FindMacro(name);
  if (m == nullptr) OCIDBErrorFmt(OCIMessage(82), {name}, nullptr);
  return m;
}

void TOCIMacros::AssignValues(const TOCIMacros& other) {
  BeginUpdate();
  try {
    for (int i = 0; i < other.Count(); ++i)
      if (TOCIMacro* m = FindMacro(other.Items(i)->Name())) m->Assign(*other.Items(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TOCIMacros::Assign(const TOCIMacros& other) {
  if (&other == this) return;
  BeginUpdate();
  try {
    Clear();
    for (int i = 0; i < other.Count(); ++i) Add()->Assign(*other.Items(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TOCIMacros::AssignStrings(const TStrings& lines) {
  BeginUpdate();
  try {
    Clear();
    for (int i = 0; i < lines.Count(); ++i) {
      const QString line = lines.Strings(i);
      const qsizetype eq = line.indexOf(u'=');
      TOCIMacro* m = Add();
      m->SetName(eq < 0 ? QString() : line.left(eq));
      m->SetValue(Variant(eq < 0 ? line : line.mid(eq + 1)));
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TOCIMacros::AssignTo(TStrings& lines) const {
  lines.Clear();
  for (int i = 0; i < Count(); ++i) lines.Add(Items(i)->Name() + u'=' + Items(i)->AsString());
}

void TOCIMacros::EndUpdate() {
  TCollection::EndUpdate();
  if (UpdateCount() == 0) NotifyOwner();
}

void TOCIMacros::NotifyOwner() {
  if (auto* query = dynamic_cast<TOCICustomQuery*>(owner_)) query->RescanSQL();
}

}  // namespace quarnel::oci
