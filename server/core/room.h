#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/participant.h"
#include "draws/room_seed.h"
#include "protocol/messages.h"

namespace coil::server {

struct Member {
  Participant* participant = nullptr;  // null while its connection is lost and the seat is kept
  int32_t actor = 0;
  net::Properties properties;
  // The kept seat: the token that proves it (a secret, never logged), the room frames sent to
  // this member so far and the latest of them, kept so that a phone coming back gets those it
  // missed (in flight when its connection broke, or sent while it was away).
  std::string token;
  int32_t sent = 0;
  std::deque<net::Frame> recent;
  size_t recentBytes = 0;
  std::chrono::steady_clock::time_point awayUntil{};
  bool Away() const { return participant == nullptr; }
};

// One room: its options, its members in join order (ascending actor numbers) and the buffered
// calls that later joiners receive first.
struct Room {
  uint64_t id = 0;
  std::string name;
  bool isOpen = true;
  bool isVisible = true;
  int32_t maxPlayers = 0;
  net::Properties properties;
  std::vector<std::string> lobbyProperties;
  std::vector<Member> members;
  // Phones following the match without a seat: not members, so no actor, not counted, never master.
  std::vector<Participant*> watchers;
  int32_t nextActor = 1;  // actor numbers are never reused within a room
  int32_t master = 0;
  int32_t level = -1;
  std::vector<net::Frame> buffered;
  size_t bufferedBytes = 0;
  // The room's randomness: drawn by the rule of draws/room_seed.h, committed to at creation,
  // revealed once no more draws will be made.
  draws::Seed seed{};
  std::string commitment;
  int32_t drawCount = 0;
  bool seedRevealed = false;

  // The room frames a member keeps for its comeback.
  static constexpr size_t RECENT_BYTES = 256 * 1024;

  Member* Find(int32_t actor) {
    for (Member& m : members) {
      if (m.actor == actor) return &m;
    }
    return nullptr;
  }

  // Logs name private rooms by number only: their names are the codes that let players in.
  std::string Label() const {
    return "room #" + std::to_string(id) + (isVisible ? " \"" + name + "\"" : " (private)");
  }
};

}  // namespace coil::server
