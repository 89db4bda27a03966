#pragma once
// TOracleObject holds one instance of an object type (or a named collection) and knows where
// each attribute's value and null indicator lie in it; TOracleReference holds one REF.
#include <QString>
#include <memory>
#include <vector>

#include "platform/oci/client/oci_api.h"
#include "platform/rtl/object.h"

namespace quarnel::oradirect {

class TOracleSession;
class TOracleObject;
class TLOBLocator;
class TOracleReference;

struct TObjectAttribute {
  QString Name;      // nested attributes carry the enclosing names joined by points
  int TypeCode = 0;  // 5 string, 4 float, 3 integer, or the library's own code
  QString TypeName;  // schema.type for object and reference attributes
  quint16 DataSize = 0;
  quint8 Scale = 0;
  quint8 Precision = 0;
  quint16 ExternalType = 0;
  bool IsCollection = false;
  bool HeldByPointer = false;
  TOracleObject* Owner = nullptr;
  qint32 ValueOffset = 0;
  qint32 IndicatorOffset = 0;
  bool NeedsConversion = false;
  OCIRef* TypeRef = nullptr;
  bool EmbeddedObject = false;  // an object stored inline, whose attributes follow
};

// The attribute type code for a described external type, precision and scale.
int AttributeTypeCode(int externalType, int precision, int scale, bool* needsConversion);

// Places attributes in an instance as the client library lays objects out: numbers take 22
// bytes, dates 8, an embedded object none (its attributes follow inline) and anything else a
// pointer of 8 bytes aligned to 8, counted from the outermost instance; indicators are 2 bytes
// each after the object's own.
class TObjectLayout {
 public:
  void Place(TObjectAttribute& attribute);
  int NextValue = 0;
  int NextIndicator = 2;

 private:
  std::vector<TObjectAttribute*> AtCursor_;  // placed without room at NextValue
};

class TOracleObject : public TObject {
  QUARNEL_OBJECT(TOracleObject, TObject)

 public:
  // Raises "Not logged on" unless the session is connected.
  TOracleObject(TOracleSession* session, const QString& name);
  ~TOracleObject() override;

  // Takes an instance (and its null structure, asked from the library when none is given)
  // and describes the type's attributes the first time.
  void SetInstance(void* instance, void* nullStruct, const QString& typeName, OCIType* type);
  // Raises "Unknown attribute: <name>".
  TObjectAttribute& Attribute(const QString& name);
  int AttributeCount() const { return static_cast<int>(Attributes_.size()); }
  TObjectAttribute& Attributes(int index) { return *Attributes_.at(static_cast<size_t>(index)); }
  void* AttributeValue(const QString& name);
  OCIInd* AttributeIndicator(const QString& name);
  void SetAttributeNotNull(const QString& name);
  bool IsCollection() const { return TypeCode_ == SQLT_NCO; }
  void* Instance() const { return Instance_; }
  // What a bind hands the library: the slots of the instance and its null structure, read when
  // the statement runs, and the type pinned with the instance.
  void** InstanceSlot() { return &Instance_; }
  void** NullStructSlot() { return &NullStruct_; }
  OCIType* TypeDescriptor() const { return Type_; }
  const QString& TypeName() const { return TypeName_; }
  bool OwnsInstance = true;

 private:
  void Check(sword status);
  void Describe(OCIType* type, const QString& prefix, TObjectLayout& layout, bool topLevel);
  void ClearChildren();

  TOracleSession* Session_;
  QString Name_;
  OCIError* ErrorHandle_ = nullptr;
  OCIDescribe* DescribeHandle_ = nullptr;
  void* Instance_ = nullptr;
  void* NullStruct_ = nullptr;
  OCIRef* TypeRef_ = nullptr;
  OCIType* Type_ = nullptr;
  QString TypeName_;
  std::vector<std::unique_ptr<TOracleObject>> ChildObjects_;
  std::vector<std::unique_ptr<TOracleReference>> ChildReferences_;
  std::vector<std::unique_ptr<TLOBLocator>> ChildLocators_;
  std::vector<std::unique_ptr<TObjectAttribute>> Attributes_;
  OCITypeCode TypeCode_ = 0;  // the library gives type codes as OCITypeCode
  OCITypeCode CollectionTypeCode_ = 0;
  bool Described_ = false;
};

class TOracleReference : public TObject {
  QUARNEL_OBJECT(TOracleReference, TObject)

 public:
  // Raises "Not logged on"; pins the given type, or the type named, upper-cased.
  TOracleReference(TOracleSession* session, const QString& name, const QString& typeName,
                   OCIType* type = nullptr);
  ~TOracleReference() override;

  bool IsNull();
  void Clear();
  // Pins the referenced object; the pin is released with the reference.
  void* Pin();
  OCIRef** RefSlot() { return Slot_; }
  OCIType* TypeDescriptor() const { return Type_; }
  const QString& TypeName() const { return TypeName_; }
  void SetNullIndicator(OCIInd* indicator) { Indicator_ = indicator; }
  // Reads the reference a query row holds (a null indicator marks the row null); a previous
  // pin is released.
  void PointAt(OCIRef** slot, OCIInd* indicator);

 private:
  void Check(sword status);
  void Release();

  OCIRef* Ref_ = nullptr;
  OCIRef** Slot_ = &Ref_;
  void* Pinned_ = nullptr;
  OCIRef* TypeRef_ = nullptr;
  OCIType* Type_ = nullptr;
  QString TypeName_;
  OCIError* ErrorHandle_ = nullptr;
  TOracleSession* Session_;
  TOracleObject* Owner_ = nullptr;
  QString Attribute_;
  OCIInd* Indicator_ = nullptr;
};

}  // namespace quarnel::oradirect
