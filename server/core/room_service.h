#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "core/participant.h"
#include "core/room.h"
#include "core/server_settings.h"
#include "protocol/messages.h"

namespace coil::server {

// The rooms, matchmaking and relaying of the server, driven by decoded messages. Single-threaded:
// the transport calls it from its one I/O thread. It trusts nothing a phone claims about itself:
// senders are stamped and permissions checked here.
class RoomService {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Log = std::function<void(std::string_view)>;

  RoomService(ServerSettings settings, Log log, Clock clock = std::chrono::steady_clock::now);

  void Connected(Participant& participant);
  void Received(Participant& participant, const net::ClientMessage& message);
  // The connection is gone (or the transport closed it for a rule it enforces). Unknown
  // participants are ignored, so the transport may report every close.
  void Disconnected(Participant& participant);
  // Closes every connection and room.
  void Shutdown();

  size_t RoomCount() const { return roomsById.size(); }
  size_t ConnectionCount() const { return peers.size(); }
  const ServerSettings& Settings() const { return settings; }

 private:
  struct Peer {
    bool greeted = false;
    Room* room = nullptr;
    int32_t actor = 0;
    double tokens = 0;
    std::chrono::steady_clock::time_point refilledAt;
    int joinFailures = 0;
    std::chrono::steady_clock::time_point joinBlockedUntil;
  };

  template <class M>
  void Handle(Participant& p, Peer& peer, const M& message);

  bool TakeToken(Peer& peer);
  void Reject(Participant& p, net::CloseCode code, std::string_view reason);
  void Send(Participant& p, const net::ServerMessage& message, std::chrono::milliseconds delay = {});
  void Fail(Participant& p, net::Operation op, net::FailCode code, std::string_view message,
            std::chrono::milliseconds delay = {});
  void Broadcast(Room& room, const net::Frame& frame, const Participant* except);
  bool CanJoin(Participant& p, Peer& peer, net::Operation op);
  void Enter(Participant& p, Peer& peer, Room& room);
  void RemoveMember(Room& room, int32_t actor, std::string_view why);
  Room* MasterRoom(Participant& p, Peer& peer, net::Operation op);
  bool PropertiesFit(const net::Properties& current, const net::Properties& changed) const;

  ServerSettings settings;
  Log log;
  Clock clock;
  uint64_t nextRoomId = 1;
  std::unordered_map<Participant*, Peer> peers;
  std::map<std::string, std::unique_ptr<Room>, std::less<>> roomsByName;
  std::map<uint64_t, Room*> roomsById;  // creation order: random joins pick the oldest match
};

}  // namespace coil::server
