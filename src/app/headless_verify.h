#pragma once

namespace CLI {
class App;
}

namespace coil {

// The `verify LOG` subcommand: checks a recorded online match's draws against the seed its
// room revealed; stores its exit status in `exitCode`.
void RegisterVerifyCommand(CLI::App& program, int& exitCode);

}  // namespace coil
