/*
 * Adds the `run` subcommand, which binds the command line to a RunnerOptions and hands script and
 * options to the scenario runner, whose result becomes the exit status.
 */
#include "app/headless_run.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "app/match_flags.h"
#include "app/scenario/scenario_runner.h"

namespace coil {

void RegisterRunCommand(CLI::App& program, int& exitCode) {
  struct RunArgs {
    std::string script;
    scenario::RunnerOptions options;
  };
  // The options write into this object during the parse and the callback reads it afterwards, both
  // after this function has returned, so the callback's copy of the pointer keeps it alive.
  auto args = std::make_shared<RunArgs>();
  CLI::App* run = program.add_subcommand(
      "run", "Replay a scenario script (docs/scenarios.md); each `dump` prints the state as one JSON line");
  run->add_option("SCRIPT", args->script, "the scenario file (.scn)")->required()->check(CLI::ExistingFile);
  // Options bind directly to the fields, so whatever is not given keeps the default of
  // RunnerOptions.
  AddFrameTimeOption(*run, args->options.frameTime);
  run->add_option("--log-lines", args->options.logLines, "debug log lines in a dump (default 10)")
      ->check(CLI::Range(0, 5000));
  run->add_flag("--pretty", args->options.pretty, "indented dumps");
  run->add_flag("--trace", args->options.trace, "print each line to stderr before it runs");
  run->add_flag("--echo-log", args->options.echoLog, "the phone's debug log to stderr as it is written");
  run->add_option("--record", args->options.recordDir,
                  "write every phone's match log into this folder at the end: match-SEED.jsonl, or "
                  "match-SEED-NAME.jsonl for each phone NAME of a script with phone lines (SEED: the phone's own)");
  run->callback([args, &exitCode] {
    exitCode = scenario::RunScenarioFile(args->script, args->options, std::cout, std::cerr);
  });
}

}  // namespace coil
