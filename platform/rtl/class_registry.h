#pragma once
// The process-wide class registry: class name -> class info and factory, so that streams and
// scripts can create objects by class name. Registration is explicit (each module's register
// function); nothing registers itself at static initialisation.
#include <QString>
#include <concepts>
#include <functional>

#include "platform/rtl/object.h"

namespace quarnel {

class TComponent;

// Creates an instance. A component given an owner belongs to that owner; anything else belongs
// to the caller.
using TObjectFactory = std::function<TObject*(TComponent* owner)>;

struct TRegisteredClass {
  const TClassInfo* Info = nullptr;
  TObjectFactory Factory;

  QString ClassName() const { return Info->Name(); }
  TObject* Create(TComponent* owner = nullptr) const { return Factory(owner); }
  bool InheritsFrom(const QString& className) const { return Info->InheritsFrom(className); }
};

// Registering a second class under a name already taken by another class raises EFilerError
// "A class named %s already exists"; registering the same class again does nothing.
void RegisterClass(const TClassInfo& info, TObjectFactory factory);
void UnRegisterClass(const TClassInfo& info);

// For a class with QUARNEL_OBJECT constructible from an owner (components) or by default.
template <class T>
void RegisterClass() {
  if constexpr (std::constructible_from<T, TComponent*>) {
    RegisterClass(T::StaticClassInfo(), [](TComponent* owner) -> TObject* { return new T(owner); });
  } else {
    static_assert(std::default_initializable<T>, "class needs a factory");
    RegisterClass(T::StaticClassInfo(), [](TComponent*) -> TObject* { return new T(); });
  }
}
template <class T>
void UnRegisterClass() {
  UnRegisterClass(T::StaticClassInfo());
}

// Lookups ignore case. GetClass returns nullptr for an unknown name; FindClass raises
// EClassNotFound "Class %s not found".
const TRegisteredClass* GetClass(const QString& className);
const TRegisteredClass& FindClass(const QString& className);

}  // namespace quarnel
