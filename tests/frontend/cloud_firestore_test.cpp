/*
 * Starts a phone against a fake cloud database and checks when the player's record is downloaded,
 * uploaded or left alone. A local SavedLocally of 1 means the phone has synced before; without it
 * the first start reads the cloud document and holds uploads back until the answer is in. The fake
 * keeps reads waiting until a test answers them from another thread, and the frames stepped
 * afterwards let the game take the answer in. Tests then compare the local settings with the
 * documents and the list of writes.
 */
#include "frontend/cloud_firestore.h"

#include <gtest/gtest.h>

#include "match/cloud_save_hook.h"
#include "frontend/login_fixture.h"
#include "frontend/reward_timer.h"
#include "frontend/tutorial.h"
#include "match/game_manager.h"

namespace coil {
namespace {

using platform::Fields;
using testing::DOCUMENT;
using testing::Phone;
using testing::T0;

// The 5000 coins differ from the 300 that several tests store locally, so a check on coins shows
// which side won. The reward timer is empty although the reward day is 4, which the last test
// depends on.
const Fields STORED_RECORD = {
    {"AdValue", std::int64_t{3}},          {"RewardDay", std::int64_t{4}},       {"RewardTimer", std::string("")},
    {"TotalCoins", std::int64_t{5000}},    {"TotalGems", std::int64_t{70}},      {"TotalShields", std::int64_t{2}},
    {"TotalBoosts", std::int64_t{0}},      {"TotalMagnets", std::int64_t{1}},    {"TotalFreezes", std::int64_t{0}},
    {"TotalSwappings", std::int64_t{0}},   {"AvatarIdv2", std::int64_t{5}},      {"SocialName", std::string("Ada Lovelace")},
    {"GuestName", std::string("Guest_4321")}, {"FacebookID", std::string("1001")}, {"WelcomeReward", true},
};

// A phone with no cloud database never gets an answer: a wait for one would keep an idle
// window running frames for ever.
TEST(CloudFirestore, WithNoCloudDatabaseTheMenuHasNothingToWaitFor) {
  // A bare App is used here instead of Phone, because Phone brings the fake database with it.
  App app;
  app.settings().SetString(Tutorial::FIRST_TIME_KEY, "NO");  // the first run's hint moves
  HeadlessRunner runner(app);
  StartApp(app);
  // Gives the menu time to settle; after that nothing may ask for more frames.
  runner.AdvanceSeconds(3);
  EXPECT_FALSE(app.NeedsFrames());
  EXPECT_EQ(app.settings().GetInt("SavedLocally", 0), 0) << "nothing was saved in a cloud";
}

TEST(CloudFirestore, TheFirstStartRestoresTheRecordAndTheCopyUploadsNothing) {
  Phone phone;
  phone.database.documents[DOCUMENT] = STORED_RECORD;
  phone.settings().SetInt("TotalCoins", 300);
  phone.Start();
  ASSERT_EQ(phone.database.reads.size(), 1u);
  EXPECT_EQ(testing::FakeCloudDatabase::Key(phone.database.reads[0].document), DOCUMENT);
  EXPECT_EQ(phone.settings().GetInt("SavedLocally", 0), 0) << "not before the cloud has answered";
  EXPECT_FALSE(phone.cloud().DataLoaded());

  // Until this call the read stays open, which is why the checks above still find no data loaded.
  phone.database.AnswerReadsFromAnotherThread();
  phone.runner.Step(2);
  EXPECT_TRUE(phone.cloud().DataLoaded());
  EXPECT_EQ(phone.settings().GetInt("SavedLocally", 0), 1);
  EXPECT_EQ(phone.Coins(), 5000);
  EXPECT_EQ(phone.Gems(), 70);
  EXPECT_EQ(phone.settings().GetInt("RewardDay", 0), 4);
  // The default is "absent", so an empty result proves that the empty timer was itself stored.
  EXPECT_EQ(phone.settings().GetString("RewardTimer", "absent"), "");
  GameManager& gm = *phone.app->Instance<GameManager>();
  EXPECT_EQ(gm.Profile().avatarId, 5) << "the profile's caches follow";
  EXPECT_EQ(gm.Profile().socialName, "Ada Lovelace");
  EXPECT_EQ(gm.FacebookID(), "1001");
  EXPECT_TRUE(gm.WelcomeReward());
  // Restoring changes many settings at once, but they came from the cloud and must not be sent
  // back to it.
  EXPECT_TRUE(phone.database.writes.empty());
}

TEST(CloudFirestore, TheFirstStartWithNoDocumentRestoresNothingAndTheFirstChangeCreatesIt) {
  Phone phone;
  phone.settings().SetInt("TotalCoins", 300);
  phone.Start();
  phone.database.AnswerReadsFromAnotherThread();
  phone.runner.Step(2);
  // The read succeeded but found no document, so nothing counts as loaded, while later changes may
  // now be uploaded.
  EXPECT_FALSE(phone.cloud().DataLoaded());
  EXPECT_EQ(phone.Coins(), 300);
  EXPECT_TRUE(phone.database.writes.empty());

  Currency(*phone.app).AddTotalCoins(20);
  ASSERT_EQ(phone.database.writes.size(), 1u);
  const Fields& record = phone.database.documents.at(DOCUMENT);
  // A change to the coins alone uploads the whole record of 15 fields, with defaults for those
  // that have no local value.
  EXPECT_EQ(record.size(), 15u);
  EXPECT_EQ(record.at("TotalCoins"), platform::FieldValue(std::int64_t{320}));
  EXPECT_EQ(record.at("RewardTimer"), platform::FieldValue(std::string())) << "an absent timer goes as an empty text";
  EXPECT_EQ(record.at("RewardDay"), platform::FieldValue(std::int64_t{0}));
  EXPECT_EQ(record.at("AvatarIdv2"), platform::FieldValue(std::int64_t{-1}));
  EXPECT_EQ(record.at("WelcomeReward"), platform::FieldValue(false));
  // The upload's outcome reaches the log in a frame, not inside AddTotalCoins.
  phone.runner.Step();
  EXPECT_EQ(phone.app->log().Last(1).at(0), "Saved successfully in cloud.");
}

// The cloud may hold the record of a reinstalled game: this run must not overwrite it unread.
TEST(CloudFirestore, AFailedDownloadOverwritesNothingAndIsAskedAgainAtTheNextStart) {
  Phone phone;
  phone.database.documents[DOCUMENT] = STORED_RECORD;
  phone.database.failReads = true;
  phone.settings().SetInt("TotalCoins", 300);
  phone.Start();
  // This request must be dropped when the download fails, since sending it would replace the 5000
  // coins with the local 300.
  phone.app->Instance<GameManager>()->SetupGuestProfile();  // asks for an upload while downloading
  phone.database.AnswerReadsFromAnotherThread();
  phone.runner.Step(2);
  EXPECT_FALSE(phone.cloud().DataLoaded());
  EXPECT_EQ(phone.Coins(), 300);
  EXPECT_TRUE(phone.app->log().Contains("Cloud record not downloaded: no network; asked again at the next start"));
  // A change made after the failure is kept back as well, for the rest of this run.
  Currency(*phone.app).AddTotalCoins(20);
  EXPECT_TRUE(phone.database.writes.empty());
  EXPECT_EQ(phone.database.documents.at(DOCUMENT).at("TotalCoins"), platform::FieldValue(std::int64_t{5000}));
  // Leaving the flag at 0 is what makes the next start count as a first start and read the cloud
  // again.
  EXPECT_EQ(phone.settings().GetInt("SavedLocally", 0), 0) << "the next start downloads again";
}

// An installation that synced before documents had owners: its record is local; the device's
// document is claimed (emptied) and the record uploaded under the install id, once.
TEST(CloudFirestore, ALaterStartOfAnOlderInstallationMovesItsRecordToTheInstallId) {
  Phone phone;
  phone.settings().SetInt("SavedLocally", 1);
  // SavedLocally without this mark is what tells an older installation from one whose record has
  // already moved.
  phone.settings().DeleteKey(CloudFirestore::CARRIED_OVER);
  phone.database.documents[testing::DEVICE_DOCUMENT] = STORED_RECORD;
  phone.settings().SetInt("TotalCoins", 300);
  phone.Start();
  ASSERT_EQ(phone.database.reads.size(), 1u);
  EXPECT_EQ(testing::FakeCloudDatabase::Key(phone.database.reads[0].document), testing::DEVICE_DOCUMENT);
  EXPECT_FALSE(phone.database.reads[0].document.owner.Empty()) << "asked with this installation's secret";
  phone.database.AnswerReadsFromAnotherThread();
  phone.runner.Step(2);
  EXPECT_EQ(phone.Coins(), 300) << "the local record stays the truth";
  // The old document is emptied, not removed: at() would throw if the entry were missing.
  EXPECT_TRUE(phone.database.documents.at(testing::DEVICE_DOCUMENT).empty());
  // The uploaded coins are the local 300 and not the 5000 of the device's document, whose values
  // are not restored.
  EXPECT_EQ(phone.database.documents.at(DOCUMENT).at("TotalCoins"), platform::FieldValue(std::int64_t{300}));
  EXPECT_EQ(phone.settings().GetInt(CloudFirestore::CARRIED_OVER, 0), 1) << "once";
}

TEST(CloudFirestore, ALaterStartDownloadsNothingAndUploadsOnTheFirstChange) {
  Phone phone;
  phone.settings().SetInt("SavedLocally", 1);
  phone.database.documents[DOCUMENT] = STORED_RECORD;
  phone.settings().SetInt("TotalCoins", 300);
  phone.Start();
  EXPECT_TRUE(phone.database.reads.empty());
  // Counts as loaded without a read, because a phone that has synced before treats its local
  // record as the current one.
  EXPECT_TRUE(phone.cloud().DataLoaded());
  Currency(*phone.app).AddTotalGems(1);
  ASSERT_EQ(phone.database.writes.size(), 1u);
  // Adding a gem sends the coins along too, so the cloud's 5000 gives way to the local 300.
  EXPECT_EQ(phone.database.documents.at(DOCUMENT).at("TotalCoins"), platform::FieldValue(std::int64_t{300}));
}

TEST(CloudFirestore, AnEarlyUploadWaitsForTheDownloadInsteadOfReplacingTheRecord) {
  Phone phone;
  phone.database.documents[DOCUMENT] = STORED_RECORD;
  phone.Start();
  phone.app->Instance<GameManager>()->SetupGuestProfile();  // asks for an upload at once
  // The request is held, not sent: at this point the local record has not yet received the 5000
  // coins.
  EXPECT_TRUE(phone.database.writes.empty());
  EXPECT_EQ(phone.database.documents.at(DOCUMENT).at("TotalCoins"), platform::FieldValue(std::int64_t{5000}));

  phone.database.AnswerReadsFromAnotherThread();
  phone.runner.Step(2);
  ASSERT_EQ(phone.database.writes.size(), 1u) << "the waiting uploads go as one";
  // The held upload is built after the restore, so it carries the restored coins back unchanged.
  EXPECT_EQ(phone.database.documents.at(DOCUMENT).at("TotalCoins"), platform::FieldValue(std::int64_t{5000}));
}

TEST(CloudFirestore, AFailedUploadIsLoggedAndTheLocalRecordStays) {
  Phone phone;
  phone.settings().SetInt("SavedLocally", 1);
  phone.database.failWrites = true;
  phone.Start();
  Currency(*phone.app).AddTotalCoins(5);
  // The failure is logged in this frame; the 5 coins were already stored locally and are not taken
  // back.
  phone.runner.Step();
  EXPECT_EQ(phone.app->log().Last(1).at(0), "Cloud save failed: disk full");
  EXPECT_EQ(phone.Coins(), 5);
}

TEST(CloudFirestore, ARestoredWelcomeIsNotGivenAgainAndAnEmptyTimerStartsTheStreak) {
  Phone phone;
  phone.database.documents[DOCUMENT] = STORED_RECORD;
  phone.Start();
  phone.database.AnswerReadsFromAnotherThread();
  phone.runner.Step(2);
  // The restored timer is empty, so the streak starts over in spite of the stored day 4: day 1
  // pays 100 coins, the timer is set to T0 and the next day is 2.
  phone.rewards->CheckRewardDay(T0);
  EXPECT_EQ(phone.Coins(), 5000 + 100) << "day 1's coins, no welcome";
  EXPECT_EQ(phone.Gems(), 70);
  EXPECT_FALSE(phone.rewards->welcomeRewardPanel->activeSelf());
  EXPECT_EQ(phone.settings().GetString("RewardTimer", ""), FormatRewardTimer(T0));
  EXPECT_EQ(phone.settings().GetInt("RewardDay", 0), 2);
}

}  // namespace
}  // namespace coil
