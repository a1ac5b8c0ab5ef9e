/*
 * Builds an OpenSSL BIO over a socket descriptor the caller already owns. Writes go through send
 * with kSendFlags and reads go through recv. Each BIO has a SocketState holding the descriptor and
 * whether recv has seen end of stream. The method table is made once and shared by every BIO.
 * Create allocates the state, NewSocketBIO stores the fd in it, and destroy frees the state
 * without closing the descriptor.
 */
#include "rdp/client/net/socket_bio.h"

#include <sys/socket.h>

#include <cerrno>
#include <climits>

#include "rdp/client/net/socket_fd.h"

namespace rdp::net {

namespace {

struct SocketState {
  int fd = -1;
  bool eof = false;
};

SocketState* stateOf(BIO* bio) { return static_cast<SocketState*>(BIO_get_data(bio)); }

// EINTR is grouped with EAGAIN, so an interrupted call is reported as retryable rather than as an
// error.
bool wouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }

int socketWrite(BIO* bio, const char* data, int length) {
  // Clearing first keeps a retry flag left by an earlier call from making a real failure look
  // retryable.
  BIO_clear_retry_flags(bio);
  ssize_t n = ::send(stateOf(bio)->fd, data, static_cast<size_t>(length), kSendFlags);
  if (n < 0 && wouldBlock(errno)) BIO_set_retry_write(bio);
  return static_cast<int>(n);
}

int socketRead(BIO* bio, char* out, int length) {
  BIO_clear_retry_flags(bio);
  ssize_t n = ::recv(stateOf(bio)->fd, out, static_cast<size_t>(length), 0);
  // Zero from recv means the peer closed the stream; it is remembered for BIO_CTRL_EOF.
  if (n == 0) stateOf(bio)->eof = true;
  if (n < 0 && wouldBlock(errno)) BIO_set_retry_read(bio);
  return static_cast<int>(n);
}

long socketCtrl(BIO* bio, int cmd, long, void*) {
  switch (cmd) {
    case BIO_CTRL_FLUSH:
      return 1;
    case BIO_CTRL_EOF:
      // Lets OpenSSL tell a peer that closed without close_notify from a failure.
      return stateOf(bio)->eof ? 1 : 0;
    default:
      return 0;
  }
}

int socketCreate(BIO* bio) {
  BIO_set_data(bio, new SocketState);
  BIO_set_init(bio, 1);
  return 1;
}

int socketDestroy(BIO* bio) {
  delete stateOf(bio);
  BIO_set_data(bio, nullptr);
  return 1;
}

const BIO_METHOD* socketMethod() {
  // The lambda runs once on first use, and C++ makes that initialization safe for concurrent first
  // callers.
  static BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "rdp session socket");
    BIO_meth_set_write(m, socketWrite);
    BIO_meth_set_read(m, socketRead);
    BIO_meth_set_ctrl(m, socketCtrl);
    BIO_meth_set_create(m, socketCreate);
    BIO_meth_set_destroy(m, socketDestroy);
    return m;
  }();
  return method;
}

}  // namespace

BIO* NewSocketBIO(int fd) {
  BIO* bio = BIO_new(socketMethod());
  if (bio != nullptr) stateOf(bio)->fd = fd;
  return bio;
}

}  // namespace rdp::net
