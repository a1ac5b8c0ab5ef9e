#pragma once
// The script library: list (search, category filter, paging, with every
// category), show, create, change, remove.

#include "http/exchange.h"

namespace batch::api {

void GetScriptList(http::Exchange& ex);
void GetScriptInfo(http::Exchange& ex);
void CreateScript(http::Exchange& ex);
void ModifyScript(http::Exchange& ex);
void RemoveScript(http::Exchange& ex);

}  // namespace batch::api
