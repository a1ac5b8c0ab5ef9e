#pragma once
// Owning handles for the SSH library's objects.

#include <algorithm>
#include <memory>

#include <libssh/libssh.h>

#include "batch/engine/socket.h"

namespace batch::engine {

struct KeyFree {
  void operator()(ssh_key key) const { ssh_key_free(key); }
};
struct ChannelFree {
  void operator()(ssh_channel channel) const { ssh_channel_free(channel); }
};
struct StringFree {
  void operator()(char* text) const { ssh_string_free_char(text); }
};

using KeyPtr = std::shared_ptr<ssh_key_struct>;
using ChannelPtr = std::unique_ptr<ssh_channel_struct, ChannelFree>;
using SshText = std::unique_ptr<char, StringFree>;

inline KeyPtr OwnKey(ssh_key key) { return KeyPtr(key, KeyFree{}); }

// The library bounds each blocking call by the session's timeout option; setting
// it to what is left before `deadline` turns a series of calls into one bound.
inline void SetTimeoutUntil(ssh_session session, Deadline deadline) {
  long left = std::max(1, MillisecondsLeft(deadline));
  long seconds = left / 1000;
  long micros = (left % 1000) * 1000;
  ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &seconds);
  ssh_options_set(session, SSH_OPTIONS_TIMEOUT_USEC, &micros);
}

}  // namespace batch::engine
