/*
 * Gives an App one known player, an empty set of cloud data in memory and a clock driven by hand,
 * so that a run needs no network and repeats exactly.
 */
#include "app/headless_login.h"

#include "backends/clock/manual_internet_clock.h"
#include "backends/local/memory_cloud_database.h"
#include "backends/local/social_install.h"
#include "engine/app/app.h"
#include "services/service_hub.h"

namespace coil {

void InstallHeadlessLogin(App& app) {
  local::SocialProfile player;
  player.userId = "1001";
  player.firstName = "Ada";
  player.lastName = "Lovelace";
  // The pixel buffer holds 2 x 2 pixels of 4 bytes each, hence 16.
  player.pictureTexture = platform::Texture{2, 2, std::vector<std::uint8_t>(16, 200)};
  local::InstallLocalSocial(app, std::move(player));
  ServiceHub& hub = app.Shared<ServiceHub>();
  hub.cloudDatabase = std::make_unique<MemoryCloudDatabase>();
  hub.internetClock = std::make_unique<ManualInternetClock>();
}

}  // namespace coil
