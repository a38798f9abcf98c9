#pragma once

#include <string>
#include <vector>

#include "engine/core/life_token.h"

namespace coil {

class App;
class Image;

// A seat waiting for, or showing, a social profile picture.
struct SocialPictureContainer {
  std::string fbId;
  Image* image = nullptr;
};

// The seats of a lobby or a bet panel that show social pictures. Each request asks the social
// service for the picture and listens once; an answer shows on every seat of that id. A picture
// that never comes leaves the seat's avatar as it is.
class SocialPictureContainers {
 public:
  // `owner`: the component whose seats these are; nothing is called once it is gone.
  void Request(App& app, const std::string& fbId, Image* image, const void* key, LifeToken::Watch owner);
  void Forget(const std::string& fbId);
  void Clear() { containers_.clear(); }
  const std::vector<SocialPictureContainer>& containers() const { return containers_; }

 private:
  std::vector<SocialPictureContainer> containers_;
};

}  // namespace coil
