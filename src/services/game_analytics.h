#pragma once

#include <string>
#include <string_view>

#include "platform/analytics.h"

namespace coil {

class App;

// The one way game code reaches the analytics SDK of its phone: `GameAnalytics(app).Design(...)`.
// Nothing here fails to the caller: with no SDK installed the events are dropped, and an SDK
// that throws is logged and the game runs on.
class GameAnalytics {
 public:
  explicit GameAnalytics(App& app) : app_(app) {}

  // Starts the SDK once; a failed start is logged, and the game carries on without it.
  void Initialize();

  void Design(std::string_view eventName);
  void Resource(platform::ResourceFlow flow, std::string_view currency, float amount, std::string_view itemType,
                std::string_view itemId);
  void Business(std::string_view currency, int amountInCents, std::string_view itemType, std::string_view itemId,
                std::string_view cartType);
  void Ad(platform::AdAction action, platform::AdType adType, std::string_view adNetwork, std::string_view placement);
  void Error(platform::ErrorSeverity severity, std::string_view message);

 private:
  template <class Send>
  void Guarded(const char* what, Send send);
  App& app_;
};

// The kind of match as the match events name it: "offline", "online_bot", "online", "private".
std::string_view MatchModeName(bool offline, bool botMatch, bool privateRoom);
// "game_started:offline:players_3" and its siblings.
std::string GameStartedEvent(std::string_view mode, int players);
std::string GameEndedEvent(std::string_view mode, int players);
// "powerup_used:shield" by loadout id (1 shield, 2 magnet, 3 catapult "boost", 4 swap, 5 freeze);
// empty for another id.
std::string PowerupUsedEvent(int powerupId);
// The word of a power-up in keys, shop items and events, by loadout id; "" for another id.
std::string_view PowerupWord(int powerupId);

}  // namespace coil
