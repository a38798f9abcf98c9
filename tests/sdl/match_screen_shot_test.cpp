// The match screen as a player reads it: whose turn, how long is left, the rolling die, the
// finished seats, from the drawn pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "app/headless_match.h"
#include "backends/sdl/sdl_library.h"
#include "backends/sdl/surface_canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/world.h"
#include "match/dice_controller.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "scenes/seat_look.h"

namespace coil {
namespace {

std::filesystem::path SourceDir() {
  const char* dir = std::getenv("COILRUSH_SOURCE_DIR");
  return dir ? dir : COILRUSH_ASSET_DIR "/..";
}

bool Near(Color a, Color b, float tolerance = 0.08f) {
  return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance;
}

float Brightness(Color c) { return (c.r + c.g + c.b) / 3; }

constexpr Color FRAME_GOLD = Color::Hex(0xffcf3f);  // the turn frame's art

class MatchScreenShot : public ::testing::Test {
 protected:
  void Launch(int players, bool bot, std::vector<double> faces = {}) {
    phone_.app().random().Script("layout", {0});
    if (!faces.empty()) phone_.app().random().Script("dice", faces);
    MatchOptions options;
    options.players = players;
    options.botMatch = bot;
    phone_.Launch(options);
  }
  World& world() { return phone_.app().world(); }
  GameObject& Object(const std::string& name) {
    GameObject* object = world().FindObject(name, true);
    EXPECT_NE(object, nullptr) << name;
    return *object;
  }
  Vec3 At(const std::string& name) { return Object(name).transform().position(); }
  Color Pixel(Vec3 scene, Vec2 offset = {}) {
    return canvas_.PixelAtScene({scene.x + offset.x, scene.y + offset.y});
  }
  // A point on the panel's frame, halfway along its top edge.
  Color PanelEdge(int seat) { return Pixel(At("Panel_" + std::to_string(seat)), {0, 0.85f - 0.03f}); }
  // A point of the countdown band around the die: to the right of twelve o'clock, which the
  // fill reaches first.
  Color BandTop(int seat) { return Pixel(At("Dice_" + std::to_string(seat)), {0.08f, 0.44f}); }
  void Draw() { canvas_.Draw(world()); }
  DiceController& Dice(int seat) { return *Object("Dice_" + std::to_string(seat)).GetComponent<DiceController>(); }

  SdlLibrary sdl_{{false, false}};
  HeadlessMatch phone_{3};
  SurfaceCanvas canvas_{540, 960, SourceDir() / "assets"};
};

TEST_F(MatchScreenShot, TheHumansTurnFramesItsPanelAndTheCountdownBandFills) {
  Launch(4, false);
  phone_.runner().AdvanceSeconds(1);
  Draw();
  EXPECT_TRUE(Near(PanelEdge(0), FRAME_GOLD)) << "the seat on turn is framed";
  for (int seat = 1; seat < 4; ++seat) EXPECT_FALSE(Near(PanelEdge(seat), FRAME_GOLD)) << "seat " << seat;
  EXPECT_TRUE(Object("YourTurn").activeSelf());
  EXPECT_TRUE(Near(BandTop(0), SeatLook::BAND_COLOR)) << "a fifth of the band is lit after 1 s";
  EXPECT_FALSE(Near(BandTop(1), SeatLook::BAND_COLOR)) << "no band on a seat that is not counting";
  // The face is drawn at full strength: its body as bright as an idle seat's.
  // The die on turn is drawn larger; the same point of its picture lies further out.
  Color face = Pixel(At("Dice_0"), {0, 0.2f * SeatLook::ON_TURN_SCALE});
  EXPECT_GT(Brightness(face), 0.85f);
  Color idle = Pixel(At("Dice_1"), {0, 0.2f});
  EXPECT_TRUE(Near(face, idle, 0.05f)) << face.r << "," << face.g << "," << face.b << " vs " << idle.r << "," << idle.g << "," << idle.b;

  // Late in the countdown the band warms towards red.
  phone_.runner().AdvanceSeconds(3.6);
  Draw();
  Color late = BandTop(0);
  EXPECT_GT(late.r, 0.9f);
  EXPECT_LT(late.g, SeatLook::BAND_COLOR.g - 0.2f);
}

TEST_F(MatchScreenShot, ABotsTurnMovesTheCueToItsSeat) {
  Launch(4, true, {2});
  phone_.app().random().Script("bot_wait", {4.0});
  phone_.app().TapObject("DiceButton_0");
  ASSERT_TRUE(phone_.runner().RunUntil([&] { return phone_.app().Shared<LudoController>().whosTurn == 1; }, 600));
  phone_.runner().AdvanceSeconds(1.2);
  Draw();
  EXPECT_TRUE(Dice(1).diceCounter);
  EXPECT_TRUE(Near(PanelEdge(1), FRAME_GOLD));
  EXPECT_FALSE(Near(PanelEdge(0), FRAME_GOLD));
  EXPECT_FALSE(Object("YourTurn").activeSelf());
  EXPECT_TRUE(Near(BandTop(1), SeatLook::BAND_COLOR)) << "the bot's countdown reads as the human's does";
}

TEST_F(MatchScreenShot, TheDieTumblesThroughTheClipAndLandsOnTheFace) {
  Launch(2, false, {2});  // a three
  Draw();
  Vec3 die = At("Dice_0");
  EXPECT_GT(Brightness(Pixel(die)), 0.8f) << "the six has no pip in the middle";
  phone_.app().TapObject("DiceButton_0");
  phone_.runner().AdvanceSeconds(0.3);
  EXPECT_TRUE(Object("DiceRolling_0").activeInHierarchy());
  EXPECT_FALSE(Dice(0).diceImage->enabled()) << "the rolling die stands in for the face";
  Draw();
  Color mid = Pixel(die, {0.3f, 0.3f});
  phone_.runner().AdvanceSeconds(0.1);
  Draw();
  EXPECT_FALSE(Near(mid, Pixel(die, {0.3f, 0.3f}), 0.02f)) << "the die turns while it rolls";
  phone_.runner().AdvanceSeconds(0.3);
  EXPECT_FALSE(Object("DiceRolling_0").activeInHierarchy());
  EXPECT_TRUE(Dice(0).diceImage->enabled());
  EXPECT_EQ(Dice(0).diceImage->sprite, "dice/face_3");
  Draw();
  EXPECT_LT(Brightness(Pixel(die)), 0.4f) << "the three's middle pip, at full strength";
}

TEST_F(MatchScreenShot, AFinishedSeatShowsItsRankAndNothingElse) {
  // Rounds of (You, Player_2, Player_3) on layout 0: Player_2 takes the ladder and finishes.
  Launch(3, false, {3, 3, 0, 5, 5, 0, 5, 5, 0, 5, 5, 0, 4, 4, 0, 4, 4, 0, 5, 5, 0, 5, 2, 0});
  ManagerOfGame* match = phone_.app().Instance<ManagerOfGame>();
  ASSERT_NE(match, nullptr);
  match->isPlayerAuto = true;
  ASSERT_TRUE(phone_.runner().RunUntil([&] { return !match->playerRanking.empty(); }, 60 * 120));
  ASSERT_EQ(match->playerRanking.front(), 1);
  phone_.runner().AdvanceSeconds(0.2);
  Draw();
  EXPECT_EQ(Dice(1).rankText->text, "1st");
  EXPECT_FALSE(Object("Reroll_1").activeSelf()) << "no re-roll badge on a finished seat";
  EXPECT_FALSE(Dice(1).diceImage->enabled());
  EXPECT_FALSE(Object("TurnFrame_1").activeSelf());
  // The rank reads in gold where the die was; the cover around it is plain.
  Vec3 rank = At("Rank_1");
  int gold = 0;
  for (float dx = -0.3f; dx <= 0.3f; dx += 0.02f) gold += Near(Pixel(rank, {dx, 0}), SeatLook::BAND_COLOR, 0.15f);
  EXPECT_GT(gold, 3);
  Color between = Pixel(At("Panel_1"), {0, -0.1f});  // where the old cover drew a door
  EXPECT_TRUE(Near(between, Pixel(At("Panel_1"), {-0.15f, -0.45f}), 0.05f));
}

}  // namespace
}  // namespace coil
