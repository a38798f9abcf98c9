/*
 * Reads the running game's objects and turns them into plain answers and JSON, without steering
 * the match. Small helpers convert one piece, one dice or one text, and DumpState joins them with
 * the sections that the other probes build. Scene objects are looked up through the app again on
 * each call, so no pointer is kept between calls. Lookups of the match and its results first check
 * the active scene, and without that scene they give false, null or an empty list.
 */
#include "app/scenario/game_probe.h"

#include "app/scenario/hazard_probe.h"
#include "app/scenario/login_probe.h"
#include "app/scenario/menu_probe.h"
#include "app/scenario/powerup_probe.h"
#include "engine/app/app.h"
#include "engine/world/game_object.h"
#include "engine/world/transform.h"
#include "engine/ui/text.h"
#include "app/scenario/shop_probe.h"
#include "match/currency.h"
#include "match/dice_controller.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "match/ui_manager.h"
#include "rules/match_recorder.h"

namespace coil::probe {

namespace {
constexpr int MATCH_SCENE = 1;

// The gate for the match queries below: outside the match scene it gives null without asking for
// the instance, and callers turn that null into their own neutral answer.
ManagerOfGame* Match(App& app) { return InMatchScene(app) ? app.Instance<ManagerOfGame>() : nullptr; }

// A missing text object becomes JSON null, which path comparisons treat as absent, while an empty
// text stays a present "".
Json TextOf(const Text* text) { return text ? Json(text->text) : Json(nullptr); }

// Takes a reference, so callers must drop null pieces first. samePos goes in as a count, and
// pictureX falls back to 0 when the piece has no child, because GetChild(0) needs one.
Json Piece(const PlayerMovement& piece) {
  return {
      {"playerId", piece.playerId},
      {"square", piece.Square()},
      {"currentBoardIndex", piece.currentBoardIndex},
      {"shown", piece.gameObject().activeInHierarchy()},
      {"isMoveAllow", piece.isMoveAllow},
      {"isReachedEnd", piece.isReachedEnd},
      {"isPlayer", piece.isPlayer},
      {"multiplayerId", piece.multiplayerId},
      {"moveForwardCount", piece.moveForwardCount},
      {"jumpIndex", piece.jumpIndex},
      {"movingSpeed", piece.movingSpeed},
      {"isPowerOnPlayerActive", piece.isPowerOnPlayerActive},
      {"samePos", piece.samePos.size()},
      // The picture child's offset on a shared square (local x, scene units).
      {"pictureX", piece.transform().childCount() > 0 ? piece.transform().GetChild(0)->localPosition.x : 0.0f},
  };
}

Json Dice(const DiceController& dice) {
  return {
      {"diceCounter", dice.diceCounter},
      {"hasLeft", dice.hasLeft},
      {"rankText", TextOf(dice.rankText)},
  };
}
}  // namespace

// Goes by build index, not by scene name. The hazard probe uses the same check, so both dumps
// agree on when a match can be read.
bool InMatchScene(App& app) { return app.world().activeSceneBuildIndex() == MATCH_SCENE; }

// The manager existing is not enough: until activePlayers is filled the match counts as not
// started.
bool IsMatchStarted(App& app) {
  ManagerOfGame* match = Match(app);
  return match && !match->activePlayers.empty();
}

// Comes from the app's shared LudoController rather than the scene, so it needs no scene check and
// can hold a value outside a match.
int WhosTurn(App& app) { return app.Shared<LudoController>().whosTurn; }

bool IsGameOver(App& app) {
  ManagerOfGame* match = Match(app);
  return match && match->isGameOver;
}

// The rolling flag answers first; otherwise one piece with isMoveAllow set is enough for true.
// Empty slots in dicePlayers are skipped.
bool IsRollingOrMoving(App& app) {
  ManagerOfGame* match = Match(app);
  if (!match) return false;
  if (match->isRolling) return true;
  for (PlayerMovement* piece : match->dicePlayers) {
    if (piece && piece->isMoveAllow) return true;
  }
  return false;
}

// Returns a copy, so the caller may keep it while later frames change the match.
std::vector<int> PlayerRanking(App& app) {
  ManagerOfGame* match = Match(app);
  return match ? match->playerRanking : std::vector<int>{};
}

Json ResultsRows(App& app) {
  Json rows = Json::array();
  UIManager* ui = InMatchScene(app) ? app.Instance<UIManager>() : nullptr;
  if (!ui) return rows;
  for (std::size_t i = 0; i < ui->rankBoxes.size(); ++i) {
    const RankBox& box = ui->rankBoxes[i];
    // Tests the box's own active flag, not its parents', so rows can be listed while the panel
    // around them is hidden; the "shown" field in Results tells the two cases apart.
    if (!box.go || !box.go->activeSelf()) continue;
    // The rank comes from the box's position, not from the row count: with boxes 0 and 2 active,
    // rows.0 has rank 1 and rows.1 has rank 3.
    rows.push_back({{"rank", i + 1}, {"rankText", TextOf(box.rank)}, {"name", TextOf(box.name)},
                    {"reward", TextOf(box.reward)}});
  }
  return rows;
}

Json CurrencyTotals(App& app) {
  // Read straight from the store: Currency would create absent keys, and a dump changes nothing.
  const SettingsStore& store = app.settings();
  // Absent totals read as 0. The bet comes from the shared CurrencyState, not from the store.
  return {{"coins", store.GetInt(Currency::TOTAL_COINS, 0)},
          {"gems", store.GetInt(Currency::TOTAL_GEMS, 0)},
          {"currentCoinBet", app.Shared<CurrencyState>().currentCoinBet}};
}

namespace {
Json Results(App& app) {
  UIManager* ui = InMatchScene(app) ? app.Instance<UIManager>() : nullptr;
  if (!ui) return nullptr;
  // Two conditions must agree: the UI says the results are shown, and the panel with all its
  // parents is active.
  return {{"shown", ui->resultsShown() && ui->gameover_Panel && ui->gameover_Panel->activeInHierarchy()},
          {"header", TextOf(ui->headerText)},
          {"creditedPrize", ui->creditedPrize()},
          {"rows", ResultsRows(app)},
          {"coinsText", TextOf(ui->totalCoins_txt)},
          {"gemsText", TextOf(ui->totalGems_txt)}};
}
}  // namespace

// Builds the state section by section; keys keep the order of assignment. Some keys appear only
// when their source exists: "setup" needs a GameManager, "rules" a recording MatchRecorder, and
// "isRolling" and its neighbours a match. logLines limits both the debug log and the analytics
// lines.
Json DumpState(App& app, std::size_t logLines) {
  World& world = app.world();
  const LudoController& shared = app.Shared<LudoController>();
  Json state;
  state["scene"] = world.activeSceneName();
  state["buildIndex"] = world.activeSceneBuildIndex();
  state["frame"] = app.time().frameCount;
  state["time"] = app.time().unscaledTime;
  state["timeScale"] = app.time().timeScale;
  // Whether a window would run frames now (a routine waits, something animates or a service has
  // work): false is the idle window's sleep.
  state["needsFrames"] = app.NeedsFrames();
  state["numberOfPlayers"] = shared.numberOfPlayers;
  state["board"] = BoardName(shared.boards);
  state["whosTurn"] = shared.whosTurn;

  if (GameManager* manager = app.Instance<GameManager>()) {
    const DataTransferInfo& setup = manager->DataTransferInfo;
    state["setup"] = {{"IsOffline", setup.IsOffline},
                      {"NrOfPlayers", setup.NrOfPlayers},
                      {"IsBotMatch", setup.IsBotMatch},
                      {"BotNames", setup.BotNames},
                      {"Avatars", setup.Avatars}};
  }

  ManagerOfGame* match = Match(app);
  // Written without a match too, as false here and as empty arrays below, so a script can test
  // these fields in any scene.
  state["isGameOver"] = match && match->isGameOver;
  state["activePlayers"] = match ? match->activePlayers : std::vector<int>{};
  state["playerRanking"] = match ? match->playerRanking : std::vector<int>{};
  // The rules' own state of the match (docs/match.md); the fields around it are the scene's.
  if (const MatchRecorder& rules = app.Shared<MatchRecorder>(); rules.recording()) {
    state["rules"] = StateJson(rules.State());
    state["rulesFaults"] = rules.faults();
  }
  Json pieces = Json::array();
  Json dice = Json::array();   // by seat
  Json seats = Json::array();  // the panels as shown, by seat
  if (match) {
    state["isRolling"] = match->isRolling;
    state["isBotRolling"] = match->isBotRolling;
    state["isPlayerAuto"] = match->isPlayerAuto;
    state["randomBoard"] = match->randomBoard;
    for (PlayerMovement* piece : match->dicePlayers) {
      // Null pieces are left out and later ones move up: from A, null, B the dump has B at
      // pieces.1. Use playerId to tell pieces apart.
      if (piece) pieces.push_back(Piece(*piece));
    }
    for (int seat = 0; seat < ManagerOfGame::MAX_PLAYERS; ++seat) {
      DiceController* seatDice = match->DiceAtSeat(seat);
      // A seat without dice gets null instead of being skipped, so the index stays the seat
      // number: dice.2 is seat 2 even when seat 1 has none.
      dice.push_back(seatDice ? Dice(*seatDice) : Json(nullptr));
      GameObject* panel = match->playersDiceUI[seat];
      seats.push_back({{"shown", panel && panel->activeInHierarchy()},
                       {"name", TextOf(match->playersRerolls[seat].ui.playerName)}});
    }
  }
  // Assigned outside the match block, so without a match these three are empty arrays rather than
  // missing keys.
  state["pieces"] = pieces;
  state["seats"] = seats;
  state["dice"] = dice;
  state["powerups"] = PowerupState(app);
  state["hazards"] = HazardState(app);
  state["menu"] = MenuState(app);
  state["lobby"] = LobbyState(app);
  state["results"] = Results(app);
  state["currency"] = CurrencyTotals(app);
  state["profile"] = ProfileState(app);
  state["rewards"] = RewardState(app);
  state["cloud"] = CloudState(app);
  state["log"] = app.log().Last(logLines);
  state["shop"] = ShopState(app);
  state["analytics"] = AnalyticsLines(app, logLines);
  return state;
}

}  // namespace coil::probe
