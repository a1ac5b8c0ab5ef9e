#include "batch/engine/remote_command.h"

#include <libssh/callbacks.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "batch/engine/ssh_handles.h"

namespace batch::engine {

const core::Error ErrConnectionLost = core::Error::Sentinel("EOF");

namespace {

// Signal numbers as POSIX fixes them; the names are what servers send.
int signalNumber(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, int>, 13> numbers = {{
      {"ABRT", 6}, {"ALRM", 14}, {"FPE", 8}, {"HUP", 1}, {"ILL", 4}, {"INT", 2}, {"KILL", 9},
      {"PIPE", 13}, {"QUIT", 3}, {"SEGV", 11}, {"TERM", 15}, {"USR1", 10}, {"USR2", 12},
  }};
  for (const auto& [n, number] : numbers) {
    if (n == name) return number;
  }
  return 0;
}

// What the channel callbacks gather while the session is pumped.
struct Collector {
  std::string output;
  std::size_t cap = 0;
  std::size_t dropped = 0;
  RemoteExit exit;
  bool closed = false;
};

int onData(ssh_session, ssh_channel, void* data, uint32_t len, int, void* user) {
  auto* c = static_cast<Collector*>(user);
  std::size_t room = c->cap > c->output.size() ? c->cap - c->output.size() : 0;
  std::size_t keep = std::min<std::size_t>(room, len);
  c->output.append(static_cast<const char*>(data), keep);
  c->dropped += len - keep;
  return static_cast<int>(len);
}

void onExitStatus(ssh_session, ssh_channel, int status, void* user) { static_cast<Collector*>(user)->exit.status = status; }

void onExitSignal(ssh_session, ssh_channel, const char* signal, int, const char* errmsg, const char*, void* user) {
  auto* c = static_cast<Collector*>(user);
  c->exit.signal = signal != nullptr ? signal : "";
  c->exit.message = errmsg != nullptr ? errmsg : "";
}

void onClose(ssh_session, ssh_channel, void* user) { static_cast<Collector*>(user)->closed = true; }

// Processes incoming packets (feeding the callbacks) until the channel is
// closed, the connection drops or the deadline passes.
enum class RunEnd { Closed, Lost, TimedOut };

RunEnd pump(ssh_session session, ssh_channel channel, const Collector& collected, Deadline deadline) {
  ssh_event event = ssh_event_new();
  if (event == nullptr || ssh_event_add_session(event, session) != SSH_OK) {
    if (event != nullptr) ssh_event_free(event);
    return RunEnd::Lost;
  }
  RunEnd end = RunEnd::TimedOut;
  for (;;) {
    if (collected.closed || ssh_channel_is_closed(channel)) {
      end = RunEnd::Closed;
      break;
    }
    if (!ssh_is_connected(session)) {
      end = RunEnd::Lost;
      break;
    }
    int left = MillisecondsLeft(deadline);
    if (left == 0) break;
    if (ssh_event_dopoll(event, std::min(left, 1000)) == SSH_ERROR && !ssh_is_connected(session)) {
      end = RunEnd::Lost;
      break;
    }
  }
  ssh_event_remove_session(event, session);
  ssh_event_free(event);
  return end;
}

std::string describe(std::chrono::milliseconds limit) {
  if (limit.count() == 1000) return "1 second";
  if (limit.count() % 1000 == 0) return fmt::format("{} seconds", limit.count() / 1000);
  return fmt::format("{} ms", limit.count());
}

std::string withTruncationNote(std::string output, std::size_t dropped) {
  if (dropped > 0) output += fmt::format("\n[{} further bytes of output were not kept]", dropped);
  return output;
}

}  // namespace

core::Status ExitOutcome(const RemoteExit& exit) {
  int status = 0;
  if (exit.status) {
    status = *exit.status;
  } else if (!exit.signal.empty()) {
    status = 128 + signalNumber(exit.signal);
  } else {
    return core::Fail("wait: remote command exited without exit status or exit signal");
  }
  if (status == 0) return core::Ok();
  std::string text = fmt::format("Process exited with status {}", status);
  if (!exit.signal.empty()) text += fmt::format(" from signal {}", exit.signal);
  if (!exit.message.empty()) text += fmt::format(". Reason was: {}", exit.message);
  return core::Fail(text);
}

CommandResult RunRemoteCommand(ssh_session session, ssh_channel channel, const std::string& command,
                               const CommandLimits& limits) {
  Collector collected;
  collected.cap = limits.outputCap;
  ssh_channel_callbacks_struct callbacks{};
  callbacks.userdata = &collected;
  callbacks.channel_data_function = onData;
  callbacks.channel_exit_status_function = onExitStatus;
  callbacks.channel_exit_signal_function = onExitSignal;
  callbacks.channel_close_function = onClose;
  ssh_callbacks_init(&callbacks);
  ssh_set_channel_callbacks(channel, &callbacks);

  CommandResult result;
  Deadline runDeadline = Clock::now() + limits.run;
  SetTimeoutUntil(session, Clock::now() + limits.request);
  if (ssh_channel_request_exec(channel, command.c_str()) != SSH_OK) {
    if (!ssh_is_connected(session) || ssh_channel_is_closed(channel)) {
      result.status = core::Fail(ErrConnectionLost);
    } else {
      result.status = core::Fail(fmt::format("exec request: {}", ssh_get_error(session)));
    }
    ssh_remove_channel_callbacks(channel, &callbacks);
    return result;
  }

  RunEnd end = pump(session, channel, collected, runDeadline);
  ssh_remove_channel_callbacks(channel, &callbacks);
  result.output = withTruncationNote(std::move(collected.output), collected.dropped);
  if (end == RunEnd::TimedOut) {
    // Ask the server to stop the command; the channel is closed with the connection.
    ssh_channel_request_send_signal(channel, "KILL");
    result.status = core::Fail(fmt::format("command did not finish within {}; its session was closed", describe(limits.run)));
    return result;
  }
  result.status = ExitOutcome(collected.exit);
  return result;
}

}  // namespace batch::engine
