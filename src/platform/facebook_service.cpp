/*
 * Wraps the social SDK and turns its callbacks into events that the rest of the game listens to.
 * Configure comes first, since the other methods work through the SDK pointer it stores. Each
 * request has a matching On... method that reads the answer and raises the result, and failures of
 * start-up, login, name and picture requests all raise OnLoginFailed. Loaded pictures stay in a
 * cache by user id.
 */
#include "platform/facebook_service.h"

namespace coil {

// The SDK is held by plain pointer, so it has to outlive the calls made through it. The token is
// used for picture requests only.
void FacebookService::Configure(platform::Social* sdk, platform::Secret accessToken) {
  sdk_ = sdk;
  accessToken_ = std::move(accessToken);
}

// Once initialized, a further call returns without raising an event.
void FacebookService::Init() {
  if (IsInitialized()) return;
  if (!sdk_) {
    OnLoginFailed.Raise();
    return;
  }
  sdk_->Init([this, alive = life_.Watcher()] {
    // The answer may come after this service is gone, so the watcher is tested before any member
    // is touched. The other callbacks do the same.
    if (!alive.expired()) OnInit();
  });
}

bool FacebookService::IsInitialized() const { return sdk_ && sdk_->IsInitialized(); }
bool FacebookService::IsLoggedIn() const { return sdk_ && sdk_->IsLoggedIn(); }

// The SDK's callback carries no result, so success is read from its state.
void FacebookService::OnInit() {
  if (IsInitialized()) {
    sdk_->ActivateApp();
    OnIntialised.Raise();
  } else {
    OnLoginFailed.Raise();
  }
}

void FacebookService::Auth() {
  if (!sdk_) {
    OnLoginFailed.Raise();
    return;
  }
  sdk_->LogInWithReadPermissions({"public_profile", "gaming_profile", "gaming_user_picture"},
                                 [this, alive = life_.Watcher()] {
                                   if (!alive.expired()) OnLogInWithReadPermissions();
                                 });
  OnAuthStatusUpdate.Raise(AuthStatus::AUTHENTICATING);
}

void FacebookService::OnLogInWithReadPermissions() {
  if (IsLoggedIn()) {
    OnAuthStatusUpdate.Raise(AuthStatus::AUTHENTICATED);
  } else {
    OnLoginFailed.Raise();  // refused, cancelled and failed alike
  }
}

void FacebookService::GetSocialName() {
  if (!sdk_) {
    OnLoginFailed.Raise();
    return;
  }
  sdk_->GraphRequest(SOCIAL_NAME_PATH, platform::HttpMethod::Get, std::nullopt,
                     [this, alive = life_.Watcher()](const platform::GraphResult& result) {
                       if (!alive.expired()) OnGetSocialName(result);
                     });
}

void FacebookService::OnGetSocialName(const platform::GraphResult& result) {
  if (!result.error.empty()) {
    OnLoginFailed.Raise();
    return;
  }
  // First name "Ann" with last name "Lee" gives "Ann Lee", and without a last name just "Ann". The
  // full "name" field is used only when there is no first name.
  if (auto first = result.values.find("first_name"); first != result.values.end()) {
    std::string name = first->second;
    if (auto last = result.values.find("last_name"); last != result.values.end()) name += " " + last->second;
    OnSocialNameLoaded.Raise(name);
  } else if (auto full = result.values.find("name"); full != result.values.end()) {
    OnSocialNameLoaded.Raise(full->second);
  } else {
    OnLoginFailed.Raise();
  }
}

// The id becomes part of the request path, so its form is checked first. A cached picture is
// announced before this call returns, so listeners must be added beforehand.
void FacebookService::GetProfilePicture(const std::string& facebookUserId) {
  if (!platform::IsSocialUserId(facebookUserId) || !sdk_) {
    OnLoginFailed.Raise();
    return;
  }
  if (auto cached = profilePicturesCache.find(facebookUserId); cached != profilePicturesCache.end()) {
    const ProfilePicturePtr picture = cached->second;  // a listener may replace the entry
    OnProfilePictureLoaded.Raise(facebookUserId, picture);
    return;
  }
  sdk_->GraphRequest("/" + facebookUserId + "/picture", platform::HttpMethod::Get, accessToken_,
                     [this, alive = life_.Watcher(), id = facebookUserId](const platform::GraphResult& result) {
                       if (!alive.expired()) OnGetProfilePicture(id, result);
                     });
}

void FacebookService::OnGetProfilePicture(const std::string& id, const platform::GraphResult& result) {
  if (!result.error.empty()) {
    OnLoginFailed.Raise();
    return;
  }
  auto picture = std::make_shared<ProfilePicture>();
  picture->userId = id;
  // The sprite's name derives from the id: "42" gives "social/42".
  picture->sprite = "social/" + id;
  auto pixels = std::make_shared<RuntimeSprite>();
  pixels->width = result.texture.width;
  pixels->height = result.texture.height;
  pixels->rgba = result.texture.rgba;
  // Cropped before the pixels are handed to the picture, so listeners only get the round version.
  CropToCircle(*pixels);
  picture->pixels = std::move(pixels);
  ProfilePicturePtr stored = std::move(picture);
  // Cached before the event, so a listener asking again for this id is served from the cache. The
  // local pointer keeps the picture alive while listeners run.
  profilePicturesCache[id] = stored;
  OnProfilePictureLoaded.Raise(id, stored);
}

// Empty without an SDK or a current access token.
std::string FacebookService::GetFacebookId() const {
  if (!sdk_) return {};
  auto token = sdk_->CurrentAccessToken();
  return token ? token->userId : std::string();
}

// Cached pictures are kept, and no event is raised here.
void FacebookService::LogOut() {
  if (sdk_) sdk_->LogOut();
}

}  // namespace coil
