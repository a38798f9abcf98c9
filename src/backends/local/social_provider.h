#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/app/frame_service.h"
#include "platform/social.h"

namespace coil::local {

// What the local social network knows: the player, other users' pictures, and switches that
// make its steps fail, so every path of a login runs on a desktop and in tests.
struct SocialProfile {
  std::string userId;
  std::optional<std::string> firstName;  // each of the three may be absent, as on the network
  std::optional<std::string> lastName;
  std::optional<std::string> name;
  std::filesystem::path picture;   // the player's PNG; empty: `pictureTexture`, if any
  std::optional<platform::Texture> pictureTexture;  // the player's picture given as pixels (tools, tests)
  std::filesystem::path pictures;  // folder of <user id>.png of other users; empty: none
  bool loggedIn = false;           // a login kept from an earlier run
  // A login kept across runs: holds the user id while logged in. Empty: kept in memory only.
  std::filesystem::path loginFile;
  bool failInit = false;
  enum class Login { Grant, Fail, Cancel } login = Login::Grant;
  bool failName = false;
  bool failPicture = false;
};

// Reads a profile from a JSON file (docs/social.md has the keys); paths are taken from the
// file's folder. Throws std::runtime_error naming the file and the key at fault.
SocialProfile LoadSocialProfile(const std::filesystem::path& file);

// A PNG file as RGBA pixels; nothing when it cannot be read as one.
std::optional<platform::Texture> ReadPng(const std::filesystem::path& file);

// The social SDK on this machine: answers from a SocialProfile on the main thread, in the first
// Dispatch after a whole one has passed since the request, so that a player sees the wait for
// at least one frame wherever in a frame the request was made (a tap comes before the frame's
// dispatch). Add it to the App as a frame service.
class SocialProvider final : public platform::Social, public FrameService {
 public:
  explicit SocialProvider(SocialProfile profile);

  void Init(std::function<void()> onInitComplete) override;
  bool IsInitialized() const override { return initialized_; }
  void ActivateApp() override { ++activations; }
  void LogInWithReadPermissions(std::vector<std::string> permissions, std::function<void()> onResult) override;
  bool IsLoggedIn() const override { return loggedIn_; }
  std::optional<platform::AccessToken> CurrentAccessToken() const override;
  void LogOut() override;
  void GraphRequest(std::string path, platform::HttpMethod method, std::optional<platform::Secret> accessToken,
                    std::function<void(const platform::GraphResult&)> onResult) override;

  void Dispatch() override;
  bool HasPendingWork() const override { return !answers_.empty(); }

  SocialProfile& profile() { return profile_; }
  int activations = 0;
  std::vector<std::string> lastPermissions;
  std::vector<std::string> requests;  // graph paths asked, in order

 private:
  platform::GraphResult Answer(const std::string& path) const;
  void KeepLogin(bool on);

  SocialProfile profile_;
  bool initialized_ = false;
  bool loggedIn_ = false;
  struct Pending {
    std::uint64_t askedAt;  // dispatches done when asked
    std::function<void()> answer;
  };
  void Queue(std::function<void()> answer) { answers_.push_back({dispatches_, std::move(answer)}); }
  std::deque<Pending> answers_;
  std::uint64_t dispatches_ = 0;
};

}  // namespace coil::local
