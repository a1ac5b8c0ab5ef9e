#pragma once
// Read-only views of executions: the records, labelled manual or scheduled, and
// the per-server queue rows with their states and outputs.

#include "http/exchange.h"

namespace batch::api {

void GetScriptRecord(http::Exchange& ex);
void GetScriptExecQueue(http::Exchange& ex);

}  // namespace batch::api
