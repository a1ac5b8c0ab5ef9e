#include "http/respond.h"

namespace http {

std::string EnvelopeText(bool status, std::string_view msg, const core::Json& data, std::string_view errorMsg) {
  core::Json envelope = core::Json::object();
  envelope["data"] = data;
  envelope["error_msg"] = std::string(errorMsg);
  envelope["msg"] = std::string(msg);
  envelope["status"] = status;
  return core::DumpJson(envelope);
}

void ReturnJson(Exchange& ex, bool status, std::string_view msg, const core::Json& data, std::string_view errorMsg) {
  Response& res = ex.response();
  res.status = 200;
  res.SetHeader("Content-Type", "application/json");
  res.body = EnvelopeText(status, msg, data, errorMsg);
}

void NotFound(Response& res) {
  res.status = 404;
  res.headers.clear();
  res.SetHeader("Content-Type", "text/plain; charset=utf-8");
  res.SetHeader("X-Content-Type-Options", "nosniff");
  res.body = "404 page not found\n";
}

}  // namespace http
