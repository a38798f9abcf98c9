#pragma once

// Frame encoding and decoding. msgpack stays inside codec.cpp so that neither the rooms nor the
// phone's client headers pull it in.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/messages.h"

namespace coil::net {

inline constexpr size_t FRAME_HEADER_BYTES = 4;

// A whole frame (length header and payload), shared by every recipient of a relayed message.
using Frame = std::shared_ptr<const std::string>;

Frame EncodeFrame(const ClientMessage& message);
Frame EncodeFrame(const ServerMessage& message);

// Decoders accept exactly one well-formed message filling the whole payload; anything else
// (wrong types, out-of-range integers, trailing bytes, unknown type) yields nothing.
std::optional<ClientMessage> DecodeClientMessage(std::string_view payload);
std::optional<ServerMessage> DecodeServerMessage(std::string_view payload);

// Splits a byte stream into payloads. A header announcing more than the maximum puts the reader
// into a failed state for good: the stream cannot be resynchronised.
class FrameReader {
 public:
  explicit FrameReader(size_t maxPayloadBytes) : maxPayloadBytes(maxPayloadBytes) {}

  // Returns false once the stream has announced an oversized frame.
  bool Feed(std::string_view bytes);
  // The next complete payload, if one is buffered.
  std::optional<std::string> Next();
  bool Failed() const { return failed; }
  // Bytes received but not yet returned as a payload; non-zero at end of stream means a truncated frame.
  size_t Pending() const { return buffer.size() - offset; }

 private:
  size_t maxPayloadBytes;
  std::string buffer;
  size_t offset = 0;
  bool failed = false;
};

}  // namespace coil::net
