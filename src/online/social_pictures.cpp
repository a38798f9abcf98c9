/*
 * Connects avatar images to the social service's picture event: a request records its seat,
 * listens under the caller's key, then asks, and the answer is matched to seats by id.
 */
#include "online/social_pictures.h"

#include "engine/app/app.h"
#include "engine/ui/image.h"
#include "online/facebook_service.h"

namespace coil {

void SocialPictureContainers::Request(App& app, const std::string& fbId, Image* image, const void* key,
                                      LifeToken::Watch owner) {
  FacebookService& social = app.Shared<FacebookService>();
  // Without a social network on this phone there is nobody to ask: the avatar stays.
  if (fbId.empty() || !image || !social.IsInitialized()) return;
  // Recorded before asking, because a cached picture is announced inside GetProfilePicture and the
  // listener must already find the seat.
  containers_.push_back({fbId, image});
  FacebookService* service = &social;
  social.OnProfilePictureLoaded.Add(
      key,
      [this, service, key](const std::string& id, const ProfilePicturePtr& picture) {
        service->OnProfilePictureLoaded.Remove(key);
        if (!picture) return;
        for (const SocialPictureContainer& container : containers_) {
          if (container.fbId == id && container.image) container.image->sprite = picture->sprite;
        }
      },
      owner);
  social.GetProfilePicture(fbId);
}

// Drops every seat of this id. Images keep the sprite they have, but a later answer no longer
// reaches them.
void SocialPictureContainers::Forget(const std::string& fbId) {
  std::erase_if(containers_, [&fbId](const SocialPictureContainer& c) { return c.fbId == fbId; });
}

}  // namespace coil
