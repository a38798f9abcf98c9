/*
 * Builds a SocialProvider, hands its ownership to the ServiceHub, and registers the same object
 * with the App and the FacebookService; moving the unique_ptr leaves the reference to it valid.
 */
#include "backends/local/social_install.h"

#include "engine/app/app.h"
#include "platform/facebook_service.h"
#include "services/service_hub.h"

namespace coil::local {

SocialProvider& InstallLocalSocial(App& app, SocialProfile profile, platform::Secret accessToken) {
  auto sdk = std::make_unique<SocialProvider>(std::move(profile));
  SocialProvider& installed = *sdk;
  app.AddService(installed);
  app.Shared<ServiceHub>().social = std::move(sdk);
  app.Shared<FacebookService>().Configure(&installed, std::move(accessToken));
  return installed;
}

}  // namespace coil::local
