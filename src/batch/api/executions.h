#pragma once
// Execution requests: one script on a set of servers. Nothing runs here; the
// record and its queue rows are written for the engine to take up.

#include "http/exchange.h"

namespace batch::api {

void ExecuteScript(http::Exchange& ex);

}  // namespace batch::api
