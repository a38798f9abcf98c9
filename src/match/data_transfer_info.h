#pragma once

#include <string>
#include <utility>
#include <vector>

namespace coil {

// The match setup record the menu hands to "MainScene"; copied whole.
struct DataTransferInfo {
  bool IsOffline = true;
  int NrOfPlayers = 0;
  std::vector<std::string> Avatars;  // sprite ids; offline only: [0] the human, then by player index
  bool IsBotMatch = false;
  std::vector<std::string> BotNames;  // bot match only: entry k names player k + 1

  DataTransferInfo() = default;
  DataTransferInfo(bool isOffline, int nrOfPlayers, bool isBotMatch, std::vector<std::string> botNames,
                   std::vector<std::string> avatars)
      : IsOffline(isOffline),
        NrOfPlayers(nrOfPlayers),
        Avatars(std::move(avatars)),
        IsBotMatch(isBotMatch),
        BotNames(std::move(botNames)) {}
};

}  // namespace coil
