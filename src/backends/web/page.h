#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace coil::web {

// A parameter of the page's address (`?seed=5` gives "5"); nothing when it is absent.
std::optional<std::string> PageParameter(const std::string& name);

// The server that served the page: its host and port, and whether the page came over https.
struct PageServer {
  std::string host;
  std::uint16_t port = 80;
  bool secure = false;
};
PageServer ServerOfPage();

// Browsers keep audio silent until the player's first gesture: the first tap, click or key
// resumes SDL's audio context.
void StartAudioAtFirstGesture();

}  // namespace coil::web
