#pragma once

// The 48-byte SNTP message (RFC 4330) and the checks a client makes of a server's answer.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace coil::net {

inline constexpr size_t SNTP_PACKET_BYTES = 48;
using SntpBytes = std::array<std::uint8_t, SNTP_PACKET_BYTES>;

// An NTP timestamp: seconds since 1900 (wrapping every 136 years) and a binary fraction.
struct NtpTimestamp {
  std::uint32_t seconds = 0;
  std::uint32_t fraction = 0;
  friend bool operator==(const NtpTimestamp&, const NtpTimestamp&) = default;
};

// NTP time to UTC. Seconds with the top bit clear belong to the era that began in 2036.
std::chrono::system_clock::time_point ToSystemTime(NtpTimestamp t);
NtpTimestamp ToNtpTimestamp(std::chrono::system_clock::time_point t);

struct SntpAnswer {
  int leap = 0;
  int version = 4;
  int mode = 4;       // 3 client, 4 server, 5 broadcast
  int stratum = 1;    // 0: kiss-o'-death, 1..15 usable
  NtpTimestamp originate;  // the client's transmit time, echoed
  NtpTimestamp receive;    // server time the request arrived
  NtpTimestamp transmit;   // server time the answer left
};

// A client request whose transmit timestamp is `nonce`: the server echoes it as originate, which
// is how an answer is matched to its request (and a forged one turned away).
SntpBytes MakeSntpRequest(NtpTimestamp nonce);
// A server answer, for test servers.
SntpBytes MakeSntpAnswer(const SntpAnswer& answer);
std::optional<SntpAnswer> ParseSntp(const std::uint8_t* bytes, size_t size);

// Why an answer to the request with `nonce` is unusable; empty when usable. `stale` answers
// (another request's) are to be ignored rather than failed on.
struct SntpVerdict {
  bool stale = false;
  std::string error;
};
SntpVerdict CheckSntpAnswer(const SntpAnswer& answer, NtpTimestamp nonce);

}  // namespace coil::net
