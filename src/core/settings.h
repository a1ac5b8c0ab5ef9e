#pragma once
// Process-wide settings, each read and replaced whole under one lock.

#include <cstdint>
#include <string>

namespace core::settings {

std::string UserPath();
void SetUserPath(std::string path);

std::string OsType();
void SetOsType(std::string os);

int64_t ListenPort();
void SetListenPort(int64_t port);

// The field key derived from the host configuration; empty until derived.
std::string DbAesKey();
void SetDbAesKey(std::string key);

}  // namespace core::settings
