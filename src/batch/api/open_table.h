#pragma once
// The database handle of one request.

#include <memory>
#include <string_view>

#include "core/error.h"
#include "store/sqlite.h"

namespace batch::api {

// The builder could not be had (file missing or not openable); the storage layer has printed why.
extern const core::Error ErrNoDatabase;

// `table` of `database` ("batch" or "data"), or ErrNoDatabase, with which every
// database step of the request then fails.
core::Result<std::unique_ptr<store::Sqlite>> OpenTable(std::string_view table, std::string_view database);

}  // namespace batch::api
