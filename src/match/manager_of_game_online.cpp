// The online match: the master's board set-up, the seats by actor number, the hand-over of the
// turn, and the app going to the background.
#include <algorithm>
#include <charconv>

#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "match/dice_controller.h"
#include "match/frontend_seams.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "platform/multiplayer_service.h"
#include "match/match_sender.h"
#include "platform/player_properties.h"
#include "powerups/board_mode.h"
#include "match/re_roll_controller.h"
#include "match/match_mode.h"
#include "services/game_analytics.h"

namespace coil {

namespace {
constexpr int PUDDLE_LAYOUTS = 3;

// A player property as text; numbers are formatted, anything else is empty.
std::string PropertyText(const platform::Player& player, const std::string& key) {
  auto it = player.customProperties.find(key);
  if (it == player.customProperties.end()) return {};
  // Only text and 32-bit integers are read. A property of another type falls through to the same
  // empty string as a missing one, so callers cannot tell the two apart.
  if (const auto* text = std::get_if<std::string>(&it->second)) return *text;
  if (const auto* number = std::get_if<int32_t>(&it->second)) return std::to_string(*number);
  return {};
}

// The whole text must be one number that fits an int: "12" gives 12, while "", " 7", "12a" and an
// overflowing number give 0. A minus sign is accepted, so callers still have to check the range.
int ParseOrZero(const std::string& text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}
}  // namespace

// Each phone runs this, but only the master draws the board. The seats are left to InitAvatar,
// because the roster may not be known yet.
void ManagerOfGame::OnlineStart() {
  platform::Multiplayer* service = MultiplayerOf(app());
  const LudoController& ludo = app().Shared<LudoController>();
  if (service) service->SetEnableCloseConnection(true);  // the master removes absent players
  MatchSender* network = app().Instance<MatchSender>();
  BoardMode* board = app().Instance<BoardMode>();
  if (service && service->IsMasterClient() && network) {
    // Each count is raised to at least 1 so that no range passed to Draw is empty. With no
    // ladders, for example, the layout range is {0, 1}.
    int layouts = std::max(1, static_cast<int>(ladders.size()));
    int rows = board ? std::max(1, static_cast<int>(board->rowPoints.size())) : 1;
    int columns = board ? std::max(1, static_cast<int>(board->columnPoints.size())) : 1;
    // The layout, the puddles and the rattlesnakes' first row and column.
    network->Draw("InitBoard", {{0, layouts, "layout"}, {0, PUDDLE_LAYOUTS, "puddle"}, {0, rows, "rattle_row"},
                                {0, columns, "rattle_column"}});
  }
  InitPowers();
  StartCoroutine(InitAvatar());
  if (!WatchingOnline(app())) GameAnalytics(app()).Design(GameStartedEvent(MatchModeOf(app()), ludo.numberOfPlayers));
}

Routine ManagerOfGame::InitAvatar() {
  GameManager* gm = app().Instance<GameManager>();
  // The roster is tested before waiting, so a phone that already has it seats the players without
  // suspending. The lambda holds its own copy of the pointer, as it is evaluated again in later
  // frames.
  if (!(gm && gm->PlayersInitialized)) co_await WaitUntil([gm] { return gm && gm->PlayersInitialized; });
  SeatPlayers();
}

void ManagerOfGame::SeatPlayers() {
  platform::Multiplayer* service = MultiplayerOf(app());
  // Seating happens once: a second call would replace the picture requests and assign the seats
  // again. A missing service returns before the flag is set, so a later call can still do the
  // work.
  if (seated_ || !service) return;
  seated_ = true;
  socialPictureContainers = std::make_unique<SocialPictureRequests>(app(), Watcher());
  // This is a copy, not a live view. Players who leave later stay in it, which keeps the player
  // indexes stable for the rest of the match.
  photonPlayers = service->PlayerList();
  if (service->Watching()) {
    // By the roster: players who left before this phone came are in it, not in the room.
    photonPlayers.clear();
    for (int i : activePlayers) {
      const int actor = dicePlayers[i] ? dicePlayers[i]->multiplayerId : 0;
      const platform::Player* player = service->FindPlayer(actor);
      // Actor number 0 means that nobody plays the piece, so it is skipped. A player who has left
      // gets an entry with just the actor number, and name and avatar then fall back to their
      // defaults.
      if (actor != 0) photonPlayers.push_back(player ? *player : platform::Player{actor, false, {}});
    }
  }
  // Sorting by actor number gives a player the same index on all phones. Pieces and colours are
  // looked up by that index; only the seat differs from phone to phone.
  std::sort(photonPlayers.begin(), photonPlayers.end(),
            [](const platform::Player& a, const platform::Player& b) { return a.actorNumber < b.actorNumber; });
  if (photonPlayers.size() > MAX_PLAYERS) photonPlayers.resize(MAX_PLAYERS);
  const int count = static_cast<int>(photonPlayers.size());
  // Stays 0 when no entry is this phone's own, as for a watcher, and the seats then follow the
  // index order.
  int local = 0;
  for (int i = 0; i < count; ++i) {
    if (photonPlayers[i].actorNumber == service->LocalPlayer().actorNumber) local = i;
  }
  int seat = 0;
  // The two loops rotate the list so that the local player gets seat 0 and the turn order around
  // the table is kept. With four players and local = 2, indexes 2, 3, 0, 1 take seats 0, 1, 2, 3.
  for (int i = local; i < count; ++i) SetupAndSwapPlayersUI(i, seat);
  for (int i = 0; i < local; ++i) SetupAndSwapPlayersUI(i, seat);
  if (loading) loading->SetActive(false);
}

// `i` is the player index and `j` the next free seat, which moves on only when the player was
// placed. An index out of range returns with `j` unchanged.
void ManagerOfGame::SetupAndSwapPlayersUI(int i, int& j) {
  GameManager* gm = app().Instance<GameManager>();
  if (i < 0 || i >= static_cast<int>(photonPlayers.size()) || j < 0 || j >= MAX_PLAYERS) return;
  const platform::Player& player = photonPlayers[i];
  int avatarId = ParseOrZero(PropertyText(player, "avatar_id"));
  std::string picture;
  if (gm && !gm->avatars.empty()) {
    // An id outside the list falls back to the first avatar. With 10 avatars, ids 0 to 9 are used
    // as they are, while 10 and -1 both become 0.
    picture = gm->avatars[avatarId >= 0 && avatarId < static_cast<int>(gm->avatars.size()) ? avatarId : 0];
  }
  // A watcher's first seat is the first player's, not its own.
  std::string name = j == 0 && !WatchingOnline(app()) ? "You" : PropertyText(player, "player_name");
  PlayerUI& ui = playersRerolls[j].ui;
  if (ui.avatar) ui.avatar->sprite = picture;
  // The colour goes by player index, not by seat, so a player has the same colour on all phones.
  if (ui.border) ui.border->color = playerColors[i];
  if (ui.playerName) ui.playerName->text = name;
  SetResultsPlayer(app(), i, picture, name, playerColors[i]);
  if (std::string fbId = PropertyText(player, FB_ID_KEY); !fbId.empty() && socialPictureContainers) {
    const Color color = playerColors[i];
    // The avatar set above stands until the picture arrives. Name and colour are captured by value
    // because this call may have returned by then.
    socialPictureContainers->Ask(fbId, ui.avatar, [this, i, name, color](const ProfilePicture& p) {
      SetResultsPlayer(app(), i, p.sprite, name, color);
    });
  }
  PlayerMovement* piece = dicePlayers[i];
  if (DiceController* dice = DiceAtSeat(j); dice && piece) {
    dice->playerMovement = piece;
    if (dice->rollController) dice->rollController->playerController = piece;
    // The piece's own dice is the one of the seat it sits at on this phone.
    piece->diceController = dice;
  }
  // Recorded even when the seat has no dice or piece, since the seat is used up either way.
  playersMapping[i] = j;
  ++j;
}

void ManagerOfGame::ChangeTurn(int whosTurn, int lastTurn, Vec3 lastPos, int currentBoardIndex, int boardTurn) {
  StartCoroutine(ChangeTurnAysnc(whosTurn, lastTurn, lastPos, currentBoardIndex, boardTurn));
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references could dangle by the end of the frame.
Routine ManagerOfGame::ChangeTurnAysnc(int whosTurn, int lastTurn, Vec3 lastPos, int currentBoardIndex, int boardTurn) {
  co_await EndOfFrame();
  SendChangeTurn(whosTurn, lastTurn, lastPos, currentBoardIndex, boardTurn);
}

void ManagerOfGame::SendChangeTurn(int whosTurn, int lastTurn, Vec3 lastPos, int currentBoardIndex, int boardTurn) {
  if (MatchSender* network = app().Instance<MatchSender>()) {
    // Nothing about the turn is changed here. This phone is among the receivers and applies the
    // turn from the message, as the others do.
    network->Rpc("ChangeTurn", platform::RpcTarget::AllBufferedViaServer, int32_t{whosTurn}, int32_t{lastTurn},
                 lastPos, int32_t{currentBoardIndex}, int32_t{boardTurn});
  }
}

// Searches the list from match start, so a player who has left is still found. The pointer refers
// into photonPlayers and holds only while that list is unchanged.
const platform::Player* ManagerOfGame::GetPhotonPlayer(int actorNumber) const {
  for (const platform::Player& player : photonPlayers) {
    if (player.actorNumber == actorNumber) return &player;
  }
  return nullptr;
}

const platform::Player* ManagerOfGame::GetPhotonPlayerOtherThanMine() const {
  platform::Multiplayer* service = MultiplayerOf(app());
  if (!service || !service->InRoom()) return nullptr;
  const int local = service->LocalPlayer().actorNumber;
  // Among the players still in the room: the master role cannot go to one who has left.
  for (const platform::Player& player : photonPlayers) {
    // The list is sorted, so the lowest remaining actor number wins: with actors 1, 3 and 4, local
    // 1 and 3 gone, the result is 4. The pointer comes from the service, not from the stored copy.
    if (player.actorNumber != local && service->FindPlayer(player.actorNumber)) return service->FindPlayer(player.actorNumber);
  }
  return nullptr;
}

PlayerMovement* ManagerOfGame::LocalPiece() const {
  if (IsOfflineMatch()) return nullptr;
  platform::Multiplayer* service = MultiplayerOf(app());
  if (!service || !service->InRoom() || service->LocalPlayer().actorNumber == 0) return nullptr;
  return GetPlayer(service->LocalPlayer().actorNumber);
}

// Index 0 is also the answer when there is no local piece, so a caller that must tell the two
// apart has to ask LocalPiece.
int ManagerOfGame::LocalPlayerIndex() const {
  PlayerMovement* piece = LocalPiece();
  return piece ? piece->playerId : 0;
}

// Online this shrinks as players leave, while photonPlayers and activePlayers are not touched
// here.
int ManagerOfGame::RoomPlayerCount() const {
  platform::Multiplayer* service = MultiplayerOf(app());
  if (IsOfflineMatch() || !service || !service->InRoom()) return static_cast<int>(activePlayers.size());
  return static_cast<int>(service->PlayerList().size());
}

void ManagerOfGame::OnApplicationPause(bool paused) {
  platform::Multiplayer* service = MultiplayerOf(app());
  // A watcher has no seat for the others to hold while it is away.
  if (IsOfflineMatch() || !service || !service->IsConnectedAndReady() || service->Watching()) return;
  MatchSender* network = app().Instance<MatchSender>();
  const int local = service->LocalPlayer().actorNumber;
  const double now = app().time().unscaledTime;  // sees the time spent in the background
  if (paused) {
    pausedAtTime = now;
    if (service->IsMasterClient()) {
      // The master role is passed on before the app is suspended, since a phone in the background
      // cannot act as master. With no other player in the room it stays here.
      if (const platform::Player* other = GetPhotonPlayerOtherThanMine()) service->SetMasterClient(other->actorNumber);
    }
  } else if (now >= pausedAtTime + MatchSender::ABSENCE_LIMIT) {
    // Reached only on the return to the foreground; an absence of exactly the limit already counts
    // as too long.
    service->Disconnect();
  }
  if (network) network->Rpc("PlayerPaused", platform::RpcTarget::AllBuffered, paused, int32_t{local});
  // Flushed at once, because a suspended app may not get another frame in which to send what is
  // queued.
  service->SendAllOutgoingCommands();
}

void ManagerOfGame::OnApplicationQuit() {
  platform::Multiplayer* service = MultiplayerOf(app());
  if (!IsOfflineMatch() && service && service->IsConnectedAndReady()) service->Disconnect();
}

}  // namespace coil
