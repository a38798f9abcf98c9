/*
 * Plays the social SDK from a profile that can be loaded from a JSON file. Init, login and graph
 * requests do not answer inside the call: each queues a closure stamped with the dispatch count,
 * and Dispatch runs those that are old enough. Init's closure must have run before a login or a
 * graph request can succeed, and names also need a login. The profile is read when a closure runs,
 * so a switch changed between request and answer still counts. The login can be mirrored in a file
 * that the next Init reads.
 */
#include "backends/local/social_provider.h"

#include <png.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>


namespace coil::local {

namespace fs = std::filesystem;

namespace {

// The local network checks no token; this stands in for the one a real login hands out.
constexpr const char* LOCAL_TOKEN = "local-token";
constexpr const char* NAME_PATH = "/me?fields=";

// The key must exist, as at() otherwise throws the library's own exception; a value of another
// type is refused, not converted.
std::string TextAt(const nlohmann::json& j, const char* key, const std::string& where) {
  const auto& v = j.at(key);
  if (!v.is_string()) throw std::runtime_error(where + key + " must be a text");
  return v.get<std::string>();
}

// An absent key reads as false; a present one must be a real boolean, so 1 or "true" is refused.
bool FlagAt(const nlohmann::json& j, const char* key, const std::string& where) {
  if (!j.contains(key)) return false;
  if (!j.at(key).is_boolean()) throw std::runtime_error(where + key + " must be true or false");
  return j.at(key).get<bool>();
}

}  // namespace

SocialProfile LoadSocialProfile(const fs::path& file) {
  const std::string where = "social profile " + file.string() + ": ";
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read the social profile " + file.string());
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(in);
  } catch (const nlohmann::json::parse_error& e) {
    throw std::runtime_error(where + "not valid JSON (error at byte " + std::to_string(e.byte) + ")");
  }
  if (!j.is_object()) throw std::runtime_error(where + "must hold one JSON object");
  static constexpr const char* KNOWN[] = {"userId", "firstName", "lastName", "name", "picture", "pictures",
                                          "loggedIn", "loginFile", "fail"};
  // A misspelt key is refused here; without this loop it would be ignored and its default kept
  // unnoticed.
  for (const auto& [key, value] : j.items()) {
    if (std::find(std::begin(KNOWN), std::end(KNOWN), key) == std::end(KNOWN)) {
      throw std::runtime_error(where + "unknown key " + key);
    }
  }
  SocialProfile p;
  if (!j.contains("userId")) throw std::runtime_error(where + "userId is missing");
  p.userId = TextAt(j, "userId", where);
  if (!platform::IsSocialUserId(p.userId)) {
    throw std::runtime_error(where + "userId must be 1 to 64 letters, digits, '_' or '-'");
  }
  if (j.contains("firstName")) p.firstName = TextAt(j, "firstName", where);
  if (j.contains("lastName")) p.lastName = TextAt(j, "lastName", where);
  if (j.contains("name")) p.name = TextAt(j, "name", where);
  const fs::path folder = file.parent_path();
  // Joining with the profile's folder resolves relative paths: "me.png" named in /a/p.json gives
  // /a/me.png, while an absolute path replaces the folder.
  if (j.contains("picture")) p.picture = folder / TextAt(j, "picture", where);
  if (j.contains("pictures")) p.pictures = folder / TextAt(j, "pictures", where);
  if (j.contains("loginFile")) p.loginFile = folder / TextAt(j, "loginFile", where);
  p.loggedIn = FlagAt(j, "loggedIn", where);
  if (j.contains("fail")) {
    const auto& f = j.at("fail");
    const std::string at = where + "fail.";
    if (!f.is_object()) throw std::runtime_error(where + "fail must be an object");
    for (const auto& [key, value] : f.items()) {
      if (key != "init" && key != "login" && key != "name" && key != "picture") {
        throw std::runtime_error(at + "unknown key " + key);
      }
    }
    p.failInit = FlagAt(f, "init", at);
    p.failName = FlagAt(f, "name", at);
    p.failPicture = FlagAt(f, "picture", at);
    if (f.contains("login")) {
      const std::string login = TextAt(f, "login", at);
      if (login == "fail") p.login = SocialProfile::Login::Fail;
      else if (login == "cancel") p.login = SocialProfile::Login::Cancel;
      else if (login != "grant") throw std::runtime_error(at + "login must be grant, fail or cancel");
    }
  }
  return p;
}

std::optional<platform::Texture> ReadPng(const fs::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return std::nullopt;
  // Asking for RGBA makes libpng convert the image to four bytes a pixel, so a 2 by 3 picture
  // needs 24 bytes.
  image.format = PNG_FORMAT_RGBA;
  platform::Texture texture;
  texture.width = static_cast<int>(image.width);
  texture.height = static_cast<int>(image.height);
  texture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, texture.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return texture;
}

SocialProvider::SocialProvider(SocialProfile profile) : profile_(std::move(profile)) {}

void SocialProvider::Init(std::function<void()> onInitComplete) {
  Queue([this, done = std::move(onInitComplete)] {
    initialized_ = !profile_.failInit;
    if (initialized_) {
      std::ifstream kept(profile_.loginFile);
      std::string id;
      // The file counts only when its first line is this profile's user id, so a login kept for
      // another player is not taken over. An empty path simply fails to open.
      loggedIn_ = profile_.loggedIn || (kept && std::getline(kept, id) && id == profile_.userId);
    }
    if (done) done();
  });
}

void SocialProvider::LogInWithReadPermissions(std::vector<std::string> permissions, std::function<void()> onResult) {
  lastPermissions = std::move(permissions);
  Queue([this, done = std::move(onResult)] {
    // The callback carries no result, so callers look at IsLoggedIn afterwards. Fail and Cancel
    // both leave the login state as it was.
    if (initialized_ && profile_.login == SocialProfile::Login::Grant) KeepLogin(true);
    if (done) done();
  });
}

std::optional<platform::AccessToken> SocialProvider::CurrentAccessToken() const {
  if (!loggedIn_) return std::nullopt;
  return platform::AccessToken{profile_.userId, platform::Secret(LOCAL_TOKEN)};
}

// Takes effect at once, unlike a login, which waits in the queue.
void SocialProvider::LogOut() { KeepLogin(false); }

void SocialProvider::KeepLogin(bool on) {
  loggedIn_ = on;
  if (profile_.loginFile.empty()) return;
  std::error_code ignored;
  if (on) {
    std::ofstream(profile_.loginFile) << profile_.userId << '\n';
  } else {
    fs::remove(profile_.loginFile, ignored);
  }
}

void SocialProvider::GraphRequest(std::string path, platform::HttpMethod, std::optional<platform::Secret>,
                                  std::function<void(const platform::GraphResult&)> onResult) {
  // Recorded before the path moves into the closure. The method and the token play no part in the
  // answer.
  requests.push_back(path);
  Queue([this, path = std::move(path), done = std::move(onResult)] {
    const platform::GraphResult result = Answer(path);
    if (done) done(result);
  });
}

platform::GraphResult SocialProvider::Answer(const std::string& path) const {
  platform::GraphResult r;
  if (!initialized_) {
    r.error = "the SDK is not initialised";
    return r;
  }
  if (path.starts_with(NAME_PATH)) {
    if (!loggedIn_) r.error = "not logged in";
    else if (profile_.failName) r.error = "name request failed";
    if (!r.error.empty()) return r;
    if (profile_.firstName) r.values["first_name"] = *profile_.firstName;
    if (profile_.lastName) r.values["last_name"] = *profile_.lastName;
    if (profile_.name) r.values["name"] = *profile_.name;
    return r;
  }
  const std::string suffix = "/picture";
  // The length test demands a non-empty id: "/42/picture" has 11 characters and yields "42", while
  // "//picture" has 9 and is refused.
  if (path.size() > 1 + suffix.size() && path[0] == '/' && path.ends_with(suffix)) {
    const std::string id = path.substr(1, path.size() - 1 - suffix.size());
    if (profile_.failPicture) {
      r.error = "picture request failed";
      return r;
    }
    // The id reaches a file name: only plain ids, so no path can lead out of the folder.
    fs::path file;
    if (platform::IsSocialUserId(id)) {
      if (id == profile_.userId) file = profile_.picture;
      else if (!profile_.pictures.empty()) file = profile_.pictures / (id + ".png");
    }
    std::optional<platform::Texture> texture = file.empty() ? std::nullopt : ReadPng(file);
    // The pixels serve only the player, and only when no picture path is set; a path that cannot
    // be read ends in the error instead.
    if (!texture && id == profile_.userId && profile_.picture.empty()) texture = profile_.pictureTexture;
    if (!texture) {
      r.error = "no picture for that user";
      return r;
    }
    r.texture = std::move(*texture);
    return r;
  }
  r.error = "unknown request";
  return r;
}

void SocialProvider::Dispatch() {
  if (answers_.empty()) {  // most frames: no deque to build
    ++dispatches_;
    return;
  }
  // Taken out first: an answer that asks again waits for a later dispatch.
  std::deque<Pending> due;
  // Stamps never decrease along the queue, so the first one too young ends the search. A request
  // made at count 5 is passed over by the dispatch that starts at 5 and answered by the one that
  // starts at 6.
  while (!answers_.empty() && answers_.front().askedAt < dispatches_) {
    due.push_back(std::move(answers_.front()));
    answers_.pop_front();
  }
  // Counted before the answers run, so a request made by one of them gets the new count and also
  // waits out a whole dispatch.
  ++dispatches_;
  for (auto& pending : due) pending.answer();
}

}  // namespace coil::local
