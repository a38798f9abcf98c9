/*
 * Passes each analytics call through one private guard, which looks up the SDK in the shared
 * ServiceHub, and skips the call or logs a warning when it cannot be made. The public methods
 * differ only in the lambda they give the guard and in the label that appears in a warning. The
 * free functions after them touch no SDK; they only build the words and event names.
 */
#include "services/game_analytics.h"

#include <exception>

#include "engine/app/app.h"
#include "services/service_hub.h"

namespace coil {

// Runs send before returning, which is why the lambdas below may capture their string_view
// arguments by reference.
template <class Send>
void GameAnalytics::Guarded(const char* what, Send send) {
  // Looked up on each call rather than stored, so an SDK installed after this object was made is
  // still found.
  platform::Analytics* sdk = app_.Shared<ServiceHub>().analytics.get();
  if (!sdk) return;
  try {
    send(*sdk);
  } catch (const std::exception& error) {
    app_.log().LogWarning(std::string("Analytics: ") + what + " failed: " + error.what());
  } catch (...) {
    // Something thrown that is not a std::exception carries no text to log, but it must still be
    // stopped here or it would reach the game.
    app_.log().LogWarning(std::string("Analytics: ") + what + " failed");
  }
}

void GameAnalytics::Initialize() {
  Guarded("initialisation", [](platform::Analytics& sdk) {
    // No flag is kept on this side: the SDK is asked instead, so a later call tries again if it
    // still reports that it has not started.
    if (!sdk.IsInitialized()) sdk.Initialize();
  });
}

void GameAnalytics::Design(std::string_view eventName) {
  Guarded("design event", [&](platform::Analytics& sdk) { sdk.AddDesignEvent(eventName); });
}

void GameAnalytics::Resource(platform::ResourceFlow flow, std::string_view currency, float amount,
                             std::string_view itemType, std::string_view itemId) {
  Guarded("resource event",
          [&](platform::Analytics& sdk) { sdk.AddResourceEvent(flow, currency, amount, itemType, itemId); });
}

void GameAnalytics::Business(std::string_view currency, int amountInCents, std::string_view itemType,
                             std::string_view itemId, std::string_view cartType) {
  Guarded("business event", [&](platform::Analytics& sdk) {
    sdk.AddBusinessEvent(currency, amountInCents, itemType, itemId, cartType);
  });
}

void GameAnalytics::Ad(platform::AdAction action, platform::AdType adType, std::string_view adNetwork,
                       std::string_view placement) {
  Guarded("ad event", [&](platform::Analytics& sdk) { sdk.AddAdEvent(action, adType, adNetwork, placement); });
}

void GameAnalytics::Error(platform::ErrorSeverity severity, std::string_view message) {
  Guarded("error event", [&](platform::Analytics& sdk) { sdk.AddErrorEvent(severity, message); });
}

// The order of the tests decides: a bot match wins even when offline is also set, and privateRoom
// counts only when both other flags are false.
std::string_view MatchModeName(bool offline, bool botMatch, bool privateRoom) {
  if (botMatch) return "online_bot";
  if (offline) return "offline";
  return privateRoom ? "private" : "online";
}

std::string GameStartedEvent(std::string_view mode, int players) {
  return "game_started:" + std::string(mode) + ":players_" + std::to_string(players);
}

std::string GameEndedEvent(std::string_view mode, int players) {
  return "game_ended:" + std::string(mode) + ":players_" + std::to_string(players);
}

std::string_view PowerupWord(int powerupId) {
  switch (powerupId) {
    case 1: return "shield";
    case 2: return "magnet";
    case 3: return "boost";
    case 4: return "swap";
    case 5: return "freeze";
    default: return "";
  }
}

std::string PowerupUsedEvent(int powerupId) {
  std::string_view word = PowerupWord(powerupId);
  // An unknown id must not produce a bare prefix: 2 gives "powerup_used:magnet", while 9 gives an
  // empty string that a caller can test for.
  return word.empty() ? std::string() : "powerup_used:" + std::string(word);
}

}  // namespace coil
