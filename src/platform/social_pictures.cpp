/*
 * Shows downloaded profile pictures in UI images and keeps track of the images still waiting for
 * one. Ask records a request, makes sure of the single event registration and then asks the
 * service; OnPictureLoaded serves the matching requests and marks them done. Once no request is
 * left undone the listener is removed, and a later Ask adds it again.
 */
#include "platform/social_pictures.h"

#include "engine/app/app.h"
#include "engine/ui/image.h"

namespace coil {

void ShowSocialPicture(App& app, Image& image, const ProfilePicture& picture) {
  RuntimeSprites& sprites = app.Shared<RuntimeSprites>();
  if (sprites.Find(picture.sprite) != picture.pixels.get()) sprites.Put(picture.sprite, picture.pixels);
  image.sprite = picture.sprite;
}

SocialPictureRequests::~SocialPictureRequests() { app_.Shared<FacebookService>().OnProfilePictureLoaded.Remove(this); }

void SocialPictureRequests::Ask(const std::string& fbId, Image* image, OnShown shown) {
  // Recorded before the service is asked, so that a cached picture reported at once already finds
  // its request.
  requests_.push_back({fbId, image, std::move(shown), false});
  FacebookService& social = app_.Shared<FacebookService>();
  if (social.OnProfilePictureLoaded.CountOf(this) == 0) {
    social.OnProfilePictureLoaded.Add(
        this, [this](const std::string& id, const ProfilePicturePtr& picture) { OnPictureLoaded(id, picture); }, owner_);
  }
  social.GetProfilePicture(fbId);
}

void SocialPictureRequests::OnPictureLoaded(const std::string& id, const ProfilePicturePtr& picture) {
  if (!picture) return;
  for (Request& r : requests_) {
    if (r.fbId != id) continue;
    if (r.image) ShowSocialPicture(app_, *r.image, *picture);
    if (r.shown) r.shown(*picture);
    // Kept in the list rather than erased, so a newer picture of the same user still reaches this
    // image while others wait.
    r.done = true;
  }
  StopListeningWhenDone();
}

void SocialPictureRequests::Forget(const std::string& fbId) {
  std::erase_if(requests_, [&](const Request& r) { return r.fbId == fbId; });
  StopListeningWhenDone();
}

void SocialPictureRequests::Clear() {
  requests_.clear();
  StopListeningWhenDone();
}

size_t SocialPictureRequests::Waiting() const {
  size_t n = 0;
  for (const Request& r : requests_) n += r.done ? 0 : 1;
  return n;
}

void SocialPictureRequests::StopListeningWhenDone() {
  if (Waiting() == 0) app_.Shared<FacebookService>().OnProfilePictureLoaded.Remove(this);
}

}  // namespace coil
