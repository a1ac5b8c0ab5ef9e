#pragma once
// The engine's background loops. WorkerStart is called once by the start
// sequence; it starts the filling pass (every second), the execution pass
// (every 3 seconds) and the record synchronisation (every 5 seconds), each on a
// thread of its own, and returns.

namespace batch::engine {

void WorkerStart();

// Filling pass: waiting queue rows become running and go to their server's
// in-memory queue (a row whose script is gone fails here).
void SetQueue();

// Execution pass: drains the servers' queues, running each task's command on
// its server over a fresh connection and writing the outcome to its row.
void StartExecQueue();

}  // namespace batch::engine
