#pragma once

// The social network's SDK as the game's social login service uses it: start-up, login with
// read permissions, graph requests for the player's name and profile pictures, logout.
// src/backends/local implements it with a configured profile; real providers plug in here.
//
// Threading: call everything on the main thread. Every callback runs on the main thread, from
// the implementation's per-frame dispatch, never inside the call that asked for it (so a caller
// may finish its own bookkeeping after asking).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/secret.h"

namespace coil::platform {

// A downloaded picture. Pixels are RGBA, 8 bits per channel, rows top to bottom, so
// rgba.size() == width * height * 4.
struct Texture {
  int width = 0;   // pixels
  int height = 0;  // pixels
  std::vector<std::uint8_t> rgba;
};

// The SDK's login for this app. The token authorises requests on the player's behalf: it is a
// secret and never logged; the game itself only reads the user id.
struct AccessToken {
  std::string userId;
  Secret token;
};

enum class HttpMethod { Get };

// A user id as the network gives them: 1 to 64 letters, digits, '_' or '-'. Ids come from other
// phones, so anything else is refused before it can reach a request path or a file name.
inline bool IsSocialUserId(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id) {
    const bool fine = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
    if (!fine) return false;
  }
  return true;
}

struct GraphResult {
  std::string error;  // empty on success; then `texture` or `values` holds the answer
  Texture texture;    // filled when the answer was a picture
  std::map<std::string, std::string, std::less<>> values;  // top-level fields of a JSON answer, as text
};

class Social {
 public:
  virtual ~Social() = default;

  // Starts the SDK; `onInitComplete` runs once when the start has finished, successfully or not
  // (IsInitialized tells which).
  virtual void Init(std::function<void()> onInitComplete) = 0;
  virtual bool IsInitialized() const = 0;
  // Tells the network that the app was opened (its install and retention figures).
  virtual void ActivateApp() = 0;

  // Opens the network's login with these read permissions, asked in this order.
  // `onResult` runs once whatever happens (granted, refused, cancelled, failed); the caller
  // reads IsLoggedIn afterwards, since a refused and a failed login look the same to the game.
  virtual void LogInWithReadPermissions(std::vector<std::string> permissions, std::function<void()> onResult) = 0;
  // May already be true right after Init: a login kept from an earlier run.
  virtual bool IsLoggedIn() const = 0;
  // The current login; empty when logged out.
  virtual std::optional<AccessToken> CurrentAccessToken() const = 0;
  virtual void LogOut() = 0;

  // A request to the social graph, such as "/me?fields=first_name,last_name" or
  // "/<user id>/picture". `accessToken`, when given, is sent as the access_token parameter by the
  // implementation, so the token never appears in a path that somebody might log. Several
  // requests may be outstanding; each `onResult` runs once, in the order the answers arrive, not
  // necessarily the order of the requests.
  virtual void GraphRequest(std::string path, HttpMethod method, std::optional<Secret> accessToken,
                            std::function<void(const GraphResult&)> onResult) = 0;
};

}  // namespace coil::platform
