#pragma once

#include <string>

#include "platform/facebook_service.h"
#include "engine/world/component.h"

namespace coil {

class Button;
class GameObject;
class Image;
class LobbyMenu;
class RewardOffer;
class Text;

// The login screen: the social login and guest buttons of the start menu, the status line while
// a login runs, the login and logout buttons of the settings, and the way home with the
// player's social name and picture. After a login it keeps the social identity in the profile,
// saves the record to the cloud and offers the day's reward.
class FbManager : public Component {
 public:
  static constexpr const char* CONNECTING = "Connecting with Facebook...";
  static constexpr const char* NOT_SET_UP = "Facebook login is not set up here: play as guest";

  Button* fbLoginButton = nullptr;
  Button* fbLoginButtonSettings = nullptr;
  Button* fbLogoutButton = nullptr;
  Button* guestButton = nullptr;
  Text* fbLoginStatus = nullptr;
  GameObject* startMenu = nullptr;
  Text* mainMenuPlayerName = nullptr;
  Image* mainMenuProfilePicture = nullptr;
  GameObject* homeMenu = nullptr;
  RewardOffer* rewardManager = nullptr;
  LobbyMenu* menuManager = nullptr;

  void OnLoginWithFacebook();
  void OnLogoutFacebook();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  void OnIntialised();
  void OnAuthResponse(AuthStatus status);
  void OnNameLoaded(const std::string& name);
  void OnPictureLoaded(const std::string& id, const ProfilePicturePtr& picture);
  void OnFacebookLoginFailed();
  void ShowConnecting();
  FacebookService& Service();
};

}  // namespace coil
