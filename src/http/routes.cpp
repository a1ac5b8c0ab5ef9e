#include "http/routes.h"

namespace http {

RouteTable& Routes() {
  static RouteTable table;
  return table;
}

const Handler* FindHandler(std::string_view path) {
  for (const auto& [prefix, actions] : Routes()) {
    if (!path.starts_with(prefix)) continue;
    auto it = actions.find(std::string(path.substr(prefix.size())));
    if (it != actions.end()) return &it->second;
  }
  return nullptr;
}

bool Route(Exchange& ex) {
  const Handler* handler = FindHandler(ex.request().path);
  if (handler == nullptr) return false;
  (*handler)(ex);
  return true;
}

}  // namespace http
