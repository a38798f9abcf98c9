/*
 * Drives FacebookService through a scripted SDK and compares the events it raises with the
 * expected lines. A test calls the service, lets the SDK answer with FinishInit, FinishLogin or
 * Answer, then reads the log that has been listening since the fixture was built. What happens
 * before the SDK answers must have come from inside the service call itself. The picture tests
 * also read the service's cache directly.
 */
#include "platform/facebook_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "social/scripted_social.h"

namespace coil {
namespace {

using testing::PictureOf;
using testing::ScriptedSocial;

// Records every event of the service as one line each, in order.
struct EventLog {
  // The handlers capture this and use it as their registration key, so the log has to stay at one
  // address while the service can raise events.
  explicit EventLog(FacebookService& fb) {
    fb.OnIntialised.Add(this, [this] { lines.push_back("initialised"); });
    fb.OnAuthStatusUpdate.Add(this, [this](AuthStatus s) {
      // Every status other than AUTHENTICATING is written as "authenticated".
      lines.push_back(s == AuthStatus::AUTHENTICATING ? "authenticating" : "authenticated");
    });
    fb.OnSocialNameLoaded.Add(this, [this](const std::string& name) { lines.push_back("name " + name); });
    fb.OnProfilePictureLoaded.Add(this, [this](const std::string& id, const ProfilePicturePtr& p) {
      lines.push_back("picture " + id + " " + std::to_string(p->width()) + "x" + std::to_string(p->height()));
    });
    fb.OnLoginFailed.Add(this, [this] { lines.push_back("failed"); });
  }
  std::vector<std::string> lines;
};

struct FacebookServiceTest : ::testing::Test {
  // Members are built before this body runs, so the log is already subscribed when Configure is
  // called. sdk comes first in the class because fb is handed its address and must be destroyed
  // before it.
  FacebookServiceTest() { fb.Configure(&sdk, platform::Secret("app|123|token")); }
  ScriptedSocial sdk;
  FacebookService fb;
  EventLog log{fb};
};

TEST_F(FacebookServiceTest, InitReportsReadinessOnceAndASecondInitDoesNothing) {
  fb.Init();
  sdk.FinishInit(true);
  EXPECT_EQ(sdk.activations, 1);
  fb.Init();
  EXPECT_EQ(sdk.inits, 1);
  EXPECT_EQ(log.lines, std::vector<std::string>{"initialised"});
}

TEST_F(FacebookServiceTest, AStartThatFailsIsALoginFailure) {
  fb.Init();
  // FinishInit(false) still runs the callback but leaves IsInitialized false, so a callback alone
  // does not prove that the SDK is ready.
  sdk.FinishInit(false);
  EXPECT_EQ(sdk.activations, 0);
  EXPECT_EQ(log.lines, std::vector<std::string>{"failed"});
}

TEST_F(FacebookServiceTest, LoginAsksThePermissionsAndReportsItsProgress) {
  const struct {
    bool granted;
    std::vector<std::string> events;
  } cases[] = {
      {true, {"authenticating", "authenticated"}},
      {false, {"authenticating", "failed"}},  // refused, cancelled or failed alike
  };
  // Both rows use the same service, so the refused login follows a granted one and must report its
  // failure all the same.
  for (const auto& c : cases) {
    log.lines.clear();
    fb.Auth();
    EXPECT_EQ(log.lines, std::vector<std::string>{"authenticating"}) << "raised at once";
    sdk.FinishLogin(c.granted);
    EXPECT_EQ(log.lines, c.events);
  }
  EXPECT_EQ(sdk.asked, (std::vector<std::string>{"public_profile", "gaming_profile", "gaming_user_picture"}));
}

// First and last name are joined by a space, and a missing last name leaves no trailing one. The
// full "name" serves only when the first name is absent, as the fourth row shows. An error
// outweighs values that came along with it.
TEST_F(FacebookServiceTest, TheNameFollowsTheNetworksFields) {
  const struct {
    std::map<std::string, std::string, std::less<>> values;
    std::string error;
    std::string event;
  } cases[] = {
      {{{"first_name", "Ada"}, {"last_name", "Lovelace"}}, "", "name Ada Lovelace"},
      {{{"first_name", "Ada"}}, "", "name Ada"},
      {{{"name", "Countess Lovelace"}}, "", "name Countess Lovelace"},
      {{{"first_name", "Ada"}, {"name", "Countess Lovelace"}}, "", "name Ada"},
      {{}, "", "failed"},
      {{{"first_name", "Ada"}}, "timeout", "failed"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    log.lines.clear();
    fb.GetSocialName();
    // Requests pile up over the loop, so row i is answered at index i. The exact size also shows
    // that a name fetched earlier does not spare the next request.
    ASSERT_EQ(sdk.requests.size(), i + 1);
    EXPECT_EQ(sdk.requests[i].path, "/me?fields=first_name,last_name");
    platform::GraphResult result;
    result.values = cases[i].values;
    result.error = cases[i].error;
    sdk.Answer(i, result);
    EXPECT_EQ(log.lines, std::vector<std::string>{cases[i].event}) << "case " << i;
  }
}

TEST_F(FacebookServiceTest, ACachedPictureIsAnnouncedInsideTheCallWithNoRequest) {
  fb.GetProfilePicture("1001");
  ASSERT_EQ(sdk.requests.size(), 1u);
  EXPECT_EQ(sdk.requests[0].path, "/1001/picture");
  // Nobody is logged in here and the script gives no user token, so the token sent is the one
  // passed to Configure.
  EXPECT_TRUE(sdk.requests[0].hadToken);
  sdk.Answer(0, PictureOf(4, 2));
  log.lines.clear();

  fb.GetProfilePicture("1001");
  // No Answer is given between the call and this check, so the event can only come from the cache.
  EXPECT_EQ(log.lines, std::vector<std::string>{"picture 1001 4x2"});
  EXPECT_EQ(sdk.requests.size(), 1u);
  const ProfilePicturePtr& cached = fb.profilePicturesCache.at("1001");
  EXPECT_EQ(cached->name, "fbProfilePic");
  EXPECT_EQ(cached->pivotX, 0.5f);
  EXPECT_EQ(cached->pivotY, 0.5f);
}

// A square photo sits in the round avatar frames: its corners are cut away.
TEST_F(FacebookServiceTest, APictureIsCutToACircle) {
  fb.GetProfilePicture("1001");
  sdk.Answer(0, PictureOf(8, 8));
  const RuntimeSprite& pixels = *fb.profilePicturesCache.at("1001")->pixels;
  // Pixels lie row by row with four bytes each, alpha last: in this 8-wide picture (4, 0) has its
  // alpha at byte 19.
  auto alpha = [&](int x, int y) { return pixels.rgba[static_cast<size_t>((y * 8 + x) * 4 + 3)]; };
  // The circle has its centre at (4, 4) and radius 4. The middle of pixel (0, 0) is about 4.95
  // away and falls outside, while that of (4, 0) is about 3.54 away and stays inside.
  EXPECT_EQ(alpha(0, 0), 0) << "a corner";
  EXPECT_EQ(alpha(7, 7), 0) << "a corner";
  // PictureOf fills every byte with 200, so this value means the pixel was left untouched.
  EXPECT_EQ(alpha(4, 4), 200) << "the middle keeps its alpha";
  EXPECT_GT(alpha(4, 0), 150) << "the top edge's middle is inside the circle, on its soft rim";
}

TEST_F(FacebookServiceTest, AnswersOutOfOrderGoUnderTheirOwnRequestsIds) {
  fb.GetProfilePicture("1001");
  fb.GetProfilePicture("2002");
  // The second request is answered first, and the two sizes differ so that a mix-up of ids would
  // show in both the log and the cache.
  sdk.Answer(1, PictureOf(2, 2));
  sdk.Answer(0, PictureOf(8, 8));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"picture 2002 2x2", "picture 1001 8x8"}));
  EXPECT_EQ(fb.profilePicturesCache.at("1001")->width(), 8);
  EXPECT_EQ(fb.profilePicturesCache.at("2002")->width(), 2);
}

TEST_F(FacebookServiceTest, AFailedPictureLeavesTheCacheAlone) {
  fb.GetProfilePicture("1001");
  platform::GraphResult failed;
  failed.error = "404";
  sdk.Answer(0, failed);
  EXPECT_EQ(log.lines, std::vector<std::string>{"failed"});
  EXPECT_TRUE(fb.profilePicturesCache.empty());
}

TEST_F(FacebookServiceTest, IdsThatAreNotPlainIdsNeverReachARequest) {
  // The id becomes part of the request path, so an empty one, one with slashes, a query or a
  // space, and one of 65 characters must each fail before a request is made. The failure is raised
  // inside the call, as no answer is scripted.
  for (const std::string& id : std::vector<std::string>{"", "../../etc/passwd", "1001/picture?access_token=x", "10 01", std::string(65, '1')}) {
    log.lines.clear();
    fb.GetProfilePicture(id);
    EXPECT_EQ(log.lines, std::vector<std::string>{"failed"}) << id;
  }
  EXPECT_TRUE(sdk.requests.empty());
}

TEST_F(FacebookServiceTest, TheCurrentUserIdComesFromTheLogin) {
  // Without a login the id is an empty string; with one it is the userId of the SDK's current
  // token.
  EXPECT_EQ(fb.GetFacebookId(), "");
  sdk.loggedIn = true;
  EXPECT_EQ(fb.GetFacebookId(), "1001");
  fb.LogOut();
  EXPECT_FALSE(fb.IsLoggedIn());
}

}  // namespace
}  // namespace coil
