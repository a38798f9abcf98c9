/*
 * Tests the local social network, which reads a player from a JSON profile and answers like the
 * real one. Each test writes its files into its own temporary folder, loads the profile and drives
 * the provider by hand with Dispatch. Answers need two dispatches, which Settle and Ask take care
 * of. The cases cover a full session with a login kept on disk, the switches that make steps fail,
 * and the messages for bad profiles.
 */
#include "backends/local/social_provider.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace coil::local {
namespace {

namespace fs = std::filesystem;

struct TempFolder {
  // Process id and test name together keep tests that run at the same time in separate folders.
  fs::path path = fs::temp_directory_path() / ("social-" + std::to_string(getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempFolder() {
    // Clears what an earlier process with the same id may have left behind.
    fs::remove_all(path);
    fs::create_directories(path / "friends");
  }
  ~TempFolder() { fs::remove_all(path); }
  fs::path Write(const std::string& name, const std::string& text) const {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(path / name) << text;
    return path / name;
  }
};

void WritePng(const fs::path& file, int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(static_cast<size_t>(width * height * 4), 128);
  // A row stride of 0 lets libpng work it out from the width and format.
  ASSERT_TRUE(png_image_write_to_file(&image, file.c_str(), 0, pixels.data(), 0, nullptr));
}

// Answers come once a whole dispatch has passed since the request.
void Settle(SocialProvider& sdk) {
  sdk.Dispatch();
  sdk.Dispatch();
}

platform::GraphResult Ask(SocialProvider& sdk, const std::string& path) {
  platform::GraphResult got;
  // A marker that a real answer overwrites, so silence can be told from an answer with an empty
  // error.
  got.error = "no answer";
  sdk.GraphRequest(path, platform::HttpMethod::Get, std::nullopt, [&got](const platform::GraphResult& r) { got = r; });
  sdk.Dispatch();
  EXPECT_EQ(got.error, "no answer") << "not in the first dispatch after the request";
  sdk.Dispatch();
  return got;
}

TEST(SocialProvider, PlaysTheNetworkFromAProfileFile) {
  TempFolder folder;
  WritePng(folder.path / "me.png", 3, 2);
  WritePng(folder.path / "friends" / "2002.png", 5, 5);
  // The picture, the folder and the login file are given as relative names and are found beside
  // the profile, not in the working directory.
  const fs::path file = folder.Write("profile.json", R"({"userId":"1001","firstName":"Ada","lastName":"Lovelace",
      "picture":"me.png","pictures":"friends","loginFile":"login"})");
  SocialProvider sdk(LoadSocialProfile(file));
  bool started = false;
  sdk.Init([&] { started = true; });
  Settle(sdk);
  ASSERT_TRUE(started);
  EXPECT_TRUE(sdk.IsInitialized());
  EXPECT_FALSE(sdk.IsLoggedIn());
  // Even with the SDK started, the name needs a login.
  EXPECT_EQ(Ask(sdk, "/me?fields=first_name,last_name").error, "not logged in");

  sdk.LogInWithReadPermissions({"public_profile"}, [] {});
  Settle(sdk);
  ASSERT_TRUE(sdk.IsLoggedIn());
  EXPECT_EQ(sdk.CurrentAccessToken()->userId, "1001");
  const auto name = Ask(sdk, "/me?fields=first_name,last_name");
  EXPECT_EQ(name.values.at("first_name"), "Ada");
  EXPECT_EQ(name.values.at("last_name"), "Lovelace");
  // The profile gives only a first and a last name, and the provider does not make up a full one.
  EXPECT_FALSE(name.values.contains("name"));

  const auto mine = Ask(sdk, "/1001/picture");
  EXPECT_EQ(mine.error, "");
  EXPECT_EQ(mine.texture.width, 3);
  // 3 by 2 pixels of four bytes make 24.
  EXPECT_EQ(mine.texture.rgba.size(), 3u * 2u * 4u);
  EXPECT_EQ(Ask(sdk, "/2002/picture").texture.width, 5);
  EXPECT_EQ(Ask(sdk, "/3003/picture").error, "no picture for that user");
  // Used as a path, this id would lead from the friends folder to me.png, which exists. The
  // refusal shows that the id is not followed as one.
  EXPECT_EQ(Ask(sdk, "/../me/picture").error, "no picture for that user");

  // The login is kept for the next run, and a logout forgets it.
  SocialProvider nextRun(LoadSocialProfile(file));
  nextRun.Init([] {});
  Settle(nextRun);
  EXPECT_TRUE(nextRun.IsLoggedIn());
  nextRun.LogOut();
  SocialProvider afterLogout(LoadSocialProfile(file));
  afterLogout.Init([] {});
  Settle(afterLogout);
  EXPECT_FALSE(afterLogout.IsLoggedIn());
}

TEST(SocialProvider, SwitchesMakeEachStepFail) {
  TempFolder folder;
  const struct {
    // Each text becomes the value of "fail", so the first row gives
    // {"userId":"1001","name":"Ada","fail":{"init":true}}.
    const char* fail;
    bool initialised;
    bool loggedIn;
    bool nameFails;
  } cases[] = {
      {R"({"init":true})", false, false, true},
      {R"({"login":"cancel"})", true, false, true},
      {R"({"login":"fail"})", true, false, true},
      {R"({"name":true})", true, true, true},
      {R"({"picture":true})", true, true, false},
  };
  // The profile names no login file, so a login granted in one row does not carry over to the
  // next.
  for (const auto& c : cases) {
    const fs::path file = folder.Write("profile.json", std::string(R"({"userId":"1001","name":"Ada","fail":)") + c.fail + "}");
    SocialProvider sdk(LoadSocialProfile(file));
    sdk.Init([] {});
    Settle(sdk);
    // Asked for even where the start failed: the first row expects that no login comes from an SDK
    // that is not initialised.
    sdk.LogInWithReadPermissions({}, [] {});
    Settle(sdk);
    EXPECT_EQ(sdk.IsInitialized(), c.initialised) << c.fail;
    EXPECT_EQ(sdk.IsLoggedIn(), c.loggedIn) << c.fail;
    // A name fails through its own switch or for want of a login, so only the picture row gets
    // one.
    EXPECT_EQ(!Ask(sdk, "/me?fields=first_name,last_name").error.empty(), c.nameFails) << c.fail;
    EXPECT_FALSE(Ask(sdk, "/1001/picture").error.empty()) << "no picture configured";
  }
}

TEST(SocialProvider, ABadProfileFileIsRefusedNamingWhatToFix) {
  TempFolder folder;
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"name":"Ada"})", "userId is missing"},
      {R"({"userId":"10/01"})", "userId must be 1 to 64 letters"},
      {R"({"userId":"1001","nmae":"Ada"})", "unknown key nmae"},
      {R"({"userId":"1001","fail":{"login":"maybe"}})", "fail.login must be grant, fail or cancel"},
      {R"({"userId":1001})", "userId must be a text"},
      {R"({"userId":)", "not valid JSON"},
  };
  for (const auto& c : cases) {
    // The same file is overwritten for each row.
    const fs::path file = folder.Write("profile.json", c.text);
    try {
      LoadSocialProfile(file);
      // Reached only if the bad profile was accepted; the loop then goes on with the next row.
      ADD_FAILURE() << c.text;
    } catch (const std::runtime_error& e) {
      // The message has to hold both the reason and the file's path, so that whoever wrote the
      // profile knows what to change and where.
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace coil::local
