/*
 * Builds the server's replies for the fake server's scripts by nesting writers. Each public
 * function fills an rdp::wire::Writer with its own fields and hands the finished bytes to the next
 * wrapper out. Share-control PDUs go through SendDataIndication, then X224Data, then tpkt.
 * Fast-path PDUs skip that chain and carry their own length. Each enclosing length is taken from
 * the finished inner writer before the outer writer is filled.
 */
#include "support/fake_rdp_pdus.h"

#include "rdp/wire/writer.h"

namespace testing_support::rdp_server {

namespace {

using rdp::wire::Writer;

// User id written into share-control headers and, as an offset from 1001, into each Send Data
// Indication. It differs from kUserId, the id AttachUserConfirm gives the client by default.
constexpr uint16_t kServerUserId = 1002;

Bytes tpkt(std::span<const uint8_t> payload) {
  Writer w;
  w.u8(0x03);
  w.u8(0x00);
  // The length counts the 4 header bytes too, so a 10-byte payload gives 00 0E. The field is 16
  // bits, so payloads must stay under 65532 bytes.
  w.u16be(static_cast<uint16_t>(payload.size() + 4));
  w.Bytes(payload);
  return w.Take();
}

// Lengths below 0x80 use the short form of one byte. Larger ones are written as 0x82 and two
// big-endian bytes, so 300 becomes 82 01 2C.
void berLength(Writer& w, size_t n) {
  if (n < 0x80) {
    w.u8(static_cast<uint8_t>(n));
  } else {
    w.u8(0x82);
    w.u16be(static_cast<uint16_t>(n));
  }
}

// Lengths below 0x80 take one byte. Larger ones take two bytes with the top bit set, so 300
// (0x012C) becomes 81 2C.
void perLength(Writer& w, size_t n) {
  if (n < 0x80) {
    w.u8(static_cast<uint8_t>(n));
  } else {
    w.u16be(static_cast<uint16_t>(n | 0x8000));
  }
}

// A fixed prefix, then an 8-byte structure of type, flags, length 8 and a 32-bit value, all inside
// TPKT. NegotiationResponse passes type 0x02 with the selected protocol, and NegotiationFailure
// passes type 0x03 with the failure code.
Bytes confirm(uint8_t type, uint8_t flags, uint32_t data) {
  Writer w;
  w.Bytes(Bytes{0x0E, 0xD0, 0x00, 0x00, 0x12, 0x34, 0x00});
  w.u8(type);
  w.u8(flags);
  w.u16le(8);
  w.u32le(data);
  return tpkt(w.Data());
}

void shareControlHeader(Writer& w, size_t totalLength, uint16_t type) {
  w.u16le(static_cast<uint16_t>(totalLength));
  w.u16le(type);
  w.u16le(kServerUserId);
}

}  // namespace

// Three fixed bytes go in front of the payload, then TPKT. Every MCS PDU in this file reaches the
// wire through here.
Bytes X224Data(std::span<const uint8_t> payload) {
  Writer w;
  w.Bytes(Bytes{0x02, 0xF0, 0x80});
  w.Bytes(payload);
  return tpkt(w.Data());
}

Bytes NegotiationResponse(uint32_t selectedProtocol, uint8_t flags) { return confirm(0x02, flags, selectedProtocol); }

Bytes NegotiationFailure(uint32_t code) { return confirm(0x03, 0x00, code); }

// Blocks are written back to back with no outer length, for ConnectResponse to embed. The second
// block is always written. The core and network blocks are left out when their flags in
// ServerBlocks are false.
Bytes ServerDataBlocks(const ServerBlocks& blocks) {
  Writer w;
  if (blocks.core) {
    w.u16le(0x0C01);
    w.u16le(16);
    w.u32le(0x00080004);
    w.u32le(kProtocolSSL);
    w.u32le(blocks.earlyCapabilityFlags);
  }
  w.u16le(0x0C02);
  w.u16le(12);
  w.u32le(0);  // no encryption with TLS
  w.u32le(0);
  if (blocks.network) {
    size_t count = blocks.channelIds.size();
    // An odd channel count adds two zero bytes so the block length stays a multiple of 4. Three
    // channels give 8 + 6 + 2 = 16.
    size_t padding = count % 2 == 1 ? 2 : 0;
    w.u16le(0x0C03);
    w.u16le(static_cast<uint16_t>(8 + 2 * count + padding));
    w.u16le(blocks.ioChannel);
    w.u16le(static_cast<uint16_t>(count));
    for (uint16_t id : blocks.channelIds) w.u16le(id);
    w.Zeros(padding);
  }
  return w.Take();
}

// Built from the inside out: server data goes into the GCC tail, the tail into the GCC block, that
// into the BER body, and the body behind the outer two bytes. Each length comes from the finished
// inner writer.
Bytes ConnectResponse(std::span<const uint8_t> serverData, uint8_t result) {
  Writer gccTail;  // after the connect PDU length
  gccTail.Bytes(Bytes{0x14, 0x76, 0x0A, 0x01, 0x01, 0x00, 0x01, 0xC0, 0x00, 'M', 'c', 'D', 'n'});
  perLength(gccTail, serverData.size());
  gccTail.Bytes(serverData);

  Writer gcc;
  gcc.Bytes(Bytes{0x00, 0x05, 0x00, 0x14, 0x7C, 0x00, 0x01});
  perLength(gcc, gccTail.Size());
  gcc.Bytes(gccTail.Data());

  Writer body;
  // The result byte sits inside the first fixed run, so a nonzero result changes only that byte.
  body.Bytes(Bytes{0x0A, 0x01, result, 0x02, 0x01, 0x00});
  body.Bytes(Bytes{0x30, 0x1A, 0x02, 0x01, 0x22, 0x02, 0x01, 0x03, 0x02, 0x01, 0x00, 0x02, 0x01, 0x01,
                   0x02, 0x01, 0x00, 0x02, 0x01, 0x01, 0x02, 0x03, 0x00, 0xFF, 0xF8, 0x02, 0x01, 0x02});
  body.u8(0x04);
  berLength(body, gcc.Size());
  body.Bytes(gcc.Data());

  Writer w;
  w.Bytes(Bytes{0x7F, 0x66});
  berLength(w, body.Size());
  w.Bytes(body.Data());
  return X224Data(w.Data());
}

Bytes AttachUserConfirm(uint16_t userId, uint8_t result) {
  Writer w;
  w.u8(0x2E);
  w.u8(result);
  // The user id goes on the wire as its offset from 1001, so kUserId 1007 is sent as 00 06.
  w.u16be(static_cast<uint16_t>(userId - 1001));
  return X224Data(w.Data());
}

Bytes ChannelJoinConfirm(uint16_t channelId, uint16_t userId, uint8_t result) {
  Writer w;
  w.u8(0x3E);
  w.u8(result);
  w.u16be(static_cast<uint16_t>(userId - 1001));
  // The same channel id fills both channel fields.
  w.u16be(channelId);
  w.u16be(channelId);
  return X224Data(w.Data());
}

Bytes DisconnectProviderUltimatum() { return X224Data(Bytes{0x21, 0x80}); }

Bytes SendDataIndication(std::span<const uint8_t> data, uint16_t channelId) {
  Writer w;
  w.u8(0x68);
  // Always sent from kServerUserId (offset 1), whatever id the client was given.
  w.u16be(static_cast<uint16_t>(kServerUserId - 1001));
  w.u16be(channelId);
  w.u8(0x70);
  perLength(w, data.size());
  w.Bytes(data);
  return X224Data(w.Data());
}

// Two 32-bit values between a fixed 8-byte header and a fixed 4-byte tail, delivered as one Send
// Data Indication on the I/O channel.
Bytes LicenseErrorAlert(uint32_t errorCode, uint32_t stateTransition) {
  Writer w;
  w.Bytes(Bytes{0x80, 0x00, 0x00, 0x00, 0xFF, 0x03, 0x10, 0x00});
  w.u32le(errorCode);
  w.u32le(stateTransition);
  w.Bytes(Bytes{0x04, 0x00, 0x00, 0x00});
  return SendDataIndication(w.Data());
}

// The header is LicenseErrorAlert's, except that msgType replaces its fifth byte. Twelve zero
// bytes follow.
Bytes LicenseMessage(uint8_t msgType) {
  Writer w;
  w.Bytes(Bytes{0x80, 0x00, 0x00, 0x00, msgType, 0x03, 0x10, 0x00});
  w.Zeros(12);
  return SendDataIndication(w.Data());
}

// Three capability sets of 24, 28 and 8 bytes. Each starts with a 16-bit type and a 16-bit length
// that includes those 4 bytes, so sets.Size() is 60.
Bytes DemandActive(uint32_t shareId) {
  Writer sets;
  sets.u16le(1);  // general
  sets.u16le(24);
  sets.Zeros(20);
  sets.u16le(2);  // bitmap
  sets.u16le(28);
  sets.Zeros(24);
  sets.u16le(29);  // a type the client does not know
  sets.u16le(8);
  sets.Zeros(4);
  const Bytes source = {'R', 'D', 'P', 0};

  Writer w;
  // The total counts the share control header, share id, two 16-bit lengths, the source, set count
  // with pad, the sets and the session id: 6 + 4 + 2 + 2 + 4 + 4 + 60 + 4 = 86.
  size_t total = 6 + 4 + 2 + 2 + source.size() + 4 + sets.Size() + 4;
  shareControlHeader(w, total, 0x11);
  w.u32le(shareId);
  w.u16le(static_cast<uint16_t>(source.size()));
  // This combined length counts the 4 bytes of set count and pad as well as the sets, giving 64
  // here.
  w.u16le(static_cast<uint16_t>(sets.Size() + 4));
  w.Bytes(source);
  // The set count, matching the three sets written above, followed by two pad bytes.
  w.u16le(3);
  w.u16le(0);
  w.Bytes(sets.Data());
  w.u32le(0);  // session id
  return SendDataIndication(w.Data());
}

Bytes DataPDU(uint8_t pduType2, std::span<const uint8_t> body) {
  Writer w;
  // Eighteen header bytes come before the body. Synchronize's 4-byte body therefore gives a total
  // of 22.
  shareControlHeader(w, 18 + body.size(), 0x17);
  w.u32le(kShareId);
  w.u8(0);
  w.u8(1);
  // This length covers the body plus 4, not the whole PDU.
  w.u16le(static_cast<uint16_t>(body.size() + 4));
  w.u8(pduType2);
  w.u8(0);
  w.u16le(0);
  w.Bytes(body);
  return SendDataIndication(w.Data());
}

Bytes Synchronize() { return DataPDU(31, Bytes{0x01, 0x00, 0xEF, 0x03}); }

Bytes Control(uint16_t action) {
  Writer w;
  w.u16le(action);
  w.u16le(0);
  w.u32le(0);
  return DataPDU(20, w.Data());
}

Bytes FontMap() { return DataPDU(40, Bytes{0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x04, 0x00}); }

Bytes ErrorInfo(uint32_t code) {
  Writer w;
  w.u32le(code);
  return DataPDU(47, w.Data());
}

Bytes SaveSessionInfo() { return DataPDU(38, Bytes{0x01, 0x00, 0x00, 0x00}); }

Bytes DeactivateAll() {
  Writer w;
  const Bytes source = {'R', 'D', 'P', 0};
  shareControlHeader(w, 6 + 4 + 2 + source.size(), 0x16);
  w.u32le(kShareId);
  w.u16le(static_cast<uint16_t>(source.size()));
  w.Bytes(source);
  return SendDataIndication(w.Data());
}

// Fast-path output skips TPKT and X.224: a zero header byte, then a length that counts itself and
// the header byte.
Bytes FastPathUpdate(std::span<const uint8_t> updates) {
  Writer w;
  w.u8(0x00);
  size_t total = updates.size() + 2;
  // One length byte while the total fits in 7 bits, so 125 bytes of updates give 7F. Beyond that
  // the length takes two bytes with the top bit set and counts one byte more: 1003 bytes give
  // 1006, written 83 EE.
  if (total <= 0x7F) {
    w.u8(static_cast<uint8_t>(total));
  } else {
    w.u16be(static_cast<uint16_t>((updates.size() + 3) | 0x8000));
  }
  w.Bytes(updates);
  return w.Take();
}

// An update header byte and a 16-bit little-endian size come before the fill, so
// BitmapUpdate(1000) hands 1003 bytes to FastPathUpdate.
Bytes BitmapUpdate(size_t size, uint8_t fill) {
  Writer w;
  w.u8(0x01);  // bitmap update, no fragmentation, no compression
  w.u16le(static_cast<uint16_t>(size));
  w.Bytes(Bytes(size, fill));
  return FastPathUpdate(w.Data());
}

}  // namespace testing_support::rdp_server
