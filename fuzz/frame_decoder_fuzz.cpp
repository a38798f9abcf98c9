// libFuzzer harness: feeds arbitrary bytes through the server's frame reader and both message
// decoders, the path every byte from a phone takes, and checks that what decodes re-encodes to
// a frame that decodes again.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "protocol/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  coil::net::FrameReader reader(64 * 1024);
  // Split the input in two feeds so that partial headers and payloads are exercised too.
  const size_t half = size / 2;
  reader.Feed(bytes.substr(0, half));
  reader.Feed(bytes.substr(half));
  while (auto payload = reader.Next()) {
    if (auto message = coil::net::DecodeClientMessage(*payload)) {
      const auto frame = coil::net::EncodeFrame(*message);
      if (!coil::net::DecodeClientMessage(std::string_view(*frame).substr(coil::net::FRAME_HEADER_BYTES))) __builtin_trap();
    }
    if (auto message = coil::net::DecodeServerMessage(*payload)) {
      const auto frame = coil::net::EncodeFrame(*message);
      if (!coil::net::DecodeServerMessage(std::string_view(*frame).substr(coil::net::FRAME_HEADER_BYTES))) __builtin_trap();
    }
  }
  // Whole input as one payload as well, for inputs without a sensible header.
  (void)coil::net::DecodeClientMessage(bytes);
  (void)coil::net::DecodeServerMessage(bytes);
  return 0;
}
