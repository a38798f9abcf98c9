/*
 * Saves a match's log and draws when AfterFrame or AtClose finds a reason to. The MatchRecorder
 * shared through the App supplies the state; written_ and revealWritten_ remember what the last
 * Write saw, so a frame without news writes nothing.
 */
#include "app/match_files.h"

#include <fstream>
#include <stdexcept>
#include <utility>

#include "app/draw_log.h"
#include "app/match_log_file.h"
#include "engine/app/app.h"
#include "platform/multiplayer_service.h"
#include "rules/match_recorder.h"

namespace coil {

MatchFiles::MatchFiles(std::string record, std::string drawLog) : record_(std::move(record)), drawLog_(std::move(drawLog)) {
  if (drawLog_.empty()) return;
  // Opening it now reports a bad path before a match is played, and empties a file left from an
  // earlier run.
  std::ofstream out(drawLog_, std::ios::trunc);
  if (!out) throw std::invalid_argument("--draw-log: cannot write " + drawLog_);
}

void MatchFiles::AfterFrame(App& app) {
  const MatchRecorder& recorder = app.Shared<MatchRecorder>();
  if (!recorder.recording()) return;
  if (!written_ && recorder.State().gameOver) Write(app);
  // If Write ran just above, it has stored the current seed, so this fires only when the seed
  // changes later.
  if (written_ && recorder.Revealed() != revealWritten_) Write(app);
}

void MatchFiles::AtClose(App& app) {
  if (!app.Shared<MatchRecorder>().recording()) {
    if (!drawLog_.empty()) app.log().Log("--draw-log: no match was played, so " + drawLog_ + " stays empty");
    return;
  }
  Write(app);
}

void MatchFiles::Write(App& app) {
  const MatchRecorder& recorder = app.Shared<MatchRecorder>();
  // Set before writing, so a failed write is logged once and not retried every frame.
  written_ = true;
  revealWritten_ = recorder.Revealed();
  try {
    if (!record_.empty()) WriteMatchLogFile(app, record_);
    if (drawLog_.empty()) return;
    const platform::Multiplayer* service = MultiplayerOf(app);
    // Equal commitments show that the service's draws belong to the recorded match.
    if (!service || recorder.Commitment().empty() || service->Draws().commitment != recorder.Commitment()) {
      app.log().Log("--draw-log: the match was not played online, so it has no room's draws to write");
      return;
    }
    std::ofstream out(drawLog_, std::ios::trunc);
    WriteDrawLog(service->Draws(), out);
    out.flush();
    if (!out) throw std::runtime_error("cannot write the draw log " + drawLog_);
  } catch (const std::exception& error) {
    app.log().LogError(error.what());
  }
}

}  // namespace coil
