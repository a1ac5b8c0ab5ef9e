#pragma once
// Writing one execution: its record and one waiting queue row per target server.
//
// Both go in one transaction, so the record-synchronisation pass can never see
// the record without its rows (it would close such a record as finished at once).
// The rows go under a savepoint: when one fails, all rows are undone and the
// record is still committed, as an execution whose queue could not be made.

#include <cstdint>
#include <vector>

#include "core/error.h"
#include "core/value.h"
#include "store/sqlite.h"

namespace batch::api {

struct ExecutionWritten {
  core::Status record;  // failed: nothing was written
  core::Status queue;   // failed: the record alone was written
};

// `record` holds the script_record columns to set; the rows carry `scriptId`,
// status 0 and one shared creation time.
ExecutionWritten WriteExecution(store::Sqlite& db, const core::Row& record, const core::Value& scriptId,
                                const std::vector<int64_t>& sshIds);

}  // namespace batch::api
