#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/headless_match.h"
#include "app/online_phones.h"
#include "backends/net/client_settings.h"

namespace coil::server {
class RoomServer;
}

namespace coil::scenario {

// The phones a script drives. Without `phone` lines: one offline phone, made by the first line
// that needs it. With them: named phones, each with a room client, on one server (hosted in this
// process unless the script names one), stepped together in lockstep; every line drives the
// phone named last, and every frame runs on all of them.
class ScenarioPhones {
 public:
  ScenarioPhones(double frameTime, bool echoLog);
  ~ScenarioPhones();
  ScenarioPhones(const ScenarioPhones&) = delete;
  ScenarioPhones& operator=(const ScenarioPhones&) = delete;

  // The offline phone, with this seed; before any other phone.
  void MakeOffline(std::uint64_t seed);
  bool Made() const { return offline_ || online_; }
  // Phones go to this server instead of one hosted here; before the first phone.
  void UseServer(net::ClientSettings server);
  // Makes the named phone when it is new (connected, on the home screen's first frame), then
  // drives it. Throws std::runtime_error when it cannot connect.
  void Select(const std::string& name, std::optional<std::uint64_t> seed);

  // The phone being driven, or null before any.
  App* Current();
  // Its name; empty for the one offline phone.
  const std::string& CurrentName() const { return currentName_; }
  // Every phone with its name, in the order they were made.
  std::vector<std::pair<std::string, App*>> All();
  double FrameTime() const { return frameTime_; }
  void Step(std::int64_t frames);
  // Whole frames until `seconds` of time have passed.
  void AdvanceSeconds(double seconds);
  bool RunUntil(const std::function<bool()>& done, std::int64_t maxFrames);
  void Launch(const MatchOptions& options);
  // Online, the app goes to the background and runs no frames until it comes back; offline it
  // hears the pause and goes on running. One frame either way.
  void Pause();
  void Resume();

 private:
  double frameTime_;
  bool echoLog_;
  std::unique_ptr<HeadlessMatch> offline_;
  std::optional<net::ClientSettings> server_;
  std::unique_ptr<server::RoomServer> hosted_;
  std::unique_ptr<OnlinePhones> online_;
  std::map<std::string, std::size_t> names_;
  std::size_t current_ = 0;
  std::string currentName_;
};

}  // namespace coil::scenario
