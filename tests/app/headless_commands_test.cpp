#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/headless_run.h"
#include "app/headless_sim.h"

namespace coil {
namespace {

// The headless program's command line as main parses it: the error CLI11 reports, if any.
std::string ParseError(std::vector<std::string> args) {
  CLI::App program("test");
  int exitCode = 0;
  RegisterSimCommand(program, exitCode);
  RegisterRunCommand(program, exitCode);
  std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first
  try {
    program.parse(args);
  } catch (const CLI::ParseError& error) {
    std::ostringstream out, err;
    EXPECT_NE(program.exit(error, out, err), 0) << "a refused command line must not exit 0";
    return error.what();
  }
  return "";
}

// Values that once ran with nothing said: a folder as the script (read as an empty script,
// exit 0), and frame times the range check let through.
TEST(HeadlessCommands, BadArgumentsAreRefusedBeforeAnythingRuns) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("coilrush-commands-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string script = (folder / "empty.scn").string();
  std::ofstream(script) << "# nothing\n";
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  const Case cases[] = {
      {{"run", folder.string()}, "directory"},
      {{"run", (folder / "no-such-script.scn").string()}, "does not exist"},
      {{"run", "--frame-time", "nan", script}, "'nan' is not a finite number"},
      {{"sim", "--frame-time", "nan"}, "'nan' is not a finite number"},
      {{"sim", "--frame-time", "-inf"}, "'-inf' is not a finite number"},
      {{"sim", "--frame-time", "2"}, "not in range"},
      {{"sim", "--jobs", "0"}, "not in range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_THAT(ParseError(c.args), ::testing::HasSubstr(c.error));
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace coil
