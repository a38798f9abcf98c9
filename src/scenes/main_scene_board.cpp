// The board of "MainScene": picture, the three layouts' ladders, snakes and cobras, the pieces.
#include "engine/app/app.h"
#include "engine/physics/trigger_area.h"
#include "engine/render/sprite_renderer.h"
#include "engine/world/world.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "powerups/board_mode.h"
#include "scenes/art_ids.h"
#include "scenes/board_geometry.h"
#include "scenes/main_scene.h"

namespace coil {

namespace {
// Ladders lie over the board and snakes over ladders; pieces are drawn above all three.
constexpr int ORDER_BOARD = 0, ORDER_LADDERS = 1, ORDER_SNAKES = 2, ORDER_PIECE = 5;
constexpr float PIECE_PICTURE_SIZE = 10;  // local units; drawn at PICTURE_SCALE

// Board, ladders and snakes share one centre and size, so the pictures line up square for square.
// The position is local, so a parent that moves takes them with it.
GameObject& Picture(World& world, const std::string& name, const char* sprite, int order, bool active,
                    Transform* parent = nullptr) {
  GameObject& object = world.CreateObject(name, parent, active);
  object.transform().localPosition = {0, BOARD_CENTER_Y, 0};
  object.transform().size = {BOARD_SIZE, BOARD_SIZE};
  auto& renderer = object.AddComponent<SpriteRenderer>();
  renderer.sprite = sprite;
  renderer.sortingOrder = order;
  return object;
}

// The default covers the classic board and any value without a case, so a new board shows the
// classic picture until it gets one.
const char* BoardSprite(Boards board) {
  switch (board) {
    case Boards::Cobra: return art::BOARD_COBRA;
    case Boards::Rattlesnake: return art::BOARD_RATTLESNAKE;
    case Boards::Rainforest: return art::BOARD_RAINFOREST;
    default: return art::BOARD_CLASSIC;
  }
}
}  // namespace

void BuildBoard(World& world, ManagerOfGame& manager, Transform& boardView, CameraShake& shake) {
  // The picture is chosen once, while the scene is being built, so LudoController's `boards` must
  // be set before that.
  Picture(world, "Board", BoardSprite(world.app().Shared<LudoController>().boards), ORDER_BOARD, true, &boardView);
  // The three lists grow together, so one layout number picks the matching ladders, snakes and
  // cobras. The ladders and snakes start hidden.
  for (int layout = 0; layout < 3; ++layout) {
    std::string n = std::to_string(layout);
    manager.ladders.push_back(
        &Picture(world, "Ladders_" + n, art::LADDERS_LAYOUT[layout], ORDER_LADDERS, false, &boardView));
    manager.snakes.push_back(&Picture(world, "Snakes_" + n, art::SNAKES_LAYOUT[layout], ORDER_SNAKES, false, &boardView));
    manager.cobraSnakes.push_back(&BuildCobras(world, layout, boardView, shake));
  }
}

// Creates the pieces without a parent, outside the shaken board view, each with the same list of
// waypoints.
void BuildPieces(World& world, ManagerOfGame& manager) {
  std::vector<Vec3> waypoints = BoardWaypoints();
  for (int i = 0; i < ManagerOfGame::MAX_PLAYERS; ++i) {
    // Pieces wake when the board set-up shows them, after the layout is chosen.
    GameObject& object = world.CreateObject("Piece_" + std::to_string(i), nullptr, false);
    object.transform().size = {SQUARE_SPACING, SQUARE_SPACING};
    auto& area = object.AddComponent<TriggerArea>();
    area.shape = TriggerArea::Shape::Circle;
    // Circles of a quarter of the spacing on neighbouring squares reach only half the distance
    // between them together, so pieces touch when they share a square, not when they stand side by
    // side.
    area.radius = SQUARE_SPACING / 4;
    auto& piece = object.AddComponent<PlayerMovement>();
    piece.playerId = i;
    piece.boardWayPoints = waypoints;
    piece.playerPiece = art::PIECES[i];
    piece.freezePiece = art::PIECE_FROZEN;
    piece.shieldPiece = art::PIECE_SHIELDED;
    // The picture is a child with its own scale, so its size can change without affecting the
    // piece's trigger area. It is drawn at 10 times PICTURE_SCALE.
    GameObject& picture = world.CreateObject("PiecePicture_" + std::to_string(i), &object.transform());
    picture.transform().size = {PIECE_PICTURE_SIZE, PIECE_PICTURE_SIZE};
    float s = PlayerMovement::PICTURE_SCALE;
    picture.transform().localScale = {s, s, s};
    auto& renderer = picture.AddComponent<SpriteRenderer>();
    renderer.sprite = art::PIECES[i];
    renderer.sortingOrder = ORDER_PIECE;
    // The index i is also the piece's playerId, so the lists of pieces and rerolls can be read by
    // player.
    manager.dicePlayers[i] = &piece;
    manager.playersRerolls[i].player = &piece;
  }
}

}  // namespace coil
