#pragma once

#include <iosfwd>
#include <functional>
#include <memory>
#include <string>

#include "app/scenario/scenario_phones.h"
#include "app/scenario/scenario_script.h"

namespace coil::scenario {

struct RunnerOptions {
  double frameTime = HeadlessRunner::DEFAULT_FRAME_TIME;  // seconds
  bool echoLog = false;       // the phone's debug log to stderr as it is written
  bool pretty = false;        // indented dumps instead of one line each
  bool trace = false;         // each line to stderr before it runs
  std::size_t logLines = 10;  // debug log lines in a dump
  std::string recordDir;      // when set, every phone's match log is written there at the end
};

// Plays a parsed script on one phone, or on several named ones (`phone NAME`) in lockstep. A failing line (a bad `tap`, an `until` that never
// holds, an `expect` that does not match, the game throwing) stops the run with ScriptError.
class ScenarioRunner {
 public:
  ScenarioRunner(RunnerOptions options, std::ostream& out, std::ostream& trace);
  ~ScenarioRunner();

  void Run(const Script& script);
  // The phone the script drives now, once a line has made it (null before).
  App* CurrentApp() { return phones_.Current(); }
  std::vector<std::pair<std::string, App*>> AllApps() { return phones_.All(); }

 private:
  App& Phone();
  void Execute(const Line& line);
  void RunService(const ServiceCommand& service);
  void RunFrames(std::int64_t frames);
  bool RunUntil(const std::function<bool()>& done, double seconds);

  RunnerOptions options_;
  std::ostream& out_;
  std::ostream& trace_;
  ScenarioPhones phones_;
  std::uint64_t seed_ = 1;
};

// Reads, checks and runs a script file: dumps to `out`, errors as "FILE:LINE: error: ..." to
// `err`. 0 when every line ran, 1 when a line failed, 2 when the file is missing or malformed.
int RunScenarioFile(const std::string& path, const RunnerOptions& options, std::ostream& out, std::ostream& err);

}  // namespace coil::scenario
