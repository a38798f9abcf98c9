#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/join_guard.h"
#include "protocol/messages.h"

namespace coil::server {

// Where a room lives: its id and the I/O thread that owns it, or the node that holds it.
struct RoomPlace {
  uint64_t id = 0;
  int thread = 0;
  std::string node;  // HOST:PORT of another node; empty: this one
  std::string seat;  // the held seat's ticket, when the directory names its holds
};

// What the I/O threads share: room names, the rooms in creation order with what matchmaking
// needs of each, the seats held for joiners on their way, the pacing of joins by name and the
// connection count. In-process on one node (LocalRoomDirectory), or in Redis for a cluster of
// nodes (RedisRoomDirectory). Every call is safe from any I/O thread; room traffic never calls it.
class RoomDirectory {
 public:
  virtual ~RoomDirectory() = default;

  // The node listens at `advertised` (HOST:PORT); a shared directory announces it there.
  virtual void Start(std::string_view advertised) { (void)advertised; }

  // What a room shows to matchmaking; its owning thread keeps it current.
  struct Listing {
    bool isOpen = true;
    bool isVisible = true;
    int32_t maxPlayers = 0;
    int32_t members = 0;
    net::Properties lobby;  // the room properties listed in the lobby
  };

  // The thread a new room should live on: the one with fewest rooms, `preferred` among equals.
  virtual int PickThread(int preferred) const = 0;

  enum class Claim { Made, NameTaken, TooManyRooms, Unavailable };
  // Registers a new room under `name` (empty: the server's own name, "#" and a number).
  virtual Claim Register(std::string& name, int thread, const Listing& listing, uint64_t& id) = 0;
  // `seat`: the ticket of the held seat that a joiner who just entered used (`seatTaken`).
  virtual void Update(uint64_t id, bool isOpen, int32_t members, bool seatTaken = false, std::string_view seat = {}) = 0;
  virtual void Remove(uint64_t id) = 0;

  // The oldest open, visible room with a free seat whose maximum is `maxPlayers` (any when 0)
  // and whose lobby holds every expected property; the seat is held for the joiner.
  virtual std::optional<RoomPlace> HoldRandomSeat(int32_t maxPlayers, const net::Properties& expected) = 0;
  enum class Lookup { Held, Missing, Closed, Full, Unavailable };
  // The room of that name, with a seat held for the joiner when it may enter.
  virtual Lookup HoldSeat(std::string_view name, RoomPlace& place) = 0;
  // A phone sent here by another node: the room of this node whose seat `ticket` holds.
  virtual bool ClaimSeat(std::string_view ticket, RoomPlace& place) = 0;
  // The joiner gave up its held seat.
  virtual void ReleaseSeat(uint64_t id, std::string_view seat = {}) = 0;
  // Where a room of this node lives, open or not, full or not (a phone coming back to its
  // kept seat); false when it is not here.
  virtual bool Locate(std::string_view name, RoomPlace& place) const = 0;

  // Connections of this node count against maxConnections; false when full.
  virtual bool AddConnection() = 0;
  virtual void RemoveConnection() = 0;

  virtual JoinGuard::TimePoint ScheduleJoin(JoinGuard::Pace& connection, std::string_view address,
                                            JoinGuard::TimePoint now) = 0;
  virtual void MissedJoin(JoinGuard::Pace& connection, std::string_view address, JoinGuard::TimePoint now) = 0;
  virtual void PruneJoins(JoinGuard::TimePoint now) = 0;

  // Rooms of this node.
  virtual size_t RoomCount() const = 0;
  // Why new rooms are refused when Register says Unavailable.
  virtual std::string UnavailableReason() const { return "the room directory is unavailable, try later"; }
};

}  // namespace coil::server
