// The bet part of the menu: the bet shown while choosing, and the presentation of the stakes
// flowing into the pot before an offline or bot match.
#include "engine/app/app.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "match/bet_ladder.h"
#include "match/bet_prizes.h"
#include "match/currency.h"
#include "frontend/menu_manager.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "match/sound_manager.h"
#include "frontend/match_hand_over.h"
#include "services/game_analytics.h"

namespace coil {

void MenuManager::AddBetCoin() { StepBet(true, Panel::Play); }
void MenuManager::SubBetCoin() { StepBet(false, Panel::Play); }
void MenuManager::PrivateAddBetCoin() { StepBet(true, Panel::Private); }
void MenuManager::PrivateSubBetCoin() { StepBet(false, Panel::Private); }

// Returns the bet to the base held by Currency. With a base or a player count below 1 it leaves
// the current bet and its texts as they are.
void MenuManager::ResetBet(Panel panel) {
  int base = Currency(app()).currentCoinBet;
  if (base < 1 || app().Shared<LudoController>().numberOfPlayers < 1) return;
  currentBet = base;
  ShowBet(panel);
}

void MenuManager::StepBet(bool up, Panel panel) {
  Currency currency(app());
  if (currency.currentCoinBet < 1 || app().Shared<LudoController>().numberOfPlayers < 1) return;
  auto board = static_cast<Boards>(selectedBoard);
  // Steps from the bet now shown, not from the base. Only raising is given the coin total.
  currentBet = up ? RaiseBet(currentBet, board, currency.TotalCoins()) : LowerBet(currentBet, board);
  ShowBet(panel);
}

// Both panels share currentBet and firstPrizeBet; `panel` only picks which pair of texts is
// rewritten, so the other pair keeps its old figures.
void MenuManager::ShowBet(Panel panel) {
  firstPrizeBet = FirstPrize(currentBet, app().Shared<LudoController>().numberOfPlayers);
  Text* bet = panel == Panel::Play ? currentBet_Txt : privateCurrentBet_Txt;
  Text* prize = panel == Panel::Play ? firstPrizeBet_Txt : privateFirstPrizeBet_Txt;
  if (bet) bet->text = std::to_string(currentBet);
  if (prize) prize->text = std::to_string(firstPrizeBet);
}

// The stakes of the presentation: on each seat, then (`inPot`) gathered in the pot of `n` seats.
void MenuManager::ShowStakes(bool inPot, int n) {
  // With a bet of 100 and four seats, each seat first shows 100 and the pot 0; then the seats show
  // 0 and the pot 400.
  if (betTotal_txt) betTotal_txt->text = inPot ? std::to_string(currentBet * n) : "0";
  for (Text* stake : betSeat_txt) {
    if (stake) stake->text = inPot ? "0" : std::to_string(currentBet);
  }
}

// Offsets are symmetric around zero: two seats stand at -0.5 and 0.5 spacings, four at -1.5, -0.5,
// 0.5 and 1.5. Seats from n on are hidden.
void MenuManager::ShowSeats(int n) {
  for (int k = 0; k < MAX_PLAYERS; ++k) {
    GameObject* seat = totalPlayres[static_cast<std::size_t>(k)];
    if (!seat) continue;
    seat->SetActive(k < n);
    // The seats in play stand centred under the board.
    seat->transform().localPosition.x = (static_cast<float>(k) - static_cast<float>(n - 1) / 2) * BET_SEAT_SPACING;
  }
}

void MenuManager::SetBetIcon() {
  // A selection outside 1 to BOARD_COUNT - 1 falls back to icon 0, so one index is always chosen.
  int shown = selectedBoard >= 1 && selectedBoard < BOARD_COUNT ? selectedBoard : 0;
  for (int b = 0; b < BOARD_COUNT; ++b) {
    if (GameObject* icon = boardIcons[static_cast<std::size_t>(b)]) icon->SetActive(b == shown);
  }
}

Routine MenuManager::BetAnim() {
  // Bounds the seat loops below; a player count of 0 still presents the player's own seat.
  const int n = std::clamp(app().Shared<LudoController>().numberOfPlayers, 1, MAX_PLAYERS);
  PlaySfx(app(), Sfx::BET);
  GameManager* manager = app().Instance<GameManager>();
  // Stands in when there is no GameManager: with an empty list avatarAt returns an empty string
  // for every index.
  const std::vector<std::string> noAvatars;
  const std::vector<std::string>& avatars = manager ? manager->avatars : noAvatars;
  auto avatarAt = [&avatars](int index) {
    return index >= 0 && index < static_cast<int>(avatars.size()) ? avatars[static_cast<std::size_t>(index)]
                                                                   : std::string();
  };
  std::vector<std::string> matchAvatars;
  matchAvatars.push_back(avatarAt(manager ? manager->AvatarId() : 0));
  if (playerNames[0]) playerNames[0]->text = "You";
  for (int k = 1; k < n; ++k) {
    std::string avatar;
    std::string name;
    // Seat 0 is the player, so seat k shows bot k - 1. A seat without a bot name gets a random
    // avatar and a numbered name, "Player_3" for k = 2.
    if (isBotMatch && k - 1 < static_cast<int>(botNames.size())) {
      avatar = avatarAt(botAvatars[static_cast<std::size_t>(k - 1)]);
      name = botNames[static_cast<std::size_t>(k - 1)];
    } else {
      avatar = avatarAt(app().random().Range(0, static_cast<int>(avatars.size()), "avatar"));
      name = "Player_" + std::to_string(k + 1);
    }
    matchAvatars.push_back(avatar);
    if (playerNames[static_cast<std::size_t>(k)]) playerNames[static_cast<std::size_t>(k)]->text = name;
  }
  ShowSeats(n);
  for (int k = 0; k < n; ++k) {
    if (Image* picture = playerAvatars[static_cast<std::size_t>(k)]) picture->sprite = matchAvatars[static_cast<std::size_t>(k)];
  }
  // After the avatars, so that a picture already fetched is not drawn over.
  RequestOwnPicture();
  if (modeName_txt) modeName_txt->text = BoardName(static_cast<Boards>(selectedBoard));
  // Reports the bet as spent without changing the coin total; the amount travels on in the launch.
  GameAnalytics(app()).Resource(platform::ResourceFlow::Sink, "coins", static_cast<float>(currentBet), "bet_amount",
                                BoardName(static_cast<Boards>(selectedBoard)));
  ShowStakes(false, n);
  co_await WaitForSeconds(BET_SHOW_SECONDS);
  ShowStakes(true, n);
  co_await WaitForSeconds(POT_SHOW_SECONDS);
  // The avatars were kept in the coroutine across both waits, so the match receives the same ones
  // that were shown.
  HandOver(isOffline, std::move(matchAvatars));
}

void MenuManager::HandOver(bool offline, std::vector<std::string> avatars) {
  const LudoController& ludo = app().Shared<LudoController>();
  // An online record carries no bots, names or avatars, whatever the presentation showed.
  DataTransferInfo record(offline, ludo.numberOfPlayers, offline && isBotMatch,
                          offline && isBotMatch ? botNames : std::vector<std::string>{},
                          offline ? std::move(avatars) : std::vector<std::string>{});
  // Starts from the shared launch to keep the power-ups chosen in the loadout; HandOverMatch
  // replaces the whole struct, so a fresh one would lose them.
  LaunchedMatch launched = app().Shared<LaunchedMatch>();
  launched.playerAuto = false;
  // Read after both waits, so currentBet must not change during the presentation, or the match
  // would get another bet than the one reported.
  launched.bet = currentBet;
  HandOverMatch(app(), std::move(record), std::move(launched), offline);
}

}  // namespace coil
