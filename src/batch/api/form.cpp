/*
 * Reads form values through the request; intOr gives a fallback only for an empty value.
 */
#include "batch/api/form.h"

#include "core/strconv.h"

namespace batch::api {
namespace {

int64_t intOr(const http::Exchange& ex, std::string_view name, int64_t fallback) {
  std::string text = Text(ex, name);
  // Only empty text falls back: "abc" gives 0, not the fallback.
  return text.empty() ? fallback : core::StringToInt(text);
}

}  // namespace

std::string Text(const http::Exchange& ex, std::string_view name) { return ex.request().FormValue(name); }

int64_t Int(const http::Exchange& ex, std::string_view name) { return core::StringToInt(Text(ex, name)); }

// "?p=3" with no "rows" gives page 3 of 10 rows.
PageParams ReadPageParams(const http::Exchange& ex) { return PageParams{intOr(ex, "p", 1), intOr(ex, "rows", 10)}; }

}  // namespace batch::api
