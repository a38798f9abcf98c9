/*
 * Lists one node's rooms in a Redis directory shared by the cluster, and finds, holds and claims
 * seats there. Calls that need Redis take `syncing` shared and run their script over a pooled
 * link, while the beat thread uses `beatLink` to renew the heartbeat and to list the node and its
 * rooms again from `mine`. The flag `up` makes pooled calls fail at once during an outage, until
 * Resync succeeds. Start has to run before rooms can be registered. Where both are held, `syncing`
 * is locked before `mineMutex`.
 */
#include "cluster/redis_room_directory.h"

#include <sys/random.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <utility>

namespace coil::server {

using namespace std::chrono;

namespace {

// A command that takes longer than this counts as Redis being unreachable.
constexpr milliseconds REDIS_TIMEOUT{1000};

// Unguessable text: node ids and seat tickets (a ticket lets its holder into a private room).
std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  size_t got = 0;
  while (got < bytes) {
    // getrandom may deliver fewer bytes than asked, or fail when a signal interrupts it, so only a
    // positive count moves `got` on and the loop asks for the rest.
    const ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
    if (n > 0) got += static_cast<size_t>(n);
  }
  std::string out;
  char digits[3];
  for (unsigned char c : raw) {
    std::snprintf(digits, sizeof digits, "%02x", c);
    out += digits;
  }
  return out;
}

// One text per lobby value, equal exactly when the values are.
std::string Encode(const net::Value& value) {
  // The leading letter keeps types apart: the number 1 is "i1", true is "b1" and the text "1" is
  // "s1". The scripts compare these texts as they are.
  struct {
    std::string operator()(int32_t v) const { return "i" + std::to_string(v); }
    std::string operator()(bool v) const { return v ? "b1" : "b0"; }
    std::string operator()(const std::vector<int32_t>& v) const {
      std::string out = "a";
      for (int32_t x : v) out += std::to_string(x) + ",";
      return out;
    }
    std::string operator()(const Vec3& v) const {
      // Written as bit patterns, so no digits are lost to decimal rounding: 1.0f becomes
      // 1065353216.
      return "v" + std::to_string(std::bit_cast<uint32_t>(v.x)) + "," + std::to_string(std::bit_cast<uint32_t>(v.y)) +
             "," + std::to_string(std::bit_cast<uint32_t>(v.z));
    }
    std::string operator()(const std::string& v) const { return "s" + v; }
  } encode;
  return std::visit(encode, value);
}

// The whole text has to be a number in T's range: "12" passes, while "" and "12x" fail. After a
// failure `out` may still have been written.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

std::string Flag(bool b) { return b ? "1" : "0"; }

}  // namespace

RedisRoomDirectory::RedisRoomDirectory(const ServerSettings& settings, int threads, Log log)
    : settings(settings),
      log(std::move(log)),
      where(ParseRedisUrl(settings.directory).value_or(HostPort{})),
      nodeId(RandomHex(8)),
      roomsOnThread(static_cast<size_t>(std::max(threads, 1)), 0),
      localJoins(settings.joinFailDelay, settings.joinFailDelayMax, settings.joinFailDelayMax) {
  // The loop includes its upper bound, so 4 threads get 5 links; Run relies on the pool never
  // being empty.
  for (int i = 0; i <= std::max(threads, 1); ++i) pool.push_back(std::make_unique<PooledLink>(where, REDIS_TIMEOUT));
  beatLink = std::make_unique<redis::Link>(where, REDIS_TIMEOUT);
}

RedisRoomDirectory::~RedisRoomDirectory() {
  {
    // Set under the mutex so that the beat thread cannot check `stopping`, miss the change and
    // then sleep through the notification. The join below also leaves `beatLink` to this thread
    // alone for NODE_DOWN.
    std::lock_guard lock(beatMutex);
    stopping = true;
  }
  beatWake.notify_all();
  if (beat.joinable()) beat.join();
  if (up) {
    // Leaving cleanly: the other nodes need not wait for the heartbeat to lapse.
    redis::Reply reply;
    std::string error;
    beatLink->Run(redis::NODE_DOWN, {std::string(PREFIX), nodeId}, reply, error);
  }
}

void RedisRoomDirectory::Start(std::string_view address) {
  advertised = address;
  std::string error;
  if (Resync(error)) {
    log("node " + advertised + " joined the cluster of room directory " + settings.directory);
  } else {
    log("room directory " + settings.directory + " unreachable (" + error +
        "): refusing new rooms and joins until it is back");
  }
  // Started after the first Resync, since both use `beatLink`. When that Resync failed, the beats
  // keep trying.
  beat = std::thread([this] { BeatLoop(); });
}

std::string RedisRoomDirectory::UnavailableReason() const {
  // Phones read this: the log names the Redis server, this does not.
  return "the room directory is unreachable, try later";
}

// ---- Redis calls ----

bool RedisRoomDirectory::Run(const redis::Script& script, std::vector<std::string> args, redis::Reply& reply) {
  // During an outage callers fail here without waiting for a timeout. The prefix added next
  // becomes ARGV[1], so the first of the caller's `args` is ARGV[2] in the script.
  if (!up) return false;
  args.insert(args.begin(), std::string(PREFIX));
  // The first free link from this thread's own on; when all are busy, wait for its own.
  const size_t own = std::hash<std::thread::id>{}(std::this_thread::get_id()) % pool.size();
  PooledLink* pooled = nullptr;
  std::unique_lock<std::mutex> lock;
  for (size_t i = 0; i < pool.size() && !pooled; ++i) {
    PooledLink& candidate = *pool[(own + i) % pool.size()];
    // A failed try leaves `lock` without a mutex, and the loop ends at the first success, so
    // `lock` and `pooled` always belong to the same link.
    lock = std::unique_lock(candidate.mutex, std::try_to_lock);
    if (lock.owns_lock()) pooled = &candidate;
  }
  if (!pooled) {
    pooled = pool[own].get();
    lock = std::unique_lock(pooled->mutex);
  }
  std::string error;
  const redis::Link::Outcome outcome = pooled->link.Run(script, args, reply, error);
  lock.unlock();
  if (outcome == redis::Link::Outcome::Done) {
    refusing = false;
    return true;
  }
  if (outcome == redis::Link::Outcome::Unreachable) {
    MarkDown(error);
  } else if (!refusing.exchange(true)) {
    // Redis answers but refuses (out of memory, a script fault): logged once until it complies again.
    log("room directory: " + error);
  }
  return false;
}

void RedisRoomDirectory::MarkDown(const std::string& why) {
  // Several threads may fail at the same moment; the exchange lets just one of them log the
  // outage.
  if (up.exchange(false)) {
    log("room directory " + settings.directory + " unreachable (" + why +
        "): refusing new rooms and joins until it is back; the rooms here go on");
  }
  beatWake.notify_all();
}

void RedisRoomDirectory::WantResync() {
  {
    // The beat thread tests the flag under this mutex, so the request cannot slip in unseen before
    // it sleeps. Requests made before the next beat merge into one.
    std::lock_guard lock(beatMutex);
    resyncWanted = true;
  }
  beatWake.notify_all();
}

bool RedisRoomDirectory::Resync(std::string& error) {
  redis::Reply reply;
  // Asked first without holding anyone up: while Redis is away, each try may take a whole timeout,
  // and the I/O threads must not wait for it.
  if (beatLink->Command({"PING"}, reply, error) != redis::Link::Outcome::Done) {
    beatLink->Close();
    up = false;
    return false;
  }
  // Waits for running changes to finish and keeps new ones out. NODE_UP drops this node's old
  // rooms from Redis, so until the loop below has registered them again, an Update would find its
  // room missing and a Register could interleave with the walk over `mine`.
  std::unique_lock whole(syncing);
  std::lock_guard lock(mineMutex);
  const std::string prefix(PREFIX);
  // With a nodeTimeout of 8000 ms the heartbeat key lives 6000 ms, while BeatLoop renews it every
  // 2000 ms.
  const std::string ttl = std::to_string((settings.nodeTimeout * 3 / 4).count());
  auto outcome = beatLink->Run(redis::NODE_UP, {prefix, nodeId, advertised, ttl}, reply, error);
  for (auto it = mine.begin(); outcome == redis::Link::Outcome::Done && it != mine.end(); ++it) {
    const Mine& m = it->second;
    // The order has to match REGISTER's ARGV positions, as in Register; the prefix is passed by
    // hand because `beatLink` bypasses Run. These nine values put the first lobby key at ARGV[10].
    std::vector<std::string> args = {prefix, nodeId, std::to_string(it->first), std::to_string(m.thread), m.name,
                                     Flag(m.listing.isOpen), Flag(m.listing.isVisible),
                                     std::to_string(m.listing.maxPlayers), std::to_string(m.listing.members)};
    for (const auto& [key, value] : m.listing.lobby) {
      args.push_back(key);
      args.push_back(Encode(value));
    }
    outcome = beatLink->Run(redis::REGISTER, args, reply, error);
    // The room stays in `mine`, so a later resync tries its name again.
    if (outcome == redis::Link::Outcome::Done && !reply.items.empty() && reply[0] == "taken") {
      log("room #" + std::to_string(it->first) +
          " is no longer listed: another node took its name while the directory was away");
    }
  }
  if (outcome != redis::Link::Outcome::Done) {
    beatLink->Close();
    up = false;
    return false;
  }
  up = true;
  return true;
}

void RedisRoomDirectory::Beat() {
  bool resync = false;
  {
    std::lock_guard lock(beatMutex);
    // Read and cleared in one step under the lock: a request that arrives during this beat sets
    // the flag again and gets a beat of its own.
    resync = std::exchange(resyncWanted, false);
  }
  std::string error;
  if (up && !resync) {
    redis::Reply reply;
    const std::string ttl = std::to_string((settings.nodeTimeout * 3 / 4).count());
    const auto outcome = beatLink->Run(
        redis::HEARTBEAT, {std::string(PREFIX), nodeId, advertised, ttl, std::to_string(connections.load())}, reply, error);
    if (outcome == redis::Link::Outcome::Unreachable) {
      beatLink->Close();
      MarkDown(error);
      return;
    }
    if (outcome == redis::Link::Outcome::Refused && !refusing.exchange(true)) log("room directory: " + error);
    // After the leading "1" come pairs of address and room count. With "1", an address and "3",
    // the loop runs once, at i = 1; a lone "0" gives no pairs.
    for (size_t i = 1; outcome == redis::Link::Outcome::Done && i + 1 < reply.size(); i += 2) {
      log("node " + reply[i] + " gave no heartbeat for " + std::to_string(settings.nodeTimeout.count() * 3 / 4) +
          " ms: it and its " + reply[i + 1] + " rooms left the directory");
    }
    // "0": Redis lost this node (it restarted, or gave the node up as dead): list it and its rooms again.
    if (outcome != redis::Link::Outcome::Done || reply.items.empty() || reply[0] != "0") return;
    log("room directory " + settings.directory + " no longer lists node " + advertised +
        " (Redis restarted, the node missed its heartbeats, or another node claims its address): listing it again");
  }
  const bool wasUp = up;
  if (!Resync(error)) {
    if (wasUp) {
      up = true;  // so that MarkDown logs the outage, once
      MarkDown(error);
    }
    return;
  }
  if (!wasUp) log("room directory " + settings.directory + " reachable again: " + std::to_string(RoomCount()) + " rooms of this node listed");
}

void RedisRoomDirectory::BeatLoop() {
  // Beats well inside the lapse: a node is given up only after missing several.
  const auto interval = settings.nodeTimeout / 4;
  std::unique_lock lock(beatMutex);
  while (!stopping) {
    beatWake.wait_for(lock, interval, [&] { return stopping || resyncWanted; });
    if (stopping) break;
    // Beat locks `beatMutex` itself, and neither WantResync nor the destructor's stop request
    // should wait behind its network calls.
    lock.unlock();
    Beat();
    lock.lock();
  }
}

std::string RedisRoomDirectory::RoomKey(uint64_t id) const { return nodeId + "/" + std::to_string(id); }

// {rid, address, lid, thread, seat} from `first` on.
std::optional<RoomPlace> RedisRoomDirectory::PlaceOf(const redis::Reply& reply, size_t first) {
  // `first` is 0 for HOLD_RANDOM and 1 for HOLD_NAMED, whose answer begins with "held".
  // HOLD_RANDOM's empty array, meaning that no room fits, ends here.
  if (reply.size() < first + 5) return std::nullopt;
  RoomPlace place;
  place.seat = reply[first + 4];
  const std::string& rid = reply[first];
  // A room of this node gets its id and thread and leaves `node` empty; a room elsewhere gets just
  // the address of its node, and the seat is set for both.
  if (rid.starts_with(nodeId + "/")) {
    if (!ParseNumber(reply[first + 2], place.id) || !ParseNumber(reply[first + 3], place.thread)) return std::nullopt;
    std::lock_guard lock(mineMutex);
    if (auto it = mine.find(place.id); it != mine.end()) place.thread = it->second.thread;
  } else {
    place.node = reply[first + 1];
  }
  return place;
}

// ---- rooms ----

int RedisRoomDirectory::PickThread(int preferred) const {
  std::lock_guard lock(mineMutex);
  // Only a strictly smaller count wins, so a tie keeps the preferred thread. With counts 2, 1, 1,
  // preferring 2 gives 2, and preferring 0 gives 1. `preferred` has to be a valid index.
  size_t best = static_cast<size_t>(preferred);
  for (size_t t = 0; t < roomsOnThread.size(); ++t) {
    if (roomsOnThread[t] < roomsOnThread[best]) best = t;
  }
  return static_cast<int>(best);
}

RoomDirectory::Claim RedisRoomDirectory::Register(std::string& name, int thread, const Listing& listing, uint64_t& id) {
  // Held until the room is in `mine`: a resync in between would drop the new entry from Redis and
  // not know to register it again.
  std::shared_lock shared(syncing);
  {
    std::lock_guard lock(mineMutex);
    if (mine.size() >= settings.maxRooms) return Claim::TooManyRooms;
    id = nextId++;
  }
  std::vector<std::string> args = {nodeId, std::to_string(id), std::to_string(thread), name, Flag(listing.isOpen),
                                   Flag(listing.isVisible), std::to_string(listing.maxPlayers),
                                   std::to_string(listing.members)};
  for (const auto& [key, value] : listing.lobby) {
    args.push_back(key);
    args.push_back(Encode(value));
  }
  redis::Reply reply;
  if (!Run(redis::REGISTER, args, reply) || reply.items.empty()) return Claim::Unavailable;
  if (reply[0] == "taken") return Claim::NameTaken;
  if (reply[0] != "made" || reply.size() < 2) {
    WantResync();  // Redis has lost this node: it lists itself again within moments
    return Claim::Unavailable;
  }
  // A room registered with an empty name learns here the one the script made up, such as "#7".
  name = reply[1];
  std::lock_guard lock(mineMutex);
  mine[id] = Mine{name, thread, listing};
  ++roomsOnThread[static_cast<size_t>(thread)];
  return Claim::Made;
}

void RedisRoomDirectory::Update(uint64_t id, bool isOpen, int32_t members, bool, std::string_view seat) {
  std::shared_lock shared(syncing);
  {
    // The local copy changes first, so that after an outage Resync registers the current state
    // even though the script below did not run.
    std::lock_guard lock(mineMutex);
    auto it = mine.find(id);
    if (it == mine.end()) return;
    it->second.listing.isOpen = isOpen;
    it->second.listing.members = members;
  }
  redis::Reply reply;
  if (Run(redis::UPDATE, {RoomKey(id), Flag(isOpen), std::to_string(members), std::string(seat)}, reply) &&
      !reply.items.empty() && reply[0] == "0") {
    WantResync();
  }
}

void RedisRoomDirectory::Remove(uint64_t id) {
  std::shared_lock shared(syncing);
  {
    std::lock_guard lock(mineMutex);
    auto it = mine.find(id);
    if (it == mine.end()) return;
    --roomsOnThread[static_cast<size_t>(it->second.thread)];
    mine.erase(it);
  }
  // A failure caused by an outage needs no retry: the room has left `mine`, and NODE_UP drops the
  // node's old rooms when Redis is back.
  redis::Reply reply;
  Run(redis::REMOVE, {RoomKey(id)}, reply);
}

std::optional<RoomPlace> RedisRoomDirectory::HoldRandomSeat(int32_t maxPlayers, const net::Properties& expected) {
  std::shared_lock shared(syncing);
  // The random text ends the seat's ticket, after the node and room id. A maxPlayers of 0 accepts
  // rooms of any size. No result can mean that nothing fits or that Redis failed.
  std::vector<std::string> args = {std::to_string(maxPlayers), std::to_string(SEAT_HOLD.count()), RandomHex(16)};
  for (const auto& [key, value] : expected) {
    args.push_back(key);
    args.push_back(Encode(value));
  }
  redis::Reply reply;
  if (!Run(redis::HOLD_RANDOM, args, reply)) return std::nullopt;
  return PlaceOf(reply, 0);
}

RoomDirectory::Lookup RedisRoomDirectory::HoldSeat(std::string_view name, RoomPlace& place) {
  std::shared_lock shared(syncing);
  redis::Reply reply;
  if (!Run(redis::HOLD_NAMED, {std::string(name), std::to_string(SEAT_HOLD.count()), RandomHex(16)}, reply) ||
      reply.items.empty()) {
    return Lookup::Unavailable;
  }
  if (reply[0] == "missing") return Lookup::Missing;
  if (reply[0] == "closed") return Lookup::Closed;
  if (reply[0] == "full") return Lookup::Full;
  auto held = PlaceOf(reply, 1);
  if (!held) return Lookup::Unavailable;
  place = *held;
  return Lookup::Held;
}

bool RedisRoomDirectory::ClaimSeat(std::string_view ticket, RoomPlace& place) {
  // NODE/ID/TAG: only seats of this node's rooms are claimed here.
  const std::string own = nodeId + "/";
  if (!ticket.starts_with(own)) return false;
  // For NODE/12/TAG this leaves "12/TAG" and gives id 12. Malformed tickets and unknown rooms are
  // turned away without asking Redis.
  const std::string_view rest = ticket.substr(own.size());
  const size_t slash = rest.find('/');
  uint64_t id = 0;
  if (slash == std::string_view::npos || !ParseNumber(rest.substr(0, slash), id)) return false;
  int thread = 0;
  {
    std::lock_guard lock(mineMutex);
    auto it = mine.find(id);
    if (it == mine.end()) return false;
    thread = it->second.thread;
  }
  std::shared_lock shared(syncing);
  redis::Reply reply;
  if (!Run(redis::CLAIM, {RoomKey(id), std::string(ticket)}, reply) || reply.items.empty() || reply[0] != "1") {
    return false;
  }
  // The ticket stays in the place because UPDATE and RELEASE find the hold by that text.
  place = RoomPlace{id, thread, {}, std::string(ticket)};
  return true;
}

bool RedisRoomDirectory::Locate(std::string_view name, RoomPlace& place) const {
  std::lock_guard lock(mineMutex);
  for (const auto& [id, room] : mine) {
    if (room.name == name) {
      place = RoomPlace{id, room.thread};
      return true;
    }
  }
  return false;
}

void RedisRoomDirectory::ReleaseSeat(uint64_t id, std::string_view seat) {
  if (seat.empty()) return;
  std::shared_lock shared(syncing);
  redis::Reply reply;
  Run(redis::RELEASE, {RoomKey(id), std::string(seat)}, reply);
}

size_t RedisRoomDirectory::RoomCount() const {
  std::lock_guard lock(mineMutex);
  return mine.size();
}

// ---- connections and pacing ----

bool RedisRoomDirectory::AddConnection() {
  // Testing the limit and counting up must be one step. When another thread changed the count, the
  // failed exchange reloads `now`, and the limit is tested again. Each success needs one
  // RemoveConnection, or the count drifts.
  size_t now = connections.load();
  do {
    if (now >= settings.maxConnections) return false;
  } while (!connections.compare_exchange_weak(now, now + 1));
  return true;
}

void RedisRoomDirectory::RemoveConnection() { connections.fetch_sub(1); }

JoinGuard::TimePoint RedisRoomDirectory::ScheduleJoin(JoinGuard::Pace& connection, std::string_view address,
                                                      JoinGuard::TimePoint now) {
  {
    std::shared_lock shared(syncing);
    localJoins.Forgive(connection, now);
    // Sent as a remaining time, since this node's clock and Redis' clock need not agree; a moment
    // already past counts as 0.
    const auto wait = std::max<int64_t>(0, duration_cast<milliseconds>(connection.nextFree - now).count());
    redis::Reply reply;
    int64_t delay = 0;
    if (Run(redis::PACE_SCHEDULE,
            {std::string(address), std::to_string(connection.misses), std::to_string(wait),
             std::to_string(settings.joinFailDelay.count()), std::to_string(settings.joinFailDelayMax.count()),
             std::to_string(settings.joinFailDelayMax.count())},
            reply) &&
        !reply.items.empty() && ParseNumber(reply[0], delay)) {
      connection.nextFree = now + milliseconds(delay);
      return connection.nextFree;
    }
  }
  // Reached when Redis gave no usable delay: this node then paces the address by itself, from what
  // it has counted locally.
  std::lock_guard lock(localJoinsMutex);
  return localJoins.Schedule(connection, address, now);
}

void RedisRoomDirectory::MissedJoin(JoinGuard::Pace& connection, std::string_view address, JoinGuard::TimePoint now) {
  {
    std::shared_lock shared(syncing);
    redis::Reply reply;
    if (Run(redis::PACE_MISS, {std::string(address), std::to_string(settings.joinFailDelayMax.count())}, reply)) {
      localJoins.Miss(connection, now);
      return;
    }
  }
  std::lock_guard lock(localJoinsMutex);
  localJoins.Missed(connection, address, now);
}

void RedisRoomDirectory::PruneJoins(JoinGuard::TimePoint now) {
  // Redis forgets quiet addresses by itself (their keys expire).
  std::lock_guard lock(localJoinsMutex);
  localJoins.Prune(now);
}

}  // namespace coil::server
