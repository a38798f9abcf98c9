/*
 * Moves match logs between the recorder and files on disk, adding the path to errors.
 * WriteMatchLog only makes the folder and the name, then leaves the writing to WriteMatchLogFile.
 */
#include "app/match_log_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/app/app.h"
#include "rules/match_recorder.h"

namespace coil {

void WriteMatchLogFile(App& app, const std::string& path) {
  std::ofstream out(path, std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write the match log " + path + ": " + std::strerror(errno));
  WriteLog(app.Shared<MatchRecorder>().Log(), out);
  // Pushes buffered text out while the stream can still be tested; a full disk might otherwise
  // show up only in the destructor, which reports nothing.
  out.flush();
  if (!out) throw std::runtime_error("cannot write the match log " + path);
}

std::string WriteMatchLog(App& app, const std::string& folder, std::uint64_t seed, const std::string& suffix) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw std::runtime_error("cannot make the folder " + folder + " for match logs: " + error.message());
  // Seed 7 with an empty suffix gives match-7.jsonl.
  std::string path = (std::filesystem::path(folder) / ("match-" + std::to_string(seed) + suffix + ".jsonl")).string();
  WriteMatchLogFile(app, path);
  return path;
}

MatchLog ReadMatchLogFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw MatchLogError(path + ": cannot be read");
  try {
    return ReadLog(in);
  } catch (const MatchLogError& error) {
    // ReadLog is given only a stream, so the path is put in front here.
    throw MatchLogError(path + ": " + error.what());
  }
}

}  // namespace coil
