#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace coil {

// The debug log of one phone: kept in memory for tests and bug reports, echoed to stderr in
// the apps. Players never see it.
class DebugLog {
 public:
  enum class Level { Info, Warning, Error };
  struct Line {
    Level level;
    std::string text;
  };

  explicit DebugLog(bool echoToStderr = false, std::size_t capacity = 5000)
      : echo_(echoToStderr), capacity_(capacity) {}

  void Log(const std::string& text) { Add(Level::Info, text); }
  void LogWarning(const std::string& text) { Add(Level::Warning, text); }
  void LogError(const std::string& text) { Add(Level::Error, text); }

  void SetEcho(bool echo) { echo_ = echo; }
  const std::deque<Line>& lines() const { return lines_; }
  std::vector<std::string> Last(std::size_t count) const;
  bool Contains(const std::string& text) const;
  std::size_t Count(const std::string& text) const;
  void Clear() { lines_.clear(); }

 private:
  void Add(Level level, const std::string& text);
  bool echo_;
  std::size_t capacity_;
  std::deque<Line> lines_;
};

}  // namespace coil
