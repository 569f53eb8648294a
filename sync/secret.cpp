/*
 * Keeps the calendar password in the Secret Service through libsecret's blocking calls, each item
 * found by two string attributes, the calendar address and the login, under one schema. Every
 * public call first checks that the session already has a message bus and otherwise gives up at
 * once: NoService for lookup and store, false for the keyring check, and nothing at all for clear.
 * Errors from the service are freed here and folded into those results, so callers never handle a
 * GError.
 */
#include "sync/secret.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cstdlib>
#include <utility>

namespace krav::sync {
namespace {

// Built once and shared by every call, so that an item stored under an address and login is found
// and cleared again under the same schema name; the null-named entry ends the attribute list.
const SecretSchema* Schema() {
  static const SecretSchema schema = {"org.krav.CalendarSync",
                                      SECRET_SCHEMA_NONE,
                                      {{"url", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"login", SECRET_SCHEMA_ATTRIBUTE_STRING},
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

// Whether the session already has a message bus. Without one, GLib would
// start a bus of its own through dbus-launch where DISPLAY is set and leave
// its daemon behind: the Secret Service is asked only where a bus is running.
bool SessionBusExists() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  // Failing the address variable, the bus is looked for as a socket named bus in the runtime
  // directory; an unset or empty directory, or anything there that is not a socket, counts as no
  // bus.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat st {};
  return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

SecretStatus LookupSecret(const std::string& url, const std::string& login, std::string& password) {
  if (!SessionBusExists()) return SecretStatus::NoService;
  GError* error = nullptr;
  gchar* found =
      secret_password_lookup_sync(Schema(), nullptr, &error, "url", url.c_str(), "login", login.c_str(), nullptr);
  // Any failure to reach or query the service counts as no service, so the caller falls back to
  // the password file; an item that is simply absent comes back as null with no error and is
  // NotFound below.
  if (error) {
    g_error_free(error);
    return SecretStatus::NoService;
  }
  if (!found) return SecretStatus::NotFound;
  // Copied into the caller's string before the libsecret buffer is released with libsecret's own
  // free call.
  password = found;
  secret_password_free(found);
  return SecretStatus::Found;
}

SecretStatus StoreSecret(const std::string& url, const std::string& login, const std::string& password) {
  if (!SessionBusExists()) return SecretStatus::NoService;
  GError* error = nullptr;
  // The label only names the item for a person looking at the keyring; an empty login leaves out
  // the parenthesis.
  const std::string label = "Календарь " + url + (login.empty() ? "" : " (" + login + ")");
  const gboolean stored =
      secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(), nullptr,
                                 &error, "url", url.c_str(), "login", login.c_str(), nullptr);
  if (error) g_error_free(error);
  // Any failure, a refused prompt included, reports NoService, which SaveSyncPassword takes as the
  // cue to write the file instead.
  return stored ? SecretStatus::Found : SecretStatus::NoService;
}

bool KeyringMustBeCreated() {
  if (!SessionBusExists()) return false;
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  // Cleared and reset to null because the same variable is passed to the alias lookup below; a
  // service that cannot be reached means no keyring will be asked for.
  if (error) g_error_free(std::exchange(error, nullptr));
  if (!service) return false;
  SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                  SECRET_COLLECTION_NONE, nullptr, &error);
  // The default keyring counts as missing only when the alias lookup returns nothing without
  // failing; an error is not taken as a missing keyring.
  const bool missing = !collection && !error;
  if (error) g_error_free(error);
  if (collection) g_object_unref(collection);
  g_object_unref(service);
  return missing;
}

void ClearSecret(const std::string& url, const std::string& login) {
  if (!SessionBusExists()) return;
  GError* error = nullptr;
  secret_password_clear_sync(Schema(), nullptr, &error, "url", url.c_str(), "login", login.c_str(), nullptr);
  if (error) g_error_free(error);
}

}  // namespace krav::sync
