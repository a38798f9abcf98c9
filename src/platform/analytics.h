#pragma once

// The analytics SDK: the five kinds of events the game sends. Event names and fields are the
// game's vocabulary (built by the callers); this interface only carries them.
// src/backends/local writes them as JSON lines to a file.
//
// Threading: main thread only. Every call is fire-and-forget: it never blocks, never fails to
// its caller, and nothing comes back. Events sent before Initialize are the SDK's business
// (kept or dropped); callers do not check.

#include <string_view>

namespace coil::platform {

// Source: the player receives currency; sink: the player spends it.
enum class ResourceFlow { Source, Sink };

enum class AdAction { Request, Loaded, Show, FailedShow, Clicked, RewardReceived };

enum class AdType { RewardedVideo, Interstitial, Banner };

enum class ErrorSeverity { Info };

class Analytics {
 public:
  virtual ~Analytics() = default;

  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;

  // `eventName`: lower snake case parts joined by colons, such as "powerup_used:shield".
  virtual void AddDesignEvent(std::string_view eventName) = 0;
  // `currency`: "coins" or "gems"; `amount` in that currency.
  virtual void AddResourceEvent(ResourceFlow flow, std::string_view currency, float amount,
                                std::string_view itemType, std::string_view itemId) = 0;
  // A real-money sale. `currency`: ISO 4217 code ("USD"); `amountInCents` in its minor unit.
  virtual void AddBusinessEvent(std::string_view currency, int amountInCents, std::string_view itemType,
                                std::string_view itemId, std::string_view cartType) = 0;
  // `adNetwork`: the operator's label of the ad SDK; `placement`: where in the game it showed.
  virtual void AddAdEvent(AdAction action, AdType adType, std::string_view adNetwork,
                          std::string_view placement) = 0;
  virtual void AddErrorEvent(ErrorSeverity severity, std::string_view message) = 0;
};

}  // namespace coil::platform
