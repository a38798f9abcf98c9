#pragma once

namespace CLI {
class App;
}

namespace coil {

// The `shot` subcommand (a frame rendered to PNG), supplied by the desktop front end. The
// default in headless_shot_stub.cpp registers nothing; a strong definition replaces it.
void RegisterShotCommand(CLI::App& program, int& exitCode);

}  // namespace coil
