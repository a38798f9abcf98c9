#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/scenario/scenario_script.h"

namespace coil {
class App;
}

namespace coil::scenario {

// The login and clock commands:
//   login [grant|cancel|fail]   the player taps the social login button that is showing
//   logout                      the player opens the settings and taps Log out
//   clock set TIME              the internet clock answers: 2026-12-23T08:00:00Z
//   clock fail                  the internet clock cannot be reached
//   clock forward DURATION      it moves on: 24h, 47h59m, 90s, 2d
// Empty when `words` is none of these.
std::optional<Command> ParseLoginCommand(const std::vector<std::string>& words, int line);

// The login button a player would tap now: the start menu's, else the settings' one; empty when
// neither is showing. Likewise the logout button, and whether the settings must be opened first.
std::string ShownLoginButton(App& app);
bool LogoutShown(App& app);
// Sets how the network answers the next login; false when the phone has no local network.
bool SetNextLogin(App& app, LoginCommand::Outcome outcome);
// Applies a clock command; false when the phone's clock is not set by hand.
bool ApplyClock(App& app, const ClockCommand& clock);

}  // namespace coil::scenario
