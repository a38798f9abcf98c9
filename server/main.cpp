// coilrush-server: the room service of online play. Settings come from defaults, then a JSON
// config file, then the environment, then the command line; docs/server.md lists them.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "core/room_server.h"

namespace {

using coil::server::ServerSettings;

std::string ReadKeyFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read app key file " + path);
  std::string key;
  std::getline(in, key);
  return key;
}

void ApplyConfig(ServerSettings& s, const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read config file " + path);
  const nlohmann::json j = nlohmann::json::parse(in);
  auto ms = [](const nlohmann::json& v) { return std::chrono::milliseconds(v.get<int64_t>()); };
  for (const auto& [key, value] : j.items()) {
    if (key == "address") s.address = value.get<std::string>();
    else if (key == "port") s.port = value.get<uint16_t>();
    else if (key == "appKey") s.appKey = value.get<std::string>();
    else if (key == "appKeyFile") s.appKey = ReadKeyFile(value.get<std::string>());
    else if (key == "maxFrameBytes") s.maxFrameBytes = value.get<size_t>();
    else if (key == "maxQueuedBytes") s.maxQueuedBytes = value.get<size_t>();
    else if (key == "maxConnections") s.maxConnections = value.get<size_t>();
    else if (key == "maxRooms") s.maxRooms = value.get<size_t>();
    else if (key == "maxPlayersPerRoom") s.maxPlayersPerRoom = value.get<int>();
    else if (key == "maxCallsPerSecond") s.maxCallsPerSecond = value.get<double>();
    else if (key == "maxBufferedCalls") s.maxBufferedCalls = value.get<size_t>();
    else if (key == "maxProperties") s.maxProperties = value.get<size_t>();
    else if (key == "idleTimeoutMs") s.idleTimeout = ms(value);
    else if (key == "joinFailDelayMs") s.joinFailDelay = ms(value);
    else if (key == "joinFailDelayMaxMs") s.joinFailDelayMax = ms(value);
    else throw std::runtime_error("unknown setting in " + path + ": " + key);
  }
}

void PrintLine(std::string_view line) {
  std::cout << line << '\n' << std::flush;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"coilrush-server: rooms, matchmaking and buffered remote calls for Coil Rush online play"};
  ServerSettings cli;
  std::string configPath;
  std::string keyFile;
  int64_t idleMs = cli.idleTimeout.count();
  int64_t joinDelayMs = cli.joinFailDelay.count();
  int64_t joinDelayMaxMs = cli.joinFailDelayMax.count();

  app.add_option("--config", configPath, "JSON settings file (keys as in docs/server.md)");
  auto* address = app.add_option("--address", cli.address, "IP address to listen on")->capture_default_str();
  auto* port = app.add_option("--port", cli.port, "TCP port; 0 picks a free one and prints it")->capture_default_str();
  auto* key = app.add_option("--app-key-file", keyFile,
                             "file whose first line is the app key (else $COILRUSH_APP_KEY; none: loopback-only local play)");
  auto* frame = app.add_option("--max-frame-bytes", cli.maxFrameBytes, "largest frame payload")->capture_default_str();
  auto* queued = app.add_option("--max-queued-bytes", cli.maxQueuedBytes, "unsent bytes to one phone before it is dropped")->capture_default_str();
  auto* conns = app.add_option("--max-connections", cli.maxConnections, "connections at once")->capture_default_str();
  auto* rooms = app.add_option("--max-rooms", cli.maxRooms, "rooms at once")->capture_default_str();
  auto* players = app.add_option("--max-players", cli.maxPlayersPerRoom, "players per room")->capture_default_str();
  auto* rate = app.add_option("--max-calls-per-second", cli.maxCallsPerSecond, "frames per second from one connection")->capture_default_str();
  auto* buffered = app.add_option("--max-buffered-calls", cli.maxBufferedCalls, "buffered calls kept per room")->capture_default_str();
  auto* props = app.add_option("--max-properties", cli.maxProperties, "custom property keys per player or room")->capture_default_str();
  auto* idle = app.add_option("--idle-timeout-ms", idleMs, "close a connection silent this long")->capture_default_str();
  auto* delay = app.add_option("--join-fail-delay-ms", joinDelayMs, "reply delay of a failed join by name, doubling per failure")->capture_default_str();
  auto* delayMax = app.add_option("--join-fail-delay-max-ms", joinDelayMaxMs, "cap of that delay")->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  ServerSettings settings;
  try {
    if (!configPath.empty()) ApplyConfig(settings, configPath);
    if (const char* env = std::getenv("COILRUSH_APP_KEY"); env && *env) settings.appKey = env;
    if (address->count()) settings.address = cli.address;
    if (port->count()) settings.port = cli.port;
    if (key->count()) settings.appKey = ReadKeyFile(keyFile);
    if (frame->count()) settings.maxFrameBytes = cli.maxFrameBytes;
    if (queued->count()) settings.maxQueuedBytes = cli.maxQueuedBytes;
    if (conns->count()) settings.maxConnections = cli.maxConnections;
    if (rooms->count()) settings.maxRooms = cli.maxRooms;
    if (players->count()) settings.maxPlayersPerRoom = cli.maxPlayersPerRoom;
    if (rate->count()) settings.maxCallsPerSecond = cli.maxCallsPerSecond;
    if (buffered->count()) settings.maxBufferedCalls = cli.maxBufferedCalls;
    if (props->count()) settings.maxProperties = cli.maxProperties;
    if (idle->count()) settings.idleTimeout = std::chrono::milliseconds(idleMs);
    if (delay->count()) settings.joinFailDelay = std::chrono::milliseconds(joinDelayMs);
    if (delayMax->count()) settings.joinFailDelayMax = std::chrono::milliseconds(joinDelayMaxMs);

    coil::server::RoomServer server(settings, PrintLine);
    server.Listen();
    if (settings.appKey.empty()) std::cerr << "no app key configured: local play only (any key accepted)\n";
    PrintLine("listening on " + server.Address() + ":" + std::to_string(server.Port()));
    server.Run(true);
    PrintLine("stopped");
  } catch (const std::exception& e) {
    std::cerr << "coilrush-server: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
