#include "platform/rtl/class_registry.h"

#include <map>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

namespace {

// Keyed by the upper-cased class name. Used from the UI thread only.
std::map<QString, TRegisteredClass>& Registry() {
  static std::map<QString, TRegisteredClass> registry;
  return registry;
}

QString Key(const QString& className) { return UpperCase(className); }

}  // namespace

void RegisterClass(const TClassInfo& info, TObjectFactory factory) {
  Q_ASSERT(factory);
  auto& registry = Registry();
  const QString key = Key(info.Name());
  auto it = registry.find(key);
  if (it != registry.end()) {
    if (it->second.Info == &info) return;
    throw EFilerError(QStringLiteral("A class named %1 already exists").arg(info.Name()));
  }
  registry.emplace(key, TRegisteredClass{&info, std::move(factory)});
}

void UnRegisterClass(const TClassInfo& info) {
  auto& registry = Registry();
  auto it = registry.find(Key(info.Name()));
  if (it != registry.end() && it->second.Info == &info) registry.erase(it);
}

const TRegisteredClass* GetClass(const QString& className) {
  auto& registry = Registry();
  auto it = registry.find(Key(className));
  return it == registry.end() ? nullptr : &it->second;
}

const TRegisteredClass& FindClass(const QString& className) {
  const TRegisteredClass* found = GetClass(className);
  if (found == nullptr) {
    throw EClassNotFound(QStringLiteral("Class %1 not found").arg(className));
  }
  return *found;
}

}  // namespace quarnel
