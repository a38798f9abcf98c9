#pragma once

namespace CLI {
class App;
}

namespace coil {

// The `replay` subcommand: rebuilds a match from its log alone and prints its final state.
void RegisterReplayCommand(CLI::App& program, int& exitCode);

}  // namespace coil
