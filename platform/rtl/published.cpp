#include "platform/rtl/published.h"

#include <map>

namespace quarnel {

namespace {

std::map<const TClassInfo*, std::vector<TPropInfo>>& Declarations() {
  static std::map<const TClassInfo*, std::vector<TPropInfo>> declarations;
  return declarations;
}

}  // namespace

void RegisterPublished(const TClassInfo& info, std::vector<TPropInfo> properties) {
  Declarations()[&info] = std::move(properties);
}

void UnregisterPublished(const TClassInfo& info) { Declarations().erase(&info); }

std::vector<const TPropInfo*> PublishedProperties(const TObject* object) {
  std::vector<const TPropInfo*> result;
  if (object == nullptr) return result;
  std::vector<const TClassInfo*> chain;
  for (const TClassInfo* c = &object->ClassInfo(); c != nullptr; c = c->Parent())
    chain.push_back(c);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const auto found = Declarations().find(*it);
    if (found == Declarations().end()) continue;
    for (const TPropInfo& p : found->second) result.push_back(&p);
  }
  return result;
}

const TPropInfo* FindPublishedProperty(const TObject* object, const QString& name) {
  const std::vector<const TPropInfo*> properties = PublishedProperties(object);
  for (auto it = properties.rbegin(); it != properties.rend(); ++it)
    if ((*it)->Name.compare(name, Qt::CaseInsensitive) == 0) return *it;
  return nullptr;
}

}  // namespace quarnel
