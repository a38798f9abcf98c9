#include "online/social_pictures.h"

#include "engine/app/app.h"
#include "engine/ui/image.h"

namespace coil {

void ShowSocialPicture(App& app, Image& image, const ProfilePicture& picture) {
  RuntimeSprites& sprites = app.Shared<RuntimeSprites>();
  if (sprites.Find(picture.sprite) != picture.pixels.get()) sprites.Put(picture.sprite, picture.pixels);
  image.sprite = picture.sprite;
}

}  // namespace coil
