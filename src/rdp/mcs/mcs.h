#pragma once
// The MCS layer: the Connect-Initial / Connect-Response exchange, the domain set-up
// (erect domain, attach user, channel joins) and Send Data framing of every later
// slow-path PDU. It keeps no state; user and channel ids live with the caller.

#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "rdp/mcs/connect_pdu.h"
#include "rdp/mcs/domain_pdu.h"
#include "rdp/x224/x224.h"

namespace rdp::mcs {

// A domain PDU of a kind other than the one the step waits for.
extern const core::Error ErrUnexpectedDomainApplication;

// One slow-path PDU as received: its channel and a reader at its data.
struct ChannelData {
  uint16_t ChannelId = 0;
  wire::Reader Data;
};

class Protocol {
 public:
  explicit Protocol(x224::Protocol& x224Conn) : x224Conn(x224Conn) {}

  // Sends the client data blocks in a Connect-Initial; returns a reader at the
  // server data blocks of the Connect-Response.
  core::Result<wire::Reader> Connect(std::span<const uint8_t> clientDataBlocks);
  core::Status ErectDomain();
  // The user id, which is also the id of the user channel.
  core::Result<uint16_t> AttachUser();
  // One join per entry of `channels` (name -> channel id).
  core::Status JoinChannels(uint16_t userId, const std::map<std::string, uint16_t>& channels);
  core::Status Send(uint16_t userId, uint16_t channelId, std::span<const uint8_t> data);
  // The next Send Data Indication.
  core::Result<ChannelData> Receive();

 private:
  // The reply to a set-up request, which must be of the `expected` kind.
  static core::Result<DomainPDU> parseReply(wire::Reader& r, DomainPDUApplication expected);

  x224::Protocol& x224Conn;
};

}  // namespace rdp::mcs
