#pragma once

#include <array>

#include "engine/core/vec.h"

namespace coil {

class BoardMode;
class CameraShake;
class GameObject;
class ManagerOfGame;
class Transform;
class World;

// Player colours by player index: red, green, blue, yellow.
inline constexpr std::array<Color, 4> PLAYER_COLORS = {Color{0.90f, 0.22f, 0.21f, 1}, Color{0.26f, 0.70f, 0.29f, 1},
                                                      Color{0.20f, 0.45f, 0.90f, 1}, Color{0.98f, 0.80f, 0.18f, 1}};
inline constexpr double DICE_CLIP_SECONDS = 0.6;

void BuildMainMenu(World& world);
void BuildMainScene(World& world);

// Parts of "MainScene".
void BuildBoard(World& world, ManagerOfGame& manager, Transform& boardView, CameraShake& shake);
void BuildPieces(World& world, ManagerOfGame& manager);
void BuildPanels(World& world, ManagerOfGame& manager);
// The power-up panel and the avatars' target taps; after the panels.
void BuildPowerupPanel(World& world, ManagerOfGame& manager);
// The board's root, which the camera shake moves; the pieces stay outside it.
CameraShake& BuildBoardView(World& world);
GameObject& BuildCobras(World& world, int layout, Transform& parent, CameraShake& shake);
void BuildHazards(World& world, BoardMode& board, Transform& boardView, CameraShake& shake);

}  // namespace coil
