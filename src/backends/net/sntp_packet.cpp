/*
 * Converts between system time and NTP timestamps, and writes, reads and judges SNTP messages,
 * with no shared state. A client sends the bytes of MakeSntpRequest, passes the reply through
 * ParseSntp, which checks only its length, and then through CheckSntpAnswer before it uses the
 * timestamps.
 */
#include "backends/net/sntp_packet.h"

namespace coil::net {

using namespace std::chrono;

namespace {

// Seconds from 1900-01-01 to 1970-01-01.
constexpr std::int64_t NTP_TO_UNIX = 2208988800LL;
constexpr std::int64_t ERA = std::int64_t{1} << 32;

// Most significant byte first, the network's order, whatever the host's own order is.
void Put32(SntpBytes& b, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
std::uint32_t Get32(const std::uint8_t* b, size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | b[at + i];
  return v;
}
void PutStamp(SntpBytes& b, size_t at, NtpTimestamp t) {
  Put32(b, at, t.seconds);
  Put32(b, at + 4, t.fraction);
}
NtpTimestamp GetStamp(const std::uint8_t* b, size_t at) { return {Get32(b, at), Get32(b, at + 4)}; }

constexpr size_t ORIGINATE_AT = 24;
constexpr size_t RECEIVE_AT = 32;
constexpr size_t TRANSMIT_AT = 40;

}  // namespace

system_clock::time_point ToSystemTime(NtpTimestamp t) {
  std::int64_t ntpSeconds = t.seconds;
  // Example: seconds 0 becomes 2^32 - 2208988800 = 2085978496 in Unix time, which is 7 February
  // 2036. The range covered is 1968 to 2104.
  if ((t.seconds & 0x80000000u) == 0) ntpSeconds += ERA;  // RFC 4330 section 3: 2036 and later
  const std::int64_t unixSeconds = ntpSeconds - NTP_TO_UNIX;
  const std::int64_t micros = (static_cast<std::int64_t>(t.fraction) * 1000000 + (std::int64_t{1} << 31)) >> 32;  // nearest
  return system_clock::time_point(duration_cast<system_clock::duration>(seconds(unixSeconds) + microseconds(micros)));
}

NtpTimestamp ToNtpTimestamp(system_clock::time_point t) {
  const std::int64_t micros = duration_cast<microseconds>(t.time_since_epoch()).count();
  std::int64_t unixSeconds = micros / 1000000;
  std::int64_t rest = micros % 1000000;
  // Division truncates towards zero, so times before 1970 need a borrow: -1 microsecond becomes
  // second -1 plus 999999 microseconds, which keeps the fraction non-negative.
  if (rest < 0) {
    rest += 1000000;
    --unixSeconds;
  }
  const std::int64_t ntp = (unixSeconds + NTP_TO_UNIX) % ERA;
  // Rounds to nearest. As rest is at most 999999, the fraction stays below 2^32; 500000
  // microseconds gives 0x80000000.
  return {static_cast<std::uint32_t>(ntp), static_cast<std::uint32_t>(((rest << 32) + 500000) / 1000000)};
}

SntpBytes MakeSntpRequest(NtpTimestamp nonce) {
  SntpBytes b{};
  b[0] = (0 << 6) | (4 << 3) | 3;  // no leap warning, version 4, client
  PutStamp(b, TRANSMIT_AT, nonce);
  return b;
}

SntpBytes MakeSntpAnswer(const SntpAnswer& a) {
  SntpBytes b{};
  b[0] = static_cast<std::uint8_t>(((a.leap & 3) << 6) | ((a.version & 7) << 3) | (a.mode & 7));
  b[1] = static_cast<std::uint8_t>(a.stratum);
  PutStamp(b, ORIGINATE_AT, a.originate);
  PutStamp(b, RECEIVE_AT, a.receive);
  PutStamp(b, TRANSMIT_AT, a.transmit);
  return b;
}

std::optional<SntpAnswer> ParseSntp(const std::uint8_t* bytes, size_t size) {
  // Extension fields and a key may follow; the header is what counts.
  if (size < SNTP_PACKET_BYTES) return std::nullopt;
  SntpAnswer a;
  a.leap = bytes[0] >> 6;
  a.version = (bytes[0] >> 3) & 7;
  a.mode = bytes[0] & 7;
  a.stratum = bytes[1];
  a.originate = GetStamp(bytes, ORIGINATE_AT);
  a.receive = GetStamp(bytes, RECEIVE_AT);
  a.transmit = GetStamp(bytes, TRANSMIT_AT);
  return a;
}

// The nonce is compared first because only an answer to our own request may fail the exchange;
// others are marked stale. A default verdict, not stale and with no error text, means usable.
SntpVerdict CheckSntpAnswer(const SntpAnswer& a, NtpTimestamp nonce) {
  if (a.originate != nonce) return {true, "answer to another request"};
  if (a.mode != 4 && a.mode != 5) return {false, "not a server answer (mode " + std::to_string(a.mode) + ")"};
  if (a.version < 1 || a.version > 4) return {false, "unknown version " + std::to_string(a.version)};
  if (a.stratum == 0) return {false, "the server refused (kiss-o'-death)"};
  if (a.stratum > 15) return {false, "the server is not synchronised (stratum " + std::to_string(a.stratum) + ")"};
  if (a.leap == 3) return {false, "the server's clock is not synchronised"};
  // ToSystemTime would read an all-zero stamp as a date in 2036.
  if (a.transmit == NtpTimestamp{}) return {false, "no transmit time in the answer"};
  return {};
}

}  // namespace coil::net
