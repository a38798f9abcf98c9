// Jumping over idle frames is only a faster way to step: two phones with one seed play the same
// match, one frame by frame and one jumping, and after every jump the jumping phone's whole
// world (objects, places, pictures, texts, clips, clocks) is what the stepping phone's is at
// that frame. A component that called itself idle while its Update would still have changed
// something, or a clock moved wrongly over skipped frames, shows up as the first difference.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/headless_match.h"
#include "app/scenario/game_probe.h"
#include "engine/anim/animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/game_object.h"
#include "match/ludo_controller.h"

namespace coil::test {
namespace {

void Describe(std::ostream& out, const GameObject& object) {
  const Transform& t = object.transform();
  out << object.name() << (object.activeSelf() ? " on" : " off") << " at " << t.localPosition.x << ','
      << t.localPosition.y << ',' << t.localPosition.z << " scale " << t.localScale.x << ',' << t.localScale.y << '\n';
  for (const auto& component : object.components()) {
    const Component* c = component.get();
    out << "  " << (c->enabled() ? "+" : "-");
    if (const auto* graphic = dynamic_cast<const Graphic*>(c)) {
      out << " color " << graphic->color.r << ',' << graphic->color.g << ',' << graphic->color.b << ','
          << graphic->color.a;
    }
    if (const auto* image = dynamic_cast<const Image*>(c)) out << " image " << image->sprite << " fill " << image->fillAmount;
    if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(c)) {
      out << " sprite " << sprite->sprite << (sprite->flipX ? " flipX" : "") << (sprite->flipY ? " flipY" : "");
    }
    if (const auto* text = dynamic_cast<const Text*>(c)) out << " text " << text->text;
    if (const auto* animator = dynamic_cast<const Animator*>(c)) {
      out << " clip " << animator->currentClip() << ' ' << animator->clipTime();
    }
    out << '\n';
  }
  for (int i = 0; i < t.childCount(); ++i) Describe(out, t.GetChild(i)->gameObject());
}

// Everything a frame can change that the game or the screen reads, exactly (hex floats).
std::string Snapshot(App& app) {
  std::ostringstream out;
  out << std::hexfloat;
  const Time& time = app.time();
  out << "frame " << time.frameCount << " time " << time.time << ' ' << time.unscaledTime << " turn "
      << app.Shared<LudoController>().whosTurn << " routines " << app.world().routines().RunningCount() << '\n';
  for (const GameObject* root : app.world().roots()) Describe(out, *root);
  return out.str();
}

struct SkipCase {
  const char* name;
  Boards board;
  int players;
  bool bot;
  std::vector<int> powerups;
  std::uint64_t seed;
};

class FrameSkipTest : public ::testing::TestWithParam<SkipCase> {};

TEST_P(FrameSkipTest, AJumpLeavesTheWorldAsSteppingDoes) {
  const SkipCase& c = GetParam();
  MatchOptions options;
  options.board = c.board;
  options.players = c.players;
  options.botMatch = c.bot;
  options.powerups = c.powerups;
  options.playerAuto = true;
  HeadlessMatch stepping(c.seed);
  HeadlessMatch jumping(c.seed);
  stepping.Launch(options);
  jumping.Launch(options);
  jumping.runner().SetSkipIdleFrames(true);
  constexpr std::int64_t MAX_FRAMES = 200'000;
  std::int64_t jumps = 0;
  while (!probe::IsGameOver(jumping.app()) && jumping.runner().frames() < MAX_FRAMES) {
    if (jumping.runner().SkipIdle(MAX_FRAMES) > 0) {
      ++jumps;
      while (stepping.runner().frames() < jumping.runner().frames()) stepping.runner().Step();
      const std::string expected = Snapshot(stepping.app());
      const std::string actual = Snapshot(jumping.app());
      ASSERT_EQ(actual, expected) << "after jump " << jumps << ", at frame " << jumping.runner().frames();
    }
    jumping.runner().Step();
  }
  ASSERT_TRUE(probe::IsGameOver(jumping.app()));
  while (stepping.runner().frames() < jumping.runner().frames()) stepping.runner().Step();
  EXPECT_TRUE(probe::IsGameOver(stepping.app()));
  EXPECT_EQ(Snapshot(jumping.app()), Snapshot(stepping.app()));
  EXPECT_GT(jumps, 0) << "no frame was ever idle";
}

INSTANTIATE_TEST_SUITE_P(Boards, FrameSkipTest,
                         ::testing::Values(SkipCase{"classic_offline_4", Boards::Classic, 4, false, {}, 11},
                                           SkipCase{"classic_bot_3", Boards::Classic, 3, true, {1, 2, 3}, 21},
                                           SkipCase{"cobra_bot_4", Boards::Cobra, 4, true, {4, 5, 3}, 51},
                                           SkipCase{"rattlesnake_bot_2", Boards::Rattlesnake, 2, true, {}, 71},
                                           SkipCase{"rainforest_bot_3", Boards::Rainforest, 3, true, {3, 5}, 91}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace coil::test
