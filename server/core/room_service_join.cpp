// Matchmaking: random joins, room creation, joins by name and entering a room.

#include <algorithm>
#include <utility>

#include "core/room_service.h"
#include "core/seat_token.h"

namespace coil::server {

using net::FailCode;
using net::Operation;

// Gate shared by the join handlers. It sends the failure itself, so a caller only has to return on
// false. A pending join by name blocks just as a room does: without that, a phone could enter a
// second room before AnswerJoin seats it in the first. A watcher has its room set too and is
// refused as already in one.
bool RoomService::CanJoin(Participant& p, Peer& peer, Operation op) {
  if (peer.joining) {
    Fail(p, op, FailCode::TryLater, "a join is still waiting for its answer, try later");
    return false;
  }
  if (!peer.room) return true;
  Fail(p, op, FailCode::AlreadyInRoom, "already in a room");
  return false;
}

void RoomService::Handle(Participant& p, Peer& peer, const net::JoinRandom& m) {
  if (!CanJoin(p, peer, Operation::JoinRandom)) return;
  // The directory holds the seat before the room is touched, so it stays reserved while the phone
  // crosses to the room's thread. EnterHeld uses it up, passes it on or gives it back.
  if (auto place = directory.HoldRandomSeat(m.maxPlayers, m.expected)) {
    EnterHeld(p, peer, *place, Operation::JoinRandom);
    return;
  }
  Fail(p, Operation::JoinRandom, FailCode::NoMatchFound, "no match found");
}

void RoomService::Handle(Participant& p, Peer& peer, const net::CreateRoom& m) {
  if (!CanJoin(p, peer, Operation::CreateRoom)) return;
  // A maxPlayers of 0 passes this check and becomes the server's limit in CreateHere.
  if (m.name.size() > net::MAX_ROOM_NAME_BYTES || m.maxPlayers > settings.maxPlayersPerRoom ||
      m.properties.size() > settings.maxProperties || m.lobbyProperties.size() > settings.maxProperties) {
    Fail(p, Operation::CreateRoom, FailCode::InvalidRequest, "invalid room options");
    return;
  }
  // An empty name is allowed, and it must be ruled out first because front() on an empty string is
  // undefined.
  if (!m.name.empty() && m.name.front() == net::SERVER_ROOM_NAME_PREFIX) {
    Fail(p, Operation::CreateRoom, FailCode::InvalidRequest,
         std::string("room names starting with ") + net::SERVER_ROOM_NAME_PREFIX + " are the server's");
    return;
  }
  // New rooms go to the thread with fewest, so that rooms spread whichever thread their creators came in on.
  if (const int target = directory.PickThread(thread); target != thread) {
    // The room id is 0 because the room does not exist yet; the request is copied in so the other
    // thread can run CreateHere. Erasing the entry leaves `peer` dangling, so nothing below may
    // use it.
    Arrival arrival{std::move(peer), 0, Operation::CreateRoom, m};
    peers.erase(&p);
    move(p, target, std::move(arrival));
    return;
  }
  CreateHere(p, peer, m);
}

void RoomService::CreateHere(Participant& p, Peer& peer, const net::CreateRoom& m) {
  auto room = std::make_unique<Room>();
  room->name = m.name;
  room->isOpen = m.isOpen;
  room->isVisible = m.isVisible;
  room->maxPlayers = m.maxPlayers > 0 ? m.maxPlayers : settings.maxPlayersPerRoom;
  room->properties = m.properties;
  room->lobbyProperties = m.lobbyProperties;
  RoomDirectory::Listing listing{room->isOpen, room->isVisible, room->maxPlayers, 0, {}};
  // Only listed keys that have a value are published: with lobby keys "map" and "mode" but only
  // "map" among the properties, the listing carries "map" alone.
  for (const std::string& key : room->lobbyProperties) {
    if (auto it = room->properties.find(key); it != room->properties.end()) listing.lobby.emplace(key, it->second);
  }
  // The room enters roomsById only once its claim is made, so a refusal just lets the unique_ptr
  // destroy it and leaves nothing to undo.
  switch (directory.Register(room->name, thread, listing, room->id)) {
    case RoomDirectory::Claim::TooManyRooms:
      Fail(p, Operation::CreateRoom, FailCode::TooManyRooms, "too many rooms");
      return;
    case RoomDirectory::Claim::NameTaken:
      Fail(p, Operation::CreateRoom, FailCode::RoomNameTaken, "a room with that name exists");
      return;
    case RoomDirectory::Claim::Unavailable:
      Fail(p, Operation::CreateRoom, FailCode::TryLater, directory.UnavailableReason());
      return;
    case RoomDirectory::Claim::Made: break;
  }
  // Taken before the pointer moves into the map. The Room itself stays put on the heap, so this
  // reference and each peer.room outlive a rehash.
  Room& created = *room;
  // Seed and commitment must be set before Enter, which sends the commitment to the joiner. With a
  // fixed seed in the settings, the room id is mixed in as well.
  created.seed = settings.roomSeed != 0 ? draws::SeedFromFixed(settings.roomSeed, created.id) : draws::SeedFromSystem();
  created.commitment = draws::Commitment(created.seed);
  roomsById.emplace(created.id, std::move(room));
  log(created.Label() + " created, max " + std::to_string(created.maxPlayers) + " players");
  Enter(p, peer, created);
}

void RoomService::Handle(Participant& p, Peer& peer, const net::JoinByName& m) {
  if (!CanJoin(p, peer, Operation::JoinByName)) return;
  // Looked up only when the answer is due, so a hit and a miss take the same time.
  const TimePoint due = directory.ScheduleJoin(peer.joinPace, peer.address, clock());
  peer.joining = true;
  // The serial is stored because the phone may be gone when the join falls due; AnswerJoin then
  // finds no peer and drops the request.
  pendingJoins.emplace(due, PendingJoin{&p, peer.serial, m.name});
}

void RoomService::AnswerJoin(const PendingJoin& join) {
  Peer* peer = Find(*join.participant, join.serial);
  if (!peer || peer->dropping) return;
  Participant& p = *join.participant;
  // Cleared before the lookup, so a failed join leaves the phone free to try again. It also cannot
  // wait until afterwards, since EnterHeld may move the peer to another thread and erase it here.
  peer->joining = false;
  if (join.watch) {
    AnswerWatch(p, *peer, join.name);
    return;
  }
  RoomPlace place;
  switch (directory.HoldSeat(join.name, place)) {
    case RoomDirectory::Lookup::Held:
      EnterHeld(p, *peer, place, Operation::JoinByName);
      return;
    case RoomDirectory::Lookup::Missing:
      // Missing, closed and full rooms all count as misses towards the pace of later joins; an
      // unavailable directory does not, as the phone did not cause it.
      directory.MissedJoin(peer->joinPace, peer->address, clock());
      Fail(p, Operation::JoinByName, FailCode::RoomMissing, "no room with that name");
      return;
    case RoomDirectory::Lookup::Closed:
      directory.MissedJoin(peer->joinPace, peer->address, clock());
      Fail(p, Operation::JoinByName, FailCode::RoomClosed, "room closed");
      return;
    case RoomDirectory::Lookup::Full:
      directory.MissedJoin(peer->joinPace, peer->address, clock());
      Fail(p, Operation::JoinByName, FailCode::RoomFull, "room full");
      return;
    case RoomDirectory::Lookup::Unavailable:
      Fail(p, Operation::JoinByName, FailCode::TryLater, directory.UnavailableReason());
      return;
  }
}

// Second half of the Redirect sent by EnterHeld: the phone shows its ticket on the node holding
// the room and names its first operation, under which any failure is reported.
void RoomService::Handle(Participant& p, Peer& peer, const net::ClaimSeat& m) {
  if (!CanJoin(p, peer, m.op)) return;
  RoomPlace place;
  if (!directory.ClaimSeat(m.ticket, place)) {
    // Expired, already taken, or the room is gone: the join fails as it would have on the first node.
    Fail(p, m.op, m.op == Operation::JoinRandom ? FailCode::NoMatchFound : FailCode::RoomMissing, "the room is gone");
    return;
  }
  EnterHeld(p, peer, place, m.op);
}

void RoomService::EnterHeld(Participant& p, Peer& peer, RoomPlace place, Operation op) {
  if (!place.node.empty()) {
    // Another node holds the room: the phone goes there itself, ticket in hand.
    Send(p, net::Redirect{op, place.node, place.seat});
    log("a joiner sent on to node " + place.node);
    return;
  }
  if (!place.seat.empty()) peer.seat = place.seat;  // a phone arriving from another thread has it already
  if (place.thread != thread) {
    // The room lives on another thread: the phone goes there, seat in hand. `peer` is gone after this.
    Arrival arrival{std::move(peer), place.id, op};
    peers.erase(&p);
    move(p, place.thread, std::move(arrival));
    return;
  }
  auto it = roomsById.find(place.id);
  if (it == roomsById.end()) {
    // The room can close while the phone is on its way. exchange empties peer.seat, so the
    // released ticket is not carried into a later join.
    directory.ReleaseSeat(place.id, std::exchange(peer.seat, {}));
    Fail(p, op, op == Operation::JoinRandom ? FailCode::NoMatchFound : FailCode::RoomMissing, "the room is gone");
    return;
  }
  Enter(p, peer, *it->second);
}

void RoomService::Arrived(Participant& participant, Arrival arrival) {
  Peer& peer = peers[&participant] = std::move(arrival.peer);
  // Serials are counted per service, so the one from the old thread could match another phone's
  // here.
  peer.serial = nextSerial++;
  if (arrival.resume) {
    ResumeHere(participant, peer, arrival.roomId, *arrival.resume);
  } else if (arrival.op == Operation::Watch) {
    WatchHere(participant, peer, arrival.roomId);
  } else if (arrival.create) {
    CreateHere(participant, peer, *arrival.create);
  } else {
    // With no node, no seat and this thread's number, the place passes the redirect and move
    // checks, and the ticket already in peer.seat is kept.
    EnterHeld(participant, peer, {arrival.roomId, thread}, arrival.op);
  }
  FlushDrops();
}

void RoomService::Enter(Participant& p, Peer& peer, Room& room) {
  Member member{&p, room.nextActor++, {}};
  peer.room = &room;
  peer.actor = member.actor;
  // Sent before the newcomer is added, so only the others get it; the newcomer finds itself in the
  // player list of Joined.
  Broadcast(room, net::EncodeFrame(net::PlayerEntered{{member.actor, {}}}), nullptr);
  room.members.push_back(member);
  if (room.master == 0) room.master = member.actor;
  // The creator held no seat; every other joiner did.
  directory.Update(room.id, room.isOpen, static_cast<int32_t>(room.members.size()), room.members.size() > 1,
                   std::exchange(peer.seat, {}));

  net::Joined joined{room.name, member.actor, room.master, room.isOpen, room.isVisible, room.maxPlayers,
                     room.properties, room.lobbyProperties, {}, room.level};
  for (const Member& m : room.members) joined.players.push_back({m.actor, m.properties});
  Send(p, joined);
  // Set on the stored element, because `member` is only the copy made before push_back.
  room.members.back().token = NewSeatToken();
  Send(p, net::SeatToken{room.members.back().token});
  Send(p, net::RoomCommitment{room.commitment});
  for (const net::Frame& call : room.buffered) Send(p, call);
  log(room.Label() + ": actor " + std::to_string(member.actor) + " joined (" + std::to_string(room.members.size()) +
      "/" + std::to_string(room.maxPlayers) + ")");
}

void RoomService::Handle(Participant& p, Peer& peer, const net::Leave&) {
  if (!peer.room) {
    Fail(p, Operation::Leave, FailCode::NotInRoom, "not in a room");
    return;
  }
  // A watcher has actor 0 and no place among the members, so it must not reach the member removal
  // below.
  if (peer.watching) {
    RemoveWatcher(*peer.room, p);
    Send(p, net::LeftRoom{});
    return;
  }
  // The last one out closes the room: no draw can follow, so its seed may be shown.
  if (peer.room->members.size() == 1) RevealSeed(*peer.room);
  RemoveMember(*peer.room, peer.actor, "left");
  Send(p, net::LeftRoom{});
}

}  // namespace coil::server
