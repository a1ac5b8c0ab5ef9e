/*
 * Adapts the RDP client to the relay's rdpConn interface. NewRdpConn returns any failure of
 * rdp::NewClient as it is; otherwise ClientConn takes ownership of the client and forwards each
 * call to it.
 */
#include "bridge/rdp_conn.h"

#include "rdp/client/client.h"

namespace bridge {
namespace {

// The RDP client seen through the relay's interface.
class ClientConn : public rdpConn {
 public:
  explicit ClientConn(std::unique_ptr<rdp::client> client) : client_(std::move(client)) {}
  core::Status Connect() override { return client_->Connect(); }
  core::Result<std::span<const uint8_t>> GetUpdate() override {
    // A failure of the client returns through TRY; on success only the update's Data is passed on.
    auto update = TRY(client_->GetUpdate());
    return update.Data;
  }
  core::Status SendInputEvent(std::span<const uint8_t> event) override { return client_->SendInputEvent(event); }
  // The client's own close status is dropped, because the interface's Close reports nothing.
  void Close() override { (void)client_->Close(); }

 private:
  std::unique_ptr<rdp::client> client_;
};

}  // namespace

core::Result<std::unique_ptr<rdpConn>> NewRdpConn(const SessionParams& params) {
  auto client = TRY(rdp::NewClient(params.host, params.user, params.password, params.width, params.height));
  return std::unique_ptr<rdpConn>(std::make_unique<ClientConn>(std::move(client)));
}

}  // namespace bridge
