#include "http/dispatch.h"

#include "http/clean_path.h"
#include "http/filter.h"
#include "http/guard.h"
#include "http/respond.h"
#include "http/routes.h"
#include "http/static_files.h"

namespace http {
namespace {

void forbidden(Response& res, std::string_view why) {
  res.status = 403;
  res.headers.clear();
  res.SetHeader("Content-Type", "text/plain; charset=utf-8");
  res.body = std::string(why) + "\n";
}

}  // namespace

void Dispatch(Exchange& ex, int64_t port) {
  const Request& req = ex.request();
  Response& res = ex.response();
  if (!HostAllowed(req.Header("Host"), port)) {
    forbidden(res, "403 forbidden: unknown host");
    return;
  }
  std::string clean = CleanPath(req.path);
  if (clean != req.path) {
    std::string location = EscapePath(clean);
    if (!req.rawQuery.empty()) location += "?" + req.rawQuery;
    res.status = 301;
    res.SetHeader("Location", location);
    res.SetHeader("Content-Type", "text/html; charset=utf-8");
    res.body = "<a href=\"" + location + "\">Moved Permanently</a>.\n\n";
    return;
  }
  if (!checkRequestAuth(req.path)) {
    NotFound(res);
    return;
  }
  if (const Handler* handler = FindHandler(req.path)) {
    if (!OriginAllowed(req.Header("Origin"), port)) {
      forbidden(res, "403 forbidden: cross-origin request");
      return;
    }
    (*handler)(ex);
    return;
  }
  staticRequest(ex);
}

}  // namespace http
