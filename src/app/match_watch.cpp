#include "app/match_watch.h"

#include <map>
#include <stdexcept>
#include <vector>

#include "app/match_log_file.h"
#include "engine/app/app.h"
#include "rules/match_recorder.h"

namespace coil {

MatchWatch::MatchWatch(const std::string& path) : path_(path), log_(ReadMatchLogFile(path)) {
  if (log_.setup.online) {
    throw std::invalid_argument(path + ": an online match's log; watching one in the window is offline logs only");
  }
  try {
    Replay(log_);
  } catch (const MatchLogError& error) {
    throw MatchLogError(path + ": " + error.what());
  }
}

MatchOptions MatchWatch::Options() const {
  MatchOptions options;
  options.players = log_.setup.players;
  options.board = static_cast<Boards>(log_.setup.board);
  options.botMatch = log_.setup.botMatch;
  options.playerAuto = true;
  return options;
}

void MatchWatch::Script(App& app) const {
  std::map<std::string, std::vector<double>> draws;
  for (const LoggedEvent& logged : log_.events) {
    if (const auto* draw = std::get_if<DrawEvent>(&logged.event)) draws[draw->purpose].push_back(draw->value);
  }
  for (const auto& [purpose, values] : draws) app.random().Script(purpose, values);
}

std::optional<std::string> MatchWatch::Follow(App& app) {
  const MatchRecorder& recorder = app.Shared<MatchRecorder>();
  if (told_ || !recorder.recording()) return std::nullopt;
  const std::vector<LoggedEvent>& events = recorder.Events();
  for (; followed_ < events.size(); ++followed_) {
    const std::size_t number = followed_ + 1;
    if (followed_ >= log_.events.size()) {
      told_ = true;
      return "watch: the match goes on past the last event of " + path_;
    }
    auto shown = EventJson(events[followed_], number);
    auto logged = EventJson(log_.events[followed_], number);
    if (shown != logged) {
      told_ = true;
      return "watch: the match departs from " + path_ + " at event " + std::to_string(number) + ": " + shown.dump() +
             ", the log has " + logged.dump();
    }
  }
  if (recorder.State().gameOver && followed_ == log_.events.size()) {
    told_ = true;
    return "watch: the match followed its log to the end (" + std::to_string(followed_) + " events)";
  }
  return std::nullopt;
}

}  // namespace coil
