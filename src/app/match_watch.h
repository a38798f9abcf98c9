#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "rules/match_log.h"
#include "scenes/match_launch.h"

namespace coil {

class App;

// Plays a recorded offline match again on a phone: its setup, every draw of its log scripted
// into the phone's random source, the human on auto-roll with the taps of the log (power-ups
// and their targets) made on the same buttons at the same place among the events, and frames
// of the recorded length. Follow says where the match departs from its log, or that it
// followed the log to the end.
class MatchWatch {
 public:
  // Reads the log and checks that it replays. Throws MatchLogError for a log that does not,
  // std::invalid_argument for an online match's log.
  explicit MatchWatch(const std::string& path);
  // Enough for the re-rolls of any match: the price doubles with each.
  static constexpr int WATCH_GEMS = 1 << 30;

  std::uint64_t seed() const { return log_.seed; }
  MatchOptions Options() const;
  // Before the match is launched, on a phone with a profile of its own: the draws, the
  // loadout's stock and the gems the re-rolls cost.
  void Script(App& app) const;
  // After each frame: makes the log's next tap when the match has come to it; a line to tell
  // the watcher, once.
  std::optional<std::string> Follow(App& app);

 private:
  std::string path_;
  MatchLog log_;
  std::size_t followed_ = 0;
  bool told_ = false;
};

}  // namespace coil
