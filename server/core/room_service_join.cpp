// Matchmaking: random joins, room creation, joins by name and entering a room.

#include <algorithm>

#include "core/room_service.h"

namespace coil::server {

using net::FailCode;
using net::Operation;

namespace {

bool MatchesLobby(const Room& room, const net::Properties& expected) {
  for (const auto& [key, value] : expected) {
    if (std::find(room.lobbyProperties.begin(), room.lobbyProperties.end(), key) == room.lobbyProperties.end()) {
      return false;
    }
    auto it = room.properties.find(key);
    if (it == room.properties.end() || it->second != value) return false;
  }
  return true;
}

}  // namespace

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
  for (auto& [id, room] : roomsById) {
    if (room->isOpen && room->isVisible && !room->IsFull() && (m.maxPlayers <= 0 || room->maxPlayers == m.maxPlayers) &&
        MatchesLobby(*room, m.expected)) {
      Enter(p, peer, *room);
      return;
    }
  }
  Fail(p, Operation::JoinRandom, FailCode::NoMatchFound, "no match found");
}

void RoomService::Handle(Participant& p, Peer& peer, const net::CreateRoom& m) {
  if (!CanJoin(p, peer, Operation::CreateRoom)) return;
  if (m.name.size() > net::MAX_ROOM_NAME_BYTES || m.maxPlayers > settings.maxPlayersPerRoom ||
      m.properties.size() > settings.maxProperties || m.lobbyProperties.size() > settings.maxProperties) {
    Fail(p, Operation::CreateRoom, FailCode::InvalidRequest, "invalid room options");
    return;
  }
  if (!m.name.empty() && m.name.front() == net::SERVER_ROOM_NAME_PREFIX) {
    Fail(p, Operation::CreateRoom, FailCode::InvalidRequest,
         std::string("room names starting with ") + net::SERVER_ROOM_NAME_PREFIX + " are the server's");
    return;
  }
  if (roomsById.size() >= settings.maxRooms) {
    Fail(p, Operation::CreateRoom, FailCode::TooManyRooms, "too many rooms");
    return;
  }
  if (roomsByName.contains(m.name)) {
    Fail(p, Operation::CreateRoom, FailCode::RoomNameTaken, "a room with that name exists");
    return;
  }
  const uint64_t id = nextRoomId++;
  // Room ids are never reused, and no phone can take a name of this form.
  std::string name = m.name.empty() ? net::SERVER_ROOM_NAME_PREFIX + std::to_string(id) : m.name;
  auto room = std::make_unique<Room>();
  room->id = id;
  room->name = name;
  room->isOpen = m.isOpen;
  room->isVisible = m.isVisible;
  room->maxPlayers = m.maxPlayers > 0 ? m.maxPlayers : settings.maxPlayersPerRoom;
  room->properties = m.properties;
  room->lobbyProperties = m.lobbyProperties;
  Room& created = *room;
  roomsById[id] = room.get();
  roomsByName.emplace(std::move(name), std::move(room));
  log(created.Label() + " created, max " + std::to_string(created.maxPlayers) + " players");
  Enter(p, peer, created);
}

void RoomService::Handle(Participant& p, Peer& peer, const net::JoinByName& m) {
  if (!CanJoin(p, peer, Operation::JoinByName)) return;
  // Looked up only when the answer is due, so a hit and a miss take the same time.
  const TimePoint due = joinGuard.Schedule(peer.joinPace, peer.address, clock());
  peer.joining = true;
  pendingJoins.emplace(due, PendingJoin{&p, peer.serial, m.name});
}

void RoomService::AnswerJoin(const PendingJoin& join) {
  Peer* peer = Find(*join.participant, join.serial);
  if (!peer || peer->dropping) return;
  Participant& p = *join.participant;
  peer->joining = false;
  auto it = roomsByName.find(join.name);
  FailCode code = FailCode::RoomMissing;
  std::string_view why = "no room with that name";
  if (it != roomsByName.end()) {
    Room& room = *it->second;
    if (!room.isOpen) {
      code = FailCode::RoomClosed;
      why = "room closed";
    } else if (room.IsFull()) {
      code = FailCode::RoomFull;
      why = "room full";
    } else {
      Enter(p, *peer, room);
      return;
    }
  }
  joinGuard.Missed(peer->joinPace, peer->address, clock());
  Fail(p, Operation::JoinByName, code, why);
}

void RoomService::Enter(Participant& p, Peer& peer, Room& room) {
  Member member{&p, room.nextActor++, {}};
  peer.room = &room;
  peer.actor = member.actor;
  Broadcast(room, net::EncodeFrame(net::PlayerEntered{{member.actor, {}}}), nullptr);
  room.members.push_back(member);
  if (room.master == 0) room.master = member.actor;

  net::Joined joined{room.name, member.actor, room.master, room.isOpen, room.isVisible, room.maxPlayers,
                     room.properties, room.lobbyProperties, {}, room.level};
  for (const Member& m : room.members) joined.players.push_back({m.actor, m.properties});
  Send(p, joined);
  for (const net::Frame& call : room.buffered) Send(p, call);
  log(room.Label() + ": actor " + std::to_string(member.actor) + " joined (" + std::to_string(room.members.size()) +
      "/" + std::to_string(room.maxPlayers) + ")");
}

void RoomService::Handle(Participant& p, Peer& peer, const net::Leave&) {
  if (!peer.room) {
    Fail(p, Operation::Leave, FailCode::NotInRoom, "not in a room");
    return;
  }
  RemoveMember(*peer.room, peer.actor, "left");
  Send(p, net::LeftRoom{});
}

}  // namespace coil::server
