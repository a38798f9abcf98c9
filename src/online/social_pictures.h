#pragma once

#include "online/facebook_service.h"

namespace coil {

class App;
class Image;

// Shows a profile picture in an image: the pixels become the phone's sprite of that user
// ("social/<id>") and the image draws it.
void ShowSocialPicture(App& app, Image& image, const ProfilePicture& picture);

}  // namespace coil
