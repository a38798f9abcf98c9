/*
 * Holds the table of numeric settings and checks a ServerSettings before use. A table row ties a
 * config key and a flag to a range, a getter and a setter, so CheckValue can judge a single number
 * and CheckSettings can run the same test over a filled struct. CheckSettings then applies the
 * rules between settings and uses the two parsers for the directory and the node address. Errors
 * travel as text, and an empty string means accepted.
 */
#include "core/server_settings.h"

#include <arpa/inet.h>

#include <charconv>
#include <cmath>
#include <sstream>

namespace coil::server {

namespace {

using std::chrono::milliseconds;

// Settings of different types share one getter signature by way of double. A double holds whole
// numbers exactly up to 2^53, 9007199254740992, which is the top of the roomSeed range; the other
// whole settings end far below it.
template <class T>
double AsDouble(T v) { return static_cast<double>(v); }

constexpr double MIB = 1024.0 * 1024.0;
constexpr double DAY_MS = 24.0 * 3600 * 1000;

// Bounds keep every setting meaningful: no limit of zero that closes everyone, no negative that
// wraps to "unlimited", no time a timer cannot hold.
const SettingInfo NUMERIC_SETTINGS[] = {
    {"port", "--port", "TCP port; 0 picks a free one and prints it", 0, 65535, true,
     [](const ServerSettings& s) { return AsDouble(s.port); },
     [](ServerSettings& s, double v) { s.port = static_cast<uint16_t>(v); }},
    {"ioThreads", "--io-threads", "I/O threads that rooms are spread over (a light load runs on fewer threads); 0: one per core", 0, 256, true,
     [](const ServerSettings& s) { return AsDouble(s.ioThreads); },
     [](ServerSettings& s, double v) { s.ioThreads = static_cast<int>(v); }},
    {"ioBatchUs", "--io-batch-us", "how long calls may gather while the load is light but steady, so one wake-up takes several; 0: never", 0,
     10000, true, [](const ServerSettings& s) { return AsDouble(s.ioBatch.count()); },
     [](ServerSettings& s, double v) { s.ioBatch = std::chrono::microseconds(static_cast<int64_t>(v)); }},
    {"maxFrameBytes", "--max-frame-bytes", "largest frame payload from a phone", 256, 16 * MIB, true,
     [](const ServerSettings& s) { return AsDouble(s.maxFrameBytes); },
     [](ServerSettings& s, double v) { s.maxFrameBytes = static_cast<size_t>(v); }},
    {"maxQueuedBytes", "--max-queued-bytes", "unsent bytes to one phone before it is dropped as too slow", 4096,
     1024 * MIB, true, [](const ServerSettings& s) { return AsDouble(s.maxQueuedBytes); },
     [](ServerSettings& s, double v) { s.maxQueuedBytes = static_cast<size_t>(v); }},
    {"maxConnections", "--max-connections", "connections at once", 1, 1e6, true,
     [](const ServerSettings& s) { return AsDouble(s.maxConnections); },
     [](ServerSettings& s, double v) { s.maxConnections = static_cast<size_t>(v); }},
    {"maxRooms", "--max-rooms", "rooms at once", 1, 1e6, true,
     [](const ServerSettings& s) { return AsDouble(s.maxRooms); },
     [](ServerSettings& s, double v) { s.maxRooms = static_cast<size_t>(v); }},
    {"maxPlayersPerRoom", "--max-players", "upper bound of a room's maximum players", 1, 256, true,
     [](const ServerSettings& s) { return AsDouble(s.maxPlayersPerRoom); },
     [](ServerSettings& s, double v) { s.maxPlayersPerRoom = static_cast<int>(v); }},
    {"maxCallsPerSecond", "--max-calls-per-second", "frames per second from one connection (one second of burst)", 1,
     1e6, false, [](const ServerSettings& s) { return s.maxCallsPerSecond; },
     [](ServerSettings& s, double v) { s.maxCallsPerSecond = v; }},
    {"maxBufferedCalls", "--max-buffered-calls", "buffered calls kept per room", 0, 1e7, true,
     [](const ServerSettings& s) { return AsDouble(s.maxBufferedCalls); },
     [](ServerSettings& s, double v) { s.maxBufferedCalls = static_cast<size_t>(v); }},
    {"maxBufferedBytes", "--max-buffered-bytes", "bytes of buffered calls kept per room", 0, 512 * MIB, true,
     [](const ServerSettings& s) { return AsDouble(s.maxBufferedBytes); },
     [](ServerSettings& s, double v) { s.maxBufferedBytes = static_cast<size_t>(v); }},
    {"maxProperties", "--max-properties", "custom property keys per player or room", 0, 4096, true,
     [](const ServerSettings& s) { return AsDouble(s.maxProperties); },
     [](ServerSettings& s, double v) { s.maxProperties = static_cast<size_t>(v); }},
    {"idleTimeoutMs", "--idle-timeout-ms", "close a connection that sends no complete frame this long", 100, DAY_MS,
     true, [](const ServerSettings& s) { return AsDouble(s.idleTimeout.count()); },
     [](ServerSettings& s, double v) { s.idleTimeout = milliseconds(static_cast<int64_t>(v)); }},
    {"handshakeTimeoutMs", "--handshake-timeout-ms", "close a connection whose Hello is not accepted this long",
     100, 3600.0 * 1000, true, [](const ServerSettings& s) { return AsDouble(s.handshakeTimeout.count()); },
     [](ServerSettings& s, double v) { s.handshakeTimeout = milliseconds(static_cast<int64_t>(v)); }},
    {"joinFailDelayMs", "--join-fail-delay-ms", "answer delay of a join by name, doubling per recent miss", 0, 60000,
     true, [](const ServerSettings& s) { return AsDouble(s.joinFailDelay.count()); },
     [](ServerSettings& s, double v) { s.joinFailDelay = milliseconds(static_cast<int64_t>(v)); }},
    {"roomSeed", "--room-seed", "fixed seed of the rooms' draws, loopback only, for replays (0: from the system)", 0,
     9007199254740992.0, true, [](const ServerSettings& s) { return AsDouble(s.roomSeed); },
     [](ServerSettings& s, double v) { s.roomSeed = static_cast<uint64_t>(v); }},
    {"acceptProposedDraws", "--accept-proposed-draws",
     "1: draws take the values the asking phone proposes (scripted tests; loopback only); 0: never", 0, 1, true,
     [](const ServerSettings& s) { return s.acceptProposedDraws ? 1.0 : 0.0; },
     [](ServerSettings& s, double v) { s.acceptProposedDraws = v != 0; }},
    {"seatHoldMs", "--seat-hold-ms", "how long the seat of a lost connection is kept for its comeback (0: not kept)", 0,
     3600.0 * 1000, true, [](const ServerSettings& s) { return AsDouble(s.seatHold.count()); },
     [](ServerSettings& s, double v) { s.seatHold = milliseconds(static_cast<int64_t>(v)); }},
    {"joinFailDelayMaxMs", "--join-fail-delay-max-ms", "cap of that delay, and the quiet time that forgives a miss",
     0, 3600.0 * 1000, true, [](const ServerSettings& s) { return AsDouble(s.joinFailDelayMax.count()); },
     [](ServerSettings& s, double v) { s.joinFailDelayMax = milliseconds(static_cast<int64_t>(v)); }},
    {"maxDocumentBytes", "--max-document-bytes", "bytes of names and values in one document", 256, 16 * MIB, true,
     [](const ServerSettings& s) { return AsDouble(s.maxDocumentBytes); },
     [](ServerSettings& s, double v) { s.maxDocumentBytes = static_cast<size_t>(v); }},
    {"maxDocumentFields", "--max-document-fields", "fields in one document", 1, 256, true,
     [](const ServerSettings& s) { return AsDouble(s.maxDocumentFields); },
     [](ServerSettings& s, double v) { s.maxDocumentFields = static_cast<size_t>(v); }},
    {"maxDocumentRequests", "--max-document-requests", "unanswered document requests per connection", 1, 1e5, true,
     [](const ServerSettings& s) { return AsDouble(s.maxDocumentRequests); },
     [](ServerSettings& s, double v) { s.maxDocumentRequests = static_cast<size_t>(v); }},
    {"maxDocumentQueueBytes", "--max-document-queue-bytes", "bytes of all waiting document requests of the server",
     64 * 1024, 64 * 1024 * MIB, true, [](const ServerSettings& s) { return AsDouble(s.maxDocumentQueueBytes); },
     [](ServerSettings& s, double v) { s.maxDocumentQueueBytes = static_cast<size_t>(v); }},
    {"maxDocumentsPerHour", "--max-documents-per-hour", "documents made per source address and hour", 1, 1e6, true,
     [](const ServerSettings& s) { return s.maxDocumentsPerHour; },
     [](ServerSettings& s, double v) { s.maxDocumentsPerHour = v; }},
    {"nodeTimeoutMs", "--node-timeout-ms", "with --directory: a node silent this long is dead and its rooms leave", 300,
     600000, true, [](const ServerSettings& s) { return AsDouble(s.nodeTimeout.count()); },
     [](ServerSettings& s, double v) { s.nodeTimeout = milliseconds(static_cast<int64_t>(v)); }},
};

// Six digits, the stream's default, would show the bound 16777216 as 1.67772e+07 in an error; 15
// digits show it in full.
std::string Number(double v) {
  std::ostringstream out;
  out.precision(15);
  out << v;
  return out.str();
}

}  // namespace

// The view and the pointers from FindSetting refer to the table itself, which lives as long as the
// program, so callers may keep them.
std::span<const SettingInfo> NumericSettings() { return NUMERIC_SETTINGS; }

// Compares exactly: "port" and "--port" both find the first row, while "-port" gives null, which a
// caller must test before using the row.
const SettingInfo* FindSetting(std::string_view keyOrFlag) {
  for (const SettingInfo& info : NUMERIC_SETTINGS) {
    if (info.key == keyOrFlag || info.flag == keyOrFlag) return &info;
  }
  return nullptr;
}

// Both bounds are allowed. Run this before a row's set, which casts with no test of its own: 70000
// for port does not fit uint16_t, and such a cast from double is undefined.
std::string CheckValue(const SettingInfo& info, double value) {
  // isfinite must stay: NaN is neither below min nor above max, and maxCallsPerSecond, not being
  // whole, would let it through. For whole settings floor catches fractions: 8.5 differs from 8
  // and is refused.
  if (!std::isfinite(value) || value < info.min || value > info.max || (info.whole && value != std::floor(value))) {
    return "setting " + std::string(info.key) + " (" + std::string(info.flag) + ") must be " +
           (info.whole ? "a whole number" : "a number") + " from " + Number(info.min) + " to " + Number(info.max) +
           ", not " + Number(value);
  }
  return {};
}

// Needs a finished struct, since the later rules weigh one setting against another. Single ranges
// come first, so the sums and products further down work on bounded numbers and cannot wrap round
// in size_t.
std::string CheckSettings(const ServerSettings& s) {
  // An in6_addr has room for either family's result; just the return code is used, 1 for a
  // well-formed address. inet_pton looks up no names, so "localhost" is refused.
  in6_addr parsed{};
  if (inet_pton(AF_INET, s.address.c_str(), &parsed) != 1 && inet_pton(AF_INET6, s.address.c_str(), &parsed) != 1) {
    return "setting address (--address) must be an IP address, not \"" + s.address + "\"";
  }
  for (const SettingInfo& info : NUMERIC_SETTINGS) {
    if (std::string error = CheckValue(info, info.get(s)); !error.empty()) return error;
  }
  // Both frames are counted with 64 bytes extra: the default 65536 asks for 131200 bytes, well
  // under 4 MiB, while maxFrameBytes 4096 asks for 8320, so 8192 is refused.
  if (s.maxQueuedBytes < 2 * (s.maxFrameBytes + 64)) {
    return "setting maxQueuedBytes (--max-queued-bytes) must be at least twice maxFrameBytes, so a relayed frame fits";
  }
  // WatchHere sends the buffered calls in one go, and Session::Deliver refuses a frame that would
  // lift the unsent bytes above maxQueuedBytes. Half the queue stays free for other frames; the
  // default 4 MiB allows 2 MiB of buffered calls.
  if (s.maxBufferedBytes > s.maxQueuedBytes / 2) {
    return "setting maxBufferedBytes (--max-buffered-bytes) must be at most half of maxQueuedBytes, so a joiner's "
           "replay of the buffered calls fits";
  }
  // With the defaults this is 2 x (16384 + 64 x 64) + 4096 = 45056 bytes. Raising maxDocumentBytes
  // or maxDocumentFields lifts the minimum, so the queue may have to grow with them.
  if (s.maxDocumentQueueBytes < 2 * (s.maxDocumentBytes + 64 * s.maxDocumentFields) + 4096) {
    return "setting maxDocumentQueueBytes (--max-document-queue-bytes) must hold at least two of the largest "
           "documents (2 x (maxDocumentBytes + 64 x maxDocumentFields) + 4096 bytes)";
  }
  if (!s.directory.empty() && !ParseRedisUrl(s.directory)) {
    return "setting directory (--directory) must be redis://HOST:PORT, not \"" + s.directory + "\"";
  }
  if (!s.nodeAddress.empty() && !ParseHostPort(s.nodeAddress)) {
    return "setting nodeAddress (--node-address) must be HOST:PORT with a port from 1 to 65535, not \"" +
           s.nodeAddress + "\"";
  }
  if (!s.nodeAddress.empty() && s.directory.empty()) {
    return "setting nodeAddress (--node-address) needs directory (--directory)";
  }
  // Equal values pass, and so do two zeros. With 250 and 8000 five doublings reach the cap; a cap
  // below the base would cut even the first delay.
  if (s.joinFailDelayMax < s.joinFailDelay) {
    return "setting joinFailDelayMaxMs (--join-fail-delay-max-ms) must be at least joinFailDelayMs";
  }
  return {};
}

std::optional<HostPort> ParseHostPort(std::string_view text) {
  // The last colon parts host from port, so the colons inside a bracketed IPv6 host stay with it:
  // [::1]:7350 gives ::1 and 7350.
  const size_t colon = text.rfind(':');
  // Refusing a colon at 0 also guarantees a non-empty host, which front() below relies on.
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string_view host = text.substr(0, colon);
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return std::nullopt;
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    return std::nullopt;  // an IPv6 host must be bracketed
  }
  const std::string_view digits = text.substr(colon + 1);
  unsigned port = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // from_chars takes no sign or blank and fails on empty text; the end test refuses trailing
  // characters, as in 7350x. An unsigned can hold 65536, so the bound is tested before the cast
  // would turn it into 0.
  if (ec != std::errc() || end != digits.data() + digits.size() || port == 0 || port > 65535) return std::nullopt;
  return HostPort{std::string(host), static_cast<uint16_t>(port)};
}

std::optional<HostPort> ParseRedisUrl(std::string_view url) {
  constexpr std::string_view SCHEME = "redis://";
  if (!url.starts_with(SCHEME)) return std::nullopt;
  std::string_view rest = url.substr(SCHEME.size());
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  // ParseHostPort would take user@cache:6379 as a host named user@cache, so such text has to be
  // stopped here.
  if (rest.find_first_of("/@?") != std::string_view::npos) return std::nullopt;  // no paths or credentials here
  return ParseHostPort(rest);
}

}  // namespace coil::server
