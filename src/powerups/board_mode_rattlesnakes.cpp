// The Rattlesnake board: two snakes sweep a row and a column; what they touch goes home.
#include "engine/app/app.h"
#include "match/match_feed.h"
#include "match/sound_manager.h"
#include "powerups/board_mode.h"

namespace coil {

namespace {
// A run ends on its end point; the margin keeps a parent's rounding from hiding the arrival.
constexpr float ARRIVAL_MARGIN = 1e-4f;

Vec3 PointOf(const std::vector<GameObject*>& points, int index) {
  return index >= 0 && index < static_cast<int>(points.size()) && points[index] ? points[index]->transform().position()
                                                                                 : Vec3{};
}
}  // namespace

void BoardMode::PlaceRattleSnakes(int row, int column) {
  rowRandom = row;
  columRandom = column;
  if (rowSnake) rowSnake->transform().SetPosition(PointOf(rowPoints, rowRandom));
  if (columnSnake) columnSnake->transform().SetPosition(PointOf(columnPoints, columRandom));
}

void BoardMode::EnableRattleSnakes() {
  int rows = static_cast<int>(rowPoints.size());
  int columns = static_cast<int>(columnPoints.size());
  if (rows == 0 || columns == 0) {
    app().log().Log("BoardMode: no rattlesnake points in the scene");
    return;
  }
  int row = app().random().Range(0, rows, "rattle_row");
  int column = app().random().Range(0, columns, "rattle_column");
  StartRattleSweep(row, column);
}

void BoardMode::StartRattleSweep(int row, int column) {
  // Without a snake nothing would ever end the sweep, and the match would wait for ever.
  if (!rowSnake && !columnSnake) {
    app().log().Log("BoardMode: no rattlesnakes in the scene");
    return;
  }
  FeedMatch(app(), AttackEvent{row, column});
  Vibrate();
  if (rowSnake) rowSnake->SetActive(true);
  if (columnSnake) columnSnake->SetActive(true);
  PlaceRattleSnakes(row, column);
  startRattle = true;
  PlaySfx(app(), Sfx::RATTLESNAKE);
  ShowPowerupPanel(false);
}

void BoardMode::Update() {
  if (startRattle) SweepFrame();
}

void BoardMode::SweepFrame() {
  float step = rattleSpeed * static_cast<float>(app().time().deltaTime);
  if (rowSnake) {
    Vec3 start = PointOf(rowPoints, rowRandom);
    Transform& snake = rowSnake->transform();
    snake.SetPosition(MoveTowards(snake.position(), start + Vec3{ROW_RUN, 0, 0}, step));
    if (snake.position().x >= start.x + ROW_RUN - ARRIVAL_MARGIN) EndSweepRun();
  }
  if (columnSnake && startRattle) {
    Vec3 start = PointOf(columnPoints, columRandom);
    Transform& snake = columnSnake->transform();
    snake.SetPosition(MoveTowards(snake.position(), start + Vec3{0, COLUMN_RUN, 0}, step));
    if (snake.position().y >= start.y + COLUMN_DONE - ARRIVAL_MARGIN) EndSweepRun();
  }
}

// Either run's end hides both snakes; the sweep is over once every piece it hit is home.
void BoardMode::EndSweepRun() {
  if (rowSnake) rowSnake->SetActive(false);
  if (columnSnake) columnSnake->SetActive(false);
  if (!rattledPlayers.empty()) return;
  if (startRattle) FeedMatch(app(), SweepEndEvent{});
  startRattle = false;
  if (IsLocalHumansTurn()) ShowPowerupPanel(true);
}

}  // namespace coil
