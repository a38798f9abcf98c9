#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "cluster/redis_link.h"
#include "core/room_directory.h"
#include "core/server_settings.h"

namespace coil::server {

// The room directory of a cluster of nodes, in one Redis server (`directory` setting): names,
// what matchmaking needs of every open room, held seats, the pacing of joins by name per source
// address, and each node's address, heartbeat and connection count. Lookups and changes are Lua
// scripts, atomic in Redis. A room found on another node comes back as a RoomPlace naming that
// node, with a seat held there under a ticket. Rooms live on one node; calls never cross nodes.
//
// This node's own rooms are also kept here, so that when Redis comes back empty (restarted) or
// has given this node up (its heartbeat lapsed) the node registers them again. While Redis
// cannot be reached, new rooms and joins are refused with a clear error and the rooms in play go
// on; the outage is logged once, and its end once.
class RedisRoomDirectory final : public RoomDirectory {
 public:
  using Log = std::function<void(std::string_view)>;

  RedisRoomDirectory(const ServerSettings& settings, int threads, Log log);
  ~RedisRoomDirectory() override;

  // The node goes online under `advertised` (HOST:PORT where phones reach it) and starts beating.
  void Start(std::string_view advertised) override;

  int PickThread(int preferred) const override;
  Claim Register(std::string& name, int thread, const Listing& listing, uint64_t& id) override;
  void Update(uint64_t id, bool isOpen, int32_t members, bool seatTaken = false, std::string_view seat = {}) override;
  void Remove(uint64_t id) override;
  std::optional<RoomPlace> HoldRandomSeat(int32_t maxPlayers, const net::Properties& expected) override;
  Lookup HoldSeat(std::string_view name, RoomPlace& place) override;
  bool ClaimSeat(std::string_view ticket, RoomPlace& place) override;
  void ReleaseSeat(uint64_t id, std::string_view seat = {}) override;
  // This node's rooms only: a phone comes back to the node that kept its seat.
  bool Locate(std::string_view name, RoomPlace& place) const override;
  bool AddConnection() override;
  void RemoveConnection() override;
  JoinGuard::TimePoint ScheduleJoin(JoinGuard::Pace& connection, std::string_view address, JoinGuard::TimePoint now) override;
  void MissedJoin(JoinGuard::Pace& connection, std::string_view address, JoinGuard::TimePoint now) override;
  void PruneJoins(JoinGuard::TimePoint now) override;
  size_t RoomCount() const override;
  std::string UnavailableReason() const override;

  bool Reachable() const { return up; }
  const std::string& NodeId() const { return nodeId; }

  // Key prefix of everything the cluster keeps in Redis.
  static constexpr std::string_view PREFIX = "coilrush:";
  // How long a seat stays held for a phone that was sent to another node.
  static constexpr std::chrono::milliseconds SEAT_HOLD{10000};

 private:
  struct Mine {
    std::string name;
    int thread = 0;
    Listing listing;
  };
  struct PooledLink {
    PooledLink(HostPort where, std::chrono::milliseconds timeout) : link(std::move(where), timeout) {}
    std::mutex mutex;
    redis::Link link;
  };

  // Runs a script on a link of the pool; false when Redis did not answer (then marked down).
  bool Run(const redis::Script& script, std::vector<std::string> args, redis::Reply& reply);
  void MarkDown(const std::string& why);
  void WantResync();
  // Registers this node and all its rooms afresh; on the beat thread.
  bool Resync(std::string& error);
  void Beat();
  void BeatLoop();
  std::string RoomKey(uint64_t id) const;
  std::optional<RoomPlace> PlaceOf(const redis::Reply& reply, size_t first);

  const ServerSettings& settings;
  Log log;
  HostPort where;
  std::string nodeId;
  std::string advertised;
  std::vector<std::unique_ptr<PooledLink>> pool;
  std::unique_ptr<redis::Link> beatLink;

  std::atomic<bool> up{false};
  std::atomic<bool> refusing{false};  // Redis answers with errors: logged once
  std::shared_mutex syncing;  // shared by every change; a resync takes it whole

  mutable std::mutex mineMutex;
  std::map<uint64_t, Mine> mine;
  std::vector<size_t> roomsOnThread;
  uint64_t nextId = 1;

  std::mutex localJoinsMutex;
  JoinGuard localJoins;  // paces joins by name while Redis is away
  std::atomic<size_t> connections{0};

  std::mutex beatMutex;
  std::condition_variable beatWake;
  bool stopping = false;
  bool resyncWanted = false;
  std::thread beat;
};

}  // namespace coil::server
