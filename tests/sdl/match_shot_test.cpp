/*
 * Checks a match's picture by sampling drawn pixels, and checks that the art named in the scene
 * header can be loaded. The match tests set options and stock first, launch, advance the runner to
 * the moment of interest, and then draw; positions come from the live objects and are mapped to
 * pixels through the canvas's view. Variety of colour serves as a measure of detail, with near
 * shades merged so that it does not hinge on tiny differences. The art test needs no match: it
 * pulls the ids out of the header's text and asks a sprite cache for a picture of each.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "app/headless_match.h"
#include "backends/sdl/sdl_library.h"
#include "backends/sdl/surface_canvas.h"
#include "engine/world/world.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"

namespace coil {
namespace {

std::filesystem::path SourceDir() {
  const char* dir = std::getenv("COILRUSH_SOURCE_DIR");
  return dir ? dir : COILRUSH_ASSET_DIR "/..";
}

// Channels are compared one by one and the tolerance itself still counts as near.
bool Near(Color a, Color b, float tolerance) {
  return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance;
}

// Every "folder/name" string literal of a source text (lower case, digits and underscores).
// Written out by hand: std::regex trips GCC's maybe-uninitialized warning in optimised
// sanitizer builds.
std::vector<std::string> QuotedSpriteIds(const std::string& source) {
  // Digits are left out here because they are accepted after the slash but not before it.
  auto lower = [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::vector<std::string> ids;
  for (std::size_t open = source.find('"'); open != std::string::npos;) {
    std::size_t close = source.find('"', open + 1);
    if (close == std::string::npos) break;
    std::string text = source.substr(open + 1, close - open - 1);
    std::size_t slash = text.find('/');
    // Needs at least one character on both sides of the first slash, so "/face" and "dice/" are
    // rejected.
    bool ok = slash != std::string::npos && slash > 0 && slash + 1 < text.size();
    for (std::size_t i = 0; ok && i < text.size(); ++i) {
      // "dice/face_3" passes, with its digit after the slash. An include such as "match/a.h" fails
      // on the dot, and a second slash fails because only the first is exempt.
      ok = i == slash || (i < slash ? lower(text[i]) : lower(text[i]) || digit(text[i]));
    }
    if (ok) ids.push_back(text);
    // Resumes after the closing quote; starting on it would take the text between two literals for
    // a literal.
    open = source.find('"', close + 1);
  }
  return ids;
}

// The main colour of each player's piece picture, as the art draws it.
const Color PIECE_COLORS[4] = {Color::Hex(0xef4b4b), Color::Hex(0x3fc46a), Color::Hex(0x3f86f0), Color::Hex(0xffc933)};

class MatchShot : public ::testing::Test {
 protected:
  SdlLibrary sdl_{{false, false}};
  HeadlessMatch phone_{11};
  SurfaceCanvas canvas_{540, 960, SourceDir() / "assets"};
};

TEST_F(MatchShot, AMatchInProgressShowsEveryPieceOnItsSquare) {
  MatchOptions options;
  options.players = 4;
  // Nothing in the test taps the screen, so the local player has to play by itself for the match
  // to go on.
  options.playerAuto = true;
  phone_.Launch(options);
  phone_.runner().AdvanceSeconds(20);
  canvas_.Draw(phone_.app().world());

  // Not blank: most of the view is covered by the scene's own pictures, in many colours.
  std::set<std::uint32_t> colours;
  int background = 0;
  // Every fourth pixel both ways gives 135 * 240 = 32,400 samples, and fewer than half of them may
  // be background.
  for (int y = 0; y < 960; y += 4) {
    for (int x = 0; x < 540; x += 4) {
      Color c = canvas_.PixelAt(x, y);
      background += Near(c, ScenePainter::BACKGROUND, 0.01f);
      // Packs a colour into 15 bits, 5 for each channel, so that close shades count as one. Red 1,
      // green 0.5, blue 0 becomes 31, 15, 0, packed as 31,744 + 480 = 32,224.
      colours.insert(static_cast<std::uint32_t>(c.r * 31) << 10 | static_cast<std::uint32_t>(c.g * 31) << 5 |
                     static_cast<std::uint32_t>(c.b * 31));
    }
  }
  EXPECT_GT(colours.size(), 200u);
  EXPECT_LT(background, 135 * 240 / 2);

  auto pieces = phone_.app().world().FindObjectsOfType<PlayerMovement>();
  ASSERT_EQ(pieces.size(), 4u);
  int moved = 0;
  int probed = 0;
  for (PlayerMovement* piece : pieces) {
    Vec3 at = piece->transform().position();
    moved += piece->currentBoardIndex > 0;
    // Pieces that share a square overlap; the topmost one is enough there.
    bool alone = true;
    // A neighbour closer than 0.3 units, 30 pixels here, may cover this piece, and then its colour
    // cannot be relied on to show.
    for (PlayerMovement* other : pieces) {
      Vec3 d = other->transform().position() - at;
      if (other != piece && d.Magnitude() < 0.3f) alone = false;
    }
    if (!alone) continue;
    ++probed;
    Vec2 centre = canvas_.view().ToPixel(at.XY());
    int hits = 0;
    for (int dy = -14; dy <= 14; ++dy) {
      for (int dx = -14; dx <= 14; ++dx) {
        // The block is 29 by 29 pixels, and more than 20 of its 841 must have the colour of this
        // player's piece; playerId indexes the colour table directly.
        hits += Near(canvas_.PixelAt(static_cast<int>(centre.x) + dx, static_cast<int>(centre.y) + dy),
                     PIECE_COLORS[piece->playerId], 0.1f);
      }
    }
    EXPECT_GT(hits, 20) << "piece " << piece->playerId << " on square " << piece->currentBoardIndex + 1;
  }
  // Skipped pieces are not checked at all, so without this a crowded board would pass with nothing
  // probed.
  EXPECT_GE(probed, 2) << "too few pieces stand alone to probe";
  EXPECT_GT(moved, 0) << "twenty seconds in, some piece has left square 1";
}

// Distinct colours in a square of the picture around a scene point.
std::size_t ColoursAround(SurfaceCanvas& canvas, Vec3 at, int half) {
  // Uses the same 5-bit packing as the match test above. A button with a picture yields many
  // shades, a bare patch few.
  Vec2 centre = canvas.view().ToPixel(at.XY());
  std::set<std::uint32_t> colours;
  for (int dy = -half; dy <= half; ++dy) {
    for (int dx = -half; dx <= half; ++dx) {
      Color c = canvas.PixelAt(static_cast<int>(centre.x) + dx, static_cast<int>(centre.y) + dy);
      colours.insert(static_cast<std::uint32_t>(c.r * 31) << 10 | static_cast<std::uint32_t>(c.g * 31) << 5 |
                     static_cast<std::uint32_t>(c.b * 31));
    }
  }
  return colours.size();
}

TEST_F(MatchShot, ThePowerupPanelShowsTheLoadoutAndTheSelection) {
  MatchOptions options;
  options.players = 2;
  options.powerups = {1, 2};
  // Only power-ups in stock are offered.
  phone_.app().settings().SetInt("TotalShields", 1);
  phone_.app().settings().SetInt("TotalMagnets", 1);
  phone_.Launch(options);
  World& world = phone_.app().world();
  ManagerOfGame* match = phone_.app().Instance<ManagerOfGame>();
  ASSERT_NE(match, nullptr);
  // The panel is not assumed to be open straight after Launch; the button positions and the
  // picture are taken once it is active.
  ASSERT_TRUE(phone_.runner().RunUntil([&] { return match->powerupObject->activeSelf(); }, 60));
  phone_.runner().Step();
  Vec3 shield = match->powerSheild->transform().position();
  Vec3 catapult = match->powerCatapult->transform().position();  // not in the loadout
  canvas_.Draw(world);
  EXPECT_GT(ColoursAround(canvas_, shield, 15), ColoursAround(canvas_, catapult, 15) + 10);
  const std::size_t idle = ColoursAround(canvas_, shield, 24);
  Vec2 pixel = canvas_.view().ToPixel(shield.XY());
  // A point 22 pixels right of the button's centre, read now because the next Draw overwrites it.
  // The same pixel is read again after the tap.
  Color before = canvas_.PixelAt(static_cast<int>(pixel.x) + 22, static_cast<int>(pixel.y));

  phone_.app().TapObject("PowerShield");
  phone_.runner().Step();
  canvas_.Draw(world);
  Color after = canvas_.PixelAt(static_cast<int>(pixel.x) + 22, static_cast<int>(pixel.y));
  EXPECT_FALSE(Near(before, after, 0.05f)) << "the selected button is lit around its edge";
  EXPECT_GE(ColoursAround(canvas_, shield, 24), idle);
}

// Every sprite id the scenes use has a picture that reads as SVG.
TEST(Art, EveryArtIdHasAReadablePicture) {
  std::ifstream header(SourceDir() / "src/scenes/art_ids.h");
  ASSERT_TRUE(header);
  std::stringstream text;
  text << header.rdbuf();
  std::string source = text.str();
  SdlLibrary sdl({false, false});
  // A software renderer paints into this plain surface, so the pictures can be loaded without a
  // window.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  {
    // The inner block ends the cache's life before the renderer it was built on is destroyed.
    AssetLibrary assets(SourceDir() / "assets");
    SpriteCache cache(renderer, assets);
    DebugLog log;
    int ids = 0;
    for (const std::string& id : QuotedSpriteIds(source)) {
      ++ids;
      // An expectation rather than an assertion, so one run reports all the missing pictures, not
      // just the first.
      EXPECT_NE(cache.Get(id, 64, 64, &log), nullptr) << id;
    }
    // Guards against an empty list: if the header's ids were no longer recognised, the loop would
    // check nothing and pass.
    EXPECT_GT(ids, 30);
  }
  // The renderer goes first because it draws into the surface.
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

}  // namespace
}  // namespace coil
