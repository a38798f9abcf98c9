#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "engine/app/frame_service.h"
#include "platform/internet_clock.h"

namespace coil::web {

struct PageClockSettings {
  std::chrono::milliseconds timeout{3000};  // per attempt
  int attempts = 3;
  // Called from Dispatch(), once the clock has its answer or gave up.
  std::function<void(std::string_view)> log;
  // Called when an answer arrives, so that a sleeping frame loop runs the dispatch.
  std::function<void()> wake;
};

// The internet clock of a page: `GET /time` of the server that served it (same origin, no
// redirects, no cache), asked once when made. A bad answer sets Error() at once; silence or a
// failed request is tried again, up to the attempts. The answer is corrected by half the round
// trip, as the SNTP answer is.
class PageClock final : public platform::InternetClock, public FrameService {
 public:
  explicit PageClock(PageClockSettings settings);
  ~PageClock() override;
  PageClock(const PageClock&) = delete;
  PageClock& operator=(const PageClock&) = delete;

  bool TimeLoaded() const override { return loaded_; }
  bool Error() const override { return failed_; }
  std::chrono::system_clock::time_point Now() const override;
  void Dispatch() override;
  bool HasPendingWork() const override { return (loaded_ || failed_) && !reported_ && static_cast<bool>(settings_.log); }

  // From the page's script: the answer of attempt `attempt` (status 0: the request failed, `body` says why).
  void Answer(int attempt, int status, std::string_view contentType, std::string_view body);

 private:
  void Attempt();
  void Fail(std::string why);

  PageClockSettings settings_;
  int attempt_ = 0;
  std::chrono::steady_clock::time_point sentAt_;
  std::chrono::system_clock::time_point base_{};
  std::chrono::steady_clock::time_point baseAt_{};
  std::string errorText_;
  bool loaded_ = false;
  bool failed_ = false;
  bool reported_ = false;
};

}  // namespace coil::web
