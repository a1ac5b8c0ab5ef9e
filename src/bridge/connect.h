#pragma once

#include "http/exchange.h"
#include "http/routes.h"

namespace bridge {

// The WebSocket action: one RDP session per WebSocket, relayed until either side ends.
void Connect(http::Exchange& ex);

// Registers the "/rdp/" actions.
void RegisterRoutes(http::RouteTable& routes);

}  // namespace bridge
