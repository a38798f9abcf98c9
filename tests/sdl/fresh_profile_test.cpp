// The game as a player starts it: two fresh profiles on one machine, each run of coilrush seeded
// from the operating system, so the two guests are not the same "Guest_NNNN"; --seed replays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/store/settings_store.h"

namespace coil {
namespace {

namespace fs = std::filesystem;

// A run of coilrush in a folder of its own: a guest at once, closed after a second of play.
std::string GuestOfFreshProfile(const fs::path& folder, const std::string& flags = {}) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string dirs = folder.string();
  // The window's system libraries, which SDL loads and unloads at run time, leave allocations that
  // the leak checker of a sanitized build cannot even name: this test is about guests, not those.
  const std::string command = "env -u COILRUSH_SERVER -u COILRUSH_APP_KEY ASAN_OPTIONS=detect_leaks=0 "
                              "SDL_VIDEODRIVER=offscreen "
                              "SDL_AUDIODRIVER=dummy XDG_DATA_HOME=" + dirs + " XDG_STATE_HOME=" + dirs +
                              " XDG_CONFIG_HOME=" + dirs + " " + COILRUSH_PATH + " --guest --quit-after 1 --mute --quiet " + flags +
                              " --profile " + (folder / "profile.db").string() + " > " + (folder / "out.txt").string() +
                              " 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << "see " << (folder / "out.txt");
  SettingsStore profile((folder / "profile.db").string());
  return profile.GetString("guest_name");
}

TEST(FreshProfile, TwoRunsMakeTwoDifferentGuests) {
  const fs::path root = fs::path(::testing::TempDir()) / "coilrush_fresh_profile";
  const std::string first = GuestOfFreshProfile(root / "one");
  const std::string second = GuestOfFreshProfile(root / "two");
  EXPECT_TRUE(first.starts_with("Guest_")) << first;
  EXPECT_TRUE(second.starts_with("Guest_")) << second;
  // One chance in 8,999 that two honest draws meet.
  EXPECT_NE(first, second);
}

TEST(FreshProfile, TheSameSeedMakesTheSameGuestForAReplay) {
  const fs::path root = fs::path(::testing::TempDir()) / "coilrush_seeded_profile";
  const std::string first = GuestOfFreshProfile(root / "one", "--seed 7");
  EXPECT_TRUE(first.starts_with("Guest_")) << first;
  EXPECT_EQ(GuestOfFreshProfile(root / "two", "--seed 7"), first);
}

}  // namespace
}  // namespace coil
