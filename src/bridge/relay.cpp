/*
 * Holds the two relay loops of a session. When the browser side ends, wsToRdp cancels the shared
 * context and closes the RDP side, and rdpToWs checks that context before each update.
 */
#include "bridge/relay.h"

#include <boost/beast/websocket/error.hpp>

#include "core/log.h"
#include "rdp/pdu/data.h"

namespace bridge {

void wsToRdp(SessionContext& ctx, WebSocketSession& ws, rdpConn& rdp) {
  auto stop = [&ctx, &rdp] {
    core::Log("wsToRdp done");
    ctx.Cancel();
    rdp.Close();
  };
  ws.StartReading(
      [&ctx, &rdp, stop](std::span<const uint8_t> message) {
        // Messages that arrive after cancellation are dropped rather than sent to a closing RDP
        // connection.
        if (ctx.Cancelled()) return;
        if (auto sent = rdp.SendInputEvent(message); !sent) {
          core::Log("failed writing to rdp: " + sent.error().Text());
          stop();
        }
      },
      [&ctx, stop](const boost::system::error_code& ec, bool closedByUs) {
        // After a failed send the loop has already stopped.
        if (ctx.Cancelled() && !closedByUs) return;
        // A close the session made itself is not logged as an error, but it still runs stop.
        if (!closedByUs) core::Log("error reading message from ws: " + ec.message());
        stop();
      });
}

void rdpToWs(SessionContext& ctx, rdpConn& rdp, WebSocketSession& ws) {
  while (!ctx.Cancelled()) {
    auto update = rdp.GetUpdate();
    if (!update) {
      // A deactivate-all from the server ends the loop like any other error, but it gets a log
      // line of its own.
      if (update.error().Is(rdp::pdu::ErrDeactiateAll)) {
        core::Log("deactivate all");
      } else {
        core::Log("get update: " + update.error().Text());
      }
      break;
    }
    auto ec = ws.WriteBinary(*update);
    if (ec) {
      // A write that fails after the browser's close frame is logged as such, not as a send
      // failure.
      if (ws.CloseFrameSeen()) {
        core::Log("sent to closed websocket");
      } else {
        core::Log("failed sending message to ws: " + ec.message());
      }
      break;
    }
  }
  core::Log("rdpToWs done");
}

}  // namespace bridge
