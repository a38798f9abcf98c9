#pragma once

// Frame encoding and decoding. msgpack stays inside codec.cpp so that neither the rooms nor the
// phone's client headers pull it in.

#include <algorithm>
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
  enum class Consumed { All, Stopped, TooLarge };

  explicit FrameReader(size_t maxPayloadBytes) : maxPayloadBytes(maxPayloadBytes) {}

  // Splits `bytes` into payloads and hands each to `onPayload` (bool(std::string_view)) as a view
  // that lives during the call; whole frames inside `bytes` are not copied. A partial frame is
  // kept for the next call. Stopped: `onPayload` returned false; the rest of `bytes` is kept, and
  // comes first in the next call (which may pass no bytes). So do frames that Feed took and Next
  // did not return.
  template <class OnPayload>
  Consumed Consume(std::string_view bytes, OnPayload&& onPayload);

  // Returns false once the stream has announced an oversized frame.
  bool Feed(std::string_view bytes);
  // The next complete payload, if one is buffered.
  std::optional<std::string> Next();
  bool Failed() const { return failed; }
  // Bytes received but not yet returned as a payload; non-zero at end of stream means a truncated
  // frame. (Feed/Next and Consume alike.)
  size_t Pending() const { return buffer.size() - offset; }

 private:
  static size_t SizeAt(const char* header) {
    size_t size = 0;
    for (size_t i = 0; i < FRAME_HEADER_BYTES; ++i) size = (size << 8) | static_cast<unsigned char>(header[i]);
    return size;
  }

  size_t maxPayloadBytes;
  std::string buffer;
  size_t offset = 0;
  bool failed = false;
};

template <class OnPayload>
FrameReader::Consumed FrameReader::Consume(std::string_view bytes, OnPayload&& onPayload) {
  if (failed) return Consumed::TooLarge;
  // Whole frames that Feed took and Next did not hand out yet go first.
  if (offset > 0) {
    buffer.erase(0, offset);
    offset = 0;
  }
  while (buffer.size() >= FRAME_HEADER_BYTES && buffer.size() >= FRAME_HEADER_BYTES + SizeAt(buffer.data())) {
    const size_t size = SizeAt(buffer.data());
    if (size > maxPayloadBytes) {
      failed = true;
      return Consumed::TooLarge;
    }
    const bool go = onPayload(std::string_view(buffer).substr(FRAME_HEADER_BYTES, size));
    buffer.erase(0, FRAME_HEADER_BYTES + size);
    if (!go) {
      buffer.append(bytes);
      return Consumed::Stopped;
    }
  }
  if (!buffer.empty()) {
    // Finish the frame the last read left behind, taking only its own bytes.
    if (buffer.size() < FRAME_HEADER_BYTES) {
      const size_t take = std::min(FRAME_HEADER_BYTES - buffer.size(), bytes.size());
      buffer.append(bytes.substr(0, take));
      bytes.remove_prefix(take);
      if (buffer.size() < FRAME_HEADER_BYTES) return Consumed::All;
    }
    const size_t size = SizeAt(buffer.data());
    if (size > maxPayloadBytes) {
      failed = true;
      return Consumed::TooLarge;
    }
    const size_t take = std::min(FRAME_HEADER_BYTES + size - buffer.size(), bytes.size());
    buffer.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (buffer.size() < FRAME_HEADER_BYTES + size) return Consumed::All;
    const bool go = onPayload(std::string_view(buffer).substr(FRAME_HEADER_BYTES));
    // Frames are small but a large one must not pin its buffer to an idle connection.
    if (buffer.capacity() > 4096) {
      std::string().swap(buffer);
    } else {
      buffer.clear();
    }
    if (!go) {
      buffer.assign(bytes);
      return Consumed::Stopped;
    }
  }
  while (bytes.size() >= FRAME_HEADER_BYTES) {
    const size_t size = SizeAt(bytes.data());
    if (size > maxPayloadBytes) {
      failed = true;
      return Consumed::TooLarge;
    }
    if (bytes.size() < FRAME_HEADER_BYTES + size) break;
    const bool go = onPayload(bytes.substr(FRAME_HEADER_BYTES, size));
    bytes.remove_prefix(FRAME_HEADER_BYTES + size);
    if (!go) {
      buffer.assign(bytes);
      return Consumed::Stopped;
    }
  }
  buffer.assign(bytes);
  // A header announcing too much is refused at once, not after its payload arrived.
  if (buffer.size() >= FRAME_HEADER_BYTES && SizeAt(buffer.data()) > maxPayloadBytes) {
    failed = true;
    return Consumed::TooLarge;
  }
  return Consumed::All;
}

}  // namespace coil::net
