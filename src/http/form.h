#pragma once
// Parsing of form values: URL queries, url-encoded bodies and multipart bodies.

#include <optional>
#include <string>
#include <string_view>

#include "http/exchange.h"

namespace http {

// Decodes %XX escapes (and '+' as a blank when `plusIsSpace`); none on a bad escape.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace);
// name=value pairs in order; pairs with bad escapes or a ';' are skipped.
Fields ParseQuery(std::string_view query);
// The non-file fields of a multipart/form-data body; none when the body is malformed.
std::optional<Fields> ParseMultipart(std::string_view body, std::string_view boundary);
// The value of one parameter of a header value such as Content-Type ("boundary").
std::string HeaderParam(std::string_view headerValue, std::string_view param);
// The media type of a header value, lower-cased, without parameters.
std::string MediaType(std::string_view headerValue);

}  // namespace http
