#include "platform/settings/secret_store.h"

#include <mutex>

namespace quarnel {

bool TMemorySecretStore::Store(const TSecretAttributes& attributes, const QString&,
                               const QString& password) {
  for (auto& item : items_) {
    if (item.first == attributes) {
      item.second = password;
      return true;
    }
  }
  items_.emplace_back(attributes, password);
  return true;
}

std::optional<QString> TMemorySecretStore::Lookup(const TSecretAttributes& attributes) {
  for (const auto& item : items_)
    if (item.first == attributes) return item.second;
  return std::nullopt;
}

bool TMemorySecretStore::Remove(const TSecretAttributes& attributes) {
  const auto before = items_.size();
  std::erase_if(items_, [&](const auto& item) { return item.first == attributes; });
  return items_.size() != before;
}

namespace {

std::mutex g_storeLock;
std::unique_ptr<TSecretStore> g_store;

}  // namespace

TSecretStore& SecretStore() {
  std::lock_guard guard(g_storeLock);
  if (!g_store) {
    auto desktop = std::make_unique<TDesktopSecretStore>();
    if (desktop->Available())
      g_store = std::move(desktop);
    else
      g_store = std::make_unique<TNoSecretStore>();
  }
  return *g_store;
}

void SetSecretStore(std::unique_ptr<TSecretStore> store) {
  std::lock_guard guard(g_storeLock);
  g_store = std::move(store);
}

}  // namespace quarnel
