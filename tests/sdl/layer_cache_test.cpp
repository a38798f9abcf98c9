#include <gtest/gtest.h>

#include <cstring>

#include "app/headless_match.h"
#include "backends/sdl/sdl_library.h"
#include "backends/sdl/surface_canvas.h"
#include "engine/world/world.h"

namespace coil {
namespace {

std::filesystem::path AssetDir() {
  const char* dir = std::getenv("COILRUSH_SOURCE_DIR");
  return dir ? std::filesystem::path(dir) / "assets" : std::filesystem::path(COILRUSH_ASSET_DIR);
}

// Rows that differ between two canvases of the same size.
int RowsThatDiffer(const SurfaceCanvas& a, const SurfaceCanvas& b) {
  const SDL_Surface* sa = a.surface();
  const SDL_Surface* sb = b.surface();
  int differ = 0;
  for (int y = 0; y < sa->h; ++y) {
    const auto* ra = static_cast<const Uint8*>(sa->pixels) + y * sa->pitch;
    const auto* rb = static_cast<const Uint8*>(sb->pixels) + y * sb->pitch;
    differ += std::memcmp(ra, rb, static_cast<std::size_t>(sa->w) * 4) != 0;
  }
  return differ;
}

// The window keeps the still bottom of the picture (board, ladders, snakes, numbers) in a
// texture; frame by frame, while pieces walk, dice roll and panels count down, what it shows
// must be exactly what painting everything would show.
TEST(LayerCache, AMatchLooksTheSameWithAndWithoutTheCache) {
  SdlLibrary sdl({false, false});
  HeadlessMatch phone(21);
  MatchOptions options;
  options.players = 4;
  options.botMatch = true;
  options.powerups = {1, 3, 2};
  phone.Launch(options);
  SurfaceCanvas whole(540, 960, AssetDir());
  SurfaceCanvas cached(540, 960, AssetDir());
  cached.painter().SetLayerCache(true);

  std::size_t mostCached = 0;
  int framesFromCache = 0;
  for (int frame = 0; frame < 480; ++frame) {
    phone.runner().Step();
    whole.Draw(phone.app().world());
    cached.Draw(phone.app().world());
    mostCached = std::max(mostCached, cached.painter().cachedGraphics());
    framesFromCache += cached.painter().cachedGraphics() > 0;
    if (frame % 5 == 0 || cached.painter().cachedGraphics() == 0) {
      ASSERT_EQ(RowsThatDiffer(whole, cached), 0) << "frame " << frame;
    }
  }
  // The board and its layers at least, on most frames.
  EXPECT_GE(mostCached, 4u);
  EXPECT_GT(framesFromCache, 400);
}

}  // namespace
}  // namespace coil
