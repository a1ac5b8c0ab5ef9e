#pragma once
// The RDP client of one remote desktop session: it opens the TCP connection,
// runs the connection sequence (negotiation and TLS, basic settings exchange,
// channel connection, secure settings exchange, licensing, capabilities
// exchange, connection finalization), then delivers fast-path screen updates
// and sends fast-path input events.
//
// Use from threads:
//   - NewClient and Connect run on one thread, before anything else.
//   - After Connect, GetUpdate runs on one thread (the only reader) while
//     SendInputEvent runs on another. Whole PDUs are written under one lock, so
//     input events never interleave with other writes.
//   - Close may be called from any thread, any number of times, also while
//     GetUpdate or SendInputEvent is blocked (that call then fails with
//     net::ErrClosed) and also during Connect. It returns once every running
//     call has returned and the connection is released.
//   - The client must outlive every call; destroy it after both threads are done.
//
// The server's certificate is checked as certificate_trust.h describes.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rdp/client/buffered_reader.h"
#include "rdp/client/net/connection.h"
#include "rdp/fastpath/protocol.h"
#include "rdp/mcs/mcs.h"
#include "rdp/pdu/capability_set.h"
#include "rdp/pdu/licensing.h"
#include "rdp/pdu/negotiation.h"
#include "rdp/tpkt/tpkt.h"
#include "rdp/x224/x224.h"

namespace rdp {

// The server chose a security protocol other than TLS.
extern const core::Error ErrUnsupportedRequestedProtocol;

class client : public wire::Stream {
 public:
  ~client() override;
  client(const client&) = delete;
  client& operator=(const client&) = delete;

  // The whole connection sequence; each phase's error is wrapped in its name.
  core::Status Connect();
  // The next fast-path update; slow-path PDUs met on the way are handled, and a
  // slow-path bitmap update is returned in fast-path form (slow_path_bitmap.h).
  // Its Data is a view valid until the next GetUpdate. A Deactivate All from the
  // server is returned as pdu::ErrDeactiateAll itself.
  core::Result<fastpath::UpdatePDU> GetUpdate();
  // Sends one input event, already encoded, as one fast-path input PDU.
  core::Status SendInputEvent(std::span<const uint8_t> event);
  core::Status Close();

  // The session's byte stream, for the layers: reads through the buffered
  // reader, whole writes to the current connection.
  core::Result<size_t> Read(std::span<uint8_t> out) override;
  core::Status Write(std::span<const uint8_t> data) override;
  // Switches the connection to TLS and the reader to a fresh buffer over it.
  core::Status StartTLS();

 private:
  friend core::Result<std::unique_ptr<client>> NewClient(std::string_view address, std::string_view username,
                                                         std::string_view password, uint16_t width,
                                                         uint16_t height);
  client(std::unique_ptr<net::Connection> conn, std::string host, std::string_view username,
         std::string_view password, uint16_t width, uint16_t height);

  core::Status connectionInitiation();
  core::Status basicSettingsExchange();
  core::Status channelConnection();
  core::Status secureSettingsExchange();
  core::Status licensing();
  core::Result<pdu::ServerLicenseError> receiveLicense();
  core::Status capabilitiesExchange();
  core::Status connectionFinalization();
  core::Status sendData(std::span<const uint8_t> pdu);
  // Handles one slow-path PDU met while waiting for an update; a slow-path
  // bitmap update comes back as the update array to hand on.
  core::Result<std::optional<std::span<const uint8_t>>> processSlowPathPDU();

  std::unique_ptr<net::Connection> conn;
  BufferedReader buffReader;
  tpkt::Protocol tpktLayer;
  x224::Protocol x224Layer;
  mcs::Protocol mcsLayer;
  fastpath::Protocol fastPath;

  std::string host;  // the certificate must be issued for it
  std::string domain;
  std::string username;
  std::string password;
  uint16_t desktopWidth = 0;
  uint16_t desktopHeight = 0;
  std::vector<pdu::CapabilitySet> serverCapabilitySets;
  pdu::NegotiationProtocol selectedProtocol{pdu::NegotiationProtocol::kSSL};
  pdu::NegotiationResponseFlag serverNegotiationFlags;
  std::vector<std::string> channels;  // no static virtual channels are used
  std::map<std::string, uint16_t> channelIDMap;
  bool skipChannelJoin = false;
  uint32_t shareID = 0;
  uint16_t userID = 0;
};

// Opens the TCP connection to `address` ("host:port", no default port) within
// 5 seconds. The password is kept only until Connect has sent it.
core::Result<std::unique_ptr<client>> NewClient(std::string_view address, std::string_view username,
                                                std::string_view password, uint16_t width, uint16_t height);

}  // namespace rdp
