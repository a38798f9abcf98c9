#pragma once

#include <optional>
#include <string>

namespace coil::web {

// A parameter of the page's address (`?seed=5` gives "5"); nothing when it is absent.
std::optional<std::string> PageParameter(const std::string& name);

// The room service of the server that served the page: ws://HOST/ws, or wss:// on https.
std::string PageServerUrl();

// Browsers keep audio silent until the player's first gesture: the first tap, click or key
// resumes SDL's audio context.
void StartAudioAtFirstGesture();

}  // namespace coil::web
