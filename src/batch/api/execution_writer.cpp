/*
 * Writes one execution for WriteExecution: the script_record row is inserted first, giving the id
 * that every queue row carries, then queueRowsFor's rows go in through one multi-row insert under
 * a savepoint. The savepoint's status is stored rather than returned, so the outer transaction
 * still commits when the queue rows fail.
 */
#include "batch/api/execution_writer.h"

#include "core/clock.h"
#include "store/transaction.h"

namespace batch::api {
namespace {

// The order must match the values built in queueRowsFor.
const std::vector<std::string> kQueueColumns{"record_id", "script_id", "ssh_id", "status", "create_time"};

// One row per id in order, so duplicate ids give duplicate rows and an empty list gives none; all
// rows share one timestamp.
std::vector<store::Params> queueRowsFor(int64_t recordId, const core::Value& scriptId,
                                        const std::vector<int64_t>& sshIds) {
  int64_t now = core::Time();
  std::vector<store::Params> rows;
  rows.reserve(sshIds.size());
  for (int64_t sshId : sshIds) {
    rows.push_back({core::Value(recordId), scriptId, core::Value(sshId), core::Value(int64_t{0}), core::Value(now)});
  }
  return rows;
}

}  // namespace

ExecutionWritten WriteExecution(store::Sqlite& db, const core::Row& record, const core::Value& scriptId,
                                const std::vector<int64_t>& sshIds) {
  ExecutionWritten written;
  written.record = db.Transact([&](store::Transaction& tx) -> core::Status {
    // If the record insert fails, TRY leaves the transaction before the savepoint, and `queue` is
    // never assigned.
    int64_t recordId = TRY(tx.Insert("script_record", record));
    written.queue = tx.Savepoint([&]() -> core::Status {
      TRY(tx.InsertRows("exec_queue", kQueueColumns, queueRowsFor(recordId, scriptId, sshIds)));
      return core::Ok();
    });
    return core::Ok();
  });
  return written;
}

}  // namespace batch::api
