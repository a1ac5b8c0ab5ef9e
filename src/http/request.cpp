#include "core/ascii.h"
#include "http/exchange.h"
#include "http/form.h"

namespace http {
namespace {

const std::string* find(const Fields& fields, std::string_view name) {
  for (const auto& [k, v] : fields) {
    if (k == name) return &v;
  }
  return nullptr;
}

// The body's own fields, for the methods and types that carry a form.
Fields bodyFields(const Request& r) {
  if (r.method != "POST" && r.method != "PUT" && r.method != "PATCH") return {};
  std::string contentType = r.Header("Content-Type");
  std::string type = MediaType(contentType);
  if (type == "application/x-www-form-urlencoded") return ParseQuery(r.body);
  if (type == "multipart/form-data") return ParseMultipart(r.body, HeaderParam(contentType, "boundary")).value_or(Fields{});
  return {};
}

}  // namespace

std::string Request::Header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (core::EqualsIgnoreCase(k, name)) return v;
  }
  return "";
}

std::string Request::QueryValue(std::string_view name) const {
  const auto query = ParseQuery(rawQuery);
  const std::string* v = find(query, name);
  return v != nullptr ? *v : "";
}

std::string Request::FormValue(std::string_view name) const {
  const auto body = bodyFields(*this);
  if (const std::string* v = find(body, name)) return *v;
  return QueryValue(name);
}

void Response::SetHeader(std::string name, std::string value) {
  for (auto& [k, v] : headers) {
    if (core::EqualsIgnoreCase(k, name)) {
      v = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::move(name), std::move(value));
}

}  // namespace http
