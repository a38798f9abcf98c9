#include "core/room_service.h"

#include <algorithm>

namespace coil::server {

using namespace std::chrono;
using net::CloseCode;
using net::FailCode;
using net::Operation;

namespace {

// Compares without an early exit, so response timing says nothing about how much of a key matched.
bool SameKey(std::string_view a, std::string_view b) {
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
  return diff == 0;
}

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

RoomService::RoomService(ServerSettings settings, Log log, Clock clock)
    : settings(std::move(settings)), log(std::move(log)), clock(std::move(clock)) {}

void RoomService::Connected(Participant& participant) {
  if (peers.size() >= settings.maxConnections) {
    participant.Close(CloseCode::ServerFull, "server full");
    return;
  }
  Peer& peer = peers[&participant];
  peer.tokens = std::max(settings.maxCallsPerSecond, 1.0);
  peer.refilledAt = clock();
}

void RoomService::Disconnected(Participant& participant) {
  auto it = peers.find(&participant);
  if (it == peers.end()) return;
  if (it->second.room) RemoveMember(*it->second.room, it->second.actor, "disconnected");
  peers.erase(it);
}

void RoomService::Shutdown() {
  for (auto& [id, room] : roomsById) log(room->Label() + " closed: server shutdown");
  for (auto& [participant, peer] : peers) participant->Close(CloseCode::ServerShutdown, "server shutting down");
  peers.clear();
  roomsById.clear();
  roomsByName.clear();
}

bool RoomService::TakeToken(Peer& peer) {
  const auto now = clock();
  const double capacity = std::max(settings.maxCallsPerSecond, 1.0);
  const double elapsed = duration<double>(now - peer.refilledAt).count();
  peer.tokens = std::min(capacity, peer.tokens + elapsed * settings.maxCallsPerSecond);
  peer.refilledAt = now;
  if (peer.tokens < 1.0) return false;
  peer.tokens -= 1.0;
  return true;
}

void RoomService::Reject(Participant& p, CloseCode code, std::string_view reason) {
  Disconnected(p);
  p.Close(code, reason);
}

void RoomService::Send(Participant& p, const net::ServerMessage& message, milliseconds delay) {
  p.Deliver(net::EncodeFrame(message), delay);
}

void RoomService::Fail(Participant& p, Operation op, FailCode code, std::string_view message, milliseconds delay) {
  Send(p, net::OperationFailed{op, code, std::string(message)}, delay);
}

void RoomService::Broadcast(Room& room, const net::Frame& frame, const Participant* except) {
  for (Member& m : room.members) {
    if (m.participant != except) m.participant->Deliver(frame, {});
  }
}

// ---- handshake and upkeep ----

template <>
void RoomService::Handle(Participant& p, Peer& peer, const net::Hello& m) {
  if (peer.greeted) {
    Reject(p, CloseCode::BadFrame, "hello sent twice");
  } else if (m.version != net::PROTOCOL_VERSION) {
    Reject(p, CloseCode::UnsupportedVersion,
           "protocol version " + std::to_string(m.version) + " not supported, server speaks " +
               std::to_string(net::PROTOCOL_VERSION));
  } else if (!settings.appKey.empty() && !SameKey(m.appKey, settings.appKey)) {
    Reject(p, CloseCode::BadAppKey, "invalid app key");
  } else {
    peer.greeted = true;
    Send(p, net::Welcome{net::PROTOCOL_VERSION});
  }
}

template <>
void RoomService::Handle(Participant& p, Peer&, const net::Ping&) {
  Send(p, net::Pong{});
}

// ---- matchmaking ----

bool RoomService::CanJoin(Participant& p, Peer& peer, Operation op) {
  if (!peer.room) return true;
  Fail(p, op, FailCode::AlreadyInRoom, "already in a room");
  return false;
}

template <>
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

template <>
void RoomService::Handle(Participant& p, Peer& peer, const net::CreateRoom& m) {
  if (!CanJoin(p, peer, Operation::CreateRoom)) return;
  if (m.name.size() > net::MAX_ROOM_NAME_BYTES || m.maxPlayers > settings.maxPlayersPerRoom ||
      m.properties.size() > settings.maxProperties || m.lobbyProperties.size() > settings.maxProperties) {
    Fail(p, Operation::CreateRoom, FailCode::InvalidRequest, "invalid room options");
    return;
  }
  if (roomsById.size() >= settings.maxRooms) {
    Fail(p, Operation::CreateRoom, FailCode::TooManyRooms, "too many rooms");
    return;
  }
  const uint64_t id = nextRoomId++;
  std::string name = m.name.empty() ? "room-" + std::to_string(id) : m.name;
  if (roomsByName.contains(name)) {
    Fail(p, Operation::CreateRoom, FailCode::RoomNameTaken, "a room with that name exists");
    return;
  }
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

template <>
void RoomService::Handle(Participant& p, Peer& peer, const net::JoinByName& m) {
  if (!CanJoin(p, peer, Operation::JoinByName)) return;
  const auto now = clock();
  if (now < peer.joinBlockedUntil) {
    // Asked again before the last failure's delay ran out: no lookup at all, so guessing faster gains nothing.
    Fail(p, Operation::JoinByName, FailCode::TryLater, "too many failed joins, try later",
         duration_cast<milliseconds>(peer.joinBlockedUntil - now));
    return;
  }
  auto it = roomsByName.find(m.name);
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
      peer.joinFailures = 0;
      Enter(p, peer, room);
      return;
    }
  }
  // Private codes are four digits: each failure from this connection doubles the wait for the answer.
  const int shift = std::min(peer.joinFailures, 20);
  ++peer.joinFailures;
  const milliseconds delay = std::min(settings.joinFailDelay * (int64_t{1} << shift), settings.joinFailDelayMax);
  peer.joinBlockedUntil = now + delay;
  Fail(p, Operation::JoinByName, code, why, delay);
}

void RoomService::Enter(Participant& p, Peer& peer, Room& room) {
  Member member{&p, room.nextActor++, {}};
  peer.room = &room;
  peer.actor = member.actor;
  const auto entered = net::EncodeFrame(net::PlayerEntered{{member.actor, {}}});
  Broadcast(room, entered, nullptr);
  room.members.push_back(member);
  if (room.master == 0) room.master = member.actor;

  net::Joined joined{room.name, member.actor, room.master, room.isOpen, room.isVisible, room.maxPlayers,
                     room.properties, room.lobbyProperties, {}, room.level};
  for (const Member& m : room.members) joined.players.push_back({m.actor, m.properties});
  Send(p, joined);
  for (const net::Frame& call : room.buffered) p.Deliver(call, {});
  log(room.Label() + ": actor " + std::to_string(member.actor) + " joined (" + std::to_string(room.members.size()) +
      "/" + std::to_string(room.maxPlayers) + ")");
}

void RoomService::RemoveMember(Room& room, int32_t actor, std::string_view why) {
  auto it = std::find_if(room.members.begin(), room.members.end(), [&](const Member& m) { return m.actor == actor; });
  if (it == room.members.end()) return;
  if (auto peer = peers.find(it->participant); peer != peers.end()) {
    peer->second.room = nullptr;
    peer->second.actor = 0;
  }
  room.members.erase(it);
  log(room.Label() + ": actor " + std::to_string(actor) + " left (" + std::string(why) + ")");
  if (room.members.empty()) {
    log(room.Label() + " removed: empty");
    const std::string name = room.name;
    roomsById.erase(room.id);
    roomsByName.erase(name);  // destroys the room
    return;
  }
  Broadcast(room, net::EncodeFrame(net::PlayerLeft{actor}), nullptr);
  if (room.master == actor) {
    room.master = room.members.front().actor;  // the lowest remaining actor
    Broadcast(room, net::EncodeFrame(net::MasterChanged{room.master}), nullptr);
    log(room.Label() + ": master is now actor " + std::to_string(room.master));
  }
}

template <>
void RoomService::Handle(Participant& p, Peer& peer, const net::Leave&) {
  if (!peer.room) {
    Fail(p, Operation::Leave, FailCode::NotInRoom, "not in a room");
    return;
  }
  RemoveMember(*peer.room, peer.actor, "left");
  Send(p, net::LeftRoom{});
}

// ---- inside a room ----

bool RoomService::PropertiesFit(const net::Properties& current, const net::Properties& changed) const {
  size_t keys = current.size();
  for (const auto& [key, value] : changed) {
    if (!current.contains(key)) ++keys;
  }
  return keys <= settings.maxProperties;
}

template <>
void RoomService::Handle(Participant& p, Peer& peer, const net::SetPlayerProperties& m) {
  if (!peer.room) return;  // a phone may set them before its join completes; it sends them again on entry
  Room& room = *peer.room;
  Member* self = room.Find(peer.actor);
  if (!PropertiesFit(self->properties, m.changed)) {
    Reject(p, CloseCode::LimitExceeded, "too many player properties");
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

template <>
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

template <>
void RoomService::Handle(Participant& p, Peer& peer, const net::SetRoomOpen& m) {
  Room* room = MasterRoom(p, peer, Operation::SetRoomOpen);
  if (!room || room->isOpen == m.isOpen) return;
  room->isOpen = m.isOpen;
  Broadcast(*room, net::EncodeFrame(net::RoomOpenChanged{m.isOpen}), nullptr);
  log(room->Label() + (m.isOpen ? " opened" : " closed to new players"));
}

template <>
void RoomService::Handle(Participant& p, Peer& peer, const net::CloseConnection& m) {
  Room* room = MasterRoom(p, peer, Operation::CloseConnection);
  if (!room) return;
  Member* target = m.actor == peer.actor ? nullptr : room->Find(m.actor);
  if (!target) {
    Fail(p, Operation::CloseConnection, FailCode::NoSuchPlayer, "no such player");
    return;
  }
  Participant* victim = target->participant;
  log(room->Label() + ": actor " + std::to_string(m.actor) + " closed by the master client");
  Disconnected(*victim);  // the room may not survive this; `room` is not used after it
  victim->Close(CloseCode::ClosedByMaster, "connection closed by the master client");
}

template <>
void RoomService::Handle(Participant& p, Peer& peer, const net::CallRequest& m) {
  if (!peer.room) return;  // a call racing a leave: nobody to deliver it to
  Room& room = *peer.room;
  if (m.method.size() > net::MAX_METHOD_NAME_BYTES) {
    Reject(p, CloseCode::LimitExceeded, "method name too long");
    return;
  }
  if (m.buffered && room.buffered.size() >= settings.maxBufferedCalls) {
    Reject(p, CloseCode::LimitExceeded, "room call buffer full");
    return;
  }
  const auto frame = net::EncodeFrame(net::Call{peer.actor, m.viewId, m.method, m.args});
  Broadcast(room, frame, m.recipients == net::Recipients::All ? nullptr : &p);
  if (m.buffered) room.buffered.push_back(frame);
}

template <>
void RoomService::Handle(Participant& p, Peer& peer, const net::LoadLevel& m) {
  Room* room = MasterRoom(p, peer, Operation::LoadLevel);
  if (!room) return;
  room->level = m.buildIndex;
  Broadcast(*room, net::EncodeFrame(net::LevelChanged{m.buildIndex}), &p);
  log(room->Label() + ": master loads level " + std::to_string(m.buildIndex));
}

// After every Handle specialisation, so that visiting instantiates them and not the primary template.
void RoomService::Received(Participant& participant, const net::ClientMessage& message) {
  auto it = peers.find(&participant);
  if (it == peers.end()) return;  // already closed; late frames from the same read are dropped
  Peer& peer = it->second;
  if (!TakeToken(peer)) {
    Reject(participant, CloseCode::Flood, "too many messages per second");
    return;
  }
  if (!peer.greeted && !std::holds_alternative<net::Hello>(message)) {
    Reject(participant, CloseCode::HelloExpected, "hello expected first");
    return;
  }
  std::visit([&](const auto& m) { Handle(participant, peer, m); }, message);
}

}  // namespace coil::server
