#pragma once
// The two relay loops of a bridge session.

#include <atomic>

#include "bridge/rdp_conn.h"
#include "bridge/websocket_session.h"

namespace bridge {

// The session's cancellation, shared by the two loops.
struct SessionContext {
  std::atomic<bool> cancelled{false};
  void Cancel() { cancelled = true; }
  bool Cancelled() const { return cancelled.load(); }
};

// Browser to server: each message becomes one input event. Runs on the
// WebSocket's I/O thread; when it stops it cancels the session and closes the
// RDP connection, so that a GetUpdate blocked on an idle desktop returns at once.
void wsToRdp(SessionContext& ctx, WebSocketSession& ws, rdpConn& rdp);

// Server to browser: each fast-path update becomes one binary message. Runs on
// the handler's thread until the RDP side, the browser or an error ends it.
void rdpToWs(SessionContext& ctx, rdpConn& rdp, WebSocketSession& ws);

}  // namespace bridge
