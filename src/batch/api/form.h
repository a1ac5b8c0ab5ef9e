#pragma once
// Reading an action's parameters. Handlers make no difference between an empty
// and a missing parameter; integers go through StringToInt (anything that is not
// a signed decimal counts as 0).

#include <cstdint>
#include <string>
#include <string_view>

#include "http/exchange.h"

namespace batch::api {

std::string Text(const http::Exchange& ex, std::string_view name);
int64_t Int(const http::Exchange& ex, std::string_view name);

// The page number "p" (1 when absent) and page size "rows" (10 when absent).
struct PageParams {
  int64_t page = 1;
  int64_t rows = 10;
};
PageParams ReadPageParams(const http::Exchange& ex);

}  // namespace batch::api
