// Server-drawn randomness: no phone chooses a value, every member sees each one at the same
// place in the room's order, and the seed behind them is shown once the room draws no more.
#include "core/room_service.h"

namespace coil::server {

using net::CloseCode;
using net::FailCode;
using net::Operation;

void RoomService::Handle(Participant& p, Peer& peer, const net::DrawRequest& m) {
  if (!peer.room) return;  // racing a leave, as a call does
  if (RefuseWatcher(p, peer, Operation::Draw)) return;
  Room& room = *peer.room;
  if (m.method.size() > net::MAX_METHOD_NAME_BYTES) {
    DropLater(p, CloseCode::LimitExceeded, "method name too long");
    return;
  }
  if (room.seedRevealed) {
    Fail(p, Operation::Draw, FailCode::InvalidRequest, "this room's draws are over");
    return;
  }
  std::vector<draws::Range> ranges;
  for (size_t i = 0; i + 1 < m.ranges.size(); i += 2) ranges.push_back({m.ranges[i], m.ranges[i + 1]});
  std::vector<int32_t> values = draws::Values(room.seed, static_cast<uint64_t>(room.drawCount), ranges);
  if (settings.acceptProposedDraws && m.proposed.size() == ranges.size()) {
    bool fits = true;
    for (size_t k = 0; k < ranges.size(); ++k) fits = fits && m.proposed[k] >= ranges[k].min && m.proposed[k] < ranges[k].max;
    if (fits) values = m.proposed;
  }
  net::Drawn drawn{peer.actor, m.viewId, m.method, m.args, room.drawCount, m.ranges, std::move(values)};
  const auto frame = net::EncodeFrame(drawn);
  // Kept like a buffered call: a joiner replays the match with the values everyone saw.
  if (room.buffered.size() >= settings.maxBufferedCalls || room.bufferedBytes + frame->size() > settings.maxBufferedBytes) {
    DropLater(p, CloseCode::LimitExceeded,
              "room call buffer full (" + std::to_string(room.buffered.size()) + " calls, " +
                  std::to_string(room.bufferedBytes) + " bytes)");
    return;
  }
  ++room.drawCount;
  Broadcast(room, frame, nullptr);
  room.buffered.push_back(frame);
  room.bufferedBytes += frame->size();
}

void RoomService::Handle(Participant& p, Peer& peer, const net::EndDraws&) {
  Room* room = MasterRoom(p, peer, Operation::EndDraws);
  if (room) RevealSeed(*room);
}

void RoomService::RevealSeed(Room& room) {
  if (room.seedRevealed) return;
  room.seedRevealed = true;
  const auto frame = net::EncodeFrame(net::SeedRevealed{draws::Hex(room.seed)});
  Broadcast(room, frame, nullptr);
  // Watchers and late joiners get it in their replay; it is small and sent once per room.
  room.buffered.push_back(frame);
  room.bufferedBytes += frame->size();
  log(room.Label() + ": draws over after " + std::to_string(room.drawCount) + ", seed revealed");
}

}  // namespace coil::server
