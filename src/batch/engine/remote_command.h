#pragma once
// Running one command on an open session channel and collecting what it says.

#include <chrono>
#include <optional>
#include <string>

#include <libssh/libssh.h>

#include "batch/engine/socket.h"
#include "core/error.h"

namespace batch::engine {

// "EOF": the connection was gone before the command could start, so running it
// again on a new connection cannot run it twice.
extern const core::Error ErrConnectionLost;

// How the remote side said the command ended.
struct RemoteExit {
  std::optional<int> status;
  std::string signal;   // without the "SIG" prefix, as sent
  std::string message;  // the server's description, if any
};

// "Process exited with status N[ from signal S][. Reason was: M]" for a
// non-zero end, the missing-status text when the server reported nothing, and
// success for status 0. A signal without a status counts as 128 + its number.
core::Status ExitOutcome(const RemoteExit& exit);

struct CommandResult {
  std::string output;  // standard output and standard error, in arrival order
  core::Status status;
};

struct CommandLimits {
  std::chrono::milliseconds request;  // for the exec request's answer
  std::chrono::milliseconds run;      // for the whole run, from the request on
  std::size_t outputCap;
};

// Sends the exec request on `channel` and waits for the command to end, the
// connection to drop or the run limit, whichever comes first.
CommandResult RunRemoteCommand(ssh_session session, ssh_channel channel, const std::string& command,
                               const CommandLimits& limits);

}  // namespace batch::engine
