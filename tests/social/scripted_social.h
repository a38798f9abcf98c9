/*
 * Stands in for the social SDK and holds each callback until the test releases it. The service's
 * calls store their callbacks and count or record what was asked; FinishInit, FinishLogin and
 * Answer then set the state and run the matching callback. Init and login each have one slot, so a
 * second call before the finish replaces the first callback, while Graph requests queue up and can
 * be answered in any order by index.
 */
#pragma once

// A social SDK whose answers wait until the test gives them, in any order.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/social.h"

namespace coil::testing {

class ScriptedSocial final : public platform::Social {
 public:
  struct Request {
    std::string path;
    bool hadToken = false;
    std::function<void(const platform::GraphResult&)> onResult;
  };

  void Init(std::function<void()> done) override {
    ++inits;
    onInit = std::move(done);
  }
  bool IsInitialized() const override { return initialized; }
  void ActivateApp() override { ++activations; }
  void LogInWithReadPermissions(std::vector<std::string> permissions, std::function<void()> done) override {
    asked = std::move(permissions);
    onLogin = std::move(done);
  }
  bool IsLoggedIn() const override { return loggedIn; }
  std::optional<platform::AccessToken> CurrentAccessToken() const override {
    // A token exists only during a login, as the service reads the user's id from it.
    if (!loggedIn) return std::nullopt;
    return platform::AccessToken{userId, platform::Secret("token")};
  }
  void LogOut() override { loggedIn = false; }
  void GraphRequest(std::string path, platform::HttpMethod, std::optional<platform::Secret> token,
                    std::function<void(const platform::GraphResult&)> done) override {
    // An empty secret counts as no token, and only its presence is recorded.
    requests.push_back({std::move(path), token && !token->Empty(), std::move(done)});
  }

  void FinishInit(bool ok) {
    // The state is set before the callback runs, because the callback may ask IsInitialized at
    // once.
    initialized = ok;
    // Moved out first, so a callback that calls Init again fills the slot without replacing the
    // function being run.
    auto done = std::move(onInit);
    done();
  }
  void FinishLogin(bool granted) {
    loggedIn = granted;
    auto done = std::move(onLogin);
    done();
  }
  void Answer(size_t request, const platform::GraphResult& result) {
    // A callback may send another request, and the growing vector could then move its elements;
    // the local copy is unaffected. An index beyond the list throws std::out_of_range.
    auto done = std::move(requests.at(request).onResult);
    done(result);
  }

  bool initialized = false;
  bool loggedIn = false;
  std::string userId = "1001";
  int inits = 0;
  int activations = 0;
  std::vector<std::string> asked;
  std::vector<Request> requests;

 private:
  std::function<void()> onInit;
  std::function<void()> onLogin;
};

inline platform::GraphResult PictureOf(int width, int height) {
  platform::GraphResult r;
  r.texture.width = width;
  r.texture.height = height;
  // Four bytes a pixel, alpha included: 4 by 2 gives 32 bytes of 200.
  r.texture.rgba.assign(static_cast<size_t>(width * height * 4), 200);
  return r;
}

}  // namespace coil::testing
