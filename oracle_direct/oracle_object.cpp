#include "oracle_direct/oracle_object.h"

#include "oracle_direct/lob_locator.h"
#include "oracle_direct/session.h"

namespace quarnel::oradirect {

namespace {
// Describe and object-cache codes of the call interface.
constexpr ub1 kObjectByPointer = 2;
constexpr ub1 kObjectByName = 1;
constexpr ub1 kDefaultInfoLevel = 0;
constexpr ub1 kTypeKind = 6;
constexpr ub4 kAttrParam = 124;
constexpr ub4 kAttrName = 4;
constexpr ub4 kAttrTypeName = 8;
constexpr ub4 kAttrSchemaName = 9;
constexpr ub4 kAttrRefTdo = 110;
constexpr ub4 kAttrTypeCode = 216;
constexpr ub4 kAttrCollectionTypeCode = 217;
constexpr ub4 kAttrCollectionElement = 227;
constexpr ub4 kAttrNumTypeAttrs = 228;
constexpr ub4 kAttrListTypeAttrs = 229;
constexpr ub4 kAttrHeldInline = 279;
constexpr OCIDuration kSessionDuration = 10;
constexpr OCIPinOpt kPinAny = 3;
constexpr OCILockOpt kLockNone = 1;
constexpr ub2 kFreeForce = 1;
constexpr int kPointerSize = 8;
}  // namespace

int AttributeTypeCode(int externalType, int precision, int scale, bool* needsConversion) {
  if (needsConversion != nullptr) *needsConversion = false;
  switch (externalType) {
    case 1:
    case 9:
    case 96:
      return 5;
    case 187:
    case 188:
    case 232:
      if (needsConversion != nullptr) *needsConversion = true;
      return 5;
    case 2:
      return (scale > 0 || precision > 9 || (precision == 0 && scale == 0)) ? 4 : 3;
    default:
      return externalType;
  }
}

void TObjectLayout::Place(TObjectAttribute& attribute) {
  attribute.IndicatorOffset = NextIndicator;
  NextIndicator += 2;
  int size = kPointerSize;
  if (attribute.TypeCode == 3 || attribute.TypeCode == 4)
    size = 22;
  else if (attribute.TypeCode == 12)
    size = 8;
  else if (attribute.EmbeddedObject)
    size = 0;
  const bool pointer = size == kPointerSize && attribute.TypeCode != 12;
  if (pointer) {
    const int aligned = (NextValue + kPointerSize - 1) / kPointerSize * kPointerSize;
    if (aligned != NextValue) {
      for (TObjectAttribute* moved : AtCursor_) moved->ValueOffset = aligned;
      NextValue = aligned;
    }
  }
  attribute.ValueOffset = NextValue;
  NextValue += size;
  if (size == 0)
    AtCursor_.push_back(&attribute);
  else
    AtCursor_.clear();
}

// ---------------------------------------------------------------------------------------------

TOracleObject::TOracleObject(TOracleSession* session, const QString& name)
    : Session_(session), Name_(name) {
  if (session == nullptr || !session->Connected()) throw Exception(QStringLiteral("Not logged on"));
  session->Objects.Add(this);
  try {
    Check(OCIHandleAlloc(session->Environment(), reinterpret_cast<dvoid**>(&ErrorHandle_),
                         OCI_HTYPE_ERROR, 0, nullptr));
    Check(OCIHandleAlloc(session->Environment(), reinterpret_cast<dvoid**>(&DescribeHandle_),
                         OCI_HTYPE_DESCRIBE, 0, nullptr));
  } catch (...) {
    session->Objects.Remove(this);
    if (ErrorHandle_ != nullptr) OCIHandleFree(ErrorHandle_, OCI_HTYPE_ERROR);
    throw;
  }
}

TOracleObject::~TOracleObject() {
  ClearChildren();
  OCIEnv* env = Session_->Environment();
  if (env != nullptr) {
    if (OwnsInstance && Instance_ != nullptr)
      OCIObjectFree(env, ErrorHandle_, Instance_, kFreeForce);
    if (TypeRef_ != nullptr) OCIObjectFree(env, ErrorHandle_, TypeRef_, kFreeForce);
    if (Type_ != nullptr) OCIObjectUnpin(env, ErrorHandle_, Type_);
  }
  for (auto& a : Attributes_)
    if (a->TypeRef != nullptr && env != nullptr)
      OCIObjectFree(env, ErrorHandle_, a->TypeRef, kFreeForce);
  if (DescribeHandle_ != nullptr) OCIHandleFree(DescribeHandle_, OCI_HTYPE_DESCRIBE);
  if (ErrorHandle_ != nullptr) OCIHandleFree(ErrorHandle_, OCI_HTYPE_ERROR);
  Session_->Objects.Remove(this);
}

void TOracleObject::Check(sword status) {
  if (status == OCI_INVALID_HANDLE)
    throw Exception(QStringLiteral("TOracleObject: Invalid handle"));
  if (status == OCI_ERROR) RaiseOracleError(Session_, {ErrorHandle_, 0});
}

void TOracleObject::ClearChildren() {
  ChildLocators_.clear();
  ChildReferences_.clear();
  ChildObjects_.clear();
}

void TOracleObject::SetInstance(void* instance, void* nullStruct, const QString& typeName,
                                OCIType* type) {
  ClearChildren();
  Instance_ = instance;
  NullStruct_ = nullStruct;
  OCIEnv* env = Session_->Environment();
  if (NullStruct_ == nullptr && Instance_ != nullptr)
    Check(OCIObjectGetInd(env, ErrorHandle_, Instance_, &NullStruct_));
  if (Type_ == nullptr && type != nullptr) {
    Check(OCIObjectNew(env, ErrorHandle_, Session_->ServiceContext(), SQLT_REF, nullptr, nullptr,
                       kSessionDuration, 1, reinterpret_cast<dvoid**>(&TypeRef_)));
    Check(OCIObjectGetObjectRef(env, ErrorHandle_, type, TypeRef_));
    dvoid* pinned = nullptr;
    Check(OCIObjectPin(env, ErrorHandle_, TypeRef_, nullptr, kPinAny, kSessionDuration, kLockNone,
                       &pinned));
    Type_ = static_cast<OCIType*>(pinned);
    TypeName_ = typeName;
  }
  if (!Described_ && Type_ != nullptr) {
    TObjectLayout layout;
    Describe(Type_, QString(), layout, true);
    Described_ = true;
  }
}

void TOracleObject::Describe(OCIType* type, const QString& prefix, TObjectLayout& layout,
                             bool topLevel) {
  Check(OCIDescribeAny(Session_->ServiceContext(), ErrorHandle_, type, 0, kObjectByPointer,
                       kDefaultInfoLevel, kTypeKind, DescribeHandle_));
  OCIParam* typeParam = nullptr;
  Check(OCIAttrGet(DescribeHandle_, OCI_HTYPE_DESCRIBE, &typeParam, nullptr, kAttrParam,
                   ErrorHandle_));
  if (topLevel) {
    Check(OCIAttrGet(typeParam, OCI_DTYPE_PARAM, &TypeCode_, nullptr, kAttrTypeCode, ErrorHandle_));
    if (TypeCode_ == SQLT_NCO) {
      Check(OCIAttrGet(typeParam, OCI_DTYPE_PARAM, &CollectionTypeCode_, nullptr,
                       kAttrCollectionTypeCode, ErrorHandle_));
      OCIParam* element = nullptr;
      Check(OCIAttrGet(typeParam, OCI_DTYPE_PARAM, &element, nullptr, kAttrCollectionElement,
                       ErrorHandle_));
      auto attribute = std::make_unique<TObjectAttribute>();
      attribute->Owner = this;
      ub2 external = 0;
      OCIAttrGet(element, OCI_DTYPE_PARAM, &external, nullptr, OCI_ATTR_DATA_TYPE, ErrorHandle_);
      attribute->ExternalType = external;
      attribute->TypeCode = AttributeTypeCode(external, 0, 0, &attribute->NeedsConversion);
      layout.Place(*attribute);
      Attributes_.push_back(std::move(attribute));
    }
  }
  ub2 count = 0;
  Check(OCIAttrGet(typeParam, OCI_DTYPE_PARAM, &count, nullptr, kAttrNumTypeAttrs, ErrorHandle_));
  OCIParam* list = nullptr;
  Check(OCIAttrGet(typeParam, OCI_DTYPE_PARAM, &list, nullptr, kAttrListTypeAttrs, ErrorHandle_));
  for (ub4 i = 1; i <= count; ++i) {
    OCIParam* param = nullptr;
    Check(OCIParamGet(list, OCI_DTYPE_PARAM, ErrorHandle_, reinterpret_cast<dvoid**>(&param), i));
    auto attribute = std::make_unique<TObjectAttribute>();
    attribute->Owner = this;
    OraText* name = nullptr;
    ub4 nameLength = 0;
    Check(OCIAttrGet(param, OCI_DTYPE_PARAM, &name, &nameLength, kAttrName, ErrorHandle_));
    attribute->Name =
        prefix + ClientText(reinterpret_cast<const char*>(name), std::min<ub4>(nameLength, 31));
    ub2 external = 0, size = 0;
    ub1 precision = 0;
    sb1 scale = 0;
    OCITypeCode code = 0;
    Check(OCIAttrGet(param, OCI_DTYPE_PARAM, &external, nullptr, OCI_ATTR_DATA_TYPE, ErrorHandle_));
    Check(OCIAttrGet(param, OCI_DTYPE_PARAM, &size, nullptr, OCI_ATTR_DATA_SIZE, ErrorHandle_));
    Check(
        OCIAttrGet(param, OCI_DTYPE_PARAM, &precision, nullptr, OCI_ATTR_PRECISION, ErrorHandle_));
    Check(OCIAttrGet(param, OCI_DTYPE_PARAM, &scale, nullptr, OCI_ATTR_SCALE, ErrorHandle_));
    Check(OCIAttrGet(param, OCI_DTYPE_PARAM, &code, nullptr, kAttrTypeCode, ErrorHandle_));
    attribute->ExternalType = external;
    attribute->DataSize = size;
    attribute->Precision = precision;
    attribute->Scale = static_cast<quint8>(scale);
    attribute->TypeCode =
        AttributeTypeCode(external, precision, scale, &attribute->NeedsConversion);
    attribute->IsCollection = code == SQLT_NCO;
    OCIType* attributeType = nullptr;
    if (attribute->TypeCode == SQLT_NTY || attribute->TypeCode == SQLT_REF) {
      OraText* typeName = nullptr;
      OraText* schema = nullptr;
      ub4 typeLength = 0, schemaLength = 0;
      Check(
          OCIAttrGet(param, OCI_DTYPE_PARAM, &typeName, &typeLength, kAttrTypeName, ErrorHandle_));
      Check(OCIAttrGet(param, OCI_DTYPE_PARAM, &schema, &schemaLength, kAttrSchemaName,
                       ErrorHandle_));
      attribute->TypeName = ClientText(reinterpret_cast<const char*>(schema), schemaLength) + u'.' +
                            ClientText(reinterpret_cast<const char*>(typeName), typeLength);
      OCIRef* ref = nullptr;
      Check(OCIAttrGet(param, OCI_DTYPE_PARAM, &ref, nullptr, kAttrRefTdo, ErrorHandle_));
      Check(OCIObjectNew(Session_->Environment(), ErrorHandle_, Session_->ServiceContext(),
                         SQLT_REF, nullptr, nullptr, kSessionDuration, 1,
                         reinterpret_cast<dvoid**>(&attribute->TypeRef)));
      Check(OCIRefAssign(Session_->Environment(), ErrorHandle_, ref, &attribute->TypeRef));
      if (attribute->TypeCode == SQLT_NTY && !attribute->IsCollection) {
        // Asked of the attribute's type by name: flag 0 means the value is held by pointer.
        OCIDescribe* byName = nullptr;
        OCIHandleAlloc(Session_->Environment(), reinterpret_cast<dvoid**>(&byName),
                       OCI_HTYPE_DESCRIBE, 0, nullptr);
        const QByteArray full = ClientBytes(attribute->TypeName);
        ub1 inlineFlag = 1;
        if (OCIDescribeAny(Session_->ServiceContext(), ErrorHandle_,
                           const_cast<char*>(full.constData()), static_cast<ub4>(full.size()),
                           kObjectByName, kDefaultInfoLevel, kTypeKind, byName) == OCI_SUCCESS) {
          OCIParam* p = nullptr;
          if (OCIAttrGet(byName, OCI_HTYPE_DESCRIBE, &p, nullptr, kAttrParam, ErrorHandle_) ==
                  OCI_SUCCESS &&
              OCIAttrGet(p, OCI_DTYPE_PARAM, &inlineFlag, nullptr, kAttrHeldInline, ErrorHandle_) ==
                  OCI_SUCCESS)
            attribute->HeldByPointer = inlineFlag == 0;
        }
        OCIHandleFree(byName, OCI_HTYPE_DESCRIBE);
        attribute->EmbeddedObject = !attribute->HeldByPointer;
        if (attribute->EmbeddedObject) {
          dvoid* pinned = nullptr;
          Check(OCIObjectPin(Session_->Environment(), ErrorHandle_, attribute->TypeRef, nullptr,
                             kPinAny, kSessionDuration, kLockNone, &pinned));
          attributeType = static_cast<OCIType*>(pinned);
        }
      }
    }
    layout.Place(*attribute);
    const QString nestedPrefix = attribute->Name + u'.';
    Attributes_.push_back(std::move(attribute));
    if (attributeType != nullptr) {
      Describe(attributeType, nestedPrefix, layout, false);
      OCIObjectUnpin(Session_->Environment(), ErrorHandle_, attributeType);
      // The describe handle now holds the nested type; describe the outer one again.
      Check(OCIDescribeAny(Session_->ServiceContext(), ErrorHandle_, type, 0, kObjectByPointer,
                           kDefaultInfoLevel, kTypeKind, DescribeHandle_));
      Check(OCIAttrGet(DescribeHandle_, OCI_HTYPE_DESCRIBE, &typeParam, nullptr, kAttrParam,
                       ErrorHandle_));
      Check(
          OCIAttrGet(typeParam, OCI_DTYPE_PARAM, &list, nullptr, kAttrListTypeAttrs, ErrorHandle_));
    }
  }
}

TObjectAttribute& TOracleObject::Attribute(const QString& name) {
  for (auto& a : Attributes_)
    if (a->Name.compare(name, Qt::CaseInsensitive) == 0) return *a;
  throw Exception(QStringLiteral("Unknown attribute: ") + name);
}

void* TOracleObject::AttributeValue(const QString& name) {
  TObjectAttribute& a = Attribute(name);
  char* address = static_cast<char*>(Instance_) + a.ValueOffset;
  if (a.IsCollection || a.HeldByPointer) return *reinterpret_cast<void**>(address);
  return address;
}

OCIInd* TOracleObject::AttributeIndicator(const QString& name) {
  TObjectAttribute& a = Attribute(name);
  if (a.HeldByPointer) {
    void* held = AttributeValue(name);
    void* indicator = nullptr;
    Check(OCIObjectGetInd(Session_->Environment(), ErrorHandle_, held, &indicator));
    return static_cast<OCIInd*>(indicator);
  }
  return reinterpret_cast<OCIInd*>(static_cast<char*>(NullStruct_) + a.IndicatorOffset);
}

void TOracleObject::SetAttributeNotNull(const QString& name) {
  if (NullStruct_ == nullptr) return;
  QString prefix = name;
  // Every enclosing attribute of a dotted name, the innermost first.
  for (qsizetype dot = prefix.lastIndexOf(u'.'); dot > 0; dot = prefix.lastIndexOf(u'.')) {
    prefix = prefix.left(dot);
    *AttributeIndicator(prefix) = 0;
  }
  *static_cast<OCIInd*>(NullStruct_) = 0;
}

// ---------------------------------------------------------------------------------------------

TOracleReference::TOracleReference(TOracleSession* session, const QString& name,
                                   const QString& typeName, OCIType* type)
    : Session_(session), Attribute_(name) {
  if (session == nullptr || !session->Connected()) throw Exception(QStringLiteral("Not logged on"));
  session->References.Add(this);
  OCIEnv* env = session->Environment();
  try {
    Check(
        OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&ErrorHandle_), OCI_HTYPE_ERROR, 0, nullptr));
    Check(OCIObjectNew(env, ErrorHandle_, session->ServiceContext(), SQLT_REF, nullptr, nullptr,
                       kSessionDuration, 1, reinterpret_cast<dvoid**>(&Ref_)));
    Check(OCIObjectNew(env, ErrorHandle_, session->ServiceContext(), SQLT_REF, nullptr, nullptr,
                       kSessionDuration, 1, reinterpret_cast<dvoid**>(&TypeRef_)));
    if (type != nullptr) {
      Check(OCIObjectGetObjectRef(env, ErrorHandle_, type, TypeRef_));
    } else {
      OCIDescribe* describe = nullptr;
      Check(OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&describe), OCI_HTYPE_DESCRIBE, 0,
                           nullptr));
      const QByteArray upper = ClientBytes(typeName.toUpper());
      OCIParam* param = nullptr;
      OCIRef* ref = nullptr;
      sword status = OCIDescribeAny(
          session->ServiceContext(), ErrorHandle_, const_cast<char*>(upper.constData()),
          static_cast<ub4>(upper.size()), kObjectByName, kDefaultInfoLevel, kTypeKind, describe);
      if (status == OCI_SUCCESS)
        status =
            OCIAttrGet(describe, OCI_HTYPE_DESCRIBE, &param, nullptr, kAttrParam, ErrorHandle_);
      if (status == OCI_SUCCESS)
        status = OCIAttrGet(param, OCI_DTYPE_PARAM, &ref, nullptr, kAttrRefTdo, ErrorHandle_);
      if (status == OCI_SUCCESS) status = OCIRefAssign(env, ErrorHandle_, ref, &TypeRef_);
      OCIHandleFree(describe, OCI_HTYPE_DESCRIBE);
      Check(status);
    }
    dvoid* pinned = nullptr;
    Check(OCIObjectPin(env, ErrorHandle_, TypeRef_, nullptr, kPinAny, kSessionDuration, kLockNone,
                       &pinned));
    Type_ = static_cast<OCIType*>(pinned);
    TypeName_ = typeName;
  } catch (...) {
    Release();
    throw;
  }
}

TOracleReference::~TOracleReference() { Release(); }

void TOracleReference::Release() {
  OCIEnv* env = Session_->Environment();
  if (env != nullptr) {
    if (Pinned_ != nullptr) OCIObjectUnpin(env, ErrorHandle_, Pinned_);
    if (Type_ != nullptr) OCIObjectUnpin(env, ErrorHandle_, Type_);
    if (TypeRef_ != nullptr) OCIObjectFree(env, ErrorHandle_, TypeRef_, kFreeForce);
    if (Ref_ != nullptr) OCIObjectFree(env, ErrorHandle_, Ref_, kFreeForce);
  }
  Pinned_ = Type_ = nullptr;
  TypeRef_ = Ref_ = nullptr;
  if (ErrorHandle_ != nullptr) OCIHandleFree(ErrorHandle_, OCI_HTYPE_ERROR);
  ErrorHandle_ = nullptr;
  Session_->References.Remove(this);
}

void TOracleReference::Check(sword status) {
  if (status == OCI_INVALID_HANDLE)
    throw Exception(QStringLiteral("TOracleObject: Invalid handle"));
  if (status == OCI_ERROR) RaiseOracleError(Session_, {ErrorHandle_, 0});
}

void TOracleReference::PointAt(OCIRef** slot, OCIInd* indicator) {
  if (Pinned_ != nullptr) OCIObjectUnpin(Session_->Environment(), ErrorHandle_, Pinned_);
  Pinned_ = nullptr;
  Slot_ = slot != nullptr ? slot : &Ref_;
  Indicator_ = indicator;
}

bool TOracleReference::IsNull() {
  if (Indicator_ != nullptr && *Indicator_ != 0) return true;
  return *Slot_ == nullptr || OCIRefIsNull(Session_->Environment(), *Slot_) != 0;
}

void TOracleReference::Clear() {
  if (*Slot_ != nullptr) OCIRefClear(Session_->Environment(), *Slot_);
  if (Indicator_ != nullptr) *Indicator_ = IsNull() ? -1 : 0;
  if (Owner_ != nullptr) Owner_->SetAttributeNotNull(Attribute_);
}

void* TOracleReference::Pin() {
  if (Pinned_ == nullptr)
    Check(OCIObjectPin(Session_->Environment(), ErrorHandle_, *Slot_, nullptr, kPinAny,
                       kSessionDuration, kLockNone, &Pinned_));
  return Pinned_;
}

}  // namespace quarnel::oradirect
