#pragma once

#include <array>

#include "match/boards.h"

namespace coil {

// The stakes a match may be played for, by bet index; a private room's code starts with the
// index of its bet.
inline constexpr std::array<int, 4> BET_TABLE = {100, 500, 1000, 1500};

// The bet that choosing a board sets, and the lowest bet on it: 100 on Classic, 500 elsewhere.
int BaseBet(Boards board);
// The index of `bet` in the bet table; -1 when it is not one of its stakes.
int BetIndex(int bet);
// One step up the board's ladder (Classic 100, 500, 1000; the others 500, 1000, 1500), only
// when `coins` pay for the new bet; otherwise `bet` as it is. A bet off the ladder goes back
// to the base bet, so the result is always a stake of the table.
int RaiseBet(int bet, Boards board, int coins);
// One step down the ladder, never below the base bet; coins play no part.
int LowerBet(int bet, Boards board);

}  // namespace coil
