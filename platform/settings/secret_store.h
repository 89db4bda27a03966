#pragma once
// The secret store: passwords kept by the desktop's Secret Service, never in the settings files.
// A password is filed under named attributes (purpose, server, alias, user, role); the same
// attributes find it again. Where no store answers, nothing is saved: Store returns false and the
// caller asks for the password at connect instead.
#include <QMap>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quarnel {

// Attribute name -> value. Only the names in secret_attr are accepted.
using TSecretAttributes = QMap<QString, QString>;

namespace secret_attr {
inline constexpr const char* Purpose = "purpose";
inline constexpr const char* Server = "server";
inline constexpr const char* Alias = "alias";
inline constexpr const char* User = "user";
inline constexpr const char* Role = "role";
// The application's connection list files its passwords by list and entry.
inline constexpr const char* Application = "application";
inline constexpr const char* Target = "target";
inline constexpr const char* Connection = "connection";
inline constexpr const char* Kind = "kind";
}  // namespace secret_attr

class TSecretStore {
 public:
  TSecretStore() = default;
  TSecretStore(const TSecretStore&) = delete;
  TSecretStore& operator=(const TSecretStore&) = delete;
  virtual ~TSecretStore() = default;

  // Whether a password given to Store is kept at all.
  virtual bool Available() = 0;
  // Files the password, replacing one filed under the same attributes; false when it was not
  // kept (no store answers, or the store refused).
  virtual bool Store(const TSecretAttributes& attributes, const QString& label,
                     const QString& password) = 0;
  // The password filed under exactly these attributes.
  virtual std::optional<QString> Lookup(const TSecretAttributes& attributes) = 0;
  // Removes what is filed under these attributes; false when nothing was.
  virtual bool Remove(const TSecretAttributes& attributes) = 0;
};

// Keeps passwords in this process only; for tests.
class TMemorySecretStore final : public TSecretStore {
 public:
  bool Available() override { return true; }
  bool Store(const TSecretAttributes& attributes, const QString& label,
             const QString& password) override;
  std::optional<QString> Lookup(const TSecretAttributes& attributes) override;
  bool Remove(const TSecretAttributes& attributes) override;
  int Count() const { return static_cast<int>(items_.size()); }

 private:
  std::vector<std::pair<TSecretAttributes, QString>> items_;
};

// Keeps nothing: the road where no Secret Service answers.
class TNoSecretStore final : public TSecretStore {
 public:
  bool Available() override { return false; }
  bool Store(const TSecretAttributes&, const QString&, const QString&) override { return false; }
  std::optional<QString> Lookup(const TSecretAttributes&) override { return std::nullopt; }
  bool Remove(const TSecretAttributes&) override { return false; }
};

// The desktop's Secret Service on the session bus, through libsecret. Every call asks the bus
// anew whether the service answers; none answering is the "not stored" road, never an error.
class TDesktopSecretStore final : public TSecretStore {
 public:
  TDesktopSecretStore();
  ~TDesktopSecretStore() override;
  bool Available() override;
  bool Store(const TSecretAttributes& attributes, const QString& label,
             const QString& password) override;
  std::optional<QString> Lookup(const TSecretAttributes& attributes) override;
  bool Remove(const TSecretAttributes& attributes) override;
  // Drops the connection to the bus; the next call connects again.
  static void Disconnect();
  // The last failure's text (empty after a success); never holds a password.
  QString LastError() const { return lastError_; }

 private:
  QString lastError_;
};

// The process's store: the one set by SetSecretStore, else the desktop store when a Secret
// Service answers on the session bus at first use, else TNoSecretStore.
TSecretStore& SecretStore();
// Replaces the process's store (tests install a TMemorySecretStore); null goes back to the
// choice at next use.
void SetSecretStore(std::unique_ptr<TSecretStore> store);

// Installs a store for the life of the object and puts back the choice at next use afterwards.
class TSecretStoreScope final {
 public:
  explicit TSecretStoreScope(std::unique_ptr<TSecretStore> store) {
    SetSecretStore(std::move(store));
  }
  ~TSecretStoreScope() { SetSecretStore(nullptr); }
  TSecretStoreScope(const TSecretStoreScope&) = delete;
  TSecretStoreScope& operator=(const TSecretStoreScope&) = delete;
};

}  // namespace quarnel
