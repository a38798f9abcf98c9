/*
 * Plays a short scale-in of a card and its rows. Enabling resets the clock, each Update advances
 * it, and Pose works out every scale from elapsed time alone.
 */
#include "scenes/results_entrance.h"

#include <algorithm>

#include "engine/app/app.h"
#include "engine/world/transform.h"

namespace coil {

namespace {
// Fast out of the gate, settling gently.
float EaseOut(double x) {
  double c = std::clamp(x, 0.0, 1.0);
  return static_cast<float>(1 - (1 - c) * (1 - c) * (1 - c));
}
}  // namespace

double ResultsEntrance::Length() const {
  // With four rows the last one ends at 0.11 + 0.07 * 3 + 0.18 = 0.50 seconds.
  double last = rows.empty() ? 0 : ROWS_FROM + ROW_STAGGER * static_cast<double>(rows.size() - 1) + ROW_SECONDS;
  return std::max(CARD_SECONDS, last);
}

void ResultsEntrance::OnEnable() {
  t_ = 0;
  running_ = true;
  Pose(0);
}

void ResultsEntrance::Update() {
  if (!running_) return;
  // Unscaled: the screen arrives even while the game is paused.
  t_ += app().time().unscaledDeltaTime;
  if (t_ >= Length()) running_ = false;
  // The last pose uses exactly Length(), so an overshooting frame still ends at full scale.
  Pose(running_ ? t_ : Length());
}

void ResultsEntrance::Pose(double t) {
  if (card) {
    float s = CARD_FROM + (1 - CARD_FROM) * EaseOut(t / CARD_SECONDS);
    card->localScale = {s, s, 1};
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    double start = ROWS_FROM + ROW_STAGGER * static_cast<double>(i);
    // Before a row's start the ratio is negative and clamps to 0, which keeps the row at zero
    // scale.
    float s = EaseOut((t - start) / ROW_SECONDS);
    rows[i]->localScale = {s, s, 1};
  }
}

}  // namespace coil
