#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/online_match.h"
#include "app/online_phones.h"
#include "match/dice_controller.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "net/server_process.h"
#include "support/recording_analytics.h"

namespace coil::test {

// A phone's way to the test's own server.
inline net::ClientSettings TestServer(const net::testing::ServerProcess& server) {
  net::ClientSettings settings;
  settings.port = server.port;
  settings.appKey = net::testing::TEST_APP_KEY;
  return settings;
}

// Phones of one online match over a real coilrush-server of the test's own.
class OnlineFixture : public ::testing::Test {
 protected:
  // Phones whose players 0 and 1 are driven by hand, without power-ups; the others tap as players do.
  void ByHand(OnlineMatchSetup setup) {
    setup.usePowerups = false;
    match = std::make_unique<OnlineMatch>(phones, Recorded(setup));
    match->SetAutoPlay(0, false);
    match->SetAutoPlay(1, false);
    match->Start();
  }
  OnlineMatch& Begin(OnlineMatchSetup setup) {
    match = std::make_unique<OnlineMatch>(phones, Recorded(std::move(setup)));
    match->Start();
    return *match;
  }
  // Each phone's analytics events are kept in `analytics`, by phone.
  OnlineMatchSetup Recorded(OnlineMatchSetup setup) {
    auto own = setup.prepare;
    setup.prepare = [this, own](std::size_t i, App& app) {
      if (analytics.size() <= i) analytics.resize(i + 1);
      analytics[i] = &RecordAnalytics(app);
      if (own) own(i, app);
    };
    return setup;
  }
  int Events(std::size_t phone, const std::string& event) {
    return static_cast<int>(std::count(analytics[phone]->events.begin(), analytics[phone]->events.end(), event));
  }
  int EventsStartingWith(std::size_t phone, const std::string& prefix) {
    return static_cast<int>(std::count_if(analytics[phone]->events.begin(), analytics[phone]->events.end(),
                                          [&](const std::string& e) { return e.starts_with(prefix); }));
  }
  void Describe(const Divergence& d) {
    ADD_FAILURE() << "phone " << d.phone + 1 << " disagrees at turn " << d.turn << " (frame " << d.frame
                  << "): " << d.field << " is " << d.value.dump() << ", not " << d.expected.dump();
  }

  App& AppOf(std::size_t i) { return *match->phone(i).app; }
  ManagerOfGame& Manager(std::size_t i) { return *AppOf(i).Instance<ManagerOfGame>(); }
  GameManager& Game(std::size_t i) { return *AppOf(i).Instance<GameManager>(); }
  int Turn(std::size_t i) { return AppOf(i).Shared<LudoController>().whosTurn; }
  PlayerMovement& Piece(std::size_t phone, int playerIndex) { return *Manager(phone).dicePlayers[playerIndex]; }
  bool Frames(const std::function<bool()>& until, std::int64_t max = 60 * 120) {
    for (std::int64_t f = 0; f < max; ++f) {
      if (until()) return true;
      match->Frame();
    }
    return until();
  }

  // Lockstep runs many simulated seconds per real one: the flood limit is set far above them.
  // A finger on phone i's object, then one frame of every phone.
  void TapOn(std::size_t i, const std::string& object) {
    AppOf(i).TapObject(object);
    match->Frame();
  }
  // Until player index p's countdown runs (the turn has begun on its phone and come back).
  bool TurnBegins(int p) {
    return Frames([&] {
      DiceController* dice = Manager(0).DiceAtSeat(Manager(0).GetPerspectiveIndex(p));
      return Turn(0) == p && dice && dice->diceCounter;
    });
  }
  bool InMenu(std::size_t i) { return AppOf(i).world().activeSceneBuildIndex() == GameManager::MENU_SCENE; }
  DiceController& DiceOf(std::size_t phone, int playerIndex) {
    return *Manager(phone).DiceAtSeat(Manager(phone).GetPerspectiveIndex(playerIndex));
  }

  net::testing::ServerProcess server{{"--max-calls-per-second", "1000000", "--room-seed", "1"}};
  OnlinePhones phones{TestServer(server)};
  std::unique_ptr<OnlineMatch> match;
  std::vector<RecordingAnalytics*> analytics;
};

}  // namespace coil::test
