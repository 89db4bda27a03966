// The desktop store over libsecret. GLib's headers come before any Qt header: Qt's keyword
// macros would otherwise rewrite names inside them.
#include <libsecret/secret.h>

#include <QByteArray>

#include "platform/settings/secret_store.h"

namespace quarnel {

namespace {

const SecretSchema* Schema() {
  static const SecretSchema schema = {"org.quarnel.Password",
                                      SECRET_SCHEMA_DONT_MATCH_NAME,
                                      {{secret_attr::Purpose, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {secret_attr::Server, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {secret_attr::Alias, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {secret_attr::User, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {secret_attr::Role, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {secret_attr::Application, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {secret_attr::Target, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {secret_attr::Connection, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {secret_attr::Kind, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

bool KnownAttribute(const QString& name) {
  for (const char* known : {secret_attr::Purpose, secret_attr::Server, secret_attr::Alias,
                            secret_attr::User, secret_attr::Role, secret_attr::Application,
                            secret_attr::Target, secret_attr::Connection, secret_attr::Kind})
    if (name == QLatin1String(known)) return true;
  return false;
}

// The attributes as libsecret takes them; the table owns copies of the texts.
class AttributeTable final {
 public:
  explicit AttributeTable(const TSecretAttributes& attributes)
      : table_(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free)) {
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
      Q_ASSERT(KnownAttribute(it.key()));
      if (!KnownAttribute(it.key())) {
        valid_ = false;
        continue;
      }
      g_hash_table_insert(table_, g_strdup(it.key().toUtf8().constData()),
                          g_strdup(it.value().toUtf8().constData()));
    }
  }
  ~AttributeTable() { g_hash_table_unref(table_); }
  AttributeTable(const AttributeTable&) = delete;
  AttributeTable& operator=(const AttributeTable&) = delete;
  GHashTable* get() const { return table_; }
  bool valid() const { return valid_; }

 private:
  GHashTable* table_;
  bool valid_ = true;
};

QString TakeError(GError*& error) {
  if (error == nullptr) return {};
  const QString text = QString::fromUtf8(error->message);
  g_clear_error(&error);
  return text;
}

// Whether the bus named by the environment now has a Secret Service, running or activatable.
// A connection of its own, so that a changed bus address is seen.
bool ServiceAnswers(QString& problem) {
  // The bus of the session only: never a bus launched on demand, which may wait for a display.
  QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  if (address.isEmpty()) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && g_file_test((runtime + "/bus").constData(), G_FILE_TEST_EXISTS))
      address = "unix:path=" + runtime + "/bus";
  }
  if (address.isEmpty()) {
    problem = QStringLiteral("no session bus");
    return false;
  }
  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.constData(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (bus == nullptr) {
    problem = TakeError(error);
    return false;
  }
  auto ask = [&](const char* method, GVariant* args) -> GVariant* {
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", method, args, nullptr,
                                       G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  };
  bool found = false;
  if (GVariant* reply = ask("NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"))) {
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    found = owned != FALSE;
    g_variant_unref(reply);
  }
  if (!found) {
    g_clear_error(&error);
    if (GVariant* reply = ask("ListActivatableNames", nullptr)) {
      GVariantIter* names = nullptr;
      g_variant_get(reply, "(as)", &names);
      const gchar* name = nullptr;
      while (g_variant_iter_loop(names, "&s", &name))
        if (g_strcmp0(name, "org.freedesktop.secrets") == 0) found = true;
      g_variant_iter_free(names);
      g_variant_unref(reply);
    }
  }
  problem = found ? QString() : TakeError(error);
  if (!found && problem.isEmpty()) problem = QStringLiteral("no Secret Service on the session bus");
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  return found;
}

}  // namespace

TDesktopSecretStore::TDesktopSecretStore() = default;
TDesktopSecretStore::~TDesktopSecretStore() = default;

bool TDesktopSecretStore::Available() { return ServiceAnswers(lastError_); }

bool TDesktopSecretStore::Store(const TSecretAttributes& attributes, const QString& label,
                                const QString& password) {
  AttributeTable table(attributes);
  if (!table.valid() || !Available()) return false;
  QByteArray secret = password.toUtf8();
  GError* error = nullptr;
  const gboolean stored =
      secret_password_storev_sync(Schema(), table.get(), SECRET_COLLECTION_DEFAULT,
                                  label.toUtf8().constData(), secret.constData(), nullptr, &error);
  secret.fill('\0');
  lastError_ = TakeError(error);
  return stored != FALSE;
}

std::optional<QString> TDesktopSecretStore::Lookup(const TSecretAttributes& attributes) {
  AttributeTable table(attributes);
  if (!table.valid() || !Available()) return std::nullopt;
  GError* error = nullptr;
  gchar* secret = secret_password_lookupv_sync(Schema(), table.get(), nullptr, &error);
  lastError_ = TakeError(error);
  if (secret == nullptr) return std::nullopt;
  QString password = QString::fromUtf8(secret);
  secret_password_free(secret);
  return password;
}

bool TDesktopSecretStore::Remove(const TSecretAttributes& attributes) {
  AttributeTable table(attributes);
  if (!table.valid() || !Available()) return false;
  GError* error = nullptr;
  const gboolean removed = secret_password_clearv_sync(Schema(), table.get(), nullptr, &error);
  lastError_ = TakeError(error);
  return removed != FALSE;
}

void TDesktopSecretStore::Disconnect() { secret_service_disconnect(); }

}  // namespace quarnel
