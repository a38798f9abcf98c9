/*
 * Ends the match on screen: ranks become rows, the local player's prize is paid into the coin
 * total, and the end is reported to analytics. GameOver_UI is the entry and may be called again;
 * its two flags keep the payout and the report to one each, while the totals, the restart button
 * and the panel are refreshed on each call. FillRows turns the match's ranking into rows and does
 * the crediting on the way, so it has to run before the totals are read.
 */
#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "match/bet_prizes.h"
#include "match/currency.h"
#include "match/ludo_controller.h"
#include "match/game_manager.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "match/sound_manager.h"
#include "platform/multiplayer_service.h"
#include "match/ui_manager.h"
#include "match/match_mode.h"
#include "services/game_analytics.h"

namespace coil {

void UIManager::GameOver_UI(int currentPlayer, const std::string& message) {
  // The rows are filled and the prize paid once per match, however often the match ends.
  if (!resultsShown_) {
    resultsShown_ = true;
    // A removed phone gets only the title: FillRows is skipped, so creditedPrize_ stays 0.
    if (message == DISCONNECTED) {
      if (headerText) headerText->text = message;
    } else {
      FillRows(currentPlayer, message);
    }
  }
  RefreshTotals();
  if (restartButton) {
    Currency currency(app());
    // Checked after the prize was credited, so winnings count towards the next stake. With a bet
    // of 500 and 300 coins left the button is dead; a bet of 0 passes with no coins at all.
    restartButton->interactable =
        IsOffline() && (currency.currentCoinBet <= 0 || currency.TotalCoins() >= currency.currentCoinBet);
  }
  // Guarded by its own flag, not by resultsShown_, and a watcher's phone leaves the flag unset and
  // sends nothing.
  if (!endReported_ && !WatchingOnline(app())) {
    endReported_ = true;
    GameAnalytics(app()).Design(GameEndedEvent(MatchModeOf(app()), app().Shared<LudoController>().numberOfPlayers));
  }
  PlaySfx(app(), Sfx::RESULTS);
  if (gameover_Panel) gameover_Panel->SetActive(true);
  if (gameOverLayout) gameOverLayout->Rebuild();
}

std::string UIManager::PlacingHeader(int rank) { return rank == 1 ? "You won!" : "You came " + RankLabel(rank); }

void UIManager::FillRows(int currentPlayer, const std::string& message) {
  ManagerOfGame* match = app().Instance<ManagerOfGame>();
  if (!match) {
    app().log().LogWarning("GameOver_UI: no match controller, no results to show");
    return;
  }
  int playerCount = app().Shared<LudoController>().numberOfPlayers;
  Currency currency(app());
  int bet = currency.currentCoinBet;
  bool othersLeft = message == LEFT;
  const std::vector<int>& ranking = match->playerRanking;
  bool credited = false;  // a player listed twice is still paid once
  // This title stands unless the loop below finds currentPlayer in the ranking and replaces it.
  if (headerText && currentPlayer == ManagerOfGame::NO_PLAYER) headerText->text = WATCHED_OVER;
  for (std::size_t i = 0; i < ranking.size(); ++i) {
    int p = ranking[i];
    int rank = static_cast<int>(i) + 1;
    // A player who left the room is shown as such, with nothing: not as an ordinary place.
    const PlayerMovement* piece = p >= 0 && p < MAX_PLAYERS ? match->dicePlayers[static_cast<std::size_t>(p)] : nullptr;
    const GameManager* gm = app().Instance<GameManager>();
    const bool left = piece && gm && !IsOffline() && gm->HasDeparted(piece->multiplayerId);
    // The rank still counts for a departed player, so those behind do not move up: if second place
    // left, third is still paid as third.
    int prize = left ? 0 : PrizeForRank(rank, playerCount, bet, othersLeft);
    // Only the drawing depends on there being a row; a local player ranked beyond the last box is
    // still credited below.
    if (i < rankBoxes.size()) {
      RankBox& row = rankBoxes[i];
      bool known = p >= 0 && p < MAX_PLAYERS;
      if (row.avatar && known) row.avatar->sprite = players[static_cast<std::size_t>(p)];
      if (row.border && known) row.border->color = playersColors[static_cast<std::size_t>(p)];
      if (row.reward) row.reward->text = std::to_string(prize);
      if (row.name) row.name->text = known ? playerNames[static_cast<std::size_t>(p)] : "";
      if (row.rank) row.rank->text = left ? "Left" : RankLabel(rank);
      if (row.go) row.go->SetActive(true);
    }
    if (p == currentPlayer && !credited) {
      credited = true;
      if (headerText) headerText->text = PlacingHeader(rank);
      currency.AddTotalCoins(prize);
      creditedPrize_ = prize;
      GameAnalytics(app()).Resource(platform::ResourceFlow::Source, "coins", static_cast<float>(prize), "game_over",
                                    "rank_" + std::to_string(rank));
    }
  }
}

}  // namespace coil
