#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace coil {

// Pixels that came at run time (a downloaded profile picture), drawn by sprite id like any
// asset. RGBA, 8 bits per channel, rows top to bottom.
struct RuntimeSprite {
  int width = 0;   // pixels
  int height = 0;  // pixels
  std::vector<std::uint8_t> rgba;
};

// Makes everything outside the largest circle of the picture transparent, with a soft edge one
// pixel wide: pictures from elsewhere (a social profile's square photo) then sit inside the
// game's round avatar frames instead of showing their corners.
void CropToCircle(RuntimeSprite& sprite);

// The pictures of one phone by sprite id. app.Shared<RuntimeSprites>(); a renderer looks here
// before the asset folder. `version` grows with every change, so caches know when to look again.
struct RuntimeSprites {
  std::map<std::string, std::shared_ptr<const RuntimeSprite>> sprites;
  std::uint64_t version = 0;

  void Put(const std::string& id, std::shared_ptr<const RuntimeSprite> sprite) {
    sprites[id] = std::move(sprite);
    ++version;
  }
  const RuntimeSprite* Find(const std::string& id) const {
    auto it = sprites.find(id);
    return it == sprites.end() ? nullptr : it->second.get();
  }
};

}  // namespace coil
