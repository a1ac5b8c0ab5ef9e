#pragma once
// Script categories: list (creating the default category when there is none),
// create, rename, remove (refused while scripts are filed under it).

#include "http/exchange.h"

namespace batch::api {

void GetScriptTypeList(http::Exchange& ex);
void CreateScriptType(http::Exchange& ex);
void ModifyScriptType(http::Exchange& ex);
void RemoveScriptType(http::Exchange& ex);

}  // namespace batch::api
