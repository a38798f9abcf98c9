#pragma once

// One phone on the menu, driven as a player drives it: taps on buttons by name, the fixed
// clock, and what the texts, buttons and the settings store show.

#include <gtest/gtest.h>

#include <string>

#include "backends/headless/headless_runner.h"
#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/world.h"
#include "match/currency.h"
#include "frontend/menu_manager.h"
#include "match/game_manager.h"
#include "scenes/scenes.h"

namespace coil::testing {

class MenuTest : public ::testing::Test {
 protected:
  // A phone with `coins`, past the guest button unless `guest` is false.
  void Open(int coins, bool guest = true) {
    app.settings().SetInt(Currency::TOTAL_COINS, coins);
    StartApp(app);
    runner.Step();
    if (guest) Tap("GuestButton");
  }
  void Tap(const std::string& name) {
    ASSERT_NE(app.world().FindObject(name), nullptr) << name << " is not showing";
    app.TapObject(name);
    runner.Step();
  }
  void Type(const std::string& name, const std::string& text) {
    app.PushInput({InputEvent::Kind::Type, {}, name, text});
    runner.Step();
  }
  GameObject& Object(const std::string& name) {
    GameObject* found = app.world().FindObject(name, true);
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }
  bool Shown(const std::string& name) { return app.world().FindObject(name) != nullptr; }
  std::string TextOf(const std::string& name) { return Object(name).GetComponent<Text>()->text; }
  std::string SpriteOf(const std::string& name) { return Object(name).GetComponent<Image>()->sprite; }
  bool Pressable(const std::string& name) { return Object(name).GetComponent<Button>()->interactable; }
  int Coins() { return app.settings().GetInt(Currency::TOTAL_COINS, 0); }
  MenuManager& Menu() { return *app.Instance<MenuManager>(); }
  GameManager& Game() { return *app.Instance<GameManager>(); }
  void Seconds(double seconds) { runner.AdvanceSeconds(seconds); }

  App app;
  HeadlessRunner runner{app};
};

}  // namespace coil::testing
