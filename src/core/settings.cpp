/*
 * Holds all process settings in one function-local static behind one mutex. The `read` and `write`
 * templates take a pointer to a field, so each accessor copies a whole value in or out under the
 * lock and no caller keeps a reference into shared state.
 */
#include "core/settings.h"

#include <mutex>

namespace core::settings {
namespace {

struct Settings {
  std::mutex mutex;
  std::string userPath;
  std::string osType;
  // The listening port is 61414 until SetListenPort replaces it.
  int64_t listenPort = 61414;
  std::string dbAesKey;
};

Settings& settings() {
  // Created on first use; C++ makes this initialisation thread-safe.
  static Settings s;
  return s;
}

template <class T>
T read(T Settings::*field) {
  auto& s = settings();
  std::lock_guard lock(s.mutex);
  // Returns a copy, so the lock only needs to cover the copy itself.
  return s.*field;
}

template <class T>
void write(T Settings::*field, T value) {
  auto& s = settings();
  std::lock_guard lock(s.mutex);
  s.*field = std::move(value);
}

}  // namespace

std::string UserPath() { return read(&Settings::userPath); }
void SetUserPath(std::string path) { write(&Settings::userPath, std::move(path)); }
std::string OsType() { return read(&Settings::osType); }
void SetOsType(std::string os) { write(&Settings::osType, std::move(os)); }
int64_t ListenPort() { return read(&Settings::listenPort); }
void SetListenPort(int64_t port) { write(&Settings::listenPort, port); }
std::string DbAesKey() { return read(&Settings::dbAesKey); }
void SetDbAesKey(std::string key) { write(&Settings::dbAesKey, std::move(key)); }

}  // namespace core::settings
