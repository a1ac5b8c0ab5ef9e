#pragma once
// The two-level route table: prefix -> action -> handler. Filled once by the
// start sequence before serving and read-only afterwards.

#include <map>
#include <string>

#include "http/exchange.h"

namespace http {

using ActionMap = std::map<std::string, Handler>;
using RouteTable = std::map<std::string, ActionMap>;

RouteTable& Routes();

// The handler whose prefix and action match the path exactly, or null.
const Handler* FindHandler(std::string_view path);
// Calls the handler whose prefix and action match the path exactly; false when none does.
bool Route(Exchange& ex);

}  // namespace http
