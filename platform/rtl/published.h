#pragma once
// Descriptions of published properties: what a class publishes, by name and kind, with a
// getter and a setter, so that code can store and load properties it does not know (the
// settings storage of forms). A class declares its list once at start-up with
// RegisterPublished; a class inherits the properties of its ancestors.
//
// Values travel by kind: ordinals (integer, character, enumeration, set bits, 64-bit integer),
// floats, strings, variants and objects.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/rtl/object.h"
#include "platform/rtl/variant.h"

namespace quarnel {

enum TTypeKind {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkWChar,
  tkLString,
  tkWString,
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkInt64,
  tkDynArray
};

enum TFloatType { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

struct TPropInfo {
  QString Name;
  TTypeKind Kind = tkUnknown;
  TFloatType FloatType = ftDouble;
  // Enumerations: the identifiers by ordinal; sets: the identifiers of the element type.
  QStringList Identifiers;
  // The declared class of a class-typed property.
  const TClassInfo* ClassType = nullptr;

  std::function<qint64(TObject*)> GetOrd;
  std::function<void(TObject*, qint64)> SetOrd;
  std::function<double(TObject*)> GetFloat;
  std::function<void(TObject*, double)> SetFloat;
  std::function<QString(TObject*)> GetStr;
  std::function<void(TObject*, const QString&)> SetStr;
  std::function<Variant(TObject*)> GetVariant;
  std::function<void(TObject*, const Variant&)> SetVariant;
  std::function<TObject*(TObject*)> GetObject;
  std::function<void(TObject*, TObject*)> SetObject;
  // Whether the value goes into a stored form; unset means always.
  std::function<bool(TObject*)> Stored;
};

// The property's stored rule for that object.
inline bool IsStoredProp(TObject* object, const TPropInfo& prop) {
  return !prop.Stored || prop.Stored(object);
}

// Declares what objects of a class publish (replacing an earlier declaration of that class).
void RegisterPublished(const TClassInfo& info, std::vector<TPropInfo> properties);
void UnregisterPublished(const TClassInfo& info);
// The properties of the object's class and its ancestors, ancestors first; empty for nullptr.
std::vector<const TPropInfo*> PublishedProperties(const TObject* object);
// The published property of that name (case-insensitive), the most derived class's first;
// nullptr when the object publishes none.
const TPropInfo* FindPublishedProperty(const TObject* object, const QString& name);

// Builders for declarations: get and set take the object as its own class.
template <class C, class Get, class Set>
TPropInfo OrdinalProperty(TTypeKind kind, const QString& name, Get get, Set set,
                          QStringList identifiers = {}) {
  TPropInfo p;
  p.Name = name;
  p.Kind = kind;
  p.Identifiers = std::move(identifiers);
  p.GetOrd = [get](TObject* o) { return static_cast<qint64>(get(*dynamic_cast<C*>(o))); };
  p.SetOrd = [set](TObject* o, qint64 v) { set(*dynamic_cast<C*>(o), v); };
  return p;
}

template <class C, class Get, class Set>
TPropInfo FloatProperty(const QString& name, TFloatType type, Get get, Set set) {
  TPropInfo p;
  p.Name = name;
  p.Kind = tkFloat;
  p.FloatType = type;
  p.GetFloat = [get](TObject* o) { return static_cast<double>(get(*dynamic_cast<C*>(o))); };
  p.SetFloat = [set](TObject* o, double v) { set(*dynamic_cast<C*>(o), v); };
  return p;
}

template <class C, class Get, class Set>
TPropInfo StringProperty(const QString& name, Get get, Set set, TTypeKind kind = tkLString) {
  TPropInfo p;
  p.Name = name;
  p.Kind = kind;
  p.GetStr = [get](TObject* o) { return QString(get(*dynamic_cast<C*>(o))); };
  p.SetStr = [set](TObject* o, const QString& v) { set(*dynamic_cast<C*>(o), v); };
  return p;
}

template <class C, class Get, class Set>
TPropInfo VariantProperty(const QString& name, Get get, Set set) {
  TPropInfo p;
  p.Name = name;
  p.Kind = tkVariant;
  p.GetVariant = [get](TObject* o) { return Variant(get(*dynamic_cast<C*>(o))); };
  p.SetVariant = [set](TObject* o, const Variant& v) { set(*dynamic_cast<C*>(o), v); };
  return p;
}

// set may be null for a read-only object property (a list or a nested object whose own
// properties are stored).
template <class C, class Get>
TPropInfo ObjectProperty(const QString& name, const TClassInfo& classType, Get get,
                         std::function<void(C&, TObject*)> set = nullptr) {
  TPropInfo p;
  p.Name = name;
  p.Kind = tkClass;
  p.ClassType = &classType;
  p.GetObject = [get](TObject* o) -> TObject* { return get(*dynamic_cast<C*>(o)); };
  if (set) p.SetObject = [set](TObject* o, TObject* v) { set(*dynamic_cast<C*>(o), v); };
  return p;
}

}  // namespace quarnel
