#pragma once
// Reading one column of a row that may lack it (a table altered by hand, a host
// database of another shape): a missing column reads as null.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/value.h"

namespace batch::api {

core::Value ValueOf(const core::Row& row, std::string_view column);
std::string TextOf(const core::Row& row, std::string_view column);
int64_t IntOf(const core::Row& row, std::string_view column);

}  // namespace batch::api
