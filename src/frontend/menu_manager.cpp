/*
 * Runs the menu scene from the first panel shown to the launch of a match. Start leads to the
 * login panel or the home screen, and a mode button goes through OpenMode, which records the mode
 * and then calls ChooseBoard and ChoosePlayers. Those two write the shared LudoController, and
 * ChooseBoard also sets the stake in Currency, so the later steps read their input from there.
 * StartGame branches on isOffline and isPrivate; a staged bot match ends in the same call with
 * isOffline set.
 */
#include "frontend/menu_manager.h"

#include "engine/app/app.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "match/bet_ladder.h"
#include "match/bet_prizes.h"
#include "match/currency.h"
#include "frontend/reward_manager.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "match/sound_manager.h"
#include "platform/facebook_service.h"
#include "online/launcher.h"
#include "online/private.h"
#include "platform/social_pictures.h"
#include "frontend/match_hand_over.h"
#include "frontend/toast.h"
#include "services/game_analytics.h"

namespace coil {

namespace {
void Show(GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}
void SetText(Text* text, int value) {
  if (text) text->text = std::to_string(value);
}
// A null button or one without an Image is passed over, so a scene may leave slots of the button
// arrays empty.
void Look(Button* button, const std::string& sprite) {
  if (!button) return;
  if (auto* image = button->GetComponent<Image>()) image->sprite = sprite;
}
}  // namespace

// Every visit of the menu starts with no bet chosen. Done as the scene is built rather than at
// the menu's first frame, so a match launched before that frame keeps its stake.
void MenuManager::Awake() {
  app().SetInstance<MenuManager>(this);
  // Zero also tells ChoosePlayers that no board has been chosen, which makes it skip ResetBet.
  Currency(app()).currentCoinBet = 0;
}

void MenuManager::Start() {
  // Music that is already playing is left alone, so coming back to the menu does not restart the
  // track.
  if (SoundManager* sound = app().Instance<SoundManager>(); sound && sound->MusicSource && !sound->MusicSource->isPlaying()) {
    sound->PlayMusic();
  }
  if (GuestBtn) GuestBtn->onClick.Add([this] { OnGuestButton(); }, Watcher());
  GameManager* manager = app().Instance<GameManager>();
  // Why the last match ended early (a lost server, too long away), until the next match starts.
  if (manager && !manager->lastExitMessage.empty()) ShowToast(world(), manager->lastExitMessage, EXIT_MESSAGE_SECONDS);
  // A missing GameManager counts as having no profile, so the login panel shows in that case too.
  bool hasProfile = manager && manager->AvatarId() != PlayerProfile::NO_AVATAR;
  // Without a profile the login panel shows; its guest button makes one and leads home.
  Show(loginPanel, !hasProfile);
  Show(menuHome, hasProfile);
  // The steps below need a profile; for a new player PlayGuest_Btn fills in the account and offers
  // the reward instead.
  if (!hasProfile) return;
  SetupGuestAccount();
  RequestOwnPicture();
  // A returning player goes straight home, so the day's reward is offered here.
  OfferReward();
}

// The player's own picture, on the home screen and the bet panel's first seat.
void MenuManager::RequestOwnPicture() {
  FacebookService& social = app().Shared<FacebookService>();
  // Without a social login the sprite chosen by SetupGuestAccount stays in place.
  if (!social.IsLoggedIn()) return;
  const std::string id = social.GetFacebookId();
  SocialPictures().Ask(id, avatarImg);
  SocialPictures().Ask(id, playerAvatars[0]);
}

// Built on first use and shared by the home screen and the bet seats; BetAnimMultiplayer clears it
// before asking for the room's pictures.
SocialPictureRequests& MenuManager::SocialPictures() {
  if (!socialPictureContainers) socialPictureContainers = std::make_unique<SocialPictureRequests>(app(), Watcher());
  return *socialPictureContainers;
}

void MenuManager::OfferReward() {
  // The wait for the internet clock runs as a coroutine of the RewardManager, not of the menu.
  // Without that component on this object no reward is offered.
  if (auto* rewards = GetComponent<RewardManager>()) rewards->StartCoroutine(rewards->OfferReward());
}

// Both counters are read again on each update, so code that changes the balance need not notify
// the menu.
void MenuManager::Update() {
  Currency currency(app());
  SetText(totalCoin_Txt, currency.TotalCoins());
  SetText(totalGem_Txt, currency.TotalGems());
}

void MenuManager::SetupGuestAccount() {
  GameManager* manager = app().Instance<GameManager>();
  if (!manager) return;
  int avatar = manager->AvatarId();
  // An index outside the avatar list keeps the present sprite, while the name below is still
  // updated.
  if (avatarImg && avatar >= 0 && avatar < static_cast<int>(manager->avatars.size())) {
    avatarImg->sprite = manager->avatars[static_cast<std::size_t>(avatar)];
  }
  if (playerName) playerName->text = manager->PlayerName();
}

void MenuManager::PlayGuest_Btn() {
  // The profile has to exist before SetupGuestAccount, which reads the avatar and name back from
  // the manager.
  if (GameManager* manager = app().Instance<GameManager>()) manager->SetupGuestProfile();
  Show(loginPanel, false);
  Show(menuHome, true);
  SetupGuestAccount();
  OfferReward();
}

void MenuManager::OnGuestButton() {
  PlayGuest_Btn();
  GameAnalytics(app()).Design("session:guest");
}

void MenuManager::Settings_Btn() { Show(popSettings, true); }

void MenuManager::Home_Btn() {
  Show(loginPanel, false);
  Show(menuHome, true);
  app().Shared<LaunchedMatch>().powerups.clear();
}

// Offline starts at two players and shows the row that changes the count, while the two public
// online modes fix it at 2 or 4. Private passes no title because its branch in OpenMode does not
// use one.
void MenuManager::OfflineMode_Btn() { OpenMode(true, false, 2, "Offline"); }
void MenuManager::TwoPlayerMode_Btn() { OpenMode(false, false, 2, "1 VS 1"); }
void MenuManager::FourPlayerMode_Btn() { OpenMode(false, false, 4, "4 Players"); }
void MenuManager::PrivateMode_Btn() { OpenMode(false, true, 2, nullptr); }

void MenuManager::OpenMode(bool offline, bool priv, int players, const char* title) {
  isOffline = offline;
  isPrivate = priv;
  Panel panel = priv ? Panel::Private : Panel::Play;
  if (priv) {
    if (privatePanel) privatePanel->Open();
  } else {
    // Keeps the name of an earlier private room from carrying over into a public or offline match.
    app().Shared<PrivateRoom>().RoomName.clear();
    Show(popPlay, true);
    Show(playPopupPlayers, offline);
    // Showing or hiding the player row changes what the popup contains, so the layout is rebuilt
    // after it.
    if (playPopupLayout) playPopupLayout->Rebuild();
    if (titleText && title) titleText->text = title;
  }
  // ChooseBoard may still see the previous mode's player count: going from four players to 1 VS 1,
  // its ResetBet runs with 4. ChoosePlayers then stores 2 and resets the bet again, so the call
  // with the right count comes last.
  ChooseBoard(0, panel);
  ChoosePlayers(players, panel);
  ClearBots();
}

void MenuManager::SelectedBoardMode(int boardID) { ChooseBoard(boardID, Panel::Play); }
void MenuManager::SelectedPrivateBoardMode(int boardID) { ChooseBoard(boardID, Panel::Private); }
void MenuManager::PlayersCount_Btn(int player) { ChoosePlayers(player, Panel::Play); }
void MenuManager::PrivatePlayersCount_Btn(int player) { ChoosePlayers(player, Panel::Private); }

void MenuManager::ChooseBoard(int boardID, Panel panel) {
  // A bad id changes nothing: the earlier board, stake and highlight all stay.
  if (boardID < 0 || boardID >= BOARD_COUNT) return;
  auto board = static_cast<Boards>(boardID);
  selectedBoard = boardID;
  app().Shared<LudoController>().boards = board;
  Currency currency(app());
  currency.currentCoinBet = BaseBet(board);
  // Having exactly the base bet is enough: for a bet of 100, 100 coins enable the start button and
  // 99 disable it.
  bool affordable = currency.TotalCoins() >= currency.currentCoinBet;
  Button* start = panel == Panel::Play ? startButton : privateStartButton;
  if (start) start->interactable = affordable;
  auto& buttons = panel == Panel::Play ? boardModes : privateBoardModes;
  for (int b = 0; b < BOARD_COUNT; ++b) {
    // Each button is repainted, which also takes the highlight off the previous choice.
    Look(buttons[static_cast<std::size_t>(b)], b == boardID ? selectedBoardSprite : currentBoardSprite);
  }
  if (app().Shared<LudoController>().numberOfPlayers >= 1) ResetBet(panel);
}

void MenuManager::ChoosePlayers(int player, Panel panel) {
  if (player < 2 || player > MAX_PLAYERS) return;
  app().Shared<LudoController>().numberOfPlayers = player;
  auto& buttons = panel == Panel::Play ? offlinePlayerCounts : privateOfflinePlayerCounts;
  // The three buttons stand for 2, 3 and 4 players, hence the offset: player 4 highlights index 2.
  for (int i = 0; i < 3; ++i) {
    Look(buttons[static_cast<std::size_t>(i)], i == player - 2 ? selectedSprite : currentCountSprite);
  }
  if (Currency(app()).currentCoinBet >= 1) ResetBet(panel);
}

void MenuManager::ClearBots() {
  // StartBotGame reads both lists with one index, so they are emptied together.
  botNames.clear();
  botAvatars.clear();
  isBotMatch = false;
}

void MenuManager::StartGame() {
  LudoController& ludo = app().Shared<LudoController>();
  Currency currency(app());
  if (isOffline) {
    // One stake per match, whatever taps or staged bots ask twice.
    if (currentBet <= 0 || ludo.numberOfPlayers <= 0 || betAnim_) return;
    // ChooseBoard stores the board's base bet in this field; the stake now being paid replaces it.
    currency.currentCoinBet = currentBet;
    currency.AddTotalCoins(-currentBet);
    SetText(totalCoin_Txt, currency.TotalCoins());
    SetBetIcon();
    Show(betPanel, true);
    betAnim_ = StartCoroutine(BetAnim());
    Show(popPlay, false);
    return;
  }
  // No coins are taken on the online paths here. BetAnimMultiplayer deducts this amount once the
  // room's presentation runs.
  currency.currentCoinBet = currentBet;
  if (isPrivate) {
    if (launcher) launcher->CreatePrivateMatch(selectedBoard, currentBet);
    if (privatePanel) privatePanel->Close();
  } else {
    if (launcher) launcher->JoinRoom(selectedBoard, currentBet);
    Show(popPlay, false);
  }
}

}  // namespace coil
