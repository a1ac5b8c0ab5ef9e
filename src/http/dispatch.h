#pragma once

#include <cstdint>

#include "http/exchange.h"

namespace http {

// The one request handler behind every path: the Host and Origin guards, the
// redirect of unclean paths, the path filter, the route table, then the web files.
void Dispatch(Exchange& ex, int64_t port);

}  // namespace http
