#pragma once
// The host application's Linux servers, grouped by server group, for choosing
// execution targets.

#include "http/exchange.h"

namespace batch::api {

void GetServerList(http::Exchange& ex);

}  // namespace batch::api
