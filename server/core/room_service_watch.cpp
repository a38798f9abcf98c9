// Watchers: phones that follow a room's match without a seat. A watcher enters by the room's
// name whatever the room's state, gets the buffered calls and draws from the start and then
// everything live, and may send nothing the room would relay: it is not a member, so it has no
// actor, is not counted, never becomes master and is not trusted with a call.
#include <algorithm>
#include <utility>

#include "core/room_service.h"

namespace coil::server {

using net::FailCode;
using net::Operation;

void RoomService::Handle(Participant& p, Peer& peer, const net::Watch& m) {
  if (!CanJoin(p, peer, Operation::Watch)) return;
  // Paced like a join by name: a private room's name is its four-digit code.
  const TimePoint due = directory.ScheduleJoin(peer.joinPace, peer.address, clock());
  peer.joining = true;
  pendingJoins.emplace(due, PendingJoin{&p, peer.serial, m.name, true});
}

void RoomService::AnswerWatch(Participant& p, Peer& peer, const std::string& name) {
  RoomPlace place;
  if (!directory.Locate(name, place)) {
    directory.MissedJoin(peer.joinPace, peer.address, clock());
    Fail(p, Operation::Watch, FailCode::RoomMissing, "no room with that name");
    return;
  }
  if (place.thread != thread) {
    Arrival arrival{std::move(peer), place.id, Operation::Watch};
    peers.erase(&p);
    move(p, place.thread, std::move(arrival));
    return;
  }
  WatchHere(p, peer, place.id);
}

void RoomService::WatchHere(Participant& p, Peer& peer, uint64_t roomId) {
  auto it = roomsById.find(roomId);
  if (it == roomsById.end()) {
    Fail(p, Operation::Watch, FailCode::RoomMissing, "the room is gone");
    return;
  }
  Room& room = *it->second;
  room.watchers.push_back(&p);
  peer.room = &room;
  peer.actor = 0;
  peer.watching = true;
  net::Joined joined{room.name, 0, room.master, room.isOpen, room.isVisible, room.maxPlayers,
                     room.properties, room.lobbyProperties, {}, room.level};
  for (const Member& m : room.members) joined.players.push_back({m.actor, m.properties});
  Send(p, joined);
  Send(p, net::RoomCommitment{room.commitment});
  for (const net::Frame& call : room.buffered) Send(p, call);
  log(room.Label() + ": a watcher came (" + std::to_string(room.watchers.size()) + " watching)");
}

void RoomService::RemoveWatcher(Room& room, Participant& p) {
  std::erase(room.watchers, &p);
  if (auto peer = peers.find(&p); peer != peers.end()) {
    peer->second.room = nullptr;
    peer->second.watching = false;
  }
  log(room.Label() + ": a watcher left (" + std::to_string(room.watchers.size()) + " watching)");
}

void RoomService::ReleaseWatchers(Room& room) {
  for (Participant* watcher : std::exchange(room.watchers, {})) {
    if (auto peer = peers.find(watcher); peer != peers.end()) {
      peer->second.room = nullptr;
      peer->second.watching = false;
    }
    Send(*watcher, net::LeftRoom{});
  }
}

bool RoomService::RefuseWatcher(Participant& p, const Peer& peer, Operation op) {
  if (!peer.watching) return false;
  Fail(p, op, FailCode::Watching, "a watcher sends no match calls");
  return true;
}

}  // namespace coil::server
