#include "scenes/shared_square_look.h"

#include <array>

#include "engine/world/game_object.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"

namespace coil {

namespace {

// Where each of k pieces on one square stands, in scene units from the square's middle.
constexpr std::array<std::array<Vec3, 4>, 5> SLOTS = {{
    {},
    {},
    {{{-0.1f, 0, 0}, {0.1f, 0, 0}}},
    {{{-0.1f, 0.08f, 0}, {0.1f, 0.08f, 0}, {0, -0.09f, 0}}},
    {{{-0.1f, 0.09f, 0}, {0.1f, 0.09f, 0}, {-0.1f, -0.09f, 0}, {0.1f, -0.09f, 0}}},
}};

bool Resting(const PlayerMovement* piece) {
  return piece && piece->gameObject().activeInHierarchy() && !piece->isMoveAllow;
}

}  // namespace

// Calls `look(picture, scale, at)` with where each piece's picture belongs now.
template <class Look>
void SharedSquareLook::EachPicture(Look look) const {
  if (!manager) return;
  const auto& pieces = manager->dicePlayers;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    PlayerMovement* piece = pieces[i];
    // The picture is the piece's first child, as the board builds it.
    Transform* picture = piece && piece->transform().childCount() > 0 ? piece->transform().GetChild(0) : nullptr;
    if (!picture) continue;
    // The piece's place among the resting pieces of its square, in player order.
    std::size_t count = 0, slot = 0;
    if (Resting(piece)) {
      for (std::size_t j = 0; j < pieces.size(); ++j) {
        if (!Resting(pieces[j]) || pieces[j]->currentBoardIndex != piece->currentBoardIndex) continue;
        if (j < i) ++slot;
        ++count;
      }
    }
    const bool shared = count >= 2;
    const float scale = PlayerMovement::PICTURE_SCALE * (shared ? SHARED_SCALE : 1.0f);
    const Vec3 at = shared ? SLOTS[count][slot] : Vec3{};
    look(*picture, scale, at);
  }
}

void SharedSquareLook::Update() {
  EachPicture([](Transform& picture, float scale, Vec3 at) {
    if (picture.localScale.x != scale) picture.localScale = {scale, scale, scale};
    if (picture.localPosition.x != at.x || picture.localPosition.y != at.y) picture.localPosition = at;
  });
}

std::int64_t SharedSquareLook::IdleFrames(const FrameStep&, std::int64_t limit) const {
  bool settled = true;
  EachPicture([&](const Transform& picture, float scale, Vec3 at) {
    settled = settled && picture.localScale.x == scale && picture.localPosition.x == at.x && picture.localPosition.y == at.y;
  });
  return settled ? limit : 0;
}

}  // namespace coil
