#pragma once
// Scheduled tasks: a script, its targets and a schedule, stored but never fired
// by the service itself; and the paged records of a task's executions.

#include "http/exchange.h"

namespace batch::api {

void GetCrontabList(http::Exchange& ex);
void GetCrontabInfo(http::Exchange& ex);
void CreateCrontab(http::Exchange& ex);
void ModifyCrontab(http::Exchange& ex);
void RemoveCrontab(http::Exchange& ex);
void GetCrontabRecord(http::Exchange& ex);

}  // namespace batch::api
