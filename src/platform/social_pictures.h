#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/life_token.h"
#include "platform/facebook_service.h"

namespace coil {

class App;
class Image;

// Shows a profile picture in an image: the pixels become the phone's sprite of that user
// ("social/<id>") and the image draws it.
void ShowSocialPicture(App& app, Image& image, const ProfilePicture& picture);

// Images waiting for (or showing) players' social pictures, by user id: the seats of the lobby,
// the bet panel and the match. Listens to the picture event while any image waits, with one
// registration: one per image, each removed by the first picture to arrive, would leave the
// later pictures unheard. Owned by a component; `owner` is its watch.
class SocialPictureRequests {
 public:
  using OnShown = std::function<void(const ProfilePicture&)>;

  SocialPictureRequests(App& app, LifeToken::Watch owner) : app_(app), owner_(std::move(owner)) {}
  ~SocialPictureRequests();
  SocialPictureRequests(const SocialPictureRequests&) = delete;
  SocialPictureRequests& operator=(const SocialPictureRequests&) = delete;

  // Shows `fbId`'s picture in `image` once it is there (at once when cached); `shown` runs then.
  void Ask(const std::string& fbId, Image* image, OnShown shown = {});
  // A player who left: their images wait no more.
  void Forget(const std::string& fbId);
  void Clear();
  size_t Waiting() const;

 private:
  struct Request {
    std::string fbId;
    Image* image = nullptr;
    OnShown shown;
    bool done = false;
  };
  void OnPictureLoaded(const std::string& id, const ProfilePicturePtr& picture);
  void StopListeningWhenDone();

  App& app_;
  LifeToken::Watch owner_;
  std::vector<Request> requests_;
};

}  // namespace coil
