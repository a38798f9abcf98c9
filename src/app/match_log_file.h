#pragma once

#include <cstdint>
#include <string>

#include "rules/match_log.h"

namespace coil {

class App;

// Writes the log of the phone's last match to `path`. Throws std::runtime_error naming the
// file when it cannot be written.
void WriteMatchLogFile(App& app, const std::string& path);
// The same into `folder` (made when missing) as match-SEED<suffix>.jsonl; returns the file's path.
std::string WriteMatchLog(App& app, const std::string& folder, std::uint64_t seed, const std::string& suffix = "");
// Reads a log file. Throws MatchLogError naming the file and the line.
MatchLog ReadMatchLogFile(const std::string& path);

}  // namespace coil
