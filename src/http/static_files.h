#pragma once

#include "http/exchange.h"

namespace http {

// Serves a file of the embedded web tree, or the not-found answer.
void staticRequest(Exchange& ex);

}  // namespace http
