#pragma once

#include <string>
#include <string_view>

namespace coil::server::redis {

// The directory's Lua scripts. Each runs atomically in Redis, so two nodes never fill the same
// last seat, take the same name or hand out the same number. ARGV[1] is always the key prefix;
// times are Redis' own clock, so every node paces and expires by one clock.
struct Script {
  std::string_view name;
  std::string body;
};

// nodeId address ttlMs: this node is up; any earlier node at its address is swept first.
extern const Script NODE_UP;
// nodeId address ttlMs connections -> {1, {address rooms}...} with the dead nodes swept, or 0 when
// this node is unknown (Redis lost it: resync).
extern const Script HEARTBEAT;
// nodeId: this node leaves, with its rooms.
extern const Script NODE_DOWN;
// nodeId lid thread name open visible max members {key value}...
//   -> {"made", name} | {"taken"} | {"gone"} (this node is unknown)
extern const Script REGISTER;
// rid open members seat -> 1, or 0 when the room is unknown
extern const Script UPDATE;
// rid
extern const Script REMOVE;
// max holdMs seatTag {key value}... -> {} | {rid, address, lid, thread, seat}
extern const Script HOLD_RANDOM;
// name holdMs seatTag -> {"missing"} | {"closed"} | {"full"} | {"held", rid, address, lid, thread, seat}
extern const Script HOLD_NAMED;
// rid seat -> 1 while the hold is live and unclaimed (it is then claimed), else 0
extern const Script CLAIM;
// rid seat
extern const Script RELEASE;
// address connMisses connWaitMs baseMs maxMs forgetMs -> ms from now until the answer is due
extern const Script PACE_SCHEDULE;
// address forgetMs
extern const Script PACE_MISS;

}  // namespace coil::server::redis
