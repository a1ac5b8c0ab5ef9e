// The seven phases of the connection sequence, in the order they run.

#include <openssl/crypto.h>

#include <fmt/format.h>

#include "core/log.h"
#include "rdp/client/client.h"
#include "rdp/client/license_reply.h"
#include "rdp/pdu/client_data_blocks.h"
#include "rdp/pdu/client_info.h"
#include "rdp/pdu/confirm_active.h"
#include "rdp/pdu/data.h"
#include "rdp/pdu/demand_active.h"
#include "rdp/pdu/licensing.h"
#include "rdp/pdu/server_data_blocks.h"

namespace rdp {

namespace {

// Bit of the early capability flags in the server core data that allows the client to skip joining
// channels.
constexpr uint32_t kEarlyCapabilitySkipChannelJoin = 0x8;
// INFO_MAXIMIZESHELL. Windows hosts ignore it without an alternate shell, but
// xrdp refuses a logon whose flags lack it (it takes that for a packet that
// failed to decrypt), so it is sent beside the other logon flags.
constexpr uint32_t kInfoMaximizeShell = 0x20;

// A phase's name, used to wrap its error, paired with the member function that runs it.
struct Phase {
  const char* name;
  core::Status (client::*run)();
};

}  // namespace

core::Status client::Connect() {
  // The phases run strictly in this order, because each one uses state an earlier one set: TLS,
  // the channel ids, the user id and the share id. The first failure stops the sequence.
  const Phase phases[] = {
      {"connection initiation", &client::connectionInitiation},
      {"basic settings exchange", &client::basicSettingsExchange},
      {"channel connection", &client::channelConnection},
      {"secure settings exchange", &client::secureSettingsExchange},
      {"licensing", &client::licensing},
      {"capabilities exchange", &client::capabilitiesExchange},
      {"connection finalizatioin", &client::connectionFinalization},
  };
  for (const auto& phase : phases) {
    if (auto done = (this->*phase.run)(); !done) return core::Fail(core::Error::Wrap(phase.name, done.error()));
  }
  return core::Ok();
}

core::Status client::connectionInitiation() {
  pdu::ClientConnectionRequest request;
  // selectedProtocol starts as kSSL, so only TLS is requested. A confirm that selects anything
  // else is refused below.
  request.NegotiationRequest.RequestedProtocols = selectedProtocol;
  wire::Reader reply = TRY(x224Layer.Connect(request.Serialize()));
  pdu::ServerConnectionConfirm confirm;
  TRY_VOID(confirm.Deserialize(reply));
  // A negotiation failure from the server ends the phase, with the failure code in the text.
  if (confirm.Type.IsFailure()) return core::Fail(fmt::format("negotiation faliure: failureCode = {}", confirm.data));
  serverNegotiationFlags = confirm.Flags;
  if (!confirm.SelectedProtocol().IsSSL()) return core::Fail(ErrUnsupportedRequestedProtocol);
  core::Log("Server negotiation flags: " + serverNegotiationFlags.String());
  // The handshake runs right after the confirm, so every later phase travels over TLS.
  return StartTLS();
}

core::Status client::basicSettingsExchange() {
  auto clientBlocks =
      pdu::NewClientUserDataSet(selectedProtocol.value, desktopWidth, desktopHeight, channels).Serialize();
  wire::Reader r = TRY(mcsLayer.Connect(clientBlocks));
  pdu::ServerUserData server;
  TRY_VOID(server.Deserialize(r));
  if (!server.ServerCoreData) return core::Fail("server core data block missing");
  if (!server.ServerNetworkData) return core::Fail("server network data block missing");
  const auto& ids = server.ServerNetworkData->ChannelIdArray;
  // Ids are paired with channels by position: the second requested channel gets ids[1]. Extra ids
  // from the server are ignored, but too few is an error.
  if (ids.size() < channels.size()) {
    return core::Fail(fmt::format("server network data has {} channel ids for {} channels", ids.size(),
                                  channels.size()));
  }

  // Clearing drops any ids left from an earlier run, so the map holds only this response's ids.
  channelIDMap.clear();
  for (size_t i = 0; i < channels.size(); ++i) channelIDMap[channels[i]] = ids[i];
  // The I/O channel is stored under "global", the key sendData looks up for every later PDU.
  channelIDMap["global"] = server.ServerNetworkData->MCSChannelId;

  uint32_t early = server.ServerCoreData->EarlyCapabilityFlags;
  core::Logf("MCS: Server Connect Response: earlyCapabilityFlags: {}", early);
  // For example, early flags 0x9 have bit 0x8 set, so channelConnection sends no join requests.
  skipChannelJoin = (early & kEarlyCapabilitySkipChannelJoin) != 0;
  return core::Ok();
}

core::Status client::channelConnection() {
  TRY_VOID(mcsLayer.ErectDomain());
  // The user id also becomes the user channel, joined with the others unless joins are skipped.
  userID = TRY(mcsLayer.AttachUser());
  channelIDMap["user"] = userID;
  if (skipChannelJoin) return core::Ok();
  return mcsLayer.JoinChannels(userID, channelIDMap);
}

core::Status client::secureSettingsExchange() {
  auto clientInfo = pdu::NewClientInfo(domain, username, password);
  // The flag is ORed onto whatever logon flags NewClientInfo set.
  clientInfo.InfoPacket.Flags |= kInfoMaximizeShell;
  auto info = clientInfo.Serialize();
  // The PDU is serialized first, then the copies of the password in the struct and in the member
  // are wiped. This happens even if serialization failed, so the password can never be sent a
  // second time.
  OPENSSL_cleanse(clientInfo.InfoPacket.Password.data(), clientInfo.InfoPacket.Password.size());
  // Nothing needs the password after this PDU; it does not stay in memory.
  OPENSSL_cleanse(password.data(), password.size());
  password.clear();
  if (!info) return core::Fail(core::Error::Wrap("client info", info.error()));
  core::Log("RDP: Client Info");
  auto sent = sendData(*info);
  // The serialized bytes hold the password too, so they are wiped whether or not the send
  // succeeded.
  OPENSSL_cleanse(info->data(), info->size());
  if (!sent) return core::Fail(core::Error::Wrap("client info", sent.error()));
  return core::Ok();
}

core::Status client::licensing() {
  core::Log("RDP: Server License");
  pdu::ServerLicenseError license = TRY(receiveLicense());
  // Only one License Request is answered. If the next PDU is also a request, it fails below as an
  // unknown message type, unless it carries a type that is accepted.
  if (license.Preamble.MsgType == kLicenseRequest) {
    TRY_VOID(sendData(NoLicenseErrorMessage()));
    license = TRY(receiveLicense());
  }
  uint8_t type = license.Preamble.MsgType;
  // A new license ends the phase at once. An error alert is accepted only when it reports a valid
  // client with no state transition.
  if (type == pdu::kLicenseNewLicense) return core::Ok();
  if (type != pdu::kLicenseErrorAlert) return core::Fail(fmt::format("unknown license msg type: {}", type));
  const auto& alert = license.ValidClientMessage;
  if (alert.ErrorCode != pdu::kLicenseStatusValidClient) {
    return core::Fail(fmt::format("unknown license error code: {}", alert.ErrorCode));
  }
  if (alert.StateTransition != pdu::kLicenseStateNoTransition) {
    return core::Fail(fmt::format("unknown license state transition: {}", alert.StateTransition));
  }
  return core::Ok();
}

// Every licensing PDU is parsed into the error structure whatever its type, and the caller decides
// by the preamble's message type.
core::Result<pdu::ServerLicenseError> client::receiveLicense() {
  auto received = TRY(mcsLayer.Receive());
  pdu::ServerLicenseError license;
  if (auto parsed = license.Deserialize(received.Data); !parsed) {
    return core::Fail(core::Error::Wrap("server license error", parsed.error()));
  }
  return license;
}

core::Status client::capabilitiesExchange() {
  auto received = TRY(mcsLayer.Receive());
  pdu::ServerDemandActive demand;
  TRY_VOID(demand.Deserialize(received.Data));
  // The share id from Demand Active goes into the Confirm Active and into every finalization PDU.
  shareID = demand.ShareID;
  serverCapabilitySets = demand.CapabilitySets;
  return sendData(pdu::NewClientConfirmActive(shareID, userID, desktopWidth, desktopHeight).Serialize());
}

core::Status client::connectionFinalization() {
  // All four client PDUs are sent before any answer is read.
  TRY_VOID(sendData(pdu::NewSynchronizeData(userID, shareID).Serialize()));
  TRY_VOID(sendData(pdu::NewControlData(userID, shareID, pdu::ControlAction::Cooperate).Serialize()));
  TRY_VOID(sendData(pdu::NewControlData(userID, shareID, pdu::ControlAction::RequestControl).Serialize()));
  TRY_VOID(sendData(pdu::NewFontListData(userID, shareID).Serialize()));

  // The server's four answers may come in any order.
  bool synchronized = false, cooperating = false, granted = false, fontMap = false;
  // The loop ends only after all four answers are seen. A repeated answer is harmless, and a
  // control PDU with any other action sets neither of its flags.
  while (!(synchronized && cooperating && granted && fontMap)) {
    auto received = TRY(mcsLayer.Receive());
    pdu::Data data;
    TRY_VOID(data.Deserialize(received.Data));
    pdu::Type2 type = data.ShareDataHeader.PDUType2;
    // Synchronize and font map are recognized by the share data header's type, while control PDUs
    // are recognized by their parsed body.
    if (type.IsSynchronize()) {
      synchronized = true;
    } else if (auto control = std::get_if<pdu::ControlPDUData>(&data.Body)) {
      cooperating |= control->Action == pdu::ControlAction::Cooperate;
      granted |= control->Action == pdu::ControlAction::GrantedControl;
    } else if (type.IsFontmap()) {
      fontMap = true;
    } else if (auto info = std::get_if<pdu::ErrorInfoPDUData>(&data.Body)) {
      // An error info PDU during finalization ends the connection, and so does any other PDU type.
      return core::Fail(fmt::format("server error info: {}", info->ErrorInfo));
    } else {
      return core::Fail(fmt::format("unknown server message with pduType2 = {}", type.value));
    }
  }
  return core::Ok();
}

core::Status client::sendData(std::span<const uint8_t> pdu) {
  // operator[] would insert an id of 0 if "global" were missing, but every call comes after
  // basicSettingsExchange has set it.
  return mcsLayer.Send(userID, channelIDMap["global"], pdu);
}

}  // namespace rdp
