// The hazards of the special boards in "MainScene": each layout's cobras, the Rainforest
// puddles, the rattlesnakes with their start points, and the shake of the board.
#include "engine/anim/animator.h"
#include "engine/physics/trigger_area.h"
#include "engine/render/sprite_renderer.h"
#include "engine/world/world.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "powerups/board_mode.h"
#include "match/camera_shake.h"
#include "powerups/cobra_controller.h"
#include "powerups/puddle_positions.h"
#include "scenes/art_ids.h"
#include "scenes/cobra_strike_view.h"
#include "scenes/hazard_layouts.h"
#include "scenes/main_scene.h"

namespace coil {

namespace {
// Higher orders draw over lower ones, so a cobra covers a puddle and a sliding rattlesnake covers
// both.
constexpr int ORDER_PUDDLES = 1, ORDER_COBRAS = 2, ORDER_RATTLESNAKES = 9;
constexpr double STRIKE1_SECONDS = 0.6, STRIKE2_SECONDS = 0.8;
constexpr float SHAKE_AMOUNT = 0.06f;   // scene units
constexpr float RATTLE_SHAKE = 0.25f;   // seconds per piece hit
constexpr Vec2 RATTLE_PICTURE{1.35f, 0.6f};
constexpr Vec2 RATTLE_AREA{0.6f, 0.2f};  // lying; thinner than a row, so it touches one row only

SpriteRenderer& AddSprite(GameObject& object, const char* sprite, int order, Vec2 size) {
  object.transform().size = size;
  auto& renderer = object.AddComponent<SpriteRenderer>();
  renderer.sprite = sprite;
  renderer.sortingOrder = order;
  return renderer;
}

// Shakes the board whenever a piece's area starts touching the rattlesnake's.
class ShakeOnHit : public Component {
 public:
  CameraShake* shake = nullptr;

 protected:
  void OnTriggerEnter2D(TriggerArea& other) override {
    // The duration is set, not added to: two pieces touched in the same frame give 0.25 seconds,
    // not 0.5, and a later hit starts the time afresh. Areas whose object has no PlayerMovement
    // are ignored.
    if (shake && other.GetComponent<PlayerMovement>()) shake->shakeDuration = RATTLE_SHAKE;
  }
};

// A row snake lies along its row; a column snake (`climbing`) stands up in its column.
GameObject& RattleSnake(World& world, const std::string& name, const char* sprite, bool climbing,
                        CameraShake& shake) {
  // Swaps width and height for the climbing snake, so the 1.35 by 0.6 picture becomes 0.6 by 1.35
  // and the 0.6 by 0.2 area becomes 0.2 by 0.6. The object itself is never rotated; the upright
  // look comes from the caller's sprite.
  auto turned = [climbing](Vec2 size) { return climbing ? Vec2{size.y, size.x} : size; };
  GameObject& snake = world.CreateObject(name, nullptr, false);
  snake.SetTag("Rattle");
  AddSprite(snake, sprite, ORDER_RATTLESNAKES, turned(RATTLE_PICTURE));
  auto& trigger = snake.AddComponent<TriggerArea>();
  trigger.shape = TriggerArea::Shape::Box;
  trigger.boxSize = turned(RATTLE_AREA);
  snake.AddComponent<ShakeOnHit>().shake = &shake;
  return snake;
}
}  // namespace

CameraShake& BuildBoardView(World& world) {
  GameObject& view = world.CreateObject("BoardView");
  auto& shake = view.AddComponent<CameraShake>();
  shake.shakeAmount = SHAKE_AMOUNT;
  return shake;
}

// `layout` indexes COBRA_SQUARES unchecked, so the caller must pass a valid one. The group is
// created inactive and returned, which leaves showing it to the caller; the cobras inside are not
// switched off themselves.
GameObject& BuildCobras(World& world, int layout, Transform& parent, CameraShake& shake) {
  std::vector<Vec3> waypoints = BoardWaypoints();
  std::string n = std::to_string(layout);
  GameObject& group = world.CreateObject("Cobras_" + n, &parent, false);
  for (int c = 0; c < 3; ++c) {
    int square = COBRA_SQUARES[layout][c];
    std::string id = n + "_" + std::to_string(c);
    GameObject& cobra = world.CreateObject("Cobra_" + id, &group.transform());
    // Squares count from 1 and waypoints from 0, so square 1 stands at waypoints[0]. A square of 0
    // would read before the start of the list.
    cobra.transform().localPosition = waypoints[square - 1];
    cobra.transform().size = {SQUARE_SPACING, SQUARE_SPACING};
    auto& animator = cobra.AddComponent<Animator>();
    animator.AddClip({"Idle", 1, true, "", 0, ""});
    // Both strikes name the same event, "Struck", and differ in its number, 1 or 2, and in their
    // length.
    animator.AddClip({"Strike1", STRIKE1_SECONDS, false, "Struck", 1, ""});
    animator.AddClip({"Strike2", STRIKE2_SECONDS, false, "Struck", 2, ""});
    animator.AddTrigger("Cobra1", "Strike1");
    animator.AddTrigger("Cobra2", "Strike2");
    animator.SetDefaultClip("Idle");
    auto& controller = cobra.AddComponent<CobraController>();
    controller.currentIndex = square;
    // The picture faces right; on rows that run leftwards "ahead" is to the left.
    int row = (square - 1) / BOARD_SIDE;
    // Rows count from 0 and the odd ones run leftwards: squares 1 to BOARD_SIDE are row 0 and keep
    // the picture as drawn, while square BOARD_SIDE + 1 is in row 1 and flips it. The controller
    // and the sprite share this one value, so they cannot disagree.
    controller.alreadyInverted = row % 2 == 1;
    cobra.AddComponent<CobraStrikeView>().shake = &shake;
    GameObject& picture = world.CreateObject("CobraPicture_" + id, &cobra.transform());
    AddSprite(picture, art::COBRA, ORDER_COBRAS, {SQUARE_SPACING * 1.15f, SQUARE_SPACING * 1.15f}).flipX =
        controller.alreadyInverted;
  }
  return group;
}

// Call this once per board: it appends to the lists in `board`, so a second call would double the
// puddle groups and start points.
void BuildHazards(World& world, BoardMode& board, Transform& boardView, CameraShake& shake) {
  std::vector<Vec3> waypoints = BoardWaypoints();
  for (int layout = 0; layout < 3; ++layout) {
    std::string n = std::to_string(layout);
    GameObject& group = world.CreateObject("Puddles_" + n, &boardView, false);
    for (int p = 0; p < 3; ++p) {
      std::string id = n + "_" + std::to_string(p);
      // The group and each arrangement in it both start inactive, so showing puddles takes two
      // switches: the layout's group and one of its three arrangements.
      GameObject& puddles = world.CreateObject("PuddleLayout_" + id, &group.transform(), false);
      auto& positions = puddles.AddComponent<PuddlePositions>();
      // The pictures below are placed from this same list, which keeps the drawn puddles and the
      // recorded squares in step.
      positions.currentPuddlePos = PUDDLE_SQUARES[layout][p];
      for (int square : positions.currentPuddlePos) {
        GameObject& puddle = world.CreateObject("Puddle_" + id + "_" + std::to_string(square), &puddles.transform());
        puddle.transform().localPosition = waypoints[square - 1];
        AddSprite(puddle, art::PUDDLE, ORDER_PUDDLES, {SQUARE_SPACING * 0.95f, SQUARE_SPACING * 0.8f});
      }
    }
    board.allPuddles.push_back(&group);
  }

  // Centre of the first row or column, measured from the middle of the board. A board 6 wide with
  // squares of 1 would give -3 + 0.5 = -2.5, and index 5 would then land on 2.5.
  const float first = -BOARD_SIZE / 2 + SQUARE_SPACING / 2;
  // Rows below RATTLE_FIRST_ROW get no start point, so rowPoints[0] belongs to that row and not to
  // row 0. In columnPoints the index is the column itself, provided the list started empty.
  for (int row = RATTLE_FIRST_ROW; row < BOARD_SIDE; ++row) {
    GameObject& point = world.CreateObject("RowPoint_" + std::to_string(row));
    point.transform().localPosition = {-RATTLE_START_OFFSET, BOARD_CENTER_Y + first + row * SQUARE_SPACING, 0};
    board.rowPoints.push_back(&point);
  }
  for (int column = 0; column < BOARD_SIDE; ++column) {
    GameObject& point = world.CreateObject("ColumnPoint_" + std::to_string(column));
    point.transform().localPosition = {first + column * SQUARE_SPACING, BOARD_CENTER_Y - RATTLE_START_OFFSET, 0};
    board.columnPoints.push_back(&point);
  }
  board.rowSnake = &RattleSnake(world, "RowSnake", art::RATTLESNAKE, false, shake);
  board.columnSnake = &RattleSnake(world, "ColumnSnake", art::RATTLESNAKE_UP, true, shake);
  // They start off the board and slide on: only the part over the board shows, never over the
  // panels or the coin bar.
  if (GameObject* picture = world.FindObject("Board", true)) {
    for (GameObject* snake : {board.rowSnake, board.columnSnake}) {
      // Clipping needs the "Board" object to exist by now. If it is built later, the search finds
      // nothing and both snakes stay unclipped.
      snake->GetComponent<SpriteRenderer>()->clipTo = &picture->transform();
    }
  }
  board.rattleSpeed = RATTLE_SPEED;
}

}  // namespace coil
