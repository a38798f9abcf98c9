/*
 * Tracks rooms by id, with a name index and a count of rooms per thread beside them, which
 * Register and Remove change together under the one mutex. A joiner's place goes through two
 * steps: HoldRandomSeat or HoldSeat raises the room's held count, and Update with seatTaken or
 * ReleaseSeat lowers it again. The connection count stands apart as an atomic, since it depends on
 * none of the maps.
 */
#include "core/local_room_directory.h"

#include <algorithm>

namespace coil::server {

LocalRoomDirectory::LocalRoomDirectory(const ServerSettings& settings, int threads)
    : settings(settings),
      roomsOnThread(static_cast<size_t>(std::max(threads, 1)), 0),
      joins(settings.joinFailDelay, settings.joinFailDelayMax, settings.joinFailDelayMax) {}

int LocalRoomDirectory::PickThread(int preferred) const {
  std::lock_guard lock(mutex);
  size_t best = static_cast<size_t>(preferred);
  for (size_t t = 0; t < roomsOnThread.size(); ++t) {
    // Strictly fewer, so ties keep the preferred thread: counts 2, 1, 1 with preferred 2 give 2,
    // with preferred 0 they give 1.
    if (roomsOnThread[t] < roomsOnThread[best]) best = t;
  }
  return static_cast<int>(best);
}

RoomDirectory::Claim LocalRoomDirectory::Register(std::string& name, int thread, const Listing& listing, uint64_t& id) {
  std::lock_guard lock(mutex);
  // Both refusals come before nextId moves, so a refused claim leaves name and id as they were.
  if (rooms.size() >= settings.maxRooms) return Claim::TooManyRooms;
  if (byName.contains(name)) return Claim::NameTaken;
  id = nextId++;
  // Ids are never reused, and no phone can take a name of this form.
  if (name.empty()) name = net::SERVER_ROOM_NAME_PREFIX + std::to_string(id);
  rooms.emplace(id, Entry{name, thread, listing, 0});
  byName.emplace(name, id);
  ++roomsOnThread[static_cast<size_t>(thread)];
  return Claim::Made;
}

void LocalRoomDirectory::Update(uint64_t id, bool isOpen, int32_t members, bool seatTaken, std::string_view) {
  std::lock_guard lock(mutex);
  if (auto it = rooms.find(id); it != rooms.end()) {
    it->second.listing.isOpen = isOpen;
    it->second.listing.members = members;
    // Turns the hold into a member under one lock, so the sum in Full() stays level: 2 members and
    // 1 held become 3 and 0.
    if (seatTaken && it->second.held > 0) --it->second.held;
  }
}

void LocalRoomDirectory::Remove(uint64_t id) {
  std::lock_guard lock(mutex);
  auto it = rooms.find(id);
  if (it == rooms.end()) return;
  byName.erase(it->second.name);
  --roomsOnThread[static_cast<size_t>(it->second.thread)];
  rooms.erase(it);
}

std::optional<RoomPlace> LocalRoomDirectory::HoldRandomSeat(int32_t maxPlayers, const net::Properties& expected) {
  std::lock_guard lock(mutex);
  for (auto& [id, e] : rooms) {
    const Listing& l = e.listing;
    if (!l.isOpen || !l.isVisible || e.Full() || (maxPlayers > 0 && l.maxPlayers != maxPlayers)) continue;
    // An empty `expected` matches, as all_of is true over nothing.
    const bool matches = std::all_of(expected.begin(), expected.end(), [&](const auto& kv) {
      auto it = l.lobby.find(kv.first);
      return it != l.lobby.end() && it->second == kv.second;
    });
    if (!matches) continue;
    ++e.held;
    return RoomPlace{id, e.thread, {}, {}};
  }
  return std::nullopt;
}

RoomDirectory::Lookup LocalRoomDirectory::HoldSeat(std::string_view name, RoomPlace& place) {
  std::lock_guard lock(mutex);
  auto named = byName.find(name);
  if (named == byName.end()) return Lookup::Missing;
  // Cannot throw: a name is indexed only while its room is in rooms.
  Entry& e = rooms.at(named->second);
  if (!e.listing.isOpen) return Lookup::Closed;
  if (e.Full()) return Lookup::Full;
  ++e.held;
  place = {named->second, e.thread, {}, {}};
  return Lookup::Held;
}

bool LocalRoomDirectory::Locate(std::string_view name, RoomPlace& place) const {
  std::lock_guard lock(mutex);
  auto named = byName.find(name);
  if (named == byName.end()) return false;
  place = {named->second, rooms.at(named->second).thread};
  return true;
}

void LocalRoomDirectory::ReleaseSeat(uint64_t id, std::string_view) {
  std::lock_guard lock(mutex);
  // A late release may find its room gone; ids are not reused, so it cannot touch another room's
  // holds.
  if (auto it = rooms.find(id); it != rooms.end() && it->second.held > 0) --it->second.held;
}

bool LocalRoomDirectory::AddConnection() {
  size_t now = connections.load();
  do {
    if (now >= settings.maxConnections) return false;
  } while (!connections.compare_exchange_weak(now, now + 1));
  return true;
}

void LocalRoomDirectory::RemoveConnection() { connections.fetch_sub(1); }

JoinGuard::TimePoint LocalRoomDirectory::ScheduleJoin(JoinGuard::Pace& connection, std::string_view address, JoinGuard::TimePoint now) {
  std::lock_guard lock(mutex);
  return joins.Schedule(connection, address, now);
}

void LocalRoomDirectory::MissedJoin(JoinGuard::Pace& connection, std::string_view address, JoinGuard::TimePoint now) {
  std::lock_guard lock(mutex);
  joins.Missed(connection, address, now);
}

void LocalRoomDirectory::PruneJoins(JoinGuard::TimePoint now) {
  std::lock_guard lock(mutex);
  joins.Prune(now);
}

size_t LocalRoomDirectory::RoomCount() const {
  std::lock_guard lock(mutex);
  return rooms.size();
}

}  // namespace coil::server
