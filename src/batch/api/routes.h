#pragma once
// The twenty actions under "/batch/".

#include "http/routes.h"

namespace batch::api {

void RegisterRoutes(http::RouteTable& routes);

}  // namespace batch::api
