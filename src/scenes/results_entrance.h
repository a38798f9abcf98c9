#pragma once

#include <vector>

#include "engine/world/component.h"

namespace coil {

class Transform;

// The results screen arrives instead of cutting in: the card grows in and the rows follow one
// after another, all within a fraction of a second of the screen being shown. Only the look
// moves; what the screen holds is there from the first frame.
class ResultsEntrance : public Component {
 public:
  static constexpr double CARD_SECONDS = 0.22;
  static constexpr double ROW_SECONDS = 0.18;
  static constexpr double ROWS_FROM = CARD_SECONDS / 2;  // the first row starts with the card halfway in
  static constexpr double ROW_STAGGER = 0.07;  // between one row's start and the next
  static constexpr float CARD_FROM = 0.82f;     // the card's scale when it appears

  Transform* card = nullptr;
  std::vector<Transform*> rows;

  // Seconds from the screen being shown to everything in place.
  double Length() const;
  bool IsAnimating() const override { return running_; }

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void Pose(double t);
  double t_ = 0;
  bool running_ = false;
};

}  // namespace coil
