#pragma once

#include "backends/local/social_provider.h"
#include "platform/secret.h"

namespace coil {
class App;
}

namespace coil::local {

// Installs the local social network into one phone before its first scene: the SDK in the
// ServiceHub, dispatched every frame, and given with the application access token to the
// phone's FacebookService. Returns the SDK, for tests and tools that change its switches.
SocialProvider& InstallLocalSocial(App& app, SocialProfile profile, platform::Secret accessToken = {});

}  // namespace coil::local
