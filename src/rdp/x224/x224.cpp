/*
 * Runs the X.224 layer over TPKT. Connect sends one Connection Request and checks the Confirm,
 * wrapping any failure with the step that failed. Send and Receive then add and remove a Data TPDU
 * header around each payload.
 */
#include "rdp/x224/x224.h"

#include "core/log.h"

namespace rdp::x224 {

core::Result<wire::Reader> Protocol::Connect(std::span<const uint8_t> userData) {
  core::Log("X224: Client Connection Request");
  ConnectionRequest request;
  request.UserData.assign(userData.begin(), userData.end());
  if (auto sent = tpktConn.Send(request.Serialize()); !sent) {
    return core::Fail(core::Error::Wrap("client connection request", sent.error()));
  }

  core::Log("X224: Server Connection Confirm");
  auto packet = tpktConn.Receive();
  if (!packet) return core::Fail(core::Error::Wrap("recieve connection response", packet.error()));
  ConnectionConfirm confirm;
  if (auto parsed = confirm.Deserialize(*packet); !parsed) {
    return core::Fail(core::Error::Wrap("server connection confirm", parsed.error()));
  }
  return *packet;
}

core::Status Protocol::Send(std::span<const uint8_t> payload) {
  Data data;
  data.UserData = payload;
  return tpktConn.Send(data.Serialize());
}

core::Result<wire::Reader> Protocol::Receive() {
  wire::Reader r = TRY(tpktConn.Receive());
  Data header;
  // The returned reader starts after the 3 header bytes, at the slow-path PDU.
  TRY_VOID(header.Deserialize(r));
  return r;
}

}  // namespace rdp::x224
