/*
 * Adds a subcommand whose callback does the whole job: it opens the log, passes the stream to
 * VerifyDrawLog and turns the result into an exit status, 2 when the file cannot be opened, 1 when
 * the check fails, 0 when it passes.
 */
#include "app/headless_verify.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/draw_log.h"

namespace coil {

void RegisterVerifyCommand(CLI::App& program, int& exitCode) {
  // Shared with the callback, which runs after this function has returned; a plain local would be
  // gone by then.
  auto file = std::make_shared<std::string>();
  CLI::App* verify = program.add_subcommand(
      "verify",
      "Check the draws of a recorded online match (the draw log of sim --online --draw-log, or a match log that "
      "carries it) against the seed its room revealed at the end; fails naming the first draw that does not follow.");
  verify->add_option("LOG", *file, "the draw log, JSON lines")->required();
  verify->callback([file, &exitCode] {
    std::ifstream in(*file);
    if (!in) {
      std::cerr << "coilrush-headless verify: cannot read " << *file << "\n";
      exitCode = 2;
      return;
    }
    const DrawCheck check = VerifyDrawLog(in);
    if (!check.ok) {
      std::cerr << "coilrush-headless verify: " << *file << ": " << check.error << "\n";
      exitCode = 1;
      return;
    }
    std::cout << "verified: " << check.draws << " draws in " << check.rooms
              << (check.rooms == 1 ? " room" : " rooms") << " follow from the seeds revealed\n";
    exitCode = 0;
  });
}

}  // namespace coil
