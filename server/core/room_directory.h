#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/join_guard.h"
#include "core/server_settings.h"
#include "protocol/messages.h"

namespace coil::server {

// Where a room lives: its id and the I/O thread that owns it.
struct RoomPlace {
  uint64_t id = 0;
  int thread = 0;
};

// The rooms of every I/O thread by name and in creation order, with what matchmaking needs of
// each, the pacing of joins by name, and the counts behind the server-wide limits. The threads
// share it; every call takes one lock, held only for the lookup. A joiner bound for another
// thread's room holds a seat there until it arrives, so no room overfills while it moves. Room
// lookup stays behind this one class so that a directory shared by several nodes can replace it.
class RoomDirectory {
 public:
  RoomDirectory(const ServerSettings& settings, int threads = 1);

  // What a room shows to matchmaking; its owning thread keeps it current.
  struct Listing {
    bool isOpen = true;
    bool isVisible = true;
    int32_t maxPlayers = 0;
    int32_t members = 0;
    net::Properties lobby;  // the room properties listed in the lobby
  };

  // The thread a new room should live on: the one with fewest rooms, `preferred` among equals.
  int PickThread(int preferred) const;

  enum class Claim { Made, NameTaken, TooManyRooms };
  // Registers a new room under `name` (empty: the server's own name, "#" and the id).
  Claim Register(std::string& name, int thread, const Listing& listing, uint64_t& id);
  // `seatTaken`: a joiner with a held seat just entered.
  void Update(uint64_t id, bool isOpen, int32_t members, bool seatTaken = false);
  void Remove(uint64_t id);

  // The oldest open, visible room with a free seat whose maximum is `maxPlayers` (any when 0)
  // and whose lobby holds every expected property; the seat is held for the joiner.
  std::optional<RoomPlace> HoldRandomSeat(int32_t maxPlayers, const net::Properties& expected);
  enum class Lookup { Held, Missing, Closed, Full };
  // The room of that name, with a seat held for the joiner when it may enter.
  Lookup HoldSeat(std::string_view name, RoomPlace& place);
  // The joiner arrived in the room (it now counts as a member) or gave up.
  void ReleaseSeat(uint64_t id);
  // Where a room lives, open or not, full or not (a phone coming back to its kept seat).
  bool Locate(std::string_view name, RoomPlace& place) const;

  // Connections count against maxConnections; false when full.
  bool AddConnection();
  void RemoveConnection();

  JoinGuard::TimePoint ScheduleJoin(JoinGuard::Pace& connection, std::string_view address, JoinGuard::TimePoint now);
  void MissedJoin(JoinGuard::Pace& connection, std::string_view address, JoinGuard::TimePoint now);
  void PruneJoins(JoinGuard::TimePoint now);

  size_t RoomCount() const;

 private:
  struct Entry {
    std::string name;
    int thread = 0;
    Listing listing;
    int32_t held = 0;  // joiners on their way
    bool Full() const { return listing.members + held >= listing.maxPlayers; }
  };

  const ServerSettings& settings;
  mutable std::mutex mutex;
  uint64_t nextId = 1;
  std::map<uint64_t, Entry> rooms;  // creation order: random joins pick the oldest match
  std::map<std::string, uint64_t, std::less<>> byName;
  std::vector<size_t> roomsOnThread;
  JoinGuard joins;
  std::atomic<size_t> connections{0};
};

}  // namespace coil::server
