#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/core/life_token.h"
#include "engine/render/runtime_sprites.h"
#include "platform/secret.h"
#include "platform/social.h"

namespace coil {

enum class AuthStatus { AUTHENTICATING = 0, AUTHENTICATED = 1 };

// A profile picture: the whole downloaded texture, pivot at its centre.
struct ProfilePicture {
  static constexpr const char* NAME = "fbProfilePic";
  std::string name = NAME;
  std::string userId;
  std::string sprite;  // the id it is drawn by once shown (RuntimeSprites)
  float pivotX = 0.5f;
  float pivotY = 0.5f;
  std::shared_ptr<const RuntimeSprite> pixels;
  int width() const { return pixels ? pixels->width : 0; }
  int height() const { return pixels ? pixels->height : 0; }
};
using ProfilePicturePtr = std::shared_ptr<const ProfilePicture>;

// The game's one gateway to the social network: starts its SDK, logs the player in, fetches the
// player's name and anyone's profile picture (kept for the run of the app), and reports every
// outcome through its five events. One per phone: app.Shared<FacebookService>(); the app gives
// it the SDK and the application access token (a setting, never logged).
class FacebookService {
 public:
  static constexpr const char* SOCIAL_NAME_PATH = "/me?fields=first_name,last_name";

  Event<> OnIntialised;
  Event<AuthStatus> OnAuthStatusUpdate;
  Event<std::string, ProfilePicturePtr> OnProfilePictureLoaded;
  Event<std::string> OnSocialNameLoaded;
  Event<> OnLoginFailed;
  // Every picture fetched in this run, by user id; never emptied.
  std::map<std::string, ProfilePicturePtr> profilePicturesCache;

  // `sdk` null: no social network here; Init then fails.
  void Configure(platform::Social* sdk, platform::Secret accessToken);

  void Init();
  bool IsInitialized() const;
  // False when no social network was configured on this device.
  bool HasNetwork() const { return sdk_ != nullptr; }
  void Auth();
  bool IsLoggedIn() const;
  void GetProfilePicture(const std::string& facebookUserId);
  void GetSocialName();
  std::string GetFacebookId() const;
  void LogOut();


 private:
  void OnInit();
  void OnLogInWithReadPermissions();
  void OnGetSocialName(const platform::GraphResult& result);
  void OnGetProfilePicture(const std::string& id, const platform::GraphResult& result);

  platform::Social* sdk_ = nullptr;
  platform::Secret accessToken_;
  LifeToken life_;  // SDK callbacks that outlive this do nothing
};

}  // namespace coil
