#pragma once

#include "http/exchange.h"
#include "http/routes.h"

namespace config {

// Moves the service to another user data folder and publishes the run files there.
void SetUserEnv(http::Exchange& ex);

// Registers the "/config/" actions.
void RegisterRoutes(http::RouteTable& routes);

}  // namespace config
