#pragma once

#include <string>

namespace coil {

class App;

// The files a match played in the window is written to: its log (--record) and, online, the
// room's draws (--draw-log, what `coilrush-headless verify` checks). Written at game over, again
// when the room reveals its seed (the master ends the draws at its game over, so the seed
// comes a moment later), and at the window's close for a match left unfinished.
class MatchFiles {
 public:
  // Throws std::invalid_argument naming a draw log that cannot be written.
  MatchFiles(std::string record, std::string drawLog);

  void AfterFrame(App& app);
  void AtClose(App& app);

 private:
  void Write(App& app);

  std::string record_;
  std::string drawLog_;
  bool written_ = false;
  std::string revealWritten_;
};

}  // namespace coil
