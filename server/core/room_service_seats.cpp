// Kept seats: a member whose connection is lost, rather than left, stays in the room, away, for
// `seatHold`; a phone that comes back with the seat's token takes it again and first gets every
// room frame it missed, in order.
#include "core/room_service.h"
#include "core/seat_token.h"

namespace coil::server {

using net::FailCode;
using net::Operation;

void RoomService::Record(Member& member, const net::Frame& frame) {
  ++member.sent;
  member.recent.push_back(frame);
  member.recentBytes += frame->size();
  while (member.recentBytes > Room::RECENT_BYTES && member.recent.size() > 1) {
    member.recentBytes -= member.recent.front()->size();
    member.recent.pop_front();
  }
}

void RoomService::KeepSeat(Room& room, Member& member) {
  member.participant = nullptr;
  member.awayUntil = clock() + settings.seatHold;
  keptSeats.emplace(member.awayUntil, KeptSeat{room.id, member.actor});
  log(room.Label() + ": actor " + std::to_string(member.actor) + " lost its connection, seat kept");
  Broadcast(room, net::EncodeFrame(net::PlayerAway{member.actor}), nullptr);
}

void RoomService::ExpireSeats(TimePoint now) {
  while (!keptSeats.empty() && keptSeats.begin()->first <= now) {
    const auto [due, seat] = *keptSeats.begin();
    keptSeats.erase(keptSeats.begin());
    auto room = roomsById.find(seat.roomId);
    if (room == roomsById.end()) continue;
    Member* member = room->second->Find(seat.actor);
    // Back since, or away again with a later deadline: not this entry's business.
    if (!member || !member->Away() || member->awayUntil != due) continue;
    RemoveMember(*room->second, seat.actor, "connection lost");
  }
}

void RoomService::Handle(Participant& p, Peer& peer, const net::Resume& m) {
  if (peer.room || peer.joining) {
    Fail(p, Operation::Resume, FailCode::AlreadyInRoom, "already in a room");
    return;
  }
  RoomPlace place;
  if (!directory.Locate(m.name, place)) {
    Fail(p, Operation::Resume, FailCode::RoomMissing, "no room with that name");
    return;
  }
  if (place.thread != thread) {
    Arrival arrival{std::move(peer), place.id, Operation::Resume, std::nullopt, m};
    peers.erase(&p);
    move(p, place.thread, std::move(arrival));
    return;
  }
  ResumeHere(p, peer, place.id, m);
}

void RoomService::ResumeHere(Participant& p, Peer& peer, uint64_t roomId, const net::Resume& m) {
  auto it = roomsById.find(roomId);
  Member* member = nullptr;
  if (it != roomsById.end()) {
    for (Member& candidate : it->second->members) {
      if (candidate.Away() && SameSecret(candidate.token, m.token)) member = &candidate;
    }
  }
  if (!member) {
    Fail(p, Operation::Resume, FailCode::NoSuchPlayer, "no seat kept for this phone");
    return;
  }
  const auto kept = static_cast<int32_t>(member->recent.size());
  if (m.received > member->sent || m.received < member->sent - kept) {
    Fail(p, Operation::Resume, FailCode::InvalidRequest, "the frames this phone missed are no longer kept");
    return;
  }
  Room& room = *it->second;
  member->participant = &p;
  // Resumed is not a room frame: the phone's count goes on from what it had.
  const int32_t missed = member->sent - m.received;
  if (!p.Deliver(net::EncodeFrame(net::Resumed{member->actor, missed}))) {
    DropLater(p, net::CloseCode::LimitExceeded, "too slow to read");
  }
  for (size_t i = static_cast<size_t>(kept - missed); i < member->recent.size(); ++i) {
    if (!p.Deliver(member->recent[i])) DropLater(p, net::CloseCode::LimitExceeded, "too slow to read");
  }
  peer.room = &room;
  peer.actor = member->actor;
  log(room.Label() + ": actor " + std::to_string(member->actor) + " is back in its seat");
  Broadcast(room, net::EncodeFrame(net::PlayerBack{member->actor}), &p);
}

}  // namespace coil::server
