/*
 * Holds the Lua scripts through which the nodes share rooms, seats, heartbeats and join pacing in
 * Redis. Each body is placed behind a common prelude that takes the key prefix from ARGV[1] and
 * defines the helpers, so a script's own arguments start at ARGV[2]. Seat holds and pacing use
 * Redis' clock, so the nodes' clocks do not matter. NODE_UP has to come before REGISTER, which
 * turns away a node that is not listed and alive.
 */
#include "cluster/redis_scripts.h"

namespace coil::server::redis {

namespace {

// Shared by every script: keys, Redis' clock, and the removal of rooms and of dead nodes.
// Keys: nodes (hash id -> address), node:ID (heartbeat, expires), node:ID:rooms (set of room
// ids "ID/LID"), connections (hash id -> count), room:RID (hash), room:RID:holds (zset seat ->
// expiry), names (hash name -> rid), open (zset rid -> creation order), order and serial
// (counters), pace:ADDRESS (hash).
constexpr std::string_view PRELUDE = R"lua(
local P = ARGV[1]
local function now()
  local t = redis.call('TIME')
  return tonumber(t[1]) * 1000 + tonumber(t[2]) / 1000  -- ms, to the microsecond
end
local function alive(id) return redis.call('EXISTS', P .. 'node:' .. id) == 1 end
local function dropRoom(rid)
  local key = P .. 'room:' .. rid
  local r = redis.call('HMGET', key, 'name', 'node')
  if r[1] and redis.call('HGET', P .. 'names', r[1]) == rid then redis.call('HDEL', P .. 'names', r[1]) end
  if r[2] then redis.call('SREM', P .. 'node:' .. r[2] .. ':rooms', rid) end
  redis.call('ZREM', P .. 'open', rid)
  redis.call('DEL', key, key .. ':holds')
end
local function dropNode(id)
  for _, rid in ipairs(redis.call('SMEMBERS', P .. 'node:' .. id .. ':rooms')) do dropRoom(rid) end
  redis.call('DEL', P .. 'node:' .. id .. ':rooms', P .. 'node:' .. id)
  redis.call('HDEL', P .. 'nodes', id)
  redis.call('HDEL', P .. 'connections', id)
end
local function liveHolds(key, t)
  redis.call('ZREMRANGEBYSCORE', key .. ':holds', '-inf', t)
  return redis.call('ZCARD', key .. ':holds')
end
local function hold(rid, key, holdMs, tag, t)
  local seat = rid .. '/' .. tag
  redis.call('ZADD', key .. ':holds', t + holdMs, seat)
  return seat
end
local function listed(key, open, visible)
  local rid = string.sub(key, string.len(P .. 'room:') + 1)
  if open == '1' and visible == '1' then
    redis.call('ZADD', P .. 'open', 'NX', redis.call('HGET', key, 'order'), rid)
  else
    redis.call('ZREM', P .. 'open', rid)
  end
end
local function decay(misses, last, forget, t)
  if misses > 0 and t - last >= forget then
    local steps = math.floor((t - last) / forget)
    if steps >= misses then misses = 0 else misses = misses - steps end
    last = last + steps * forget
  end
  return misses, last
end
)lua";

// PRELUDE is constexpr and therefore ready when the Script constants below are built during static
// initialization.
std::string WithPrelude(std::string_view body) { return std::string(PRELUDE) + std::string(body); }

}  // namespace

// Drops whatever is listed under the same id or the same address, such as an earlier run of this
// node, together with its rooms. The caller therefore has to register its rooms again afterwards.
const Script NODE_UP{"node up", WithPrelude(R"lua(
local id, address, ttl = ARGV[2], ARGV[3], ARGV[4]
local nodes = redis.call('HGETALL', P .. 'nodes')
for i = 1, #nodes, 2 do
  if nodes[i + 1] == address or nodes[i] == id then dropNode(nodes[i]) end
end
redis.call('HSET', P .. 'nodes', id, address)
redis.call('SET', P .. 'node:' .. id, '1', 'PX', ttl)
return 1
)lua")};

// Answers 0 without renewing anything when the node is no longer listed under this address. In the
// sweep the rooms are counted before dropNode, which deletes the set they are counted from.
const Script HEARTBEAT{"heartbeat", WithPrelude(R"lua(
local id, address, ttl, connections = ARGV[2], ARGV[3], ARGV[4], ARGV[5]
if redis.call('HGET', P .. 'nodes', id) ~= address then return 0 end
redis.call('SET', P .. 'node:' .. id, '1', 'PX', ttl)
redis.call('HSET', P .. 'connections', id, connections)
-- Every node sweeps: a dead node's rooms leave within a beat of its heartbeat lapsing.
local swept = {1}
local nodes = redis.call('HGETALL', P .. 'nodes')
for i = 1, #nodes, 2 do
  local other = nodes[i]
  if other ~= id and not alive(other) then
    table.insert(swept, nodes[i + 1])
    table.insert(swept, redis.call('SCARD', P .. 'node:' .. other .. ':rooms'))
    dropNode(other)
  end
end
return swept
)lua")};

const Script NODE_DOWN{"node down", WithPrelude(R"lua(
dropNode(ARGV[2])
return 1
)lua")};

// Answers 'gone', 'taken', or 'made' with the final name. An empty name draws serial numbers until
// one is unused: if '#7' exists, it becomes '#8'. Lobby pairs from ARGV[10] on are stored under
// 'p:', so a lobby key called 'name' cannot overwrite the room's own field. The growing 'order'
// makes `open` list older rooms first.
const Script REGISTER{"register", WithPrelude(R"lua(
local node, lid, thread, name = ARGV[2], ARGV[3], ARGV[4], ARGV[5]
local open, visible, max, members = ARGV[6], ARGV[7], ARGV[8], ARGV[9]
if redis.call('HGET', P .. 'nodes', node) == false or not alive(node) then return {'gone'} end
if name == '' then
  repeat name = '#' .. redis.call('INCR', P .. 'serial') until redis.call('HEXISTS', P .. 'names', name) == 0
else
  local other = redis.call('HGET', P .. 'names', name)
  if other then
    local owner = redis.call('HGET', P .. 'room:' .. other, 'node')
    if owner and alive(owner) then return {'taken'} end
    dropRoom(other)  -- left behind by a node that died
    redis.call('HDEL', P .. 'names', name)  -- or by a room that is gone
  end
end
local rid = node .. '/' .. lid
local key = P .. 'room:' .. rid
redis.call('DEL', key, key .. ':holds')
redis.call('HSET', key, 'name', name, 'node', node, 'lid', lid, 'thread', thread, 'open', open, 'visible', visible,
           'max', max, 'members', members, 'order', redis.call('INCR', P .. 'order'))
for i = 10, #ARGV, 2 do redis.call('HSET', key, 'p:' .. ARGV[i], ARGV[i + 1]) end
redis.call('HSET', P .. 'names', name, rid)
redis.call('SADD', P .. 'node:' .. node .. ':rooms', rid)
listed(key, open, visible)
return {'made', name}
)lua")};

// An unknown room answers 0 before HSET could create a partial one. The player's hold goes in the
// same step that sets the member count, so nobody sees the seat counted twice. A reopened room
// returns to its old place, because `listed` uses the stored order.
const Script UPDATE{"update", WithPrelude(R"lua(
local rid, open, members, seat = ARGV[2], ARGV[3], ARGV[4], ARGV[5]
local key = P .. 'room:' .. rid
if redis.call('EXISTS', key) == 0 then return 0 end
redis.call('HSET', key, 'open', open, 'members', members)
if seat ~= '' then redis.call('ZREM', key .. ':holds', seat, seat .. '!') end
listed(key, open, redis.call('HGET', key, 'visible'))
return 1
)lua")};

// dropRoom frees the name only while it still points to this room, so a late removal cannot take
// it from a new owner.
const Script REMOVE{"remove", WithPrelude(R"lua(
dropRoom(ARGV[2])
return 1
)lua")};

// Takes the first fitting room in creation order. Members and live holds count together: with size
// 4, 2 members and 1 hold, 3 < 4 grants the seat, and the next request finds 4 and moves on. Rooms
// of a lapsed node are skipped and left to the sweep; `up` keeps each node's state to save
// repeated lookups.
const Script HOLD_RANDOM{"hold random", WithPrelude(R"lua(
local max, holdMs, tag = tonumber(ARGV[2]), tonumber(ARGV[3]), ARGV[4]
local t = now()
local up = {}
for _, rid in ipairs(redis.call('ZRANGE', P .. 'open', 0, -1)) do
  local key = P .. 'room:' .. rid
  local r = redis.call('HMGET', key, 'node', 'max', 'members', 'lid', 'thread')
  local node = r[1]
  if not node then
    redis.call('ZREM', P .. 'open', rid)
  else
    if up[node] == nil then up[node] = alive(node) end
    local size = tonumber(r[2])
    if up[node] and (max == 0 or size == max) then
      local fits = true
      for i = 5, #ARGV, 2 do
        if redis.call('HGET', key, 'p:' .. ARGV[i]) ~= ARGV[i + 1] then fits = false break end
      end
      if fits and tonumber(r[3]) + liveHolds(key, t) < size then
        local seat = hold(rid, key, holdMs, tag, t)
        return {rid, redis.call('HGET', P .. 'nodes', node), r[4], r[5], seat}
      end
    end
  end
end
return {}
)lua")};

// Visibility is not checked, so a hidden room can be joined by its name. A room whose node has
// lapsed counts as missing even before the sweep removes it.
const Script HOLD_NAMED{"hold named", WithPrelude(R"lua(
local name, holdMs, tag = ARGV[2], tonumber(ARGV[3]), ARGV[4]
local rid = redis.call('HGET', P .. 'names', name)
if not rid then return {'missing'} end
local key = P .. 'room:' .. rid
local r = redis.call('HMGET', key, 'node', 'max', 'members', 'lid', 'thread', 'open')
if not r[1] or not alive(r[1]) then return {'missing'} end
if r[6] ~= '1' then return {'closed'} end
local t = now()
if tonumber(r[3]) + liveHolds(key, t) >= tonumber(r[2]) then return {'full'} end
local seat = hold(rid, key, holdMs, tag, t)
return {'held', rid, redis.call('HGET', P .. 'nodes', r[1]), r[4], r[5], seat}
)lua")};

// A second claim no longer finds the plain ticket and gets 0. The marked entry keeps the old
// expiry and still counts as a hold, so the seat stays taken in between.
const Script CLAIM{"claim", WithPrelude(R"lua(
-- Once only: the hold is kept under the claimed mark until the phone is in (or gives up).
local holds = P .. 'room:' .. ARGV[2] .. ':holds'
local expiry = redis.call('ZSCORE', holds, ARGV[3])
if not expiry or tonumber(expiry) <= now() then return 0 end
redis.call('ZREM', holds, ARGV[3])
redis.call('ZADD', holds, expiry, ARGV[3] .. '!')
return 1
)lua")};

// Both forms are removed because the seat may be given up before or after its claim.
const Script RELEASE{"release", WithPrelude(R"lua(
redis.call('ZREM', P .. 'room:' .. ARGV[2] .. ':holds', ARGV[3], ARGV[3] .. '!')
return 1
)lua")};

const Script PACE_SCHEDULE{"pace schedule", WithPrelude(R"lua(
local key = P .. 'pace:' .. ARGV[2]
local connMisses, connWait = tonumber(ARGV[3]), tonumber(ARGV[4])
local base, cap, forget = tonumber(ARGV[5]), tonumber(ARGV[6]), tonumber(ARGV[7])
local t = now()
local r = redis.call('HMGET', key, 'misses', 'last', 'free')
local misses, last, free = tonumber(r[1]) or 0, tonumber(r[2]) or 0, tonumber(r[3]) or 0
misses, last = decay(misses, last, forget, t)
-- An address waits in line only once it has missed (phones behind one NAT that only hit do not).
local start = math.max(t, t + connWait)
if misses > 0 then start = math.max(start, free) end
local delay = math.min(base * 2 ^ math.min(math.max(misses, connMisses), 30), cap)
local due = start + delay
free = math.max(free, due)
redis.call('HSET', key, 'misses', misses, 'last', last, 'free', free)
redis.call('PEXPIRE', key, math.floor(free - t + forget * 31))
return math.ceil(due - t)  -- never early: a whole ms rounded up
)lua")};

// Old misses decay before the new one is added, and the forget period starts again at `t`. The cap
// of 30 fits the expiry of 31 periods: the key outlives the last miss it has to remember.
const Script PACE_MISS{"pace miss", WithPrelude(R"lua(
local key = P .. 'pace:' .. ARGV[2]
local forget = tonumber(ARGV[3])
local t = now()
local r = redis.call('HMGET', key, 'misses', 'last', 'free')
local misses, last, free = tonumber(r[1]) or 0, tonumber(r[2]) or 0, tonumber(r[3]) or 0
misses, last = decay(misses, last, forget, t)
misses = math.min(misses + 1, 30)
redis.call('HSET', key, 'misses', misses, 'last', t, 'free', free)
redis.call('PEXPIRE', key, math.floor(math.max(free - t, 0) + forget * 31))
return misses
)lua")};

}  // namespace coil::server::redis
