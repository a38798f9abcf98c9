/*
 * Checks that pictures asked for by several seats reach the right Image components through one
 * shared registration on the service. A seat asks with an id and an Image, the scripted SDK
 * answers in a chosen order, and the seat's sprite name shows what arrived.
 */
#include "platform/social_pictures.h"

#include <gtest/gtest.h>

#include "engine/app/app.h"
#include "engine/ui/image.h"
#include "engine/world/game_object.h"
#include "social/scripted_social.h"

namespace coil {
namespace {

using testing::PictureOf;
using testing::ScriptedSocial;

struct SeatsTest : ::testing::Test {
  SeatsTest() { app.Shared<FacebookService>().Configure(&sdk, platform::Secret("app|1|t")); }
  Image& Seat(const char* name) { return app.world().CreateObject(name).AddComponent<Image>(); }
  ScriptedSocial sdk;
  // Declared after sdk, so the app and the service inside it go before the SDK they point to.
  App app;
  LifeToken owner;
  SocialPictureRequests seats{app, owner.Watcher()};
};

TEST_F(SeatsTest, EverySeatGetsItsPictureWhicheverArrivesFirst) {
  Image& a = Seat("SeatA");
  Image& b = Seat("SeatB");
  Image& c = Seat("SeatC");
  int shown = 0;
  seats.Ask("1001", &a, [&](const ProfilePicture&) { ++shown; });
  seats.Ask("2002", &b);
  seats.Ask("1001", &c);
  // Two seats wanting the same id still send two requests.
  ASSERT_EQ(sdk.requests.size(), 3u);
  EXPECT_EQ(app.Shared<FacebookService>().OnProfilePictureLoaded.Count(), 1u) << "one registration for all seats";

  sdk.Answer(1, PictureOf(2, 2));  // 2002 first
  EXPECT_EQ(b.sprite, "social/2002");
  // This one answer serves both seats that wait for 1001; the third request is never answered, yet
  // nothing is left waiting.
  sdk.Answer(0, PictureOf(3, 3));
  EXPECT_EQ(a.sprite, "social/1001");
  EXPECT_EQ(c.sprite, "social/1001");
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(app.Shared<RuntimeSprites>().Find("social/1001")->width, 3);
  EXPECT_EQ(app.Shared<FacebookService>().OnProfilePictureLoaded.Count(), 0u) << "nothing left to wait for";
}

TEST_F(SeatsTest, ACachedPictureShowsAtOnceAndALeaverIsForgotten) {
  Image& a = Seat("SeatA");
  Image& b = Seat("SeatB");
  seats.Ask("1001", &a);
  sdk.Answer(0, PictureOf(1, 1));
  seats.Ask("1001", &b);
  EXPECT_EQ(b.sprite, "social/1001") << "from the cache, inside the call";

  Image& c = Seat("SeatC");
  seats.Ask("3003", &c);
  seats.Forget("3003");
  EXPECT_EQ(seats.Waiting(), 0u);
  ASSERT_EQ(sdk.requests.size(), 2u) << "the cached one asked nothing";
  // The answer still reaches the service after Forget, but no seat waits for it, so the Image
  // keeps its sprite.
  sdk.Answer(1, PictureOf(1, 1));
  EXPECT_NE(c.sprite, "social/3003");
}

}  // namespace
}  // namespace coil
