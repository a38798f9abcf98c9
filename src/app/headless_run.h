#pragma once

namespace CLI {
class App;
}

namespace coil {

// The `run SCRIPT` subcommand (the scenario runner); stores its exit status in `exitCode`.
void RegisterRunCommand(CLI::App& program, int& exitCode);

}  // namespace coil
