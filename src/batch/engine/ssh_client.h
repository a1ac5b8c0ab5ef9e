#pragma once
// One SSH connection to one server, made directly or through the local SOCKS5
// proxy, with one session on which one command runs. The engine makes a fresh
// client for every task.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <libssh/libssh.h>

#include "batch/engine/remote_command.h"
#include "batch/engine/socket.h"
#include "batch/engine/socks5.h"
#include "batch/engine/ssh_handles.h"
#include "core/error.h"

namespace batch::engine {

// "SSH session is nil": RunCommand without a connected session.
extern const core::Error ErrNoSession;

struct PasswordAuth {
  std::string password;
};
struct PublicKeyAuth {
  KeyPtr key;
};

// What the client presents and checks; exactly one way to authenticate.
struct ClientConfig {
  std::string user;
  std::variant<PasswordAuth, PublicKeyAuth> auth;
  std::string knownHosts;  // the host-key store checked during the handshake
  std::chrono::seconds connectTimeout{30};
};

class SSHClient {
 public:
  SSHClient(ClientConfig config, std::string addr, int64_t port, std::string proxyAddr);
  ~SSHClient();
  SSHClient(const SSHClient&) = delete;
  SSHClient& operator=(const SSHClient&) = delete;

  // On success the connection is authenticated and one session is open.
  core::Status Connect();
  // A connection lost before the command could start is replaced once, after a
  // pause of one second, and the command is run on the new one.
  CommandResult RunCommand(const std::string& command);
  // Releases everything; harmless when nothing is open. Connect may follow.
  void Close();

  bool connected() const { return Client != nullptr; }
  bool hasSession() const { return Session != nullptr; }
  const ClientConfig& config() const { return Config; }

 private:
  core::Result<Socket> dialDirect();
  core::Result<Socket> dialProxy();
  core::Status handshake(const Socket& transport, Deadline deadline);
  core::Status lendSocket(const Socket& transport);
  core::Status authenticate(Deadline deadline);
  core::Status openSession(Deadline deadline);
  void closeClient();
  CommandResult runOnce(const std::string& command);

  ssh_session Client = nullptr;  // after the handshake
  ChannelPtr Session;            // the one session opened by Connect
  ClientConfig Config;
  std::string Addr;
  int64_t Port = 0;
  std::string ProxyAddr;  // "host:port", empty for a direct connection
  std::optional<Socks5Dialer> ProxyDialer;
  // The TCP connection under the SSH connection: to the server through the proxy
  // (ProxyClient) or straight to it. The SSH library works on a duplicate of it.
  Socket ProxyClient;
  Socket DirectClient;
  int lentFd_ = -1;  // the duplicate given to the SSH library
};

// Prepares a client without connecting. A non-empty private key must parse (else
// "ParsePublicKey:" and the reason are printed and nothing is returned) and is
// then the only credential offered; otherwise the password is.
std::unique_ptr<SSHClient> NewSSHClient(const std::string& host, int64_t port, const std::string& user,
                                        const std::string& password, const std::string& privateKey,
                                        const std::string& proxyAddr, int64_t timeoutSeconds);

}  // namespace batch::engine
