/*
 * Serves the RDP WebSocket action. Connect checks the upgrade and the Origin, takes the socket
 * from the HTTP connection, reads the size and the target from the query, then builds and connects
 * an RDP session under a watchdog and relays until either side ends. After the handshake, each
 * failure is logged and closes the WebSocket; an RDP failure first sends a JSON error text.
 */
#include "bridge/connect.h"

#include <charconv>

#include <boost/beast/websocket/rfc6455.hpp>
#include <fmt/format.h>

#include "bridge/rdp_conn.h"
#include "bridge/relay.h"
#include "bridge/watchdog.h"
#include "bridge/websocket_session.h"
#include "core/ascii.h"
#include "core/log.h"
#include "core/value.h"
#include "http/connection.h"

namespace bridge {
namespace {

// How long the connection sequence may take before the session is given up.
constexpr std::chrono::seconds kConnectLimit{30};

// Accepted without an Origin, or when the Origin's host and port are the request's Host.
bool sameOrigin(const http::Request& req) {
  std::string origin = req.Header("Origin");
  if (origin.empty()) return true;
  size_t scheme = origin.find("://");
  if (scheme == std::string::npos) return false;
  return core::EqualsIgnoreCase(std::string_view(origin).substr(scheme + 3), req.Header("Host"));
}

core::Result<int64_t> decimal(const std::string& text) {
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must parse: "800" gives 800, while "", "800px" and "8 00" fail.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    return core::Fail(fmt::format("parsing \"{}\": invalid syntax", text));
  }
  return value;
}

// The error answer the browser receives as a text frame: status false, code 500, a message and the
// error text.
std::string resultText(std::string_view msg, std::string_view errorMsg) {
  core::Json result = core::Json::object();
  result["status"] = false;
  result["code"] = 500;
  result["msg"] = std::string(msg);
  result["error_msg"] = std::string(errorMsg);
  return core::DumpJson(result);
}

void closeQuietly(WebSocketSession& ws) {
  if (auto closed = ws.Close(); !closed) core::Log("error closing websocket: " + closed.error().Text());
}

void relay(WebSocketSession& ws, rdpConn& rdp) {
  // wsToRdp only starts reading on the WebSocket's thread and returns, so rdpToWs blocks here.
  // When it ends, the RDP side is closed, the session is cancelled so that late browser messages
  // are dropped, and the WebSocket is closed.
  SessionContext ctx;
  wsToRdp(ctx, ws, rdp);
  rdpToWs(ctx, rdp, ws);
  rdp.Close();
  ctx.Cancel();
  closeQuietly(ws);
}

}  // namespace

void Connect(http::Exchange& ex) {
  http::Connection* conn = ex.connection();
  const http::Request& req = ex.request();
  if (conn == nullptr) return;
  // Refused upgrades leave the exchange to the server's default (empty) answer.
  if (!boost::beast::websocket::is_upgrade(conn->raw)) {
    core::Log("upgrade websocket: the client is not using the websocket protocol");
    return;
  }
  if (!sameOrigin(req)) {
    core::Log("upgrade websocket: request origin not allowed");
    return;
  }
  // The connection is marked as taken before its socket is moved into the WebSocket session.
  conn->taken = true;
  WebSocketSession ws(std::move(conn->socket));
  if (auto accepted = ws.Accept(conn->raw); !accepted) {
    core::Log("upgrade websocket: " + accepted.error().Text());
    return;
  }

  auto width = decimal(req.QueryValue("width"));
  if (!width) {
    core::Log("get width: " + width.error().Text());
    return closeQuietly(ws);
  }
  auto height = decimal(req.QueryValue("height"));
  if (!height) {
    core::Log("get height: " + height.error().Text());
    return closeQuietly(ws);
  }
  // Width and height are narrowed to 16 bits; the password is passed on but kept out of the
  // printed line.
  SessionParams params{req.QueryValue("host"), req.QueryValue("user"), req.QueryValue("password"),
                       static_cast<uint16_t>(*width), static_cast<uint16_t>(*height)};
  core::Printf("host: {} user: {} width: {} height: {}", params.host, params.user, *width, *height);

  auto rdp = NewRdpConn(params);
  if (!rdp) {
    core::Log("rdp init: " + rdp.error().Text());
    (void)ws.WriteTextNow(resultText("无法建立连接，因为目标计算机主动拒绝了它", rdp.error().Text()));
    return closeQuietly(ws);
  }
  core::Status connected;
  bool timedOut = false;
  {
    // The watchdog is given the job of closing the RDP connection, and Expired is read before the
    // watchdog leaves scope.
    Watchdog deadline(kConnectLimit, [&conn = **rdp] { conn.Close(); });
    connected = (*rdp)->Connect();
    timedOut = deadline.Expired();
  }
  // A failure is reworded only when the watchdog had expired; it then reads "no answer within 30
  // seconds", wrapping the original error.
  if (!connected && timedOut) {
    connected = core::Fail(core::Error::Wrap(fmt::format("no answer within {} seconds", kConnectLimit.count()), connected.error()));
  }
  if (!connected) {
    core::Log("rdp connect: " + connected.error().Text());
    (void)ws.WriteTextNow(resultText(connected.error().Text(), connected.error().Text()));
    (*rdp)->Close();
    return closeQuietly(ws);
  }
  relay(ws, **rdp);
}

// The action is reached as "connect" under the "/rdp/" group.
void RegisterRoutes(http::RouteTable& routes) { routes["/rdp/"]["connect"] = Connect; }

}  // namespace bridge
