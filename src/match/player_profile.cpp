/*
 * Keeps the local player's profile in the app's settings store, with a copy of each value in the
 * public fields. A getter goes back to the store and refreshes its field, so a field read directly
 * can lag behind until then; a setter writes both. Guest setup hangs on the avatar: when none is
 * stored, an avatar and a guest name are drawn and written through the same setters.
 */
#include "match/player_profile.h"

#include "engine/app/app.h"
#include "match/cloud_save_hook.h"

namespace coil {

PlayerProfile::PlayerProfile(App& app, const std::vector<std::string>& avatars) : app_(app), avatars_(avatars) {}

int PlayerProfile::AvatarId() {
  avatarId = app_.settings().GetInt(AVATAR_ID_KEY, NO_AVATAR);
  return avatarId;
}

void PlayerProfile::SetAvatarId(int value) {
  avatarId = value;
  app_.settings().SetInt(AVATAR_ID_KEY, value);
}

std::string PlayerProfile::SocialName() {
  socialName = app_.settings().GetString(SOCIAL_NAME_KEY, "");
  return socialName;
}

void PlayerProfile::SetSocialName(const std::string& value) {
  socialName = value;
  app_.settings().SetString(SOCIAL_NAME_KEY, value);
}

std::string PlayerProfile::GuestName() {
  guestName = app_.settings().GetString(GUEST_NAME_KEY, "");
  return guestName;
}

void PlayerProfile::SetGuestName(const std::string& value) {
  guestName = value;
  app_.settings().SetString(GUEST_NAME_KEY, value);
}

std::string PlayerProfile::FacebookID() {
  facebookId = app_.settings().GetString(FACEBOOK_ID_KEY, "");
  return facebookId;
}

void PlayerProfile::SetFacebookID(const std::string& value) {
  facebookId = value;
  app_.settings().SetString(FACEBOOK_ID_KEY, value);
}

bool PlayerProfile::WelcomeReward() {
  // Any stored number other than 1 reads as false, and so does an absent one, through the default
  // 0.
  welcomeReward = app_.settings().GetInt(WELCOME_REWARD_KEY, 0) == 1;
  return welcomeReward;
}

void PlayerProfile::SetWelcomeReward(bool value) {
  welcomeReward = value;
  app_.settings().SetInt(WELCOME_REWARD_KEY, value ? 1 : 0);
}

std::string PlayerProfile::PlayerName() { return LoggedInSocially() ? SocialName() : GuestName(); }

void PlayerProfile::SetupGuestProfile() {
  // The avatar alone decides, so a guest name stored without an avatar is replaced.
  if (AvatarId() == NO_AVATAR) GenerateGuestProfile();
}

void PlayerProfile::GenerateGuestProfile() {
  int count = static_cast<int>(avatars_.size());
  if (count == 0) app_.log().LogWarning("PlayerProfile: no avatars to choose from, using avatar 0");
  SetAvatarId(app_.random().Range(0, count, "avatar"));
  int number = app_.random().Range(GUEST_NUMBER_MIN, GUEST_NUMBER_END, "guest_name");
  SetGuestName("Guest_" + std::to_string(number));
  // Requested last, once both new values are in the settings store.
  app_.Shared<CloudSaveHook>().Request();
}

}  // namespace coil
