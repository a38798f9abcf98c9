/*
 * Runs the protocol for connected phones: Received takes a message, charges it to the phone's
 * rate, and passes it to the Handle overload for its type, which changes the room and broadcasts
 * the result. Removal is deferred: handlers mark a phone through DropLater, and FlushDrops forgets
 * and closes it once the handler is done, so member lists hold still during a broadcast. Advance
 * does the timed work, and NextDue tells when it is next needed. Each entry in peers must agree
 * with its room's member list, and nothing here takes a lock.
 */
#include "core/room_service.h"

#include <algorithm>

namespace coil::server {

using namespace std::chrono;
using net::CloseCode;
using net::FailCode;
using net::Operation;

namespace {

// How often forgotten join paces are swept away.
constexpr seconds PRUNE_INTERVAL{10};

// Compares without an early exit, so response timing says nothing about how much of a key matched.
bool SameKey(std::string_view a, std::string_view b) {
  // Unequal lengths count as a difference from the start: "ab" against "abc" finds none in the
  // loop, which runs over `a`, the key the phone sent.
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
  return diff == 0;
}

}  // namespace

// The directory keeps a reference to the settings it is given, so it gets the member; the argument
// `s` dies with this constructor.
RoomService::RoomService(ServerSettings s, Log l, Clock c)
    : settings(std::move(s)),
      log(std::move(l)),
      clock(std::move(c)),
      ownDirectory(std::make_unique<LocalRoomDirectory>(settings)),
      directory(*ownDirectory) {}

RoomService::RoomService(ServerSettings s, Log l, Clock c, RoomDirectory& shared, int threadIndex, Move mover)
    : settings(std::move(s)),
      log(std::move(l)),
      clock(std::move(c)),
      directory(shared),
      thread(threadIndex),
      move(std::move(mover)) {}

// ---- entry points: each ends by carrying out the drops its handlers asked for ----

void RoomService::Connected(Participant& participant, std::string_view address) {
  if (!directory.AddConnection()) {
    participant.Close(CloseCode::ServerFull, "server full");
    return;
  }
  Peer& peer = peers[&participant];
  // Tells this connection from a later one whose Participant has the same address in memory.
  peer.serial = nextSerial++;
  peer.address = address;
  peer.tokens = std::max(settings.maxCallsPerSecond, 1.0);
  peer.refilledAt = clock();
  // One timeout for everyone keeps the deque sorted by due time, which is why Advance and NextDue
  // look only at its front.
  handshakes.push_back({peer.refilledAt + settings.handshakeTimeout, &participant, peer.serial});
}

void RoomService::Received(Participant& participant, const net::ClientMessage& message) {
  auto it = peers.find(&participant);
  // Unknown: already closed, and late frames from the same read are dropped. Dropping: on its way out.
  if (it == peers.end() || it->second.dropping) return;
  Peer& peer = it->second;
  if (!TakeToken(peer)) {
    DropLater(participant, CloseCode::Flood, "too many messages per second");
  } else if (!peer.greeted && !std::holds_alternative<net::Hello>(message)) {
    DropLater(participant, CloseCode::HelloExpected, "hello expected first");
  } else {
    std::visit([&](const auto& m) { Handle(participant, peer, m); }, message);
  }
  FlushDrops();
}

void RoomService::Disconnected(Participant& participant) {
  auto it = peers.find(&participant);
  Room* room = it != peers.end() ? it->second.room : nullptr;
  Member* member = room ? room->Find(it->second.actor) : nullptr;
  if (member && settings.seatHold.count() > 0) {
    // Forget would take the member out as well, so the peer and its connection count are undone by
    // hand here. `room` and `member` do not point into the peer, so they outlive the erase.
    peers.erase(it);
    directory.RemoveConnection();
    KeepSeat(*room, *member);
  } else {
    Forget(participant);
  }
  FlushDrops();
}

void RoomService::Advance() {
  const TimePoint now = clock();
  while (!pendingJoins.empty() && pendingJoins.begin()->first <= now) {
    const PendingJoin join = std::move(pendingJoins.begin()->second);
    pendingJoins.erase(pendingJoins.begin());
    AnswerJoin(join);
  }
  while (!handshakes.empty() && handshakes.front().due <= now) {
    const HandshakeDeadline h = handshakes.front();
    handshakes.pop_front();
    // Deadlines are not withdrawn when a phone greets or leaves; the serial and the greeted flag
    // weed out the stale ones.
    if (Peer* peer = Find(*h.participant, h.serial); peer && !peer->greeted) {
      DropLater(*h.participant, CloseCode::IdleTimeout, "no handshake in time");
    }
  }
  ExpireSeats(now);
  if (now >= nextPrune) {
    directory.PruneJoins(now);
    nextPrune = now + PRUNE_INTERVAL;
  }
  FlushDrops();
}

// Each container has its earliest entry first, so looking at three fronts is enough. Pruning is
// left out: it waits for the next Advance and asks for no wake-up. Empty when nothing is pending.
std::optional<RoomService::TimePoint> RoomService::NextDue() const {
  std::optional<TimePoint> due;
  if (!pendingJoins.empty()) due = pendingJoins.begin()->first;
  if (!handshakes.empty() && (!due || handshakes.front().due < *due)) due = handshakes.front().due;
  if (!keptSeats.empty() && (!due || keptSeats.begin()->first < *due)) due = keptSeats.begin()->first;
  return due;
}

void RoomService::Shutdown() {
  for (auto& [id, room] : roomsById) {
    log(room->Label() + " closed: server shutdown");
    directory.Remove(id);
  }
  for (auto& [participant, peer] : peers) {
    // Phones are closed directly rather than through Forget, which would broadcast a PlayerLeft
    // for one after another and hand on masters in rooms about to vanish.
    participant->Close(CloseCode::ServerShutdown, "server shutting down");
    directory.RemoveConnection();
  }
  peers.clear();
  roomsById.clear();
  drops.clear();
  pendingJoins.clear();
  handshakes.clear();
  keptSeats.clear();
}

// ---- deferred removal ----

RoomService::Peer* RoomService::Find(Participant& p, uint64_t serial) {
  auto it = peers.find(&p);
  return it != peers.end() && it->second.serial == serial ? &it->second : nullptr;
}

void RoomService::DropLater(Participant& p, CloseCode code, std::string reason) {
  auto it = peers.find(&p);
  // The first reason stands; a second drop would close the phone twice.
  if (it == peers.end() || it->second.dropping) return;
  it->second.dropping = true;
  drops.push_back({&p, code, std::move(reason)});
}

void RoomService::FlushDrops() {
  if (flushing) return;
  flushing = true;
  // Forgetting one may drop more (a member too slow for the PlayerLeft); they queue behind it.
  while (!drops.empty()) {
    const Drop drop = std::move(drops.front());
    drops.pop_front();
    // Forgotten before it is closed, as Participant::Close requires, and so that the PlayerLeft
    // about it no longer goes to it.
    Forget(*drop.participant);
    drop.participant->Close(drop.code, drop.reason);
  }
  flushing = false;
}

void RoomService::Forget(Participant& p) {
  auto it = peers.find(&p);
  if (it == peers.end()) return;
  Room* room = it->second.room;
  const int32_t actor = it->second.actor;
  const bool watching = it->second.watching;
  if (room && watching) RemoveWatcher(*room, p);
  peers.erase(it);
  directory.RemoveConnection();
  if (room && !watching) RemoveMember(*room, actor, "disconnected");
}

bool RoomService::TakeToken(Peer& peer) {
  const auto now = clock();
  const double capacity = std::max(settings.maxCallsPerSecond, 1.0);
  const double elapsed = duration<double>(now - peer.refilledAt).count();
  // At 20 calls a second, 5 tokens and half a second give 15; a full second would give 25 and is
  // capped at 20. A rate below 1 still has room for one token, or no message would ever pass.
  peer.tokens = std::min(capacity, peer.tokens + elapsed * settings.maxCallsPerSecond);
  peer.refilledAt = now;
  if (peer.tokens < 1.0) return false;
  peer.tokens -= 1.0;
  return true;
}

void RoomService::Send(Participant& p, const net::Frame& frame, bool roomFrame) {
  if (roomFrame) {
    if (auto it = peers.find(&p); it != peers.end() && it->second.room) {
      // Recorded before delivery, so a frame lost with the connection is among those kept for the
      // comeback. Pong is sent with roomFrame false and stays out.
      if (Member* member = it->second.room->Find(it->second.actor)) Record(*member, frame);
    }
  }
  if (!p.Deliver(frame)) DropLater(p, CloseCode::LimitExceeded, "too slow to read");
}

void RoomService::Send(Participant& p, const net::ServerMessage& message) { Send(p, net::EncodeFrame(message)); }

void RoomService::Fail(Participant& p, Operation op, FailCode code, std::string_view message) {
  Send(p, net::OperationFailed{op, code, std::string(message)});
}

void RoomService::Broadcast(Room& room, const net::Frame& frame, const Participant* except) {
  // By index: nothing below removes members (drops wait for FlushDrops), but the list must not
  // be trusted across a callee.
  for (size_t i = 0; i < room.members.size(); ++i) {
    Participant* member = room.members[i].participant;
    if (!member) {
      Record(room.members[i], frame);  // away: it gets this when it comes back
    } else if (member != except) {
      Send(*member, frame);
    }
  }
  for (size_t i = 0; i < room.watchers.size(); ++i) {
    if (room.watchers[i] != except) Send(*room.watchers[i], frame);
  }
}

void RoomService::RemoveMember(Room& room, int32_t actor, std::string_view why) {
  auto it = std::find_if(room.members.begin(), room.members.end(), [&](const Member& m) { return m.actor == actor; });
  if (it == room.members.end()) return;
  // An away member has a null participant, which is no key in peers, so nothing is found for it.
  if (auto peer = peers.find(it->participant); peer != peers.end()) {
    peer->second.room = nullptr;
    peer->second.actor = 0;
  }
  room.members.erase(it);
  log(room.Label() + ": actor " + std::to_string(actor) + " left (" + std::string(why) + ")");
  if (room.members.empty()) {
    ReleaseWatchers(room);
    log(room.Label() + " removed: empty");
    directory.Remove(room.id);
    roomsById.erase(room.id);  // destroys the room
    // The caller's reference is dead from here, so nothing may touch the room after the last
    // member goes.
    return;
  }
  directory.Update(room.id, room.isOpen, static_cast<int32_t>(room.members.size()));
  Broadcast(room, net::EncodeFrame(net::PlayerLeft{actor}), nullptr);
  if (room.master == actor) {
    room.master = room.members.front().actor;  // the lowest remaining actor
    Broadcast(room, net::EncodeFrame(net::MasterChanged{room.master}), nullptr);
    log(room.Label() + ": master is now actor " + std::to_string(room.master));
  }
}

// ---- handshake and upkeep ----

void RoomService::Handle(Participant& p, Peer& peer, const net::Hello& m) {
  if (peer.greeted) {
    DropLater(p, CloseCode::BadFrame, "hello sent twice");
  } else if (m.version != net::PROTOCOL_VERSION) {
    DropLater(p, CloseCode::UnsupportedVersion,
              "protocol version " + std::to_string(m.version) + " not supported, server speaks " +
                  std::to_string(net::PROTOCOL_VERSION));
  } else if (!settings.appKey.empty() && !SameKey(m.appKey, settings.appKey)) {
    // Reached only with a key configured; without one, whatever the phone sends is accepted. The
    // version is tested earlier, so a phone of another version hears about that first.
    DropLater(p, CloseCode::BadAppKey, "invalid app key");
  } else {
    peer.greeted = true;
    Send(p, net::Welcome{net::PROTOCOL_VERSION});
  }
}

void RoomService::Handle(Participant& p, Peer&, const net::Ping&) { Send(p, net::EncodeFrame(net::Pong{}), false); }

// ---- inside a room ----

bool RoomService::PropertiesFit(const net::Properties& current, const net::Properties& changed) const {
  size_t keys = current.size();
  for (const auto& [key, value] : changed) {
    // Counts the keys as they would be after the merge: a, b, c changed by b, d makes 4. At the
    // limit, existing keys can still be overwritten.
    if (!current.contains(key)) ++keys;
  }
  return keys <= settings.maxProperties;
}

void RoomService::Handle(Participant& p, Peer& peer, const net::SetPlayerProperties& m) {
  if (!peer.room) return;  // a phone may set them before its join completes; it sends them again on entry
  if (peer.watching) return;  // a watcher has no player whose properties it could set
  Room& room = *peer.room;
  // Not null: RemoveMember clears the peer's room along with the member, and watchers have
  // returned above.
  Member* self = room.Find(peer.actor);
  if (!PropertiesFit(self->properties, m.changed)) {
    DropLater(p, CloseCode::LimitExceeded, "too many player properties");
    return;
  }
  for (const auto& [key, value] : m.changed) self->properties[key] = value;
  // The message names no player: a phone can only ever write its own properties.
  Broadcast(room, net::EncodeFrame(net::PlayerPropertiesChanged{peer.actor, m.changed}), &p);
}

Room* RoomService::MasterRoom(Participant& p, Peer& peer, Operation op) {
  if (!peer.room) {
    Fail(p, op, FailCode::NotInRoom, "not in a room");
    return nullptr;
  }
  if (peer.room->master != peer.actor) {
    Fail(p, op, FailCode::NotMaster, "only the master client may do that");
    return nullptr;
  }
  return peer.room;
}

void RoomService::Handle(Participant& p, Peer& peer, const net::SetMaster& m) {
  Room* room = MasterRoom(p, peer, Operation::SetMaster);
  if (!room) return;
  if (!room->Find(m.actor)) {
    Fail(p, Operation::SetMaster, FailCode::NoSuchPlayer, "no such player");
    return;
  }
  if (room->master == m.actor) return;
  room->master = m.actor;
  Broadcast(*room, net::EncodeFrame(net::MasterChanged{m.actor}), nullptr);
  log(room->Label() + ": master handed to actor " + std::to_string(m.actor));
}

void RoomService::Handle(Participant& p, Peer& peer, const net::SetRoomOpen& m) {
  Room* room = MasterRoom(p, peer, Operation::SetRoomOpen);
  if (!room || room->isOpen == m.isOpen) return;
  room->isOpen = m.isOpen;
  directory.Update(room->id, room->isOpen, static_cast<int32_t>(room->members.size()));
  Broadcast(*room, net::EncodeFrame(net::RoomOpenChanged{m.isOpen}), nullptr);
  log(room->Label() + (m.isOpen ? " opened" : " closed to new players"));
}

void RoomService::Handle(Participant& p, Peer& peer, const net::CloseConnection& m) {
  Room* room = MasterRoom(p, peer, Operation::CloseConnection);
  if (!room) return;
  // The master cannot remove itself: its own number is answered like an unknown one.
  Member* target = m.actor == peer.actor ? nullptr : room->Find(m.actor);
  if (!target) {
    Fail(p, Operation::CloseConnection, FailCode::NoSuchPlayer, "no such player");
    return;
  }
  log(room->Label() + ": actor " + std::to_string(m.actor) + " closed by the master client");
  if (target->Away()) {
    // Done at once, as there is no participant to drop. The master itself remains, so the room
    // cannot become empty and be destroyed here.
    RemoveMember(*room, m.actor, "removed by the master client while away");  // no connection to close
    return;
  }
  // The member goes when FlushDrops runs, by way of Forget, so no seat is kept for it.
  DropLater(*target->participant, CloseCode::ClosedByMaster, "connection closed by the master client");
}

void RoomService::Handle(Participant& p, Peer& peer, const net::CallRequest& m) {
  if (!peer.room) return;  // a call racing a leave: nobody to deliver it to
  if (RefuseWatcher(p, peer, Operation::Call)) return;
  Room& room = *peer.room;
  if (m.method.size() > net::MAX_METHOD_NAME_BYTES) {
    DropLater(p, CloseCode::LimitExceeded, "method name too long");
    return;
  }
  // The actor comes from the peer, not the message, so a phone cannot call in another's name. The
  // one frame is measured, relayed and buffered.
  const auto frame = net::EncodeFrame(net::Call{peer.actor, m.viewId, m.method, m.args});
  // The count is tested with >= as this call would add one; bytes may reach the limit exactly: 900
  // buffered and a frame of 100 fit in 1000, a frame of 101 does not.
  if (m.buffered && (room.buffered.size() >= settings.maxBufferedCalls ||
                     room.bufferedBytes + frame->size() > settings.maxBufferedBytes)) {
    // Not relayed either: every phone of the room, and every later joiner, sees the same calls.
    DropLater(p, CloseCode::LimitExceeded,
              "room call buffer full (" + std::to_string(room.buffered.size()) + " calls, " +
                  std::to_string(room.bufferedBytes) + " bytes)");
    return;
  }
  Broadcast(room, frame, m.recipients == net::Recipients::All ? nullptr : &p);
  if (m.buffered) {
    room.buffered.push_back(frame);
    room.bufferedBytes += frame->size();
  }
}

void RoomService::Handle(Participant& p, Peer& peer, const net::LoadLevel& m) {
  Room* room = MasterRoom(p, peer, Operation::LoadLevel);
  if (!room) return;
  room->level = m.buildIndex;
  // Unlike a repeated SetMaster or SetRoomOpen, loading the same level again is broadcast again,
  // to everyone but the master who asked.
  Broadcast(*room, net::EncodeFrame(net::LevelChanged{m.buildIndex}), &p);
  log(room->Label() + ": master loads level " + std::to_string(m.buildIndex));
}

}  // namespace coil::server
