/*
 * Lets the player choose a match and starts it. The choices live in options_ alone: each tap
 * changes one field and calls Refresh, which repaints the whole screen from the options and the
 * coin balance, and Play hands the same options to LaunchMatch. BuildStartScreen makes the widgets
 * and stores their pointers in the component. Those pointers start as null and OnEnable also calls
 * Refresh, so Refresh checks the widgets before it uses them.
 */
#include "scenes/start_screen.h"

#include <algorithm>
#include <string>

#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "frontend/currency.h"
#include "frontend/menu_manager.h"
#include "match/game_manager.h"
#include "scenes/art_ids.h"
#include "scenes/scene_widgets.h"

namespace coil {

namespace {

constexpr Color CHOSEN = Color::Hex(0xffd54a);
constexpr Color NOT_CHOSEN = Color::White();
// The background lies here, the widgets one above it, and the changing labels of the lower buttons
// two above.
constexpr int ORDER = 1000;

// Sets the button's resting colour and also the picture's present colour, so the highlight shows
// at once.
void ShowChosen(Button* button, bool chosen) {
  if (!button) return;
  button->normalColor = chosen ? CHOSEN : NOT_CHOSEN;
  if (auto* image = button->GetComponent<Image>()) image->color = button->normalColor;
}

}  // namespace

void StartScreen::SelectPlayers(int players) {
  // Out-of-range counts move to the nearest end, 1 to 2 and 7 to 4, so one of the three buttons is
  // always highlighted.
  options_.players = std::clamp(players, 2, 4);
  Refresh();
}

void StartScreen::SelectBoard(Boards board) {
  options_.board = board;
  Refresh();
}

void StartScreen::ToggleBotMatch() {
  options_.botMatch = !options_.botMatch;
  Refresh();
}

void StartScreen::NextBet() {
  // From 100 this goes to 500, and from 1500 back to 0. A stake that is not in the ladder also
  // restarts at 0; that test comes first, because it + 1 may not be formed at the end.
  auto it = std::find(BETS.begin(), BETS.end(), options_.bet);
  options_.bet = (it == BETS.end() || it + 1 == BETS.end()) ? BETS.front() : *(it + 1);
  Refresh();
}

void StartScreen::Play() {
  // Tested again although Refresh disables the button, since the balance may have changed after
  // the last repaint and Play can be called directly.
  if (Currency(app()).TotalCoins() < options_.bet) return;
  // Playing from here is playing as a guest: the first match makes the guest profile.
  if (GameManager* manager = app().Instance<GameManager>()) manager->SetupGuestProfile();
  LaunchMatch(app(), options_);
}

void StartScreen::Refresh() {
  for (int i = 0; i < 3; ++i) ShowChosen(playerButtons[static_cast<std::size_t>(i)], options_.players == i + 2);
  // The buttons are indexed by the numeric value of Boards, just as BuildStartScreen casts them,
  // so the values must run from 0 to 3.
  for (int b = 0; b < 4; ++b) ShowChosen(boardButtons[static_cast<std::size_t>(b)], static_cast<int>(options_.board) == b);
  ShowChosen(botMatchToggle, options_.botMatch);
  if (botMatchText) botMatchText->text = options_.botMatch ? "Bot match: On" : "Bot match: Off";
  if (betText) betText->text = options_.bet == 0 ? "Bet: Free" : "Bet: " + std::to_string(options_.bet);
  int coins = Currency(app()).TotalCoins();
  if (coinsText) coinsText->text = "Coins: " + std::to_string(coins);
  // A stake above the balance stays selected and visible; only Play is switched off until it can
  // be paid.
  if (playButton) playButton->interactable = coins >= options_.bet;
}

MenuManager& BuildStartScreen(World& world) {
  using namespace widgets;
  GameObject& root = world.CreateObject("StartScreen");
  Transform* screen = &root.transform();
  MakeImage(world, "StartBackground", screen, {0, 0}, {5.4f, 9.6f}, art::START_BACKGROUND, Color::Hex(0x20304a),
            ORDER);
  StartScreen& start = root.AddComponent<StartScreen>();
  MakeText(world, "StartTitle", screen, {0, 3.7f}, {5.0f, 0.9f}, "Coil Rush", 0.8f, ORDER + 1).bold = true;
  start.coinsText = &MakeText(world, "StartCoinsText", screen, {0, 2.9f}, {4.0f, 0.4f}, "", 0.32f, ORDER + 1);

  // Ties the action to the life of the start screen and returns the button's address for storing
  // in its field.
  auto bind = [&start](Button& button, auto action) {
    button.onClick.Add([&start, action] { action(start); }, start.Watcher());
    return &button;
  };
  constexpr Vec2 CHOICE{1.5f, 0.6f};
  MakeText(world, "PlayersLabel", screen, {0, 2.2f}, {4.0f, 0.4f}, "Players", 0.34f, ORDER + 1);
  for (int players = 2; players <= 4; ++players) {
    Button& button = MakeButton(world, "Players" + std::to_string(players) + "Button", screen,
                                {(players - 3) * 1.7f, 1.6f}, CHOICE, std::to_string(players), art::CHOICE_BUTTON,
                                ORDER + 1);
    start.playerButtons[static_cast<std::size_t>(players - 2)] =
        bind(button, [players](StartScreen& s) { s.SelectPlayers(players); });
  }
  MakeText(world, "BoardLabel", screen, {0, 0.8f}, {4.0f, 0.4f}, "Board", 0.34f, ORDER + 1);
  for (int b = 0; b < 4; ++b) {
    auto board = static_cast<Boards>(b);
    std::string name = BoardName(board);
    // Two columns and two rows: board 2 lies at the left of the lower row, at (-1.25, -0.5).
    Vec2 at{b % 2 == 0 ? -1.25f : 1.25f, b < 2 ? 0.2f : -0.5f};
    Button& button = MakeButton(world, "Board" + name + "Button", screen, at, {2.3f, 0.6f}, name,
                                art::CHOICE_BUTTON, ORDER + 1);
    start.boardButtons[static_cast<std::size_t>(b)] = bind(button, [board](StartScreen& s) { s.SelectBoard(board); });
  }
  Button& bot = MakeButton(world, "BotMatchToggle", screen, {-1.25f, -1.5f}, {2.3f, 0.6f}, "", art::CHOICE_BUTTON,
                           ORDER + 1);
  start.botMatchToggle = bind(bot, [](StartScreen& s) { s.ToggleBotMatch(); });
  start.botMatchText = &MakeText(world, "BotMatchText", &bot.transform(), {0, 0}, {2.3f, 0.6f}, "", 0.28f, ORDER + 2,
                                 Color::Hex(0x1d2a3a));
  Button& bet = MakeButton(world, "BetButton", screen, {1.25f, -1.5f}, {2.3f, 0.6f}, "", art::CHOICE_BUTTON,
                           ORDER + 1);
  start.betButton = bind(bet, [](StartScreen& s) { s.NextBet(); });
  start.betText =
      &MakeText(world, "BetText", &bet.transform(), {0, 0}, {2.3f, 0.6f}, "", 0.28f, ORDER + 2, Color::Hex(0x1d2a3a));
  Button& play = MakeButton(world, "PlayButton", screen, {0, -3.0f}, {2.6f, 0.9f}, "Play", art::BUTTON, ORDER + 1);
  start.playButton = bind(play, [](StartScreen& s) { s.Play(); });

  MenuManager& menu = world.CreateObject("MenuManager").AddComponent<MenuManager>();
  menu.startScreen = &root;
  return menu;
}

}  // namespace coil
