#pragma once
// The answers every handler shares: the JSON envelope and the not-found answer.

#include <string_view>

#include "core/value.h"
#include "http/exchange.h"

namespace http {

// {"data":...,"error_msg":"...","msg":"...","status":...}, always HTTP 200.
void ReturnJson(Exchange& ex, bool status, std::string_view msg, const core::Json& data = nullptr,
                std::string_view errorMsg = "");
// The text ReturnJson writes, for callers that need it without an exchange.
std::string EnvelopeText(bool status, std::string_view msg, const core::Json& data, std::string_view errorMsg);
void NotFound(Response& res);

}  // namespace http
