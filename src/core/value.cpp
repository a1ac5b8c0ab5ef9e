/*
 * Converts database values, rows and row lists to ordered JSON, with loose readers that coerce any
 * variant type. DumpJson produces the client-facing text, escaping characters that are unsafe when
 * JSON is embedded in HTML or script.
 */
#include "core/value.h"

#include "core/strconv.h"

namespace core {

Json ToJson(const Value& v) {
  return std::visit(
      [](const auto& x) -> Json {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, Null>) {
          return nullptr;
        } else {
          // The remaining alternatives (int64_t, double, string, bool) convert through the JSON
          // library directly.
          return x;
        }
      },
      v);
}

Json ToJson(const Row& row) {
  Json j = Json::object();
  // std::map iterates in key order, so the object's fields come out sorted.
  for (const auto& [k, v] : row) j[k] = ToJson(v);
  return j;
}

Json ToJson(const Rows& rows) {
  Json j = Json::array();
  for (const auto& r : rows) j.push_back(ToJson(r));
  return j;
}

int64_t AsInt(const Value& v) {
  if (auto p = std::get_if<int64_t>(&v)) return *p;
  // A double is truncated toward zero, so 2.9 gives 2 and -2.9 gives -2.
  if (auto p = std::get_if<double>(&v)) return static_cast<int64_t>(*p);
  if (auto p = std::get_if<bool>(&v)) return *p ? 1 : 0;
  // Text goes through StringToInt, so "12" gives 12 and "1.5" gives 0.
  if (auto p = std::get_if<std::string>(&v)) return StringToInt(*p);
  return 0;
}

std::string AsText(const Value& v) {
  if (auto p = std::get_if<std::string>(&v)) return *p;
  if (auto p = std::get_if<int64_t>(&v)) return IntToString(*p);
  // A double is formatted by the JSON dump, the same text it has in answers.
  if (std::holds_alternative<double>(v)) return ToJson(v).dump();
  if (auto p = std::get_if<bool>(&v)) return *p ? "true" : "false";
  // Null gives empty text.
  return "";
}

bool IsNull(const Value& v) { return std::holds_alternative<Null>(v); }

std::string DumpJson(const Json& j) {
  // An indent of -1 gives compact output. The replace handler turns invalid UTF-8 into U+FFFD
  // instead of throwing.
  std::string raw = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string out;
  out.reserve(raw.size() + 16);
  // These bytes can only occur inside strings, so escaping them here is safe.
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '<') {
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else if (c == '&') {
      out += "\\u0026";
    } else if (c == '\xE2' && i + 2 < raw.size() && raw[i + 1] == '\x80' && (raw[i + 2] == '\xA8' || raw[i + 2] == '\xA9')) {
      out += raw[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      // Skips the two continuation bytes already written as the escape.
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace core
