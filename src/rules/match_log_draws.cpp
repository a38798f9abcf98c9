/*
 * Traces the faces, rattlesnake sweeps and layout of a logged match back to the draws that gave
 * them. Draw events are remembered as they pass; a roll or a rattlesnake attack then uses up the
 * remembered draw and compares its own value with it. Check therefore has to see the events in log
 * order. The layout is compared straight away, against the set-up.
 */
#include "rules/match_log_draws.h"

#include <string_view>
#include <utility>

namespace coil {

namespace {

bool IsFaceDraw(std::string_view method) {
  return method == "StartDiceCountdown" || method == "Roll" || method == "RollDice";
}

bool IsSweepDraw(std::string_view method) {
  return method == "SendRattleSnakes" || method == "SendRattleSnakesSimple";
}

std::string List(const std::vector<int>& values) {
  std::string text;
  for (int v : values) text += (text.empty() ? "" : ", ") + std::to_string(v);
  return text;
}

}  // namespace

std::string DrawTrail::CheckLayout(int layout, const Drawn& drawn) const {
  if (layout == setup_.layout) return {};
  return "the setup's layout " + std::to_string(setup_.layout) + " is not what " + drawn.name + " gave: " +
         std::to_string(layout);
}

std::string DrawTrail::Check(const MatchEvent& event, std::size_t number) {
  const std::string at = "event " + std::to_string(number);
  if (const auto* d = std::get_if<DrawEvent>(&event)) {
    const int value = static_cast<int>(d->value);
    if (d->purpose == "dice") face_ = Drawn{number, "the dice draw at " + at, {value}};
    if (d->purpose == "rattle_row") sweep_ = Drawn{number, "the rattlesnake draws at " + at, {value}};
    // A column only completes a row drawn before it: {4} becomes {4, 2}, while a column without a
    // row, or after a full pair, is ignored.
    if (d->purpose == "rattle_column" && sweep_ && sweep_->values.size() == 1) sweep_->values.push_back(value);
    // The exchange tests and sets the flag in one step, so only the first layout draw is compared.
    if (d->purpose == "layout" && !std::exchange(layoutSeen_, true)) {
      return CheckLayout(value, Drawn{number, "the layout draw at " + at, {value}});
    }
    return {};
  }
  if (const auto* d = std::get_if<RoomDrawEvent>(&event)) {
    Drawn drawn{number, "draw " + std::to_string(d->index) + " (" + d->method + ", " + at + ")", d->values};
    // The front() calls here and in the roll's check need at least one value.
    if (d->values.empty()) return {};
    if (IsFaceDraw(d->method) && d->player >= 0 && d->player < MatchSetup::MAX_PLAYERS) faces_[d->player] = drawn;
    if (IsSweepDraw(d->method)) sweep_ = drawn;
    if (d->method == "InitBoard" && !std::exchange(layoutSeen_, true)) return CheckLayout(d->values.front(), drawn);
    return {};
  }
  if (const auto* roll = std::get_if<RollEvent>(&event)) {
    if (roll->player < 0 || roll->player >= MatchSetup::MAX_PLAYERS) return {};  // the rules refuse it
    // A reference, so that the exchange below empties the stored slot itself and one draw can back
    // only one roll.
    std::optional<Drawn>& from = setup_.online ? faces_[roll->player] : face_;
    const std::string face = "face " + std::to_string(roll->face);
    if (!from) return face + " comes from no draw";
    const Drawn drawn = *std::exchange(from, std::nullopt);
    if (drawn.values.front() != roll->face) {
      return face + " is not what " + drawn.name + " gave: " + std::to_string(drawn.values.front());
    }
    return {};
  }
  if (const auto* attack = std::get_if<AttackEvent>(&event); attack && setup_.board == BoardKind::Rattlesnake) {
    const std::vector<int> swept{attack->row, attack->column};
    const std::string sweep = "the sweep at row " + std::to_string(attack->row) + ", column " +
                              std::to_string(attack->column);
    if (!sweep_) return sweep + " comes from no draw";
    const Drawn drawn = *std::exchange(sweep_, std::nullopt);
    // Whole lists are compared, so a sweep whose column was never drawn, {4}, does not match {4,
    // 2}.
    if (drawn.values != swept) return sweep + " is not what " + drawn.name + " gave: " + List(drawn.values);
  }
  return {};
}

}  // namespace coil
