/*
 * Turns analytics calls into JSON objects and appends them, one per line, to a local file. The Add
 * methods build an object that starts with "kind" and hand it to Emit, which keeps the text in
 * memory and either writes it or parks it until Initialize has opened the file. Write tracks the
 * file's size in fileBytes_ and calls Rotate ahead of a line that would pass the limit.
 */
#include "backends/local/json_lines_analytics.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

namespace coil {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

const char* FlowName(platform::ResourceFlow flow) {
  return flow == platform::ResourceFlow::Source ? "source" : "sink";
}

const char* AdActionName(platform::AdAction action) {
  switch (action) {
    case platform::AdAction::Request: return "request";
    case platform::AdAction::Loaded: return "loaded";
    case platform::AdAction::Show: return "show";
    case platform::AdAction::FailedShow: return "failed_show";
    case platform::AdAction::Clicked: return "clicked";
    case platform::AdAction::RewardReceived: return "reward_received";
  }
  return "unknown";
}

const char* AdTypeName(platform::AdType type) {
  switch (type) {
    case platform::AdType::RewardedVideo: return "rewarded_video";
    case platform::AdType::Interstitial: return "interstitial";
    case platform::AdType::Banner: return "banner";
  }
  return "unknown";
}

fs::path DefaultAnalyticsFile() {
  // A variable that is set but empty counts as unset, here and for HOME. With neither, the file
  // lands in the working directory.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) {
    return fs::path(state) / "coilrush" / "analytics.jsonl";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return fs::path(home) / ".local" / "state" / "coilrush" / "analytics.jsonl";
  }
  return fs::path("coilrush-analytics.jsonl");
}

JsonLinesAnalytics::JsonLinesAnalytics(JsonLinesOptions options) : options_(std::move(options)) {}

void JsonLinesAnalytics::Initialize() {
  if (initialized_) return;
  if (!options_.file.empty()) {
    std::error_code ec;
    if (options_.file.has_parent_path()) fs::create_directories(options_.file.parent_path(), ec);
    if (ec) {
      throw std::runtime_error("cannot make the analytics folder " + options_.file.parent_path().string() + ": " +
                               ec.message());
    }
    out_.open(options_.file, std::ios::app | std::ios::binary);
    if (!out_) throw std::runtime_error("cannot open the analytics file " + options_.file.string());
    // Append mode keeps the lines of earlier runs, so the count starts from what is already on
    // disk; from zero, the size limit would ignore them.
    fileBytes_ = static_cast<std::size_t>(fs::file_size(options_.file, ec));
    if (ec) fileBytes_ = 0;
  }
  // Both throws come before this, so after a failed start new events go on waiting.
  initialized_ = true;
  for (const std::string& line : waiting_) Write(line);
  waiting_.clear();
}

template <class Json>
void JsonLinesAnalytics::Emit(Json event) {
  // Added last, and ordered_json keeps insertion order, so the time ends the line.
  if (options_.timestamp) event["time"] = options_.timestamp();
  std::string line = event.dump();
  memory_.push_back(line);
  while (memory_.size() > options_.memoryLines) memory_.pop_front();
  if (!initialized_) {
    // Not trimmed to memoryLines, so early events still reach the file after memory_ has dropped
    // them.
    waiting_.push_back(std::move(line));
    return;
  }
  Write(line);
}

void JsonLinesAnalytics::Write(const std::string& line) {
  // Without a configured file out_ is never opened and lines stop here. writeFailed_ is not reset,
  // so the first failure ends file output and is logged once.
  if (!out_.is_open() || writeFailed_) return;
  // The 1 is the newline. With maxBytes 1000 and 990 bytes used, a 9-byte line fits exactly and a
  // 10-byte line rotates. An empty file takes a line of any length, since rotating would gain
  // nothing.
  if (fileBytes_ > 0 && fileBytes_ + line.size() + 1 > options_.maxBytes) Rotate();
  out_ << line << '\n';
  // Flushing each line brings a write error out in time for the check below.
  out_.flush();
  if (!out_) {
    writeFailed_ = true;
    if (options_.log) options_.log("Analytics: cannot write " + options_.file.string() + "; events kept in memory only");
    return;
  }
  fileBytes_ += line.size() + 1;
}

void JsonLinesAnalytics::Rotate() {
  out_.close();
  std::error_code ec;
  const std::string base = options_.file.string();
  // Runs from the oldest down so that no file is overwritten before it has moved. With keptFiles
  // 3: .2 becomes .3, .1 becomes .2, the live file becomes .1, and the former .3 is replaced.
  for (int i = options_.keptFiles; i >= 1; --i) {
    fs::path from = i == 1 ? options_.file : fs::path(base + "." + std::to_string(i - 1));
    fs::path to = base + "." + std::to_string(i);
    if (fs::exists(from, ec)) fs::rename(from, to, ec);
  }
  if (options_.keptFiles < 1) fs::remove(options_.file, ec);
  out_.open(options_.file, std::ios::trunc | std::ios::binary);
  fileBytes_ = 0;
}

void JsonLinesAnalytics::AddDesignEvent(std::string_view eventName) {
  Emit(json{{"kind", "design"}, {"event", eventName}});
}

void JsonLinesAnalytics::AddResourceEvent(platform::ResourceFlow flow, std::string_view currency, float amount,
                                          std::string_view itemType, std::string_view itemId) {
  Emit(json{{"kind", "resource"},
            {"flow", FlowName(flow)},
            {"currency", currency},
            {"amount", amount},
            {"itemType", itemType},
            {"itemId", itemId}});
}

void JsonLinesAnalytics::AddBusinessEvent(std::string_view currency, int amountInCents, std::string_view itemType,
                                          std::string_view itemId, std::string_view cartType) {
  Emit(json{{"kind", "business"},
            {"currency", currency},
            {"amountInCents", amountInCents},
            {"itemType", itemType},
            {"itemId", itemId},
            {"cartType", cartType}});
}

void JsonLinesAnalytics::AddAdEvent(platform::AdAction action, platform::AdType adType, std::string_view adNetwork,
                                    std::string_view placement) {
  Emit(json{{"kind", "ad"},
            {"action", AdActionName(action)},
            {"adType", AdTypeName(adType)},
            {"adNetwork", adNetwork},
            {"placement", placement}});
}

void JsonLinesAnalytics::AddErrorEvent(platform::ErrorSeverity, std::string_view message) {
  Emit(json{{"kind", "error"}, {"severity", "info"}, {"message", message}});
}

}  // namespace coil
