// The results screen as drawn: it arrives within a fraction of a second, says how the local
// player placed, and its buttons lie clear of the seats' dice.
#include <gtest/gtest.h>

#include <cmath>

#include "backends/sdl/sdl_library.h"
#include "backends/sdl/surface_canvas.h"
#include "engine/ui/hit_test.h"
#include "engine/ui/text.h"
#include "engine/world/world.h"
#include "match/match_fixture.h"
#include "scenes/results_entrance.h"

namespace coil::test {
namespace {

std::filesystem::path SourceDir() {
  const char* dir = std::getenv("COILRUSH_SOURCE_DIR");
  return dir ? dir : COILRUSH_ASSET_DIR "/..";
}

class ResultsShot : public MatchFixture {
 protected:
  GameObject& Object(const std::string& name) { return *app->world().FindObject(name, true); }
  // Pixels of a scene rectangle that are near white (the results' light text on its band).
  int WhiteIn(const Rect& r) {
    int n = 0;
    for (float y = r.min.y; y <= r.max.y; y += 0.02f) {
      for (float x = r.min.x; x <= r.max.x; x += 0.02f) {
        Color c = canvas_.PixelAtScene({x, y});
        n += c.r > 0.92f && c.g > 0.92f && c.b > 0.92f;
      }
    }
    return n;
  }

  SdlLibrary sdl_{{false, false}};
  SurfaceCanvas canvas_{540, 960, SourceDir() / "assets"};
};

TEST_F(ResultsShot, AWinAndALossEachArriveWithTheirTitleAndButtonsClearOfTheDice) {
  const Ending cases[] = {{"a win", 2, {95, 1}, {4}, "You won!"}, {"a loss", 3, {1, 95, 95}, {0, 4, 4}, "You came 3rd"}};
  for (const Ending& c : cases) {
    SCOPED_TRACE(c.name);
    app.reset();
    PlayToEnd({.players = c.players, .bet = 100, .playerAuto = true}, 1000, c.squares, c.faces);
    World& world = app->world();
    Transform& card = Object("ResultsCard").transform();
    EXPECT_LT(card.localScale.x, 1.0f) << "the card is still growing in";
    EXPECT_LT(Object("RankRow1").transform().localScale.x, 1.0f);
    runner->AdvanceSeconds(ResultsEntrance::CARD_SECONDS + ResultsEntrance::ROW_SECONDS +
                           ResultsEntrance::ROW_STAGGER * 3 + 0.05);
    EXPECT_FLOAT_EQ(card.localScale.x, 1.0f);
    EXPECT_FLOAT_EQ(Object("RankRow1").transform().localScale.x, 1.0f);
    canvas_.Draw(world);

    EXPECT_EQ(Object("ResultsHeader").GetComponent<Text>()->text, c.header);
    EXPECT_GT(WhiteIn(WorldRect(Object("ResultsHeader").transform())), 150) << "the title reads white on its band";
    // No die of any seat lies under a button of the results.
    for (const char* button : {"HomeButton", "RestartButton"}) {
      Rect r = WorldRect(Object(button).transform());
      for (int seat = 0; seat < c.players; ++seat) {
        Rect die = WorldRect(Object("DiceButton_" + std::to_string(seat)).transform());
        bool overlap = r.min.x < die.max.x && die.min.x < r.max.x && r.min.y < die.max.y && die.min.y < r.max.y;
        EXPECT_FALSE(overlap) << button << " over seat " << seat << "'s die";
      }
    }
  }
}

}  // namespace
}  // namespace coil::test
