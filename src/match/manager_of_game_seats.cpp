// The seats of an offline match: avatars, names and colours of the panels.
#include "engine/app/app.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "match/frontend_seams.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"

namespace coil {

namespace {
// Returns a reference, so the empty case needs a static string that outlives the call. With three
// avatars, index 2 gives the last one, while -1 or 3 falls back to the first.
const std::string& AvatarOrFirst(const std::vector<std::string>& avatars, int index) {
  static const std::string NONE;
  if (avatars.empty()) return NONE;
  return index >= 0 && index < static_cast<int>(avatars.size()) ? avatars[index] : avatars.front();
}
}  // namespace

void ManagerOfGame::InitOfflineAvatars() {
  GameManager* gm = app().Instance<GameManager>();
  const LudoController& ludo = app().Shared<LudoController>();
  int avatarId = app().settings().GetInt(PlayerProfile::AVATAR_ID_KEY, PlayerProfile::NO_AVATAR);
  if (gm) gm->Profile().avatarId = avatarId;
  // A profile without an avatar shows the first one rather than none.
  std::string own = gm ? AvatarOrFirst(gm->avatars, avatarId) : std::string();
  PlayerUI& seat0 = playersRerolls[0].ui;
  if (seat0.avatar) seat0.avatar->sprite = own;
  if (seat0.playerName) seat0.playerName->text = "You";
  SetResultsPlayer(app(), 0, own, "You", playerColors[0]);
  if (FacebookService& social = app().Shared<FacebookService>(); social.IsLoggedIn()) {
    socialPictureContainers = std::make_unique<SocialPictureRequests>(app(), Watcher());
    // The results entry already holds the stored avatar, so the callback writes it again with the
    // fetched picture's sprite.
    socialPictureContainers->Ask(social.GetFacebookId(), seat0.avatar, [this](const ProfilePicture& picture) {
      SetResultsPlayer(app(), 0, picture.sprite, "You", playerColors[0]);
    });
  }

  // Seat 0 is filled above. MAX_PLAYERS caps the count so the per-seat arrays are not overrun;
  // with four players this fills seats 1 to 3, named Player_2 to Player_4.
  for (int k = 1; k < ludo.numberOfPlayers && k < MAX_PLAYERS; ++k) {
    std::string picture;
    std::string name = "Player_" + std::to_string(k + 1);
    if (gm) {
      const auto& info = gm->DataTransferInfo;
      // Avatars is indexed by seat. A seat past its end gets an empty picture, without seat 0's
      // fallback to the first avatar.
      if (k < static_cast<int>(info.Avatars.size())) picture = info.Avatars[k];
      // BotNames has no entry for the human, so it runs one behind the seats: seat 1 takes
      // BotNames[0].
      if (info.IsBotMatch && k - 1 < static_cast<int>(info.BotNames.size())) name = info.BotNames[k - 1];
    }
    PlayerUI& seat = playersRerolls[k].ui;
    if (seat.avatar) seat.avatar->sprite = picture;
    if (seat.playerName) seat.playerName->text = name;
    SetResultsPlayer(app(), k, picture, name, playerColors[k]);
  }
}

}  // namespace coil
