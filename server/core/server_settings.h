#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace coil::server {

// Operator settings of coilrush-server; docs/server.md lists each with its default and range, and
// server_options.h reads and checks them. Every limit closes only the connection that breaks it.
struct ServerSettings {
  std::string address = "127.0.0.1";
  int ioThreads = 0;  // rooms are spread over this many threads; 0: one per core
  // How long a runner under a light but steady load lets calls gather before it takes them, so
  // that one wake-up serves several; 0: never.
  std::chrono::microseconds ioBatch{1000};
  uint16_t port = 7350;  // 0 picks a free port
  // Phones must present this key. Empty means local play: no key check, and the server refuses
  // to listen on anything but a loopback address. Never logged.
  std::string appKey;
  // The document service's SQLite file or postgresql:// URL; empty: no documents (requests are
  // answered with an error). A URL may hold a password: log only StoreName() of it.
  std::string documentsPath;
  // The browser build's folder, served over HTTP on the same port; empty: no web page.
  std::string webDir;
  size_t maxFrameBytes = 64 * 1024;        // payload bytes of one frame
  size_t maxQueuedBytes = 4 * 1024 * 1024;  // unsent bytes to one slow phone
  size_t maxConnections = 10000;
  size_t maxRooms = 10000;
  int maxPlayersPerRoom = 8;
  double maxCallsPerSecond = 100;  // frames from one connection, with a burst of one second's worth
  size_t maxBufferedCalls = 20000;           // per room
  size_t maxBufferedBytes = 1024 * 1024;     // per room; a joiner's replay must fit in maxQueuedBytes
  size_t maxProperties = 32;  // keys of one player's or one room's custom properties
  std::chrono::milliseconds idleTimeout{30000};       // no complete frame for this long closes
  std::chrono::milliseconds handshakeTimeout{10000};  // from accept to an accepted Hello
  std::chrono::milliseconds joinFailDelay{250};       // answer delay of every join by name; doubles per recent miss
  std::chrono::milliseconds joinFailDelayMax{8000};   // its cap; also the quiet time that forgives one miss
  // 0: every room's seed comes from the operating system. Otherwise room seeds follow from it,
  // so a seeded run of online matches replays exactly; refused beyond loopback, since anyone
  // who knows it knows every draw.
  uint64_t roomSeed = 0;
  // A member whose connection is lost (not left) keeps its seat this long for a phone that
  // comes back with its token; 0: lost is left. Above the game's own 10-second rule.
  std::chrono::milliseconds seatHold{12000};
  // Scripted tests only, refused beyond loopback: a draw takes the values its asker proposes.
  bool acceptProposedDraws = false;
  // Documents: what one stored document may hold, what one connection and the whole server may
  // have waiting, and how many documents one source address may make.
  size_t maxDocumentBytes = 16 * 1024;              // names and values of one document
  size_t maxDocumentFields = 64;                    // fields of one document
  size_t maxDocumentRequests = 32;                  // asked and unanswered, per connection
  size_t maxDocumentQueueBytes = 64 * 1024 * 1024;  // of every waiting request together
  double maxDocumentsPerHour = 100;                 // documents made per source address
  // A cluster of nodes: "redis://HOST:PORT" of the room directory they share; empty: this node alone.
  std::string directory;
  // HOST:PORT where phones reach this node, handed to phones that other nodes send here; empty:
  // the listening address and port.
  std::string nodeAddress;
  // A node whose heartbeat is this late is dead: its rooms leave the directory.
  std::chrono::milliseconds nodeTimeout{10000};
};

// HOST:PORT split; nothing when malformed (no colon, empty host, port not 1..65535). An IPv6
// host may be bracketed: [::1]:7350.
struct HostPort {
  std::string host;
  uint16_t port = 0;
};
std::optional<HostPort> ParseHostPort(std::string_view text);
// The host and port of a "redis://HOST:PORT" directory setting; nothing when malformed.
std::optional<HostPort> ParseRedisUrl(std::string_view url);

// One numeric setting: its names, its range, and how it reads and writes the struct. Every
// source (config file, command line, the embedding game) goes through the same checks.
struct SettingInfo {
  std::string_view key;   // in the JSON config
  std::string_view flag;  // on the command line
  std::string_view help;
  double min;
  double max;
  bool whole;  // a whole number
  double (*get)(const ServerSettings&);
  void (*set)(ServerSettings&, double);
};

std::span<const SettingInfo> NumericSettings();
// By JSON key or command-line flag; nothing when unknown.
const SettingInfo* FindSetting(std::string_view keyOrFlag);
// Empty when `value` suits the setting, else an error naming it.
std::string CheckValue(const SettingInfo& info, double value);
// Empty when every setting is in range and they fit together, else the first error, naming the
// setting. Never mentions the app key's value.
std::string CheckSettings(const ServerSettings& settings);

}  // namespace coil::server
