/*
 * Holds the parts of the link protocol that do no I/O: building the Hello, turning payloads into
 * messages or reasons to close, checking a whole frame's header, and deciding when to ping or give
 * up. The link that calls them does the sending and closing.
 */
#include "backends/net/client_link.h"

namespace coil::net {

using platform::DisconnectCause;

namespace {

DisconnectCause CauseOf(CloseCode code) {
  switch (code) {
    case CloseCode::BadAppKey: return DisconnectCause::InvalidAuthentication;
    case CloseCode::UnsupportedVersion: return DisconnectCause::ProtocolMismatch;
    case CloseCode::ClosedByMaster: return DisconnectCause::ClosedByMaster;
    case CloseCode::ServerShutdown: return DisconnectCause::ServerShutdown;
    // Codes without a cause of their own end up here.
    default: return DisconnectCause::DisconnectByServerLogic;
  }
}

}  // namespace

Frame HelloFrame(const std::string& appKey) { return EncodeFrame(ClientMessage{Hello{PROTOCOL_VERSION, appKey}}); }

ServerPayload ReadServerPayload(std::string_view payload) {
  auto message = DecodeServerMessage(payload);
  if (!message) return {std::nullopt, ConnectionClosed{DisconnectCause::Exception, "malformed frame from the server"}};
  if (auto* bye = std::get_if<Bye>(&*message)) return {std::nullopt, ConnectionClosed{CauseOf(bye->code), bye->reason}};
  return {std::move(message), std::nullopt};
}

std::optional<std::string_view> PayloadOfWholeFrame(std::string_view frame, size_t maxPayloadBytes) {
  if (frame.size() < FRAME_HEADER_BYTES) return std::nullopt;
  size_t size = 0;
  // Big-endian: a header ending in bytes 1 and 2, with zeros before, gives 1 * 256 + 2 = 258. The
  // cast keeps bytes above 127 from turning negative.
  for (size_t i = 0; i < FRAME_HEADER_BYTES; ++i) size = (size << 8) | static_cast<unsigned char>(frame[i]);
  if (size > maxPayloadBytes || size != frame.size() - FRAME_HEADER_BYTES) return std::nullopt;
  return frame.substr(FRAME_HEADER_BYTES);
}

Heartbeat::Verdict Heartbeat::Check(Clock::time_point now, bool connected) {
  // Tested whether connected or not, so a connection attempt that stays silent also times out.
  if (now - lastHeard >= timeout) return Verdict::TimedOut;
  // Also when we send but hear nothing (calls to others in a room of one draw no answer): only a
  // Pong then tells a live server from a silent one.
  const bool quiet = now - lastSent >= interval || now - lastHeard >= interval;
  // Without the lastPing test, each check during a silence would ask for another ping.
  if (connected && quiet && now - lastPing >= interval) {
    lastPing = now;
    return Verdict::SendPing;
  }
  return Verdict::Fine;
}

}  // namespace coil::net
