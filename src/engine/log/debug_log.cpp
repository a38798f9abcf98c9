/*
 * Stores log lines in order up to a fixed capacity, dropping the oldest first, and answers
 * searches from the lines still held.
 */
#include "engine/log/debug_log.h"

#include <algorithm>
#include <cstdio>

namespace coil {

void DebugLog::Add(Level level, const std::string& text) {
  // The echo comes before trimming, so stderr gets every line logged while echo is on, whatever
  // the capacity.
  if (echo_) {
    const char* prefix = level == Level::Error ? "error: " : level == Level::Warning ? "warning: " : "";
    std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
  }
  lines_.push_back({level, text});
  while (lines_.size() > capacity_) lines_.pop_front();
}

std::vector<std::string> DebugLog::Last(std::size_t count) const {
  std::vector<std::string> out;
  // The sizes are unsigned, so the comparison keeps 3 lines minus a count of 5 from wrapping
  // round; the start is then 0.
  std::size_t start = lines_.size() > count ? lines_.size() - count : 0;
  for (std::size_t i = start; i < lines_.size(); ++i) out.push_back(lines_[i].text);
  return out;
}

bool DebugLog::Contains(const std::string& text) const { return Count(text) > 0; }

// Counts lines whose whole text is equal, whatever their level; part of a line does not match.
std::size_t DebugLog::Count(const std::string& text) const {
  return static_cast<std::size_t>(
      std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; }));
}

}  // namespace coil
