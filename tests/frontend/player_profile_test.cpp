/*
 * Checks the player's profile, whose values live in the settings store while the profile's fields
 * are copies that a read refreshes. One part works on a bare profile over an app that is never
 * started, and counts the cloud saves it asks for. The other starts the whole app and goes through
 * the GameManager, which must give the same stored values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/headless/headless_runner.h"
#include "engine/app/app.h"
#include "match/cloud_save_hook.h"
#include "match/game_manager.h"
#include "match/player_profile.h"
#include "scenes/scenes.h"

namespace coil {
namespace {

class PlayerProfileTest : public ::testing::Test {
 protected:
  // Counts requests for a cloud save, not finished uploads.
  int Uploads() { return app.Shared<CloudSaveHook>().requests; }
  App app;
  // Eight entries, so valid avatar ids are 0 to 7. The list and the app stand before the profile
  // because members are built in this order and the profile takes both.
  std::vector<std::string> avatars{"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7"};
  PlayerProfile profile{app, avatars};
};

TEST_F(PlayerProfileTest, AbsentValuesReadAsNoProfile) {
  EXPECT_EQ(profile.AvatarId(), -1);
  EXPECT_EQ(profile.SocialName(), "");
  EXPECT_EQ(profile.GuestName(), "");
  EXPECT_EQ(profile.FacebookID(), "");
  EXPECT_FALSE(profile.WelcomeReward());
  // Reading an absent value must not store its default, or the phone would seem to have a profile.
  EXPECT_FALSE(app.settings().HasKey("avatar_id_v2"));
}

TEST_F(PlayerProfileTest, FirstGuestStartStoresARandomAvatarAndGuestNameAndAsksForACloudSave) {
  app.random().Script("avatar", {5});
  app.random().Script("guest_name", {9998});
  profile.SetupGuestProfile();
  EXPECT_EQ(app.settings().GetInt("avatar_id_v2", -1), 5);
  EXPECT_EQ(app.settings().GetString("guest_name"), "Guest_9998");
  EXPECT_EQ(profile.avatarId, 5);
  EXPECT_EQ(profile.guestName, "Guest_9998");
  // Avatar and name are two values but ask for one save together.
  EXPECT_EQ(Uploads(), 1);
}

TEST_F(PlayerProfileTest, UnscriptedGuestNamesHaveFourDigitsFrom1000To9998) {
  for (int i = 0; i < 200; ++i) {
    // GenerateGuestProfile draws anew each time; SetupGuestProfile would keep the first profile
    // and test one name 200 times.
    profile.GenerateGuestProfile();
    std::string name = app.settings().GetString("guest_name");
    // "Guest_" is 6 characters and the number 4. These checks stop the test before substr or stoi
    // could throw on a malformed name.
    ASSERT_EQ(name.size(), 10u) << name;
    ASSERT_EQ(name.substr(0, 6), "Guest_") << name;
    ASSERT_EQ(name.find_first_not_of("0123456789", 6), std::string::npos) << name;
    int number = std::stoi(name.substr(6));
    ASSERT_GE(number, 1000);
    ASSERT_LE(number, 9998);
    // A missing avatar reads as -1 and fails the range below.
    int avatar = app.settings().GetInt("avatar_id_v2", -1);
    ASSERT_GE(avatar, 0);
    ASSERT_LT(avatar, static_cast<int>(avatars.size()));
  }
}

TEST_F(PlayerProfileTest, ASecondGuestStartKeepsTheProfile) {
  app.random().Script("avatar", {2});
  app.random().Script("guest_name", {1234});
  profile.SetupGuestProfile();
  app.random().Script("avatar", {7});
  app.random().Script("guest_name", {4321});
  profile.SetupGuestProfile();
  EXPECT_EQ(profile.AvatarId(), 2);
  EXPECT_EQ(profile.GuestName(), "Guest_1234");
  EXPECT_EQ(Uploads(), 1);
  // The second script is still waiting, so no avatar was drawn at all, rather than drawn and
  // thrown away.
  EXPECT_EQ(app.random().ScriptedLeft("avatar"), 1u);
}

TEST_F(PlayerProfileTest, WelcomeRewardIsTrueOnlyForAStoredOne) {
  struct Case {
    int stored;
    bool reads;
  };
  // Exactly 1 counts as given; other nonzero values such as 2 and -1 do not.
  for (Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{-1, false}}) {
    app.settings().SetInt("welcome_reward", c.stored);
    EXPECT_EQ(profile.WelcomeReward(), c.reads) << "stored " << c.stored;
    EXPECT_EQ(profile.welcomeReward, c.reads);
  }
  profile.SetWelcomeReward(true);
  EXPECT_EQ(app.settings().GetInt("welcome_reward"), 1);
  profile.SetWelcomeReward(false);
  // The default of -1 tells a stored 0 from a key that is missing.
  EXPECT_EQ(app.settings().GetInt("welcome_reward", -1), 0);
}

TEST_F(PlayerProfileTest, PlayerNameIsTheSocialNameOnlyWhileLoggedInSocially) {
  bool loggedIn = false;
  // The profile asks this function for each name, and it sees loggedIn by reference, so changing
  // the variable is enough to log in or out.
  profile.isSocialLoggedIn = [&] { return loggedIn; };
  profile.SetSocialName("Ada Lovelace");
  profile.SetFacebookID("1001");
  app.random().Script("guest_name", {4242});
  profile.GenerateGuestProfile();
  EXPECT_EQ(profile.PlayerName(), "Guest_4242");
  loggedIn = true;
  EXPECT_EQ(profile.PlayerName(), "Ada Lovelace");
  loggedIn = false;  // logout keeps the stored profile
  EXPECT_EQ(profile.PlayerName(), "Guest_4242");
  EXPECT_EQ(app.settings().GetString("social_name"), "Ada Lovelace");
  EXPECT_EQ(app.settings().GetString("facebook_id"), "1001");
}

TEST_F(PlayerProfileTest, ReadsRefreshTheCachesFromTheStore) {
  profile.SetAvatarId(4);
  app.settings().SetInt("avatar_id_v2", 6);  // the cloud restore writes the store
  app.settings().SetString("guest_name", "Guest_5555");
  // The field keeps 4 after the store has changed to 6; only the call to AvatarId brings it up to
  // date.
  EXPECT_EQ(profile.avatarId, 4);
  EXPECT_EQ(profile.AvatarId(), 6);
  EXPECT_EQ(profile.avatarId, 6);
  // PlayerName reads the guest name from the store too and refreshes its copy on the way.
  EXPECT_EQ(profile.PlayerName(), "Guest_5555");
  EXPECT_EQ(profile.guestName, "Guest_5555");
}

}  // namespace
}  // namespace coil

namespace coil {
namespace {

TEST(PersistentProfile, TheGameManagerForwardsTheStoredProfile) {
  App app;
  StartApp(app);
  HeadlessRunner(app).Step();
  GameManager& manager = *app.Instance<GameManager>();
  // Only the name is scripted; the avatar is left to chance and checked against the manager's own
  // list.
  app.random().Script("guest_name", {1000});
  manager.SetupGuestProfile();
  EXPECT_EQ(manager.GuestName(), "Guest_1000");
  EXPECT_EQ(manager.PlayerName(), "Guest_1000");
  EXPECT_GE(manager.AvatarId(), 0);
  EXPECT_LT(manager.AvatarId(), static_cast<int>(manager.avatars.size()));
  EXPECT_EQ(app.settings().GetInt("avatar_id_v2", -1), manager.AvatarId());
}

}  // namespace
}  // namespace coil
