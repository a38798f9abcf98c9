/*
 * Drives the social login from button to home menu as a chain of service callbacks. OnEnable
 * subscribes, Start initialises the service, and a tap or a login kept from before leads to the
 * name request; the loaded name fills the profile and asks for the picture, and the picture opens
 * the home menu. The service is shared, so the handlers are removed again in OnDisable. Buttons
 * are switched at each step so that login and logout are offered according to the current state.
 */
#include "online/fb_manager.h"

#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/game_object.h"
#include "match/cloud_save_hook.h"
#include "online/menu_hooks.h"
#include "match/game_manager.h"
#include "platform/social_pictures.h"
#include "services/game_analytics.h"

namespace coil {

namespace {

// Both overloads accept null, so a scene may leave out any of these elements.
void Show(Button* button, bool shown) {
  if (button) button->gameObject().SetActive(shown);
}
void Show(GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

}  // namespace

FacebookService& FbManager::Service() { return app().Shared<FacebookService>(); }

void FbManager::OnEnable() {
  FacebookService& fb = Service();
  LifeToken::Watch alive = Watcher();
  // Each subscription is keyed by this object; OnDisable removes by the same key, so an event
  // added here needs its Remove there.
  fb.OnIntialised.Add(this, [this] { OnIntialised(); }, alive);
  fb.OnAuthStatusUpdate.Add(this, [this](AuthStatus s) { OnAuthResponse(s); }, alive);
  fb.OnSocialNameLoaded.Add(this, [this](const std::string& name) { OnNameLoaded(name); }, alive);
  fb.OnProfilePictureLoaded.Add(this, [this](const std::string& id, const ProfilePicturePtr& p) { OnPictureLoaded(id, p); }, alive);
  fb.OnLoginFailed.Add(this, [this] { OnFacebookLoginFailed(); }, alive);
}

void FbManager::OnDisable() {
  FacebookService& fb = Service();
  fb.OnIntialised.Remove(this);
  fb.OnAuthStatusUpdate.Remove(this);
  fb.OnSocialNameLoaded.Remove(this);
  fb.OnProfilePictureLoaded.Remove(this);
  fb.OnLoginFailed.Remove(this);
}

void FbManager::Start() {
  // Not pressable until the network's SDK is ready; with no network at all a tap says why.
  if (fbLoginButton) fbLoginButton->interactable = Service().IsInitialized() || !Service().HasNetwork();
  if (fbLogoutButton) fbLogoutButton->gameObject().SetActive(Service().IsLoggedIn());
  if (fbLoginButtonSettings) fbLoginButtonSettings->gameObject().SetActive(!Service().IsLoggedIn());
  // Comes last, so that a report raised during Init finds the buttons already set up and its
  // changes are not overwritten by the lines above.
  Service().Init();
}

void FbManager::ShowConnecting() {
  if (fbLoginStatus) {
    fbLoginStatus->text = CONNECTING;
    fbLoginStatus->gameObject().SetActive(true);
  }
  Show(fbLoginButton, false);
  Show(guestButton, false);
}

void FbManager::OnIntialised() {
  if (fbLoginButton) fbLoginButton->interactable = true;
  // With no login kept, the start menu stays as it is and waits for a tap.
  if (!Service().IsLoggedIn()) return;
  // A login kept from an earlier run: straight on to the name.
  ShowConnecting();
  Show(fbLoginButtonSettings, false);
  Show(fbLogoutButton, true);
  Service().GetSocialName();
}

// AUTHENTICATING only shows the status line; any other status moves on to the name. Failures have
// their own event, handled by OnFacebookLoginFailed.
void FbManager::OnAuthResponse(AuthStatus status) {
  if (status == AuthStatus::AUTHENTICATING) {
    ShowConnecting();
    return;
  }
  Service().GetSocialName();
  Show(fbLoginButtonSettings, false);
  Show(fbLogoutButton, true);
}

void FbManager::OnNameLoaded(const std::string& name) {
  const std::string id = Service().GetFacebookId();
  if (mainMenuPlayerName) mainMenuPlayerName->text = name;
  GameManager* gm = app().Instance<GameManager>();
  if (gm) {
    // Stored before the picture is requested: OnPictureLoaded compares the id it receives with the
    // profile's and drops the picture if they differ. The cloud save is also requested only after
    // both values are set.
    gm->SetFacebookID(id);
    gm->SetSocialName(name);
  }
  app().Shared<CloudSaveHook>().Request();
  Service().GetProfilePicture(id);
  GameAnalytics(app()).Design("session:facebook");
  // A profile that already has an avatar keeps it; only one without gets a generated profile.
  if (gm && gm->AvatarId() == PlayerProfile::NO_AVATAR) gm->GenerateGuestProfile();
}

void FbManager::OnPictureLoaded(const std::string& id, const ProfilePicturePtr& picture) {
  GameManager* gm = app().Instance<GameManager>();
  if (!gm || id != gm->FacebookID() || !picture) return;  // another player's picture
  if (mainMenuProfilePicture) ShowSocialPicture(app(), *mainMenuProfilePicture, *picture);
  // The step from the start menu to the home menu is taken here, at the end of the chain, and the
  // reward offer follows once the home menu is up.
  Show(startMenu, false);
  Show(homeMenu, true);
  if (rewardManager) rewardManager->OfferRewardNow();
}

// Undoes ShowConnecting and the logged-in button state, so the player can try again or go on as a
// guest.
void FbManager::OnFacebookLoginFailed() {
  if (fbLoginStatus) fbLoginStatus->gameObject().SetActive(false);
  Show(fbLoginButton, true);
  Show(guestButton, true);
  Show(fbLoginButtonSettings, true);
  Show(fbLogoutButton, false);
}

void FbManager::OnLoginWithFacebook() {
  if (!Service().HasNetwork()) {
    // Not a failure of this try: no login can work here, and the player is told so.
    if (fbLoginStatus) {
      fbLoginStatus->text = NOT_SET_UP;
      fbLoginStatus->gameObject().SetActive(true);
    }
    Show(fbLoginButton, false);
    Show(fbLoginButtonSettings, false);
    Show(guestButton, true);
    return;
  }
  // Nothing is shown yet: the status line and the buttons follow from the events this raises.
  Service().Auth();
}

void FbManager::OnLogoutFacebook() {
  Service().LogOut();
  GameManager* gm = app().Instance<GameManager>();
  if (gm && gm->AvatarId() == PlayerProfile::NO_AVATAR) gm->GenerateGuestProfile();
  if (menuManager) menuManager->SetupGuestAccount();
  // Both login buttons come back, the one in the settings and the one on the start menu, since
  // either may have been hidden by the login.
  Show(fbLoginButtonSettings, true);
  Show(fbLoginButton, true);
  // The scene's choice: a logout button that hides itself, as the login button does.
  Show(fbLogoutButton, false);
}

}  // namespace coil
