#pragma once
// Running a scheduled task now, on request: an execution like a direct request,
// with the script and targets taken from the task and the record tied to it.

#include <cstdint>

#include "core/error.h"
#include "http/exchange.h"

namespace batch::api {

// The error's text is the answer's message.
core::Status ExecuteCrontabTo(int64_t taskId);
void ExecuteCrontab(http::Exchange& ex);

}  // namespace batch::api
