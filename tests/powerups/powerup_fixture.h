#pragma once

#include "match/currency.h"
#include "powerups/board_mode.h"
#include "match/player_controller.h"
#include "engine/anim/animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "match/match_fixture.h"
#include "match/re_roll_controller.h"

namespace coil::test {

// A two- to four-player offline match with a loadout, the stock to spend and the human on turn.
class PowerupFixture : public MatchFixture {
 public:
  // Open to the set-up lambdas of the tables.
  using MatchFixture::Dice;
  using MatchFixture::Manager;
  using MatchFixture::Piece;
  using MatchFixture::PlaceAt;

 protected:
  void Start(MatchOptions options, int stock = 1, int gems = 0) {
    Boot();
    Currency currency(*app);
    for (int id = 1; id <= 5; ++id) currency.SetCurrency(Currency::StockKey(id), stock);
    currency.SetCurrency(Currency::TOTAL_GEMS, gems);
    if (options.powerups.empty()) options.powerups = {1, 2, 3};
    app->random().Script("layout", {0});
    Launch(options);
    WaitForTurn(0);
    ASSERT_TRUE(Step([&] { return Manager()->powerupObject->activeInHierarchy(); }));
    runner->Step();  // the panel's buttons start in the frame after it shows
  }
  void Tap(const std::string& object) {
    app->TapObject(object);
    runner->Step();
  }
  void Target(int seat) { Tap("Avatar_" + std::to_string(seat)); }
  // The human rolls `faceIndex`; returns when the turn has come back to the human.
  void RollAndPlayRound(int faceIndex, std::vector<double> others = {}) {
    std::vector<double> faces{static_cast<double>(faceIndex)};
    faces.insert(faces.end(), others.begin(), others.end());
    Faces(faces);
    Tap("DiceButton_0");
    ASSERT_TRUE(Step([&] { return Turn() != 0; })) << "the human's move never ended";
    WaitForTurn(0);
  }
  std::string Look(GameObject* button) { return button->GetComponent<Animator>()->currentClip(); }
  std::string Sprite(int piece) {
    return Piece(piece).transform().GetChild(0)->gameObject().GetComponent<SpriteRenderer>()->sprite;
  }
  ReRollController& Reroll(int seat) { return *Dice(seat).rollController; }
  Currency Wallet() { return Currency(*app); }
};

}  // namespace coil::test
