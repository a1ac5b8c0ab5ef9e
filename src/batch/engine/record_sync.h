#pragma once
// Record synchronisation: recounts the queue rows of every running execution
// record and closes the record once none of its rows is pending.

namespace batch::engine {

void SyncToRecord();

}  // namespace batch::engine
