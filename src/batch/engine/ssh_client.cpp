#include "batch/engine/ssh_client.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include <fmt/format.h>

#include "batch/engine/host_key_store.h"
#include "batch/engine/private_key.h"
#include "batch/engine/tcp_dial.h"
#include "batch/engine/time_limits.h"
#include "core/log.h"

namespace batch::engine {

const core::Error ErrNoSession = core::Error::Sentinel("SSH session is nil");

namespace {

constexpr std::chrono::seconds kGoodbyeLimit{2};

bool sameSocket(int a, int b) {
  struct stat sa {}, sb {};
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

core::Status sessionError(std::string_view step, ssh_session session) {
  return core::Fail(fmt::format("ssh: {}: {}", step, ssh_get_error(session)));
}

}  // namespace

SSHClient::SSHClient(ClientConfig config, std::string addr, int64_t port, std::string proxyAddr)
    : Config(std::move(config)), Addr(std::move(addr)), Port(port), ProxyAddr(std::move(proxyAddr)) {}

SSHClient::~SSHClient() { Close(); }

core::Status SSHClient::Connect() {
  Close();
  bool direct = ProxyAddr.empty();
  auto transport = direct ? dialDirect() : dialProxy();
  Deadline deadline = Clock::now() + Limits().handshake;
  core::Status done = core::Ok();
  if (!transport) {
    done = core::Fail(transport.error());
  } else {
    Socket& kept = direct ? DirectClient : ProxyClient;
    kept = std::move(*transport);
    done = handshake(kept, deadline);
  }
  if (!done) {
    Close();
    // Through the proxy nothing is printed; the caller reports the error.
    if (direct) core::Print(fmt::format("dial: {} {}", done.error().Text(), JoinHostPort(Addr, Port)));
    return done;
  }
  return openSession(deadline);
}

core::Result<Socket> SSHClient::dialDirect() {
  return DialTcp(Addr, Port, Clock::now() + Config.connectTimeout);
}

core::Result<Socket> SSHClient::dialProxy() {
  ProxyDialer.emplace(ProxyAddr);
  return ProxyDialer->Dial(Addr, Port, Clock::now() + Limits().socks);
}

core::Status SSHClient::handshake(const Socket& transport, Deadline deadline) {
  Client = ssh_new();
  if (Client == nullptr) return core::Fail("ssh: cannot create a session");
  if (Config.user.empty()) return core::Fail("ssh: no user name for this server");
  // The user's own ssh configuration must not redirect or alter these connections.
  int no = 0;
  unsigned int port = static_cast<unsigned int>(Port);
  if (ssh_options_set(Client, SSH_OPTIONS_PROCESS_CONFIG, &no) != SSH_OK ||
      ssh_options_set(Client, SSH_OPTIONS_HOST, Addr.c_str()) != SSH_OK ||
      ssh_options_set(Client, SSH_OPTIONS_PORT, &port) != SSH_OK ||
      ssh_options_set(Client, SSH_OPTIONS_USER, Config.user.c_str()) != SSH_OK) {
    return sessionError("options", Client);
  }
  TRY_VOID(UseHostKeyStore(Client, Config.knownHosts));
  TRY_VOID(lendSocket(transport));
  SetTimeoutUntil(Client, deadline);
  if (ssh_connect(Client) != SSH_OK) return sessionError("handshake", Client);
  TRY_VOID(VerifyHostKey(Client, Config.knownHosts, Addr, Port));
  return authenticate(deadline);
}

// The SSH library closes the descriptor it is given at moments of its own
// choosing, so it gets a duplicate and this object keeps the original: the
// original is closed exactly once, by Close, whatever the library did.
core::Status SSHClient::lendSocket(const Socket& transport) {
  int lent = ::fcntl(transport.fd(), F_DUPFD_CLOEXEC, 0);
  if (lent < 0) return core::Fail("ssh: cannot duplicate the connection");
  if (ssh_options_set(Client, SSH_OPTIONS_FD, &lent) != SSH_OK) {
    ::close(lent);
    return sessionError("options", Client);
  }
  lentFd_ = lent;
  return core::Ok();
}

core::Status SSHClient::authenticate(Deadline deadline) {
  SetTimeoutUntil(Client, deadline);
  int rc = SSH_AUTH_ERROR;
  std::string_view method;
  if (const auto* password = std::get_if<PasswordAuth>(&Config.auth)) {
    method = "password";
    rc = ssh_userauth_password(Client, nullptr, password->password.c_str());
  } else {
    method = "publickey";
    rc = ssh_userauth_publickey(Client, nullptr, std::get<PublicKeyAuth>(Config.auth).key.get());
  }
  if (rc == SSH_AUTH_SUCCESS) return core::Ok();
  if (rc == SSH_AUTH_ERROR) return sessionError(fmt::format("{} authentication", method), Client);
  return core::Fail(fmt::format("ssh: unable to authenticate: the server refused {} authentication", method));
}

core::Status SSHClient::openSession(Deadline deadline) {
  SetTimeoutUntil(Client, deadline);
  ChannelPtr channel(ssh_channel_new(Client));
  if (!channel) {
    auto failed = sessionError("new session", Client);
    Close();
    return failed;
  }
  if (ssh_channel_open_session(channel.get()) != SSH_OK) {
    auto failed = sessionError("open session", Client);
    channel.reset();
    Close();
    return failed;
  }
  Session = std::move(channel);
  return core::Ok();
}

CommandResult SSHClient::RunCommand(const std::string& command) {
  if (!Session) return {"", core::Fail(ErrNoSession)};
  CommandResult first = runOnce(command);
  if (first.status || !first.status.error().Is(ErrConnectionLost)) return first;
  Close();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  if (auto reconnected = Connect(); !reconnected) return {"", reconnected};
  return runOnce(command);
}

CommandResult SSHClient::runOnce(const std::string& command) {
  TimeLimits limits = Limits();
  return RunRemoteCommand(Client, Session.get(), command, {limits.handshake, limits.command, limits.outputCap});
}

void SSHClient::Close() {
  // Saying goodbye to a peer that stopped reading must not hold up the engine.
  if (Client != nullptr) SetTimeoutUntil(Client, Clock::now() + kGoodbyeLimit);
  if (Session) {
    ssh_channel_close(Session.get());
    Session.reset();
  }
  closeClient();
  ProxyClient.reset();
  DirectClient.reset();
  ProxyDialer.reset();
}

void SSHClient::closeClient() {
  if (Client == nullptr) return;
  if (lentFd_ >= 0) {
    if (ssh_get_fd(Client) == lentFd_) {
      // Clearing the descriptor option makes the library close its duplicate
      // on disconnect instead of leaving it open.
      ssh_options_set(Client, SSH_OPTIONS_FD, nullptr);
    } else {
      // Either the library closed it already (its number may belong to someone
      // else by now, so compare identities) or it never took it up.
      const Socket& kept = ProxyClient.valid() ? ProxyClient : DirectClient;
      if (kept.valid() && sameSocket(lentFd_, kept.fd())) ::close(lentFd_);
    }
    lentFd_ = -1;
  }
  ssh_disconnect(Client);
  ssh_free(Client);
  Client = nullptr;
}

std::unique_ptr<SSHClient> NewSSHClient(const std::string& host, int64_t port, const std::string& user,
                                        const std::string& password, const std::string& privateKey,
                                        const std::string& proxyAddr, int64_t timeoutSeconds) {
  ClientConfig config;
  config.user = user;
  config.knownHosts = KnownHostsPath();
  config.connectTimeout = std::chrono::seconds(timeoutSeconds);
  if (!privateKey.empty()) {
    auto key = ParsePrivateKey(privateKey);
    if (!key) {
      core::Print(fmt::format("ParsePublicKey: {}", key.error().Text()));
      return nullptr;
    }
    config.auth = PublicKeyAuth{std::move(*key)};
  } else {
    config.auth = PasswordAuth{password};
  }
  return std::make_unique<SSHClient>(std::move(config), host, port, proxyAddr);
}

}  // namespace batch::engine
