#pragma once

#include <functional>
#include <string>
#include <vector>

namespace coil {

class App;

// The local player's profile: five values in the settings store, cached here. The stored values
// are the truth: every read refreshes its cache. The persistent GameManager holds one and
// forwards AvatarId, SocialName, GuestName, FacebookID, WelcomeReward and PlayerName to it.
class PlayerProfile {
 public:
  static constexpr const char* AVATAR_ID_KEY = "avatar_id_v2";
  static constexpr const char* SOCIAL_NAME_KEY = "social_name";
  static constexpr const char* GUEST_NAME_KEY = "guest_name";
  static constexpr const char* FACEBOOK_ID_KEY = "facebook_id";
  static constexpr const char* WELCOME_REWARD_KEY = "welcome_reward";
  static constexpr int NO_AVATAR = -1;
  static constexpr int GUEST_NUMBER_MIN = 1000;  // "Guest_1000" .. "Guest_9998"
  static constexpr int GUEST_NUMBER_END = 9999;  // excluded

  // `avatars`: the avatar pictures by avatar index (GameManager.avatars); must outlive this.
  PlayerProfile(App& app, const std::vector<std::string>& avatars);

  // Whether the player is logged in with the social SDK; unset means not logged in. The social
  // login service sets it when it arrives.
  std::function<bool()> isSocialLoggedIn;

  // Caches of the last read or write.
  int avatarId = NO_AVATAR;
  std::string socialName;
  std::string guestName;
  std::string facebookId;
  bool welcomeReward = false;

  int AvatarId();
  void SetAvatarId(int value);
  std::string SocialName();
  void SetSocialName(const std::string& value);
  std::string GuestName();
  void SetGuestName(const std::string& value);
  std::string FacebookID();
  void SetFacebookID(const std::string& value);
  // True exactly when the stored value is 1.
  bool WelcomeReward();
  void SetWelcomeReward(bool value);
  // The social name while logged in socially, else the guest name.
  std::string PlayerName();

  // Makes a guest profile unless an avatar is stored already.
  void SetupGuestProfile();
  // A random avatar and "Guest_" with four digits, both stored, then a cloud save request.
  void GenerateGuestProfile();

 private:
  bool LoggedInSocially() const { return isSocialLoggedIn && isSocialLoggedIn(); }

  App& app_;
  const std::vector<std::string>& avatars_;
};

}  // namespace coil
