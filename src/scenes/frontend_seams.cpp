/*
 * Gives the match free functions for reaching the results screen, the menu and the coin balance.
 * Results and music calls go to the UIManager, the home call to the MenuManager, and the two build
 * calls to the scene builders. Without a UIManager, ShowResults logs an error, while
 * SetResultsPlayer and SyncMusicToggle do nothing.
 */
#include "match/frontend_seams.h"

#include "engine/app/app.h"
#include "match/currency.h"
#include "frontend/menu_manager.h"
#include "match/ludo_controller.h"
#include "match/ui_manager.h"
#include "services/game_analytics.h"
#include "scenes/results_ui.h"
#include "scenes/main_menu.h"

namespace coil {

void ShowResults(App& app, int currentPlayer, const std::string& message) {
  if (UIManager* ui = app.Instance<UIManager>()) {
    ui->GameOver_UI(currentPlayer, message);
  } else {
    app.log().LogError("GameOver: no UIManager in the match scene; results not shown");
  }
}

void SetResultsPlayer(App& app, int playerIndex, const std::string& avatar, const std::string& name, Color color) {
  UIManager* ui = app.Instance<UIManager>();
  // An index outside 0 to MAX_PLAYERS - 1 is dropped before it can index the three player lists.
  if (!ui || playerIndex < 0 || playerIndex >= UIManager::MAX_PLAYERS) return;
  ui->players[playerIndex] = avatar;
  ui->playerNames[playerIndex] = name;
  ui->playersColors[playerIndex] = color;
}

void ChargeStake(App& app, int bet) {
  Currency currency(app);
  // Assigned before the early return, so a stake of 0 is set too, though it takes no coins and
  // sends no event.
  currency.currentCoinBet = bet;
  if (bet <= 0) return;
  currency.AddTotalCoins(-bet);
  GameAnalytics(app).Resource(platform::ResourceFlow::Sink, "coins", static_cast<float>(bet), "bet_amount",
                              BoardName(app.Shared<LudoController>().boards));
}

// False means that no MenuManager was found and nothing was shown.
bool ShowHomeMenu(App& app) {
  MenuManager* menu = app.world().FindObjectOfType<MenuManager>();
  if (!menu) return false;
  menu->Home_Btn();
  return true;
}

void BuildMenuFrontend(World& world) { BuildMainMenuScene(world); }

void BuildMatchFrontend(World& world) { BuildResultsUi(world); }

void SyncMusicToggle(App& app, bool musicMuted) {
  if (UIManager* ui = app.Instance<UIManager>()) ui->SyncMusicToggle(musicMuted);
}

}  // namespace coil
