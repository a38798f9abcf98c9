#include "app/match_watch.h"

#include <map>
#include <stdexcept>
#include <vector>

#include "app/match_log_file.h"
#include "engine/app/app.h"
#include "engine/world/world.h"
#include "match/currency.h"
#include "match/dice_controller.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "rules/match_recorder.h"

namespace coil {

namespace {

// The object a logged tap of the player's was made on: a button of the power-up panel, the
// avatar of the seat whose player was the target, or the bought re-roll; empty for an event
// that is no tap.
std::string TappedObject(App& app, const MatchSetup& setup, const MatchEvent& event) {
  if (const auto* reroll = std::get_if<RerollEvent>(&event)) {
    return !setup.online && reroll->player == setup.human ? "Reroll_0" : "";
  }
  const auto* choice = std::get_if<ChoiceEvent>(&event);
  if (!choice) return "";
  const std::pair<const char*, const char*> panel[] = {
      {"shield", "PowerShield"}, {"magnet", "PowerMagnet"}, {"catapult", "PowerCatapult"}, {"swap", "PowerSwap"},
      {"freeze", "PowerFreeze"}, {"reroll", "PowerReroll"}, {"cancel", "PowerCancel"}};
  for (auto [tap, object] : panel) {
    if (choice->tap == tap) return object;
  }
  ManagerOfGame* m = app.Instance<ManagerOfGame>();
  for (int seat = 0; m && choice->tap == "target" && seat < ManagerOfGame::MAX_PLAYERS; ++seat) {
    DiceController* dice = m->DiceAtSeat(seat);
    if (dice && dice->playerMovement && dice->playerMovement->playerId == choice->target) {
      return "Avatar_" + std::to_string(seat);
    }
  }
  return "";
}

}  // namespace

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
  options.powerups = log_.loadout;
  return options;
}

void MatchWatch::Script(App& app) const {
  // The player's loadout in stock, and gems for every re-roll bought, on the watch's own
  // profile (never the player's).
  Currency currency(app);
  for (int id : log_.loadout) currency.SetCurrency(Currency::StockKey(id), 1);
  currency.SetCurrency(Currency::TOTAL_GEMS, WATCH_GEMS);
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
  // The player's next taps, once the match has come to where they were made: taps with nothing
  // between them run together at the start of the next frame, before anything else can happen.
  // A button not shown yet is tapped after a later frame.
  for (std::size_t next = followed_; next < log_.events.size(); ++next) {
    std::string object = TappedObject(app, log_.setup, log_.events[next].event);
    if (object.empty() || !app.world().FindObject(object)) break;
    app.TapObject(object);
  }
  if (recorder.State().gameOver && followed_ == log_.events.size()) {
    told_ = true;
    return "watch: the match followed its log to the end (" + std::to_string(followed_) + " events)";
  }
  return std::nullopt;
}

}  // namespace coil
