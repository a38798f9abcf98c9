#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/analytics.h"

namespace coil {

struct JsonLinesOptions {
  std::filesystem::path file;               // empty: the lines are only kept in memory
  std::size_t maxBytes = 1024 * 1024;       // a line that would pass this starts a new file
  int keptFiles = 3;                        // FILE.1 .. FILE.N hold the older lines
  std::size_t memoryLines = 200;            // the newest lines, for dumps and tests
  std::function<std::string()> timestamp;   // the "time" field; unset: no field
  // Debug log lines of the SDK (a failed write); never the events themselves.
  std::function<void(const std::string&)> log;
};

// The analytics SDK on the desktop: every event as one JSON object per line in a file, the
// file rotated to FILE.1 (older ones shifted up) when it would pass its size limit. Events sent
// before Initialize wait in memory and are written by it. Initialize throws when the folder or
// the file cannot be made; later write failures are logged once and the lines stay in memory.
class JsonLinesAnalytics : public platform::Analytics {
 public:
  explicit JsonLinesAnalytics(JsonLinesOptions options);

  void Initialize() override;
  bool IsInitialized() const override { return initialized_; }
  void AddDesignEvent(std::string_view eventName) override;
  void AddResourceEvent(platform::ResourceFlow flow, std::string_view currency, float amount,
                        std::string_view itemType, std::string_view itemId) override;
  void AddBusinessEvent(std::string_view currency, int amountInCents, std::string_view itemType,
                        std::string_view itemId, std::string_view cartType) override;
  void AddAdEvent(platform::AdAction action, platform::AdType adType, std::string_view adNetwork,
                  std::string_view placement) override;
  void AddErrorEvent(platform::ErrorSeverity severity, std::string_view message) override;

  // The newest lines written (or waiting for Initialize), oldest first.
  const std::deque<std::string>& lines() const { return memory_; }
  const std::filesystem::path& file() const { return options_.file; }

 private:
  template <class Json>
  void Emit(Json event);
  void Write(const std::string& line);
  void Rotate();

  JsonLinesOptions options_;
  bool initialized_ = false;
  bool writeFailed_ = false;
  std::ofstream out_;
  std::size_t fileBytes_ = 0;
  std::vector<std::string> waiting_;  // sent before Initialize
  std::deque<std::string> memory_;
};

// $XDG_STATE_HOME/coilrush/analytics.jsonl, else ~/.local/state/coilrush/analytics.jsonl.
std::filesystem::path DefaultAnalyticsFile();

// The names the lines use for the SDK's enumerations.
const char* FlowName(platform::ResourceFlow flow);
const char* AdActionName(platform::AdAction action);
const char* AdTypeName(platform::AdType type);

}  // namespace coil
