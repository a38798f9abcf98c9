#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "engine/app/frame_service.h"
#include "platform/internet_clock.h"

namespace coil::net {

struct SntpSettings {
  std::string host;        // the time server; empty: none configured, the clock fails at once
  std::uint16_t port = 123;
  std::chrono::milliseconds timeout{3000};  // per attempt
  int attempts = 3;
  // Measures the round trip and moves Now() on; the steady clock unless a test drives it.
  std::function<std::chrono::steady_clock::time_point()> steadyNow = std::chrono::steady_clock::now;
  // Called on the main thread, from Dispatch(), once the clock has its answer or gave up.
  std::function<void(std::string_view)> log;
};

// The internet clock as an SNTP client (RFC 4330): asks the configured server once, on a thread
// of its own, right when made. Answers that do not echo our request's random nonce are ignored;
// a refusal (kiss-o'-death), an unsynchronised server or silence after every attempt sets
// Error(). The answer is corrected by half the round trip, less the server's own holding time.
class SntpClock final : public platform::InternetClock, public FrameService {
 public:
  explicit SntpClock(SntpSettings settings);
  ~SntpClock() override;
  SntpClock(const SntpClock&) = delete;
  SntpClock& operator=(const SntpClock&) = delete;

  bool TimeLoaded() const override { return loaded_.load(std::memory_order_acquire); }
  bool Error() const override { return failed_.load(std::memory_order_acquire); }
  std::chrono::system_clock::time_point Now() const override;

  // Why the clock failed; meaningful once Error().
  const std::string& ErrorText() const { return errorText_; }
  // Logs the outcome once.
  void Dispatch() override;
  bool HasPendingWork() const override { return !reported_ && static_cast<bool>(settings_.log); }

 private:
  struct Exchange;
  void Finish(std::chrono::system_clock::time_point serverTime, std::chrono::steady_clock::time_point at);
  void Fail(std::string why);

  SntpSettings settings_;
  // Written once on the exchange thread before `loaded_` or `failed_` is released.
  std::chrono::system_clock::time_point base_{};
  std::chrono::steady_clock::time_point baseAt_{};
  std::string errorText_;
  std::atomic<bool> loaded_{false};
  std::atomic<bool> failed_{false};
  bool reported_ = false;
  std::unique_ptr<Exchange> exchange_;
  std::thread thread_;
};

}  // namespace coil::net
