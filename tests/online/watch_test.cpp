// A phone that watches a running room's match: it catches up from the room's buffered calls and
// draws, then follows live, sees the squares the players see, and touches nothing of theirs.
#include <algorithm>
#include <sstream>

#include "app/online_agreement.h"
#include "engine/ui/text.h"
#include "online/launcher.h"
#include "online/network_manager.h"
#include "online_fixture.h"
#include "rules/match_recorder.h"
#include "scenes/scenes.h"

namespace coil::test {
namespace {

// What the server refuses a watcher.
struct Refusals : platform::MultiplayerCallbacks {
  void OnOperationRefused(int code, std::string_view) override { codes.push_back(code); }
  std::vector<int> codes;
};

class Watching : public OnlineFixture {
 protected:
  // A phone on the home screen, connected, watching the match's room by its name.
  void Watch() {
    AppOptions options;
    options.seed = 4242;
    watcher = &phones.Add(options);
    StartApp(*watcher->app);
    watcher->runner->Step();
    refusals = watcher->client->AddCallbackTarget(refused);
    watcher->client->ConnectUsingSettings();
    phones.AwaitServer(phones.size() - 1);
    match->Frame();
    ASSERT_TRUE(watcher->client->IsConnectedAndReady());
    watcher->app->Instance<Launcher>()->WatchMatch(match->phone(0).client->CurrentRoom()->name);
    // Joins by name are answered after the server's delay, in real time.
    ASSERT_TRUE(phones.SettleUntil([&] { return watcher->client->InRoom(); }));
    ASSERT_TRUE(Frames([&] {
      GameManager* gm = watcher->app->Instance<GameManager>();
      return gm && gm->PlayersInitialized && watcher->app->world().activeSceneBuildIndex() == GameManager::MATCH_SCENE;
    }, 60));
  }
  ManagerOfGame& Watched() { return *watcher->app->Instance<ManagerOfGame>(); }

  // Frames to the end of the match. Every turn the watcher takes in the frame the players take
  // it, one turn in that frame (it follows live, caught up), its shared state is the first
  // phone's. Returns the turns compared.
  int FollowToTheEnd() {
    int compared = 0;
    int watcherTurns = Watched().turnsChanged, playerTurns = Manager(0).turnsChanged;
    for (std::int64_t f = 0; f < OnlineMatch::STUCK_FRAMES && !match->Over(); ++f) {
      match->Frame();
      const int w = Watched().turnsChanged, p = Manager(0).turnsChanged;
      if (w == p && w == watcherTurns + 1 && p == playerTurns + 1) {
        if (auto field = FirstDifference(SharedMatchState(*watcher->app), SharedMatchState(AppOf(0)))) {
          ADD_FAILURE() << "the watcher disagrees at turn " << w << " on " << *field;
          return compared;
        }
        ++compared;
      }
      watcherTurns = w;
      playerTurns = p;
    }
    return compared;
  }

  // The watcher's rules found its scene where they put it, move after move.
  void ExpectNoFaults() {
    const MatchRecorder& rules = watcher->app->Shared<MatchRecorder>();
    EXPECT_EQ(rules.faults(), 0) << rules.firstFault();
  }

  OnlinePhone* watcher = nullptr;
  Refusals refused;
  platform::CallbackRegistration refusals;
};

struct WatchCase {
  const char* what;
  int players;
  Boards board;
  std::vector<int> powerups;
};

// The shield and the catapult go in force as the mover's die starts to tumble, before its face
// is read.
bool AtTheRoll(const LoggedEvent& logged) {
  const auto* power = std::get_if<PowerEvent>(&logged.event);
  return power && (power->change == PowerChange::ShieldOn || power->change == PowerChange::CatapultOn);
}

class WatchingBoards : public Watching, public ::testing::WithParamInterface<WatchCase> {};

TEST_P(WatchingBoards, AWatcherEnteringMidMatchSeesThePlayersSquaresToTheEnd) {
  const WatchCase& c = GetParam();
  OnlineMatchSetup setup;
  setup.players = c.players;
  setup.board = c.board;
  setup.powerups = c.powerups;
  setup.stock = 20;
  Begin(setup);
  ASSERT_TRUE(Frames([&] { return Manager(0).turnsChanged >= 6; }));
  Watch();
  EXPECT_EQ(match->phone(0).client->CurrentRoom()->playerCount, c.players) << "the watcher counts as a player";
  EXPECT_GT(FollowToTheEnd(), 3);
  ASSERT_TRUE(Frames([&] { return Watched().isGameOver; }, 600));
  EXPECT_EQ(Watched().playerRanking, Manager(0).playerRanking);
  EXPECT_FALSE(match->divergence());
  for (int p = 0; p < c.players; ++p) EXPECT_EQ(Watched().dicePlayers[p]->Square(), Piece(0, p).Square()) << "player " << p;
  // The watcher's log, made from the calls it caught up on, is the players' log line for line.
  const MatchLog log = watcher->app->Shared<MatchRecorder>().Log();
  std::ostringstream seen, played;
  WriteLog(log, seen);
  WriteLog(AppOf(0).Shared<MatchRecorder>().Log(), played);
  EXPECT_EQ(seen.str(), played.str());
  ExpectNoFaults();
  EXPECT_EQ(Replay(log).ranking, Manager(0).playerRanking);
  const bool atTheRoll = std::ranges::any_of(c.powerups, [](int id) { return id == 1 || id == 3; });
  EXPECT_EQ(std::ranges::any_of(log.events, AtTheRoll), atTheRoll);
}

INSTANTIATE_TEST_SUITE_P(Matches, WatchingBoards,
                         ::testing::Values(WatchCase{"classic3", 3, Boards::Classic, {2, 4, 5}},
                                           WatchCase{"cobra4", 4, Boards::Cobra, {2, 4, 5}},
                                           WatchCase{"rattlesnake3", 3, Boards::Rattlesnake, {2, 4, 5}},
                                           WatchCase{"rainforest2", 2, Boards::Rainforest, {2, 4, 5}},
                                           WatchCase{"shieldAndCatapult3", 3, Boards::Classic, {1, 3}}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Watching, AWatcherEnteringAfterAPlayerLeftSeesThatPlayerGone) {
  OnlineMatchSetup setup;
  setup.players = 3;
  Begin(setup);
  ASSERT_TRUE(Frames([&] { return Manager(0).turnsChanged >= 3; }));
  match->SetAutoPlay(2, false);
  TapOn(2, "LeaveButton");
  TapOn(2, "LeaveYesButton");
  ASSERT_TRUE(Frames([&] { return InMenu(2) && DiceOf(0, 2).hasLeft; }));
  const int leftAt = Manager(0).turnsChanged;
  ASSERT_TRUE(Frames([&] { return Manager(0).turnsChanged >= 7; }));
  Watch();
  EXPECT_EQ(Watched().activePlayers.size(), 3u);
  // Shown gone where the players saw it go: after its own calls, not before.
  ASSERT_TRUE(Frames([&] { return Watched().DiceAtSeat(Watched().GetPerspectiveIndex(2))->hasLeft; }, 600));
  EXPECT_EQ(Watched().turnsChanged, leftAt);
  EXPECT_GT(FollowToTheEnd(), 3);
  ASSERT_TRUE(Frames([&] { return Watched().isGameOver; }, 600));
  EXPECT_EQ(Watched().playerRanking, Manager(0).playerRanking);
  for (int p = 0; p < 2; ++p) EXPECT_EQ(Watched().dicePlayers[p]->Square(), Piece(0, p).Square()) << "player " << p;
  ExpectNoFaults();
}

TEST_F(Watching, AWatchersCallIsRefusedAndReachesNoPlayer) {
  OnlineMatchSetup setup;
  setup.players = 2;
  Begin(setup);
  ASSERT_TRUE(Frames([&] { return Manager(0).turnsChanged >= 2; }));
  Watch();
  const int player2 = match->phone(1).client->LocalPlayer().actorNumber;
  // Were it relayed, every phone would take player 2 for removed by the master.
  watcher->client->Rpc(NetworkManager::VIEW_ID, "PlayerKickedByMaster", platform::RpcTarget::AllBufferedViaServer,
                       {int32_t{player2}});
  watcher->client->Draw(NetworkManager::VIEW_ID, "StartDiceCountdown", {{0, 6, "dice"}}, {int32_t{Turn(0)}});
  ASSERT_TRUE(Frames([&] { return refused.codes.size() == 2; }, 10));
  for (int code : refused.codes) EXPECT_EQ(code, static_cast<int>(net::FailCode::Watching));
  EXPECT_TRUE(match->RunToEnd(OnlineMatch::STUCK_FRAMES));
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_FALSE(DiceOf(i, 1).hasLeft) << "phone " << i + 1;
    EXPECT_EQ(Manager(i).playerRanking.size(), 2u) << "phone " << i + 1;
  }
}

TEST_F(Watching, AWatcherLeavingByTheDialogLeavesTheMatchAsItWas) {
  OnlineMatchSetup setup;
  setup.players = 3;
  Begin(setup);
  ASSERT_TRUE(Frames([&] { return Manager(0).turnsChanged >= 3; }));
  Watch();
  App& app = *watcher->app;
  app.TapObject("LeaveButton");
  match->Frame();
  EXPECT_EQ(app.world().FindObject("LeaveQuestion")->GetComponent<Text>()->text, "Leave the match?");
  app.TapObject("LeaveYesButton");
  ASSERT_TRUE(Frames([&] { return app.world().activeSceneBuildIndex() == GameManager::MENU_SCENE; }, 60));
  EXPECT_FALSE(watcher->client->InRoom());
  for (int f = 0; f < 60; ++f) match->Frame();
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(match->phone(i).client->CurrentRoom()->playerCount, 3) << "phone " << i + 1;
    for (int p = 0; p < 3; ++p) EXPECT_FALSE(DiceOf(i, p).hasLeft) << "phone " << i + 1 << ", player " << p;
  }
  EXPECT_TRUE(match->RunToEnd(OnlineMatch::STUCK_FRAMES));
  if (match->divergence()) Describe(*match->divergence());
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Manager(i).playerRanking.size(), 3u) << "phone " << i + 1;
}

}  // namespace
}  // namespace coil::test
