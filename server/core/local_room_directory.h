#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/room_directory.h"
#include "core/server_settings.h"

namespace coil::server {

// The directory of one node on its own: every call takes one lock, held only for the lookup. A
// joiner bound for another thread's room holds a seat there until it arrives, so no room
// overfills while it moves.
class LocalRoomDirectory final : public RoomDirectory {
 public:
  LocalRoomDirectory(const ServerSettings& settings, int threads = 1);

  int PickThread(int preferred) const override;
  Claim Register(std::string& name, int thread, const Listing& listing, uint64_t& id) override;
  void Update(uint64_t id, bool isOpen, int32_t members, bool seatTaken = false, std::string_view seat = {}) override;
  void Remove(uint64_t id) override;
  std::optional<RoomPlace> HoldRandomSeat(int32_t maxPlayers, const net::Properties& expected) override;
  Lookup HoldSeat(std::string_view name, RoomPlace& place) override;
  bool ClaimSeat(std::string_view, RoomPlace&) override { return false; }  // nobody redirects here
  void ReleaseSeat(uint64_t id, std::string_view seat = {}) override;
  bool Locate(std::string_view name, RoomPlace& place) const override;
  bool AddConnection() override;
  void RemoveConnection() override;
  JoinGuard::TimePoint ScheduleJoin(JoinGuard::Pace& connection, std::string_view address, JoinGuard::TimePoint now) override;
  void MissedJoin(JoinGuard::Pace& connection, std::string_view address, JoinGuard::TimePoint now) override;
  void PruneJoins(JoinGuard::TimePoint now) override;
  size_t RoomCount() const override;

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
