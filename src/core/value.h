#pragma once
// Dynamically typed database values and rows.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace core {

using Null = std::monostate;
using Value = std::variant<Null, int64_t, double, std::string, bool>;
// Rows keep their columns in sorted order, which is also the order they are answered in.
using Row = std::map<std::string, Value>;
using Rows = std::vector<Row>;

// Records keep field order; maps (rows) serialise with sorted keys.
using Json = nlohmann::ordered_json;

Json ToJson(const Value& v);
Json ToJson(const Row& row);
Json ToJson(const Rows& rows);

// Convenience readers that tolerate other types (text holding digits, null...).
int64_t AsInt(const Value& v);
std::string AsText(const Value& v);
bool IsNull(const Value& v);

// The JSON text answered to clients: no blanks, `<` `>` `&` and U+2028/U+2029 escaped,
// invalid UTF-8 replaced by U+FFFD.
std::string DumpJson(const Json& j);

}  // namespace core
