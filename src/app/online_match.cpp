#include "app/online_match.h"

#include <stdexcept>

#include "app/online_agreement.h"
#include "app/scenario/game_probe.h"
#include "engine/ui/button.h"
#include "match/currency.h"
#include "match/dice_controller.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "app/online_lobby.h"
#include "rules/match_recorder.h"
#include "scenes/match_launch.h"
#include "scenes/scenes.h"

namespace coil {

namespace {
constexpr int MATCH_SCENE = 1;
constexpr std::int64_t START_FRAMES = 60 * 10;  // the bet presentation takes 3.5 s
constexpr std::int64_t JOIN_FRAMES = 60;
constexpr const char* POWER_BUTTONS[5] = {"PowerShield", "PowerMagnet", "PowerCatapult", "PowerSwap", "PowerFreeze"};
constexpr int POWER_CHANCE = 30;   // in 100, at the start of a player's turn
constexpr int TAP_WITHIN = 40;     // frames into the countdown

int Count(const ManagerOfGame& m, int id) {
  switch (id) {
    case 1: return m.shieldCount;
    case 2: return m.magnetCount;
    case 3: return m.boostCount;
    case 4: return m.swapCount;
    default: return m.freezeCount;
  }
}
}  // namespace

OnlineMatch::OnlineMatch(OnlinePhones& phones, OnlineMatchSetup setup) : phones_(phones), setup_(std::move(setup)) {
  for (int i = 0; i < setup_.players; ++i) {
    Player player;
    player.rng.seed(static_cast<std::uint32_t>(setup_.seed * 977 + static_cast<std::uint64_t>(i)));
    players_.push_back(std::move(player));
  }
  states_.resize(static_cast<std::size_t>(setup_.players));
  downUntil_.assign(static_cast<std::size_t>(setup_.players), -1);
  catchingUpUntil_.assign(static_cast<std::size_t>(setup_.players), -1);
  dropRng_.seed(setup_.seed * 7919 + 13);
}

void OnlineMatch::DropNetwork(std::size_t i, int frames) {
  if (downUntil_[i] >= 0 || !phone(i).client->InRoom()) return;
  phones_.LoseNetwork(first_ + i);
  downUntil_[i] = phones_.frames() + frames;
  ++drops_;
}

void OnlineMatch::Drops() {
  for (std::size_t i = 0; i < size(); ++i) {
    if (downUntil_[i] >= 0 && phones_.frames() >= downUntil_[i]) {
      phones_.RestoreNetwork(first_ + i);
      downUntil_[i] = -1;
      catchingUpUntil_[i] = phones_.frames() + CATCH_UP_FRAMES;
    }
  }
  if (setup_.dropRate <= 0) return;
  for (std::size_t i = 0; i < size(); ++i) {
    if (std::uniform_real_distribution<double>(0, 1)(dropRng_) >= setup_.dropRate) continue;
    if (!InMatch(i) || phone(i).background) continue;
    DropNetwork(i, std::uniform_int_distribution<int>(DROP_FRAMES_MIN, DROP_FRAMES_MAX)(dropRng_));
  }
}

void OnlineMatch::Start() {
  first_ = phones_.size();
  for (int i = 0; i < setup_.players; ++i) {
    AppOptions options;
    options.seed = setup_.seed * 16 + static_cast<std::uint64_t>(i);
    OnlinePhone& p = phones_.Add(options);
    App& app = *p.app;
    StartApp(app);
    Currency currency(app);
    currency.SetCurrency(Currency::TOTAL_COINS, setup_.bet);
    for (int id : setup_.powerups) currency.SetCurrency(Currency::StockKey(id), setup_.stock);
    if (GameManager* gm = app.Instance<GameManager>()) {
      // What the lobby tells the room of this player ("player_name", "avatar_id").
      gm->SetGuestName("Phone " + std::to_string(i + 1));
      gm->SetAvatarId(i % 6);
    }
    if (setup_.prepare) setup_.prepare(static_cast<std::size_t>(i), app);
    p.runner->Step();  // the menu's first frame
    p.client->ConnectUsingSettings();
  }
  auto all = [&](auto test) {
    for (std::size_t i = 0; i < size(); ++i) {
      if (!test(phone(i))) return false;
    }
    return true;
  };
  if (!phones_.SettleUntil([&] { return all([](OnlinePhone& p) { return p.client->IsConnectedAndReady(); }); })) {
    throw std::runtime_error("the phones could not connect to the server");
  }
  // Each phone's lobby searches in turn, in lockstep (the search would hand over to a bot match
  // after 5 to 9 seconds), so actor numbers follow the phones' order.
  for (std::size_t i = 0; i < size(); ++i) {
    App& app = *phone(i).app;
    LudoController& ludo = app.Shared<LudoController>();
    ludo.numberOfPlayers = setup_.players;
    ludo.boards = setup_.board;
    app.Shared<LaunchedMatch>().powerups = setup_.powerups;
    if (!SearchFromLobby(app, static_cast<int>(setup_.board), setup_.bet)) {
      throw std::runtime_error("phone " + std::to_string(i + 1) + " shows no lobby");
    }
    if (!phones_.RunUntil([&] { return phone(i).client->InRoom(); }, JOIN_FRAMES)) {
      throw std::runtime_error("phone " + std::to_string(i + 1) + " found no room");
    }
  }
  // The room is full: the lobby's bet presentation runs and the master loads the match for all.
  bool seated = phones_.RunUntil([&] {
    return all([](OnlinePhone& p) {
      GameManager* gm = p.app->Instance<GameManager>();
      return probe::IsMatchStarted(*p.app) && gm && gm->PlayersInitialized;
    });
  }, START_FRAMES);
  if (!seated) throw std::runtime_error("the online match did not start on every phone");
}

bool OnlineMatch::InMatch(std::size_t i) {
  OnlinePhone& p = phone(i);
  ManagerOfGame* manager = p.app->Instance<ManagerOfGame>();
  GameManager* gm = p.app->Instance<GameManager>();
  return manager && gm && gm->PlayersInitialized && p.client->InRoom() &&
         p.app->world().activeSceneBuildIndex() == MATCH_SCENE;
}

void OnlineMatch::Act(std::size_t i) {
  Player& player = players_[i];
  OnlinePhone& p = phone(i);
  if (!player.autoPlay || p.background || !InMatch(i)) return;
  App& app = *p.app;
  ManagerOfGame& manager = *app.Instance<ManagerOfGame>();
  PlayerMovement* local = manager.LocalPiece();
  DiceController* dice = manager.DiceAtSeat(0);
  if (manager.isGameOver || !local || !dice || app.Shared<LudoController>().whosTurn != local->playerId) return;
  if (!dice->diceCounter) {
    player.frames = 0;
    return;
  }
  if (player.turnSeen != manager.turnsChanged) {
    player.turnSeen = manager.turnsChanged;
    player.tapAt = std::uniform_int_distribution<int>(2, TAP_WITHIN)(player.rng);
    player.powerDone = !setup_.usePowerups || std::uniform_int_distribution<int>(0, 99)(player.rng) >= POWER_CHANCE;
    player.pendingTarget.clear();
  }
  ++player.frames;
  if (!player.pendingTarget.empty()) {
    app.TapObject(player.pendingTarget);
    player.pendingTarget.clear();
    return;
  }
  if (!player.powerDone && manager.powerupObject && manager.powerupObject->activeInHierarchy()) {
    player.powerDone = true;
    std::vector<int> usable;
    for (int id : setup_.powerups) {
      GameObject* button = id >= 1 && id <= 5 ? manager.allPowerups[id - 1] : nullptr;
      if (button && button->activeInHierarchy() && Count(manager, id) > 0) usable.push_back(id);
    }
    if (!usable.empty()) {
      int id = usable[std::uniform_int_distribution<std::size_t>(0, usable.size() - 1)(player.rng)];
      app.TapObject(POWER_BUTTONS[id - 1]);
      if (id == 2 || id == 4 || id == 5) {
        int seat = std::uniform_int_distribution<int>(1, setup_.players - 1)(player.rng);
        player.pendingTarget = "Avatar_" + std::to_string(seat);
      }
      return;
    }
  }
  if (player.frames >= player.tapAt && !manager.isRolling && !local->isMoveAllow) {
    // A targeted power-up without a target keeps the die untappable: cancel it, as a player would.
    if (manager.isPowerupSelected && manager.selectedPower != "Sheild" && manager.selectedPower != "Catapult") {
      app.TapObject("PowerCancel");
      return;
    }
    app.TapObject("DiceButton_0");
  }
}

void OnlineMatch::Frame() {
  Drops();
  for (std::size_t i = 0; i < size(); ++i) Act(i);
  phones_.Frame();
  Compare();
}

void OnlineMatch::Compare() {
  // In real time the phones apply a turn's messages in different frames: only settled states
  // compare (the caller's business).
  if (phones_.mode() == OnlinePhones::Mode::RealTime) return;
  for (std::size_t i = 0; i < size(); ++i) {
    if (!InMatch(i)) continue;
    ManagerOfGame& manager = *phone(i).app->Instance<ManagerOfGame>();
    while (states_[i].size() < static_cast<std::size_t>(manager.turnsChanged)) {
      // A phone that caught up on several turns in one frame (back from the background) saw
      // only the last of them: the ones it passed are not compared.
      // So did one back from a lost connection: what it missed arrives all at once, and a turn's
      // state there may already hold the next turn's first messages.
      const bool seen = states_[i].size() + 1 == static_cast<std::size_t>(manager.turnsChanged) &&
                        downUntil_[i] < 0 && phones_.frames() > catchingUpUntil_[i];
      states_[i].push_back(seen ? SharedMatchState(*phone(i).app) : Json());
      const std::size_t turn = states_[i].size() - 1;
      if (!seen) continue;
      for (std::size_t j = 0; j < i; ++j) {
        if (states_[j].size() <= turn || states_[j][turn].is_null()) continue;
        if (auto field = FirstDifference(states_[i][turn], states_[j][turn])) {
          if (!divergence_) {
            auto at = [&](const Json& state) {
              const Json* found = scenario::FindPath(state, *field);
              return found ? *found : Json();
            };
            divergence_ = Divergence{*field, phones_.frames(), i, turn, at(states_[i][turn]), at(states_[j][turn])};
          }
        } else if (j == 0 && i == 1) {  // one count per turn
          ++compared_;
        }
        break;
      }
    }
  }
}

bool OnlineMatch::Over() const {
  for (std::size_t i = 0; i < players_.size(); ++i) {
    OnlinePhone& p = phones_[first_ + i];
    ManagerOfGame* manager = p.app->Instance<ManagerOfGame>();
    bool inMatchScene = p.app->world().activeSceneBuildIndex() == MATCH_SCENE;
    if (inMatchScene && manager && !manager->isGameOver && p.client->InRoom()) return false;
  }
  return true;
}

bool OnlineMatch::AwaitSeed() {
  // Until every phone's log holds it too (each takes it in the frame after it arrives).
  return phones_.RunUntil(
      [&] {
        for (const OnlinePhone& p : phones_.phones()) {
          if (p.client->Draws().revealedSeed.empty() || p.app->Shared<MatchRecorder>().Revealed().empty()) return false;
        }
        return true;
      },
      60);
}

bool OnlineMatch::RunToEnd(std::int64_t maxFrames) {
  for (std::int64_t f = 0; f < maxFrames; ++f) {
    if (Over() || divergence_) return !divergence_;
    Frame();
  }
  return Over() && !divergence_;
}

}  // namespace coil
