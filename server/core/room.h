#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/participant.h"
#include "draws/room_seed.h"
#include "protocol/messages.h"

namespace coil::server {

struct Member {
  Participant* participant = nullptr;
  int32_t actor = 0;
  net::Properties properties;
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
