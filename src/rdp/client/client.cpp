/*
 * Builds the session client and routes its byte stream. NewClient splits the address and dials
 * TCP. The constructor stacks the TPKT, X.224 and MCS layers on the client itself, which serves as
 * their stream, and the fast-path handler also reads and writes through it. Read goes through the
 * buffered reader and Write goes straight to the connection. GetUpdate peeks at the first byte of
 * each PDU to choose between the fast-path receiver and the slow-path layers, and it loops past
 * slow-path PDUs that yield no update.
 */
#include "rdp/client/client.h"

#include <openssl/crypto.h>

#include <chrono>

#include "core/log.h"
#include "rdp/client/slow_path_bitmap.h"
#include "rdp/pdu/data.h"

namespace rdp {

const core::Error ErrUnsupportedRequestedProtocol = core::Error::Sentinel("unsupported requested protocol");

namespace {

constexpr std::chrono::seconds kConnectTimeout{5};
constexpr uint8_t kTPKTVersion = 0x03;

}  // namespace

// An address without a port, or with an unbracketed extra colon, fails before any dial. Both kinds
// of failure are wrapped as "tcp connect".
core::Result<std::unique_ptr<client>> NewClient(std::string_view address, std::string_view username,
                                                std::string_view password, uint16_t width, uint16_t height) {
  auto target = net::SplitHostPort(address);
  if (!target) return core::Fail(core::Error::Wrap("tcp connect", target.error()));
  auto conn = net::Connection::Dial(*target, kConnectTimeout);
  if (!conn) return core::Fail(core::Error::Wrap("tcp connect", conn.error()));
  return std::unique_ptr<client>(new client(std::move(*conn), target->host, username, password, width, height));
}

// this->conn names the member, which is declared before buffReader and so is already moved in when
// the reader binds to it. The parameter conn is empty by then.
client::client(std::unique_ptr<net::Connection> conn, std::string host, std::string_view username,
               std::string_view password, uint16_t width, uint16_t height)
    : conn(std::move(conn)),
      buffReader(*this->conn),
      tpktLayer(*this),
      x224Layer(tpktLayer),
      mcsLayer(x224Layer),
      fastPath(*this),
      host(std::move(host)),
      username(username),
      password(password),
      desktopWidth(width),
      desktopHeight(height) {}

// Closing first makes any blocked reader or writer return before the password bytes are wiped.
// Connect may already have cleared them.
client::~client() {
  Close();
  OPENSSL_cleanse(password.data(), password.size());
}

core::Result<size_t> client::Read(std::span<uint8_t> out) { return buffReader.Read(out); }

core::Status client::Write(std::span<const uint8_t> data) { return conn->Write(data); }

core::Status client::Close() { return conn->Close(); }

core::Status client::StartTLS() {
  core::Log("TPKT: StartTLS");
  if (auto started = conn->StartTLS(host); !started) {
    return core::Fail(core::Error::Wrap("TLS handshake", started.error()));
  }
  // The reader stays on the same connection but loses whatever it buffered, so no byte read before
  // the handshake is taken as decrypted data.
  buffReader.Reset(*conn);
  return core::Ok();
}

core::Result<fastpath::UpdatePDU> client::GetUpdate() {
  for (;;) {
    uint8_t first = TRY(buffReader.Peek());
    // Any first byte other than the TPKT version 0x03 is taken as the start of a fast-path PDU. A
    // 0x03 sends the PDU through the MCS, X.224 and TPKT layers.
    if (first != kTPKTVersion) return fastPath.Receive();
    auto handled = processSlowPathPDU();
    if (!handled) {
      if (handled.error().Is(pdu::ErrDeactiateAll)) return core::Fail(pdu::ErrDeactiateAll);
      return core::Fail(core::Error::Wrap("get X.224 update", handled.error()));
    }
    // A slow-path bitmap comes back as a view and is returned as the update. Any other handled PDU
    // gives nullopt, and the loop reads the next PDU.
    if (*handled) return fastpath::UpdatePDU{.Data = **handled};
  }
}

core::Result<std::optional<std::span<const uint8_t>>> client::processSlowPathPDU() {
  auto received = TRY(mcsLayer.Receive());
  // The bitmap conversion is tried first, with both the whole TPKT payload and the MCS data. Only
  // when it gives nothing is the data parsed as a share data PDU, whose error info is logged and
  // otherwise ignored.
  if (auto bitmap = SlowPathBitmapAsFastPath(tpktLayer.LastPayload(), received.Data)) return bitmap;
  pdu::Data data;
  TRY_VOID(data.Deserialize(received.Data));
  if (auto info = std::get_if<pdu::ErrorInfoPDUData>(&data.Body)) {
    core::Logf("received error info: {}\n", pdu::DescribeErrorInfo(info->ErrorInfo));
  }
  return std::nullopt;
}

core::Status client::SendInputEvent(std::span<const uint8_t> event) {
  return fastPath.Send(fastpath::NewInputEventPDU(event));
}

}  // namespace rdp
