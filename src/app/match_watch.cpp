#include "app/match_watch.h"

#include <map>
#include <stdexcept>
#include <vector>

#include "app/match_log_file.h"
#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "engine/world/world.h"
#include "match/dice_controller.h"
#include "match/manager_of_game.h"
#include "match/player_controller.h"
#include "match/player_movement.h"
#include "rules/match_recorder.h"

namespace coil {

namespace {

Button* ButtonOf(GameObject* object) { return object ? object->GetComponent<Button>() : nullptr; }

// The button a logged tap was made on: a power-up of the panel, cancel, or the avatar of the
// seat whose player was the target.
Button* TappedButton(App& app, const ChoiceEvent& choice) {
  ManagerOfGame* m = app.Instance<ManagerOfGame>();
  if (!m) return nullptr;
  const std::pair<const char*, GameObject*> panel[] = {
      {"shield", m->powerSheild}, {"magnet", m->powerMagnet}, {"catapult", m->powerCatapult},
      {"swap", m->powerSwap},     {"freeze", m->powerFreeze}, {"reroll", m->powerReroll}};
  for (auto [tap, object] : panel) {
    if (choice.tap == tap) return ButtonOf(object);
  }
  if (choice.tap == "cancel") return ButtonOf(app.world().FindObject("PowerCancel"));
  if (choice.tap != "target") return nullptr;
  for (GameObject* seat : m->playersDiceUI) {
    auto* controller = seat ? seat->GetComponent<PlayerController>() : nullptr;
    PlayerMovement* piece = controller && controller->playerDice ? controller->playerDice->playerMovement : nullptr;
    if (piece && piece->playerId == choice.target) return ButtonOf(controller->avatarObj);
  }
  return nullptr;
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
  // The player's next tap, once the match has come to where it was made; a button that cannot
  // take it yet is pressed again after the next frame.
  if (events.size() == followed_ && followed_ < log_.events.size()) {
    if (const auto* choice = std::get_if<ChoiceEvent>(&log_.events[followed_].event)) {
      if (Button* button = TappedButton(app, *choice)) button->Press();
    }
  }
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
