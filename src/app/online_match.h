#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/online_phones.h"
#include "app/scenario/json_path.h"
#include "powerups/board_mode.h"

namespace coil {

// What one seeded online match is made of.
struct OnlineMatchSetup {
  int players = 2;
  Boards board = Boards::Classic;
  int bet = 0;
  std::vector<int> powerups = {1, 2, 3};  // each phone's loadout (ids 1..5)
  int stock = 1;                          // stored total of each loadout power-up
  bool usePowerups = true;                // the players use their loadout now and then
  std::uint64_t seed = 1;                 // phone i runs on seed * 16 + i
  // Chance per frame that a phone's network fails (its connection cut, no Leave) for a while
  // (DROP_FRAMES_MIN to DROP_FRAMES_MAX frames) before it takes its kept seat up again.
  double dropRate = 0;
  // Runs on each new phone (its index, its App) before it connects: scripted draws, settings.
  std::function<void(std::size_t, App&)> prepare;
};

// Phones that disagreed: the first differing field of the shared state, at which harness
// frame, on which phone (compared with the first phone that had that turn's state).
struct Divergence {
  std::string field;
  std::int64_t frame = 0;
  std::size_t phone = 0;
  std::size_t turn = 0;
  Json value, expected;
};

// One online match of 2 to 4 phones through a server, each phone's player tapping as a player
// would (the die soon after the countdown starts, now and then a power-up and its target),
// with every phone's shared state compared after every turn.
class OnlineMatch {
 public:
  // Frames at 60 per second after which a match counts as stuck: ten hours of play. Four phones
  // on the hazard boards play on until three have finished, past an hour now and then.
  static constexpr std::int64_t STUCK_FRAMES = 60LL * 60 * 60 * 10;
  static constexpr int DROP_FRAMES_MIN = 6, DROP_FRAMES_MAX = 240;  // 0.1 to 4 seconds without network
  static constexpr int CATCH_UP_FRAMES = 30;  // after the network is back: its turns are not compared

  OnlineMatch(OnlinePhones& phones, OnlineMatchSetup setup);

  // Makes the phones (started as the game starts), and each one's lobby searches for a room of
  // the board, bet and size; once the room is full the lobby starts the match for everyone.
  // Returns once every phone has seated its players. Throws std::runtime_error on failure.
  void Start();
  // The players act, every phone runs a frame, and the turns that have changed are compared.
  void Frame();
  // Frames until every phone still in the match shows its results, a divergence, or the bound.
  bool RunToEnd(std::int64_t maxFrames);
  // After the end: frames until every phone has heard the room's seed and put it in its log
  // (the master ends the room's draws at its game over), at most a second's worth. False when
  // it never came.
  bool AwaitSeed();

  OnlinePhone& phone(std::size_t i) { return phones_[first_ + i]; }
  std::size_t size() const { return static_cast<std::size_t>(setup_.players); }
  const std::optional<Divergence>& divergence() const { return divergence_; }
  // Turns compared on every phone that played them.
  std::size_t turnsCompared() const { return compared_; }
  bool Over() const;
  // A phone whose player stops tapping (a test drives it by hand).
  void SetAutoPlay(std::size_t phone, bool on) { players_[phone].autoPlay = on; }
  const OnlineMatchSetup& setup() const { return setup_; }
  // Phone `phone`'s network fails for `frames` frames, then comes back (see dropRate).
  void DropNetwork(std::size_t phone, int frames);
  // Network failures so far.
  int drops() const { return drops_; }

 private:
  struct Player {
    bool autoPlay = true;
    std::mt19937 rng;
    int turnSeen = -1;  // the turn (ChangeTurn count) this player last planned
    int tapAt = -1;     // frames into the countdown when it taps the die
    int frames = 0;     // frames of the countdown so far
    std::string pendingTarget;  // the avatar to tap after a targeted power-up
    bool powerDone = false;
  };
  void Act(std::size_t i);
  void Drops();
  void Compare();
  bool InMatch(std::size_t i);

  OnlinePhones& phones_;
  OnlineMatchSetup setup_;
  std::size_t first_ = 0;
  std::vector<Player> players_;
  std::vector<std::vector<Json>> states_;  // by phone, by turn
  std::optional<Divergence> divergence_;
  std::size_t compared_ = 0;
  std::mt19937_64 dropRng_;
  std::vector<std::int64_t> downUntil_;  // by phone: the harness frame its network comes back; -1: up
  std::vector<std::int64_t> catchingUpUntil_;  // by phone: until this harness frame it takes in what it missed
  int drops_ = 0;
};

}  // namespace coil
